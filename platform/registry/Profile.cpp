/*
 * Keeps an application's settings as registry values under the current user's Software key, then
 * the registry key name, the profile name and the section. Reads and writes open that chain of
 * keys afresh and close it through KeyHolder, so no handle outlives a call. SetRegistryKey and
 * SetProfileName must both come first: without either name, reads give their default or FALSE and
 * writes give FALSE.
 */
#include "platform/registry/Profile.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/registry/Registry.h"

namespace {

// Not owned. The atomic covers the pointer alone, not the names inside the profile.
std::atomic<CProfile*> g_profile{nullptr};

// Closes a key when it goes out of scope.
class KeyHolder {
 public:
  explicit KeyHolder(HKEY key) : m_key(key) {}
  ~KeyHolder() {
    if (m_key) RegCloseKey(m_key);
  }
  // A copy would close the same handle twice.
  KeyHolder(const KeyHolder&) = delete;
  KeyHolder& operator=(const KeyHolder&) = delete;
  HKEY get() const { return m_key; }
  explicit operator bool() const { return m_key != nullptr; }

 private:
  HKEY m_key;
};

// Reads a whole value of the wanted type; false when missing or of another type.
bool ReadValue(HKEY key, const char* entry, DWORD wantedType, std::vector<BYTE>& data) {
  data.clear();
  // The value may change between the size query and the read; try again then.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (RegQueryValueEx(key, entry, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != wantedType) {
      return false;
    }
    data.resize(size);
    LONG result = RegQueryValueEx(key, entry, nullptr, &type, data.data(), &size);
    // The value grew after its size was asked for; after four such tries the read counts as
    // failed.
    if (result == ERROR_MORE_DATA) continue;
    if (result != ERROR_SUCCESS || type != wantedType) break;
    // The value may also have shrunk, so the size from the second query counts.
    data.resize(size);
    return true;
  }
  data.clear();
  return false;
}

}  // namespace

void CProfile::SetRegistryKey(const char* company) { m_registryKey = company; }

void CProfile::SetProfileName(const char* name) { m_profileName = name; }

HKEY CProfile::GetAppRegistryKey() const {
  if (m_registryKey.IsEmpty() || m_profileName.IsEmpty()) return nullptr;
  HKEY software = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ | KEY_WRITE, &software) != ERROR_SUCCESS) {
    return nullptr;
  }
  // The two outer keys close on return; the application key stays open and is the caller's to
  // close.
  KeyHolder softwareKey(software);
  HKEY company = nullptr;
  if (RegCreateKeyEx(software, m_registryKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                     &company, nullptr) != ERROR_SUCCESS) {
    return nullptr;
  }
  KeyHolder companyKey(company);
  HKEY app = nullptr;
  if (RegCreateKeyEx(company, m_profileName, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                     &app, nullptr) != ERROR_SUCCESS) {
    return nullptr;
  }
  return app;
}

// Creates a missing section, so even a read can leave an empty key behind. The caller closes the
// result.
HKEY CProfile::GetSectionKey(const char* section) const {
  if (!section || !*section) return nullptr;
  KeyHolder app(GetAppRegistryKey());
  if (!app) return nullptr;
  HKEY key = nullptr;
  if (RegCreateKeyEx(app.get(), section, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &key,
                     nullptr) != ERROR_SUCCESS) {
    return nullptr;
  }
  return key;
}

// Only a four-byte REG_DWORD is an integer: text holding digits, or data of
// another size, gives the default rather than bytes that were never written.
UINT CProfile::GetProfileInt(const char* section, const char* entry, int defaultValue) const {
  KeyHolder key(GetSectionKey(section));
  std::vector<BYTE> data;
  if (!key || !entry || !ReadValue(key.get(), entry, REG_DWORD, data) || data.size() != 4) {
    return static_cast<UINT>(defaultValue);
  }
  // Lowest byte first: 2C 01 00 00 gives 44 + 256 = 300. The top byte is cast before its shift
  // because 0x80 or more would not fit a signed int.
  return data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<UINT>(data[3]) << 24);
}

BOOL CProfile::WriteProfileInt(const char* section, const char* entry, int value) {
  if (!entry) return FALSE;
  KeyHolder key(GetSectionKey(section));
  if (!key) return FALSE;
  auto v = static_cast<DWORD>(value);
  const BYTE data[4] = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                        static_cast<BYTE>(v >> 24)};
  return RegSetValueEx(key.get(), entry, 0, REG_DWORD, data, sizeof data) == ERROR_SUCCESS;
}

CString CProfile::GetProfileString(const char* section, const char* entry, const char* defaultValue) const {
  KeyHolder key(GetSectionKey(section));
  std::vector<BYTE> data;
  if (!key || !entry || !ReadValue(key.get(), entry, REG_SZ, data)) return CString(defaultValue);
  // The text ends at its first zero, or at the end of data stored without one.
  auto end = std::find(data.begin(), data.end(), BYTE{0});
  return CString(std::string(data.begin(), end));
}

BOOL CProfile::WriteProfileString(const char* section, const char* entry, const char* value) {
  if (!section || !*section) return FALSE;
  if (!entry) {
    // Deletes the whole section from its parent; GetSectionKey would first create it if it were
    // missing.
    KeyHolder app(GetAppRegistryKey());
    return app && RegDeleteTree(app.get(), section) == ERROR_SUCCESS;
  }
  KeyHolder key(GetSectionKey(section));
  if (!key) return FALSE;
  // A null value deletes the entry, and deleting one that does not exist gives FALSE.
  if (!value) return RegDeleteValue(key.get(), entry) == ERROR_SUCCESS;
  // The closing zero is stored too: "abc" takes four bytes.
  return RegSetValueEx(key.get(), entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                       static_cast<DWORD>(std::strlen(value) + 1)) == ERROR_SUCCESS;
}

BOOL CProfile::GetProfileBinary(const char* section, const char* entry, std::vector<BYTE>& data) const {
  // Needed here as well, since a null entry or a failed key open never reaches ReadValue and would
  // leave the caller's old bytes.
  data.clear();
  KeyHolder key(GetSectionKey(section));
  return key && entry && ReadValue(key.get(), entry, REG_BINARY, data);
}

BOOL CProfile::WriteProfileBinary(const char* section, const char* entry, const BYTE* data, UINT bytes) {
  // Null data is accepted with a count of zero, which stores an empty value.
  if (!entry || (!data && bytes > 0)) return FALSE;
  KeyHolder key(GetSectionKey(section));
  if (!key) return FALSE;
  return RegSetValueEx(key.get(), entry, 0, REG_BINARY, data, bytes) == ERROR_SUCCESS;
}

CProfile* AfxGetProfile() { return g_profile.load(); }

// The caller keeps ownership and must set another pointer, or null, before destroying the profile.
void AfxSetProfile(CProfile* profile) { g_profile.store(profile); }
