/*
 * Shows a widget's attribute bits as boxes and writes them back on OK. The TBA value read in
 * OnInitDialog decides whether toggle and protocol are offered, and OnOK tests the same m_tba, so
 * a box that was hidden then is not taken as an answer.
 */
#include "pageeditor/ui/sheet/TPWidgAttributes.h"

#include "pageeditor/TPPageEd.h"
#include "pageeditor/ui/sheet/PageSheetIds.h"
#include "project/OptKRN.h"

CTPWidgAttributes::CTPWidgAttributes() : CTPPageShPage(IDD_TPWIDG_ATTRIBUTES) {}

BOOL CTPWidgAttributes::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  const COptKRN* options = GetAppOptions();
  m_tba = options ? options->GetTBA() : 0;
  CTPPageEd* editor = Editor();
  if (!editor) return TRUE;
  const DWORD attributes = editor->GetAttributes(Object());
  Check(IDC_WA_BEEP, (attributes & kBeep) != 0);
  Check(IDC_WA_IGNORE, (attributes & kIgnore) != 0);
  if (m_tba & kTbaToggle)
    Check(IDC_WA_TOGGLE, (attributes & kToggle) != 0);
  else
    Show(IDC_WA_TOGGLE, false);
  if (m_tba & kTbaProtocol) {
    const bool v2 = (attributes & kVarnet2) != 0;
    Check(IDC_WA_VARNET1, !v2);
    Check(IDC_WA_VARNET2, v2);
  } else {
    // Without the protocol flag the first protocol is shown ticked and greyed whatever the stored
    // bit says; OnOK leaves that bit alone.
    Check(IDC_WA_VARNET1, true);
    Enable(IDC_WA_VARNET1, false);
    Show(IDC_WA_VARNET2, false);
  }
  return TRUE;
}

void CTPWidgAttributes::OnOK() {
  CTPPageEd* editor = Editor();
  if (!editor) return;
  const int n = Object();
  DWORD attributes = editor->GetAttributes(n) & ~(kBeep | kIgnore);
  if (Checked(IDC_WA_BEEP)) attributes |= kBeep;
  if (Checked(IDC_WA_IGNORE)) attributes |= kIgnore;
  // Toggle and protocol are only the page's to change where it offers them;
  // otherwise the toggle the Function page set stays.
  if (m_tba & kTbaToggle) attributes = (attributes & ~kToggle) | (Checked(IDC_WA_TOGGLE) ? kToggle : 0);
  if (m_tba & kTbaProtocol) attributes = (attributes & ~kVarnet2) | (Checked(IDC_WA_VARNET2) ? kVarnet2 : 0);
  // The attributes are read again for the comparison, and an unchanged value causes no write.
  if (attributes != editor->GetAttributes(n)) editor->SetAttributes(attributes, n);
}
