/*
 * Supplies the default handling of the window messages that a window's own procedure passes on.
 * For a press on the caption or a border, the part found by DefaultHitTest arrives in
 * WM_NCLBUTTONDOWN, which turns it into a WM_SYSCOMMAND; that runs the move and size loop, changes
 * the show state or sends WM_CLOSE. These steps go through SendMessage, so the window's procedure
 * can step in between. Painting is handed to the g_painters hooks, and several input messages
 * climb from child to parent. Window state sits in the record Find returns; the text in it is read
 * and written here under g_mutex.
 */
#include "platform/window/WindowCore.h"

#include "platform/window/TrackLoop.h"

namespace wincore {

// Names the part of the window under a screen point. The order decides where areas could overlap:
// client area, scroll bars, caption with its close box, sizing borders, and HTBORDER for the rest.
LRESULT DefaultHitTest(HWND hwnd, POINT screen) {
  auto w = Find(hwnd);
  if (!w) return HTNOWHERE;
  POINT o = WindowScreenOrigin(*w);
  RECT wr{o.x, o.y, o.x + w->rect.right - w->rect.left, o.y + w->rect.bottom - w->rect.top};
  if (!PtInRect(&wr, screen)) return HTNOWHERE;
  // The client rectangle is kept relative to the window's top-left corner, so the window's screen
  // origin is enough to place it on the screen.
  RECT cr = w->client;
  OffsetRect(&cr, o.x, o.y);
  if (PtInRect(&cr, screen)) return HTCLIENT;
  for (int bar : {SB_VERT, SB_HORZ}) {
    ScrollBarLayout l = GetScrollBarLayout(hwnd, bar);
    POINT local{screen.x - o.x, screen.y - o.y};
    if (l.visible && PtInRect(&l.bar, local)) return bar == SB_VERT ? HTVSCROLL : HTHSCROLL;
  }
  // The scroll bar styles are masked out so that the right and bottom insets measure the frame
  // alone; the bars were dealt with above.
  RECT ins = NonClientInsets(w->style & ~(WS_VSCROLL | WS_HSCROLL), w->exStyle, DecoratedTopLevel(*w));
  // The top inset less the bottom one leaves the caption's height. With insets of 22 and 4, the 18
  // rows just above the client area count as caption.
  if ((w->style & WS_CAPTION) == WS_CAPTION && screen.y >= cr.top - (ins.top - ins.bottom) && screen.y < cr.top &&
      screen.x >= cr.left && screen.x < cr.right) {
    // The close box where the caption painter draws it: a square at the
    // caption's right end, inside the frame and two pixels in.
    const int h = (w->exStyle & WS_EX_TOOLWINDOW) ? 15 : 18;
    // The left inset also holds the inner edges, 2 pixels for a client edge and 1 for a static
    // edge. Taking them off leaves the outer frame: 6 with a client edge gives 4.
    const int frame = ins.left - ((w->exStyle & WS_EX_CLIENTEDGE) ? 2 : 0) - ((w->exStyle & WS_EX_STATICEDGE) ? 1 : 0);
    const LONG right = wr.right - frame, top = wr.top + frame;
    // With h 18, right 200 and top 100, the box covers x 183 to 197 and y 102 to 114.
    if ((w->style & WS_SYSMENU) && screen.x >= right - h + 1 && screen.x < right - 2 && screen.y >= top + 2 &&
        screen.y < top + h - 3)
      return HTCLOSE;
    return HTCAPTION;
  }
  if (w->style & WS_THICKFRAME) {
    // A corner reaches 16 pixels along both borders that meet there, so that a thin frame still
    // gives a usable diagonal grip. Corners are tested before plain edges, which would otherwise
    // claim those points.
    const int corner = 16;
    bool left = screen.x < wr.left + ins.left, right = screen.x >= wr.right - ins.right;
    // The bottom inset serves for the top border as well, because the top inset includes the
    // caption.
    bool top = screen.y < wr.top + ins.bottom, bottom = screen.y >= wr.bottom - ins.bottom;
    bool nearLeft = screen.x < wr.left + corner, nearRight = screen.x >= wr.right - corner;
    bool nearTop = screen.y < wr.top + corner, nearBottom = screen.y >= wr.bottom - corner;
    if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
    if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
    if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
    if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
    if (top) return HTTOP;
    if (bottom) return HTBOTTOM;
  }
  return HTBORDER;
}

}  // namespace wincore

using namespace wincore;

// ---- Procedures and messages -----------------------------------------------

namespace {

// A caption button pressed: true when the button is released over the same
// button (Escape or a lost capture cancels).
bool TrackCaptionButton(HWND hwnd, LRESULT button, POINT pressed) {
  // Starts at the press point, so a click without any mouse movement is still tested at the right
  // place.
  POINT last = pressed;
  TrackHandlers handlers;
  handlers.move = [&last](const MSG& m) {
    last = m.pt;
    return true;
  };
  // Handlers run during the loop may destroy the window, so the handle is checked again before it
  // is used.
  if (RunTrackLoop(hwnd, TrackOptions{}, handlers) != TrackEnd::ButtonUp || !IsWindow(hwnd)) return false;
  // Asks the window itself, so a procedure with its own hit test is respected. The mask keeps each
  // coordinate in its 16-bit half: -5 travels as 0xFFFB and is sign-extended again on arrival.
  return SendMessage(hwnd, WM_NCHITTEST, 0,
                     MAKELPARAM(static_cast<unsigned>(last.x) & 0xFFFF, static_cast<unsigned>(last.y) & 0xFFFF)) == button;
}

// The system's move and size loop: the window follows the mouse until the
// button is released (Escape puts it back), within the WM_GETMINMAXINFO limits.
void MoveSizeLoop(HWND hwnd, int edge, bool move, POINT start) {
  RECT original;
  GetWindowRect(hwnd, &original);
  // Replaces the start point passed in with the cursor's present position, from which the
  // distances below are measured. If that cannot be read, the loop does not start.
  if (GetCursorPos(&start) == FALSE) return;
  MINMAXINFO mm;
  // Default limits, filled in before the message is sent so that the window can change them. The
  // minimum must stay no greater than the maximum, because std::clamp below needs its bounds in
  // order.
  mm.ptMinTrackSize = POINT{16, 16};
  mm.ptMaxTrackSize = POINT{RectWidth(g_screen) + 16, RectHeight(g_screen) + 16};
  SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
  SendMessage(hwnd, WM_ENTERSIZEMOVE, 0, 0);
  // Edges as the sizing codes give them: 1 left, 2 right, 3 top, 4 top-left, 5 top-right, 6 bottom, 7 and 8 the bottom corners.
  const bool left = edge == 1 || edge == 4 || edge == 7, right = edge == 2 || edge == 5 || edge == 8;
  const bool top = edge == 3 || edge == 4 || edge == 5, bottom = edge == 6 || edge == 7 || edge == 8;
  // SetWindowPos takes a child's position in its parent's client coordinates.
  auto place = [hwnd](RECT r, UINT flags) {
    HWND parent = GetAncestor(hwnd, GA_PARENT);
    if (parent && parent != GetDesktopWindow()) {
      POINT o{0, 0};
      ClientToScreen(parent, &o);
      OffsetRect(&r, -o.x, -o.y);
    }
    SetWindowPos(hwnd, nullptr, r.left, r.top, RectWidth(r), RectHeight(r), SWP_NOZORDER | SWP_NOACTIVATE | flags);
  };
  TrackHandlers handlers;
  handlers.move = [&](const MSG& m) {
    const int dx = m.pt.x - start.x, dy = m.pt.y - start.y;
    // Each step starts from the original rectangle and the total distance moved. Adding to the
    // last position instead would build up an offset whenever a limit or the window's own change
    // held an edge back.
    RECT r = original;
    if (move) {
      OffsetRect(&r, dx, dy);
      // The window may alter the rectangle here before it is applied; the same holds for WM_SIZING
      // below.
      SendMessage(hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
    } else {
      // The dragged edge is limited while the opposite one stays put. With left 100, right 300 and
      // a minimum width of 16, a drag of 250 asks for 350 and is held at 284.
      if (left) r.left = std::clamp<LONG>(r.left + dx, r.right - mm.ptMaxTrackSize.x, r.right - mm.ptMinTrackSize.x);
      if (right) r.right = std::clamp<LONG>(r.right + dx, r.left + mm.ptMinTrackSize.x, r.left + mm.ptMaxTrackSize.x);
      if (top) r.top = std::clamp<LONG>(r.top + dy, r.bottom - mm.ptMaxTrackSize.y, r.bottom - mm.ptMinTrackSize.y);
      if (bottom) r.bottom = std::clamp<LONG>(r.bottom + dy, r.top + mm.ptMinTrackSize.y, r.top + mm.ptMaxTrackSize.y);
      SendMessage(hwnd, WM_SIZING, static_cast<WPARAM>(edge), reinterpret_cast<LPARAM>(&r));
    }
    place(r, move ? SWP_NOSIZE : 0);
    return true;
  };
  // Escape puts the window back where it was.
  if (RunTrackLoop(hwnd, TrackOptions{}, handlers) == TrackEnd::Escape) place(original, 0);
  // Closes the pair opened by WM_ENTERSIZEMOVE, after Escape too, unless the window was destroyed
  // during the loop.
  if (IsWindow(hwnd)) SendMessage(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, message, wParam, lParam) : DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = Find(hwnd);
  if (!w) return 0;
  switch (message) {
    case WM_NCCREATE:
      return TRUE;
    case WM_NCCALCSIZE: {
      // With wParam set, lParam points to a larger structure whose first rectangle is the proposed
      // window; otherwise it is the rectangle itself. Either way it is shrunk in place to the
      // client area.
      RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
      if (!r) return 0;
      RECT ins = NonClientInsets(w->style, w->exStyle, DecoratedTopLevel(*w));
      r->left += ins.left;
      r->top += ins.top;
      r->right -= ins.right;
      r->bottom -= ins.bottom;
      // A window smaller than its frame gets an empty client area, not a negative one: a width of
      // 5 with insets of 4 and 4 gives left 4 and right 1, so right becomes 4.
      if (r->right < r->left) r->right = r->left;
      if (r->bottom < r->top) r->bottom = r->top;
      return 0;
    }
    case WM_NCHITTEST:
      // The casts to SHORT keep the sign, which points left of or above the screen origin need.
      return DefaultHitTest(hwnd, POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
    case WM_NCPAINT:
      if (g_painters.paintNonClient) g_painters.paintNonClient(hwnd);
      return 0;
    case WM_PAINT:
      if (g_painters.paint) {
        g_painters.paint(hwnd);
      } else {
        TakePendingPaint(hwnd);
      }
      return 0;
    case WM_PRINT:
      if (g_painters.print) g_painters.print(hwnd, reinterpret_cast<HDC>(wParam), lParam);
      return 0;
    case WM_PRINTCLIENT:
      if (g_painters.printClient) g_painters.printClient(hwnd, reinterpret_cast<HDC>(wParam), lParam);
      return 0;
    case WM_ERASEBKGND:
      return g_painters.eraseBackground ? g_painters.eraseBackground(hwnd, reinterpret_cast<HDC>(wParam)) : 0;
    case WM_WINDOWPOSCHANGED: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      if (!wp) return 0;
      // WM_SIZE and WM_MOVE are sent from here, so a procedure that handles WM_WINDOWPOSCHANGED
      // without passing it on does not get them from this code.
      if (!(wp->flags & SWP_NOCLIENTSIZE)) {
        WPARAM kind = (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : SIZE_RESTORED;
        SendMessage(hwnd, WM_SIZE, kind, MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
      }
      if (!(wp->flags & SWP_NOCLIENTMOVE))
        SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.left + w->client.left, w->rect.top + w->client.top));
      return 0;
    }
    case WM_SETTEXT: {
      {
        // The lock covers just the assignment. The host call and the redraw below run after it is
        // released, so they are free to take it themselves.
        LockGuard lock(g_mutex);
        w->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      }
      NotifyHost(hwnd, kChangeText);
      if (!DecoratedTopLevel(*w) && (w->style & WS_CAPTION) == WS_CAPTION)
        RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* out = reinterpret_cast<LPSTR>(lParam);
      if (!out || wParam == 0) return 0;
      LockGuard lock(g_mutex);
      // wParam counts the terminator too: a buffer of 5 receives "Hell" from "Hello" and 4 is
      // returned.
      int n = std::min(static_cast<int>(wParam) - 1, w->text.GetLength());
      std::memcpy(out, w->text.GetString(), static_cast<size_t>(n));
      out[n] = 0;
      return n;
    }
    case WM_GETTEXTLENGTH: {
      LockGuard lock(g_mutex);
      return w->text.GetLength();
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SETREDRAW:
      w->redrawOff = !wParam;
      return 0;
    case WM_SETCURSOR: {
      // The parent is asked first, and a nonzero answer means it has set the cursor, so the child
      // leaves it alone.
      if (IsChildStyle(*w) && SendMessage(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      const SHORT ht = static_cast<SHORT>(LOWORD(lParam));
      if (ht == HTCLIENT && w->cls->cursor) {
        SetCursor(w->cls->cursor);
        return TRUE;
      }
      // Sizing borders show the sizing cursors.
      LPCSTR id = IDC_ARROW;
      if (ht == HTLEFT || ht == HTRIGHT) id = IDC_SIZEWE;
      if (ht == HTTOP || ht == HTBOTTOM) id = IDC_SIZENS;
      if (ht == HTTOPLEFT || ht == HTBOTTOMRIGHT) id = IDC_SIZENWSE;
      if (ht == HTTOPRIGHT || ht == HTBOTTOMLEFT) id = IDC_SIZENESW;
      // Over a client area whose class has no cursor, nothing is set and the current cursor stays.
      // Elsewhere the arrow or a sizing cursor is shown.
      if (ht != HTCLIENT || id != IDC_ARROW) SetCursor(reinterpret_cast<HCURSOR>(const_cast<LPSTR>(id)));
      return FALSE;
    }
    case WM_MOUSEACTIVATE:
      if (IsChildStyle(*w)) {
        // A parent may decide for its children; zero counts as no decision and gives the default
        // below.
        LRESULT r = SendMessage(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
      }
      return MA_ACTIVATE;
    case WM_RBUTTONUP: {
      // The context menu request follows a right click the window let through.
      POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
      // The click arrives in client coordinates, while WM_CONTEXTMENU carries screen coordinates.
      ClientToScreen(hwnd, &p);
      SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
                  MAKELPARAM(static_cast<unsigned>(p.x) & 0xFFFF, static_cast<unsigned>(p.y) & 0xFFFF));
      return 0;
    }
    case WM_SYSCHAR:
      // Alt with a letter is the menu's, whichever child has the focus: it
      // goes up to the window whose menu bar takes it.
      if (IsChildStyle(*w) && w->parent) return SendMessage(w->parent, message, wParam, lParam);
      return 0;
    case WM_SYSKEYUP:
      // Alt pressed and let go alone enters the menu bar, from a child too.
      if (wParam == VK_MENU && TakeAltAlone())
        if (HWND root = GetAncestor(hwnd, GA_ROOT)) SendMessage(root, WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
      // F10 alone opens the menu bar, from a child too.
      if (message == WM_SYSKEYDOWN && wParam == VK_F1 + 9 && !(GetKeyState(VK_SHIFT) & 0x8000) &&
          IsChildStyle(*w) && w->parent)
        return SendMessage(w->parent, message, wParam, lParam);
      // From the keyboard (the menu key, or Shift+F10) the point is (-1, -1).
      if ((message == WM_KEYUP && wParam == VK_APPS) ||
          (message == WM_SYSKEYDOWN && wParam == VK_F1 + 9 && (GetKeyState(VK_SHIFT) & 0x8000)))
        SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), static_cast<LPARAM>(0xFFFFFFFF));
      return 0;
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      // Climbs one parent at a time until a procedure handles the message; a window that is not a
      // child ends the climb with 0.
      if (IsChildStyle(*w)) return SendMessage(w->parent, message, wParam, lParam);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !(w->style & WS_MINIMIZE)) {
        HWND f = GetFocus();
        // Active again (after a modal window, or another program): the
        // keyboard goes back to the control that had it.
        if (f != hwnd && !IsChild(hwnd, f)) {
          // When there is no control to go back to, the window itself takes the focus. A focus
          // already inside the window is left untouched by the test above.
          const HWND back = FocusToGiveBack(hwnd);
          SetFocus(back ? back : hwnd);
        }
      }
      return 0;
    case WM_NCACTIVATE:
      RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
      return TRUE;
    case WM_NCLBUTTONDOWN: {
      const POINT at{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
      const LRESULT ht = static_cast<LRESULT>(wParam);
      if (ht == HTVSCROLL || ht == HTHSCROLL) {
        TrackWindowScrollBar(hwnd, ht == HTVSCROLL ? SB_VERT : SB_HORZ, at);
      } else if (ht == HTCAPTION && !IsChildStyle(*w)) {
        SetActiveWindow(hwnd);
        // The low four bits carry the hit code, which tells a caption drag from a plain SC_MOVE.
        // WM_SYSCOMMAND masks them off to recognise the command.
        SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lParam);
      } else if (ht >= HTLEFT && ht <= HTBOTTOMRIGHT && (w->style & WS_THICKFRAME)) {
        // Turns the hit code into the edge number MoveSizeLoop expects: HTLEFT (10) gives 1,
        // HTTOPLEFT (13) gives 4 and HTBOTTOMRIGHT (17) gives 8.
        SendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE + (ht - HTLEFT + 1), lParam);
      } else if (ht == HTCLOSE && TrackCaptionButton(hwnd, ht, at)) {
        SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
      }
      return 0;
    }
    case WM_NCLBUTTONDBLCLK:
      if (static_cast<LRESULT>(wParam) == HTCAPTION && (w->style & WS_MAXIMIZEBOX) && !IsChildStyle(*w))
        SendMessage(hwnd, WM_SYSCOMMAND, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        // Sent as a message rather than destroying the window here, so that its procedure can ask
        // the user or refuse.
        case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        case SC_MOVE:
        case SC_SIZE:
          // For a caption drag the low bits hold HTCAPTION (2), which would read as the right
          // edge; the move flag makes the loop ignore it.
          MoveSizeLoop(hwnd, static_cast<int>(wParam & 0x000F), (wParam & 0xFFF0) == SC_MOVE,
                       POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
          break;
      }
      return 0;
  }
  return 0;
}
