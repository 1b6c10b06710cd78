// An in-process server that records what the program hands it: each packet
// string sent and each request method called with its arguments. It can be
// told to refuse sends, to raise errors and what out values to return.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Sync.h"
#include "platform/com/OutsideServer.h"

struct RecordedSend {
  LONG clientId;
  LONG kind;
  CPacketString string;
  DWORD thread;
};

struct RecordedRequest {
  int method;
  std::vector<LONG> args;
  int outs;  // how many out locations came with the call (0..2)
};

class RecordingSender : public IServerSender {
 public:
  HRESULT Send(LONG clientId, LONG kind, const CPacketString& packet) override {
    std::lock_guard lock(m_lock);
    if (raise) throw CServerError(raise->first, raise->second.c_str());
    sends.push_back({clientId, kind, packet, GetCurrentThreadId()});
    return result;
  }
  std::vector<RecordedSend> Sends() const {
    std::lock_guard lock(m_lock);
    return sends;
  }
  HRESULT result = S_OK;
  std::optional<std::pair<HRESULT, std::string>> raise;

 private:
  mutable std::mutex m_lock;
  std::vector<RecordedSend> sends;
};

class RecordingServer : public IServerMain {
 public:
  explicit RecordingServer(LONG id = 77) : clientId(id), sender(std::make_shared<RecordingSender>()) {}
  HRESULT GetClientId(LONG* id) override {
    *id = clientId;
    return S_OK;
  }
  std::shared_ptr<IServerSender> GetSender() override { return sender; }
  std::shared_ptr<IServerSender> MarshalSender() override { return sender; }
  HRESULT Advise(IServerEvents*, DWORD* cookie) override {
    *cookie = 1;
    return S_OK;
  }
  HRESULT Unadvise(DWORD) override { return S_OK; }
  HRESULT Request(int method, const std::vector<LONG>& args, LONG* out1, LONG* out2) override {
    std::lock_guard lock(m_lock);
    requests.push_back({method, args, (out1 ? 1 : 0) + (out2 ? 1 : 0)});
    if (raise) throw CServerError(E_FAIL, raise->first.c_str(), raise->second.c_str());
    if (out1) *out1 = out1Value;
    if (out2) *out2 = out2Value;
    return S_OK;
  }

  LONG clientId;
  std::shared_ptr<RecordingSender> sender;
  std::vector<RecordedRequest> requests;
  std::optional<std::pair<std::string, std::string>> raise;  // text, description
  LONG out1Value = 0;
  LONG out2Value = 0;

 private:
  std::mutex m_lock;
};

// The packet bytes a string carries (units 1..).
inline std::vector<BYTE> BytesOf(const CPacketString& string) {
  std::vector<BYTE> bytes;
  for (size_t i = 1; i < string.size(); ++i) bytes.push_back(static_cast<BYTE>(string[i]));
  return bytes;
}

// "AC 02 80" -> bytes.
inline std::vector<BYTE> Hex(const std::string& text) {
  std::vector<BYTE> bytes;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    bytes.push_back(static_cast<BYTE>(std::stoi(text.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return bytes;
}
