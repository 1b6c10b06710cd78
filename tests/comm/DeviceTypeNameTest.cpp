/*
 * Checks device code tables against the texts and offsets expected for them. Each name row goes
 * through both GetDeviceTypeName, which fills a caller's buffer and returns a result, and
 * GetDeviceTypeNameString, so the two must agree on the text. Separate tests cover style 0, unique
 * names over a list of codes, and what ChannelBankOffset adds.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "project/DeviceTypeName.h"

namespace {

struct NameCase {
  int code;
  int style;
  int box;
  const char* expected;
  int result;
};

class DeviceTypeNameTable : public ::testing::TestWithParam<NameCase> {};

TEST_P(DeviceTypeNameTable, WritesTheNameAndResult) {
  const NameCase& c = GetParam();
  char buffer[128];
  // The fill shows up in the comparison if no terminator is written, and the zero in the last byte
  // keeps that comparison inside the buffer.
  std::memset(buffer, 'x', sizeof buffer);
  buffer[127] = '\0';
  const int result = GetDeviceTypeName(buffer, c.code, c.style, c.box);
  EXPECT_EQ(result, c.result);
  EXPECT_STREQ(buffer, c.expected);
  EXPECT_STREQ(GetDeviceTypeNameString(c.code, c.style, c.box).GetString(), c.expected);
}

// Codes count modulo 256: 463 is named like 207, and 1234 gives 210. Style 2 adds the bank to the
// box, so 113 with box 5 shows 512 + 5 = 517, while style 3 shows B5. Code 169 keeps its bank in
// styles 3, 4 and 6 but not in 5. Box -1 leaves the box out; styles 4 and 5 pad it to three
// digits, and 1000 stays whole.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, DeviceTypeNameTable,
    ::testing::Values(
        // Styles outside 1..6 give the code in decimal and 0.
        NameCase{207, 7, 3, "207", 0}, NameCase{207, -1, 3, "207", 0}, NameCase{463, 9, 3, "207", 0},
        // Long names, with and without the box.
        NameCase{207, 1, 3, "Touch Panel", 1}, NameCase{113, 2, 5, "Button Panel Bank 2 Box 517", 1},
        NameCase{112, 2, 5, "Button Panel Bank 1 Box 261", 1}, NameCase{117, 2, 0, "Button Panel Bank 6 Box 1536", 1},
        NameCase{144, 2, 1, "Dimmer Rack Box 257", 1}, NameCase{169, 2, 2, "Ceiling Sensor Box 258", 1},
        NameCase{170, 2, 5, "All Devices", 1}, NameCase{170, 1, 5, "All Devices", 1},
        NameCase{100, 2, 5, "100 Box 5", 1}, NameCase{100, 1, 5, "100", 1}, NameCase{208, 1, 4, "208", 1},
        NameCase{214, 1, 1, "Kestrune", 1}, NameCase{172, 2, 12, "IR Device Box 12", 1},
        // Short forms.
        NameCase{207, 3, 12, "TP B12", 1}, NameCase{207, 4, 12, "TP012", 1}, NameCase{207, 5, 12, "TP012", 1},
        NameCase{207, 6, 12, "TP B12", 1}, NameCase{207, 3, -1, "TP", 1}, NameCase{207, 4, -1, "TP", 1},
        NameCase{169, 3, 2, "CS B258", 1}, NameCase{169, 4, 2, "CS258", 1}, NameCase{169, 5, 2, "Sen002", 1},
        NameCase{169, 6, 2, "Sen B258", 1}, NameCase{169, 3, -1, "CS", 1},
        NameCase{144, 3, 2, "DR B2", 1}, NameCase{144, 6, 2, "Rack B2", 1}, NameCase{144, 4, 2, "DR002", 1},
        NameCase{164, 3, 2, "Rot B2", 1}, NameCase{164, 4, 2, "RP002", 1}, NameCase{164, 6, 2, "RP B2", 1},
        NameCase{99, 4, 7, "99007", 1}, NameCase{99, 3, -1, "99", 1}, NameCase{99, 3, 7, "99 B7", 1},
        NameCase{170, 3, 4, "All Devices", 1}, NameCase{170, 4, -1, "All Devices", 1},
        NameCase{208, 3, 4, "Config", 1}, NameCase{214, 4, 9, "Kestrune", 1}, NameCase{209, 6, 9, "PCIf", 1},
        NameCase{113, 3, 5, "BP2 B5", 1}, NameCase{1234, 4, 1000, "2101000", 1}, NameCase{463, 1, 1, "Touch Panel", 1}));

// Unlike 7 or -1, which write the number, style 0 must leave the old text in place. A null buffer
// gives 0 even with a style that names the code.
TEST(DeviceTypeName, StyleZeroWritesNothing) {
  char buffer[128] = "untouched";
  EXPECT_EQ(GetDeviceTypeName(buffer, 207, 0, 3), 0);
  EXPECT_STREQ(buffer, "untouched");
  EXPECT_TRUE(GetDeviceTypeNameString(207, 0, 3).IsEmpty());
  EXPECT_EQ(GetDeviceTypeName(nullptr, 207, 1, 3), 0);
}

// Every listed code has its long name (except 208) and a short name, and no
// two codes share a text, so pickers and trees can tell them apart.
TEST(DeviceTypeName, EveryListedCodeIsNamedOnce) {
  const int longCodes[] = {72,  80,  88,  96,  104, 112, 113, 114, 115, 116, 117, 120, 128, 136, 144, 145,
                           146, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 176, 177, 184,
                           192, 194, 201, 202, 203, 204, 205, 206, 207, 209, 211, 214, 215, 223, 231, 232,
                           233, 234, 235, 236, 237, 238, 239, 240, 241, 242, 243, 244, 245, 246};
  std::set<std::string> longNames;
  std::set<std::string> shortNames;
  for (int code : longCodes) {
    const std::string name = GetDeviceTypeNameString(code, 1, 1).str();
    // An unnamed code comes back as its own number, so a text equal to the digits means the name
    // is missing.
    EXPECT_NE(name, std::to_string(code)) << code;
    EXPECT_TRUE(longNames.insert(name).second) << name;
    // Box -1 keeps the box number out, leaving the bare short name to compare.
    const std::string shortName = GetDeviceTypeNameString(code, 3, -1).str();
    EXPECT_NE(shortName, std::to_string(code)) << code;
    EXPECT_TRUE(shortNames.insert(shortName).second) << shortName;
  }
  EXPECT_NE(GetDeviceTypeNameString(208, 3, -1).str(), "208");
  EXPECT_EQ(GetDeviceTypeNameString(100, 3, -1).str(), "100");
}

struct BankCase {
  int code;
  int offset;
};

class ChannelBankOffsetTable : public ::testing::TestWithParam<BankCase> {};

TEST_P(ChannelBankOffsetTable, AddsTheBank) {
  // Starting from 5 tells adding the offset apart from returning it alone.
  EXPECT_EQ(ChannelBankOffset(5, GetParam().code), 5 + GetParam().offset);
}

// Codes 112 to 117 follow (code - 111) * 256, so 117 gives 6 * 256 = 1536. 111 and 118 pin both
// ends of that run at 0.
INSTANTIATE_TEST_SUITE_P(Banks, ChannelBankOffsetTable,
                         ::testing::Values(BankCase{112, 256}, BankCase{144, 256}, BankCase{169, 256},
                                           BankCase{113, 512}, BankCase{114, 768}, BankCase{115, 1024},
                                           BankCase{116, 1280}, BankCase{117, 1536}, BankCase{111, 0},
                                           BankCase{118, 0}, BankCase{207, 0}, BankCase{170, 0}));

}  // namespace
