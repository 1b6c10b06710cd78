/*
 * Exercises the 16-byte block of communication settings that CCommsSettings holds for one port of
 * an EEPROM image. Bytes enter an object through Read or SetBytes, setters change fields in place,
 * and Write puts the block back at the port's offset in a CFFile. Several tests compare raw bytes
 * as well as getters, because a setter and getter that shared the same wrong bit position would
 * still agree with each other. The Choice methods work with button or list positions, which are
 * not the stored codes, so those tests follow both directions of the mapping.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devicecfg/CommsSettings.h"
#include "project/FFile.h"

namespace {

// The factor 29 is odd, so no value repeats within 256 bytes and a block taken from the wrong
// offset cannot match. Byte 64 is 64 * 29 + 3 = 1859, cut to 67, while byte 80 is cut to 19.
std::vector<BYTE> Pattern(size_t size) {
  std::vector<BYTE> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<BYTE>(i * 29 + 3);
  return bytes;
}

// ASSERT_TRUE leaves only the function it stands in, so a failure here is recorded but the calling
// test goes on.
void SetImage(CFFile* file, const std::vector<BYTE>& bytes) {
  ASSERT_TRUE(file->SetData(bytes.data(), static_cast<DWORD>(bytes.size())));
}

TEST(CommsSettingsTest, PortsAreTheirSixteenBytesOfTheImage) {
  CFFile eeprom;
  const std::vector<BYTE> image = Pattern(128);
  SetImage(&eeprom, image);
  for (int port = 0; port < 2; ++port) {
    SCOPED_TRACE(port);
    CCommsSettings settings;
    ASSERT_TRUE(settings.Read(&eeprom, port));
    // Each port has 16 bytes starting at 64 + 16 * port, so port 1 ends at byte 95.
    const unsigned offset = port == 0 ? 64 : 80;
    EXPECT_TRUE(std::equal(settings.GetBytes(), settings.GetBytes() + 16, image.begin() + offset));

    BYTE fresh[16];
    // The values 0xA0 to 0xAF differ from the image at all 16 positions of either port, so a byte
    // that Write left out would show.
    for (int i = 0; i < 16; ++i) fresh[i] = static_cast<BYTE>(0xA0 + i);
    ASSERT_TRUE(settings.SetBytes(fresh));
    CFFile copy;
    SetImage(&copy, image);
    ASSERT_TRUE(settings.Write(&copy, port));
    // Comparing the whole image also proves that the 112 bytes outside the port's block stay as
    // they were.
    std::vector<BYTE> expected = image;
    std::copy(fresh, fresh + 16, expected.begin() + offset);
    EXPECT_EQ(copy.Data(), expected);
  }
}

TEST(CommsSettingsTest, SmallImagesAndBadPortsAreNeitherReadNorWritten) {
  struct Case {
    const char* what;
    size_t size;  // 0: no data
    int port;
  };
  // An image of 96 bytes is refused even for port 0, although both blocks end at byte 95. The
  // accepted 97-byte image further down marks the other side of this limit.
  const Case cases[] = {
      {"96 bytes", 96, 0}, {"64 bytes", 64, 1}, {"no data", 0, 0}, {"port 2", 128, 2}, {"port -1", 128, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFFile eeprom;
    if (c.size) SetImage(&eeprom, Pattern(c.size));
    const std::vector<BYTE> before = eeprom.Data();
    CCommsSettings settings;
    EXPECT_FALSE(settings.Read(&eeprom, c.port));
    // A refused Read leaves a new object's block at its initial zeros, with no partly loaded
    // fields.
    EXPECT_EQ(std::vector<BYTE>(settings.GetBytes(), settings.GetBytes() + 16), std::vector<BYTE>(16, 0));
    EXPECT_FALSE(settings.Write(&eeprom, c.port));
    EXPECT_EQ(eeprom.Data(), before);
  }
  CCommsSettings settings;
  EXPECT_FALSE(settings.Read(nullptr, 0));
  EXPECT_FALSE(settings.Write(nullptr, 0));
  CFFile big;
  SetImage(&big, Pattern(97));
  EXPECT_TRUE(settings.Read(&big, 1));
}

// A page loads every field it knows and stores it back; the rest must stay.
TEST(CommsSettingsTest, FieldsThePageDoesNotKnowSurviveALoadAndSave) {
  for (int seed = 0; seed < 64; ++seed) {
    SCOPED_TRACE(seed);
    CFFile eeprom;
    std::vector<BYTE> image = Pattern(128);
    // The seed changes the mask on every byte, so bits outside the known fields are tried both set
    // and clear.
    for (BYTE& b : image) b = static_cast<BYTE>(b ^ (seed * 73));
    // The range 0 to 14 includes codes such as 7 and 9 that show as button 0. They survive because
    // SetProtocolChoice(0) keeps an unknown code that the object already holds.
    image[64] = static_cast<BYTE>(seed % 15);          // a known protocol
    // Codes 0 and 1 are left out because both show as 9600 and would be saved as 9.
    image[66] = static_cast<BYTE>(2 + seed % 14);      // a known baud code
    image[65] = static_cast<BYTE>(image[65] & ~0x30);  // parity 0..2
    image[65] = static_cast<BYTE>(image[65] | ((seed % 3) << 4));
    // Byte 79 is byte 15 of port 0, with the handshake code in bits 3-4. Only codes 2 and 3 are
    // used, since 0 and 1 share list item 0 and the item alone cannot tell them apart.
    image[79] = static_cast<BYTE>((image[79] & ~0x18) | ((seed % 2 ? 3 : 2) << 3));
    SetImage(&eeprom, image);

    CCommsSettings in;
    ASSERT_TRUE(in.Read(&eeprom, 0));
    // The target must read the image too: Write stores all 16 bytes, and the bits no setter
    // touches can only come from this Read.
    CCommsSettings out;
    ASSERT_TRUE(out.Read(&eeprom, 0));
    // Start from other values, then store what the page showed.
    out.SetDuplex(3 - in.GetDuplex());
    // Both fields are first moved to a value that differs from the stored one, for example duplex
    // 1 to 2 and stop bits 0 to 1. The later calls must then really write to restore them.
    out.SetStopBits(1 - in.GetStopBits());
    out.SetProtocolChoice(in.GetProtocolChoice());
    out.SetBaudChoice(in.GetBaudChoice());
    out.SetDuplex(in.GetDuplex());
    out.SetStopBits(in.GetStopBits());
    out.SetDataBits(in.GetDataBits());
    out.SetParity(in.GetParity());
    out.SetCommsDelay(in.GetCommsDelay());
    out.SetRetryDelay(in.GetRetryDelay());
    out.SetDMXStart(in.GetDMXStart());
    out.SetDMXMax(in.GetDMXMax());
    out.SetDMXId(in.GetDMXId());
    out.SetDMXIdleTime(in.GetDMXIdleTime());
    out.SetDMXBreakTime(in.GetDMXBreakTime());
    out.SetDMXMABTime(in.GetDMXMABTime());
    out.SetDMXStopTime(in.GetDMXStopTime());
    out.SetOptionA(in.GetOptionA());
    out.SetOptionB(in.GetOptionB());
    out.SetHandshakeChoice(in.GetHandshakeChoice());
    ASSERT_TRUE(out.Write(&eeprom, 0));
    EXPECT_EQ(eeprom.Data(), image);
  }
}

TEST(CommsSettingsTest, SerialFormatBitsOfByteOne) {
  CCommsSettings settings;
  BYTE bytes[16] = {};
  bytes[1] = 0xC3;  // bits 6-7 belong to the bridge; duplex 3
  settings.SetBytes(bytes);
  ASSERT_TRUE(settings.SetParity(1));    // even
  ASSERT_TRUE(settings.SetDataBits(1));  // 7 data bits
  ASSERT_TRUE(settings.SetStopBits(1));  // 2 stop bits
  // Parity 1 adds 0x10 and the data and stop bit settings add 0x0C together, so 0xC3 becomes 0xDF.
  EXPECT_EQ(settings.GetBytes()[1], 0xDF);
  ASSERT_TRUE(settings.SetDuplex(1));
  // Duplex fills bits 0-1, so going from 3 to 1 clears only bit 1.
  EXPECT_EQ(settings.GetBytes()[1], 0xDD);
  EXPECT_EQ(settings.GetParity(), 1);
  EXPECT_EQ(settings.GetDataBits(), 1);
  EXPECT_EQ(settings.GetStopBits(), 1);
  EXPECT_EQ(settings.GetDuplex(), 1);
}

TEST(CommsSettingsTest, OutOfRangeValuesLeaveTheByteUnchanged) {
  // Holding the setter as a member pointer lets one loop try them all, which requires each to have
  // the signature bool(int).
  struct Case {
    const char* what;
    bool (CCommsSettings::*set)(int);
    int value;
  };
  const Case cases[] = {
      {"protocol 15", &CCommsSettings::SetProtocol, 15}, {"protocol -1", &CCommsSettings::SetProtocol, -1},
      {"duplex 4", &CCommsSettings::SetDuplex, 4},       {"stop bits 2", &CCommsSettings::SetStopBits, 2},
      {"data bits 2", &CCommsSettings::SetDataBits, 2},  {"parity 3", &CCommsSettings::SetParity, 3},
      {"baud 16", &CCommsSettings::SetBaudCode, 16},     {"handshake 4", &CCommsSettings::SetHandshake, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CCommsSettings settings;
    BYTE bytes[16];
    // The block starts out non-zero so that cutting a value instead of refusing it would show.
    // Byte 1 is 0x5B with duplex 3, and a duplex of 4 cut to two bits would turn that into 0.
    for (int i = 0; i < 16; ++i) bytes[i] = static_cast<BYTE>(0x5A ^ i);
    settings.SetBytes(bytes);
    EXPECT_FALSE((settings.*c.set)(c.value));
    EXPECT_TRUE(std::equal(bytes, bytes + 16, settings.GetBytes()));
  }
}

// Unlike the coded fields, these numbers are cut to their width instead of being refused. The
// 16-bit ones are stored high byte first, so 511 becomes 0x01, 0xFF.
TEST(CommsSettingsTest, NumbersAndTimes) {
  CCommsSettings settings;
  settings.SetRetryDelay(0x12345);  // cut to 16 bits
  settings.SetDMXStart(511);
  settings.SetDMXMax(512);
  settings.SetCommsDelay(300);  // cut to 8 bits
  settings.SetDMXId(0xAB);
  // This pointer is read again after later setters, so the test relies on GetBytes returning the
  // object's own storage.
  const BYTE* b = settings.GetBytes();
  EXPECT_EQ(b[3], 300 & 0xFF);
  EXPECT_EQ(b[4], 0x23);
  EXPECT_EQ(b[5], 0x45);
  EXPECT_EQ(b[6], 0x01);
  EXPECT_EQ(b[7], 0xFF);
  EXPECT_EQ(b[8], 0x02);
  EXPECT_EQ(b[9], 0x00);
  EXPECT_EQ(b[10], 0xAB);
  EXPECT_EQ(settings.GetRetryDelay(), 0x2345);

  struct Time {
    int entered;
    int stored;
    int shown;
  };
  // Times are stored in units of 4, rounded down: 1001 is kept as 250 and shown as 1000, and 3 is
  // lost entirely. The largest time a byte can hold is 255 * 4 = 1020.
  const Time times[] = {{1000, 250, 1000}, {1001, 250, 1000}, {1020, 255, 1020}, {3, 0, 0}, {0, 0, 0}};
  for (const Time& t : times) {
    SCOPED_TRACE(t.entered);
    settings.SetDMXIdleTime(t.entered);
    settings.SetDMXBreakTime(t.entered);
    settings.SetDMXMABTime(t.entered);
    settings.SetDMXStopTime(t.entered);
    for (int i = 11; i <= 14; ++i) EXPECT_EQ(b[i], t.stored);
    EXPECT_EQ(settings.GetDMXIdleTime(), t.shown);
    EXPECT_EQ(settings.GetDMXBreakTime(), t.shown);
    EXPECT_EQ(settings.GetDMXMABTime(), t.shown);
    EXPECT_EQ(settings.GetDMXStopTime(), t.shown);
  }
}

TEST(CommsSettingsTest, OptionBitsAndHandshakeKeepTheOtherBitsOfByte15) {
  CCommsSettings settings;
  BYTE bytes[16] = {};
  bytes[15] = 0x27;  // bits 0-2 and 5 belong to the bridge
  settings.SetBytes(bytes);
  settings.SetOptionA(true);
  settings.SetOptionB(true);
  settings.SetHandshakeChoice(2);  // "V24"
  // Item 2 is code 3, which sets bits 3-4 (0x18), and the two options add 0xC0, so 0x27 becomes
  // 0xFF.
  EXPECT_EQ(settings.GetBytes()[15], 0xFF);
  settings.SetOptionA(false);
  settings.SetHandshakeChoice(1);  // "RTS CTS"
  // Option A clears bit 7, and item 1 is code 2, which clears bit 3: 0xFF becomes 0x77.
  EXPECT_EQ(settings.GetBytes()[15], 0x77);
  EXPECT_EQ(settings.GetHandshake(), 2);

  const std::pair<int, int> codeToItem[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}};
  for (auto [code, item] : codeToItem) {
    ASSERT_TRUE(settings.SetHandshake(code));
    EXPECT_EQ(settings.GetHandshakeChoice(), item) << code;
  }
}

TEST(CommsSettingsTest, BaudButtons) {
  // Saving without touching the buttons rewrites the code of the button shown, so codes 0 and 1,
  // which have no button, turn into 9.
  struct Case {
    int code;
    const char* shown;
    int written;
  };
  const Case cases[] = {
      {12, "1200", 12},       {11, "2400", 11},   {10, "4800", 10},   {9, "9600", 9},
      {8, "14400", 8},        {7, "19200", 7},    {6, "28800", 6},    {5, "38400", 5},
      {4, "57600", 4},        {3, "115200", 3},   {13, "153000", 13}, {14, "230000", 14},
      {2, "250000 (DMX)", 2}, {15, "460800", 15}, {0, "9600", 9},     {1, "9600", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    CCommsSettings settings;
    ASSERT_TRUE(settings.SetBaudCode(c.code));
    const int choice = settings.GetBaudChoice();
    // The result is used as an index into kBaudChoices, so a negative one must stop the test
    // first.
    ASSERT_GE(choice, 0);
    EXPECT_STREQ(kBaudChoices[choice].text, c.shown);
    settings.SetBaudChoice(choice);
    EXPECT_EQ(settings.GetBaudCode(), c.written);
  }
  CCommsSettings none;
  // With no button checked, the 9600 code 9 is stored.
  none.SetBaudChoice(-1);
  EXPECT_EQ(none.GetBaudCode(), 9);
}

TEST(CommsSettingsTest, ProtocolButtons) {
  struct Case {
    const char* what;
    int stored;
    int choice;  // the button the user leaves checked
    int expected;
  };
  const Case cases[] = {
      {"Closed stores 14", 0, 6, 14},
      {"RS232", 0, 3, 3},
      {"Detect", 14, 5, 5},
      {"none checked stores Varnet", 3, -1, 0},
      // A code this program does not know shows as "Varnet" and is kept
      // unless the user picks another protocol.
      {"unknown code kept", 9, 0, 9},
      {"unknown code replaced", 9, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CCommsSettings settings;
    ASSERT_TRUE(settings.SetProtocol(c.stored));
    // The result depends on the code already held: choice 0 leaves an unknown 9 alone, while
    // choice 4 replaces it with 4.
    settings.SetProtocolChoice(c.choice);
    EXPECT_EQ(settings.GetProtocol(), c.expected);
  }
  CCommsSettings unknown;
  unknown.SetProtocol(7);
  EXPECT_EQ(unknown.GetProtocolChoice(), 0);
  EXPECT_STREQ(kProtocolChoices[6].text, "Closed");
}

TEST(CommsSettingsTest, CopyAndPort) {
  CCommsSettings a;
  ASSERT_TRUE(a.SetPort(1));
  a.SetDMXId(77);
  CCommsSettings b;
  b.Copy(&a);
  EXPECT_EQ(b.GetPort(), 1);
  EXPECT_EQ(b.GetDMXId(), 77);
  // An object may hold port -1 even though IsValidPort refuses it, and the rejected 2 must not
  // disturb that value.
  EXPECT_TRUE(b.SetPort(-1));
  EXPECT_FALSE(b.SetPort(2));
  EXPECT_EQ(b.GetPort(), -1);
  EXPECT_FALSE(b.SetBytes(nullptr));
  EXPECT_TRUE(IsValidPort(0));
  EXPECT_FALSE(IsValidPort(-1));
}

}  // namespace
