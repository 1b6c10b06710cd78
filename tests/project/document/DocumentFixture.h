// Shared pieces of the document tests: projects written from the record
// tables, a view that records hints, and an application that records what the
// document asks of it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/framework/View.h"
#include "platform/framework/WinApp.h"
#include "platform/registry/Registry.h"
#include "project/DeviceTypeName.h"
#include "project/document/KestruneDoc.h"
#include "project/document/ProjectFile.h"
#include "tests/project/ProjectTables.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempDir.h"

// Records every hint with the modified flag as the view saw it.
class RecordingView : public CView {
 public:
  void OnDraw(HDC) override {}
  // The three vectors grow together, so one index describes one update. The object pointers are
  // kept without ownership and may dangle once the update is over, so compare them but don't
  // follow them.
  void OnUpdate(CView*, LPARAM hint, CObject* object) override {
    hints.push_back(hint);
    objects.push_back(object);
    // A view with no document attached records false here.
    flagSeen.push_back(m_pDocument && m_pDocument->IsModified());
  }
  std::vector<LPARAM> hints;
  std::vector<CObject*> objects;
  std::vector<bool> flagSeen;
};

// Answers true to each read and rename request without carrying it out, so a test sees only what
// was asked. Reads and kept names are stored as "name@code:box", with both numbers in decimal.
class RecordingHost : public CWinApp, public IKestruneDocHost {
 public:
  RecordingHost() : CWinApp("Kestrune") {}
  bool RequestRead(const char* name, int code, int box) override {
    reads.push_back(std::string(name) + "@" + std::to_string(code) + ":" + std::to_string(box));
    return true;
  }
  bool RequestRename(const CSelObj& selection, const char* newName) override {
    renames.push_back(selection.GetNameString().str() + "->" + newName);
    return true;
  }
  void NotifyReadEERange(CFFile* block) override {
    // The block is this method's to delete, so its length is taken first and only that is kept.
    rangeBlocks.push_back(block->GetDataLength());
    delete block;
  }
  HWND GetProgressCtrl() override { return nullptr; }
  void KeptEditedCopies(int code, int box, const std::vector<CString>& names) override {
    for (const CString& name : names)
      kept.push_back(name.str() + "@" + std::to_string(code) + ":" + std::to_string(box));
  }
  std::vector<std::string> reads, renames, kept;
  std::vector<DWORD> rangeBlocks;
};

// The seed varies versions, builds and file contents, so devices built with different seeds can be
// told apart in the saved bytes.
inline TableDevice MakeTableDevice(int code, int box, const std::string& name, int seed) {
  TableDevice d;
  d.typeCaption = GetDeviceTypeNameString(code, 1, box).str();
  d.name = name;
  d.identity.code = code;
  d.identity.box = box;
  for (int b = 0; b < 5; ++b) {
    d.identity.boards[b].version = 0x0200 + seed + b;
    d.identity.boards[b].build = seed * 10 + b;
    d.identity.boards[b].maxRx = 64;
    d.identity.boards[b].maxTx = 32 + b;
  }
  // The page's 300 + seed must stay equal to the number of bytes the loop below puts in it: 301
  // for seed 1.
  d.listing = {{12, static_cast<std::uint32_t>(300 + seed), "PAGE0001PAG_"},
               {12, 40, "A_NAMES_DAT_"}};
  TableFile page;
  page.owner = d.identity;
  page.name = "PAGE0001PAG_";
  page.text = "/home/site/foyer.pag";
  // The cast wraps at 256: with seed 1, byte 84 is 253 and byte 85 is 0.
  for (int i = 0; i < 300 + seed; ++i) page.data.push_back(static_cast<std::uint8_t>(seed + i * 3));
  page.modified = true;
  TableFile names;
  names.owner = d.identity;
  names.name = "A_NAMES_DAT_";
  names.data = {1, 2, 3, 4, 5};
  // Tests fetch these by index, the page as 0 and the names as 1, so the order matters.
  d.files = {page, names};
  TableFile image;
  image.owner = d.identity;
  image.name = "readee";
  image.data = std::vector<std::uint8_t>(64, static_cast<std::uint8_t>(seed));
  d.eeprom = {image};
  return d;
}

// A whole project file of the version, written from the tables.
inline std::vector<BYTE> TableProject(int version, const std::vector<TableDevice>& devices,
                                      const std::vector<TableTask>& buttons, const std::string& title = "") {
  TableWriter w;
  // An empty title means the default one, so a file whose title really is empty has to be written
  // with TableWriter directly.
  w.Text(title.empty() ? "Kestrune Project File v" + std::to_string(version) : title);
  w.I32(version);
  WriteDeviceList(w, devices, version);
  WriteButtons(w, buttons, version);
  return w.Bytes();
}

inline std::vector<TableDevice> TwoTableDevices() {
  return {MakeTableDevice(207, 3, "Foyer panel", 1), MakeTableDevice(172, 0x0104, "IR unit", 2)};
}

inline std::vector<TableTask> TwoTableButtons() {
  TableTask v1{1, -1, {0x5C, 0x01, 0x20, 0x30, 0x40, 0x50, 0x60, 0x00}};
  TableTask none{0, -1, {}};
  // Two buttons, one of them empty, can't be mistaken for the ten that a project older than
  // version 5 opens with.
  return {v1, none};
}
