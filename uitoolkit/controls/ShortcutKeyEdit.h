// An edit control that takes a key combination instead of text: it shows
// the modifiers held and the key pressed ("Ctrl+Alt+F5"); the next key
// pressed without Alt after a complete combination starts over.
#pragma once

#include "platform/framework/Wnd.h"

class CKTShortcutKeyEdit : public CWnd {
 public:
  CKTShortcutKeyEdit();
  ~CKTShortcutKeyEdit() override;

  BOOL GetShortcutKey(WORD* key, BOOL* ctrl, BOOL* alt, BOOL* shift) const;
  void ResetShortcutKey();
  BOOL PreTranslateMessage(MSG* msg) override;
  CString GetShortcutText() const;

 private:
  void ShowText();

  BOOL m_bShift = FALSE;
  BOOL m_bCtrl = FALSE;
  BOOL m_bAlt = FALSE;
  WORD m_wKey = 0;
  BOOL m_bComplete = FALSE;
};
