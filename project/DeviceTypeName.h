// The names under which the whole system shows a kind of device: a long
// device-type name, or a short prefix followed by the box.
#pragma once

#include "platform/base/String.h"

// Writes the name for the style (0..6) into buffer (at least 128 characters);
// returns 1 for styles 1..6 and 0 otherwise.
int GetDeviceTypeName(char* buffer, int deviceCode, int style, int box);
CString GetDeviceTypeNameString(int deviceCode, int style, int box);
// The box as shown: some device codes carry the high part of the box number.
int ChannelBankOffset(int box, int deviceCode);
