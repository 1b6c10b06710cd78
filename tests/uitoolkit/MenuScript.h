// Looks at a context menu once its loop runs, then plays keys in it: a hook
// on the menu's owner window.
#pragma once

#include <vector>

#include "platform/controls/Menu.h"
#include "uitoolkit/core/WndHook.h"
#include "uitoolkit/menus/CoolMenu.h"
#include "uitoolkit/menus/MenuWndHook.h"

// Fill m_keys and m_chars before the menu opens and read the results after it closes. m_ids,
// m_types, m_states and m_images run in parallel, one entry per menu item, and nothing clears them
// between looks.
class ContextMenuScript : public CKTWndHook {
 public:
  static constexpr UINT kLook = WM_APP + 0x3A;
  std::vector<WPARAM> m_keys;   // virtual keys, pressed first
  std::vector<WPARAM> m_chars;  // then characters
  HMENU m_shown = nullptr;
  std::vector<UINT> m_ids;
  std::vector<UINT> m_types;
  std::vector<UINT> m_states;
  std::vector<int> m_images;
  bool m_coolMenuKnown = false;
  int m_loops = 0;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_ENTERMENULOOP) {
      ++m_loops;
      // Posted ahead of the keys so that the menu is inspected before a key can close it.
      PostMessage(m_hWnd, kLook, 0, 0);
      for (WPARAM k : m_keys) PostMessage(m_hWnd, WM_KEYDOWN, k, 0);
      for (WPARAM c : m_chars) PostMessage(m_hWnd, WM_CHAR, c, 0);
    }
    if (message == kLook) {
      if (CKTMenuWndHook* hook = KTMenuWndHooks().Newest()) {
        m_shown = hook->m_hMenu;
        m_coolMenuKnown = hook->m_pCoolMenu != nullptr;
      }
      // Without a hook on the first look m_shown stays null and nothing is recorded.
      for (int i = 0; m_shown && i < GetMenuItemCount(m_shown); ++i) {
        MENUITEMINFO info;
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_DATA | MIIM_STATE;
        GetMenuItemInfo(m_shown, static_cast<UINT>(i), TRUE, &info);
        m_ids.push_back(info.wID);
        m_types.push_back(info.fType);
        m_states.push_back(info.fState);
        const CKTCoolMenuItem* record = CKTCoolMenuItem::FromItemData(info.dwItemData);
        // -2 marks an item whose data holds no toolkit record.
        m_images.push_back(record ? record->m_nImage : -2);
      }
      return 0;
    }
    return CKTWndHook::WindowProc(message, wParam, lParam);
  }
};
