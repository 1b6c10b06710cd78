// Every dialog, property sheet and property page of the program, each page
// of each sheet and the widget sheet's Function page with each function,
// opened one after the other in one run under an X display. For each, the
// picture the X server shows of the window (read back from the server) is
// compared with the window as the program drew it (its surfaces composed
// offscreen, the way the window core stacks and clips them).
//   app_window_gallery DATA_FOLDER [PICTURE_FOLDER]
// Prints "same NAME" or "DIFFERS NAME" for each window and at the end how
// many windows were compared. With a picture folder, the X server's picture
// of each window is written there; for a window that differs, both
// pictures are written beside the data. Exit codes: 0 all the same, 1 a
// window differs or did not show, 77 no X display.
//   app_window_gallery --access-keys DATA_FOLDER
// Opens the same windows in front of that frame and checks each one's access
// keys (a property page's together with its sheet's own buttons): each is
// marked once, and each label's key, pressed with real X input, takes the
// focus to the field after the label. Prints "keys NAME" or "KEYS NAME: why"
// for each and at the end how many were checked.
//   app_window_gallery --fields DATA_FOLDER
// Opens the same windows and, in each, every number field that an up-down
// control reads (its edit visible and enabled): prints "field NAME|LABEL|RANGE"
// with the range the live control has, after typing into the field its
// least and greatest number, one past each end and a text: the dialog must
// take the first two and refuse the other three by this field's name.
// Prints "FIELD NAME|LABEL: why" for a field where it does not.
//   app_window_gallery --modal DATA_FOLDER
// Opens the same windows in front of a frame like the main window (its
// tree, its view, two floating toolbars) and, with real X input, clicks the
// frame, the tree and each floating bar behind every modal window, each click
// followed at once by a key: nothing behind takes the clicks, and each key
// reaches the modal window's control that had the keyboard, which keeps it.
// Prints "modal NAME" or "NOT MODAL NAME: why" for each and at the end how
// many were checked.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/PresetsDlg.h"
#include "app/dialogs/AboutDlg.h"
#include "app/dialogs/HotKeyHost.h"
#include "app/dialogs/ListSearchDlg.h"
#include "app/dialogs/OptSh.h"
#include "app/dialogs/SplashWnd.h"
#include "app/dialogs/TPNew.h"
#include "app/dialogs/TPUserButtonPropSh.h"
#include "app/dialogs/VersionInfo.h"
#include "devicecfg/PassFilter.h"
#include "devicecfg/ui/DeviceToolIds.h"
#include "devicecfg/ui/Dim.h"
#include "devicecfg/ui/DimSetSh.h"
#include "devicecfg/ui/PassFiltSh.h"
#include "devicecfg/ui/PassFilterSetDlg.h"
#include "devicecfg/ui/SerialNumberDlg.h"
#include "devicecfg/ui/TranslateSettingsSh.h"
#include "devicecfg/ui/UpdateFWDlg.h"
#include "devicecfg/ui/UpdateFWPSh.h"
#include "mainwindow/PageEditGrid.h"
#include "mainwindow/pcfile/PCFileExport.h"
#include "pageeditor/PanelResources.h"
#include "pageeditor/TPPageEd.h"
#include "pageeditor/V2WidgetSupport.h"
#include "pageeditor/ui/TPLCDFontSh.h"
#include "pageeditor/ui/sheet/PageSheetIds.h"
#include "pageeditor/ui/sheet/TPPageSh.h"
#include "pageeditor/ui/sheet/TPWidgAreaLink.h"
#include "panelcontent/dmx/DMXIndexData.h"
#include "panelcontent/dmx/ui/DMXDialogIds.h"
#include "panelcontent/dmx/ui/TPDMXDimNewDataFile.h"
#include "panelcontent/dmx/ui/TPDMXScnSh.h"
#include "panelcontent/ir/TPDIRFileInfo.h"
#include "panelcontent/ir/TPDIROperation.h"
#include "panelcontent/ir/ui/IRDialogIds.h"
#include "panelcontent/ir/ui/TPDIRLrnOpDlg.h"
#include "panelcontent/ir/ui/TPDIRPlayIRCodeDlg.h"
#include "panelcontent/ir/ui/TPDIRTestModelDlg.h"
#include "panelcontent/lcd/ui/TPGeneral.h"
#include "panelcontent/lcd/ui/TPLCDSh.h"
#include "panelcontent/names/ProjectFiles.h"
#include "platform/base/MessageBox.h"
#include "platform/controls/Controls.h"
#include "platform/controls/ToolbarCustomize.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/FieldCheck.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/framework/MessageBoxDialog.h"
#include "platform/framework/FrameWnd.h"
#include "platform/framework/Print.h"
#include "platform/framework/PrintPreview.h"
#include "platform/framework/PrintSetup.h"
#include "platform/framework/View.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "platform/resources/Resources.h"
#include "platform/window/ModalState.h"
#include "platform/window/Window.h"
#include "project/DeviceData.h"
#include "project/OptKRN.h"
#include "project/SelObj.h"
#include "project/document/KestruneDoc.h"
#include "tests/devicecfg/SrecTool.h"
#include "tests/devicecfg/ui/DimTestSupport.h"
#include "tests/pageeditor/ui/sheet/SheetFixture.h"
#include "tests/panelcontent/ir/IRDeviceTestSupport.h"
#include "tests/panelcontent/ir/MemoryProject.h"
#include "tests/panelcontent/lcd/ui/LCDTestProject.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempDir.h"
#include "tests/uitoolkit/gallery/Gallery.h"
#include "tests/uitoolkit/gallery/GalleryDriver.h"
#include "uitoolkit/bars/ToolBar.h"
#include "uitoolkit/controls/ColorDialog.h"
#include "uitoolkit/controls/ShortcutTable.h"
#include "uitoolkit/core/GlobalData.h"

namespace {

std::string g_data;
std::string g_pictures;
int g_compared = 0;
std::vector<std::string> g_problems;
bool g_fields = false;
int g_fieldCount = 0;

// ---- comparing -----------------------------------------------------------------------------

void Settle() {
  MSG m;
  for (int round = 0; round < 3; ++round) {
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) continue;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

// The window's pixels as the X server has them (null while it is not on the
// screen). Asked on Qt's own connection, so that everything Qt has sent
// before is on the screen first.
QImage Grab(QWidget* w) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !w || !w->isVisible()) return {};
  xcb_connection_t* c = x11->connection();
  const int width = w->width(), height = w->height();
  xcb_generic_error_t* error = nullptr;
  const xcb_get_image_cookie_t cookie =
      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_drawable_t>(w->winId()), 0, 0,
                    static_cast<uint16_t>(width), static_cast<uint16_t>(height), ~0u);
  xcb_get_image_reply_t* reply = xcb_get_image_reply(c, cookie, &error);
  std::free(error);
  if (!reply) return {};
  QImage out;
  const int length = xcb_get_image_data_length(reply);
  if (reply->depth >= 24 && length >= width * height * 4) {
    out = QImage(width, height, QImage::Format_RGB32);
    const uint8_t* data = xcb_get_image_data(reply);
    for (int y = 0; y < height; ++y) std::memcpy(out.scanLine(y), data + static_cast<size_t>(y) * width * 4, width * 4);
  }
  std::free(reply);
  return out;
}

int Differing(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return -1;
  int n = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* p = reinterpret_cast<const unsigned*>(a.constScanLine(y));
    const auto* q = reinterpret_cast<const unsigned*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x)
      if ((p[x] & 0xFFFFFFu) != (q[x] & 0xFFFFFFu)) ++n;
  }
  return n;
}

std::string Slug(const std::string& name) {
  std::string out;
  for (char c : name) out += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '-';
  return out;
}

// ---- the modal run ---------------------------------------------------------------------------

bool g_modal = false;
gallery::Driver* g_driver = nullptr;
// The windows compared while a modal loop's idle hook runs are its modal
// windows; the others (modeless dialogs, the splash) are not checked.
int g_modalHookDepth = 0;
struct InModalHook {
  InModalHook() { ++g_modalHookDepth; }
  ~InModalHook() { --g_modalHookDepth; }
  InModalHook(const InModalHook&) = delete;
  InModalHook& operator=(const InModalHook&) = delete;
};
HWND g_lastModal = nullptr;
int g_modalChecked = 0;

// What the modal loop took from the queue while a window was checked.
struct Taken {
  HWND modal = nullptr;
  std::vector<std::string> outside;  // input for windows outside the modal window
  bool keyInside = false;            // a key for the modal window or its controls
  HWND keyTo = nullptr;              // the window of the modal window's last key
};
Taken* g_taken = nullptr;

bool Within(HWND hwnd, HWND modal) {
  if (!hwnd) return false;
  for (HWND h = ::GetAncestor(hwnd, GA_ROOT); h; h = ::GetWindow(h, GW_OWNER))
    if (h == modal) return true;
  return false;
}

std::string ClassText(HWND hwnd) {
  char name[64] = {};
  ::GetClassName(hwnd, name, sizeof name);
  return name;
}

LRESULT TakenFilter(int code, WPARAM, LPARAM lParam) {
  const auto* msg = reinterpret_cast<const MSG*>(lParam);
  if (code != MSGF_DIALOGBOX || !g_taken || !msg) return 0;
  const UINT m = msg->message;
  const bool mouse =
      (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMOUSEMOVE + 0x0D);
  const bool key = m >= WM_KEYFIRST && m <= WM_KEYLAST;
  if (!mouse && !key) return 0;
  if (Within(msg->hwnd, g_taken->modal)) {
    if (m == WM_KEYDOWN) {
      g_taken->keyInside = true;
      g_taken->keyTo = msg->hwnd;
    }
  } else {
    char text[96];
    std::snprintf(text, sizeof text, "message 0x%04X for a %s", m, ClassText(msg->hwnd).c_str());
    g_taken->outside.push_back(text);
  }
  return 0;
}

RECT ScreenRectOf(HWND hwnd) {
  RECT r{};
  ::GetWindowRect(hwnd, &r);
  return r;
}

// A point of the window, away from the modal window (and the window
// manager's frame around it); false when the modal window covers all of them.
bool FreePoint(HWND modal, const std::vector<POINT>& candidates, POINT* out) {
  RECT covered = ScreenRectOf(modal);
  ::InflateRect(&covered, 40, 40);
  for (POINT p : candidates) {
    if (::PtInRect(&covered, p)) continue;
    *out = p;
    return true;
  }
  return false;
}

struct Target {
  std::string name;
  POINT point{};
};

// The points behind the modal window that a person might click: the frame's
// view, a row of the tree in the docked Project window, and a button of
// each floating toolbar (moved clear of the modal window first).
bool Targets(HWND modal, std::vector<Target>* targets, std::string* why) {
  gallery::Windows& g = gallery::Gallery();
  // A window placed over the tree (one that sits where its tool bar's host was) moves right of it.
  const RECT treeRect = ScreenRectOf(g.projectTree);
  RECT over = ScreenRectOf(modal);
  ::InflateRect(&over, 40, 40);
  RECT meet{};
  if (::IntersectRect(&meet, &over, &treeRect)) {
    ::SetWindowPos(modal, nullptr, treeRect.right + 60, over.top + 40, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Settle();
  }
  RECT view = ScreenRectOf(g.view);
  std::vector<POINT> viewPoints;
  for (int fy : {1, 3}) {
    for (int fx : {1, 3}) {
      viewPoints.push_back(
          POINT{view.left + (view.right - view.left) * fx / 4, view.top + (view.bottom - view.top) * fy / 4});
    }
  }
  viewPoints.push_back(POINT{view.left + 12, view.bottom - 12});
  viewPoints.push_back(POINT{view.right - 12, view.bottom - 12});
  Target frame{"the frame's view"};
  if (!FreePoint(modal, viewPoints, &frame.point)) {
    *why = "the modal window covers the frame's view";
    return false;
  }
  targets->push_back(frame);
  std::vector<POINT> rows;
  for (HTREEITEM item =
           reinterpret_cast<HTREEITEM>(::SendMessage(g.projectTree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
       item; item = reinterpret_cast<HTREEITEM>(
                 ::SendMessage(g.projectTree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
    RECT r{};
    *reinterpret_cast<HTREEITEM*>(&r) = item;
    if (!::SendMessage(g.projectTree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r))) continue;
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ClientToScreen(g.projectTree, &p);
    rows.push_back(p);
  }
  Target tree{"a row of the tree"};
  if (!FreePoint(modal, rows, &tree.point)) {
    *why = "the modal window covers the tree";
    return false;
  }
  targets->push_back(tree);
  // The floating bars go to a corner of the screen the modal window leaves free.
  const RECT covered = ScreenRectOf(modal);
  const int screenW = ::GetSystemMetrics(SM_CXSCREEN), screenH = ::GetSystemMetrics(SM_CYSCREEN);
  int n = 0;
  for (CKTToolBar* bar : {g.mainBar, g.toolsBar}) {
    HWND mini = ::GetAncestor(bar->m_hWnd, GA_ROOT);
    const RECT r = ScreenRectOf(mini);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int x = covered.right + 60 + w < screenW ? screenW - w - 10 : 10;
    const int y = n == 0 ? 10 : screenH - h - 10;
    ::SetWindowPos(mini, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT button{};
    bar->GetItemRect(0, &button);
    POINT p{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    ::ClientToScreen(bar->m_hWnd, &p);
    Target floating{std::string("the floating bar ") + GetWindowTextString(bar->m_hWnd).GetString()};
    if (!FreePoint(modal, {p}, &floating.point)) {
      *why = "the modal window covers the floating bar " + floating.name;
      return false;
    }
    targets->push_back(floating);
    ++n;
  }
  return true;
}

HTREEITEM TreeCaret() {
  return reinterpret_cast<HTREEITEM>(
      ::SendMessage(gallery::Gallery().projectTree, TVM_GETNEXTITEM, TVGN_CARET, 0));
}

// The X server's picture of the whole screen, as a person sees it.
void ScreenShot(const std::string& slug) {
  const std::string command = "import -window root '" + g_data + "/" + slug + ".png' 2>/dev/null";
  if (std::system(command.c_str()) != 0)
    std::fprintf(stderr, "no picture of the screen for %s\n", slug.c_str());
}

// Clicks behind the modal window, each followed at once by a key, with real
// X input from a thread of its own while the window's own modal loop runs.
void CheckModal(HWND modal, const std::string& name) {
  if (g_modalHookDepth == 0 || modal == g_lastModal) return;  // not modal, or checked already
  g_lastModal = modal;
  ++g_modalChecked;
  std::vector<Target> targets;
  std::string why;
  if (!Targets(modal, &targets, &why)) {
    std::printf("NOT MODAL %s: %s\n", name.c_str(), why.c_str());
    g_problems.push_back(name);
    return;
  }
  Settle();
  const size_t commands = gallery::Notes().commands.size(), notes = gallery::Notes().notes.size();
  const HTREEITEM caret = TreeCaret();
  Taken taken;
  taken.modal = modal;
  g_taken = &taken;
  HHOOK filter = ::SetWindowsHookEx(WH_MSGFILTER, TakenFilter, nullptr, GetCurrentThreadId());
  ModalIdleHook idle = SetModalIdleHook(nullptr);
  std::vector<std::string> problems;
  bool done = false;
  // The control that has the keyboard keeps it, whatever is clicked behind.
  const HWND focus = ::GetFocus();
  std::thread input([&] {
    const gallery::Driver& d = *g_driver;
    // The window manager focuses a window just shown a moment later, and the
    // program hears of it later still: the clicks begin once the modal window
    // has the keyboard, on the X server and in the program.
    d.AwaitKeyboard();
    if (!d.Until([modal] {
          const QWidget* w = WidgetOfWindow(modal);
          return w && w->windowHandle() && QGuiApplication::focusWindow() == w->windowHandle();
        }, 10000))
      problems.push_back("it did not get the keyboard when it was shown");
    for (const Target& t : targets) {
      d.Ui([&taken] { taken.keyInside = false; });
      // The key comes right after the click, as a hand types: it must reach
      // the modal window however late the program hears of the click. The
      // loop runs until it has (a busy machine may take a while); a key that
      // went elsewhere is named below.
      d.Click(t.point);
      d.KeyAtOnce(gallery::kShift);
      if (!d.Until([&taken] { return taken.keyInside || !taken.outside.empty(); }, 10000))
        problems.push_back("a key right after a click on " + t.name + " did not reach it");
      else if (d.Get<HWND>([&taken] { return taken.keyTo; }) != focus)
        problems.push_back("a key right after a click on " + t.name + " went to another control");
      // The modal window has the activation and the keyboard, or takes them
      // back: a busy machine may show the moment between.
      d.Until([modal] { return ::GetActiveWindow() == modal && Within(::GetFocus(), modal); }, 10000);
      const bool active = d.Get<bool>([modal] { return ::GetActiveWindow() == modal; });
      const HWND now = d.Get<HWND>([] { return ::GetFocus(); });
      if (!active) problems.push_back("a click on " + t.name + " took the activation");
      if (!Within(now, modal)) problems.push_back("a click on " + t.name + " took the keyboard");
      else if (now != focus) problems.push_back("a click on " + t.name + " moved the keyboard to another control");
    }
    if (g_modalChecked == 1) ScreenShot("modal-first");
    d.Ui([&done] { done = true; });
  });
  AfxRunModalLoop(CWnd::FromHandle(modal), nullptr, &done);
  input.join();
  SetModalIdleHook(std::move(idle));
  ::UnhookWindowsHookEx(filter);
  g_taken = nullptr;
  for (const std::string& m : taken.outside) problems.push_back("the program behind took " + m);
  if (gallery::Notes().commands.size() != commands) problems.push_back("a bar's button ran its command");
  if (gallery::Notes().notes.size() != notes)
    problems.push_back("a control of the frame's view heard the click");
  if (TreeCaret() != caret) problems.push_back("the tree's selection moved");
  if (!::IsWindow(modal)) problems.push_back("the window closed");
  if (problems.empty()) {
    std::printf("modal %s\n", name.c_str());
    return;
  }
  if (g_problems.size() < 3) ScreenShot("not-modal-" + Slug(name));
  std::printf("NOT MODAL %s: %s", name.c_str(), problems[0].c_str());
  for (size_t i = 1; i < problems.size() && i < 4; ++i) std::printf("; %s", problems[i].c_str());
  std::printf("\n");
  g_problems.push_back(name);
}

// ---- the access keys ---------------------------------------------------------------------------

bool g_access = false;
int g_accessChecked = 0;

// The lists of controls the window's access keys are looked up in, in the
// dialog manager's order: a sheet's active page, then the sheet's own buttons.
std::vector<std::vector<HWND>> KeyScope(HWND window) {
  if (auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(window))) {
    std::vector<std::vector<HWND>> scope;
    if (CPropertyPage* page = sheet->GetActivePage(); page && page->m_hWnd) scope.push_back(page->GetDlgControls());
    scope.push_back(sheet->GetSheetControls());
    return scope;
  }
  std::vector<HWND> controls;
  for (HWND c = ::GetWindow(window, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) controls.push_back(c);
  return {controls};
}

bool IsShownAndEnabled(HWND c) { return ::IsWindowVisible(c) && ::IsWindowEnabled(c); }

std::string Quoted(HWND c) { return "\"" + std::string(GetWindowTextString(c).GetString()) + "\""; }

// Each access key of the window (a page with its sheet's buttons) is marked
// once, and each label's key reaches the field after it: checked on the
// controls, then pressed with real keys (Alt and the letter, the focus on
// Cancel or OK before each), and the focus must land on that field.
void CheckAccessKeys(HWND window, const std::string& name) {
  ++g_accessChecked;
  Settle();
  std::vector<std::string> problems;
  std::map<int, std::vector<std::string>> users;
  struct Press {
    int letter;
    HWND label;
    HWND target;
  };
  std::vector<Press> presses;
  for (const std::vector<HWND>& controls : KeyScope(window)) {
    for (size_t i = 0; i < controls.size(); ++i) {
      const HWND c = controls[i];
      const int key = DlgControlMnemonic(c);
      // A control disabled for now (Apply before a change) takes its key once it is enabled.
      if (key < 0 || !::IsWindowVisible(c)) continue;
      users[key].push_back(Quoted(c));
      if (!::IsWindowEnabled(c)) continue;
      const std::string cls = ClassText(c);
      const bool label = strcasecmp(cls.c_str(), "Static") == 0 ||
                         (strcasecmp(cls.c_str(), "Button") == 0 &&
                          (static_cast<DWORD>(::GetWindowLong(c, GWL_STYLE)) & BS_TYPEMASK) == BS_GROUPBOX);
      if (!label) continue;
      // A label whose field is disabled for now (a choice beside it switched it off) reaches nothing.
      HWND field = nullptr;
      for (size_t j = i + 1; j < controls.size() && !field; ++j)
        if (::IsWindowVisible(controls[j]) && (::GetWindowLong(controls[j], GWL_STYLE) & WS_TABSTOP)) field = controls[j];
      if (field && !::IsWindowEnabled(field)) continue;
      const HWND target = DlgLabelTarget(controls, i);
      if (!target) {
        problems.push_back(Quoted(c) + " leads to no control");
      } else if (strcasecmp(cls.c_str(), "Static") == 0 && DlgControlMnemonic(target) >= 0) {
        problems.push_back(Quoted(c) + " leads to " + Quoted(target) + ", which has a key of its own");
      } else {
        presses.push_back({key, c, target});
      }
    }
  }
  for (const auto& [key, texts] : users) {
    if (texts.size() < 2) continue;
    std::string line = std::string("Alt+") + static_cast<char>(std::toupper(key)) + " marks";
    for (const std::string& t : texts) line += " " + t;
    problems.push_back(line);
  }
  // The keys themselves, where the window is a dialog or sheet of the framework's, in its own modal
  // loop (the toolbar's customize dialog reads its keys in a loop of its own).
  CWnd* framework = CWnd::FromHandlePermanent(window);
  const bool dialogKeys = dynamic_cast<CDialog*>(framework) || dynamic_cast<CPropertySheet*>(framework);
  if (!dialogKeys) presses.clear();
  if (g_modalHookDepth > 0 && !presses.empty()) {
    HWND rest = nullptr;
    for (int id : {IDCANCEL, IDOK})
      if (HWND b = ::GetDlgItem(window, id); b && IsShownAndEnabled(b) && !rest) rest = b;
    Settle();
    ModalIdleHook idle = SetModalIdleHook(nullptr);
    bool done = false;
    std::thread input([&] {
      const gallery::Driver& d = *g_driver;
      d.AwaitKeyboard();
      d.Until([window] {
        const QWidget* w = WidgetOfWindow(window);
        return w && w->windowHandle() && QGuiApplication::focusWindow() == w->windowHandle();
      }, 10000);
      for (const Press& p : presses) {
        d.Ui([rest] {
          if (rest) ::SetFocus(rest);
        });
        d.Key(static_cast<unsigned long>(p.letter), gallery::kAlt);
        const bool reached = d.Until([&p] {
          const HWND f = ::GetFocus();
          return f == p.target || ::IsChild(p.target, f);
        }, 5000);
        if (!reached)
          problems.push_back("Alt+" + std::string(1, static_cast<char>(std::toupper(p.letter))) + " of " +
                             Quoted(p.label) + " did not reach " + Quoted(p.target));
      }
      d.Ui([&done] { done = true; });
    });
    AfxRunModalLoop(CWnd::FromHandle(window), nullptr, &done);
    input.join();
    SetModalIdleHook(std::move(idle));
  }
  if (problems.empty()) {
    std::printf("keys %s (%zu pressed)\n", name.c_str(), g_modalHookDepth > 0 ? presses.size() : 0);
    return;
  }
  std::printf("KEYS %s: %s", name.c_str(), problems[0].c_str());
  for (size_t i = 1; i < problems.size(); ++i) std::printf("; %s", problems[i].c_str());
  std::printf("\n");
  g_problems.push_back(name);
}

// Compares the window on the screen with what the program drew. A window
// that has just been shown or changed may not have reached the screen yet:
// the two are read again for a while before they are called different.
void CheckFieldsOf(HWND hwnd, const std::string& name);

void Compare(HWND hwnd, const std::string& name) {
  if (g_fields) {
    CheckFieldsOf(hwnd, name);
    return;
  }
  if (g_modal) {
    CheckModal(hwnd, name);
    return;
  }
  if (g_access) {
    CheckAccessKeys(hwnd, name);
    return;
  }
  ++g_compared;
  QWidget* w = WidgetOfWindow(hwnd);
  if (!w || !w->isWindow()) {
    std::printf("DIFFERS %s: not a window on the screen\n", name.c_str());
    g_problems.push_back(name);
    return;
  }
  QImage shown, drawn;
  int differing = -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  do {
    Settle();
    drawn = ComposeWindow(hwnd);
    shown = Grab(w);
    differing = shown.isNull() ? -1 : Differing(shown, drawn);
    if (differing == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end);
  // The title the window manager shows, and the width it has for it.
  if ((::GetWindowLong(hwnd, GWL_STYLE) & WS_CAPTION) == WS_CAPTION)
    std::printf("title %d|%s|%s\n", w->width(), GetWindowTextString(hwnd).GetString(), name.c_str());
  const std::string slug = Slug(name);
  if (!g_pictures.empty() && !shown.isNull()) shown.save(QString::fromStdString(g_pictures + "/" + slug + ".png"));
  if (differing == 0) {
    std::printf("same %s\n", name.c_str());
    return;
  }
  g_problems.push_back(name);
  if (shown.isNull()) {
    std::printf("DIFFERS %s: the X server gave no picture\n", name.c_str());
  } else if (differing < 0) {
    std::printf("DIFFERS %s: %dx%d on the screen, %dx%d drawn\n", name.c_str(), shown.width(), shown.height(),
                drawn.width(), drawn.height());
  } else {
    std::printf("DIFFERS %s: %d pixels\n", name.c_str(), differing);
  }
  drawn.save(QString::fromStdString(g_data + "/differs-" + slug + "-drawn.png"));
  if (!shown.isNull()) shown.save(QString::fromStdString(g_data + "/differs-" + slug + "-screen.png"));
}

// ---- number fields -------------------------------------------------------------------------

bool IsClassOf(HWND hwnd, const char* name) {
  char buffer[64] = {};
  return GetClassName(hwnd, buffer, static_cast<int>(sizeof buffer)) > 0 && CString(buffer).CompareNoCase(name) == 0;
}

bool IsLiveHere(HWND hwnd) {
  for (HWND h = hwnd; h; h = ::GetParent(h)) {
    const auto style = static_cast<DWORD>(::GetWindowLong(h, GWL_STYLE));
    if (!(style & WS_VISIBLE) || (style & WS_DISABLED)) return false;
    if (!(style & WS_CHILD)) break;
  }
  return true;
}

void FieldsBelow(HWND window, std::vector<HWND>* spins) {
  for (HWND c = ::GetWindow(window, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    if (IsClassOf(c, UPDOWN_CLASS) && (::GetWindowLong(c, GWL_STYLE) & UDS_SETBUDDYINT)) spins->push_back(c);
    FieldsBelow(c, spins);
  }
}

// The dialog a field belongs to: the nearest window above it that is one.
CDialog* DialogOf(HWND control) {
  for (HWND h = ::GetParent(control); h; h = ::GetParent(h))
    if (auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(h))) return dialog;
  return nullptr;
}

void EditsBelow(HWND window, std::vector<HWND>* edits) {
  for (HWND c = ::GetWindow(window, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    if (IsClassOf(c, WC_EDIT)) edits->push_back(c);
    EditsBelow(c, edits);
  }
}

// The fields that no up-down control reads (table cells, percents, times,
// hex numbers) and that the dialog checks itself: a text is refused by name.
// Where what the field takes is a range of whole numbers ("0% to 100%"), the
// ends are taken and one past each end is refused, as for the spin fields.
void CheckCellsOf(HWND hwnd, const std::string& name, const std::vector<HWND>& spins) {
  std::vector<HWND> buddies;
  for (HWND spin : spins) buddies.push_back(reinterpret_cast<HWND>(::SendMessage(spin, UDM_GETBUDDY, 0, 0)));
  std::vector<HWND> edits;
  EditsBelow(hwnd, &edits);
  for (HWND edit : edits) {
    if (std::find(buddies.begin(), buddies.end(), edit) != buddies.end() || !IsLiveHere(edit) ||
        (::GetWindowLong(edit, GWL_STYLE) & (ES_READONLY | ES_MULTILINE)))
      continue;
    CDialog* dialog = DialogOf(edit);
    if (!dialog) continue;
    const CString before = GetWindowTextString(edit);
    auto refusedAs = [&](const CString& text, FieldRefusal* refusal) {
      ::SetWindowText(edit, text);
      return dialog->FindRefusedField(refusal) && refusal->control == edit;
    };
    FieldRefusal junk;
    if (!refusedAs("x1", &junk)) {
      ::SetWindowText(edit, before);
      continue;
    }
    const std::string field = name + "|" + junk.field.GetString();
    std::string why;
    auto expect = [&](const CString& text, bool taken) {
      FieldRefusal refusal;
      const bool refused = refusedAs(text, &refusal);
      if (refused == taken)
        why += std::string(why.empty() ? "" : "; ") + "\"" + text.GetString() + "\" " + (taken ? "refused" : "taken");
      else if (refused && (refusal.field != junk.field || refusal.takes != junk.takes))
        why += std::string(why.empty() ? "" : "; ") + "named " + refusal.field.GetString();
    };
    long long low = 0, high = 0;
    char unit[8] = {}, unit2[8] = {};
    int end = 0;
    const char* takes = junk.takes.GetString();
    const bool units = std::sscanf(takes, "%lld%7[^ 0-9] to %lld%7[^ 0-9]%n", &low, unit, &high, unit2, &end) == 4 &&
                       std::string(unit) == unit2;
    if (!units) {
      unit[0] = '\0';
      end = 0;
      if (std::sscanf(takes, "%lld to %lld%n", &low, &high, &end) != 2) end = 0;
    }
    if (end > 0 && takes[end] == '\0') {
      for (const auto& [value, taken] : {std::pair{low, true}, {high, true}, {low - 1, false}, {high + 1, false}})
        expect(CString::Formatted("%lld%s", value, unit), taken);
    }
    if (!before.IsEmpty()) expect(before, true);
    ::SetWindowText(edit, before);
    ++g_fieldCount;
    if (why.empty()) {
      std::printf("field %s|%s\n", field.c_str(), junk.takes.GetString());
    } else {
      std::printf("FIELD %s: %s\n", field.c_str(), why.c_str());
      g_problems.push_back(field);
    }
  }
}

void CheckFieldsOf(HWND hwnd, const std::string& name) {
  std::vector<HWND> spins;
  FieldsBelow(hwnd, &spins);
  // A page not read from its device yet shows empty fields: each starts from
  // a number it takes, so that the one typed into is the only one refused.
  std::vector<std::pair<HWND, CString>> shown;
  for (HWND spin : spins) {
    auto* buddy = reinterpret_cast<HWND>(::SendMessage(spin, UDM_GETBUDDY, 0, 0));
    BOOL error = FALSE;
    ::SendMessage(spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error));
    if (!buddy || !error) continue;
    shown.emplace_back(buddy, GetWindowTextString(buddy));
    int lower = 0, upper = 0;
    ::SendMessage(spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
    ::SetWindowText(buddy, ::SendMessage(spin, UDM_GETBASE, 0, 0) == 16
                               ? CString::Formatted("%X", static_cast<unsigned>(std::min(lower, upper)))
                               : CString::Formatted("%d", std::min(lower, upper)));
  }
  for (HWND spin : spins) {
    auto* buddy = reinterpret_cast<HWND>(::SendMessage(spin, UDM_GETBUDDY, 0, 0));
    if (!buddy || !IsLiveHere(buddy) || (::GetWindowLong(buddy, GWL_STYLE) & ES_READONLY)) continue;
    CDialog* dialog = DialogOf(buddy);
    const std::string label = FieldLabel(buddy).GetString();
    const std::string range = SpinRangeText(spin).GetString();
    const std::string field = name + "|" + label;
    ++g_fieldCount;
    if (!dialog) {
      std::printf("FIELD %s: in no dialog\n", field.c_str());
      g_problems.push_back(field);
      continue;
    }
    int lower = 0, upper = 0;
    ::SendMessage(spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
    const long long low = std::min(lower, upper), high = std::max(lower, upper);
    const bool hex = ::SendMessage(spin, UDM_GETBASE, 0, 0) == 16;
    auto text = [&](long long v) {
      return hex && v >= 0 ? CString::Formatted("%llX", v) : CString::Formatted("%lld", v);
    };
    const CString before = GetWindowTextString(buddy);
    struct Typed {
      CString text;
      bool taken;
    };
    const Typed typed[] = {{text(low), true}, {text(high), true}, {text(low - 1), false}, {text(high + 1), false},
                           {"x1", false}};
    std::string why;
    for (const Typed& t : typed) {
      ::SetWindowText(buddy, t.text);
      FieldRefusal refusal;
      const bool refused = dialog->FindRefusedField(&refusal) && refusal.control == buddy;
      // A field that puts what it holds into its range as it is typed shows what is kept.
      BOOL error = FALSE;
      ::SendMessage(spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error));
      const bool shownAsKept = !t.taken && !error && GetWindowTextString(buddy) != t.text;
      if (refused == t.taken && !shownAsKept) {
        why += std::string(why.empty() ? "" : "; ") + "\"" + t.text.GetString() + "\" " +
               (t.taken ? "refused" : "taken");
      } else if (refused && (refusal.field.GetString() != label || refusal.takes.GetString() != range)) {
        why += std::string(why.empty() ? "" : "; ") + "named " + refusal.field.GetString() + " (" +
               refusal.takes.GetString() + ")";
      }
    }
    ::SetWindowText(buddy, before);
    if (label.empty()) why += std::string(why.empty() ? "" : "; ") + "no label";
    if (why.empty()) {
      std::printf("field %s|%s\n", field.c_str(), range.c_str());
    } else {
      std::printf("FIELD %s: %s\n", field.c_str(), why.c_str());
      g_problems.push_back(field);
    }
  }
  CheckCellsOf(hwnd, name, spins);
  for (const auto& [buddy, text] : shown) ::SetWindowText(buddy, text);
}

void NotShown(const std::string& what) {
  std::printf("DIFFERS %s: did not show\n", what.c_str());
  g_problems.push_back(what);
}

// Runs `show` on the first modal window of type T that comes up (each once),
// then cancels it.
template <typename T>
class OnModal {
 public:
  explicit OnModal(std::function<void(T*)> show) : m_show(std::move(show)) {
    SetModalIdleHook([this](CWnd* w) {
      InModalHook inHook;
      auto* t = dynamic_cast<T*>(w);
      if (!t || m_done) return;
      m_done = true;
      m_show(t);
      t->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
  }
  ~OnModal() { SetModalIdleHook(nullptr); }
  OnModal(const OnModal&) = delete;
  OnModal& operator=(const OnModal&) = delete;
  bool Done() const { return m_done; }

 private:
  std::function<void(T*)> m_show;
  bool m_done = false;
};

// A resizable window maximised as the window manager does it: the control
// given keeps its distance to the window's right and bottom edges, and the
// window on the screen is still what the program drew. It is restored after.
void CompareMaximised(HWND hwnd, const std::string& name, int follower) {
  if (g_modal || g_fields || g_access) return;
  QWidget* w = WidgetOfWindow(hwnd);
  HWND control = ::GetDlgItem(hwnd, follower);
  RECT before{}, controlBefore{};
  ::GetWindowRect(hwnd, &before);
  ::GetWindowRect(control, &controlBefore);
  const std::string what = name + " (maximised)";
  if (!w || !control) {
    NotShown(what);
    return;
  }
  auto zoomedTo = [&](bool zoomed) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      Settle();
      RECT now{};
      ::GetWindowRect(hwnd, &now);
      const bool sized = (now.right - now.left) == w->width() && (now.bottom - now.top) == w->height();
      if (sized && (IsZoomed(hwnd) != FALSE) == zoomed && (!zoomed || now.right - now.left > before.right - before.left))
        return true;
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  };
  w->setWindowState(Qt::WindowMaximized);
  if (!zoomedTo(true)) {
    std::printf("DIFFERS %s: the window manager's maximise did not reach the window\n", what.c_str());
    g_problems.push_back(what);
    return;
  }
  RECT after{}, controlAfter{};
  ::GetWindowRect(hwnd, &after);
  ::GetWindowRect(control, &controlAfter);
  if (after.right - controlAfter.right != before.right - controlBefore.right ||
      after.bottom - controlAfter.bottom != before.bottom - controlBefore.bottom) {
    std::printf("DIFFERS %s: its controls did not follow\n", what.c_str());
    g_problems.push_back(what);
  }
  Compare(hwnd, what);
  w->setWindowState(Qt::WindowNoState);
  zoomedTo(false);
}

// Every page of a sheet, named "NAME: page caption".
void ComparePages(CPropertySheet* sheet, const std::string& name) {
  for (int i = 0; i < sheet->GetPageCount(); ++i) {
    sheet->SetActivePage(i);
    Compare(sheet->m_hWnd, name + ": " + sheet->GetPage(i)->GetCaption().GetString());
  }
}

void Click(HWND page, int id) { ::SendMessage(::GetDlgItem(page, id), BM_CLICK, 0, 0); }

// A profile of its own for a part of the run.
class Profile {
 public:
  Profile() {
    RegSetStoreFolder(m_dir.Path());
    profile.SetRegistryKey("Orvelion");
    profile.SetProfileName("Kestrune");
    AfxSetProfile(&profile);
  }
  ~Profile() {
    AfxSetProfile(nullptr);
    RegSetStoreFolder(nullptr);
  }
  Profile(const Profile&) = delete;
  Profile& operator=(const Profile&) = delete;
  CProfile profile;

 private:
  TempDir m_dir;
};

// ---- the application's dialogs ---------------------------------------------------------------

class NoOptionsHost : public IOptionsHost {
 public:
  void ApplyTransferSettings() override {}
  bool SetSerialPort(int, int) override { return true; }
  void ApplyPacketLog(bool, const CString&) override {}
  void InvalidateMainWindow() override {}
};

void ApplicationDialogs() {
  Profile p;
  p.profile.WriteProfileInt("Options", "TBA", 0x12);
  p.profile.WriteProfileInt("Options", "Connection", 2);
  p.profile.WriteProfileInt("Options", "LogToFile", 1);
  {
    AddVersionResource(1, 1, 0, 67);
    RegisterAboutResources();
    OnModal<CAboutDlg> on([](CAboutDlg* d) { Compare(d->m_hWnd, "About"); });
    CAboutDlg about;
    about.DoModal();
    if (!on.Done()) NotShown("About");
  }
  {
    RegisterHotKeyStrings();
    RegisterOptionsResources();
    CMainWindowHotKeyHost hotKeyHost;
    COptKRN::SetHotKeyHost(&hotKeyHost);
    COptKRN options;
    options.Load();
    NoOptionsHost host;
    OnModal<CPropertySheet> on([](CPropertySheet* s) { ComparePages(s, "Options"); });
    ShowOptionsSheet(options, &host);
    COptKRN::SetHotKeyHost(nullptr);
    if (!on.Done()) NotShown("Options");
  }
  RegisterListSearchResources();
  struct SearchCase {
    int flags;
    const char* name;
    const char* caption;  // null: the template's
  };
  for (const SearchCase& c :
       {SearchCase{8, "Search-List devices", nullptr},
        SearchCase{2 | 1 | 16, "Search-List devices (one device)", nullptr},
        SearchCase{2 | 4 | 8 | 16, "Read EEPROM Image from Device", "Read EEPROM Image from Device"},
        SearchCase{2 | 4 | 8 | 16, "Write EEPROM Image to Device", "Write EEPROM Image to Device"}}) {
    OnModal<CListSearchDlg> on([&c](CListSearchDlg* d) { Compare(d->m_hWnd, c.name); });
    CListSearchDlg dialog;
    dialog.SetDevice(207, 3);
    dialog.SetFlags(c.flags);
    if (c.caption) dialog.SetCaption(c.caption);
    dialog.DoModal();
    if (!on.Done()) NotShown(c.name);
  }
  {
    RegisterUserButtonResources();
    CTPUserButton button;
    CTPUserButtonPropSh sheet(&button, nullptr);
    OnModal<CPropertySheet> on([](CPropertySheet* s) { ComparePages(s, "User button"); });
    sheet.DoModal();
    if (!on.Done()) NotShown("User button");
  }
  {
    RegisterNewItemResources();
    OnModal<CTPNew> on([](CTPNew* d) { Compare(d->m_hWnd, "New"); });
    CTPNew dialog;
    dialog.SetDevice(207, 2);
    dialog.DoModal();
    if (!on.Done()) NotShown("New");
  }
  {
    RegisterPresetsResources();
    OnModal<CPanelCfg> on([](CPanelCfg* d) { Compare(d->m_hWnd, "Presets"); });
    CPanelCfg dialog;
    dialog.DoModal();
    if (!on.Done()) NotShown("Presets");
  }
  {
    RegisterSplashResources();
    CSplashWnd::SetEnabled(true);
    CSplashWnd::ShowAtStartup(nullptr);
    if (CSplashWnd* splash = CSplashWnd::Current()) {
      Compare(splash->m_hWnd, "Splash");
      splash->DestroyWindow();
    } else {
      NotShown("Splash");
    }
  }
}

// The program's message boxes: its own dialog, in each of its forms.
void MessageBoxes() {
  IMessageBoxService* previous = GetMessageBoxService();
  InstallDialogMessageBoxes();
  const struct {
    UINT type;
    const char* text;
    const char* name;
  } boxes[] = {
      {MB_OK | MB_ICONEXCLAMATION, "Could not open COM1.\nThe port is in use.", "Message box (warning)"},
      {MB_YESNOCANCEL | MB_ICONQUESTION, "Save changes to Untitled?", "Message box (question)"},
      {MB_OK | MB_ICONINFORMATION, "The firmware update has finished.", "Message box (information)"},
      {MB_RETRYCANCEL | MB_ICONHAND, "The device did not answer.", "Message box (error)"},
  };
  for (const auto& b : boxes) {
    bool shown = false;
    SetModalIdleHook([&](CWnd* d) {
      InModalHook inHook;
      if (shown) return;
      shown = true;
      Compare(d->m_hWnd, b.name);
      d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    MessageBox(nullptr, b.text, "Kestrune", b.type);
    SetModalIdleHook(nullptr);
    if (!shown) NotShown(b.name);
  }
  SetMessageBoxService(previous);
}

// ---- the page editor ---------------------------------------------------------------------------

void PageEditor() {
  using namespace sheet_test;
  Profile p;
  COptKRN options;
  SetAppOptions(&options);
  SetV2WidgetSupportCheck([](const CDeviceInfo&) { return true; });
  AddPanelResources();
  {
    PanelProject project;
    CPanelProjectScope scope(&project);
    CTPPageEd editor;
    editor.SetFile(FillProject(project));
    const struct {
      int n;
      const char* name;
    } objects[] = {{kPage, "Page sheet"},
                   {kPresetButton, "Widget sheet (button)"},
                   {kSlider, "Widget sheet (slider)"},
                   {kText, "Widget sheet (text)"},
                   {kV2Button, "Widget sheet (version 2 button)"},
                   {kV2Slider, "Widget sheet (version 2 slider)"},
                   {kAreaLinkButton, "Widget sheet (area link)"},
                   {kOneTouchButton, "Widget sheet (one touch)"}};
    for (const auto& o : objects) {
      CTPPageEd copy;
      copy.SetFile(&editor);
      OnModal<CTPPageSh> on([&o](CTPPageSh* s) { ComparePages(s, o.name); });
      if (o.n == kPage)
        CTPPageSh::EditPageProperties(&copy);
      else
        CTPPageSh::EditWidgetProperties(&copy, o.n);
      if (!on.Done()) NotShown(o.name);
    }
    // The Function page with each function of a button's list chosen.
    {
      CTPPageEd copy;
      copy.SetFile(&editor);
      OnModal<CTPPageSh> on([](CTPPageSh* s) {
        constexpr int kFunctionPage = 6;
        s->SetActivePage(kFunctionPage);
        HWND page = s->GetPage(kFunctionPage)->m_hWnd;
        HWND list = ::GetDlgItem(page, IDC_WF_LIST);
        const auto count = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
          ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
          ::SendMessage(page, WM_COMMAND, MAKEWPARAM(IDC_WF_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
          char text[64] = {};
          ::SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
          Compare(s->m_hWnd, std::string("Function page: ") + text);
        }
      });
      CTPPageSh::EditWidgetProperties(&copy, kPresetButton);
      if (!on.Done()) NotShown("Function page");
    }
    for (int disabled = 0; disabled < 2; ++disabled) {
      CTPPageEd copy;
      copy.SetFile(&editor);
      if (disabled) {
        CTPPageObALink link;
        copy.GetAreaLink(&link, kAreaLinkButton);
        link.SetBaseLinkArea(0xFFFF);
        copy.SetAreaLink(&link, kAreaLinkButton);
      }
      const char* name = disabled ? "Area link (disabled)" : "Area link";
      OnModal<CTPWidgAreaLink> on([name](CTPWidgAreaLink* d) { Compare(d->m_hWnd, name); });
      CTPWidgAreaLink dialog;
      dialog.SetPageEd(&copy);
      dialog.SetObjectIndex(kAreaLinkButton);
      dialog.DoModal();
      if (!on.Done()) NotShown(name);
    }
    {
      OnModal<CTPLCDFontSh> on([](CTPLCDFontSh* s) { ComparePages(s, "Font Management"); });
      CTPLCDFontSh sheet("Font Management");
      sheet.SetDevice(kCode, kBox);
      sheet.DoModal();
      if (!on.Done()) NotShown("Font Management");
    }
  }
  SetV2WidgetSupportCheck({});
  SetAppOptions(nullptr);
}

// ---- the panel's content ---------------------------------------------------------------------

void LcdSettings() {
  lcd_test::PanelProject project;
  CPanelProjectScope scope(&project);
  int n = 0;
  const char* titles[] = {"Lounge", "Kitchen", "Garden lights", "Scenes"};
  for (int page : {1, 2, 12, 40}) {
    char name[16];
    std::snprintf(name, sizeof name, "PAGE%04dPAG_", page);
    project.AddPage(207, 4, name, titles[n++]);
  }
  auto image = lcd_test::Image(lcd_test::PanelImage());
  {
    OnModal<CTPLCDSh> on([](CTPLCDSh* s) { ComparePages(s, "LCD settings"); });
    CTPLCDSet::EditImage(image.get());
    if (!on.Done()) NotShown("LCD settings");
  }
}

void DmxEditors() {
  Profile p;
  COptKRN options;
  SetAppOptions(&options);
  constexpr int kCode = 207, kBox = 3;
  CMemoryProjectFiles project;
  project.AddDevice(kCode, kBox);
  project.AddDevice(kCode, 9);
  CProjectFilesScope scope(&project);
  CTPDMXIndexData::CreateSceneIndex(kCode, kBox);
  {
    CTPDMXIndexData data;
    data.Load(kCode, kBox);
    const char* names[] = {"House lights", "Stage wash", "Interval"};
    for (int i = 0; i < 3; ++i) {
      auto* scene = new CTPDMXScene;
      scene->SetNumber(i + 1);
      scene->SetArea(1);
      scene->SetPreset(i + 1);
      scene->SetName(names[i]);
      for (int c = 1; c <= 8; ++c) scene->SetLevel(c, (c * 37 + i * 11) % 256);
      data.AddScene(scene);
    }
    data.WriteSceneIndex();
  }
  COptKRN::SetDMXLastSceneTab(0);
  COptKRN::SetDMXLastActiveScnNum(2);
  auto command = [](CWnd* w, UINT id) { w->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
  // The scene sheet's pages, then from its Edit page the new-scene wizard,
  // the range and copy dialogs, and from its channel page the capture dialog.
  std::vector<std::function<void(CWnd*)>> steps = {
      [&](CWnd* w) {
        auto* sheet = dynamic_cast<CTPDMXScnSh*>(w);
        ComparePages(sheet, "DMX scenes");
        sheet->SetActivePage(1);
        command(sheet->GetPage(1), IDC_DMX_NEWSCENE);
      },
      [&](CWnd* w) {
        Compare(w->m_hWnd, "New DMX scene (step 1)");
        command(w, ID_WIZNEXT);
        Compare(w->m_hWnd, "New DMX scene (step 2)");
        command(w, IDCANCEL);
      },
      [&](CWnd* w) { command(dynamic_cast<CTPDMXScnSh*>(w)->GetPage(1), IDC_DMX_MAKEUP); },
      [&](CWnd* w) {
        Compare(w->m_hWnd, "DMX scene range");
        command(w, IDCANCEL);
      },
      [&](CWnd* w) { command(dynamic_cast<CTPDMXScnSh*>(w)->GetPage(1), IDC_DMX_COPY); },
      [&](CWnd* w) {
        Compare(w->m_hWnd, "Copy DMX scene");
        command(w, IDCANCEL);
      },
      [&](CWnd* w) {
        auto* sheet = dynamic_cast<CTPDMXScnSh*>(w);
        sheet->SetActivePage(2);
        command(sheet->GetPage(2), IDC_DMX_CAPTURE);
      },
      [&](CWnd* w) {
        // Its fields are read by nothing: OK takes whatever they hold, so they have no range to check.
        if (!g_fields) Compare(w->m_hWnd, "DMX capture");
        command(w, IDCANCEL);
      },
      [&](CWnd* w) { command(w, IDCANCEL); },
      [&](CWnd* w) {
        Compare(w->m_hWnd, "New dimmer data file");
        command(w, IDCANCEL);
      },
  };
  size_t next = 0;
  SetModalIdleHook([&](CWnd* w) {
    InModalHook inHook;
    if (next < steps.size()) steps[next++](w);
  });
  CTPDMXSceneSet set;
  set.EditScenes(kCode, kBox, nullptr);
  NewDimmerDataFile(kCode, 9, nullptr);
  SetModalIdleHook(nullptr);
  if (next < steps.size()) NotShown("DMX dialogs after step " + std::to_string(next));
  SetAppOptions(nullptr);
}

void IrDialogs() {
  ir_test::TestLink link;
  link.device = &link.network.AddIR(9);
  MemoryProject project;
  CDeviceInfo info;
  info.m_nDeviceCode = 172;
  info.m_nBox = 9;
  CTPDIRFileInfo database;
  database.CreateFiles(info);
  CTPDIRModel* model = database.AddModel("Lounge TV", "");
  for (const char* name : {"Power", "Volume Up", "Volume Down"}) {
    CTPDIROperation* op = database.AddOperation(model, name);
    const BYTE code[] = {0x00, 0x00, 0x00, 0x6D, 0x00, 0x01, 0x00, 0x18};
    op->SetCodeBytes(code, sizeof code);
  }
  for (const char* name : {"Lounge TV", "Projector", "Amplifier"}) database.AddComponent(name);
  auto show = [](CDialog& d, const char* name) {
    ::ShowWindow(d.m_hWnd, SW_SHOW);
    Compare(d.m_hWnd, name);
  };
  CTPDIRLrnOpDlg learn(172, 9, &database, model);
  learn.SetRunInPlace(true);
  if (learn.Create(IDD_TPDIR_LEARN, nullptr)) {
    show(learn, "Learn IR code");
    learn.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_IR_READ, BN_CLICKED), 0);
    show(learn, "Learn IR code (learnt)");
    learn.DestroyWindow();
  } else {
    NotShown("Learn IR code");
  }
  CTPDIRPlayIRCodeDlg play(172, 9, &database);
  if (play.Create(IDD_TPDIR_PLAY, nullptr)) {
    show(play, "Play IR code");
    play.DestroyWindow();
  } else {
    NotShown("Play IR code");
  }
  CTPDIRTestModelDlg test(172, 9, &database, model);
  if (test.Create(IDD_TPDIR_TEST, nullptr)) {
    show(test, "Test IR model");
    test.DestroyWindow();
  } else {
    NotShown("Test IR model");
  }
}

// ---- device configuration ----------------------------------------------------------------------

void DeviceTools() {
  Profile p;
  p.profile.WriteProfileInt("Options", "D2Features", 1);
  COptKRN options;
  options.Load();
  SetAppOptions(&options);
  std::vector<BYTE> firmware(300);
  for (size_t i = 0; i < firmware.size(); ++i) firmware[i] = static_cast<BYTE>(i * 13);
  const BYTE head[] = {'B', 2, 177, 0x03, 0x05};
  std::copy(std::begin(head), std::end(head), firmware.begin());
  firmware[23] = 12;
  const std::string s19 = g_data + "/sensor.s19";
  WriteS1Records(s19, firmware);
  COptKRN::SetLastFirmwareFile(s19.c_str(), 177, 0, 0);
  COpt::SetLastFWFile(s19.c_str(), 177, 0);
  {
    OnModal<CUpdateFWDlg> on([](CUpdateFWDlg* d) { Compare(d->m_hWnd, "Firmware update"); });
    CUpdateFWDlg dialog;
    CDeviceInfo target;
    target.m_nDeviceCode = 177;
    target.m_nBox = 12;
    dialog.SetDeviceInfo(&target);
    dialog.DoModal();
    if (!on.Done()) NotShown("Firmware update");
  }
  {
    OnModal<CUpdateFWPSh> on([](CUpdateFWPSh* s) { ComparePages(s, "Firmware update of a range"); });
    CUpdateFWPSh sheet("FW Update");
    sheet.m_file.SetText(s19.c_str(), static_cast<int>(s19.size()));
    sheet.SetReportFile((g_data + "/report.txt").c_str());
    sheet.DoModal();
    if (!on.Done()) NotShown("Firmware update of a range");
  }
  CKestruneDoc doc;
  auto* bridge = new CDeviceData;
  bridge->SetDevice(243, 5, 1);
  bridge->SetName("Bridge North", 12);
  doc.Devices().Add(bridge);
  auto* image = new CFFile;
  image->SetName("readee");
  image->SetDevice(243, 5);
  std::vector<BYTE> ee(128, 0);
  const BYTE port1[16] = {3, 0x0B, 7, 20, 0x01, 0xF4, 0x00, 0x01, 0x02, 0x00, 9, 25, 30, 35, 40, 0x90};
  std::copy(std::begin(port1), std::end(port1), ee.begin() + 64);
  image->SetData(ee.data(), static_cast<DWORD>(ee.size()));
  bridge->AddEepromFile(image);
  CSelObj sel;
  sel.SetDevice(243, 5);
  sel.SetKind(kSelDevice);
  {
    OnModal<CPassFiltSh> on([](CPassFiltSh* s) { ComparePages(s, "Bridge filters"); });
    CPassFilterSet::EditSettings(&doc, &sel);
    if (!on.Done()) NotShown("Bridge filters");
  }
  CPassFilterDef().WriteDefaultFiles(g_data.c_str());
  p.profile.WriteProfileString("FilterSet", "File1", (g_data + "/" + kDefaultFilterFiles[0].name).c_str());
  {
    OnModal<CPassFilterSetDlg> on([](CPassFilterSetDlg* d) {
      Compare(d->m_hWnd, "Temporary port filter");
      Click(d->m_hWnd, IDC_TPF_LISTED);
      Compare(d->m_hWnd, "Temporary port filter (listed)");
    });
    CPassFilterSetDlg dialog(&doc);
    dialog.SetDevice(243, 5);
    dialog.DoModal();
    if (!on.Done()) NotShown("Temporary port filter");
  }
  {
    OnModal<CTranslateSettingsSh> on([](CTranslateSettingsSh* s) { ComparePages(s, "Translation settings"); });
    CTranslateSettingsSet::EditSettings(&doc, &sel);
    if (!on.Done()) NotShown("Translation settings");
  }
  {
    // The longest title it has: the panel's name with a three-digit box.
    CSelObj far;
    far.SetDevice(243, 999);
    far.SetKind(kSelDevice);
    OnModal<CTranslateSettingsSh> on(
        [](CTranslateSettingsSh* s) { ComparePages(s, "Translation settings (box 999)"); });
    CTranslateSettingsSet::EditSettings(&doc, &far);
    if (!on.Done()) NotShown("Translation settings (box 999)");
  }
  SetAppOptions(nullptr);
}

// The device settings sheet of each kind for each kind of device, on a
// simulated network; each page as it shows at first.
void DeviceSettings() {
  ScriptedMessageBox boxes;
  dim_test::Network net(100);
  net.AddDimmer(72, 3, 12);
  net.AddDimmer(207, 9, 0).SetStatus(2, 0, 0, 1);
  net.AddDimmer(192, 2, 0);
  net.AddDimmer(165, 1, 0);
  net.AddDimmer(172, 4, 0);
  // The longest device name, with a three-digit box: the longest titles.
  net.AddDimmer(231, 999, 12);
  if (!net.Open()) {
    NotShown("Device settings (no simulated network)");
    return;
  }
  CKestruneDoc doc;
  dim_test::AddProjectDevice(doc, 72, 3);
  dim_test::AddProjectDevice(doc, 192, 2);
  dim_test::AddProjectDevice(doc, 165, 1);
  dim_test::AddProjectDevice(doc, 231, 999);
  std::vector<BYTE> panel(300, 0);
  panel[96] = 113;
  panel[97] = 80;
  panel[117] = 12;
  dim_test::AddProjectDevice(doc, 207, 9, panel);
  // The IR device's image is factory-set, its buffers at 0100 and 0500, so that its IR Properties load.
  std::vector<BYTE> ir(256, 0);
  ir[54] = 0x80;
  ir[146] = 0x01;
  ir[148] = 0x05;
  ir[153] = 5;
  dim_test::AddProjectDevice(doc, 172, 4, ir);
  CSelObj selection;
  selection.SetDevice(207, 9);
  selection.SetKind(kSelEeprom);
  selection.SetName("readee");
  doc.SetSelection(&selection);
  CDim dim(&doc);
  const char* kinds[] = {"levels", "settings", "network and electrical", "diagnostics"};
  for (int code : {72, 207, 192, 165, 172, 231}) {
    const int box = code == 72    ? 3
                    : code == 207 ? 9
                    : code == 192 ? 2
                    : code == 165 ? 1
                    : code == 172 ? 4
                                  : 999;
    for (int kind = CDim::kLevels; kind <= CDim::kDiagnostics; ++kind) {
      const std::string name = "Device " + std::to_string(code) + " " + kinds[kind];
      bool shown = false;
      SetModalIdleHook([&](CWnd* d) {
        InModalHook inHook;
        if (d != dim.GetSheet() || shown) return;
        shown = true;
        ComparePages(dim.GetSheet(), name);
        d->SendMessage(WM_COMMAND, IDCANCEL, 0);
      });
      dim.ShowSettings(code, box, kind);
      SetModalIdleHook(nullptr);
      net.inbox.Deliver(nullptr);
    }
  }
  {
    CSerialNumberDlg dialog;
    dialog.SetDevice(72, 3);
    OnModal<CSerialNumberDlg> on([](CSerialNumberDlg* d) { Compare(d->m_hWnd, "Device model settings"); });
    dialog.DoModal();
    if (!on.Done()) NotShown("Device model settings");
  }
}

// ---- the toolkit, the main window's dialogs and printing --------------------------------------

LRESULT CustomizeParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    auto* nm = reinterpret_cast<NMTOOLBAR*>(lParam);
    static const char* const names[] = {"New Project", "Open Project", "Save Project", "Search Network"};
    if (nm->hdr.code == TBN_GETBUTTONINFO) {
      if (nm->iItem < 0 || nm->iItem >= 4) return FALSE;
      nm->tbButton.idCommand = 100 + nm->iItem;
      nm->tbButton.iBitmap = -1;
      nm->tbButton.fsState = TBSTATE_ENABLED;
      nm->tbButton.fsStyle = TBSTYLE_BUTTON;
      std::snprintf(nm->pszText, static_cast<size_t>(nm->cchText), "%s", names[nm->iItem]);
      return TRUE;
    }
    return nm->hdr.code == TBN_QUERYINSERT || nm->hdr.code == TBN_QUERYDELETE ? TRUE : 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

void Toolkit() {
  Profile p;
  KTGlobalData();
  {
    class Frame : public CFrameWnd {
      void PostNcDestroy() override {}
    } frame;
    frame.CreateEx(0, AfxWndClassName(), "Frame", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr);
    MenuTemplate menu;
    menu.items = {MenuPopup("&File", {MenuCommand(40001, "&Open...\tCtrl+O"), MenuCommand(40003, "E&xit")})};
    AddMenuResource(MAKEINTRESOURCE(9100), menu);
    AddAcceleratorResource(MAKEINTRESOURCE(9101), {{FVIRTKEY | FCONTROL, 'O', 40001}});
    CKTShortcutTable table;
    table.SetSaveOnDestroy(FALSE);
    table.Initialize(&frame, 9100, 9101, "Keyboard shortcuts of the main window", "Gallery");
    OnModal<CPropertySheet> on([](CPropertySheet* s) {
      ComparePages(s, "Keyboard shortcuts");
      CompareMaximised(s->m_hWnd, "Keyboard shortcuts", IDCANCEL);
    });
    table.ShowShortcutSheet(&frame);
    if (!on.Done()) NotShown("Keyboard shortcuts");
    frame.DestroyWindow();
  }
  {
    OnModal<CKTColorDialog> on([](CKTColorDialog* d) { ComparePages(d, "Colours"); });
    CKTColorDialog dialog(RGB(40, 120, 200), RGB(200, 60, 40));
    dialog.DoModal();
    if (!on.Done()) NotShown("Colours");
  }
  {
    WNDCLASS wc{};
    wc.lpfnWndProc = CustomizeParentProc;
    wc.lpszClassName = "GalleryToolbarHost";
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    RegisterClass(&wc);
    HWND host = CreateWindowEx(0, "GalleryToolbarHost", "Toolbar", WS_POPUP, 20, 20, 400, 200, nullptr, nullptr,
                               nullptr, nullptr);
    HWND toolbar = CreateWindowEx(0, TOOLBARCLASSNAME, "", WS_CHILD | WS_VISIBLE | CCS_ADJUSTABLE | TBSTYLE_FLAT, 0, 0,
                                  400, 30, host, reinterpret_cast<HMENU>(static_cast<INT_PTR>(59392)), nullptr, nullptr);
    TBBUTTON buttons[2]{};
    for (int i = 0; i < 2; ++i) {
      buttons[i].idCommand = 100 + i;
      buttons[i].iBitmap = -1;
      buttons[i].fsState = TBSTATE_ENABLED;
      buttons[i].fsStyle = TBSTYLE_BUTTON;
    }
    SendMessage(toolbar, TB_ADDBUTTONS, 2, reinterpret_cast<LPARAM>(buttons));
    static bool shown = false;
    SetToolbarCustomizeIdleHook([](HWND dialog) {
      InModalHook inHook;
      if (shown) return;
      shown = true;
      Compare(dialog, "Customize Toolbar");
      SendMessage(dialog, WM_CLOSE, 0, 0);
    });
    SendMessage(toolbar, TB_CUSTOMIZE, 0, 0);
    SetToolbarCustomizeIdleHook(nullptr);
    DestroyWindow(host);
    if (!shown) NotShown("Customize Toolbar");
  }
}

class GalleryView : public CView {
  DECLARE_DYNCREATE(GalleryView)
 public:
  void OnDraw(HDC dc) override { FillSolidRect(dc, 10, 10, 96, 96, RGB(0, 0, 0)); }
};
IMPLEMENT_DYNCREATE(GalleryView, CView)

void MainWindowDialogs() {
  Profile p;
  {
    RegisterPCFileResources();
    OnModal<CPCFileExport> on([](CPCFileExport* d) { Compare(d->m_hWnd, "Export File"); });
    CPCFileExport dialog;
    dialog.DoModal();
    if (!on.Done()) NotShown("Export File");
  }
  {
    OnModal<CViewSh> on([](CViewSh* s) { ComparePages(s, "Editor view settings"); });
    CViewSh sheet("Editor view settings");
    CViewGrid page;
    page.SetFlags(1);
    page.SetSpacing(8);
    sheet.AddPage(&page);
    sheet.DoModal();
    if (!on.Done()) NotShown("Editor view settings");
  }
  PrintSetup setup;
  setup.printer = "office-laser";
  {
    OnModal<CPrintDialog> on([](CPrintDialog* d) { Compare(d->m_hWnd, "Print"); });
    CPrintDialog dialog(setup, {"office-laser", "plotter"});
    dialog.DoModal();
    if (!on.Done()) NotShown("Print");
  }
  {
    OnModal<CPrintSetupDialog> on([](CPrintSetupDialog* d) { Compare(d->m_hWnd, "Print Setup"); });
    CPrintSetupDialog dialog(setup, {"office-laser", "plotter"});
    dialog.DoModal();
    if (!on.Done()) NotShown("Print Setup");
  }
  {
    CWinApp* previousApp = AfxGetApp();
    auto app = std::make_unique<CWinApp>();
    app->m_printSetup = setup;
    auto* frame = new CFrameWnd;
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(GalleryView);
    if (frame->CreateEx(0, nullptr, "Printing", WS_POPUP, 0, 0, 480, 360, nullptr, nullptr, &context)) {
      frame->InitialUpdateFrame(nullptr, FALSE);
      bool shown = false;
      SetModalIdleHook([&shown](CWnd* w) {
        InModalHook inHook;
        if (shown) return;
        shown = true;
        Compare(w->m_hWnd, "Print Preview");
        CompareMaximised(w->m_hWnd, "Print Preview", IDC_PREVIEW_PAGE);
        w->SendMessage(WM_COMMAND, IDCANCEL, 0);
      });
      if (CView* view = frame->GetActiveView()) view->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
      SetModalIdleHook(nullptr);
      if (!shown) NotShown("Print Preview");
      frame->DestroyWindow();
    } else {
      NotShown("Print Preview");
    }
    app.reset();
    AfxSetApp(previousApp);
  }
}

}  // namespace

// The program behind the modal windows: a frame like the main window, its
// toolbars floating, and the driver of the real input.
bool MakeProgramBehind(gallery::Driver* driver) {
  if (!driver->Load()) {
    std::fprintf(stderr, "no X test extension\n");
    return false;
  }
  driver->MakeInvoker();
  KTGlobalData();
  if (!gallery::MakeGallery(false)) {
    std::fprintf(stderr, "the frame behind could not be made\n");
    return false;
  }
  gallery::Windows& g = gallery::Gallery();
  ::MoveWindow(g.frame->m_hWnd, 0, 0, 1000, 760, TRUE);
  g.frame->FloatControlBar(g.mainBar, POINT{1100, 20});
  g.frame->FloatControlBar(g.toolsBar, POINT{1100, 900});
  g.frame->RecalcLayout();
  ::SetActiveWindow(g.frame->m_hWnd);
  Settle();
  g_driver = driver;
  return true;
}

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--modal") {
    g_modal = true;
    --argc;
    ++argv;
  } else if (argc > 1 && std::string(argv[1]) == "--access-keys") {
    g_access = true;
    --argc;
    ++argv;
  } else if (argc > 1 && std::string(argv[1]) == "--fields") {
    g_fields = true;
    --argc;
    ++argv;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s [--modal] DATA_FOLDER [PICTURE_FOLDER]\n", argv[0]);
    return 2;
  }
  g_data = argv[1];
  if (argc > 2) g_pictures = argv[2];
  if (!StartQtHost(argc, argv)) return 77;
  if (!qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
    std::fprintf(stderr, "not on an X display\n");
    StopQtHost();
    return 77;
  }
  RegisterStandardControls();
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  gallery::Driver driver;
  if ((g_modal || g_access) && !MakeProgramBehind(&driver)) {
    StopQtHost();
    return 77;
  }
  // What the windows ask on the way is answered without a box; the boxes
  // themselves are compared on their own.
  ScriptedMessageBox boxes;
  ApplicationDialogs();
  MessageBoxes();
  PageEditor();
  LcdSettings();
  DmxEditors();
  IrDialogs();
  DeviceTools();
  DeviceSettings();
  Toolkit();
  MainWindowDialogs();
  if (g_modal) {
    gallery::CloseGallery();
    driver.DestroyInvoker();
    StopQtHost();
    std::printf("checked %d modal windows, %zu not modal\n", g_modalChecked, g_problems.size());
    for (const std::string& p : g_problems) std::printf("  %s\n", p.c_str());
    return g_problems.empty() ? 0 : 1;
  }
  if (g_access) {
    gallery::CloseGallery();
    driver.DestroyInvoker();
    StopQtHost();
    std::printf("checked the access keys of %d windows, %zu with problems\n", g_accessChecked, g_problems.size());
    for (const std::string& p : g_problems) std::printf("  %s\n", p.c_str());
    return g_problems.empty() ? 0 : 1;
  }
  if (g_fields) {
    StopQtHost();
    std::printf("checked %d number fields, %zu wrong\n", g_fieldCount, g_problems.size());
    return g_problems.empty() ? 0 : 1;
  }
  StopQtHost();
  std::printf("compared %d windows, %zu differ\n", g_compared, g_problems.size());
  for (const std::string& p : g_problems) std::printf("  %s\n", p.c_str());
  return g_problems.empty() ? 0 : 1;
}
