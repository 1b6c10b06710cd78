/*
 * Runs a one-line edit window over a grid cell and reports its text when the edit ends. A key that
 * ends the edit is only noted before the focus goes to the parent; losing the focus then runs
 * EndEdit, which sends the notice and closes the window, so keys and clicks elsewhere end the edit
 * the same way. CancelEdit skips the notice by setting a flag before it destroys the window.
 */
#include "grid/InPlaceEdit.h"
#include "grid/InPlaceKeys.h"

#include <algorithm>

#include "grid/GridCtrl.h"

using inplace::CtrlHeld;
using inplace::IsNavigationKey;

namespace {
// One edit box is open at a time; its end must not run again while the
// close it sends takes the focus away once more.
bool g_inEndEdit = false;
}  // namespace

BEGIN_MESSAGE_MAP(CInPlaceEdit, CWnd)
ON_WM_CHAR()
ON_WM_KEYDOWN()
ON_WM_KILLFOCUS()
ON_MESSAGE(WM_GETDLGCODE, &CInPlaceEdit::OnGetDlgCode)
ON_MESSAGE(WM_GRIDEDITOR_CANCEL, &CInPlaceEdit::OnCancel)
END_MESSAGE_MAP()

CInPlaceEdit::CInPlaceEdit(CWnd* parent, const RECT& rect, DWORD style, UINT id, int row, int col,
                           const CString& initText, UINT firstChar)
    : m_nRow(row), m_nColumn(col), m_sInitText(initText), m_bExitOnArrows(firstChar != VK_LBUTTON), m_Rect(rect) {
  const DWORD all = style | WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
  // On failure m_hWnd stays null, which is how OpenInPlaceEdit learns of it.
  if (!Create(WC_EDIT, "", all, rect, parent, id)) return;
  SetFont(parent->GetFont());
  SetWindowText(initText);
  SetFocus();
  const int len = initText.GetLength();
  switch (firstChar) {
    case VK_LBUTTON:
    case VK_RETURN:
      SendMessage(EM_SETSEL, static_cast<WPARAM>(len), len);
      return;
    case VK_BACK:
      // The caret must stand at the end before the Backspace is sent, so that it removes the last
      // character: "abc" becomes "ab".
      SendMessage(EM_SETSEL, static_cast<WPARAM>(len), len);
      SendMessage(WM_CHAR, firstChar, 0);
      return;
    default:
      break;
  }
  // With the whole text selected, the character sent below replaces it: "abc" opened with "x"
  // becomes "x".
  SendMessage(EM_SETSEL, 0, -1);
  if (firstChar == VK_TAB || (firstChar >= static_cast<UINT>(VK_SPACE) && firstChar <= static_cast<UINT>(VK_DOWN)))
    return;
  // The key that opened the box goes in now: posted, it would come after
  // keys the user typed on quickly that are already waiting.
  SendMessage(firstChar > 127 ? WM_IME_CHAR : WM_CHAR, firstChar, 0);
}

BOOL CInPlaceEdit::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_SYSCHAR) return TRUE;
  return CWnd::PreTranslateMessage(msg);
}

LRESULT CInPlaceEdit::OnGetDlgCode(WPARAM, LPARAM) {
  // Keeps Tab, Enter, Escape and the arrows coming to the box when a dialog would use them itself.
  return DLGC_WANTALLKEYS;
}

void CInPlaceEdit::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  // In a box opened by a mouse click these keys move within the text and leave it only with Ctrl;
  // in one opened by a key they leave at once.
  if (IsNavigationKey(key) && (m_bExitOnArrows || CtrlHeld())) {
    // Noted before the focus moves, because SetFocus runs OnKillFocus and EndEdit before it
    // returns. The box may be deleted by then, so no member is touched afterwards.
    m_nLastChar = key;
    GetParent()->SetFocus();
    return;
  }
  (void)repeat;
  (void)flags;
  Default();
}

void CInPlaceEdit::OnChar(UINT ch, UINT, UINT) {
  if (ch == VK_TAB || ch == VK_RETURN) {
    m_nLastChar = ch;
    GetParent()->SetFocus();
    return;
  }
  if (ch == VK_ESCAPE) {
    // Escape still sends the notice, but with the opening text put back and VK_ESCAPE as the key.
    SetWindowText(m_sInitText);
    m_nLastChar = ch;
    GetParent()->SetFocus();
    return;
  }
  // The edit control has to take the character first, or Grow would measure the text without it.
  Default();
  Grow();
}

void CInPlaceEdit::Grow() {
  CString text = GetWindowText() + "  ";
  HDC dc = ::GetDC(m_hWnd);
  if (!dc) return;
  HGDIOBJ old = SelectObject(dc, GetFont());
  SIZE size{0, 0};
  GetTextExtentPoint32(dc, text.GetString(), text.GetLength(), &size);
  SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  if (size.cx <= m_Rect.right - m_Rect.left) return;
  RECT parentRect;
  GetParent()->GetClientRect(&parentRect);
  // A box from 10 to 60 whose text needs 120 would reach 130; a parent client area ending at 100
  // stops it there.
  m_Rect.right = std::min<LONG>(m_Rect.left + size.cx, parentRect.right);
  MoveWindow(m_Rect);
}

void CInPlaceEdit::OnKillFocus(CWnd*) {
  Default();
  EndEdit();
}

void CInPlaceEdit::EndEdit() {
  if (g_inEndEdit || m_bCancelled) return;
  g_inEndEdit = true;
  // The owner may close the box while it handles the notice, and closing
  // deletes it: after the notice only the handle kept here is used.
  const HWND self = m_hWnd;
  {
    GridDispInfo info;
    info.hdr.hwndFrom = m_hWnd;
    info.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    info.hdr.code = static_cast<UINT>(GridNotifyEndEdit);
    info.item.mask = GVIF_TEXT | GVIF_PARAM;
    info.item.row = m_nRow;
    info.item.col = m_nColumn;
    // Still 0 when no ending key was pressed, for example after a click elsewhere.
    info.item.lParam = static_cast<LPARAM>(m_nLastChar);
    info.item.strText = GetWindowText();
    CWnd* owner = GetOwner();
    if (!owner) owner = GetParent();
    if (owner && owner->m_hWnd) owner->SendMessage(WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
  }
  // Sent rather than posted, so that the closing happens while the guard is still set.
  if (self && ::IsWindow(self)) ::SendMessage(self, WM_CLOSE, 0, 0);
  g_inEndEdit = false;
}

LRESULT CInPlaceEdit::OnCancel(WPARAM, LPARAM) {
  CancelEdit();
  return 0;
}

void CInPlaceEdit::CancelEdit() {
  // Set first, because destroying a window that has the focus brings OnKillFocus, which would
  // otherwise report the edit.
  m_bCancelled = true;
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

HWND OpenInPlaceEdit(CGridCtrl* grid, RECT rect, DWORD style, UINT id, int row, int col, const CString& text,
                     UINT firstChar) {
  auto* edit = new CInPlaceEdit(grid, rect, style, id, row, col, text, firstChar);
  if (!edit->m_hWnd) {
    delete edit;
    return nullptr;
  }
  // The object now belongs to its window and is deleted in PostNcDestroy; the caller holds just
  // the handle.
  return edit->m_hWnd;
}
