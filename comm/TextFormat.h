// printf-style building of decoder texts into std::string.
#pragma once

#include <cstdarg>
#include <string>

namespace comm_text {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Copies text into a C buffer of the given capacity, cut to fit and always
// terminated; nothing when the buffer is null or has no room.
void CopyOut(const std::string& text, char* out, int capacity);

inline bool IsPrintable(unsigned char c) { return c >= 0x20 && c < 0x7F; }

}  // namespace comm_text
