/*
 * Runs one job at a time on a Windows thread and, for a sender with a server, gives that thread
 * its own marshalled interface. The starting thread makes the stream; Body takes it over on the
 * new thread, registers it with the sender, runs the job and unregisters it. The handle outlives
 * the job, until the next start or the destructor waits on it and closes it. Job and sender are
 * not owned and must outlive the run.
 */
#include "comm/RunnableThread.h"

RunnableThread::RunnableThread(IBaseVarnetPacketSender* sender) : m_sender(sender) {
  if (m_sender && m_sender->HasServer()) {
    m_marshal = 1;
    m_serverInterface = m_sender->GetServer();
  }
}

RunnableThread::~RunnableThread() {
  if (m_thread) {
    WaitForSingleObject(m_thread, INFINITE);
    CloseHandle(m_thread);
  }
}

bool RunnableThread::StartRunnableThread(CSXRunnable* job) {
  // One job at a time: the previous one has ended before another starts.
  if (m_running) return false;
  // The job is over, but its thread may still be on its way out, as m_running is cleared shortly
  // before it returns. The wait covers that gap, and closing the handle keeps each restart from
  // leaking one.
  if (m_thread) {
    WaitForSingleObject(m_thread, INFINITE);
    CloseHandle(m_thread);
    m_thread = nullptr;
  }
  m_job = job;
  if (m_marshal == 1) {
    if (!m_serverInterface) return false;
    m_stream = m_serverInterface->MarshalToThread();
    if (!m_stream) return false;
  }
  // Set before the thread exists: a short job could end and clear the flag before CreateThread
  // returns, and setting it afterwards would leave it true for good.
  m_running = true;
  m_result = 0;
  m_thread = CreateThread(nullptr, 0, RunnableThreadProc, this, 0, nullptr);
  if (!m_thread) {
    m_running = false;
    m_stream.reset();
    return false;
  }
  return true;
}

DWORD RunnableThread::RunnableThreadProc(void* self) {
  auto* thread = static_cast<RunnableThread*>(self);
  DWORD result = thread->Body();
  // The result is stored before the flag is cleared, so whoever sees IsRunning() turn false reads
  // the result of this run.
  thread->m_result = result;
  thread->m_running = false;
  return result;
}

DWORD RunnableThread::Body() {
  bool registered = false;
  try {
    if (m_marshal == 1) {
      // The stream is consumed by the thread it was made for.
      m_threadInterface = std::move(m_stream);
      m_stream.reset();
      if (!m_threadInterface) return 2;
      m_sender->SetThreadSink(m_threadInterface.get());
      registered = true;
    }
    if (m_job) m_job->Run();
    // The sender holds only a plain pointer, so it is unregistered before the interface is
    // released. The catch block keeps the same order when the job throws.
    if (registered) {
      m_sender->SetThreadSink(nullptr);
      registered = false;
    }
    m_threadInterface.reset();
    return 0;
  } catch (...) {
    if (registered) m_sender->SetThreadSink(nullptr);
    m_threadInterface.reset();
    return 1;
  }
}
