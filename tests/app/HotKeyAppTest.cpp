// The program's global hot keys: registered on the main window from the
// profile at start, taken away while the options sheet is open, released
// when the main window goes; a press reaches the main frame's handler.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "AppFixture.h"
#include "platform/window/HotKey.h"

namespace {

class FakeGrab : public IHotKeyBackend {
 public:
  bool Grab(UINT modifiers, UINT virtualKey) override {
    if (virtualKey == refusedKey) return false;
    held.emplace_back(modifiers, virtualKey);
    return true;
  }
  void Release(UINT modifiers, UINT virtualKey) override {
    std::erase(held, std::make_pair(modifiers, virtualKey));
  }
  UINT refusedKey = 0;
  std::vector<std::pair<UINT, UINT>> held;
};

class HotKeyAppTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    previous = GetHotKeyBackend();
    SetHotKeyBackend(&grab);
  }
  void TearDown() override {
    AppTest::TearDown();
    SetHotKeyBackend(previous);
  }
  FakeGrab grab;
  IHotKeyBackend* previous = nullptr;
};

TEST_F(HotKeyAppTest, StoredHotKeysLiveWithTheMainWindow) {
  SetInt("Hotkeys", "ViewText", (6 << 16) | 0x74);   // Ctrl+Shift+F5
  SetInt("Hotkeys", "ViewHex", (1 << 16) | 'H');     // Alt+H, held by another program
  SetInt("Hotkeys", "ZoomX2", (2 << 16) | 'Z');      // Ctrl+Z
  grab.refusedKey = 'H';
  ASSERT_TRUE(Start());
  EXPECT_EQ(RegisteredHotKeyCount(), 2) << "the refused one is skipped, the others registered";
  EXPECT_EQ(m_app->Options().GetViewIndex(), 1);
  // A press of Ctrl+Shift+F5: the frame's handler issues the text view.
  ASSERT_TRUE(NotifyHotKeyPressed(MOD_CONTROL | MOD_SHIFT, 0x74));
  PumpFor(100);
  EXPECT_EQ(m_app->Options().GetViewIndex(), 2);
  EXPECT_EQ(Stop(), 0);
  EXPECT_EQ(RegisteredHotKeyCount(), 0) << "released at exit";
  EXPECT_TRUE(grab.held.empty());
}

TEST_F(HotKeyAppTest, AnEmptySectionRegistersNothing) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(RegisteredHotKeyCount(), 0);
  EXPECT_TRUE(grab.held.empty());
  EXPECT_EQ(Stop(), 0);
}

}  // namespace
