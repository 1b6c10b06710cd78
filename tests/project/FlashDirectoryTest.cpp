/*
 * Checks how a flash directory listing is read from a device reply, handed out entry by entry,
 * trimmed by name and stored in an archive. The helpers build a reply byte by byte, parse it into
 * a CFlashDirectory and read the names back, so a test can state its input and result as plain
 * lists. Both ways in, the reply and the archive record, are held to the same rule: input with a
 * fault is refused as a whole and the earlier listing stays. Tests of that rule therefore start
 * from a listing holding the single name OLD.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "project/FlashDirectory.h"
#include "TableWriter.h"

namespace {

// The values of one entry as a test writes them, before they are packed into reply bytes.
struct Listed {
  std::uint16_t shortValue;
  std::uint32_t longValue;  // 24 bits
  std::string name;
};

// One entry of a directory reply, big-endian, as the device sends it.
void AppendReplyEntry(std::vector<BYTE>& reply, const Listed& e, int announcedLength = -1) {
  // The head is six bytes: two for the short value, three for the long one and one for the name
  // length. 0xA1B2 goes out as A1 B2, and 0x0C0D0E as 0C 0D 0E; bits of longValue above the 24th
  // are dropped.
  reply.push_back(static_cast<BYTE>(e.shortValue >> 8));
  reply.push_back(static_cast<BYTE>(e.shortValue));
  reply.push_back(static_cast<BYTE>(e.longValue >> 16));
  reply.push_back(static_cast<BYTE>(e.longValue >> 8));
  reply.push_back(static_cast<BYTE>(e.longValue));
  // A negative announcedLength means the true length. Any other value goes into the length byte
  // while the name is still appended as it is, which is how a test makes a length that disagrees
  // with its name.
  reply.push_back(static_cast<BYTE>(announcedLength < 0 ? e.name.size() : static_cast<size_t>(announcedLength)));
  reply.insert(reply.end(), e.name.begin(), e.name.end());
}

// Reads the names through GetEntry, in listing order, so comparing the result also checks the
// order and the count.
std::vector<std::string> Names(const CFlashDirectory& dir) {
  std::vector<std::string> names;
  for (UINT i = 0; i < dir.GetCount(); ++i) {
    FLASH_DIR_ENTRY e{};
    EXPECT_TRUE(dir.GetEntry(&e, i));
    names.emplace_back(e.szName);
  }
  return names;
}

// Needs at least one entry: an empty list makes a reply of 0 bytes, which ParseListing refuses,
// and the expectation here would fail.
CFlashDirectory Listing(const std::vector<Listed>& entries) {
  std::vector<BYTE> reply;
  for (const Listed& e : entries) AppendReplyEntry(reply, e);
  CFlashDirectory dir;
  EXPECT_TRUE(dir.ParseListing(reply.data(), static_cast<int>(reply.size())));
  return dir;
}

}  // namespace

TEST(CFlashDirectory, OneEntryOfTwelveCharacters) {
  std::vector<BYTE> reply;
  AppendReplyEntry(reply, {0xA1B2, 0x0C0D0E, "PAGE0001PAG_"});
  // Six head bytes and twelve characters make 18, the largest size of one valid entry.
  ASSERT_EQ(reply.size(), 18u);
  CFlashDirectory dir;
  ASSERT_TRUE(dir.ParseListing(reply.data(), 18));
  ASSERT_EQ(dir.GetCount(), 1u);
  FLASH_DIR_ENTRY e{};
  ASSERT_TRUE(dir.GetEntry(&e, 0));
  EXPECT_STREQ(e.szName, "PAGE0001PAG_");
  EXPECT_EQ(e.nNameLength, 12u);
  EXPECT_EQ(e.nShortValue, 0xA1B2u);
  EXPECT_EQ(e.nLongValue, 0x0C0D0Eu);
  // The characters after the name must be zeros up to the end of the field, since callers copy the
  // field whole.
  for (size_t i = 12; i < sizeof e.szName; ++i) EXPECT_EQ(e.szName[i], 0);
  // With one entry, index 1 is already past the end; a null target is refused even for a valid
  // index.
  EXPECT_FALSE(dir.GetEntry(&e, 1));
  EXPECT_FALSE(dir.GetEntry(nullptr, 0));
}

// Viewers copy an entry into a block of 28 bytes of their own: the name and
// its zeros, then the name length, the long and the short value.
TEST(CFlashDirectory, EntryIntoARawBlock) {
  std::vector<BYTE> reply;
  AppendReplyEntry(reply, {0x0102, 0x030405, "FONTDAT_FNT_"});
  AppendReplyEntry(reply, {0xBEEF, 0xC0FFEE, "ab"});
  CFlashDirectory dir;
  ASSERT_TRUE(dir.ParseListing(reply.data(), static_cast<int>(reply.size())));
  // One guard byte on each side of the 28 shows a write that begins too early or runs too far.
  // Starting at raw + 1 also puts the block at an odd offset from the array.
  BYTE raw[1 + 28 + 1];
  std::memset(raw, 0x77, sizeof raw);
  ASSERT_TRUE(dir.GetEntry(raw + 1, 1u));  // any alignment
  // Sixteen bytes of name, then three 32-bit numbers, low byte first: the length 2, 0xC0FFEE as EE
  // FF C0 00 and 0xBEEF as EF BE 00 00. The reply has them high byte first and the short value
  // ahead of the long one, so both orders change on the way.
  const BYTE expected[28] = {'a', 'b', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                             2,   0,   0, 0, 0xEE, 0xFF, 0xC0, 0, 0xEF, 0xBE, 0, 0};
  EXPECT_EQ(std::vector<BYTE>(raw + 1, raw + 29), std::vector<BYTE>(expected, expected + 28));
  EXPECT_EQ(raw[0], 0x77);
  EXPECT_EQ(raw[29], 0x77);
  // A refused index must leave the target alone. Written at raw, an entry or a block of zeros
  // would replace the 'a' at raw[1].
  EXPECT_FALSE(dir.GetEntry(raw, 2u));
  EXPECT_EQ(raw[1], 'a');
}

// A damaged list is refused whole, never cut: the old listing stays (nothing is
// read or listed from a list cut short), and what is wrong is told.
TEST(CFlashDirectory, DamagedRepliesAreRefusedWholeWithWhatIsWrong) {
  // One reply with the exact text expected from CheckListing; entries counts only when the reply
  // is taken.
  struct Case {
    const char* what;
    std::vector<BYTE> reply;
    const char* problem;  // nullptr: whole, and taken
    int entries;
  };
  std::vector<Case> cases;
  {
    std::vector<BYTE> r;
    // Twelve characters follow an announced 13, so this entry also runs past the end of the list.
    // The expected text shows that the length limit is checked before the overrun.
    AppendReplyEntry(r, {1, 2, "PAGE0001PAG_"}, 13);
    cases.push_back({"length byte 13", r, "entry 1 (at byte 0) gives a name length of 13, where a flash name has 1 to 12 characters", 0});
  }
  {
    std::vector<BYTE> r;
    AppendReplyEntry(r, {1, 2, "AAAA"});
    AppendReplyEntry(r, {1, 2, "BBBB"});
    AppendReplyEntry(r, {1, 2, ""});
    AppendReplyEntry(r, {1, 2, "DDDD"});
    // Entries of four characters take 6 + 4 = 10 bytes, so the third starts at byte 20. Entry
    // numbers in the texts count from 1, byte positions from 0.
    cases.push_back({"zero length in the third", r, "entry 3 (at byte 20) gives a name length of 0, where a flash name has 1 to 12 characters", 0});
  }
  {
    std::vector<BYTE> r;
    AppendReplyEntry(r, {1, 2, "AAAA"});
    AppendReplyEntry(r, {1, 2, "BBBB"});
    AppendReplyEntry(r, {1, 2, "CCCCCC"});
    // The third entry keeps its head and four of its six characters.
    r.resize(r.size() - 2);  // the last announces more characters than remain
    cases.push_back({"overrun", r, "entry 3 (at byte 20) announces a name of 6 characters, but the list ends after 4 of them", 0});
  }
  {
    std::vector<BYTE> r;
    AppendReplyEntry(r, {1, 2, "AAAA"});
    r.push_back(0);
    r.push_back(1);
    r.push_back(2);  // a head cut short
    cases.push_back({"short head", r, "the list ends 3 bytes into entry 2 (at byte 10), before its name", 0});
  }
  {
    std::vector<BYTE> r;
    AppendReplyEntry(r, {1, 2, "AAAA"});
    // The explicit length 4 keeps the zero and the D in the string; without it the name would end
    // at AB and be valid.
    AppendReplyEntry(r, {1, 2, std::string("AB\0D", 4)});
    cases.push_back({"a zero inside a name", r, "the name of entry 2 (at byte 10) holds a zero byte", 0});
  }
  {
    std::vector<BYTE> r;
    // The names are short and valid, so the count is the one fault. The text gives 150, so
    // counting goes on past the limit of 100.
    for (int i = 0; i < 150; ++i) AppendReplyEntry(r, {1, 2, "F" + std::to_string(i)});
    cases.push_back({"150 entries", r, "it lists 150 files, and a project keeps a list of at most 100", 0});
  }
  {
    std::vector<BYTE> r;
    for (int i = 0; i < 100; ++i) AppendReplyEntry(r, {1, 2, "F" + std::to_string(i)});
    cases.push_back({"100 entries", r, nullptr, 100});
  }
  {
    std::vector<BYTE> r;
    AppendReplyEntry(r, {1, 2, "A"});
    AppendReplyEntry(r, {1, 2, "PAGE0001PAG_"});
    cases.push_back({"names of 1 and 12 characters", r, nullptr, 2});
  }
  for (const Case& c : cases) {
    // CheckListing gives an empty text for a whole list, which is why a null problem is compared
    // as "".
    EXPECT_EQ(std::string(CFlashDirectory::CheckListing(c.reply.data(), static_cast<int>(c.reply.size()))),
              std::string(c.problem ? c.problem : ""))
        << c.what;
    // Starting from OLD shows both outcomes: a refused reply leaves it in place, and an accepted
    // one replaces it, giving 100 entries and not 101.
    CFlashDirectory dir = Listing({{9, 9, "OLD"}});
    bool ok = dir.ParseListing(c.reply.data(), static_cast<int>(c.reply.size()));
    EXPECT_EQ(ok, c.problem == nullptr) << c.what;
    if (ok) {
      EXPECT_EQ(dir.GetCount(), static_cast<UINT>(c.entries)) << c.what;
    } else {
      EXPECT_EQ(Names(dir), std::vector<std::string>{"OLD"}) << c.what;
    }
  }
  CFlashDirectory dir = Listing({{9, 9, "OLD"}});
  BYTE one = 0;
  // A null pointer with a length and a valid pointer with length 0 are both refused, so an empty
  // reply does not clear the listing.
  EXPECT_FALSE(dir.ParseListing(nullptr, 10));
  EXPECT_FALSE(dir.ParseListing(&one, 0));
  EXPECT_EQ(dir.GetCount(), 1u);
}

TEST(CFlashDirectory, RemoveEntryTakesTheFirstExactMatch) {
  CFlashDirectory dir = Listing({{1, 1, "AA"}, {2, 2, "PAGE"}, {3, 3, "BB"}, {4, 4, "PAGE"}});
  // The match is on the whole name and its case: neither "page" nor the prefix "PAG" removes PAGE.
  EXPECT_FALSE(dir.RemoveEntry("page"));
  EXPECT_FALSE(dir.RemoveEntry(""));
  EXPECT_FALSE(dir.RemoveEntry(nullptr));
  EXPECT_FALSE(dir.RemoveEntry("PAG"));
  ASSERT_TRUE(dir.RemoveEntry("PAGE"));
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"AA", "BB", "PAGE"}));
  FLASH_DIR_ENTRY e{};
  // Names alone cannot tell which PAGE went, so the short value does: 2 was removed and 4 moved up
  // to index 2.
  dir.GetEntry(&e, 2);
  EXPECT_EQ(e.nShortValue, 4u);  // the later one stayed
  CFlashDirectory empty;
  EXPECT_FALSE(empty.RemoveEntry("AA"));
}

TEST(CFlashDirectory, RecordMatchesTheTableInEveryVersion) {
  CFlashDirectory dir = Listing({{0x0102, 0x030405, "PAGE0001PAG_"}, {0xFFFF, 0xFFFFFF, "AB"}});
  TableWriter expected;
  expected.U32(2);
  // A record holds a 32-bit count, then for each entry the short value, the long value, the name
  // length and the name with its terminator. The length 12 leaves the terminator out.
  expected.U32(0x0102).U32(0x030405).U32(12).CharsZ("PAGE0001PAG_");
  expected.U32(0xFFFF).U32(0xFFFFFF).U32(2).CharsZ("AB");
  // The record layout does not depend on the version, so the same bytes are expected for each one,
  // both written and read.
  for (int version = 1; version <= 6; ++version) {
    EXPECT_EQ(StoreWith([&](CArchive& ar) { dir.Serialize(ar, version); }), expected.Bytes()) << version;
    CFlashDirectory back = Listing({{7, 7, "OLD"}});
    bool all = false;
    ASSERT_TRUE(LoadWith(expected.Bytes(), [&](CArchive& ar) { back.Serialize(ar, version); }, &all));
    EXPECT_TRUE(all);
    EXPECT_EQ(Names(back), (std::vector<std::string>{"PAGE0001PAG_", "AB"}));
    FLASH_DIR_ENTRY e{};
    back.GetEntry(&e, 1);
    EXPECT_EQ(e.nShortValue, 0xFFFFu);
    EXPECT_EQ(e.nLongValue, 0xFFFFFFu);
  }
  // An empty listing is a count of 0, and reading it empties the listing.
  TableWriter zero;
  zero.U32(0);
  CFlashDirectory back = Listing({{7, 7, "OLD"}});
  ASSERT_TRUE(LoadWith(zero.Bytes(), [&](CArchive& ar) { back.Serialize(ar, 6); }));
  EXPECT_EQ(back.GetCount(), 0u);
}

TEST(CFlashDirectory, ImpossibleStoredListingsAreRefusedWhole) {
  struct Case {
    const char* what;
    TableWriter record;
  };
  std::vector<Case> cases;
  {
    TableWriter w;
    w.U32(101);
    // Every entry is well formed, so the refusal comes from the count alone, one above the limit.
    for (int i = 0; i < 101; ++i) w.U32(1).U32(2).U32(2).CharsZ("AB");
    cases.push_back({"101 entries", w});
  }
  {
    TableWriter w;
    // The name really has 13 characters and a terminator, leaving the length limit as the one rule
    // broken.
    w.U32(1).U32(1).U32(2).U32(13).CharsZ("ABCDEFGHIJKLM");
    cases.push_back({"name of 13", w});
  }
  {
    TableWriter w;
    w.U32(1).U32(1).U32(2).U32(0).Byte(0);
    cases.push_back({"name of 0", w});
  }
  {
    TableWriter w;
    // The count promises two entries and the data ends after the first.
    w.U32(2).U32(1).U32(2).U32(2).CharsZ("AB");
    cases.push_back({"count past the data", w});
  }
  {
    TableWriter w;
    // Taken as a signed number this count is -1, which would slip under a plain check against 100.
    w.U32(0xFFFFFFFF);
    cases.push_back({"huge count", w});
  }
  {
    TableWriter w;
    // The length is 2, so the third character stands where the terminator belongs.
    w.U32(1).U32(1).U32(2).U32(2).Chars("ABC");
    cases.push_back({"no terminator", w});
  }
  {
    TableWriter w;
    // The first entry is whole and the second has two of its four characters. The first must not
    // reach the listing, so entries cannot be put in place as they are read.
    w.U32(2).U32(1).U32(2).U32(2).CharsZ("AB").U32(1).U32(2).U32(4).Chars("CD");
    cases.push_back({"second entry cut short", w});
  }
  for (const Case& c : cases) {
    CFlashDirectory dir = Listing({{7, 7, "OLD"}});
    EXPECT_FALSE(LoadWith(c.record.Bytes(), [&](CArchive& ar) { dir.Serialize(ar, 6); })) << c.what;
    EXPECT_EQ(Names(dir), std::vector<std::string>{"OLD"}) << c.what;
  }
}
