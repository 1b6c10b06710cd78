// The records behind the device tree's items: one CSXItemData per item
// (what it shows and which device, file, EEPROM image or IR model it stands
// for), kept by CSXItemDataCol under ids that only grow while the tree lives.
// The tree finds a record by its id and tells whether a new record would
// duplicate one it shows already.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/Object.h"
#include "platform/base/String.h"

// Item kinds.
constexpr int kItemDevice = 2;
constexpr int kItemFile = 3;    // a project file or a directory-listing entry
constexpr int kItemEeprom = 4;  // the main board's EEPROM image; 5..8 boards 1..4
constexpr int kItemEepromLast = 8;
constexpr int kItemModel = 9;  // an IR model of the device's IR database

// Item states.
constexpr int kItemPresent = 1;   // the project holds the file with data
constexpr int kItemAbsent = 2;    // the project lacks it, or it is empty
constexpr int kItemModified = 3;  // the project's copy is modified

// Item categories, from the flash name's file type.
constexpr int kCategoryOther = 0;
constexpr int kCategoryBitmap = 1;
constexpr int kCategoryPage = 2;
constexpr int kCategoryFont = 3;
constexpr int kCategoryPassword = 4;
constexpr int kCategoryPassFilter = 5;

class CSXItemData : public CObject {
  DECLARE_DYNAMIC(CSXItemData)
 public:
  CSXItemData() = default;

  void Init(int code, int box, int group, int kind);
  // False (outputs untouched) unless the code is 1..255 and the box 0..65535.
  bool GetDevice(int* code, int* box) const;
  // Refuses the same values and leaves the record as it was.
  bool SetDevice(int code, int box);
  int GetKind() const { return m_nKind; }
  void SetKind(int kind) { m_nKind = kind; }
  int GetGroup() const { return m_nGroup; }
  void SetGroup(int group) { m_nGroup = group; }
  int GetState() const { return m_nState; }
  void SetState(int state) { m_nState = state; }
  int GetCategory() const { return m_nCategory; }
  void SetCategory(int category) { m_nCategory = category; }
  int GetId() const { return m_nId; }
  void SetId(int id) { m_nId = id; }
  const CString& GetLabel() const { return m_strLabel; }
  void SetLabel(const char* label) { m_strLabel = label ? label : ""; }
  const CString& GetFlashName() const { return m_strFlashName; }
  // A null text sets an empty name.
  void SetFlashName(const char* name) { m_strFlashName = name ? name : ""; }

  // The raw device fields, whatever their values.
  int DeviceCode() const { return m_nDeviceCode; }
  int Box() const { return m_nBox; }

 private:
  int m_nKind = 0;
  int m_nState = 0;
  int m_nCategory = 0;
  int m_nId = 0;
  CString m_strLabel;
  CString m_strFlashName;
  int m_nDeviceCode = 0;
  int m_nBox = 0;
  int m_nGroup = 0;
};

class CSXItemDataCol : public CObject {
  DECLARE_SERIAL(CSXItemDataCol)
 public:
  CSXItemDataCol() = default;
  ~CSXItemDataCol() override;
  CSXItemDataCol(const CSXItemDataCol&) = delete;
  CSXItemDataCol& operator=(const CSXItemDataCol&) = delete;

  // The counter's value, which then grows by one.
  int NextId() { return m_nNextId++; }
  int PeekNextId() const { return m_nNextId; }
  int GetCount() const { return static_cast<int>(m_records.size()); }
  CSXItemData* GetAt(int index) const;
  // False for id 0 or an id no record has.
  bool FindById(int id, int* index) const;
  CSXItemData* FindById(int id) const;
  // The first record of the same kind that stands for the same thing: a
  // device by code, box and group; a file also by its flash name (exactly);
  // an EEPROM image by device and group. IR models never match.
  bool FindDuplicate(const CSXItemData* record, int* index) const;
  // Takes the record; refuses null and duplicates (the caller keeps those).
  bool Add(CSXItemData* record);
  // Gives a record of the list another flash name, and keeps finding it by
  // its new identity; false when that identity is taken (nothing changes).
  bool SetFlashName(CSXItemData* record, const char* name);
  // Deletes the record with that id; false when there is none.
  bool RemoveById(int id);
  // Deletes every record.
  void RemoveAll();

 private:
  // What makes two records the same thing.
  struct Identity {
    int kind = 0;
    int code = 0;
    int box = 0;
    int group = 0;
    std::string name;  // files only
    bool operator==(const Identity&) const = default;
  };
  struct IdentityHash {
    std::size_t operator()(const Identity& key) const;
  };
  // False for records that never match.
  static bool IdentityKey(const CSXItemData* record, Identity* key);
  void Reindex(int from);

  std::vector<CSXItemData*> m_records;
  // Both lead to positions in m_records; duplicates keep the first record's position.
  std::unordered_map<int, int> m_byId;
  std::unordered_map<Identity, int, IdentityHash> m_byIdentity;
  int m_nNextId = 1;
};
