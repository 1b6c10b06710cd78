/*
 * Checks the loader that turns S-record and Intel hex files into a download image, a 32-byte
 * header followed by the data. Fixtures are either written by srec_cat from blobs or put together
 * line by line in the test. Images are then compared with srec_cat's own reading of the same file
 * and its negated sum, or with bytes worked out by hand. The last tests go through
 * LoadFirmwareImage and check the verdict, the line number and the wording for files that are
 * refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>

#include "devicecfg/UpdateFW.h"
#include "tests/devicecfg/SrecTool.h"

namespace {

constexpr const char* kMotorola = "-motorola";
constexpr const char* kIntel = "-intel";

// Owns the array a reader returns. The length counts the 32 header bytes too, and a refused file
// leaves it 0 with no image.
struct Loaded {
  unsigned length = 0;
  std::unique_ptr<BYTE[]> image;
  std::vector<BYTE> Bytes() const {
    return image ? std::vector<BYTE>(image.get(), image.get() + length) : std::vector<BYTE>();
  }
  std::vector<BYTE> Data() const {
    // The bytes after the header. The test on the length also covers a refused load, where there
    // is no image to point into.
    return length > 32 ? std::vector<BYTE>(image.get() + 32, image.get() + length) : std::vector<BYTE>();
  }
};

// The defaults let a case name only what matters to it: {165} is device 165 on board 0, new style,
// without options.
struct Target {
  int code;
  int board = 0;
  bool oldStyle = false;
  DWORD options = 0;
};

// Runs one reader on a fresh loader, so no setting carries over from one case to the next. The box
// number is 5 for all of them; the cases vary the device code, board, style and options.
Loaded Load(const std::string& path, const Target& target, bool intel) {
  CUpdateFW loader;
  EXPECT_TRUE(loader.SetTarget(target.code, 5));
  EXPECT_TRUE(loader.SetBoard(target.board));
  loader.SetOldStyle(target.oldStyle);
  loader.m_options = target.options;
  BYTE* image = nullptr;
  Loaded result;
  result.length =
      intel ? loader.ReadIntelHex(path.c_str(), &image) : loader.ReadSRecord(path.c_str(), &image);
  // The reader hands over an array made with new[], and the unique_ptr for arrays releases it with
  // delete[].
  result.image.reset(image);
  // A refused file must leave the caller's pointer null, so that nothing is left to free.
  if (result.length == 0) {
    EXPECT_EQ(image, nullptr);
  }
  return result;
}

unsigned Be32(const BYTE* p) {
  // Each byte is made unsigned before it is shifted. As a plain int, a top byte of 0x80 or more
  // would be shifted into the sign bit.
  return (unsigned(p[0]) << 24) | (unsigned(p[1]) << 16) | (unsigned(p[2]) << 8) | p[3];
}

unsigned HeaderSum(const BYTE* image) {
  // Adds up all 32 header bytes including the checksum in the last one, so a complete header gives
  // 0 in the low eight bits.
  return std::accumulate(image, image + 32, 0u) & 0xFF;
}

// A blob placed at an address and written as records by srec_cat.
struct Piece {
  unsigned address;
  size_t size;
};

std::string MakeFile(SrecTool& tool, const char* name, const std::vector<Piece>& pieces, const char* format,
                     const char* extra = "") {
  std::string args;
  int n = 0;
  for (const Piece& piece : pieces) {
    // The seed is the address plus the piece's number, so the same case has the same bytes on each
    // run, while pieces at different addresses get different ones. A piece put in the wrong place
    // therefore shows up in the comparison.
    const std::string blob = tool.Blob((std::string(name) + ".part" + std::to_string(n)).c_str(), piece.size,
                                       piece.address + static_cast<unsigned>(n));
    args += blob + " -binary -offset " + Hex(piece.address) + " ";
    ++n;
  }
  const std::string out = tool.Path(name);
  // Sixteen data bytes to a record is part of the fixture: the cases near 0x1FFC and 0xFA00 depend
  // on where a record begins and ends. If srec_cat fails, the test is marked failed with the
  // arguments, and the path is returned all the same.
  EXPECT_TRUE(SrecTool::Run(args + "-o " + out + " " + format + " " + extra + " -obs=16")) << args;
  return out;
}

// Each test gets a tool of its own and with it a temporary folder of its own, so the short file
// names can be used again.
class UpdateFWTest : public ::testing::Test {
 protected:
  SrecTool tool;
};

// ---------------------------------------------------------------- S-records

struct SRecordCase {
  const char* what;
  Target target;
  std::vector<Piece> pieces;
  const char* addressLength;  // srec_cat's -address-length (2 gives S1, 3 gives S2)
  bool accepted;
  unsigned base;          // lowest address, when accepted
  unsigned expectedData;  // data length after rounding, when accepted
};

TEST_F(UpdateFWTest, SRecordWindowsAndAcceptance) {
  // Data must begin exactly at the window of its device, or above 0x80000 for some codes. The
  // image with its header is rounded up to a multiple of 32: 100 + 32 = 132 becomes 160, which
  // leaves 128 data bytes. In the case at 0xF9F0 both 16-byte records drop out, since the first
  // ends at 0xFA00 and the second lies beyond it, so only the 64 bytes at 0x8000 remain.
  const SRecordCase cases[] = {
      {"165 from 0xEC00 to 0xEC64", {165}, {{0xEC00, 100}}, "2", true, 0xEC00, 128},
      {"165 starting at 0xEC10", {165}, {{0xEC10, 100}}, "2", false, 0, 0},
      {"207 has its window at 0", {207}, {{0xEC00, 100}}, "2", false, 0, 0},
      {"72 above 0x80000", {72}, {{0x90000, 300}}, "3", true, 0x90000, 320},
      {"72 exactly at 0x80000 is not above it", {72}, {{0x80000, 64}}, "3", false, 0, 0},
      {"207 above 0x80000 is not in the list", {207}, {{0x90000, 64}}, "3", false, 0, 0},
      {"207 from 0", {207}, {{0x0, 64}}, "2", true, 0, 64},
      {"128 from 0x100", {128}, {{0x100, 64}}, "2", false, 0, 0},
      {"80 board 2 window 0x980", {80, 2}, {{0x980, 40}}, "2", true, 0x980, 64},
      {"80 board 4 window 0x980", {80, 4}, {{0x980, 40}}, "2", true, 0x980, 64},
      {"80 board 0 refuses 0x980", {80, 0}, {{0x980, 40}}, "2", false, 0, 0},
      {"80 board 5 uses 0x8000", {80, 5}, {{0x8000, 40}}, "2", true, 0x8000, 64},
      {"80 board 0 window 0x8000", {80, 0}, {{0x8000, 40}}, "2", true, 0x8000, 64},
      {"167 window 0x8000", {167}, {{0x8000, 32}}, "2", true, 0x8000, 32},
      {"234 window 0x8000", {234}, {{0x8000, 33}}, "2", true, 0x8000, 64},
      {"192 window 0xEC00", {192}, {{0xEC00, 16}}, "2", true, 0xEC00, 32},
      {"171 window 0xEC00 via S2", {171}, {{0xEC00, 16}}, "3", true, 0xEC00, 32},
      {"80: a record ending above 0xF9FF is left out",
       {80},
       {{0x8000, 64}, {0xF9F0, 32}},
       "2",
       true,
       0x8000,
       64},
      {"holes between pieces are zero", {207}, {{0x0, 20}, {0x100, 20}}, "2", true, 0, 0x120},
  };
  for (const SRecordCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = MakeFile(tool, "fw.s19", c.pieces, kMotorola,
                                      (std::string("-address-length=") + c.addressLength).c_str());
    const Loaded loaded = Load(file, c.target, false);
    if (!c.accepted) {
      EXPECT_EQ(loaded.length, 0u);
      continue;
    }
    ASSERT_EQ(loaded.length, 32 + c.expectedData);
    const BYTE* image = loaded.image.get();
    EXPECT_EQ(image[0], 'B');
    EXPECT_EQ(image[1], 2);
    // The length field counts the padded data without the 32 header bytes.
    EXPECT_EQ(Be32(image + 2), c.expectedData);
    // The data part is what srec_cat reads at base.., zeros beyond the records.
    EXPECT_EQ(loaded.Data(), tool.Binary(file, kMotorola, c.base, c.base + c.expectedData));
    // The field at byte 6 is the negated sum of the data as 32 bits. Padding does not disturb it,
    // because zeros add nothing.
    EXPECT_EQ(Be32(image + 6), tool.NegativeSum(file, kMotorola, c.base, c.base + c.expectedData));
    EXPECT_EQ(HeaderSum(image), 0u);
  }
}

TEST_F(UpdateFWTest, SRecordImageOf100BytesIsPaddedTo128) {
  const std::string file = MakeFile(tool, "p.s19", {{0xEC00, 100}}, kMotorola, "-address-length=2");
  const Loaded loaded = Load(file, {165}, false);
  ASSERT_EQ(loaded.length, 160u);
  const std::vector<BYTE> bytes = loaded.Bytes();
  EXPECT_EQ(std::vector<BYTE>(bytes.begin() + 2, bytes.begin() + 6), (std::vector<BYTE>{0, 0, 0, 0x80}));
  // The 100 data bytes end at 32 + 100 = 132, and the 28 bytes from there to 160 are padding.
  EXPECT_TRUE(std::all_of(bytes.begin() + 132, bytes.end(), [](BYTE b) { return b == 0; }));
  EXPECT_EQ(loaded.Data(), tool.Binary(file, kMotorola, 0xEC00, 0xEC80));
  EXPECT_EQ(Be32(loaded.image.get() + 6), tool.NegativeSum(file, kMotorola, 0xEC00, 0xEC80));
}

TEST_F(UpdateFWTest, DescendingRecordsGiveTheSameImage) {
  const std::string file = MakeFile(tool, "asc.s19", {{0x0, 200}}, kMotorola, "-address-length=2");
  std::vector<std::string> lines = SrecTool::Lines(file);
  std::vector<std::string> data;
  // Takes the S1 lines alone, so that turning the list round does not put the end record in front
  // of the data.
  std::copy_if(lines.begin(), lines.end(), std::back_inserter(data),
               [](const std::string& l) { return l.rfind("S1", 0) == 0; });
  // 200 bytes give 13 records of up to 16 bytes. The check makes sure there are enough lines for
  // the reversed order to mean something.
  ASSERT_GT(data.size(), 5u);
  std::reverse(data.begin(), data.end());
  data.push_back("S9030000FC");  // the end record, as every whole file has
  const std::string reversed = tool.Path("desc.s19");
  SrecTool::WriteLines(reversed, data);
  const Loaded a = Load(file, {72}, false);
  const Loaded b = Load(reversed, {72}, false);
  // 200 + 32 = 232 rounds up to 256, which leaves 224 bytes of data.
  ASSERT_EQ(a.length, 32u + 224);
  EXPECT_EQ(a.Bytes(), b.Bytes());
  EXPECT_EQ(b.Data(), tool.Binary(reversed, kMotorola, 0, 224));
  EXPECT_EQ(Be32(b.image.get() + 6), tool.NegativeSum(reversed, kMotorola, 0, 224));
}

TEST_F(UpdateFWTest, HeaderFieldsByTarget) {
  struct Case {
    const char* what;
    Target target;
    BYTE format;
    bool wholeLength;
    bool hasTypeCode;
  };
  // The old style changes two things, the format byte and the length field, and it does so for 243
  // and 207 but not for 72. The 70 data bytes give an image of 128: the old style field says 128,
  // the new one says 96 without the header.
  const Case cases[] = {
      {"243 old style: format 1, whole length", {243, 0, true}, 1, true, true},
      {"207 old style: format 1, whole length", {207, 0, true}, 1, true, true},
      {"243 new style", {243, 0, false}, 2, false, true},
      {"72 old style flag has no effect", {72, 0, true}, 2, false, true},
      {"code outside the type table", {99}, 2, false, false},
      {"code 240 has no type code", {240}, 2, false, false},
  };
  const std::string file = MakeFile(tool, "h.s19", {{0x0, 70}}, kMotorola, "-address-length=2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Loaded loaded = Load(file, c.target, false);
    ASSERT_EQ(loaded.length, 128u);
    const BYTE* image = loaded.image.get();
    EXPECT_EQ(image[0], 'B');
    EXPECT_EQ(image[1], c.format);
    EXPECT_EQ(Be32(image + 2), c.wholeLength ? 128u : 96u);
    EXPECT_EQ(image[10], 1);
    EXPECT_EQ(image[11], 1);
    EXPECT_EQ(image[12], 0xFF);
    if (c.hasTypeCode) {
      // Byte 13 repeats the device code and bytes 14 to 17 hold its four-character type. For a
      // code without a type all five bytes stay zero, the device code included.
      EXPECT_EQ(image[13], c.target.code);
      const char* code = FirmwareDeviceTypeCode(c.target.code);
      ASSERT_NE(code, nullptr);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(image + 14), 4), std::string(code));
    } else {
      EXPECT_TRUE(std::all_of(image + 13, image + 18, [](BYTE b) { return b == 0; }));
    }
    EXPECT_EQ(image[18], 3);
    EXPECT_EQ(image[19], 2);
    // Stops before byte 31, which holds the header checksum and is covered by the header sum
    // below.
    EXPECT_TRUE(std::all_of(image + 20, image + 31, [](BYTE b) { return b == 0; }));
    EXPECT_EQ(Be32(image + 6), tool.NegativeSum(file, kMotorola, 0, 96));
    EXPECT_EQ(HeaderSum(image), 0u);
  }
}

TEST_F(UpdateFWTest, DeviceTypeCodesCoverExactlyTheListedCodes) {
  const int listed[] = {72,  80,  88,  96,  104, 120, 128, 136, 145, 146, 165, 167, 171, 172,
                        177, 184, 192, 194, 201, 205, 207, 223, 234, 235, 239, 241, 243, 246};
  // Walks through all 256 values and not just the listed ones, so a type given to an unlisted code
  // is noticed too.
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    const bool isListed = std::find(std::begin(listed), std::end(listed), code) != std::end(listed);
    const char* type = FirmwareDeviceTypeCode(code);
    EXPECT_EQ(type != nullptr, isListed);
    if (type) {
      // The header has exactly four bytes for the type, 14 to 17.
      EXPECT_EQ(std::strlen(type), 4u);
    }
  }
  const std::pair<int, int> shared[] = {{104, 194}, {205, 207}, {239, 243}};
  for (auto [a, b] : shared) EXPECT_STREQ(FirmwareDeviceTypeCode(a), FirmwareDeviceTypeCode(b));
}

TEST_F(UpdateFWTest, AllZeroDataHasZeroChecksum) {
  const std::string file = tool.Path("z.s19");
  const std::string zeros = tool.Blob("zeros.bin", std::vector<BYTE>(64, 0));
  ASSERT_TRUE(SrecTool::Run(zeros + " -binary -o " + file + " -motorola -address-length=2"));
  const Loaded loaded = Load(file, {207}, false);
  ASSERT_EQ(loaded.length, 96u);
  // Negating a sum of 0 gives 0 again. A ones' complement would give 0xFFFFFFFF here, so this case
  // tells the two apart.
  EXPECT_EQ(Be32(loaded.image.get() + 6), 0u);
}

TEST_F(UpdateFWTest, BrokenSRecordFilesAreRefused) {
  const std::string good = MakeFile(tool, "good.s19", {{0x0, 64}}, kMotorola, "-address-length=2");
  ASSERT_GT(Load(good, {207}, false).length, 0u);
  const std::vector<std::string> lines = SrecTool::Lines(good);
  const size_t firstData = 1;
  ASSERT_EQ(lines[firstData].rfind("S1", 0), 0u);

  struct Case {
    const char* what;
    std::string (*change)(std::string);
  };
  // Each change damages one line and leaves the rest as it was. S1020000FD has a correct checksum,
  // 02 complemented to FD, so it is the count that must refuse it: 2 is less than the 3 bytes
  // needed for address and checksum. The letter G at index 12 falls into the third data byte,
  // which starts after "S1", the count and the address.
  const Case cases[] = {
      {"bad checksum",
       [](std::string l) {
         l.back() = l.back() == '0' ? '1' : '0';
         return l;
       }},
      {"line shorter than its count", [](std::string l) { return l.substr(0, l.size() - 6); }},
      {"count larger than the line",
       [](std::string l) {
         l.replace(2, 2, "FF");
         return l;
       }},
      {"count below address and checksum", [](std::string) { return std::string("S1020000FD"); }},
      {"non-hex digit in the data",
       [](std::string l) {
         l[12] = 'G';
         return l;
       }},
      {"trailing characters after the checksum", [](std::string l) { return l + "00"; }},
      {"line of 2000 characters", [](std::string l) { return l + std::string(2000, '0'); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> changed = lines;
    changed[firstData] = c.change(changed[firstData]);
    const std::string path = tool.Path("bad.s19");
    SrecTool::WriteLines(path, changed);
    // One bad record refuses the whole file, although the other records could still be read.
    EXPECT_EQ(Load(path, {207}, false).length, 0u);
  }
}

TEST_F(UpdateFWTest, CarriageReturnsAndOtherRecordTypesAreIgnored) {
  const std::string file = MakeFile(tool, "crlf.s19", {{0x0, 48}}, kMotorola, "-address-length=2");
  std::vector<std::string> lines = SrecTool::Lines(file);
  for (std::string& l : lines) l += "\r";
  // The three lines all go in at index 1, so they end up between the header record and the data.
  // None of them may change the image or cause a refusal.
  lines.insert(lines.begin() + 1, "");
  lines.insert(lines.begin() + 1, "S30900000000AABBCCDD");  // S3 is not read
  lines.insert(lines.begin() + 1, "garbage line");
  const std::string crlf = tool.Path("crlf2.s19");
  SrecTool::WriteLines(crlf, lines);
  const Loaded a = Load(file, {207}, false);
  const Loaded b = Load(crlf, {207}, false);
  ASSERT_GT(a.length, 0u);
  EXPECT_EQ(a.Bytes(), b.Bytes());
}

TEST_F(UpdateFWTest, LowerCaseRecordsPassTheFormatTestButGiveNoImage) {
  const std::string file = MakeFile(tool, "lc.s19", {{0x0, 48}}, kMotorola, "-address-length=2");
  std::vector<std::string> lines = SrecTool::Lines(file);
  // Changes the type letter alone, so digits and checksums stay right and the letter is what
  // decides.
  for (std::string& l : lines) l[0] = 's';
  const std::string lower = tool.Path("lower.s19");
  SrecTool::WriteLines(lower, lines);
  // The test on the first line accepts either case, while the reader below finds no data in
  // records with a small s. Passing the format test does not mean that a file will load.
  EXPECT_TRUE(IsSRecordFile(lower.c_str(), "s19"));
  EXPECT_EQ(Load(lower, {207}, false).length, 0u);
}

TEST_F(UpdateFWTest, ReadersRefuseWithoutTargetOrFile) {
  const std::string file = MakeFile(tool, "t.s19", {{0x0, 48}}, kMotorola, "-address-length=2");
  CUpdateFW loader;
  BYTE* image = nullptr;
  // No target has been set yet, so both readers refuse before a window could be chosen, and the
  // image pointer stays null.
  EXPECT_EQ(loader.ReadSRecord(file.c_str(), &image), 0u) << "device code 0";
  EXPECT_EQ(loader.ReadIntelHex(file.c_str(), &image), 0u);
  EXPECT_EQ(image, nullptr);
  ASSERT_TRUE(loader.SetTarget(207, 1));
  EXPECT_EQ(loader.ReadSRecord(tool.Path("missing.s19").c_str(), &image), 0u);
  EXPECT_EQ(loader.ReadSRecord(nullptr, &image), 0u);
  EXPECT_EQ(image, nullptr);
  // The limits: a device code up to 255, a box that is not negative, and a board from 0 to 7.
  EXPECT_FALSE(loader.SetTarget(256, 1));
  EXPECT_FALSE(loader.SetTarget(207, -1));
  EXPECT_FALSE(loader.SetBoard(8));
  EXPECT_FALSE(loader.SetBoard(-1));
  EXPECT_TRUE(loader.SetBoard(7));

  CDeviceInfo negativeBox;
  negativeBox.m_nDeviceCode = 207;
  negativeBox.m_nBox = -1;
  // SetDeviceInfo accepts a box of -1, which SetTarget refuses. The refusal comes later, when a
  // file is read.
  ASSERT_TRUE(loader.SetDeviceInfo(&negativeBox));
  EXPECT_EQ(loader.ReadSRecord(file.c_str(), &image), 0u);
  negativeBox.m_nBox = 0;
  ASSERT_TRUE(loader.SetDeviceInfo(&negativeBox));
  // The board is still 7 from the range checks above. Setting it back gives the last read the
  // plain setup.
  ASSERT_TRUE(loader.SetBoard(0));
  // The same loader works again after its refusals: 48 + 32 = 80 bytes round up to 96.
  EXPECT_EQ(loader.ReadSRecord(file.c_str(), &image), 96u);
  // The pointer is held directly here and not in a Loaded, so the test has to free the array
  // itself.
  delete[] image;
}

// ---------------------------------------------------------------- Intel hex

struct IntelCase {
  const char* what;
  Target target;
  std::vector<Piece> pieces;
  bool accepted;
  unsigned start;
  // Both limits are addresses in the file, so the data length is end minus start.
  unsigned end;  // clamped end of the image data
};

TEST_F(UpdateFWTest, IntelHexWindowsAndClamping) {
  // The file must begin at address 0 even though the image starts further up: 0xB20 for 128 and
  // 72, 0x720 for 165, and 0x1020 for 234 and 240 when option value 2 is set. The image ends at
  // the end of the window or of the data, whichever comes first, so 0x2400 is cut to 0x1FFC while
  // 0x1000 stays. A file with nothing inside the window is refused.
  const IntelCase cases[] = {
      // 0x1FF0..0x1FFF straddles the end 0x1FFC: its bytes below the end count.
      {"128 data to 0x2400 clamps to 0x1FFC", {128}, {{0x0, 0x2400}}, true, 0xB20, 0x1FFC},
      {"165 starts at 0x720", {165}, {{0x0, 0x1000}}, true, 0x720, 0x1000},
      {"234 with option bit 1", {234, 0, false, 2}, {{0x0, 0x5000}}, true, 0x1020, 0x3FFC},
      {"240 with option bit 1", {240, 0, false, 2}, {{0x0, 0x2000}}, true, 0x1020, 0x2000},
      {"240 without option bit 1", {240}, {{0x0, 0x2000}}, true, 0xB20, 0x1FFC},
      {"72 ignores option bit 1", {72, 0, false, 2}, {{0x0, 0x2000}}, true, 0xB20, 0x1FFC},
      {"data above 0xF9FF is left out", {128}, {{0x0, 0x1000}, {0xFA00, 0x100}}, true, 0xB20, 0x1000},
      {"record ending at 0xFA00 is left out", {128}, {{0x0, 0x1000}, {0xF9F0, 0x10}}, true, 0xB20, 0x1000},
      {"lowest address 0x10", {128}, {{0x10, 0x1000}}, false, 0, 0},
      {"data wholly below the window", {128}, {{0x0, 0x100}}, false, 0, 0},
      {"data ending exactly at the window start", {128}, {{0x0, 0xB20}}, false, 0, 0},
      {"data above 64 KB", {128}, {{0x0, 0x1000}, {0x10000, 0x10}}, false, 0, 0},
  };
  for (const IntelCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = MakeFile(tool, "fw.hex", c.pieces, kIntel);
    const Loaded loaded = Load(file, c.target, true);
    if (!c.accepted) {
      EXPECT_EQ(loaded.length, 0u);
      continue;
    }
    // Unlike an S-record image, this one is not rounded up to 32: 0x1FFC - 0xB20 is 0x14DC, or
    // 5340 data bytes.
    ASSERT_EQ(loaded.length, 32 + c.end - c.start);
    const BYTE* image = loaded.image.get();
    EXPECT_EQ(image[1], 2);
    EXPECT_EQ(Be32(image + 2), c.end - c.start);
    EXPECT_EQ(loaded.Data(), tool.Binary(file, kIntel, c.start, c.end));
    EXPECT_EQ(Be32(image + 6), tool.NegativeSum(file, kIntel, c.start, c.end));
    EXPECT_EQ(HeaderSum(image), 0u);
  }
}

TEST_F(UpdateFWTest, IntelHexStraddlingRecordKeepsItsBytesInsideTheWindow) {
  const std::string file = MakeFile(tool, "s.hex", {{0x0, 0x2000}}, kIntel);
  const Loaded loaded = Load(file, {128}, true);
  ASSERT_EQ(loaded.length, 32 + 0x1FFC - 0xB20u);
  // The record at 0x1FF0 has 16 bytes, of which 12 lie below the end at 0x1FFC. They must sit at
  // their place in the image, at 32 + 0x1FF0 - 0xB20, instead of being dropped with the rest of
  // the record.
  const std::vector<BYTE> source = tool.Binary(file, kIntel, 0x1FF0, 0x1FFC);
  ASSERT_EQ(source.size(), 12u);
  EXPECT_TRUE(std::equal(source.begin(), source.end(), loaded.image.get() + 32 + 0x1FF0 - 0xB20));
}

TEST_F(UpdateFWTest, BrokenIntelHexFilesAreRefused) {
  const std::string good = MakeFile(tool, "good.hex", {{0x0, 0x1000}}, kIntel);
  ASSERT_GT(Load(good, {128}, true).length, 0u);
  std::vector<std::string> lines = SrecTool::Lines(good);
  // Looks for the first record of type 00, which is at characters 7 and 8 after the colon, count
  // and address. Lines of another type may come first, and damaging one of those would test
  // something else.
  size_t data = 0;
  while (data < lines.size() && lines[data].substr(7, 2) != "00") ++data;
  ASSERT_LT(data, lines.size());

  struct Case {
    const char* what;
    std::string (*change)(std::string);
  };
  // The two address records have correct checksums: 02 + 02 + 10 is 14, whose two's complement is
  // EC. It is therefore the non-zero upper address that refuses them. Index 10 is the second digit
  // of the first data byte.
  const Case cases[] = {
      {"bad checksum",
       [](std::string l) {
         l.back() = l.back() == '0' ? '1' : '0';
         return l;
       }},
      {"line shorter than its count", [](std::string l) { return l.substr(0, l.size() - 4); }},
      {"count larger than the line",
       [](std::string l) {
         l.replace(1, 2, "FF");
         return l;
       }},
      {"non-hex digit",
       [](std::string l) {
         l[10] = 'x';
         return l;
       }},
      {"non-zero segment address", [](std::string) { return std::string(":020000021000EC"); }},
      {"non-zero linear address", [](std::string) { return std::string(":020000040001F9"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> changed = lines;
    changed[data] = c.change(changed[data]);
    const std::string path = tool.Path("bad.hex");
    SrecTool::WriteLines(path, changed);
    EXPECT_EQ(Load(path, {128}, true).length, 0u);
  }
}

// ---------------------------------------------------------------- free functions

TEST_F(UpdateFWTest, FirstLineFormatTests) {
  struct Case {
    const char* what;
    const char* content;  // null: no file
    const char* extension;
    bool srec;
    bool intel;
  };
  // The first character of the first line decides, so a blank first line fails even when a record
  // follows it. An extension is needed as well: without one, text starting with S0 is not taken as
  // S-records.
  const Case cases[] = {
      {"S-record", "S00600004844521B\n", "s19", true, false},
      {"lower-case s", "s1130000\n", "s19", true, false},
      {"Intel hex", ":020000040000FA\n", "hex", false, true},
      {"blank first line", "\nS1130000\n", "s19", false, false},
      {"empty file", "", "s19", false, false},
      {"other text", "hello\n", "txt", false, false},
      {"empty extension", "S0\n", "", false, false},
      {"null extension", "S0\n", nullptr, false, false},
      {"missing file", nullptr, "s19", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = tool.Path("first.txt");
    // The same path serves all cases, so the file of the previous case must go first. Otherwise
    // the row for a missing file would find it.
    std::remove(path.c_str());
    if (c.content) tool.Blob("first.txt", std::vector<BYTE>(c.content, c.content + std::strlen(c.content)));
    EXPECT_EQ(IsSRecordFile(path.c_str(), c.extension), c.srec);
    EXPECT_EQ(IsIntelHexFile(path.c_str(), c.extension), c.intel);
  }
  EXPECT_FALSE(IsSRecordFile(nullptr, "s19"));
  EXPECT_FALSE(IsIntelHexFile("", "hex"));
}

TEST_F(UpdateFWTest, FirmwareImageInfo) {
  // The fields lie in the data part behind the 32-byte header: the device code at byte 34, the
  // version at 35 and 36, and the build at 54 and 55, high byte first.
  std::vector<BYTE> image(64, 0);
  image[0] = 'B';
  image[1] = 2;
  image[34] = 207;
  image[35] = 0x01;
  image[36] = 0x24;
  image[54] = 0x02;
  image[55] = 0x10;
  int code = -1, version = -1, build = -1;
  ASSERT_TRUE(GetFirmwareImageInfo(image.data(), 64, &code, &version, &build));
  EXPECT_EQ(code, 207);
  EXPECT_EQ(version, 0x0124);
  EXPECT_EQ(build, 0x0210);

  struct Case {
    const char* what;
    BYTE format;
    unsigned length;
  };
  // A length of 55 ends just before byte 55, the low byte of the build number. The last row passes
  // a length of 0 with a valid buffer, so the length has to be checked before the bytes.
  const Case refused[] = {
      {"old style image", 1, 64}, {"image too short for the fields", 2, 55}, {"no header", 2, 0}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    image[1] = c.format;
    int untouched = -7;
    // One variable serves as all three outputs, so a write to any of them before the refusal would
    // replace the -7.
    EXPECT_FALSE(GetFirmwareImageInfo(image.data(), c.length, &untouched, &untouched, &untouched));
    EXPECT_EQ(untouched, -7);
  }
  EXPECT_FALSE(GetFirmwareImageInfo(nullptr, 64, &code, &version, &build));
}

TEST_F(UpdateFWTest, EEFirmwareBaseAddress) {
  // Device 80 has an address of its own, 165 and 171 share one, and the other codes here, 0
  // included, get 0x1000.
  const std::pair<int, int> cases[] = {{80, 0x960},   {165, 0x700}, {171, 0x700},
                                       {207, 0x1000}, {0, 0x1000},  {72, 0x1000}};
  for (auto [code, address] : cases) {
    SCOPED_TRACE(code);
    EXPECT_EQ(GetEEFirmwareBaseAddress(code), address);
    // The second argument does not change the answer for these codes.
    EXPECT_EQ(GetEEFirmwareBaseAddress(code, 3), address);
  }
}

TEST_F(UpdateFWTest, BuildDownloadHeaderRefusesBuffersShorterThanTheHeader) {
  CUpdateFW loader;
  BYTE small[16] = {};
  EXPECT_FALSE(loader.BuildDownloadHeader(nullptr, 64));
  EXPECT_FALSE(loader.BuildDownloadHeader(small, sizeof small));
  // Exactly 32 bytes make a header without data, so the length and the sum both come out as 0. The
  // 0xAA filling makes sure those zeros were really written.
  std::vector<BYTE> exact(32, 0xAA);
  ASSERT_TRUE(loader.BuildDownloadHeader(exact.data(), 32));
  EXPECT_EQ(Be32(exact.data() + 2), 0u);
  EXPECT_EQ(Be32(exact.data() + 6), 0u);
  EXPECT_EQ(HeaderSum(exact.data()), 0u);
}

}  // namespace

namespace {

TEST_F(UpdateFWTest, OneStepLoadUsesBoardAndOptions) {
  // 0x980 is the window of device 80 on boards 1 to 4, so one file serves both the case that loads
  // on board 2 and the one that is unsuitable on board 0.
  const std::string srec = MakeFile(tool, "dp.s19", {{0x980, 64}}, kMotorola, "-address-length=2");
  // 0x3000 bytes run past the end of the first window, 0x1FFC, but not past that of the second,
  // 0x3FFC. One case is therefore cut by the window and the other by the end of the data.
  const std::string hex = MakeFile(tool, "psd.hex", {{0x0, 0x3000}}, kIntel);
  const std::string text = tool.Blob("notes.txt", std::vector<BYTE>{'h', 'i', '\n'});
  struct Case {
    const char* what;
    std::string path;
    int code;
    int board;
    DWORD options;
    FirmwareLoadResult result;
    size_t length;
  };
  // Lengths include the header. For the S-record file 64 + 32 = 96 is already a multiple of 32. A
  // board outside the range counts as unsuitable, while a missing file counts as not being
  // firmware.
  const Case cases[] = {
      {"device 80 on board 2", srec, 80, 2, 0, FirmwareLoadResult::Loaded, 96},
      {"device 80 on the main board", srec, 80, 0, 0, FirmwareLoadResult::NotSuitable, 0},
      {"bad board", srec, 80, 9, 0, FirmwareLoadResult::NotSuitable, 0},
      {"234 with the second window", hex, 234, 0, 2, FirmwareLoadResult::Loaded, 32 + 0x3000 - 0x1020},
      {"234 with the first window", hex, 234, 0, 0, FirmwareLoadResult::Loaded, 32 + 0x1FFC - 0xB20},
      {"not a firmware file", text, 80, 0, 0, FirmwareLoadResult::NotFirmware, 0},
      {"missing file", tool.Path("missing.hex"), 80, 0, 0, FirmwareLoadResult::NotFirmware, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDeviceInfo target;
    target.m_nDeviceCode = c.code;
    target.m_nBox = 3;
    // Starts with three bytes in it, so a refusal has to empty the vector and a successful load
    // has to replace its content.
    std::vector<BYTE> image{1, 2, 3};
    EXPECT_EQ(LoadFirmwareImage(c.path.c_str(), target, c.board, c.options, &image), c.result);
    EXPECT_EQ(image.size(), c.length);
  }
  // Bit 0 of the options is the old style.
  const std::string tp = MakeFile(tool, "tp.s19", {{0x0, 64}}, kMotorola, "-address-length=2");
  CDeviceInfo panel;
  panel.m_nDeviceCode = 243;
  std::vector<BYTE> image;
  ASSERT_EQ(LoadFirmwareImage(tp.c_str(), panel, 0, 1, &image), FirmwareLoadResult::Loaded);
  // Format 1 shows that the option bit reached the header, as device 243 gets format 2 in the new
  // style.
  EXPECT_EQ(image[1], 1);
}

}  // namespace

namespace {

// An S-record line written from the record format: type, count, address,
// data, and the ones' complement of the byte sum.
std::string SRecordLine(int type, unsigned address, const std::vector<BYTE>& data) {
  const unsigned addressBytes = type == 1 ? 2 : 3;
  std::vector<unsigned> bytes;
  // The count covers address, data and checksum but not itself: four data bytes in an S1 line give
  // 2 + 4 + 1 = 7.
  bytes.push_back(addressBytes + static_cast<unsigned>(data.size()) + 1);
  // Counts down to 0 without an unsigned value wrapping inside the body, and puts the high address
  // byte first.
  for (unsigned i = addressBytes; i-- > 0;) bytes.push_back((address >> (8 * i)) & 0xFF);
  for (BYTE b : data) bytes.push_back(b);
  unsigned sum = 0;
  for (unsigned b : bytes) sum += b;
  // The count byte is part of the sum. For data 1, 2, 3, 4 at address 0 the sum is 7 + 10 = 0x11,
  // and the checksum is EE.
  bytes.push_back(~sum & 0xFF);
  std::string line = "S" + std::to_string(type);
  char digits[3];
  for (unsigned b : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", b);
    line += digits;
  }
  return line + "\n";
}

// The S9 record that ends a file.
const std::string kEnd = "S9030000FC\n";

// Windows by device code, and the codes whose files may start above
// 0x80000, as the firmware loader's tables give them.
unsigned ExpectedWindowStart(int code, int board) {
  // Device 80 is the one code here whose window depends on the board: 1 to 4 give 0x980, while 0
  // and 5 to 7 give 0x8000.
  if (code == 80) return board >= 1 && board <= 4 ? 0x980 : 0x8000;
  if (code == 167 || code == 234) return 0x8000;
  if (code == 165 || code == 171 || code == 192) return 0xEC00;
  return 0;
}

bool ExpectedHighStart(int code) {
  // Not the same list as the codes with a device type: 244 and 245 stand here without having a
  // type, and 207 has a type but may not start high.
  const int codes[] = {72,  88,  96,  104, 120, 128, 136, 145, 146, 172, 177,
                       184, 194, 201, 223, 235, 241, 243, 244, 245, 246};
  return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

TEST(UpdateFWWindowTest, EveryDeviceCodeGetsItsWindow) {
  const std::vector<BYTE> sixteen(16, 0x5A);
  // Starts at 1 because the readers refuse device code 0 whatever the file holds.
  for (int code = 1; code < 256; ++code) {
    for (int board : {0, 2}) {
      SCOPED_TRACE(testing::Message() << "code " << code << " board " << board);
      CUpdateFW loader;
      ASSERT_TRUE(loader.SetTarget(code, 1));
      ASSERT_TRUE(loader.SetBoard(board));
      const unsigned start = ExpectedWindowStart(code, board);
      // Records reaching 0xFA00 are dropped for the windows that do not start at 0. For a window
      // at 0 there is no such limit.
      const bool limited = code == 80 || start != 0;

      // Data at the window start is taken.
      const std::string atStart = SRecordLine(2, start, sixteen) + kEnd;
      // 16 data bytes and the header make 48, which rounds up to 64.
      EXPECT_EQ(loader.ParseSRecord(atStart.data(), atStart.size()).size(), 64u);
      // Data 16 bytes past it is not, unless the code may start high.
      const std::string late = SRecordLine(2, start + 0x10, sixteen) + kEnd;
      EXPECT_TRUE(loader.ParseSRecord(late.data(), late.size()).empty());
      // Data above 0x80000 only for the listed codes.
      const std::string high = SRecordLine(2, 0x90000, sixteen) + kEnd;
      EXPECT_EQ(loader.ParseSRecord(high.data(), high.size()).size(), ExpectedHighStart(code) ? 64u : 0u);
      // A record ending at 0xFA00 is above the limit of the limited windows.
      const std::string top = SRecordLine(2, start, sixteen) + SRecordLine(2, 0xF9F0, sixteen) + kEnd;
      // Where the limit holds, the record at 0xF9F0 drops out and the first 16 bytes give 64 as
      // before. Otherwise the data runs from 0 to 0xFA00 with the gap filled, and 64000 + 32 is
      // already a multiple of 32, so no padding is added.
      EXPECT_EQ(loader.ParseSRecord(top.data(), top.size()).size(), limited ? 64u : 0xFA00u - start + 32);
    }
  }
}

// Header bytes worked out by hand for four data bytes 01 02 03 04 at 0:
// data length 0x20 after padding, data sum 10 negated, header sum to 0.
TEST(UpdateFWWindowTest, DownloadHeaderBytesOfAWorkedExample) {
  const std::string file = SRecordLine(1, 0, {1, 2, 3, 4}) + kEnd;
  for (bool oldStyle : {false, true}) {
    SCOPED_TRACE(oldStyle);
    CUpdateFW loader;
    ASSERT_TRUE(loader.SetTarget(99, 1));  // no device-type code; old style means nothing to it
    loader.SetOldStyle(oldStyle);
    const std::vector<BYTE> image = loader.ParseSRecord(file.data(), file.size());
    // The data sum is 10, so bytes 6 to 9 hold its negation, FF FF FF F6. Bytes 0 to 30 add up to
    // 1373, which is 0x5D in eight bits, and the last byte A3 completes it to 0x100.
    std::vector<BYTE> expected = {0x42, 0x02, 0x00, 0x00, 0x00, 0x20, 0xFF, 0xFF, 0xFF, 0xF6, 0x01,
                                  0x01, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x02, 0x00, 0x00,
                                  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA3};
    expected.insert(expected.end(), {1, 2, 3, 4});
    // Four data bytes behind the header end at 36, and the padding takes the image to 64.
    expected.resize(64, 0);
    EXPECT_EQ(image, expected);
  }
}

}  // namespace

namespace {

// One record line with its checksum: "S1"/"S2" (ones' complement of the sum)
// or ":" with a type (two's complement), as a firmware tool writes it.
std::string SRecordLine(const char* type, unsigned address, const std::vector<BYTE>& data) {
  // Chosen over the other function of this name by its first argument, a string instead of a
  // number. The lines here end in a carriage return and a line feed, where the other one writes a
  // line feed alone.
  const unsigned addressBytes = type[1] == '1' ? 2 : 3;
  std::vector<BYTE> body{static_cast<BYTE>(data.size() + addressBytes + 1)};
  for (unsigned i = addressBytes; i-- > 0;) body.push_back(static_cast<BYTE>(address >> (8 * i)));
  body.insert(body.end(), data.begin(), data.end());
  unsigned sum = 0;
  for (BYTE b : body) sum += b;
  // The cast keeps the low eight bits of the ones' complement, so no mask is needed.
  body.push_back(static_cast<BYTE>(~sum));
  std::string line = type;
  char digits[3];
  for (BYTE b : body) {
    std::snprintf(digits, sizeof digits, "%02X", b);
    line += digits;
  }
  return line + "\r\n";
}

std::string HexLine(unsigned address, int type, const std::vector<BYTE>& data) {
  // The count covers the data bytes only, whereas an S-record's count takes in the address and the
  // checksum too.
  std::vector<BYTE> body{static_cast<BYTE>(data.size()), static_cast<BYTE>(address >> 8),
                         static_cast<BYTE>(address), static_cast<BYTE>(type)};
  body.insert(body.end(), data.begin(), data.end());
  unsigned sum = 0;
  for (BYTE b : body) sum += b;
  // Two's complement, so all bytes of the line including the checksum add up to 0 in eight bits.
  // With no data and type 1 this gives the end record :00000001FF.
  body.push_back(static_cast<BYTE>(0u - sum));
  std::string line = ":";
  char digits[3];
  for (BYTE b : body) {
    std::snprintf(digits, sizeof digits, "%02X", b);
    line += digits;
  }
  return line + "\r\n";
}

// S2 records of 32 bytes covering addresses from..to.
std::string SRecordSpan(unsigned from, unsigned to) {
  std::string text = "S00600004844521B\r\n";
  // The last record may be shorter, which allows spans of any length: up to 0x1FFFF it starts at
  // 0x1FFE0 and has 31 bytes. S2 lines are needed because the spans go beyond the 16-bit addresses
  // of S1.
  for (unsigned a = from; a < to; a += 32) text += SRecordLine("S2", a, std::vector<BYTE>(std::min(32u, to - a), 0x5A));
  return text + "S804000000FB\r\n";
}

// Intel hex data records of 16 bytes covering addresses from..to, without the end record.
std::string HexSpan(unsigned from, unsigned to) {
  std::string text;
  // The record address has 16 bits and no extended address record is written, so a span has to
  // stay below 0x10000.
  for (unsigned a = from; a < to; a += 16) text += HexLine(a, 0, std::vector<BYTE>(std::min(16u, to - a), 0x3C));
  return text;
}

TEST(FirmwareVerdictTest, DamagedOversizedAndUnsuitableFilesAreEachSaidSo) {
  TempDir dir;
  const std::vector<BYTE> bytes(16, 0xA5);
  const std::string s0 = "S00600004844521B\r\n";
  const std::string good = s0 + SRecordLine("S1", 0, bytes) + SRecordLine("S1", 16, bytes) + "S9030000FC\r\n";
  std::string badSum = good;
  const size_t sumAt = badSum.find("\r\n", badSum.find("\r\n", s0.size()) + 2) - 1;  // line 3's last digit
  badSum[sumAt] = badSum[sumAt] == '0' ? '1' : '0';
  // Twenty characters are the type, count and address plus 6 data bytes, while the count still
  // says 0x13, or 19 bytes.
  const std::string cut = s0 + SRecordLine("S1", 0, bytes).substr(0, 20) + "\r\n";
  std::string notHex = good;
  notHex[s0.size() + 12] = 'G';
  struct Case {
    const char* what;
    std::string text;
    const char* name;
    FirmwareLoadResult verdict;
    // 0 means that the verdict concerns the file as a whole and not a single line.
    int line;
    const char* reason;  // a part of the reason
  };
  // With the limit of 131071 bytes this gives 131040 - 32 = 131008 data bytes and an image of
  // 131040. Another 32 bytes would make 131072, one byte too many.
  const unsigned largestSpan = kLargestFirmwareImage / 32 * 32 - 32;  // rounds up to the largest image
  const Case cases[] = {
      {"a sound file", good, "good.s19", FirmwareLoadResult::Loaded, 0, ""},
      {"a checksum", badSum, "sum.s19", FirmwareLoadResult::Damaged, 3, "line 3: its checksum is"},
      {"a record cut short", cut, "cut.s19", FirmwareLoadResult::Damaged, 2, "line 2: its byte count says"},
      {"a character that is no hex digit", notHex, "nothex.s19", FirmwareLoadResult::Damaged, 2,
       "character 13 is not a hex digit"},
      {"no data records", s0 + "S9030000FC\r\n", "empty.s19", FirmwareLoadResult::Damaged, 0,
       "no S1 or S2 data records"},
      {"data where the device has none", s0 + SRecordLine("S1", 0x20, bytes) + "S9030000FC\r\n", "late.s19",
       FirmwareLoadResult::NotSuitable, 0, "its data begins at address 0x20, where the device's firmware begins at 0x0"},
      {"the largest image a device takes", SRecordSpan(0, largestSpan), "largest.s19", FirmwareLoadResult::Loaded, 0,
       ""},
      {"32 bytes more", SRecordSpan(0, largestSpan + 32), "over.s19", FirmwareLoadResult::TooLarge, 0,
       "no device takes an image of more than 131071 bytes"},
      // What is said about size is the file's own extent, the padded image and the limit.
      {"0x20000 data bytes", SRecordSpan(0, 0x20000), "big.s19", FirmwareLoadResult::TooLarge, 0,
       "its data runs from address 0x0 to 0x1FFFF (131072 bytes); with the 32-byte download header, padded to a "
       "multiple of 32 bytes, that is an image of 131104 bytes, and no device takes an image of more than 131071 "
       "bytes"},
      {"0x1FFFF data bytes", SRecordSpan(0, 0x1FFFF), "odd.s19", FirmwareLoadResult::TooLarge, 0,
       "from address 0x0 to 0x1FFFE (131071 bytes); with the 32-byte download header, padded to a multiple of 32 "
       "bytes, that is an image of 131104 bytes"},
      {"an image of 131070 bytes before padding", SRecordSpan(0, 131070 - 32), "pad70.s19",
       FirmwareLoadResult::TooLarge, 0,
       "from address 0x0 to 0x1FFDD (131038 bytes); with the 32-byte download header, padded to a multiple of 32 "
       "bytes, that is an image of 131072 bytes, and no device takes an image of more than 131071 bytes"},
      {"an image of 131071 bytes before padding", SRecordSpan(0, 131071 - 32), "pad71.s19",
       FirmwareLoadResult::TooLarge, 0, "to 0x1FFDE (131039 bytes); with the 32-byte download header, padded"},
      {"a 0x20000-byte image from a high address", SRecordSpan(0x90000, 0xB0000), "high.s19",
       FirmwareLoadResult::TooLarge, 0, "from address 0x90000 to 0xAFFFF (131072 bytes)"},
      // Cut at a record boundary: the records left are sound, the end record is missing.
      {"the first half of the records", s0 + SRecordLine("S1", 0, bytes), "half.s19", FirmwareLoadResult::Damaged, 0,
       "it ends without its end record: it may be cut short"},
      {"a large file cut short", SRecordSpan(0, 0x8000).substr(0, SRecordSpan(0, 0x8000).rfind("S8")), "cut8k.s19",
       FirmwareLoadResult::Damaged, 0, "it ends without its end record: it may be cut short"},
      {"a count that disagrees", good.substr(0, good.rfind("S9")) + "S5030003F9\r\nS9030000FC\r\n", "count.s19",
       FirmwareLoadResult::Damaged, 4, "line 4: its record count says 3 data records where the file has 2"},
      {"an end record with a wrong checksum", good.substr(0, good.rfind("S9")) + "S9030000FD\r\n", "end.s19",
       FirmwareLoadResult::Damaged, 4, "line 4: its checksum is FD where its bytes make FC"},
      {"Intel hex cut short", HexSpan(0, 0xC00), "cut.hex", FirmwareLoadResult::Damaged, 0,
       "it ends without its end record: it may be cut short"},
      {"an Intel hex checksum", ":0400000001020304F1\r\n", "sum.hex", FirmwareLoadResult::Damaged, 1,
       "line 1: its checksum is F1 where its bytes make F2"},
      {"Intel hex without data", HexLine(0, 1, {}), "empty.hex", FirmwareLoadResult::Damaged, 0,
       "no data records"},
      {"an Intel hex upper address", HexLine(0, 4, {0, 1}) + HexLine(0, 0, bytes), "upper.hex",
       FirmwareLoadResult::NotSuitable, 1, "extended address of 0001"},
  };
  CDeviceInfo panel;
  panel.m_nDeviceCode = 207;
  panel.m_nBox = 2;
  // Every way a sound file may end loads the same image.
  const std::string data = s0 + SRecordLine("S1", 0, bytes) + SRecordLine("S1", 16, bytes);
  // An end record of any of the three types is enough, even S8 or S7 after S1 data. A count record
  // alone also serves as the end when it is right: S5030002FA says 2, the number of data records
  // here.
  const std::string ends[] = {"S9030000FC\r\n", "S804000000FB\r\n", "S70500000000FA\r\n", "S5030002FA\r\n",
                              "S5030002FA\r\nS9030000FC\r\n"};
  std::vector<BYTE> expected;
  for (const std::string& end : ends) {
    SCOPED_TRACE(end);
    const CString path = dir.File("ends.s19");
    const std::string text = data + end;
    TempDir::WriteBytes(path, std::vector<BYTE>(text.begin(), text.end()));
    std::vector<BYTE> image;
    FirmwareProblem problem;
    EXPECT_EQ(LoadFirmwareImage(path, panel, 0, 0, &image, &problem), FirmwareLoadResult::Loaded) << problem.reason;
    // The first ending supplies the image that the others are compared with.
    if (expected.empty()) expected = image;
    EXPECT_EQ(image, expected);
  }
  {
    const CString path = dir.File("whole.hex");
    const std::string text = HexSpan(0, 0xC00) + HexLine(0, 1, {});
    TempDir::WriteBytes(path, std::vector<BYTE>(text.begin(), text.end()));
    std::vector<BYTE> image;
    EXPECT_EQ(LoadFirmwareImage(path, panel, 0, 0, &image), FirmwareLoadResult::Loaded);
    // The data ends at 0xC00 and the window starts at 0xB20, so 224 bytes and the header remain.
    EXPECT_EQ(image.size(), 0xC00u - 0xB20u + 32u);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CString path = dir.File(c.name);
    TempDir::WriteBytes(path, std::vector<BYTE>(c.text.begin(), c.text.end()));
    std::vector<BYTE> image;
    FirmwareProblem problem;
    EXPECT_EQ(LoadFirmwareImage(path, panel, 0, 0, &image, &problem), c.verdict) << problem.reason;
    // A vector with content means a loaded file and nothing else. Each kind of refusal must leave
    // it empty.
    EXPECT_EQ(image.empty(), c.verdict != FirmwareLoadResult::Loaded);
    // A loaded file has no problem to describe, so the line, reason and message are checked for
    // refusals only.
    if (c.verdict == FirmwareLoadResult::Loaded) continue;
    EXPECT_EQ(problem.line, c.line) << problem.reason;
    EXPECT_NE(problem.reason.find(c.reason), std::string::npos) << problem.reason;
    // The message names the file, and says damaged or too large where the file is.
    const std::string text = FirmwareRefusalText(path, "Touch Panel", problem);
    EXPECT_NE(text.find(path.str()), std::string::npos) << text;
    // Damaged and too large are said of the file itself, whichever device was chosen. Only the
    // unsuitable case brings in the device name passed above.
    const char* says = c.verdict == FirmwareLoadResult::Damaged    ? "\nIs damaged: "
                       : c.verdict == FirmwareLoadResult::TooLarge ? "\nIs too large for any device: "
                                                                   : "\nIs not suitable for the device Touch Panel\n";
    EXPECT_NE(text.find(says), std::string::npos) << text;
  }
}

TEST(FirmwareVerdictTest, AHugeFileIsRefusedSayingWhereItsDataRuns) {
  // About 8 MB of sound records: only the extent is kept past the largest
  // image, and the refusal says where the file's data begins and ends.
  TempDir dir;
  const CString path = dir.File("huge.s19");
  // 100000 records of 32 bytes cover 3200000 addresses, so the last one is 0x30D3FF, which still
  // fits the 24-bit address of an S2 record.
  const std::string text = SRecordSpan(0, 100000 * 32);
  TempDir::WriteBytes(path, std::vector<BYTE>(text.begin(), text.end()));
  CDeviceInfo panel;
  panel.m_nDeviceCode = 207;
  panel.m_nBox = 2;
  std::vector<BYTE> image;
  FirmwareProblem problem;
  EXPECT_EQ(LoadFirmwareImage(path, panel, 0, 0, &image, &problem), FirmwareLoadResult::TooLarge);
  EXPECT_TRUE(image.empty());
  EXPECT_NE(problem.reason.find("from address 0x0 to 0x30D3FF (3200000 bytes)"), std::string::npos) << problem.reason;
  // 3200000 + 32 is already a multiple of 32, so the reported size contains no padding.
  EXPECT_NE(problem.reason.find("an image of 3200032 bytes"), std::string::npos) << problem.reason;
}

}  // namespace
