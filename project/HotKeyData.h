// The global hot keys: twelve commands that can be given a system-wide key
// combination. The table names each command's texts by string-table id; the
// assignments live in the profile section "Hotkeys" as (modifiers << 16) |
// virtual key, the modifiers in registration form (1 Alt, 2 Control, 4 Shift,
// 8 Windows key).
#pragma once

#include "platform/base/String.h"

class CHotKeyData {
 public:
  CHotKeyData() = default;
  virtual ~CHotKeyData() = default;

  int GetCount() const;
  // A row's field; 0 for a row outside 0..count-1.
  int GetCommand(int row) const;
  int GetNameId(int row) const;
  int GetDescriptionId(int row) const;
  int GetValueNameId(int row) const;
  // The first row with the command id, -1 when none.
  int FindCommand(int command) const;
};

// The English texts of the table's string ids (name, description, value
// name), for the program's string table; null for another id.
const char* HotKeyDefaultText(UINT id);

// The hot-key control's flags (1 Shift, 2 Control, 4 Alt, 8 extended key) to
// registration modifiers and back. The extended-key flag says only that the
// key sits in the navigation block, so it is dropped; a stored Windows-key
// bit still registers as the Windows (Super) key and reads back as bit 8.
void HotKeyToModifiers(int controlFlags, int* modifiers);
void ModifiersToHotKey(int modifiers, int* controlFlags);

// What the hot-key operations need of the program: its string table and the
// registration on the main window. Installed by the application.
class IHotKeyHost {
 public:
  virtual ~IHotKeyHost() = default;
  virtual bool LoadText(UINT id, CString* text) = 0;
  virtual bool RegisterHotKey(int id, UINT modifiers, UINT virtualKey) = 0;
  virtual void UnregisterHotKey(int id) = 0;
};
