// The project's copies of flash files and EEPROM images while transfers of
// them are on their way: what a copy held when its read was asked for, and
// what each write of it sent. A file that arrives from a device (a read, or
// a write's own result) takes its copy's place only where that loses no
// change the user has not let go.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/base/String.h"
#include "platform/base/Types.h"

class CFFile;
class FileBytes;

class CopiesInTransfer {
 public:
  // A device's flash file by name, or its EEPROM image by board (no name).
  struct Key {
    int code = 0;
    int box = 0;
    CString name;
    int board = 0;
    bool IsImage() const { return name.IsEmpty(); }
  };
  static Key FileKey(int code, int box, const CString& name);
  static Key ImageKey(int code, int box, int board);
  // What a file received from a device replaces: an image by its board, any
  // other file by its name.
  static Key KeyOf(const CFFile& received);

  // A read was asked for while the project's copy was this one (null: the
  // project has none). A later read of the same copy takes its place.
  void NoteRead(const Key& key, const CFFile* copy);
  // Whether a read that brings these bytes would replace changes unasked:
  // the copy holds edits, other bytes than those, and not the edits it held
  // when the read was asked for (or no read was noted). The note is
  // forgotten either way.
  bool ReadReplacesChanges(const Key& key, const CFFile* copy, const FileBytes& received);

  // A write of the key sent these bytes.
  void NoteWrite(const Key& key, const FileBytes& sent);
  // Whether the bytes are what a noted write of the key sent: the write's own
  // result, which the device now holds. That note is forgotten.
  bool TakeWrite(const Key& key, const FileBytes& received);
  // The oldest write of the key ended without its result (writes of one
  // file end in the order they were asked for).
  void WriteFailed(const Key& key);
  void ForgetWrites() { m_writes.clear(); }

  void Clear() {
    m_reads.clear();
    m_writes.clear();
  }
  size_t Count() const { return m_reads.size() + m_writes.size(); }

 private:
  using Id = std::tuple<int, int, std::string, int>;
  static Id IdOf(const Key& key);
  // The copy's bytes at the read's request; none when there was no copy.
  std::map<Id, std::optional<std::vector<BYTE>>> m_reads;
  // The bytes of each write on its way, oldest first.
  std::map<Id, std::deque<std::vector<BYTE>>> m_writes;
};
