/*
 * Keeps the one-touch settings of a widget and moves them between members and the packed page
 * data. Decode unpacks the upper half of the option bits and the image fields, and Encode puts
 * them back at the same offsets, skipping byte 19, where the font id sits. The low four option
 * bits belong to the area link and pass through Encode unchanged.
 */
#include "pageeditor/TPPageObOT.h"

#include "project/ByteOrder.h"
#include "project/LevelConversion.h"

void CTPPageObOT::Reset() {
  static_cast<CPortParams&>(*this) = CPortParams();
  ResetParams();
  m_function = kFadeToToggle;
  m_onPreset = 1;
  m_offPreset = 4;
  m_area = 1;
  m_join = 255;
  m_fade = 20;
  m_programmingFade = 200;
  m_channel = 1;
  m_baseLinkArea = 0xFFFF;
  static const BYTE kDefaultOffLevel = static_cast<BYTE>(PercentToLevel(10));
  m_offLevel = kDefaultOffLevel;
  m_programLevel = true;
  m_ramping = true;
}

void CTPPageObOT::Decode(const BYTE* image, BYTE optionBits, const CPortParams& words) {
  // Bits 4 and 5 pick the function; the values 2 and 3 both mean toggle, and Encode writes either
  // back as 2.
  switch ((optionBits >> 4) & 0x03) {
    case 0:
      m_function = kFadeToPreset;
      break;
    case 1:
      m_function = kFadeToCurrent;
      break;
    default:
      m_function = kFadeToToggle;
      break;
  }
  m_programLevel = (optionBits & 0x40) != 0;
  m_ramping = (optionBits & 0x80) != 0;
  m_join = image[10];
  m_offLevel = image[11];
  m_baseLinkArea = ReadU16BE(image + 12);
  m_area = ReadU16BE(image + 14);
  m_fade = (static_cast<DWORD>(image[16]) << 16) | (static_cast<DWORD>(image[17]) << 8) | image[18];
  m_onPreset = ReadU16BE(image + 20);
  m_offPreset = ReadU16BE(image + 22);
  m_channel = ReadU16BE(image + 28);
  m_programmingFade = ReadU16BE(image + 30);
  CopyWords(words);
}

bool CTPPageObOT::Encode(BYTE* image, BYTE& optionBits, DWORD& attributes, CPortParams& words) const {
  BYTE functionBits = 0;
  switch (m_function) {
    case kFadeToToggle:
      functionBits = 0x20;
      break;
    case kFadeToCurrent:
      functionBits = 0x10;
      break;
    case kFadeToPreset:
      functionBits = 0x00;
      break;
    default:
      // An unknown function is refused before anything is written, so the caller's image, bits,
      // attributes and words stay as they were.
      return false;
  }
  BYTE bits = static_cast<BYTE>((optionBits & 0x0F) | functionBits);
  // Programming the level sets bit 7 as well, so it reads back with ramping on whatever m_ramping
  // held. With ramping alone, toggle and incoming bits 0x05, the result is 0xA5.
  if (m_programLevel)
    bits |= 0xC0;
  else if (m_ramping)
    bits |= 0x80;
  optionBits = bits;
  image[10] = m_join;
  image[11] = m_offLevel;
  WriteU16BE(image + 12, m_baseLinkArea);
  WriteU16BE(image + 14, m_area);
  image[16] = static_cast<BYTE>(m_fade >> 16);
  image[17] = static_cast<BYTE>(m_fade >> 8);
  image[18] = static_cast<BYTE>(m_fade);
  WriteU16BE(image + 20, m_onPreset);
  WriteU16BE(image + 22, m_offPreset);
  WriteU16BE(image + 28, m_channel);
  WriteU16BE(image + 30, m_programmingFade);
  words.CopyWords(*this);
  attributes |= 0x08u;
  return true;
}

bool CTPPageObOT::GetFunctionName(CString* out, int function) {
  static const char* const kNames[] = {"Fade to Toggle", "Fade to Current Preset", "Fade to Preset"};
  const bool known = function >= 0 && function < 3;
  if (out) *out = known ? kNames[function] : "??";
  return known;
}

bool CTPPageObOT::operator==(const CTPPageObOT& o) const {
  return CPortParams::operator==(o) && m_function == o.m_function && m_onPreset == o.m_onPreset &&
         m_offPreset == o.m_offPreset && m_area == o.m_area && m_join == o.m_join && m_fade == o.m_fade &&
         m_programmingFade == o.m_programmingFade && m_channel == o.m_channel &&
         m_baseLinkArea == o.m_baseLinkArea && m_offLevel == o.m_offLevel &&
         m_programLevel == o.m_programLevel && m_ramping == o.m_ramping;
}
