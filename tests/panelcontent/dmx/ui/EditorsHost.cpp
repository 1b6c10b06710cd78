// The panel content editors shown as a person sees them.
//   editors_host shots DIR   pictures of the dimmer and IR grids, every page of
//                            the scene editor, the new-scene wizard and the
//                            scene dialogs, written as PNG files into DIR
//   editors_host live        the scene editor on the Edit Scene page over a
//                            simulated network; prints where its name edit, a
//                            slider and OK are, and after it closes what was
//                            stored and which level packets the network saw
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comm/Varnet.h"
#include "comm/VarnetPacketSender.h"
#include "panelcontent/dmx/DMXDimCh.h"
#include "panelcontent/dmx/DMXIndexData.h"
#include "panelcontent/dmx/ui/DMXDialogIds.h"
#include "panelcontent/dmx/ui/DMXPreview.h"
#include "panelcontent/dmx/ui/TPDMXDimGridCtrl.h"
#include "panelcontent/dmx/ui/TPDMXDimNewDataFile.h"
#include "panelcontent/dmx/ui/TPDMXSceneCreate.h"
#include "panelcontent/dmx/ui/TPDMXScnPages.h"
#include "panelcontent/dmx/ui/TPDMXScnSh.h"
#include "panelcontent/ir/TPDIRFileInfo.h"
#include "panelcontent/ir/TPDIROperation.h"
#include "panelcontent/ir/ui/TPDIRGridCtrls.h"
#include "panelcontent/names/Names.h"
#include "panelcontent/names/ProjectFiles.h"
#include "panelcontent/names/ui/NamesGridCtrl.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Trackbar.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "project/OptKRN.h"
#include "tests/panelcontent/ir/MemoryProject.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempDir.h"
#include "tools/varnet-sim/SimBus.h"

namespace {

// Drives the scene, dimmer, IR and channel-name editors over a project set up for the run, and
// either photographs them or leaves them open for input from outside. main prepares the host,
// settings and project, then runs GridShots and SheetShots, or Live. A modal editor does not
// return until it closes, so the code reaches the open window through the modal idle hook: Steps
// plays a fixed list of actions there, and Live prints positions once. Test data has to be in the
// project before an editor opens. Picture failures are counted in g_failures; Live reports on
// standard output.
constexpr int kCode = 207;
constexpr int kBox = 3;
std::string g_out;
// A failed picture, or a dimmer grid that cannot be created, adds one and the run carries on, so
// one failure does not hide the others. main turns any count above zero into exit code 1.
int g_failures = 0;

// Returns as soon as the queue is empty and never waits for a message, so a caller that expects
// later input has to call it again, as the loop in LiveNames does.
void Drain() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

// The picture is taken as soon as the window has drawn itself: nothing is
// dispatched in between, or the caret's blink timer (530 ms after the focus
// came, which a busy machine reaches before the picture) would take the
// caret out of one picture of a pair and not the other.
void Shot(HWND hwnd, const char* name) {
  // Messages already posted are handled first, so that changes they cause are in the picture.
  Drain();
  // RDW_UPDATENOW makes the window and its children paint before this call returns, which is why
  // no message has to be dispatched before saving.
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  const std::string path = g_out + "/" + name;
  if (!SaveWindowPng(hwnd, path.c_str())) {
    std::fprintf(stderr, "could not write %s\n", path.c_str());
    ++g_failures;
  }
}

// Creates the index first and then loads it, so the five scenes are added to a loaded set and
// written back in one go. SheetShots relies on them being in the project before the sheet opens.
void PutScenes() {
  CTPDMXIndexData::CreateSceneIndex(kCode, kBox);
  CTPDMXIndexData data;
  data.Load(kCode, kBox);
  const char* names[] = {"House lights", "Stage wash", "Interval", "Blackout", "Front spots"};
  for (int i = 0; i < 5; ++i) {
    auto* scene = new CTPDMXScene;
    scene->SetNumber(i + 1);
    scene->SetArea(1 + i % 2);
    scene->SetPreset(i + 1);
    scene->SetName(names[i]);
    // The second scene gets 30 levels and the others 6, 8, 9 and 10, so the pictures have one
    // scene much longer than the rest.
    const int channels = i == 1 ? 30 : 6 + i;
    // Spreads the levels over 0 to 255 in a repeatable way: channel 10 of the second scene (i = 1)
    // gets 370 + 11 = 381, which wraps to 125. Fixed values keep the pictures the same from run to
    // run.
    for (int c = 1; c <= channels; ++c) scene->SetLevel(c, (c * 37 + i * 11) % 256);
    data.AddScene(scene);
  }
  data.WriteSceneIndex();
}

// Acts on each modal window as it comes up, one step per call.
class Steps {
 public:
  // The hook holds a pointer to this object, so it has to outlive every modal window it is meant
  // to act on. Unlike DialogScript, it stays installed from one window to the next.
  explicit Steps(std::vector<std::function<void(CWnd*)>> steps) : m_steps(std::move(steps)) {
    SetModalIdleHook([this](CWnd* w) {
      // The index moves on before the step runs. A step may open another modal window and still be
      // on the stack when the hook fires for that window, which must then get the following step.
      // Once the list is used up the hook does nothing, so the last step for each window has to
      // close it.
      if (m_next < m_steps.size()) m_steps[m_next++](w);
    });
  }
  // Clears the hook instead of putting an earlier one back, so two Steps objects must not overlap.
  ~Steps() { SetModalIdleHook(nullptr); }

 private:
  std::vector<std::function<void(CWnd*)>> m_steps;
  size_t m_next = 0;
};

// Stands in for a button click. SendMessage is synchronous: if the command opens a modal dialog,
// this returns only after that dialog has closed.
void Command(CWnd* w, UINT id) { w->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// Answers notifications from the child grids with 0 and leaves everything else to the default
// handling.
LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) return 0;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// The window is a popup without caption or border, so w and h are also the size of its client
// area. A 1180 by 200 frame thus leaves a margin of 4 around a grid placed at 4, 4, 1176, 196. The
// caller destroys the frame.
HWND MakeFrame(const char* title, int w, int h) {
  static bool registered = false;
  // GridShots asks for two frames in one run, and registering the same class name a second time
  // would fail.
  if (!registered) {
    WNDCLASS wc{};
    wc.lpfnWndProc = FrameProc;
    wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
    wc.lpszClassName = "EditorsHostFrame";
    RegisterClass(&wc);
    registered = true;
  }
  return CreateWindowEx(WS_EX_APPWINDOW, "EditorsHostFrame", title, WS_POPUP | WS_VISIBLE, 20, 20, w, h, nullptr,
                        nullptr, nullptr, nullptr);
}

void GridShots() {
  CDeviceInfo panel;
  panel.m_nDeviceCode = kCode;
  panel.m_nBox = kBox;
  {
    CTPDMXDimChs chs;
    // The file is created, read back to get channel objects, changed and written again. The grid
    // below loads by device, so the changes must be in the project before LoadChannels.
    chs.SetChannelCount(6);
    chs.NewDimmerFile(panel);
    chs.ReadDimmerFile(panel);
    chs.GetChannel(1)->SetName("Stage left");
    chs.GetChannel(2)->SetSwitch(1);
    chs.GetChannel(3)->SetJoinMask(0x0F);
    chs.WriteDimmerFile();
  }
  HWND frame = MakeFrame("Dimmer data", 1180, 200);
  {
    CTPDMXDimGridCtrl grid;
    if (grid.Create(RECT{4, 4, 1176, 196}, CWnd::FromHandle(frame), 101, WS_CHILD | WS_VISIBLE | WS_TABSTOP)) {
      grid.LoadChannels(panel);
      grid.SetFocusCell(2, 6);
      Shot(frame, "dimmer-grid.png");
    } else {
      ++g_failures;
    }
  }
  // The grid's scope has ended by now, so the grid object is gone before its parent window is
  // destroyed.
  DestroyWindow(frame);

  MemoryProject irProject;
  CDeviceInfo ir;
  ir.m_nDeviceCode = 172;
  ir.m_nBox = 9;
  CTPDIRFileInfo db;
  db.CreateFiles(ir);
  db.Read(ir);
  CTPDIRModel* tv = db.AddModel("Lounge TV", "Panel remote, 38 kHz");
  db.AddModel("Blu-ray Player", "Learnt from the handset");
  for (const char* name : {"Power", "Volume Up", "Volume Down"}) {
    CTPDIROperation* op = db.AddOperation(tv, name);
    op->SetCodeFromHex("0000 006D 0001 0018");
  }
  CTPDIRComponent* c = db.AddComponent("Television");
  // Ties the component to the model by id. The projector below gets an output but no model, so the
  // grid shows both kinds of row.
  c->m_nModelId = tv->m_nId;
  db.AddComponent("Projector")->m_nOutput = 3;
  // Comes after the components have been added and linked, and before the save, so that what is
  // saved reflects those links.
  db.UpdateModelsInUse();
  db.Save(TRUE);
  struct GridShot {
    const char* file;
    std::function<CTPDIRGridCtrl*()> make;
  };
  frame = MakeFrame("IR", 520, 160);
  {
    CTPDIRComGridCtrl com(nullptr);
    CTPDIRModGridCtrl mod(nullptr);
    CTPDIRMcdGridCtrl mcd(nullptr);
    const RECT r{4, 4, 516, 156};
    if (com.Create(r, CWnd::FromHandle(frame), 101, WS_CHILD | WS_VISIBLE)) {
      com.LoadComponents(ir);
      Shot(frame, "ir-components-grid.png");
      // All three grids use the same rectangle in the same frame, so each one is removed before
      // the next is created and photographed.
      com.DestroyWindow();
    }
    if (mod.Create(r, CWnd::FromHandle(frame), 102, WS_CHILD | WS_VISIBLE)) {
      mod.LoadModels(ir);
      Shot(frame, "ir-models-grid.png");
      mod.DestroyWindow();
    }
    if (mcd.Create(r, CWnd::FromHandle(frame), 103, WS_CHILD | WS_VISIBLE)) {
      mcd.LoadOperations(ir, 0);
      Shot(frame, "ir-operations-grid.png");
      mcd.DestroyWindow();
    }
  }
  DestroyWindow(frame);
}

// The steps below follow the order in which windows become idle: the scene sheet, a dialog it
// opened, the sheet again, and so on. Adding or removing a dialog means changing the list at the
// same place, or later steps act on the wrong window.
void SheetShots() {
  PutScenes();
  // The first step takes its levels picture without choosing a page, so the remembered tab has to
  // be the first one. Scene 2 is the one PutScenes gives 30 levels.
  COptKRN::SetDMXLastSceneTab(0);
  COptKRN::SetDMXLastActiveScnNum(2);
  Steps steps({
      [](CWnd* w) {
        auto* sheet = dynamic_cast<CTPDMXScnSh*>(w);
        Shot(sheet->m_hWnd, "scenes-levels.png");
        sheet->SetActivePage(1);
        Shot(sheet->m_hWnd, "scenes-edit.png");
        sheet->SetActivePage(2);
        Shot(sheet->m_hWnd, "scenes-channels.png");
        sheet->SetActivePage(1);
        // This call is still running while the wizard is up, so the next step in the list runs
        // inside it. When the wizard is cancelled, this step ends and the sheet's next idle moment
        // takes the third step.
        Command(sheet->GetPage(1), IDC_DMX_NEWSCENE);
      },
      [](CWnd* w) {
        Shot(w->m_hWnd, "wizard-step1.png");
        // The command is handled before the call returns, so the next picture already shows the
        // second page.
        Command(w, ID_WIZNEXT);
        Shot(w->m_hWnd, "wizard-step2.png");
        Command(w, IDCANCEL);
      },
      [](CWnd* w) { Command(dynamic_cast<CTPDMXScnSh*>(w)->GetPage(1), IDC_DMX_MAKEUP); },
      [](CWnd* w) {
        Shot(w->m_hWnd, "scene-range.png");
        Command(w, IDCANCEL);
      },
      [](CWnd* w) { Command(dynamic_cast<CTPDMXScnSh*>(w)->GetPage(1), IDC_DMX_COPY); },
      [](CWnd* w) {
        Shot(w->m_hWnd, "scene-copy.png");
        Command(w, IDCANCEL);
      },
      [](CWnd* w) {
        auto* sheet = dynamic_cast<CTPDMXScnSh*>(w);
        sheet->SetActivePage(2);
        Command(sheet->GetPage(2), IDC_DMX_CAPTURE);
      },
      [](CWnd* w) {
        Shot(w->m_hWnd, "scene-capture.png");
        Command(w, IDCANCEL);
      },
      [](CWnd* w) { Command(w, IDCANCEL); },
      [](CWnd* w) {
        Shot(w->m_hWnd, "dimmer-new-file.png");
        Command(w, IDCANCEL);
      },
  });
  // The first nine steps are used up inside EditScenes, the ninth closing the sheet. The tenth is
  // left for the dialog of NewDimmerDataFile, which uses box 9, the second device main adds.
  CTPDMXSceneSet set;
  set.EditScenes(kCode, kBox, nullptr);
  NewDimmerDataFile(kCode, 9, nullptr);
}

// CVarnet is given a listener, but incoming packets do not matter here: Live reads the traffic
// from the simulated bus instead.
class NoListener : public IClientEventSinkPrimitiveListener {
 public:
  void OnRawPacket(VarnetRawPacket*) override {}
};

// Gives screen coordinates, as GetWindowRect does, so the result can be printed without
// conversion.
POINT Centre(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A channel-name grid with two names: prints where the first name's cell is,
// then runs until that name has been changed in the project (or a while has
// passed) and prints what the file holds.
void LiveNames() {
  CTPNamesFileInfo names(2);
  for (const char* text : {"Stage wash", "Cyclorama"}) names.AddName(text);
  auto* file = new CFFile;
  file->SetDevice(kCode, kBox);
  file->SetName(NamesFileName(2));
  // Once AddFile succeeds the file is left to the project. If writing or adding fails, it is
  // deleted here.
  if (!names.Write(file) || !GetProjectFiles()->AddFile(file, false)) delete file;
  HWND frame = MakeFrame("Channel names", 420, 160);
  {
    CTPChannelNamesGridCtrl grid(nullptr);
    if (!grid.Create(RECT{8, 8, 412, 152}, CWnd::FromHandle(frame), 101, WS_CHILD | WS_VISIBLE | WS_TABSTOP)) return;
    CDeviceInfo panel;
    panel.m_nDeviceCode = kCode;
    panel.m_nBox = kBox;
    grid.LoadNames(panel);
    Drain();
    RECT cell{};
    grid.GetCellRect(1, 2, &cell);
    POINT centre{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    // The cell rectangle is relative to the grid, while whoever clicks needs screen coordinates.
    ClientToScreen(grid.m_hWnd, &centre);
    std::printf("cell %d %d\nready-names\n", int(centre.x), int(centre.y));
    // Output to a pipe is buffered, so without the flush a reader waiting for the ready line would
    // not see it until much later.
    std::fflush(stdout);
    CString stored;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // No modal loop runs here, so Drain is what lets the grid handle clicks and typing. Each round
    // reads the names afresh from the project, so an edit counts only once it is stored. After 20
    // seconds the loop gives up and the unchanged name is printed.
    while (std::chrono::steady_clock::now() < end) {
      Drain();
      CTPNamesFileInfo now(2);
      now.Load(panel);
      // An empty list gives an empty string, which also differs from the first name and ends the
      // loop.
      stored = now.GetNames().GetSize() > 0 ? now.GetNames().GetName(0)->GetName() : CString();
      if (stored != "Stage wash") break;
      usleep(10000);
    }
    std::printf("stored-name %s\n", stored.GetString());
    std::fflush(stdout);
  }
  DestroyWindow(frame);
  Drain();
}

int Live() {
  LiveNames();
  varnetsim::SimBus bus;
  if (!bus.IsValid()) return 1;
  bus.SetAutoPcNodeQuery(false);
  bus.AddDevice(kCode, kBox);
  bus.Start();
  // The port path and the serial options are set before CVarnet is constructed, because the port
  // is expected to be open straight afterwards.
  setenv("KESTRUNE_COM1", bus.SlavePath().c_str(), 1);
  CProfile* profile = AfxGetProfile();
  profile->WriteProfileInt("Options", "SerialPort", 1);
  profile->WriteProfileInt("Options", "Baud", 57600);
  profile->WriteProfileInt("Options", "TxMsgDelay", 1);
  NoListener listener;
  CVarnet varnet(&listener);
  if (!varnet.IsPortOpen()) return 1;
  CVarnetPacketSender sender(nullptr, nullptr, 0, &varnet);
  // The source refers to a local sender, so it has to be cleared before this function returns.
  SetDMXSenderSource([&] { return &sender; });
  CTPDMXIndexData::CreateSceneIndex(kCode, kBox);
  {
    CTPDMXIndexData data;
    data.Load(kCode, kBox);
    auto* scene = new CTPDMXScene;
    scene->SetNumber(1);
    scene->SetName("Foyer");
    scene->SetArea(1);
    scene->SetPreset(1);
    for (int c = 1; c <= 3; ++c) scene->SetLevel(c, 0);
    data.AddScene(scene);
    data.WriteSceneIndex();
  }
  COptKRN::SetDMXLastSceneTab(1);
  COptKRN::SetDMXLastOptions(1 << 3);  // raw levels
  bool told = false;
  // The hook stays installed and can fire many times while the sheet is open. It ignores other
  // dialogs and a sheet not yet visible, and told makes it print only once. It closes nothing: the
  // sheet stays up until someone outside ends it.
  SetModalIdleHook([&](CWnd* w) {
    auto* sheet = dynamic_cast<CTPDMXScnSh*>(w);
    if (told || !sheet || !IsWindowVisible(sheet->m_hWnd)) return;
    told = true;
    CPropertyPage* page = sheet->GetActivePage();
    HWND slider = GetDlgItem(page->m_hWnd, kDMXRowSliders[0]);
    RECT thumb{};
    SendMessage(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    RECT channel{};
    SendMessage(slider, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    POINT from{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
    // The drag keeps the x of the thumb's centre and ends at the top edge of the channel, so it is
    // purely vertical. Both points are relative to the slider until converted.
    POINT to{from.x, channel.top};
    ClientToScreen(slider, &from);
    ClientToScreen(slider, &to);
    const POINT name = Centre(GetDlgItem(page->m_hWnd, IDC_DMX_NAME));
    const POINT ok = Centre(GetDlgItem(sheet->m_hWnd, IDOK));
    std::printf("name %d %d\nslider %d %d %d %d\nok %d %d\nready\n", int(name.x), int(name.y), int(from.x), int(from.y),
                int(to.x), int(to.y), int(ok.x), int(ok.y));
    std::fflush(stdout);
  });
  CTPDMXSceneSet set;
  const bool written = set.EditScenes(kCode, kBox, nullptr);
  SetModalIdleHook(nullptr);
  // Loads the scenes again from the project, so the output shows what was stored and not what the
  // editor held in memory. If scene 1 is not found, the name is empty and the level is -1.
  CTPDMXIndexData data;
  data.Load(kCode, kBox);
  CTPDMXScene* scene = nullptr;
  data.FindScene(&scene, 1);
  // Let the last packets reach the network.
  std::vector<varnetsim::Bytes> received;
  // The condition is false for every packet, so the wait runs to its limit of 300 instead of
  // ending at the first arrival.
  bus.WaitForReceived([](const varnetsim::Bytes&) { return false; }, 300);
  std::printf("written %d\nname %s\nlevel %d\n", written ? 1 : 0, scene ? scene->GetName().GetString() : "",
              scene ? scene->GetLevel(1) : -1);
  std::printf("packets");
  // Prints one value per matching packet, in the order the bus lists them. The size is tested
  // first, so a short packet is never indexed past its end, and packets for other devices are
  // skipped.
  for (const auto& p : bus.Received())
    if (p.size() == 20 && p[0] == 0xAC && p[2] == 0xA0 && p[6] == kCode && p[11] == 1)
      std::printf(" %d", p[15]);  // Varnet2
    else if (p.size() == 8 && p[0] == 0x5C && p[1] == kCode && p[3] == 0x92 && p[4] == 1)
      std::printf(" %d", p[5]);  // Varnet1
  std::printf("\nend\n");
  std::fflush(stdout);
  SetDMXSenderSource(nullptr);
  bus.Stop();
  return written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s shots DIR | live\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  // A missing folder is caught before the host starts, with the same exit code 2 as a missing
  // mode.
  if (mode == "shots" && argc < 3) return 2;
  if (mode == "shots") g_out = argv[2];
  if (!StartQtHost(argc, argv)) return 1;
  RegisterStandardControls();
  int code = 0;
  {
    TempDir dir;
    // Settings go to a temporary folder for the run, so the values written by the modes do not
    // touch a person's own.
    RegSetStoreFolder(dir.Path());
    CProfile profile;
    profile.SetRegistryKey("Orvelion");
    profile.SetProfileName("Kestrune");
    AfxSetProfile(&profile);
    CMemoryProjectFiles project;
    project.AddDevice(kCode, kBox);
    project.AddDevice(kCode, 9);
    CProjectFilesScope scope(&project);
    // Any mode word other than shots runs Live.
    if (mode == "shots") {
      ScriptedMessageBox boxes;
      GridShots();
      SheetShots();
      code = g_failures == 0 ? 0 : 1;
    } else {
      code = Live();
    }
    // The profile and the folder are locals of this block, so the global references to them are
    // dropped before they are destroyed. The block itself ends before the Qt host is stopped.
    AfxSetProfile(nullptr);
    RegSetStoreFolder(nullptr);
  }
  StopQtHost();
  return code;
}
