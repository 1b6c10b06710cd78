// One IR code of a model: its number, name, lead delay and code words, with
// the canonical hex text kept beside the words.
#pragma once

#include "platform/base/Collections.h"
#include "platform/base/Object.h"
#include "platform/base/String.h"

class CTPDIROperation : public CObject {
  DECLARE_DYNAMIC(CTPDIROperation)

 public:
  CTPDIROperation(int id, int number, const char* name);
  ~CTPDIROperation() override = default;

  CString GetName() const { return m_strName; }
  void SetName(const char* name) { m_strName = name; }

  // Replaces the words with those parsed from the text; null or blank text gives none.
  void SetCodeFromHex(const char* text);
  // Appends words built from big-endian byte pairs; an odd last byte is a high byte.
  void SetCodeBytes(const BYTE* data, int length);
  // Writes every word high byte first; out must hold GetCodeByteCount() bytes.
  void GetCodeBytes(BYTE* out) const;
  int GetCodeByteCount() const { return static_cast<int>(m_Code.GetSize()) * 2; }
  void UpdateHexText();

  // Same name, same code text and same lead delay; number and id do not count.
  bool IsEqual(const CTPDIROperation& other) const;

  int m_nId;
  int m_nNumber;
  CString m_strName;
  CString m_strHex;
  WORD m_wLeadDelay = 0;
  CWordArray m_Code;
};
