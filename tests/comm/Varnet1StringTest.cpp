/*
 * Checks how CVarnet1String turns eight-byte packets into text. The tables feed rows through
 * DecodeV1 and compare the result letter for letter, so leading, double and trailing blanks count.
 * The start byte picks the family: 0x1C and 0x3C give area and channel texts, 0x5C device texts
 * and 0x6C block data. The single tests after the tables cover what a row cannot: the static
 * helpers, input that leaves the output untouched, and a short output buffer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "comm/Varnet1String.h"

namespace {

struct V1Case {
  std::vector<BYTE> bytes;  // bytes 0..6; the checksum is not examined
  const char* expected;
  // Bits that choose the parts of the text: 1 the message, 2 the from-to device, 16 the data. They
  // add up, so 17 asks for message and data.
  int flags = 1;
};

// GoogleTest finds this overload by the argument's type, so a failing row shows its expected text
// and not a dump of the struct.
void PrintTo(const V1Case& c, std::ostream* os) { *os << '"' << c.expected << '"'; }

// Takes at most eight bytes, since a longer vector would be copied past the end of packet.
std::string DecodeV1(const std::vector<BYTE>& bytes, int flags) {
  BYTE packet[8] = {};
  std::memcpy(packet, bytes.data(), bytes.size());
  char out[1024];
  // The fill leaves no zero byte, so the returned string is right only if Decode writes its own
  // terminator, also where the expected text is empty. A start byte that Decode ignores must not
  // come through here, as the buffer would then have no end.
  std::memset(out, '#', sizeof out);
  CVarnet1String().Decode(packet, out, sizeof out, flags);
  return out;
}

class Varnet1Text : public ::testing::TestWithParam<V1Case> {};

TEST_P(Varnet1Text, DecodesToTheText) {
  EXPECT_EQ(DecodeV1(GetParam().bytes, GetParam().flags), GetParam().expected);
}

// Fade is a count of 0.02 s with its low byte in byte 2 and its high byte in byte 4: 0x0C1C is
// 3100, so 62 s or 1m 2.00s. A bank has eight presets: byte 3 = 2 is P3, byte 5 = 1 is B2, and 8 +
// 3 = 11. Byte 3 = 11 is P6, not P12, so the codes are not one run. Off shows 2.00s although bytes
// 2 and 4 are 0xFF and 0xEE, so that time is not read from them.
INSTANTIATE_TEST_SUITE_P(
    AreaPresets, Varnet1Text,
    ::testing::Values(V1Case{{0x1C, 5, 0x32, 0, 0, 0, 0}, "Area 5 Preset 1 (P1,B1) Fade= 1.00s "},
                      V1Case{{0x1C, 5, 0x96, 2, 0, 1, 0}, "Area 5 Preset 11 (P3,B2) Fade= 3.00s "},
                      V1Case{{0x1C, 5, 0x1C, 11, 0x0C, 0, 0}, "Area 5 Preset 6 (P6,B1) Fade=1m  2.00s "},
                      V1Case{{0x1C, 7, 0xFF, 4, 0xEE, 0xDD, 0xCC}, "Area 7 Off Fade= 2.00s"},
                      V1Case{{0x1C, 7, 0x00, 15, 0x00, 0x00, 0}, "Area 7 Reset Preset Fade= 2.00s"},
                      V1Case{{0x1C, 1, 0, 20, 0, 0, 0}, "Area 1 Join Native"},
                      V1Case{{0x1C, 1, 32, 20, 0, 0, 0}, "Area 1 Join Level 2"},
                      V1Case{{0x1C, 1, 0x21, 20, 0, 0, 0}, "Area 1 Join to 33(21hex)"},
                      V1Case{{0x1C, 1, 0x0A, 32, 0xFF, 1, 0}, "Area 1 Set Links 0a ff 01"},
                      V1Case{{0x1C, 1, 3, 96, 0, 128, 0}, "Area 1 Ch 4 Target Lev: x Current Lev: 51%"},
                      V1Case{{0x1C, 1, 0x85, 98, 0, 0, 0}, "Area 1 Preset is 6 currently off"},
                      V1Case{{0x1C, 1, 0x83, 100, 0, 0, 0}, " Area 1 Set preset Offset 3 "},
                      V1Case{{0x1C, 1, 0x03, 100, 0, 0, 0}, " Area 1 Set Bank 3 "},
                      V1Case{{0x1C, 1, 0, 101, 150, 0, 0}, " Area 1 Preset 1  Fade= 3.00s "},
                      V1Case{{0x1C, 1, 0, 50, 0, 0, 0}, "Varnet1 Message"}));

// The opcode sets the unit of byte 5: 25 is 2.5sec under 113, while 3 is 3sec under 114 and 3min
// under 115. Opcode 121 joins bytes 4 and 5 instead, so 0 and 1 give 256 x 0.02 = 5.12 s. A level
// byte of 0 is 100% under 113 but Don't care under 125. For opcodes 0x81 to 0x8C the channel is 4
// x ((byte 4 + 1) mod 256) + the low two opcode bits + 1: 0x8B with byte 4 = 1 gives 8 + 3 + 1 =
// 12.
INSTANTIATE_TEST_SUITE_P(
    AreaChannels, Varnet1Text,
    ::testing::Values(
        V1Case{{0x1C, 1, 255, 104, 0, 10, 0}, " Area 1 Start fading All channels to off Fade= 1.00s"},
        V1Case{{0x1C, 1, 0, 113, 0, 25, 0}, "Area 1 Channel 1 Fade 2.5sec to Level 100%"},
        V1Case{{0x1C, 1, 1, 114, 128, 3, 0}, "Area 1 Channel 2 Fade 3sec to Level 51%"},
        V1Case{{0x1C, 1, 1, 115, 128, 3, 0}, " Area 1 Channel 2 Fade 3min to Level 51%"},
        V1Case{{0x1C, 1, 2, 119, 255, 0, 0}, " Area 1 Channel 3 Increment Level by 100% Fade= 0.00s"},
        V1Case{{0x1C, 1, 0, 121, 0, 1, 0}, " Area 1 Fade to 100% Fade= 5.12s"},
        V1Case{{0x1C, 1, 0, 125, 1, 0, 0}, " Area 1 Channel 1 Program preset 2 to Don't care"},
        V1Case{{0x1C, 1, 4, 127, 0, 0, 0}, " Area 1 Channel 5 Toggle preset is 100%"},
        // Channel-level messages; b4 = 255 addresses channels 1 to 4.
        V1Case{{0x1C, 3, 0, 0x81, 255, 75, 0}, "Area 3 Channel 2 Set Level 100% Fade Fade=0m  1.50s"},
        V1Case{{0x1C, 3, 127, 0x86, 0, 0, 0}, "Area 3 Channel 7 Set Level 52%"},
        V1Case{{0x1C, 3, 0, 0x8B, 1, 0, 0}, "Area 3 Channel 12 ReSet Fade Fade=0m  0.00s"},
        V1Case{{0x1C, 3, 0, 0x8C, 0, 0, 0}, "Area 3 Channel 5 ReSet Level"},
        V1Case{{0x1C, 3, 0, 0x90, 0, 0, 0}, "Varnet1 Message"},
        V1Case{{0x3C, 2, 0, 0x40, 0, 0, 0}, "Area 2 Channel 6 Channel Selector"},
        V1Case{{0x3C, 2, 255, 0x00, 0, 0, 0}, "Area 2 Channel 4 Channel Selector"}));

// The version is printed in hex, so 212 and 0x23 give vd4.23. What counts as a reset depends on
// the device code in byte 1: for 207 the top bit of byte 6 is enough, but for 100 the value 0x80
// gives Reset and 0x81 Sign-on. For 205 and 162 the version matters too, in opposite directions:
// with 0x80, 205 reads Reset at version 3 and not at 2, while 162 does at 4 and not at 5.
INSTANTIATE_TEST_SUITE_P(
    SignOn, Varnet1Text,
    ::testing::Values(V1Case{{0x5C, 207, 3, 0, 1, 0x23, 0x81}, "Reset (Port2) v1.23"},
                      V1Case{{0x5C, 207, 3, 0, 1, 0x23, 0x01}, "Sign-on (Port2) v1.23"},
                      V1Case{{0x5C, 100, 3, 0, 1, 0x23, 0x81}, "Sign-on  v1.23"},
                      V1Case{{0x5C, 100, 3, 0, 1, 0x23, 0x80}, "Reset  v1.23"},
                      V1Case{{0x5C, 72, 3, 0, 1, 0x23, 0x52}, "Sign-on  Boot Loader (AM2) (Port2) v1.23"},
                      V1Case{{0x5C, 80, 3, 0, 1, 0x23, 0x00}, "Sign-on Master v1.23"},
                      V1Case{{0x5C, 80, 3, 0, 1, 0x23, 0x85}, "Reset (AM5) v1.23"},
                      V1Case{{0x5C, 239, 3, 0, 1, 0x23, 0x02}, "Sign-on (Slave 2) v1.23"},
                      V1Case{{0x5C, 232, 3, 0, 212, 0x23, 0x80}, "Reset (12 Ch Dual Port) vd4.23"},
                      V1Case{{0x5C, 232, 3, 0, 212, 0x23, 0x81}, "Sign-on (12 Ch Dual Port) vd4.23"},
                      V1Case{{0x5C, 205, 3, 0, 3, 0x23, 0x80}, "Reset  v3.23"},
                      V1Case{{0x5C, 205, 3, 0, 2, 0x23, 0x80}, "Sign-on  v2.23"},
                      V1Case{{0x5C, 162, 3, 0, 4, 0x23, 0x80}, "Reset  v4.23"},
                      V1Case{{0x5C, 162, 3, 0, 5, 0x23, 0x80}, "Sign-on  v5.23"}));

// Byte 1 can change what an opcode means: 67 is a key press for device 113 and a diagnostic for
// 72. Block addresses are doubled, so bytes 0x80, 0 read 10000hex, but opcodes 3 and 4 show theirs
// as sent. CB status takes its first channel from the high half of byte 5 (2 x 12 + 1 = 25), stops
// at twelve channels and lists the lowest bit first. Clock bytes are BCD with extra bits on top:
// 0x52 is hour 12 plus daylight bit 0x40, and 0x61 is weekday 3 and month 1. Weekday 7 prints no
// name.
INSTANTIATE_TEST_SUITE_P(
    DeviceMessages, Varnet1Text,
    ::testing::Values(
        V1Case{{0x5C, 207, 3, 1, 1, 47, 0}, "Setup Init Replace Firmware"},
        V1Case{{0x5C, 207, 3, 1, 1, 9, 0}, "Setup Go back to work"},
        V1Case{{0x5C, 207, 3, 1, 0, 9, 0}, "Setup"},
        V1Case{{0x5C, 207, 3, 3, 0x01, 0x0A, 0}, "Read EE Addr 010Ahex"},
        V1Case{{0x5C, 207, 3, 4, 0x01, 0x0A, 0xB}, "Write EE Addr 010Ahex Data 0Bhex"},
        V1Case{{0x5C, 207, 3, 7, 1, 0x70, 0}, "Phase B 224.0 Vrms"},
        V1Case{{0x5C, 165, 3, 10, 1, 2, 3}, "Raw Light Level of PE Cell is 66051 ( 10203hex)"},
        V1Case{{0x5C, 169, 3, 10, 1, 2, 3}, "Unfiltered Raw Light Level of PE Cell is 515"},
        V1Case{{0x5C, 169, 3, 15, 1, 2, 100}, "Recall Scene 258, Fade= 2.00s"},
        V1Case{{0x5C, 207, 3, 16, 0, 0, 0}, "Start task 00(ALL)"},
        V1Case{{0x5C, 207, 3, 49, 0x01, 0x00, 0x0E}, "Block EE Read Ack Addr 0200hex Err 0Ehex"},
        V1Case{{0x5C, 207, 3, 52, 0x80, 0, 0}, "Block Flash Read Enable Addr 10000hex"},
        V1Case{{0x5C, 207, 3, 64, 0, 0, 36}, "Request DALI Progress"},
        V1Case{{0x5C, 161, 3, 66, 4, 0, 0}, "Request Status Key 4"},
        V1Case{{0x5C, 72, 3, 66, 0x1F, 0, 0}, "Request Key Status 1f"},
        V1Case{{0x5C, 113, 3, 67, 3, 0, 1}, "Key 3 Pressed"},
        V1Case{{0x5C, 72, 3, 67, 3, 0, 1}, "Device Diag 030001"},
        V1Case{{0x5C, 72, 3, 68, 0, 0x20, 0}, "Request CB Status Ch's 25 to 36"},
        V1Case{{0x5C, 72, 3, 69, 0, 0x20, 0}, "CB Status Ch's 25 to 36: Not Supported"},
        V1Case{{0x5C, 72, 3, 69, 5, 0x20, 0x05}, "CB Ch 25-29: On  Off On  Off, Off"},
        V1Case{{0x5C, 72, 3, 69, 20, 0, 0}, "CB Ch  1-12: Off Off Off Off, Off Off Off Off, Off Off Off Off"},
        V1Case{{0x5C, 72, 3, 77, 1, 4, 0x02}, "Reply With Channel Status, Ch 5 Dali Status bits 02hex Lamp Failed"},
        V1Case{{0x5C, 72, 3, 77, 2, 4, 0x00}, "Reply With Channel Status, Ch 5 Ballast Offline"},
        V1Case{{0x5C, 72, 3, 76, 1, 4, 0}, "Request Channel Status, Ch 5 Dali Status bits"},
        V1Case{{0x5C, 204, 1, 82, 0x52, 0x30, 0}, "Report Time:12:30:00, Daylight Saving Time"},
        V1Case{{0x5C, 204, 1, 80, 0x12, 0x30, 0x05}, "Write Time:12:30:05"},
        V1Case{{0x5C, 204, 1, 83, 0x26, 0x61, 0x12}, "Write Date: Wed 26-01-12"},
        V1Case{{0x5C, 204, 1, 85, 0x26, 0xE1, 0x12}, "Report Date:  26-01-12"},
        V1Case{{0x5C, 239, 1, 113, 85, 1, 5}, "Slave, Validate Firmware Succeded v1.05"},
        V1Case{{0x5C, 239, 1, 112, 0, 0, 0}, "Master, Request Validate Firmware"},
        V1Case{{0x5C, 72, 1, 113, 2, 0, 0}, " Firmware CS Failure"},
        V1Case{{0x5C, 72, 1, 113, 0, 0xAB, 0x0C}, "Validate Firmware Failed CS:ab0c"},
        V1Case{{0x5C, 72, 1, 113, 9, 0, 0}, " Validate Firmware ??"},
        V1Case{{0x5C, 72, 1, 128, 0, 0, 1}, "Request Version (Slave) "},
        V1Case{{0x5C, 72, 1, 146, 2, 128, 0}, "Set Physical channel 2 to level 52"},
        V1Case{{0x5C, 72, 1, 146, 0, 128, 0}, "Set Physical channel, invalid param"},
        V1Case{{0x5C, 72, 1, 162, 204, 0, 0}, "Calibrate device to zero amps"},
        V1Case{{0x5C, 72, 1, 162, 3, 0, 0}, "Request Load Current Channel 3 "},
        V1Case{{0x5C, 72, 1, 163, 0, 0x01, 0x2C}, "Report Load Current All channels 3.00Amps"},
        V1Case{{0x5C, 72, 1, 169, 1, 2, 30}, "Reply Result Of Battery test Channel 1 Seq=2 Battery failed after 30mins"},
        V1Case{{0x5C, 72, 1, 170, 3, 7, 0}, "Initiate Battery test Process Channel 3 Seq=7 Abort any test running"},
        V1Case{{0x5C, 72, 1, 170, 3, 7, 9}, "Initiate Battery test Process Channel 3 Seq=7 Test for 9mins"},
        V1Case{{0x5C, 207, 3, 189, 0, 0, 0}, " Who Has TP Box 3? "},
        V1Case{{0x5C, 207, 3, 189, 1, 0, 0}, " Reserved"},
        V1Case{{0x5C, 207, 3, 190, 1, 0, 0}, " I am TP Box 3 "},
        V1Case{{0x5C, 207, 3, 190, 2, 113, 5}, " TP Box 3 has Button Panel Bank 2 Box 517"},
        V1Case{{0x5C, 214, 1, 232, 207, 9, 0x07}, "Request Device Connected ReInit Cookie TP Less than Box 10, Start Talking"},
        V1Case{{0x5C, 214, 1, 232, 207, 9, 0x04}, "Request Device Connected TP Less than Box 10"},
        V1Case{{0x5C, 214, 1, 232, 207, 9, 0x00}, "Request Device Connected TP Box 9"},
        V1Case{{0x5C, 214, 1, 232, 170, 9, 0x06}, "Request Device Connected All Devices"},
        V1Case{{0x5C, 207, 3, 233, 0, 0, 42}, "Reply Device Connected, Cookie 42"},
        V1Case{{0x5C, 207, 3, 234, 77, 9, 2}, "Configure Device Change Box from 3 to 9, Cookie=77"},
        V1Case{{0x5C, 207, 3, 234, 77, 9, 5}, "Configure Device ??"},
        V1Case{{0x5C, 207, 3, 235, 77, 9, 3}, "Reply Device Config Changed Box high byte to 9, Cookie=77"},
        V1Case{{0x5C, 207, 3, 200, 0, 0, 0}, "Varnet1 Message"}));

// Under opcode 65, byte 6 says what bytes 4 and 5 mean; a code without a text shows all three in
// hex, so 99 ends as 63. A phase status of 5 is the failed bit plus a count of 5 >> 1 = 2. Byte
// 128 reads 52% here but 51% in the area fades, so one shared rounding would break a table.
INSTANTIATE_TEST_SUITE_P(
    ReplyStatus, Varnet1Text,
    ::testing::Values(V1Case{{0x5C, 72, 1, 65, 85, 16, 22}, "Bootloader Status Application OK!"},
                      V1Case{{0x5C, 72, 1, 65, 85, 99, 22}, "Bootloader Status NA"},
                      V1Case{{0x5C, 72, 1, 65, 0, 255, 22},
                             "Bootloader Status This is not the bootloader, this is the application"},
                      V1Case{{0x5C, 72, 1, 65, 2, 255, 36}, "Reply DALI Progress Manual Enumerate Ballasts 100%"},
                      V1Case{{0x5C, 72, 1, 65, 0, 255, 36}, "Reply DALI Progress No Process"},
                      V1Case{{0x5C, 72, 1, 65, 1, 5, 46},
                             "Phase B status Failed, Number of fail-restart cycles since device reset 2"},
                      V1Case{{0x5C, 72, 1, 65, 0, 128, 42}, "Report DALI Universe All Level 52%"},
                      V1Case{{0x5C, 72, 1, 65, 3, 128, 47}, "Report unassigned channel 3 Level 52%"},
                      V1Case{{0x5C, 72, 1, 65, 0x12, 0x34, 18}, "Silicon 4660 (1234hex)"},
                      V1Case{{0x5C, 72, 1, 65, 0x02, 0x15, 7}, "Bootloader v2.15"},
                      V1Case{{0x5C, 72, 1, 65, 1, 2, 99}, "Reply Status, 01-02-63."},
                      V1Case{{0x5C, 72, 1, 65, 1, 2, 3}, "Reply Status, 01-02-03."}));

// Temperatures are signed quarters of a degree, high byte first: 0xFFFB is -5, so -1.25. 0xFFFF is
// the sharp case, since the whole part of -0.25 is 0 and loses its sign if whole and fraction are
// printed apart. Code 99 has no name and falls back to the raw bytes.
INSTANTIATE_TEST_SUITE_P(
    PhysicalState, Varnet1Text,
    ::testing::Values(V1Case{{0x5C, 72, 1, 184, 3, 0xFF, 0xFF}, "Physical state Reply Temperature -0.25 deg C"},
                      V1Case{{0x5C, 72, 1, 184, 3, 0xFF, 0xFB}, "Physical state Reply Temperature -1.25 deg C"},
                      V1Case{{0x5C, 72, 1, 185, 4, 0x00, 0x65}, "Physical state Set Temperature Set Point 25.25 deg C"},
                      V1Case{{0x5C, 72, 1, 184, 15, 0x01, 0x00},
                             "Physical state Reply Light Level (direct) (unfiltered) 256 Lux"},
                      V1Case{{0x5C, 72, 1, 184, 8, 0x00, 0x10},
                             "Physical state Reply Adjusted Light Level (unfiltered) 16 Lux"},
                      V1Case{{0x5C, 72, 1, 183, 2, 1, 1}, "Physical state Request Motion Timeout "},
                      V1Case{{0x5C, 72, 1, 185, 99, 1, 2}, "Physical state Set  1,2"}));

// The words ", from-to " join message and device, so flag 2 alone leaves them out. An area packet
// has no device text, so there 3 gives just the message. Block data shows 0x01 and 0x80 as
// underscores.
INSTANTIATE_TEST_SUITE_P(
    FlagCombinations, Varnet1Text,
    ::testing::Values(V1Case{{0x5C, 207, 3, 2, 0, 0, 0}, "Reboot device, from-to Touch Panel Box 3", 3},
                      V1Case{{0x5C, 207, 3, 2, 0, 0, 0}, "Touch Panel Box 3", 2},
                      V1Case{{0x5C, 113, 5, 2, 0, 0, 0}, "Button Panel Bank 2 Box 517", 2},
                      V1Case{{0x1C, 1, 0, 5, 0, 0, 0}, "", 2},
                      V1Case{{0x1C, 1, 0, 5, 0, 0, 0}, "Area 1 Down", 3},
                      V1Case{{0x6C, 'a', 'b', ' ', 0x01, '0', 0x80}, "Block Dataab _0_", 17},
                      V1Case{{0x6C, 'a', 'b', ' ', 0x01, '0', 0x80}, "ab _0_", 16},
                      V1Case{{0x5C, 207, 3, 2, 0, 0, 0}, "", 16}));

// Steps are 0.02 s: 65535 of them are 1310.70 s, which is 21m 50.70s. Seconds are padded to five
// characters, hence the blank before 3.00.
TEST(Varnet1String, FadeForms) {
  struct {
    int value;
    const char* withPrefix;
  } cases[] = {{150, "Fade= 3.00s"}, {3100, "Fade=1m  2.00s"}, {0, "Fade= 0.00s"}, {49, "Fade= 0.98s"},
               {65535, "Fade=21m 50.70s"}};
  for (const auto& c : cases) {
    std::string s;
    CVarnet1String::FormatFade(c.value, s, true);
    EXPECT_EQ(s, c.withPrefix);
    // The string still holds the first result, which must be replaced and not added to. The prefix
    // is five characters long, so substr(5) is the text without it.
    CVarnet1String::FormatFade(c.value, s, false);
    EXPECT_EQ(s, std::string(c.withPrefix).substr(5));
  }
}

// Neither a Varnet2 start byte nor a null packet may write even a terminator, so a caller that
// reuses its buffer still sees the earlier text.
TEST(Varnet1String, OtherStartBytesLeaveTheOutputAlone) {
  const BYTE packet[8] = {0xAC, 2, 0x80, 0, 0, 0, 0, 0};
  char out[1024] = "previous";
  CVarnet1String().Decode(packet, out, sizeof out, 1);
  EXPECT_STREQ(out, "previous");
  CVarnet1String().Decode(nullptr, out, sizeof out, 1);
  EXPECT_STREQ(out, "previous");
}

TEST(Varnet1String, SmallCapacityIsCutAndTerminated) {
  const BYTE packet[8] = {0x5C, 207, 3, 2, 0, 0, 0, 0};
  char out[8];
  std::memset(out, '#', sizeof out);
  // The capacity includes the terminator: 6 allows five characters. The array is larger than that,
  // so a write past the limit can be seen.
  CVarnet1String().Decode(packet, out, 6, 1);
  EXPECT_STREQ(out, "Reboo");
  EXPECT_EQ(out[6], '#');
}

// The top two bits of byte 6 choose the code, and not in counting order: 00 is 1, 01 is 3, 10 is 2
// and 11 is 4. 0x3F and 0xFF show that the low six bits do not matter.
TEST(Varnet1String, DeviceRoleCodes) {
  struct {
    BYTE b6;
    int code;
  } cases[] = {{0x00, 1}, {0x3F, 1}, {0x40, 3}, {0x80, 2}, {0xC0, 4}, {0xFF, 4}};
  for (const auto& c : cases) {
    const BYTE packet[8] = {0x5C, 207, 3, 0, 0, 0, c.b6, 0};
    std::string s;
    EXPECT_EQ(CVarnet1String::FormatDeviceRole(s, packet, false, true), c.code) << int(c.b6);
  }
}

}  // namespace
