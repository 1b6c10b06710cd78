/*
 * Owns the tree's records in one vector and keeps two hash indexes onto its positions, one by id
 * and one by what a record stands for. Add, SetFlashName and the removals change vector and
 * indexes together, and lookups by id or identity go through an index instead of a scan. A
 * record's id, kind, device, group or flash name must therefore not be changed directly while the
 * collection holds it.
 */
#include "mainwindow/ViewDeviceTreeItems.h"

#include <functional>
#include <string>

IMPLEMENT_DYNAMIC(CSXItemData, CObject)
IMPLEMENT_SERIAL(CSXItemDataCol, CObject, 1)

namespace {

bool ValidDevice(int code, int box) {
  return code >= 1 && code <= 255 && box >= 0 && box <= 65535;
}

}  // namespace

// ---- CSXItemData ---------------------------------------------------------------------------

void CSXItemData::Init(int code, int box, int group, int kind) {
  // Stores the values unchecked, unlike SetDevice; GetDevice later answers false for a device out
  // of range.
  m_nDeviceCode = code;
  m_nBox = box;
  m_nGroup = group;
  m_nKind = kind;
}

bool CSXItemData::GetDevice(int* code, int* box) const {
  if (!ValidDevice(m_nDeviceCode, m_nBox)) return false;
  if (code) *code = m_nDeviceCode;
  if (box) *box = m_nBox;
  return true;
}

bool CSXItemData::SetDevice(int code, int box) {
  if (!ValidDevice(code, box)) return false;
  m_nDeviceCode = code;
  m_nBox = box;
  return true;
}

// ---- CSXItemDataCol ------------------------------------------------------------------------

CSXItemDataCol::~CSXItemDataCol() {
  RemoveAll();
}

CSXItemData* CSXItemDataCol::GetAt(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_records[static_cast<size_t>(index)];
}

bool CSXItemDataCol::FindById(int id, int* index) const {
  if (id == 0) return false;
  auto it = m_byId.find(id);
  if (it == m_byId.end()) return false;
  if (index) *index = it->second;
  return true;
}

CSXItemData* CSXItemDataCol::FindById(int id) const {
  int index = -1;
  return FindById(id, &index) ? GetAt(index) : nullptr;
}

bool CSXItemDataCol::IdentityKey(const CSXItemData* record, Identity* key) {
  const int kind = record->GetKind();
  // Each EEPROM board is a kind of its own (4 to 8), so the images of one device do not collide; a
  // model, kind 9, gets no key.
  if (kind != kItemDevice && kind != kItemFile && (kind < kItemEeprom || kind > kItemEepromLast)) return false;
  key->kind = kind;
  key->code = record->DeviceCode();
  key->box = record->Box();
  key->group = record->GetGroup();
  // Reindex reuses one key for many records, so a file's name left here would slip into the next
  // device's key.
  key->name.clear();
  if (kind == kItemFile) key->name = record->GetFlashName().GetString();
  return true;
}

std::size_t CSXItemDataCol::IdentityHash::operator()(const Identity& key) const {
  std::size_t h = std::hash<std::string>()(key.name);
  for (int part : {key.kind, key.code, key.box, key.group})
    h = (h ^ static_cast<std::size_t>(static_cast<unsigned>(part))) * 0x100000001B3ull;
  return h;
}

bool CSXItemDataCol::FindDuplicate(const CSXItemData* record, int* index) const {
  if (!record || m_records.empty()) return false;
  Identity key;
  if (!IdentityKey(record, &key)) return false;
  auto it = m_byIdentity.find(key);
  if (it == m_byIdentity.end()) return false;
  if (index) *index = it->second;
  return true;
}

bool CSXItemDataCol::Add(CSXItemData* record) {
  if (!record) return false;
  Identity key;
  const bool matches = IdentityKey(record, &key);
  const int at = GetCount();
  // Refuses before the vector or the id index changes, so the caller still owns the record. The
  // position stored is the one push_back fills next.
  if (matches && !m_byIdentity.try_emplace(std::move(key), at).second) return false;
  m_records.push_back(record);
  if (record->GetId() != 0) m_byId.emplace(record->GetId(), at);
  // Keeps the counter above the ids in the list: a record that arrives with id 7 makes the next id
  // 8.
  if (record->GetId() + 1 > m_nNextId) m_nNextId = record->GetId() + 1;
  return true;
}

void CSXItemDataCol::Reindex(int from) {
  // Every record from there on moved down by one; keys are unique (Add refuses duplicates).
  Identity key;
  for (int i = from; i < GetCount(); ++i) {
    const CSXItemData* record = m_records[static_cast<size_t>(i)];
    if (record->GetId() != 0) m_byId[record->GetId()] = i;
    if (IdentityKey(record, &key)) m_byIdentity[key] = i;
  }
}

bool CSXItemDataCol::SetFlashName(CSXItemData* record, const char* name) {
  int index = -1;
  if (!record || !FindById(record->GetId(), &index) || GetAt(index) != record) return false;
  CSXItemData renamed;
  renamed.Init(record->DeviceCode(), record->Box(), record->GetGroup(), record->GetKind());
  renamed.SetFlashName(name);
  int other = -1;
  // Finding the record itself is no conflict, so giving a file the name it already has succeeds.
  if (FindDuplicate(&renamed, &other) && other != index) return false;
  Identity key;
  // The key is computed from the record, so the old entry must go before the name changes.
  if (IdentityKey(record, &key)) m_byIdentity.erase(key);
  record->SetFlashName(name);
  if (IdentityKey(record, &key)) m_byIdentity[key] = index;
  return true;
}

bool CSXItemDataCol::RemoveById(int id) {
  int index = -1;
  if (!FindById(id, &index)) return false;
  CSXItemData* record = m_records[static_cast<size_t>(index)];
  m_byId.erase(id);
  Identity key;
  if (IdentityKey(record, &key)) {
    // The key was taken while the record still existed; the entry goes only if it leads to this
    // position.
    auto it = m_byIdentity.find(key);
    if (it != m_byIdentity.end() && it->second == index) m_byIdentity.erase(it);
  }
  m_records.erase(m_records.begin() + index);
  delete record;
  Reindex(index);
  return true;
}

// The id counter is not reset, so ids handed out earlier do not come back.
void CSXItemDataCol::RemoveAll() {
  for (CSXItemData* record : m_records) delete record;
  m_records.clear();
  m_byId.clear();
  m_byIdentity.clear();
}
