// The widget's "Goto Page" page: the page or built-in screen the widget
// goes to; for a version-2 widget the special target, whose "Preset Panel"
// and "Programmer" screens take an area and a preset with their ranges.
#pragma once

#include "pageeditor/TPPageOb.h"
#include "pageeditor/ui/TPPageListCtrl.h"
#include "pageeditor/ui/sheet/TPPageSh.h"
#include "platform/framework/SpinButtonCtrl.h"

class CTPWidgGoto : public CTPPageShPage {
 public:
  static constexpr int kPairs = 6;

  CTPWidgGoto();

  CTPPageListCtrl& Picker() { return m_pages; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnPickerChanged(NMHDR* header, LRESULT* result);

 private:
  void ShowPairs(bool show);
  void FillPairs(const CTPSpecialTarget& target);
  bool SpinsChanged() const;

  CTPPageListCtrl m_pages;
  CSpinButtonCtrl m_spins[kPairs];
  bool m_v2 = false;
  bool m_loading = false;
  bool m_initialSelected = false;
  int m_initialCode = 0;
  CTPSpecialTarget m_loaded;

  DECLARE_MESSAGE_MAP()
};
