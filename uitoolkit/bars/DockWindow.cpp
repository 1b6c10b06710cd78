/*
 * Runs a dockable window that draws its own caption, grips and borders inside its client area and
 * lays out one child below or beside them. WindowProc drives it: creation makes the two caption
 * buttons, each position change calls PlaceChildren, and button clicks hide the window or expand
 * and contract it in its dock row. OnUpdateCmdUI follows the focus and the state of the row and
 * refreshes the caption and the expand button when they change. Sizes live in m_sizes, which is
 * also what is saved to and loaded from the profile. Painting and layout share the same rectangle
 * helpers, so their offsets must change together.
 */
#include "uitoolkit/bars/DockWindow.h"

#include <algorithm>
#include <memory>

#include "platform/framework/Document.h"
#include "platform/framework/MiniDockFrameWnd.h"
#include "platform/framework/View.h"
#include "platform/resources/Resources.h"
#include "uitoolkit/bars/DockBar.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/MemDC.h"
#include "uitoolkit/core/ProfileStore.h"

IMPLEMENT_DYNAMIC(CKTDockWindow, CKTControlBar)

IMPLEMENT_DYNAMIC(CKTBarButton, CKTButton)

namespace {

constexpr int kButtonGap = 14;
constexpr const char* kHideTip = "Hide docked window";
constexpr const char* kExpandTip = "Expand docked window";
constexpr const char* kContractTip = "Contract docked window";
constexpr SIZE kGlyphExtent{kKTDockWindowGlyphSize, kKTDockWindowGlyphSize};

bool FlatAndActive(const CKTDockWindow* owner) {
  return ktAfxData->m_bFlatLook && owner && owner->IsActive();
}

}  // namespace

// ---- CKTBarButton ------------------------------------------------------------------

CKTBarButton::~CKTBarButton() {
  // The window is destroyed here, while the overrides of this class can still answer the messages
  // this sends.
  if (m_hWnd) DestroyWindow();
}

BOOL CKTBarButton::Create(UINT id) {
  // The button needs its owner as parent window. The 12 by 12 size at the origin is provisional;
  // PlaceChildren moves it into the caption.
  if (!m_pOwner) return FALSE;
  return CKTButton::Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_NOTIFY | BS_CENTER | BS_ICON | BS_OWNERDRAW,
                           RECT{0, 0, 12, 12}, m_pOwner, id);
}

void CKTBarButton::SetGlyph(int glyph, HICON icon) {
  if (glyph == m_nGlyph) return;
  m_nGlyph = glyph;
  FreeImages();
  // The button gets a copy of the icon, so replacing its image leaves the owner's m_hGlyphs intact
  // for later states.
  SetButtonIcon(kGlyphExtent, icon ? CopyIcon(icon) : nullptr, nullptr, TRUE);
}

void CKTBarButton::DrawItem(DRAWITEMSTRUCT* item) {
  // In the flat look an active window's buttons lie on its active caption.
  SetFaceColor(FlatAndActive(m_pOwner) ? ktAfxData->m_clrActiveCaption : ktAfxData->m_clrBtnFace);
  CKTButton::DrawItem(item);
}

void CKTBarButton::DrawButtonIcon(CDC* dc, UINT state, CRect* rect) {
  if (!m_hIcon || !dc || !rect) return;
  const bool pressed = (state & ODS_SELECTED) != 0;
  // Without a pushed image, the normal icon moves one pixel further right and down to show the
  // press.
  const int shift = pressed && !m_hPushedIcon ? 2 : 1;
  HICON icon = pressed && m_hPushedIcon ? m_hPushedIcon : m_hIcon;
  // On an active flat caption the icon is drawn as a white silhouette, so that it stands out from
  // the caption colour; a pressed button keeps its own icon colours.
  if (FlatAndActive(m_pOwner) && !pressed) {
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    DrawState(dc->m_hDC, white, nullptr, reinterpret_cast<LPARAM>(icon), 0, rect->left + shift, rect->top + shift,
              m_sizeImage.cx, m_sizeImage.cy, DST_ICON | DSS_MONO);
    DeleteObject(white);
    return;
  }
  DrawState(dc->m_hDC, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, rect->left + shift, rect->top + shift,
            m_sizeImage.cx, m_sizeImage.cy, DST_ICON);
}

// ---- CKTDockWindow -----------------------------------------------------------------

CKTDockWindow::CKTDockWindow() = default;

// The buttons go before the glyphs. The icons came from ImageList_GetIcon, which makes the caller
// their owner, so each one is destroyed here.
CKTDockWindow::~CKTDockWindow() {
  delete m_pHideButton;
  delete m_pExpandButton;
  for (HICON& glyph : m_hGlyphs) {
    if (glyph) DestroyIcon(glyph);
    glyph = nullptr;
  }
}

void CKTDockWindow::LoadGlyphs() {
  // The first glyph serves as the mark that the strip was already loaded.
  if (m_hGlyphs[0]) return;
  HBITMAP strip = ::LoadBitmap(ktAfxData->m_hResModule, MAKEINTRESOURCE(kIdbKTDockWindowGlyphs));
  if (!strip) return;  // no glyphs: the buttons show none
  CImageList glyphs;
  // Magenta is the transparent colour of the strip. The extracted icons are independent of the
  // image list and the bitmap, so both can go at the end of this method.
  if (glyphs.Create(kKTDockWindowGlyphSize, kKTDockWindowGlyphSize, ILC_COLOR | ILC_MASK, 0, 1) &&
      ImageList_AddMasked(glyphs, strip, RGB(255, 0, 255)) >= 0)
    for (int i = 0; i < kKTDockWindowGlyphCount; ++i) m_hGlyphs[i] = ImageList_GetIcon(glyphs, i, ILD_NORMAL);
  DeleteObject(strip);
}

BOOL CKTDockWindow::Create(CWnd* parent, UINT id, LPCTSTR title, SIZE size, DWORD style, DWORD styleEx) {
  const DWORD barBits = CBRS_GRIPPER | CBRS_ALIGN_ANY | CBRS_BORDER_ANY | CBRS_BORDER_3D | CBRS_FLYBY |
                        CBRS_TOOLTIPS | CBRS_SIZE_FIXED | CBRS_FLOATING;
  // These three styles are set whatever the caller asks for; of the caller's bar styles, only
  // those in barBits get through here.
  const DWORD barStyle = (style & barBits) | CBRS_SIZE_DYNAMIC | CBRS_HIDE_INPLACE | CBRS_FLOAT_MULTI;
  // The sizes and extended style must be in place before CreateBar: WM_CREATE arrives during that
  // call, and OnCreateButtons already works from the extended style.
  m_sizes.Init(size, style);
  SetBarStyleEx(styleEx);
  m_pParentWnd = parent;
  const DWORD windowBits = (style & 0xFFFF0000u & ~CBRS_GRIPPER) | WS_VISIBLE | WS_CLIPCHILDREN;
  if (!CreateBar(parent, barStyle | windowBits, id)) return FALSE;
  SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (title) SetWindowText(title);
  // The posted message carries the current count. If WM_INITIALUPDATE arrives first, it raises the
  // count and the posted message no longer matches, so the children are not initialised twice.
  ++m_nInitialUpdate;
  PostMessage(WM_KT_DEFERREDINIT, 0, m_nInitialUpdate);
  return TRUE;
}

// Picks which set of sizes m_sizes works on; a window docked neither way counts as floating.
KTDockPlace CKTDockWindow::GetPlace() const {
  if (IsDockedHorizontal()) return KTDockPlace::TopBottom;
  if (IsDockedVertical()) return KTDockPlace::LeftRight;
  return KTDockPlace::Floating;
}

SIZE CKTDockWindow::CalcDynamicLayout(int length, DWORD mode) { return m_sizes.CalcDynamicLayout(length, mode); }

// The depth that GetInsideRect keeps free for the caption: 5 without one, 18 when docked at the
// top or bottom, otherwise 24.
int CKTDockWindow::GetCaptionSize() {
  if (!(GetBarStyleEx() & KTDW_CAPTION)) return 5;
  return IsDockedHorizontal() ? 18 : 24;
}

void CKTDockWindow::SetDockedSize(const SIZE& size) { m_sizes.SetDockedSize(GetPlace(), size); }
void CKTDockWindow::RestoreFloatSize() { m_sizes.current = m_sizes.floating; }
void CKTDockWindow::RestoreDockedSize() { m_sizes.RestoreDockedSize(GetPlace()); }
int CKTDockWindow::Contract() { return m_sizes.Contract(GetPlace(), GetCaptionSize()); }
void CKTDockWindow::Expand(int length) { m_sizes.Expand(GetPlace(), length); }

// The area left for the child and its edge. For a vertically docked 200 by 300 window with a
// caption and no flat look, the client shrinks to (3, 6, 197, 294), the caption moves the top to
// 27, and the last step takes it back to 22.
void CKTDockWindow::GetInsideRect(CRect& rect) {
  GetClientRect(&rect);
  if (IsFloating()) {
    ::InflateRect(&rect, -(3), -(3));
    return;
  }
  ::InflateRect(&rect, -(3), -(6));
  const int caption = GetCaptionSize();
  if (IsDockedVertical())
    rect.top += caption - 3;
  else
    rect.left += caption - 3;
  // A window smaller than its caption would give an inverted rectangle; it is made empty and then
  // moved past the caption, so that nothing is laid over it.
  if (rect.left > rect.right || rect.top > rect.bottom) rect.SetRectEmpty();
  if (rect.IsRectEmpty())
    rect.OffsetRect(IsDockedVertical() ? 0 : caption + 2, IsDockedVertical() ? caption + 2 : 0);
  else if (IsDockedVertical())
    rect.top -= 5;
  // In the flat look the area spreads sideways past the client edge, here from -1 to 201 for a
  // width of 200; the one pixel that PlaceChildren takes off brings the child to exactly 0 to 200.
  if (ktAfxData->m_bFlatLook) {
    if (IsDockedVertical())
      ::InflateRect(&rect, 4, 0);
    else
      ::InflateRect(&rect, 0, 3);
  }
}

// Gives the slot of the first button along the caption; PlaceChildren derives the second from it.
// With the caption at the left that is the hide button, with the caption on top the expand button.
void CKTDockWindow::GetButtonRect(CRect& rect) {
  CRect client;
  GetClientRect(&client);
  if (CaptionAtLeft()) {
    rect = CRect(3, 3, 15, 15);
    if (ktAfxData->m_bFlatLook) rect.OffsetRect(0, 2);
  } else {
    rect = CRect(client.Width() - 29, 6, client.Width() - 17, 18);
    if (ktAfxData->m_bFlatLook) rect.OffsetRect(-2, 0);
  }
}

// Gives the strip of the first grip line, 3 pixels thick, not the whole caption. On top of a 200
// pixel wide window with buttons it is (4, 8, 166, 11), which ends before the first button at 171.
// DrawCaption adds the second line and the background around both.
void CKTDockWindow::GetCaptionRect(CRect& rect) {
  GetClientRect(&rect);
  const bool buttons = HasCaptionButtons();
  if (CaptionAtLeft()) {
    ::InflateRect(&rect, -(3), -(3));
    rect = CRect(rect.left + 2, rect.top + (buttons ? 30 : 1), rect.left + 5, rect.bottom - 1);
  } else {
    ::InflateRect(&rect, -(4), -(4));
    rect = CRect(rect.left, rect.top + 4, rect.right - 2 - (buttons ? 28 : 0), rect.top + 7);
  }
}

void CKTDockWindow::DrawCaptionBack(CDC* dc, const CRect& rect) {
  CRect r = rect;
  const bool left = CaptionAtLeft() != FALSE;
  const bool buttons = HasCaptionButtons();
  const DWORD ex = GetBarStyleEx();
  COLORREF text = ktAfxData->m_clrBtnShadow;
  // The flat caption runs under the buttons too, so the room GetCaptionRect kept for them is taken
  // back: with the caption at the left, a top of 33 returns to 3.
  if (ktAfxData->m_bFlatLook) {
    if (left) {
      r.left -= 2;
      r.right += 2;
      r.top -= 1 + (buttons ? 29 : 0);
    } else {
      ::InflateRect(&r, 3, 0);
      r.top -= 2;
      r.bottom += 2;
      r.right += 1 + (buttons ? 29 : 0);
    }
    dc->FillSolidRect(&r, ktAfxData->m_clrBtnFace);
    if (m_bActive) {
      text = ktAfxData->m_clrCaptionText;
      dc->FillSolidRect(&r, ktAfxData->m_clrActiveCaption);
    } else {
      text = ktAfxData->m_clrMenuText;
      // The frame's four corner pixels are then painted over in the face colour, which makes the
      // corners look rounded. Right and bottom are exclusive, hence the minus 1.
      dc->Draw3dRect(&r, ktAfxData->m_clrBtnShadow, ktAfxData->m_clrBtnShadow);
      for (POINT p : {POINT{r.left, r.top}, POINT{r.right - 1, r.top}, POINT{r.left, r.bottom - 1},
                      POINT{r.right - 1, r.bottom - 1}})
        dc->FillSolidRect(p.x, p.y, 1, 1, ktAfxData->m_clrBtnFace);
    }
  } else if (ex & KTDW_COLORCAPTION) {
    // The system's gradient captions are off on this platform: a solid caption.
    dc->FillSolidRect(&r, m_bActive ? ktAfxData->m_clrActiveCaption : ktAfxData->m_clrInactiveCaption);
    text = m_bActive ? ktAfxData->m_clrCaptionText : ktAfxData->m_clrInactiveCaptionText;
  }
  // Both bits are needed: KTDW_CAPTIONTEXT without KTDW_CAPTION draws no title.
  if ((ex & (KTDW_CAPTION | KTDW_CAPTIONTEXT)) != (KTDW_CAPTION | KTDW_CAPTIONTEXT)) return;
  const CString title = GetWindowText();
  if (title.IsEmpty()) return;
  // RestoreDC puts back the font, text colour and background mode changed from here on, so the
  // caller's device context is unaffected.
  const int saved = dc->SaveDC();
  ::SetBkMode(dc->GetSafeHdc(), TRANSPARENT);
  ::SetTextColor(dc->GetSafeHdc(), text);
  const int flat = ktAfxData->m_bFlatLook ? 2 : 0;
  // At the left the title starts near the bottom and reads upwards, so it is anchored to r.bottom.
  // Either way it is clipped to the caption.
  if (left) {
    ::SelectObject(dc->GetSafeHdc(), ktAfxData->m_fontVert90.m_hObject);
    ::ExtTextOut(dc->GetSafeHdc(), ktAfxData->m_bWin95 ? 2 : 0, r.bottom - 2 - flat, ETO_CLIPPED, &r,
                 title, static_cast<UINT>(title.GetLength()), nullptr);
  } else {
    ::SelectObject(dc->GetSafeHdc(), ktAfxData->m_font.m_hObject);
    ::ExtTextOut(dc->GetSafeHdc(), r.left + 2 + flat, 4, ETO_CLIPPED, &r, title,
                 static_cast<UINT>(title.GetLength()), nullptr);
  }
  dc->RestoreDC(saved);
}

// Draws the background and title first and then the grip lines, which take only the room the title
// leaves. A floating window has its title on the frame, so nothing is drawn for it here.
void CKTDockWindow::DrawCaption(CDC* dc) {
  if (IsFloating() || !(GetBarStyleEx() & KTDW_CAPTION)) return;
  const bool left = CaptionAtLeft() != FALSE;
  CRect r1;
  GetCaptionRect(r1);
  CRect r2 = r1;
  // The second grip line lies 4 pixels from the first; the background covers both and 2 pixels on
  // either side.
  r2.OffsetRect(left ? 4 : 0, left ? 0 : 4);
  CRect back(r1.left, r1.top, r2.right, r2.bottom);
  if (left)
    ::InflateRect(&back, 2, 0);
  else
    ::InflateRect(&back, 0, 2);
  DrawCaptionBack(dc, back);
  const DWORD ex = GetBarStyleEx();
  // A coloured or flat caption is complete without grip lines.
  if ((ex & KTDW_COLORCAPTION) || ktAfxData->m_bFlatLook) return;
  const CString title = GetWindowText();
  if ((ex & KTDW_CAPTIONTEXT) && !title.IsEmpty()) {
    // The grip lines stop short of the title.
    const int saved = dc->SaveDC();
    ::SelectObject(dc->GetSafeHdc(), (left ? ktAfxData->m_fontVert90 : ktAfxData->m_font).m_hObject);
    // The extent is measured along the text whatever its rotation, so cx serves both captions: a
    // title of 60 shortens the grips by 65.
    SIZE extent{};
    ::GetTextExtentPoint32(dc->GetSafeHdc(), title, title.GetLength(), &extent);
    dc->RestoreDC(saved);
    if (left) {
      r1.bottom -= extent.cx + 5;
      r2.bottom -= extent.cx + 5;
    } else {
      r1.left += extent.cx + 5;
      r2.left += extent.cx + 5;
    }
  }
  // A title that takes the whole length leaves an empty or inverted strip, and then there are no
  // grips.
  if (r1.IsRectEmpty()) return;
  const COLORREF light = ktAfxData->m_clrBtnHilite, shadow = ktAfxData->m_clrBtnShadow;
  if (ex & KTDW_TWOGRIPS) {
    dc->Draw3dRect(&r1, light, shadow);
    dc->Draw3dRect(&r2, light, shadow);
  } else {
    // A single grip is centred, halfway between the two positions 0 and 4.
    r1.OffsetRect(left ? 2 : 0, left ? 0 : 2);
    dc->Draw3dRect(&r1, light, shadow);
  }
}

// Top and left are drawn last, so the highlight colour wins at the corners they share with the
// shadow edges.
void CKTDockWindow::DrawBorders(HDC hdc, CRect& rect) {
  const DWORD style = GetBarStyle();
  if (style & CBRS_BORDER_RIGHT) ::FillSolidRect(hdc, rect.right - 1, rect.top, 1, rect.Height(), ktAfxData->m_clrBtnShadow);
  if (style & CBRS_BORDER_BOTTOM)
    ::FillSolidRect(hdc, rect.left, rect.bottom - 1, rect.Width(), 1, ktAfxData->m_clrBtnShadow);
  if (style & CBRS_BORDER_TOP) ::FillSolidRect(hdc, rect.left, rect.top, rect.Width(), 1, ktAfxData->m_clrBtnHilite);
  if (style & CBRS_BORDER_LEFT) ::FillSolidRect(hdc, rect.left, rect.top, 1, rect.Height(), ktAfxData->m_clrBtnHilite);
  CDC dc;
  dc.Attach(hdc);
  DrawCaption(&dc);
  // The device context belongs to the caller; without the detach, the CDC destructor would delete
  // it.
  dc.Detach();
}

void CKTDockWindow::DoPaint(HDC hdc) {
  CRect r;
  GetClientRect(&r);
  DrawBorders(hdc, r);
  CRect inside;
  GetInsideRect(inside);
  const DWORD ex = GetBarStyleEx();
  // Only one edge is drawn; with several bits set, etched goes before sunken and sunken before
  // raised.
  if (ex & KTDW_ETCHED)
    ::DrawEdge(hdc, &inside, EDGE_ETCHED, BF_RECT);
  else if (ex & KTDW_SUNKEN)
    ::DrawEdge(hdc, &inside, BDR_SUNKENOUTER, BF_RECT);
  else if (ex & KTDW_RAISED)
    ::DrawEdge(hdc, &inside, EDGE_RAISED, BF_RECT);
}

// Nothing is left to draw here, since DoPaint puts the borders and caption in the client area.
void CKTDockWindow::PaintNonClient() {}

void CKTDockWindow::UpdateButtonStyle() {
  if (!HasCaptionButtons()) return;
  // The flat look overrides the window's own choice: buttons are flat and never thin-bordered.
  const bool flat = (GetBarStyleEx() & KTDW_FLATBUTTONS) || ktAfxData->m_bFlatLook;
  const bool thin = (GetBarStyleEx() & KTDW_THINBUTTONS) && !ktAfxData->m_bFlatLook;
  const UINT style = (flat ? BTN_FLAT : 0) | (thin ? BTN_THINBORDER : 0);
  for (CKTBarButton* b : {m_pHideButton, m_pExpandButton})
    if (b && b->m_hWnd) b->SetDrawStyle(style, TRUE);
}

BOOL CKTDockWindow::ModifyBarStyleEx(DWORD remove, DWORD add, BOOL redraw) {
  // The base changes the style first, so that HasCaptionButtons below answers for the new one.
  // Existing buttons are then only shown or hidden; a floating window's are hidden again by
  // OnUpdateCmdUI.
  const BOOL result = CKTControlBar::ModifyBarStyleEx(remove, add, redraw);
  if (m_pHideButton && m_pExpandButton && m_pHideButton->m_hWnd && m_pExpandButton->m_hWnd) {
    UpdateButtonStyle();
    const int show = HasCaptionButtons() ? SW_SHOWNA : SW_HIDE;
    m_pHideButton->ShowWindow(show);
    m_pExpandButton->ShowWindow(show);
  }
  return result;
}

void CKTDockWindow::OnCreateButtons() {
  if (!HasCaptionButtons()) return;
  LoadGlyphs();
  m_pHideButton = new CKTBarButton(this);
  m_pExpandButton = new CKTBarButton(this);
  // If a button cannot be created, its object stays with no window, which is why other methods
  // test m_hWnd as well as the pointer.
  if (!m_pHideButton->Create(ID_KT_DOCKWINDOW_HIDE) || !m_pExpandButton->Create(ID_KT_DOCKWINDOW_EXPAND)) return;
  UpdateButtonStyle();
  // Only the hide button gets its glyph now; the expand button's depends on the dock row and comes
  // from OnUpdateCmdUI.
  m_pHideButton->SetGlyph(0, m_hGlyphs[0]);
  if (m_wndToolTip.Create(this)) {
    m_wndToolTip.Activate(TRUE);
    m_wndToolTip.AddTool(m_pHideButton, kHideTip);
    m_wndToolTip.AddTool(m_pExpandButton, kExpandTip);
  }
}

// Lays out the buttons and the child for the current size and place. It runs after each position
// change, and from SetChild once the window exists.
void CKTDockWindow::PlaceChildren() {
  const bool buttons = HasCaptionButtons() && !IsFloating();
  if (m_pHideButton && m_pExpandButton && m_pHideButton->m_hWnd && m_pExpandButton->m_hWnd) {
    if (buttons) {
      CRect r;
      GetButtonRect(r);
      // The buttons are 12 pixels wide and 14 apart. On a top caption 200 pixels wide, without the
      // flat look, expand takes 171 to 183 and hide 185 to 197; at the left, hide is at 3 to 15
      // and expand below it at 17 to 29.
      CRect hide = r, expand = r;
      if (CaptionAtLeft())
        expand.OffsetRect(0, kButtonGap);
      else
        hide.OffsetRect(kButtonGap, 0);
      for (auto [button, rect] : {std::pair{m_pHideButton, hide}, std::pair{m_pExpandButton, expand}})
        button->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                             SWP_NOZORDER | SWP_NOACTIVATE | (rect.IsRectEmpty() ? SWP_HIDEWINDOW : SWP_SHOWWINDOW));
    } else {
      m_pHideButton->ShowWindow(SW_HIDE);
      m_pExpandButton->ShowWindow(SW_HIDE);
    }
  }
  if (IsFloating() && !HasCaptionButtons()) {
    // No caption buttons: the floating frame has no close box either, once.
    auto* frame = m_pDockBar ? DynamicDowncast<CMiniDockFrameWnd>(m_pDockBar->GetParentFrame()) : nullptr;
    if (frame && !m_bSysMenuRemoved) {
      frame->ModifyStyle(WS_SYSMENU, 0);
      m_bSysMenuRemoved = TRUE;
    }
  } else if (!IsFloating()) {
    // Docking clears the mark, so the next time the window floats its frame is handled again.
    m_bSysMenuRemoved = FALSE;
  }
  if (m_pChild && m_pChild->m_hWnd) {
    CRect inside;
    GetInsideRect(inside);
    ::InflateRect(&inside, -(1), -(1));
    if (inside.left > inside.right || inside.top > inside.bottom) inside.SetRectEmpty();
    m_pChild->SetWindowPos(nullptr, inside.left, inside.top, inside.Width(), inside.Height(),
                           SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// The child is laid out but not owned: the destructor does not delete it. Before the window exists
// the pointer is just kept.
void CKTDockWindow::SetChild(CWnd* child) {
  m_pChild = child;
  if (m_hWnd) PlaceChildren();
}

void CKTDockWindow::SetWindowText(LPCTSTR text) {
  CWnd::SetWindowText(text);
  // A floating window shows its title on the surrounding frame, so the text goes there too; a
  // docked one draws it itself and needs a repaint.
  if (IsFloating()) {
    if (CFrameWnd* frame = m_pDockBar ? m_pDockBar->GetParentFrame() : nullptr) frame->SetWindowText(text);
  } else if (m_hWnd) {
    Invalidate(FALSE);
  }
}

// Creates a view from its runtime class as a child of this window. It starts with an empty
// rectangle and is not handed to SetChild here. When the caller passes a context, doc is not used.
CWnd* CKTDockWindow::CreateView(const CRuntimeClass* viewClass, CDocument* doc, CCreateContext* context) {
  CFrameWnd* frame = GetParentFrame();
  CCreateContext made;
  if (!context) {
    made.m_pNewViewClass = viewClass;
    made.m_pCurrentDoc = doc;
    made.m_pNewDocTemplate = doc ? doc->GetDocTemplate() : nullptr;
    made.m_pLastView = frame ? frame->GetActiveView() : nullptr;
    made.m_pCurrentFrame = frame;
    context = &made;
  }
  if (!viewClass) return nullptr;
  CObject* object = viewClass->CreateObject();
  auto* view = DynamicDowncast<CWnd>(object);
  // The class made something that is not a window, so the object is deleted here.
  if (!view) {
    delete object;
    return nullptr;
  }
  const RECT r{0, 0, 0, 0};
  if (!view->CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, r, this, AFX_IDW_PANE_FIRST, context)) {
    // A failed creation may already have deleted the object through its window's cleanup; deleting
    // it again would be a double free.
    if (!CWnd::LastCreateDestroyedObject()) delete view;
    return nullptr;
  }
  // With the frame as owner, the view's notifications go to the frame instead of to this window.
  if (frame) view->SetOwner(frame);
  return view;
}

// Called repeatedly, so it compares with the last known state and repaints or changes glyphs only
// on a difference.
void CKTDockWindow::OnUpdateCmdUI(CFrameWnd*, BOOL) {
  HWND focus = ::GetFocus();
  const BOOL active = focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus));
  if (active != m_bActive) {
    m_bActive = active;
    if (!IsFloating() && ((GetBarStyleEx() & KTDW_COLORCAPTION) || ktAfxData->m_bFlatLook)) Invalidate(FALSE);
    for (CKTBarButton* b : {m_pHideButton, m_pExpandButton})
      if (b && b->m_hWnd) b->Invalidate(FALSE);
  }
  if (!HasCaptionButtons() || !m_pHideButton || !m_pExpandButton || !m_pExpandButton->m_hWnd) return;
  if (IsFloating()) {
    // The visibility test keeps a floating window from being invalidated on every update.
    if (m_pHideButton->IsWindowVisible() || m_pExpandButton->IsWindowVisible()) {
      m_pHideButton->ShowWindow(SW_HIDE);
      m_pExpandButton->ShowWindow(SW_HIDE);
      Invalidate(FALSE);
    }
    return;
  }
  // The state is also the index into m_hGlyphs. With the caption at the left, 1 means alone in the
  // row, 2 can expand and 6 can contract; on top these are 3, 4 and 8. A window alone in its row
  // has nothing to expand into, so its button is disabled.
  int state = 0;
  if (CaptionAtLeft())
    state = IsAloneInRow() ? 1 : IsExpanded() ? 6 : 2;
  else
    state = IsAloneInRow() ? 3 : IsExpanded() ? 8 : 4;
  if (state == m_nExpandState) return;
  m_nExpandState = state;
  m_pExpandButton->SetGlyph(state, m_hGlyphs[state]);
  m_pExpandButton->EnableWindow(state != 1 && state != 3);
  if (m_wndToolTip.m_hWnd)
    m_wndToolTip.UpdateTipText(state == 6 || state == 8 ? kContractTip : kExpandTip, m_pExpandButton);
}

void CKTDockWindow::OnCommandHide() {
  // The docking frame does the hiding, at once and not delayed; without such a frame the click
  // does nothing.
  if (CFrameWnd* frame = GetDockingFrame()) frame->ShowControlBar(this, FALSE, FALSE);
}

void CKTDockWindow::OnCommandExpand() {
  // Rows are handled by CKTDockBar, so on any other dock bar, or none, the button has no effect.
  auto* dock = DynamicDowncast<CKTDockBar>(m_pDockBar);
  if (!dock) return;
  if (IsExpanded()) {
    dock->ContractRow(this, TRUE);
    m_sizes.expanded = FALSE;
  } else {
    dock->ExpandInRow(this, TRUE);
    m_sizes.expanded = TRUE;
  }
}

void CKTDockWindow::DelayShow(BOOL show) {
  if (show) {
    // Showing marks the window as a newcomer. Hiding an expanded one first contracts its row and
    // restores its docked size, before the base takes the request.
    SetBarStyleEx(GetBarStyleEx() | KTDW_NEWCOMER);
  } else if (IsExpanded()) {
    if (auto* dock = DynamicDowncast<CKTDockBar>(m_pDockBar)) dock->ContractRow(this, FALSE);
    RestoreDockedSize();
  }
  CKTControlBar::DelayShow(show);
}

BOOL CKTDockWindow::PreTranslateMessage(MSG* msg) {
  // The tooltip control must see mouse messages before they are dispatched to the buttons.
  if (HasCaptionButtons() && m_wndToolTip.m_hWnd) m_wndToolTip.RelayEvent(msg);
  return CKTControlBar::PreTranslateMessage(msg);
}

// The record comes without a length, so the caller must supply at least kBarPositionBytes bytes.
void CKTDockWindow::ApplyBarPosition(const void* record) {
  if (DecodeBarPosition(static_cast<const BYTE*>(record), kBarPositionBytes, &m_sizes)) UpdateButtonStyle();
}

void CKTDockWindow::SaveBarPosition(LPCTSTR section) {
  if (!m_hWnd) return;
  const auto record = EncodeBarPosition(m_sizes, GetBarStyleEx());
  CKTProfileStore store(HKEY_CURRENT_USER);
  store.WriteProfileBinary(section, "Bar Position", record.data(), kBarPositionBytes);
}

BOOL CKTDockWindow::ReadBarPosition(LPCTSTR section, CKTDockWindowSizes* sizes) {
  CKTProfileStore store(HKEY_CURRENT_USER);
  BYTE* data = nullptr;
  UINT bytes = 0;
  if (!store.GetProfileBinary(section, "Bar Position", &data, &bytes)) return FALSE;
  // Takes ownership of the buffer from the store, so it is released whether or not it decodes.
  const std::unique_ptr<BYTE[]> owned(data);
  return DecodeBarPosition(data, bytes, sizes);
}

BOOL CKTDockWindow::LoadBarPosition(LPCTSTR section) {
  if (!m_hWnd) return FALSE;
  // Reading goes into a copy, so a missing or unusable record leaves m_sizes as it was. The result
  // is encoded again to pass through ApplyBarPosition, which also updates the buttons.
  CKTDockWindowSizes sizes = m_sizes;
  if (!ReadBarPosition(section, &sizes)) return FALSE;
  const auto record = EncodeBarPosition(sizes, GetBarStyleEx());
  ApplyBarPosition(record.data());
  return TRUE;
}

// Gives the focus to the largest visible, enabled child that is no bar and no caption button, and so on down.
static void FocusLargestChild(HWND parent) {
  HWND best = nullptr;
  LONG bestArea = 0;
  for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (!::IsWindowVisible(child) || !::IsWindowEnabled(child)) continue;
    const UINT id = static_cast<UINT>(::GetDlgCtrlID(child));
    if (id == ID_KT_DOCKWINDOW_HIDE || id == ID_KT_DOCKWINDOW_EXPAND) continue;
    if (DynamicDowncast<CControlBar>(CWnd::FromHandlePermanent(child))) continue;
    RECT r;
    ::GetClientRect(child, &r);
    const LONG area = (r.right - r.left) * (r.bottom - r.top);
    // The strict comparison lets the first child win a tie and never picks one without area.
    if (area > bestArea) {
      bestArea = area;
      best = child;
    }
  }
  // The recursion ends at a window with no suitable child, which then keeps the focus.
  if (!best) return;
  ::SetFocus(best);
  FocusLargestChild(best);
}

LRESULT CKTDockWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = CKTControlBar::WindowProc(message, wParam, lParam);
      if (result == -1) return -1;
      OnCreateButtons();
      return result;
    }
    case WM_COMMAND:
      if (lParam && (LOWORD(wParam) == ID_KT_DOCKWINDOW_HIDE || LOWORD(wParam) == ID_KT_DOCKWINDOW_EXPAND)) {
        // The caption buttons also tell of the focus and of being held down:
        // only a click that ends on the button acts, and once.
        if (HIWORD(wParam) != BN_CLICKED) return 0;
        if (LOWORD(wParam) == ID_KT_DOCKWINDOW_HIDE)
          OnCommandHide();
        else
          OnCommandExpand();
        return 0;
      }
      break;
    case WM_WINDOWPOSCHANGED: {
      // The base goes first, so that the children are laid out for the final position and size.
      const LRESULT result = CKTControlBar::WindowProc(message, wParam, lParam);
      PlaceChildren();
      return result;
    }
    case WM_WINDOWPOSCHANGING: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
      // No border strips of the base: a size change repaints the whole window.
      const DWORD style = m_dwStyle;
      m_dwStyle &= ~CBRS_BORDER_ANY;
      const LRESULT result = CKTControlBar::WindowProc(message, wParam, lParam);
      // Only the border bits are put back, so other style changes the base made during the call
      // survive.
      m_dwStyle = (m_dwStyle & ~CBRS_BORDER_ANY) | (style & CBRS_BORDER_ANY);
      if (pos && !(pos->flags & SWP_NOSIZE)) Invalidate(FALSE);
      if (pos && !(pos->flags & SWP_HIDEWINDOW)) {
        if (IsFloating())
          ModifyStyle(WS_CLIPCHILDREN, 0);
        else
          ModifyStyle(0, WS_CLIPCHILDREN);
      }
      return result;
    }
    case WM_NCHITTEST:
      ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
      // The whole window counts as client area, so a press on the caption or border arrives as
      // WM_LBUTTONDOWN.
      return HTCLIENT;
    case WM_LBUTTONDOWN:
      // The focus moves into the window first; the message then still goes on to the base.
      FocusLargestChild(m_hWnd);
      m_bActive = TRUE;
      break;
    case WM_KT_DEFERREDINIT:
      // A differing count means an initial update has come since this was posted. A docked window
      // is skipped here too.
      if (static_cast<int>(lParam) == m_nInitialUpdate && IsFloating())
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
      return 0;
    case WM_INITIALUPDATE: {
      const LRESULT result = CKTControlBar::WindowProc(message, wParam, lParam);
      // Raising the count makes a still waiting WM_KT_DEFERREDINIT out of date.
      ++m_nInitialUpdate;
      return result;
    }
    default:
      break;
  }
  return CKTControlBar::WindowProc(message, wParam, lParam);
}
