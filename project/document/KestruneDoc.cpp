#include "project/document/KestruneDoc.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/base/File.h"
#include "platform/base/MessageBox.h"
#include "platform/controls/Controls.h"
#include "platform/framework/FrameWnd.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/framework/FrameworkStrings.h"
#include "platform/framework/WinApp.h"
#include "project/EditedCopies.h"
#include "project/MappedFileBytes.h"
#include "project/TransferKeywords.h"
#include "project/document/PacketSlots.h"
#include "project/document/ProjectFile.h"
#include "resources/CommandIds.h"

IMPLEMENT_DYNCREATE(CKestruneDoc, CDocument)

BEGIN_MESSAGE_MAP(CKestruneDoc, CDocument)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_MESSAGES, &CKestruneDoc::OnUpdateMessages)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_PROGRESS, &CKestruneDoc::OnUpdateProgress)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_MOUSEPOS, &CKestruneDoc::OnUpdateMousePosition)
  ON_COMMAND_RANGE(ID_FILE_READ, ID_DEVICE_NETWORK_ELECTRICAL, &CKestruneDoc::OnFileCommand)
  ON_COMMAND_RANGE(ID_LCD_SETTINGS, ID_EDIT_DMX_SCENES, &CKestruneDoc::OnFileCommand)
  ON_COMMAND_RANGE(ID_DEVICE_READ_DIRECTORY, ID_DEVICE_REMOVE, &CKestruneDoc::OnDeviceCommand)
  ON_COMMAND_RANGE(ID_DEVICE_SCREEN_CAPTURE, ID_DEVICE_SCREEN_CAPTURE, &CKestruneDoc::OnDeviceCommand)
  ON_COMMAND_RANGE(ID_DEVICE_SERIAL_NUMBER, ID_DEVICE_SERIAL_NUMBER, &CKestruneDoc::OnDeviceCommand)
  ON_UPDATE_COMMAND_UI(ID_FILE_REMOVE, &CKestruneDoc::OnUpdateRemoveFile)
  ON_UPDATE_COMMAND_UI_RANGE(ID_FILE_READ, ID_FILE_WRITE, &CKestruneDoc::OnUpdateSelectionCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_FILE_EXPORT, ID_FILE_EXPORT, &CKestruneDoc::OnUpdateSelectionCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_FILE_SETTINGS, ID_FILE_SETTINGS, &CKestruneDoc::OnUpdateSelectionCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_DEVICE_DIMMER_LEVELS, ID_DEVICE_NETWORK_ELECTRICAL,
                             &CKestruneDoc::OnUpdateSelectionCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_DEVICE_CODE_UPGRADE, ID_DEVICE_READ_ALL, &CKestruneDoc::OnUpdateSelectionCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_DEVICE_COMMS_SETTINGS, ID_DEVICE_COMMS_SETTINGS,
                             &CKestruneDoc::OnUpdateSelectionCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_DEVICE_TRANSLATION, ID_DEVICE_TRANSLATION, &CKestruneDoc::OnUpdateSelectionCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_DEVICE_WRITE_ALL, ID_DEVICE_REMOVE, &CKestruneDoc::OnUpdateSelectionCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_DEVICE_SCREEN_CAPTURE, ID_DEVICE_SCREEN_CAPTURE,
                             &CKestruneDoc::OnUpdateSelectionCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_LCD_SETTINGS, ID_EDIT_DMX_SCENES, &CKestruneDoc::OnUpdateSelectionCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_DEVICE_SERIAL_NUMBER, ID_DEVICE_SERIAL_NUMBER, &CKestruneDoc::OnUpdateSelectionCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_IR_LEARN_CODES, ID_IR_IDENTIFY_CHANNELS, &CKestruneDoc::OnUpdateSelectionCommand)
  ON_COMMAND(ID_TEMPORARY_PASS_FILTER, &CKestruneDoc::OnTemporaryPassFilter)
  ON_UPDATE_COMMAND_UI(ID_TEMPORARY_PASS_FILTER, &CKestruneDoc::OnUpdateTemporaryPassFilter)
  ON_COMMAND_RANGE(ID_USER_BUTTONS_FIRST, ID_USER_BUTTONS_LAST, &CKestruneDoc::OnUserButton)
  ON_COMMAND_RANGE(ID_IR_LEARN_CODES, ID_IR_IDENTIFY_CHANNELS, &CKestruneDoc::OnIRCommand)
END_MESSAGE_MAP()

CKestruneDoc::CKestruneDoc() = default;
CKestruneDoc::~CKestruneDoc() = default;

IKestruneDocHost* CKestruneDoc::Host() const { return dynamic_cast<IKestruneDocHost*>(AfxGetApp()); }

void CKestruneDoc::NewUserButtons() {
  // An empty list: the button commands fill it with ten buttons when they need them.
  m_pUserButtons = std::make_unique<CTPUserButtons>();
}

// ---- Framework overrides ----------------------------------------------------------

namespace {

// Files that a project saved by earlier versions may hold under a transfer
// keyword (a firmware update's image was filed as "firmware"): none is a
// file of its device, and written back it would start that transfer again,
// so they are left out. What was left out, one "NAME of DEVICE" each.
std::vector<CString> DropKeywordFiles(CDeviceDataCol& devices) {
  std::vector<CString> dropped;
  for (INT_PTR d = 0; d < devices.GetCount(); ++d) {
    CDeviceData* device = devices.GetDevice(d);
    int code = 0, box = 0;
    device->GetDevice(&code, &box);
    CFFiles* files = device->GetFlashFiles();
    for (INT_PTR i = 0; i < files->GetCount();) {
      const CString name = files->GetFile(i)->GetName();
      if (!IsTransferKeyword(name)) {
        ++i;
        continue;
      }
      delete files->RemoveAt(i);
      dropped.push_back(name + " of " + MessageDeviceName(code, box));
    }
  }
  return dropped;
}

// One box for them all; project: the project file's name, when known.
void TellDroppedFiles(const std::vector<CString>& dropped, const CString& project = CString()) {
  if (dropped.empty()) return;
  CString text = project.IsEmpty() ? CString("The project") : project;
  text += dropped.size() == 1 ? " held a file that is no device's file; it was left out:\r\n"
                              : " held files that are no device's files; they were left out:\r\n";
  for (const CString& file : dropped) text += file + "\r\n";
  text +=
      "\r\nA file of such a name is what a firmware update or another transfer left behind. Written to the device "
      "it would start that transfer again, so Kestrune never writes it. Save the project to keep it without it.";
  AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
}

}  // namespace

void CKestruneDoc::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    WriteProjectFile(ar, m_devices, m_pUserButtons.get());
    return;
  }
  // The framework's own read path: the document was emptied before.
  CDeviceDataCol devices;
  auto buttons = std::make_unique<CTPUserButtons>();
  if (ReadProjectFile(ar, devices, buttons.get()) != ProjectReadResult::kRead)
    throw CArchiveException(CArchiveException::none, "", "");
  const std::vector<CString> dropped = DropKeywordFiles(devices);
  while (devices.GetCount() > 0) m_devices.Add(devices.RemoveAt(0));
  m_pUserButtons = std::move(buttons);
  TellDroppedFiles(dropped);
}

void CKestruneDoc::SetModifiedFlag(BOOL modified) {
  // Views see the previous value while they handle the hint.
  UpdateAllViews(nullptr, kHintModified, nullptr);
  CDocument::SetModifiedFlag(modified);
}

void CKestruneDoc::DeleteContents() {
  // The selection named something of the project that goes: nothing is
  // selected until a view selects something of the next one.
  const CSelObj none;
  m_selection.Copy(&none);
  m_devices.RemoveAll();
  m_readBytes.reset();
  NewUserButtons();
  UpdateAllViews(nullptr, kHintRefresh, nullptr);
}

BOOL CKestruneDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  NewUserButtons();
  m_newProject.clear();
  try {
    CMemFile file;
    CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
    Serialize(ar);
    ar.Close();
    m_newProject = file.Detach();
  } catch (const CException&) {
    // Without it a change to a new project is asked about as before.
  }
  CSelObj empty;
  if (m_selection.Copy(&empty)) UpdateAllViews(nullptr, kHintSelection, nullptr);
  return TRUE;
}

BOOL CKestruneDoc::OnOpenDocument(const char* path) {
  CFile file;
  CFileException fe;
  // No lock: another instance's save replaces the file whole and never writes into it.
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone, &fe)) {
    ReportSaveLoadException(path, &fe, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    return FALSE;
  }
  const FileIdentity opened = FileIdentity::OfDescriptor(file.GetDescriptor());
  CDeviceDataCol devices;
  auto buttons = std::make_unique<CTPUserButtons>();
  // The files' data are taken where they lie in the mapped file, not copied.
  std::shared_ptr<MappedFileBytes> bytes;
  try {
    CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
    if (ULONGLONG length = file.GetLength(); length > 0 && length <= SIZE_MAX) {
      bytes = MappedFileBytes::Map(file.GetDescriptor(), static_cast<std::size_t>(length));
      if (bytes) ar.SetInPlaceView(bytes->data(), bytes->size(), bytes);
    }
    if (ReadProjectFile(ar, devices, buttons.get()) != ProjectReadResult::kRead) {
      // The user was told already; nothing else is said.
      file.Abort();
      return FALSE;
    }
    ar.Close();
  } catch (const CException& e) {
    file.Abort();
    ReportSaveLoadException(path, &e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    return FALSE;
  }
  const std::vector<CString> dropped = DropKeywordFiles(devices);
  DeleteContents();
  // Files read from the bytes keep them; once idle the program makes them its own.
  if (bytes && bytes.use_count() > 1) m_readBytes = std::move(bytes);
  bytes.reset();
  // Taken from the end, so that no device moves up the list for each one taken.
  std::vector<CDeviceData*> read(static_cast<size_t>(devices.GetCount()));
  for (INT_PTR i = devices.GetCount() - 1; i >= 0; --i) read[static_cast<size_t>(i)] = devices.RemoveAt(i);
  for (CDeviceData* device : read)
    if (!m_devices.Add(device)) delete device;
  m_pUserButtons = std::move(buttons);
  SetDiskFile(path, opened);
  CDocument::SetModifiedFlag(FALSE);
  // Saves of this project killed before their rename left their temporaries.
  RemoveStaleTemporaries(path);
  UpdateAllViews(nullptr, kHintRefresh, nullptr);
  if (CWnd* main = AfxGetMainWnd()) {
    if (main->m_hWnd) main->ShowWindow(SW_SHOW);
  }
  if (!dropped.empty()) {
    // The project is no longer what the file holds.
    SetModifiedFlag(TRUE);
    const CString opened(path);
    TellDroppedFiles(dropped, opened.Mid(opened.ReverseFind('/') + 1));
  }
  return TRUE;
}

bool CKestruneDoc::KeepReadBytesPrivately() {
  if (!m_readBytes) return false;
  m_readBytes->KeepPrivately();
  m_readBytes.reset();
  return true;
}

namespace {

// A file that compares what is written to it with another file's bytes, in
// order, instead of storing them.
class CCompareFile : public CFile {
 public:
  explicit CCompareFile(CFile& against) : m_against(against) {}

  void Write(const void* buffer, UINT count) override {
    if (m_differs || count == 0) return;
    m_read.resize(count);
    UINT got = 0;
    while (got < count) {
      const UINT n = m_against.Read(m_read.data() + got, count - got);
      if (n == 0) break;
      got += n;
    }
    m_differs = got != count || std::memcmp(m_read.data(), buffer, count) != 0;
  }
  void Flush() override {}
  void Close() override {}
  void Abort() override {}
  // Whether everything written matched, and the other file holds nothing more.
  bool Same() {
    BYTE more = 0;
    return !m_differs && m_against.Read(&more, 1) == 0;
  }

 private:
  CFile& m_against;
  std::vector<BYTE> m_read;
  bool m_differs = false;
};

}  // namespace

bool CKestruneDoc::DiffersFromSaved() {
  try {
    CMemFile newProject(m_newProject);
    CFile disk;
    CFile* against = &newProject;
    if (!GetPathName().IsEmpty()) {
      // Only the file as it was opened or saved here: another program's save is no measure.
      if (DiskPath() != GetPathName() || !DiskFile().exists || FileIdentity::OfPath(DiskPath()) != DiskFile())
        return true;
      if (!disk.Open(DiskPath(), CFile::modeRead | CFile::shareDenyNone)) return true;
      against = &disk;
    } else if (m_newProject.empty()) {
      return true;
    }
    CCompareFile compare(*against);
    CArchive ar(&compare, CArchive::store | CArchive::bNoFlushOnDelete);
    Serialize(ar);
    ar.Close();
    return !compare.Same();
  } catch (const CException&) {
    return true;
  }
}

BOOL CKestruneDoc::SaveModified() {
  EndViewEdits();
  // Marked, yet the same as saved: nothing to save, so nothing to ask.
  if (IsModified() && !DiffersFromSaved()) SetModifiedFlag(FALSE);
  return CDocument::SaveModified();
}

void CKestruneDoc::ReportSaveLoadException(const char* path, const CException* e, BOOL saving, UINT defaultPrompt) {
  const auto* archive = dynamic_cast<const CArchiveException*>(e);
  if (saving || !archive) {
    CDocument::ReportSaveLoadException(path, e, saving, defaultPrompt);
    return;
  }
  CArchiveException named(*archive);
  if (named.m_strFileName.IsEmpty()) named.m_strFileName = path;
  AfxMessageBox(AfxFrameworkString(AFX_IDP_FILE_CORRUPT) + "\n" + named.GetErrorMessage(), MB_OK | MB_ICONEXCLAMATION);
}

// ---- Selection, progress, panes -------------------------------------------------------

bool CKestruneDoc::SetSelection(const CSelObj* selection) {
  if (!selection || !m_selection.Copy(selection)) return false;
  UpdateAllViews(nullptr, kHintSelection, nullptr);
  return true;
}

bool CKestruneDoc::SetProgress(int progress) {
  if (progress < 0 || progress > kProgressIdle) return false;
  m_nProgress = progress;
  return true;
}

bool CKestruneDoc::SetMousePosition(int x, int y) {
  m_nMouseX = x;
  m_nMouseY = y;
  return true;
}

CString CKestruneDoc::MessagesText() const {
  CString text;
  text.Format("Messages:%d", m_nMessageCount);
  return text;
}

CString CKestruneDoc::ProgressText() const {
  CString text;
  text.Format("%d.%01d%%", m_nProgress / 10, m_nProgress % 10);
  return text;
}

CString CKestruneDoc::MousePositionText() const {
  CString text;
  text.Format("%d,%d", m_nMouseX, m_nMouseY);
  return text;
}

void CKestruneDoc::UpdateProgressCtrl() {
  IKestruneDocHost* host = Host();
  HWND control = host ? host->GetProgressCtrl() : nullptr;
  if (!control) return;
  if (m_nProgress == kProgressIdle) {
    ::ShowWindow(control, SW_HIDE);
  } else {
    ::ShowWindow(control, SW_SHOW);
    ::SendMessage(control, PBM_SETPOS, static_cast<WPARAM>(m_nProgress / 10), 0);
  }
}

void CKestruneDoc::OnUpdateMessages(CCmdUI* ui) {
  ui->Enable(TRUE);
  ui->SetText(MessagesText());
}

void CKestruneDoc::OnUpdateProgress(CCmdUI* ui) {
  ui->Enable(TRUE);
  ui->SetText(ProgressText());
  UpdateProgressCtrl();
}

void CKestruneDoc::OnUpdateMousePosition(CCmdUI* ui) {
  ui->Enable(TRUE);
  ui->SetText(MousePositionText());
}

void CKestruneDoc::ShowProgress() {
  if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd())) {
    if (auto* bar = dynamic_cast<CStatusBar*>(frame->GetControlBar(AFX_IDW_STATUS_BAR))) {
      int index = bar->CommandToIndex(ID_INDICATOR_PROGRESS);
      if (index >= 0) bar->SetPaneText(index, ProgressText(), TRUE);
    }
  }
  UpdateProgressCtrl();
}

void CKestruneDoc::OnPacket(const BYTE* packet) {
  if (packet) m_devices.OnPacket(packet, kPacketBytes);
}

// ---- Devices ---------------------------------------------------------------------------

CDeviceData* CKestruneDoc::GetDevice(int index) const {
  if (index < 0 || index >= GetDeviceCount()) return nullptr;
  return m_devices.GetDevice(index);
}

CDeviceData* CKestruneDoc::FindDevice(int code, int box) const {
  int index = -1;
  return m_devices.FindDevice(code, box, &index) ? m_devices.GetDevice(index) : nullptr;
}

bool CKestruneDoc::DeleteDevice(int code, int box) {
  int index = -1;
  if (!m_devices.FindDevice(code, box, &index)) return false;
  delete m_devices.RemoveAt(index);
  CSelObj named;
  named.SetDevice(code, box);
  named.SetKind(kSelDevice);
  UpdateAllViews(nullptr, kHintDeviceDeleted, &named);
  SetModifiedFlag(TRUE);
  return true;
}

bool CKestruneDoc::MoveDevice(int code, int box, int newBox) {
  CDeviceData* device = FindDevice(code, box);
  // Two devices of the project never share an address.
  if (!device || newBox == box || FindDevice(code, newBox)) return false;
  if (!device->SetDevice(code, newBox, device->GetVersion())) return false;
  for (CFFiles* files : {device->GetFlashFiles(), device->GetEepromFiles()})
    for (INT_PTR i = 0; i < files->GetCount(); ++i)
      if (CFFile* file = files->GetFile(i)) file->SetDevice(code, newBox);
  int selectedCode = 0, selectedBox = 0;
  const bool selected =
      m_selection.GetDevice(&selectedCode, &selectedBox) && selectedCode == code && selectedBox == box;
  if (selected) m_selection.SetDevice(code, newBox);
  // The views show the device at the new address, then drop what they showed at the old one.
  UpdateAllViews(nullptr);
  CSelObj gone;
  gone.SetDevice(code, box);
  gone.SetKind(kSelDevice);
  UpdateAllViews(nullptr, kHintDeviceDeleted, &gone);
  if (selected) UpdateAllViews(nullptr, kHintSelection, nullptr);
  SetModifiedFlag(TRUE);
  return true;
}

bool CKestruneDoc::RenameSelectedDevice(const CSelObj* selection) {
  if (!selection) return false;
  int code = 0, box = 0;
  selection->GetDevice(&code, &box);
  CDeviceData* device = FindDevice(code, box);
  CString name = selection->GetNameString();
  if (!device || name.IsEmpty()) return false;
  if (!device->SetName(name, name.GetLength())) return false;
  SetModifiedFlag(TRUE);
  // The views show the selected device by the selection's name: it follows the device's.
  int selectedCode = 0, selectedBox = 0;
  if ((m_selection.GetKind() & kSelDevice) && m_selection.GetDevice(&selectedCode, &selectedBox) &&
      selectedCode == code && selectedBox == box && m_selection.GetNameString() != name &&
      m_selection.SetName(name))
    UpdateAllViews(nullptr, kHintSelection, nullptr);
  return true;
}

CFFile* CKestruneDoc::GetSelectedFile(const CSelObj* selection) const {
  if (!selection || (selection->GetKind() & (kSelFlashFile | kSelEeprom)) == 0) return nullptr;
  CString name = selection->GetNameString();
  if (name.IsEmpty()) return nullptr;
  int code = 0, box = 0;
  selection->GetDevice(&code, &box);
  for (int i = 0; i < GetDeviceCount(); ++i) {
    CDeviceData* device = m_devices.GetDevice(i);
    int dc = 0, db = 0;
    device->GetDevice(&dc, &db);
    if (dc != code || db != box) continue;
    CFFile* found = nullptr;
    if (selection->GetKind() & kSelEeprom) {
      found = device->FindEepromFile(selection->GetBoard());
    } else {
      int index = -1;
      if (device->GetFlashFiles()->FindByName(name, &index)) found = device->GetFlashFiles()->GetFile(index);
    }
    if (found) return found;
  }
  return nullptr;
}

CFFile* CKestruneDoc::FindEepromFile(int code, int box, int board) const {
  CDeviceData* device = FindDevice(code, box);
  return device ? device->FindEepromFile(board) : nullptr;
}

bool CKestruneDoc::HoldsEdits(const CFFile* copy) { return ::HoldsEdits(copy); }

bool CKestruneDoc::HasFile(const CFFile* file) const {
  if (!file) return false;
  int code = 0, box = 0;
  if (!file->GetDevice(&code, &box)) return false;
  CDeviceData* device = FindDevice(code, box);
  int index = -1;
  return device && device->GetFlashFiles()->FindMatching(file, &index);
}

// ---- Filing files ------------------------------------------------------------------------

namespace {

// The echo of a write: the device holds it now, and the project has nothing to keep.
bool IsWriteEcho(const CString& name) {
  return name == kKeywordWriteEE || name == kKeywordWriteEERange || name == kKeywordWriteDataFlash ||
         name == kKeywordFirmware || name == kKeywordEEFirmware;
}

// Results the document files under their keyword.
bool IsFiledKeyword(const CString& name) {
  return name == kKeywordDirectory || name == kKeywordReadEE || name == kKeywordReadDataFlash ||
         name == kKeywordReadEERange;
}

}  // namespace

bool CKestruneDoc::HasFilesToWrite(const CDeviceData& device) {
  const CFFiles* files = device.GetFlashFiles();
  for (INT_PTR i = 0; i < files->GetCount(); ++i) {
    const CFFile* file = files->GetFile(i);
    if (file->GetDataLength() > 0 && !IsTransferKeyword(file->GetName())) return true;
  }
  return false;
}

bool CKestruneDoc::AddFile(CFFile* file, bool updateViews) {
  if (!file) return false;
  // Refused before its device is looked for: an echo (a firmware update's
  // too) leaves no device behind in the project. Any other keyword names no
  // device file: filed as one, it would be written back under it.
  const CString name = file->GetName();
  if (IsWriteEcho(name) || (IsTransferKeyword(name) && !IsFiledKeyword(name))) return false;
  int code = 0, box = 0;
  file->GetDevice(&code, &box);
  CDeviceData* device = FindDevice(code, box);
  if (!device) {
    auto* added = new CDeviceData;
    if (!added->SetDevice(code, box, -1) || !m_devices.Add(added)) {
      delete added;
      return false;
    }
    device = FindDevice(code, box);
    if (!device) return false;
  }

  bool consumed = false;
  if (name == kKeywordDirectory) {
    bool taken = false;
    const BYTE* data = nullptr;
    DWORD length = file->GetData(&data);
    const bool listed = data && device->GetDirectory()->ParseListing(data, static_cast<int>(length));
    if (listed) taken = true;
    if (!device->FindEepromFile(0)) {
      auto* image = new CFFile;
      image->SetName(kKeywordReadEE);
      image->SetDevice(code, box);
      image->SetDeviceInfo(device->GetDeviceInfo());
      if (device->AddEepromFile(image)) {
        taken = true;
      } else {
        delete image;
      }
    }
    if (device->GetLoadAll()) {
      const std::vector<CString> replaces = device->GetLoadAllReplaces();
      device->SetLoadAll(false);
      // Files are read only from the list the device just sent: a list it did
      // not replace (empty or damaged) is an older one.
      if (IKestruneDocHost* host = listed ? Host() : nullptr) {
        const CFlashDirectory* listing = device->GetDirectory();
        std::vector<CString> kept;
        for (UINT i = 0; i < listing->GetCount(); ++i) {
          FLASH_DIR_ENTRY entry{};
          if (!listing->GetEntry(&entry, i)) continue;
          // No question can be asked here: an edited copy the user did not
          // give up stays, and is read only when the user asks for it.
          const CString entryName(entry.szName);
          int index = -1;
          const CFFiles* files = device->GetFlashFiles();
          if (files->FindByName(entryName, &index) && HoldsEdits(files->GetFile(index)) &&
              std::find(replaces.begin(), replaces.end(), entryName) == replaces.end()) {
            kept.push_back(entryName);
            continue;
          }
          host->RequestRead(entry.szName, code, box);
        }
        if (!kept.empty()) host->KeptEditedCopies(code, box, kept);
      }
    }
    // Nothing taken: the caller keeps (and deletes) the listing file.
    if (!taken) return false;
    // Taken: the listing file itself never enters the project, so it goes here
    // and is never a hint object.
    delete file;
    file = nullptr;
    consumed = true;
  } else if (name == kKeywordReadEE || name == kKeywordReadDataFlash) {
    file->SetDeviceInfo(device->GetDeviceInfo());
    if (!device->AddEepromFile(file)) return false;
  } else if (name == kKeywordReadEERange) {
    if (IKestruneDocHost* host = Host()) {
      host->NotifyReadEERange(file);
    } else {
      delete file;
    }
    file = nullptr;
    consumed = true;
  } else {
    CFFiles* files = device->GetFlashFiles();
    int index = -1;
    if (files->FindByName(name, &index)) {
      std::unique_ptr<CFFile> older(files->RemoveAt(index));
      // An editor's or an import's copy is compared with what the device
      // holds, as the copy it replaces was.
      file->InheritDeviceBaseline(*older);
      older.reset();
    }
    file->SetDeviceInfo(device->GetDeviceInfo());
    if (!files->AddFile(file)) return false;
  }

  if (updateViews && !consumed) UpdateAllViews(nullptr, kHintFile, file);
  // A listing brings new entries to its device: the views hear of them through
  // the device's main-board image, which every device with a listing has.
  if (updateViews && name == kKeywordDirectory) {
    if (CFFile* image = device->FindEepromFile(0)) UpdateAllViews(nullptr, kHintFile, image);
  }
  SetModifiedFlag(TRUE);
  return true;
}

bool CKestruneDoc::DeleteSelectedFile(const CSelObj* selection) {
  if (!selection || selection->GetKind() == 0) return false;
  CFFile* file = GetSelectedFile(selection);
  if (!file) return false;
  CString name = file->GetName();
  int code = 0, box = 0;
  if (name.IsEmpty() || !file->GetDevice(&code, &box)) return false;
  CDeviceData* device = FindDevice(code, box);
  if (!device) return false;
  device->GetDirectory()->RemoveEntry(name);
  int index = -1;
  if (!device->GetFlashFiles()->FindByName(name, &index)) return false;
  delete device->GetFlashFiles()->RemoveAt(index);
  UpdateAllViews(nullptr, kHintFileDeleted, const_cast<CSelObj*>(selection));
  SetModifiedFlag(TRUE);
  return true;
}

bool CKestruneDoc::RenameFile(const CSelObj* oldSelection, const CSelObj* newSelection) {
  if (!oldSelection || !newSelection) return false;
  int oldCode = 0, oldBox = 0, newCode = 0, newBox = 0;
  oldSelection->GetDevice(&oldCode, &oldBox);
  newSelection->GetDevice(&newCode, &newBox);
  CDeviceData* device = FindDevice(oldCode, oldBox);
  if (!device || oldCode != newCode || oldBox != newBox) return false;
  CString oldName = oldSelection->GetNameString();
  CString newName = newSelection->GetNameString();
  if (oldName.IsEmpty() || newName.IsEmpty()) return false;
  CString text;
  if (IsValidFlashName(newName) != newName.GetLength()) {
    text.Format("%s\r\nis not a valid flash filname.", newName);
    AfxMessageBox(text, MB_OK);
    return false;
  }
  if (IsTransferKeyword(newName)) {
    text.Format("%s\r\nis a name that the transfers to the devices use for themselves; no file of a device can have "
                "it.",
                newName.GetString());
    AfxMessageBox(text, MB_OK);
    return false;
  }
  // A device's list never holds two files of one name: a taken name would
  // lose one of them on the next reopen. A name the device lists is taken
  // too: the device would refuse the rename, or the project's copy would
  // stand for the wrong file.
  int existing = -1;
  bool taken = device->GetFlashFiles()->FindByName(newName, &existing);
  const CFlashDirectory* listing = device->GetDirectory();
  for (UINT i = 0; !taken && i < listing->GetCount(); ++i) {
    FLASH_DIR_ENTRY entry{};
    taken = listing->GetEntry(&entry, i) && newName == entry.szName;
  }
  if (newName != oldName && taken) {
    text.Format("%s\r\nis already the name of a file of this device.", newName);
    AfxMessageBox(text, MB_OK);
    return false;
  }
  text.Format("Rename %s\r\nto\r\n%s?", oldName, newName);
  if (AfxMessageBox(text, MB_YESNO) != IDYES) return false;
  if (AfxMessageBox("Save changes to device now?", MB_YESNO) == IDYES) {
    if (IKestruneDocHost* host = Host()) host->RequestRename(*oldSelection, newName);
  }
  if (CFFile* file = GetSelectedFile(oldSelection)) {
    file->SetName(newName);
    UpdateAllViews(nullptr, kHintFile, file);
  }
  SetModifiedFlag(TRUE);
  return true;
}

IPacketSlots* GetPacketSlots() { return dynamic_cast<IPacketSlots*>(AfxGetApp()); }
