/*
 * Reads and range-checks typed integers, and finds combo items by their data. Both DDV functions
 * act only while a dialog stores its input, and both end in ParseLeadingInteger, whose wide result
 * lets numbers too large for an int be seen as out of range.
 */
#include "app/dialogs/DialogUtils.h"

#include <cctype>
#include <climits>

#include "platform/controls/Controls.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/framework/FrameworkStrings.h"
#include "platform/window/Window.h"

long long ParseLeadingInteger(const char* text) {
  if (!text) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // Digits past what fits keep the value at the end of the range, so a long
  // run of digits is out of range rather than wrapped into it.
  unsigned long long magnitude = 0;
  // The negative range reaches one further, so its magnitude limit is 2^63.
  const unsigned long long limit = negative ? static_cast<unsigned long long>(LLONG_MAX) + 1 : LLONG_MAX;
  for (; *p >= '0' && *p <= '9'; ++p) {
    const unsigned digit = *p - '0';
    // Tested before multiplying, so nothing wraps. With the positive limit 9223372036854775807 and
    // magnitude 922337203685477580, a next digit 7 still fits, while 8 lowers the quotient to
    // 922337203685477579 and the value is held at the limit.
    if (magnitude > (limit - digit) / 10) {
      magnitude = limit;
      break;
    }
    magnitude = magnitude * 10 + digit;
  }
  if (!negative) return static_cast<long long>(magnitude);
  // A magnitude of 2^63 has no positive long long to negate, so LLONG_MIN is returned directly.
  return magnitude == limit ? LLONG_MIN : -static_cast<long long>(magnitude);
}

void DDV_MinMaxIntString(CDataExchange* dx, const CString& text, int minValue, int maxValue) {
  if (!dx || !dx->m_bSaveAndValidate) return;
  const long long value = ParseLeadingInteger(text.GetString());
  if (value >= minValue && value <= maxValue) return;
  const CString low = CString::Formatted("%lld", static_cast<long long>(minValue));
  const CString high = CString::Formatted("%lld", static_cast<long long>(maxValue));
  AfxMessageBox(AfxFormatFrameworkString(AFX_IDP_PARSE_INT_RANGE, low, high), MB_OK | MB_ICONEXCLAMATION);
  dx->Fail();
}

// A missing control or window counts as empty text, which reads as 0: it passes a range of 0 to 10
// but fails 1 to 10.
void DDV_MinMaxIntControl(CDataExchange* dx, CWnd* control, int minValue, int maxValue) {
  if (!dx || !dx->m_bSaveAndValidate) return;
  const CString text = control && control->m_hWnd ? GetWindowTextString(control->m_hWnd) : CString();
  DDV_MinMaxIntString(dx, text, minValue, maxValue);
}

// Item data of -1 cannot be told from no selection, so lists read this way should not use it.
int GetComboSelItemData(HWND box) {
  if (!box) return -1;
  const LRESULT sel = ::SendMessage(box, CB_GETCURSEL, 0, 0);
  if (sel < 0) return -1;
  return static_cast<int>(::SendMessage(box, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
}

int SelectComboItemByData(HWND box, int data) {
  if (!box) return -1;
  const int count = static_cast<int>(::SendMessage(box, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    if (static_cast<int>(::SendMessage(box, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == data) {
      ::SendMessage(box, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return i;
    }
  }
  return -1;
}
