// Whole-file checks of the DMX scene index, scene data, scene-name and dimmer
// files, made before a file from disk or from the project is shown or taken
// in. Each says what is wrong in one line (the caller names the file); true
// when every length, count, offset and code holds and nothing is left over
// where the format ends.
#pragma once

#include <cstddef>

#include "platform/base/String.h"
#include "platform/base/Types.h"

bool CheckSceneIndexFile(const BYTE* data, size_t size, CString* problem);
bool CheckSceneDataFile(const BYTE* data, size_t size, CString* problem);
bool CheckSceneNamesFile(const BYTE* data, size_t size, CString* problem);
bool CheckDimmerFile(const BYTE* data, size_t size, CString* problem);
