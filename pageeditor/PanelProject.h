// The project document as the panel graphics reach it: a device's flash files
// in project order, and the hand-over of a new file that replaces the device's
// file of the same name. The application installs its document here; until
// then nothing is installed and every lookup finds nothing.
#pragma once

#include "project/FFile.h"

class CSelObj;

class IPanelProject {
 public:
  virtual ~IPanelProject() = default;
  // The device's flash files in project order; null when the project has no such device.
  virtual CFFiles* GetDeviceFiles(int deviceCode, int box) = 0;
  // Files the file into its owner device in place of the file of the same
  // name. True when the project took it (and owns it); on false the caller
  // keeps it. updateViews also refreshes the views.
  virtual bool AddFile(CFFile* file, bool updateViews) = 0;
};

// The open project, null when none; SetPanelProject returns the previous one.
IPanelProject* GetPanelProject();
IPanelProject* SetPanelProject(IPanelProject* project);

// The open project's files of a device; null when no project is open or it has no such device.
CFFiles* GetPanelDeviceFiles(int deviceCode, int box);

// What the document's selected-file lookup gives for a selection of kind 2
// (a device's flash file by name): the project's file, or null.
CFFile* GetSelectedPanelFile(const CSelObj& selection);

// Installs a project for the lifetime of the object and restores the previous one.
class CPanelProjectScope {
 public:
  explicit CPanelProjectScope(IPanelProject* project) : m_previous(SetPanelProject(project)) {}
  ~CPanelProjectScope() { SetPanelProject(m_previous); }
  CPanelProjectScope(const CPanelProjectScope&) = delete;
  CPanelProjectScope& operator=(const CPanelProjectScope&) = delete;

 private:
  IPanelProject* m_previous;
};
