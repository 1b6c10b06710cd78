#include "devicecfg/TranslateSettings.h"

#include <cstring>

#include "project/ByteOrder.h"

const BYTE kDefaultTranslateSettings[kTranslateSettingsSize] = {
    'D', '1', 'D', '2', 'x', 'l', 0x00, 0x01, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0,
};

CTranslateSettings::CTranslateSettings() {
  SetData(kDefaultTranslateSettings, kTranslateSettingsSize);
}

int CTranslateSettings::Field(unsigned offset, int fallback) const {
  const std::vector<BYTE>& data = Data();
  return data.size() >= offset + 2 ? ReadU16BE(data.data() + offset) : fallback;
}

void CTranslateSettings::SetField(unsigned offset, int value) {
  BYTE* data = nullptr;
  if (GetData(&data) >= offset + 2) WriteU16BE(data + offset, static_cast<unsigned>(value) & 0xFFFF);
}

bool CTranslateSettings::IsSame(const CFFile* other) const {
  if (other == nullptr) return false;
  const std::vector<BYTE>& mine = Data();
  const std::vector<BYTE>& theirs = other->Data();
  return mine.size() == kTranslateSettingsSize && theirs.size() == kTranslateSettingsSize &&
         std::memcmp(mine.data(), theirs.data(), kTranslateSettingsSize) == 0;
}
