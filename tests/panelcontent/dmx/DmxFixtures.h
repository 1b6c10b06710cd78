// Hand-made images of the DMX files: a tiny big-endian writer that follows
// the file tables and shares nothing with the code under test.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "panelcontent/names/ProjectFiles.h"
#include "project/FFile.h"

namespace dmxtest {

using Bytes = std::vector<BYTE>;

// Appends bytes to b and returns itself, so a file image is written as one chain in file order. U8
// keeps the low 8 bits of its argument, which the wider writers rely on: U16(0x0142) writes 01 and
// then 42.
struct Fx {
  Bytes b;
  Fx& U8(unsigned v) {
    b.push_back(static_cast<BYTE>(v));
    return *this;
  }
  Fx& U16(unsigned v) { return U8(v >> 8).U8(v); }
  Fx& U24(unsigned v) { return U8(v >> 16).U8(v >> 8).U8(v); }
  Fx& U32(unsigned v) { return U16(v >> 16).U16(v & 0xFFFF); }
  Fx& Str(const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  Fx& Cstr(const std::string& s) { return Str(s).U8(0); }
  Fx& Fill(size_t n, unsigned v) {
    b.insert(b.end(), n, static_cast<BYTE>(v));
    return *this;
  }
  Fx& Add(const Bytes& more) {
    b.insert(b.end(), more.begin(), more.end());
    return *this;
  }
  size_t size() const { return b.size(); }
};

// The header is 2 + 2 + 6 + 2 = 12 bytes, the same 12 that SceneFile starts its offsets from;
// change both together.
inline Fx SceneHeader(unsigned count) { return Fx().U16(0x0040).U16(1).Str("SCENES").U16(count); }
inline Fx NameHeader() { return Fx().U16(0x0041).U16(1).Str("SCNAME"); }
inline Fx IndexHeader() { return Fx().U16(0x0042).U16(1).Str("SCNIDX"); }

// A scene data file from whole records, with its offset table.
inline Bytes SceneFile(const std::vector<Bytes>& records) {
  Fx f = SceneHeader(static_cast<unsigned>(records.size()));
  // Offsets count from the start of the file, and the first record follows the table. Two records
  // of 5 and 8 bytes give a table of 4 bytes and the offsets 16 and 21.
  unsigned at = 12 + 2 * static_cast<unsigned>(records.size());
  for (const Bytes& r : records) {
    f.U16(at);
    at += static_cast<unsigned>(r.size());
  }
  for (const Bytes& r : records) f.Add(r);
  return f.b;
}

inline std::unique_ptr<CFFile> MakeFile(int code, int box, const char* name, const Bytes& bytes) {
  auto file = std::make_unique<CFFile>();
  file->SetDevice(code, box);
  file->SetName(name);
  if (!bytes.empty()) file->SetData(bytes.data(), static_cast<DWORD>(bytes.size()));
  return file;
}

inline void Put(CMemoryProjectFiles& project, int code, int box, const char* name, const Bytes& bytes) {
  // release() gives up ownership here, so the project has to take the file over.
  project.AddFile(MakeFile(code, box, name, bytes).release(), false);
}

inline Bytes DataOf(int code, int box, const char* name) {
  // No project is passed in, unlike in Put and FileNames. A missing file and an empty one both
  // give an empty result.
  CFFile* file = FindProjectFile(code, box, name);
  return file ? file->Data() : Bytes();
}

inline std::vector<std::string> FileNames(CMemoryProjectFiles& project, int code, int box) {
  std::vector<std::string> names;
  CFFiles* files = project.GetDeviceFiles(code, box);
  for (int i = 0; files && i < files->GetSize(); ++i) names.push_back(files->GetFile(i)->GetName().str());
  return names;
}

}  // namespace dmxtest
