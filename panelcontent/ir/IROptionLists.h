// The fixed choices of the IR editors: the eight emitter outputs and the
// three power types, and the hex digit rule of the code text.
#pragma once

#include "platform/base/Collections.h"

// Fills the output-channel lists ("1A".."4B" = 0..7); safe to call again.
void InitIROutputChannels();
const CStringArray& GetIROutputNames();
const CDWordArray& GetIROutputValues();

// Appends "Low", "High", "Super High" with 1, 2, 3.
void GetIRPowerTypes(CStringArray& names, CDWordArray& values);

// '1'..'9' -> 1..9, 'A'..'F' and 'a'..'f' -> 10..15, anything else 0.
int HexDigitValue(char c);
