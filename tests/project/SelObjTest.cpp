/*
 * Checks CSelObj, a selection made of device code, box, kind, name, board and index. The setters
 * refuse values out of range and leave the old ones in place, and Copy applies the device ranges
 * again because the members can also be written directly. IsEqual then serves to show that Copy
 * carried everything over.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "project/SelObj.h"

TEST(CSelObj, NewSelectionNamesNothing) {
  CSelObj s;
  // Starting at -1 shows that the zeros below were written by GetDevice.
  int code = -1, box = -1;
  EXPECT_TRUE(s.GetDevice(&code, &box));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(box, 0);
  EXPECT_EQ(s.GetKind(), 0);
  EXPECT_EQ(s.GetBoard(), 0);
  // Zero would be a real position, so a selection without an index holds -1.
  EXPECT_EQ(s.GetIndex(), -1);
  char buffer[CSelObj::kNameSize] = "untouched";
  EXPECT_EQ(s.GetName(buffer), 0);
  EXPECT_STREQ(buffer, "untouched");
}

TEST(CSelObj, SetDeviceChecksRanges) {
  struct Case {
    int code, box;
    bool ok;
  } cases[] = {{0, 0, true}, {255, 65535, true}, {256, 1, false}, {-1, 1, false}, {1, 65536, false}, {1, -1, false}};
  for (const Case& c : cases) {
    CSelObj s;
    // A valid device is set first, so a refusal can be seen to change neither half. For 256/1 the
    // box alone would be acceptable, yet it stays 9.
    s.SetDevice(7, 9);
    EXPECT_EQ(s.SetDevice(c.code, c.box), c.ok) << c.code << "/" << c.box;
    int code = 0, box = 0;
    s.GetDevice(&code, &box);
    EXPECT_EQ(code, c.ok ? c.code : 7);
    EXPECT_EQ(box, c.ok ? c.box : 9);
  }
}

TEST(CSelObj, NameAcceptsAtMost126Characters) {
  CSelObj s;
  std::string ok(126, 'n');
  std::string tooLong(127, 'x');
  ASSERT_TRUE(s.SetName(ok.c_str()));
  EXPECT_FALSE(s.SetName(tooLong.c_str()));
  EXPECT_FALSE(s.SetName(nullptr));
  char buffer[CSelObj::kNameSize] = {};
  // The two refused names before this have not disturbed the one that was accepted.
  EXPECT_EQ(s.GetName(buffer), 126);
  EXPECT_EQ(std::string(buffer), ok);
  // A buffer too small for the name is left untouched.
  char small[10] = "keep";
  EXPECT_EQ(s.GetName(small, sizeof small), 0);
  EXPECT_STREQ(small, "keep");
  // An empty name empties the field.
  EXPECT_TRUE(s.SetName(""));
  EXPECT_EQ(s.GetName(buffer), 0);
}

TEST(CSelObj, CopyRefusesAnOutOfRangeSource) {
  CSelObj src;
  src.SetDevice(207, 3);
  src.SetName("PAGE0001PAG_");
  // SetDevice would refuse a box above 65535, so the member has to be set by hand to reach the
  // check in Copy.
  src.m_nBox = 70000;  // written directly
  CSelObj dst;
  dst.SetDevice(1, 1);
  EXPECT_FALSE(dst.Copy(&src));
  EXPECT_FALSE(dst.Copy(nullptr));
  EXPECT_EQ(dst.m_nDeviceCode, 1);
  // The box is made valid again so that only the code, one above 255, can be the reason for the
  // refusal.
  src.m_nBox = 3;
  src.m_nDeviceCode = 256;
  EXPECT_FALSE(dst.Copy(&src));
}

TEST(CSelObj, CopyTakesEveryField) {
  CSelObj src;
  src.SetDevice(207, 12);
  src.SetKind(SELKIND_FLASHFILE);
  src.SetName("PAGE0001PAG_");
  src.SetBoard(3);
  src.SetIndex(4);
  CSelObj dst;
  ASSERT_TRUE(dst.Copy(&src));
  EXPECT_TRUE(dst.IsEqual(&src));
  EXPECT_EQ(dst.GetNameString(), "PAGE0001PAG_");

  // From a fresh selection: an empty selection.
  CSelObj empty;
  // The target still holds a full selection here, so the copy has to clear old values as well as
  // set new ones.
  ASSERT_TRUE(dst.Copy(&empty));
  EXPECT_TRUE(dst.IsEqual(&empty));
  EXPECT_EQ(dst.GetIndex(), -1);

  // A name that SetName could not have made is copied as empty.
  std::memset(src.m_szName, 'z', sizeof src.m_szName);
  // The name field has no terminating zero anywhere now. Copy still succeeds and takes the other
  // fields, but must not treat the field as a string.
  ASSERT_TRUE(dst.Copy(&src));
  EXPECT_EQ(dst.GetNameString(), "");
}

TEST(CSelObj, EqualityLooksAtEveryField) {
  // Builds a fresh selection on each call, so a change made for one case cannot leak into the
  // next.
  auto make = [] {
    CSelObj s;
    s.SetDevice(207, 12);
    s.SetKind(SELKIND_EEPROM);
    s.SetName("readee");
    s.SetBoard(1);
    s.SetIndex(2);
    return s;
  };
  CSelObj a = make();
  CSelObj b = make();
  EXPECT_TRUE(a.IsEqual(&b));
  EXPECT_FALSE(a.IsEqual(nullptr));
  // Each change touches one field only, with code and box tried separately. "readee1" begins with
  // the original name, so a comparison that stops at the shorter length would miss it.
  std::function<void(CSelObj&)> changes[] = {
      [](CSelObj& s) { s.SetIndex(3); },      [](CSelObj& s) { s.SetBoard(2); },
      [](CSelObj& s) { s.SetKind(2); },       [](CSelObj& s) { s.SetName("readee1"); },
      [](CSelObj& s) { s.SetDevice(206, 12); }, [](CSelObj& s) { s.SetDevice(207, 13); },
  };
  for (auto& change : changes) {
    CSelObj c = make();
    change(c);
    EXPECT_FALSE(a.IsEqual(&c));
  }
}
