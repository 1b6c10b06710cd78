/*
 * Holds a document's views, title, path and modified flag, and moves its contents between memory
 * and disk. The save commands go through DoFileSave and DoSave to a write that serializes into a
 * CAtomicFile and replaces the target only on commit. The path and identity of the file last read
 * or written are remembered, so a later save to the same path can tell whether it was changed
 * elsewhere. Closing asks through SaveModified, then destroys the views' frames and, if
 * m_bAutoDelete is set, deletes the document last.
 */
#include "platform/framework/Document.h"

#include <algorithm>

#include "platform/base/MessageBox.h"
#include "platform/framework/DocTemplate.h"
#include "platform/framework/FrameworkStrings.h"
#include "platform/framework/WinApp.h"

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

namespace {

constexpr char kReadOnlyPrompt[] = "Cannot write \"%1\": the file is read-only.\n\nSave it under another name?";
constexpr char kChangedPrompt[] =
    "\"%1\" has changed on disk since it was opened or last saved here; another program may have saved it.\n\n"
    "Overwrite it?\nYes replaces it, No saves under another name, Cancel does not save.";

}  // namespace

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
  ON_COMMAND(ID_FILE_CLOSE, &CDocument::OnFileClose)
  ON_COMMAND(ID_FILE_SAVE, &CDocument::OnFileSave)
  ON_COMMAND(ID_FILE_SAVE_AS, &CDocument::OnFileSaveAs)
END_MESSAGE_MAP()

CDocument::~CDocument() {
  // Views can outlive the document, so their back pointers are cleared rather than left dangling.
  for (CView* v : m_views) v->m_pDocument = nullptr;
  if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(const char* title) {
  m_strTitle = title ? title : "";
  for (CView* v : m_views)
    if (CFrameWnd* f = v->GetParentFrame()) f->OnUpdateFrameTitle(TRUE);
}

// Also replaces the title with the file name, so a title of the caller's own must be set
// afterwards.
void CDocument::SetPathName(const char* path, BOOL addToMru) {
  m_strPathName = path ? path : "";
  SetTitle(PathFileName(m_strPathName));
  if (addToMru && !m_strPathName.IsEmpty())
    if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(m_strPathName);
}

// A view is listed at most once; null or a repeated view is ignored without a notification.
void CDocument::AddView(CView* view) {
  if (!view || std::find(m_views.begin(), m_views.end(), view) != m_views.end()) return;
  m_views.push_back(view);
  view->m_pDocument = this;
  OnChangedViewList();
}

void CDocument::RemoveView(CView* view) {
  auto it = std::find(m_views.begin(), m_views.end(), view);
  if (it == m_views.end()) return;
  m_views.erase(it);
  view->m_pDocument = nullptr;
  OnChangedViewList();
}

// Empty hook for derived classes, called once the list and the view's back pointer agree.
void CDocument::OnChangedViewList() {}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
  // A view may add or remove views while it updates, so walk a copy.
  std::vector<CView*> views = m_views;
  // Looked up again before each call, because an earlier OnUpdate may have removed or destroyed
  // this view. Views added meanwhile are not in the copy and miss this round.
  for (CView* v : views)
    if (v != sender && std::find(m_views.begin(), m_views.end(), v) != m_views.end())
      v->OnUpdate(sender, hint, hintObject);
}

// Sets path and identity together or clears both, so neither is ever compared without the other.
void CDocument::SetDiskFile(const char* path, const FileIdentity& identity) {
  m_diskPath = identity.exists && path ? path : "";
  m_diskFile = m_diskPath.IsEmpty() ? FileIdentity() : identity;
}

BOOL CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.Empty();
  // With no known disk file, the first save cannot take the guarded path in DoSave.
  SetDiskFile(nullptr, {});
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnOpenDocument(const char* path) {
  CFile file;
  CFileException fe;
  // No lock: a save elsewhere replaces the file whole and never writes into it.
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone, &fe)) {
    ReportSaveLoadException(path, &fe, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    return FALSE;
  }
  // Taken from the open descriptor, not from the path, so it describes the file actually read even
  // if another one replaces it under that name meanwhile.
  const FileIdentity opened = FileIdentity::OfDescriptor(file.GetDescriptor());
  // Only after the open succeeded, so a file that cannot be opened leaves the present contents
  // alone.
  DeleteContents();
  SetModifiedFlag(TRUE);  // dirty while half-loaded
  try {
    CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
    Serialize(ar);
    ar.Close();
  } catch (const CException& e) {
    file.Abort();
    // Nothing of a file that failed stays in the document.
    DeleteContents();
    SetModifiedFlag(FALSE);
    ReportSaveLoadException(path, &e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    return FALSE;
  }
  SetDiskFile(path, opened);
  SetModifiedFlag(FALSE);
  return TRUE;
}

// Passes no expected identity, so a file already at the path is replaced without a check for
// changes.
BOOL CDocument::OnSaveDocument(const char* path) { return WriteDocument(path, nullptr) == SaveResult::saved; }

CDocument::SaveResult CDocument::WriteDocument(const char* path, const FileIdentity* expected) {
  CAtomicFile file;
  CFileException fe;
  if (!file.Open(path, CFile::modeWrite | CFile::typeBinary, &fe)) {
    ReportSaveLoadException(path, &fe, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
    return SaveResult::failed;
  }
  try {
    CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
    Serialize(ar);
    // Closing flushes the archive's buffer into the file, which must happen before the commit.
    ar.Close();
    if (expected && !file.CommitIfUnchanged(*expected)) {
      file.Abort();
      // No message here and the document stays modified: DoSave asks the user what to do.
      return SaveResult::changedOnDisk;
    }
    file.Commit();
  } catch (const CException& e) {
    // The temporary file goes; the old file was never touched.
    file.Abort();
    ReportSaveLoadException(path, &e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
    return SaveResult::failed;
  }
  // The file just written becomes the new baseline; otherwise the next save would take our own
  // write for a change made elsewhere.
  SetDiskFile(path, file.Committed());
  SetModifiedFlag(FALSE);
  return SaveResult::saved;
}

// Archive errors get a fixed text plus their detail, others their own message; defaultPrompt is
// used only when that leaves the text empty, as with a null exception.
void CDocument::ReportSaveLoadException(const char* path, const CException* e, BOOL saving, UINT defaultPrompt) {
  CString text;
  if (const auto* ae = dynamic_cast<const CArchiveException*>(e)) {
    if (saving) {
      text = AfxFrameworkString(AFX_IDP_FAILED_TO_SAVE_DOC);
    } else {
      text = AfxFrameworkString(AFX_IDP_FILE_CORRUPT);
    }
    if (!ae->m_strDetail.IsEmpty()) text += CString("\n") + ae->m_strDetail;
  } else if (e) {
    text = e->GetErrorMessage();
  }
  if (text.IsEmpty()) text = AfxFrameworkString(defaultPrompt);
  (void)path;
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// Moves the focus from a view's child window to the view and back. The child sees a loss of focus
// and can finish a pending edit, so the document holds it before it is tested or written.
void CDocument::EndViewEdits() {
  HWND focus = ::GetFocus();
  if (!focus) return;
  for (CView* v : m_views) {
    if (!v || !v->m_hWnd || focus == v->m_hWnd || !::IsChild(v->m_hWnd, focus)) continue;
    // Fetched first, because an in-place editor may destroy itself on losing the focus, and its
    // parent could not be asked for then.
    const HWND parent = ::GetParent(focus);
    ::SetFocus(v->m_hWnd);
    // The keyboard goes back where it was; an editor that ended leaves it to
    // the window it edited in.
    if (::IsWindow(focus)) {
      ::SetFocus(focus);
    } else if (parent && ::IsWindow(parent)) {
      ::SetFocus(parent);
    }
    return;
  }
}

// TRUE means the caller may go on, which includes the answer No, with the changes unsaved. Cancel
// and a failed save give FALSE. Edits are ended before the test because they may set the modified
// flag.
BOOL CDocument::SaveModified() {
  EndViewEdits();
  if (!IsModified()) return TRUE;
  CString name = m_strPathName.IsEmpty() ? m_strTitle : PathFileName(m_strPathName);
  if (name.IsEmpty()) name = AfxFrameworkString(AFX_IDS_UNTITLED);
  CString prompt = AfxFormatFrameworkString(AFX_IDP_ASK_TO_SAVE, name);
  switch (AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL:
      return FALSE;
    case IDYES:
      return DoFileSave();
    default:
      return TRUE;
  }
}

BOOL CDocument::CanCloseFrame(CFrameWnd*) { return SaveModified(); }

// A null or empty path asks for a name. With replace FALSE the document keeps its own path and
// title.
BOOL CDocument::DoSave(const char* path, BOOL replace) {
  EndViewEdits();
  CString newName = path ? path : "";
  // A name chosen in the file dialog was confirmed there if it exists.
  const bool chosen = newName.IsEmpty();
  if (chosen) {
    newName = m_strPathName;
    // Suggests a name for an untitled document: "Report" with the extension ".txt" gives
    // "Report.txt", while "v1.2" already has a dot and stays.
    if (replace && newName.IsEmpty()) {
      newName = m_strTitle;
      CString ext;
      if (m_pDocTemplate && m_pDocTemplate->GetDocString(ext, filterExt) && !ext.IsEmpty() &&
          newName.Find('.') < 0)
        newName += ext;
    }
    CWinApp* app = AfxGetApp();
    if (!app || !app->DoPromptFileName(newName, AFX_IDS_SAVEFILE,
                                       0x00000002 | 0x00000004, FALSE, m_pDocTemplate))
      return FALSE;
  }
  // The check for changes applies only when saving back to the very path the remembered identity
  // belongs to.
  const bool guarded = !chosen && m_diskFile.exists && newName == m_diskPath;
  auto save = [&] { return OnSaveDocument(newName) ? SaveResult::saved : SaveResult::failed; };
  SaveResult result = guarded ? WriteDocument(newName, &m_diskFile) : save();
  if (result == SaveResult::changedOnDisk) {
    // Asked with nothing held: the temporary is gone and the file unlocked.
    switch (AfxMessageBox(AfxFormatString2(kChangedPrompt, newName, nullptr), MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
      case IDYES:
        // The user agreed to overwrite, so this write goes without the check.
        result = save();
        break;
      case IDNO:
        // The null path leads to the file dialog, which makes the next call unguarded, so this
        // recursion goes only one level deep.
        return DoSave(nullptr, replace);
      default:
        return FALSE;
    }
  }
  if (result != SaveResult::saved) return FALSE;
  if (replace) SetPathName(newName);
  return TRUE;
}

// A read-only file is caught before anything is written, and agreeing leads to the file dialog
// instead.
BOOL CDocument::DoFileSave() {
  if (m_strPathName.IsEmpty()) return DoSave(nullptr);
  if (IsFileReadOnly(m_strPathName)) {
    if (AfxMessageBox(AfxFormatString2(kReadOnlyPrompt, m_strPathName, nullptr), MB_YESNO | MB_ICONEXCLAMATION) !=
        IDYES)
      return FALSE;
    return DoSave(nullptr);
  }
  return DoSave(m_strPathName);
}

void CDocument::OnCloseDocument() {
  BOOL autoDelete = m_bAutoDelete;
  m_bAutoDelete = FALSE;  // the views' frames must not delete the document under us
  // Destroying a frame can take several views with it, so the loop walks a copy and skips views no
  // longer listed before touching them.
  std::vector<CView*> views = m_views;
  for (CView* v : views) {
    if (std::find(m_views.begin(), m_views.end(), v) == m_views.end()) continue;
    if (CFrameWnd* f = v->GetParentFrame()) f->DestroyWindow();
  }
  m_bAutoDelete = autoDelete;
  DeleteContents();
  // Nothing may use the document after this, in this method or its callers.
  if (m_bAutoDelete) delete this;
}

// The document's own handlers come first, so they win over the template's for the same command.
BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  // Then the template (documents of one kind share its commands).
  return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CDocument::OnFileClose() {
  if (!SaveModified()) return;
  OnCloseDocument();
}

void CDocument::OnFileSave() { DoFileSave(); }

void CDocument::OnFileSaveAs() { DoSave(nullptr); }
