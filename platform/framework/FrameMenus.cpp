// The frame's menu operations on the standard menus and accelerators.
#include "platform/controls/Accelerator.h"
#include "platform/controls/Menu.h"
#include "platform/framework/FrameWnd.h"

// Fills a table of callable entries with the standard Windows menu and accelerator functions, so
// that the frame reaches menus through the table instead of calling them directly. Items are
// addressed by position: the text, radio, insert and delete entries see to that themselves, while
// enableItem and checkItem pass the flags on untouched, so their caller must include the
// by-position flag.
FrameMenuSupport StandardFrameMenus() {
  FrameMenuSupport s;
  s.loadMenu = [](HINSTANCE module, LPCSTR name) { return LoadMenu(module, name); };
  s.setMenu = [](HWND hwnd, HMENU menu) { return SetMenu(hwnd, menu); };
  s.getMenu = [](HWND hwnd) { return GetMenu(hwnd); };
  s.destroyMenu = [](HMENU menu) { return DestroyMenu(menu); };
  s.getItemCount = [](HMENU menu) { return GetMenuItemCount(menu); };
  s.getItemId = [](HMENU menu, int position) { return GetMenuItemID(menu, position); };
  s.getSubMenu = [](HMENU menu, int position) { return GetSubMenu(menu, position); };
  s.enableItem = [](HMENU menu, UINT position, UINT flags) -> UINT {
    return static_cast<UINT>(EnableMenuItem(menu, position, flags));
  };
  s.checkItem = [](HMENU menu, UINT position, UINT flags) { return CheckMenuItem(menu, position, flags); };
  s.setItemText = [](HMENU menu, UINT position, const char* text) -> BOOL {
    MENUITEMINFO info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = const_cast<LPSTR>(text);
    info.cch = 0;
    return SetMenuItemInfo(menu, position, TRUE, &info);
  };
  s.setRadioCheck = [](HMENU menu, UINT position, BOOL on) -> BOOL {
    // First, last and checked item are the same position, a group of one, so setting this mark
    // clears no neighbour's; the caller unchecks the others one by one.
    if (on) return CheckMenuRadioItem(menu, position, position, position, MF_BYPOSITION);
    CheckMenuItem(menu, position, MF_BYPOSITION | MF_UNCHECKED);
    return TRUE;
  };
  s.insertItem = [](HMENU menu, UINT position, UINT id, const char* text) {
    return InsertMenu(menu, position, MF_BYPOSITION | MF_STRING, id, text);
  };
  s.deleteItem = [](HMENU menu, UINT position) { return DeleteMenu(menu, position, MF_BYPOSITION); };
  s.loadAccelerators = [](HINSTANCE module, LPCSTR name) { return LoadAccelerators(module, name); };
  s.translateAccelerator = [](HWND hwnd, HACCEL table, MSG* msg) { return TranslateAccelerator(hwnd, table, msg); };
  return s;
}
