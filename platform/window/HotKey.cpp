/*
 * Ties key combinations to windows in a table that shares one lock with the backend pointer.
 * Registering checks the table, grabs through the backend and only then adds the entry. A reported
 * press is matched against the table and posted to the owning window.
 */
#include "platform/window/HotKey.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

constexpr UINT kModifierMask = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;

struct Registration {
  HWND hwnd;
  int id;
  UINT modifiers;  // MOD_ALT .. MOD_WIN only
  UINT virtualKey;
};

std::mutex g_lock;
std::vector<Registration> g_hotKeys;
IHotKeyBackend* g_backend = nullptr;

}  // namespace

void SetHotKeyBackend(IHotKeyBackend* backend) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_backend = backend;
}

IHotKeyBackend* GetHotKeyBackend() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_backend;
}

BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT virtualKey) {
  if (!hwnd || !IsWindow(hwnd) || virtualKey == 0 || virtualKey > 0xFF) return FALSE;
  // Other flags are dropped: 0x4002 becomes 0x0002, so MOD_NOREPEAT does not make a combination
  // distinct.
  const UINT mods = modifiers & kModifierMask;
  std::lock_guard<std::mutex> guard(g_lock);
  for (const Registration& r : g_hotKeys) {
    if (r.hwnd == hwnd && r.id == id) return FALSE;
    if (r.modifiers == mods && r.virtualKey == virtualKey) return FALSE;
  }
  // Grabbing last means a refused registration leaves nothing to release. The backend runs under
  // g_lock, which is not recursive, so it must not call back into these functions.
  if (!g_backend || !g_backend->Grab(mods, virtualKey)) return FALSE;
  // A combination is reported once per press; held keys repeat nothing.
  g_hotKeys.push_back({hwnd, id, mods, virtualKey});
  return TRUE;
}

BOOL UnregisterHotKey(HWND hwnd, int id) {
  std::lock_guard<std::mutex> guard(g_lock);
  auto it = std::find_if(g_hotKeys.begin(), g_hotKeys.end(),
                         [&](const Registration& r) { return r.hwnd == hwnd && r.id == id; });
  if (it == g_hotKeys.end()) return FALSE;
  if (g_backend) g_backend->Release(it->modifiers, it->virtualKey);
  g_hotKeys.erase(it);
  return TRUE;
}

bool NotifyHotKeyPressed(UINT modifiers, UINT virtualKey) {
  HWND hwnd = nullptr;
  int id = 0;
  const UINT mods = modifiers & kModifierMask;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    for (const Registration& r : g_hotKeys) {
      if (r.modifiers == mods && r.virtualKey == virtualKey) {
        hwnd = r.hwnd;
        id = r.id;
        break;
      }
    }
  }
  // The window may have been destroyed while its entry stayed in the table.
  if (!hwnd || !IsWindow(hwnd)) return false;
  // Posted after the lock is given up. Control with key 0x4B gives lParam 0x004B0002.
  return PostMessage(hwnd, WM_HOTKEY, static_cast<WPARAM>(id), MAKELPARAM(mods, virtualKey)) != FALSE;
}

int RegisteredHotKeyCount() {
  std::lock_guard<std::mutex> guard(g_lock);
  return static_cast<int>(g_hotKeys.size());
}
