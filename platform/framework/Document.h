// CDocument: the data of one document, its path and title, its modified
// flag and the views that show it. Opening and saving go through CArchive;
// saving writes a temporary file that replaces the old one only when the
// whole document was written. Save never replaces a read-only file, nor,
// without asking, a file that changed on disk since it was opened or saved.
#pragma once

#include <vector>

#include "platform/base/Archive.h"
#include "platform/framework/CmdTarget.h"

class CView;
class CDocTemplate;
class CFrameWnd;

class CDocument : public CCmdTarget {
  DECLARE_DYNAMIC(CDocument)
 public:
  CDocument() = default;
  ~CDocument() override;

  // Title, path and modified flag.
  const CString& GetTitle() const { return m_strTitle; }
  virtual void SetTitle(const char* title);
  const CString& GetPathName() const { return m_strPathName; }
  // Sets the path and the title from its file name; with addToMru, the
  // path joins the application's recent-file list.
  virtual void SetPathName(const char* path, BOOL addToMru = TRUE);
  BOOL IsModified() const { return m_bModified; }
  virtual void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

  // Views.
  void AddView(CView* view);
  void RemoveView(CView* view);
  const std::vector<CView*>& GetViews() const { return m_views; }
  CView* GetFirstView() const { return m_views.empty() ? nullptr : m_views.front(); }
  // Calls OnUpdate of every view but the sender.
  void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);
  virtual void OnChangedViewList();

  // Life cycle.
  virtual BOOL OnNewDocument();
  virtual BOOL OnOpenDocument(const char* path);
  virtual BOOL OnSaveDocument(const char* path);
  virtual void OnCloseDocument();
  virtual void DeleteContents() {}
  virtual void Serialize(CArchive& ar) override { (void)ar; }
  // An edit in progress in one of the views (the keyboard in a control inside
  // a view) ends as a click elsewhere ends it, so that what it shows is in the
  // document before the document is asked about, saved or closed; the keyboard
  // then stays in the view's control (the one edited in, when an editor ended).
  void EndViewEdits();
  // Asks "Save changes to ...?" when the document is modified; false when the user cancels
  // or the save fails.
  virtual BOOL SaveModified();
  virtual BOOL CanCloseFrame(CFrameWnd* frame);
  // Save (to the path, or Save As with a name from the file dialog when there is none).
  // Saving over the file the document came from asks first when that file has
  // changed on disk since: replace it, save under another name, or not at all.
  virtual BOOL DoSave(const char* path, BOOL replace = TRUE);
  // Save; a read-only file is not replaced, and Save As is offered instead.
  virtual BOOL DoFileSave();
  // The message shown when an archive or file fails (prompt: the default text's id).
  virtual void ReportSaveLoadException(const char* path, const CException* e, BOOL saving, UINT defaultPrompt);

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  // Commands.
  void OnFileClose();
  void OnFileSave();
  void OnFileSaveAs();

  CString m_strTitle;
  CString m_strPathName;
  CDocTemplate* m_pDocTemplate = nullptr;
  BOOL m_bModified = FALSE;
  BOOL m_bAutoDelete = TRUE;
  BOOL m_bEmbedded = FALSE;

 protected:
  // The file at path as this document read or wrote it (an identity that
  // does not exist forgets it).
  void SetDiskFile(const char* path, const FileIdentity& identity);
  // The file the document was last read from or written to, as it was then
  // (an empty path when there is none).
  const CString& DiskPath() const { return m_diskPath; }
  const FileIdentity& DiskFile() const { return m_diskFile; }

  std::vector<CView*> m_views;

  DECLARE_MESSAGE_MAP()

 private:
  enum class SaveResult { saved, failed, changedOnDisk };
  // Writes the document to path; with expected, only while the file there is
  // still that one.
  SaveResult WriteDocument(const char* path, const FileIdentity* expected);

  CString m_diskPath;
  FileIdentity m_diskFile;
};
