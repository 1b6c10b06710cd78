// The IR device's conversations that wait for its acknowledgement, and the
// worker thread the learn, play and test dialogs run them on.
#pragma once

#include <atomic>

#include "platform/base/String.h"
#include "platform/base/Sync.h"
#include "platform/base/Types.h"
#include "project/document/PacketSlots.h"

// A device conversation run on a worker thread.
class CTPRunnable {
 public:
  virtual ~CTPRunnable() = default;
  virtual void Run() = 0;
  // Called on the worker once Run is over, however it ended: failure is null
  // when Run returned, else what it met. The last call the thread makes.
  virtual void RunEnded(const char* failure) { (void)failure; }
};

// Runs one job on a thread of its own. The thread is not joined: a dialog
// that starts it stays open until the job has made its last access to it.
class CTPWorkerThread {
 public:
  // False when no thread could be created.
  bool Start(CTPRunnable* job);
  // Runs the job on the calling thread.
  void RunInPlace(CTPRunnable* job);
  // Runs the job and then tells it how Run ended; 1 when Run threw, else 0.
  static int Routine(CTPRunnable* job);

 private:
  CTPRunnable* m_job = nullptr;
};

// Waits for the acknowledgement of one command: installed in the
// application's listener slot while it lives, it keeps the status of the
// first acknowledgement from its device and signals.
class CIRAckListener : public CVarnetPacketListener {
 public:
  CIRAckListener(int deviceCode, int box);
  ~CIRAckListener() override;
  CIRAckListener(const CIRAckListener&) = delete;
  CIRAckListener& operator=(const CIRAckListener&) = delete;

  void OnPacket(const BYTE* packet) override;
  void Reset() { m_event.ResetEvent(); }
  bool Wait(int ms) { return m_event.Lock(static_cast<DWORD>(ms < 0 ? 0 : ms)); }
  BYTE Status() const { return m_status.load(); }

 private:
  CEvent m_event{false, true};
  std::atomic<BYTE> m_status{0};
  int m_deviceCode;
  int m_box;
};

class CLearnIRCodeAckListener : public CIRAckListener {
  using CIRAckListener::CIRAckListener;
};
class CTransmitIRCodeDBAckListener : public CIRAckListener {
  using CIRAckListener::CIRAckListener;
};
class CTransmitLocalAckListener : public CIRAckListener {
  using CIRAckListener::CIRAckListener;
};

// Each sends its command and waits for the acknowledgement; false with the
// reason in error ("Failed to send command.", "No response from device." or
// the device's status as "Code %d - %s").
bool LearnAndWait(int deviceCode, int box, bool dualCompare, bool disableSpecialCodes, bool buffer1,
                  CString& error);
bool PlayAndWait(int deviceCode, int box, int componentNumber, int operationNumber, int sequenceCount,
                 CString& error);
bool TransmitLocalAndWait(int deviceCode, int box, int channel, int power, bool carrier, int sequenceCount,
                          CString& error);
