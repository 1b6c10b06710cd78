// The toolbar's drop-down buttons: a button opens a menu, the colour picker
// (with a colour bar on the button showing the current colour) or tells its
// owner, and looks dropped while that is open.
#include "uitoolkit/bars/ToolBar.h"
#include "uitoolkit/bars/ToolBarPainter.h"
#include "uitoolkit/controls/ColorCellPopup.h"
#include "uitoolkit/menus/MenuState.h"
#include "uitoolkit/menus/PopupMenu.h"

namespace {

// A negative index means that no button is dropped, as when the command has no button in the bar;
// the painter is then not told anything.
void TellPainterClosed(CKTToolBar* bar, int index) {
  if (index < 0) return;
  if (CKTToolBarPainter* painter = GetTheme()->GetToolBarPainter()) painter->OnDropDownClosed(bar, index);
}

}  // namespace

// Null means either that the command is unknown or that its button has no drop-down yet. Nothing
// is created here, unlike in GetDropDownEntry.
CKTToolBarDropDown* CKTToolBar::FindDropDownEntry(UINT id) {
  CKTToolBarButtonEntry* e = FindInitialButton(id);
  return e ? e->m_pDropDown : nullptr;
}

// Finds the drop-down record of a command or makes one, so callers can use the result without a
// null test. The drop-down style has to be in two places: in the stored record, and in the live
// button when the bar holds one.
CKTToolBarDropDown* CKTToolBar::GetDropDownEntry(UINT id, BOOL arrows) {
  CKTToolBarButtonEntry* e = FindInitialButton(id);
  CKTToolBarDropDown* entry = e ? e->m_pDropDown : nullptr;
  if (!entry) {
    entry = new CKTToolBarDropDown;
    if (e) {
      e->m_pDropDown = entry;
      // Marks this record as the owner. CopyHiddenButtonsTo hands the same pointer to another bar
      // with this flag at 0.
      e->m_bOwnsDropDown = 1;
      e->m_button.fsStyle |= TBSTYLE_DROPDOWN;
    } else {
      // A button added after loading: it gets an entry of its own to keep the drop-down.
      CKTToolBarButtonEntry added;
      added.m_button.idCommand = static_cast<int>(id);
      added.m_button.fsStyle = TBSTYLE_DROPDOWN;
      added.m_pDropDown = entry;
      m_arrInitialButtons.push_back(added);
    }
  }
  // The index is negative when the button is not in the bar now; then only the stored record
  // carries the style.
  if (const int index = CommandToIndex(id); index >= 0) {
    TBBUTTON button;
    GetButton(index, &button);
    if (!(button.fsStyle & TBSTYLE_DROPDOWN)) {
      button.fsStyle |= TBSTYLE_DROPDOWN;
      SetButton(index, &button);
      // The style can change the button's width, so the rows have to be worked out again.
      m_bDelayedLayout = TRUE;
    }
  }
  // FALSE does not take arrows away that an earlier call switched on; the style belongs to the
  // whole bar, not to one button.
  if (arrows) SetExtendedStyle(TBSTYLE_EX_DRAWDDARROWS);
  entry->m_nCommandId = id;
  return entry;
}

// A nonzero menu id takes precedence: DropDownButton tests it before the colour flag, so a button
// given both opens the menu.
BOOL CKTToolBar::SetDropDownMenu(UINT id, UINT menuId, BOOL arrows) {
  GetDropDownEntry(id, arrows)->m_nMenuId = menuId;
  return TRUE;
}

BOOL CKTToolBar::SetDropDownColor(UINT id, COLORREF current, COLORREF defaultColor, DWORD popupStyle,
                                  BOOL colorBar, BOOL arrows) {
  CKTToolBarDropDown* entry = GetDropDownEntry(id, arrows);
  entry->m_clrCurrent = current;
  entry->m_clrDefault = defaultColor;
  entry->m_dwPopupStyle = popupStyle;
  entry->m_bColorBar = colorBar;
  entry->m_bColorPopup = TRUE;
  return TRUE;
}

// The picker object can outlast its window, so the pointer alone does not show that a picker is
// open.
CKTColorCellPopup* CKTToolBar::GetOpenColorPopup() const {
  return m_pColorPopup && m_pColorPopup->m_hWnd ? m_pColorPopup : nullptr;
}

// The member is cleared before the window is destroyed, so code reached from DestroyWindow already
// finds no picker.
void CKTToolBar::DeleteColorPopup() {
  CKTColorCellPopup* popup = m_pColorPopup;
  m_pColorPopup = nullptr;
  if (!popup) return;
  if (popup->m_hWnd) popup->DestroyWindow();
  delete popup;
}

LRESULT CKTToolBar::OnDropDownNotify(NMTOOLBAR* notify) {
  const auto id = static_cast<UINT>(notify->iItem);
  CRect screen(0, 0, 0, 0);
  // TB_GETRECT takes the command id, not the index, and iItem of this notification is that id.
  SendMessage(TB_GETRECT, id, reinterpret_cast<LPARAM>(&screen));
  ClientToScreen(&screen);
  // The picker this button opened is still up: it stays the only one.
  if (GetOpenColorPopup() && m_nColorPopupCommand == static_cast<int>(id)) return TBDDRET_DEFAULT;
  CRect grown(0, 0, 0, 0);
  SendMessage(TB_GETRECT, id, reinterpret_cast<LPARAM>(&grown));
  ::InflateRect(&grown, 4, 4);
  ::InvalidateRect(m_hWnd, &grown, TRUE);
  DropDownButton(notify, id, screen.left, screen.top, screen.right, screen.bottom);
  return TBDDRET_DEFAULT;
}

// Takes the first that applies: no record does nothing, then menu, then colour picker, then a
// message to the owner. m_nDroppedIndex marks the dropped button meanwhile and goes back to -1
// when the drop-down ends; for the picker that happens in OnColorCloseUp.
BOOL CKTToolBar::DropDownButton(NMTOOLBAR* notify, UINT id, int left, int top, int right, int bottom) {
  CKTToolBarDropDown* entry = FindDropDownEntry(id);
  CWnd* owner = GetOwner();
  if (!owner) owner = GetParent();
  m_nDroppedIndex = CommandToIndex(id);
  CRect screen(left, top, right, bottom);
  CRect item(0, 0, 0, 0);
  if (m_nDroppedIndex >= 0) {
    GetItemRect(m_nDroppedIndex, &item);
    ClientToScreen(&item);
  }
  if (!entry) {
    m_nDroppedIndex = -1;
  } else if (entry->m_nMenuId != 0) {
    CKTPopupMenu menu;
    if (menu.LoadMenu(entry->m_nMenuId)) {
      if (CKTPopupMenu* popup = menu.GetSubMenu(0)) {
        ktMenuAttachRect = item;
        // A bar docked at a side drops its menus as one at the top does.
        UINT side = m_dwStyle & CBRS_ALIGN_ANY;
        if (side & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) side = (side & ~CBRS_ORIENT_VERT) | CBRS_ALIGN_TOP;
        ktMenuAttachSide = side;
        popup->TrackPopupMenu(TPM_VERTICAL, screen.left, screen.bottom, owner, &screen, TRUE);
      }
    }
    // A command run from the menu may have destroyed the bar's window, so the handle is tested
    // again before the painter is called.
    if (m_hWnd) {
      TellPainterClosed(this, m_nDroppedIndex);
      m_nDroppedIndex = -1;
    }
  } else if (entry->m_bColorPopup) {
    DeleteColorPopup();
    ktMenuAttachRect = item;
    ktMenuAttachSide = m_dwStyle & CBRS_ALIGN_ANY;
    // Has to be set before CreateColorPopup, which passes it to the picker as its command.
    m_nColorPopupCommand = static_cast<int>(id);
    m_pColorPopup = CreateColorPopup(entry, screen);
    // The dropped look stays until the picker closes.
  } else {
    // The rectangle is a local variable and its address is good only during this call; an owner
    // that needs it later must copy it.
    if (owner)
      owner->SendMessage(WM_KTTB_DROPDOWN, reinterpret_cast<WPARAM>(notify), reinterpret_cast<LPARAM>(&screen));
    if (!m_hWnd) return TRUE;
    TellPainterClosed(this, m_nDroppedIndex);
    m_nDroppedIndex = -1;
    // With the mouse button still down, the bar takes the capture so that the release reaches it,
    // and the flag records that it did so.
    if (GetKeyState(VK_LBUTTON) < 0) {
      ::SetCapture(m_hWnd);
      m_bCaptureAfterDropDown = 1;
    }
  }
  if (m_hWnd) RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  return TRUE;
}

CKTColorCellPopup* CKTToolBar::CreateColorPopup(CKTToolBarDropDown* entry, CRect screenRect) {
  auto* popup = new CKTColorCellPopup(FALSE, m_nColorPopupCommand);
  if (!popup->Create(&screenRect, this, entry->m_dwPopupStyle, entry->m_clrCurrent, entry->m_clrDefault)) {
    delete popup;
    // Without a picker no close-up message will come, so the dropped state is undone here.
    m_nColorPopupCommand = -1;
    TellPainterClosed(this, m_nDroppedIndex);
    m_nDroppedIndex = -1;
    return nullptr;
  }
  return popup;
}

// The new colour is stored first, so the owner's handler already finds it in the record. A command
// without a record is still passed on.
LRESULT CKTToolBar::OnColorSelChange(WPARAM color, LPARAM command) {
  if (CKTToolBarDropDown* entry = FindDropDownEntry(static_cast<UINT>(command))) {
    entry->m_clrCurrent = static_cast<COLORREF>(color);
    Invalidate(TRUE);
  }
  CWnd* owner = GetOwner();
  if (!owner) owner = GetParent();
  return owner ? owner->SendMessage(WM_KTCOLOR_SELCHANGE, color, command) : 0;
}

LRESULT CKTToolBar::OnColorCloseUp(WPARAM color, LPARAM command) {
  // The painter needs the index, so it is told before the reset; the owner hears last and finds
  // the bar with nothing dropped. The picker object itself stays until DeleteColorPopup.
  TellPainterClosed(this, m_nDroppedIndex);
  m_nColorPopupCommand = -1;
  m_nDroppedIndex = -1;
  CWnd* owner = GetOwner();
  if (!owner) owner = GetParent();
  return owner ? owner->SendMessage(WM_KTCOLOR_CLOSEUP, color, command) : 0;
}
