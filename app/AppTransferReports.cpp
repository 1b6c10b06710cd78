// What the user is told of the work with the devices: the status bar's line
// while the transfer queue works and when an operation has ended, the
// messages of refusals and failures, stopping the queue, and the question
// before the program ends while transfers still run.
#include <algorithm>
#include <utility>

#include "app/KestruneApp.h"
#include "app/TransferNotice.h"
#include "comm/D2FTransfer.h"
#include "comm/SX32Connection.h"
#include "comm/VarnetPacketSender.h"
#include "platform/base/Debug.h"
#include "platform/base/MessageBox.h"
#include "platform/window/Window.h"
#include "project/DeviceTypeName.h"
#include "project/FFile.h"
#include "project/FirmwareImage.h"
#include "project/document/KestruneDoc.h"

namespace {

bool IsFirmwareWrite(int operation) {
  return operation == DFTOPFWWRITE || operation == DFTOPFWWRITEa5 || operation == DFTOPEEFIRMWARE;
}

// At most this many problems go into one message; the rest are counted.
constexpr size_t kProblemsShown = 3;

// "a, b and c"
CString JoinedNames(const std::vector<CString>& names) {
  CString joined;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) joined += i + 1 == names.size() ? " and " : ", ";
    joined += names[i];
  }
  return joined;
}

// Transfers named as "what of device", each device named once after its own:
// "A, B and C of Touch Panel Box 2; D of IR Device Box 1".
CString NamesByDevice(const std::vector<CString>& transfers) {
  std::vector<std::pair<CString, std::vector<CString>>> devices;
  for (const CString& transfer : transfers) {
    const size_t at = transfer.str().rfind(" of ");
    const CString device = at == std::string::npos ? CString() : CString(transfer.str().substr(at + 4));
    const CString what = at == std::string::npos ? transfer : CString(transfer.str().substr(0, at));
    auto it = std::find_if(devices.begin(), devices.end(), [&](const auto& d) { return d.first == device; });
    if (it == devices.end()) it = devices.insert(devices.end(), {device, {}});
    it->second.push_back(what);
  }
  CString text;
  for (const auto& [device, whats] : devices) {
    if (!text.IsEmpty()) text += "; ";
    text += JoinedNames(whats);
    if (!device.IsEmpty()) text += " of " + device;
  }
  return text;
}

}  // namespace

void CKestruneApp::ShowStatus(const CString& text) {
  if (text.IsEmpty()) return;
  m_activityShown = false;
  if (text == m_transferStatus) return;
  m_transferStatus = text;
  if (CMainFrame* frame = GetMainFrame(); frame && frame->m_hWnd) frame->SetIdleText(text);
  if (IsDebugOutputEnabled()) OutputDebugString("Status: " + text + "\n");
}

void CKestruneApp::KeptEditedCopies(int, int, const std::vector<CString>& names) {
  if (names.empty()) return;
  // Short: it ends the line of the device's transfers, which names the device.
  CString text = "Kept the changed ";
  if (names.size() > 4) {
    text.AppendFormat("copies of %u files", static_cast<unsigned>(names.size()));
  } else {
    for (size_t i = 0; i < names.size(); ++i) {
      if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
      text += names[i];
    }
  }
  m_keptNotes.push_back(text + ".");
}

CString CKestruneApp::LineProblem() const {
  {
    MutexLock guard(m_linkLock);
    if (m_pVarnet) return m_pVarnet->LineProblem();
  }
  return ServerLinkProblem();
}

namespace {

const CSX32Connection* ServerConnection(IBaseVarnetPacketSender* sender) {
  const auto* packets = dynamic_cast<CVarnetPacketSender*>(sender);
  return packets ? packets->GetConnection() : nullptr;
}

}  // namespace

CString CKestruneApp::ServerLinkProblem() const {
  MutexLock guard(m_linkLock);
  const CSX32Connection* connection = ServerConnection(m_pSender.get());
  return connection ? connection->LinkProblem() : CString();
}

bool CKestruneApp::ServerIsLost() const {
  MutexLock guard(m_linkLock);
  const CSX32Connection* connection = ServerConnection(m_pSender.get());
  return connection && connection->IsLost();
}

int CKestruneApp::ServerLossReports() const {
  MutexLock guard(m_linkLock);
  const CSX32Connection* connection = ServerConnection(m_pSender.get());
  return connection ? connection->LossReports() : 0;
}

void CKestruneApp::ReportTransfers() {
  std::vector<TransferOutcome> outcomes;
  TransferOutcome activity;
  bool busy = false;
  CString reportProblem;
  {
    MutexLock guard(m_linkLock);
    if (!m_pTransferStack) return;
    outcomes = m_pTransferStack->TakeOutcomes();
    busy = m_pTransferStack->GetActivity(&activity);
    reportProblem = m_pTransferStack->TakeReportProblem();
  }
  if (!reportProblem.IsEmpty()) {
    // Told at once: the update goes on, but its report does not.
    m_transferProblems.push_back(reportProblem);
    m_problemsUrgent = true;
  }
  TakeWriteOutcomes(outcomes);
  {
    MutexLock guard(m_heldLossLock);
    if (!m_heldLoss.IsEmpty()) m_pendingLoss = std::exchange(m_heldLoss, CString());
  }
  const CString line = outcomes.empty() ? CString() : LineProblem();
  const bool serverLost = !outcomes.empty() && !ServerLinkProblem().IsEmpty();
  CString last;
  for (const TransferOutcome& outcome : outcomes) {
    if (outcome.operation == DFTOPDIR && outcome.result != TransferOutcome::kDone) {
      // Loading all files ended with its list: a later list the user reads loads nothing unasked.
      if (CKestruneDoc* doc = GetDocument())
        if (CDeviceData* device = doc->FindDevice(outcome.deviceCode, outcome.box)) device->SetLoadAll(false);
    }
    const TransferNotice notice = DescribeTransferOutcome(outcome, line, TakeOverwriteDeclined(outcome));
    if (notice.status.IsEmpty() && notice.problem.IsEmpty()) continue;
    ++m_batchCount;
    if (!notice.problem.IsEmpty()) {
      ++m_batchFailed;
      m_batchProblem = notice.status;
      const bool silent = IsToldWithItsBatch(outcome);
      if ((outcome.status == TransferOutcome::kNoLink || EndedWaitingForAnAnswer(outcome)) && serverLost) {
        // Nothing reached a device: the server's loss or silence has a box of its own.
        ++m_batchLinkFailed;
        m_batchLinkNames.push_back(TransferWhat(outcome));
      } else if (silent && (line.IsEmpty() || outcome.status != TransferOutcome::kNoStatus)) {
        // A device that stopped answering, replies that announced lengths they
        // did not hold, a serial line that is gone: all that was left undone
        // in one box when the batch ends, each file named.
        m_silentFailures.push_back(outcome);
      } else {
        m_transferProblems.push_back(notice.problem);
      }
    }
    if (!notice.status.IsEmpty()) last = notice.status;
    // The file list read after a file was read or written is not what the user asked for.
    if (outcome.operation != DFTOPDIR || m_batchMain.IsEmpty()) m_batchMain = notice.status;
  }
  if (busy) {
    ShowStatus(DescribeTransferActivity(activity));
    m_activityShown = true;
  } else if (last.IsEmpty() && m_activityShown && !outcomes.empty()) {
    // Commands that expect no answer (the IR device's modes, a reset) have no
    // notice of their own: the line still saying "sending" is ended here.
    const TransferOutcome& ended = outcomes.back();
    const char* how = ended.result == TransferOutcome::kDone      ? "sent"
                      : ended.result == TransferOutcome::kStopped ? "stopped"
                                                                  : "not sent";
    ShowStatus(TransferDeviceName(ended.deviceCode, ended.box) + ": " + how + ".");
  } else if (!last.IsEmpty()) {
    // A batch with a failure ends on the failure, not on what went well after it.
    last = m_batchFailed > 0 ? m_batchProblem : m_batchMain;
    if (m_batchCount > 1) {
      if (m_batchFailed == 0) {
        last.AppendFormat("  All %d transfers done.", m_batchCount);
      } else {
        last.AppendFormat("  %d of %d transfers not done.", m_batchFailed, m_batchCount);
      }
    }
    m_batchCount = 0;
    m_batchFailed = 0;
    m_batchProblem.Empty();
    m_batchMain.Empty();
    for (const CString& text : DescribeSilentFailures(m_silentFailures, LineProblem()))
      m_transferProblems.push_back(text);
    m_silentFailures.clear();
    // A loss told during this batch covers it; a batch after it is told once why nothing was done.
    const int lossReports = ServerLossReports();
    if (!m_pendingLoss.IsEmpty() && m_batchLinkFailed == 0 && !ServerIsLost() && ServerLinkProblem().IsEmpty()) {
      // The server was silent for a while and answered again within the
      // tries of the transfer that met the silence: nothing was left undone.
      m_pendingLoss.Empty();
    } else if (!m_pendingLoss.IsEmpty()) {
      // The server was lost during this batch: its one box names what the loss left undone.
      CString text = std::exchange(m_pendingLoss, CString());
      if (m_batchLinkFailed > 0)
        text += CString::Formatted("\n\n%d transfer%s not done: %s.", m_batchLinkFailed,
                                   m_batchLinkFailed == 1 ? " was" : "s were",
                                   NamesByDevice(m_batchLinkNames).GetString());
      m_transferProblems.insert(m_transferProblems.begin(), text);
    } else if (m_batchLinkFailed > 0 && lossReports == m_lossReportsSeen) {
      const CString names = NamesByDevice(m_batchLinkNames);
      const CString advice =
          ServerIsLost() ? CString::Formatted("Start %s again to connect to the server once it works again.",
                                              GetMessageBoxAppName().GetString())
                         : CString("The next command asks the server again.");
      m_transferProblems.push_back(CString::Formatted("%d transfer%s not done (%s): %s.\n\n%s", m_batchLinkFailed,
                                                      m_batchLinkFailed == 1 ? " was" : "s were", names.GetString(),
                                                      ServerLinkProblem().GetString(), advice.GetString()));
    }
    m_batchLinkFailed = 0;
    m_batchLinkNames.clear();
    m_lossReportsSeen = lossReports;
    for (const CString& note : m_keptNotes) last += "  " + note;
    m_keptNotes.clear();
    ShowStatus(last);
  } else if (!busy && !m_keptNotes.empty()) {
    // Nothing was left to read.
    CString notes;
    for (const CString& note : m_keptNotes) notes += (notes.IsEmpty() ? "" : "  ") + note;
    m_keptNotes.clear();
    ShowStatus(notes);
  }
  // Lost while no transfer ran: told at once.
  if (!busy && !m_pendingLoss.IsEmpty()) m_transferProblems.insert(m_transferProblems.begin(), std::exchange(m_pendingLoss, CString()));
  if (m_transferProblems.empty() || m_problemsPosted || m_holdProblems || (busy && !m_problemsUrgent)) return;
  // Shown from the program's own loop: this may run inside a hand-on that a
  // worker thread waits for, or inside another box's loop.
  CMainFrame* frame = GetMainFrame();
  if (frame && frame->m_hWnd &&
      ::PostMessage(frame->m_hWnd, WM_COMMAND, MAKEWPARAM(ID_SHOW_TRANSFER_PROBLEMS, 0), 0)) {
    m_problemsPosted = true;
  }
}

void CKestruneApp::TakeWriteOutcomes(const std::vector<TransferOutcome>& outcomes) {
  CKestruneDoc* doc = GetDocument();
  bool cleared = false;
  for (const TransferOutcome& outcome : outcomes) {
    if (outcome.operation == DFTOPEERANGEWRITE) {
      // Part of the device's EEPROM now holds what was written there: the
      // project's image is compared with that.
      CFFile* copy =
          doc && outcome.result == TransferOutcome::kDone && outcome.written
              ? FindCopy(CopiesInTransfer::ImageKey(outcome.deviceCode, outcome.box, outcome.board))
              : nullptr;
      if (!copy) continue;
      const bool edited = CKestruneDoc::HoldsEdits(copy);
      copy->SetDeviceRange(outcome.start, FileBytes(outcome.written->data(), outcome.written->size()));
      cleared = cleared || edited != CKestruneDoc::HoldsEdits(copy);
      continue;
    }
    const bool image = outcome.operation == DFTOPEEIMAGEWRITE;
    if (outcome.operation != DFTOPWRITE && !image) continue;
    const CopiesInTransfer::Key key =
        image ? CopiesInTransfer::ImageKey(outcome.deviceCode, outcome.box, outcome.board)
              : CopiesInTransfer::FileKey(outcome.deviceCode, outcome.box, CString(outcome.name));
    if (outcome.result != TransferOutcome::kDone) {
      if (!image) m_inTransfer.WriteFailed(key);
      continue;
    }
    CFFile* copy = doc && outcome.written ? FindCopy(key) : nullptr;
    if (!copy) continue;
    // The device holds what it took; a copy changed again since still differs from it.
    const bool edited = CKestruneDoc::HoldsEdits(copy);
    copy->SetDeviceBaseline(FileBytes(outcome.written->data(), outcome.written->size()));
    cleared = cleared || edited != CKestruneDoc::HoldsEdits(copy);
    if (!copy->IsModified() || !(copy->Data() == *outcome.written)) continue;
    copy->SetModified(false);
    cleared = true;
  }
  // The device tree shows which copies hold changes.
  if (cleared) doc->UpdateAllViews(nullptr, kHintModified, nullptr);
}

void CKestruneApp::OnShowTransferProblems() {
  m_problemsPosted = false;
  // Shown, if at all, when the exit questions have been answered.
  if (m_holdProblems) return;
  {
    MutexLock guard(m_logProblemLock);
    if (!m_logProblem.IsEmpty()) m_transferProblems.insert(m_transferProblems.begin(), std::exchange(m_logProblem, CString()));
  }
  m_problemsUrgent = false;
  // The message already open shows the rest when it closes.
  if (m_showingProblem) return;
  m_showingProblem = true;
  while (!m_transferProblems.empty()) {
    const size_t shown = std::min(kProblemsShown, m_transferProblems.size());
    CString text;
    for (size_t i = 0; i < shown; ++i) {
      if (i > 0) text += "\n\n";
      text += m_transferProblems[i];
    }
    // The rest by their first lines, which name what was not done.
    if (m_transferProblems.size() > shown) text += "\n\nNot done either:";
    for (size_t i = shown; i < m_transferProblems.size(); ++i) {
      const CString& problem = m_transferProblems[i];
      const int end = problem.Find('\n');
      text += "\n- " + (end < 0 ? problem : problem.Left(end));
    }
    m_transferProblems.clear();
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  }
  m_showingProblem = false;
}

bool CKestruneApp::StopTransfers() {
  // What ended before the stop is told as it ended.
  ReportTransfers();
  TransferOutcome activity;
  int ended = 0;
  {
    MutexLock guard(m_linkLock);
    if (!m_pTransferStack) return false;
    m_pTransferStack->GetActivity(&activity);
    ended = m_pTransferStack->StopAll();
  }
  if (ended == 0) return false;
  ReportTransfers();
  // Writes that waited were dropped without an outcome.
  m_inTransfer.ForgetWrites();
  if (activity.operation == 0) {
    ShowStatus(CString::Formatted("Dropped %d waiting transfer%s.", ended, ended == 1 ? "" : "s"));
  } else if (activity.waiting > 0) {
    ShowStatus(m_transferStatus + CString::Formatted("  Dropped %d waiting transfer%s.", activity.waiting,
                                                     activity.waiting == 1 ? "" : "s"));
  }
  return true;
}

bool CKestruneApp::AskStopTransfers(const char* action) {
  TransferOutcome activity;
  {
    MutexLock guard(m_linkLock);
    if (!m_pTransferStack || !m_pTransferStack->GetActivity(&activity)) return true;
  }
  CString text;
  if (activity.operation != 0) {
    text = "A transfer is still running: " + DescribeRunningTransfer(activity) + ".";
    if (activity.waiting > 0)
      text.AppendFormat(" %d more wait%s behind it.", activity.waiting, activity.waiting == 1 ? "s" : "");
  } else {
    text.Format("%d transfer%s wait%s to run.", activity.waiting, activity.waiting == 1 ? "" : "s",
                activity.waiting == 1 ? "s" : "");
  }
  const bool several = activity.waiting + (activity.operation != 0 ? 1 : 0) > 1;
  text.AppendFormat(
      "\n\nStop %s and %s? A device is left as an unfinished transfer leaves it: a file being written is not "
      "kept, and a device whose firmware is being updated may wait in its loader until it is updated again.",
      several ? "them" : "it", action);
  return AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool CKestruneApp::ConfirmStopTransfers(const char* action) {
  if (!AskStopTransfers(action)) return false;
  StopTransfers();
  return true;
}

BOOL CKestruneApp::SaveAllModified() {
  // The transfers the user agrees to stop say nothing more while the questions are open.
  m_holdProblems = true;
  // A No or Cancel here (or a save that did not happen) keeps the program and
  // everything it was doing, and what it has to say.
  const bool leave = AskStopTransfers("exit") && CWinApp::SaveAllModified();
  if (!leave) {
    m_holdProblems = false;
    ReportTransfers();
    return FALSE;
  }
  StopTransfers();
  // What the stopped transfers had left to say goes with them.
  m_transferProblems.clear();
  m_silentFailures.clear();
  m_holdProblems = false;
  return TRUE;
}

bool CKestruneApp::ConfirmReplaceProject(CDocument* doc, const char* action) {
  if (!AskStopTransfers(action)) return false;
  return !doc || doc->SaveModified();
}

void CKestruneApp::OnProjectReplaced() {
  StopTransfers();
  m_inTransfer.Clear();
  // What the old project's transfers brought in and was not filed yet
  // belongs to it, not to the new one.
  MutexLock guard(m_linkLock);
  if (!m_pTransferStack) return;
  for (int count = m_pTransferStack->GetFinishedCount(); count > 0; --count)
    delete m_pTransferStack->GetFinishedFile(count - 1, true);
}

void CKestruneApp::OnStopTransfers() {
  TransferOutcome activity;
  {
    MutexLock guard(m_linkLock);
    if (!m_pTransferStack || !m_pTransferStack->GetActivity(&activity)) return;
  }
  // Only a firmware update is worth a question: a device may be left in its loader.
  if (IsFirmwareWrite(activity.operation)) {
    ConfirmStopTransfers("go on without them");
    return;
  }
  StopTransfers();
}

void CKestruneApp::OnUpdateStopTransfers(CCmdUI* ui) {
  MutexLock guard(m_linkLock);
  ui->Enable(m_pTransferStack && m_pTransferStack->GetActivity(nullptr) ? TRUE : FALSE);
}

bool CKestruneApp::CheckFirmwareImage(const CFFile* image, int deviceCode, const CString& target,
                                      const CString& path) {
  const CString& device = target;
  const BYTE* data = nullptr;
  const DWORD length = image ? image->GetData(&data) : 0;
  if (length == 0) {
    AfxMessageBox(
        CString::Formatted("No firmware image is loaded, so nothing was sent to %s.\n\nChoose a firmware "
                           "file with Browse... and press OK.",
                           device.GetString()),
        MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  int imageDevice = -1, version = 0, build = 0;
  if (GetFirmwareImageInfo(data, length, &imageDevice, &version, &build) && imageDevice != deviceCode) {
    CString text;
    text.Format("The firmware image%s%s is made for %s (device code %d), not for %s: nothing was sent.",
                path.IsEmpty() ? "" : " in ", path.GetString(),
                GetDeviceTypeNameString(imageDevice, 1, 0).GetString(), imageDevice, device.GetString());
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  return true;
}
