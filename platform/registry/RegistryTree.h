// The registry tree in memory and its REGEDIT4 text form.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/Registry.h"

struct RegValue {
  CString name;  // empty: the key's default value ("@")
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

class RegKey {
 public:
  explicit RegKey(CString name, RegKey* parent = nullptr) : m_name(std::move(name)), m_parent(parent) {}
  ~RegKey();
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;

  const CString& Name() const { return m_name; }
  RegKey* Parent() const { return m_parent; }
  bool IsDeleted() const { return m_deleted; }
  int Depth() const;

  // Subkeys are kept in name order, ignoring case as key names do.
  const std::vector<std::shared_ptr<RegKey>>& Subkeys() const { return m_subkeys; }
  std::shared_ptr<RegKey> FindSubkey(std::string_view name) const;
  // Finds or adds; created tells which.
  std::shared_ptr<RegKey> AddSubkey(std::string_view name, bool* created = nullptr);
  // Detaches the subkey and marks it and everything below it deleted.
  bool RemoveSubkey(std::string_view name);
  // Removes all subkeys and values.
  void Clear();
  // Marks this key and everything below it deleted (handles to them go stale).
  void MarkDeleted();

  const std::vector<RegValue>& Values() const { return m_values; }
  const RegValue* FindValue(std::string_view name) const;
  void SetValue(std::string_view name, DWORD type, std::vector<BYTE> data);
  bool RemoveValue(std::string_view name);

  FILETIME LastWriteTime() const { return m_lastWrite; }
  void Touch();

 private:
  CString m_name;
  RegKey* m_parent;
  bool m_deleted = false;
  FILETIME m_lastWrite{};
  std::vector<std::shared_ptr<RegKey>> m_subkeys;
  std::vector<RegValue> m_values;
};

// Key and value names compare without regard to case (Windows-1252 letters).
bool RegNamesEqual(std::string_view a, std::string_view b);
int RegCompareNames(std::string_view a, std::string_view b);

// Key names: 1..255 characters, no backslash, no control character. Value
// names: up to 16383 characters, no control character (a line of the file each).
bool RegIsValidKeyName(std::string_view name);
bool RegIsValidValueName(std::string_view name);

FILETIME RegCurrentFileTime();

// The REGEDIT4 form of the tree under HKEY_CURRENT_USER, CRLF line ends, text as UTF-8.
std::string RegWriteText(const RegKey& root);

struct RegParseError {
  int line = 0;  // 1-based; 0 when the text is fine
  CString reason;
};
// Reads the text into root (which should be empty). On failure returns false
// and root is left empty.
bool RegParseText(std::string_view text, RegKey& root, RegParseError& error);
