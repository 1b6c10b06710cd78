// The widget's "Function" page: what a button or slider does on the panel
// (preset, channel level, Varnet message, task, event, log off, utils, goto,
// area link, one touch, slider) and that function's parameters. A
// version-1 widget keeps functions 1-5 in its function data; a version-2
// widget keeps them in two actions (press and "Release Action"); area link
// and one touch have records of their own.
#pragma once

#include "pageeditor/PortParams.h"
#include "pageeditor/TPPageObALink.h"
#include "pageeditor/TPPageObFunc.h"
#include "pageeditor/TPPageObOT.h"
#include "pageeditor/TPWidgetFuncData.h"
#include "pageeditor/ui/TPSpinButtonCtrl.h"
#include "pageeditor/ui/sheet/TPPageSh.h"
#include "platform/framework/SpinButtonCtrl.h"

// An empty child dialog the page keeps hidden beside its function list.
class CTPWidgetOT : public CDialog {
 public:
  CTPWidgetOT();
};

class CTPWidgFunction : public CTPPageShPage {
 public:
  CTPWidgFunction();
  ~CTPWidgFunction() override;

  // The fade text of an edit: "m:ss.hh" from one minute on, else "s.hh";
  // reading gives 2000 for no control or a text that does not read.
  void SetFadeText(int controlId, int ms);
  int GetFadeText(int controlId, int maxMs) const;
  // The text under "Edit Area Link settings".
  static CString AreaLinkSummary(const CTPPageObALink& link);
  // The function list's function numbers for a widget kind in either mode.
  static void ListedFunctions(int kind, bool v2, int* out, int* count);

  int GetSelectedFunction() const;
  bool IsV2Mode() const { return m_v2; }
  // A linked Base Link Area of one touch or an action takes the areas below
  // the widget's area as the page shows it now, typed or stepped.
  bool FindRefusedField(FieldRefusal* refusal) override;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnKillActive() override;
  void OnOK() override;

  void OnFunctionChange();
  void OnRelease();
  void OnHex();
  void OnOption();
  void OnRadio();
  void OnEditSettings();
  void OnBaseChange();
  void OnAreaDelta(NMHDR* header, LRESULT* result);

 private:
  CTPPageObFunc& Action() { return m_actions[m_second ? 1 : 0]; }
  void ShowControls(int function);
  void LoadValues(bool chosen);
  void ApplyControls();
  void ShowTypeControls();
  void SetRow(int row, const char* caption, int lower, int upper);
  void SetValue(int row, int value);
  int GetValue(int row) const;
  void LoadBase(int base, int area);
  // The Base Link Area spin takes the areas below the widget's area; lower
  // brings a value above them down (a step of the area does, loading not).
  void BoundBase(int area, bool lower);
  // Stores the first (0) or second (1) action of the page into the widget.
  void StoreAction(int which);
  void SelectFunction(int function);

  CTPSpinButtonCtrl m_spins[7];
  CSpinButtonCtrl m_programmingFadeSpin;
  CTPWidgetOT m_oneTouchChild;
  CPortParams m_params;
  CTPPageObALink m_areaLink;
  CTPPageObOT m_oneTouch;
  CTPPageObFunc m_actions[2] = {CTPPageObFunc(false), CTPPageObFunc(true)};
  CTPWidgetFuncData m_funcData;
  bool m_v2 = false;
  bool m_hex = true;
  bool m_second = false;
  bool m_loading = false;
  int m_kind = 0;
  unsigned m_tba = 0;

  DECLARE_MESSAGE_MAP()
};
