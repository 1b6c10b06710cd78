/*
 * Runs one transfer at a time as a state machine. A start method fills the fields under m_lock and
 * launches a worker; each step builds the packet for the current state and operation, counts a try
 * and sends with the lock released. Replies come in through Poll or OnPacket, move the state on,
 * clear the tries and kick the worker so that it does not wait out its timeout. An ended operation
 * keeps its state until Poll or Stop records an outcome and resets to idle, and until then a new
 * start is refused.
 */
#include "comm/D2FTransfer.h"

#include <algorithm>
#include <cstring>

#include "comm/TransferMessages.h"
#include "comm/VarnetPacketSender.h"
#include "platform/base/File.h"
#include "platform/base/ThreadWaits.h"
#include "project/DeviceTable.h"
#include "project/FirmwareImage.h"
#include "project/FlashDirectory.h"
#include "project/OptKRN.h"
#include "project/TransferKeywords.h"

using namespace transfer;

namespace {

constexpr DWORD kMaxReadLength = kDefaultMaxFileLength;  // results this long are never filed

// Tests ranges of operation numbers, so it depends on the order of the DFTOP constants: one
// inserted inside a range becomes a file operation here, in the reply handlers and in the
// progress.
bool IsFileOperation(int op) {
  return (op >= DFTOPREAD && op <= DFTOPSCNCAP) || (op >= DFTOPFWWRITEa5 && op <= DFTOPFWCONFIRM2);
}
bool IsMemoryOperation(int op) {
  return (op >= DFTOPEEIMAGEREAD && op <= DFTOPEEFIRMWARE) || op == DFTOPDFREAD || op == DFTOPDFWRITE;
}
// The low five bits decide: 0x21 counts as 1 and succeeds, while 0x70 leaves 16 and does not,
// which is how a write refused with 0x70 reaches its own branch in OnDataReply.
bool IsMemorySuccess(BYTE status) {
  int low = status & 0x1F;
  return low == 0 || low == 1 || low == 3;
}

}  // namespace

CD2FTransfer::CD2FTransfer(CVarnet* serial, IBaseVarnetPacketSender* sender)
    : m_sender(sender), m_serial(serial), m_clock(std::make_shared<CTransferClock>()) {}

CD2FTransfer::~CD2FTransfer() {
  // The lambda gives the lock back before the stopped run is destroyed and its thread joined. The
  // worker needs m_lock to see that it must stop, so joining under the lock could wait forever.
  StoppedRun stopped = [&] {
    MutexLock guard(m_lock);
    return Reset();
  }();
}

// Joins the worker of a run that Reset took away, then closes its events. It must run with m_lock
// free; a run that is null, as after a start that went well, does nothing.
CD2FTransfer::StoppedRun::~StoppedRun() {
  if (!m_run) return;
  if (m_run->thread.joinable()) {
    if (m_run->thread.get_id() == std::this_thread::get_id()) {
      m_run->thread.detach();  // not reached by the worker's own handlers; kept safe all the same
    } else {
      JoinThread(m_run->thread);
    }
  }
  // Closed after the join, because RunLoop waits on these handles until it returns.
  if (m_run->stop) CloseHandle(m_run->stop);
  if (m_run->kick) CloseHandle(m_run->kick);
}

// Null is ignored, so there is a clock at each wait. RunLoop takes its own reference every round:
// a clock replaced during a wait lives until that wait is over, and the new one serves from the
// next round.
void CD2FTransfer::SetClock(std::shared_ptr<ITransferClock> clock) {
  MutexLock guard(m_lock);
  if (clock) m_clock = std::move(clock);
}

void CD2FTransfer::SetActivityNotifier(std::function<void()> notify) {
  MutexLock guard(m_lock);
  m_notify = std::move(notify);
}

// Read by StartThread, so it matters from the next start on: the events are then made but no
// thread, and the caller drives the operation through Step or Run.
void CD2FTransfer::SetSteppedByCaller(bool stepped) {
  MutexLock guard(m_lock);
  m_steppedByCaller = stepped;
}

// A value outside the limits is ignored rather than clamped: the old delay stays and the caller is
// not told. Both limits are themselves allowed.
void CD2FTransfer::SetRetryDelay(int ms) {
  int lo = 0, hi = 0;
  COpt::GetRetryDelayLimits(&lo, &hi);
  MutexLock guard(m_lock);
  if (ms >= lo && ms <= hi) m_retryDelay = ms;
}

void CD2FTransfer::SetRetries(int count) {
  int lo = 0, hi = 0;
  COpt::GetRetryCountLimits(&lo, &hi);
  MutexLock guard(m_lock);
  if (count >= lo && count <= hi) m_retries = count;
}

DWORD CD2FTransfer::GetMemorySize(int deviceCode, int board) {
  return MemorySize(deviceCode, board);
}

bool CD2FTransfer::HasFlashDirectory(int deviceCode) {
  return GetDeviceRow(deviceCode).Has(kFlashDirectory);
}

// 2 means that a result can be fetched, 1 that an operation is under way or not yet cleared away,
// 0 that a start is possible. The result is tested first because a finished operation is not idle
// either.
int CD2FTransfer::GetBusyState() {
  MutexLock guard(m_lock);
  if (m_resultReady) return 2;
  return m_state != DFTIDLE ? 1 : 0;
}

// Copies the whole name array, so the buffer must be at least that large whatever the length of
// the name. False when there is no name, as in a format or after a reset.
bool CD2FTransfer::GetName(char* buffer) {
  MutexLock guard(m_lock);
  if (m_name[0] == 0) return false;
  if (buffer) std::memcpy(buffer, m_name, sizeof m_name);
  return true;
}

// Lends a pointer into the transfer's own buffer, not a copy. It holds until the buffer changes,
// at the latest when Poll or Stop resets the operation, so the caller copies what it wants to keep
// before that.
DWORD CD2FTransfer::GetData(BYTE** data) {
  MutexLock guard(m_lock);
  if (data) *data = m_data.empty() ? nullptr : m_data.data();
  return static_cast<DWORD>(m_data.size());
}

int CD2FTransfer::GetState() {
  return ReadLocked(&CD2FTransfer::m_state);
}
int CD2FTransfer::GetOperation() {
  return ReadLocked(&CD2FTransfer::m_operation);
}
int CD2FTransfer::GetCurrentRequestId() {
  return ReadLocked(&CD2FTransfer::m_currentRequestId);
}
void CD2FTransfer::SetCurrentRequestId(int id) {
  MutexLock guard(m_lock);
  m_currentRequestId = id;
}
bool CD2FTransfer::IsResultReady() {
  return ReadLocked(&CD2FTransfer::m_resultReady);
}
void CD2FTransfer::GetTarget(int* deviceCode, int* box, int* board) {
  MutexLock guard(m_lock);
  if (deviceCode) *deviceCode = m_deviceCode;
  if (box) *box = m_box;
  if (board) *board = m_board;
}
int CD2FTransfer::GetTries() {
  return ReadLocked(&CD2FTransfer::m_tries);
}
int CD2FTransfer::GetPacketSize() {
  return ReadLocked(&CD2FTransfer::m_packetSize);
}
unsigned CD2FTransfer::GetChunk() {
  return ReadLocked(&CD2FTransfer::m_chunk);
}

void CD2FTransfer::SetReportNumber(int number) {
  MutexLock guard(m_lock);
  m_report.SetLineNumber(number);
}

int CD2FTransfer::GetReportNumber() {
  MutexLock guard(m_lock);
  return m_report.GetLineNumber();
}

CString CD2FTransfer::TakeReportProblem() {
  MutexLock guard(m_lock);
  return m_report.TakeProblem();
}

// ---------------------------------------------------------------------------
// Starting and stopping

int CD2FTransfer::OperationForName(const char* name, bool read) const {
  // Keywords count for their own direction and by exact spelling: a read keyword given to a write
  // falls through to DFTOPWRITE as a plain file name. Some results are just the first of a chain:
  // DFTOPDFSTART1 becomes DFTOPDFWRITE once the device has answered the third start packet.
  const bool forceD1 = COpt::GetSearchForceD1() != 0;
  if (read) {
    if (!std::strcmp(name, kKeywordDirectory)) return DFTOPDIR;
    if (!std::strcmp(name, kKeywordScreenDump)) return DFTOPSCNCAP;
    if (!std::strcmp(name, kKeywordReadEE)) return DFTOPEEIMAGEREAD;
    if (!std::strcmp(name, kKeywordReadEERange)) return DFTOPEERANGEREAD;
    if (!std::strcmp(name, kKeywordReadDataFlash)) return DFTOPDFREAD;
    if (!std::strcmp(name, kKeywordFirmwareRange)) return forceD1 ? DFTOPFWRANGESEARCHD1 : DFTOPFWRANGESEARCH;
    return DFTOPREAD;
  }
  if (!std::strcmp(name, kKeywordFirmware)) return forceD1 ? DFTOPFWWRITE : DFTOPFWWRITEa5;
  if (!std::strcmp(name, kKeywordEEFirmware)) return DFTOPEEFIRMWARE;
  if (!std::strcmp(name, kKeywordWriteEE)) return DFTOPEEIMAGEWRITE;
  if (!std::strcmp(name, kKeywordWriteEERange)) return DFTOPEERANGEWRITE;
  if (!std::strcmp(name, kKeywordWriteDataFlash)) return DFTOPDFSTART1;
  return DFTOPWRITE;
}

bool CD2FTransfer::StartThread() {
  // Without a sender nothing could ever be sent: the operation would hang in
  // its first state, so it is refused like a thread that cannot start.
  if (!m_sender) return false;
  std::shared_ptr<ThreadRun> run;
  try {
    run = std::make_shared<ThreadRun>();
  } catch (...) {
    return false;
  }
  m_run = run;  // a reset closes whatever was made of it
  // Both events reset themselves when a wait takes them. A kick set before the worker waits is
  // therefore not lost, and several kicks before one wait lead to a single step.
  run->stop = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  run->kick = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  if (!run->stop || !run->kick) return false;
  if (m_steppedByCaller) return true;
  try {
    // The lambda holds its own reference to the run, so the events and the stop flag outlive a
    // Reset that takes m_run away. The new thread first asks for m_lock, which the start still
    // holds, and so finds the state that Launch sets after this returns.
    run->thread = std::thread([this, run] { RunLoop(*run); });
  } catch (...) {
    return false;
  }
  return true;
}

// Wakes the worker's wait so that the next step follows at once instead of after the timeout. With
// no run there is nobody to wake and the call does nothing.
void CD2FTransfer::Kick() {
  if (m_run && m_run->kick) SetEvent(m_run->kick);
}

// Leaves the operation, the device, the box and the request id as they are; whoever resets clears
// the id. Outcomes copy the name and the data, so they have to be made before this runs.
void CD2FTransfer::ClearFields() {
  m_state = DFTIDLE;
  m_tries = 0;
  m_packetSize = kClosedPacketSize;
  m_handle = 0;
  m_resultReady = false;
  m_data.clear();
  // Clearing keeps the capacity; this asks for the memory of a large transfer to be given back as
  // well.
  m_data.shrink_to_fit();
  m_name[0] = 0;
  m_newName[0] = 0;
  m_offset = m_chunk = m_startAddress = m_rangeLength = 0;
  m_mode = 0;
  m_board = 0;
  m_block = 1;
  m_closeRefused = false;
}

CD2FTransfer::StoppedRun CD2FTransfer::Reset() {
  // The thread is told to stop under the lock, so it acts on nothing after
  // this; it is joined once the caller has let go of the lock. A start may
  // meanwhile begin with a thread and events of its own.
  std::shared_ptr<ThreadRun> run = std::move(m_run);
  if (run) {
    // The flag and the event do different work: the event ends a wait, while the flag stops a
    // worker that is past its wait and about to step. StepFor reads it under the lock.
    run->stopping = true;
    if (run->stop) SetEvent(run->stop);
  }
  ClearFields();
  return StoppedRun(std::move(run));
}

// Sets the fields that reads and writes share; the caller holds the lock and has found the state
// idle. The name is copied without a length check, so callers pass it through IsTransferName
// first. A null name keeps the old name and operation, which StartFormat then sets itself.
bool CD2FTransfer::StartCommon(const char* name, int deviceCode, int box, unsigned mode, int board,
                               bool read) {
  if (name) {
    // The whole array is cleared first, since outcomes and GetName copy all of it and would carry
    // along the tail of a longer earlier name.
    std::memset(m_name, 0, sizeof m_name);
    std::memcpy(m_name, name, std::strlen(name));
  }
  m_deviceCode = deviceCode;
  m_box = box;
  m_mode = mode;
  m_board = board;
  m_block = 1;
  m_tries = 0;
  m_packetSize = kClosedPacketSize;
  m_closeRefused = false;
  m_operation = name ? OperationForName(name, read) : m_operation;
  return true;
}

// Last step of a start: clears what the previous operation left for its outcome, starts the worker
// and then sets the first state. On failure it records a refused outcome and resets, and the
// stopped run goes to the caller, which destroys it after the lock.
bool CD2FTransfer::Launch(int firstState, StoppedRun* stopped) {
  // Kept apart because m_operation moves on with the packets, for example from DFTOPRENAME to
  // DFTOPRENAMEex, while outcomes name what was asked for.
  m_startOperation = m_operation;
  m_endStatus = TransferOutcome::kNoStatus;
  m_failPhase = TransferOutcome::kPhaseRequest;
  m_announced = 0;
  m_received = 0;
  m_dataProblem.Empty();
  if (!StartThread()) {
    // Built before the reset, which wipes the name and data it copies.
    TransferOutcome refused = MakeOutcome(TransferOutcome::kNotStarted);
    refused.status = TransferOutcome::kNoLink;
    AddOutcome(refused);
    *stopped = Reset();
    return false;
  }
  m_state = firstState;
  // Makes the first packet go out at once; without it the worker would first wait a full retry
  // delay.
  Kick();
  NotifyActivity();
  return true;
}

bool CD2FTransfer::StartRead(const char* name, int deviceCode, int box, unsigned mode, int board) {
  // Declared before the guard and so destroyed after it: if the start fails, the thread is joined
  // with the lock already released. The other start methods, Poll and Stop depend on the same
  // order.
  StoppedRun stopped(nullptr);
  MutexLock guard(m_lock);
  return StartReadLocked(name, deviceCode, box, mode, board, &stopped);
}

bool CD2FTransfer::StartReadLocked(const char* name, int deviceCode, int box, unsigned mode, int board,
                                   StoppedRun* stopped) {
  if (m_state != DFTIDLE || !IsTransferName(name)) return false;
  StartCommon(name, deviceCode, box, mode, board, true);
  return Launch(DFTREADREQUEST, stopped);
}

// The end is exclusive: start 100 and end 164 read 64 bytes. An end before the start is refused,
// as the unsigned difference would wrap round to a huge length.
bool CD2FTransfer::StartReadEERange(int deviceCode, int box, unsigned start, unsigned end, unsigned mode,
                                    int board) {
  StoppedRun stopped(nullptr);
  MutexLock guard(m_lock);
  if (m_state != DFTIDLE || end < start) return false;
  m_startAddress = start;
  m_rangeLength = end - start;
  m_chunk = board ? 12 : 64;
  // The request state of a range read makes no buffer of its own, unlike that of a full memory
  // read. The size set here is what later tells the reply handlers that the range is complete.
  if (m_data.empty()) m_data.assign(m_rangeLength, 0);
  return StartReadLocked(kKeywordReadEERange, deviceCode, box, mode, board, &stopped);
}

// Copies the image, checks that its header names the device that owns it, then searches the boxes
// from firstBox to lastBox. It updates nothing itself: the boxes found are collected for
// TakeFirmwareUpdates, and CopyRangeImage supplies the image for each.
bool CD2FTransfer::StartFirmwareRange(const CFFile* image, int firstBox, int lastBox, int /*option*/,
                                      const char* reportPath, unsigned mode) {
  StoppedRun stopped(nullptr);
  MutexLock guard(m_lock);
  if (m_state != DFTIDLE || !image) return false;
  // Emptied before anything can fail, so that a refused search does not leave the boxes of an
  // earlier one to be taken.
  m_foundUpdates = FirmwareUpdates();
  {
    // The image's own name plays no part in the update.
    int code = 0, box = 0;
    image->GetDevice(&code, &box);
    const BYTE* source = nullptr;
    DWORD sourceLength = image->GetData(&source);
    CString text = image->GetText();
    // Whatever the image holds: a copy refused for its length would say so in a box, under the lock.
    m_searchImage.SetMaxLength(std::max(image->GetMaxLength(), sourceLength + 1));
    if (!m_searchImage.SetDeviceInfo(image->DeviceInfo()) || !m_searchImage.SetDevice(code, box) ||
        !m_searchImage.SetBoard(image->GetBoard()) || !m_searchImage.SetData(source, sourceLength) ||
        !m_searchImage.SetText(text, text.GetLength())) {
      return false;
    }
  }
  m_rangeEnd = lastBox;
  // Set before the image is checked, because a refusal is logged too. The first path kept also
  // brings out the report's startup line.
  m_report.SetFileName(reportPath);
  const bool logging = !m_report.GetFileName().IsEmpty();
  int owner = 0, ownerBox = 0;
  m_searchImage.GetDevice(&owner, &ownerBox);
  const BYTE* data = nullptr;
  DWORD length = m_searchImage.GetData(&data);
  int headerCode = -1, version = 0, build = 0;
  bool known = GetFirmwareImageInfo(data, length, &headerCode, &version, &build);
  if (!known || headerCode != owner) {
    // Filled by hand: MakeOutcome reads the members, which still describe the operation before
    // this one. An image whose header cannot be read is told with device -1.
    TransferOutcome refused;
    refused.operation = OperationForName(kKeywordFirmwareRange, true);
    std::memcpy(refused.name, kKeywordFirmwareRange, sizeof kKeywordFirmwareRange);
    refused.deviceCode = owner;
    refused.box = firstBox;
    refused.firstBox = firstBox;
    refused.lastBox = lastBox;
    refused.result = TransferOutcome::kNotStarted;
    refused.length = length;
    refused.imageDevice = known ? headerCode : -1;
    refused.imageVersion = version;
    refused.imageBuild = build;
    AddOutcome(refused);
    // An image for another device is never offered to the devices found.
    if (logging) {
      CString text;
      // The report is Windows-1252 text: the image's path is named in it as that text can.
      text.Format("Firmware file dud %s - is for device %d (%02xhex)", TextOfPath(m_searchImage.GetText()),
                  headerCode, headerCode);
      m_report.Log(text, owner, firstBox, firstBox, version, static_cast<unsigned>(build));
    }
    return false;
  }
  if (!StartReadLocked(kKeywordFirmwareRange, owner, firstBox, 0, m_searchImage.GetBoard(), &stopped)) return false;
  // Set after the launch, yet the worker cannot miss it: its first step needs the lock that is
  // held until this method returns.
  m_mode = mode;
  m_rangeFirst = firstBox;
  m_rangeAnswered = 0;
  m_rangeUpdates = 0;
  m_foundUpdates.bootLoader = (mode & DFTMODE_BOOTLOADER) != 0;
  if (logging) {
    m_report.Log("Scanning for devices to update FW", owner, firstBox, lastBox, version,
                 static_cast<unsigned>(build));
  }
  return true;
}

// Takes the version from m_data and the device from the members, so StartWriteLocked calls it
// after the data has been copied and StartCommon has run.
void CD2FTransfer::ReportFirmwareStart(const char* text) {
  int code = 0, version = 0, build = 0;
  GetFirmwareImageInfo(m_data.data(), static_cast<unsigned>(m_data.size()), &code, &version, &build);
  m_report.Log(text, m_deviceCode, m_box, m_box, version, static_cast<unsigned>(build));
}

bool CD2FTransfer::StartWrite(const char* name, int deviceCode, int box, const BYTE* data, DWORD length,
                              unsigned mode, int board) {
  StoppedRun stopped(nullptr);
  MutexLock guard(m_lock);
  return StartWriteLocked(name, deviceCode, box, data, length, mode, board, &stopped);
}

// The caller holds the lock and destroys the stopped run after releasing it. Busy, a bad name,
// null data or a zero length is refused without an outcome; a launch that fails does leave one.
bool CD2FTransfer::StartWriteLocked(const char* name, int deviceCode, int box, const BYTE* data, DWORD length,
                                    unsigned mode, int board, StoppedRun* stopped) {
  if (m_state != DFTIDLE || !IsTransferName(name) || !data || length == 0) return false;
  try {
    // The transfer works on its own copy, so the caller's buffer may go as soon as the start
    // returns.
    m_data.assign(data, data + length);
  } catch (...) {
    m_data.clear();
    return false;
  }
  StartCommon(name, deviceCode, box, mode, board, false);
  if (m_operation == DFTOPFWWRITE || m_operation == DFTOPFWWRITEa5)
    ReportFirmwareStart("Commence Update FW to");
  if (m_operation == DFTOPEEFIRMWARE) ReportFirmwareStart("Commence Update FW (EE)");
  if (m_operation == DFTOPEERANGEWRITE) {
    // A block carries six bytes, so shorter data goes byte by byte. Longer data uses both ways: 20
    // bytes are three blocks for the first 18 and two single bytes for the rest.
    if ((m_mode & DFTMODE_V1EEPROM) && (length < 6 || !IsV1BlockEepromDevice(deviceCode)))
      m_mode &= ~DFTMODE_V1EEPROM;
    m_offset = 0;
  }
  // Goes out later in the file close packet, together with the length.
  m_checksum = FileChecksum(m_data.data(), length);
  return Launch(DFTWRITEREQUEST, stopped);
}

bool CD2FTransfer::StartWriteEERange(const char* /*name*/, int deviceCode, int box, const BYTE* data,
                                     DWORD length, unsigned mode, int board, unsigned startAddress) {
  StoppedRun stopped(nullptr);
  MutexLock guard(m_lock);
  if (m_state != DFTIDLE) return false;
  // Has to be in place before the launch, as the worker and the outcome use it. It is put back on
  // refusal because not every refusal passes through a reset.
  m_startAddress = startAddress;
  if (!StartWriteLocked(kKeywordWriteEERange, deviceCode, box, data, length, mode, board, &stopped)) {
    m_startAddress = 0;
    return false;
  }
  return true;
}

bool CD2FTransfer::StartDelete(const char* name, int deviceCode, int box) {
  StoppedRun stopped(nullptr);
  MutexLock guard(m_lock);
  if (m_state != DFTIDLE || !IsTransferName(name)) return false;
  m_data.clear();
  StartCommon(name, deviceCode, box, 0, 0, false);
  // Replaces what StartCommon derived from the name, which would be a write. It must come before
  // Launch, which copies it as the operation asked for.
  m_operation = DFTOPDELETE;
  return Launch(DFTWRITEREQUEST, &stopped);
}

bool CD2FTransfer::StartRename(const char* oldName, int deviceCode, int box, const char* newName) {
  StoppedRun stopped(nullptr);
  MutexLock guard(m_lock);
  // Both names are checked before anything changes: the new one is copied below just as unguarded
  // as the old one is in StartCommon.
  if (m_state != DFTIDLE || !IsTransferName(oldName) || !IsTransferName(newName)) return false;
  m_data.clear();
  StartCommon(oldName, deviceCode, box, 0, 0, false);
  std::memset(m_newName, 0, sizeof m_newName);
  std::memcpy(m_newName, newName, std::strlen(newName));
  m_operation = DFTOPRENAME;
  return Launch(DFTWRITEREQUEST, &stopped);
}

bool CD2FTransfer::StartFormat(int deviceCode, int box) {
  StoppedRun stopped(nullptr);
  MutexLock guard(m_lock);
  if (m_state != DFTIDLE) return false;
  m_data.clear();
  StartCommon(nullptr, deviceCode, box, 0, 0, false);
  // The null name above left the old one in place; an outcome of the format would otherwise show
  // the file of an earlier transfer.
  m_name[0] = 0;
  m_operation = DFTOPFORMAT;
  return Launch(DFTWRITEREQUEST, &stopped);
}

// Sends a single packet with no worker, no tries and no wait for an answer. True means that there
// was a sender to give it to, not that the packet arrived. The operation still has to be cleared
// by Poll before another can start.
bool CD2FTransfer::SendCustomPacket(int deviceCode, int box, const BYTE packet[8]) {
  BYTE out[kBufferSize] = {};
  IBaseVarnetPacketSender* sender = nullptr;
  std::unique_ptr<CVarnetPacketSender> temporary;
  {
    MutexLock guard(m_lock);
    if (m_state != DFTIDLE || !packet) return false;
    m_deviceCode = deviceCode;
    m_box = box;
    std::memcpy(m_customPacket, packet, 8);
    // Both kinds are sent alike; the operation differs for the outcome.
    m_operation = packet[0] == 0x1C ? DFTOPCUSTOMAREA : DFTOPCUSTOM;
    m_startOperation = m_operation;
    m_endStatus = TransferOutcome::kNoStatus;
    m_failPhase = TransferOutcome::kPhaseRequest;
    m_announced = 0;
    m_received = 0;
    m_dataProblem.Empty();
    m_state = DFTREADCLOSE;
    sender = m_sender;
    // Without a sender the packet goes through a temporary one on the serial line. It is declared
    // outside the block because the send happens after the lock is released.
    if (!sender && m_serial) {
      temporary = std::make_unique<CVarnetPacketSender>(nullptr, nullptr, 0, m_serial);
      sender = temporary.get();
    }
    if (!sender) {
      // Left as failed so that the next Poll records an outcome with the missing link as its
      // status.
      m_state = DFTFAILED;  // nowhere to send it
      m_endStatus = TransferOutcome::kNoLink;
      return false;
    }
    std::memcpy(out, packet, 7);
    // Marked finished before it is sent, since no reply is awaited; a late one then meets a state
    // that ignores packets.
    Finish(false);
    NotifyActivity();
  }
  sender->SendPacket(out, 0);
  return true;
}

// ---------------------------------------------------------------------------
// The thread

int CD2FTransfer::Run() {
  // Runs the loop on the caller's own thread, for an operation started without a worker. The
  // reference taken here keeps the run's events alive if a reset comes meanwhile.
  std::shared_ptr<ThreadRun> run;
  {
    MutexLock guard(m_lock);
    run = m_run;
  }
  return run ? RunLoop(*run) : 0;
}

// Each round reads the timeout and clock under the lock, waits without it, and steps when kicked
// or when the time is up. A timeout thus means that no answer came, and the step sends again or
// gives up.
int CD2FTransfer::RunLoop(ThreadRun& run) {
  if (!m_sender) return 0;
  for (;;) {
    DWORD timeout = 0;
    std::shared_ptr<ITransferClock> clock;
    {
      MutexLock guard(m_lock);
      if (run.stopping) return 0;
      timeout = ComputeTimeoutLocked();
      clock = m_clock;
    }
    DWORD r = clock->Wait(run.stop, run.kick, timeout);
    // The flag is looked at too, because a kick may be what ended the wait although a stop has
    // been asked for since.
    if (r == WAIT_OBJECT_0 || run.stopping) return 0;
    if (r == WAIT_OBJECT_0 + 1 || r == WAIT_TIMEOUT) StepFor(m_sender, &run);
  }
}

DWORD CD2FTransfer::ComputeTimeout() {
  MutexLock guard(m_lock);
  return ComputeTimeoutLocked();
}

DWORD CD2FTransfer::ComputeTimeoutLocked() {
  const int d = m_retryDelay;
  int D = d;
  if (m_state == DFTREADREQUEST && m_operation == DFTOPDIR) {
    D = std::max(d, 1000);
  } else if (m_state == DFTWRITEREQUEST && m_operation == DFTOPWRITE && (m_mode & DFTMODE_DELETEFIRST)) {
    D = std::max(d + 100, 1000);
  } else if (m_state == DFTWRITEDATA) {
    D = d + 100;
  } else if (m_state == DFTWRITECLOSE && (m_operation == DFTOPWRITE ||
                                          (m_operation >= DFTOPFWWRITEa5 && m_operation <= DFTOPFWCONFIRM2) ||
                                          m_operation == DFTOPSIGNONWAIT)) {
    D = d + 800;
  }
  // Each try waits a quarter longer. With a retry delay of 200, a data write starts from 300 and
  // waits 300 + 75 * 2 = 450 after its second try.
  return static_cast<DWORD>(D + (D / 4) * m_tries);
}

int CD2FTransfer::MaxTries() {
  MutexLock guard(m_lock);
  return MaxTriesLocked();
}

// The number of steps a state may take before StepFor gives up, where each step counts whether or
// not it sends. The usual limit is one more than the retries: 3 retries allow 4 steps. It depends
// on state and operation together, so it can change in the middle of a close sequence.
int CD2FTransfer::MaxTriesLocked() {
  const int R = m_retries;
  if (m_state == DFTREADREQUEST &&
      (m_operation == DFTOPFWRANGESEARCH || m_operation == DFTOPFWRANGESEARCHD1)) {
    return COpt::GetSearchRetries();
  }
  if (m_state == DFTWRITEDATA &&
      (m_operation == DFTOPEEIMAGEWRITE || m_operation == DFTOPEEFIRMWARE || m_operation == DFTOPDFWRITE)) {
    return R + 2;
  }
  if (m_state == DFTWRITECLOSE) {
    switch (m_operation) {
      case DFTOPFWWRITEa5:
      case DFTOPFWWRITE5a:
        return R + 16;
      case DFTOPFWCONFIRM1:
      case DFTOPFWCONFIRM2:
        return 5;
      case DFTOPEEFIRMWARE:
      case DFTOPEEFWFINISH2:
      case DFTOPEEFWFINISH3:
        return 7;
      case DFTOPSIGNONWAIT:
        return 6;
      default:
        break;
    }
  }
  return R + 1;
}

bool CD2FTransfer::Send(IBaseVarnetPacketSender* sender, const BYTE* packet) {
  return sender && sender->SendPacket(packet, 0);
}

namespace {

// A sender whose server was lost, or whose serial line is gone: nothing it is
// given reaches a device.
bool LinkLost(IBaseVarnetPacketSender* sender, const CVarnet* serial) {
  // A different kind of sender has no connection to ask and counts as not lost. The serial line is
  // asked when there is no sender at all.
  const auto* packets = dynamic_cast<CVarnetPacketSender*>(sender);
  const CSX32Connection* connection = packets ? packets->GetConnection() : nullptr;
  if (connection && (connection->IsLost() || connection->LineGone())) return true;
  return !sender && serial && !serial->LineProblem().IsEmpty();
}

}  // namespace

// Performs one step by hand. With no run given there is no stop flag to obey.
void CD2FTransfer::Step(IBaseVarnetPacketSender* sender) {
  StepFor(sender, nullptr);
}

// Builds the packet for the current state, or gives up when the tries are used, all under the
// lock; then sends it without the lock. States that are idle, finished, ended or failed do
// nothing, so a spare kick is harmless.
void CD2FTransfer::StepFor(IBaseVarnetPacketSender* sender, const ThreadRun* run) {
  BYTE message[kBufferSize] = {};
  bool send = false;
  {
    MutexLock guard(m_lock);
    // A thread told to stop acts no more, even on a state a new start has made.
    if (run && run->stopping) return;
    Handler handler = Handler::None;
    switch (m_state) {
      case DFTREADREQUEST:
      case DFTWRITEREQUEST:
        handler = Handler::Request;
        break;
      case DFTREADDATA:
      case DFTWRITEDATA:
        handler = Handler::Data;
        break;
      case DFTREADCLOSE:
      case DFTWRITECLOSE:
        handler = Handler::Close;
        break;
      default:
        return;
    }
    if (m_tries < MaxTriesLocked()) {
      send = BuildStepMessage(message);
      // Counts the step even when it sent nothing and just changed the state. The build code uses
      // this: it sets the tries to -1 where the next operation is to begin at 0.
      ++m_tries;
    } else {
      Exhausted(handler);
    }
    // Both the build and the giving up can end the operation, for example by finishing together
    // with a last packet.
    if (!IsActiveState(m_state)) NotifyActivity();
  }
  // Sent outside the lock, so that a reply arriving meanwhile reaches the handlers.
  if (!send) return;
  // A serial line takes every packet into its queue, gone or not: a failed
  // send is not the only sign of a link that is gone.
  static_cast<void>(Send(sender, message));
  if (!LinkLost(sender, m_serial)) return;
  // No device can answer what never left: the operation ends now instead of
  // after its tries, and the queue's next request meets the same at once.
  MutexLock guard(m_lock);
  // Looked at again because the lock was free during the send: a reply may have finished the
  // operation or a reset may have begun, and neither may be turned into a failure.
  if ((run && run->stopping) || !IsActiveState(m_state)) return;
  m_endStatus = TransferOutcome::kNoLink;
  m_state = DFTFAILED;
  NotifyActivity();
}

// Lets a caller end an operation on a dead link without waiting for the worker's next step. The
// link is asked without the lock, so the state is tested before and again after; the failure is
// recorded by the next Poll.
bool CD2FTransfer::EndIfLinkLost() {
  {
    MutexLock guard(m_lock);
    if (!IsActiveState(m_state)) return false;
  }
  if (!LinkLost(m_sender, m_serial)) return false;
  MutexLock guard(m_lock);
  if (!IsActiveState(m_state)) return false;
  m_endStatus = TransferOutcome::kNoLink;
  m_state = DFTFAILED;
  NotifyActivity();
  return true;
}

// Ends an operation that ran to its end. The finished state lasts for one Poll and the ended state
// until the next, which gives the caller time to fetch the data before the reset. The flag says
// whether there is data to fetch.
void CD2FTransfer::Finish(bool withResult) {
  // A file list is checked here, where every list read ends, so that a damaged
  // one fails its transfer (with what is wrong) and nobody reads or keeps it.
  if (withResult && m_startOperation == DFTOPDIR && !m_data.empty()) {
    // A read never holds more than a project file can (kMaxReadLength).
    CString problem = CFlashDirectory::CheckListing(m_data.data(), static_cast<int>(m_data.size()));
    if (!problem.IsEmpty()) {
      m_dataProblem = std::move(problem);
      // The phase is set before the status: the bad list came in whole, so the failure belongs to
      // the data and not to the request that Launch assumed.
      m_failPhase = TransferOutcome::kPhaseData;
      EndWith(TransferOutcome::kBadListing);
      return;
    }
  }
  m_state = DFTFINISHED;
  m_resultReady = withResult;
}

void CD2FTransfer::PrepareMemoryRead() {
  if (!m_data.empty()) {
    m_state = DFTENDED;
    return;
  }
  try {
    // The zeroed buffer has the size that the device and board are known to have, and this size is
    // what ends the read.
    m_data.assign(MemorySize(m_deviceCode, m_board), 0);
  } catch (...) {
    EndWith(TransferOutcome::kNoMemory);
    return;
  }
  m_offset = 0;
  m_chunk = m_board ? 12 : 64;
  m_startAddress = 0;
  m_state = DFTREADDATA;
  // This step sends nothing, so without the kick the first read request would wait for a timeout.
  Kick();
}

// Sets up the offset, chunk and address for a memory write. The kick makes the step after the
// packet now being built follow without waiting for a reply to it.
void CD2FTransfer::PrepareMemoryWrite(unsigned startAddress) {
  m_offset = 0;
  m_chunk = m_board ? 12 : 64;
  m_startAddress = startAddress;
  Kick();
}

// Fills out and returns true when there is a packet to send. It also drives the sequences that
// need no reply, by moving m_operation or m_state on, so each call may change what the next one
// builds. It runs under the lock, before the try is counted.
bool CD2FTransfer::BuildStepMessage(BYTE* out) {
  const int op = m_operation;
  const int code = m_deviceCode, box = m_box, board = m_board;
  const DWORD length = static_cast<DWORD>(m_data.size());
  auto v1 = [&](BYTE opcode, BYTE a, BYTE b, BYTE c) {
    BuildV1(out, code, box, opcode, a, b, c);
    return true;
  };
  auto device = [&](BYTE item) {
    BuildDeviceRequest(out, code, box, item);
    return true;
  };
  // The block enables carry word addresses: byte address 0x0106 is sent as 0x0083. OnRequestReply
  // doubles the acknowledged value to compare it.
  auto wordAddress = [&](unsigned a) { return static_cast<WORD>((a / 2) & 0xFFFF); };

  switch (m_state) {
    case DFTREADREQUEST:
      switch (op) {
        case DFTOPFWRANGESEARCH:
          return device(WithBoard(1, board));
        case DFTOPFWRANGESEARCHD1:
          return v1(kV1Probe, 0, 0, static_cast<BYTE>(board));
        case DFTOPEEIMAGEREAD:
        case DFTOPDFREAD:
          PrepareMemoryRead();
          return false;
        case DFTOPEERANGEREAD:
          // Reads without block enables have nothing to ask for first and go straight to the data
          // state; nothing is sent in this step.
          if ((m_mode & DFTMODE_V2MEMORY) || !(m_mode & DFTMODE_V1EEPROM)) {
            m_state = DFTREADDATA;
            return false;
          } else {
            WORD w = wordAddress(m_startAddress + m_offset);
            return v1(kV1BlockReadEnable, static_cast<BYTE>(w >> 8), static_cast<BYTE>(w), 0);
          }
        case DFTOPREAD:
        case DFTOPDIR:
        case DFTOPSCNCAP: {
          BYTE sub = op == DFTOPREAD ? kSubRead : op == DFTOPDIR ? kSubDirectory : kSubScreen;
          return BuildFileRequest(out, code, box, sub, 0xFF, 0, m_name);
        }
        default:
          return false;
      }
    case DFTREADDATA:
      switch (op) {
        case DFTOPEEIMAGEREAD:
        case DFTOPDFREAD:
          BuildMemoryRead(out, code, box,
                          WithBoard(op == DFTOPDFREAD ? kMemoryDataFlash : kMemoryEeprom, board),
                          m_startAddress + m_offset, static_cast<int>(m_chunk));
          return true;
        case DFTOPEERANGEREAD:
          if (m_mode & DFTMODE_V2MEMORY) {
            BuildMemoryRead(out, code, box, WithBoard(kMemoryEeprom, board), m_startAddress + m_offset,
                            static_cast<int>(m_chunk));
            return true;
          }
          // Varnet1 blocks arrive after an enable; while some are still due,
          // wait, then ask again from where they stopped.
          if ((m_mode & DFTMODE_V1EEPROM) && m_offset < m_rangeLength) {
            // The steps at tries 0 and 1 just wait. The one at 2 returns to the request state,
            // whose enable carries the current offset, so the blocks already stored are not
            // fetched again. Each block that arrives clears the tries.
            if (m_tries <= 1) return false;
            m_state = DFTREADREQUEST;
            return false;
          }
          {
            unsigned a = m_startAddress + m_offset;
            return v1(kV1ReadByte, static_cast<BYTE>(a >> 8), static_cast<BYTE>(a), 0);
          }
        case DFTOPREAD:
        case DFTOPDIR:
        case DFTOPSCNCAP:
          BuildBlockRequest(out, code, box, m_handle, m_block);
          return true;
        default:
          return false;
      }
    case DFTREADCLOSE:
    case DFTWRITECLOSE:
      switch (op) {
        case DFTOPEEFIRMWARE:
          // In boot loader mode three packets go out in turn, each step naming the next one. After
          // the third the operation is back at the first, so the round repeats while tries are
          // left. Otherwise the close passes to the confirm packets without sending anything now.
          if (m_mode & DFTMODE_BOOTLOADER) {
            m_operation = DFTOPEEFWFINISH2;
            return v1(kV1Setup, 0x2F, 0x00, 0x00);
          }
          m_operation = DFTOPFWCONFIRM1;
          return false;
        case DFTOPEEFWFINISH2:
          m_operation = DFTOPEEFWFINISH3;
          return v1(kV1Setup, 0x2F, 0x01, 0x00);
        case DFTOPEEFWFINISH3:
          m_operation = DFTOPEEFIRMWARE;
          return v1(kV1FirmwareFinish, 0, 0, 0);
        case DFTOPFWCONFIRM1:
          m_operation = DFTOPFWCONFIRM2;
          return device((m_mode & DFTMODE_BOOTLOADER) ? 0xA5 : WithBoard(30, board));
        case DFTOPFWCONFIRM2: {
          // Worked out before the operation changes, because the limit depends on it. Coming from
          // the memory write the tries are 1, 2, 3 and 4 over two pairs of confirm packets; at 4,
          // with a limit of 5, the second pair is complete and the wait for a sign-on begins.
          bool last = m_tries >= MaxTriesLocked() - 1;
          m_operation = DFTOPFWCONFIRM1;
          device((m_mode & DFTMODE_BOOTLOADER) ? 0x5A : WithBoard(29, board));
          if (last) {
            m_operation = DFTOPSIGNONWAIT;
            m_tries = -1;  // the step's count makes it 0
          }
          return true;
        }
        case DFTOPCLOSERESET:
          m_operation = DFTOPSIGNONWAIT;
          // Gives the sign-on wait a full set of tries of its own, whatever the packet just built
          // had used up.
          m_tries = -1;
          return device(WithBoard(0, board));
        case DFTOPSIGNONWAIT:
          return device(1);
        case DFTOPIMAGERESET:
          // Finished before the packet is even sent: no reply is awaited and a lost packet is not
          // repeated. StepFor still sends it, because the packet was built. The two operations
          // below end in the same way.
          Finish(true);
          return device(WithBoard(0, board));
        case DFTOPGOBACK:
          Finish(true);
          return device(9);
        case DFTOPREBOOTD1:
          Finish(false);
          return v1(kV1Reboot, 0, 0, 0);
        case DFTOPCUSTOM:
        case DFTOPCUSTOMAREA:
          return false;
        default:
          // Repeated on each try until the device answers with the same handle, which OnCloseReply
          // checks.
          BuildFileClose(out, code, box, m_handle, m_packetSize, length, m_checksum);
          return true;
      }
    case DFTWRITEREQUEST:
      switch (op) {
        case DFTOPEEIMAGEWRITE:
        case DFTOPEEFIRMWARE:
        case DFTOPEERANGEWRITE:
          // Memory writes that address the device directly announce themselves with one packet and
          // enter the data state in the same step, without waiting for an answer. A range write in
          // the older mode has to get its blocks enabled or goes byte by byte.
          if (op != DFTOPEERANGEWRITE || (m_mode & DFTMODE_V2MEMORY)) {
            PrepareMemoryWrite(op == DFTOPEEIMAGEWRITE ? 0
                               : op == DFTOPEEFIRMWARE
                                   ? static_cast<unsigned>(GetEEFirmwareBaseAddress(code, board))
                                   : m_startAddress);
            m_state = DFTWRITEDATA;
            return device(WithBoard(8, board));
          }
          if (!(m_mode & DFTMODE_V1EEPROM)) {
            m_state = DFTWRITEDATA;
            return false;
          }
          // The step at 3 tries sends a setup packet in place of the enable; the steps after it go
          // back to enabling.
          if (m_tries == 3) return v1(kV1Setup, 0x01, 0x01, 0x00);
          {
            WORD w = wordAddress(m_startAddress + m_offset);
            return v1(kV1BlockWriteEnable, static_cast<BYTE>(w >> 8), static_cast<BYTE>(w), 0);
          }
        case DFTOPFORMAT:
          m_state = DFTWRITEDATA;
          return device(24);
        case DFTOPFWWRITE:
          // This operation and the next take turns, so setup and reboot packets alternate until a
          // sign-on reply with 0xC0 turns the operation into DFTOPFWWRITEa5.
          m_operation = DFTOPFWWRITEex;
          return v1(kV1Setup, 0x32, 0x01, 0x00);
        case DFTOPFWWRITEex:
          m_operation = DFTOPFWWRITE;
          return v1(kV1Reboot, 0x20, 0x00, 0x00);
        case DFTOPDFSTART1:
          // The first two start packets need no reply and name their successor. The third repeats
          // until the device confirms it, and that answer opens the data write in OnRequestReply.
          PrepareMemoryWrite(0);
          m_operation = DFTOPDFSTART2;
          return device(WithBoard(8, board));
        case DFTOPDFSTART2:
          m_operation = DFTOPDFSTART3;
          return device(WithBoard(22, board));
        case DFTOPDFSTART3:
          return device(WithBoard(23, board));
        case DFTOPRENAME:
          // The old name is sent once and the new name on each later step. The answer is judged by
          // the operation asked for, which stays DFTOPRENAME.
          m_operation = DFTOPRENAMEex;
          return BuildFileRequest(out, code, box, kSubRenameOld, 0xFF, length, m_name);
        case DFTOPRENAMEex:
          return BuildFileRequest(out, code, box, kSubRenameNew, 0xFF, length, m_newName);
        case DFTOPDELETE:
          return BuildFileRequest(out, code, box, kSubDelete, 0xFF, length, m_name);
        case DFTOPFWWRITEa5:
          // Two requests that differ in one byte alternate from try to try; the device's answer to
          // either opens the data phase.
          m_operation = DFTOPFWWRITE5a;
          return BuildFileRequest(out, code, box, kSubFirmware, 0xA5, length, m_name);
        case DFTOPFWWRITE5a:
          m_operation = DFTOPFWWRITEa5;
          return BuildFileRequest(out, code, box, kSubFirmware, 0x5A, length, m_name);
        case DFTOPWRITE:
          // With the delete flag set the same state first sends a delete. Its answer clears the
          // flag in OnRequestReply, and the next step sends the write itself.
          return BuildFileRequest(out, code, box, (m_mode & DFTMODE_DELETEFIRST) ? kSubDelete : kSubWrite,
                                  0xFF, length, m_name);
        default:
          return false;
      }
    case DFTWRITEDATA:
      switch (op) {
        case DFTOPEEIMAGEWRITE:
        case DFTOPEEFIRMWARE:
        case DFTOPDFWRITE:
        case DFTOPEERANGEWRITE:
          if (op != DFTOPEERANGEWRITE || (m_mode & DFTMODE_V2MEMORY)) {
            // Until the first chunk is accepted, every second try from the third on halves the
            // chunk, in case it is too large for the device: 12 becomes 6, then 3, then 1, as far
            // as the tries allow. Later chunks keep the size that worked.
            if (m_offset == 0 && (m_tries == 3 || m_tries == 5 || m_tries == 7))
              m_chunk = std::max(1u, m_chunk / 2);
            if (m_offset >= length) return false;
            // The last piece may be short: 100 bytes with a chunk of 64 go as 64 and 36.
            int count = static_cast<int>(std::min<unsigned>(m_chunk, length - m_offset));
            BuildMemoryWrite(out, code, box,
                             WithBoard(op == DFTOPDFWRITE ? kMemoryDataFlash : kMemoryEeprom, board),
                             m_startAddress + m_offset, m_data.data() + m_offset, count);
            return true;
          }
          if ((m_mode & DFTMODE_V1EEPROM) && m_offset + 6 <= length) {
            // BuildV1Block is given no address, so a block lands where the last enable pointed.
            // After two sends without an answer the write returns to the request state, to enable
            // the block at the current offset anew.
            if (m_tries <= 1) {
              BuildV1Block(out, m_data.data() + m_offset);
              return true;
            }
            m_state = DFTWRITEREQUEST;
            return v1(kV1Setup, 0x01, 0x01, 0x00);
          }
          if (m_tries == 3) return v1(kV1Setup, 0x01, 0x01, 0x00);
          if (m_offset >= length) return false;
          {
            unsigned a = m_startAddress + m_offset;
            return v1(kV1WriteByte, static_cast<BYTE>(a >> 8), static_cast<BYTE>(a), m_data[m_offset]);
          }
        case DFTOPFORMAT:
          // Ends with this second packet, without a reply to either. No status is set, so the
          // outcome counts as done.
          m_state = DFTENDED;
          return device(28);
        case DFTOPRENAME:
          return false;
        case DFTOPWRITE:
        case DFTOPRENAMEex:
        case DFTOPFWWRITEa5:
        case DFTOPFWWRITE5a:
          // A negative result means that no block was built, and then nothing is sent although the
          // try counts.
          return BuildBlockData(out, code, box, m_handle, m_block, m_packetSize, m_data.data(), length) >= 0;
        default:
          return false;
      }
    default:
      return false;
  }
}

// Called when a state has used its tries. Most operations fail here, with the phase kept for the
// outcome; a range search takes a silent box as absent and goes on to the next.
void CD2FTransfer::Exhausted(Handler handler) {
  m_failPhase = handler == Handler::Data    ? TransferOutcome::kPhaseData
                : handler == Handler::Close ? TransferOutcome::kPhaseClose
                                            : TransferOutcome::kPhaseRequest;
  // A memory transfer begins with its data: one that never moved a byte was never answered.
  if (handler == Handler::Data && IsMemoryOperation(m_operation) && m_offset == 0)
    m_failPhase = TransferOutcome::kPhaseRequest;
  switch (handler) {
    case Handler::Request:
      if (m_operation == DFTOPFWRANGESEARCH || m_operation == DFTOPFWRANGESEARCHD1) {
        NextBox();
      } else {
        m_state = DFTFAILED;
      }
      break;
    case Handler::Data:
      m_state = DFTFAILED;
      if (m_operation == DFTOPFWWRITEa5 || m_operation == DFTOPFWWRITE5a || m_operation == DFTOPEEFIRMWARE) {
        m_report.Log("Update FW Failed during EE Write", m_deviceCode, m_box, m_box, 0, 0);
      }
      break;
    case Handler::Close:
      if (m_operation == DFTOPSIGNONWAIT) m_report.Log("Update FW Failed", m_deviceCode, m_box, m_box, 0, 0);
      m_state = DFTFAILED;
      break;
    case Handler::None:
      break;
  }
}

// ---------------------------------------------------------------------------
// Replies

bool CD2FTransfer::Poll(int mode, const BYTE* packet, int* progress) {
  // Clears away an operation that has ended, handles a packet if one came, and reports progress.
  // False is returned once for a failure, by the call that records it. A finished operation needs
  // two calls, the first making it ended and the second recording and resetting it.
  StoppedRun stopped(nullptr);  // joined after the lock is let go
  MutexLock guard(m_lock);
  bool ok = true;
  if (m_state == DFTFAILED) {
    AddOutcome(MakeOutcome(EndResult()));
    // The outcome has been made by now: the reset wipes the name, data and state that it is built
    // from, and the request id goes last.
    stopped = Reset();
    m_currentRequestId = -1;
    ok = false;
  } else if (m_state == DFTENDED) {
    AddOutcome(MakeOutcome(EndResult()));
    stopped = Reset();
    m_currentRequestId = -1;
  } else if (m_state == DFTFINISHED) {
    m_state = DFTENDED;
    m_resultReady = false;
  }
  // After the clearing on purpose of order: a packet that arrives together with the reset finds
  // the idle state and is dropped instead of reviving the old operation.
  if (mode == 1 && packet) {
    const bool active = IsActiveState(m_state);
    OnPacketLocked(packet);
    if (active && !IsActiveState(m_state)) NotifyActivity();
  }
  if (progress) GetProgressLocked(progress);
  return ok;
}

void CD2FTransfer::OnPacket(const BYTE* p) {
  if (!p) return;
  MutexLock guard(m_lock);
  const bool active = IsActiveState(m_state);
  // The state is compared before and after, so the notifier hears of the packet that ends an
  // operation and not of each block.
  OnPacketLocked(p);
  if (active && !IsActiveState(m_state)) NotifyActivity();
}

void CD2FTransfer::OnPacketLocked(const BYTE* p) {
  // The state and not the packet's type picks the handler, and each handler then drops what does
  // not fit. In an idle or ended state packets have no effect.
  switch (m_state) {
    case DFTREADREQUEST:
      if (m_operation == DFTOPFWRANGESEARCH || m_operation == DFTOPFWRANGESEARCHD1) {
        OnRangeReply(p);
        return;
      }
      [[fallthrough]];
    case DFTWRITEREQUEST:
      OnRequestReply(p);
      break;
    case DFTREADDATA:
    case DFTWRITEDATA:
      OnDataReply(p);
      break;
    case DFTREADCLOSE:
    case DFTWRITECLOSE:
      OnCloseReply(p);
      break;
    default:
      break;
  }
}

// Handles the answer to a request: it opens the data phase, ends the operation with the device's
// status or, for a write that deletes first, lets the real request follow.
void CD2FTransfer::OnRequestReply(const BYTE* p) {
  if (IsV2ReplyFrom(p, m_deviceCode, m_box)) {
    if (p[2] == kFileReply) {
      const BYTE status = p[9];
      if (m_state == DFTREADREQUEST) {
        if (m_operation != DFTOPREAD && m_operation != DFTOPDIR && m_operation != DFTOPSCNCAP) return;
        // "The file exists" and "send it to me" answer a write's request
        // only: one that came late, after that request went again, from the
        // transfer before this one. This read waits on for its own answer.
        if (status == kStatusExists || status == kStatusToServer) return;
        // A packet size code below 4 leaves no room for file bytes in a block.
        if (status != kStatusToClient || p[11] < 4) {
          EndWith(status != kStatusToClient ? status : TransferOutcome::kBadReply);
          return;
        }
        m_block = 1;
        m_handle = p[10];
        m_packetSize = PacketSizeFromCode(p[11]);
        m_tries = 0;
        if (m_data.empty()) {
          DWORD announced = GetBig(p + 12, 3);
          m_announced = announced;
          // An empty file has no blocks to ask for, so the read finishes here with a result of no
          // bytes.
          if (announced == 0) {
            Finish(true);
            return;
          }
          // A file the project cannot hold is not fetched only to be dropped.
          if (announced >= kMaxReadLength) {
            EndWith(TransferOutcome::kTooLong);
            return;
          }
          m_data.assign(announced, 0);
        }
        m_state = DFTREADDATA;
        Kick();
        return;
      }
      // State 6.
      if (m_operation == DFTOPDELETE) {
        // Any status finishes a delete; EndResult later takes both success and "not found" as
        // done.
        m_endStatus = status;
        Finish(false);
        return;
      }
      if (status == kStatusToClient || status == kStatusToServer) {
        if (p[11] < 4) {
          EndWith(TransferOutcome::kBadReply);
          return;
        }
        m_block = 1;
        m_handle = p[10];
        m_packetSize = PacketSizeFromCode(p[11]);
        m_state = DFTWRITEDATA;
        m_tries = 0;
        Kick();
      } else if (status == kStatusSuccess || status == kStatusExists) {
        // While the delete flag is set this answers the delete, so the write request follows with
        // fresh tries. Without the flag the status ends the operation: success completes a rename,
        // while "exists" refuses a write.
        if (m_operation == DFTOPWRITE && (m_mode & DFTMODE_DELETEFIRST)) {
          m_mode &= ~DFTMODE_DELETEFIRST;
          m_tries = 0;
          Kick();
        } else {
          EndWith(status);
        }
      } else if (status == kStatusNotFound && m_operation == DFTOPWRITE) {
        // There was nothing to delete, which suits a write as well as a delete that worked.
        m_mode &= ~DFTMODE_DELETEFIRST;
        m_tries = 0;
        Kick();
      } else {
        EndWith(status);
      }
      return;
    }
    if (p[2] == kDeviceReply && m_state == DFTWRITEREQUEST && m_operation == DFTOPDFSTART3 && p[9] == 23 &&
        p[10] == 23 && (p[11] == 0 || p[11] == 0x3F)) {
      m_operation = DFTOPDFWRITE;
      m_state = DFTWRITEDATA;
      m_tries = 0;
      Kick();
    }
    return;
  }
  if (!IsV1ReplyFrom(p, m_deviceCode, m_box, false)) return;
  const unsigned here = m_startAddress + m_offset;
  // Acknowledgements carry word addresses. With start 0x0100 and offset 6 the value 0x0083 gives
  // 0x0106 and matches; one left over from an earlier block does not, and is ignored.
  const unsigned acked = 2u * GetBig(p + 4, 2);
  switch (p[3]) {
    case kV1SignOn:
      if (m_operation == DFTOPFWWRITE || m_operation == DFTOPFWWRITEex) {
        // Any sign-on renews the tries, but just this value moves the write on to the file
        // request.
        if (p[6] == 0xC0) m_operation = DFTOPFWWRITEa5;
        m_tries = 0;
        Kick();
      }
      break;
    case kV1BlockReadAck:
      if (m_operation == DFTOPEERANGEREAD && acked == here) {
        m_state = DFTREADDATA;
        m_tries = 0;
        // Covers a range of no bytes: with start equal to end the first acknowledgement already
        // completes it.
        if (m_offset >= m_data.size()) Finish(true);
        Kick();
      }
      break;
    case kV1BlockWriteAck:
      if (m_operation == DFTOPEERANGEWRITE && acked == here) {
        m_state = DFTWRITEDATA;
        m_tries = 0;
        if (m_offset >= m_data.size()) {
          m_operation = DFTOPREBOOTD1;
          m_state = DFTWRITECLOSE;
        }
        Kick();
      }
      break;
    default:
      break;
  }
}

// Takes blocks, memory replies and single acknowledgements while data moves. A reply counts when
// its handle and block, or its address, match the current position, so a repeated or late packet
// changes nothing.
void CD2FTransfer::OnDataReply(const BYTE* p) {
  const DWORD length = static_cast<DWORD>(m_data.size());
  if (p[0] == 0x6C) {
    if (m_state == DFTREADDATA && m_operation == DFTOPEERANGEREAD && (m_mode & DFTMODE_V1EEPROM) &&
        !(m_mode & DFTMODE_V2MEMORY)) {
      // These blocks carry six bytes and no address: their place follows from the order in which
      // they arrive. Bytes past the range are dropped, so a range of 20 takes four blocks and
      // keeps two bytes of the last.
      for (unsigned i = 0; i < 6; ++i) {
        if (m_offset + i < length) m_data[m_offset + i] = p[1 + i];
      }
      m_offset += 6;
      m_tries = 0;
      if (m_offset >= length) Finish(true);
      Kick();
    }
    return;
  }
  if (IsV2ReplyFrom(p, m_deviceCode, m_box)) {
    const int n = p[1];
    // Sixteen bytes of each block packet are not file data: a packet size of 128 leaves 112.
    const int payload = m_packetSize - 16;
    switch (p[2]) {
      case kBlockRequest: {
        if (m_state != DFTWRITEDATA || !IsFileOperation(m_operation)) return;
        int block = static_cast<int>(GetBig(p + 10, 2));
        // The device names the block just sent to acknowledge it. A repeated request for an older
        // block must not move the count on, or a block would be skipped.
        if (p[9] != m_handle || block != m_block) return;
        ++m_block;
        m_tries = 0;
        // With 112 bytes a block and 200 in the file, block 1 gives 112 and the write goes on;
        // block 2 gives 224 and it turns to the close. The product is formed in 64 bits so that it
        // cannot overflow.
        if (static_cast<unsigned long long>(payload) * block >= length) m_state = DFTWRITECLOSE;
        Kick();
        return;
      }
      case kBlockData: {
        if (m_state != DFTREADDATA || !IsFileOperation(m_operation)) return;
        int block = static_cast<int>(GetBig(p + 10, 2));
        if (p[9] != m_handle || block != m_block) return;
        // Bounded twice before use: by the block size agreed at the start, and by the packet's own
        // length, where a p[1] of 31 allows 4 * 31 - 12 = 112 bytes.
        int count = static_cast<int>(GetBig(p + 12, 2));
        // The count must fit the block payload and the packet that carries it.
        if (count > payload || count > 4 * n - 12) {
          EndWith(TransferOutcome::kBadReply);
          return;
        }
        unsigned long long at = static_cast<unsigned long long>(block - 1) * static_cast<unsigned>(payload);
        // Every block but the last is full, and the last ends where the
        // announced length does: a file that ends before it, or goes on past
        // it, is not the one announced, and nothing of it is kept.
        const unsigned long long end = at + static_cast<unsigned>(count);
        // For a length of 200 and a payload of 112, block 2 must bring 88 bytes and end at 200.
        // With 80 it would end at 192 without being full, and the read is refused.
        if (end > length || (end < length && count != payload)) {
          m_failPhase = TransferOutcome::kPhaseData;
          m_received = static_cast<DWORD>(end);
          EndWith(TransferOutcome::kWrongLength);
          return;
        }
        for (int i = 0; i < count; ++i) {
          if (at + i < length) m_data[at + i] = p[14 + i];
        }
        ++m_block;
        m_tries = 0;
        if (static_cast<unsigned long long>(m_block - 1) * static_cast<unsigned>(payload) >= length) {
          // Computed over the received bytes for the close packet that the next step sends.
          m_checksum = FileChecksum(m_data.data(), length);
          m_state = DFTREADCLOSE;
        }
        Kick();
        return;
      }
      case kMemoryReadReply: {
        if (m_state == DFTWRITEDATA || !IsMemoryOperation(m_operation)) return;
        // The reply has to name the current address, of which 24 bits are compared. An answer to a
        // request that was sent twice then counts once.
        if (GetBig(p + 10, 3) != ((m_startAddress + m_offset) & 0xFFFFFF)) return;
        if (IsMemorySuccess(p[9])) {
          int count = static_cast<int>(GetBig(p + 13, 2));
          if (count > 4 * n - 13) {
            EndWith(TransferOutcome::kBadReply);
            return;
          }
          // The device may send less than it was asked for. The chunk takes that size, so the
          // offset below moves by what came and later requests ask for as much: 32 bytes in answer
          // to 64 make every following request 32. This has to happen before the offset moves.
          if (static_cast<unsigned>(count) != m_chunk && count > 0 && count < 110)
            m_chunk = static_cast<unsigned>(count);
          for (int i = 0; i < count; ++i) {
            if (m_offset + i < length) m_data[m_offset + i] = p[15 + i];
          }
          m_offset += m_chunk;
          if (m_offset >= length) Finish(true);
        } else {
          // The memory may end before the size table says: keep what was read.
          Finish(true);
        }
        m_tries = 0;
        Kick();
        return;
      }
      case kMemoryWriteReply: {
        if (m_state == DFTREADDATA || !IsMemoryOperation(m_operation)) return;
        if (GetBig(p + 10, 3) != ((m_startAddress + m_offset) & 0xFFFFFF)) return;
        bool kick = true;
        if (IsMemorySuccess(p[9])) {
          // Moves by the chunk even when the last piece was shorter: after 64 and 36 of 100 bytes
          // the offset is 128, which ends the write just as well.
          m_offset += m_chunk;
        } else if ((p[9] == 0x70 || p[9] == 0x71) && m_deviceCode == 207) {
          // For this device code the two statuses come with a size. If it is smaller than the
          // chunk it replaces it, and the same offset is written again with fresh tries; the
          // offset has not moved.
          unsigned smaller = GetBig(p + 13, 2);
          if (smaller > 0 && smaller < m_chunk) m_chunk = smaller;
        } else {
          // A refused write is a failure, never a finished image.
          m_state = DFTFAILED;
          m_endStatus = p[9];
          m_failPhase = TransferOutcome::kPhaseData;
          if (m_operation == DFTOPEEFIRMWARE) {
            m_report.Log("Update FW Failed during EE Write", m_deviceCode, m_box, m_box, 0, 0);
          }
          return;
        }
        if (m_offset >= length) {
          switch (m_operation) {
            case DFTOPEEFIRMWARE:
              m_state = DFTWRITECLOSE;
              // No kick here: the first close packet waits for the timeout instead of following
              // the last write at once.
              kick = false;
              break;
            case DFTOPEEIMAGEWRITE:
            case DFTOPDFWRITE:
              // The image is written, but one more packet follows, and the operation finishes when
              // that packet is built.
              m_operation = DFTOPIMAGERESET;
              m_state = DFTWRITECLOSE;
              break;
            case DFTOPEERANGEWRITE:
              // With this flag a closing packet goes out before the operation finishes; without it
              // the range write ends here.
              if (m_mode & DFTMODE_NOREBOOT) {
                m_operation = DFTOPGOBACK;
                m_state = DFTWRITECLOSE;
              } else {
                Finish(true);
              }
              break;
            default:
              Finish(true);
              break;
          }
        }
        m_tries = 0;
        if (kick) Kick();
        return;
      }
      default:
        return;
    }
  }
  if (!IsV1ReplyFrom(p, m_deviceCode, m_box, false) || m_operation != DFTOPEERANGEWRITE) return;
  const unsigned here = m_startAddress + m_offset;
  // A single byte is confirmed by its own address, of which 16 bits are compared, and a block by
  // its word address. What matches neither returns early and leaves the tries running, so that the
  // step repeats.
  if (p[3] == kV1WriteEcho && GetBig(p + 4, 2) == (here & 0xFFFF)) {
    m_offset += 1;
  } else if (p[3] == kV1BlockWriteAck && 2u * GetBig(p + 4, 2) == here) {
    m_offset += 6;
  } else {
    return;
  }
  m_tries = 0;
  if (m_offset >= length) {
    // The flag ends the write at once; otherwise a reboot packet is sent and the operation
    // finishes with it.
    if (m_mode & DFTMODE_NOREBOOT) {
      Finish(false);
    } else {
      m_operation = DFTOPREBOOTD1;
      m_state = DFTWRITECLOSE;
    }
  }
  Kick();
}

// The close has two parts: the device answers the file close, and after a further packet it has to
// sign on again. The transfer is finished by the sign-on, not by the answer to the close.
void CD2FTransfer::OnCloseReply(const BYTE* p) {
  const bool waitingForSignOn =
      m_operation == DFTOPFWCONFIRM1 || m_operation == DFTOPFWCONFIRM2 || m_operation == DFTOPSIGNONWAIT;
  auto signedOn = [&](int version, bool varnet2) REQUIRES(m_lock) {
    if (m_closeRefused) {
      // The device discarded the file at its close: the transfer failed.
      m_state = DFTFAILED;
      m_failPhase = TransferOutcome::kPhaseClose;
      m_report.Log("Update FW Failed", m_deviceCode, m_box, m_box, 0, 0);
      return;
    }
    Finish(true);
    if (varnet2) m_report.Log("Update FW success D2 signon", m_deviceCode, m_box, m_box, version, 0);
  };
  if (IsV2ReplyFrom(p, m_deviceCode, m_box)) {
    if (p[2] == kFileReply && IsFileOperation(m_operation) && !waitingForSignOn && p[10] == m_handle) {
      if (p[9] >= 0x81 && p[9] <= 0x87) {
        // A refusal does not end the transfer here. The same sequence goes on, and signedOn turns
        // it into a failure once the device is back, with this status for the outcome.
        m_closeRefused = true;
        m_endStatus = p[9];
      }
      m_operation = DFTOPCLOSERESET;
      m_tries = 0;
      Kick();
      return;
    }
    if (p[2] == kDeviceReply && waitingForSignOn) {
      // The low five bits name the item, so a board number in the upper bits does not matter here.
      int item = p[9] & 0x1F;
      if (item == 0 || item == 1 || item == 14) signedOn(static_cast<int>(GetBig(p + 12, 2)), true);
    }
    return;
  }
  // A sign-on in the older protocol ends the wait as well, provided that bit 0x80 is set in p[6].
  // It leaves no success line in the report.
  if (waitingForSignOn && IsV1ReplyFrom(p, m_deviceCode, m_box, true) && p[3] == kV1SignOn && (p[6] & 0x80)) {
    signedOn(static_cast<int>(GetBig(p + 4, 2)), false);
  }
}

// The last box is included: a search from 3 to 5 asks 3, 4 and 5. The finish carries no result
// flag, since what was found is taken through TakeFirmwareUpdates.
void CD2FTransfer::NextBox() {
  if (m_box < m_rangeEnd) {
    ++m_box;
    m_tries = 0;
    Kick();
  } else {
    Finish(false);
  }
}

// Judges the answer of one searched box. A reply that fits none of the cases leaves the search on
// this box until its tries run out.
void CD2FTransfer::OnRangeReply(const BYTE* p) {
  const bool askBootLoader = (m_mode & DFTMODE_BOOTLOADER) != 0;
  auto requestUpdate = [&](int box) REQUIRES(m_lock) {
    ++m_rangeUpdates;
    m_foundUpdates.boxes.push_back(box);
    m_foundUpdates.bootLoader = askBootLoader;
  };
  if (m_operation == DFTOPFWRANGESEARCH) {
    if (!IsV2ReplyFrom(p, m_deviceCode, m_box) || p[2] != kDeviceReply) return;
    const int item = p[9] & 0x1F;
    const int v = static_cast<int>(GetBig(p + 12, 2));
    if (item == 0 || item == 1 || item == 2) ++m_rangeAnswered;
    if (item == 2) {
      m_report.Log("Found running Bootloader - requesting update", m_deviceCode, m_box, m_box, v, 0);
      // A device in its boot loader gets the update without a comparison of versions.
      requestUpdate(m_box);
      // Comes after the log line and the request, because it changes m_box, which both of them
      // use.
      NextBox();
    } else if (item == 0 || item == 1) {
      const int V = m_searchImage.DeviceInfo().GetVersion(0);
      // Any difference asks for an update, an older image included. The high byte chooses the
      // wording first: image 0x0301 against device 0x0205 is a different major version, while
      // 0x0205 against 0x0207 is a downgrade.
      if (v == V) {
        m_report.Log("Found device - FW Same - No Update requested", m_deviceCode, m_box, m_box, v, 0);
      } else {
        requestUpdate(m_box);
        const char* text = ((V >> 8) & 0xFF) != ((v >> 8) & 0xFF)
                               ? "Found different major version - requesting update"
                           : (V & 0xFF) < (v & 0xFF) ? "Found - requesting downgrade for device"
                                                     : "Found, requesting update from device";
        m_report.Log(text, m_deviceCode, m_box, m_box, v, 0);
      }
      NextBox();
    }
    return;
  }
  if (IsV1ReplyFrom(p, m_deviceCode, m_box, false) && p[3] == kV1SignOn && (p[6] == 0x00 || p[6] == 0x40)) {
    // The older protocol's sign-on is taken as a request for an update whatever version it
    // reports; the version just goes into the log.
    ++m_rangeAnswered;
    requestUpdate(p[2]);
    m_report.Log("Found, requesting update from device", m_deviceCode, m_box, m_box,
                 static_cast<int>(GetBig(p + 4, 2)), 0);
    NextBox();
  }
}

CD2FTransfer::FirmwareUpdates CD2FTransfer::TakeFirmwareUpdates() {
  MutexLock guard(m_lock);
  FirmwareUpdates taken;
  taken.bootLoader = m_foundUpdates.bootLoader;
  // The swap empties the list, so a box is handed out once and a second call gets none until
  // another is found.
  taken.boxes.swap(m_foundUpdates.boxes);
  return taken;
}

// Gives the caller its own copy of the searched image, addressed to the given box. It works after
// the search has ended, because a reset leaves the image alone. Null means that there is no image
// or that the copy refused some part of it.
std::unique_ptr<CFFile> CD2FTransfer::CopyRangeImage(int box) {
  MutexLock guard(m_lock);
  const BYTE* data = nullptr;
  DWORD length = m_searchImage.GetData(&data);
  if (length == 0) return nullptr;
  int code = 0, ignored = 0;
  m_searchImage.GetDevice(&code, &ignored);
  auto copy = std::make_unique<CFFile>();
  // Set before the data, so that an image above the default limit can be copied.
  copy->SetMaxLength(m_searchImage.GetMaxLength());
  CString text = m_searchImage.GetText();
  if (!copy->SetDeviceInfo(m_searchImage.DeviceInfo()) || !copy->SetDevice(code, box) ||
      !copy->SetBoard(m_searchImage.GetBoard()) || !copy->SetData(data, length) ||
      !copy->SetText(text, text.GetLength())) {
    return nullptr;
  }
  return copy;
}

void CD2FTransfer::GetProgress(int* perMille) {
  if (!perMille) return;
  MutexLock guard(m_lock);
  GetProgressLocked(perMille);
}

// Works out the progress in thousandths, up to 1000, for the caller that holds the lock. Requests
// count as 0, and an idle or ended transfer as 1000.
void CD2FTransfer::GetProgressLocked(int* perMille) {
  const unsigned long long length = m_data.size();
  switch (m_state) {
    case DFTIDLE:
    case DFTENDED:
      *perMille = 1000;
      break;
    case DFTREADREQUEST:
    case DFTWRITEREQUEST:
      *perMille = 0;
      break;
    // A close has no length to measure, so this shows the share of the tries used: with a limit of
    // 5, two tries give 200 * 2 = 400.
    case DFTREADCLOSE:
    case DFTFINISHED:
    case DFTWRITECLOSE:
      *perMille = std::min(1000, (1000 / std::max(1, MaxTriesLocked())) * m_tries);
      break;
    case DFTREADDATA:
    case DFTWRITEDATA:
      // Counts the blocks completed: a packet size of 128, block 3 and a length of 1000 give 112 *
      // 2 * 1000 / 1000 = 224. The products are formed in 64 bits, as large files would overflow
      // an int.
      if (IsFileOperation(m_operation)) {
        *perMille = length == 0 ? 0
                                : static_cast<int>(static_cast<unsigned long long>(m_packetSize - 16) *
                                                   static_cast<unsigned>(m_block - 1) * 1000 / length);
      } else if (IsMemoryOperation(m_operation)) {
        *perMille =
            length == 0 ? 1000 : static_cast<int>(static_cast<unsigned long long>(m_offset) * 1000 / length);
      } else {
        *perMille = 0;
      }
      break;
    default:
      break;  // a failed operation leaves the output as it was
  }
}

// ---------------------------------------------------------------------------
// Outcomes

void CD2FTransfer::EndWith(int status) {
  // Skips the finished state, as there is no result to fetch: the next Poll records the outcome
  // and resets.
  m_endStatus = status;
  m_state = DFTENDED;
}

// Turns the final state and status into a result. No status means done; a status means refused,
// apart from the delete and rename answers below that amount to success.
TransferOutcome::Result CD2FTransfer::EndResult() {
  if (m_state == DFTFAILED) return TransferOutcome::kFailed;
  const int status = m_endStatus;
  if (status == TransferOutcome::kNoStatus) return TransferOutcome::kDone;
  // A file that is not there is as good as deleted.
  if (m_startOperation == DFTOPDELETE)
    return status == kStatusSuccess || status == kStatusNotFound ? TransferOutcome::kDone
                                                                 : TransferOutcome::kRefused;
  if (m_startOperation == DFTOPRENAME && status == kStatusSuccess) return TransferOutcome::kDone;
  return TransferOutcome::kRefused;
}

// Gathers the outcome from the members, so it has to run under the lock and before a reset.
// GetActivity uses it too, for a picture of an operation that still runs.
TransferOutcome CD2FTransfer::MakeOutcome(TransferOutcome::Result result) {
  TransferOutcome o;
  o.requestId = m_currentRequestId;
  o.operation = m_startOperation;
  std::memcpy(o.name, m_name, sizeof o.name);
  std::memcpy(o.newName, m_newName, sizeof o.newName);
  o.deviceCode = m_deviceCode;
  o.box = m_box;
  o.board = m_board;
  o.result = result;
  o.status = m_endStatus;
  o.phase = m_failPhase;
  o.length = static_cast<DWORD>(m_data.size());
  o.announced = m_announced;
  o.received = m_received;
  o.detail = m_dataProblem;
  const BYTE* image = m_data.data();
  DWORD imageLength = o.length;
  // A range search sends no file data, so m_data says nothing about it: the image and its length
  // come from the copy that the search keeps.
  if (m_startOperation == DFTOPFWRANGESEARCH || m_startOperation == DFTOPFWRANGESEARCHD1) {
    imageLength = m_searchImage.GetData(&image);
    o.length = imageLength;
    o.firstBox = m_rangeFirst;
    o.lastBox = m_rangeEnd;
    o.answered = m_rangeAnswered;
    o.updates = m_rangeUpdates;
  }
  const bool firmware = m_startOperation == DFTOPFWWRITE || m_startOperation == DFTOPFWWRITEa5 ||
                        m_startOperation == DFTOPEEFIRMWARE || m_startOperation == DFTOPFWRANGESEARCH ||
                        m_startOperation == DFTOPFWRANGESEARCHD1;
  if (firmware && !GetFirmwareImageInfo(image, imageLength, &o.imageDevice, &o.imageVersion, &o.imageBuild))
    o.imageDevice = -1;
  return o;
}

// Must be called before the reset: a write that ended as done takes a copy of m_data with it, and
// a range write its start address.
void CD2FTransfer::AddOutcome(const TransferOutcome& outcome) {
  // Kept for whoever takes them; an application that never does loses the oldest.
  constexpr size_t kKept = 64;
  if (m_outcomes.size() >= kKept) m_outcomes.erase(m_outcomes.begin());
  m_outcomes.push_back(outcome);
  // What a write that ended as asked gave the device: the application tells
  // by it whether its copy is what the device now holds.
  TransferOutcome& kept = m_outcomes.back();
  const bool written = kept.operation == DFTOPWRITE || kept.operation == DFTOPEEIMAGEWRITE ||
                       kept.operation == DFTOPEERANGEWRITE;
  if (kept.operation == DFTOPEERANGEWRITE) kept.start = m_startAddress;
  if (written && kept.result == TransferOutcome::kDone && !m_data.empty()) {
    try {
      kept.written = std::make_shared<const std::vector<BYTE>>(m_data);
    } catch (...) {
      kept.written.reset();  // without it the copy only stays marked as changed
    }
  }
}

std::vector<TransferOutcome> CD2FTransfer::TakeOutcomes() {
  MutexLock guard(m_lock);
  std::vector<TransferOutcome> taken;
  // The swap hands each outcome out once, oldest first.
  taken.swap(m_outcomes);
  return taken;
}

// False when idle. For a running operation the result field is filled in but says nothing about
// how it will end; the progress and the other fields are what counts.
bool CD2FTransfer::GetActivity(TransferOutcome* activity) {
  MutexLock guard(m_lock);
  if (m_state == DFTIDLE) return false;
  if (activity) {
    *activity = MakeOutcome(TransferOutcome::kDone);
    // A failed operation leaves the progress untouched, so it needs a value beforehand.
    activity->progress = 0;
    GetProgressLocked(&activity->progress);
  }
  return true;
}

// Ends whatever is there at once and records it. An operation that was already over but not yet
// polled keeps its own result, so stopping it does not turn a finished or refused transfer into a
// stopped one.
bool CD2FTransfer::Stop() {
  StoppedRun stopped(nullptr);  // joined after the lock is let go
  MutexLock guard(m_lock);
  if (m_state == DFTIDLE) return false;
  TransferOutcome::Result result = TransferOutcome::kStopped;
  if (m_state == DFTFAILED || m_state == DFTENDED) {
    result = EndResult();
  } else if (m_state == DFTFINISHED) {
    result = TransferOutcome::kDone;
  }
  TransferOutcome outcome = MakeOutcome(result);
  if (result == TransferOutcome::kStopped) {
    // Taken from the state, because m_failPhase is still the request phase unless a failure has
    // set it.
    outcome.phase = m_state == DFTREADDATA || m_state == DFTWRITEDATA     ? TransferOutcome::kPhaseData
                    : m_state == DFTREADCLOSE || m_state == DFTWRITECLOSE ? TransferOutcome::kPhaseClose
                                                                          : TransferOutcome::kPhaseRequest;
  }
  AddOutcome(outcome);
  // Devices a stopped range update found are not updated after all.
  m_foundUpdates = FirmwareUpdates();
  // After the outcome, which needs the fields that this clears. The thread is joined when the
  // method returns and the lock has gone.
  stopped = Reset();
  m_currentRequestId = -1;
  return true;
}
