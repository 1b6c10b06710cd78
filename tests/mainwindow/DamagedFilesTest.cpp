// Damaged files of every kind the program reads, each taken the way a user
// takes it: flash files through Flash > Import File (the PC-file loader),
// bridge filters through the filter dialog's Browse (the same loader for
// filter files), firmware through the firmware dialogs' loader, projects
// through File > Open, and a project's own flash files through the check the
// main view makes before it shows one. Every damaged form must be refused
// with one message that names the file, and nothing may change; every good
// file must still be taken, so the table cannot pass by refusing everything.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <iostream>
#include <random>

#include "PCFileTestSupport.h"
#include "devicecfg/PassFilter.h"
#include "devicecfg/TranslateSettings.h"
#include "devicecfg/ui/FirmwareLoad.h"
#include "mainwindow/pcfile/FlashFileCheck.h"
#include "pageeditor/PanelResources.h"
#include "pageeditor/TPLCDFontEnum.h"
#include "pageeditor/TPPageEd.h"
#include "panelcontent/dmx/DMXDimCh.h"
#include "panelcontent/ir/TPDIRFileInfo.h"
#include "panelcontent/names/Names.h"
#include "platform/registry/Registry.h"
#include "project/document/KestruneDoc.h"
#include "tests/panelcontent/ir/CcfBuilder.h"
#include "tests/project/TableWriter.h"

namespace pcfile_test {
namespace {

using Bytes = std::vector<BYTE>;

// A length or count field: where it is and how wide (big-endian unless said).
struct Field {
  // The text becomes part of the damaged form's label, such as "width at its maximum", which the
  // tests put into their trace.
  const char* what;
  size_t offset;
  // In bytes. Put shifts a 32-bit value, so this must not exceed 4; the tables here use 1, 2 and
  // 4.
  int width;
  bool littleEndian = false;
};

// A value no device or view can use, put into a good file.
struct OutOfRange {
  const char* what;
  // Runs on a copy of the good bytes, so it may overwrite in place without spoiling the forms made
  // after it.
  std::function<void(Bytes&)> change;
};

// One row of the table: a file the loader must take, together with the places where it can be
// damaged. The offsets in fields and codes are tied to the exact bytes in good, so changing how
// the good file is built means checking them again.
struct Kind {
  const char* name;  // the flash name (also the disk file's name)
  Bytes good;
  std::vector<Field> fields;
  std::vector<OutOfRange> codes;
  // Handed to the loader before it reads. Rows of the panel kind are also put through the flash
  // file check; the bridge filter row is not.
  int fileKind = kPCFilePanel;
};

// Writes the low f.width bytes of v. With width 2, 0x0141 goes in as 01 41 big-endian and as 41 01
// little-endian, and 0xFFFFFFFF fills any width with FF. The at() call throws if a field lies
// outside the file, so a wrong offset in a table fails instead of writing past the buffer.
void Put(Bytes& b, const Field& f, std::uint32_t v) {
  for (int i = 0; i < f.width; ++i) {
    const int shift = f.littleEndian ? 8 * i : 8 * (f.width - 1 - i);
    b.at(f.offset + static_cast<size_t>(i)) = static_cast<BYTE>(v >> shift);
  }
}

// The seed is fixed and the Mersenne Twister's sequence is defined by the standard, so every run
// gets the same bytes and a failure can be repeated.
Bytes Random(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  Bytes out(n);
  for (BYTE& b : out) b = static_cast<BYTE>(random());
  return out;
}

// Every damaged form of a good file: cut short, random, each field at 0 and
// at its maximum, each out-of-range code, trailing bytes, and zero padding.
std::vector<std::pair<std::string, Bytes>> Damaged(const Kind& k, size_t padTo) {
  // The bitmap row, with four fields and one code, gives at most 4 + 2 * 4 + 1 + 2 = 15 forms. The
  // good file must have at least one byte, because the cuts step back from its end; a one-byte
  // file gives an empty file for both cuts.
  std::vector<std::pair<std::string, Bytes>> out;
  out.emplace_back("cut to half",
                   Bytes(k.good.begin(), k.good.begin() + static_cast<long>(k.good.size() / 2)));
  out.emplace_back("cut by one byte", Bytes(k.good.begin(), k.good.end() - 1));
  out.emplace_back("random bytes", Random(k.good.size(), 54));
  out.emplace_back("random 4000 bytes", Random(4000, 7));
  for (const Field& f : k.fields) {
    // Each field is damaged in its own copy, so a form differs from the good file in one place and
    // its label tells which field was not checked.
    Bytes zero = k.good, full = k.good;
    Put(zero, f, 0);
    Put(full, f, 0xFFFFFFFFu);
    // A count that is 0 in the good file, such as the project's directory count, has no separate
    // form at 0.
    if (zero != k.good) out.emplace_back(std::string(f.what) + " at 0", zero);
    out.emplace_back(std::string(f.what) + " at its maximum", full);
  }
  for (const OutOfRange& c : k.codes) {
    Bytes b = k.good;
    c.change(b);
    out.emplace_back(c.what, b);
  }
  Bytes trailing = k.good;
  Bytes tail = Random(5000, 99);
  trailing.insert(trailing.end(), tail.begin(), tail.end());
  out.emplace_back("5000 random bytes after its end", trailing);
  // padTo must be larger than the good file: resize would cut a longer one, and the form would no
  // longer be padding.
  Bytes padded = k.good;
  padded.resize(padTo, 0);
  out.emplace_back("zero-padded", padded);
  // A change that happens to leave the file as it was is no damage.
  std::erase_if(out, [&](const auto& form) { return form.second == k.good; });
  return out;
}

// ---- Good files, made by the program's own writers where it has them --------------------------

Bytes PageFile() {
  // The file is given its device and name before the page is set up in it. The two widgets are
  // added through the editor, and the result is read back from the editor.
  CFFile file;
  file.SetDevice(kCode, kBox);
  file.SetName("PAGE0001PAG_");
  EXPECT_TRUE(CTPPageEd::InitNewPage(&file));
  CTPPageEd page;
  EXPECT_TRUE(page.SetFile(&file));
  EXPECT_TRUE(page.AddWidget(20, 20, 1));
  EXPECT_TRUE(page.AddWidget(100, 40, 0));
  return page.Data();
}

Bytes SystemFont() {
  AddPanelResources();
  CFFile font;
  EXPECT_TRUE(CTPLCDFontEnum::GetSystemFontFile(&font));
  return font.Data();
}

Bytes FontList() {
  // Six characters, version 1 at offset 6 and count 2 at offset 8, then entries of 4 bytes and a
  // 12-character name. The first name therefore starts at 14 and the second at 30; the control
  // character in the table, at 16, replaces the N of FONTDAT_FNT_.
  TableWriter w;
  w.Chars("FONTID").Byte(0).Byte(1).Byte(0).Byte(2);
  w.Byte(0).Byte(2).Byte(0).Byte(1).Chars("FONTDAT_FNT_");
  w.Byte(0).Byte(3).Byte(0).Byte(1).Chars("BIGFONT_FNT_");
  return w.Bytes();
}

Bytes SceneRecord(unsigned number) {
  // Channels 1 and 17: blocks 0 and 1, one channel each.
  return {BYTE(number >> 16), BYTE(number >> 8), BYTE(number), 0, 1, 0, 2, 0, 0, 0, 3, 0, 1, 200, 0, 1, 50};
}

// The header is 16 bytes: 4 bytes of kind and version, 6 characters, the scene count at 10 and two
// record offsets at 12 and 14. A record is 17 bytes, so the first starts at 16 and the second at
// 16 + 17 = 33.
Bytes SceneData() {
  const Bytes a = SceneRecord(1), b = SceneRecord(2);
  Bytes out = {0, 0x40, 0, 1, 'S', 'C', 'E', 'N', 'E', 'S', 0, 2, 0, 16};
  out.push_back(0);
  // Only the low byte of the second offset is computed, with the high byte pushed as 0 just
  // before. This holds while 16 plus the record size stays below 256.
  out.push_back(static_cast<BYTE>(16 + a.size()));
  out.insert(out.end(), a.begin(), a.end());
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

Bytes SceneIndex() {
  Bytes out = {0, 0x42, 0, 1, 'S', 'C', 'N', 'I', 'D', 'X'};
  // Two entries of 10 bytes each, starting at 10 and 20. They carry the record offsets 16 and 33,
  // the same ones SceneData writes, so a change to the record size there must be repeated here.
  // The table's change at offset 14 hits the fifth byte of the first entry.
  const Bytes records = {0, 0, 0, 1, 1, 1, 0, 16, 0, 10, 0, 0, 0, 2, 1, 0, 0, 33, 0, 0};
  out.insert(out.end(), records.begin(), records.end());
  out.resize(out.size() + 10, 0);
  return out;
}

Bytes SceneNames() {
  // The header takes 10 bytes, so the first scene number lies at 10 to 12. The last byte of the
  // file is the terminator of "Bright", which the table overwrites to leave that name open.
  TableWriter w;
  w.Byte(0).Byte(0x41).Byte(0).Byte(1).Chars("SCNAME");
  w.Byte(0).Byte(0).Byte(1).CharsZ("Warm");
  w.Byte(0).Byte(0).Byte(2).CharsZ("Bright");
  return w.Bytes();
}

Bytes Dimmer() {
  // Three channels numbered 1 to 3. The table relies on the first channel's record starting at
  // offset 50, with its DMX number in the first two bytes and its name offset 26 bytes in.
  CTPDMXDimChs channels;
  for (int i = 1; i <= 3; ++i) {
    auto* ch = new CTPDMXDimCh;
    ch->SetDMXChannel(i);
    ch->SetArea(1);
    ch->SetChannel(i);
    ch->SetName(CString::Formatted("Channel %d", i));
    channels.Add(ch);
  }
  channels.SetDeviceName("Panel");
  return channels.BuildImage(2);
}

Bytes NamesFile() {
  CTPNamesFileInfo names(1);
  names.AddName("Hall");
  names.AddName("Kitchen");
  CFFile file;
  EXPECT_TRUE(names.Write(&file));
  return file.Data();
}

struct IRFiles {
  Bytes dataset, models;
};

IRFiles IRDatabase() {
  // The order matters: the component is tied to the model by its id before the models in use are
  // updated, and both files are written from the same database after that. The dataset and the
  // models file therefore describe the same device.
  CTPDIRFileInfo db;
  CTPDIRModel* model = db.AddModel("TV", "Living room");
  CTPDIROperation* op = db.AddOperation(model, "Power");
  const BYTE code[] = {0, 0, 0, 0x67, 0, 1, 0, 0x20};
  op->SetCodeBytes(code, sizeof code);
  db.AddComponent("Set")->m_nModelId = model->m_nId;
  db.UpdateModelsInUse();
  CFFile dataset, models;
  // Raises the length limit to the largest 32-bit value before the models are written; the dataset
  // keeps the limit it has by default.
  models.SetMaxLength(0xFFFFFFFFu);
  EXPECT_TRUE(db.BuildDataset(&dataset));
  EXPECT_TRUE(db.WriteModelsV2(&models));
  return {dataset.Data(), models.Data()};
}

Bytes PassFilter() {
  // One area range and one device range, so the filter has real entries for the damaged counts to
  // disagree with.
  CPassFilter filter;
  EXPECT_TRUE(filter.AddAreaRange(10, 600));
  DeviceRangeRecord range;
  range.deviceCode = range.deviceCode2 = 207;
  range.boxMin = 1;
  range.boxMax = 10;
  EXPECT_TRUE(filter.AddDeviceToRange(&range));
  return filter.Data();
}

// The offsets here describe the bytes made by the functions above. A changed name, count or record
// there can move a field, and the change would then hit some other byte while keeping its old
// label.
std::vector<Kind> FlashKinds() {
  const IRFiles ir = IRDatabase();
  std::vector<Kind> kinds;
  kinds.push_back({"PAGE0001PAG_",
                   PageFile(),
                   {{"record 0 length", 10, 2}, {"record 1 length", 170, 2}},
                   {{"record 0 not a page", [](Bytes& b) { b[1] = 'x'; }},
                    {"record 1 without its tag", [](Bytes& b) { b[160] = 'x'; }}}});
  // 321 is 0x0141, written as 01 41 over the width of 20. The other header values stay as they
  // were for the smaller picture.
  kinds.push_back({"LOGO____BMP_",
                   PanelBitmapOf(Pattern(20, 10)),
                   {{"width", 0, 2}, {"height", 2, 2}, {"units per row", 4, 2}, {"data bytes", 6, 2}},
                   {{"width 321", [](Bytes& b) { b[0] = 1, b[1] = 0x41; }}}});
  kinds.push_back(
      {"FONTDAT_FNT_",
       SystemFont(),
       {{"cell width", 1, 1}, {"range count", 7, 1}, {"glyph count", 8, 1}, {"glyph bytes", 9, 1}},
       {{"font kind 5", [](Bytes& b) { b[0] = 5; }},
        {"a range that runs backwards", [](Bytes& b) { b[10] = 200; }}}});
  kinds.push_back({"FONTENUMFID_",
                   FontList(),
                   {{"version", 6, 2}, {"count", 8, 2}},
                   {{"a font name with a control character", [](Bytes& b) { b[16] = 1; }}}});
  kinds.push_back({"SCENE001SCI_",
                   SceneIndex(),
                   {{"kind", 0, 2}, {"version", 2, 2}},
                   {{"a scene without a data file", [](Bytes& b) { b[14] = 0; }}}});
  kinds.push_back({"SCENE001SCN_",
                   SceneData(),
                   {{"scene count", 10, 2}, {"record offset", 12, 2}},
                   {{"scene number 0", [](Bytes& b) { b[16] = b[17] = b[18] = 0; }}}});
  kinds.push_back({"SCENE001SNM_",
                   SceneNames(),
                   {{"version", 2, 2}},
                   {{"scene number 0", [](Bytes& b) { b[10] = b[11] = b[12] = 0; }},
                    {"a name without its end", [](Bytes& b) { b.back() = 'x'; }}}});
  // 513 is 0x0201, written as 02 01: one more than the 512 channels of a DMX universe. Together
  // with 0 it tests both ends of the range.
  kinds.push_back({"DIMMER__SYS_",
                   Dimmer(),
                   {{"channel count", 8, 2},
                    {"scene list offset", 22, 2},
                    {"device name offset", 36, 2},
                    {"name offset", 50 + 26, 2}},
                   {{"DMX channel 0", [](Bytes& b) { b[50] = b[51] = 0; }},
                    {"DMX channel 513", [](Bytes& b) { b[50] = 2, b[51] = 1; }}}});
  kinds.push_back({"A_NAMES_DAT_",
                   NamesFile(),
                   {{"name count", 0, 2}, {"text offset", 6, 2}, {"text length", 8, 2}},
                   {{"a text of 64 bytes", [](Bytes& b) { b[9] = 64; }}}});
  // The one component's record starts at 21, so its model is at 24 and its output channel at 26.
  kinds.push_back({"default.qds",
                   ir.dataset,
                   {{"name offset", 1, 2},
                    {"structure offset", 5, 2},
                    {"first component", 17, 2},
                    {"component's model", 21 + 3, 2}},
                   {{"output channel 8", [](Bytes& b) { b[21 + 5] = 8; }}}});
  // Only the leading version byte changes; the fields behind it keep their 4-byte layout.
  kinds.push_back({"IR_MODL_IMO_",
                   ir.models,
                   {{"file name offset", 1, 4}, {"first model", 7, 4}},
                   {{"version 1 layout read as version 2", [](Bytes& b) { b[0] = 1; }}}});
  // The good file is a single zero byte and has no length fields. Its damage comes from the two
  // cuts, which both leave it empty, the random bytes, the added tails and the wrong marker.
  kinds.push_back({"IR_COMP_ICP_", {0}, {}, {{"a marker that is not 0", [](Bytes& b) { b[0] = 7; }}}});
  // 2000 is 0x07D0 and 300 is 0x012C. The device code is written at both 48 and 52, matching the
  // good filter, where the range is given the same code twice.
  kinds.push_back(
      {"PASSFLT0BIN_",
       PassFilter(),
       {{"length", 0, 2}, {"area count", 26, 2}, {"device-to count", 28, 2}, {"device-from count", 30, 2}},
       {{"packet limit 2000", [](Bytes& b) { b[6] = 0x07, b[7] = 0xD0; }},
        {"device code 300", [](Bytes& b) { b[48] = 1, b[49] = 0x2C, b[52] = 1, b[53] = 0x2C; }}}});
  Bytes translate(kDefaultTranslateSettings, kDefaultTranslateSettings + kTranslateSettingsSize);
  kinds.push_back(
      {"D1TOD2__XLT_", translate, {{"version", 6, 2}}, {{"no mark", [](Bytes& b) { b[0] = 'X'; }}}});
  return kinds;
}

// A ".kpf" filter as the dialog's "Create default files" writes it, low byte first.
Kind TemporaryFilter() {
  // The first two bytes are the length, 0x002C = 44, which is also the sum of the parts: 10 + 8 +
  // 8 + 18. The zeros start at 26, where the counts lie, so the count fields have no form at 0.
  Bytes kpf = {0x2C, 0, 2, 0, 0xFF, 0x3F, 0, 4, 0, 4};
  kpf.insert(kpf.end(), 8, 0xAA);
  kpf.insert(kpf.end(), 8, 0xFF);
  kpf.insert(kpf.end(), 18, 0);
  return {"default.kpf",
          kpf,
          {{"length", 0, 2, true}, {"area count", 26, 2, true}, {"device-to count", 28, 2, true}},
          {{"packet limit 8", [](Bytes& b) { b[6] = 8, b[7] = 0; }}},
          kPCFileBridgeFilter};
}

class DamagedFilesTest : public PCFileTest {
 protected:
  // Imports one disk file as the user does; true when it was taken.
  bool Import(const Kind& k, const Bytes& bytes, std::vector<MessageBoxRequest>* shown) {
    // The disk file carries the flash name, so good and damaged forms of one kind arrive under the
    // same name and could replace each other.
    const CString path = Path(k.name);
    ::unlink(path);
    TempDir::WriteBytes(path, bytes);
    // Messages of the previous import are dropped first, so what is reported through shown belongs
    // to this file alone.
    m_boxes.Clear();
    CPCFile file;
    Own(&file);
    file.SetFileKind(k.fileKind);
    m_dialogs.Answer({path});
    // Two refusals are ready in case the loader asks something; a question must not stop the test
    // or be agreed to.
    m_boxes.Answer({IDNO, IDNO});
    const bool taken = file.LoadFromDisk();
    *shown = m_boxes.Shown();
    // A taken file is added to the project just as a good one is. That is what makes a wrongly
    // accepted form visible as a change in the project's contents.
    if (taken) {
      auto copy = std::make_unique<CFFile>();
      EXPECT_TRUE(copy->CopyFrom(&file, true));
      // Once AddFile succeeds the project owns the copy, so the pointer lets go of it; if it
      // fails, the copy is deleted here.
      if (m_project.AddFile(copy.get(), true)) copy.release();
    }
    return taken;
  }
};

TEST_F(DamagedFilesTest, EveryDamagedFileIsRefusedWithItsMessageAndNothingChanges) {
  std::vector<Kind> kinds = FlashKinds();
  kinds.push_back(TemporaryFilter());
  int cases = 0;
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    // The good file is taken, and the view's check passes it.
    std::vector<MessageBoxRequest> shown;
    CString problem;
    // The check is for flash files only. For the bridge filter the test asks just that it is
    // taken, and leaves open whether a message was shown.
    if (k.fileKind == kPCFilePanel) {
      EXPECT_TRUE(CheckFlashFileData(k.name, k.good.data(), k.good.size(), &problem)) << problem.GetString();
      // Stops the test if the good file is refused, because the refusals that follow would then
      // prove nothing.
      ASSERT_TRUE(Import(k, k.good, &shown));
      EXPECT_TRUE(shown.empty());
    } else {
      ASSERT_TRUE(Import(k, k.good, &shown));
    }
    // Taken after the good import, so the snapshot holds the good file under the same name. A
    // damaged form that replaced it, removed it or was added beside it would all show up.
    const auto before = m_project.Contents();
    for (const auto& [form, bytes] : Damaged(k, 200000)) {
      SCOPED_TRACE(form);
      ++cases;
      if (k.fileKind == kPCFilePanel) {
        EXPECT_FALSE(CheckFlashFileData(k.name, bytes.data(), bytes.size(), &problem));
        EXPECT_FALSE(problem.IsEmpty());
      }
      EXPECT_FALSE(Import(k, bytes, &shown));
      // Must be an assertion that stops, since the next check reads the first message.
      ASSERT_EQ(shown.size(), 1u) << "one message says why";
      EXPECT_NE(shown[0].text.Find(Path(k.name)), -1)
          << "the message names the file: " << shown[0].text.GetString();
      EXPECT_EQ(m_project.Contents(), before);
    }
  }
  std::cout << "damaged flash and filter files refused: " << cases << " cases" << std::endl;
  // Guards against a table that shrinks unnoticed and leaves the loop with little to do.
  EXPECT_GT(cases, 150);
}

TEST_F(DamagedFilesTest, EveryDamagedCcfFileIsRefusedWithTheFileAndAddsNoModel) {
  irtest::CcfBuilder c;
  // The file is built from the inside out: each call returns a position that the next one refers
  // to, from code to action list to device to the finished file.
  size_t list = c.ActionList({{1, static_cast<unsigned>(c.Code("Power", {0x0000, 0x006D, 0x0001}))}});
  const Bytes good = c.Finish(2, 0, static_cast<unsigned>(c.Device("TV", {static_cast<unsigned>(list)})), 0);
  Bytes badSum = good;
  // Flips a single bit of the last byte, where the checksum is, and leaves the content intact.
  badSum.back() ^= 0x40;
  Bytes badReference = good;
  // Replaces the high byte of a big-endian reference, which then becomes at least 0x7F000000, far
  // beyond so small a file.
  badReference[52] = 0x7F;  // the first device far past the end
  const std::vector<std::pair<const char*, Bytes>> damaged = {
      {"cut to half", Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
      {"random bytes", Random(good.size(), 3)},
      {"a bad checksum", badSum},
      {"a reference past the end", badReference},
  };
  for (const auto& [form, bytes] : damaged) {
    SCOPED_TRACE(form);
    const CString path = Path("remote.ccf");
    TempDir::WriteBytes(path, bytes);
    m_boxes.Clear();
    CPCFile file;
    Own(&file);
    m_dialogs.Answer({path});
    EXPECT_FALSE(file.LoadFromDisk());
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_NE(m_boxes.Last().text.Find(path), -1) << m_boxes.Last().text.GetString();
    // No good file is imported in this test, so the project must still be empty after every form.
    EXPECT_EQ(m_project.FileCount(), 0);
  }
  std::cout << "damaged CCF files refused: " << damaged.size() << " cases" << std::endl;
}

TEST_F(DamagedFilesTest, EveryDamagedFirmwareFileIsRefusedWithTheFileAndTheReason) {
  // Motorola S-records of a small image for the touch panel's loader window.
  auto record = [](const std::string& type, unsigned address, const Bytes& data) {
    // The length byte counts the two address bytes, the data and the checksum. For 32 data bytes
    // it is 32 + 3 = 35, or 0x23.
    Bytes body = {static_cast<BYTE>(data.size() + 3), static_cast<BYTE>(address >> 8),
                  static_cast<BYTE>(address)};
    body.insert(body.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (BYTE b : body) sum += b;
    // The checksum is the low byte of the inverted sum of length, address and data. The header
    // line shows it: 03 + 00 + 00 = 03, inverted FC.
    body.push_back(static_cast<BYTE>(~sum));
    std::string line = type;
    for (BYTE b : body) line += CString::Formatted("%02X", b).str();
    return line + "\r\n";
  };
  CPCFile probe;
  probe.SetDevice(kCode, kBox);
  // Whatever address the device's window starts at is found by trying the good file first.
  std::string good;
  for (unsigned start : {0x0u, 0x720u, 0x2000u, 0x4000u, 0x8000u}) {
    // The second record continues 32 bytes on, directly after the first, so the image has no gap.
    good = "S0030000FC\r\n" + record("S1", start, Random(32, 1)) + record("S1", start + 32, Random(32, 2)) +
           "S9030000FC\r\n";
    TempDir::WriteBytes(Path("panel.s19"), Bytes(good.begin(), good.end()));
    CString refusal;
    // The first address that loads ends the search, and the probe then holds that image. After a
    // failure the text is cleared, so an empty string below means that no address worked.
    if (LoadFirmwareInto(&probe, Path("panel.s19"), 0, &refusal)) break;
    good.clear();
  }
  ASSERT_FALSE(good.empty()) << "no good firmware file for the test device";
  // The first data record starts after the 12-character header line; its
  // length is at 14, its checksum just before its line end.
  const size_t sum = good.find("\r\n", 12) - 2;
  // The first data record is 2 + 2 + 4 + 64 + 2 = 74 characters, so it ends at 86 and its checksum
  // starts at 84; its data starts at 20, where ZZ replaces the first byte. The checksum digit is
  // swapped for F, or for 0 if it already is F, so it is sure to differ.
  const std::vector<std::pair<const char*, std::string>> damaged = {
      {"cut in a record", good.substr(0, good.find("\r\n", 12) - 10)},
      {"random text", std::string("Some notes about the firmware\r\n")},
      {"a bad checksum", good.substr(0, sum) + (good[sum] == 'F' ? "0" : "F") + good.substr(sum + 1)},
      {"a record length of 0xFF", good.substr(0, 14) + "FF" + good.substr(16)},
      {"a record length of 0", good.substr(0, 14) + "00" + good.substr(16)},
      {"not hex digits", good.substr(0, 20) + "ZZ" + good.substr(22)},
  };
  // The probe still holds the good image, so a loader that writes records before it finds the
  // damage would be caught by the comparison.
  const Bytes before = probe.Data();
  for (const auto& [form, text] : damaged) {
    SCOPED_TRACE(form);
    TempDir::WriteBytes(Path("damaged.s19"), Bytes(text.begin(), text.end()));
    CString refusal;
    EXPECT_FALSE(LoadFirmwareInto(&probe, Path("damaged.s19"), 0, &refusal));
    EXPECT_NE(refusal.Find(Path("damaged.s19")), -1) << refusal.GetString();
    EXPECT_EQ(refusal.Find("Not Found"), -1) << "a file that is there is not reported missing";
    EXPECT_EQ(probe.Data(), before);
  }
  CString refusal;
  // This file is never written. A missing file has its own fixed message without the path, which
  // is why the damaged ones are checked not to use it.
  EXPECT_FALSE(LoadFirmwareInto(&probe, Path("missing.s19"), 0, &refusal));
  EXPECT_EQ(refusal, "Specified File Not Found");
  std::cout << "damaged firmware files refused: " << damaged.size() + 1 << " cases" << std::endl;
}

// A project with one device holding one file and one button, and where its
// length and count fields sit.
struct ProjectImage {
  Bytes bytes;
  std::vector<Field> fields;
  std::vector<Field> codes;  // device code and box, 32-bit little-endian
};

ProjectImage SmallProject() {
  ProjectImage p;
  TableWriter w;
  // Notes the position the writer has reached, so it must be called directly before the field is
  // written. The offsets then follow by themselves when text or fields are added in front.
  auto mark = [&](const char* what, int width) { p.fields.push_back({what, w.Size(), width, true}); };
  mark("title length", 1);
  w.Text("Kestrune Project File v6");
  mark("version", 4);
  w.I32(6).Text("Number of devices=1");
  mark("device count", 4);
  w.U32(1);
  mark("type caption length", 1);
  w.Text("Touch Panel").Text("Foyer");
  // Kept apart from the length fields because not every value is tried for these two; the test
  // picks the values itself.
  p.codes.push_back({"device code", w.Size(), 4, true});
  w.I32(207);
  p.codes.push_back({"box", w.Size(), 4, true});
  w.I32(12).I32(5);
  // Five blocks, matching the 5 written just before them.
  for (int b = 0; b < 5; ++b) w.I32(0x200).I32(1).I32(0).I32(0).I32(0).I32(0).Fill(32, 0).I32(64).I32(64);
  mark("directory count", 4);
  w.U32(0);
  mark("flash file count", 4);
  w.U32(1);
  mark("flash name length", 4);
  // The name length of 12 leaves out the terminator that CharsZ adds, and the data length of 3
  // matches the three raw bytes after the name. Changing the name or the data means changing these
  // numbers too.
  w.U32(12).U32(0);
  mark("flash data length", 4);
  w.U32(3).CharsZ("A_NAMES_DAT_").Raw({0, 0, 0}).I32(0).I32(0).U32(0);
  mark("EEPROM image count", 4);
  w.U32(0);
  mark("button count", 4);
  w.U32(0);
  p.bytes = w.Bytes();
  return p;
}

TEST_F(DamagedFilesTest, EveryDamagedProjectIsRefusedAndTheOpenProjectStays) {
  const ProjectImage project = SmallProject();
  const CString kept = Path("kept.qnp");
  TempDir::WriteBytes(kept, project.bytes);
  CKestruneDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(kept))
      << "the good project opens: " << (m_boxes.Count() ? m_boxes.Last().text.GetString() : "");
  // OnOpenDocument is called directly, so the path is set by hand; the later checks compare the
  // document's path with it.
  doc.SetPathName(kept, FALSE);
  ASSERT_EQ(doc.GetDeviceCount(), 1);

  // Wrapping the project as a Kind lets Damaged make its forms too. The codes start empty and are
  // filled in below.
  Kind asKind{"damaged.qnp", project.bytes, project.fields, {}};
  for (const Field& code : project.codes) {
    for (std::uint32_t value : {0u, 256u, 70000u, 0xFFFFFFFFu}) {
      // Leaves out three of the eight pairs. What remains is device code 0, 256 and 0xFFFFFFFF,
      // and box 70000 and 0xFFFFFFFF. The std::string makes this compare the text and not the
      // pointers.
      if (code.what == std::string("device code") && value == 70000u) continue;
      if (code.what == std::string("box") && (value == 0u || value == 256u)) continue;
      // The field and value are captured by copy, because the change runs later, when these loop
      // variables are gone.
      asKind.codes.push_back({code.what, [code, value](Bytes& b) { Put(b, code, value); }});
    }
  }
  int cases = 0;
  // 4096 is well above the size of this small project, so the padded form really grows.
  for (const auto& [form, bytes] : Damaged(asKind, 4096)) {
    SCOPED_TRACE(form);
    ++cases;
    const CString path = Path("damaged.qnp");
    ::unlink(path);
    TempDir::WriteBytes(path, bytes);
    m_boxes.Clear();
    // An answer is ready in case opening asks a question. Even so, exactly one message may appear
    // for each form.
    m_boxes.Answer({IDYES});
    EXPECT_FALSE(doc.OnOpenDocument(path));
    ASSERT_EQ(m_boxes.Count(), 1u);
    const CString text = m_boxes.Last().text;
    // Only the version refusal keeps its own words, which say what is wrong.
    if (text.Find("incompatible version") < 0 && text.Find("different version") < 0) {
      EXPECT_NE(text.Find(path), -1) << "the message names the file: " << text.GetString();
    }
    EXPECT_EQ(doc.GetDeviceCount(), 1);
    EXPECT_EQ(doc.GetPathName(), kept);
  }
  // A project padded with zeros to 1 GiB, without writing the zeros.
  const CString huge = Path("huge.qnp");
  TempDir::WriteBytes(huge, project.bytes);
  // Extending a file with truncate makes the new part read as zeros, usually without using disk
  // space for it.
  ASSERT_EQ(::truncate(huge, 1LL << 30), 0);
  m_boxes.Clear();
  EXPECT_FALSE(doc.OnOpenDocument(huge));
  ASSERT_EQ(m_boxes.Count(), 1u);
  // The message must name the surplus data as the reason, so a refusal for some other cause does
  // not pass.
  EXPECT_NE(m_boxes.Last().text.Find("follow the end of the project"), -1) << m_boxes.Last().text.GetString();
  EXPECT_EQ(doc.GetPathName(), kept);
  ++cases;
  std::cout << "damaged projects refused: " << cases << " cases" << std::endl;
}

}  // namespace
}  // namespace pcfile_test
