// The application profile: values under
// HKEY_CURRENT_USER\Software\<registry key>\<profile name>\<section>, and the
// private-profile (INI file) functions.
#pragma once

#include <vector>

#include "platform/base/String.h"

class CProfile {
 public:
  CProfile() = default;
  virtual ~CProfile() = default;

  // "Software\<company>\<profile name>" becomes the root of the profile.
  void SetRegistryKey(const char* company);
  void SetProfileName(const char* name);
  CString GetRegistryKey() const { return m_registryKey; }
  CString GetProfileName() const { return m_profileName; }

  // Integers are stored as REG_DWORD and read back unsigned.
  UINT GetProfileInt(const char* section, const char* entry, int defaultValue) const;
  BOOL WriteProfileInt(const char* section, const char* entry, int value);
  CString GetProfileString(const char* section, const char* entry, const char* defaultValue = nullptr) const;
  // A null entry deletes the whole section; a null value deletes the entry.
  BOOL WriteProfileString(const char* section, const char* entry, const char* value);
  // False (and data empty) when the value is missing or not binary.
  BOOL GetProfileBinary(const char* section, const char* entry, std::vector<BYTE>& data) const;
  BOOL WriteProfileBinary(const char* section, const char* entry, const BYTE* data, UINT bytes);

  // The open key of the profile root or of one section (created when missing);
  // the caller closes it with RegCloseKey. Null when no registry key is set.
  HKEY GetAppRegistryKey() const;
  HKEY GetSectionKey(const char* section) const;

 private:
  CString m_registryKey;
  CString m_profileName;
};

// The application's profile, which settings objects read and write through.
CProfile* AfxGetProfile();
void AfxSetProfile(CProfile* profile);

// Private profiles (INI files). A null key deletes the section; a null value deletes the key.
DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                              DWORD size, const char* fileName);
CString GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                const char* fileName);
UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* fileName);
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName);
