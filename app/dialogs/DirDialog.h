// The folder picker: the platform's folder browser with a title, a root it
// may not leave, a folder chosen at first, a prompt and an optional status
// line, and a say on each folder through SelChanged.
#pragma once

#include "platform/base/String.h"

class CWnd;

class CDirDialog {
 public:
  CDirDialog() = default;
  virtual ~CDirDialog() = default;

  // Runs the browser: 1 with the chosen folder in m_strPath, 0 when the user
  // cancels or the browser cannot be shown (m_strPath is then not valid).
  int DoBrowse(CWnd* owner);

  // Called whenever the selection in the browser changes; the result enables
  // or disables OK, and the status text is shown when m_bStatus is set.
  virtual bool SelChanged(const char* path, CString* statusText);

  CString m_strWindowTitle;  // the browser's caption when not empty
  CString m_strPath;         // the result
  CString m_strInitRoot;     // when not empty, only this folder and below are shown
  CString m_strSelDir;       // the folder selected at first
  CString m_strTitle;        // the prompt above the folders; "Open" when empty
  int m_iImageIndex = 0;     // the chosen folder's icon in the browser's image list
  bool m_bStatus = false;    // ask for a status line
};
