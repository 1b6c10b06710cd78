// The page editor on whole page files.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PageBytes.h"
#include "pageeditor/TPPageEd.h"
#include "pageeditor/V2WidgetSupport.h"
#include "tests/support/ScriptedMessageBox.h"

using namespace pagebytes;

namespace {

// Runs the page editor over whole page files held in memory and compares what it answers and
// stores with bytes written by hand. A test builds records, joins them into a page and hands that
// to an Editor, whose file object is gone before the first edit, so the edits work on what the
// editor took over. V2Owner decides whether the page's owner has version-2 widgets; it must exist
// before the edit, because the answer picks the form in which a record is stored. Results are read
// back through the editor, through a separate CTPPageOb, or as raw bytes.
class V2Owner {
 public:
  // The flag is captured by value, since the installed check is called long after this parameter
  // is gone.
  explicit V2Owner(bool on) {
    SetV2WidgetSupportCheck([on](const CDeviceInfo&) { return on; });
  }
  // Puts back a check that answers no, not the one that was there before, so two owners must not
  // be nested: the inner one would switch the outer one off.
  ~V2Owner() {
    SetV2WidgetSupportCheck([](const CDeviceInfo&) { return false; });
  }
};

// A 160-byte version-1 record of 50 x 40 with title "B" and its id. Button(1, 10, 10) covers x 10
// to 60 and y 10 to 50, which the hit tests rely on.
Bytes Button(unsigned id, unsigned x, unsigned y, unsigned binding = 255, const char* tag = "<butt>") {
  Head h;
  h.tag = tag;
  h.id = id;
  h.x = x;
  h.y = y;
  h.w = 50;
  h.h = 40;
  h.binding = binding;
  Bytes image(32, 0);
  // Byte 19 of the function data is the font id. It is set so that the record comes out unchanged,
  // apart from its id, when the editor stores it again.
  image[19] = 1;
  return V1Record(h, "", "B" + std::to_string(id), 0, image);
}

// A version-2 record with blocks that an edit would drop: it must survive
// edits of other records byte for byte.
Bytes RichV2(unsigned id, unsigned binding = 255) {
  // The attributes stay 0, so the widget does not toggle and its highlighted title is dropped as
  // soon as the record is stored.
  Head h;
  h.tag = "<but2>";
  h.id = id;
  h.x = 200;
  h.y = 150;
  h.binding = binding;
  // The blocks take 10, 8, 10 and 6 bytes after the 34 bytes of head and count, so the record is
  // 68 bytes long.
  return V2Record(h, {TextBlock(1, "Rich", 2), TextBlock(2, "Hi", 2), Block(9, Bytes{0, 1, 0, 2, 0, 3}),
                      Block(77, Bytes{9, 9})});
}

// The caller owns the returned file and has to put it in a smart pointer. The name must hold at
// least 12 characters, because that length is passed whatever the string is.
CFFile* MakeFile(const Bytes& data, const char* name = "PAGE0012PAG_", int code = 207, int box = 3) {
  auto* file = new CFFile;
  file->SetName(name, 12);
  file->SetDevice(code, box);
  // Empty data leaves the file without content, which is the state InitNewPage starts from.
  if (!data.empty()) file->SetData(data.data(), static_cast<DWORD>(data.size()));
  return file;
}

// Takes a copy, so a result kept before an edit can be compared with the file after it.
Bytes DataOf(const CFFile& file) {
  return Bytes(file.Data().begin(), file.Data().end());
}

// Keeps the result of SetFile in ok, so that a test can assert it; a constructor cannot hold a
// fatal assertion.
struct Editor {
  explicit Editor(const Bytes& data, const char* name = "PAGE0012PAG_") {
    std::unique_ptr<CFFile> file(MakeFile(data, name));
    // The file is deleted when the constructor returns. The member's default of false is applied
    // before this body runs and so does not overwrite the result.
    ok = ed.SetFile(file.get());
  }
  CTPPageEd ed;
  bool ok = false;
};

}  // namespace

// A new page holds just its own record, object 0. That record's rectangle is 100 x 45 at (10, 10),
// yet (0, 0) and (320, 240) hit it: the page answers for the whole screen and not for its stored
// rectangle.
TEST(PageEditor, NewPageCountsOneAndHitsThePage) {
  std::unique_ptr<CFFile> file(MakeFile({}));
  ASSERT_TRUE(CTPPageEd::InitNewPage(file.get()));
  EXPECT_EQ(DataOf(*file), NewPageRecord());
  CTPPageEd ed;
  ASSERT_TRUE(ed.SetFile(file.get()));
  EXPECT_EQ(CTPPageEd::GetObjectCount(&ed), 1);
  EXPECT_EQ(ed.GetPageNumber(), 12);
  for (bool fromTop : {false, true}) {
    EXPECT_EQ(ed.HitTest(0, 0, fromTop), 0);
    EXPECT_EQ(ed.HitTest(320, 240, fromTop), 0);
    // Both far edges belong to the screen, so 320 is inside and 321 is the first x outside.
    EXPECT_EQ(ed.HitTest(321, 10, fromTop), -1);
    EXPECT_EQ(ed.HitTest(10, -1, fromTop), -1);
  }
}

// Without a file, lookups answer -1 and changes answer false. Even the name of function 1, which
// does not depend on a widget, is refused.
TEST(PageEditor, NotAttachedRefusesEverything) {
  CTPPageEd ed;
  EXPECT_EQ(ed.HitTest(5, 5, true), -1);
  EXPECT_EQ(ed.GetObjectKind(0), -1);
  EXPECT_FALSE(ed.AddWidget(5, 5, kKindButton));
  CString name;
  EXPECT_FALSE(ed.GetFunctionName(&name, 1));
}

// Widget 1 covers 10 to 60 by 10 to 50 and widget 2 covers 30 to 80 by 30 to 70. At (40, 40) both
// match: the search from the top returns the later record, the other one the earlier. The page is
// the answer only when no widget matches, also when searching from the bottom, although it is
// record 0.
TEST(PageEditor, HitTestDirectionAndEdges) {
  Editor e(Page({NewPageRecord(), Button(1, 10, 10), Button(2, 30, 30)}));
  ASSERT_TRUE(e.ok);
  EXPECT_EQ(e.ed.HitTest(40, 40, true), 2);
  EXPECT_EQ(e.ed.HitTest(40, 40, false), 1);
  // Widget 2 covers this point too, so the answer 1 shows that the edges of widget 1 count as
  // inside.
  EXPECT_EQ(e.ed.HitTest(60, 50, false), 1);  // right and bottom edge of widget 1
  EXPECT_EQ(e.ed.HitTest(80, 70, true), 2);
  EXPECT_EQ(e.ed.HitTest(81, 70, true), 0);
}

// The count walks the records from the start and stops at the first that does not read; a first
// record that is no page gives 0.
TEST(PageEditor, ObjectCountOfFilesThatAreNoPage) {
  struct Case {
    const char* name;
    Bytes data;
    int count;
  };
  Bytes notPage = NewPageRecord();
  // Only the case of one letter differs, which is enough to make the tag unknown.
  notPage[1] = 'P';
  Bytes tagEnd = NewPageRecord();
  // The tag is six characters long and must be followed by a zero byte.
  tagEnd[6] = 'x';
  Bytes truncated = Page({NewPageRecord(), Button(1, 1, 1)});
  // The button's head still claims 160 bytes while 159 are left, so only the page record counts.
  truncated.resize(truncated.size() - 1);
  const Case cases[] = {
      {"no page tag", notPage, 0},
      {"byte 6 of the page tag not zero", tagEnd, 0},
      {"a cut last record stops the count", truncated, 1},
      {"two widgets", Page({NewPageRecord(), Button(1, 1, 1), Button(2, 2, 2)}), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CFFile> file(MakeFile(c.data));
    EXPECT_EQ(CTPPageEd::GetObjectCount(file.get()), c.count);
  }
  EXPECT_EQ(CTPPageEd::GetObjectCount(nullptr), 0);
}

// A page with 512 records attaches, but its object count is 0 and it takes no further widget. The
// hit test still works: the widgets lie at 10 to 90 by 20 to 45, so (5, 5) falls through to the
// page.
TEST(PageEditor, FullPageOf512RecordsCountsNone) {
  std::vector<Bytes> records{NewPageRecord()};
  for (unsigned i = 1; i < 512; ++i) {
    Head h;
    h.tag = "<but2>";
    h.id = i;
    // Records without blocks are 34 bytes each, so the page is 160 + 511 x 34 = 17534 bytes. The
    // refusal therefore comes from the number of records and not from the size limit.
    records.push_back(V2Record(h, {}));
  }
  const Bytes data = Page(records);
  ASSERT_LT(data.size(), 65535u);
  Editor e(data);
  ASSERT_TRUE(e.ok);
  EXPECT_EQ(CTPPageEd::GetObjectCount(&e.ed), 0);
  EXPECT_FALSE(e.ed.AddWidget(10, 10, kKindButton));
  EXPECT_EQ(e.ed.HitTest(5, 5, true), 0);
}

// A new widget is shifted, not shrunk, until it lies on the 320 x 240 screen. The slider of 25 x
// 80 asked for at (300, 200) lands at 320 - 25 = 295 and 240 - 80 = 160. A version-1 widget also
// keeps 1 away from the left and top edge, while a version-2 widget may sit at 0.
TEST(PageEditor, AddWidgetPlacement) {
  struct Case {
    const char* name;
    bool v2;
    int x, y, kind;
    const char* tag;
    int left, top, width, height;
    DWORD style;
  } cases[] = {
      {"slider kept on the screen", false, 300, 200, kKindSlider, "<slid>", 295, 160, 25, 80, 0x400F3},
      {"version-1 text moves off the edge", false, 0, 0, kKindText, "<text>", 1, 1, 80, 25, 0xE0},
      {"version-1 button clamped", false, 300, 230, kKindButton, "<butt>", 240, 215, 80, 25, 0xE0},
      {"version-2 button stays at the corner", true, 0, 0, kKindButton, "<but2>", 0, 0, 80, 25, 0xE0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    V2Owner owner(c.v2);
    Editor e(Page({NewPageRecord(), Button(1, 5, 5), Button(2, 60, 60)}));
    ASSERT_TRUE(e.ed.AddWidget(c.x, c.y, c.kind));
    EXPECT_EQ(CTPPageEd::GetObjectCount(&e.ed), 4);
    // Points into the editor's data, so no edit may come between here and the last use.
    const BYTE* data = e.ed.Data().data();
    // The page and the two buttons take 3 x 160 bytes, also when the owner has version-2 widgets,
    // so the new record starts at 480 in each case.
    const Bytes added(data + 480, data + e.ed.GetDataLength());
    EXPECT_EQ(std::string(added.begin(), added.begin() + 6), c.tag);
    CTPPageOb ob;
    ASSERT_TRUE(ob.AttachData(data, e.ed.GetDataLength(), 3));
    EXPECT_EQ(ob.GetObjectId(), 3);
    EXPECT_EQ(ob.GetX(), c.left);
    EXPECT_EQ(ob.GetY(), c.top);
    EXPECT_EQ(ob.GetWidth(), c.width);
    EXPECT_EQ(ob.GetHeight(), c.height);
    EXPECT_EQ(ob.GetStyle(), c.style);
    EXPECT_EQ(ob.GetFontId(), 1);
    CString kind;
    ob.GetKindName(&kind);
    // The default title is the name of the kind followed by the object id, which is the widget's
    // index.
    EXPECT_EQ(ob.GetText(), CString::Formatted("%s 3", kind));
    // A slider gets function 11 at once, with no call to choose it.
    if (c.kind == kKindSlider) {
      EXPECT_EQ(ob.GetFunctionNumber(), 11);
    }
  }
}

// Pins the whole record: one title block with font 1 and no action block. "Button 1" gives a block
// of 14 bytes, so the record is 48 bytes long.
TEST(PageEditor, NewVersion2ButtonHasOneTitleBlock) {
  V2Owner owner(true);
  Editor e(NewPageRecord());
  ASSERT_TRUE(e.ed.AddWidget(0, 0, kKindButton));
  Head h;
  h.tag = "<but2>";
  h.id = 1;
  h.x = 0;
  h.y = 0;
  h.w = 80;
  h.h = 25;
  EXPECT_EQ(DataOf(e.ed), Page({NewPageRecord(), V2Record(h, {TextBlock(1, "Button 1", 1)})}));
}

// Kinds that cannot be added and a page without room must both leave the data as it was.
TEST(PageEditor, AddWidgetRefusals) {
  for (int kind : {kKindOther, kKindKeypad, kKindHeading}) {
    Editor e(NewPageRecord());
    EXPECT_FALSE(e.ed.AddWidget(10, 10, kind));
    EXPECT_EQ(DataOf(e.ed), NewPageRecord());
  }
  // A page that cannot take 160 more bytes.
  std::vector<Bytes> records{NewPageRecord()};
  // Stops at 408 records, 65280 bytes. One more widget makes 65440, which fits, and the next would
  // make 65600, which is above 65535. The record count stays below 512, so size alone causes the
  // refusal.
  while (Page(records).size() + 160 <= 65535 - 160)
    records.push_back(Button(static_cast<unsigned>(records.size()), 1, 1));
  ASSERT_LT(records.size(), 512u);
  Editor big(Page(records));
  const Bytes before = DataOf(big.ed);
  EXPECT_TRUE(big.ed.AddWidget(10, 10, kKindButton));
  EXPECT_FALSE(big.ed.AddWidget(10, 10, kKindButton));
  EXPECT_EQ(big.ed.GetDataLength(), before.size() + 160);
}

// Records that do not read keep their bytes; a new widget goes in after the
// last record that reads.
TEST(PageEditor, AddWidgetKeepsUnreadableTrailingBytes) {
  Bytes tail = Button(2, 1, 1);
  // The head still claims 160 bytes, so this record does not read and the count ends before it.
  tail.resize(70);
  const Bytes data = Page({NewPageRecord(), Button(1, 5, 5), tail});
  Editor e(data);
  ASSERT_TRUE(e.ed.AddWidget(10, 10, kKindButton));
  const Bytes after = DataOf(e.ed);
  ASSERT_EQ(after.size(), data.size() + 160);
  // The new record takes bytes 320 to 479, between the last readable record and the tail, which
  // moves up whole.
  EXPECT_EQ(Bytes(after.begin(), after.begin() + 320), Bytes(data.begin(), data.begin() + 320));
  EXPECT_EQ(Bytes(after.end() - 70, after.end()), tail);
  EXPECT_EQ(CTPPageEd::GetObjectCount(&e.ed), 3);
}

// Inserting or deleting a widget renumbers every record by storing it again,
// as editing it would: the record takes the form its panel reads, and blocks
// the record rules never write go.
TEST(PageEditor, AddAndDeleteStoreEveryRecordAgain) {
  // The rich record starts at 320 and its stored length depends on the owner, so all later offsets
  // are worked out from the expected bytes. A version-1 button comes out in its old form in both
  // cases.
  const Bytes page = Page({NewPageRecord(), Button(1, 5, 5), RichV2(2), Button(3, 90, 90)});
  Head v1Head;
  v1Head.tag = "<butt>";
  v1Head.id = 2;
  v1Head.x = 200;
  v1Head.y = 150;
  Head v2Head = v1Head;
  v2Head.tag = "<but2>";
  Bytes image(32, 0);
  image[0] = 0x9C;  // the high byte of parameter word 0 as a version-2 record defaults it
  image[19] = 2;    // the font of its titles
  struct Case {
    bool v2;
    Bytes stored;  // the rich record once stored again, as object 2
  };
  const Case cases[] = {
      // Without version-2 widgets it becomes a 160-byte "<butt>".
      {false, V1Record(v1Head, "", "Rich", 0, image)},
      // With them it stays "<but2>", without the highlighted title of a
      // widget that does not toggle and without blocks 9 and 77.
      {true, V2Record(v2Head, {TextBlock(1, "Rich", 2)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v2);
    V2Owner owner(c.v2);
    Editor e(page);
    ASSERT_TRUE(e.ed.AddWidget(10, 10, kKindText));
    Bytes after = DataOf(e.ed);
    // The page and button 1 lie before the rich record and must not change when they are stored
    // again.
    EXPECT_EQ(Bytes(after.begin(), after.begin() + 320), Bytes(page.begin(), page.begin() + 320));
    EXPECT_EQ(Bytes(after.begin() + 320, after.begin() + 320 + static_cast<long>(c.stored.size())), c.stored);
    EXPECT_EQ(CTPPageEd::GetObjectCount(&e.ed), 5);

    ASSERT_TRUE(e.ed.DeleteWidget(1));
    after = DataOf(e.ed);
    Bytes renumbered = c.stored;
    // Byte 9 is the low byte of the object id; the rich record moves from object 2 to object 1.
    renumbered[9] = 1;
    EXPECT_EQ(Bytes(after.begin() + 160, after.begin() + 160 + static_cast<long>(renumbered.size())), renumbered);
    Bytes lastButton = Button(3, 90, 90);
    lastButton[9] = 2;
    // In version 1 the rich record takes 160 bytes and the button follows at 320. In version 2 it
    // takes 34 + 10 = 44 bytes and the button follows at 204.
    const long at = 160 + static_cast<long>(renumbered.size());
    EXPECT_EQ(Bytes(after.begin() + at, after.begin() + at + 160), lastButton);
    EXPECT_EQ(CTPPageEd::GetObjectCount(&e.ed), 4);
  }
}

TEST(PageEditor, DeleteRenumbersAndKeepsBindingsOnTheirWidgets) {
  // Widget 1 binds to 4, widget 2 to 3 (deleted), widget 4 to 1, widget 3 to none.
  Editor e(Page(
      {NewPageRecord(), Button(1, 1, 1, 4), Button(2, 2, 2, 3), Button(3, 3, 3, 255), Button(4, 4, 4, 1)}));
  ASSERT_TRUE(e.ed.DeleteWidget(3));
  EXPECT_EQ(CTPPageEd::GetObjectCount(&e.ed), 4);
  // The x of each button equals its old number and tells which widget now holds which index. Old
  // widget 4 is now 3, so the binding of widget 1 goes from 4 to 3. Widget 2 was bound to the
  // deleted one and gets 255, no binding. The binding to 1 stays, since widget 1 did not move.
  struct Expect {
    int n, id, binding, x;
  } expect[] = {{1, 1, 3, 1}, {2, 2, 255, 2}, {3, 3, 1, 4}};
  for (const Expect& x : expect) {
    SCOPED_TRACE(x.n);
    EXPECT_EQ(e.ed.GetObjectId(x.n), x.id);
    EXPECT_EQ(e.ed.GetBinding(x.n), x.binding);
    CRect r;
    ASSERT_TRUE(e.ed.GetObjectRect(&r, x.n));
    EXPECT_EQ(r.left, x.x);
  }
}

TEST(PageEditor, DeleteRefusals) {
  const Bytes data = Page({NewPageRecord(), Button(1, 1, 1), Button(2, 2, 2)});
  Editor e(data);
  // Object 0 is the page and cannot be deleted, 3 is one past the last widget, and 600 lies beyond
  // the 512 records a page can have.
  for (int n : {0, -1, -5, 3, 600}) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(e.ed.DeleteWidget(n));
    EXPECT_EQ(DataOf(e.ed), data);
  }
}

// The minimum size is applied first and the screen limit afterwards, so the limit wins: 318 to 328
// is cut to a width of 2 although a button is otherwise at least 5 wide. At x 320 nothing would be
// left, so the widget keeps its width of 10 and moves to 310.
TEST(PageEditor, ObjectRectangles) {
  struct Case {
    const char* name;
    const char* tag;
    CRect in;
    CRect stored;
  } cases[] = {
      {"slider 2 x 2 grows to 8 x 30", "<slid>", CRect(10, 10, 12, 12), CRect(10, 10, 18, 40)},
      {"button 2 x 2 grows to 5 x 5", "<butt>", CRect(10, 10, 12, 12), CRect(10, 10, 15, 15)},
      {"width shrinks at the right edge", "<butt>", CRect(318, 10, 328, 20), CRect(318, 10, 320, 20)},
      {"moves left from the right edge", "<butt>", CRect(320, 10, 330, 20), CRect(310, 10, 320, 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Editor e(Page({NewPageRecord(), Button(1, 1, 1, 255, c.tag)}));
    ASSERT_TRUE(e.ed.SetObjectRect(c.in, 1));
    // Reads the stored bytes with a separate object, so the check does not depend on the editor's
    // own GetObjectRect.
    CTPPageOb ob;
    ASSERT_TRUE(ob.AttachData(e.ed.Data().data(), e.ed.GetDataLength(), 1));
    EXPECT_EQ(CRect(ob.GetX(), ob.GetY(), ob.GetX() + ob.GetWidth(), ob.GetY() + ob.GetHeight()), c.stored);
  }
  Editor e(Page({NewPageRecord(), Button(1, 1, 1)}));
  // The widget calls refuse the page record; its rectangle has calls of its own.
  EXPECT_FALSE(e.ed.SetObjectRect(CRect(1, 1, 50, 50), 0));
  CRect r;
  EXPECT_FALSE(e.ed.GetObjectRect(&r, 0));
}

TEST(PageEditor, ChangesBeyond65535BytesAreRefused) {
  std::vector<Bytes> records{NewPageRecord()};
  // Ends with 409 records and 65440 bytes, which leaves room for 95 more.
  while (Page(records).size() + 160 <= 65535)
    records.push_back(Button(static_cast<unsigned>(records.size()), 1, 1));
  // Fill up to exactly 65535 with a version-2 record.
  Head h;
  h.tag = "<but2>";
  h.id = static_cast<unsigned>(records.size());
  // From 95 bytes the title becomes 54 characters long: its block is 60 bytes, the record 94 and
  // the page 65534.
  const size_t room = 65535 - Page(records).size();
  ASSERT_GE(room, 34u + 6u);
  const Bytes title =
      TextBlock(1, std::string(room - 34 - 6 - ((room - 34) % 2 ? 1 : 0), 'x').substr(0, 80), 1);
  records.push_back(V2Record(h, {title}));
  const Bytes data = Page(records);
  ASSERT_LE(data.size(), 65535u);
  Editor e(data);
  ASSERT_GT(CTPPageEd::GetObjectCount(&e.ed), 1);
  const int last = CTPPageEd::GetObjectCount(&e.ed) - 1;
  // A longer title in the last record would pass the limit when the page is full.
  const bool full = data.size() + 60 > 65535;
  // With 79 characters the last record needs 120 bytes in version 2 or 160 in version 1. Both pass
  // 65535 from an offset of 65440, so the change is refused and the old title stays.
  EXPECT_EQ(e.ed.SetText(CString(std::string(79, 'y')), last), !full);
  if (full) {
    EXPECT_EQ(DataOf(e.ed), data);
  }
}

// Two files are the same only if name, device code and box all agree and the device is a real one:
// with a code or box of 0 even identical values do not match.
TEST(PageEditor, IsSameFile) {
  struct Case {
    const char* name;
    int code, box;
    const char* otherName;
    int otherCode, otherBox;
    bool same;
  } cases[] = {
      {"same device and name", 207, 3, "PAGE0012PAG_", 207, 3, true},
      {"box 0 on both", 207, 0, "PAGE0012PAG_", 207, 0, false},
      {"device code 0", 0, 3, "PAGE0012PAG_", 0, 3, false},
      {"other box", 207, 3, "PAGE0012PAG_", 207, 4, false},
      {"other name", 207, 3, "PAGE0013PAG_", 207, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CFFile> mine(MakeFile(NewPageRecord(), "PAGE0012PAG_", c.code, c.box));
    std::unique_ptr<CFFile> other(MakeFile(NewPageRecord(), c.otherName, c.otherCode, c.otherBox));
    CTPPageEd ed;
    ASSERT_TRUE(ed.SetFile(mine.get()));
    EXPECT_EQ(ed.IsSameFile(other.get()), c.same);
  }
}

// The number is read from the four characters after "PAGE"; a name without digits there, or of
// another kind of file, gives -1.
TEST(PageEditor, PageNumberFromTheName) {
  struct Case {
    const char* name;
    int number;
  } cases[] = {{"PAGE0012PAG_", 12}, {"PAGE9999PAG_", 9999}, {"PAGEXXXXPAG_", -1}, {"FONTDAT_FNT_", -1}};
  for (const Case& c : cases) {
    Editor e(NewPageRecord(), c.name);
    EXPECT_EQ(e.ed.GetPageNumber(), c.number) << c.name;
  }
}

// The attribute bit that the user sets is the bit that is stored, for every
// function whose toggle lives in it (one touch always sets it).
TEST(PageEditor, AttributeToggleBitIsStoredAsSet) {
  // Bit 0x08 is the toggle. A text widget is used because a button with function 9 or 10 would be
  // stored in version 2.
  struct Case {
    int function;
    bool alwaysSet;
  } cases[] = {{1, false}, {2, false}, {3, false},  {4, false},
               {5, false}, {9, false}, {11, false}, {10, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    Head h;
    h.tag = "<text>";
    h.attributes = 0x08;
    Bytes image(32, 0);
    image[19] = 1;
    Editor e(Page({NewPageRecord(), V1Record(h, "", "T", static_cast<unsigned>(c.function), image)}));
    // Setting 0x01 also clears the 0x08 the record began with. Function 10 puts it back, so 0x09
    // is read instead of 0x01.
    ASSERT_TRUE(e.ed.SetAttributes(0x01, 1));
    EXPECT_EQ(e.ed.GetAttributes(1), c.alwaysSet ? 0x09u : 0x01u);
    ASSERT_TRUE(e.ed.SetAttributes(0x08, 1));
    EXPECT_EQ(e.ed.GetAttributes(1), 0x08u);
  }
}

// Choosing "No function" on a version-2 widget stores no function.
TEST(PageEditor, NoFunctionCanBeStoredOnAVersion2Widget) {
  V2Owner owner(true);
  for (int code : {1, 3, 4}) {
    SCOPED_TRACE(code);
    // The payloads have the length their code needs: 20 + 2 bytes for code 1, four words and a
    // padded 7-byte message for code 3, and 8 bytes for code 4.
    Head h;
    h.tag = "<but2>";
    Bytes payload = code == 1   ? Head20Bytes(Head20())
                    : code == 3 ? Bytes{0x9C, 0, 0x9C, 0, 0x9C, 0, 0x9C, 0, 0x1C, 1, 2, 3, 4, 5, 6, 0}
                                : Bytes(8, 0);
    if (code == 1) U16(payload, 3);
    Editor e(Page({NewPageRecord(), V2Record(h, {TextBlock(1, "F", 1),
                                                 ActionBlock(5, static_cast<unsigned>(code), payload)})}));
    ASSERT_EQ(e.ed.GetFunctionNumber(1), code);
    ASSERT_TRUE(e.ed.SetFunctionNumber(0, 1));
    EXPECT_EQ(e.ed.GetFunctionNumber(1), 0);
    // The action block must go completely and the block count fall to 1; a block left with code 0
    // would fail this comparison.
    EXPECT_EQ(DataOf(e.ed), Page({NewPageRecord(), V2Record(h, {TextBlock(1, "F", 1)})}));
  }
}

TEST(PageEditor, FieldsThroughTheEditor) {
  V2Owner owner(true);
  Editor e(Page({NewPageRecord(), RichV2(1)}));
  CString text;
  // The highlighted title shows, and is kept, only for a toggle or an area link.
  EXPECT_FALSE(e.ed.GetHighlightedTitle(&text, 1));
  // This has to be the first change. Any store while the bit is clear would drop the "Hi" block,
  // and setting the bit later would not bring it back.
  ASSERT_TRUE(e.ed.SetAttributes(0x08, 1));
  ASSERT_TRUE(e.ed.GetHighlightedTitle(&text, 1));
  EXPECT_EQ(text, "Hi");
  ASSERT_TRUE(e.ed.SetText("Line 1\r\nLine 2", 1));
  ASSERT_TRUE(e.ed.GetText(&text, 1));
  // The record object keeps a line break as a single newline; the editor turns it back into CR LF
  // for the caller.
  EXPECT_EQ(text, "Line 1\r\nLine 2");
  EXPECT_FALSE(e.ed.SetText(CString(std::string(160, 'x')), 1));
  ASSERT_TRUE(e.ed.SetAttributes(0x00, 1));
  // Starts at 1, so the test fails if the call does not write the answer.
  BYTE present = 1;
  ASSERT_TRUE(e.ed.HasHighlightedTitle(&present, 1));
  EXPECT_EQ(present, 0);

  ASSERT_TRUE(e.ed.SetBackdropName("BACKDRP1BMP_", 1, 0));
  ASSERT_TRUE(e.ed.SetBackdropName("BACKDRP2BMP_", 1, 1));
  // A backdrop name has at most 12 characters, the width of the name in a version-2 block.
  EXPECT_FALSE(e.ed.SetBackdropName("THIRTEENCHARS", 1, 0));
  char name[15];
  ASSERT_TRUE(e.ed.GetBackdropName(name, 1, 0));
  EXPECT_STREQ(name, "BACKDRP1BMP_");
  ASSERT_TRUE(e.ed.GetBackdropName(name, 1, 1));
  EXPECT_STREQ(name, "BACKDRP2BMP_");
  CTPSpecialTarget target;
  target.code = 0xFFFA;
  target.area = 9;
  ASSERT_TRUE(e.ed.SetSpecialTarget(&target, 1));
  CTPSpecialTarget back;
  ASSERT_TRUE(e.ed.GetSpecialTarget(&back, 1));
  EXPECT_EQ(back, target);
  // Takes no object index: the rights are those of the page.
  ASSERT_TRUE(e.ed.SetPageRights(0x3F));
  EXPECT_EQ(e.ed.GetPageRights(), 0x3Fu);
  ASSERT_TRUE(e.ed.SetPageRect(0, 0, 320, 240));
  CRect page;
  ASSERT_TRUE(e.ed.GetPageRect(&page));
  EXPECT_EQ(page, CRect(0, 0, 320, 240));
  CString fn;
  // Function 10 has a name and 12 has none, so the lookup refuses numbers past the last function.
  EXPECT_TRUE(e.ed.GetFunctionName(&fn, 10));
  EXPECT_EQ(fn, "One touch");
  EXPECT_FALSE(e.ed.GetFunctionName(&fn, 12));
}

// The same button goes from area link to one touch, so the second function must not keep anything
// of the first. The owner has no version-2 widgets, yet the button is stored in that form.
TEST(PageEditor, AreaLinkAndOneTouchThroughTheEditor) {
  V2Owner owner(false);
  Head h;
  h.tag = "<butt>";
  Bytes image(32, 0);
  image[19] = 1;
  Editor e(Page({NewPageRecord(), V1Record(h, "", "AL", 0, image)}));
  ASSERT_TRUE(e.ed.SetFunctionNumber(9, 1));
  CTPPageObALink link;
  link.SetArea(5);
  link.SetBaseLinkArea(10);
  link.SetLinkMask(0x80000001);
  link.SetOneWay(true);
  link.SetBeep(true);
  ASSERT_TRUE(e.ed.SetAreaLink(&link, 1));
  CTPPageObALink back;
  ASSERT_TRUE(e.ed.GetAreaLink(&back, 1));
  EXPECT_EQ(back, link);
  EXPECT_TRUE(e.ed.IsV2Object(1));  // an area-link button is stored in version 2

  ASSERT_TRUE(e.ed.SetFunctionNumber(10, 1));
  CTPPageObOT ot;
  ot.SetFunction(CTPPageObOT::kFadeToCurrent);
  ot.SetFade(5000);
  ot.SetChannel(0);
  ot.SetProgramLevel(false);
  ot.SetRamping(true);
  ASSERT_TRUE(e.ed.SetOneTouch(&ot, 1));
  CTPPageObOT otBack;
  ASSERT_TRUE(e.ed.GetOneTouch(&otBack, 1));
  EXPECT_EQ(otBack, ot);
  // No call here sets the toggle attribute; storing a one-touch function does.
  EXPECT_EQ(e.ed.GetAttributes(1) & 0x08u, 0x08u);
}

TEST(PageEditor, ActionsThroughTheEditor) {
  V2Owner owner(true);
  Editor e(Page({NewPageRecord(), RichV2(1)}));
  // The widget must have a function before its actions are set; the first action here uses the
  // same code.
  ASSERT_TRUE(e.ed.SetFunctionNumber(1, 1));
  CTPPageObFunc first;
  first.m_code = 1;
  first.m_preset = 9;
  first.m_fade = 5000;
  first.m_area = 12;
  CTPPageObFunc second;
  second.m_code = 3;
  // The second byte counts words of four bytes after the two leading ones: 2 x 4 + 2 = 10 bytes.
  const BYTE message[] = {0xAC, 2, 1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_TRUE(second.SetMessage(message, sizeof message));
  ASSERT_TRUE(e.ed.SetAction(&first, 1));
  ASSERT_TRUE(e.ed.SetSecondAction(&second, 1));
  CTPPageObFunc a, b;
  ASSERT_TRUE(e.ed.GetAction(&a, 1));
  ASSERT_TRUE(e.ed.GetSecondAction(&b, 1));
  EXPECT_EQ(a, first);
  // Reading the second action marks it as such. The local object was made without that mark, so it
  // is added before the comparison.
  second.m_second = true;
  EXPECT_EQ(b, second);
  EXPECT_EQ(b.GetMessageLength(), 10u);
}

TEST(PageEditor, PortParamsAreStoredForEveryFunction) {
  for (int function : {1, 9, 10}) {
    SCOPED_TRACE(function);
    Head h;
    h.tag = "<text>";
    Bytes image(32, 0);
    image[19] = 1;
    Editor e(Page({NewPageRecord(), V1Record(h, "", "P", static_cast<unsigned>(function), image)}));
    CPortParams params;
    // The low byte is zero on purpose: version 1 has room for the high byte only, and 0x4141 would
    // come back as 0x4100.
    params.SetWord(0x4100, 0);
    ASSERT_TRUE(e.ed.SetPortParams(&params, 1));
    CPortParams back;
    ASSERT_TRUE(e.ed.GetPortParams(&back, 1));
    EXPECT_EQ(back.GetWord(0), 0x4100);  // version 1 keeps the high byte
  }
}

TEST(PageEditor, RefusedDataLeavesTheFileAsItWas) {
  ScriptedMessageBox boxes;
  const Bytes data = Page({NewPageRecord(), Button(1, 1, 1)});
  std::unique_ptr<CFFile> file(MakeFile(data));
  CTPPageEd ed;
  ASSERT_TRUE(ed.SetFile(file.get()));
  // The limit of the file itself is now 330 bytes. The new widget needs 480, far below the limit
  // of a page, so it is the file that refuses and shows one message box.
  ed.SetMaxLength(static_cast<DWORD>(data.size()) + 10);
  EXPECT_FALSE(ed.AddWidget(10, 10, kKindButton));
  EXPECT_EQ(DataOf(ed), data);
  EXPECT_EQ(boxes.Count(), 1u);
}
