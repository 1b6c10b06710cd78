// The toolkit's own cursors, 32 x 32 monochrome: drag and drop (copy, move,
// refused), the pointing hand with and without a no-entry sign, and the two
// split cursors of the dock bars' sashes (hot spot at the centre).
#pragma once

#include "platform/gdi/Gdi.h"

constexpr UINT kIdcDragCopy = 4509;
constexpr UINT kIdcDragMove = 4510;
constexpr UINT kIdcHand = 4511;
constexpr UINT kIdcSplitHorz = 4512;
constexpr UINT kIdcDragNone = 4513;
constexpr UINT kIdcSplitVert = 4514;
constexpr UINT kIdcHandNone = 4515;

// A new cursor the caller destroys; null for an id that is not one of the above.
HCURSOR LoadToolkitCursor(HINSTANCE module, UINT id);
