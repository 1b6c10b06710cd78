/*
 * Stores four parameter words and switches single bits in them. The named setters and getters pass
 * two bit positions to SetBit and TestBit, and the layout flag of the entry picks which one
 * applies, so a word can only be interpreted together with its flag.
 */
#include "pageeditor/PortParams.h"

CPortParams::CPortParams() {
  for (int i = 0; i < kCount; ++i) {
    // 0x9C00 has bits 15, 12, 11 and 10 set. Entries 0 and 1 start with layout 1 and so read as
    // request and follow on; entries 2 and 3 test bits 9 and 8 and read both as off.
    m_words[i] = kDefaultWord;
    m_layout[i] = i < 2 ? 1 : 0;
  }
}

WORD CPortParams::GetWord(int entry) const {
  return Valid(entry) ? m_words[entry] : 0;
}

bool CPortParams::SetWord(WORD word, int entry) {
  if (!Valid(entry)) return false;
  m_words[entry] = word;
  return true;
}

BYTE CPortParams::GetLayoutFlag(int entry) const {
  return Valid(entry) ? m_layout[entry] : 0;
}

bool CPortParams::SetLayoutFlag(BYTE flag, int entry) {
  if (!Valid(entry)) return false;
  m_layout[entry] = flag;
  return true;
}

// For entry -1 each of the two entries picks the bit by its own layout flag, so different bits may
// change in the two words.
bool CPortParams::SetBit(int bitFlagSet, int bitFlagClear, bool on, int entry) {
  if (entry == -1) {
    SetBit(bitFlagSet, bitFlagClear, on, 0);
    return SetBit(bitFlagSet, bitFlagClear, on, 1);
  }
  if (!Valid(entry)) return false;
  const int bit = m_layout[entry] ? bitFlagSet : bitFlagClear;
  const WORD mask = static_cast<WORD>(1u << bit);
  m_words[entry] = static_cast<WORD>(m_words[entry] & ~mask);
  if (on) m_words[entry] = static_cast<WORD>(m_words[entry] | mask);
  return true;
}

bool CPortParams::TestBit(int bitFlagSet, int bitFlagClear, int entry) const {
  if (!Valid(entry)) return false;
  const int bit = m_layout[entry] ? bitFlagSet : bitFlagClear;
  return (m_words[entry] >> bit) & 1;
}

bool CPortParams::SetRequestFromNetwork(bool on, int entry) {
  return SetBit(15, 9, on, entry);
}
bool CPortParams::IsRequestFromNetwork(int entry) const {
  return TestBit(15, 9, entry);
}
bool CPortParams::SetFollowNetwork(bool on, int entry) {
  return SetBit(12, 8, on, entry);
}
bool CPortParams::IsFollowNetwork(int entry) const {
  return TestBit(12, 8, entry);
}
bool CPortParams::SetMute(bool on, int entry) {
  return SetBit(14, 14, on, entry);
}
bool CPortParams::IsMute(int entry) const {
  return TestBit(14, 14, entry);
}
bool CPortParams::SetBit13(bool on, int entry) {
  return SetBit(13, 13, on, entry);
}
bool CPortParams::SetBit11(bool on, int entry) {
  return SetBit(11, 11, on, entry);
}
bool CPortParams::SetBit10(bool on, int entry) {
  return SetBit(10, 10, on, entry);
}

void CPortParams::CopyWords(const CPortParams& other) {
  for (int i = 0; i < kCount; ++i) m_words[i] = other.m_words[i];
}

void CPortParams::ResetParams() {
  SetRequestFromNetwork(true, -1);
  SetFollowNetwork(true, -1);
  SetBit10(true, -1);
  SetMute(false, -1);
  SetBit13(false, -1);
  // Entry -1 above reached only entries 0 and 1. Copying word 0 brings the rest in line, including
  // bits not set here, such as bit 11.
  for (int i = 1; i < kCount; ++i) m_words[i] = m_words[0];
}

bool CPortParams::operator==(const CPortParams& other) const {
  for (int i = 0; i < kCount; ++i) {
    // Equal words under different layout flags can mean different settings, so both are compared.
    if (m_words[i] != other.m_words[i] || m_layout[i] != other.m_layout[i]) return false;
  }
  return true;
}
