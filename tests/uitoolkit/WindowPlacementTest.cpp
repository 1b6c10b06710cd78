/*
 * Checks that a window's position and show state survive being packed into a 48-byte value, stored
 * in the profile under "Settings" and restored to another window. One test exercises Pack and
 * Unpack alone; the others go through the profile, reading the raw bytes back or planting a value
 * for a restore to read. The fixture supplies a real frame to save from, and the base fixture's
 * set-up and tear-down enclose its lifetime. Restoring also settles which show command the caller
 * should use, so the tests look at m_wp.showCmd as well as at the rectangle.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/framework/Wnd.h"
#include "tests/support/ProfileFixture.h"
#include "uitoolkit/core/ProfileStore.h"
#include "uitoolkit/core/WindowPlacement.h"

namespace {

class WindowPlacementTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    ASSERT_TRUE(m_frame.CreateEx(0, "Static", "Frame", WS_OVERLAPPEDWINDOW, 40, 30, 300, 200, nullptr, nullptr));
  }
  void TearDown() override {
    // The handle test covers a failed CreateEx: googletest still runs TearDown after a fatal
    // failure in SetUp.
    if (m_frame.m_hWnd) m_frame.DestroyWindow();
    ProfileTest::TearDown();
  }
  // Returns the raw bytes of an entry, or an empty vector when the read fails, which is how the
  // tests tell that nothing was written.
  std::vector<BYTE> Stored(const char* entry = "Window Position") {
    CKTProfileStore store(HKEY_CURRENT_USER);
    BYTE* data = nullptr;
    UINT bytes = 0;
    if (!store.GetProfileBinary("Settings", entry, &data, &bytes)) return {};
    // The buffer now belongs to this function, so it is held here before the copy that could
    // throw.
    std::unique_ptr<BYTE[]> owned(data);
    return std::vector<BYTE>(data, data + bytes);
  }
  CWnd m_frame;
};

TEST_F(WindowPlacementTest, ValueLayoutIsFortyEightLittleEndianBytes) {
  WINDOWPLACEMENT wp;
  wp.flags = 2;
  wp.showCmd = SW_SHOWMAXIMIZED;
  wp.ptMinPosition = POINT{-1, 2};
  wp.ptMaxPosition = POINT{3, 4};
  wp.rcNormalPosition = RECT{10, 20, 310, 220};
  BYTE out[CKTWindowPlacement::kValueSize];
  CKTWindowPlacement::Pack(wp, out);
  // Four zero bytes come first, then the 44-byte placement, each field low byte first. The length
  // 44 is at offset 4, flags at 8 and showCmd at 12. Negative coordinates are two's complement, so
  // -1 is four 0xFF bytes, and right = 310 = 0x136 gives 0x36, 1.
  const BYTE expected[48] = {0, 0, 0, 0, 44, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0,
                             3, 0, 0, 0, 4, 0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0, 0x36, 1, 0, 0, 220, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(out, expected, 48));
  WINDOWPLACEMENT back;
  CKTWindowPlacement::Unpack(out, &back);
  EXPECT_EQ(back.length, 44U);
  EXPECT_EQ(back.ptMinPosition.x, -1);
  EXPECT_EQ(back.rcNormalPosition.right, 310);
  EXPECT_EQ(back.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
}

TEST_F(WindowPlacementTest, MinimisedComesBackNormalAndMaximisedKeepsItsNormalRect) {
  CKTWindowPlacement placement;
  EXPECT_EQ(placement.m_wp.showCmd, static_cast<UINT>(SW_SHOW));
  // Nothing stored yet: the frame shows itself where it chose.
  EXPECT_FALSE(placement.RestoreWindowPlacement(&m_frame));
  EXPECT_EQ(placement.m_wp.showCmd, static_cast<UINT>(SW_SHOW));

  ShowWindow(m_frame.m_hWnd, SW_MINIMIZE);
  ASSERT_TRUE(placement.SaveWindowPlacement(&m_frame));
  std::vector<BYTE> value = Stored();
  ASSERT_EQ(value.size(), 48U);
  // Offset 12 is the low byte of showCmd. The default entry turns a minimised state into normal on
  // saving.
  EXPECT_EQ(value[12], SW_SHOWNORMAL);

  ShowWindow(m_frame.m_hWnd, SW_SHOWNORMAL);
  ShowWindow(m_frame.m_hWnd, SW_SHOWMAXIMIZED);
  ASSERT_TRUE(placement.SaveWindowPlacement(&m_frame));
  value = Stored();
  EXPECT_EQ(value[12], SW_SHOWMAXIMIZED);

  // A new frame takes it over.
  CWnd next;
  ASSERT_TRUE(next.CreateEx(0, "Static", "Next", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
  CKTWindowPlacement restored;
  ASSERT_TRUE(restored.RestoreWindowPlacement(&next));
  EXPECT_EQ(restored.m_wp.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
  EXPECT_EQ(restored.m_wp.rcNormalPosition.left, 40);
  EXPECT_EQ(restored.m_wp.rcNormalPosition.top, 30);
  // The frame was made at 40, 30 with size 300 by 200, so its normal rectangle ends at 340, 230
  // even though it was saved while maximised.
  EXPECT_EQ(restored.m_wp.rcNormalPosition.right, 340);
  EXPECT_EQ(restored.m_wp.rcNormalPosition.bottom, 230);
  WINDOWPLACEMENT now;
  GetWindowPlacement(next.m_hWnd, &now);
  EXPECT_EQ(now.rcNormalPosition.left, 40);
  EXPECT_EQ(now.rcNormalPosition.bottom, 230);
  next.DestroyWindow();
}

TEST_F(WindowPlacementTest, NamedEntriesAndBadValues) {
  CKTWindowPlacement placement;
  ShowWindow(m_frame.m_hWnd, SW_MINIMIZE);
  ASSERT_TRUE(placement.SaveWindowPlacement(&m_frame, "Other"));
  const std::vector<BYTE> other = Stored("Other");
  ASSERT_EQ(other.size(), 48U);
  EXPECT_EQ(other[12], SW_SHOWMINIMIZED);  // a named entry keeps the state as it is
  // Saving under a name leaves the default entry unwritten.
  EXPECT_TRUE(Stored().empty());

  CKTProfileStore store(HKEY_CURRENT_USER);
  // Four bytes short of the full value: the restore must refuse it and leave showCmd at its
  // initial SW_SHOW.
  const BYTE shortValue[44] = {};
  store.WriteProfileBinary("Settings", "Window Position", shortValue, sizeof shortValue);
  CKTWindowPlacement fresh;
  EXPECT_FALSE(fresh.RestoreWindowPlacement(&m_frame));
  EXPECT_EQ(fresh.m_wp.showCmd, static_cast<UINT>(SW_SHOW));

  // A CWnd that never had a window created: saving and restoring both report failure.
  CWnd gone;
  EXPECT_FALSE(fresh.SaveWindowPlacement(&gone));
  EXPECT_FALSE(fresh.RestoreWindowPlacement(&gone));
  EXPECT_FALSE(fresh.SaveWindowPlacement(nullptr));
}

TEST_F(WindowPlacementTest, AStoredCommandThatShowsNoWindowComesBackNormal) {
  struct Case {
    UINT stored;
    UINT restored;
  };
  // Commands that would hide or minimise the frame, and numbers above SW_SHOWDEFAULT (10), come
  // back as SW_SHOWNORMAL; the rest pass unchanged. The last two values are negative once cast to
  // int, so they also probe a signed range check.
  const Case cases[] = {
      {SW_HIDE, SW_SHOWNORMAL},
      {SW_SHOWNORMAL, SW_SHOWNORMAL},
      {SW_SHOWMINIMIZED, SW_SHOWNORMAL},
      {SW_SHOWMAXIMIZED, SW_SHOWMAXIMIZED},
      {SW_SHOWNOACTIVATE, SW_SHOWNOACTIVATE},
      {SW_SHOW, SW_SHOW},
      {SW_MINIMIZE, SW_SHOWNORMAL},
      {SW_SHOWMINNOACTIVE, SW_SHOWNORMAL},
      {SW_SHOWNA, SW_SHOWNA},
      {SW_RESTORE, SW_RESTORE},
      {SW_SHOWDEFAULT, SW_SHOWDEFAULT},
      {11, SW_SHOWNORMAL},  // SW_FORCEMINIMIZE
      {12, SW_SHOWNORMAL},
      {0x80000000U, SW_SHOWNORMAL},
      {0xFFFFFFFFU, SW_SHOWNORMAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    WINDOWPLACEMENT wp{};
    wp.showCmd = c.stored;
    wp.rcNormalPosition = RECT{50, 60, 450, 360};
    BYTE value[CKTWindowPlacement::kValueSize];
    CKTWindowPlacement::Pack(wp, value);
    CKTProfileStore(HKEY_CURRENT_USER).WriteProfileBinary("Settings", "Window Position", value, sizeof value);
    // As the main frame starts: made hidden, restored, then shown with the record's command.
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, "Static", "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
    CKTWindowPlacement placement;
    ASSERT_TRUE(placement.RestoreWindowPlacement(&frame));
    EXPECT_EQ(placement.m_wp.showCmd, c.restored);
    ShowWindow(frame.m_hWnd, static_cast<int>(placement.m_wp.showCmd));
    EXPECT_TRUE(IsWindowVisible(frame.m_hWnd));
    EXPECT_FALSE(IsIconic(frame.m_hWnd));
    // Only the stored maximised command may leave the frame zoomed.
    EXPECT_EQ(IsZoomed(frame.m_hWnd) != FALSE, c.stored == SW_SHOWMAXIMIZED);
    frame.DestroyWindow();
  }
}

}  // namespace
