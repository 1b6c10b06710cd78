// The debugger output stream. Text goes to stderr when KESTRUNE_DEBUG is set
// in the environment (or a sink is installed, as tests do); otherwise nowhere.
#pragma once

#include <functional>

#include "platform/base/String.h"

void OutputDebugString(const char* text);
void SetDebugOutputSink(std::function<void(const char*)> sink);  // empty: back to the default
bool IsDebugOutputEnabled();

template <class... Args>
void TRACE(const char* format, const Args&... args) {
  if (IsDebugOutputEnabled()) OutputDebugString(CString::Formatted(format, args...));
}
