// A small child window meant to sit inside a status-bar pane: it paints its
// whole client area through a memory DC in the button face colour and lets a
// subclass draw the content (DrawPane).
#pragma once

#include "platform/base/Rect.h"
#include "platform/framework/DC.h"
#include "platform/framework/Wnd.h"

class CKTBasePane : public CWnd {
  DECLARE_DYNCREATE(CKTBasePane)
 public:
  CKTBasePane();
  ~CKTBasePane() override;

  // A child window with the text as its title and an empty rectangle; the
  // status bar sizes it to its pane.
  virtual BOOL Create(LPCTSTR text, CWnd* parent, DWORD style, UINT id);
  virtual void DrawPane(CDC* dc, CRect* client);

  const CString& GetPaneText() const { return m_strText; }

 protected:
  void OnPaint();
  BOOL OnEraseBkgnd(HDC) { return FALSE; }
  DECLARE_MESSAGE_MAP()

 protected:
  CString m_strText;
};
