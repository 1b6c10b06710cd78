// The toolkit's store of persistent values. It writes where the application's
// profile functions do (HKEY_CURRENT_USER\Software\<registry key>\<profile
// name>\<section>), or into an INI file when the toolkit settings name one.
// A store lives for one save or restore and keeps no key open between calls.
#pragma once

#include <cstring>
#include <map>
#include <type_traits>

#include "platform/base/Collections.h"
#include "platform/base/String.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"

class CKTProfileStore {
 public:
  explicit CKTProfileStore(HKEY root);
  virtual ~CKTProfileStore() = default;
  CKTProfileStore(const CKTProfileStore&) = delete;
  CKTProfileStore& operator=(const CKTProfileStore&) = delete;

  // Open keys that the caller closes; null on any failure.
  virtual HKEY GetAppRegistryKey();
  virtual HKEY GetSectionKey(LPCTSTR section);

  int GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue);
  BOOL WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value);
  CString GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue = nullptr);
  // A null entry removes the section, a null text the entry.
  BOOL WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR text);
  // The block is allocated with new[] and handed to the caller, who frees it with delete[].
  BOOL GetProfileBinary(LPCTSTR section, LPCTSTR entry, BYTE** data, UINT* bytes);
  BOOL WriteProfileBinary(LPCTSTR section, LPCTSTR entry, const BYTE* data, UINT bytes);

  // One object of 4, 8 or 16 bytes: 4 bytes go in as REG_DWORD, the others as REG_BINARY.
  template <class T>
  BOOL WriteProfileValue(LPCTSTR section, LPCTSTR entry, const T& value) {
    static_assert(std::is_trivially_copyable_v<T> && (sizeof(T) == 4 || sizeof(T) == 8 || sizeof(T) == 16));
    return WriteObject(section, entry, &value, sizeof(T));
  }
  // FALSE, the object untouched, when the value is missing, empty or not of the object's size.
  template <class T>
  BOOL GetProfileValue(LPCTSTR section, LPCTSTR entry, T* value) {
    static_assert(std::is_trivially_copyable_v<T> && (sizeof(T) == 4 || sizeof(T) == 8 || sizeof(T) == 16));
    return ReadObject(section, entry, value, sizeof(T));
  }

  // Registry only.
  int EnumProfileKeys(LPCTSTR section, CStringArray& keys);
  int EnumProfileValues(LPCTSTR section, std::map<CString, DWORD>* types, CStringArray* names);
  BOOL DeleteProfileKey(LPCTSTR section, LPCTSTR subKey);
  BOOL DeleteProfileValue(LPCTSTR section, LPCTSTR entry);

  // The INI text of a byte block: per byte 'A' + low nibble, then 'A' + high nibble.
  static CString EncodeLetterPairs(const BYTE* data, UINT bytes);
  // Decodes pairs back (an odd last letter is ignored); returns the byte count.
  static UINT DecodeLetterPairs(const CString& text, BYTE* out, UINT capacity);

 private:
  bool UsesIni() const { return !m_iniFile.IsEmpty(); }
  BOOL WriteObject(LPCTSTR section, LPCTSTR entry, const void* data, UINT bytes);
  BOOL ReadObject(LPCTSTR section, LPCTSTR entry, void* data, UINT bytes);

  HKEY m_root;
  CString m_iniFile;
  CProfile* m_app;
};
