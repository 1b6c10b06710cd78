/*
 * Hands file-transfer operations to a single worker that runs one at a time, and keeps the
 * requests that find it busy in arrival order. Most request methods follow one pattern: check the
 * arguments, take the lock, then start the worker directly if it is idle or store a filled request
 * otherwise. Progress depends on OnPacket being called repeatedly: it collects a ready result,
 * advances the worker, and in mode 0 starts the next waiting request once the worker is free. The
 * pending, started and finished lists share one lock, which is held across the worker calls that
 * start, stop or clear an operation.
 */
#include "comm/D2FTransferStack.h"

#include <algorithm>
#include <cstring>

#include "project/DeviceTable.h"
#include "project/TransferKeywords.h"

// A failed construction leaves the worker null instead of letting the exception out. The object
// then still exists but does nothing: requests answer false, and the polling and query methods
// return early.
CD2FTransferStack::CD2FTransferStack(CVarnet* serial, IBaseVarnetPacketSender* sender) {
  try {
    m_worker = std::make_unique<CD2FTransfer>(serial, sender);
  } catch (...) {
    m_worker.reset();
  }
}

CD2FTransferStack::~CD2FTransferStack() {
  m_worker.reset();  // stops a running operation first
  MutexLock guard(m_lock);
  // Results nobody took are still owned here as raw pointers, so they have to be deleted by hand.
  for (CFFile* file : m_finished) delete file;
  m_finished.clear();
  m_started.RemoveAll();
  m_pending.RemoveAll();
}

namespace {

// A full copy of an image under the keyword it is written as; the image's
// own name plays no part (EEPROM and firmware images often have none). It
// holds what the image holds, as a start at once would: a copy refused for
// its length would say so in a box, under the queue's lock.
bool CopyImage(const CFFile* image, CD2FTRequest& r, const char* keyword) {
  int code = 0, box = 0;
  image->GetDevice(&code, &box);
  const BYTE* data = nullptr;
  DWORD length = image->GetData(&data);
  CString text = image->GetText();
  // The limit is raised before SetData so that it is above the length: an image of 4096 bytes with
  // a limit of 4096 gives the request a limit of 4097.
  r.SetMaxLength(std::max(image->GetMaxLength(), length + 1));
  return r.SetName(keyword) && r.SetDeviceInfo(image->DeviceInfo()) && r.SetDevice(code, box) &&
         r.SetBoard(image->GetBoard()) && r.SetData(data, length) && r.SetText(text, text.GetLength());
}

// The keyword a device's firmware is written under: into EEPROM or as a file.
const char* FirmwareKeyword(int code) {
  return GetDeviceRow(code).Has(kEepromFirmware) ? kKeywordEEFirmware : kKeywordFirmware;
}

}  // namespace

// Dereferences the worker unchecked, so callers test m_worker first. The answer holds only while
// the lock is kept, which is why the check and the start that follows it share one guard.
bool CD2FTransferStack::IsIdle() {
  return m_worker->GetBusyState() == 0;
}

template <typename Fill>
void CD2FTransferStack::Queue(int kind, Fill fill) {
  // The unique_ptr owns the request until the list has accepted it, so a failed fill or a failed
  // Add frees it. The id is used up either way: if the request with id 5 is dropped, the next one
  // gets 6. Callers get no sign of a drop, since nothing is returned.
  auto request = std::make_unique<CD2FTRequest>();
  request->m_id = m_nextId++;
  request->m_kind = kind;
  if (!fill(*request)) return;  // dropped silently
  if (m_pending.Add(request.get())) {
    request.release();
    // Runs with the lock held, so a notifier that called back into this object would try to take
    // the same lock again.
    if (m_notify) m_notify();
  }
}

// Common path of the reads that differ only in their keyword. Codes outside 0..255 and boxes
// outside 0..65535 are refused before the lock is taken. True means the request was passed on, not
// that the read succeeded; the result arrives later through PickUpResult.
bool CD2FTransferStack::RequestReadKeyword(const char* keyword, int deviceCode, int box, int board) {
  if (!m_worker || BadTarget(deviceCode, box)) return false;
  MutexLock guard(m_lock);
  if (IsIdle()) {
    m_worker->StartRead(keyword, deviceCode, box, 0, board);
    return true;
  }
  Queue(kRequestRead, [&](CD2FTRequest& r) {
    return r.SetName(keyword) && r.SetDevice(deviceCode, box) && r.SetBoard(board);
  });
  return true;
}

bool CD2FTransferStack::RequestRead(const char* name, int deviceCode, int box) {
  if (!m_worker || !name) return false;
  return RequestReadKeyword(name, deviceCode, box, 0);
}

bool CD2FTransferStack::RequestDirectory(int deviceCode, int box) {
  return RequestReadKeyword(kKeywordDirectory, deviceCode, box, 0);
}

bool CD2FTransferStack::RequestScreenDump(int deviceCode, int box) {
  return RequestReadKeyword(kKeywordScreenDump, deviceCode, box, 0);
}

// Devices whose row has kDataFlashImage are diverted to the data flash read, so a caller can use
// this one method for both kinds. RequestWriteEE makes the same choice for writing.
bool CD2FTransferStack::RequestReadEE(int deviceCode, int box, int board) {
  if (GetDeviceRow(deviceCode).Has(kDataFlashImage)) return RequestReadDataFlash(deviceCode, box, board);
  return RequestReadKeyword(kKeywordReadEE, deviceCode, box, board);
}

bool CD2FTransferStack::RequestReadDataFlash(int deviceCode, int box, int board) {
  return RequestReadKeyword(kKeywordReadDataFlash, deviceCode, box, board);
}

bool CD2FTransferStack::RequestReadEERange(int deviceCode, int box, int board, unsigned start, unsigned end,
                                           int mode) {
  if (!m_worker || end < start || BadTarget(deviceCode, box)) return false;
  MutexLock guard(m_lock);
  if (IsIdle()) {
    m_worker->StartReadEERange(deviceCode, box, start, end, static_cast<unsigned>(mode), board);
    return true;
  }
  Queue(kRequestReadEERange, [&](CD2FTRequest& r) {
    // The range is stored as start and length, and StartNext adds them up again: 100 to 116 is
    // kept as start 100, length 16, and restarts with end 116. The earlier test for end < start
    // keeps this unsigned subtraction from wrapping.
    r.m_length = end - start;
    r.m_startAddress = start;
    r.m_mode = mode;
    return r.SetName(kKeywordReadEERange) && r.SetDevice(deviceCode, box) && r.SetBoard(board);
  });
  return true;
}

bool CD2FTransferStack::RequestWrite(const CFFile* file, int deleteFirst) {
  if (!m_worker || !file) return false;
  const BYTE* data = nullptr;
  DWORD length = file->GetData(&data);
  char name[kFlashNameMax + 1] = {};
  // A file without data or without a name counts as done: the answer is true though nothing is
  // started or queued.
  if (length == 0 || file->GetName(name) == 0) return true;
  // Every file write comes here: a file named as a transfer keyword would
  // start that operation on the device ("firmware" flashes it), whatever the
  // project holds under that name.
  if (IsTransferKeyword(name)) return false;
  int code = 0, box = 0;
  file->GetDevice(&code, &box);
  MutexLock guard(m_lock);
  if (IsIdle()) {
    m_worker->StartWrite(name, code, box, data, length, static_cast<unsigned>(deleteFirst), file->GetBoard());
    return true;
  }
  Queue(kRequestWrite, [&](CD2FTRequest& r) {
    // The delete option travels in m_mode, which StartNext passes to StartWrite in the same
    // position as the direct start above.
    r.m_mode = deleteFirst;
    return CFFile::Copy(file, &r, true);
  });
  return true;
}

// Writes an image under a keyword chosen by the calling method, so the keyword test of
// RequestWrite does not apply here. The image must not be null; the callers check that. An empty
// image answers true without starting anything.
bool CD2FTransferStack::RequestImageWrite(const CFFile* image, const char* keyword, int mode) {
  const BYTE* data = nullptr;
  DWORD length = image->GetData(&data);
  if (length == 0) return true;
  int code = 0, box = 0;
  image->GetDevice(&code, &box);
  MutexLock guard(m_lock);
  if (IsIdle()) {
    m_worker->StartWrite(keyword, code, box, data, length, static_cast<unsigned>(mode), image->GetBoard());
    return true;
  }
  QueueImageWrite(image, keyword, mode);
  return true;
}

// Kept apart from RequestImageWrite because QueueFirmwareUpdates needs it with the lock already
// held, and because those writes must be queued without an idle check.
void CD2FTransferStack::QueueImageWrite(const CFFile* image, const char* keyword, int mode) {
  Queue(kRequestWrite, [&](CD2FTRequest& r) {
    r.m_mode = mode;
    return CopyImage(image, r, keyword);
  });
}

bool CD2FTransferStack::RequestWriteEE(const CFFile* image) {
  if (!m_worker || !image) return false;
  int code = 0, box = 0;
  image->GetDevice(&code, &box);
  if (GetDeviceRow(code).Has(kDataFlashImage)) return RequestWriteDataFlash(image);
  return RequestImageWrite(image, kKeywordWriteEE, 0);
}

bool CD2FTransferStack::RequestWriteDataFlash(const CFFile* image) {
  if (!m_worker || !image) return false;
  return RequestImageWrite(image, kKeywordWriteDataFlash, 0);
}

bool CD2FTransferStack::RequestFirmwareWrite(const CFFile* image, bool bootLoader) {
  if (!m_worker || !image) return false;
  int code = 0, box = 0;
  image->GetDevice(&code, &box);
  // The boot loader choice becomes mode 2, otherwise 0. RequestFirmwareRange and
  // QueueFirmwareUpdates use the same mapping, so the three have to change together.
  return RequestImageWrite(image, FirmwareKeyword(code), bootLoader ? 2 : 0);
}

// Has no direct start: even with an idle worker the request is queued, and a later mode 0 poll
// begins it. The end is exclusive, so start 100 and end 116 take 16 bytes from data, which must
// hold at least that many.
bool CD2FTransferStack::RequestWriteEERange(int deviceCode, int box, int board, unsigned start, unsigned end,
                                            const BYTE* data, int mode, const char* description) {
  if (!m_worker || end < start) return false;
  MutexLock guard(m_lock);
  Queue(kRequestWriteEERange, [&](CD2FTRequest& r) {
    r.m_description = description ? description : "";
    r.m_startAddress = start;
    r.m_mode = mode;
    r.SetMaxLength(std::max<DWORD>(r.GetMaxLength(), end - start + 1));  // no box under the lock
    return data && r.SetData(data, end - start) && r.SetDevice(deviceCode, box) && r.SetBoard(board) &&
           r.SetName(kKeywordWriteEE);
  });
  return true;
}

bool CD2FTransferStack::RequestFirmwareRange(const CFFile* image, int firstBox, int lastBox, int option,
                                             const char* reportPath, bool bootLoader) {
  if (!m_worker || !image) return false;
  const int mode = bootLoader ? 2 : 0;
  MutexLock guard(m_lock);
  if (IsIdle()) {
    m_worker->StartFirmwareRange(image, firstBox, lastBox, option, reportPath, static_cast<unsigned>(mode));
    return true;
  }
  int code = 0, box = 0;
  image->GetDevice(&code, &box);
  Queue(kRequestFirmwareRange, [&](CD2FTRequest& r) {
    r.m_mode = mode;
    r.m_option = option;
    r.m_reportPath = reportPath ? reportPath : "";
    r.m_lastBox = lastBox;
    // The order matters: CopyImage sets the image's own box, and SetDevice then replaces it with
    // the first box of the range. An image for box 7 sent to boxes 1 to 20 is stored with box 1
    // and m_lastBox 20, and StartNext reads the box back as the start of the range.
    return CopyImage(image, r, kKeywordFirmwareRange) && r.SetDevice(code, firstBox);
  });
  return true;
}

bool CD2FTransferStack::RequestDeleteByName(const char* name, int deviceCode, int box) {
  if (!m_worker || !name || !*name) return false;
  MutexLock guard(m_lock);
  if (IsIdle()) {
    m_worker->StartDelete(name, deviceCode, box);
    return true;
  }
  Queue(kRequestDelete, [&](CD2FTRequest& r) { return r.SetName(name) && r.SetDevice(deviceCode, box); });
  return true;
}

bool CD2FTransferStack::RequestRename(const char* oldName, int deviceCode, int box, const char* newName) {
  if (!m_worker || !oldName || !*oldName || !newName || !*newName || IsValidFlashName(newName) == 0)
    return false;
  MutexLock guard(m_lock);
  if (IsIdle()) {
    m_worker->StartRename(oldName, deviceCode, box, newName);
    return true;
  }
  // A request has one name field, so the new name is carried as its text, from where StartNext
  // takes it again.
  Queue(kRequestRename, [&](CD2FTRequest& r) {
    return r.SetName(oldName) && r.SetDevice(deviceCode, box) &&
           r.SetText(newName, static_cast<int>(std::strlen(newName)));
  });
  return true;
}

bool CD2FTransferStack::RequestFormat(int deviceCode, int box) {
  if (!m_worker) return false;
  MutexLock guard(m_lock);
  if (IsIdle()) {
    m_worker->StartFormat(deviceCode, box);
    return false;
  }
  Queue(kRequestFormat, [&](CD2FTRequest& r) { return r.SetDevice(deviceCode, box); });
  return false;
}

// Queued even when the worker is idle, so the packet goes out from a poll. The 8 bytes are copied
// into the request, and the caller's buffer need not outlive the call.
bool CD2FTransferStack::RequestCustomPacket(int deviceCode, int box, const char* description,
                                            const BYTE packet[8]) {
  if (!m_worker) return false;
  MutexLock guard(m_lock);
  Queue(kRequestCustomPacket, [&](CD2FTRequest& r) {
    if (!packet) return false;
    r.m_description = description ? description : "";
    std::memcpy(r.m_customPacket, packet, 8);
    return r.SetDevice(deviceCode, box);
  });
  return true;
}

bool CD2FTransferStack::HasFlashDirectory(int deviceCode) {
  return m_worker && CD2FTransfer::HasFlashDirectory(deviceCode);
}

void CD2FTransferStack::SetRetryDelay(int ms) {
  if (m_worker) m_worker->SetRetryDelay(ms);
}

void CD2FTransferStack::SetRetries(int count) {
  if (m_worker) m_worker->SetRetries(count);
}

void CD2FTransferStack::SetReportNumber(int number) {
  if (m_worker) m_worker->SetReportNumber(number);
}

CString CD2FTransferStack::TakeReportProblem() {
  return m_worker ? m_worker->TakeReportProblem() : CString();
}

int CD2FTransferStack::GetReportNumber() {
  return m_worker ? m_worker->GetReportNumber() : 0;
}

void CD2FTransferStack::SetNotifier(std::function<void()> notify) {
  if (!m_worker) return;
  // The worker gets its notifier before the std::move below, which may leave the parameter empty.
  m_worker->SetActivityNotifier(notify);
  MutexLock guard(m_lock);
  m_notify = std::move(notify);
}

bool CD2FTransferStack::HasWork() {
  if (!m_worker) return false;
  // Read before the lock is taken, so the answer is a snapshot: an operation that ends in between
  // still counts as work, which costs at most one extra poll.
  const bool busy = m_worker->GetBusyState() != 0;
  MutexLock guard(m_lock);
  return busy || m_pending.GetSize() > 0 || !m_finished.empty();
}

// Narrower than HasWork: a running operation or an untaken finished file does not count. With
// requests waiting behind a running operation the answer is false until that operation ends.
bool CD2FTransferStack::NeedsPoll() {
  if (!m_worker) return false;
  const int state = m_worker->GetState();
  if (state == DFTFINISHED || state == DFTENDED || state == DFTFAILED) return true;
  MutexLock guard(m_lock);
  return state == DFTIDLE && m_pending.GetSize() > 0;
}

int CD2FTransferStack::GetFinishedCount() {
  MutexLock guard(m_lock);
  return static_cast<int>(m_finished.size());
}

// Without remove the queue keeps ownership, and the pointer is good only until a newer result of
// the same file replaces it in PickUpResult or the queue is destroyed. Removing shifts later files
// down by one index.
CFFile* CD2FTransferStack::GetFinishedFile(int index, bool remove) {
  MutexLock guard(m_lock);
  if (index < 0 || index >= static_cast<int>(m_finished.size())) return nullptr;
  CFFile* file = m_finished[static_cast<size_t>(index)];
  if (remove) m_finished.erase(m_finished.begin() + index);
  return file;
}

int CD2FTransferStack::GetPendingCount() {
  MutexLock guard(m_lock);
  return static_cast<int>(m_pending.GetSize());
}

int CD2FTransferStack::GetStartedCount() {
  MutexLock guard(m_lock);
  return static_cast<int>(m_started.GetSize());
}

// A request that is still waiting is not found here. For one that is still running, failed reads
// false, because the flag is set at the start and updated when the operation ends.
bool CD2FTransferStack::GetStartedOutcome(int id, bool* failed) {
  MutexLock guard(m_lock);
  const CD2FTRequest* r = m_started.FindById(id);
  if (!r) return false;
  if (failed) *failed = r->m_failed;
  return true;
}

DWORD CD2FTransferStack::GetStartedDataBytes() {
  MutexLock guard(m_lock);
  DWORD total = 0;
  // OnPacket adds records without copying the file data into them, so the sum shows whether that
  // still holds.
  for (INT_PTR i = 0; i < m_started.GetSize(); ++i) total += m_started.GetAt(i)->GetDataLength();
  return total;
}

std::vector<TransferOutcome> CD2FTransferStack::TakeOutcomes() {
  return m_worker ? m_worker->TakeOutcomes() : std::vector<TransferOutcome>();
}

bool CD2FTransferStack::GetActivity(TransferOutcome* activity) {
  if (!m_worker) return false;
  // Held over both the worker's activity and the pending count, so a request cannot move from
  // waiting to running between the two and be missed or counted twice.
  MutexLock guard(m_lock);
  TransferOutcome running;
  const bool busy = m_worker->GetActivity(&running);
  const int waiting = static_cast<int>(m_pending.GetSize());
  // Discards whatever the worker may have filled in while idle; only the waiting count is then
  // set.
  if (!busy) running = TransferOutcome();
  running.waiting = waiting;
  if (activity) *activity = running;
  return busy || waiting > 0;
}

int CD2FTransferStack::StopAll() {
  if (!m_worker) return 0;
  MutexLock guard(m_lock);
  // A result the device has already delivered is not thrown away.
  PickUpResult();
  // Counts the waiting requests before they are dropped; a stopped operation adds one, so three
  // waiting and one running give 4.
  int ended = static_cast<int>(m_pending.GetSize());
  m_pending.RemoveAll();
  // Read before Stop, while the worker still holds the operation, so that the failure can be
  // recorded against the right request.
  const int id = m_worker->GetCurrentRequestId();
  if (m_worker->Stop()) {
    ++ended;
    if (id != -1) MarkStarted(id, true);
  }
  return ended;
}

// Turns the worker's ready result into a finished file. It has to run before Poll or Stop, which
// clear the operation. A result that is too long, or whose fields the file refuses, is left out of
// the list.
void CD2FTransferStack::PickUpResult() {
  if (!m_worker->IsResultReady()) return;
  BYTE* data = nullptr;
  DWORD length = m_worker->GetData(&data);
  if (length >= kDefaultMaxFileLength) return;  // more than a flash file holds
  char name[kFlashNameMax + 1] = {};
  m_worker->GetName(name);
  int code = 0, box = 0, board = 0;
  m_worker->GetTarget(&code, &box, &board);
  auto file = std::make_unique<CFFile>();
  bool ok = file->SetDevice(code, box) && file->SetName(name);
  // An empty result still becomes a finished file, with name and device but without data or board,
  // so the application can see that the read ended.
  if (length > 0) ok = ok && file->SetData(data, length) && file->SetBoard(board);
  if (!ok) return;
  // Only an older result of the same file, device and board is replaced;
  // results for other devices stay until the application takes them.
  for (size_t i = 0; i < m_finished.size(); ++i) {
    CFFile* old = m_finished[i];
    int c = -1, b = -1;
    old->GetDevice(&c, &b);
    if (old->GetName() == file->GetName() && c == code && b == box && old->GetBoard() == file->GetBoard()) {
      delete old;
      m_finished.erase(m_finished.begin() + static_cast<std::ptrdiff_t>(i));
      // One match is enough, since this loop keeps at most one file for each combination of name,
      // device, box and board. The replacement goes to the end of the list, not to the old
      // position.
      break;
    }
  }
  m_finished.push_back(file.release());
}

void CD2FTransferStack::MarkStarted(int id, bool failed) {
  if (CD2FTRequest* r = m_started.FindById(id)) r->m_failed = failed;
}

// Maps a stored request back to the worker call that a direct start would have made. OnPacket
// destroys the request soon afterwards, so the worker must have taken what it needs from r and
// data by the time the start call returns.
bool CD2FTransferStack::StartNext(CD2FTRequest* r) {
  char name[kFlashNameMax + 1] = {};
  r->GetName(name);
  int code = 0, box = 0;
  r->GetDevice(&code, &box);
  const BYTE* data = nullptr;
  DWORD length = r->GetData(&data);
  const int board = r->GetBoard();
  const unsigned mode = static_cast<unsigned>(r->m_mode);
  CD2FTransfer& w = *m_worker;
  bool started = false;
  switch (r->m_kind) {
    case kRequestRead:
      started = w.StartRead(name, code, box, 0, board);
      break;
    case kRequestWrite:
      started = w.StartWrite(name, code, box, data, length, mode, board);
      break;
    case kRequestDelete:
      started = w.StartDelete(name, code, box);
      break;
    case kRequestRename:
      started = w.StartRename(name, code, box, r->GetText());
      break;
    case kRequestFormat:
      started = w.StartFormat(code, box);
      break;
    case kRequestFirmwareRange:
      // The request is passed as the image itself, and its box is the first of the range.
      started = w.StartFirmwareRange(r, box, r->m_lastBox, r->m_option, r->m_reportPath, mode);
      break;
    case kRequestWriteEERange:
      started = w.StartWriteEERange(name, code, box, data, length, mode, board, r->m_startAddress);
      break;
    case kRequestReadEERange:
      started =
          w.StartReadEERange(code, box, r->m_startAddress, r->m_startAddress + r->m_length, mode, board);
      break;
    case kRequestCustomPacket:
      started = w.SendCustomPacket(code, box, r->m_customPacket);
      break;
    // An unknown kind leaves started false, so OnPacket records the request as failed.
    default:
      break;
  }
  // Set only after a successful start; this id is how later polls and StopAll find the record to
  // mark.
  if (started) w.SetCurrentRequestId(r->m_id);
  return started;
}

// Mode 1 feeds one packet and never starts a request; that is left to the next mode 0 poll. The
// result is picked up and the id read before Poll, because Poll can clear the operation and both
// would then be lost.
bool CD2FTransferStack::OnPacket(int mode, const BYTE* packet, int* progress) {
  if (!m_worker) return false;
  MutexLock guard(m_lock);
  PickUpResult();
  const int id = m_worker->GetCurrentRequestId();
  if (mode == 1) {
    // A packet can clear a failed operation too; its failure is kept.
    if (!m_worker->Poll(1, packet, nullptr) && id != -1) MarkStarted(id, true);
    QueueFirmwareUpdates();
    return false;
  }
  // A link that is gone ends the running operation on this poll, not after
  // its tries; the requests after it meet the same at their first step.
  m_worker->EndIfLinkLost();
  const bool ok = m_worker->Poll(0, nullptr, progress);
  // Done before the idle check, so that updates found in the last step of a range are already
  // queued when the next request is chosen.
  QueueFirmwareUpdates();
  if (IsIdle()) {
    std::unique_ptr<CD2FTRequest> next;
    // At most one request is taken for each poll, even if its start fails: with three waiting and
    // the first refused, the second is tried on the next poll. The list gives up ownership here.
    if (m_pending.GetSize() > 0) next.reset(m_pending.RemoveAt(0));
    // Uses the id read before Poll, which belongs to the operation that just ended; StartNext
    // below gives the worker a new one. An id of -1 has no record to mark.
    if (id != -1) MarkStarted(id, !ok);
    if (next) {
      bool started = StartNext(next.get());
      // The started list keeps what the outcome needs, not the data.
      auto kept = std::make_unique<CD2FTRequest>();
      kept->m_id = next->m_id;
      kept->m_kind = next->m_kind;
      kept->m_failed = !started;
      char name[kFlashNameMax + 1] = {};
      // Some requests, such as a format or a custom packet, have no name, and their record is kept
      // without one.
      if (next->GetName(name) > 0) kept->SetName(name);
      int code = 0, box = 0;
      next->GetDevice(&code, &box);
      kept->SetDevice(code, box);
      if (m_started.Add(kept.get())) kept.release();
    }
  }
  return false;
}

void CD2FTransferStack::QueueFirmwareUpdates() {
  // Taking the boxes also removes them from the worker, so a later poll does not queue them again.
  // Boxes 3 and 8 become two separate writes, in that order.
  CD2FTransfer::FirmwareUpdates found = m_worker->TakeFirmwareUpdates();
  for (int box : found.boxes) {
    // The range update is still under way, so these wait their turn.
    std::unique_ptr<CFFile> image = m_worker->CopyRangeImage(box);
    if (!image) continue;
    int code = 0, ignored = 0;
    image->GetDevice(&code, &ignored);
    // The image lives only for this pass of the loop, so the request must hold its own copy. The
    // keyword is chosen from the image's device code, as in RequestFirmwareWrite.
    QueueImageWrite(image.get(), FirmwareKeyword(code), found.bootLoader ? 2 : 0);
  }
}
