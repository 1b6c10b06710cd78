// The toolkit toolbar: flat buttons with images, text and drop-downs, a chevron for what does not fit,
// customisation and its own layout.
//
// Declaration only: the issue that builds these fills them in.
#pragma once

#include "platform/framework/CmdTarget.h"
#include "uitoolkit/bars/ControlBar.h"

class CKTToolCmdUI : public CCmdUI {
};

// Meant to derive from the framework's CToolBar (not there yet).
class CKTToolBar : public CKTControlBar {
 public:
  CKTToolBar();
  ~CKTToolBar() override;
  virtual BOOL CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, CRect borders, UINT id);
  BOOL LoadToolBar(UINT resourceId);
  BOOL SetButtonText(int index, LPCTSTR text);
};
