// The outside communications server as the program sees it: a main interface
// with the client id, the request methods and the event connection, and a
// sender interface for packets. Servers are created by class name; a class
// can be registered in-process, otherwise the name reaches the server process
// over its Unix-domain socket (ServerSocketClient.h).
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/String.h"
#include "platform/base/Time.h"
#include "platform/base/Types.h"

// Result codes: negative is failure.
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
// The server went away under a call.
constexpr HRESULT RPC_E_DISCONNECTED = static_cast<HRESULT>(0x80010108u);
// The server did not answer a call in time.
constexpr HRESULT RPC_E_TIMEOUT = static_cast<HRESULT>(0x8001011Fu);
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
// A system error number as a result code.
constexpr HRESULT HRESULT_FROM_ERRNO(int error) {
  return error <= 0 ? static_cast<HRESULT>(error) : static_cast<HRESULT>(0x80070000u | (static_cast<unsigned>(error) & 0xFFFF));
}

// The server's string form of a packet: unit 0 the lead value, then one unit
// per packet byte (high byte 0).
using CPacketString = std::u16string;

// An error raised by a server call: its code, the text shown to the user and
// the server's own description.
class CServerError : public std::runtime_error {
 public:
  CServerError(HRESULT code, const CString& message, const CString& description = CString())
      : std::runtime_error(message.str()), m_code(code), m_message(message), m_description(description) {}
  HRESULT Error() const { return m_code; }
  const CString& ErrorMessage() const { return m_message; }
  const CString& Description() const { return m_description; }

 private:
  HRESULT m_code;
  CString m_message;
  CString m_description;
};

// The event interface: one call per packet from the network, on the thread
// that connected the sink.
class IServerEvents {
 public:
  virtual ~IServerEvents() = default;
  virtual void VarnetMessageReceived(LONG number, CPacketString* packet) = 0;
  // Events that could not be delivered because they came faster than the
  // sink's thread took them: their count and when the last one came. Told
  // before the next event delivered.
  virtual void EventsLost(unsigned long /*count*/, const SYSTEMTIME& /*last*/) {}
};

// The sender interface: Send(client id, 1, packet string); a non-negative
// result means the packet was taken. Raises CServerError when the call
// itself fails.
class IServerSender {
 public:
  virtual ~IServerSender() = default;
  virtual HRESULT Send(LONG clientId, LONG kind, const CPacketString& packet) = 0;
  // The marshalling step of a worker's start: a sender valid on another
  // thread, made on the thread that owns this one; null when it cannot be.
  virtual std::shared_ptr<IServerSender> MarshalToThread() { return nullptr; }
};

// The request methods of the main interface, by their numbers.
enum ServerMethod : int {
  kMethodSetChannelLevel = 18,
  kMethodRequestChannelLevel = 19,
  kMethodRequestChannelAreas = 21,
  kMethodRequestChannelLogicalChannels = 23,
  kMethodRequestChannelJoins = 25,
  kMethodRequestChannelBaseAreas = 27,
  kMethodRequestChannelLevels = 41,
  kMethodRequestChannelLoadCurrents = 43,
  kMethodRequestChannelLampRuntimes = 57,
  kMethodSuspendMotion = 78,
  kMethodResumeMotion = 79,
  kMethodSuspendPE = 80,
  kMethodResumePE = 81,
  kMethodPanic = 82,
  kMethodUnpanic = 83,
  kMethodLockPanel = 84,
  kMethodUnlockPanel = 85,
};
constexpr int kFirstServerMethod = 18;
constexpr int kLastServerMethod = 85;

class IServerMain {
 public:
  virtual ~IServerMain() = default;
  // The client id of this connection.
  virtual HRESULT GetClientId(LONG* clientId) = 0;
  // The sender interface (null when the server has none).
  virtual std::shared_ptr<IServerSender> GetSender() = 0;
  // A sender for use on another thread, made on the thread that owns the
  // sender (the marshalling step of a worker's start); null on failure.
  virtual std::shared_ptr<IServerSender> MarshalSender() = 0;
  // Connects an event sink; its calls arrive on the calling thread, through
  // that thread's message queue.
  virtual HRESULT Advise(IServerEvents* sink, DWORD* cookie) = 0;
  virtual HRESULT Unadvise(DWORD cookie) = 0;
  // One of the request methods 18..85 with its arguments in order. Out
  // values the server returns are written to out1 and out2 when given.
  // Raises CServerError when the call fails.
  virtual HRESULT Request(int method, const std::vector<LONG>& args, LONG* out1 = nullptr, LONG* out2 = nullptr) = 0;
  // Where the server is reached, for messages (the socket's path); empty when in-process.
  virtual CString Where() const { return CString(); }
};

// The class name under which the program creates its server.
constexpr const char* kOutsideServerClass = "Sorvex32Server";

using ServerFactory = std::function<std::shared_ptr<IServerMain>()>;

// Registers an in-process server class (a null factory removes it); returns the previous one.
ServerFactory RegisterServerClass(const CString& className, ServerFactory factory);

// Creates and starts the server of the class: the registered in-process one,
// else the server process behind the socket. Null on failure, with the
// error's code and text.
std::shared_ptr<IServerMain> CreateServerInstance(const CString& className, HRESULT* error, CString* errorText);

// Builds an error text for a result code.
CString ErrorText(HRESULT code);
