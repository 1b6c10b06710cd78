/*
 * Starts the Qt host on first demand, keeps the outcome for later calls, and has gtest stop it
 * after the last test.
 */
#include "HostEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/qt/QtHost.h"

namespace {
// Stops the host before the program's exit handlers run.
class HostEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { StopQtHost(); }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new HostEnvironment);
}  // namespace

void EnsureQtHost() {
  static bool started = [] {
    // The final 0 keeps a platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "platform_qt_tests";
    static char* argv[] = {name, nullptr};
    return StartQtHost(argc, argv);
  }();
  ASSERT_TRUE(started);
}
