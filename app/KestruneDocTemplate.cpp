#include "app/KestruneDocTemplate.h"

CDocument* CKestruneDocTemplate::OpenDocumentFile(const char* path, BOOL makeVisible) {
  CDocument* doc = GetFirstDocument();
  if (!doc || !path || !*path) return CSingleDocTemplate::OpenDocumentFile(path, makeVisible);
  if (!doc->SaveModified()) return nullptr;
  // The document reads into fresh lists and keeps its own until the read succeeded.
  if (!doc->OnOpenDocument(path)) return nullptr;
  doc->SetPathName(path);
  CFrameWnd* frame = nullptr;
  if (CView* view = doc->GetFirstView()) frame = view->GetParentFrame();
  if (frame) InitialUpdateFrame(frame, doc, makeVisible);
  return doc;
}
