#include "project/FFile.h"

#include <algorithm>
#include <cctype>
#include <compare>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "platform/base/MessageBox.h"
#include "project/DeviceTypeName.h"
#include "project/EditedCopies.h"
#include "project/TransferKeywords.h"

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

const CDeviceInfo& CFFile::DeviceInfo() const {
  static const CDeviceInfo kNone;
  return m_info ? *m_info : kNone;
}

CDeviceInfo& CFFile::OwnInfo() {
  if (!m_info) {
    m_info = std::allocate_shared<CDeviceInfo>(RecordAllocator<CDeviceInfo>());
  } else if (m_info.use_count() > 1) {
    m_info = std::allocate_shared<CDeviceInfo>(RecordAllocator<CDeviceInfo>(), *m_info);
  }
  return *m_info;
}

bool CFFile::SetDevice(int code, int box) {
  if (code < 0 || code > 255 || box < 0 || box > 65535) return false;
  CDeviceInfo& info = OwnInfo();
  info.m_nDeviceCode = code;
  info.m_nBox = box;
  return true;
}

bool CFFile::GetDevice(int* code, int* box) const {
  int c = DeviceInfo().m_nDeviceCode;
  int b = DeviceInfo().m_nBox;
  if (c < 0 || c > 255 || b < 0 || b > 65535) return false;
  if (code) *code = c;
  if (box) *box = b;
  return true;
}

bool CFFile::SetDeviceInfo(const CDeviceInfo& info) {
  m_info = std::allocate_shared<CDeviceInfo>(RecordAllocator<CDeviceInfo>(), info);
  return true;
}

bool CFFile::GetDeviceInfo(CDeviceInfo& info) const {
  info.Copy(&DeviceInfo());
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
    // The data may be the bytes read in place: copied before they are let go.
    m_data.assign(data, data + length);
  } catch (const std::bad_alloc&) {
    m_data.clear();
    m_data.shrink_to_fit();
    length = 0;
  }
  m_source.reset();
  m_inPlace = nullptr;
  m_inPlaceLength = 0;
  return length != 0;
}

DWORD CFFile::GetData(const BYTE** data) const {
  if (DataLength() == 0) return 0;
  if (data) *data = DataBytes();
  return static_cast<DWORD>(DataLength());
}

DWORD CFFile::GetData(BYTE** data) {
  if (DataLength() == 0) return 0;
  // The caller may write through the pointer.
  if (data) {
    KeepDeviceBytes();
    OwnData();
    *data = m_data.data();
  }
  return static_cast<DWORD>(DataLength());
}

void CFFile::OwnData() {
  if (!m_source) return;
  m_data.assign(m_inPlace, m_inPlace + m_inPlaceLength);
  m_source.reset();
  m_inPlace = nullptr;
  m_inPlaceLength = 0;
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

void CFFile::SetDeviceRange(std::size_t start, const FileBytes& written) {
  if (m_deviceState == DeviceBytes::kUnknown || written.size() == 0) return;
  const std::size_t known = m_deviceState == DeviceBytes::kData ? DataLength() : m_deviceBytes->size();
  if (start > known || written.size() > known - start) return;
  std::vector<BYTE> onDevice;
  try {
    if (m_deviceState == DeviceBytes::kData) {
      onDevice.assign(Data().begin(), Data().end());
    } else {
      onDevice = *m_deviceBytes;
    }
  } catch (const std::bad_alloc&) {
    return;
  }
  // Only where the copy holds what was written does the record change: there
  // the device has the copy's bytes. Elsewhere the copy stays compared with
  // what it was, so a write of the device's own (a code it learnt) makes no
  // copy count as edited.
  const FileBytes data = Data();
  for (std::size_t i = 0; i < written.size(); ++i) {
    const std::size_t at = start + i;
    if (at < data.size() && data[at] == written[i]) onDevice[at] = written[i];
  }
  SetDeviceBaseline(FileBytes(onDevice.data(), onDevice.size()));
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
    m_text.reset();
    return true;
  }
  if (length < 0 || length > kFileTextMax) return false;
  // The text is taken up to its terminator, at most length characters.
  size_t n = strnlen(text, static_cast<size_t>(length));
  if (n == 0) {
    m_text.reset();
    return true;
  }
  auto copy = std::make_unique<char[]>(n + 1);
  std::memcpy(copy.get(), text, n);
  copy[n] = '\0';
  m_text = std::move(copy);
  return true;
}

int CFFile::GetText(char* buffer) const {
  const char* text = m_text ? m_text.get() : "";
  int length = static_cast<int>(std::strlen(text));
  if (buffer) std::memcpy(buffer, text, static_cast<size_t>(length) + 1);
  return length;
}

bool CFFile::Copy(const CFFile* source, CFFile* destination, bool withData) {
  if (!source || !destination || source->m_name[0] == '\0') return false;
  if (source == destination) return true;
  destination->SetName(source->m_name);
  // The identity is shared until one of the two changes it.
  destination->m_info = source->m_info;
  destination->SetBoard(source->m_board);
  destination->m_maxLength = source->m_maxLength;
  destination->m_modified = source->m_modified;
  if (withData && source->DataLength() != 0) {
    destination->SetData(source->DataBytes(), static_cast<DWORD>(source->DataLength()));
  }
  return true;
}

void CFFile::Serialize(CArchive& ar, int version) {
  if (version < 1 || version > 6) ar.ThrowError(CArchiveException::badSchema, "flash file record version");
  if (ar.IsStoring()) {
    if (version < 6) {
      // Written through a copy: storing does not change the shared identity.
      CDeviceInfo info(DeviceInfo());
      info.Serialize(ar, version);
    }
    DWORD nameLength = static_cast<DWORD>(std::strlen(m_name));
    DWORD textLength = m_text ? static_cast<DWORD>(std::strlen(m_text.get())) : 0;
    const DWORD dataLength = static_cast<DWORD>(DataLength());
    ar << nameLength << textLength << dataLength;
    if (nameLength) ar.Write(m_name, nameLength + 1);
    if (textLength) ar.Write(m_text.get(), textLength + 1);
    if (dataLength) ar.Write(DataBytes(), dataLength);
    if (version == 1 && dataLength) ar << static_cast<BYTE>(0);
    if (version >= 3) ar << m_board << m_reserved;
    // The flag stored is whether the copy holds edits its device lacks, so
    // that a reopened project asks about the same copies, and about no copy
    // only marked (a settings sheet closed without a change marks the image).
    if (version >= 4) ar << static_cast<DWORD>(dataLength && DiffersFromDevice() ? 1 : 0);
    return;
  }

  // Everything is read into locals first: a malformed record leaves the file as it was.
  // Records from version 6 on carry no identity of their own.
  std::unique_ptr<CDeviceInfo> info;
  if (version < 6) {
    info = std::make_unique<CDeviceInfo>();
    info->Copy(&DeviceInfo());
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
  // Where the archive reads a mapped file, the data stay where they lie in it.
  const BYTE* inPlace = dataLength ? ar.TakeInPlace(dataLength) : nullptr;
  std::vector<BYTE, RecordAllocator<BYTE>> data(inPlace ? 0 : dataLength);
  if (dataLength && !inPlace) ar.ReadExact(data.data(), dataLength);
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
  std::unique_ptr<char[]> textCopy;
  if (textLength && text[0] != '\0') {
    textCopy = std::make_unique<char[]>(textLength + 1);
    std::memcpy(textCopy.get(), text, textLength + 1);
  }
  if (info) m_info = std::allocate_shared<CDeviceInfo>(RecordAllocator<CDeviceInfo>(), *info);
  std::memcpy(m_name, name, sizeof m_name);
  m_type = 0;
  m_text = std::move(textCopy);
  // Stored data is taken as it is; the maximum grows to hold it rather than lose it.
  m_data = std::move(data);
  m_source = inPlace ? ar.InPlaceOwner() : nullptr;
  m_inPlace = inPlace;
  m_inPlaceLength = inPlace ? dataLength : 0;
  if (DataLength() >= m_maxLength) m_maxLength = static_cast<DWORD>(DataLength()) + 1;
  m_board = board;
  m_reserved = reserved;
  m_modified = modified;
  // A copy saved unmarked is taken as what its device holds; one saved
  // marked holds edits until it is read from or written to the device.
  m_deviceBytes.reset();
  m_deviceState = modified ? DeviceBytes::kUnknown : DeviceBytes::kData;
}

// ---------------------------------------------------------------- CFFiles

namespace {

// Bytes in memory read as a file, without a copy of them.
class ByteViewFile : public CFile {
 public:
  ByteViewFile(const BYTE* bytes, std::size_t length) : m_bytes(bytes), m_length(length) {}
  UINT Read(void* buffer, UINT count) override {
    const std::size_t n = std::min<std::size_t>(count, m_length - m_pos);
    if (n) std::memcpy(buffer, m_bytes + m_pos, n);
    m_pos += n;
    return static_cast<UINT>(n);
  }
  ULONGLONG Seek(LONGLONG offset, UINT from) override {
    const LONGLONG base = from == begin     ? 0
                          : from == current ? static_cast<LONGLONG>(m_pos)
                                            : static_cast<LONGLONG>(m_length);
    const LONGLONG to = base + offset;
    m_pos = to < 0 ? 0 : std::min(static_cast<std::size_t>(to), m_length);
    return m_pos;
  }
  ULONGLONG GetLength() const override { return m_length; }
  ULONGLONG GetPosition() const override { return m_pos; }
  void Flush() override {}
  void Close() override {}
  void Abort() override {}

 private:
  const BYTE* m_bytes;
  std::size_t m_length;
  std::size_t m_pos = 0;
};

// A name as two numbers, zero-padded: names sort and compare as keys.
struct NameKey {
  std::uint64_t head = 0, tail = 0;
  std::size_t at = 0;
  auto operator<=>(const NameKey&) const = default;
};

NameKey KeyOf(const char* name, std::size_t at) {
  NameKey key;
  char padded[16] = {};
  std::memcpy(padded, name, strnlen(name, kFlashNameMax));
  std::memcpy(&key.head, padded, 8);
  std::memcpy(&key.tail, padded + 8, 8);
  key.at = at;
  return key;
}

// The places of the names that repeat an earlier one (the first of a name
// stays, as AddFile keeps it), in order. Sorted by name and then by place,
// the repeats of a name follow their first.
std::vector<std::size_t> RepeatedNames(std::vector<NameKey>& keys) {
  std::vector<std::size_t> repeats;
  if (keys.size() < 2) return repeats;
  std::sort(keys.begin(), keys.end());
  for (std::size_t k = 1; k < keys.size(); ++k) {
    if (keys[k].head == keys[k - 1].head && keys[k].tail == keys[k - 1].tail) repeats.push_back(keys[k].at);
  }
  std::sort(repeats.begin(), repeats.end());
  return repeats;
}

}  // namespace

// The records of a list as they lie in a project file's bytes.
struct CFFiles::Unread {
  // One per list of a project read: made beside the project's records.
  static void* operator new(std::size_t bytes) { return record_arena::Allocate(bytes); }
  static void operator delete(void* memory) noexcept { record_arena::Free(memory); }

  std::shared_ptr<const void> source;  // keeps the bytes
  const BYTE* records = nullptr;       // the first record, after the list's count
  std::size_t length = 0;              // the bytes of all the records
  int version = 0;
  DWORD count = 0;                                     // records
  std::vector<DWORD, RecordAllocator<DWORD>> skipped;  // records that make no file, in order
  std::shared_ptr<CDeviceInfo> owner;
};

CFFiles::~CFFiles() { RemoveAll(); }

INT_PTR CFFiles::GetSize() const {
  // Readers on other threads may make the files meanwhile: the count of the
  // unread ones stays as it is, and the made ones are in place before the
  // unread ones are gone.
  if (m_unread.load(std::memory_order_acquire)) return m_unreadCount;
  return m_files.GetSize();
}

void CFFiles::MakeUnread() const {
  const std::lock_guard<std::mutex> lock(m_making);
  Unread* unread = m_unread.load(std::memory_order_acquire);
  if (!unread) return;
  std::vector<CFFile*> made;
  made.reserve(unread->count - unread->skipped.size());
  ByteViewFile bytes(unread->records, unread->length);
  CArchive ar(&bytes, CArchive::load | CArchive::bNoFlushOnDelete);
  ar.SetInPlaceView(unread->records, unread->length, unread->source);
  std::size_t skip = 0;
  try {
    for (DWORD i = 0; i < unread->count; ++i) {
      auto file = std::make_unique<CFFile>();
      file->Serialize(ar, unread->version);
      if (skip < unread->skipped.size() && unread->skipped[skip] == i) {
        ++skip;
        continue;
      }
      if (unread->owner) file->m_info = unread->owner;
      made.push_back(file.release());
    }
  } catch (const CException&) {
    // The records were read whole when the project was; bytes that no longer
    // read are a file changed in place meanwhile: the files made so far stay.
  }
  m_files.Items().swap(made);
  m_unread.store(nullptr, std::memory_order_release);
  delete unread;
}

void CFFiles::DropUnread() {
  const std::lock_guard<std::mutex> lock(m_making);
  delete m_unread.exchange(nullptr, std::memory_order_acq_rel);
}

CFFile* CFFiles::GetFile(INT_PTR index) const {
  Ready();
  if (index < 0 || index >= m_files.GetSize()) return nullptr;
  return m_files[index];
}

bool CFFiles::FindByName(const char* name, int* index) const {
  Ready();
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
  Ready();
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
  Ready();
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
  if (&from == this) return;
  if (m_files.IsEmpty() && !m_unread.load(std::memory_order_acquire)) {
    // Its names are unique already: every way into a list refuses a second
    // one. Files not made yet move as they are.
    m_files.Items().swap(from.m_files.Items());
    m_unreadCount = from.m_unreadCount;
    m_unread.store(from.m_unread.exchange(nullptr, std::memory_order_acq_rel), std::memory_order_release);
    return;
  }
  Ready();
  from.Ready();
  std::vector<bool> taken(static_cast<size_t>(from.GetCount()));
  for (INT_PTR i = 0; i < from.GetCount(); ++i) taken[static_cast<size_t>(i)] = AddFile(from.GetFile(i));
  for (INT_PTR i = from.GetCount() - 1; i >= 0; --i)
    if (taken[static_cast<size_t>(i)]) from.RemoveAt(i);
}

CFFile* CFFiles::RemoveAt(INT_PTR index) {
  Ready();
  if (index < 0 || index >= m_files.GetSize()) return nullptr;
  CFFile* f = m_files[index];
  m_files.RemoveAt(index);
  return f;
}

void CFFiles::RemoveAll() {
  DropUnread();
  for (CFFile* f : m_files) delete f;
  m_files.RemoveAll();
}

void CFFiles::Serialize(CArchive& ar, int version, const CDeviceInfo* owner) {
  Serialize(ar, version,
            owner && ar.IsLoading()
                ? std::allocate_shared<CDeviceInfo>(RecordAllocator<CDeviceInfo>(), *owner)
                : std::shared_ptr<CDeviceInfo>());
}

void CFFiles::Serialize(CArchive& ar, int version, const std::shared_ptr<CDeviceInfo>& owner) {
  if (ar.IsStoring()) {
    Ready();
    ar << static_cast<DWORD>(m_files.GetSize());
    for (CFFile* f : m_files) f->Serialize(ar, version);
    return;
  }
  DWORD count = 0;
  ar >> count;
  // Every record takes at least its three lengths.
  ar.CheckCount(count, 12, "too many flash files");
  std::vector<NameKey> keys;
  keys.reserve(count);

  // From a mapped project file every record is read and checked, and left
  // where it lies until the list is used.
  if (const BYTE* first = ar.InPlacePosition(); first && count > 0) {
    auto unread = std::make_unique<Unread>();
    for (DWORD i = 0; i < count; ++i) {
      CFFile record;  // read as a file made for it would be
      record.Serialize(ar, version);
      // Records without a name are skipped, as AddFile refuses them.
      if (record.m_name[0] == '\0') {
        unread->skipped.push_back(i);
      } else {
        keys.push_back(KeyOf(record.m_name, i));
      }
    }
    const BYTE* end = ar.InPlacePosition();
    if (end) {
      const std::vector<std::size_t> repeats = RepeatedNames(keys);
      if (!repeats.empty()) {
        unread->skipped.insert(unread->skipped.end(), repeats.begin(), repeats.end());
        std::sort(unread->skipped.begin(), unread->skipped.end());
      }
      unread->source = ar.InPlaceOwner();
      unread->records = first;
      unread->length = static_cast<std::size_t>(end - first);
      unread->version = version;
      unread->count = count;
      unread->owner = owner;
      RemoveAll();
      m_unreadCount = static_cast<INT_PTR>(count - unread->skipped.size());
      m_unread.store(unread.release(), std::memory_order_release);
      return;
    }
    // Not where the view said: cannot happen while the archive reads the view's file.
    ar.ThrowError(CArchiveException::genericException, "flash files outside the mapped project");
  }

  CFFiles loaded;
  std::vector<CFFile*>& files = loaded.m_files.Items();
  files.reserve(count);
  for (DWORD i = 0; i < count; ++i) {
    auto file = std::make_unique<CFFile>();
    file->Serialize(ar, version);
    // Records without a name are discarded, as AddFile refuses them.
    if (file->m_name[0] == '\0') continue;
    if (owner) file->m_info = owner;
    keys.push_back(KeyOf(file->m_name, files.size()));
    files.push_back(file.release());
  }
  // So are names read before, as AddFile refuses them: the first of a name stays.
  if (const std::vector<std::size_t> repeats = RepeatedNames(keys); !repeats.empty()) {
    std::size_t kept = 0, next = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (next < repeats.size() && repeats[next] == i) {
        ++next;
        delete files[i];
      } else {
        files[kept++] = files[i];
      }
    }
    files.resize(kept);
  }
  RemoveAll();
  m_files.Items().swap(files);
}

// ---------------------------------------------------------------- Edited copies

bool HoldsEdits(const CFFile* copy) { return copy && copy->GetDataLength() > 0 && copy->DiffersFromDevice(); }

CString MessageDeviceName(int deviceCode, int box) {
  const CString type = GetDeviceTypeNameString(deviceCode, 1, box);
  bool digits = !type.IsEmpty();
  for (int i = 0; i < type.GetLength(); ++i) digits = digits && std::isdigit(static_cast<unsigned char>(type[i]));
  if (digits) return CString::Formatted("device %d Box %d", deviceCode, box);
  return GetDeviceTypeNameString(deviceCode, 2, box);
}

std::vector<CString> EditedCopyNames(const std::vector<const CFFile*>& copies) {
  std::vector<CString> names;
  for (const CFFile* copy : copies) {
    if (!HoldsEdits(copy)) continue;
    CString name = copy->GetName();
    // The images are named as the questions before a read name them.
    if (name.Left(static_cast<int>(std::strlen(kKeywordReadEE))) == kKeywordReadEE) {
      name = "EEPROM image";
      if (copy->GetBoard() != 0) name.AppendFormat(" of board %d", copy->GetBoard());
    }
    names.push_back(name);
  }
  return names;
}

CString EditedCopiesText(const std::vector<CString>& names, const CString& device) {
  constexpr size_t kNamesShown = 8;
  CString text;
  if (names.size() == 1) {
    text.Format("1 file in the project has changes that are not on %s:\r\n", device.GetString());
  } else {
    text.Format("%u files in the project have changes that are not on %s:\r\n",
                static_cast<unsigned>(names.size()), device.GetString());
  }
  for (size_t i = 0; i < names.size() && i < kNamesShown; ++i) text += names[i] + "\r\n";
  if (names.size() > kNamesShown)
    text.AppendFormat("and %u more\r\n", static_cast<unsigned>(names.size() - kNamesShown));
  return text;
}

CString LossText(const std::vector<CString>& names, const CString& device, const CString& action) {
  CString text = EditedCopiesText(names, device);
  text += "\r\n" + action + (names.size() == 1 ? " loses the changes." : " loses their changes.");
  return text;
}

CString QuestionNamingEdits(const CString& question, const std::vector<const CFFile*>& copies,
                            const CString& action) {
  const std::vector<CString> names = EditedCopyNames(copies);
  if (names.empty()) return question;
  int code = 0, box = 0;
  for (const CFFile* copy : copies) {
    if (HoldsEdits(copy) && copy->GetDevice(&code, &box)) break;
  }
  return question + "\r\n\r\n" + LossText(names, MessageDeviceName(code, box), action);
}
