// The screen the program's windows are on, for the host that knows it.
#pragma once

#include "platform/base/Types.h"

// The screen as the host finds it (1280 x 1024 until a host says otherwise):
// the desktop window's rectangle, the screen metrics, the size of a
// maximised window and the first size of a main window the program does not
// size itself.
void SetScreenRect(const RECT& screen);
