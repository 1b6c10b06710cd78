/*
 * One dialog serves both for opening or saving a file and for choosing a folder. The constructor
 * lays the controls out in a template in memory and picks the start folder; OnInitDialog then
 * loads the controls. A move to another folder goes through Fill, which lists it anew and, in
 * folder mode, asks the owner whether the choice is allowed. OnOK opens a typed folder, filters by
 * a typed pattern, or stores the result and closes, and the service functions at the end hand that
 * result on.
 */
#include "platform/framework/StandardDialogs.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/base/File.h"
#include "platform/controls/Controls.h"

BEGIN_MESSAGE_MAP(CFileDialogBox, CDialog)
  ON_LBN_SELCHANGE(IDC_FILE_LIST, &CFileDialogBox::OnListSelChange)
  ON_LBN_DBLCLK(IDC_FILE_LIST, &CFileDialogBox::OnListDblClk)
  ON_CBN_SELCHANGE(IDC_FILE_TYPE, &CFileDialogBox::OnTypeChange)
END_MESSAGE_MAP()

namespace {

bool MatchOne(const char* pattern, const char* name) {
  // '*' and '?' wildcards; letters compared without case.
  if (!*pattern) return !*name;
  // The star tries one tail of the name after another, down to the empty one: for "*.txt" and
  // "a.TXT" it fails on "a.TXT" and matches at ".TXT".
  if (*pattern == '*') {
    for (const char* n = name;; ++n) {
      if (MatchOne(pattern + 1, n)) return true;
      if (!*n) return false;
    }
  }
  if (!*name) return false;
  if (*pattern != '?' && Cp1252ToLower(*pattern) != Cp1252ToLower(*name)) return false;
  return MatchOne(pattern + 1, name + 1);
}

// stat follows links, so a link to a folder counts as one; a path that cannot be queried counts as
// none.
bool IsFolder(const CString& path) {
  struct stat st;
  return ::stat(SystemPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Going up stops at "/": the root is its own parent, and an empty result turns into the root.
CString Parent(const CString& folder) {
  if (folder == "/") return folder;
  CString p = PathFolder(folder);
  return p.IsEmpty() ? CString("/") : p;
}

CString CurrentFolder() {
  char buffer[4096];
  return ::getcwd(buffer, sizeof buffer) ? PathFromSystem(buffer) : CString("/");
}

}  // namespace

CString FileDialogStartFolder(const CString& wanted) {
  return !wanted.IsEmpty() && IsFolder(wanted) ? wanted : CurrentFolder();
}

bool MatchesFilePatterns(const CString& name, const CString& patterns) {
  if (patterns.IsEmpty()) return true;
  int start = 0;
  // Tokenize sets start to -1 when no pattern is left, which ends the loop.
  for (CString p = patterns.Tokenize(";", start); start >= 0; p = patterns.Tokenize(";", start)) {
    p.Trim();
    // "*.*" is taken as every name, since MatchOne would want a dot and turn down a name such as
    // "Makefile".
    if (p == "*.*" || p == "*") return true;
    if (MatchOne(p, name)) return true;
  }
  return false;
}

CFileDialogBox::CFileDialogBox(const FileDialogRequest& request, bool folderOnly, const FolderDialogRequest* folder)
    : m_request(request), m_folderOnly(folderOnly) {
  if (folder) m_folderRequest = *folder;
  m_box.caption = folderOnly ? (m_folderRequest.title.IsEmpty() ? CString("Browse for Folder") : m_folderRequest.title)
                             : (!request.title.IsEmpty() ? request.title : CString(request.open ? "Open" : "Save As"));
  m_box.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  m_box.cx = 260;
  m_box.cy = folderOnly ? 170 : 190;
  const char* okText = folderOnly ? "OK" : request.open ? "&Open" : "&Save";
  short y = 7;
  if (folderOnly) {
    m_box.items.push_back(DialogItem(WC_STATIC, IDC_FILE_PROMPT, m_folderRequest.prompt, SS_LEFT, 7, y, 246, 10));
    y = static_cast<short>(y + 14);
    if (m_folderRequest.statusText) {
      m_box.items.push_back(DialogItem(WC_STATIC, IDC_FILE_STATUS, "", SS_LEFT | SS_NOPREFIX, 7, y, 246, 10));
      y = static_cast<short>(y + 14);
    }
  }
  m_box.items.push_back(DialogItem(WC_STATIC, -1, "Look in:", SS_LEFT, 7, static_cast<short>(y + 2), 40, 8));
  m_box.items.push_back(
      DialogItem(WC_EDIT, IDC_FILE_FOLDER, "", WS_BORDER | ES_READONLY | ES_AUTOHSCROLL, 50, y, 203, 12));
  y = static_cast<short>(y + 18);
  const short listH = folderOnly ? 100 : 96;
  m_box.items.push_back(DialogItem(WC_LISTBOX, IDC_FILE_LIST, "",
                             WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 7, y, 246, listH));
  y = static_cast<short>(y + listH + 6);
  if (!folderOnly) {
    m_box.items.push_back(DialogItem(WC_STATIC, -1, "File &name:", SS_LEFT, 7, static_cast<short>(y + 2), 50, 8));
    m_box.items.push_back(
        DialogItem(WC_EDIT, IDC_FILE_NAME, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 62, y, 136, 12));
    m_box.items.push_back(DialogItem(WC_BUTTON, IDOK, okText, BS_DEFPUSHBUTTON | WS_TABSTOP, 203, y, 50, 14));
    y = static_cast<short>(y + 18);
    m_box.items.push_back(DialogItem(WC_STATIC, -1, "Files of &type:", SS_LEFT, 7, static_cast<short>(y + 2), 52, 8));
    m_box.items.push_back(
        DialogItem(WC_COMBOBOX, IDC_FILE_TYPE, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 62, y, 136, 80));
    m_box.items.push_back(DialogItem(WC_BUTTON, IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 203, y, 50, 14));
  } else {
    m_box.items.push_back(DialogItem(WC_BUTTON, IDOK, okText, BS_DEFPUSHBUTTON | WS_TABSTOP, 149, y, 50, 14));
    m_box.items.push_back(DialogItem(WC_BUTTON, IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 203, y, 50, 14));
  }
  // Replaces the first height with the real one. For files y goes 7, 25, 127, 145, which gives
  // 166; for folders the height is 166 too, or 180 with the status line.
  m_box.cy = static_cast<short>(y + 14 + 7);
  m_template = &m_box;
  m_pParentWnd = CWnd::FromHandle(folderOnly ? m_folderRequest.owner : request.owner);
  // The index counts from 1. With three filters 0 becomes 1 and 9 becomes 3; with none the upper
  // bound is still 1, which fits the single entry OnInitDialog adds then.
  m_filterIndex = std::clamp(request.filterIndex, 1, std::max(1, static_cast<int>(request.filters.size())));
  // The first folder: the one asked for, else the preset name's, else the current one.
  CString start = folderOnly ? (m_folderRequest.initial.IsEmpty() ? m_folderRequest.root : m_folderRequest.initial)
                             : request.initialDir;
  if (start.IsEmpty() && !folderOnly && request.fileName.Find('/') >= 0) start = PathFolder(request.fileName);
  m_folder = FileDialogStartFolder(start);
}

BOOL CFileDialogBox::OnInitDialog() {
  if (!m_folderOnly) {
    HWND types = ::GetDlgItem(m_hWnd, IDC_FILE_TYPE);
    for (const auto& f : m_request.filters)
      ::SendMessage(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.first.GetString()));
    if (m_request.filters.empty()) ::SendMessage(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("All Files (*.*)"));
    ::SendMessage(types, CB_SETCURSEL, static_cast<WPARAM>(m_filterIndex - 1), 0);
    SetDlgItemText(IDC_FILE_NAME, PathFileName(m_request.fileName));
  }
  Fill();
  GotoDlgCtrl(::GetDlgItem(m_hWnd, m_folderOnly ? IDC_FILE_LIST : IDC_FILE_NAME));
  // FALSE keeps the dialog manager from moving the focus that GotoDlgCtrl has just set.
  return FALSE;
}

std::vector<CString> CFileDialogBox::ListedEntries() const {
  std::vector<CString> folders, files;
  CString patterns = "*";
  if (!m_folderOnly && m_filterIndex >= 1 && m_filterIndex <= static_cast<int>(m_request.filters.size()))
    patterns = m_request.filters[static_cast<size_t>(m_filterIndex - 1)].second;
  if (DIR* dir = ::opendir(SystemPath(m_folder).c_str())) {
    while (dirent* e = ::readdir(dir)) {
      const CString name = PathFromSystem(e->d_name);
      if (name == "." || name == ".." || name[0] == '.') continue;  // hidden entries stay hidden
      if (IsFolder(PathJoin(m_folder, name)))
        folders.push_back(name);
      else if (!m_folderOnly && MatchesFilePatterns(name, patterns))
        files.push_back(name);
    }
    ::closedir(dir);
  }
  auto byName = [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  std::vector<CString> out;
  // Browsing ends at the requested root, so the way up is left out there. Copies are trimmed
  // because TrimRight changes its string, and "/home/a/" then equals "/home/a".
  const bool atRoot = m_folder == "/" ||
                      (m_folderOnly && !m_folderRequest.root.IsEmpty() &&
                       CString(m_folder).TrimRight('/') == CString(m_folderRequest.root).TrimRight('/'));
  if (!atRoot) out.push_back("[..]");
  // The brackets are what IsFolderEntry later tells folders by, and its callers strip them again.
  for (const CString& f : folders) out.push_back("[" + f + "]");
  for (const CString& f : files) out.push_back(f);
  return out;
}

void CFileDialogBox::Fill() {
  SetDlgItemText(IDC_FILE_FOLDER, m_folder);
  HWND list = ::GetDlgItem(m_hWnd, IDC_FILE_LIST);
  ::SendMessage(list, LB_RESETCONTENT, 0, 0);
  for (const CString& entry : ListedEntries())
    ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.GetString()));
  // Refilling drops the selection, so the choice is now the folder shown and the owner is asked
  // again.
  if (m_folderOnly) NotifySelection();
}

// A folder that has gone since it was listed is ignored, and the view stays as it was.
void CFileDialogBox::Navigate(const CString& folder) {
  if (!IsFolder(folder)) return;
  m_folder = folder;
  Fill();
}

namespace {
CString ListText(HWND list, int index) {
  int length = static_cast<int>(::SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0));
  // With nothing selected the index is -1 and the length comes back negative, so callers get an
  // empty string.
  if (length < 0) return CString();
  CString text;
  ::SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index),
                reinterpret_cast<LPARAM>(text.GetBufferSetLength(length)));
  text.ReleaseBuffer(length);
  return text;
}
bool IsFolderEntry(const CString& entry) {
  return entry.GetLength() >= 2 && entry[0] == '[' && entry[entry.GetLength() - 1] == ']';
}
}  // namespace

CString CFileDialogBox::ChosenFolder() const {
  // A selected sub-folder is the choice; else the folder shown.
  HWND list = ::GetDlgItem(m_hWnd, IDC_FILE_LIST);
  CString entry = ListText(list, static_cast<int>(::SendMessage(list, LB_GETCURSEL, 0, 0)));
  // "[docs]" in "/home" gives "/home/docs". The way up is no choice in itself, so it counts as the
  // folder shown.
  if (IsFolderEntry(entry) && entry != "[..]") return PathJoin(m_folder, entry.Mid(1, entry.GetLength() - 2));
  return m_folder;
}

// Without a callback the OK button is left alone. With one, its answer is kept only as the enabled
// state of the button, which OnOK reads back.
void CFileDialogBox::NotifySelection() {
  if (!m_folderRequest.selChanged) return;
  CString status;
  const bool allowed = m_folderRequest.selChanged(ChosenFolder(), &status);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), allowed ? TRUE : FALSE);
  if (m_folderRequest.statusText) SetDlgItemText(IDC_FILE_STATUS, status);
}

void CFileDialogBox::OnListSelChange() {
  if (m_folderOnly) {
    NotifySelection();
    return;
  }
  HWND list = ::GetDlgItem(m_hWnd, IDC_FILE_LIST);
  int index = static_cast<int>(::SendMessage(list, LB_GETCURSEL, 0, 0));
  CString entry = ListText(list, index);
  if (!entry.IsEmpty() && !IsFolderEntry(entry)) SetDlgItemText(IDC_FILE_NAME, entry);
}

void CFileDialogBox::OnListDblClk() {
  HWND list = ::GetDlgItem(m_hWnd, IDC_FILE_LIST);
  CString entry = ListText(list, static_cast<int>(::SendMessage(list, LB_GETCURSEL, 0, 0)));
  if (entry.IsEmpty()) return;
  if (!IsFolderEntry(entry)) {
    // OnOK takes the name from the edit field, which the first click of the double click has
    // filled through OnListSelChange.
    OnOK();
    return;
  }
  CString name = entry.Mid(1, entry.GetLength() - 2);
  Navigate(name == ".." ? Parent(m_folder) : PathJoin(m_folder, name));
}

void CFileDialogBox::OnTypeChange() {
  int index = static_cast<int>(::SendMessage(::GetDlgItem(m_hWnd, IDC_FILE_TYPE), CB_GETCURSEL, 0, 0));
  // The combo box counts from 0 and m_filterIndex from 1; a negative index means no selection and
  // keeps the old filter.
  if (index >= 0) m_filterIndex = index + 1;
  Fill();
}

void CFileDialogBox::OnOK() {
  if (m_folderOnly) {
    // Enter reaches here even when the owner has refused the folder.
    if (!::IsWindowEnabled(::GetDlgItem(m_hWnd, IDOK))) return;
    m_result = ChosenFolder();
    EndDialog(IDOK);
    return;
  }
  CString name = GetDlgItemText(IDC_FILE_NAME);
  name.Trim();
  if (name.IsEmpty()) return;
  // A name that starts with a slash is taken as a full path; others belong to the folder shown.
  CString path = name[0] == '/' ? name : PathJoin(m_folder, name);
  // A folder typed as the name is opened, as file dialogs do.
  if (IsFolder(path)) {
    Navigate(path);
    SetDlgItemText(IDC_FILE_NAME, "");
    return;
  }
  // Tested after the folder check, so a folder with * or ? in its name can still be opened by
  // typing it.
  if (name.FindOneOf("*?") >= 0) {
    // A pattern typed as the name filters the list.
    m_request.filters.insert(m_request.filters.begin(), {name, name});
    m_filterIndex = 1;
    Fill();
    return;
  }
  m_result = path;
  EndDialog(IDOK);
}

FileDialogResult StandardCommonDialogs::ShowFileDialog(const FileDialogRequest& request) {
  CFileDialogBox box(request, false);
  FileDialogResult r;
  // ok asks for a path as well as IDOK, so a caller that tests ok has a path to use.
  r.ok = box.DoModal() == IDOK && !box.ResultPath().IsEmpty();
  r.path = box.ResultPath();
  r.filterIndex = box.ResultFilterIndex();
  return r;
}

FolderDialogResult StandardCommonDialogs::ShowFolderDialog(const FolderDialogRequest& request) {
  // The constructor needs a file request even in folder mode; one without filters leaves the
  // filter index at 1.
  FileDialogRequest none;
  CFileDialogBox box(none, true, &request);
  FolderDialogResult r;
  r.ok = box.DoModal() == IDOK && !box.ResultPath().IsEmpty();
  r.path = box.ResultPath();
  return r;
}

ICommonDialogService* InstallStandardCommonDialogs() {
  // Static because a pointer to it is handed over and must stay valid after the return.
  static StandardCommonDialogs service;
  return SetCommonDialogService(&service);
}
