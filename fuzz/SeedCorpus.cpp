// Writes the seed inputs of every fuzz target, each in the target's own
// framing, from files the program's own writers make (pages, IR files, name
// files, dimmer files, filters, projects, device lists, registry text) and,
// where the program only reads a format (CCF files, firmware text, scene
// files, font lists), from the format's layout. A seed that reaches deep into
// its reader is worth more to a fuzzer than hours of random bytes.
//
//   fuzz_seed_corpus <folder>   writes <folder>/<target>/<seed>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comm/SX32Connection.h"
#include "comm/VarnetRawPacket.h"
#include "devicecfg/PassFilter.h"
#include "devicecfg/TranslateSettings.h"
#include "mainwindow/pcfile/PCFileConversion.h"
#include "pageeditor/PanelBitmap.h"
#include "pageeditor/PanelResources.h"
#include "pageeditor/TPLCDFontEnum.h"
#include "pageeditor/TPPageEd.h"
#include "pageeditor/V2WidgetSupport.h"
#include "panelcontent/dmx/DMXDimCh.h"
#include "panelcontent/ir/TPDIRFileInfo.h"
#include "panelcontent/names/Names.h"
#include "platform/base/Archive.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryTree.h"
#include "project/D2Task.h"
#include "project/DeviceData.h"
#include "project/document/ProjectFile.h"
#include "tests/panelcontent/ir/CcfBuilder.h"

namespace {

using Bytes = std::vector<BYTE>;

// Set once by main before the first seed function runs; Write builds its paths from it.
std::string g_root;

// Creates the target's folder on demand and ignores the result of mkdir, because the folder exists
// from the second seed on. A seed with the same target and name replaces the earlier file, so
// names must differ within a target. A file that cannot be opened ends the whole run with status
// 1.
void Write(const char* target, const std::string& name, const Bytes& bytes) {
  const std::string folder = g_root + "/" + target;
  ::mkdir(folder.c_str(), 0755);
  const std::string path = folder + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    std::exit(1);
  }
  // An empty vector may return a null pointer, so the write is skipped and an empty file remains.
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The head is taken by value: the tail is appended to a private copy, and the caller's vector is
// untouched.
Bytes Cat(Bytes head, const Bytes& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// Copies by length, so zero bytes inside the string survive and no terminator is added.
Bytes Text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// ---- Packets -----------------------------------------------------------------------------------

// A Varnet2 packet of n words, opcode, source and target, completed with its checksums.
Bytes Varnet2(int n, BYTE opcode, const Bytes& body) {
  // Built in a full 128-byte buffer and cut to size only after completion. The final size is 4 * n
  // + 4 bytes: n = 3 gives 16, and n = 31 gives 128, the largest that fits. A body reaching past
  // byte 127 is cut off by the loop.
  Bytes p(128, 0);
  p[0] = 0xAC;
  p[1] = static_cast<BYTE>(n);
  p[2] = opcode;
  p[3] = 207;
  p[4] = 0;
  p[5] = 2;
  for (size_t i = 0; i < body.size() && 6 + i < p.size(); ++i) p[6 + i] = body[i];
  CompleteOutgoingPacket(p.data(), 1);
  p.resize(static_cast<size_t>(4 * n + 4));
  return p;
}

// An eight-byte packet from four given bytes; the other four are zero until CompleteOutgoingPacket
// has run.
Bytes Varnet1(BYTE start, BYTE a, BYTE b, BYTE c) {
  Bytes p = {start, a, b, c, 0, 0, 0, 0};
  CompleteOutgoingPacket(p.data(), 1);
  return p;
}

// The position in this list becomes the number in the seed's name, packet0 to packet8. Adding at
// the end keeps the existing names.
std::vector<Bytes> Packets() {
  return {Varnet1(0x1C, 1, 2, 3),
          Varnet1(0x5C, 207, 1, 0x10),
          Varnet1(0x3C, 4, 5, 6),
          Varnet1(0x6C, 1, 0, 0),
          Varnet2(3, 0x81, {0, 0, 1, 0, 6}),
          Varnet2(4, 0x85, {207, 0, 2, 2, 2, 0, 1}),
          Varnet2(8, 0xC1, {207, 0, 2, 1, 'P', 'A', 'G', 'E'}),
          Varnet2(2, 0x10, {1, 2, 3}),
          Varnet2(31, 0xA0, Text("A long packet of a file transfer with data"))};
}

void PacketSeeds() {
  int i = 0;
  for (const Bytes& p : Packets()) {
    const auto length = static_cast<BYTE>(p.size());
    // The four leading bytes match what the packet fuzzer takes off its input: the claimed length,
    // low byte first, then the flags and the signed argument. A 16-byte packet is framed as 16, 0,
    // 0x3F, 5, so the claim is true in these seeds.
    Write("comm_packet_fuzzer", "packet" + std::to_string(i), Cat({length, 0, 0x3F, 5}, p));
    // This target has a three-byte prefix. Its first byte runs from 0 to 40 in steps of five over
    // the nine packets.
    Write("comm_field_breakdown_fuzzer", "packet" + std::to_string(i), Cat({BYTE(i * 5), 0, 0x0F}, p));
    Bytes padded = p;
    // Padded to the full packet size, because only a pointer is handed over and a short packet has
    // as few as eight bytes.
    padded.resize(128, 0);
    CPacketString string;
    if (PacketToBstr(&string, padded.data(), 0)) {
      // Characters are stored low byte first, so 0x01AC is written as AC 01.
      Bytes utf16;
      for (char16_t c : string) {
        utf16.push_back(static_cast<BYTE>(c));
        utf16.push_back(static_cast<BYTE>(c >> 8));
      }
      Write("comm_server_string_fuzzer", "packet" + std::to_string(i), utf16);
    }
    ++i;
  }
}

// The transfer fuzzer: an operation, four bytes for it, then steps (0),
// polls (3) and reply packets (1, 2; with 4 set, from the target device).
void TransferSeeds() {
  const std::vector<Bytes> replies = {Varnet2(4, 0xC1, {0, 0, 1, 0, 1, 0x7F}),
                                      Varnet2(8, 0xC1, {0, 0, 1, 1, 0, 0, 0, 12}),
                                      Varnet2(3, 0x86, {0, 0, 1, 0})};
  // One seed for each operation number from 0 to 11, all with the same parameters and the same
  // script of replies.
  for (int op = 0; op < 12; ++op) {
    Bytes seed = {BYTE(op), 3, 1, 20, 40};
    // A round is a step, then three replies with a poll after each. That is 1 + 3 * (1 + 128 + 1)
    // = 391 bytes, so four rounds and the five leading bytes make 1569.
    for (int round = 0; round < 4; ++round) {
      seed.push_back(0);
      for (const Bytes& reply : replies) {
        // Reply code 1 with the 4 bit set, so the reply counts as coming from the target device.
        seed.push_back(5);
        Bytes packet = reply;
        // Each reply takes 128 bytes whatever its real length, which keeps the step bytes at fixed
        // distances.
        packet.resize(128, 0);
        seed.insert(seed.end(), packet.begin(), packet.end());
        seed.push_back(3);
      }
    }
    Write("comm_transfer_fuzzer", "operation" + std::to_string(op), seed);
  }
}

// ---- Panel files -------------------------------------------------------------------------------

Bytes Page(bool v2) {
  // The check is installed before the page is created, so the creation and the widgets see the
  // same answer. It stays installed after the return, which is why v2 is captured by value; the
  // next call replaces it.
  SetV2WidgetSupportCheck([v2](const CDeviceInfo&) { return v2; });
  CFFile file;
  file.SetDevice(207, 2);
  file.SetName("PAGE0001PAG_");
  CTPPageEd::InitNewPage(&file);
  CTPPageEd page;
  page.SetFile(&file);
  page.AddWidget(20, 20, 1);
  page.AddWidget(100, 40, 0);
  page.AddWidget(200, 100, 2);
  page.SetText("Lights\nOn", 1);
  page.SetBackdropName("LOGO____BMP_", 0, 0);
  return page.Data();
}

// A row is rounded up to whole 16-pixel units of two bytes. Width 20 takes 2 units, so 20 x 10
// needs 10 * 2 * 2 = 40 bytes after the 8-byte header.
Bytes Bitmap(int width, int height) {
  const int units = (width + 15) / 16;
  Bytes out(8 + static_cast<size_t>(height * units * 2), 0);
  PackPanelBitmapHeader(out.data(), width, height, units, height * units * 2);
  // Fills the pixels with a varied, repeatable pattern, so each run writes the same seed.
  for (size_t i = 8; i < out.size(); ++i) out[i] = static_cast<BYTE>(i * 37);
  return out;
}

Bytes SystemFont() {
  AddPanelResources();
  CFFile font;
  CTPLCDFontEnum::GetSystemFontFile(&font);
  return font.Data();
}

// A proportional font of three glyphs (codes 'A'..'C'), laid out from the font tables.
Bytes ProportionalFont() {
  Bytes out = {7, 8, 10, 0, 0xFE, 1, 1, 1, 2, 0, 'A', 'C'};
  const Bytes glyphs[3] = {{5, 7, 0, 0, 0x74, 0x63, 0x1F, 0xC6, 0x20},
                           {4, 7, 0, 0, 0xE9, 0x9E, 0x99, 0xE0},
                           {6, 8, 0, 0xFF, 0x7A, 0x18, 0x20, 0x82, 0x17, 0x80}};
  // Offsets count from the start of the first glyph, high byte first. Glyphs of 9, 8 and 10 bytes
  // get 0, 9 and 17. The table must have one entry for each code from 'A' to 'C', the last two
  // header bytes.
  unsigned at = 0;
  for (const Bytes& g : glyphs) {
    out.push_back(static_cast<BYTE>(at >> 8));
    out.push_back(static_cast<BYTE>(at));
    at += static_cast<unsigned>(g.size());
  }
  for (const Bytes& g : glyphs) out = Cat(out, g);
  return out;
}

// A ten-byte header ending in the font count, then 16 bytes per font: four bytes with an id
// counted from 1, and a 12-character name. Two fonts make 42 bytes. The first font has its own
// name, and later ones would share the second.
Bytes FontList(int fonts) {
  Bytes out = Text("FONTID");
  out.insert(out.end(), {0, 1, 0, static_cast<BYTE>(fonts)});
  for (int i = 0; i < fonts; ++i) {
    out.insert(out.end(), {0, static_cast<BYTE>(i + 1), 0, 1});
    out = Cat(out, Text(i == 0 ? "TPSYTEM_FNT_" : "FONTA___FNT_"));
  }
  return out;
}

void PanelSeeds() {
  // The first prefix byte is 0 for the page built without V2 widgets and 1 for the pages built
  // with them.
  Write("pageeditor_fuzz", "page-v1", Cat({0, 3}, Page(false)));
  Write("pageeditor_fuzz", "page-v2", Cat({1, 0}, Page(true)));
  Write("pageeditor_fuzz", "page-v2-delete", Cat({1, 1}, Page(true)));
  // Sizes around the 16-pixel unit: 320 fills its units exactly, 20 and 33 leave part of the last
  // unit unused, and 1 x 1 is the smallest picture.
  for (auto [w, h] : {std::pair{20, 10}, {320, 240}, {1, 1}, {33, 5}}) {
    const std::string name = "bitmap-" + std::to_string(w) + "x" + std::to_string(h);
    Write("pageeditor_bitmap_fuzz", name, Cat({BYTE(w % 8)}, Bitmap(w, h)));
    Write("pcfile_conversion_fuzz", name, Bitmap(w, h));
    Bytes bmp;
    // Both temporary bitmaps live until the call returns, so the pointer stays valid, and equal
    // arguments give them equal sizes. The converted picture is written only if the conversion
    // succeeds.
    if (PanelBitmapToWindowsBmp(Bitmap(w, h).data(), Bitmap(w, h).size(), true, &bmp)) {
      Write("pcfile_conversion_fuzz", name + ".bmp", bmp);
      Write("resource_bytes_fuzzer", name + ".bmp", bmp);
    }
  }
  Write("pcfile_conversion_fuzz", "font", SystemFont());
  Write("pageeditor_font_fuzz", "system-font", SystemFont());
  Write("pageeditor_font_fuzz", "proportional-font", ProportionalFont());
  Write("pageeditor_fontlist_fuzz", "two-fonts", Cat({2, 0}, FontList(2)));
  Write("pageeditor_fontlist_fuzz", "one-font", Cat({1, 0}, FontList(1)));
  Write("pageeditor_fontlist_fuzz", "empty", Cat({5, 1}, FontList(0)));
  // A toolbar resource: version 1, 16 x 15 buttons, their ids.
  Write("resource_bytes_fuzzer", "toolbar",
        {1, 0, 16, 0, 15, 0, 4, 0, 0xE1, 0xE0, 0x02, 0xE1, 0, 0, 0x03, 0xE1});
}

// ---- DMX, names and IR -------------------------------------------------------------------------

Bytes SceneRecord(unsigned number, int channels) {
  // The scene number is stored in three bytes, high byte first, and its low byte again at the end
  // of this header. Scene 300 gives 0, 1, 0x2C.
  Bytes r = {BYTE(number >> 16), BYTE(number >> 8), BYTE(number), 0, 1, 0, BYTE(number)};
  DWORD blocks = 0;
  Bytes body;
  // Channels go into blocks of 16, and only every third block is used, so the block mask has gaps.
  // 40 channels fill blocks 0, 3 and 6 with 16, 16 and 8: the mask is 0x49 and the last channel
  // mask 0x00FF. At most 11 blocks fit, so channels beyond 176 are dropped.
  for (int b = 0; b < 32 && channels > 0; b += 3) {
    blocks |= 1u << b;
    const int here = channels < 16 ? channels : 16;
    const unsigned mask = here == 16 ? 0xFFFF : (1u << here) - 1;
    body.insert(body.end(), {BYTE(mask >> 8), BYTE(mask)});
    for (int i = 0; i < here; ++i) body.push_back(static_cast<BYTE>(i * 16));
    channels -= here;
  }
  // The block mask goes in front of the blocks but is known only after the loop, hence the
  // separate body.
  r.insert(r.end(), {BYTE(blocks >> 24), BYTE(blocks >> 16), BYTE(blocks >> 8), BYTE(blocks)});
  return Cat(r, body);
}

void DmxSeeds() {
  const std::vector<Bytes> records = {SceneRecord(1, 3), SceneRecord(2, 40), SceneRecord(300, 0)};
  Bytes data = {0, 0x40, 0, 1, 'S', 'C', 'E', 'N', 'E', 'S', 0, BYTE(records.size())};
  // Record offsets count from the start of the data: a 12-byte header and three two-byte offsets
  // put the first at 18. The records are 16, 57 and 11 bytes long, so the others start at 34 and
  // 91.
  unsigned at = 12 + 2 * static_cast<unsigned>(records.size());
  for (const Bytes& r : records) {
    data.insert(data.end(), {BYTE(at >> 8), BYTE(at)});
    at += static_cast<unsigned>(r.size());
  }
  for (const Bytes& r : records) data = Cat(data, r);
  // The length 10 is given because the literal starts with a zero byte and would otherwise end
  // there.
  Bytes names = Cat(Text(std::string("\0\x41\0\x01SCNAME", 10)), {0, 0, 1});
  names = Cat(Cat(names, Text("Warm")), {0, 0, 0, 2});
  names = Cat(Cat(names, Text("Bright")), {0});
  Bytes index = Text(std::string("\0\x42\0\x01SCNIDX", 10));
  unsigned position = 12 + 2 * static_cast<unsigned>(records.size());
  // The first name entry follows the 10-byte header.
  unsigned namePosition = 10;
  // Must list the same numbers in the same order as the records above, since the index pairs them
  // by position.
  const unsigned numbers[] = {1, 2, 300};
  for (size_t i = 0; i < records.size(); ++i) {
    const unsigned n = numbers[i];
    // Scene 300 has no name entry, so its name flag and name offset are zero.
    const bool named = i < 2;
    index.insert(index.end(),
                 {0, BYTE(n >> 16), BYTE(n >> 8), BYTE(n), 1, BYTE(named ? 1 : 0), BYTE(position >> 8),
                  BYTE(position), BYTE(named ? namePosition >> 8 : 0), BYTE(named ? namePosition : 0)});
    position += static_cast<unsigned>(records[i].size());
    // A name entry is a three-byte number, the text and a zero: 8 bytes for "Warm" and 10 for
    // "Bright". Changing a name means changing these steps too.
    namePosition += i == 0 ? 8 : 10;
  }
  // Adds ten zero bytes, the length of one index entry, after the last scene.
  index.resize(index.size() + 10, 0);
  // Only the index and the data carry a length, two bytes with the high byte first. The names take
  // whatever is left.
  auto framed = [](const Bytes& i, const Bytes& d, const Bytes& n) {
    return Cat(Cat(Cat({BYTE(i.size() >> 8), BYTE(i.size()), BYTE(d.size() >> 8), BYTE(d.size())}, i), d), n);
  };
  Write("dmx_scene_files_fuzzer", "three-scenes", framed(index, data, names));
  Write("dmx_scene_files_fuzzer", "no-index", framed({}, data, names));
  Write("dmx_scene_files_fuzzer", "no-names", framed(index, data, {}));

  for (int count : {1, 3, 12}) {
    CTPDMXDimChs channels;
    for (int i = 1; i <= count; ++i) {
      auto* ch = new CTPDMXDimCh;
      ch->SetDMXChannel(i * 7);
      ch->SetArea(1 + i);
      ch->SetChannel(i);
      ch->SetSwitch(i & 1);
      ch->SetName(CString::Formatted("Channel %d", i));
      channels.Add(ch);
    }
    channels.SetDeviceName("Foyer panel");
    // The remainder gives BuildImage a different argument for each file: 1, 3 and 0 for the counts
    // 1, 3 and 12.
    Write("dmx_dimmer_file_fuzzer", "channels-" + std::to_string(count), channels.BuildImage(count % 4));
  }

  for (int kind = 1; kind <= 4; ++kind) {
    CTPNamesFileInfo names(kind);
    names.AddName("Hall");
    names.AddName("Kitchen lights");
    // An empty name is added on purpose, so the seeds contain an entry of no length.
    names.AddName("");
    CFFile file;
    if (names.Write(&file)) Write("names_file_fuzzer", "names-" + std::to_string(kind), file.Data());
  }
  Write("names_file_fuzzer", "empty", {0, 0});
}

void IRSeeds() {
  CTPDIRFileInfo db;
  CTPDIRModel* tv = db.AddModel("TV", "Living room set");
  CTPDIRModel* lamp = db.AddModel("Lamp", "");
  const BYTE code[] = {0, 0, 0, 0x67, 0, 1, 0, 0x20, 0, 0x10, 0, 0x30};
  // The operations get 12, 8 and 4 bytes of one array, so the database holds codes of different
  // lengths.
  db.AddOperation(tv, "Power")->SetCodeBytes(code, sizeof code);
  db.AddOperation(tv, "Volume up")->SetCodeBytes(code, 8);
  db.AddOperation(lamp, "On")->SetCodeBytes(code + 4, 4);
  db.AddComponent("Set")->m_nModelId = tv->m_nId;
  db.AddComponent("Reading lamp")->m_nModelId = lamp->m_nId;
  // This component keeps no model, unlike the two above it.
  db.AddComponent("Spare");
  // Runs after the components have their models and before the files are built, so the files
  // reflect those links.
  db.UpdateModelsInUse();
  CFFile dataset, models;
  models.SetMaxLength(0xFFFFFFFFu);
  db.BuildDataset(&dataset);
  db.WriteModelsV2(&models);
  const Bytes& d = dataset.Data();
  // Two files in one input: the dataset's length in two bytes, high byte first, splits them, and
  // the models run to the end.
  Write("ir_files_fuzzer", "database", Cat(Cat({BYTE(d.size() >> 8), BYTE(d.size())}, d), models.Data()));
  CTPDIRFileInfo empty;
  CFFile emptyDataset, emptyModels;
  empty.BuildDataset(&emptyDataset);
  empty.WriteModelsV2(&emptyModels);
  // The high length byte is a fixed zero, which relies on the empty dataset staying under 256
  // bytes.
  Write("ir_files_fuzzer", "empty",
        Cat(Cat({0, BYTE(emptyDataset.GetDataLength())}, emptyDataset.Data()), emptyModels.Data()));

  // The builder's calls return positions that later calls refer to, so the order is inside out:
  // code, action list, device. The second device is reached through Next, since Finish is given
  // only the first.
  irtest::CcfBuilder c;
  size_t list =
      c.ActionList({{1, static_cast<unsigned>(c.Code("Power", {0x0000, 0x006D, 0x0001, 0x0000, 0x0020}))}});
  size_t second = c.ActionList({{1, static_cast<unsigned>(c.Code("Play", {0x5000, 0x0001}))}});
  size_t device = c.Device("TV", {static_cast<unsigned>(list), 0, static_cast<unsigned>(second)});
  size_t other = c.Device("VCR", {0, static_cast<unsigned>(second)});
  c.Next(device, other);
  Write("ccf_import_fuzzer", "two-devices", c.Finish(2, 0, static_cast<unsigned>(device), 0));
  irtest::CcfBuilder one;
  size_t onlyList = one.ActionList({{1, static_cast<unsigned>(one.Code("Mute", {0x0000, 0x0040}))}});
  Write("ccf_import_fuzzer", "one-device",
        one.Finish(1, 0, static_cast<unsigned>(one.Device("Amp", {static_cast<unsigned>(onlyList)})), 0));
}

// ---- Device configuration ----------------------------------------------------------------------

std::string SRecord(const char* type, unsigned address, const Bytes& data) {
  // The count covers the address and the checksum as well as the data, so 32 bytes of data give
  // 35, or 0x23. The checksum is the inverted low byte of the sum: count 3 and address 0 sum to 3
  // and give FC, as in the fixed S0 and S9 lines.
  Bytes body = {static_cast<BYTE>(data.size() + 3), static_cast<BYTE>(address >> 8),
                static_cast<BYTE>(address)};
  body = Cat(body, data);
  unsigned sum = 0;
  for (BYTE b : body) sum += b;
  body.push_back(static_cast<BYTE>(~sum));
  std::string line = type;
  char hex[3];
  for (BYTE b : body) {
    std::snprintf(hex, sizeof hex, "%02X", b);
    line += hex;
  }
  return line + "\r\n";
}

std::string IntelHex(unsigned address, const Bytes& data, int type = 0) {
  // Unlike the S-record, the count covers the data alone. The checksum brings the sum of all bytes
  // to zero: a type 4 record with two zero bytes sums to 2 + 4 = 6 and ends in FA.
  Bytes body = {static_cast<BYTE>(data.size()), static_cast<BYTE>(address >> 8), static_cast<BYTE>(address),
                static_cast<BYTE>(type)};
  body = Cat(body, data);
  unsigned sum = 0;
  for (BYTE b : body) sum += b;
  body.push_back(static_cast<BYTE>(0u - sum));
  std::string line = ":";
  char hex[3];
  for (BYTE b : body) {
    std::snprintf(hex, sizeof hex, "%02X", b);
    line += hex;
  }
  return line + "\r\n";
}

void DeviceConfigSeeds() {
  Bytes data(32);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(i * 11);
  // Two records follow on without a gap, so start 0x2000 covers 0x2000 to 0x203F. The start is
  // decimal in the seed's name: 0x720 appears as 1824.
  for (unsigned start : {0x0u, 0x720u, 0x2000u, 0x8000u}) {
    const std::string s =
        "S0030000FC\r\n" + SRecord("S1", start, data) + SRecord("S1", start + 32, data) + "S9030000FC\r\n";
    for (BYTE code : {BYTE(207), BYTE(172), BYTE(96)})
      Write("fuzz_devicecfg_firmware", "srec-" + std::to_string(code) + "-" + std::to_string(start),
            Cat({code, 0, 0}, Text(s)));
  }
  // Data for bytes 0 to 63, then an extended address record with upper half 0, then the end
  // record.
  const std::string hex = IntelHex(0, data) + IntelHex(32, data) + IntelHex(0, {0, 0}, 4) + ":00000001FF\r\n";
  for (BYTE code : {BYTE(207), BYTE(20)})
    Write("fuzz_devicecfg_firmware", "hex-" + std::to_string(code), Cat({code, 0, 2}, Text(hex)));

  CPassFilter filter;
  // Written before any range is added, since the same filter object is changed below.
  Write("fuzz_devicecfg_passfilter", "default-filter", filter.Data());
  filter.AddAreaRange(10, 600);
  DeviceRangeRecord range;
  range.deviceCode = range.deviceCode2 = 207;
  range.boxMin = 1;
  range.boxMax = 10;
  filter.AddDeviceToRange(&range);
  filter.AddDeviceFromRange(&range);
  Write("fuzz_devicecfg_passfilter", "ranges", filter.Data());
  // The settings are a plain array, copied by its start and its size.
  Write("fuzz_devicecfg_passfilter", "translate",
        Bytes(kDefaultTranslateSettings, kDefaultTranslateSettings + kTranslateSettingsSize));
  // A bridge's EEPROM image: the port settings at 64 and 80 of 128 bytes.
  Bytes eeprom(128, 0);
  // Covers both 16-byte blocks, 64 to 95, with the values 0 to 7 repeating; the rest stays zero.
  for (size_t i = 64; i < 96; ++i) eeprom[i] = static_cast<BYTE>(i & 7);
  Write("fuzz_devicecfg_passfilter", "eeprom", eeprom);
}

// ---- Projects and settings ---------------------------------------------------------------------

Bytes Store(const std::function<void(CArchive&)>& write) {
  // Runs a writer against an archive in memory. The archive buffers its output, so it must be
  // closed before the bytes are taken, or the end could be lost.
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  write(ar);
  ar.Close();
  return file.GetData();
}

void ProjectSeeds() {
  CDeviceDataCol devices;
  // Three devices of different types, each with one file, so lists and nested file data both
  // appear in the seed.
  for (auto [code, box] : {std::pair{207, 2}, {172, 5}, {96, 40}}) {
    auto* device = new CDeviceData;
    device->SetDevice(code, box, 0x0203);
    device->SetName("Foyer", 5);
    auto* file = new CFFile;
    file->SetDevice(code, box);
    file->SetName("A_NAMES_DAT_");
    const BYTE bytes[] = {0, 1, 0, 1, 0, 0, 0, 10, 0, 5, 'H', 'a', 'l', 'l', 0};
    file->SetData(bytes, sizeof bytes);
    // 20 is the length of this path; changing the text means changing the number.
    file->SetText("/home/site/names.dat", 20);
    device->GetFlashFiles()->AddFile(file);
    devices.Add(device);
  }
  CTPUserButtons buttons;
  buttons.AddDefaultButtons();
  const Bytes project = Store([&](CArchive& ar) { WriteProjectFile(ar, devices, &buttons); });
  Write("fuzz_project_file", "three-devices", project);
  CDeviceDataCol none;
  Write("fuzz_project_file", "empty", Store([&](CArchive& ar) { WriteProjectFile(ar, none, nullptr); }));
  // The same devices and buttons in several format versions. The leading byte is the version less
  // one, so version 6 is framed with 5.
  for (int version : {1, 3, 5, 6}) {
    const Bytes list = Store([&](CArchive& ar) {
      devices.Serialize(ar, version);
      buttons.SerializeButtons(ar, version);
    });
    Write("fuzz_device_list", "version-" + std::to_string(version), Cat({BYTE(version - 1)}, list));
  }

  RegKey root(CString("HKEY_CURRENT_USER"));
  std::shared_ptr<RegKey> key = root.AddSubkey("Software");
  // key moves down to the deepest subkey while root stays at the top, so the text written from
  // root contains the whole chain of keys.
  key = key->AddSubkey("Orvelion")->AddSubkey("Kestrune")->AddSubkey("Options");
  key->SetValue("Connection", REG_DWORD, {1, 0, 0, 0});
  const std::string last = "C:\\work\\foyer.qnp";
  Bytes text(last.begin(), last.end());
  // REG_SZ data includes its terminating zero, which the string's range leaves out.
  text.push_back(0);
  key->SetValue("Last File", REG_SZ, text);
  // Binary data with 0xFF and a zero byte, neither of which is printable text.
  key->SetValue("Window Position", REG_BINARY, {1, 2, 3, 0xFF, 0});
  Write("registry_text_fuzzer", "profile", Text(RegWriteText(root)));
}

}  // namespace

// Takes the target folder as its only argument; any other count returns 2. The folder is created
// if needed, but not its parents. g_root must be set before the first seed function is called.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seed_corpus <folder>\n");
    return 2;
  }
  g_root = argv[1];
  ::mkdir(g_root.c_str(), 0755);
  PacketSeeds();
  TransferSeeds();
  PanelSeeds();
  DmxSeeds();
  IRSeeds();
  DeviceConfigSeeds();
  ProjectSeeds();
  return 0;
}
