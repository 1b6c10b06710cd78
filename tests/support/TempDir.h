// A temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include <string>
#include <vector>

#include "platform/base/String.h"
#include "platform/base/Types.h"

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const CString& Path() const { return m_path; }
  CString File(const char* name) const;

  static void WriteBytes(const CString& path, const std::vector<BYTE>& bytes);
  static std::vector<BYTE> ReadBytes(const CString& path);

 private:
  CString m_path;
};

// The folder of the test's fixtures (KESTRUNE_TEST_DATA, set by CTest).
CString TestDataPath(const char* relative);
