// Runs a job on a thread of its own. When the sender talks to a server, the
// server's sender interface is marshalled to the new thread and registered
// with the sender for that thread while the job runs.
#pragma once

#include <atomic>
#include <memory>

#include "comm/SXRunnable.h"
#include "comm/VarnetPacketSender.h"

class RunnableThread {
 public:
  explicit RunnableThread(IBaseVarnetPacketSender* sender);
  // Waits for a running job to end: nothing it uses is freed under it.
  ~RunnableThread();
  RunnableThread(const RunnableThread&) = delete;
  RunnableThread& operator=(const RunnableThread&) = delete;

  // Starts the job on a new thread; false when the interface cannot be
  // marshalled or the thread cannot be made.
  bool StartRunnableThread(CSXRunnable* job);
  // The running thread (signalled when it ends); null before a start.
  HANDLE GetThreadHandle() const { return m_thread; }
  bool IsRunning() const { return m_running; }
  // 0 for a normal end, 1 when the job raised, 2 when its interface was lost.
  DWORD GetResult() const { return m_result; }

 private:
  static DWORD RunnableThreadProc(void* self);
  DWORD Body();

  CSXRunnable* m_job = nullptr;
  int m_marshal = 0;
  IBaseVarnetPacketSender* m_sender;  // not owned
  HANDLE m_thread = nullptr;
  IServerSender* m_serverInterface = nullptr;
  std::shared_ptr<IServerSender> m_stream;
  std::shared_ptr<IServerSender> m_threadInterface;
  std::atomic<bool> m_running{false};
  std::atomic<DWORD> m_result{0};
};
