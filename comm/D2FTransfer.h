// The transfer worker: carries out one file-transfer operation at a time
// against one device. A thread of its own sends the next message of the
// operation on every kick and every time-out; replies come in through
// OnPacket on the thread that delivers packets. The queue polls it to clear
// ended operations and to take results.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "comm/D2FTReport.h"
#include "comm/SXRunnable.h"
#include "comm/TransferClock.h"
#include "project/FFile.h"

class CVarnet;
class IBaseVarnetPacketSender;
class CD2FTransferStack;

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

  int Run() override;

  void SetRetryDelay(int ms);
  void SetRetries(int count);
  int GetRetryDelay() const { return m_retryDelay; }
  int GetRetries() const { return m_retries; }

  static DWORD GetMemorySize(int deviceCode, int board = 0);
  static bool HasFlashDirectory(int deviceCode);

  int GetBusyState();
  bool GetName(char* buffer);
  DWORD GetData(BYTE** data);

  bool StartRead(const char* name, int deviceCode, int box, unsigned mode, int board);
  bool StartReadEERange(int deviceCode, int box, unsigned start, unsigned end, unsigned mode, int board);
  bool StartFirmwareRange(const CFFile* image, int firstBox, int lastBox, int option, const char* reportPath,
                          unsigned mode);
  bool StartWrite(const char* name, int deviceCode, int box, const BYTE* data, DWORD length, unsigned mode,
                  int board);
  bool StartWriteEERange(const char* name, int deviceCode, int box, const BYTE* data, DWORD length,
                         unsigned mode, int board, unsigned startAddress);
  bool StartDelete(const char* name, int deviceCode, int box);
  bool StartRename(const char* oldName, int deviceCode, int box, const char* newName);
  bool StartFormat(int deviceCode, int box);
  bool SendCustomPacket(int deviceCode, int box, const BYTE packet[8]);

  // One step of the current state: the next message, or the exhaustion rule.
  void Step(IBaseVarnetPacketSender* sender);
  void OnPacket(const BYTE* packet);
  bool Poll(int mode, const BYTE* packet, int* progress);
  void GetProgress(int* perMille);

  void SetReportNumber(int number);
  int GetReportNumber();
  CD2FTReport& Report() { return m_report; }

  // The queue that range updates ask for firmware writes (not owned).
  void SetQueue(CD2FTransferStack* queue) { m_queue = queue; }
  // The clock of the worker thread's waits; the real one by default.
  void SetClock(std::shared_ptr<ITransferClock> clock);

  // The lock of the whole state; taken before the queue's lock.
  std::recursive_timed_mutex& Lock() { return m_lock; }

  // For the queue and for tests.
  int GetState();
  int GetOperation();
  int GetCurrentRequestId();
  void SetCurrentRequestId(int id);
  bool IsResultReady();
  void GetTarget(int* deviceCode, int* box, int* board);
  int GetTries();
  int GetPacketSize();
  unsigned GetChunk();
  // The wait that follows the current tries in the current state, in ms.
  DWORD ComputeTimeout();
  int MaxTries();

 private:
  // A copy of one field, read under the worker's lock.
  template <class T>
  T ReadLocked(const T& field) {
    std::lock_guard<std::recursive_timed_mutex> guard(m_lock);
    return field;
  }
  enum class Handler { None, Request, Data, Close };
  bool StartThread();
  void Reset();
  void ClearFields();
  bool StartCommon(const char* name, int deviceCode, int box, unsigned mode, int board, bool read);
  int OperationForName(const char* name, bool read) const;
  void Kick();

  // Builds the message of the current state into out; false when nothing is to be sent.
  bool BuildStepMessage(BYTE* out);
  void Exhausted(Handler handler);
  void OnRequestReply(const BYTE* p);
  void OnDataReply(const BYTE* p);
  void OnCloseReply(const BYTE* p);
  void OnRangeReply(const BYTE* p);
  void NextBox();
  void Finish(bool withResult);
  void PrepareMemoryRead();
  void PrepareMemoryWrite(unsigned startAddress);
  void ReportFirmwareStart(const char* text);
  void Send(IBaseVarnetPacketSender* sender, const BYTE* packet);

  IBaseVarnetPacketSender* m_sender;
  CVarnet* m_serial;
  CD2FTransferStack* m_queue = nullptr;
  CD2FTReport m_report;
  CFFile m_searchImage;
  int m_rangeEnd = 0;
  int m_board = 0;
  int m_retryDelay = 340;
  int m_retries = 6;
  BYTE m_customPacket[8] = {};
  int m_currentRequestId = -1;
  unsigned m_mode = 0;
  bool m_resultReady = false;
  int m_state = DFTIDLE;
  int m_operation = 0;
  int m_tries = 0;
  int m_block = 1;
  int m_packetSize = 16;
  int m_handle = 0;
  char m_name[13] = {};
  char m_newName[13] = {};
  int m_deviceCode = 0;
  int m_box = 0;
  std::vector<BYTE> m_data;
  WORD m_checksum = 0;
  bool m_closeRefused = false;  // the device discarded the file at its close
  unsigned m_offset = 0;
  unsigned m_chunk = 0;
  unsigned m_startAddress = 0;
  unsigned m_rangeLength = 0;

  std::recursive_timed_mutex m_lock;
  HANDLE m_stopEvent = nullptr;
  HANDLE m_kickEvent = nullptr;
  std::thread m_thread;
  std::atomic<bool> m_stopping{false};
  std::shared_ptr<ITransferClock> m_clock;
};
