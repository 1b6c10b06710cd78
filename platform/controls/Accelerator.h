// Accelerator tables: ACCEL records (the layout in Resources.h, stored in the
// profile by the shortcut manager) turned into WM_COMMAND by
// TranslateAccelerator.
#pragma once

// Resources.h first: it holds ACCEL and declares MAKEINTRESOURCE as a function.
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// Copies up to count entries; with entries null answers the number of entries.
int CopyAcceleratorTable(HACCEL table, ACCEL* entries, int count);
// A table made from the resource tables' accelerator resource (null when there is none).
HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
// For a key message that matches an entry, sends WM_COMMAND (high word 1) to
// the window and answers TRUE. A command whose item in the window's menu is
// disabled or grayed is not sent (the key is still taken).
int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg);
