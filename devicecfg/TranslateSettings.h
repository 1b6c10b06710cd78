// The translation settings file "D1TOD2__XLT_" of a device that passes
// Varnet1 traffic on as Varnet2: which Varnet1 kinds it translates and the
// offsets it adds to boxes, areas, channels and presets. 18 bytes, numbers
// big-endian.
#pragma once

#include "project/FFile.h"

constexpr const char* kTranslateSettingsName = "D1TOD2__XLT_";
constexpr unsigned kTranslateSettingsSize = 18;
extern const BYTE kDefaultTranslateSettings[kTranslateSettingsSize];

// The 18 bytes with the "D1D2xl" mark and version 1; problem says what is wrong otherwise.
bool CheckTranslateSettingsFile(const BYTE* data, size_t size, CString* problem);

// Flag bits; bits 0-9 belong to the device and are kept.
constexpr int kTranslateEnable = 0x8000;
constexpr int kTranslatePhysical = 0x4000;
constexpr int kTranslateProcesses = 0x2000;
constexpr int kTranslateLogical1c = 0x1000;
constexpr int kTranslatePhysical5c = 0x0800;
constexpr int kTranslateBlock6c = 0x0400;
constexpr int kTranslateKeptBits = 0x03FF;

class CTranslateSettings : public CFFile {
 public:
  // Unnamed, holding the default image: flags 0xFFFF, offsets 0.
  CTranslateSettings();
  ~CTranslateSettings() override = default;

  // A field the data does not reach reads as its default (flags 0xFFFF,
  // offsets 0) and is not written.
  int GetFlags() const { return Field(8, 0xFFFF); }
  void SetFlags(int value) { SetField(8, value); }
  int GetBoxOffset() const { return Field(10, 0); }
  void SetBoxOffset(int value) { SetField(10, value); }
  int GetAreaOffset() const { return Field(12, 0); }
  void SetAreaOffset(int value) { SetField(12, value); }
  int GetChannelOffset() const { return Field(14, 0); }
  void SetChannelOffset(int value) { SetField(14, value); }
  int GetPresetOffset() const { return Field(16, 0); }
  void SetPresetOffset(int value) { SetField(16, value); }

  // The flags a page stores: the device's bits 0-9 of the old flags and the
  // six translation bits the user left checked.
  static int MergeFlags(int oldFlags, int checkedBits) {
    return (oldFlags & kTranslateKeptBits) | (checkedBits & ~kTranslateKeptBits & 0xFFFF);
  }

  // Both hold exactly 18 bytes and all nine words are equal.
  bool IsSame(const CFFile* other) const;

 private:
  int Field(unsigned offset, int fallback) const;
  void SetField(unsigned offset, int value);
};
