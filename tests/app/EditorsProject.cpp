// Makes and reads the project file the editors' real-input test works on.
//   editors_project make PATH                 a project with a touch panel (207, box 2) that
//                                             holds the four name files, dimmer data and five
//                                             scenes, and the IR device (172, box 1) with its
//                                             component and model files
//   editors_project dump PATH CODE BOX NAME   the bytes of one file of a saved project, as hex
//   editors_project files PATH                every flash file the project file holds, as it
//                                             holds it: CODE:BOX NAME LENGTH a line
//   editors_project filed-firmware PATH       a project as the program saved one after a
//                                             firmware update of the dimmer (72, box 3): the
//                                             dimmer holds the firmware image as a file named
//                                             "firmware", and a translation file D1TOD2__XLT_
//   editors_project bridge PATH               a project with one bridge (243, box 9) whose
//                                             firmware is version 6, the one that takes
//                                             temporary pass filters
//   editors_project components PATH           the IR device's components as the program reads
//                                             them: name|model|output|power|carrier a line
//   editors_project operations PATH           the first IR model's operations: name|lead delay|code
//                                             words in hex a line
//   editors_project page PATH                 a project with a touch panel (207, box 2) that holds
//                                             one page, PAGE0001PAG_, with three buttons in a row
//   editors_project widgets PATH              a project with two touch panels, each with one page,
//                                             PAGE0001PAG_, of hand-made records in a row at
//                                             (20, 40), (120, 40), (220, 40): box 7, whose firmware
//                                             takes version-2 widgets, an area link "Link" (area 4,
//                                             base link area 10, areas 11 and 42), a toggling
//                                             button "Plain" without a function and a one touch
//                                             "Touch" (area 4, base link area 10); box 5, whose
//                                             firmware does not, a version-2 button "Rich", a
//                                             version-1 button "Odd" whose length word says 170
//                                             and a version-2 button "Zero" with a block of length 0
//   editors_project views PATH                a project with a touch panel (207, box 2) that holds,
//                                             in this order, SETTINGS_XYZ of 8192 bytes that look
//                                             random, the page above, dimmer data of 64 channels
//                                             and five scenes of 40 channels: views longer than a
//                                             screen, scenes longer than their rows
// The project is made through the files' own writers and saved as the program saves it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "panelcontent/dmx/DMXDimCh.h"
#include "panelcontent/dmx/DMXIndexData.h"
#include "panelcontent/ir/TPDIRFileInfo.h"
#include "panelcontent/ir/TPDIROperation.h"
#include "pageeditor/TPPageEd.h"
#include "tests/pageeditor/PageBytes.h"
#include "panelcontent/names/Names.h"
#include "platform/base/Archive.h"
#include "platform/base/File.h"
#include "platform/registry/Registry.h"
#include "project/document/KestruneDoc.h"
#include "project/document/ProjectFile.h"
#include "tests/mainwindow/MainViewTestSupport.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int kPanel = 207;
constexpr int kPanelBox = 2;
constexpr int kIR = 172;
constexpr int kIRBox = 1;

struct Entry {
  int first;
  int second;
  const char* text;
};

bool PutNames(CKestruneDoc& doc, int kind, const std::vector<Entry>& entries) {
  CTPNamesFileInfo names(kind);
  for (const Entry& e : entries) {
    CTPName* name = names.AddName(e.text);
    name->SetFirst(e.first);
    name->SetSecond(e.second);
  }
  auto* file = new CFFile;
  file->SetDevice(kPanel, kPanelBox);
  file->SetName(NamesFileName(kind));
  if (!names.Write(file) || !doc.AddFile(file, false)) {
    delete file;
    return false;
  }
  return true;
}

bool PutDimmer() {
  CDeviceInfo panel;
  panel.m_nDeviceCode = kPanel;
  panel.m_nBox = kPanelBox;
  CTPDMXDimChs chs;
  chs.SetChannelCount(64);
  if (!chs.NewDimmerFile(panel)) return false;
  chs.ReadDimmerFile(panel);
  chs.GetChannel(1)->SetName("Stage left");
  chs.GetChannel(2)->SetName("Stage right");
  chs.GetChannel(3)->SetSwitch(1);
  chs.WriteDimmerFile();
  return true;
}

// Five scenes of so many channels, each channel's level its own.
bool PutScenes(int channels) {
  if (!CTPDMXIndexData::CreateSceneIndex(kPanel, kPanelBox)) return false;
  CTPDMXIndexData data;
  data.Load(kPanel, kPanelBox);
  const char* names[] = {"House lights", "Stage wash", "Interval", "Blackout", "Front spots"};
  for (int i = 0; i < 5; ++i) {
    auto* scene = new CTPDMXScene;
    scene->SetNumber(i + 1);
    scene->SetArea(1);
    scene->SetPreset(i + 1);
    scene->SetName(names[i]);
    for (int c = 1; c <= channels; ++c) scene->SetLevel(c, (c * 20 + i * 5) % 256);
    data.AddScene(scene);
  }
  return data.WriteSceneIndex();
}

bool PutIR() {
  CDeviceInfo ir;
  ir.m_nDeviceCode = kIR;
  ir.m_nBox = kIRBox;
  CTPDIRFileInfo db;
  db.CreateFiles(ir);
  db.Read(ir);
  CTPDIRModel* tv = db.AddModel("Lounge TV", "Panel remote");
  db.AddModel("Blu-ray Player", "Learnt");
  for (const char* name : {"Power", "Volume Up", "Volume Down"}) {
    CTPDIROperation* op = db.AddOperation(tv, name);
    op->SetCodeFromHex("0000 006D 0001 0018");
  }
  CTPDIRComponent* television = db.AddComponent("Television");
  television->m_nModelId = tv->m_nId;
  db.AddComponent("Projector")->m_nOutput = 3;
  db.UpdateModelsInUse();
  db.Save(TRUE);
  return true;
}

int Make(const char* path) {
  CKestruneDoc doc;
  mainview_test::DocumentProject project(&doc);
  if (!doc.OnNewDocument()) return 1;
  const bool made =
      PutNames(doc, 1, {{1, 0, "Ground floor"}, {2, 0, "First floor"}, {3, 0, "Garden"}}) &&
      PutNames(doc, 2, {{1, 0, "Stage wash"}, {1, 1, "Front spots"}, {1, 2, "Cyclorama"}, {2, 0, "Foyer"}}) &&
      PutNames(doc, 3, {{1, 1, "Welcome"}, {1, 2, "Lecture"}, {1, 3, "Dinner"}}) &&
      PutNames(doc, 4, {{1, 0, "Morning"}, {2, 0, "Evening"}}) && PutDimmer() && PutScenes(12) && PutIR();
  if (!made) {
    std::fprintf(stderr, "editors_project: the files were not made\n");
    return 1;
  }
  if (!doc.OnSaveDocument(path)) {
    std::fprintf(stderr, "editors_project: cannot save %s\n", path);
    return 1;
  }
  return 0;
}

bool PutPage(CKestruneDoc& doc) {
  CFFile blank;
  blank.SetName("PAGE0001PAG_");
  blank.SetDevice(kPanel, kPanelBox);
  CTPPageEd page;
  bool made = CTPPageEd::InitNewPage(&blank);
  page.SetFile(&blank);
  for (int column = 0; column < 3 && made; ++column) made = page.AddWidget(20 + 100 * column, 40, 1);
  auto* file = new CFFile;
  file->SetDevice(kPanel, kPanelBox);
  file->SetName("PAGE0001PAG_");
  const std::vector<BYTE> data = page.Data();
  file->SetData(data.data(), static_cast<DWORD>(data.size()));
  if (!made || !doc.AddFile(file, false)) {
    delete file;
    return false;
  }
  return true;
}

// Bytes with no pattern a row repeats, so that every row of a dump differs.
bool PutRaw(CKestruneDoc& doc) {
  std::vector<BYTE> data(8192);
  unsigned seed = 12345;
  for (BYTE& b : data) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<BYTE>(seed >> 16);
  }
  auto* file = new CFFile;
  file->SetDevice(kPanel, kPanelBox);
  file->SetName("SETTINGS_XYZ");
  if (!file->SetData(data.data(), static_cast<DWORD>(data.size())) || !doc.AddFile(file, false)) {
    delete file;
    return false;
  }
  return true;
}

int MakePage(const char* path, bool views) {
  CKestruneDoc doc;
  mainview_test::DocumentProject project(&doc);
  if (!doc.OnNewDocument()) return 1;
  if (!(views ? PutRaw(doc) && PutPage(doc) && PutDimmer() && PutScenes(40) : PutPage(doc))) {
    std::fprintf(stderr, "editors_project: the files were not made\n");
    return 1;
  }
  if (!doc.OnSaveDocument(path)) {
    std::fprintf(stderr, "editors_project: cannot save %s\n", path);
    return 1;
  }
  return 0;
}

pagebytes::Head RowHead(const char* tag, unsigned id, unsigned column, std::uint32_t attributes) {
  pagebytes::Head h;
  h.tag = tag;
  h.id = id;
  h.x = 20 + 100 * column;
  h.y = 40;
  h.attributes = attributes;
  return h;
}

bool PutRecords(CKestruneDoc& doc, int box, int version, const std::vector<pagebytes::Bytes>& records) {
  using namespace pagebytes;
  std::vector<Bytes> all{NewPageRecord()};
  all.insert(all.end(), records.begin(), records.end());
  const Bytes data = Page(all);
  // The panel's firmware version, which decides whether it takes version-2 widgets.
  CDeviceInfo identity;
  identity.m_nDeviceCode = kPanel;
  identity.m_nBox = box;
  identity.SetVersion(version, 0);
  auto* file = new CFFile;
  file->SetDeviceInfo(identity);
  file->SetName("PAGE0001PAG_");
  if (!file->SetData(data.data(), static_cast<DWORD>(data.size())) || !doc.AddFile(file, false)) {
    delete file;
    return false;
  }
  CDeviceData* device = doc.FindDevice(kPanel, box);
  if (!device) return false;
  device->GetDeviceInfo().SetVersion(version, 0);
  return true;
}

int MakeWidgets(const char* path) {
  using namespace pagebytes;
  CKestruneDoc doc;
  mainview_test::DocumentProject project(&doc);
  if (!doc.OnNewDocument()) return 1;
  Bytes image(32, 0);
  image[19] = 1;
  // Area link, two-way, linking: area 4 with areas 11 (bit 31) and 42 (bit 0) above base link area 10.
  Head20 link;
  link.baseLinkArea = 10;
  link.area = 4;
  link.fade = 0;
  Bytes linkPayload = Head20Bytes(link);
  Raw(linkPayload, {0xC0, 0});
  U32(linkPayload, 0x80000001u);
  // One touch, fade to preset 2 / 4 on channel 3: area 4 with base link area 10 above it.
  Head20 touch;
  touch.baseLinkArea = 10;
  touch.area = 4;
  touch.channel = 3;
  touch.fade = 1500;
  Bytes touchPayload = Head20Bytes(touch);
  Raw(touchPayload, {0x00, 0, 0});
  U16(touchPayload, 200);
  U8(touchPayload, 25);
  U16(touchPayload, 2);
  U16(touchPayload, 4);
  Bytes odd = V1Record(RowHead("<butt>", 2, 1, 0), "", "Odd", 0, image);
  odd[11] = 170;
  odd.insert(odd.end(), 10, 0);
  const bool made =
      PutRecords(doc, 7, 0x0130,
                 {V2Record(RowHead("<but2>", 1, 0, 0x08), {TextBlock(1, "Link", 1), ActionBlock(5, 9, linkPayload)}),
                  V1Record(RowHead("<butt>", 2, 1, 0x08), "", "Plain", 0, image),
                  V2Record(RowHead("<but2>", 3, 2, 0x08),
                           {TextBlock(1, "Touch", 1), ActionBlock(5, 10, touchPayload)})}) &&
      PutRecords(doc, 5, 0x0100,
                 {V2Record(RowHead("<but2>", 1, 0, 0), {TextBlock(1, "Rich", 1), TextBlock(2, "Lit", 1)}), odd,
                  V2Record(RowHead("<but2>", 3, 2, 0),
                           {TextBlock(1, "Zero", 1), Bytes{0, 0, 0, 0x4D}, TextBlock(2, "Unread", 1)})});
  if (!made) {
    std::fprintf(stderr, "editors_project: the pages were not made\n");
    return 1;
  }
  if (!doc.OnSaveDocument(path)) {
    std::fprintf(stderr, "editors_project: cannot save %s\n", path);
    return 1;
  }
  return 0;
}

int Dump(const char* path, int code, int box, const char* name) {
  CKestruneDoc doc;
  if (!doc.OnOpenDocument(path)) {
    std::fprintf(stderr, "editors_project: cannot open %s\n", path);
    return 1;
  }
  CDeviceData* device = doc.FindDevice(code, box);
  CFFiles* files = device ? device->GetFlashFiles() : nullptr;
  int index = -1;
  if (!files || !files->FindByName(name, &index)) {
    std::fprintf(stderr, "editors_project: no file %s on %d/%d\n", name, code, box);
    return 1;
  }
  for (BYTE b : files->GetFile(index)->Data()) std::printf("%02x", b);
  std::printf("\n");
  return 0;
}

int Files(const char* path) {
  // Read as the file holds it, without what opening a project leaves out.
  CFile file;
  if (!file.Open(path, CFile::modeRead)) {
    std::fprintf(stderr, "editors_project: cannot open %s\n", path);
    return 1;
  }
  CDeviceDataCol devices;
  try {
    CArchive ar(&file, CArchive::load);
    if (ReadProjectFile(ar, devices, nullptr) != ProjectReadResult::kRead) return 1;
  } catch (const CException&) {
    std::fprintf(stderr, "editors_project: %s is damaged\n", path);
    return 1;
  }
  for (INT_PTR d = 0; d < devices.GetCount(); ++d) {
    int code = 0, box = 0;
    devices.GetDevice(d)->GetDevice(&code, &box);
    const CFFiles* files = devices.GetDevice(d)->GetFlashFiles();
    for (INT_PTR i = 0; i < files->GetCount(); ++i)
      std::printf("%d:%d %s %u\n", code, box, files->GetFile(i)->GetName().GetString(),
                  static_cast<unsigned>(files->GetFile(i)->GetDataLength()));
  }
  return 0;
}

// A firmware download image for the dimmer: the 32-byte download head ('B',
// format 2), then the firmware's own, which names device code 72, version
// 3.05 and build 77.
std::vector<BYTE> DimmerFirmware() {
  std::vector<BYTE> image(96);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<BYTE>(i * 29 + 5);
  image[0] = 'B';
  image[1] = 2;
  image[34] = 72;
  image[35] = 0x03;
  image[36] = 0x05;
  image[54] = 0;
  image[55] = 77;
  return image;
}

int MakeFiledFirmware(const char* path) {
  CKestruneDoc doc;
  if (!doc.OnNewDocument()) return 1;
  auto* image = new CFFile;
  image->SetDevice(72, 3);
  image->SetName("readee");
  if (!doc.AddFile(image, false)) {
    delete image;
    return 1;
  }
  // Put straight into the device's list, as the program once filed a firmware update's echo.
  CFFiles* files = doc.FindDevice(72, 3)->GetFlashFiles();
  const std::vector<BYTE> firmware = DimmerFirmware();
  const std::vector<BYTE> translation = {0x5C, 0x01, 0x20, 0x30, 0x40, 0x50, 0x60, 0x00, 0x01, 0x02, 0x03, 0x04};
  for (const auto& [name, data] : {std::pair<const char*, std::vector<BYTE>>{"firmware", firmware},
                                   std::pair<const char*, std::vector<BYTE>>{"D1TOD2__XLT_", translation}}) {
    auto* file = new CFFile;
    file->SetDevice(72, 3);
    file->SetName(name);
    file->SetData(data.data(), static_cast<DWORD>(data.size()));
    if (!files->AddFile(file)) {
      delete file;
      return 1;
    }
  }
  if (!doc.OnSaveDocument(path)) {
    std::fprintf(stderr, "editors_project: cannot save %s\n", path);
    return 1;
  }
  return 0;
}

int MakeBridge(const char* path) {
  CKestruneDoc doc;
  if (!doc.OnNewDocument()) return 1;
  auto* bridge = new CDeviceData;
  // A box the simulated network has no device at, so that no answer changes its version.
  bridge->SetDevice(243, 9, 0x0600);
  doc.Devices().Add(bridge);
  auto* image = new CFFile;
  image->SetDevice(243, 9);
  image->SetName("readee");
  image->SetDeviceInfo(bridge->GetDeviceInfo());
  const std::vector<BYTE> eeprom(128, 0);
  image->SetData(eeprom.data(), static_cast<DWORD>(eeprom.size()));
  if (!bridge->AddEepromFile(image)) {
    delete image;
    return 1;
  }
  if (!doc.OnSaveDocument(path)) {
    std::fprintf(stderr, "editors_project: cannot save %s\n", path);
    return 1;
  }
  return 0;
}

int Components(const char* path) {
  CKestruneDoc doc;
  mainview_test::DocumentProject project(&doc);
  if (!doc.OnOpenDocument(path)) {
    std::fprintf(stderr, "editors_project: cannot open %s\n", path);
    return 1;
  }
  CDeviceInfo ir;
  ir.m_nDeviceCode = kIR;
  ir.m_nBox = kIRBox;
  CTPDIRFileInfo db;
  db.Read(ir);
  for (INT_PTR i = 0; i < db.GetComponents().GetSize(); ++i) {
    const CTPDIRComponent* c = db.GetComponents().GetComponent(i);
    const CTPDIRModel* model = db.FindModel(c->m_nModelId);
    std::printf("%s|%s|%d|%d|%d\n", c->GetName().GetString(), model ? model->GetName().GetString() : "",
                c->m_nOutput, c->m_nPowerType, c->m_nCarrier);
  }
  return 0;
}

int Operations(const char* path) {
  CKestruneDoc doc;
  mainview_test::DocumentProject project(&doc);
  if (!doc.OnOpenDocument(path)) {
    std::fprintf(stderr, "editors_project: cannot open %s\n", path);
    return 1;
  }
  CDeviceInfo ir;
  ir.m_nDeviceCode = kIR;
  ir.m_nBox = kIRBox;
  CTPDIRFileInfo db;
  db.Read(ir);
  if (db.GetModels().GetSize() == 0) return 1;
  const CTPDIRModel* model = db.GetModels().GetModel(0);
  for (INT_PTR i = 0; i < model->GetOperationCount(); ++i) {
    const CTPDIROperation* op = model->GetOperation(i);
    std::printf("%s|%d|", op->GetName().GetString(), op->m_wLeadDelay);
    for (INT_PTR w = 0; w < op->m_Code.GetSize(); ++w) std::printf("%s%04X", w ? " " : "", op->m_Code[w]);
    std::printf("\n");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  TempDir profile;
  RegSetStoreFolder(profile.Path());
  ScriptedMessageBox boxes;
  int status = 2;
  if (argc == 3 && std::string(argv[1]) == "make") {
    status = Make(argv[2]);
  } else if (argc == 3 && std::string(argv[1]) == "page") {
    status = MakePage(argv[2], false);
  } else if (argc == 3 && std::string(argv[1]) == "views") {
    status = MakePage(argv[2], true);
  } else if (argc == 3 && std::string(argv[1]) == "widgets") {
    status = MakeWidgets(argv[2]);
  } else if (argc == 3 && std::string(argv[1]) == "components") {
    status = Components(argv[2]);
  } else if (argc == 3 && std::string(argv[1]) == "operations") {
    status = Operations(argv[2]);
  } else if (argc == 3 && std::string(argv[1]) == "files") {
    status = Files(argv[2]);
  } else if (argc == 3 && std::string(argv[1]) == "bridge") {
    status = MakeBridge(argv[2]);
  } else if (argc == 3 && std::string(argv[1]) == "filed-firmware") {
    status = MakeFiledFirmware(argv[2]);
  } else if (argc == 6 && std::string(argv[1]) == "dump") {
    status = Dump(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argv[5]);
  } else {
    std::fprintf(stderr,
                 "usage: editors_project make PATH | page PATH | views PATH | widgets PATH | dump PATH CODE BOX NAME | "
                 "files PATH | filed-firmware PATH | bridge PATH | components PATH | operations PATH\n");
  }
  RegSetStoreFolder(nullptr);
  return status;
}
