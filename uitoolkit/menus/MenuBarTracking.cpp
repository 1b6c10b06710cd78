// How the menu bar is operated: its three modes (idle, keyboard selection,
// tracking), the keys it takes before the frame dispatches them, the mouse
// on the bar and on the MDI buttons, the loop that shows one popup after
// another while the user moves along the bar, and the message filter
// through which it watches the keyboard and the mouse while a popup is open.
#include <cctype>

#include "platform/base/Sync.h"
#include "platform/framework/FrameWnd.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/OSVersion.h"
#include "uitoolkit/menus/MenuBar.h"
#include "uitoolkit/menus/MenuState.h"
#include "uitoolkit/menus/PopupMenu.h"

namespace {

// The message filter is a plain callback without an object, so it finds the bar to ask here.
// TrackPopup sets this on each pass and clears it together with the hook.
CKTMenuBar* g_trackingBar = nullptr;
HHOOK g_filterHook = nullptr;
// How many TrackPopup passes are under way. The step from 0 to 1 installs the filter and the step
// back to 0 removes it, so a nested pass shares the hook of the outer one.
int g_filterNesting = 0;

// Bit 29 of a key message's lParam, which Windows sets while Alt is held down.
constexpr LPARAM kAltContext = 1 << 29;

bool IsWin95OrNT4() {
  return KTIsWin95OrNT4() != FALSE;
}

}  // namespace

// Asking for the mode already in force returns before the hot item is touched, so this can't move
// the selection within a mode; SetHotItem does that. Mode 0 ignores the item passed. Entering mode
// 2 forgets an earlier Escape and lets both arrows move along the bar until NoteMenuSelect says
// otherwise.
void CKTMenuBar::SetTrackingMode(int mode, int item) {
  if (mode == m_nMode) return;
  if (mode == 0) item = -1;
  SetHotItem(item);
  if (mode == 2) {
    m_bEscapePressed = FALSE;
    m_bRightMoves = m_bLeftMoves = TRUE;
    m_nTrackedItem = item;
  }
  m_nMode = mode;
}

// Going back to mode 0 or 1 leaves m_nTrackedItem as it was, so the index describes an open popup
// only when the returned mode is 2.
int CKTMenuBar::GetTrackingState(int* item) {
  if (item) *item = m_nTrackedItem;
  return m_nMode;
}

void CKTMenuBar::SetShowMnemonics(BOOL show) {
  if (show == ktShowMnemonics) return;
  ktShowMnemonics = show;
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Steps through the visible items, leaving out the last three, which are the MDI buttons. Adding 3
// to i instead of subtracting it from the unsigned size keeps a list of fewer than three items
// from wrapping round. Returns -1 when nothing is visible.
int CKTMenuBar::GetNextItem(int item, BOOL backwards) const {
  std::vector<int> list;
  for (int i = 0; i + 3 < static_cast<int>(m_items.size()); ++i)
    if (!m_items[static_cast<size_t>(i)]->IsHidden()) list.push_back(i);
  if (list.empty()) return -1;
  size_t at = list.size();
  for (size_t k = 0; k < list.size(); ++k)
    if (list[k] >= item) {
      at = k;
      break;
    }
  // Beyond every entry (an MDI button was hot): the first entry either way.
  if (at == list.size()) return list.front();
  // Both ends wrap. With eight items and the icon at 0 hidden the list is 1, 2, 3, 4: forwards
  // from 4 gives 1, backwards from 1 gives 4.
  if (backwards) return at == 0 ? list.back() : list[at - 1];
  return at + 1 == list.size() ? list.front() : list[at + 1];
}

// Returns TRUE when the bar has used up the message and the frame must not dispatch it. The order
// of the tests matters: plain F10 comes before the general function key test, and the cues are
// switched on before the Alt key itself is handled.
BOOL CKTMenuBar::TranslateFrameMessage(MSG* msg) {
  if (!msg || !m_hWnd) return FALSE;
  const UINT message = msg->message;
  const WPARAM key = msg->wParam;
  const bool keyMessage = message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
  // A plain F10 (no Alt, Shift or Ctrl) is a released Alt; every other function key is the frame's.
  if (keyMessage && key == VK_F1 + 9 && !(msg->lParam & kAltContext) && !(GetKeyState(VK_SHIFT) & 0x8000) &&
      !(GetKeyState(VK_CONTROL) & 0x8000) && m_nMode <= 1) {
    if (message == WM_SYSKEYDOWN || message == WM_KEYDOWN) {
      // This must come before SetTrackingMode, since both calls choose by m_nMode and the second
      // one changes it. The release of F10 changes nothing but is still consumed, so that the
      // default handling doesn't act on it as well.
      SetShowMnemonics(m_nMode == 0);
      SetTrackingMode(m_nMode == 0 ? 1 : 0, 0);
    }
    return TRUE;
  }
  // These codes, 0x70 to 0x7A, are also the characters 'p' to 'z', so isalnum below would take
  // them for letters, and keyboard selection would beep and swallow them.
  if (keyMessage && key >= VK_F1 && key <= VK_F1 + 10) return FALSE;
  // A button message for another window ends the selection and the cues, but FALSE lets it go on
  // to the window that was clicked.
  if (message >= WM_LBUTTONDOWN && message <= 0x020D && msg->hwnd != m_hWnd) {
    if (m_nMode > 0) {
      SetHotItem(-1);
      m_nMode = 0;
    }
    if (ktShowMnemonics) SetShowMnemonics(FALSE);
    return FALSE;
  }
  // Pressing Alt by itself already arrives here with the context bit set, so the underlines appear
  // before a letter is chosen. Testing ktShowMnemonics keeps key repeat from repainting the bar
  // over and over.
  if (message == WM_SYSKEYDOWN && (msg->lParam & kAltContext) && !ktShowMnemonics) {
    ktShowMnemonics = TRUE;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
  }
  if (!keyMessage) return FALSE;
  if (key == VK_MENU) {
    // The mode changes on release, not on press, so that a press can still be the start of Alt
    // with a letter. While a popup is tracked (mode 2) the key is consumed without effect.
    if (message == WM_SYSKEYUP && m_nMode <= 1) SetTrackingMode(m_nMode == 0 ? 1 : 0, 0);
    return TRUE;
  }
  if (message == WM_SYSKEYUP) return FALSE;
  if (m_nMode == 1) {
    switch (key) {
      case VK_RETURN:
      case VK_SPACE:
      case VK_UP:
      case VK_DOWN:
        // With no hot item (-1) the loop in TrackPopup makes no pass, yet the key still counts as
        // used.
        TrackPopup(m_nHotItem);
        return TRUE;
      case VK_ESCAPE:
        SetHotItem(-1);
        m_nMode = 0;
        SetShowMnemonics(FALSE);
        return TRUE;
      case VK_LEFT:
      case VK_RIGHT:
        SetHotItem(GetNextItem(m_nHotItem, key == VK_LEFT));
        return TRUE;
      default:
        break;
    }
  }
  const bool alt = (msg->lParam & kAltContext) != 0;
  if (!alt && m_nMode != 1) return FALSE;
  // Virtual key codes of digits and letters equal their upper-case characters, so the mnemonic is
  // raised before comparing: 'f' and 'F' both match key 0x46. The 0x80 limit keeps isalnum within
  // the character range.
  if (key < 0x80 && std::isalnum(static_cast<int>(key))) {
    for (int i = 1; i + 3 < static_cast<int>(m_items.size()); ++i) {
      if (!IsVisibleItem(i)) continue;
      char mnemonic = 0;
      if (m_items[static_cast<size_t>(i)]->GetMnemonic(&mnemonic) &&
          std::toupper(static_cast<unsigned char>(mnemonic)) == static_cast<int>(key)) {
        TrackPopup(i);
        return TRUE;
      }
    }
    // An unmatched letter is refused with a beep only in keyboard selection. With Alt held it goes
    // back to the frame, which may have its own use for it.
    if (m_nMode == 1 && !alt) {
      MessageBeep(0);
      return TRUE;
    }
  }
  return FALSE;
}

// Runs until the user leaves the menus. Click blocks while its popup is open; meanwhile the
// message filter may call RequestPopup, which closes the popup and names the next one in
// m_nNextItem. For example, Right pressed on item 2 stores 3, Click returns and the loop goes
// round with 3. Without a request m_nNextItem stays -1 and the loop ends.
void CKTMenuBar::TrackPopup(int item) {
  ktMenuBarIdle = FALSE;
  ktExpandCommand = FALSE;
  CKTPopupMenu popup;
  popup.Attach(m_hMenu);
  m_pTrackingMenu = &popup;
  bool moved = false;
  while (item >= 0 && m_hWnd) {
    m_nOpenItem = item;
    // Cleared before the popup opens, otherwise the request that led to this pass would be served
    // again after it.
    m_nNextItem = -1;
    SetPressedItem(item, TRUE);
    // The end of the previous pass took the mode back to 0 or 1, so mode 2 is entered afresh here
    // and m_nTrackedItem follows the popup now showing. A nested pass finds mode 2 and leaves this
    // state to the outer one.
    if (m_nMode != 2) {
      SetHotItem(item);
      m_bEscapePressed = FALSE;
      m_bLeftMoves = m_bRightMoves = TRUE;
      m_nTrackedItem = item;
      m_nMode = 2;
    }
    g_trackingBar = this;
    // The filter has to be in place before Click, which doesn't return until the popup has closed.
    if (g_filterNesting++ == 0)
      g_filterHook = SetWindowsHookEx(WH_MSGFILTER, &MenuBarMsgFilterHook, nullptr, GetCurrentThreadId());
    // An item without a popup reached by the arrows or the pointer is selected, not run.
    auto* button = item < static_cast<int>(m_items.size())
                       ? dynamic_cast<CKTMenuBarButton*>(m_items[static_cast<size_t>(item)].get())
                       : nullptr;
    // Raising the Escape flag makes the end of this pass choose mode 1 with the item hot. A first
    // pass has moved FALSE, so an item clicked directly or chosen by its mnemonic does run.
    if (moved && button && !::GetSubMenu(m_hMenu, button->m_nPosition))
      m_bEscapePressed = TRUE;
    else if (item < static_cast<int>(m_items.size()))
      m_items[static_cast<size_t>(item)]->Click();
    moved = true;
    if (--g_filterNesting == 0) {
      UnhookWindowsHookEx(g_filterHook);
      g_filterHook = nullptr;
      g_trackingBar = nullptr;
    }
    SetPressedItem(-1, FALSE);
    // After Escape the bar stays in keyboard selection on the item just closed; otherwise it goes
    // idle. A nested pass leaves the mode to the outermost one.
    if (g_filterNesting == 0) SetTrackingMode(m_bEscapePressed ? 1 : 0, item);
    item = m_nNextItem;
    m_nOpenItem = item;
    // Messages were dispatched while the popup was open, so the window is tested again before it
    // is used.
    if (m_hWnd) RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  }
  ktExpandCommand = FALSE;
  m_nOpenItem = -1;
  // The menu belongs to the bar, so the local wrapper gives it up before going out of scope.
  // m_pTrackingMenu points at that local and must be cleared with it.
  popup.Detach();
  m_pTrackingMenu = nullptr;
  ktMenuBarIdle = TRUE;
}

// Called from inside the popup's own message loop, so the cancel is posted and takes effect after
// the filter has returned. Asking for the item already tracked does nothing, which keeps its popup
// open. An item of -1 closes the popup with no successor.
void CKTMenuBar::RequestPopup(int item) {
  if (item == m_nTrackedItem) return;
  if (CWnd* owner = GetOwner()) ::PostMessage(owner->GetSafeHwnd(), WM_CANCELMODE, 0, 0);
  m_nNextItem = item;
}

// Takes the button's screen rectangle and returns the corner where its popup starts. The excluded
// area begins as the whole desktop and is trimmed to the bar's side of the button: for a bar
// docked left and a button at (0,40)-(24,100) the popup starts at (24,40) and the area left of x =
// 24 is excluded. A floating bar is treated like one docked at the top.
POINT CKTMenuBar::GetPopupPosition(CRect* r, TPMPARAMS* params) {
  params->cbSize = 20;
  ::GetWindowRect(GetDesktopWindow(), &params->rcExclude);
  POINT p{r->left, r->bottom};
  const DWORD side = IsFloating() ? 0 : (m_dwStyle & CBRS_ALIGN_ANY);
  if (side & CBRS_ALIGN_LEFT) {
    p = POINT{r->right, r->top};
    params->rcExclude.right = r->right;
  } else if (side & CBRS_ALIGN_RIGHT) {
    p = POINT{r->left, r->top};
    params->rcExclude.left = r->left;
  } else if (side & CBRS_ALIGN_BOTTOM) {
    p = POINT{r->left, r->top};
    params->rcExclude.top = r->top;
  }
  if (p.x < 0) p.x = 0;
  if (p.y < 0) p.y = 0;
  return p;
}

void CKTMenuBarButton::Click() {
  CKTMenuBar* bar = m_pBar;
  const DWORD style = bar->GetBarStyle();
  // Shadows are off while a bar docked right or bottom shows its popup. The setting is global, so
  // a new way out of this method must also pass the restoring line at the end.
  const BOOL savedShadows = ktAfxData->m_bMenuShadows;
  const bool noShadow = !bar->IsFloating() && (style & (CBRS_ALIGN_RIGHT | CBRS_ALIGN_BOTTOM));
  if (noShadow) ktAfxData->m_bMenuShadows = FALSE;
  int index = -1;
  // GetItemRect wants the index within m_items, whereas m_nPosition counts within the menu.
  for (size_t i = 0; i < bar->m_items.size(); ++i)
    if (bar->m_items[i].get() == this) index = static_cast<int>(i);
  const CRect client = bar->GetItemRect(index);
  CRect screen = client;
  ::ClientToScreen(bar->GetSafeHwnd(), reinterpret_cast<POINT*>(&screen.left));
  ::ClientToScreen(bar->GetSafeHwnd(), reinterpret_cast<POINT*>(&screen.right));
  TPMPARAMS params;
  const POINT at = bar->GetPopupPosition(&screen, &params);
  // Once the expand command has been seen in this tracking loop, the popups opened later in it
  // start out in full too.
  ktMenuExpand = ktExpandCommand;
  CWnd* owner = bar->GetOwner();
  HWND ownerWnd = owner ? owner->GetSafeHwnd() : nullptr;
  HMENU sub = ::GetSubMenu(bar->m_hMenu, m_nPosition);
  // An item without a popup posts its command, so the command runs after tracking has unwound
  // rather than inside it.
  if (!sub) {
    const UINT id = GetMenuItemID(bar->m_hMenu, m_nPosition);
    if (ownerWnd) ::PostMessage(ownerWnd, WM_COMMAND, id, 0);
    bar->m_hOpenPopup = nullptr;
  } else {
    bar->m_hOpenPopup = sub;
    // The attach rectangle is in client coordinates, unlike the screen rectangle used to place the
    // popup.
    ktMenuAttachRect = client;
    ktMenuAttachSide = bar->IsFloating() ? CBRS_ALIGN_TOP : (style & CBRS_ALIGN_ANY);
    CRect redraw = client;
    redraw.right += 4;
    redraw.bottom += 4;
    // Painted at once, because the call below blocks until the popup closes and the pressed look
    // depends on m_hOpenPopup and the attach values already set.
    RedrawWindow(bar->GetSafeHwnd(), &redraw, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    CKTPopupMenu* popup = bar->m_pTrackingMenu ? bar->m_pTrackingMenu->GetSubMenu(m_nPosition) : nullptr;
    if (popup) popup->TrackPopupMenuEx(TPM_VERTICAL, at.x, at.y, ownerWnd, &params, TRUE);
    // Reset in case no menu took the side over, so that a later, unrelated popup isn't drawn as
    // attached to this button.
    ktMenuAttachSide = 0;
    bar->m_hOpenPopup = nullptr;
  }
  if (noShadow) ktAfxData->m_bMenuShadows = savedShadows;
}

void CKTMenuBarSysIcon::Click() {
  HWND child = m_pBar->GetActiveChild(nullptr);
  if (!child) return;
  HMENU menu = GetSystemMenu(child, FALSE);
  if (!menu) return;
  CRect screen = m_pBar->GetItemRect(0);
  ::ClientToScreen(m_pBar->GetSafeHwnd(), reinterpret_cast<POINT*>(&screen.left));
  ::ClientToScreen(m_pBar->GetSafeHwnd(), reinterpret_cast<POINT*>(&screen.right));
  TPMPARAMS params;
  const POINT at = m_pBar->GetPopupPosition(&screen, &params);
  // Counted before the menu opens, so that its window is already exempt from the toolkit's drawing
  // when it appears.
  ++ktSysMenuSkipCount;
  CWnd* owner = m_pBar->GetOwner();
  TrackPopupMenuEx(menu, TPM_VERTICAL, at.x, at.y, owner ? owner->GetSafeHwnd() : nullptr, &params);
}

// TRUE tells the menu loop to drop the message; everything the bar doesn't consume goes on to the
// next hook. The MSGF_MENU test leaves out messages filtered for dialogs and message boxes.
LRESULT MenuBarMsgFilterHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == MSGF_MENU && g_trackingBar &&
      g_trackingBar->OnMenuFilterMessage(reinterpret_cast<MSG*>(lParam), TRUE))
    return TRUE;
  return CallNextHookEx(g_filterHook, code, wParam, lParam);
}

// Consumes just the arrows that move along the bar. Mouse messages are watched but passed on, so
// the popup still sees them. clientPoint says that the position is relative to msg->hwnd and must
// be converted first.
BOOL CKTMenuBar::OnMenuFilterMessage(MSG* msg, BOOL clientPoint) {
  if (!msg) return FALSE;
  if (msg->message == WM_KEYDOWN) {
    if ((msg->wParam == VK_LEFT && m_bLeftMoves) || (msg->wParam == VK_RIGHT && m_bRightMoves)) {
      RequestPopup(GetNextItem(m_nTrackedItem, msg->wParam == VK_LEFT));
      return TRUE;
    }
    // Only noted, not consumed: the menu closes itself, and TrackPopup then reads the flag to
    // decide which mode follows.
    if (msg->wParam == VK_ESCAPE) m_bEscapePressed = TRUE;
    return FALSE;
  }
  if (msg->message != WM_MOUSEMOVE && msg->message != WM_LBUTTONDOWN) return FALSE;
  POINT p{static_cast<short>(LOWORD(msg->lParam)), static_cast<short>(HIWORD(msg->lParam))};
  if (clientPoint && msg->hwnd) ::ClientToScreen(msg->hwnd, &p);
  HWND under = WindowFromPoint(p);
  if (under && under != m_hWnd) return FALSE;
  ::ScreenToClient(m_hWnd, &p);
  if (msg->message == WM_LBUTTONDOWN) return FALSE;
  BOOL onTracked = TRUE;
  // Menus can receive mouse moves without real movement. If the arrows have gone on to item 3
  // while the pointer rests on item 2, such a message must not pull the popup back to 2.
  if (!m_bLastMouseValid || p.x != m_ptLastMouse.x || p.y != m_ptLastMouse.y) {
    // With eight items this searches 1 to 4, leaving out the icon at 0 and the MDI buttons at 5 to
    // 7.
    const int first = 1, last = static_cast<int>(m_items.size()) - 4;
    const int item = HitTest(p.x, p.y, &first, &last);
    if (item < 0) {
      onTracked = FALSE;
    } else if (item != m_nTrackedItem) {
      RequestPopup(item);
      onTracked = FALSE;
    }
    m_ptLastMouse = p;
    m_bLastMouseValid = TRUE;
  }
  if (!IsWin95OrNT4() && !m_hiddenCommands.empty()) {
    CWnd* owner = GetOwner();
    HWND ownerWnd = owner ? owner->GetSafeHwnd() : nullptr;
    // The flag makes the timer start once when the pointer comes to rest on the tracked item,
    // instead of starting again with each move, and stop once when it leaves.
    if (onTracked && !m_bHoverTimerSet) {
      ::SetTimer(ownerWnd, m_nHoverTimerId, m_nHoverDelay, nullptr);
      m_bHoverTimerSet = TRUE;
    } else if (!onTracked && m_bHoverTimerSet) {
      ::KillTimer(ownerWnd, m_nHoverTimerId);
      m_bHoverTimerSet = FALSE;
    }
  }
  return FALSE;
}

// While the highlighted entry has a submenu, Right must open that submenu, so the bar gives the
// key up; otherwise Right moves to the next item.
void CKTMenuBar::NoteMenuSelect(HMENU menu, UINT item) {
  if (m_nMode <= 0) return;
  m_bRightMoves = !(menu && ::GetSubMenu(menu, static_cast<int>(item)));
  m_bLeftMoves = TRUE;
}

// Follows a press from button down through moves to release, keeping the button in
// m_nPressedMDIButton between calls. FALSE means the message wasn't for an MDI button and the
// caller goes on with it. A child that is gone or has no system menu cancels the press.
BOOL CKTMenuBar::OnMDIButtonMouse(UINT message, UINT flags, int x, int y) {
  (void)flags;
  if (!m_bMaximizedChild) return FALSE;
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
    const int first = static_cast<int>(m_items.size()) - 3, last = static_cast<int>(m_items.size()) - 1;
    m_nPressedMDIButton = HitTest(x, y, &first, &last);
    m_bPointerInPressed = m_nPressedMDIButton >= 0;
  }
  HWND child = GetActiveChild(nullptr);
  if (!child || !(GetWindowLong(child, GWL_STYLE) & WS_SYSMENU)) {
    m_nPressedMDIButton = -1;
    return FALSE;
  }
  SetPressedItem(m_bPointerInPressed ? m_nPressedMDIButton : -1, TRUE);
  if (m_nPressedMDIButton < 0) return FALSE;
  const int glyph = MDIButtonGlyph(m_nPressedMDIButton);
  const LONG style = GetWindowLong(child, GWL_STYLE);
  if ((glyph == 1 && !(style & WS_MINIMIZEBOX)) || (glyph == 3 && !(style & WS_MAXIMIZEBOX))) return FALSE;
  const auto* button =
      dynamic_cast<const CKTMenuBarMDIButton*>(m_items[static_cast<size_t>(m_nPressedMDIButton)].get());
  switch (message) {
    case WM_LBUTTONDBLCLK:
      if (glyph != 0) return FALSE;
      ::PostMessage(child, WM_SYSCOMMAND, SC_CLOSE, 0);
      // With the index cleared, the release that follows the double click finds no pressed button
      // and posts nothing.
      m_nPressedMDIButton = -1;
      return TRUE;
    case WM_LBUTTONDOWN:
      ::UpdateWindow(m_hWnd);
      m_bPointerInPressed = TRUE;
      // Capture brings moves and the release here even when the pointer has left the bar, so that
      // dragging off can cancel the press.
      SetCapture(m_hWnd);
      return TRUE;
    case WM_MOUSEMOVE:
      m_bPointerInPressed = GetItemRect(m_nPressedMDIButton).PtInRect(POINT{x, y});
      SetPressedItem(m_bPointerInPressed ? m_nPressedMDIButton : -1, TRUE);
      return TRUE;
    case WM_LBUTTONUP:
      ReleaseCapture();
      // Releasing outside the button gives up the command. It is posted, so the child changes
      // state after this handler has cleared its own.
      if (m_bPointerInPressed && button) ::PostMessage(child, WM_SYSCOMMAND, button->m_nCommand, 0);
      m_bPointerInPressed = FALSE;
      SetPressedItem(-1, TRUE);
      m_nPressedMDIButton = -1;
      return TRUE;
    default:
      return FALSE;
  }
}

void CKTMenuBar::OnLButtonDown(UINT flags, POINT point) {
  if (OnMDIButtonMouse(WM_LBUTTONDOWN, flags, point.x, point.y)) return;
  const int first = 1, last = static_cast<int>(m_items.size()) - 4;
  const int item = HitTest(point.x, point.y, &first, &last);
  if (item < 0) {
    CKTControlBar::WindowProc(WM_LBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
    if (m_pDockSite) m_pDockSite->RecalcLayout(TRUE);
    return;
  }
  TrackPopup(item);
}

void CKTMenuBar::OnMouseMove(UINT flags, POINT point) {
  if (OnMDIButtonMouse(WM_MOUSEMOVE, flags, point.x, point.y)) return;
  // Worked out before the last position is overwritten below.
  const bool moved = !m_bLastMouseValid || point.x != m_ptLastMouse.x || point.y != m_ptLastMouse.y;
  if (m_nMode == 0) {
    SetHotItem(HitTest(point.x, point.y, nullptr, nullptr));
    if (m_nHotItem >= 0) {
      TRACKMOUSEEVENT t;
      t.dwFlags = TME_LEAVE;
      t.hwndTrack = m_hWnd;
      TrackMouseEvent(&t);
    }
  } else if (m_nMode == 1) {
    const int item = HitTest(point.x, point.y, nullptr, nullptr);
    // The pointer takes the selection from the keyboard only by really moving; a resting pointer
    // would otherwise undo each arrow key.
    if (item >= 0 && moved) SetHotItem(item);
  }
  m_ptLastMouse = point;
  m_bLastMouseValid = TRUE;
}

LRESULT CKTMenuBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The casts through short keep negative coordinates, which arise when a captured pointer is left
  // of or above the bar: 0xFFF6 becomes -10.
  const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ERASEBKGND:
      // Claims the background as erased, leaving OnPaint to cover the whole bar without a flash in
      // between.
      return 1;
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_NCCALCSIZE: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (rect) {
        // Starting from an empty rectangle turns the result into plain offsets, which are then
        // added to the four edges.
        CRect inset(0, 0, 0, 0);
        CalcInsideRect(inset, (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0);
        rect->left += inset.left;
        rect->top += inset.top;
        rect->right += inset.right;
        rect->bottom += inset.bottom;
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
      OnLButtonDown(static_cast<UINT>(wParam), point);
      return 0;
    case WM_LBUTTONUP:
      OnMDIButtonMouse(WM_LBUTTONUP, static_cast<UINT>(wParam), point.x, point.y);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (!OnMDIButtonMouse(WM_LBUTTONDBLCLK, static_cast<UINT>(wParam), point.x, point.y))
        return CKTControlBar::WindowProc(message, wParam, lParam);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(static_cast<UINT>(wParam), point);
      return 0;
    case WM_MOUSELEAVE:
      // In keyboard selection the hot item belongs to the arrows and stays when the pointer
      // leaves.
      if (m_nMode == 0) SetHotItem(-1);
      return 0;
    case WM_SETTINGCHANGE: {
      const LRESULT r = CKTControlBar::WindowProc(message, wParam, lParam);
      SetMDIMenu(m_hMenu, m_hWindowMenu);
      // The top-level frame is made a pixel larger and given its size back, so
      // that every bar lays itself out again with the new settings.
      if (CWnd* top = GetTopLevelFrame(); top && top->m_hWnd) {
        RECT w;
        ::GetWindowRect(top->m_hWnd, &w);
        const UINT flags = SWP_NOMOVE | SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOACTIVATE;
        ::SetWindowPos(top->m_hWnd, nullptr, 0, 0, w.right - w.left + 1, w.bottom - w.top + 1, flags);
        ::SetWindowPos(top->m_hWnd, nullptr, 0, 0, w.right - w.left, w.bottom - w.top, flags);
      }
      return r;
    }
    default:
      break;
  }
  return CKTControlBar::WindowProc(message, wParam, lParam);
}
