// What the window manager may do with a framed top-level window, told on X
// in the Motif hints' function field. Qt writes that field itself from the
// window flags, and always with resizing allowed: a dialog of one size then
// tells the window manager that it may be sized. The host writes it after Qt,
// from the window's style.
#pragma once

#include <QWidget>

#include "platform/base/Types.h"

// Replaces the function field of the window's Motif hints with what the
// window manager may do: moving always, the rest as told (its decorations,
// as Qt chose them, stay). Nothing when the host does not run on X or the
// window has no X window yet.
void TellWindowManagerFunctions(QWidget* window, bool sizing, bool minimising, bool maximising, bool closing);
