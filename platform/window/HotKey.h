// System-wide hot keys. RegisterHotKey ties a key combination to a window and
// an identifier; when the combination is pressed anywhere on the desktop, the
// window gets WM_HOTKEY with the identifier in wParam and the modifiers and
// the virtual key in lParam. The window system host supplies the grab; with
// no host able to grab keys (offscreen, a desktop without X), every
// registration fails as it fails for a combination another program holds.
#pragma once

#include "platform/window/Window.h"

constexpr UINT MOD_ALT = 0x0001;
constexpr UINT MOD_CONTROL = 0x0002;
constexpr UINT MOD_SHIFT = 0x0004;
constexpr UINT MOD_WIN = 0x0008;
constexpr UINT MOD_NOREPEAT = 0x4000;

// False when the window is not valid, the window already has that identifier,
// the combination is registered already, or the host cannot grab it.
BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT virtualKey);
// False when the window has no hot key of that identifier.
BOOL UnregisterHotKey(HWND hwnd, int id);

// The host's side: grabs and releases one combination (modifiers MOD_ALT ..
// MOD_WIN, a virtual key). Grab fails when the combination cannot be had.
class IHotKeyBackend {
 public:
  virtual ~IHotKeyBackend() = default;
  virtual bool Grab(UINT modifiers, UINT virtualKey) = 0;
  virtual void Release(UINT modifiers, UINT virtualKey) = 0;
};

// Installs the host's grab (null: none, every registration fails). Hot keys
// registered before a change stay registered in the table but are not moved.
void SetHotKeyBackend(IHotKeyBackend* backend);
IHotKeyBackend* GetHotKeyBackend();
// The host reports a grabbed combination pressed (on the window's thread):
// posts WM_HOTKEY to the window that registered it. False when none did.
bool NotifyHotKeyPressed(UINT modifiers, UINT virtualKey);
// The number of registered hot keys (for tests and diagnostics).
int RegisteredHotKeyCount();
