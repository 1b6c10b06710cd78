/*
 * Shows the grid's spacing and flags on a property page and takes them back. Values set before the
 * page opens go into the controls in OnInitDialog, and OnOK reads the controls into the same
 * members for the getters.
 */
#include "mainwindow/PageEditGrid.h"

#include <algorithm>

#include "mainwindow/PageEditMenu.h"
#include "platform/controls/Controls.h"

CViewGrid::CViewGrid() : CPropertyPage(IDD_VIEW_GRID) { RegisterPageEditResources(); }

BOOL CViewGrid::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_spin.SubclassDlgItem(IDC_GRID_SPACING_SPIN, this);
  m_spin.SetRange32(kMinSpacing, kMaxSpacing);
  // A stored spacing outside the range is pulled in: 0 shows as 2, 500 as 239.
  m_spin.SetPos32(std::clamp(m_spacing, kMinSpacing, kMaxSpacing));
  CheckDlgButton(m_hWnd, IDC_GRID_ENABLE, (m_flags & kShown) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(m_hWnd, IDC_GRID_SNAP, (m_flags & kSnap) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(m_hWnd, IDC_GRID_CENTRE, (m_flags & kCentred) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(m_hWnd, IDC_GRID_TOP_LEFT, (m_flags & kCentred) ? BST_UNCHECKED : BST_CHECKED);
  return TRUE;
}

void CViewGrid::OnOK() {
  // Without a window there are no controls to read, so the values set before stay.
  if (!m_hWnd) return;
  m_spacing = std::clamp(static_cast<int>(m_spin.GetPos32()), kMinSpacing, kMaxSpacing);
  // Other bits survive: 0xD with only snap checked becomes 0x8 | 0x2 = 0xA.
  int flags = m_flags & ~(kShown | kSnap | kCentred);
  if (IsDlgButtonChecked(m_hWnd, IDC_GRID_ENABLE) == BST_CHECKED) flags |= kShown;
  if (IsDlgButtonChecked(m_hWnd, IDC_GRID_SNAP) == BST_CHECKED) flags |= kSnap;
  if (IsDlgButtonChecked(m_hWnd, IDC_GRID_CENTRE) == BST_CHECKED) flags |= kCentred;
  m_flags = flags;
}

BOOL CViewGrid::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if ((id == IDC_GRID_ENABLE || id == IDC_GRID_SNAP) && HIWORD(wParam) == BN_CLICKED) SetModified(TRUE);
  return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CViewGrid::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == IDC_GRID_SPACING_SPIN && header->code == UDN_DELTAPOS) SetModified(TRUE);
  return CPropertyPage::OnNotify(wParam, lParam, result);
}
