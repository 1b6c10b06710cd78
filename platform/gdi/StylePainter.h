// The classic look in one place. Windows and controls hand every bevel, frame,
// glyph and face they show to these routines instead of drawing their own, so
// the look is decided here once (as a widget hands its look to its style).
// DrawEdge, DrawFrameControl, DrawFocusRect and DrawDragRect are the API's
// names for the first of them.
#pragma once

#include <functional>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/ImageList.h"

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
  // The two arrow buttons of an up-down control over `r`, split across its
  // length: up and down, or left and right when `horizontal`. `pressed` is the
  // way of the button held down (1 up or right, -1 down or left, 0 none). Both
  // arrows have one size, that of the smaller half, so an odd height leaves
  // them alike.
  static void SpinButtons(HDC hdc, const RECT& r, bool horizontal, int pressed, bool enabled);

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

  // ---- Text ----------------------------------------------------------------------
  // Text as disabled controls show it: a highlight copy one pixel down and right
  // under grey text. The DC's text colour is left grey.
  static void EmbossedText(HDC hdc, const CString& text, const RECT& r, UINT format);
  // A shape as disabled images show it: the pixels `ink` marks in a cx x cy box at (x, y),
  // in the highlight colour one pixel down and right, then in the shadow colour.
  static void EmbossedShape(HDC hdc, int x, int y, int cx, int cy, const std::function<bool(int, int)>& ink);

  // ---- Buttons -------------------------------------------------------------------
  // Push button faces, combined as flags.
  static constexpr UINT kFaceNormal = 0;
  static constexpr UINT kFacePushed = 0x1;   // held down: a flat shadow frame
  static constexpr UINT kFaceChecked = 0x2;  // a push-like check box or radio button that is checked: sunken
  static constexpr UINT kFaceDefault = 0x4;  // the default button: a dark frame around the face
  static constexpr UINT kFaceFlat = 0x8;
  // The face of a push button in `r` (kFace flags); returns the rectangle inside
  // the default frame, where the caption and the focus frame are placed.
  static RECT PushButtonFace(HDC hdc, const RECT& r, UINT face);
  // The 12 x 12 classic radio circle with its top-left corner at (x, y).
  static void RadioButton(HDC hdc, int x, int y, bool checked, bool inactive);

  // ---- Menus ---------------------------------------------------------------------
  // A popup menu's background and raised frame over its client rectangle.
  static void MenuFrame(HDC hdc, const RECT& client);
  // The face of a pop-up menu inside its frame.
  static void MenuBackground(HDC hdc, const RECT& client);
  // The arrow at the right end of an item that opens a submenu.
  static void MenuSubmenuArrow(HDC hdc, const RECT& item, int arrowColumn, COLORREF color);
  // The etched line across a separator item.
  static void MenuSeparator(HDC hdc, const RECT& item);
  struct MenuItemLook {
    CString text;      // left of the tab
    CString shortcut;  // right of the tab
    bool selected = false;
    bool disabled = false;
    bool checked = false;
    bool radio = false;  // a dot rather than a tick
    bool submenu = false;
    int checkColumn = 18;  // the width of the mark column at the left
    int arrowColumn = 18;  // the width of the submenu arrow column at the right
  };
  // A text item of a popup menu, in the DC's selected font.
  static void MenuItem(HDC hdc, const RECT& item, const MenuItemLook& look);
  // The tick or dot of a checked menu item, centred in the mark column.
  static void MenuCheck(HDC hdc, const RECT& item, int checkColumn, bool radio, COLORREF color);
  // A menu bar item: raised when hot, sunken when pressed, its text embossed when disabled.
  static void MenuBarItem(HDC hdc, const RECT& item, const CString& text, bool hot, bool pressed,
                          bool disabled);

  // ---- Tabs ----------------------------------------------------------------------
  // The raised body under a row of tabs.
  static void TabBody(HDC hdc, const RECT& body);
  // One tab with its text; the selected one stands out and joins the body.
  static void Tab(HDC hdc, RECT tab, const CString& text, bool selected);

  // ---- Pieces of bars, headers and trees -----------------------------------------
  // The gripper of a bar: `ridges` raised ridges 3 pixels thick side by side, upright at the
  // left of `r` (vertical) or lying along its top.
  static void Gripper(HDC hdc, const RECT& r, bool vertical, int ridges = 1);
  // The border lines of a bar on the sides given as BF_LEFT, BF_TOP, BF_RIGHT, BF_BOTTOM: a
  // shadow line on each, and with `raised` a highlight line inside the left and top ones.
  static void BarBorder(HDC hdc, const RECT& r, UINT sides, bool raised);
  // A splitter bar across `r`: the face between a highlight and a shadow edge.
  static void Splitter(HDC hdc, const RECT& r);
  // The ">>" chevron of a bar that has more than it shows, centred in `r`; pointing down when vertical.
  static void Chevron(HDC hdc, const RECT& r, bool vertical, COLORREF color);
  // A header item's face: raised, or flat-framed while pressed.
  static void HeaderItem(HDC hdc, const RECT& r, bool pressed);
  // The tree expander box (9 x 9 is usual) with a minus when expanded, a plus when not.
  static void TreeExpander(HDC hdc, const RECT& box, bool expanded);

  // ---- Lists, headers and trackbars ------------------------------------------------
  // The width of a header's sort arrow.
  static constexpr int kHeaderSortArrowWidth = 9;
  // The sort arrow of a header item, centred in `r`: pointing up for an ascending sort.
  static void HeaderSortArrow(HDC hdc, const RECT& r, bool up);
  // The flat check box of a list item, 13 x 13 with its top-left corner at (x, y).
  static constexpr int kListCheckBoxSize = 13;
  static void ListCheckBox(HDC hdc, int x, int y, bool checked, bool disabled);
  // The sunken channel a trackbar's thumb slides in; `selection`, when not empty, is the
  // selected stretch drawn in the highlight colour inside it.
  static void TrackbarChannel(HDC hdc, const RECT& channel, const RECT& selection);
  // A trackbar's thumb filling `r`: a plain raised block, or pointed towards the tics on one
  // side (`pointing`: BF_BOTTOM, BF_TOP, BF_LEFT, BF_RIGHT, or 0 for none).
  static void TrackbarThumb(HDC hdc, const RECT& r, UINT pointing, bool pressed, bool disabled);
  // A tic mark of `length` pixels from (x, y), down when horizontal, right when vertical.
  static void TrackbarTic(HDC hdc, int x, int y, int length, bool vertical);

  // ---- Docking (StylePainterDocking.cpp) -----------------------------------------
  // The outline a bar's drag shows: a halftone band `thickness` pixels wide just
  // inside `r` (thin where the bar would dock, thick where it would float).
  static void DockDragOutline(HDC hdc, const RECT& r, int thickness);
  // The drop line over a dock bar: one white pixel wide, `inset` pixels inside `r`.
  static void DockDropLine(HDC hdc, const RECT& r, int inset);

  // ---- The docking-bar toolkit's looks (StylePainterToolkit.cpp) -----------------
  // The soft shadow along the right and bottom edges of `r`: the 4-pixel bands
  // there are darkened by 60, 45, 30 and 15 (times intensity / 100) from the
  // innermost row outwards; the top 4 pixels of the right band and the left 4
  // of the bottom band are left alone.
  static void ShadowEdges(HDC hdc, const RECT& r, int intensity);
  // A checkerboard of single pixels, `even` where x + y is even (from the DC's
  // origin) and `odd` elsewhere.
  static void Checkerboard(HDC hdc, const RECT& r, COLORREF even, COLORREF odd);

  // ---- Status bar (StylePainterTrees.cpp) ------------------------------------------
  // The size grip in the bottom-right corner of `r`: diagonal ridges, light above shadow.
  static void SizeGrip(HDC hdc, const RECT& r);

  // ---- Tree rows and tab items (StylePainterTrees.cpp) ----------------------------
  // A dotted tree line from (x, y), `length` pixels down (vertical) or to the right; the dots
  // sit on even client coordinates, so the pieces of neighbouring rows join up.
  static void TreeDottedLine(HDC hdc, int x, int y, int length, bool vertical, COLORREF color);
  // How a tree label is highlighted.
  static constexpr int kTreeLabelPlain = 0;
  static constexpr int kTreeLabelSelected = 1;  // the selection in a focused tree, or the drop target
  static constexpr int kTreeLabelInactive = 2;  // the selection kept while the tree has no focus
  struct TreeLabelLook {
    CString text;
    HFONT font = nullptr;
    int highlight = kTreeLabelPlain;
    bool focus = false;  // the caret of a focused tree: a focus frame around the label
    bool enabled = true;
    COLORREF textColor = 0;
  };
  // A tree item's label in `r`: its background, text 2 pixels in, and the focus frame.
  static void TreeLabel(HDC hdc, const RECT& r, const TreeLabelLook& look);
  struct TabItemLook {
    CString text;
    HFONT font = nullptr;
    HIMAGELIST images = nullptr;  // with `image` >= 0: drawn left of the text
    int image = -1;
    bool selected = false;
    bool focus = false;   // the focused tab of a focused control: a focus frame inside it
    bool bottom = false;    // tabs below the page: the open side is at the top
    bool vertical = false;  // tabs beside the page, their text turned: left of it, or right with `bottom`
  };
  // One tab of a tab control in `r`; the selected tab is drawn 2 pixels larger and joins the page.
  static void TabItem(HDC hdc, RECT r, const TabItemLook& look);

  // ---- Toolbars (StylePainterToolbar.cpp) ----------------------------------------
  struct ToolbarButtonLook {
    bool flat = false;
    bool hot = false;
    bool pressed = false;
    bool checked = false;
    bool indeterminate = false;
    bool disabled = false;
  };
  // A toolbar button's face in `r`: raised when not flat, in the flat look raised only when hot;
  // sunken while pressed or checked, a checked one that is not hot on a dithered face.
  static void ToolbarButtonFace(HDC hdc, const RECT& r, const ToolbarButtonLook& look);
  // The arrow part of a drop-down button, with the small arrow centred in it.
  static void ToolbarDropArrow(HDC hdc, const RECT& r, const ToolbarButtonLook& look);
  // A separator's etched line, upright in the middle of `r` (flat toolbars).
  static void ToolbarSeparator(HDC hdc, const RECT& r);
  // The divider along the top of a toolbar: a shadow line over a highlight line.
  static void ToolbarDivider(HDC hdc, const RECT& r);
};
