// The toolkit's popup menu: the toolkit's own context menus and the menu bar
// show their popups through it, so that the cool menus know a toolkit popup
// is open (they hide rarely used commands only then), and a popup whose user
// picks the expand item is shown again at once in full.
#pragma once

#include <memory>
#include <vector>

#include "platform/controls/Menu.h"
#include "platform/framework/Wnd.h"

class CKTPopupMenu {
 public:
  CKTPopupMenu();   // sets the toolkit's popup-menu flag
  ~CKTPopupMenu();  // clears it and destroys the menu it owns
  CKTPopupMenu(const CKTPopupMenu&) = delete;
  CKTPopupMenu& operator=(const CKTPopupMenu&) = delete;

  BOOL LoadMenu(UINT resourceId);
  BOOL CreatePopupMenu();
  BOOL Attach(HMENU menu);
  HMENU Detach();
  HMENU GetSafeHmenu() const { return m_hMenu; }
  // The submenu at a position, on which the tracking operations are called;
  // it belongs to this object (null when there is none).
  CKTPopupMenu* GetSubMenu(int pos);
  // The chosen command id, 0 when none; with notify it also reaches the owner as WM_COMMAND.
  UINT TrackPopupMenuEx(UINT flags, int x, int y, CWnd* owner, TPMPARAMS* params, BOOL notify = TRUE);
  UINT TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr, BOOL notify = TRUE);
  // The same for an owner known by its window only.
  UINT TrackPopupMenuEx(UINT flags, int x, int y, HWND owner, TPMPARAMS* params, BOOL notify = TRUE);

  HMENU m_hMenu = nullptr;

 private:
  BOOL m_bOwnsMenu = TRUE;
  std::vector<std::unique_ptr<CKTPopupMenu>> m_subMenus;
};
