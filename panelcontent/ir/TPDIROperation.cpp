/*
 * Converts an IR code between hex text, big-endian bytes and 16-bit words. Both setters fill
 * m_Code and finish with UpdateHexText, which rebuilds m_strHex from the words. IsEqual compares
 * that text, so code that changes m_Code directly must call UpdateHexText too.
 */
#include "panelcontent/ir/TPDIROperation.h"

#include "panelcontent/ir/IROptionLists.h"

IMPLEMENT_DYNAMIC(CTPDIROperation, CObject)

CTPDIROperation::CTPDIROperation(int id, int number, const char* name)
    : m_nId(id), m_nNumber(number), m_strName(name) {}

void CTPDIROperation::SetCodeFromHex(const char* text) {
  m_Code.RemoveAll();
  if (text) {
    unsigned accumulator = 0;
    int digits = 0;
    // A space ends a short group and a fourth digit ends a full one, so "12 34567" gives the words
    // 0012, 3456 and 0007.
    for (const char* p = text; *p; ++p) {
      if (*p == ' ') {
        if (digits > 0) {
          m_Code.Add(static_cast<WORD>(accumulator));
          accumulator = 0;
          digits = 0;
        }
        continue;
      }
      // A character that is no hex digit counts as 0, as the device tools always did.
      accumulator = accumulator * 16 + static_cast<unsigned>(HexDigitValue(*p));
      if (++digits == 4) {
        m_Code.Add(static_cast<WORD>(accumulator));
        accumulator = 0;
        digits = 0;
      }
    }
    if (digits > 0) m_Code.Add(static_cast<WORD>(accumulator));
  }
  UpdateHexText();
}

void CTPDIROperation::SetCodeBytes(const BYTE* data, int length) {
  if (data && length > 0) {
    for (int i = 0; i < length; i += 2) {
      unsigned high = data[i];
      // Bytes 12 34 56 become the words 1234 and 5600.
      unsigned low = i + 1 < length ? data[i + 1] : 0;
      m_Code.Add(static_cast<WORD>(high << 8 | low));
    }
  }
  UpdateHexText();
}

void CTPDIROperation::GetCodeBytes(BYTE* out) const {
  for (WORD w : m_Code) {
    *out++ = static_cast<BYTE>(w >> 8);
    *out++ = static_cast<BYTE>(w & 0xFF);
  }
}

void CTPDIROperation::UpdateHexText() {
  std::string text;
  // Four digits and a separator for each word.
  text.reserve(m_Code.Items().size() * 5);
  static const char kDigits[] = "0123456789ABCDEF";
  for (WORD w : m_Code) {
    if (!text.empty()) text += ' ';
    // Goes from the top digit down and keeps leading zeros: 0x1A becomes "001A".
    for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(w >> shift) & 0xF];
  }
  m_strHex = CString(std::move(text));
}

bool CTPDIROperation::IsEqual(const CTPDIROperation& other) const {
  return m_strName == other.m_strName && m_strHex == other.m_strHex && m_wLeadDelay == other.m_wLeadDelay;
}
