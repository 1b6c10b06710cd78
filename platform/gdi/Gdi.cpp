/*
 * Carries out GDI drawing calls in software on 32-bit QImages. Handles are numbers looked up in
 * two tables, one for drawing objects and one for DCs, and a DC draws on its selected bitmap, on a
 * private desktop picture, or on the surface kept for its window. A drawing call typically finds
 * its DC, turns logical into device coordinates, cuts the shape to the DC's effective clip, and
 * then writes pixels directly or goes through a QPainter cached in the DC. Code that touches
 * pixels directly has to end that painter first. Window surfaces hold the frame and the client
 * area together, and ComposeWindow stacks them with their children into one picture.
 */
#include "platform/gdi/Gdi.h"

#include <QPainterPath>
#include <QPolygon>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemTables.h"
#include "platform/window/ScrollBar.h"
#include "platform/window/WindowHost.h"

namespace gdi {

namespace {

// Guards the object, DC and surface maps and the two handle counters. Lookups release it before
// they return, so the pointers they hand out are used without the lock and stay valid only as long
// as the entry does.
std::recursive_mutex g_mutex;
// The table shares ownership of its objects with the DCs that have them selected; removing an
// entry ends the handle but not necessarily the object.
std::unordered_map<std::uintptr_t, ObjectPtr> g_objects;
std::unordered_map<std::uintptr_t, std::unique_ptr<Dc>> g_dcs;
// A node-based map, so the address of a surface does not move when other windows gain or lose
// theirs. A resize replaces the image at the same address, which is why cached painters also
// remember the size they were made for.
std::map<HWND, QImage> g_surfaces;
// Counters only go up, so a deleted handle's value is not handed out again. They start far above
// the small numbers that LookupBrush reads as system colour brushes, and never produce 0, the null
// handle.
std::uintptr_t g_nextObject = 0x100000;
std::uintptr_t g_nextDc = 0x200000;
// Indexed by the stock object constants. The slot after DEFAULT_GUI_FONT holds the default bitmap
// of memory DCs, which GetStockObject does not give out.
ObjectPtr g_stock[20];
// Indexed by system colour number; a brush here stores that number and has its colour resolved at
// the time of use.
ObjectPtr g_sysBrushes[kSysColorCount];

// Enters an object in the table under a new handle. The table's reference keeps it alive until
// DeleteObject erases the entry.
HGDIOBJ Register(ObjectPtr o) {
  std::lock_guard lock(g_mutex);
  auto h = g_nextObject;
  g_nextObject += 4;
  g_objects[h] = std::move(o);
  return reinterpret_cast<HGDIOBJ>(h);
}

// Finds the handle of an object by searching the whole table, since objects do not store their
// own. The cost grows with the number of live objects. Returns null for an object that was never
// registered, such as the temporary brush in Rectangle.
HGDIOBJ HandleOf(const ObjectPtr& o) {
  if (!o) return nullptr;
  std::lock_guard lock(g_mutex);
  for (auto& [h, p] : g_objects)
    if (p == o) return reinterpret_cast<HGDIOBJ>(h);
  return nullptr;
}

// The stock flag makes DeleteObject refuse the object, so callers may pass stock handles to it
// without harm to other users.
ObjectPtr MakeStock(Kind kind) {
  auto o = std::make_shared<Object>();
  o->kind = kind;
  o->stock = true;
  return o;
}

// Builds the shared objects on first use and does nothing on later calls. Functions that read
// g_stock or g_sysBrushes call it first, directly or through DefaultBitmap or NewDc, as the slots
// are null before that.
void InitStock() {
  static bool done = false;
  if (done) return;
  done = true;
  auto brush = [](UINT style, COLORREF c) {
    auto o = MakeStock(Kind::Brush);
    o->brushStyle = style;
    o->color = c;
    return o;
  };
  auto pen = [](int style, COLORREF c) {
    auto o = MakeStock(Kind::Pen);
    o->penStyle = style;
    o->color = c;
    return o;
  };
  auto font = [](LONG height, const char* face) {
    auto o = MakeStock(Kind::Font);
    // A negative height follows the GDI convention of giving the character height rather than the
    // cell height.
    o->logFont.lfHeight = height;
    o->logFont.lfWeight = FW_NORMAL;
    std::strncpy(o->logFont.lfFaceName, face, LF_FACESIZE - 1);
    return o;
  };
  g_stock[WHITE_BRUSH] = brush(BS_SOLID, RGB(255, 255, 255));
  g_stock[LTGRAY_BRUSH] = brush(BS_SOLID, RGB(192, 192, 192));
  g_stock[GRAY_BRUSH] = brush(BS_SOLID, RGB(128, 128, 128));
  g_stock[DKGRAY_BRUSH] = brush(BS_SOLID, RGB(64, 64, 64));
  g_stock[BLACK_BRUSH] = brush(BS_SOLID, RGB(0, 0, 0));
  g_stock[NULL_BRUSH] = brush(BS_NULL, 0);
  g_stock[WHITE_PEN] = pen(PS_SOLID, RGB(255, 255, 255));
  g_stock[BLACK_PEN] = pen(PS_SOLID, RGB(0, 0, 0));
  g_stock[NULL_PEN] = pen(PS_NULL, 0);
  g_stock[OEM_FIXED_FONT] = font(-12, "Courier New");
  g_stock[ANSI_FIXED_FONT] = font(-12, "Courier New");
  g_stock[ANSI_VAR_FONT] = font(-11, "MS Sans Serif");
  g_stock[SYSTEM_FONT] = font(-13, "MS Sans Serif");
  g_stock[DEFAULT_GUI_FONT] = font(-11, "MS Sans Serif");
  auto bitmap = MakeStock(Kind::Bitmap);
  bitmap->image = QImage(1, 1, QImage::Format_RGB32);
  bitmap->image.fill(0xFF000000u);
  bitmap->mono = true;
  g_stock[1 + DEFAULT_GUI_FONT] = bitmap;  // the 1 x 1 monochrome bitmap of new memory DCs
  // Registering gives the objects handles, without which HandleOf could not report them as the
  // previous selection. Some stock numbers have no object here, so empty slots are skipped.
  for (auto& s : g_stock)
    if (s) Register(s);
  for (int i = 0; i < kSysColorCount; ++i) {
    // The colour 0 is a placeholder: with sysColor set to an index of 0 or more, the fill code
    // asks SysColor for the colour and so follows later changes to it.
    g_sysBrushes[i] = brush(BS_SOLID, 0);
    g_sysBrushes[i]->sysColor = i;
    Register(g_sysBrushes[i]);
  }
}

// All new memory DCs start with this one bitmap, so SelectObject exempts it from the rule that a
// bitmap belongs to one DC at a time.
ObjectPtr DefaultBitmap() {
  InitStock();
  return g_stock[1 + DEFAULT_GUI_FONT];
}

// A BeginPaint and EndPaint pair with nothing between them still has work to do: BeginPaint takes
// the pending update, sends the frame and background messages it calls for, and EndPaint releases
// the DC.
void DefaultPaint(HWND hwnd) {
  PAINTSTRUCT ps;
  BeginPaint(hwnd, &ps);
  EndPaint(hwnd, &ps);
}

// Fills the client area with the class brush. The class value may be a real handle or a system
// colour number plus one; FillRect accepts both. The result 1 tells BeginPaint that the background
// is done, and 0, given when there is no brush or DC, tells it that the background still needs
// erasing.
LRESULT DefaultErase(HWND hwnd, HDC hdc) {
  HBRUSH brush = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(GetClassLong(hwnd, GCL_HBRBACKGROUND)));
  if (!brush || !hdc) return 0;
  RECT r;
  GetClientRect(hwnd, &r);
  FillRect(hdc, &r, brush);
  return 1;
}

// Draws nested one-pixel frames, moving inwards. With width 2 and a 100 x 50 rectangle at the
// origin it frames (0, 0, 100, 50) and then (1, 1, 99, 49). The rectangle is a copy, so callers
// shrink their own afterwards. The DC's background colour is left changed.
void FrameSolid(HDC hdc, RECT r, int width, COLORREF c) {
  for (int i = 0; i < width; ++i) {
    Draw3dRect(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, c, c);
    InflateRect(&r, -1, -1);
  }
}

// Draws the visible bars in window coordinates from the layouts the scroll bar code reports. For
// each bar it lays the dithered track first, then the two arrow buttons and the thumb; the corner
// between two visible bars comes last.
void PaintScrollBars(HWND hwnd, HDC hdc) {
  ScrollBarLayout bars[2] = {GetScrollBarLayout(hwnd, SB_HORZ), GetScrollBarLayout(hwnd, SB_VERT)};
  for (int i = 0; i < 2; ++i) {
    const ScrollBarLayout& l = bars[i];
    if (!l.visible) continue;
    const bool vert = i == SB_VERT;
    // The track: the classic dither of highlight and face.
    const WORD dither[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    // Rows of a one-bit bitmap are padded to 16 bits, so an 8-pixel row takes two bytes and the
    // second is only filler.
    BYTE rows[16];
    for (int k = 0; k < 8; ++k) {
      rows[2 * k] = static_cast<BYTE>(dither[k]);
      rows[2 * k + 1] = 0;
    }
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH brush = CreatePatternBrush(pattern);
    // A monochrome pattern has no colours of its own: 0 bits take the DC's text colour and 1 bits
    // its background colour. Both are put back after the fill.
    const COLORREF oldText = SetTextColor(hdc, GetSysColor(COLOR_3DFACE));
    const COLORREF oldBk = SetBkColor(hdc, GetSysColor(COLOR_3DHILIGHT));
    // The track runs between the two arrow buttons, so the bar's rectangle is trimmed along its
    // long side only.
    RECT track = l.bar;
    if (vert) {
      track.top = l.arrow1.bottom;
      track.bottom = l.arrow2.top;
    } else {
      track.left = l.arrow1.right;
      track.right = l.arrow2.left;
    }
    FillRect(hdc, &track, brush);
    SetTextColor(hdc, oldText);
    SetBkColor(hdc, oldBk);
    // FillRect takes the brush by handle without selecting it, so nothing holds it and the
    // deletion succeeds.
    DeleteObject(brush);
    DeleteObject(pattern);
    const UINT off = l.enabled ? 0 : DFCS_INACTIVE;
    RECT a1 = l.arrow1, a2 = l.arrow2;
    // An arrow is drawn inactive when the whole bar is disabled or when its own disable bit is
    // set, so one end can be grey while the other still works. Part 1 is the first arrow and part
    // 2 the second.
    DrawFrameControl(hdc, &a1, DFC_SCROLL,
                     (vert ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | ((l.disabledArrows & ESB_DISABLE_LTUP) ? DFCS_INACTIVE : off) |
                         (l.pressedPart == 1 ? DFCS_PUSHED | DFCS_FLAT : 0));
    DrawFrameControl(hdc, &a2, DFC_SCROLL,
                     (vert ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | ((l.disabledArrows & ESB_DISABLE_RTDN) ? DFCS_INACTIVE : off) |
                         (l.pressedPart == 2 ? DFCS_PUSHED | DFCS_FLAT : 0));
    // An empty thumb rectangle means there is no thumb to show, and the track is left plain.
    if (!IsRectEmpty(&l.thumb)) {
      RECT t = l.thumb;
      DrawEdge(hdc, &t, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    }
  }
  // With both bars showing, neither covers the square where they meet. Its columns come from the
  // vertical bar and its rows from the horizontal one.
  if (bars[0].visible && bars[1].visible) {
    RECT corner{bars[1].bar.left, bars[0].bar.top, bars[1].bar.right, bars[0].bar.bottom};
    FillSolidRect(hdc, &corner, GetSysColor(COLOR_3DFACE));
  }
}

void DefaultNonClient(HWND hwnd);

// WM_PRINTCLIENT: what the window last painted, from its surface.
void DefaultPrintClient(HWND hwnd, HDC hdc, LPARAM) {
  // The surface pointer only serves to check that the window has one; the copy itself goes through
  // a client DC. Drawing at (0, 0) lands in the right place because DefaultPrint has already moved
  // the viewport origin to the client corner.
  QImage* s = WindowSurface(hwnd);
  Dc* dc = LookupDc(hdc);
  if (!s || !dc) return;
  RECT c = GetClientOffsetRect(hwnd);
  HDC src = GetDC(hwnd);
  BitBlt(hdc, 0, 0, c.right - c.left, c.bottom - c.top, src, 0, 0, SRCCOPY);
  ReleaseDC(hwnd, src);
}

// WM_PRINT: the parts the flags ask for, drawn into the DC in window coordinates.
void DefaultPrint(HWND hwnd, HDC hdc, LPARAM flags) {
  if ((flags & PRF_CHECKVISIBLE) && !IsWindowVisible(hwnd)) return;
  Dc* dc = LookupDc(hdc);
  if (!dc) return;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  RECT c = GetClientOffsetRect(hwnd);
  if (flags & PRF_NONCLIENT) {
    // The window first redraws its frame onto its own surface, where 1 stands for the whole
    // window. The copy that follows takes the entire surface, client area included, so it must
    // come before the client parts are printed over it.
    SendMessage(hwnd, WM_NCPAINT, 1, 0);
    HDC src = GetWindowDC(hwnd);
    BitBlt(hdc, 0, 0, wr.right - wr.left, wr.bottom - wr.top, src, 0, 0, SRCCOPY);
    ReleaseDC(hwnd, src);
  }
  POINT old;
  // From here on, (0, 0) is the client corner, as the erase and client handlers expect. The old
  // origin is kept and set again at the end.
  OffsetViewportOrgEx(hdc, c.left, c.top, &old);
  if (flags & PRF_ERASEBKGND) SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
  if (flags & PRF_CLIENT) SendMessage(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(hdc), flags);
  if (flags & PRF_CHILDREN) {
    std::vector<HWND> kids;
    // GetWindow lists children from the top of the z-order down. They are printed in reverse so
    // that upper siblings cover lower ones.
    for (HWND k = GetWindow(hwnd, GW_CHILD); k; k = GetWindow(k, GW_HWNDNEXT)) kids.push_back(k);
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
      if (!IsWindowVisible(*it)) continue;
      RECT kr;
      GetWindowRect(*it, &kr);
      POINT inner;
      // The viewport already includes the client offset, so that offset is taken off again. With
      // the parent at 100, a client offset of 4 and a child at 124, the shift is 20, and 4 + 20
      // puts the child 24 pixels from the parent's edge.
      OffsetViewportOrgEx(hdc, kr.left - wr.left - c.left, kr.top - wr.top - c.top, &inner);
      SendMessage(*it, WM_PRINT, reinterpret_cast<WPARAM>(hdc), flags);
      // Going back to the parent's client origin after a child keeps the offsets of successive
      // siblings from adding up.
      SetViewportOrgEx(hdc, inner.x, inner.y, nullptr);
    }
  }
  SetViewportOrgEx(hdc, old.x, old.y, nullptr);
}

// Paints the frame from the outside in. The rectangle r shrinks past every layer drawn, so border,
// caption and inner edges have to stay in this order. Windows for which IsDecoratedTopLevel holds,
// and windows with no insets at all, get nothing drawn here.
void DefaultNonClient(HWND hwnd) {
  if (IsDecoratedTopLevel(hwnd)) return;
  DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  DWORD ex = static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE));
  RECT ins = NonClientInsets(style, ex, false);
  if (ins.left == 0 && ins.top == 0 && ins.right == 0 && ins.bottom == 0) return;
  HDC hdc = GetWindowDC(hwnd);
  RECT wr;
  GetWindowRect(hwnd, &wr);
  RECT r{0, 0, wr.right - wr.left, wr.bottom - wr.top};
  // A sizing frame is 4 pixels thick, 2 from the raised edge and 2 of border colour; a dialog
  // frame is 2 + 1 and a plain border 1. BF_ADJUST shrinks r by the edge and InflateRect by the
  // rest.
  if (style & WS_THICKFRAME) {
    DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    FrameSolid(hdc, r, 2, GetSysColor(COLOR_ACTIVEBORDER));
    InflateRect(&r, -2, -2);
  } else if ((style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME)) {
    DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    FrameSolid(hdc, r, 1, GetSysColor(COLOR_3DFACE));
    InflateRect(&r, -1, -1);
  } else if (style & WS_BORDER) {
    FrameSolid(hdc, r, 1, GetSysColor(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be present. Testing
  // for a non-zero result would give captions to windows that merely have a border.
  if ((style & WS_CAPTION) == WS_CAPTION) {
    // The height includes a one-pixel face-coloured line at the bottom: 18 means 17 rows of
    // caption and 1 of line.
    int h = (ex & WS_EX_TOOLWINDOW) ? 15 : 18;
    // A caption looks active when the window's root ancestor is the active window, so captioned
    // child windows follow their top-level parent.
    bool active = GetActiveWindow() == GetAncestor(hwnd, GA_ROOT);
    RECT cap{r.left, r.top, r.right, r.top + h - 1};
    FillSolidRect(hdc, &cap, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    RECT line{r.left, r.top + h - 1, r.right, r.top + h};
    FillSolidRect(hdc, &line, GetSysColor(COLOR_3DFACE));
    LOGFONT lf{};
    lf.lfHeight = -11;
    lf.lfWeight = FW_BOLD;
    std::strcpy(lf.lfFaceName, "Tahoma");
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(hdc, font);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    RECT text = cap;
    text.left += 3;
    // Room for the close button is kept free when there is a system menu, so a long title ends in
    // an ellipsis before it.
    text.right -= (style & WS_SYSMENU) ? h + 2 : 2;
    CString title = GetWindowTextString(hwnd);
    DrawText(hdc, title, title.GetLength(), &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    // The font must leave the DC before DeleteObject, which refuses objects that are still
    // selected.
    SelectObject(hdc, old);
    DeleteObject(font);
    if (style & WS_SYSMENU) {
      // For a height of 18 the button comes out 15 pixels wide and 13 high, with 2 pixels of
      // caption around it at the top, right and bottom.
      RECT button{cap.right - h + 1, cap.top + 2, cap.right - 2, cap.bottom - 2};
      DrawFrameControl(hdc, &button, DFC_CAPTION, DFCS_CAPTIONCLOSE | (active ? 0 : DFCS_INACTIVE));
    }
    r.top += h;
  }
  // Inner edges go around what the frame and caption left over; the client edge takes 2 pixels and
  // the static edge 1.
  if (ex & WS_EX_CLIENTEDGE) DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if (ex & WS_EX_STATICEDGE) DrawEdge(hdc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  PaintScrollBars(hwnd, hdc);
  ReleaseDC(hwnd, hdc);
}

}  // namespace
}  // namespace gdi

// Hands the drawing functions above to the window code as its defaults. NewDc and BeginPaint both
// call this, so the defaults are in place by the first use of a DC; repeated calls return at once.
void InstallDefaultPainters() {
  static bool done = false;
  if (done) return;
  done = true;
  using namespace gdi;
  DefaultPainters p;
  p.paint = DefaultPaint;
  p.eraseBackground = DefaultErase;
  p.paintNonClient = DefaultNonClient;
  p.print = DefaultPrint;
  p.printClient = DefaultPrintClient;
  SetDefaultPainters(p);
}

namespace gdi {
namespace {

// Takes ownership of a partly filled DC, gives it the default pen, brush and font, and registers
// it. The selected counts raised here are lowered again by Deselect when the DC goes away.
HDC NewDc(std::unique_ptr<Dc> dc) {
  InitStock();
  InstallDefaultPainters();
  dc->s.pen = g_stock[BLACK_PEN];
  dc->s.brush = g_stock[WHITE_BRUSH];
  dc->s.font = g_stock[SYSTEM_FONT];
  dc->s.pen->selected++;
  dc->s.brush->selected++;
  dc->s.font->selected++;
  // Only memory DCs carry a bitmap. Other DCs leave the slot null, as Target finds their image
  // elsewhere.
  if (dc->type == Dc::kMemory) {
    dc->s.bitmap = DefaultBitmap();
    dc->s.bitmap->selected++;
  }
  std::lock_guard lock(g_mutex);
  auto h = g_nextDc;
  g_nextDc += 4;
  g_dcs[h] = std::move(dc);
  return reinterpret_cast<HDC>(h);
}

// Lowers the selection count of the objects a state holds. DeleteObject relies on these counts, so
// a state has to be passed here exactly once when it is dropped.
void Deselect(State& s) {
  for (auto* o : {&s.pen, &s.brush, &s.font, &s.bitmap})
    if (*o) (*o)->selected--;
}

// The counterpart of Deselect, for a state that has been copied: the copy holds the same objects
// and must be counted too.
void Reselect(State& s) {
  for (auto* o : {&s.pen, &s.brush, &s.font, &s.bitmap})
    if (*o) (*o)->selected++;
}

// Tells the window host that a surface has new content. DCs without a window, and the desktop
// picture, have nothing on screen to refresh.
void Touch(Dc& dc) {
  if (dc.hwnd && dc.type != Dc::kDesktop)
    if (auto* host = GetWindowHost()) host->SurfaceChanged(dc.hwnd);
}

// Regions as lists of non-overlapping rectangles.
std::vector<RECT> Subtract(const std::vector<RECT>& a, const RECT& b) {
  // A rectangle that meets b breaks into up to four pieces: full-width strips above and below, and
  // shorter ones left and right. Taking (2, 3, 5, 6) from (0, 0, 10, 10) leaves (0, 0, 10, 3), (0,
  // 6, 10, 10), (0, 3, 2, 6) and (5, 3, 10, 6). The side pieces span only the shared rows, so the
  // pieces do not overlap.
  std::vector<RECT> out;
  for (const RECT& r : a) {
    RECT i;
    if (!IntersectRect(&i, &r, &b)) {
      out.push_back(r);
      continue;
    }
    if (r.top < i.top) out.push_back(RECT{r.left, r.top, r.right, i.top});
    if (i.bottom < r.bottom) out.push_back(RECT{r.left, i.bottom, r.right, r.bottom});
    if (r.left < i.left) out.push_back(RECT{r.left, i.top, i.left, i.bottom});
    if (i.right < r.right) out.push_back(RECT{i.right, i.top, r.right, i.bottom});
  }
  return out;
}

// Removes the rectangles of b one after the other from what is left so far. An empty b returns a
// unchanged.
std::vector<RECT> Subtract(const std::vector<RECT>& a, const std::vector<RECT>& b) {
  std::vector<RECT> out = a;
  for (const RECT& r : b) out = Subtract(out, r);
  return out;
}

// Meets every rectangle of a with every one of b. When neither list overlaps itself, the result
// does not either, though it can hold as many entries as the product of both sizes.
std::vector<RECT> Intersect(const std::vector<RECT>& a, const std::vector<RECT>& b) {
  std::vector<RECT> out;
  for (const RECT& x : a)
    for (const RECT& y : b) {
      RECT i;
      if (IntersectRect(&i, &x, &y)) out.push_back(i);
    }
  return out;
}

// Adds only the parts of b that lie outside a, which keeps the result free of overlaps. Code that
// inverts pixels depends on that, as a pixel covered twice would change back.
std::vector<RECT> Union(const std::vector<RECT>& a, const std::vector<RECT>& b) {
  std::vector<RECT> out = a;
  for (const RECT& r : Subtract(b, a)) out.push_back(r);
  return out;
}

// The box starts empty and UnionRect ignores empty rectangles, so the first real one sets it. An
// empty list gives the zero rectangle.
RECT Box(const std::vector<RECT>& rects) {
  RECT box{};
  for (const RECT& r : rects) UnionRect(&box, &box, &r);
  return box;
}

// Judges by the number of rectangles, not by the shape: an area that happens to be stored as two
// touching pieces counts as complex.
int Complexity(const std::vector<RECT>& rects) {
  return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Combines pen and destination colours bit by bit. The inverting modes also set bits above the 24
// colour bits, so callers mask the result with 0xFFFFFF. R2_COPYPEN has no case and ends at the
// final return, which gives the pen colour.
unsigned Rop2(int rop2, unsigned p, unsigned d) {
  switch (rop2) {
    case R2_BLACK: return 0;
    case R2_NOTMERGEPEN: return ~(p | d);
    case R2_MASKNOTPEN: return ~p & d;
    case R2_NOTCOPYPEN: return ~p;
    case R2_MASKPENNOT: return p & ~d;
    case R2_NOT: return ~d;
    case R2_XORPEN: return p ^ d;
    case R2_NOTMASKPEN: return ~(p & d);
    case R2_MASKPEN: return p & d;
    case R2_NOTXORPEN: return ~(p ^ d);
    case R2_NOP: return d;
    case R2_MERGENOTPEN: return ~p | d;
    case R2_MERGEPENNOT: return p | ~d;
    case R2_MERGEPEN: return p | d;
    case R2_WHITE: return 0xFFFFFF;
  }
  return p;
}

// Gives a writable row while avoiding scanLine(), which may detach the image from data it shares.
// The images used here hold one 32-bit word per pixel, so a row can be indexed by x.
inline unsigned* Row(QImage* img, int y) { return reinterpret_cast<unsigned*>(const_cast<uchar*>(img->constScanLine(y))); }

// Right and bottom edges are outside, as PtInRect defines it. The clip is already cut to the
// image, so a pixel that passes is also within its memory.
bool InClip(Dc& dc, int x, int y) {
  POINT p{x, y};
  for (const RECT& r : EffectiveClip(dc))
    if (PtInRect(&r, p)) return true;
  return false;
}

// Writes one pixel with the DC's drawing mode. The clip test comes first and doubles as the bounds
// check for the row access.
void PlotRop2(Dc& dc, QImage* img, int x, int y, unsigned rgb) {
  if (!InClip(dc, x, y)) return;
  unsigned* px = Row(img, y) + x;
  unsigned v = dc.s.rop2 == R2_COPYPEN ? rgb : Rop2(dc.s.rop2, rgb, *px & 0xFFFFFF) & 0xFFFFFF;
  // Mixing two colours can give something other than black or white, so on a monochrome target the
  // result is reduced again.
  if (TargetIsMono(dc)) v = ToMonoPixel(v);
  *px = 0xFF000000u | v;
}

// 1-pixel cosmetic pen patterns (on, off, ...).
std::vector<int> DashPattern(int style) {
  // Lengths in pixels, starting with a drawn run. An empty list means a continuous line, and
  // styles without a pattern end up there.
  switch (style) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
  }
  return {};
}

// Bresenham from (x0, y0) towards (x1, y1), the end point excluded, in device coordinates.
void DrawThinLine(Dc& dc, int x0, int y0, int x1, int y1) {
  QImage* img = Target(dc);
  if (!img) return;
  // Pixels are about to be written directly, so the cached painter must not remain active on the
  // same image.
  EndPainter(dc);
  const unsigned color = TargetColor(dc, dc.s.pen->color);
  const unsigned bk = TargetColor(dc, dc.s.bk);
  auto dash = DashPattern(dc.s.pen->penStyle);
  int dashTotal = 0;
  for (int d : dash) dashTotal += d;
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  // The error term starts at dx + dy, with dy negative. From (0, 0) to (3, 1) the values are 3 and
  // -1, the error starts at 2, and the loop plots (0, 0), (1, 0) and (2, 1) before it reaches the
  // end point.
  int err = dx + dy;
  int step = 0;
  // Stopping before the end point lets connected lines share corners without plotting them twice.
  // A line whose two ends are equal draws nothing.
  while (!(x0 == x1 && y0 == y1)) {
    bool on = true;
    if (dashTotal) {
      // Finds the run that contains this step; even runs are drawn and odd ones are gaps. For a
      // dotted line of 3 and 3, step 4 passes the first run and leaves position 1 in the second, a
      // gap.
      int pos = step % dashTotal, i = 0;
      while (pos >= dash[static_cast<size_t>(i)]) pos -= dash[static_cast<size_t>(i++)];
      on = (i % 2) == 0;
    }
    // Gaps are filled with the background colour in OPAQUE mode and left alone otherwise.
    if (on)
      PlotRop2(dc, img, x0, y0, color);
    else if (dc.s.bkMode == OPAQUE)
      PlotRop2(dc, img, x0, y0, bk);
    ++step;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

// Gives the Qt mode for shapes drawn by QPainter. Modes not listed draw as a plain copy, which is
// what SourceOver amounts to with opaque colours.
QPainter::CompositionMode CompositionFor(int rop2) {
  switch (rop2) {
    case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
    case R2_NOT: return QPainter::RasterOp_NotDestination;
    case R2_MASKPEN: return QPainter::RasterOp_SourceAndDestination;
    case R2_MERGEPEN: return QPainter::RasterOp_SourceOrDestination;
    case R2_NOTCOPYPEN: return QPainter::RasterOp_NotSource;
  }
  return QPainter::CompositionMode_SourceOver;
}

// Builds the brush QPainter uses for ellipses and polygons. It follows the same colour rules as
// BrushPixel, which serves the direct fills, so a change to one of them is needed in the other as
// well.
QBrush QtBrush(Dc& dc, const ObjectPtr& b) {
  if (!b || b->brushStyle == BS_NULL) return Qt::NoBrush;
  if (b->brushStyle == BS_SOLID)
    return QBrush(QColor::fromRgb(TargetColor(dc, b->sysColor >= 0 ? SysColor(b->sysColor) : b->color)));
  // Patterns and hatches: an 8 x 8 tile made of the DC colours.
  QImage tile(8, 8, QImage::Format_RGB32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      unsigned v;
      if (b->brushStyle == BS_HATCHED) {
        bool on = false;
        switch (b->hatch) {
          case HS_HORIZONTAL: on = y == 0; break;
          case HS_VERTICAL: on = x == 0; break;
          case HS_FDIAGONAL: on = x == y; break;
          case HS_BDIAGONAL: on = x + y == 7; break;
          case HS_CROSS: on = x == 0 || y == 0; break;
          case HS_DIAGCROSS: on = x == y || x + y == 7; break;
        }
        v = on ? TargetColor(dc, b->color) : TargetColor(dc, dc.s.bk);
      } else {
        // Patterns smaller than 8 x 8 repeat within the tile because the position wraps at their
        // own width and height.
        unsigned p = b->pattern.pixel(x % b->pattern.width(), y % b->pattern.height()) & 0xFFFFFF;
        v = b->patternMono ? (p ? TargetColor(dc, dc.s.bk) : TargetColor(dc, dc.s.text)) : TargetColor(dc, PixelToColor(p));
      }
      tile.setPixel(x, y, 0xFF000000u | v);
    }
  QBrush brush(tile);
  // Anchors the tile at the DC's origin plus the brush origin. BrushPixel subtracts the same sum,
  // so patterns drawn by both routes line up.
  QPoint origin(dc.devOrigin.x + dc.s.brushOrg.x, dc.devOrigin.y + dc.s.brushOrg.y);
  brush.setTransform(QTransform::fromTranslate(origin.x(), origin.y()));
  return brush;
}

}  // namespace

// Returns shared ownership, so the object stays alive for the caller even if its handle is deleted
// meanwhile. Unknown handles and null give an empty pointer.
ObjectPtr Lookup(HGDIOBJ handle) {
  std::lock_guard lock(g_mutex);
  auto it = g_objects.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == g_objects.end() ? nullptr : it->second;
}

// Also accepts a system colour number plus one in place of a handle, as window classes use it: the
// value 6 selects the brush of colour 5. The offset keeps 0 free to mean no brush. Other objects
// than brushes give an empty pointer.
ObjectPtr LookupBrush(HBRUSH brush) {
  auto v = reinterpret_cast<std::uintptr_t>(brush);
  if (v >= 1 && v <= static_cast<std::uintptr_t>(kSysColorCount)) {
    InitStock();
    return g_sysBrushes[v - 1];
  }
  auto o = Lookup(brush);
  return o && o->kind == Kind::Brush ? o : nullptr;
}

COLORREF SysColor(int index) { return GetSysColor(index); }

// The table keeps ownership, so the pointer is good until ReleaseDC or DeleteDC removes the DC.
// New entries do not move it, since the table stores pointers to the DCs.
Dc* LookupDc(HDC hdc) {
  std::lock_guard lock(g_mutex);
  auto it = g_dcs.find(reinterpret_cast<std::uintptr_t>(hdc));
  return it == g_dcs.end() ? nullptr : it->second.get();
}

// Picks the image a DC draws on. Callers must allow for null, which comes back for a memory DC
// without a bitmap, a locked window, or a window that no longer has a surface.
QImage* Target(Dc& dc) {
  switch (dc.type) {
    case Dc::kMemory:
      return dc.s.bitmap ? &dc.s.bitmap->image : nullptr;
    case Dc::kDesktop:
      return &dc.desktop;
    default:
      // A locked window draws nothing until it is unlocked and redrawn whole.
      return IsWindowUpdateLocked(dc.hwnd) ? nullptr : WindowSurface(dc.hwnd);
  }
}

// Monochrome is a property of the selected bitmap, so only memory DCs can have it. The pixels are
// still stored as 32-bit black or white.
bool TargetIsMono(Dc& dc) { return dc.type == Dc::kMemory && dc.s.bitmap && dc.s.bitmap->mono; }

// Works out where drawing may take effect, in coordinates of the target image, and caches the
// result. It also refreshes the DC's bounds first, because a bitmap may have been swapped or a
// window resized. The reference points into the DC and its content changes when the clip is next
// rebuilt.
const std::vector<RECT>& EffectiveClip(Dc& dc) {
  QImage* img = Target(dc);
  if (dc.type == Dc::kMemory && img) {
    dc.bounds = RECT{0, 0, img->width(), img->height()};
    dc.base = {dc.bounds};
  }
  if (dc.type != Dc::kMemory && dc.type != Dc::kDesktop && dc.hwnd) {
    // The window may have been resized since the DC was made.
    RECT off = dc.type == Dc::kWindow ? RECT{} : GetClientOffsetRect(dc.hwnd);
    if (dc.type == Dc::kWindow) {
      RECT wr;
      GetWindowRect(dc.hwnd, &wr);
      off = RECT{0, 0, wr.right - wr.left, wr.bottom - wr.top};
    }
    if (!EqualRect(&off, &dc.bounds)) {
      dc.bounds = off;
      // A paint DC keeps its base, which is the update area BeginPaint set; widening it to the new
      // size would let a handler draw outside that area.
      if (dc.type != Dc::kPaint) dc.base = {off};
      dc.clipVersion++;
    }
  }
  // The key mixes the image size into the clip counter, so a change of size triggers a rebuild
  // even when nobody raised the counter.
  const std::uint64_t version = dc.clipVersion + (img ? static_cast<std::uint64_t>(img->width()) * 7919 +
                                                            static_cast<std::uint64_t>(img->height()) * 104729
                                                      : 0);
  if (dc.effectiveVersion != version) {
    // The layers are the DC's base area, its bounds, the image and then the clip set by the
    // program. Cutting to the image is what allows the drawing loops to write rows without further
    // bounds checks.
    std::vector<RECT> r = Intersect(dc.base, {dc.bounds});
    if (img) r = Intersect(r, {RECT{0, 0, img->width(), img->height()}});
    if (dc.s.hasClip) r = Intersect(r, dc.s.clip);
    dc.effective = std::move(r);
    dc.effectiveVersion = version;
  }
  return dc.effective;
}

// Has to run before pixels are read or written directly and before the target image is replaced or
// destroyed. It does nothing when no painter is active.
void EndPainter(Dc& dc) {
  if (dc.painter) {
    dc.painter->end();
    dc.painter.reset();
    dc.painterImage = nullptr;
  }
}

// Returns a painter ready for use, creating it on demand and keeping it for the next call, so a
// run of shapes shares one. Gives null when there is no image to draw on.
QPainter* Painter(Dc& dc) {
  QImage* img = Target(dc);
  if (!img || img->isNull()) return nullptr;
  const auto& clip = EffectiveClip(dc);
  // Compares the size as well as the address, since a different image can sit at the same address
  // after a resize.
  if (dc.painter && (dc.painterImage != img || dc.painterSize != img->size())) EndPainter(dc);
  if (!dc.painter) {
    dc.painter = std::make_unique<QPainter>(img);
    dc.painterImage = img;
    dc.painterSize = img->size();
    // Marks the clip as not yet set, so the block below passes it to the new painter.
    dc.painterClipVersion = 0;
    dc.painter->setRenderHint(QPainter::Antialiasing, false);
  }
  if (dc.painterClipVersion != dc.effectiveVersion) {
    QRegion region;
    for (const RECT& r : clip) region += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    dc.painter->setClipRegion(region);
    dc.painterClipVersion = dc.effectiveVersion;
  }
  // The previous shape may have left a raster operation behind; callers that need one set it after
  // this function returns.
  if (dc.painter->compositionMode() != QPainter::CompositionMode_SourceOver)
    dc.painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  return dc.painter.get();
}

// Logical x loses the window origin and gains the viewport and device origins: 10 with origins of
// 2, 5 and 4 becomes 13 + 4 = 17. The device origin is the client corner within the window's
// surface, so client and window DCs can share one image.
POINT ToDevice(const Dc& dc, int x, int y) {
  return POINT{x - dc.s.windowOrg.x + dc.s.viewportOrg.x + dc.devOrigin.x,
               y - dc.s.windowOrg.y + dc.s.viewportOrg.y + dc.devOrigin.y};
}

// The channel sum runs from 0 to 765 and is split in the middle. Grey 128 adds up to 384 and
// becomes white, while grey 127 gives 381 and becomes black.
unsigned ToMonoPixel(unsigned rgb) {
  unsigned sum = ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF);
  return sum > 382 ? 0xFFFFFF : 0;  // the nearer of black and white
}

// Converts a COLORREF to the pixel value the target stores, already reduced to black or white on a
// monochrome bitmap.
unsigned TargetColor(Dc& dc, COLORREF c) {
  unsigned rgb = ColorToPixel(c) & 0xFFFFFF;
  return TargetIsMono(dc) ? ToMonoPixel(rgb) : rgb;
}

// Fills a rectangle in device coordinates with a finished pixel value, ignoring the drawing mode.
// Parts outside the clip are skipped, and an empty or inverted rectangle writes nothing.
void FillDeviceRect(Dc& dc, RECT r, unsigned rgb) {
  QImage* img = Target(dc);
  if (!img) return;
  const unsigned v = 0xFF000000u | rgb;
  for (const RECT& c : EffectiveClip(dc)) {
    RECT i;
    if (!IntersectRect(&i, &r, &c)) continue;
    for (int y = i.top; y < i.bottom; ++y) std::fill_n(Row(img, y) + i.left, i.right - i.left, v);
  }
}

// The brush's colour at a device pixel, as 0x00RRGGBB on the DC's target.
unsigned BrushPixel(Dc& dc, const ObjectPtr& b, int x, int y) {
  // A missing or null brush counts as white here, which matters for raster operations that use the
  // pattern; plain fills skip such brushes before they get this far.
  if (!b || b->brushStyle == BS_NULL) return TargetColor(dc, RGB(255, 255, 255));
  if (b->brushStyle == BS_SOLID) return TargetColor(dc, b->sysColor >= 0 ? SysColor(b->sysColor) : b->color);
  // The second modulo keeps the result between 0 and 7 left of the origin, where C++ gives
  // negative remainders: -3 becomes -3 + 8 = 5. The pattern therefore continues evenly across the
  // origin.
  int px = ((x - dc.devOrigin.x - dc.s.brushOrg.x) % 8 + 8) % 8;
  int py = ((y - dc.devOrigin.y - dc.s.brushOrg.y) % 8 + 8) % 8;
  if (b->brushStyle == BS_HATCHED) {
    bool on = false;
    switch (b->hatch) {
      case HS_HORIZONTAL: on = py == 0; break;
      case HS_VERTICAL: on = px == 0; break;
      case HS_FDIAGONAL: on = px == py; break;
      case HS_BDIAGONAL: on = px + py == 7; break;
      case HS_CROSS: on = px == 0 || py == 0; break;
      case HS_DIAGCROSS: on = px == py || px + py == 7; break;
    }
    return on ? TargetColor(dc, b->color) : TargetColor(dc, dc.s.bk);
  }
  const QImage& pat = b->pattern;
  if (pat.isNull()) return 0;
  unsigned p = pat.pixel(px % pat.width(), py % pat.height()) & 0xFFFFFF;
  // Monochrome patterns take the DC's colours: 0 the text colour, 1 the background colour.
  if (b->patternMono) return p ? TargetColor(dc, dc.s.bk) : TargetColor(dc, dc.s.text);
  return TargetIsMono(dc) ? ToMonoPixel(p) : p;
}

}  // namespace gdi

using namespace gdi;

// ---- Surfaces ----------------------------------------------------------------

QImage* WindowSurface(HWND hwnd) {
  // Returns the image holding a window's whole area, frame included, creating or resizing it to
  // match the window's present size. Invalid windows and the desktop have none. The size is at
  // least 1 x 1, so a collapsed window still has an image to draw on.
  RECT wr;
  if (!hwnd || !IsWindow(hwnd) || hwnd == GetDesktopWindow() || !GetWindowRect(hwnd, &wr)) return nullptr;
  const int w = std::max<LONG>(1, wr.right - wr.left), h = std::max<LONG>(1, wr.bottom - wr.top);
  std::lock_guard lock(g_mutex);
  auto it = g_surfaces.find(hwnd);
  if (it == g_surfaces.end()) {
    // Creating a surface is also the moment to discard those of windows that no longer exist,
    // which keeps the map from growing with dead entries.
    for (auto s = g_surfaces.begin(); s != g_surfaces.end();)
      s = IsWindow(s->first) ? std::next(s) : g_surfaces.erase(s);
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(0xFFFFFFFFu);
    it = g_surfaces.emplace(hwnd, std::move(img)).first;
  } else if (it->second.width() != w || it->second.height() != h) {
    // End painters that still point at the old pixels.
    for (auto& [k, dc] : g_dcs)
      if (dc->hwnd == hwnd) EndPainter(*dc);
    // The old picture stays at the top left and the added area is white until the window repaints
    // it. What no longer fits is cut off.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(0xFFFFFFFFu);
    QPainter p(&img);
    p.drawImage(0, 0, it->second);
    p.end();
    it->second = std::move(img);
  }
  return &it->second;
}

// Painters that draw on the surface are ended before it is destroyed, since they hold a pointer to
// it.
void DropWindowSurface(HWND hwnd) {
  std::lock_guard lock(g_mutex);
  for (auto& [k, dc] : g_dcs)
    if (dc->hwnd == hwnd) EndPainter(*dc);
  g_surfaces.erase(hwnd);
}

namespace {
// Draws a window's surface at the given position and then its children over it, recursively. Save
// and restore confine the clips set here to this window and its descendants.
void ComposeInto(QPainter& p, HWND hwnd, QPoint at) {
  QImage* s = WindowSurface(hwnd);
  if (!s) return;
  p.save();
  // The first call passes an empty callback just to learn whether the window has a shape; the
  // second collects the rectangles, moved to where the window is drawn.
  bool shaped = GetWindowShape(hwnd, [](const RECT&) {});
  if (shaped) {
    QRegion region;
    GetWindowShape(hwnd, [&](const RECT& r) { region += QRect(at.x() + r.left, at.y() + r.top, r.right - r.left, r.bottom - r.top); });
    p.setClipRegion(region, Qt::IntersectClip);
  }
  p.drawImage(at, *s);
  // The window's own picture is already down at this point, frame included. The narrower clip
  // applies to the children, which must not cover their parent's frame.
  RECT client = GetClientOffsetRect(hwnd);
  p.setClipRect(QRect(at.x() + client.left, at.y() + client.top, client.right - client.left, client.bottom - client.top),
                Qt::IntersectClip);
  // Children bottom first, so the top of the z-order ends on top.
  std::vector<HWND> kids;
  for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) kids.push_back(c);
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    // Looks at the child's own style bit. IsWindowVisible would also ask about the ancestors, and
    // a hidden parent would then be composed without its children.
    if (!(GetWindowLong(*it, GWL_STYLE) & WS_VISIBLE)) continue;
    RECT cr, pr;
    GetWindowRect(*it, &cr);
    GetWindowRect(hwnd, &pr);
    ComposeInto(p, *it, QPoint(at.x() + cr.left - pr.left, at.y() + cr.top - pr.top));
  }
  p.restore();
}
}  // namespace

// Gives an independent picture of a window with its children. Areas outside the window's shape
// stay white, and a window without a surface gives a null image.
QImage ComposeWindow(HWND hwnd) {
  QImage* s = WindowSurface(hwnd);
  if (!s) return QImage();
  QImage out(s->size(), QImage::Format_RGB32);
  out.fill(0xFFFFFFFFu);
  QPainter p(&out);
  ComposeInto(p, hwnd, QPoint(0, 0));
  p.end();
  return out;
}

// False if there is nothing to save, the path is null or writing fails.
bool SaveWindowPng(HWND hwnd, const char* path) {
  QImage img = ComposeWindow(hwnd);
  return !img.isNull() && path && img.save(QString::fromUtf8(path), "PNG");
}

// Lets other code reach a DC's pixels. The painter is ended first so that it is not active during
// that access; the pointer is null when the DC has no target.
QImage* DcImage(HDC hdc) {
  Dc* dc = LookupDc(hdc);
  if (!dc) return nullptr;
  EndPainter(*dc);
  return Target(*dc);
}

// ---- DCs -----------------------------------------------------------------------

HDC GetDC(HWND hwnd) {
  auto dc = std::make_unique<Dc>();
  if (!hwnd || hwnd == GetDesktopWindow()) {
    // The desktop: a picture of the top-level windows; drawing on it is dropped.
    dc->type = Dc::kDesktop;
    // The picture is a snapshot taken when the DC is made, so later changes on screen do not
    // appear in it. Windows are drawn from the bottom of the z-order up.
    RECT screen;
    GetWindowRect(GetDesktopWindow(), &screen);
    dc->desktop = QImage(screen.right - screen.left, screen.bottom - screen.top, QImage::Format_RGB32);
    dc->desktop.fill(ColorToPixel(GetSysColor(COLOR_DESKTOP)));
    QPainter p(&dc->desktop);
    std::vector<HWND> tops;
    for (HWND t = GetWindow(GetDesktopWindow(), GW_CHILD); t; t = GetWindow(t, GW_HWNDNEXT)) tops.push_back(t);
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
      if (!IsWindowVisible(*it)) continue;
      RECT r;
      GetWindowRect(*it, &r);
      p.drawImage(QPoint(r.left - screen.left, r.top - screen.top), ComposeWindow(*it));
    }
    p.end();
    dc->bounds = RECT{0, 0, dc->desktop.width(), dc->desktop.height()};
    dc->base = {dc->bounds};
    return NewDc(std::move(dc));
  }
  if (!IsWindow(hwnd)) return nullptr;
  dc->type = Dc::kClient;
  dc->hwnd = hwnd;
  RECT c = GetClientOffsetRect(hwnd);
  // The surface covers the whole window, so client drawing is shifted by the client corner. Bounds
  // and base are in the same surface coordinates.
  dc->devOrigin = POINT{c.left, c.top};
  dc->bounds = c;
  dc->base = {c};
  return NewDc(std::move(dc));
}

// Like GetDC, but covering the frame as well. The surface begins at the window's corner, so no
// device origin has to be set.
HDC GetWindowDC(HWND hwnd) {
  if (!hwnd || hwnd == GetDesktopWindow()) return GetDC(nullptr);
  if (!IsWindow(hwnd)) return nullptr;
  auto dc = std::make_unique<Dc>();
  dc->type = Dc::kWindow;
  dc->hwnd = hwnd;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  dc->bounds = RECT{0, 0, wr.right - wr.left, wr.bottom - wr.top};
  dc->base = {dc->bounds};
  return NewDc(std::move(dc));
}

// Ends a DC obtained for a window or the desktop and reports the new content to the host. Memory
// DCs are refused with 0 and have to go to DeleteDC. The window argument is not needed, as the DC
// knows its own.
int ReleaseDC(HWND, HDC hdc) {
  Dc* dc = LookupDc(hdc);
  if (!dc || dc->type == Dc::kMemory) return 0;
  EndPainter(*dc);
  Touch(*dc);
  Deselect(dc->s);
  // Saved states that were never restored count as selections too; skipping them would leave their
  // objects undeletable.
  for (auto& s : dc->saved) Deselect(s);
  std::lock_guard lock(g_mutex);
  g_dcs.erase(reinterpret_cast<std::uintptr_t>(hdc));
  return 1;
}

HDC CreateCompatibleDC(HDC) {
  // The DC begins with the 1 x 1 monochrome bitmap. Until another is selected,
  // CreateCompatibleBitmap on this DC makes monochrome bitmaps as well, so programs pass the
  // original screen DC there.
  auto dc = std::make_unique<Dc>();
  dc->type = Dc::kMemory;
  return NewDc(std::move(dc));
}

BOOL DeleteDC(HDC hdc) {
  Dc* dc = LookupDc(hdc);
  if (!dc) return FALSE;
  EndPainter(*dc);
  // Gives up the selections of the current state and of the saved ones, after which their objects
  // can be deleted. The DC itself is destroyed with its table entry.
  Deselect(dc->s);
  for (auto& s : dc->saved) Deselect(s);
  std::lock_guard lock(g_mutex);
  g_dcs.erase(reinterpret_cast<std::uintptr_t>(hdc));
  return TRUE;
}

HWND WindowFromDC(HDC hdc) {
  Dc* dc = LookupDc(hdc);
  return dc ? dc->hwnd : nullptr;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  InstallDefaultPainters();
  if (!ps || !IsWindow(hwnd)) return nullptr;
  // The frame goes first, then the caret is taken off the surface, and only then is the client DC
  // prepared. Drawing over a visible caret would spoil its later removal.
  PendingPaint pending = TakePendingPaint(hwnd);
  if (pending.nonClient) SendMessage(hwnd, WM_NCPAINT, 1, 0);
  HideCaretForPaint(hwnd);
  HDC hdc = GetDC(hwnd);
  Dc* dc = LookupDc(hdc);
  // The type is what makes EffectiveClip leave the narrowed base alone if the window changes size
  // during painting.
  dc->type = Dc::kPaint;
  RECT update = pending.update;
  // The update rectangle arrives in client coordinates and the base is kept in surface
  // coordinates, hence the shift. An empty update leaves an empty base, and drawing then has no
  // effect.
  OffsetRect(&update, dc->devOrigin.x, dc->devOrigin.y);
  dc->base = Intersect({update}, {dc->bounds});
  dc->clipVersion++;
  *ps = PAINTSTRUCT{};
  ps->hdc = hdc;
  ps->rcPaint = pending.update;
  ps->fErase = TRUE;
  // The handler draws through the same DC and is thus limited to the update area. A non-zero
  // answer means it erased the background, and the program then finds fErase cleared.
  if (pending.erase) ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
  return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  // Releasing the DC comes before the caret is restored, so the caret goes on top of the finished
  // painting.
  ReleaseDC(hwnd, ps->hdc);
  RestoreCaretAfterPaint(hwnd);
  return TRUE;
}

// ---- Objects -------------------------------------------------------------------

HGDIOBJ GetStockObject(int index) {
  InitStock();
  // The upper limit keeps the default bitmap in the following slot out of reach. Numbers within
  // the range that have no object give null as well.
  if (index < 0 || index > DEFAULT_GUI_FONT || !g_stock[index]) return nullptr;
  return HandleOf(g_stock[index]);
}

// A width of 0 or less becomes 1, so the drawing code can treat widths up to 1 as its thin line
// case. The top byte of the colour is dropped, since it is not part of the RGB value.
HPEN CreatePen(int style, int width, COLORREF color) {
  auto o = std::make_shared<Object>();
  o->kind = Kind::Pen;
  o->penStyle = style;
  o->penWidth = std::max(1, width);
  o->color = color & 0xFFFFFF;
  return static_cast<HPEN>(Register(o));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  return pen ? CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor) : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto o = std::make_shared<Object>();
  o->kind = Kind::Brush;
  o->color = color & 0xFFFFFF;
  return static_cast<HBRUSH>(Register(o));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  auto o = std::make_shared<Object>();
  o->kind = Kind::Brush;
  o->brushStyle = BS_HATCHED;
  o->hatch = hatch;
  o->color = color & 0xFFFFFF;
  return static_cast<HBRUSH>(Register(o));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  // Copies at most the top left 8 x 8 pixels, so the bitmap may be changed or deleted afterwards.
  // Whether it was monochrome is remembered, because such patterns get their colours from the DC
  // at fill time.
  auto b = Lookup(bitmap);
  if (!b || b->kind != Kind::Bitmap || b->image.isNull()) return nullptr;
  auto o = std::make_shared<Object>();
  o->kind = Kind::Brush;
  o->brushStyle = BS_PATTERN;
  o->pattern = b->image.copy(0, 0, std::min(8, b->image.width()), std::min(8, b->image.height()));
  o->patternMono = b->mono;
  return static_cast<HBRUSH>(Register(o));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  // The lbHatch field has two uses: a hatch number for hatched brushes and a bitmap handle for
  // pattern brushes. A null brush is the shared stock object, not a new one.
  switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    case BS_NULL: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  }
  return nullptr;
}

// Returns a registered handle, not the colour number plus one. The brush is shared and marked as
// stock, so deleting it has no effect.
HBRUSH GetSysColorBrush(int index) {
  InitStock();
  if (index < 0 || index >= kSysColorCount) return nullptr;
  return static_cast<HBRUSH>(HandleOf(g_sysBrushes[index]));
}

HFONT CreateFontIndirect(const LOGFONT* lf) {
  if (!lf) return nullptr;
  auto o = std::make_shared<Object>();
  o->kind = Kind::Font;
  o->logFont = *lf;
  // The caller's name may fill the whole array; the forced terminator keeps later string reads
  // inside it.
  o->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(Register(o));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, LPCSTR faceName) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (faceName) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

namespace {
// Common ground of the bitmap functions: checks the size, fills the image with black and registers
// it. Monochrome is only a mark on the object, as the storage has 32 bits per pixel either way.
HBITMAP NewBitmap(int width, int height, bool mono) {
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
  auto o = std::make_shared<Object>();
  o->kind = Kind::Bitmap;
  o->image = QImage(width, height, QImage::Format_RGB32);
  if (o->image.isNull()) return nullptr;
  o->image.fill(0xFF000000u);
  o->mono = mono;
  return static_cast<HBITMAP>(Register(o));
}
}  // namespace

// Null bits give a black bitmap. Otherwise the rows are read from the top down and padded to 16
// bits, unlike DIB rows, which are padded to 32. Depths other than 1, 24 and 32 are refused.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (planes != 1) return nullptr;
  if (bitsPerPixel != 1 && bitsPerPixel != 24 && bitsPerPixel != 32) return nullptr;
  HBITMAP h = NewBitmap(width, height, bitsPerPixel == 1);
  if (!h || !bits) return h;
  auto o = Lookup(h);
  const auto* p = static_cast<const BYTE*>(bits);
  if (bitsPerPixel == 1) {
    const int stride = ((width + 15) / 16) * 2;  // rows of device bitmaps are word aligned
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // The leftmost pixel is the highest bit of a byte, so pixel 10 is bit 5 of the second
        // byte.
        bool white = (p[y * stride + x / 8] >> (7 - x % 8)) & 1;
        o->image.setPixel(x, y, white ? 0xFFFFFFFFu : 0xFF000000u);
      }
  } else {
    const int bpp = static_cast<int>(bitsPerPixel) / 8;
    // Rounds the row up to an even number of bytes: 3 pixels of 24 bits need 9 and take 10.
    const int stride = ((width * bpp + 1) / 2) * 2;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const BYTE* q = p + y * stride + x * bpp;
        // The bytes of a pixel are stored as blue, green, red; a fourth byte at 32 bits is
        // ignored.
        o->image.setPixel(x, y, 0xFF000000u | (q[2] << 16) | (q[1] << 8) | q[0]);
      }
  }
  return h;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  Dc* dc = LookupDc(hdc);
  // Follows the bitmap now selected in the DC. A null or unknown DC gives a colour bitmap.
  bool mono = dc && TargetIsMono(*dc);
  return NewBitmap(width, height, mono);
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  Dc* dc = LookupDc(hdc);
  if (!dc) return nullptr;
  // Brushes are tried first because a system colour number plus one is not in the object table.
  ObjectPtr o = LookupBrush(static_cast<HBRUSH>(object));
  if (!o) o = Lookup(object);
  if (!o) return nullptr;
  ObjectPtr* slot = nullptr;
  switch (o->kind) {
    case Kind::Pen: slot = &dc->s.pen; break;
    case Kind::Brush: slot = &dc->s.brush; break;
    case Kind::Font: slot = &dc->s.font; break;
    case Kind::Bitmap:
      // Bitmaps are accepted by memory DCs alone, since other DCs have a fixed target.
      if (dc->type != Dc::kMemory) return nullptr;
      // A bitmap can be selected into one memory DC at a time.
      if (o->selected > 0 && dc->s.bitmap != o && o != DefaultBitmap()) return nullptr;
      // The target image is about to change, so the painter has to go, and the raised clip counter
      // makes EffectiveClip adapt to the new bitmap.
      EndPainter(*dc);
      slot = &dc->s.bitmap;
      dc->clipVersion++;
      break;
    case Kind::Region: {
      // A region is copied into the clip and not held, so it is not counted as selected and may be
      // deleted right away. The result is the kind of region, not a previous handle.
      SelectClipRgn(hdc, static_cast<HRGN>(object));
      return reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(Complexity(o->rects)));
    }
  }
  // Lowering the old count before raising the new one also works out when the same object is
  // selected again: the count ends where it began.
  ObjectPtr old = *slot;
  if (old) old->selected--;
  *slot = o;
  o->selected++;
  return HandleOf(old);
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  Dc* dc = LookupDc(hdc);
  if (!dc) return nullptr;
  // The bitmap is null for DCs that are not memory DCs, as their slot is empty.
  switch (type) {
    case OBJ_PEN: return HandleOf(dc->s.pen);
    case OBJ_BRUSH: return HandleOf(dc->s.brush);
    case OBJ_FONT: return HandleOf(dc->s.font);
    case OBJ_BITMAP: return HandleOf(dc->s.bitmap);
  }
  return nullptr;
}

DWORD GetObjectType(HGDIOBJ object) {
  auto o = Lookup(object);
  if (!o) return 0;
  switch (o->kind) {
    case Kind::Pen: return OBJ_PEN;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Font: return OBJ_FONT;
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::Region: return OBJ_REGION;
  }
  return 0;
}

BOOL DeleteObject(HGDIOBJ object) {
  // Refuses shared objects and those selected in a DC, saved states included. Programs therefore
  // have to select the old object back before deleting their own.
  auto o = Lookup(object);
  if (!o || o->stock || o->selected > 0) return FALSE;
  std::lock_guard lock(g_mutex);
  g_objects.erase(reinterpret_cast<std::uintptr_t>(object));
  return TRUE;
}

int GetObject(HGDIOBJ object, int size, void* out) {
  // With a null buffer the result is the size needed. A buffer that is too small gets nothing and
  // the result is 0, as it is for regions.
  auto o = LookupBrush(static_cast<HBRUSH>(object));
  if (!o) o = Lookup(object);
  if (!o) return 0;
  switch (o->kind) {
    case Kind::Bitmap: {
      if (!out) return sizeof(BITMAP);
      if (size < static_cast<int>(sizeof(BITMAP))) return 0;
      BITMAP bm;
      bm.bmWidth = o->image.width();
      bm.bmHeight = o->image.height();
      // Describes the bitmap as the program sees it: a monochrome one reports 1 bit per pixel and
      // word-aligned rows, so 20 pixels take 4 bytes, although the image is stored with 32 bits.
      bm.bmBitsPixel = o->mono ? 1 : 32;
      bm.bmWidthBytes = o->mono ? ((bm.bmWidth + 15) / 16) * 2 : bm.bmWidth * 4;
      std::memcpy(out, &bm, sizeof bm);
      return sizeof(BITMAP);
    }
    case Kind::Font:
      if (!out) return sizeof(LOGFONT);
      if (size < static_cast<int>(sizeof(LOGFONT))) return 0;
      std::memcpy(out, &o->logFont, sizeof(LOGFONT));
      return sizeof(LOGFONT);
    case Kind::Brush: {
      if (!out) return sizeof(LOGBRUSH);
      if (size < static_cast<int>(sizeof(LOGBRUSH))) return 0;
      LOGBRUSH lb;
      lb.lbStyle = o->brushStyle;
      // System colour brushes store only their colour number, so the present colour is fetched
      // here.
      lb.lbColor = o->sysColor >= 0 ? SysColor(o->sysColor) : o->color;
      lb.lbHatch = static_cast<ULONG_PTR>(o->hatch);
      std::memcpy(out, &lb, sizeof lb);
      return sizeof(LOGBRUSH);
    }
    case Kind::Pen: {
      if (!out) return sizeof(LOGPEN);
      if (size < static_cast<int>(sizeof(LOGPEN))) return 0;
      LOGPEN lp;
      lp.lopnStyle = static_cast<UINT>(o->penStyle);
      lp.lopnWidth.x = o->penWidth;
      lp.lopnColor = o->color;
      std::memcpy(out, &lp, sizeof lp);
      return sizeof(LOGPEN);
    }
    case Kind::Region:
      return 0;
  }
  return 0;
}

LONG GetBitmapBits(HBITMAP bitmap, LONG count, void* bits) {
  // Writes rows from the top down in the layout CreateBitmap reads, and never more than count
  // bytes. The result is the number of bytes written.
  auto o = Lookup(bitmap);
  if (!o || o->kind != Kind::Bitmap || !bits || count <= 0) return 0;
  auto* out = static_cast<BYTE*>(bits);
  const int w = o->image.width(), h = o->image.height();
  LONG written = 0;
  if (o->mono) {
    const int stride = ((w + 15) / 16) * 2;
    // The loop only sets bits for white pixels, so the buffer must start at zero. The clearing
    // also covers the padding at the ends of the rows.
    std::memset(out, 0, static_cast<size_t>(std::min<LONG>(count, stride * h)));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        LONG at = y * stride + x / 8;
        if (at >= count) return count;
        // Pixel 10 sets 0x80 >> 2 = 0x20 in the second byte of its row.
        if (o->image.pixel(x, y) & 0xFFFFFF) out[at] |= static_cast<BYTE>(0x80 >> (x % 8));
        written = std::max(written, at + 1);
      }
    return std::min<LONG>(count, stride * h);
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned p = o->image.pixel(x, y);
      // Gives blue, green, red and a zero byte. The limit is tested for every byte, so the output
      // can end in the middle of a pixel.
      for (int k = 0; k < 4; ++k) {
        if (written >= count) return written;
        out[written++] = static_cast<BYTE>(k == 3 ? 0 : (p >> (8 * k)) & 0xFF);
      }
    }
  return written;
}

// ---- State ---------------------------------------------------------------------

int SaveDC(HDC hdc) {
  Dc* dc = LookupDc(hdc);
  if (!dc) return 0;
  // The copy holds the same objects as the current state, so their counts go up once more. The
  // result is the depth after saving, which counts from 1 and can be passed to RestoreDC.
  dc->saved.push_back(dc->s);
  Reselect(dc->s);
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int savedDC) {
  Dc* dc = LookupDc(hdc);
  if (!dc) return FALSE;
  int n = static_cast<int>(dc->saved.size());
  // Negative values count back from the latest save: with 3 saved states, -1 means level 3 and -3
  // means level 1. Level 0 and levels beyond the stack are refused without changing anything.
  int level = savedDC < 0 ? n + 1 + savedDC : savedDC;
  if (level < 1 || level > n) return FALSE;
  EndPainter(*dc);
  // States saved after the wanted one are thrown away, and their selections with them.
  while (static_cast<int>(dc->saved.size()) > level) {
    Deselect(dc->saved.back());
    dc->saved.pop_back();
  }
  // The current state gives up its selections, while those of the saved state pass on to the DC
  // together with the copy. Counting them again would leave the objects undeletable.
  Deselect(dc->s);
  dc->s = dc->saved.back();
  dc->saved.pop_back();
  dc->clipVersion++;
  return TRUE;
}

// Declares dc for the rest of the function and returns the given value if the handle is unknown.
// It expects a parameter named hdc and has to stand directly in the function body, not under an
// if.
#define DC_OR(ret)          \
  Dc* dc = LookupDc(hdc);   \
  if (!dc) return ret

COLORREF SetTextColor(HDC hdc, COLORREF c) {
  DC_OR(CLR_INVALID);
  // As in the setters below, the old value is returned so that callers can put it back. The colour
  // is used when something is drawn, so monochrome patterns see the latest one.
  return std::exchange(dc->s.text, c & 0xFFFFFF);
}
COLORREF GetTextColor(HDC hdc) {
  DC_OR(CLR_INVALID);
  return dc->s.text;
}
COLORREF SetBkColor(HDC hdc, COLORREF c) {
  DC_OR(CLR_INVALID);
  return std::exchange(dc->s.bk, c & 0xFFFFFF);
}
COLORREF GetBkColor(HDC hdc) {
  DC_OR(CLR_INVALID);
  return dc->s.bk;
}
int SetBkMode(HDC hdc, int mode) {
  DC_OR(0);
  // An unknown mode is refused and the current one kept; 0 is free to report this, being neither
  // of the two modes.
  if (mode != OPAQUE && mode != TRANSPARENT) return 0;
  return std::exchange(dc->s.bkMode, mode);
}
int GetBkMode(HDC hdc) {
  DC_OR(0);
  return dc->s.bkMode;
}
int SetROP2(HDC hdc, int rop2) {
  DC_OR(0);
  if (rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
  return std::exchange(dc->s.rop2, rop2);
}
int GetROP2(HDC hdc) {
  DC_OR(0);
  return dc->s.rop2;
}
UINT SetTextAlign(HDC hdc, UINT align) {
  DC_OR(0xFFFFFFFF);
  return std::exchange(dc->s.align, align);
}
UINT GetTextAlign(HDC hdc) {
  DC_OR(0xFFFFFFFF);
  return dc->s.align;
}
int SetMapMode(HDC hdc, int mode) {
  DC_OR(0);
  return mode == MM_TEXT ? MM_TEXT : 0;  // only text mapping: one logical unit is one pixel
}
int SetGraphicsMode(HDC hdc, int mode) {
  DC_OR(0);
  // Accepts both modes but stores nothing; the answer is the compatible mode either way.
  return mode == GM_ADVANCED || mode == GM_COMPATIBLE ? GM_COMPATIBLE : 0;
}
int SetStretchBltMode(HDC hdc, int mode) {
  DC_OR(0);
  // The mode is checked but not kept, because Blit has a single way of scaling: it picks the
  // nearest source pixel.
  return mode >= BLACKONWHITE && mode <= HALFTONE ? COLORONCOLOR : 0;
}
int SetPolyFillMode(HDC hdc, int mode) {
  DC_OR(0);
  return std::exchange(dc->s.polyFill, mode == WINDING ? WINDING : ALTERNATE);
}
BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old) {
  DC_OR(FALSE);
  if (old) *old = dc->s.windowOrg;
  // Moving an origin does not raise the clip counter. The clip is held in device coordinates, so
  // it stays in place while later drawing shifts.
  dc->s.windowOrg = POINT{x, y};
  return TRUE;
}
BOOL GetWindowOrgEx(HDC hdc, POINT* out) {
  DC_OR(FALSE);
  if (out) *out = dc->s.windowOrg;
  return TRUE;
}
BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old) {
  DC_OR(FALSE);
  if (old) *old = dc->s.viewportOrg;
  dc->s.viewportOrg = POINT{x, y};
  return TRUE;
}
BOOL GetViewportOrgEx(HDC hdc, POINT* out) {
  DC_OR(FALSE);
  if (out) *out = dc->s.viewportOrg;
  return TRUE;
}
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* old) {
  DC_OR(FALSE);
  if (old) *old = dc->s.viewportOrg;
  dc->s.viewportOrg.x += dx;
  dc->s.viewportOrg.y += dy;
  return TRUE;
}
BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* old) {
  DC_OR(FALSE);
  if (old) *old = dc->s.brushOrg;
  // Shifts hatches and patterns relative to the DC's origin; solid brushes are not affected.
  dc->s.brushOrg = POINT{x, y};
  return TRUE;
}
BOOL MoveToEx(HDC hdc, int x, int y, POINT* old) {
  DC_OR(FALSE);
  if (old) *old = dc->s.pos;
  // The position is kept in logical units and converted when a line is drawn, so changing an
  // origin in between also moves the start of the next line.
  dc->s.pos = POINT{x, y};
  return TRUE;
}
BOOL GetCurrentPositionEx(HDC hdc, POINT* out) {
  DC_OR(FALSE);
  if (out) *out = dc->s.pos;
  return TRUE;
}
BOOL DPtoLP(HDC hdc, POINT* points, int count) {
  // Device points are relative to the DC's own corner here, so the client offset within the
  // surface is left out, unlike in ToDevice. With a window origin of 10 and a viewport origin of
  // 3, device 5 becomes logical 12.
  DC_OR(FALSE);
  for (int i = 0; points && i < count; ++i) {
    points[i].x += dc->s.windowOrg.x - dc->s.viewportOrg.x;
    points[i].y += dc->s.windowOrg.y - dc->s.viewportOrg.y;
  }
  return TRUE;
}
BOOL LPtoDP(HDC hdc, POINT* points, int count) {
  // The exact inverse of DPtoLP: with the same origins, logical 12 gives device 5 again.
  DC_OR(FALSE);
  for (int i = 0; points && i < count; ++i) {
    points[i].x -= dc->s.windowOrg.x - dc->s.viewportOrg.x;
    points[i].y -= dc->s.windowOrg.y - dc->s.viewportOrg.y;
  }
  return TRUE;
}

// ---- Clipping ------------------------------------------------------------------

namespace {
// Orders the corners after the conversion, so rectangles given with negative sizes work: edges 10
// and 4 come out as 4 and 10. Blitting code has to note the direction before it calls this, as it
// is lost here.
RECT DeviceRect(const Dc& dc, int l, int t, int r, int b) {
  POINT a = ToDevice(dc, l, t), c = ToDevice(dc, r, b);
  return RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}
// The clip a further change starts from. Without one set by the program it is the whole area of
// the DC, so excluding a rectangle has something to cut from.
std::vector<RECT> CurrentClip(Dc& dc) { return dc.s.hasClip ? dc.s.clip : std::vector<RECT>{dc.bounds}; }
}  // namespace

int GetClipBox(HDC hdc, RECT* rect) {
  DC_OR(ERROR);
  const auto& clip = EffectiveClip(*dc);
  RECT box = Box(clip);
  // The box is in device units and the caller expects logical ones, so the position of the logical
  // origin is subtracted.
  POINT o = ToDevice(*dc, 0, 0);
  OffsetRect(&box, -o.x, -o.y);
  if (rect) *rect = box;
  return Complexity(clip);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  DC_OR(ERROR);
  // The clip only gets smaller with each call; to widen it again a program has to use
  // SelectClipRgn or restore a saved state.
  dc->s.clip = Intersect(CurrentClip(*dc), {DeviceRect(*dc, left, top, right, bottom)});
  dc->s.hasClip = true;
  dc->clipVersion++;
  return Complexity(EffectiveClip(*dc));
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  DC_OR(ERROR);
  dc->s.clip = Subtract(CurrentClip(*dc), DeviceRect(*dc, left, top, right, bottom));
  dc->s.hasClip = true;
  dc->clipVersion++;
  return Complexity(EffectiveClip(*dc));
}

int SelectClipRgn(HDC hdc, HRGN region) {
  DC_OR(ERROR);
  // A null region removes the program's clip. A region replaces the earlier clip and does not
  // narrow it, and a handle of another kind is refused with the clip unchanged.
  if (!region) {
    dc->s.hasClip = false;
    dc->s.clip.clear();
  } else {
    auto o = Lookup(region);
    if (!o || o->kind != Kind::Region) return ERROR;
    // Region coordinates are device units relative to the DC's origin.
    dc->s.clip.clear();
    for (RECT r : o->rects) {
      // Just the device origin is added: window and viewport origins do not apply to regions, in
      // contrast to the rectangles given to IntersectClipRect.
      OffsetRect(&r, dc->devOrigin.x, dc->devOrigin.y);
      dc->s.clip.push_back(r);
    }
    dc->s.hasClip = true;
  }
  dc->clipVersion++;
  return Complexity(EffectiveClip(*dc));
}

BOOL PtVisible(HDC hdc, int x, int y) {
  DC_OR(FALSE);
  POINT p = ToDevice(*dc, x, y);
  return InClip(*dc, p.x, p.y);
}

BOOL RectVisible(HDC hdc, const RECT* rect) {
  DC_OR(FALSE);
  if (!rect) return FALSE;
  // True if at least one pixel could be drawn; an empty rectangle is never visible.
  RECT d = DeviceRect(*dc, rect->left, rect->top, rect->right, rect->bottom);
  return !Intersect(EffectiveClip(*dc), {d}).empty();
}

// ---- Drawing -------------------------------------------------------------------

BOOL LineTo(HDC hdc, int x, int y) {
  DC_OR(FALSE);
  POINT a = ToDevice(*dc, dc->s.pos.x, dc->s.pos.y), b = ToDevice(*dc, x, y);
  // The position moves before the pen is looked at, so it advances even when a null pen draws
  // nothing.
  dc->s.pos = POINT{x, y};
  if (dc->s.pen->penStyle == PS_NULL) return TRUE;
  if (dc->s.pen->penWidth <= 1) {
    DrawThinLine(*dc, a.x, a.y, b.x, b.y);
  } else if (QPainter* p = Painter(*dc)) {
    // Wide lines are drawn solid with round ends, whatever the pen's dash style; dashes belong to
    // the thin line code.
    QPen pen(QColor::fromRgb(TargetColor(*dc, dc->s.pen->color)), dc->s.pen->penWidth, Qt::SolidLine, Qt::RoundCap);
    p->setPen(pen);
    p->setCompositionMode(CompositionFor(dc->s.rop2));
    p->drawLine(a.x, a.y, b.x, b.y);
  }
  Touch(*dc);
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
  if (!points || count < 2) return FALSE;
  POINT old;
  // The lines run through LineTo, which moves the current position. It is saved here and set again
  // at the end, as a polyline must not change it.
  MoveToEx(hdc, points[0].x, points[0].y, &old);
  for (int i = 1; i < count; ++i) LineTo(hdc, points[i].x, points[i].y);
  MoveToEx(hdc, old.x, old.y, nullptr);
  return TRUE;
}

namespace {
// Fills a device rectangle with a brush, under the DC's drawing mode if asked. Plain solid fills
// take the short way through FillDeviceRect; patterns and other modes are worked out pixel by
// pixel.
void FillWithBrush(Dc& dc, RECT r, const ObjectPtr& brush, bool useRop2) {
  if (!brush || brush->brushStyle == BS_NULL) return;
  QImage* img = Target(dc);
  if (!img) return;
  EndPainter(dc);
  if (brush->brushStyle == BS_SOLID && (!useRop2 || dc.s.rop2 == R2_COPYPEN)) {
    FillDeviceRect(dc, r, BrushPixel(dc, brush, 0, 0));
    return;
  }
  for (const RECT& c : EffectiveClip(dc)) {
    RECT i;
    if (!IntersectRect(&i, &r, &c)) continue;
    for (int y = i.top; y < i.bottom; ++y) {
      unsigned* row = Row(img, y);
      for (int x = i.left; x < i.right; ++x) {
        unsigned v = BrushPixel(dc, brush, x, y);
        // The mode combines the brush with the pixel already there; only after that is the result
        // reduced for a monochrome target.
        if (useRop2) v = Rop2(dc.s.rop2, v, row[x] & 0xFFFFFF) & 0xFFFFFF;
        if (TargetIsMono(dc)) v = ToMonoPixel(v);
        row[x] = 0xFF000000u | v;
      }
    }
  }
}
}  // namespace

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  DC_OR(FALSE);
  RECT r = DeviceRect(*dc, left, top, right, bottom);
  const auto& pen = dc->s.pen;
  if (pen->penStyle == PS_NULL) {
    // Without a pen the filled area is one pixel smaller on the right and bottom.
    FillWithBrush(*dc, RECT{r.left, r.top, r.right - 1, r.bottom - 1}, dc->s.brush, true);
    Touch(*dc);
    return TRUE;
  }
  const int w = pen->penWidth;
  const int in = pen->penStyle == PS_INSIDEFRAME ? 0 : w / 2;
  // A wide pen is centred on the outline. With width 3 and edges at 10 and 50, the band on the
  // left covers 9 to 11 and the one on the right 48 to 50, so outer runs from 9 to 51 and inner
  // from 12 to 48.
  RECT outer{r.left - in, r.top - in, r.right - in + w - 1, r.bottom - in + w - 1};
  if (w <= 1) outer = r;
  RECT inner{outer.left + w, outer.top + w, outer.right - w, outer.bottom - w};
  FillWithBrush(*dc, inner, dc->s.brush, true);
  if (w <= 1) {
    // The four lines go round the rectangle, each leaving out its end point, which is where the
    // next one starts. Every corner is thus drawn once; under R2_XORPEN a second pass would erase
    // it.
    DrawThinLine(*dc, r.left, r.top, r.right - 1, r.top);
    DrawThinLine(*dc, r.right - 1, r.top, r.right - 1, r.bottom - 1);
    DrawThinLine(*dc, r.right - 1, r.bottom - 1, r.left, r.bottom - 1);
    DrawThinLine(*dc, r.left, r.bottom - 1, r.left, r.top);
  } else {
    // A temporary brush in the pen's colour, never registered and freed when the function returns.
    auto solid = std::make_shared<Object>();
    solid->kind = Kind::Brush;
    solid->color = pen->color;
    // The top and bottom bands take the full width and the side bands just the rows between them,
    // so no pixel is combined with the pen twice.
    FillWithBrush(*dc, RECT{outer.left, outer.top, outer.right, outer.top + w}, solid, true);
    FillWithBrush(*dc, RECT{outer.left, outer.bottom - w, outer.right, outer.bottom}, solid, true);
    FillWithBrush(*dc, RECT{outer.left, outer.top + w, outer.left + w, outer.bottom - w}, solid, true);
    FillWithBrush(*dc, RECT{outer.right - w, outer.top + w, outer.right, outer.bottom - w}, solid, true);
  }
  Touch(*dc);
  return TRUE;
}

namespace {
// Call this after Painter(), which resets the composition mode set here. The painter may be reused
// from an earlier shape, so pen, brush and mode are all set anew.
void SetupShapePainter(Dc& dc, QPainter* p) {
  const auto& pen = dc.s.pen;
  if (pen->penStyle == PS_NULL) {
    p->setPen(Qt::NoPen);
  } else {
    // Width 0 is Qt's cosmetic pen, always one pixel wide.
    QPen q(QColor::fromRgb(TargetColor(dc, pen->color)), pen->penWidth <= 1 ? 0 : pen->penWidth);
    p->setPen(q);
  }
  p->setBrush(QtBrush(dc, dc.s.brush));
  p->setCompositionMode(CompositionFor(dc.s.rop2));
}
}  // namespace

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  DC_OR(FALSE);
  RECT r = DeviceRect(*dc, left, top, right, bottom);
  QPainter* p = Painter(*dc);
  if (!p) return FALSE;
  SetupShapePainter(*dc, p);
  // Qt's outline reaches one pixel past the size it is given, so the size is reduced by one. A box
  // from 0 to 10 passes 9 and covers pixels 0 to 9, leaving the right and bottom edges out as GDI
  // does.
  p->drawEllipse(QRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1));
  Touch(*dc);
  return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
  DC_OR(FALSE);
  if (!points || count < 2) return FALSE;
  QPolygon poly;
  for (int i = 0; i < count; ++i) {
    POINT d = ToDevice(*dc, points[i].x, points[i].y);
    poly << QPoint(d.x, d.y);
  }
  QPainter* p = Painter(*dc);
  if (!p) return FALSE;
  SetupShapePainter(*dc, p);
  // drawPolygon joins the last point to the first, so callers need not repeat it. The fill mode
  // decides about areas that the outline crosses over.
  p->drawPolygon(poly, dc->s.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  Touch(*dc);
  return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  DC_OR(0);
  // Uses the brush as it is, without regard to the drawing mode or to the brush selected in the
  // DC. A null brush draws nothing but still counts as success.
  auto b = LookupBrush(brush);
  if (!rect || !b) return 0;
  FillWithBrush(*dc, DeviceRect(*dc, rect->left, rect->top, rect->right, rect->bottom), b, false);
  Touch(*dc);
  return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  DC_OR(0);
  auto b = LookupBrush(brush);
  if (!rect || !b || IsRectEmpty(rect)) return 0;
  RECT r = DeviceRect(*dc, rect->left, rect->top, rect->right, rect->bottom);
  FillWithBrush(*dc, RECT{r.left, r.top, r.right, r.top + 1}, b, false);
  FillWithBrush(*dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, b, false);
  // The side strips leave out the top and bottom rows, which are already drawn.
  FillWithBrush(*dc, RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, b, false);
  FillWithBrush(*dc, RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, b, false);
  Touch(*dc);
  return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
  if (!rect) return FALSE;
  return PatBlt(hdc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, DSTINVERT);
}

// Sets the DC's background colour to the fill colour and leaves it so, even if nothing gets drawn.
// Functions that use this as a tool, such as DrawEdge, save the background colour and put it back.
void FillSolidRect(HDC hdc, const RECT* rect, COLORREF color) {
  Dc* dc = LookupDc(hdc);
  if (!dc || !rect) return;
  dc->s.bk = color & 0xFFFFFF;
  FillDeviceRect(*dc, DeviceRect(*dc, rect->left, rect->top, rect->right, rect->bottom), TargetColor(*dc, color));
  Touch(*dc);
}

void FillSolidRect(HDC hdc, int x, int y, int cx, int cy, COLORREF color) {
  // A negative size extends to the left or upwards from the given point, since DeviceRect orders
  // the edges. Draw3dRect makes use of this.
  RECT r{x, y, x + cx, y + cy};
  FillSolidRect(hdc, &r, color);
}

void Draw3dRect(HDC hdc, int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
  // The top and left lines stop one pixel short, which gives the top right and bottom left corners
  // to the other colour. For a 10 x 5 box at the origin, the first line covers columns 0 to 8 and
  // the right edge is column 9, drawn from x = 10 with width -1.
  FillSolidRect(hdc, x, y, cx - 1, 1, topLeft);
  FillSolidRect(hdc, x, y, 1, cy - 1, topLeft);
  FillSolidRect(hdc, x + cx, y, -1, cy, bottomRight);
  FillSolidRect(hdc, x, y + cy, cx, -1, bottomRight);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  DC_OR(CLR_INVALID);
  POINT p = ToDevice(*dc, x, y);
  // The clip test also protects the row access. A pixel outside it is reported as CLR_INVALID, not
  // drawn.
  if (!Target(*dc) || !InClip(*dc, p.x, p.y)) return CLR_INVALID;
  EndPainter(*dc);
  unsigned v = TargetColor(*dc, color);
  Row(Target(*dc), p.y)[p.x] = 0xFF000000u | v;
  Touch(*dc);
  // Reports the colour really stored, which on a monochrome bitmap is black or white and may
  // differ from the one asked for.
  return PixelToColor(v);
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  DC_OR(CLR_INVALID);
  POINT p = ToDevice(*dc, x, y);
  if (!Target(*dc) || !InClip(*dc, p.x, p.y)) return CLR_INVALID;
  // Ends the cached painter before the image is read directly.
  EndPainter(*dc);
  return PixelToColor(Row(Target(*dc), p.y)[p.x]);
}

// ---- Raster operations ---------------------------------------------------------

namespace {

// The documented ternary rule: bit (P<<2 | S<<1 | D) of the index gives the result bit.
inline unsigned Rop3(unsigned index, unsigned p, unsigned s, unsigned d) {
  // Common codes are computed directly with the same result as the loop. In the loop a set index
  // bit adds the pixels with that combination of inputs: 0xB8 has bits 3, 4, 5 and 7 set, which
  // keeps the destination where the source is 1 and takes the pattern where it is 0.
  switch (index) {
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFF;
    case 0xCC: return s;
    case 0xF0: return p;
    case 0x55: return ~d & 0xFFFFFF;
    case 0x5A: return p ^ d;
    case 0x66: return s ^ d;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x33: return ~s & 0xFFFFFF;
  }
  unsigned r = 0;
  for (unsigned i = 0; i < 8; ++i)
    if ((index >> i) & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  return r & 0xFFFFFF;
}

// The source matters if the result differs between source bits 1 and 0. For 0xCC the two halves
// are 0x33 and 0, so it does; for 0x5A both are 0x12, so it does not.
bool RopUsesSource(unsigned index) { return ((index >> 2) & 0x33) != (index & 0x33); }
// The same test for the pattern, which selects the upper or lower half of the index: 0xF0 compares
// 0xF with 0, and 0xCC compares 0xC with 0xC.
bool RopUsesPattern(unsigned index) { return ((index >> 4) & 0x0F) != (index & 0x0F); }

// A source image with the colour conversion the destination needs.
struct Source {
  // Not owned; the image has to outlive the call to Blit.
  const QImage* image = nullptr;
  // Set for black and white sources, whose pixels are replaced by the destination DC's text and
  // background colours on a colour target.
  bool mono = false;
  unsigned bkPixel = 0;  // the source DC's background colour, for colour-to-monochrome
};

// The one routine behind all block transfers. The destination is in device coordinates with
// ordered edges, and mirroring is expressed by negative source sizes. For each visible pixel it
// finds the source pixel, converts its colour, and combines it with the pattern and the old pixel.
void Blit(Dc& dst, RECT d, const Source* src, int sx, int sy, int sw, int sh, DWORD rop) {
  QImage* img = Target(dst);
  if (!img) return;
  EndPainter(dst);
  const unsigned index = (rop >> 16) & 0xFF;
  const bool dstMono = TargetIsMono(dst);
  const bool usesPattern = RopUsesPattern(index);
  const int dw = d.right - d.left, dh = d.bottom - d.top;
  if (dw <= 0 || dh <= 0) return;
  // Copy the source first when it is the destination, so overlapping blits read old pixels.
  QImage copy;
  const QImage* simg = src ? src->image : nullptr;
  if (simg == img) {
    copy = img->copy();
    simg = &copy;
  }
  const unsigned text = ColorToPixel(dst.s.text) & 0xFFFFFF, bk = ColorToPixel(dst.s.bk) & 0xFFFFFF;
  const bool solidPattern = dst.s.brush && dst.s.brush->brushStyle == BS_SOLID;
  // A solid brush has the same value everywhere, so it is looked up once and not for every pixel.
  const unsigned solidP = usesPattern && solidPattern ? BrushPixel(dst, dst.s.brush, 0, 0) : 0;
  const bool mirrorX = sw < 0, mirrorY = sh < 0;
  const int asw = std::abs(sw), ash = std::abs(sh);
  for (const RECT& c : EffectiveClip(dst)) {
    RECT i;
    if (!IntersectRect(&i, &d, &c)) continue;
    for (int y = i.top; y < i.bottom; ++y) {
      unsigned* row = Row(img, y);
      int syy = 0;
      const unsigned* srow = nullptr;
      if (simg) {
        // Scaling picks one source pixel per destination pixel. Going from 4 rows to 8,
        // destination row 5 reads source row 2, or row 1 when mirrored. Counting from the
        // destination's edge and not from the clip makes partial redraws pick the same pixels as
        // full ones.
        int oy = ((y - d.top) * ash) / dh;
        syy = sy + (mirrorY ? ash - 1 - oy : oy);
        // Where the source rectangle reaches beyond the image, the destination keeps its pixels;
        // the same holds for columns below.
        if (syy < 0 || syy >= simg->height()) continue;
        srow = reinterpret_cast<const unsigned*>(simg->constScanLine(syy));
      }
      for (int x = i.left; x < i.right; ++x) {
        unsigned s = 0;
        if (srow) {
          int ox = ((x - d.left) * asw) / dw;
          int sxx = sx + (mirrorX ? asw - 1 - ox : ox);
          if (sxx < 0 || sxx >= simg->width()) continue;
          s = srow[sxx] & 0xFFFFFF;
          if (src->mono && !dstMono) {
            s = s ? bk : text;  // monochrome to colour: 1 the background colour, 0 the text colour
          } else if (!src->mono && dstMono) {
            s = s == src->bkPixel ? 0xFFFFFF : 0;  // colour to monochrome: the background colour is white
          }
        }
        unsigned p = usesPattern ? (solidPattern ? solidP : BrushPixel(dst, dst.s.brush, x, y)) : 0;
        unsigned v = Rop3(index, p, s, row[x] & 0xFFFFFF);
        if (dstMono) v = ToMonoPixel(v);
        row[x] = 0xFF000000u | v;
      }
    }
  }
  Touch(dst);
}

}  // namespace

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  DC_OR(FALSE);
  RECT d = DeviceRect(*dc, x, y, x + width, y + height);
  // There is no source, so raster codes used here should combine only pattern and destination; the
  // source counts as 0.
  Blit(*dc, d, nullptr, 0, 0, 0, 0, rop);
  return TRUE;
}

BOOL StretchBlt(HDC dstDc, int x, int y, int width, int height, HDC srcDc, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop) {
  Dc* dst = LookupDc(dstDc);
  if (!dst) return FALSE;
  const unsigned index = (rop >> 16) & 0xFF;
  // DeviceRect loses the direction of the destination, so the sign moves to the source size below:
  // a single negative size mirrors, while two cancel out.
  RECT d = DeviceRect(*dst, x, y, x + width, y + height);
  // A negative destination size mirrors, as a negative source size does.
  if ((width < 0) != (srcWidth < 0)) srcWidth = -std::abs(srcWidth); else srcWidth = std::abs(srcWidth);
  if ((height < 0) != (srcHeight < 0)) srcHeight = -std::abs(srcHeight); else srcHeight = std::abs(srcHeight);
  // Codes that ignore the source work without a source DC, which may then be null.
  if (!RopUsesSource(index)) {
    Blit(*dst, d, nullptr, 0, 0, 0, 0, rop);
    return TRUE;
  }
  Dc* src = LookupDc(srcDc);
  if (!src) return FALSE;
  QImage* simg = Target(*src);
  if (!simg) return FALSE;
  // The source image is read directly, so its painter is ended as well as the destination's.
  EndPainter(*src);
  // The source position goes through the source DC's own origins. Its clip is not consulted.
  POINT so = ToDevice(*src, srcX, srcY);
  Source s;
  s.image = simg;
  s.mono = TargetIsMono(*src);
  s.bkPixel = ColorToPixel(src->s.bk) & 0xFFFFFF;
  int sx = so.x, sy = so.y;
  Blit(*dst, d, &s, sx, sy, srcWidth, srcHeight, rop);
  return TRUE;
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
  // With equal sizes the scaling in Blit maps pixels one to one, and a negative size does not
  // mirror because source and destination share its sign.
  return StretchBlt(dst, x, y, width, height, src, srcX, srcY, width, height, rop);
}

// ---- DIBs ----------------------------------------------------------------------

namespace {

// Decodes an uncompressed DIB of 1, 4, 8, 24 or 32 bits into an image (top row first).
bool DecodeDib(const BITMAPINFO* info, const void* bits, QImage* out, bool* mono) {
  // Checks the header before any pixel is read and fails on compressed data, other depths and
  // sizes outside 1 to 32767. The size of the pixel data is not passed in, so the caller must
  // supply full rows for the stated size.
  if (!info || !bits) return false;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biCompression != BI_RGB || h.biPlanes != 1) return false;
  const int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
  const int w = h.biWidth, hh = std::abs(h.biHeight);
  if (w <= 0 || hh <= 0 || w > 32767 || hh > 32767) return false;
  // A positive height means the rows are stored from the bottom up, a negative one from the top
  // down.
  const bool bottomUp = h.biHeight > 0;
  // The colour table follows the header (whatever its size) and holds biClrUsed entries, or all of them.
  const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(info) + h.biSize);
  const unsigned maxColors = bpp <= 8 ? 1u << bpp : 0;
  // A biClrUsed of 0, or one not below the maximum, means a full table: at 8 bits the value 16
  // gives 16 colours and 0 gives 256. Depths above 8 have no table.
  const unsigned colors = bpp <= 8 ? (h.biClrUsed && h.biClrUsed < maxColors ? h.biClrUsed : maxColors) : 0;
  // DIB rows are padded to 32 bits: 5 pixels of 24 bits are 120 bits and take 16 bytes.
  const long stride = ((static_cast<long>(w) * bpp + 31) / 32) * 4;
  const auto* p = static_cast<const BYTE*>(bits);
  *out = QImage(w, hh, QImage::Format_RGB32);
  if (out->isNull()) return false;
  auto entry = [&](unsigned i) -> unsigned {
    // A pixel may name an entry beyond a short table; it becomes black so that memory after the
    // table is not read.
    if (i >= colors) return 0xFF000000u;
    return 0xFF000000u | (table[i].rgbRed << 16) | (table[i].rgbGreen << 8) | table[i].rgbBlue;
  };
  for (int row = 0; row < hh; ++row) {
    const BYTE* src = p + stride * row;
    unsigned* dst = reinterpret_cast<unsigned*>(out->scanLine(bottomUp ? hh - 1 - row : row));
    for (int x = 0; x < w; ++x) {
      switch (bpp) {
        case 1: dst[x] = entry((src[x / 8] >> (7 - x % 8)) & 1); break;
        // The left pixel of a pair sits in the upper four bits.
        case 4: dst[x] = entry((src[x / 2] >> (x % 2 ? 0 : 4)) & 0xF); break;
        case 8: dst[x] = entry(src[x]); break;
        case 24: dst[x] = 0xFF000000u | (src[3 * x + 2] << 16) | (src[3 * x + 1] << 8) | src[3 * x]; break;
        case 32: dst[x] = 0xFF000000u | (src[4 * x + 2] << 16) | (src[4 * x + 1] << 8) | src[4 * x]; break;
      }
    }
  }
  if (mono) {
    *mono = bpp == 1 && colors == 2 && entry(0) == 0xFF000000u && entry(1) == 0xFFFFFFFFu;
  }
  return true;
}

}  // namespace

int StretchDIBits(HDC hdc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                  const void* bits, const BITMAPINFO* info, UINT, DWORD rop) {
  // Draws part of a DIB, scaled, through Blit. The decoded image has its top row first, so a
  // bottom-up source rectangle is converted: with 100 rows, srcY 10 and a height of 20, it starts
  // at row 100 - 10 - 20 = 70.
  Dc* dc = LookupDc(hdc);
  QImage img;
  if (!dc || !DecodeDib(info, bits, &img, nullptr)) return 0;
  // Source coordinates count from the bottom-left corner of a bottom-up DIB.
  int top = info->bmiHeader.biHeight > 0 ? img.height() - srcY - std::abs(srcHeight) : srcY;
  Source s;
  s.image = &img;
  RECT d = DeviceRect(*dc, x, y, x + width, y + height);
  // As in StretchBlt, the picture is mirrored when source and destination differ in sign.
  int sw = ((width < 0) != (srcWidth < 0)) ? -std::abs(srcWidth) : std::abs(srcWidth);
  int sh = ((height < 0) != (srcHeight < 0)) ? -std::abs(srcHeight) : std::abs(srcHeight);
  Blit(*dc, d, &s, srcX, top, sw, sh, rop);
  return std::abs(srcHeight);
}

int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD width, DWORD height, int srcX, int srcY, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage) {
  if (!info || startScan != 0) return 0;  // banded output is not used
  const int h = std::abs(info->bmiHeader.biHeight);
  // The whole picture has to come in one call: the first scan line must be 0 and all rows present,
  // otherwise nothing is drawn and the result is 0.
  if (static_cast<int>(scanLines) < h) return 0;
  return StretchDIBits(hdc, x, y, static_cast<int>(width), static_cast<int>(height), srcX, srcY,
                       static_cast<int>(width), static_cast<int>(height), bits, info, usage, SRCCOPY)
             ? static_cast<int>(scanLines)
             : 0;
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT) {
  if (!header) return nullptr;
  // The size comes from the header, and the DC decides between colour and monochrome. Without
  // CBM_INIT the bitmap stays black.
  HBITMAP h = CreateCompatibleBitmap(hdc, header->biWidth, std::abs(header->biHeight));
  if (!h || !(init & CBM_INIT)) return h;
  QImage img;
  if (!DecodeDib(info, bits, &img, nullptr)) {
    // The bitmap is already registered at this point, so it has to be deleted on failure or its
    // handle would be lost.
    DeleteObject(h);
    return nullptr;
  }
  auto o = Lookup(h);
  // Keeps the rule that monochrome bitmaps hold nothing but black and white, which Blit depends on
  // when it maps pixels to text and background colours.
  if (o->mono) {
    for (int yy = 0; yy < img.height(); ++yy)
      for (int xx = 0; xx < img.width(); ++xx)
        img.setPixel(xx, yy, 0xFF000000u | ToMonoPixel(img.pixel(xx, yy) & 0xFFFFFF));
  }
  o->image = img;
  return h;
}

int GetDIBits(HDC, HBITMAP bitmap, UINT startScan, UINT scanLines, void* bits, BITMAPINFO* info, UINT) {
  auto o = Lookup(bitmap);
  if (!o || o->kind != Kind::Bitmap || !info) return 0;
  BITMAPINFOHEADER& h = info->bmiHeader;
  const int w = o->image.width(), hh = o->image.height();
  // A bit count of 0 asks for the bitmap's own format. The header is filled in, with a positive
  // height for bottom-up rows, and the call then goes on with those values.
  if (h.biBitCount == 0) {
    h.biWidth = w;
    h.biHeight = hh;
    h.biPlanes = 1;
    h.biBitCount = o->mono ? 1 : 32;
    h.biCompression = BI_RGB;
  }
  const int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return 0;
  // No scaling takes place, so the requested size has to match; the height may be negative to ask
  // for top-down rows.
  if (h.biWidth != w || std::abs(h.biHeight) != hh) return 0;
  const long stride = ((static_cast<long>(w) * bpp + 31) / 32) * 4;
  h.biSizeImage = static_cast<DWORD>(stride * hh);
  // Without a buffer the call just completes the header, including the image size, and returns the
  // number of rows.
  if (!bits) return hh;
  // Palettes: black and white for 1 bit, a grey ramp for 4 and 8 bits.
  auto* table = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(info) + h.biSize);
  const int colors = bpp <= 8 ? 1 << bpp : 0;
  for (int i = 0; i < colors; ++i) {
    // Spreads the entries evenly from black to white: at 4 bits, entry 5 is 5 * 255 / 15 = 85.
    BYTE v = static_cast<BYTE>(i * 255 / (colors - 1));
    table[i] = RGBQUAD{v, v, v, 0};
  }
  const bool bottomUp = h.biHeight > 0;
  auto* out = static_cast<BYTE*>(bits);
  UINT done = 0;
  for (UINT row = startScan; row < startScan + scanLines && static_cast<int>(row) < hh; ++row, ++done) {
    const int yy = bottomUp ? hh - 1 - static_cast<int>(row) : static_cast<int>(row);
    BYTE* d = out + stride * (row - startScan);
    // The 1 and 4 bit cases add their bits to the byte with OR and need it cleared; this also
    // zeroes the padding.
    std::memset(d, 0, static_cast<size_t>(stride));
    for (int x = 0; x < w; ++x) {
      unsigned p = o->image.pixel(x, yy);
      unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      switch (bpp) {
        case 1:
          if ((r + g + b) > 382) d[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
          break;
        case 4:
          // Weighs the channels into a brightness and scales it to 0 to 15. Pure red gives 255 *
          // 30 / 100 = 76 and then 76 * 15 / 255 = 4, the index of the matching grey entry.
          d[x / 2] |= static_cast<BYTE>(((r * 30 + g * 59 + b * 11) / 100 * 15 / 255) << (x % 2 ? 0 : 4));
          break;
        case 8: d[x] = static_cast<BYTE>((r * 30 + g * 59 + b * 11) / 100); break;
        case 24:
          d[3 * x] = static_cast<BYTE>(b);
          d[3 * x + 1] = static_cast<BYTE>(g);
          d[3 * x + 2] = static_cast<BYTE>(r);
          break;
        case 32:
          d[4 * x] = static_cast<BYTE>(b);
          d[4 * x + 1] = static_cast<BYTE>(g);
          d[4 * x + 2] = static_cast<BYTE>(r);
          break;
      }
    }
  }
  return static_cast<int>(done);
}

// ---- Edges ---------------------------------------------------------------------

namespace {
// Draws one ring of an edge, on the sides asked for. Bottom and right come last, so the corners
// they share with the other sides take their colour.
void EdgeLines(HDC hdc, const RECT& r, UINT flags, COLORREF tl, COLORREF br) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (flags & BF_TOP) FillSolidRect(hdc, r.left, r.top, w, 1, tl);
  if (flags & BF_LEFT) FillSolidRect(hdc, r.left, r.top, 1, h, tl);
  if (flags & BF_BOTTOM) FillSolidRect(hdc, r.left, r.bottom - 1, w, 1, br);
  if (flags & BF_RIGHT) FillSolidRect(hdc, r.right - 1, r.top, 1, h, br);
}
// Moves in only the sides that were drawn, so the next ring meets the undrawn sides at their
// original position.
void Deflate(RECT& r, UINT flags) {
  if (flags & BF_LEFT) r.left++;
  if (flags & BF_TOP) r.top++;
  if (flags & BF_RIGHT) r.right--;
  if (flags & BF_BOTTOM) r.bottom--;
}
}  // namespace

// Builds an edge from an outer and an inner ring, each one pixel wide and shrinking r for what
// follows. The caller's rectangle changes only with BF_ADJUST: EDGE_RAISED on all sides turns (0,
// 0, 10, 10) into (2, 2, 8, 8).
BOOL DrawEdge(HDC hdc, RECT* rect, UINT edge, UINT flags) {
  Dc* dc = LookupDc(hdc);
  if (!dc || !rect) return FALSE;
  const COLORREF oldBk = dc->s.bk;
  RECT r = *rect;
  const COLORREF light = GetSysColor(COLOR_3DLIGHT), hilight = GetSysColor(COLOR_3DHILIGHT),
                 shadow = GetSysColor(COLOR_3DSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
  if (flags & BF_MONO) {
    if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) {
      EdgeLines(hdc, r, flags, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
      Deflate(r, flags);
    }
  } else if (flags & BF_FLAT) {
    if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) {
      EdgeLines(hdc, r, flags, shadow, shadow);
      Deflate(r, flags);
    }
    if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) {
      EdgeLines(hdc, r, flags, GetSysColor(COLOR_3DFACE), GetSysColor(COLOR_3DFACE));
      Deflate(r, flags);
    }
  } else {
    // Light falls from the top left, so raised rings have the brighter colour there and sunken
    // ones the darker. BF_SOFT picks the other shade of the pair for the top and left sides.
    if (edge & BDR_RAISEDOUTER) {
      EdgeLines(hdc, r, flags, (flags & BF_SOFT) ? hilight : light, dark);
      Deflate(r, flags);
    } else if (edge & BDR_SUNKENOUTER) {
      EdgeLines(hdc, r, flags, (flags & BF_SOFT) ? dark : shadow, hilight);
      Deflate(r, flags);
    }
    if (edge & BDR_RAISEDINNER) {
      EdgeLines(hdc, r, flags, (flags & BF_SOFT) ? light : hilight, shadow);
      Deflate(r, flags);
    } else if (edge & BDR_SUNKENINNER) {
      EdgeLines(hdc, r, flags, (flags & BF_SOFT) ? shadow : dark, light);
      Deflate(r, flags);
    }
  }
  // Uses the shrunken rectangle, so the fill does not cover the rings.
  if (flags & BF_MIDDLE) FillSolidRect(hdc, &r, GetSysColor((flags & BF_MONO) ? COLOR_WINDOW : COLOR_3DFACE));
  if (flags & BF_ADJUST) *rect = r;
  // FillSolidRect changed the background colour along the way; the caller should not notice.
  dc->s.bk = oldBk;
  return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
  Dc* dc = LookupDc(hdc);
  if (!dc || !rect || IsRectEmpty(rect)) return FALSE;
  QImage* img = Target(*dc);
  if (!img) return FALSE;
  EndPainter(*dc);
  RECT r = DeviceRect(*dc, rect->left, rect->top, rect->right, rect->bottom);
  // Every other pixel of the frame is inverted, so drawing it twice removes it.
  auto flip = [&](int x, int y) {
    // The pattern counts from the rectangle's own corner. A second call with the same rectangle
    // hits the same pixels, which is what removes the frame again.
    if (((x - r.left) + (y - r.top)) % 2 != 0 || !InClip(*dc, x, y)) return;
    unsigned* p = Row(img, y) + x;
    *p = 0xFF000000u | (~*p & 0xFFFFFF);
  };
  for (int x = r.left; x < r.right; ++x) {
    flip(x, r.top);
    // In a rectangle one pixel high, top and bottom are the same row, and flipping it twice would
    // leave nothing visible. The columns are guarded in the same way.
    if (r.bottom - 1 > r.top) flip(x, r.bottom - 1);
  }
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    flip(r.left, y);
    if (r.right - 1 > r.left) flip(r.right - 1, y);
  }
  Touch(*dc);
  return TRUE;
}

// Draws a button of the requested kind: first the raised or sunken body, then the symbol. All of
// it is made of solid rectangles, which change the background colour, so each way out restores it.
BOOL DrawFrameControl(HDC hdc, RECT* rect, UINT type, UINT state) {
  Dc* dc = LookupDc(hdc);
  if (!dc || !rect) return FALSE;
  RECT r = *rect;
  const COLORREF oldBk = dc->s.bk;
  if (type == DFC_BUTTON && !(state & DFCS_BUTTONPUSH)) {
    // Check box: a sunken white box with a tick when checked.
    DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST | ((state & DFCS_FLAT) ? BF_FLAT : 0));
    FillSolidRect(hdc, &r, GetSysColor((state & DFCS_INACTIVE) ? COLOR_3DFACE : COLOR_WINDOW));
    if (state & DFCS_CHECKED) {
      COLORREF c = GetSysColor((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
      // The tick is seven columns of three pixels. The first three step down from cy to cy + 2 and
      // the other four climb from cy + 1 to cy - 2.
      int cx = (r.left + r.right) / 2 - 3, cy = (r.top + r.bottom) / 2 - 1;
      for (int i = 0; i < 7; ++i) {
        int yy = i < 3 ? cy + i : cy + 4 - i;
        FillSolidRect(hdc, cx + i, yy, 1, 3, c);
      }
    }
    dc->s.bk = oldBk;
    return TRUE;
  }
  const bool pushed = state & DFCS_PUSHED;
  if (state & DFCS_FLAT)
    DrawEdge(hdc, &r, pushed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_ADJUST | BF_MIDDLE | BF_FLAT);
  else
    DrawEdge(hdc, &r, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST | BF_MIDDLE);
  // A push button ends here, as its text or picture is left to the caller.
  if (type == DFC_BUTTON) {
    dc->s.bk = oldBk;
    return TRUE;
  }
  // The symbol moves down and to the right with the pressed button.
  if (pushed) OffsetRect(&r, 1, 1);
  const bool inactive = state & DFCS_INACTIVE;
  const int w = r.right - r.left, h = r.bottom - r.top;
  // Leaves about two pixels around the symbol and never drops below 1, so tiny buttons still get
  // valid sizes.
  const int size = std::max(1, std::min(w, h) - 4);
  const int gx = r.left + (w - size) / 2, gy = r.top + (h - size) / 2;
  // Draws the symbol once, shifted by the given offset and in one colour, so that a disabled
  // button can draw it twice.
  auto glyph = [&](int ox, int oy, COLORREF c) {
    // The low byte holds the symbol's number; the pushed, inactive and similar flags lie above it.
    const UINT kind = state & 0xFF;
    if (type == DFC_CAPTION) {
      switch (kind) {
        case DFCS_CAPTIONCLOSE:
          // Two diagonals of two-pixel dashes, one from the left and one from the right, form the
          // cross.
          for (int i = 0; i < size - 1; ++i) {
            FillSolidRect(hdc, gx + ox + i, gy + oy + i, 2, 1, c);
            FillSolidRect(hdc, gx + ox + size - 2 - i, gy + oy + i, 2, 1, c);
          }
          break;
        case DFCS_CAPTIONMIN:
          FillSolidRect(hdc, gx + ox + 1, gy + oy + size - 3, std::max(2, size - 4), 2, c);
          break;
        case DFCS_CAPTIONMAX:
          FillSolidRect(hdc, gx + ox, gy + oy, size - 1, 2, c);
          Draw3dRect(hdc, gx + ox, gy + oy, size - 1, size - 1, c, c);
          break;
        case DFCS_CAPTIONRESTORE: {
          int s2 = std::max(3, size * 2 / 3);
          FillSolidRect(hdc, gx + ox + size - 1 - s2, gy + oy, s2, 2, c);
          Draw3dRect(hdc, gx + ox + size - 1 - s2, gy + oy, s2, s2, c, c);
          // Clears the area of the front window first, so the outline of the one behind does not
          // show through.
          FillSolidRect(hdc, gx + ox, gy + oy + size - 1 - s2, s2, s2, GetSysColor(COLOR_3DFACE));
          FillSolidRect(hdc, gx + ox, gy + oy + size - 1 - s2, s2, 2, c);
          Draw3dRect(hdc, gx + ox, gy + oy + size - 1 - s2, s2, s2, c, c);
          break;
        }
        case DFCS_CAPTIONHELP:
          FillSolidRect(hdc, gx + ox + size / 2 - 1, gy + oy + size - 2, 2, 2, c);
          FillSolidRect(hdc, gx + ox + size / 2 - 1, gy + oy + size / 2, 2, size / 4, c);
          Draw3dRect(hdc, gx + ox + size / 4, gy + oy, size / 2, size / 2, c, c);
          break;
      }
    } else if (type == DFC_SCROLL) {
      // A filled triangle pointing the way the button scrolls.
      const int half = std::max(1, size / 3);
      const int cx = gx + ox + size / 2, cy = gy + oy + size / 2;
      // Line i is 2 * i + 1 pixels long, so a half of 3 gives lines of 1, 3 and 5 pixels. They
      // start at the tip and move away from the direction of scrolling.
      for (int i = 0; i < half; ++i) {
        switch (kind) {
          case DFCS_SCROLLUP: FillSolidRect(hdc, cx - i, cy - half / 2 + i, 2 * i + 1, 1, c); break;
          case DFCS_SCROLLDOWN:
          case DFCS_SCROLLCOMBOBOX: FillSolidRect(hdc, cx - i, cy + half / 2 - i, 2 * i + 1, 1, c); break;
          case DFCS_SCROLLLEFT: FillSolidRect(hdc, cx - half / 2 + i, cy - i, 1, 2 * i + 1, c); break;
          case DFCS_SCROLLRIGHT: FillSolidRect(hdc, cx + half / 2 - i, cy - i, 1, 2 * i + 1, c); break;
        }
      }
    }
  };
  if (inactive) {
    // The highlight copy goes first and one pixel lower right; the shadow copy on top covers most
    // of it, which gives the engraved look of a disabled symbol.
    glyph(1, 1, GetSysColor(COLOR_3DHILIGHT));
    glyph(0, 0, GetSysColor(COLOR_3DSHADOW));
  } else {
    glyph(0, 0, GetSysColor(COLOR_BTNTEXT));
  }
  dc->s.bk = oldBk;
  return TRUE;
}

// ---- Regions -------------------------------------------------------------------

namespace {
ObjectPtr Region(HRGN h) {
  // Looks up a handle and accepts regions only, so the functions below can treat null, unknown
  // handles and other objects alike.
  auto o = Lookup(h);
  return o && o->kind == Kind::Region ? o : nullptr;
}
}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  auto o = std::make_shared<Object>();
  o->kind = Kind::Region;
  // The corners may come in any order. An empty rectangle still gives a valid region, one without
  // rectangles, which programs use as the destination of CombineRgn.
  RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  if (!IsRectEmpty(&r)) o->rects.push_back(r);
  return static_cast<HRGN>(Register(o));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
  // The second source may be missing for RGN_COPY alone. The destination must be an existing
  // region; it is overwritten, not created.
  auto d = Region(dst), ra = Region(a), rb = Region(b);
  if (!d || !ra || (mode != RGN_COPY && !rb)) return ERROR;
  // The result is built separately because the destination may also be one of the sources.
  std::vector<RECT> r;
  switch (mode) {
    case RGN_AND: r = Intersect(ra->rects, rb->rects); break;
    case RGN_OR: r = Union(ra->rects, rb->rects); break;
    // The two differences have no area in common, so joining them gives exactly what belongs to
    // one region but not both.
    case RGN_XOR: r = Union(Subtract(ra->rects, rb->rects), Subtract(rb->rects, ra->rects)); break;
    case RGN_DIFF: r = Subtract(ra->rects, rb->rects); break;
    case RGN_COPY: r = ra->rects; break;
    default: return ERROR;
  }
  d->rects = std::move(r);
  return Complexity(d->rects);
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  auto o = Region(region);
  if (!o) return FALSE;
  o->rects.clear();
  RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  if (!IsRectEmpty(&r)) o->rects.push_back(r);
  return TRUE;
}

int GetRgnBox(HRGN region, RECT* rect) {
  auto o = Region(region);
  if (!o) return ERROR;
  if (rect) *rect = Box(o->rects);
  return Complexity(o->rects);
}

BOOL PtInRegion(HRGN region, int x, int y) {
  auto o = Region(region);
  if (!o) return FALSE;
  for (const RECT& r : o->rects)
    if (PtInRect(&r, POINT{x, y})) return TRUE;
  return FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
  auto ra = Region(a), rb = Region(b);
  if (!ra || !rb) return FALSE;
  // Compares the areas and not the lists: the same area can be cut into rectangles in several
  // ways, and the regions are equal if neither has anything left over.
  return Subtract(ra->rects, rb->rects).empty() && Subtract(rb->rects, ra->rects).empty();
}

int OffsetRgn(HRGN region, int dx, int dy) {
  auto o = Region(region);
  if (!o) return ERROR;
  for (RECT& r : o->rects) OffsetRect(&r, dx, dy);
  return Complexity(o->rects);
}

BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush) {
  auto o = Region(region);
  if (!o) return FALSE;
  for (const RECT& r : o->rects) FillRect(hdc, &r, brush);
  return TRUE;
}

int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
  if (!IsWindow(hwnd)) return 0;
  auto o = Region(region);
  if (region && !o) return 0;
  if (o) {
    // The rectangles are passed on to the window code, and the handle is deleted as the window
    // takes over the region. Callers must not use it after success. A null region removes the
    // shape, and an invalid one changes nothing.
    SetWindowShape(hwnd, o->rects.data(), static_cast<int>(o->rects.size()), true, redraw);
    DeleteObject(region);  // the window owns it now
  } else {
    SetWindowShape(hwnd, nullptr, 0, false, redraw);
  }
  return 1;
}

int GetWindowRgn(HWND hwnd, HRGN region) {
  auto o = Region(region);
  if (!o) return ERROR;
  // Collects the shape first and stores it only on success, so the caller's region is unchanged if
  // the window has no shape.
  std::vector<RECT> rects;
  if (!GetWindowShape(hwnd, [&](const RECT& r) { rects.push_back(r); })) return ERROR;
  o->rects = rects;
  return Complexity(rects);
}

// ---- Capabilities --------------------------------------------------------------

int GetDeviceCaps(HDC hdc, int index) {
  Dc* dc = LookupDc(hdc);
  // Most answers do not depend on the DC, which may be null; only the colour depth looks at it.
  // The resolution is fixed at 96 dots per inch.
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case BITSPIXEL: return dc && TargetIsMono(*dc) ? 1 : 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
    case RASTERCAPS: return 0x0001 | 0x0008 | 0x0200 | 0x0800;  // bitblt, bitmap64, dibtodev, stretchblt
  }
  return 0;
}

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  // The product is formed in 64 bits, so two large int values do not overflow before the division.
  long long v = static_cast<long long>(number) * numerator;
  long long half = std::llabs(static_cast<long long>(denominator)) / 2;
  // Adding half the divisor to the absolute value rounds to nearest, with halves going away from
  // zero: 7 * 1 / 2 gives 4 and -7 * 1 / 2 gives -4. A result beyond the int range is reported as
  // -1, like a zero divisor.
  long long r = (v >= 0) == (denominator > 0) ? (std::llabs(v) + half) / std::llabs(static_cast<long long>(denominator))
                                              : -((std::llabs(v) + half) / std::llabs(static_cast<long long>(denominator)));
  if (r > INT32_MAX || r < INT32_MIN) return -1;
  return static_cast<int>(r);
}

// ---- Drag feedback and font enumeration ----------------------------------------

HBRUSH GetHalftoneBrush() {
  // Made on the first call and shared from then on. The rows alternate 0xAA and 0x55 to form a
  // checkerboard, each followed by a padding byte. The brush has its own copy of the pixels, so
  // the bitmap can be deleted here.
  static HBRUSH brush = [] {
    const BYTE rows[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH b = CreatePatternBrush(pattern);
    DeleteObject(pattern);
    if (auto o = Lookup(b)) o->stock = true;  // shared: never deleted
    return b;
  }();
  return brush;
}

namespace {
std::vector<RECT> Frame(const RECT& r, SIZE size) {
  // Gives the border of a rectangle as strips of the given thickness. When the thickness leaves no
  // interior, the whole rectangle is returned.
  RECT inner{r.left + size.cx, r.top + size.cy, r.right - size.cx, r.bottom - size.cy};
  return IsRectEmpty(&inner) ? std::vector<RECT>{r} : Subtract({r}, inner);
}
// Inverts the rectangles through a brush pattern. White pattern pixels flip the destination and
// black ones leave it, so the same call again restores the picture. The rectangles must not
// overlap, and the DC's brush and colours are put back afterwards.
void InvertRects(HDC hdc, const std::vector<RECT>& rects, HBRUSH brush) {
  HGDIOBJ old = SelectObject(hdc, brush);
  // The halftone pattern takes the DC's colours: keep them black and white.
  COLORREF text = SetTextColor(hdc, RGB(0, 0, 0)), bk = SetBkColor(hdc, RGB(255, 255, 255));
  for (const RECT& r : rects) PatBlt(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, PATINVERT);
  SetTextColor(hdc, text);
  SetBkColor(hdc, bk);
  SelectObject(hdc, old);
}
}  // namespace

// Moves a drag frame by removing the last one and showing the new one. A null last rectangle draws
// the first frame, and a null new rectangle removes the final one. If the brushes differ, the two
// frames are inverted in full, one after the other.
void DrawDragRect(HDC hdc, const RECT* rect, SIZE size, const RECT* last, SIZE sizeLast, HBRUSH brush, HBRUSH brushLast) {
  if (!brush) brush = GetHalftoneBrush();
  if (!brushLast) brushLast = brush;
  std::vector<RECT> now = rect ? Frame(*rect, size) : std::vector<RECT>{};
  std::vector<RECT> before = last ? Frame(*last, sizeLast) : std::vector<RECT>{};
  if (brush == brushLast) {
    // Only where the frames differ: inverting twice would leave no trace.
    InvertRects(hdc, Union(Subtract(now, before), Subtract(before, now)), brush);
  } else {
    InvertRects(hdc, before, brushLast);
    InvertRects(hdc, now, brush);
  }
}

int EnumFontFamiliesEx(HDC hdc, const LOGFONT* font, FONTENUMPROC proc, LPARAM lParam, DWORD) {
  if (!proc) return 0;
  static const char* const kFaces[] = {"Arial", "Courier New", "MS Sans Serif", "Tahoma", "Times New Roman"};
  // An empty name lists every face in the table; otherwise only the face of that name is reported,
  // compared without regard to case.
  std::string wanted = font ? font->lfFaceName : "";
  for (char& c : wanted) c = Cp1252ToLower(c);
  int result = 1;
  for (const char* face : kFaces) {
    std::string lower = face;
    for (char& c : lower) c = Cp1252ToLower(c);
    if (!wanted.empty() && wanted != lower) continue;
    // The other attributes asked for, such as weight and height, are passed through with the face
    // name replaced. A height of 0 becomes -11, so the metrics describe a definite size.
    LOGFONT lf = font ? *font : LOGFONT{};
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    if (lf.lfHeight == 0) lf.lfHeight = -11;
    // The metrics are measured in a temporary memory DC, which leaves the caller's DC untouched.
    // The font is deselected before it is deleted, as DeleteObject would refuse it otherwise.
    HDC mem = CreateCompatibleDC(hdc);
    HFONT f = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(mem, f);
    TEXTMETRIC tm;
    GetTextMetrics(mem, &tm);
    SelectObject(mem, old);
    DeleteObject(f);
    DeleteDC(mem);
    result = proc(&lf, &tm, TRUETYPE_FONTTYPE, lParam);
    // A callback that returns 0 ends the listing. The function's result is the last callback's
    // answer, or 1 if no face matched.
    if (!result) break;
  }
  return result;
}
