/*
 * Keeps accelerator tables in a process-wide map and turns matching key messages into WM_COMMAND.
 * Resource templates and callers' arrays both become tables in CreateAcceleratorTable, and a table
 * stays in the map until DestroyAcceleratorTable erases it. One mutex guards the map and the
 * handle counter. Translation copies the table out under that lock, then matches and sends
 * messages without holding it.
 */
#include "platform/controls/Accelerator.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/controls/Menu.h"

namespace {

std::mutex g_acceleratorMutex;
std::map<std::uintptr_t, std::vector<ACCEL>> g_tables;
// A handle is a counter value, not a pointer. The counter rises by 4 before use, so the first
// table gets 0x7004.
std::uintptr_t g_next = 0x7000;

// Tables are small; anything beyond this is a corrupt count.
constexpr int kMaxEntries = 32767;

bool ItemDisabled(HMENU menu, UINT id) {
  if (!menu) return false;
  // GetMenuState answers -1 when the menu has no such command. All its bits are set, so without
  // the separate test such a command would look disabled.
  const UINT state = GetMenuState(menu, id, MF_BYCOMMAND);
  return state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED));
}

}  // namespace

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
  if (!entries || count <= 0 || count > kMaxEntries) return nullptr;
  std::lock_guard lock(g_acceleratorMutex);
  g_next += 4;
  // Only the documented flag bits are kept.
  std::vector<ACCEL> table(entries, entries + count);
  for (ACCEL& a : table) a.fVirt &= FVIRTKEY | FNOINVERT | FSHIFT | FCONTROL | FALT;
  g_tables[g_next] = std::move(table);
  return reinterpret_cast<HACCEL>(g_next);
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  std::lock_guard lock(g_acceleratorMutex);
  return g_tables.erase(reinterpret_cast<std::uintptr_t>(table)) ? TRUE : FALSE;
}

int CopyAcceleratorTable(HACCEL table, ACCEL* entries, int count) {
  std::lock_guard lock(g_acceleratorMutex);
  auto it = g_tables.find(reinterpret_cast<std::uintptr_t>(table));
  if (it == g_tables.end()) return 0;
  const int n = static_cast<int>(it->second.size());
  if (!entries) return n;
  // The count is held between 0 and the table's size: 10 asked of a table of 3 copies 3, and a
  // negative count copies none.
  const int copied = std::max(0, std::min(count, n));
  for (int i = 0; i < copied; ++i) entries[i] = it->second[static_cast<size_t>(i)];
  return copied;
}

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name) {
  const AcceleratorTemplate* t = FindAcceleratorTemplate(ResourceName(name), instance);
  if (!t || t->entries.empty()) return nullptr;
  return CreateAcceleratorTable(t->entries.data(), static_cast<int>(t->entries.size()));
}

int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg) {
  if (!hwnd || !msg) return 0;
  const UINT m = msg->message;
  const bool keyDown = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
  const bool character = m == WM_CHAR || m == WM_SYSCHAR;
  if (!keyDown && !character) return 0;
  std::vector<ACCEL> entries;
  {
    std::lock_guard lock(g_acceleratorMutex);
    auto it = g_tables.find(reinterpret_cast<std::uintptr_t>(table));
    if (it == g_tables.end()) return 0;
    // The handlers run by SendMessage below may create or destroy tables. The mutex is not
    // recursive, so holding it that long would deadlock.
    entries = it->second;
  }
  const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  const bool alt = m == WM_SYSKEYDOWN || m == WM_SYSCHAR || GetKeyState(VK_MENU) < 0;
  for (const ACCEL& a : entries) {
    if (a.fVirt & FVIRTKEY) {
      // Virtual keys match the key and exactly the modifiers held.
      if (!keyDown || a.key != static_cast<WORD>(msg->wParam)) continue;
      if (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != ctrl ||
          ((a.fVirt & FALT) != 0) != alt)
        continue;
    } else {
      // Characters match the character; Alt only with FALT.
      if (!character || a.key != static_cast<WORD>(msg->wParam & 0xFFFF)) continue;
      // Shift and Ctrl are not compared here, since the character already reflects them.
      if (((a.fVirt & FALT) != 0) != alt) continue;
    }
    HMENU menu = GetMenu(hwnd);
    // Sent before the item is tested, so that the window can bring its menu's states up to date
    // first.
    if (menu) SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    if (!ItemDisabled(menu, a.cmd)) SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return 1;
  }
  return 0;
}
