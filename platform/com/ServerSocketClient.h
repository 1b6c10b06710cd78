// The outside server reached over a Unix-domain stream socket: the server
// process (the simulated network, or a bridge to real hardware) listens at
// $KESTRUNE_SERVER, else $XDG_RUNTIME_DIR/kestrune/server.sock, else
// /tmp/kestrune-<uid>/server.sock.
//
// Frames in both directions: type (1 byte), payload length (2 bytes, little
// endian, at most 4096), payload. Numbers are little endian; strings of the
// packet form are 16-bit units.
//   client -> server
//     0x01 hello     version u16 (1)
//     0x02 call      seq u32, method u16 (7 the client id, 18..85 requests), count u8 (<= 16), args i32 x count
//     0x03 send      seq u32, client id i32, kind i32, units u16 (<= 1024), unit u16 x units
//     0x04 advise    (empty): deliver events to this connection
//     0x05 unadvise  (empty)
//   server -> client
//     0x81 welcome   version u16, client id i32
//     0x82 result    seq u32, result i32, out1 i32, out2 i32
//     0x83 error     seq u32, code i32, text length u16, text, description length u16, description
//     0x84 event     number i32, units u16, unit u16 x units
// A call or send is answered by exactly one result or error with its seq.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/base/ThreadAnnotations.h"
#include "platform/com/Apartment.h"
#include "platform/com/OutsideServer.h"

// The socket path the program connects to.
CString DefaultServerSocketPath();

class CServerSocketClient : public IServerMain, public std::enable_shared_from_this<CServerSocketClient> {
 public:
  // Connects and greets the server; null on failure with the error.
  static std::shared_ptr<CServerSocketClient> Connect(const CString& path, HRESULT* error, CString* errorText,
                                                      DWORD timeoutMs = 5000);
  ~CServerSocketClient() override;

  HRESULT GetClientId(LONG* clientId) override;
  std::shared_ptr<IServerSender> GetSender() override;
  std::shared_ptr<IServerSender> MarshalSender() override;
  HRESULT Advise(IServerEvents* sink, DWORD* cookie) override;
  HRESULT Unadvise(DWORD cookie) override;
  HRESULT Request(int method, const std::vector<LONG>& args, LONG* out1, LONG* out2) override;

  CString Where() const override { return m_path; }

  HRESULT Send(LONG clientId, LONG kind, const CPacketString& packet);
  // How long a call waits for its answer.
  void SetCallTimeout(DWORD ms) { m_timeoutMs = ms; }
  bool IsConnected() const { return !m_disconnected; }
  // How long after the server was last asked, and met silent, a caller
  // with no new input behind it may have it asked again.
  void SetTrialInterval(DWORD ms) { m_trialIntervalMs = ms; }
  // A call timed out and nothing came from the server since. Until something
  // comes, the server is asked again one trial at a time:
  // - a call of the command that met the time-out, or of no command at all (a
  //   timer's, a worker's: no key or button pressed since), fails at once
  //   with it, and has the client ask the server on its own thread when the
  //   server was last asked a trial interval ago or more; an answer ends the
  //   silence for everyone;
  // - the next command (the user pressed a key or a button since that call
  //   began) asks the server again, or, while a trial is on its way, waits
  //   for that trial's outcome instead of sending one more.
  // So no batch waits out the time-out once per file, no timer's window
  // waits for a server that was found silent, and a program left alone finds
  // the server again once it answers.
  bool IsStalled() EXCLUDES(m_lock) {
    MutexLock lock(m_lock);
    return m_stalled;
  }

 private:
  struct Answer {
    bool done = false;
    bool error = false;
    HRESULT result = S_OK;
    LONG out1 = 0;
    LONG out2 = 0;
    CString text;
    CString description;
  };
  struct Sink {
    IServerEvents* events;
    std::unique_ptr<CApartmentQueue> queue;
    // Events its queue could not take since the last it took, and when the last of them came.
    unsigned long lost = 0;
    SYSTEMTIME lastLost;
  };

  explicit CServerSocketClient(int fd);
  // Sends a call frame and waits for its answer; raises CServerError.
  Answer Call(BYTE type, std::vector<BYTE> payload);
  // False when the frame did not go; timedOut (when given) says that none of
  // it went because the server read nothing in time, which leaves the stream whole.
  bool WriteFrame(BYTE type, const std::vector<BYTE>& payload, bool* timedOut = nullptr);
  void ReadLoop();
  // Asks a silent server for the client id, when a caller wants it asked.
  void TrialLoop();
  // A call met the silence: the server is asked by the trial thread if it
  // was last asked long enough ago and no trial is on its way.
  void WantTrialLocked() REQUIRES(m_lock);
  // The server did not answer the call of the command made with this press count.
  void StalledLocked(DWORD press) REQUIRES(m_lock);
  void TrialEndedLocked() REQUIRES(m_lock);
  // False for a frame of a known type whose payload does not hold its fields.
  bool HandleFrame(BYTE type, const std::vector<BYTE>& payload);
  // The connection is over; why: empty when the server closed it.
  void Disconnected(const CString& why);
  // The text of the connection's end: closed by the server, or given up on a malformed frame.
  CString GoneText();
  CString GoneTextLocked() const REQUIRES(m_lock);

  int m_fd;
  CString m_path;
  std::atomic<bool> m_disconnected{false};
  std::atomic<DWORD> m_timeoutMs{5000};
  Mutex m_writeLock;  // one frame on the socket at a time
  Mutex m_lock;       // answers and the greeting
  CondVar m_answered;
  std::map<DWORD, Answer> m_answers GUARDED_BY(m_lock);
  DWORD m_nextSeq GUARDED_BY(m_lock) = 1;
  bool m_welcomed GUARDED_BY(m_lock) = false;
  // A call timed out and nothing came from the server since.
  bool m_stalled GUARDED_BY(m_lock) = false;
  // The user's press count (UserPressCount) when the call that timed out began.
  DWORD m_stalledPress GUARDED_BY(m_lock) = 0;
  // A call or the trial thread is asking the silent server; when it was last asked.
  bool m_trialOnItsWay GUARDED_BY(m_lock) = false;
  std::chrono::steady_clock::time_point m_lastAsked GUARDED_BY(m_lock);
  bool m_trialWanted GUARDED_BY(m_lock) = false;
  bool m_stopping GUARDED_BY(m_lock) = false;
  CondVar m_trialCue;
  std::atomic<DWORD> m_trialIntervalMs{2000};
  CString m_goneText GUARDED_BY(m_lock);  // empty: the server closed the connection
  LONG m_clientId GUARDED_BY(m_lock) = 0;
  Mutex m_sinkLock;
  std::map<DWORD, Sink> m_sinks GUARDED_BY(m_sinkLock);
  DWORD m_nextCookie GUARDED_BY(m_sinkLock) = 1;
  std::thread m_reader;
  std::thread m_trials;
};
