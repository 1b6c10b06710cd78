/*
 * Checks how the bitmap files of a device are counted, named and loaded as device bitmaps. Each
 * test fills a project in memory, which the static CTPBitmap calls reach through the scope object
 * in the fixture. An index counts the device's bitmap files in project order, and the tests hold
 * the count, the name and the picture to that same numbering. Loaded pictures are turned back into
 * rows of text, so they can be compared with the rows they were built from.
 */
#include <gtest/gtest.h>

#include "GraphicsFixtures.h"
#include "pageeditor/TPBitmap.h"

using graphics_test::Bytes;
using graphics_test::operator+;
using graphics_test::MemoryProject;
using graphics_test::PanelBitmap;

namespace {

// The bitmap's pixels as rows of '#' and '.', read back through the device bitmap.
std::vector<std::string> Pixels(HBITMAP bitmap) {
  BITMAP info{};
  GetObject(bitmap, sizeof info, &info);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  std::vector<std::string> rows;
  for (int y = 0; y < info.bmHeight; ++y) {
    std::string r;
    for (int x = 0; x < info.bmWidth; ++x) r += GetPixel(dc, x, y) == RGB(255, 255, 255) ? '#' : '.';
    rows.push_back(r);
  }
  // Takes the bitmap out of the DC before the DC goes. The bitmap itself still belongs to the
  // caller, who deletes it.
  SelectObject(dc, old);
  DeleteDC(dc);
  return rows;
}

// Members are destroyed in reverse order, so the scope ends before the project it points to. Keep
// project declared first.
class TPBitmapTest : public testing::Test {
 protected:
  MemoryProject project;
  CPanelProjectScope scope{&project};
};

TEST_F(TPBitmapTest, ADeviceWithOneBitmapFile) {
  const std::vector<std::string> picture = {"#..#.", ".##..", "....#"};
  project.Put(150, 1, "ONLYONE_BMP_", PanelBitmap(picture));
  EXPECT_EQ(1, CTPBitmap::CountBitmapFiles(150, 1));
  CString name;
  ASSERT_TRUE(CTPBitmap::GetBitmapFileName(150, 1, &name, 0));
  EXPECT_EQ(CString("ONLYONE_BMP_"), name);
  HBITMAP bitmap = nullptr;
  ASSERT_TRUE(CTPBitmap::LoadBitmap(150, 1, &bitmap, 0));
  EXPECT_EQ(picture, Pixels(bitmap));
  DeleteObject(bitmap);
  // With one file, index 0 is the whole range: 1 and -1 both fail.
  EXPECT_FALSE(CTPBitmap::GetBitmapFileName(150, 1, &name, 1));
  EXPECT_FALSE(CTPBitmap::LoadBitmap(150, 1, &bitmap, 1));
  EXPECT_FALSE(CTPBitmap::LoadBitmap(150, 1, &bitmap, -1));
}

TEST_F(TPBitmapTest, ADeviceThatIsNotInTheProject) {
  EXPECT_EQ(0, CTPBitmap::CountBitmapFiles(150, 9));
  CString name("kept");
  HBITMAP bitmap = nullptr;
  EXPECT_FALSE(CTPBitmap::GetBitmapFileName(150, 9, &name, 0));
  EXPECT_FALSE(CTPBitmap::LoadBitmap(150, 9, &bitmap, 0));
  // A failed call leaves the caller's name and handle as they were.
  EXPECT_EQ(CString("kept"), name);
  EXPECT_EQ(nullptr, bitmap);
  // A device that exists but holds no files counts 0, the same as a missing one.
  project.AddDevice(150, 9);
  EXPECT_EQ(0, CTPBitmap::CountBitmapFiles(150, 9));
}

// The font and data files take up no index, so FIRST___BMP_ is number 1 although it is the fourth
// file. It also follows SECOND__BMP_, because names are not sorted.
TEST_F(TPBitmapTest, OtherFilesAreSkippedAndTheOrderIsTheProjects) {
  project.Put(150, 1, "A_NAMES_DAT_", Bytes{1, 2, 3});
  project.Put(150, 1, "SECOND__BMP_", PanelBitmap({"##"}));
  project.Put(150, 1, "SMALLFNTFNT_", Bytes(20, 0));
  project.Put(150, 1, "FIRST___BMP_", PanelBitmap({".#", "#."}));
  EXPECT_EQ(2, CTPBitmap::CountBitmapFiles(150, 1));
  CString name;
  ASSERT_TRUE(CTPBitmap::GetBitmapFileName(150, 1, &name, 1));
  EXPECT_EQ(CString("FIRST___BMP_"), name);
  HBITMAP bitmap = nullptr;
  ASSERT_TRUE(CTPBitmap::LoadBitmap(150, 1, &bitmap, 1));
  EXPECT_EQ((std::vector<std::string>{".#", "#."}), Pixels(bitmap));
  DeleteObject(bitmap);
}

// A listed file that has not been read from the panel must not shift the
// pictures: the name at an index and the picture at that index belong to the same file.
TEST_F(TPBitmapTest, AFileWithoutDataDoesNotShiftThePicturesOfTheOthers) {
  // Empty bytes give a file with a name and no data. It still counts and keeps index 0, where
  // loading fails.
  project.Put(150, 1, "NOTREAD_BMP_", Bytes{});
  project.Put(150, 1, "LOADED__BMP_", PanelBitmap({"#.", ".."}));
  ASSERT_EQ(2, CTPBitmap::CountBitmapFiles(150, 1));
  HBITMAP bitmap = nullptr;
  EXPECT_FALSE(CTPBitmap::LoadBitmap(150, 1, &bitmap, 0));
  EXPECT_EQ(nullptr, bitmap);
  CString name;
  ASSERT_TRUE(CTPBitmap::GetBitmapFileName(150, 1, &name, 1));
  EXPECT_EQ(CString("LOADED__BMP_"), name);
  ASSERT_TRUE(CTPBitmap::LoadBitmap(150, 1, &bitmap, 1));
  EXPECT_EQ((std::vector<std::string>{"#.", ".."}), Pixels(bitmap));
  DeleteObject(bitmap);
}

TEST_F(TPBitmapTest, AMalformedBitmapIsNotLoaded) {
  Bytes bad = PanelBitmap({"#.", ".."});
  // A row 2 pixels wide needs one unit, so 7 contradicts the width and the loader refuses the
  // file.
  bad[5] = 7;  // units per row
  project.Put(150, 1, "BROKEN__BMP_", bad);
  HBITMAP bitmap = nullptr;
  EXPECT_FALSE(CTPBitmap::LoadBitmap(150, 1, &bitmap, 0));
  EXPECT_EQ(nullptr, bitmap);
}

}  // namespace
