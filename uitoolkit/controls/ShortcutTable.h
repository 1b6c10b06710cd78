// The shortcut manager: an editable copy of a frame's accelerator table, kept
// in the profile ("Settings"/"kbdAccel_<name>"), with a catalogue of the
// frame's commands by category and the texts of their shortcuts.
//
// Declaration only, built with the shortcut manager.
#pragma once

#include "platform/resources/Resources.h"
#include "platform/framework/FrameWnd.h"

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
  CString GetKeyName(WORD key) const;
  BOOL ShowShortcutSheet(CWnd* parent);
  void BuildCommandList(HMENU menu, LPCTSTR path, LPCTSTR category);
  void AddCommand(UINT id, LPCTSTR fullName);
  void AddCommandSubstitute(UINT menuItemId, UINT id, LPCTSTR name);
  BOOL GetNextCommand(int* pos, UINT* id, CString& fullName) const;
  BOOL GetCommandName(UINT id, CString& fullName) const;
  BOOL GetCommandCategory(UINT id, CString& category) const;
  BOOL IsCommandInCategory(UINT id, LPCTSTR category) const;
  void FillCategoryCombo(HWND combo) const;
};
