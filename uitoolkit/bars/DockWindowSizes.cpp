/*
 * Works out how large a docking window is in each dock place and turns those sizes into the saved
 * record and back. The size stored per place is what the window returns to, while current is what
 * it has now. Contract and Expand change current and the expanded flag but no stored size, so
 * RestoreDockedSize can bring the old length back.
 */
#include "uitoolkit/bars/DockWindowSizes.h"

#include <algorithm>

#include "platform/framework/ControlBar.h"

namespace {

constexpr int kMinimumLength = 50;
// Beyond this a stored size is damage, not a window.
constexpr LONG kLargestSize = 32767;

// Shifting an unsigned copy puts the lowest byte first on any host: 200 is stored as C8 00 00 00.
void PutLong(BYTE* at, LONG value) {
  const auto v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(v >> (8 * i));
}

LONG GetLong(const BYTE* at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(at[i]) << (8 * i);
  return static_cast<LONG>(static_cast<int32_t>(v));
}

bool Plausible(SIZE s) { return s.cx >= 0 && s.cy >= 0 && s.cx <= kLargestSize && s.cy <= kLargestSize; }

}  // namespace

// A 200 by 100 window styled for the top keeps 200 by 100 in topBottom, gets 100 by 200 in
// leftRight and floats at 100 by 100.
void CKTDockWindowSizes::Init(SIZE size, DWORD barStyle) {
  leftRight = topBottom = current = size;
  const LONG side = std::min(size.cx, size.cy);
  floating = SIZE{side, side};
  const SIZE turned{size.cy, size.cx};
  if (barStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT | CBRS_BORDER_RIGHT))
    topBottom = turned;
  else
    leftRight = turned;
}

SIZE CKTDockWindowSizes::CalcDynamicLayout(int length, DWORD mode) {
  SIZE result{};
  if (mode & LM_HORZDOCK) {
    result = topBottom;
  } else if (mode & LM_VERTDOCK) {
    result = leftRight;
  } else if (mode & LM_MRUWIDTH) {
    result = floating;
  } else {
    length = std::max(length, kMinimumLength);
    // These are equality tests, so a mode with LM_COMMIT added resizes nothing. A length of 30
    // with LM_HORZ alone sets current.cx to the raised value, 50.
    if (mode == LM_HORZ) current.cx = length;
    if (mode == (LM_HORZ | LM_LENGTHY)) current.cy = length;
    result = current;
  }
  // The commit takes current, not result, so it keeps what earlier resize calls left there.
  if (mode & LM_COMMIT) floating = current;
  return result;
}

void CKTDockWindowSizes::SetDockedSize(KTDockPlace place, SIZE size) {
  current = size;
  switch (place) {
    case KTDockPlace::TopBottom:
      topBottom = size;
      break;
    case KTDockPlace::LeftRight:
      leftRight = size;
      break;
    case KTDockPlace::Floating:
      floating = size;
      break;
  }
}

void CKTDockWindowSizes::RestoreDockedSize(KTDockPlace place) {
  if (place == KTDockPlace::TopBottom) current.cx = topBottom.cx;
  if (place == KTDockPlace::LeftRight) current.cy = leftRight.cy;
  expanded = FALSE;
}

int CKTDockWindowSizes::DockedLength(KTDockPlace place) const {
  if (place == KTDockPlace::TopBottom) return topBottom.cx;
  if (place == KTDockPlace::LeftRight) return leftRight.cy;
  return floating.cx;
}

int CKTDockWindowSizes::CurrentLength(KTDockPlace place) const {
  return place == KTDockPlace::LeftRight ? current.cy : current.cx;
}

int CKTDockWindowSizes::Contract(KTDockPlace place, int captionSize) {
  expanded = FALSE;
  // With a docked width of 200 and a caption of 16, current.cx becomes 16 and 184 is returned;
  // topBottom keeps its 200.
  if (place == KTDockPlace::TopBottom) current.cx = captionSize;
  if (place == KTDockPlace::LeftRight) current.cy = captionSize;
  return DockedLength(place) - captionSize;
}

void CKTDockWindowSizes::Expand(KTDockPlace place, int length) {
  if (place == KTDockPlace::LeftRight)
    current.cy = length;
  else
    current.cx = length;
  expanded = TRUE;
}

std::array<BYTE, kBarPositionBytes> EncodeBarPosition(const CKTDockWindowSizes& sizes, DWORD barStyleEx) {
  std::array<BYTE, kBarPositionBytes> record{};
  const LONG fields[11] = {sizes.leftRight.cx, sizes.leftRight.cy, sizes.topBottom.cx, sizes.topBottom.cy,
                           sizes.floating.cx,  sizes.floating.cy,  sizes.current.cx,   sizes.current.cy,
                           sizes.aloneInRow,   sizes.expanded,     static_cast<LONG>(barStyleEx)};
  for (size_t i = 0; i < 11; ++i) PutLong(record.data() + 4 * i, fields[i]);
  return record;
}

BOOL DecodeBarPosition(const BYTE* data, UINT bytes, CKTDockWindowSizes* sizes) {
  if (!data || bytes != kBarPositionBytes || !sizes) return FALSE;
  // The offsets below follow the field order of EncodeBarPosition, so a field that moves must move
  // in both. Reading into a copy lets the size check come before the caller's sizes change.
  CKTDockWindowSizes read = *sizes;
  read.leftRight = SIZE{GetLong(data), GetLong(data + 4)};
  read.topBottom = SIZE{GetLong(data + 8), GetLong(data + 12)};
  read.floating = SIZE{GetLong(data + 16), GetLong(data + 20)};
  read.current = SIZE{GetLong(data + 24), GetLong(data + 28)};
  read.aloneInRow = GetLong(data + 32) != 0;
  read.expanded = GetLong(data + 36) != 0;
  for (SIZE s : {read.leftRight, read.topBottom, read.floating, read.current})
    if (!Plausible(s)) return FALSE;
  *sizes = read;
  return TRUE;
}
