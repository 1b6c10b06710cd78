// What the PC-file tests share: an in-memory project behind every service
// the loader and the export reach (panel graphics, DMX files, IR database),
// scripted file dialogs and message boxes, a fresh profile, a temporary
// folder, and the independent tools that make and read the fixtures.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "mainwindow/pcfile/PCFile.h"
#include "pageeditor/PanelProject.h"
#include "panelcontent/ir/IRProjectFiles.h"
#include "panelcontent/names/ProjectFiles.h"
#include "tests/platform/framework/FrameworkTestSupport.h"
#include "tests/support/ProfileFixture.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempDir.h"

namespace pcfile_test {

constexpr int kCode = 207;
constexpr int kBox = 12;

// One project seen through the three ways the subsystems reach it.
class TestProject : public IPanelProject, public IIRProjectFiles {
 public:
  TestProject() : m_names(&m_files), m_panel(this) {
    m_previousIR = SetIRProjectFiles(this);
    m_files.AddDevice(kCode, kBox);
  }
  ~TestProject() override { SetIRProjectFiles(m_previousIR); }

  CFFiles* GetDeviceFiles(int code, int box) override { return m_files.GetDeviceFiles(code, box); }
  bool AddFile(CFFile* file, bool updateViews) override { return m_files.AddFile(file, updateViews); }
  CFFile* GetProjectFile(int code, int box, const char* name) override { return FindProjectFile(code, box, name); }
  bool AddFile(CFFile* file, BOOL updateViews) override { return m_files.AddFile(file, updateViews != FALSE); }
  void UpdateAllViews(LPARAM) override {}

  CFFile* Find(const char* name) { return FindProjectFile(kCode, kBox, name); }
  int FileCount() { return ProjectFileCount(m_files.GetDeviceFiles(kCode, kBox)); }
  // Every file of the device as name and bytes, to see that nothing changed.
  std::vector<std::pair<std::string, std::vector<BYTE>>> Contents() {
    std::vector<std::pair<std::string, std::vector<BYTE>>> out;
    CFFiles* files = m_files.GetDeviceFiles(kCode, kBox);
    for (int i = 0; i < ProjectFileCount(files); ++i) {
      CFFile* f = ProjectFileAt(files, i);
      out.emplace_back(f->GetName().str(), f->Data());
    }
    return out;
  }
  CMemoryProjectFiles& Files() { return m_files; }

 private:
  CMemoryProjectFiles m_files;
  CProjectFilesScope m_names;
  CPanelProjectScope m_panel;
  IIRProjectFiles* m_previousIR = nullptr;
};

inline bool HasProgram(const char* name) {
  const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

inline int Shell(const std::string& command) { return std::system(command.c_str()); }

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

// A picture as rows of booleans (true = white, the colour that lights on a panel).
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::vector<bool>> white;
};

// A fixed pattern with something different on every row and column edge.
inline Picture Pattern(int width, int height) {
  Picture p{width, height, {}};
  for (int y = 0; y < height; ++y) {
    std::vector<bool> row;
    for (int x = 0; x < width; ++x) row.push_back(x == 0 || y == 0 || ((x * 7 + y * 3) % 5 == 0) || x == y);
    p.white.push_back(row);
  }
  return p;
}

inline void WritePlainPbm(const CString& path, const Picture& p) {
  std::string text = "P1\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n";
  for (const auto& row : p.white) {
    for (bool w : row) text += w ? "0 " : "1 ";  // PBM: 1 is black
    text += "\n";
  }
  TempDir::WriteBytes(path, std::vector<BYTE>(text.begin(), text.end()));
}

// Reads the plain PBM that netpbm writes ("P1", size, then 0/1 digits).
inline bool ParsePlainPbm(const std::string& text, Picture* p) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      if (!word.empty()) words.push_back(word), word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  if (words.size() < 3 || words[0] != "P1") return false;
  p->width = std::stoi(words[1]);
  p->height = std::stoi(words[2]);
  std::string bits;
  for (size_t i = 3; i < words.size(); ++i) bits += words[i];
  if (bits.size() != static_cast<size_t>(p->width) * p->height) return false;
  p->white.assign(p->height, std::vector<bool>(p->width));
  for (int y = 0; y < p->height; ++y)
    for (int x = 0; x < p->width; ++x) p->white[y][x] = bits[static_cast<size_t>(y) * p->width + x] == '0';
  return true;
}

inline bool PanelPixel(const std::vector<BYTE>& panel, int x, int y) {
  const int width = (panel[0] << 8) | panel[1];
  const int units = (width + 15) / 16;
  return (panel[8 + static_cast<size_t>(y) * units * 2 + x / 8] >> (7 - x % 8)) & 1;
}

// A panel bitmap of the picture, written from the format: 8-byte header, rows in 16-bit units.
inline std::vector<BYTE> PanelBitmapOf(const Picture& p) {
  const int units = (p.width + 15) / 16;
  const int bytes = p.height * units * 2;
  std::vector<BYTE> out = {BYTE(p.width >> 8), BYTE(p.width), BYTE(p.height >> 8), BYTE(p.height),
                           BYTE(units >> 8),   BYTE(units),   BYTE(bytes >> 8),    BYTE(bytes)};
  out.resize(8 + static_cast<size_t>(bytes));
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.white[y][x]) out[8 + static_cast<size_t>(y) * units * 2 + x / 8] |= BYTE(0x80 >> (x % 8));
  return out;
}

class PCFileTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    EnsureFrameworkHost();
  }
  CString Path(const char* name) const { return m_files.File(name); }
  // A PC file of the test device.
  static void Own(CPCFile* file) { file->SetDevice(kCode, kBox); }

  TempDir m_files;
  TestProject m_project;
  ScriptedMessageBox m_boxes;
  ScriptedCommonDialogs m_dialogs;
};

}  // namespace pcfile_test
