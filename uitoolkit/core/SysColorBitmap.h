// Bitmaps drawn in the four classic greys, shown in the user's button colours.
#pragma once

#include "platform/resources/Resources.h"

// A new screen-compatible bitmap of the bitmap resource (a DIB, with or
// without its file header) with black, dark grey, light grey and white
// replaced by the button text, shadow, face and highlight colours; in the
// monochrome variant everything but black becomes white. Null on any failure.
HBITMAP LoadSysColorBitmap(HINSTANCE module, HRSRC resource, BOOL mono);
