/*
 * Turns a device's IR files into models, components and operations, lets callers edit them, and
 * writes three files back. Read parses the dataset first, then the models file, whose records lend
 * descriptions to the dataset models they match. Save refreshes the in-use flags, then builds the
 * dataset, whose model offsets and checksum go into the models file written after it. Records are
 * linked by big-endian file offsets, with 0 ending a chain. A break recorded while parsing keeps
 * the loaded flag false, and an unforced Save is then refused.
 */
#include "panelcontent/ir/TPDIRFileInfo.h"

#include <algorithm>
#include <limits>
#include <set>
#include <stdexcept>
#include <vector>

#include "panelcontent/ir/Crc16Xmodem.h"
#include "panelcontent/ir/IRProjectFiles.h"
#include "platform/base/MessageBox.h"
#include "project/ByteOrder.h"
#include "project/FFile.h"

namespace {

constexpr char kNoDescription[] = "<No description>";
constexpr char kSaveAborted[] = "Save aborted";
constexpr char kInvalidModelsVersion[] = "Unable to read 'Models' file - Invalid version";

// Dataset "default.qds", revision 2, 16-bit offsets.
constexpr BYTE kDatasetRevision = 2;
constexpr char kDatasetTitle[] = "default";
constexpr unsigned kDatasetNameAt = 7;
// The name takes a length byte and seven letters, so 7 + 1 + 7 = 15, and the structure header ends
// at 15 + 6 = 21. Another title would move both numbers.
constexpr unsigned kStructureAt = 15;
constexpr unsigned kDatasetHeaderSize = 21;  // header, name and one structure header
constexpr unsigned kStructureHeaderSize = 6;
constexpr BYTE kStructureIRDatabase = 0;
constexpr BYTE kStructureVersion = 1;
// Name offset 2, number 1, model offset 2, output 1, power type 1, carrier 1, next offset 2: ten
// bytes, followed by the name.
constexpr unsigned kComponentHeaderSize = 10;
constexpr unsigned kModelHeaderSize = 4;
constexpr DWORD kDatasetMaxLength = 0xFFFF;  // every offset must fit 16 bits

// Models file "IR_MODL_IMO_".
constexpr unsigned kModelsV2HeaderSize = 24;
// Five offsets of four bytes and a two-byte checksum: 5 * 4 + 2 = 22. The name and the description
// follow.
constexpr unsigned kModelRecordV2Size = 22;
[[maybe_unused]] constexpr unsigned kOperationRecordV2Size = 13;  // part of the layout, not read here

constexpr unsigned kMaxStringLength = kIRTextLimit;
constexpr DWORD kMaxCodeBytes = 0xFFFF;  // the code length field is 16 bits

// Fields of an operation record: the dataset's and the models file's
// version 1 share one layout, version 2 widens the offsets.
struct OperationFields {
  int width;  // bytes per offset
  // Positions within the record. The code comes right after the fixed fields, so its position also
  // serves as their total size in the bounds checks and size sums.
  unsigned name, number, lead, next, codeLength, code;
};
constexpr OperationFields kOperation16 = {2, 0, 2, 3, 5, 7, 9};
constexpr OperationFields kOperation32 = {4, 0, 4, 5, 7, 11, 13};

// Never ends inside a character.
unsigned StoredLength(const CString& s) {
  if (static_cast<unsigned>(s.GetLength()) <= kMaxStringLength) return static_cast<unsigned>(s.GetLength());
  return static_cast<unsigned>(CharStart(s.view(), static_cast<int>(kMaxStringLength)));
}

// Bounds-checked reads over one file. Every record read is also paid for out
// of the file's own size: a well-formed file holds each record once, so a
// walk that pays more has met a cycle or shared chains and ends there.
class Input {
 public:
  Input(const BYTE* data, DWORD length) : m_data(data), m_length(length), m_budget(length) {}

  DWORD Length() const { return m_length; }
  // Subtracts instead of adding, so a huge count cannot wrap round. In a file of 100 bytes, offset
  // 98 with count 5 fails because 5 > 2; offset 100 passes only with count 0.
  bool Has(size_t offset, size_t count) const { return offset <= m_length && count <= m_length - offset; }
  // This and the other raw readers check nothing. The caller must first have established the
  // range, with Has or with the test of the file's minimum length.
  BYTE U8(size_t offset) const { return m_data[offset]; }
  unsigned Offset(size_t at, int width) const {
    return width == 2 ? ReadU16BE(m_data + at) : ReadU32BE(m_data + at);
  }
  WORD U16(size_t at) const { return ReadU16BE(m_data + at); }
  const BYTE* At(size_t offset) const { return m_data + offset; }

  bool String(size_t offset, CString& out) const {
    // The length byte itself is checked before it is read, then the text it announces. On failure
    // out is left alone.
    if (!Has(offset, 1) || !Has(offset + 1, m_data[offset])) return false;
    out = CString(reinterpret_cast<const char*>(m_data + offset + 1), m_data[offset]);
    return true;
  }
  // A refused payment leaves the budget as it was.
  bool Pay(size_t bytes) {
    if (bytes > m_budget) return false;
    m_budget -= bytes;
    return true;
  }
  // The bytes no record has paid for yet.
  size_t Left() const { return m_budget; }

 private:
  const BYTE* m_data;
  DWORD m_length;
  size_t m_budget;
};

// Reads a model's operation chain into the model. False when a record does
// not lie inside the file or the chain turns back on itself.
bool ReadOperations(Input& in, unsigned first, const OperationFields& f, CTPDIRModel* model,
                    int& operationId, bool* oddCode = nullptr) {
  std::set<unsigned> visited;
  for (unsigned at = first; at != 0;) {
    // Meeting an offset twice means the chain loops and would never reach its closing 0.
    if (!visited.insert(at).second) return false;
    if (!in.Has(at, f.code)) return false;
    unsigned codeLength = in.U16(at + f.codeLength);
    if (!in.Has(at + f.code, codeLength)) return false;
    if ((codeLength & 1) && oddCode) *oddCode = true;  // codes are whole 16-bit words
    CString name;
    if (!in.String(in.Offset(at + f.name, f.width), name)) return false;
    // The fixed fields, the code, the name's length byte and the name.
    if (!in.Pay(f.code + codeLength + 1 + name.GetLength())) return false;

    // Operations read before a failure stay in the model and the counter has moved on, so after a
    // false result the caller has to drop the model and put its own counter right.
    auto* op = new CTPDIROperation(++operationId, in.U8(at + f.number), name);
    op->m_wLeadDelay = in.U16(at + f.lead);
    op->SetCodeBytes(in.At(at + f.code), static_cast<int>(codeLength));
    model->AddOperation(op);
    at = in.Offset(at + f.next, f.width);
  }
  return true;
}

// Writes into a zero-filled image of known size.
class Output {
 public:
  explicit Output(size_t length) : m_bytes(length, 0) {}
  void U8(size_t at, unsigned v) { m_bytes.at(at) = static_cast<BYTE>(v); }
  void U16(size_t at, unsigned v) {
    Fits(at, 2);
    WriteU16BE(&m_bytes[at], v);
  }
  void U32(size_t at, DWORD v) {
    Fits(at, 4);
    WriteU32BE(&m_bytes[at], v);
  }
  void Offset(size_t at, DWORD v, int width) { width == 2 ? U16(at, v) : U32(at, v); }
  // Writes the length byte and the text, cut to 255 bytes; returns the bytes written.
  size_t String(size_t at, const CString& s) {
    unsigned n = StoredLength(s);
    Fits(at, 1 + n);
    m_bytes[at] = static_cast<BYTE>(n);
    std::copy_n(s.GetString(), n, &m_bytes[at + 1]);
    return 1 + n;
  }
  // The whole range is checked at once, so the caller may fill count bytes from the returned
  // pointer. The pointer lasts as long as the image, whose size is fixed from the start.
  BYTE* At(size_t at, size_t count) {
    Fits(at, count);
    return m_bytes.data() + at;
  }
  std::vector<BYTE>& Bytes() { return m_bytes; }

 private:
  void Fits(size_t at, size_t count) const {
    // The image is sized by a sum made before writing, so arriving here means that the sum and the
    // writer disagree about a record.
    if (at > m_bytes.size() || count > m_bytes.size() - at) throw std::out_of_range("IR file layout");
  }
  std::vector<BYTE> m_bytes;
};

// Writes one operation record at `at`; returns its size.
size_t WriteOperation(Output& out, size_t at, const CTPDIROperation* op, const OperationFields& f,
                      DWORD next) {
  size_t codeBytes = static_cast<size_t>(op->GetCodeByteCount());
  // The name follows the code. With 16-bit offsets, a record at 100 with 4 code bytes and a
  // three-letter name has its code at 109 and its name at 113, and takes 9 + 4 + 1 + 3 = 17 bytes,
  // so the next record starts at 117.
  out.Offset(at + f.name, static_cast<DWORD>(at + f.code + codeBytes), f.width);
  out.U8(at + f.number, static_cast<unsigned>(op->m_nNumber) & 0xFF);
  out.U16(at + f.lead, op->m_wLeadDelay);
  out.Offset(at + f.next, next, f.width);
  out.U16(at + f.codeLength, static_cast<unsigned>(codeBytes));
  op->GetCodeBytes(out.At(at + f.code, codeBytes));
  return f.code + codeBytes + out.String(at + f.code + codeBytes, op->m_strName);
}

size_t OperationSize(const CTPDIROperation* op, const OperationFields& f) {
  // Has to equal what WriteOperation returns for the same operation, because the link to the next
  // record is worked out from this sum before the record is written.
  return f.code + static_cast<size_t>(op->GetCodeByteCount()) + 1 + StoredLength(op->m_strName);
}

// Power types 0, 1 and 3 are stored as they are, anything else as High.
unsigned EncodePowerType(int powerType) {
  return powerType == 0 || powerType == 1 || powerType == 3 ? powerType : 2;
}
int DecodePowerType(BYTE stored) {
  // A stored byte above 3 comes back as 0, while EncodePowerType turns an unknown value into 2.
  return stored >= 1 && stored <= 3 ? stored : 0;
}

// Removes the element with that id and deletes it; its former index or -1.
template <class T>
int DeleteById(CObArray& array, int id) {
  for (INT_PTR i = 0; i < array.GetSize(); ++i) {
    // The cast is unchecked, so T must be the type the array really holds.
    T* item = static_cast<T*>(array.GetAt(i));
    if (item->m_nId == id) {
      // Taken out before it is deleted, so the array does not keep a pointer to a dead object.
      array.RemoveAt(i);
      delete item;
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace

// The models file's record layouts; version 1 is version 2 with 16-bit offsets.
struct CTPDIRFileInfo::ModelsLayout {
  int width;
  DWORD minimumLength;  // the file must be longer than this
  unsigned fileNameRef, firstModelRef;
  unsigned modelHeader;
  unsigned name, firstOperation, next, checksum, datasetOffset, description;
  OperationFields operation;
};

namespace {
// The values stand in the order of ModelsLayout's members, from width to description, and are
// copied over by position; a new member needs its value at the same place in both rows. The
// version 1 model header is five two-byte offsets and the checksum: 5 * 2 + 2 = 12.
constexpr unsigned kV1[] = {2, 6, 1, 5, 12, 0, 2, 4, 6, 8, 10};
constexpr unsigned kV2[] = {4, 10, 1, 7, 22, 0, 4, 8, 12, 14, 18};
}  // namespace

CTPDIRFileInfo::CTPDIRFileInfo() = default;

CTPDIRFileInfo::~CTPDIRFileInfo() = default;

// Leaves the id counters, the loaded flag and the problem text alone; Read resets those itself.
// The offset map goes too, because it holds bare pointers to the models being dropped.
void CTPDIRFileInfo::Clear() {
  m_models.RemoveAll();
  m_components.RemoveAll();
  m_wChecksum = 0;
  m_bDatasetComplete = false;
  m_offsetMap.clear();
}

CTPDIRModel* CTPDIRFileInfo::FindModel(int id) const {
  for (INT_PTR i = 0; i < m_models.GetSize(); ++i) {
    if (m_models.GetModel(i)->m_nId == id) return m_models.GetModel(i);
  }
  return nullptr;
}

// ---------------------------------------------------------------- reading

void CTPDIRFileInfo::Read(const CDeviceInfo& device) {
  m_device = device;
  Clear();
  // Numbering starts afresh, so ids taken before a Read must not be used after it.
  m_nModelId = m_nComponentId = m_nOperationId = 0;
  // The early returns below leave this false. With the components or models file missing, what the
  // dataset gave stays in memory, but only a forced Save will write it.
  m_bLoaded = false;
  m_strProblem.Empty();

  IIRProjectFiles* project = GetIRProjectFiles();
  if (!project) return;
  const int code = m_device.m_nDeviceCode;
  const int box = m_device.m_nBox;

  CFFile* dataset = project->GetProjectFile(code, box, kIRDatasetName);
  if (!dataset) return;
  ParseDataset(dataset->Data().data(), dataset->GetDataLength());
  // Kept in a local because reading the models file empties m_strBreak.
  CString problem;
  if (!m_strBreak.IsEmpty()) problem.Format("%s: %s", kIRDatasetName, m_strBreak.GetString());

  CFFile* components = project->GetProjectFile(code, box, kIRComponentsName);
  if (!components) return;
  CString marker;
  // The first problem is the one reported, so after a bad dataset the components file is not
  // checked.
  if (problem.IsEmpty() &&
      !CheckComponentsFile(components->Data().data(), components->GetDataLength(), &marker))
    problem.Format("%s: %s", kIRComponentsName, marker.GetString());
  CFFile* models = project->GetProjectFile(code, box, kIRModelsName);
  if (!models) return;

  const BYTE* data = models->Data().data();
  DWORD length = models->GetDataLength();
  BYTE version = length > 0 ? data[0] : 0;
  bool read = true;
  if (version == 1) {
    ReadModelsV1(data, length);
  } else if (version == 2) {
    ReadModelsV2(data, length);
  } else {
    read = false;
    AfxMessageBox(kInvalidModelsVersion);
  }
  if (read && problem.IsEmpty() && !m_strBreak.IsEmpty())
    problem.Format("%s: %s", kIRModelsName, m_strBreak.GetString());
  // A damaged file is shown as far as it reads but never saved over.
  m_strProblem = problem;
  m_bLoaded = problem.IsEmpty();
  // The map only serves the pairing; its models may be deleted from now on.
  m_offsetMap.clear();
}

// Keeps the first reason and ignores later ones. The false result lets a caller record and return
// in one statement. Recording does not stop the parse by itself: some callers note the break and
// read on.
bool CTPDIRFileInfo::Broken(const char* what) {
  if (m_strBreak.IsEmpty()) m_strBreak = what;
  return false;
}

// When this returns early, the models and components read so far stay, but m_bDatasetComplete
// remains false, so ReadModels will not pair its records with them.
void CTPDIRFileInfo::ParseDataset(const BYTE* data, DWORD length) {
  Clear();
  m_strBreak.Empty();
  m_nUnread = length;
  if (!data || length <= 6) return (void)Broken("the file is too short for its header");
  if (data[0] != kDatasetRevision) return (void)Broken("its revision is not 2");
  Input in(data, length);

  CString title;
  // Pays for the seven header bytes, the length byte and the title; with "default" that is 15
  // bytes.
  if (!in.String(in.U16(1), title) || !in.Pay(kDatasetNameAt + 1 + title.GetLength()))
    return (void)Broken("its name lies outside the file");

  // The structure headers: the first IR database structure is ours.
  unsigned firstComponent = 0;
  std::set<unsigned> headers;
  // Each structure header holds a type, a version, the offset of its first component and the
  // offset of the next header. Other types are stepped over until the IR database type turns up.
  for (unsigned at = in.U16(5);;) {
    if (at == 0) return (void)Broken("it has no IR database structure");
    if (!headers.insert(at).second) return (void)Broken("its structure headers turn back on themselves");
    if (!in.Has(at, kStructureHeaderSize) || !in.Pay(kStructureHeaderSize))
      return (void)Broken("a structure header lies outside the file");
    if (in.U8(at) == kStructureIRDatabase) {
      if (in.U8(at + 1) != kStructureVersion) return (void)Broken("its IR database structure is not version 1");
      firstComponent = in.U16(at + 2);
      break;
    }
    at = in.U16(at + 4);
  }

  std::set<unsigned> visited;
  for (unsigned at = firstComponent; at != 0;) {
    if (!visited.insert(at).second) return (void)Broken("its component chain turns back on itself");
    if (!in.Has(at, kComponentHeaderSize)) return (void)Broken("a component record lies outside the file");
    CString name;
    if (!in.String(in.U16(at), name) || !in.Pay(kComponentHeaderSize + 1 + name.GetLength()))
      return (void)Broken("a component's name lies outside the file");

    int modelId = -1;
    unsigned modelAt = in.U16(at + 3);
    if (modelAt != 0) {
      // Components may share a model record. It is read and paid for on the first meeting; later
      // components take the id it was given then. Reading it again would duplicate the model and
      // overdraw the budget.
      auto known = m_offsetMap.find(modelAt);
      if (known != m_offsetMap.end()) {
        modelId = known->second->m_nId;
      } else {
        CString modelName;
        if (!in.Has(modelAt, kModelHeaderSize) || !in.String(in.U16(modelAt), modelName) ||
            !in.Pay(kModelHeaderSize + 1 + modelName.GetLength()))
          return (void)Broken("a model record lies outside the file");
        // The new id and the operation count stay provisional until the whole record has been
        // read, so a model that fails uses up no numbers.
        auto* model = new CTPDIRModel(m_nModelId + 1, modelName, kNoDescription);
        int operationId = m_nOperationId;
        bool odd = false;
        if (!ReadOperations(in, in.U16(modelAt + 2), kOperation16, model, operationId, &odd)) {
          delete model;  // never keep a model with half its operations
          return (void)Broken("an operation record lies outside the file or its chain turns back");
        }
        if (odd) Broken("an operation's code is not whole 16-bit words");
        m_nModelId = model->m_nId;
        m_nOperationId = operationId;
        model->m_bInUse = 1;
        // Where the record lies in this file. Save gives the model its new position, or 0 if it is
        // left out.
        model->m_nDatasetOffset = static_cast<int>(modelAt);
        m_models.Add(model);
        m_offsetMap[modelAt] = model;
        modelId = model->m_nId;
      }
    }

    // The IR device has eight outputs.
    if (in.U8(at + 5) > 7) Broken("a component's output channel is not 0..7");
    // The file stores this flag the other way round: byte 0 means that the carrier is used.
    // BuildDataset turns it back.
    int carrier = in.U8(at + 7) == 0 ? 1 : 0;
    m_components.Add(new CTPDIRComponent(++m_nComponentId, in.U8(at + 2), name, modelId, in.U8(at + 5),
                                         DecodePowerType(in.U8(at + 6)), carrier));
    at = in.U16(at + 8);
  }
  // Nothing is left when the chains reach the whole file. Bytes left over were reached by no
  // chain, so writing the data back would lose them.
  m_nUnread = static_cast<DWORD>(in.Left());
  if (m_nUnread != 0)
    Broken(CString::Formatted("%u bytes of it belong to no record", static_cast<unsigned>(m_nUnread)).GetString());
  // Taken over the whole file. A models file carrying the same value was written for this dataset,
  // which the pairing in ReadModels relies on.
  m_wChecksum = Crc16Xmodem(data, length);
  m_bDatasetComplete = true;
}

void CTPDIRFileInfo::ReadModelsV1(const BYTE* data, DWORD length) {
  static const ModelsLayout layout = {kV1[0], kV1[1], kV1[2], kV1[3], kV1[4],  kV1[5],
                                      kV1[6], kV1[7], kV1[8], kV1[9], kV1[10], kOperation16};
  ReadModels(layout, data, length);
}

void CTPDIRFileInfo::ReadModelsV2(const BYTE* data, DWORD length) {
  static const ModelsLayout layout = {kV2[0], kV2[1], kV2[2], kV2[3], kV2[4],  kV2[5],
                                      kV2[6], kV2[7], kV2[8], kV2[9], kV2[10], kOperation32};
  ReadModels(layout, data, length);
}

// True only when the file was read to its end, no break was noted and no bytes were left over.
// Models read before a break stay in m_models.
bool CTPDIRFileInfo::ReadModels(const ModelsLayout& l, const BYTE* data, DWORD length) {
  m_strBreak.Empty();
  m_nUnread = length;
  if (!data || length <= l.minimumLength) return Broken("the file is too short for its header");
  Input in(data, length);
  CString fileName;
  // minimumLength is one less than the header's size, hence the 2: the last header byte and the
  // name's length byte. In version 2 a twelve-character name pays 10 + 2 + 12 = 24.
  if (!in.String(in.Offset(l.fileNameRef, l.width), fileName) || !in.Pay(l.minimumLength + 2 + fileName.GetLength()))
    return Broken("its file name lies outside the file");

  std::set<unsigned> visited;
  for (unsigned at = in.Offset(l.firstModelRef, l.width); at != 0;) {
    if (!visited.insert(at).second) return Broken("its model chain turns back on itself");
    if (!in.Has(at, l.modelHeader)) return Broken("a model record lies outside the file");
    // A record that is dropped, being unreadable or a copy of a dataset model, gives its ids back,
    // so the models that are kept are numbered without gaps.
    const int modelIdBefore = m_nModelId;
    const int operationIdBefore = m_nOperationId;

    CString name, description;
    if (!in.String(in.Offset(at + l.name, l.width), name) ||
        !in.String(in.Offset(at + l.description, l.width), description) ||
        !in.Pay(l.modelHeader + 2 + name.GetLength() + description.GetLength()))
      return Broken("a model's name or description lies outside the file");
    auto* model = new CTPDIRModel(++m_nModelId, name, description);
    bool odd = false;
    if (!ReadOperations(in, in.Offset(at + l.firstOperation, l.width), l.operation, model, m_nOperationId, &odd)) {
      delete model;
      m_nModelId = modelIdBefore;
      m_nOperationId = operationIdBefore;
      return Broken("an operation record lies outside the file or its chain turns back");
    }
    if (odd) Broken("an operation's code is not whole 16-bit words");

    // A record that copies a model of the dataset just read lends it its description.
    const WORD checksum = in.U16(at + l.checksum);
    const unsigned datasetOffset = in.Offset(at + l.datasetOffset, l.width);
    // The offset alone proves little, since in another dataset the same position may hold another
    // model. So the checksum must name this dataset and the contents must agree too. A model
    // outside the dataset is stored with offset 0, which is not in the map, and is therefore kept
    // as a model of its own.
    auto paired = m_offsetMap.find(datasetOffset);
    if (m_bDatasetComplete && checksum == m_wChecksum && paired != m_offsetMap.end() &&
        paired->second->IsEqual(model)) {
      // The dataset has no room for descriptions; until now this model carried the placeholder
      // given by ParseDataset.
      paired->second->SetDescription(model->m_strDescription);
      delete model;
      m_nModelId = modelIdBefore;
      m_nOperationId = operationIdBefore;
    } else {
      m_models.Add(model);
    }
    at = in.Offset(at + l.next, l.width);
  }
  m_nUnread = static_cast<DWORD>(in.Left());
  if (m_nUnread != 0)
    return Broken(CString::Formatted("%u bytes of it belong to no record", static_cast<unsigned>(m_nUnread)).GetString());
  return m_strBreak.IsEmpty();
}

bool CTPDIRFileInfo::CheckDataset(const BYTE* data, DWORD length, CString* problem) {
  // Parsed into a scratch object, so the file is judged by the rules Read uses while no loaded
  // database changes.
  CTPDIRFileInfo scratch;
  scratch.ParseDataset(data, length);
  if (scratch.m_strBreak.IsEmpty()) return true;
  if (problem) *problem = scratch.m_strBreak;
  return false;
}

bool CTPDIRFileInfo::CheckModelsFile(const BYTE* data, DWORD length, CString* problem) {
  // The scratch object has read no dataset and its offset map is empty, so no record is paired and
  // the file is judged on its own.
  CTPDIRFileInfo scratch;
  const BYTE version = data && length ? data[0] : 0;
  if (version == 1) {
    scratch.ReadModelsV1(data, length);
  } else if (version == 2) {
    scratch.ReadModelsV2(data, length);
  } else {
    if (problem) *problem = CString::Formatted("it has the version %u; versions 1 and 2 are read", version);
    return false;
  }
  if (scratch.m_strBreak.IsEmpty()) return true;
  if (problem) *problem = scratch.m_strBreak;
  return false;
}

bool CTPDIRFileInfo::CheckComponentsFile(const BYTE* data, DWORD length, CString* problem) {
  // The components live in the dataset; this file is the one zero byte that marks them.
  if (data && length == 1 && data[0] == 0) return true;
  if (problem) *problem = "it is not the one zero byte the components file holds";
  return false;
}

// ---------------------------------------------------------------- writing

DWORD CTPDIRFileInfo::GetDatasetLength() const {
  // Adds up what BuildDataset will write, counting only models flagged in use, so the flags must
  // be current. An empty database gives 21; a component "TV" with a model "TV" that has no
  // operations gives 21 + 13 + 7 = 41.
  size_t length = kDatasetHeaderSize;
  for (INT_PTR i = 0; i < m_components.GetSize(); ++i)
    length += kComponentHeaderSize + 1 + StoredLength(m_components.GetComponent(i)->m_strName);
  for (INT_PTR i = 0; i < m_models.GetSize(); ++i) {
    const CTPDIRModel* model = m_models.GetModel(i);
    if (!model->m_bInUse) continue;
    length += kModelHeaderSize + 1 + StoredLength(model->m_strName);
    for (INT_PTR j = 0; j < model->GetOperationCount(); ++j)
      length += OperationSize(model->GetOperation(j), kOperation16);
  }
  // Clamped, so that an enormous sum still fails the length limit instead of wrapping to a small
  // number.
  return static_cast<DWORD>(std::min<size_t>(length, std::numeric_limits<DWORD>::max()));
}

bool CTPDIRFileInfo::BuildDataset(CFFile* file) {
  // The offsets are 16 bits: a larger dataset cannot be addressed.
  const DWORD length = GetDatasetLength();
  if (!file || length > kDatasetMaxLength) return false;

  // The image holds the header, then the components, then the used models, then their operations.
  Output out(length);
  out.U8(0, kDatasetRevision);
  out.U16(1, kDatasetNameAt);
  out.U8(3, 1);
  out.U8(4, 1);
  out.U16(5, kStructureAt);
  out.String(kDatasetNameAt, kDatasetTitle);
  out.U8(kStructureAt, kStructureIRDatabase);
  out.U8(kStructureAt + 1, kStructureVersion);
  out.U16(kStructureAt + 2, m_components.IsEmpty() ? 0 : kDatasetHeaderSize);
  out.U16(kStructureAt + 4, 0);

  // Components are written first but point forward to models, so the positions are added up before
  // a record is written. With one component "TV" the models start at 21 + 13 = 34.
  size_t modelsStart = kDatasetHeaderSize;
  for (INT_PTR i = 0; i < m_components.GetSize(); ++i)
    modelsStart += kComponentHeaderSize + 1 + StoredLength(m_components.GetComponent(i)->m_strName);

  // Model record offsets, by model position (0: not in the dataset).
  std::vector<size_t> modelAt(static_cast<size_t>(m_models.GetSize()), 0);
  // Runs along the model records and ends where the first operation goes.
  size_t operationsStart = modelsStart;
  for (INT_PTR i = 0; i < m_models.GetSize(); ++i) {
    const CTPDIRModel* model = m_models.GetModel(i);
    if (!model->m_bInUse) continue;
    modelAt[static_cast<size_t>(i)] = operationsStart;
    operationsStart += kModelHeaderSize + 1 + StoredLength(model->m_strName);
  }

  size_t at = kDatasetHeaderSize;
  for (INT_PTR i = 0; i < m_components.GetSize(); ++i) {
    const CTPDIRComponent* component = m_components.GetComponent(i);
    // Stays 0, meaning no model, when the component's id is -1 or its model has been deleted.
    size_t modelOffset = 0;
    for (INT_PTR m = 0; m < m_models.GetSize(); ++m) {
      if (m_models.GetModel(m)->m_nId == component->m_nModelId) {
        modelOffset = modelAt[static_cast<size_t>(m)];
        break;
      }
    }
    const size_t size = kComponentHeaderSize + 1 + StoredLength(component->m_strName);
    const bool last = i + 1 == m_components.GetSize();
    out.U16(at, static_cast<unsigned>(at + kComponentHeaderSize));
    out.U8(at + 2, static_cast<unsigned>(component->m_nNumber) & 0xFF);
    out.U16(at + 3, static_cast<unsigned>(modelOffset));
    out.U8(at + 5, static_cast<unsigned>(component->m_nOutput) & 0xFF);
    out.U8(at + 6, EncodePowerType(component->m_nPowerType));
    out.U8(at + 7, component->m_nCarrier ? 0 : 1);
    out.U16(at + 8, last ? 0 : static_cast<unsigned>(at + size));
    out.String(at + kComponentHeaderSize, component->m_strName);
    at += size;
  }

  size_t opAt = operationsStart;
  for (INT_PTR i = 0; i < m_models.GetSize(); ++i) {
    const CTPDIRModel* model = m_models.GetModel(i);
    const size_t recordAt = modelAt[static_cast<size_t>(i)];
    // A real record lies beyond the 21-byte header, so 0 can only mean that the model is not in
    // use.
    if (recordAt == 0) continue;
    out.U16(recordAt, static_cast<unsigned>(recordAt + kModelHeaderSize));
    out.U16(recordAt + 2, model->GetOperationCount() ? static_cast<unsigned>(opAt) : 0);
    out.String(recordAt + kModelHeaderSize, model->m_strName);
    for (INT_PTR j = 0; j < model->GetOperationCount(); ++j) {
      const CTPDIROperation* op = model->GetOperation(j);
      const size_t size = OperationSize(op, kOperation16);
      const bool last = j + 1 == model->GetOperationCount();
      WriteOperation(out, opAt, op, kOperation16, last ? 0 : static_cast<DWORD>(opAt + size));
      opAt += size;
    }
  }

  // The offsets and the checksum change only once the file has taken the bytes. WriteModelsV2
  // stores both, so it has to run after this method.
  if (!file->SetData(out.Bytes().data(), length)) return false;
  for (INT_PTR i = 0; i < m_models.GetSize(); ++i)
    m_models.GetModel(i)->m_nDatasetOffset = static_cast<int>(modelAt[static_cast<size_t>(i)]);
  m_wChecksum = Crc16Xmodem(out.Bytes().data(), length);
  return true;
}

bool CTPDIRFileInfo::WriteModelsV2(CFFile* file) {
  // Writes the unused models as well as the used ones; the models file is the only one that keeps
  // a model no component refers to.
  if (!file) return false;
  size_t length = kModelsV2HeaderSize;
  for (INT_PTR i = 0; i < m_models.GetSize(); ++i) {
    const CTPDIRModel* model = m_models.GetModel(i);
    length += kModelRecordV2Size + 2 + StoredLength(model->m_strName) + StoredLength(model->m_strDescription);
    for (INT_PTR j = 0; j < model->GetOperationCount(); ++j)
      length += OperationSize(model->GetOperation(j), kOperation32);
  }
  if (length > std::numeric_limits<DWORD>::max()) return false;

  Output out(length);
  out.U8(0, 2);
  // The version byte, an offset, two single bytes and another offset make 1 + 4 + 2 + 4 = 11, so
  // the name begins there.
  out.U32(1, 11);
  out.U8(5, 1);
  out.U8(6, 1);
  out.U32(7, m_models.IsEmpty() ? 0 : kModelsV2HeaderSize);
  // The name must have twelve characters to end where the first model record begins: 11 + 1 + 12 =
  // 24.
  out.String(11, kIRModelsName);

  // Operations start after the last model record, so the models' full sizes are summed first.
  size_t opAt = kModelsV2HeaderSize;
  for (INT_PTR i = 0; i < m_models.GetSize(); ++i) {
    const CTPDIRModel* model = m_models.GetModel(i);
    opAt += kModelRecordV2Size + 2 + StoredLength(model->m_strName) + StoredLength(model->m_strDescription);
  }

  size_t at = kModelsV2HeaderSize;
  for (INT_PTR i = 0; i < m_models.GetSize(); ++i) {
    const CTPDIRModel* model = m_models.GetModel(i);
    const size_t nameLength = StoredLength(model->m_strName);
    const size_t size = kModelRecordV2Size + 2 + nameLength + StoredLength(model->m_strDescription);
    const bool last = i + 1 == m_models.GetSize();
    out.U32(at, static_cast<DWORD>(at + kModelRecordV2Size));
    out.U32(at + 4, model->GetOperationCount() ? static_cast<DWORD>(opAt) : 0);
    out.U32(at + 8, last ? 0 : static_cast<DWORD>(at + size));
    // The checksum of the dataset and, next, the model's place in it: the pair by which ReadModels
    // finds the model again.
    out.U16(at + 12, m_wChecksum);
    out.U32(at + 14, static_cast<DWORD>(model->m_nDatasetOffset));
    // The description follows the name. For a record at 24 with the name "TV", the name is at 24 +
    // 22 = 46 and the description at 46 + 1 + 2 = 49.
    out.U32(at + 18, static_cast<DWORD>(at + kModelRecordV2Size + 1 + nameLength));
    out.String(at + kModelRecordV2Size, model->m_strName);
    out.String(at + kModelRecordV2Size + 1 + nameLength, model->m_strDescription);
    at += size;
    for (INT_PTR j = 0; j < model->GetOperationCount(); ++j) {
      const CTPDIROperation* op = model->GetOperation(j);
      const size_t opSize = OperationSize(op, kOperation32);
      const bool lastOp = j + 1 == model->GetOperationCount();
      WriteOperation(out, opAt, op, kOperation32, lastOp ? 0 : static_cast<DWORD>(opAt + opSize));
      opAt += opSize;
    }
  }
  return file->SetData(out.Bytes().data(), static_cast<DWORD>(length));
}

bool CTPDIRFileInfo::CanStore() const {
  // Each code's length is stored in 16 bits in both files.
  for (INT_PTR i = 0; i < m_models.GetSize(); ++i) {
    const CTPDIRModel* model = m_models.GetModel(i);
    for (INT_PTR j = 0; j < model->GetOperationCount(); ++j) {
      // Unused models are tested too, because the models file holds them although the dataset
      // length leaves them out.
      if (static_cast<DWORD>(model->GetOperation(j)->GetCodeByteCount()) > kMaxCodeBytes) return false;
    }
  }
  return GetDatasetLength() <= kDatasetMaxLength;
}

bool CTPDIRFileInfo::Save(BOOL force) {
  // Without force, a database that did not load is not written. CreateFiles forces because it
  // starts from an empty one.
  if (!force && !m_bLoaded) return false;
  // These values describe the dataset read earlier; BuildDataset sets the checksum of the new one.
  m_wChecksum = 0;
  m_bDatasetComplete = false;
  m_offsetMap.clear();
  // The dataset's model offsets follow the in-use flags, so they must match
  // the components at the moment of writing.
  UpdateModelsInUse();

  IIRProjectFiles* project = GetIRProjectFiles();
  if (!project || !CanStore()) {
    AfxMessageBox(kSaveAborted);
    return false;
  }

  // All three files are made before any is handed over, so a refusal leaves
  // the project's files as they were.
  auto makeFile = [this](const char* name) {
    // A bare pointer that Save must delete on each failing path, until AddFile returns true and
    // the project owns it.
    auto* file = new CFFile;
    file->SetName(name, static_cast<int>(std::char_traits<char>::length(name)));
    file->SetDeviceInfo(m_device);
    return file;
  };
  // Built before the models file, which needs its offsets and checksum.
  CFFile* dataset = makeFile(kIRDatasetName);
  if (!BuildDataset(dataset)) {
    delete dataset;
    AfxMessageBox(kSaveAborted);
    return false;
  }
  CFFile* components = makeFile(kIRComponentsName);
  static const BYTE kMarker = 0;
  components->SetData(&kMarker, 1);
  CFFile* models = makeFile(kIRModelsName);
  // Set before the bytes go in. This file's offsets are 32 bits wide, so the dataset's limit does
  // not apply to it.
  models->SetMaxLength(std::numeric_limits<DWORD>::max());
  if (!WriteModelsV2(models)) {
    delete dataset;
    delete components;
    delete models;
    AfxMessageBox(kSaveAborted);
    return false;
  }

  CFFile* files[] = {dataset, components, models};
  for (size_t i = 0; i < 3; ++i) {
    if (!project->AddFile(files[i], force)) {
      // The files before i already belong to the project; file i and those after it are still
      // ours. If the second is refused, the components and models files are deleted here and the
      // dataset is not.
      for (size_t j = i; j < 3; ++j) delete files[j];
      AfxMessageBox(kSaveAborted);
      return false;
    }
  }
  return true;
}

void CTPDIRFileInfo::CreateFiles(const CDeviceInfo& device) {
  m_device = device;
  IIRProjectFiles* project = GetIRProjectFiles();
  if (!project) return;
  // Either of these files is enough to leave the project alone.
  if (project->GetProjectFile(device.m_nDeviceCode, device.m_nBox, kIRModelsName) ||
      project->GetProjectFile(device.m_nDeviceCode, device.m_nBox, kIRComponentsName))
    return;
  // A database the project already held was someone's: its copy keeps what it was.
  const bool hadDataset =
      project->GetProjectFile(device.m_nDeviceCode, device.m_nBox, kIRDatasetName) != nullptr;
  Clear();
  m_nModelId = m_nComponentId = m_nOperationId = 0;
  if (!Save(TRUE)) return;
  // The program made these copies: until someone changes them they hold no edits.
  for (const char* name : {kIRDatasetName, kIRComponentsName, kIRModelsName}) {
    // Compares addresses, not text, which works because name was taken from this same constant.
    if (hadDataset && name == kIRDatasetName) continue;
    if (CFFile* made = project->GetProjectFile(device.m_nDeviceCode, device.m_nBox, name))
      made->SetMadeBaseline();
  }
}

bool CTPDIRFileInfo::ImportModels(const CObArray& models) {
  for (CObject* object : models) {
    const CTPDIRModel* source = DynamicDowncast<CTPDIRModel>(object);
    if (!source) continue;
    // The copy gets ids of its own, so the ids in the source may clash with ours without harm.
    CTPDIRModel* model = AddModel(source->m_strName, source->m_strDescription);
    int number = 0;
    for (INT_PTR j = 0; j < source->GetOperationCount(); ++j) {
      const CTPDIROperation* sourceOp = source->GetOperation(j);
      // Operations are numbered from 1 in their present order: source numbers 4 and 9 become 1 and
      // 2.
      auto* op = new CTPDIROperation(++m_nOperationId, ++number, sourceOp->m_strName);
      op->SetCodeFromHex(sourceOp->m_strHex);
      model->AddOperation(op);
    }
  }
  bool saved = Save(FALSE);
  // The views are told even when the save was refused, because the imported models stay in memory
  // either way.
  if (IIRProjectFiles* project = GetIRProjectFiles()) project->UpdateAllViews(0);
  return saved;
}

// ---------------------------------------------------------------- editing

CTPDIRModel* CTPDIRFileInfo::AddModel(const char* name, const char* description) {
  // Deleting a model does not wind the counter back, so a new id cannot meet one that a component
  // still holds.
  auto* model = new CTPDIRModel(++m_nModelId, name, description);
  m_models.Add(model);
  return model;
}

int CTPDIRFileInfo::DeleteModel(int id) {
  // Components that used the model keep its id. It matches nothing from then on, and BuildDataset
  // writes them without a model.
  return DeleteById<CTPDIRModel>(m_models, id);
}

int CTPDIRFileInfo::GetModelList(CStringArray& names, CDWordArray& ids) const {
  for (INT_PTR i = 0; i < m_models.GetSize(); ++i) {
    names.Add(m_models.GetModel(i)->m_strName);
    ids.Add(static_cast<DWORD>(m_models.GetModel(i)->m_nId));
  }
  // The last model's index, not the count: three models give 2, none gives -1.
  return static_cast<int>(m_models.GetSize()) - 1;
}

CTPDIRComponent* CTPDIRFileInfo::AddComponent(const char* name) {
  // One more than the last component in array order, which need not hold the highest number: after
  // 1, 2, 7 comes 8, but after 5, 2 comes 3.
  int number =
      m_components.IsEmpty() ? 1 : m_components.GetComponent(m_components.GetUpperBound())->m_nNumber + 1;
  // Starts with no model, on output 0, with power type Low and the carrier on.
  auto* component = new CTPDIRComponent(++m_nComponentId, number, name, -1, 0, 1, 1);
  m_components.Add(component);
  return component;
}

int CTPDIRFileInfo::DeleteComponent(int id) {
  return DeleteById<CTPDIRComponent>(m_components, id);
}

CTPDIROperation* CTPDIRFileInfo::AddOperation(CTPDIRModel* model, const char* name) {
  if (!model) return nullptr;
  INT_PTR count = model->GetOperationCount();
  // Follows the last operation of this model only, whereas the id is unique across the models.
  int number = count == 0 ? 1 : model->GetOperation(count - 1)->m_nNumber + 1;
  auto* op = new CTPDIROperation(++m_nOperationId, number, name);
  model->AddOperation(op);
  return op;
}

int CTPDIRFileInfo::DeleteOperation(CTPDIRModel* model, int id) {
  if (!model) return -1;
  return DeleteById<CTPDIROperation>(model->m_Operations, id);
}

void CTPDIRFileInfo::UpdateModelsInUse() {
  for (INT_PTR i = 0; i < m_models.GetSize(); ++i) {
    CTPDIRModel* model = m_models.GetModel(i);
    // Cleared first, so a model whose last component has gone drops out of the dataset.
    // GetDatasetLength and BuildDataset both go by this flag, so it must not change between the
    // two.
    model->m_bInUse = 0;
    for (INT_PTR c = 0; c < m_components.GetSize(); ++c) {
      if (m_components.GetComponent(c)->m_nModelId == model->m_nId) {
        model->m_bInUse = 1;
        break;
      }
    }
  }
}
