#include "app/KestruneDocTemplate.h"

#include "platform/framework/FrameWnd.h"
#include "platform/framework/View.h"

CDocument* CKestruneDocTemplate::OpenDocumentFile(const char* path, BOOL makeVisible) {
  CDocument* doc = GetFirstDocument();
  // The first document of the run is made as the framework makes it.
  if (!doc) return CSingleDocTemplate::OpenDocumentFile(path, makeVisible);
  const bool fresh = !path || !*path;
  const char* action = fresh ? "start a new project" : "open another project";
  if (m_pSwitch ? !m_pSwitch->ConfirmReplaceProject(doc, action) : !doc->SaveModified()) return nullptr;
  if (fresh) {
    SetDefaultTitle(doc);
    if (!doc->OnNewDocument()) return nullptr;
  } else {
    // The document reads into fresh lists and keeps its own until the read succeeded.
    if (!doc->OnOpenDocument(path)) return nullptr;
    doc->SetPathName(path);
  }
  if (m_pSwitch) m_pSwitch->OnProjectReplaced();
  CFrameWnd* frame = nullptr;
  if (CView* view = doc->GetFirstView()) frame = view->GetParentFrame();
  if (frame) InitialUpdateFrame(frame, doc, makeVisible);
  return doc;
}
