// What the DMX editor tests share: the Qt host, draining the queue, window
// texts, and acting on a modal dialog once it runs.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "platform/controls/Controls.h"
#include "platform/framework/Dialog.h"
#include "platform/qt/QtHost.h"
#include "platform/window/Window.h"

namespace dmxui_test {

class HostEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "dmx_ui_tests";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(StartQtHost(argc, argv));
    RegisterStandardControls();
  }
  void TearDown() override { StopQtHost(); }
};
inline const auto* const g_env = ::testing::AddGlobalTestEnvironment(new HostEnvironment);

inline void Pump() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

inline std::string Text(HWND hwnd) {
  char buffer[4096] = {};
  ::GetWindowText(hwnd, buffer, static_cast<int>(sizeof buffer));
  return buffer;
}

// Runs act once on the next modal dialog or sheet, when its queue is empty.
class DialogScript {
 public:
  explicit DialogScript(std::function<void(HWND)> act) : m_act(std::move(act)) {
    m_previous = SetModalIdleHook([this](CWnd* dialog) {
      SetModalIdleHook(nullptr);
      m_ran = true;
      m_act(dialog->m_hWnd);
    });
  }
  ~DialogScript() { SetModalIdleHook(m_previous); }
  DialogScript(const DialogScript&) = delete;
  DialogScript& operator=(const DialogScript&) = delete;
  bool Ran() const { return m_ran; }

 private:
  std::function<void(HWND)> m_act;
  ModalIdleHook m_previous;
  bool m_ran = false;
};

}  // namespace dmxui_test
