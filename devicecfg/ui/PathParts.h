// A path split into the whole path, drive, directory, file name and
// extension. Paths have no drive here; both '/' and '\\' separate folders.
#pragma once

#include "platform/base/String.h"

class CPathParts {
 public:
  CPathParts() = default;
  explicit CPathParts(const char* path) { Split(path); }
  virtual ~CPathParts() = default;

  void Split(const char* path);

  CString m_strPath;
  CString m_strDrive;      // "C:" when the path starts with a drive letter, else empty
  CString m_strDirectory;  // up to and including the last separator, without the drive
  CString m_strName;       // without the extension
  CString m_strExtension;  // with its '.', empty when none
};
