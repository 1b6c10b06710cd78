/*
 * Translates a touch panel's settings between its EEPROM image and plain integers. The CFFile
 * overloads check the owner device and hand the data to the raw byte overloads, which alone know
 * the layout. Encode overwrites just the fields it knows, so the rest of the image stays as it
 * was. Contrast is held as the raw value and turned into a percent on request.
 */
#include "panelcontent/lcd/TPLCDSettings.h"

#include <algorithm>

#include "project/FFile.h"

// The first four bits lie in the mask's high word (image bytes 118 and 119), the group bits in its
// low word (bytes 120 and 121).
const CTPLCDSettings::PasswordBit CTPLCDSettings::kPasswordBits[kPasswordBitCount] = {
    {0x10000, "Programming"}, {0x20000, "Panel Edit"}, {0x40000, "Event Edit"}, {0x80000, "Utiltities"},
    {0x1, "Group 1"},         {0x2, "Group 2"},        {0x4, "Group 3"},        {0x8, "Group 4"},
    {0x10, "Group 5"},        {0x20, "Group 6"},
};

namespace {

// High byte first: 0x01, 0x2C gives 300.
int Word(const BYTE* p) { return (p[0] << 8) | p[1]; }

// Keeps the low 16 bits only: 0x12345 is stored as 0x2345.
void PutWord(BYTE* p, int value) {
  p[0] = static_cast<BYTE>(value >> 8);
  p[1] = static_cast<BYTE>(value);
}

bool IsPanelImage(const CFFile* image) {
  int code = 0, box = 0;
  return image && image->GetDevice(&code, &box) && code == CTPLCDSettings::kPanelDeviceCode;
}

}  // namespace

// The length is checked before any field is set, so a refused image leaves the old values in
// place.
bool CTPLCDSettings::Decode(const BYTE* data, size_t length) {
  if (!data || length < static_cast<size_t>(kMinImageLength)) return false;
  m_nByte5 = data[kOffsetByte5];
  m_nFlags = data[kOffsetFlags];
  m_nContrast = data[kOffsetContrast];
  m_nBrightness = data[kOffsetBrightness];
  m_nInactiveBrightness = data[kOffsetInactiveBrightness];
  m_nStartPage = Word(data + kOffsetStartPage);
  // Bytes 00 01 00 03 give 0x00010003: Programming, Group 1 and Group 2. The cast comes before the
  // shift because a high word from 0x8000 up would not fit a signed int.
  m_nPasswordMask = (static_cast<unsigned>(Word(data + kOffsetPasswordMask)) << 16) |
                    static_cast<unsigned>(Word(data + kOffsetPasswordMask + 2));
  m_nTimeout = Word(data + kOffsetTimeout);
  return true;
}

bool CTPLCDSettings::Encode(BYTE* data, size_t length) const {
  if (!data || length < static_cast<size_t>(kMinImageLength)) return false;
  data[kOffsetByte5] = static_cast<BYTE>(m_nByte5);
  data[kOffsetFlags] = static_cast<BYTE>(m_nFlags);
  data[kOffsetContrast] = static_cast<BYTE>(m_nContrast);
  data[kOffsetBrightness] = static_cast<BYTE>(m_nBrightness);
  data[kOffsetInactiveBrightness] = static_cast<BYTE>(m_nInactiveBrightness);
  PutWord(data + kOffsetStartPage, m_nStartPage);
  PutWord(data + kOffsetPasswordMask, static_cast<int>(m_nPasswordMask >> 16));
  PutWord(data + kOffsetPasswordMask + 2, static_cast<int>(m_nPasswordMask & 0xFFFF));
  PutWord(data + kOffsetTimeout, m_nTimeout);
  return true;
}

bool CTPLCDSettings::Decode(const CFFile* image) {
  if (!IsPanelImage(image)) return false;
  const BYTE* data = nullptr;
  const DWORD length = image->GetData(&data);
  if (!Decode(data, length)) return false;
  // The owner is taken only once the bytes were accepted, so settings and owner change together.
  image->GetDevice(&m_nDeviceCode, &m_nBox);
  return true;
}

bool CTPLCDSettings::Encode(CFFile* image) const {
  if (!IsPanelImage(image)) return false;
  BYTE* data = nullptr;
  const DWORD length = image->GetData(&data);
  return Encode(data, length);
}

// A higher percent gives a lower raw value: 50 gives 50 * 47 / 100 = 23, so 113.
int CTPLCDSettings::ContrastRaw(int percent) {
  percent = std::clamp(percent, 0, 100);
  return (100 - percent) * (kContrastNone - kContrastFull) / 100 + kContrastFull;
}

// Up to three percents store the same raw value: the highest of them is the
// one shown, so that whatever is shown stores that raw value again.
int CTPLCDSettings::ContrastPercent(int raw) {
  raw = std::clamp(raw, kContrastFull, kContrastNone);
  // Searching downwards finds the highest match first: 49, 50 and 51 all store 113, which shows as
  // 51. Only 137 matches nothing above 0 and falls through.
  for (int percent = 100; percent > 0; --percent)
    if (ContrastRaw(percent) == raw) return percent;
  return 0;
}

int CTPLCDSettings::GetContrastPercent() const { return ContrastPercent(m_nContrast); }

void CTPLCDSettings::SetContrastPercent(int percent) { m_nContrast = ContrastRaw(percent); }

void CTPLCDSettings::SetBrightness(int percent) { m_nBrightness = std::clamp(percent, 0, 100); }

void CTPLCDSettings::SetInactiveBrightness(int percent) { m_nInactiveBrightness = std::clamp(percent, 0, 100); }

void CTPLCDSettings::SetBeepEnabled(bool enabled) {
  m_nFlags = enabled ? (m_nFlags | kBeepBit) : (m_nFlags & ~kBeepBit);
}

// Both rotation bits are cleared first, so the two values cannot mix: flags 0x14 set to normal
// become 0x24, with the beep bit kept.
void CTPLCDSettings::SetRotationNormal(bool normal) {
  m_nFlags = (m_nFlags & ~kRotationMask) | (normal ? kRotationNormal : kRotationReverse);
}

bool CTPLCDSettings::GetDevice(int* deviceCode, int* box) const {
  if (deviceCode) *deviceCode = m_nDeviceCode;
  if (box) *box = m_nBox;
  return true;
}
