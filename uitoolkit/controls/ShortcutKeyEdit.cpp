/*
 * Records a key combination by taking key messages before the edit control sees them and showing
 * the result as its text. Modifiers follow their own down and up messages until another key goes
 * down and completes the combination. From then on it is held, and GetShortcutKey, which fails
 * before that, gives it out.
 */
#include "uitoolkit/controls/ShortcutKeyEdit.h"

#include "uitoolkit/controls/ShortcutTable.h"

CKTShortcutKeyEdit::CKTShortcutKeyEdit() = default;
CKTShortcutKeyEdit::~CKTShortcutKeyEdit() = default;

BOOL CKTShortcutKeyEdit::GetShortcutKey(WORD* key, BOOL* ctrl, BOOL* alt, BOOL* shift) const {
  if (!m_bComplete) return FALSE;
  if (key) *key = m_wKey;
  if (ctrl) *ctrl = m_bCtrl;
  if (alt) *alt = m_bAlt;
  if (shift) *shift = m_bShift;
  return TRUE;
}

void CKTShortcutKeyEdit::ResetShortcutKey() {
  m_wKey = 0;
  m_bShift = m_bCtrl = m_bAlt = FALSE;
  m_bComplete = FALSE;
  if (m_hWnd) SetWindowText("");
}

CString CKTShortcutKeyEdit::GetShortcutText() const {
  CString text;
  auto part = [&text](const char* piece) {
    if (!text.IsEmpty()) text += "+";
    text += piece;
  };
  if (m_bCtrl) part("Ctrl");
  if (m_bAlt) part("Alt");
  if (m_bShift) part("Shift");
  const CString name = CKTShortcutTable::GetKeyName(m_wKey);
  // With only modifiers held the key name is empty, so the text ends in a plus sign, as in
  // "Ctrl+".
  if (!text.IsEmpty()) text += "+";
  text += name;
  return text;
}

void CKTShortcutKeyEdit::ShowText() {
  if (m_hWnd) SetWindowText(GetShortcutText());
}

BOOL CKTShortcutKeyEdit::PreTranslateMessage(MSG* msg) {
  if (msg->hwnd != m_hWnd) return CWnd::PreTranslateMessage(msg);
  const bool down = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  const bool up = msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
  if (!down && !up) return CWnd::PreTranslateMessage(msg);
  // Bit 29 of a key message's lParam tells whether Alt is down.
  const bool altHeld = (static_cast<DWORD>(msg->lParam) & (1U << 29)) != 0;
  if (down && !altHeld && m_bComplete) ResetShortcutKey();
  // Releases after completion end here, so letting go of Ctrl does not take it out of the
  // combination.
  if (m_bComplete) {
    ShowText();
    return TRUE;
  }
  switch (static_cast<int>(msg->wParam)) {
    case VK_SHIFT:
      m_bShift = down;
      break;
    case VK_CONTROL:
      m_bCtrl = down;
      break;
    case VK_MENU:
      m_bAlt = down;
      break;
    default:
      m_wKey = static_cast<WORD>(msg->wParam);
      if (down) m_bComplete = TRUE;
      break;
  }
  ShowText();
  return TRUE;
}
