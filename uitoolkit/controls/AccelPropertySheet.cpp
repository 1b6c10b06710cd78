/*
 * Runs a two-page sheet that shows a shortcut table and lets the user change it. The first page
 * lists commands with their keys and descriptions; the second assigns, removes and resets keys,
 * and its changes go straight into the table that the sheet and both pages share by pointer. When
 * a page becomes active and the other already has a window, it takes over the other's category
 * index and selected command and refills its own list. That index means the same on both pages
 * because FillCategories fills both combos from the same table. The sheet hands the table to the
 * pages before adding them.
 */
#include "uitoolkit/controls/AccelPropertySheet.h"

#include "platform/base/MessageBox.h"
#include "platform/controls/Controls.h"
#include "platform/resources/Resources.h"
#include "uitoolkit/controls/ControlResources.h"
#include "uitoolkit/controls/ShortcutTable.h"
#include "uitoolkit/core/ResourceSwitch.h"

// The pages have default constructors and so can be created dynamically. The sheet needs
// arguments, so it gets run-time type information alone, which the pages' DynamicDowncast on their
// parent relies on.
IMPLEMENT_DYNCREATE(CKTAccelPropertyPage1, CKTResizePropertyPage)
IMPLEMENT_DYNCREATE(CKTAccelPropertyPage2, CKTResizePropertyPage)
IMPLEMENT_DYNAMIC(CKTAccelPropertySheet, CKTResizePropertySheet)

namespace {

// A command's description: its string resource up to the first tab or line break.
CString CommandDescription(UINT id) {
  CString text;
  if (!AfxLoadString(id, text)) return CString();
  // "Open a file\nOpen" gives "Open a file"; a string with neither character is returned whole.
  const int end = text.FindOneOf("\t\n");
  return end >= 0 ? text.Left(end) : text;
}

// The name a command is listed under: its full name without the category's
// own level ("File\Open..." in "File" is "Open..."); with no category, the
// full name without its backslashes.
CString DisplayName(const CString& fullName, const CString& category) {
  CString name = fullName;
  if (category.IsEmpty())
    name.Remove('\\');
  else
    name.Replace(category + "\\", "");
  return name;
}

CString ComboSelection(HWND combo) {
  const int index = static_cast<int>(::SendMessage(combo, CB_GETCURSEL, 0, 0));
  // CB_GETCURSEL gives -1 when nothing is selected.
  if (index < 0) return CString();
  char text[256] = {};
  ::SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}

// The category a combo names; "[All Commands]" (and nothing chosen) names every command.
CString ChosenCategory(HWND combo) {
  // The comparison is by text, so it must load the same string that FillCategories puts into the
  // combo.
  const CString chosen = ComboSelection(combo);
  return chosen == AfxLoadString(kIdsKTAllCommands) ? CString() : chosen;
}

// Leaves the first entry selected, which is why the pages set m_nCategory to 0 after calling it.
// CB_SETCURSEL sends no change notification, so the caller must also fill its command list itself.
void FillCategories(HWND combo, const CKTShortcutTable& table) {
  ::SendMessage(combo, CB_RESETCONTENT, 0, 0);
  ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(AfxLoadString(kIdsKTAllCommands).GetString()));
  table.FillCategoryCombo(combo);
  ::SendMessage(combo, CB_SETCURSEL, 0, 0);
}

bool InCategory(const CKTShortcutTable& table, UINT id, const CString& category) {
  return category.IsEmpty() || table.IsCommandInCategory(id, category);
}

}  // namespace

// ---- Page 1: Shortcut Assignments -------------------------------------------------

BEGIN_MESSAGE_MAP(CKTAccelPropertyPage1, CKTResizePropertyPage)
  ON_CBN_SELCHANGE(IDC_KT_CATEGORY, &CKTAccelPropertyPage1::OnCategoryChange)
  ON_BN_CLICKED(IDC_KT_EXPORT, &CKTAccelPropertyPage1::OnExport)
END_MESSAGE_MAP()

CKTAccelPropertyPage1::CKTAccelPropertyPage1() : CKTResizePropertyPage(kIddKTAccelPage1) {}
CKTAccelPropertyPage1::~CKTAccelPropertyPage1() = default;

// Must run before the page's window is created, since OnInitDialog uses all three values. The
// table and font are kept as pointers and have to outlive the page's use of them.
void CKTAccelPropertyPage1::SetTable(CKTShortcutTable* table, CFont* heading, BOOL showExport) {
  m_pTable = table;
  m_pHeadingFont = heading;
  m_bShowExport = showExport;
}

void CKTAccelPropertyPage1::DoDataExchange(CDataExchange* dx) {
  CKTResizePropertyPage::DoDataExchange(dx);
  DDX_Control(dx, IDC_KT_COMMANDLIST, m_list);
  DDX_CBIndex(dx, IDC_KT_CATEGORY, m_nCategory);
}

BOOL CKTAccelPropertyPage1::OnInitDialog() {
  CKTResizePropertyPage::OnInitDialog();
  m_layout.AddControl(IDC_KT_COMMANDLIST, POINT{0, 0}, POINT{1, 1});
  m_layout.AddControl(IDC_KT_EXPORT, POINT{1, 0}, POINT{1, 0});
  m_list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  if (CWnd* exportButton = GetDlgItem(IDC_KT_EXPORT)) exportButton->ShowWindow(m_bShowExport ? SW_SHOW : SW_HIDE);
  // The two arrays run in parallel, and their order is the one FillList writes: name in column 0,
  // keys in 1, description in 2.
  const int widths[] = {120, 80, 236};
  const UINT headings[] = {kIdsKTColCommand, kIdsKTColKeys, kIdsKTColDescription};
  m_list.AddColumnsFromResources(3, widths, headings);
  if (m_pTable) FillCategories(::GetDlgItem(m_hWnd, IDC_KT_CATEGORY), *m_pTable);
  m_nCategory = 0;
  if (CWnd* heading = GetDlgItem(IDC_KT_HEADING)) {
    if (m_pTable) heading->SetWindowText(m_pTable->GetTitle());
    if (m_pHeadingFont) heading->SetFont(*m_pHeadingFont);
  }
  FillList();
  return TRUE;
}

// Rebuilds the list from the table for the category now shown in the combo. Returns early without
// a table or before the list control is attached.
void CKTAccelPropertyPage1::FillList() {
  if (!m_pTable || !m_list.m_hWnd) return;
  const CString category = ChosenCategory(::GetDlgItem(m_hWnd, IDC_KT_CATEGORY));
  m_list.DeleteAllItems();
  int pos = 0;
  UINT id = 0;
  CString fullName;
  int row = 0;
  while (m_pTable->GetNextCommand(&pos, &id, fullName)) {
    if (!InCategory(*m_pTable, id, category)) continue;
    CString keys;
    m_pTable->GetShortcutText(id, keys);
    // The same row number is used for the calls that follow, which holds as long as the list does
    // not sort its items itself.
    m_list.InsertItem(row, DisplayName(fullName, category));
    if (!keys.IsEmpty()) m_list.SetItemText(row, 1, keys);
    const CString description = CommandDescription(id);
    if (!description.IsEmpty()) m_list.SetItemText(row, 2, description);
    // The command id travels with the row, since the displayed name changes with the category.
    // Both pages use it to find a command again.
    m_list.SetItemData(row, id);
    ++row;
  }
  // Selects the first row so that the other page has a command to take over.
  if (row > 0) m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CKTAccelPropertyPage1::OnCategoryChange() {
  // FillList reads the combo directly; this call brings m_nCategory up to date for the other page
  // to copy.
  UpdateData(TRUE);
  FillList();
}

void CKTAccelPropertyPage1::OnExport() {
  if (auto* sheet = DynamicDowncast<CKTAccelPropertySheet>(GetParent())) sheet->OnExport(m_pTable);
}

BOOL CKTAccelPropertyPage1::OnSetActive() {
  auto* sheet = DynamicDowncast<CKTAccelPropertySheet>(GetParent());
  // The other page has no window until it is first shown, and then there is nothing to take over.
  if (sheet && sheet->GetPage2().m_hWnd) {
    CKTAccelPropertyPage2& other = sheet->GetPage2();
    m_nCategory = other.m_nCategory;
    ::SendMessage(::GetDlgItem(m_hWnd, IDC_KT_CATEGORY), CB_SETCURSEL, static_cast<WPARAM>(m_nCategory), 0);
    FillList();
    // FillList has already selected row 0, which stays selected if the other page has no command
    // (0) or the command is not listed.
    const UINT command = other.GetSelectedCommand();
    for (int i = 0; command && i < m_list.GetItemCount(); ++i)
      if (m_list.GetItemData(i) == command) {
        m_list.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_list.EnsureVisible(i, FALSE);
        break;
      }
  }
  return CKTResizePropertyPage::OnSetActive();
}

// ---- Page 2: Configure Shortcuts --------------------------------------------------

BEGIN_MESSAGE_MAP(CKTAccelPropertyPage2, CKTResizePropertyPage)
  ON_CBN_SELCHANGE(IDC_KT_CATEGORY, &CKTAccelPropertyPage2::OnCategoryChange)
  ON_LBN_SELCHANGE(IDC_KT_COMMANDS, &CKTAccelPropertyPage2::OnCommandChange)
  ON_BN_CLICKED(IDC_KT_ASSIGN, &CKTAccelPropertyPage2::OnAssign)
  ON_BN_CLICKED(IDC_KT_REMOVE, &CKTAccelPropertyPage2::OnRemove)
  ON_BN_CLICKED(IDC_KT_RESETALL, &CKTAccelPropertyPage2::OnResetAll)
END_MESSAGE_MAP()

CKTAccelPropertyPage2::CKTAccelPropertyPage2() : CKTResizePropertyPage(kIddKTAccelPage2) {}
CKTAccelPropertyPage2::~CKTAccelPropertyPage2() = default;

void CKTAccelPropertyPage2::SetTable(CKTShortcutTable* table, CFont* heading) {
  m_pTable = table;
  m_pHeadingFont = heading;
}

// The exchange runs both ways: UpdateData(FALSE) writes the description and also sets the combo
// back to m_nCategory, so that index must be current before such a call.
void CKTAccelPropertyPage2::DoDataExchange(CDataExchange* dx) {
  CKTResizePropertyPage::DoDataExchange(dx);
  DDX_Control(dx, IDC_KT_KEYEDIT, m_keyEdit);
  DDX_CBIndex(dx, IDC_KT_CATEGORY, m_nCategory);
  DDX_Text(dx, IDC_KT_DESCRIPTION, m_strDescription);
}

BOOL CKTAccelPropertyPage2::OnInitDialog() {
  CKTResizePropertyPage::OnInitDialog();
  m_layout.AddControl(IDC_KT_COMMANDS, POINT{0, 0}, POINT{1, 1});
  m_layout.AddControl(IDC_KT_DESCRIPTION, POINT{0, 1}, POINT{1, 1});
  m_layout.AddControl(IDC_KT_DESCLABEL, POINT{0, 1}, POINT{0, 1});
  const UINT right[] = {IDC_KT_ASSIGNMENTS, IDC_KT_ASSIGN, IDC_KT_REMOVE, IDC_KT_RESETALL,
                        IDC_KT_KEYLABEL,    IDC_KT_ASSIGNLABEL, IDC_KT_KEYEDIT};
  for (UINT id : right) m_layout.AddControl(id, POINT{1, 0}, POINT{1, 0});
  if (m_pTable) FillCategories(::GetDlgItem(m_hWnd, IDC_KT_CATEGORY), *m_pTable);
  // Each step reads what the one before it selected: the category decides the commands, and the
  // selected command decides the assignments.
  m_nCategory = 0;
  FillCommands();
  ShowAssignments();
  if (CWnd* heading = GetDlgItem(IDC_KT_HEADING)) {
    if (m_pTable) heading->SetWindowText(m_pTable->GetTitle());
    if (m_pHeadingFont) heading->SetFont(*m_pHeadingFont);
  }
  return TRUE;
}

// Returns 0 for no selection and also before the window exists, as the first page may ask at any
// time. Callers therefore treat 0 as no command.
UINT CKTAccelPropertyPage2::GetSelectedCommand() const {
  if (!m_hWnd) return 0;
  HWND commands = ::GetDlgItem(m_hWnd, IDC_KT_COMMANDS);
  const LRESULT index = ::SendMessage(commands, LB_GETCURSEL, 0, 0);
  if (index < 0) return 0;
  return static_cast<UINT>(::SendMessage(commands, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

void CKTAccelPropertyPage2::FillCommands() {
  if (!m_pTable) return;
  HWND commands = ::GetDlgItem(m_hWnd, IDC_KT_COMMANDS);
  const CString category = ChosenCategory(::GetDlgItem(m_hWnd, IDC_KT_CATEGORY));
  ::SendMessage(commands, LB_RESETCONTENT, 0, 0);
  int pos = 0;
  UINT id = 0;
  CString fullName;
  while (m_pTable->GetNextCommand(&pos, &id, fullName)) {
    if (!InCategory(*m_pTable, id, category)) continue;
    const CString name = DisplayName(fullName, category);
    const LRESULT index = ::SendMessage(commands, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.GetString()));
    // A sorted list box may place the string anywhere, so the id is stored at the index that
    // LB_ADDSTRING returned. A negative index means that the string was not added.
    if (index >= 0) ::SendMessage(commands, LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(id));
  }
  if (::SendMessage(commands, LB_GETCOUNT, 0, 0) > 0) ::SendMessage(commands, LB_SETCURSEL, 0, 0);
}

// Empties the list before looking for a command, so that no keys of an earlier command remain when
// none is selected.
void CKTAccelPropertyPage2::ShowAssignments() {
  HWND assignments = ::GetDlgItem(m_hWnd, IDC_KT_ASSIGNMENTS);
  ::SendMessage(assignments, LB_RESETCONTENT, 0, 0);
  const UINT command = GetSelectedCommand();
  if (!command || !m_pTable) return;
  int pos = 0;
  CString text;
  BYTE flags = 0;
  WORD key = 0;
  while (m_pTable->FindNextShortcut(&pos, command, text, &flags, &key)) {
    const LRESULT index = ::SendMessage(assignments, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
    // Packs the flags above the 16-bit key so that OnRemove can recover both. Ctrl+S has flags 1 +
    // 2 + 8 = 11 and key 83, which gives 11 * 65536 + 83 = 720979.
    if (index >= 0)
      ::SendMessage(assignments, LB_SETITEMDATA, static_cast<WPARAM>(index),
                    static_cast<LPARAM>(flags) * 65536 + static_cast<LPARAM>(key));
  }
  // A command without a description shows none (rather than the previous command's).
  m_strDescription = CommandDescription(command);
  UpdateData(FALSE);
}

void CKTAccelPropertyPage2::OnCategoryChange() {
  // Must come first: ShowAssignments ends by writing m_nCategory back to the combo, which would
  // otherwise jump back to the previous category.
  UpdateData(TRUE);
  FillCommands();
  ShowAssignments();
}

void CKTAccelPropertyPage2::OnCommandChange() { ShowAssignments(); }

// Does nothing without a selected command, a table or a key in the edit box. If the key is already
// taken, the user is asked first, and an answer other than Yes leaves the table as it was.
void CKTAccelPropertyPage2::OnAssign() {
  const UINT command = GetSelectedCommand();
  WORD key = 0;
  BOOL ctrl = FALSE, alt = FALSE, shift = FALSE;
  if (!command || !m_pTable || !m_keyEdit.GetShortcutKey(&key, &ctrl, &alt, &shift)) return;
  // Builds the flags in the form used by accelerator tables: Ctrl+Shift+S becomes 1 + 2 + 8 + 4 =
  // 15.
  BYTE flags = FVIRTKEY | FNOINVERT;
  if (ctrl) flags |= FCONTROL;
  if (alt) flags |= FALT;
  if (shift) flags |= FSHIFT;
  UINT other = 0;
  if (m_pTable->FindCommandForKey(flags, key, &other)) {
    CString name;
    m_pTable->GetCommandName(other, name);
    CString question;
    question.Format(AfxLoadString(kIdsKTReassign).GetString(), name.GetString());
    if (AfxMessageBox(question, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return;
    // The old assignment goes before the new one is added, so that the key does not name two
    // commands.
    m_pTable->RemoveShortcut(flags, key);
  }
  if (m_pTable->AddShortcut(command, flags, key)) ShowAssignments();
}

void CKTAccelPropertyPage2::OnRemove() {
  HWND assignments = ::GetDlgItem(m_hWnd, IDC_KT_ASSIGNMENTS);
  const LRESULT index = ::SendMessage(assignments, LB_GETCURSEL, 0, 0);
  if (index < 0 || !m_pTable) return;
  // Undoes the packing from ShowAssignments: 720979 / 65536 is 11, the flags, and the remainder 83
  // is the key.
  const auto data = static_cast<DWORD>(::SendMessage(assignments, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
  // The row is deleted once the table confirms the removal, so the list stays in step with it.
  if (m_pTable->RemoveShortcut(static_cast<BYTE>(data / 65536), static_cast<WORD>(data % 65536)))
    ::SendMessage(assignments, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
}

void CKTAccelPropertyPage2::OnResetAll() {
  if (!m_pTable) return;
  m_pTable->ResetToResource();
  // Refreshes m_nCategory before ShowAssignments writes it back. The first page needs no call
  // here, because it refills its list when it becomes active.
  UpdateData(TRUE);
  FillCommands();
  ShowAssignments();
}

// Mirrors the first page's OnSetActive. The commands must be refilled for the new category before
// the selected one is looked up.
BOOL CKTAccelPropertyPage2::OnSetActive() {
  auto* sheet = DynamicDowncast<CKTAccelPropertySheet>(GetParent());
  if (sheet && sheet->GetPage1().m_hWnd) {
    CKTAccelPropertyPage1& other = sheet->GetPage1();
    m_nCategory = other.m_nCategory;
    ::SendMessage(::GetDlgItem(m_hWnd, IDC_KT_CATEGORY), CB_SETCURSEL, static_cast<WPARAM>(m_nCategory), 0);
    FillCommands();
    CKTListCtrl& list = other.GetList();
    // Starting from -1 searches from the first row; a negative result means that no row is
    // selected.
    const int row = list.GetNextItem(-1, LVNI_SELECTED);
    if (row >= 0) {
      const auto command = static_cast<UINT>(list.GetItemData(row));
      HWND commands = ::GetDlgItem(m_hWnd, IDC_KT_COMMANDS);
      const int count = static_cast<int>(::SendMessage(commands, LB_GETCOUNT, 0, 0));
      for (int i = 0; i < count; ++i)
        if (static_cast<UINT>(::SendMessage(commands, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == command) {
          ::SendMessage(commands, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
          break;
        }
      // LB_SETCURSEL does not trigger OnCommandChange, so the assignments are refreshed by hand.
      ShowAssignments();
    }
  }
  return CKTResizePropertyPage::OnSetActive();
}

// ---- Sheet ------------------------------------------------------------------------

namespace {
// A separate function because the base class needs the caption before the constructor body runs.
// The resource switch is declared first so that it is in place for the load.
CString SheetCaption() {
  CKTResourceSwitch resources;
  EnsureKTControlResources();
  return AfxLoadString(kIdsKTAccelSheet);
}
}  // namespace

CKTAccelPropertySheet::CKTAccelPropertySheet(CKTShortcutTable* table, CWnd* parent, BOOL showExport)
    : CKTResizePropertySheet(SheetCaption().GetString(), parent, 0, 0), m_pTable(table) {
  m_headingFont.CreateFont(22, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  // The pages receive the address of a font that the sheet owns, so m_headingFont must exist for
  // as long as they display it.
  m_page1.SetTable(table, &m_headingFont, showExport);
  m_page2.SetTable(table, &m_headingFont);
  AddPage(&m_page1);
  AddPage(&m_page2);
}

CKTAccelPropertySheet::~CKTAccelPropertySheet() = default;

void CKTAccelPropertySheet::OnExport(CKTShortcutTable* /*table*/) {}

INT_PTR CKTAccelPropertySheet::DoModal() {
  // Stays in scope until the dialog closes, because the pages load strings during the whole run
  // and not just at the start.
  CKTResourceSwitch resources;
  EnsureKTControlResources();
  return CKTResizePropertySheet::DoModal();
}

BOOL CKTAccelPropertySheet::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= WS_THICKFRAME;
  return CKTResizePropertySheet::PreCreateWindow(cs);
}

BOOL CKTAccelPropertySheet::OnInitDialog() {
  CKTResizePropertySheet::OnInitDialog();
  // The name is the key under which WM_DESTROY saves the placement, so both must stay the same.
  m_layout.LoadPlacement("CKTAccelPropertySheet");
  return TRUE;
}

LRESULT CKTAccelPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE: {
      const LRESULT r = CKTResizePropertySheet::WindowProc(message, wParam, lParam);
      // Adds the sizing frame and removes no style, after the base class has handled the new size.
      ModifyStyle(0, WS_THICKFRAME);
      return r;
    }
    case WM_DESTROY:
      // The window still exists during WM_DESTROY, so its placement can still be read here, before
      // the base class handles the message.
      m_layout.SavePlacement("CKTAccelPropertySheet");
      break;
    default:
      break;
  }
  return CKTResizePropertySheet::WindowProc(message, wParam, lParam);
}
