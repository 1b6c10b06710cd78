// Panel EEPROM images for the LCD settings tests: every byte distinct from
// its neighbours, so a write to the wrong offset shows.
#pragma once

#include <memory>
#include <vector>

#include "project/FFile.h"

namespace lcd_test {

inline std::vector<BYTE> PatternImage(size_t length = 300) {
  std::vector<BYTE> bytes(length);
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<BYTE>(i * 7 + 3);
  return bytes;
}

inline std::unique_ptr<CFFile> Image(const std::vector<BYTE>& bytes, int code = 207, int box = 4) {
  auto file = std::make_unique<CFFile>();
  file->SetDevice(code, box);
  file->SetBoard(0);
  if (!bytes.empty()) file->SetData(bytes.data(), static_cast<DWORD>(bytes.size()));
  return file;
}

}  // namespace lcd_test
