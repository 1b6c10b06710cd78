// The registry: the current user's tree of keys and typed values, with the
// calls, values and semantics programs written for it expect. The whole tree
// is kept in memory and written through to "user.reg" (REGEDIT4 text) in the
// store folder after every change.
#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"

using REGSAM = DWORD;

// Only the current user's tree exists here.
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG_PTR>(static_cast<LONG>(0x80000001)))))

// Value types. REG_EXPAND_SZ, REG_MULTI_SZ and the others are kept as raw bytes.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_LINK = 6;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

// Access masks are accepted and recorded, not enforced: there is one user.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_EXECUTE = 0x20019;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0x0000;
constexpr DWORD REG_OPTION_VOLATILE = 0x0001;

constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Registry errors beyond the common ones.
constexpr LONG ERROR_BAD_PATHNAME = 161;
constexpr LONG ERROR_BADKEY = 1010;
constexpr LONG ERROR_CANTWRITE = 1013;
constexpr LONG ERROR_KEY_DELETED = 1018;

// Limits of names and depth.
constexpr int REG_MAX_KEY_NAME = 255;
constexpr int REG_MAX_VALUE_NAME = 16383;
constexpr int REG_MAX_DEPTH = 512;

// 100-nanosecond intervals since 1 January 1601 (UTC).
struct FILETIME {
  DWORD dwLowDateTime = 0;
  DWORD dwHighDateTime = 0;
};
using PFILETIME = FILETIME*;

struct SECURITY_ATTRIBUTES;  // accepted and ignored
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

LONG RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                    LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
LONG RegCreateKey(HKEY key, LPCSTR subKey, PHKEY result);
LONG RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegOpenKey(HKEY key, LPCSTR subKey, PHKEY result);
LONG RegCloseKey(HKEY key);

// REG_SZ data is stored as given; callers include the terminator in the size.
LONG RegSetValueEx(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
// With data null and size given, reports the size. ERROR_MORE_DATA (and the
// needed size) when the buffer is too small.
LONG RegQueryValueEx(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LONG RegDeleteValue(HKEY key, LPCSTR valueName);
// Refuses a key that still has subkeys (ERROR_ACCESS_DENIED).
LONG RegDeleteKey(HKEY key, LPCSTR subKey);
// Deletes the subkey with everything under it; with subKey null or empty, the
// subkeys and values of key itself.
LONG RegDeleteTree(HKEY key, LPCSTR subKey);

// Subkeys come in name order (ignoring case), values in the order they were made.
// Name sizes are in characters: in, the buffer size; out, the length without terminator.
LONG RegEnumKeyEx(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPSTR keyClass,
                  LPDWORD classSize, PFILETIME lastWriteTime);
LONG RegEnumKey(HKEY key, DWORD index, LPSTR name, DWORD nameSize);
LONG RegEnumValue(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameSize, LPDWORD reserved, LPDWORD type,
                  LPBYTE data, LPDWORD dataSize);
LONG RegQueryInfoKey(HKEY key, LPSTR keyClass, LPDWORD classSize, LPDWORD reserved, LPDWORD subKeys,
                     LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                     LPDWORD maxValueLength, LPDWORD securityDescriptorSize, PFILETIME lastWriteTime);
// Writes the store now if an earlier write failed, or changes a batch holds
// back; ERROR_CANTWRITE when it fails.
LONG RegFlushKey(HKEY key);

// Every change is written to the file as it is made, unless a batch is open:
// then the changes made until the last open batch closes are written once, at
// that moment. Settings saved together (a window's layout, dozens of values
// in keys deleted and made again) so reach the disk whole, in one write,
// instead of passing through dozens of half-saved files. Batches nest and
// hold for every thread.
class CRegistryBatch {
 public:
  CRegistryBatch();
  ~CRegistryBatch();
  CRegistryBatch(const CRegistryBatch&) = delete;
  CRegistryBatch& operator=(const CRegistryBatch&) = delete;
};

// The store folder: "$XDG_CONFIG_HOME/Orvelion/Kestrune" (~/.config when unset),
// or $KESTRUNE_CONFIG_DIR, or the folder given here (null or empty: back to those).
// Setting it drops the tree in memory, so the next call reloads it from the
// file: handles still open then refer to deleted keys.
void RegSetStoreFolder(const char* folder);
CString RegGetStoreFolder();
CString RegGetStorePath();  // the folder plus "user.reg"
// What loading the store found wrong (a damaged file set aside), once: the
// first call after that load returns the text for the user, later calls an
// empty string. Loads the store if it is not loaded yet.
CString RegTakeLoadReport();
// Why the settings could not be saved ("The settings could not be saved to
// "<file>": <cause>."), once: the first call after a failed write returns it,
// later calls an empty string, until a write has succeeded and another fails.
CString RegTakeWriteReport();
