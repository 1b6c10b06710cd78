// The toolkit's popup menu: the toolkit's own context menus are shown
// through it, so that the owner-drawn menus know a toolkit popup is open.
//
// Declaration only, built with the owner-drawn menus. The framework's menu
// class is not there yet; the menu is held as a handle until it is.
#pragma once

#include "platform/controls/Menu.h"
#include "platform/framework/Wnd.h"

class CKTPopupMenu {
 public:
  CKTPopupMenu();   // sets the toolkit's popup-menu flag
  ~CKTPopupMenu();  // clears it and destroys the menu
  CKTPopupMenu(const CKTPopupMenu&) = delete;
  CKTPopupMenu& operator=(const CKTPopupMenu&) = delete;

  BOOL LoadMenu(UINT resourceId);
  BOOL Attach(HMENU menu);
  // The submenu at a position, on which the tracking operations are called.
  CKTPopupMenu* GetSubMenu(int pos);
  // The chosen command id, 0 when none.
  UINT TrackPopupMenuEx(UINT flags, int x, int y, CWnd* owner, TPMPARAMS* params, BOOL notify);
  UINT TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr, BOOL notify = TRUE);

  HMENU m_hMenu = nullptr;
};
