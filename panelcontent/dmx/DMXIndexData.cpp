/*
 * Keeps one device's DMX scenes in memory: Load gathers them from the project's scene data and
 * name files, and WriteSceneIndex turns them back into a complete new set of files with an index.
 * Edits in between touch only the held list. An index must be held before writing, from Load or
 * StartSceneIndex, because it supplies the device address. New files are built in memory first and
 * handed to the project at the end, which owns each one it accepts.
 */
#include "panelcontent/dmx/DMXIndexData.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "panelcontent/dmx/DMXSceneData.h"
#include "panelcontent/names/ProjectFiles.h"
#include "platform/base/Beep.h"
#include "platform/base/MessageBox.h"
#include "project/ByteOrder.h"

using namespace dmxfile;

void dmxfile::IndexHeaderImage(BYTE* out) {
  static const BYTE kHeader[kIndexHeaderSize] = {0x00, 0x42, 0x00, 0x01, 'S', 'C', 'N', 'I', 'D', 'X'};
  std::memcpy(out, kHeader, sizeof kHeader);
}

namespace {

int CountFilesOfType(int deviceCode, int box, int type) {
  IProjectFiles* project = GetProjectFiles();
  CFFiles* files = project ? project->GetDeviceFiles(deviceCode, box) : nullptr;
  int count = 0;
  for (int i = 0; i < ProjectFileCount(files); ++i) {
    CFFile* file = ProjectFileAt(files, i);
    if (file && file->GetFileType() == type) ++count;
  }
  return count;
}

// n counts from 0 among the files of this type only, in list order: in a list of types 13, 14, 13,
// type 13 with n = 1 gives the third file. out stays untouched when there is no such file, so
// callers can raise n until false comes back.
bool FileOfTypeAt(int deviceCode, int box, int type, CFFile** out, int n) {
  IProjectFiles* project = GetProjectFiles();
  CFFiles* files = project ? project->GetDeviceFiles(deviceCode, box) : nullptr;
  int seen = 0;
  for (int i = 0; i < ProjectFileCount(files); ++i) {
    CFFile* file = ProjectFileAt(files, i);
    if (!file || file->GetFileType() != type) continue;
    if (seen++ == n) {
      if (out) *out = file;
      return true;
    }
  }
  return false;
}

CString FileName(const CFFile& file) {
  // GetName is given no size, so a name must fit here with its NUL; SCENE001SCI_ takes 13 of the
  // 16 bytes.
  char name[16] = {};
  file.GetName(name);
  return CString(name);
}

std::unique_ptr<CFFile> MakeFile(int deviceCode, int box, const CString& name, const std::vector<BYTE>& image) {
  auto file = std::make_unique<CFFile>();
  if (!file->SetDevice(deviceCode, box) || !file->SetName(name, name.GetLength()) ||
      !file->SetData(image.data(), static_cast<unsigned>(image.size()))) {
    return nullptr;
  }
  return file;
}

// Builds the numbered scene data files of a rewrite, record by record, with
// the same bytes that successive AppendScene calls give.
class SceneFileBuilder {
 public:
  void Start(int number) {
    m_number = number;
    m_records.clear();
    m_starts.clear();
  }
  int Number() const { return m_number; }
  // Counts the new record's own 2-byte table entry as well as its bytes. The sum must stay
  // strictly below the limit, the same bound that CheckSceneDataFile sets.
  bool Fits(unsigned recordSize) const {
    unsigned count = static_cast<unsigned>(m_starts.size()) + 1;
    return kSceneHeaderSize + 2 * count + m_records.size() + recordSize < kSceneFileLimit;
  }
  // Appends the record; returns its index in the file.
  size_t Add(const CTPDMXScene& scene, unsigned recordSize) {
    size_t at = m_records.size();
    m_records.resize(at + recordSize);
    CTPDMXSceneData::EncodeScene(scene, m_records.data() + at);
    m_starts.push_back(static_cast<unsigned>(at));
    return m_starts.size() - 1;
  }
  // Final only after the last Add, because the offset table precedes the records and grows by 2
  // bytes with each one. A record at 40 in m_records lies at kSceneHeaderSize + 46 in a file of
  // three records, but at kSceneHeaderSize + 48 once a fourth is added.
  unsigned OffsetOf(size_t record) const {
    return kSceneHeaderSize + 2 * static_cast<unsigned>(m_starts.size()) + m_starts[record];
  }
  std::vector<BYTE> Image() const {
    unsigned tableEnd = kSceneHeaderSize + 2 * static_cast<unsigned>(m_starts.size());
    std::vector<BYTE> image(tableEnd + m_records.size());
    CTPDMXSceneData::EmptySceneFileImage(image.data());
    WriteU16BE(image.data() + 10, static_cast<unsigned>(m_starts.size()));
    for (size_t i = 0; i < m_starts.size(); ++i) WriteU16BE(image.data() + kSceneHeaderSize + 2 * i, OffsetOf(i));
    if (!m_records.empty()) std::memcpy(image.data() + tableEnd, m_records.data(), m_records.size());
    return image;
  }

 private:
  int m_number = 0;
  std::vector<BYTE> m_records;
  std::vector<unsigned> m_starts;
};

}  // namespace

bool CTPDMXIndexData::HasIndexFile(int deviceCode, int box) { return CountFilesOfType(deviceCode, box, 12) > 0; }

// The index has to exist, but its records are not consulted: scenes are found by going through
// every data file. Scenes already held stay in the list and keep file records with their numbers
// out, so a repeated call adds only numbers not yet held.
bool CTPDMXIndexData::Load(int deviceCode, int box) {
  CFFile* index = nullptr;
  if (FileOfTypeAt(deviceCode, box, 12, &index, 0)) {
    auto copy = std::make_unique<CFFile>();
    copy->CopyFrom(index, true);
    m_pIndexFile = std::move(copy);
  } else if (!m_pIndexFile) {
    return false;
  }

  std::unordered_map<int, CTPDMXScene*> byNumber;
  // Spares a search of the list for each record and name. The pointers are borrowed from m_scenes,
  // so no scene may be removed while the map is in use.
  for (INT_PTR i = 0; i < m_scenes.GetSize(); ++i) byNumber[m_scenes.GetAt(i)->GetNumber()] = m_scenes.GetAt(i);

  // Each record is read straight into the scene that will hold it; a record
  // that is not taken leaves its scene for the next one.
  std::unique_ptr<CTPDMXScene> next;
  CFFile* file = nullptr;
  for (int n = 0; GetSceneFileAt(deviceCode, box, &file, n); ++n) {
    CTPDMXSceneData data;
    data.SetSceneFile(file);
    // A count beyond the offset table that the file holds finds no more records.
    const int count = std::min<int>(data.GetSceneCount(),
                                    file->GetDataLength() > kSceneHeaderSize
                                        ? static_cast<int>((file->GetDataLength() - kSceneHeaderSize) / 2)
                                        : 0);
    for (int k = 0; k < count; ++k) {
      if (!next) next = std::make_unique<CTPDMXScene>();
      // Number 0 is no scene: it is never found by number and cannot be written.
      if (!data.GetScene(next.get(), k) || next->GetNumber() == 0) continue;
      if (byNumber.count(next->GetNumber())) continue;  // the first record of a number wins
      CTPDMXScene* held = next.release();
      m_scenes.AddUnique(held);  // byNumber holds every number already held
      byNumber[held->GetNumber()] = held;
    }
  }

  // Names come after all data files, because a name may belong to a scene in any of them. Entries
  // for unknown numbers are dropped, and scenes held before the call are matched too.
  for (int n = 0; GetNameFileAt(deviceCode, box, &file, n); ++n) {
    BYTE* bytes = nullptr;
    unsigned length = file->GetData(&bytes);
    if (!bytes || length < kNameHeaderSize) continue;
    NameEntry entry;
    for (unsigned pos = kNameHeaderSize; NextNameEntry(bytes, length, pos, &entry); pos = entry.next) {
      auto found = byNumber.find(entry.number);
      if (found != byNumber.end()) CTPDMXSceneData::DecodeNameEntry(found->second, bytes, entry);
    }
  }
  return true;
}

// Works in a fixed order: lay out the data and name files, blank the left-over ones, build the
// index, then file everything. The index is built late because record offsets are known only once
// each data file is complete.
bool CTPDMXIndexData::WriteSceneIndex() {
  if (!m_pIndexFile) return false;
  unsigned sceneCount = static_cast<unsigned>(m_scenes.GetSize());
  // An index takes 20 bytes plus 10 a scene, so 6551 scenes (65530 bytes) pass and 6552 (65540
  // bytes) do not.
  if (IndexSize(sceneCount) >= kIndexLimit) {
    AfxMessageBox("Scene file too large\ntoo many scenes.", MB_OK);
    return false;
  }
  int deviceCode = 0;
  int box = 0;
  if (!m_pIndexFile->GetDevice(&deviceCode, &box)) return false;

  // Only these pointers are sorted; m_scenes keeps its order, so indexes that callers hold stay
  // valid.
  std::vector<CTPDMXScene*> scenes;
  scenes.reserve(sceneCount);
  for (INT_PTR i = 0; i < m_scenes.GetSize(); ++i) {
    CTPDMXScene* scene = m_scenes.GetAt(i);
    // A number the 24-bit fields cannot carry would be written as another scene.
    if (scene->GetNumber() < 1 || scene->GetNumber() > CTPDMXScene::kMaxNumber) return false;
    scenes.push_back(scene);
  }
  std::sort(scenes.begin(), scenes.end(),
            [](const CTPDMXScene* a, const CTPDMXScene* b) { return a->GetNumber() < b->GetNumber(); });

  // Every image is built and checked before the project sees the first one,
  // so a failure leaves the project's scene files as they were.
  std::vector<std::unique_ptr<CFFile>> outputs;
  std::set<CString> written;
  auto emit = [&](const CString& name, const std::vector<BYTE>& image) {
    auto file = MakeFile(deviceCode, box, name, image);
    if (!file) return false;
    written.insert(name);
    outputs.push_back(std::move(file));
    return true;
  };

  // Remembers the builder and the record's place in it. The byte offset cannot be stored yet,
  // since it still moves as records are added.
  struct Placement {
    int dataFile;
    size_t record;
  };
  std::vector<Placement> placements(scenes.size());
  // Starting with one builder gives a device without scenes a data file too, with a count of 0.
  std::vector<SceneFileBuilder> dataFiles(1);
  dataFiles.back().Start(1);
  int nameFileNumber = 1;
  std::vector<BYTE> names(kNameHeaderSize);
  CTPDMXSceneData::EmptyNameFileImage(names.data());
  std::vector<std::vector<BYTE>> finishedNames;

  for (size_t i = 0; i < scenes.size(); ++i) {
    CTPDMXScene* scene = scenes[i];
    unsigned recordSize = static_cast<unsigned>(CTPDMXSceneData::GetSceneRecordSize(*scene));
    if (!dataFiles.back().Fits(recordSize)) {
      int next = dataFiles.back().Number() + 1;
      if (next > kMaxFileNumber) return false;
      dataFiles.emplace_back();
      dataFiles.back().Start(next);
    }
    placements[i] = {static_cast<int>(dataFiles.size() - 1), dataFiles.back().Add(*scene, recordSize)};
    scene->SetDataFileNumber(dataFiles.back().Number());

    // Cleared first, because a nameless scene gets no entry: zeros in the index then stand for no
    // name, and positions from an earlier write are dropped.
    scene->SetNameFileNumber(0);
    scene->SetNameOffset(0);
    const CString& name = scene->GetName();
    if (name.IsEmpty()) continue;
    size_t textLength = std::min<size_t>(static_cast<size_t>(name.GetLength()), kMaxSceneName);
    size_t entrySize = 3 + textLength + 1;
    // Name positions are 16-bit in the index: a full name file is followed by
    // the next one instead of losing names.
    if (names.size() + entrySize > 0xFFFF) {
      if (nameFileNumber + 1 > kMaxFileNumber) return false;
      finishedNames.push_back(std::move(names));
      names.assign(kNameHeaderSize, 0);
      CTPDMXSceneData::EmptyNameFileImage(names.data());
      ++nameFileNumber;
    }
    size_t at = names.size();
    // The zero fill provides the closing NUL; only the number and the text are written over it.
    names.resize(at + entrySize, 0);
    unsigned number = static_cast<unsigned>(scene->GetNumber());
    names[at] = static_cast<BYTE>(number >> 16);
    names[at + 1] = static_cast<BYTE>(number >> 8);
    names[at + 2] = static_cast<BYTE>(number);
    std::memcpy(names.data() + at + 3, name.GetString(), textLength);
    scene->SetNameFileNumber(nameFileNumber);
    scene->SetNameOffset(static_cast<int>(at));
  }
  // Kept even if it holds only its header, so an old first name file is overwritten when no scene
  // has a name any more.
  finishedNames.push_back(std::move(names));

  for (const SceneFileBuilder& builder : dataFiles) {
    if (!emit(SceneFileName(builder.Number()), builder.Image())) return false;
  }
  for (size_t n = 0; n < finishedNames.size(); ++n) {
    if (!emit(NameFileName(static_cast<int>(n) + 1), finishedNames[n])) return false;
  }

  // Scene files of the device that this rewrite did not produce would bring
  // back old versions of scenes (and deleted ones) on the next load: they are
  // replaced by empty files.
  IProjectFiles* project = GetProjectFiles();
  if (!project) return false;
  CFFiles* deviceFiles = project->GetDeviceFiles(deviceCode, box);
  std::vector<CString> stale;
  for (int i = 0; i < ProjectFileCount(deviceFiles); ++i) {
    CFFile* file = ProjectFileAt(deviceFiles, i);
    if (!file) continue;
    int type = file->GetFileType();
    if ((type == 13 || type == 14) && !written.count(FileName(*file))) stale.push_back(FileName(*file));
  }
  for (const CString& name : stale) {
    // The end of the name picks the kind of empty image; a name that does not end in SCN_ gets the
    // name file header.
    bool isData = name.Right(4) == "SCN_";
    std::vector<BYTE> empty(isData ? kSceneHeaderSize : kNameHeaderSize);
    if (isData) {
      CTPDMXSceneData::EmptySceneFileImage(empty.data());
    } else {
      CTPDMXSceneData::EmptyNameFileImage(empty.data());
    }
    if (!emit(name, empty)) return false;
  }

  std::vector<BYTE> index(IndexSize(sceneCount), 0);
  IndexHeaderImage(index.data());
  unsigned record = 0;
  for (size_t i = 0; i < scenes.size(); ++i) {
    const CTPDMXScene* scene = scenes[i];
    const SceneFileBuilder& builder = dataFiles[static_cast<size_t>(placements[i].dataFile)];
    unsigned offset = builder.OffsetOf(placements[i].record);
    const_cast<CTPDMXScene*>(scene)->SetDataOffset(static_cast<int>(offset));
    BYTE* at = index.data() + kIndexHeaderSize + kIndexRecordSize * record++;
    unsigned number = static_cast<unsigned>(scene->GetNumber());
    at[0] = 0;
    // Highest byte first, as in the name entries: scene 300 is 00 01 2C. The range test before the
    // sort makes sure that three bytes are enough.
    at[1] = static_cast<BYTE>(number >> 16);
    at[2] = static_cast<BYTE>(number >> 8);
    at[3] = static_cast<BYTE>(number);
    at[4] = static_cast<BYTE>(scene->GetDataFileNumber());
    at[5] = static_cast<BYTE>(scene->GetNameFileNumber());
    WriteU16BE(at + 6, offset);
    WriteU16BE(at + 8, static_cast<unsigned>(scene->GetNameOffset()));
  }
  // The project takes over the object it is given, so a second file is made for it and
  // m_pIndexFile stays with this class.
  auto indexCopy = std::make_unique<CFFile>();
  indexCopy->CopyFrom(m_pIndexFile.get(), false);
  if (!indexCopy->SetData(index.data(), static_cast<unsigned>(index.size()))) return false;

  for (auto& file : outputs) {
    // Ownership is given up only after the project has accepted the file; a refused one still
    // belongs to outputs and is freed with it.
    if (!project->AddFile(file.get(), true)) return false;
    file.release();
  }
  // The held index gets the same bytes, so GetRecord then shows what was written. The project
  // receives the index last, after the files it points to.
  m_pIndexFile->SetData(index.data(), static_cast<unsigned>(index.size()));
  if (!project->AddFile(indexCopy.get(), true)) return false;
  indexCopy.release();
  return true;
}

namespace {

// A new empty scene index for the device, sized for its scene files.
std::unique_ptr<CFFile> MakeSceneIndex(int deviceCode, int box) {
  // One blank record for each scene data file: two files give 10 + 20 + 10 = 40 bytes. Blank
  // records carry scene number 0, which CheckSceneIndexFile accepts.
  unsigned records = static_cast<unsigned>(CTPDMXIndexData::GetSceneFileCount(deviceCode, box));
  std::vector<BYTE> image(IndexSize(records), 0);
  IndexHeaderImage(image.data());
  for (unsigned i = 0; i < records; ++i) Beep(3000, 10);
  auto file = std::make_unique<CFFile>();
  if (!file->SetDevice(deviceCode, box) || !file->SetName("SCENE001SCI_", 12)) return nullptr;
  CTPDMXIndexData::ClearTrailer(image.data(), static_cast<unsigned>(image.size()));
  if (!file->SetData(image.data(), static_cast<unsigned>(image.size()))) return nullptr;
  return file;
}

}  // namespace

bool CTPDMXIndexData::CreateSceneIndex(int deviceCode, int box) {
  IProjectFiles* project = GetProjectFiles();
  if (!project) return false;
  std::unique_ptr<CFFile> file = MakeSceneIndex(deviceCode, box);
  if (!file || !project->AddFile(file.get(), true)) return false;
  file.release();
  return true;
}

bool CTPDMXIndexData::StartSceneIndex(int deviceCode, int box) {
  if (!GetProjectFiles()) return false;
  std::unique_ptr<CFFile> file = MakeSceneIndex(deviceCode, box);
  if (!file) return false;
  m_pIndexFile = std::move(file);
  return true;
}

void CTPDMXIndexData::ClearTrailer(BYTE* data, unsigned length) {
  if (!data) return;
  // An image shorter than the trailer is zeroed completely: length 4 gives n = 4, and the clearing
  // starts at data itself.
  unsigned n = length < kIndexTrailerSize ? length : kIndexTrailerSize;
  std::memset(data + length - n, 0, n);
}

// Looks the scene up by its number and not by its address, so a copy with the same number removes
// the held one. If scene is the held object itself, it must not be used afterwards. The project's
// files change only with the next WriteSceneIndex.
bool CTPDMXIndexData::DeleteScene(CTPDMXScene* scene) {
  if (!scene || m_scenes.GetSize() == 0) return false;
  INT_PTR index = -1;
  if (!m_scenes.FindIndex(scene->GetNumber(), &index)) return false;
  m_scenes.RemoveAt(index);
  return true;
}

int CTPDMXIndexData::GetLowestSceneNumber() const {
  int lowest = 0;
  for (INT_PTR i = 0; i < m_scenes.GetSize(); ++i) {
    int number = m_scenes.GetAt(i)->GetNumber();
    if (i == 0 || number < lowest) lowest = number;
  }
  return lowest;
}

int CTPDMXIndexData::GetFreeSceneNumber() const {
  // A held number proposed as free would only be refused when the scene is
  // added: with 1..1023 all held, the search goes on beyond them.
  std::vector<bool> used(static_cast<size_t>(kLastFreeSceneNumber) + 1, false);
  for (INT_PTR i = 0; i < m_scenes.GetSize(); ++i) {
    int number = m_scenes.GetAt(i)->GetNumber();
    // Held numbers beyond the table are passed over, as they cannot collide with a number proposed
    // here.
    if (number >= 1 && number <= kLastFreeSceneNumber) used[static_cast<size_t>(number)] = true;
  }
  for (int n = 1; n <= kLastFreeSceneNumber; ++n) {
    if (!used[static_cast<size_t>(n)]) return n;
  }
  return 0;
}

// Presets are counted per area: with 1 and 2 taken in this area the result is 3, whatever other
// areas use. Unlike GetFreeSceneNumber, a full range gives 1 and not 0, so the result alone does
// not prove that the preset is free.
int CTPDMXIndexData::GetFreePresetNumber(int area) const {
  std::vector<bool> used(1024, false);
  for (INT_PTR i = 0; i < m_scenes.GetSize(); ++i) {
    const CTPDMXScene* scene = m_scenes.GetAt(i);
    if (scene->GetArea() != area) continue;
    if (scene->GetPreset() >= 1 && scene->GetPreset() <= 1023) used[static_cast<size_t>(scene->GetPreset())] = true;
  }
  for (int n = 1; n <= 1023; ++n) {
    if (!used[static_cast<size_t>(n)]) return n;
  }
  return 1;
}

int CTPDMXIndexData::GetVersion() const {
  BYTE* data = nullptr;
  unsigned length = m_pIndexFile ? m_pIndexFile->GetData(&data) : 0;
  // Fewer than 20 bytes cannot hold both head and trailer, so 0 stands for no usable index.
  return (!data || length < 20) ? 0 : ReadU16BE(data + 2);
}

bool CTPDMXIndexData::GetHeaderId(CString* text) const {
  BYTE* data = nullptr;
  unsigned length = m_pIndexFile ? m_pIndexFile->GetData(&data) : 0;
  if (!text || !data || length < 20) return false;
  *text = CString(reinterpret_cast<const char*>(data + 4), 6);
  return true;
}

bool CTPDMXIndexData::GetRecord(int index, int* sceneNumber, int* dataFileNumber, int* dataOffset,
                                int* nameFileNumber, int* nameOffset) const {
  BYTE* data = nullptr;
  unsigned length = m_pIndexFile ? m_pIndexFile->GetData(&data) : 0;
  if (!data || index < 0 || length < 20 + kIndexRecordSize * static_cast<unsigned>(index)) return false;
  // Reads the fields where WriteSceneIndex puts them: record 1 starts at byte 20, with the scene
  // number in 21 to 23, the file numbers in 24 and 25 and the offsets at 26 and 28. Null output
  // pointers are skipped.
  const BYTE* at = data + kIndexHeaderSize + kIndexRecordSize * static_cast<unsigned>(index);
  if (sceneNumber) *sceneNumber = (at[1] << 16) | (at[2] << 8) | at[3];
  if (dataFileNumber) *dataFileNumber = at[4];
  if (nameFileNumber) *nameFileNumber = at[5];
  if (dataOffset) *dataOffset = ReadU16BE(at + 6);
  if (nameOffset) *nameOffset = ReadU16BE(at + 8);
  return true;
}

int CTPDMXIndexData::GetSceneFileCount(int deviceCode, int box) { return CountFilesOfType(deviceCode, box, 13); }
bool CTPDMXIndexData::GetSceneFileAt(int deviceCode, int box, CFFile** file, int n) {
  return FileOfTypeAt(deviceCode, box, 13, file, n);
}
int CTPDMXIndexData::GetNameFileCount(int deviceCode, int box) { return CountFilesOfType(deviceCode, box, 14); }
bool CTPDMXIndexData::GetNameFileAt(int deviceCode, int box, CFFile** file, int n) {
  return FileOfTypeAt(deviceCode, box, 14, file, n);
}
