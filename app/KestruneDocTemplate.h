// The program's single-document template: opening a project into the open
// document replaces it only when the whole file was read. A refused or
// malformed file leaves the previous project, its path and its flag as they were.
#pragma once

#include "platform/framework/DocTemplate.h"

class CKestruneDocTemplate : public CSingleDocTemplate {
 public:
  using CSingleDocTemplate::CSingleDocTemplate;
  CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE) override;
};
