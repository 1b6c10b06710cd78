/*
 * Floats a bar in a small frame and, for toolbars and menu bars, paints the caption and handles
 * its mouse input itself; docking windows are left to the base class. SetUp builds the caption
 * buttons once the bar is in the frame and again when the look changes. GetButtonRect is the
 * single source of their positions, shared by painting, hit testing, hiding and the popup. Mouse
 * messages change the hot and pressed flags and then repaint the whole caption. The options popup
 * is tracked by pointer and handle until WM_KT_POPUPCLOSED clears both.
 */
#include "uitoolkit/bars/MiniDockFrameWnd.h"

#include "platform/controls/ToolbarCustomize.h"
#include "platform/framework/DockContext.h"
#include "platform/window/SystemMetrics.h"
#include "uitoolkit/bars/ControlBar.h"
#include "uitoolkit/bars/DockWindow.h"
#include "uitoolkit/bars/ExpButton.h"
#include "uitoolkit/bars/ToolBar.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/MemDC.h"

IMPLEMENT_DYNCREATE(CKTMiniDockFrameWnd, CMiniDockFrameWnd)

namespace {

// 10 x 10 glyphs of the caption buttons: close and options (a chevron).
const char* const kCloseGlyph[10] = {"..........", ".##....##.", "..##..##..", "...####...", "....##....",
                                "...####...", "..##..##..", ".##....##.", "..........", ".........."};
const char* const kOptionsGlyph[10] = {"..........", "..........", "..........", "..........", ".#######..",
                                  "..#####...", "...###....", "....#.....", "..........", ".........."};

void DrawGlyph(HDC dc, const char* const glyph[10], int x, int y, COLORREF color) {
  for (int row = 0; row < 10; ++row)
    for (int col = 0; col < 10; ++col)
      if (glyph[row][col] == '#') ::FillSolidRect(dc, x + col, y + row, 1, 1, color);
}

// A toolbar the user may customise gets the options button too.
bool CustomizableToolbar(CControlBar* bar) {
  const auto* toolBar = DynamicDowncast<CKTToolBar>(bar);
  return toolBar && toolBar->OffersCustomize();
}

const char* const kCloseTip = "Close";
const char* const kOptionsTip = "Toolbar Options";

}  // namespace

CKTMiniDockFrameWnd::CKTMiniDockFrameWnd() = default;

CKTMiniDockFrameWnd::~CKTMiniDockFrameWnd() = default;

BOOL CKTMiniDockFrameWnd::Create(CWnd* parent, DWORD style) {
  if (!CMiniDockFrameWnd::Create(parent, style)) return FALSE;
  // Posted, not sent: SetUp asks for the floating bar, which is put into the frame after creation.
  PostMessage(WM_KT_DEFERREDINIT, 0, 0);
  m_wndToolTip.Create(this);
  return TRUE;
}

BOOL CKTMiniDockFrameWnd::IsToolBar(CWnd* bar) { return m_hWnd && KTIsKindOfName(bar, "CKTToolBar"); }
BOOL CKTMiniDockFrameWnd::IsMenuBar(CWnd* bar) { return m_hWnd && KTIsKindOfName(bar, "CKTMenuBar"); }
BOOL CKTMiniDockFrameWnd::IsDockWindow(CWnd* bar) { return m_hWnd && bar && DynamicDowncast<CKTDockWindow>(bar); }
CDockBar* CKTMiniDockFrameWnd::GetDockBar() { return &m_wndDockBar; }
CControlBar* CKTMiniDockFrameWnd::GetFloatingBar() { return CMiniDockFrameWnd::GetFloatingBar(); }
CDockContext* CKTMiniDockFrameWnd::GetDockContext(CControlBar* bar) { return bar ? bar->m_pDockContext : nullptr; }

// Decides whether the caption is painted and handled here or by the base class.
bool CKTMiniDockFrameWnd::OwnCaption() {
  CControlBar* bar = GetFloatingBar();
  return IsToolBar(bar) || IsMenuBar(bar);
}

void CKTMiniDockFrameWnd::SetUp() {
  CControlBar* bar = GetFloatingBar();
  if (IsDockWindow(bar)) {
    m_dwFrameStyle &= ~MFS_4THICKFRAME;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(ktAfxData->m_font.m_hObject), TRUE);
  } else if (IsToolBar(bar) || IsMenuBar(bar)) {
    m_arrButtons.clear();
    // Points into the list just emptied, so it has to be cleared along with it.
    m_pPressed = nullptr;
    if (IsToolBar(bar)) {
      for (int kind : {kClose, kOptions}) {
        // A menu bar gets no buttons at all, and a toolbar that cannot be customised gets just the
        // close button.
        if (kind == kOptions && !CustomizableToolbar(bar)) continue;
        auto button = std::make_unique<CaptionButton>();
        button->kind = kind;
        button->frame = this;
        button->bar = bar;
        m_arrButtons.push_back(std::move(button));
      }
    }
    // Without WS_SYSMENU the system adds no close box of its own beside the buttons painted here.
    ModifyStyle(WS_SYSMENU, 0);
  }
  // 1 stands for flat and 2 for classic. 0 means not set up yet, which keeps the idle check from
  // calling SetUp too early.
  m_nLook = ktAfxData->m_bFlatLook ? 1 : 2;
  if (IsWindowVisible()) {
    Invalidate(FALSE);
    // SWP_FRAMECHANGED makes the system work out the non-client area again after the style change.
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
  }
}

// The result is in the coordinates of windowRect, so a rectangle at 0,0 gives window coordinates
// and a screen rectangle gives screen ones. With edges of 2, 16 x 16 small icons and a window 200
// wide, the flat close button spans 182 to 198 and the options button 166 to 182, both from 2 to
// 17 in height. In the classic look they shrink to 184 to 196 and 166 to 178, from 4 to 15 in
// height.
CRect CKTMiniDockFrameWnd::GetButtonRect(const CRect& windowRect, const CaptionButton& button) const {
  const int e = GetSystemMetrics(SM_CXEDGE), f = GetSystemMetrics(SM_CYEDGE);
  const int w = ktAfxData->m_cxSmIcon, h = ktAfxData->m_cySmIcon;
  const bool flat = ktAfxData->m_bFlatLook != FALSE;
  CRect r;
  r.top = windowRect.top + f;
  r.bottom = r.top + h - 1;
  r.right = windowRect.right - e - (button.kind == kOptions ? w + (flat ? 0 : 2) : 0);
  r.left = r.right - w;
  if (!flat) ::InflateRect(&r, -(2), -(2));
  return r;
}

void CKTMiniDockFrameWnd::DrawCaptionButton(CDC* dc, const CRect* windowRect, const CaptionButton& button) {
  const CRect r = GetButtonRect(*windowRect, button);
  const auto& g = *ktAfxData;
  COLORREF fill = g.m_clrBtnFace, glyph = g.m_clrMenuText;
  // The options button stays pushed while its popup is open.
  const bool open = button.kind == kOptions && m_pPopup;
  if (g.m_bFlatLook) {
    fill = g.m_clrBtnShadow;
    glyph = g.m_clrHighlightText;
    if (open) {
      fill = g.m_clrFlatFace;
      glyph = g.m_clrMenuText;
    } else if (button.hot) {
      fill = button.pressed ? g.m_clrFlatPressed : g.m_clrFlatHot;
      glyph = button.pressed ? g.m_clrFlatPressedText : g.m_clrMenuText;
    }
    dc->FillSolidRect(&r, fill);
    if (open)
      dc->Draw3dRect(&r, g.m_clrFlatBorder, g.m_clrFlatBorder);
    else if (button.hot)
      dc->Draw3dRect(&r, g.m_clrHighlight, g.m_clrHighlight);
  } else {
    dc->FillSolidRect(&r, fill);
    // A pressed button comes back up while the mouse is off it, showing that a release there does
    // nothing.
    const bool sunken = (button.pressed && button.hot) || open;
    CRect outer = r;
    ::InflateRect(&outer, 1, 1);
    dc->Draw3dRect(&outer, sunken ? g.m_clrWindowFrame : g.m_clrBtnFace, sunken ? g.m_clrBtnFace : g.m_clrWindowFrame);
    dc->Draw3dRect(&r, sunken ? g.m_clrBtnShadow : g.m_clrBtnHilite, sunken ? g.m_clrBtnHilite : g.m_clrBtnShadow);
  }
  // Centres the 10 x 10 glyph: a flat button of 16 x 15 puts it 3 pixels in and 2 down.
  const int x = r.left + (r.Width() - 10) / 2, y = r.top + (r.Height() - 10) / 2;
  DrawGlyph(dc->GetSafeHdc(), button.kind == kClose ? kCloseGlyph : kOptionsGlyph, x, y, glyph);
}

void CKTMiniDockFrameWnd::PaintToolCaption() {
  HDC hdc = ::GetWindowDC(m_hWnd);
  if (!hdc) return;
  CRect window;
  GetWindowRect(&window);
  // A window DC has its origin at the window's top left corner, so everything here is measured
  // from there.
  const CRect all(0, 0, window.Width(), window.Height());
  CRect client;
  GetClientRect(&client);
  ClientToScreen(&client);
  // The client area moves from screen to window coordinates, to be cut out of the clip below so
  // that painting the caption leaves the bar alone.
  client.OffsetRect(-window.left, -window.top);
  CDC target;
  target.Attach(hdc);
  const int saved = target.SaveDC();
  ::ExcludeClipRect(hdc, client.left, client.top, client.right, client.bottom);
  const auto& g = *ktAfxData;
  {
    // The block closes before RestoreDC and Detach, so the memory DC is gone while the target
    // still has its DC and clip.
    CKTMemDC mem(&target, all, g.m_bFlatLook ? g.m_clrFlatFace : g.m_clrBtnFace);
    const int e = GetSystemMetrics(SM_CXEDGE), f = GetSystemMetrics(SM_CYEDGE);
    // The band ends one pixel above the client area but is at least one small icon high: with an
    // edge of 2 and an icon of 16, a client top of 21 gives a bottom of 20, and one of 10 gives
    // 18.
    CRect band(e, f, all.right - e, std::max<int>(f + g.m_cySmIcon, client.top - 1));
    if (g.m_bFlatLook) {
      CRect frame = all;
      mem.Draw3dRect(&frame, g.m_clrBtnShadow, g.m_clrBtnShadow);
      ::InflateRect(&frame, -(1), -(1));
      mem.Draw3dRect(&frame, g.m_clrBtnShadow, g.m_clrBtnShadow);
      // The two outlines cover pixels 0 and 1, and these dots fill the corners just inside them.
      // With a width of 100 the right-hand dots are at 97.
      for (POINT p : {POINT{2, 2}, POINT{all.right - 3, 2}, POINT{2, all.bottom - 3}, POINT{all.right - 3, all.bottom - 3}})
        mem.FillSolidRect(p.x, p.y, 1, 1, g.m_clrBtnShadow);
      mem.FillSolidRect(&band, g.m_clrBtnShadow);
    } else {
      CRect edge = all;
      ::DrawEdge(mem.GetSafeHdc(), &edge, EDGE_RAISED, BF_RECT);
      mem.FillSolidRect(&band, g.m_clrActiveCaption);
    }
    // The title runs up to the first button.
    int textRight = band.right;
    for (const auto& b : m_arrButtons)
      if (!b->hidden) textRight = std::min<int>(textRight, GetButtonRect(all, *b).left - 2);
    CControlBar* bar = GetFloatingBar();
    CString title = bar ? bar->GetWindowText() : CString();
    if (title.IsEmpty()) title = "Toolbar";
    // From the window's left edge plus one edge width, where the band begins.
    CRect text(e, band.top, textRight, band.bottom);
    // Too narrow a space gets no title; the buttons are still drawn.
    if (text.Width() >= g.m_cxSmIcon) {
      const int s = mem.SaveDC();
      ::SelectObject(mem.GetSafeHdc(), g.m_fontBold.m_hObject);
      ::SetBkMode(mem.GetSafeHdc(), TRANSPARENT);
      ::SetTextColor(mem.GetSafeHdc(), g.m_clrCaptionText);
      ::DrawText(mem.GetSafeHdc(), title, title.GetLength(), &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
      mem.RestoreDC(s);
    }
    for (const auto& b : m_arrButtons)
      if (!b->hidden) DrawCaptionButton(&mem, &all, *b);
  }
  target.RestoreDC(saved);
  // The DC came from GetWindowDC and goes back through ReleaseDC, so the CDC must let go of it
  // first.
  target.Detach();
  ::ReleaseDC(m_hWnd, hdc);
}

// Takes a screen point and skips hidden buttons. The pointer belongs to m_arrButtons and is good
// until SetUp rebuilds the list.
CKTMiniDockFrameWnd::CaptionButton* CKTMiniDockFrameWnd::ButtonAt(POINT screen) {
  CRect window;
  GetWindowRect(&window);
  const CRect all(0, 0, window.Width(), window.Height());
  const POINT p{screen.x - window.left, screen.y - window.top};
  for (const auto& b : m_arrButtons)
    if (!b->hidden && GetButtonRect(all, *b).PtInRect(p)) return b.get();
  return nullptr;
}

// Changes the flags without painting; callers repaint the caption afterwards.
void CKTMiniDockFrameWnd::ClearButtonStates() {
  for (const auto& b : m_arrButtons) b->hot = b->pressed = b->highlighted = FALSE;
  m_pPressed = nullptr;
}

void CKTMiniDockFrameWnd::UpdateButtonTip(int x, int y, BOOL close) {
  CControlBar* bar = GetFloatingBar();
  if (!bar || !(bar->GetBarStyle() & CBRS_TOOLTIPS) || !m_wndToolTip.m_hWnd) return;
  // One tool, the whole frame, with the text of the button under the mouse.
  m_wndToolTip.Pop();
  // Both buttons use the same tool, identified by the frame's handle, so the old text has to go
  // before the new one is added.
  m_wndToolTip.DelTool(this);
  TOOLINFO ti;
  ti.uFlags = TTF_IDISHWND;
  ti.hwnd = m_hWnd;
  ti.uId = reinterpret_cast<UINT_PTR>(m_hWnd);
  ti.lpszText = const_cast<LPSTR>(close ? kCloseTip : kOptionsTip);
  m_wndToolTip.SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  m_wndToolTip.Activate(TRUE);
  // A made-up mouse move tells the tip about the new tool now, not at the next real movement.
  MSG move{};
  move.hwnd = m_hWnd;
  move.message = WM_NCMOUSEMOVE;
  move.wParam = HTCAPTION;
  move.pt = POINT{x, y};
  move.lParam = MAKELPARAM(x, y);
  m_wndToolTip.RelayEvent(&move);
}

void CKTMiniDockFrameWnd::HideButtonsBeyond(int width) {
  // A button that would start within two edges of the left is hidden: the options button first.
  const CRect all(0, 0, width, ktAfxData->m_cySmIcon);
  // With edges of 2 and 16-pixel icons in the flat look, the options button goes when the width is
  // below 38 and the close button below 22.
  for (const auto& b : m_arrButtons) b->hidden = GetButtonRect(all, *b).left < 2 * GetSystemMetrics(SM_CXEDGE);
}

void CKTMiniDockFrameWnd::PopTip() {
  // Forgetting the button makes the next move over it count as a fresh entry, which shows the tip
  // again.
  m_pTipButton = nullptr;
  if (!m_wndToolTip.m_hWnd) return;
  m_wndToolTip.Pop();
  m_wndToolTip.DelTool(this);
}

void CKTMiniDockFrameWnd::ActivateTopLevelParent() {
  CWnd* top = GetTopLevelParent();
  ::SetActiveWindow(top ? top->m_hWnd : m_hWnd);
}

// Returns whether any flag changed, so the caller repaints just when needed. While a button is
// held down no other one can become hot, and a null point counts as being over none.
BOOL CKTMiniDockFrameWnd::TrackHot(const POINT* screen) {
  CaptionButton* under = screen ? ButtonAt(*screen) : nullptr;
  BOOL changed = FALSE;
  for (const auto& b : m_arrButtons) {
    const BOOL hot = b.get() == under && (!m_pPressed || m_pPressed == b.get());
    if (hot != b->hot) {
      b->hot = hot;
      changed = TRUE;
    }
  }
  return changed;
}

void CKTMiniDockFrameWnd::OpenOptionsPopup() {
  if (m_pPopup) return;
  CaptionButton* options = nullptr;
  for (const auto& b : m_arrButtons)
    if (b->kind == kOptions && !b->hidden) options = b.get();
  auto* toolBar = options ? DynamicDowncast<CKTToolBar>(options->bar) : nullptr;
  if (!toolBar) return;
  PopTip();
  CRect window;
  GetWindowRect(&window);
  // The window rectangle is in screen coordinates here, so the button's rectangle is too, as the
  // popup expects.
  CRect r = GetButtonRect(window, *options);
  if (ktAfxData->m_bFlatLook) {
    r.left -= 2;
    r.right -= 3;
    r.bottom -= 1;
  }
  auto* popup = new CKTExpMenuWnd(this, WM_KT_POPUPCLOSED);
  // Set before Create, so that a repaint during creation already draws the options button as open.
  m_pPopup = popup;
  if (!popup->Create(r.left, r.top, r.right, r.bottom, toolBar)) {
    // A popup whose window never came is not deleted with it.
    if (!popup->m_hWnd && !CWnd::LastCreateDestroyedObject()) delete popup;
    m_pPopup = nullptr;
  } else {
    m_hPopup = popup->m_hWnd;
  }
  PaintToolCaption();
}

LRESULT CKTMiniDockFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The casts to SHORT keep the sign: on a monitor left of the primary one 0xFFF6 must read as
  // -10, not 65526. Messages with other parameters ignore this value.
  const POINT screen{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
  switch (message) {
    case WM_KT_DEFERREDINIT:
      SetUp();
      return 0;
    case WM_NCPAINT:
      if (!OwnCaption()) break;
      PaintToolCaption();
      return 0;
    case WM_NCACTIVATE:
      if (!OwnCaption()) break;
      PaintToolCaption();
      // TRUE lets the activation change go ahead, while skipping the base class keeps the default
      // caption from being drawn over this one.
      return TRUE;
    case WM_SIZE: {
      const LRESULT result = CMiniDockFrameWnd::WindowProc(message, wParam, lParam);
      CRect window;
      GetWindowRect(&window);
      HideButtonsBeyond(window.Width());
      return result;
    }
    case WM_IDLEUPDATECMDUI: {
      const LRESULT result = CMiniDockFrameWnd::WindowProc(message, wParam, lParam);
      // A change of look is noticed here, at idle time, and the buttons and frame are set up anew.
      if (m_nLook && m_nLook != (ktAfxData->m_bFlatLook ? 1 : 2)) SetUp();
      POINT cursor;
      ::GetCursorPos(&cursor);
      CRect window;
      GetWindowRect(&window);
      bool changed = false;
      // Stands in for a mouse-leave message: a button left hot when the mouse went out of the
      // window is cooled here. A pressed button keeps its state, and nothing changes while the
      // popup is open.
      if (!window.PtInRect(cursor) && !m_pPopup)
        for (const auto& b : m_arrButtons)
          if (b->hot && !b->pressed) {
            b->hot = FALSE;
            changed = true;
          }
      if (changed) PaintToolCaption();
      if (!window.PtInRect(cursor) && m_pTipButton) PopTip();
      return result;
    }
    case WM_NCMOUSEMOVE: {
      if (!OwnCaption() || m_arrButtons.empty() || m_pPopup) break;
      CaptionButton* under = ButtonAt(screen);
      if (TrackHot(&screen)) PaintToolCaption();
      if (!under) {
        if (m_pTipButton) PopTip();
        break;
      }
      // Acts on entering a button, not on each move within it, so the tip is not restarted all the
      // time.
      if (under != m_pTipButton) {
        m_pTipButton = under;
        UpdateButtonTip(screen.x, screen.y, under->kind == kClose);
      }
      return 0;
    }
    case WM_NCLBUTTONDOWN:
      if (OwnCaption() && wParam == HTCAPTION) {
        PopTip();
        CaptionButton* under = ButtonAt(screen);
        // A press elsewhere on the caption closes the open options popup.
        if (CKTExpMenuWnd* popup = LivePopup(); popup && !(under && under->kind == kOptions)) popup->DestroyWindow();
        // Still set when the press was on the options button of an open popup; the press is then
        // swallowed, with no second popup and no drag.
        if (m_pPopup) return 0;
        if (CaptionButton* b = under) {
          // Capture brings the release here even when the mouse has left the window. The button
          // acts on release, not on the press.
          m_pPressed = b;
          b->pressed = b->hot = TRUE;
          PaintToolCaption();
          ::SetCapture(m_hWnd);
          return 0;
        }
        CControlBar* bar = GetFloatingBar();
        // Drags the bar through its own dock context. A frame that can hold several bars has no
        // single bar to drag and goes to the base class.
        if (bar && bar->m_pDockContext && !(m_wndDockBar.GetBarStyle() & CBRS_FLOAT_MULTI)) {
          ActivateTopLevelParent();
          bar->m_pDockContext->StartDrag(screen);
          return 0;
        }
      }
      break;
    case WM_MOUSEMOVE:
      if (m_pPressed && ::GetCapture() == m_hWnd) {
        // With capture the point arrives in client coordinates, while ButtonAt wants screen ones.
        POINT p = screen;
        ::ClientToScreen(m_hWnd, &p);
        const BOOL hot = ButtonAt(p) == m_pPressed;
        if (hot != m_pPressed->hot) {
          m_pPressed->hot = hot;
          PaintToolCaption();
        }
        return 0;
      }
      break;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
      if (m_pPressed) {
        CaptionButton* pressed = m_pPressed;
        // Both values are read before ClearButtonStates wipes them.
        const bool over = pressed->hot != FALSE;
        // Comes before ReleaseCapture, which sends WM_CAPTURECHANGED: with m_pPressed already
        // null, that handler has nothing to cancel.
        ClearButtonStates();
        if (::GetCapture() == m_hWnd) ::ReleaseCapture();
        PaintToolCaption();
        // Posted, so the frame closes after this handler has returned.
        if (over && pressed->kind == kClose) PostMessage(WM_CLOSE, 0, 0);
        if (over && pressed->kind == kOptions) OpenOptionsPopup();
        return 0;
      }
      break;
    case WM_COMMAND:
      // "Customize..." in the options popup.
      if (LOWORD(wParam) == ID_KT_CUSTOMIZE_TOOLBAR && HIWORD(wParam) == 0) {
        for (const auto& b : m_arrButtons)
          if (b->kind == kOptions && b->bar && b->bar->m_hWnd) b->bar->SendMessage(TB_CUSTOMIZE);
        ClearButtonStates();
        PaintToolCaption();
        return 0;
      }
      break;
    case WM_DESTROY:
      // The popup must go first, since it reports its closing to this frame.
      if (CKTExpMenuWnd* popup = LivePopup()) popup->DestroyWindow();
      m_pPopup = nullptr;
      m_hPopup = nullptr;
      if (m_wndToolTip.m_hWnd) m_wndToolTip.DestroyWindow();
      break;
    case WM_CAPTURECHANGED:
      // Capture lost during a press, to another window for instance, cancels the press without
      // running the button's action.
      if (m_pPressed) {
        ClearButtonStates();
        PaintToolCaption();
      }
      break;
    case WM_NCLBUTTONDBLCLK:
      // A double click on a button must not dock the bar, so just the rest of the caption counts.
      if (wParam == HTCAPTION && OwnCaption() && !ButtonAt(screen)) {
        CControlBar* bar = GetFloatingBar();
        if (bar && bar->m_pDockContext && !(m_wndDockBar.GetBarStyle() & CBRS_FLOAT_MULTI)) {
          ActivateTopLevelParent();
          bar->m_pDockContext->ToggleDocking();
          return 0;
        }
      }
      break;
    case WM_KT_POPUPCLOSED:
      // Pointers are just dropped here: the popup deletes itself in PostNcDestroy.
      m_pPopup = nullptr;
      m_hPopup = nullptr;
      ClearButtonStates();
      PaintToolCaption();
      return 0;
    default:
      break;
  }
  return CMiniDockFrameWnd::WindowProc(message, wParam, lParam);
}
