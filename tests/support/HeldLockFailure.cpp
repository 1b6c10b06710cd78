// Linked into every test program: a modal loop (a message box, a dialog, a
// sheet) that starts while its thread holds one of the platform's locks, or
// on a thread other than the user-interface thread, fails the case that
// runs, wherever the loop was started from.
#include <gtest/gtest.h>

#include "platform/base/HeldLocks.h"
#include "platform/base/MessageBox.h"

namespace {

void FailTheCase(const char* what, int held) {
  ADD_FAILURE() << "a modal loop starts while its thread holds " << held << (held == 1 ? " lock" : " locks")
                << ": " << what;
}

void FailTheCaseOnThread(const char* what) {
  ADD_FAILURE() << "a modal loop starts on a thread other than the user-interface thread: " << what;
}

const bool g_armed = (SetHeldLockHandler(&FailTheCase), SetModalThreadHandler(&FailTheCaseOnThread), true);

}  // namespace
