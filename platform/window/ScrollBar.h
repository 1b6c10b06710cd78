// The standard scroll bars of a window (WS_HSCROLL, WS_VSCROLL): their ranges
// and positions with the documented clamping, their place in the non-client
// area, and the tracking loop that turns clicks into WM_HSCROLL/WM_VSCROLL.
#pragma once

#include "platform/window/Window.h"

constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;
constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
constexpr UINT ESB_ENABLE_BOTH = 0x0000;
constexpr UINT ESB_DISABLE_LTUP = 0x0001;
constexpr UINT ESB_DISABLE_RTDN = 0x0002;
constexpr UINT ESB_DISABLE_BOTH = 0x0003;
// WM_HSCROLL / WM_VSCROLL codes.
constexpr WORD SB_LINEUP = 0;
constexpr WORD SB_LINELEFT = 0;
constexpr WORD SB_LINEDOWN = 1;
constexpr WORD SB_LINERIGHT = 1;
constexpr WORD SB_PAGEUP = 2;
constexpr WORD SB_PAGELEFT = 2;
constexpr WORD SB_PAGEDOWN = 3;
constexpr WORD SB_PAGERIGHT = 3;
constexpr WORD SB_THUMBPOSITION = 4;
constexpr WORD SB_THUMBTRACK = 5;
constexpr WORD SB_TOP = 6;
constexpr WORD SB_BOTTOM = 7;
constexpr WORD SB_LEFT = 6;
constexpr WORD SB_RIGHT = 7;
constexpr WORD SB_ENDSCROLL = 8;

struct SCROLLINFO {
  UINT cbSize = sizeof(SCROLLINFO);
  UINT fMask = 0;
  int nMin = 0;
  int nMax = 0;
  UINT nPage = 0;
  int nPos = 0;
  int nTrackPos = 0;
};

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows);
// Whether a window's standard bar (SB_HORZ, SB_VERT) is shown, not disabled,
// with more to scroll than its page.
bool ScrollBarScrolls(HWND hwnd, int bar);

// Where the parts of a bar lie, in window coordinates, for drawing and hit testing.
struct ScrollBarLayout {
  bool visible = false;
  bool enabled = true;
  UINT disabledArrows = 0;
  RECT bar;        // the whole bar
  RECT arrow1;     // up or left
  RECT arrow2;     // down or right
  RECT thumb;      // empty when the range does not scroll
  int pressedPart = 0;  // 1, 2: an arrow held down; 3: the thumb
};
ScrollBarLayout GetScrollBarLayout(HWND hwnd, int bar);
// Runs the loop of a click on a window's scroll bar (WM_NCLBUTTONDOWN with HTHSCROLL or HTVSCROLL).
void TrackWindowScrollBar(HWND hwnd, int bar, POINT screenPoint);
