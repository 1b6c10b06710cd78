// The sizes a docking window keeps: one for docking left or right, one for
// docking top or bottom, one for floating, and the size it has now; whether
// it is alone in its row and whether it is expanded to fill it. Also the
// 44-byte "Bar Position" record in which they are saved beside the bar layout.
#pragma once

#include <array>

#include "platform/base/Rect.h"

// Where a docking window is, for the size that goes with the place.
enum class KTDockPlace { TopBottom, LeftRight, Floating };

struct CKTDockWindowSizes {
  SIZE leftRight{200, 100};
  SIZE topBottom{200, 100};
  SIZE floating{200, 100};
  SIZE current{200, 100};
  BOOL aloneInRow = FALSE;
  BOOL expanded = FALSE;

  // A new window of this size and bar style: docked and current sizes are
  // the size, floating a square of its smaller side; the other orientation
  // (left-or-right for a window meant for the top or bottom, and the other
  // way round) is the size turned.
  void Init(SIZE size, DWORD barStyle);
  // The size for a layout (CControlBar::CalcDynamicLayout): the docked sizes
  // for LM_HORZDOCK and LM_VERTDOCK, the floating one for LM_MRUWIDTH;
  // otherwise a floating resize: the length (at least 50) becomes the width
  // (LM_HORZ) or height (LM_HORZ | LM_LENGTHY). LM_COMMIT keeps the current
  // size as the floating size.
  SIZE CalcDynamicLayout(int length, DWORD mode);
  // The current size, and the size of the place, become size.
  void SetDockedSize(KTDockPlace place, SIZE size);
  // The length along the side returns to the place's docked length; not expanded.
  void RestoreDockedSize(KTDockPlace place);
  // Shrinks to the caption along the side; returns what it gave up from its docked length.
  int Contract(KTDockPlace place, int captionSize);
  // Takes the length along the side; expanded.
  void Expand(KTDockPlace place, int length);
  int DockedLength(KTDockPlace place) const;
  int CurrentLength(KTDockPlace place) const;
};

// "Bar Position": eleven little-endian 32-bit values.
constexpr UINT kBarPositionBytes = 44;
std::array<BYTE, kBarPositionBytes> EncodeBarPosition(const CKTDockWindowSizes& sizes, DWORD barStyleEx);
// Takes a record back: the four sizes, the alone-in-row and expanded flags
// (the stored style is not used). FALSE, sizes untouched, for a record of
// another length or with sizes no window can have.
BOOL DecodeBarPosition(const BYTE* data, UINT bytes, CKTDockWindowSizes* sizes);
