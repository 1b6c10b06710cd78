// The character table of a panel font: one row per character the font has,
// in code order, with the glyph's picture (for fixed-cell fonts; else the
// character itself), the code in decimal and in hex. A hint control of the
// parent dialog tells how to enter the selected character.
#pragma once

#include "pageeditor/TPLCDFont.h"
#include "platform/framework/ListCtrl.h"

class CTPLCDFontCharListCtrl : public CListCtrl {
 public:
  static constexpr int kNoHint = -1;

  CTPLCDFontCharListCtrl() = default;
  ~CTPLCDFontCharListCtrl() override;

  // The parent dialog's control that shows the hint; kNoHint for none.
  void SetHintCtrlId(int id) { m_hintId = id; }
  // Shows the font's characters (none for a file that does not load) and selects the first.
  void LoadFont(const CFFile* file);
  // The character code of the first selected row, -1 when none is selected.
  int GetSelectedChar() const;
  void UpdateHint();
  const CTPLCDFont& Font() const { return m_font; }

 protected:
  void OnItemChanged(NMHDR* header, LRESULT* result);

 private:
  CTPLCDFont m_font;
  int m_hintId = kNoHint;
  bool m_columnsAdded = false;

  DECLARE_MESSAGE_MAP()
};
