// Everything the system knows per device code, as its users see it: the
// transfer engine's memory sizes, directory and keywords, the firmware
// loader's header codes and address windows, the features the settings
// offer and the sign-on text. old_switches.txt holds, one line per code,
// what the switch lists that the device table replaced gave; every code must
// still give exactly that.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "comm/D2FTransferStack.h"
#include "comm/TransferMessages.h"
#include "comm/Varnet1String.h"
#include "comm/VarnetPacketSender.h"
#include "devicecfg/UpdateFW.h"
#include "project/DeviceFeatures.h"
#include "project/DeviceTable.h"
#include "project/FirmwareImage.h"
#include "project/OptKRN.h"
#include "tests/support/ProfileFixture.h"
#include "tests/support/TempDir.h"

namespace {

// Sends nothing anywhere: the queue only has to name what it starts.
class QuietSender : public IBaseVarnetPacketSender {
 public:
  bool SendPacket(const BYTE*, int) override { return true; }
  bool SetPhysicalChannelLevel(int, int, int, int, int) override { return false; }
  bool SelectPreset(int, int, int, int) override { return false; }
  void SetVarnet2Mode(bool) override {}
};

std::string Hex(unsigned v) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", v);
  return text;
}

// The firmware keyword the queue starts a device's firmware write under.
std::string FirmwareKeywordOf(int code) {
  QuietSender sender;
  CD2FTransferStack stack(nullptr, &sender);
  CFFile image;
  BYTE data[64] = {'B', 2};
  image.SetDevice(code, 2);
  image.SetData(data, sizeof data);
  stack.RequestFirmwareWrite(&image, false);
  char name[13] = {};
  stack.GetTransfer()->GetName(name);
  return name;
}

std::string Windows(int code) {
  std::string out;
  for (int board : {0, 1}) {
    CUpdateFW loader;
    loader.SetTarget(code, 1);
    loader.SetBoard(board);
    unsigned limit = 0, start = 0;
    loader.GetAddressWindow(&limit, &start);
    out += " s" + Hex(start) + "-" + Hex(limit);
  }
  for (DWORD options : {0u, 2u}) {
    CUpdateFW loader;
    loader.SetTarget(code, 1);
    loader.m_options = options;
    unsigned limit = 0, start = 0;
    loader.GetIntelHexWindow(&limit, &start);
    out += " i" + Hex(start) + "-" + Hex(limit);
  }
  return out;
}

// The download header's format byte for an old-style image, and its device fields.
std::string Header(int code) {
  CUpdateFW loader;
  loader.SetTarget(code, 1);
  loader.SetOldStyle(true);
  BYTE image[40] = {};
  loader.BuildDownloadHeader(image, sizeof image);
  return " f" + std::to_string(image[1]) + " d" + std::to_string(image[13]) + " " +
         std::string(reinterpret_cast<const char*>(image + 14), 4).c_str();
}

std::string Features(int code) {
  if (code == 0) return " -";
  CDeviceFeatures f;
  f.SetDevice(code, 1);
  std::string out = " ";
  out += f.HasChannelLevels() ? 'L' : '.';
  out += f.HasDimmerChannels() ? 'D' : '.';
  out += f.HasButtons() ? 'B' : '.';
  out += f.HasMotionSensor() ? 'M' : '.';
  out += f.HasPE() ? 'P' : '.';
  out += f.HasDiagnostics() ? 'G' : '.';
  out += f.IsPanelFamily() ? 'F' : '.';
  out += f.HasFlashFiles() ? 'S' : '.';
  out += " c" + std::to_string(f.GetChannelCount());
  return out;
}

std::string SignOns(int code) {
  std::string out;
  const BYTE samples[][2] = {{1, 0x00}, {1, 0x52}, {2, 0x23}, {3, 0x80}, {4, 0x80}, {4, 0xC4},
                             {100, 0x81}, {213, 0x80}, {244, 0x80}, {2, 0xFF}};
  for (const auto& s : samples) {
    BYTE p[8] = {0x5C, static_cast<BYTE>(code), 3, 0, s[0], 0x23, s[1], 0};
    std::string text;
    CVarnet1String().DecodeToString(p, CVarnet1String::kMessage, text);
    out += "|" + text;
  }
  // A key device's diagnostics report is a key press.
  BYTE key[8] = {0x5C, static_cast<BYTE>(code), 3, 67, 2, 0, 1, 0};
  std::string text;
  CVarnet1String().DecodeToString(key, CVarnet1String::kMessage, text);
  return out + "|" + text;
}

// One line per device code, as old_switches.txt has it.
std::string Describe(int code) {
  std::string line = std::to_string(code);
  for (int board = 0; board < 5; ++board) line += " m" + std::to_string(transfer::MemorySize(code, board));
  line += CD2FTransfer::HasFlashDirectory(code) ? " dir" : " nodir";
  line += " v1:";
  for (int version : {0, 0x100, 0x110, 0x111}) line += transfer::IsV1BlockEepromDevice(code, version) ? '1' : '0';
  line += " " + FirmwareKeywordOf(code);
  line += " b" + Hex(static_cast<unsigned>(GetEEFirmwareBaseAddress(code)));
  const char* type = FirmwareDeviceTypeCode(code);
  line += std::string(" t") + (type ? type : "-");
  line += Windows(code) + Header(code) + Features(code) + SignOns(code);
  return line;
}

// The start of a line as the row itself gives it, up to the type code.
std::string DescribeRow(int code) {
  const DeviceRow& row = GetDeviceRow(code);
  std::string line = std::to_string(code);
  for (int board = 0; board < 5; ++board) line += " m" + std::to_string(row.MemorySize(board));
  line += row.Has(kFlashDirectory) ? " dir" : " nodir";
  line += " v1:";
  for (int version : {0, 0x100, 0x110, 0x111}) line += row.IsV1Eeprom(version) ? '1' : '0';
  line += row.Has(kEepromFirmware) ? " EEfirmware" : " firmware";
  line += " b" + Hex(static_cast<unsigned>(row.firmwareBase));
  line += std::string(" t") + (*row.typeCode ? row.typeCode : "-");
  return line + " ";
}

std::vector<std::string> ReadExpected() {
  std::ifstream in(TestDataPath("old_switches.txt").str());
  std::vector<std::string> expected;
  for (std::string line; std::getline(in, line);) expected.push_back(line);
  return expected;
}

class DeviceTable : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    m_opt.Load();
    SetAppOptions(&m_opt);
  }
  void TearDown() override {
    SetAppOptions(nullptr);
    ProfileTest::TearDown();
  }
  COptKRN m_opt;
};

}  // namespace

TEST_F(DeviceTable, EveryCodeGivesWhatTheOldSwitchesGave) {
  std::vector<std::string> expected = ReadExpected();
  ASSERT_EQ(expected.size(), 256u) << "old_switches.txt is missing or cut short";
  for (int code = 0; code < 256; ++code) EXPECT_EQ(Describe(code), expected[static_cast<size_t>(code)]);
}

TEST_F(DeviceTable, EachRowHoldsWhatTheOldSwitchesGave) {
  std::vector<std::string> expected = ReadExpected();
  ASSERT_EQ(expected.size(), 256u);
  for (int code = 0; code < 256; ++code) {
    const std::string row = DescribeRow(code);
    EXPECT_EQ(expected[static_cast<size_t>(code)].compare(0, row.size(), row), 0)
        << row << "\n" << expected[static_cast<size_t>(code)];
    EXPECT_EQ(GetDeviceRow(code).code, code);
  }
  // A code outside the table's range gets the defaults, as unlisted codes do.
  EXPECT_EQ(GetDeviceRow(-1).memory, GetDeviceRow(0).memory);
  EXPECT_EQ(GetDeviceRow(256).flags, GetDeviceRow(0).flags);
}
