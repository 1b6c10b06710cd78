/*
 * Reads, edits and builds a device's font list as raw bytes. Queries read the held copy after a
 * bounds check; an edit patches a copy of those bytes and passes it to Commit, which puts it into
 * the held file and gives a further copy to the project. A list must be held, through
 * ReadForDevice, Attach or GetMaxFontNumber, before queries or edits find anything. The font file
 * lookups use just the remembered device and box, not the list. WriteEnumFile builds a new list
 * and leaves the held one alone.
 */
#include "pageeditor/TPLCDFontEnum.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pageeditor/PanelProject.h"
#include "pageeditor/PanelResources.h"
#include "pageeditor/SystemFont.h"
#include "platform/resources/Resources.h"
#include "project/FFile.h"

namespace {

constexpr char kHeaderId[] = "FONTID";
constexpr int kVersion = 1;
constexpr int kLanguage = 1;
constexpr int kReusableNumber = 0xFFFF;

// Writes the high byte first, so 0x0102 becomes 01 02. The caller must make sure that both bytes
// exist; bits above the low 16 are dropped.
void PutWord(std::vector<BYTE>& bytes, size_t at, int value) {
  bytes[at] = static_cast<BYTE>(value >> 8);
  bytes[at + 1] = static_cast<BYTE>(value);
}

// Record 0 starts at 10 and record 2 at 10 + 2 * 16 = 42. Given a record count instead of an
// index, it yields the size a list needs to hold that many records.
size_t RecordAt(int index) {
  return CTPLCDFontEnum::kHeaderSize + static_cast<size_t>(index) * CTPLCDFontEnum::kRecordSize;
}

// The default's own number counts too, so SetDefaultFont overwrites an existing default record
// instead of adding a second one.
bool IsReusable(int number) {
  return number == 0 || number == CTPLCDFontEnum::kDefaultFontNumber || number == kReusableNumber;
}

// Hands a new file to the project; deletes it when refused.
bool GiveToProject(std::unique_ptr<CFFile> file) {
  IPanelProject* project = GetPanelProject();
  if (!project || !project->AddFile(file.get(), true)) return false;
  file.release();  // the project owns it now
  return true;
}

}  // namespace

CTPLCDFontEnum::CTPLCDFontEnum() = default;
CTPLCDFontEnum::~CTPLCDFontEnum() = default;

bool CTPLCDFontEnum::DeviceHasFontList(int deviceCode, int box) {
  const CFFiles* files = GetPanelDeviceFiles(deviceCode, box);
  if (!files) return false;
  for (INT_PTR i = 0; i < files->GetSize(); ++i) {
    const CFFile* file = files->GetFile(i);
    if (file && file->GetFileType() == kFileFontList) return true;
  }
  return false;
}

bool CTPLCDFontEnum::ReadForDevice(int deviceCode, int box) {
  // The device is remembered before the lookup: when no list is found, the font file lookups
  // already refer to the new device while the previously held list stays.
  m_deviceCode = deviceCode;
  m_box = box;
  const CFFiles* files = GetPanelDeviceFiles(deviceCode, box);
  if (!files) return false;
  for (INT_PTR i = 0; i < files->GetSize(); ++i) {
    const CFFile* file = files->GetFile(i);
    // The first list decides the result; if it cannot be copied, no later one is tried.
    if (file && file->GetFileType() == kFileFontList) return Attach(file);
  }
  return false;
}

bool CTPLCDFontEnum::Attach(const CFFile* file) {
  if (!file) return false;
  // The copy is completed before it replaces the held file, so a failed copy keeps the earlier
  // list.
  auto copy = std::make_unique<CFFile>();
  if (!copy->CopyFrom(file, true)) return false;
  m_file = std::move(copy);
  return true;
}

// Without a file the size is 0, which makes the size checks fail before anyone reads through the
// null pointer from HeldData.
size_t CTPLCDFontEnum::HeldSize() const {
  return m_file ? m_file->GetDataLength() : 0;
}

const BYTE* CTPLCDFontEnum::HeldData() const {
  return m_file ? m_file->Data().data() : nullptr;
}

// The sign is tested first because RecordAt converts the index to an unsigned size. In a list of
// 42 bytes record 1 is complete (26 + 16 = 42), while the number of record 2 would need 44 bytes.
bool CTPLCDFontEnum::HasField(int index, int offset, int width) const {
  return index >= 0 && RecordAt(index) + offset + width <= HeldSize();
}

// Does no check of its own: callers first compare the position with HeldSize or ask HasField.
int CTPLCDFontEnum::ReadWord(size_t at) const {
  const BYTE* p = HeldData() + at;
  return (p[0] << 8) | p[1];
}

bool CTPLCDFontEnum::GetHeaderId(CString* id) const {
  if (!id || HeldSize() < static_cast<size_t>(kHeaderSize)) return false;
  *id = CString(reinterpret_cast<const char*>(HeldData()), 6);
  return true;
}

int CTPLCDFontEnum::GetVersion() const {
  return HeldSize() < static_cast<size_t>(kHeaderSize) ? 0 : ReadWord(6);
}

// This is what the header claims, not what the data holds; loops that run up to it also stop at
// the first record that is missing.
int CTPLCDFontEnum::GetCount() const {
  return HeldSize() < static_cast<size_t>(kHeaderSize) ? 0 : ReadWord(8);
}

bool CTPLCDFontEnum::GetFontNumber(int* number, int index) const {
  if (!number || !HasField(index, 0, 2)) return false;
  *number = ReadWord(RecordAt(index));
  return true;
}

bool CTPLCDFontEnum::GetFontLanguage(int* language, int index) const {
  if (!language || !HasField(index, 0, kRecordSize)) return false;
  *language = ReadWord(RecordAt(index) + 2);
  return true;
}

bool CTPLCDFontEnum::GetFileName(CString* name, int index) const {
  if (!name || !HasField(index, 0, kRecordSize)) return false;
  // A full 12-character name has no terminator, since the next record follows directly; a shorter
  // one ends at its first zero byte.
  const char* p = reinterpret_cast<const char*>(HeldData() + RecordAt(index) + 4);
  *name = CString(p, static_cast<int>(strnlen(p, kNameLength)));
  return true;
}

// Duplicate numbers resolve to the lowest index. The index output may be null when the caller just
// wants to know whether the number exists.
bool CTPLCDFontEnum::FindFont(int number, int* index) const {
  const int count = GetCount();
  for (int i = 0; i < count; ++i) {
    int n = 0;
    if (!GetFontNumber(&n, i)) break;
    if (n == number) {
      if (index) *index = i;
      return true;
    }
  }
  return false;
}

bool CTPLCDFontEnum::Commit(std::vector<BYTE> bytes) {
  if (!m_file) return false;
  // Old bytes and modified mark are saved before SetData replaces them, so that a refusal by the
  // project can be undone.
  std::vector<BYTE> previous = m_file->Data();
  const bool wasModified = m_file->IsModified();
  if (!m_file->SetData(bytes.data(), static_cast<DWORD>(bytes.size()))) return false;
  m_file->SetModified(true);
  if (Store()) return true;
  if (!previous.empty()) m_file->SetData(previous.data(), static_cast<DWORD>(previous.size()));
  m_file->SetModified(wasModified);
  return false;
}

// Rewrites just the count word; no record is added, removed or cleared.
bool CTPLCDFontEnum::SetCount(int count) {
  if (HeldSize() < static_cast<size_t>(kHeaderSize)) return false;
  std::vector<BYTE> bytes = m_file->Data();
  PutWord(bytes, 8, count);
  return Commit(std::move(bytes));
}

bool CTPLCDFontEnum::SetFontNumber(int number, int index) {
  if (!HasField(index, 0, 2)) return false;
  std::vector<BYTE> bytes = m_file->Data();
  PutWord(bytes, RecordAt(index), number);
  return Commit(std::move(bytes));
}

bool CTPLCDFontEnum::SetFontLanguage(int language, int index) {
  if (!HasField(index, 0, kRecordSize)) return false;
  std::vector<BYTE> bytes = m_file->Data();
  PutWord(bytes, RecordAt(index) + 2, language);
  return Commit(std::move(bytes));
}

bool CTPLCDFontEnum::SetFileName(const CString& name, int index) {
  // The exact length matters because the copy below takes 12 bytes whatever the name holds.
  if (name.GetLength() != kNameLength || !HasField(index, 0, kRecordSize)) return false;
  std::vector<BYTE> bytes = m_file->Data();
  std::memcpy(bytes.data() + RecordAt(index) + 4, name.GetString(), kNameLength);
  return Commit(std::move(bytes));
}

bool CTPLCDFontEnum::Store() {
  if (!m_file) return false;
  // The project takes ownership of what it accepts, so it gets a separate copy and this object can
  // go on editing its own.
  auto copy = std::make_unique<CFFile>();
  if (!copy->CopyFrom(m_file.get(), true)) return false;
  return GiveToProject(std::move(copy));
}

int CTPLCDFontEnum::CountFontFiles() const {
  const CFFiles* files = GetPanelDeviceFiles(m_deviceCode, m_box);
  int count = 0;
  for (INT_PTR i = 0; files && i < files->GetSize(); ++i) {
    const CFFile* file = files->GetFile(i);
    if (file && file->GetFileType() == kFileFont) ++count;
  }
  return count;
}

bool CTPLCDFontEnum::GetFontFileAt(CFFile** file, int index) const {
  const CFFiles* files = GetPanelDeviceFiles(m_deviceCode, m_box);
  if (!file || !files || index < 0) return false;
  int seen = 0;
  for (INT_PTR i = 0; i < files->GetSize(); ++i) {
    CFFile* f = files->GetFile(i);
    if (!f || f->GetFileType() != kFileFont) continue;
    // Counts font files, not positions: with the files list, font, page, font, index 1 is the
    // fourth file.
    if (seen++ == index) {
      *file = f;
      return true;
    }
  }
  return false;
}

bool CTPLCDFontEnum::FindFontFileByName(CFFile** file, const CString& name) const {
  const CFFiles* files = GetPanelDeviceFiles(m_deviceCode, m_box);
  if (!file || !files) return false;
  for (INT_PTR i = 0; i < files->GetSize(); ++i) {
    CFFile* f = files->GetFile(i);
    if (f && f->GetFileType() == kFileFont && f->GetName() == name) {
      *file = f;
      return true;
    }
  }
  return false;
}

bool CTPLCDFontEnum::GetFontFile(CFFile** file, int number) const {
  int index = 0;
  CString name;
  // Goes from number to record, from record to name and from name to file; the first step that
  // fails ends the search with the output untouched.
  return FindFont(number, &index) && GetFileName(&name, index) && FindFontFileByName(file, name);
}

int CTPLCDFontEnum::GetMaxFontNumber(int deviceCode, int box) {
  m_deviceCode = deviceCode;
  m_box = box;
  const CFFiles* files = GetPanelDeviceFiles(deviceCode, box);
  int highest = 0;
  for (INT_PTR i = 0; files && i < files->GetSize(); ++i) {
    const CFFile* file = files->GetFile(i);
    // Holding each list in turn lets GetCount and GetFontNumber work on it, at the cost of the
    // list held before.
    if (!file || file->GetFileType() != kFileFontList || !Attach(file)) continue;
    const int count = GetCount();
    for (int r = 0; r < count; ++r) {
      int number = 0;
      if (!GetFontNumber(&number, r)) break;
      // Counting 0xFFFF would leave AddFont no number to give. 0 needs no test, as it cannot raise
      // the maximum.
      if (number != kReusableNumber) highest = std::max(highest, number);
    }
  }
  return highest;
}

bool CTPLCDFontEnum::WriteEnumFile(int deviceCode, int box) {
  m_deviceCode = deviceCode;
  m_box = box;
  auto list = std::make_unique<CFFile>();
  if (!list->SetDevice(deviceCode, box) || !list->SetName(kListName)) return false;
  const int n = CountFontFiles();
  // Three font files give 10 + 3 * 16 = 58 bytes, zeroed and then filled in place.
  std::vector<BYTE> bytes(RecordAt(n), 0);
  std::memcpy(bytes.data(), kHeaderId, 6);
  PutWord(bytes, 6, kVersion);
  PutWord(bytes, 8, n);
  for (int i = 0; i < n; ++i) {
    CFFile* font = nullptr;
    if (!GetFontFileAt(&font, i)) return false;
    char name[kFlashNameMax + 1];
    // One name of another length gives up the whole list, and nothing has reached the project by
    // then.
    if (font->GetName(name) != kNameLength) return false;
    // Numbering starts at 2 because 1 is kept for the default font, which SetDefaultFont has to
    // choose afterwards.
    PutWord(bytes, RecordAt(i), i + 2);
    PutWord(bytes, RecordAt(i) + 2, kLanguage);
    std::memcpy(bytes.data() + RecordAt(i) + 4, name, kNameLength);
  }
  if (!list->SetData(bytes.data(), static_cast<DWORD>(bytes.size()))) return false;
  return GiveToProject(std::move(list));
}

bool CTPLCDFontEnum::AddFont(int deviceCode, int box, int* number, int language, const CString& fileName) {
  if (!number || fileName.GetLength() != kNameLength) return false;
  // Must run before ReadForDevice: it leaves the last list held, and the call below brings back
  // the first one, which is the list to extend.
  int next = GetMaxFontNumber(deviceCode, box) + 1;
  // A device whose highest number is 0 would get 1, the default's number, so it starts at 2.
  if (next <= 1) next = 2;
  if (next > kMaxFontNumber) return false;
  if (!ReadForDevice(deviceCode, box)) return false;
  const int count = GetCount();
  if (HeldSize() < static_cast<size_t>(kHeaderSize) || HeldSize() < RecordAt(count)) return false;
  // The whole record goes to the project in one store, so a refusal leaves
  // the project's list as it was.
  // The list grows by one record even when bytes follow the counted
  // records; the new record overwrites what lies right after them.
  std::vector<BYTE> bytes = m_file->Data();
  // With two records in 42 bytes the list grows to 58, and the new record fills bytes 42 to 57.
  bytes.resize(bytes.size() + kRecordSize, 0);
  PutWord(bytes, 8, count + 1);
  PutWord(bytes, RecordAt(count), next);
  PutWord(bytes, RecordAt(count) + 2, language);
  std::memcpy(bytes.data() + RecordAt(count) + 4, fileName.GetString(), kNameLength);
  if (!Commit(std::move(bytes))) return false;
  *number = next;
  return true;
}

// With records 2 and 3 and no reusable one, SetDefaultFont(3) adds a third record numbered 1 with
// the language and name of record 3. Number 3 stays in the list, so widgets that use it still find
// their font. A later call for 2 finds that third record reusable and overwrites it.
bool CTPLCDFontEnum::SetDefaultFont(int number) {
  const int count = GetCount();
  // A list that does not hold the records it counts is refused: the new
  // default record would otherwise land far beyond its end.
  if (HeldSize() < RecordAt(1) || HeldSize() < RecordAt(count)) return false;
  int slot = -1;
  int target = -1;
  for (int i = 0; i < count && HasField(i, 0, kRecordSize); ++i) {
    int n = 0;
    GetFontNumber(&n, i);
    // The first reusable record is kept, while the match below moves on to the last one; one pass
    // finds both.
    if (slot < 0 && IsReusable(n)) slot = i;
    if (n == number) target = i;
  }
  if (target < 0) return false;
  if (slot == target) return true;
  std::vector<BYTE> bytes = m_file->Data();
  if (slot < 0) {
    // One record longer, as in AddFont; the slot right after the counted records.
    slot = count;
    bytes.resize(bytes.size() + kRecordSize, 0);
    PutWord(bytes, 8, count + 1);
  }
  // Language and name come over; the number becomes the default's.
  std::memcpy(bytes.data() + RecordAt(slot) + 2, bytes.data() + RecordAt(target) + 2, kRecordSize - 2);
  PutWord(bytes, RecordAt(slot), kDefaultFontNumber);
  return Commit(std::move(bytes));
}

bool CTPLCDFontEnum::ReadAndSetDefaultFont(int deviceCode, int box, int number) {
  return ReadForDevice(deviceCode, box) && SetDefaultFont(number);
}

bool CTPLCDFontEnum::GetSystemFontFile(CFFile* file) {
  if (!file) return false;
  char name[16];
  // A name of the form "#123" makes the resource functions look the resource up by its integer id.
  std::snprintf(name, sizeof name, "#%d", IDR_SYSTEM_FONT);
  HINSTANCE module = AfxGetResourceHandle();
  HRSRC resource = FindResource(module, name, kBinaryDataType);
  HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
  const auto* data = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  const DWORD size = resource ? SizeofResource(module, resource) : 0;
  // Each step above passes a failure on as null or zero, so this one test covers a resource that
  // is missing, not loadable or empty.
  if (!data || size == 0) return false;
  if (!file->SetData(data, size)) return false;
  return file->SetName(kSystemFontName, kNameLength);
}
