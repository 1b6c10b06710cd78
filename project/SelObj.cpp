/*
 * Holds a selection's address, name and numbers as plain values, checking address and name on the
 * way in. The fields can also be written directly, so reads of the name go through NameLength, and
 * a name SetName could not have made reads as empty.
 */
#include "project/SelObj.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CSelObj, CObject)

namespace {
bool ValidDevice(int code, int box) { return code >= 0 && code <= 255 && box >= 0 && box <= 65535; }
}  // namespace

bool CSelObj::SetDevice(int code, int box) {
  if (!ValidDevice(code, box)) return false;
  m_nDeviceCode = code;
  m_nBox = box;
  return true;
}

bool CSelObj::GetDevice(int* code, int* box) const {
  if (code) *code = m_nDeviceCode;
  if (box) *box = m_nBox;
  return true;
}

bool CSelObj::SetName(const char* name) {
  if (!name) return false;
  // Looks at 127 bytes at most: 126 characters pass, a longer name gives 127 and is refused with
  // the old one kept.
  size_t length = strnlen(name, kMaxName + 1);
  if (length > static_cast<size_t>(kMaxName)) return false;
  std::memcpy(m_szName, name, length);
  m_szName[length] = '\0';
  return true;
}

int CSelObj::NameLength() const {
  // A field without a terminator gives 128, which returns -1 as 127 does.
  size_t length = strnlen(m_szName, kNameSize);
  return length > static_cast<size_t>(kMaxName) ? -1 : static_cast<int>(length);
}

int CSelObj::GetName(char* buffer) const { return GetName(buffer, kNameSize); }

int CSelObj::GetName(char* buffer, size_t size) const {
  if (!buffer) return 0;
  int length = NameLength();
  if (length <= 0 || static_cast<size_t>(length) >= size) return 0;
  std::memcpy(buffer, m_szName, static_cast<size_t>(length) + 1);
  return length;
}

CString CSelObj::GetNameString() const {
  int length = NameLength();
  return length > 0 ? CString(m_szName, length) : CString();
}

bool CSelObj::Copy(const CSelObj* other) {
  if (!other || !ValidDevice(other->m_nDeviceCode, other->m_nBox)) return false;
  m_nDeviceCode = other->m_nDeviceCode;
  m_nBox = other->m_nBox;
  m_nKind = other->m_nKind;
  // An unreadable name arrives empty, so at most 127 bytes are written, terminator included.
  CString name = other->GetNameString();
  std::memcpy(m_szName, name.GetString(), static_cast<size_t>(name.GetLength()) + 1);
  m_nBoard = other->m_nBoard;
  m_nIndex = other->m_nIndex;
  return true;
}

bool CSelObj::IsEqual(const CSelObj* other) const {
  if (!other) return false;
  // Bytes after the terminator do not count, and an unreadable name equals an empty one.
  return m_nDeviceCode == other->m_nDeviceCode && m_nBox == other->m_nBox && m_nKind == other->m_nKind &&
         GetNameString() == other->GetNameString() && m_nBoard == other->m_nBoard && m_nIndex == other->m_nIndex;
}
