// The packet-to-text decoder of the system: one text per column (message,
// sending device, target device, data characters) and a 40-row field table
// that breaks the last decoded packet down.
#pragma once

#include <array>
#include <string>

#include "platform/base/String.h"
#include "platform/base/Types.h"

constexpr int kFieldRows = 40;
constexpr int kFieldValueColumns = 3;
constexpr int kFieldTextSize = 1024;  // characters per label or value, terminator included
constexpr int kDecodeColumns = 5;

struct VarnetFieldTable {
  std::array<std::string, kFieldRows> labels;
  std::array<std::array<std::string, kFieldRows>, kFieldValueColumns> values;

  void Clear();
  // Texts longer than a field holds are cut to 1023 characters.
  void SetLabel(int row, const std::string& text);
  void SetValue(int row, const std::string& text, int column = 0);
};

class CVarnetString {
 public:
  enum : int { kMessage = 1, kSender = 2, kTarget = 4, kDataCharacters = 16 };

  CVarnetString() = default;
  virtual ~CVarnetString() = default;

  // packet: the 128 bytes of a packet record. Returns 0 for a null output,
  // 2 for a Varnet2 device message 0x81 decoded with flag 1 or 16, else 1.
  int Decode(const BYTE* packet, char* out, int capacity, int flags);
  int DecodeToString(const BYTE* packet, int flags, std::string& text);
  // Four decodes: flags 1, 2, 4 and 16 into columns 0, 1, 2 and 4 (column 3
  // untouched). Returns the first decode's result.
  int DecodeColumns(const BYTE* packet, char (*columns)[kFieldTextSize]);

  // Copy at most size - 1 characters and always terminate; 0 for a bad row,
  // size or output, or an empty text. A value can be longer than a caller's
  // buffer (a parameter list runs to over 300 characters): the Text forms
  // return it whole, empty for a bad row or column.
  int GetRowLabel(int row, char* out, int size) const;
  int GetRowValue(int row, char* out, int size, int column) const;
  CString GetRowLabelText(int row) const;
  CString GetRowValueText(int row, int column) const;

  const VarnetFieldTable& Table() const { return m_table; }

  static void InitFieldRows(VarnetFieldTable& table, BYTE startByte, BYTE opcode);
  // Rows 4 to 38 (and row 1 for some opcodes) of a Varnet2 device message or
  // of an area message with opcode 18; nothing unless byte 0 is 0xAC.
  static void DecodePhysical(VarnetFieldTable& table, const BYTE* packet);
  // The entity-parameter rows from firstRow on. entity points at the entity
  // number; parameter number, first and last index (big-endian) and the
  // values follow. dataLength: the packet bytes from entity on.
  static void DecodeDataFields(VarnetFieldTable& table, int firstRow, const BYTE* entity, bool valuesPresent,
                               bool statusCatalogue, bool dataLabels, int dataLength);

  // A fade in 10 ms units, with or without the "Fade=" prefix.
  static void FormatFade(int value, std::string& out, bool prefix);
  // Quoted packet bytes, unprintable ones as '_'; false and nothing written
  // for bad arguments.
  static bool QuoteText(int count, int first, const BYTE* packet, char* out, int outSize);
  static bool FormatParams(int end, int first, const BYTE* packet, char* out, int outSize, bool plain);
  // The text a Varnet2 packet carries: 1, 2 for a file request, 0 for none.
  static int ExtractText(const BYTE* packet, char* out, int outSize);

  static bool IsValidVarnet2(const BYTE* packet);

 private:
  std::string AreaMessage(const BYTE* p);
  static std::string DeviceOpcodeName(const BYTE* p, const VarnetFieldTable& table, bool* setsRow1);

  VarnetFieldTable m_table;
};
