// Private profiles: INI files of "[section]" and "key=value" lines in
// Windows-1252, read as they are and written back with CRLF line ends, other
// lines (comments, blank lines, order) kept.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/File.h"
#include "platform/registry/Profile.h"
#include "platform/registry/RegistryTree.h"

namespace {

// One lock for all INI files, so a read never sees half a rewrite by another thread.
std::mutex g_iniMutex;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

struct IniFile {
  std::vector<std::string> lines;
  bool exists = false;
};

IniFile ReadIni(const char* fileName) {
  IniFile ini;
  std::vector<BYTE> bytes;
  try {
    if (!CFile::Exists(fileName)) return ini;
    bytes = CFile::ReadAll(fileName);
  } catch (const CFileException&) {
    return ini;
  }
  ini.exists = true;
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ini.lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return ini;
}

bool WriteIni(const char* fileName, const IniFile& ini) {
  std::string text;
  for (const std::string& line : ini.lines) {
    text += line;
    text += "\r\n";
  }
  CAtomicFile file;
  if (!file.Open(fileName, CFile::modeWrite | CFile::typeBinary)) return false;
  try {
    file.Write(text.data(), static_cast<UINT>(text.size()));
    file.Commit();
  } catch (const CFileException&) {
    file.Abort();
    return false;
  }
  return true;
}

// The section name of a "[name]" line (trimmed), or false.
bool SectionOf(std::string_view line, std::string_view& name) {
  std::string_view t = Trim(line);
  if (t.substr(0, 3) == "\xEF\xBB\xBF") t = Trim(t.substr(3));  // a byte-order mark before the first section
  if (t.empty() || t.front() != '[') return false;
  size_t close = t.find(']');
  if (close == std::string_view::npos) return false;
  name = Trim(t.substr(1, close - 1));
  return true;
}

// The key and value of a "key=value" line; comments and lines without '=' have none.
bool EntryOf(std::string_view line, std::string_view& key, std::string_view& value) {
  std::string_view t = Trim(line);
  if (t.empty() || t.front() == ';') return false;
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return false;
  key = Trim(t.substr(0, eq));
  value = Trim(t.substr(eq + 1));
  return true;
}

// Lines [first, end) of the section's body; first is -1 when there is no such section.
struct SectionRange {
  int header = -1;
  int end = -1;
};

SectionRange FindSection(const IniFile& ini, std::string_view section) {
  SectionRange range;
  for (int i = 0; i < static_cast<int>(ini.lines.size()); ++i) {
    std::string_view name;
    if (!SectionOf(ini.lines[i], name)) continue;
    if (range.header >= 0) {
      range.end = i;
      return range;
    }
    if (RegNamesEqual(name, section)) range.header = i;
  }
  if (range.header >= 0) range.end = static_cast<int>(ini.lines.size());
  return range;
}

int FindKey(const IniFile& ini, const SectionRange& range, std::string_view key) {
  for (int i = range.header + 1; i < range.end; ++i) {
    std::string_view k, v;
    if (EntryOf(ini.lines[i], k, v) && RegNamesEqual(k, key)) return i;
  }
  return -1;
}

// A value in matching quotes is read without them.
std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

// Looks the value up; false when the file, section or key is missing.
bool Lookup(const char* section, const char* key, const char* fileName, std::string& value) {
  if (!section || !key || !fileName) return false;
  IniFile ini = ReadIni(fileName);
  SectionRange range = FindSection(ini, section);
  if (range.header < 0) return false;
  int line = FindKey(ini, range, key);
  if (line < 0) return false;
  std::string_view k, v;
  EntryOf(ini.lines[line], k, v);
  value = std::string(Unquote(v));
  return true;
}

// Names, each followed by a zero, and one more zero at the end; cut to fit the
// buffer with the two final zeros kept. Returns the characters copied without
// the final zero.
DWORD CopyList(const std::vector<std::string>& names, char* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  if (size == 1) {
    buffer[0] = '\0';
    return 0;
  }
  std::string list;
  for (const std::string& n : names) {
    list += n;
    list += '\0';
  }
  if (list.size() + 1 <= size) {
    std::memcpy(buffer, list.data(), list.size());
    buffer[list.size()] = '\0';
    if (list.empty() && size >= 2) buffer[1] = '\0';
    return static_cast<DWORD>(list.size());
  }
  std::memcpy(buffer, list.data(), size - 2);
  buffer[size - 2] = '\0';
  buffer[size - 1] = '\0';
  return size - 2;
}

std::vector<std::string> SectionNames(const IniFile& ini) {
  std::vector<std::string> names;
  for (const std::string& line : ini.lines) {
    std::string_view name;
    if (SectionOf(line, name)) names.emplace_back(name);
  }
  return names;
}

std::vector<std::string> KeyNames(const IniFile& ini, std::string_view section) {
  std::vector<std::string> names;
  SectionRange range = FindSection(ini, section);
  for (int i = range.header + 1; range.header >= 0 && i < range.end; ++i) {
    std::string_view k, v;
    if (EntryOf(ini.lines[i], k, v)) names.emplace_back(k);
  }
  return names;
}

bool HasLineBreak(const char* s) { return s && std::strpbrk(s, "\r\n") != nullptr; }

}  // namespace

DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                              DWORD size, const char* fileName) {
  if (!buffer || size == 0) return 0;
  std::lock_guard lock(g_iniMutex);
  if (!fileName) {
    buffer[0] = '\0';
    return 0;
  }
  if (!section) return CopyList(SectionNames(ReadIni(fileName)), buffer, size);
  if (!key) return CopyList(KeyNames(ReadIni(fileName), section), buffer, size);
  std::string value;
  if (!Lookup(section, key, fileName, value)) {
    // The default loses its trailing blanks, as it always has.
    std::string_view d = defaultValue ? std::string_view(defaultValue) : std::string_view();
    while (!d.empty() && (d.back() == ' ' || d.back() == '\t')) d.remove_suffix(1);
    value = std::string(d);
  }
  DWORD count = std::min<DWORD>(static_cast<DWORD>(value.size()), size - 1);
  std::memcpy(buffer, value.data(), count);
  buffer[count] = '\0';
  return count;
}

CString GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                const char* fileName) {
  std::lock_guard lock(g_iniMutex);
  std::string value;
  if (Lookup(section, key, fileName, value)) return CString(std::move(value));
  std::string_view d = defaultValue ? std::string_view(defaultValue) : std::string_view();
  while (!d.empty() && (d.back() == ' ' || d.back() == '\t')) d.remove_suffix(1);
  return CString(d);
}

UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* fileName) {
  std::string value;
  {
    std::lock_guard lock(g_iniMutex);
    if (!Lookup(section, key, fileName, value) || value.empty()) return static_cast<UINT>(defaultValue);
  }
  // Leading decimal digits after an optional sign; text without digits is 0.
  size_t i = 0;
  bool negative = false;
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
  ULONGLONG n = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    n = std::min<ULONGLONG>(n * 10 + static_cast<ULONGLONG>(value[i] - '0'), 0xFFFFFFFFULL);
  }
  auto result = static_cast<UINT>(n);
  return negative ? 0u - result : result;
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName) {
  if (!section || !fileName || !*fileName) return FALSE;
  // A line break, a key with '=' or a section with ']' would change the
  // file's structure (and could plant other keys): refused.
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) || std::strchr(section, ']')) return FALSE;
  if (key) {
    std::string_view k = Trim(key);
    if (k.empty() || k.find('=') != std::string_view::npos || k.front() == ';' || k.front() == '[') return FALSE;
  }
  std::lock_guard lock(g_iniMutex);
  IniFile ini = ReadIni(fileName);
  SectionRange range = FindSection(ini, section);

  if (!key) {
    if (range.header < 0) return TRUE;
    ini.lines.erase(ini.lines.begin() + range.header, ini.lines.begin() + range.end);
    return WriteIni(fileName, ini);
  }
  if (!value) {
    int line = range.header < 0 ? -1 : FindKey(ini, range, key);
    if (line < 0) return TRUE;
    ini.lines.erase(ini.lines.begin() + line);
    return WriteIni(fileName, ini);
  }

  std::string entry = std::string(Trim(key)) + "=" + value;
  if (range.header < 0) {
    if (!ini.lines.empty() && !Trim(ini.lines.back()).empty()) ini.lines.emplace_back();
    ini.lines.push_back("[" + std::string(Trim(section)) + "]");
    ini.lines.push_back(entry);
  } else if (int line = FindKey(ini, range, key); line >= 0) {
    ini.lines[line] = entry;
  } else {
    // After the section's last entry, before the blank lines that part it from the next.
    int at = range.end;
    while (at > range.header + 1 && Trim(ini.lines[at - 1]).empty()) --at;
    ini.lines.insert(ini.lines.begin() + at, entry);
  }
  return WriteIni(fileName, ini);
}
