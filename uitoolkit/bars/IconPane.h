// A status-bar pane that shows a small icon, centred; greyed when the pane is
// disabled (embossed in the classic look, one flat grey in the flat look).
#pragma once

#include "platform/gdi/Icon.h"
#include "uitoolkit/bars/BasePane.h"

class CKTIconPane : public CKTBasePane {
 public:
  CKTIconPane();
  ~CKTIconPane() override;

  // The icon from the application's resources, at the small icon size; the
  // pane owns it and destroys it when replaced or when the pane goes.
  void SetIcon(LPCTSTR name);
  void SetIcon(UINT id);
  HICON GetIcon() const { return m_hIcon; }
  void DrawPane(CDC* dc, CRect* client) override;

 protected:
  void SetOwnIcon(HICON icon);

  HICON m_hIcon = nullptr;
  SIZE m_sizeIcon{0, 0};
};
