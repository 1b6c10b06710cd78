// The main window's resources: the menu and accelerators of the document
// template (128), the toolbars "Main" (128), "Panel" (147) and "Controls"
// (292) with their images, the project bar's tab images (130), the status
// pane strings and the commands' prompts and tool tips.
#pragma once

#include "platform/base/Types.h"

constexpr UINT IDR_MAINFRAME_MENU = 128;

// Registers them once; later calls do nothing.
void RegisterMainFrameResources();
