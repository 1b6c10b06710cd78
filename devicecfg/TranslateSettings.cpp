/*
 * Gives typed access to an 18-byte settings image kept as the file's own bytes. An object starts
 * from the default image, and its accessors read and write big-endian words in place, so no second
 * copy of a value can drift from the data.
 */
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
  const FileBytes data = Data();
  return data.size() >= offset + 2 ? ReadU16BE(data.data() + offset) : fallback;
}

void CTranslateSettings::SetField(unsigned offset, int value) {
  BYTE* data = nullptr;
  // A value keeps its low 16 bits: -1 is stored as 0xFFFF and 65536 as 0.
  if (GetData(&data) >= offset + 2) WriteU16BE(data + offset, static_cast<unsigned>(value) & 0xFFFF);
}

bool CTranslateSettings::IsSame(const CFFile* other) const {
  if (other == nullptr) return false;
  const FileBytes mine = Data();
  const FileBytes theirs = other->Data();
  // Files of another length never match, even when their bytes are equal.
  return mine.size() == kTranslateSettingsSize && theirs.size() == kTranslateSettingsSize &&
         std::memcmp(mine.data(), theirs.data(), kTranslateSettingsSize) == 0;
}

bool CheckTranslateSettingsFile(const BYTE* data, size_t size, CString* problem) {
  CString text;
  // Length goes first, so the mark and version are read only within 18 bytes.
  if (!data || size != kTranslateSettingsSize)
    text.Format("it is %u bytes long; translation settings are %u bytes", static_cast<unsigned>(size),
                kTranslateSettingsSize);
  else if (std::memcmp(data, kDefaultTranslateSettings, 6) != 0)
    text = "it does not begin with \"D1D2xl\"";
  else if (ReadU16BE(data + 6) != 1)
    text.Format("it has the version %u; version 1 is read", ReadU16BE(data + 6));
  if (text.IsEmpty()) return true;
  if (problem) *problem = text;
  return false;
}

