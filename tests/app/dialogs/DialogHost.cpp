/*
 * Starts one offscreen Qt host for the whole test program and gives each test its own parent
 * window. The global environment brings up Qt, the standard controls and the parent's window class
 * before the first test, and the fixture relies on that class when it creates its window. Child
 * controls are made under that window and go with it in TearDown.
 */
#include "DialogHost.h"

#include <cstdlib>
#include <vector>

#include "platform/controls/Controls.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"
#include "platform/window/Window.h"

namespace {
class HostEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The zero keeps a platform that is already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "app_dialogs_tests";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(StartQtHost(argc, argv));
    RegisterStandardControls();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
    wc.lpszClassName = "DialogTestParent";
    RegisterClass(&wc);
  }
  void TearDown() override { StopQtHost(); }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new HostEnvironment);
}  // namespace

void DialogHostTest::SetUp() {
  parent = CreateWindowEx(WS_EX_APPWINDOW, "DialogTestParent", "Dialogs", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                          50, 50, 400, 300, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
}

void DialogHostTest::TearDown() {
  DestroyWindow(parent);
}

HWND DialogHostTest::CreateControl(const char* cls, DWORD style, int x, int y, int cx, int cy, int id) {
  return CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

std::string DialogHostTest::ComboText(HWND combo, int index) {
  LRESULT length = SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  // CB_ERR is negative, so an index without an item ends here instead of sizing a buffer.
  if (length < 0) return "<none>";
  std::vector<char> buffer(static_cast<size_t>(length) + 1);
  SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
  return buffer.data();
}
