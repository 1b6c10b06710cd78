#include "project/FFile.h"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "platform/base/MessageBox.h"

IMPLEMENT_DYNAMIC(CFFile, CObject)
IMPLEMENT_SERIAL(CFFiles, CObject, 1)

namespace {

struct TypeRule {
  const char* text;
  bool suffixOnly;  // compare characters 9-12 only
  int type;
};

// In the order the names are compared; the rules do not overlap.
constexpr TypeRule kTypeRules[] = {
    {"PAG_", true, kFilePage},
    {"BMP_", true, kFileBitmap},
    {"FNT_", true, kFileFont},
    {"FID_", true, kFileFontList},
    {"SCI_", true, kFileDmxSceneIndex},
    {"SCN_", true, kFileDmxSceneData},
    {"SNM_", true, kFileDmxSceneNames},
    {"PASSWORDDAT_", false, kFilePassword},
    {"PASSFLT0BIN_", false, kFilePassFilter},
    {"PASSFLT1BIN_", false, kFilePassFilter},
    {"DIMMER__SYS_", false, kFileDimmer},
    {"IR_MODL_IMO_", false, kFileIrModels},
    {"IR_COMP_ICP_", false, kFileIrComponents},
    {"A_NAMES_DAT_", false, kFileAreaNames},
    {"CHNAMES_DAT_", false, kFileChannelNames},
    {"P_NAMES_DAT_", false, kFilePresetNames},
    {"EVNAMES_DAT_", false, kFileEventNames},
};

bool IsPrintable(char c) { return c >= 0x20 && c <= 0x7E; }

}  // namespace

int IsValidFlashName(const char* name) {
  if (!name) return 0;
  int n = 0;
  while (n < kFlashNameMax + 1 && IsPrintable(name[n])) ++n;
  return n >= 2 && n <= kFlashNameMax ? n : 0;
}

bool IsValidBoardIndex(int board) { return board >= 0 && board <= 4; }

int FlashFileTypeOfName(const char* name) {
  if (!name || std::strlen(name) != kFlashNameMax) return kFileUntyped;
  for (const TypeRule& rule : kTypeRules) {
    if (rule.suffixOnly ? std::memcmp(name + 8, rule.text, 4) == 0 : std::strcmp(name, rule.text) == 0) {
      return rule.type;
    }
  }
  return kFileUntyped;
}

// ---------------------------------------------------------------- CFFile

bool CFFile::SetName(const char* name, int length) {
  m_type = 0;
  int valid = IsValidFlashName(name);
  if (valid != 0 && valid == length) {
    std::memcpy(m_name, name, static_cast<size_t>(length));
    m_name[length] = '\0';
    return true;
  }
  if (valid == 0 && length == 0) {
    m_name[0] = '\0';
    return true;
  }
  return false;
}

bool CFFile::SetName(const char* name) {
  return SetName(name, name ? static_cast<int>(std::strlen(name)) : 0);
}

int CFFile::GetName(char* buffer) const {
  int length = static_cast<int>(std::strlen(m_name));
  if (buffer) std::memcpy(buffer, m_name, static_cast<size_t>(length) + 1);
  return length;
}

int CFFile::GetFileType() const {
  if (m_type == 0) m_type = FlashFileTypeOfName(m_name);
  return m_type;
}

bool CFFile::SetDevice(int code, int box) {
  if (code < 0 || code > 255 || box < 0 || box > 65535) return false;
  m_info.m_nDeviceCode = code;
  m_info.m_nBox = box;
  return true;
}

bool CFFile::GetDevice(int* code, int* box) const {
  int c = m_info.m_nDeviceCode;
  int b = m_info.m_nBox;
  if (c < 0 || c > 255 || b < 0 || b > 65535) return false;
  if (code) *code = c;
  if (box) *box = b;
  return true;
}

bool CFFile::SetDeviceInfo(const CDeviceInfo& info) {
  m_info.Copy(&info);
  return true;
}

bool CFFile::GetDeviceInfo(CDeviceInfo& info) const {
  info.Copy(&m_info);
  return true;
}

bool CFFile::SetBoard(int board) {
  if (board < 0 || board > 7) return false;
  m_board = board;
  return true;
}

bool CFFile::SetData(const BYTE* data, DWORD length) {
  if (!data || length == 0) return false;
  if (length >= m_maxLength) {
    CString text;
    text.Format("File data exceeds maximum length.\n(File: %s, Max Length: %d, File Length: %d)", m_name,
                static_cast<int>(m_maxLength), static_cast<int>(length));
    AfxMessageBox(text, MB_OK);
    return false;
  }
  KeepDeviceBytes();
  try {
    m_data.assign(data, data + length);
  } catch (const std::bad_alloc&) {
    m_data.clear();
    m_data.shrink_to_fit();
    return false;
  }
  return true;
}

DWORD CFFile::GetData(const BYTE** data) const {
  if (m_data.empty()) return 0;
  if (data) *data = m_data.data();
  return static_cast<DWORD>(m_data.size());
}

DWORD CFFile::GetData(BYTE** data) {
  if (m_data.empty()) return 0;
  // The caller may write through the pointer.
  if (data) KeepDeviceBytes();
  if (data) *data = m_data.data();
  return static_cast<DWORD>(m_data.size());
}

void CFFile::KeepDeviceBytes() {
  if (m_deviceState == DeviceBytes::kData) HoldDeviceBytes(Data());
}

void CFFile::HoldDeviceBytes(const FileBytes& onDevice) {
  try {
    m_deviceBytes = std::make_unique<std::vector<BYTE>>(onDevice.begin(), onDevice.end());
    m_deviceState = DeviceBytes::kHeld;
  } catch (const std::bad_alloc&) {
    // Without room for the device's bytes the copy counts as edited: asked
    // about once too often rather than replaced unasked.
    m_deviceBytes.reset();
    m_deviceState = DeviceBytes::kUnknown;
  }
}

bool CFFile::DiffersFromDevice() const {
  switch (m_deviceState) {
    case DeviceBytes::kData:
      return false;
    case DeviceBytes::kHeld:
      return !(Data() == *m_deviceBytes);
    case DeviceBytes::kUnknown:
      break;
  }
  return true;
}

void CFFile::SetDeviceBaseline() {
  m_deviceBytes.reset();
  m_deviceState = DeviceBytes::kData;
}

void CFFile::SetDeviceBaseline(const FileBytes& onDevice) {
  if (Data() == onDevice) {
    SetDeviceBaseline();
    return;
  }
  HoldDeviceBytes(onDevice);
}

void CFFile::InheritDeviceBaseline(CFFile& older) {
  if (&older == this || m_deviceState != DeviceBytes::kUnknown) return;
  switch (older.m_deviceState) {
    case DeviceBytes::kUnknown:
      return;
    case DeviceBytes::kData:
      SetDeviceBaseline(older.Data());
      return;
    case DeviceBytes::kHeld:
      if (Data() == *older.m_deviceBytes) {
        SetDeviceBaseline();
      } else {
        m_deviceBytes = std::move(older.m_deviceBytes);
        m_deviceState = DeviceBytes::kHeld;
      }
      older.m_deviceBytes.reset();
      older.m_deviceState = DeviceBytes::kUnknown;
      return;
  }
}

bool CFFile::SetText(const char* text, int length) {
  if (!text) return false;
  if (length == 0) {
    m_text[0] = '\0';
    return true;
  }
  if (length < 0 || length > kFileTextMax) return false;
  // The text is taken up to its terminator, at most length characters.
  size_t n = strnlen(text, static_cast<size_t>(length));
  std::memcpy(m_text, text, n);
  m_text[n] = '\0';
  return true;
}

int CFFile::GetText(char* buffer) const {
  int length = static_cast<int>(std::strlen(m_text));
  if (buffer) std::memcpy(buffer, m_text, static_cast<size_t>(length) + 1);
  return length;
}

bool CFFile::Copy(const CFFile* source, CFFile* destination, bool withData) {
  if (!source || !destination || source->m_name[0] == '\0') return false;
  if (source == destination) return true;
  destination->SetName(source->m_name);
  int code = 0, box = 0;
  destination->m_info.Copy(&source->m_info);
  if (source->GetDevice(&code, &box)) destination->SetDevice(code, box);
  destination->SetBoard(source->m_board);
  destination->m_maxLength = source->m_maxLength;
  destination->m_modified = source->m_modified;
  if (withData && !source->m_data.empty()) {
    destination->SetData(source->m_data.data(), static_cast<DWORD>(source->m_data.size()));
  }
  return true;
}

void CFFile::Serialize(CArchive& ar, int version) {
  if (version < 1 || version > 6) ar.ThrowError(CArchiveException::badSchema, "flash file record version");
  if (ar.IsStoring()) {
    if (version < 6) m_info.Serialize(ar, version);
    DWORD nameLength = static_cast<DWORD>(std::strlen(m_name));
    DWORD textLength = static_cast<DWORD>(std::strlen(m_text));
    ar << nameLength << textLength << static_cast<DWORD>(m_data.size());
    if (nameLength) ar.Write(m_name, nameLength + 1);
    if (textLength) ar.Write(m_text, textLength + 1);
    if (!m_data.empty()) ar.Write(m_data.data(), static_cast<UINT>(m_data.size()));
    if (version == 1 && !m_data.empty()) ar << static_cast<BYTE>(0);
    if (version >= 3) ar << m_board << m_reserved;
    // The flag stored is whether the copy holds edits its device lacks, so
    // that a reopened project asks about the same copies, and about no copy
    // only marked (a settings sheet closed without a change marks the image).
    if (version >= 4) ar << static_cast<DWORD>(!m_data.empty() && DiffersFromDevice() ? 1 : 0);
    return;
  }

  // Everything is read into locals first: a malformed record leaves the file as it was.
  // Records from version 6 on carry no identity of their own.
  std::unique_ptr<CDeviceInfo> info;
  if (version < 6) {
    info = std::make_unique<CDeviceInfo>();
    info->Copy(&m_info);
    info->Serialize(ar, version);
  }
  DWORD nameLength = 0, textLength = 0, dataLength = 0;
  ar >> nameLength >> textLength >> dataLength;
  if (nameLength > kFlashNameMax) ar.ThrowError(CArchiveException::badIndex, "flash file name too long");
  if (textLength > kFileTextMax) ar.ThrowError(CArchiveException::badIndex, "flash file text too long");
  char name[kFlashNameMax + 1] = {};
  char text[kFileTextMax + 1];
  text[0] = '\0';
  if (nameLength) {
    ar.ReadExact(name, nameLength + 1);
    name[nameLength] = '\0';
  }
  if (textLength) {
    ar.ReadExact(text, textLength + 1);
    text[textLength] = '\0';
  }
  ar.CheckCount(dataLength, 1, "flash file data longer than the file");
  std::vector<BYTE, RecordAllocator<BYTE>> data(dataLength);
  if (dataLength) ar.ReadExact(data.data(), dataLength);
  if (version == 1 && dataLength) {
    BYTE skipped = 0;
    ar >> skipped;
  }
  int board = 0, reserved = 0;
  if (version >= 3) ar >> board >> reserved;
  bool modified = m_modified;
  if (version >= 4) {
    DWORD flag = 0;
    ar >> flag;
    modified = (flag & 1) != 0;
  }

  if (board < 0 || board > 7) ar.ThrowError(CArchiveException::badIndex, "flash file board outside 0..7");
  // A stored name must be a name the file can hold: printable, and as long as recorded.
  if (nameLength && IsValidFlashName(name) != static_cast<int>(nameLength)) {
    ar.ThrowError(CArchiveException::badIndex, "flash file name not valid");
  }
  if (info) m_info.Copy(info.get());
  std::memcpy(m_name, name, sizeof m_name);
  m_type = 0;
  std::memcpy(m_text, text, textLength + 1);
  // Stored data is taken as it is; the maximum grows to hold it rather than lose it.
  m_data = std::move(data);
  if (m_data.size() >= m_maxLength) m_maxLength = static_cast<DWORD>(m_data.size()) + 1;
  m_board = board;
  m_reserved = reserved;
  m_modified = modified;
  // A copy saved unmarked is taken as what its device holds; one saved
  // marked holds edits until it is read from or written to the device.
  m_deviceBytes.reset();
  m_deviceState = modified ? DeviceBytes::kUnknown : DeviceBytes::kData;
}

// ---------------------------------------------------------------- CFFiles

CFFiles::~CFFiles() { RemoveAll(); }

CFFile* CFFiles::GetFile(INT_PTR index) const {
  if (index < 0 || index >= m_files.GetSize()) return nullptr;
  return m_files[index];
}

bool CFFiles::FindByName(const char* name, int* index) const {
  if (m_files.IsEmpty() || !name || IsValidFlashName(name) == 0) return false;
  for (INT_PTR i = 0; i < m_files.GetSize(); ++i) {
    if (m_files[i]->GetName() == name) {
      if (index) *index = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

bool CFFiles::FindMatching(const CFFile* probe, int* index) const {
  if (m_files.IsEmpty() || !probe) return false;
  CString name = probe->GetName();
  if (IsValidFlashName(name) == 0) return false;
  int code = -1, box = -1;
  probe->GetDevice(&code, &box);
  for (INT_PTR i = 0; i < m_files.GetSize(); ++i) {
    const CFFile* f = m_files[i];
    int c = -2, b = -2;
    f->GetDevice(&c, &b);
    if (f->GetName() == name && c == code && b == box && f->GetBoard() == probe->GetBoard()) {
      if (index) *index = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

bool CFFiles::AddFile(CFFile* file) {
  char name[kFlashNameMax + 1];
  if (!file || file->GetName(name) == 0) return false;
  char other[kFlashNameMax + 1];
  for (CFFile* f : m_files) {
    f->GetName(other);
    if (std::strcmp(other, name) == 0) return false;
  }
  m_files.Add(file);
  return true;
}

void CFFiles::TakeAll(CFFiles& from) {
  if (m_files.IsEmpty()) {
    // Its names are unique already: every way into a list refuses a second one.
    m_files.Items().swap(from.m_files.Items());
    return;
  }
  std::vector<bool> taken(static_cast<size_t>(from.GetCount()));
  for (INT_PTR i = 0; i < from.GetCount(); ++i) taken[static_cast<size_t>(i)] = AddFile(from.GetFile(i));
  for (INT_PTR i = from.GetCount() - 1; i >= 0; --i)
    if (taken[static_cast<size_t>(i)]) from.RemoveAt(i);
}

CFFile* CFFiles::RemoveAt(INT_PTR index) {
  if (index < 0 || index >= m_files.GetSize()) return nullptr;
  CFFile* f = m_files[index];
  m_files.RemoveAt(index);
  return f;
}

void CFFiles::RemoveAll() {
  for (CFFile* f : m_files) delete f;
  m_files.RemoveAll();
}

void CFFiles::Serialize(CArchive& ar, int version, const CDeviceInfo* owner) {
  if (ar.IsStoring()) {
    ar << static_cast<DWORD>(m_files.GetSize());
    for (CFFile* f : m_files) f->Serialize(ar, version);
    return;
  }
  DWORD count = 0;
  ar >> count;
  // Every record takes at least its three lengths.
  ar.CheckCount(count, 12, "too many flash files");
  CFFiles loaded;
  std::vector<CFFile*>& files = loaded.m_files.Items();
  files.reserve(count);
  for (DWORD i = 0; i < count; ++i) {
    auto file = std::make_unique<CFFile>();
    file->Serialize(ar, version);
    // Records without a name are discarded, as AddFile refuses them.
    if (file->m_name[0] == '\0') continue;
    if (owner) file->m_info.Copy(owner);
    files.push_back(file.release());
  }
  // So are names read before, as AddFile refuses them: the first of a name
  // stays. Sorted by name and then by place, the repeats of a name follow
  // their first.
  if (files.size() > 1) {
    struct Key {
      std::uint64_t head = 0, tail = 0;  // the name, zero-padded
      std::size_t at = 0;
      auto operator<=>(const Key&) const = default;
    };
    std::vector<Key> keys(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
      char padded[16] = {};
      std::memcpy(padded, files[i]->m_name, strnlen(files[i]->m_name, kFlashNameMax));
      std::memcpy(&keys[i].head, padded, 8);
      std::memcpy(&keys[i].tail, padded + 8, 8);
      keys[i].at = i;
    }
    std::sort(keys.begin(), keys.end());
    std::vector<bool> repeat(files.size());
    bool any = false;
    for (std::size_t k = 1; k < keys.size(); ++k) {
      if (keys[k].head == keys[k - 1].head && keys[k].tail == keys[k - 1].tail) repeat[keys[k].at] = any = true;
    }
    if (any) {
      std::size_t kept = 0;
      for (std::size_t i = 0; i < files.size(); ++i) {
        if (repeat[i]) {
          delete files[i];
        } else {
          files[kept++] = files[i];
        }
      }
      files.resize(kept);
    }
  }
  RemoveAll();
  m_files.Items().swap(files);
}
