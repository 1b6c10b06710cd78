/*
 * Paints toolbar buttons, separators and drop shadows onto a DC in the colours held by the global
 * data. Callers ask GetTheme for the current theme and that theme for its painter, which may be
 * null. The flat theme is itself the drag state its painters consult, so SetDragging on the theme
 * changes how a held-down button is drawn next. Item rectangles, button states, styles and image
 * lists are read from the bar on each call, and the painter keeps nothing about a button between
 * calls.
 */
#include "uitoolkit/bars/ToolBarPainter.h"

#include <array>

#include "platform/framework/ImageList.h"
#include "uitoolkit/bars/ToolBar.h"
#include "uitoolkit/core/DropShadowWnd.h"
#include "uitoolkit/core/GlobalData.h"

namespace {

// How wide the arrow part of a drop-down button is.
constexpr int kArrowWidth = 14;

// The theme passes itself to both painters as their drag state. They hold a plain pointer back to
// it, which stays valid because they are its members.
class CKTFlatTheme : public CKTTheme, public CKTDragState {
 public:
  CKTFlatTheme() : m_combo(this), m_toolBar(this) {}
  CKTComboPainter* GetComboPainter() override { return &m_combo; }
  CKTToolBarPainter* GetToolBarPainter() override { return &m_toolBar; }
  void SetDragging(BOOL dragging) override { m_bDragging = dragging ? 1 : 0; }
  BOOL IsDragging() const override { return m_bDragging; }

 private:
  CKTComboPainter m_combo;
  CKTToolBarPainter m_toolBar;
  BYTE m_bDragging = 0;
};

// Both getters return null, so callers must test the painter before using it.
class CKTClassicTheme : public CKTTheme {
 public:
  CKTComboPainter* GetComboPainter() override { return nullptr; }
  CKTToolBarPainter* GetToolBarPainter() override { return nullptr; }
  void SetDragging(BOOL) override {}
};

// GetTheme hands out the addresses of these two static objects, so callers must not delete them.
CKTFlatTheme g_flatTheme;
CKTClassicTheme g_classicTheme;

enum class Look { kNormal, kHot, kPressed, kDropped };

}  // namespace

// The flag is read on each call, so a change of look shows at the next call; a pointer kept from
// earlier would still name the old theme.
CKTTheme* GetTheme() {
  if (KTGlobalData().m_bFlatLook) return &g_flatTheme;
  return &g_classicTheme;
}

void DrawDropDownArrow(CDC* dc, const RECT& rect) {
  // Rows 0x83, 0xC7, 0xEF of an 8 x 3 bitmap; columns 1 to 5 are the triangle.
  static constexpr std::array<BYTE, 6> kBits{0x83, 0xFF, 0xC7, 0xFF, 0xEF, 0xFF};
  CBitmap glyph;
  glyph.CreateBitmap(8, 3, 1, 1, kBits.data());
  CDC mem;
  mem.CreateCompatibleDC(dc);
  CBitmap* old = mem.SelectObject(&glyph);
  // Copying a monochrome bitmap to a colour DC gives 0 bits the DC's text colour and 1 bits its
  // background colour, so callers set both first. The source starts at column 1, where the
  // triangle begins.
  dc->BitBlt((rect.left + rect.right - 3) / 2, (rect.top + rect.bottom - 1) / 2, 5, 3, &mem, 1, 0, SRCCOPY);
  mem.SelectObject(old);
}

void DrawImageSilhouette(CDC* dc, CImageList* images, int index, int x, int y, COLORREF colour) {
  images->DrawSilhouette(dc, index, POINT{x, y}, colour);
}

void CKTComboPainter::DrawFlatCombo(CWnd* combo, CDC* dc, BOOL hot) {
  if (!combo || !dc) return;
  const CKTGlobalData& g = KTGlobalData();
  CRect r;
  combo->GetClientRect(&r);
  const COLORREF border = hot ? g.m_clrHighlight : g.m_clrBtnFace;
  dc->Draw3dRect(&r, border, border);
  // The arrow strip is as wide as a vertical scroll bar and stays inside the one-pixel border:
  // with a client width of 100 and a scroll bar of 17 it runs from 82 to 99.
  CRect arrow(r.right - GetSystemMetrics(SM_CXVSCROLL) - 1, r.top + 1, r.right - 1, r.bottom - 1);
  dc->FillSolidRect(&arrow, hot ? g.m_clrFlatHot : g.m_clrBtnFace);
  dc->SetTextColor(g.m_clrMenuText);
  dc->SetBkColor(hot ? g.m_clrFlatHot : g.m_clrBtnFace);
  DrawDropDownArrow(dc, arrow);
}

void CKTToolBarPainter::DrawControlBackground(CDC* dc, CKTToolBar* bar, int index) {
  CRect r;
  bar->SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  dc->FillSolidRect(&r, bar->GetBackColor());
}

// First settles one look from the hot item, the button state, the cursor and the dropped index,
// then turns it into colours, frame and image offset, and finally paints background, frame, colour
// bar, arrow, label and image in that order. Later steps draw over earlier ones, so the order
// matters.
BOOL CKTToolBarPainter::DrawToolBarButton(CDC* dc, CKTToolBar* bar, int index) {
  const CKTGlobalData& g = KTGlobalData();
  CFont* oldFont = dc->SelectObject(CFont::FromHandle(bar->GetFont()));
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldText = dc->GetTextColor();
  const COLORREF oldBack = dc->GetBkColor();

  CRect rect;
  bar->SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
  TBBUTTON button;
  bar->GetButton(index, &button);

  Look look = Look::kNormal;
  if (index == bar->GetHotItem())
    look = Look::kHot;
  else if (button.fsState & TBSTATE_PRESSED)
    look = Look::kPressed;
  // The real cursor position corrects what the bar reports: a hot item that the cursor has left
  // goes back to normal, while a pressed one stays pressed.
  POINT cursor;
  if (GetCursorPos(&cursor)) {
    ::ScreenToClient(bar->m_hWnd, &cursor);
    const auto under = static_cast<int>(bar->SendMessage(TB_HITTEST, 0, reinterpret_cast<LPARAM>(&cursor)));
    if (under == index) {
      // A negative GetKeyState means the button is down now. A null m_pDrag counts as not
      // dragging.
      if (GetKeyState(VK_LBUTTON) < 0 && !(m_pDrag && m_pDrag->IsDragging())) look = Look::kPressed;
    } else if (look == Look::kHot) {
      look = Look::kNormal;
    }
  }
  // Comes last so that an open drop-down overrides hot and pressed wherever the cursor is.
  if (index == bar->m_nDroppedIndex) look = Look::kDropped;
  const bool disabled = (button.fsState & TBSTATE_ENABLED) != 0;  // the bar's copy: set means disabled
  const bool checked = (button.fsState & TBSTATE_CHECKED) != 0;
  const bool indeterminate = !checked && (button.fsState & TBSTATE_INDETERMINATE);

  // These defaults stand for a plain button, and also for a disabled one that is neither checked
  // nor indeterminate.
  COLORREF fill = bar->m_bInReBar ? g.m_clrBtnFace : bar->GetBackColor();
  COLORREF border = g.m_clrHighlight;
  COLORREF text = g.m_clrMenuText;
  // Moves the image but not the label: -1 lifts it up and left, 1 pushes it down and right.
  int offset = 0;
  bool framed = false;
  if (checked) {
    framed = true;
    offset = -1;
    if (disabled) {
      fill = g.m_clrBtnFace;
      border = g.m_clrFlatBorder;
    } else if (look == Look::kPressed || look == Look::kHot) {
      fill = g.m_clrFlatPressed;
      text = g.m_clrFlatPressedText;
    } else {
      fill = g.m_clrFlatChecked;
    }
  } else if (indeterminate) {
    if (disabled) {
      fill = g.m_clrBtnLight;
    } else if (look == Look::kPressed) {
      fill = g.m_clrFlatPressed;
      text = g.m_clrFlatPressedText;
    } else if (look == Look::kHot) {
      fill = g.m_clrFlatHot;
    }
  } else if (!disabled && look == Look::kPressed) {
    fill = g.m_clrFlatPressed;
    text = g.m_clrFlatPressedText;
    framed = true;
    offset = 1;
  } else if (!disabled && look == Look::kHot) {
    fill = g.m_clrFlatHot;
    framed = true;
    offset = -1;
  }

  dc->FillSolidRect(&rect, fill);
  CRect arrowRect = rect;
  arrowRect.left = rect.right - kArrowWidth;
  const bool arrow =
      (bar->GetExtendedStyle() & TBSTYLE_EX_DRAWDDARROWS) && (button.fsStyle & TBSTYLE_DROPDOWN);
  // Draws the left, top and right edges and leaves the bottom open. LineTo omits its end point, so
  // the top right corner is painted by the second line.
  if (look == Look::kDropped) {
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, g.m_clrFlatBorder);
    CPen* oldPen = dc->SelectObject(&pen);
    dc->MoveTo(rect.left, rect.top);
    dc->LineTo(rect.right - 1, rect.top);
    dc->LineTo(rect.right - 1, rect.bottom);
    dc->MoveTo(rect.left, rect.bottom);
    dc->LineTo(rect.left, rect.top);
    dc->SelectObject(oldPen);
  } else if (framed) {
    dc->Draw3dRect(&rect, border, border);
    if (arrow) dc->Draw3dRect(&arrowRect, border, border);
  }
  const int saved = dc->SaveDC();
  bar->DrawColorBar(dc, rect, button, FALSE);
  dc->SetTextColor(text);
  // The arrow glyph paints its surroundings in the background colour, so this must equal the fill
  // or a box would show around the arrow.
  dc->SetBkColor(fill);
  if (arrow) DrawDropDownArrow(dc, arrowRect);

  const SIZE image = bar->m_sizeImage;
  const SIZE buttonSize = bar->m_sizeButton;
  const CString label = button.iString >= 0 ? bar->GetButtonText(index) : CString();
  POINT at{0, 0};
  if (button.iString < 0) {
    const int width = rect.Width() - (arrow ? 16 : 0);
    at.x = rect.left + (width - image.cx) / 2;
    at.y = (bar->GetStyle() & TBSTYLE_LIST) ? (rect.top + rect.bottom - image.cy) / 2 : rect.top + 3;
  } else {
    CRect box;
    UINT format = 0;
    if (bar->GetStyle() & TBSTYLE_LIST) {
      // Centres the image in the bar's standard button width, not in this item's own, so images
      // sit at the same inset on wider items. A width of 24 and an image of 16 give an inset of 6,
      // and the text starts at 25.
      at.x = rect.left + (buttonSize.cx - image.cx) / 2 + 2;
      at.y = (rect.top + rect.bottom - image.cy) / 2;
      const int x = at.x + image.cx + 3;
      // The x terms cancel out, so the right edge is rect.right, or rect.right - 17 beside an
      // arrow.
      box = CRect(x, rect.top + 1, x + rect.right - image.cx - at.x - 3 - (arrow ? 17 : 0), rect.bottom - 1);
      format = DT_SINGLELINE | DT_VCENTER;
    } else {
      // With an arrow the image is centred in what is left of it: an item 40 wide with an image of
      // 16 gives an inset of 4, against 11 without an arrow.
      at.x = rect.left + (rect.Width() - image.cx - kArrowWidth + (arrow ? 0 : kArrowWidth)) / 2 - 1;
      at.y = rect.top + 3;
      box = CRect(rect.left + 3, rect.top + image.cy + 5,
                  rect.left + 3 + rect.Width() - 20 + (arrow ? 0 : kArrowWidth),
                  rect.top + image.cy + 5 + image.cy);
      format = DT_CENTER;
    }
    // The bar's flags are added whole; the mask only takes bits out of the format.
    format = (format & ~bar->m_dwDrawTextMask) | bar->m_dwDrawTextFlags;
    if (disabled) {
      // The text as one shadow-coloured silhouette.
      dc->SetTextColor(g.m_clrBtnShadow);
    }
    dc->DrawText(label, label.GetLength(), &box, format);
  }

  if (button.iBitmap >= 0) {
    const auto listOf = [bar](UINT message) { return reinterpret_cast<HIMAGELIST>(bar->SendMessage(message)); };
    HIMAGELIST normal = listOf(TB_GETIMAGELIST);
    HIMAGELIST disabledList = listOf(TB_GETDISABLEDIMAGELIST);
    HIMAGELIST hotList = listOf(TB_GETHOTIMAGELIST);
    HIMAGELIST chosen = normal;
    if (disabled && disabledList)
      chosen = disabledList;
    else if (look == Look::kHot && hotList)
      chosen = hotList;
    // The lists belong to the bar. The wrapper borrows the handle, and Detach makes it let go
    // before it goes out of scope.
    CImageList images;
    images.Attach(chosen);
    if (images.GetSafeHandle() && button.iBitmap < images.GetImageCount()) {
      const int x = at.x + offset;
      const int y = at.y + offset;
      if (disabled && !disabledList) {
        images.DrawSilhouette(dc, button.iBitmap, POINT{x, y}, g.m_clrBtnShadow);
      } else {
        // The shadow goes down first so that the image covers it. With the hot offset of -1 the
        // image lies one pixel up and left of its place and the shadow one pixel down and right.
        if (look == Look::kHot && !checked) {
          if (disabledList) {
            CImageList shadow;
            shadow.Attach(disabledList);
            if (button.iBitmap < shadow.GetImageCount())
              shadow.Draw(dc, button.iBitmap, POINT{x + 2, y + 2}, ILD_TRANSPARENT);
            shadow.Detach();
          } else {
            images.DrawSilhouette(dc, button.iBitmap, POINT{x + 2, y + 2}, g.m_clrBtnShadow);
          }
        }
        images.Draw(dc, button.iBitmap, POINT{x, y}, ILD_TRANSPARENT);
      }
    }
    images.Detach();
  }
  // This returns to the state at SaveDC, which already had the bar's font and transparent mode, so
  // those are put back separately below.
  dc->RestoreDC(saved);
  dc->SetTextColor(oldText);
  dc->SetBkColor(oldBack);
  dc->SetBkMode(oldMode);
  dc->SelectObject(oldFont);
  return TRUE;
}

void CKTToolBarPainter::DrawSeparator(CDC* dc, CKTToolBar* bar, int index) {
  const CKTGlobalData& g = KTGlobalData();
  CRect rect;
  bar->SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
  TBBUTTON button;
  bar->GetButton(index, &button);
  CPen pen;
  pen.CreatePen(PS_SOLID, 1, g.m_clrFlatFaceDark);
  CPen* old = dc->SelectObject(&pen);
  if (button.fsState & TBSTATE_WRAP) {
    CRect client;
    bar->GetClientRect(&client);
    CRect gap(rect.left, rect.bottom - rect.Width(), client.right, rect.bottom);
    // A wrapping separator lies between two rows, and its width serves as the gap's height. With a
    // bottom of 30 and a width of 8 the gap starts at 22, and the line is drawn at 25.
    gap.top = (gap.top + gap.bottom) / 2 - 1;
    dc->FillSolidRect(&gap, bar->GetBackColor());
    dc->MoveTo(gap.left, gap.top);
    dc->LineTo(gap.right, gap.top);
  } else {
    dc->FillSolidRect(&rect, bar->GetBackColor());
    dc->MoveTo(rect.left + 3, rect.top + 2);
    dc->LineTo(rect.left + 3, rect.bottom - 2);
  }
  // GDI does not delete a pen that is still selected, so the old one goes back before pen is
  // destroyed.
  dc->SelectObject(old);
}

// The shadow reaches 4 pixels past the item to the right and below. OnDropDownClosed must use the
// same margin, or part of the shadow would stay on screen.
void CKTToolBarPainter::DrawDropShadow(CDC* dc, CKTToolBar* bar, int index) {
  if (!KTGlobalData().m_bMenuShadows) return;
  CRect r;
  bar->SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  r.right += 4;
  r.bottom += 4;
  DarkenShadowEdges(dc, r, 100);
}

// Repaints the item and its shadow margin, even if shadows have been switched off since the
// drop-down opened.
void CKTToolBarPainter::OnDropDownClosed(CKTToolBar* bar, int index) {
  CRect r;
  bar->SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  r.right += 4;
  r.bottom += 4;
  InvalidateRect(bar->m_hWnd, &r, TRUE);
}
