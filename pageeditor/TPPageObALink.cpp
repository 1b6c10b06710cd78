/*
 * Translates the area-link settings of a widget between plain members and the packed page data: a
 * 32-byte function image, option bits, an attribute bit and the shared parameter words. Decode and
 * Encode mirror each other field by field, so a change to an offset or bit in one needs the same
 * change in the other. Encode leaves byte 19 alone, since the widget's font id is kept there.
 */
#include "pageeditor/TPPageObALink.h"

#include "project/ByteOrder.h"

void CTPPageObALink::Reset() {
  static_cast<CPortParams&>(*this) = CPortParams();
  ResetParams();
  m_area = 1;
  m_join = 255;
  m_baseLinkArea = 0xFFFF;
  m_linkMask = 0;
  m_oneWay = false;
  m_link = true;
  m_autoLink = false;
  m_beep = false;
  m_toggle = true;
}

void CTPPageObALink::Decode(const BYTE* image, BYTE optionBits, DWORD attributes, const CPortParams& words) {
  m_join = image[10];
  m_baseLinkArea = ReadU16BE(image + 12);
  m_area = ReadU16BE(image + 14);
  m_linkMask = ReadU32BE(image + 24);
  m_oneWay = !(optionBits & 0x01);
  m_link = (optionBits & 0x02) != 0;
  m_autoLink = !(optionBits & 0x04);
  m_beep = (optionBits & 0x08) != 0;
  m_toggle = (attributes & 0x08u) != 0;
  CopyWords(words);
}

void CTPPageObALink::Encode(BYTE* image, BYTE& optionBits, DWORD& attributes, CPortParams& words) const {
  image[10] = m_join;
  image[11] = 0;
  WriteU16BE(image + 12, m_baseLinkArea);
  WriteU16BE(image + 14, m_area);
  image[16] = image[17] = image[18] = 0;
  for (int i = 20; i < 24; ++i) image[i] = 0;
  WriteU32BE(image + 24, m_linkMask);
  image[30] = image[31] = 0;
  words.CopyWords(*this);
  // The upper four bits belong to the one-touch function and are kept. Bits 0 and 2 are stored
  // inverted, so the defaults from Reset turn 0xA0 into 0xA7.
  BYTE bits = static_cast<BYTE>(optionBits & 0xF0);
  if (!m_oneWay) bits |= 0x01;
  if (m_link) bits |= 0x02;
  if (!m_autoLink) bits |= 0x04;
  if (m_beep) bits |= 0x08;
  optionBits = bits;
  attributes = m_toggle ? (attributes | 0x08u) : (attributes & ~0x08u);
}

bool CTPPageObALink::operator==(const CTPPageObALink& o) const {
  return CPortParams::operator==(o) && m_area == o.m_area && m_join == o.m_join &&
         m_baseLinkArea == o.m_baseLinkArea && m_linkMask == o.m_linkMask && m_oneWay == o.m_oneWay &&
         m_link == o.m_link && m_autoLink == o.m_autoLink && m_beep == o.m_beep && m_toggle == o.m_toggle;
}
