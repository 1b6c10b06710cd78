// The keyboard for the windows that scroll, as the wheel is in Wheel.h: the
// arrows move a line, Page Up and Page Down a page, Home and End to the top
// and the bottom, Ctrl+Home and Ctrl+End to the start and the end of both
// bars. The keys become the scroll requests (WM_VSCROLL, WM_HSCROLL) the
// bars' own arrows and trough send, so a window that scrolls by its bars
// scrolls by the keys without code of its own.
#pragma once

#include <vector>

#include "platform/window/Window.h"

// One scroll request: the bar (SB_HORZ, SB_VERT) and the code (SB_LINEUP ...).
struct ScrollKeyRequest {
  int bar = 0;
  WORD code = 0;
  bool operator==(const ScrollKeyRequest& o) const { return bar == o.bar && code == o.code; }
};

// The requests of a key on a window whose bars scroll so (vertical,
// horizontal), with or without Ctrl: none when the key is not a scrolling
// key, or asks of a bar that does not scroll. Home, End, Page Up and Page
// Down turn the horizontal bar when only that one scrolls; Shift and Alt
// make no scrolling key.
std::vector<ScrollKeyRequest> ScrollKeyRequests(UINT vk, bool ctrl, bool shift, bool alt, bool vertical,
                                                bool horizontal);

// Sends a window the requests of a key pressed now (the modifiers as they are
// held), each followed by SB_ENDSCROLL. False when the key asks nothing of
// its bars, so that the caller handles it otherwise (or passes it on).
bool ScrollByKey(HWND hwnd, UINT vk);
