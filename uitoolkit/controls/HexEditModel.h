// What the hex editor knows without its window: the bytes, the caret and its
// area, the selection, the first row shown and the column layout in pixels.
// Every edit keeps the caret and the selection within the data and the top
// row on a whole row within the data.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Types.h"

class HexEditModel {
 public:
  enum Area { kAddress = 0, kChars = 1, kHigh = 2, kLow = 3 };
  enum class Typed { Ignored, Changed, Beep };
  enum class Key { Ignored, Handled, Beep, FocusNext, FocusPrev };

  // The data: an owned copy; a negative limit means none, otherwise it is at least the length.
  void SetData(const BYTE* data, int length, int limit);
  int GetData(BYTE* out, int capacity) const;
  bool HasData() const { return m_bHasData; }
  int Length() const { return static_cast<int>(m_data.size()); }
  const BYTE* Bytes() const { return m_data.data(); }
  int Limit() const { return m_nLimit; }

  // Layout: column flags, bytes per row, character cell and client size.
  void SetOptions(bool address, bool hex, bool chars, bool wideAddress);
  void SetBytesPerRow(int count);
  void SetMetrics(int charWidth, int lineHeight);
  void SetClientSize(int width, int height);
  // Bytes per row from the client width, as the auto-width flag asks.
  int AutoBytesPerRow() const;
  DWORD SetAddressBase(DWORD base);

  bool ShowAddress() const { return m_bShowAddress; }
  bool ShowHex() const { return m_bShowHex; }
  bool ShowChars() const { return m_bShowChars; }
  bool WideAddress() const { return m_bWideAddress; }
  int BytesPerRow() const { return m_nBytesPerRow; }
  DWORD AddressBase() const { return m_dwAddressBase; }
  int CharWidth() const { return m_nCharWidth; }
  int LineHeight() const { return m_nLineHeight; }
  int AddressChars() const;  // digits and the gap after them, 0 when hidden
  int HexX() const { return AddressChars() * m_nCharWidth; }
  int CharsX() const { return HexX() + (m_bShowHex ? 3 * m_nBytesPerRow * m_nCharWidth : 0); }
  int TotalWidth() const { return CharsX() + (m_bShowChars ? m_nBytesPerRow * m_nCharWidth : 0); }
  // Rows that fit the client (at least 1).
  int ScreenRows() const;
  // Rows of the data, counting the row where typing appends.
  int TotalRows() const { return Length() / m_nBytesPerRow + 1; }
  int MaxTop() const;

  int Top() const { return m_nTop; }
  void SetTop(int top);  // clamped to whole rows within 0..MaxTop
  int TopRow() const { return m_nTop / m_nBytesPerRow; }
  int Caret() const { return m_nCaret; }
  int CaretArea() const { return m_nArea; }
  void SetCaret(int offset, int area);  // clamped to 0..length
  int SelStart() const { return m_nSelStart; }
  int SelEnd() const { return m_nSelEnd; }
  bool HasSelection() const { return m_nSelStart >= 0 && m_nSelEnd >= 0; }
  void SetSelection(int start, int end);
  void ClearSelection() { m_nSelStart = m_nSelEnd = -1; }
  // The selection as [from, to) within the data; false when it is empty.
  bool Normalised(int* from, int* to) const;

  // The caret's cell in client pixels.
  POINT CaretPoint() const;
  // The cell under a client point: false right of every column (caret stays).
  bool HitTest(POINT point, int* offset, int* area) const;

  // Typing one character (Backspace and control characters included).
  Typed TypeChar(UINT ch);
  // A key press: moves (Shift extends the selection from the caret), Tab between the
  // areas or out of the control, Insert and Delete.
  Key KeyDown(UINT vk, bool shift, bool ctrl);
  // Arrow keys: dx nibbles (or characters) and dy rows; the view follows by a row.
  void MoveCaret(int dx, int dy);
  // Page keys: the top and the caret move by a screen of rows.
  void Page(int direction);
  // Home and End (ctrl: the whole data).
  void Home(bool ctrl);
  void End(bool ctrl, bool shift);
  // Scrolls the view so the caret's row is on screen.
  void EnsureCaretVisible();

  // Byte edits. Delete at the caret beeps (false) at the end.
  bool DeleteAtCaret();
  void DeleteBytes(int from, int to);
  void InsertBytes(int at, int count);
  void InsertData(int at, const BYTE* data, int count);
  // Removes the selection and puts the caret at its start.
  void ClearSelected();
  // The paste: replaces the selection, or inserts at the caret (after the byte on a low nibble).
  void Paste(const BYTE* data, int count);

  // Clipboard text of the selection: characters from the character area, else "XX " per byte.
  std::string SelectionText() const;
  // One row's texts: address, hex ("XX " per byte, blanks for a short row) and characters.
  void RowText(int offset, std::string* address, std::string* hex, std::string* chars) const;

 private:
  void ClampTop();

  std::vector<BYTE> m_data;
  bool m_bHasData = false;
  int m_nLimit = -1;
  int m_nTop = 0;
  DWORD m_dwAddressBase = 0;
  int m_nCaret = 0;
  int m_nArea = kHigh;
  int m_nSelStart = -1;
  int m_nSelEnd = -1;
  int m_nBytesPerRow = 8;
  bool m_bShowAddress = true;
  bool m_bShowHex = true;
  bool m_bShowChars = true;
  bool m_bWideAddress = true;
  int m_nCharWidth = 8;
  int m_nLineHeight = 16;
  int m_nClientWidth = 0;
  int m_nClientHeight = 0;
};
