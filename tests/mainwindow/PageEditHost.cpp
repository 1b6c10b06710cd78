// A touch-panel page edited in the main view, in a window of its own.
//   pageedit_host shots DIR   pictures of a page being edited: a selected
//                             widget with its handles over the grid, the
//                             same at zoom 2 with a centred grid, and the
//                             grid settings sheet
//   pageedit_host input DIR   real pointer and keys under X: two buttons and
//                             a slider inserted through the view's popup
//                             menu, moved and sized with the tracker onto
//                             the grid, a fourth widget deleted with the
//                             Delete key; the project is saved and read back
//                             and its page file checked

#include <QWidget>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "mainwindow/PageEditGrid.h"
#include "pageeditor/TPPageEd.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Menu.h"
#include "platform/framework/Dialog.h"
#include "platform/qt/QtHost.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "resources/CommandIds.h"
#include "tests/mainwindow/MainViewTestSupport.h"
#include "tests/support/HostSupport.h"
#include "tests/support/TempDir.h"

namespace {

using namespace mainview_test;

constexpr int kPanel = 207;
constexpr int kBox = 3;

class Session {
 public:
  Session() {
    RegSetStoreFolder(m_dir.Path());
    m_profile.SetRegistryKey("Orvelion");
    m_profile.SetProfileName("Kestrune");
    m_previous = AfxGetProfile();
    AfxSetProfile(&m_profile);
    Options().SetViewIndex(kViewGraphic);
    Options().SetZoom(1.0f);
    Options().SetGridFlags(CGrid::kShown | CGrid::kSnap);
    Options().SetGridSize(10);
  }
  ~Session() {
    AfxSetProfile(m_previous);
    RegSetStoreFolder(nullptr);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  COptKRN& Options() { return m_options.Get(); }
  std::string Dir() const { return std::string(m_dir.Path().GetString()); }

 private:
  TempDir m_dir;
  CProfile m_profile;
  CProfile* m_previous = nullptr;
  OptionsScope m_options;
};

std::vector<BYTE> PageWithWidgets() {
  CTPPageEd page;
  OpenNewPage(&page, kPanel, kBox);
  page.SetText("Lobby", 0);
  page.AddWidget(30, 30, 1);
  page.AddWidget(30, 80, 1);
  page.AddWidget(140, 40, 2);
  page.AddWidget(260, 30, 0);
  return page.Data();
}

void Show(ViewHost& host) {
  host.View()->Invalidate(TRUE);
  PumpMessagesFor(30);
  host.Paint();
  PumpMessagesFor(30);
}

constexpr UINT_PTR kPopupTimer = 77;
std::string g_popupShot;
bool g_popupSaved = false;

BOOL FindMenuWindow(HWND hwnd, LPARAM found) {
  char name[32] = {};
  ::GetClassName(hwnd, name, sizeof name);
  if (std::strcmp(name, MENU_POPUP_CLASS) != 0 || !::IsWindowVisible(hwnd)) return TRUE;
  *reinterpret_cast<HWND*>(found) = hwnd;
  return FALSE;
}

// Runs in the menu's loop: the open popup is pictured, then closed.
void ShootPopup(HWND, UINT, UINT_PTR, DWORD) {
  HWND menu = nullptr;
  ::EnumWindows(FindMenuWindow, reinterpret_cast<LPARAM>(&menu));
  if (!menu) return;
  if (!g_popupSaved) g_popupSaved = SaveWindowShot(menu, g_popupShot.c_str());
  ::PostMessage(menu, WM_KEYDOWN, VK_ESCAPE, 0);
}

int RunShots(const std::string& dir) {
  Session session;
  ViewHost host(400, 320, WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE);
  if (!host.View()) return 1;
  if (!host.Doc()->AddFile(MakeFile(kPanel, kBox, "PAGE0001PAG_", PageWithWidgets()), false)) return 1;
  CViewDefault* view = host.View();
  int failures = 0;
  host.Select(FileSelection(kPanel, kBox, "PAGE0001PAG_"));
  Show(host);
  view->SetInsertPoint(POINT{40, 40});
  view->SelectAt();
  Show(host);
  std::string path = dir + "/pageedit-selected.png";
  if (!SaveWindowShot(host.Frame()->m_hWnd, path.c_str())) ++failures;

  // Zoom 2, a centred grid of 20, the slider selected.
  ::MoveWindow(host.Frame()->m_hWnd, 0, 0, 720, 560, TRUE);
  view->GetAlignmentGrid().SetSpacing(20);
  view->GetAlignmentGrid().SetFlags(CGrid::kShown | CGrid::kSnap | CGrid::kCentred);
  view->OnZoom(ID_ZOOM_2);
  Show(host);
  Show(host);
  view->SetInsertPoint(POINT{270, 50});
  view->SelectAt();
  Show(host);
  path = dir + "/pageedit-zoom2-centred.png";
  if (!SaveWindowShot(host.Frame()->m_hWnd, path.c_str())) ++failures;

  // The popup menu over the selected slider, pictured once it is up and closed again.
  g_popupShot = dir + "/pageedit-popup.png";
  g_popupSaved = false;
  const POINT slider = view->PageToView(POINT{270, 60});
  ::SetTimer(view->m_hWnd, kPopupTimer, 150, ShootPopup);
  view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(slider.x, slider.y));
  ::KillTimer(view->m_hWnd, kPopupTimer);
  if (!g_popupSaved) ++failures;

  // The grid settings sheet as it opens.
  bool shot = false;
  SetModalIdleHook([&](CWnd* dialog) {
    if (shot || !dynamic_cast<CPropertySheet*>(dialog)) return;
    shot = true;
    PumpMessagesFor(30);
    const std::string sheet = dir + "/pageedit-grid-settings.png";
    if (!SaveWindowShot(dialog->m_hWnd, sheet.c_str())) ++failures;
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
  });
  view->SendMessage(WM_COMMAND, ID_GRID_SETTINGS, 0);
  SetModalIdleHook(nullptr);
  if (!shot) ++failures;
  return failures == 0 ? 0 : 1;
}

// Input from a second thread while this one pumps: the tracker's and the
// menu's loops run here while a button is held or a menu is open. Every step
// waits for what the program shows (a menu open, a menu gone, the pointer
// seen where it was sent), never for a time: a sanitizer build on a busy
// machine takes seconds where a quiet one takes milliseconds.
struct XTest : CXTestInput {
  XTest() : CXTestInput(false) {}
};

// Long enough for anything but a program that is stuck; then the step fails
// instead of hanging the test.
constexpr auto kPatience = std::chrono::seconds(60);
std::atomic<bool> g_stuck{false};

// Pumps until the condition holds; false (and the test fails) when it never does.
template <class Condition>
bool PumpUntil(Condition done, const char* what) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "gave up waiting for %s\n", what);
      g_stuck = true;
      return false;
    }
    PumpMessagesFor(10);
  }
  return true;
}

// The pointer last sent, and one pixel off it as a marker: the display
// delivers events in order, so once the program has seen the pointer at the
// marker it has taken every event sent before it.
POINT g_pointer{0, 0};

void Settle(XTest& x) {
  const POINT marker{g_pointer.x + 1, g_pointer.y + 1};
  x.Move(marker);
  g_pointer = marker;
  POINT seen{};
  if (!PumpUntil(
          [&] {
            ::GetCursorPos(&seen);
            return seen.x == marker.x && seen.y == marker.y;
          },
          "the pointer to arrive"))
    std::fprintf(stderr, "the pointer was sent to %ld,%ld; the program has it at %ld,%ld\n",
                 static_cast<long>(marker.x), static_cast<long>(marker.y), static_cast<long>(seen.x),
                 static_cast<long>(seen.y));
}

// What the program shows, noted by a timer in whatever loop this thread
// runs (a menu's or the tracker's own loop too) for the driving thread to
// wait on: the popup menus open, and whether a window holds the pointer (the
// tracker does while a button is held on a widget).
constexpr UINT_PTR kWatchTimer = 78;
std::atomic<int> g_menus{0};
std::atomic<bool> g_captured{false};

BOOL CountMenu(HWND hwnd, LPARAM count) {
  char name[32] = {};
  ::GetClassName(hwnd, name, sizeof name);
  if (std::strcmp(name, MENU_POPUP_CLASS) == 0 && ::IsWindowVisible(hwnd)) ++*reinterpret_cast<int*>(count);
  return TRUE;
}

void Watch(HWND, UINT, UINT_PTR, DWORD) {
  int count = 0;
  ::EnumWindows(CountMenu, reinterpret_cast<LPARAM>(&count));
  g_menus = count;
  g_captured = ::GetCapture() != nullptr;
}

// On the driving thread: waits until the condition holds; false after a minute.
template <class Condition>
bool WaitFor(Condition done) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

bool WaitForMenus(int count) {
  return WaitFor([count] { return g_menus == count; });
}

// Runs the steps on a second thread while this one pumps, then waits until
// the program has taken all they sent.
template <class Steps>
void Drive(XTest& x, Steps steps) {
  std::atomic<bool> done{false};
  std::thread driver([&] {
    steps();
    done = true;
  });
  PumpUntil([&] { return done.load(); }, "the input to be sent");
  driver.join();
  Settle(x);
}

// A right click at a screen point, then the menu's keys: each key once the
// menu it is for is open (the first opens a submenu, the last chooses).
void MenuCommand(XTest& x, POINT at, const char* keys) {
  std::fprintf(stderr, "popup at %ld,%ld: %s\n", static_cast<long>(at.x), static_cast<long>(at.y), keys);
  g_pointer = at;
  x.Move(at);
  Drive(x, [&] {
    // The button is let go once the menu is up, as a hand does.
    x.Button(true, 3);
    bool open = WaitForMenus(1);
    x.Button(false, 3);
    for (const char* k = keys; open && *k; ++k) {
      x.Key(static_cast<unsigned char>(*k));
      open = WaitForMenus(k[1] ? static_cast<int>(k - keys) + 2 : 0);
    }
    if (!open) {
      // A menu that did not take the keys must not stay open.
      std::fprintf(stderr, "the menu did not open or did not take %s\n", keys);
      g_stuck = true;
      for (int i = 0; i < 4 && g_menus != 0; ++i) {
        x.Key(0xff1b /* Escape */);
        WaitForMenus(0);
      }
    }
  });
}

void Drag(XTest& x, POINT from, POINT to) {
  std::fprintf(stderr, "drag %ld,%ld to %ld,%ld\n", static_cast<long>(from.x), static_cast<long>(from.y),
               static_cast<long>(to.x), static_cast<long>(to.y));
  x.Move(from);
  g_pointer = to;
  Drive(x, [&] {
    // The moves and the release once the tracker follows the pointer, as a
    // hand's come: sent with the press, they could be taken before it starts.
    x.Button(true);
    if (!WaitFor([] { return g_captured.load(); })) {
      std::fprintf(stderr, "the press did not start the tracker\n");
      g_stuck = true;
    }
    for (int i = 1; i <= 6; ++i) x.Move(POINT{from.x + (to.x - from.x) * i / 6, from.y + (to.y - from.y) * i / 6});
    x.Button(false);
  });
}

int RunInput() {
  Session session;
  XTest x;
  if (!x.Load()) {
    std::fprintf(stderr, "no X display with the test extension\n");
    return 77;
  }
  int failures = 0;
  auto check = [&](bool ok, const char* what) {
    if (!ok) {
      std::fprintf(stderr, "FAILED: %s\n", what);
      ++failures;
    }
  };
  const std::string project = session.Dir() + "/built.vkp";
  {
    ViewHost host(420, 340, WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE);
    if (!host.View()) return 1;
    if (!host.Doc()->AddFile(MakeFile(kPanel, kBox, "PAGE0001PAG_", NewPageBytes()), false)) return 1;
    CViewDefault* view = host.View();
    host.Select(FileSelection(kPanel, kBox, "PAGE0001PAG_"));
    ::SetTimer(view->m_hWnd, kWatchTimer, 10, Watch);
    Show(host);
    // Input reaches the window once the display shows it.
    QWidget* shown = WidgetOfWindow(host.Frame()->m_hWnd);
    check(PumpUntil([&] { return shown && shown->windowHandle() && shown->windowHandle()->isExposed(); },
                    "the window to be shown"),
          "the window is shown");
    // A click on the page puts the keyboard in the view.
    {
      POINT p = view->PageToView(POINT{300, 230});
      ::ClientToScreen(view->m_hWnd, &p);
      x.Move(p);
      g_pointer = p;
      Drive(x, [&] { x.Tap(p); });
    }
    auto screen = [&](int pageX, int pageY) {
      POINT p = view->PageToView(POINT{pageX, pageY});
      ::ClientToScreen(view->m_hWnd, &p);
      return p;
    };
    auto page = [&]() {
      CSelObj sel = FileSelection(kPanel, kBox, "PAGE0001PAG_");
      return host.Doc()->GetSelectedFile(&sel);
    };
    auto rect = [&](int n) {
      CTPPageEd editor;
      CRect r(-1, -1, -1, -1);
      if (editor.SetFile(page())) editor.GetObjectRect(&r, n);
      return r;
    };
    // Insert > Button twice, Insert > Slider once, each where the right click was.
    MenuCommand(x, screen(30, 30), "ib");
    MenuCommand(x, screen(30, 90), "ib");
    MenuCommand(x, screen(200, 40), "is");
    check(CTPPageEd::GetObjectCount(page()) == 4, "three widgets inserted through the popup");
    check(rect(1) == CRect(30, 30, 110, 55), "the first button where the click was");
    check(rect(2) == CRect(30, 90, 110, 115), "the second button");
    check(rect(3) == CRect(200, 40, 225, 120), "the slider");
    // The first button's body dragged by (47, 33): onto the grid at (70, 60).
    Drag(x, screen(70, 42), screen(117, 75));
    check(rect(1) == CRect(70, 60, 150, 85), "the button moved onto the grid");
    // The slider's bottom-right handle dragged by (24, 27): its corner, view
    // (235, 130), goes to (259, 157) and snaps to the lines at (250, 150),
    // page (240, 140).
    Drag(x, screen(212, 80), screen(212, 80));  // selects the slider
    const CRect handles = view->GetTracker().m_rect;
    POINT corner{handles.right - 2, handles.bottom - 2};
    ::ClientToScreen(view->m_hWnd, &corner);
    Drag(x, corner, POINT{corner.x + 24, corner.y + 27});
    check(rect(3) == CRect(200, 40, 240, 140), "the slider sized onto the grid");
    // A fourth widget, selected with a click and deleted with the Delete key.
    MenuCommand(x, screen(150, 180), "it");
    check(CTPPageEd::GetObjectCount(page()) == 5, "a text inserted");
    Drag(x, screen(160, 190), screen(160, 190));
    check(view->GetSelectedObject() == 4, "a click selects the text");
    x.Key(0xffff /* Delete */);
    Settle(x);
    check(CTPPageEd::GetObjectCount(page()) == 4, "the Delete key deletes it");
    // A double click on the second button opens its properties.
    std::string caption;
    SetModalIdleHook([&](CWnd* dialog) {
      if (!dynamic_cast<CPropertySheet*>(dialog) || !caption.empty()) return;
      caption = dialog->GetWindowText().GetString();
      dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    const POINT second = screen(50, 100);
    x.Move(second);
    g_pointer = second;
    Drive(x, [&] { x.DoubleTap(second); });
    SetModalIdleHook(nullptr);
    check(caption == "Button Properties", "a double click opens the button's properties");
    check(view->GetSelectedObject() == 2, "the double click selects the button");
    check(host.Doc()->IsModified() != FALSE, "the project is modified");
    check(host.Doc()->OnSaveDocument(project.c_str()) != FALSE, "the project is saved");
    ::KillTimer(view->m_hWnd, kWatchTimer);
  }
  // The saved project read back: the page holds what was built.
  CKestruneDoc reread;
  check(reread.OnOpenDocument(project.c_str()) != FALSE, "the project reads back");
  CSelObj sel = FileSelection(kPanel, kBox, "PAGE0001PAG_");
  CFFile* saved = reread.GetSelectedFile(&sel);
  CTPPageEd editor;
  check(saved && editor.SetFile(saved), "the saved page");
  if (saved && editor.IsAttached()) {
    const int kinds[] = {1, 1, 0};
    const CRect rects[] = {CRect(70, 60, 150, 85), CRect(30, 90, 110, 115), CRect(200, 40, 240, 140)};
    check(CTPPageEd::GetObjectCount(saved) == 4, "the page and three widgets saved");
    for (int n = 1; n <= 3; ++n) {
      CRect r;
      check(editor.GetObjectRect(&r, n) && r == rects[n - 1], "a saved widget's place");
      check(editor.GetObjectKind(n) == kinds[n - 1], "a saved widget's kind");
      std::fprintf(stderr, "widget %d: kind %d at %ld,%ld-%ld,%ld\n", n, editor.GetObjectKind(n),
                   static_cast<long>(r.left), static_cast<long>(r.top), static_cast<long>(r.right),
                   static_cast<long>(r.bottom));
    }
  }
  check(!g_stuck, "every step saw what it waited for");
  if (failures == 0) std::printf("real input: all checks passed\n");
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return mainview_test::RunViewHost(argc, argv, RunShots, RunInput); }
