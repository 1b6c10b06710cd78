#include "platform/com/ServerSocketClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/base/ThreadWaits.h"
#include "platform/window/WindowHost.h"

namespace {

constexpr WORD kProtocolVersion = 1;
constexpr size_t kMaxPayload = 4096;
constexpr size_t kMaxUnits = 1024;
constexpr size_t kMaxArgs = 16;
constexpr WORD kClientIdMethod = 7;

enum : BYTE {
  kHello = 0x01,
  kCall = 0x02,
  kSend = 0x03,
  kAdvise = 0x04,
  kUnadvise = 0x05,
  kWelcome = 0x81,
  kResult = 0x82,
  kError = 0x83,
  kEvent = 0x84,
};

constexpr const char* kGoneText = "The communications server closed the connection.";
constexpr const char* kTimeoutText = "The communications server did not answer in time.";

// A frame the protocol does not allow, in the words of a sentence's end.
CString MalformedText(const CString& what) {
  return "The communications server sent data that are not of its protocol (" + what +
         "), so the program gave up its connection to it.";
}

void Put16(std::vector<BYTE>& out, unsigned v) {
  out.push_back(static_cast<BYTE>(v));
  out.push_back(static_cast<BYTE>(v >> 8));
}
void Put32(std::vector<BYTE>& out, DWORD v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// Reads little-endian fields from a payload, failing rather than reading past it.
class Reader {
 public:
  explicit Reader(const std::vector<BYTE>& bytes) : m_bytes(bytes) {}
  bool U16(WORD* v) {
    if (m_bytes.size() - m_pos < 2) return false;
    *v = static_cast<WORD>(m_bytes[m_pos] | (m_bytes[m_pos + 1] << 8));
    m_pos += 2;
    return true;
  }
  bool U32(DWORD* v) {
    if (m_bytes.size() - m_pos < 4) return false;
    *v = 0;
    for (int i = 0; i < 4; ++i) *v |= static_cast<DWORD>(m_bytes[m_pos + i]) << (8 * i);
    m_pos += 4;
    return true;
  }
  bool I32(LONG* v) {
    DWORD u;
    if (!U32(&u)) return false;
    *v = static_cast<LONG>(u);
    return true;
  }
  bool Text(CString* out) {
    WORD n;
    if (!U16(&n) || m_bytes.size() - m_pos < n) return false;
    *out = CString(reinterpret_cast<const char*>(m_bytes.data() + m_pos), n);
    m_pos += n;
    return true;
  }
  bool Units(CPacketString* out) {
    WORD n;
    if (!U16(&n) || n > kMaxUnits || (m_bytes.size() - m_pos) / 2 < n) return false;
    out->clear();
    for (WORD i = 0; i < n; ++i) {
      WORD u = 0;
      U16(&u);
      out->push_back(static_cast<char16_t>(u));
    }
    return true;
  }

 private:
  const std::vector<BYTE>& m_bytes;
  size_t m_pos = 0;
};

bool ReadFully(int fd, BYTE* buffer, size_t count) {
  while (count > 0) {
    ssize_t n = recv(fd, buffer, count, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    buffer += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

CString ConnectErrorText(int error, const CString& path) {
  return CString::Formatted("%s (%s)", std::strerror(error), path.GetString());
}

}  // namespace

CString DefaultServerSocketPath() {
  if (const char* env = std::getenv("KESTRUNE_SERVER"); env && *env) return env;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
    return CString(runtime) + "/kestrune/server.sock";
  return CString::Formatted("/tmp/kestrune-%u/server.sock", static_cast<unsigned>(getuid()));
}

std::shared_ptr<CServerSocketClient> CServerSocketClient::Connect(const CString& path, HRESULT* error,
                                                                  CString* errorText, DWORD timeoutMs) {
  auto fail = [&](HRESULT code, const CString& text) -> std::shared_ptr<CServerSocketClient> {
    if (error) *error = code;
    if (errorText) *errorText = text;
    return nullptr;
  };
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.IsEmpty() || static_cast<size_t>(path.GetLength()) >= sizeof address.sun_path)
    return fail(HRESULT_FROM_ERRNO(ENAMETOOLONG), ConnectErrorText(ENAMETOOLONG, path));
  std::memcpy(address.sun_path, path.GetString(), static_cast<size_t>(path.GetLength()));
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(HRESULT_FROM_ERRNO(errno), ConnectErrorText(errno, path));
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    int e = errno;
    close(fd);
    return fail(HRESULT_FROM_ERRNO(e), ConnectErrorText(e, path));
  }
  // A server that stops reading must not hold a sender for ever.
  timeval tv{static_cast<time_t>(timeoutMs / 1000), static_cast<suseconds_t>((timeoutMs % 1000) * 1000)};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);

  std::shared_ptr<CServerSocketClient> client(new CServerSocketClient(fd));
  client->m_timeoutMs = timeoutMs;
  client->m_path = path;
  std::vector<BYTE> hello;
  Put16(hello, kProtocolVersion);
  if (!client->WriteFrame(kHello, hello)) return fail(RPC_E_DISCONNECTED, client->GoneText());
  UniqueMutexLock lock(client->m_lock);
  bool answered = client->m_answered.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&]() REQUIRES(client->m_lock) {
    return client->m_welcomed || client->m_disconnected;
  });
  if (!client->m_welcomed) {
    lock.Unlock();
    return fail(answered ? RPC_E_DISCONNECTED : RPC_E_TIMEOUT, answered ? client->GoneText() : CString(kTimeoutText));
  }
  return client;
}

CServerSocketClient::CServerSocketClient(int fd) : m_fd(fd) {
  m_reader = std::thread([this] { ReadLoop(); });
  m_trials = std::thread([this] { TrialLoop(); });
}

CServerSocketClient::~CServerSocketClient() {
  {
    MutexLock lock(m_lock);
    m_stopping = true;
  }
  m_trialCue.notify_all();
  m_answered.notify_all();
  shutdown(m_fd, SHUT_RDWR);
  JoinThread(m_reader);
  JoinThread(m_trials);
  close(m_fd);
  MutexLock lock(m_sinkLock);
  m_sinks.clear();
}

CString CServerSocketClient::GoneText() {
  MutexLock lock(m_lock);
  return GoneTextLocked();
}

CString CServerSocketClient::GoneTextLocked() const { return m_goneText.IsEmpty() ? CString(kGoneText) : m_goneText; }

bool CServerSocketClient::WriteFrame(BYTE type, const std::vector<BYTE>& payload, bool* timedOut) {
  if (timedOut) *timedOut = false;
  if (payload.size() > kMaxPayload) return false;
  std::vector<BYTE> frame;
  frame.reserve(payload.size() + 3);
  frame.push_back(type);
  Put16(frame, static_cast<unsigned>(payload.size()));
  frame.insert(frame.end(), payload.begin(), payload.end());
  MutexLock lock(m_writeLock);
  if (m_disconnected) return false;
  size_t done = 0;
  while (done < frame.size()) {
    // No SIGPIPE when the server has gone: the write fails instead.
    ssize_t n = ::send(m_fd, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && done == 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && timedOut) {
      // A server that reads nothing for a while: nothing of the frame left,
      // so the stream is whole and the next call may find it reading again.
      *timedOut = true;
      return false;
    }
    if (n <= 0) {
      // A frame cut short leaves the stream unusable.
      shutdown(m_fd, SHUT_RDWR);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

CServerSocketClient::Answer CServerSocketClient::Call(BYTE type, std::vector<BYTE> payload) {
  DWORD seq;
  // The command this call belongs to: the user's presses so far.
  const DWORD press = UserPressCount();
  // This call asks a server that was found silent.
  bool trial = false;
  {
    UniqueMutexLock lock(m_lock);
    if (m_disconnected) throw CServerError(RPC_E_DISCONNECTED, GoneTextLocked());
    if (m_stalled && m_stalledPress == press) {
      // The same command goes on, or nobody pressed anything since (a
      // timer's call, a worker's): no caller waits out the time-out in turn
      // (a batch would, once per file; a timer would hold its window). The
      // server is asked on the trial thread instead, and once it answers,
      // every call goes through again.
      WantTrialLocked();
      throw CServerError(RPC_E_TIMEOUT, kTimeoutText);
    }
    if (m_stalled) {
      // The next command asks again, whether or not the server said
      // something since: it may have dropped the call and be waiting for the
      // next. One trial at a time: one on its way answers for this command too.
      if (m_trialOnItsWay) {
        m_answered.wait(lock, [&]() REQUIRES(m_lock) {
          return !m_trialOnItsWay || !m_stalled || m_disconnected || m_stopping;
        });
        if (m_disconnected) throw CServerError(RPC_E_DISCONNECTED, GoneTextLocked());
        if (m_stalled) {
          // The command met the silence: the rest of it fails at once.
          m_stalledPress = press;
          throw CServerError(RPC_E_TIMEOUT, kTimeoutText);
        }
      } else {
        trial = true;
        m_trialOnItsWay = true;
      }
    }
    // Each call has a number of its own: an answer is taken only by the call
    // with its number, so the late answer to a call that gave up is dropped
    // and never taken for the answer to a later one.
    seq = m_nextSeq++;
    m_answers[seq] = Answer();
  }
  std::vector<BYTE> framed;
  Put32(framed, seq);
  framed.insert(framed.end(), payload.begin(), payload.end());
  bool writeTimedOut = false;
  if (!WriteFrame(type, framed, &writeTimedOut)) {
    MutexLock lock(m_lock);
    m_answers.erase(seq);
    if (trial) TrialEndedLocked();
    if (writeTimedOut) {
      StalledLocked(press);
      throw CServerError(RPC_E_TIMEOUT, kTimeoutText);
    }
    throw CServerError(RPC_E_DISCONNECTED, GoneTextLocked());
  }
  UniqueMutexLock lock(m_lock);
  bool done = m_answered.wait_for(lock, std::chrono::milliseconds(m_timeoutMs.load()),
                                  [&]() REQUIRES(m_lock) { return m_answers[seq].done || m_disconnected; });
  Answer answer = m_answers[seq];
  m_answers.erase(seq);
  if (trial) TrialEndedLocked();
  if (!answer.done && !done) StalledLocked(press);
  if (!answer.done)
    throw CServerError(done ? RPC_E_DISCONNECTED : RPC_E_TIMEOUT,
                       done ? GoneTextLocked() : CString(kTimeoutText));
  if (answer.error) throw CServerError(answer.result, answer.text, answer.description);
  return answer;
}

void CServerSocketClient::StalledLocked(DWORD press) {
  m_stalled = true;
  m_stalledPress = press;
  m_lastAsked = std::chrono::steady_clock::now();
}

void CServerSocketClient::TrialEndedLocked() {
  m_trialOnItsWay = false;
  m_lastAsked = std::chrono::steady_clock::now();
  m_answered.notify_all();
}

void CServerSocketClient::WantTrialLocked() {
  if (m_trialOnItsWay || m_disconnected || m_stopping) return;
  if (std::chrono::steady_clock::now() - m_lastAsked < std::chrono::milliseconds(m_trialIntervalMs.load())) return;
  m_trialOnItsWay = true;
  m_trialWanted = true;
  m_trialCue.notify_all();
}

void CServerSocketClient::TrialLoop() {
  for (;;) {
    DWORD seq;
    {
      UniqueMutexLock lock(m_lock);
      m_trialCue.wait(lock, [&]() REQUIRES(m_lock) { return m_trialWanted || m_stopping; });
      if (m_stopping) return;
      m_trialWanted = false;
      seq = m_nextSeq++;
      m_answers[seq] = Answer();
    }
    // The client id: a question every server answers, that sends nothing to
    // the network. Any answer ends the silence (the reader sees to that).
    std::vector<BYTE> framed;
    Put32(framed, seq);
    Put16(framed, kClientIdMethod);
    framed.push_back(0);
    bool writeTimedOut = false;
    const bool sent = WriteFrame(kCall, framed, &writeTimedOut);
    UniqueMutexLock lock(m_lock);
    if (sent)
      m_answered.wait_for(lock, std::chrono::milliseconds(m_timeoutMs.load()), [&]() REQUIRES(m_lock) {
        return m_answers[seq].done || !m_stalled || m_disconnected || m_stopping;
      });
    m_answers.erase(seq);
    TrialEndedLocked();
  }
}

HRESULT CServerSocketClient::GetClientId(LONG* clientId) {
  if (!clientId) return E_INVALIDARG;
  std::vector<BYTE> payload;
  Put16(payload, kClientIdMethod);
  payload.push_back(0);
  Answer answer = Call(kCall, payload);
  if (SUCCEEDED(answer.result)) *clientId = answer.out1;
  return answer.result;
}

HRESULT CServerSocketClient::Request(int method, const std::vector<LONG>& args, LONG* out1, LONG* out2) {
  if (method < kFirstServerMethod || method > kLastServerMethod || args.size() > kMaxArgs) return E_INVALIDARG;
  std::vector<BYTE> payload;
  Put16(payload, static_cast<unsigned>(method));
  payload.push_back(static_cast<BYTE>(args.size()));
  for (LONG a : args) Put32(payload, static_cast<DWORD>(a));
  Answer answer = Call(kCall, payload);
  if (out1) *out1 = answer.out1;
  if (out2) *out2 = answer.out2;
  return answer.result;
}

HRESULT CServerSocketClient::Send(LONG clientId, LONG kind, const CPacketString& packet) {
  if (packet.size() > kMaxUnits) return E_INVALIDARG;
  std::vector<BYTE> payload;
  Put32(payload, static_cast<DWORD>(clientId));
  Put32(payload, static_cast<DWORD>(kind));
  Put16(payload, static_cast<unsigned>(packet.size()));
  for (char16_t u : packet) Put16(payload, u);
  return Call(kSend, payload).result;
}

namespace {

class SocketSender : public IServerSender {
 public:
  explicit SocketSender(std::shared_ptr<CServerSocketClient> client) : m_client(std::move(client)) {}
  HRESULT Send(LONG clientId, LONG kind, const CPacketString& packet) override {
    return m_client->Send(clientId, kind, packet);
  }
  std::shared_ptr<IServerSender> MarshalToThread() override { return m_client->MarshalSender(); }

 private:
  std::shared_ptr<CServerSocketClient> m_client;
};

}  // namespace

std::shared_ptr<IServerSender> CServerSocketClient::GetSender() {
  return std::make_shared<SocketSender>(shared_from_this());
}

// The socket serves every thread alike, so a worker's sender is one more handle on it.
std::shared_ptr<IServerSender> CServerSocketClient::MarshalSender() {
  if (m_disconnected) return nullptr;
  return std::make_shared<SocketSender>(shared_from_this());
}

HRESULT CServerSocketClient::Advise(IServerEvents* sink, DWORD* cookie) {
  if (!sink || !cookie) return E_INVALIDARG;
  auto queue = std::make_unique<CApartmentQueue>();
  if (!queue->IsValid()) return E_FAIL;
  bool first;
  {
    MutexLock lock(m_sinkLock);
    first = m_sinks.empty();
    *cookie = m_nextCookie++;
    m_sinks[*cookie] = Sink{sink, std::move(queue), 0, SYSTEMTIME{}};
  }
  if (first && !WriteFrame(kAdvise, {})) {
    std::unique_ptr<CApartmentQueue> drop;
    MutexLock lock(m_sinkLock);
    drop = std::move(m_sinks[*cookie].queue);
    m_sinks.erase(*cookie);
    return RPC_E_DISCONNECTED;
  }
  return S_OK;
}

HRESULT CServerSocketClient::Unadvise(DWORD cookie) {
  std::unique_ptr<CApartmentQueue> queue;
  bool last;
  {
    MutexLock lock(m_sinkLock);
    auto it = m_sinks.find(cookie);
    if (it == m_sinks.end()) return E_INVALIDARG;
    queue = std::move(it->second.queue);
    m_sinks.erase(it);
    last = m_sinks.empty();
  }
  // Destroyed here, on the thread that advised, outside the lock the reader takes.
  queue.reset();
  if (last) WriteFrame(kUnadvise, {});
  return S_OK;
}

void CServerSocketClient::ReadLoop() {
  CString malformed;
  for (;;) {
    BYTE head[3];
    if (!ReadFully(m_fd, head, sizeof head)) break;
    size_t length = static_cast<size_t>(head[1] | (head[2] << 8));
    if (length > kMaxPayload) {
      // Not our protocol: the stream cannot be followed any further.
      malformed = MalformedText(CString::Formatted("a frame of type 0x%02X announcing %u bytes, more than %u",
                                                   head[0], static_cast<unsigned>(length),
                                                   static_cast<unsigned>(kMaxPayload)));
      break;
    }
    std::vector<BYTE> payload(length);
    if (length && !ReadFully(m_fd, payload.data(), length)) break;
    bool wasStalled;
    {
      // Whatever it says, the server answers again.
      MutexLock lock(m_lock);
      wasStalled = std::exchange(m_stalled, false);
    }
    // Whoever waits for a trial's outcome goes on.
    if (wasStalled) m_answered.notify_all();
    if (!HandleFrame(head[0], payload)) {
      malformed = MalformedText(CString::Formatted("a frame of type 0x%02X whose %u bytes do not hold its fields",
                                                   head[0], static_cast<unsigned>(length)));
      break;
    }
  }
  if (!malformed.IsEmpty()) shutdown(m_fd, SHUT_RDWR);
  Disconnected(malformed);
}

void CServerSocketClient::Disconnected(const CString& why) {
  {
    MutexLock lock(m_lock);
    m_disconnected = true;
    m_goneText = why;
  }
  m_answered.notify_all();
}

bool CServerSocketClient::HandleFrame(BYTE type, const std::vector<BYTE>& payload) {
  Reader in(payload);
  switch (type) {
    case kWelcome: {
      WORD version;
      LONG id;
      if (!in.U16(&version) || !in.I32(&id)) return false;
      MutexLock lock(m_lock);
      m_clientId = id;
      m_welcomed = true;
      break;
    }
    case kResult:
    case kError: {
      DWORD seq;
      Answer answer;
      answer.done = true;
      answer.error = type == kError;
      if (!in.U32(&seq) || !in.I32(&answer.result)) return false;
      if (type == kResult) {
        if (!in.I32(&answer.out1) || !in.I32(&answer.out2)) return false;
      } else if (!in.Text(&answer.text) || !in.Text(&answer.description)) {
        return false;
      }
      MutexLock lock(m_lock);
      auto it = m_answers.find(seq);
      if (it == m_answers.end()) return true;  // its caller gave up waiting
      it->second = answer;
      break;
    }
    case kEvent: {
      LONG number;
      CPacketString packet;
      if (!in.I32(&number) || !in.Units(&packet)) return false;
      MutexLock lock(m_sinkLock);
      for (auto& [cookie, sink] : m_sinks) {
        IServerEvents* events = sink.events;
        // The events lost before this one are told first, in their place.
        if (sink.lost != 0 && sink.queue->Post([events, lost = sink.lost, last = sink.lastLost] {
              events->EventsLost(lost, last);
            })) {
          sink.lost = 0;
        }
        const bool posted = sink.lost == 0 && sink.queue->Post([events, number, packet] {
          CPacketString copy = packet;
          events->VarnetMessageReceived(number, &copy);
        });
        if (!posted) {
          ++sink.lost;
          GetLocalTime(&sink.lastLost);
        }
      }
      return true;
    }
    default:
      return true;  // unknown frames are skipped
  }
  m_answered.notify_all();
  return true;
}
