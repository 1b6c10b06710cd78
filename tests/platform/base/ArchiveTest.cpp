/*
 * Checks the archive's byte format and its limits by round trips in memory. Store runs a writer
 * against a storing archive and hands back the raw bytes; the tests compare those with literal
 * layouts, then read them through a loading archive over a second memory file. Other tests feed
 * hand-made or short streams to the loading side and expect a CArchiveException, with the count of
 * bytes left as the measure for what a stream can still hold.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/base/Archive.h"

namespace {

// The inner scope closes and destroys the archive before the bytes are taken, so nothing it still
// holds back can be missing from them.
std::vector<BYTE> Store(const std::function<void(CArchive&)>& write) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    write(ar);
    ar.Close();
  }
  return file.GetData();
}

}  // namespace

TEST(CArchive, TextLengthPrefixesAtEveryBoundary) {
  // Up to 254 the length is one byte. From 255 it is FF and a 16-bit number, low byte first: 65533
  // gives FF FD FF. 65534 would give FF FE FF there, the Unicode marker refused further down, so
  // from that length on FF FF FF and a 32-bit number follow: 70000 is 0x11170, hence 70 11 01 00.
  struct Case {
    int length;
    std::vector<BYTE> prefix;
  } cases[] = {
      {0, {0x00}},
      {254, {0xFE}},
      {255, {0xFF, 0xFF, 0x00}},
      {65533, {0xFF, 0xFD, 0xFF}},
      {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
      {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
  };
  for (const Case& c : cases) {
    std::string text(static_cast<size_t>(c.length), 'x');
    for (int i = 0; i < c.length; ++i) text[static_cast<size_t>(i)] = static_cast<char>('a' + i % 26);
    auto bytes = Store([&](CArchive& ar) { ar << CString(text); });
    // Must stop the test on a mismatch: std::equal below reads as many bytes as the prefix has.
    ASSERT_EQ(bytes.size(), c.prefix.size() + text.size()) << c.length;
    EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), bytes.begin())) << c.length;

    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    CString back;
    ar >> back;
    EXPECT_EQ(back.str(), text) << c.length;
    EXPECT_EQ(ar.GetBytesLeft(), 0u);
  }
}

TEST(CArchive, NumbersAreLittleEndian) {
  auto bytes = Store([](CArchive& ar) {
    // The casts pick the width written: 1 + 2 + 4 + 4 = 11 bytes, with -2 as FE FF FF FF.
    ar << static_cast<BYTE>(0x12) << static_cast<WORD>(0x3456) << static_cast<DWORD>(0x789ABCDE)
       << static_cast<int>(-2);
  });
  EXPECT_EQ(bytes, (std::vector<BYTE>{0x12, 0x56, 0x34, 0xDE, 0xBC, 0x9A, 0x78, 0xFE, 0xFF, 0xFF, 0xFF}));
  CMemFile in(bytes);
  CArchive ar(&in, CArchive::load);
  BYTE b;
  WORD w;
  DWORD d;
  int i;
  ar >> b >> w >> d >> i;
  EXPECT_EQ(b, 0x12);
  EXPECT_EQ(w, 0x3456);
  EXPECT_EQ(d, 0x789ABCDEu);
  EXPECT_EQ(i, -2);
}

TEST(CArchive, ShortOrMalformedStreamsRaiseTheArchiveError) {
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
    // A length that cannot be read in full is endOfFile: after FF two bytes are due and only one
    // comes. A length read in full but larger than the rest is badIndex: 5 promised with 2 left,
    // or 0x7F000000 with 1 left.
    int cause;
  } cases[] = {
      {"empty", {}, CArchiveException::endOfFile},
      {"text cut short", {0x05, 'a', 'b'}, CArchiveException::badIndex},
      {"16-bit length cut", {0xFF, 0x10}, CArchiveException::endOfFile},
      {"huge 32-bit length", {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x7F, 'a'}, CArchiveException::badIndex},
      {"Unicode marker", {0xFF, 0xFE, 0xFF, 0x01, 'a', 0}, CArchiveException::genericException},
  };
  for (const Case& c : cases) {
    CMemFile in(c.bytes);
    CArchive ar(&in, CArchive::load);
    CString s = "unchanged";
    try {
      ar >> s;
      ADD_FAILURE() << c.what << ": no error";
    } catch (const CArchiveException& e) {
      EXPECT_EQ(e.m_cause, c.cause) << c.what;
      EXPECT_FALSE(e.GetErrorMessage().IsEmpty());
    }
    EXPECT_EQ(s, "unchanged") << c.what;  // nothing half-read
  }
}

TEST(CArchive, LargeWritesAndReadsPassThroughTheBuffer) {
  std::vector<BYTE> blob(100000);
  // The pattern repeats only every 256 bytes, so a block shifted by fewer bytes than that does not
  // compare equal.
  for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<BYTE>(i * 7);
  auto bytes = Store([&](CArchive& ar) {
    // The single bytes around the block show that a large write keeps its place between small
    // ones.
    ar << static_cast<BYTE>(1);
    ar.Write(blob.data(), static_cast<UINT>(blob.size()));
    ar << static_cast<BYTE>(2);
  });
  ASSERT_EQ(bytes.size(), blob.size() + 2);
  CMemFile in(bytes);
  CArchive ar(&in, CArchive::load);
  BYTE first, last;
  std::vector<BYTE> back(blob.size());
  ar >> first;
  ar.ReadExact(back.data(), static_cast<UINT>(back.size()));
  ar >> last;
  EXPECT_EQ(first, 1);
  EXPECT_EQ(back, blob);
  EXPECT_EQ(last, 2);
  EXPECT_THROW(ar >> last, CArchiveException);
}

TEST(CArchive, CheckCountRefusesCountsTheStreamCannotHold) {
  CMemFile in(std::vector<BYTE>(40));
  CArchive ar(&in, CArchive::load);
  // 10 * 4 is exactly the 40 bytes left and passes; 11 * 4 = 44 does not.
  EXPECT_NO_THROW(ar.CheckCount(10, 4, "items"));
  EXPECT_THROW(ar.CheckCount(11, 4, "items"), CArchiveException);
  EXPECT_THROW(ar.CheckCount(0xFFFFFFFFull, 332, "items"), CArchiveException);
}

// The count checks know how much is left without asking the file each time:
// what they know must follow every kind of read, a file that was partly read
// before the archive began, and two archives read in turns.
TEST(CArchive, BytesLeftFollowEveryReadAndEachArchiveKeepsItsOwn) {
  std::vector<BYTE> blob(70000, 0x5A);  // past the read-ahead
  auto bytes = Store([&](CArchive& ar) {
    ar << CString("skipped by the file");
    ar << CString("first");
    ar.Write(blob.data(), static_cast<UINT>(blob.size()));
    ar << CString(std::string(300, 'x').c_str());
    ar << 7;
  });
  const ULONGLONG skipped = 1 + 19;
  CMemFile a(bytes), b(bytes);
  std::vector<BYTE> head(skipped);
  // Read from the file itself, before an archive exists, so each archive starts at byte 20.
  ASSERT_EQ(a.Read(head.data(), static_cast<UINT>(skipped)), skipped);
  ASSERT_EQ(b.Read(head.data(), static_cast<UINT>(skipped)), skipped);
  CArchive ra(&a, CArchive::load), rb(&b, CArchive::load);
  const ULONGLONG total = bytes.size();
  std::vector<BYTE> back(blob.size());
  CString text;
  int number = 0;
  // The whole stream is 20 + 6 + 70000 + 303 + 4 = 70333 bytes, so the counts run 70313, 70307,
  // 307, 4, 0. The long text takes 303 because 300 characters need the three-byte prefix.
  struct Step {
    const char* what;
    std::function<void(CArchive&)> read;
    ULONGLONG left;
  } steps[] = {
      {"nothing read yet", [](CArchive&) {}, total - skipped},
      {"a short text", [&](CArchive& ar) { ar >> text; }, total - skipped - 6},
      {"a read larger than the read-ahead",
       [&](CArchive& ar) { ar.ReadExact(back.data(), static_cast<UINT>(back.size())); },
       total - skipped - 6 - blob.size()},
      {"a long text", [&](CArchive& ar) { ar >> text; }, 4},
      {"the last number", [&](CArchive& ar) { ar >> number; }, 0},
  };
  for (const Step& step : steps) {
    // In turns: each archive's count stays its own.
    step.read(ra);
    EXPECT_EQ(ra.GetBytesLeft(), step.left) << step.what;
    step.read(rb);
    EXPECT_EQ(rb.GetBytesLeft(), step.left) << step.what;
    EXPECT_EQ(ra.GetBytesLeft(), step.left) << step.what;
    EXPECT_NO_THROW(ra.CheckCount(step.left, 1, "bytes")) << step.what;
    EXPECT_THROW(ra.CheckCount(step.left + 2, 1, "bytes"), CArchiveException) << step.what;
  }
  EXPECT_EQ(back, blob);
  EXPECT_EQ(number, 7);
}

TEST(CArchive, DirectionIsEnforced) {
  CMemFile f;
  CArchive ar(&f, CArchive::load);
  EXPECT_THROW(ar << 1, CArchiveException);
}
