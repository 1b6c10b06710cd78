// The framework's own prompts: the program's string table wins, else the
// built-in text.
#pragma once

#include "platform/base/String.h"

CString AfxFrameworkString(UINT id);
// The prompt with %1 (and %2) replaced.
CString AfxFormatFrameworkString(UINT id, const char* arg1, const char* arg2 = nullptr);
// Replaces %1 and %2 in a text.
CString AfxFormatString2(const char* format, const char* arg1, const char* arg2);
