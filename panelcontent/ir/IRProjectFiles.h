// The project document's file services that the IR database uses: finding a
// device's flash file by name and filing a new one. The application installs
// the document behind this; tests install an in-memory project.
#pragma once

#include "platform/base/Types.h"

class CFFile;

class IIRProjectFiles {
 public:
  virtual ~IIRProjectFiles() = default;
  // The project flash file of that name under the device; null when none.
  // The project keeps ownership.
  virtual CFFile* GetProjectFile(int deviceCode, int box, const char* name) = 0;
  // Files the file under its owner device, replacing one of the same name. True
  // when the project took the file; on false the caller still owns it.
  virtual bool AddFile(CFFile* file, BOOL updateViews) = 0;
  // Every view refreshes for this hint.
  virtual void UpdateAllViews(LPARAM hint) = 0;
};

// Installs the project (null: none); returns the previous one.
IIRProjectFiles* SetIRProjectFiles(IIRProjectFiles* files);
IIRProjectFiles* GetIRProjectFiles();
