// The transfer queue: the one front of the file-transfer engine. A request
// starts on the worker at once when it is idle, otherwise it waits as a
// CD2FTRequest and is started by a later poll. Results become finished
// flash files that the application takes.
#pragma once

#include <memory>
#include <vector>

#include "comm/D2FTRequest.h"
#include "comm/D2FTransfer.h"
#include "platform/base/Sync.h"

class CD2FTransferStack {
 public:
  CD2FTransferStack(CVarnet* serial, IBaseVarnetPacketSender* sender);
  virtual ~CD2FTransferStack();
  CD2FTransferStack(const CD2FTransferStack&) = delete;
  CD2FTransferStack& operator=(const CD2FTransferStack&) = delete;

  bool RequestRead(const char* name, int deviceCode, int box);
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

  int GetFinishedCount();
  // Null outside 0..count-1; with remove the caller owns the file.
  CFFile* GetFinishedFile(int index, bool remove);

  // Mode 0: the application's poll; mode 1: one received packet. Always false.
  bool OnPacket(int mode, const BYTE* packet, int* progress);

  CD2FTransfer* GetTransfer() const { return m_worker.get(); }
  int GetPendingCount();
  int GetStartedCount();
  // The outcome of a started request: false when no started request has the id.
  bool GetStartedOutcome(int id, bool* failed);
  // Bytes of file data still held by started requests.
  DWORD GetStartedDataBytes();

 private:
  bool BadTarget(int deviceCode, int box) const {
    return deviceCode < 0 || deviceCode > 255 || box < 0 || box > 65535;
  }
  bool IsIdle();
  // Gives the request the next id, lets fill complete it and appends it; a
  // request that cannot be filled is dropped.
  template <typename Fill>
  void Queue(int kind, Fill fill);
  bool StartNext(CD2FTRequest* request);
  void PickUpResult();
  void MarkStarted(int id, bool failed);
  bool RequestReadKeyword(const char* keyword, int deviceCode, int box, int board);
  bool RequestImageWrite(const CFFile* image, const char* keyword, int mode);

  CD2FTRequests m_pending;
  CD2FTRequests m_started;
  std::vector<CFFile*> m_finished;
  std::unique_ptr<CD2FTransfer> m_worker;
  int m_nextId = 1;
  CCriticalSection m_lock;
};
