/*
 * Holds the key tree itself and converts it to and from REGEDIT4 text. RegWriteText walks the tree
 * from the root and writes a section for a key before those of its subkeys, while RegParseText
 * runs a line-by-line Parser that rebuilds the tree through the same AddSubkey and SetValue calls
 * that other code uses. Parents own their subkeys and subkeys point back without owning, so
 * deletion has to cut those back pointers and mark the keys for holders that still keep them.
 * Subkeys are kept sorted by name without regard to case, which the binary searches rely on, and
 * values keep the order in which they were made. Nothing here locks, so the caller must keep
 * threads apart.
 */
#include "platform/registry/RegistryTree.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr std::string_view kRootName = "HKEY_CURRENT_USER";
constexpr std::string_view kHeader = "REGEDIT4";
constexpr size_t kHexLineWidth = 76;  // as long as lines of hex data grow before they wrap

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Expects a character that IsHexDigit has accepted; anything else gives a meaningless number.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Ignoring case lets hand-edited files say "DWORD:" or "Hex:". The length is tested first so that
// a short line isn't compared with the whole prefix.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && RegNamesEqual(s.substr(0, prefix.size()), prefix);
}

// Characters that other tools would not take as text inside quotes: the
// controls, DEL and the C1 controls (the five Windows-1252 bytes without a
// character among them), and a path's byte that is not UTF-8 (shown as
// U+FFFD, it would not read back). A path's other marked characters are
// written as themselves.
bool NeedsHex(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFD; }

// Names and text are read as a file system's names are (FromNameBytes) and
// written back the same way: a byte that is not UTF-8 in a name, which no
// hex form can hold, stands as itself and reads back to the same name.
std::string Quote(std::string_view cp1252) {
  std::string out = "\"";
  for (char c : CString(cp1252).ToNameBytes()) {
    // Backslash and quote are the two characters that Quoted accepts after a backslash, so they
    // are the ones escaped: C:\a is written as "C:\\a".
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

// A REG_SZ value is written as quoted text when it reads back identical:
// exactly one terminator at the end, and no byte that needs hex.
bool IsPlainString(const RegValue& v) {
  // The emptiness test must come before back() and the size minus one below. The bytes 61 00 are
  // written as "a", but 61 00 00 has a second zero and goes out as hex(1):61,00,00, which keeps
  // it.
  if (v.type != REG_SZ || v.data.empty() || v.data.back() != 0) return false;
  const std::string_view text(reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1);
  // CharAt gives the length of the character it read, so the loop steps by whole characters and
  // not by bytes.
  for (int i = 0, length = 0; i < static_cast<int>(text.size()); i += length) {
    if (text[static_cast<size_t>(i)] == 0 || NeedsHex(CharAt(text, i, &length))) return false;
  }
  return true;
}

void WriteValue(std::string& out, const RegValue& v) {
  std::string line = v.name.IsEmpty() ? std::string("@") : Quote(v.name.view());
  line += '=';
  if (IsPlainString(v)) {
    // The terminator is left out of the text; the parser adds it again.
    line += Quote(std::string_view(reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1));
  } else if (v.type == REG_DWORD && v.data.size() == 4) {
    // The data is little-endian: the bytes 10 27 00 00 become 0x2710 and are written as
    // dword:00002710. The top byte is made unsigned before its shift, as it could otherwise reach
    // the sign bit of an int. A REG_DWORD that isn't 4 bytes long takes the hex form below.
    DWORD d = v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) | (static_cast<DWORD>(v.data[3]) << 24);
    char buf[16];
    std::snprintf(buf, sizeof buf, "dword:%08x", d);
    line += buf;
  } else {
    char buf[16];
    if (v.type == REG_BINARY) {
      line += "hex:";
    } else {
      // The type number goes into the text in hex, so types without a form of their own, and text
      // that can't be quoted, read back with the same type and bytes.
      std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
      line += buf;
    }
    for (size_t i = 0; i < v.data.size(); ++i) {
      std::snprintf(buf, sizeof buf, "%02x", v.data[i]);
      line += buf;
      if (i + 1 < v.data.size()) {
        line += ',';
        // The test follows a comma, so a byte is not split and the last line has no backslash. The
        // name counts towards the first line's width; a continuation line starts with two spaces
        // and takes 25 bytes, as 2 + 25 * 3 = 77 is the first length to reach 76.
        if (line.size() >= kHexLineWidth) {
          out += line;
          out += "\\\r\n";
          line = "  ";
        }
      }
    }
  }
  out += line;
  out += "\r\n";
}

// Keys below the root get a section even when they hold nothing, since an empty key would
// otherwise vanish on the next load. The recursion goes as deep as the tree, which REG_MAX_DEPTH
// limits both when keys are created by path and when they are parsed.
void WriteKey(std::string& out, const RegKey& key, const std::string& path) {
  if (!path.empty()) {  // the root gets a section only when it has values
    out += "[" + std::string(kRootName) + path + "]\r\n";
  } else if (!key.Values().empty()) {
    out += "[" + std::string(kRootName) + "]\r\n";
  }
  if (!path.empty() || !key.Values().empty()) {
    for (const RegValue& v : key.Values()) WriteValue(out, v);
    out += "\r\n";
  }
  for (const auto& sub : key.Subkeys()) WriteKey(out, *sub, path + "\\" + sub->Name().ToNameBytes());
}

// Reads the text once from front to back. A key line sets the current key and the value lines
// after it go there; the first error ends the run, and what was added by then is left for the
// caller to clear.
class Parser {
 public:
  Parser(std::string_view text, RegKey& root) : m_text(text), m_root(root) {}

  bool Run(RegParseError& error) {
    // Editors may put a UTF-8 byte order mark in front, which would make the header comparison
    // fail.
    if (m_text.substr(0, 3) == "\xEF\xBB\xBF") m_text.remove_prefix(3);
    bool header = false;
    std::string_view line;
    while (NextLine(line)) {
      std::string_view t = TrimSpaces(line);
      if (!header) {
        if (t.empty()) continue;
        // Blank lines may come before the header, but a comment may not. The comparison is exact,
        // including case.
        if (t != kHeader) return Fail(error, "the first line is not \"REGEDIT4\"");
        header = true;
        continue;
      }
      if (t.empty() || t.front() == ';') continue;
      if (t.front() == '[') {
        if (!Section(t, error)) return false;
      } else if (!Value(t, error)) {
        return false;
      }
    }
    if (!header) return Fail(error, "the file is empty or has no \"REGEDIT4\" line");
    return true;
  }

 private:
  // Takes both "\n" and "\r\n", and a last line without an ending. After that line m_pos lies one
  // past the end of the text, so the next call returns false.
  bool NextLine(std::string_view& line) {
    if (m_pos >= m_text.size()) return false;
    size_t end = m_text.find('\n', m_pos);
    if (end == std::string_view::npos) end = m_text.size();
    line = m_text.substr(m_pos, end - m_pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    m_pos = end + 1;
    ++m_line;
    return true;
  }

  // The line is the one read last; for wrapped hex data that is the last continuation line taken
  // and not the line with the value's name. It returns false so that callers can pass the failure
  // straight on.
  bool Fail(RegParseError& error, const char* reason) {
    error.line = m_line;
    error.reason = reason;
    return false;
  }

  bool Section(std::string_view t, RegParseError& error) {
    // This test also ensures that the line has at least two characters, because a lone "[" fails
    // it, so the length below can't wrap around.
    if (t.back() != ']') return Fail(error, "a key line does not end with ']'");
    std::string_view path = t.substr(1, t.size() - 2);
    bool remove = !path.empty() && path.front() == '-';
    if (remove) path.remove_prefix(1);
    // After the root name the path must end or go on with a backslash, or a name that merely
    // begins the same way would be accepted.
    if (!StartsWithNoCase(path, kRootName) || (path.size() > kRootName.size() && path[kRootName.size()] != '\\')) {
      return Fail(error, "a key lies outside HKEY_CURRENT_USER");
    }
    // Drops the root name and its backslash. When the path is the root name alone, min keeps the
    // count within its length; the list of names then stays empty and the section means the root.
    path.remove_prefix(std::min(path.size(), kRootName.size() + 1));
    std::vector<CString> names;
    while (!path.empty()) {
      size_t slash = path.find('\\');
      CString name = CString::FromNameBytes(path.substr(0, slash));
      if (!RegIsValidKeyName(name.view())) return Fail(error, "a key name is empty, too long or has control characters");
      names.push_back(std::move(name));
      if (names.size() > static_cast<size_t>(REG_MAX_DEPTH)) return Fail(error, "keys are nested too deeply");
      if (slash == std::string_view::npos) break;
      path.remove_prefix(slash + 1);
      if (path.empty()) return Fail(error, "a key path has an empty name");
    }
    if (remove) {
      // "[-path]" deletes the key, as registry files may say.
      m_current = nullptr;
      if (names.empty()) return Fail(error, "the root key cannot be deleted");
      std::shared_ptr<RegKey> parent;
      RegKey* key = &m_root;
      // Walks to the parent of the key to delete. When a key on the way is missing, key becomes
      // null and the line has no effect, which is not an error.
      for (size_t i = 0; i + 1 < names.size() && key; ++i) {
        parent = key->FindSubkey(names[i].view());
        key = parent.get();
      }
      if (key) key->RemoveSubkey(names.back().view());
      return true;
    }
    RegKey* key = &m_root;
    std::shared_ptr<RegKey> holder;
    for (const CString& name : names) {
      // AddSubkey returns a key that is already there, so a path that appears twice adds to the
      // same key, and missing parents are made on the way. The tree owns these keys, which is why
      // m_current can be a plain pointer.
      holder = key->AddSubkey(name.view());
      key = holder.get();
    }
    m_current = key;
    return true;
  }

  // A quoted text with \\ and \" escapes; t starts at the opening quote.
  // rest receives what follows the closing quote.
  bool Quoted(std::string_view t, std::string& utf8, std::string_view& rest) {
    for (size_t i = 1; i < t.size(); ++i) {
      char c = t[i];
      if (c == '"') {
        rest = t.substr(i + 1);
        return true;
      }
      if (c == '\\') {
        // Another character after the backslash, or the end of the line, makes the text invalid;
        // it is not taken literally. Quoted text can't run over several lines.
        if (i + 1 >= t.size() || (t[i + 1] != '\\' && t[i + 1] != '"')) return false;
        c = t[++i];
      }
      utf8 += c;
    }
    return false;
  }

  bool Hex(std::string_view t, std::vector<BYTE>& data, RegParseError& error) {
    // Long data continues on the next lines after a trailing backslash.
    std::string joined;
    std::string_view text = TrimSpaces(t);
    while (!text.empty() && text.back() == '\\') {
      // The backslash is dropped and the pieces are joined without a gap: "01,02,\" followed by "
      // 03" becomes "01,02,03". The lines are taken through NextLine, so Run doesn't see them
      // again as values.
      joined.append(text.substr(0, text.size() - 1));
      std::string_view next;
      if (!NextLine(next)) return Fail(error, "hex data continues past the end of the file");
      text = TrimSpaces(next);
    }
    joined.append(text);
    std::string_view s = joined;
    // Nothing after the colon is valid and gives an empty value.
    while (!s.empty()) {
      size_t comma = s.find(',');
      std::string_view byte = TrimSpaces(s.substr(0, comma));
      if (byte.empty() || byte.size() > 2 || !IsHexDigit(byte[0]) || (byte.size() == 2 && !IsHexDigit(byte[1]))) {
        return Fail(error, "bad hex data");
      }
      // A single digit counts as a whole byte: "f" is 15, and "1f" is 1 * 16 + 15 = 31.
      data.push_back(static_cast<BYTE>(byte.size() == 1 ? HexValue(byte[0])
                                                          : HexValue(byte[0]) * 16 + HexValue(byte[1])));
      if (comma == std::string_view::npos) break;
      s.remove_prefix(comma + 1);
      if (TrimSpaces(s).empty()) break;  // a trailing comma
    }
    return true;
  }

  bool Value(std::string_view t, RegParseError& error) {
    // There is no current key before the first section, nor after a "[-path]" line, so values
    // there are refused.
    if (!m_current) return Fail(error, "a value comes before any key");
    std::string name;
    std::string_view rest;
    if (t.front() == '@') {
      // The name stays empty, which is how the default value is stored.
      rest = t.substr(1);
    } else if (t.front() == '"') {
      if (!Quoted(t, name, rest)) return Fail(error, "a value name is not properly quoted");
    } else {
      return Fail(error, "a line is neither a key nor a value");
    }
    rest = TrimSpaces(rest);
    if (rest.empty() || rest.front() != '=') return Fail(error, "a value has no '='");
    rest = TrimSpaces(rest.substr(1));
    CString valueName = CString::FromNameBytes(name);
    if (!RegIsValidValueName(valueName.view())) return Fail(error, "a value name is too long or has control characters");

    // A bare minus deletes the value, in keeping with "[-path]" for keys; it is no error when the
    // value doesn't exist.
    if (rest == "-") {
      m_current->RemoveValue(valueName.view());
      return true;
    }
    if (!rest.empty() && rest.front() == '"') {
      std::string text;
      std::string_view after;
      if (!Quoted(rest, text, after) || !TrimSpaces(after).empty()) {
        return Fail(error, "a text value is not properly quoted");
      }
      CString value = CString::FromNameBytes(text);
      std::vector<BYTE> data(value.view().begin(), value.view().end());
      // The quoted form leaves the terminator out, and REG_SZ data includes it.
      data.push_back(0);
      m_current->SetValue(valueName.view(), REG_SZ, std::move(data));
      return true;
    }
    if (StartsWithNoCase(rest, "dword:")) {
      std::string_view digits = rest.substr(6);
      // Eight digits at most, so the sum below fits in 32 bits. "dword:1f" gives 31 and is stored
      // as the bytes 1f 00 00 00.
      if (digits.empty() || digits.size() > 8 || !std::all_of(digits.begin(), digits.end(), IsHexDigit)) {
        return Fail(error, "bad dword data");
      }
      DWORD d = 0;
      for (char c : digits) d = d * 16 + HexValue(c);
      m_current->SetValue(valueName.view(), REG_DWORD,
                          {static_cast<BYTE>(d), static_cast<BYTE>(d >> 8), static_cast<BYTE>(d >> 16),
                           static_cast<BYTE>(d >> 24)});
      return true;
    }
    if (StartsWithNoCase(rest, "hex")) {
      std::string_view s = rest.substr(3);
      DWORD type = REG_BINARY;
      if (!s.empty() && s.front() == '(') {
        size_t close = s.find(')');
        // Without a closing bracket the digits are left empty, so close isn't used in the
        // subtraction; the test below then refuses the line.
        std::string_view digits = s.substr(1, close == std::string_view::npos ? 0 : close - 1);
        if (close == std::string_view::npos || digits.empty() || digits.size() > 8 ||
            !std::all_of(digits.begin(), digits.end(), IsHexDigit)) {
          return Fail(error, "bad hex type");
        }
        type = 0;
        for (char c : digits) type = type * 16 + HexValue(c);
        s.remove_prefix(close + 1);
      }
      // "hex:" keeps REG_BINARY, and "hex(7):" has set the type to 7. Both must have the colon
      // directly next.
      if (s.empty() || s.front() != ':') return Fail(error, "bad hex data");
      std::vector<BYTE> data;
      if (!Hex(s.substr(1), data, error)) return false;
      m_current->SetValue(valueName.view(), type, std::move(data));
      return true;
    }
    return Fail(error, "a value has data of an unknown form");
  }

  std::string_view m_text;
  RegKey& m_root;
  // Not owning, and null while no key can take values.
  RegKey* m_current = nullptr;
  size_t m_pos = 0;
  // Counted up by NextLine, so the first line is 1.
  int m_line = 0;
};

}  // namespace

RegKey::~RegKey() {
  // Free deep trees without deep recursion.
  std::vector<std::shared_ptr<RegKey>> pending = std::move(m_subkeys);
  while (!pending.empty()) {
    std::shared_ptr<RegKey> k = std::move(pending.back());
    pending.pop_back();
    k->m_parent = nullptr;  // a key kept alive by a handle outlives its parent
    // With one owner left, which is the local pointer, the key is about to be freed, so its
    // subkeys are moved to the list and freed by this loop instead of by nested destructors. A key
    // that something else still holds keeps its subkeys.
    if (k.use_count() == 1) {
      for (auto& sub : k->m_subkeys) pending.push_back(std::move(sub));
      k->m_subkeys.clear();
    }
  }
}

int RegKey::Depth() const {
  int depth = 0;
  // The root has depth 0 and its direct subkeys 1. A key marked deleted has lost its parent and
  // also counts as 0.
  for (const RegKey* k = m_parent; k; k = k->m_parent) ++depth;
  return depth;
}

std::shared_ptr<RegKey> RegKey::FindSubkey(std::string_view name) const {
  // Finds the first name that isn't smaller, which may be a different one, so equality is tested
  // afterwards.
  auto it = std::lower_bound(m_subkeys.begin(), m_subkeys.end(), name,
                             [](const std::shared_ptr<RegKey>& k, std::string_view n) {
                               return RegCompareNames(k->m_name.view(), n) < 0;
                             });
  if (it != m_subkeys.end() && RegNamesEqual((*it)->m_name.view(), name)) return *it;
  return nullptr;
}

std::shared_ptr<RegKey> RegKey::AddSubkey(std::string_view name, bool* created) {
  auto it = std::lower_bound(m_subkeys.begin(), m_subkeys.end(), name,
                             [](const std::shared_ptr<RegKey>& k, std::string_view n) {
                               return RegCompareNames(k->m_name.view(), n) < 0;
                             });
  if (created) *created = false;
  // A key that exists keeps its first spelling and its time: adding "SOFTWARE" when "Software" is
  // there returns the latter unchanged.
  if (it != m_subkeys.end() && RegNamesEqual((*it)->m_name.view(), name)) return *it;
  auto key = std::make_shared<RegKey>(CString(name), this);
  key->Touch();
  // The place found by the search is where the new name belongs, so the list stays sorted. A key
  // added in another way would break the lookups.
  m_subkeys.insert(it, key);
  Touch();
  if (created) *created = true;
  return key;
}

// The key is marked before it is erased, because it may live on through a handle and must be known
// there as deleted.
bool RegKey::RemoveSubkey(std::string_view name) {
  for (auto it = m_subkeys.begin(); it != m_subkeys.end(); ++it) {
    if (RegNamesEqual((*it)->m_name.view(), name)) {
      (*it)->MarkDeleted();
      m_subkeys.erase(it);
      Touch();
      return true;
    }
  }
  return false;
}

// The key itself isn't marked deleted and can be used again at once.
void RegKey::Clear() {
  for (auto& sub : m_subkeys) sub->MarkDeleted();
  m_subkeys.clear();
  m_values.clear();
  Touch();
}

// Goes through the whole subtree, since a handle may refer to a key at any level of it. It uses a
// list in place of recursion, and leaves the subkeys attached to their marked parents.
void RegKey::MarkDeleted() {
  std::vector<RegKey*> pending{this};
  while (!pending.empty()) {
    RegKey* k = pending.back();
    pending.pop_back();
    k->m_deleted = true;
    k->m_parent = nullptr;
    for (auto& sub : k->m_subkeys) pending.push_back(sub.get());
  }
}

// The result points into the value list, so it is good until the next call that adds, removes or
// clears values of this key.
const RegValue* RegKey::FindValue(std::string_view name) const {
  for (const RegValue& v : m_values) {
    if (RegNamesEqual(v.name.view(), name)) return &v;
  }
  return nullptr;
}

// A value that exists keeps its place and the spelling of its name; just type and data are
// replaced. A new one goes to the end.
void RegKey::SetValue(std::string_view name, DWORD type, std::vector<BYTE> data) {
  Touch();
  for (RegValue& v : m_values) {
    if (RegNamesEqual(v.name.view(), name)) {
      v.type = type;
      v.data = std::move(data);
      return;
    }
  }
  m_values.push_back(RegValue{CString(name), type, std::move(data)});
}

bool RegKey::RemoveValue(std::string_view name) {
  for (auto it = m_values.begin(); it != m_values.end(); ++it) {
    if (RegNamesEqual(it->name.view(), name)) {
      m_values.erase(it);
      Touch();
      return true;
    }
  }
  return false;
}

void RegKey::Touch() { m_lastWrite = RegCurrentFileTime(); }

// The order of the sorted subkey lists: bytes are compared in upper case and as unsigned, so that
// those from 0x80 up come after ASCII. When one name begins the other, the shorter comes first:
// "ab" sorts before "ABC".
int RegCompareNames(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    auto ca = static_cast<unsigned char>(Cp1252ToUpper(a[i]));
    auto cb = static_cast<unsigned char>(Cp1252ToUpper(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool RegIsValidKeyName(std::string_view name) {
  if (name.empty() || name.size() > static_cast<size_t>(REG_MAX_KEY_NAME)) return false;
  // A backslash separates names in a path, so a key whose name held one could not be reached.
  return std::none_of(name.begin(), name.end(), [](char c) { return c == '\\' || static_cast<unsigned char>(c) < 0x20; });
}

// Unlike a key name, a value name may be empty, for the default value, and may contain
// backslashes.
bool RegIsValidValueName(std::string_view name) {
  if (name.size() > static_cast<size_t>(REG_MAX_VALUE_NAME)) return false;
  return std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

bool RegNamesEqual(std::string_view a, std::string_view b) {
  return a.size() == b.size() && RegCompareNames(a, b) == 0;
}

FILETIME RegCurrentFileTime() {
  // 100 ns intervals between 1601-01-01 and 1970-01-01.
  constexpr ULONGLONG kEpochDifference = 116444736000000000ULL;
  auto since1970 = std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  // One second after the start of 1970 is 1,000,000,000 ns and adds 10,000,000 intervals. The
  // casts below split the result into its lower and upper 32 bits.
  ULONGLONG t = kEpochDifference + static_cast<ULONGLONG>(since1970 / 100);
  return FILETIME{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
}

std::string RegWriteText(const RegKey& root) {
  std::string out = std::string(kHeader) + "\r\n\r\n";
  WriteKey(out, root, std::string());
  return out;
}

// Parsing adds to what root already holds, so a caller that wants the file's contents alone passes
// an empty key. After a failure root is empty, including what it held before, and error gives the
// line and the reason.
bool RegParseText(std::string_view text, RegKey& root, RegParseError& error) {
  error = RegParseError{};
  Parser parser(text, root);
  if (parser.Run(error)) return true;
  root.Clear();
  return false;
}
