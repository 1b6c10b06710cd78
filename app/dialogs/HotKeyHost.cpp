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
  if (!main || !::RegisterHotKey(main, id, modifiers, virtualKey)) return false;
  m_windows[id] = main;
  return true;
}

void CMainWindowHotKeyHost::UnregisterHotKey(int id) {
  auto it = m_windows.find(id);
  HWND window = it != m_windows.end() ? it->second : MainWindow();
  if (it != m_windows.end()) m_windows.erase(it);
  if (window) ::UnregisterHotKey(window, id);
}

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
