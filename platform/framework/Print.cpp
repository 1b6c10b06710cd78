/*
 * Turns a print setup into a page size in printer pixels, runs the dialog that asks for printer,
 * pages and copies, and hands a finished PDF to the lp client. The dialog builds its template in
 * the constructor, fills the controls in OnInitDialog and reads them back in OnOK, so its getters
 * give the user's choice only after OK. An empty printer name stands for the default printer: it
 * is row 0 of the list, and for lp it means no -d option. SendToPrintSystem blocks until lp has
 * ended, so that it can report lp's own words on failure.
 */
#include "platform/framework/Print.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/base/File.h"
#include "platform/controls/Controls.h"

// POSIX leaves this declaration to the program; it is passed on so that lp runs with this
// process's environment.
extern char** environ;

namespace {

struct PrintPaperRow {
  PaperSize paper;
  double width, height;  // millimetres, portrait
};
constexpr PrintPaperRow kPaperSizes[] = {
    {PaperSize::Letter, 215.9, 279.4}, {PaperSize::Legal, 215.9, 355.6}, {PaperSize::A3, 297.0, 420.0},
    {PaperSize::A4, 210.0, 297.0},     {PaperSize::A5, 148.0, 210.0},
};
// Shown in the list only. Choosing it stores an empty printer name, never this text.
constexpr const char* kDefaultPrinterName = "Default printer";

}  // namespace

// A paper that is not in the table keeps the A4 size set here. The table is portrait, so landscape
// is a plain swap: A4 becomes 297 x 210. Either output pointer may be null.
void PaperMillimetres(const PrintSetup& setup, double* width, double* height) {
  double w = 210.0, h = 297.0;
  for (const PrintPaperRow& row : kPaperSizes)
    if (row.paper == setup.paper) {
      w = row.width;
      h = row.height;
    }
  if (setup.orientation == PageOrientation::Landscape) std::swap(w, h);
  if (width) *width = w;
  if (height) *height = h;
}

PrinterPageFormat PageFormatFor(const PrintSetup& setup) {
  double w = 0, h = 0;
  PaperMillimetres(setup, &w, &h);
  PrinterPageFormat f;
  f.dpi = kPrintDpi;
  // Millimetres to pixels, rounded to the nearest: A4 portrait gives 210 * 288 / 25.4 = 2381 by
  // 3368. With the margin of 72 the printable area then runs from (72, 72) to (2309, 3296).
  f.paper = SIZE{static_cast<LONG>(std::lround(w * kPrintDpi / 25.4)), static_cast<LONG>(std::lround(h * kPrintDpi / 25.4))};
  f.printable = RECT{kPrintMargin, kPrintMargin, f.paper.cx - kPrintMargin, f.paper.cy - kPrintMargin};
  return f;
}

// ---- CPrintInfo ----------------------------------------------------------------------------

CPrintInfo::CPrintInfo() = default;
CPrintInfo::~CPrintInfo() = default;

// ---- CPrintDialog --------------------------------------------------------------------------

CPrintDialog::CPrintDialog(const PrintSetup& setup, std::vector<CString> printers, CWnd* parent, UINT minPage,
                           UINT maxPage)
    : m_printers(std::move(printers)), m_printer(setup.printer), m_nMinPage(std::max(1U, minPage)),
      m_nMaxPage(std::max(m_nMinPage, maxPage)) {
  // The initializers have already put the page limits in order: a minimum of 0 becomes 1, and a
  // maximum below the minimum is raised to it. ReadRange relies on this.
  m_box.caption = "Print";
  m_box.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  m_box.cx = 240;
  m_box.cy = 124;
  auto& items = m_box.items;
  // The order of the items matters, as in a Win32 template: it is the tab order, and a label's
  // mnemonic moves to the control after it. WS_GROUP on "All" opens the radio group, and WS_GROUP
  // on the "from" field closes it.
  items.push_back(DialogItem(WC_BUTTON, -1, "Printer", BS_GROUPBOX, 7, 7, 226, 46));
  items.push_back(DialogItem(WC_STATIC, -1, "&Name:", SS_LEFT, 14, 22, 34, 8));
  items.push_back(DialogItem(WC_COMBOBOX, IDC_PRINT_DIALOG_NAME, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 50,
                             20, 176, 80));
  items.push_back(DialogItem(WC_BUTTON, IDC_PRINT_TO_FILE, "Print to &file", BS_AUTOCHECKBOX | WS_TABSTOP, 50, 37,
                             120, 10));
  items.push_back(DialogItem(WC_BUTTON, -1, "Print range", BS_GROUPBOX, 7, 57, 140, 42));
  items.push_back(DialogItem(WC_BUTTON, IDC_PRINT_ALL, "&All", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 14, 69,
                             60, 10));
  items.push_back(DialogItem(WC_BUTTON, IDC_PRINT_PAGES, "Pa&ges", BS_AUTORADIOBUTTON, 14, 83, 36, 10));
  items.push_back(DialogItem(WC_STATIC, -1, "f&rom:", SS_LEFT, 52, 84, 20, 8));
  items.push_back(DialogItem(WC_EDIT, IDC_PRINT_FROM, "", WS_BORDER | WS_GROUP | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL,
                             73, 82, 24, 12));
  items.push_back(DialogItem(WC_STATIC, -1, "&to:", SS_LEFT, 102, 84, 14, 8));
  items.push_back(DialogItem(WC_EDIT, IDC_PRINT_TO, "", WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL, 117, 82,
                             24, 12));
  items.push_back(DialogItem(WC_BUTTON, -1, "Copies", BS_GROUPBOX, 153, 57, 80, 42));
  items.push_back(DialogItem(WC_STATIC, -1, "Number of &copies:", SS_LEFT, 160, 69, 68, 8));
  items.push_back(DialogItem(WC_EDIT, IDC_PRINT_COPIES, "1", WS_BORDER | WS_GROUP | WS_TABSTOP | ES_NUMBER |
                             ES_AUTOHSCROLL, 160, 82, 30, 12));
  items.push_back(DialogItem(WC_BUTTON, IDOK, "OK", BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 129, 104, 50, 14));
  items.push_back(DialogItem(WC_BUTTON, IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 183, 104, 50, 14));
  // The template is a member, so it lives as long as the dialog that points to it.
  m_template = &m_box;
  m_pParentWnd = parent;
}

BOOL CPrintDialog::OnInitDialog() {
  HWND names = ::GetDlgItem(m_hWnd, IDC_PRINT_DIALOG_NAME);
  ::SendMessage(names, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kDefaultPrinterName));
  // Row 0 is the default printer, so m_printers[i] sits in row i + 1; OnOK takes the 1 off again.
  // The box has no CBS_SORT style, which keeps the rows in this order. A setup printer that is not
  // in the list leaves row 0 selected.
  int selected = 0;
  for (size_t i = 0; i < m_printers.size(); ++i) {
    ::SendMessage(names, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_printers[i].GetString()));
    if (m_printers[i] == m_printer) selected = static_cast<int>(i) + 1;
  }
  ::SendMessage(names, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  ::SendMessage(::GetDlgItem(m_hWnd, IDC_PRINT_COPIES), EM_LIMITTEXT, 3, 0);
  CheckDlgButton(m_hWnd, IDC_PRINT_ALL, BST_CHECKED);
  for (int field : {IDC_PRINT_FROM, IDC_PRINT_TO}) ::SendMessage(::GetDlgItem(m_hWnd, field), EM_LIMITTEXT, 5, 0);
  // The range proposed: the job's pages, or its first page while their count is unknown.
  const UINT last = m_nMaxPage == 0xFFFF ? m_nMinPage : m_nMaxPage;
  ::SetWindowText(::GetDlgItem(m_hWnd, IDC_PRINT_FROM), CString::Formatted("%u", m_nMinPage));
  ::SetWindowText(::GetDlgItem(m_hWnd, IDC_PRINT_TO), CString::Formatted("%u", last));
  return TRUE;
}

BOOL CPrintDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Typing a page number chooses the range.
  const int id = LOWORD(wParam);
  // EN_CHANGE also arrives when OnInitDialog fills the fields. The focus test tells typing from
  // that, so opening the dialog leaves "All" chosen.
  if ((id == IDC_PRINT_FROM || id == IDC_PRINT_TO) && HIWORD(wParam) == EN_CHANGE && m_hWnd &&
      ::GetFocus() == ::GetDlgItem(m_hWnd, id)) {
    CheckDlgButton(m_hWnd, IDC_PRINT_ALL, BST_UNCHECKED);
    CheckDlgButton(m_hWnd, IDC_PRINT_PAGES, BST_CHECKED);
  }
  return CDialog::OnCommand(wParam, lParam);
}

// An empty "to" field means a single page: "3" and "" give 3 to 3. With pages 1 to 10 known, 8 to
// 12 is refused. An unknown count leaves only the 0xFFFF ceiling.
bool CPrintDialog::ReadRange() {
  m_bRange = IsDlgButtonChecked(m_hWnd, IDC_PRINT_PAGES) == BST_CHECKED ? TRUE : FALSE;
  // Zeros mean that no range was chosen, the same value CPrintInfo's page getters replace with the
  // job's limits.
  m_nFromPage = m_nToPage = 0;
  if (!m_bRange) return true;
  char from[16] = {};
  char to[16] = {};
  ::GetWindowText(::GetDlgItem(m_hWnd, IDC_PRINT_FROM), from, sizeof from);
  ::GetWindowText(::GetDlgItem(m_hWnd, IDC_PRINT_TO), to, sizeof to);
  const long first = std::strtol(from, nullptr, 10);
  const long last = to[0] ? std::strtol(to, nullptr, 10) : first;
  const bool known = m_nMaxPage != 0xFFFF;
  if (first >= static_cast<long>(m_nMinPage) && last >= first && (!known || last <= static_cast<long>(m_nMaxPage)) &&
      last <= 0xFFFF) {
    m_nFromPage = static_cast<UINT>(first);
    m_nToPage = static_cast<UINT>(last);
    return true;
  }
  const CString allowed = known ? CString::Formatted("Enter pages from %u to %u, the first no higher than the last.",
                                                     m_nMinPage, m_nMaxPage)
                                : CString::Formatted("Enter pages from %u on, the first no higher than the last.",
                                                     m_nMinPage);
  AfxMessageBox(allowed, MB_OK | MB_ICONEXCLAMATION);
  // The focus goes to the field to correct: "from" when it is below the first page (an empty field
  // reads as 0), otherwise "to".
  GotoDlgCtrl(::GetDlgItem(m_hWnd, first >= static_cast<long>(m_nMinPage) ? IDC_PRINT_TO : IDC_PRINT_FROM));
  return false;
}

// Each failed check returns before EndDialog, so the dialog stays open with the focus on the field
// at fault. Copies, printer and the file choice are stored only once both checks have passed.
void CPrintDialog::OnOK() {
  char text[16] = {};
  ::GetWindowText(::GetDlgItem(m_hWnd, IDC_PRINT_COPIES), text, sizeof text);
  const int copies = std::atoi(text);
  if (copies < 1 || copies > 999) {
    AfxMessageBox("Enter a number of copies from 1 to 999.", MB_OK | MB_ICONEXCLAMATION);
    GotoDlgCtrl(::GetDlgItem(m_hWnd, IDC_PRINT_COPIES));
    return;
  }
  if (!ReadRange()) return;
  m_nCopies = copies;
  const auto name = ::SendMessage(::GetDlgItem(m_hWnd, IDC_PRINT_DIALOG_NAME), CB_GETCURSEL, 0, 0);
  // Row 0, and the negative result for no selection, both give the empty name.
  m_printer = name >= 1 && static_cast<size_t>(name) <= m_printers.size() ? m_printers[static_cast<size_t>(name) - 1]
                                                                          : CString();
  m_bPrintToFile = IsDlgButtonChecked(m_hWnd, IDC_PRINT_TO_FILE) == BST_CHECKED ? TRUE : FALSE;
  EndDialog(IDOK);
}

// ---- The print system ------------------------------------------------------------------------

bool SendToPrintSystem(const CString& pdfPath, const CString& printer, int copies, const CString& title,
                       CString* reason) {
  // lp [-d printer] -n copies -t title -- file, run without a shell.
  std::vector<std::string> args{"lp"};
  if (!printer.IsEmpty()) {
    args.emplace_back("-d");
    args.emplace_back(printer.GetString());
  }
  args.emplace_back("-n");
  args.emplace_back(std::to_string(std::clamp(copies, 1, 999)));
  if (!title.IsEmpty()) {
    args.emplace_back("-t");
    args.emplace_back(title.ToUtf8());
  }
  // Ends the options, so a path that begins with a dash is still taken as a file.
  args.emplace_back("--");
  args.emplace_back(SystemPath(pdfPath));
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  // These pointers lead into the strings of args, which must not change or go away before the
  // spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  if (pipe(out) != 0) {
    if (reason) *reason = CString("Could not start the print system: ") + std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child sends both stdout and stderr into the pipe, then drops its spare descriptors.
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  pid_t pid = 0;
  // The error is the return value, not errno, so the messages below use spawned.
  const int spawned = posix_spawnp(&pid, "lp", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end must be closed, or the read loop would never see the end of
  // the output.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    if (reason) {
      *reason = spawned == ENOENT ? CString("The print system's client \"lp\" was not found. Install the print "
                                            "system (CUPS), or print to a file.")
                                  : CString("Could not run \"lp\": ") + std::strerror(spawned);
    }
    return false;
  }
  std::string said;
  char buffer[512];
  for (;;) {
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n > 0) {
      // Past about 4 KB the text is dropped but still read: if the pipe filled up, lp would block
      // and never exit. For the same reason the wait comes after the loop.
      if (said.size() < 4096) said.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) {
      // Marks a failed wait; the tests below check for it before they decode the status.
      status = -1;
      break;
    }
  if (status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  if (reason) {
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r' || said.back() == ' ')) said.pop_back();
    // A normal exit names its status, anything else is "did not finish", and lp's output follows
    // on a new line if there was any.
    CString why;
    if (status >= 0 && WIFEXITED(status))
      why.Format("\"lp\" ended with status %d.", WEXITSTATUS(status));
    else
      why = "\"lp\" did not finish.";
    *reason = said.empty() ? why : why + "\r\n" + CString(said.c_str());
  }
  return false;
}
