// The project's devices: each CDeviceData holds a device's name, identity,
// flash files, EEPROM images and last directory listing; CDeviceDataCol is
// the project's owning list of them.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/base/Archive.h"
#include "platform/base/Collections.h"
#include "project/DeviceInfo.h"
#include "project/FFile.h"
#include "project/FlashDirectory.h"
#include "project/RecordArena.h"

class CDeviceData : public CObject {
  DECLARE_SERIAL(CDeviceData)

 public:
  static constexpr int kMaxName = 127;

  // Made by the thousand when a project is read, beside their files.
  static void* operator new(std::size_t bytes) { return record_arena::Allocate(bytes); }
  static void operator delete(void* memory) noexcept { record_arena::Free(memory); }

  CDeviceData() = default;
  CDeviceData(const CDeviceData&) = delete;
  CDeviceData& operator=(const CDeviceData&) = delete;

  // Keeps at most 127 characters, stopping at a terminator; length 0 empties it.
  bool SetName(const char* text, int length);
  // Copies the name and its terminator (buffer of 128 bytes); 0 and nothing
  // copied when the name is empty or the buffer null.
  int GetName(char* buffer) const;
  CString GetName() const { return CString(m_szName, m_nNameLength); }

  // Code 0..255 and box 0..65535; sets them and the main-board version.
  bool SetDevice(int code, int box, int version);
  void GetDevice(int* code, int* box) const;
  int GetVersion() const { return m_info.GetVersion(0); }
  const CDeviceInfo& GetDeviceInfo() const { return m_info; }
  CDeviceInfo& GetDeviceInfo() { return m_info; }

  CFFiles* GetFlashFiles() { return &m_files; }
  const CFFiles* GetFlashFiles() const { return &m_files; }
  CFlashDirectory* GetDirectory() { return &m_directory; }
  const CFlashDirectory* GetDirectory() const { return &m_directory; }
  CFFiles* GetEepromFiles() { return &m_eeprom; }
  const CFFiles* GetEepromFiles() const { return &m_eeprom; }

  CFFile* FindEepromFile(int board) const;
  bool HasEepromData(int board) const;
  // Files an EEPROM image, replacing the image of its board. On false the
  // caller keeps the image and the old image stays.
  bool AddEepromFile(CFFile* image);

  // Load all: the next listing of the device is read file by file. A file
  // whose project copy holds edits is read only when its name is among
  // replaceEdited (the user agreed to lose those edits).
  bool GetLoadAll() const { return m_bLoadAll; }
  void SetLoadAll(bool loadAll, std::vector<CString> replaceEdited = {}) {
    m_bLoadAll = loadAll;
    m_loadAllReplaces = loadAll ? std::move(replaceEdited) : std::vector<CString>{};
  }
  const std::vector<CString>& GetLoadAllReplaces() const { return m_loadAllReplaces; }

  // Takes identity values from a reply of this device (packet holds size
  // bytes); true when the reply was one that is taken.
  bool UpdateFromPacket(const BYTE* packet, size_t size);

  // The device record. Reading replaces the device only when the whole
  // record was read; then every file and image takes the device's identity.
  using CObject::Serialize;
  void Serialize(CArchive& ar, int version);

 private:
  void SetMainBoardValue(void (CDeviceInfo::*set)(int, int), int value);

  int m_nNameLength = 0;
  char m_szName[kMaxName + 1] = {};
  CFFiles m_eeprom;
  CFlashDirectory m_directory;
  CFFiles m_files;
  CDeviceInfo m_info;
  bool m_bLoadAll = false;
  std::vector<CString> m_loadAllReplaces;
};

class CDeviceDataCol : public CObject {
  DECLARE_SERIAL(CDeviceDataCol)

 public:
  CDeviceDataCol() = default;
  ~CDeviceDataCol() override;
  CDeviceDataCol(const CDeviceDataCol&) = delete;
  CDeviceDataCol& operator=(const CDeviceDataCol&) = delete;

  bool Add(CDeviceData* device);
  INT_PTR GetCount() const { return m_devices.GetSize(); }
  INT_PTR GetSize() const { return m_devices.GetSize(); }
  CDeviceData* GetDevice(INT_PTR index) const;
  bool FindDevice(int code, int box, int* index) const;
  // Takes the device at index out of the list and hands it to the caller.
  CDeviceData* RemoveAt(INT_PTR index);
  void RemoveAll();

  // Hands a good received packet (size bytes) to the device it comes from.
  void OnPacket(const BYTE* packet, size_t size);

  // The list record. Reading appends the devices only when every record was read.
  using CObject::Serialize;
  void Serialize(CArchive& ar, int version);

 private:
  CArray<CDeviceData*> m_devices;
};
