/*
 * Checks how CVarnetString turns packets into text and into a table of labelled rows. V2, Device
 * and Area build 128-byte records, and the parameterised tables compare Decode's text for flags 1
 * (message), 2 (sender), 4 (receiver) and 16 (data), which can be added together. Decode also
 * fills a table kept in the decoder object, which the later tests read back through Row and Label,
 * so a Decode call has to come first. The last tests call the static helpers that quote text, list
 * parameters and pull out the data.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "comm/VarnetString.h"

namespace {

// A Varnet2 packet in a 128-byte record: head, then body bytes from byte 9.
std::vector<BYTE> V2(int n, BYTE opcode, BYTE sourceCode, int sourceBox, BYTE b6, BYTE b7, BYTE b8,
                     std::vector<BYTE> body = {}) {
  // The record is 128 bytes whatever n says, so a test can pass an n that is out of range. body
  // may hold at most 119 bytes, as it is copied from byte 9 without a check. No checksum is
  // written, and the expected texts do not depend on one.
  std::vector<BYTE> p(128, 0);
  p[0] = 0xAC;
  p[1] = static_cast<BYTE>(n);
  p[2] = opcode;
  p[3] = sourceCode;
  p[4] = static_cast<BYTE>(sourceBox >> 8);
  p[5] = static_cast<BYTE>(sourceBox);
  p[6] = b6;
  p[7] = b7;
  p[8] = b8;
  for (size_t i = 0; i < body.size(); ++i) p[9 + i] = body[i];
  return p;
}

// Device message from the program (214, box 1) to touch panel 207 box 3.
std::vector<BYTE> Device(int n, BYTE opcode, std::vector<BYTE> body = {}) {
  return V2(n, opcode, 214, 1, 207, 0, 3, std::move(body));
}

// Area message to area 258 (0x0102), join 0xFF.
std::vector<BYTE> Area(BYTE opcode, std::vector<BYTE> body = {}) {
  return V2(5, opcode, 214, 1, 0x01, 0x02, 0xFF, std::move(body));
}

struct V2Case {
  std::vector<BYTE> packet;
  int flags;
  const char* expected;
  // 2 marks a reboot reply (0x81) whose message or data was asked for; the same packet with flag 2
  // alone returns 1.
  int result = 1;
};

void PrintTo(const V2Case& c, std::ostream* os) { *os << '"' << c.expected << '"'; }

class Varnet2Text : public ::testing::TestWithParam<V2Case> {};

TEST_P(Varnet2Text, DecodesToTheText) {
  const V2Case& c = GetParam();
  char out[1024];
  std::memset(out, '#', sizeof out);
  CVarnetString decoder;
  EXPECT_EQ(decoder.Decode(c.packet.data(), out, sizeof out, c.flags), c.result);
  EXPECT_STREQ(out, c.expected);
}

// The order of the parts is fixed: receiver, message, sender, with ", from " only if the message
// is there too. The device code shifts the box number: 113 adds 512, so box 5 reads Bank 2 Box
// 517, and 144 adds 256, so box 2 reads 258. Opcode 0xEE has no text of its own and gets the
// fallback.
INSTANTIATE_TEST_SUITE_P(
    DeviceMessages, Varnet2Text,
    ::testing::Values(
        V2Case{Device(2, 0x80), 1, ":: Device reboot/request"},
        V2Case{Device(2, 0x80), 2, "Kestrune Box 1"},
        V2Case{Device(2, 0x80), 3, ":: Device reboot/request, from Kestrune Box 1"},
        V2Case{Device(2, 0x80), 4, "Touch Panel Box 3 "},
        V2Case{Device(2, 0x80), 16, ""},
        V2Case{Device(2, 0x80), 7, ":: Touch Panel Box 3 Device reboot/request, from Kestrune Box 1"},
        V2Case{Device(2, 0x81), 1, ":: Reply device reboot/request", 2},
        V2Case{Device(2, 0x81), 16, "", 2},
        V2Case{Device(2, 0x81), 2, "Kestrune Box 1", 1},
        V2Case{Device(2, 0x8E), 1, ":: Write priviledge request"},
        V2Case{Device(2, 0xA5), 1, ":: Fade Physical Channel Level Range"},
        V2Case{Device(2, 0xEE), 1, ":: Thats a new one Yorn"},
        V2Case{V2(2, 0x80, 113, 5, 144, 0, 2), 6, "Dimmer Rack Box 258 Button Panel Bank 2 Box 517"}));

// The opcode decides where the text sits: its length is in byte 17 for 0x90, byte 13 for 0x93 and
// byte 14 for 0x9B and 0x9C, and the text starts one byte later. Under 0x9B, n = 4 leaves room for
// three characters, so a stated length of 10 gives xyz. 0xA3 has a 16-bit count in bytes 10 and 11
// and lists its data from byte 14 in hex. 0x91 with the same body gives nothing.
INSTANTIATE_TEST_SUITE_P(
    DataTexts, Varnet2Text,
    ::testing::Values(
        V2Case{Device(6, 0x90, {0, 0, 0, 0, 0, 0, 0, 0, 5, 'P', 'A', 'G', 'E', '1'}), 16, "\"PAGE1\""},
        V2Case{Device(6, 0x90, {0, 0, 0, 0, 0, 0, 0, 0, 5, 'P', 'A', 'G', 'E', '1'}), 17,
               ":: File request \"PAGE1\""},
        // Sub-operation 127 carries no file name.
        V2Case{Device(6, 0x90, {127, 0, 0, 0, 0, 0, 0, 0, 5, 'P', 'A', 'G', 'E', '1'}), 17, ":: File request "},
        // The name length is limited to what the packet holds (4n - 15).
        V2Case{Device(5, 0x90, {0, 0, 0, 0, 0, 0, 0, 0, 200, 'A', 'B', 'C', 'D', 'E', 'F'}), 16, "\"ABCDE\""},
        V2Case{Device(4, 0x93, {0, 0, 0, 0, 3, 'a', 0x01, 'c'}), 16, "\"a_c\""},
        V2Case{Device(4, 0x9B, {0, 0, 0, 0, 0, 10, 'x', 'y', 'z', 'w'}), 16, "\"xyz\""},
        V2Case{Device(4, 0x9C, {0, 0, 0, 0, 0, 2, 'x', 'y', 'z', 'w'}), 17,
               ":: Request write data from device memory\"xy\""},
        V2Case{Device(8, 0xA3, {0, 0, 3, 0, 0, 0x01, 0xAB, 0xFF}), 16, "01,ab,ff,"},
        V2Case{Device(8, 0x91, {0, 0, 3, 0, 0, 0x01, 0xAB, 0xFF}), 16, ""}));

// 31 is the largest valid length byte, and 1 is already too small. The dud text comes even for
// flag 16, where a valid packet without data gives an empty text.
INSTANTIATE_TEST_SUITE_P(
    Invalid, Varnet2Text,
    ::testing::Values(V2Case{V2(1, 0x80, 214, 1, 207, 0, 3), 1, "Dud message"},
                      V2Case{V2(32, 0x80, 214, 1, 207, 0, 3), 7, "Dud message"},
                      V2Case{V2(31, 0x80, 214, 1, 207, 0, 3), 1, ":: Device reboot/request"},
                      V2Case{std::vector<BYTE>(128, 0), 1, "Dud message"},
                      V2Case{std::vector<BYTE>(128, 0xFF), 16, "Dud message"}));

INSTANTIATE_TEST_SUITE_P(
    AreaMessages, Varnet2Text,
    ::testing::Values(
        V2Case{Area(0), 1, "::Area 258 Not a valid message"},
        V2Case{Area(1, {0, 3, 0x00, 0x17, 0xD4}), 1, "::Area 258 Preset 3 Fade=1m  1.00s"},
        V2Case{Area(1, {1, 2, 0x80, 0x00, 0x00}), 1, "::Area 258 Preset 258 Fade= 0.00s"},
        V2Case{Area(2, {0, 0, 0x80, 0, 50}), 1, "::Area 258 Fade= 0.50s Preset Decrement"},
        V2Case{Area(3, {0}), 1, "::Area 258 Save Preset "},
        V2Case{Area(3, {1, 0, 0, 0, 100}), 1, "::Area 258 Restore saved Preset Fade= 1.00s"},
        V2Case{Area(4, {0, 0, 0, 0x01, 0x00}), 1, "::Area 258 Set Preset offset 256"},
        V2Case{Area(16, {2, 0, 0, 128, 0, 0, 0, 150}), 1, "::Area 258 Set All Channels to level 52% Fade= 1.50s"},
        V2Case{Area(16, {0, 0, 7, 0, 0, 0, 0, 0}), 1, "::Area 258 Increment Channel 7 Fade= 0.00s"},
        V2Case{Area(16, {3, 0, 5}), 1, "::Area 258 Stop Channel 5 fade"},
        V2Case{Area(16, {5, 1, 0, 255, 0, 0, 0x17, 0xD4}), 1,
               "::Area 258 Channels not at 0% or Dont Care to level 100% Channel 256 Fade=1m  1.00s"},
        V2Case{Area(16, {9}), 1, "::Area 258 Set/(In/De)crement Channel or Area to/by Level"},
        V2Case{Area(17, {0, 0, 2, 0, 4, 0x80, 0, 200}), 1, "::Area 258 Fade Channel 2 to Preset 4 Fade= 2.00s"},
        V2Case{Area(18, {0, 0, 0, 0, 0, 0, 0x01, 0x00}), 1, "::Area 258 Fade Channel Range Level Fade= 2.56s"},
        V2Case{Area(32, {2}), 1, "::Area 258 Request Area Links"},
        V2Case{Area(33, {0, 0, 5, 0, 7}), 1, "::Area 258 Reply Current Preset =5, preset offset=7"},
        V2Case{Area(34, {1, 0, 1, 0, 9}), 1, "::Area 258 Channel 1 Request Level of Preset 9 "},
        V2Case{Area(35, {0, 0, 1, 0, 0, 255, 0}), 1, "::Area 258 Channel 1 Target Level 0% Current Level 100%"},
        V2Case{Area(35, {1, 0, 1, 0, 4, 255, 128}), 1,
               "::Area 258 Channel 1 Preset 4 Current Level 100% Preset Level 52%"},
        V2Case{Area(37, {4}), 1, "::Area 258 Write Logical Button Name"},
        V2Case{Area(38, {0}), 1, "::Area 258 Display Logical Area Name"},
        V2Case{Area(36, {9}), 1, "::Area 258 Request String Name ??"},
        V2Case{Area(49, {0, 0, 0}), 1, "::Area 258 Stop fading All Channels"},
        V2Case{Area(67, {1, 1}), 1, "::Area 258 Set Fade time for Preset 257"},
        V2Case{Area(80, {3}), 1, "::Area 258 Obey Varnet only"},
        V2Case{Area(81, {16}), 1, "::Area 258 Motion Activity Synchronise"},
        V2Case{Area(81, {11}), 1, "::Area 258 Resume Motion Control for All Presets"},
        V2Case{Area(81, {17}), 1, "::Area 258 Motion-Light Control ??"},
        V2Case{Area(82, {7}), 1, "::Area 258 Are link control ??"},
        V2Case{Area(83, {0}), 1, "::Area 258 Set join Level native"},
        V2Case{Area(83, {2}), 1, "::Area 258 Set join Level 2"},
        V2Case{Area(84, {2}), 3, "::Area 258 Panic, from Kestrune Box 1"},
        V2Case{Area(84, {2}), 2, "Kestrune Box 1"},
        V2Case{Area(84, {2}), 4, ""},
        V2Case{Area(84, {2}), 16, ""},
        V2Case{Area(99), 1, "::Area 258 thats a new one Yorn"}));

// The unit is 0.01 s here, not the 0.02 s of Varnet1, so 150 is 1.50s and not 3.00s. 5999 is the
// last value below a full minute.
TEST(VarnetString, FadeInHundredths) {
  struct {
    int value;
    const char* text;
  } cases[] = {{6100, "Fade=1m  1.00s"}, {150, "Fade= 1.50s"}, {0, "Fade= 0.00s"}, {5999, "Fade=59.99s"}};
  for (const auto& c : cases) {
    std::string s;
    CVarnetString::FormatFade(c.value, s, true);
    EXPECT_EQ(s, c.text);
  }
}

// Returns at most 254 characters of the row. The buffer starts uninitialised, so GetRowValue has
// to terminate it for an empty row as well.
std::string Row(const CVarnetString& d, int row, int column = 0) {
  char buffer[255];
  d.GetRowValue(row, buffer, sizeof buffer, column);
  return buffer;
}

std::string Label(const CVarnetString& d, int row) {
  char buffer[255] = "";
  d.GetRowLabel(row, buffer, sizeof buffer);
  return buffer;
}

// One decoder takes three packets, so the later checks also show that a row set by one Decode does
// not survive into the next. Sender and receiver are filled in although flag 1 alone is asked for.
// The receiver has no blank at its end here, unlike the text of flag 4.
TEST(VarnetString, FieldTableForDeviceMessage) {
  CVarnetString d;
  char out[1024];
  const auto packet = Device(6, 0x90, {0, 0, 0, 0, 0, 0, 0, 0, 5, 'P', 'A', 'G', 'E', '1'});
  d.Decode(packet.data(), out, sizeof out, 1);
  EXPECT_EQ(Label(d, 0), "Message Type");
  EXPECT_EQ(Row(d, 0), "Physical (Varnet2)");
  EXPECT_EQ(Label(d, 1), "OpCode");
  EXPECT_EQ(Row(d, 1), "File request ");
  EXPECT_EQ(Label(d, 2), "From Device");
  EXPECT_EQ(Row(d, 2), "Kestrune Box 1");
  EXPECT_EQ(Label(d, 3), "To Device");
  EXPECT_EQ(Row(d, 3), "Touch Panel Box 3");
  EXPECT_EQ(Label(d, 4), "SOP");
  EXPECT_EQ(Label(d, 5), "");
  EXPECT_EQ(Label(d, 27), "SSN");
  EXPECT_EQ(Label(d, 37), "Filename Length");
  EXPECT_EQ(Label(d, 38), "Data String");
  EXPECT_EQ(Label(d, 39), "");

  // Row 1 is not set for opcodes outside the marked rows.
  d.Decode(Device(2, 0x87).data(), out, sizeof out, 1);
  EXPECT_EQ(Row(d, 1), "");
  // ... and not at all without flag 1 or 16.
  d.Decode(packet.data(), out, sizeof out, 2);
  EXPECT_EQ(Row(d, 1), "");
  EXPECT_EQ(Row(d, 2), "Kestrune Box 1");
}

// Varnet1 packets fill the table too, and the start byte gives the kind in row 0. A device code
// without a name, such as 5, is shown as its number. An area message leaves rows 2 and 3 empty,
// even with flags 2 and 4 set.
TEST(VarnetString, FieldTableForVarnet1AndArea) {
  struct {
    std::vector<BYTE> packet;
    const char* kind;
    const char* row2Label;
    const char* row2;
  } cases[] = {
      {{0x1C, 5, 3, 0, 0, 0, 0, 0}, "Logical (Varnet1)", "", "5 Box 3"},
      {{0x3C, 5, 3, 0, 0, 0, 0, 0}, "Channel select (Varnet1)", "", "5 Box 3"},
      {{0x5C, 113, 5, 2, 0, 0, 0, 0}, "Physical (Varnet1)", "From-To Device", "Button Panel Bank 2 Box 517"},
      {{0x6C, 207, 3, 0, 0, 0, 0, 0}, "Block (Varnet1)", "", "Touch Panel Box 3"},
  };
  for (auto& c : cases) {
    CVarnetString d;
    char out[1024];
    c.packet.resize(128, 0);
    EXPECT_EQ(d.Decode(c.packet.data(), out, sizeof out, 4), 1);
    EXPECT_EQ(Row(d, 0), c.kind);
    EXPECT_EQ(Label(d, 2), c.row2Label);
    EXPECT_EQ(Row(d, 2), c.row2);
  }
  CVarnetString d;
  char out[1024];
  d.Decode(Area(84, {2}).data(), out, sizeof out, 7);
  EXPECT_EQ(Row(d, 0), "Logical (Varnet2)");
  EXPECT_EQ(Row(d, 2), "");
  EXPECT_EQ(Row(d, 3), "");
}

// The length has to be checked before the table is cleared, or the earlier rows would be lost. The
// output text does change, so after a dud message text and table belong to different packets.
TEST(VarnetString, DudMessageKeepsThePreviousTable) {
  CVarnetString d;
  char out[1024];
  d.Decode(Device(2, 0x92).data(), out, sizeof out, 1);
  ASSERT_EQ(Row(d, 1), "Request file transfer sequence");
  EXPECT_EQ(d.Decode(V2(32, 0x80, 1, 1, 1, 1, 1).data(), out, sizeof out, 1), 1);
  EXPECT_STREQ(out, "Dud message");
  EXPECT_EQ(Row(d, 1), "Request file transfer sequence");
  EXPECT_EQ(Row(d, 0), "Physical (Varnet2)");
}

TEST(VarnetString, NullOutputReturnsZero) {
  CVarnetString d;
  // With a real buffer this packet and flag would return 2, so the 0 comes from the null output.
  EXPECT_EQ(d.Decode(Device(2, 0x81).data(), nullptr, 1024, 1), 0);
}

// Column i holds the text of flag 1 << i, so columns 0, 1, 2 and 4 stand for flags 1, 2, 4 and 16.
// Column 3 is not written, and a caller must not read it unless it has set it. The result follows
// Decode: 2 for a reboot reply.
TEST(VarnetString, DecodeColumnsFillsFourColumns) {
  CVarnetString d;
  char columns[5][kFieldTextSize];
  std::strcpy(columns[3], "untouched");
  const auto packet = Device(6, 0x90, {0, 0, 0, 0, 0, 0, 0, 0, 5, 'P', 'A', 'G', 'E', '1'});
  EXPECT_EQ(d.DecodeColumns(packet.data(), columns), 1);
  EXPECT_STREQ(columns[0], ":: File request ");
  EXPECT_STREQ(columns[1], "Kestrune Box 1");
  EXPECT_STREQ(columns[2], "Touch Panel Box 3 ");
  EXPECT_STREQ(columns[3], "untouched");
  EXPECT_STREQ(columns[4], "\"PAGE1\"");
  EXPECT_EQ(d.DecodeColumns(Device(2, 0x81).data(), columns), 2);
}

struct RowCopyCase {
  int row;
  int size;
  int column;
  int expectedLength;
};

TEST(VarnetString, RowCopiesAreCutAndTerminated) {
  CVarnetString d;
  char out[1024];
  // Entity 0, parameter 0, then 0xAB to the end: row 38 holds the parameter
  // list of bytes 9 to 116, "PRM:" and three characters a byte (328).
  std::vector<BYTE> body(110, 0xAB);
  body[0] = 0;
  body[1] = 0;
  d.Decode(Device(31, 0x85, body).data(), out, sizeof out, 1);
  // The result is the number of characters copied, at most size - 1. Row 38 has 4 + 3 x 108 = 328,
  // so size 255 gives 254 and size 1 an empty string. Rows -1 and 40 and column 3 also give an
  // empty string.
  const RowCopyCase cases[] = {{38, 255, 0, 254}, {38, 1024, 0, 328}, {38, 1, 0, 0},  {40, 255, 0, 0},
                               {-1, 255, 0, 0},   {38, 255, 3, 0},    {38, 0, 0, 0},  {5, 255, 0, 22},
                               {5, 4, 0, 3}};
  for (const RowCopyCase& c : cases) {
    char buffer[1100];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(d.GetRowValue(c.row, buffer, c.size, c.column), c.expectedLength) << c.row << "/" << c.size;
    // Size 0 writes nothing, not even a terminator, so strlen would run past the end of the filled
    // buffer.
    if (c.size >= 1) {
      EXPECT_EQ(std::strlen(buffer), static_cast<size_t>(c.expectedLength));
    }
    // The first byte beyond the given size must still hold the fill; for size 0 that is the first
    // byte of the buffer.
    EXPECT_EQ(buffer[c.size > 0 ? c.size : 0], '#');
  }
  char label[4];
  EXPECT_EQ(d.GetRowLabel(38, label, sizeof label), 3);
  EXPECT_STREQ(label, "Dat");
  // The text forms hand the caller the whole value.
  EXPECT_EQ(d.GetRowValueText(38, 0).GetLength(), 328);
  EXPECT_EQ(d.GetRowValueText(38, 0).Left(13), CString("PRM:00,00,ab,"));
  EXPECT_EQ(d.GetRowLabelText(38), CString("Data String"));
  EXPECT_EQ(d.GetRowValueText(40, 0), CString());
  EXPECT_EQ(d.GetRowValueText(38, 3), CString());

  // The table itself holds at most 1023 characters a field.
  VarnetFieldTable table;
  // SetValue takes the row first and the column last, while values is indexed by column and then
  // row.
  table.SetValue(10, std::string(2000, 'w'), 1);
  EXPECT_EQ(table.values[1][10].size(), 1023u);

  // The breakdown runs for area opcode 18 and for no other area message.
  d.Decode(Area(18, {0, 0, 1, 0, 2}).data(), out, sizeof out, 1);
  EXPECT_EQ(Label(d, 5), "Min");
  EXPECT_EQ(Row(d, 6), "2");
  d.Decode(Area(17, {0, 0, 1, 0, 2}).data(), out, sizeof out, 1);
  EXPECT_EQ(Label(d, 5), "");
  EXPECT_EQ(Row(d, 6), "");
}

// A refused call leaves out as it was, hence the "-". first + count has to stay below 128: 0 + 127
// passes and 28 + 100 is refused. A small buffer shortens the text as long as something fits: size
// 6 keeps AB and both quotes, while size 2 is refused.
TEST(VarnetString, QuoteTextRefusesBadRanges) {
  BYTE packet[128];
  for (int i = 0; i < 128; ++i) packet[i] = static_cast<BYTE>('A' + i % 26);
  struct {
    int count;
    int first;
    int size;
    bool ok;
    const char* text;
  } cases[] = {{3, 0, 64, true, "\"ABC\""},   {0, 0, 64, false, "-"},    {128, 0, 256, false, "-"},
               {127, 0, 256, true, nullptr},  {100, 28, 256, false, "-"}, {1, -1, 64, false, "-"},
               {10, 0, 6, true, "\"AB\""},    {10, 0, 2, false, "-"}};
  for (const auto& c : cases) {
    char out[300] = "-";
    EXPECT_EQ(CVarnetString::QuoteText(c.count, c.first, packet, out, c.size), c.ok) << c.count << "," << c.first;
    // The row of 127 characters gives no text, so it checks just the result and the length.
    if (c.text != nullptr) {
      EXPECT_STREQ(out, c.text);
    }
    EXPECT_LT(std::strlen(out), static_cast<size_t>(c.size > 1 ? c.size : 2));
  }
}

// end is the byte after the last one listed, so 13 and 9 give bytes 9 to 12. One byte is written
// even if end is not beyond first, as with 5 and 9, but an end of 0 or 120 is refused and out
// keeps its "-". A small buffer cuts the list after a whole entry: size 16 holds 0a to 0d. plain
// leaves out the "PRM:" in front.
TEST(VarnetString, FormatParamsWritesEveryByteWithAComma) {
  BYTE packet[128] = {};
  for (int i = 0; i < 128; ++i) packet[i] = static_cast<BYTE>(i);
  struct {
    int end;
    int first;
    int size;
    bool plain;
    bool ok;
    const char* text;
  } cases[] = {{13, 9, 255, false, true, "PRM:09,0a,0b,0c,"}, {9, 9, 255, false, true, "PRM:09,"},
               {5, 9, 255, true, true, "09,"},                 {14, 10, 16, true, true, "0a,0b,0c,0d,"},
               {30, 10, 16, true, true, "0a,0b,0c,0d,"},       {0, 9, 255, false, false, "-"},
               {120, 10, 255, false, false, "-"}};
  for (const auto& c : cases) {
    char out[300] = "-";
    EXPECT_EQ(CVarnetString::FormatParams(c.end, c.first, packet, out, c.size, c.plain), c.ok);
    EXPECT_STREQ(out, c.text);
  }
}

// The result tells the kind of text: 1 a hex list, 2 a file name, 0 none. 0x90 returns 2 even when
// no name comes out, so 2 does not promise any text. Unlike QuoteText, a result of 0 still empties
// out. 0x83 and 0x86 skip byte 9, while 0x85 lists it; for n = 5 the list ends before byte 4n - 7
// = 13. The count of 0xFFFF under 0xA3 is cut to what lies between byte 14 and the two checksum
// bytes: 36 - 2 - 14 = 20.
TEST(VarnetString, ExtractTextByOpcode) {
  struct {
    std::vector<BYTE> packet;
    int result;
    const char* text;
  } cases[] = {
      {Device(5, 0x83, {0xE0, 1, 2, 3, 4}), 1, "PRM:01,02,03,"},
      {Device(5, 0x86, {0xE0, 1, 2, 3, 4}), 1, "PRM:01,02,03,"},
      {Device(5, 0x85, {0xE0, 1, 2, 3, 4}), 1, "PRM:e0,01,02,03,"},
      {Device(6, 0x90, {0, 0, 0, 0, 0, 0, 0, 0, 2, 'O', 'K'}), 2, "\"OK\""},
      {Device(6, 0x90, {127, 0, 0, 0, 0, 0, 0, 0, 2, 'O', 'K'}), 2, ""},
      // Too short a packet for any name: nothing, still a file request.
      {Device(2, 0x90, {0, 0, 0, 0, 0, 0, 0, 0, 2, 'O', 'K'}), 2, ""},
      {Device(8, 0xA3, {0, 0xFF, 0xFF, 0, 0, 1, 2}), 1,
       "01,02,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,"},
      {Device(8, 0x80), 0, ""},
      {Area(1), 0, ""},
      {V2(1, 0x90, 1, 1, 1, 1, 1), 0, ""},
  };
  for (auto& c : cases) {
    char out[1024] = "-";
    EXPECT_EQ(CVarnetString::ExtractText(c.packet.data(), out, sizeof out), c.result);
    EXPECT_STREQ(out, c.text);
  }
}

}  // namespace
