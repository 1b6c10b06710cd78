// The open project as the panel-content editors and the page graphics reach
// it: the name editors', the page preview's and the IR database's file
// services, answered from the application's document of the moment (none
// while no document exists), so a project opened or made anew is found
// without installing anything again.
#pragma once

#include "panelcontent/ir/IRProjectFiles.h"
#include "panelcontent/names/ProjectFiles.h"
#include "pageeditor/PanelProject.h"

class CKestruneApp;
class CKestruneDoc;

class CAppProjectFiles : public IProjectFiles, public IPanelProject {
 public:
  explicit CAppProjectFiles(CKestruneApp& app) : m_app(app) {}

  CFFiles* GetDeviceFiles(int deviceCode, int box) override;
  bool AddFile(CFFile* file, bool updateViews) override;

 private:
  CKestruneApp& m_app;
};

class CAppIRProjectFiles : public IIRProjectFiles {
 public:
  explicit CAppIRProjectFiles(CKestruneApp& app) : m_app(app) {}

  CFFile* GetProjectFile(int deviceCode, int box, const char* name) override;
  bool AddFile(CFFile* file, BOOL updateViews) override;
  void UpdateAllViews(LPARAM hint) override;

 private:
  CKestruneApp& m_app;
};
