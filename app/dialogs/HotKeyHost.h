// The hot-key operations' link to the program: texts from its string table
// and registration on its main window, with the command id as identifier.
#pragma once

#include <map>

#include "project/HotKeyData.h"

class CMainWindowHotKeyHost : public IHotKeyHost {
 public:
  bool LoadText(UINT id, CString* text) override;
  bool RegisterHotKey(int id, UINT modifiers, UINT virtualKey) override;
  // Releases the hot key on the window it was registered on, even while
  // that window is being destroyed and is no longer the main window.
  void UnregisterHotKey(int id) override;

 private:
  std::map<int, HWND> m_windows;
};

// Adds the hot keys' names, descriptions and value names to the string table.
void RegisterHotKeyStrings();
