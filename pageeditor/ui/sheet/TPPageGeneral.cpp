/*
 * Edits the number, title and two flags of the page record, which the editor addresses as object
 * 0. OnInitDialog loads the controls, OnApply asks before a new page takes a number already in
 * use, and OnOK writes the values to the editor and the sheet. In MFC the base OnApply calls OnOK,
 * so nothing is stored while the question is open or after a refusal.
 */
#include "pageeditor/ui/sheet/TPPageGeneral.h"

#include "pageeditor/TPPageEd.h"
#include "pageeditor/PanelProject.h"
#include "pageeditor/TPPageStat.h"
#include "pageeditor/ui/sheet/PageSheetIds.h"
#include "platform/base/MessageBox.h"
#include "project/EditedCopies.h"
#include "project/FFile.h"

namespace {

// Bits of the page record's attribute word; its other bits are not shown here and have to survive
// an edit.
constexpr DWORD kIgnorePage = 0x80000000u;
constexpr DWORD kBeepOnBackground = 0x00000001u;

}  // namespace

CTPPageGeneral::CTPPageGeneral() : CTPPageShPage(IDD_TPPAGE_GENERAL) {}

BOOL CTPPageGeneral::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_spin.SubclassDlgItem(IDC_PG_NUMBER_SPIN, this);
  // Keeps the arrows within 1 and the highest page number.
  m_spin.SetRange32(1, CTPPageStat::kMaxPageNumber);
  CTPPageSh* sheet = Sheet();
  CTPPageEd* editor = Editor();
  if (!sheet || !editor) return TRUE;
  const DWORD attributes = editor->GetAttributes(0);
  Check(IDC_PG_IGNORE, (attributes & kIgnorePage) != 0);
  Check(IDC_PG_BEEP, (attributes & kBeepOnBackground) != 0);
  // The number of a new page is still open and comes from the sheet, not from the editor.
  if (sheet->IsNewPage()) {
    m_spin.SetPos32(sheet->GetPageNumber());
  } else {
    // An existing page keeps its number.
    m_spin.SetPos32(editor->GetPageNumber());
    for (int id : {IDC_PG_NUMBER_LABEL, IDC_PG_NUMBER, IDC_PG_NUMBER_SPIN}) Enable(id, false);
  }
  CString title;
  editor->GetText(&title, 0);
  SetDlgItemText(IDC_PG_TITLE, title);
  return TRUE;
}

// Returning FALSE keeps the sheet open and skips the base call, so OnOK does not run.
BOOL CTPPageGeneral::OnApply() {
  CTPPageSh* sheet = Sheet();
  CTPPageEd* editor = Editor();
  if (sheet && editor && sheet->IsNewPage()) {
    // Read the same way as in OnOK, so the number asked about is the one stored.
    const int number = m_spin.GetPos() & 0xFFFF;
    int code = 0, box = 0;
    if (editor->GetPageDevice(&code, &box) && CTPPageStat().PageExists(code, box, number)) {
      CString text;
      text.Format("Page %d already exists.\nDo you want to replace it with the new page?", number);
      // The page's copy may hold changes its device lacks: the question names them.
      const CFFile* older = nullptr;
      int index = -1;
      // Page 7 is looked up as "PAGE0007PAG_". Without a file list or a match, older stays null.
      if (const CFFiles* files = GetPanelDeviceFiles(code, box);
          files && files->FindByName(CString::Formatted("PAGE%04dPAG_", number), &index))
        older = files->GetFile(index);
      text = QuestionNamingEdits(text, {older}, "Replacing it with the new page");
      // "No" is the default button, so pressing Enter at once does not replace the page.
      if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
        // Another page of the sheet may be in front, so this one is activated first and the focus
        // then goes to the number.
        sheet->SetActivePage(this);
        if (CWnd* edit = GetDlgItem(IDC_PG_NUMBER)) GotoDlgCtrl(edit->m_hWnd);
        return FALSE;
      }
    }
  }
  return CPropertyPage::OnApply();
}

void CTPPageGeneral::OnOK() {
  CTPPageSh* sheet = Sheet();
  CTPPageEd* editor = Editor();
  if (!sheet || !editor) return;
  // Clears just the two flags of this page: 0x80000005 becomes 0x00000004, and the boxes then add
  // their bits again.
  DWORD attributes = editor->GetAttributes(0) & ~(kIgnorePage | kBeepOnBackground);
  if (Checked(IDC_PG_IGNORE)) attributes |= kIgnorePage;
  if (Checked(IDC_PG_BEEP)) attributes |= kBeepOnBackground;
  editor->SetAttributes(attributes, 0);
  // The low 16 bits of the position: the last valid one when the text is not a number in range.
  sheet->SetPageNumber(m_spin.GetPos() & 0xFFFF);
  editor->SetText(GetDlgItemText(IDC_PG_TITLE), 0);
}
