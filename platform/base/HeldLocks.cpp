/*
 * Reports a modal loop that starts under held locks to the installed handler, or else to stderr,
 * where AbortOnBreach decides whether the program ends.
 */
#include "platform/base/HeldLocks.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<HeldLockHandler> g_heldLockHandler{nullptr};

bool AbortOnBreach() {
#ifndef NDEBUG
  return true;
#else
  // Read afresh on each call; only exactly "abort" counts.
  const char* mode = std::getenv("KESTRUNE_LOCK_CHECK");
  return mode && std::strcmp(mode, "abort") == 0;
#endif
}

}  // namespace

bool EndProgramOnModalBreach() { return AbortOnBreach(); }

HeldLockHandler SetHeldLockHandler(HeldLockHandler handler) { return g_heldLockHandler.exchange(handler); }

bool CheckNoLockHeldForModal(const char* what) {
  const int held = HeldLockCount();
  if (held <= 0) return true;
  // One load serves both test and call, so a concurrent reset cannot null the pointer between
  // them.
  if (HeldLockHandler handler = g_heldLockHandler.load()) {
    handler(what ? what : "", held);
    return false;
  }
  std::fprintf(stderr, "Kestrune: a modal window opens while its thread holds %d lock%s: %s\n", held,
               held == 1 ? "" : "s", what ? what : "");
  std::fflush(stderr);
  if (AbortOnBreach()) std::abort();
  return false;
}
