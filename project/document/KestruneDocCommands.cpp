// The document's menu commands. The document knows the selection and the
// user buttons; what a command does with the network, the dialogs and the
// files on disk is the application's, so nearly every command is handed on.
#include "project/document/KestruneDoc.h"

#include <cstring>

#include "platform/base/MessageBox.h"
#include "platform/base/String.h"
#include "platform/framework/CmdTarget.h"
#include "platform/window/Window.h"
#include "project/DeviceFeatures.h"
#include "project/EditedCopies.h"
#include "resources/CommandIds.h"

namespace {
// The device code that marks the IR device. TakesFileCommand limits file commands for this code
// alone, and WhyCommandCannotAct lets the IR commands through for no other.
constexpr int kIRDeviceCode = 172;
constexpr char kIRDatabaseName[] = "default.qds";
}  // namespace

// A refused command ends here without a message, and so does one that arrives when Host() gives
// null. WhyCommandCannotAct is not asked here, so a command can reach the host with no device
// selected.
void CKestruneDoc::OnFileCommand(UINT id) {
  // A command the selection does not take (see OnUpdateFileCommand) does nothing, however it came.
  if (!TakesFileCommand(id)) return;
  if (IKestruneDocHost* host = Host()) host->OnFileCommand(id);
}

// The same filter as for file commands, since its list of refused ids also holds device commands
// such as ID_DEVICE_IMPORT_FILE.
void CKestruneDoc::OnDeviceCommand(UINT id) {
  if (!TakesFileCommand(id)) return;
  if (IKestruneDocHost* host = Host()) host->OnDeviceCommand(id);
}

void CKestruneDoc::OnTemporaryPassFilter() {
  if (IKestruneDocHost* host = Host()) host->OnTemporaryPassFilter();
}

void CKestruneDoc::OnUpdateTemporaryPassFilter(CCmdUI* ui) { ui->Enable(TRUE); }


void CKestruneDoc::OnUpdateRemoveFile(CCmdUI* ui) {
  const int kind = m_selection.GetKind();
  // Kind is a set of flags, so the flash bit alone does not settle it: a selection with both the
  // flash and EEPROM bits (2 + 4 = 6) is treated as an EEPROM image and stays greyed.
  ui->Enable((kind & kSelFlashFile) != 0 && (kind & kSelEeprom) == 0 && !m_selection.GetNameString().IsEmpty() &&
             TakesFileCommand(ui->m_nID));
}

void CKestruneDoc::OnUpdateSelectionCommand(CCmdUI* ui) {
  // The two tests cover different ground: the first applies the IR database rule, which has no
  // message text, the second looks for a missing device, file, data or feature.
  ui->Enable(TakesFileCommand(ui->m_nID) && WhyCommandCannotAct(ui->m_nID).IsEmpty());
}

// Works in stages, and their order matters: commands that need no selection leave first, then the
// device code must be known, then the device must be in the project where the command relies on
// that, and last come the checks of the single command. The first failure gives the text.
CString CKestruneDoc::WhyCommandCannotAct(UINT id) const {
  int code = 0, box = 0;
  m_selection.GetDevice(&code, &box);
  const int kind = m_selection.GetKind();
  const CString name = m_selection.GetNameString();
  switch (id) {
    case ID_DEVICE_READ_DIRECTORY:
    case ID_DEVICE_ADD:
    case ID_DEVICE_FORMAT_FLASH:
    case ID_TEMPORARY_PASS_FILTER:
      // Each asks which device first.
      return {};
    default:
      break;
  }
  CDeviceFeatures features;
  // Must come before the last switch, whose feature questions are answered for the device set
  // here.
  if (!features.SetDevice(code, box)) return "No device is selected: select a device in the device tree first.";
  const CString named = MessageDeviceName(code, box);
  const CDeviceData* device = FindDevice(code, box);
  // Ids not listed here go on even when device is null, so a case below may dereference device
  // only if its id is in this list.
  switch (id) {
    case ID_DEVICE_READ_ALL:
    case ID_DEVICE_WRITE_ALL:
    case ID_DEVICE_REMOVE:
    case ID_DEVICE_CODE_UPGRADE:
    case ID_DEVICE_DIMMER_LEVELS:
    case ID_DEVICE_SETTINGS:
    case ID_DEVICE_DIAGNOSTICS:
    case ID_DEVICE_NETWORK_ELECTRICAL:
    case ID_FILE_SETTINGS:
      // These work on what the project holds of the device.
      if (!device) return named + " is not in the project: add it with Device > Read From Device first.";
      break;
    default:
      break;
  }
  // A file command's file: the selected flash file or EEPROM image.
  auto fileProblem = [&](const char* doing) -> CString {
    // The caller's words complete the sentence: "Export File saves" gives "Export File saves the
    // file or EEPROM image selected in the device tree."
    if ((kind & (kSelFlashFile | kSelEeprom)) == 0)
      return CString::Formatted("No file is selected: %s the file or EEPROM image selected in the device tree.", doing);
    const CFFile* file = GetSelectedFile(&m_selection);
    const CString what = (kind & kSelEeprom) != 0 ? CString("The EEPROM image of " + named) : name;
    if (!file) return what + " is not in the project: read it from the device first.";
    if (file->GetDataLength() == 0) return what + " holds no data.";
    return {};
  };
  switch (id) {
    case ID_DEVICE_WRITE_ALL:
      // device is not null here: the switch above has already returned for this id when the
      // project lacks the device.
      if (!HasFilesToWrite(*device)) return "Nothing to write: the project holds no file of " + named + " with data.";
      return {};
    case ID_DEVICE_SCREEN_CAPTURE:
      if (!features.IsTouchPanelDevice()) return named + " has no screen to capture: Screen Capture takes a touch panel's.";
      return {};
    case ID_LCD_SETTINGS: {
      // Asked before the image is looked up, so a device of another family is told that it has no
      // such settings, not to read an image.
      if (!features.IsTouchPanel()) return named + " has no LCD settings: they are a touch panel's.";
      const CFFile* image = FindEepromFile(code, box, m_selection.GetBoard());
      if (!image || image->GetDataLength() == 0)
        return "The project holds no EEPROM image of " + named +
               ", which keeps its LCD settings: read it with Device > Read From Device first.";
      return {};
    }
    case ID_EDIT_DMX_SCENES:
      if (!features.IsPanelFamily()) return named + " keeps no DMX scenes: they are a touch panel's.";
      return {};
    case ID_DEVICE_DIAGNOSTICS:
      if (!features.HasDiagnostics()) return named + " has no diagnostics.";
      return {};
    case ID_DEVICE_DIMMER_LEVELS:
      if (!features.HasChannelLevels()) return named + " has no channel levels.";
      return {};
    case ID_FILE_READ:
      // Unlike writing and exporting, reading needs only a selected item; its copy may be absent
      // from the project or empty, because the read is what brings the data.
      if ((kind & (kSelFlashFile | kSelEeprom)) == 0)
        return "No file is selected: Read from device reads the file or EEPROM image selected in the device tree.";
      return {};
    case ID_FILE_WRITE:
      return fileProblem("Save to device writes");
    case ID_FILE_EXPORT:
      return fileProblem("Export File saves");
    case ID_IR_LEARN_CODES:
    case ID_IR_TEST_CODE:
    case ID_IR_PLAY_CODES:
    case ID_IR_IDENTIFY_CHANNELS: {
      if (code != kIRDeviceCode)
        return named + " is no IR device: IR codes are learned, played and tested through the IR device.";
      // Learning and testing need a selected model; playing and identifying channels need only the
      // IR device.
      const bool oneModel = id == ID_IR_LEARN_CODES || id == ID_IR_TEST_CODE;
      if (oneModel && (kind & kSelIRModel) == 0)
        return "No IR model is selected: select one of the IR device's models in the device tree first.";
      return {};
    }
    default:
      return {};
  }
}

// For code 172 and ID_FILE_READ, a flash file (kind 2) named "default.qds" is taken and one with
// another name is refused; an EEPROM image (kind 4) is taken and a model (kind 8) refused,
// whatever the name.
bool CKestruneDoc::TakesFileCommand(UINT id, int code, int kind, const char* name) {
  if (code != kIRDeviceCode) return true;
  const bool projectFile = (kind & kSelFlashFile) != 0 && (kind & kSelEeprom) == 0;
  const bool model = (kind & kSelIRModel) != 0;
  // Decided before the name is looked at, so the database file is refused its properties too.
  if (id == ID_FILE_SETTINGS) return !projectFile && !model;
  const bool oneByOne = id == ID_FILE_READ || id == ID_FILE_WRITE || id == ID_FILE_EXPORT || id == ID_FILE_REMOVE ||
                        id == ID_DEVICE_IMPORT_FILE;
  if (!oneByOne) return true;
  // The database compares on its twelve bytes, the terminator included.
  const bool database = name && std::strcmp(name, kIRDatabaseName) == 0;
  return !model && !(projectFile && !database);
}

bool CKestruneDoc::TakesFileCommand(UINT id) const {
  int code = 0, box = 0;
  m_selection.GetDevice(&code, &box);
  // Kept in a local because the pointer from GetString() must stay valid during the call below.
  const CString name = m_selection.GetNameString();
  return TakesFileCommand(id, code, m_selection.GetKind(), name.GetString());
}

void CKestruneDoc::OnUserButton(UINT id) {
  if (!m_pUserButtons) NewUserButtons();
  // An empty list is filled with the defaults before the index is worked out, so a button command
  // can act on a project that had no buttons.
  if (m_pUserButtons->GetCount() == 0) m_pUserButtons->AddDefaultButtons();
  // 32879 + n acts on button n + 1; the first id of the range acts on none.
  if (id < ID_USER_BUTTON_1 || id > ID_USER_BUTTON_10) return;
  const INT_PTR index = static_cast<INT_PTR>(id - ID_USER_BUTTON_1);
  // The id range allows for more buttons than the list may hold; an id past its end does nothing.
  if (index >= m_pUserButtons->GetCount()) return;
  CTPUserButton* button = m_pUserButtons->GetButton(index);
  if (!button) return;
  // The high bit of GetKeyState tells that Ctrl is down: the button then opens in its editor
  // instead of running its packet.
  const bool edit = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
  if (IKestruneDocHost* host = Host()) host->OnUserButton(button, edit);
}

void CKestruneDoc::OnIRCommand(UINT id) {
  int code = 0, box = 0;
  m_selection.GetDevice(&code, &box);
  // Only the IR device plays, and learning and testing work on one of its models.
  if (const CString why = WhyCommandCannotAct(id); !why.IsEmpty()) {
    AfxMessageBox(why, MB_OK | MB_ICONINFORMATION);
    return;
  }
  // For playing and identifying channels the index may belong to no model, since those commands
  // pass the check above without one.
  if (IKestruneDocHost* host = Host()) host->OnIRCommand(id, box, m_selection.GetIndex());
}
