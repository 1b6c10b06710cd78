// The plain menu bar of a top-level window (SetMenu): a row of items drawn
// between the caption and the client area. SetMenu subclasses the window
// once: the bar's height is taken from the client area in WM_NCCALCSIZE, it
// is painted after the frame in WM_NCPAINT, hit-tested as HTMENU, and a
// click on it (or Alt with an item's mnemonic, Alt alone or F10) runs the menu loop.
#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

#include "platform/controls/ControlsInternal.h"
#include "platform/controls/MenuInternal.h"
#include "platform/controls/OwnerDraw.h"
#include "platform/gdi/DcScope.h"
#include "platform/gdi/StylePainter.h"
#include "platform/gdi/Text.h"
#include "platform/window/WindowHost.h"

namespace menus {
namespace {

// Puts a row of menu items above a top-level window's client area by replacing the window's
// procedure. SetMenu records the menu and the previous procedure in g_bars, installs BarProc and
// forces a new frame calculation, in which BarProc cuts the row off the client area. Item
// rectangles are worked out afresh from the menu for each paint or hit test, in window
// coordinates, and are shifted by the window's origin to compare with screen points. Clicks and
// keys become a LoopRequest in Track, and the chosen id comes back as a posted WM_COMMAND.
struct Bar {
  HMENU menu = nullptr;
  WNDPROC original = nullptr;
};
// Guards g_bars just for a lookup or an update. It is released before calls such as SetWindowPos
// that send messages, because those re-enter BarProc and BarOf, and a std::mutex cannot be locked
// twice by one thread.
std::mutex g_barsMutex;
// An entry outlives SetMenu with a null menu, since BarProc stays installed and still needs the
// original procedure; WM_NCDESTROY erases it.
std::map<HWND, Bar> g_bars;

// Answers a copy, so callers can send messages without holding the lock. An unknown window gives a
// Bar with both members null.
Bar BarOf(HWND hwnd) {
  std::lock_guard lock(g_barsMutex);
  auto it = g_bars.find(hwnd);
  return it == g_bars.end() ? Bar{} : it->second;
}

// The bar's rectangle in window coordinates (empty without a menu).
RECT BarRect(HWND hwnd) {
  if (!BarOf(hwnd).menu) return RECT{};
  RECT client = GetClientOffsetRect(hwnd);
  // The client area has already lost the bar's height in WM_NCCALCSIZE, so the bar ends where the
  // client starts: client top 42 and height 19 give 23 to 42.
  return RECT{client.left, client.top - MenuBarHeight(), client.right, client.top};
}

// WM_MENUCHAR for a key no item's text claims: the bar item the owner
// selects or executes, or -1.
int OwnerMnemonic(HWND owner, HMENU menu, unsigned ch, size_t count) {
  const LRESULT r = SendMessage(owner, WM_MENUCHAR, MAKEWPARAM(ch, 0), reinterpret_cast<LPARAM>(menu));
  const WORD action = HIWORD(r);
  // The answer's high word is the action and its low word the item. An answer of 0 reads as
  // MNC_IGNORE and gives -1, as does an index past the last item.
  if ((action != MNC_EXECUTE && action != MNC_SELECT) || LOWORD(r) >= count) return -1;
  return LOWORD(r);
}

void Track(HWND hwnd, int index, bool keyboard, bool lightOnly = false) {
  LoopRequest r;
  r.owner = hwnd;
  r.menu = BarOf(hwnd).menu;
  r.bar = true;
  r.barIndex = index;
  r.keyboard = keyboard;
  r.lightOnly = lightOnly;
  bool shown = false;
  const UINT id = RunMenuLoop(r, &shown);
  // The window may have been destroyed while the loop ran. An id of 0 means nothing was chosen, so
  // an item whose own id is 0 sends no command.
  if (id && IsWindow(hwnd)) PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

LRESULT BarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const Bar bar = BarOf(hwnd);
  switch (message) {
    case WM_NCCALCSIZE: {
      // The original procedure goes first: it works out the client rectangle from which the bar is
      // then cut.
      LRESULT r = CallWindowProc(bar.original, hwnd, message, wParam, lParam);
      if (bar.menu) {
        RECT* rc =
            wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
        // The limit keeps the client height from going negative: top 30, bottom 40 and a bar of 19
        // give top 40, an empty client area.
        if (rc) rc->top = std::min(rc->bottom, rc->top + MenuBarHeight());
      }
      return r;
    }
    case WM_GETMINMAXINFO: {
      // Never narrower than the bar's items in one row.
      LRESULT r = CallWindowProc(bar.original, hwnd, message, wParam, lParam);
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      const std::vector<RECT> items = bar.menu && info ? MenuBarItemRects(hwnd) : std::vector<RECT>{};
      if (!items.empty()) {
        RECT wr;
        GetWindowRect(hwnd, &wr);
        const RECT client = GetClientOffsetRect(hwnd);
        // The frame's thickness to the right of and below the client area. In a window 300 wide
        // whose client ends at 296, right is 4; a last item ending at 180 then makes the minimum
        // width 184.
        const LONG right = RectWidth(wr) - client.right, bottom = RectHeight(wr) - client.bottom;
        info->ptMinTrackSize.x = std::max<LONG>(info->ptMinTrackSize.x, items.back().right + right);
        info->ptMinTrackSize.y = std::max<LONG>(info->ptMinTrackSize.y, client.top + bottom);
      }
      return r;
    }
    case WM_NCPAINT: {
      LRESULT r = CallWindowProc(bar.original, hwnd, message, wParam, lParam);
      // A frame repainted while its menu is open keeps the open item pressed.
      if (bar.menu) {
        bool open = false;
        const int lit = ActiveBarItem(hwnd, &open);
        PaintMenuBar(hwnd, lit, open);
      }
      return r;
    }
    case WM_NCHITTEST: {
      if (bar.menu) {
        RECT b = BarRect(hwnd), wr;
        GetWindowRect(hwnd, &wr);
        // The message's point is in screen coordinates, the bar's rectangle in window coordinates.
        // Answering HTMENU is what makes a press here arrive below as WM_NCLBUTTONDOWN with
        // HTMENU.
        OffsetRect(&b, wr.left, wr.top);
        if (PtInRect(&b, controls::PointOf(lParam))) return HTMENU;
      }
      break;
    }
    case WM_NCLBUTTONDOWN:
      if (bar.menu && wParam == static_cast<WPARAM>(HTMENU)) {
        POINT p = controls::PointOf(lParam);
        RECT wr;
        GetWindowRect(hwnd, &wr);
        std::vector<RECT> rects = MenuBarItemRects(hwnd);
        for (size_t i = 0; i < rects.size(); ++i) {
          RECT r = rects[i];
          OffsetRect(&r, wr.left, wr.top);
          if (PtInRect(&r, p)) {
            Track(hwnd, static_cast<int>(i), false);
            break;
          }
        }
        // A press on the empty part of the bar, past the last item, is taken too and opens
        // nothing.
        return 0;
      }
      break;
    case WM_SYSCHAR:
      if (bar.menu && wParam >= 0x20) {
        const std::vector<MenuItem> items = ItemsOf(bar.menu);
        // The typed character is lowered before comparing, so Shift makes no difference, and the
        // first item that matches wins.
        for (size_t i = 0; i < items.size(); ++i)
          if (MnemonicOf(items[i].text) == std::tolower(static_cast<int>(wParam) & 0xFF)) {
            Track(hwnd, static_cast<int>(i), true);
            return 0;
          }
        // Owner-drawn items have no text: the owner names the item.
        const int index = OwnerMnemonic(hwnd, bar.menu, static_cast<unsigned>(wParam), items.size());
        if (index >= 0) {
          Track(hwnd, index, true);
          return 0;
        }
      }
      break;
    case WM_SYSKEYDOWN:
      // VK_F1 is 0x70, so this is 0x79, the code of F10.
      if (bar.menu && wParam == static_cast<WPARAM>(VK_F1) + 9) {
        Track(hwnd, 0, true, true);
        return 0;
      }
      break;
    case WM_SYSCOMMAND:
      // Alt alone enters the bar as F10 does: its first item lit, no pop-up yet.
      if (bar.menu && (wParam & 0xFFF0) == SC_KEYMENU && lParam == 0) {
        Track(hwnd, 0, true, true);
        return 0;
      }
      break;
    case WM_NCDESTROY: {
      {
        std::lock_guard lock(g_barsMutex);
        g_bars.erase(hwnd);
      }
      // The entry is gone by now, so the original procedure comes from the copy taken on entry;
      // this last message still has to reach it.
      SetWindowLong(hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(bar.original));
      return CallWindowProc(bar.original, hwnd, message, wParam, lParam);
    }
    default:
      break;
  }
  return CallWindowProc(bar.original, hwnd, message, wParam, lParam);
}

}  // namespace

int MenuBarHeight() {
  return GetSystemMetrics(SM_CYMENU);
}

// Gives one rectangle for each item, separators included, so an index here is also the item's
// position in the menu. Owner-drawn items are measured through the owner on each call.
std::vector<RECT> MenuBarItemRects(HWND hwnd) {
  std::vector<RECT> out;
  const Bar bar = BarOf(hwnd);
  if (!bar.menu) return out;
  const RECT b = BarRect(hwnd);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, MenuFont());
  int x = b.left;
  for (const MenuItem& it : ItemsOf(bar.menu)) {
    int w = 6;
    if (it.type & MFT_OWNERDRAW) {
      // The owner gives the width; the bar's height is the bar's.
      const MEASUREITEMSTRUCT mis = controls::SendMeasureItem(
          controls::MenuOwnerItem(hwnd, bar.menu, it.id, it.data), 0, static_cast<UINT>(RectHeight(b)));
      w = static_cast<int>(std::min<UINT>(mis.itemWidth, 2000));
    } else if (!Separator(it)) {
      RECT t{0, 0, 0, 0};
      CString text = it.text;
      // Text after a tab is the shortcut, which the bar leaves out.
      const int tab = text.Find('\t');
      if (tab >= 0) text = text.Left(tab);
      DrawText(dc, text, text.GetLength(), &t, DT_CALCRECT | DT_SINGLELINE);
      w = RectWidth(t) + 14;
    }
    out.push_back(RECT{x, b.top, x + w, b.bottom});
    x += w;
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  return out;
}

void PaintMenuBar(HWND hwnd, int hot, bool pressed) {
  const Bar bar = BarOf(hwnd);
  if (!bar.menu) return;
  HDC dc = GetWindowDC(hwnd);
  const RECT b = BarRect(hwnd);
  FillSolidRect(dc, &b, GetSysColor(COLOR_MENU));
  HGDIOBJ old = SelectObject(dc, MenuFont());
  SetBkMode(dc, TRANSPARENT);
  const std::vector<MenuItem> items = ItemsOf(bar.menu);
  const std::vector<RECT> rects = MenuBarItemRects(hwnd);
  // Items and rectangles come from two separate reads of the menu, and measuring can run owner
  // code in between, so both lengths are checked.
  for (size_t i = 0; i < items.size() && i < rects.size(); ++i) {
    if (Separator(items[i])) continue;
    RECT r = rects[i];
    if (items[i].type & MFT_OWNERDRAW) {
      const bool isHot = static_cast<int>(i) == hot;
      // A lit item is ODS_SELECTED while its pop-up is down and ODS_HOTLIGHT while it is merely
      // lit.
      const UINT state = (isHot ? (pressed ? ODS_SELECTED : ODS_HOTLIGHT) : 0) |
                         ((items[i].state & MF_GRAYED) ? ODS_GRAYED : 0) |
                         ((items[i].state & MF_DISABLED) ? ODS_DISABLED : 0);
      controls::SendDrawItem(controls::MenuOwnerItem(hwnd, bar.menu, items[i].id, items[i].data), dc, r, state);
      // The owner may have changed the DC's font and colours.
      SelectObject(dc, MenuFont());
      SetBkMode(dc, TRANSPARENT);
      continue;
    }
    CString text = items[i].text;
    const int tab = text.Find('\t');
    if (tab >= 0) text = text.Left(tab);
    StylePainter::MenuBarItem(dc, r, text, static_cast<int>(i) == hot, pressed, Disabled(items[i]));
  }
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
}

}  // namespace menus

using namespace menus;

BOOL SetMenu(HWND hwnd, HMENU menu) {
  // Child windows are refused: they have a control id where other windows have a menu.
  if (!IsWindow(hwnd) || (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) return FALSE;
  if (menu && !IsMenu(menu)) return FALSE;
  {
    std::lock_guard lock(g_barsMutex);
    auto it = g_bars.find(hwnd);
    if (it == g_bars.end()) {
      Bar bar;
      bar.menu = menu;
      // Read on the first call alone. Once BarProc is installed this would answer BarProc itself,
      // which would then call itself without end.
      bar.original = reinterpret_cast<WNDPROC>(GetWindowLong(hwnd, GWL_WNDPROC));
      g_bars[hwnd] = bar;
    } else {
      it->second.menu = menu;
    }
  }
  if (reinterpret_cast<WNDPROC>(GetWindowLong(hwnd, GWL_WNDPROC)) != &BarProc)
    SetWindowLong(hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&BarProc));
  // SWP_FRAMECHANGED brings on WM_NCCALCSIZE, which gives the bar its room or takes it back. The
  // entry and the procedure must be in place before it.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

HMENU GetMenu(HWND hwnd) {
  return BarOf(hwnd).menu;
}

BOOL DrawMenuBar(HWND hwnd) {
  if (!BarOf(hwnd).menu) return FALSE;
  PaintMenuBar(hwnd, -1, false);
  return TRUE;
}

BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT position, RECT* rect) {
  if (!rect) return FALSE;
  // An open pop-up of this thread is looked at first and needs no window; the bar is tried when no
  // open level shows this menu.
  if (ActiveItemRect(menu, position, rect)) return TRUE;
  if (!hwnd || BarOf(hwnd).menu != menu) return FALSE;
  std::vector<RECT> rects = MenuBarItemRects(hwnd);
  if (position >= rects.size()) return FALSE;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  *rect = rects[position];
  OffsetRect(rect, wr.left, wr.top);
  return TRUE;
}
