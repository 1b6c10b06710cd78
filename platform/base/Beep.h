// Beep(frequency, duration) as a service: the window layer installs one that
// sounds; tests install one that records. Without one, a terminal bell is
// written when standard error is a terminal.
#pragma once

#include "platform/base/Types.h"

using BeepHandler = void (*)(DWORD frequency, DWORD duration, void* context);

// Installs the handler (null restores the default); returns the previous one.
BeepHandler SetBeepHandler(BeepHandler handler, void* context = nullptr);
BOOL Beep(DWORD frequency, DWORD duration);
