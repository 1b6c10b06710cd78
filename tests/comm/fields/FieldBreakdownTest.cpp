// Golden tables: a Varnet2 packet and every row 4 to 39 of the field table it
// leaves, grouped by opcode. A row not listed must have no label and no value.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "comm/VarnetString.h"

namespace {

// A 128-byte record holding a Varnet2 device message from 214 box 1 to 207
// box 3 (head bytes 0 to 8), with the given bytes from byte 9 on.
std::vector<BYTE> Packet(int n, BYTE opcode, const std::vector<BYTE>& from9 = {}) {
  std::vector<BYTE> p(128, 0);
  // Start byte, length byte and opcode, then sender 0xD6 (214) with box 0x0001 and receiver 0xCF
  // (207) with box 0x0003. Box numbers take two bytes, high byte first.
  const BYTE head[] = {0xAC, static_cast<BYTE>(n), opcode, 0xD6, 0x00, 0x01, 0xCF, 0x00, 0x03};
  for (size_t i = 0; i < sizeof head; ++i) p[i] = head[i];
  // A payload longer than the 119 bytes left after the head is cut off without an error, so a
  // longer list would not reach the decoder whole.
  for (size_t i = 0; i < from9.size() && 9 + i < p.size(); ++i) p[9 + i] = from9[i];
  return p;
}

// The same head for an area message to area 258.
std::vector<BYTE> AreaPacket(int n, BYTE opcode, const std::vector<BYTE>& from9 = {}) {
  // The payload still starts at byte 9, since only the three receiver bytes are replaced. Bytes 6
  // and 7 become the area number, 0x0102 = 258, and byte 8 becomes 0xFF.
  std::vector<BYTE> p = Packet(n, opcode, from9);
  p[6] = 0x01;
  p[7] = 0x02;
  p[8] = 0xFF;
  return p;
}

// An independent writer of a parameter list: "PRM:" (unless plain) and each
// byte from first to end - 1 as two lower-case hex digits and a comma.
std::string ParamList(const std::vector<BYTE>& p, int first, int end, bool plain) {
  std::string text = plain ? "" : "PRM:";
  // The first test of the condition lets the byte at first through even when end is not above it,
  // so the list always has at least one entry. The tables need this: a 20-byte status reply has
  // first 10 and end 4 * 4 - 7 = 9, yet its data string holds one byte, as in "PRM:11,".
  for (int i = first; i == first || i < end; ++i) {
    // Two hex digits, the comma and the closing zero fill the four characters exactly.
    char piece[4];
    std::snprintf(piece, sizeof piece, "%02x,", p[static_cast<size_t>(i)]);
    text += piece;
  }
  return text;
}

// One row of the field table as it should read. The second text is the value column of the second
// record; it defaults to empty, so cases with a single record can leave it out.
struct GoldenRow {
  int row;
  std::string label;
  std::string value;
  std::string second = "";
};

// One packet with the table it must leave. Rows may be listed in any order, and rows not listed
// are expected to be empty, so a case fails on a row too many as well as on a row too few.
struct GoldenCase {
  // Becomes the last part of the test's name. GoogleTest accepts only letters, digits and
  // underscores there, and the names within one suite instance must differ.
  const char* name;
  std::vector<BYTE> packet;
  // The expected value of table row 1, the description of the opcode. It stands apart because the
  // rows below cover only 4 to 39. It is empty for opcodes 0x80 and 0x81 and for the area message.
  std::string row1;
  std::vector<GoldenRow> rows;
};

// GoogleTest finds this by argument type when it prints a parameter. Without it, a failure would
// print the whole case as raw bytes. It has to stay in the namespace of GoldenCase to be found.
void PrintTo(const GoldenCase& c, std::ostream* os) {
  *os << c.name;
}

// Carries no state of its own. Each suite instance below feeds its cases to the one test of this
// class, so a new packet needs only a new entry in a list.
class FieldRows : public ::testing::TestWithParam<GoldenCase> {};

// Decodes the packet once and compares the whole table from row 4 down, labels and values. Rows 0,
// 2 and 3 are not looked at here, so a change to them goes unnoticed by these cases.
TEST_P(FieldRows, FillTheTableAsListed) {
  const GoldenCase& c = GetParam();
  // A new decoder for every case, so no row can come from the packet of another case.
  CVarnetString decoder;
  char out[kFieldTextSize];
  // The text written to out is not checked; the call is made for the table it leaves in the
  // decoder.
  decoder.Decode(c.packet.data(), out, sizeof out, CVarnetString::kMessage);
  EXPECT_EQ(decoder.GetRowValueText(1, 0).str(), c.row1);
  for (int row = 4; row < kFieldRows; ++row) {
    // Starts as an empty row and is replaced when the case lists this row number. If a case lists
    // a row twice, the later entry counts and the earlier one is never compared.
    GoldenRow expected{row, "", ""};
    for (const GoldenRow& g : c.rows)
      if (g.row == row) expected = g;
    // These checks are not fatal, so one run reports every row that differs, which helps when a
    // change moves a whole block of rows.
    EXPECT_EQ(decoder.GetRowLabelText(row).str(), expected.label) << "label of row " << row;
    EXPECT_EQ(decoder.GetRowValueText(row, 0).str(), expected.value) << "value of row " << row;
    EXPECT_EQ(decoder.GetRowValueText(row, 1).str(), expected.second) << "second value of row " << row;
    // No case here asks for more than two records, so the third value column has to stay empty
    // throughout.
    EXPECT_EQ(decoder.GetRowValueText(row, 2).str(), "") << "third value of row " << row;
  }
}

// Gives each test a readable name in place of a number, for example
// StatusReply/FieldRows.FillTheTableAsListed/ShortReply, which can then be picked with a test
// filter.
std::string Name(const ::testing::TestParamInfo<GoldenCase>& info) {
  return info.param.name;
}

// ---- 0x80 and 0x81: device requests and their replies ----

INSTANTIATE_TEST_SUITE_P(
    DeviceRequest, FieldRows,
    ::testing::Values(
        GoldenCase{"Version", Packet(2, 0x80, {0x01}), "", {{4, "SOP", "    01 hex Request device version"}}},
        GoldenCase{"ModuleSuffix",
                   Packet(2, 0x80, {0x41}),
                   "",
                   {{4, "SOP", "    41 hex Request device version, AM 2"}}},
        GoldenCase{
            "ResetOfBoard1", Packet(2, 0x80, {0x20}), "", {{4, "SOP", "    20 hex Reset the device, AM 1"}}},
        GoldenCase{"UnknownItem", Packet(2, 0x80, {0x0C}), "", {{4, "SOP", "    0c hex "}}},
        // Boot-loader steps go out as whole bytes without a board field.
        GoldenCase{"BootloaderRequest",
                   Packet(2, 0x80, {0xA5}),
                   "",
                   {{4, "SOP", "    a5 hex Update firmware request"}}},
        GoldenCase{"BootloaderConfirm",
                   Packet(2, 0x80, {0x5A}),
                   "",
                   {{4, "SOP", "    5a hex Update firmware confirm"}}},
        // 136 is item 8 on board 4 (start of an EEPROM write), sent by the system.
        GoldenCase{"SilenceOfBoard4",
                   Packet(2, 0x80, {0x88}),
                   "",
                   {{4, "SOP", "    88 hex Silence. Listen to me, AM 4"}}}),
    Name);

// Byte 9 holds the item in its low five bits and the board in the upper three: 0x41 is item 1 on
// board 2, shown as "AM 2". In a sign-on, byte 11 is the hardware version and bytes 12 and 13 the
// firmware version, shown by their hex digits, so 0x12 0x34 reads 12.34. The port number is one
// more than the low four bits of the port ID: 0x12 gives Port 3, 0x0F gives Port 16. For the
// breakers a set bit means tripped, lowest bit first: 0x0805 has bits 0, 2 and 11, so channels 1,
// 3 and 12.
INSTANTIATE_TEST_SUITE_P(
    DeviceReply, FieldRows,
    ::testing::Values(
        GoldenCase{"SignOnOfModule2",
                   Packet(4, 0x81, {0x41, 0x00, 0x07, 0x02, 0x05, 0x1E, 0x1F, 0x12, 0x00}),
                   "",
                   {{4, "SOP", "    41 hex Device sign on, AM 2"},
                    {5, "FW Version ", " 2.05"},
                    {6, "HW Version ", "07 hex"},
                    {7, "Max Packet Rx", "30 dec"},
                    {8, "Min Packet Tx", "31 dec"},
                    {9, "Port ID", "18 dec (Port 3)"},
                    {10, "Slave # ", "0 dec (Master)"}}},
        GoldenCase{"SignOnOfSlave",
                   Packet(4, 0x81, {0x01, 0x00, 0xA1, 0x12, 0x34, 0x7C, 0x7C, 0x0F, 0x03}),
                   "",
                   {{4, "SOP", "    01 hex Device sign on"},
                    {5, "FW Version ", "12.34"},
                    {6, "HW Version ", "a1 hex"},
                    {7, "Max Packet Rx", "124 dec"},
                    {8, "Min Packet Tx", "124 dec"},
                    {9, "Port ID", "15 dec (Port 16)"},
                    {10, "Slave # ", "3 dec (AM-Slave 3)"}}},
        GoldenCase{"FirmwareFailure",
                   Packet(2, 0x81, {0x1F, 0x05}),
                   "",
                   {{4, "SOP", "    1f hex Failure during Firmware upgrade"}}},
        GoldenCase{
            "Breakers",
            Packet(4, 0x81, {0x04, 0x01, 0x00, 0x00, 0x00, 0x08, 0x05}),
            "",
            {{4, "SOP", "    04 hex Device circuit breaker status"},
             {5, "Breakers",
              "Ch1=Tripped,Ch2=OK,Ch3=Tripped,Ch4=OK,Ch5=OK,Ch6=OK,Ch7=OK,Ch8=OK,Ch9=OK,Ch10=OK,Ch11=OK,"
              "Ch12=Tripped"}}},
        GoldenCase{"BuildNumber",
                   Packet(3, 0x81, {0x06, 0x06, 0x00, 0x01, 0x2C}),
                   "",
                   {{4, "SOP", "    06 hex Device's firmware build number"}, {5, "FW Build ", "300"}}},
        // A 12-byte reply holds bytes 0 to 11 only: the version bytes after
        // b11 are not in it.
        GoldenCase{"ShortSignOn",
                   Packet(2, 0x81, {0x01, 0x00, 0x07, 0x02, 0x05, 0x1E, 0x1F, 0x12, 0x00}),
                   "",
                   {{4, "SOP", "    01 hex Device sign on"},
                    {5, "FW Version ", "??"},
                    {6, "HW Version ", "07 hex"},
                    {7, "Max Packet Rx", "??"},
                    {8, "Min Packet Tx", "??"},
                    {9, "Port ID", "??"},
                    {10, "Slave # ", "??"}}}),
    Name);

// ---- 0x82 to 0x86: entity status and parameters ----

std::vector<BYTE> PortErrorReply() {
  // Builds the payload of a status reply with two full records. The seven bytes here are bytes 9
  // to 15 of the packet, so the first record starts at byte 16 and the second, 48 bytes later, at
  // byte 64. The last payload byte is byte 111.
  std::vector<BYTE> from9 = {0x00, 2, 1, 0, 0, 0, 1};  // OK; entity 2, parameter 1, first 0, last 1
  // Appends a number with its high byte first, the order in which the fields are read. It captures
  // the list by reference, so the calls must follow the order of the fields.
  auto put = [&](unsigned value, int width) {
    for (int i = width - 1; i >= 0; --i) from9.push_back(static_cast<BYTE>(value >> (8 * i)));
  };
  // The largest 32-bit number must come out as 4294967295; a signed conversion would show -1
  // instead.
  put(0xFFFFFFFFu, 4);
  // Every field gets its own number, so a swapped field or a wrong width shows up as a shifted
  // row. The ten numbers 2 to 11 fill the 4-byte fields in rows 10 to 19.
  for (unsigned k = 2; k <= 11; ++k) put(k, 4);
  // The last two fields are only two bytes wide: 0x0102 is 258 and 0x0A0B is 2571. Different high
  // and low bytes reveal a swapped byte order.
  put(0x0102, 2);
  put(0x0A0B, 2);
  // The second record starts here. Eleven 4-byte numbers from 100 to 110 and two 2-byte ones, 7
  // and 9, again make 48 bytes and appear in the second value column.
  for (unsigned k = 0; k <= 10; ++k) put(100 + k, 4);
  put(7, 2);
  put(9, 2);
  return from9;
}

// Built in a function because the data string of row 38 is too long to type out and is computed
// from the finished packet.
GoldenCase PortErrorCase() {
  GoldenCase c{"PortErrorsTwoRecords",
               Packet(31, 0x83, PortErrorReply()),
               "Reply with Device Status",
               {{4, "SOP", "Status retrieval successful"},
                {5, "data SOP", "Communications port status"},
                {6, "data PRM", "Port error status"},
                {7, "Min", "0"},
                {8, "Max", "1"},
                {9, "Overrun errors", "4294967295", "100"},
                {10, "Framing errors", "2", "101"},
                {11, "Checksum errors", "3", "102"},
                {12, "Sync byte errors", "4", "103"},
                {13, "Long Packet errors", "5", "104"},
                {14, "D2 size byte errors", "6", "105"},
                {15, "Lost Packets", "7", "106"},
                {16, "Dropped packets", "8", "107"},
                {17, "Collisions", "9", "108"},
                {18, "Firmware Anomaly", "10", "109"},
                {19, "Varnet1 errors", "11", "110"},
                {20, "DMX Errors", "258", "7"},
                {21, "Last DMX Error", "2571", "9"}}};
  // The list runs from byte 10, after the result code, up to byte 4 * 31 - 7 - 1 = 116. The
  // records end at byte 111, so its last five entries are the zero bytes that follow them.
  c.rows.push_back({38, "Data String", ParamList(c.packet, 10, 4 * 31 - 7, false)});
  return c;
}

// A request has no result code, so the entity is at byte 9, the parameter at 10, the index pair at
// 11 to 14 and values from byte 15. Without values the labels are "SOP" and "PRM" and no field
// rows follow, although the parameter has fields. With values they become "data SOP" and "data
// PRM", and the fields start in row 9: 0xCF is 207, 0x0102 is 258 and 0x80 is 128. Row 4 holds a
// single blank as label and as value, which is not the same as an empty row, and a request has no
// data string.
INSTANTIATE_TEST_SUITE_P(StatusRequest, FieldRows,
                         ::testing::Values(GoldenCase{"WithoutValues",
                                                      Packet(4, 0x82, {1, 1, 0, 3, 0, 4}),
                                                      "Request Device Status",
                                                      {{4, " ", " "},
                                                       {5, "SOP", "Physical channel status"},
                                                       {6, "PRM", "Current Level"},
                                                       {7, "Min", "3"},
                                                       {8, "Max", "4"}}},
                                           // Parameter 14 carries values.
                                           GoldenCase{
                                               "PresenceRequest",
                                               Packet(5, 0x82, {0, 14, 0, 0, 0, 0, 0xCF, 0x01, 0x02, 0x80}),
                                               "Request Device Status",
                                               {{4, " ", " "},
                                                {5, "data SOP", "Physical box status"},
                                                {6, "data PRM", "Device presence, request"},
                                                {7, "Min", "0"},
                                                {8, "Max", "0"},
                                                {9, "DCode", "207"},
                                                {10, "Box", "258"},
                                                {11, "Flags", "128"}}}),
                         Name);

INSTANTIATE_TEST_SUITE_P(
    StatusReply, FieldRows,
    ::testing::Values(PortErrorCase(),
                      // Entity 17 has parameters but no name.
                      GoldenCase{"UnnamedEntity17",
                                 Packet(4, 0x83, {0, 17, 1, 0, 0, 0, 0, 0x01, 0x40}),
                                 "Reply with Device Status",
                                 {{4, "SOP", "Status retrieval successful"},
                                  {5, "data SOP", "??"},
                                  {6, "data PRM", "Temperature setpoint"},
                                  {7, "Min", "0"},
                                  {8, "Max", "0"},
                                  {9, "1/4 deg", "320"},
                                  {38, "Data String", "PRM:11,"}}},
                      GoldenCase{"EntityPastCatalogue",
                                 Packet(4, 0x83, {1, 20, 0, 0, 2, 0, 3}),
                                 "Reply with Device Status",
                                 {{4, "SOP", "Error! No such item."},
                                  {5, "data SOP", "??"},
                                  {6, "data PRM", "??"},
                                  {7, "Min", "2"},
                                  {8, "Max", "3"},
                                  {38, "Data String", "PRM:14,"}}},
                      GoldenCase{"ParameterPastCatalogue",
                                 Packet(4, 0x83, {2, 1, 9, 0, 0, 0, 0}),
                                 "Reply with Device Status",
                                 {{4, "SOP", "Data not yet available."},
                                  {5, "data SOP", "Physical channel status"},
                                  {6, "data PRM", "??"},
                                  {7, "Min", "0"},
                                  {8, "Max", "0"},
                                  {38, "Data String", "PRM:01,"}}},
                      // The second record runs past the packet's 24 bytes after its first field.
                      GoldenCase{
                          "SecondRecordCut",
                          Packet(5, 0x83, {9, 2, 2, 0, 0, 0, 1, 0, 10, 0, 20, 0, 30, 0, 11, 0, 21, 0, 31}),
                          "Reply with Device Status",
                          {{4, "SOP", ""},
                           {5, "data SOP", "Communications port status"},
                           {6, "data PRM", "Buffer status"},
                           {7, "Min", "0"},
                           {8, "Max", "1"},
                           {9, "Total Buffers", "10", "11"},
                           {10, "Free Buffers", "20", "??"},
                           {11, "Min Free Buffers", "30", "??"},
                           {38, "Data String", "PRM:02,02,00,"}}},
                      // A 12-byte reply has no room for the indices or a value.
                      GoldenCase{"ShortReply",
                                 Packet(2, 0x83, {0, 1, 0, 0, 0, 0, 0}),
                                 "Reply with Device Status",
                                 {{4, "SOP", "Status retrieval successful"},
                                  {5, "data SOP", "Physical channel status"},
                                  {6, "data PRM", "Current preset"},
                                  {7, "Min", "??"},
                                  {8, "Max", "??"},
                                  {9, "Preset", "??"},
                                  {38, "Data String", "PRM:01,"}}}),
    Name);

// The entity and parameter are at bytes 9 and 10, as in a status request. The descriptor of PE
// Startup has 16 fields, yet none may be listed, because the request only names the parameter and
// its index range. There is no data string either.
INSTANTIATE_TEST_SUITE_P(ParameterRequest, FieldRows,
                         ::testing::Values(GoldenCase{"PEStartup",
                                                      Packet(4, 0x84, {0, 5, 0, 1, 0, 1}),
                                                      "Request Physical Entity Parameter ",
                                                      {{4, " ", " "},
                                                       {5, "SOP", "Physical box parameter"},
                                                       {6, "PRM", "PE Startup"},
                                                       {7, "Min", "1"},
                                                       {8, "Max", "1"}}}),
                         Name);

// Bytes 9 to 31 of a configure message: entity 7, parameter 1, indices 1 to 1, then one 17-byte
// record. Its eleven fields are 2, 1, 1, 2, 2, 2, 1, 1, 3, 1 and 1 bytes wide. The 23 bytes end
// exactly with a 32-byte packet, so the same list serves as the full case with length byte 7 and
// as the cut case with 6.
const std::vector<BYTE> kSwitchFunction = {7,    1,    0,    1,    0,    1,    0x01, 0x02,
                                           0x05, 0xFF, 0x00, 0x01, 0x00, 0x02, 0x00, 0x10,
                                           0x03, 0x04, 0x00, 0x0B, 0xB8, 0x06, 0x07};

INSTANTIATE_TEST_SUITE_P(
    ParameterConfigure, FieldRows,
    ::testing::Values(GoldenCase{"SwitchFunction",
                                 Packet(7, 0x85, kSwitchFunction),
                                 "Configure Physical Entity Parameter",
                                 {{4, " ", " "},
                                  {5, "SOP", "Buttons parameter"},
                                  {6, "PRM", "Switch Function"},
                                  {7, "Min", "1"},
                                  {8, "Max", "1"},
                                  {9, "Area", "258"},
                                  {10, "NV Join", "5"},
                                  {11, "V Join", "255"},
                                  {12, "Press Action", "1"},
                                  {13, "Release Action", "2"},
                                  {14, "Channel", "16"},
                                  {15, "Type", "3"},
                                  {16, "LED Action", "4"},
                                  {17, "Fade", "3000"},
                                  {18, "Options", "6"},
                                  {19, "Options", "7"},
                                  {38, "Data String", "PRM:07,01,00,01,00,01,01,02,05,ff,00,01,"}}},
                      // 28 bytes: the fade runs past the packet and the walk stops there.
                      GoldenCase{"SwitchFunctionCut",
                                 Packet(6, 0x85, kSwitchFunction),
                                 "Configure Physical Entity Parameter",
                                 {{4, " ", " "},
                                  {5, "SOP", "Buttons parameter"},
                                  {6, "PRM", "Switch Function"},
                                  {7, "Min", "1"},
                                  {8, "Max", "1"},
                                  {9, "Area", "258"},
                                  {10, "NV Join", "5"},
                                  {11, "V Join", "255"},
                                  {12, "Press Action", "1"},
                                  {13, "Release Action", "2"},
                                  {14, "Channel", "16"},
                                  {15, "Type", "3"},
                                  {16, "LED Action", "4"},
                                  {17, "Fade", "??"},
                                  {38, "Data String", "PRM:07,01,00,01,00,01,01,02,"}}},
                      // Fields wider than four bytes are listed without a value.
                      GoldenCase{"WideField",
                                 Packet(5, 0x85, {0, 35, 0, 0, 0, 0, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55}),
                                 "Configure Physical Entity Parameter",
                                 {{4, " ", " "},
                                  {5, "SOP", "Physical box parameter"},
                                  {6, "PRM", "MAC Address"},
                                  {7, "Min", "0"},
                                  {8, "Max", "0"},
                                  {9, "Address", ""},
                                  {38, "Data String", "PRM:00,23,00,00,"}}},
                      // A descriptor without a name leaves the PRM row empty.
                      GoldenCase{"UnnamedDescriptor",
                                 Packet(3, 0x85, {0, 2, 0, 0, 0, 0}),
                                 "Configure Physical Entity Parameter",
                                 {{4, " ", " "},
                                  {5, "SOP", "Physical box parameter"},
                                  {6, "PRM", ""},
                                  {7, "Min", "0"},
                                  {8, "Max", "0"},
                                  {38, "Data String", "PRM:00,"}}}),
    Name);

// The first field of a parameter reply is in row 9, as for a status reply.
INSTANTIATE_TEST_SUITE_P(
    ParameterAcknowledge, FieldRows,
    ::testing::Values(GoldenCase{"ReplyWithTwoRecords",
                                 Packet(4, 0x86, {2, 1, 11, 0, 5, 0, 6, 0xC8, 0x64}),
                                 "Acknowledge physical entity parameter",
                                 {{4, "SOP", "Reply to opcode 84h with requested parameter"},
                                  {5, "data SOP", "Physical channel parameter"},
                                  {6, "data PRM", "Current Level"},
                                  {7, "Min", "5"},
                                  {8, "Max", "6"},
                                  {9, "Level", "200", "100"},
                                  {38, "Data String", "PRM:01,"}}},
                      GoldenCase{"ChangeOkShort",
                                 Packet(3, 0x86, {0, 0, 0, 0, 0, 0, 0}),
                                 "Acknowledge physical entity parameter",
                                 {{4, "SOP", "Parameter change OK"},
                                  {5, "SOP", "Physical box parameter"},
                                  {6, "PRM", "Box Number"},
                                  {7, "Min", "0"},
                                  {8, "Max", "0"},
                                  {38, "Data String", "PRM:00,"}}},
                      GoldenCase{"ChangeOkWithValue",
                                 Packet(4, 0x86, {0, 0, 0, 0, 0, 0, 0, 0x01, 0x2C}),
                                 "Acknowledge physical entity parameter",
                                 {{4, "SOP", "Parameter change OK"},
                                  {5, "data SOP", "Physical box parameter"},
                                  {6, "data PRM", "Box Number"},
                                  {7, "Min", "0"},
                                  {8, "Max", "0"},
                                  {9, "Box", "300"},
                                  {38, "Data String", "PRM:00,"}}},
                      GoldenCase{
                          "CouldNotWrite",
                          Packet(4, 0x86, {3, 1, 11, 0, 5, 0, 6}),
                          "Acknowledge physical entity parameter",
                          {{4, "SOP", "Could not write new parameter."}, {38, "Data String", "PRM:01,"}}},
                      GoldenCase{"UnknownResult",
                                 Packet(4, 0x86, {8, 1, 11}),
                                 "Acknowledge physical entity parameter",
                                 {{4, "SOP", ""}, {38, "Data String", "PRM:01,"}}}),
    Name);

// ---- 0x90 to 0x93: file transfer ----

INSTANTIATE_TEST_SUITE_P(
    FileRequest, FieldRows,
    ::testing::Values(
        GoldenCase{"TwelveBytes",
                   Packet(2, 0x90, {0x11, 5, 0x1E}),
                   "File request ",
                   {{4, "SOP", "    11 hex Request file read"},
                    {27, "SSN", "     5 dec"},
                    {28, "MXS", "    30 dec (124 bytes)"},
                    {29, "FLN", "??"},
                    {30, "CKS", "??"}}},
        GoldenCase{
            "WriteWithName",
            Packet(7, 0x90, {0x01, 0xFF, 0x1E, 0x00, 0x12, 0x34, 0xAB, 0xCD, 5, 'P', 'A', 'G', 'E', '1'}),
            "File request ",
            {{4, "SOP", "    01 hex Request file write"},
             {27, "SSN", "   255 dec"},
             {28, "MXS", "    30 dec (124 bytes)"},
             {29, "FLN", "  4660 dec"},
             {30, "CKS", "  abcd hex"},
             {37, "Filename Length", "     5 dec"},
             {38, "Data String", "\"PAGE1\""}}},
        GoldenCase{"Checksum",
                   Packet(7, 0x90, {0x7F, 3, 0x1E, 0x00, 0x00, 0x10, 0x00, 0x2A, 5, 'P', 'A', 'G', 'E', '1'}),
                   "File request ",
                   {{4, "SOP", "    7f hex checksum"},
                    {27, "SSN", "     3 dec"},
                    {28, "MXS", "    30 dec (124 bytes)"},
                    {29, "FLN", "    16 dec"},
                    {30, "CKS", "  002a hex"}}},
        // 16 bytes end with the checksum byte b15; b16 is not in the packet.
        GoldenCase{"SixteenBytes",
                   Packet(3, 0x90, {0x03, 1, 0x1E, 0, 0, 9, 0xAB, 0xCD}),
                   "File request ",
                   {{4, "SOP", "    03 hex unknown SOP"},
                    {27, "SSN", "     1 dec"},
                    {28, "MXS", "    30 dec (124 bytes)"},
                    {29, "FLN", "     9 dec"},
                    {30, "CKS", "??"}}}),
    Name);

INSTANTIATE_TEST_SUITE_P(
    FileReply, FieldRows,
    ::testing::Values(GoldenCase{"NotFound",
                                 Packet(4, 0x91, {0x85, 2, 0x07, 0x01, 0x00, 0x00, 0xBE, 0xEF}),
                                 "Reply to file request",
                                 {{4, "SOP", "    85 hex Aborted, specified file not found"},
                                  {27, "SSN", "     2 dec"},
                                  {28, "MXS", "     7 dec (32 bytes)"},
                                  {29, "FLN", " 65536 dec"},
                                  {30, "CKS", "  beef hex"}}},
                      GoldenCase{"UnknownStatus",
                                 Packet(4, 0x91, {0x90, 2, 0x1E}),
                                 "Reply to file request",
                                 {{4, "SOP", "    90 hex unknown SOP"},
                                  {27, "SSN", "     2 dec"},
                                  {28, "MXS", "    30 dec (124 bytes)"},
                                  {29, "FLN", "     0 dec"},
                                  {30, "CKS", "  0000 hex"}}}),
    Name);

// SSN is at byte 9 and the sequence at 10 and 11; a reply adds the count at 12 and 13 and data
// from byte 14. The position is count times sequence: 4 * 3 = 12, and 0 for an empty reply
// whatever its sequence. The product 65535 * 65535 = 4294836225 fits 32 bits only without a sign,
// so a signed result would come out negative. Bytes that cannot be printed appear as underscores,
// zero bytes included. A count larger than the packet does not lengthen the text, and a count of 0
// leaves row 38 out altogether.
INSTANTIATE_TEST_SUITE_P(FileSequence, FieldRows,
                         ::testing::Values(GoldenCase{"Request",
                                                      Packet(3, 0x92, {7, 0x01, 0x02}),
                                                      "Request file transfer sequence",
                                                      {{27, "SSN", "     7 dec"}, {31, "SEQ", "   258 dec"}}},
                                           GoldenCase{"ReplyWithData",
                                                      Packet(5, 0x93, {7, 0, 3, 0, 4, 'a', 'b', 0x01, 'd'}),
                                                      "Reply to request file transfer sequence with data ",
                                                      {{27, "SSN", "     7 dec"},
                                                       {31, "SEQ", "     3 dec"},
                                                       {33, "DTL", "     4 dec (pos=12 (c hex))"},
                                                       {38, "Data String", "\"ab_d\""}}},
                                           // Count times sequence passes 31 bits and is shown whole.
                                           GoldenCase{
                                               "ReplyFarPosition",
                                               Packet(4, 0x93, {1, 0xFF, 0xFF, 0xFF, 0xFF}),
                                               "Reply to request file transfer sequence with data ",
                                               {{27, "SSN", "     1 dec"},
                                                {31, "SEQ", " 65535 dec"},
                                                {33, "DTL", " 65535 dec (pos=4294836225 (fffe0001 hex))"},
                                                {38, "Data String", "\"____\""}}},
                                           GoldenCase{"ReplyEmpty",
                                                      Packet(5, 0x93, {7, 0x01, 0x00, 0, 0}),
                                                      "Reply to request file transfer sequence with data ",
                                                      {{27, "SSN", "     7 dec"},
                                                       {31, "SEQ", "   256 dec"},
                                                       {33, "DTL", "     0 dec (pos=0 (0 hex))"}}}),
                         Name);

// ---- 0x9A to 0x9D: device memory ----

INSTANTIATE_TEST_SUITE_P(Memory, FieldRows,
                         ::testing::Values(GoldenCase{"ReadDataFlash",
                                                      Packet(4, 0x9A, {0x03, 0x01, 0x02, 0x03, 0x00, 0x40}),
                                                      "Request read data from device memory",
                                                      {{4, "SOP", "    03 hex Read Memory "},
                                                       {32, "STA", " 66051 dec, (010203 hex)"},
                                                       {33, "DTL", "    64 dec"}}},
                                           GoldenCase{"ReadEEOfBoard1",
                                                      Packet(4, 0x9A, {0x20, 0, 0, 0x10, 0, 8}),
                                                      "Request read data from device memory",
                                                      {{4, "SOP", "    20 hex Read EE , AM 1"},
                                                       {32, "STA", "    16 dec, (000010 hex)"},
                                                       {33, "DTL", "     8 dec"}}},
                                           GoldenCase{"ReadError",
                                                      Packet(4, 0x9B, {0x10, 0, 0, 0, 0, 0}),
                                                      "Reply to request read data from device memory",
                                                      {{4, "SOP", "    10 hex Data error"},
                                                       {32, "STA", "     0 dec, (000000 hex)"},
                                                       {33, "DTL", "     0 dec"}}},
                                           GoldenCase{"ReadOk",
                                                      Packet(4, 0x9B, {0x00, 0, 1, 0, 0, 2, 'x', 'y', 'z'}),
                                                      "Reply to request read data from device memory",
                                                      {{4, "SOP", "    00 hex Read OK"},
                                                       {32, "STA", "   256 dec, (000100 hex)"},
                                                       {33, "DTL", "     2 dec"},
                                                       {38, "Data String", "\"xy\""}}},
                                           GoldenCase{"WriteMemoryOfBoard2",
                                                      Packet(4, 0x9C, {0x41, 0, 0, 0, 0, 1, 'q'}),
                                                      "Request write data from device memory",
                                                      {{4, "SOP", "    41 hex Write memory, AM 2"},
                                                       {32, "STA", "     0 dec, (000000 hex)"},
                                                       {33, "DTL", "     1 dec"},
                                                       {38, "Data String", "\"q\""}}},
                                           GoldenCase{"WriteEE",
                                                      Packet(4, 0x9C, {0x00}),
                                                      "Request write data from device memory",
                                                      {{4, "SOP", "    00 hex Write EE"},
                                                       {32, "STA", "     0 dec, (000000 hex)"},
                                                       {33, "DTL", "     0 dec"}}},
                                           GoldenCase{"WriteOtherMemory",
                                                      Packet(4, 0x9C, {0x02}),
                                                      "Request write data from device memory",
                                                      {{4, "SOP", "    02 hex "},
                                                       {32, "STA", "     0 dec, (000000 hex)"},
                                                       {33, "DTL", "     0 dec"}}},
                                           GoldenCase{"WriteErrorOfBoard1",
                                                      Packet(4, 0x9D, {0x30}),
                                                      "Reply to request write data from device memory",
                                                      {{4, "SOP", "    30 hex Data error, AM 1"},
                                                       {32, "STA", "     0 dec, (000000 hex)"},
                                                       {33, "DTL", "     0 dec"}}},
                                           GoldenCase{"WriteOk",
                                                      Packet(4, 0x9D, {0x00}),
                                                      "Reply to request write data from device memory",
                                                      {{4, "SOP", "    00 hex Write OK"},
                                                       {32, "STA", "     0 dec, (000000 hex)"},
                                                       {33, "DTL", "     0 dec"}}}),
                         Name);

// ---- 0xA0 to 0xA5: channels, tests, tunnelling, level ranges ----

INSTANTIATE_TEST_SUITE_P(ChannelLevel, FieldRows,
                         ::testing::Values(GoldenCase{"Fade",
                                                      Packet(4, 0xA0, {2, 0, 5, 0x00, 0x01, 0xF4, 128}),
                                                      "Physical channel level control",
                                                      {{4, "SOP", "    02 hex Fade channel"},
                                                       {34, "CHN", "   5 dec"},
                                                       {35, "FAD", "   500 dec"},
                                                       {36, "LEV", " 52% dec (128 dec)"}}},
                                           GoldenCase{"Short",
                                                      Packet(3, 0xA0, {0, 0, 5}),
                                                      "Physical channel level control",
                                                      {{4, "SOP", "    00 hex Increment Level"},
                                                       {34, "CHN", "??"},
                                                       {35, "FAD", "??"},
                                                       {36, "LEV", "??"}}},
                                           GoldenCase{"UnknownControl",
                                                      Packet(4, 0xA0, {4, 0x01, 0x00, 0, 0, 0, 255}),
                                                      "Physical channel level control",
                                                      {{4, "SOP", "    04 hex "},
                                                       {34, "CHN", " 256 dec"},
                                                       {35, "FAD", "     0 dec"},
                                                       {36, "LEV", "100% dec (255 dec)"}}}),
                         Name);

// Only the operation at byte 9 is shown, and only in row 4. A known operation appears as its text
// alone; an unknown one appears as its hex value with nothing after it, so the number is not lost.
INSTANTIATE_TEST_SUITE_P(
    DeviceTest, FieldRows,
    ::testing::Values(
        GoldenCase{"Enumerate",
                   Packet(3, 0xA2, {4}),
                   "Device Test Control",
                   {{4, "SOP", "Enumerate DALI Ballasts"}}},
        GoldenCase{
            "UpdateGroups", Packet(3, 0xA2, {7}), "Device Test Control", {{4, "SOP", "Update Group Data"}}},
        GoldenCase{"Unknown", Packet(3, 0xA2, {9}), "Device Test Control", {{4, "SOP", "    09 hex "}}}),
    Name);

INSTANTIATE_TEST_SUITE_P(
    Tunnel, FieldRows,
    ::testing::Values(
        GoldenCase{"ModbusMasterRequest",
                   Packet(6, 0xA3, {3, 0, 8, 0, 0, 0x00, 0x2A, 0x11, 0x03, 0x00, 0x6B, 0x00, 0x03}),
                   "Data Tunneling - Modbus RTU",
                   {{4, "SOP", "03 hex Modbus RTU"},
                    {5, "Length", "8"},
                    {6, "Offset", "0"},
                    {7, "Packet Flags", "00 hex  OK, Master Request"},
                    {8, "Cookie", "42 (2a hex) "},
                    {9, "Modbus slave address", "17"},
                    {10, "Modbus function code", "3 (03hex): Read Holding Register"},
                    {11, "Address", "107"},
                    {12, "Quantity of registers", "3"},
                    {38, "Data String", "00,2a,11,03,00,6b,00,03,"}}},
        GoldenCase{"ModbusSlaveReply",
                   Packet(6, 0xA3, {3, 0, 9, 0x01, 0x00, 0x02, 0xFF, 0x01, 0x04, 0x06, 1, 2, 3, 4, 5, 6}),
                   "Data Tunneling - Modbus RTU",
                   {{4, "SOP", "03 hex Modbus RTU"},
                    {5, "Length", "9"},
                    {6, "Offset", "256"},
                    {7, "Packet Flags", "02 hex  CRC Bad, Slave Reply"},
                    {8, "Cookie", "255 (ff hex) "},
                    {9, "Modbus slave address", "1"},
                    {10, "Modbus function code", "4 (04hex): Slave reply to Read Input Register"},
                    {11, "Address", "unknown"},
                    {12, "Byte count", "6"},
                    {38, "Data String", "02,ff,01,04,06,01,02,03,04,"}}},
        GoldenCase{"ModbusOtherFunction",
                   Packet(6, 0xA3, {3, 0, 0, 0, 0, 0x05, 0x01, 0x01, 0x10, 0x02}),
                   "Data Tunneling - Modbus RTU",
                   {{4, "SOP", "03 hex Modbus RTU"},
                    {5, "Length", "0"},
                    {6, "Offset", "0"},
                    {7, "Packet Flags", "05 hex  Bad packet, Slave Reply"},
                    {8, "Cookie", "1 (01 hex) "},
                    {9, "Modbus slave address", "1"},
                    {10, "Modbus function code", "16 (10hex): Slave reply to "},
                    {11, "Address", "unknown"},
                    {12, "Byte count", "2"},
                    {38, "Data String", "05,"}}},
        // 16 bytes: the header after the cookie is not in the packet.
        GoldenCase{"ModbusShort",
                   Packet(3, 0xA3, {3, 0, 2, 0, 0, 0x00, 0x07, 0x11, 0x03}),
                   "Data Tunneling - Modbus RTU",
                   {{4, "SOP", "03 hex Modbus RTU"},
                    {5, "Length", "2"},
                    {6, "Offset", "0"},
                    {7, "Packet Flags", "00 hex  OK, Master Request"},
                    {8, "Cookie", "7 (07 hex) "},
                    {9, "Modbus slave address", "??"},
                    {10, "Modbus function code", "??"},
                    {11, "Address", "??"},
                    {12, "Quantity of registers", "??"},
                    {38, "Data String", "00,07,"}}},
        // 12 bytes end before the packet flags: every header row is listed
        // as unknown, and the reply-only row 12 is left out.
        GoldenCase{"ModbusTwelveBytes",
                   Packet(2, 0xA3, {3, 0, 0}),
                   "Data Tunneling - Modbus RTU",
                   {{4, "SOP", "03 hex Modbus RTU"},
                    {5, "Length", "0"},
                    {6, "Offset", "??"},
                    {7, "Packet Flags", "??"},
                    {8, "Cookie", "??"},
                    {9, "Modbus slave address", "??"},
                    {10, "Modbus function code", "??"},
                    {11, "Address", "??"},
                    {38, "Data String", "00,"}}},
        GoldenCase{"OtherTunnel",
                   Packet(4, 0xA3, {1, 0, 2, 0, 0, 0xAA, 0xBB}),
                   "Data Tunneling",
                   {{4, "SOP", ""}, {38, "Data String", "aa,bb,"}}}),
    Name);

INSTANTIATE_TEST_SUITE_P(
    LevelRange, FieldRows,
    ::testing::Values(
        GoldenCase{"Instant",
                   Packet(4, 0xA4, {0, 0, 1, 0, 3, 0, 128, 255}),
                   "Instant Physical Channel Level",
                   {{4, "SOP", "Instant Physical Channel Level "},
                    {5, "Min", "1"},
                    {6, "Max", "3"},
                    {7, "Levels", "1:000%, 2:052%, 3:100%"}}},
        GoldenCase{
            "InstantTwelveOfTwenty",
            Packet(8, 0xA4, {0, 0, 1, 0, 20, 255, 255, 255, 255, 255, 255, 255, 255}),
            "Instant Physical Channel Level",
            {{4, "SOP", "Instant Physical Channel Level "},
             {5, "Min", "1"},
             {6, "Max", "20"},
             {7, "Levels",
              "1:100%, 2:100%, 3:100%, 4:100%, 5:100%, 6:100%, 7:100%, 8:100%, 9:000%, 10:000%, 11:000%, "
              "12:000%"}}},
        GoldenCase{"InstantTooMany",
                   Packet(4, 0xA4, {0, 0, 1, 0, 6}),
                   "Instant Physical Channel Level",
                   {{4, "SOP", "Instant Physical Channel Level "}, {5, "Min", "1"}, {6, "Max", "6"}}},
        GoldenCase{"InstantReversed",
                   Packet(4, 0xA4, {0, 0, 5, 0, 4}),
                   "Instant Physical Channel Level",
                   {{4, "SOP", "Instant Physical Channel Level "}, {5, "Min", "5"}, {6, "Max", "4"}}},
        GoldenCase{"InstantSubOperation",
                   Packet(4, 0xA4, {7, 0, 1, 0, 3}),
                   "Instant Physical Channel Level",
                   {{4, "SOP", "07 hex "}}},
        GoldenCase{"Fade",
                   Packet(5, 0xA5, {0, 0, 1, 0, 2, 0x00, 0x17, 0x70, 128, 255}),
                   "Fade Physical Channel Level Range",
                   {{4, "SOP", "Fade Physical Channel Level Range"},
                    {5, "Min", "1"},
                    {6, "Max", "2"},
                    {7, "Fade", "60.00secs"},
                    {8, "Levels", "1:052%, 2:100%"}}},
        // The fade form's levels start at byte 17: in 20 bytes the last two
        // are not in the packet.
        GoldenCase{"FadeLevelsPastPacket",
                   Packet(4, 0xA5, {0, 0, 1, 0, 5, 0, 0, 5, 128, 255, 0, 9, 9}),
                   "Fade Physical Channel Level Range",
                   {{4, "SOP", "Fade Physical Channel Level Range"},
                    {5, "Min", "1"},
                    {6, "Max", "5"},
                    {7, "Fade", "0.05secs"},
                    {8, "Levels", "1:052%, 2:100%, 3:000%, 4:??, 5:??"}}},
        GoldenCase{"FadeSubOperation",
                   Packet(4, 0xA5, {0x10}),
                   "Fade Physical Channel Level Range",
                   {{4, "SOP", "10 hex "}}},
        // The area range fade: no labels of a device message.
        GoldenCase{"AreaRangeFade",
                   AreaPacket(5, 18, {0, 0, 1, 0, 2, 0x01, 0x00, 0x00, 0, 255}),
                   "",
                   {{4, "", "Fade Physical Channel Level Range"},
                    {5, "Min", "1"},
                    {6, "Max", "2"},
                    {7, "Fade", "655.36secs"},
                    {8, "Levels", "1:000%, 2:100%"}}}),
    Name);

// These opcodes have no breakdown, so an empty list demands that rows 4 to 39 are all blank. The
// payload bytes are not zero, so that a decoder treating them as fields would leave visible
// numbers. Only row 1 differs: 0x87 has no text, 0xA1 has its own, and 0xEE gets the text for an
// unknown opcode.
INSTANTIATE_TEST_SUITE_P(
    OtherOpcodes, FieldRows,
    ::testing::Values(GoldenCase{"Watchdog", Packet(4, 0x87, {1, 2, 3}), "", {}},
                      GoldenCase{"TaskEvent", Packet(4, 0xA1, {1, 2, 3}), "Task-Event control", {}},
                      GoldenCase{"Unknown", Packet(4, 0xEE, {1, 2, 3}), "Thats a new one Yorn", {}}),
    Name);

}  // namespace
