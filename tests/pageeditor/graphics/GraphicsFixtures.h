// A project in memory for the panel graphics, and small helpers that build
// files and panel bitmaps for the tests.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pageeditor/PanelProject.h"
#include "project/FFile.h"

namespace graphics_test {

using Bytes = std::vector<BYTE>;

// True when the shell finds the program.
inline bool HasProgram(const char* name) {
  const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// What the shell command writes to its standard output.
inline std::string ReadCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

class MemoryProject : public IPanelProject {
 public:
  CFFiles* GetDeviceFiles(int deviceCode, int box) override {
    auto it = devices.find({deviceCode, box});
    return it == devices.end() ? nullptr : it->second.get();
  }
  // As the document does: the device's file of the same name goes, the new one is appended.
  bool AddFile(CFFile* file, bool updateViews) override {
    ++addCalls;
    if (acceptCalls >= 0 && addCalls > acceptCalls) return false;
    int code = 0, box = 0;
    if (!file || !file->GetDevice(&code, &box)) return false;
    CFFiles* files = GetDeviceFiles(code, box);
    if (!files) return false;
    int index = -1;
    if (files->FindByName(file->GetName(), &index)) delete files->RemoveAt(index);
    if (!files->AddFile(file)) return false;
    if (updateViews) ++viewUpdates;
    return true;
  }
  CFFiles* AddDevice(int code, int box) {
    auto& slot = devices[{code, box}];
    slot = std::make_unique<CFFiles>();
    return slot.get();
  }
  // Adds a file; empty bytes leave it without data.
  CFFile* Put(int code, int box, const char* name, const Bytes& bytes) {
    CFFiles* files = GetDeviceFiles(code, box);
    if (!files) files = AddDevice(code, box);
    auto file = std::make_unique<CFFile>();
    file->SetName(name);
    file->SetDevice(code, box);
    if (!bytes.empty()) file->SetData(bytes.data(), static_cast<DWORD>(bytes.size()));
    CFFile* raw = file.get();
    if (!files->AddFile(raw)) return nullptr;  // refused: still ours to free
    file.release();
    return raw;
  }
  Bytes DataOf(int code, int box, const char* name) {
    CFFiles* files = GetDeviceFiles(code, box);
    int index = -1;
    if (!files || !files->FindByName(name, &index)) return {};
    return files->GetFile(index)->Data();
  }

  std::map<std::pair<int, int>, std::unique_ptr<CFFiles>> devices;
  int addCalls = 0;
  int acceptCalls = -1;  // AddFile refuses every call after this many; -1 never
  int viewUpdates = 0;
};

inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
inline Bytes Text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// A panel bitmap from rows of '#' (white, a set bit) and '.' (black), written
// straight from the format's table: big-endian header, 16-bit units per row.
inline Bytes PanelBitmap(const std::vector<std::string>& rows) {
  const int w = static_cast<int>(rows[0].size());
  const int h = static_cast<int>(rows.size());
  const int units = (w + 15) / 16;
  const int dataBytes = h * units * 2;
  Bytes b = {BYTE(w >> 8),     BYTE(w),     BYTE(h >> 8),         BYTE(h),
             BYTE(units >> 8), BYTE(units), BYTE(dataBytes >> 8), BYTE(dataBytes)};
  for (const auto& row : rows) {
    Bytes r(units * 2, 0);
    for (int x = 0; x < w; ++x)
      if (row[x] == '#') r[x / 8] |= BYTE(0x80 >> (x % 8));
    b = b + r;
  }
  return b;
}

}  // namespace graphics_test
