// Every request builder's packet, byte for byte, in the Varnet2 and the
// Varnet1 form, as the server is handed it (checksum bytes left zero).
#include <gtest/gtest.h>

#include <functional>

#include "comm/VarnetPacketSender.h"
#include "project/DeviceInfo.h"
#include "tests/comm/sender/RecordingServer.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

using Call = std::function<bool(CVarnetPacketSender&)>;

// Rows run one at a time, with a fresh sender for each. The hex text in expected is the whole
// packet, compared by length and content, so missing padding fails as surely as a wrong byte. An
// empty text turns the row into a refusal: the call must return false and the sender must have
// recorded nothing.
struct BuilderCase {
  const char* name;
  // Mode set on the sender before the call. It decides between the long form starting with AC and
  // the eight-byte form starting with 5C or 1C, and several builders refuse to run without it.
  bool varnet2;
  Call call;
  const char* expected;  // "" when nothing may be sent
};

// Named modes keep the table rows readable where the same builder appears once for each form.
constexpr bool V2 = true;
constexpr bool V1 = false;

// The codes are picked so that their bytes can be told apart in a packet. The long form carries
// them as 11 22 33, while the eight-byte form has room for the low box byte alone and shows 11 33.
CDeviceInfo Device() {
  CDeviceInfo d;
  d.m_nDeviceCode = 0x11;
  d.m_nBox = 0x2233;
  return d;
}

// Gives every row its own recorder and sender, sets the mode, runs the call, and compares what the
// recorder caught with the row's hex text. Rows share nothing but the message box watcher.
void RunCases(const std::vector<BuilderCase>& cases) {
  // Lives for the whole table, so the count at the end covers all rows: a builder that refuses its
  // arguments must do so silently, without a message box.
  ScriptedMessageBox boxes;
  for (const BuilderCase& c : cases) {
    // The mode is part of the trace because many names occur twice, once for each form.
    SCOPED_TRACE(std::string(c.name) + (c.varnet2 ? " (Varnet2)" : " (Varnet1)"));
    // A new recorder for each row keeps the count of sends at one; with a shared one, earlier rows
    // would add to it.
    auto server = std::make_shared<RecordingServer>();
    // The client id 77 is arbitrary but distinct, so the check further down shows that the
    // constructor's value travels with the packet.
    CVarnetPacketSender sender(server, server->sender, 77, nullptr);
    sender.SetVarnet2Mode(c.varnet2);
    bool result = c.call(sender);
    auto sends = server->sender->Sends();
    std::vector<BYTE> expected = Hex(c.expected);
    // Refusal rows end here, since there is no send that the checks below could index. The return
    // value and the recorder are both checked, because a builder could report false and still
    // send.
    if (expected.empty()) {
      EXPECT_FALSE(result);
      EXPECT_TRUE(sends.empty());
      continue;
    }
    EXPECT_TRUE(result);
    // A failed ASSERT leaves the whole function, not just this row, so the remaining rows and the
    // message box check do not run. It has to come before the indexing of sends[0].
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0].clientId, 77);
    EXPECT_EQ(sends[0].kind, 1);
    // The string handed to the server has a zero element in front of the packet; the packet's own
    // bytes, which BytesOf returns, start after it.
    EXPECT_EQ(sends[0].string[0], 0);
    EXPECT_EQ(BytesOf(sends[0].string), expected);
    // The packet must be the sole traffic: none of the server's request methods may have been
    // called besides.
    EXPECT_TRUE(server->requests.empty());
  }
  EXPECT_EQ(boxes.Count(), 0u);
}

// The long preset form holds the number as it is, 0x0107 as 01 07. The short form counts from zero
// in banks of eight: 263 becomes 262 = 32 * 8 + 6, so the bank byte is 20. Places 0 to 3 are coded
// 00 to 03 and places 4 to 7 are coded 0A to 0D, so place 6 gives 0C. The short form accepts 1 to
// 1019; 1019 gives bank 7F and code 02.
TEST(RequestBuilders, SenderSlots) {
  // The short forms drop what does not fit. Channel 0x0105 goes out as 05, area 0x0102 as 02, and
  // 0x030405 as its two low bytes, split around the preset code with 05 before it and 04 after it.
  // The preset's 0x66 does not appear in the short form, which has FF near its end.
  RunCases({
      {"channel level", V2, [](auto& s) { return s.SetPhysicalChannelLevel(0x11, 0x2233, 0x0105, 0x80, 2); },
       "AC 04 A0 D1 00 01 11 22 33 02 01 05 00 00 02 80 00 00 00 00"},
      {"channel level", V1, [](auto& s) { return s.SetPhysicalChannelLevel(0x11, 0x2233, 0x0105, 0x80, 2); },
       "5C 11 33 92 05 80 02 00"},
      {"preset", V2, [](auto& s) { return s.SelectPreset(0x0102, 0x030405, 0x66, 0x0107); },
       "AC 03 01 D1 00 01 01 02 66 01 07 03 04 05 00 00"},
      {"preset 263", V1, [](auto& s) { return s.SelectPreset(0x0102, 0x030405, 0x66, 0x0107); },
       "1C 02 05 0C 04 20 FF 00"},
      {"preset 1", V1, [](auto& s) { return s.SelectPreset(0x0102, 0x030405, 0x66, 1); }, "1C 02 05 00 04 00 FF 00"},
      {"preset 4", V1, [](auto& s) { return s.SelectPreset(0x0102, 0x030405, 0x66, 4); }, "1C 02 05 03 04 00 FF 00"},
      {"preset 5", V1, [](auto& s) { return s.SelectPreset(0x0102, 0x030405, 0x66, 5); }, "1C 02 05 0A 04 00 FF 00"},
      {"preset 8", V1, [](auto& s) { return s.SelectPreset(0x0102, 0x030405, 0x66, 8); }, "1C 02 05 0D 04 00 FF 00"},
      {"preset 9", V1, [](auto& s) { return s.SelectPreset(0x0102, 0x030405, 0x66, 9); }, "1C 02 05 00 04 01 FF 00"},
      {"preset 1019", V1, [](auto& s) { return s.SelectPreset(0x0102, 0x030405, 0x66, 1019); },
       "1C 02 05 02 04 7F FF 00"},
      {"preset 0", V1, [](auto& s) { return s.SelectPreset(0x0102, 0x030405, 0x66, 0); }, ""},
      {"preset 1020", V1, [](auto& s) { return s.SelectPreset(0x0102, 0x030405, 0x66, 1020); }, ""},
      {"raw packet", V2, [](auto& s) {
         // The initialiser sets three bytes and the language zeroes the other 125, so the expected
         // tail of zeros is well defined.
         BYTE p[128] = {0x5C, 0xD6, 0x00};
         // The sender is in Varnet2 mode, yet a packet starting with 5C goes out unchanged as
         // eight bytes. The length follows from the packet's first byte, not from the mode or the
         // size of the buffer.
         return s.SendPacket(p, 0);
       }, "5C D6 00 00 00 00 00 00"},
  });
}

// The byte after the box packs two values: the board in bits 5 to 7 and the kind of request below
// them. Board 3 with kind 1 gives 3 * 32 + 1 = 0x61, and board 7 with kind 0x0B gives 0xEB. Boards
// 0 to 7 fit; 8 * 32 = 256 would no longer fit the byte. The version request alone has a short
// form here, and that form carries no board.
TEST(RequestBuilders, DeviceRequests) {
  // Static storage lets the lambdas below take the address of d with an empty capture list.
  static const CDeviceInfo d = Device();
  RunCases({
      {"version board 3", V2, [](auto& s) { return s.RequestDeviceVersion(&d, 3); }, "AC 02 80 D3 00 01 11 22 33 61 00 00"},
      {"version board 3", V1, [](auto& s) { return s.RequestDeviceVersion(&d, 3); }, "5C 11 33 80 00 00 00 00"},
      {"boot-loader version", V2, [](auto& s) { return s.RequestBootloaderVersion(&d, 2); },
       "AC 02 80 D3 00 01 11 22 33 42 00 00"},
      {"boot-loader version", V1, [](auto& s) { return s.RequestBootloaderVersion(&d, 2); }, ""},
      {"firmware build", V2, [](auto& s) { return s.RequestFirmwareBuild(&d, 0); }, "AC 02 80 D3 00 01 11 22 33 06 00 00"},
      {"firmware build", V1, [](auto& s) { return s.RequestFirmwareBuild(&d, 0); }, ""},
      {"boot-loader build", V2, [](auto& s) { return s.RequestBootloaderBuild(&d, 1); },
       "AC 02 80 D3 00 01 11 22 33 27 00 00"},
      {"boot-loader build", V1, [](auto& s) { return s.RequestBootloaderBuild(&d, 1); }, ""},
      {"serial number board 3", V2, [](auto& s) { return s.RequestSerialNumber(&d, 3); },
       "AC 02 80 D3 00 01 11 22 33 6A 00 00"},
      {"serial number", V1, [](auto& s) { return s.RequestSerialNumber(&d, 3); }, ""},
      {"hardware id board 7", V2, [](auto& s) { return s.RequestHardwareId(&d, 7); },
       "AC 02 80 D3 00 01 11 22 33 EB 00 00"},
      {"hardware id", V1, [](auto& s) { return s.RequestHardwareId(&d, 0); }, ""},
      // A board past bits 5-7 would wrap onto another board.
      {"board 8", V2, [](auto& s) { return s.RequestDeviceVersion(&d, 8); }, ""},
      {"board -1", V2, [](auto& s) { return s.RequestDeviceVersion(&d, -1); }, ""},
      {"no device", V2, [](auto& s) { return s.RequestDeviceVersion(nullptr, 0); }, ""},
  });
}

// The long form always names a range, so a request for one channel repeats it: 0x0105 gives 01 05
// 01 05. The short form has one byte for the channel and carries the low byte of the first, so the
// range 0x0102 to 0x0203 goes out as 02. Port status and the test queries have no short form and
// are refused in Varnet1 mode.
TEST(RequestBuilders, StatusRequests) {
  // The closing 2 in the channel rows is the protocol that selects the packet path. On that path
  // the null pointers for answers are accepted. The four test queries differ in two bytes alone:
  // 0E 00, 0E 01, 0F 00 and 0F 01.
  RunCases({
      {"channel level", V2, [](auto& s) { return s.RequestChannelLevel(0x11, 0x2233, 0x0105, nullptr, nullptr, 2); },
       "AC 04 82 D1 00 01 11 22 33 01 01 01 05 01 05 00 00 00 00 00"},
      {"channel level", V1, [](auto& s) { return s.RequestChannelLevel(0x11, 0x2233, 0x0105, nullptr, nullptr, 2); },
       "5C 11 33 91 05 00 00 00"},
      {"channel levels", V2,
       [](auto& s) { return s.RequestChannelLevels(0x11, 0x2233, 0x0102, 0x0203, nullptr, nullptr, 2); },
       "AC 04 82 D1 00 01 11 22 33 01 01 01 02 02 03 00 00 00 00 00"},
      {"channel levels", V1,
       [](auto& s) { return s.RequestChannelLevels(0x11, 0x2233, 0x0102, 0x0203, nullptr, nullptr, 2); },
       "5C 11 33 91 02 00 00 00"},
      {"load currents", V2, [](auto& s) { return s.RequestChannelLoadCurrents(0x11, 0x2233, 3, 9, nullptr, 2); },
       "AC 04 82 D1 00 01 11 22 33 01 02 00 03 00 09 00 00 00 00 00"},
      {"load currents", V1, [](auto& s) { return s.RequestChannelLoadCurrents(0x11, 0x2233, 3, 9, nullptr, 2); },
       "5C 11 33 A2 03 00 00 00"},
      {"port status", V2, [](auto& s) { return s.RequestPortStatus(0x11, 0x2233, 4, 0x0102); },
       "AC 04 82 D3 00 01 11 22 33 02 04 01 02 01 02 00 00 00 00 00"},
      {"port status", V1, [](auto& s) { return s.RequestPortStatus(0x11, 0x2233, 4, 0x0102); }, ""},
      {"battery progress", V2, [](auto& s) { return s.RequestBatteryTestProgress(0x11, 0x2233, 1, 2); },
       "AC 04 82 D3 00 01 11 22 33 0E 00 00 01 00 02 00 00 00 00 00"},
      {"battery results", V2, [](auto& s) { return s.RequestBatteryTestResults(0x11, 0x2233, 1, 2); },
       "AC 04 82 D3 00 01 11 22 33 0E 01 00 01 00 02 00 00 00 00 00"},
      {"reference results", V2, [](auto& s) { return s.RequestReferenceTestResults(0x11, 0x2233, 1, 2); },
       "AC 04 82 D3 00 01 11 22 33 0F 00 00 01 00 02 00 00 00 00 00"},
      {"detailed results", V2, [](auto& s) { return s.RequestDetailedTestResults(0x11, 0x2233, 1, 2); },
       "AC 04 82 D3 00 01 11 22 33 0F 01 00 01 00 02 00 00 00 00 00"},
      {"battery progress", V1, [](auto& s) { return s.RequestBatteryTestProgress(0x11, 0x2233, 1, 2); }, ""},
      {"detailed results", V1, [](auto& s) { return s.RequestDetailedTestResults(0x11, 0x2233, 1, 2); }, ""},
  });
}

// These requests share one 20-byte layout: nine bytes of header, two bytes that select the
// parameter, then four bytes for the first and last item, and the rest zero unless the parameter
// needs more. Requests about the device as a whole leave the range at zero.
TEST(RequestBuilders, ParameterRequests) {
  static const CDeviceInfo d = Device();
  // Puts the common header in front of a row's own eleven bytes, which makes 9 + 11 = 20 bytes and
  // agrees with the length byte 04. The source argument is the one header byte that varies between
  // the rows, D1 or D3.
  auto head = [](const char* source, const char* rest) {
    // The table stores bare character pointers, so the joined texts must live on until RunCases
    // reads them. A plain local string would be destroyed when the lambda returns.
    static std::vector<std::string> keep;
    keep.push_back(std::string("AC 04 84 ") + source + " 00 01 11 22 33 " + rest);
    return keep.back().c_str();
  };
  // A single item fills both ends of the range, as in 00 09 00 09 for button 9. The PE cell
  // parameter uses the low byte of its last argument, so 0x1234 becomes 00 34 twice. Preset levels
  // put the preset behind the range as 01 02. The short lamp runtime row calls an overload without
  // the pointer and sends the first channel alone.
  RunCases({
      {"box number", V2, [](auto& s) { return s.RequestBoxNumber(&d); }, head("D3", "00 00 00 00 00 00 00 00 00 00 00")},
      {"sign-on", V2, [](auto& s) { return s.RequestSignonEnable(&d); }, head("D3", "00 03 00 00 00 00 00 00 00 00 00")},
      {"dimmer start preset", V2, [](auto& s) { return s.RequestDimmerStartPreset(&d); },
       head("D3", "00 04 00 00 00 00 00 00 00 00 00")},
      {"PE start-up", V2, [](auto& s) { return s.RequestPEStartup(0x11, 0x2233); },
       head("D3", "00 05 00 00 00 00 00 00 00 00 00")},
      {"max channel", V2, [](auto& s) { return s.RequestMaxChannel(&d); }, head("D3", "00 09 00 00 00 00 00 00 00 00 00")},
      {"Varnet2 native", V2, [](auto& s) { return s.RequestVarnet2Native(&d); },
       head("D3", "00 0C 00 00 00 00 00 00 00 00 00")},
      {"start delay", V2, [](auto& s) { return s.RequestStartDelay(&d); }, head("D3", "00 0D 00 00 00 00 00 00 00 00 00")},
      {"maximum preset", V2, [](auto& s) { return s.RequestMaximumPreset(0x11, 0x2233); },
       head("D3", "00 22 00 00 00 00 00 00 00 00 00")},
      {"comms delay", V2, [](auto& s) { return s.RequestCommsDelay(&d); }, head("D3", "02 00 00 00 00 00 00 00 00 00 00")},
      {"channel areas", V2, [](auto& s) { return s.RequestChannelAreas(0x11, 0x2233, 5, 7, nullptr, 2); },
       head("D1", "01 00 00 05 00 07 00 00 00 00 00")},
      {"logical channels", V2, [](auto& s) { return s.RequestChannelLogicalChannels(0x11, 0x2233, 5, 7, nullptr, 2); },
       head("D1", "01 01 00 05 00 07 00 00 00 00 00")},
      {"base areas", V2, [](auto& s) { return s.RequestChannelBaseAreas(0x11, 0x2233, 5, 7, nullptr, 2); },
       head("D1", "01 02 00 05 00 07 00 00 00 00 00")},
      {"joins", V2, [](auto& s) { return s.RequestChannelJoins(0x11, 0x2233, 5, 7, nullptr, 2); },
       head("D1", "01 03 00 05 00 07 00 00 00 00 00")},
      {"duplicates", V2, [](auto& s) { return s.RequestChannelDuplicates(0x11, 0x2233, 0x0405, 0x0407); },
       head("D1", "01 05 04 05 04 07 00 00 00 00 00")},
      {"switched dim", V2, [](auto& s) { return s.RequestChannelSwitchedDim(0x11, 0x2233, 1, 2); },
       head("D1", "01 09 00 01 00 02 00 00 00 00 00")},
      {"lamp runtimes", V2, [](auto& s) { return s.RequestChannelLampRuntimes(0x11, 0x2233, 5, 7, nullptr, 2); },
       head("D1", "01 12 00 05 00 07 00 00 00 00 00")},
      {"lamp runtimes", V1, [](auto& s) { return s.RequestChannelLampRuntimes(0x11, 0x2233, 5, 7, 2); },
       "5C 11 33 B4 05 00 00 00"},
      {"emergency sensor", V2, [](auto& s) { return s.RequestChannelEmergencySensor(0x11, 0x2233, 5, 7, nullptr, 2); },
       head("D1", "01 13 00 05 00 07 00 00 00 00 00")},
      {"preset levels", V2, [](auto& s) { return s.RequestPresetLevels(0x11, 0x2233, 1, 8, 0x0102, nullptr, 2); },
       head("D1", "03 03 00 01 00 08 01 02 00 00 00")},
      {"PE cell parameter", V2, [](auto& s) { return s.RequestPECellParameter(0x11, 0x2233, 6, 0x1234); },
       head("D1", "04 06 00 34 00 34 00 00 00 00 00")},
      {"motion parameter", V2, [](auto& s) { return s.RequestMotionParameter(0x11, 0x2233, 2, 3); },
       head("D3", "05 02 00 03 00 03 00 00 00 00 00")},
      {"button function", V2, [](auto& s) { return s.RequestButtonSwitchFunction(0x11, 0x2233, 9); },
       head("D3", "07 01 00 09 00 09 00 00 00 00 00")},
      // No Varnet1 form: nothing goes out in Varnet1 mode.
      {"box number", V1, [](auto& s) { return s.RequestBoxNumber(&d); }, ""},
      {"channel areas", V1, [](auto& s) { return s.RequestChannelAreas(0x11, 0x2233, 5, 7, nullptr, 2); }, ""},
      {"duplicates", V1, [](auto& s) { return s.RequestChannelDuplicates(0x11, 0x2233, 1, 2); }, ""},
      {"preset levels", V1, [](auto& s) { return s.RequestPresetLevels(0x11, 0x2233, 1, 8, 1, nullptr, 2); }, ""},
      {"button function", V1, [](auto& s) { return s.RequestButtonSwitchFunction(0x11, 0x2233, 9); }, ""},
      {"no device", V2, [](auto& s) { return s.RequestBoxNumber(nullptr); }, ""},
  });
}

// Writing uses the layout of the parameter requests with 85 in the third byte and the values from
// byte 15 on. The length is 15 bytes, the data and two closing bytes, rounded up to a multiple of
// four: three areas need 15 + 6 + 2 = 23 and go out as 24, one area needs 19 and goes out as 20.
TEST(RequestBuilders, Configurations) {
  static const CDeviceInfo d = Device();
  // Passed by address, because SetBoxNumber takes a pointer and refuses null. Its two bytes
  // differ, so a swapped order would show.
  static const int newBox = 0x0405;
  // Areas, logical channels, base areas and emergency sensors take two bytes per value, high byte
  // first. The rows for a single channel use this array too and must send its first entry alone:
  // the range sets the count, not the array.
  static const int areas[] = {0x0203, 0x0506, 0x0809};
  // Joins travel as one byte each although they are passed as int. The high parts are there to be
  // cut off: 0x101, 0x102 and 0x1FF become 01, 02 and FF.
  static const int joins[] = {0x101, 0x102, 0x1FF};
  static const BYTE bytes[] = {7, 8};
  // A lamp runtime takes three bytes, high byte first, so this value must appear as 01 02 03.
  static const int runtime[] = {0x010203};
  // Levels are also cut to one byte, 0x1FF to FF. They start two bytes later than other values,
  // since the preset number stands between the range and the data.
  static const int levels[] = {0x80, 0x1FF};
  static BYTE data[128] = {0x0A, 0x0B, 0x0C};
  // The third field, 3, is the number of data bytes to send, so 0A 0B 0C go out and the rest of
  // the buffer stays behind. The two fields after it are the range, sent as 00 02 00 02, and the
  // first two select the parameter.
  static const EntityParameterRecord record{7, 1, 3, 2, 2, data};
  // The width of a single value depends on the parameter: sign-on and the delays take one byte,
  // the box number and the presets two. The refusal rows at the end cover a wrong mode, a protocol
  // other than 2, a range whose last channel lies before its first, and null for the values, the
  // new box or the record.
  RunCases({
      {"box number", V2, [](auto& s) { return s.SetBoxNumber(&d, &newBox); },
       "AC 04 85 D3 00 01 11 22 33 00 00 00 00 00 00 04 05 00 00 00"},
      {"sign-on", V2, [](auto& s) { return s.SetSignonEnable(&d, 1); },
       "AC 04 85 D3 00 01 11 22 33 00 03 00 00 00 00 01 00 00 00 00"},
      {"dimmer start preset", V2, [](auto& s) { return s.SetDimmerStartPreset(&d, 0x0102); },
       "AC 04 85 D3 00 01 11 22 33 00 04 00 00 00 00 01 02 00 00 00"},
      {"Varnet2 native", V2, [](auto& s) { return s.SetVarnet2Native(&d, 1); },
       "AC 04 85 D3 00 01 11 22 33 00 0C 00 00 00 00 01 00 00 00 00"},
      {"Varnet2 native by code", V2, [](auto& s) { return s.SetVarnet2Native(0x11, 0x2233, 0); },
       "AC 04 85 D3 00 01 11 22 33 00 0C 00 00 00 00 00 00 00 00 00"},
      {"start delay", V2, [](auto& s) { return s.SetStartDelay(&d, 7); },
       "AC 04 85 D3 00 01 11 22 33 00 0D 00 00 00 00 07 00 00 00 00"},
      {"maximum preset", V2, [](auto& s) { return s.SetMaximumPreset(0x11, 0x2233, 1000); },
       "AC 04 85 D1 00 01 11 22 33 00 22 00 00 00 00 03 E8 00 00 00"},
      {"comms delay", V2, [](auto& s) { return s.SetCommsDelay(&d, 5); },
       "AC 04 85 D3 00 01 11 22 33 02 00 00 00 00 00 05 00 00 00 00"},
      {"channel areas x3", V2, [](auto& s) { return s.SetChannelAreas(0x11, 0x2233, 1, 3, areas, 2); },
       "AC 05 85 D1 00 01 11 22 33 01 00 00 01 00 03 02 03 05 06 08 09 00 00 00"},
      {"channel areas x1", V2, [](auto& s) { return s.SetChannelAreas(0x11, 0x2233, 1, 1, areas, 2); },
       "AC 04 85 D1 00 01 11 22 33 01 00 00 01 00 01 02 03 00 00 00"},
      {"logical channels", V2, [](auto& s) { return s.SetChannelLogicalChannels(0x11, 0x2233, 4, 4, areas, 2); },
       "AC 04 85 D1 00 01 11 22 33 01 01 00 04 00 04 02 03 00 00 00"},
      {"base areas", V2, [](auto& s) { return s.SetChannelBaseAreas(0x11, 0x2233, 4, 4, areas, 2); },
       "AC 04 85 D1 00 01 11 22 33 01 02 00 04 00 04 02 03 00 00 00"},
      {"emergency sensor", V2, [](auto& s) { return s.SetChannelEmergencySensor(0x11, 0x2233, 4, 4, areas, 2); },
       "AC 04 85 D1 00 01 11 22 33 01 13 00 04 00 04 02 03 00 00 00"},
      {"joins", V2, [](auto& s) { return s.SetChannelJoins(0x11, 0x2233, 1, 3, joins, 2); },
       "AC 04 85 D1 00 01 11 22 33 01 03 00 01 00 03 01 02 FF 00 00"},
      {"duplicates", V2, [](auto& s) { return s.SetChannelDuplicates(0x11, 0x2233, 1, 2, bytes); },
       "AC 04 85 D1 00 01 11 22 33 01 05 00 01 00 02 07 08 00 00 00"},
      {"switched dim", V2, [](auto& s) { return s.SetChannelSwitchedDim(0x11, 0x2233, 1, 2, bytes); },
       "AC 04 85 D1 00 01 11 22 33 01 09 00 01 00 02 07 08 00 00 00"},
      {"lamp runtime", V2, [](auto& s) { return s.SetChannelLampRuntime(0x11, 0x2233, 1, 1, runtime, 2); },
       "AC 04 85 D1 00 01 11 22 33 01 12 00 01 00 01 01 02 03 00 00"},
      {"preset levels", V2, [](auto& s) { return s.SetPresetLevels(0x11, 0x2233, 1, 2, 0x0105, levels, 2); },
       "AC 05 85 D1 00 01 11 22 33 03 03 00 01 00 02 01 05 80 FF 00 00 00 00 00"},
      {"entity parameter", V2, [](auto& s) { return s.WriteEntityParameter(0x11, 0x2233, &record); },
       "AC 04 85 D1 00 01 11 22 33 07 01 00 02 00 02 0A 0B 0C 00 00"},
      // Varnet2 only, and protocol 2 only.
      {"box number", V1, [](auto& s) { return s.SetBoxNumber(&d, &newBox); }, ""},
      {"maximum preset", V1, [](auto& s) { return s.SetMaximumPreset(0x11, 0x2233, 1000); }, ""},
      {"channel areas", V1, [](auto& s) { return s.SetChannelAreas(0x11, 0x2233, 1, 3, areas, 2); }, ""},
      {"channel areas protocol 1", V2, [](auto& s) { return s.SetChannelAreas(0x11, 0x2233, 1, 3, areas, 1); }, ""},
      {"joins protocol 0", V2, [](auto& s) { return s.SetChannelJoins(0x11, 0x2233, 1, 3, joins, 0); }, ""},
      {"duplicates", V1, [](auto& s) { return s.SetChannelDuplicates(0x11, 0x2233, 1, 2, bytes); }, ""},
      {"entity parameter", V1, [](auto& s) { return s.WriteEntityParameter(0x11, 0x2233, &record); }, ""},
      {"last before first", V2, [](auto& s) { return s.SetChannelAreas(0x11, 0x2233, 3, 2, areas, 2); }, ""},
      {"no values", V2, [](auto& s) { return s.SetChannelAreas(0x11, 0x2233, 1, 1, nullptr, 2); }, ""},
      {"no new box", V2, [](auto& s) { return s.SetBoxNumber(&d, nullptr); }, ""},
      {"no record", V2, [](auto& s) { return s.WriteEntityParameter(0x11, 0x2233, nullptr); }, ""},
  });
}

// A name packet has 13 bytes before the text, the last of them the text length, then the text and
// two closing bytes, rounded up to a multiple of four. Seven letters need 13 + 7 + 2 = 22 and go
// out as 24; an empty name needs 15 and goes out as 16.
TEST(RequestBuilders, NamesAndDeviceTests) {
  // The length argument rules, so 0 is a valid write of an empty name while -1 is refused. The
  // three tests share the third byte A2 and are told apart by the tenth, which is 00, 02 or 03.
  RunCases({
      {"channel name", V2, [](auto& s) { return s.RequestChannelName(0x11, 0x2233, 0x0102, nullptr, nullptr, 2); },
       "AC 03 89 D3 00 01 11 22 33 01 01 02 00 00 00 00"},
      {"channel name", V1, [](auto& s) { return s.RequestChannelName(0x11, 0x2233, 0x0102, nullptr, nullptr, 2); }, ""},
      {"channel name protocol 1", V2,
       [](auto& s) { return s.RequestChannelName(0x11, 0x2233, 0x0102, nullptr, nullptr, 1); }, ""},
      {"write name", V2, [](auto& s) { return s.WriteChannelName(0x11, 0x2233, 3, "Kitchen", 7, 2); },
       "AC 05 8A D3 00 01 11 22 33 01 00 03 07 4B 69 74 63 68 65 6E 00 00 00 00"},
      {"write empty name", V2, [](auto& s) { return s.WriteChannelName(0x11, 0x2233, 3, "", 0, 2); },
       "AC 03 8A D3 00 01 11 22 33 01 00 03 00 00 00 00"},
      {"write name", V1, [](auto& s) { return s.WriteChannelName(0x11, 0x2233, 3, "Kitchen", 7, 2); }, ""},
      {"write name protocol 0", V2, [](auto& s) { return s.WriteChannelName(0x11, 0x2233, 3, "Kitchen", 7, 0); }, ""},
      {"write name negative length", V2, [](auto& s) { return s.WriteChannelName(0x11, 0x2233, 3, "K", -1, 2); }, ""},
      {"battery test", V2, [](auto& s) { return s.InitiateBatteryTest(0x11, 0x2233, 5, 0x0102); },
       "AC 03 A2 D3 00 01 11 22 33 00 00 05 01 02 00 00"},
      {"reference test", V2, [](auto& s) { return s.InitiateReferenceTest(0x11, 0x2233); },
       "AC 03 A2 D3 00 01 11 22 33 02 00 00 00 00 00 00"},
      {"detailed test", V2, [](auto& s) { return s.InitiateDetailedTest(0x11, 0x2233, 0x0304); },
       "AC 03 A2 D3 00 01 11 22 33 03 03 04 00 00 00 00"},
      {"battery test", V1, [](auto& s) { return s.InitiateBatteryTest(0x11, 0x2233, 5, 0x0102); }, ""},
      {"reference test", V1, [](auto& s) { return s.InitiateReferenceTest(0x11, 0x2233); }, ""},
  });
}

// In the long form one byte after the area and 0x33 picks the action: under 51 the values 00 to 03
// are suspend motion, resume motion, suspend PE and resume PE; under 54 they are lock, unlock,
// panic and unpanic. In the short form the fourth byte names the action instead, for example 2C
// and 2D for motion.
TEST(RequestBuilders, AreaMessages) {
  // The short motion form has no place for the last value, so 0x0506 makes the builder refuse and
  // 0 lets it send. The short panic form does carry the value, split into its low byte 06 before
  // the action and its high byte 05 after it.
  RunCases({
      {"resume motion", V2, [](auto& s) { return s.ResumeMotion(0x0102, 0x33, 0x44, 0x0506, 2); },
       "AC 03 51 D3 00 01 01 02 33 01 00 44 05 06 00 00"},
      {"resume motion with value", V1, [](auto& s) { return s.ResumeMotion(0x0102, 0x33, 0x44, 0x0506, 2); }, ""},
      {"resume motion", V1, [](auto& s) { return s.ResumeMotion(0x0102, 0x33, 0x44, 0, 2); }, "1C 02 44 2D 00 00 33 00"},
      {"suspend motion", V2, [](auto& s) { return s.SuspendMotion(0x0102, 0x33, 0x44, 0x0506, 2); },
       "AC 03 51 D3 00 01 01 02 33 00 00 44 05 06 00 00"},
      {"suspend motion", V1, [](auto& s) { return s.SuspendMotion(0x0102, 0x33, 0x44, 0, 2); }, "1C 02 44 2C 00 00 33 00"},
      {"suspend PE", V2, [](auto& s) { return s.SuspendPE(0x0102, 0x33, 0x44, 7, 2); },
       "AC 03 51 D3 00 01 01 02 33 02 00 44 00 07 00 00"},
      {"suspend PE", V1, [](auto& s) { return s.SuspendPE(0x0102, 0x33, 0x44, 0, 2); }, "1C 02 44 1C 00 00 33 00"},
      {"resume PE", V2, [](auto& s) { return s.ResumePE(0x0102, 0x33, 0x44, 7, 2); },
       "AC 03 51 D3 00 01 01 02 33 03 00 44 00 07 00 00"},
      {"resume PE", V1, [](auto& s) { return s.ResumePE(0x0102, 0x33, 0, 0, 2); }, "1C 02 00 1D 00 00 33 00"},
      {"lock", V2, [](auto& s) { return s.LockPanel(0x0102, 0x33, 2); }, "AC 03 54 D3 00 01 01 02 33 00 00 00 00 00 00 00"},
      {"lock", V1, [](auto& s) { return s.LockPanel(0x0102, 0x33, 2); }, "1C 02 00 15 00 00 33 00"},
      {"unlock", V2, [](auto& s) { return s.UnlockPanel(0x0102, 0x33, 2); },
       "AC 03 54 D3 00 01 01 02 33 01 00 00 00 00 00 00"},
      // The same eight bytes as resuming PE cells with data 0.
      {"unlock", V1, [](auto& s) { return s.UnlockPanel(0x0102, 0x33, 2); }, "1C 02 00 1D 00 00 33 00"},
      {"panic", V2, [](auto& s) { return s.Panic(0x0102, 0x33, 0x0506, 2); },
       "AC 03 54 D3 00 01 01 02 33 02 00 00 05 06 00 00"},
      {"panic", V1, [](auto& s) { return s.Panic(0x0102, 0x33, 0x0506, 2); }, "1C 02 06 17 05 00 33 00"},
      {"unpanic", V2, [](auto& s) { return s.Unpanic(0x0102, 0x33, 0x0506, 2); },
       "AC 03 54 D3 00 01 01 02 33 03 00 00 05 06 00 00"},
      {"unpanic", V1, [](auto& s) { return s.Unpanic(0x0102, 0x33, 0x0506, 2); }, "1C 02 06 18 05 00 33 00"},
  });
}

// The size limits of one packet: the largest request fills 128 bytes, one more sends nothing.
struct LimitCase {
  const char* name;
  // Most families pass this as the last channel with the first fixed at 1, which makes it the
  // number of values as well. The entity parameter and the channel name take it directly as a byte
  // count.
  int count;
  size_t expectedLength;  // 0: refused
};

// Each limit follows from the bytes around the data. Areas need 17 + 2n: 55 gives 127, padded to
// 128, and 56 gives 129. Joins and duplicates need 17 + n and stop at 111, lamp runtimes need 17 +
// 3n and stop at 37, preset levels need 19 + n and stop at 109, names need 15 + n and stop at 113.
// The entity parameter accepts up to 110 bytes.
TEST(RequestBuilders, RangeLimits) {
  // Two hundred entries are more than the largest count tried, so a builder that failed to refuse
  // would still read inside the arrays. Static storage lets the lambdas use them without a
  // capture.
  static int values[200];
  static BYTE bytes[200];
  static char text[200];
  for (int i = 0; i < 200; ++i) {
    // These values are non-zero in each byte they can send, so data that ran into the two closing
    // bytes would be noticed there.
    values[i] = 0x010203 + i;
    bytes[i] = static_cast<BYTE>(i);
    // The text has no terminating zero anywhere, so the name's length can come from nothing but
    // the length argument.
    text[i] = static_cast<char>('a' + i % 26);
  }
  using LimitCall = std::function<bool(CVarnetPacketSender&, int)>;
  // One builder with the counts to try on it; the count is left open as the second argument of the
  // call.
  struct Family {
    const char* name;
    LimitCall call;
    std::vector<LimitCase> cases;
  };
  const std::vector<Family> families = {
      {"areas", [](auto& s, int n) { return s.SetChannelAreas(1, 2, 1, n, values, 2); },
       {{"one", 1, 20}, {"two", 2, 24}, {"three", 3, 24}, {"55", 55, 128}, {"56", 56, 0}}},
      {"joins", [](auto& s, int n) { return s.SetChannelJoins(1, 2, 1, n, values, 2); },
       {{"3", 3, 20}, {"111", 111, 128}, {"112", 112, 0}}},
      {"duplicates", [](auto& s, int n) { return s.SetChannelDuplicates(1, 2, 1, n, bytes); },
       {{"111", 111, 128}, {"112", 112, 0}}},
      {"lamp runtime", [](auto& s, int n) { return s.SetChannelLampRuntime(1, 2, 1, n, values, 2); },
       {{"1", 1, 20}, {"37", 37, 128}, {"38", 38, 0}}},
      {"preset levels", [](auto& s, int n) { return s.SetPresetLevels(1, 2, 1, n, 1, values, 2); },
       {{"109", 109, 128}, {"110", 110, 0}}},
      {"entity parameter", [](auto& s, int n) {
         // The count is the third field, and the range is fixed at 0 to 0. A count of 0 is still a
         // valid record and gives the smallest packet of 20 bytes, while -1 is refused.
         EntityParameterRecord r{1, 2, n, 0, 0, bytes};
         return s.WriteEntityParameter(1, 2, &r);
       },
       {{"0", 0, 20}, {"3", 3, 20}, {"4", 4, 24}, {"110", 110, 128}, {"111", 111, 0}, {"-1", -1, 0}}},
      {"channel name", [](auto& s, int n) { return s.WriteChannelName(1, 2, 1, text, n, 2); },
       {{"7", 7, 24}, {"113", 113, 128}, {"114", 114, 0}}},
  };
  for (const Family& f : families) {
    for (const LimitCase& c : f.cases) {
      SCOPED_TRACE(std::string(f.name) + " " + c.name);
      auto server = std::make_shared<RecordingServer>();
      // No mode is set, so the test relies on a new sender starting in Varnet2 mode; in Varnet1
      // mode these builders would send nothing.
      CVarnetPacketSender sender(server, server->sender, 1, nullptr);
      // One comparison covers both directions: true for a count that fits, false for one that does
      // not.
      EXPECT_EQ(f.call(sender, c.count), c.expectedLength != 0);
      auto sends = server->sender->Sends();
      if (c.expectedLength == 0) {
        EXPECT_TRUE(sends.empty());
        continue;
      }
      ASSERT_EQ(sends.size(), 1u);
      std::vector<BYTE> packet = BytesOf(sends[0].string);
      // Must stop the test on a mismatch, because the checks below index from the end of the
      // packet and assume it is not empty.
      ASSERT_EQ(packet.size(), c.expectedLength);
      // The second byte counts groups of four bytes after the first four: 20 bytes give 4, and the
      // largest packet of 128 gives 31.
      EXPECT_EQ(4u * packet[1] + 4u, c.expectedLength);
      // The last two places belong to the checksum. A limit that let one value too many through
      // would leave data here.
      EXPECT_EQ(packet[packet.size() - 1], 0);
      EXPECT_EQ(packet[packet.size() - 2], 0);
    }
  }
}

// Uses 37 values, the most that fit, so the byte order is checked right up to the end of the data
// area: 15 + 3 * 37 = 126, directly before the two checksum bytes.
TEST(RequestBuilders, ThreeByteValuesAreBigEndian) {
  auto server = std::make_shared<RecordingServer>();
  CVarnetPacketSender sender(server, server->sender, 1, nullptr);
  int values[37];
  // The low byte runs from 0x0C to 0x30 and never carries, so the upper two bytes stay 0A and 0B
  // for all 37 values and the loop below can compare with constants.
  for (int i = 0; i < 37; ++i) values[i] = 0x0A0B0C + i;
  // An ASSERT, because the next line takes the first recorded send without checking that there is
  // one.
  ASSERT_TRUE(sender.SetChannelLampRuntime(1, 2, 1, 37, values, 2));
  std::vector<BYTE> p = BytesOf(server->sender->Sends()[0].string);
  for (int i = 0; i < 37; ++i) {
    // The data starts at byte 15, after nine bytes of header, two that select the parameter and
    // four for the range. Value i takes three bytes from 15 + 3 * i; the last one occupies 123 to
    // 125.
    EXPECT_EQ(p[15 + 3 * i], 0x0A);
    EXPECT_EQ(p[16 + 3 * i], 0x0B);
    EXPECT_EQ(p[17 + 3 * i], 0x0C + i);
  }
}

// One write into a 128-byte data block. Refused rows leave written empty, because for them the
// test checks the whole block instead.
struct PutCase {
  const char* name;
  int position;
  int count;
  unsigned value;
  bool accepted;
  std::vector<BYTE> written;  // data bytes from position
};

// The value's lowest count bytes are written, the highest of them first, so 0x1234 with a count of
// 1 stores 34. A write is accepted when position is not negative, count is at least 1 and position
// + count does not exceed 128.
TEST(PutParameterValue, WritesBigEndianWithinTheRecord) {
  const std::vector<PutCase> cases = {
      {"three bytes", 0, 3, 0x010203, true, {0x01, 0x02, 0x03}},
      {"two bytes", 5, 2, 0x0102, true, {0x01, 0x02}},
      {"one byte keeps the low byte", 9, 1, 0x1234, true, {0x34}},
      {"last byte", 127, 1, 0xAB, true, {0xAB}},
      {"four bytes", 10, 4, 0x01020304, true, {1, 2, 3, 4}},
      {"position 128", 128, 1, 1, false, {}},
      {"negative position", -1, 1, 1, false, {}},
      {"count 0", 0, 0, 1, false, {}},
      {"past the end", 126, 3, 1, false, {}},
  };
  for (const PutCase& c : cases) {
    SCOPED_TRACE(c.name);
    BYTE data[128];
    // The filler 0xEE is not among the bytes the rows write, so any byte that still holds it was
    // left alone.
    std::fill(std::begin(data), std::end(data), 0xEE);
    EntityParameterRecord record;
    // Just the data pointer is set, as the rows vary nothing but position, count and value.
    record.data = data;
    EXPECT_EQ(PutParameterValue(&record, c.position, c.count, c.value), c.accepted);
    if (!c.accepted) {
      // A refusal must be complete. For position 126 and count 3 the first two bytes would still
      // fit, but they may not be written either.
      for (BYTE b : data) ASSERT_EQ(b, 0xEE);
      continue;
    }
    for (size_t i = 0; i < c.written.size(); ++i) EXPECT_EQ(data[c.position + static_cast<int>(i)], c.written[i]);
    // Checks the neighbour below for an overrun; a write at position 0 has none.
    if (c.position > 0) {
      EXPECT_EQ(data[c.position - 1], 0xEE);
    }
    // The same for the neighbour above. The write at 127 ends the block, 127 + 1 = 128, so reading
    // on would leave the array.
    if (c.position + c.count < 128) {
      EXPECT_EQ(data[c.position + c.count], 0xEE);
    }
  }
  // Null is tested apart from the table, since the loop always supplies a record.
  EXPECT_FALSE(PutParameterValue(nullptr, 0, 1, 1));
}

}  // namespace
