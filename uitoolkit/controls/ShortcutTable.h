// The shortcut manager: an editable copy of a frame's accelerator table, kept
// in the profile ("Settings"/"kbdAccel_<name>", six bytes an entry), with a
// catalogue of the frame's commands by category built from its menu, and the
// texts of the shortcuts ("Shift+Ctrl+F5") for the shortcut sheet and menus.
#pragma once

#include <map>
#include <vector>

#include "platform/framework/FrameWnd.h"
#include "platform/resources/Resources.h"

class CKTShortcutTable {
 public:
  CKTShortcutTable();
  virtual ~CKTShortcutTable();
  CKTShortcutTable(const CKTShortcutTable&) = delete;
  CKTShortcutTable& operator=(const CKTShortcutTable&) = delete;

  virtual BOOL LoadShortcuts(LPCTSTR name);
  virtual BOOL SaveShortcuts(LPCTSTR name, const ACCEL* entries, int count);

  BOOL Initialize(CFrameWnd* frame, UINT menuAndIconId, WORD acceleratorId, LPCTSTR title, LPCTSTR name);
  void AddExtraCommand(LPCTSTR menuText, UINT id, LPCTSTR name);
  int LoadAcceleratorResource();
  BOOL RebuildAcceleratorTable();
  BOOL ResetToResource();
  BOOL LoadAndApply(LPCTSTR name, BOOL rebuild);
  BOOL SaveShortcutState();
  BOOL AddShortcut(UINT id, BYTE flags, WORD key);
  BOOL RemoveShortcut(BYTE flags, WORD key);
  BOOL FindCommandForKey(BYTE flags, WORD key, UINT* id) const;
  void FormatShortcut(const ACCEL& entry, CString& text) const;
  void GetShortcutText(UINT id, CString& text) const;
  BOOL FindNextShortcut(int* pos, UINT id, CString& text, BYTE* flags, WORD* key) const;
  static CString GetKeyName(WORD key);
  BOOL ShowShortcutSheet(CWnd* parent);
  void BuildCommandList(HMENU menu, LPCTSTR path, LPCTSTR category);
  void AddCommand(UINT id, LPCTSTR fullName);
  void AddCommandSubstitute(UINT menuItemId, UINT id, LPCTSTR name);
  void ExcludeCommand(UINT id) { m_excluded[id] = 1; }
  BOOL GetNextCommand(int* pos, UINT* id, CString& fullName) const;
  BOOL GetCommandName(UINT id, CString& fullName) const;
  BOOL GetCommandCategory(UINT id, CString& category) const;
  BOOL IsCommandInCategory(UINT id, LPCTSTR category) const;
  void FillCategoryCombo(HWND combo) const;
  // What a frame does for its popup menus while the manager is active: each
  // command item shows its first shortcut after a tab ("Open\tCtrl+O").
  void UpdateMenuShortcutTexts(HMENU popup) const;

  // The persistent form: six bytes an entry (flags, padding, key, command; little-endian).
  static std::vector<BYTE> PackEntries(const std::vector<ACCEL>& entries);
  static std::vector<ACCEL> UnpackEntries(const BYTE* data, UINT bytes);

  const std::vector<ACCEL>& GetEntries() const { return m_entries; }
  int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
  BOOL IsResourceDefault() const { return m_bResourceDefault; }
  BOOL IsModified() const { return m_bModified; }
  BOOL ShowsInMenus() const { return m_bShowInMenus; }
  void SetSaveOnDestroy(BOOL on) { m_bSaveOnDestroy = on; }
  const CString& GetTitle() const { return m_strTitle; }
  const CString& GetName() const { return m_strName; }
  UINT GetIconId() const { return m_nMenuAndIconId; }
  const std::vector<CString>& GetCategories() const { return m_categories; }

 protected:
  CString ProfileEntry(LPCTSTR name) const;

  CFrameWnd* m_pFrame = nullptr;
  CString m_strName;
  CString m_strTitle;
  UINT m_nMenuAndIconId = 0;
  WORD m_nAcceleratorId = 0;
  std::vector<CString> m_categories;
  std::vector<std::pair<UINT, CString>> m_commands;
  std::map<UINT, CString> m_commandCategories;
  std::map<UINT, UINT> m_excluded;
  std::map<UINT, std::map<UINT, CString>> m_substitutes;
  struct ExtraCommand {
    CString menuText;
    UINT id;
    CString name;
  };
  std::vector<ExtraCommand> m_extraCommands;
  std::vector<ACCEL> m_entries;
  BOOL m_bResourceDefault = FALSE;
  BOOL m_bModified = FALSE;
  BOOL m_bSaveOnDestroy = TRUE;
  BOOL m_bShowInMenus = FALSE;
};
