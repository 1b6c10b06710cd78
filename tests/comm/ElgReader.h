// Reads ".elg" packet logs back to text, and writes them, from the format's
// tables alone (a second implementation to check the program's log against).
#pragma once

#include <string>
#include <vector>

#include "platform/base/Types.h"

namespace elg {

// The text held by a log file's bytes (header included); empty when shorter
// than the header.
std::string Decode(const std::vector<BYTE>& file);
std::string ReadFile(const std::string& path);

// Appends text to a log image the way the format requires: a missing header
// is made from the given one, the short last group is unpacked and packed
// again together with the new text.
void Append(std::vector<BYTE>& file, const BYTE header[7], const std::string& text);

}  // namespace elg
