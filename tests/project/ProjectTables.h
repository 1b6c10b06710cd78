// The project-file records of devices, files, listings and buttons, written
// from the record tables for any version 1..6 (see TableWriter).
#pragma once

#include <string>
#include <vector>

#include "TableWriter.h"

// With the reserved block at its default size a board takes 24 + 32 + 8 = 64 bytes in the file.
struct TableBoard {
  int version = 0, build = 0, bootVersion = 0, bootBuild = 0, hardwareId = 0, reserved = 0;
  // Written without a length in front, so a block of another size shifts everything that follows
  // it in the record.
  std::vector<std::uint8_t> reservedBlock = std::vector<std::uint8_t>(32, 0);
  int maxRx = 0, maxTx = 0;
};

// Code and box go into every version; the boards are written for version 6 only.
struct TableIdentity {
  int code = 0, box = 0;
  TableBoard boards[5];
};

// The length fields of the record are taken from the strings and the data when it is written, so
// they cannot be set apart from the contents here.
struct TableFile {
  TableIdentity owner;  // stored in versions 1..5 only (code and box)
  std::string name;
  std::string text;
  std::vector<std::uint8_t> data;
  int board = 0;
  int reserved = 0;
  bool modified = false;
};

struct TableEntry {
  std::uint32_t shortValue, longValue;
  std::string name;
};

// The members stand in the order in which WriteDevice puts them into the record.
struct TableDevice {
  std::string typeCaption;
  std::string name;
  TableIdentity identity;
  std::vector<TableEntry> listing;
  std::vector<TableFile> files;
  std::vector<TableFile> eeprom;
};

// Takes 8 bytes up to version 5. In version 6 it takes 8 + 4 + 5 * 64 = 332 bytes, given reserved
// blocks of 32 bytes.
inline void WriteIdentity(TableWriter& w, const TableIdentity& id, int version) {
  w.I32(id.code).I32(id.box);
  if (version < 6) return;
  // This count has to match the size of TableIdentity::boards, since the loop below writes all of
  // them.
  w.I32(5);
  for (const TableBoard& b : id.boards) {
    w.I32(b.version).I32(b.build).I32(b.bootVersion).I32(b.bootBuild).I32(b.hardwareId).I32(b.reserved);
    w.Raw(b.reservedBlock);
    w.I32(b.maxRx).I32(b.maxTx);
  }
}

inline void WriteFile(TableWriter& w, const TableFile& f, int version) {
  // At these versions WriteIdentity stops after code and box, so the owner's board values never
  // reach the file.
  if (version <= 5) WriteIdentity(w, f.owner, version);
  // All three lengths come before any of the contents, and none of them counts a terminating zero:
  // "readee" is announced as 6 and takes 7 bytes.
  w.U32(static_cast<std::uint32_t>(f.name.size()))
      .U32(static_cast<std::uint32_t>(f.text.size()))
      .U32(static_cast<std::uint32_t>(f.data.size()));
  // An empty name or text writes nothing at all, not even its zero.
  if (!f.name.empty()) w.CharsZ(f.name);
  if (!f.text.empty()) w.CharsZ(f.text);
  w.Raw(f.data);
  // Version 1 puts a zero behind the data that the length leaves out: 3 data bytes are announced
  // as 3 and take 4. Empty data gets no such byte.
  if (version == 1 && !f.data.empty()) w.Byte(0);
  if (version >= 3) w.I32(f.board).I32(f.reserved);
  if (version >= 4) w.U32(f.modified ? 1 : 0);
}

inline void WriteFiles(TableWriter& w, const std::vector<TableFile>& files, int version) {
  w.U32(static_cast<std::uint32_t>(files.size()));
  for (const TableFile& f : files) WriteFile(w, f, version);
}

// Unlike in a file record, the name's zero is written even when the name is empty. An entry with a
// name of 12 characters takes 12 + 13 = 25 bytes.
inline void WriteListing(TableWriter& w, const std::vector<TableEntry>& listing) {
  w.U32(static_cast<std::uint32_t>(listing.size()));
  for (const TableEntry& e : listing)
    w.U32(e.shortValue).U32(e.longValue).U32(static_cast<std::uint32_t>(e.name.size())).CharsZ(e.name);
}

inline void WriteDevice(TableWriter& w, const TableDevice& d, int version) {
  w.Text(d.typeCaption).Text(d.name);
  WriteIdentity(w, d.identity, version);
  WriteListing(w, d.listing);
  WriteFiles(w, d.files, version);
  WriteFiles(w, d.eeprom, version);
}

// The count is there twice, first inside a readable text and then as a number. Three devices begin
// with the length byte 19, "Number of devices=3" and the 32-bit 3.
inline void WriteDeviceList(TableWriter& w, const std::vector<TableDevice>& devices, int version) {
  w.Text("Number of devices=" + std::to_string(devices.size()));
  w.U32(static_cast<std::uint32_t>(devices.size()));
  for (const TableDevice& d : devices) WriteDevice(w, d, version);
}

struct TableTask {
  // The default of -1 is written as four bytes of 0xFF.
  int kind = 0, reserved = -1;
  std::vector<std::uint8_t> packet;
};

// Button list; nothing before version 5. A button without a task is flag 0.
inline void WriteButtons(TableWriter& w, const std::vector<TableTask>& tasks, int version, bool flagZero = false) {
  if (version < 5) return;
  w.U32(static_cast<std::uint32_t>(tasks.size()));
  for (const TableTask& t : tasks) {
    // With flagZero set, the contents of the tasks are ignored and only their number matters.
    if (flagZero) {
      w.U32(0);
      continue;
    }
    // The fields before the packet take 16 bytes, so a button with an 8-byte packet takes 24.
    w.U32(1).I32(t.kind).I32(t.reserved).U32(static_cast<std::uint32_t>(t.packet.size())).Raw(t.packet);
  }
}
