// The toolkit's tests draw text and make windows: they run with the Qt host
// started once (offscreen) for the whole program.
#include "tests/uitoolkit/ToolkitHost.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/controls/Controls.h"
#include "platform/qt/QtHost.h"
#include "platform/window/WindowHost.h"

namespace {
class HostEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "uitoolkit_tests";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(StartQtHost(argc, argv));
    RegisterStandardControls();
  }
  void TearDown() override { StopQtHost(); }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new HostEnvironment);
}  // namespace

void DrainToolkitMessages() {
  MSG m;
  for (int round = 0; round < 3; ++round) {
    if (GetWindowHost()) GetWindowHost()->ProcessEvents(0);
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) continue;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
}
