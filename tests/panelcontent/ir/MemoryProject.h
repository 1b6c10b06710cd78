// An in-memory project for the IR tests: flash files by device and name,
// with AddFile replacing a file of the same name, as the document does.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "panelcontent/ir/IRProjectFiles.h"
#include "project/FFile.h"

class MemoryProject : public IIRProjectFiles {
 public:
  // Registers this object as the project that the code under test talks to. The earlier one is put
  // back on destruction, so nested instances must end in reverse order.
  MemoryProject() { m_previous = SetIRProjectFiles(this); }
  ~MemoryProject() override { SetIRProjectFiles(m_previous); }

  CFFile* GetProjectFile(int code, int box, const char* name) override {
    // The returned pointer stays owned by the map and dies when a file with the same key replaces
    // it.
    auto it = m_files.find({code, box, name});
    return it == m_files.end() ? nullptr : it->second.get();
  }
  bool AddFile(CFFile* file, BOOL updateViews) override {
    ++addCalls;
    updateFlags.push_back(updateViews);
    // Refused calls are counted as well, and the file then stays with the caller. With refuseFrom
    // 3, calls 1 to 3 succeed and call 4 fails; a negative value turns refusal off.
    if (refuseFrom >= 0 && addCalls > refuseFrom) return false;
    int code = 0, box = 0;
    file->GetDevice(&code, &box);
    m_files[{code, box, file->GetName().str()}].reset(file);
    return true;
  }
  void UpdateAllViews(LPARAM hint) override { hints.push_back(hint); }

  // Seeds a file directly, leaving addCalls and updateFlags untouched, so tests can count only
  // what the program stores.
  void Put(int code, int box, const char* name, const std::vector<BYTE>& data) {
    auto file = std::make_unique<CFFile>();
    file->SetName(name);
    file->SetDevice(code, box);
    if (!data.empty()) file->SetData(data.data(), static_cast<DWORD>(data.size()));
    m_files[{code, box, name}] = std::move(file);
  }
  std::vector<BYTE> Bytes(int code, int box, const char* name) {
    CFFile* file = GetProjectFile(code, box, name);
    // A missing file and an empty one both give an empty vector.
    return file ? file->Data() : std::vector<BYTE>{};
  }
  size_t FileCount() const { return m_files.size(); }

  int addCalls = 0;
  int refuseFrom = -1;  // AddFile refuses every call after this many
  std::vector<BOOL> updateFlags;
  std::vector<LPARAM> hints;

 private:
  IIRProjectFiles* m_previous;
  std::map<std::tuple<int, int, std::string>, std::unique_ptr<CFFile>> m_files;
};
