// Linked into every test program: a modal loop (a message box, a dialog, a
// sheet) that starts while its thread holds one of the platform's locks
// fails the case that runs, wherever the loop was started from.
#include <gtest/gtest.h>

#include "platform/base/HeldLocks.h"

namespace {

void FailTheCase(const char* what, int held) {
  ADD_FAILURE() << "a modal loop starts while its thread holds " << held << (held == 1 ? " lock" : " locks")
                << ": " << what;
}

const bool g_armed = (SetHeldLockHandler(&FailTheCase), true);

}  // namespace
