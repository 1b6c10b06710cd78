#include "pageeditor/ui/TPSpinButtonCtrl.h"

#include <cstdio>

BOOL CTPSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CSpinButtonCtrl::Create(style | UDS_NOTHOUSANDS, rect, parent, id);
}

int CTPSpinButtonCtrl::GetPos32() const {
  const CWnd* buddy = GetBuddy();
  if (!buddy) return 0;
  const CString text = buddy->GetWindowText();
  int value = 0;
  return std::sscanf(text, "%d", &value) == 1 ? value : 0;
}

int CTPSpinButtonCtrl::SetPos32(int value) {
  // The 16-bit position message would read 0x8000..0xFFFE as negative and
  // clamp them to the range; the 32-bit one keeps them.
  if (value < kBuddyOnly) return static_cast<SHORT>(CSpinButtonCtrl::SetPos32(value));
  const int previous = GetPos32();
  if (CWnd* buddy = GetBuddy()) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    buddy->SetWindowText(text);
  }
  return previous;
}
