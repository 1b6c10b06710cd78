/*
 * Keeps a frame's accelerators editable at run time and ties them to menu commands. Initialize
 * collects categories and command names from a menu, takes the entries from the profile or,
 * failing that, from the accelerator resource, and builds the frame's table. Adding or removing a
 * shortcut changes m_entries only; the keys in force change when RebuildAcceleratorTable runs.
 * m_bResourceDefault and m_bModified decide what SaveShortcutState does. Extra commands,
 * substitutes and exclusions must be in place before Initialize, since that is when the menu is
 * read.
 */
#include "uitoolkit/controls/ShortcutTable.h"

#include <algorithm>
#include <memory>

#include "platform/controls/Accelerator.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Menu.h"
#include "uitoolkit/controls/AccelPropertySheet.h"
#include "uitoolkit/core/ProfileStore.h"
#include "uitoolkit/core/ResourceSwitch.h"

namespace {

// Lookups compare only these three bits, so FVIRTKEY and other flags do not set two shortcuts
// apart.
constexpr BYTE kModifierBits = FSHIFT | FCONTROL | FALT;  // 0x1C

struct KeyName {
  WORD key;
  const char* name;
};

// The named keys other than the digits and letters, in table order.
constexpr KeyName kKeyNames[] = {
    {0x01, "LEFTBUTTON"}, {0x02, "RIGHTBUTTON"}, {0x03, "CANCEL"},   {0x04, "MIDDLEBUTTON"}, {0x08, "BACK"},
    {0x09, "TAB"},        {0x0C, "CLEAR"},       {0x0D, "RETURN"},   {0x10, "SHIFT"},        {0x11, "CONTROL"},
    {0x12, "MENU"},       {0x13, "PAUSE"},       {0x14, "CAPITAL"},  {0x1B, "ESCAPE"},       {0x20, "SPACE"},
    {0x21, "PREVIOUS"},   {0x22, "NEXT"},        {0x23, "END"},      {0x24, "HOME"},         {0x25, "LEFT"},
    {0x26, "UP"},         {0x27, "RIGHT"},       {0x28, "DOWN"},     {0x29, "SELECT"},       {0x2A, "PRINT"},
    {0x2B, "EXECUTE"},    {0x2C, "SNAPSHOT"},    {0x2D, "INSERT"},   {0x2E, "DELETE"},       {0x2F, "HELP"},
    {0x5B, "LWIN"},       {0x5C, "RWIN"},        {0x5D, "APPS"},     {0x6A, "MULTIPLY"},     {0x6B, "ADD"},
    {0x6C, "SEPARATOR"},  {0x6D, "SUBTRACT"},    {0x6E, "DECIMAL"},  {0x6F, "DIVIDE"},       {0x70, "F1"},
    {0x71, "F2"},         {0x72, "F3"},          {0x73, "F4"},       {0x74, "F5"},           {0x75, "F6"},
    {0x76, "F7"},         {0x77, "F8"},          {0x78, "F9"},       {0x79, "F10"},          {0x7A, "F11"},
    {0x7B, "F12"},        {0x60, "NUMPAD0"},     {0x61, "NUMPAD1"},  {0x62, "NUMPAD2"},      {0x63, "NUMPAD3"},
    {0x64, "NUMPAD4"},    {0x65, "NUMPAD5"},     {0x66, "NUMPAD6"},  {0x67, "NUMPAD7"},      {0x68, "NUMPAD8"},
    {0x69, "NUMPAD9"},    {0x90, "NUMLOCK"},     {0x91, "SCROLL"},   {0xF6, "ATTN"},         {0xF7, "CRSEL"},
    {0xF8, "EXSEL"},      {0xF9, "EREOF"},       {0xFA, "PLAY"},     {0xFB, "ZOOM"},         {0xFC, "NONAME"},
    {0xFD, "PA1"},        {0xFE, "OEM_CLEAR"},
};

struct ModifierName {
  BYTE bit;
  const char* name;
};
constexpr ModifierName kModifierNames[] = {{FSHIFT, "Shift"}, {FCONTROL, "Ctrl"}, {FALT, "Alt"}};

// A menu item's text without "&" and without what follows its first tab.
CString CleanMenuText(const CString& text) {
  CString clean;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char c = text[i];
    if (c == '\t') break;
    if (c != '&') clean += c;
  }
  return clean;
}

CString MenuItemText(HMENU menu, int position) {
  char buffer[256] = {};
  GetMenuString(menu, static_cast<UINT>(position), buffer, static_cast<int>(sizeof(buffer)), MF_BYPOSITION);
  return buffer;
}

}  // namespace

CKTShortcutTable::CKTShortcutTable() = default;

CKTShortcutTable::~CKTShortcutTable() {
  if (m_bSaveOnDestroy) SaveShortcutState();
}

CString CKTShortcutTable::ProfileEntry(LPCTSTR name) const { return CString("kbdAccel_") + (name ? name : ""); }

// Each entry takes six bytes: flags, a zero, then key and command with the low byte first. Flags
// 0x09, key 0x74 and command 0x8001 become 09 00 74 00 01 80. UnpackEntries reads the same layout,
// so the two must change together.
std::vector<BYTE> CKTShortcutTable::PackEntries(const std::vector<ACCEL>& entries) {
  std::vector<BYTE> bytes;
  bytes.reserve(entries.size() * 6);
  for (const ACCEL& a : entries) {
    bytes.push_back(a.fVirt);
    bytes.push_back(0);
    bytes.push_back(static_cast<BYTE>(a.key & 0xFF));
    bytes.push_back(static_cast<BYTE>(a.key >> 8));
    bytes.push_back(static_cast<BYTE>(a.cmd & 0xFF));
    bytes.push_back(static_cast<BYTE>(a.cmd >> 8));
  }
  return bytes;
}

std::vector<ACCEL> CKTShortcutTable::UnpackEntries(const BYTE* data, UINT bytes) {
  std::vector<ACCEL> entries;
  // A null pointer gives no entries, and a tail shorter than six bytes is dropped: 14 bytes give
  // two entries.
  for (UINT at = 0; data && at + 6 <= bytes; at += 6) {
    ACCEL a;
    a.fVirt = data[at];
    a.key = static_cast<WORD>(data[at + 2] | (data[at + 3] << 8));
    a.cmd = static_cast<WORD>(data[at + 4] | (data[at + 5] << 8));
    entries.push_back(a);
  }
  return entries;
}

BOOL CKTShortcutTable::Initialize(CFrameWnd* frame, UINT menuAndIconId, WORD acceleratorId, LPCTSTR title,
                                  LPCTSTR name) {
  m_pFrame = frame;
  m_nMenuAndIconId = menuAndIconId;
  m_nAcceleratorId = acceleratorId;
  m_strTitle = title ? title : "";
  m_strName = name ? name : "";
  m_bShowInMenus = TRUE;
  {
    CKTResourceSwitch resources;
    if (HMENU menu = LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(menuAndIconId))) {
      const int count = GetMenuItemCount(menu);
      for (int i = 0; i < count; ++i) {
        HMENU popup = GetSubMenu(menu, i);
        const CString text = CleanMenuText(MenuItemText(menu, i));
        if (!popup || text.IsEmpty()) continue;
        m_categories.push_back(text);
        BuildCommandList(popup, text, text);
        // Extra commands follow the popup's own and match its cleaned text without regard to case:
        // one added for "file" lands under "File".
        for (const ExtraCommand& extra : m_extraCommands) {
          if (extra.menuText.CompareNoCase(text) != 0) continue;
          AddCommand(extra.id, text + "\\" + extra.name);
          m_commandCategories[extra.id] = text;
        }
      }
      DestroyMenu(menu);
    }
  }
  // Only a failed read falls back to the resource. A stored list that is read but has no entries
  // stays empty, so removed shortcuts do not return.
  if (!LoadShortcuts(m_strName)) LoadAcceleratorResource();
  return RebuildAcceleratorTable();
}

void CKTShortcutTable::AddExtraCommand(LPCTSTR menuText, UINT id, LPCTSTR name) {
  m_extraCommands.push_back(ExtraCommand{menuText ? menuText : "", id, name ? name : ""});
}

int CKTShortcutTable::LoadAcceleratorResource() {
  // Cleared first, so a missing or empty resource leaves no entries and returns 0, with both flags
  // unchanged.
  m_entries.clear();
  const AcceleratorTemplate* table = FindAcceleratorTemplate(MAKEINTRESOURCE(m_nAcceleratorId), AfxGetInstanceHandle());
  if (!table || table->entries.empty()) return 0;
  m_entries = table->entries;
  m_bResourceDefault = TRUE;
  m_bModified = FALSE;
  return static_cast<int>(m_entries.size());
}

// Creates the new table before the old one is destroyed, so a failed creation leaves the frame's
// keys as they were.
BOOL CKTShortcutTable::RebuildAcceleratorTable() {
  if (!m_pFrame) return FALSE;
  // An empty table is no table: with every shortcut removed, none may stay active.
  HACCEL table = nullptr;
  if (!m_entries.empty()) {
    table = CreateAcceleratorTable(m_entries.data(), static_cast<int>(m_entries.size()));
    if (!table) return FALSE;
  }
  int attempts = 0;
  // Tries up to ten times. If the old table cannot be destroyed, the frame keeps it and the new
  // one is freed, so no handle leaks.
  while (m_pFrame->m_hAccelTable) {
    if (DestroyAcceleratorTable(m_pFrame->m_hAccelTable)) break;
    if (++attempts >= 10) {
      if (table) DestroyAcceleratorTable(table);
      return FALSE;
    }
  }
  m_pFrame->m_hAccelTable = table;
  return TRUE;
}

BOOL CKTShortcutTable::ResetToResource() {
  LoadAcceleratorResource();
  return RebuildAcceleratorTable();
}

BOOL CKTShortcutTable::LoadShortcuts(LPCTSTR name) {
  // A failed read therefore leaves the entries empty, not as they were; Initialize fills them from
  // the resource in that case.
  m_entries.clear();
  CKTProfileStore store(HKEY_CURRENT_USER);
  BYTE* data = nullptr;
  UINT bytes = 0;
  if (!store.GetProfileBinary("Settings", ProfileEntry(name), &data, &bytes)) return FALSE;
  // Takes over the buffer, which is freed with delete[] on return.
  std::unique_ptr<BYTE[]> owned(data);
  m_entries = UnpackEntries(data, bytes);
  return TRUE;
}

BOOL CKTShortcutTable::SaveShortcuts(LPCTSTR name, const ACCEL* entries, int count) {
  const std::vector<BYTE> bytes = PackEntries(std::vector<ACCEL>(entries, entries + std::max(count, 0)));
  CKTProfileStore store(HKEY_CURRENT_USER);
  store.WriteProfileBinary("Settings", ProfileEntry(name), bytes.data(), static_cast<UINT>(bytes.size()));
  return TRUE;
}

BOOL CKTShortcutTable::LoadAndApply(LPCTSTR name, BOOL rebuild) {
  if (!LoadShortcuts(name)) return FALSE;
  // An empty stored list, or rebuild as FALSE, still returns TRUE, but the flags and the active
  // table stay as they were.
  if (!m_entries.empty() && rebuild) {
    m_bResourceDefault = FALSE;
    m_bModified = FALSE;
    RebuildAcceleratorTable();
  }
  return TRUE;
}

BOOL CKTShortcutTable::SaveShortcutState() {
  // While the entries are the resource's own, the stored copy is removed, so the next Initialize
  // reads the resource again.
  if (m_bResourceDefault) {
    CKTProfileStore store(HKEY_CURRENT_USER);
    store.DeleteProfileValue("Settings", ProfileEntry(m_strName));
    return TRUE;
  }
  if (!m_bModified) return TRUE;
  if (!SaveShortcuts(m_strName, m_entries.data(), static_cast<int>(m_entries.size()))) return FALSE;
  m_bModified = FALSE;
  return TRUE;
}

// Appends even when the key is already in use; FindCommandForKey searches from the front, so the
// earlier entry wins there.
BOOL CKTShortcutTable::AddShortcut(UINT id, BYTE flags, WORD key) {
  ACCEL a;
  a.fVirt = flags;
  a.key = key;
  a.cmd = static_cast<WORD>(id);
  m_entries.push_back(a);
  m_bResourceDefault = FALSE;
  m_bModified = TRUE;
  return TRUE;
}

// Removes just the first match by modifiers and key; another entry for the same key needs another
// call.
BOOL CKTShortcutTable::RemoveShortcut(BYTE flags, WORD key) {
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
    if ((it->fVirt & kModifierBits) != (flags & kModifierBits) || it->key != key) continue;
    m_entries.erase(it);
    m_bResourceDefault = FALSE;
    m_bModified = TRUE;
    return TRUE;
  }
  return FALSE;
}

BOOL CKTShortcutTable::FindCommandForKey(BYTE flags, WORD key, UINT* id) const {
  for (const ACCEL& a : m_entries) {
    if ((a.fVirt & kModifierBits) != (flags & kModifierBits) || a.key != key) continue;
    if (id) *id = a.cmd;
    return TRUE;
  }
  return FALSE;
}

CString CKTShortcutTable::GetKeyName(WORD key) {
  // Digits and letters have virtual-key codes equal to their characters: 0x41 is "A" and needs no
  // table row.
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) {
    const char one[2] = {static_cast<char>(key), 0};
    return CString(one);
  }
  for (const KeyName& k : kKeyNames)
    if (k.key == key) return k.name;
  return CString();
}

// Modifiers come in the order of kModifierNames: flags 0x0D with key 0x70 give "Shift+Ctrl+F1".
// Key 0 gives an empty text.
void CKTShortcutTable::FormatShortcut(const ACCEL& entry, CString& text) const {
  text.Empty();
  if (entry.key == 0) return;
  for (const ModifierName& m : kModifierNames)
    if (entry.fVirt & m.bit) {
      text += m.name;
      text += "+";
    }
  text += GetKeyName(entry.key);
}

// Two entries for one command read "Ctrl+C, Ctrl+INSERT"; UpdateMenuShortcutTexts relies on the
// comma to find the end of the first.
void CKTShortcutTable::GetShortcutText(UINT id, CString& text) const {
  text.Empty();
  for (const ACCEL& a : m_entries) {
    if (a.cmd != id) continue;
    CString one;
    FormatShortcut(a, one);
    if (one.IsEmpty()) continue;
    if (!text.IsEmpty()) text += ", ";
    text += one;
  }
}

// Start with *pos at 0 and call until FALSE: each hit leaves *pos one past itself. The position is
// an index into m_entries, so start again after a removal.
BOOL CKTShortcutTable::FindNextShortcut(int* pos, UINT id, CString& text, BYTE* flags, WORD* key) const {
  for (int i = std::max(*pos, 0); i < static_cast<int>(m_entries.size()); ++i) {
    const ACCEL& a = m_entries[static_cast<size_t>(i)];
    if (a.cmd != id) continue;
    FormatShortcut(a, text);
    if (flags) *flags = a.fVirt;
    if (key) *key = a.key;
    *pos = i + 1;
    return TRUE;
  }
  *pos = static_cast<int>(m_entries.size());
  return FALSE;
}

BOOL CKTShortcutTable::ShowShortcutSheet(CWnd* parent) {
  CKTAccelPropertySheet sheet(this, parent, FALSE);
  // Taken before the sheet runs, so that any result but IDOK can put the entries back.
  const std::vector<ACCEL> backup = m_entries;
  if (sheet.DoModal() == IDOK) {
    if (!m_bResourceDefault) RebuildAcceleratorTable();
    return TRUE;
  }
  m_entries = backup;
  return FALSE;
}

// Goes down into popups by recursion: the path grows at each level while the category stays the
// top-level text. Save in the popup Export under File is named "File\Export\Save" and belongs to
// File.
void CKTShortcutTable::BuildCommandList(HMENU menu, LPCTSTR path, LPCTSTR category) {
  const CString prefix = path ? path : "";
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    const CString text = CleanMenuText(MenuItemText(menu, i));
    if (HMENU popup = GetSubMenu(menu, i)) {
      BuildCommandList(popup, prefix + "\\" + text, category);
      continue;
    }
    const UINT id = GetMenuItemID(menu, i);
    if (text.IsEmpty() || id == 0 || id == static_cast<UINT>(-1)) continue;  // separators
    if (m_excluded.count(id)) continue;
    // Commands registered for this item take its place under the same path, and the item's own
    // text is not used.
    auto substitutes = m_substitutes.find(id);
    if (substitutes != m_substitutes.end()) {
      for (const auto& [command, name] : substitutes->second) {
        AddCommand(command, prefix.IsEmpty() ? name : prefix + "\\" + name);
        m_commandCategories[command] = category;
      }
      continue;
    }
    AddCommand(id, prefix.IsEmpty() ? text : prefix + "\\" + text);
    // A command found in several menus is listed once for each, but keeps only the last category.
    m_commandCategories[id] = category;
  }
}

void CKTShortcutTable::AddCommand(UINT id, LPCTSTR fullName) { m_commands.emplace_back(id, fullName ? fullName : ""); }

void CKTShortcutTable::AddCommandSubstitute(UINT menuItemId, UINT id, LPCTSTR name) {
  m_substitutes[menuItemId][id] = name ? name : "";
}

BOOL CKTShortcutTable::GetNextCommand(int* pos, UINT* id, CString& fullName) const {
  if (*pos < 0 || *pos >= static_cast<int>(m_commands.size())) return FALSE;
  const auto& c = m_commands[static_cast<size_t>(*pos)];
  *id = c.first;
  fullName = c.second;
  ++*pos;
  return TRUE;
}

// For a command listed more than once, the first name added is given.
BOOL CKTShortcutTable::GetCommandName(UINT id, CString& fullName) const {
  for (const auto& c : m_commands)
    if (c.first == id) {
      fullName = c.second;
      return TRUE;
    }
  return FALSE;
}

BOOL CKTShortcutTable::GetCommandCategory(UINT id, CString& category) const {
  auto it = m_commandCategories.find(id);
  if (it == m_commandCategories.end()) return FALSE;
  category = it->second;
  return TRUE;
}

BOOL CKTShortcutTable::IsCommandInCategory(UINT id, LPCTSTR category) const {
  auto it = m_commandCategories.find(id);
  return it != m_commandCategories.end() && it->second == CString(category ? category : "") ? TRUE : FALSE;
}

void CKTShortcutTable::FillCategoryCombo(HWND combo) const {
  for (const CString& name : m_categories)
    ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.GetString()));
}

void CKTShortcutTable::UpdateMenuShortcutTexts(HMENU popup) const {
  if (!m_bShowInMenus || !popup) return;
  const int count = GetMenuItemCount(popup);
  for (int i = 0; i < count; ++i) {
    MENUITEMINFO info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU;
    if (!GetMenuItemInfo(popup, static_cast<UINT>(i), TRUE, &info)) continue;
    // ModifyMenu below turns an item into a plain string, so separators, bitmaps and owner-drawn
    // items must not reach it. Items that open a submenu run no command and have no shortcut.
    if ((info.fType & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW)) || info.hSubMenu) continue;
    CString text = MenuItemText(popup, i);
    const int tab = text.Find('\t');
    const bool hadTab = tab > 0;
    // The old shortcut is cut off before a new one is added, so repeated calls do not pile up
    // keys: "Copy\tCtrl+C" is first reduced to "Copy".
    if (hadTab) text = text.Left(tab);
    CString keys;
    GetShortcutText(info.wID, keys);
    // Of "Ctrl+C, Ctrl+INSERT" the menu shows just "Ctrl+C".
    const int comma = keys.Find(',');
    if (comma >= 0) keys = keys.Left(comma);
    if (!keys.IsEmpty())
      ModifyMenu(popup, info.wID, MF_BYCOMMAND | MF_STRING, info.wID, text + "\t" + keys);
    else if (hadTab)
      ModifyMenu(popup, info.wID, MF_BYCOMMAND | MF_STRING, info.wID, text);
  }
}
