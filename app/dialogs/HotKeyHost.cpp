/*
 * Connects the hot-key operations to the string table and the main window. Without a main window,
 * registering fails and unregistering does nothing.
 */
#include "app/dialogs/HotKeyHost.h"

#include "platform/framework/WinApp.h"
#include "platform/resources/Resources.h"
#include "platform/window/HotKey.h"

namespace {
HWND MainWindow() {
  CWnd* main = AfxGetMainWnd();
  return main ? main->m_hWnd : nullptr;
}
}  // namespace

bool CMainWindowHotKeyHost::LoadText(UINT id, CString* text) { return AfxLoadString(id, *text); }

bool CMainWindowHotKeyHost::RegisterHotKey(int id, UINT modifiers, UINT virtualKey) {
  HWND main = MainWindow();
  return main && ::RegisterHotKey(main, id, modifiers, virtualKey);
}

void CMainWindowHotKeyHost::UnregisterHotKey(int id) {
  if (HWND main = MainWindow()) ::UnregisterHotKey(main, id);
}

// Takes the ids from a default-constructed table and adds three strings per row. The static makes
// repeated calls harmless, as the strings are added once.
void RegisterHotKeyStrings() {
  static const bool done = [] {
    const CHotKeyData table;
    for (int row = 0; row < table.GetCount(); ++row) {
      for (int id : {table.GetNameId(row), table.GetDescriptionId(row), table.GetValueNameId(row)}) {
        const UINT sid = static_cast<UINT>(id);
        AddStringResources({{sid, HotKeyDefaultText(sid)}});
      }
    }
    return true;
  }();
  (void)done;
}
