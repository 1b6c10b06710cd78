/*
 * Draws a push button itself, with optional icons or bitmaps and a hover look. After creation or
 * subclassing, a posted message switches the window to owner draw; from then on painting runs from
 * OnPaint through the control's WM_DRAWITEM to OnChildNotify and DrawItem. DrawItem fills the
 * face, draws the frame for the chosen style, and then places text and image. Mouse messages and a
 * short timer keep the hot and pressed flags that DrawItem and the repaint logic rely on. The
 * button owns its image handles and frees them in FreeImages.
 */
#include "uitoolkit/core/Button.h"

#include <algorithm>

#include "platform/gdi/Icon.h"
#include "platform/gdi/SystemTables.h"
#include "platform/resources/Resources.h"
#include "uitoolkit/core/DrawRoutines.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/MemDC.h"
#include "uitoolkit/core/SysColorBitmap.h"
#include "uitoolkit/core/ToolkitMessages.h"

IMPLEMENT_DYNAMIC(CKTButton, CWnd)

namespace {
// Draw styles under which the button follows the mouse.
constexpr UINT kHoverStyles = BTN_FLAT | BTN_THINBORDER | BTN_HOTFILL;
constexpr UINT_PTR kHoverTimer = 1;
// Milliseconds between checks of whether the pointer has left the button.
constexpr UINT kHoverPeriod = 10;
// The horizontal alignment bits of a button's window style.
constexpr DWORD kAlignMask = BS_CENTER;

void Frame(CDC* dc, const CRect& r, COLORREF topLeft, COLORREF bottomRight) {
  dc->Draw3dRect(&r, topLeft, bottomRight);
}
}  // namespace

CKTButton::CKTButton()
    : m_clrText(GetSysColor(COLOR_BTNTEXT)),
      m_clrFace(GetSysColor(COLOR_BTNFACE)),
      m_clrHighlight(GetSysColor(COLOR_BTNHIGHLIGHT)),
      m_clrShadow(GetSysColor(COLOR_BTNSHADOW)) {}

CKTButton::~CKTButton() {
  FreeImages();
}

BOOL CKTButton::Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, "Button", caption, style, rect, parent, id);
}

void CKTButton::PreSubclassWindow() {
  CWnd::PreSubclassWindow();
  PostDeferredInit();
}

// Posts a numbered request, so the set-up runs after creation has finished. If both
// PreSubclassWindow and WM_CREATE get here with the counter at 1, they post 2 and 3; the message
// with 2 no longer matches and the one with 3 acts. Zero means the set-up is done and nothing more
// is posted.
void CKTButton::PostDeferredInit() {
  if (m_nDeferredInit == 0 || !m_hWnd) return;
  ++m_nDeferredInit;
  PostMessage(WM_KT_DEFERREDINIT, 0, static_cast<LPARAM>(m_nDeferredInit));
}

// WM_DRAWITEM is sent to the parent and handed back to the control here by the framework.
BOOL CKTButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    if (result) *result = TRUE;
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, result);
}

LRESULT CKTButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      if (CWnd::WindowProc(message, wParam, lParam) == -1) return -1;
      PostDeferredInit();
      return 0;
    }
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ERASEBKGND:
      // Nothing is erased, because OnPaint covers the whole client area; erasing first would
      // flicker.
      return 0;
    case WM_MOUSEMOVE:
      if (GetDrawStyle() & kHoverStyles) {
        SetTimer(kHoverTimer, kHoverPeriod);
        // Checks at once, so the hot look does not wait for the first tick. The timer is needed
        // for the way out, since no move message arrives once the pointer has left.
        OnTimerStep();
      }
      break;
    case WM_TIMER:
      if (wParam == kHoverTimer) {
        OnTimerStep();
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
      SetMouseDown(TRUE);
      break;
    case WM_LBUTTONUP:
      SetMouseDown(FALSE);
      break;
    case WM_LBUTTONDBLCLK: {
      // A double click counts as a second press.
      POINT p;
      // The press is sent with the cursor's current position, not the one in lParam.
      GetCursorPos(&p);
      ::ScreenToClient(m_hWnd, &p);
      SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(static_cast<unsigned>(p.x), static_cast<unsigned>(p.y)));
      break;
    }
    case WM_SETCURSOR:
      ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
      // Returning here keeps the message from the default handling, which would offer the parent
      // the choice of cursor.
      return TRUE;
    case WM_SYSCOLORCHANGE: {
      const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      // Colours given through SetButtonColors survive a system colour change. The single-colour
      // setters do not set this flag, so a colour set by one of them alone is replaced here.
      if (!m_bCustomColors) {
        m_clrFace = GetSysColor(COLOR_BTNFACE);
        m_clrShadow = GetSysColor(COLOR_BTNSHADOW);
        m_clrHighlight = GetSysColor(COLOR_BTNHIGHLIGHT);
        m_clrText = GetSysColor(COLOR_BTNTEXT);
      }
      return r;
    }
    case WM_KT_DEFERREDINIT:
      // Only the latest post acts, and only once.
      if (static_cast<UINT>(lParam) == m_nDeferredInit && m_nDeferredInit != 0) {
        m_nDeferredInit = 0;
        // The low four bits hold the button type. They are replaced by BS_OWNERDRAW, while the
        // rest, such as the alignment bits that the layout reads, are kept.
        SetWindowLong(m_hWnd, GWL_STYLE, static_cast<LONG>((GetStyle() & ~0x0FU) | BS_OWNERDRAW));
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(KTGlobalData().m_font)), TRUE);
      }
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CKTButton::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CKTMemDC mem(&dc, client, KTGlobalData().m_clrBtnFace);
  // The control paints into the memory DC passed in wParam. For an owner-draw button this leads to
  // DrawItem with that same DC.
  CWnd::DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(mem.m_hDC), 0);
}

// Compares the cursor with the window in screen coordinates. A press or a pointer outside stops
// the timer and ends the hot state; the next mouse move starts it again.
void CKTButton::OnTimerStep() {
  CRect window;
  GetWindowRect(&window);
  POINT p;
  GetCursorPos(&p);
  if (m_bMouseDown || !window.PtInRect(p)) {
    KillTimer(kHoverTimer);
    m_bHot = FALSE;
    if (m_bHotShown) Invalidate(TRUE);
    m_bHotShown = FALSE;
    return;
  }
  // m_bHotShown allows one repaint on entry, not one for each tick.
  if ((GetDrawStyle() & kHoverStyles) && !m_bHotShown) {
    m_bHot = TRUE;
    Invalidate(TRUE);
    m_bHotShown = TRUE;
  }
}

void CKTButton::SetMouseDown(BOOL down) {
  // Brought to TRUE or FALSE first, so that the comparison with the stored value holds for any
  // non-zero argument.
  down = down ? TRUE : FALSE;
  if (m_bMouseDown == down) return;
  m_bMouseDown = down;
  if (m_hWnd) Invalidate(TRUE);
}

UINT CKTButton::SetDrawStyle(UINT flags, BOOL redraw) {
  const UINT old = m_nDrawStyle;
  m_nDrawStyle = flags;
  if (m_hWnd && redraw) Invalidate(TRUE);
  return old;
}

UINT CKTButton::GetDrawStyle() {
  return m_nDrawStyle;
}

void CKTButton::SetButtonColors(COLORREF face, COLORREF highlight, COLORREF shadow, COLORREF text) {
  SetFaceColor(face);
  SetHighlightColor(highlight);
  SetShadowColor(shadow);
  SetButtonTextColor(text);
  m_bCustomColors = TRUE;
}
void CKTButton::SetFaceColor(COLORREF color) {
  m_clrFace = color;
}
COLORREF CKTButton::GetFaceColor() {
  return m_clrFace;
}
void CKTButton::SetHighlightColor(COLORREF color) {
  m_clrHighlight = color;
}
void CKTButton::SetShadowColor(COLORREF color) {
  m_clrShadow = color;
}
void CKTButton::SetButtonTextColor(COLORREF color) {
  m_clrText = color;
}

// Replaces the global colours that BTN_HOTFILL would use. It does not repaint; the colours show at
// the next drawing.
void CKTButton::SetHotColors(COLORREF border, COLORREF hotFill, COLORREF pressedFill) {
  m_clrHotBorder = border;
  m_clrHotFill = hotFill;
  m_clrPressedFill = pressedFill;
  m_bHotColorsSet = TRUE;
}

void CKTButton::FreeImages() {
  if (m_hIcon) DestroyIcon(m_hIcon);
  if (m_hPushedIcon) DestroyIcon(m_hPushedIcon);
  if (m_hBitmap) DeleteObject(m_hBitmap);
  if (m_hDisabledBitmap) DeleteObject(m_hDisabledBitmap);
  // Cleared after freeing, so that a second call, for instance from the destructor, does not free
  // the handles twice.
  m_hIcon = m_hPushedIcon = nullptr;
  m_hBitmap = m_hDisabledBitmap = nullptr;
}

// The earlier images, a bitmap included, are freed before loading, so they are gone even when the
// call returns FALSE. The new size is stored once loading has succeeded.
BOOL CKTButton::SetButtonIcon(SIZE size, LPCSTR icon, LPCSTR pushedIcon, BOOL redraw) {
  FreeImages();
  m_hIcon = LoadIconResource(AfxGetResourceHandle(), icon);
  if (!m_hIcon) return FALSE;
  if (pushedIcon) {
    m_hPushedIcon = LoadIconResource(AfxGetResourceHandle(), pushedIcon);
    if (!m_hPushedIcon) return FALSE;
  }
  m_sizeImage = size;
  if (m_hWnd && redraw) Invalidate(TRUE);
  return TRUE;
}

// A pushedIconId of zero means no separate pressed icon; the normal one is then shifted by a pixel
// when pressed.
BOOL CKTButton::SetButtonIcon(SIZE size, UINT iconId, UINT pushedIconId, BOOL) {
  // By id the window is redrawn whatever was asked.
  return SetButtonIcon(size, MAKEINTRESOURCE(iconId), pushedIconId ? MAKEINTRESOURCE(pushedIconId) : nullptr,
                       TRUE);
}

// The button takes the icons over, and FreeImages destroys them later, so the caller must not
// destroy them as well.
BOOL CKTButton::SetButtonIcon(SIZE size, HICON icon, HICON pushedIcon, BOOL redraw) {
  m_hIcon = icon;
  m_hPushedIcon = pushedIcon;
  m_sizeImage = size;
  if (m_hWnd && redraw) Invalidate(TRUE);
  return TRUE;
}

// Loads the same resource twice, for the normal and the disabled look, and needs both to succeed.
BOOL CKTButton::SetButtonBitmap(SIZE size, UINT bitmapId, BOOL redraw) {
  FreeImages();
  HINSTANCE module = AfxGetResourceHandle();
  HRSRC resource = FindResource(module, MAKEINTRESOURCE(bitmapId), RT_BITMAP);
  if (!resource) return FALSE;
  m_hBitmap = LoadSysColorBitmap(module, resource, FALSE);
  m_hDisabledBitmap = LoadSysColorBitmap(module, resource, TRUE);
  if (!m_hBitmap || !m_hDisabledBitmap) return FALSE;
  m_sizeImage = size;
  if (m_hWnd && redraw) Invalidate(TRUE);
  return TRUE;
}

// From this call on, both positions are used as given and the automatic layout is bypassed.
BOOL CKTButton::SetTextAndImagePos(POINT image, POINT text, BOOL redraw) {
  m_ptImage = image;
  m_ptText = text;
  if (m_hWnd && redraw) Invalidate(TRUE);
  m_bExplicitPositions = TRUE;
  return TRUE;
}

void CKTButton::ResetImage() {
  // A size of 0 by 0 stands for having no image.
  if (m_sizeImage.cx == 0 && m_sizeImage.cy == 0) return;
  FreeImages();
  m_sizeImage = SIZE{0, 0};
  m_ptImage = POINT{0, 0};
  m_ptText = POINT{0, 0};
  if (m_hWnd) Invalidate(TRUE);
}

void CKTButton::GetButtonText(CString* out, BOOL stripMnemonics) {
  *out = m_hWnd ? GetWindowText() : CString();
  if (stripMnemonics) StripMenuMnemonics(*out);
}

// Measures the caption without its mnemonic marks, in the font currently selected into dc. A
// caller that wants the button's font must select it first, as DrawButtonText does.
SIZE CKTButton::TextExtent(CDC* dc) {
  CString text;
  GetButtonText(&text, TRUE);
  if (text.IsEmpty()) return SIZE{0, 0};
  SIZE size{0, 0};
  GetTextExtentPoint32(dc->m_hDC, text, text.GetLength(), &size);
  return size;
}

// Centres a block in the client area, never starting before 0. In a client of 100 by 30, an image
// of 16 by 16 gets y 7; x is 42 when the image sits above the text and the margin otherwise.
POINT CKTButton::AutoPosition(int width, int height) {
  CRect client;
  GetClientRect(&client);
  POINT p;
  p.x = (GetDrawStyle() & BTN_IMAGEABOVE) ? std::max<LONG>(0, (client.Width() - width) / 2) : m_nMargin;
  p.y = std::max<LONG>(0, (client.Height() - height) / 2);
  return p;
}

void CKTButton::GetImagePosition(POINT* out, CDC* dc, UINT state, CRect* rect, BOOL noPressOffset) {
  if (m_bExplicitPositions) {
    *out = m_ptImage;
  } else {
    const SIZE text = TextExtent(dc);
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so the masked value must be compared whole and
    // not tested bit by bit.
    const DWORD align = GetStyle() & kAlignMask;
    const LONG yc = AutoPosition(m_sizeImage.cx, m_sizeImage.cy).y;
    POINT p{m_nMargin, yc};
    if (GetDrawStyle() & BTN_IMAGEABOVE) {
      // Moves the image up from the centre to make room for the text: with text 13 high and a gap
      // of 4 it rises by 6 + 2 = 8 pixels. DrawButtonText moves the text down in the same manner.
      p.y = yc - (text.cx > 0 ? text.cy / 2 + m_nGap / 2 : 0);
      if (align == BS_RIGHT)
        p.x = rect->right - m_sizeImage.cx - m_nMargin;
      else if (align == BS_LEFT)
        p.x = m_nMargin;
      else
        p.x = rect->left + std::max<LONG>(0, (rect->Width() - m_sizeImage.cx) / 2);
    } else if (text.cx == 0) {
      p.x = (align == BS_CENTER && rect->Width() >= m_sizeImage.cx) ? (rect->Width() - m_sizeImage.cx) / 2
                                                                    : m_nMargin;
      p.y = ((GetStyle() & BS_VCENTER) == BS_VCENTER && rect->Height() >= m_sizeImage.cy)
                ? (rect->Height() - m_sizeImage.cy) / 2
                : yc;
    }
    *out = p;
  }
  // Shifts the image by a pixel so that it seems to sink with the button. A separate pressed icon
  // shows this by itself and stays in place.
  if ((state & ODS_SELECTED) && !noPressOffset) {
    ++out->x;
    ++out->y;
  }
}

void CKTButton::DrawButtonText(CDC* dc, UINT state, CRect* rect) {
  CString stripped;
  GetButtonText(&stripped, TRUE);
  if (stripped.IsEmpty()) return;
  // Selected before measuring, so that the extent fits the font used for drawing.
  CFont* old = dc->SelectObject(CFont::FromHandle(GetFont()));
  const SIZE text = TextExtent(dc);
  POINT p;
  if (m_bExplicitPositions) {
    p = m_ptText;
  } else {
    p.y = AutoPosition(text.cx, text.cy).y;
    if (GetDrawStyle() & BTN_IMAGEABOVE) p.y += m_sizeImage.cy / 2 + m_nGap / 2;
    const DWORD align = GetStyle() & kAlignMask;
    if (align == BS_LEFT) {
      p.x = (GetDrawStyle() & BTN_IMAGEABOVE) ? m_nMargin : m_nMargin + m_nGap + m_sizeImage.cx;
    } else if (align == BS_RIGHT) {
      p.x = rect->right - m_nMargin - text.cx;
    } else {
      const LONG x0 = m_nMargin + ((GetDrawStyle() & BTN_IMAGEABOVE) ? 0 : m_sizeImage.cx);
      // Centres the text in the room to the right of the image. With margin 4, image 16, right
      // edge 100 and text 40, the room starts at 20 and x becomes 20 + 36 / 2 = 38.
      p.x = x0 + (rect->right - m_nMargin - text.cx - x0) / 2;
    }
  }
  if (state & ODS_SELECTED) {
    ++p.x;
    ++p.y;
  }
  dc->SetTextColor((state & ODS_DISABLED) ? KTGlobalData().m_clrGrayText : m_clrText);
  dc->SetTextAlign(0);
  // The caption with its mnemonic marks goes to DrawState, where DST_PREFIXTEXT turns them into
  // underlines; the stripped text served for measuring.
  const CString full = GetWindowText();
  DrawState(dc->m_hDC, nullptr, nullptr, reinterpret_cast<LPARAM>(static_cast<LPCSTR>(full)),
            static_cast<WPARAM>(full.GetLength()), p.x, p.y, text.cx, text.cy, DST_PREFIXTEXT);
  dc->SelectObject(old);
}

void CKTButton::DrawButtonIcon(CDC* dc, UINT state, CRect* rect) {
  if (!m_hIcon) return;
  POINT p;
  GetImagePosition(&p, dc, state, rect, m_hPushedIcon != nullptr);
  HICON icon = ((state & ODS_SELECTED) && m_hPushedIcon) ? m_hPushedIcon : m_hIcon;
  DrawState(dc->m_hDC, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, p.x, p.y, m_sizeImage.cx,
            m_sizeImage.cy, DST_ICON | ((state & ODS_DISABLED) ? DSS_DISABLED : 0));
}

void CKTButton::DrawButtonBitmap(CDC* dc, UINT state, CRect* rect) {
  // A disabled button has a bitmap of its own, so nothing is drawn when the one for the current
  // state is absent.
  HBITMAP bitmap = (state & ODS_DISABLED) ? m_hDisabledBitmap : m_hBitmap;
  if (!bitmap) return;
  POINT p;
  GetImagePosition(&p, dc, state, rect, FALSE);
  DrawState(dc->m_hDC, nullptr, nullptr, reinterpret_cast<LPARAM>(bitmap), 0, p.x, p.y, m_sizeImage.cx,
            m_sizeImage.cy, DST_BITMAP | ((state & ODS_DISABLED) ? DSS_DISABLED : 0));
}

// Where several frame styles are set, BTN_FLAT comes before BTN_HOTFILL and that before
// BTN_THINBORDER; with none of them the classic double frame is drawn.
void CKTButton::DrawItem(DRAWITEMSTRUCT* item) {
  if (!item) return;
  CDC* dc = CDC::FromHandle(item->hDC);
  CRect rect(item->rcItem);
  const bool pressed = (item->itemState & ODS_SELECTED) != 0;
  const int saved = dc->SaveDC();
  const CKTGlobalData& g = KTGlobalData();

  COLORREF back = GetFaceColor();
  dc->FillSolidRect(&rect, back);
  const UINT style = GetDrawStyle();
  if ((style & BTN_DITHERPRESSED) && pressed) FillDitherRect(dc, &rect);

  if (style & BTN_FLAT) {
    // A flat button that is neither pressed nor hot gets no frame.
    if (pressed)
      Frame(dc, rect, m_clrShadow, m_clrHighlight);
    else if (m_bHot)
      Frame(dc, rect, m_clrHighlight, m_clrShadow);
  } else if (style & BTN_HOTFILL) {
    if (m_bHot || pressed) {
      const COLORREF border = m_bHotColorsSet ? m_clrHotBorder : g.m_clrHighlight;
      const COLORREF hot = m_bHotColorsSet ? m_clrHotFill : g.m_clrFlatHot;
      const COLORREF down = m_bHotColorsSet ? m_clrPressedFill : g.m_clrFlatPressed;
      Frame(dc, rect, border, border);
      CRect inner = rect;
      // One pixel in on each side, so that the fill leaves the border standing.
      ++inner.left;
      ++inner.top;
      --inner.right;
      --inner.bottom;
      // back follows the latest fill, so the DC's background colour set below matches what lies
      // behind the text.
      back = pressed ? down : hot;
      dc->FillSolidRect(&inner, back);
    }
  } else if (style & BTN_THINBORDER) {
    if (pressed)
      Frame(dc, rect, g.m_clrBtnShadow, g.m_clrBtnHilite);
    else
      Frame(dc, rect, g.m_clrBtnHilite, g.m_clrBtnShadow);
  } else {
    if (pressed)
      Frame(dc, rect, g.m_clr3DDkShadow, m_clrHighlight);
    else
      Frame(dc, rect, m_clrHighlight, g.m_clr3DDkShadow);
    // The second frame goes inside the first. The smaller rectangle is then also the one in which
    // text, images and the focus rectangle are placed.
    ++rect.left;
    ++rect.top;
    --rect.right;
    --rect.bottom;
    if (pressed)
      Frame(dc, rect, m_clrShadow, GetFaceColor());
    else
      Frame(dc, rect, GetFaceColor(), m_clrShadow);
  }

  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldBack = dc->SetBkColor(back);
  DrawButtonText(dc, item->itemState, &rect);
  DrawButtonIcon(dc, item->itemState, &rect);
  DrawButtonBitmap(dc, item->itemState, &rect);
  if ((style & BTN_FOCUSRECT) && (item->itemState & ODS_FOCUS)) {
    // DrawFocusRect depends on the DC's colours, so the text colour is set to black for it and put
    // back afterwards.
    const COLORREF oldText = dc->SetTextColor(0);
    CRect focus = rect;
    focus.left += 2;
    focus.top += 2;
    focus.right -= 2;
    focus.bottom -= 2;
    ::DrawFocusRect(dc->m_hDC, &focus);
    dc->SetTextColor(oldText);
  }
  dc->RestoreDC(saved);
  dc->SetBkColor(oldBack);
  dc->SetBkMode(oldMode);
}
