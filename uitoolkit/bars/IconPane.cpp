/*
 * Holds a private copy of an icon, replaced and freed through SetOwnIcon, and paints it by enabled
 * state and look.
 */
#include "uitoolkit/bars/IconPane.h"

#include "platform/resources/Resources.h"
#include "uitoolkit/core/GlobalData.h"

CKTIconPane::CKTIconPane() : m_sizeIcon{ktAfxData->m_cxSmIcon, ktAfxData->m_cySmIcon} {}

CKTIconPane::~CKTIconPane() { SetOwnIcon(nullptr); }

void CKTIconPane::SetOwnIcon(HICON icon) {
  if (m_hIcon) DestroyIcon(m_hIcon);
  m_hIcon = icon;
}

void CKTIconPane::SetIcon(LPCTSTR name) {
  HICON loaded = LoadIcon(AfxGetInstanceHandle(), name);
  // LoadIcon returns a shared handle that must not be destroyed, so the pane keeps a copy. A
  // failed load leaves the pane empty.
  SetOwnIcon(loaded ? CopyIcon(loaded) : nullptr);
}

void CKTIconPane::SetIcon(UINT id) { SetIcon(MAKEINTRESOURCE(id)); }

void CKTIconPane::DrawPane(CDC* dc, CRect* client) {
  if (!m_hIcon) return;
  const POINT at{(client->Width() - m_sizeIcon.cx) / 2, (client->Height() - m_sizeIcon.cy) / 2};
  if (IsWindowEnabled()) {
    dc->DrawState(at, m_sizeIcon, m_hIcon, DST_ICON);
  } else if (!ktAfxData->m_bFlatLook) {
    dc->DrawState(at, m_sizeIcon, m_hIcon, DST_ICON | DSS_DISABLED);
  } else {
    // DSS_MONO paints the icon's shape with this brush, which must outlive the call.
    HBRUSH grey = CreateSolidBrush(ktAfxData->m_clrBtnShadow);
    dc->DrawState(at, m_sizeIcon, m_hIcon, DST_ICON | DSS_MONO, grey);
    DeleteObject(grey);
  }
}
