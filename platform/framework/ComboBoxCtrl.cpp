/*
 * Creates the combo box window and copies a list string out through a buffer sized by asking its
 * length first.
 */
#include "platform/framework/ComboBoxCtrl.h"

#include <vector>

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  RegisterStandardControls();
  return CWnd::Create(WC_COMBOBOX, nullptr, style, rect, parent, id);
}

void CComboBox::GetLBText(int index, CString& out) const {
  const int length = static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index)));
  if (length < 0) {
    out.Empty();
    return;
  }
  // The length leaves out the terminating null, hence the extra byte.
  std::vector<char> buffer(static_cast<size_t>(length) + 1, 0);
  SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
  out = buffer.data();
}
