// CTPPageObFunc: one action of a widget (what the panel does on press, or on
// release for the second action), as a version-2 action block carries it.
#pragma once

#include "pageeditor/PortParams.h"
#include "platform/base/Types.h"

// The 20-byte head at the start of action blocks and of parameter data.
constexpr unsigned kPageHeadSize = 20;
// Widget function numbers.
enum : int {
  kFuncNone = 0,
  kFuncPreset = 1,
  kFuncChannelLevel = 2,
  kFuncMessage = 3,
  kFuncTask = 4,
  kFuncEvent = 5,
  kFuncLogOff = 6,
  kFuncUtils = 7,
  kFuncGotoPage = 8,
  kFuncAreaLink = 9,
  kFuncOneTouch = 10,
  kFuncSlider = 11,
};

class CTPPageObFunc {
 public:
  static constexpr unsigned kMessageBufferSize = 1024;
  static constexpr unsigned kVarnet1MessageLength = 7;

  explicit CTPPageObFunc(bool second = false);

  void Reset();
  void Copy(const CTPPageObFunc& source);
  CTPPageObFunc(const CTPPageObFunc& other) { Copy(other); }
  CTPPageObFunc& operator=(const CTPPageObFunc& other) {
    if (this != &other) Copy(other);
    return *this;
  }
  bool operator==(const CTPPageObFunc& other) const;

  // The action head: base link area, area, channel, join, fade, spare word, words.
  void ReadActionHead(const BYTE* head20);
  void WriteActionHead(BYTE* head20) const;

  // Takes as many bytes as the start byte says, when that many are given:
  // 0x1C, 0x3C, 0x5C, 0x6C are 7 bytes, 0xAC is 4 x n + 2 (n = byte 1).
  // False, message unchanged, for another start byte or too few bytes.
  bool SetMessage(const BYTE* message, unsigned available);
  void SetDefaultMessage();
  // The length the message's start byte gives; 0 for an unknown start byte.
  static unsigned MessageLength(const BYTE* message, unsigned available);
  unsigned GetMessageLength() const { return MessageLength(m_message, kMessageBufferSize); }

  // Whether a block is written for this action's code.
  bool IsWritten() const;

  CPortParams m_params;
  WORD m_area = 1;
  WORD m_baseLinkArea = 0xFFFF;
  WORD m_channel = 0;
  BYTE m_join = 255;
  DWORD m_fade = 200;  // 24 bits
  WORD m_spare = 0;
  bool m_second = false;
  int m_code = 0;
  WORD m_preset = 1;
  bool m_toggle = false;
  BYTE m_level = 0;
  WORD m_taskNumberMinus1 = 0;
  WORD m_taskFunction = 0;
  WORD m_taskWords[2] = {0, 0};
  WORD m_eventNumber = 0;
  WORD m_eventFunction = 0;
  WORD m_eventWords[2] = {0, 0};
  WORD m_logOffWord = 0;
  BYTE m_message[kMessageBufferSize] = {};
  BYTE m_sliderMinLevel = 0;
  BYTE m_sliderMaxLevel = 255;
};
