// What the transfer engine reads from a firmware download image and where
// an EEPROM-firmware write begins; the loader that builds images is in
// devicecfg/UpdateFW.h.
#pragma once

#include "platform/base/Types.h"

// Device code, version and build from the firmware's own header at the start
// of the image data; false (outputs untouched) unless the image is a
// format-2 image long enough to hold them.
bool GetFirmwareImageInfo(const BYTE* image, unsigned length, int* deviceCode, int* version, int* build);

// EEPROM address where an EEPROM-firmware write begins. The board does not
// change it.
int GetEEFirmwareBaseAddress(int deviceCode, int board = 0);
