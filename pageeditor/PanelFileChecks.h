// Whole-file checks of the touch panel's page, bitmap, font and font-list
// files, made before a file from disk or from the project is shown or taken
// in. Each walks the file as its format lays it out and says what is wrong
// in one line (without the file's name, which the caller adds); true when
// every length, count and code holds and the data ends where the format
// ends.
#pragma once

#include <cstddef>

#include "platform/base/String.h"
#include "platform/base/Types.h"

bool CheckPageFile(const BYTE* data, size_t size, CString* problem);
bool CheckPanelBitmapFile(const BYTE* data, size_t size, CString* problem);
bool CheckPanelFontFile(const BYTE* data, size_t size, CString* problem);
bool CheckFontListFile(const BYTE* data, size_t size, CString* problem);
