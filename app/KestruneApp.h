// CKestruneApp: the application object. It starts the program in a fixed
// order (settings, packet log, document template and main window, the link
// to the network, the packet sender and the transfer queue), receives every
// packet from the network and fans it out to its consumers, runs the timer
// work, and shuts everything down so that nothing uses a deleted object.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CopiesInTransfer.h"
#include "app/KestruneDocTemplate.h"
#include "app/dialogs/HotKeyHost.h"
#include "app/dialogs/OptPages.h"
#include "comm/D2FTransferStack.h"
#include "comm/PacketListener.h"
#include "comm/PacketLog.h"
#include "comm/Varnet.h"
#include "comm/VarnetPacketSender.h"
#include "mainwindow/MainFrame.h"
#include "platform/base/ThreadAnnotations.h"
#include "platform/framework/WinApp.h"
#include "project/OptKRN.h"
#include "project/document/KestruneDoc.h"
#include "project/document/PacketSlots.h"
#include "app/PresetsDlg.h"
#include "resources/CommandIds.h"

class CAppProjectFiles;
class CClientEventSinkPrimitive;
class CFFile;
class IIRDeviceLink;
class IIRProjectFiles;
class IProjectFiles;

// Posted to the user-interface thread (no window) to end the program as Exit does.
constexpr UINT WM_KESTRUNE_QUIT = WM_APP + 0x101;
// Connection types of Options/Connection.
enum : int { kConnectionServer = 0, kConnectionServerLite = 1, kConnectionSerial = 2 };

// The program's file version, major.minor.release.build.
struct FileVersion {
  int parts[4] = {0, 0, 0, 0};
};

// The version this build of the program carries, "major.minor.release".
std::string ProgramVersionText();

class CKestruneApp : public CWinApp,
                     public IClientEventSinkPrimitiveListener,
                     public IKestruneDocHost,
                     public IMainFrameOwner,
                     public IPacketSlots,
                     public IOptionsHost,
                     public IProjectSwitch {
 public:
  CKestruneApp();
  ~CKestruneApp() override;
  CKestruneApp(const CKestruneApp&) = delete;
  CKestruneApp& operator=(const CKestruneApp&) = delete;

  BOOL InitInstance() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL PumpMessage() override;
  // Idle: besides the framework's own work, the open project's bytes become the program's own.
  BOOL OnIdle(LONG count) override;
  // A quit request taken by a modal loop: ends the loops, then closes the
  // main window as Exit does once the program's own loop has it again.
  void RequestQuitFromModalLoop();
  int ExitInstance() override;

  // Received packets: every record from either link ends here.
  void OnRawPacket(VarnetRawPacket* packet) override;
  // Records a link could not keep: the packet log says how many, where they came.
  void OnRecordsLost(unsigned long count, const SYSTEMTIME& last) override;
  void DispatchPacket(const BYTE* packet);
  void DispatchPacketOnUiThread() override;
  // Runs call on the user-interface thread and returns when it has run: at
  // once on that thread, through the main window from any other. Without a
  // main window nothing runs and the answer is false.
  bool RunOnUiThread(const std::function<void()>& call);
  void RunUiCall() override;

  // Slots.
  void SetPacketListener(CVarnetPacketListener* listener) override;
  void SetReadEERangeNotifier(CTPNotifyREADEERange* notifier) override;
  void SetOpenDialog(CTPOpenDialog* dialog) override;
  void NotifyReadEERange(CFFile* block) override;
  // The settings controller and the serial-number dialog are owned while set;
  // setting another deletes the previous one, null empties the slot.
  void SetSettingsController(CDevicePacketSink* controller);
  void SetSerialNumberDialog(CDevicePacketSink* dialog);

  int OnTimerWork() override;
  void HandOnTransfers() override;
  bool WantsTimerWork() override;
  void OnMainFrameCreated(CWnd* frame) override;
  void OnMainFrameDestroyed() override;

  // Services for the rest of the program.
  CKestruneDoc* GetDocument() const;
  CMainFrame* GetMainFrame() const;
  HWND GetProgressCtrl() override;
  void SetDocumentModified(bool modified);
  bool RequestRead(const char* name, int code, int box) override;
  bool RequestRename(const CSelObj& selection, const char* newName) override;
  // Said in the status bar when the device's transfers have ended.
  void KeptEditedCopies(int code, int box, const std::vector<CString>& names) override;
  void ApplyTransferSettings() override;
  // Reopens the serial link on another port; a port that does not open is
  // reported on screen with its name and the reason.
  bool SetSerialPort(int port, int baud) override;
  // The packet log switched and moved at once by the Connection page; a
  // folder it cannot write to is reported on screen.
  void ApplyPacketLog(bool enabled, const CString& folder) override;
  void InvalidateMainWindow() override;
  // Starts the packet log again as the settings now have it (after they
  // change); a folder it cannot write to is reported on screen.
  void RestartPacketLog();
  void SetViewMode(UINT commandId) override;

  // ---- The menu commands (AppCommands.cpp, AppPresets.cpp) ----
  // The selected file or device's commands, as the document hands them on.
  void OnFileCommand(UINT id) override;
  void OnDeviceCommand(UINT id) override;
  void OnTemporaryPassFilter() override;
  void OnUserButton(CTPUserButton* button, bool edit) override;
  void OnIRCommand(UINT id, int box, int index) override;
  // Reads or writes the selected flash file or EEPROM image.
  void ReadSelection();
  void WriteSelection();
  // The "New" dialog; mode 1 offers only devices.
  void NewItem(int mode);
  void AddDevice(int deviceCode);
  // A file from disk into the project for the device; the extension preselects the dialog's filter.
  void ImportPcFile(int deviceCode, int box, const char* extension);
  // Fills the file with the touch panel's loader image; false without one.
  static bool LoadFirmwareHelper(CFFile* file);
  void OnUpdateFirmwareSingle();
  void OnUpdateFirmwareRange();
  // Presets 1..12, and the "Presets" dialog.
  void OnRecallPreset(UINT id);
  const PresetSettings& GetPresetSettings() const { return m_presets; }
  // Whether a file command runs now (a second one is refused until it ends).
  bool IsInFileCommand() const { return m_bInFileCommand; }

  // ---- What the user is told of the device operations (AppTransferReports.cpp) ----
  // Takes how the queue's operations ended and what runs now: the status bar
  // says it, and a refusal or failure is shown in a message that names the
  // device and the reason (one message at a time, shown from the program's
  // own loop). Called wherever finished transfers are taken from the queue.
  void ReportTransfers();
  // Sets the status bar's line, which stays until the next one.
  void ShowStatus(const CString& text);
  // Stops the running transfer and the waiting ones, and says so; false when
  // there was nothing to stop.
  bool StopTransfers();
  // Asks whether to stop the queue's work for the reason given ("exit"):
  // true when nothing runs or the user agreed (the transfers are then
  // stopped), false to keep them running.
  bool ConfirmStopTransfers(const char* action);
  // The same question, stopping nothing: true when nothing runs or the user
  // agreed to stop, false to keep them running.
  bool AskStopTransfers(const char* action);
  // The end of the program asks about running transfers, then about the
  // project's changes, and stops the transfers only when both let it end.
  BOOL SaveAllModified() override;
  // New and Open ask the same two questions before the project is replaced,
  // and stop the old project's transfers once it has been.
  bool ConfirmReplaceProject(CDocument* doc, const char* action) override;
  void OnProjectReplaced() override;

  COptKRN& Options() { return m_opt; }
  CVarnet* GetVarnet() const { return m_pVarnet.get(); }
  // For the user-interface thread, which alone makes and drops the sender: it
  // sends without the link lock, since a server that went away says so in a
  // box, whose loop runs the timer work that takes that lock.
  IBaseVarnetPacketSender* GetSender() const { return m_pSender.get(); }
  CD2FTransferStack* GetTransferStack() const { return m_pTransferStack.get(); }
  CPacketLog& GetPacketLog() { return m_packetLog; }
  bool IsStartingUp() const { return m_nStartup != 0; }
  bool IsPCNodeAnswered() const { return m_bPCNodeAnswered.load(); }
  bool HasEventSink() const { return m_pEventSink != nullptr; }
  LONG GetClientId() const { return m_nClientId; }
  int GetTickCount() const { return m_nTicks; }

  // Where the file version comes from (the build's own by default); false: not readable.
  using VersionSource = std::function<bool(FileVersion*)>;
  void SetVersionSource(VersionSource source) { m_versionSource = std::move(source); }
  // What becomes of a received screen capture: by default the PC-file export,
  // which offers it as a Windows bitmap in the save-file dialog. Without one
  // the capture is dropped.
  using ScreenCaptureExport = std::function<void(CFFile* capture)>;
  void SetScreenCaptureExport(ScreenCaptureExport exporter) { m_screenExport = std::move(exporter); }

 protected:
  void ChooseLink(int connection);
  void ReloadLastProject();
  void AnswerPCNode();
  void HandOnToUiThread(const BYTE* packet);
  // The transfer part of a tick: the newest finished file is filed, then the
  // queue is polled (it clears an ended operation and starts the next request)
  // and its progress goes to the document.
  void TransferStep();
  // Where every finished transfer goes: a screen capture to its export, any
  // other file into the project.
  void FileFinishedTransfer(CFFile* finished);
  // The project's copy that a file received for the key replaces (null: none).
  CFFile* FindCopy(const CopiesInTransfer::Key& key) const;
  // A read of the key was asked for: what its copy holds now is what the
  // read may replace without asking again.
  void NoteRead(const CopiesInTransfer::Key& key);
  // A write of the file was asked for: its result, which comes back as a
  // received file, is told from a read by the bytes it sent.
  void NoteWrite(const CFFile& file);
  // A write of the file goes out after "No" to "Over write existing data?":
  // if the device refuses it for the file it already has, the refusal may
  // point back to that question.
  void NoteOverwriteDeclined(const CFFile& file);
  // Whether the ended write was one of those (its note is forgotten).
  bool TakeOverwriteDeclined(const TransferOutcome& outcome);
  // Whether a received file may replace its project copy. A write's own
  // result never replaces a copy changed again while it was written; a read
  // replaces a copy changed since it was asked for only when the user says
  // so. A copy kept is said in the status bar.
  bool MayReplaceCopy(const CFFile& received);
  // The copy of the key stays, compared from now on with the bytes received;
  // the status bar will say it was kept.
  void KeepCopy(const CopiesInTransfer::Key& key, const CFFile& received);
  // Copies the devices confirmed they now hold, byte for byte, are no longer
  // marked as changed (a copy changed again while it was written stays so);
  // writes that ended without their result are forgotten.
  void TakeWriteOutcomes(const std::vector<TransferOutcome>& outcomes);
  // From any thread: the transfer queue has work, handed on at once on the
  // user-interface thread (HandOnTransfers).
  void NotifyTransfers();
  void RunUiConsumers(const BYTE* packet);
  void StopSerialLink();
  void ReportPortProblem(const CString& problem);
  // The packet log as the settings have it; what keeps it from writing, or empty.
  CString OpenPacketLog();
  void OnFileNewCommand();
  // A command the selection cannot take is refused with a box saying why
  // (the document's reason); true when it was.
  bool RefusedForSelection(UINT id);
  // Help/About: the About box, modal.
  void OnAppAbout();
  // Preferences: the options sheet.
  void OnOptions();
  // "Edit DMX scenes": the scene editor for the selected touch panel.
  void OnEditDMXScenes();
  // The selected panel's "LCD Settings" sheet.
  void OnLcdSettings();
  // Command helpers (AppCommands.cpp).
  void OnUpdateFirmwareSingleUI(CCmdUI* ui);
  void OnUpdateAlwaysEnabled(CCmdUI* ui);
  void RemoveSelectedFile();
  void ShowDeviceSettings(int kind);
  void FileSettings(UINT id);
  void ReadDeviceIntoProject();
  void ReadOrWriteAllFiles(UINT id);
  void FormatFlash();
  void RemoveDevice();
  // Before a command drops or replaces project copies of the device: those
  // that hold edits (CKestruneDoc::HoldsEdits) are named, and the user is
  // asked whether what the command does (e.g. "Deleting the device") may lose
  // them. True when none holds edits or the answer is Yes; No leaves them,
  // and the status bar says so.
  bool MayLoseEdits(int code, int box, const std::vector<const CFFile*>& copies, const CString& action);
  // Says that the project keeps these changed copies of the device.
  void KeptEdits(int code, int box, const std::vector<CString>& names);
  void RunSerialNumberDialog();
  void ExportSelectedFile();
  // Files an empty main-board image for a device the project lacks, which creates it.
  bool FileEmptyImage(int code, int box);
  // Device > Stop Transfer Queue.
  void OnStopTransfers();
  void OnUpdateStopTransfers(CCmdUI* ui);
  // Shows the refusals and failures collected since the last message.
  void OnShowTransferProblems();
  // Why nothing can answer: the serial line is gone; empty otherwise.
  CString LineProblem() const;
  // Tells once that packets stopped reaching the log file.
  void TellPacketLogProblem();
  // The server link's loss or silence in a few words, empty while it works; how many times either
  // was told in a box; and whether the link is over.
  CString ServerLinkProblem() const;
  int ServerLossReports() const;
  bool ServerIsLost() const;
  // The firmware image may go to the target (devices of that code): it holds
  // an image whose own header, when it has one, names that device code;
  // otherwise says why nothing is sent.
  bool CheckFirmwareImage(const CFFile* image, int deviceCode, const CString& target, const CString& path);

  // Members in the order the application keeps them.
  COptKRN m_opt;
  CMainWindowHotKeyHost m_hotKeyHost;
  int m_nStartup = 1;
  std::atomic<bool> m_bPCNodeAnswered{false};
  Mutex m_openDialogLock;
  CTPOpenDialog* m_pOpenDialog = nullptr;
  BYTE m_handOn[kVarnetMaxPacket] = {};
  std::unique_ptr<CVarnet> m_pVarnet;
  std::unique_ptr<IBaseVarnetPacketSender> m_pSender;
  DWORD m_dwCookie = 0;
  LONG m_nClientId = 0;
  std::unique_ptr<CDevicePacketSink> m_pSettingsController;
  std::unique_ptr<CDevicePacketSink> m_pSerialNumberDlg;
  std::unique_ptr<CD2FTransferStack> m_pTransferStack;
  std::shared_ptr<IServerMain> m_pServerMain;
  std::shared_ptr<IServerSender> m_pServerSender;
  std::unique_ptr<CClientEventSinkPrimitive> m_pEventSink;
  CPacketLog m_packetLog;
  Mutex m_readEERangeLock;
  CTPNotifyREADEERange* m_pReadEERange = nullptr;
  Mutex m_listenerLock;
  CVarnetPacketListener* m_pPacketListener = nullptr;

  // Guards the sender and the transfer queue against shut-down while the
  // dispatch thread still delivers.
  mutable Mutex m_linkLock;
  // One hand-on at a time; the user-interface side never takes it.
  Mutex m_handOnLock;
  std::atomic<HWND> m_handOnWindow{nullptr};
  // One call at a time from the workers; the user-interface side reads it
  // only while the caller waits in SendMessage.
  Mutex m_uiCallLock;
  const std::function<void()>* m_uiCall = nullptr;
  DWORD m_uiThreadId = 0;
  std::unique_ptr<IIRDeviceLink> m_irLink;
  std::unique_ptr<CAppProjectFiles> m_projectFiles;
  std::unique_ptr<IIRProjectFiles> m_irProjectFiles;
  int m_nTicks = 0;
  // A hand-on of the transfer queue's work is posted to the main window.
  std::atomic<bool> m_transfersNoted{false};
  bool m_quitRequested = false;  // user-interface thread only
  VersionSource m_versionSource;
  ScreenCaptureExport m_screenExport;
  bool m_bInFileCommand = false;  // user-interface thread only
  PresetSettings m_presets;
  // What the user is told of the transfers (user-interface thread only).
  std::vector<CString> m_transferProblems;
  bool m_problemsPosted = false;
  bool m_problemsUrgent = false;
  bool m_showingProblem = false;
  CString m_transferStatus;
  int m_batchCount = 0;
  int m_batchFailed = 0;
  CString m_batchProblem;
  CString m_batchMain;
  // Operations of the batch whose device did not answer: told in one box when it ends.
  std::vector<TransferOutcome> m_silentFailures;
  // Operations of the batch that the lost server ended, and how many times the
  // server's loss had been told in a box when the last batch ended: the batch
  // during which it was lost says nothing more, a later one says so once.
  int m_batchLinkFailed = 0;
  std::vector<CString> m_batchLinkNames;  // what those transfers were to do, for the message
  int m_lossReportsSeen = 0;
  // The box of a server lost or silent during transfers, handed over by the
  // connection (on any thread), and on the user-interface thread until the
  // transfers it left undone have ended: then it is shown once, naming them.
  Mutex m_heldLossLock;
  CString m_heldLoss GUARDED_BY(m_heldLossLock);
  CString m_pendingLoss;
  // Why packets stopped reaching the log file, for the next box.
  Mutex m_logProblemLock;
  CString m_logProblem GUARDED_BY(m_logProblemLock);
  // After "Yes" to stopping the transfers, until the exit questions are
  // answered: their failures are not shown.
  bool m_holdProblems = false;
  // The status line says what a transfer is doing, not yet how it ended.
  bool m_activityShown = false;
  // Edited copies that loading all files left alone, said when the transfers end.
  std::vector<CString> m_keptNotes;
  // The copies that reads and writes on their way concern, as they were when
  // the transfers were asked for (user-interface thread only).
  CopiesInTransfer m_inTransfer;
  // The writes noted by NoteOverwriteDeclined, oldest first; the oldest go
  // beyond a bound, as writes that never end would leave them.
  std::deque<CopiesInTransfer::Key> m_overwriteDeclined;
  // A received file waits for the user's answer: no other is filed meanwhile.
  bool m_askingAboutRead = false;

  DECLARE_MESSAGE_MAP()
};

// The program's resources: the document string, the panes and the menu.
void RegisterKestruneResources();
// What the menu commands show and send: the dialogs they open and the touch
// panel's loader image (AppCommandResources.cpp).
void RegisterCommandResources();
