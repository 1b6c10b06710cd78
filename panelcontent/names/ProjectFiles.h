// The project document as the panel-content editors reach it: a device's flash
// files in project order, and the hand-over of a new file that replaces the
// device's file of the same name. The application installs its document here;
// CMemoryProjectFiles keeps the files of a project in memory and behaves as the
// document does for these calls.
#pragma once

#include <map>
#include <memory>
#include <utility>

#include "project/FFile.h"

class IProjectFiles {
 public:
  virtual ~IProjectFiles() = default;
  // The device's flash files in the order they were added; null when the
  // project has no such device.
  virtual CFFiles* GetDeviceFiles(int deviceCode, int box) = 0;
  // Files the file into its owner device: the device's file of the same name
  // is deleted and the new one appended. True when the project took the file
  // (and owns it); false when the caller keeps it. updateViews also marks the
  // project modified and refreshes the views.
  virtual bool AddFile(CFFile* file, bool updateViews) = 0;
};

// The open project, null when none; SetProjectFiles returns the previous one.
IProjectFiles* GetProjectFiles();
IProjectFiles* SetProjectFiles(IProjectFiles* files);

// The number of files in a device's list, and the file at an index (null outside).
int ProjectFileCount(const CFFiles* files);
CFFile* ProjectFileAt(const CFFiles* files, int index);
// The device's file of that name in the open project, null when none.
CFFile* FindProjectFile(int deviceCode, int box, const char* name);

class CMemoryProjectFiles : public IProjectFiles {
 public:
  CMemoryProjectFiles() = default;
  ~CMemoryProjectFiles() override;
  CMemoryProjectFiles(const CMemoryProjectFiles&) = delete;
  CMemoryProjectFiles& operator=(const CMemoryProjectFiles&) = delete;

  CFFiles* GetDeviceFiles(int deviceCode, int box) override;
  bool AddFile(CFFile* file, bool updateViews) override;

  // Adds an empty device entry.
  CFFiles* AddDevice(int deviceCode, int box);
  // When set, AddFile refuses every file (a project that cannot take more).
  void SetRefuseFiles(bool refuse) { m_refuse = refuse; }
  int AddFileCalls() const { return m_addCalls; }
  int ViewUpdates() const { return m_viewUpdates; }
  bool IsModified() const { return m_modified; }

 private:
  std::map<std::pair<int, int>, std::unique_ptr<CFFiles>> m_devices;
  bool m_refuse = false;
  int m_addCalls = 0;
  int m_viewUpdates = 0;
  bool m_modified = false;
};

// Installs a project for the lifetime of the object and restores the previous one.
class CProjectFilesScope {
 public:
  explicit CProjectFilesScope(IProjectFiles* files) : m_previous(SetProjectFiles(files)) {}
  ~CProjectFilesScope() { SetProjectFiles(m_previous); }
  CProjectFilesScope(const CProjectFilesScope&) = delete;
  CProjectFilesScope& operator=(const CProjectFilesScope&) = delete;

 private:
  IProjectFiles* m_previous;
};
