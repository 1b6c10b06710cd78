/*
 * Turns a device's directory reply into a list of entries, and stores and loads that list as a
 * project record. In a reply each entry is a 6-byte head followed by an unterminated name, so an
 * entry can be found only by walking those before it. CheckListing makes that walk with bounds
 * checks, and ParseListing repeats it without them once the first has found nothing wrong. Both
 * ways of filling the list build a local vector and move it in last, so a refusal leaves the old
 * entries.
 */
#include "project/FlashDirectory.h"

#include <cstring>

IMPLEMENT_SERIAL(CFlashDirectory, CObject, 1)

namespace {
constexpr int kEntryHead = 6;  // short value (2), long value (3), name length (1)
}

CString CFlashDirectory::CheckListing(const BYTE* reply, int length) {
  // No entry is at fault in an empty reply, so it gets the same empty phrase as a good one;
  // ParseListing has to refuse it separately.
  if (!reply || length <= 0) return CString();
  int count = 0;
  // The two length checks keep pos from passing length, so the loop ends exactly on an entry
  // boundary.
  for (int pos = 0; pos < length; ++count) {
    const int entry = count + 1;
    const int left = length - pos;
    if (left < kEntryHead)
      return CString::Formatted("the list ends %d byte%s into entry %d (at byte %d), before its name", left,
                                left == 1 ? "" : "s", entry, pos);
    const int n = reply[pos + 5];
    if (n < 1 || n > kMaxNameLength)
      return CString::Formatted("entry %d (at byte %d) gives a name length of %d, where a flash name has 1 to %d "
                                "characters",
                                entry, pos, n, kMaxNameLength);
    if (left < kEntryHead + n)
      return CString::Formatted("entry %d (at byte %d) announces a name of %d characters, but the list ends after %d "
                                "of them",
                                entry, pos, n, left - kEntryHead);
    // Names are compared as terminated strings, so a zero inside one would make it shorter than
    // its stored length.
    if (std::memchr(reply + pos + kEntryHead, 0, static_cast<size_t>(n)))
      return CString::Formatted("the name of entry %d (at byte %d) holds a zero byte", entry, pos);
    pos += kEntryHead + n;
  }
  // A project file keeps at most 100 entries per device (older builds refuse
  // more), so a longer list is told rather than cut.
  if (count > kMaxEntries)
    return CString::Formatted("it lists %d files, and a project keeps a list of at most %d", count, kMaxEntries);
  return CString();
}

bool CFlashDirectory::ParseListing(const BYTE* reply, int length) {
  if (!reply || length <= 0) return false;
  if (!CheckListing(reply, length).IsEmpty()) return false;

  std::vector<FLASH_DIR_ENTRY> entries;
  for (int pos = 0; pos < length;) {
    const int n = reply[pos + 5];
    // Zeroing the entry supplies the terminator: a name fills at most 12 of the 16 bytes.
    FLASH_DIR_ENTRY e{};
    // Numbers arrive high byte first: the bytes 01 02 03 04 05 give the short value 0x0102 (258)
    // and the long value 0x030405 (197637).
    e.nShortValue = (static_cast<DWORD>(reply[pos]) << 8) | reply[pos + 1];
    e.nLongValue = (static_cast<DWORD>(reply[pos + 2]) << 16) | (static_cast<DWORD>(reply[pos + 3]) << 8) | reply[pos + 4];
    e.nNameLength = static_cast<DWORD>(n);
    std::memcpy(e.szName, reply + pos + kEntryHead, static_cast<size_t>(n));
    entries.push_back(e);
    pos += kEntryHead + n;
  }
  m_entries = std::move(entries);
  return true;
}

bool CFlashDirectory::GetEntry(void* entry, UINT index) const {
  if (!entry || index >= m_entries.size()) return false;
  std::memcpy(entry, &m_entries[index], sizeof(FLASH_DIR_ENTRY));
  return true;
}

bool CFlashDirectory::RemoveEntry(const char* name) {
  if (!name || !*name || m_entries.empty()) return false;
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
    if (std::strcmp(it->szName, name) == 0) {  // names are always terminated in the field
      m_entries.erase(it);
      return true;
    }
  }
  return false;
}

void CFlashDirectory::Serialize(CArchive& ar, int /*version*/) {
  if (ar.IsStoring()) {
    ar << static_cast<UINT>(m_entries.size());
    for (const FLASH_DIR_ENTRY& e : m_entries) {
      ar << static_cast<UINT>(e.nShortValue) << static_cast<UINT>(e.nLongValue) << static_cast<UINT>(e.nNameLength);
      ar.Write(e.szName, e.nNameLength);
      ar << static_cast<BYTE>(0);
    }
    return;
  }

  UINT count = 0;
  ar >> count;
  // Checked before the vector is sized, so a damaged count can't ask for a huge allocation.
  if (count > static_cast<UINT>(kMaxEntries)) ar.ThrowError(CArchiveException::badIndex, "too many directory entries");
  // Each entry takes at least its three numbers, one character and the terminator.
  ar.CheckCount(count, 14, "directory entries");
  std::vector<FLASH_DIR_ENTRY> entries(count);
  for (FLASH_DIR_ENTRY& e : entries) {
    UINT shortValue = 0, longValue = 0, nameLength = 0;
    ar >> shortValue >> longValue >> nameLength;
    // This must come before the read below, which puts up to 13 bytes into the 16-byte name field.
    if (nameLength < 1 || nameLength > static_cast<UINT>(kMaxNameLength))
      ar.ThrowError(CArchiveException::badIndex, "directory entry name length");
    std::memset(&e, 0, sizeof e);
    ar.ReadExact(e.szName, nameLength + 1);  // the name and its terminator
    if (e.szName[nameLength] != '\0') ar.ThrowError(CArchiveException::genericException, "directory entry name");
    e.nShortValue = shortValue;
    e.nLongValue = longValue;
    e.nNameLength = nameLength;
  }
  // Reached only when every entry was read; an error thrown earlier leaves the list as it was.
  m_entries = std::move(entries);
}
