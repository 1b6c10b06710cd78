// The program's single-document template: opening a project into the open
// document replaces it only when the whole file was read. A refused or
// malformed file leaves the previous project, its path and its flag as they were.
#pragma once

#include "platform/framework/DocTemplate.h"

// What the program asks and does around replacing the open project (New,
// Open, a recent file): every question comes before anything is stopped.
class IProjectSwitch {
 public:
  virtual ~IProjectSwitch() = default;
  // Asks what must be asked before the project is replaced for the action
  // ("open another project"); false when the user keeps the open one. Stops nothing.
  virtual bool ConfirmReplaceProject(CDocument* doc, const char* action) = 0;
  // The project was replaced: work still running for the old one ends.
  virtual void OnProjectReplaced() = 0;
};

class CKestruneDocTemplate : public CSingleDocTemplate {
 public:
  using CSingleDocTemplate::CSingleDocTemplate;
  CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE) override;
  // Without one, only the document's save question is asked.
  void SetProjectSwitch(IProjectSwitch* guard) { m_pSwitch = guard; }

 private:
  IProjectSwitch* m_pSwitch = nullptr;
};
