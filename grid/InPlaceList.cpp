#include "grid/InPlaceList.h"
#include "grid/InPlaceKeys.h"

#include <algorithm>
#include <string>

#include "platform/gdi/SystemTables.h"

using inplace::CtrlHeld;
using inplace::IsNavigationKey;
using inplace::kComboEditField;

namespace {

constexpr int kMostDropWidth = 200;

// The keys a combo box's edit field leaves to its combo box: they move the
// list's selection, drop or close it.
bool IsComboKey(UINT key) {
  return key == static_cast<UINT>(VK_UP) || key == static_cast<UINT>(VK_DOWN) ||
         key == static_cast<UINT>(VK_PRIOR) || key == static_cast<UINT>(VK_NEXT) ||
         key == static_cast<UINT>(VK_F1 + 3) || key == static_cast<UINT>(VK_RETURN) ||
         key == static_cast<UINT>(VK_ESCAPE);
}

}  // namespace

// ---- The edit field ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CComboEdit, CWnd)
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

BOOL CComboEdit::PreTranslateMessage(MSG* msg) {
  // Keys go straight to the field, past dialog and accelerator handling.
  if (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) {
    ::TranslateMessage(msg);
    ::DispatchMessage(msg);
    return TRUE;
  }
  if (msg->message == WM_SYSCHAR) return TRUE;
  return CWnd::PreTranslateMessage(msg);
}

void CComboEdit::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  const MSG* msg = GetCurrentMessage();
  if (IsNavigationKey(key) && CtrlHeld()) {
    GetParent()->SendMessage(WM_KEYDOWN, key, msg->lParam);
    return;
  }
  if (IsComboKey(key)) {
    GetParent()->SendMessage(WM_KEYDOWN, key, msg->lParam);
    return;
  }
  (void)repeat;
  (void)flags;
  Default();
}

void CComboEdit::OnKeyUp(UINT key, UINT, UINT) {
  if (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE) {
    GetParent()->SendMessage(WM_KEYUP, key, GetCurrentMessage()->lParam);
    return;
  }
  Default();
}

void CComboEdit::OnKillFocus(CWnd*) {
  Default();
  if (auto* list = dynamic_cast<CInPlaceList*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)))) list->EndEdit();
}

// ---- The list editor ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CInPlaceList, CWnd)
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_CONTROL_REFLECT(CBN_DROPDOWN, &CInPlaceList::OnDropdown)
ON_MESSAGE(WM_GETDLGCODE, &CInPlaceList::OnGetDlgCode)
ON_MESSAGE(WM_GRIDEDITOR_CANCEL, &CInPlaceList::OnCancel)
END_MESSAGE_MAP()

CInPlaceList::CInPlaceList(CWnd* parent, const RECT& rect, DWORD comboStyle, UINT id, int row, int col,
                           COLORREF /*textColour*/, COLORREF /*backColour*/, const std::vector<CString>& items,
                           const CString& initText, const std::vector<int>& values, int /*unused*/,
                           CInPlaceListCell* cell, UINT firstChar)
    : m_sInitText(initText), m_nRow(row), m_nCol(col), m_pCell(cell) {
  // Room for the dropped list below the cell.
  const int cellHeight = rect.bottom - rect.top;
  RECT dropped = rect;
  dropped.bottom += GetSystemMetrics(SM_CYHSCROLL) + m_nNumLines * cellHeight;
  const DWORD style = comboStyle | WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | CBS_AUTOHSCROLL | 0x8000;
  if (!Create(WC_COMBOBOX, "", style, dropped, parent, id)) return;

  for (size_t i = 0; i < items.size(); ++i) {
    const LRESULT index = SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items[i].GetString()));
    if (index >= 0 && i < values.size())
      SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(values[i]));
  }
  SetFont(parent->GetFont());
  // The closed field covers the cell exactly: the selection field's item area
  // is the cell's height less what the combo box draws around it.
  CRect closed;
  GetWindowRect(&closed);
  const auto frame = closed.Height() - static_cast<int>(SendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(-1)));
  SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), std::max(1, cellHeight - static_cast<int>(frame)));
  SendMessage(CB_SETDROPPEDWIDTH, static_cast<WPARAM>(GetCorrectDropWidth()));
  SendMessage(CB_SETHORIZONTALEXTENT, 0);

  // The first option that begins with the cell's text, else the text itself.
  if (SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(initText.GetString())) ==
      CB_ERR)
    SetWindowText(initText);
  // The option holding the cell's value, when it has one (the last match wins).
  if (m_pCell && m_pCell->GetValue() != -1) {
    const int count = static_cast<int>(SendMessage(CB_GETCOUNT));
    for (int i = 0; i < count; ++i)
      if (static_cast<int>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(i))) == m_pCell->GetValue())
        SendMessage(CB_SETCURSEL, static_cast<WPARAM>(i));
  }
  SendMessage(CB_SHOWDROPDOWN, TRUE);

  if (HWND field = ::GetDlgItem(m_hWnd, kComboEditField)) m_edit.SubclassWindow(field);
  SetFocus();
  if (!m_edit.m_hWnd) return;
  const int len = m_edit.GetWindowText().GetLength();
  switch (firstChar) {
    case VK_LBUTTON:
    case VK_RETURN:
      m_edit.SendMessage(EM_SETSEL, static_cast<WPARAM>(len), len);
      return;
    case VK_BACK:
      m_edit.SendMessage(EM_SETSEL, static_cast<WPARAM>(len), len);
      m_edit.SendMessage(WM_CHAR, firstChar, 0);
      return;
    default:
      break;
  }
  m_edit.SendMessage(EM_SETSEL, 0, -1);
  if (firstChar >= static_cast<UINT>(VK_PRIOR) && firstChar <= static_cast<UINT>(VK_DOWN)) return;
  // Typing replaces the field's text (the combo box hands characters to its field).
  m_edit.SendMessage(WM_CHAR, firstChar, 0);
}

int CInPlaceList::GetCorrectDropWidth() {
  HDC dc = ::GetDC(m_hWnd);
  if (!dc) return 0;
  HGDIOBJ old = SelectObject(dc, GetFont());
  int widest = 0;
  const int count = static_cast<int>(SendMessage(CB_GETCOUNT));
  for (int i = 0; i < count; ++i) {
    const int n = static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(i)));
    if (n < 0) continue;
    std::string text(static_cast<size_t>(n) + 1, '\0');
    SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    SIZE size{0, 0};
    GetTextExtentPoint32(dc, text.c_str(), n, &size);
    widest = std::max<int>(widest, size.cx);
  }
  SIZE zero{0, 0};
  GetTextExtentPoint32(dc, "0", 1, &zero);
  SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  return std::min(widest + GetSystemMetrics(SM_CXVSCROLL) + zero.cx, kMostDropWidth);
}

void CInPlaceList::OnDropdown() {
  SendMessage(CB_SETDROPPEDWIDTH, static_cast<WPARAM>(GetCorrectDropWidth()));
}

LRESULT CInPlaceList::OnGetDlgCode(WPARAM, LPARAM) {
  return DLGC_WANTALLKEYS;
}

void CInPlaceList::KeepDroppedChoice() {
  // Closing the list as the focus leaves would go back to the option chosen
  // before it dropped; a key that ends the edit keeps the one chosen now.
  if (!SendMessage(CB_GETDROPPEDSTATE)) return;
  const LRESULT sel = SendMessage(CB_GETCURSEL);
  SendMessage(CB_SHOWDROPDOWN, FALSE);
  if (sel >= 0) SendMessage(CB_SETCURSEL, static_cast<WPARAM>(sel));
}

void CInPlaceList::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (IsNavigationKey(key) && CtrlHeld()) {
    KeepDroppedChoice();
    m_nLastChar = key;
    GetParent()->SetFocus();
    return;
  }
  (void)repeat;
  (void)flags;
  Default();
}

void CInPlaceList::OnKeyUp(UINT key, UINT, UINT) {
  if (key == VK_ESCAPE) {
    SetWindowText(m_sInitText);
    m_nLastChar = key;
    GetParent()->SetFocus();
    return;
  }
  if (key == VK_TAB || key == VK_RETURN) {
    KeepDroppedChoice();
    m_nLastChar = key;
    GetParent()->SetFocus();
    return;
  }
  Default();
}

void CInPlaceList::EndEdit() {
  if (m_bCancelled) return;
  // The owner may close the box while it handles the notice, and closing
  // deletes it: after the notice only the handle kept here is used.
  const HWND self = m_hWnd;
  const bool exists = self && ::IsWindow(self);
  GridDispInfo info;
  info.hdr.hwndFrom = m_hWnd;
  info.hdr.idFrom = exists ? static_cast<UINT_PTR>(GetDlgCtrlID()) : 0;
  info.hdr.code = static_cast<UINT>(GridNotifyEndEdit);
  info.item.mask = GVIF_TEXT | GVIF_PARAM;
  info.item.row = m_nRow;
  info.item.col = m_nCol;
  info.item.lParam = static_cast<LPARAM>(m_nLastChar);
  if (exists) info.item.strText = GetWindowText();
  if (exists && m_pCell) {
    // Escape cancels the choice as well as the text: the cell keeps its value.
    if (m_nLastChar != static_cast<UINT>(VK_ESCAPE)) {
      const LRESULT sel = SendMessage(CB_GETCURSEL);
      m_pCell->SetValue(sel >= 0 ? static_cast<int>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(sel))) : -1);
    }
    m_pCell = nullptr;
  }
  // One report only: a second one would move the grid and open an editor again.
  if (!m_bNotified) {
    m_bNotified = true;
    CWnd* owner = exists ? GetOwner() : nullptr;
    if (!owner && exists) owner = GetParent();
    if (owner && owner->m_hWnd && ::IsWindow(owner->m_hWnd))
      owner->SendMessage(WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
  }
  if (self && ::IsWindow(self)) ::PostMessage(self, WM_CLOSE, 0, 0);
}

LRESULT CInPlaceList::OnCancel(WPARAM, LPARAM) {
  CancelEdit();
  return 0;
}

void CInPlaceList::CancelEdit() {
  m_bCancelled = true;
  m_pCell = nullptr;
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}
