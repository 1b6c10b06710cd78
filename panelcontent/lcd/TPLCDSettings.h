// A touch panel's display and behaviour settings as its EEPROM image holds
// them: decoded into plain values and encoded back in place. Bytes the panel
// keeps for itself (byte 5, the other bits of byte 6) are carried unchanged.
#pragma once

#include "platform/base/Types.h"

class CFFile;

class CTPLCDSettings {
 public:
  static constexpr int kPanelDeviceCode = 207;
  static constexpr int kMinImageLength = 257;
  // Image offsets; the 16- and 32-bit fields are big-endian.
  static constexpr int kOffsetByte5 = 5;
  static constexpr int kOffsetFlags = 6;
  static constexpr int kOffsetContrast = 96;
  static constexpr int kOffsetBrightness = 97;
  static constexpr int kOffsetInactiveBrightness = 98;
  static constexpr int kOffsetStartPage = 116;
  static constexpr int kOffsetPasswordMask = 118;
  static constexpr int kOffsetTimeout = 122;
  // Flags byte.
  static constexpr int kBeepBit = 0x04;
  static constexpr int kRotationMask = 0x30;
  static constexpr int kRotationNormal = 0x20;
  static constexpr int kRotationReverse = 0x10;
  static constexpr int kTimeoutNever = 0xFFFF;
  static constexpr int kNoStartPage = 0xFFFF;
  // Raw contrast at 100 % and at 0 %.
  static constexpr int kContrastFull = 90;
  static constexpr int kContrastNone = 137;

  // The functions the protection mask guards, with their labels.
  struct PasswordBit {
    unsigned bit;
    const char* label;
  };
  static constexpr int kPasswordBitCount = 10;
  static const PasswordBit kPasswordBits[kPasswordBitCount];

  CTPLCDSettings() = default;
  virtual ~CTPLCDSettings() = default;
  CTPLCDSettings(const CTPLCDSettings&) = default;
  CTPLCDSettings& operator=(const CTPLCDSettings&) = default;

  // False unless the image belongs to a panel (code 207) and holds at least
  // 257 bytes; then every field and the owner device are taken.
  bool Decode(const CFFile* image);
  // Same conditions; writes every field into the image's data in place.
  bool Encode(CFFile* image) const;
  // The same on raw bytes, for images that are not project files.
  bool Decode(const BYTE* data, size_t length);
  bool Encode(BYTE* data, size_t length) const;

  // 90 (100 %) .. 137 (0 %). Setting a percent (clamped to 0..100) stores
  // (100 - percent) * 47 / 100 + 90, truncated; a raw value (clamped to
  // 90..137) shows as the highest percent that stores it, so a percent that
  // is shown reads back as shown. Percents that share a raw value with a
  // higher one cannot be kept: ContrastPercent(ContrastRaw(p)) is what they become.
  int GetContrastPercent() const;
  void SetContrastPercent(int percent);
  static int ContrastRaw(int percent);
  static int ContrastPercent(int raw);
  int GetContrast() const { return m_nContrast; }
  void SetContrast(int raw) { m_nContrast = raw; }
  int GetBrightness() const { return m_nBrightness; }
  void SetBrightness(int percent);
  int GetInactiveBrightness() const { return m_nInactiveBrightness; }
  void SetInactiveBrightness(int percent);
  int GetStartPage() const { return m_nStartPage; }
  void SetStartPage(int page) { m_nStartPage = page; }
  int GetTimeout() const { return m_nTimeout; }
  void SetTimeout(int seconds) { m_nTimeout = seconds; }
  // 0 reads as "never" too.
  bool IsTimeoutNever() const { return m_nTimeout == kTimeoutNever || m_nTimeout == 0; }
  unsigned GetPasswordMask() const { return m_nPasswordMask; }
  void SetPasswordMask(unsigned mask) { m_nPasswordMask = mask; }
  bool IsBeepEnabled() const { return (m_nFlags & kBeepBit) != 0; }
  void SetBeepEnabled(bool enabled);
  bool IsRotationNormal() const { return (m_nFlags & kRotationMask) == kRotationNormal; }
  void SetRotationNormal(bool normal);
  int GetFlags() const { return m_nFlags; }
  int GetByte5() const { return m_nByte5; }
  // Always true; zeros before a successful decode.
  bool GetDevice(int* deviceCode, int* box) const;

 private:
  unsigned m_nPasswordMask = 0;
  int m_nFlags = 0;
  int m_nByte5 = 0;
  int m_nTimeout = 0;
  int m_nBox = 0;
  int m_nDeviceCode = 0;
  int m_nInactiveBrightness = 0;
  int m_nBrightness = 0;
  int m_nStartPage = 0;
  int m_nContrast = 0;
};
