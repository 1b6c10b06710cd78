/*
 * Gives a dockable bar its frame painting, borders, gripper, context menus, fonts and its ties to
 * the frames it docks in. Non-client painting runs from WM_NCPAINT through PaintNonClient, which
 * draws borders, background and gripper in that order on one shrinking rectangle; the client area
 * goes through OnPaint and DoPaint. A right click leads from OnRButtonDown either to the bar's own
 * menu or to a list of the frame's bars. Rebar messages are turned into overridable calls, and the
 * first band query marks the bar as living in a rebar. Two optional frame hooks bring a bar home
 * when the foreign frame it is docked in is destroyed.
 */
#include "uitoolkit/bars/ControlBar.h"

#include <cstring>
#include <deque>

#include "platform/controls/Controls.h"
#include "platform/controls/Menu.h"
#include "platform/controls/RebarBandInfo.h"
#include "platform/framework/DockBar.h"
#include "platform/framework/DockContext.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/framework/MiniDockFrameWnd.h"
#include "platform/framework/StatusBar.h"
#include "platform/framework/WinApp.h"
#include "platform/window/SystemMetrics.h"
#include "uitoolkit/bars/DockBar.h"
#include "uitoolkit/bars/DockContext.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/MemDC.h"
#include "uitoolkit/menus/PopupMenu.h"

IMPLEMENT_DYNAMIC(CKTDockContextWndHook, CKTWndHook)
IMPLEMENT_DYNAMIC(CKTControlBar, CControlBar)

namespace {

int DoubledBorderX() {
  return 2 * GetSystemMetrics(SM_CXBORDER);
}
int DoubledBorderY() {
  return 2 * GetSystemMetrics(SM_CYBORDER);
}

// The gripper takes this much of the bar's length.
constexpr int kGripperExtent = 7;

constexpr UINT kCustomizeCommand = ID_KT_CUSTOMIZE_TOOLBAR;

// No tool tip shows over a menu: the thread's tip rests while one is open.
class TipsAtRest {
 public:
  // Works by scope: the tip is switched off here and back on in the destructor, so it stays off
  // for as long as the object lives, early returns included.
  TipsAtRest() : m_tip(AfxGetToolTipWindow()) {
    if (m_tip) ::SendMessage(m_tip, TTM_ACTIVATE, FALSE, 0);
  }
  ~TipsAtRest() {
    // The menu runs its own message loop while this object lives, so the tip window may be gone by
    // now and is checked again.
    if (m_tip && ::IsWindow(m_tip)) ::SendMessage(m_tip, TTM_ACTIVATE, TRUE, 0);
  }
  TipsAtRest(const TipsAtRest&) = delete;
  TipsAtRest& operator=(const TipsAtRest&) = delete;

 private:
  HWND m_tip;
};

// Depth-first search through the children at each level; the parent's own id is not tested.
bool HasDescendantWithId(HWND parent, int id) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetDlgCtrlID(child) == id || HasDescendantWithId(child, id)) return true;
  }
  return false;
}

CString BarText(const CControlBar* bar, const char* fallback) {
  CString text = bar->GetWindowText();
  if (text.IsEmpty()) text = fallback;
  return text;
}

}  // namespace

// Compares class names as text along the runtime class chain, so a caller can ask about a class
// without including its header. A derived class matches its base's name too; a null object or name
// gives false.
bool KTIsKindOfName(const CObject* object, const char* className) {
  if (!object || !className) return false;
  for (const CRuntimeClass* cls = object->GetRuntimeClass(); cls; cls = cls->m_pBaseClass) {
    if (std::strcmp(cls->m_lpszClassName, className) == 0) return true;
  }
  return false;
}

// ---- CKTDockContextWndHook ---------------------------------------------------

LRESULT CKTDockContextWndHook::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Only the destruction of the hooked frame matters. If the bar is docked in a frame other than
  // its home, it is taken out while that frame's windows still exist; otherwise it would be
  // destroyed with them as a child.
  if (message != WM_DESTROY) return CKTWndHook::WindowProc(message, wParam, lParam);
  CKTControlBar* bar = m_pBar;
  bool passed = false;
  if (bar && bar->m_hWnd && IsWindow(bar->m_hWnd)) {
    CFrameWnd* home = bar->m_pHomeFrame;
    CFrameWnd* parent = bar->GetParentFrame();
    if (home && parent && home != parent && !bar->IsFloating()) {
      passed = true;
      if (!bar->m_pDockBar || !bar->m_pDockBar->IsFloatingDockBar()) {
        // The frame the bar was dropped into goes: the bar goes home.
        if (auto* destroyed = DynamicDowncast<CFrameWnd>(CWnd::FromHandlePermanent(m_hWnd)))
          destroyed->RemoveControlBar(bar);
        // The dock site has to follow in both places, the bar and its drag context, or later
        // docking would still refer to the frame being destroyed.
        home->DockControlBar(bar, 0U, nullptr);
        bar->m_pDockSite = home;
        if (bar->m_pDockContext) bar->m_pDockContext->m_pDockSite = home;
      }
    }
  }
  const LRESULT result = CKTWndHook::WindowProc(message, wParam, lParam);
  // The hook lets go only after the message has gone down the chain, since the base WindowProc
  // still needs it attached.
  if (passed) HookWindow(static_cast<HWND>(nullptr));
  return result;
}

// ---- CKTControlBar -------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKTControlBar, CControlBar)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SETCURSOR()
ON_WM_RBUTTONDOWN()
ON_MESSAGE(WM_KTBAR_BANDINFO, &CKTControlBar::OnBandInfo)
ON_MESSAGE(WM_KTBAR_BANDLAYOUT, &CKTControlBar::OnBandLayoutMessage)
ON_MESSAGE(WM_KTBAR_DRAGQUERY, &CKTControlBar::OnDragQuery)
ON_MESSAGE(WM_KTBAR_STARTDRAG, &CKTControlBar::OnStartDragMessage)
ON_MESSAGE(WM_KTBAR_REHOOKFRAME, &CKTControlBar::OnRehookFrame)
END_MESSAGE_MAP()

CKTControlBar::CKTControlBar() {
  // Borders are named for a lying bar: 6 pixels at each end and 1 along the long sides.
  // CalcInsideRect turns them for a standing bar.
  m_cxLeftBorder = 6;
  m_cyTopBorder = 1;
  m_cxRightBorder = 6;
  m_cyBottomBorder = 1;
  m_cxDefaultGap = 2;
  m_nMRUWidth = 0x7FFF;
  UpdateBarFonts();
}

CKTControlBar::~CKTControlBar() {
  // The hooks point back to this bar, so they must go with it; a frame destroyed later would
  // otherwise reach a dead object through them.
  delete m_pParentFrameHook;
  delete m_pHomeFrameHook;
  m_pParentFrameHook = nullptr;
  m_pHomeFrameHook = nullptr;
  m_font.DeleteObject();
  m_fontVert.DeleteObject();
  m_fontBold.DeleteObject();
}

LRESULT CKTControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCPAINT:
      // The message ends here without the base class, so PaintNonClient is responsible for the
      // whole area outside the client rectangle.
      PaintNonClient();
      return 0;
    case WM_WINDOWPOSCHANGING: {
      const LRESULT result = CControlBar::WindowProc(message, wParam, lParam);
      // Runs after the base class, so the strips are worked out from the size the base handler
      // left in the structure.
      OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam));
      return result;
    }
    case WM_NOTIFY: {
      // The owner gets its chance first; a tool tip still without text is
      // then answered by the bar itself.
      const LRESULT result = CControlBar::WindowProc(message, wParam, lParam);
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header && header->code == TTN_NEEDTEXT) {
        auto* info = reinterpret_cast<NMTTDISPINFO*>(lParam);
        // LPSTR_TEXTCALLBACK is a marker and not a real address, so it has to be ruled out before
        // the pointer is read. The text counts as missing only if szText is empty as well.
        const bool empty = (!info->lpszText || info->lpszText == LPSTR_TEXTCALLBACK || !*info->lpszText) &&
                           info->szText[0] == '\0';
        // The bar answers itself: the control-bar path would hand it to the owner again.
        if (empty) return CWnd::WindowProc(message, wParam, lParam);  // NOLINT(bugprone-parent-virtual-call)
      }
      return result;
    }
    default:
      return CControlBar::WindowProc(message, wParam, lParam);
  }
}

// Shrinks the rectangle in three steps: edge lines, inner borders, gripper. For a lying bar of 200
// x 30 with a top edge, a gripper, one-pixel system borders and the default inner borders, left
// becomes 0 + 6 + 7 = 13, top 0 + 2 + 1 = 3, right 194 and bottom 29.
void CKTControlBar::CalcInsideRect(CRect& rect, BOOL horizontal) const {
  const int cx2 = DoubledBorderX(), cy2 = DoubledBorderY();
  if (m_dwStyle & CBRS_BORDER_LEFT) rect.left += cx2;
  if (m_dwStyle & CBRS_BORDER_TOP) rect.top += cy2;
  if (m_dwStyle & CBRS_BORDER_RIGHT) rect.right -= cx2;
  if (m_dwStyle & CBRS_BORDER_BOTTOM) rect.bottom -= cy2;
  if (horizontal) {
    rect.left += m_cxLeftBorder;
    rect.top += m_cyTopBorder;
    rect.right -= m_cxRightBorder;
    rect.bottom -= m_cyBottomBorder;
  } else {
    // A standing bar is the lying one turned, so the end borders move to top and bottom and the
    // long-side borders to left and right.
    rect.left += m_cyTopBorder;
    rect.top += m_cxLeftBorder;
    rect.right -= m_cyBottomBorder;
    rect.bottom -= m_cxRightBorder;
  }
  // Must agree with DrawGripper, which tests the same two styles: room is kept exactly when a
  // gripper is drawn.
  if ((m_dwStyle & CBRS_GRIPPER) && !(m_dwStyle & CBRS_FLOATING)) {
    if (horizontal)
      rect.left += kGripperExtent;
    else
      rect.top += kGripperExtent;
  }
}

// Everything is painted in WM_PAINT and PaintNonClient.
void CKTControlBar::DoPaint(HDC) {}

// Draws the edges and shrinks rect to what is left inside, which PaintNonClient then fills and
// gives to the gripper. Without any border style it returns at once and rect stays whole. The
// fixed zeros assume that rect starts at the window's own origin.
void CKTControlBar::DrawBorders(HDC hdc, CRect& rect) {
  const DWORD style = m_dwStyle;
  if (!(style & CBRS_BORDER_ANY)) return;
  CDC* dc = CDC::FromHandle(hdc);
  const CKTGlobalData& g = KTGlobalData();
  COLORREF shadow = g.m_clrBtnShadow;
  COLORREF light = g.m_clrBtnHilite;
  // In the flat look both edge colours become the face colour, so the lines blend into the bar; a
  // CKTReBar keeps its visible edges.
  if (g.m_bFlatLook && !KTIsKindOfName(this, "CKTReBar")) shadow = light = g.m_clrBtnFace;

  const int cx2 = DoubledBorderX(), cy2 = DoubledBorderY();
  int w = rect.right;
  int h = rect.bottom;
  if (style & CBRS_BORDER_3D) {
    // A fill of width or height -1 covers the pixel just before the coordinate. With rect.right at
    // 100 and the 3D style, the shadow starts at 99 and fills column 98, while the light line
    // starts at 100 and fills column 99 beside it.
    --w;
    --h;
  }
  const int top = (style & CBRS_BORDER_TOP) ? rect.top + cy2 : rect.top;
  const int bottom = (style & CBRS_BORDER_BOTTOM) ? rect.bottom - cy2 : rect.bottom;

  if (style & CBRS_BORDER_LEFT) dc->FillSolidRect(0, top - 1, 1, bottom - top + 1, shadow);
  if (style & CBRS_BORDER_TOP) dc->FillSolidRect(0, 0, rect.right - 1, 1, shadow);
  if (style & CBRS_BORDER_RIGHT) dc->FillSolidRect(w, top - 1, -1, bottom - top + 1, shadow);
  if (style & CBRS_BORDER_BOTTOM) dc->FillSolidRect(0, h, rect.right - 1, -1, shadow);

  if (style & CBRS_BORDER_3D) {
    if (style & CBRS_BORDER_LEFT) dc->FillSolidRect(1, top, 1, bottom - top, light);
    if (style & CBRS_BORDER_TOP) dc->FillSolidRect(1, 1, rect.right - 3, 1, light);
    if (style & CBRS_BORDER_RIGHT) dc->FillSolidRect(rect.right, top - 2, -1, bottom - top + 3, light);
    if (style & CBRS_BORDER_BOTTOM) dc->FillSolidRect(0, rect.bottom, rect.right, -1, light);
  }

  // Inside a rebar the bar only gives up the room of its edge lines and gets no raised outline.
  if (m_bInReBar) {
    if (style & CBRS_BORDER_LEFT) rect.left += cx2;
    if (style & CBRS_BORDER_TOP) rect.top += cy2;
    if (style & CBRS_BORDER_RIGHT) rect.right -= cx2;
    if (style & CBRS_BORDER_BOTTOM) rect.bottom -= cy2;
    return;
  }
  dc->FillSolidRect(rect.right - 1, rect.top, 1, rect.Height(), shadow);
  dc->FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, shadow);
  // Light is drawn after shadow, so it wins the top right and bottom left corner pixels that both
  // colours cover. The outline takes one pixel from each side of rect.
  dc->FillSolidRect(rect.left, rect.top, rect.Width(), 1, light);
  dc->FillSolidRect(rect.left, rect.top, 1, rect.Height(), light);
  ++rect.left;
  ++rect.top;
  --rect.right;
  --rect.bottom;
}

// Expects the rectangle DrawBorders has already shrunk. Picks one of three looks in order: the
// double gripper style, then the flat look's row of short strokes, then a single raised ridge. A
// floating bar gets none.
void CKTControlBar::DrawGripper(HDC hdc, const CRect& rect) {
  if (!(m_dwStyle & CBRS_GRIPPER) || (m_dwStyle & CBRS_FLOATING)) return;
  CDC* dc = CDC::FromHandle(hdc);
  const CKTGlobalData& g = KTGlobalData();
  const COLORREF light = g.m_clrBtnHilite;
  const COLORREF shadow = g.m_clrBtnShadow;
  // A lying bar has its gripper standing at the left; a standing bar has it lying along the top.
  const bool upright = (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
  const int width = rect.Width(), height = rect.Height();

  if (m_dwStyleEx & KTCBRS_DOUBLEGRIPPER) {
    if (upright) {
      for (const int x : {rect.left + 2, rect.left + 5}) {
        dc->Draw3dRect(x, rect.top + 2, 3, height - 4, light, shadow);
        dc->SetPixel(x, rect.bottom - 3, light);
      }
    } else {
      for (const int y : {rect.top + 2, rect.top + 5}) {
        dc->Draw3dRect(rect.left + 2, y, width - 4, 3, light, shadow);
        dc->SetPixel(rect.right - 3, y, light);
      }
    }
    return;
  }

  if (g.m_bFlatLook) {
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, g.m_clrFlatShadowLight);
    CPen* oldPen = dc->SelectObject(&pen);
    if (upright) {
      if (height - 9 > 0) {
        // Strokes stand two pixels apart, starting four from the top. A height of 30 gives (30 -
        // 10) / 2 + 1 = 11 strokes at offsets 4 to 24; a height of 10 gives one, and anything
        // below is left out by the test above.
        const int strokes = (height - 10) / 2 + 1;
        for (int i = 0, y = rect.top + 4; i < strokes; ++i, y += 2) {
          dc->MoveTo(rect.left + 2, y);
          // LineTo leaves out its end point, so each stroke is three pixels long.
          dc->LineTo(rect.left + 5, y);
        }
      }
    } else if (width - 9 > 0) {
      const int strokes = (width - 10) / 2 + 1;
      for (int i = 0, x = rect.left + 4; i < strokes; ++i, x += 2) {
        dc->MoveTo(x, rect.top + 2);
        dc->LineTo(x, rect.top + 5);
      }
    }
    // The old pen goes back before the local pen is destroyed, because a GDI object must not be
    // deleted while it is selected into a DC.
    dc->SelectObject(oldPen);
    return;
  }

  if (upright) {
    dc->Draw3dRect(rect.left + 2, rect.top + m_cyTopBorder + 2, 3,
                   height - m_cyTopBorder - m_cyBottomBorder - 4, light, shadow);
  } else {
    dc->Draw3dRect(rect.left + m_cyTopBorder + 2, rect.top + 2, width - m_cyTopBorder - m_cyBottomBorder - 4,
                   3, light, shadow);
  }
}

// The base class reports first, and its FALSE ends the matter. If no status bar is found beneath
// the owner, or the parent when there is no owner, the main window is told too: a hit of -1
// restores the idle message, any other hit is sent as the prompt's id.
BOOL CKTControlBar::SetStatusText(int hit) {
  if (!CControlBar::SetStatusText(hit)) return FALSE;
  CWnd* owner = GetOwner();
  if (!owner) owner = GetParent();
  if (owner && owner->m_hWnd && HasDescendantWithId(owner->m_hWnd, static_cast<int>(AFX_IDW_STATUS_BAR)))
    return TRUE;
  // No status bar near the bar: the prompt goes to the main window.
  CWnd* main = AfxGetMainWnd();
  if (main && main->m_hWnd) {
    if (hit == -1)
      main->SendMessage(WM_POPMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    else
      main->SendMessage(WM_SETMESSAGESTRING, static_cast<WPARAM>(hit));
  }
  return TRUE;
}

void CKTControlBar::SetBorders(int cxLeft, int cyTop, int cxRight, int cyBottom) {
  m_cxLeftBorder = cxLeft;
  m_cyTopBorder = cyTop;
  m_cxRightBorder = cxRight;
  m_cyBottomBorder = cyBottom;
}

void CKTControlBar::SetBorders(const CRect& borders) {
  SetBorders(borders.left, borders.top, borders.right, borders.bottom);
}

CRect CKTControlBar::GetBorders() const {
  return CRect(m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder);
}

DWORD CKTControlBar::GetBarStyleEx() const {
  return m_dwStyleEx;
}

void CKTControlBar::SetBarStyleEx(DWORD style) {
  if (m_dwStyleEx != style) m_dwStyleEx = style;
}

BOOL CKTControlBar::ModifyBarStyleEx(DWORD remove, DWORD add, BOOL redraw) {
  // Bits are removed before others are added, so a bit named in both ends up set: style 6 with
  // remove 3 and add 1 gives 4 | 1 = 5.
  SetBarStyleEx(add | (GetBarStyleEx() & ~remove));
  if (m_hWnd) {
    // Nothing moves or changes size here; SWP_FRAMECHANGED makes the system work out the
    // non-client area again, since a style may change it.
    SetWindowPos(nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    if (redraw) RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
  }
  // The toolkit dock bar keeps a copy of the style of the bars docked on it.
  if (auto* dock = DynamicDowncast<CKTDockBar>(m_pDockBar)) {
    dock->m_dwStyleEx = GetBarStyleEx();
    if (redraw && dock->m_hWnd) dock->Invalidate();
  }
  return TRUE;
}

void CKTControlBar::SetMenuID(UINT menuId, int popupIndex) {
  m_nMenuId = menuId;
  m_nMenuPopup = popupIndex;
}

UINT CKTControlBar::GetMenuID() const {
  return m_nMenuId;
}

namespace {
// The control id of the parent window tells which side the bar is docked on. Without a window or a
// parent the result is 0, which matches no dock bar.
UINT ParentId(const CWnd* wnd) {
  if (!wnd->m_hWnd) return 0;
  HWND parent = ::GetParent(wnd->m_hWnd);
  return parent ? static_cast<UINT>(::GetDlgCtrlID(parent)) : 0;
}
}  // namespace

BOOL CKTControlBar::IsDockedLeft() const {
  return ParentId(this) == AFX_IDW_DOCKBAR_LEFT;
}
BOOL CKTControlBar::IsDockedRight() const {
  return ParentId(this) == AFX_IDW_DOCKBAR_RIGHT;
}
BOOL CKTControlBar::IsDockedTop() const {
  return ParentId(this) == AFX_IDW_DOCKBAR_TOP;
}
BOOL CKTControlBar::IsDockedBottom() const {
  return ParentId(this) == AFX_IDW_DOCKBAR_BOTTOM;
}
BOOL CKTControlBar::IsDockedHorizontal() const {
  return IsDockedTop() || IsDockedBottom();
}
BOOL CKTControlBar::IsDockedVertical() const {
  return IsDockedLeft() || IsDockedRight();
}
BOOL CKTControlBar::IsFloating() const {
  // Means only that the parent is none of the four side dock bars, so a bar without a window, or
  // one whose parent is a rebar, also counts as floating.
  return !IsDockedHorizontal() && !IsDockedVertical();
}

COLORREF CKTControlBar::GetBackColor() const {
  const CKTGlobalData& g = KTGlobalData();
  return g.m_bFlatLook ? g.m_clrFlatFace : g.m_clrBtnFace;
}

BOOL CKTControlBar::CanDockInFrame(CFrameWnd*) const {
  return m_bDockInOtherFrames ? TRUE : FALSE;
}

BOOL CKTControlBar::GetBandInfo(REBARBANDINFO* info, BOOL horz) {
  // The layout is calculated even when info is null; only the result is then dropped.
  const SIZE size = CalcFixedLayout(FALSE, horz);
  if (!info) return FALSE;
  info->cxMinChild = static_cast<UINT>(size.cx);
  info->cyMinChild = static_cast<UINT>(size.cy);
  // Added to the mask so that fields the caller already asked for stay marked.
  info->fMask |= RBBIM_CHILDSIZE;
  return TRUE;
}

void CKTControlBar::OnBandLayout(WPARAM, LPARAM) {}
BOOL CKTControlBar::WantsFullWindowDrag() {
  return FALSE;
}
BOOL CKTControlBar::OnStartDrag(LPARAM) {
  return FALSE;
}

// Lets go of the previous frame first, then hooks the present one only if it is not the home
// frame. Does nothing until EnableDockInOtherFrames has made the hooks.
void CKTControlBar::RehookParentFrame() {
  if (!m_pParentFrameHook) return;
  m_pParentFrameHook->HookWindow(static_cast<HWND>(nullptr));
  CFrameWnd* parent = GetParentFrame();
  if (m_pHomeFrame && parent && parent != m_pHomeFrame) m_pParentFrameHook->HookWindow(parent);
}

void CKTControlBar::UpdateBarFonts() {
  HDC screen = GetDC(nullptr);
  // Eight points in device pixels, negative because that asks for character height and not cell
  // height. At 96 dots per inch this is 8 * 96 / 72, rounded to 11, so -11.
  const int height = -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72);
  ReleaseDC(nullptr, screen);
  const CKTGlobalData& g = KTGlobalData();
  const struct {
    CFont* target;
    const CFont* source;
  } fonts[] = {{&m_font, &g.m_font}, {&m_fontVert, &g.m_fontVert90}, {&m_fontBold, &g.m_fontBold}};
  for (const auto& f : fonts) {
    LOGFONT lf{};
    // If the shared font does not exist yet, the zeroed LOGFONT is used with just the height set.
    // Deleting the old font first allows this method to be called again.
    if (f.source->GetSafeHandle()) f.source->GetLogFont(&lf);
    lf.lfHeight = height;
    f.target->DeleteObject();
    f.target->CreateFontIndirect(&lf);
  }
}

// Adds the customize entry after the frame's list, for bars that offer it and are not in a rebar.
// The result may be null, and TrackBarsMenu attaches it to a popup object.
HMENU CKTControlBar::CreateBarsMenu(CFrameWnd* frame) {
  HMENU menu = CreateFrameBarsMenu(frame, FALSE);
  if (menu && OffersCustomize() && !m_bInReBar) {
    ::AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenu(menu, MF_STRING, kCustomizeCommand, "Customize...");
  }
  return menu;
}

// Collects the bars that may be listed, then lets each append pass take its matches out of the
// collection. Dock windows come first, then toolbars, other bars and status bars. Returns null for
// a null frame or when nothing was listed.
HMENU CKTControlBar::CreateFrameBarsMenu(CFrameWnd* frame, BOOL forDockBar) {
  if (!frame) return nullptr;
  const BOOL barMenus = KTGlobalData().m_bBarMenus;
  // Each bar goes to the head of the list: a group lists its bars in the
  // reverse of the frame's order.
  std::deque<CControlBar*> bars;
  for (CControlBar* bar : frame->m_listControlBars) {
    if (!bar || KTIsKindOfName(bar, "CKTMenuBar") || KTIsKindOfName(bar, "CKTReBar") ||
        KTIsKindOfName(bar, "CReBar"))
      continue;
    if (!bar->IsKindOf(RUNTIME_CLASS(CKTControlBar)) && !bar->IsKindOf(RUNTIME_CLASS(CStatusBar))) continue;
    // The dock bar's menu lists toolkit bars only while they want menus at all.
    if (forDockBar)
      if (const auto* kt = DynamicDowncast<CKTControlBar>(bar); kt && (!barMenus || !kt->m_bContextMenu)) continue;
    bars.push_front(bar);
  }
  HMENU menu = ::CreatePopupMenu();
  int items = 0;
  auto append = [&](const char* className, const char* fallback, bool others, const char* fixedText) {
    int added = 0;
    for (auto it = bars.begin(); it != bars.end();) {
      CControlBar* bar = *it;
      // The pass for others takes whatever is left except status bars, so it must run after the
      // dock window and toolbar passes or it would swallow their bars.
      const bool match = others ? !bar->IsKindOf(RUNTIME_CLASS(CStatusBar)) : KTIsKindOfName(bar, className);
      if (!match) {
        ++it;
        continue;
      }
      const CString text = fixedText ? CString(fixedText) : BarText(bar, fallback);
      const bool visible = bar->m_hWnd && (bar->GetStyle() & WS_VISIBLE);
      ::AppendMenu(menu, MF_STRING | (visible ? MF_CHECKED : MF_UNCHECKED),
                   static_cast<UINT>(bar->GetDlgCtrlID()), text);
      ++added;
      // Erasing a listed bar keeps it from appearing again in a later pass; erase returns the next
      // position, so the loop does not step further itself.
      it = bars.erase(it);
    }
    items += added;
    return added;
  };
  const int dockWindows = append("CKTDockWindow", "Dock Window", false, nullptr);
  if (dockWindows > 0) ::AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  int after = append("CKTToolBar", "Toolbar", false, nullptr);
  after += append(nullptr, "Control Bar", true, nullptr);
  after += append("CStatusBar", nullptr, false, "Status Bar");
  if (items == 0) {
    ::DestroyMenu(menu);
    return nullptr;
  }
  // The separator was added before it was known whether anything would follow. If only dock
  // windows were listed it is the last item, and it is removed here by position.
  if (!forDockBar && dockWindows > 0 && after == 0)
    ::DeleteMenu(menu, static_cast<UINT>(::GetMenuItemCount(menu) - 1), MF_BYPOSITION);
  return menu;
}

BOOL CKTControlBar::TrackBarsMenu(POINT screenPoint, CFrameWnd* frame) {
  HMENU menu = CreateBarsMenu(frame);
  // This return also covers a null frame, for which CreateBarsMenu gives no menu, so frame can be
  // used freely below.
  if (!menu) return TRUE;
  // The same test as in CreateBarsMenu. The frame learns which bar is meant before the menu opens,
  // because the menu command carries only an id.
  if (OffersCustomize() && !m_bInReBar)
    frame->SendMessage(WM_KTFRAME_CUSTOMIZEBAR, reinterpret_cast<WPARAM>(this), 0);
  // The toolkit's popup: the chosen bar's id reaches the frame as a command.
  const TipsAtRest rest;
  CKTPopupMenu popup;
  popup.Attach(menu);
  popup.TrackPopupMenu(0, screenPoint.x, screenPoint.y, frame);
  return TRUE;
}

void CKTControlBar::PaintNonClient() {
  if (!m_hWnd) return;
  CWindowDC dc(this);
  CRect window;
  GetWindowRect(&window);
  CRect client;
  GetClientRect(&client);
  ClientToScreen(&client);
  client.OffsetRect(-window.left, -window.top);
  // The client area is cut out of the window DC, so the full-size fill below cannot paint over
  // what OnPaint draws.
  dc.ExcludeClipRect(&client);
  CRect rect = window;
  // A window DC has its origin at the window's top left corner, so the screen rectangle is moved
  // to start at 0, 0.
  rect.OffsetRect(-window.left, -window.top);
  const COLORREF back = GetBackColor();
  CKTMemDC mem(&dc, rect, back);
  DrawBorders(mem.m_hDC, rect);
  mem.FillSolidRect(&rect, back);
  DrawGripper(mem.m_hDC, rect);
}

void CKTControlBar::EnableDocking(DWORD dockStyle) {
  m_dwDockStyle = dockStyle;
  // The toolkit's drag tracker.
  if (!m_pDockContext) m_pDockContext = new CKTDockContext(this);
  if (!m_hWndOwner && m_hWnd) SetOwner(GetParent());
}

void CKTControlBar::EnableDocking(DWORD dockStyle, DWORD styleEx) {
  EnableDocking(dockStyle);
  SetBarStyleEx(GetBarStyleEx() | styleEx);
}

// Existing hooks are thrown away first, so repeated calls leave one pair. OnCreate sets the home
// frame, so a call before that makes a home hook attached to nothing. The parent hook stays idle
// until RehookParentFrame finds the bar in another frame.
void CKTControlBar::EnableDockInOtherFrames(BOOL enable) {
  m_bDockInOtherFrames = enable ? 1 : 0;
  delete m_pParentFrameHook;
  delete m_pHomeFrameHook;
  m_pParentFrameHook = nullptr;
  m_pHomeFrameHook = nullptr;
  if (!enable) return;
  m_pParentFrameHook = new CKTDockContextWndHook(this);
  m_pHomeFrameHook = new CKTDockContextWndHook(this);
  if (m_pHomeFrame && m_pHomeFrame->m_hWnd) m_pHomeFrameHook->HookWindow(m_pHomeFrame);
}

int CKTControlBar::OnCreate(LPCREATESTRUCT) {
  const auto result = static_cast<int>(Default());
  if (result == -1) return -1;
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(KTGlobalData().m_font)), TRUE);
  // The frame the bar is created in becomes its home, the place the destroy hook returns it to.
  m_pHomeFrame = GetParentFrame();
  return result;
}

void CKTControlBar::OnDestroy() {
  // A view inside the bar stops being any frame's active view.
  auto releaseView = [this](CFrameWnd* frame) {
    if (!frame) return;
    CView* view = frame->GetActiveView();
    // Covers both a bar that is itself the view's window and a view nested at any depth, so that
    // no frame keeps a pointer to a view about to be destroyed.
    if (view && view->m_hWnd && (view->m_hWnd == m_hWnd || ::IsChild(m_hWnd, view->m_hWnd)))
      frame->SetActiveView(nullptr, FALSE);
  };
  CFrameWnd* top = GetTopLevelFrame();
  CFrameWnd* parent = GetParentFrame();
  releaseView(top);
  // The comparisons keep a frame from being asked twice when top, parent and home coincide; a mini
  // dock frame reached as the parent is passed over.
  if (parent && parent != top && !parent->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))) releaseView(parent);
  if (m_pHomeFrame && m_pHomeFrame != top && m_pHomeFrame != parent) releaseView(m_pHomeFrame);
  CControlBar::OnDestroy();
}

void CKTControlBar::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CKTMemDC mem(&dc, client, GetBackColor());
  if (IsVisible()) DoPaint(mem.m_hDC);
}

BOOL CKTControlBar::OnSetCursor(CWnd*, UINT, UINT) {
  const bool dragging = m_pDockContext && m_pDockContext->m_bDragging;
  bool inside = false;
  if (!dragging) {
    POINT p;
    GetCursorPos(&p);
    ::ScreenToClient(m_hWnd, &p);
    CRect client;
    GetClientRect(&client);
    inside = client.PtInRect(p) != FALSE;
  }
  // The move cursor shows over the borders and gripper, and everywhere during a drag, because
  // inside then stays false. A bar in a rebar leaves the cursor to default handling in every case.
  if (inside || m_bInReBar) return static_cast<BOOL>(Default());
  ::SetCursor(KTGlobalData().m_hcurMove);
  return TRUE;
}

void CKTControlBar::OnRButtonDown(UINT, POINT point) {
  if (!m_bContextMenu || !KTGlobalData().m_bBarMenus) {
    Default();
    return;
  }
  ::ClientToScreen(m_hWnd, &point);
  // A menu id set through SetMenuID takes the place of the list of bars; if that menu fails to
  // load, nothing opens.
  if (GetMenuID() != 0) {
    CKTPopupMenu menu;
    if (!menu.LoadMenu(GetMenuID())) return;
    CKTPopupMenu* popup = menu.GetSubMenu(m_nMenuPopup);
    // The owner is the nearest window from the bar up that is not a child.
    HWND owner = m_hWnd;
    while (owner && (GetWindowLong(owner, GWL_STYLE) & WS_CHILD)) owner = ::GetParent(owner);
    const TipsAtRest rest;
    if (popup) popup->TrackPopupMenuEx(0, point.x, point.y, owner, nullptr);
    return;
  }
  CFrameWnd* frame = m_pDockSite;
  // A docked bar whose dock site is a mini frame shows the list of that frame's parent.
  if ((m_dwStyle & CBRS_GRIPPER) && !IsFloating() && frame &&
      frame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd)))
    frame = frame->GetParentFrame();
  if (!frame) return;
  TrackBarsMenu(point, frame);
  frame->RecalcLayout(TRUE);
}

LRESULT CKTControlBar::OnBandInfo(WPARAM wParam, LPARAM lParam) {
  // Being asked for band data is how the bar learns it sits in a rebar. The flag is not cleared
  // again in this file, and it changes the borders, the cursor and the customize entry.
  m_bInReBar = 1;
  return GetBandInfo(reinterpret_cast<REBARBANDINFO*>(lParam), wParam != 0);
}

LRESULT CKTControlBar::OnBandLayoutMessage(WPARAM wParam, LPARAM lParam) {
  OnBandLayout(wParam != 0 ? TRUE : FALSE, lParam);
  return 0;
}

LRESULT CKTControlBar::OnDragQuery(WPARAM, LPARAM) {
  return WantsFullWindowDrag();
}
LRESULT CKTControlBar::OnStartDragMessage(WPARAM, LPARAM lParam) {
  return OnStartDrag(lParam);
}

LRESULT CKTControlBar::OnRehookFrame(WPARAM, LPARAM) {
  RehookParentFrame();
  return 0;
}

// Called before the new size takes effect, so GetWindowRect still gives the old one. Only the
// right and bottom edges are handled, as these move when the size changes.
void CKTControlBar::OnWindowPosChanging(WINDOWPOS* pos) {
  if (!pos || (pos->flags & SWP_NOSIZE) || !m_hWnd) return;
  CRect window;
  GetWindowRect(&window);
  const int oldWidth = window.Width(), oldHeight = window.Height();
  // Strips in window coordinates, handed to the redraw relative to the client area.
  CRect client;
  GetClientRect(&client);
  ClientToScreen(&client);
  // RedrawWindow expects client coordinates. With the window at 10 and its client area at 16, dx
  // is -6, so a strip at window position 118 is passed as 112.
  const int dx = window.left - client.left, dy = window.top - client.top;
  auto invalidate = [&](CRect strip) {
    strip.OffsetRect(dx, dy);
    RedrawWindow(m_hWnd, &strip, nullptr, RDW_INVALIDATE | RDW_FRAME);
  };
  if (pos->cx != oldWidth && (m_dwStyle & CBRS_BORDER_RIGHT)) {
    const int cx2 = DoubledBorderX();
    // Both the new and the old edge are redrawn. Growing from 100 to 120 with a two-pixel edge
    // marks 118 to 120 for the new line and 98 to 100, where the old line would otherwise stay in
    // the middle of the bar.
    invalidate(CRect(pos->cx - cx2, 0, pos->cx, pos->cy));
    invalidate(CRect(oldWidth - cx2, 0, oldWidth, pos->cy));
  }
  if (pos->cy != oldHeight && (m_dwStyle & CBRS_BORDER_BOTTOM)) {
    const int cy2 = DoubledBorderY();
    invalidate(CRect(0, pos->cy - cy2, pos->cx, pos->cy));
    invalidate(CRect(0, oldHeight - cy2, pos->cx, oldHeight));
  }
}
