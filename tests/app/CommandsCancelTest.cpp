// Cancel leaves the project as it was: for every sheet, dialog and question
// a command opens, the project's bytes and its modified flag are the same
// after Cancel (or No) as before, even when the dialog's fields were changed
// before it was cancelled.
#include <gtest/gtest.h>

#include <string>

#include "CommandsFixture.h"
#include "app/AppDeviceDialogs.h"
#include "app/dialogs/TPNew.h"
#include "devicecfg/PassFilter.h"
#include "devicecfg/TranslateSettings.h"
#include "mainwindow/MainFrame.h"
#include "pageeditor/TPPageEd.h"
#include "panelcontent/ir/TPDIRFileInfo.h"
#include "platform/base/Archive.h"
#include "platform/window/WindowHost.h"
#include "tests/platform/framework/FrameworkTestSupport.h"
#include "tests/support/TestDevices.h"

namespace {

using test_devices::kDimmer;
using test_devices::kIR;
using test_devices::kPanel;
constexpr int kBridge = 243;

std::vector<BYTE> ProjectBytes(CKestruneDoc* doc) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    doc->Serialize(ar);
    ar.Close();
  }
  return file.GetData();
}

// Changes what a person could change in the dialog's visible page: every
// edit gets other text and every check box flips. Buttons are left alone.
void ChangeFields(HWND dialog) {
  ::EnumChildWindows(
      dialog,
      [](HWND child, LPARAM) -> BOOL {
        if (!::IsWindowVisible(child) || !::IsWindowEnabled(child)) return TRUE;
        char cls[32] = {};
        ::GetClassName(child, cls, sizeof cls);
        const LONG style = static_cast<LONG>(::GetWindowLong(child, GWL_STYLE));
        const int id = ::GetDlgCtrlID(child);
        HWND parent = ::GetParent(child);
        if (std::string(cls) == WC_EDIT && !(style & ES_READONLY)) {
          ::SetWindowText(child, "7");
          ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(child));
        } else if (std::string(cls) == WC_BUTTON &&
                   ((style & 0x0F) == BS_AUTOCHECKBOX || (style & 0x0F) == BS_CHECKBOX)) {
          const LRESULT now = ::SendMessage(child, BM_GETCHECK, 0, 0);
          ::SendMessage(child, BM_SETCHECK, now == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
          ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(child));
        }
        return TRUE;
      },
      0);
}

void ChangeThenCancel(CWnd* dialog) {
  ChangeFields(dialog->m_hWnd);
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

TEST_F(CommandsTest, CancelLeavesTheProjectAsItWasInEverySheetAndDialog) {
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, 1);
  varnetsim::SimFlashDevice* bridge = AddSimDevice(kBridge, 1);
  varnetsim::SimFlashDevice* dimmer = AddSimDevice(kDimmer, 1);
  StartOnBus();
  // The real device dialogs, not the scripted ones of the other command tests.
  dialogs.reset();
  InstallDeviceDialogs();
  // A project of a panel, a bridge, a dimmer and an IR device, with their
  // EEPROM images as the devices hold them and the files the sheets edit.
  auto image = [&](varnetsim::SimFlashDevice* d) {
    varnetsim::Bytes bytes;
    bus.Inspect([&] { bytes = d->eeprom[0]; });
    return std::vector<BYTE>(bytes.begin(), bytes.end());
  };
  ASSERT_NE(AddProjectFile(kPanel, 1, "readee", image(panel)), nullptr);
  ASSERT_NE(AddProjectFile(kPanel, 1, "PAGE0001PAG_", std::vector<BYTE>(40, 0x21)), nullptr);
  CFFile page;
  page.SetDevice(kPanel, 1);
  ASSERT_TRUE(CTPPageEd::InitNewPage(&page));
  ASSERT_NE(AddProjectFile(kPanel, 1, "PAGE0002PAG_", page.Data()), nullptr);
  ASSERT_NE(AddProjectFile(kBridge, 1, "readee", image(bridge)), nullptr);
  ASSERT_NE(AddProjectFile(kBridge, 1, kPassFilterPort1Name, std::vector<BYTE>(64, 0)), nullptr);
  ASSERT_NE(AddProjectFile(kBridge, 1, kTranslateSettingsName, std::vector<BYTE>(16, 0)), nullptr);
  ASSERT_NE(AddProjectFile(kDimmer, 1, "readee", image(dimmer)), nullptr);
  ASSERT_NE(AddProjectFile(kIR, 1, "readee", std::vector<BYTE>(256, 0)), nullptr);
  if (CDeviceData* ir = Doc()->FindDevice(kIR, 1)) CTPDIRFileInfo().CreateFiles(ir->GetDeviceInfo());
  // The buttons the first user-button command would make are there already.
  ASSERT_NE(Doc()->GetUserButtons(), nullptr);
  if (Doc()->GetUserButtons()->GetCount() == 0) Doc()->GetUserButtons()->AddDefaultButtons();
  ScriptedCommonDialogs files;  // a file dialog that opens is cancelled

  using Step = std::function<void(CWnd*)>;
  const Step cancel = [](CWnd* d) { d->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); };
  const Step change = ChangeThenCancel;
  struct Case {
    const char* what;
    UINT command;
    int code, box, kind;
    const char* name;
    std::vector<Step> steps;      // the dialogs, in order (none: every dialog is cancelled)
    std::vector<int> answers;     // the questions' answers
    size_t dialogs;               // dialogs the command opens before it ends
    bool partMarksModified;       // the device sheet marks the image and project modified on Cancel too
    bool ctrl = false;            // Ctrl is held: a user button opens its editor
  };
  const Case cases[] = {
      {"New", ID_FILE_NEW, kPanel, 1, kSelDevice, "", {cancel}, {}, 1, false},
      {"New device, then the device search", ID_DEVICE_ADD, kPanel, 1, kSelDevice, "",
       {[](CWnd* d) { ChooseNewRow(d, RowOfDevice(kDimmer)); }, change}, {}, 2, false},
      {"New DMX dimmer data", ID_FILE_NEW, kPanel, 1, kSelDevice, "",
       {[](CWnd* d) { ChooseNewRow(d, CTPNew::kRowDmxDimmer); }, change}, {}, 2, false},
      {"New page", ID_FILE_NEW, kPanel, 1, kSelFlashFile, "PAGE0001PAG_",
       {[](CWnd* d) { ChooseNewRow(d, CTPNew::kRowPage); }, change}, {}, 2, false},
      {"Read From Device", ID_DEVICE_READ_DIRECTORY, kPanel, 1, kSelDevice, "", {change}, {}, 1, false},
      {"Format flash", ID_DEVICE_FORMAT_FLASH, kPanel, 1, kSelDevice, "", {change}, {}, 1, false},
      {"Format flash, then Erase all data? Cancel", ID_DEVICE_FORMAT_FLASH, kPanel, 1, kSelDevice, "",
       {[](CWnd* d) { PressButton(d, IDOK); }}, {IDCANCEL}, 1, false},
      {"Read the EEPROM image", ID_FILE_READ, kPanel, 1, kSelEeprom, "readee", {change}, {}, 1, false},
      {"Write the EEPROM image", ID_FILE_WRITE, kPanel, 1, kSelEeprom, "readee", {change}, {}, 1, false},
      {"Save to device, Cancel", ID_FILE_WRITE, kPanel, 1, kSelFlashFile, "PAGE0001PAG_", {}, {IDCANCEL}, 0,
       false},
      {"Delete file, Cancel", ID_FILE_REMOVE, kPanel, 1, kSelFlashFile, "PAGE0001PAG_", {}, {IDCANCEL}, 0, false},
      {"Delete file, not from the device, Cancel", ID_FILE_REMOVE, kPanel, 1, kSelFlashFile, "PAGE0001PAG_", {},
       {IDNO, IDCANCEL}, 0, false},
      {"Delete device, No", ID_DEVICE_REMOVE, kPanel, 1, kSelDevice, "", {}, {IDNO}, 0, false},
      {"Save all files, Cancel", ID_DEVICE_WRITE_ALL, kPanel, 1, kSelDevice, "", {}, {IDCANCEL}, 0, false},
      {"LCD Settings", ID_LCD_SETTINGS, kPanel, 1, kSelEeprom, "readee", {change}, {}, 1, false},
      {"DMX scenes", ID_EDIT_DMX_SCENES, kPanel, 1, kSelDevice, "", {change}, {}, 1, false},
      {"Pass filters", ID_DEVICE_COMMS_SETTINGS, kBridge, 1, kSelDevice, "", {change}, {}, 1, false},
      {"Translation settings", ID_DEVICE_TRANSLATION, kBridge, 1, kSelDevice, "", {change}, {}, 1, false},
      {"Temporary pass filter", ID_TEMPORARY_PASS_FILTER, kBridge, 1, kSelDevice, "", {change}, {}, 1, false},
      {"Update firmware", ID_DEVICE_CODE_UPGRADE, kPanel, 1, kSelDevice, "", {change}, {}, 1, false},
      {"Update firmware of a range", ID_FIRMWARE_UPDATE_RANGE, kPanel, 1, kSelDevice, "", {change}, {}, 1, false},
      {"Serial number", ID_DEVICE_SERIAL_NUMBER, kDimmer, 1, kSelDevice, "", {change}, {}, 1, false},
      {"Options", ID_APP_OPTIONS, kPanel, 1, kSelDevice, "", {change}, {}, 1, false},
      {"Presets", ID_PRESET_CONFIG, kPanel, 1, kSelDevice, "", {change}, {}, 1, false},
      {"Import a file", ID_DEVICE_IMPORT_FILE, kPanel, 1, kSelDevice, "", {}, {}, 0, false},
      {"Page properties", ID_EDIT_PROPERTIES, kPanel, 1, kSelFlashFile, "PAGE0002PAG_", {change}, {}, 1, false},
      // The 7 typed starts no packet: the Hex box's switch refuses it in a box.
      {"User button editor", ID_USER_BUTTON_1, kPanel, 1, kSelDevice, "", {change}, {IDOK}, 1, false, true},
      // The settings sheet writes straight to the device while it is open: on
      // closing, OK or Cancel alike, the project's image is marked as no
      // longer the device's, and the project modified with it. Values typed
      // and not written are asked about first; No drops them.
      {"Device settings", ID_DEVICE_SETTINGS, kDimmer, 1, kSelDevice, "", {change}, {IDNO}, 1, true},
  };
  // What the setting-up started (the devices' version queries) ends first:
  // its answers are not the dialogs' doing.
  PumpFor(20);
  m_app->OnTimerWork();
  PumpFor(20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Select(c.code, c.box, c.kind, c.name);
    if (c.partMarksModified) {
      if (CFFile* marked = Doc()->FindEepromFile(c.code, c.box, 0)) marked->SetModified(true);
    }
    Doc()->SetModifiedFlag(FALSE);
    const std::vector<BYTE> before = ProjectBytes(Doc());
    const size_t boxesBefore = m_boxes->Count();
    m_boxes->Answer({});
    for (int answer : c.answers) m_boxes->Answer({answer});
    OnDialogs(c.steps);
    HWND frame = m_app->GetMainFrame()->m_hWnd;
    if (c.ctrl) {
      PostInputMessage(frame, WM_KEYDOWN, VK_CONTROL, 0, POINT{0, 0});
      PumpFor(30);
    }
    Command(c.command);
    if (c.ctrl) PostInputMessage(frame, WM_KEYUP, VK_CONTROL, 0, POINT{0, 0});
    PumpFor(20);
    m_app->OnTimerWork();
    EXPECT_EQ(DialogsSeen(), c.dialogs);
    EXPECT_EQ(m_boxes->Count() - boxesBefore, c.answers.size());
    EXPECT_TRUE(ProjectBytes(Doc()) == before) << "the project's bytes changed";
    EXPECT_EQ(Doc()->IsModified() != FALSE, c.partMarksModified);
  }
}

}  // namespace
