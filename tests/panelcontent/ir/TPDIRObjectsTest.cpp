/*
 * Checks the IR data objects on their own, with no device and no window: code words read from hex
 * text and from bytes, equality of operations and models, sorting by number, and the output and
 * power lists. The parsing tests walk tables and use a new CTPDIROperation for each row, so no
 * code carries over. The models compared for equality come from MakeModel with one and the same
 * code in their operations, so only names, order, count and use can set them apart.
 */
#include <gtest/gtest.h>

#include <vector>

#include "panelcontent/ir/IROptionLists.h"
#include "panelcontent/ir/TPDIRComponent.h"
#include "panelcontent/ir/TPDIRModel.h"

namespace {

std::vector<WORD> Words(const CTPDIROperation& op) {
  return op.m_Code.Items();
}

struct HexCase {
  const char* text;
  std::vector<WORD> words;
  const char* canonical;
};

TEST(TPDIROperationTest, HexTextParsesIntoWordsAndBackToCanonicalText) {
  // Digits are taken in fours. A shorter group ends at a space or at the end of the text and
  // counts as a number of its own: ABCDE gives ABCD and then E as 000E, not E000. A character that
  // is no hex digit still takes a place, with the value 0, so 12G4 is 1204.
  const HexCase cases[] = {
      {"0000 006D 0022 0002", {0x0000, 0x006D, 0x0022, 0x0002}, "0000 006D 0022 0002"},
      {"0000006D", {0x0000, 0x006D}, "0000 006D"},
      {"12", {0x0012}, "0012"},
      {"ABCDE", {0xABCD, 0x000E}, "ABCD 000E"},
      {"12G4", {0x1204}, "1204"},
      {"abcd ef", {0xABCD, 0x00EF}, "ABCD 00EF"},
      {"  1   2  ", {0x0001, 0x0002}, "0001 0002"},
      {"0000 6d 22", {0x0000, 0x006D, 0x0022}, "0000 006D 0022"},
      {"FFFF1", {0xFFFF, 0x0001}, "FFFF 0001"},
      {"", {}, ""},
      {"     ", {}, ""},
  };
  for (const HexCase& c : cases) {
    CTPDIROperation op(1, 1, "x");
    op.SetCodeFromHex(c.text);
    EXPECT_EQ(Words(op), c.words) << '"' << c.text << '"';
    EXPECT_EQ(op.m_strHex, CString(c.canonical)) << '"' << c.text << '"';
  }
}

TEST(TPDIROperationTest, NullHexTextClearsEarlierCode) {
  CTPDIROperation op(1, 1, "x");
  // The first code gives the null call something to clear; on a new operation an empty result
  // would prove nothing.
  op.SetCodeFromHex("1234 5678");
  op.SetCodeFromHex(nullptr);
  EXPECT_TRUE(Words(op).empty());
  EXPECT_EQ(op.m_strHex, CString(""));
}

struct BytesCase {
  std::vector<BYTE> bytes;
  std::vector<WORD> words;
};

TEST(TPDIROperationTest, BytesBecomeBigEndianWordsWithOddTailAsHighByte) {
  // An odd last byte fills the high half of its word: 12 34 56 ends in 5600. A short group of hex
  // text fills the low half instead, as 12 becomes 0012 in the hex test.
  const BytesCase cases[] = {
      {{0x12, 0x34, 0x56}, {0x1234, 0x5600}},
      {{0x00, 0x6D}, {0x006D}},
      {{0xFF}, {0xFF00}},
      {{0x01, 0x02, 0x03, 0x04}, {0x0102, 0x0304}},
  };
  for (const BytesCase& c : cases) {
    CTPDIROperation op(1, 1, "x");
    // The buffer ends exactly at the given length: any read past it is caught
    // by the sanitizers.
    std::vector<BYTE> exact(c.bytes);
    op.SetCodeBytes(exact.data(), static_cast<int>(exact.size()));
    EXPECT_EQ(Words(op), c.words);
  }
  CTPDIROperation none(1, 1, "x");
  BYTE b = 7;
  none.SetCodeBytes(&b, 0);
  none.SetCodeBytes(&b, -3);
  EXPECT_TRUE(Words(none).empty());
}

TEST(TPDIROperationTest, CodeBytesComeOutHighByteFirst) {
  CTPDIROperation op(1, 1, "x");
  op.SetCodeFromHex("1234 00FF A000");
  // GetCodeBytes is given no length, so the buffer must be sized from GetCodeByteCount first:
  // three words need six bytes.
  std::vector<BYTE> out(static_cast<size_t>(op.GetCodeByteCount()));
  op.GetCodeBytes(out.data());
  EXPECT_EQ(out, (std::vector<BYTE>{0x12, 0x34, 0x00, 0xFF, 0xA0, 0x00}));
  EXPECT_EQ(op.m_strHex, CString("1234 00FF A000"));
}

TEST(TPDIROperationTest, EqualityIgnoresNumberAndIdButNotDelayNameOrCode) {
  CTPDIROperation a(1, 1, "Power");
  a.SetCodeFromHex("0000 006D");
  a.m_wLeadDelay = 10;

  CTPDIROperation renumbered(7, 9, "Power");
  // This leaves the single word 006D, which the next call replaces; only then do both operations
  // hold 0000 006D.
  renumbered.SetCodeFromHex("6d");  // parsed differently, same canonical text
  renumbered.SetCodeFromHex("0000 006D");
  renumbered.m_wLeadDelay = 10;
  EXPECT_TRUE(a.IsEqual(renumbered));

  CTPDIROperation delayed(1, 1, "Power");
  delayed.SetCodeFromHex("0000 006D");
  delayed.m_wLeadDelay = 11;
  EXPECT_FALSE(a.IsEqual(delayed));

  CTPDIROperation renamed(1, 1, "power");
  renamed.SetCodeFromHex("0000 006D");
  renamed.m_wLeadDelay = 10;
  EXPECT_FALSE(a.IsEqual(renamed));

  CTPDIROperation recoded(1, 1, "Power");
  recoded.SetCodeFromHex("0000 006E");
  recoded.m_wLeadDelay = 10;
  EXPECT_FALSE(a.IsEqual(recoded));
}

// Numbers the operations from 1 in the order of the names and uses the number as id too. The
// operations go to the model, and the model to the caller, as raw pointers; nothing is deleted
// here.
CTPDIRModel* MakeModel(int id, const char* name, std::initializer_list<const char*> opNames, int inUse) {
  auto* model = new CTPDIRModel(id, name, "d");
  int number = 1;
  for (const char* opName : opNames) {
    auto* op = new CTPDIROperation(number, number, opName);
    op->SetCodeFromHex("0000 0001");
    model->AddOperation(op);
    ++number;
  }
  model->m_bInUse = inUse;
  return model;
}

TEST(TPDIRModelTest, EqualityNeedsUseSameNameAndSameOperationsInOrder) {
  CTPDIRModels models;
  CTPDIRModel* used = MakeModel(1, "TV", {"On", "Off"}, 1);
  CTPDIRModel* copy = MakeModel(2, "TV", {"On", "Off"}, 0);
  CTPDIRModel* unused = MakeModel(3, "TV", {"On", "Off"}, 0);
  CTPDIRModel* swapped = MakeModel(4, "TV", {"Off", "On"}, 1);
  CTPDIRModel* shorter = MakeModel(5, "TV", {"On"}, 1);
  CTPDIRModel* renamed = MakeModel(6, "Radio", {"On", "Off"}, 1);
  for (CTPDIRModel* m : {used, copy, unused, swapped, shorter, renamed}) models.Add(m);
  copy->SetDescription("another description");

  EXPECT_TRUE(used->IsEqual(copy));   // descriptions and the other's use do not count
  EXPECT_FALSE(copy->IsEqual(used));  // this one is not in use
  EXPECT_FALSE(unused->IsEqual(unused));
  // Operation numbers do not count for equality, so it is the position that tells these apart: On
  // is compared with Off.
  EXPECT_FALSE(used->IsEqual(swapped));
  EXPECT_FALSE(used->IsEqual(shorter));
  EXPECT_FALSE(used->IsEqual(renamed));
  EXPECT_FALSE(used->IsEqual(nullptr));
}

TEST(TPDIRModelTest, SortOperationsOrdersByNumberKeepingTies) {
  CTPDIRModel model(1, "m", "");
  // The number 2 occurs twice, with b added before d. Sorted, the numbers are 1, 2, 2, 5, 9 and
  // the names e, b, d, a, c; a sort that does not keep ties could give edbac.
  const int numbers[] = {5, 2, 9, 2, 1};
  const char* names[] = {"a", "b", "c", "d", "e"};
  for (int i = 0; i < 5; ++i) model.AddOperation(new CTPDIROperation(i, numbers[i], names[i]));
  model.SortOperations();
  CString order;
  for (INT_PTR i = 0; i < model.GetOperationCount(); ++i) order += model.GetOperation(i)->m_strName;
  EXPECT_EQ(order, CString("ebdac"));
  EXPECT_EQ(model.GetOperation(5), nullptr);
}

TEST(TPDIRComponentsTest, SortByNumberAndRemoveAll) {
  CTPDIRComponents components;
  components.Add(new CTPDIRComponent(1, 3, "c", -1, 0, 1, 1));
  components.Add(new CTPDIRComponent(2, 1, "a", -1, 0, 1, 1));
  components.Add(new CTPDIRComponent(3, 2, "b", -1, 0, 1, 1));
  components.SortByNumber();
  EXPECT_EQ(components.GetComponent(0)->GetName(), CString("a"));
  EXPECT_EQ(components.GetComponent(1)->GetName(), CString("b"));
  EXPECT_EQ(components.GetComponent(2)->GetName(), CString("c"));
  components.RemoveAll();
  EXPECT_EQ(components.GetSize(), 0);
}

TEST(IROptionListsTest, OutputChannelsAndPowerTypes) {
  InitIROutputChannels();
  InitIROutputChannels();  // a second call must not grow the lists
  const CStringArray& names = GetIROutputNames();
  const CDWordArray& values = GetIROutputValues();
  ASSERT_EQ(names.GetSize(), 8);
  ASSERT_EQ(values.GetSize(), 8);
  const char* expected[] = {"1A", "1B", "2A", "2B", "3A", "3B", "4A", "4B"};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(names[i], CString(expected[i]));
    EXPECT_EQ(values[i], static_cast<DWORD>(i));
  }

  CStringArray powerNames;
  CDWordArray powerValues;
  // The power types are appended: the entry already there keeps index 0, and Low, High and Super
  // High follow at 1, 2 and 3.
  powerNames.Add("existing");
  powerValues.Add(99);
  GetIRPowerTypes(powerNames, powerValues);
  ASSERT_EQ(powerNames.GetSize(), 4);
  EXPECT_EQ(powerNames[1], CString("Low"));
  EXPECT_EQ(powerNames[2], CString("High"));
  EXPECT_EQ(powerNames[3], CString("Super High"));
  EXPECT_EQ(powerValues[1], 1u);
  EXPECT_EQ(powerValues[2], 2u);
  EXPECT_EQ(powerValues[3], 3u);
}

TEST(IROptionListsTest, HexDigitValue) {
  // Besides digits, the table holds the neighbours of the accepted ranges: / and : lie just
  // outside 0 to 9, @ and G just outside A to F, and g just after f. The last character has its
  // top bit set, so it is negative where char is signed; it must give 0 too.
  const struct {
    char c;
    int value;
  } cases[] = {{'0', 0}, {'1', 1}, {'9', 9}, {'A', 10}, {'F', 15}, {'a', 10}, {'f', 15},
               {'G', 0}, {'g', 0}, {' ', 0}, {'/', 0},  {':', 0},  {'@', 0},  {'\xC4', 0}};
  for (const auto& c : cases) EXPECT_EQ(HexDigitValue(c.c), c.value) << c.c;
}

}  // namespace
