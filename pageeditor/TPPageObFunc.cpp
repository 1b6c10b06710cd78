/*
 * Holds the settings of one widget action and converts its 20-byte head to and from bytes, next to
 * a message whose size follows from its first bytes. MessageLength is the single source of that
 * size; SetMessage, Copy and the comparison go through it, so bytes in the buffer beyond it carry
 * no meaning. Reset and a copy whose source message is not recognised both fall back to the
 * default message, which has a known start byte.
 */
#include "pageeditor/TPPageObFunc.h"

#include <cstring>

#include "project/ByteOrder.h"

namespace {
const BYTE kDefaultMessage[CTPPageObFunc::kVarnet1MessageLength] = {0x1C, 0x01, 0x64, 0x00, 0x00, 0x00, 0xFF};
}

CTPPageObFunc::CTPPageObFunc(bool second) : m_second(second) {
  Reset();
}

// Keeps m_second, because clearing the settings must not change which of the two actions this
// object is.
void CTPPageObFunc::Reset() {
  const bool second = m_second;
  m_params = CPortParams();
  m_params.ResetParams();
  m_area = 1;
  m_baseLinkArea = 0xFFFF;
  m_channel = 0;
  m_join = 255;
  m_fade = 200;
  m_spare = 0;
  m_second = second;
  m_code = 0;
  m_preset = 1;
  m_toggle = false;
  m_level = 0;
  m_taskNumberMinus1 = m_taskFunction = 0;
  m_taskWords[0] = m_taskWords[1] = 0;
  m_eventNumber = m_eventFunction = 0;
  m_eventWords[0] = m_eventWords[1] = 0;
  m_logOffWord = 0;
  SetDefaultMessage();
  m_sliderMinLevel = 0;
  m_sliderMaxLevel = 255;
}

void CTPPageObFunc::Copy(const CTPPageObFunc& s) {
  // Without this exit a self-copy would lose its message, as the buffer is zeroed before the
  // source is read.
  if (&s == this) return;
  m_params = s.m_params;
  m_area = s.m_area;
  m_baseLinkArea = s.m_baseLinkArea;
  m_channel = s.m_channel;
  m_join = s.m_join;
  m_fade = s.m_fade;
  m_spare = s.m_spare;
  // Unlike Reset, copying takes over the source's role too: assigning a first action to a second
  // one makes the target a first action.
  m_second = s.m_second;
  m_code = s.m_code;
  m_preset = s.m_preset;
  m_toggle = s.m_toggle;
  m_level = s.m_level;
  m_taskNumberMinus1 = s.m_taskNumberMinus1;
  m_taskFunction = s.m_taskFunction;
  m_taskWords[0] = s.m_taskWords[0];
  m_taskWords[1] = s.m_taskWords[1];
  m_eventNumber = s.m_eventNumber;
  m_eventFunction = s.m_eventFunction;
  m_eventWords[0] = s.m_eventWords[0];
  m_eventWords[1] = s.m_eventWords[1];
  m_logOffWord = s.m_logOffWord;
  std::memset(m_message, 0, sizeof m_message);
  if (!SetMessage(s.m_message, kMessageBufferSize)) SetDefaultMessage();
  m_sliderMinLevel = s.m_sliderMinLevel;
  m_sliderMaxLevel = s.m_sliderMaxLevel;
}

bool CTPPageObFunc::operator==(const CTPPageObFunc& o) const {
  const unsigned length = GetMessageLength();
  return m_params == o.m_params && m_area == o.m_area && m_baseLinkArea == o.m_baseLinkArea &&
         m_channel == o.m_channel && m_join == o.m_join && m_fade == o.m_fade && m_spare == o.m_spare &&
         m_second == o.m_second && m_code == o.m_code && m_preset == o.m_preset && m_toggle == o.m_toggle &&
         m_level == o.m_level && m_taskNumberMinus1 == o.m_taskNumberMinus1 &&
         m_taskFunction == o.m_taskFunction && m_taskWords[0] == o.m_taskWords[0] &&
         m_taskWords[1] == o.m_taskWords[1] && m_eventNumber == o.m_eventNumber &&
         m_eventFunction == o.m_eventFunction && m_eventWords[0] == o.m_eventWords[0] &&
         m_eventWords[1] == o.m_eventWords[1] && m_logOffWord == o.m_logOffWord &&
         length == o.GetMessageLength() && std::memcmp(m_message, o.m_message, length) == 0 &&
         m_sliderMinLevel == o.m_sliderMinLevel && m_sliderMaxLevel == o.m_sliderMaxLevel;
}

void CTPPageObFunc::ReadActionHead(const BYTE* h) {
  m_baseLinkArea = ReadU16BE(h + 0);
  m_area = ReadU16BE(h + 2);
  m_channel = ReadU16BE(h + 4);
  m_join = h[6];
  m_fade = (static_cast<DWORD>(h[7]) << 16) | (static_cast<DWORD>(h[8]) << 8) | h[9];
  m_spare = ReadU16BE(h + 10);
  for (int i = 0; i < CPortParams::kCount; ++i) m_params.SetWord(ReadU16BE(h + 12 + 2 * i), i);
}

void CTPPageObFunc::WriteActionHead(BYTE* h) const {
  WriteU16BE(h + 0, m_baseLinkArea);
  WriteU16BE(h + 2, m_area);
  WriteU16BE(h + 4, m_channel);
  h[6] = m_join;
  // Only the low 24 bits fit, high byte first: the default 200 is written as 00 00 C8.
  h[7] = static_cast<BYTE>(m_fade >> 16);
  h[8] = static_cast<BYTE>(m_fade >> 8);
  h[9] = static_cast<BYTE>(m_fade);
  WriteU16BE(h + 10, m_spare);
  for (int i = 0; i < CPortParams::kCount; ++i) WriteU16BE(h + 12 + 2 * i, m_params.GetWord(i));
}

unsigned CTPPageObFunc::MessageLength(const BYTE* message, unsigned available) {
  if (!message || available < 1) return 0;
  switch (message[0]) {
    case 0x1C:
    case 0x3C:
    case 0x5C:
    case 0x6C:
      return kVarnet1MessageLength;
    case 0xAC:
      // Byte 1 counts 4-byte units after a 2-byte start: 3 gives 14, and the maximum of 255 gives
      // 1022, which still fits the 1024-byte buffer.
      return available < 2 ? 0 : 4u * message[1] + 2u;
    default:
      return 0;
  }
}

bool CTPPageObFunc::SetMessage(const BYTE* message, unsigned available) {
  const unsigned length = MessageLength(message, available);
  // The 7-byte forms are recognised from the first byte alone, so the comparison with available is
  // what stops a read past a short source. Refusal comes before the copy, leaving the old message
  // whole.
  if (length == 0 || length > available || length > kMessageBufferSize) return false;
  if (message != m_message) std::memmove(m_message, message, length);
  return true;
}

void CTPPageObFunc::SetDefaultMessage() {
  std::memcpy(m_message, kDefaultMessage, sizeof kDefaultMessage);
}

bool CTPPageObFunc::IsWritten() const {
  // Codes 0 and 7 to 10 get no action block; the slider is 11, outside the run, hence its own
  // test.
  return (m_code >= 1 && m_code <= 6) || m_code == kFuncSlider;
}
