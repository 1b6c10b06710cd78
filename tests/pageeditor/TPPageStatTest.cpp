// Page numbering of a device's page files: counting, names, numbers, titles,
// the existence test and the number a new page gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pageeditor/TPPageStat.h"
#include "tests/pageeditor/PageBytes.h"
#include "tests/pageeditor/graphics/GraphicsFixtures.h"

namespace {

using graphics_test::MemoryProject;

// Checks how page numbers and titles are worked out from the files stored for one device,
// addressed by a code and box pair. Each test fills an in-memory project, makes it current through
// a scope object, and queries a CTPPageStat, which is handed only the code and box and so has to
// find the project through that scope. Indexes passed to the queries count page files alone, in
// the order they were put, while page numbers come from the digits in the file name.
constexpr int kCode = 207;
constexpr int kBox = 12;

pagebytes::Bytes PageWithTitle(const std::string& title) {
  pagebytes::Head h;
  h.tag = "<page>";
  h.id = 0;
  h.style = 0;
  return pagebytes::V1Record(h, "", title, 0, pagebytes::Bytes(32, 0));
}

class PageStat : public ::testing::Test {
 protected:
  // A failed ASSERT leaves only this helper, so the calling test runs on with the pages added so
  // far. Each page gets its own file name as its title.
  void AddPages(const std::vector<const char*>& names) {
    for (const char* name : names) ASSERT_NE(project.Put(kCode, kBox, name, PageWithTitle(name)), nullptr) << name;
  }

  MemoryProject project;
  // Must stay below project: it takes that member's address, and reverse destruction order ends
  // the scope while the project still exists.
  CPanelProjectScope scope{&project};
  CTPPageStat stat;
};

TEST_F(PageStat, FreeNumberIsTheSmallestUnusedFromOne) {
  struct Case {
    std::vector<const char*> pages;
    int free;
  };
  const Case cases[] = {
      {{}, 1},
      {{"PAGE0001PAG_", "PAGE0002PAG_", "PAGE0004PAG_"}, 3},
      {{"PAGE0001PAG_", "PAGE0002PAG_", "PAGE0003PAG_"}, 4},
      {{"PAGE0003PAG_", "PAGE0002PAG_", "PAGE0001PAG_"}, 4},  // order does not matter
      {{"PAGE0000PAG_"}, 1},                                  // page 0 is never proposed
      {{"PAGE0002PAG_", "PAGE0005PAG_"}, 1},
      {{"PAGE0001PAG_", "MENU____PAG_"}, 2},
      {{"PAGE9999PAG_", "PAGE0001PAG_"}, 2},
  };
  // For pages 1, 2 and 4 the answer is 3, the first gap, not 5, one past the highest.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pages.size() << " pages, free " << c.free);
    project.devices.clear();
    // The first case puts no pages, so adding the device here makes it test an empty device rather
    // than a missing one.
    project.AddDevice(kCode, kBox);
    AddPages(c.pages);
    EXPECT_EQ(stat.FindFreePageNumber(kCode, kBox), c.free);
    EXPECT_FALSE(stat.PageExists(kCode, kBox, c.free));
  }
}

TEST_F(PageStat, CountsOnlyPageFilesInProjectOrder) {
  project.Put(kCode, kBox, "PAGE0007PAG_", PageWithTitle("Lobby"));
  project.Put(kCode, kBox, "FONTENUMFID_", {'F'});
  project.Put(kCode, kBox, "MENU____PAG_", PageWithTitle("Menu"));
  project.Put(kCode, kBox, "ARROW___BMP_", {0, 1});
  project.Put(kCode, kBox, "PAGE0002PAG_", {});  // no data: still a page file
  EXPECT_EQ(stat.CountPageFiles(kCode, kBox), 3);

  CString name, title;
  int number = -1;
  ASSERT_TRUE(stat.GetPageFileName(kCode, kBox, &name, 0));
  EXPECT_STREQ(name, "PAGE0007PAG_");
  ASSERT_TRUE(stat.GetPageFileName(kCode, kBox, &name, 1));
  EXPECT_STREQ(name, "MENU____PAG_");
  ASSERT_TRUE(stat.GetPageFileName(kCode, kBox, &name, 2));
  EXPECT_STREQ(name, "PAGE0002PAG_");
  EXPECT_FALSE(stat.GetPageFileName(kCode, kBox, &name, 3));
  EXPECT_FALSE(stat.GetPageFileName(kCode, kBox, &name, -1));

  ASSERT_TRUE(stat.GetPageNumber(kCode, kBox, 0, &number));
  EXPECT_EQ(number, 7);
  EXPECT_FALSE(stat.GetPageNumber(kCode, kBox, 1, &number));  // the name gives no number
  ASSERT_TRUE(stat.GetPageNumber(kCode, kBox, 2, &number));
  EXPECT_EQ(number, 2);
  EXPECT_FALSE(stat.GetPageNumber(kCode, kBox, 3, &number));

  ASSERT_TRUE(stat.GetPageTitle(kCode, kBox, &title, 0));
  EXPECT_STREQ(title, "Lobby");
  ASSERT_TRUE(stat.GetPageTitle(kCode, kBox, &title, 1));
  EXPECT_STREQ(title, "Menu");
  EXPECT_FALSE(stat.GetPageTitle(kCode, kBox, &title, 2));  // no record to read

  // Page 2 was the fifth file put but is the third page file, hence index 2.
  int index = -1;
  EXPECT_TRUE(stat.PageExists(kCode, kBox, 2, &index));
  EXPECT_EQ(index, 2);
  EXPECT_TRUE(stat.PageExists(kCode, kBox, 7, nullptr));
  EXPECT_FALSE(stat.PageExists(kCode, kBox, 0, &index));
}

TEST_F(PageStat, NothingForAMissingProjectDeviceOrPage) {
  AddPages({"PAGE0001PAG_"});
  EXPECT_EQ(stat.CountPageFiles(kCode, kBox + 1), 0);
  EXPECT_EQ(stat.GetPageFile(kCode, kBox + 1, 0), nullptr);
  EXPECT_EQ(stat.FindFreePageNumber(kCode, kBox + 1), 1);
  // File names here carry four digits, so 10000 is the first number too large for one.
  for (int page : {-1, 10000, 65535}) EXPECT_FALSE(stat.PageExists(kCode, kBox, page)) << page;
  {
    CPanelProjectScope none(nullptr);
    EXPECT_EQ(stat.CountPageFiles(kCode, kBox), 0);
    EXPECT_EQ(stat.FindFreePageNumber(kCode, kBox), 1);
  }
  // The count is 1 again because leaving the inner scope brings back the fixture's project.
  EXPECT_EQ(stat.CountPageFiles(kCode, kBox), 1);
}

}  // namespace
