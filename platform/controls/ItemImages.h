// What the list view and the tree view share about item images: the state
// image index kept in bits 12..15 of an item's state, and the image index
// that asks the parent for the image.
#pragma once

#include "platform/base/Types.h"

constexpr UINT INDEXTOSTATEIMAGEMASK(UINT i) { return i << 12; }
constexpr int I_IMAGECALLBACK = -1;
