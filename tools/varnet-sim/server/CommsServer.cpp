/*
 * Carries packets, calls and events between local clients and the simulated network over a Unix
 * stream socket, in frames of a type byte, a 16-bit little-endian payload length and the payload.
 * One thread, run from Start to Stop, polls the sockets, cuts the input into frames in Drain and
 * answers them in Handle, while Deliver may send events from another thread. m_lock guards the
 * client table and m_handlerLock the callbacks. Handlers are copied out and called with neither
 * lock held, so they can deliver events themselves.
 */
#include "tools/varnet-sim/server/CommsServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace varnetsim {

namespace {

// The length field could announce up to 65535 bytes; Drain ends the connection above this limit.
constexpr std::size_t kMaxPayload = 4096;
// A backstop: Drain leaves less than one whole frame behind, so a leftover of at most 4098 bytes
// plus one read of 4096 stays well below it.
constexpr std::size_t kMaxInput = 64 * 1024;
constexpr std::uint16_t kVersion = 1;

void Add16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void Add32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFF));
}
// The byte count goes first, and the text is cut at 1024 bytes. An error reply with two full texts
// is thus 4 + 4 + 2 * 1026 = 2060 bytes, within kMaxPayload.
void AddText(std::vector<std::uint8_t>& out, const std::string& text) {
  std::size_t n = text.size() > 1024 ? 1024 : text.size();
  Add16(out, static_cast<unsigned>(n));
  out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
}

// Little-endian fields of a frame, refusing to run past its end.
struct Fields {
  // Refers to the caller's payload, which must outlive the reader.
  const std::vector<std::uint8_t>& bytes;
  std::size_t at = 0;
  // Bytes 34 12 give 0x1234. On failure neither the position nor *v changes.
  bool Get16(std::uint16_t* v) {
    if (bytes.size() < at + 2) return false;
    *v = static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
    at += 2;
    return true;
  }
  bool Get32(std::uint32_t* v) {
    if (bytes.size() < at + 4) return false;
    *v = static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[at + 2]) << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
    at += 4;
    return true;
  }
};

// The packet a string carries with its checksums completed; empty when the
// string is not a packet the network could carry.
std::vector<std::uint8_t> CompletedPacket(const std::u16string& string) {
  // The string is a zero unit followed by one byte per unit, the form Deliver builds too.
  // Requiring two units guarantees that packet[0] exists below.
  if (string.size() < 2 || string[0] != 0) return {};
  std::vector<std::uint8_t> packet;
  for (std::size_t i = 1; i < string.size(); ++i) {
    if (string[i] > 0xFF) return {};
    packet.push_back(static_cast<std::uint8_t>(string[i]));
  }
  const std::uint8_t start = packet[0];
  if (start == 0x1C || start == 0x3C || start == 0x5C || start == 0x6C) {
    if (packet.size() != 8) return {};
    unsigned sum = 0;
    for (int i = 0; i < 7; ++i) sum += packet[i];
    // Makes the eight bytes add up to a multiple of 256: 5C 48 03 00 00 00 00 sums to 167, so the
    // last byte becomes 89. The outer mask turns 256 into 0 when the sum is already a multiple.
    packet[7] = static_cast<std::uint8_t>((256 - (sum & 0xFF)) & 0xFF);
    return packet;
  }
  if (start == 0xAC) {
    if (packet.size() < 12) return {};
    const unsigned n = packet[1];
    // The second byte fixes the length: 2 gives 12 bytes and 31 gives 128, the longest packet.
    if (n < 2 || n > 31 || packet.size() != 4 * n + 4) return {};
    // s is the running sum of the bytes and t the running sum of s, so t also depends on their
    // order: 1, 2 gives s = 3, t = 4, while 2, 1 gives s = 3, t = 5. The last two bytes are left
    // out because they receive the results, t first.
    unsigned s = 0, t = 0;
    for (std::size_t i = 0; i + 2 < packet.size(); ++i) {
      s = (s + packet[i]) & 0xFF;
      t = (t + s) & 0xFF;
    }
    packet[packet.size() - 2] = static_cast<std::uint8_t>(t);
    packet[packet.size() - 1] = static_cast<std::uint8_t>(s);
    return packet;
  }
  return {};
}

}  // namespace

CommsServer::CommsServer(std::string socketPath) : m_path(std::move(socketPath)) {}

CommsServer::~CommsServer() { Stop(); }

std::string CommsServer::DefaultSocketPath() {
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("KESTRUNE_SERVER"); env && *env) return env;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
    return std::string(runtime) + "/kestrune/server.sock";
  return "/tmp/kestrune-" + std::to_string(getuid()) + "/server.sock";
}

void CommsServer::SetPacketHandler(PacketHandler handler) {
  // Handle copies the handler under this lock, so a call already under way finishes with the old
  // handler after a replacement.
  std::lock_guard lock(m_handlerLock);
  m_onPacket = std::move(handler);
}

void CommsServer::SetRequestHandler(RequestHandler handler) {
  std::lock_guard lock(m_handlerLock);
  m_onRequest = std::move(handler);
}

void CommsServer::SetAdviseHandler(AdviseHandler handler) {
  std::lock_guard lock(m_handlerLock);
  m_onAdvise = std::move(handler);
}

bool CommsServer::Start(std::string* error) {
  auto fail = [&](const std::string& what) {
    // The message is built before close, which could overwrite errno. Callers whose failure is not
    // a system call's set errno themselves.
    if (error) *error = what + ": " + std::strerror(errno) + " (" + m_path + ")";
    if (m_listen >= 0) close(m_listen);
    m_listen = -1;
    return false;
  };
  if (m_thread.joinable()) return true;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must be shorter than the field, so that the zeroed address still ends it with a null
  // byte.
  if (m_path.empty() || m_path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return fail("socket path");
  }
  std::memcpy(address.sun_path, m_path.data(), m_path.size());
  // The folder is private to the user, as the runtime folder is.
  if (auto slash = m_path.rfind('/'); slash != std::string::npos && slash > 0)
    mkdir(m_path.substr(0, slash).c_str(), 0700);
  m_listen = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listen < 0) return fail("socket");
  if (bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (errno != EADDRINUSE) return fail("bind");
    // A socket file nobody answers on is left from an earlier run.
    int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Only a successful connect proves that a server is running; otherwise the socket file is
    // removed and bind is tried once more.
    bool alive = probe >= 0 && connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (probe >= 0) close(probe);
    if (alive) {
      errno = EADDRINUSE;
      return fail("another server is listening");
    }
    unlink(m_path.c_str());
    if (bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return fail("bind");
  }
  if (listen(m_listen, 8) != 0) return fail("listen");
  // Non-blocking, because Loop reads the pipe until it is empty and would otherwise hang on the
  // last read.
  if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) return fail("pipe");
  // Cleared before the thread starts, or a start after Stop would leave Loop at once.
  m_stop = false;
  m_thread = std::thread([this] { Loop(); });
  return true;
}

// A handler must not call this: handlers run on the server thread, which would then be joining
// itself.
void CommsServer::Stop() {
  if (!m_thread.joinable()) return;
  // Set before the wake byte is written, so the loop finds it set once poll returns. The
  // descriptors are closed after the join, when the loop can no longer use them.
  m_stop = true;
  char c = 1;
  (void)!write(m_wake[1], &c, 1);
  m_thread.join();
  std::lock_guard lock(m_lock);
  for (auto& [fd, client] : m_clients) close(fd);
  m_clients.clear();
  close(m_listen);
  m_listen = -1;
  close(m_wake[0]);
  close(m_wake[1]);
  m_wake[0] = m_wake[1] = -1;
  unlink(m_path.c_str());
}

void CommsServer::Loop() {
  while (!m_stop) {
    // Rebuilt every round, since clients come and go. The first two places are fixed and clients
    // start at index 2.
    std::vector<pollfd> fds{{m_wake[0], POLLIN, 0}, {m_listen, POLLIN, 0}};
    {
      std::lock_guard lock(m_lock);
      for (auto& [fd, client] : m_clients) fds.push_back({fd, POLLIN, 0});
    }
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents) {
      char buffer[64];
      while (read(m_wake[0], buffer, sizeof buffer) > 0) {
      }
    }
    // Accepting comes before any Close of this round, so a new connection cannot take over a
    // descriptor number that is still waiting in fds.
    if (fds[1].revents & POLLIN) Accept();
    for (std::size_t i = 2; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      if (!Drain(fds[i].fd)) Close(fds[i].fd);
    }
  }
}

void CommsServer::Accept() {
  int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  // A client that stops reading must not stall the network.
  timeval tv{2, 0};
  // A send that finds no room for two seconds fails, and Write then returns false.
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  std::lock_guard lock(m_lock);
  Client client;
  client.fd = fd;
  m_clients[fd] = client;
}

void CommsServer::Close(int fd) {
  std::lock_guard lock(m_lock);
  if (m_clients.erase(fd)) close(fd);
}

// Returns false when the connection is to be closed. It reads once per call; bytes left in the
// socket make poll report it again, so one busy client does not keep the others waiting.
bool CommsServer::Drain(int fd) {
  std::uint8_t buffer[4096];
  ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
  if (n < 0) return errno == EAGAIN || errno == EINTR;
  if (n == 0) return false;
  std::vector<std::uint8_t> input;
  {
    std::lock_guard lock(m_lock);
    auto it = m_clients.find(fd);
    if (it == m_clients.end()) return false;
    it->second.input.insert(it->second.input.end(), buffer, buffer + n);
    if (it->second.input.size() > kMaxInput) return false;
    // Taken out of the table so that the frames are handled without m_lock, which Handle and Write
    // take themselves.
    input.swap(it->second.input);
  }
  std::size_t at = 0;
  bool keep = true;
  while (keep && input.size() - at >= 3) {
    // For example, 03 20 00 announces type 3 with 32 bytes of payload, so the next frame starts 35
    // bytes on.
    std::size_t length = input[at + 1] | (input[at + 2] << 8);
    if (length > kMaxPayload) return false;
    // An incomplete frame stays in the input until a later read brings the rest.
    if (input.size() - at < 3 + length) break;
    std::vector<std::uint8_t> payload(input.begin() + static_cast<std::ptrdiff_t>(at + 3),
                                      input.begin() + static_cast<std::ptrdiff_t>(at + 3 + length));
    keep = Handle(fd, input[at], payload);
    at += 3 + length;
  }
  std::lock_guard lock(m_lock);
  auto it = m_clients.find(fd);
  if (it == m_clients.end()) return false;
  it->second.input.assign(input.begin() + static_cast<std::ptrdiff_t>(at), input.end());
  return keep;
}

// Returns false to end the connection, as for a payload that is too short for its type.
bool CommsServer::Handle(int fd, std::uint8_t type, const std::vector<std::uint8_t>& payload) {
  Fields in{payload};
  int clientId = 0;
  bool greeted = false;
  {
    std::lock_guard lock(m_lock);
    auto it = m_clients.find(fd);
    if (it == m_clients.end()) return false;
    clientId = it->second.id;
    greeted = it->second.greeted;
  }
  if (type == 0x01) {
    std::uint16_t version = 0;
    // A second greeting ends the connection, so a client keeps one id for as long as it is
    // connected.
    if (!in.Get16(&version) || greeted) return false;
    {
      std::lock_guard lock(m_lock);
      auto& client = m_clients[fd];
      client.greeted = true;
      client.id = clientId = m_nextId++;
    }
    std::vector<std::uint8_t> out;
    Add16(out, kVersion);
    Add32(out, static_cast<std::uint32_t>(clientId));
    return Write(fd, 0x81, out);
  }
  if (!greeted) return false;  // nothing before the greeting
  switch (type) {
    case 0x02: {
      std::uint32_t seq = 0;
      std::uint16_t method = 0;
      if (!in.Get32(&seq) || !in.Get16(&method) || payload.size() < in.at + 1) return false;
      std::size_t count = payload[in.at++];
      if (count > 16) return false;
      ServerRequest request{clientId, method, {}};
      for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t v = 0;
        if (!in.Get32(&v)) return false;
        request.args.push_back(static_cast<std::int32_t>(v));
      }
      ServerReply reply;
      // Method 7 is answered here with the client's own id; 18 to 85 go to the handler. Other
      // numbers get a negative result in an ordinary reply, and the connection stays open.
      if (method == 7) {
        reply.out1 = clientId;
      } else if (method < 18 || method > 85) {
        reply.result = static_cast<std::int32_t>(0x80020003u);  // no such member
      } else {
        RequestHandler handler;
        {
          std::lock_guard lock(m_handlerLock);
          handler = m_onRequest;
        }
        if (handler) reply = handler(request);
      }
      std::vector<std::uint8_t> out;
      // The client's sequence number comes back first in either kind of reply, so that it can
      // match the reply to its call.
      Add32(out, seq);
      if (reply.error) {
        Add32(out, static_cast<std::uint32_t>(reply.errorCode));
        AddText(out, reply.text);
        AddText(out, reply.description);
        return Write(fd, 0x83, out);
      }
      Add32(out, static_cast<std::uint32_t>(reply.result));
      Add32(out, static_cast<std::uint32_t>(reply.out1));
      Add32(out, static_cast<std::uint32_t>(reply.out2));
      return Write(fd, 0x82, out);
    }
    case 0x03: {
      std::uint32_t seq = 0, id = 0, kind = 0;
      std::uint16_t units = 0;
      // An 8-byte packet is nine units with the leading zero: 14 bytes of fields plus 18 make a
      // payload of 32.
      if (!in.Get32(&seq) || !in.Get32(&id) || !in.Get32(&kind) || !in.Get16(&units)) return false;
      std::u16string string;
      for (unsigned i = 0; i < units; ++i) {
        std::uint16_t u = 0;
        if (!in.Get16(&u)) return false;
        string.push_back(static_cast<char16_t>(u));
      }
      std::int32_t result = m_sendResult;
      std::vector<std::uint8_t> packet = CompletedPacket(string);
      // A malformed packet, an id other than the sender's own or another kind gets kBadPacket,
      // whatever m_sendResult says. A negative m_sendResult goes back as it is, and the packet is
      // not handed on.
      if (packet.empty() || static_cast<int>(id) != clientId || kind != 1) {
        result = kBadPacket;
      } else if (result >= 0) {
        PacketHandler handler;
        {
          std::lock_guard lock(m_handlerLock);
          handler = m_onPacket;
        }
        // Runs before the reply is written, so events the handler delivers directly reach an
        // advised sender ahead of the reply.
        if (handler) handler(clientId, packet);
      }
      std::vector<std::uint8_t> out;
      Add32(out, seq);
      Add32(out, static_cast<std::uint32_t>(result));
      Add32(out, 0);
      Add32(out, 0);
      return Write(fd, 0x82, out);
    }
    case 0x04:
    case 0x05: {
      bool joined = false;
      {
        std::lock_guard lock(m_lock);
        // True just on the change to advised: repeating 0x04 does not call the handler again, but
        // 0x05 followed by 0x04 does.
        joined = type == 0x04 && !m_clients[fd].advised;
        m_clients[fd].advised = type == 0x04;
      }
      AdviseHandler handler;
      if (joined) {
        std::lock_guard lock(m_handlerLock);
        handler = m_onAdvise;
      }
      // The client is already marked advised, so what the handler delivers now reaches it too.
      if (handler) handler(clientId);
      return true;
    }
    default:
      return true;  // unknown frames are skipped
  }
}

bool CommsServer::Write(int fd, std::uint8_t type, const std::vector<std::uint8_t>& payload) {
  std::vector<std::uint8_t> frame{type};
  Add16(frame, static_cast<unsigned>(payload.size()));
  frame.insert(frame.end(), payload.begin(), payload.end());
  // Held for the whole frame: frames from the server thread and from Deliver must not mix on one
  // socket, and the descriptor must not be closed halfway.
  std::lock_guard lock(m_lock);
  // The client may have been closed since the caller picked its descriptor.
  if (!m_clients.count(fd)) return false;
  std::size_t done = 0;
  while (done < frame.size()) {
    // May take just part of the frame, hence the loop. The flag turns a vanished reader into an
    // error instead of SIGPIPE.
    ssize_t n = send(fd, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void CommsServer::Deliver(const std::uint8_t* bytes, std::size_t count) {
  // 128 bytes is also the longest packet CompletedPacket accepts; anything longer is dropped
  // silently.
  if (!bytes || count > 128) return;
  std::u16string string(1, u'\0');
  for (std::size_t i = 0; i < count; ++i) string.push_back(bytes[i]);
  DeliverString(string);
}

void CommsServer::DeliverString(const std::u16string& string, std::int32_t number) {
  // Keeps the event within kMaxPayload: 4 + 2 + 2 * 1024 = 2054 bytes.
  if (string.size() > 1024) return;
  std::vector<std::uint8_t> payload;
  Add32(payload, static_cast<std::uint32_t>(number));
  Add16(payload, static_cast<unsigned>(string.size()));
  for (char16_t u : string) Add16(payload, u);
  // Collected first, because Write takes m_lock itself.
  std::vector<int> targets;
  {
    std::lock_guard lock(m_lock);
    for (auto& [fd, client] : m_clients)
      if (client.advised) targets.push_back(fd);
  }
  std::vector<int> failed;
  for (int fd : targets)
    if (!Write(fd, 0x84, payload)) failed.push_back(fd);
  // A client that cannot take its events is given up; the loop notices the close.
  std::lock_guard lock(m_lock);
  // Shut down rather than closed, since the loop may be polling the descriptor: poll wakes, Drain
  // reads the end and Close removes the client.
  for (int fd : failed)
    if (m_clients.count(fd)) shutdown(fd, SHUT_RDWR);
}

// The entries stay in the table until the loop has noticed, so ClientCount may not drop at once.
void CommsServer::DropClients() {
  std::lock_guard lock(m_lock);
  for (auto& [fd, client] : m_clients) shutdown(fd, SHUT_RDWR);
}

// Counts connections that have not greeted yet as well.
std::size_t CommsServer::ClientCount() const {
  std::lock_guard lock(m_lock);
  return m_clients.size();
}

std::size_t CommsServer::AdvisedCount() const {
  std::lock_guard lock(m_lock);
  std::size_t n = 0;
  for (auto& [fd, client] : m_clients) n += client.advised ? 1 : 0;
  return n;
}

}  // namespace varnetsim
