#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QCursor>
#include <QEventLoop>
#include <QMessageBox>
#include <QAbstractButton>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "HostEnvironment.h"
#include "platform/base/File.h"
#include "platform/base/MessageBox.h"
#include "platform/base/Sync.h"
#include "platform/base/Time.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Menu.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"
#include "platform/window/ModalState.h"
#include "platform/window/ScrollBar.h"
#include "platform/window/TrackLoop.h"
#include "platform/window/Wheel.h"
#include "platform/window/WindowHost.h"

namespace {

struct Logged {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Logged> g_log;
int g_captionHeight = 0;  // the procedure answers HTCAPTION above this many pixels

LRESULT Recorder(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  g_log.push_back({hwnd, message, wParam, lParam});
  if (message == WM_NCHITTEST && g_captionHeight > 0) {
    RECT wr;
    GetWindowRect(hwnd, &wr);
    if (static_cast<SHORT>(HIWORD(lParam)) < wr.top + g_captionHeight) return HTCAPTION;
  }
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r{0, 0, 1000, 1000};
    FillSolidRect(dc, &r, RGB(0, 128, 0));
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

void Register(const char* name, UINT style) {
  WNDCLASS wc;
  if (GetClassInfo(nullptr, name, &wc)) return;
  wc.lpfnWndProc = Recorder;
  wc.lpszClassName = name;
  wc.style = style;
  RegisterClass(&wc);
}

// Runs the loop until the queue is empty, translating and dispatching.
void Drain() {
  MSG m;
  for (int i = 0; i < 5; ++i) {
    QApplication::processEvents();
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
}

std::vector<Logged> Only(UINT a, UINT b = 0, UINT c = 0, UINT d = 0) {
  std::vector<Logged> r;
  for (auto& l : g_log)
    if (l.message == a || (b && l.message == b) || (c && l.message == c) || (d && l.message == d)) r.push_back(l);
  return r;
}

class QtHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtHost();
    Register("KHostPlain", 0);
    Register("KHostDbl", CS_DBLCLKS);
    g_captionHeight = 0;
    Drain();
    g_log.clear();
  }
  void TearDown() override {
    for (HWND h : made_)
      if (IsWindow(h)) DestroyWindow(h);
    Drain();
  }
  HWND Make(const char* cls, DWORD style, HWND parent, RECT r) {
    HWND h = CreateWindowEx(0, cls, "w", style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                            reinterpret_cast<HMENU>(7), nullptr, nullptr);
    made_.push_back(h);
    return h;
  }
  static void Press(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton b = Qt::LeftButton,
                    Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(b);
    if (type == QEvent::MouseMove) held = Qt::NoButton;
    QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), type == QEvent::MouseMove ? Qt::NoButton : b,
                  held, mods);
    QApplication::sendEvent(w, &e);
  }
  static void Key(QWidget* w, QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text) {
    QKeyEvent e(type, key, mods, text);
    QApplication::sendEvent(w, &e);
  }
  std::vector<HWND> made_;
};

TEST_F(QtHostTest, EveryWindowHasAWidgetThatFollowsIt) {
  HWND top = Make("KHostPlain", WS_POPUP | WS_VISIBLE, nullptr, RECT{10, 20, 210, 120});
  HWND child = Make("KHostPlain", WS_CHILD | WS_VISIBLE | WS_BORDER, top, RECT{5, 6, 55, 46});
  QWidget* tw = WidgetOfWindow(top);
  QWidget* cw = WidgetOfWindow(child);
  ASSERT_NE(tw, nullptr);
  ASSERT_NE(cw, nullptr);
  EXPECT_EQ(cw->parentWidget(), tw);
  EXPECT_EQ(tw->geometry(), QRect(10, 20, 200, 100));
  EXPECT_EQ(cw->geometry(), QRect(5, 6, 50, 40));
  EXPECT_TRUE(tw->isVisible());
  MoveWindow(child, 15, 16, 30, 20, TRUE);
  EXPECT_EQ(cw->geometry(), QRect(15, 16, 30, 20));
  ShowWindow(child, SW_HIDE);
  EXPECT_FALSE(cw->isVisible());
  DestroyWindow(top);
  EXPECT_EQ(WidgetOfWindow(top), nullptr);
  EXPECT_EQ(WidgetOfWindow(child), nullptr);
}

// A title that names a file shows its name as the file system holds it,
// whatever the script; a byte that is not UTF-8 shows as the replacement mark.
TEST_F(QtHostTest, ATitleShowsAFileNameAsTheFileSystemHoldsIt) {
  HWND top = Make("KHostPlain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, RECT{10, 20, 210, 120});
  const struct {
    std::string name;  // on disk
    QString shown;
  } cases[] = {
      {"plan.qnp", QStringLiteral("plan.qnp")},
      {"Pr\u00fcfung \u00e4.qnp", QString::fromUtf8("Pr\u00fcfung \u00e4.qnp")},
      {"\u65e5\u672c.qnp", QString::fromUtf8("\u65e5\u672c.qnp")},
      {"Pr\u00fcfung-\u65e5\u672c-\U0001F600.qnp", QString::fromUtf8("Pr\u00fcfung-\u65e5\u672c-\U0001F600.qnp")},
      {"a\xFF.qnp", QString::fromUtf8("a\uFFFD.qnp")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CString title = PathFileName(PathFromSystem("/tmp/" + c.name)) + " - Kestrune";
    SetWindowText(top, title);
    Drain();
    EXPECT_EQ(WidgetOfWindow(top)->windowTitle(), c.shown + QStringLiteral(" - Kestrune"));
    EXPECT_EQ(GetWindowTextString(top), title);
  }
}

TEST_F(QtHostTest, PaintedSurfaceIsWhatTheWidgetShows) {
  HWND top = Make("KHostPlain", WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 40, 30});
  Drain();
  QImage shown = WidgetOfWindow(top)->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), QSize(40, 30));
  EXPECT_EQ(shown.pixel(20, 15) & 0xFFFFFF, 0x008000u);
}

// A window that fills itself with the colour kept in its user data.
LRESULT Coloured(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    FillSolidRect(dc, &r, static_cast<COLORREF>(GetWindowLongPtr(hwnd, GWLP_USERDATA)));
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// What Qt shows of a window and its children is what the window core
// composes: children stacked as the core stacks them, hidden as it hides
// them, clipped to their parent's client area.
TEST_F(QtHostTest, TheWidgetsShowWhatTheWindowCoreComposes) {
  WNDCLASS wc{};
  if (!GetClassInfo(nullptr, "KHostColoured", &wc)) {
    wc.lpfnWndProc = Coloured;
    wc.lpszClassName = "KHostColoured";
    RegisterClass(&wc);
  }
  struct Child {
    RECT rect;
    COLORREF colour;
    bool visible;
  };
  const struct {
    const char* what;
    DWORD parentStyle;
    std::vector<Child> children;
    // The parent shown only after its children are made (a property page
    // at its first showing); the last child brought to the top.
    bool showParentLater;
    bool lastOnTop;
  } cases[] = {
      {"a later child lies under an earlier one", WS_CHILD,
       {{{10, 10, 60, 50}, RGB(255, 0, 0), true}, {{30, 30, 90, 70}, RGB(0, 0, 255), true}}, false, false},
      {"a child brought to the top covers the others", WS_CHILD,
       {{{10, 10, 60, 50}, RGB(255, 0, 0), true}, {{30, 30, 90, 70}, RGB(0, 0, 255), true}}, false, true},
      {"a child never shown stays hidden when its parent shows", WS_CHILD,
       {{{10, 10, 60, 50}, RGB(255, 0, 0), true}, {{0, 0, 100, 80}, RGB(255, 255, 255), false}}, true, false},
      {"a child over its parent's border is clipped to the client area", WS_CHILD | WS_BORDER | WS_VSCROLL,
       {{{-5, -5, 120, 90}, RGB(255, 0, 0), true}}, false, false},
      {"a child of no width shows nothing", WS_CHILD,
       {{{20, 0, 20, 80}, RGB(255, 0, 0), true}}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HWND top = Make("KHostColoured", WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 140, 110});
    SetWindowLongPtr(top, GWLP_USERDATA, RGB(0, 128, 0));
    HWND parent =
        Make("KHostColoured", c.parentStyle | (c.showParentLater ? 0 : WS_VISIBLE), top, RECT{10, 10, 130, 100});
    SetWindowLongPtr(parent, GWLP_USERDATA, RGB(255, 255, 0));
    std::vector<HWND> kids;
    for (const Child& k : c.children) {
      HWND h = Make("KHostColoured", WS_CHILD | (k.visible ? WS_VISIBLE : 0), parent, k.rect);
      SetWindowLongPtr(h, GWLP_USERDATA, static_cast<LONG_PTR>(k.colour));
      kids.push_back(h);
    }
    if (c.showParentLater) ShowWindow(parent, SW_SHOW);
    if (c.lastOnTop) SetWindowPos(kids.back(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Drain();
    const QImage composed = ComposeWindow(top);
    const QImage shown = WidgetOfWindow(top)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), composed.size());
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        if ((shown.pixel(x, y) & 0xFFFFFF) != (composed.pixel(x, y) & 0xFFFFFF)) ++differing;
    EXPECT_EQ(differing, 0);
    DestroyWindow(top);
    Drain();
  }
}

// The raw pixel of a surface: 0 where its memory was given back (everything
// drawn is opaque).
unsigned RawPixel(HWND hwnd, int x, int y) {
  const QImage* s = WindowSurface(hwnd);
  return reinterpret_cast<const unsigned*>(s->constScanLine(y))[x];
}

// Whether the memory at p lies in a mapping the kernel may not make huge pages of.
bool KeptOutOfHugePages(const void* p) {
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  std::ifstream maps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(maps, line)) {
    unsigned long from = 0, to = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx", &from, &to) == 2) {
      inside = from <= at && at < to;  // a mapping's first line
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return (line + " ").find(" nh ") != std::string::npos;
    }
  }
  return false;
}

// What children cover whole rows of is never shown: a large window keeps no
// memory for it, and draws it again when it shows.
TEST_F(QtHostTest, RowsThatChildrenCoverKeepNoMemoryAndAreDrawnAgainWhenUncovered) {
  WNDCLASS wc{};
  if (!GetClassInfo(nullptr, "KHostColoured", &wc)) {
    wc.lpfnWndProc = Coloured;
    wc.lpszClassName = "KHostColoured";
    RegisterClass(&wc);
  }
  auto coloured = [&](DWORD style, HWND parent, RECT r, COLORREF c) {
    HWND h = Make("KHostColoured", style, parent, r);
    SetWindowLongPtr(h, GWLP_USERDATA, static_cast<LONG_PTR>(c));
    return h;
  };
  auto same = [](HWND top) {
    const QImage composed = ComposeWindow(top);
    const QImage shown = WidgetOfWindow(top)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        if ((shown.pixel(x, y) & 0xFFFFFF) != (composed.pixel(x, y) & 0xFFFFFF)) ++differing;
    return shown.size() == composed.size() && differing == 0;
  };
  const unsigned green = 0xFF008000u;
  HWND top = coloured(WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 600, 500}, RGB(0, 128, 0));
  HWND across = coloured(WS_CHILD | WS_VISIBLE, top, RECT{0, 100, 600, 400}, RGB(0, 0, 255));
  HWND part = coloured(WS_CHILD | WS_VISIBLE, top, RECT{0, 400, 300, 450}, RGB(255, 0, 0));
  RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Drain();
  ASSERT_TRUE(HasOwnSurfaceMemory(top));
  EXPECT_EQ(RawPixel(top, 10, 50), green);
  EXPECT_EQ(RawPixel(top, 10, 110), 0u) << "covered from edge to edge";
  EXPECT_EQ(RawPixel(top, 590, 390), 0u);
  EXPECT_EQ(RawPixel(top, 10, 420), green) << "covered in part";
  EXPECT_EQ(RawPixel(top, 590, 420), green);
  EXPECT_TRUE(same(top));
  // And they stay given back: the kernel does not merge them into a huge page again.
  EXPECT_TRUE(KeptOutOfHugePages(&reinterpret_cast<const unsigned*>(WindowSurface(top)->constScanLine(300))[0]));

  // Uncovered, the rows are the window's own again, before and after it draws them.
  ShowWindow(across, SW_HIDE);
  EXPECT_EQ(RawPixel(top, 10, 110), 0xFFFFFFFFu);
  Drain();
  EXPECT_EQ(RawPixel(top, 10, 110), green);
  EXPECT_EQ(RawPixel(top, 590, 390), green);
  EXPECT_TRUE(same(top));

  // A child moved over them gives them back again; one moved away leaves them drawn.
  MoveWindow(part, 0, 150, 600, 200, TRUE);
  Drain();
  EXPECT_EQ(RawPixel(top, 10, 200), 0u);
  EXPECT_EQ(RawPixel(top, 10, 420), green);
  MoveWindow(part, 0, 0, 600, 40, TRUE);
  Drain();
  EXPECT_EQ(RawPixel(top, 10, 200), green);
  EXPECT_TRUE(same(top));

  // A shaped child does not cover its whole rectangle.
  MoveWindow(part, 0, 150, 600, 200, TRUE);
  Drain();
  EXPECT_EQ(RawPixel(top, 10, 200), 0u);
  SetWindowRgn(part, CreateRectRgn(0, 0, 300, 200), TRUE);
  Drain();
  EXPECT_EQ(RawPixel(top, 590, 200), green);
  EXPECT_TRUE(same(top));

  // Going, a child gives its rows back to the window.
  SetWindowRgn(part, nullptr, TRUE);
  Drain();
  EXPECT_EQ(RawPixel(top, 10, 200), 0u);
  DestroyWindow(part);
  Drain();
  EXPECT_EQ(RawPixel(top, 10, 200), green);
  EXPECT_TRUE(same(top));
  DestroyWindow(top);
  Drain();
}

TEST_F(QtHostTest, MouseButtonsBecomeSetCursorAndClientMessages) {
  HWND top = Make("KHostPlain", WS_POPUP | WS_VISIBLE | WS_BORDER, nullptr, RECT{100, 100, 300, 200});
  Drain();
  g_log.clear();
  QWidget* w = WidgetOfWindow(top);
  Press(w, QEvent::MouseButtonPress, QPoint(11, 21), Qt::LeftButton, Qt::ShiftModifier);
  Press(w, QEvent::MouseButtonRelease, QPoint(11, 21));
  Drain();
  auto seq = Only(WM_SETCURSOR, WM_LBUTTONDOWN, WM_LBUTTONUP);
  ASSERT_EQ(seq.size(), 3u);
  EXPECT_EQ(seq[0].message, WM_SETCURSOR);
  EXPECT_EQ(seq[0].lParam, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  EXPECT_EQ(seq[1].message, WM_LBUTTONDOWN);
  EXPECT_EQ(seq[1].lParam, MAKELPARAM(10, 20));  // client coordinates inside the border
  EXPECT_EQ(seq[1].wParam, MK_LBUTTON | MK_SHIFT);
  EXPECT_EQ(seq[2].message, WM_LBUTTONUP);
  EXPECT_EQ(seq[2].wParam, 0u);
  POINT cursor;
  GetCursorPos(&cursor);
  EXPECT_EQ(cursor.x, 111);
  EXPECT_EQ(cursor.y, 121);
}

// While a modal dialog is up, a window outside it (a floating bar) takes no
// click: the click goes nowhere, and the dialog keeps the activation; the
// dialog's own windows (its dropped list) and the dialog take clicks.
TEST_F(QtHostTest, WhileAModalDialogIsUpOnlyItsOwnWindowsTakeClicks) {
  HWND frame = CreateWindowEx(WS_EX_APPWINDOW, "KHostPlain", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400,
                              300, nullptr, nullptr, nullptr, nullptr);
  made_.push_back(frame);
  HWND floating = Make("KHostPlain", WS_POPUP | WS_VISIBLE, frame, RECT{420, 0, 520, 40});
  HWND dialog = CreateWindowEx(WS_EX_APPWINDOW, "KHostPlain", "dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU, 50, 50, 200, 100,
                               frame, nullptr, nullptr, nullptr);
  made_.push_back(dialog);
  HWND list = Make("KHostPlain", WS_POPUP | WS_VISIBLE, dialog, RECT{60, 160, 160, 220});
  EnableWindow(frame, FALSE);
  ShowWindow(dialog, SW_SHOW);
  Drain();
  ASSERT_EQ(QApplication::activeModalWidget(), WidgetOfWindow(dialog));
  const struct {
    const char* what;
    HWND target;
    bool takes;
  } cases[] = {
      {"a floating bar takes no click", floating, false},
      {"the dialog's dropped list does", list, true},
      {"the dialog does", dialog, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_log.clear();
    QWidget* w = WidgetOfWindow(c.target);
    Press(w, QEvent::MouseButtonPress, QPoint(5, 5));
    Press(w, QEvent::MouseButtonRelease, QPoint(5, 5));
    Drain();
    const auto clicks = Only(WM_LBUTTONDOWN, WM_MOUSEACTIVATE);
    EXPECT_EQ(!clicks.empty(), c.takes);
    if (!c.takes) {
      EXPECT_EQ(GetActiveWindow(), dialog);
    }
    SetActiveWindow(dialog);
  }
  EnableWindow(frame, TRUE);
}

// A window a modal loop holds takes no keyboard from the desktop once the
// modal window has it: were the window manager (or Qt, for a click) to focus
// it, the keys typed until the modal window had the keyboard back would reach
// the blocked window and be lost. When the loop ends, each takes it again.
TEST_F(QtHostTest, WindowsAModalLoopHoldsTakeNoKeyboardUntilItEnds) {
  HWND frame = CreateWindowEx(WS_EX_APPWINDOW, "KHostPlain", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400,
                              300, nullptr, nullptr, nullptr, nullptr);
  made_.push_back(frame);
  HWND floating = Make("KHostPlain", WS_POPUP | WS_VISIBLE, frame, RECT{420, 0, 520, 40});
  HWND other = CreateWindowEx(0, "KHostPlain", "other dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 420,
                              60, 120, 80, frame, nullptr, nullptr, nullptr);
  made_.push_back(other);
  HWND dialog = CreateWindowEx(0, "KHostPlain", "dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU, 50, 50, 200, 100, frame,
                               nullptr, nullptr, nullptr);
  made_.push_back(dialog);
  HWND dropped = CreateWindowEx(WS_EX_TOOLWINDOW, "KHostPlain", "", WS_POPUP | WS_VISIBLE, 60, 160, 100, 60, dialog,
                                nullptr, nullptr, nullptr);
  made_.push_back(dropped);
  Drain();
  const struct {
    const char* what;
    HWND hwnd;
    bool held;    // refuses the keyboard while the loop runs
    bool always;  // refuses it anyway (a dropped list)
  } cases[] = {
      {"the main window", frame, true, false},
      {"its floating bar", floating, true, false},
      {"another of its dialogs", other, true, false},
      {"the modal window", dialog, false, false},
      {"the modal window's dropped list", dropped, false, true},
  };
  const auto refuses = [](HWND hwnd) {
    QWidget* w = WidgetOfWindow(hwnd);
    const bool widget = w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
    // What the window manager reads: the native window's flags say the same.
    EXPECT_TRUE(!w->windowHandle() || w->windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus) == widget);
    return widget;
  };
  SetActiveWindow(frame);
  WidgetOfWindow(frame)->activateWindow();
  Drain();
  ASSERT_EQ(QApplication::activeWindow(), WidgetOfWindow(frame));
  {
    CModalState modal(dialog, frame, "the test's dialog");
    // Until the modal window has the keyboard, the window that has it keeps
    // taking it: a window manager gives a new window no keyboard while the
    // focused one refuses it, and shows the new one under it.
    EXPECT_FALSE(refuses(frame));
    ShowWindow(dialog, SW_SHOW);
    modal.Activate();
    Drain();
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(refuses(c.hwnd), c.held || c.always);
    }
  }
  Drain();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", after the loop");
    EXPECT_EQ(refuses(c.hwnd), c.always);
  }
  EXPECT_EQ(GetActiveWindow(), frame);
}

// Hot tracking ends when the pointer leaves the program's windows: the host
// tells the window core when a top-level window is left. Moving from a child
// into its parent is told by the parent's own mouse moves.
TEST_F(QtHostTest, LeavingATopLevelWindowEndsLeaveTracking) {
  HWND top = Make("KHostPlain", WS_POPUP | WS_VISIBLE, nullptr, RECT{100, 100, 300, 200});
  HWND child = Make("KHostPlain", WS_CHILD | WS_VISIBLE, top, RECT{10, 10, 60, 40});
  Drain();
  const struct {
    const char* what;
    HWND left;
    size_t leaves;
  } cases[] = {
      {"the child is left for its parent", child, 0},
      {"the top-level window is left", top, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TRACKMOUSEEVENT track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = child;
    ASSERT_TRUE(TrackMouseEvent(&track));
    g_log.clear();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(WidgetOfWindow(c.left), &leave);
    Drain();
    const auto seen = Only(WM_MOUSELEAVE);
    ASSERT_EQ(seen.size(), c.leaves);
    if (c.leaves) {
      EXPECT_EQ(seen[0].hwnd, child);
    }
    track.dwFlags = TME_LEAVE | TME_CANCEL;
    TrackMouseEvent(&track);
  }
}

// A move the display sent to a window that went meanwhile (a dialog closed
// under the moving pointer) reaches no window: the enter into the window now
// under the pointer says where it is, else the program keeps the old place
// until the pointer moves again.
TEST_F(QtHostTest, ThePointerEnteringAWindowIsWhereTheProgramSeesIt) {
  HWND top = Make("KHostPlain", WS_POPUP | WS_VISIBLE, nullptr, RECT{100, 100, 300, 200});
  Drain();
  QWidget* w = WidgetOfWindow(top);
  Press(w, QEvent::MouseMove, QPoint(5, 5));
  Drain();
  POINT cursor{};
  GetCursorPos(&cursor);
  ASSERT_EQ(cursor.x, 105);
  ASSERT_EQ(cursor.y, 105);
  QEnterEvent enter(QPointF(41, 52), QPointF(41, 52), QPointF(w->mapToGlobal(QPoint(41, 52))));
  QApplication::sendEvent(w, &enter);
  Drain();
  GetCursorPos(&cursor);
  EXPECT_EQ(cursor.x, 141);
  EXPECT_EQ(cursor.y, 152);
}

// The display's double click stands for a second press. A popup menu, or a
// window that may take the activation (a popup, a dialog), that came up and
// went since the first press makes it a press of its own, on the client area
// and on the frame alike; a tip, or a list the first click dropped (a tool
// window, never activated), leaves the double click as it is.
TEST_F(QtHostTest, DoubleClicksNeedTheClassStyleAndNoMenuOrPopupShownBetween) {
  Register(MENU_POPUP_CLASS, 0);
  Register(TOOLTIPS_CLASS, 0);
  struct Case {
    const char* cls;
    bool caption;
    const char* between;
    DWORD betweenEx;
    UINT expected;
  } cases[] = {{"KHostDbl", false, nullptr, 0, WM_LBUTTONDBLCLK},
               {"KHostPlain", false, nullptr, 0, WM_LBUTTONDOWN},
               {"KHostDbl", false, MENU_POPUP_CLASS, WS_EX_TOOLWINDOW, WM_LBUTTONDOWN},
               {"KHostDbl", false, "KHostPlain", 0, WM_LBUTTONDOWN},
               {"KHostDbl", false, "KHostPlain", WS_EX_TOOLWINDOW, WM_LBUTTONDBLCLK},
               {"KHostDbl", false, TOOLTIPS_CLASS, 0, WM_LBUTTONDBLCLK},
               {"KHostPlain", true, nullptr, 0, WM_NCLBUTTONDBLCLK},
               {"KHostPlain", true, "KHostPlain", 0, WM_NCLBUTTONDOWN},
               {"KHostPlain", true, "KHostPlain", WS_EX_TOOLWINDOW, WM_NCLBUTTONDBLCLK}};
  for (auto& c : cases) {
    const std::string what = std::string(c.cls) + (c.caption ? " caption" : "") + ", shown between: " +
                             (c.between ? c.between : "none") + (c.betweenEx ? " (tool window)" : "");
    g_captionHeight = c.caption ? 20 : 0;
    HWND h = Make(c.cls, WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 50, 50});
    Drain();
    g_log.clear();
    QWidget* w = WidgetOfWindow(h);
    Press(w, QEvent::MouseButtonPress, QPoint(5, 5));
    Press(w, QEvent::MouseButtonRelease, QPoint(5, 5));
    Drain();
    if (c.between) {
      HWND shown = CreateWindowEx(c.betweenEx, c.between, "", WS_POPUP | WS_VISIBLE, 100, 100, 50, 50, nullptr,
                                  nullptr, nullptr, nullptr);
      Drain();
      DestroyWindow(shown);
      Drain();
    }
    Press(w, QEvent::MouseButtonDblClick, QPoint(5, 5));
    Press(w, QEvent::MouseButtonRelease, QPoint(5, 5));
    Drain();
    auto seq = c.caption ? Only(WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK) : Only(WM_LBUTTONDOWN, WM_LBUTTONDBLCLK);
    ASSERT_EQ(seq.size(), 2u) << what;
    EXPECT_EQ(seq[0].message, static_cast<UINT>(c.caption ? WM_NCLBUTTONDOWN : WM_LBUTTONDOWN)) << what;
    EXPECT_EQ(seq[1].message, c.expected) << what;
    DestroyWindow(h);
  }
}

// A button that opens a popup on its press, as a toolbar's chevron does; the
// popup closes when it loses the activation.
HWND g_popup = nullptr;
int g_popupsOpened = 0;

LRESULT ClosingPopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE) DestroyWindow(hwnd);
  if (message == WM_DESTROY && hwnd == g_popup) g_popup = nullptr;
  return Recorder(hwnd, message, wParam, lParam);
}

LRESULT OpenerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN && !g_popup) {
    g_popup = CreateWindowEx(0, "KHostClosing", "", WS_POPUP | WS_VISIBLE, 300, 300, 60, 60, hwnd, nullptr, nullptr,
                             nullptr);
    ++g_popupsOpened;
  }
  return Recorder(hwnd, message, wParam, lParam);
}

// A double click on such a button closes the popup its first press opened (the
// second press takes the activation back) and opens it anew, whether the
// program took in the first click before the second came or, busy, took in
// both at once; a key typed after it comes after it.
TEST_F(QtHostTest, APressActsOnWhatThePressBeforeItDidHoweverLateTheProgramTakesThemIn) {
  WNDCLASS wc{};
  if (!GetClassInfo(nullptr, "KHostOpener", &wc)) {
    wc.lpfnWndProc = OpenerProc;
    wc.lpszClassName = "KHostOpener";
    wc.style = CS_DBLCLKS;
    RegisterClass(&wc);
    wc.lpfnWndProc = ClosingPopupProc;
    wc.lpszClassName = "KHostClosing";
    wc.style = 0;
    RegisterClass(&wc);
  }
  for (const bool atOnce : {false, true}) {
    const char* what = atOnce ? "taken in at once" : "taken in one by one";
    HWND top = Make("KHostOpener", WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 100, 100});
    SetActiveWindow(top);
    Drain();
    g_log.clear();
    g_popupsOpened = 0;
    QWidget* w = WidgetOfWindow(top);
    Press(w, QEvent::MouseButtonPress, QPoint(5, 5));
    Press(w, QEvent::MouseButtonRelease, QPoint(5, 5));
    if (!atOnce) {
      Drain();
      ASSERT_TRUE(g_popup) << what;
    }
    Press(w, QEvent::MouseButtonDblClick, QPoint(5, 5));
    Press(w, QEvent::MouseButtonRelease, QPoint(5, 5));
    Key(w, QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    Drain();
    auto presses = Only(WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_KEYDOWN);
    ASSERT_EQ(presses.size(), 5u) << what;
    EXPECT_EQ(presses[2].message, static_cast<UINT>(WM_LBUTTONDOWN))
        << what << ": the popup that came between makes the second press one of its own";
    EXPECT_EQ(presses[4].message, static_cast<UINT>(WM_KEYDOWN)) << what << ": the key comes last";
    EXPECT_EQ(Only(WM_MOUSEACTIVATE).size(), 2u) << what << ": each press asks for the activation";
    EXPECT_EQ(g_popupsOpened, 2) << what;
    EXPECT_TRUE(g_popup && IsWindow(g_popup)) << what << ": the popup is open after the double click";
    EXPECT_EQ(GetActiveWindow(), g_popup) << what;
    DestroyWindow(top);
    Drain();
    g_popup = nullptr;
  }
}

TEST_F(QtHostTest, HitTestAnswersDriveNonClientMessagesForACaptionClick) {
  g_captionHeight = 20;
  HWND top = Make("KHostPlain", WS_POPUP | WS_VISIBLE, nullptr, RECT{200, 150, 400, 300});
  Drain();
  g_log.clear();
  QWidget* w = WidgetOfWindow(top);
  Press(w, QEvent::MouseButtonPress, QPoint(50, 10));
  Press(w, QEvent::MouseButtonRelease, QPoint(50, 10));
  Press(w, QEvent::MouseButtonDblClick, QPoint(50, 10));
  Press(w, QEvent::MouseButtonPress, QPoint(50, 40));
  Drain();
  auto seq = Only(WM_NCLBUTTONDOWN, WM_NCLBUTTONUP, WM_NCLBUTTONDBLCLK, WM_LBUTTONDOWN);
  // The button-up ends the move loop that the caption press started, which takes it.
  ASSERT_EQ(seq.size(), 3u);
  EXPECT_EQ(seq[0].message, WM_NCLBUTTONDOWN);
  EXPECT_EQ(seq[0].wParam, static_cast<WPARAM>(HTCAPTION));
  EXPECT_EQ(seq[0].lParam, MAKELPARAM(250, 160));  // screen coordinates
  EXPECT_EQ(seq[1].message, WM_NCLBUTTONDBLCLK);  // even without CS_DBLCLKS
  EXPECT_EQ(seq[2].message, WM_LBUTTONDOWN);
  EXPECT_EQ(seq[2].lParam, MAKELPARAM(50, 40));
  EXPECT_EQ(Only(WM_ENTERSIZEMOVE).size(), 1u);
}

TEST_F(QtHostTest, CaptureSendsEverythingToTheCapturingWindow) {
  HWND top = Make("KHostPlain", WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 100, 100});
  HWND a = Make("KHostPlain", WS_CHILD | WS_VISIBLE, top, RECT{0, 0, 50, 100});
  HWND b = Make("KHostPlain", WS_CHILD | WS_VISIBLE, top, RECT{50, 0, 100, 100});
  Drain();
  SetCapture(a);
  g_log.clear();
  Press(WidgetOfWindow(b), QEvent::MouseMove, QPoint(10, 10));
  Drain();
  auto seq = Only(WM_MOUSEMOVE);
  ASSERT_EQ(seq.size(), 1u);
  EXPECT_EQ(seq[0].hwnd, a);
  EXPECT_EQ(seq[0].lParam, MAKELPARAM(60, 10));  // in a's client coordinates
  ReleaseCapture();
  g_log.clear();
  Press(WidgetOfWindow(b), QEvent::MouseMove, QPoint(10, 10));
  Drain();
  seq = Only(WM_MOUSEMOVE);
  ASSERT_EQ(seq.size(), 1u);
  EXPECT_EQ(seq[0].hwnd, b);
}

// A pop-up shown without the activation (a picker dropped from a window that closes when it loses
// the activation) takes its clicks while it holds the capture, and neither the press nor the window
// manager activates it; one shown with the activation may be given the keyboard.
TEST_F(QtHostTest, APopupShownWithoutTheActivationStaysInactiveThroughItsClicks) {
  HWND top = Make("KHostPlain", WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 200, 200});
  SetActiveWindow(top);
  HWND picker = CreateWindowEx(0, "KHostPlain", "", WS_POPUP, 20, 20, 80, 80, top, nullptr, nullptr, nullptr);
  made_.push_back(picker);
  ShowWindow(picker, SW_SHOWNA);
  SetCapture(picker);
  Drain();
  ASSERT_EQ(GetActiveWindow(), top);
  EXPECT_TRUE(WidgetOfWindow(picker)->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
      << "the window manager may not give it the keyboard";
  g_log.clear();
  Press(WidgetOfWindow(picker), QEvent::MouseButtonPress, QPoint(10, 10));
  Press(WidgetOfWindow(picker), QEvent::MouseButtonRelease, QPoint(10, 10));
  Drain();
  EXPECT_EQ(GetActiveWindow(), top) << "the press the capture took activated the pop-up";
  EXPECT_TRUE(Only(WM_MOUSEACTIVATE).empty());
  const auto clicks = Only(WM_LBUTTONDOWN, WM_LBUTTONUP);
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[0].hwnd, picker);
  ReleaseCapture();

  HWND shown = CreateWindowEx(0, "KHostPlain", "", WS_POPUP, 20, 20, 80, 80, top, nullptr, nullptr, nullptr);
  made_.push_back(shown);
  ShowWindow(shown, SW_SHOW);
  Drain();
  EXPECT_EQ(GetActiveWindow(), shown);
  EXPECT_FALSE(WidgetOfWindow(shown)->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
}

// The wheel goes to the window under the pointer, in WHEEL_DELTA units as Qt
// gives them (parts of a notch too); the horizontal wheel becomes
// WM_MOUSEHWHEEL, positive to the right; Shift rides along. The lines a
// notch are the desktop's, as Qt knows them.
TEST_F(QtHostTest, TheWheelGoesToTheWindowUnderThePointerAtTheDesktopsLines) {
  HWND top = Make("KHostPlain", WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 100, 100});
  Make("KHostPlain", WS_CHILD | WS_VISIBLE, top, RECT{0, 0, 50, 100});
  HWND b = Make("KHostPlain", WS_CHILD | WS_VISIBLE, top, RECT{50, 0, 100, 100});
  Drain();
  struct Case {
    QPoint angle;
    Qt::KeyboardModifiers mods;
    UINT message;
    int delta;
    WPARAM keys;
  } cases[] = {
      {QPoint(0, -120), Qt::NoModifier, WM_MOUSEWHEEL, -120, 0},
      {QPoint(0, 15), Qt::NoModifier, WM_MOUSEWHEEL, 15, 0},
      {QPoint(0, 120), Qt::ShiftModifier, WM_MOUSEWHEEL, 120, MK_SHIFT},
      {QPoint(-120, 0), Qt::NoModifier, WM_MOUSEHWHEEL, 120, 0},
  };
  QWidget* widget = WidgetOfWindow(top);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle.x() << "," << c.angle.y());
    g_log.clear();
    const QPointF local(70, 40);
    QWheelEvent e(local, widget->mapToGlobal(local), QPoint(), c.angle, Qt::NoButton, c.mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &e);
    Drain();
    auto seq = Only(WM_MOUSEWHEEL, WM_MOUSEHWHEEL);
    ASSERT_FALSE(seq.empty());
    EXPECT_EQ(seq[0].hwnd, b);
    EXPECT_EQ(seq[0].message, c.message);
    EXPECT_EQ(static_cast<SHORT>(HIWORD(seq[0].wParam)), c.delta);
    EXPECT_EQ(LOWORD(seq[0].wParam), c.keys);
    EXPECT_EQ(seq[0].lParam, MAKELPARAM(70, 40));  // the screen point
  }
  const int saved = QApplication::wheelScrollLines();
  for (int desktop : {5, 1}) {
    QApplication::setWheelScrollLines(desktop);
    UINT lines = 0;
    EXPECT_TRUE(SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
    EXPECT_EQ(lines, static_cast<UINT>(desktop));
    EXPECT_EQ(GetWheelScrollLines(), static_cast<UINT>(desktop));
  }
  QApplication::setWheelScrollLines(saved);
}

TEST_F(QtHostTest, KeysBecomeVirtualKeysAndCharacters) {
  HWND top = Make("KHostPlain", WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 50, 50});
  Drain();
  SetFocus(top);
  QWidget* w = WidgetOfWindow(top);
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    const char* text;
    UINT down;
    WPARAM vk;
    UINT charMsg;
    WPARAM ch;
    bool extended;
  } cases[] = {
      {Qt::Key_A, Qt::NoModifier, "a", WM_KEYDOWN, 'A', WM_CHAR, 'a', false},
      {Qt::Key_A, Qt::ShiftModifier, "A", WM_KEYDOWN, 'A', WM_CHAR, 'A', false},
      {Qt::Key_C, Qt::ControlModifier, "\x03", WM_KEYDOWN, 'C', WM_CHAR, 3, false},
      {Qt::Key_F, Qt::AltModifier, "f", WM_SYSKEYDOWN, 'F', WM_SYSCHAR, 'f', false},
      {Qt::Key_Return, Qt::NoModifier, "\r", WM_KEYDOWN, VK_RETURN, WM_CHAR, 13, false},
      {Qt::Key_Backspace, Qt::NoModifier, "\b", WM_KEYDOWN, VK_BACK, WM_CHAR, 8, false},
      {Qt::Key_Tab, Qt::NoModifier, "\t", WM_KEYDOWN, VK_TAB, WM_CHAR, 9, false},
      {Qt::Key_Escape, Qt::NoModifier, "\x1b", WM_KEYDOWN, VK_ESCAPE, WM_CHAR, 27, false},
      {Qt::Key_Left, Qt::NoModifier, "", WM_KEYDOWN, VK_LEFT, 0, 0, true},
      {Qt::Key_Delete, Qt::NoModifier, "\x7f", WM_KEYDOWN, VK_DELETE, 0, 0, true},
      {Qt::Key_F2, Qt::NoModifier, "", WM_KEYDOWN, VK_F1 + 1, 0, 0, false},
      {Qt::Key_5, Qt::KeypadModifier, "5", WM_KEYDOWN, VK_NUMPAD0 + 5, WM_CHAR, '5', false},
      {Qt::Key_Semicolon, Qt::NoModifier, ";", WM_KEYDOWN, VK_OEM_1, WM_CHAR, ';', false},
      {Qt::Key_Eacute, Qt::NoModifier, "\xc3\xa9", WM_KEYDOWN, 0, 0, 0, false},
  };
  for (auto& c : cases) {
    g_log.clear();
    Key(w, QEvent::KeyPress, c.key, c.mods, QString::fromUtf8(c.text));
    Key(w, QEvent::KeyRelease, c.key, c.mods, QString::fromUtf8(c.text));
    Drain();
    auto downs = Only(WM_KEYDOWN, WM_SYSKEYDOWN);
    auto ups = Only(WM_KEYUP, WM_SYSKEYUP);
    auto chars = Only(WM_CHAR, WM_SYSCHAR);
    if (c.vk == 0) {
      EXPECT_TRUE(downs.empty()) << c.key;  // no virtual key for it
      continue;
    }
    ASSERT_EQ(downs.size(), 1u) << c.key;
    EXPECT_EQ(downs[0].message, c.down) << c.key;
    EXPECT_EQ(downs[0].wParam, c.vk) << c.key;
    EXPECT_EQ(downs[0].lParam & 0xFFFF, 1) << c.key;
    EXPECT_EQ((downs[0].lParam >> 24) & 1, c.extended ? 1 : 0) << c.key;
    EXPECT_EQ((downs[0].lParam >> 29) & 1, c.down == WM_SYSKEYDOWN ? 1 : 0) << c.key;
    EXPECT_EQ((downs[0].lParam >> 30) & 3, 0) << c.key;
    ASSERT_EQ(ups.size(), 1u) << c.key;
    EXPECT_EQ((ups[0].lParam >> 30) & 3, 3) << c.key;  // previous state down, key released
    if (c.charMsg) {
      ASSERT_EQ(chars.size(), 1u) << c.key;
      EXPECT_EQ(chars[0].message, c.charMsg) << c.key;
      EXPECT_EQ(chars[0].wParam, c.ch) << c.key;
    } else {
      EXPECT_TRUE(chars.empty()) << c.key;
    }
  }
  // A character outside ASCII arrives as its Windows-1252 byte.
  g_log.clear();
  Key(w, QEvent::KeyPress, Qt::Key_E, Qt::NoModifier, QString::fromUtf8("\xc3\xa9"));
  Drain();
  auto chars = Only(WM_CHAR);
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(chars[0].wParam, 0xE9u);
}

TEST_F(QtHostTest, GetMessageRunsQtEventsSoAModalLoopEndsOnAPostFromQt) {
  HWND top = Make("KHostPlain", WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 50, 50});
  QTimer::singleShot(20, [top] { PostMessage(top, WM_USER + 1, 0, 0); });
  MSG m;
  int seen = 0;
  while (GetMessage(&m, nullptr, 0, 0)) {
    if (m.message == WM_USER + 1) break;
    DispatchMessage(&m);
    ++seen;
  }
  EXPECT_EQ(m.message, WM_USER + 1);
}

TEST_F(QtHostTest, WorkerPostsAndSendsWakeTheBlockedUserInterfaceThread) {
  HWND top = Make("KHostPlain", WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 50, 50});
  SetWindowText(top, "abc");
  Drain();
  std::atomic<LRESULT> sent{0};
  std::thread worker([&] {
    Sleep(30);
    sent = SendMessage(top, WM_GETTEXTLENGTH, 0, 0);
    PostMessage(top, WM_USER + 2, 0, 0);
  });
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0))
    if (m.message == WM_USER + 2) break;
  worker.join();
  EXPECT_EQ(sent, 3);
}

TEST_F(QtHostTest, TimersFireUnderTheHostLoop) {
  HWND top = Make("KHostPlain", WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 50, 50});
  SetTimer(top, 5, 15, nullptr);
  SetTimer(top, 6, 5, nullptr);
  std::vector<WPARAM> fired;
  MSG m;
  while (fired.size() < 2 && GetMessage(&m, nullptr, 0, 0)) {
    if (m.message == WM_TIMER) {
      fired.push_back(m.wParam);
      KillTimer(top, m.wParam);
    } else {
      DispatchMessage(&m);
    }
  }
  EXPECT_EQ(fired, (std::vector<WPARAM>{6, 5}));
}

TEST_F(QtHostTest, CloseFromTheWindowManagerBecomesSysCommandClose) {
  HWND top = Make("KHostPlain", WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 50, 50});
  Drain();
  WidgetOfWindow(top)->close();
  Drain();
  EXPECT_FALSE(IsWindow(top));
  auto seq = Only(WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY);
  ASSERT_EQ(seq.size(), 3u);
  EXPECT_EQ(seq[0].wParam & 0xFFF0, 0xF060u);
}

// What the window manager does to a window's state reaches its procedure as
// the system command, unless the window's style has no box for it: then the
// window is put back and its procedure hears nothing.
TEST_F(QtHostTest, TheWindowManagerMinimisesAndMaximisesOnlyWhatHasTheBox) {
  const DWORD dialog = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  const struct {
    const char* what;
    DWORD style;
    Qt::WindowState state;
    WPARAM command;  // 0: refused
  } cases[] = {
      {"a dialog is not minimised", dialog, Qt::WindowMinimized, 0},
      {"a dialog of one size is not maximised", dialog, Qt::WindowMaximized, 0},
      {"a window with a minimise box is", dialog | WS_MINIMIZEBOX, Qt::WindowMinimized, SC_MINIMIZE},
      {"a window with a maximise box is", dialog | WS_THICKFRAME | WS_MAXIMIZEBOX, Qt::WindowMaximized, SC_MAXIMIZE},
      // The desktop's convention: what it can size, it can maximise.
      {"a resizable dialog is", dialog | WS_THICKFRAME, Qt::WindowMaximized, SC_MAXIMIZE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Framed by the window manager, as dialogs and frames are.
    HWND top = CreateWindowEx(WS_EX_APPWINDOW, "KHostPlain", "w", c.style, 40, 40, 200, 120, nullptr, nullptr,
                              nullptr, nullptr);
    made_.push_back(top);
    Drain();
    g_log.clear();
    QWidget* w = WidgetOfWindow(top);
    w->setWindowState(c.state);
    Drain();
    const auto commands = Only(WM_SYSCOMMAND);
    if (c.command) {
      ASSERT_EQ(commands.size(), 1u);
      EXPECT_EQ(commands[0].wParam & 0xFFF0, c.command);
    } else {
      EXPECT_TRUE(commands.empty());
      EXPECT_FALSE(IsIconic(top));
      EXPECT_FALSE(IsZoomed(top));
      EXPECT_EQ(w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized), Qt::WindowNoState);
    }
    DestroyWindow(top);
    Drain();
  }
}

// The window manager is asked for the buttons a window's style allows, also
// when the style changes after the window was made, and a window the
// program maximises or restores once it is shown is maximised or restored
// by the window manager (a placement restored after the first showing).
TEST_F(QtHostTest, TheWindowManagerIsAskedForWhatTheStyleAllows) {
  const DWORD dialog = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  const struct {
    const char* what;
    DWORD style;
    DWORD added;  // after the window was made
    bool maximiseButton;
    bool minimiseButton;
  } cases[] = {
      {"a dialog of one size has neither", dialog, 0, false, false},
      {"a resizable dialog can be maximised", dialog | WS_THICKFRAME, 0, true, false},
      {"a main window has both", WS_OVERLAPPEDWINDOW, 0, true, true},
      {"a dialog made resizable later can be maximised", dialog, WS_THICKFRAME, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HWND top = CreateWindowEx(WS_EX_APPWINDOW, "KHostPlain", "w", c.style, 40, 40, 200, 120, nullptr, nullptr,
                              nullptr, nullptr);
    made_.push_back(top);
    if (c.added) {
      SetWindowLong(top, GWL_STYLE, static_cast<LONG>(c.style | c.added));
      SetWindowPos(top, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    }
    const Qt::WindowFlags flags = WidgetOfWindow(top)->windowFlags();
    EXPECT_EQ(flags.testFlag(Qt::WindowMaximizeButtonHint), c.maximiseButton);
    EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), c.minimiseButton);
    DestroyWindow(top);
  }
  HWND frame = CreateWindowEx(WS_EX_APPWINDOW, "KHostPlain", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300,
                              200, nullptr, nullptr, nullptr, nullptr);
  made_.push_back(frame);
  Drain();
  QWidget* w = WidgetOfWindow(frame);
  ShowWindow(frame, SW_SHOWMAXIMIZED);
  Drain();
  EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
  ShowWindow(frame, SW_RESTORE);
  Drain();
  EXPECT_FALSE(w->windowState() & Qt::WindowMaximized);
  EXPECT_FALSE(IsZoomed(frame));
}

// Qt reports a place for a top-level window as the window manager takes it
// in, and that place can be wrong: read while the manager's frame around it
// still stood at the screen's corner. A window the manager frames takes the
// place the manager gives it (it places and moves such windows); a window
// without its frame (a floating bar with its own caption, a popup) keeps the
// place the program gave it and is put back there.
TEST_F(QtHostTest, OnlyWindowsTheWindowManagerFramesTakeTheirPlaceFromIt) {
  HWND frame = CreateWindowEx(WS_EX_APPWINDOW, "KHostPlain", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300,
                              200, nullptr, nullptr, nullptr, nullptr);
  made_.push_back(frame);
  const struct {
    const char* what;
    DWORD exStyle;
    DWORD style;
    HWND owner;
    bool followsManager;
  } cases[] = {
      {"an owned tool window with its own caption stays", WS_EX_TOOLWINDOW, WS_POPUP | WS_CAPTION, frame, false},
      {"a popup stays", 0, WS_POPUP, nullptr, false},
      {"a framed dialog follows", WS_EX_APPWINDOW, WS_POPUP | WS_CAPTION | WS_SYSMENU, nullptr, true},
  };
  const QRect placed(500, 300, 140, 60);
  const QRect reported(0, 0, 140, 60);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HWND top = CreateWindowEx(c.exStyle, "KHostPlain", "w", c.style, placed.x(), placed.y(), placed.width(),
                              placed.height(), c.owner, nullptr, nullptr, nullptr);
    made_.push_back(top);
    ShowWindow(top, SW_SHOWNA);
    Drain();
    QWidget* w = WidgetOfWindow(top);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->geometry(), placed);
    w->move(reported.topLeft());  // what Qt heard from the window manager
    const auto core = [top] {
      RECT r;
      GetWindowRect(top, &r);
      return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    };
    const QRect heard = w->geometry();  // a frame's margins may come with it
    ASSERT_NE(heard, placed);
    const QRect want = c.followsManager ? heard : placed;
    // The host takes the report once the window manager is quiet: run the
    // loop until the window core and the widget agree (a bound, no timing).
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((core() != want || w->geometry() != want) && std::chrono::steady_clock::now() < end) {
      Drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(core(), want);
    EXPECT_EQ(w->geometry(), want);
    DestroyWindow(top);
    Drain();
  }
}

TEST_F(QtHostTest, CursorsFollowSetCursorAndTheSizingBorders) {
  HWND top = Make("KHostPlain", WS_POPUP | WS_VISIBLE | WS_THICKFRAME, nullptr, RECT{0, 0, 80, 80});
  struct Case {
    LRESULT ht;
    Qt::CursorShape shape;
  } cases[] = {{HTLEFT, Qt::SizeHorCursor},
               {HTBOTTOM, Qt::SizeVerCursor},
               {HTBOTTOMRIGHT, Qt::SizeFDiagCursor},
               {HTTOPRIGHT, Qt::SizeBDiagCursor},
               {HTCAPTION, Qt::ArrowCursor}};
  for (auto& c : cases) {
    SendMessage(top, WM_SETCURSOR, reinterpret_cast<WPARAM>(top), MAKELPARAM(static_cast<unsigned>(c.ht), WM_MOUSEMOVE));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), c.shape) << c.ht;
  }
  SetCursor(LoadCursor(nullptr, IDC_WAIT));
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

TEST_F(QtHostTest, ScrollBarClicksAndThumbDragsBecomeScrollMessages) {
  HWND top = Make("KHostPlain", WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 100, 200});
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  si.nMax = 99;
  si.nPage = 10;
  SetScrollInfo(top, SB_VERT, &si, TRUE);
  Drain();
  QWidget* w = WidgetOfWindow(top);
  g_log.clear();
  // The down arrow: one line, then the end of scrolling.
  Press(w, QEvent::MouseButtonPress, QPoint(92, 195));
  Press(w, QEvent::MouseButtonRelease, QPoint(92, 195));
  Drain();
  auto seq = Only(WM_VSCROLL);
  ASSERT_EQ(seq.size(), 2u);
  EXPECT_EQ(LOWORD(seq[0].wParam), SB_LINEDOWN);
  EXPECT_EQ(LOWORD(seq[1].wParam), SB_ENDSCROLL);
  // The thumb dragged half way down the track.
  g_log.clear();
  ScrollBarLayout l = GetScrollBarLayout(top, SB_VERT);
  const int grabY = l.thumb.top + 2;
  const int track = 200 - 32, thumb = l.thumb.bottom - l.thumb.top;
  QTimer::singleShot(10, [w, grabY, thumb] {
    Press(w, QEvent::MouseMove, QPoint(92, grabY + (track - thumb) / 2));
    Press(w, QEvent::MouseButtonRelease, QPoint(92, grabY + (track - thumb) / 2));
  });
  Press(w, QEvent::MouseButtonPress, QPoint(92, grabY));
  Drain();
  seq = Only(WM_VSCROLL);
  ASSERT_EQ(seq.size(), 3u);
  EXPECT_EQ(LOWORD(seq[0].wParam), SB_THUMBTRACK);
  EXPECT_NEAR(HIWORD(seq[0].wParam), 45, 1);
  EXPECT_EQ(LOWORD(seq[1].wParam), SB_THUMBPOSITION);
  EXPECT_EQ(HIWORD(seq[1].wParam), HIWORD(seq[0].wParam));
  EXPECT_EQ(LOWORD(seq[2].wParam), SB_ENDSCROLL);
  EXPECT_EQ(GetCapture(), nullptr);
  // Painted: arrows in the face colour at the bar's top corner.
  Drain();
  EXPECT_EQ(WindowSurface(top)->pixel(90, 0) & 0xFFFFFF, 0xDFDFDFu);  // the arrow's light outer edge
  EXPECT_EQ(WindowSurface(top)->pixel(90, 1) & 0xFFFFFF, 0xFFFFFFu);  // and its white inner edge
}

TEST_F(QtHostTest, MessagesKeepFlowingUnderAQtEventLoop) {
  HWND top = Make("KHostPlain", WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 50, 50});
  Drain();
  g_log.clear();
  PostMessage(top, WM_USER + 7, 0, 0);
  SetTimer(top, 3, 10, nullptr);
  // Qt's own loop runs until the posted message and two ticks have come, however late a busy machine
  // runs it; the ceiling only ends a loop that waits in vain.
  QEventLoop loop;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, &loop, [&loop] {
    if (!Only(WM_USER + 7).empty() && Only(WM_TIMER).size() >= 2) loop.quit();
  });
  look.start(5);
  QTimer::singleShot(30000, &loop, &QEventLoop::quit);
  loop.exec();
  KillTimer(top, 3);
  EXPECT_FALSE(Only(WM_USER + 7).empty());
  EXPECT_GE(Only(WM_TIMER).size(), 2u);
}

TEST_F(QtHostTest, MessageBoxesAreQtBoxesThatKeepTheQueueRunning) {
  HWND top = Make("KHostPlain", WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 50, 50});
  Drain();
  g_log.clear();
  ASSERT_NE(GetMessageBoxService(), nullptr);
  bool ownerDisabled = false;
  QTimer::singleShot(30, [&] {
    ownerDisabled = !IsWindowEnabled(top);
    PostMessage(top, WM_USER + 8, 0, 0);
    QTimer::singleShot(30, [] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->text(), QStringLiteral("Save changes?\nNow"));
      box->button(QMessageBox::No)->click();
    });
  });
  MessageBoxRequest r;
  r.owner = top;
  r.text = "Save changes?\r\nNow";
  r.caption = "Kestrune";
  r.type = MB_YESNOCANCEL | MB_ICONQUESTION;
  EXPECT_EQ(GetMessageBoxService()->Show(r), IDNO);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(IsWindowEnabled(top));
  EXPECT_FALSE(Only(WM_USER + 8).empty());  // dispatched while the box was up
}

TEST_F(QtHostTest, CaptionDragsMoveAndBorderDragsSizeTheWindow) {
  HWND top = Make("KHostPlain", WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME, nullptr, RECT{100, 100, 300, 250});
  Drain();
  QWidget* w = WidgetOfWindow(top);
  g_log.clear();
  QTimer::singleShot(10, [w] {
    Press(w, QEvent::MouseMove, QPoint(80, 30));
    Press(w, QEvent::MouseButtonRelease, QPoint(80, 30));
  });
  Press(w, QEvent::MouseButtonPress, QPoint(50, 10));  // in the caption
  Drain();
  RECT r;
  GetWindowRect(top, &r);
  EXPECT_EQ(r.left, 130);
  EXPECT_EQ(r.top, 120);
  EXPECT_EQ(r.right - r.left, 200);
  EXPECT_EQ(Only(WM_ENTERSIZEMOVE).size(), 1u);
  EXPECT_EQ(Only(WM_EXITSIZEMOVE).size(), 1u);
  EXPECT_EQ(w->geometry(), QRect(130, 120, 200, 150));
  // The bottom-right corner sizes it.
  QTimer::singleShot(10, [w] {
    Press(w, QEvent::MouseMove, QPoint(198 + 20, 148 + 10));
    Press(w, QEvent::MouseButtonRelease, QPoint(198 + 20, 148 + 10));
  });
  Press(w, QEvent::MouseButtonPress, QPoint(198, 148));
  Drain();
  GetWindowRect(top, &r);
  EXPECT_EQ(r.left, 130);
  EXPECT_EQ(r.right - r.left, 220);
  EXPECT_EQ(r.bottom - r.top, 160);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(QtHostTest, ContextMenusFollowRightClicksAndTheMenuKey) {
  HWND top = Make("KHostPlain", WS_POPUP | WS_VISIBLE, nullptr, RECT{40, 50, 140, 150});
  Drain();
  SetFocus(top);
  g_log.clear();
  QWidget* w = WidgetOfWindow(top);
  Press(w, QEvent::MouseButtonPress, QPoint(10, 20), Qt::RightButton);
  Press(w, QEvent::MouseButtonRelease, QPoint(10, 20), Qt::RightButton);
  Drain();
  auto seq = Only(WM_RBUTTONDOWN, WM_RBUTTONUP, WM_CONTEXTMENU);
  ASSERT_EQ(seq.size(), 3u);
  EXPECT_EQ(seq[2].message, WM_CONTEXTMENU);
  EXPECT_EQ(seq[2].lParam, MAKELPARAM(50, 70));  // screen coordinates
  g_log.clear();
  Key(w, QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier, QString());
  Key(w, QEvent::KeyRelease, Qt::Key_Menu, Qt::NoModifier, QString());
  Drain();
  seq = Only(WM_CONTEXTMENU);
  ASSERT_EQ(seq.size(), 1u);
  EXPECT_EQ(seq[0].lParam & 0xFFFFFFFF, 0xFFFFFFFF);
}

}  // namespace
