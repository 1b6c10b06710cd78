/*
 * Replaces a frame's own menu with a dockable bar of items: a button per titled menu entry, plus
 * an icon and three buttons for a maximized MDI child. SetMDIMenu builds m_items from a menu
 * handle. WrapItems marks where rows end, LayoutItems turns the marks into positions and GetExtent
 * measures them, so each relies on what the one before it left. CalcLayout drives these three for
 * the docking code. DrawItem, HitTest and InvalidateItem find an item through GetItemRect. The
 * tracking fields are indexes into m_items and have to be reset whenever the list is rebuilt.
 */
#include "uitoolkit/menus/MenuBar.h"

#include <algorithm>
#include <cctype>

#include "platform/controls/Controls.h"
#include "platform/framework/DockBar.h"
#include "platform/framework/DockContext.h"
#include "platform/framework/FrameWnd.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/SystemTables.h"
#include "uitoolkit/bars/BandLayoutInfo.h"
#include "uitoolkit/core/DrawRoutines.h"
#include "uitoolkit/core/DropShadowWnd.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/MemDC.h"
#include "uitoolkit/core/OSVersion.h"
#include "uitoolkit/menus/MBarWndHook.h"
#include "uitoolkit/menus/MenuState.h"
#include "uitoolkit/menus/PopupMenu.h"

IMPLEMENT_DYNAMIC(CKTMenuBar, CKTControlBar)

namespace {

// One value serves as button height, as row height and, on a vertical bar, as column width, so
// layout and extent agree as long as they all ask here.
int MenuRow() {
  return ktAfxData->m_cyMenu;
}

BOOL ReadKeyboardCues() {
  if (!IsWin2000OrLater(*GetOSVersionInfo())) return TRUE;
  // TRUE stands if the query fails, so mnemonics are then underlined rather than lost.
  BOOL cues = TRUE;
  SystemParametersInfo(SPI_GETKEYBOARDCUES, 0, &cues, 0);
  return cues;
}

}  // namespace

// ---- Items ------------------------------------------------------------------

char MenuTextMnemonic(const CString& text) {
  // Returns the character after the first single "&". "Save && E&xit" gives x, because the doubled
  // "&" is stepped over as a pair; a lone "&" at the end, or none at all, gives 0.
  const int n = text.GetLength();
  for (int i = 0; i < n; ++i) {
    if (text[i] != '&') continue;
    if (i + 1 >= n) return 0;
    if (text[i + 1] == '&') {
      ++i;  // an escaped "&"
      continue;
    }
    return text[i + 1];
  }
  return 0;
}

CKTMenuBarButton::CKTMenuBarButton(CKTMenuBar* bar, int position, const CString& text, int width, int height)
    : CKTMenuBarItem(bar), m_nPosition(position), m_strText(text), m_nWidth(width), m_nHeight(height) {
  m_cMnemonic = MenuTextMnemonic(text);
}

BOOL CKTMenuBarButton::GetMnemonic(char* out) const {
  // A button without a mnemonic returns FALSE and leaves *out alone. A caller that only wants to
  // know whether there is one may pass null.
  if (!m_cMnemonic) return FALSE;
  if (out) *out = m_cMnemonic;
  return TRUE;
}

void CKTMenuBarButton::Draw(CDC* dc) {
  // An item does not store its index, so it looks itself up in the bar's list; DrawItem needs the
  // index to compare with the hot and open items.
  for (size_t i = 0; i < m_pBar->m_items.size(); ++i)
    if (m_pBar->m_items[i].get() == this) m_pBar->DrawItem(dc, static_cast<int>(i));
}

BOOL CKTMenuBarSysIcon::IsHidden() const {
  // The icon takes up room only while a child is maximized, when the child has no caption of its
  // own to show it.
  return !(m_pBar->m_bMaximizedChild && m_pBar->m_bShowMDIButtons);
}

SIZE CKTMenuBarSysIcon::GetSize() const {
  if (ktAfxData->m_bFlatLook) return SIZE{16, 15};
  return SIZE{ktAfxData->m_cxSmIcon, ktAfxData->m_cySmIcon - 1};
}

void CKTMenuBarSysIcon::Draw(CDC* dc) {
  HWND child = m_pBar->GetActiveChild(nullptr);
  if (!child) return;
  auto icon = reinterpret_cast<HICON>(::SendMessage(child, WM_GETICON, 0 /* ICON_SMALL */, 0));
  // A child that reports no small icon gets a stock one, so the place is not left blank.
  if (!icon) icon = LoadIcon(nullptr, IDI_WINLOGO);
  const CRect r = GetRect();
  // The icon can be larger than its box in the flat look. A 32 pixel icon in a 16 pixel box at 0
  // would start at -8, and the clamp keeps it at 0.
  const int x = std::max<int>(0, r.left + (r.Width() - ktAfxData->m_cxSmIcon) / 2);
  const int y = std::max<int>(0, r.top + (r.Height() - ktAfxData->m_cySmIcon) / 2);
  DrawIconEx(dc->m_hDC, x, y, icon, ktAfxData->m_cxSmIcon, ktAfxData->m_cySmIcon, 0, nullptr, DI_NORMAL);
}

BOOL CKTMenuBarMDIButton::IsHidden() const {
  return !(m_pBar->m_bMaximizedChild && m_pBar->m_bShowMDIButtons);
}

SIZE CKTMenuBarMDIButton::GetSize() const {
  if (ktAfxData->m_bFlatLook) return SIZE{16, 15};
  return SIZE{ktAfxData->m_cxSmIcon, ktAfxData->m_cySmIcon - 1};
}

void CKTMenuBarMDIButton::Draw(CDC* dc) {
  for (size_t i = 0; i < m_pBar->m_items.size(); ++i)
    if (m_pBar->m_items[i].get() == this) m_pBar->DrawMDIButton(dc, GetRect(), m_nGlyph, static_cast<int>(i));
}

// ---- Construction -----------------------------------------------------------

CKTMenuBar::CKTMenuBar() {
  AddMenuResources();
  m_cyTopBorder = 3;
  m_cyBottomBorder = 3;
  m_bKeyboardCues = ReadKeyboardCues();
}

CKTMenuBar::~CKTMenuBar() {
  m_items.clear();
  if (m_hMenu && IsMenu(m_hMenu)) DestroyMenu(m_hMenu);
  // Both members can hold the same handle, which the line above has then already destroyed; the
  // comparison avoids touching it again.
  if (m_hLoadedMenu && m_hLoadedMenu != m_hMenu && IsMenu(m_hLoadedMenu)) DestroyMenu(m_hLoadedMenu);
  delete m_pFrameHook;
  delete m_pMDIHook;
  if (m_hWndToolTip && IsWindow(m_hWndToolTip)) ::DestroyWindow(m_hWndToolTip);
}

BOOL CKTMenuBar::Create(CWnd* parent, DWORD style, UINT id) {
  return CreateEx(parent, 0, style, GetBorders(), id);
}

BOOL CKTMenuBar::CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, CRect borders, UINT id) {
  SetBorders(borders);
  m_dwStyle = style & CBRS_ALL;
  if (id == 0xE800) m_dwStyle |= CBRS_HIDE_INPLACE;
  const DWORD windowStyle = (style & 0xFFBF004Eu) | ctrlStyle | 0x4Eu | WS_CHILD | WS_CLIPSIBLINGS;
  RECT empty{0, 0, 0, 0};
  if (!CWnd::CreateEx(0, TOOLBARCLASSNAME, nullptr, windowStyle, empty, parent, id)) return FALSE;
  if (auto* frame = DynamicDowncast<CFrameWnd>(parent)) {
    m_pDockSite = frame;
    frame->AddControlBar(this);
  }
  if (parent) {
    HWND frame = parent->GetSafeHwnd();
    // The frame's own menu is detached before it is destroyed, so the frame is not left holding a
    // dead handle. From here on the bar is the only place the menu is shown.
    if (HMENU old = ::GetMenu(frame)) {
      ::SetMenu(frame, nullptr);
      DestroyMenu(old);
    }
    // The bar owns this hook and deletes it in its destructor. The hook keeps a plain pointer back
    // to the bar.
    m_pFrameHook = new CKTMBarWndHook;
    m_pFrameHook->Install(this, frame);
  }
  SetWindowText(LoadMenuString(kIdsMenuBarTitle));
  m_hWndToolTip =
      CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, 0, 0, 0, 0, 0, m_hWnd, nullptr, nullptr, nullptr);
  return TRUE;
}

BOOL CKTMenuBar::HideCommand(UINT id) {
  m_hiddenCommands.push_back(id);
  return TRUE;
}

BOOL CKTMenuBar::HideCommands(const UINT* ids, int count) {
  // A null array hides nothing and still counts as success, because the test on ids ends the loop
  // before the first access.
  for (int i = 0; i < count && ids; ++i)
    if (!HideCommand(ids[i])) return FALSE;
  return TRUE;
}

BOOL CKTMenuBar::LoadMenuBar(UINT id) {
  m_nMenuResourceId = id;
  return LoadMenuBar(MAKEINTRESOURCE(id));
}

BOOL CKTMenuBar::LoadMenuBar(LPCTSTR name) {
  // The toolkit's resource module is searched first and the program's own resources second, so a
  // menu found in the module hides one of the same name in the program.
  HMENU menu = ::LoadMenu(ktAfxData->m_hResModule, name);
  if (!menu) menu = ::LoadMenu(nullptr, name);
  if (!menu) return FALSE;
  const BOOL hadMenu = m_hMenu != nullptr;
  if (m_hLoadedMenu && m_hLoadedMenu != m_hMenu && IsMenu(m_hLoadedMenu)) DestroyMenu(m_hLoadedMenu);
  m_hLoadedMenu = menu;
  SetMDIMenu(menu, nullptr);
  // The result tells whether this was the bar's first menu; a failed load has already returned
  // FALSE above.
  return !hadMenu;
}

void CKTMenuBar::ResetTracking() {
  // Mode 0 means that no tracking is going on, and -1 means no item in each index. OnUpdateCmdUI
  // relies on the mode to know when it may clear the hot item.
  m_nMode = 0;
  m_nTrackedItem = m_nNextItem = m_nOpenItem = m_nPressedItem = m_nHotItem = m_nPressedMDIButton = -1;
  m_bPointerInPressed = m_bRightMoves = m_bLeftMoves = m_bEscapePressed = FALSE;
  m_bLastMouseValid = FALSE;
  m_ptLastMouse = POINT{0, 0};
}

// Rebuilds the whole bar for a menu and returns the handle shown before, which is not destroyed
// here. It works before the bar has a window too: texts are measured on the screen DC, and
// RefreshLayout does nothing without a window.
HMENU CKTMenuBar::SetMDIMenu(HMENU menu, HMENU windowMenu) {
  // Two null handles mean going back to the menu loaded from resources, for instance when the last
  // child with a menu of its own has closed.
  if (!menu && !windowMenu) menu = m_hLoadedMenu;
  HMENU previous = m_hMenu;
  m_hMenu = menu;
  m_items.clear();
  // The old indexes would point at other items, or past the end, once the list has been refilled.
  ResetTracking();
  // The order is fixed: the icon comes first and the three MDI buttons last. LayoutItems moves the
  // last three entries as a group, and CalcLayout counts on exactly four items besides the menu
  // buttons.
  m_items.push_back(std::make_unique<CKTMenuBarSysIcon>(this));
  if (IsMenu(menu)) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, static_cast<HFONT>(ktAfxData->m_font));
    const int count = GetMenuItemCount(menu);
    for (int pos = 0; pos < count; ++pos) {
      char text[64] = {};
      // Entries without text, such as separators, get no button. Together with the icon in front,
      // this makes menu positions and item indexes differ, which is why each button is given its
      // own pos.
      if (GetMenuString(menu, static_cast<UINT>(pos), text, 64, MF_BYPOSITION) <= 0 || !text[0]) continue;
      CString shown(text);
      StripMenuMnemonics(shown);
      SIZE size{};
      GetTextExtentPoint32(dc, shown, shown.GetLength(), &size);
      // The width comes from the text without its "&" marks, plus 14 pixels of room: a text 30
      // pixels wide makes a 44 pixel button. The button itself keeps the marked text for its
      // mnemonic.
      m_items.push_back(
          std::make_unique<CKTMenuBarButton>(this, pos, CString(text), size.cx + 14, MenuRow()));
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
  }
  m_items.push_back(std::make_unique<CKTMenuBarMDIButton>(this, 1, SC_MINIMIZE, 0));
  m_items.push_back(std::make_unique<CKTMenuBarMDIButton>(this, 3, SC_RESTORE, 2));
  m_items.push_back(std::make_unique<CKTMenuBarMDIButton>(this, 0, SC_CLOSE, 0));
  RebuildServerItems();
  m_hWindowMenu = windowMenu;
  // The maximized state decides whether the icon and MDI buttons are hidden, so it has to be
  // current before the items are laid out.
  GetActiveChild(&m_bMaximizedChild);
  LayoutItems((m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM | CBRS_FLOATING)) != 0);
  RefreshLayout();
  return previous;
}

void CKTMenuBar::RebuildServerItems() {
  // No in-place server runs in this program: no popup belongs to one.
  m_serverItems.clear();
}

HWND CKTMenuBar::GetMenuMessageTarget(BOOL* send, UINT message, WPARAM, LPARAM) {
  // Null tells the frame's hook to handle the message itself. As RebuildServerItems leaves the
  // list empty, nothing is forwarded.
  if (m_serverItems.empty()) return nullptr;
  (void)send;
  (void)message;
  return nullptr;
}

HWND CKTMenuBar::GetActiveChild(BOOL* maximized) const {
  // Set first, so that each early return below reports a child that is not maximized.
  if (maximized) *maximized = FALSE;
  if (!m_hWndMDIClient || !IsWindow(m_hWndMDIClient)) return nullptr;
  BOOL max = FALSE;
  auto child = reinterpret_cast<HWND>(
      ::SendMessage(m_hWndMDIClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&max)));
  // The client's answer and the child's own style must agree before the child counts as maximized.
  if (maximized && child) *maximized = max && (GetWindowLong(child, GWL_STYLE) & WS_MAXIMIZE);
  return child;
}

CWnd* CKTMenuBar::GetOwnerWindow() const {
  return GetOwner();
}

void CKTMenuBar::UpdateMaximizedChild(BOOL redraw) {
  BOOL maximized = FALSE;
  GetActiveChild(&maximized);
  // This is called on each paint of the MDI client and each command update, so an unchanged state
  // must cost nothing.
  if (maximized == m_bMaximizedChild) return;
  // Stored before the layout is refreshed: the refresh can repaint the MDI client, whose hook
  // calls back here, and the nested call then finds no change and returns.
  m_bMaximizedChild = maximized;
  if (redraw) RefreshLayout();
}

void CKTMenuBar::RefreshLayout() {
  if (!m_hWnd) return;
  if (m_bInReBar) LayoutItems(TRUE);
  if (m_pDockSite) m_pDockSite->RecalcLayout(TRUE);
  CWnd* owner = GetOwner();
  auto* ownerFrame = owner ? DynamicDowncast<CFrameWnd>(owner) : nullptr;
  // The owner is laid out separately only when it is another frame than the dock site, which has
  // just been done.
  if (ownerFrame && ownerFrame != m_pDockSite) ownerFrame->RecalcLayout(TRUE);
  RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
  if (IsFloating() && m_pDockSite) m_pDockSite->UpdateWindow();
}

// ---- Layout -----------------------------------------------------------------

int CKTMenuBar::WrapItems(int length) {
  // Marks the items after which a new row starts and returns the number of rows. Hidden items take
  // no part. With a length of 100 and three wrappable items 40 wide without spacing, the second
  // ends at 80 and the third would end at 120, so the second gets the mark and there are two rows.
  std::vector<int> visible;
  for (int i = 0; i < static_cast<int>(m_items.size()); ++i)
    if (IsVisibleItem(i)) visible.push_back(i);
  int rows = 1;
  int p = 0;
  int lastWrappable = -1;
  for (size_t k = 0; k < visible.size(); ++k) {
    CKTMenuBarItem* item = m_items[static_cast<size_t>(visible[k])].get();
    // Marks from an earlier pass with another length are dropped as the loop goes along.
    if (item->CanWrap()) item->m_bWrap = 0;
    // Nothing follows the last visible item, so it gets no break.
    if (k + 1 == visible.size()) break;
    const SIZE s = item->GetSize();
    const int g = item->GetSpacing();
    const SIZE next = m_items[static_cast<size_t>(visible[k + 1])]->GetSize();
    auto breakAfter = [&](CKTMenuBarItem* at) {
      at->m_bWrap = 1;
      ++rows;
      p = 0;
    };
    if (item->CanWrap()) lastWrappable = visible[k];
    if (p + s.cx <= length) {
      // The next item fits behind this one, or there is nowhere to break the row.
      const bool nextFits = p + s.cx + g + next.cx <= length;
      // The row also runs on past the length when neither this item nor an earlier one can take a
      // break.
      if (nextFits || (!item->CanWrap() && lastWrappable < 0)) {
        p += s.cx + g;
      } else if (item->CanWrap()) {
        breakAfter(item);
      } else if (lastWrappable >= 0) {
        breakAfter(m_items[static_cast<size_t>(lastWrappable)].get());
        // The items after the break start the new row.
        p = 0;
        // The break lies behind the current item, so the items between it and here, the current
        // one included, already fill part of the new row and are added up again.
        for (size_t j = 0; j <= k; ++j)
          if (visible[j] > lastWrappable) {
            const CKTMenuBarItem* after = m_items[static_cast<size_t>(visible[j])].get();
            p += after->GetSize().cx + after->GetSpacing();
          }
      }
    } else if (item->CanWrap()) {
      breakAfter(item);
    }
  }
  return rows;
}

// Places the visible items from their wrap marks, without choosing breaks itself. After a change
// of length WrapItems has to run first.
void CKTMenuBar::LayoutItems(BOOL horz) {
  CRect inset(0, 0, 0, 0);
  CalcInsideRect(inset, horz);
  const int row = MenuRow();
  if (horz) {
    int x = 0, top = 0;
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
      if (!IsVisibleItem(i)) continue;
      CKTMenuBarItem* item = m_items[static_cast<size_t>(i)].get();
      const SIZE s = item->GetSize();
      // Items lower than a row are centred in it: a 15 pixel icon in a 21 pixel row starts 3
      // pixels down.
      item->m_pos = POINT{x, top + (row - s.cy) / 2};
      x += s.cx + item->GetSpacing();
      if (item->m_bWrap) {
        x = inset.left;
        top += row;
      }
    }
  } else {
    const int rows = std::max(1, [&] {
      int n = 1;
      for (int i = 0; i < static_cast<int>(m_items.size()); ++i)
        if (IsVisibleItem(i) && m_items[static_cast<size_t>(i)]->m_bWrap) ++n;
      return n;
    }());
    // Rows become columns from right to left. With two rows and a row height of 20, the first row
    // lies at x = 20 and the second at x = 0, as if the horizontal bar had been turned clockwise.
    int column = rows - 1, y = 0;
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
      if (!IsVisibleItem(i)) continue;
      CKTMenuBarItem* item = m_items[static_cast<size_t>(i)].get();
      const SIZE s = item->GetSize();
      // A vertical item lies across its column: its length is its width.
      item->m_pos = POINT{column * row + (row - s.cy) / 2, y};
      y += s.cx + item->GetSpacing();
      if (item->m_bWrap) {
        --column;
        y = 0;
      }
    }
  }
  // The MDI buttons end each row SM_CXEDGE before its end.
  const bool multiColumn = [&] {
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i)
      if (IsVisibleItem(i) && m_items[static_cast<size_t>(i)]->m_bWrap) return true;
    return false;
  }();
  if (!IsFloating() && m_bMDIButtonsAtRowEnd && (horz || multiColumn) && m_bMaximizedChild &&
      m_bShowMDIButtons && m_items.size() >= 3) {
    // The three buttons move together by the gap behind the last one. With a row length of 400, an
    // edge of 2 and a last button ending at 250, the shift is 398 - 250 = 148. A row that is
    // already full gives no positive shift and stays as it is.
    const int end = GetRowLength(horz) - GetSystemMetrics(SM_CXEDGE);
    const size_t first = m_items.size() - 3;
    const CKTMenuBarItem* last = m_items.back().get();
    const int lastEnd = horz ? last->m_pos.x + last->GetSize().cx : last->m_pos.y + last->GetSize().cx;
    const int shift = end - lastEnd;
    if (shift > 0)
      for (size_t i = first; i < m_items.size(); ++i) {
        if (horz)
          m_items[i]->m_pos.x += shift;
        else
          m_items[i]->m_pos.y += shift;
      }
  }
}

int CKTMenuBar::GetRowLength(BOOL horz) const {
  // A length recorded by OnBandLayout wins over anything measured from windows.
  if (m_nRowLength >= 0) return m_nRowLength;
  CRect inset(0, 0, 0, 0);
  CalcInsideRect(inset, horz);
  const int insets = horz ? -(inset.left - inset.right) : -(inset.top - inset.bottom);
  (void)insets;
  RECT r{0, 0, 0, 0};
  if ((m_dwStyle & CBRS_SIZE_DYNAMIC) && !horz && m_pDockBar) {
    // The room the dock bar had at the last layout; its own height follows its bars.
    ::GetClientRect(m_pDockBar->GetSafeHwnd(), &r);
    if (m_pDockBar->m_rectLayout.Height() > r.bottom - r.top) r = m_pDockBar->m_rectLayout;
  } else if ((m_dwStyle & CBRS_SIZE_DYNAMIC) && horz && m_pDockSite) {
    ::GetClientRect(m_pDockSite->GetSafeHwnd(), &r);
  } else if (m_hWnd) {
    ::GetClientRect(m_hWnd, &r);
  }
  // The inset rectangle starts out empty, so taking the borders off leaves right below left. A
  // left of 2 and a right of -2 give 4 pixels to subtract.
  return horz ? r.right - r.left - (inset.left - inset.right) : r.bottom - r.top - (inset.top - inset.bottom);
}

// Measures from the first start to the furthest end along the bar, and whole rows across it. It
// reads the stored positions, so LayoutItems must have run for the same direction.
SIZE CKTMenuBar::GetExtent() const {
  int lo = 0, hi = 0, rows = 0;
  bool any = false;
  const BOOL horz =
      IsDockedHorizontal() || IsFloating() || !(m_dwStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT));
  for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
    if (m_items[static_cast<size_t>(i)]->IsHidden()) continue;
    const CKTMenuBarItem* item = m_items[static_cast<size_t>(i)].get();
    const int start = horz ? item->m_pos.x : item->m_pos.y;
    const int end = start + item->GetSize().cx;
    // The first visible item sets both bounds, so a row that does not start at 0 is not measured
    // from 0.
    lo = any ? std::min(lo, start) : start;
    hi = any ? std::max(hi, end) : end;
    any = true;
    if (item->m_bWrap) ++rows;
  }
  if (!any) return SIZE{0, 0};
  // Marks count the breaks, and there is one row more than breaks: two marks within the bar make
  // three rows.
  ++rows;
  // A wrap flag on the last visible item starts no row.
  for (int i = static_cast<int>(m_items.size()) - 1; i >= 0; --i)
    if (!m_items[static_cast<size_t>(i)]->IsHidden()) {
      if (m_items[static_cast<size_t>(i)]->m_bWrap) --rows;
      break;
    }
  const int across = rows * MenuRow();
  return horz ? SIZE{hi - lo, across} : SIZE{across, hi - lo};
}

// Chooses the wrapping for a length. A docked bar simply wraps at the room inside its borders. A
// floating bar searches for a wrapping whose real width suits the length, so that its window
// closes tightly around the rows.
void CKTMenuBar::SizeToLength(int length, BOOL horz) {
  CRect inset(0, 0, 0, 0);
  CalcInsideRect(inset, horz);
  if (!horz) {
    WrapItems(length - (inset.top - inset.bottom));
    return;
  }
  if (!IsFloating()) {
    WrapItems(length - (inset.left - inset.right));
    return;
  }
  // Each trial rewrites the wrap marks and positions, so the layout that remains is that of the
  // last call, not of the best one tried.
  auto widthAt = [&](int wrap) {
    WrapItems(wrap);
    LayoutItems(TRUE);
    return static_cast<int>(GetExtent().cx);
  };
  // The bounds are the narrowest possible layout and the one with everything in a single row.
  int lo = widthAt(0), hi = widthAt(32767);
  for (int guard = 0; lo < hi && guard < 64; ++guard) {
    // Suppose the bounds are 60 and 200 and the length is 100. Trying 130 may give 120, which
    // becomes the upper bound, and trying 90 may give 90, which replaces it. The length is now no
    // longer below the bound, and trying 75 gives 60, the lower bound, so the search ends at 90.
    const int w = widthAt((lo + hi) / 2);
    if (w == hi) break;
    if (length < hi) {
      hi = w;
    } else {
      if (w == lo) {
        // The trial just made left the narrower layout in place, so the chosen one is applied
        // again.
        widthAt(hi);
        break;
      }
      lo = w;
    }
  }
}

// Computes the bar's size for the docking code. As a side effect it wraps and places the items, so
// even a call that only asks for a size changes what is drawn next.
SIZE CKTMenuBar::CalcLayout(DWORD mode, int length) {
  SIZE content{0, 0};
  const bool floating = IsFloating();
  const bool dockedVert = (m_dwStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) && !floating;
  const bool dockedHorz = (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) && !floating;
  BOOL horz = (mode & LM_HORZ) != 0;
  // The icon and the three MDI buttons are always in the list, so more than four items means at
  // least one menu button. With neither a menu nor a maximized child the content stays empty and
  // the plain bar's size below decides.
  if (m_items.size() > 4 || m_bMaximizedChild) {
    if ((m_dwStyle & CBRS_SIZE_FIXED) || !(m_dwStyle & CBRS_SIZE_DYNAMIC)) {
      // A bar without dynamic sizing stays in one row; the huge length keeps WrapItems from
      // finding a reason to break.
      SizeToLength(32767, TRUE);
      LayoutItems(horz);
      content = GetExtent();
    } else if (mode & LM_MRUWIDTH) {
      const BOOL saved = m_bMDIButtonsAtRowEnd;
      // Moving the MDI buttons to the row end would stretch the extent to the dock's length and
      // spoil the floating width being measured here.
      m_bMDIButtonsAtRowEnd = FALSE;
      SizeToLength(static_cast<int>(m_nMRUWidth), TRUE);
      LayoutItems(TRUE);
      content = GetExtent();
      m_bMDIButtonsAtRowEnd = saved;
    } else if (mode & LM_HORZDOCK) {
      CRect inset(0, 0, 0, 0);
      CalcInsideRect(inset, TRUE);
      // The borders are added because SizeToLength takes them off again for a docked bar. A bar
      // that floats or is docked at a side has no row to fill yet, so it is measured as a single
      // row.
      const int len = (!floating && !dockedVert) ? GetRowLength(TRUE) + (inset.left - inset.right) : 32767;
      SizeToLength(len, TRUE);
      LayoutItems(TRUE);
      content = GetExtent();
      horz = TRUE;
      // While the bar is dragged over a top or bottom dock bar it takes the whole row.
      if (!floating && !dockedVert && Dragging()) content.cx = GetRowLength(TRUE);
    } else if (mode & LM_VERTDOCK) {
      LayoutItems(FALSE);
      content = GetExtent();
      horz = FALSE;
      if (!floating && !dockedHorz && Dragging()) content.cy = GetRowLength(FALSE);
    } else if (length != -1) {
      // With LM_LENGTHY the length is a height, so the items are laid out vertically.
      horz = !(mode & LM_LENGTHY);
      CRect inset(0, 0, 0, 0);
      CalcInsideRect(inset, horz);
      SizeToLength(length + (horz ? inset.left - inset.right : inset.top - inset.bottom), horz);
      LayoutItems(horz);
      content = GetExtent();
    } else if (floating) {
      SizeToLength(static_cast<int>(m_nMRUWidth), TRUE);
      LayoutItems(TRUE);
      content = GetExtent();
      horz = TRUE;
    } else {
      CRect inset(0, 0, 0, 0);
      CalcInsideRect(inset, horz);
      SizeToLength(GetRowLength(horz) + (horz ? inset.left - inset.right : inset.top - inset.bottom), horz);
      LayoutItems(horz);
      content = GetExtent();
      if (horz && dockedHorz) content.cx = GetRowLength(TRUE);
    }
  }
  if ((mode & LM_COMMIT) && floating && (m_dwStyle & CBRS_SIZE_DYNAMIC))
    m_nMRUWidth = static_cast<UINT>(content.cx);
  CRect inset(0, 0, 0, 0);
  CalcInsideRect(inset, horz);
  // The content has no borders yet: 300 by 20 with borders of 4 across and 6 down gives 304 by 26.
  // The width remembered above is the one without borders, which is what SizeToLength compares
  // when the bar floats.
  SIZE result{content.cx + (inset.left - inset.right), content.cy + (inset.top - inset.bottom)};
  // At least the plain bar's size; stretched only when the layout asks for it (a stretched
  // minimum would make a bar docked at the side as wide as the screen).
  const SIZE least = CControlBar::CalcFixedLayout((mode & LM_STRETCH) != 0, horz);
  result.cx = std::max(result.cx, least.cx);
  result.cy = std::max(result.cy, least.cy);
  return result;
}

BOOL CKTMenuBar::Dragging() const {
  return m_pDockContext && m_pDockContext->m_bDragging;
}

SIZE CKTMenuBar::CalcDynamicLayout(int length, DWORD mode) {
  // A plain question for a docked size goes the fixed way, which passes on only stretch and
  // direction. From here the LM_HORZDOCK and LM_VERTDOCK branches of CalcLayout are thus reached
  // only with LM_COMMIT or a given length.
  if (length == -1 && !(mode & (LM_MRUWIDTH | LM_COMMIT)) && (mode & (LM_HORZDOCK | LM_VERTDOCK)))
    return CalcFixedLayout(mode & LM_STRETCH, mode & LM_HORZDOCK);
  return CalcLayout(mode, length);
}

SIZE CKTMenuBar::CalcFixedLayout(BOOL stretch, BOOL horizontal) {
  return CalcLayout((stretch ? LM_STRETCH : 0) | (horizontal ? LM_HORZ : 0), -1);
}

BOOL CKTMenuBar::IsDockedHorizontal() const {
  return (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
}
BOOL CKTMenuBar::IsFloating() const {
  return (m_dwStyle & CBRS_FLOATING) != 0;
}
COLORREF CKTMenuBar::GetBackColor() const {
  return ktAfxData->m_clrBtnFace;
}

BOOL CKTMenuBar::GetBandInfo(REBARBANDINFO* info, BOOL horz) {
  CKTControlBar::GetBandInfo(info, horz);
  return TRUE;
}

void CKTMenuBar::OnBandLayout(WPARAM horz, LPARAM data) {
  const RECT* rect = KTBandChildRect(data);
  // The band's width becomes the row length that GetRowLength returns, so it has to be stored
  // before the items are laid out.
  if (rect) m_nRowLength = rect->right - rect->left;
  LayoutItems(static_cast<BOOL>(horz));
}

BOOL CKTMenuBar::OnStartDrag(LPARAM size) {
  auto* drag = reinterpret_cast<SIZE*>(size);
  if (drag) {
    RECT frame{0, 0, 0, 0};
    // Adjusting an empty rectangle leaves just the frame: top is negative and bottom positive, so
    // their difference is the height of caption and borders together.
    AdjustWindowRectEx(&frame, WS_CAPTION | WS_THICKFRAME, FALSE, 0);
    RECT r{0, 0, 0, 0};
    ::GetWindowRect(m_hWnd, &r);
    drag->cx = (r.right - r.left) / 2;
    drag->cy = (frame.bottom - frame.top) / 2;
  }
  return TRUE;
}

CRect CKTMenuBar::GetItemRect(int item) const {
  if (item < 0 || item >= static_cast<int>(m_items.size())) return CRect(0, 0, 0, 0);
  const CKTMenuBarItem* it = m_items[static_cast<size_t>(item)].get();
  const SIZE s = it->GetSize();
  // The floating flag overrides the side flags, since a floating bar lies horizontally.
  const BOOL vertical = (m_dwStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) && !IsFloating();
  // Vertical items lie across their column: their length runs down.
  if (vertical) return CRect(it->m_pos.x, it->m_pos.y, it->m_pos.x + s.cy, it->m_pos.y + s.cx);
  return CRect(it->m_pos.x, it->m_pos.y, it->m_pos.x + s.cx, it->m_pos.y + s.cy);
}

int CKTMenuBar::HitTest(int x, int y, const int* first, const int* last) {
  RECT client{0, 0, 0, 0};
  ::GetClientRect(m_hWnd, &client);
  // first and last are optional, inclusive bounds on the items searched; null means the start or
  // end of the list. The lowest matching index is returned, or -1 for a point outside the client
  // area or between items.
  const POINT p{x, y};
  if (!PtInRect(&client, p)) return -1;
  const int from = first ? *first : 0;
  const int to = last ? *last : static_cast<int>(m_items.size()) - 1;
  for (int i = from; i <= to && i < static_cast<int>(m_items.size()); ++i)
    if (IsVisibleItem(i) && GetItemRect(i).PtInRect(p)) return i;
  return -1;
}

// ---- Painting ---------------------------------------------------------------

void CKTMenuBar::OnPaint() {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(m_hWnd, &ps);
  CDC* target = CDC::FromHandle(hdc);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  CRect shade;
  const bool shading =
      m_nOpenItem >= 0 && m_hOpenPopup && ktAfxData->m_bFlatLook && ktAfxData->m_bMenuShadows;
  if (shading) {
    // The shadow reaches 4 pixels past the open item on the right and below. InvalidateItem adds
    // the same 4, so the two have to change together or traces of the shadow stay behind.
    shade = GetItemRect(m_nOpenItem);
    shade.right += 4;
    shade.bottom += 4;
  }
  {
    // The inner block ends the memory DC's life before EndPaint gives up the DC it was made for.
    CKTMemDC dc(target, CRect(client), GetBackColor());
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i)
      if (IsVisibleItem(i)) m_items[static_cast<size_t>(i)]->Draw(&dc);
    if (shading) DarkenShadowEdges(&dc, shade, 100);
  }
  EndPaint(m_hWnd, &ps);
}

void CKTMenuBar::DrawItem(CDC* dc, int item) {
  auto* button = dynamic_cast<CKTMenuBarButton*>(m_items[static_cast<size_t>(item)].get());
  // The icon and MDI buttons are not text buttons and leave here.
  if (!button) return;
  CKTGlobalData& g = KTGlobalData();
  HDC hdc = dc->m_hDC;
  const BOOL floating = IsFloating();
  const DWORD side = floating ? CBRS_ALIGN_TOP : (m_dwStyle & CBRS_ALIGN_ANY);
  const BOOL horizontal = floating || (side & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) || side == 0;
  CRect r = GetItemRect(item);
  // The hot look needs an active frame. The open look is nested in it, so an open item that is not
  // hot gets no border or fill.
  const bool hot = item == m_nHotItem && m_bFrameActive;
  const bool open = m_nOpenItem == item && m_hOpenPopup;
  // The fonts and colours set below belong to the caller's DC or are shared, so they are put back
  // at the end rather than left selected.
  const int saved = SaveDC(hdc);
  CRect text = r;
  if (hot) {
    if (g.m_bFlatLook) {
      HBRUSH border = CreateSolidBrush(open ? g.m_clrFlatBorder : g.m_clrHighlight);
      FrameRect(hdc, &r, border);
      DeleteObject(border);
      if (open) {
        // The side facing the popup stays open.
        CRect inside;
        switch (side) {
          case CBRS_ALIGN_LEFT:
            inside = CRect(r.left + 1, r.top + 1, r.right, r.bottom - 1);
            break;
          case CBRS_ALIGN_RIGHT:
            inside = CRect(r.left, r.top + 1, r.right - 1, r.bottom - 1);
            break;
          case CBRS_ALIGN_BOTTOM:
            inside = CRect(r.left + 1, r.top, r.right - 1, r.bottom - 1);
            break;
          default:
            inside = CRect(r.left + 1, r.top + 1, r.right - 1, r.bottom);
            break;
        }
        FillSolidRect(hdc, &inside, g.m_clrFlatFace);
      } else {
        CRect inside(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
        FillSolidRect(hdc, &inside, g.m_clrFlatHot);
      }
    } else if (open) {
      Draw3dRect(hdc, r.left, r.top, r.Width(), r.Height(), g.m_clrBtnShadow, g.m_clrBtnHilite);
      text.OffsetRect(1, 1);
    } else {
      Draw3dRect(hdc, r.left, r.top, r.Width(), r.Height(), g.m_clrBtnHilite, g.m_clrBtnShadow);
    }
  }
  SetTextColor(hdc, m_bFrameActive ? g.m_clrMenuText : g.m_clrGrayText);
  SetBkMode(hdc, TRANSPARENT);
  CString label = button->m_strText;
  const bool showMnemonics = m_bKeyboardCues || ktShowMnemonics;
  if (horizontal) {
    // Horizontal text keeps to the item's own rectangle, pressed or not.
    SelectObject(hdc, static_cast<HFONT>(g.m_font));
    if (!showMnemonics) StripMenuMnemonics(label);
    RECT tr = r;
    DrawText(hdc, label, label.GetLength(), &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  } else {
    // Rotated text follows the pressed button's move.
    const CRect at = text;
    SelectObject(hdc, static_cast<HFONT>(g.m_fontVert270));
    CString plain = label;
    StripMenuMnemonics(plain);
    SIZE size{};
    GetTextExtentPoint32(hdc, plain, plain.GetLength(), &size);
    // The text's length runs down the item and its height across. In an item 20 by 60, a text 40
    // long and 14 high gets margins of 3 and 10.
    int mx = (at.Width() - size.cy) / 2, my = (at.Height() - size.cx) / 2;
    if (mx < 0) mx = 1;
    if (my < 0) my = 1;
    // The rotated font draws leftwards from its origin, so the rectangle starts at the item's
    // right edge and lies outside it. DT_NOCLIP is what keeps the text visible.
    RECT tr{at.right, at.top + my, at.right + at.Width() - 2 * mx, at.bottom - my};
    DrawText(hdc, plain, plain.GetLength(), &tr, DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
    const int amp = label.Find('&');
    // The rotated text is drawn without prefixes, so the underline is painted by hand as a line
    // one pixel wide. For "E&dit" it starts below the E, at that letter's measured width, and is
    // as long as the d.
    if (showMnemonics && button->m_cMnemonic && amp >= 0) {
      CString before = label.Left(amp);
      StripMenuMnemonics(before);
      SIZE lead{}, letter{};
      GetTextExtentPoint32(hdc, before, before.GetLength(), &lead);
      const char mnemonic[2] = {button->m_cMnemonic, 0};
      GetTextExtentPoint32(hdc, mnemonic, 1, &letter);
      FillSolidRect(hdc, at.right + 1 - size.cy, at.top + my + lead.cx, 1, letter.cx,
                    m_bFrameActive ? g.m_clrMenuText : g.m_clrGrayText);
    }
  }
  RestoreDC(hdc, saved);
}

int CKTMenuBar::MDIButtonGlyph(int item) const {
  const auto* button = dynamic_cast<const CKTMenuBarMDIButton*>(m_items[static_cast<size_t>(item)].get());
  return button ? button->m_nGlyph : -1;
}

void CKTMenuBar::DrawMDIButton(CDC* dc, const CRect& rect, int glyph, int item) {
  CKTGlobalData& g = KTGlobalData();
  HDC hdc = dc->m_hDC;
  if (m_hWndToolTip) ::SendMessage(m_hWndToolTip, TTM_POP, 0, 0);
  HWND child = GetActiveChild(nullptr);
  const LONG style = child ? GetWindowLong(child, GWL_STYLE) : 0;
  // Like a window caption, a button the child has no style for is shown greyed if the other box
  // exists, and left out if both are missing. Without a child the style is 0, so just the close
  // button is drawn.
  const bool lacksBox =
      (glyph == 1 && !(style & WS_MINIMIZEBOX)) || (glyph == 3 && !(style & WS_MAXIMIZEBOX));
  RECT r = rect;
  if (lacksBox) {
    const bool otherBox = glyph == 1 ? (style & WS_MAXIMIZEBOX) : (style & WS_MINIMIZEBOX);
    if (otherBox)
      DrawFrameControl(hdc, &r, DFC_CAPTION,
                       (glyph == 1 ? DFCS_CAPTIONMIN : DFCS_CAPTIONRESTORE) | DFCS_INACTIVE);
    return;
  }
  // While one MDI button is held down no other lights up, and the held one looks pressed only with
  // the pointer over it.
  const bool hot = item == m_nHotItem && m_nPressedMDIButton < 0;
  const bool pressed = item == m_nPressedMDIButton && m_bPointerInPressed;
  COLORREF fill = g.m_clrBtnFace, ink = m_bFrameActive ? g.m_clrMenuText : g.m_clrGrayText;
  if (hot) fill = g.m_clrFlatHot;
  if (pressed) {
    fill = g.m_clrFlatPressed;
    ink = g.m_clrFlatPressedText;
  }
  FillSolidRect(hdc, &r, fill);
  if (hot || pressed) {
    HBRUSH frame = CreateSolidBrush(g.m_clrHighlight);
    FrameRect(hdc, &r, frame);
    DeleteObject(frame);
  }
  if (g.m_bFlatLook) {
    // The glyph, two pixels thick, in the ink colour.
    const int x = rect.Width() > 10 ? rect.left + (rect.Width() - 10) / 2 : rect.left;
    // The glyph is drawn in a 10 by 10 square centred in the button: a 16 by 15 button puts it 3
    // pixels in and 2 down.
    const int y = rect.Height() > 10 ? rect.top + (rect.Height() - 10) / 2 : rect.top;
    if (glyph == 0) {
      // Each step paints one dash on either diagonal: they start at x + 1 and x + 7 and cross at x
      // + 4 when i is 3.
      for (int i = 0; i < 8; ++i) {
        FillSolidRect(hdc, x + 1 + i, y + 1 + i, 2, 1, ink);
        FillSolidRect(hdc, x + 7 - i, y + 1 + i, 2, 1, ink);
      }
    } else if (glyph == 1) {
      FillSolidRect(hdc, x + 1, y + 7, 7, 2, ink);
    } else {
      Draw3dRect(hdc, x + 3, y + 1, 6, 5, ink, ink);
      FillSolidRect(hdc, x + 3, y + 1, 6, 2, ink);
      // The front window is filled with the button's colour before it is outlined, to cover the
      // part of the rear window behind it. The rear one must therefore be drawn first.
      FillSolidRect(hdc, x + 1, y + 4, 6, 5, fill);
      Draw3dRect(hdc, x + 1, y + 4, 6, 5, ink, ink);
      FillSolidRect(hdc, x + 1, y + 4, 6, 2, ink);
    }
  } else {
    const UINT kind = glyph == 0 ? DFCS_CAPTIONCLOSE : glyph == 1 ? DFCS_CAPTIONMIN : DFCS_CAPTIONRESTORE;
    DrawFrameControl(hdc, &r, DFC_CAPTION, kind | (pressed ? DFCS_PUSHED : 0));
  }
  if (hot) ShowMDIButtonTip(m_ptLastMouse.x, m_ptLastMouse.y, glyph);
}

void CKTMenuBar::ShowMDIButtonTip(int x, int y, int type) {
  if (!(m_dwStyle & CBRS_TOOLTIPS) || !m_hWndToolTip || !IsWindow(m_hWndToolTip)) return;
  ::SendMessage(m_hWndToolTip, TTM_POP, 0, 0);
  TOOLINFO ti;
  ti.hwnd = m_hWnd;
  ti.uId = 0;
  ::SendMessage(m_hWndToolTip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  ::SendMessage(m_hWndToolTip, TTM_ACTIVATE, FALSE, 0);
  // Indexed by glyph number; glyph 2 does not exist, so its 0 leaves the tip switched off.
  const UINT ids[] = {kIdsCloseWindow, kIdsMinimizeWindow, 0, kIdsRestoreWindow};
  if (type < 0 || type > 3 || !ids[type]) return;
  CString text = LoadMenuString(ids[type]);
  ti.lpszText = const_cast<LPSTR>(text.GetString());
  ::SendMessage(m_hWndToolTip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  ::SendMessage(m_hWndToolTip, TTM_ACTIVATE, TRUE, 0);
  // The tip control reacts to mouse messages, so it is handed a made-up move at the pointer's
  // position to start the tip.
  MSG msg{};
  msg.hwnd = m_hWnd;
  msg.message = WM_MOUSEMOVE;
  msg.lParam = MAKELPARAM(x, y);
  ::SendMessage(m_hWndToolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

// Rebuilds the list of child windows at the end of the window menu each time that menu is about to
// open.
void CKTMenuBar::UpdateWindowMenu() {
  if (!IsMenu(m_hWindowMenu) || !m_hWndMDIClient) return;
  int start = -1;
  const int count = GetMenuItemCount(m_hWindowMenu);
  for (int i = 0; i < count; ++i)
    if (GetMenuItemID(m_hWindowMenu, i) >= 0xFF00u) {
      start = i;
      break;
    }
  // The separator is added only when no window entry was found. On later calls it lies before the
  // first entry, survives the removal and is not added twice.
  const bool needSeparator = start < 0;
  if (start >= 0)
    while (GetMenuItemCount(m_hWindowMenu) > start)
      RemoveMenu(m_hWindowMenu, static_cast<UINT>(start), MF_BYPOSITION);
  else
    start = GetMenuItemCount(m_hWindowMenu);
  HWND slots[9] = {};
  HWND active = reinterpret_cast<HWND>(::SendMessage(m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0));
  bool any = false;
  for (HWND child = GetWindow(m_hWndMDIClient, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    any = true;
    // Child ids count up from 0xFF00 and give the slot: 0xFF02 goes to slot 2 and is listed as
    // number 3. Sorting by slot keeps the numbers steady while the order of the windows changes.
    const int n = ::GetDlgCtrlID(child) - 0xFF00;
    if (n >= 0 && n <= 8)
      slots[n] = child;
    else if (child == active && n > 8)
      slots[8] = child;
  }
  if (!any) return;
  int pos = start;
  if (needSeparator)
    InsertMenu(m_hWindowMenu, static_cast<UINT>(pos++), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
  const int listStart = pos;
  for (int n = 0; n < 9; ++n) {
    if (!slots[n]) continue;
    char title[256] = {};
    ::GetWindowText(slots[n], title, sizeof title);
    CString text;
    text.Format("&%d  %s", n + 1, title);
    InsertMenu(m_hWindowMenu, static_cast<UINT>(pos++), MF_BYPOSITION | MF_STRING,
               static_cast<UINT_PTR>(::GetDlgCtrlID(slots[n])), text);
    if (slots[n] == active)
      CheckMenuItem(m_hWindowMenu, static_cast<UINT>(listStart + n), MF_BYPOSITION | MF_CHECKED);
  }
  if (m_bMoreWindows) {
    AppendMenu(m_hWindowMenu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m_hWindowMenu, MF_STRING, 0xFF09, LoadMenuString(kIdsMoreWindows));
  }
}

void CKTMenuBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {
  UpdateMaximizedChild(TRUE);
  // The pointer can leave the bar unnoticed, so the highlight is checked against the cursor here.
  // While the mouse is captured or a menu is tracked the hot item is not the pointer's to decide,
  // and it stays.
  if (m_nHotItem >= 0 && GetCapture() != m_hWnd && m_nMode == 0) {
    POINT p;
    GetCursorPos(&p);
    ::ScreenToClient(m_hWnd, &p);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    if (!PtInRect(&client, p)) SetHotItem(-1);
  }
  const BOOL cues = ReadKeyboardCues();
  // The setting can change while the program runs, and only a real change costs a repaint.
  if (cues != m_bKeyboardCues) {
    m_bKeyboardCues = cues;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
  }
}

void CKTMenuBar::OnBarStyleChange(DWORD oldStyle, DWORD newStyle) {
  // Floating or docking gives the items new positions, so tracking begun under the old layout is
  // dropped. Other style changes leave it alone.
  if ((oldStyle ^ newStyle) & CBRS_FLOATING) ResetTracking();
  CKTControlBar::OnBarStyleChange(oldStyle, newStyle);
}

void CKTMenuBar::InvalidateItem(int item) {
  // Accepting -1 lets the setters below pass the old and new index without checking whether either
  // names an item.
  if (!m_hWnd || item < 0) return;
  CRect r = GetItemRect(item);
  r.right += 4;
  r.bottom += 4;
  ::InvalidateRect(m_hWnd, &r, TRUE);
}

void CKTMenuBar::SetHotItem(int item) {
  if (item == m_nHotItem) return;
  // The old item is invalidated before the index changes and the new one after, so one loses the
  // highlight and the other gains it in the same paint.
  InvalidateItem(m_nHotItem);
  m_nHotItem = item;
  InvalidateItem(m_nHotItem);
}

void CKTMenuBar::SetPressedItem(int item, BOOL now) {
  if (item == m_nPressedItem) return;
  InvalidateItem(m_nPressedItem);
  m_nPressedItem = item;
  InvalidateItem(m_nPressedItem);
  // With now set the press is painted at once instead of waiting for the next paint message, which
  // a caller that goes on to block the message loop would hold up.
  if (now && m_hWnd) ::UpdateWindow(m_hWnd);
}
