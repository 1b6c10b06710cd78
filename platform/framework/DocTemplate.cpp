/*
 * Joins a document, a frame and a view made from run-time classes, and runs the opening of a file
 * or a new document through them. OpenDocumentFile drives the rest: it reuses the one document or
 * has CreateNewDocument and CreateNewFrame make a pair, loads the content, and last lets the frame
 * do its first update. AddDocument and RemoveDocument keep two links in step, the document's
 * pointer to its template and the single template's pointer to its document. Titles come from
 * fields of the resource string, which is loaded once in the constructor.
 */
#include "platform/framework/DocTemplate.h"

#include "platform/framework/FrameworkStrings.h"
#include "platform/framework/WinApp.h"
#include "platform/resources/Resources.h"

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                           const CRuntimeClass* viewClass)
    : m_nIDResource(resourceId), m_pDocClass(docClass), m_pFrameClass(frameClass), m_pViewClass(viewClass) {
  m_strDocStrings = AfxLoadString(resourceId);
}

// Counts newlines up to the field asked for. An empty field is still found, a field past the end
// is not: in "A\nB\n\nD" index 2 gives an empty string and TRUE, index 4 gives FALSE. Callers that
// need text must therefore test for both.
BOOL CDocTemplate::GetDocString(CString& out, DocStringIndex index) const {
  out.Empty();
  int start = 0;
  for (int i = 0; i <= static_cast<int>(index); ++i) {
    if (start > m_strDocStrings.GetLength()) return FALSE;
    int nl = m_strDocStrings.Find('\n', start);
    CString part = nl < 0 ? m_strDocStrings.Mid(start) : m_strDocStrings.Mid(start, nl - start);
    if (i == static_cast<int>(index)) {
      out = part;
      return TRUE;
    }
    if (nl < 0) return FALSE;
    start = nl + 1;
  }
  return FALSE;
}

CDocument* CDocTemplate::CreateNewDocument() {
  if (!m_pDocClass) return nullptr;
  CObject* obj = m_pDocClass->CreateObject();
  auto* doc = DynamicDowncast<CDocument>(obj);
  if (!doc) {
    delete obj;
    return nullptr;
  }
  // AddDocument is virtual, so a single template also records the document as its only one here.
  AddDocument(doc);
  return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other) {
  // The context lives on the stack, so what it holds can be used only while LoadFrame runs.
  CCreateContext context;
  context.m_pCurrentFrame = other;
  context.m_pCurrentDoc = doc;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pNewDocTemplate = this;
  if (!m_pFrameClass) return nullptr;
  CObject* obj = m_pFrameClass->CreateObject();
  auto* frame = DynamicDowncast<CFrameWnd>(obj);
  if (!frame) {
    delete obj;
    return nullptr;
  }
  if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) {
    // A failed creation may already have destroyed the frame object; deleting it again would free
    // it twice.
    if (!CWnd::LastCreateDestroyedObject()) delete frame;
    return nullptr;
  }
  return frame;
}

void CDocTemplate::AddDocument(CDocument* doc) { doc->m_pDocTemplate = this; }

void CDocTemplate::RemoveDocument(CDocument* doc) {
  // A document that has meanwhile gone to another template keeps that link.
  if (doc->m_pDocTemplate == this) doc->m_pDocTemplate = nullptr;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible) {
  frame->InitialUpdateFrame(doc, makeVisible);
}

void CDocTemplate::SetDefaultTitle(CDocument* doc) {
  CString title;
  if (!GetDocString(title, docName) || title.IsEmpty()) title = AfxFrameworkString(AFX_IDS_UNTITLED);
  doc->SetTitle(title);
}

BOOL CDocTemplate::SaveAllModified() {
  CDocument* doc = GetFirstDocument();
  // Having no document counts as saved, so the caller may go on.
  return !doc || doc->SaveModified();
}

void CDocTemplate::CloseAllDocuments(BOOL) {
  if (CDocument* doc = GetFirstDocument()) doc->OnCloseDocument();
}

CSingleDocTemplate::~CSingleDocTemplate() {
  // The document is not deleted here, only unlinked, so that it does not keep a pointer to a
  // template that is gone.
  if (m_pOnlyDoc) {
    m_pOnlyDoc->m_pDocTemplate = nullptr;
    m_pOnlyDoc = nullptr;
  }
}

void CSingleDocTemplate::AddDocument(CDocument* doc) {
  CDocTemplate::AddDocument(doc);
  m_pOnlyDoc = doc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* doc) {
  CDocTemplate::RemoveDocument(doc);
  if (m_pOnlyDoc == doc) m_pOnlyDoc = nullptr;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* doc) {
  CString title;
  if (!GetDocString(title, docName) || title.IsEmpty()) title = AfxFrameworkString(AFX_IDS_UNTITLED);
  doc->SetTitle(title);
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const char* path, BOOL makeVisible) {
  CDocument* doc = m_pOnlyDoc;
  CFrameWnd* frame = nullptr;
  bool created = false;
  if (doc) {
    // The one document is reused: its changes are saved (or dropped) first.
    if (!doc->SaveModified()) return nullptr;
    // A document without a view leaves frame null, and the first update at the end is then
    // skipped.
    if (CView* view = doc->GetFirstView()) frame = view->GetParentFrame();
  } else {
    doc = CreateNewDocument();
    if (!doc) return nullptr;
    created = true;
  }
  if (created) {
    BOOL autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = FALSE;  // a frame that fails must not take the document
    frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
      delete doc;
      return nullptr;
    }
  }
  // An empty path is treated like a null one.
  if (!path || !*path) {
    SetDefaultTitle(doc);
    if (!doc->OnNewDocument()) {
      // Only a frame made by this call is taken down; a reused one stays open.
      if (created && frame) frame->DestroyWindow();
      return nullptr;
    }
  } else {
    if (!doc->OnOpenDocument(path)) {
      // The frame stays with an empty document, as it was before the open;
      // the first frame of the run, made for this open, stays too, so that
      // the program goes on after a file it could not open (one named on
      // its command line) as it starts without one.
      SetDefaultTitle(doc);
      if (!doc->OnNewDocument()) {
        if (created && frame) frame->DestroyWindow();
        return nullptr;
      }
      if (created) {
        CWinApp* app = AfxGetApp();
        if (app && !app->m_pMainWnd) app->m_pMainWnd = frame;
        InitialUpdateFrame(frame, doc, makeVisible);
      }
      // Null reports the failed open even though the frame and an empty document are in place.
      return nullptr;
    }
    // The path is set only after a successful open, so a failed one never names the document.
    doc->SetPathName(path);
  }
  CWinApp* app = AfxGetApp();
  // The main window is set before the first update, so code that runs during the update can
  // already find it; one that is set already is kept.
  if (created && app && !app->m_pMainWnd) app->m_pMainWnd = frame;
  if (frame) InitialUpdateFrame(frame, doc, makeVisible);
  return doc;
}
