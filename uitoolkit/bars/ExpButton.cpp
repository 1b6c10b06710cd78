/*
 * Gives a toolbar a small button that opens a popup with the toolbar's hidden buttons and, if it
 * can be customised, an entry for that. Pressing the button creates the popup, which measures the
 * toolbars it hosts, places itself against the button and borrows controls from the source toolbar
 * until it is destroyed. A hook on the toolbar's owner keeps that window looking active and closes
 * the popup when a command comes through. Button and popup point at each other, so closing ends
 * with a posted WM_KT_POPUPCLOSED that clears the button's pointer.
 */
#include "uitoolkit/bars/ExpButton.h"

#include <algorithm>
#include <array>

#include "platform/framework/FrameworkIds.h"
#include "platform/window/SystemMetrics.h"
#include "uitoolkit/controls/ColorCellPopup.h"
#include "uitoolkit/core/DropShadow.h"
#include "uitoolkit/core/GlobalData.h"

IMPLEMENT_DYNAMIC(CKTExpButton, CKTButton)
IMPLEMENT_DYNAMIC(CKTHiddenButtonsToolbar, CKTToolBar)
IMPLEMENT_DYNAMIC(CKTHiddenButtonsWndHook, CKTWndHook)
IMPLEMENT_DYNAMIC(CKTExpMenuWnd, CWnd)

namespace {

// Opens the system customisation dialog of a toolbar.
constexpr UINT kToolbarCustomize = WM_USER + 27;
constexpr DWORD kPopupExStylesOff = 0x00020101;  // WS_EX_STATICEDGE | WS_EX_WINDOWEDGE | WS_EX_DLGMODALFRAME
constexpr const char* kPopupClass = "KTExpMenuWnd";

// A glyph: 8 pixels wide, one byte per row, 0 bits drawn.
struct Glyph {
  int width;
  int height;
  std::array<BYTE, 6> rows;
};
constexpr Glyph kChevronAcross{6, 5, {0x6F, 0xB7, 0xDB, 0xB7, 0x6F, 0}};
constexpr Glyph kArrowDown{5, 3, {0x07, 0x8F, 0xDF, 0, 0, 0}};
constexpr Glyph kChevronDown{5, 6, {0x77, 0xAF, 0xDF, 0x77, 0xAF, 0xDF}};
constexpr Glyph kArrowLeft{3, 5, {0xDF, 0x9F, 0x1F, 0x9F, 0xDF, 0}};

void DrawGlyph(CDC* dc, const Glyph& glyph, int x, int y, bool disabled) {
  // Rows of a monochrome bitmap are padded to 16 bits.
  std::array<BYTE, 12> bits{};
  // Each row takes two bytes, the glyph byte and a filler of undrawn 1 bits, so six rows fill the
  // 12 bytes.
  for (int row = 0; row < glyph.height; ++row) {
    bits[static_cast<size_t>(row) * 2] = glyph.rows[static_cast<size_t>(row)];
    bits[static_cast<size_t>(row) * 2 + 1] = 0xFF;
  }
  HBITMAP bitmap = CreateBitmap(8, glyph.height, 1, 1, bits.data());
  const COLORREF oldText = dc->SetTextColor(KTGlobalData().m_clrBtnText);
  DrawState(dc->m_hDC, nullptr, nullptr, reinterpret_cast<LPARAM>(bitmap), 0, x, y, glyph.width, glyph.height,
            DST_BITMAP | (disabled ? DSS_DISABLED : 0));
  dc->SetTextColor(oldText);
  DeleteObject(bitmap);
}

bool RegisterPopupClass() {
  static const bool registered = [] {
    WNDCLASS wc;
    wc.style = CS_SAVEBITS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = AfxWndProc;
    wc.lpszClassName = kPopupClass;
    return RegisterClass(&wc) != 0;
  }();
  return registered;
}

}  // namespace

// ---- CKTExpButton ----------------------------------------------------------------

CKTExpButton::CKTExpButton() = default;
CKTExpButton::~CKTExpButton() = default;

BOOL CKTExpButton::Create(CKTToolBar* toolBar, UINT id) {
  m_pToolBar = toolBar;
  return CKTButton::Create("", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | BS_OWNERDRAW, RECT{0, 0, 0, 0},
                           toolBar, id);
}

COLORREF CKTExpButton::GetFaceColor() {
  return m_pToolBar ? m_pToolBar->GetBackColor() : CKTButton::GetFaceColor();
}

UINT CKTExpButton::GetDrawStyle() {
  return (KTGlobalData().m_bFlatLook ? BTN_HOTFILL : BTN_FLAT) | (m_nDrawStyle & ~(BTN_HOTFILL | BTN_FLAT));
}

void CKTExpButton::DrawButtonBitmap(CDC* dc, UINT state, CRect* rect) {
  if (!m_pToolBar) return;
  const bool shift = (state & ODS_SELECTED) && !KTGlobalData().m_bFlatLook;
  const int d = shift ? 1 : 0;
  const bool disabled = (state & ODS_DISABLED) != 0;
  const bool hidden = m_pToolBar->HasHiddenButtons() != FALSE;
  const bool customizable = m_pToolBar->IsCustomizable() != 0;
  // On a horizontal bar the chevron for hidden buttons sits at the top and the customise arrow at
  // the bottom; on a vertical bar they sit right and left, so both can show at once. In an
  // unpressed rectangle 12 wide and 22 high from 0, 0 the chevron starts at 3, 2 and the arrow at
  // 3, 17, which leaves two rows below it.
  if (m_pToolBar->IsHorizontal()) {
    if (hidden)
      DrawGlyph(dc, kChevronAcross, rect->left + (rect->Width() - 6) / 2 + d, rect->top + 2 + d, disabled);
    if (customizable)
      DrawGlyph(dc, kArrowDown, rect->left + (rect->Width() - 5) / 2 + d, rect->bottom - 3 - 2 + d, disabled);
  } else {
    if (hidden)
      DrawGlyph(dc, kChevronDown, rect->right - 5 - 2 + d, rect->top + (rect->Height() - 6) / 2 + d,
                disabled);
    if (customizable)
      DrawGlyph(dc, kArrowLeft, rect->left + 2 + d, rect->top + (rect->Height() - 5) / 2 + d, disabled);
  }
}

BOOL CKTExpButton::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The framework offers a control this reflected update code before it looks for another handler;
  // TRUE ends the update here, so no later handler changes the button's state.
  if (nCode == static_cast<int>(MAKELONG(CN_UPDATE_COMMAND_UI & 0xFFFF, WM_COMMAND + WM_REFLECT_BASE)) &&
      pExtra) {
    auto* ui = static_cast<CCmdUI*>(pExtra);
    ui->Enable(m_pToolBar && (m_pToolBar->HasHiddenButtons() || m_pToolBar->IsCustomizable()));
    return TRUE;
  }
  return CKTButton::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CKTExpButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      OpenPopup();
      return 0;
    case WM_LBUTTONUP:
      // While the popup is open the button stays pressed; WM_KT_POPUPCLOSED lifts it later.
      if (m_pPopup) return 0;
      SetMouseDown(FALSE);
      Invalidate(TRUE);
      return 0;
    case WM_CANCELMODE: {
      const LRESULT result = CKTButton::WindowProc(message, wParam, lParam);
      if (m_pPopup) m_pPopup->DestroyWindow();
      return result;
    }
    case WM_KT_POPUPCLOSED:
      m_pPopup = nullptr;
      SetMouseDown(FALSE);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == ID_KT_TOOLBAR_EXPAND && m_pToolBar) {
        m_pToolBar->SendMessage(kToolbarCustomize);
        if (CFrameWnd* frame = m_pToolBar->GetParentFrame()) frame->RecalcLayout(TRUE);
        return 0;
      }
      break;
    case WM_PAINT:
      if (m_pPopup && KTGlobalData().m_bFlatLook) {
        PaintOpen();
        return 0;
      }
      break;
    default:
      break;
  }
  return CKTButton::WindowProc(message, wParam, lParam);
}

// Called only while m_pPopup is set, which OpenPopup does after checking m_pToolBar, so the
// toolbar pointer is not tested again. State 0 draws the glyphs enabled and unshifted.
void CKTExpButton::PaintOpen() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, m_pToolBar->GetBackColor());
  DrawButtonBitmap(&dc, 0, &client);
  const COLORREF border = KTGlobalData().m_clrFlatBorder;
  dc.Draw3dRect(&client, border, border);
}

void CKTExpButton::OpenPopup() {
  SetMouseDown(TRUE);
  if (m_pPopup || !m_pToolBar) return;
  CRect rect;
  GetClientRect(&rect);
  ClientToScreen(&rect);
  // Cuts the rectangle down to the part inside every ancestor's client area, so the popup lines up
  // with what can be seen of the button when a parent clips the toolbar.
  for (HWND ancestor = ::GetParent(m_hWnd); ancestor; ancestor = ::GetParent(ancestor)) {
    CRect client;
    ::GetClientRect(ancestor, &client);
    ::ClientToScreen(ancestor, reinterpret_cast<POINT*>(&client.left));
    ::ClientToScreen(ancestor, reinterpret_cast<POINT*>(&client.right));
    IntersectRect(&rect, &rect, &client);
  }
  // From here right and bottom name the last pixel column and row, not the one after: a button
  // ending at 640 gives 639. The placement in Create and the joint in DrawAttachJoint build on
  // this to lay the two borders over each other.
  --rect.right;
  --rect.bottom;
  auto* popup = new CKTExpMenuWnd(this, WM_KT_POPUPCLOSED);
  // Stored before Create, so the button already counts as open while the popup's window is being
  // made and shown.
  m_pPopup = popup;
  if (!popup->Create(rect.left, rect.top, rect.right, rect.bottom, m_pToolBar)) {
    // A popup whose window never came is not deleted with it.
    if (!popup->m_hWnd && !CWnd::LastCreateDestroyedObject()) delete popup;
    m_pPopup = nullptr;
  }
  RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// ---- CKTHiddenButtonsToolbar ----------------------------------------------------------

COLORREF CKTHiddenButtonsToolbar::GetBackColor() const {
  const CKTGlobalData& g = KTGlobalData();
  return g.m_bFlatLook ? g.m_clrFlatMenuBack : g.m_clrMenu;
}

// The popup's toolbar lives only as long as the popup, so the picker also gets the source toolbar
// as a listener, if that has a window.
CKTColorCellPopup* CKTHiddenButtonsToolbar::CreateColorPopup(CKTToolBarDropDown* entry, CRect screenRect) {
  CKTColorCellPopup* picker = CKTToolBar::CreateColorPopup(entry, screenRect);
  CKTToolBar* source = m_pPopup ? m_pPopup->GetSource() : nullptr;
  if (picker && source && source->m_hWnd) picker->AddListener(source->m_hWnd);
  return picker;
}

// ---- CKTHiddenButtonsWndHook ------------------------------------------------------------

LRESULT CKTHiddenButtonsWndHook::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCACTIVATE:
      // The owner looks active while its popup has the focus.
      return CKTWndHook::WindowProc(message, TRUE, lParam);
    case WM_COMMAND:
      // A command whose id is not that of a child of the popup closes it. It is queued before
      // DestroyWindow because OnDestroy takes this hook off the owner; with a zero notification
      // code and no control handle it then reaches the owner as a menu command would.
      if (m_pPopup && m_pPopup->m_hWnd && !::GetDlgItem(m_pPopup->m_hWnd, static_cast<int>(LOWORD(wParam)))) {
        // The popup goes first; the command runs once it is gone.
        ::PostMessage(m_hWnd, WM_COMMAND, LOWORD(wParam), 0);
        m_pPopup->DestroyWindow();
        return 0;
      }
      break;
    case WM_KTCOLOR_CLOSEUP:
      if (m_pPopup && m_pPopup->m_hWnd) m_pPopup->PostMessage(WM_CLOSE);
      break;
    default:
      break;
  }
  return CKTWndHook::WindowProc(message, wParam, lParam);
}

// ---- CKTExpMenuWnd --------------------------------------------------------------------------

CKTExpMenuWnd::CKTExpMenuWnd(CWnd* notifyTarget, UINT closeMessage)
    : m_nCloseMessage(closeMessage), m_pNotifyTarget(notifyTarget) {
  m_wndHidden.m_pPopup = this;
  m_hook.m_pPopup = this;
}

// Also covers a popup that never posted WM_KT_POPUPCLOSED, for example after a failed Create.
// Comparing with this leaves alone a newer popup the button may hold.
CKTExpMenuWnd::~CKTExpMenuWnd() {
  m_hook.HookWindow(static_cast<HWND>(nullptr));
  // The button that opened the popup no longer holds it.
  if (auto* button = dynamic_cast<CKTExpButton*>(m_pNotifyTarget); button && button->m_pPopup == this)
    button->m_pPopup = nullptr;
}

// Runs a 100 by 100 rectangle through the window's own WM_NCCALCSIZE and returns what was cut off:
// in the flat look 98 by 98 is left, giving 2 by 2.
SIZE CKTExpMenuWnd::NonClientSize() {
  RECT r{0, 0, 100, 100};
  SendMessage(WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
  return SIZE{100 - (r.right - r.left), 100 - (r.bottom - r.top)};
}

BOOL CKTExpMenuWnd::Create(int left, int top, int right, int bottom, CKTToolBar* source) {
  // Set before CreateEx, because OnCreate runs inside that call and reads m_pSource without a
  // check.
  m_pSource = source;
  if (!source || !RegisterPopupClass()) return FALSE;
  // The window starts with zero size and not shown; its real size is known only once OnCreate has
  // made the toolbars and they have been measured.
  if (!CreateEx(0, kPopupClass, "", WS_POPUP | WS_DLGFRAME, 0, 0, 0, 0, source->m_hWnd, nullptr))
    return FALSE;
  const int buttonWidth = LOWORD(source->GetButtonSizeOfControl());
  // Aims at six buttons a row, up to 250 pixels: 23-pixel buttons give 138, 41 give 246, and 42 or
  // more give 250.
  const int width = buttonWidth > 41 ? 250 : buttonWidth * 6;
  SIZE size{0, 0};
  if (m_wndHidden.m_hWnd) {
    source->CopyHiddenButtonsTo(&m_wndHidden, width);
    size = m_wndHidden.CalcDynamicLayout(width, LM_HORZ);
  }
  if (source->IsCustomizable() && m_wndCustomize.m_hWnd) {
    const SIZE size2 = m_wndCustomize.CalcDynamicLayout(width, LM_HORZ);
    size.cx = std::max(size.cx, size2.cx);
    size.cy += size2.cy;
    m_wndCustomize.SendMessage(TB_SETBUTTONSIZE, 0,
                               MAKELONG(0, static_cast<unsigned>(GetSystemMetrics(SM_CYMENU))));
    m_wndCustomize.SetButtonWidth(size.cx, size.cx);
  }
  const SIZE nc = NonClientSize();
  size.cx += nc.cx;
  size.cy += nc.cy;
  m_rectButton = CRect(left, top, right, bottom);
  if (m_wndHidden.m_hWnd) {
    if (CFrameWnd* frame = source->GetParentFrame()) m_wndHidden.OnUpdateCmdUI(frame, TRUE);
    m_wndHidden.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(KTGlobalData().m_font)),
                            TRUE);
  }
  const int w = size.cx;
  const int h = size.cy;
  POINT at;
  // Opens away from the edge the toolbar is docked at, and below the button when none of the three
  // tests holds. Docked at the bottom with a button top of 700 and h of 60, y is 638 and the
  // height 63, so the popup's last row, 700, lies on the button's first.
  if (source->IsDockedBottom())
    at = POINT{right - w - 1, top - h - 2};
  else if (source->IsDockedRight())
    at = POINT{left - w - 1, bottom - h - 2};
  else if (source->IsDockedLeft())
    at = POINT{right, bottom - h - 2};
  else
    at = POINT{right - w - 1, bottom};
  SetWindowPos(nullptr, at.x, at.y, w + 2, h + 3, SWP_NOZORDER | SWP_SHOWWINDOW);
  return TRUE;
}

int CKTExpMenuWnd::OnCreate() {
  CWnd* owner = m_pSource->GetOwner();
  if (!owner) owner = m_pSource->GetParent();
  // The hook sits on the same window that m_wndHidden gets as its owner below, since that is where
  // the commands of the hidden buttons arrive.
  if (owner) m_hook.HookWindow(owner);
  const CKTGlobalData& g = KTGlobalData();
  if (g.m_bFlatLook) {
    ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0, SWP_FRAMECHANGED);
    ModifyStyleEx(kPopupExStylesOff, 0, SWP_FRAMECHANGED);
    if (g.m_bMenuShadows) AttachDropShadow(m_hWnd, TRUE, TRUE);
  }
  const DWORD sourceStyle = m_pSource->GetToolBarStyle() & (TBSTYLE_FLAT | TBSTYLE_LIST);
  if (m_wndHidden.CreateEx(this, sourceStyle, 0x50002035, CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR)) {
    m_wndHidden.SetBitmapSize(m_pSource->GetImageSizeMember());
    m_wndHidden.SetButtonSize(m_pSource->GetButtonSizeMember());
    m_wndHidden.SetExtendedStyle(m_pSource->GetExtendedStyle());
    m_wndHidden.SetOwner(owner);
  }
  if (m_pSource->IsCustomizable()) {
    // The top border separates the entry from the buttons above it, so it is left out when there
    // are none.
    const DWORD style = 0x50002034 | (m_pSource->HasHiddenButtons() ? CBRS_BORDER_TOP : 0);
    if (m_wndCustomize.CreateEx(this, TBSTYLE_FLAT | TBSTYLE_LIST, style, CRect(0, 0, 0, 0),
                                AFX_IDW_TOOLBAR)) {
      const UINT customize = ID_KT_CUSTOMIZE_TOOLBAR;
      m_wndCustomize.SetButtons(&customize, 1);
      CString text;
      if (!AfxLoadString(4550, text)) text = "Customize...";
      m_wndCustomize.SetButtonText(0, text);
    }
  }
  return 0;
}

void CKTExpMenuWnd::OnWindowPosChanged() {
  CRect window;
  GetWindowRect(&window);
  if (window.Width() <= 0 || window.Height() <= 0) return;
  const int cw = window.Width() - NonClientSize().cx;
  int h = 0;
  if (m_wndHidden.m_hWnd) {
    h = m_wndHidden.CalcDynamicLayout(cw, LM_HORZ | LM_COMMIT).cy;
    m_wndHidden.SetWindowPos(nullptr, 1, 1, cw, h, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (m_pSource && m_pSource->IsCustomizable() && m_wndCustomize.m_hWnd) {
    const int h2 = m_wndCustomize.CalcDynamicLayout(cw, LM_HORZ | LM_COMMIT).cy;
    // Below a toolbar 44 high the entry starts at 46, leaving row 45 free; a height under 4 counts
    // as no buttons, and the entry moves up to 1.
    m_wndCustomize.SetWindowPos(nullptr, 1, h < 4 ? 1 : h + 2, cw - 2, h2, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Runs on WM_DESTROY, when the child windows still exist; any later and the lent controls would be
// destroyed with the popup.
void CKTExpMenuWnd::OnDestroy() {
  m_hook.HookWindow(static_cast<HWND>(nullptr));
  // Controls lent to the popup go back to their toolbar.
  if (m_wndHidden.m_hWnd && m_pSource && m_pSource->m_hWnd) {
    // SetParent changes the sibling chain, so the handles are gathered before any is moved.
    std::vector<HWND> children;
    for (HWND c = ::GetWindow(m_wndHidden.m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
      children.push_back(c);
    for (HWND c : children) {
      if (::GetDlgCtrlID(c) == static_cast<int>(ID_KT_TOOLBAR_EXPAND)) continue;
      ::ShowWindow(c, SW_HIDE);
      ::SetParent(c, m_pSource->m_hWnd);
    }
  }
  if (m_pNotifyTarget && m_pNotifyTarget->m_hWnd && m_nCloseMessage)
    m_pNotifyTarget->PostMessage(m_nCloseMessage);
}

BOOL CKTExpMenuWnd::DestroyWindow() {
  // Destroying an active popup makes it inactive, and WM_ACTIVATE then calls this again; the flag
  // stops that second round.
  if (m_bDestroying) return TRUE;
  m_bDestroying = TRUE;
  return CWnd::DestroyWindow();
}

// Paints over the border shared by popup and button so that they look like one shape. Both
// rectangles come in screen coordinates.
void DrawAttachJoint(CDC* dc, COLORREF colour, const RECT* button, const RECT* window) {
  CRect bottomless(*window);
  // For a popup above its button the bottom lies one past the shared row: with a bottom of 701 and
  // a button top of 700, taking one off gives a joint of zero height at 700, which the line
  // drawing below looks for.
  --bottomless.bottom;
  CRect joint;
  if (!IntersectRect(&joint, button, &bottomless) &&
      !(joint.left == joint.right || joint.top == joint.bottom))
    return;
  // A touching edge gives an empty intersection: take the shared line itself.
  joint.left = std::max(button->left, bottomless.left);
  joint.right = std::min(button->right, bottomless.right);
  joint.top = std::max(button->top, bottomless.top);
  joint.bottom = std::min(button->bottom, bottomless.bottom);
  // A window DC has its origin at the window's corner, so the screen coordinates are shifted by
  // it.
  joint.OffsetRect(-window->left, -window->top);
  CPen pen;
  pen.CreatePen(PS_SOLID, 1, colour);
  CPen* old = dc->SelectObject(&pen);
  // The line starts one pixel in and LineTo leaves out its end point, so the border pixels at both
  // ends stay: a joint from 100 to 112 colours 101 to 111.
  if (joint.top == joint.bottom && joint.Width() > 2) {
    dc->MoveTo(joint.left + 1, joint.top);
    dc->LineTo(joint.right, joint.top);
  } else if (joint.left == joint.right && joint.Height() > 2) {
    dc->MoveTo(joint.left, joint.top + 1);
    dc->LineTo(joint.left, joint.bottom);
  }
  dc->SelectObject(old);
}

LRESULT CKTExpMenuWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const CKTGlobalData& g = KTGlobalData();
  switch (message) {
    case WM_CREATE:
      if (CWnd::WindowProc(message, wParam, lParam) == -1) return -1;
      return OnCreate();
    case WM_WINDOWPOSCHANGED: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      OnWindowPosChanged();
      return result;
    }
    case WM_ACTIVATE: {
      // The base class runs first and its result is kept in a local, so that nothing of the object
      // is needed after DestroyWindow.
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      if (LOWORD(wParam) == WA_INACTIVE) DestroyWindow();
      return result;
    }
    case WM_ACTIVATEAPP: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      if (!wParam) DestroyWindow();
      return result;
    }
    case WM_KEYDOWN:
      // Escape closes the popup, as it closes a menu.
      if (wParam == VK_ESCAPE) {
        DestroyWindow();
        return 0;
      }
      break;
    case WM_KILLFOCUS:
      if (reinterpret_cast<HWND>(wParam) != m_hWnd) {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        ReleaseCapture();
        return result;
      }
      return 0;
    case WM_NCCALCSIZE:
      // Both forms of lParam lead to the rectangle to shrink; the one pixel taken from each side
      // is where WM_NCPAINT draws the border.
      if (g.m_bFlatLook) {
        RECT* r =
            wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
        if (r) {
          ++r->left;
          ++r->top;
          --r->right;
          --r->bottom;
        }
        return 0;
      }
      break;
    case WM_NCPAINT:
      if (g.m_bFlatLook) {
        CWindowDC dc(this);
        CRect window;
        GetWindowRect(&window);
        CRect frame(0, 0, window.Width(), window.Height());
        dc.Draw3dRect(&frame, g.m_clrFlatBorder, g.m_clrFlatBorder);
        DrawAttachJoint(&dc, g.m_clrFlatFace, &m_rectButton, &window);
        return 0;
      }
      break;
    case WM_ERASEBKGND: {
      CRect client;
      GetClientRect(&client);
      ::FillSolidRect(reinterpret_cast<HDC>(wParam), &client,
                      g.m_bFlatLook ? g.m_clrFlatMenuBack : g.m_clrMenu);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == ID_KT_CUSTOMIZE_TOOLBAR) {
        if (m_pNotifyTarget && m_pNotifyTarget->m_hWnd)
          m_pNotifyTarget->PostMessage(WM_COMMAND, ID_KT_CUSTOMIZE_TOOLBAR);
        DestroyWindow();
        return 0;
      }
      break;
    case WM_DESTROY:
      OnDestroy();
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
