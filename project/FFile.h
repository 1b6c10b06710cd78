// One file of a device's flash file system as the project keeps it, and the
// owning list of such files. Every other block of bytes that travels between
// the project and a device (EEPROM and firmware images, directory replies,
// screen captures) is a CFFile too.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/Archive.h"
#include "platform/base/Collections.h"
#include "project/DeviceInfo.h"
#include "project/RecordArena.h"

// File types derived from a 12-character flash name. Other parts of the
// program switch on these numbers; 11 and 18 are recognised by viewers only.
enum FlashFileType : int {
  kFileUntyped = 0,
  kFilePage = 3,
  kFilePassword = 4,
  kFilePassFilter = 6,
  kFileBitmap = 8,
  kFileFont = 9,
  kFileFontList = 10,
  kFileDmxSceneIndex = 12,
  kFileDmxSceneData = 13,
  kFileDmxSceneNames = 14,
  kFileDimmer = 16,
  kFileIrComponents = 17,
  kFileIrModels = 19,
  kFileAreaNames = 20,
  kFileChannelNames = 21,
  kFilePresetNames = 22,
  kFileEventNames = 23,
};

constexpr int kFlashNameMax = 12;
constexpr int kFileTextMax = 255;
constexpr DWORD kDefaultMaxFileLength = 0x20000;

// The length of the leading run of printable characters (0x20..0x7E) when it
// is 2..12 long, else 0.
int IsValidFlashName(const char* name);
bool IsValidBoardIndex(int board);
// The type a name gives (0 for names that are not exactly 12 characters).
int FlashFileTypeOfName(const char* name);

// A file's data bytes as CFFile::Data gives them: read in place, or copied
// into a vector where one is wanted.
class FileBytes {
 public:
  FileBytes(const BYTE* data, std::size_t size) : m_data(data), m_size(size) {}
  const BYTE* data() const { return m_data; }
  std::size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  const BYTE* begin() const { return m_data; }
  const BYTE* end() const { return m_data + m_size; }
  const BYTE& operator[](std::size_t i) const { return m_data[i]; }
  const BYTE& front() const { return m_data[0]; }
  const BYTE& back() const { return m_data[m_size - 1]; }
  operator std::vector<BYTE>() const { return std::vector<BYTE>(begin(), end()); }
  friend bool operator==(const FileBytes& a, const FileBytes& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }
  friend bool operator==(const FileBytes& a, const std::vector<BYTE>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  const BYTE* m_data;
  std::size_t m_size;
};

class CFFile : public CObject {
  DECLARE_DYNAMIC(CFFile)
 public:
  // A project read makes tens of thousands of files; they take their memory
  // where the read says (RecordArenaScope).
  static void* operator new(std::size_t bytes) { return record_arena::Allocate(bytes); }
  static void operator delete(void* memory) noexcept { record_arena::Free(memory); }

  CFFile() = default;
  ~CFFile() override = default;
  CFFile(const CFFile&) = delete;
  CFFile& operator=(const CFFile&) = delete;

  // Accepted when IsValidFlashName(name) equals length; an invalid name with
  // length 0 clears the name. The cached type is forgotten in every case.
  bool SetName(const char* name, int length);
  bool SetName(const char* name);  // length taken from the name
  // Copies the name and its terminator into buffer (13 bytes); returns its length.
  int GetName(char* buffer) const;
  CString GetName() const { return CString(m_name); }
  int GetFileType() const;

  bool SetDevice(int code, int box);
  bool GetDevice(int* code, int* box) const;
  bool SetDeviceInfo(const CDeviceInfo& info);
  bool GetDeviceInfo(CDeviceInfo& info) const;
  // The same through pointers, as the editors call them; false for null.
  bool SetDeviceInfo(const CDeviceInfo* info) { return info && SetDeviceInfo(*info); }
  bool GetDeviceInfo(CDeviceInfo* info) const { return info && GetDeviceInfo(*info); }
  const CDeviceInfo& DeviceInfo() const;

  bool SetBoard(int board);  // 0..7
  int GetBoard() const { return m_board; }
  // Always succeeds; callers carrying large images raise it.
  bool SetMaxLength(DWORD length) {
    m_maxLength = length;
    return true;
  }
  DWORD GetMaxLength() const { return m_maxLength; }

  // Replaces the data with a copy. Refuses null or empty data, and data at or
  // above the maximum length (with a message box naming the file).
  bool SetData(const BYTE* data, DWORD length);
  // Stores a pointer to the data (owned by the file) and returns its length; 0 without data.
  DWORD GetData(const BYTE** data) const;
  DWORD GetData(BYTE** data);
  DWORD GetDataLength() const { return static_cast<DWORD>(DataLength()); }
  FileBytes Data() const { return FileBytes(DataBytes(), DataLength()); }

  // The flag the project file stores and the device tree shows. Whether the
  // copy holds edits is told by the bytes (DiffersFromDevice), not by it.
  void SetModified(bool modified) { m_modified = modified; }
  bool IsModified() const { return m_modified; }

  // Whether the data are other than the bytes last read from the device or
  // confirmed written to it, or those the program made the copy with; true
  // for any other copy the device was never known to hold. Decided by the
  // bytes, so no editor has to say that it changed them.
  bool DiffersFromDevice() const;
  // The device holds the data as they are now: they were read from it, or a
  // write of them was confirmed.
  void SetDeviceBaseline();
  // The device holds these bytes (a confirmed write; the data may have changed since).
  void SetDeviceBaseline(const FileBytes& onDevice);
  // The program made the data (a new device's default files): nobody has
  // changed them, so they count as what the device holds until they change.
  void SetMadeBaseline() { SetDeviceBaseline(); }
  // A write of part of an image was confirmed: the device holds written at
  // start. Where the data hold the same bytes they no longer count as edited;
  // nothing else changes, and nothing at all when the rest of the device's
  // bytes is not known or the part lies beyond them.
  void SetDeviceRange(std::size_t start, const FileBytes& written);
  // A copy that takes older's place in the project, without device bytes of
  // its own, is compared with what older knew of the device.
  void InheritDeviceBaseline(CFFile& older);

  bool SetText(const char* text, int length);
  // Copies the text and its terminator into buffer (256 bytes); returns its length.
  int GetText(char* buffer) const;
  CString GetText() const { return CString(m_text ? m_text.get() : ""); }

  int GetReserved() const { return m_reserved; }

  static bool Copy(const CFFile* source, CFFile* destination, bool withData);
  bool CopyFrom(const CFFile* source, bool withData) { return Copy(source, this, withData); }

  // The project-file record for the given project-file version (1..6).
  // Reading replaces the whole record or, on a malformed record, throws the
  // archive error and leaves the file as it was.
  void Serialize(CArchive& ar, int version);
  using CObject::Serialize;

 private:
  friend class CFFiles;  // reads the names of the files it loads

  mutable int m_type = 0;
  int m_reserved = 0;
  int m_board = 0;
  DWORD m_maxLength = kDefaultMaxFileLength;
  bool m_modified = false;
  // What is known of the device's bytes: nothing, that they are the data as
  // they are now, or the copy held in m_deviceBytes. The device's bytes are
  // copied only when the data are about to change.
  enum class DeviceBytes : unsigned char { kUnknown, kData, kHeld };
  DeviceBytes m_deviceState = DeviceBytes::kUnknown;
  char m_name[kFlashNameMax + 1] = {};
  // The identity, shared with the other files of a device read from a
  // project and copied before it changes; null for an empty one.
  std::shared_ptr<CDeviceInfo> m_info;
  // The data: the file's own, or (as read from a project file) where they
  // lie in the project file's bytes, which m_source keeps; the first change
  // makes them the file's own.
  std::vector<BYTE, RecordAllocator<BYTE>> m_data;
  const BYTE* m_inPlace = nullptr;
  DWORD m_inPlaceLength = 0;
  std::shared_ptr<const void> m_source;
  // Null for an empty text (most files have none).
  std::unique_ptr<char[]> m_text;
  std::unique_ptr<std::vector<BYTE>> m_deviceBytes;

  const BYTE* DataBytes() const { return m_source ? m_inPlace : m_data.data(); }
  std::size_t DataLength() const { return m_source ? m_inPlaceLength : m_data.size(); }
  // Makes data read in place the file's own, before they change.
  void OwnData();
  // The identity, the file's alone, to be changed.
  CDeviceInfo& OwnInfo();
  // Called before the data change: device bytes that are the data are kept apart.
  void KeepDeviceBytes();
  // Keeps a copy of the device's bytes; without room for it the copy counts as edited.
  void HoldDeviceBytes(const FileBytes& onDevice);
};

// An ordered, owning list of flash files, unique by name.
class CFFiles : public CObject {
  DECLARE_SERIAL(CFFiles)
 public:
  CFFiles() = default;
  ~CFFiles() override;
  CFFiles(const CFFiles&) = delete;
  CFFiles& operator=(const CFFiles&) = delete;

  INT_PTR GetSize() const;
  INT_PTR GetCount() const { return GetSize(); }
  CFFile* GetFile(INT_PTR index) const;
  bool FindByName(const char* name, int* index) const;
  bool FindMatching(const CFFile* probe, int* index) const;
  // Takes ownership on success; on refusal (null, no name, a duplicate name) the caller keeps the file.
  bool AddFile(CFFile* file);
  // Removes the file at index from the list and hands it to the caller.
  CFFile* RemoveAt(INT_PTR index);
  // Appends every file of from, in order, as AddFile would; a file it
  // refuses stays with from. Into an empty list the files move in one step.
  void TakeAll(CFFiles& from);
  // Deletes every file.
  void RemoveAll();

  // On a malformed list the archive error is thrown and the list is unchanged.
  void Serialize(CArchive& ar, int version) { Serialize(ar, version, nullptr); }
  // Loading, each file read is given a copy of owner when there is one (a
  // device gives its files its identity).
  void Serialize(CArchive& ar, int version, const CDeviceInfo* owner);
  // The same, the files sharing the owner's identity (a copy of it, never changed in place).
  void Serialize(CArchive& ar, int version, const std::shared_ptr<CDeviceInfo>& owner);
  using CObject::Serialize;

 private:
  // Files read from a project file's mapped bytes that nobody has asked for
  // yet: their records were read and checked, and are made into files the
  // first time the list is used, so that opening a project builds what is
  // shown rather than every file it holds.
  struct Unread;
  // Makes the unread files, if any. Lists are read from any thread.
  void Ready() const {
    if (m_unread.load(std::memory_order_acquire)) MakeUnread();
  }
  void MakeUnread() const;
  void DropUnread();

  mutable CArray<CFFile*> m_files;
  mutable std::atomic<Unread*> m_unread{nullptr};
  INT_PTR m_unreadCount = 0;  // the files still unread will make
  mutable std::mutex m_making;
};
