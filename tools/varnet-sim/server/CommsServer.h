// The communications server end of the program's server link: listens on a
// Unix-domain socket, greets each client with its client id, completes and
// hands on every packet a client sends, answers the request methods and
// delivers packets from the network to every client that asked for events.
//
// Hosting it: make one with the socket path (DefaultSocketPath() is where the
// program looks), set a packet handler (each packet a client sent, checksums
// completed) and, if wanted, a request handler (methods 18..85), call Start,
// and call Deliver for every packet the network produces; an advise handler
// hears of each client that starts to take events. Handlers run on
// the server's own thread, without its locks held, so they may call Deliver.
//
// Wire frames: type u8, payload length u16 LE (<= 4096), payload.
//   from a client: 0x01 hello {version u16}; 0x02 call {seq u32, method u16,
//   count u8, i32 x count}; 0x03 send {seq u32, client id i32, kind i32,
//   units u16, u16 x units}; 0x04 advise {}; 0x05 unadvise {}.
//   to a client: 0x81 welcome {version u16, client id i32}; 0x82 result {seq
//   u32, result i32, out1 i32, out2 i32}; 0x83 error {seq u32, code i32, text
//   u16-prefixed, description u16-prefixed}; 0x84 event {number i32, units
//   u16, u16 x units}.
// A packet string is one unit of lead value (0) and one unit per packet byte.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace varnetsim {

struct ServerRequest {
  int clientId = 0;
  int method = 0;
  std::vector<std::int32_t> args;
};

// The answer to a request: a result with two out values, or an error with
// its code, text and description.
struct ServerReply {
  std::int32_t result = 0;
  std::int32_t out1 = 0;
  std::int32_t out2 = 0;
  bool error = false;
  std::int32_t errorCode = 0;
  std::string text;
  std::string description;
};

class CommsServer {
 public:
  using PacketHandler = std::function<void(int clientId, const std::vector<std::uint8_t>& packet)>;
  using RequestHandler = std::function<ServerReply(const ServerRequest& request)>;
  using AdviseHandler = std::function<void(int clientId)>;

  // Result of a send whose string is not a packet.
  static constexpr std::int32_t kBadPacket = static_cast<std::int32_t>(0x80070057u);

  explicit CommsServer(std::string socketPath);
  ~CommsServer();
  CommsServer(const CommsServer&) = delete;
  CommsServer& operator=(const CommsServer&) = delete;

  // $KESTRUNE_SERVER, else $XDG_RUNTIME_DIR/kestrune/server.sock, else
  // /tmp/kestrune-<uid>/server.sock.
  static std::string DefaultSocketPath();

  void SetPacketHandler(PacketHandler handler);
  void SetRequestHandler(RequestHandler handler);
  // Called when a client starts to ask for events: it has joined the network.
  void SetAdviseHandler(AdviseHandler handler);
  // Binds (creating the folder, replacing a stale socket), listens and starts
  // the server thread; false with the reason on failure.
  bool Start(std::string* error = nullptr);
  // Closes every connection and the socket, and removes the socket file.
  void Stop();
  const std::string& SocketPath() const { return m_path; }

  // A packet from the network, to every client that asked for events.
  void Deliver(const std::uint8_t* bytes, std::size_t count);
  // Any packet string, as it stands.
  void DeliverString(const std::u16string& string, std::int32_t number = 0);

  // The result given to well-formed sends (0 unless a test wants a refusal).
  void SetSendResult(std::int32_t result) { m_sendResult = result; }
  // Closes every client connection (the listening socket stays).
  void DropClients();
  std::size_t ClientCount() const;
  std::size_t AdvisedCount() const;

 private:
  struct Client {
    int fd = -1;
    int id = 0;
    bool greeted = false;
    bool advised = false;
    std::vector<std::uint8_t> input;
  };

  void Loop();
  void Accept();
  // Parses whole frames from the client's input; false to close it.
  bool Drain(int fd);
  bool Handle(int fd, std::uint8_t type, const std::vector<std::uint8_t>& payload);
  bool Write(int fd, std::uint8_t type, const std::vector<std::uint8_t>& payload);
  void Close(int fd);

  std::string m_path;
  int m_listen = -1;
  int m_wake[2] = {-1, -1};
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  std::atomic<std::int32_t> m_sendResult{0};
  mutable std::mutex m_lock;  // clients and writes
  std::map<int, Client> m_clients;
  int m_nextId = 1;
  std::mutex m_handlerLock;
  PacketHandler m_onPacket;
  RequestHandler m_onRequest;
  AdviseHandler m_onAdvise;
};

}  // namespace varnetsim
