// CTPPageObALink: the area-link function of a widget (function 9): which
// areas the widget links to the area and how.
#pragma once

#include "pageeditor/PortParams.h"

class CTPPageObALink : public CPortParams {
 public:
  static constexpr int kAreaCount = 32;

  CTPPageObALink() { Reset(); }
  ~CTPPageObALink() override = default;
  CTPPageObALink(const CTPPageObALink&) = default;
  CTPPageObALink& operator=(const CTPPageObALink&) = default;

  void Reset();
  // From the function data image, the option bits, the attributes (bit 3 is
  // the toggle) and the page object's words.
  void Decode(const BYTE* image32, BYTE optionBits, DWORD attributes, const CPortParams& words);
  // Into the image (bytes 10-31 but the font id), option bits 0-3, attribute
  // bit 3 and the page object's words.
  void Encode(BYTE* image32, BYTE& optionBits, DWORD& attributes, CPortParams& words) const;

  int GetArea() const { return m_area; }
  void SetArea(int v) { m_area = static_cast<WORD>(v); }
  int GetJoin() const { return m_join; }
  void SetJoin(int v) { m_join = static_cast<BYTE>(v); }
  int GetBaseLinkArea() const { return m_baseLinkArea; }
  void SetBaseLinkArea(int v) { m_baseLinkArea = static_cast<WORD>(v); }
  DWORD GetLinkMask() const { return m_linkMask; }
  void SetLinkMask(DWORD v) { m_linkMask = v; }
  bool IsOneWay() const { return m_oneWay; }
  void SetOneWay(bool v) { m_oneWay = v; }
  bool IsLink() const { return m_link; }
  void SetLink(bool v) { m_link = v; }
  bool IsAutoLink() const { return m_autoLink; }
  void SetAutoLink(bool v) { m_autoLink = v; }
  bool IsBeep() const { return m_beep; }
  void SetBeep(bool v) { m_beep = v; }
  bool IsToggle() const { return m_toggle; }
  void SetToggle(bool v) { m_toggle = v; }
  int GetAreaCount() const { return kAreaCount; }

  bool operator==(const CTPPageObALink& o) const;

 private:
  WORD m_area = 1;
  BYTE m_join = 255;
  WORD m_baseLinkArea = 0xFFFF;
  DWORD m_linkMask = 0;
  bool m_oneWay = false;
  bool m_link = true;
  bool m_autoLink = false;
  bool m_beep = false;
  bool m_toggle = true;
};
