/*
 * Gives window tests one shared Qt host, started by the first TestParent and stopped by the gtest
 * environment after the last test. Each TestParent opens a popup window for controls and destroys
 * it again. DrainMessages delivers what those windows have posted.
 */
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/controls/Controls.h"
#include "platform/qt/QtHost.h"
#include "platform/window/WindowHost.h"

namespace {
class HostEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { StopQtHost(); }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new HostEnvironment);
}  // namespace

void EnsureUiHost() {
  static bool started = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Static, because a Qt application object keeps referring to argc and argv for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "pageeditor_ui_tests";
    static char* argv[] = {name, nullptr};
    const bool ok = StartQtHost(argc, argv);
    RegisterStandardControls();
    return ok;
  }();
  ASSERT_TRUE(started);
}

void DrainMessages() {
  MSG m;
  // Handling one message can queue another, hence several rounds.
  for (int round = 0; round < 3; ++round) {
    if (GetWindowHost()) GetWindowHost()->ProcessEvents(0);
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) continue;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
}

TestParent::TestParent(int width, int height) {
  EnsureUiHost();
  CreateEx(0, AfxWndClassName(), "test", WS_POPUP | WS_VISIBLE, 50, 50, width, height, nullptr, nullptr);
}

TestParent::~TestParent() {
  if (m_hWnd) DestroyWindow();
}
