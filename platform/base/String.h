// CString: a growable string of Windows-1252 bytes, as the program's files,
// devices and panel fonts hold text. Conversion to Unicode happens only at the
// boundary to the window system (FromUtf8/ToUtf8, FromUtf16/ToUtf16).
//
// A path is the file system's name, which may hold any character: one that
// Windows-1252 lacks is carried as the byte 0x81 and six hex digits of its
// code point, a byte of the name that is not UTF-8 as 0x8D and two hex digits.
// Both are bytes Windows-1252 leaves without a character, and the digits hold
// no '/', '.' or space, so a path still splits, joins and compares as bytes;
// the boundary shows such a character as itself.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/base/Types.h"

class CString {
 public:
  CString() = default;
  CString(const char* s) : m_s(s ? s : "") {}  // NOLINT(google-explicit-constructor)
  CString(const char* s, int length) : m_s(s ? std::string(s, length > 0 ? length : 0) : std::string()) {}
  explicit CString(char ch, int repeat = 1) : m_s(repeat > 0 ? repeat : 0, ch) {}
  CString(std::string s) : m_s(std::move(s)) {}  // NOLINT(google-explicit-constructor)
  CString(std::string_view s) : m_s(s) {}        // NOLINT(google-explicit-constructor)

  // Length and access.
  int GetLength() const { return static_cast<int>(m_s.size()); }
  bool IsEmpty() const { return m_s.empty(); }
  void Empty() { m_s.clear(); }
  char GetAt(int index) const;
  void SetAt(int index, char ch);
  char operator[](int index) const { return GetAt(index); }
  operator const char*() const { return m_s.c_str(); }  // NOLINT(google-explicit-constructor)
  const char* GetString() const { return m_s.c_str(); }
  const std::string& str() const { return m_s; }
  std::string_view view() const { return m_s; }

  // Assignment and concatenation.
  CString& operator=(const char* s) {
    m_s = s ? s : "";
    return *this;
  }
  CString& operator=(char ch) {
    m_s.assign(1, ch);
    return *this;
  }
  CString& operator+=(const CString& s) {
    m_s += s.m_s;
    return *this;
  }
  CString& operator+=(const char* s) {
    if (s) m_s += s;
    return *this;
  }
  CString& operator+=(char ch) {
    m_s += ch;
    return *this;
  }
  friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
  friend CString operator+(const CString& a, const char* b) { return CString(a.m_s + (b ? b : "")); }
  friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.m_s); }
  friend CString operator+(const CString& a, char b) { return CString(a.m_s + b); }
  friend CString operator+(char a, const CString& b) { return CString(std::string(1, a) + b.m_s); }

  // Comparison: byte-wise, as the program compares names.
  int Compare(const char* s) const;
  int CompareNoCase(const char* s) const;
  friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
  friend bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
  friend bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
  friend bool operator!=(const CString& a, const CString& b) { return a.m_s != b.m_s; }
  friend bool operator!=(const CString& a, const char* b) { return a.Compare(b) != 0; }
  friend bool operator!=(const char* a, const CString& b) { return b.Compare(a) != 0; }
  friend bool operator<(const CString& a, const CString& b) { return a.m_s < b.m_s; }
  friend bool operator>(const CString& a, const CString& b) { return a.m_s > b.m_s; }
  friend bool operator<=(const CString& a, const CString& b) { return a.m_s <= b.m_s; }
  friend bool operator>=(const CString& a, const CString& b) { return a.m_s >= b.m_s; }

  // Extraction. Out-of-range arguments are clamped, never an error.
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Left(int count) const;
  CString Right(int count) const;
  CString SpanIncluding(const char* chars) const;
  CString SpanExcluding(const char* chars) const;
  // Next token after position start; start becomes -1 when none is left.
  CString Tokenize(const char* tokens, int& start) const;

  // Search: the index of the first match, or -1.
  int Find(char ch, int start = 0) const;
  int Find(const char* sub, int start = 0) const;
  int ReverseFind(char ch) const;
  int FindOneOf(const char* chars) const;

  // Changes in place. Case operations cover the letters of Windows-1252.
  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();
  CString& Trim();
  CString& Trim(char ch);
  CString& Trim(const char* chars);
  CString& TrimLeft();
  CString& TrimLeft(char ch);
  CString& TrimLeft(const char* chars);
  CString& TrimRight();
  CString& TrimRight(char ch);
  CString& TrimRight(const char* chars);
  int Replace(char from, char to);
  int Replace(const char* from, const char* to);
  int Remove(char ch);
  int Insert(int index, char ch);
  int Insert(int index, const char* s);
  int Delete(int index, int count = 1);
  void Truncate(int length);

  // printf-style formatting. CString arguments may be passed directly.
  template <class... Args>
  void Format(const char* format, const Args&... args) {
    m_s = FormatToStd(format, Pass(args)...);
  }
  template <class... Args>
  void AppendFormat(const char* format, const Args&... args) {
    m_s += FormatToStd(format, Pass(args)...);
  }
  void FormatV(const char* format, va_list args);
  template <class... Args>
  static CString Formatted(const char* format, const Args&... args) {
    return CString(FormatToStd(format, Pass(args)...));
  }

  // Direct buffer access: GetBuffer gives at least minLength writable bytes
  // (plus a terminator); ReleaseBuffer ends the string at newLength or at the
  // first NUL when newLength is -1.
  char* GetBuffer(int minLength = 0);
  char* GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

  // Unicode boundary. Every byte 0x00..0xFF maps to one code point and back.
  // Text takes '?' for a code point with no Windows-1252 byte; what is shown
  // (ToUtf8, ToUtf16) has a path's marked characters as themselves and a
  // marked byte that is not UTF-8 as U+FFFD.
  static CString FromUtf8(std::string_view utf8);
  std::string ToUtf8() const;
  static CString FromUtf16(std::u16string_view utf16);
  std::u16string ToUtf16() const;
  // A path from the file system's bytes and back, losing nothing.
  static CString FromNameBytes(std::string_view bytes);
  std::string ToNameBytes() const;

 private:
  template <class T>
  static auto Pass(const T& v) {
    if constexpr (std::is_same_v<T, CString>) {
      return v.GetString();
    } else if constexpr (std::is_same_v<T, std::string>) {
      return v.c_str();
    } else {
      static_assert(std::is_trivially_copyable_v<T>, "Format takes numbers, pointers and strings");
      return v;
    }
  }
  static std::string FormatToStd(const char* format, ...);

  std::string m_s;
};

// The character of s that starts at pos: its code point (U+FFFD for a marked
// byte that is not UTF-8) and its length in bytes (7 or 3 for a marked one,
// else 1; 0 at the end).
char32_t CharAt(std::string_view s, int pos, int* length);
// The first byte of the character of s that holds the byte at pos.
int CharStart(std::string_view s, int pos);

// Windows-1252 byte to Unicode code point and back (-1: the code point has no byte).
char32_t Cp1252ToUnicode(unsigned char ch);
int UnicodeToCp1252(char32_t cp);
char Cp1252ToUpper(char ch);
char Cp1252ToLower(char ch);
