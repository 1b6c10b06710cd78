/*
 * Shows the low six bits of the page's rights as check boxes and writes them back through the
 * sheet's page editor on OK; without an editor nothing is read or written.
 */
#include "pageeditor/ui/sheet/TPPageSecurity.h"

#include "pageeditor/TPPageEd.h"
#include "pageeditor/ui/sheet/PageSheetIds.h"

BEGIN_MESSAGE_MAP(CTPPageSecurity, CPropertyPage)
ON_CONTROL_RANGE(BN_CLICKED, IDC_PG_GROUP1, IDC_PG_GROUP1 + CTPPageSecurity::kGroups - 1, &CTPPageSecurity::OnGroup)
END_MESSAGE_MAP()

CTPPageSecurity::CTPPageSecurity() : CTPPageShPage(IDD_TPPAGE_SECURITY) {}

BOOL CTPPageSecurity::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  CTPPageEd* editor = Editor();
  if (!editor) return TRUE;
  const DWORD rights = editor->GetPageRights();
  for (int i = 0; i < kGroups; ++i) Check(IDC_PG_GROUP1 + i, (rights >> i) & 1u);
  return TRUE;
}

void CTPPageSecurity::OnGroup(UINT) { SetModified(TRUE); }

void CTPPageSecurity::OnOK() {
  CTPPageEd* editor = Editor();
  if (!editor) return;
  // The mask 0x3F clears just the six group bits, so higher rights bits survive: 0x145 with only
  // the first box ticked becomes 0x141.
  DWORD rights = editor->GetPageRights() & ~0x3Fu;
  for (int i = 0; i < kGroups; ++i)
    if (Checked(IDC_PG_GROUP1 + i)) rights |= 1u << i;
  editor->SetPageRights(rights);
}
