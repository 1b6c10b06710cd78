/*
 * Text goes to the sink if one is installed, else to stderr if the environment asks. One lock
 * covers the sink and its call, so a sink must not call these functions itself.
 */
#include "platform/base/Debug.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

std::mutex g_lock;
std::function<void(const char*)> g_sink;

bool EnvironmentAsks() {
  // Read once, at the first call; later changes to the environment have no effect.
  static const bool enabled = [] {
    const char* v = std::getenv("KESTRUNE_DEBUG");
    return v && *v && *v != '0';
  }();
  return enabled;
}

}  // namespace

bool IsDebugOutputEnabled() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_sink || EnvironmentAsks();
}

void SetDebugOutputSink(std::function<void(const char*)> sink) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_sink = std::move(sink);
}

void OutputDebugString(const char* text) {
  if (!text) return;
  std::lock_guard<std::mutex> guard(g_lock);
  if (g_sink) {
    g_sink(text);
  } else if (EnvironmentAsks()) {
    std::fputs(CString(text).ToUtf8().c_str(), stderr);
  }
}
