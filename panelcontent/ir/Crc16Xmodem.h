// CRC-16/XMODEM: polynomial 0x1021, initial 0, most significant bit first, no
// reflection, no final XOR. The IR dataset and CCF files are checked with it.
#pragma once

#include <cstddef>

#include "platform/base/Types.h"

WORD Crc16Xmodem(const BYTE* data, size_t length, WORD crc = 0);
