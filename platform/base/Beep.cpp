/*
 * Sends a beep to the installed handler with its context, or else writes a bell character to
 * standard error if that is a terminal; TRUE comes back even when nothing sounded.
 */
#include "platform/base/Beep.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace {
std::atomic<BeepHandler> g_handler{nullptr};
std::atomic<void*> g_context{nullptr};
}  // namespace

BeepHandler SetBeepHandler(BeepHandler handler, void* context) {
  g_context.store(context);
  return g_handler.exchange(handler);
}

BOOL Beep(DWORD frequency, DWORD duration) {
  if (BeepHandler handler = g_handler.load()) {
    handler(frequency, duration, g_context.load());
    return TRUE;
  }
  if (isatty(STDERR_FILENO)) {
    std::fputc('\a', stderr);
    std::fflush(stderr);
  }
  return TRUE;
}
