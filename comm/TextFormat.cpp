/*
 * Formats printf-style text into std::string through one shared helper that measures the text
 * first, and copies finished text out to C buffers.
 */
#include "comm/TextFormat.h"

#include <cstdio>
#include <cstring>

namespace comm_text {

namespace {

void AppendV(std::string& out, const char* format, va_list args) {
  char small[256];
  va_list copy;
  // A va_list can be walked only once, so the measuring pass uses a copy and leaves args for the
  // second pass.
  va_copy(copy, args);
  const int needed = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (needed < 0) return;
  // The count leaves out the terminator: 255 characters fit here, 256 take the longer way below.
  if (static_cast<size_t>(needed) < sizeof small) {
    out.append(small, static_cast<size_t>(needed));
    return;
  }
  std::string big(static_cast<size_t>(needed) + 1, '\0');
  std::vsnprintf(big.data(), big.size(), format, args);
  big.resize(static_cast<size_t>(needed));
  out += big;
}

}  // namespace

std::string Format(const char* format, ...) {
  std::string out;
  va_list args;
  va_start(args, format);
  AppendV(out, format, args);
  va_end(args);
  return out;
}

void Append(std::string& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  AppendV(out, format, args);
  va_end(args);
}

void CopyOut(const std::string& text, char* out, int capacity) {
  if (out == nullptr || capacity < 1) return;
  const size_t n = text.size() < static_cast<size_t>(capacity - 1) ? text.size() : static_cast<size_t>(capacity - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace comm_text
