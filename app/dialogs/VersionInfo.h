// The program's own file version, read from its version resource (id 1).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/Types.h"

class CVersionInfo {
 public:
  // Reads the version at once; IsValid tells whether it was there.
  CVersionInfo();
  virtual ~CVersionInfo() = default;

  bool IsValid() const { return m_bValid; }

  bool m_bValid = false;
  uint32_t m_nMajor = 0;
  uint32_t m_nBuild = 0;  // the fourth part
  uint32_t m_nThird = 0;
  uint32_t m_nMinor = 0;
};

// The version resource's id and type.
constexpr int kVersionResourceId = 1;
constexpr int kVersionResourceType = 16;

// The bytes of a version resource holding the file version
// major.minor.third.build: its header, the key "VS_VERSION_INFO" and the
// fixed file information, laid out as the program's own resource is.
std::vector<BYTE> BuildVersionResource(WORD major, WORD minor, WORD third, WORD build);
// Registers it as the program's version resource.
void AddVersionResource(WORD major, WORD minor, WORD third, WORD build);
