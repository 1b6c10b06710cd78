// A control bar whose contents come from a dialog template: a child dialog
// of fixed size that docks like any other bar, with its controls' command
// state updated through the frame's command routing. The window the bar is
// given as parent paints the background under it.
#pragma once

#include "platform/framework/GdiObject.h"
#include "platform/resources/Resources.h"
#include "uitoolkit/bars/ControlBar.h"

class CKTDialogBar : public CKTControlBar {
  DECLARE_DYNAMIC(CKTDialogBar)
 public:
  CKTDialogBar();
  ~CKTDialogBar() override;

  virtual BOOL Create(CWnd* parent, UINT templateId, UINT style, UINT id);
  virtual BOOL Create(CWnd* parent, LPCSTR templateName, UINT style, UINT id);

  SIZE CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
  // Tab and Shift+Tab move among the bar's controls, as in a dialog.
  BOOL PreTranslateMessage(MSG* msg) override;

  // The dialog's window size measured right after creation.
  SIZE GetDefaultSize() const { return m_sizeDefault; }
  CWnd* GetEraseParent() const { return m_pEraseParent; }

 protected:
  // The bar's window with the template's controls in the template's font.
  BOOL CreateFromTemplate(const DialogTemplate& dialog, CWnd* parent, DWORD style, UINT id);
  LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
  BOOL OnEraseBkgnd(HDC dc);
  void OnPaint();

  SIZE m_sizeDefault{0, 0};
  CWnd* m_pEraseParent = nullptr;
  LPCSTR m_lpszTemplateName = nullptr;  // set only while the dialog is being made
  CFont m_dialogFont;

  DECLARE_MESSAGE_MAP()
};
