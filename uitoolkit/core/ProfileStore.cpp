/*
 * Stores an application's settings in an INI file when UsesIni() says so, and otherwise in the
 * registry under Software, the application's registry key, its profile name and the section.
 * Registry access runs through GetSectionKey, whose result goes into a ScopedKey that closes it.
 * Binary data is kept as raw bytes in the registry and as letter pairs in the INI file. The
 * enumeration methods, DeleteProfileKey and DeleteProfileValue work on the registry in either
 * mode.
 */
#include "uitoolkit/core/ProfileStore.h"

#include <memory>
#include <vector>

#include "uitoolkit/core/GlobalData.h"

namespace {

// Closes a key when it goes out of scope.
class ScopedKey {
 public:
  // Takes ownership of the key; null is allowed and stands for a key that could not be opened.
  explicit ScopedKey(HKEY key) : m_key(key) {}
  ~ScopedKey() {
    if (m_key) RegCloseKey(m_key);
  }
  ScopedKey(const ScopedKey&) = delete;
  ScopedKey& operator=(const ScopedKey&) = delete;
  HKEY get() const { return m_key; }
  explicit operator bool() const { return m_key != nullptr; }

 private:
  HKEY m_key;
};

// Counts the closing zero, so an INI value is read up to 4095 characters, which is 2047 bytes in
// letter pairs.
constexpr DWORD kIniBufferSize = 4096;
// Enough for a registry key name, which has at most 255 characters, and its closing zero.
constexpr DWORD kNameBufferSize = 256;

// The whole value, whatever its type; false when it cannot be read.
bool ReadWholeValue(HKEY key, LPCTSTR entry, std::vector<BYTE>& data, DWORD* type) {
  // The size is asked for first and the data read second. A value that keeps growing in between
  // counts as unreadable after four rounds.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD size = 0;
    if (RegQueryValueEx(key, entry, nullptr, type, nullptr, &size) != ERROR_SUCCESS) return false;
    data.resize(size);
    LONG result = RegQueryValueEx(key, entry, nullptr, type, data.data(), &size);
    if (result == ERROR_MORE_DATA) continue;  // it grew between the two calls
    if (result != ERROR_SUCCESS) return false;
    // The second call reports the bytes really read, which can be fewer if the value shrank.
    data.resize(size);
    return true;
  }
  return false;
}

// RegDeleteKey refuses a key that still has subkeys, so the children are deleted first. The first
// failure ends the work and leaves the rest of the tree in place.
LONG DeleteKeyTree(HKEY parent, LPCTSTR name) {
  HKEY sub = nullptr;
  LONG result = RegOpenKeyEx(parent, name, 0, KEY_READ | KEY_WRITE, &sub);
  if (result != ERROR_SUCCESS) return result;
  {
    // The inner block closes this handle before the key itself is deleted below.
    ScopedKey key(sub);
    for (;;) {
      char child[kNameBufferSize] = {};
      DWORD length = kNameBufferSize;
      // The index stays 0 because each round deletes the first child and another moves up.
      result = RegEnumKeyEx(sub, 0, child, &length, nullptr, nullptr, nullptr, nullptr);
      if (result == ERROR_NO_MORE_ITEMS) break;
      if (result != ERROR_SUCCESS) return result;
      result = DeleteKeyTree(sub, child);
      if (result != ERROR_SUCCESS) return result;
    }
  }
  return RegDeleteKey(parent, name);
}

}  // namespace

CKTProfileStore::CKTProfileStore(HKEY root)
    : m_root(root), m_iniFile(KTGlobalData().m_strProfileFile), m_app(AfxGetProfile()) {}

// Opens Software, then opens or creates the two levels below it. The caller must close the
// returned key; null means there is no application, no registry key name or no access. Read and
// write access are requested together, so reading settings also needs write permission.
HKEY CKTProfileStore::GetAppRegistryKey() {
  if (!m_app || m_app->GetRegistryKey().IsEmpty()) return nullptr;
  HKEY software = nullptr;
  if (RegOpenKeyEx(m_root, "Software", 0, KEY_READ | KEY_WRITE, &software) != ERROR_SUCCESS) return nullptr;
  ScopedKey softwareKey(software);
  HKEY company = nullptr;
  if (RegCreateKeyEx(software, m_app->GetRegistryKey(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                     nullptr, &company, nullptr) != ERROR_SUCCESS) {
    return nullptr;
  }
  ScopedKey companyKey(company);
  HKEY app = nullptr;
  if (RegCreateKeyEx(company, m_app->GetProfileName(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                     nullptr, &app, nullptr) != ERROR_SUCCESS) {
    return nullptr;
  }
  return app;
}

HKEY CKTProfileStore::GetSectionKey(LPCTSTR section) {
  if (!section) return nullptr;
  ScopedKey app(GetAppRegistryKey());
  if (!app) return nullptr;
  HKEY key = nullptr;
  // Creates a missing section, so even reading from one leaves an empty key behind.
  if (RegCreateKeyEx(app.get(), section, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &key,
                     nullptr) != ERROR_SUCCESS) {
    return nullptr;
  }
  return key;
}

int CKTProfileStore::GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue) {
  if (UsesIni()) return static_cast<int>(GetPrivateProfileInt(section, entry, defaultValue, m_iniFile));
  ScopedKey key(GetSectionKey(section));
  if (!key) return defaultValue;
  // Only a value of exactly four bytes is a number; a shorter one would leave bytes undefined.
  DWORD type = REG_NONE;
  DWORD value = 0;
  DWORD size = sizeof value;
  // A longer value fails with ERROR_MORE_DATA and a shorter one reports a smaller size; both give
  // the default. The type is not compared, so four bytes of REG_BINARY count as a number.
  if (RegQueryValueEx(key.get(), entry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      size != sizeof value) {
    return defaultValue;
  }
  return static_cast<int>(value);
}

BOOL CKTProfileStore::WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value) {
  if (UsesIni()) return WritePrivateProfileString(section, entry, CString::Formatted("%d", value), m_iniFile);
  ScopedKey key(GetSectionKey(section));
  if (!key) return FALSE;
  // Negative numbers survive the round trip: -1 is stored as 0xFFFFFFFF and cast back to -1 on
  // reading.
  const auto v = static_cast<DWORD>(value);
  return RegSetValueEx(key.get(), entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v) ==
         ERROR_SUCCESS;
}

CString CKTProfileStore::GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue) {
  const char* fallback = defaultValue ? defaultValue : "";
  if (UsesIni()) {
    std::vector<char> buffer(kIniBufferSize);
    GetPrivateProfileString(section, entry, fallback, buffer.data(), kIniBufferSize, m_iniFile);
    return CString(buffer.data());
  }
  ScopedKey key(GetSectionKey(section));
  if (!key) return CString(fallback);
  std::vector<BYTE> data;
  DWORD type = REG_NONE;
  if (!ReadWholeValue(key.get(), entry, data, &type)) return CString(fallback);
  // Registry text may be stored without a closing zero, so the data size limits the search too.
  size_t length = 0;
  while (length < data.size() && data[length] != 0) ++length;  // the string ends at its first zero
  return CString(reinterpret_cast<const char*>(data.data()), static_cast<int>(length));
}

// The registry branch follows WritePrivateProfileString: a null entry deletes the whole section
// and a null text deletes that one value.
BOOL CKTProfileStore::WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR text) {
  if (UsesIni()) return WritePrivateProfileString(section, entry, text, m_iniFile);
  if (!entry) {
    // The section is deleted through its parent; GetSectionKey would first create it if it were
    // missing.
    ScopedKey app(GetAppRegistryKey());
    if (!app || !section) return FALSE;
    return DeleteKeyTree(app.get(), section) == ERROR_SUCCESS;
  }
  ScopedKey key(GetSectionKey(section));
  if (!key) return FALSE;
  if (!text) return RegDeleteValue(key.get(), entry) == ERROR_SUCCESS;
  return RegSetValueEx(key.get(), entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                       static_cast<DWORD>(std::strlen(text) + 1)) == ERROR_SUCCESS;
}

// Each byte becomes two letters from A to P, low half first: 0x3F gives 15 and 3, written "PD".
CString CKTProfileStore::EncodeLetterPairs(const BYTE* data, UINT bytes) {
  std::string text;
  text.reserve(static_cast<size_t>(bytes) * 2);
  for (UINT i = 0; i < bytes; ++i) {
    text += static_cast<char>('A' + (data[i] & 0x0F));
    text += static_cast<char>('A' + ((data[i] >> 4) & 0x0F));
  }
  return CString(text.c_str(), static_cast<int>(text.size()));
}

// Reverses EncodeLetterPairs: "PD" gives 15 + 16 * 3 = 63, or 0x3F. It expects letters from A to
// P, drops an odd last letter and stops at `capacity`; the result is the number of bytes written.
UINT CKTProfileStore::DecodeLetterPairs(const CString& text, BYTE* out, UINT capacity) {
  const UINT pairs = static_cast<UINT>(text.GetLength()) / 2;
  UINT n = 0;
  for (; n < pairs && n < capacity; ++n) {
    const int low = static_cast<unsigned char>(text[static_cast<int>(2 * n)]) - 'A';
    const int high = static_cast<unsigned char>(text[static_cast<int>(2 * n + 1)]) - 'A';
    out[n] = static_cast<BYTE>(low + 16 * high);
  }
  return n;
}

// On success the caller owns the block and must free it with delete[]. On failure both outputs are
// null and 0, provided the pointers to them were given.
BOOL CKTProfileStore::GetProfileBinary(LPCTSTR section, LPCTSTR entry, BYTE** data, UINT* bytes) {
  if (!data || !bytes) return FALSE;
  *data = nullptr;
  *bytes = 0;
  if (UsesIni()) {
    CString text = GetProfileString(section, entry, nullptr);
    if (text.IsEmpty()) return FALSE;
    const UINT count = static_cast<UINT>(text.GetLength()) / 2;
    if (count == 0) return FALSE;
    auto block = std::make_unique<BYTE[]>(count);
    DecodeLetterPairs(text, block.get(), count);
    *data = block.release();
    *bytes = count;
    return TRUE;
  }
  ScopedKey key(GetSectionKey(section));
  if (!key) return FALSE;
  std::vector<BYTE> value;
  DWORD type = REG_NONE;
  if (!ReadWholeValue(key.get(), entry, value, &type)) return FALSE;
  // An empty registry value still succeeds, with a block to free and a count of 0, whereas empty
  // INI text returns FALSE.
  auto block = std::make_unique<BYTE[]>(value.empty() ? 1 : value.size());
  std::memcpy(block.get(), value.data(), value.size());
  *data = block.release();
  *bytes = static_cast<UINT>(value.size());
  return TRUE;
}

BOOL CKTProfileStore::WriteProfileBinary(LPCTSTR section, LPCTSTR entry, const BYTE* data, UINT bytes) {
  // Null data is accepted only together with a size of 0.
  if (!data && bytes) return FALSE;
  if (UsesIni()) return WriteProfileString(section, entry, EncodeLetterPairs(data, bytes));
  ScopedKey key(GetSectionKey(section));
  if (!key) return FALSE;
  return RegSetValueEx(key.get(), entry, 0, REG_BINARY, data, bytes) == ERROR_SUCCESS;
}

BOOL CKTProfileStore::WriteObject(LPCTSTR section, LPCTSTR entry, const void* data, UINT bytes) {
  const auto* b = static_cast<const BYTE*>(data);
  if (UsesIni()) return WriteProfileString(section, entry, EncodeLetterPairs(b, bytes));
  ScopedKey key(GetSectionKey(section));
  if (!key) return FALSE;
  // A four-byte object is stored as a number, which GetProfileInt can read too. ReadObject looks
  // at the size and not the type, so it gets the same bytes back.
  return RegSetValueEx(key.get(), entry, 0, bytes == 4 ? REG_DWORD : REG_BINARY, b, bytes) == ERROR_SUCCESS;
}

// Copies raw bytes, so `data` must point to a plain object with room for `bytes`. It stays
// untouched when the result is FALSE.
BOOL CKTProfileStore::ReadObject(LPCTSTR section, LPCTSTR entry, void* data, UINT bytes) {
  std::vector<BYTE> value;
  if (UsesIni()) {
    CString text = GetProfileString(section, entry, nullptr);
    // A missing INI entry gives empty text and size 0, which the size check below refuses for a
    // nonzero `bytes`.
    value.resize(static_cast<size_t>(text.GetLength()) / 2);
    DecodeLetterPairs(text, value.data(), static_cast<UINT>(value.size()));
  } else {
    ScopedKey key(GetSectionKey(section));
    DWORD type = REG_NONE;
    if (!key || !ReadWholeValue(key.get(), entry, value, &type)) return FALSE;
  }
  // A value of another size belongs to something else: refused rather than cut or overrun.
  if (value.size() != bytes) return FALSE;
  std::memcpy(data, value.data(), bytes);
  return TRUE;
}

// Appends to `keys` without clearing it and returns only the number added by this call.
int CKTProfileStore::EnumProfileKeys(LPCTSTR section, CStringArray& keys) {
  ScopedKey key(GetSectionKey(section));
  if (!key) return 0;
  int added = 0;
  for (DWORD index = 0;; ++index) {
    char name[kNameBufferSize] = {};
    DWORD length = kNameBufferSize;
    if (RegEnumKeyEx(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    keys.Add(CString(name, static_cast<int>(length)));
    ++added;
  }
  return added;
}

// Either output may be null; with both null the call just counts the values.
int CKTProfileStore::EnumProfileValues(LPCTSTR section, std::map<CString, DWORD>* types, CStringArray* names) {
  ScopedKey key(GetSectionKey(section));
  if (!key) return 0;
  int count = 0;
  for (DWORD index = 0;; ++index) {
    char name[kNameBufferSize] = {};
    DWORD length = kNameBufferSize;
    DWORD type = REG_NONE;
    if (RegEnumValue(key.get(), index, name, &length, nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS) break;
    CString valueName(name, static_cast<int>(length));
    if (types) (*types)[valueName] = type;
    if (names) names->Add(valueName);
    ++count;
  }
  return count;
}

BOOL CKTProfileStore::DeleteProfileKey(LPCTSTR section, LPCTSTR subKey) {
  ScopedKey key(GetSectionKey(section));
  // A null name is refused, so the section itself cannot be deleted this way.
  if (!key || !subKey) return FALSE;
  return DeleteKeyTree(key.get(), subKey) == ERROR_SUCCESS;
}

BOOL CKTProfileStore::DeleteProfileValue(LPCTSTR section, LPCTSTR entry) {
  ScopedKey key(GetSectionKey(section));
  if (!key) return FALSE;
  // A null entry removes the key's unnamed default value, unlike in WriteProfileString, where it
  // deletes the section.
  return RegDeleteValue(key.get(), entry) == ERROR_SUCCESS;
}
