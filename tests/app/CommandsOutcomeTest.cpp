// Every command of the Device and Flash menus, for every kind of item the
// device tree can select: offered (its update handler enables it), it ends
// with something the user sees (a window, a box, a status line, work for the
// devices); greyed, a menu cannot choose it, and one that comes another way
// says why it does nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CommandsFixture.h"
#include "mainwindow/MainFrame.h"
#include "panelcontent/ir/TPDIRFileInfo.h"
#include "tests/platform/framework/FrameworkTestSupport.h"

namespace {

// The probe goes through the main window's routing and the handlers' Enable call lands in
// ui.enabled. That starts false, so a command nothing enables counts as greyed.
bool Offered(CKestruneApp& app, UINT id) {
  RecordingCmdUI ui;
  ui.m_nID = id;
  ui.DoUpdate(app.GetMainFrame(), TRUE);
  return ui.enabled;
}

// One selection to try the commands on: the fields after the label go to Select as they are, and
// the label itself appears only in the failure text.
struct Item {
  const char* what;
  int code, box, kind;
  const char* name;
  int board;
};

struct Entry {
  const char* what;
  UINT id;
};

// The labels serve the failure text only. "Read From Device" reads the directory and "Read from
// device" the selected file, so case tells the two apart there.
const Entry kCommands[] = {
    {"Read From Device", ID_DEVICE_READ_DIRECTORY},
    {"Load All Files from Device", ID_DEVICE_READ_ALL},
    {"Save all files to Device", ID_DEVICE_WRITE_ALL},
    {"New device", ID_DEVICE_ADD},
    {"Delete device", ID_DEVICE_REMOVE},
    {"Update Firmware", ID_DEVICE_CODE_UPGRADE},
    {"Update Firmware of a Range", ID_FIRMWARE_UPDATE_RANGE},
    {"Format flash", ID_DEVICE_FORMAT_FLASH},
    {"Reset device", ID_DEVICE_RESET},
    {"Screen Capture", ID_DEVICE_SCREEN_CAPTURE},
    {"Set Serial Number", ID_DEVICE_SERIAL_NUMBER},
    {"LCD Settings", ID_LCD_SETTINGS},
    {"Scene Edit", ID_EDIT_DMX_SCENES},
    {"Diagnostics", ID_DEVICE_DIAGNOSTICS},
    {"Channel Levels", ID_DEVICE_DIMMER_LEVELS},
    {"Device Config", ID_DEVICE_SETTINGS},
    {"Engineering", ID_DEVICE_NETWORK_ELECTRICAL},
    {"Set Translation", ID_DEVICE_TRANSLATION},
    {"Comms Settings", ID_DEVICE_COMMS_SETTINGS},
    {"Pass Filter", ID_TEMPORARY_PASS_FILTER},
    {"Read from device", ID_FILE_READ},
    {"Save to device", ID_FILE_WRITE},
    {"Import File", ID_DEVICE_IMPORT_FILE},
    {"Export File", ID_FILE_EXPORT},
    {"Delete File", ID_FILE_REMOVE},
    {"Learn IR Codes", ID_IR_LEARN_CODES},
    {"Play IR Codes", ID_IR_PLAY_CODES},
    {"Identify IR Channels", ID_IR_IDENTIFY_CHANNELS},
    {"Test IR Model Operation", ID_IR_TEST_CODE},
    {"Properties", ID_FILE_SETTINGS},
};

// Tries 30 commands on 10 selections, 300 pairs, within one run of the program. Mismatches are
// gathered in a string rather than asserted one by one, so a single run reports every wrong pair.
TEST_F(CommandsTest, EveryOfferedCommandEndsWithSomethingTheUserSees) {
  AddSimDevice(207, 2);
  AddSimDevice(72, 3);
  AddSimDevice(172, 1);
  StartOnBus();
  ScriptedCommonDialogs files;
  // The panel with a page and its EEPROM image; the dimmer as Read From Device adds it (an empty image); the IR
  // device with its database and one model.
  ASSERT_NE(AddProjectFile(207, 2, "PAGE0001PAG_", Pattern(40, 1)), nullptr);
  {
    auto* image = new CFFile;
    image->SetDevice(207, 2);
    image->SetName("readee");
    const std::vector<BYTE> bytes = Pattern(8192, 3);
    image->SetData(bytes.data(), static_cast<DWORD>(bytes.size()));
    ASSERT_TRUE(Doc()->AddFile(image, true));
  }
  {
    auto* image = new CFFile;
    image->SetDevice(72, 3);
    image->SetName("readee");
    ASSERT_TRUE(Doc()->AddFile(image, true));
  }
  {
    CDeviceInfo ir;
    ir.m_nDeviceCode = 172;
    ir.m_nBox = 1;
    CTPDIRFileInfo database;
    // The files are created before Read, which needs something to load; the model is then added to
    // the loaded database and saved with it.
    database.CreateFiles(ir);
    database.Read(ir);
    ASSERT_TRUE(database.IsLoaded());
    database.AddModel("TV set", "");
    ASSERT_TRUE(database.Save(FALSE));
  }
  const Item items[] = {
      {"nothing", 0, 0, 0, "", 0},
      {"the panel", 207, 2, kSelDevice, "Touch Panel Box 2", 0},
      {"the panel's page", 207, 2, kSelFlashFile, "PAGE0001PAG_", 0},
      {"a listed file the project lacks", 207, 2, kSelFlashFile, "LOGO____BMP_", 0},
      {"the panel's EEPROM image", 207, 2, kSelEeprom, "readee", 0},
      {"an accessory board's image", 207, 2, 0, "", 1},
      {"the dimmer", 72, 3, kSelDevice, "12 Channel Dimmer Box 3", 0},
      {"the IR device", 172, 1, kSelDevice, "IR Device Box 1", 0},
      {"the IR database", 172, 1, kSelFlashFile, "default.qds", 0},
      {"an IR model", 172, 1, kSelIRModel, "TV set", 0},
  };
  CMainFrame* frame = m_app->GetMainFrame();
  std::string wrong;
  for (const Item& item : items) {
    for (const Entry& command : kCommands) {
      // Selected afresh for each command, because the one before may have changed the selection.
      // The only model in the database stands at index 0; the other items have no place among
      // siblings and pass -1.
      Select(item.code, item.box, item.kind, item.name, item.board, item.kind == kSelIRModel ? 0 : -1);
      const bool offered = Offered(*m_app, command.id);
      // With no steps each dialog is cancelled, and the count restarts at zero so that DialogsSeen
      // speaks of this command alone.
      OnDialogs({});
      m_boxes->Clear();
      // Cancelling the questions keeps a removal or a format from taking away what the later pairs
      // select.
      m_boxes->Answer({IDCANCEL, IDCANCEL, IDCANCEL});
      files.Answer({""});
      // The recorders keep growing over the whole test, so their sizes are noted here and only
      // growth counts as an effect.
      const size_t calls = dialogs->calls.size() + dialogs->singleCalls.size() + dialogs->rangeRuns;
      const size_t fileDialogs = files.m_fileRequests.size() + files.m_folderRequests.size();
      CD2FTransferStack* stack = m_app->GetTransferStack();
      // Pending and started are added up so that a transfer moving from one to the other does not
      // change the sum.
      const int queued = stack->GetPendingCount() + stack->GetStartedCount();
      // Emptied just before the command, so any text found afterwards was put there by it.
      frame->SetIdleText("");
      Command(command.id);
      // Any one sign is enough: a dialog, a message box, a call to the device dialogs, a file or
      // folder request, a status text, or transfer work. HasWork also catches work that the two
      // counts do not show.
      const bool seen = DialogsSeen() > 0 || m_boxes->Count() > 0 ||
                        dialogs->calls.size() + dialogs->singleCalls.size() + dialogs->rangeRuns > calls ||
                        files.m_fileRequests.size() + files.m_folderRequests.size() > fileDialogs ||
                        !frame->GetIdleText().IsEmpty() ||
                        stack->GetPendingCount() + stack->GetStartedCount() > queued || stack->HasWork();
      // Wrong in both directions: an enabled command without a sign, and a greyed one that leaves
      // any. A greyed command sent through the routing must therefore stay silent here; the next
      // test covers the explanations.
      if (offered != seen) {
        char line[200];
        std::snprintf(line, sizeof line, "%s, %s: %s\n", item.what, command.what,
                      offered ? "offered, and nothing to see" : "greyed, yet it acted");
        wrong += line;
      }
      // What a command started runs to its end before the next.
      RunTransfers([&] { return !stack->HasWork(); }, 30000);
    }
  }
  EXPECT_EQ(wrong, "");
}

// A command the menus grey can still come from a global hot key (LCD
// Settings, Scene Edit) or straight to the application: it says why it does nothing.
TEST_F(CommandsTest, ACommandThatCannotActSaysWhyWhenItComesAllTheSame) {
  AddSimDevice(72, 3);
  StartOnBus();
  {
    // The dimmer's one project file gets no data, which is what the "Nothing to write" case below
    // depends on.
    auto* image = new CFFile;
    image->SetDevice(72, 3);
    image->SetName("readee");
    ASSERT_TRUE(Doc()->AddFile(image, true));
  }
  // The name given here is the one the expected messages repeat.
  Select(72, 3, kSelDevice, "12 Channel Dimmer Box 3");
  const struct {
    UINT id;
    const char* why;
  } cases[] = {
      {ID_LCD_SETTINGS, "12 Channel Dimmer Box 3 has no LCD settings: they are a touch panel's."},
      {ID_EDIT_DMX_SCENES, "12 Channel Dimmer Box 3 keeps no DMX scenes: they are a touch panel's."},
      {ID_DEVICE_DIAGNOSTICS, "12 Channel Dimmer Box 3 has no diagnostics."},
      {ID_DEVICE_SCREEN_CAPTURE,
       "12 Channel Dimmer Box 3 has no screen to capture: Screen Capture takes a touch panel's."},
      {ID_DEVICE_WRITE_ALL, "Nothing to write: the project holds no file of 12 Channel Dimmer Box 3 with data."},
      {ID_FILE_READ,
       "No file is selected: Read from device reads the file or EEPROM image selected in the device tree."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_FALSE(Offered(*m_app, c.id));
    m_boxes->Clear();
    // Noted for each case, since the bus has already received the sign-on traffic.
    const size_t sent = bus.Received().size();
    // The application's handlers are called directly, past the main window's routing. Two of the
    // six ids belong to the device handler, the other four to the file handler.
    if (c.id == ID_DEVICE_SCREEN_CAPTURE || c.id == ID_DEVICE_WRITE_ALL)
      m_app->OnDeviceCommand(c.id);
    else
      m_app->OnFileCommand(c.id);
    ASSERT_EQ(m_boxes->Count(), 1u);
    EXPECT_EQ(m_boxes->Last().text.str(), c.why);
    // OnDialogs is not called in this test, so the count covers everything since SetUp.
    EXPECT_EQ(DialogsSeen(), 0u);
    // Two checks belong together: no packet has reached the bus yet, and no work is queued that
    // would send one later.
    EXPECT_EQ(bus.Received().size(), sent);
    EXPECT_FALSE(m_app->GetTransferStack()->HasWork());
  }
}

}  // namespace
