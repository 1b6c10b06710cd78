// The IR device's status codes and their texts.
#pragma once

#include "platform/base/String.h"

// The text of a status code (its low byte); "<No Details>" for a code
// without a text, 0 included.
const char* IRStatusText(int status);
// out = "Code %d - %s" with the status's low byte and its text.
void FormatIRStatus(int status, CString& out);
// How many codes have a text of their own.
int IRStatusTextCount();
