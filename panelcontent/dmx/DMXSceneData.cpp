/*
 * Holds copies of two binary files, one with scene records behind a table of 16-bit offsets and
 * one with a run of scene names, and reads, creates and extends them in memory. The getters fetch
 * the bytes through SceneData or NameData and test the length before decoding, while RecordFits
 * and NextNameEntry do the bounds checks for records and names. AppendScene needs a held scene
 * file; it rebuilds the whole image with the new record and stores it back into the held copy.
 */
#include "panelcontent/dmx/DMXSceneData.h"

#include <cstring>
#include <vector>

#include "panelcontent/names/ProjectFiles.h"
#include "project/ByteOrder.h"

namespace dmxfile {

namespace {
unsigned ReadU24BE(const BYTE* p) { return (static_cast<unsigned>(p[0]) << 16) | (p[1] << 8) | p[2]; }
}  // namespace

// The entry is filled only on success. Each success puts next at least three bytes past position,
// so a walk that follows next ends even on damaged data.
bool NextNameEntry(const BYTE* data, unsigned length, unsigned position, NameEntry* entry) {
  if (!data || position > length || length - position < 3) return false;
  int number = static_cast<int>(ReadU24BE(data + position));
  if (number == 0) return false;
  unsigned start = position + 3;
  // k can reach 101, one past the longest name, to tell a 100-character name with its NUL (k =
  // 100) from a text with no NUL in reach (k = 101). In both cases the next entry starts 101 bytes
  // after start.
  int k = 0;
  while (start + k < length && k < kMaxSceneName + 1 && data[start + k] != 0) ++k;
  entry->position = position;
  entry->number = number;
  entry->textStart = start;
  entry->textLength = k;
  if (k == kMaxSceneName + 1) {
    entry->next = start + k;  // 101 characters without a NUL: the next number follows directly
  } else if (start + k >= length) {
    entry->next = length;  // runs to the end of the file: counts, and ends the walk
  } else {
    entry->next = start + k + 1;
  }
  return true;
}

// Lets DecodeScene read without bounds checks of its own. A record with channels 1, 2 and 17 spans
// two blocks: 11 header bytes, two masks of 2 bytes and three levels, 18 in all.
bool RecordFits(const BYTE* data, unsigned length, unsigned position, unsigned* recordLength) {
  if (!data || position > length || length - position < kRecordHeaderSize) return false;
  DWORD blocks = ReadU32BE(data + position + 7);
  unsigned q = position + kRecordHeaderSize;
  for (int b = 0; b < 32; ++b) {
    if (!((blocks >> b) & 1)) continue;
    // Each advance of q follows a check, so q never passes length and the unsigned subtraction
    // cannot wrap round.
    if (length - q < 2) return false;
    WORD channels = ReadU16BE(data + q);
    q += 2;
    unsigned count = static_cast<unsigned>(__builtin_popcount(channels));
    if (length - q < count) return false;
    q += count;
  }
  if (recordLength) *recordLength = q - position;
  return true;
}

CString SceneFileName(int fileNumber) { return CString::Formatted("SCENE%03dSCN_", fileNumber); }
CString NameFileName(int fileNumber) { return CString::Formatted("SCENE%03dSNM_", fileNumber); }

}  // namespace dmxfile

using namespace dmxfile;

namespace {

std::unique_ptr<CFFile> CopyOf(const CFFile* file) {
  auto copy = std::make_unique<CFFile>();
  copy->CopyFrom(file, true);
  return copy;
}

// A new file of the device with the given name and data; null when refused.
std::unique_ptr<CFFile> NewDeviceFile(int deviceCode, int box, const CString& name, const BYTE* data, unsigned length) {
  auto file = std::make_unique<CFFile>();
  if (!file->SetDevice(deviceCode, box)) return nullptr;
  if (!file->SetName(name, name.GetLength())) return nullptr;
  if (!file->SetData(data, length)) return nullptr;
  return file;
}

}  // namespace

// Null drops the held file. The copy is made before the old file is released, so the held file
// itself may be passed. The held file number does not change.
bool CTPDMXSceneData::SetSceneFile(const CFFile* file) {
  m_pSceneFile = file ? CopyOf(file) : nullptr;
  return true;
}

bool CTPDMXSceneData::SetNameFile(const CFFile* file) {
  m_pNameFile = file ? CopyOf(file) : nullptr;
  return true;
}

// Returns 0 and leaves data untouched when there is no file or no bytes, so callers test the
// length before using the pointer. The bytes belong to the held file.
unsigned CTPDMXSceneData::SceneData(const BYTE** data) const {
  if (!m_pSceneFile) return 0;
  BYTE* bytes = nullptr;
  unsigned length = m_pSceneFile->GetData(&bytes);
  if (!bytes) return 0;
  *data = bytes;
  return length;
}

unsigned CTPDMXSceneData::NameData(const BYTE** data) const {
  if (!m_pNameFile) return 0;
  BYTE* bytes = nullptr;
  unsigned length = m_pNameFile->GetData(&bytes);
  if (!bytes) return 0;
  *data = bytes;
  return length;
}

int CTPDMXSceneData::GetSceneFileVersion() const {
  const BYTE* data = nullptr;
  unsigned length = SceneData(&data);
  return length < kSceneHeaderSize ? 0 : ReadU16BE(data + 2);
}

int CTPDMXSceneData::GetSceneCount() const {
  const BYTE* data = nullptr;
  unsigned length = SceneData(&data);
  return length < kSceneHeaderSize ? 0 : ReadU16BE(data + 10);
}

// A bad index or table slot leaves the scene as it was, but a bad record leaves it cleared. Index
// 3 has its slot at byte 12 + 2 * 3 = 18.
bool CTPDMXSceneData::GetScene(CTPDMXScene* scene, int index) const {
  const BYTE* data = nullptr;
  unsigned length = SceneData(&data);
  if (!scene || length < kSceneHeaderSize) return false;
  int count = ReadU16BE(data + 10);
  if (index < 0 || index >= count) return false;
  unsigned entry = kSceneHeaderSize + 2u * static_cast<unsigned>(index);
  if (entry + 2 > length) return false;
  unsigned offset = ReadU16BE(data + entry);
  if (offset >= length) return false;
  return DecodeScene(scene, data, length, offset);
}

bool CTPDMXSceneData::GetSceneFileHeaderId(CString* text) const {
  const BYTE* data = nullptr;
  unsigned length = SceneData(&data);
  if (!text || length < kSceneHeaderSize) return false;
  text->Empty();
  for (unsigned i = 4; i < length && i < 4 + 12 && data[i] != 0; ++i) *text += static_cast<char>(data[i]);
  return true;
}

// Searches in table order, so the first record wins if a number occurs twice. The result holds
// only until the next AppendScene, which moves the existing records up by two bytes.
int CTPDMXSceneData::FindSceneOffset(int number) const {
  const BYTE* data = nullptr;
  unsigned length = SceneData(&data);
  if (length < 14) return -1;
  unsigned count = ReadU16BE(data + 10);
  for (unsigned i = 0; i < count; ++i) {
    unsigned entry = kSceneHeaderSize + 2 * i;
    if (entry + 2 > length) break;
    unsigned offset = ReadU16BE(data + entry);
    // A record that does not lie wholly inside the file is skipped.
    if (!RecordFits(data, length, offset)) continue;
    if (static_cast<int>((data[offset] << 16) | (data[offset + 1] << 8) | data[offset + 2]) == number) {
      return static_cast<int>(offset);
    }
  }
  return -1;
}

int CTPDMXSceneData::GetNameFileVersion() const {
  const BYTE* data = nullptr;
  unsigned length = NameData(&data);
  return length < kNameHeaderSize ? 0 : ReadU16BE(data + 2);
}

bool CTPDMXSceneData::GetNameFileHeaderId(CString* text) const {
  const BYTE* data = nullptr;
  unsigned length = NameData(&data);
  if (!text || length < kNameHeaderSize) return false;
  *text = CString(reinterpret_cast<const char*>(data + 4), 6);
  return true;
}

// The file stores no count, so the entries are walked. GetNameEntry walks too, so reading the
// names one index at a time grows quadratically.
int CTPDMXSceneData::GetNameCount() const {
  const BYTE* data = nullptr;
  unsigned length = NameData(&data);
  if (length < kNameHeaderSize) return 0;
  int count = 0;
  NameEntry entry;
  for (unsigned pos = kNameHeaderSize; NextNameEntry(data, length, pos, &entry); pos = entry.next) ++count;
  return count;
}

bool CTPDMXSceneData::GetNameEntry(CTPDMXScene* scene, int index) const {
  const BYTE* data = nullptr;
  unsigned length = NameData(&data);
  if (!scene || index < 0 || length < kNameHeaderSize) return false;
  NameEntry entry;
  int i = 0;
  for (unsigned pos = kNameHeaderSize; NextNameEntry(data, length, pos, &entry); pos = entry.next, ++i) {
    if (i == index) {
      DecodeNameEntry(scene, data, entry);
      return true;
    }
  }
  return false;
}

// A scene that already has this number is not cleared, so a name can be added to a scene decoded
// from the data file.
void CTPDMXSceneData::DecodeNameEntry(CTPDMXScene* scene, const BYTE* data, const NameEntry& entry) {
  if (scene->GetNumber() != entry.number) scene->Clear();
  scene->SetNumber(entry.number);
  int n = entry.textLength < kMaxSceneName ? entry.textLength : kMaxSceneName;
  scene->SetName(CString(reinterpret_cast<const char*>(data + entry.textStart), n));
}

// The last two bytes are the scene count, 0, so the offset table is empty and the first slot will
// go at byte 12.
void CTPDMXSceneData::EmptySceneFileImage(BYTE* out) {
  static const BYTE kHeader[kSceneHeaderSize] = {0x00, 0x40, 0x00, 0x01, 'S', 'C', 'E', 'N', 'E', 'S', 0x00, 0x00};
  std::memcpy(out, kHeader, sizeof kHeader);
}

void CTPDMXSceneData::EmptyNameFileImage(BYTE* out) {
  static const BYTE kHeader[kNameHeaderSize] = {0x00, 0x41, 0x00, 0x01, 'S', 'C', 'N', 'A', 'M', 'E'};
  std::memcpy(out, kHeader, sizeof kHeader);
}

// The held file is replaced only once the new one has taken its name and data. If the name-file
// step then fails, the result is false although the new scene file is already held.
bool CTPDMXSceneData::NewSceneFile(int deviceCode, int box, int fileNumber, bool newNameFile) {
  if (fileNumber < 1 || fileNumber > kMaxFileNumber) return false;
  BYTE image[kSceneHeaderSize];
  EmptySceneFileImage(image);
  auto file = NewDeviceFile(deviceCode, box, SceneFileName(fileNumber), image, sizeof image);
  if (!file) return false;
  m_pSceneFile = std::move(file);
  m_nSceneFileNumber = fileNumber;
  return newNameFile ? CreateSceneNameFile(deviceCode, box, fileNumber) : ContinueNameFile(deviceCode, box);
}

bool CTPDMXSceneData::CreateSceneNameFile(int deviceCode, int box, int fileNumber) {
  if (fileNumber < 1 || fileNumber > kMaxFileNumber) return false;
  BYTE image[kNameHeaderSize];
  EmptyNameFileImage(image);
  auto file = NewDeviceFile(deviceCode, box, NameFileName(fileNumber), image, sizeof image);
  if (!file) return false;
  m_pNameFile = std::move(file);
  m_nNameFileNumber = fileNumber;
  return true;
}

// Starts from the current name file number, or 1 if there is none. A missing file leads to an
// empty one under that number, a full one to the next number, so a full file 1 leads to 2. If 255
// is full, CreateSceneNameFile refuses 256.
bool CTPDMXSceneData::ContinueNameFile(int deviceCode, int box) {
  IProjectFiles* project = GetProjectFiles();
  CFFiles* files = project ? project->GetDeviceFiles(deviceCode, box) : nullptr;
  if (!files || ProjectFileCount(files) == 0) return false;
  int number = m_nNameFileNumber >= 1 ? m_nNameFileNumber : 1;
  CFFile* existing = FindProjectFile(deviceCode, box, NameFileName(number));
  if (existing && existing->GetFileType() == 14 && existing->GetDataLength() < kNameFileContinueLimit) {
    m_pNameFile = CopyOf(existing);
    m_nNameFileNumber = number;
    return true;
  }
  // A full name file stays in the project as it is; its names are not lost to
  // an empty file of the same number.
  if (existing && existing->GetFileType() == 14) ++number;
  return CreateSceneNameFile(deviceCode, box, number);
}

// A name of 100 characters takes 3 + 100 + 1 = 104 bytes, so it fits while the file holds at most
// 65431. A scene without a name needs no entry.
bool CTPDMXSceneData::NameFits(const CTPDMXScene& scene) const {
  if (scene.GetName().IsEmpty()) return true;
  const BYTE* data = nullptr;
  unsigned length = NameData(&data);
  if (length < kNameHeaderSize) return false;
  unsigned textLength = static_cast<unsigned>(scene.GetName().GetLength());
  if (textLength > kMaxSceneName) textLength = kMaxSceneName;
  return length + 3 + textLength + 1 <= 0xFFFF;
}

bool CTPDMXSceneData::AppendScene(CTPDMXScene* scene) {
  if (!scene || !m_pSceneFile) return false;
  // Zero must be refused because a number of 0 ends the walk through the name file; the upper
  // limit is what three bytes can hold.
  if (scene->GetNumber() < 1 || scene->GetNumber() > CTPDMXScene::kMaxNumber) return false;
  if (m_pNameFile && m_pNameFile->GetDataLength() > kNameFileContinueLimit) return false;
  const BYTE* data = nullptr;
  unsigned length = SceneData(&data);
  if (length < kSceneHeaderSize) return false;
  unsigned count = ReadU16BE(data + 10);
  unsigned tableEnd = kSceneHeaderSize + 2 * count;
  // A table that claims more than the file holds cannot be extended safely.
  if (tableEnd > length || count >= 0xFFFF) return false;
  unsigned recordSize = static_cast<unsigned>(GetSceneRecordSize(*scene));
  unsigned newLength = length + 2 + recordSize;
  // This limit keeps the offset of the new record within a 16-bit table slot.
  if (newLength >= kSceneFileLimit) return false;

  // The new slot goes between table and records, so the existing records move up by two bytes and
  // their offsets grow by two. In an empty 12-byte file the slot lands at 12 and the record at 14.
  std::vector<BYTE> image(newLength);
  std::memcpy(image.data(), data, tableEnd);
  std::memcpy(image.data() + tableEnd + 2, data + tableEnd, length - tableEnd);
  for (unsigned i = 0; i < count; ++i) {
    BYTE* slot = image.data() + kSceneHeaderSize + 2 * i;
    WriteU16BE(slot, ReadU16BE(slot) + 2u);
  }
  WriteU16BE(image.data() + tableEnd, length + 2);
  WriteU16BE(image.data() + 10, count + 1);
  EncodeScene(*scene, image.data() + length + 2);
  if (!m_pSceneFile->SetData(image.data(), newLength)) return false;
  scene->SetDataFileNumber(m_nSceneFileNumber);
  scene->SetDataOffset(static_cast<int>(length + 2));

  const CString& name = scene->GetName();
  const BYTE* names = nullptr;
  unsigned nameLength = NameData(&names);
  // The record is already stored, so a name that does not fit or is refused is left out and the
  // call still succeeds. NameFits tells the caller beforehand.
  if (!name.IsEmpty() && nameLength >= kNameHeaderSize && NameFits(*scene)) {
    int textLength = name.GetLength() < kMaxSceneName ? name.GetLength() : kMaxSceneName;
    // The zero fill supplies the closing NUL in the last byte.
    std::vector<BYTE> entry(nameLength + 3 + static_cast<unsigned>(textLength) + 1, 0);
    std::memcpy(entry.data(), names, nameLength);
    BYTE* at = entry.data() + nameLength;
    at[0] = static_cast<BYTE>(scene->GetNumber() >> 16);
    at[1] = static_cast<BYTE>(scene->GetNumber() >> 8);
    at[2] = static_cast<BYTE>(scene->GetNumber());
    std::memcpy(at + 3, name.GetString(), static_cast<size_t>(textLength));
    if (m_pNameFile->SetData(entry.data(), static_cast<unsigned>(entry.size()))) {
      scene->SetNameFileNumber(m_nNameFileNumber);
      scene->SetNameOffset(static_cast<int>(nameLength));
    }
  }
  return true;
}

bool CTPDMXSceneData::OpenSceneFile(int deviceCode, int box, int fileNumber) {
  if (fileNumber < 0 || fileNumber > kMaxFileNumber) return false;
  CFFile* file = FindProjectFile(deviceCode, box, SceneFileName(fileNumber));
  if (!file || file->GetFileType() != 13) return false;
  m_pSceneFile = CopyOf(file);
  return true;
}

bool CTPDMXSceneData::SceneFileExists(int deviceCode, int box, int fileNumber) {
  if (fileNumber < 0 || fileNumber > 999) return false;
  CFFile* file = FindProjectFile(deviceCode, box, SceneFileName(fileNumber));
  return file && file->GetFileType() == 13;
}

// Tries the numbers upward and returns the first gap: with 1, 2 and 4 taken, the answer is 3.
int CTPDMXSceneData::FindFreeSceneFileNumber(int deviceCode, int box) {
  IProjectFiles* project = GetProjectFiles();
  if (!project || !project->GetDeviceFiles(deviceCode, box)) return 1;
  for (int n = 1; n <= 99; ++n) {
    if (!SceneFileExists(deviceCode, box, n)) return n;
  }
  return 101;
}

// Each bit covers 16 channels: channel 17 sets bit (17 - 1) / 16 = 1, channel 512 bit 31.
DWORD CTPDMXSceneData::GetBlockMask(const CTPDMXScene& scene) {
  DWORD mask = 0;
  for (int c = 1; c <= CTPDMXScene::kMaxChannel; ++c) {
    if (CTPDMXScene::IsLevel(scene.GetLevel(c))) mask |= 1u << ((c - 1) / 16);
  }
  return mask;
}

// Must agree with what EncodeScene writes, since AppendScene sizes its buffer by this.
int CTPDMXSceneData::GetSceneRecordSize(const CTPDMXScene& scene) {
  return static_cast<int>(kRecordHeaderSize) + 2 * __builtin_popcount(GetBlockMask(scene)) + scene.GetChannelCount();
}

int CTPDMXSceneData::EncodeScene(const CTPDMXScene& scene, BYTE* out) {
  unsigned number = static_cast<unsigned>(scene.GetNumber());
  out[0] = static_cast<BYTE>(number >> 16);
  out[1] = static_cast<BYTE>(number >> 8);
  out[2] = static_cast<BYTE>(number);
  WriteU16BE(out + 3, static_cast<unsigned>(scene.GetArea()));
  WriteU16BE(out + 5, static_cast<unsigned>(scene.GetPreset()));
  DWORD blocks = GetBlockMask(scene);
  WriteU32BE(out + 7, blocks);
  BYTE* q = out + kRecordHeaderSize;
  for (int b = 0; b < 32; ++b) {
    if (!((blocks >> b) & 1)) continue;
    // The mask's place is kept open, because it is complete only after the levels behind it have
    // been written.
    BYTE* maskAt = q;
    q += 2;
    unsigned channels = 0;
    for (int i = 0; i < 16; ++i) {
      int level = scene.GetLevel(16 * b + 1 + i);
      if (!CTPDMXScene::IsLevel(level)) continue;
      channels |= 1u << i;
      *q++ = static_cast<BYTE>(level);
    }
    WriteU16BE(maskAt, channels);
  }
  return static_cast<int>(q - out);
}

bool CTPDMXSceneData::DecodeScene(CTPDMXScene* scene, const BYTE* data, unsigned length, unsigned position) {
  scene->Clear();
  if (!RecordFits(data, length, position)) return false;
  const BYTE* p = data + position;
  scene->SetNumber(static_cast<int>((p[0] << 16) | (p[1] << 8) | p[2]));
  scene->SetArea(ReadU16BE(p + 3));
  scene->SetPreset(ReadU16BE(p + 5));
  DWORD blocks = ReadU32BE(p + 7);
  const BYTE* q = p + kRecordHeaderSize;
  // Levels follow the mask bits from low to high, with no bytes for absent channels. In block 1 a
  // mask of 0x0005 hands the next two bytes to channels 17 and 19.
  for (int b = 0; b < 32; ++b) {
    if (!((blocks >> b) & 1)) continue;
    WORD channels = ReadU16BE(q);
    q += 2;
    for (int i = 0; i < 16; ++i) {
      if ((channels >> i) & 1) scene->SetLevel(16 * b + 1 + i, *q++);
    }
  }
  return true;
}
