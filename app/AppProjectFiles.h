// The open project as the panel-content editors reach it: the name editors',
// the IR database's and the panel graphics' file services, answered from the
// application's document (none while no document exists).
#pragma once

#include "pageeditor/PanelProject.h"
#include "panelcontent/ir/IRProjectFiles.h"
#include "panelcontent/names/ProjectFiles.h"

class CKestruneApp;
class CKestruneDoc;

class CAppProjectFiles : public IProjectFiles {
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

// Pages, pictures, fonts and the font list of a panel.
class CAppPanelProject : public IPanelProject {
 public:
  explicit CAppPanelProject(CKestruneApp& app) : m_app(app) {}

  CFFiles* GetDeviceFiles(int deviceCode, int box) override;
  bool AddFile(CFFile* file, bool updateViews) override;

 private:
  CKestruneApp& m_app;
};
