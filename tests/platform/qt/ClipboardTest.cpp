/*
 * Drives the Windows clipboard and global-memory calls against Qt's clipboard, which plays the
 * other program in the text test. Data goes in as a global block made by Bytes and comes back
 * through Read, so size and content are compared together. Each exchange runs in the order open,
 * empty, set, close, and is opened again for reading. The fixture brings up the Qt host first,
 * while the plain memory test needs none.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstring>
#include <string>

#include "HostEnvironment.h"
#include "platform/qt/Clipboard.h"

namespace {

// The block is returned unlocked, ready to be handed to SetClipboardData, which owns it once it
// succeeds.
HGLOBAL Bytes(const void* data, size_t size) {
  HGLOBAL h = GlobalAlloc(GHND, size);
  std::memcpy(GlobalLock(h), data, size);
  GlobalUnlock(h);
  return h;
}

// The length comes from GlobalSize, not from a terminator, so embedded and trailing zeros are
// compared too.
std::string Read(HANDLE h) {
  auto* p = static_cast<const char*>(GlobalLock(static_cast<HGLOBAL>(h)));
  std::string s(p, GlobalSize(static_cast<HGLOBAL>(h)));
  GlobalUnlock(static_cast<HGLOBAL>(h));
  return s;
}

class Clipboard : public ::testing::Test {
 protected:
  void SetUp() override { EnsureQtHost(); }
};

TEST_F(Clipboard, TextGoesOutWithLinuxLineEndsAndComesBackAsWindowsText) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  // Slack after the terminator, as a block larger than its text has.
  const char text[] = "Caf\xe9\r\nline\0garbage";
  // The size passed is 19 bytes: 11 up to and including the first zero, 7 for "garbage" and 1 for
  // the literal's own terminator.
  ASSERT_NE(SetClipboardData(CF_TEXT, Bytes(text, sizeof text)), nullptr);
  ASSERT_TRUE(CloseClipboard());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("Caf\xc3\xa9\nline"));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE h = GetClipboardData(CF_TEXT);
  ASSERT_NE(h, nullptr);
  // Four bytes for "Caf\xe9", two for the line end, four for "line" and the zero make 11; the
  // slack is gone.
  EXPECT_EQ(Read(h), std::string("Caf\xe9\r\nline\0", 11));
  CloseClipboard();
  // Text another program put there arrives the same way.
  QGuiApplication::clipboard()->setText(QStringLiteral("a\nb"));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(Read(GetClipboardData(CF_TEXT)), std::string("a\r\nb\0", 5));
  CloseClipboard();
}

TEST_F(Clipboard, RegisteredFormatsKeepTheirExactBytes) {
  UINT binary = RegisterClipboardFormat("BinaryData");
  EXPECT_GE(binary, 0xC000u);
  // Names match without regard to case, and the first spelling is kept.
  EXPECT_EQ(RegisterClipboardFormat("binarydata"), binary);
  EXPECT_NE(RegisterClipboardFormat("Other"), binary);
  char name[32];
  EXPECT_EQ(GetClipboardFormatName(binary, name, sizeof name), 10);
  EXPECT_STREQ(name, "BinaryData");
  const BYTE data[5] = {0, 1, 0, 0xFF, 0};
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(binary, Bytes(data, sizeof data));
  CloseClipboard();
  EXPECT_TRUE(IsClipboardFormatAvailable(binary));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE h = GetClipboardData(binary);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(static_cast<HGLOBAL>(h)), 5u);
  EXPECT_EQ(Read(h), std::string(reinterpret_cast<const char*>(data), 5));
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  CloseClipboard();
}

TEST_F(Clipboard, OpeningRules) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(OpenClipboard(nullptr));  // already open
  EXPECT_EQ(SetClipboardData(CF_TEXT, Bytes("x", 2)), nullptr);  // not emptied first
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());
  EXPECT_FALSE(EmptyClipboard());  // not open
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
}

TEST(GlobalMemory, BlocksHaveTheirSizeAndRefuseHugeRequests) {
  HGLOBAL h = GlobalAlloc(GHND, 7);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 7u);
  auto* p = static_cast<BYTE*>(GlobalLock(h));
  for (int i = 0; i < 7; ++i) EXPECT_EQ(p[i], 0);
  // FALSE is the normal answer when the last lock is released.
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GlobalFree(h), nullptr);
  EXPECT_EQ(GlobalLock(h), nullptr);
  // GlobalFree returns null on success and the handle itself on failure, here because the block is
  // already freed.
  EXPECT_EQ(GlobalFree(h), h);
  EXPECT_EQ(GlobalAlloc(GHND, SIZE_T{1} << 40), nullptr);
}

}  // namespace
