/*
 * Keeps text as Windows-1252 bytes and converts it to and from UTF-8, UTF-16 and file-name bytes.
 * FromUtf8 and FromUtf16 put '?' for a character outside the code page, while FromNameBytes keeps
 * it as a mark: a lead byte followed by hex digits. ReadChar decodes the marks for CharAt, ToUtf8,
 * ToUtf16 and ToNameBytes. The searching and cutting methods count bytes and know nothing of
 * marks, so a cut can split one; CharStart gives the position where the mark around a byte begins.
 */
#include "platform/base/String.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// 0x80..0x9F of Windows-1252. The five bytes without a character map to the
// C1 control of the same value, so every byte survives a round trip.
constexpr char16_t kHighTable[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// strchr also finds the terminating zero, so a NUL stored in the string is ruled out first;
// otherwise it would belong to every set.
bool Contains(const char* chars, char ch) { return chars && ch != '\0' && std::strchr(chars, ch) != nullptr; }

// A fixed ASCII set that no locale changes; the no-break space 0xA0 is not in it and so is not
// trimmed.
bool IsSpace(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f'; }

}  // namespace

char32_t Cp1252ToUnicode(unsigned char ch) {
  if (ch >= 0x80 && ch <= 0x9F) return kHighTable[ch - 0x80];
  return ch;
}

// Returns -1 when the code page has no byte for cp. U+20AC is entry 0 of the table and gives 0x80,
// whereas U+0080 is in neither the direct ranges nor the table and gives -1.
int UnicodeToCp1252(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i) {
    if (kHighTable[i] == cp) return 0x80 + i;
  }
  return -1;
}

char Cp1252ToUpper(char c) {
  auto ch = static_cast<unsigned char>(c);
  if (ch >= 'a' && ch <= 'z') return static_cast<char>(ch - 0x20);
  // These letters lie 0x20 above their capitals. 0xF7 is left out because it is the division sign
  // and 0xD7 the multiplication sign, not a pair of letters; 0xDF, the sharp s, has no capital in
  // the code page and stays as it is.
  if (ch >= 0xE0 && ch <= 0xFE && ch != 0xF7) return static_cast<char>(ch - 0x20);
  switch (ch) {
    case 0x9A: return static_cast<char>(0x8A);  // s caron
    case 0x9C: return static_cast<char>(0x8C);  // oe
    case 0x9E: return static_cast<char>(0x8E);  // z caron
    case 0xFF: return static_cast<char>(0x9F);  // y diaeresis
    default: return c;
  }
}

char Cp1252ToLower(char c) {
  auto ch = static_cast<unsigned char>(c);
  if (ch >= 'A' && ch <= 'Z') return static_cast<char>(ch + 0x20);
  // Must stay the mirror of the range in Cp1252ToUpper: it ends at 0xDE because 0xDF is already a
  // small letter.
  if (ch >= 0xC0 && ch <= 0xDE && ch != 0xD7) return static_cast<char>(ch + 0x20);
  switch (ch) {
    case 0x8A: return static_cast<char>(0x9A);
    case 0x8C: return static_cast<char>(0x9C);
    case 0x8E: return static_cast<char>(0x9E);
    case 0x9F: return static_cast<char>(0xFF);
    default: return c;
  }
}

char CString::GetAt(int index) const {
  // A position outside the string reads as NUL, which the caller can't tell from a NUL stored in
  // the text.
  if (index < 0 || index >= GetLength()) return '\0';
  return m_s[static_cast<size_t>(index)];
}

void CString::SetAt(int index, char ch) {
  if (index >= 0 && index < GetLength()) m_s[static_cast<size_t>(index)] = ch;
}

int CString::Compare(const char* s) const {
  int r = std::strcmp(m_s.c_str(), s ? s : "");
  // strcmp promises only the sign of its result, so it is reduced to -1, 0 or 1.
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* s) const {
  const char* a = m_s.c_str();
  const char* b = s ? s : "";
  for (;; ++a, ++b) {
    // Both sides are folded to small letters and compared as unsigned bytes, so accented letters
    // sort after ASCII ones. Folding down also decides the order against punctuation: 'Z' becomes
    // 0x7A and sorts after '_' (0x5F).
    auto ca = static_cast<unsigned char>(Cp1252ToLower(*a));
    auto cb = static_cast<unsigned char>(Cp1252ToLower(*b));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  // first is clamped before count, whose limit depends on it. On "abcdef", Mid(4, 10) gives "ef",
  // and Mid(-2, 3) gives "abc" because count is not reduced by the part before the start.
  first = std::clamp(first, 0, GetLength());
  count = std::clamp(count, 0, GetLength() - first);
  return CString(m_s.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const {
  count = std::clamp(count, 0, GetLength());
  return Mid(GetLength() - count, count);
}

CString CString::SpanIncluding(const char* chars) const {
  int i = 0;
  while (i < GetLength() && Contains(chars, m_s[static_cast<size_t>(i)])) ++i;
  return Left(i);
}

// A null set contains nothing, so the whole string comes back, where SpanIncluding gives an empty
// one.
CString CString::SpanExcluding(const char* chars) const {
  int i = 0;
  while (i < GetLength() && !Contains(chars, m_s[static_cast<size_t>(i)])) ++i;
  return Left(i);
}

// Runs of separators are skipped, so no empty token is returned, and an empty result with start at
// -1 means the end. With ",a,b" and "," the first call from 0 returns "a" and sets start to 3, the
// second returns "b" and sets it to 5, and the third sets it to -1.
CString CString::Tokenize(const char* tokens, int& start) const {
  if (start < 0) return CString();
  int i = start;
  while (i < GetLength() && Contains(tokens, m_s[static_cast<size_t>(i)])) ++i;
  if (i >= GetLength()) {
    start = -1;
    return CString();
  }
  int end = i;
  while (end < GetLength() && !Contains(tokens, m_s[static_cast<size_t>(end)])) ++end;
  start = end + 1;
  return Mid(i, end - i);
}

int CString::Find(char ch, int start) const {
  if (start < 0 || start >= GetLength()) return -1;
  auto pos = m_s.find(ch, static_cast<size_t>(start));
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(const char* sub, int start) const {
  // Unlike the search for one character, start may equal the length here: an empty sub is found
  // there.
  if (!sub || start < 0 || start > GetLength()) return -1;
  auto pos = m_s.find(sub, static_cast<size_t>(start));
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(char ch) const {
  auto pos = m_s.rfind(ch);
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::FindOneOf(const char* chars) const {
  if (!chars || !*chars) return -1;
  auto pos = m_s.find_first_of(chars);
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

CString& CString::MakeUpper() {
  for (char& c : m_s) c = Cp1252ToUpper(c);
  return *this;
}

CString& CString::MakeLower() {
  for (char& c : m_s) c = Cp1252ToLower(c);
  return *this;
}

CString& CString::MakeReverse() {
  std::reverse(m_s.begin(), m_s.end());
  return *this;
}

// The right end goes first, so the erase at the front moves only bytes that stay.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(const char* chars) { return TrimRight(chars).TrimLeft(chars); }

CString& CString::TrimLeft() {
  size_t i = 0;
  while (i < m_s.size() && IsSpace(m_s[i])) ++i;
  m_s.erase(0, i);
  return *this;
}

CString& CString::TrimLeft(char ch) {
  size_t i = 0;
  while (i < m_s.size() && m_s[i] == ch) ++i;
  m_s.erase(0, i);
  return *this;
}

CString& CString::TrimLeft(const char* chars) {
  size_t i = 0;
  while (i < m_s.size() && Contains(chars, m_s[i])) ++i;
  m_s.erase(0, i);
  return *this;
}

CString& CString::TrimRight() {
  while (!m_s.empty() && IsSpace(m_s.back())) m_s.pop_back();
  return *this;
}

CString& CString::TrimRight(char ch) {
  while (!m_s.empty() && m_s.back() == ch) m_s.pop_back();
  return *this;
}

CString& CString::TrimRight(const char* chars) {
  while (!m_s.empty() && Contains(chars, m_s.back())) m_s.pop_back();
  return *this;
}

int CString::Replace(char from, char to) {
  int n = 0;
  for (char& c : m_s) {
    if (c == from) {
      c = to;
      ++n;
    }
  }
  return n;
}

int CString::Replace(const char* from, const char* to) {
  if (!from || !*from) return 0;
  const std::string f(from), t(to ? to : "");
  int n = 0;
  std::string out;
  size_t pos = 0;
  for (;;) {
    size_t hit = m_s.find(f, pos);
    if (hit == std::string::npos) break;
    out.append(m_s, pos, hit - pos);
    out += t;
    // The search goes on after the match in the old text, so inserted text is never searched
    // again: replacing "a" by "aa" in "aa" gives "aaaa", counts 2 and ends.
    pos = hit + f.size();
    ++n;
  }
  if (n) {
    out.append(m_s, pos, std::string::npos);
    m_s = std::move(out);
  }
  return n;
}

int CString::Remove(char ch) {
  auto old = m_s.size();
  m_s.erase(std::remove(m_s.begin(), m_s.end(), ch), m_s.end());
  return static_cast<int>(old - m_s.size());
}

int CString::Insert(int index, char ch) {
  index = std::clamp(index, 0, GetLength());
  m_s.insert(static_cast<size_t>(index), 1, ch);
  return GetLength();
}

int CString::Insert(int index, const char* s) {
  index = std::clamp(index, 0, GetLength());
  if (s) m_s.insert(static_cast<size_t>(index), s);
  return GetLength();
}

int CString::Delete(int index, int count) {
  if (index >= 0 && index < GetLength() && count > 0) {
    // erase stops at the end of the string, so a count that is too large removes just the rest.
    m_s.erase(static_cast<size_t>(index), static_cast<size_t>(count));
  }
  return GetLength();
}

void CString::Truncate(int length) {
  if (length >= 0 && length < GetLength()) m_s.resize(static_cast<size_t>(length));
}

std::string CString::FormatToStd(const char* format, ...) {
  va_list args;
  va_start(args, format);
  CString s;
  s.FormatV(format, args);
  va_end(args);
  // m_s is a member, not a local variable, so without the move it would be copied.
  return std::move(s.m_s);
}

void CString::FormatV(const char* format, va_list args) {
  if (!format) {
    m_s.clear();
    return;
  }
  char small[256];
  va_list copy;
  // vsnprintf uses up the list it is given. The first pass works on a copy so that args is still
  // whole for a second pass when the result is too long for the small buffer. m_s changes only
  // after formatting, so an argument may point into this string.
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) {
    m_s.clear();
  } else if (static_cast<size_t>(n) < sizeof small) {
    m_s.assign(small, static_cast<size_t>(n));
  } else {
    // n leaves out the terminating zero: a result of 300 characters needs 301 bytes and is cut
    // back to 300 below. 255 characters still fit the small buffer, 256 do not.
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, args);
    big.resize(static_cast<size_t>(n));
    m_s = std::move(big);
  }
}

// Growing fills with NULs that count towards the length until ReleaseBuffer corrects it. After
// GetBuffer(260) and a write of "name" with its NUL, ReleaseBuffer(-1) leaves a length of 4. The
// pointer holds only until the string is next resized or reassigned.
char* CString::GetBuffer(int minLength) {
  if (minLength > GetLength()) m_s.resize(static_cast<size_t>(minLength));
  return m_s.data();
}

char* CString::GetBufferSetLength(int length) {
  m_s.resize(static_cast<size_t>(std::max(length, 0)));
  return m_s.data();
}

// A negative newLength means the text ends at its first NUL; one beyond the current length changes
// nothing.
void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) {
    m_s.resize(std::strlen(m_s.c_str()));
  } else if (newLength <= GetLength()) {
    m_s.resize(static_cast<size_t>(newLength));
  }
}

namespace {

// Both lead bytes are among the five to which Windows-1252 gives no character, so they do not
// clash with its printable text.
constexpr char kCharMark = '\x81';  // six hex digits of a code point follow
constexpr char kByteMark = '\x8D';  // two hex digits of a byte that is not UTF-8 follow
constexpr int kCharMarkLength = 7;
constexpr int kByteMarkLength = 3;
constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The value of count hex digits at s[pos], or -1.
long HexValue(std::string_view s, size_t pos, int count) {
  // A mark cut off by the end of the string gives -1, and ReadChar then takes its lead byte as a
  // character of its own.
  if (pos + static_cast<size_t>(count) > s.size()) return -1;
  long v = 0;
  for (int i = 0; i < count; ++i) {
    const int d = HexDigit(s[pos + static_cast<size_t>(i)]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

// A code point a path carries marked: no Windows-1252 byte, or one of the
// five bytes Windows-1252 leaves without a character (they are the marks).
bool IsMarkedCodePoint(char32_t cp) {
  // ReadChar relies on this too: digits that spell a surrogate or a value past U+10FFFF do not
  // make a mark, so AppendUtf8 and ToUtf16 never receive such a value from it.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  return UnicodeToCp1252(cp) < 0 || cp == 0x81 || cp == 0x8D || cp == 0x8F || cp == 0x90 || cp == 0x9D;
}

// Does not check cp; the callers pass what ReadChar returned. U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The well-formed UTF-8 sequence at in[i] (no overlong forms, surrogates or
// code points past U+10FFFF): its code point and length, else length 0.
char32_t DecodeUtf8(std::string_view in, size_t i, size_t* length) {
  *length = 0;
  const auto b0 = static_cast<unsigned char>(in[i]);
  size_t n = 0;
  char32_t cp = 0;
  char32_t least = 0;
  if (b0 < 0x80) {
    *length = 1;
    return b0;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2, cp = b0 & 0x1F, least = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3, cp = b0 & 0x0F, least = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4, cp = b0 & 0x07, least = 0x10000;
  } else {
    // Continuation bytes, and 0xC0, 0xC1 and 0xF5 upwards, cannot start a well-formed sequence.
    return 0;
  }
  if (i + n > in.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(in[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // least is the smallest code point that needs n bytes, which catches the overlong forms: E0 82
  // A9 decodes to 0xA9, below 0x800, and is refused.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  *length = n;
  return cp;
}

// The character at s[pos] as the boundary shows it, or a marked byte's own
// value in *rawByte (else -1).
char32_t ReadChar(std::string_view s, size_t pos, int* length, int* rawByte) {
  *rawByte = -1;
  if (pos >= s.size()) {
    *length = 0;
    return 0;
  }
  const char c = s[pos];
  if (c == kCharMark) {
    const long v = HexValue(s, pos + 1, kCharMarkLength - 1);
    // Digits that name a character with a byte of its own do not make a mark: 0x81 followed by
    // "000041" reads as U+0081 and then six plain digits.
    if (v >= 0 && IsMarkedCodePoint(static_cast<char32_t>(v))) {
      *length = kCharMarkLength;
      return static_cast<char32_t>(v);
    }
  } else if (c == kByteMark) {
    const long v = HexValue(s, pos + 1, kByteMarkLength - 1);
    // A byte below 0x80 is valid UTF-8 by itself and is never marked, so smaller values are read
    // as plain text.
    if (v >= 0x80) {
      *length = kByteMarkLength;
      *rawByte = static_cast<int>(v);
      return 0xFFFD;
    }
  }
  *length = 1;
  return Cp1252ToUnicode(static_cast<unsigned char>(c));
}

}  // namespace

char32_t CharAt(std::string_view s, int pos, int* length) {
  int raw = -1;
  int n = 0;
  // A negative position, like one at or past the end, gives length 0, so a loop that steps by the
  // length must check its range.
  const char32_t cp = pos < 0 ? 0 : ReadChar(s, static_cast<size_t>(pos), &n, &raw);
  if (length) *length = n;
  return cp;
}

int CharStart(std::string_view s, int pos) {
  if (pos <= 0) return 0;
  // A mark lies at most six bytes before a byte it holds.
  for (int back = 1; back < kCharMarkLength && back <= pos; ++back) {
    int length = 0;
    CharAt(s, pos - back, &length);
    // Only a mark is longer than one byte, so plain characters never pass this test. With a mark
    // at 2 to 8 and pos 5, the bytes at 4 and 3 have length 1, then the one at 2 has length 7,
    // more than back 3, and 2 is returned.
    if (length > back) return pos - back;
  }
  return pos;
}

CString CString::FromUtf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    auto b0 = static_cast<unsigned char>(in[i]);
    char32_t cp = 0xFFFD;
    size_t len = 1;
    if (b0 < 0x80) {
      cp = b0;
    } else if ((b0 & 0xE0) == 0xC0 || (b0 & 0xF0) == 0xE0 || (b0 & 0xF8) == 0xF0) {
      len = (b0 & 0xE0) == 0xC0 ? 2 : ((b0 & 0xF0) == 0xE0 ? 3 : 4);
      char32_t v = b0 & (len == 2 ? 0x1F : (len == 3 ? 0x0F : 0x07));
      // Tested before the loop so that a sequence cut off at the end of the input is not read past
      // it.
      bool ok = i + len <= in.size();
      for (size_t k = 1; ok && k < len; ++k) {
        auto b = static_cast<unsigned char>(in[i + k]);
        if ((b & 0xC0) != 0x80) ok = false;
        v = (v << 6) | (b & 0x3F);
      }
      if (ok) {
        cp = v;
      } else {
        // Only the lead byte is given up, as one '?'; the bytes after it are decoded afresh, so E2
        // 41 gives "?A".
        len = 1;
      }
    }
    int byte = UnicodeToCp1252(cp);
    out += static_cast<char>(byte < 0 ? '?' : byte);
    i += len;
  }
  return CString(std::move(out));
}

std::string CString::ToUtf8() const {
  std::string out;
  out.reserve(m_s.size());
  for (size_t i = 0; i < m_s.size();) {
    int length = 0;
    int raw = -1;
    // A marked byte comes out as U+FFFD and its value is lost here; ToNameBytes is the way to get
    // it back.
    AppendUtf8(out, ReadChar(m_s, i, &length, &raw));
    i += static_cast<size_t>(length);
  }
  return out;
}

CString CString::FromUtf16(std::u16string_view in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    char32_t cp = in[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. Skipping the second half makes a pair
      // one '?' instead of two; an unpaired half also ends as '?'.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    }
    int byte = UnicodeToCp1252(cp);
    out += static_cast<char>(byte < 0 ? '?' : byte);
  }
  return CString(std::move(out));
}

std::u16string CString::ToUtf16() const {
  std::u16string out;
  out.reserve(m_s.size());
  for (size_t i = 0; i < m_s.size();) {
    int length = 0;
    int raw = -1;
    const char32_t cp = ReadChar(m_s, i, &length, &raw);
    if (cp >= 0x10000) {
      // The reverse of the sum in FromUtf16: U+1F600 less 0x10000 is 0xF600, whose upper bits give
      // D83D and lower ten bits DE00.
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += static_cast<size_t>(length);
  }
  return out;
}

// Loses nothing, so that ToNameBytes can return exactly the bytes read here.
CString CString::FromNameBytes(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size();) {
    size_t length = 0;
    const char32_t cp = DecodeUtf8(in, i, &length);
    if (length == 0) {
      const auto byte = static_cast<unsigned char>(in[i]);
      // One byte is marked at a time and decoding resumes at the next: 0xFF becomes 0x8D followed
      // by "FF".
      out += kByteMark;
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 0xF];
      ++i;
      continue;
    }
    if (IsMarkedCodePoint(cp)) {
      out += kCharMark;
      // Shifts 20 down to 0 write the six digits ReadChar expects: U+4E2D is stored as "004E2D"
      // after the lead byte.
      for (int shift = 20; shift >= 0; shift -= 4) out += kHexDigits[(cp >> shift) & 0xF];
    } else {
      // Never -1 here: DecodeUtf8 has refused surrogates and values out of range, and
      // IsMarkedCodePoint has taken every other code point without a byte.
      out += static_cast<char>(UnicodeToCp1252(cp));
    }
    i += length;
  }
  return CString(std::move(out));
}

std::string CString::ToNameBytes() const {
  std::string out;
  out.reserve(m_s.size());
  for (size_t i = 0; i < m_s.size();) {
    int length = 0;
    int raw = -1;
    const char32_t cp = ReadChar(m_s, i, &length, &raw);
    // raw is tested first because cp is only U+FFFD for a marked byte; a real U+FFFD in a name has
    // raw at -1 and is encoded as UTF-8.
    if (raw >= 0) {
      out += static_cast<char>(raw);
    } else {
      AppendUtf8(out, cp);
    }
    i += static_cast<size_t>(length);
  }
  return out;
}
