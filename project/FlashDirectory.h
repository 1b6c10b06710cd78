// CFlashDirectory: the last flash directory listing a device sent (the data
// of its "directory" file), kept with the device and in the project file.
#pragma once

#include <vector>

#include "platform/base/Archive.h"
#include "platform/base/Object.h"
#include "platform/base/String.h"

// One listed file: 28 bytes, the zero-terminated name first. The two numbers
// are kept as the device sent them and never interpreted.
struct FLASH_DIR_ENTRY {
  char szName[16];
  DWORD nNameLength;
  DWORD nLongValue;   // 24 bits in the listing
  DWORD nShortValue;  // 16 bits in the listing
};
static_assert(sizeof(FLASH_DIR_ENTRY) == 28);

class CFlashDirectory : public CObject {
  DECLARE_SERIAL(CFlashDirectory)

 public:
  static constexpr int kMaxEntries = 100;
  static constexpr int kMaxNameLength = 12;

  CFlashDirectory() = default;

  // Replaces the entries with those of a directory reply. A reply that is
  // empty or damaged (see CheckListing) is refused whole: false, and the old
  // entries stay, so no file is read or listed from a list cut short.
  bool ParseListing(const BYTE* reply, int length);
  // What is wrong with a directory reply, as a phrase for a message ("entry 3
  // (at byte 24) gives a name length of 0 ..."); empty when every byte belongs
  // to a whole entry and the list fits a project (at most 100 entries).
  static CString CheckListing(const BYTE* reply, int length);
  UINT GetCount() const { return static_cast<UINT>(m_entries.size()); }
  // Copies entry index into the caller's FLASH_DIR_ENTRY (or any 28-byte block).
  bool GetEntry(void* entry, UINT index) const;
  // Removes the first entry of exactly that name.
  bool RemoveEntry(const char* name);
  void RemoveAll() { m_entries.clear(); }

  // The listing's project-file record (the same in every version). A stored
  // listing of more than 100 entries or with a name outside 1..12 characters
  // is refused with the archive error and changes nothing.
  using CObject::Serialize;
  void Serialize(CArchive& ar, int version);

 private:
  std::vector<FLASH_DIR_ENTRY> m_entries;
};
