// The four name files of a touch panel (areas, channels, presets, events):
// a 16-bit count, 8-byte index records and the packed texts, big-endian.
#pragma once

#include "platform/base/Collections.h"
#include "platform/base/Object.h"
#include "project/DeviceInfo.h"
#include "project/FFile.h"

// The flash file name of a kind 1..4, null for any other kind.
const char* NamesFileName(int kind);

// The whole file against its layout: every record inside the file, each text
// where the one before it ends, 1..63 bytes with its only NUL last, and the
// file ending with the last text. problem says what is wrong otherwise.
bool CheckNamesFile(const BYTE* data, size_t size, CString* problem);

class CTPName : public CObject {
  DECLARE_DYNAMIC(CTPName)

 public:
  static constexpr int kMaxTextLength = 62;  // a text plus its NUL is at most 63 bytes

  CTPName(int id, int first, int second, const char* text);
  CTPName(const CTPName& other);
  CTPName& operator=(const CTPName& other) {
    Assign(other);
    return *this;
  }
  void Assign(const CTPName& other);

  int GetId() const { return m_nId; }
  int GetFirst() const { return m_nFirst; }
  void SetFirst(int first) { m_nFirst = first; }
  int GetSecond() const { return m_nSecond; }
  void SetSecond(int second) { m_nSecond = second; }
  CString GetName() const { return m_strName; }
  void SetName(const CString& text) { m_strName = text; }

 private:
  int m_nId;
  int m_nFirst;
  int m_nSecond;
  CString m_strName;
};

// The names of one file; the list owns them.
class CTPNames : public CObArray {
 public:
  CTPNames() = default;
  ~CTPNames() { RemoveAll(); }
  CTPNames(const CTPNames&) = delete;
  CTPNames& operator=(const CTPNames&) = delete;

  void RemoveAll();
  CTPName* GetName(INT_PTR index) const;
  // The first name whose first and second numbers equal the given name's.
  CTPName* FindPair(const CTPName& name) const;
  // Ascending by first number, then by second number.
  void Sort();
};

class CTPNamesFileInfo {
 public:
  explicit CTPNamesFileInfo(int kind);
  virtual ~CTPNamesFileInfo() = default;
  CTPNamesFileInfo(const CTPNamesFileInfo&) = delete;
  CTPNamesFileInfo& operator=(const CTPNamesFileInfo&) = delete;

  void Load(const CDeviceInfo& device);
  CTPName* AddName(const char* text);
  int DeleteName(int id);
  bool Write(CFFile* file);
  void Read(CFFile* file);
  void Save(bool force);

  int GetKind() const { return m_nKind; }
  bool IsLoaded() const { return m_bLoaded != 0; }
  CTPNames& GetNames() { return m_names; }
  const CDeviceInfo& GetDevice() const { return m_device; }

 private:
  CDeviceInfo m_device;
  int m_bLoaded = 0;
  int m_nKind;
  CTPNames m_names;
  int m_nIdCounter = 0;
};
