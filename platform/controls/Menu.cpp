/*
 * Keeps menus as plain data in one process-wide table that maps handle values to Menu objects, and
 * implements the Windows menu calls on top of it. A call resolves its handle with Find, picks an
 * item with Locate, by position or by a command that may sit in a nested pop-up, and then reads or
 * edits that item. Items refer to their pop-ups by handle, not by pointer, so a pop-up destroyed
 * elsewhere simply stops resolving. Loading from a template and building a window's system menu go
 * through the same create and append calls. One mutex guards the table and the items.
 */
#include "platform/controls/Menu.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/controls/ControlsInternal.h"
#include "platform/controls/MenuInternal.h"
#include "platform/window/WindowHost.h"

namespace menus {

// Recursive because the calls below hold it while they use Find, Locate or each other, which lock
// it again; a plain mutex would deadlock there.
std::recursive_mutex g_mutex;
std::map<std::uintptr_t, std::shared_ptr<Menu>> g_menus;
// Raised by 4 before use, so the first handle is 0x5004. Handles of destroyed menus are not given
// out again, so a stale one finds nothing instead of a newer menu.
std::uintptr_t g_next = 0x5000;

// Returns null for an unknown handle. The shared pointer keeps the Menu alive even if it leaves
// the table, but the lock ends on return: callers that touch the items must hold g_mutex
// themselves.
std::shared_ptr<Menu> Find(HMENU h) {
  std::lock_guard lock(g_mutex);
  auto it = g_menus.find(reinterpret_cast<std::uintptr_t>(h));
  return it == g_menus.end() ? nullptr : it->second;
}

namespace {

HMENU NewMenu(bool popup) {
  std::lock_guard lock(g_mutex);
  auto m = std::make_shared<Menu>();
  m->popup = popup;
  g_next += 4;
  g_menus[g_next] = m;
  return reinterpret_cast<HMENU>(g_next);
}

// The item named by command (searching pop-ups too) or by position.
struct Located {
  std::shared_ptr<Menu> menu;
  int index = -1;
  // The pointer goes into the items vector, so an insert or erase invalidates it. Use it under the
  // same lock as the Locate call that gave the index.
  MenuItem* item() const { return menu ? &menu->items[static_cast<size_t>(index)] : nullptr; }
};

// By position only this menu counts. By command the order matters: this menu's own entries win
// over equal ids in pop-ups, then pop-ups are searched depth first, and pop-up handles are
// compared last. An empty result has a null menu. The depth limit ends the search when a menu
// contains itself.
Located Locate(HMENU h, UINT item, bool byPosition, int depth = 0) {
  auto m = Find(h);
  if (!m || depth > 16) return {};
  if (byPosition) {
    if (item >= m->items.size()) return {};
    return {m, static_cast<int>(item)};
  }
  // Separators are passed over, so a search for command 0 does not stop at one that merely has id
  // 0.
  for (size_t i = 0; i < m->items.size(); ++i)
    if (!m->items[i].sub && m->items[i].id == item && !(m->items[i].type & MFT_SEPARATOR))
      return {m, static_cast<int>(i)};
  for (auto& it : m->items)
    if (it.sub) {
      Located inner = Locate(it.sub, item, false, depth + 1);
      if (inner.menu) return inner;
    }
  // A pop-up can be named by its handle as a command.
  for (size_t i = 0; i < m->items.size(); ++i)
    if (m->items[i].sub && reinterpret_cast<UINT_PTR>(m->items[i].sub) == item)
      return {m, static_cast<int>(i)};
  return {};
}

// Splits one flag word into the type and state fields and reads the two untyped arguments by those
// flags: idOrPopup is a handle with MF_POPUP and a command otherwise, while text may be a string,
// a bitmap handle or the owner's data. Flags outside both masks, such as MF_BYPOSITION, are
// dropped.
MenuItem ItemFromFlags(UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  MenuItem it;
  it.type = flags & (MFT_BITMAP | MFT_OWNERDRAW | MFT_SEPARATOR | MFT_MENUBREAK | MFT_MENUBARBREAK |
                     MFT_RADIOCHECK | MFT_RIGHTJUSTIFY);
  it.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
  if (flags & MF_POPUP)
    it.sub = reinterpret_cast<HMENU>(idOrPopup);
  else
    it.id = static_cast<UINT>(idOrPopup);
  // Owner-draw is tested first, so with both flags set the argument is kept as data and not as a
  // bitmap.
  if (flags & MF_OWNERDRAW)
    it.data = reinterpret_cast<ULONG_PTR>(text);
  else if (flags & MF_BITMAP)
    it.bitmap = reinterpret_cast<HBITMAP>(const_cast<char*>(text));
  else if (!(flags & MF_SEPARATOR) && text)
    it.text = text;
  // A plain item with null text becomes a separator; an empty but non-null string stays an
  // ordinary item.
  if (!(flags & (MF_SEPARATOR | MF_POPUP | MF_OWNERDRAW | MF_BITMAP)) && !text) it.type |= MFT_SEPARATOR;
  return it;
}

// Takes the menu out of the table before visiting its pop-ups, so a menu that contains itself is
// not found the second time and the recursion ends. The local pointer keeps the items alive for
// the loop after the erase.
void DestroyRecursive(HMENU h, int depth) {
  std::shared_ptr<Menu> m;
  {
    std::lock_guard lock(g_mutex);
    auto it = g_menus.find(reinterpret_cast<std::uintptr_t>(h));
    if (it == g_menus.end()) return;
    m = it->second;
    g_menus.erase(it);
  }
  if (depth > 16) return;
  for (auto& it : m->items)
    if (it.sub) DestroyRecursive(it.sub, depth + 1);
}

}  // namespace
}  // namespace menus

using namespace menus;

HMENU CreateMenu() {
  return NewMenu(false);
}
HMENU CreatePopupMenu() {
  return NewMenu(true);
}

// Takes the whole tree of pop-ups along. A pop-up also attached to another menu is gone there too:
// that item keeps a handle which no longer resolves.
BOOL DestroyMenu(HMENU menu) {
  if (!Find(menu)) return FALSE;
  DestroyRecursive(menu, 0);
  return TRUE;
}

BOOL IsMenu(HMENU menu) {
  return Find(menu) != nullptr;
}

// Inserts before the named item. By position, with three items, 1 lands between the first and
// second, and 3 or more appends. By command the new item goes into whichever menu holds the match,
// possibly a nested pop-up rather than the menu passed in.
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR item) {
  std::lock_guard lock(g_mutex);
  auto m = Find(menu);
  if (!m) return FALSE;
  // A pop-up must already exist when it is attached, so build it before its parent item.
  if ((flags & MF_POPUP) && !Find(reinterpret_cast<HMENU>(idOrPopup))) return FALSE;
  MenuItem it = ItemFromFlags(flags, idOrPopup, item);
  if (flags & MF_BYPOSITION) {
    if (position == static_cast<UINT>(-1) || position >= m->items.size())
      m->items.push_back(it);
    else
      m->items.insert(m->items.begin() + position, it);
    return TRUE;
  }
  Located at = Locate(menu, position, false);
  if (!at.menu) {
    m->items.push_back(it);  // a missing command appends, as the classic call does
    return TRUE;
  }
  at.menu->items.insert(at.menu->items.begin() + at.index, it);
  return TRUE;
}

// Position -1 with MF_BYPOSITION takes the append branch of InsertMenu, so no command lookup
// happens.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR item) {
  return InsertMenu(menu, static_cast<UINT>(-1), (flags & ~MF_BYCOMMAND) | MF_BYPOSITION, idOrPopup, item);
}

// Replaces the whole item: type, state, text and pop-up all come from the arguments, and nothing
// of the old item is kept.
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR item) {
  std::lock_guard lock(g_mutex);
  Located at = Locate(menu, position, flags & MF_BYPOSITION);
  if (!at.menu) return FALSE;
  MenuItem replaced = ItemFromFlags(flags & ~MF_BYPOSITION, idOrPopup, item);
  *at.item() = replaced;
  return TRUE;
}

// Only detaches. A pop-up under the item stays registered, and the caller has to destroy it or
// attach it elsewhere; DeleteMenu destroys it as well.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  std::lock_guard lock(g_mutex);
  Located at = Locate(menu, position, flags & MF_BYPOSITION);
  if (!at.menu) return FALSE;
  at.menu->items.erase(at.menu->items.begin() + at.index);
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  HMENU sub = nullptr;
  {
    std::lock_guard lock(g_mutex);
    Located at = Locate(menu, position, flags & MF_BYPOSITION);
    if (!at.menu) return FALSE;
    // Read before the erase, which destroys the item that holds the handle.
    sub = at.item()->sub;
    at.menu->items.erase(at.menu->items.begin() + at.index);
  }
  if (sub) DestroyMenu(sub);
  return TRUE;
}

int GetMenuItemCount(HMENU menu) {
  std::lock_guard lock(g_mutex);
  auto m = Find(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

// Returns -1 both for a bad position and for an item that opens a pop-up, and 0 for a separator
// whatever id it carries.
UINT GetMenuItemID(HMENU menu, int position) {
  std::lock_guard lock(g_mutex);
  auto m = Find(menu);
  if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return static_cast<UINT>(-1);
  const MenuItem& it = m->items[static_cast<size_t>(position)];
  if (it.sub) return static_cast<UINT>(-1);
  return (it.type & MFT_SEPARATOR) ? 0 : it.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
  std::lock_guard lock(g_mutex);
  auto m = Find(menu);
  if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return nullptr;
  return m->items[static_cast<size_t>(position)].sub;
}

// Without a usable buffer, returns the full text length so that the caller can size one. Otherwise
// it cuts the text to leave room for the terminator: "&Restore" with maxCount 5 stores "&Res" and
// returns 4.
int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int maxCount, UINT flags) {
  std::lock_guard lock(g_mutex);
  Located at = Locate(menu, item, flags & MF_BYPOSITION);
  if (!at.menu) {
    if (buffer && maxCount > 0) buffer[0] = 0;
    return 0;
  }
  const CString& t = at.item()->text;
  if (!buffer || maxCount <= 0) return t.GetLength();
  const int n = std::min(maxCount - 1, t.GetLength());
  std::memcpy(buffer, t.GetString(), static_cast<size_t>(n));
  buffer[n] = 0;
  return n;
}

// For a pop-up item the low byte holds the flags and the next byte the number of entries: a
// checked pop-up with 3 entries gives 0x318. The count is capped at 255 to fit its byte, and is 0
// when the pop-up no longer exists.
UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  std::lock_guard lock(g_mutex);
  Located at = Locate(menu, item, flags & MF_BYPOSITION);
  if (!at.menu) return static_cast<UINT>(-1);
  const MenuItem& it = *at.item();
  const UINT bits = it.state | it.type;
  if (it.sub) {
    auto sub = Find(it.sub);
    const UINT count = sub ? static_cast<UINT>(std::min<size_t>(sub->items.size(), 255)) : 0;
    return (count << 8) | ((bits | MF_POPUP) & 0xFF);
  }
  return bits;
}

// Returns the previous MF_CHECKED bit, or -1 when there is no such item; bits of check other than
// MF_CHECKED and MF_BYPOSITION have no effect.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  std::lock_guard lock(g_mutex);
  Located at = Locate(menu, item, check & MF_BYPOSITION);
  if (!at.menu) return static_cast<DWORD>(-1);
  MenuItem& it = *at.item();
  const DWORD old = it.state & MF_CHECKED;
  it.state = (it.state & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  std::lock_guard lock(g_mutex);
  Located at = Locate(menu, item, enable & MF_BYPOSITION);
  if (!at.menu) return -1;
  MenuItem& it = *at.item();
  const BOOL old = static_cast<BOOL>(it.state & (MF_GRAYED | MF_DISABLED));
  // Both bits are replaced together, so passing neither enables the item.
  it.state = (it.state & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}

// All three items must lie in one menu, with check inside the range; first and last may come in
// either order. Everything is tested before the first change, so a failed call alters nothing.
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  std::lock_guard lock(g_mutex);
  Located a = Locate(menu, first, flags & MF_BYPOSITION);
  Located b = Locate(menu, last, flags & MF_BYPOSITION);
  Located c = Locate(menu, check, flags & MF_BYPOSITION);
  if (!a.menu || !b.menu || !c.menu || a.menu != b.menu || a.menu != c.menu) return FALSE;
  const int lo = std::min(a.index, b.index), hi = std::max(a.index, b.index);
  if (c.index < lo || c.index > hi) return FALSE;
  for (int i = lo; i <= hi; ++i) {
    MenuItem& it = a.menu->items[static_cast<size_t>(i)];
    if (it.type & MFT_SEPARATOR) continue;
    if (i == c.index) {
      it.state |= MF_CHECKED;
      it.type |= MFT_RADIOCHECK;
    } else {
      it.state &= ~MF_CHECKED;
    }
  }
  return TRUE;
}

// The old default is cleared before the new one is looked up, so a failed lookup leaves the menu
// without a default. Passing -1 only clears. A command found in a nested pop-up is refused, since
// the default belongs to this menu's own items.
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition) {
  std::lock_guard lock(g_mutex);
  auto m = Find(menu);
  if (!m) return FALSE;
  for (auto& it : m->items) it.state &= ~MF_DEFAULT;
  if (item == static_cast<UINT>(-1)) return TRUE;
  Located at = Locate(menu, item, byPosition != 0);
  if (!at.menu || at.menu != m) return FALSE;
  at.item()->state |= MF_DEFAULT;
  return TRUE;
}

UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT flags) {
  std::lock_guard lock(g_mutex);
  auto m = Find(menu);
  if (!m) return static_cast<UINT>(-1);
  for (size_t i = 0; i < m->items.size(); ++i)
    if (m->items[i].state & MF_DEFAULT) return byPosition ? static_cast<UINT>(i) : m->items[i].id;
  return static_cast<UINT>(-1);
}

// Only fields named in fMask are taken; the rest keep the defaults of a new MenuItem. MIIM_TYPE
// brings text along only for string items, because dwTypeData is not a string for the other types.
BOOL InsertMenuItem(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFO* info) {
  if (!info) return FALSE;
  MenuItem it;
  if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) it.type = info->fType;
  if (info->fMask & MIIM_STATE) it.state = info->fState;
  if (info->fMask & MIIM_ID) it.id = info->wID;
  if (info->fMask & MIIM_SUBMENU) it.sub = info->hSubMenu;
  if (info->fMask & MIIM_DATA) it.data = info->dwItemData;
  if (((info->fMask & MIIM_TYPE) && !(info->fType & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW))) ||
      (info->fMask & MIIM_STRING))
    it.text = info->dwTypeData ? info->dwTypeData : "";
  if (info->fMask & MIIM_BITMAP) it.bitmap = info->hbmpItem;
  std::lock_guard lock(g_mutex);
  auto m = Find(menu);
  if (!m) return FALSE;
  if (byPosition) {
    if (item >= m->items.size())
      m->items.push_back(it);
    else
      m->items.insert(m->items.begin() + item, it);
    return TRUE;
  }
  Located at = Locate(menu, item, false);
  if (!at.menu) {
    m->items.push_back(it);
    return TRUE;
  }
  at.menu->items.insert(at.menu->items.begin() + at.index, it);
  return TRUE;
}

BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFO* info) {
  if (!info) return FALSE;
  std::lock_guard lock(g_mutex);
  Located at = Locate(menu, item, byPosition != 0);
  if (!at.menu) return FALSE;
  const MenuItem& it = *at.item();
  if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = it.type;
  if (info->fMask & MIIM_STATE) info->fState = it.state;
  if (info->fMask & MIIM_ID) info->wID = it.id;
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = it.sub;
  if (info->fMask & MIIM_DATA) info->dwItemData = it.data;
  if (info->fMask & MIIM_BITMAP) info->hbmpItem = it.bitmap;
  // With a buffer, cch goes in as its size and comes out as the characters copied, without the
  // terminator. With no buffer it comes out as the full length, so a caller asks first and then
  // passes that length plus one.
  if (info->fMask & (MIIM_STRING | MIIM_TYPE)) {
    if (info->dwTypeData && info->cch > 0) {
      const int n = std::min(static_cast<int>(info->cch) - 1, it.text.GetLength());
      std::memcpy(info->dwTypeData, it.text.GetString(), static_cast<size_t>(n));
      info->dwTypeData[n] = 0;
      info->cch = static_cast<UINT>(n);
    } else {
      info->cch = static_cast<UINT>(it.text.GetLength());
    }
  }
  return TRUE;
}

// Changes only the fields named in fMask, unlike ModifyMenu. A replaced pop-up handle is just
// overwritten; the old pop-up is not destroyed here.
BOOL SetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFO* info) {
  if (!info) return FALSE;
  std::lock_guard lock(g_mutex);
  Located at = Locate(menu, item, byPosition != 0);
  if (!at.menu) return FALSE;
  MenuItem& it = *at.item();
  if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) it.type = info->fType;
  if (info->fMask & MIIM_STATE) it.state = info->fState;
  if (info->fMask & MIIM_ID) it.id = info->wID;
  if (info->fMask & MIIM_SUBMENU) it.sub = info->hSubMenu;
  if (info->fMask & MIIM_DATA) it.data = info->dwItemData;
  if (info->fMask & MIIM_BITMAP) it.bitmap = info->hbmpItem;
  if ((info->fMask & MIIM_STRING) ||
      ((info->fMask & MIIM_TYPE) && !(info->fType & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW))))
    it.text = info->dwTypeData ? info->dwTypeData : "";
  return TRUE;
}

HMENU LoadMenuIndirect(const MenuTemplate* menuTemplate) {
  if (!menuTemplate) return nullptr;
  struct Builder {
    static bool Fill(HMENU into, const std::vector<MenuTemplateItem>& items, int depth) {
      if (depth > 16) return false;
      for (const MenuTemplateItem& t : items) {
        if (t.flags & MF_POPUP) {
          HMENU sub = CreatePopupMenu();
          // The pop-up is filled before it is attached. On failure it belongs to no menu yet and
          // must be destroyed here, while finished siblings go when the outer menu is destroyed.
          if (!Fill(sub, t.items, depth + 1)) {
            DestroyMenu(sub);
            return false;
          }
          // MF_END only marks the end of a template list. In the Windows headers it has the same
          // value as MF_HILITE, so left in, it would be stored as a highlight.
          AppendMenu(into, (t.flags & ~MF_END) | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), t.text);
        } else if (t.flags & MF_SEPARATOR) {
          AppendMenu(into, MF_SEPARATOR, 0, nullptr);
        } else {
          // Owner-draw and bitmap flags are removed because the template supplies a string, which
          // ItemFromFlags would otherwise store as data or as a bitmap handle.
          AppendMenu(into, t.flags & ~(MF_END | MF_OWNERDRAW | MF_BITMAP), t.id, t.text);
        }
      }
      return true;
    }
  };
  HMENU menu = CreateMenu();
  if (!Builder::Fill(menu, menuTemplate->items, 0)) {
    DestroyMenu(menu);
    return nullptr;
  }
  return menu;
}

HMENU LoadMenu(HINSTANCE instance, LPCSTR name) {
  return LoadMenuIndirect(FindMenuTemplate(ResourceName(name), instance));
}

// Builds the menu on first request and returns the same handle afterwards, so a program's edits to
// it last. With revert the cached menu is destroyed and null returned; the next plain call builds
// a fresh one.
HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  static std::map<HWND, HMENU> systemMenus;
  std::lock_guard lock(g_mutex);
  auto it = systemMenus.find(hwnd);
  // Also drops an entry whose window is gone or whose menu the program has destroyed, so that a
  // dead handle is not returned.
  if (it != systemMenus.end() && (revert || !IsWindow(hwnd) || !IsMenu(it->second))) {
    DestroyMenu(it->second);
    systemMenus.erase(it);
    it = systemMenus.end();
  }
  if (revert || !IsWindow(hwnd)) return nullptr;
  if (it != systemMenus.end()) return it->second;
  HMENU menu = CreatePopupMenu();
  AppendMenu(menu, MF_STRING, SC_RESTORE, "&Restore");
  AppendMenu(menu, MF_STRING, SC_MOVE, "&Move");
  AppendMenu(menu, MF_STRING, SC_SIZE, "&Size");
  AppendMenu(menu, MF_STRING, SC_MINIMIZE, "Mi&nimize");
  AppendMenu(menu, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
  systemMenus[hwnd] = menu;
  return menu;
}
