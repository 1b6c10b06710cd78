/*
 * Checks how a program version gets from a binary resource to the text of the About box. Each test
 * registers resource bytes, constructs CVersionInfo to parse them, and compares its fields, its
 * validity flag or the text AboutVersionText builds from it. The last test runs the real modal
 * dialog, with an idle hook reading the controls and then closing it. The resource table outlives
 * a single test, so each one cleans up through a scoped guard.
 */
#include "DialogHost.h"
#include "app/dialogs/AboutDlg.h"
#include "app/dialogs/VersionInfo.h"
#include "platform/controls/Controls.h"
#include "platform/qt/QtHost.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"

namespace {

using AboutTest = DialogHostTest;

// The destructor also runs when a failed ASSERT leaves the test early, so the resource can't leak
// into later tests.
class VersionResource {
 public:
  ~VersionResource() { RemoveResource(kVersionResourceType, kVersionResourceId); }
};

TEST_F(AboutTest, TheVersionIsReadFromTheVersionResource) {
  VersionResource cleanup;
  struct Case {
    WORD major, minor, third, build;
  };
  // 65535 is the largest WORD, so a field read as signed 16-bit would fail here.
  const Case cases[] = {{1, 1, 0, 67}, {0, 1, 0, 1}, {65535, 2, 7, 65535}};
  for (const Case& c : cases) {
    AddVersionResource(c.major, c.minor, c.third, c.build);
    const CVersionInfo version;
    ASSERT_TRUE(version.IsValid());
    EXPECT_EQ(version.m_nMajor, c.major);
    EXPECT_EQ(version.m_nMinor, c.minor);
    EXPECT_EQ(version.m_nThird, c.third);
    EXPECT_EQ(version.m_nBuild, c.build);
  }
  AddVersionResource(1, 1, 0, 67);
  EXPECT_EQ(AboutVersionText(CVersionInfo()),
            CString("Version 1.1\r\nBuild 67\r\nToolkit version ") + QtRuntimeVersion());
}

TEST_F(AboutTest, AMissingOrBrokenResourceLeavesTheVersionUnread) {
  VersionResource cleanup;
  RemoveResource(kVersionResourceType, kVersionResourceId);
  EXPECT_FALSE(CVersionInfo().IsValid());
  EXPECT_EQ(AboutVersionText(CVersionInfo()), "");

  std::vector<BYTE> bytes = BuildVersionResource(1, 2, 3, 4);
  std::vector<BYTE> noValue = bytes;
  noValue[2] = noValue[3] = 0;  // the value's length
  AddBinaryResource(kVersionResourceType, kVersionResourceId, noValue);
  EXPECT_FALSE(CVersionInfo().IsValid());
  // Too short to hold the file version: nothing is read past its end.
  for (size_t length : {size_t{0}, size_t{5}, size_t{40}, size_t{55}}) {
    AddBinaryResource(kVersionResourceType, kVersionResourceId,
                      std::vector<BYTE>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)));
    EXPECT_FALSE(CVersionInfo().IsValid()) << length;
  }
  // The fixed block starts at byte 40, and its file version fills bytes 48 to 55, so 56 bytes are
  // just enough.
  AddBinaryResource(kVersionResourceType, kVersionResourceId,
                    std::vector<BYTE>(bytes.begin(), bytes.begin() + 56));
  EXPECT_TRUE(CVersionInfo().IsValid());
}

TEST_F(AboutTest, TheBoxShowsTheNameAndVersion) {
  VersionResource cleanup;
  AddVersionResource(1, 1, 0, 67);
  RegisterAboutResources();
  CAboutDlg about(CWnd::FromHandle(parent));
  CString caption, name, version;
  bool hasIcon = false;
  SetModalIdleHook([&](CWnd* d) {
    // Clearing the hook first keeps it from running again while IDOK closes the box.
    SetModalIdleHook(nullptr);
    hasIcon = ::SendMessage(::GetDlgItem(d->m_hWnd, IDC_ABOUT_ICON), STM_GETICON, 0, 0) != 0;
    caption = GetWindowTextString(d->m_hWnd);
    name = GetWindowTextString(::GetDlgItem(d->m_hWnd, IDC_ABOUT_NAME));
    version = GetWindowTextString(::GetDlgItem(d->m_hWnd, IDC_ABOUT_VERSION));
    d->SendMessage(WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(about.DoModal(), IDOK);
  EXPECT_TRUE(hasIcon) << "the program's emblem is shown";
  EXPECT_EQ(caption, "About Kestrune");
  EXPECT_EQ(name, "Varnet2(c) Flash File Loader");
  EXPECT_EQ(version, AboutVersionText(CVersionInfo()));
  EXPECT_EQ(version.Left(23), "Version 1.1\r\nBuild 67\r\n");
}

}  // namespace
