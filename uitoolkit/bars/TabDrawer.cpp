/*
 * Paints the flat look of a tab control and works out where its page goes. DrawFlat asks the
 * control for its selection, rectangles and style, calls the drawing routine for the side that
 * carries the tabs, and then frames the area given by GetChildRect. Each side routine fills the
 * strip, draws its base line, raises the selected tab and finishes with DrawLabels. The pens and
 * fonts are shared and stay selected between steps, so DrawFlat brackets the work with SaveDC and
 * RestoreDC. CreatePens has to run again whenever the toolkit colours change.
 */
#include "uitoolkit/bars/TabDrawer.h"

#include <algorithm>
#include <cstring>

#include "platform/controls/Controls.h"
#include "platform/gdi/ImageList.h"
#include "uitoolkit/core/GlobalData.h"

CKTTabDrawer::CKTTabDrawer() {
  CreatePens();
  UpdateEdge();
}

CKTTabDrawer::~CKTTabDrawer() = default;

void CKTTabDrawer::CreatePens() {
  // The old pens go first, so that each object is empty when a new pen is created in it.
  m_penWindowFrame.DeleteObject();
  m_penWindow.DeleteObject();
  m_penFace.DeleteObject();
  m_penFlatBorder.DeleteObject();
  m_penWindowFrame.CreatePen(PS_SOLID, 1, ktAfxData->m_clrWindowFrame);
  m_penWindow.CreatePen(PS_SOLID, 1, ktAfxData->m_clrWindow);
  m_penFace.CreatePen(PS_SOLID, 1, ktAfxData->m_clrBtnFace);
  m_penFlatBorder.CreatePen(PS_SOLID, 1, ktAfxData->m_clrFlatBorder);
}

void CKTTabDrawer::UpdateEdge() { m_nEdge = GetSystemMetrics(SM_CYEDGE); }

HIMAGELIST CKTTabDrawer::Images() const {
  // The list is fetched from the control on each call and not cached, so a replaced image list is
  // picked up at the next paint.
  return m_pTabWnd ? reinterpret_cast<HIMAGELIST>(m_pTabWnd->SendMessage(TCM_GETIMAGELIST)) : nullptr;
}

void CKTTabDrawer::GetChildRect(CRect* rect) {
  *rect = CRect();
  // The result is already empty here, so a missing window or selection leaves the caller with an
  // empty rectangle.
  if (!m_pTabWnd || !m_pTabWnd->m_hWnd) return;
  const int sel = static_cast<int>(m_pTabWnd->SendMessage(TCM_GETCURSEL));
  if (sel < 0) return;
  CRect client;
  m_pTabWnd->GetClientRect(&client);
  CRect tab;
  m_pTabWnd->SendMessage(TCM_GETITEMRECT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(&tab));
  const DWORD style = m_pTabWnd->GetStyle();
  const bool vertical = style & TCS_VERTICAL;
  const int rows = static_cast<int>(m_pTabWnd->SendMessage(TCM_GETROWCOUNT));
  // The tabs take their rows times the size of one tab, plus 5. With one row 20 high at the bottom
  // of a 200 by 100 client area, that is 25, and the page becomes 3,3 to 197,75. For vertical tabs
  // the tab's width is the measure.
  const int thickness = rows * (vertical ? tab.Width() : tab.Height()) + 5;
  CRect r = client;
  ::InflateRect(&r, -3, -3);
  if (vertical) {
    if (style & TCS_RIGHT)
      r.right = client.right - thickness;
    else
      r.left = client.left + thickness;
  } else if (style & TCS_BOTTOM) {
    r.bottom = client.bottom - thickness;
  } else {
    r.top = client.top + thickness;
  }
  *rect = r;
}

void CKTTabDrawer::DrawFlat(CDC* dc) {
  if (!m_pTabWnd) return;
  const int count = static_cast<int>(m_pTabWnd->SendMessage(TCM_GETITEMCOUNT));
  if (count <= 0) return;
  const int saved = dc->SaveDC();
  CRect client;
  m_pTabWnd->GetClientRect(&client);
  CRect selected;
  const int sel = static_cast<int>(m_pTabWnd->SendMessage(TCM_GETCURSEL));
  // Without a selection the rectangle stays empty, which the side routines test before they raise
  // a tab.
  if (sel >= 0) m_pTabWnd->SendMessage(TCM_GETITEMRECT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(&selected));
  const DWORD style = m_pTabWnd->GetStyle();
  if (style & TCS_VERTICAL) {
    if (style & TCS_RIGHT)
      DrawRightTabs(dc, client, selected);
    else
      DrawLeftTabs(dc, client, selected);
  } else if (style & TCS_BOTTOM) {
    DrawBottomTabs(dc, client, selected);
  } else {
    DrawTopTabs(dc, client, selected);
  }
  if (m_bFramePage) {
    CRect page;
    GetChildRect(&page);
    // The frame is drawn one pixel outside the page, so a window filling the page does not cover
    // it. A page of 3,3 to 197,75 gets a frame of 2,2 to 198,76.
    if (!page.IsRectEmpty()) {
      ::InflateRect(&page, 1, 1);
      dc->Draw3dRect(&page, ktAfxData->m_clrBtnShadow, ktAfxData->m_clrBtnShadow);
    }
  }
  // Takes the pens and fonts out of the DC again, so CreatePens can delete them later.
  dc->RestoreDC(saved);
}

void CKTTabDrawer::DrawLabels(CDC* dc, Side side, int selected) {
  const bool vertical = side == Side::kLeft || side == Side::kRight;
  const int count = static_cast<int>(m_pTabWnd->SendMessage(TCM_GETITEMCOUNT));
  HIMAGELIST images = Images();
  int imageCx = 0, imageCy = 0;
  if (images) ImageList_GetIconSize(images, &imageCx, &imageCy);
  for (int i = 0; i < count; ++i) {
    char text[64] = {};
    TCITEM item;
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = text;
    // The buffer holds 63 characters and the terminator; a longer label is drawn cut off.
    item.cchTextMax = sizeof text;
    // A tab that cannot be read is skipped with its separator, and the others are still drawn.
    if (!m_pTabWnd->SendMessage(TCM_GETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item))) continue;
    CRect r;
    m_pTabWnd->SendMessage(TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    dc->SetBkMode(TRANSPARENT);
    CRect t = r;
    const bool hasImage = images && item.iImage >= 0;
    if (hasImage) {
      if (vertical) {
        ImageList_Draw(images, item.iImage, dc->GetSafeHdc(), r.left + m_nEdge, r.top + m_nEdge, ILD_TRANSPARENT);
        // The label is centred in what the image leaves over, so the image's extent is taken off
        // the text rectangle first.
        t.top += imageCy + m_nEdge;
      } else {
        ImageList_Draw(images, item.iImage, dc->GetSafeHdc(), r.left + m_nEdge + 2, r.top + m_nEdge, ILD_TRANSPARENT);
        t.left += m_nEdge + imageCx;
      }
    }
    const bool isSelected = i == selected;
    dc->SetTextColor(isSelected ? ktAfxData->m_clrBtnText : ktAfxData->m_clrFlatBorder);
    const bool bold = isSelected && m_bBoldSelected;
    if (vertical) {
      dc->SelectObject(bold ? &ktAfxData->m_fontVert90Bold : &ktAfxData->m_fontVert90);
      const int width = dc->GetTextExtent(text).cx;
      // Centres text that runs upwards from y. For a space from 10 to 110 and a text 60 long, y is
      // 110 - 40 / 2 = 90, so the text ends at 30 with 20 free at both ends.
      const int y = t.bottom - (t.bottom - width - t.top) / 2;
      ::ExtTextOut(dc->GetSafeHdc(), r.left + m_nEdge, y, ETO_CLIPPED, &t, text, static_cast<UINT>(std::strlen(text)),
                   nullptr);
    } else {
      dc->SelectObject(bold ? &ktAfxData->m_fontBold : &ktAfxData->m_font);
      dc->DrawText(text, static_cast<int>(std::strlen(text)), &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    // The selected tab draws its own edges, so no separator is put after it or after the tab
    // before it.
    if (i == selected || i + 1 == selected) continue;
    dc->SelectObject(&m_penFlatBorder);
    if (vertical) {
      dc->MoveTo(r.left + 2, r.bottom);
      dc->LineTo(r.right - 2, r.bottom);
    } else {
      dc->MoveTo(r.right, r.top + 4);
      dc->LineTo(r.right, r.bottom - 2);
    }
  }
}

void CKTTabDrawer::DrawBottomTabs(CDC* dc, CRect c, CRect s) {
  dc->SelectObject(&ktAfxData->m_font);
  CRect strip(c.left, s.top, c.right, c.bottom);
  dc->FillSolidRect(&strip, ktAfxData->m_clrFlatFaceLight);
  dc->SelectObject(&m_penWindowFrame);
  dc->MoveTo(c.left, s.top);
  dc->LineTo(c.right, s.top);
  if (!s.IsRectEmpty()) {
    // The fill starts on the row of the base line and wipes it out across the selected tab, which
    // makes the tab look joined to the page.
    dc->FillSolidRect(&s, ktAfxData->m_clrBtnFace);
    dc->MoveTo(s.right, s.top + 1);
    dc->LineTo(s.right, s.bottom - 1);
    dc->LineTo(s.left, s.bottom - 1);
    dc->SelectObject(&m_penWindow);
    dc->MoveTo(s.left, s.top);
    dc->LineTo(s.left, s.bottom);
    // LineTo leaves out its end point, so this runs from right - 1 down to left + 1 and keeps the
    // light left edge intact.
    dc->SelectObject(&m_penFace);
    dc->MoveTo(s.right - 1, s.bottom - 2);
    dc->LineTo(s.left, s.bottom - 2);
  }
  DrawLabels(dc, Side::kBottom, static_cast<int>(m_pTabWnd->SendMessage(TCM_GETCURSEL)));
}

void CKTTabDrawer::DrawTopTabs(CDC* dc, CRect c, CRect s) {
  dc->SelectObject(&ktAfxData->m_font);
  CRect strip(c.left, c.top, c.right, s.bottom);
  dc->FillSolidRect(&strip, ktAfxData->m_clrFlatFaceLight);
  dc->SelectObject(&m_penWindow);
  dc->MoveTo(c.left, c.top + s.Height());
  dc->LineTo(c.right, c.top + s.Height());
  if (!s.IsRectEmpty()) {
    // The fill comes before the edges, because it would otherwise paint over the left and top
    // lines drawn inside the rectangle.
    dc->FillSolidRect(&s, ktAfxData->m_clrBtnFace);
    dc->MoveTo(s.left, s.bottom - 1);
    dc->LineTo(s.left, s.top);
    dc->LineTo(s.right, s.top);
    dc->SelectObject(&m_penWindowFrame);
    dc->MoveTo(s.right, s.top);
    dc->LineTo(s.right, s.bottom);
    dc->SelectObject(&m_penFace);
    dc->MoveTo(s.left + 1, s.bottom);
    dc->LineTo(s.right, s.bottom);
  }
  DrawLabels(dc, Side::kTop, static_cast<int>(m_pTabWnd->SendMessage(TCM_GETCURSEL)));
}

void CKTTabDrawer::DrawLeftTabs(CDC* dc, CRect c, CRect s) {
  CRect strip(c.left, c.top, s.right, c.bottom);
  dc->FillSolidRect(&strip, ktAfxData->m_clrFlatFaceLight);
  dc->SelectObject(&m_penWindow);
  dc->MoveTo(s.right, c.top);
  dc->LineTo(s.right, c.bottom);
  if (!s.IsRectEmpty()) {
    dc->FillSolidRect(&s, ktAfxData->m_clrBtnFace);
    dc->MoveTo(s.left, s.bottom - 1);
    dc->LineTo(s.left, s.top);
    dc->LineTo(s.right, s.top);
    dc->SelectObject(&m_penWindowFrame);
    dc->MoveTo(s.left, s.bottom);
    dc->LineTo(s.right, s.bottom);
    // Covers the base line beside the selected tab with the face colour, opening the tab towards
    // the page. It starts one pixel down, so the light top corner remains.
    dc->SelectObject(&m_penFace);
    dc->MoveTo(s.right, s.top + 1);
    dc->LineTo(s.right, s.bottom);
  }
  DrawLabels(dc, Side::kLeft, static_cast<int>(m_pTabWnd->SendMessage(TCM_GETCURSEL)));
}

void CKTTabDrawer::DrawRightTabs(CDC* dc, CRect c, CRect s) {
  CRect strip(s.left, c.top, c.right, c.bottom);
  dc->FillSolidRect(&strip, ktAfxData->m_clrFlatFaceLight);
  dc->SelectObject(&m_penWindowFrame);
  dc->MoveTo(s.left, c.top);
  dc->LineTo(s.left, c.bottom);
  if (!s.IsRectEmpty()) {
    dc->FillSolidRect(&s, ktAfxData->m_clrBtnFace);
    dc->MoveTo(s.right, s.top);
    dc->LineTo(s.right, s.bottom);
    dc->LineTo(s.left, s.bottom);
    dc->SelectObject(&m_penWindow);
    dc->MoveTo(s.left, s.top);
    dc->LineTo(s.right, s.top);
    // The face colour replaces the dark base line along the selected tab; the first pixel is left
    // to the light top edge.
    dc->SelectObject(&m_penFace);
    dc->MoveTo(s.left, s.top + 1);
    dc->LineTo(s.left, s.bottom);
  }
  DrawLabels(dc, Side::kRight, static_cast<int>(m_pTabWnd->SendMessage(TCM_GETCURSEL)));
}

void CKTTabDrawer::PadTabLabel(CString& label) {
  if (label.IsEmpty() || !m_pTabWnd) return;
  const bool vertical = m_pTabWnd->m_hWnd && (m_pTabWnd->GetStyle() & TCS_VERTICAL);
  CFont& boldFont = vertical ? ktAfxData->m_fontVert270Bold : ktAfxData->m_fontVert90Bold;
  CFont& normalFont = vertical ? ktAfxData->m_fontVert270 : ktAfxData->m_fontVert90;
  HDC screen = CreateCompatibleDC(nullptr);
  const auto width = [&](CFont& font, const CString& text) {
    // The previous font is put back after each measurement, so neither toolkit font is still
    // selected when the DC is deleted.
    HGDIOBJ old = SelectObject(screen, font.GetSafeHandle());
    SIZE size{0, 0};
    GetTextExtentPoint32(screen, text, text.GetLength(), &size);
    SelectObject(screen, old);
    return size.cx;
  };
  // Measured once, before any padding, so the target stays fixed while the label grows. With a
  // bold width of 50, a normal width of 43 and spaces 4 wide, one space in front gives 47 and one
  // at the end 51, where the loop stops. A label already as wide is left alone.
  const int bold = width(boldFont, label);
  bool front = true;
  // A space in front, then one at the end, and so on; a guard against fonts that never catch up.
  for (int guard = 0; width(normalFont, label) < bold && guard < 256; ++guard) {
    label = front ? " " + label : label + " ";
    front = !front;
  }
  DeleteDC(screen);
}
