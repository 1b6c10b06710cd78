// The content check of a flash file by its name: the layout its file type
// (or, for the IR dataset and the translation settings, its whole name)
// gives it. Files of other names have no known layout and always pass. Used
// where a file enters the project from disk and before a view shows one.
#pragma once

#include <cstddef>

#include "platform/base/String.h"
#include "platform/base/Types.h"

// The kind of file the name gives, for messages ("page", "font list" ...);
// null for a name without a known layout.
const char* FlashFileKindName(const char* name);

// True when the data holds as its kind's layout says; problem says what is
// wrong otherwise, in one line without the file's name.
bool CheckFlashFileData(const char* name, const BYTE* data, size_t size, CString* problem);
