/*
 * Keeps an editable byte buffer and turns keys, characters and mouse points into changes of the
 * bytes, caret, selection and view, with no window calls. Offsets count bytes from the start of
 * the data, and the caret may also stand at the length, where typing appends. Row arithmetic
 * divides by the bytes per row and the character cell, so their setters keep them at 1 or more.
 * Inserting and deleting drop the selection, whose offsets would no longer fit, and bring the top
 * back into range. TypeChar and KeyDown report back whether the caller should beep or move the
 * focus.
 */
#include "uitoolkit/controls/HexEditModel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
// The -1 for anything but a hex digit makes TypeChar ignore the character before it touches the
// data.
int HexValue(UINT ch) {
  if (ch >= '0' && ch <= '9') return static_cast<int>(ch - '0');
  if (ch >= 'a' && ch <= 'f') return static_cast<int>(ch - 'a' + 10);
  if (ch >= 'A' && ch <= 'F') return static_cast<int>(ch - 'A' + 10);
  return -1;
}
char Printable(BYTE b) {
  return (b >= 0x20 && b < 0x7F) ? static_cast<char>(b) : '.';
}
}  // namespace

void HexEditModel::SetData(const BYTE* data, int length, int limit) {
  length = data ? std::max(length, 0) : 0;
  m_data.assign(data, data + length);
  m_bHasData = true;
  // A limit below the length is raised to it: 10 bytes with a limit of 4 get 10, so they can be
  // overwritten but typing cannot add an eleventh.
  m_nLimit = limit < 0 ? -1 : std::max(limit, length);
  ClearSelection();
  m_nCaret = 0;
  m_nArea = kHigh;
  m_nTop = 0;
}

// Returns the full length, not the number copied, so a caller can pass a null buffer to learn the
// size first.
int HexEditModel::GetData(BYTE* out, int capacity) const {
  const int n = std::min(std::max(capacity, 0), Length());
  if (out && n > 0) std::memcpy(out, m_data.data(), static_cast<size_t>(n));
  return Length();
}

void HexEditModel::SetOptions(bool address, bool hex, bool chars, bool wideAddress) {
  m_bShowAddress = address;
  m_bShowHex = hex;
  m_bShowChars = chars;
  m_bWideAddress = wideAddress;
}

// The top falls back to the start of the new row that holds it: offset 24 becomes 16 at 16 bytes
// per row.
void HexEditModel::SetBytesPerRow(int count) {
  m_nBytesPerRow = std::max(count, 1);
  m_nTop -= m_nTop % m_nBytesPerRow;
  ClampTop();
}

void HexEditModel::SetMetrics(int charWidth, int lineHeight) {
  m_nCharWidth = std::max(charWidth, 1);
  m_nLineHeight = std::max(lineHeight, 1);
  ClampTop();
}

void HexEditModel::SetClientSize(int width, int height) {
  m_nClientWidth = std::max(width, 0);
  m_nClientHeight = std::max(height, 0);
  ClampTop();
}

// With both columns shown, hex gets two thirds of the width right of the addresses, at three cells
// a byte. A client 792 wide with 8-pixel cells and wide addresses leaves 720, so 480 / 24 gives 20
// bytes.
int HexEditModel::AutoBytesPerRow() const {
  const int width = m_nClientWidth - HexX();
  int count = 0;
  if (m_bShowHex && m_bShowChars)
    count = (2 * width / 3) / (3 * m_nCharWidth);
  else if (m_bShowHex)
    count = width / (3 * m_nCharWidth);
  else
    count = width / m_nCharWidth;
  return std::max(count, 1);
}

// Only the addresses printed by RowText shift; caret and selection offsets still count from 0.
DWORD HexEditModel::SetAddressBase(DWORD base) {
  const DWORD old = m_dwAddressBase;
  m_dwAddressBase = base;
  return old;
}

int HexEditModel::AddressChars() const {
  if (!m_bShowAddress) return 0;
  return m_bWideAddress ? 9 : 5;
}

// A row cut off at the bottom does not count. The minimum of 1 keeps paging and scrolling to the
// caret working in a client of no height.
int HexEditModel::ScreenRows() const {
  return std::max(m_nClientHeight / m_nLineHeight, 1);
}

// An offset, not a row number: 100 bytes at 8 per row make 13 rows, so with 5 on screen the last
// top is 8 * 8 = 64.
int HexEditModel::MaxTop() const {
  return std::max(TotalRows() - ScreenRows(), 0) * m_nBytesPerRow;
}

void HexEditModel::ClampTop() {
  m_nTop = std::clamp(m_nTop - m_nTop % m_nBytesPerRow, 0, MaxTop());
}

void HexEditModel::SetTop(int top) {
  m_nTop = top;
  ClampTop();
}

void HexEditModel::SetCaret(int offset, int area) {
  m_nCaret = std::clamp(offset, 0, Length());
  m_nArea = std::clamp(area, static_cast<int>(kAddress), static_cast<int>(kLow));
}

// The start may lie after the end, as when Shift+Left extends backwards; Normalised puts them in
// order.
void HexEditModel::SetSelection(int start, int end) {
  if (start < 0 || end < 0) {
    ClearSelection();
    return;
  }
  m_nSelStart = std::min(start, Length());
  m_nSelEnd = std::min(end, Length());
}

// With no selection the outputs are left untouched, so use them only after a true result.
bool HexEditModel::Normalised(int* from, int* to) const {
  if (!HasSelection()) return false;
  const int a = std::min(std::min(m_nSelStart, m_nSelEnd), Length());
  const int b = std::min(std::max(m_nSelStart, m_nSelEnd), Length());
  *from = a;
  *to = b;
  return b > a;
}

// Each byte takes three cells in the hex column: high digit, low digit, blank. Caret 10 on a high
// digit, at 8 per row from top 0 with 8 by 16 cells and wide addresses, gives x = 72 + 48 = 120
// and y = 16. Above the view, y is negative.
POINT HexEditModel::CaretPoint() const {
  const int row = m_nCaret / m_nBytesPerRow - TopRow();
  const int column = m_nCaret % m_nBytesPerRow;
  POINT p{0, row * m_nLineHeight};
  switch (m_nArea) {
    case kAddress: p.x = 0; break;
    case kChars: p.x = CharsX() + column * m_nCharWidth; break;
    case kHigh: p.x = HexX() + 3 * column * m_nCharWidth; break;
    default: p.x = HexX() + (3 * column + 1) * m_nCharWidth; break;
  }
  return p;
}

bool HexEditModel::HitTest(POINT point, int* offset, int* area) const {
  const int row = std::max(point.y, 0) / m_nLineHeight;
  const int rowStart = m_nTop + row * m_nBytesPerRow;
  const int x = point.x;
  const int digitsEnd = m_bShowAddress ? (m_bWideAddress ? 8 : 4) * m_nCharWidth : 0;
  const int hexEnd = HexX() + (m_bShowHex ? 3 * m_nBytesPerRow * m_nCharWidth : 0);
  const int charsEnd = CharsX() + (m_bShowChars ? m_nBytesPerRow * m_nCharWidth : 0);
  int off = 0;
  int where = kHigh;
  if (m_bShowAddress && x < digitsEnd) {
    off = rowStart;
    where = kAddress;
  } else if (m_bShowHex && x < hexEnd) {
    const int cell = std::max(x - HexX(), 0) / m_nCharWidth;
    off = rowStart + cell / 3;
    where = kHigh;
    if (cell % 3 == 1) where = kLow;
    // The blank after a byte belongs to the next one, so a click there lands on that byte's high
    // digit.
    if (cell % 3 == 2) ++off;
  } else if (m_bShowChars && x < charsEnd) {
    off = rowStart + std::max(x - CharsX(), 0) / m_nCharWidth;
    where = kChars;
  } else {
    return false;
  }
  // Below or beyond the data the caret goes to the append position, where no byte has a low digit
  // yet.
  if (off >= Length() && where != kAddress) {
    off = Length();
    if (where == kLow) where = kHigh;
  }
  *offset = std::min(off, Length());
  *area = where;
  return true;
}

// Overwrites at the caret and grows the data only at its end. In the hex area a byte takes two
// keystrokes: '4' then '1' turn 00 into 40, then 41, and only the second moves the caret on.
HexEditModel::Typed HexEditModel::TypeChar(UINT ch) {
  if (!m_bHasData || m_nCaret < 0 || ch == '\t') return Typed::Ignored;
  if (ch == '\b') {
    int from = 0;
    int to = 0;
    if (Normalised(&from, &to)) {
      ClearSelected();
      return Typed::Changed;
    }
    if (m_nCaret == 0) return Typed::Beep;
    // Backspace removes the whole byte before the caret, even when the caret is on a low digit.
    const int before = m_nCaret - 1;
    DeleteBytes(before, before + 1);
    m_nCaret = before;
    if (m_nArea == kLow) m_nArea = kHigh;
    EnsureCaretVisible();
    return Typed::Changed;
  }
  if (m_nLimit != -1 && m_nCaret >= m_nLimit) return Typed::Beep;
  // Only a character that this area stores may grow the data.
  int value = -1;
  if (m_nArea == kChars && ch <= 0xFF) value = static_cast<int>(ch);
  if ((m_nArea == kHigh || m_nArea == kLow)) value = HexValue(ch);
  if (value < 0) return Typed::Ignored;
  // One new byte is enough, because the caret is never beyond the length.
  if (m_nCaret >= Length()) m_data.push_back(0);
  ClearSelection();
  // Taken after push_back, which may move the buffer and leave an earlier reference dangling.
  BYTE& b = m_data[static_cast<size_t>(m_nCaret)];
  if (m_nArea == kChars) {
    b = static_cast<BYTE>(value);
    ++m_nCaret;
  } else if (m_nArea == kHigh) {
    b = static_cast<BYTE>((b & 0x0F) | (value << 4));
    m_nArea = kLow;
  } else {
    b = static_cast<BYTE>((b & 0xF0) | value);
    m_nArea = kHigh;
    ++m_nCaret;
  }
  EnsureCaretVisible();
  return Typed::Changed;
}

// In the hex area a step right from a low digit goes to the next byte's high digit. Vertical moves
// are clamped to the data instead of refused, so Down from the last row reaches the length.
void HexEditModel::MoveCaret(int dx, int dy) {
  if (m_nArea == kAddress) return;
  int offset = m_nCaret;
  int area = m_nArea;
  if (area == kChars) {
    offset += dx;
  } else if (dx > 0) {
    if (area == kHigh) {
      area = kLow;
    } else {
      area = kHigh;
      ++offset;
    }
  } else if (dx < 0) {
    if (area == kLow) {
      area = kHigh;
    } else {
      area = kLow;
      --offset;
    }
  }
  offset += dy * m_nBytesPerRow;
  if (dx != 0 && (offset < 0 || offset > Length())) return;  // a step off the data's ends stays put
  m_nCaret = std::clamp(offset, 0, Length());
  m_nArea = area;
  EnsureCaretVisible();
}

void HexEditModel::Page(int direction) {
  const int step = ScreenRows() * m_nBytesPerRow;
  SetTop(m_nTop + direction * step);
  // The caret goes a page along only where that lands in the data; at either end it stays.
  const int moved = m_nCaret + direction * step;
  if (moved >= 0 && moved <= Length()) m_nCaret = moved;
  EnsureCaretVisible();
}

void HexEditModel::Home(bool ctrl) {
  if (m_nArea == kLow) m_nArea = kHigh;
  m_nCaret = ctrl ? 0 : m_nCaret - m_nCaret % m_nBytesPerRow;
  EnsureCaretVisible();
}

// Ctrl+End goes to the append position, but with Shift it stops on the last byte, since KeyDown
// adds one to the selection's end: for 20 bytes the caret is 19 and the end 20.
void HexEditModel::End(bool ctrl, bool shift) {
  if (m_nArea == kLow) m_nArea = kHigh;
  if (ctrl)
    m_nCaret = shift ? std::max(Length() - 1, 0) : Length();
  else
    m_nCaret = std::min(m_nCaret - m_nCaret % m_nBytesPerRow + m_nBytesPerRow - 1, Length());
  EnsureCaretVisible();
}

// Scrolls no further than needed: row 12 with 5 rows on screen makes row 8 the top.
void HexEditModel::EnsureCaretVisible() {
  const int row = m_nCaret / m_nBytesPerRow;
  if (row < TopRow())
    m_nTop = row * m_nBytesPerRow;
  else if (row >= TopRow() + ScreenRows())
    m_nTop = (row - ScreenRows() + 1) * m_nBytesPerRow;
  ClampTop();
}

bool HexEditModel::DeleteAtCaret() {
  if (m_nCaret >= Length()) return false;
  DeleteBytes(m_nCaret, m_nCaret + 1);
  return true;
}

// A reversed range removes nothing. The caret is only clamped, not shifted with the bytes, so
// callers that delete before it must place it themselves.
void HexEditModel::DeleteBytes(int from, int to) {
  from = std::clamp(from, 0, Length());
  to = std::clamp(to, from, Length());
  m_data.erase(m_data.begin() + from, m_data.begin() + to);
  ClearSelection();
  m_nCaret = std::min(m_nCaret, Length());
  ClampTop();
}

// The caret keeps its offset, so after an insertion there it stands on the first new zero byte.
void HexEditModel::InsertBytes(int at, int count) {
  if (count <= 0) return;
  at = std::clamp(at, 0, Length());
  m_data.insert(m_data.begin() + at, static_cast<size_t>(count), BYTE{0});
  ClearSelection();
  ClampTop();
}

// The source must not point into this model's own bytes, because the vector may move them while
// inserting.
void HexEditModel::InsertData(int at, const BYTE* data, int count) {
  if (!data || count <= 0) return;
  at = std::clamp(at, 0, Length());
  m_data.insert(m_data.begin() + at, data, data + count);
  ClearSelection();
  ClampTop();
}

void HexEditModel::ClearSelected() {
  int from = 0;
  int to = 0;
  if (!Normalised(&from, &to)) {
    ClearSelection();
    return;
  }
  m_nCaret = from;
  DeleteBytes(from, to);
  EnsureCaretVisible();
}

// Deleting comes first, so the new bytes go in where the selection began. The caret is not
// advanced past them.
void HexEditModel::Paste(const BYTE* data, int count) {
  int from = 0;
  int to = 0;
  int at = 0;
  if (Normalised(&from, &to)) {
    DeleteBytes(from, to);
    at = from;
  } else {
    at = std::min(m_nCaret + (m_nArea == kLow ? 1 : 0), Length());
  }
  InsertData(at, data, count);
  m_nCaret = std::min(m_nCaret, Length());
}

// The caret's area picks the format: bytes 41 0A give "A." from the character area and "41 0A "
// elsewhere, trailing blank included.
std::string HexEditModel::SelectionText() const {
  int from = 0;
  int to = 0;
  std::string text;
  if (!Normalised(&from, &to)) return text;
  const bool chars = m_nArea == kChars;
  text.reserve(static_cast<size_t>(to - from) * (chars ? 1 : 3));
  static const char kDigits[] = "0123456789ABCDEF";
  for (int i = from; i < to; ++i) {
    const BYTE b = m_data[static_cast<size_t>(i)];
    if (chars) {
      text += Printable(b);
    } else {
      text += kDigits[b >> 4];
      text += kDigits[b & 0x0F];
      text += ' ';
    }
  }
  return text;
}

// An offset at the length is valid and gives an address with blank hex and no characters, as the
// append row needs.
void HexEditModel::RowText(int offset, std::string* address, std::string* hex, std::string* chars) const {
  char buffer[16];
  const DWORD shown = static_cast<DWORD>(offset) + m_dwAddressBase;
  std::snprintf(buffer, sizeof buffer, m_bWideAddress ? "%08X" : "%04X", static_cast<unsigned>(shown));
  *address = buffer;
  const auto perRow = static_cast<size_t>(m_nBytesPerRow);
  hex->assign(3 * perRow, ' ');
  chars->clear();
  static const char kDigits[] = "0123456789ABCDEF";
  const auto start = static_cast<size_t>(offset);
  for (size_t i = 0; i < perRow && start + i < m_data.size(); ++i) {
    const BYTE b = m_data[start + i];
    (*hex)[3 * i] = kDigits[b >> 4];
    (*hex)[3 * i + 1] = kDigits[b & 0x0F];
    *chars += Printable(b);
  }
}

HexEditModel::Key HexEditModel::KeyDown(UINT vk, bool shift, bool ctrl) {
  constexpr UINT kTab = 0x09, kPrior = 0x21, kNext = 0x22, kEnd = 0x23, kHome = 0x24, kLeft = 0x25, kUp = 0x26,
                 kRight = 0x27, kDown = 0x28, kInsert = 0x2D, kDelete = 0x2E;
  if (!m_bHasData) return Key::Ignored;
  const bool moves = vk == kPrior || vk == kNext || vk == kEnd || vk == kHome || (vk >= kLeft && vk <= kDown);
  if (moves) {
    // The anchor must be set before the caret moves; later Shift moves keep it and change only the
    // end.
    if (!shift)
      ClearSelection();
    else if (!HasSelection())
      m_nSelStart = m_nSelEnd = m_nCaret;
  }
  const bool hexArea = m_nArea == kHigh || m_nArea == kLow;
  int extra = 0;  // a selection following the caret takes in the byte it passed
  switch (vk) {
    case kTab:
      if (m_nArea == kAddress) {
        m_nArea = kHigh;
      } else if (hexArea) {
        // Tab goes from hex to characters and then out, Shift+Tab the other way; a hidden column
        // is skipped. The model only returns the focus request.
        if (shift || !m_bShowChars) return shift ? Key::FocusPrev : Key::FocusNext;
        m_nArea = kChars;
      } else {
        if (!shift || !m_bShowHex) return shift ? Key::FocusPrev : Key::FocusNext;
        m_nArea = kHigh;
      }
      return Key::Handled;
    case kLeft: MoveCaret(-1, 0); break;
    // Shift+Right from byte 4's high digit leaves the caret in byte 4, so the extra 1 gives [4,
    // 5). In the character area the caret itself reaches 5 and selects the same byte.
    case kRight:
      MoveCaret(1, 0);
      extra = hexArea ? 1 : 0;
      break;
    case kUp: MoveCaret(0, -1); break;
    case kDown:
      MoveCaret(0, 1);
      extra = hexArea ? 1 : 0;
      break;
    case kPrior: Page(-1); break;
    case kNext: Page(1); break;
    case kHome: Home(ctrl); break;
    case kEnd:
      End(ctrl, shift);
      extra = 1;
      break;
    case kInsert: {
      int from = 0;
      int to = 0;
      // Inserts as many zero bytes as are selected, or one, without replacing the selected bytes.
      InsertBytes(m_nCaret, Normalised(&from, &to) ? to - from : 1);
      return Key::Handled;
    }
    case kDelete: {
      int from = 0;
      int to = 0;
      if (Normalised(&from, &to)) {
        ClearSelected();
        return Key::Handled;
      }
      return DeleteAtCaret() ? Key::Handled : Key::Beep;
    }
    default: return Key::Ignored;
  }
  // Reached only by the moving keys; the other cases have returned by now.
  if (shift) m_nSelEnd = std::min(m_nCaret + extra, Length());
  return Key::Handled;
}
