/*
 * Runs the modal property sheets for a page, a new page or a widget, and gives their pages a
 * shared way to the editor. Each static entry sets the editor and object index on a local sheet,
 * adds local page objects, opens the remembered tab where there is one and ends in RunAccepted.
 * The pages look up the sheet through their parent and write into its editor. OnApplyNow keeps a
 * copy of the applied state, which RunAccepted puts back when the sheet is cancelled after an
 * Apply.
 */
#include "pageeditor/ui/sheet/TPPageSh.h"

#include <cstdio>
#include <vector>

#include "pageeditor/TPPageEd.h"
#include "pageeditor/TPPageStat.h"
#include "pageeditor/ui/sheet/PageSheetIds.h"
#include "pageeditor/ui/sheet/TPPageBackdrop.h"
#include "pageeditor/ui/sheet/TPPageGeneral.h"
#include "pageeditor/ui/sheet/TPPageSecurity.h"
#include "pageeditor/ui/sheet/TPWidgAttributes.h"
#include "pageeditor/ui/sheet/TPWidgBinding.h"
#include "pageeditor/ui/sheet/TPWidgFunction.h"
#include "pageeditor/ui/sheet/TPWidgGeneral.h"
#include "pageeditor/ui/sheet/TPWidgGoto.h"
#include "pageeditor/ui/sheet/TPWidgPosition.h"
#include "pageeditor/ui/sheet/TPWidgStyle.h"
#include "platform/controls/Controls.h"
#include "project/FFile.h"
#include "project/OptKRN.h"

// ---- CTPPageSh ------------------------------------------------------------------------

CTPPageSh::CTPPageSh(const char* caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage) {
  RegisterPageSheetResources();
}

CTPPageSh::CTPPageSh(UINT captionId, CWnd* parent, UINT selectPage)
    : CPropertySheet(AfxLoadString(captionId), parent, selectPage) {
  RegisterPageSheetResources();
}

// Removes or restores at most one Backdrop page, remembered in m_removedBackdrop while it is out.
// Asking to show it does nothing when it is already there or when none was removed, as in a slider
// sheet, which is built without one. The sheet does not own the page object, so the caller must
// keep it alive until the sheet has ended.
void CTPPageSh::ShowBackdropPage(bool show) {
  CTPPageBackdrop* found = nullptr;
  for (int i = 0; i < GetPageCount() && !found; ++i) found = dynamic_cast<CTPPageBackdrop*>(GetPage(i));
  if (found && !show) {
    m_removedBackdrop = found;
    RemovePage(found);
  } else if (!found && show && m_removedBackdrop) {
    AddPage(m_removedBackdrop);
    m_removedBackdrop = nullptr;
  }
}

BEGIN_MESSAGE_MAP(CTPPageSh, CPropertySheet)
ON_COMMAND(ID_APPLY_NOW, &CTPPageSh::OnApplyNow)
END_MESSAGE_MAP()

void CTPPageSh::OnApplyNow() {
  // The base class has to handle Apply first: the copy must hold what the pages stored during it.
  OnApplyButton();
  if (WasApplied() && m_pageEd) m_applied.CopyFrom(m_pageEd, true);
}

bool CTPPageSh::RunAccepted() {
  if (DoModal() == IDOK) return true;
  if (!WasApplied() || !m_pageEd) return false;
  m_pageEd->SetFile(&m_applied);
  return true;
}

BOOL CTPPageSh::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Noted before the command is handled, since OK and Cancel close the sheet, while the static
  // entries read the index after the modal loop to remember the tab.
  m_lastActivePage = GetActiveIndex();
  return CPropertySheet::OnCommand(wParam, lParam);
}

namespace {

COptKRN* Options() { return GetAppOptions(); }

}  // namespace

bool CTPPageSh::EditPageProperties(CTPPageEd* editor, CWnd* parent) {
  if (!editor || !editor->IsAttached()) return false;
  CTPPageSh sheet("Page Properties", parent);
  sheet.SetPageNumber(editor->GetPageNumber());
  sheet.SetPageEd(editor);
  sheet.SetNewPage(false);
  sheet.SetObjectIndex(0);
  CTPPageGeneral general;
  CTPPageBackdrop backdrop;
  CTPPageSecurity security;
  sheet.AddPage(&general);
  sheet.AddPage(&backdrop);
  sheet.AddPage(&security);
  COptKRN* options = Options();
  // A remembered tab counts only when it names one of the three pages, 0 to 2; a stored 3 or -1
  // leaves the sheet on its first page.
  if (options && options->GetPageSheetTab() >= 0 && options->GetPageSheetTab() < 3)
    sheet.SetActivePage(options->GetPageSheetTab());
  const bool accepted = sheet.RunAccepted();
  if (options) options->SetPageSheetTab(sheet.GetLastActivePage());
  return accepted;
}

std::unique_ptr<CFFile> CTPPageSh::NewPageProperties(const CDeviceInfo& owner, CWnd* parent) {
  int code = 0, box = 0;
  CFFile blank;
  blank.SetName("NewFile");
  // A device code of 0 counts as no device: the result is null and no sheet opens.
  if (!blank.SetDeviceInfo(owner) || !blank.GetDevice(&code, &box) || code == 0) return nullptr;
  if (!CTPPageEd::InitNewPage(&blank)) return nullptr;
  CTPPageEd editor;
  if (!editor.SetFile(&blank)) return nullptr;

  CTPPageSh sheet("Page Properties", parent);
  sheet.SetPageEd(&editor);
  sheet.SetPageNumber(CTPPageStat().FindFreePageNumber(code, box));
  sheet.SetNewPage(true);
  sheet.SetObjectIndex(0);
  CTPPageGeneral general;
  CTPPageBackdrop backdrop;
  CTPPageSecurity security;
  sheet.AddPage(&general);
  sheet.AddPage(&backdrop);
  sheet.AddPage(&security);
  if (!sheet.RunAccepted()) return nullptr;

  char name[16];
  // The number is read after the sheet has run, so one set meanwhile counts. Page 7 gives
  // "PAGE0007PAG_", 12 characters and the terminator in a buffer of 16.
  std::snprintf(name, sizeof name, "PAGE%04dPAG_", sheet.GetPageNumber());
  auto file = std::make_unique<CFFile>();
  if (!file->CopyFrom(&editor, true) || !file->SetName(name)) return nullptr;
  file->SetModified(true);
  return file;
}

bool CTPPageSh::EditWidgetProperties(CTPPageEd* editor, int n, CWnd* parent) {
  // Widgets are numbered from 1; index 0 is what the page sheets set when they edit the page
  // record itself.
  if (!editor || !editor->IsAttached() || n <= 0 || !editor->IsObject(n)) return false;
  const int kind = editor->GetObjectKind(n);
  if (kind != kKindButton && kind != kKindSlider && kind != kKindText) return false;
  CString caption;
  if (editor->GetKindName(&caption, n) && !caption.IsEmpty())
    caption += " Properties";
  else
    caption = "Widget Properties";

  CTPPageSh sheet(caption, parent);
  sheet.SetPageEd(editor);
  sheet.SetObjectIndex(n);
  CTPWidgGeneral general;
  CTPWidgPosition position;
  CTPWidgStyle style;
  CTPWidgAttributes attributes;
  CTPWidgBinding binding;
  CTPWidgGoto gotoPage;
  CTPWidgFunction function;
  CTPPageBackdrop backdrop;
  std::vector<CPropertyPage*> pages{&general, &position, &style};
  if (kind == kKindButton) {
    pages.insert(pages.end(), {&attributes, &binding, &gotoPage, &function, &backdrop});
  } else if (kind == kKindSlider) {
    pages.insert(pages.end(), {&attributes, &binding, &function});
  } else {
    pages.push_back(&backdrop);
  }
  for (CPropertyPage* page : pages) sheet.AddPage(page);
  COptKRN* options = Options();
  // The page count depends on the kind: 8 for a button, 6 for a slider, 4 for a text. A remembered
  // tab 7 therefore opens for a button, while a text stays on its first page.
  if (options && options->GetWidgetSheetTab() >= 0 && options->GetWidgetSheetTab() < sheet.GetPageCount())
    sheet.SetActivePage(options->GetWidgetSheetTab());
  // The Backdrop page is added first and then taken out, because ShowBackdropPage can put back
  // only a page it removed itself. The Function page does that when a chosen function can have a
  // backdrop.
  if (!editor->IsV2Object(n)) sheet.ShowBackdropPage(false);
  const bool accepted = sheet.RunAccepted();
  if (options) options->SetWidgetSheetTab(sheet.GetLastActivePage());
  return accepted;
}

// ---- CTPPageShPage --------------------------------------------------------------------

CTPPageShPage::CTPPageShPage(UINT templateId) : CPropertyPage((RegisterPageSheetResources(), templateId)) {}

CTPPageSh* CTPPageShPage::Sheet() const { return dynamic_cast<CTPPageSh*>(GetSheet()); }

CTPPageEd* CTPPageShPage::Editor() const {
  CTPPageSh* sheet = Sheet();
  return sheet ? sheet->GetPageEd() : nullptr;
}

int CTPPageShPage::Object() const {
  CTPPageSh* sheet = Sheet();
  return sheet ? sheet->GetObjectIndex() : 0;
}

bool CTPPageShPage::Checked(int id) const { return IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; }

void CTPPageShPage::Check(int id, bool on) { CheckDlgButton(m_hWnd, id, on ? BST_CHECKED : BST_UNCHECKED); }

// An id that the dialog template lacks is skipped quietly, here and in Enable.
void CTPPageShPage::Show(int id, bool show) {
  if (HWND item = ::GetDlgItem(m_hWnd, id)) ::ShowWindow(item, show ? SW_SHOW : SW_HIDE);
}

void CTPPageShPage::Enable(int id, bool enable) {
  if (HWND item = ::GetDlgItem(m_hWnd, id)) ::EnableWindow(item, enable ? TRUE : FALSE);
}
