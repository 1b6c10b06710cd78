#include "app/KestruneApp.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/AppDeviceDialogs.h"
#include "app/AppIRDeviceLink.h"
#include "app/AppProjectFiles.h"
#include "app/KestruneDocTemplate.h"
#include "app/TransferNotice.h"
#include "app/dialogs/AboutDlg.h"
#include "app/dialogs/OptSh.h"
#include "app/dialogs/SplashWnd.h"
#include "app/dialogs/VersionInfo.h"
#include "comm/ClientEventSinkPrimitive.h"
#include "comm/D2FTransfer.h"
#include "comm/SX32Connection.h"
#include "comm/VarnetPacketSender.h"
#include "devicecfg/DeviceSettingsLink.h"
#include "mainwindow/pcfile/PCFile.h"
#include "mainwindow/pcfile/PCFileExport.h"
#include "mainwindow/ViewDefault.h"
#include "pageeditor/PanelResources.h"
#include "panelcontent/dmx/ui/DMXPreview.h"
#include "panelcontent/dmx/ui/TPDMXScnSh.h"
#include "panelcontent/ir/IRDeviceLink.h"
#include "panelcontent/lcd/ui/TPLCDSh.h"
#include "platform/base/MessageBox.h"
#include "platform/controls/Controls.h"
#include "platform/registry/Registry.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"
#include "project/TransferKeywords.h"
#include "resources/MainFrameResources.h"

#ifndef KESTRUNE_FILE_VERSION_MAJOR
#define KESTRUNE_FILE_VERSION_MAJOR 0
#define KESTRUNE_FILE_VERSION_MINOR 1
#define KESTRUNE_FILE_VERSION_PATCH 0
#define KESTRUNE_FILE_VERSION_BUILD 1
#endif

namespace {
constexpr HRESULT E_POINTER_RESULT = static_cast<HRESULT>(0x80004003u);
constexpr int kPCNodeWarningTick = 10;
// Rounds of one hand-on: an ended operation takes two polls (its result, then
// the start of the next request), with the filing between them.
constexpr int kHandOnRounds = 4;

bool BuildFileVersion(FileVersion* version) {
  version->parts[0] = KESTRUNE_FILE_VERSION_MAJOR;
  version->parts[1] = KESTRUNE_FILE_VERSION_MINOR;
  version->parts[2] = KESTRUNE_FILE_VERSION_PATCH;
  version->parts[3] = KESTRUNE_FILE_VERSION_BUILD;
  return true;
}
}  // namespace

std::string ProgramVersionText() {
  return std::to_string(KESTRUNE_FILE_VERSION_MAJOR) + "." + std::to_string(KESTRUNE_FILE_VERSION_MINOR) + "." +
         std::to_string(KESTRUNE_FILE_VERSION_PATCH);
}

namespace {
CKestruneApp* g_quitTarget = nullptr;

// A quit request that a modal loop took from the queue: the loops are ended
// as the program's end ends them (each passes the quit on outwards), and the
// program's own loop then closes the main window as Exit does.
void OnThreadMessageInModalLoop(const MSG* msg) {
  if (msg->message != WM_KESTRUNE_QUIT || !g_quitTarget) return;
  g_quitTarget->RequestQuitFromModalLoop();
}
}  // namespace

void RegisterKestruneResources() {
  static bool done = [] {
    AddStringResources({
        {IDR_MAINFRAME, "Kestrune\n\nKestru\nKestrune projects (*.qnp)\n.qnp\nKestruneDoct\nKestrune Document"},
        {ID_APP_OPTIONS, "Change the connection, timing, logging and other options\nPreferences"},
    });
    // The menu, accelerators, toolbars and images of the main window.
    RegisterMainFrameResources();
    AddVersionResource(KESTRUNE_FILE_VERSION_MAJOR, KESTRUNE_FILE_VERSION_MINOR, KESTRUNE_FILE_VERSION_PATCH,
                       KESTRUNE_FILE_VERSION_BUILD);
    RegisterAboutResources();
    RegisterHotKeyStrings();
    RegisterOptionsResources();
    RegisterPCFileResources();
    RegisterCommandResources();
    // The panel's system font and fill patterns, for pages drawn as the panel draws them.
    AddPanelResources();
    return true;
  }();
  (void)done;
}

BEGIN_MESSAGE_MAP(CKestruneApp, CWinApp)
  ON_COMMAND(ID_APP_ABOUT, &CKestruneApp::OnAppAbout)
  ON_COMMAND(ID_APP_OPTIONS, &CKestruneApp::OnOptions)
  ON_COMMAND(ID_EDIT_DMX_SCENES, &CKestruneApp::OnEditDMXScenes)
  ON_COMMAND(ID_LCD_SETTINGS, &CKestruneApp::OnLcdSettings)
  // The menu commands (AppCommands.cpp, AppPresets.cpp).
  ON_COMMAND(ID_FILE_NEW, &CKestruneApp::OnFileNewCommand)
  ON_COMMAND(ID_FILE_PRINT_SETUP, &CWinApp::OnFilePrintSetup)
  ON_COMMAND_RANGE(ID_PRESET_1, ID_PRESET_CONFIG, &CKestruneApp::OnRecallPreset)
  ON_COMMAND(ID_FIRMWARE_UPDATE_SINGLE, &CKestruneApp::OnUpdateFirmwareSingle)
  ON_UPDATE_COMMAND_UI(ID_FIRMWARE_UPDATE_SINGLE, &CKestruneApp::OnUpdateFirmwareSingleUI)
  ON_COMMAND(ID_FIRMWARE_UPDATE_RANGE, &CKestruneApp::OnUpdateFirmwareRange)
  ON_UPDATE_COMMAND_UI(ID_FIRMWARE_UPDATE_RANGE, &CKestruneApp::OnUpdateAlwaysEnabled)
  ON_COMMAND(ID_TRANSFERS_STOP, &CKestruneApp::OnStopTransfers)
  ON_UPDATE_COMMAND_UI(ID_TRANSFERS_STOP, &CKestruneApp::OnUpdateStopTransfers)
  ON_COMMAND(ID_SHOW_TRANSFER_PROBLEMS, &CKestruneApp::OnShowTransferProblems)
END_MESSAGE_MAP()

void CKestruneApp::OnEditDMXScenes() {
  CKestruneDoc* doc = GetDocument();
  int code = 0;
  int box = 0;
  if (!doc || !doc->GetSelection()->GetDevice(&code, &box)) return;
  CTPDMXSceneSet editor;
  editor.EditScenes(code, box, m_pMainWnd);
}

void CKestruneApp::OnLcdSettings() { CTPLCDSet::EditSettings(GetDocument(), GetMainFrame()); }

void CKestruneApp::OnOptions() { ShowOptionsSheet(m_opt, this); }

void CKestruneApp::ApplyPacketLog(bool enabled, const CString& folder) {
  COpt::PrepareLogFolder(folder);
  m_packetLog.SetEnabled(enabled);
  m_packetLog.SetPath(folder);
  // Settings changed while the program runs begin no new log: nothing is
  // written until the next packet, but a folder that cannot take it is told now.
  if (!m_packetLog.CheckFolder()) AfxMessageBox(m_packetLog.OpenProblem(), MB_OK | MB_ICONEXCLAMATION);
}

void CKestruneApp::InvalidateMainWindow() {
  if (m_pMainWnd && m_pMainWnd->m_hWnd) ::RedrawWindow(m_pMainWnd->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CKestruneApp::OnAppAbout() {
  CAboutDlg about(GetMainFrame());
  about.DoModal();
}

CKestruneApp::CKestruneApp() : CWinApp("Kestrune") {
  m_versionSource = BuildFileVersion;
  m_screenExport = ExportScreenCapture;
  m_packetLog.SetProgramName("Kestrune");
}

CKestruneApp::~CKestruneApp() {
  // Whatever ExitInstance did not reach (a start that failed early).
  m_pTransferStack.reset();
  StopSerialLink();
  if (m_pSender && GetDeviceSettingsSender() == m_pSender.get()) SetDeviceSettingsSender(nullptr);
  m_pSender.reset();
  if (m_pEventSink && m_pServerMain) m_pServerMain->Unadvise(m_dwCookie);
  m_pServerSender.reset();
  m_pServerMain.reset();
  m_pEventSink.reset();
  if (GetAppOptions() == &m_opt) SetAppOptions(nullptr);
  if (COptKRN::GetHotKeyHost() == &m_hotKeyHost) COptKRN::SetHotKeyHost(nullptr);
  if (g_quitTarget == this) {
    SetThreadMessageHandler(nullptr);
    g_quitTarget = nullptr;
  }
}

// ---- Start-up ------------------------------------------------------------------------------

BOOL CKestruneApp::InitInstance() {
  // Quit requests (SIGTERM, SIGINT) are not lost in a modal loop.
  g_quitTarget = this;
  SetThreadMessageHandler(OnThreadMessageInModalLoop);
  // 1. Common controls and the base start.
  RegisterStandardControls();
  RegisterKestruneResources();
  InstallDeviceDialogs();
  if (!CWinApp::InitInstance()) return FALSE;
  // 2. The command line.
  auto info = std::make_unique<CCommandLineInfo>();
  ParseCommandLine(*info);
  CSplashWnd::SetEnabled(info->m_bShowSplash != FALSE);
  // 3. No apartment set-up is needed: server events reach this thread through its queue.
  // 4. The profile and the recent-file list.
  SetRegistryKey("Orvelion");
  SetProfileName("Kestrune");
  LoadStdProfileSettings(4);
  // 5. Settings.
  m_opt.Load();
  SetAppOptions(&m_opt);
  // A damaged settings file was set aside while the profile was read; the
  // user hears of it once the main window is up.
  std::vector<CString> notices;
  if (CString report = RegTakeLoadReport(); !report.IsEmpty()) notices.push_back(report);
  // 6. The packet log. Its lines are written by its own thread, so that the
  // receive path never waits for the disk.
  m_packetLog.SetBackgroundWriting(true);
  if (CString problem = OpenPacketLog(); !problem.IsEmpty()) notices.push_back(problem);
  // 7. The document template.
  auto* projectTemplate = new CKestruneDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CKestruneDoc),
                                                   RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CViewDefault));
  projectTemplate->SetProjectSwitch(this);
  AddDocTemplate(projectTemplate);
  // 8. The shell command: a project named on the command line, or a new one.
  if (!ProcessShellCommand(*info)) return FALSE;
  info.reset();
  // 9. Show the main window where it was.
  CMainFrame* frame = GetMainFrame();
  if (!frame) return FALSE;
  m_handOnWindow.store(frame->m_hWnd);
  m_uiThreadId = GetCurrentThreadId();
  m_irLink = std::make_unique<CAppIRDeviceLink>(*this);
  SetIRDeviceLink(m_irLink.get());
  // The scene editor previews levels through the sender of the moment.
  SetDMXSenderSource([this] { return GetSender(); });
  // The name and IR editors find the project's files through these.
  m_projectFiles = std::make_unique<CAppProjectFiles>(*this);
  SetProjectFiles(m_projectFiles.get());
  // The page graphics (backdrops, pictures, font lists) find the project's files the same way.
  SetPanelProject(m_projectFiles.get());
  m_irProjectFiles = std::make_unique<CAppIRProjectFiles>(*this);
  SetIRProjectFiles(m_irProjectFiles.get());
  frame->RestoreLayout(SW_SHOW);
  frame->UpdateWindow();
  // The window manager put the frame it just showed on top: the splash goes above it again.
  frame->RaiseOwnedPopups();
  for (const CString& notice : notices) AfxMessageBox(notice, MB_OK | MB_ICONEXCLAMATION);
  // 10. The project file type, registered with the desktop for the user, so
  // that a project opened from the file manager starts the program with it.
  RegisterShellFileTypes();
  // 11. The link in force for the whole run. Only the serial link is ever
  // queried for the PC node; for the others the question is settled now, so
  // that a box shown while the link is made (a server that cannot be reached)
  // is not followed by a spurious "PC Node Not Connected" from the timer.
  if (m_opt.GetStartupConnection() != kConnectionSerial) m_bPCNodeAnswered.store(true);
  ChooseLink(m_opt.GetConnection());
  // 12. The sender.
  if (!m_pSender) {
    // Made without the link lock: without a server its connection shows a
    // box, whose loop runs the timer work, which takes the lock.
    std::unique_ptr<CVarnetPacketSender> sender;
    try {
      sender = std::make_unique<CVarnetPacketSender>(m_pServerMain, m_pServerSender, m_nClientId, m_pVarnet.get());
    } catch (const std::bad_alloc&) {
      sender.reset();
    }
    MutexLock guard(m_linkLock);
    m_pSender = std::move(sender);
    SetDeviceSettingsSender(dynamic_cast<CVarnetPacketSender*>(m_pSender.get()));
  }
  // 13. The transfer queue.
  {
    MutexLock guard(m_linkLock);
    try {
      m_pTransferStack = std::make_unique<CD2FTransferStack>(m_pVarnet.get(), m_pSender.get());
    } catch (const std::bad_alloc&) {
      m_pTransferStack.reset();
    }
    if (m_pTransferStack) {
      m_pTransferStack->SetReportNumber(COpt::GetReportNum());
      m_pTransferStack->SetRetryDelay(m_opt.GetRetryDelay());
      m_pTransferStack->SetRetries(m_opt.GetRetries());
      m_pTransferStack->SetNotifier([this] { NotifyTransfers(); });
      // The box of a server lost or silent waits for the transfers it left
      // undone, so that it names them; outside a batch it comes at the next hand-on.
      if (auto* packets = dynamic_cast<CVarnetPacketSender*>(m_pSender.get())) {
        if (CSX32Connection* connection = packets->GetConnection()) {
          connection->SetFailureHolder([this](const CString& text) {
            {
              MutexLock hold(m_heldLossLock);
              m_heldLoss = text;
            }
            NotifyTransfers();
            return true;
          });
        }
      }
    }
  }
  // 14. The last project again, when asked for.
  if (m_opt.GetReloadProjectOnStart()) ReloadLastProject();
  // 15. Global hot keys, on the main window.
  COptKRN::SetHotKeyHost(&m_hotKeyHost);
  m_opt.RegisterHotKeys();
  // 16. From now on the ticks count to the PC-node check: a timer that
  // rested through the start's boxes runs again.
  m_nStartup = 0;
  if (CMainFrame* frame = GetMainFrame()) frame->WakeTimer();
  // 17. The PC node signs on over the serial link; other links never get the query.
  if (m_opt.GetStartupConnection() == kConnectionSerial) {
    BYTE signOn[kVarnetMaxPacket] = {0x5C, 0xD6, 0x01, 0x00, 0x01, 0x01, 0x12, 0x00};
    MutexLock guard(m_linkLock);
    if (m_pSender) m_pSender->SendPacket(signOn, 0);
  } else {
    m_bPCNodeAnswered.store(true);
  }
  return TRUE;
}

void CKestruneApp::ChooseLink(int connection) {
  if (connection == kConnectionServer) {
    try {
      HRESULT hr = S_OK;
      CString errorText;
      m_pServerMain = CreateServerInstance(kOutsideServerClass, &hr, &errorText);
      if (!m_pServerMain) throw CServerError(FAILED(hr) ? hr : E_FAIL, errorText);
      m_pServerSender.reset();
      m_pServerSender = m_pServerMain->GetSender();
      if (!m_pServerSender) throw CServerError(E_POINTER_RESULT, ErrorText(E_POINTER_RESULT));
      m_pEventSink = std::make_unique<CClientEventSinkPrimitive>(this);
      if (m_pEventSink && m_pServerMain) {
        HRESULT advised = m_pServerMain->Advise(m_pEventSink.get(), &m_dwCookie);
        if (FAILED(advised)) throw CServerError(advised, ErrorText(advised));
      }
      LONG id = 0;
      HRESULT got = m_pServerMain->GetClientId(&id);
      if (FAILED(got)) throw CServerError(got, ErrorText(got));
      m_nClientId = id;
    } catch (const CServerError& error) {
      // Without either interface the sender's connection makes the same
      // attempt on its own as soon as it is made, and says so: the user is
      // told once, by that attempt.
      if (m_pServerMain || m_pServerSender)
        AfxMessageBox(CString("Could not connect to Sorvex32Server\n") + error.ErrorMessage());
    }
  } else if (connection == kConnectionSerial) {
    CString portProblem;
    {
      MutexLock guard(m_linkLock);
      try {
        m_pVarnet = std::make_unique<CVarnet>(this);
      } catch (const std::bad_alloc&) {
        m_pVarnet.reset();
      }
      if (m_pVarnet && !m_pVarnet->IsPortOpen()) portProblem = m_pVarnet->LastOpenError();
    }
    // Shown outside the lock: the box's loop runs the timer work, which takes it.
    ReportPortProblem(portProblem);
  }
}

CString CKestruneApp::OpenPacketLog() {
  // The default folder is made here; the firmware report defaults into it too.
  const CString folder = COptKRN::GetLogFilePath();
  COpt::PrepareLogFolder(folder);
  m_packetLog.SetPath(folder);
  m_packetLog.SetEnabled(COptKRN::GetLogToFile());
  return m_packetLog.Open() ? CString() : m_packetLog.OpenProblem();
}

void CKestruneApp::RestartPacketLog() {
  const CString problem = OpenPacketLog();
  if (!problem.IsEmpty()) AfxMessageBox(problem, MB_OK | MB_ICONEXCLAMATION);
}

void CKestruneApp::ReportPortProblem(const CString& problem) {
  if (!problem.IsEmpty()) AfxMessageBox(problem, MB_OK | MB_ICONEXCLAMATION);
}

void CKestruneApp::ReloadLastProject() {
  CString path = GetProfileString("Recent File List", "File1", "");
  if (path.IsEmpty()) return;
  CKestruneDoc* doc = GetDocument();
  if (doc && doc->OnOpenDocument(path)) doc->SetPathName(path, FALSE);
}

void CKestruneApp::RequestQuitFromModalLoop() {
  m_quitRequested = true;
  PostQuitMessage(0);
}

BOOL CKestruneApp::PumpMessage() {
  if (CWinApp::PumpMessage()) return TRUE;
  if (!m_quitRequested) return FALSE;
  m_quitRequested = false;
  if (m_pMainWnd && m_pMainWnd->m_hWnd && ::IsWindow(m_pMainWnd->m_hWnd)) {
    // Closing posts the quit that ends this loop; a user who cancels the
    // question about a changed project keeps the program running.
    m_pMainWnd->SendMessage(WM_CLOSE);
    return TRUE;
  }
  return FALSE;
}

BOOL CKestruneApp::OnIdle(LONG count) {
  const BOOL more = CWinApp::OnIdle(count);
  // After the open has been painted: the copy runs in a thread of its own.
  if (count == 0)
    if (CKestruneDoc* doc = GetDocument()) doc->KeepReadBytesPrivately();
  return more;
}

BOOL CKestruneApp::PreTranslateMessage(MSG* msg) {
  // A key or button while the splash shows only takes the splash away.
  if (CSplashWnd::FilterAppMessage(msg)) return TRUE;
  if (msg && msg->hwnd == nullptr && msg->message == WM_KESTRUNE_QUIT) {
    // Closed as the Exit command closes it: layout, recent files, save question.
    if (m_pMainWnd && m_pMainWnd->m_hWnd) {
      m_pMainWnd->SendMessage(WM_CLOSE);
    } else {
      PostQuitMessage(0);
    }
    return TRUE;
  }
  return CWinApp::PreTranslateMessage(msg);
}

// ---- Shut-down -----------------------------------------------------------------------------

void CKestruneApp::StopSerialLink() {
  std::unique_ptr<CVarnet> varnet;
  {
    MutexLock guard(m_linkLock);
    varnet = std::move(m_pVarnet);
  }
  if (!varnet) return;
  // The dispatch thread may be handing a packet to this thread: it is
  // stopped from a helper thread while this one keeps serving its sends.
  HANDLE stopper = CreateThread(
      nullptr, 0,
      [](void* p) -> DWORD {
        delete static_cast<CVarnet*>(p);
        return 0;
      },
      varnet.get(), 0, nullptr);
  if (!stopper) {
    varnet.reset();
    return;
  }
  varnet.release();
  WaitServingSends(stopper, INFINITE);
  CloseHandle(stopper);
}

int CKestruneApp::ExitInstance() {
  // Nothing more is handed to the user-interface thread.
  m_handOnWindow.store(nullptr);
  if (GetIRDeviceLink() == m_irLink.get()) SetIRDeviceLink(nullptr);
  SetDMXSenderSource(nullptr);
  if (m_projectFiles && GetProjectFiles() == m_projectFiles.get()) SetProjectFiles(nullptr);
  if (m_projectFiles && GetPanelProject() == m_projectFiles.get()) SetPanelProject(nullptr);
  if (m_irProjectFiles && GetIRProjectFiles() == m_irProjectFiles.get()) SetIRProjectFiles(nullptr);
  // Server delivery ends first.
  if (m_pEventSink && m_pServerMain) m_pServerMain->Unadvise(m_dwCookie);
  // The transfer worker stops before the link and the sender it uses go;
  // its report number carries over to the next run.
  {
    std::unique_ptr<CD2FTransferStack> queue;
    {
      MutexLock guard(m_linkLock);
      queue = std::move(m_pTransferStack);
    }
    if (queue) {
      COpt::SetReportNum(queue->GetReportNumber());
      queue.reset();
    }
  }
  // Serial delivery ends; only then can nothing reach the sender any more.
  StopSerialLink();
  {
    std::unique_ptr<IBaseVarnetPacketSender> sender;
    {
      MutexLock guard(m_linkLock);
      if (GetDeviceSettingsSender() == m_pSender.get()) SetDeviceSettingsSender(nullptr);
      sender = std::move(m_pSender);
    }
    sender.reset();
  }
  m_pServerSender.reset();
  m_pServerMain.reset();
  m_pEventSink.reset();
  m_pSettingsController.reset();
  m_pSerialNumberDlg.reset();
  // Hot keys whose window is still there (its destruction took the others).
  m_opt.UnregisterHotKeys();
  if (COptKRN::GetHotKeyHost() == &m_hotKeyHost) COptKRN::SetHotKeyHost(nullptr);
  // A document whose window went without closing it is closed now, unasked.
  CloseAllDocuments(TRUE);
  return CWinApp::ExitInstance();
}

// ---- Received packets ------------------------------------------------------------------------

void CKestruneApp::OnRawPacket(VarnetRawPacket* packet) {
  if (!packet) return;
  m_packetLog.LogPacket(*packet);
  TellPacketLogProblem();
  if (packet->flags & kPacketBad) return;
  DispatchPacket(packet->bytes);
  if (packet->bytes[0] == 0x5C && packet->bytes[1] == 0xD6 && !m_bPCNodeAnswered.load()) AnswerPCNode();
  MutexLock guard(m_openDialogLock);
  if (m_pOpenDialog) m_pOpenDialog->OnPacket(packet);
}

void CKestruneApp::OnRecordsLost(unsigned long count, const SYSTEMTIME& last) {
  m_packetLog.CountMissed(count, last);
  TellPacketLogProblem();
}

void CKestruneApp::AnswerPCNode() {
  // Only the first query is answered, whichever thread races here.
  if (m_bPCNodeAnswered.exchange(true)) return;
  FileVersion version;
  if (!m_versionSource || !m_versionSource(&version)) return;
  BYTE reply[kVarnetMaxPacket] = {0x5C, 0xD6, 0x01, 0x41, 0x00, static_cast<BYTE>(version.parts[3] & 0xFF), 0x06, 0};
  MutexLock guard(m_linkLock);
  if (m_pSender) m_pSender->SendPacket(reply, 0);
}

void CKestruneApp::DispatchPacket(const BYTE* packet) {
  if (!packet) return;
  {
    MutexLock guard(m_listenerLock);
    if (m_pPacketListener) m_pPacketListener->OnPacket(packet);
  }
  {
    MutexLock guard(m_linkLock);
    if (m_pTransferStack) m_pTransferStack->OnPacket(1, packet, nullptr);
  }
  if (m_opt.GetStartupConnection() == kConnectionServer) {
    RunUiConsumers(packet);
  } else {
    HandOnToUiThread(packet);
  }
}

void CKestruneApp::HandOnToUiThread(const BYTE* packet) {
  MutexLock guard(m_handOnLock);
  HWND window = m_handOnWindow.load();
  if (!window) return;
  std::memcpy(m_handOn, packet, sizeof m_handOn);
  // Synchronous: the buffer is read before the next packet is copied in.
  ::SendMessage(window, WM_COMMAND, MAKEWPARAM(ID_DISPATCH_PACKET, 0), 0);
}

void CKestruneApp::DispatchPacketOnUiThread() { RunUiConsumers(m_handOn); }

bool CKestruneApp::RunOnUiThread(const std::function<void()>& call) {
  if (m_uiThreadId != 0 && GetCurrentThreadId() == m_uiThreadId) {
    call();
    return true;
  }
  MutexLock guard(m_uiCallLock);
  HWND window = m_handOnWindow.load();
  if (!window) return false;
  m_uiCall = &call;
  // Synchronous: the call has run when SendMessage returns.
  ::SendMessage(window, WM_COMMAND, MAKEWPARAM(ID_RUN_UI_CALL, 0), 0);
  const bool ran = m_uiCall == nullptr;
  m_uiCall = nullptr;
  return ran;
}

void CKestruneApp::RunUiCall() {
  // Only while a worker waits in RunOnUiThread: it holds the call for us.
  const std::function<void()>* call = std::exchange(m_uiCall, nullptr);
  if (call) (*call)();
}

void CKestruneApp::RunUiConsumers(const BYTE* packet) {
  if (m_pSettingsController) m_pSettingsController->OnPacket(packet);
  if (m_pSerialNumberDlg) m_pSerialNumberDlg->OnPacket(packet);
  if (CKestruneDoc* doc = GetDocument()) doc->OnPacket(packet);
}

void CKestruneApp::OnMainFrameCreated(CWnd* frame) { CSplashWnd::ShowAtStartup(frame); }

void CKestruneApp::OnMainFrameDestroyed() {
  m_handOnWindow.store(nullptr);
  // The hot keys are the main window's: they go while it still exists.
  m_opt.UnregisterHotKeys();
}

// ---- Slots -----------------------------------------------------------------------------------------

void CKestruneApp::SetPacketListener(CVarnetPacketListener* listener) {
  MutexLock guard(m_listenerLock);
  m_pPacketListener = listener;
}

void CKestruneApp::SetReadEERangeNotifier(CTPNotifyREADEERange* notifier) {
  MutexLock guard(m_readEERangeLock);
  m_pReadEERange = notifier;
}

void CKestruneApp::SetOpenDialog(CTPOpenDialog* dialog) {
  MutexLock guard(m_openDialogLock);
  m_pOpenDialog = dialog;
}

void CKestruneApp::SetSettingsController(CDevicePacketSink* controller) { m_pSettingsController.reset(controller); }
void CKestruneApp::SetSerialNumberDialog(CDevicePacketSink* dialog) { m_pSerialNumberDlg.reset(dialog); }

void CKestruneApp::NotifyReadEERange(CFFile* block) {
  try {
    MutexLock guard(m_readEERangeLock);
    if (m_pReadEERange) {
      m_pReadEERange->OnReadEERange(block);
    } else {
      delete block;
    }
  } catch (...) {
    // The notifier owns the block once called; nothing more is done with it.
  }
}

// ---- Timer work ----------------------------------------------------------------------------------

void CKestruneApp::TellPacketLogProblem() {
  const CString problem = m_packetLog.TakeWriteProblem();
  if (problem.IsEmpty()) return;
  {
    MutexLock guard(m_logProblemLock);
    m_logProblem = problem;
  }
  // Shown from the program's own loop: this runs on the thread that delivers
  // packets, whose delivery must not wait for the user.
  HWND window = m_handOnWindow.load();
  if (window) ::PostMessage(window, WM_COMMAND, MAKEWPARAM(ID_SHOW_TRANSFER_PROBLEMS, 0), 0);
}

int CKestruneApp::OnTimerWork() {
  // The log's writer may have met a full disk since the last packet.
  TellPacketLogProblem();
  TransferStep();
  if (m_nStartup != 0) {
    // Boxes shown while the program starts (a port that does not open, damaged
    // settings) run this work in their loops: the PC node has not been asked yet.
  } else if (m_nTicks < kPCNodeWarningTick) {
    ++m_nTicks;
  } else if (m_nTicks == kPCNodeWarningTick && !m_bPCNodeAnswered.load()) {
    // Counted first: ticks that arrive while the box is open do not show it again.
    m_nTicks = kPCNodeWarningTick + 1;
    AfxMessageBox("PC Node Not Connected", MB_OK);
  }
  return 1;
}

void CKestruneApp::TransferStep() {
  CFFile* finished = nullptr;
  int progress = kProgressIdle;
  bool polled = false;
  {
    MutexLock guard(m_linkLock);
    // While the user is asked about one received file (this runs in the
    // box's loop too), the others wait in the queue.
    if (m_pTransferStack && !m_askingAboutRead) {
      int count = m_pTransferStack->GetFinishedCount();
      if (count > 0) finished = m_pTransferStack->GetFinishedFile(count - 1, true);
    }
  }
  if (finished) FileFinishedTransfer(finished);
  {
    MutexLock guard(m_linkLock);
    if (m_pTransferStack) {
      m_pTransferStack->OnPacket(0, nullptr, &progress);
      polled = true;
    }
  }
  if (polled) {
    if (CKestruneDoc* doc = GetDocument()) doc->SetProgress(progress);
    ReportTransfers();
  }
}

void CKestruneApp::FileFinishedTransfer(CFFile* finished) {
  if (finished->GetName() == kKeywordScreenDump) {
    // A screen capture is saved as a picture, never filed into the project.
    CFFile capture;
    capture.SetName("ScrnDumpBMP_");
    capture.SetDeviceInfo(finished->DeviceInfo());
    if (finished->GetDataLength() > 0) {
      capture.SetMaxLength(finished->GetDataLength() + 1);
      capture.SetData(finished->Data().data(), finished->GetDataLength());
    }
    capture.SetModified(false);
    if (m_screenExport) m_screenExport(&capture);
    delete finished;
  } else {
    finished->SetModified(false);
    // A read's bytes, or the bytes a write put on the device: the device holds them.
    finished->SetDeviceBaseline();
    if (!GetDocument() || !MayReplaceCopy(*finished)) {
      delete finished;
      return;
    }
    // Looked up again: the question's loop may have ended the program's document.
    CKestruneDoc* doc = GetDocument();
    if (!doc || !doc->AddFile(finished, true)) delete finished;
  }
}

CFFile* CKestruneApp::FindCopy(const CopiesInTransfer::Key& key) const {
  CKestruneDoc* doc = GetDocument();
  CDeviceData* device = doc ? doc->FindDevice(key.code, key.box) : nullptr;
  if (!device) return nullptr;
  if (key.IsImage()) return device->FindEepromFile(key.board);
  int index = -1;
  CFFiles* files = device->GetFlashFiles();
  return files->FindByName(key.name, &index) ? files->GetFile(index) : nullptr;
}

void CKestruneApp::NoteRead(const CopiesInTransfer::Key& key) { m_inTransfer.NoteRead(key, FindCopy(key)); }

void CKestruneApp::NoteWrite(const CFFile& file) {
  // A file without data is not sent.
  if (file.GetDataLength() == 0) return;
  int code = 0, box = 0;
  file.GetDevice(&code, &box);
  m_inTransfer.NoteWrite(CopiesInTransfer::FileKey(code, box, file.GetName()), file.Data());
}

void CKestruneApp::NoteOverwriteDeclined(const CFFile& file) {
  constexpr size_t kKept = 1024;
  if (m_overwriteDeclined.size() >= kKept) m_overwriteDeclined.pop_front();
  int code = 0, box = 0;
  file.GetDevice(&code, &box);
  m_overwriteDeclined.push_back(CopiesInTransfer::FileKey(code, box, file.GetName()));
}

bool CKestruneApp::TakeOverwriteDeclined(const TransferOutcome& outcome) {
  if (outcome.operation != DFTOPWRITE) return false;
  const auto it = std::find_if(m_overwriteDeclined.begin(), m_overwriteDeclined.end(), [&](const auto& key) {
    return key.code == outcome.deviceCode && key.box == outcome.box && key.name == outcome.name;
  });
  if (it == m_overwriteDeclined.end()) return false;
  m_overwriteDeclined.erase(it);
  return true;
}

bool CKestruneApp::MayReplaceCopy(const CFFile& received) {
  const CString name = received.GetName();
  // A listing or a block of an image replaces no copy of the user's.
  if (name == kKeywordDirectory || name == kKeywordReadEERange) return true;
  const CopiesInTransfer::Key key = CopiesInTransfer::KeyOf(received);
  const CFFile* copy = FindCopy(key);
  if (m_inTransfer.TakeWrite(key, received.Data())) {
    // What the device took: the copy, unless it was changed again meanwhile.
    if (!CKestruneDoc::HoldsEdits(copy) || copy->Data() == received.Data()) return true;
    KeepCopy(key, received);
    return false;
  }
  if (!m_inTransfer.ReadReplacesChanges(key, copy, received.Data())) return true;
  const CString device = TransferDeviceName(key.code, key.box);
  CString what;
  if (!key.IsImage()) {
    what = key.name;
  } else if (key.board == 0) {
    what = "The EEPROM image";
  } else {
    what.Format("The EEPROM image of board %d", key.board);
  }
  CString text;
  text.Format(
      "%s was changed in the project while it was being read from %s.\r\n\r\nReplace the changed copy with "
      "the device's copy?",
      what.GetString(), device.GetString());
  m_askingAboutRead = true;
  const int answer = AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION);
  m_askingAboutRead = false;
  if (answer == IDYES) return true;
  KeepCopy(key, received);
  return false;
}

void CKestruneApp::KeepCopy(const CopiesInTransfer::Key& key, const CFFile& received) {
  // The kept copy's edits are now edits of what the device was found to hold.
  if (CFFile* copy = FindCopy(key)) copy->SetDeviceBaseline(received.Data());
  KeptEditedCopies(key.code, key.box, {key.IsImage() ? CString("EEPROM image") : key.name});
}

void CKestruneApp::NotifyTransfers() {
  // One hand-on on its way serves every notice until it runs.
  if (m_transfersNoted.exchange(true)) return;
  HWND window = m_handOnWindow.load();
  if (!window || !::PostMessage(window, WM_KESTRUNE_TRANSFERS, 0, 0)) m_transfersNoted.store(false);
}

void CKestruneApp::HandOnTransfers() {
  m_transfersNoted.store(false);
  // The steps of a tick, without waiting for one, for as long as they move
  // something on: the ended operation is cleared and its result taken, the
  // newest finished file is filed, and the next request starts.
  for (int round = 0; round < kHandOnRounds; ++round) {
    bool moves = false;
    {
      MutexLock guard(m_linkLock);
      moves = m_pTransferStack && (m_pTransferStack->NeedsPoll() ||
                                   (!m_askingAboutRead && m_pTransferStack->GetFinishedCount() > 0));
    }
    if (!moves) break;
    TransferStep();
  }
}

bool CKestruneApp::WantsTimerWork() {
  // After the start, ticks count to the PC-node check and make it.
  if (m_nStartup == 0) {
    if (m_nTicks < kPCNodeWarningTick) return true;
    if (m_nTicks == kPCNodeWarningTick && !m_bPCNodeAnswered.load()) return true;
  }
  // Transfers show their progress tick by tick.
  MutexLock guard(m_linkLock);
  return m_pTransferStack && m_pTransferStack->HasWork();
}

// ---- Services ------------------------------------------------------------------------------------

CKestruneDoc* CKestruneApp::GetDocument() const {
  CDocTemplate* tmpl = GetFirstDocTemplate();
  return tmpl ? dynamic_cast<CKestruneDoc*>(tmpl->GetFirstDocument()) : nullptr;
}

CMainFrame* CKestruneApp::GetMainFrame() const { return dynamic_cast<CMainFrame*>(m_pMainWnd); }

HWND CKestruneApp::GetProgressCtrl() {
  CMainFrame* frame = GetMainFrame();
  return frame ? frame->GetProgressCtrl() : nullptr;
}

void CKestruneApp::SetDocumentModified(bool modified) {
  if (CKestruneDoc* doc = GetDocument()) doc->SetModifiedFlag(modified);
}

bool CKestruneApp::RequestRead(const char* name, int code, int box) {
  {
    MutexLock guard(m_linkLock);
    if (!m_pTransferStack || !m_pTransferStack->RequestRead(name, code, box)) return false;
  }
  NoteRead(CopiesInTransfer::FileKey(code, box, name));
  return true;
}

bool CKestruneApp::RequestRename(const CSelObj& selection, const char* newName) {
  int code = 0, box = 0;
  selection.GetDevice(&code, &box);
  CString oldName = selection.GetNameString();
  MutexLock guard(m_linkLock);
  return m_pTransferStack && m_pTransferStack->RequestRename(oldName, code, box, newName);
}

void CKestruneApp::ApplyTransferSettings() {
  MutexLock guard(m_linkLock);
  if (!m_pTransferStack) return;
  m_pTransferStack->SetRetryDelay(m_opt.GetRetryDelay());
  m_pTransferStack->SetRetries(m_opt.GetRetries());
}

bool CKestruneApp::SetSerialPort(int port, int baud) {
  bool opened = false;
  CString problem;
  {
    MutexLock guard(m_linkLock);
    if (!m_pVarnet) return false;
    opened = m_pVarnet->SetPort(port, static_cast<DWORD>(baud));
    if (!opened) problem = m_pVarnet->LastOpenError();
  }
  ReportPortProblem(problem);
  return opened;
}

void CKestruneApp::SetViewMode(UINT commandId) {
  int index = commandId == 32863 ? 0 : commandId == 32864 ? 1 : commandId == 32865 ? 2 : 1;
  m_opt.SetViewIndex(index);
  if (CKestruneDoc* doc = GetDocument()) doc->UpdateAllViews(nullptr, kHintViewMode, nullptr);
}
