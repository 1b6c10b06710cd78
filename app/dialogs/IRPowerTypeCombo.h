// The IR transmit power choices as a combo box shows them.
#pragma once

#include "platform/base/Types.h"

// Appends "Low" (1), "High" (2) and "Super High" (3) with their values as
// item data; neither clears the box nor selects an item.
void FillIRPowerTypeCombo(HWND combo);
