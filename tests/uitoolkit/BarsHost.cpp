// A small program hosting the toolkit's status bar, tabbed docking window and
// tree view the way the main window will: a toolkit frame with a status bar (a
// label pane at the left, text panes, a size grip), the "Project" docking
// window at the left whose tabs at the bottom hold a multiple-selection tree
// and a second view, and a main view.
//   uitoolkit_bars_host shot DIR    writes statusbar.png, tabbar.png and kttree.png
//   uitoolkit_bars_host input FILE  under an X display drives the tree and the
//                                   tabs with real mouse and key events (XTest),
//                                   checks the results and writes the picture
// Exit codes: 0 passed, 1 failed, 77 skipped (no X display or no XTest).
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/controls/Controls.h"
#include "platform/framework/FrameWnd.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"
#include "tests/support/HostSupport.h"
#include "uitoolkit/bars/FrameWnd.h"
#include "uitoolkit/bars/StatusBar.h"
#include "uitoolkit/bars/TabCtrlBar.h"
#include "uitoolkit/controls/TreeView.h"
#include "uitoolkit/core/GlobalData.h"

namespace {

constexpr UINT kLogoPane = 32867;
constexpr UINT kProgressPane = 59143;
constexpr UINT kPositionPane = 59144;

void RunFor(int milliseconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  MSG msg;
  while (std::chrono::steady_clock::now() < end) {
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!CWnd::WalkPreTranslateTree(nullptr, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
    usleep(2000);
  }
}

bool Save(HWND hwnd, const std::string& path) {
  RunFor(50);
  return SaveWindowShot(hwnd, path.c_str());
}

// A plain second view for the tabs.
class NotesView : public CView {
  DECLARE_DYNCREATE(NotesView)
 public:
  void OnDraw(HDC dc) override {
    RECT r;
    GetClientRect(&r);
    FillSolidRect(dc, &r, GetSysColor(COLOR_WINDOW));
    SetBkMode(dc, TRANSPARENT);
    r.left += 6;
    r.top += 6;
    DrawText(dc, "No notes", -1, &r, DT_LEFT | DT_TOP | DT_SINGLELINE);
  }
};
IMPLEMENT_DYNCREATE(NotesView, CView)

// The device tree's part: it hears its own right clicks and takes every new name.
class HostTree : public CKTTreeView {
  DECLARE_DYNCREATE(HostTree)
 public:
  int rclicks = 0;

 protected:
  void OnRClick(NMHDR*, LRESULT* result) {
    ++rclicks;
    *result = 0;
  }
  void OnEndLabelEdit(NMHDR*, LRESULT* result) { *result = TRUE; }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(HostTree, CKTTreeView)
BEGIN_MESSAGE_MAP(HostTree, CKTTreeView)
  ON_NOTIFY_REFLECT(NM_RCLICK, &HostTree::OnRClick)
  ON_NOTIFY_REFLECT(TVN_ENDLABELEDIT, &HostTree::OnEndLabelEdit)
END_MESSAGE_MAP()

struct Host {
  CKTFrameWnd* frame = nullptr;
  CKTStatusBar status;
  CKTLabelPane logo;
  CKTTabCtrlBar bar;
  CKTTabCtrl& tabs = *bar.GetTabCtrl();
  HostTree* tree = nullptr;
  HTREEITEM lobby{}, dimmer1{}, dimmer2{}, relay{}, office{}, panel{}, keypad{}, stage{};

  bool Make() {
    ktAfxData->m_bFlatLook = TRUE;
    frame = new CKTFrameWnd;
    if (!frame->CreateEx(WS_EX_APPWINDOW, nullptr, "Kestrune", WS_POPUP | WS_VISIBLE, 40, 40, 560, 380, nullptr,
                         nullptr))
      return false;
    auto* main = new NotesView;
    if (!main->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 10, 10), frame,
                      AFX_IDW_PANE_FIRST))
      return false;
    frame->SetActiveView(main, FALSE);
    if (!status.CreateEx(frame, SBARS_SIZEGRIP)) return false;
    const UINT ids[] = {ID_SEPARATOR, kProgressPane, kPositionPane};
    status.SetIndicators(ids, 3);
    status.SetPaneText(0, "Ready");
    status.SetPaneInfo(1, kProgressPane, SBPS_NORMAL, 60);
    status.SetPaneText(1, "12 %");
    status.SetPaneInfo(2, kPositionPane, SBPS_NORMAL, 70);
    status.SetPaneText(2, "x 120, y 48");
    if (!logo.Create("Orvelion", &status, WS_CHILD | WS_VISIBLE, 0xFFFF)) return false;
    logo.CalcTextExtent();
    status.InsertIndicator(kLogoPane, 0);
    status.ResizePane(0, logo.GetTextExtent().cx + 2);
    UINT id = 0, style = 0;
    int width = 0;
    status.GetPaneInfo(0, id, style, width);
    status.SetPaneInfo(0, id, style | SBPS_POPOUT, width);
    status.AddPaneControl(&logo, kLogoPane, FALSE);
    // The dock bars after the status bar: the status bar spans the whole bottom.
    frame->EnableDocking(CBRS_ALIGN_ANY);

    if (!bar.Create(frame, 59493, "Project", SIZE{230, 300}, WS_CHILD | WS_VISIBLE | CBRS_LEFT | CBRS_GRIPPER,
                    KTDW_CAPTION | KTDW_CAPTIONTEXT | KTDW_BUTTONS | KTDW_FLATBUTTONS))
      return false;
    bar.EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_LEFT);
    if (!bar.AddView("Files", RUNTIME_CLASS(HostTree))) return false;
    if (!bar.AddView("Notes", RUNTIME_CLASS(NotesView))) return false;
    tree = static_cast<HostTree*>(tabs.GetView(0));
    tree->ModifyStyle(0, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS | TVS_SHOWSELALWAYS);
    CTreeCtrl& t = tree->GetTreeCtrl();
    lobby = t.InsertItem("Lobby");
    dimmer1 = t.InsertItem("Dimmer 1", lobby);
    dimmer2 = t.InsertItem("Dimmer 2", lobby);
    relay = t.InsertItem("Relay", dimmer2);
    office = t.InsertItem("Office");
    panel = t.InsertItem("Touch panel", office);
    keypad = t.InsertItem("Keypad", office);
    stage = t.InsertItem("Stage");
    for (int i = 1; i <= 3; ++i) t.InsertItem(("Scene " + std::to_string(i)).c_str(), stage);
    tree->SetItemBold(lobby, TRUE);
    tree->SetItemColor(keypad, RGB(0, 110, 0));
    tabs.SetActiveView(0);
    frame->RecalcLayout();
    RunFor(100);
    return true;
  }
  ~Host() {
    if (frame && frame->m_hWnd) frame->DestroyWindow();
  }
  POINT Screen(HWND hwnd, POINT p) const {
    ClientToScreen(hwnd, &p);
    return p;
  }
  POINT Label(HTREEITEM item) const {
    RECT r{};
    tree->GetTreeCtrl().GetItemRect(item, &r, TRUE);
    return Screen(tree->m_hWnd, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  // The expand button: scanned for along the item's row.
  POINT Button(HTREEITEM item) const {
    RECT row{};
    tree->GetTreeCtrl().GetItemRect(item, &row, FALSE);
    const int y = (row.top + row.bottom) / 2;
    for (int x = row.left; x < row.right; ++x) {
      UINT flags = 0;
      if (tree->GetTreeCtrl().HitTest(POINT{x, y}, &flags) == item && (flags & TVHT_ONITEMBUTTON))
        return Screen(tree->m_hWnd, POINT{x + 2, y});
    }
    return Screen(tree->m_hWnd, POINT{0, y});
  }
  bool Expanded(HTREEITEM item) const { return tree->GetTreeCtrl().GetItemState(item, TVIS_EXPANDED) != 0; }
  HTREEITEM Caret() const { return tree->GetTreeCtrl().GetSelectedItem(); }
  std::vector<HTREEITEM> Selected() const {
    std::vector<HTREEITEM> list;
    tree->GetSelectedList(list);
    return list;
  }
};

int Shot(const std::string& dir) {
  Host host;
  if (!host.Make()) return 1;
  CTreeCtrl& t = host.tree->GetTreeCtrl();
  t.Expand(host.lobby, TVE_EXPAND);
  t.Expand(host.office, TVE_EXPAND);
  t.Expand(host.stage, TVE_EXPAND);
  host.tree->EnableMultiSelect(TRUE);
  host.tree->SetFocus();
  host.tree->SetItemState(host.dimmer1, TVIS_SELECTED | TVIS_FOCUSED, TVIS_SELECTED | TVIS_FOCUSED);
  host.tree->SetItemState(host.dimmer2, TVIS_SELECTED, TVIS_SELECTED);
  host.tree->SetItemState(host.keypad, TVIS_SELECTED, TVIS_SELECTED);
  bool ok = Save(host.status.m_hWnd, dir + "/statusbar.png");
  ok = Save(host.frame->m_hWnd, dir + "/tabbar.png") && ok;
  // The label edit opens on the caret.
  CWnd* edit = t.EditLabel(host.stage);
  if (!edit) return 1;
  edit->SetWindowText("Main stage");
  edit->SendMessage(EM_SETSEL, 0, -1);
  ok = Save(host.frame->m_hWnd, dir + "/kttree.png") && ok;
  t.EndEditLabelNow(TRUE);
  return ok ? 0 : 1;
}

// Real input through the host's own loop; clicks send press and release
// together: the tree follows a pressed button in a loop of its own, which
// this thread could not leave to send the release later.
struct XTest : CXTestInput {
  XTest() : CXTestInput(Pump([](int milliseconds) { RunFor(milliseconds); })) {}
  void Click(POINT p, unsigned which = 1) { Tap(p, which); }
};

constexpr unsigned long kDown = 0xFF54, kReturn = 0xFF0D, kEscape = 0xFF1B, kEnd = 0xFF57, kShift = 0xFFE1,
                        kControl = 0xFFE3, kRight = 0xFF53, kLeft = 0xFF51;

int Input(const std::string& path) {
  XTest x;
  if (!x.Load()) {
    std::fprintf(stderr, "no X display with the test extension: skipped\n");
    return 77;
  }
  Host host;
  if (!host.Make()) return 1;
  RunFor(300);
  int failures = 0;
  auto check = [&](const std::function<bool()>& ok, const char* what) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!ok() && std::chrono::steady_clock::now() < end) RunFor(20);
    if (!ok()) {
      std::fprintf(stderr, "FAILED: %s\n", what);
      ++failures;
    }
  };
  using Items = std::vector<HTREEITEM>;
  // Expand and collapse by mouse and keys.
  x.Click(host.Button(host.lobby));
  check([&] { return host.Expanded(host.lobby); }, "a click on Lobby's button expands it");
  x.Click(host.Label(host.dimmer2));
  check([&] { return host.Caret() == host.dimmer2; }, "a click on Dimmer 2 selects it");
  x.Key(kRight);
  check([&] { return host.Expanded(host.dimmer2); }, "Right expands Dimmer 2");
  x.Key(kLeft);
  check([&] { return !host.Expanded(host.dimmer2); }, "Left collapses it again");
  // Label editing: a second click on the selected label opens it; Enter commits, Escape cancels.
  RunFor(600);  // not a double click
  x.Click(host.Label(host.dimmer2));
  RunFor(700);
  check([&] { return host.tree->GetTreeCtrl().GetEditControl() != nullptr; }, "a click on the selected label opens it");
  x.Key(kEnd);
  x.Type(" b");
  x.Key(kReturn);
  check([&] { return host.tree->GetTreeCtrl().GetItemText(host.dimmer2) == "Dimmer 2 b"; }, "Enter commits");
  x.Click(host.Label(host.dimmer2));
  RunFor(700);
  check([&] { return host.tree->GetTreeCtrl().GetEditControl() != nullptr; }, "the label opens again");
  x.Type("zz");
  x.Key(kEscape);
  check([&] { return host.tree->GetTreeCtrl().GetItemText(host.dimmer2) == "Dimmer 2 b"; }, "Escape cancels");
  check([&] { return host.tree->GetTreeCtrl().GetEditControl() == nullptr; }, "and closes the edit");
  // The right button selects the item under it and tells the parent.
  x.Click(host.Label(host.office), 3);
  check([&] { return host.tree->rclicks == 1; }, "a right click is reported");
  check([&] { return host.tree->IsSelected(host.office) && !host.tree->IsSelected(host.dimmer2); },
        "the right click highlights Office alone");
  // Multiple selection with Ctrl and Shift.
  host.tree->EnableMultiSelect(TRUE);
  x.Click(host.Label(host.dimmer1));
  check([&] { return host.Selected() == Items{host.dimmer1}; }, "a click selects Dimmer 1 alone");
  x.Hold(kShift, true);
  x.Click(host.Label(host.office));
  x.Hold(kShift, false);
  check([&] { return host.Selected() == (Items{host.dimmer1, host.dimmer2, host.office}); },
        "Shift+click selects the range from the caret");
  x.Hold(kControl, true);
  x.Click(host.Label(host.dimmer2));
  x.Hold(kControl, false);
  check([&] { return host.Selected() == (Items{host.dimmer1, host.office}); }, "Ctrl+click takes Dimmer 2 out");
  check([&] { return host.Caret() == host.dimmer2; }, "and makes it the caret");
  x.Hold(kShift, true);
  x.Key(kDown);
  x.Hold(kShift, false);
  check([&] { return host.Selected() == (Items{host.dimmer2, host.office}); }, "Shift+Down selects from the caret on");
  x.Key(kDown);
  check([&] { return host.Selected() == Items{host.stage}; }, "Down alone leaves one");
  // The tabs switch by click and each view keeps its state.
  RECT tab{};
  host.tabs.GetItemRect(1, &tab);
  x.Click(host.Screen(host.tabs.m_hWnd, POINT{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2}));
  check([&] { return host.tabs.GetCurSel() == 1 && !host.tree->IsWindowVisible(); }, "a click shows the Notes tab");
  host.tabs.GetItemRect(0, &tab);
  x.Click(host.Screen(host.tabs.m_hWnd, POINT{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2}));
  check([&] { return host.tabs.GetCurSel() == 0 && host.tree->IsWindowVisible(); }, "and back to Files");
  check([&] { return host.Selected() == Items{host.stage}; }, "the tree kept its selection");
  if (!Save(host.frame->m_hWnd, path)) ++failures;
  return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s shot DIR | input FILE.png\n", argv[0]);
    return 2;
  }
  int one = 1;
  if (!StartQtHost(one, argv)) return std::strcmp(argv[1], "input") == 0 ? 77 : 1;
  InstallDefaultPainters();
  RegisterStandardControls();
  const int code = std::strcmp(argv[1], "shot") == 0 ? Shot(argv[2]) : Input(argv[2]);
  StopQtHost();
  return code;
}
