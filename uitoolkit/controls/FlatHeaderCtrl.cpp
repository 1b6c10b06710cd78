/*
 * Paints a list's header flat with an optional sort arrow, and gives its columns a context menu
 * for sorting and alignment. WindowProc sends painting to OnHeaderPaint, which lets the control
 * draw into a buffer and then adds the borders; owner-drawn columns come back through
 * OnChildNotify to DrawItem. A right click goes to OnRightClick, which stores the point. The
 * menu's commands arrive later in OnCommand and find their column again from that point. The sort
 * column and direction are shared by SetSortImage, the menu and DrawItem.
 */
#include "uitoolkit/controls/FlatHeaderCtrl.h"

#include <algorithm>
#include <vector>

#include "platform/controls/ListView.h"
#include "platform/controls/Menu.h"
#include "platform/framework/DC.h"
#include "platform/gdi/Text.h"
#include "uitoolkit/controls/ControlResources.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/MemDC.h"
#include "uitoolkit/core/ResourceSwitch.h"
#include "uitoolkit/core/ToolkitMessages.h"
#include "uitoolkit/menus/CoolMenu.h"
#include "uitoolkit/menus/PopupMenu.h"

IMPLEMENT_DYNAMIC(CKTFlatHeaderCtrl, CKTHeaderCtrl)

namespace {

// Goes by the window class name, so a list registered under a class name of its own does not
// count.
bool IsListWindow(HWND hwnd) {
  char name[64] = {};
  return hwnd && GetClassName(hwnd, name, static_cast<int>(sizeof(name))) > 0 &&
         CString(name).CompareNoCase(WC_LISTVIEW) == 0;
}

// The casts to short keep the sign: a low word of 0xFFFB is -5, not 65531.
POINT PointOfLParam(LPARAM lParam) {
  return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

}  // namespace

CKTFlatHeaderCtrl::CKTFlatHeaderCtrl() = default;
CKTFlatHeaderCtrl::~CKTFlatHeaderCtrl() = default;

// The menu is loaded afresh at each right click, and an id of 0 selects the built-in one.
void CKTFlatHeaderCtrl::SetPopupMenu(UINT menuId, int popupIndex) {
  m_nMenuId = menuId;
  m_nPopupIndex = popupIndex;
}

void CKTFlatHeaderCtrl::InitializeHeader(BOOL bold) {
  SetHeaderFont(bold);
  Invalidate(TRUE);
}

void CKTFlatHeaderCtrl::SetHeaderFont(BOOL bold) {
  SetFont(bold ? static_cast<HFONT>(ktAfxData->m_fontBold) : static_cast<HFONT>(ktAfxData->m_font));
}

int CKTFlatHeaderCtrl::SetSortImage(int column, BOOL ascending) {
  const int previous = m_nSortColumn;
  // The sort state is stored before the column is checked, so -1 is kept and matches no item in
  // DrawItem. The return value is the previous column in each case.
  m_nSortColumn = column;
  m_nSortDirection = ascending ? 1 : 0;
  HDITEM item;
  item.mask = HDI_FORMAT;
  if (column < 0 || !GetItem(column, &item)) return previous;
  // A column that shows a bitmap is not switched to owner drawing here.
  if (item.fmt & HDF_BITMAP) return previous;
  // The arrow is painted by DrawItem, which the control calls for only when an item is
  // owner-drawn.
  if (!(item.fmt & HDF_OWNERDRAW)) {
    item.fmt |= HDF_OWNERDRAW;
    SetItem(column, &item);
  }
  Invalidate(TRUE);
  return previous;
}

void CKTFlatHeaderCtrl::ShowSortArrow(BOOL show) {
  m_bShowSortArrow = show;
  Invalidate(TRUE);
}

int CKTFlatHeaderCtrl::HitTest(int x, int y) {
  const POINT p{x, y};
  for (int i = 0; i < GetItemCount(); ++i) {
    RECT r;
    // PtInRect leaves out the right edge, so with columns at 0 to 50 and 50 to 90 an x of 50
    // belongs to the second.
    if (GetItemRect(i, &r) && PtInRect(&r, p)) return i;
  }
  return -1;
}

BOOL CKTFlatHeaderCtrl::ParentIsList() const { return IsListWindow(::GetParent(m_hWnd)) ? TRUE : FALSE; }

BOOL CKTFlatHeaderCtrl::ParentHasNoSortHeader() const {
  HWND parent = ::GetParent(m_hWnd);
  return parent && (static_cast<DWORD>(GetWindowLong(parent, GWL_STYLE)) & LVS_NOSORTHEADER) ? TRUE : FALSE;
}

void CKTFlatHeaderCtrl::SetColumnAlignment(int format) {
  // The command arrives after the menu has closed, so the column is found again from the stored
  // click point.
  const int column = HitTest(m_ptLastRClick.x, m_ptLastRClick.y);
  if (column < 0 || !ParentIsList()) return;
  HWND list = ::GetParent(m_hWnd);
  LVCOLUMN lvc;
  lvc.mask = LVCF_FMT;
  if (!::SendMessage(list, LVM_GETCOLUMN, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&lvc))) return;
  // Replaces just the justification bits, so other format bits such as LVCFMT_IMAGE survive.
  lvc.fmt = (lvc.fmt & ~LVCFMT_JUSTIFYMASK) | (format & LVCFMT_JUSTIFYMASK);
  ::SendMessage(list, LVM_SETCOLUMN, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&lvc));
  ::SendMessage(list, LVM_SETWORKAREAS, 0, 0);
}

BOOL CKTFlatHeaderCtrl::SetColumnBitmap(int column, UINT bitmapId, int clearFormat) {
  // The bitmaps are kept with the button colours, as LR_LOADMAP3DCOLORS leaves them.
  HBITMAP bitmap = LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(bitmapId));
  if (!bitmap) return FALSE;
  HDITEM item;
  item.mask = HDI_FORMAT;
  if (!GetItem(column, &item)) {
    // The header has not been given the bitmap yet, so it is freed here.
    DeleteObject(bitmap);
    return FALSE;
  }
  item.mask = HDI_FORMAT | HDI_BITMAP;
  // The caller names the format bits that have to go, and the rest of the column's format is kept.
  item.fmt = (item.fmt & ~clearFormat) | HDF_BITMAP;
  item.hbm = bitmap;
  return SetItem(column, &item);
}

void CKTFlatHeaderCtrl::DrawBorders(CDC* dc, const CRect& rect) {
  const COLORREF hilite = ktAfxData->m_clrBtnHilite;
  const COLORREF shadow = ktAfxData->m_clrBtnShadow;
  const COLORREF face = ktAfxData->m_clrBtnFace;
  // One pixel wider than the client area, so the frame's right edge falls outside it. The last
  // line of this method draws that edge while the left button is up.
  CRect outer(rect.left, rect.top, rect.right + 1, rect.bottom);
  dc->Draw3dRect(&outer, hilite, shadow);
  CRect inner(rect.left + 1, rect.top + 1, rect.right, rect.bottom - 1);
  dc->Draw3dRect(&inner, face, face);
  const int count = GetItemCount();
  // At least one element, so the buffer exists even for a header without columns.
  std::vector<int> order(static_cast<size_t>(std::max(count, 1)));
  if (count > 0) GetOrderArray(order.data(), count);
  int x = 0;
  const int bottom = inner.bottom - 1;
  // Walks the columns in display order, so the running sum of widths is a column's right edge even
  // after columns were dragged. With widths 50 and 30 and the second column shown first, the
  // dividers fall at 30 and 80.
  for (int pos = 0; pos < count; ++pos) {
    HDITEM item;
    item.mask = HDI_WIDTH;
    GetItem(order[static_cast<size_t>(pos)], &item);
    x += item.cxy;
    if (bottom <= 2) continue;
    // Shadow at x and highlight at x + 1 make an etched line; the two face-coloured columns to its
    // left cover what the control drew there.
    dc->FillSolidRect(x, 2, 1, bottom - 2, shadow);
    dc->FillSolidRect(x + 1, 2, 1, bottom - 2, hilite);
    dc->FillSolidRect(x - 1, 2, 1, bottom - 2, face);
    dc->FillSolidRect(x - 2, 2, 1, bottom - 2, face);
  }
  if (!m_bLButtonDown) dc->FillSolidRect(rect.right - 1, rect.top, 1, rect.bottom - rect.top, shadow);
}

void CKTFlatHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT dis) {
  CDC* dc = CDC::FromHandle(dis->hDC);
  const int saved = dc->SaveDC();
  CRect r(dis->rcItem);
  dc->IntersectClipRect(&r);
  dc->FillSolidRect(&r, ktAfxData->m_clrBtnFace);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(ktAfxData->m_clrBtnText);
  char text[256] = {};
  HDITEM item;
  item.mask = HDI_TEXT | HDI_FORMAT;
  item.pszText = text;
  // One less than the buffer, which leaves room for the terminator.
  item.cchTextMax = 255;
  GetItem(static_cast<int>(dis->itemID), &item);
  UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | DT_NOPREFIX | DT_END_ELLIPSIS;
  if (item.fmt & HDF_CENTER)
    format |= DT_CENTER;
  else if (item.fmt & HDF_RIGHT)
    format |= DT_RIGHT;
  const bool sortable = !ParentHasNoSortHeader();
  CRect textRect = r;
  // The text of a pressed column moves one right and two down, but only where the header reacts to
  // clicks.
  if (dis->itemState == ODS_SELECTED && sortable) textRect.OffsetRect(1, 2);
  const bool arrow = static_cast<int>(dis->itemID) == m_nSortColumn && m_bShowSortArrow;
  // Leaves room for the arrow, then a margin on both sides. With an arrow size of 8 and an item
  // from 0 to 100, the text gets 8 to 68 and the arrow lies between 78 and 88.
  if (arrow) textRect.right -= 3 * m_nArrowSize;
  textRect.left += m_nArrowSize;
  textRect.right -= m_nArrowSize;
  if (!textRect.IsRectEmpty()) {
    HGDIOBJ old = ::SelectObject(dis->hDC, reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT)));
    ::DrawText(dis->hDC, text, -1, &textRect, format);
    ::SelectObject(dis->hDC, old);
  }
  if (arrow && sortable && m_nSortDirection >= 0) {
    const int s = m_nArrowSize;
    const int right = r.right;
    const int bottom = r.bottom;
    CPen hilite, shadow;
    hilite.CreatePen(PS_SOLID, 1, ktAfxData->m_clrBtnHilite);
    shadow.CreatePen(PS_SOLID, 1, ktAfxData->m_clrBtnShadow);
    CPen* old = dc->SelectObject(&hilite);
    // Direction 1 points up, with the right side and base in the highlight and the left side in
    // the shadow. Otherwise the triangle points down, with its right side lit and the other two
    // sides in the shadow.
    if (m_nSortDirection == 1) {
      dc->MoveTo(right - 2 * s, s - 1);
      dc->LineTo(right - 3 * s / 2, bottom - s);
      dc->LineTo(right - 5 * s / 2 - 2, bottom - s);
      dc->SelectObject(&shadow);
      dc->MoveTo(right - 5 * s / 2 - 1, bottom - s - 1);
      dc->LineTo(right - 2 * s, s - 2);
    } else {
      dc->MoveTo(right - 3 * s / 2, s - 1);
      dc->LineTo(right - 2 * s - 1, bottom - s + 1);
      dc->SelectObject(&shadow);
      dc->MoveTo(right - 2 * s - 1, bottom - s);
      dc->LineTo(right - 5 * s / 2 - 1, s - 1);
      dc->LineTo(right - 3 * s / 2, s - 1);
    }
    // The local pens must be out of the DC before they are destroyed at the end of this block.
    dc->SelectObject(old);
  }
  dc->RestoreDC(saved);
}

void CKTFlatHeaderCtrl::OnHeaderPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  // Declared after the paint DC, so it is destroyed first, while that DC is still open.
  CKTMemDC mem(&paint, client, ktAfxData->m_clrBtnFace);
  // Goes to the control's own procedure with the buffer as its target, so it does not come back
  // through WindowProc. The borders follow because they paint over the item edges drawn here.
  DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(mem.GetSafeHdc()), 0);
  DrawBorders(&mem, client);
}

void CKTFlatHeaderCtrl::OnRightClick(POINT point) {
  // Stored before any return, because the sort and alignment commands look up their column from
  // it.
  m_ptLastRClick = point;
  if (ParentHasNoSortHeader() || !m_bContextMenu) {
    Default();
    return;
  }
  POINT screen = point;
  ::ClientToScreen(m_hWnd, &screen);
  CKTResourceSwitch resources;
  // The menu and its images have to be registered before they are loaded below.
  EnsureKTControlResources();
  if (m_nMenuId) {
    HMENU menu = LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(m_nMenuId));
    if (!menu) return;
    if (HMENU popup = GetSubMenu(menu, m_nPopupIndex)) {
      // A caller's menu sends its commands to the header's owner, or to the parent window if there
      // is none, unlike the built-in menu, whose commands come back here.
      CWnd* owner = GetOwner();
      TrackPopupMenu(popup, TPM_RIGHTBUTTON, screen.x, screen.y, 0, owner ? owner->m_hWnd : ::GetParent(m_hWnd),
                     nullptr);
    }
    // Destroys the popup too, since it is part of the loaded menu.
    DestroyMenu(menu);
    return;
  }
  const int column = HitTest(point.x, point.y);
  if (column < 0) return;
  // The built-in menu, drawn by a cool menu of this call with the images of
  // its commands; the commands come back to this header.
  CKTCoolMenu cool;
  cool.Install(this);
  cool.LoadToolbar(kIdrKTHeaderImages);
  {
    // The inner block ends the menu's life before the cool menu is unhooked.
    CKTPopupMenu menu;
    if (menu.LoadMenu(kIdrKTPopupMenus)) {
      if (CKTPopupMenu* popupMenu = menu.GetSubMenu(kKTHeaderPopupIndex)) {
        HMENU popup = popupMenu->GetSafeHmenu();
        if (column == m_nSortColumn && m_nSortDirection == 1) CheckMenuItem(popup, ID_KT_HEADER_SORTASC, MF_CHECKED);
        if (column == m_nSortColumn && m_nSortDirection == 0) CheckMenuItem(popup, ID_KT_HEADER_SORTDESC, MF_CHECKED);
        if (ParentIsList()) {
          LVCOLUMN lvc;
          lvc.mask = LVCF_FMT;
          if (::SendMessage(::GetParent(m_hWnd), LVM_GETCOLUMN, static_cast<WPARAM>(column),
                            reinterpret_cast<LPARAM>(&lvc))) {
            const int justify = lvc.fmt & LVCFMT_JUSTIFYMASK;
            // Anything that is neither right nor centred counts as left, so one alignment is
            // checked.
            const UINT id = justify == LVCFMT_RIGHT    ? ID_KT_HEADER_ALIGNRIGHT
                            : justify == LVCFMT_CENTER ? ID_KT_HEADER_ALIGNCENTER
                                                       : ID_KT_HEADER_ALIGNLEFT;
            CheckMenuItem(popup, id, MF_CHECKED);
          }
        }
        popupMenu->TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, this);
      }
    }
  }
  cool.HookWindow(static_cast<HWND>(nullptr));
}

// Presents the menu choice as a header click: it builds an HDN_ITEMCLICK and sends it where the
// list's owner would expect one. Choosing the order already in force sends nothing.
void CKTFlatHeaderCtrl::OnSortCommand(BOOL ascending) {
  const int column = HitTest(m_ptLastRClick.x, m_ptLastRClick.y);
  if (column < 0) return;
  const int direction = ascending ? 1 : 0;
  if (column == m_nSortColumn && direction == m_nSortDirection) return;
  // Set before the notification, so a handler that asks this header sees the new state.
  m_nSortColumn = column;
  m_nSortDirection = direction;
  char text[256] = {};
  HDITEM item;
  item.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_LPARAM | HDI_BITMAP | HDI_IMAGE | HDI_ORDER;
  // The text and item live on the stack, so the notification has to be sent, not posted.
  item.pszText = text;
  item.cchTextMax = 255;
  GetItem(column, &item);
  NMHEADER nm;
  nm.hdr.hwndFrom = m_hWnd;
  nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  nm.hdr.code = HDN_ITEMCLICK;
  nm.iItem = column;
  // 1 stands for the right button.
  nm.iButton = 1;
  nm.pitem = &item;
  HWND list = ::GetParent(m_hWnd);
  CWnd* listWnd = CWnd::FromHandle(list);
  CWnd* owner = listWnd ? listWnd->GetOwner() : nullptr;
  // Falls back from the list's owner to its parent and then to the list itself.
  HWND target = owner ? owner->m_hWnd : ::GetParent(list);
  if (!target) target = list;
  ::SendMessage(target, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
  // A handler may have destroyed the target. If it still exists, its descendants get the
  // notification as well.
  if (::IsWindow(target))
    CWnd::SendMessageToDescendants(target, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm), TRUE, FALSE);
}

BOOL CKTFlatHeaderCtrl::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case ID_KT_HEADER_SORTASC:
      OnSortCommand(TRUE);
      return TRUE;
    case ID_KT_HEADER_SORTDESC:
      OnSortCommand(FALSE);
      return TRUE;
    case ID_KT_HEADER_ALIGNLEFT:
      SetColumnAlignment(LVCFMT_LEFT);
      return TRUE;
    case ID_KT_HEADER_ALIGNCENTER:
      SetColumnAlignment(LVCFMT_CENTER);
      return TRUE;
    case ID_KT_HEADER_ALIGNRIGHT:
      SetColumnAlignment(LVCFMT_RIGHT);
      return TRUE;
    default:
      return CKTHeaderCtrl::OnCommand(wParam, lParam);
  }
}

void CKTFlatHeaderCtrl::PreSubclassWindow() {
  CKTHeaderCtrl::PreSubclassWindow();
  // Covers a subclassed header; WM_CREATE sends the message directly, and m_bDeferredInit lets the
  // work run once.
  PostMessage(WM_KT_DEFERREDINIT);
}

LRESULT CKTFlatHeaderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      if (wParam) break;  // painting into a caller's DC: the control's own drawing
      OnHeaderPaint();
      return 0;
    case WM_ERASEBKGND:
      // OnHeaderPaint fills the background in its buffer, so erasing here would only add flicker.
      return FALSE;
    case WM_LBUTTONDOWN:
      m_bLButtonDown = TRUE;
      break;
    case WM_LBUTTONUP:
      m_bLButtonDown = FALSE;
      break;
    case WM_WINDOWPOSCHANGED: {
      const LRESULT r = CKTHeaderCtrl::WindowProc(message, wParam, lParam);
      // The base handles the new size first; then the whole header is repainted, since the frame
      // follows the client width.
      Invalidate(TRUE);
      return r;
    }
    case WM_CREATE: {
      const LRESULT r = CKTHeaderCtrl::WindowProc(message, wParam, lParam);
      SendMessage(WM_KT_DEFERREDINIT);
      return r;
    }
    case WM_KT_DEFERREDINIT:
      if (m_bDeferredInit) {
        m_bDeferredInit = FALSE;
        // WS_CLIPCHILDREN keeps the parent from painting over the header.
        if (HWND parent = ::GetParent(m_hWnd))
          SetWindowLong(parent, GWL_STYLE, GetWindowLong(parent, GWL_STYLE) | static_cast<LONG>(WS_CLIPCHILDREN));
      }
      return 0;
    case WM_RBUTTONDOWN:
      OnRightClick(PointOfLParam(lParam));
      // Not passed on to the base: OnRightClick calls Default itself when no menu is to be shown.
      return 0;
    default:
      break;
  }
  return CKTHeaderCtrl::WindowProc(message, wParam, lParam);
}

BOOL CKTFlatHeaderCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The control sends WM_DRAWITEM to its parent, and the framework reflects it back here.
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (result) *result = TRUE;
    return TRUE;
  }
  return CKTHeaderCtrl::OnChildNotify(message, wParam, lParam, result);
}
