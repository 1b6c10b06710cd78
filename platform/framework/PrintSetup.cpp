/*
 * Collects the printers and papers a user can choose from and runs the dialog that edits one
 * PrintSetup. The choices come from the environment and small text files, read with plain C stdio;
 * a file that cannot be opened adds nothing or gives A4. The dialog is built in memory by its
 * constructor, filled from m_setup in OnInitDialog and read back into m_setup in OnOK. Both ends
 * rely on list rows matching array positions, so the order of kPapers and m_printers ties the two
 * together.
 */
#include "platform/framework/PrintSetup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/base/File.h"
#include "platform/controls/Controls.h"

namespace {

struct PaperRow {
  PaperSize paper;
  const char* name;
  const char* systemName;  // as the papersize file names it
};
// The row order is the order in the paper list, and OnOK turns a selected row straight back into
// an index here. The combo box must therefore stay unsorted.
constexpr PaperRow kPapers[] = {
    {PaperSize::Letter, "Letter", "letter"}, {PaperSize::Legal, "Legal", "legal"}, {PaperSize::A3, "A3", "a3"},
    {PaperSize::A4, "A4", "a4"},             {PaperSize::A5, "A5", "a5"},
};
constexpr const char* kDefaultPrinter = "Default printer";

// Keeps the first place a name was seen, so earlier sources decide the order of the list.
void AddOnce(std::vector<CString>& list, const CString& name) {
  if (name.IsEmpty()) return;
  if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

// "Default name/instance option=value" and "Dest name ..." lines.
void ReadOptionsFile(const CString& path, std::vector<CString>& list) {
  FILE* f = std::fopen(path, "r");
  if (!f) return;
  char line[1024];
  while (std::fgets(line, sizeof line, f)) {
    char keyword[16] = {};
    char name[256] = {};
    // The widths leave room for the terminator: 15 characters in 16 bytes, 255 in 256. "Dest
    // office/draft sides=x" gives "Dest" and "office/draft", which is then cut to "office"; a line
    // with fewer than two words is passed over.
    if (std::sscanf(line, "%15s %255s", keyword, name) != 2) continue;
    if (std::strcmp(keyword, "Default") != 0 && std::strcmp(keyword, "Dest") != 0) continue;
    // An instance ("printer/draft") prints on its printer.
    if (char* slash = std::strchr(name, '/')) *slash = '\0';
    AddOnce(list, CString(name));
  }
  std::fclose(f);
}

}  // namespace

const char* PaperSizeName(PaperSize paper) {
  for (const PaperRow& row : kPapers)
    if (row.paper == paper) return row.name;
  // Reached for a value that has no row in kPapers.
  return "A4";
}

PaperSize DefaultPaperSize(const char* papersizeFile) {
  FILE* f = papersizeFile ? std::fopen(papersizeFile, "r") : nullptr;
  if (!f) return PaperSize::A4;
  char word[32] = {};
  // The result is kept so that the file can be closed before either way out.
  const bool read = std::fscanf(f, "%31s", word) == 1;
  std::fclose(f);
  if (read)
    for (const PaperRow& row : kPapers)
      if (CString(word).CompareNoCase(row.systemName) == 0) return row.paper;
  return PaperSize::A4;
}

std::vector<CString> KnownPrinters(const char* home, const char* systemOptions) {
  std::vector<CString> list;
  // An unset variable gives null and is skipped; one holding nothing but blanks is trimmed to
  // empty, which AddOnce drops.
  for (const char* variable : {"PRINTER", "LPDEST"})
    if (const char* value = std::getenv(variable)) AddOnce(list, CString(value).Trim());
  if (home && *home) ReadOptionsFile(PathJoin(home, ".cups/lpoptions"), list);
  if (systemOptions) ReadOptionsFile(systemOptions, list);
  return list;
}

// Works on its own copy of the setup, so a cancelled dialog leaves the caller's untouched.
CPrintSetupDialog::CPrintSetupDialog(const PrintSetup& setup, std::vector<CString> printers, CWnd* parent)
    : m_setup(setup), m_printers(std::move(printers)) {
  m_box.caption = "Print Setup";
  m_box.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  m_box.cx = 240;
  m_box.cy = 112;
  auto& items = m_box.items;
  items.push_back(DialogItem(WC_BUTTON, -1, "Printer", BS_GROUPBOX, 7, 7, 226, 34));
  items.push_back(DialogItem(WC_STATIC, -1, "&Name:", SS_LEFT, 14, 22, 34, 8));
  items.push_back(DialogItem(WC_COMBOBOX, IDC_PRINT_NAME, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 50, 20,
                             176, 80));
  items.push_back(DialogItem(WC_BUTTON, -1, "Paper", BS_GROUPBOX, 7, 46, 130, 40));
  items.push_back(DialogItem(WC_STATIC, -1, "Si&ze:", SS_LEFT, 14, 63, 26, 8));
  items.push_back(DialogItem(WC_COMBOBOX, IDC_PRINT_SIZE, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 42, 61, 88,
                             80));
  items.push_back(DialogItem(WC_BUTTON, -1, "Orientation", BS_GROUPBOX, 143, 46, 90, 40));
  // WS_GROUP here and next on OK bounds the radio group to Portrait and Landscape.
  items.push_back(DialogItem(WC_BUTTON, IDC_PRINT_PORTRAIT, "P&ortrait", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
                             151, 57, 76, 10));
  items.push_back(DialogItem(WC_BUTTON, IDC_PRINT_LANDSCAPE, "L&andscape", BS_AUTORADIOBUTTON, 151, 70, 76, 10));
  items.push_back(DialogItem(WC_BUTTON, IDOK, "OK", BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 129, 92, 50, 14));
  items.push_back(DialogItem(WC_BUTTON, IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 183, 92, 50, 14));
  // Points into this very object, so a copied dialog would still refer to the box of the one it
  // was copied from.
  m_template = &m_box;
  m_pParentWnd = parent;
}

BOOL CPrintSetupDialog::OnInitDialog() {
  HWND names = ::GetDlgItem(m_hWnd, IDC_PRINT_NAME);
  ::SendMessage(names, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kDefaultPrinter));
  // Row 0 is the default printer, so m_printers[i] sits on row i + 1. A setup printer that is
  // empty or not in the list leaves row 0 selected.
  int selected = 0;
  for (size_t i = 0; i < m_printers.size(); ++i) {
    ::SendMessage(names, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_printers[i].GetString()));
    if (m_printers[i] == m_setup.printer) selected = static_cast<int>(i) + 1;
  }
  ::SendMessage(names, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  HWND sizes = ::GetDlgItem(m_hWnd, IDC_PRINT_SIZE);
  for (const PaperRow& row : kPapers) {
    const auto index = ::SendMessage(sizes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.name));
    if (row.paper == m_setup.paper) ::SendMessage(sizes, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  CheckRadioButton(m_hWnd, IDC_PRINT_PORTRAIT, IDC_PRINT_LANDSCAPE,
                   m_setup.orientation == PageOrientation::Landscape ? IDC_PRINT_LANDSCAPE : IDC_PRINT_PORTRAIT);
  return TRUE;
}

void CPrintSetupDialog::OnOK() {
  const auto name = ::SendMessage(::GetDlgItem(m_hWnd, IDC_PRINT_NAME), CB_GETCURSEL, 0, 0);
  // Undoes the shift by one: row 1 is m_printers[0]. Row 0, or CB_ERR (-1) for no selection,
  // stores an empty name.
  m_setup.printer = name >= 1 && static_cast<size_t>(name) <= m_printers.size()
                        ? m_printers[static_cast<size_t>(name) - 1]
                        : CString();
  const auto size = ::SendMessage(::GetDlgItem(m_hWnd, IDC_PRINT_SIZE), CB_GETCURSEL, 0, 0);
  // With no selection the paper stays as it was.
  if (size >= 0 && static_cast<size_t>(size) < std::size(kPapers)) m_setup.paper = kPapers[size].paper;
  m_setup.orientation = IsDlgButtonChecked(m_hWnd, IDC_PRINT_LANDSCAPE) == BST_CHECKED ? PageOrientation::Landscape
                                                                                      : PageOrientation::Portrait;
  EndDialog(IDOK);
}
