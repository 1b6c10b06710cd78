// CTPPageObOT: the one-touch function of a widget (function 10): fade an
// area or channel between an on and an off state in one touch.
#pragma once

#include "pageeditor/PortParams.h"
#include "platform/base/String.h"

// Stores the one-touch parameters in fields as wide as their packed form and passes them through
// int accessors. Decode fills the object from an image, the option bits and the words of a
// CPortParams, and Encode takes the same three back plus the attributes. Setters cut a value to
// its field's width without reporting it, so a caller that cares about range has to check first.
// Only the function number keeps its full int, which leaves a bad one for Encode to refuse.
class CTPPageObOT : public CPortParams {
 public:
  enum Function { kFadeToToggle = 0, kFadeToCurrent = 1, kFadeToPreset = 2 };

  CTPPageObOT() { Reset(); }
  ~CTPPageObOT() override = default;
  CTPPageObOT(const CTPPageObOT&) = default;
  CTPPageObOT& operator=(const CTPPageObOT&) = default;

  void Reset();
  // Assignment is defaulted, so this copies the CPortParams base along with the fields below.
  void Copy(const CTPPageObOT& source) { *this = source; }
  void Decode(const BYTE* image32, BYTE optionBits, const CPortParams& words);
  // False, nothing changed, when the one-touch function is not 0..2.
  // Otherwise sets option bits 4-7, the image bytes, the page object's words
  // and attribute bit 3.
  bool Encode(BYTE* image32, BYTE& optionBits, DWORD& attributes, CPortParams& words) const;

  static bool GetFunctionName(CString* out, int function);

  int GetFunction() const { return m_function; }
  void SetFunction(int v) { m_function = v; }
  int GetOnPreset() const { return m_onPreset; }
  // Keeps the low 16 bits: 65537 is stored as 1.
  void SetOnPreset(int v) { m_onPreset = static_cast<WORD>(v); }
  int GetOffPreset() const { return m_offPreset; }
  void SetOffPreset(int v) { m_offPreset = static_cast<WORD>(v); }
  int GetArea() const { return m_area; }
  void SetArea(int v) { m_area = static_cast<WORD>(v); }
  int GetJoin() const { return m_join; }
  void SetJoin(int v) { m_join = static_cast<BYTE>(v); }
  int GetFade() const { return static_cast<int>(m_fade); }
  // The mask holds the fade to 24 bits: 0x1000005 becomes 5, and -1 becomes 0xFFFFFF.
  void SetFade(int v) { m_fade = static_cast<DWORD>(v) & 0xFFFFFF; }
  int GetProgrammingFade() const { return m_programmingFade; }
  void SetProgrammingFade(int v) { m_programmingFade = static_cast<WORD>(v); }
  int GetChannel() const { return m_channel; }
  void SetChannel(int v) { m_channel = static_cast<WORD>(v); }
  int GetBaseLinkArea() const { return m_baseLinkArea; }
  // Passing -1 stores 0xFFFF, and the getter then returns 65535, not -1, because WORD is unsigned.
  void SetBaseLinkArea(int v) { m_baseLinkArea = static_cast<WORD>(v); }
  int GetOffLevel() const { return m_offLevel; }
  void SetOffLevel(int v) { m_offLevel = static_cast<BYTE>(v); }
  bool IsProgramLevel() const { return m_programLevel; }
  void SetProgramLevel(bool v) { m_programLevel = v; }
  bool IsRamping() const { return m_ramping; }
  void SetRamping(bool v) { m_ramping = v; }

  bool operator==(const CTPPageObOT& o) const;

 private:
  int m_function = kFadeToToggle;
  WORD m_onPreset = 1;
  WORD m_offPreset = 4;
  WORD m_area = 1;
  BYTE m_join = 255;
  DWORD m_fade = 20;  // 24 bits
  WORD m_programmingFade = 200;
  WORD m_channel = 1;
  WORD m_baseLinkArea = 0xFFFF;
  BYTE m_offLevel = 0;
  bool m_programLevel = true;
  bool m_ramping = true;
};
