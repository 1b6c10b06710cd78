/*
 * Checks, reads, edits and writes files of names. Such a file is a 16-bit count, then one 8-byte
 * record per name (first number, second number, text offset, text length with its NUL), then the
 * texts. CTPNamesFileInfo::Load finds the project's file and fills the list, AddName and
 * DeleteName change it, and Save builds a new file from it for the project. Ids come from a
 * counter and are not stored, so they hold only until the next Load.
 */
#include "panelcontent/names/Names.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "panelcontent/names/ProjectFiles.h"
#include "platform/base/MessageBox.h"
#include "project/ByteOrder.h"

IMPLEMENT_DYNAMIC(CTPName, CObject)

namespace {
constexpr unsigned kRecordSize = 8;
// Stored lengths count the closing NUL, hence one more than the longest text.
constexpr unsigned kMaxStoredLength = CTPName::kMaxTextLength + 1;
}  // namespace

// Accepts only a gapless file whose texts follow the records in order and end exactly at the
// file's end. A single name "Hi" has its text at offset 2 + 8 = 10 with length 3, so the file must
// be 13 bytes long. The problem text is set only on failure.
bool CheckNamesFile(const BYTE* data, size_t size, CString* problem) {
  auto fail = [problem](const CString& text) {
    if (problem) *problem = text;
    return false;
  };
  if (!data || size < 2) return fail("the file is shorter than its 2-byte count");
  const size_t count = ReadU16BE(data);
  size_t text = 2 + kRecordSize * count;
  if (text > size)
    return fail(CString::Formatted("the file gives %u names, whose records alone take %u bytes, but it is %u bytes long",
                                   static_cast<unsigned>(count), static_cast<unsigned>(text),
                                   static_cast<unsigned>(size)));
  for (size_t i = 0; i < count; ++i) {
    const BYTE* record = data + 2 + kRecordSize * i;
    const size_t offset = ReadU16BE(record + 4);
    const size_t length = ReadU16BE(record + 6);
    const auto n = static_cast<unsigned>(i + 1);
    if (length < 1 || length > kMaxStoredLength)
      return fail(CString::Formatted("name %u gives the text length %u; a name takes 1..%u bytes", n,
                                     static_cast<unsigned>(length), kMaxStoredLength));
    if (offset != text)
      return fail(CString::Formatted("the text of name %u is at offset %u, not where the one before it ends (%u)", n,
                                     static_cast<unsigned>(offset), static_cast<unsigned>(text)));
    // text never exceeds size here, so the subtraction cannot wrap.
    if (length > size - text) return fail(CString::Formatted("the text of name %u runs past the end of the file", n));
    // The first NUL has to be the last byte of the text, so this one test refuses both a missing
    // NUL and an early one.
    if (std::memchr(data + text, 0, length) != data + text + length - 1)
      return fail(CString::Formatted("the text of name %u does not end with its only NUL", n));
    text += length;
  }
  if (text != size)
    return fail(CString::Formatted("the file has %u bytes after its last name", static_cast<unsigned>(size - text)));
  return true;
}

const char* NamesFileName(int kind) {
  switch (kind) {
    case 1:
      return "A_NAMES_DAT_";
    case 2:
      return "CHNAMES_DAT_";
    case 3:
      return "P_NAMES_DAT_";
    case 4:
      return "EVNAMES_DAT_";
    default:
      return nullptr;
  }
}

CTPName::CTPName(int id, int first, int second, const char* text)
    : m_nId(id), m_nFirst(first), m_nSecond(second), m_strName(text) {}

CTPName::CTPName(const CTPName& other) : CObject(), m_nId(0), m_nFirst(0), m_nSecond(0) { Assign(other); }

void CTPName::Assign(const CTPName& other) {
  m_nId = other.m_nId;
  m_nFirst = other.m_nFirst;
  m_nSecond = other.m_nSecond;
  m_strName = other.m_strName;
}

// The list owns its names, and CObArray drops only the pointers, so the objects are deleted first.
void CTPNames::RemoveAll() {
  for (CObject* name : *this) delete name;
  CObArray::RemoveAll();
}

CTPName* CTPNames::GetName(INT_PTR index) const {
  if (index < 0 || index >= GetSize()) return nullptr;
  return static_cast<CTPName*>(GetAt(index));
}

// Compares the two numbers only, not id or text; the list still owns the name returned.
CTPName* CTPNames::FindPair(const CTPName& name) const {
  for (CObject* object : *this) {
    auto* held = static_cast<CTPName*>(object);
    if (held->GetFirst() == name.GetFirst() && held->GetSecond() == name.GetSecond()) return held;
  }
  return nullptr;
}

void CTPNames::Sort() {
  std::sort(Items().begin(), Items().end(), [](CObject* a, CObject* b) {
    auto* x = static_cast<CTPName*>(a);
    auto* y = static_cast<CTPName*>(b);
    if (x->GetFirst() != y->GetFirst()) return x->GetFirst() < y->GetFirst();
    return x->GetSecond() < y->GetSecond();
  });
}

CTPNamesFileInfo::CTPNamesFileInfo(int kind) : m_nKind(kind) {}

void CTPNamesFileInfo::Load(const CDeviceInfo& device) {
  m_device = device;
  // The list is emptied before the file is looked for, so a device without one ends up with no
  // names rather than those of the device before.
  m_names.RemoveAll();
  m_nIdCounter = 0;
  const char* name = NamesFileName(m_nKind);
  if (!name) return;
  CFFile* file = FindProjectFile(device.m_nDeviceCode, device.m_nBox, name);
  if (!file) return;
  Read(file);
  m_bLoaded = 1;
}

CTPName* CTPNamesFileInfo::AddName(const char* text) {
  int first = 1;
  // The new number follows the last entry in list order: after a last entry of 7 it is 8, and an
  // empty list starts at 1.
  if (m_names.GetSize() > 0) first = m_names.GetName(m_names.GetSize() - 1)->GetFirst() + 1;
  auto* name = new CTPName(++m_nIdCounter, first, 0, text);
  m_names.Add(name);
  return name;
}

// Returns the position the name had, or -1 for an unknown id; pointers to the deleted name are
// invalid afterwards.
int CTPNamesFileInfo::DeleteName(int id) {
  for (INT_PTR i = 0; i < m_names.GetSize(); ++i) {
    CTPName* name = m_names.GetName(i);
    if (name->GetId() == id) {
      m_names.RemoveAt(i);
      delete name;
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Works in two passes: the first adds up the size and refuses lists that do not fit, the second
// fills the image. Nothing reaches the file until the whole image is built.
bool CTPNamesFileInfo::Write(CFFile* file) {
  if (!file) return false;
  INT_PTR count = m_names.GetSize();
  // The count and every text offset are 16-bit: a list they cannot address is
  // refused rather than written with wrapped offsets.
  if (count > 0xFFFF) return false;
  unsigned tableEnd = 2 + kRecordSize * static_cast<unsigned>(count);
  size_t size = tableEnd;
  for (INT_PTR i = 0; i < count; ++i) {
    // Tested before each text is added, because only the offset where a text starts must fit 16
    // bits. 8191 records end at 65530 and pass at first; 8192 end at 65538 and are refused.
    if (size > 0xFFFF) return false;
    size += std::min<unsigned>(static_cast<unsigned>(m_names.GetName(i)->GetName().GetLength()) + 1, kMaxStoredLength);
  }

  std::vector<BYTE> image(size, 0);
  WriteU16BE(image.data(), static_cast<unsigned>(count));
  unsigned offset = tableEnd;
  for (INT_PTR i = 0; i < count; ++i) {
    const CTPName* name = m_names.GetName(i);
    CString text = name->GetName();
    // Has to be the same limit as in the first pass, or the texts would not match the space
    // allocated for them.
    unsigned length = std::min<unsigned>(static_cast<unsigned>(text.GetLength()) + 1, kMaxStoredLength);
    BYTE* record = image.data() + 2 + kRecordSize * static_cast<unsigned>(i);
    WriteU16BE(record, static_cast<unsigned>(name->GetFirst()));
    WriteU16BE(record + 2, static_cast<unsigned>(name->GetSecond()));
    WriteU16BE(record + 4, offset);
    WriteU16BE(record + 6, length);
    // Copies the text without its NUL and sets that separately, so a text cut to the limit is
    // still terminated.
    std::memcpy(image.data() + offset, text.GetString(), length - 1);
    image[offset + length - 1] = 0;
    offset += length;
  }
  return file->SetData(image.data(), static_cast<unsigned>(image.size()));
}

// More lenient than CheckNamesFile: it stops at the first record or text that runs past the end
// and keeps the names read before it. A text ends at its first NUL or at its stored length,
// whichever comes first.
void CTPNamesFileInfo::Read(CFFile* file) {
  if (!file) return;
  m_names.RemoveAll();
  BYTE* data = nullptr;
  unsigned length = file->GetData(&data);
  if (!data || length < 2) return;
  unsigned count = ReadU16BE(data);
  for (unsigned i = 0; i < count; ++i) {
    unsigned record = 2 + kRecordSize * i;
    if (record + kRecordSize > length) break;
    unsigned offset = ReadU16BE(data + record + 4);
    unsigned textLength = ReadU16BE(data + record + 6);
    if (offset + textLength > length) break;
    const char* text = reinterpret_cast<const char*>(data + offset);
    unsigned n = 0;
    while (n < textLength && text[n] != 0) ++n;
    auto* name = new CTPName(++m_nIdCounter, ReadU16BE(data + record), ReadU16BE(data + record + 2), "");
    name->SetName(CString(text, static_cast<int>(n)));
    m_names.Add(name);
  }
}

// Without force, only a list that came from a project file is written. The new file belongs to
// this method until AddFile accepts it, so each failing path deletes it. A list too large for
// Write ends in the message, with nothing handed to the project.
void CTPNamesFileInfo::Save(bool force) {
  if (!force && !m_bLoaded) return;
  const char* fileName = NamesFileName(m_nKind);
  IProjectFiles* project = GetProjectFiles();
  auto* file = new CFFile;
  file->SetDeviceInfo(m_device);
  bool written = fileName && file->SetName(fileName, static_cast<int>(std::strlen(fileName))) && Write(file);
  if (!written || !project) {
    delete file;
    AfxMessageBox("Save aborted", MB_OK);
    return;
  }
  file->SetModified(true);
  if (!project->AddFile(file, force)) delete file;
}
