// The tip the page view shows over the object under the mouse: one line per
// option bit of the settings (Options: the widget tip), from the title down
// to the function's details. The option bits are read afresh before each use.
#pragma once

#include "pageeditor/TPPageEd.h"
#include "platform/framework/ToolTipCtrl.h"

class CTPToolTipCtrl : public CToolTipCtrl {
 public:
  enum Option : unsigned {
    kTitle = 0x1,
    kObjectIndex = 0x2,
    kGeometry = 0x4,
    kStyle = 0x8,
    kAttributes = 0x10,
    kGotoPage = 0x20,
    kBackdrop = 0x40,
    kFunction = 0x80,
    kObjectId = 0x100,
    kBinding = 0x200,
    kFont = 0x400,
    kPageRights = 0x40000000,
    kOnlyWithCtrl = 0x80000000,
  };
  static constexpr unsigned kDefaultOptions = 63;

  // Reloads the option bits from the settings; true when tips show only while Ctrl is held.
  bool LoadOptions();
  unsigned GetOptions() const { return m_options; }
  void SetOptions(unsigned options) { m_options = options; }

  // Rebuilds the tip text of the tool window for object n of the page.
  void UpdateWidgetTip(CWnd* tool, CTPPageEd* editor, int n);

  // The tip text of object n under the given option bits.
  static CString BuildWidgetTip(unsigned options, const CTPPageEd& editor, int n);

 private:
  unsigned m_options = kDefaultOptions;
};
