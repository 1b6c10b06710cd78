/*
 * Makes a uniquely named folder for a test, reads and writes whole files as bytes, and finds the
 * fixtures. SystemPath and PathFromSystem convert between program text and file system names.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/base/File.h"

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/kestrune-test-XXXXXX";
  // mkdtemp writes the final name over the X's, so the string must be writable.
  if (!mkdtemp(tmpl.data())) std::abort();
  m_path = PathFromSystem(tmpl);
}

TempDir::~TempDir() {
  std::error_code ec;
  // With the error code, a failed removal is ignored instead of throwing from the destructor.
  std::filesystem::remove_all(SystemPath(m_path), ec);
}

CString TempDir::File(const char* name) const { return m_path + "/" + name; }

void TempDir::WriteBytes(const CString& path, const std::vector<BYTE>& bytes) {
  // Paths are the program's text; the file system names them in UTF-8.
  std::ofstream out(SystemPath(path), std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<BYTE> TempDir::ReadBytes(const CString& path) {
  std::ifstream in(SystemPath(path), std::ios::binary);
  // A file that cannot be opened reads as empty.
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

CString TestDataPath(const char* relative) {
  const char* base = std::getenv("KESTRUNE_TEST_DATA");
  CString root = base ? base : ".";
  return root + "/" + relative;
}
