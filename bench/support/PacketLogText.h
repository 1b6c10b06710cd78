// The packet logs a benchmark's program wrote, read back to text.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "comm/PacketLog.h"
#include "platform/base/File.h"

namespace bench {

// The text of a log file (header line included), unscrambled.
inline std::string DecodeLog(const std::string& path) {
  std::vector<BYTE> bytes = CFile::ReadAll(path.c_str());
  if (bytes.size() < kLogHeaderSize) return {};
  const unsigned step = CPacketLog::kStepTable[bytes[3] % 6];
  const unsigned k0 = bytes[4] % 20;
  std::string text;
  for (size_t p = kLogHeaderSize; p < bytes.size(); p += 7) {
    BYTE group[7] = {};
    for (size_t j = 0; j < 7 && p + j < bytes.size(); ++j)
      group[j] = bytes[p + j] ^ CPacketLog::kKeyTable[(k0 + step * (p + j)) % 20];
    char chars[8];
    CPacketLog::Unpack7(group, chars);
    for (char c : chars)
      if (c != 0) text += c;
  }
  return text;
}

// The log files of a folder, in the order of their names (and so of their hours).
inline std::vector<std::string> LogFiles(const std::string& folder) {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".elg") paths.push_back(entry.path().string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Every line of every log in the folder, in file order.
inline std::vector<std::string> LoggedLines(const std::string& folder) {
  std::vector<std::string> lines;
  for (const std::string& path : LogFiles(folder)) {
    const std::string text = DecodeLog(path);
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find("\r\n", at);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
  }
  return lines;
}

}  // namespace bench
