/*
 * Runs the file and folder dialogs through one installed service and applies the rules around its
 * answers. CFileDialog's constructor fills m_request, DoModal shows it again until an answer is
 * accepted or cancelled, and the name getters then read m_result. CFolderDialog builds a new
 * request from its fields for each call and checks the chosen folder against the root. A missing
 * service counts as a cancel in both.
 */
#include "platform/framework/CommonDialogs.h"

#include "platform/base/File.h"
#include "platform/base/HeldLocks.h"
#include "platform/base/MessageBox.h"

namespace {
// Not owned: nothing here deletes it, so whoever installs a service must keep it alive until it is
// replaced.
ICommonDialogService* g_service = nullptr;
}

ICommonDialogService* SetCommonDialogService(ICommonDialogService* service) {
  ICommonDialogService* old = g_service;
  g_service = service;
  return old;
}

ICommonDialogService* GetCommonDialogService() { return g_service; }

std::vector<std::pair<CString, CString>> ParseFileFilter(const char* filter) {
  std::vector<std::pair<CString, CString>> out;
  if (!filter) return out;
  CString all(filter);
  std::vector<CString> parts;
  int start = 0;
  for (;;) {
    int bar = all.Find('|', start);
    if (bar < 0) {
      parts.push_back(all.Mid(start));
      break;
    }
    parts.push_back(all.Mid(start, bar - start));
    start = bar + 1;
  }
  // "Text|*.txt||" splits into Text, *.txt and two empty parts: one pair is stored, then the empty
  // description stops the loop. A description without patterns at the end is dropped.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].IsEmpty()) break;  // "||" ends the list
    out.emplace_back(parts[i], parts[i + 1]);
  }
  return out;
}

CString ApplyDefaultExtension(const CString& name, const CString& defaultExt) {
  if (defaultExt.IsEmpty() || name.IsEmpty()) return name;
  CString file = PathFileName(name);
  // Any dot in the file name counts as an extension, so "notes" with "txt" becomes "notes.txt"
  // while "notes.v2" stays.
  if (file.Find('.') >= 0) return name;
  CString ext = defaultExt;
  ext.TrimLeft('.');
  return name + "." + ext;
}

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExt, const char* fileName, DWORD flags,
                         const char* filter, CWnd* parent) {
  m_request.open = openFileDialog != FALSE;
  m_request.defaultExt = defaultExt ? defaultExt : "";
  m_request.defaultExt.TrimLeft('.');
  m_request.fileName = fileName ? fileName : "";
  m_request.flags = flags;
  m_request.filters = ParseFileFilter(filter);
  m_request.owner = parent ? parent->m_hWnd : nullptr;
}

int CFileDialog::DoModal() {
  CheckNoLockHeldForModal(m_request.open ? "the Open dialog" : "the Save As dialog");
  for (;;) {
    ICommonDialogService* service = g_service;
    if (!service) return IDCANCEL;
    FileDialogResult r = service->ShowFileDialog(m_request);
    if (!r.ok || r.path.IsEmpty()) return IDCANCEL;
    // Added before the existence check, so the check and both prompts concern the name that is
    // returned.
    r.path = ApplyDefaultExtension(r.path, m_request.defaultExt);
    const bool exists = CFile::Exists(r.path);
    if (m_request.open && (m_request.flags & OFN_FILEMUSTEXIST) && !exists) {
      CString text;
      text.Format("%s\nFile not found.\nCheck the file name and try again.", PathFileName(r.path));
      MessageBox(m_request.owner, text, m_request.title.IsEmpty() ? "Open" : m_request.title.GetString(),
                 MB_OK | MB_ICONEXCLAMATION);
      m_request.fileName = r.path;
      continue;
    }
    if (!m_request.open && (m_request.flags & OFN_OVERWRITEPROMPT) && exists) {
      CString text;
      text.Format("%s already exists.\nDo you want to replace it?", PathFileName(r.path));
      if (MessageBox(m_request.owner, text, m_request.title.IsEmpty() ? "Save As" : m_request.title.GetString(),
                     MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
        m_request.fileName = r.path;
        continue;
      }
    }
    // Stored only on acceptance; a cancelled run leaves the earlier result in place.
    m_result = r;
    return IDOK;
  }
}

CString CFileDialog::GetFileName() const { return PathFileName(m_result.path); }

CString CFileDialog::GetFileExt() const {
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const {
  CString name = GetFileName();
  // The last dot splits the name: "a.tar.gz" has title "a.tar" and extension "gz".
  int dot = name.ReverseFind('.');
  return dot < 0 ? name : name.Left(dot);
}

int CFolderDialog::DoBrowse(CWnd* owner) {
  if (!g_service) return 0;
  FolderDialogRequest req;
  req.owner = owner ? owner->m_hWnd : nullptr;
  req.title = m_strTitle;
  req.prompt = m_strPrompt.IsEmpty() ? CString("Open") : m_strPrompt;
  req.root = m_strRoot;
  req.initial = m_strInitial;
  req.initial.TrimRight();
  // A trailing separator is dropped, as the picker shows folders without one.
  if (req.initial.GetLength() > 1 && req.initial[req.initial.GetLength() - 1] == '/')
    req.initial.Truncate(req.initial.GetLength() - 1);
  CheckNoLockHeldForModal("the folder picker");
  FolderDialogResult r = g_service->ShowFolderDialog(req);
  if (!r.ok || r.path.IsEmpty()) return 0;
  if (!m_strRoot.IsEmpty()) {
    // The picker may not leave its root.
    CString root = m_strRoot;
    root.TrimRight('/');
    // The added slash keeps siblings out: with root "/data", "/data/x" passes and "/data2" fails.
    // A root of "/" is trimmed to empty and still admits absolute paths.
    if (r.path != root && r.path.Left(root.GetLength() + 1) != root + "/") return 0;
  }
  m_strPath = r.path;
  return 1;
}
