// Projects for the device tree's tests, pictures and benchmark: files,
// directory listings and EEPROM images filed into a document as a read from
// the devices would file them.
#pragma once

#include <cstring>
#include <initializer_list>
#include <vector>

#include "panelcontent/ir/IRProjectFiles.h"
#include "panelcontent/ir/TPDIRFileInfo.h"
#include "project/document/KestruneDoc.h"

namespace treetest {

inline CFFile* NewFile(const char* name, int code, int box, std::vector<BYTE> data = {1, 2, 3},
                       bool modified = false) {
  auto* f = new CFFile;
  f->SetName(name);
  f->SetDevice(code, box);
  if (!data.empty()) f->SetData(data.data(), static_cast<DWORD>(data.size()));
  f->SetModified(modified);
  // An unmodified copy is one as read from its device; a modified one holds edits.
  if (!modified) f->SetDeviceBaseline();
  return f;
}

// Files a file with view updates; false (and the file deleted) when the document refuses it.
inline bool File(CKestruneDoc& doc, CFFile* file) {
  if (doc.AddFile(file, true)) return true;
  delete file;
  return false;
}

// A directory reply: per entry a zero, three bytes of size, the short value,
// the name length and the name.
inline std::vector<BYTE> Listing(std::initializer_list<const char*> names) {
  std::vector<BYTE> out;
  BYTE n = 1;
  for (const char* name : names) {
    out.insert(out.end(), {0x00, n, 0x01, 0x02, n, static_cast<BYTE>(std::strlen(name))});
    out.insert(out.end(), name, name + std::strlen(name));
    ++n;
  }
  return out;
}

// Gives the device its listing directly, as a loaded project has it (no hint).
inline void SetListing(CKestruneDoc& doc, int code, int box, std::initializer_list<const char*> names) {
  CDeviceData* device = doc.FindDevice(code, box);
  if (!device) return;
  const std::vector<BYTE> reply = Listing(names);
  device->GetDirectory()->ParseListing(reply.data(), static_cast<int>(reply.size()));
}

// An EEPROM image of a board (0..4), with data or empty.
inline CFFile* NewEeprom(int code, int box, int board, bool withData = true, int version = 0x0102) {
  auto* f = new CFFile;
  f->SetName("readee");
  f->SetDevice(code, box);
  f->SetBoard(board);
  CDeviceInfo info;
  info.m_nDeviceCode = code;
  info.m_nBox = box;
  info.SetVersion(version, 0);
  f->SetDeviceInfo(info);
  if (withData) {
    const BYTE bytes[] = {0x10, 0x20, 0x30, 0x40};
    f->SetData(bytes, sizeof bytes);
  }
  return f;
}

inline bool AddEeprom(CKestruneDoc& doc, CFFile* image) {
  int code = 0, box = 0;
  image->GetDevice(&code, &box);
  CDeviceData* device = doc.FindDevice(code, box);
  if (device && device->AddEepromFile(image)) return true;
  delete image;
  return false;
}

// The document as the IR database's project, while it lives.
class DocumentIRFiles : public IIRProjectFiles {
 public:
  explicit DocumentIRFiles(CKestruneDoc& doc) : m_doc(doc), m_previous(SetIRProjectFiles(this)) {}
  ~DocumentIRFiles() override { SetIRProjectFiles(m_previous); }
  DocumentIRFiles(const DocumentIRFiles&) = delete;
  DocumentIRFiles& operator=(const DocumentIRFiles&) = delete;
  CFFile* GetProjectFile(int code, int box, const char* name) override {
    CSelObj s;
    s.SetDevice(code, box);
    s.SetKind(kSelFlashFile);
    s.SetName(name);
    return m_doc.GetSelectedFile(&s);
  }
  bool AddFile(CFFile* file, BOOL updateViews) override { return m_doc.AddFile(file, updateViews != FALSE); }
  void UpdateAllViews(LPARAM hint) override { m_doc.UpdateAllViews(nullptr, hint, nullptr); }

 private:
  CKestruneDoc& m_doc;
  IIRProjectFiles* m_previous;
};

// Gives the IR device a database with these models (through the installed project).
inline void AddModels(int code, int box, std::initializer_list<const char*> names) {
  CDeviceInfo device;
  device.m_nDeviceCode = code;
  device.m_nBox = box;
  CTPDIRFileInfo database;
  database.CreateFiles(device);
  database.Read(device);
  for (const char* name : names) database.AddModel(name, "");
  database.Save(TRUE);
}

// A project with every kind of item: a touch panel with EEPROM images of
// the main board and an accessory module, a listing whose entries are partly
// in the project, pictures, pages, fonts, a password file, a modified and an
// empty file; a bridge with a pass filter; an IR device; a sensor and a list
// panel with names of their own.
inline void FillSampleProject(CKestruneDoc& doc) {
  File(doc, NewFile("PAGE0001PAG_", 207, 1));
  AddEeprom(doc, NewEeprom(207, 1, 0));
  AddEeprom(doc, NewEeprom(207, 1, 2));
  SetListing(doc, 207, 1, {"PAGE0001PAG_", "PAGE0002PAG_", "LOGO____BMP_", "ARIAL12_FNT_"});
  File(doc, NewFile("LOGO____BMP_", 207, 1, {1, 2, 3}, true));
  File(doc, NewFile("ARIAL12_FNT_", 207, 1));
  File(doc, NewFile("PASSWORDDAT_", 207, 1));
  File(doc, NewFile("BACKDROPBMP_", 207, 1, {}));
  File(doc, NewFile("SETTINGSDAT_", 207, 1));
  File(doc, NewFile("PASSFLT0BIN_", 243, 2));
  {
    DocumentIRFiles project(doc);
    AddModels(172, 3, {"TV set", "Projector", "Blind motor"});
  }
  File(doc, NewFile("readee", 165, 4));
  File(doc, NewFile("readee", 128, 5));
  if (CDeviceData* sensor = doc.FindDevice(165, 4)) sensor->SetName("Hall sensor", 11);
  if (CDeviceData* list = doc.FindDevice(128, 5)) list->SetName("Reception", 9);
  doc.UpdateAllViews(nullptr, kHintRefresh, nullptr);
}

}  // namespace treetest
