// The widget's "General" page: normal and highlighted titles, the title
// alignment, the panel font and a character table whose characters go into
// the title at the remembered caret. It reloads whenever it becomes active
// and writes whenever it is left. Alignment and font are written only when
// the user changed them, so that values the controls cannot show (a stored
// font id 0, say) survive an unchanged sheet.
#pragma once

#include "pageeditor/ui/TPLCDFontCharListCtrl.h"
#include "pageeditor/ui/TPLCDFontCombo.h"
#include "pageeditor/ui/sheet/TPPageSh.h"

class CTPWidgGeneral : public CTPPageShPage {
 public:
  enum Target { kNormalTitle = 0, kHighlightedTitle = 1 };

  CTPWidgGeneral();

  CTPLCDFontCharListCtrl& CharList() { return m_chars; }
  // Inserts the character selected in the table into the last title left.
  void InsertCharacter();

 protected:
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  void OnOK() override;

  void OnTitleChange();
  void OnAlignChange();
  void OnHide();
  void OnDefaultFont();
  void OnFontChange();
  void OnUseHighlighted();
  void OnTitleKillFocus();
  void OnHighlightedKillFocus();
  void OnCharsDblClk(NMHDR* header, LRESULT* result);

 private:
  void Load();
  void LoadCharList();
  void RememberCaret(int target);

  CTPLCDFontCombo m_fontCombo;
  CTPLCDFontCharListCtrl m_chars;
  int m_font = 1;
  int m_caret[2] = {0, 0};
  int m_target = kNormalTitle;
  bool m_loading = false;
  bool m_v2 = false;
  bool m_hasFontList = false;
  bool m_alignTouched = false;
  bool m_fontTouched = false;
  CString m_loadedTitle;
  CString m_loadedHighlighted;
  bool m_loadedUseHighlighted = false;

  DECLARE_MESSAGE_MAP()
};
