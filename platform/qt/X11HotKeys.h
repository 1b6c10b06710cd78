// The X11 grab behind RegisterHotKey: each registered combination is a
// passive key grab on the root window through the X connection Qt already
// has (xcb); a grabbed press becomes WM_HOTKEY. Installed by the Qt host when
// it runs on X; elsewhere (offscreen, Wayland without X) nothing is
// installed and registrations fail.
#pragma once

#include "platform/base/Types.h"

// The X keysym of a virtual-key code as hot keys store them; 0 for codes
// that have none (mouse buttons, the modifier keys themselves, unknowns).
unsigned KeysymForVirtualKey(UINT virtualKey);
// The X modifier mask (Shift, Control, Mod1, Mod4) of hot-key modifiers
// (MOD_ALT, MOD_CONTROL, MOD_SHIFT, MOD_WIN), and back.
unsigned X11ModifierMask(UINT modifiers);
UINT HotKeyModifiersOfX11State(unsigned state);

// Installs the X backend when the host runs on X; false (nothing installed) otherwise.
bool InstallX11HotKeys();
void RemoveX11HotKeys();
