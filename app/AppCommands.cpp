// The application's menu commands: what the document hands on for the
// selected file or device, and the commands of the application itself. Most
// of them act on the document's selection and queue work for the transfer
// queue; a command without a queue, a sender or a selected device does
// nothing, and every question and dialog ends the command when cancelled.
#include <cstring>
#include <memory>
#include <vector>

#include "app/DeviceCommandDialogs.h"
#include "app/KestruneApp.h"
#include "app/TransferNotice.h"
#include "app/dialogs/ListSearchDlg.h"
#include "app/dialogs/TPNew.h"
#include "app/dialogs/TPUserButtonPropSh.h"
#include "devicecfg/ui/Dim.h"
#include "mainwindow/pcfile/PCFile.h"
#include "pageeditor/ui/TPLCDFontSh.h"
#include "panelcontent/dmx/ui/TPDMXDimNewDataFile.h"
#include "panelcontent/ir/IRDeviceCommands.h"
#include "panelcontent/ir/TPDIRFileInfo.h"
#include "panelcontent/ir/ui/IRDeviceDialogs.h"
#include "platform/base/MessageBox.h"
#include "platform/resources/Resources.h"
#include "project/DeviceFeatures.h"
#include "project/DeviceTypeName.h"
#include "project/EditedCopies.h"
#include "project/TransferKeywords.h"

namespace {
IDeviceCommandDialogs* g_deviceDialogs = nullptr;

constexpr int kTouchPanel = 207;
constexpr int kIRDevice = 172;
constexpr int kDefaultRangeDevice = 177;
constexpr UINT kLoaderResource = 314;
constexpr DWORD kLoaderMaxLength = 0x1000000;
constexpr char kLoaderName[] = "FWLoad__HEX_";
constexpr char kTranslationFile[] = "D1TOD2__XLT_";
constexpr char kOldFormatFile[] = "YornFmt.txt";
constexpr char kOldFormatText[] = "Yorn has formatted the flash";
constexpr char kRangeReportName[] = "Kestrune FW Report.txt";
// The device-search dialog for an image: device, board and box fixed, and
// nothing to choose but OK (flag 4 has no effect of its own).
constexpr int kImageSearchFlags = kSearchDeviceFixed | 4 | kSearchHideOption1 | kSearchHideSignOn;
// File types of panel fonts and the font list.
constexpr int kFileTypeFont = 9;
constexpr int kFileTypeFontList = 10;

// The transfer queue keeps a copy of every image that waits: one longer than
// a flash file holds is refused before anything goes out (the panel's loader
// neither), with the file's own message and with no lock held, since the box
// runs the timer work that takes the transfer lock.
bool FitsFlashFile(const CFFile* image) {
  const BYTE* data = nullptr;
  const DWORD length = image ? image->GetData(&data) : 0;
  if (length == 0) return true;
  CFFile copy;
  copy.SetName("firmware");
  return copy.SetData(data, length);
}

// The Loader section: the device the device commands last named.
constexpr char kLoader[] = "Loader";

int LoaderInt(const char* entry, int defaultValue) {
  CWinApp* app = AfxGetApp();
  return app ? static_cast<int>(app->GetProfileInt(kLoader, entry, defaultValue)) : defaultValue;
}

void SetLoaderInt(const char* entry, int value) {
  if (CWinApp* app = AfxGetApp()) app->WriteProfileInt(kLoader, entry, value);
}

// The device a device-search dialog starts with: the selection's, or the
// one named last.
void PresetDevice(const CSelObj& selection, int* code, int* box) {
  if (selection.GetKind() != 0) {
    selection.GetDevice(code, box);
  } else {
    *code = LoaderInt("DeviceCode", kTouchPanel);
    *box = LoaderInt("Box", 2);
  }
}

// The device's project copies with edits that loading all its files would
// replace: those its last listing names (every one when the project holds no
// listing of it).
std::vector<CString> EditedCopiesToLoad(const CDeviceData& device, bool flashFiles) {
  std::vector<CString> names;
  if (!flashFiles) return names;
  const CFlashDirectory* listing = device.GetDirectory();
  auto listed = [listing](const CString& name) {
    if (listing->GetCount() == 0) return true;
    for (UINT i = 0; i < listing->GetCount(); ++i) {
      FLASH_DIR_ENTRY entry{};
      if (listing->GetEntry(&entry, i) && name == entry.szName) return true;
    }
    return false;
  };
  const CFFiles* files = device.GetFlashFiles();
  for (INT_PTR i = 0; i < files->GetCount(); ++i) {
    const CFFile* file = files->GetFile(i);
    if (CKestruneDoc::HoldsEdits(file) && listed(file->GetName())) names.push_back(file->GetName());
  }
  return names;
}

// Load All Files' question about the edited copies it would replace.
CString LoadAllQuestion(const std::vector<CString>& names, const CString& device) {
  const bool one = names.size() == 1;
  CString text = EditedCopiesText(names, device);
  text += one ? "\r\nLoad All Files would replace it with the device's copy.\r\n"
                "Yes: replace it.  No: load the other files and keep it.  Cancel: load nothing."
              : "\r\nLoad All Files would replace them with the device's copies.\r\n"
                "Yes: replace them.  No: load the other files and keep them.  Cancel: load nothing.";
  return text;
}

// Hands task packets to the application's packet sender.
class TaskSender : public ITaskPacketSender {
 public:
  explicit TaskSender(IBaseVarnetPacketSender* sender) : m_sender(sender) {}
  bool SendPacket(const BYTE* packet, int leadValue) override {
    BYTE buffer[kVarnetMaxPacket] = {};
    const int length = CD2Task::PacketLength(packet);
    if (length <= 0 || length > kVarnetMaxPacket) return false;
    std::memcpy(buffer, packet, static_cast<size_t>(length));
    return m_sender && m_sender->SendPacket(buffer, leadValue);
  }

 private:
  IBaseVarnetPacketSender* m_sender;
};
}  // namespace

IDeviceCommandDialogs* SetDeviceCommandDialogs(IDeviceCommandDialogs* dialogs) {
  IDeviceCommandDialogs* previous = g_deviceDialogs;
  g_deviceDialogs = dialogs;
  return previous;
}

IDeviceCommandDialogs* GetDeviceCommandDialogs() { return g_deviceDialogs; }

// ---- Application commands ------------------------------------------------------------------

void CKestruneApp::OnFileNewCommand() {
  if (m_nStartup != 0) {
    CWinApp::OnFileNew();
  } else {
    NewItem(0);
  }
}

void CKestruneApp::OnUpdateFirmwareSingleUI(CCmdUI* ui) {
  // The same command as the Device menu's Update Firmware.
  CKestruneDoc* doc = GetDocument();
  ui->Enable(doc && doc->WhyCommandCannotAct(ID_DEVICE_CODE_UPGRADE).IsEmpty());
}

void CKestruneApp::OnUpdateAlwaysEnabled(CCmdUI* ui) { ui->Enable(TRUE); }

// ---- File commands ---------------------------------------------------------------------------

bool CKestruneApp::RefusedForSelection(UINT id) {
  CKestruneDoc* doc = GetDocument();
  const CString why = doc ? doc->WhyCommandCannotAct(id) : CString();
  if (why.IsEmpty()) return false;
  AfxMessageBox(why, MB_OK | MB_ICONINFORMATION);
  return true;
}

void CKestruneApp::OnFileCommand(UINT id) {
  // A command that arrives while another runs (from a dialog's own loop, a
  // hot key) is dropped.
  if (m_bInFileCommand) return;
  // The menus grey a command that cannot act; a hot key is told why.
  if (RefusedForSelection(id)) return;
  m_bInFileCommand = true;
  switch (id) {
    case ID_FILE_READ:
      ReadSelection();
      break;
    case ID_FILE_WRITE:
      WriteSelection();
      break;
    case ID_FILE_EXPORT:
      ExportSelectedFile();
      break;
    case ID_FILE_REMOVE:
      RemoveSelectedFile();
      break;
    case ID_FILE_SETTINGS:
      FileSettings(id);
      break;
    case ID_DEVICE_DIMMER_LEVELS:
      ShowDeviceSettings(CDim::kLevels);
      break;
    case ID_DEVICE_SETTINGS:
      ShowDeviceSettings(CDim::kSettings);
      break;
    case ID_DEVICE_DIAGNOSTICS:
      ShowDeviceSettings(CDim::kDiagnostics);
      break;
    case ID_DEVICE_NETWORK_ELECTRICAL:
      ShowDeviceSettings(CDim::kNetworkElectrical);
      break;
    case ID_LCD_SETTINGS:
      OnLcdSettings();
      break;
    case ID_EDIT_DMX_SCENES:
      OnEditDMXScenes();
      break;
    default:
      break;
  }
  m_bInFileCommand = false;
}

void CKestruneApp::ReadSelection() {
  CKestruneDoc* doc = GetDocument();
  if (!doc) return;
  const CSelObj selection = *doc->GetSelection();
  const int kind = selection.GetKind();
  if ((kind & (kSelFlashFile | kSelEeprom)) == 0 || !GetTransferStack()) return;
  int code = 0, box = 0;
  selection.GetDevice(&code, &box);
  // An image before a file, as the document finds the selected file: an
  // image is read only after the dialog's OK.
  if ((kind & kSelEeprom) == 0) {
    const CString name = selection.GetNameString();
    if (CKestruneDoc::HoldsEdits(doc->GetSelectedFile(&selection))) {
      CString text;
      text.Format(
          "%s in the project has changes that are not on %s.\r\n\r\nRead it from the device and replace "
          "the changed copy?",
          name.GetString(), TransferDeviceName(code, box).GetString());
      if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES) {
        ShowStatus(TransferDeviceName(code, box) + ": nothing read; the project keeps its changed " + name +
                   ".");
        return;
      }
    }
    {
      MutexLock guard(m_linkLock);
      if (!m_pTransferStack) return;
      m_pTransferStack->RequestRead(name, code, box);
      m_pTransferStack->RequestDirectory(code, box);
    }
    NoteRead(CopiesInTransfer::FileKey(code, box, name));
    return;
  }
  CListSearchDlg dialog(GetMainFrame());
  dialog.SetDevice(code, box);
  // The image read is the one selected: its board is shown (fixed) in the dialog.
  dialog.SetBoard(selection.GetBoard());
  dialog.m_bOption1 = 1;
  dialog.m_bOption2 = 0;
  dialog.SetFlags(kImageSearchFlags);
  dialog.SetCaption("Read EEPROM Image from Device");
  if (dialog.DoModal() != IDOK) return;
  int board = dialog.GetBoard();
  if (board < 0) board = 0;
  // The device's image would replace the project's: a changed one is asked about first.
  if (CKestruneDoc::HoldsEdits(doc->FindEepromFile(code, box, board))) {
    const CString device = TransferDeviceName(code, box);
    CString image("The EEPROM image");
    if (board != 0) image.AppendFormat(" of board %d", board);
    CString text;
    text.Format(
        "%s of %s in the project has changes that are not on the device.\r\n\r\nRead the device's image "
        "and replace the changed one?",
        image.GetString(), device.GetString());
    if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES) {
      ShowStatus(device + ": nothing read; the project keeps its changed EEPROM image.");
      return;
    }
  }
  {
    MutexLock guard(m_linkLock);
    if (!m_pTransferStack || !m_pTransferStack->RequestReadEE(code, box, board)) return;
  }
  NoteRead(CopiesInTransfer::ImageKey(code, box, board));
}

void CKestruneApp::WriteSelection() {
  CKestruneDoc* doc = GetDocument();
  if (!doc) return;
  const CSelObj selection = *doc->GetSelection();
  const int kind = selection.GetKind();
  if ((kind & (kSelFlashFile | kSelEeprom)) == 0) return;
  CFFile* file = doc->GetSelectedFile(&selection);
  if (!file) return;
  int code = 0, box = 0;
  file->GetDevice(&code, &box);
  bool overwrite = false;
  bool asked = false;
  if (doc->HasFile(file)) {
    asked = true;
    CString text;
    text.Format("Over write existing data?\nFile::%s\n", file->GetName().GetString());
    text += GetDeviceTypeNameString(code, 2, box);
    const int answer = AfxMessageBox(text, MB_YESNOCANCEL);
    if (answer == IDCANCEL) return;
    overwrite = answer == IDYES;
    // A file read meanwhile (the timer work runs while the box is up) may
    // have taken the old one's place.
    file = doc->GetSelectedFile(&selection);
    if (!file) return;
  }
  if (kind & kSelEeprom) {
    CListSearchDlg dialog(GetMainFrame());
    dialog.SetDevice(code, box);
    dialog.SetBoard(file->GetBoard());
    dialog.m_bOption1 = 1;
    dialog.m_bOption2 = 0;
    dialog.SetFlags(kImageSearchFlags);
    dialog.SetCaption("Write EEPROM Image to Device");
    if (dialog.DoModal() != IDOK) return;
    // The project may have changed while the dialog was open.
    file = doc->GetSelectedFile(&selection);
    if (!file) return;
    MutexLock guard(m_linkLock);
    if (m_pTransferStack) m_pTransferStack->RequestWriteEE(file);
    return;
  }
  // The file stays marked as changed until the device has taken it: its
  // result then comes back as an unchanged copy of what was sent.
  {
    MutexLock guard(m_linkLock);
    if (!m_pTransferStack) return;
    if (!m_pTransferStack->RequestWrite(file, overwrite ? 1 : 0)) return;
    m_pTransferStack->RequestDirectory(code, box);
  }
  NoteWrite(*file);
  if (asked && !overwrite) NoteOverwriteDeclined(*file);
}

void CKestruneApp::ExportSelectedFile() {
  CKestruneDoc* doc = GetDocument();
  if (!doc) return;
  const CFFile* file = doc->GetSelectedFile(doc->GetSelection());
  if (!file) return;
  CPCFile copy;
  if (!copy.CopyFrom(file, true)) return;
  copy.Export();
}

void CKestruneApp::RemoveSelectedFile() {
  CKestruneDoc* doc = GetDocument();
  if (!doc) return;
  const CSelObj selection = *doc->GetSelection();
  int code = 0, box = 0;
  selection.GetDevice(&code, &box);
  // The menus offer the command for a flash file only (the document's command
  // update); a command that comes all the same says why nothing happens.
  if (selection.GetKind() & kSelEeprom) {
    AfxMessageBox("Nothing was deleted: the EEPROM image of " + TransferDeviceName(code, box) +
                      " is the device's settings memory, not a file, and cannot be deleted.",
                  MB_OK | MB_ICONINFORMATION);
    return;
  }
  if ((selection.GetKind() & kSelFlashFile) == 0) {
    AfxMessageBox("Nothing was deleted: no file is selected. Delete File deletes the file selected in the device "
                  "tree.",
                  MB_OK | MB_ICONINFORMATION);
    return;
  }
  const CFFile* file = doc->GetSelectedFile(&selection);
  const CString name = file ? file->GetName() : selection.GetNameString();
  if (name.IsEmpty()) return;
  CString text;
  text.Format("Delete File\r\n%s\r\nfrom device", name.GetString());
  const int fromDevice = AfxMessageBox(text, MB_YESNOCANCEL);
  if (fromDevice == IDCANCEL) return;
  if (fromDevice == IDYES) {
    MutexLock guard(m_linkLock);
    if (m_pTransferStack) m_pTransferStack->RequestDeleteByName(name, code, box);
  }
  // One question: the file, and the changes that would be lost with it.
  // Looked up again: the timer work runs while the boxes are up.
  const std::vector<CString> names = EditedCopyNames({doc->GetSelectedFile(&selection)});
  text.Format("Delete File\r\n%s\r\nfrom Kestrune", name.GetString());
  if (!names.empty()) text += "\r\n\r\n" + LossText(names, TransferDeviceName(code, box), "Deleting " + name + " from the project");
  if (AfxMessageBox(text, names.empty() ? MB_OKCANCEL : MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
    if (!names.empty()) KeptEdits(code, box, names);
    return;
  }
  doc->DeleteSelectedFile(&selection);
}

void CKestruneApp::FileSettings(UINT id) {
  CKestruneDoc* doc = GetDocument();
  if (!doc) return;
  const CSelObj selection = *doc->GetSelection();
  const CString name = selection.GetNameString();
  const bool varnet2 = m_opt.GetD2Features() != 0;
  if (name == kTranslationFile && varnet2) {
    if (IDeviceCommandDialogs* dialogs = GetDeviceCommandDialogs())
      dialogs->EditTranslation(GetMainFrame(), selection, id);
    return;
  }
  if (!name.IsEmpty()) {
    CFFile* file = doc->GetSelectedFile(&selection);
    if (file && (file->GetFileType() == kFileTypeFont || file->GetFileType() == kFileTypeFontList)) {
      CTPLCDFontSet::ManageFonts(file);
      return;
    }
  }
  if (varnet2) {
    if (IDeviceCommandDialogs* dialogs = GetDeviceCommandDialogs())
      dialogs->EditPassFilters(GetMainFrame(), selection, id);
    return;
  }
  ShowDeviceSettings(CDim::kNetworkElectrical);
}

void CKestruneApp::ShowDeviceSettings(int kind) {
  CKestruneDoc* doc = GetDocument();
  if (!doc) return;
  int code = 0, box = 0;
  doc->GetSelection()->GetDevice(&code, &box);
  // While the sheet is open the controller takes the received packets.
  if (!m_pSettingsController) m_pSettingsController = std::make_unique<CDim>(doc);
  if (auto* settings = dynamic_cast<CDim*>(m_pSettingsController.get())) settings->ShowSettings(code, box, kind);
  m_pSettingsController.reset();
}

// ---- Device commands -------------------------------------------------------------------------

void CKestruneApp::OnDeviceCommand(UINT id) {
  CKestruneDoc* doc = GetDocument();
  if (!doc || RefusedForSelection(id)) return;
  const CSelObj selection = *doc->GetSelection();
  int code = 0, box = 0;
  selection.GetDevice(&code, &box);
  switch (id) {
    case ID_DEVICE_READ_DIRECTORY:
      ReadDeviceIntoProject();
      break;
    case ID_DEVICE_CODE_UPGRADE:
      OnUpdateFirmwareSingle();
      break;
    case ID_DEVICE_IMPORT_FILE:
      ImportPcFile(code, box, "");
      break;
    case ID_DEVICE_RESET: {
      BYTE reset[kVarnetMaxPacket] = {0xAC,
                                      0x02,
                                      0x80,
                                      0xD1,
                                      0x00,
                                      0x01,
                                      static_cast<BYTE>(code),
                                      static_cast<BYTE>((box >> 8) & 0xFF),
                                      static_cast<BYTE>(box & 0xFF),
                                      0x00};
      // Without the link lock, as every send of this thread (see GetSender).
      IBaseVarnetPacketSender* sender = GetSender();
      const bool sent = sender && sender->SendPacket(reset, 0);
      const CString device = TransferDeviceName(code, box);
      const CString line = LineProblem();
      if (sent && line.IsEmpty()) {
        ShowStatus("Sent the reset to " + device + ".");
      } else {
        const CString why = line.IsEmpty() ? CString("there is no connection to the network") : line;
        ShowStatus("The reset was not sent to " + device + ".");
        AfxMessageBox("The reset was not sent to " + device + ": " + why + ".", MB_OK | MB_ICONEXCLAMATION);
      }
      break;
    }
    case ID_DEVICE_READ_ALL:
    case ID_DEVICE_WRITE_ALL:
      ReadOrWriteAllFiles(id);
      break;
    case ID_DEVICE_FORMAT_FLASH:
      FormatFlash();
      break;
    case ID_DEVICE_COMMS_SETTINGS:
      if (IDeviceCommandDialogs* dialogs = GetDeviceCommandDialogs())
        dialogs->EditPassFilters(GetMainFrame(), selection, id);
      break;
    case ID_DEVICE_TRANSLATION:
      if (IDeviceCommandDialogs* dialogs = GetDeviceCommandDialogs())
        dialogs->EditTranslation(GetMainFrame(), selection, id);
      break;
    case ID_DEVICE_ADD:
      NewItem(1);
      break;
    case ID_DEVICE_REMOVE:
      RemoveDevice();
      break;
    case ID_DEVICE_SCREEN_CAPTURE: {
      if (code != kTouchPanel) break;
      MutexLock guard(m_linkLock);
      if (m_pTransferStack) m_pTransferStack->RequestScreenDump(kTouchPanel, box);
      break;
    }
    case ID_DEVICE_SERIAL_NUMBER:
      RunSerialNumberDialog();
      break;
    default:
      // Search, Format drive and the device menu's Export File have no action.
      break;
  }
}

bool CKestruneApp::FileEmptyImage(int code, int box) {
  CKestruneDoc* doc = GetDocument();
  if (!doc || doc->FindDevice(code, box)) return false;
  auto image = std::make_unique<CFFile>();
  image->SetName(kKeywordReadEE);
  image->SetDevice(code, box);
  if (!doc->AddFile(image.get(), true)) return false;
  image.release();
  return true;
}

void CKestruneApp::ReadDeviceIntoProject() {
  CKestruneDoc* doc = GetDocument();
  if (!doc) return;
  int code = 0, box = 0;
  PresetDevice(*doc->GetSelection(), &code, &box);
  CListSearchDlg dialog(GetMainFrame());
  dialog.SetDevice(code, box);
  dialog.m_bOption1 = LoaderInt("ReadEECfg", 1) != 0 ? 1 : 0;
  dialog.m_bOption2 = LoaderInt("LoadFileData", 1) != 0 ? 1 : 0;
  dialog.SetFlags(kSearchHideSignOn);
  if (dialog.DoModal() != IDOK) return;
  if (!dialog.GetDevice(&code, &box)) return;
  bool readImage = dialog.m_bOption1 != 0;
  bool keptImage = false;
  CD2FTransferStack* stack = GetTransferStack();
  if (readImage && stack && CKestruneDoc::HoldsEdits(doc->FindEepromFile(code, box, 0))) {
    // "Load EE Config" is the device search's own setting, kept from one
    // search to the next: it is no answer about the project's changes.
    const bool listing = stack->HasFlashDirectory(code);
    const CString device = TransferDeviceName(code, box);
    CString text;
    text.Format("The EEPROM image of %s in the project has changes that are not on the device.\r\n\r\n",
                device.GetString());
    text += listing ? "Read From Device would replace it with the device's image.\r\n"
                      "Yes: replace it.  No: read the file list and keep it.  Cancel: read nothing."
                    : "Read the device's image and replace the changed one?";
    const int answer = AfxMessageBox(text, (listing ? MB_YESNOCANCEL : MB_YESNO) | MB_ICONQUESTION);
    if (answer == IDCANCEL || (answer == IDNO && !listing)) {
      ShowStatus(device + ": nothing read; the project keeps its changed EEPROM image.");
      return;
    }
    if (answer == IDNO) {
      readImage = false;
      keptImage = true;
    }
  }
  bool imageAsked = false;
  {
    MutexLock guard(m_linkLock);
    if (m_pTransferStack) {
      SetLoaderInt("DeviceCode", code);
      SetLoaderInt("Box", box);
      SetLoaderInt("ReadEECfg", dialog.m_bOption1);
      SetLoaderInt("LoadFileData", dialog.m_bOption2);
      if (m_pTransferStack->HasFlashDirectory(code)) m_pTransferStack->RequestDirectory(code, box);
      if (readImage) imageAsked = m_pTransferStack->RequestReadEE(code, box, 0);
    }
  }
  if (imageAsked) NoteRead(CopiesInTransfer::ImageKey(code, box, 0));
  if (keptImage) KeptEditedCopies(code, box, {CString("EEPROM image")});
  FileEmptyImage(code, box);
}

void CKestruneApp::ReadOrWriteAllFiles(UINT id) {
  CKestruneDoc* doc = GetDocument();
  if (!doc || !GetTransferStack()) return;
  int code = 0, box = 0;
  doc->GetSelection()->GetDevice(&code, &box);
  CDeviceData* device = doc->FindDevice(code, box);
  if (!device) return;
  CDeviceFeatures features;
  features.SetDevice(code, box);
  const bool flashFiles = features.HasFlashFiles();
  if (id == ID_DEVICE_WRITE_ALL) {
    // Whatever its type, the device may hold any of the project's files
    // already (a dimmer keeps those the settings dialogs made): the question
    // comes whenever there is a file to write, and without one the command
    // was refused before (WhyCommandCannotAct).
    CString text;
    text.Format("Over write existing data?\nDevice::%s", GetDeviceTypeNameString(code, 2, box).GetString());
    const int answer = AfxMessageBox(text, MB_YESNOCANCEL);
    if (answer == IDCANCEL) return;
    const bool overwrite = answer == IDYES;
    // The device may have gone while the question was open.
    device = doc->FindDevice(code, box);
    if (!device) return;
    std::vector<const CFFile*> written;
    {
      MutexLock guard(m_linkLock);
      if (!m_pTransferStack) return;
      CFFiles* files = device->GetFlashFiles();
      for (INT_PTR i = 0; i < files->GetCount(); ++i) {
        const CFFile* file = files->GetFile(i);
        if (file && file->GetDataLength() > 0 && m_pTransferStack->RequestWrite(file, overwrite ? 1 : 0))
          written.push_back(file);
      }
      if (flashFiles) m_pTransferStack->RequestDirectory(code, box);
    }
    for (const CFFile* file : written) {
      NoteWrite(*file);
      if (!overwrite) NoteOverwriteDeclined(*file);
    }
    return;
  }
  // Copies with edits the device lacks are asked about once, before anything
  // starts: the device's files would replace them.
  const std::vector<CString> edited = EditedCopiesToLoad(*device, flashFiles);
  const bool imageEdited = CKestruneDoc::HoldsEdits(device->FindEepromFile(0));
  bool replace = true;
  if (!edited.empty() || imageEdited) {
    std::vector<CString> names = edited;
    if (imageEdited) names.push_back("EEPROM image");
    const int answer = AfxMessageBox(LoadAllQuestion(names, TransferDeviceName(code, box)),
                                     MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return;
    replace = answer == IDYES;
    // The device may have gone while the question was open.
    device = doc->FindDevice(code, box);
    if (!device) return;
  }
  bool imageAsked = false;
  {
    MutexLock guard(m_linkLock);
    if (!m_pTransferStack) return;
    if ((replace || !imageEdited) && m_pTransferStack->RequestReadEE(code, box, 0))
      imageAsked = true;
    if (flashFiles) {
      // The document reads every listed file when the listing arrives, but
      // an edited copy only when the user let it go here.
      device->SetLoadAll(true, replace ? edited : std::vector<CString>{});
      m_pTransferStack->RequestDirectory(code, box);
    }
  }
  if (imageAsked) NoteRead(CopiesInTransfer::ImageKey(code, box, 0));
  if (!replace && imageEdited) KeptEditedCopies(code, box, {CString("EEPROM image")});
}

void CKestruneApp::FormatFlash() {
  CKestruneDoc* doc = GetDocument();
  if (!doc) return;
  int code = 0, box = 0;
  PresetDevice(*doc->GetSelection(), &code, &box);
  CListSearchDlg dialog(GetMainFrame());
  dialog.SetDevice(code, box);
  dialog.SetFlags(kSearchRelabelOldFormat | kSearchHideSignOn);
  if (dialog.DoModal() != IDOK) return;
  if (!dialog.GetDevice(&code, &box)) return;
  SetLoaderInt("DeviceCode", code);
  SetLoaderInt("Box", box);
  if (!GetTransferStack() || AfxMessageBox("Erase all data?", MB_OKCANCEL) != IDOK) return;
  if (dialog.m_bOption1) {
    // Devices with the old file system format themselves when this file arrives.
    CFFile marker;
    marker.SetDevice(code, box);
    marker.SetName(kOldFormatFile);
    marker.SetData(reinterpret_cast<const BYTE*>(kOldFormatText), static_cast<DWORD>(std::strlen(kOldFormatText)));
    MutexLock guard(m_linkLock);
    if (m_pTransferStack) m_pTransferStack->RequestWrite(&marker, 0);
    return;
  }
  MutexLock guard(m_linkLock);
  if (m_pTransferStack) m_pTransferStack->RequestFormat(code, box);
}

void CKestruneApp::KeptEdits(int code, int box, const std::vector<CString>& names) {
  CString kept;
  for (const CString& name : names) kept += (kept.IsEmpty() ? "" : ", ") + name;
  ShowStatus(TransferDeviceName(code, box) + ": nothing done; the project keeps its changed " + kept + ".");
}

bool CKestruneApp::MayLoseEdits(int code, int box, const std::vector<const CFFile*>& copies,
                                const CString& action) {
  const std::vector<CString> names = EditedCopyNames(copies);
  if (names.empty()) return true;
  CString text = LossText(names, TransferDeviceName(code, box), action) + "\r\n";
  text += names.size() == 1 ? "Yes: go on and lose them.  No: keep the changed file."
                            : "Yes: go on and lose them.  No: keep the changed files.";
  if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES) return true;
  KeptEdits(code, box, names);
  return false;
}

void CKestruneApp::RemoveDevice() {
  CKestruneDoc* doc = GetDocument();
  if (!doc) return;
  int code = 0, box = 0;
  doc->GetSelection()->GetDevice(&code, &box);
  const CDeviceData* device = doc->FindDevice(code, box);
  if (!device) return;
  std::vector<const CFFile*> copies;
  for (int board = 0; board <= 4; ++board) copies.push_back(device->FindEepromFile(board));
  const CFFiles* files = device->GetFlashFiles();
  for (INT_PTR i = 0; i < files->GetCount(); ++i) copies.push_back(files->GetFile(i));
  // One question: what is deleted, and the changes that would be lost with it.
  const std::vector<CString> names = EditedCopyNames(copies);
  CString text;
  text.Format("Delete\r\n%s\r\nfrom the project?", GetDeviceTypeNameString(code, 1, box).GetString());
  if (!names.empty())
    text += "\r\n\r\n" + LossText(names, TransferDeviceName(code, box), "Deleting the device from the project");
  if (AfxMessageBox(text, names.empty() ? MB_YESNO : MB_YESNO | MB_ICONQUESTION) != IDYES) {
    if (!names.empty()) KeptEdits(code, box, names);
    return;
  }
  // The project may have changed while the question was open.
  if (doc->FindDevice(code, box)) doc->DeleteDevice(code, box);
}

void CKestruneApp::RunSerialNumberDialog() {
  CKestruneDoc* doc = GetDocument();
  IDeviceCommandDialogs* dialogs = GetDeviceCommandDialogs();
  if (!doc || !dialogs || m_pSerialNumberDlg) return;
  int code = 0, box = 0;
  doc->GetSelection()->GetDevice(&code, &box);
  m_pSerialNumberDlg = dialogs->CreateSerialNumberDialog(GetMainFrame(), code, box);
  if (m_pSerialNumberDlg) dialogs->RunSerialNumberDialog(m_pSerialNumberDlg.get());
  m_pSerialNumberDlg.reset();
}

void CKestruneApp::OnTemporaryPassFilter() {
  CKestruneDoc* doc = GetDocument();
  if (!doc) return;
  if (IDeviceCommandDialogs* dialogs = GetDeviceCommandDialogs())
    dialogs->RunTemporaryPassFilter(GetMainFrame(), *doc->GetSelection());
}

// ---- New items -------------------------------------------------------------------------------

void CKestruneApp::NewItem(int mode) {
  CKestruneDoc* doc = GetDocument();
  if (!doc) return;
  int code = 0, box = 0;
  doc->GetSelection()->GetDevice(&code, &box);
  CTPNew dialog(GetMainFrame());
  dialog.SetDevice(code, box);
  dialog.m_nMode = mode;
  if (dialog.DoModal() != IDOK) return;
  const int row = dialog.GetSelectedRow();
  if (row < 0 || row >= CTPNew::kRowCount) return;
  switch (row) {
    case CTPNew::kRowProject:
      CWinApp::OnFileNew();
      return;
    case CTPNew::kRowPage:
      // The main view makes the page.
      doc->UpdateAllViews(nullptr, kHintNewPage, nullptr);
      return;
    case CTPNew::kRowPcBitmap:
      ImportPcFile(code, box, "bmp");
      return;
    case CTPNew::kRowPcFont:
      ImportPcFile(code, box, "fnt");
      return;
    case CTPNew::kRowDmxDimmer:
      NewDimmerDataFile(code, box, GetMainFrame());
      return;
    default:
      break;
  }
  const NewItemRow& chosen = CTPNew::Row(row);
  if (chosen.deviceRow) AddDevice(chosen.deviceCode);
}

void CKestruneApp::AddDevice(int deviceCode) {
  CKestruneDoc* doc = GetDocument();
  if (!doc) return;
  int box = 1;
  while (box < 65535 && doc->FindDevice(deviceCode, box)) ++box;
  CListSearchDlg dialog(GetMainFrame());
  if (!dialog.SetDevice(deviceCode, box)) return;
  dialog.m_bOption1 = LoaderInt("ReadEECfg", 1) != 0 ? 1 : 0;
  dialog.SetFlags(kSearchHideOption1);
  // A device that signs on while the dialog is open names itself in it.
  SetOpenDialog(&dialog);
  const INT_PTR result = dialog.DoModal();
  SetOpenDialog(nullptr);
  if (result != IDOK) return;
  int code = 0;
  if (!dialog.GetDevice(&code, &box)) return;
  SetLoaderInt("DeviceCode", code);
  SetLoaderInt("Box", box);
  SetLoaderInt("ReadEECfg", dialog.m_bOption1);
  if (!FileEmptyImage(code, box)) return;
  if (code == kIRDevice) {
    if (CDeviceData* device = doc->FindDevice(code, box)) {
      CTPDIRFileInfo files;
      files.CreateFiles(device->GetDeviceInfo());
    }
  }
}

void CKestruneApp::ImportPcFile(int deviceCode, int box, const char* extension) {
  CKestruneDoc* doc = GetDocument();
  if (!doc) return;
  CPCFile pcFile;
  if (const CDeviceData* device = doc->FindDevice(deviceCode, box)) {
    pcFile.SetDeviceInfo(device->GetDeviceInfo());
  } else {
    pcFile.SetDevice(deviceCode, box);
  }
  if (extension && *extension) pcFile.SetLoadExt(extension);
  if (!pcFile.LoadFromDisk()) return;
  auto file = std::make_unique<CFFile>();
  if (!file->CopyFrom(&pcFile, true)) return;
  file->SetModified(true);
  // The imported file takes the place of the project's copy of that name.
  int code = 0, target = 0;
  file->GetDevice(&code, &target);
  const CFFile* older = nullptr;
  if (const CDeviceData* device = doc->FindDevice(code, target)) {
    int index = -1;
    if (device->GetFlashFiles()->FindByName(file->GetName(), &index))
      older = device->GetFlashFiles()->GetFile(index);
  }
  if (!MayLoseEdits(code, target, {older}, "Importing it over the project's copy")) return;
  if (doc->AddFile(file.get(), true)) file.release();
}

// ---- Firmware --------------------------------------------------------------------------------

bool CKestruneApp::LoadFirmwareHelper(CFFile* file) {
  if (!file) return false;
  CString name;
  name.Format("#%d", kLoaderResource);
  HRSRC found = FindResource(nullptr, name, "BinaryData");
  if (!found) return false;
  HGLOBAL loaded = LoadResource(nullptr, found);
  const auto* bytes = static_cast<const BYTE*>(LockResource(loaded));
  const DWORD size = SizeofResource(nullptr, found);
  if (!bytes || size == 0) return false;
  file->SetMaxLength(kLoaderMaxLength);
  if (!file->SetData(bytes, size)) return false;
  file->SetName(kLoaderName);
  return true;
}

void CKestruneApp::OnUpdateFirmwareSingle() {
  CKestruneDoc* doc = GetDocument();
  IDeviceCommandDialogs* dialogs = GetDeviceCommandDialogs();
  if (!doc || !dialogs) return;
  const CSelObj selection = *doc->GetSelection();
  int selectedCode = 0, selectedBox = 0;
  selection.GetDevice(&selectedCode, &selectedBox);
  CDeviceData* device = doc->FindDevice(selectedCode, selectedBox);
  if (!device) return;
  int code = 0, box = 0;
  PresetDevice(selection, &code, &box);
  const CDeviceInfo identity = device->GetDeviceInfo();
  std::unique_ptr<CPCFile> firmware = dialogs->RunFirmwareSingle(GetMainFrame(), code, box, identity);
  if (!firmware) return;
  // Nothing goes out, the panel's loader neither, without an image meant for the device.
  int targetCode = 0, targetBox = 0;
  firmware->GetDevice(&targetCode, &targetBox);
  if (!CheckFirmwareImage(firmware->GetFlashFile(), targetCode, TransferDeviceName(targetCode, targetBox),
                          firmware->GetText()) ||
      !FitsFlashFile(firmware->GetFlashFile()))
    return;
  MutexLock guard(m_linkLock);
  if (!m_pTransferStack) return;
  if (identity.m_nDeviceCode == kTouchPanel) {
    // A panel takes its loader first; the queue keeps its own copy.
    CFFile loader;
    loader.SetDeviceInfo(identity);
    if (LoadFirmwareHelper(&loader)) m_pTransferStack->RequestFirmwareWrite(&loader, false);
  }
  m_pTransferStack->RequestFirmwareWrite(firmware->GetFlashFile(), (firmware->GetFirmwareOptions() & 1) != 0);
}

void CKestruneApp::OnUpdateFirmwareRange() {
  IDeviceCommandDialogs* dialogs = GetDeviceCommandDialogs();
  if (!dialogs) return;
  FirmwareRangeRequest request;
  request.firstBox = COpt::GetBMin();
  request.lastBox = COpt::GetBMax();
  request.deviceCode = COpt::GetDCode();
  if (request.deviceCode == 0) request.deviceCode = kDefaultRangeDevice;
  request.forceVarnet1 = COpt::GetSearchForceD1();
  request.retries = COpt::GetSearchRetries();
  CPCFile file;
  file.SetFileKind(kPCFileFirmware);
  file.SetDevice(request.deviceCode, 1);
  file.SetBoard(0);
  const CString lastFile = COpt::GetLastFWFile(request.deviceCode, 0);
  file.SetText(lastFile, lastFile.GetLength());
  if (file.GetName().IsEmpty()) file.SetName("Firmware.qwf");
  request.file = &file;
  request.reportFile = COpt::GetReportFile();
  request.reportFlags = COpt::GetReportFlags();
  if (!dialogs->RunFirmwareRange(GetMainFrame(), &request)) return;
  CString target;
  target.Format("%s boxes %d to %d", GetDeviceTypeNameString(request.deviceCode, 1, 0).GetString(), request.firstBox,
                request.lastBox);
  const bool sendable =
      CheckFirmwareImage(&file, request.deviceCode, target, file.GetText()) && FitsFlashFile(&file);
  COpt::SetBMin(request.firstBox);
  COpt::SetBMax(request.lastBox);
  COpt::SetDCode(request.deviceCode);
  COpt::SetSearchForceD1(request.forceVarnet1);
  COpt::SetSearchRetries(request.retries);
  COpt::SetLastFWFile(file.GetText(), request.deviceCode, 0);
  COpt::SetReportFile(request.reportFile);
  COpt::SetReportFlags(request.reportFlags);
  if (!sendable) return;
  // The report goes where the user asked for it, else beside the packet log.
  CString report = request.reportFile;
  if (report.IsEmpty()) {
    report = COptKRN::GetLogFilePath();
    if (!report.IsEmpty() && report[report.GetLength() - 1] != '/') report += "/";
    report += kRangeReportName;
  }
  MutexLock guard(m_linkLock);
  if (m_pTransferStack)
    m_pTransferStack->RequestFirmwareRange(&file, request.firstBox, request.lastBox, 1, report, false);
}

// ---- User buttons and the IR device --------------------------------------------------------

void CKestruneApp::OnUserButton(CTPUserButton* button, bool edit) {
  if (!button) return;
  if (edit) {
    CTPUserButtonPropSh sheet(button, GetDocument(), GetMainFrame());
    sheet.DoModal();
    return;
  }
  // Without the link lock, as every send of this thread (see GetSender).
  if (!GetSender()) return;
  TaskSender sender(GetSender());
  button->Run(&sender);
}

void CKestruneApp::OnIRCommand(UINT id, int box, int index) {
  CWnd* parent = GetMainFrame();
  switch (id) {
    case ID_IR_LEARN_CODES:
      LearnIRCodes(kIRDevice, box, index, parent);
      break;
    case ID_IR_PLAY_CODES:
      PlayIRCodes(kIRDevice, box, parent);
      break;
    case ID_IR_TEST_CODE:
      TestIRCode(kIRDevice, box, index, parent);
      break;
    case ID_IR_IDENTIFY_CHANNELS: {
      const CString device = TransferDeviceName(kIRDevice, box);
      if (IdentifyIRChannels(kIRDevice, box) && LineProblem().IsEmpty()) {
        ShowStatus("Told " + device + " to show its output channels.");
      } else {
        const CString line = LineProblem();
        ShowStatus("The channel command was not sent to " + device + ".");
        AfxMessageBox("The channel command was not sent to " + device + ": " +
                          (line.IsEmpty() ? CString("there is no connection to the network") : line) + ".",
                      MB_OK | MB_ICONEXCLAMATION);
      }
      break;
    }
    default:
      break;
  }
}
