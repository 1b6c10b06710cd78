// The widget's "Attributes" page: beep, ignore, and for developers (TBA
// flags) the toggle and the protocol. A bit whose box the page does not
// offer keeps its stored value.
#pragma once

#include "pageeditor/ui/sheet/TPPageSh.h"

class CTPWidgAttributes : public CTPPageShPage {
 public:
  static constexpr DWORD kBeep = 0x00000001u;
  static constexpr DWORD kToggle = 0x00000008u;
  static constexpr DWORD kVarnet2 = 0x00000010u;
  static constexpr DWORD kIgnore = 0x80000000u;
  static constexpr unsigned kTbaToggle = 0x20;
  static constexpr unsigned kTbaProtocol = 0x40;

  CTPWidgAttributes();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  unsigned m_tba = 0;
};
