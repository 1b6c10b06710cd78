// The selected device's settings commands (settings, diagnostics,
// network-electrical, touch-panel LCD settings, DMX scenes), copying a file
// from the PC into the project, and the IR device's channel identification:
// what each does to the simulated device, and what each refuses.
#include <gtest/gtest.h>

#include <string>

#include "CommandsFixture.h"
#include "panelcontent/dmx/DMXIndexData.h"
#include "tests/platform/framework/FrameworkTestSupport.h"
#include "tools/varnet-sim/SimDimmer.h"
#include "tools/varnet-sim/SimIRDevice.h"
#include "tests/support/TestDevices.h"

namespace {

using varnetsim::Bytes;
using test_devices::kDimmer;
using test_devices::kIR;
using test_devices::kPanel;

// Varnet2 requests of one type to one device, as the network received them.
size_t RequestsTo(const varnetsim::SimBus& bus, int code, int box, int type) {
  size_t count = 0;
  for (const Bytes& p : bus.Received())
    if (p.size() >= 12 && p[0] == 0xAC && p[2] == type && p[6] == code && ((p[7] << 8) | p[8]) == box) ++count;
  return count;
}

size_t PacketsTo(const varnetsim::SimBus& bus, int code, int box) {
  size_t count = 0;
  for (const Bytes& p : bus.Received())
    if (p.size() >= 12 && p[0] == 0xAC && p[6] == code && ((p[7] << 8) | p[8]) == box) ++count;
  return count;
}

struct SheetCase {
  const char* what;
  UINT command;
  int code;     // the device it is tried on
  int request;  // the request type the sheet sends the device when it opens
};

// Settings, Diags and Network-Electrical open the device's sheet, which
// reads the device (parameters, port status) while it is open; a device the
// project does not hold gets no sheet and no request, and Diags opens
// nothing for a device without diagnostics.
TEST_F(CommandsTest, DeviceSheetsReadTheSelectedDeviceAndRefuseADeviceNotInTheProject) {
  const SheetCase cases[] = {
      {"Settings", ID_DEVICE_SETTINGS, kDimmer, 0x84},
      {"Diags", ID_DEVICE_DIAGNOSTICS, kPanel, 0x82},
      {"Network-Electrical", ID_DEVICE_NETWORK_ELECTRICAL, kDimmer, 0x84},
  };
  bus.AddDevice(std::make_unique<varnetsim::SimDimmer>(kDimmer, 1));
  bus.AddDevice(std::make_unique<varnetsim::SimDimmer>(kDimmer, 2));
  AddSimDevice(kPanel, 1);
  AddSimDevice(kPanel, 2);
  StartOnBus();
  ASSERT_NE(AddProjectFile(kDimmer, 1, "DIMMER01DIM_", std::vector<BYTE>(4, 0)), nullptr);
  ASSERT_NE(AddProjectFile(kPanel, 1, "PAGE0001PAG_", std::vector<BYTE>(4, 0)), nullptr);
  for (const SheetCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Not in the project: nothing opens, nothing is asked of the device.
    Select(c.code, 2, kSelDevice);
    OnDialogs({});
    Command(c.command);
    EXPECT_EQ(DialogsSeen(), 0u);
    PumpFor(100);
    EXPECT_EQ(PacketsTo(bus, c.code, 2), 0u);

    Select(c.code, 1, kSelDevice);
    const size_t before = RequestsTo(bus, c.code, 1, c.request);
    CString caption;
    bool asked = false;
    OnDialogs({[&](CWnd* d) {
      caption = GetWindowTextString(d->m_hWnd);
      // The sheet's own loop runs while it waits for the device's answers.
      asked = PumpUntil([&] { return RequestsTo(bus, c.code, 1, c.request) > before; }, 5000);
      d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    }});
    Command(c.command);
    EXPECT_EQ(DialogsSeen(), 1u);
    EXPECT_EQ(caption.Left(20), "Controller Settings ");
    EXPECT_TRUE(asked) << ReceivedDump();
    EXPECT_FALSE(m_app->IsInFileCommand());
  }
  // A dimmer has no diagnostics: its Diags opens nothing.
  Select(kDimmer, 1, kSelDevice);
  OnDialogs({});
  Command(ID_DEVICE_DIAGNOSTICS);
  EXPECT_EQ(DialogsSeen(), 0u);
  EXPECT_EQ(m_boxes->Count(), 0u);
}

// The touch panel's LCD settings edit the panel's EEPROM image in the
// project; written back, the device's EEPROM takes the change.
TEST_F(CommandsTest, TouchPanelSettingsEditTheImageThatTheDeviceThenTakes) {
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, 1);
  AddSimDevice(kDimmer, 1);
  Bytes deviceImage;
  bus.Inspect([&] { deviceImage = panel->eeprom[0]; });
  StartOnBus();
  // Refused: another device, and a panel without its image.
  ASSERT_NE(AddProjectFile(kDimmer, 1, "DIMMER01DIM_", std::vector<BYTE>(4, 0)), nullptr);
  ASSERT_NE(AddProjectFile(kPanel, 1, "PAGE0001PAG_", std::vector<BYTE>(4, 0)), nullptr);
  OnDialogs({});
  Select(kDimmer, 1, kSelDevice);
  Command(ID_LCD_SETTINGS);
  Select(kPanel, 1, kSelDevice);
  Command(ID_LCD_SETTINGS);
  EXPECT_EQ(DialogsSeen(), 0u);
  EXPECT_EQ(m_boxes->Count(), 0u);

  // An image too short to hold the settings: the message, no sheet.
  auto* shortImage = new CFFile;
  shortImage->SetDevice(kPanel, 1);
  shortImage->SetName("readee");
  const std::vector<BYTE> few(8, 0);
  shortImage->SetData(few.data(), static_cast<DWORD>(few.size()));
  ASSERT_TRUE(Doc()->AddFile(shortImage, true));
  Select(kPanel, 1, kSelEeprom, "readee");
  Command(ID_LCD_SETTINGS);
  EXPECT_EQ(DialogsSeen(), 0u);
  ASSERT_EQ(m_boxes->Count(), 1u);
  EXPECT_EQ(BoxTexts()[0].Left(48), "The panel's EEPROM image is missing settings or ");

  // The device's own image: Cancel changes nothing, OK marks it changed.
  CFFile* image = Doc()->FindEepromFile(kPanel, 1, 0);
  ASSERT_NE(image, nullptr);
  ASSERT_TRUE(image->SetData(deviceImage.data(), static_cast<DWORD>(deviceImage.size())));
  image->SetModified(false);
  Select(kPanel, 1, kSelEeprom, "readee");
  CString caption;
  OnDialogs({[&](CWnd* d) {
    caption = GetWindowTextString(d->m_hWnd);
    d->SendMessage(WM_COMMAND, IDCANCEL, 0);
  }});
  Command(ID_LCD_SETTINGS);
  EXPECT_EQ(caption, "LCD Settings");
  EXPECT_FALSE(image->IsModified());
  OnDialogs({[&](CWnd* d) { PressButton(d, IDOK); }});
  Command(ID_LCD_SETTINGS);
  EXPECT_EQ(DialogsSeen(), 1u);
  EXPECT_TRUE(image->IsModified());

  // Written to the device (Save), the device's EEPROM is the project's image.
  std::vector<BYTE> changed = image->Data();
  changed[2] ^= 0x5A;  // a byte the settings do not cover stays as the project has it
  ASSERT_TRUE(image->SetData(changed.data(), static_cast<DWORD>(changed.size())));
  Select(kPanel, 1, kSelEeprom, "readee");
  m_boxes->Answer({IDNO});
  OnDialogs({[](CWnd* d) { PressButton(d, IDOK); }});
  Command(ID_FILE_WRITE);
  EXPECT_TRUE(RunTransfers([&] {
    Bytes now;
    bus.Inspect([&] { now = panel->eeprom[0]; });
    return now == Bytes(changed.begin(), changed.end());
  }, 30000));
}

// DMX scenes: touch panels and DMX interfaces only; the first edit confirmed
// with OK files the scene index for the device (a cancelled one leaves the
// project without it), which Save puts on the device.
TEST_F(CommandsTest, DmxScenesMakeTheSceneIndexOfAPanelAndRefuseOtherDevices) {
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, 1);
  StartOnBus();
  ASSERT_NE(AddProjectFile(kDimmer, 1, "DIMMER01DIM_", std::vector<BYTE>(4, 0)), nullptr);
  ASSERT_NE(AddProjectFile(kPanel, 1, "PAGE0001PAG_", std::vector<BYTE>(4, 0)), nullptr);
  OnDialogs({});
  Select(kDimmer, 1, kSelDevice);
  Command(ID_EDIT_DMX_SCENES);
  EXPECT_EQ(DialogsSeen(), 0u);
  EXPECT_FALSE(CTPDMXIndexData::HasIndexFile(kDimmer, 1));

  Select(kPanel, 1, kSelDevice);
  CString caption;
  OnDialogs({[&](CWnd* d) {
    caption = GetWindowTextString(d->m_hWnd);
    d->SendMessage(WM_COMMAND, IDCANCEL, 0);
  }});
  Command(ID_EDIT_DMX_SCENES);
  EXPECT_EQ(DialogsSeen(), 1u);
  EXPECT_EQ(caption, "DMX Scene Edit");
  EXPECT_FALSE(CTPDMXIndexData::HasIndexFile(kPanel, 1));
  OnDialogs({[&](CWnd* d) { PressButton(d, IDOK); }});
  Command(ID_EDIT_DMX_SCENES);
  EXPECT_EQ(DialogsSeen(), 1u);
  ASSERT_TRUE(CTPDMXIndexData::HasIndexFile(kPanel, 1));
  CSelObj index;
  index.SetDevice(kPanel, 1);
  index.SetKind(kSelFlashFile);
  index.SetName("SCENE001SCI_");
  CFFile* file = Doc()->GetSelectedFile(&index);
  ASSERT_NE(file, nullptr);

  Select(kPanel, 1, kSelFlashFile, "SCENE001SCI_");
  m_boxes->Answer({IDYES});
  Command(ID_FILE_WRITE);
  Bytes onDevice;
  EXPECT_TRUE(RunTransfers([&] {
    bool has = false;
    bus.Inspect([&] {
      auto it = panel->files.find("SCENE001SCI_");
      has = it != panel->files.end();
      if (has) onDevice = it->second;
    });
    return has;
  }));
  EXPECT_EQ(onDevice, Bytes(file->Data().begin(), file->Data().end()));
}

// Copy (a file from the PC) files the chosen file, modified, for the
// selected device; a cancelled dialog or a name the device already has adds
// nothing. Saved, the device holds it.
TEST_F(CommandsTest, CopyFromThePCFilesTheFileWhichSaveThenPutsOnTheDevice) {
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, 1);
  StartOnBus();
  ASSERT_NE(AddProjectFile(kPanel, 1, "PAGE0001PAG_", std::vector<BYTE>(4, 0)), nullptr);
  const std::string text = "Area names from the PC";
  const CString path = m_dir.File("areas.anm");
  TempDir::WriteBytes(path, std::vector<BYTE>(text.begin(), text.end()));
  Select(kPanel, 1, kSelDevice);
  const int before = Doc()->FindDevice(kPanel, 1)->GetFlashFiles()->GetCount();
  ScriptedCommonDialogs files;
  files.Answer({""});
  Command(ID_DEVICE_IMPORT_FILE);
  EXPECT_EQ(files.m_fileRequests.size(), 1u);
  EXPECT_EQ(Doc()->FindDevice(kPanel, 1)->GetFlashFiles()->GetCount(), before) << "cancelled";

  files.Answer({path.GetString()});
  Command(ID_DEVICE_IMPORT_FILE);
  ASSERT_EQ(Doc()->FindDevice(kPanel, 1)->GetFlashFiles()->GetCount(), before + 1);
  CFFile* copied = nullptr;
  const CFFiles* list = Doc()->FindDevice(kPanel, 1)->GetFlashFiles();
  for (INT_PTR i = 0; i < list->GetCount(); ++i)
    if (list->GetFile(i)->GetName() != "PAGE0001PAG_") copied = list->GetFile(i);
  ASSERT_NE(copied, nullptr);
  EXPECT_TRUE(copied->IsModified());
  EXPECT_EQ(copied->Data(), std::vector<BYTE>(text.begin(), text.end()));
  const CString name = copied->GetName();

  // The same name again: the project keeps one file of that name.
  files.Answer({path.GetString()});
  Command(ID_DEVICE_IMPORT_FILE);
  EXPECT_EQ(Doc()->FindDevice(kPanel, 1)->GetFlashFiles()->GetCount(), before + 1);

  Select(kPanel, 1, kSelFlashFile, name);
  m_boxes->Answer({IDNO});
  Command(ID_FILE_WRITE);
  Bytes onDevice;
  EXPECT_TRUE(RunTransfers([&] {
    bool has = false;
    bus.Inspect([&] {
      auto it = panel->files.find(name.GetString());
      has = it != panel->files.end();
      if (has) onDevice = it->second;
    });
    return has;
  })) << name.GetString();
  EXPECT_EQ(onDevice, Bytes(text.begin(), text.end()));
}

// Identify IR Channels puts the IR device into its channel-indicating mode;
// for any other device it sends nothing.
TEST_F(CommandsTest, IdentifyIRChannelsSetsTheIRDeviceIndicatingAndIgnoresOtherDevices) {
  auto ir = std::make_unique<varnetsim::SimIRDevice>(1);
  varnetsim::SimIRDevice* device = ir.get();
  bus.AddDevice(std::move(ir));
  AddSimDevice(kPanel, 1);
  StartOnBus();
  ASSERT_NE(AddProjectFile(kPanel, 1, "PAGE0001PAG_", std::vector<BYTE>(4, 0)), nullptr);
  Select(kPanel, 1, kSelDevice);
  Command(ID_IR_IDENTIFY_CHANNELS);
  PumpFor(200);
  EXPECT_EQ(PacketsTo(bus, kIR, 1), 0u);
  EXPECT_EQ(PacketsTo(bus, kPanel, 1), 0u);

  Select(kIR, 1, kSelDevice);
  Command(ID_IR_IDENTIFY_CHANNELS);
  EXPECT_TRUE(PumpUntil(
      [&] {
        bool indicating = false;
        bus.Inspect([&] { indicating = device->mode == varnetsim::SimIRDevice::Mode::IndicateChannels; });
        return indicating;
      },
      5000))
      << ReceivedDump();
  EXPECT_EQ(DialogsSeen(), 0u);
  EXPECT_EQ(m_boxes->Count(), 0u);
}

// Every preset command of the menu and the Presets bar sends its own preset,
// in order, to the network.
TEST_F(CommandsTest, EachPresetCommandRecallsItsPreset) {
  StartOnBus();
  const BYTE operations[] = {0x00, 0x01, 0x02, 0x03, 0x0A, 0x0B, 0x0C, 0x0D, 0x00, 0x01, 0x02, 0x03};
  for (int p = 1; p <= 12; ++p) {
    SCOPED_TRACE(p);
    const size_t before = bus.Received().size();
    Command(ID_PRESET_1 + static_cast<UINT>(p - 1));
    ASSERT_TRUE(PumpUntil(
        [&] {
          const auto received = bus.Received();
          for (size_t i = before; i < received.size(); ++i)
            if (received[i].size() == 8 && received[i][0] == 0x1C) return true;
          return false;
        },
        5000));
    const auto received = bus.Received();
    Bytes sent;
    for (size_t i = before; i < received.size() && sent.empty(); ++i)
      if (received[i].size() == 8 && received[i][0] == 0x1C) sent = received[i];
    EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 7),
              (Bytes{0x1C, 0x01, 0x64, operations[p - 1], 0x00, static_cast<BYTE>(p > 8 ? 1 : 0), 0xFF}));
  }
}

// The commands the document hands on that have no work of their own (Save
// all, Read all and Load of the file menu, Rename, which the device tree
// does by editing the label, Search and the two spare device commands) do
// nothing: no dialog, no question, nothing sent, the project unchanged.
TEST_F(CommandsTest, CommandsWithoutWorkOfTheirOwnDoNothing) {
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, 1);
  bus.Inspect([&] { panel->files["PAGE0001PAG_"] = Bytes(8, 1); });
  StartOnBus();
  ASSERT_NE(AddProjectFile(kPanel, 1, "PAGE0001PAG_", std::vector<BYTE>(8, 1), true), nullptr);
  Select(kPanel, 1, kSelFlashFile, "PAGE0001PAG_");
  Doc()->SetModifiedFlag(FALSE);
  OnDialogs({});
  for (UINT id : {ID_FILE_WRITE_ALL, ID_FILE_READ_ALL, ID_FILE_LOAD, ID_FILE_RENAME, ID_DEVICE_SEARCH, 32826u, 32829u}) {
    SCOPED_TRACE(id);
    Command(id);
    EXPECT_EQ(DialogsSeen(), 0u);
    EXPECT_EQ(m_boxes->Count(), 0u);
  }
  RunTransfers([] { return false; }, 300);
  EXPECT_EQ(PacketsTo(bus, kPanel, 1), 0u) << "nothing was asked of the panel";
  EXPECT_FALSE(Doc()->IsModified());
  EXPECT_EQ(FilesOf(panel).size(), 1u);
  CSelObj selection = *Doc()->GetSelection();
  ASSERT_NE(Doc()->GetSelectedFile(&selection), nullptr);
  EXPECT_EQ(Doc()->GetSelectedFile(&selection)->GetName(), "PAGE0001PAG_");
}

}  // namespace
