#include "project/DeviceData.h"

#include <cstring>
#include <memory>
#include <vector>

#include "project/DeviceTypeName.h"
#include "project/TransferKeywords.h"

IMPLEMENT_SERIAL(CDeviceData, CObject, 1)
IMPLEMENT_SERIAL(CDeviceDataCol, CObject, 1)

namespace {

constexpr BYTE kVarnet2Start = 0xAC;
constexpr BYTE kVarnet1SignOnStart = 0x5C;
constexpr BYTE kIdentityReply = 0x81;

int Be16(const BYTE* p) { return (p[0] << 8) | p[1]; }

// Applies a value to the device, its flash files and its first EEPROM image.
template <class Apply>
void ForEachIdentity(CDeviceInfo& own, CFFiles& files, CFFiles& eeprom, Apply apply) {
  apply(own);
  auto update = [&](CFFile* f) {
    if (!f) return;
    CDeviceInfo info;
    f->GetDeviceInfo(info);
    apply(info);
    f->SetDeviceInfo(info);
  };
  for (INT_PTR i = 0; i < files.GetCount(); ++i) update(files.GetFile(i));
  update(eeprom.GetFile(0));
}

}  // namespace

bool CDeviceData::SetName(const char* text, int length) {
  if (!text) return false;
  size_t n = length > 0 ? strnlen(text, static_cast<size_t>(length < kMaxName ? length : kMaxName)) : 0;
  std::memcpy(m_szName, text, n);
  m_szName[n] = '\0';
  m_nNameLength = static_cast<int>(n);
  return true;
}

int CDeviceData::GetName(char* buffer) const {
  if (!buffer || m_nNameLength == 0) return 0;
  std::memcpy(buffer, m_szName, static_cast<size_t>(m_nNameLength) + 1);
  return m_nNameLength;
}

bool CDeviceData::SetDevice(int code, int box, int version) {
  if (code < 0 || code > 255 || box < 0 || box > 65535) return false;
  m_info.m_nDeviceCode = code;
  m_info.m_nBox = box;
  m_info.SetVersion(version, 0);
  return true;
}

void CDeviceData::GetDevice(int* code, int* box) const {
  if (code) *code = m_info.m_nDeviceCode;
  if (box) *box = m_info.m_nBox;
}

CFFile* CDeviceData::FindEepromFile(int board) const {
  if (board < 0 || board > 4) return nullptr;
  for (INT_PTR i = 0; i < m_eeprom.GetCount(); ++i) {
    CFFile* f = m_eeprom.GetFile(i);
    if (f && f->GetBoard() == board) return f;
  }
  return nullptr;
}

bool CDeviceData::HasEepromData(int board) const {
  CFFile* f = FindEepromFile(board);
  return f && f->GetDataLength() > 0;
}

bool CDeviceData::AddEepromFile(CFFile* image) {
  if (!image) return false;
  int board = image->GetBoard();
  if (board < 0 || board > 4) return false;
  if (board > 0) {
    char name[kFlashNameMax + 1];
    std::snprintf(name, sizeof name, "%s%d", kKeywordReadEE, board);
    image->SetName(name, static_cast<int>(std::strlen(name)));
  }
  // Take the old image out first so the new one may carry its name, and put
  // it back if the list refuses the new one: an image is never lost here.
  CFFile* old = nullptr;
  INT_PTR oldIndex = -1;
  for (INT_PTR i = 0; i < m_eeprom.GetCount(); ++i) {
    if (m_eeprom.GetFile(i)->GetBoard() == board) {
      oldIndex = i;
      break;
    }
  }
  if (oldIndex >= 0) old = m_eeprom.RemoveAt(oldIndex);
  if (!m_eeprom.AddFile(image)) {
    if (old) {
      // Back into its place, keeping the list order.
      std::vector<CFFile*> rest;
      while (m_eeprom.GetCount() > oldIndex) rest.push_back(m_eeprom.RemoveAt(oldIndex));
      m_eeprom.AddFile(old);
      for (CFFile* f : rest) m_eeprom.AddFile(f);
    }
    return false;
  }
  // A changed copy of the image is compared with what the device holds, as the old one was.
  if (old) image->InheritDeviceBaseline(*old);
  delete old;
  return true;
}

void CDeviceData::SetMainBoardValue(void (CDeviceInfo::*set)(int, int), int value) {
  ForEachIdentity(m_info, m_files, m_eeprom, [&](CDeviceInfo& info) { (info.*set)(value, 0); });
}

bool CDeviceData::UpdateFromPacket(const BYTE* packet, size_t size) {
  if (!packet || size < 8) return false;

  if (packet[0] == kVarnet1SignOnStart) {
    // Varnet1 sign-on: code, box, 0, version (MSB first), bits 0-6 of byte 6 clear.
    if (packet[1] != m_info.m_nDeviceCode || packet[2] != m_info.m_nBox) return false;
    if (packet[3] != 0 || (packet[6] & 0x7F) != 0) return false;
    SetMainBoardValue(&CDeviceInfo::SetVersion, Be16(packet + 4));
    return true;
  }

  if (packet[0] != kVarnet2Start) return false;
  int n = packet[1];
  if (n < 2 || n > 31) return false;
  size_t length = 4 * static_cast<size_t>(n) + 4;
  if (length > size) return false;
  if (packet[2] != kIdentityReply || packet[3] != m_info.m_nDeviceCode || Be16(packet + 4) != m_info.m_nBox)
    return false;
  // Values come only from body bytes; the last body byte is 4n+1, the two
  // after it are the checksums.
  size_t lastBody = 4 * static_cast<size_t>(n) + 1;
  if (lastBody < 10) return false;  // item and kind byte must be body bytes
  BYTE item = packet[9];
  BYTE kind = packet[10];
  bool taken = false;
  if ((item == 0 || item == 1) && kind == 0) {
    if (lastBody >= 13) {
      SetMainBoardValue(&CDeviceInfo::SetHardwareId, packet[11]);
      SetMainBoardValue(&CDeviceInfo::SetVersion, Be16(packet + 12));
      taken = true;
    }
    if (lastBody >= 15) {
      SetMainBoardValue(&CDeviceInfo::SetMaxRxLength, 4 * packet[14] + 4);
      SetMainBoardValue(&CDeviceInfo::SetMaxTxLength, 4 * packet[15] + 4);
    }
  } else if (item == 6 && kind == 6) {
    if (lastBody >= 13) {
      SetMainBoardValue(&CDeviceInfo::SetBuild, Be16(packet + 12));
      taken = true;
    }
  }
  return taken;
}

void CDeviceData::Serialize(CArchive& ar, int version) {
  if (ar.IsStoring()) {
    ar << GetDeviceTypeNameString(m_info.m_nDeviceCode, 1, m_info.m_nBox);
    ar << CString(m_szName, m_nNameLength);
    m_info.Serialize(ar, version);
    m_directory.Serialize(ar, version);
    m_files.Serialize(ar, version);
    m_eeprom.Serialize(ar, version);
    return;
  }

  CString typeCaption;
  ar >> typeCaption;  // written for people reading the file; not used
  CString name;
  ar >> name;
  CDeviceInfo info(m_info);  // records before version 6 keep the board values
  info.Serialize(ar, version);
  // No device answers to another code or box.
  if (info.m_nDeviceCode < 1 || info.m_nDeviceCode > 255 || info.m_nBox < 0 || info.m_nBox > 0xFFFF) {
    CString detail;
    detail.Format("a device has the code %d and box %d; codes are 1..255 and boxes 0..65535", info.m_nDeviceCode,
                  info.m_nBox);
    ar.ThrowError(CArchiveException::badIndex, detail);
  }
  CFlashDirectory directory;
  directory.Serialize(ar, version);
  // Every file and image takes the device's whole identity, whatever its own
  // record held: one copy of it, which they share until one of them changes.
  const auto shared = std::allocate_shared<CDeviceInfo>(RecordAllocator<CDeviceInfo>(), info);
  CFFiles files;
  files.Serialize(ar, version, shared);
  CFFiles eeprom;
  eeprom.Serialize(ar, version, shared);

  // Everything was read: take it.
  if (name.GetLength() <= kMaxName) {
    SetName(name.GetString(), name.GetLength());
  } else {
    SetName("", 0);
  }
  m_info.Copy(&info);
  m_directory = directory;
  m_files.RemoveAll();
  m_files.TakeAll(files);
  m_eeprom.RemoveAll();
  m_eeprom.TakeAll(eeprom);
}

CDeviceDataCol::~CDeviceDataCol() { RemoveAll(); }

bool CDeviceDataCol::Add(CDeviceData* device) {
  if (!device) return false;
  m_devices.Add(device);
  return true;
}

CDeviceData* CDeviceDataCol::GetDevice(INT_PTR index) const {
  return index >= 0 && index < m_devices.GetSize() ? m_devices[index] : nullptr;
}

bool CDeviceDataCol::FindDevice(int code, int box, int* index) const {
  for (INT_PTR i = 0; i < m_devices.GetSize(); ++i) {
    int c = 0, b = 0;
    m_devices[i]->GetDevice(&c, &b);
    if (c == code && b == box) {
      if (index) *index = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

CDeviceData* CDeviceDataCol::RemoveAt(INT_PTR index) {
  if (index < 0 || index >= m_devices.GetSize()) return nullptr;
  CDeviceData* device = m_devices[index];
  m_devices.RemoveAt(index);
  return device;
}

void CDeviceDataCol::RemoveAll() {
  for (CDeviceData* d : m_devices) delete d;
  m_devices.RemoveAll();
}

void CDeviceDataCol::OnPacket(const BYTE* packet, size_t size) {
  if (!packet || size < 8) return;
  int code = 0, box = 0;
  if (packet[0] == kVarnet2Start && packet[1] >= 2 && packet[1] <= 31) {
    code = packet[3];
    box = Be16(packet + 4);
  } else if (packet[0] == kVarnet1SignOnStart) {
    code = packet[1];
    box = packet[2];
  } else {
    return;
  }
  int index = -1;
  if (FindDevice(code, box, &index)) m_devices[index]->UpdateFromPacket(packet, size);
}

void CDeviceDataCol::Serialize(CArchive& ar, int version) {
  if (ar.IsStoring()) {
    ar << CString::Formatted("Number of devices=%d", static_cast<int>(m_devices.GetSize()));
    ar << static_cast<int>(m_devices.GetSize());
    for (CDeviceData* d : m_devices) d->Serialize(ar, version);
    return;
  }

  CString caption;
  ar >> caption;  // not used
  UINT count = 0;
  ar >> count;
  // The smallest device record: two empty texts, an identity of code and box,
  // and three empty counts.
  ar.CheckCount(count, 22, "devices");
  std::vector<std::unique_ptr<CDeviceData>> read;
  for (UINT i = 0; i < count; ++i) {
    read.push_back(std::make_unique<CDeviceData>());
    read.back()->Serialize(ar, version);
  }
  for (auto& d : read) Add(d.release());
}
