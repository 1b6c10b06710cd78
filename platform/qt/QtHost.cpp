#include "platform/qt/QtHost.h"

#include "platform/qt/QtMessageBox.h"
#include "platform/qt/X11HotKeys.h"
#include "platform/qt/X11WindowFunctions.h"

#include <malloc.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEnterEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>

#include "platform/base/Sync.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Menu.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/Surface.h"
#include "platform/window/MessageBoxRelay.h"
#include "platform/window/Screen.h"
#include "platform/window/WindowHost.h"

namespace {

// A window with a maximise box, or one that can be sized (a resizable
// sheet, the print preview), may be maximised, as the desktop offers it for
// any window it can size; a dialog of one size may not.
bool MayBeMaximised(DWORD style) { return (style & (WS_MAXIMIZEBOX | WS_THICKFRAME)) != 0; }

// Dropped lists and menus are caption-less tool pop-ups; the desktop may
// activate them when they are shown, but they never take the activation
// (or the focus) from the window they belong to.
bool IsNeverActivated(HWND hwnd) {
  const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  const DWORD ex = static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE));
  return (style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION && (ex & WS_EX_TOOLWINDOW);
}

// Whether a top-level window coming up parts two presses (RouteMouse): a
// menu, or a window that may take the activation (a popup, a dialog). A tip,
// a dropped list, a drag's outline or a shadow comes and goes without taking
// the input from the window pressed: a double click across it stays whole.
bool PartsPresses(HWND hwnd) {
  char cls[32] = {};
  GetClassName(hwnd, cls, sizeof cls);
  if (std::strcmp(cls, MENU_POPUP_CLASS) == 0) return true;
  return std::strcmp(cls, TOOLTIPS_CLASS) != 0 && !IsNeverActivated(hwnd);
}

class HostWidget;
std::map<HWND, HostWidget*> g_widgets;
HostWidget* WidgetOf(HWND hwnd);
// While a modal dialog is up, the program's windows outside it (a floating
// bar) take no mouse input, as the windows its loop disabled: a click hands
// the activation, and the keyboard, back to the dialog. The dialog's own
// pop-ups (its lists, its menus) are its own.
bool HeldByModal(HWND root);
void GiveInputToModal();
// Not a static owner: a QApplication torn down by exit handlers would outlive
// the platform plugin's state. StopQtHost deletes it.
QApplication* g_ownedApp = nullptr;
bool g_syncing = false;  // geometry changes that come from the message core
// The top-level window the last button was pressed in: the display keeps the
// pointer with it until the last button is let go.
QPointer<QWidget> g_pressedWindow;
// The widget the last button was pressed in, and whether it was hidden since:
// while the button is held Qt gives the pointer's events to that widget, and
// forgets it once it is hidden (moving it to another parent hides it too, as
// a bar dragged from one side of the frame to another, or out of the frame
// into a floating one); the moves and the release would then reach nobody.
QPointer<QWidget> g_pressedWidget;
bool g_pressLost = false;
// How many windows that part two presses have come up (PartsPresses).
unsigned g_windowsShown = 0;

// The screen point of an input event: the position the display server gave
// it on the screen, not one worked out from the window's rectangle, which a
// window being moved (a caption drag) has changed before the events made at
// its old place arrive.
POINT ScreenPoint(QPointF global) {
  return POINT{static_cast<LONG>(std::floor(global.x())), static_cast<LONG>(std::floor(global.y()))};
}

WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  WPARAM k = 0;
  if (buttons & Qt::LeftButton) k |= MK_LBUTTON;
  if (buttons & Qt::RightButton) k |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) k |= MK_MBUTTON;
  if (mods & Qt::ShiftModifier) k |= MK_SHIFT;
  if (mods & Qt::ControlModifier) k |= MK_CONTROL;
  return k;
}

LPARAM PointParam(POINT p) { return MAKELPARAM(static_cast<unsigned>(p.x) & 0xFFFF, static_cast<unsigned>(p.y) & 0xFFFF); }

// The window under a screen point that takes the mouse, and its hit test: a
// window that answers HTTRANSPARENT (a tooltip, a group box) lets the mouse
// through to the window below it, as on the desktop the program was written
// for. Null when none takes it.
HWND MouseWindowAt(POINT screen, LRESULT* hitTest) {
  std::vector<HWND> through;
  HWND target = WindowFromPoint(screen);
  while (target) {
    *hitTest = SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(static_cast<unsigned>(screen.x) & 0xFFFF,
                                                               static_cast<unsigned>(screen.y) & 0xFFFF));
    if (!IsWindow(target)) return nullptr;
    if (*hitTest != HTTRANSPARENT) return target;
    through.push_back(target);
    target = WindowFromPointSkipping(screen, through);
    // A window under all the transparent ones that holds them, reached again.
    if (target && std::find(through.begin(), through.end(), target) != through.end()) return nullptr;
  }
  return nullptr;
}

// Mouse input goes to the capture window, else to the window under the
// cursor; WM_NCHITTEST decides between client and non-client messages.
void RouteMouse(const QMouseEvent* e, int kind /*0 move, 1 down, 2 up, 3 double*/) {
  POINT screen = ScreenPoint(e->globalPosition());
  NoteCursorPos(screen);
  HWND target = GetCapture();
  const bool captured = target != nullptr;
  LRESULT ht = HTCLIENT;
  if (!target) target = MouseWindowAt(screen, &ht);
  if (!target) return;
  HWND root = GetAncestor(target, GA_ROOT);
  if (!captured && root && !IsWindowEnabled(root)) return;  // a modal loop owns the input
  if (!captured && root && HeldByModal(root)) {
    if (kind == 1 || kind == 3) GiveInputToModal();
    return;
  }
  const Qt::MouseButton b = e->button();
  UINT base = b == Qt::RightButton ? WM_RBUTTONDOWN : b == Qt::MiddleButton ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
  // A menu, a popup or a dialog that came up between two presses (the first
  // press opened it, and it was closed before the second) makes the second a
  // press of its own, not the second half of a double click, on the client
  // area and the frame alike: the click after a closed menu or popup is never
  // lost, however soon it comes.
  static unsigned windowsAtPress = 0;
  const bool twice = kind == 3 && windowsAtPress == g_windowsShown;
  if (kind == 1 || kind == 3) windowsAtPress = g_windowsShown;
  UINT client = kind == 0 ? WM_MOUSEMOVE : kind == 2 ? base + 1 : base;
  if (twice && (GetClassLong(target, GCL_STYLE) & CS_DBLCLKS)) client = base + 2;
  // Every press asks the window (and through it its parents) what it means
  // for the activation: a view takes the keyboard, an inactive top-level
  // window is activated, a pop-up may refuse either. A press the capture
  // takes activates nothing: a pop-up that holds the mouse (a picker dropped
  // from a window it must not deactivate) takes its clicks as it is.
  if ((kind == 1 || kind == 3) && root && !captured) {
    const LRESULT ma = SendMessage(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root),
                                   MAKELPARAM(static_cast<unsigned>(ht), client));
    if (!IsWindow(target)) return;
    constexpr LRESULT kActivateAndEat = 2, kNoActivateAndEat = 4;
    if (GetActiveWindow() != root && ma != MA_NOACTIVATE && ma != kNoActivateAndEat) SetActiveWindow(root);
    if (ma == kNoActivateAndEat || ma == kActivateAndEat) return;
  }
  if (!captured && (kind == 0 || kind == 1 || kind == 3))
    SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(static_cast<unsigned>(ht) & 0xFFFF, client));
  if (!IsWindow(target)) return;
  if (ht == HTCLIENT) {
    POINT pt = screen;
    ScreenToClient(target, &pt);
    PostInputMessage(target, client, MouseKeys(e->buttons(), e->modifiers()), PointParam(pt), screen);
  } else if (ht != HTNOWHERE && ht != HTTRANSPARENT && ht != HTERROR) {
    // Non-client messages: wParam is the hit-test code, lParam the screen point.
    UINT nc = client - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    if (twice) nc = base - WM_MOUSEMOVE + WM_NCMOUSEMOVE + 2;  // always double clicks
    PostInputMessage(target, nc, static_cast<WPARAM>(ht), PointParam(screen), screen);
  }
}

bool IsExtendedKey(int vk, bool keypad) {
  switch (vk) {
    case VK_INSERT: case VK_DELETE: case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT:
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_DIVIDE: case VK_NUMLOCK:
    case VK_RCONTROL: case VK_RMENU: case VK_LWIN: case VK_RWIN: case VK_APPS:
      return !keypad || vk == VK_DIVIDE;
    case VK_RETURN:
      return keypad;
  }
  return false;
}

void RouteKey(const QKeyEvent* e, bool down) {
  const bool keypad = e->modifiers() & Qt::KeypadModifier;
  const int vk = VirtualKeyFromQt(e->key(), keypad);
  if (!vk) return;
  HWND target = GetFocus();
  if (!target) target = GetActiveWindow();
  if (!target) return;
  SetAsyncKeyDown(vk, down);
  if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) SetAsyncKeyDown(vk, down);
  const bool alt = e->modifiers() & Qt::AltModifier;
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  const bool sys = (alt && !ctrl) || vk == VK_F1 + 9 || (vk == VK_MENU);
  DWORD scan = e->nativeScanCode() > 8 ? (e->nativeScanCode() - 8) & 0xFF : 0;
  LPARAM lp = 1 | (scan << 16);
  if (IsExtendedKey(vk, keypad)) lp |= 1 << 24;
  if (alt) lp |= 1 << 29;
  if (e->isAutoRepeat() || !down) lp |= 1 << 30;
  if (!down) lp |= static_cast<LPARAM>(1u << 31);
  lp &= 0xFFFFFFFF;
  DWORD ch = 0;
  if (down) {
    switch (vk) {
      case VK_BACK: ch = 8; break;
      case VK_TAB: ch = 9; break;
      case VK_RETURN: ch = 13; break;
      case VK_ESCAPE: ch = 27; break;
      default:
        if (ctrl && !alt && vk >= 'A' && vk <= 'Z') {
          ch = static_cast<DWORD>(vk - 'A' + 1);  // control characters
        } else if (!e->text().isEmpty() && !(ctrl && !alt)) {
          char32_t cp = e->text().toUcs4().value(0);
          if (alt && cp < 0x80 && cp >= 'A' && cp <= 'Z' && !(e->modifiers() & Qt::ShiftModifier)) cp += 32;
          int b = cp >= 0x20 && cp != 0x7F ? UnicodeToCp1252(cp) : -1;  // Delete makes no character
          if (b > 0) ch = static_cast<DWORD>(b);
        }
    }
  }
  UINT msg = sys ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  POINT cursor;
  GetCursorPos(&cursor);
  // A modifier let go while a modal window held the input back (Ctrl+N opening
  // a dialog, say) never came: it goes up now, before this key, so that the key
  // is not taken as Ctrl or Shift with it.
  const struct {
    int vk;
    Qt::KeyboardModifier modifier;
  } modifiers[] = {{VK_CONTROL, Qt::ControlModifier}, {VK_SHIFT, Qt::ShiftModifier}, {VK_MENU, Qt::AltModifier}};
  for (const auto& m : modifiers)
    if (vk != m.vk && !(e->modifiers() & m.modifier) && GetKeyState(m.vk) < 0)
      PostInputMessage(target, m.vk == VK_MENU ? WM_SYSKEYUP : WM_KEYUP, static_cast<WPARAM>(m.vk),
                       static_cast<LPARAM>(0xC0000001u), cursor, 0);
  PostInputMessage(target, msg, static_cast<WPARAM>(vk), lp, cursor, ch);
}

void RouteWheel(const QWheelEvent* e) {
  POINT screen = ScreenPoint(e->globalPosition());
  // The wheel turns what is under the pointer (or what holds the mouse), as
  // on the desktop; a window with nothing to scroll hands it to its parent.
  HWND target = GetCapture();
  LRESULT ht = HTCLIENT;
  if (!target) target = MouseWindowAt(screen, &ht);
  if (!target) target = GetFocus();
  if (!target) return;
  HWND root = GetAncestor(target, GA_ROOT);
  if (!GetCapture() && root && !IsWindowEnabled(root)) return;  // a modal loop owns the input
  // Qt's angle is in eighths of a degree, 120 a notch, as WHEEL_DELTA is;
  // a high-resolution wheel sends parts of it. Tilted right is positive
  // for WM_MOUSEHWHEEL, negative for Qt.
  const auto keys = static_cast<unsigned>(MouseKeys(e->buttons(), e->modifiers()));
  const QPoint angle = e->angleDelta();
  if (angle.y() != 0)
    PostInputMessage(target, WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<unsigned>(angle.y()) & 0xFFFF),
                     PointParam(screen), screen);
  if (angle.x() != 0)
    PostInputMessage(target, WM_MOUSEHWHEEL, MAKEWPARAM(keys, static_cast<unsigned>(-angle.x()) & 0xFFFF),
                     PointParam(screen), screen);
}

// Input the display gives while input it gave before still waits in the
// program's queue (a busy program takes in several clicks at once) is held,
// in order, until the program has taken that: where a press goes, whether it
// activates its window and whether it is the second half of a double click
// follow from what the input before did (the popup a press opened, the
// capture a release ended, the window it activated), as they do when each
// comes after the program has dealt with the last.
constexpr int kInputKeyDown = 4, kInputKeyUp = 5, kInputWheel = 6, kInputLeft = 7;
struct HeldInput {
  int kind;  // RouteMouse's kinds, or one of the above
  std::unique_ptr<QEvent> event;  // none for the pointer leaving
};
std::deque<HeldInput> g_heldInput;
constexpr size_t kHeldInputLimit = 1024;

void RouteInput(int kind, const QEvent* e) {
  switch (kind) {
    case kInputKeyDown:
    case kInputKeyUp: RouteKey(static_cast<const QKeyEvent*>(e), kind == kInputKeyDown); break;
    case kInputWheel: RouteWheel(static_cast<const QWheelEvent*>(e)); break;
    case kInputLeft: NoteMouseLeft(); break;
    default: RouteMouse(static_cast<const QMouseEvent*>(e), kind);
  }
}

// Routes what was held, one at a time, as the program takes each. A window
// that runs a loop of its own while it hears of one (a modal dialog opened on
// a press's activation) takes what follows there.
void RouteHeldInput() {
  while (!g_heldInput.empty() && !UserInputWaiting()) {
    const HeldInput next = std::move(g_heldInput.front());
    g_heldInput.pop_front();
    RouteInput(next.kind, next.event.get());
  }
}

void TakeInput(int kind, const QEvent* e) {
  if (g_heldInput.empty() && !UserInputWaiting()) return RouteInput(kind, e);
  // Full, the oldest goes on as it came rather than any being lost.
  if (g_heldInput.size() >= kHeldInputLimit) {
    const HeldInput oldest = std::move(g_heldInput.front());
    g_heldInput.pop_front();
    RouteInput(oldest.kind, oldest.event.get());
  }
  g_heldInput.push_back(HeldInput{kind, std::unique_ptr<QEvent>(e ? e->clone() : nullptr)});
}

// Maps all pages of a backing store the first time it is painted into: Qt
// gives it fresh memory, and the first paint of a window (a top-level window
// and then each child over it) would otherwise take a page fault for every
// 4 KB it writes. On a virtual machine those faults cost more than the copying.
void PopulateOnce(QImage& target) {
  static const uchar* last = nullptr;
  static qsizetype lastSize = 0;
  const uchar* bits = target.constBits();
  const qsizetype size = target.sizeInBytes();
  if (bits == last && size == lastSize) return;
  last = bits;
  lastSize = size;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(bits) & ~(page - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(bits) + static_cast<std::uintptr_t>(size);
  // A kernel without it leaves the pages to be faulted in one by one.
  madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

// Copies the parts of a window's surface that Qt asks to have painted
// straight into the backing store's pixels, when the backing store is a
// plain 32-bit image at one device pixel per pixel (offscreen and on X it
// is). QPainter::drawImage gives the same pixels but takes a large clipped
// copy apart into spans and hands them to a pool of threads, which the first
// paint would have to start. False leaves the painting to QPainter.
bool CopyIntoBackingStore(QPainter& p, const QImage& surface, const QRegion& region) {
  QPaintEngine* engine = p.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster || surface.format() != QImage::Format_RGB32) return false;
  QPaintDevice* device = engine->paintDevice();
  if (!device || device->devType() != QInternal::Image) return false;
  auto* target = static_cast<QImage*>(device);
  const QImage::Format format = target->format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 && format != QImage::Format_ARGB32_Premultiplied)
    return false;
  if (target->devicePixelRatio() != 1.0 || p.opacity() != 1.0) return false;
  PopulateOnce(*target);
  const QTransform t = p.deviceTransform();
  if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy())) return false;
  const QPoint offset(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
  for (const QRect& asked : region) {
    // The rectangle in the surface, and where it lands in the backing store.
    const QRect to = (asked & surface.rect()).translated(offset) & target->rect();
    const QRect from = to.translated(-offset);
    for (int y = 0; y < to.height(); ++y) {
      const auto* in = reinterpret_cast<const unsigned*>(surface.constScanLine(from.top() + y)) + from.left();
      auto* out = reinterpret_cast<unsigned*>(target->scanLine(to.top() + y)) + to.left();
      // Opaque, as drawing an image without alpha makes it.
      for (int x = 0; x < to.width(); ++x) out[x] = 0xFF000000u | in[x];
    }
  }
  return true;
}

class HostWidget;
void ApplyGeometry(HWND hwnd, HostWidget* w);

class HostWidget : public QWidget {
 public:
  HostWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), m_hwnd(hwnd) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
  }
  HWND hwnd() const { return m_hwnd; }
  // A pop-up (no frame of the window manager's) last shown without the activation (SW_SHOWNA,
  // SWP_NOACTIVATE): the desktop neither gives it the keyboard nor activates it.
  bool ShownInactive() const { return m_shownInactive; }
  void SetShownInactive(bool inactive) { m_shownInactive = inactive; }
  // The X window made now, as showing would make it, without making the
  // widget native (its children would then be native too).
  void MakeWindow() {
    if (!testAttribute(Qt::WA_WState_Created)) create();
  }
  // The window drew, or its children moved: what they cover is looked at
  // after the next paint.
  void NoteCoverChanged() { m_coverChanged = true; }

 protected:
  void NotePress() {
    g_pressedWindow = window();
    g_pressedWidget = this;
    g_pressLost = false;
  }
  void paintEvent(QPaintEvent* e) override {
    QImage* s = WindowSurface(m_hwnd);
    if (!s) return;
    {
      QPainter p(this);
      if (!CopyIntoBackingStore(p, *s, e->region())) p.drawImage(e->rect(), *s, e->rect());
    }
    // Pixels under the children are never shown: their memory goes.
    if (m_coverChanged) {
      m_coverChanged = false;
      ReleaseCoveredRows(m_hwnd);
    }
  }
  void mouseMoveEvent(QMouseEvent* e) override { TakeInput(0, e); }
  // The pointer came onto the window: that is where it is. A move the display
  // sent to a window that went meanwhile (a dialog closed under the pointer
  // while it moved) reaches no window; the enter that follows the window's
  // going may then be the only word of where the pointer is.
  void enterEvent(QEnterEvent* e) override {
    NoteCursorPos(ScreenPoint(e->globalPosition()));
    QWidget::enterEvent(e);
  }
  void mousePressEvent(QMouseEvent* e) override {
    NotePress();
    TakeInput(1, e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override { TakeInput(2, e); }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    NotePress();
    TakeInput(3, e);
  }
  void showEvent(QShowEvent* e) override {
    if (isWindow() && PartsPresses(m_hwnd)) ++g_windowsShown;
    QWidget::showEvent(e);
  }
  void hideEvent(QHideEvent* e) override {
    if (g_pressedWidget && (g_pressedWidget == this || isAncestorOf(g_pressedWidget))) g_pressLost = true;
    QWidget::hideEvent(e);
  }
  void wheelEvent(QWheelEvent* e) override { TakeInput(kInputWheel, e); }
  // The pointer left a top-level window: it is over none of the program's
  // windows now (or over another top-level one, whose moves follow), so hot
  // tracking ends. Moving from a child into its parent is told by the
  // parent's own mouse moves; while a window holds the capture, the mouse is
  // still its own.
  // The pointer that went onto a window of the program (a tooltip the mouse
  // passes through, a floating bar) has not left: that window's moves tell
  // where it is.
  void leaveEvent(QEvent* e) override {
    QWidget::leaveEvent(e);
    if (!isWindow() || GetCapture()) return;
    const QWidget* under = QApplication::widgetAt(QCursor::pos());
    if (under && under->window() != this && dynamic_cast<const HostWidget*>(under->window())) return;
    TakeInput(kInputLeft, nullptr);
  }
  void keyPressEvent(QKeyEvent* e) override { TakeInput(kInputKeyDown, e); }
  void keyReleaseEvent(QKeyEvent* e) override { TakeInput(kInputKeyUp, e); }
  // Context menus come from DefWindowProc (right button up, menu key, Shift+F10), not from Qt.
  void contextMenuEvent(QContextMenuEvent* e) override { e->accept(); }
  bool focusNextPrevChild(bool) override { return false; }  // Tab belongs to the windows
  // The window manager's close button (or its menu, or Alt+F4 there) asks
  // as the system menu's Close does; a window a modal loop disabled refuses.
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    if (IsWindow(m_hwnd) && IsWindowEnabled(m_hwnd)) PostMessage(m_hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  void ScheduleSyncFromWindowManager() {
    if (g_syncing || !isWindow()) return;
    if (!m_syncTimer) {
      m_syncTimer = new QTimer(this);
      m_syncTimer->setSingleShot(true);
      QObject::connect(m_syncTimer, &QTimer::timeout, this, [this] { SyncFromWindowManager(); });
    }
    m_syncTimer->start(kWindowManagerSettleMs);
  }

  // Minimise, maximise and restore by the window manager reach the window
  // procedure as the system commands; changes the procedure made itself
  // already match its style and send nothing.
  void changeEvent(QEvent* e) override {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange) SyncStateFromWindowManager();
  }
  // A window manager that maximises may size the window before it says so;
  // the size is taken a moment later, after the state, so that the window
  // core keeps the normal place as the normal one.
  void moveEvent(QMoveEvent* e) override {
    QWidget::moveEvent(e);
    ScheduleSyncFromWindowManager();
  }
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    ScheduleSyncFromWindowManager();
  }
  bool event(QEvent* e) override {
    if (e->type() == QEvent::WindowActivate && isWindow()) {
      if (!IsWindowEnabled(m_hwnd)) {
        // A click on a window a modal loop disabled (the desktop activates
        // what is clicked) hands the activation, and with it the keyboard,
        // back to the window that holds the input.
        QTimer::singleShot(0, this, [this] { PassActivationOn(); });
      } else if (GetActiveWindow() != m_hwnd && !IsNeverActivated(m_hwnd) && !m_shownInactive) {
        SetActiveWindow(m_hwnd);
      }
    }
    return QWidget::event(e);
  }

 private:
  // A top-level window moved or sized by the window manager tells its procedure.
  void SyncFromWindowManager() {
    if (g_syncing || !isWindow() || !IsWindow(m_hwnd)) return;
    // The state first: the size a maximised window gets is not its normal one.
    SyncStateFromWindowManager();
    if (!IsWindow(m_hwnd) || !isWindow()) return;
    RECT wr;
    GetWindowRect(m_hwnd, &wr);
    QRect g = geometry();
    if (g.x() == wr.left && g.y() == wr.top && g.width() == wr.right - wr.left && g.height() == wr.bottom - wr.top) return;
    if (!IsDecoratedTopLevel(m_hwnd)) {
      // A window without the window manager's frame (a floating bar with its
      // own caption, a menu, a dropped list) is placed by the program alone.
      // What Qt reports for it comes from the window manager taking it in: a
      // place read while the manager's frame around it was still being made
      // at the screen's corner. Taken over, it would send the window there.
      // The window stays where the window core has it.
      ApplyGeometry(m_hwnd, this);
      return;
    }
    g_syncing = true;
    SetWindowPos(m_hwnd, nullptr, g.x(), g.y(), g.width(), g.height(), SWP_NOZORDER | SWP_NOACTIVATE);
    g_syncing = false;
    ActivateForFrameUse();
  }

  // The window manager moved, sized, maximised or restored the window: a
  // person did it through the window's frame, and on the desktop the program
  // was written for that activates the window first (a pop-up that closes
  // when it loses the activation closes).
  void ActivateForFrameUse() {
    // Headless runs have no window manager and no person at its frame: what
    // moves a window there is Qt's own placement (a window at the screen's
    // corner is put a pretend frame's width in, a moment after it was shown),
    // and activating the window for it would close a pop-up opened meanwhile.
    static const bool headless = QGuiApplication::platformName() == QLatin1String("offscreen");
    if (headless || QGuiApplication::applicationState() != Qt::ApplicationActive) return;
    if (IsWindow(m_hwnd) && IsWindowVisible(m_hwnd) && IsWindowEnabled(m_hwnd) && !IsNeverActivated(m_hwnd) &&
        !m_shownInactive && GetActiveWindow() != m_hwnd)
      SetActiveWindow(m_hwnd);
  }

  // Minimise, maximise and restore by the window manager reach the window
  // procedure as the system commands, at once; changes the procedure made
  // itself already match its style and send nothing.
  void SyncStateFromWindowManager() {
    if (!isWindow() || !IsWindow(m_hwnd) || !IsDecoratedTopLevel(m_hwnd)) return;
    const Qt::WindowStates state = windowState();
    const DWORD style = static_cast<DWORD>(GetWindowLong(m_hwnd, GWL_STYLE));
    WPARAM command = 0;
    if (state & Qt::WindowMinimized) {
      if (!(style & WS_MINIMIZEBOX)) return RefuseState();
      if (!(style & WS_MINIMIZE)) command = SC_MINIMIZE;
    } else if (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
      if (!MayBeMaximised(style)) return RefuseState();
      if (!(style & WS_MAXIMIZE)) command = SC_MAXIMIZE;
    } else if (style & (WS_MINIMIZE | WS_MAXIMIZE)) {
      command = SC_RESTORE;
    }
    if (!command) return;
    SendMessage(m_hwnd, WM_SYSCOMMAND, command, 0);
    ActivateForFrameUse();
  }

  // A window whose style has no minimise (or maximise) box is never
  // minimised (or maximised): a window manager that offers it anyway (some
  // draw both buttons on every dialog, whatever its hints say) gets the
  // window back as it was, once it has finished changing it, and the window
  // procedure hears nothing of it. A modal dialog minimised would leave the
  // program with no window that takes input.
  void RefuseState() {
    QTimer::singleShot(0, this, [this] {
      if (!IsWindow(m_hwnd)) return;
      const DWORD style = static_cast<DWORD>(GetWindowLong(m_hwnd, GWL_STYLE));
      setWindowState((style & WS_MAXIMIZE) ? Qt::WindowMaximized : Qt::WindowNoState);
    });
  }

  void PassActivationOn() {
    if (!isActiveWindow() || !IsWindow(m_hwnd) || IsWindowEnabled(m_hwnd)) return;
    QWidget* holder = QApplication::activeModalWidget();
    if (!holder || holder == this) {
      const HWND active = GetActiveWindow();
      holder = active && active != m_hwnd && IsWindowEnabled(active) ? WidgetOf(active) : nullptr;
    }
    if (holder && holder != this && holder->isVisible()) {
      holder->raise();
      holder->activateWindow();
    }
  }

  static constexpr int kWindowManagerSettleMs = 30;
  HWND m_hwnd;
  bool m_coverChanged = false;
  bool m_shownInactive = false;
  QTimer* m_syncTimer = nullptr;
};

bool HeldByModal(HWND root) {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || !modal->isVisible()) return false;
  if (auto* host = dynamic_cast<HostWidget*>(modal))
    for (HWND h = root; h; h = GetWindow(h, GW_OWNER))
      if (h == host->hwnd()) return false;
  return true;
}

void GiveInputToModal() {
  if (QWidget* modal = QApplication::activeModalWidget()) {
    modal->raise();
    modal->activateWindow();
  }
}

HostWidget* WidgetOf(HWND hwnd) {
  auto it = g_widgets.find(hwnd);
  return it == g_widgets.end() ? nullptr : it->second;
}

bool IsChildWindow(HWND hwnd) { return (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) != 0; }

bool IsDecorated(HWND hwnd) { return !IsChildWindow(hwnd) && IsDecoratedTopLevel(hwnd); }

HWND OwnerOf(HWND hwnd) { return IsChildWindow(hwnd) ? nullptr : GetWindow(hwnd, GW_OWNER); }

// Whether the program's keyboard is with a window that takes input: an
// enabled window of ours, or a dialog of Qt's own (a file dialog, a box).
bool KeyboardWithAnEnabledWindow() {
  const QWidget* active = QApplication::activeWindow();
  if (!active) return false;
  const auto* host = dynamic_cast<const HostWidget*>(active);
  return !host || IsWindowEnabled(host->hwnd());
}

// A top-level window that is disabled (the windows a modal loop holds) takes
// no keyboard from the desktop: a click on it leaves the keyboard where it
// is, with the modal window, as on the desktop the program was written for.
// Were the window manager, or Qt for the click, to focus it, keys typed until
// the keyboard came back would reach the blocked window and be lost. It
// begins to refuse the keyboard only once the modal window has it (a window
// manager gives a window just shown no keyboard while the focused one
// refuses it, and would show it under that one), and refuses it until it is
// enabled again, wherever the keyboard goes meanwhile.
Qt::WindowFlags NoFocusIfDisabled(HWND hwnd, Qt::WindowFlags f) {
  if (!(GetWindowLong(hwnd, GWL_STYLE) & WS_DISABLED)) return f;
  const QWidget* w = WidgetOf(hwnd);
  if ((w && w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)) || KeyboardWithAnEnabledWindow())
    f |= Qt::WindowDoesNotAcceptFocus;
  return f;
}

Qt::WindowFlags FlagsFor(HWND hwnd) {
  if (IsChildWindow(hwnd)) return Qt::Widget;
  const DWORD ex = static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE));
  if (IsDecoratedTopLevel(hwnd)) {
    // The window manager's frame, with the buttons the style asks for; an
    // owned window is a dialog, kept above its owner.
    const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    Qt::WindowFlags f = OwnerOf(hwnd) ? Qt::Dialog : Qt::Window;
    f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (style & WS_SYSMENU) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style & WS_MINIMIZEBOX) f |= Qt::WindowMinimizeButtonHint;
    if (MayBeMaximised(style)) f |= Qt::WindowMaximizeButtonHint;
    if (ex & WS_EX_TOPMOST) f |= Qt::WindowStaysOnTopHint;
    return NoFocusIfDisabled(hwnd, f);
  }
  Qt::WindowFlags f = Qt::FramelessWindowHint;
  f |= GetWindow(hwnd, GW_OWNER) || (ex & WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Window;
  if (ex & WS_EX_TOPMOST) f |= Qt::WindowStaysOnTopHint;
  // A dropped list or a menu never takes the keyboard from the window it
  // belongs to: were the window manager to give it the focus, keys typed as
  // it closes would be lost. Nor does a pop-up shown without the activation (a
  // picker dropped from a window that closes when it is deactivated): the
  // window manager must not activate what the program did not.
  const HostWidget* w = WidgetOf(hwnd);
  if (IsNeverActivated(hwnd) || (w && w->ShownInactive())) f |= Qt::WindowDoesNotAcceptFocus;
  return NoFocusIfDisabled(hwnd, f);
}

// The widget a window's widget lives in: the parent's for a child window,
// the owner's for an owned window, none otherwise. An owned window is thereby
// transient for its owner's top-level window: the window manager keeps it
// above that one and minimises and restores it with it (floating bars,
// dialogs, dropped lists).
QWidget* ParentWidgetFor(HWND hwnd) {
  if (IsChildWindow(hwnd)) return WidgetOf(GetParent(hwnd));
  if (HWND owner = OwnerOf(hwnd)) return WidgetOf(owner);
  return nullptr;
}

// The size limits of a window the window manager sizes: what the procedure
// answers to WM_GETMINMAXINFO, or the size it has when it has no sizing frame.
void ApplySizeLimits(HWND hwnd, HostWidget* w, QSize size) {
  const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  QSize minimum(1, 1), maximum(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  if (!(style & WS_THICKFRAME)) {
    minimum = maximum = size;
  } else {
    MINMAXINFO mm{};
    mm.ptMinTrackSize = POINT{1, 1};
    mm.ptMaxTrackSize = POINT{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
    if (!IsWindow(hwnd)) return;
    minimum = QSize(std::max<LONG>(1, mm.ptMinTrackSize.x), std::max<LONG>(1, mm.ptMinTrackSize.y));
    maximum = QSize(std::max<LONG>(minimum.width(), std::min<LONG>(mm.ptMaxTrackSize.x, QWIDGETSIZE_MAX)),
                    std::max<LONG>(minimum.height(), std::min<LONG>(mm.ptMaxTrackSize.y, QWIDGETSIZE_MAX)));
  }
  if (w->minimumSize() != minimum) w->setMinimumSize(minimum);
  if (w->maximumSize() != maximum) w->setMaximumSize(maximum);
}

// What the window manager may do with a framed window, from its style, as
// its buttons say: size it only with a sizing frame, minimise and maximise
// it only with those boxes (or, for maximising, a sizing frame).
void ApplyWindowManagerFunctions(HWND hwnd, QWidget* w) {
  if (!IsDecorated(hwnd) || !w->isWindow()) return;
  const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  TellWindowManagerFunctions(w, (style & WS_THICKFRAME) != 0, (style & WS_MINIMIZEBOX) != 0, MayBeMaximised(style),
                             (style & WS_SYSMENU) != 0);
}

// A top-level window's flags follow its style; false when they already did.
bool ApplyFlags(HWND hwnd, HostWidget* w) {
  const Qt::WindowFlags flags = FlagsFor(hwnd);
  if (w->windowFlags() == flags) return false;
  w->overrideWindowFlags(flags);
  if (QWindow* window = w->windowHandle()) window->setFlags(flags);
  // New flags rewrite the window manager's hints.
  ApplyWindowManagerFunctions(hwnd, w);
  return true;
}

// The keyboard moved within the program: the disabled windows refuse it from
// now on, if a modal window now has it (NoFocusIfDisabled).
void ApplyFocusRefusals() {
  for (auto& [hwnd, w] : g_widgets)
    if (w->isWindow() && !IsWindowEnabled(hwnd)) ApplyFlags(hwnd, w);
}

void ApplyShape(HWND hwnd, HostWidget* w);
QRegion ShownRegion(HWND hwnd, bool* clipped);

void ApplyGeometry(HWND hwnd, HostWidget* w) {
  RECT wr;
  GetWindowRect(hwnd, &wr);
  QRect g(wr.left, wr.top, std::max<LONG>(1, wr.right - wr.left), std::max<LONG>(1, wr.bottom - wr.top));
  if (IsChildWindow(hwnd)) {
    RECT pr;
    GetWindowRect(GetParent(hwnd), &pr);
    g.translate(-pr.left, -pr.top);
  }
  const bool decorated = IsDecorated(hwnd);
  if (decorated && w->isVisible()) {
    // A shown window maximised, minimised or restored by the program (a
    // placement restored after the first showing): the window manager is
    // asked to do it, and places a maximised or minimised window itself.
    const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    const Qt::WindowStates want = (style & WS_MINIMIZE)   ? Qt::WindowMinimized
                                  : (style & WS_MAXIMIZE) ? Qt::WindowMaximized
                                                          : Qt::WindowNoState;
    if ((w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) != want) {
      g_syncing = true;
      w->setWindowState(want);
      g_syncing = false;
    }
  }
  // Minimised and maximised, the window manager places the window.
  if (decorated && (w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) return;
  // A child's clipping follows its place in the parent's client area.
  if (!w->isWindow()) ApplyShape(hwnd, w);
  if (w->geometry() == g) return;
  g_syncing = true;
  if (decorated) {
    // Limits first, so that they never refuse the size the window core set.
    w->setMinimumSize(1, 1);
    w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  w->setGeometry(g);
  g_syncing = false;
  // A size below the minimum grows back, and the window core hears of it.
  if (decorated && w->isVisible()) ApplySizeLimits(hwnd, w, g.size());
}

void ApplyVisibility(HWND hwnd, HostWidget* w) {
  const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  if (IsDecorated(hwnd) && w->isWindow()) {
    // The window manager shows a minimised or maximised window as such.
    if (!(style & WS_VISIBLE)) {
      if (w->isVisible()) w->hide();
      return;
    }
    const Qt::WindowStates want = (style & WS_MINIMIZE)   ? Qt::WindowMinimized
                                  : (style & WS_MAXIMIZE) ? Qt::WindowMaximized
                                                          : Qt::WindowNoState;
    if (!w->isVisible()) {
      // A dialog whose owner a modal loop disabled is modal for the window manager too.
      HWND owner = OwnerOf(hwnd);
      w->setWindowModality(owner && !IsWindowEnabled(owner) ? Qt::WindowModal : Qt::NonModal);
      RECT wr;
      GetWindowRect(hwnd, &wr);
      ApplySizeLimits(hwnd, w, QSize(std::max<LONG>(1, wr.right - wr.left), std::max<LONG>(1, wr.bottom - wr.top)));
      // The X window is made now, so that the window manager reads what it
      // may do before it frames the window.
      w->MakeWindow();
      ApplyWindowManagerFunctions(hwnd, w);
    }
    if ((w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) != want) w->setWindowState(want);
    if (!w->isVisible()) w->show();
    return;
  }
  bool clipped = false;
  const bool show =
      (style & WS_VISIBLE) && !(style & WS_MINIMIZE) && (w->isWindow() || !ShownRegion(hwnd, &clipped).isEmpty());
  if (w->isVisibleTo(w->parentWidget()) == show && !w->isWindow()) return;
  if (w->isWindow() && w->isVisible() == show) return;
  w->setVisible(show);
}

void ApplyZOrder(HWND hwnd) {
  // Raise bottom first, so the top of the z-order ends on top.
  std::vector<HWND> list;
  for (HWND s = GetWindow(hwnd, GW_HWNDFIRST); s; s = GetWindow(s, GW_HWNDNEXT)) list.push_back(s);
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (auto* w = WidgetOf(*it)) w->raise();
}

// Stacks a child's widget right under the widget of the sibling above it in
// the window core's z-order, or on top when no sibling is above it.
void StackAsInCore(HWND hwnd, QWidget* w) {
  for (HWND above = GetWindow(hwnd, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) {
    QWidget* a = WidgetOf(above);
    if (a && a->parentWidget() == w->parentWidget()) {
      w->stackUnder(a);
      return;
    }
  }
  w->raise();
}

// What of a window's widget shows, in its own coordinates: its shape
// (SetWindowRgn) and, for a child window, no more than lies in its parent's
// client area, where the window core clips it (Qt clips a child to its
// parent's whole widget, borders and scroll bars included). *clipped tells
// whether that is less than the whole widget.
QRegion ShownRegion(HWND hwnd, bool* clipped) {
  RECT wr;
  GetWindowRect(hwnd, &wr);
  const QRect own(0, 0, wr.right - wr.left, wr.bottom - wr.top);
  QRegion shown(own);
  *clipped = false;
  QRegion shape;
  if (GetWindowShape(hwnd, [&](const RECT& r) { shape += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); })) {
    shown &= shape;
    *clipped = true;
  }
  if (IsChildWindow(hwnd)) {
    const HWND parent = GetParent(hwnd);
    RECT pr;
    GetWindowRect(parent, &pr);
    const RECT client = GetClientOffsetRect(parent);
    const QRect clip(pr.left + client.left - wr.left, pr.top + client.top - wr.top, client.right - client.left,
                     client.bottom - client.top);
    if (!clip.contains(own)) {
      shown &= clip;
      *clipped = true;
    }
  }
  return shown;
}

// A child that shows nothing (no width or height, or all of it outside its
// parent's client area) has its widget hidden: an empty mask would mean none.
void ApplyShape(HWND hwnd, HostWidget* w) {
  bool clipped = false;
  const QRegion shown = ShownRegion(hwnd, &clipped);
  if (!clipped) {
    if (!w->mask().isEmpty()) w->clearMask();
  } else if (!shown.isEmpty() && w->mask() != shown) {
    w->setMask(shown);
  }
  if (!w->isWindow()) ApplyVisibility(hwnd, w);
}

// Runs the message queue while some other event loop than GetMessage has the
// thread (a Qt dialog's, or QApplication::exec): posted messages, paints and
// timers go on as they would under the program's own loop.
class ForeignLoopPump : public QObject {
 public:
  explicit ForeignLoopPump(std::atomic<int>* depth) : m_depth(depth) {
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Drain(); });
  }
  std::atomic<bool> posted{false};
  bool event(QEvent* e) override {
    if (e->type() != QEvent::User) return QObject::event(e);
    posted = false;
    Drain();
    return true;
  }

 private:
  void Drain() {
    if (m_depth->load() > 0) return;  // GetMessage or PeekMessage is pumping already
    MSG m;
    for (int i = 0; i < 500 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
      if (m.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(m.wParam));  // for the program's own loop to see
        break;
      }
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    DWORD next = MillisecondsToNextTimer();
    if (next != INFINITE) m_timer.start(static_cast<int>(std::min<DWORD>(next, 0x7FFFFFFF)));
  }
  std::atomic<int>* m_depth;
  QTimer m_timer;
};

class QtHost : public IWindowHost {
 public:
  QtHost() : m_thread(GetCurrentThreadId()), m_pump(&m_depth) {}
  DWORD HostThreadId() const override { return m_thread; }
  void WindowCreated(HWND hwnd) override {
    QWidget* parent = ParentWidgetFor(hwnd);
    auto* w = new HostWidget(hwnd, parent, FlagsFor(hwnd));
    g_widgets[hwnd] = w;
    w->setWindowTitle(QString::fromStdU16String(GetWindowTextString(hwnd).ToUtf16()));
    if (parent && !w->isWindow()) {
      // Hidden until the window core shows it: a child Qt merely has not
      // shown yet would appear with its parent's next show (a property
      // page's, at every change of tab).
      w->hide();
      // Qt stacks a new child on top; the window core puts it where its
      // place in the sibling list says (a new child goes to the bottom).
      StackAsInCore(hwnd, w);
    }
    ApplyGeometry(hwnd, w);
  }
  void WindowDestroyed(HWND hwnd) override {
    auto it = g_widgets.find(hwnd);
    if (it == g_widgets.end()) return;
    HostWidget* w = it->second;
    g_widgets.erase(it);
    // Windows it owned that still live keep their widgets (child windows of
    // this one are destroyed already).
    const QObjectList children = w->children();
    for (QObject* o : children) {
      auto* owned = dynamic_cast<HostWidget*>(o);
      if (owned && owned->isWindow() && WidgetOf(owned->hwnd()) == owned) owned->setParent(nullptr, owned->windowFlags());
    }
    w->hide();
    w->deleteLater();
    w->setParent(nullptr);
    DropWindowSurface(hwnd);
  }
  void WindowChanged(HWND hwnd, unsigned changes) override {
    HostWidget* w = WidgetOf(hwnd);
    if (!w) return;
    if (changes & kChangeParent) {
      QWidget* parent = ParentWidgetFor(hwnd);
      w->setParent(parent, FlagsFor(hwnd));
      changes |= kChangeGeometry | kChangeVisibility;
      if (!w->isWindow()) StackAsInCore(hwnd, w);
    }
    if (changes & kChangeGeometry) {
      ApplyGeometry(hwnd, w);
      // Children follow a moved client area.
      for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (auto* cw = WidgetOf(c)) ApplyGeometry(c, cw);
      w->update();
    }
    // A style changed after the window was made (a sheet made resizable),
    // or the window was disabled or enabled: the window manager hears of it
    // without the window being shown anew.
    if ((changes & (kChangeFrame | kChangeEnabled)) && w->isWindow())
      if (!ApplyFlags(hwnd, w) && (changes & kChangeFrame)) ApplyWindowManagerFunctions(hwnd, w);
    if (changes & kChangeVisibility) {
      // A pop-up shown without the activation is not activated by the desktop either.
      const bool inactive = (changes & kChangeShownInactive) && !IsDecoratedTopLevel(hwnd);
      if (w->isWindow() && !w->isVisible() && w->ShownInactive() != inactive) {
        w->SetShownInactive(inactive);
        ApplyFlags(hwnd, w);
      }
      ApplyVisibility(hwnd, w);
    }
    if (changes & (kChangeGeometry | kChangeVisibility | kChangeParent | kChangeRegion)) ChildrenMoved(hwnd);
    if (changes & kChangeZOrder) ApplyZOrder(hwnd);
    if (changes & kChangeText) w->setWindowTitle(QString::fromStdU16String(GetWindowTextString(hwnd).ToUtf16()));
    if (changes & kChangeRegion) ApplyShape(hwnd, w);
  }
  // A window moved, came or went: its parent's pixels it no longer covers
  // show again, and those it now covers may go.
  static void ChildrenMoved(HWND hwnd) {
    UncoverReleasedRows();
    HWND parent = IsChildWindow(hwnd) ? GetParent(hwnd) : nullptr;
    HostWidget* pw = parent && HasOwnSurfaceMemory(parent) ? WidgetOf(parent) : nullptr;
    if (pw) {
      pw->NoteCoverChanged();
      pw->update();
    }
  }
  void SurfaceChanged(HWND hwnd) override {
    if (auto* w = WidgetOf(hwnd)) {
      w->NoteCoverChanged();
      w->update();
    }
  }
  void FocusChanged(HWND hwnd) override {
    if (auto* w = WidgetOf(hwnd)) w->setFocus(Qt::OtherFocusReason);
  }
  // Asked while the program has the desktop's keyboard only: a modal window
  // that closed while another program was in front leaves that one there.
  void GiveKeyboardBack(HWND hwnd) override {
    HostWidget* w = WidgetOf(hwnd);
    if (!w || !w->isWindow() || !w->isVisible() || QGuiApplication::applicationState() != Qt::ApplicationActive)
      return;
    w->activateWindow();
  }
  // The capture holds the pointer for its window, but a grab of the display
  // is taken only when this thread next waits for input (GrabIfWanted): the
  // capture may be gone by then (a pressed button let go before it was seen).
  void CaptureChanged(HWND hwnd) override {
    if (m_grabbed && m_grabber) m_grabber->releaseMouse();
    m_grabbed = false;
    m_grabber = WidgetOf(hwnd);
  }
  void Beep() override { QApplication::beep(); }
  int WheelScrollLines() const override { return QApplication::wheelScrollLines(); }
  void CursorChanged(HCURSOR cursor) override {
    QCursor c(Qt::ArrowCursor);
    QImage picture;
    POINT hot;
    if (!cursor) {
      c = QCursor(Qt::BlankCursor);
    } else if (int id = SystemCursorId(cursor)) {
      c = QCursor(CursorShapeFor(id));
    } else if (CursorPicture(cursor, &picture, &hot)) {
      c = QCursor(QPixmap::fromImage(picture), hot.x, hot.y);
    }
    if (m_cursorSet) {
      QGuiApplication::changeOverrideCursor(c);
    } else {
      QGuiApplication::setOverrideCursor(c);
      m_cursorSet = true;
    }
  }
  ~QtHost() override {
    if (m_cursorSet) QGuiApplication::restoreOverrideCursor();
  }
  void ProcessEvents(DWORD ms) override {
    QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(QThread::currentThread());
    if (!d) return;
    RouteHeldInput();
    GrabIfWanted();
    struct Depth {
      std::atomic<int>& d;
      explicit Depth(std::atomic<int>& x) : d(x) { ++d; }
      ~Depth() { --d; }
    } depth(m_depth);
    if (ms == 0) {
      QCoreApplication::sendPostedEvents();
      d->processEvents(QEventLoop::AllEvents);
      return;
    }
    QTimer timer;
    if (ms != INFINITE) {
      timer.setSingleShot(true);
      timer.start(static_cast<int>(std::min<DWORD>(ms, 0x7FFFFFFF)));
    }
    QCoreApplication::sendPostedEvents();
    d->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  void Wake() override {
    if (auto* d = m_dispatcher.load()) d->wakeUp();
    if (!m_pump.posted.exchange(true)) QCoreApplication::postEvent(&m_pump, new QEvent(QEvent::User));
  }
  void SetDispatcher(QAbstractEventDispatcher* d) { m_dispatcher = d; }

 private:
  // A capture with no button held (a menu, a dropped list) grabs the
  // pointer, so that a click anywhere ends it. While a button is held the
  // display keeps the pointer with the window it was pressed in, and lets it
  // go the moment the button is let go: a grab of ours would outlast that
  // until this thread had seen the release, and take the clicks meanwhile
  // made in other programs' windows. Only when the widget pressed in was
  // hidden or is gone does the capture's window take the pointer while the
  // button is held: Qt no longer gives it the pointer's events.
  void GrabIfWanted() {
    if (m_grabbed || !m_grabber || !m_grabber->isVisible()) return;
    // Headless platforms cannot grab; there the capture is ours alone.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
    const bool pressKept = g_pressedWidget && !g_pressLost && g_pressedWindow && g_pressedWindow->isVisible();
    if (QGuiApplication::mouseButtons() != Qt::NoButton && pressKept) return;
    m_grabber->grabMouse();
    m_grabbed = true;
  }

  DWORD m_thread;
  std::atomic<QAbstractEventDispatcher*> m_dispatcher{nullptr};
  QPointer<HostWidget> m_grabber;
  bool m_grabbed = false;
  bool m_cursorSet = false;
  std::atomic<int> m_depth{0};
  ForeignLoopPump m_pump;

  static Qt::CursorShape CursorShapeFor(int id) {
    switch (id) {
      case 32513: return Qt::IBeamCursor;
      case 32514: return Qt::WaitCursor;
      case 32515: return Qt::CrossCursor;
      case 32516: return Qt::UpArrowCursor;
      case 32642: return Qt::SizeFDiagCursor;
      case 32643: return Qt::SizeBDiagCursor;
      case 32644: return Qt::SizeHorCursor;
      case 32645: return Qt::SizeVerCursor;
      case 32646: return Qt::SizeAllCursor;
      case 32648: return Qt::ForbiddenCursor;
      case 32649: return Qt::PointingHandCursor;
      case 32650: return Qt::BusyCursor;
      case 32651: return Qt::WhatsThisCursor;
    }
    return Qt::ArrowCursor;
  }
};

std::unique_ptr<QtHost> g_host;
QMetaObject::Connection g_stateWatch;
QMetaObject::Connection g_focusWatch;
QtMessageBoxService g_boxes;

// Setting up fonts is slow and the first paint needs it: the desktop's font
// configuration is read and every installed font indexed, then the font
// files of the stock fonts are parsed. It runs on a thread of its own while
// the application object and the first windows are made; the font files wait
// for the application object, the configuration needs nothing of Qt.
class FontWarmUp {
 public:
  FontWarmUp() = default;
  FontWarmUp(const FontWarmUp&) = delete;
  FontWarmUp& operator=(const FontWarmUp&) = delete;
  ~FontWarmUp() { Finish(); }
  void Start() {
    if (m_thread.joinable()) return;
    m_ready = m_cancelled = false;
    m_thread = std::thread([this] { Run(); });
  }
  void QtReady() { Signal(&m_ready); }
  // Waits for the thread; a start that failed lets it skip the font files.
  void Finish() {
    if (!m_thread.joinable()) return;
    Signal(&m_cancelled);
    m_thread.join();
  }

 private:
  void Signal(bool* flag) {
    {
      std::lock_guard lock(m_mutex);
      *flag = true;
    }
    m_changed.notify_all();
  }
  void Run() {
    // The configuration Qt's font database reads, loaded once for the process.
    LoadFontConfiguration();
    {
      std::unique_lock lock(m_mutex);
      m_changed.wait(lock, [this] { return m_ready || m_cancelled; });
      if (!m_ready) return;
    }
    PreloadFontFiles("MS Sans Serif");
    // The main view's listing is in the fixed-pitch face.
    PreloadFontFiles("Courier New");
    // The list of installed fonts, which the first font made looks in: the
    // database is shared by all threads, under Qt's own lock.
    (void)QFontDatabase::families();
  }
  std::thread m_thread;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_ready = false;
  bool m_cancelled = false;
};
FontWarmUp g_fontWarmUp;

}  // namespace

void StartFontWarmUp() {
  if (!g_host && !QCoreApplication::instance()) g_fontWarmUp.Start();
}

bool StartQtHost(int& argc, char** argv) {
  if (g_host) return true;
  // Pictures of a window's size (a view's surface, the bitmap it paints
  // through) come and go with every paint and every window made. With the
  // heap's own limits, freeing one could give the top of the heap back to the
  // system, and the next picture took a fresh page for every 4 KB it wrote:
  // on a virtual machine that cost more than all the painting, and it came or
  // went with how much else the heap held. Fixed limits keep such pictures in
  // the heap and give back only what is well above them.
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  mallopt(M_TRIM_THRESHOLD, 8 << 20);
  // The font configuration is read ahead only for a program that asked for it
  // (StartFontWarmUp): reading it, the library looks up the environment on the
  // warm-up thread, and a caller that changes its environment after the start
  // (tests do, between cases) would pull it from under that thread.
  if (!QCoreApplication::instance()) g_ownedApp = new QApplication(argc, argv);
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    g_fontWarmUp.Finish();
    return false;
  }
  g_fontWarmUp.QtReady();
  InstallDefaultPainters();
  // Real boxes, unless a test has installed its scripted one.
  if (!GetMessageBoxService()) SetMessageBoxService(&g_boxes);
  // The real screen, where there is one; headless runs keep the fixed one
  // the pictures are made for.
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect g = screen->geometry();
      SetScreenRect(RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
    }
  }
  g_host = std::make_unique<QtHost>();
  // The program losing the focus to another one deactivates its windows.
  // Headless runs have no other program, and their focus comes and goes with
  // each window shown or hidden.
  if (QGuiApplication::platformName() != QLatin1String("offscreen"))
    g_stateWatch = QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp, [](Qt::ApplicationState s) {
      if (s != Qt::ApplicationInactive) return;
      // Told once what the X server has already queued is taken in: the word
      // that the keyboard left a window that went away can come after the
      // program opened its next window, whose own focus is queued behind it.
      QTimer::singleShot(0, qApp, [] {
        if (g_host && QGuiApplication::applicationState() == Qt::ApplicationInactive) NoteApplicationDeactivated();
      });
    });
  g_focusWatch = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [] { ApplyFocusRefusals(); });
  g_host->SetDispatcher(QAbstractEventDispatcher::instance(QThread::currentThread()));
  SetWindowHost(g_host.get());
  // Boxes asked for on other threads are shown by this one.
  InstallMessageBoxRelay();
  InstallX11HotKeys();
  return true;
}

void StopQtHost() {
  g_fontWarmUp.Finish();
  if (!g_host) return;
  QObject::disconnect(g_stateWatch);
  QObject::disconnect(g_focusWatch);
  RemoveX11HotKeys();
  RemoveMessageBoxRelay();
  g_heldInput.clear();
  SetWindowHost(nullptr);
  if (GetMessageBoxService() == &g_boxes) SetMessageBoxService(nullptr);
  // Top-level widgets first: deleting one deletes its children.
  std::vector<HostWidget*> tops;
  for (auto& [h, w] : g_widgets)
    if (w->isWindow()) tops.push_back(w);
  g_widgets.clear();
  for (HostWidget* w : tops) delete w;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  g_host.reset();
  delete g_ownedApp;
  g_ownedApp = nullptr;
}

QWidget* WidgetOfWindow(HWND hwnd) { return WidgetOf(hwnd); }

const char* QtRuntimeVersion() { return qVersion(); }

int VirtualKeyFromQt(int key, bool keypad) {
  if (keypad) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return VK_NUMPAD0 + (key - Qt::Key_0);
    switch (key) {
      case Qt::Key_Asterisk: return VK_MULTIPLY;
      case Qt::Key_Plus: return VK_ADD;
      case Qt::Key_Minus: return VK_SUBTRACT;
      case Qt::Key_Slash: return VK_DIVIDE;
      case Qt::Key_Period:
      case Qt::Key_Comma: return VK_DECIMAL;
      case Qt::Key_Enter: return VK_RETURN;
    }
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Meta: return VK_LWIN;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return VK_OEM_1;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return VK_OEM_PLUS;
    case Qt::Key_Comma:
    case Qt::Key_Less: return VK_OEM_COMMA;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_Period:
    case Qt::Key_Greater: return VK_OEM_PERIOD;
    case Qt::Key_Slash:
    case Qt::Key_Question: return VK_OEM_2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return VK_OEM_3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return VK_OEM_6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return VK_OEM_7;
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
  }
  return 0;
}
