// Every registry test runs on a store in its own temporary folder, never on
// the user's real settings.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry/Registry.h"
#include "tests/support/TempDir.h"

class RegistryStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { RegSetStoreFolder(m_dir.Path()); }
  void TearDown() override { RegSetStoreFolder(m_dir.Path()); }

  // Drops the tree in memory; the next call reads the file again.
  void Restart() { RegSetStoreFolder(m_dir.Path()); }
  CString StorePath() const { return m_dir.File("user.reg"); }
  std::string FileText() const {
    std::vector<BYTE> bytes = TempDir::ReadBytes(StorePath());
    return std::string(bytes.begin(), bytes.end());
  }
  void WriteFileText(const std::string& text) const {
    TempDir::WriteBytes(StorePath(), std::vector<BYTE>(text.begin(), text.end()));
  }

  TempDir m_dir;
};

// Opens (creating) a key below HKEY_CURRENT_USER and closes it at the end of the scope.
class TestKey {
 public:
  explicit TestKey(const char* path) {
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                             nullptr, &m_key, nullptr),
              ERROR_SUCCESS)
        << path;
  }
  ~TestKey() {
    if (m_key) RegCloseKey(m_key);
  }
  TestKey(const TestKey&) = delete;
  TestKey& operator=(const TestKey&) = delete;
  operator HKEY() const { return m_key; }  // NOLINT(google-explicit-constructor)

 private:
  HKEY m_key = nullptr;
};

inline std::vector<BYTE> Bytes(std::string_view s) { return std::vector<BYTE>(s.begin(), s.end()); }

// The value's type and bytes, or the error.
struct QueriedValue {
  LONG result = ERROR_SUCCESS;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

inline QueriedValue Query(HKEY key, const char* name) {
  QueriedValue v;
  DWORD size = 0;
  v.result = RegQueryValueEx(key, name, nullptr, &v.type, nullptr, &size);
  if (v.result != ERROR_SUCCESS) return v;
  v.data.resize(size);
  v.result = RegQueryValueEx(key, name, nullptr, &v.type, v.data.data(), &size);
  v.data.resize(size);
  return v;
}
