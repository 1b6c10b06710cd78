// The hot-key operations' link to the program: texts from its string table
// and registration on its main window, with the command id as identifier.
#pragma once

#include "project/HotKeyData.h"

class CMainWindowHotKeyHost : public IHotKeyHost {
 public:
  bool LoadText(UINT id, CString* text) override;
  bool RegisterHotKey(int id, UINT modifiers, UINT virtualKey) override;
  void UnregisterHotKey(int id) override;
};

// Adds the hot keys' names, descriptions and value names to the string table.
void RegisterHotKeyStrings();
