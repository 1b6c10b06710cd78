// Page records read from hand-made bytes and written back.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "PageBytes.h"
#include "pageeditor/PanelFileChecks.h"
#include "pageeditor/TPPageEd.h"
#include "pageeditor/TPPageOb.h"
#include "pageeditor/TPWidgetFuncData.h"
#include "pageeditor/V2WidgetSupport.h"
#include "tests/support/ScriptedMessageBox.h"

using namespace pagebytes;

namespace {

// Checks how one page record is decoded from bytes and written back, in both versions of the
// format. Most tests put a hand-made record behind a new page record, read it as object 1 with
// ReadWidget, look at the fields and compare the bytes that StoreWidget returns. V2RecordOwner
// sets the process-wide answer on version-2 support and has to be alive during the store, where
// the form is chosen. RoundTripCases feeds two tests: one stores each record alone, the other
// edits it among all the others. The last tests store through a page file, which may refuse the
// data.
class V2RecordOwner {
 public:
  // Captures the flag by value, because the check outlives this call.
  explicit V2RecordOwner(bool on) {
    SetV2WidgetSupportCheck([on](const CDeviceInfo&) { return on; });
  }
  // Resets the check to no, so tests without an owner object do not inherit version-2 support from
  // an earlier one.
  ~V2RecordOwner() {
    SetV2WidgetSupportCheck([](const CDeviceInfo&) { return false; });
  }
};

// Builds the 32 bytes of function data from pairs of offset and value, with zero elsewhere.
// Offsets must lie in 0 to 31; they are not checked.
Bytes Image(std::initializer_list<std::pair<int, unsigned>> bytes) {
  Bytes image(32, 0);
  for (auto [at, v] : bytes) image[static_cast<size_t>(at)] = static_cast<std::uint8_t>(v);
  return image;
}

// The remaining fields keep the defaults of Head, among them id 1, which matches the index at
// which the record is read.
Head Widget(const char* tag, std::uint32_t attributes = 0, unsigned optionBits = 0) {
  Head h;
  h.tag = tag;
  h.attributes = attributes;
  h.optionBits = optionBits;
  return h;
}

// Reads record 1 of a page made of a new page record and the given record.
bool ReadWidget(const Bytes& record, CTPPageOb& ob) {
  // The page is freed on return while the object is still used, so the tests depend on the object
  // having decoded all it needs.
  const Bytes page = Page({NewPageRecord(), record});
  return ob.AttachData(page.data(), static_cast<unsigned>(page.size()), 1);
}

// Stores the object back as record 1 of that page and returns the record's bytes.
Bytes StoreWidget(const Bytes& original, CTPPageOb& ob) {
  // Stores into a fresh copy of the page. The record is the last one, so all bytes after the first
  // 160 belong to it, whatever length it now has.
  std::vector<BYTE> page = Page({NewPageRecord(), original});
  // A fatal assertion needs a void function, so a failed store is reported here and the comparison
  // in the test fails as well.
  EXPECT_TRUE(ob.StoreData(page, 1));
  return Bytes(page.begin() + 160, page.end());
}

// check looks at the object after decoding and before it is stored. v2Owner must fit the form of
// the record, or the store would change it.
struct RecordCase {
  const char* name;
  bool v2Owner;
  Bytes record;
  std::function<void(const CTPPageOb&)> check;
};

// Each record has to be in the exact form the writer produces: block order, padding and defaults
// included. A record that is merely readable would not come back byte for byte.
std::vector<RecordCase> RoundTripCases() {
  std::vector<RecordCase> cases;

  // Preset 14, area 5, fade 2 s, join 255, no base link area, font 1.
  cases.push_back({"v1 preset button", false,
                   V1Record(Widget("<butt>", 0x08), "BACKDRP1BMP_", "Lounge", 1,
                            Image({{0, 0x9C},
                                   {4, 0x1C},
                                   {5, 5},
                                   {6, 100},
                                   {7, 0x0B},
                                   {8, 0},
                                   {9, 1},
                                   {10, 0xFF},
                                   {12, 0xFF},
                                   {13, 0xFF},
                                   {19, 1}})),
                   [](const CTPPageOb& ob) {
                     EXPECT_EQ(ob.GetKind(), kKindButton);
                     EXPECT_EQ(ob.GetFunctionNumber(), 1);
                     EXPECT_EQ(ob.GetText(), "Lounge");
                     // Version 1 stores one byte of a parameter word, its high byte: 0x9C at
                     // offset 0 becomes 0x9C00.
                     EXPECT_EQ(ob.GetWord(0), 0x9C00);
                     EXPECT_EQ(ob.GetFontId(), 1);
                     EXPECT_TRUE(ob.Action(0).m_toggle);
                     char label[15];
                     EXPECT_TRUE(ob.GetLabel(label, 0));
                     EXPECT_STREQ(label, "BACKDRP1BMP_");
                     // Decodes the function data a second way, from the raw bytes and the function
                     // number. The area comes from byte 5 here, not from bytes 14 and 15, which
                     // are zero. The fade is in milliseconds.
                     CTPWidgetFuncData f;
                     f.FromBytes(ob.GetFunctionData(), 1);
                     EXPECT_EQ(f.m_nPreset, 14);
                     EXPECT_EQ(f.m_nFade, 2000);
                     EXPECT_EQ(f.m_nArea, 5);
                     // Bytes 12 and 13 are both 0xFF, which stands for no base link area.
                     EXPECT_EQ(f.m_nBaseLinkArea, 0xFFFF);
                   }});

  // Area link on a text: two-way, link, automatic link, beep; base 10, area 5,
  // areas 11 and 42 linked.
  cases.push_back(
      {"v1 area-link text", false,
       V1Record(Widget("<text>", 0x08, 0x0B), "", "Link", 9,
                Image({{0, 0x9C}, {10, 0x7F}, {13, 10}, {15, 5}, {19, 2}, {24, 0x80}, {27, 0x01}})),
       [](const CTPPageOb& ob) {
         const CTPPageObALink& a = ob.AreaLink();
         EXPECT_EQ(a.GetArea(), 5);
         EXPECT_EQ(a.GetBaseLinkArea(), 10);
         EXPECT_EQ(a.GetJoin(), 0x7F);
         // Bytes 24 to 27 form one big-endian mask. Bit 0 stands for the area after the base, 10 +
         // 1 = 11, and bit 31 for 10 + 32 = 42.
         EXPECT_EQ(a.GetLinkMask(), 0x80000001u);
         EXPECT_FALSE(a.IsOneWay());
         EXPECT_TRUE(a.IsLink());
         EXPECT_TRUE(a.IsAutoLink());
         EXPECT_TRUE(a.IsBeep());
         // The toggle is not in the option bits; it comes from attribute 0x08 of the head.
         EXPECT_TRUE(a.IsToggle());
       }});

  // One touch on a text: fade to toggle preset, program level (and ramping).
  cases.push_back({"v1 one-touch text", false,
                   V1Record(Widget("<text>", 0x08, 0xE0), "", "OT", 10,
                            Image({{0, 0x9C},
                                   {10, 0xFF},
                                   {11, 25},
                                   {12, 0xFF},
                                   {13, 0xFF},
                                   {15, 3},
                                   {18, 20},
                                   {19, 1},
                                   {21, 1},
                                   {23, 4},
                                   {29, 2},
                                   {31, 200}})),
                   [](const CTPPageOb& ob) {
                     const CTPPageObOT& o = ob.OneTouch();
                     // Bits 4 and 5 of the option byte 0xE0 hold 2, fade to toggle preset. The
                     // other two set bits are program level and ramping.
                     EXPECT_EQ(o.GetFunction(), CTPPageObOT::kFadeToToggle);
                     EXPECT_EQ(o.GetOffLevel(), 25);
                     EXPECT_EQ(o.GetArea(), 3);
                     // The numbers are the low bytes of big-endian words, with high bytes left at
                     // zero: the area ends at 15, the fade at 18, the presets at 21 and 23, the
                     // channel at 29.
                     EXPECT_EQ(o.GetFade(), 20);
                     EXPECT_EQ(o.GetOnPreset(), 1);
                     EXPECT_EQ(o.GetOffPreset(), 4);
                     EXPECT_EQ(o.GetChannel(), 2);
                     EXPECT_EQ(o.GetProgrammingFade(), 200);
                     EXPECT_TRUE(o.IsProgramLevel());
                     EXPECT_TRUE(o.IsRamping());
                   }});

  {
    Head20 first;
    first.area = 7;
    first.join = 0xFE;
    first.fade = 5000;
    // Nothing interprets the spare word, but it must survive a store, so it gets a value that
    // would be missed.
    first.spare = 0x1234;
    first.words[0] = 0x8000;
    first.words[1] = 0x1000;
    first.words[2] = 0x0400;
    first.words[3] = 0x0000;
    Bytes presetPayload = Head20Bytes(first);
    U16(presetPayload, 14);
    Head20 second;
    second.baseLinkArea = 3;
    second.area = 4;
    second.channel = 12;
    second.join = 0x0F;
    // Uses all three bytes of the fade; a reader that took only 16 bits would return 0x0203.
    second.fade = 0x010203;
    Bytes levelPayload = Head20Bytes(second);
    Raw(levelPayload, {0x40, 0});
    // The long form of the special target has 13 bytes. Its block is therefore 17 bytes long and,
    // unlike a title block, gets no pad byte to make it even.
    Bytes special;
    Raw(special, {0xFF, 0xF9});
    U16(special, 23);
    U16(special, 2);
    U16(special, 200);
    U16(special, 1);
    Raw(special, {3, 50, 1});
    cases.push_back(
        {"v2 button with every text and action block", true,
         V2Record(Widget("<but2>", 0x08),
                  {TextBlock(1, "Stage", 3), TextBlock(2, "Lit!", 3), BackdropBlock("NORMAL__BMP_", 2, 3),
                   BackdropBlock("SECOND__BMP_", 1, 1), ActionBlock(5, 1, presetPayload),
                   ActionBlock(6, 2, levelPayload), Block(8, special)}),
         [](const CTPPageOb& ob) {
           // The widget's function number is that of the first action, block type 5; the second
           // action has code 2.
           EXPECT_EQ(ob.GetFunctionNumber(), 1);
           EXPECT_EQ(ob.GetText(), "Stage");
           EXPECT_TRUE(ob.HasHighlightedTitle());
           EXPECT_EQ(ob.GetHighlightedTitle(), "Lit!");
           EXPECT_EQ(ob.GetFontId(), 3);
           char label[15];
           int x = 0, y = 0;
           // The two backdrop blocks have the same type, so their order in the record decides
           // which is index 0 and which is 1.
           EXPECT_TRUE(ob.GetLabel(label, 1));
           EXPECT_STREQ(label, "SECOND__BMP_");
           EXPECT_TRUE(ob.GetLabelOffsets(&x, &y, 0));
           EXPECT_EQ(x, 2);
           EXPECT_EQ(y, 3);
           const CTPPageObFunc& a = ob.Action(0);
           EXPECT_EQ(a.m_code, 1);
           EXPECT_EQ(a.m_area, 7);
           EXPECT_EQ(a.m_fade, 5000u);
           EXPECT_EQ(a.m_spare, 0x1234);
           EXPECT_EQ(a.m_preset, 14);
           EXPECT_EQ(a.m_params.GetWord(2), 0x0400);
           const CTPPageObFunc& b = ob.Action(1);
           // The block type, 6 instead of 5, marks the second action. The code inside the block
           // does not.
           EXPECT_TRUE(b.m_second);
           EXPECT_EQ(b.m_code, 2);
           EXPECT_EQ(b.m_channel, 12);
           EXPECT_EQ(b.m_level, 0x40);
           EXPECT_EQ(b.m_fade, 0x010203u);
           const CTPSpecialTarget& s = ob.SpecialTarget();
           EXPECT_EQ(s.code, 0xFFF9);
           EXPECT_EQ(s.mode, 23);
           EXPECT_EQ(s.maxArea, 200);
           EXPECT_EQ(s.maxPreset, 50);
         }});
  }
  {
    // In a message block the four parameter words come first and the message after them.
    Bytes v1Message;
    for (int i = 0; i < 4; ++i) U16(v1Message, 0x9C00);
    Raw(v1Message, {0x1C, 2, 3, 4, 5, 6, 7, 0});  // 7 bytes and the pad byte
    cases.push_back({"v2 Varnet1 message with pad byte", true,
                     V2Record(Widget("<but2>"), {TextBlock(1, "Msg", 1), ActionBlock(5, 3, v1Message)}),
                     [](const CTPPageOb& ob) {
                       EXPECT_EQ(ob.GetFunctionNumber(), 3);
                       // The block carries 8 message bytes, but the start byte 0x1C means a
                       // message of 7. The pad byte is not counted and must be written again.
                       EXPECT_EQ(ob.Action(0).GetMessageLength(), 7u);
                       EXPECT_EQ(ob.Action(0).m_message[6], 7);
                     }});
    Bytes v2Message;
    // Gives the words 0x1111 to 0x4444, so that a swapped or shifted word shows.
    for (int i = 0; i < 4; ++i) U16(v2Message, 0x1111 * (i + 1));
    Raw(v2Message, {0xAC, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});  // 4 x 3 + 2 bytes, no pad
    cases.push_back({"v2 Varnet2 message of three words", true,
                     V2Record(Widget("<but2>"), {TextBlock(1, "V2", 1), ActionBlock(5, 3, v2Message)}),
                     [](const CTPPageOb& ob) {
                       EXPECT_EQ(ob.Action(0).m_code, 3);
                       // The length comes from the second message byte: 3 x 4 + 2 = 14. That is
                       // even, so no pad byte follows.
                       EXPECT_EQ(ob.Action(0).GetMessageLength(), 14u);
                       EXPECT_EQ(ob.Action(0).m_message[13], 12);
                       EXPECT_EQ(ob.Action(0).m_params.GetWord(3), 0x4444);
                     }});
  }
  {
    Bytes task, event, logoff;
    Raw(task, {0, 4, 0, 2, 0x12, 0x34, 0x56, 0x78});
    Raw(event, {0, 9, 0, 1, 0, 0, 0xAB, 0xCD});
    Raw(logoff, {0xBE, 0xEF});
    cases.push_back({"v2 task", true,
                     V2Record(Widget("<but2>"), {TextBlock(1, "T", 1), ActionBlock(5, 4, task)}),
                     [](const CTPPageOb& ob) {
                       EXPECT_EQ(ob.GetFunctionNumber(), 4);
                       // The number is kept as it is stored, one less than the task's own, and
                       // nothing is added on reading.
                       EXPECT_EQ(ob.Action(0).m_taskNumberMinus1, 4);
                       EXPECT_EQ(ob.Action(0).m_taskFunction, 2);
                       EXPECT_EQ(ob.Action(0).m_taskWords[1], 0x5678);
                     }});
    cases.push_back({"v2 event", true,
                     V2Record(Widget("<but2>"), {TextBlock(1, "E", 1), ActionBlock(5, 5, event)}),
                     [](const CTPPageOb& ob) {
                       EXPECT_EQ(ob.GetFunctionNumber(), 5);
                       EXPECT_EQ(ob.Action(0).m_eventNumber, 9);
                       EXPECT_EQ(ob.Action(0).m_eventFunction, 1);
                       EXPECT_EQ(ob.Action(0).m_eventWords[1], 0xABCD);
                     }});
    cases.push_back({"v2 log off keeps its word", true,
                     V2Record(Widget("<but2>"), {TextBlock(1, "Off", 1), ActionBlock(5, 6, logoff)}),
                     [](const CTPPageOb& ob) {
                       EXPECT_EQ(ob.GetFunctionNumber(), 6);
                       // A log-off block has just this word after its code. It is carried along
                       // unchanged.
                       EXPECT_EQ(ob.Action(0).m_logOffWord, 0xBEEF);
                     }});
  }
  {
    Head20 p;
    p.baseLinkArea = 10;
    p.area = 5;
    p.channel = 0;
    p.join = 0x7F;
    p.fade = 0;
    p.words[0] = 0xDC00;
    Bytes link = Head20Bytes(p);
    // The version-2 area link has its own flag bytes here, where version 1 uses the option bits in
    // the head.
    Raw(link, {0xD0, 0});  // link, two-way, beep
    U32(link, 0x80000001);
    cases.push_back({"v2 area-link button", true,
                     V2Record(Widget("<but2>", 0x08), {TextBlock(1, "Link", 1), ActionBlock(5, 9, link)}),
                     [](const CTPPageOb& ob) {
                       EXPECT_EQ(ob.GetFunctionNumber(), 9);
                       const CTPPageObALink& a = ob.AreaLink();
                       EXPECT_EQ(a.GetArea(), 5);
                       EXPECT_EQ(a.GetBaseLinkArea(), 10);
                       EXPECT_EQ(a.GetLinkMask(), 0x80000001u);
                       EXPECT_TRUE(a.IsLink());
                       EXPECT_FALSE(a.IsOneWay());
                       EXPECT_TRUE(a.IsAutoLink());
                       EXPECT_TRUE(a.IsBeep());
                       EXPECT_EQ(a.GetWord(0), 0xDC00);
                     }});
  }
  {
    Head20 p;
    p.area = 3;
    p.channel = 2;
    p.fade = 20;
    Bytes ot = Head20Bytes(p);
    // Bits 5 to 7 of 0x58 hold 2, fade to toggle preset; the two bits 0x18 are ramping and program
    // level.
    Raw(ot, {0x58, 0, 0});  // fade to toggle preset, ramping, program level
    U16(ot, 200);
    U8(ot, 25);
    U16(ot, 1);
    U16(ot, 4);
    cases.push_back(
        {"v2 one-touch button", true,
         V2Record(Widget("<but2>", 0x08), {TextBlock(1, "OT", 1), ActionBlock(5, 10, ot, 0x12, 0x34)}),
         [](const CTPPageOb& ob) {
           EXPECT_EQ(ob.GetFunctionNumber(), 10);
           const CTPPageObOT& o = ob.OneTouch();
           EXPECT_EQ(o.GetFunction(), CTPPageObOT::kFadeToToggle);
           EXPECT_EQ(o.GetArea(), 3);
           EXPECT_EQ(o.GetChannel(), 2);
           EXPECT_EQ(o.GetProgrammingFade(), 200);
           EXPECT_EQ(o.GetOffLevel(), 25);
           EXPECT_EQ(o.GetOffPreset(), 4);
           EXPECT_TRUE(o.IsProgramLevel());
           // The first of the two bytes after the action code lands at offset 3 of the function
           // data. The byte comparison later shows that both come back.
           EXPECT_EQ(ob.GetFunctionData()[3], 0x12);
         }});
  }
  {
    Head20 p;
    p.area = 2;
    p.channel = 5;
    Bytes slider = Head20Bytes(p);
    // The lowest and highest level follow the 20-byte head as single bytes.
    Raw(slider, {10, 250});
    cases.push_back({"v2 slider", true,
                     V2Record(Widget("<sld2>"), {TextBlock(1, "Slide", 1), ActionBlock(5, 11, slider)}),
                     [](const CTPPageOb& ob) {
                       EXPECT_EQ(ob.GetKind(), kKindSlider);
                       EXPECT_EQ(ob.GetFunctionNumber(), 11);
                       EXPECT_EQ(ob.Action(0).m_sliderMinLevel, 10);
                       EXPECT_EQ(ob.Action(0).m_sliderMaxLevel, 250);
                     }});
  }
  // A spin widget is stored in version 2 even for an owner without support. Its special target
  // block has only the code, 2 bytes, where code 0xFFF9 above brings 13.
  cases.push_back({"spin stays version 2 without version-2 support", false,
                   V2Record(Widget("<spn2>"), {TextBlock(1, "Spin", 1), Block(8, Bytes{0x00, 0x0C})}),
                   [](const CTPPageOb& ob) {
                     CString name;
                     EXPECT_TRUE(ob.GetKindName(&name));
                     EXPECT_EQ(name, "Spin");
                     EXPECT_EQ(ob.SpecialTarget().code, 12);
                   }});
  // With 80 characters there is no zero byte left in the field, so the reader must stop at the
  // field's width and not search for an end.
  cases.push_back({"80-character title fills the version-1 field", false,
                   V1Record(Widget("<butt>"), "", std::string(80, 'T'), 0, Image({{0, 0x9C}, {19, 1}})),
                   [](const CTPPageOb& ob) { EXPECT_EQ(ob.GetText(), CString(std::string(80, 'T'))); }});
  return cases;
}

}  // namespace

// The main check of the format. What is decoded is looked at before the store, so a failure there
// points to the reader and a failure of the byte comparison alone to the writer or to a field
// nobody reads.
TEST(PageRecord, FixturesDecodeAndStoreBackByteForByte) {
  for (const RecordCase& c : RoundTripCases()) {
    SCOPED_TRACE(c.name);
    V2RecordOwner owner(c.v2Owner);
    CTPPageOb ob;
    ASSERT_TRUE(ReadWidget(c.record, ob));
    c.check(ob);
    EXPECT_EQ(StoreWidget(c.record, ob), c.record);
  }
}

// The length counts 4 bytes of block head and 4 of code and image bytes. A preset then has 20 + 2
// bytes, 30 in all; a message four words and 7 + 1 bytes, 24 in all; a task or event 8 more, 16; a
// log off 2 more, 10.
TEST(PageRecord, BlockLengthsFollowTheTables) {
  V2RecordOwner owner(true);
  struct Case {
    int code;
    unsigned length;
  } cases[] = {{1, 30}, {2, 30}, {3, 24}, {4, 16}, {5, 16}, {6, 10}, {11, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    CTPPageOb ob;
    ASSERT_TRUE(ReadWidget(V2Record(Widget("<but2>"), {TextBlock(1, "ab", 1)}), ob));
    ob.SetFunctionNumber(c.code);
    // The widget's function number and the code of its action are separate fields, and both are
    // set here so that they agree.
    ob.Action(0).m_code = c.code;
    const Bytes stored = StoreWidget(V2Record(Widget("<but2>"), {TextBlock(1, "ab", 1)}), ob);
    // Head, count, the 8-byte title block, then the action block.
    ASSERT_GE(stored.size(), 34u + 8u + 4u);
    // The low byte of the block count: title and action.
    EXPECT_EQ(stored[33], 2);
    // The title block for "ab" is 8 bytes long, so the action block begins at 34 + 8 = 42 with its
    // length.
    EXPECT_EQ((stored[42] << 8) | stored[43], static_cast<int>(c.length));
    EXPECT_EQ(stored.size(), 34u + 8u + c.length);
  }
}

// The form depends on kind, function and owner together. The owner decides for a button with
// function 2. A button with area link or one touch goes to version 2 even without support, while a
// text with area link stays in version 1 even with it.
TEST(PageRecord, FormChoiceOnStore) {
  struct Case {
    const char* name;
    Bytes record;
    bool v2Owner;
    const char* storedTag;
    size_t storedLength;  // 0: any version-2 length
  };
  const Bytes but2Level = V2Record(Widget("<but2>"), {TextBlock(1, "Lvl", 1), ActionBlock(5, 2, [] {
                                                        Bytes p = Head20Bytes(Head20());
                                                        Raw(p, {0x80, 0});
                                                        return p;
                                                      }())});
  const Case cases[] = {
      {"version-2 button without support becomes a 160-byte <butt>", but2Level, false, "<butt>", 160},
      {"version-2 button with support stays", but2Level, true, "<but2>", 0},
      {"version-1 area-link button becomes version 2 on every device",
       V1Record(Widget("<butt>", 0x08, 0x03), "", "AL", 9, Image({{19, 1}})), false, "<but2>", 0},
      {"version-1 one-touch button becomes version 2 on every device",
       V1Record(Widget("<butt>", 0x08, 0x00), "", "OT", 10, Image({{19, 1}})), false, "<but2>", 0},
      {"version-1 area-link text stays version 1",
       V1Record(Widget("<text>", 0x08, 0x03), "", "AL", 9, Image({})), true, "<text>", 160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    V2RecordOwner owner(c.v2Owner);
    CTPPageOb ob;
    ASSERT_TRUE(ReadWidget(c.record, ob));
    const Bytes stored = StoreWidget(c.record, ob);
    EXPECT_EQ(std::string(stored.begin(), stored.begin() + 6), c.storedTag);
    // The length word must equal the size in both forms, since the next record of a page is found
    // by adding it to the offset.
    const size_t length = static_cast<size_t>((stored[10] << 8) | stored[11]);
    EXPECT_EQ(length, stored.size());
    if (c.storedLength)
      EXPECT_EQ(stored.size(), c.storedLength);
    else
      EXPECT_NE(stored.size(), 160u);
  }
}

// Block 9 is decoded and can be asked for, but the writer has no counterpart. Reading and storing
// a record is therefore not neutral: blocks 9 and 4 go, and the count falls from 3 to 1.
TEST(PageRecord, BlocksThatAreNeverWrittenAreDroppedOnStore) {
  V2RecordOwner owner(true);
  Bytes three;
  Raw(three, {0, 7, 0, 8, 0, 9});
  const Bytes record =
      V2Record(Widget("<but2>"), {TextBlock(1, "Keep", 1), Block(9, three), Block(4, Bytes{1, 2, 3, 4})});
  CTPPageOb ob;
  ASSERT_TRUE(ReadWidget(record, ob));
  EXPECT_EQ(ob.GetThreeValues()[0], 7u);
  EXPECT_EQ(ob.GetThreeValues()[2], 9u);
  EXPECT_EQ(StoreWidget(record, ob), V2Record(Widget("<but2>"), {TextBlock(1, "Keep", 1)}));
}

// A highlighted title that is empty is not the same as none: the block itself makes it present,
// whatever its text.
TEST(PageRecord, HighlightedTitlePresence) {
  V2RecordOwner owner(true);
  CTPPageOb without, empty;
  ASSERT_TRUE(ReadWidget(V2Record(Widget("<but2>", 0x08), {TextBlock(1, "A", 1)}), without));
  EXPECT_FALSE(without.HasHighlightedTitle());
  ASSERT_TRUE(
      ReadWidget(V2Record(Widget("<but2>", 0x08), {TextBlock(1, "A", 1), TextBlock(2, "", 1)}), empty));
  EXPECT_TRUE(empty.HasHighlightedTitle());
  EXPECT_EQ(empty.GetHighlightedTitle(), "");
}

TEST(PageRecord, TitleRulesOfSetText) {
  CTPPageOb ob;
  // A text that is far too long is refused, one of 100 characters is cut to 79. This limit holds
  // for typed text only; a record read from a file may hold 80.
  EXPECT_FALSE(ob.SetText(CString(std::string(200, 'x'))));
  EXPECT_TRUE(ob.SetText(CString(std::string(100, 'x'))));
  EXPECT_EQ(ob.GetText().GetLength(), 79);
  EXPECT_TRUE(ob.SetText("two\r\nlines"));
  // A line break is kept as one character, so it takes one place in the title.
  EXPECT_EQ(ob.GetText(), "two\nlines");
  EXPECT_TRUE(ob.SetHighlightedTitle(CString(std::string(100, 'h'))));
  // The highlighted title has a shorter limit of 60.
  EXPECT_EQ(ob.GetHighlightedTitle().GetLength(), 60);
}

// A block is 4 bytes of head, the text, a zero byte and the font id, made even by a pad byte. "ab"
// gives 8 and needs no pad, "abc" gives 9 and becomes 10, and 80 characters give 86.
TEST(PageRecord, TitleBlockPadding) {
  V2RecordOwner owner(true);
  struct Case {
    std::string title;
    unsigned blockLength;
  } cases[] = {{"", 6}, {"a", 8}, {"ab", 8}, {"abc", 10}, {std::string(80, 'x'), 86}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const Bytes record = V2Record(Widget("<but2>"), {TextBlock(1, c.title, 1)});
    CTPPageOb ob;
    ASSERT_TRUE(ReadWidget(record, ob));
    EXPECT_EQ(ob.GetText(), CString(c.title));
    const Bytes stored = StoreWidget(record, ob);
    // The title is the first block, so its length word is at 34, right after head and count.
    EXPECT_EQ((stored[34] << 8) | stored[35], static_cast<int>(c.blockLength));
    EXPECT_EQ(stored.size(), 34u + c.blockLength);
  }
}

TEST(PageRecord, MessagesThatDoNotFitOrAreUnknownReadAsTheDefault) {
  // What the reader puts in place of a message it cannot use. The whole message is replaced; no
  // part of the bad one is kept.
  const BYTE kDefault[7] = {0x1C, 0x01, 0x64, 0x00, 0x00, 0x00, 0xFF};
  // Eight zero bytes fill the place of the four parameter words, so the message starts where the
  // reader looks for it.
  Bytes unknownStart(8, 0);
  Raw(unknownStart, {0x99, 1, 2, 3, 4, 5, 6, 0});
  Bytes tooLong(8, 0);
  // The second byte asks for 255 x 4 + 2 = 1022 bytes. The length must be compared with the rest
  // of the block before anything is copied.
  Raw(tooLong, {0xAC, 0xFF, 1, 2});  // says 1022 bytes, the block holds 4
  Bytes shortV1(8, 0);
  // The start byte is known, but 7 bytes are needed, so the length is checked for this form too.
  Raw(shortV1, {0x1C, 1, 2, 3});  // a Varnet1 message cut after 4 bytes
  for (const Bytes* payload : {&unknownStart, &tooLong, &shortV1}) {
    CTPPageOb ob;
    ASSERT_TRUE(ReadWidget(V2Record(Widget("<but2>"), {ActionBlock(5, 3, *payload)}), ob));
    EXPECT_EQ(ob.Action(0).GetMessageLength(), 7u);
    EXPECT_EQ(0, std::memcmp(ob.Action(0).m_message, kDefault, 7));
  }
}

// Codes 9 and 10 are valid in the first action block only. In block 6 such a code is passed over
// whole: no function number, no second action, and no option bits from its flags.
TEST(PageRecord, AreaLinkAndOneTouchAreRefusedAsSecondAction) {
  Bytes ot = Head20Bytes(Head20());
  // The ten bytes make a complete one-touch payload, so the refusal is due to the block type and
  // not to missing data.
  Raw(ot, {0x20, 0, 0, 0, 200, 25, 0, 1, 0, 4});
  CTPPageOb ob;
  ASSERT_TRUE(ReadWidget(V2Record(Widget("<but2>"), {ActionBlock(6, 10, ot)}), ob));
  EXPECT_EQ(ob.GetFunctionNumber(), 0);
  EXPECT_EQ(ob.Action(1).m_code, 0);
  EXPECT_EQ(ob.GetOptionBits(), 0);
}

// Shows where the 20-byte head goes in the function data: join at 10, base link area at 12 and 13,
// area at 14 and 15, the last byte of the fade at 18 and of the channel at 29. Each byte of the
// head differs, so a mix-up is seen.
TEST(PageRecord, GotoBlockAndParameterBlockFillTheImage) {
  Head20 p;
  p.baseLinkArea = 0x0102;
  p.area = 0x0304;
  p.channel = 0x0506;
  p.join = 0x07;
  p.fade = 0x08090A;
  p.words[0] = 0x1111;
  p.words[3] = 0x4444;
  Bytes gotoPayload = Head20Bytes(p);
  U16(gotoPayload, 1234);
  CTPPageOb ob;
  ASSERT_TRUE(ReadWidget(V2Record(Widget("<but2>"), {ActionBlock(5, 8, gotoPayload)}), ob));
  // The code from the block replaces the 0xFFFF in the record's head.
  EXPECT_EQ(ob.GetGotoCode(), 1234);
  EXPECT_EQ(ob.GetFunctionNumber(), 0);  // goto page writes no function number
  const BYTE* image = ob.GetFunctionData();
  EXPECT_EQ(image[12], 0x01);
  EXPECT_EQ(image[15], 0x04);
  EXPECT_EQ(image[29], 0x06);
  EXPECT_EQ(image[10], 0x07);
  EXPECT_EQ(image[18], 0x0A);
  EXPECT_EQ(ob.GetWord(3), 0x4444);

  // Block 7 holds the bare 20-byte head, with no code and no image bytes before it, but fills the
  // same places.
  CTPPageOb params;
  ASSERT_TRUE(ReadWidget(V2Record(Widget("<but2>"), {Block(7, Head20Bytes(p))}), params));
  EXPECT_EQ(params.GetFunctionData()[14], 0x03);
  EXPECT_EQ(params.GetWord(0), 0x1111);
}

// Function 7 has no action form here. Neither the toggle attribute nor the byte in the function
// data may reach the actions, which equal freshly made ones.
TEST(PageRecord, FunctionSevenLeavesBothActionsAtTheirDefaults) {
  CTPPageOb ob;
  ASSERT_TRUE(ReadWidget(V1Record(Widget("<butt>", 0x08), "", "U", 7, Image({{4, 0x1C}})), ob));
  EXPECT_EQ(ob.Action(0), CTPPageObFunc(false));
  EXPECT_EQ(ob.Action(1), CTPPageObFunc(true));
}

TEST(PageRecord, OneTouchAlwaysStoresTheToggleBit) {
  const Bytes record = V1Record(Widget("<text>", 0x00, 0x20), "", "OT", 10, Image({{19, 1}}));
  CTPPageOb ob;
  ASSERT_TRUE(ReadWidget(record, ob));
  // The bit is clear in the record and cleared again here, so when it is found at byte 23, the low
  // byte of the attributes, the store has put it there.
  ob.SetAttributes(0);
  const Bytes stored = StoreWidget(record, ob);
  EXPECT_EQ(stored[23] & 0x08, 0x08);
}

// One function has the same number in both forms, only shifted: toggle is 2, so 2 x 16 = 0x20 in
// version 1 and 2 x 32 = 0x40 in version 2. Each form is stored and read again, so reader and
// writer must agree on it.
TEST(PageRecord, OneTouchFunctionEncodingsAgree) {
  // Field value, version-1 option bits 4-5, version-2 flags bits 5-7.
  struct Case {
    int function;
    unsigned v1Bits;
    unsigned v2Flags;
  } cases[] = {{CTPPageObOT::kFadeToToggle, 0x20, 0x40},
               {CTPPageObOT::kFadeToCurrent, 0x10, 0x20},
               {CTPPageObOT::kFadeToPreset, 0x00, 0x00}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    const Bytes v1 = V1Record(Widget("<text>", 0x08), "", "OT", 10, Image({{19, 1}}));
    {
      V2RecordOwner owner(false);
      CTPPageOb ob;
      ASSERT_TRUE(ReadWidget(v1, ob));
      ob.OneTouch().SetFunction(c.function);
      // Program level and ramping share the byte with the function. With both off, the byte can be
      // compared as a whole.
      ob.OneTouch().SetProgramLevel(false);
      ob.OneTouch().SetRamping(false);
      const Bytes stored = StoreWidget(v1, ob);
      // Byte 31 is the last of the head and holds the option bits.
      EXPECT_EQ(stored[31], c.v1Bits);
      CTPPageOb back;
      ASSERT_TRUE(ReadWidget(stored, back));
      EXPECT_EQ(back.OneTouch().GetFunction(), c.function);
    }
    {
      // The same function on a button takes the version-2 form, although no owner with support is
      // set in this part.
      const Bytes v1Button = V1Record(Widget("<butt>", 0x08), "", "OT", 10, Image({{19, 1}}));
      CTPPageOb ob;
      ASSERT_TRUE(ReadWidget(v1Button, ob));
      ob.OneTouch().SetFunction(c.function);
      ob.OneTouch().SetProgramLevel(false);
      ob.OneTouch().SetRamping(false);
      const Bytes stored = StoreWidget(v1Button, ob);
      // Title block "OT" (8 bytes) at 34, the one-touch block at 42; flags at block byte 28.
      ASSERT_EQ(stored.size(), 34u + 8u + 38u);
      EXPECT_EQ((stored[42] << 8) | stored[43], 38);
      // Flags come after 4 bytes of block head, 4 of code and image bytes and the 20-byte head,
      // which makes 28.
      EXPECT_EQ(stored[42 + 28], c.v2Flags);
      CTPPageOb back;
      ASSERT_TRUE(ReadWidget(stored, back));
      EXPECT_EQ(back.OneTouch().GetFunction(), c.function);
    }
  }
  // Flags 3..7 in bits 5-7 read as fade to preset.
  Bytes ot = Head20Bytes(Head20());
  // 0xE0 puts 7 in the function bits, a value without a meaning of its own.
  Raw(ot, {0xE0, 0, 0, 0, 200, 25, 0, 1, 0, 4});
  CTPPageOb ob;
  ASSERT_TRUE(ReadWidget(V2Record(Widget("<but2>"), {ActionBlock(5, 10, ot)}), ob));
  EXPECT_EQ(ob.OneTouch().GetFunction(), CTPPageObOT::kFadeToPreset);
}

// Records that do not lie whole inside the data do not read.
TEST(PageRecord, RecordsThatDoNotFitAreUnreadable) {
  const Bytes good = V1Record(Widget("<butt>"), "", "B", 0, Image({}));
  // Cut to 100 bytes while the length word still says 160.
  Bytes truncated(good.begin(), good.begin() + 100);
  // Ends inside the 32-byte head, so not even all head fields are there.
  Bytes shortHead(good.begin(), good.begin() + 20);
  // The length word fits, but the 160 bytes a version-1 body is read from do not.
  Bytes shortLast(good.begin(), good.begin() + 150);
  shortLast[11] = 150;
  Bytes v2Long = V2Record(Widget("<but2>"), {TextBlock(1, "A", 1)});
  // This is the high byte of the length, so the record now claims far more than its 42 bytes.
  v2Long[10] = 0x01;  // says 256 bytes
  Bytes v2Tiny = V2Record(Widget("<but2>"), {});
  // A length below 32 cannot hold a head, although the bytes of the record are all there.
  v2Tiny[11] = 20;  // below the head
  for (const Bytes* record : {&truncated, &shortHead, &shortLast, &v2Long, &v2Tiny}) {
    CTPPageOb ob;
    EXPECT_FALSE(ReadWidget(*record, ob));
  }
}

// A version-1 record is read from its fixed offsets whatever its length word
// says, and a version-2 block shorter than its head is stepped over: pages
// with such records are read and shown, not refused as damaged.
TEST(PageRecord, RecordsWithOddLengthsThatFitAreRead) {
  // In these pages the next record is found by the length word alone, while the body of a
  // version-1 record is always 160 bytes. The two may disagree as long as everything lies inside
  // the data.
  Head head = Widget("<butt>");
  Bytes longV1 = V1Record(head, "", "Long", 1, Image({{5, 7}}));
  longV1[11] = 200;  // 40 bytes more than its body
  // The filler is not zero, so it would show if the next record were looked for at 160 instead of
  // 200.
  longV1.resize(200, 0xEE);
  Bytes shortV1 = V1Record(head, "", "Short", 0, Image({}));
  shortV1[11] = 150;  // the next record starts inside its function data
  // Reading this record's body takes its last 10 bytes from the record behind it, which must
  // therefore exist. Title and function number lie before the cut.
  shortV1.resize(150);
  const Bytes next = V1Record(Widget("<text>"), "", "Next", 0, Image({}));
  V2RecordOwner owner(true);
  // A block of length 0 ends the walk; what follows it is never read.
  const Bytes zeroBlock =
      V2Record(Widget("<but2>", 0x08), {TextBlock(1, "Kept", 1), Bytes{0, 0, 0, 0x4D}, TextBlock(2, "Unread", 1)});
  // A block of length 2 is stepped over: the highlighted title after it reads.
  const Bytes shortBlock =
      V2Record(Widget("<but2>", 0x08), {TextBlock(1, "Title", 1), Bytes{0, 2}, TextBlock(2, "Lit", 1)});
  struct Case {
    const char* name;
    Bytes page;
    int count;  // objects, the page record included
    std::function<void(const CTPPageEd&)> check;
  };
  const Case cases[] = {
      {"version-1 record longer than 160", Page({NewPageRecord(), longV1, next}), 3,
       [](const CTPPageEd& e) {
         CString text;
         EXPECT_TRUE(e.GetText(&text, 1));
         EXPECT_EQ(text, "Long");
         EXPECT_EQ(e.GetFunctionNumber(1), 1);
         EXPECT_TRUE(e.GetText(&text, 2));
         EXPECT_EQ(text, "Next");
       }},
      {"version-1 record shorter than 160", Page({NewPageRecord(), shortV1, next}), 3,
       [](const CTPPageEd& e) {
         CString text;
         EXPECT_TRUE(e.GetText(&text, 1));
         EXPECT_EQ(text, "Short");
         EXPECT_TRUE(e.GetText(&text, 2));
         EXPECT_EQ(text, "Next");
       }},
      {"block of length 0", Page({NewPageRecord(), zeroBlock, next}), 3,
       [](const CTPPageEd& e) {
         CString text;
         EXPECT_TRUE(e.GetText(&text, 1));
         EXPECT_EQ(text, "Kept");
         // Begins with the opposite of the expected answer, so a call that writes nothing fails
         // the test.
         BYTE present = 1;
         e.HasHighlightedTitle(&present, 1);
         EXPECT_EQ(present, 0);
       }},
      {"block of length 2", Page({NewPageRecord(), shortBlock, next}), 3,
       [](const CTPPageEd& e) {
         CString text;
         EXPECT_TRUE(e.GetText(&text, 1));
         EXPECT_EQ(text, "Title");
         BYTE present = 0;
         e.HasHighlightedTitle(&present, 1);
         EXPECT_EQ(present, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CString problem;
    // The check of the file and the reader have to accept the same pages; otherwise a page that
    // can be shown would be rejected on loading.
    EXPECT_TRUE(CheckPageFile(c.page.data(), c.page.size(), &problem)) << problem.GetString();
    CFFile file;
    file.SetName("PAGE0001PAG_", 12);
    ASSERT_TRUE(file.SetData(c.page.data(), static_cast<DWORD>(c.page.size())));
    CTPPageEd editor;
    ASSERT_TRUE(editor.SetFile(&file));
    EXPECT_EQ(CTPPageEd::GetObjectCount(&editor), c.count);
    c.check(editor);
    // Stored again, the record takes its own form and the page still holds together.
    ASSERT_TRUE(editor.SetObjectId(1, 1));
    const std::vector<BYTE> stored = editor.Data();
    EXPECT_TRUE(CheckPageFile(stored.data(), stored.size(), &problem)) << problem.GetString();
    EXPECT_EQ(CTPPageEd::GetObjectCount(&editor), c.count);
    // The same check runs again, so the stored record must read like the odd one did, and the
    // record after it must still be found.
    c.check(editor);
  }
  // A record that runs past the data is still refused, and so is a
  // version-1 record whose 160 bytes do not fit.
  Bytes pastEnd = Page({NewPageRecord(), longV1});
  // One byte is missing: the record claims 200 and 199 are left.
  pastEnd.resize(pastEnd.size() - 1);
  // The same short record as above, now without a follower: its body would need 320 bytes of page
  // and only 310 are there.
  Bytes shortAtEnd = Page({NewPageRecord(), shortV1});
  for (const Bytes* page : {&pastEnd, &shortAtEnd}) {
    CString problem;
    EXPECT_FALSE(CheckPageFile(page->data(), page->size(), &problem));
    // A refusal must come with a text for the user.
    EXPECT_FALSE(problem.IsEmpty());
  }
}

TEST(PageRecord, BlockWalkStopsAtABlockThatRunsPastTheRecord) {
  Bytes record = V2Record(Widget("<but2>"), {TextBlock(1, "Kept", 1), TextBlock(2, "Lost", 1)});
  // "Kept" makes a block of 10 bytes, so the second one starts at 44 and the low byte of its
  // length is at 45. The walk stops there, but what was read before it stays and the record
  // remains readable.
  record[34 + 10 + 1] = 200;  // the second block claims 200 bytes
  CTPPageOb ob;
  ASSERT_TRUE(ReadWidget(record, ob));
  EXPECT_EQ(ob.GetText(), "Kept");
  EXPECT_FALSE(ob.HasHighlightedTitle());
}

// An index beyond the range a page can have is told apart from one that is in range but runs out
// of data: 513 gives NoRecord, 2 gives PastEnd. A negative index is not refused and finds the page
// record at 0.
TEST(PageRecord, WalkLimits) {
  const Bytes page = Page({NewPageRecord(), V1Record(Widget("<butt>"), "", "B", 0, Image({}))});
  unsigned offset = 0;
  EXPECT_EQ(FindPageRecord(page.data(), static_cast<unsigned>(page.size()), 513, &offset),
            PageWalkResult::NoRecord);
  EXPECT_EQ(FindPageRecord(page.data(), static_cast<unsigned>(page.size()), 2, &offset),
            PageWalkResult::PastEnd);
  EXPECT_EQ(FindPageRecord(page.data(), static_cast<unsigned>(page.size()), -3, &offset),
            PageWalkResult::Found);
  EXPECT_EQ(offset, 0u);
  EXPECT_EQ(FindPageRecord(page.data(), static_cast<unsigned>(page.size()), 1, &offset),
            PageWalkResult::Found);
  EXPECT_EQ(offset, 160u);
  Bytes zeroLength = page;
  // Bytes 10 and 11 are the length of the page record. With 0 there the walk to record 1 cannot
  // advance, so it ends as past the data.
  zeroLength[11] = 0;
  zeroLength[10] = 0;
  EXPECT_EQ(FindPageRecord(zeroLength.data(), static_cast<unsigned>(zeroLength.size()), 1, &offset),
            PageWalkResult::PastEnd);
}

// A fresh record has 160 bytes in the version-1 layout even with a version-2 tag. Read as version
// 2 it still makes sense: bytes 32 and 33 are zero, which means no blocks. The page tag is the
// same with and without support.
TEST(PageRecord, InitRecordBytes) {
  struct Case {
    int kind;
    bool v2;
    const char* tag;
  } cases[] = {{kKindSlider, false, "<slid>"}, {kKindSlider, true, "<sld2>"}, {kKindButton, false, "<butt>"},
               {kKindButton, true, "<but2>"},  {kKindText, false, "<text>"},  {kKindText, true, "<txt2>"},
               {kKindPage, true, "<page>"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    V2RecordOwner owner(c.v2);
    // The buffer is not cleared, and all 160 bytes are compared, so InitRecord has to write each
    // of them.
    BYTE rec[160];
    ASSERT_TRUE(CTPPageOb().InitRecord(rec, c.kind, 7));
    Head h;
    h.tag = c.tag;
    h.id = 7;
    h.x = 10;
    h.y = 10;
    h.w = 100;
    h.h = 45;
    h.style = 0;
    EXPECT_EQ(Bytes(rec, rec + 160), V1Record(h, "", "", 0, Bytes(32, 0)));
  }
  BYTE rec[160];
  // These kinds have no tag for a new record; a null buffer is refused as well.
  EXPECT_FALSE(CTPPageOb().InitRecord(rec, kKindOther, 1));
  EXPECT_FALSE(CTPPageOb().InitRecord(rec, kKindKeypad, 1));
  EXPECT_FALSE(CTPPageOb().InitRecord(nullptr, kKindButton, 1));
}

// A page of every fixture record: changing one record through the editor
// changes that record's field and no byte of any other record.
TEST(PageRecord, EditingOneRecordOfAFixturePageLeavesTheOthersByteIdentical) {
  const std::vector<RecordCase> cases = RoundTripCases();
  std::vector<Bytes> records{NewPageRecord()};
  for (size_t i = 0; i < cases.size(); ++i) {
    Bytes record = cases[i].record;
    // All fixtures carry id 1. Here each gets its own index, the way records of one page are
    // numbered.
    record[8] = 0;
    record[9] = static_cast<std::uint8_t>(i + 1);
    records.push_back(record);
  }
  const Bytes data = Page(records);
  // Starts at 1, because record 0 is the page and the fixture list begins one place later.
  for (size_t k = 1; k < records.size(); ++k) {
    SCOPED_TRACE(cases[k - 1].name);
    // Support is set for the edited record only. The others may be of either form, since changing
    // one field stores just that record, unlike adding or deleting a widget.
    V2RecordOwner owner(cases[k - 1].v2Owner);
    CFFile file;
    file.SetName("PAGE0001PAG_", 12);
    file.SetData(data.data(), static_cast<DWORD>(data.size()));
    CTPPageEd editor;
    ASSERT_TRUE(editor.SetFile(&file));
    ASSERT_EQ(CTPPageEd::GetObjectCount(&editor), static_cast<int>(records.size()));
    // The goto code is at bytes 28 and 29 in both forms, and changing it does not alter the
    // length. All other records therefore stay where they are.
    ASSERT_TRUE(editor.SetGotoCode(0x1234, static_cast<int>(k)));
    std::vector<Bytes> expected = records;
    expected[k][28] = 0x12;
    expected[k][29] = 0x34;
    EXPECT_EQ(Bytes(editor.Data().begin(), editor.Data().end()), Page(expected));
  }
}

// Reading and writing a record of a page file: the file's owner decides the
// form the record is stored in.
TEST(PageRecord, AttachAndStoreOnAPageFile) {
  // This check looks at the device it is given, where the others ignore it, so the test also shows
  // that the owner recorded in the file reaches it.
  SetV2WidgetSupportCheck([](const CDeviceInfo& owner) { return owner.m_nDeviceCode == 207; });
  Bytes levelPayload = Head20Bytes(Head20());
  Raw(levelPayload, {0x80, 0});
  const Bytes record = V2Record(Widget("<but2>"), {TextBlock(1, "Lvl", 1), ActionBlock(5, 2, levelPayload)});
  const Bytes data = Page({NewPageRecord(), record});
  struct Case {
    const char* name;
    int deviceCode;
    const char* storedTag;
    size_t storedLength;
  } cases[] = {
      {"owner with version-2 widgets keeps the form", 207, "<but2>", record.size()},
      {"owner without them gets version 1", 100, "<butt>", 160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CFFile file;
    file.SetName("PAGE0003PAG_", 12);
    file.SetDevice(c.deviceCode, 12);
    file.SetData(data.data(), static_cast<DWORD>(data.size()));
    CTPPageOb ob;
    // Refused in turn: no file, an index beyond the range of a page, and an index one past the
    // last record.
    EXPECT_FALSE(ob.Attach(nullptr, 1));
    EXPECT_FALSE(ob.Attach(&file, 513));
    EXPECT_FALSE(ob.Attach(&file, 2));
    ASSERT_TRUE(ob.Attach(&file, 1));
    int code = 0, box = 0;
    ASSERT_TRUE(ob.GetOwnerDevice(&code, &box));
    EXPECT_EQ(code, c.deviceCode);
    EXPECT_EQ(box, 12);
    EXPECT_EQ(ob.GetFunctionNumber(), 2);

    // Changes the object only. The file keeps its old bytes until a Store succeeds, and the
    // refused ones leave it alone.
    ob.SetGotoCode(0x0102);
    EXPECT_FALSE(ob.Store(nullptr, 1));
    EXPECT_FALSE(ob.Store(&file, 513));
    EXPECT_EQ(Bytes(file.Data().begin(), file.Data().end()), data);
    ASSERT_TRUE(ob.Store(&file, 1));
    const Bytes stored(file.Data().begin() + 160, file.Data().end());
    // In version 2 the record stays at 34 + 10 + 30 = 74 bytes; for the other owner it grows to
    // 160.
    ASSERT_EQ(stored.size(), c.storedLength);
    EXPECT_EQ(std::string(stored.begin(), stored.begin() + 6), c.storedTag);
    EXPECT_EQ((stored[28] << 8) | stored[29], 0x0102);
    EXPECT_EQ((stored[10] << 8) | stored[11], static_cast<int>(c.storedLength));
    EXPECT_EQ(Bytes(file.Data().begin(), file.Data().begin() + 160), NewPageRecord());
  }
  SetV2WidgetSupportCheck([](const CDeviceInfo&) { return false; });
}

// A file that refuses the new data keeps the old.
TEST(PageRecord, StoreRefusedByTheFileLeavesItsData) {
  // Takes the message box that the refusal brings up, and counts it.
  ScriptedMessageBox boxes;
  const Bytes record = V1Record(Widget("<butt>"), "", "B", 0, Image({{19, 1}}));
  const Bytes data = Page({NewPageRecord(), record});
  CFFile file;
  file.SetName("PAGE0003PAG_", 12);
  file.SetData(data.data(), static_cast<DWORD>(data.size()));
  // Set after the data went in, since the same limit would apply to that call. The record keeps
  // its 160 bytes, so the new data is exactly as long as the limit, and that is already refused.
  file.SetMaxLength(static_cast<DWORD>(data.size()));
  CTPPageOb ob;
  ASSERT_TRUE(ob.Attach(&file, 1));
  // Gives the store something to change, so that unchanged data proves the refusal.
  ob.SetX(99);
  EXPECT_FALSE(ob.Store(&file, 1));
  EXPECT_EQ(Bytes(file.Data().begin(), file.Data().end()), data);
  EXPECT_EQ(boxes.Count(), 1u);
}

// A message typed with a start byte the panel does not know is written as the
// default message, as it reads back; the block never goes out without one.
TEST(PageRecord, MessageWithAnUnknownStartByteIsWrittenAsTheDefault) {
  // With support on, the button keeps the version-2 form and has an action block to look at.
  V2RecordOwner owner(true);
  const Bytes original = V2Record(Widget("<but2>"), {TextBlock(1, "ab", 1)});
  struct Case {
    const char* name;
    std::vector<BYTE> message;
    Bytes payload;  // after the code and the two image bytes
  } cases[] = {
      {"unknown start byte", {0x99, 1, 2, 3, 4, 5, 6}, {0x1C, 0x01, 0x64, 0x00, 0x00, 0x00, 0xFF, 0}},
      {"Varnet1 start byte", {0x5C, 1, 2, 3, 4, 5, 6}, {0x5C, 1, 2, 3, 4, 5, 6, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTPPageOb ob;
    ASSERT_TRUE(ReadWidget(original, ob));
    ob.SetFunctionNumber(3);
    CTPPageObFunc& action = ob.Action(0);
    action.m_code = 3;
    // Writes straight into the message array and not through SetMessage, so the start byte reaches
    // the writer as typed.
    std::copy(c.message.begin(), c.message.end(), action.m_message);
    Bytes payload;
    // The action's parameters were not touched, so the block must carry the default of 0x9C00 in
    // all four words.
    for (int i = 0; i < 4; ++i) U16(payload, 0x9C00);
    Append(payload, c.payload);
    // The pad byte at the end belongs to both expected payloads: each message is 7 bytes long and
    // the block has to be even.
    EXPECT_EQ(StoreWidget(original, ob),
              V2Record(Widget("<but2>"), {TextBlock(1, "ab", 1), ActionBlock(5, 3, payload)}));
  }
}
