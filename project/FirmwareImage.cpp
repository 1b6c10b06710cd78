/*
 * Reads device code, version and build from fixed header offsets, high byte first, and takes the
 * EEPROM base address from the device table.
 */
#include "project/FirmwareImage.h"

#include "project/DeviceTable.h"

bool GetFirmwareImageInfo(const BYTE* image, unsigned length, int* deviceCode, int* version, int* build) {
  // The highest offset read is 55.
  constexpr unsigned kInfoEnd = 56;
  if (image == nullptr || length < kInfoEnd || image[0] != 'B' || image[1] != 2) return false;
  if (deviceCode) *deviceCode = image[34];
  if (version) *version = image[35] * 256 + image[36];
  if (build) *build = image[54] * 256 + image[55];
  return true;
}

int GetEEFirmwareBaseAddress(int deviceCode, int /*board*/) {
  return GetDeviceRow(deviceCode).firmwareBase;
}
