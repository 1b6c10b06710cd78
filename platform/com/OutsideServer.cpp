/*
 * Creates servers by class name and words the result codes. In-process factories live in one map
 * under g_lock; CreateServerInstance looks there first and goes to the socket only for
 * kOutsideServerClass with no factory registered.
 */
#include "platform/com/OutsideServer.h"

#include <map>
#include <mutex>

#include "platform/com/ServerSocketClient.h"

namespace {

std::mutex g_lock;
// Built on first use, so a static initialiser elsewhere can already register a class. Call it with
// g_lock held.
std::map<std::string, ServerFactory>& Classes() {
  static std::map<std::string, ServerFactory> classes;
  return classes;
}

}  // namespace

ServerFactory RegisterServerClass(const CString& className, ServerFactory factory) {
  std::lock_guard lock(g_lock);
  auto& classes = Classes();
  ServerFactory previous;
  if (auto it = classes.find(className.str()); it != classes.end()) {
    previous = std::move(it->second);
    classes.erase(it);
  }
  if (factory) classes[className.str()] = std::move(factory);
  return previous;
}

std::shared_ptr<IServerMain> CreateServerInstance(const CString& className, HRESULT* error, CString* errorText) {
  ServerFactory factory;
  {
    std::lock_guard lock(g_lock);
    // Copied out so that the factory runs without the lock and may itself register or create
    // classes; the mutex is not recursive.
    if (auto it = Classes().find(className.str()); it != Classes().end()) factory = it->second;
  }
  if (factory) {
    try {
      if (auto server = factory()) return server;
      if (error) *error = REGDB_E_CLASSNOTREG;
      if (errorText) *errorText = ErrorText(REGDB_E_CLASSNOTREG);
    } catch (const CServerError& e) {
      if (error) *error = e.Error();
      if (errorText) *errorText = e.ErrorMessage();
    }
    // A registered factory that fails ends the attempt; the socket is not tried in its place.
    return nullptr;
  }
  if (className != kOutsideServerClass) {
    if (error) *error = REGDB_E_CLASSNOTREG;
    if (errorText) *errorText = ErrorText(REGDB_E_CLASSNOTREG);
    return nullptr;
  }
  return CServerSocketClient::Connect(DefaultServerSocketPath(), error, errorText);
}

CString ErrorText(HRESULT code) {
  // HRESULT is signed and failures are negative, so the cast is needed to match the unsigned
  // labels.
  switch (static_cast<DWORD>(code)) {
    case 0x80004005u: return "Unspecified error";
    case 0x80070057u: return "The parameter is incorrect.";
    case 0x80004001u: return "Not implemented";
    case 0x80040154u: return "Class not registered";
    case 0x80010108u: return "The communications server closed the connection.";
    case 0x8001011Fu: return "The communications server did not answer in time.";
    default: break;
  }
  return CString::Formatted("Unknown error 0x%08X", static_cast<unsigned>(code));
}
