// The transfer worker: carries out one file-transfer operation at a time
// against one device. A thread of its own sends the next message of the
// operation on every kick and every time-out; replies come in through
// OnPacket on the thread that delivers packets. The queue polls it to clear
// ended operations and to take results.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "comm/D2FTReport.h"
#include "comm/SXRunnable.h"
#include "comm/TransferClock.h"
#include "comm/TransferOutcome.h"
#include "platform/base/Sync.h"
#include "platform/base/ThreadAnnotations.h"
#include "project/FFile.h"

class CVarnet;
class IBaseVarnetPacketSender;

// Operations.
enum : int {
  DFTOPREAD = 1,
  DFTOPWRITE = 2,
  DFTOPDIR = 3,
  DFTOPDELETE = 4,
  DFTOPRENAME = 5,
  DFTOPRENAMEex = 6,
  DFTOPFORMAT = 7,
  DFTOPSCNCAP = 8,
  DFTOPFWWRITE = 9,
  DFTOPFWWRITEex = 10,
  DFTOPFWWRITEa5 = 11,
  DFTOPFWWRITE5a = 12,
  DFTOPFWCONFIRM1 = 13,
  DFTOPFWCONFIRM2 = 14,
  DFTOPEEIMAGEREAD = 15,
  DFTOPEERANGEREAD = 16,
  DFTOPEEIMAGEWRITE = 17,
  DFTOPEERANGEWRITE = 18,
  DFTOPEEFIRMWARE = 19,
  DFTOPEEFWFINISH2 = 20,
  DFTOPEEFWFINISH3 = 21,
  DFTOPFWRANGESEARCH = 24,
  DFTOPFWRANGESEARCHD1 = 25,
  DFTOPCLOSERESET = 26,
  DFTOPSIGNONWAIT = 27,
  DFTOPIMAGERESET = 28,
  DFTOPREBOOTD1 = 29,
  DFTOPGOBACK = 32,
  DFTOPCUSTOM = 34,
  DFTOPDFREAD = 35,
  DFTOPDFWRITE = 36,
  DFTOPDFSTART1 = 37,
  DFTOPDFSTART2 = 38,
  DFTOPDFSTART3 = 39,
  DFTOPCUSTOMAREA = 40,
};

// States.
enum : int {
  DFTIDLE = 0,
  DFTREADREQUEST = 1,
  DFTREADDATA = 2,
  DFTREADCLOSE = 3,
  DFTFINISHED = 4,
  DFTENDED = 5,
  DFTWRITEREQUEST = 6,
  DFTWRITEDATA = 7,
  DFTWRITECLOSE = 8,
  DFTFAILED = 9,
};

// Mode bits.
enum : unsigned {
  DFTMODE_DELETEFIRST = 0x01,
  DFTMODE_BOOTLOADER = 0x02,
  DFTMODE_V1EEPROM = 0x04,
  DFTMODE_V2MEMORY = 0x08,
  DFTMODE_NOREBOOT = 0x10,
};

class CD2FTransfer : public CSXRunnable {
 public:
  CD2FTransfer(CVarnet* serial, IBaseVarnetPacketSender* sender);
  ~CD2FTransfer() override;
  CD2FTransfer(const CD2FTransfer&) = delete;
  CD2FTransfer& operator=(const CD2FTransfer&) = delete;

  // The body of the running operation's thread; returns when it is stopped.
  int Run() override;

  void SetRetryDelay(int ms) EXCLUDES(m_lock);
  void SetRetries(int count) EXCLUDES(m_lock);
  int GetRetryDelay() EXCLUDES(m_lock) { return ReadLocked(&CD2FTransfer::m_retryDelay); }
  int GetRetries() EXCLUDES(m_lock) { return ReadLocked(&CD2FTransfer::m_retries); }

  static DWORD GetMemorySize(int deviceCode, int board = 0);
  static bool HasFlashDirectory(int deviceCode);

  int GetBusyState() EXCLUDES(m_lock);
  bool GetName(char* buffer) EXCLUDES(m_lock);
  DWORD GetData(BYTE** data) EXCLUDES(m_lock);

  // Each start answers false when an operation is under way or the request is refused.
  bool StartRead(const char* name, int deviceCode, int box, unsigned mode, int board) EXCLUDES(m_lock);
  bool StartReadEERange(int deviceCode, int box, unsigned start, unsigned end, unsigned mode, int board)
      EXCLUDES(m_lock);
  bool StartFirmwareRange(const CFFile* image, int firstBox, int lastBox, int option, const char* reportPath,
                          unsigned mode) EXCLUDES(m_lock);
  bool StartWrite(const char* name, int deviceCode, int box, const BYTE* data, DWORD length, unsigned mode,
                  int board) EXCLUDES(m_lock);
  bool StartWriteEERange(const char* name, int deviceCode, int box, const BYTE* data, DWORD length,
                         unsigned mode, int board, unsigned startAddress) EXCLUDES(m_lock);
  bool StartDelete(const char* name, int deviceCode, int box) EXCLUDES(m_lock);
  bool StartRename(const char* oldName, int deviceCode, int box, const char* newName) EXCLUDES(m_lock);
  bool StartFormat(int deviceCode, int box) EXCLUDES(m_lock);
  bool SendCustomPacket(int deviceCode, int box, const BYTE packet[8]) EXCLUDES(m_lock);

  // One step of the current state: the next message, or the exhaustion rule.
  void Step(IBaseVarnetPacketSender* sender) EXCLUDES(m_lock);
  void OnPacket(const BYTE* packet) EXCLUDES(m_lock);
  // Clears an ended operation (a failed one answers false), then hands the
  // packet of mode 1 to the handlers and reports the progress.
  bool Poll(int mode, const BYTE* packet, int* progress) EXCLUDES(m_lock);
  void GetProgress(int* perMille) EXCLUDES(m_lock);

  void SetReportNumber(int number) EXCLUDES(m_lock);
  int GetReportNumber() EXCLUDES(m_lock);
  // Why the report lost lines (the file and the cause), once; empty when nothing new went wrong.
  CString TakeReportProblem() EXCLUDES(m_lock);
  // The report of range updates; written by the worker while a range update runs.
  CD2FTReport& Report() { return m_report; }

  // The boxes that the range update found wanting its image, in the order
  // found, each handed over once: the queue asks for their firmware writes.
  // Empty outside a range update.
  struct FirmwareUpdates {
    std::vector<int> boxes;
    bool bootLoader = false;
  };
  FirmwareUpdates TakeFirmwareUpdates() EXCLUDES(m_lock);
  // A copy of the range update's image addressed to a box; null when none.
  std::unique_ptr<CFFile> CopyRangeImage(int box) EXCLUDES(m_lock);

  // How the operations ended, oldest first, each handed over once: an
  // operation's outcome is made when a poll clears it, when a start is
  // refused and when the user stops it.
  std::vector<TransferOutcome> TakeOutcomes() EXCLUDES(m_lock);
  // What the running operation is doing; false when the worker is idle.
  bool GetActivity(TransferOutcome* activity) EXCLUDES(m_lock);
  // Stops the running operation at once, as a poll clears a failed one: the
  // device is left as an abandoned transfer leaves it. An operation that had
  // already ended keeps its own outcome; false when the worker was idle.
  bool Stop() EXCLUDES(m_lock);
  // Ends the running operation as failed for want of a link when its server
  // was lost or its serial line is gone, without waiting for its next try;
  // true when it did.
  bool EndIfLinkLost() EXCLUDES(m_lock);

  // The clock of the worker thread's waits; the real one by default.
  void SetClock(std::shared_ptr<ITransferClock> clock) EXCLUDES(m_lock);
  // Called when an operation starts and when it comes to its end (finished,
  // ended or failed), on the thread that saw it and with the worker's lock
  // (and maybe the queue's) held: it may only arrange for work elsewhere.
  void SetActivityNotifier(std::function<void()> notify) EXCLUDES(m_lock);
  // With the caller stepping every operation itself (Step, Poll), an
  // operation starts no thread of its own: the fuzz target drives thousands
  // of operations a second this way.
  void SetSteppedByCaller(bool stepped) EXCLUDES(m_lock);

  // For the queue and for tests.
  int GetState() EXCLUDES(m_lock);
  int GetOperation() EXCLUDES(m_lock);
  int GetCurrentRequestId() EXCLUDES(m_lock);
  void SetCurrentRequestId(int id) EXCLUDES(m_lock);
  bool IsResultReady() EXCLUDES(m_lock);
  void GetTarget(int* deviceCode, int* box, int* board) EXCLUDES(m_lock);
  int GetTries() EXCLUDES(m_lock);
  int GetPacketSize() EXCLUDES(m_lock);
  unsigned GetChunk() EXCLUDES(m_lock);
  // The wait that follows the current tries in the current state, in ms.
  DWORD ComputeTimeout() EXCLUDES(m_lock);
  int MaxTries() EXCLUDES(m_lock);

 private:
  // The thread of one operation: its own events and stop flag, so that a
  // thread being stopped never acts on the next operation's.
  struct ThreadRun {
    HANDLE stop = nullptr;
    HANDLE kick = nullptr;
    std::atomic<bool> stopping{false};
    std::thread thread;
  };
  // A thread taken out of the worker under the lock; stopped and joined
  // outside it, since the thread takes the lock itself.
  class StoppedRun {
   public:
    explicit StoppedRun(std::shared_ptr<ThreadRun> run) : m_run(std::move(run)) {}
    StoppedRun(StoppedRun&&) = default;
    // The run held before is stopped and joined as the other one goes.
    StoppedRun& operator=(StoppedRun&& other) noexcept {
      std::swap(m_run, other.m_run);
      return *this;
    }
    ~StoppedRun();

   private:
    std::shared_ptr<ThreadRun> m_run;
  };

  // A copy of one field, read under the worker's lock.
  template <class T>
  T ReadLocked(T CD2FTransfer::*field) EXCLUDES(m_lock) {
    MutexLock guard(m_lock);
    return this->*field;
  }
  enum class Handler { None, Request, Data, Close };
  // States the worker thread steps (1 to 3 and 6 to 8).
  static bool IsActiveState(int state) {
    return (state >= DFTREADREQUEST && state <= DFTREADCLOSE) || (state >= DFTWRITEREQUEST && state <= DFTWRITECLOSE);
  }
  void NotifyActivity() REQUIRES(m_lock) {
    if (m_notify) m_notify();
  }
  int RunLoop(ThreadRun& run) EXCLUDES(m_lock);
  void StepFor(IBaseVarnetPacketSender* sender, const ThreadRun* run) EXCLUDES(m_lock);
  bool StartThread() REQUIRES(m_lock);
  [[nodiscard]] StoppedRun Reset() REQUIRES(m_lock);
  void ClearFields() REQUIRES(m_lock);
  bool StartCommon(const char* name, int deviceCode, int box, unsigned mode, int board, bool read)
      REQUIRES(m_lock);
  int OperationForName(const char* name, bool read) const;
  void Kick() REQUIRES(m_lock);
  bool StartReadLocked(const char* name, int deviceCode, int box, unsigned mode, int board, StoppedRun* stopped)
      REQUIRES(m_lock);
  bool StartWriteLocked(const char* name, int deviceCode, int box, const BYTE* data, DWORD length,
                        unsigned mode, int board, StoppedRun* stopped) REQUIRES(m_lock);
  // Starts the thread of an operation whose fields are set and enters its first state.
  bool Launch(int firstState, StoppedRun* stopped) REQUIRES(m_lock);
  DWORD ComputeTimeoutLocked() REQUIRES(m_lock);
  int MaxTriesLocked() REQUIRES(m_lock);
  void OnPacketLocked(const BYTE* packet) REQUIRES(m_lock);
  void GetProgressLocked(int* perMille) REQUIRES(m_lock);

  // Builds the message of the current state into out; false when nothing is to be sent.
  bool BuildStepMessage(BYTE* out) REQUIRES(m_lock);
  void Exhausted(Handler handler) REQUIRES(m_lock);
  void OnRequestReply(const BYTE* p) REQUIRES(m_lock);
  void OnDataReply(const BYTE* p) REQUIRES(m_lock);
  void OnCloseReply(const BYTE* p) REQUIRES(m_lock);
  void OnRangeReply(const BYTE* p) REQUIRES(m_lock);
  void NextBox() REQUIRES(m_lock);
  void Finish(bool withResult) REQUIRES(m_lock);
  void PrepareMemoryRead() REQUIRES(m_lock);
  void PrepareMemoryWrite(unsigned startAddress) REQUIRES(m_lock);
  void ReportFirmwareStart(const char* text) REQUIRES(m_lock);
  // The outcome of the operation as it stands, with the given result.
  TransferOutcome MakeOutcome(TransferOutcome::Result result) REQUIRES(m_lock);
  void AddOutcome(const TransferOutcome& outcome) REQUIRES(m_lock);
  // The result of an operation that ended in state 5 or 9.
  TransferOutcome::Result EndResult() REQUIRES(m_lock);
  // Ends the operation in state 5 for the reason the status gives.
  void EndWith(int status) REQUIRES(m_lock);
  // False when the packet was not taken.
  bool Send(IBaseVarnetPacketSender* sender, const BYTE* packet);

  mutable Mutex m_lock;
  IBaseVarnetPacketSender* const m_sender;
  CVarnet* const m_serial;
  CD2FTReport m_report;
  CFFile m_searchImage GUARDED_BY(m_lock);
  FirmwareUpdates m_foundUpdates GUARDED_BY(m_lock);
  int m_rangeEnd GUARDED_BY(m_lock) = 0;
  int m_board GUARDED_BY(m_lock) = 0;
  int m_retryDelay GUARDED_BY(m_lock) = 340;
  int m_retries GUARDED_BY(m_lock) = 6;
  BYTE m_customPacket[8] GUARDED_BY(m_lock) = {};
  int m_currentRequestId GUARDED_BY(m_lock) = -1;
  unsigned m_mode GUARDED_BY(m_lock) = 0;
  bool m_resultReady GUARDED_BY(m_lock) = false;
  int m_state GUARDED_BY(m_lock) = DFTIDLE;
  int m_operation GUARDED_BY(m_lock) = 0;
  int m_tries GUARDED_BY(m_lock) = 0;
  int m_block GUARDED_BY(m_lock) = 1;
  int m_packetSize GUARDED_BY(m_lock) = 16;
  int m_handle GUARDED_BY(m_lock) = 0;
  char m_name[13] GUARDED_BY(m_lock) = {};
  char m_newName[13] GUARDED_BY(m_lock) = {};
  int m_deviceCode GUARDED_BY(m_lock) = 0;
  int m_box GUARDED_BY(m_lock) = 0;
  std::vector<BYTE> m_data GUARDED_BY(m_lock);
  WORD m_checksum GUARDED_BY(m_lock) = 0;
  bool m_closeRefused GUARDED_BY(m_lock) = false;  // the device discarded the file at its close
  unsigned m_offset GUARDED_BY(m_lock) = 0;
  unsigned m_chunk GUARDED_BY(m_lock) = 0;
  unsigned m_startAddress GUARDED_BY(m_lock) = 0;
  unsigned m_rangeLength GUARDED_BY(m_lock) = 0;
  // What the outcome says: the operation as started, the status that ended
  // it, where it failed, and what a range update met.
  int m_startOperation GUARDED_BY(m_lock) = 0;
  int m_endStatus GUARDED_BY(m_lock) = TransferOutcome::kNoStatus;
  TransferOutcome::Phase m_failPhase GUARDED_BY(m_lock) = TransferOutcome::kPhaseRequest;
  DWORD m_announced GUARDED_BY(m_lock) = 0;  // the length a read's reply announced
  DWORD m_received GUARDED_BY(m_lock) = 0;   // what its blocks held, when they did not add up
  CString m_dataProblem GUARDED_BY(m_lock);   // what is wrong with a file list that came whole
  int m_rangeFirst GUARDED_BY(m_lock) = 0;
  int m_rangeAnswered GUARDED_BY(m_lock) = 0;
  int m_rangeUpdates GUARDED_BY(m_lock) = 0;
  std::vector<TransferOutcome> m_outcomes GUARDED_BY(m_lock);

  std::shared_ptr<ThreadRun> m_run GUARDED_BY(m_lock);
  std::shared_ptr<ITransferClock> m_clock GUARDED_BY(m_lock);
  std::function<void()> m_notify GUARDED_BY(m_lock);
  bool m_steppedByCaller GUARDED_BY(m_lock) = false;
};
