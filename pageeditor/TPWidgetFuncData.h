// CTPWidgetFuncData: the version-1 parameters of functions 1 to 5 (preset,
// channel level, Varnet message, task, event) as plain numbers, with their
// conversion to and from the 32-byte function data of a page record. Also
// the fade-time text ("m:ss.hh" or "s.hh") that the function page shows.
#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"

class CTPWidgetFuncData {
 public:
  static constexpr int kMaxPresetFade = 1310700;  // 65535 units of 20 ms
  static constexpr int kMaxLevelFade = 25500;     // 255 units of 100 ms

  CTPWidgetFuncData() = default;
  virtual ~CTPWidgetFuncData() = default;

  // Resets every field to the decoding defaults, then decodes that
  // function's bytes. Null data changes nothing.
  void FromBytes(const BYTE* data32, int function);
  // Writes that function's bytes; other bytes stay as they were.
  void ToBytes(BYTE* data32, int function) const;

  int m_nEventFunction = 0;
  int m_nEventNumber = 0;
  int m_nTaskFunction = 0;
  int m_nTaskNumber = 0;
  int m_message[7] = {0, 0, 0, 0, 0, 0, 0};
  int m_nLevel = 255;  // the Varnet1 level byte (255 - level)
  int m_nChannel = 1;
  int m_nPreset = 1;
  int m_nBaseLinkArea = 1;
  int m_nJoin = 255;
  int m_nFade = 100;  // milliseconds
  int m_nArea = 1;

 private:
  void ResetForDecoding();
};

// Preset number (from 1) to its Varnet1 opcode and bank, and back.
void PresetToCode(int preset, BYTE* code, BYTE* bank);
int CodeToPreset(BYTE code, BYTE bank);

// "m:ss.hh" from one minute on, else "s.hh".
CString FormatFadeText(int ms);
// Parses "m:ss.hh" or "s.hh" into milliseconds, at most maxMs; an empty or
// unreadable text gives 2000.
int ParseFadeText(const char* text, int maxMs);
