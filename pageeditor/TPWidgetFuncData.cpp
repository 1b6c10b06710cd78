/*
 * Converts between the plain fields and the packed bytes of one function at a time, chosen by the
 * function argument. FromBytes first resets the whole object, so fields of the other functions
 * hold defaults afterwards, and ToBytes writes only the bytes its case names. The two must agree
 * on every offset and unit. The fade text functions stand apart and share only the millisecond
 * unit.
 */
#include "pageeditor/TPWidgetFuncData.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "pageeditor/TPPageObFunc.h"
#include "project/ByteOrder.h"

namespace {
constexpr BYTE kDecodingMessage[7] = {0x1C, 0x01, 0x64, 0x00, 0x00, 0x00, 0xFF};
constexpr int kDefaultFadeMs = 2000;

BYTE Byte(int v) {
  return static_cast<BYTE>(v & 0xFF);
}
}  // namespace

// Each bank holds eight presets, whose codes run 0 to 3 and then 10 to 13. Preset 13 gives p = 12,
// so bank 1 and position 4, which becomes code 10. Values outside the range are pulled to its
// ends, and either output may be null.
void PresetToCode(int preset, BYTE* code, BYTE* bank) {
  // The bank is one byte: presets 1..2048.
  const int p = std::clamp(preset, 1, 2048) - 1;
  const int c = p % 8;
  if (code) *code = static_cast<BYTE>(c > 3 ? c + 6 : c);
  if (bank) *bank = static_cast<BYTE>(p / 8);
}

// Undoes PresetToCode for the codes it produces: code 10 in bank 1 gives 4 + 8 + 1 = 13.
int CodeToPreset(BYTE code, BYTE bank) {
  return (code > 3 ? code - 6 : code) + 8 * bank + 1;
}

// Decoding starts from other values than a new object does: the message bytes above, and 0xFFFF in
// place of 1 as base link area.
void CTPWidgetFuncData::ResetForDecoding() {
  *this = CTPWidgetFuncData();
  for (int i = 0; i < 7; ++i) m_message[i] = kDecodingMessage[i];
  m_nBaseLinkArea = 0xFFFF;
}

void CTPWidgetFuncData::FromBytes(const BYTE* d, int function) {
  if (!d) return;
  ResetForDecoding();
  switch (function) {
    case kFuncPreset:
      m_nArea = d[5];
      // Two bytes count 20 ms units, and 5120 is 256 * 20. A fade of 6000 ms is 300 units, stored
      // as 44 and 1: 880 + 5120.
      m_nFade = d[6] * 20 + d[8] * 5120;
      m_nPreset = CodeToPreset(d[7], d[9]);
      m_nJoin = d[10];
      m_nBaseLinkArea = ReadU16BE(d + 12);
      break;
    case kFuncChannelLevel:
      m_nArea = d[5];
      // Channels are stored from 0 and held from 1; ToBytes subtracts the 1 again.
      m_nChannel = d[6] + 1;
      m_nLevel = d[8];
      m_nFade = d[9] * 100;
      m_nJoin = d[10];
      m_nBaseLinkArea = ReadU16BE(d + 12);
      break;
    case kFuncMessage:
      for (int i = 0; i < 7; ++i) m_message[i] = d[4 + i];
      break;
    case kFuncTask:
      m_nTaskFunction = d[2];
      m_nTaskNumber = ReadU16BE(d + 3);
      break;
    case kFuncEvent:
      m_nEventFunction = d[2];
      m_nEventNumber = ReadU16BE(d + 3);
      break;
    default:
      break;
  }
}

void CTPWidgetFuncData::ToBytes(BYTE* d, int function) const {
  if (!d) return;
  switch (function) {
    case kFuncPreset: {
      // 20 ms units, truncated, at most 16 bits.
      const int units = std::clamp(m_nFade, 0, kMaxPresetFade) / 20;
      d[4] = 0x1C;
      d[5] = Byte(m_nArea);
      d[6] = Byte(units);
      PresetToCode(m_nPreset, &d[7], &d[9]);
      d[8] = Byte(units >> 8);
      d[10] = Byte(m_nJoin);
      WriteU16BE(d + 12, static_cast<unsigned>(m_nBaseLinkArea) & 0xFFFF);
      break;
    }
    case kFuncChannelLevel:
      d[4] = 0x1C;
      d[5] = Byte(m_nArea);
      d[6] = Byte(m_nChannel - 1);
      d[7] = 0x71;
      d[8] = Byte(m_nLevel);
      // This fade has a single byte of 100 ms units, so 2050 ms reads back as 2000.
      d[9] = Byte(std::clamp(m_nFade, 0, kMaxLevelFade) / 100);
      d[10] = Byte(m_nJoin);
      WriteU16BE(d + 12, static_cast<unsigned>(m_nBaseLinkArea) & 0xFFFF);
      break;
    case kFuncMessage:
      for (int i = 0; i < 7; ++i) d[4 + i] = Byte(m_message[i]);
      break;
    case kFuncTask:
      d[2] = Byte(m_nTaskFunction);
      WriteU16BE(d + 3, static_cast<unsigned>(m_nTaskNumber) & 0xFFFF);
      break;
    case kFuncEvent:
      d[2] = Byte(m_nEventFunction);
      WriteU16BE(d + 3, static_cast<unsigned>(m_nEventNumber) & 0xFFFF);
      break;
    default:
      break;
  }
}

// Hundredths are cut, not rounded: 59999 gives "59.99" and 61230 gives "1:01.23". Negative times
// show as 0.
CString FormatFadeText(int ms) {
  ms = std::max(ms, 0);
  CString text;
  if (ms > 59999)
    text.Format("%d:%02d.%02d", ms / 60000, ms / 1000 % 60, ms % 1000 / 10);
  else
    text.Format("%d.%02d", ms / 1000, ms % 1000 / 10);
  return text;
}

namespace {

// One "%d" (or "%02d" with width 2) conversion as the C library scans it:
// leading white space, an optional sign, digits. Saturates instead of
// overflowing.
bool ScanInt(const char*& s, int width, std::int64_t* value) {
  while (*s && std::isspace(static_cast<unsigned char>(*s))) ++s;
  const char* p = s;
  int used = 0;
  bool negative = false;
  // The sign uses up one character of the width, so "-5" fills a two-character field.
  if ((*p == '+' || *p == '-') && (width == 0 || used < width)) {
    negative = *p == '-';
    ++p;
    ++used;
  }
  std::int64_t v = 0;
  int digits = 0;
  while (std::isdigit(static_cast<unsigned char>(*p)) && (width == 0 || used < width)) {
    // Capping at every digit keeps the next multiplication by 10 far inside 64 bits, however long
    // the text is.
    v = std::min<std::int64_t>(v * 10 + (*p - '0'), INT32_MAX);
    ++p;
    ++used;
    ++digits;
  }
  if (digits == 0) return false;
  *value = negative ? -v : v;
  s = p;
  return true;
}

bool ScanLiteral(const char*& s, char ch) {
  if (*s != ch) return false;
  ++s;
  return true;
}

}  // namespace

// Tries the form with minutes first, then the one without. Digits after the point count as whole
// hundredths, so "1.5" is 1050 ms, and whatever follows the second digit is ignored.
int ParseFadeText(const char* text, int maxMs) {
  if (!text || !*text) return kDefaultFadeMs;
  std::int64_t minutes = 0, seconds = 0, hundredths = 0;
  const char* s = text;
  bool parsed = ScanInt(s, 0, &minutes) && ScanLiteral(s, ':') && ScanInt(s, 2, &seconds) &&
                ScanLiteral(s, '.') && ScanInt(s, 2, &hundredths);
  if (!parsed) {
    // The failed first try may have left a value here: "12.34" is read as 12 minutes before the
    // missing colon stops it.
    minutes = 0;
    s = text;
    parsed = ScanInt(s, 0, &seconds) && ScanLiteral(s, '.') && ScanInt(s, 2, &hundredths);
  }
  if (!parsed) return kDefaultFadeMs;
  const std::int64_t ms = ((minutes * 60 + seconds) * 100 + hundredths) * 10;
  // The inner max keeps the upper bound from falling below 0, since std::clamp needs ordered
  // bounds.
  return static_cast<int>(std::clamp<std::int64_t>(ms, 0, std::max(maxMs, 0)));
}
