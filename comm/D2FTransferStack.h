// The transfer queue: the one front of the file-transfer engine. A request
// starts on the worker at once when it is idle, otherwise it waits as a
// CD2FTRequest and is started by a later poll. Results become finished
// flash files that the application takes.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "comm/D2FTRequest.h"
#include "comm/D2FTransfer.h"
#include "platform/base/Sync.h"
#include "platform/base/ThreadAnnotations.h"

class CD2FTransferStack {
 public:
  CD2FTransferStack(CVarnet* serial, IBaseVarnetPacketSender* sender);
  virtual ~CD2FTransferStack();
  CD2FTransferStack(const CD2FTransferStack&) = delete;
  CD2FTransferStack& operator=(const CD2FTransferStack&) = delete;

  bool RequestRead(const char* name, int deviceCode, int box);
  // False, and nothing sent, for a file named as a transfer keyword.
  bool RequestWrite(const CFFile* file, int deleteFirst);
  bool RequestDeleteByName(const char* name, int deviceCode, int box);
  bool RequestRename(const char* oldName, int deviceCode, int box, const char* newName);
  bool RequestDirectory(int deviceCode, int box);
  bool RequestScreenDump(int deviceCode, int box);
  bool RequestReadEE(int deviceCode, int box, int board);
  bool RequestReadDataFlash(int deviceCode, int box, int board);
  bool RequestReadEERange(int deviceCode, int box, int board, unsigned start, unsigned end, int mode);
  bool RequestWriteEE(const CFFile* image);
  bool RequestWriteDataFlash(const CFFile* image);
  bool RequestWriteEERange(int deviceCode, int box, int board, unsigned start, unsigned end, const BYTE* data,
                           int mode, const char* description);
  bool RequestFirmwareWrite(const CFFile* image, bool bootLoader);
  bool RequestFirmwareRange(const CFFile* image, int firstBox, int lastBox, int option,
                            const char* reportPath, bool bootLoader);
  // Starts or queues a format; answers false in both cases, as callers expect.
  bool RequestFormat(int deviceCode, int box);
  bool RequestCustomPacket(int deviceCode, int box, const char* description, const BYTE packet[8]);

  bool HasFlashDirectory(int deviceCode);
  void SetRetryDelay(int ms);
  void SetRetries(int count);
  void SetReportNumber(int number);
  int GetReportNumber();
  // Why the firmware report lost lines, once (see CD2FTReport).
  CString TakeReportProblem();

  int GetFinishedCount();
  // Null outside 0..count-1; with remove the caller owns the file.
  CFFile* GetFinishedFile(int index, bool remove);

  // Mode 0: the application's poll; mode 1: one received packet. Always false.
  bool OnPacket(int mode, const BYTE* packet, int* progress);

  // Called when the queue has work for the application's poll: a request was
  // queued, or an operation started or came to its end (its result, if any,
  // is taken by the next poll). It runs on whichever thread saw it, with the
  // queue's or the worker's lock held, so it may only arrange for the poll to
  // run on the user-interface thread; it never calls back into the queue.
  void SetNotifier(std::function<void()> notify);
  // Whether a poll has anything to do: a request waits, an operation runs or
  // ended, or a finished file waits for the application.
  bool HasWork();
  // Whether the worker's operation has come to its end and waits for a poll
  // to clear it, or the worker is idle while requests wait.
  bool NeedsPoll();

  CD2FTransfer* GetTransfer() const { return m_worker.get(); }
  int GetPendingCount();
  int GetStartedCount();
  // The outcome of a started request: false when no started request has the id.
  bool GetStartedOutcome(int id, bool* failed);
  // Bytes of file data still held by started requests.
  DWORD GetStartedDataBytes();

  // How the operations ended since the last call, oldest first.
  std::vector<TransferOutcome> TakeOutcomes();
  // What runs now (operation 0 when nothing runs) and how many requests
  // wait; false when the queue has nothing to do.
  bool GetActivity(TransferOutcome* activity);
  // Stops the running operation and drops every waiting request; a result
  // that was ready is kept for the application. Returns how many requests
  // were ended.
  int StopAll();

 private:
  bool BadTarget(int deviceCode, int box) const {
    return deviceCode < 0 || deviceCode > 255 || box < 0 || box > 65535;
  }
  // Only the queue starts and clears the worker, always under its lock: an
  // idle worker stays idle until the queue's next call.
  bool IsIdle() REQUIRES(m_lock);
  // Gives the request the next id, lets fill complete it and appends it; a
  // request that cannot be filled is dropped.
  template <typename Fill>
  void Queue(int kind, Fill fill) REQUIRES(m_lock);
  bool StartNext(CD2FTRequest* request) REQUIRES(m_lock);
  void PickUpResult() REQUIRES(m_lock);
  void MarkStarted(int id, bool failed) REQUIRES(m_lock);
  // Queues the firmware writes that a range update asked for since the last call.
  void QueueFirmwareUpdates() REQUIRES(m_lock);
  void QueueImageWrite(const CFFile* image, const char* keyword, int mode) REQUIRES(m_lock);
  bool RequestReadKeyword(const char* keyword, int deviceCode, int box, int board) EXCLUDES(m_lock);
  bool RequestImageWrite(const CFFile* image, const char* keyword, int mode) EXCLUDES(m_lock);

  // Taken before the worker's own lock; the worker never calls back.
  Mutex m_lock;
  CD2FTRequests m_pending GUARDED_BY(m_lock);
  CD2FTRequests m_started GUARDED_BY(m_lock);
  std::vector<CFFile*> m_finished GUARDED_BY(m_lock);
  std::unique_ptr<CD2FTransfer> m_worker;  // set once by the constructor
  int m_nextId GUARDED_BY(m_lock) = 1;
  std::function<void()> m_notify GUARDED_BY(m_lock);
};
