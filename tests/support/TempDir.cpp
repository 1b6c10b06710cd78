#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/kestrune-test-XXXXXX";
  if (!mkdtemp(tmpl.data())) std::abort();
  m_path = CString(tmpl);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(m_path.str(), ec);
}

CString TempDir::File(const char* name) const { return m_path + "/" + name; }

void TempDir::WriteBytes(const CString& path, const std::vector<BYTE>& bytes) {
  std::ofstream out(path.str(), std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<BYTE> TempDir::ReadBytes(const CString& path) {
  std::ifstream in(path.str(), std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

CString TestDataPath(const char* relative) {
  const char* base = std::getenv("KESTRUNE_TEST_DATA");
  CString root = base ? base : ".";
  return root + "/" + relative;
}
