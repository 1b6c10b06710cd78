// The main view in a window of its own, over a project with an item of every
// kind, until the main frame hosts it.
//   mainview_host shots DIR   writes a picture of every display type
//   mainview_host input       real pointer and keys under X: a zoom and a
//                             mode change through the commands, then a click
//                             into the hex editor and typed digits, a copy
//                             and a paste; checks that the project's file
//                             holds what was typed
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pageeditor/TPPageEd.h"
#include "panelcontent/dmx/DMXDimCh.h"
#include "panelcontent/dmx/DMXIndexData.h"
#include "panelcontent/dmx/DMXScene.h"
#include "panelcontent/ir/TPDIRFileInfo.h"
#include "panelcontent/names/Names.h"
#include "platform/controls/Controls.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "tests/mainwindow/MainViewTestSupport.h"
#include "tests/support/HostSupport.h"
#include "tests/support/TempDir.h"

namespace {

using namespace mainview_test;

// Every file and selection below is addressed by a device code and box pair. The IR files get a
// pair of their own, so one project holds two devices.
constexpr int kPanel = 207;
constexpr int kBox = 3;
constexpr int kIr = 172;
constexpr int kIrBox = 1;

CDeviceInfo Identity(int code, int box) {
  CDeviceInfo d;
  d.m_nDeviceCode = code;
  d.m_nBox = box;
  return d;
}

// A page with a backdrop and three widgets.
std::vector<BYTE> ShowPage() {
  // The backdrop name has to match the bitmap that FillProject adds, since the page refers to it
  // by name. FillProject uses these bytes twice: as they are for PAGE0001PAG_ and altered for the
  // damaged page.
  CTPPageEd page;
  OpenNewPage(&page, kPanel, kBox);
  page.SetBackdropName("BACK____BMP_", 0, 0);
  page.AddWidget(20, 20, 1);
  page.AddWidget(20, 60, 2);
  page.AddWidget(200, 40, 0);
  return page.Data();
}

// Returns false if a checked step fails, but still carries out the later ones, except where a step
// needs the one directly before it.
bool FillProject(CKestruneDoc* doc) {
  bool ok = true;
  auto add = [&](int code, int box, const char* name, const std::vector<BYTE>& data) {
    // The call stands before "&& ok" so that an earlier failure does not short-circuit this add.
    ok = doc->AddFile(MakeFile(code, box, name, data), false) && ok;
  };
  add(kPanel, kBox, "PAGE0001PAG_", ShowPage());
  add(kPanel, kBox, "BACK____BMP_", PanelBitmapBytes(160, 120, 1));
  add(kPanel, kBox, "LOGO____BMP_", PanelBitmapBytes(96, 48, 0));
  add(kPanel, kBox, "SMALL___FNT_", FixedFontBytes());
  // Only SMALL___FNT_ is added as a file, so the list has one entry with its font in the project
  // and one without.
  add(kPanel, kBox, "FONTENUMFID_", FontListBytes({{1, "SMALL___FNT_"}, {2, "LARGE___FNT_"}}));
  add(kPanel, kBox, "SETTINGS_XYZ", CountingBytes(200));
  // Empty data makes this the file for the not-uploaded picture.
  add(kPanel, kBox, "PAGE0002PAG_", {});
  // A page whose second record claims more bytes than the page holds.
  std::vector<BYTE> damaged = ShowPage();
  // The second record starts at byte 160 and its two size bytes sit at offset 10, so bytes 170 and
  // 171 become 0xFFFF, a claim of 65535 bytes.
  damaged[160 + 10] = damaged[160 + 11] = 0xFF;
  add(kPanel, kBox, "PAGE0003PAG_", damaged);
  // The device is looked up without a null check, so this has to follow the adds for the same code
  // and box. 11 is the length of the name.
  doc->FindDevice(kPanel, kBox)->SetName("Foyer panel", 11);
  // Names, scenes and dimmer data through their editors' own writers.
  CTPNamesFileInfo areas(1);
  for (const char* text : {"Foyer", "Bar", "Terrace"}) areas.AddName(text);
  auto* names = new CFFile;
  names->SetDevice(kPanel, kBox);
  names->SetName(NamesFileName(1));
  ok = areas.Write(names) && doc->AddFile(names, false) && ok;
  // The order matters: the index is created, loaded, given its scenes and only then written back.
  ok = CTPDMXIndexData::CreateSceneIndex(kPanel, kBox) && ok;
  CTPDMXIndexData index;
  ok = index.Load(kPanel, kBox) && ok;
  for (int n = 1; n <= 3; ++n) {
    auto* scene = new CTPDMXScene;
    scene->SetNumber(n * 10);
    scene->SetArea(n);
    scene->SetPreset(1);
    scene->SetName(n == 1 ? "Welcome" : n == 2 ? "Dinner" : "Cleaning");
    // Scenes 10, 20 and 30 get 4, 8 and 12 channels. The factor spreads the levels and the modulo
    // keeps them in a byte: channel 6 gets 222, channel 7 gets 259 % 256 = 3.
    for (int c = 1; c <= 4 * n; ++c) scene->SetLevel(c, (c * 37) % 256);
    ok = index.AddScene(scene) && ok;
  }
  ok = index.WriteSceneIndex() && ok;
  CTPDMXDimChs channels;
  channels.SetChannelCount(6);
  ok = channels.NewDimmerFile(Identity(kPanel, kBox)) && ok;
  // An IR device with two models and two components.
  add(kIr, kIrBox, "README__TXT_", CountingBytes(8));
  CTPDIRFileInfo ir;
  ir.CreateFiles(Identity(kIr, kIrBox));
  ir.Read(Identity(kIr, kIrBox));
  // TV is added first and DVD second, which gives the indexes 0 and 1 that ModelSelection relies
  // on. Only DVD gets operations.
  ir.AddModel("TV", "Lounge set");
  CTPDIRModel* dvd = ir.AddModel("DVD", "Player");
  for (const char* name : {"Play", "Stop", "Eject"}) ir.AddOperation(dvd, name)->SetCodeFromHex("0000 0067");
  ir.AddComponent("Amp")->m_nModelId = dvd->m_nId;
  ir.AddComponent("Screen");
  // Runs after Amp has been tied to the DVD model and before Save, so the saved files reflect that
  // link. Screen is given no model here.
  ir.UpdateModelsInUse();
  ok = ir.Save(FALSE) && ok;
  // Clearing the flag last lets RunInput's modified check prove that the typing, not this setup,
  // changed the project.
  doc->SetModifiedFlag(FALSE);
  return ok;
}

// One picture: the name becomes the PNG's file name, and mode, zoom and tba are set anew for each
// case so nothing carries over from the one before.
struct ShotCase {
  const char* name;
  int mode;
  float zoom;
  unsigned tba;
  CSelObj selection;
};

// Starts from the selection of the models file and turns it into one of a model inside it. Any
// index but 0 is named DVD.
CSelObj ModelSelection(int index) {
  CSelObj sel = FileSelection(kIr, kIrBox, "IR_MODL_IMO_");
  sel.SetKind(SELKIND_IRMODEL);
  sel.SetName(index == 0 ? "TV" : "DVD");
  sel.SetIndex(index);
  return sel;
}

std::vector<ShotCase> Shots() {
  const CSelObj none;
  return {
      {"mainview-no-selection", kViewGraphic, 1, 0, none},
      {"mainview-device", kViewGraphic, 1, 0, DeviceSelection(kPanel, kBox, "Foyer panel")},
      {"mainview-not-uploaded", kViewGraphic, 1, 0, FileSelection(kPanel, kBox, "PAGE0002PAG_")},
      {"mainview-page", kViewGraphic, 1, 0, FileSelection(kPanel, kBox, "PAGE0001PAG_")},
      {"mainview-page-zoom2", kViewGraphic, 2, 0, FileSelection(kPanel, kBox, "PAGE0001PAG_")},
      {"mainview-damaged-page", kViewGraphic, 1, 0, FileSelection(kPanel, kBox, "PAGE0003PAG_")},
      {"mainview-bitmap", kViewGraphic, 2, 0, FileSelection(kPanel, kBox, "LOGO____BMP_")},
      {"mainview-font", kViewGraphic, 3, 0, FileSelection(kPanel, kBox, "SMALL___FNT_")},
      {"mainview-font-text", kViewText, 2, 0, FileSelection(kPanel, kBox, "SMALL___FNT_")},
      {"mainview-font-list", kViewGraphic, 1, 0, FileSelection(kPanel, kBox, "FONTENUMFID_")},
      {"mainview-scene-index", kViewGraphic, 1, 0, FileSelection(kPanel, kBox, "SCENE001SCI_")},
      {"mainview-scenes", kViewGraphic, 1, 0, FileSelection(kPanel, kBox, "SCENE001SCN_")},
      {"mainview-scene-names", kViewText, 1, 0, FileSelection(kPanel, kBox, "SCENE001SNM_")},
      {"mainview-dimmer-grid", kViewGraphic, 1, 0, FileSelection(kPanel, kBox, "DIMMER__SYS_")},
      {"mainview-area-names", kViewGraphic, 1, 0, FileSelection(kPanel, kBox, "A_NAMES_DAT_")},
      {"mainview-ir-components", kViewGraphic, 1, 0, FileSelection(kIr, kIrBox, "IR_COMP_ICP_")},
      {"mainview-ir-models", kViewHex, 1, 0, FileSelection(kIr, kIrBox, "IR_MODL_IMO_")},
      {"mainview-ir-codes", kViewGraphic, 1, 0, ModelSelection(1)},
      {"mainview-hex-dump", kViewHex, 1, 0, FileSelection(kPanel, kBox, "SETTINGS_XYZ")},
      {"mainview-names-as-text", kViewText, 1, 0, FileSelection(kPanel, kBox, "A_NAMES_DAT_")},
      {"mainview-hex-editor", kViewHex, 1, 0x100, FileSelection(kPanel, kBox, "SETTINGS_XYZ")},
      {"mainview-hex-editor-device", kViewHex, 1, 0x100, DeviceSelection(kPanel, kBox, "Foyer panel")},
  };
}

// Points the registry store at a temporary folder and installs a profile for its lifetime. The
// destructor body runs before the members go, so profile and store folder are reset while
// m_profile and m_dir still exist.
class Session {
 public:
  Session() {
    RegSetStoreFolder(m_dir.Path());
    m_profile.SetRegistryKey("Orvelion");
    m_profile.SetProfileName("Kestrune");
    m_previous = AfxGetProfile();
    AfxSetProfile(&m_profile);
  }
  ~Session() {
    AfxSetProfile(m_previous);
    RegSetStoreFolder(nullptr);
  }
  // A copy would restore the previous profile a second time, and the installed pointer refers to
  // this object's own m_profile.
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  COptKRN& Options() { return m_options.Get(); }

 private:
  TempDir m_dir;
  CProfile m_profile;
  CProfile* m_previous = nullptr;
  OptionsScope m_options;
};

void Show(ViewHost& host) {
  host.View()->Invalidate(TRUE);
  PumpMessagesFor(30);
  host.Paint();
  PumpMessagesFor(30);
}

// One window serves all cases. A picture that cannot be saved is counted and the rest are still
// taken; the result is 1 after any failure. The session is declared before the host so that it
// outlives it.
int RunShots(const std::string& dir) {
  Session session;
  int failures = 0;
  ViewHost host(560, 420, WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE);
  if (!host.View() || !FillProject(host.Doc())) return 1;
  for (const ShotCase& c : Shots()) {
    session.Options().SetViewIndex(c.mode);
    session.Options().SetZoom(c.zoom);
    session.Options().SetTBA(static_cast<int>(c.tba));
    // The view-mode hint makes the view renew its content page, which matters when neighbouring
    // cases share a selection and differ only in zoom, as the two PAGE0001PAG_ cases do.
    host.Doc()->UpdateAllViews(nullptr, kHintViewMode, nullptr);
    host.Select(c.selection);
    Show(host);
    Show(host);
    const std::string path = dir + "/" + c.name + ".png";
    if (!SaveWindowShot(host.Frame()->m_hWnd, path.c_str())) ++failures;
  }
  return failures == 0 ? 0 : 1;
}

// The test input moves the real pointer, which needs screen rather than client coordinates.
POINT ScreenPoint(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  return p;
}

int RunInput() {
  Session session;
  CXTestInput input;
  if (!input.Load()) {
    std::fprintf(stderr, "no X display with the test extension\n");
    // Many test runners take exit status 77 as skipped, which keeps a missing display apart from a
    // failed check.
    return 77;
  }
  ViewHost host(560, 420, WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE);
  if (!host.View() || !FillProject(host.Doc())) return 1;
  int failures = 0;
  auto check = [&](bool ok, const char* what) {
    if (!ok) {
      std::fprintf(stderr, "FAILED: %s\n", what);
      ++failures;
    }
  };
  CViewDefault* view = host.View();
  // The page at zoom 2, as the frame's zoom command gives it.
  host.Select(FileSelection(kPanel, kBox, "PAGE0001PAG_"));
  view->SendMessage(WM_COMMAND, 32859, 0);
  Show(host);
  Show(host);
  // The page is 320 by 240 with a margin of 10 on each side: 2 * 320 + 20 = 660 and 2 * 240 + 20 =
  // 500.
  check(view->GetTotalSize().cx == 660 && view->GetTotalSize().cy == 500, "zoom 2 sizes the page");
  // A pointer move over page pixel (100, 50) shows it in the document's position.
  const POINT over = ScreenPoint(view->m_hWnd, 10 + 200, 10 + 100);
  input.Move(over);
  PumpMessagesFor(100);
  check(host.Doc()->MousePositionText() == "100,50", "the pointer's page position");
  // Hex mode with the editor: click into the first byte's low digit and type.
  session.Options().SetTBA(0x100);
  host.Select(FileSelection(kPanel, kBox, "SETTINGS_XYZ"));
  view->SendMessage(WM_COMMAND, 32863, 0);
  Show(host);
  CHexEdit& edit = view->GetHexEdit();
  check(edit.IsWindowVisible() != FALSE, "the hex editor shows");
  const HexEditModel& model = edit.Model();
  // Half a character into the hex column and half a line down lies on the first digit of byte 0,
  // so "c" and "3" together make 0xC3.
  const POINT first = ScreenPoint(edit.m_hWnd, model.HexX() + model.CharWidth() / 2, model.LineHeight() / 2);
  input.Tap(first);
  PumpMessagesFor(100);
  input.Type("c3");
  PumpMessagesFor(100);
  CFFile* file = host.Doc()->GetSelectedFile(host.Doc()->GetSelection());
  // The length must still be 200, because typed digits overwrite and do not insert.
  check(file && file->GetDataLength() == 200 && file->Data()[0] == 0xC3, "typed digits reach the file");
  check(host.Doc()->IsModified() != FALSE, "the project is modified");
  // Copy the first two bytes with Shift+Right twice and Ctrl+C, paste at the end.
  input.Tap(first);
  input.Hold(0xffe1 /* Shift_L */, true);
  input.Key(0xff53 /* Right */);
  input.Key(0xff53);
  input.Hold(0xffe1, false);
  input.Key('c', 0xffe3 /* Control_L */);
  // Ctrl+End drops the selection and goes past the last byte, so the paste appends instead of
  // replacing the two copied bytes.
  input.Key(0xff57 /* End */, 0xffe3);
  input.Key('v', 0xffe3);
  PumpMessagesFor(150);
  check(file && file->GetDataLength() == 202, "one paste of two bytes");
  // The length is tested again so that index 200 is read only if the paste really grew the file.
  check(file && file->GetDataLength() == 202 && file->Data()[200] == 0xC3, "the pasted bytes");
  // Back to graphic mode: the editor goes, the page comes back.
  view->SendMessage(WM_COMMAND, 32864, 0);
  host.Select(FileSelection(kPanel, kBox, "PAGE0001PAG_"));
  Show(host);
  check(!edit.IsWindowVisible(), "graphic mode hides the editor");
  check(view->GetRememberedDisplayType() == kDisplayPage, "graphic mode shows the page");
  if (failures == 0) std::printf("real input: all checks passed\n");
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return mainview_test::RunViewHost(argc, argv, RunShots, RunInput); }
