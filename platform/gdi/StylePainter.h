// The classic look in one place. Windows and controls hand every bevel, frame,
// glyph and face they show to these routines instead of drawing their own, so
// the look is decided here once (as a widget hands its look to its style).
// DrawEdge, DrawFrameControl, DrawFocusRect and DrawDragRect are the API's
// names for the first of them.
#pragma once

#include "platform/gdi/Gdi.h"

class StylePainter {
 public:
  // ---- Edges, frames and feedback ----------------------------------------------
  // The 3D edges of DrawEdge (BDR_*, EDGE_* with BF_* flags).
  static BOOL Edge(HDC hdc, RECT* rect, UINT edge, UINT flags);
  // `width` nested one-pixel frames of one colour.
  static void SolidFrame(HDC hdc, RECT r, int width, COLORREF color);
  // The dotted focus frame: every other pixel inverted, so drawing it twice removes it.
  static BOOL FocusRect(HDC hdc, const RECT& rect);
  // The inverted frames of a drag; only where the old and new frames differ when one brush serves both.
  static void DragRect(HDC hdc, const RECT* rect, SIZE size, const RECT* last, SIZE sizeLast, HBRUSH brush,
                       HBRUSH brushLast);
  // The frame controls of DrawFrameControl (DFC_BUTTON, DFC_CAPTION, DFC_SCROLL).
  static BOOL FrameControl(HDC hdc, RECT* rect, UINT type, UINT state);

  // ---- Window frame and caption -------------------------------------------------
  // The border the window styles ask for (thick, dialog or thin frame), moving `r` inside it.
  static void WindowBorder(HDC hdc, RECT* r, DWORD style, DWORD exStyle);
  // The caption bar across the top of `r` with the title and, with `closeBox`, the close button;
  // moves r.top below it. `toolWindow` gives the small caption of tool windows.
  static void Caption(HDC hdc, RECT* r, const CString& title, bool active, bool toolWindow, bool closeBox);
  // The client edges of WS_EX_CLIENTEDGE and WS_EX_STATICEDGE, moving `r` inside them.
  static void ClientEdges(HDC hdc, RECT* r, DWORD exStyle);

  // ---- Scroll bars --------------------------------------------------------------
  // One look for the scroll bars of windows and for scroll bar controls.
  enum ScrollPart { kScrollNone, kScrollArrow1, kScrollArrow2, kScrollPage1, kScrollPage2, kScrollThumb };
  struct ScrollBarLook {
    bool vertical = false;
    RECT arrow1{};  // up or left
    RECT arrow2{};  // down or right
    RECT track{};   // between the arrows
    RECT page1{};   // the track before the thumb
    RECT page2{};   // the track after the thumb
    RECT thumb{};   // empty when the range does not scroll
    bool arrow1Inactive = false;
    bool arrow2Inactive = false;
    ScrollPart pressed = kScrollNone;  // the part held down under the pointer
  };
  static void ScrollBar(HDC hdc, const ScrollBarLook& look);
  // The square where a horizontal and a vertical scroll bar meet.
  static void ScrollBarCorner(HDC hdc, const RECT& r);
};
