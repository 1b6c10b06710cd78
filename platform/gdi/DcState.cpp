// Device contexts: the DC table, the DC kinds, saved state, attributes,
// coordinates and clipping.

#include <QRegion>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemTables.h"
#include "platform/window/WindowHost.h"

namespace gdi {
namespace {

// Owns each Dc; g_mutex guards the table, not the Dc objects in it. The DCs sit on the heap, so
// inserting others does not move a Dc that someone holds a pointer to.
std::unordered_map<std::uintptr_t, std::unique_ptr<Dc>> g_dcs;
// Handles count up by 4 and are not handed out again, so the handle of a deleted DC finds nothing
// in g_dcs instead of some newer DC.
std::uintptr_t g_nextDc = 0x200000;

}  // namespace

// Takes over a half-filled Dc (the caller has set type, window and bounds), gives it the default
// objects and returns its handle. Each object counts how many DC states hold it, hence the
// increments, which Deselect undoes when the DC goes. Only memory DCs get a bitmap here; for the
// others the slot stays as the caller left it.
HDC NewDc(std::unique_ptr<Dc> dc) {
  InitStock();
  InstallDefaultPainters();
  dc->s.pen = StockObjectPtr(BLACK_PEN);
  dc->s.brush = StockObjectPtr(WHITE_BRUSH);
  dc->s.font = StockObjectPtr(SYSTEM_FONT);
  dc->s.pen->selected++;
  dc->s.brush->selected++;
  dc->s.font->selected++;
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

// Gives up one selection of each object a state holds. The current state and every entry in
// Dc::saved count separately, so each must pass through here once before it is dropped or
// overwritten. Empty slots, such as the bitmap of a window DC, are skipped.
void Deselect(State& s) {
  for (auto* o : {&s.pen, &s.brush, &s.font, &s.bitmap})
    if (*o) (*o)->selected--;
}

// The counterpart of Deselect, for a state that has just been copied: the copy refers to the same
// objects and needs counts of its own.
void Reselect(State& s) {
  for (auto* o : {&s.pen, &s.brush, &s.font, &s.bitmap})
    if (*o) (*o)->selected++;
}

// Tells the host that the window's picture has changed. Memory DCs have no window, so nothing is
// reported for them.
void Touch(Dc& dc) {
  if (dc.hwnd && dc.type != Dc::kDesktop)
    if (auto* host = GetWindowHost()) host->SurfaceChanged(dc.hwnd);
}

// The lock covers only the search. The pointer stays good until ReleaseDC or DeleteDC erases the
// entry, so it must not be kept beyond that. Null and unknown handles give null.
Dc* LookupDc(HDC hdc) {
  std::lock_guard lock(g_mutex);
  auto it = g_dcs.find(reinterpret_cast<std::uintptr_t>(hdc));
  return it == g_dcs.end() ? nullptr : it->second.get();
}

namespace {

// The screen as the top-level windows show it, at the desktop DC's size.
void ComposeDesktop(Dc& dc) {
  RECT screen;
  GetWindowRect(GetDesktopWindow(), &screen);
  dc.desktop = QImage(dc.bounds.right, dc.bounds.bottom, QImage::Format_RGB32);
  dc.desktop.fill(ColorToPixel(GetSysColor(COLOR_DESKTOP)));
  QPainter p(&dc.desktop);
  std::vector<HWND> tops;
  // GetWindow lists the windows from the top of the z-order down; the loop below runs backwards so
  // that the topmost is painted last and covers the rest.
  for (HWND t = GetWindow(GetDesktopWindow(), GW_CHILD); t; t = GetWindow(t, GW_HWNDNEXT)) tops.push_back(t);
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    if (!IsWindowVisible(*it)) continue;
    RECT r;
    GetWindowRect(*it, &r);
    const QPoint at(r.left - screen.left, r.top - screen.top);
    // A window with a region shows only that part of itself.
    QRegion shape;
    // The shape's rectangles count from the window's corner and are moved by its place on the
    // desktop picture. A window without a shape is drawn unclipped.
    const bool shaped = GetWindowShape(*it, [&](const RECT& s) {
      shape += QRect(at.x() + s.left, at.y() + s.top, s.right - s.left, s.bottom - s.top);
    });
    p.save();
    if (shaped) p.setClipRegion(shape);
    p.drawImage(at, ComposeWindow(*it));
    p.restore();
  }
}

// The part of its window a DC of a locked window would have drawn into, in window coordinates.
RECT HeldBackArea(const Dc& dc) {
  // The union of the rectangles the DC may draw in. A DC with no base rectangles reports the whole
  // window, and the result is cut to the window's present size, moved to start at 0,0.
  RECT area{0, 0, 0, 0};
  for (const RECT& r : dc.base) UnionRect(&area, &area, &r);
  RECT all;
  GetWindowRect(dc.hwnd, &all);
  OffsetRect(&all, -all.left, -all.top);
  if (dc.base.empty()) area = all;
  IntersectRect(&area, &area, &all);
  return area;
}

}  // namespace

// The image this DC draws into, or null when drawing has nowhere to go. Asking has side effects:
// the first call for a desktop DC composes the picture, which later calls reuse, and a call for a
// locked window records the area to repaint. EffectiveClip calls this too, so a mere clip query
// can trigger either.
QImage* Target(Dc& dc) {
  switch (dc.type) {
    case Dc::kMemory:
      return dc.s.bitmap ? &dc.s.bitmap->image : nullptr;
    case Dc::kDesktop:
      if (dc.desktop.isNull()) ComposeDesktop(dc);
      return &dc.desktop;
    case Dc::kPrinter:
      return dc.page.isNull() ? nullptr : &dc.page;
    default:
      // A locked window draws nothing; where it would have drawn is painted again when the lock ends.
      if (IsWindowUpdateLocked(dc.hwnd)) {
        NoteDrawingHeldBack(dc.hwnd, HeldBackArea(dc));
        return nullptr;
      }
      return WindowSurface(dc.hwnd);
  }
}

bool TargetIsMono(Dc& dc) {
  return dc.type == Dc::kMemory && dc.s.bitmap && dc.s.bitmap->mono;
}

// Works out where the DC may draw, in surface coordinates: base (the window area or update area),
// cut by bounds, by the image and by the DC's own clip. The result is cached in the Dc, and the
// returned reference changes with the next recalculation.
const std::vector<RECT>& EffectiveClip(Dc& dc) {
  QImage* img = Target(dc);
  // These DCs follow their image: selecting another bitmap or starting a page of another size
  // changes the bounds without any call that touches clipVersion.
  if ((dc.type == Dc::kMemory || dc.type == Dc::kPrinter) && img) {
    dc.bounds = RECT{0, 0, img->width(), img->height()};
    dc.base = {dc.bounds};
  }
  if (dc.type != Dc::kMemory && dc.type != Dc::kDesktop && dc.type != Dc::kPrinter && dc.hwnd) {
    // The window may have been resized since the DC was made.
    RECT off = dc.type == Dc::kWindow ? RECT{} : GetClientOffsetRect(dc.hwnd);
    if (dc.type == Dc::kWindow) {
      RECT wr;
      GetWindowRect(dc.hwnd, &wr);
      off = RECT{0, 0, wr.right - wr.left, wr.bottom - wr.top};
    }
    // A paint DC keeps its base, the update area fixed by BeginPaint, when the window is resized;
    // the other window DCs take the new area whole.
    if (!EqualRect(&off, &dc.bounds)) {
      dc.bounds = off;
      if (dc.type != Dc::kPaint) dc.base = {off};
      dc.clipVersion++;
    }
  }
  // The cache key mixes in the image size, so swapping the image for one of another size refreshes
  // the clip although clipVersion stands still. A 100 by 50 image adds 791900 + 5236450 = 6028350.
  const std::uint64_t version = dc.clipVersion + (img ? static_cast<std::uint64_t>(img->width()) * 7919 +
                                                            static_cast<std::uint64_t>(img->height()) * 104729
                                                      : 0);
  if (dc.effectiveVersion != version) {
    std::vector<RECT> r = Intersect(dc.base, {dc.bounds});
    if (img) r = Intersect(r, {RECT{0, 0, img->width(), img->height()}});
    // hasClip is tested rather than the list being empty, because an empty clip is a valid one
    // that hides everything.
    if (dc.s.hasClip) r = Intersect(r, dc.s.clip);
    dc.effective = std::move(r);
    dc.effectiveVersion = version;
  }
  return dc.effective;
}

// Closes the painter kept open between drawing calls. Qt allows one active painter per image, so
// it has to end before something else paints there or the image goes away. The next Painter call
// opens a new one.
void EndPainter(Dc& dc) {
  if (dc.painter) {
    dc.painter->end();
    dc.painter.reset();
    dc.painterImage = nullptr;
  }
}

// Returns the DC's painter, kept open across calls, with its clip brought up to date; null when
// there is no image to draw on. EffectiveClip must run before the version comparison below, since
// it is what refreshes effectiveVersion.
QPainter* Painter(Dc& dc) {
  QImage* img = Target(dc);
  if (!img || img->isNull()) return nullptr;
  const auto& clip = EffectiveClip(dc);
  // A different image, or the same one at another size, makes the open painter useless.
  if (dc.painter && (dc.painterImage != img || dc.painterSize != img->size())) EndPainter(dc);
  if (!dc.painter) {
    dc.painter = std::make_unique<QPainter>(img);
    dc.painterImage = img;
    dc.painterSize = img->size();
    // Zero means that no clip has been set on this painter yet. With a real image effectiveVersion
    // includes its size and so differs from 0, which makes the block below run.
    dc.painterClipVersion = 0;
    dc.painter->setRenderHint(QPainter::Antialiasing, false);
  }
  if (dc.painterClipVersion != dc.effectiveVersion) {
    QRegion region;
    for (const RECT& r : clip) region += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    dc.painter->setClipRegion(region);
    dc.painterClipVersion = dc.effectiveVersion;
  }
  // The painter is shared by successive calls, so a mode left over from an earlier one is put back
  // here.
  if (dc.painter->compositionMode() != QPainter::CompositionMode_SourceOver)
    dc.painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  return dc.painter.get();
}

namespace {
// v * num / den rounded to the nearest whole number (halves away from zero).
long long ScaleRound(long long v, long long num, long long den) {
  // A zero divisor leaves v as it is. A negative one hands its sign to num, so that only the
  // product's sign matters below. Integer division cuts towards zero, hence the mirrored form for
  // negatives: 5 * 1 / 2 gives (5 + 1) / 2 = 3, and -5 gives -3.
  if (den == 0) return v;
  if (den < 0) {
    num = -num;
    den = -den;
  }
  const long long p = v * num;
  return p >= 0 ? (p + den / 2) / den : -((-p + den / 2) / den);
}
}  // namespace

// False when logical and device units are the same size, in which case the conversions only shift
// by the origins.
bool Scaled(const Dc& dc) {
  return dc.s.mapMode != MM_TEXT &&
         (dc.s.windowExt.cx != dc.s.viewportExt.cx || dc.s.windowExt.cy != dc.s.viewportExt.cy);
}

// Logical to surface coordinates: subtract the window origin, scale, then add the viewport origin
// and devOrigin, the place of the DC's area on the surface. With window origin 10, window extent
// 100, viewport extent 200, viewport origin 5 and devOrigin 4, x = 30 becomes 20 * 200 / 100 + 5 +
// 4 = 49.
POINT ToDevice(const Dc& dc, int x, int y) {
  if (!Scaled(dc))
    return POINT{x - dc.s.windowOrg.x + dc.s.viewportOrg.x + dc.devOrigin.x,
                 y - dc.s.windowOrg.y + dc.s.viewportOrg.y + dc.devOrigin.y};
  const long long dx = ScaleRound(static_cast<long long>(x) - dc.s.windowOrg.x, dc.s.viewportExt.cx, dc.s.windowExt.cx);
  const long long dy = ScaleRound(static_cast<long long>(y) - dc.s.windowOrg.y, dc.s.viewportExt.cy, dc.s.windowExt.cy);
  return POINT{static_cast<LONG>(dx + dc.s.viewportOrg.x + dc.devOrigin.x),
               static_cast<LONG>(dy + dc.s.viewportOrg.y + dc.devOrigin.y)};
}

// The steps of ToDevice in reverse: in the example there, 49 - 4 - 5 = 40, 40 * 100 / 200 = 20,
// plus 10 is 30 again. When the mapping shrinks, several logical points share a device point, so
// the round trip need not be exact.
POINT ToLogical(const Dc& dc, int x, int y) {
  const long long dx = static_cast<long long>(x) - dc.devOrigin.x - dc.s.viewportOrg.x;
  const long long dy = static_cast<long long>(y) - dc.devOrigin.y - dc.s.viewportOrg.y;
  if (!Scaled(dc)) return POINT{static_cast<LONG>(dx + dc.s.windowOrg.x), static_cast<LONG>(dy + dc.s.windowOrg.y)};
  return POINT{static_cast<LONG>(ScaleRound(dx, dc.s.windowExt.cx, dc.s.viewportExt.cx) + dc.s.windowOrg.x),
               static_cast<LONG>(ScaleRound(dy, dc.s.windowExt.cy, dc.s.viewportExt.cy) + dc.s.windowOrg.y)};
}

// Scales a length, so origins play no part. A length other than 0 stays at least 1 so that it does
// not vanish, and it keeps its sign even if the axis is flipped: with extents 100 to 10, a length
// of 3 rounds to 0 and becomes 1, and -3 becomes -1.
int ScaleX(const Dc& dc, int length) {
  if (!Scaled(dc) || length == 0) return length;
  const long long v = std::llabs(ScaleRound(length, dc.s.viewportExt.cx, dc.s.windowExt.cx));
  return static_cast<int>(std::max(1LL, v)) * (length < 0 ? -1 : 1);
}

// As ScaleX, with the vertical extents.
int ScaleY(const Dc& dc, int length) {
  if (!Scaled(dc) || length == 0) return length;
  const long long v = std::llabs(ScaleRound(length, dc.s.viewportExt.cy, dc.s.windowExt.cy));
  return static_cast<int>(std::max(1LL, v)) * (length < 0 ? -1 : 1);
}

// Closes the painters of every DC on this window, so that its surface can be replaced or painted
// by others. The DCs and their handles live on.
void EndPaintersOf(HWND hwnd) {
  std::lock_guard lock(g_mutex);
  for (auto& [k, dc] : g_dcs)
    if (dc->hwnd == hwnd) EndPainter(*dc);
}

}  // namespace gdi

using namespace gdi;

// ---- DCs -----------------------------------------------------------------------

HDC GetDC(HWND hwnd) {
  auto dc = std::make_unique<Dc>();
  if (!hwnd || hwnd == GetDesktopWindow()) {
    // The desktop: a picture of the top-level windows, composed when
    // something first reads or draws on it (most callers only want a DC to
    // make compatible ones from); drawing on it is dropped.
    dc->type = Dc::kDesktop;
    RECT screen;
    GetWindowRect(GetDesktopWindow(), &screen);
    dc->bounds = RECT{0, 0, screen.right - screen.left, screen.bottom - screen.top};
    dc->base = {dc->bounds};
    return NewDc(std::move(dc));
  }
  // From here on it is an ordinary window. Its DC draws on the surface of the whole window, with
  // devOrigin moving logical 0,0 to the client area's corner: a client area at 4,24 puts 0,0
  // there, and bounds keep drawing off the frame.
  if (!IsWindow(hwnd)) return nullptr;
  dc->type = Dc::kClient;
  dc->hwnd = hwnd;
  RECT c = GetClientOffsetRect(hwnd);
  dc->devOrigin = POINT{c.left, c.top};
  dc->bounds = c;
  dc->base = {c};
  return NewDc(std::move(dc));
}

// Bounds start at the window's own corner and take in the frame as well as the client area. The
// size is read again in EffectiveClip.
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

// Memory DCs are refused; they end with DeleteDC. The painter ends before Touch so that the
// surface is finished when the host hears of the change. The current state and the saved ones all
// give back their selections, or the objects would still count as selected.
int ReleaseDC(HWND, HDC hdc) {
  Dc* dc = LookupDc(hdc);
  if (!dc || dc->type == Dc::kMemory) return 0;
  EndPainter(*dc);
  Touch(*dc);
  Deselect(dc->s);
  for (auto& s : dc->saved) Deselect(s);
  std::lock_guard lock(g_mutex);
  g_dcs.erase(reinterpret_cast<std::uintptr_t>(hdc));
  return 1;
}

// The DC passed in is not looked at: every memory DC starts with the default bitmap, and its size
// and depth follow the bitmap selected later.
HDC CreateCompatibleDC(HDC) {
  auto dc = std::make_unique<Dc>();
  dc->type = Dc::kMemory;
  return NewDc(std::move(dc));
}

// Takes DCs of any kind. The lock comes only after LookupDc, which takes g_mutex itself.
BOOL DeleteDC(HDC hdc) {
  Dc* dc = LookupDc(hdc);
  if (!dc) return FALSE;
  EndPainter(*dc);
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

// Starts a paint: takes the window's pending update, has the frame painted, hides the caret, then
// makes a client DC narrowed to the update area and sends WM_ERASEBKGND through it. Each
// successful call needs an EndPaint, which frees the DC and brings the caret back.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  InstallDefaultPainters();
  if (!ps || !IsWindow(hwnd)) return nullptr;
  PendingPaint pending = TakePendingPaint(hwnd);
  if (pending.nonClient) SendMessage(hwnd, WM_NCPAINT, 1, 0);
  HideCaretForPaint(hwnd);
  HDC hdc = GetDC(hwnd);
  Dc* dc = LookupDc(hdc);
  // With this type EffectiveClip leaves base alone on a resize, so the update area set below lasts
  // until EndPaint.
  dc->type = Dc::kPaint;
  RECT update = pending.update;
  // The update area is in client coordinates, base in surface coordinates: with the client area at
  // 4,24, an update of 0,0,50,20 becomes 4,24,54,44.
  OffsetRect(&update, dc->devOrigin.x, dc->devOrigin.y);
  dc->base = Intersect({update}, {dc->bounds});
  dc->clipVersion++;
  *ps = PAINTSTRUCT{};
  ps->hdc = hdc;
  ps->rcPaint = pending.update;
  ps->fErase = TRUE;
  if (pending.erase)
    ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
  return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  // The DC goes first, so that its painter is closed and the picture reported before the caret
  // returns.
  ReleaseDC(hwnd, ps->hdc);
  RestoreCaretAfterPaint(hwnd);
  return TRUE;
}

// ---- State ---------------------------------------------------------------------

int SaveDC(HDC hdc) {
  Dc* dc = LookupDc(hdc);
  if (!dc) return 0;
  // The saved copy shares its objects with the current state, so their counts go up by one. The
  // level returned counts from 1: the first save gives 1.
  dc->saved.push_back(dc->s);
  Reselect(dc->s);
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int savedDC) {
  Dc* dc = LookupDc(hdc);
  if (!dc) return FALSE;
  int n = static_cast<int>(dc->saved.size());
  // A negative level counts back from the latest save: with three saves, -1 means level 3 and -3
  // means level 1. A level outside 1 to n changes nothing.
  int level = savedDC < 0 ? n + 1 + savedDC : savedDC;
  if (level < 1 || level > n) return FALSE;
  EndPainter(*dc);
  // Later saves are thrown away, and the one restored is used up as well: after three saves,
  // RestoreDC to level 1 leaves none.
  while (static_cast<int>(dc->saved.size()) > level) {
    Deselect(dc->saved.back());
    dc->saved.pop_back();
  }
  Deselect(dc->s);
  // The saved state brings its selection counts with it, so no Reselect is needed here.
  dc->s = dc->saved.back();
  dc->saved.pop_back();
  // The clip belongs to the state and may differ now. clipVersion itself is not part of the state,
  // so it keeps rising and an old cached clip cannot match by chance.
  dc->clipVersion++;
  return TRUE;
}

// Opens a function that works on a DC: declares dc, or returns the given failure value for an
// unknown handle. It needs a parameter named hdc and, as two statements, cannot be the body of an
// if.
#define DC_OR(ret)        \
  Dc* dc = LookupDc(hdc); \
  if (!dc) return ret

// Only the low 24 bits, the red, green and blue parts, are kept. Like the other setters built on
// std::exchange, it returns the previous value.
COLORREF SetTextColor(HDC hdc, COLORREF c) {
  DC_OR(CLR_INVALID);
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
// An unknown mode is refused with 0 and the old one stays.
int SetBkMode(HDC hdc, int mode) {
  DC_OR(0);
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
// Failure is all bits set, because 0 is a valid alignment (left and top).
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
  if (mode != MM_TEXT && mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC) return 0;
  const int previous = dc->s.mapMode;
  dc->s.mapMode = mode;
  // MM_TEXT means one unit per pixel, so the extents go back to 1:1. The other modes start with
  // whatever extents are in force.
  if (mode == MM_TEXT) {
    dc->s.windowExt = SIZE{1, 1};
    dc->s.viewportExt = SIZE{1, 1};
  }
  return previous;
}
int GetMapMode(HDC hdc) {
  DC_OR(0);
  return dc->s.mapMode;
}

namespace {
// In MM_ISOTROPIC a logical unit is as long on both axes: the viewport extent
// that would stretch one axis more than the other is shortened.
void KeepIsotropic(State& s) {
  if (s.mapMode != MM_ISOTROPIC || !s.windowExt.cx || !s.windowExt.cy) return;
  // Compares the two scales and lowers the larger one. With a 100 by 100 window extent and a 300
  // by 200 viewport extent, sx = 3 and sy = 2, so the viewport's width becomes 100 * 2 = 200.
  const double sx = std::abs(static_cast<double>(s.viewportExt.cx) / s.windowExt.cx);
  const double sy = std::abs(static_cast<double>(s.viewportExt.cy) / s.windowExt.cy);
  if (sx > sy)
    s.viewportExt.cx = static_cast<LONG>(std::lround(s.windowExt.cx * sy)) * (s.viewportExt.cx < 0 ? -1 : 1);
  else if (sy > sx)
    s.viewportExt.cy = static_cast<LONG>(std::lround(s.windowExt.cy * sx)) * (s.viewportExt.cy < 0 ? -1 : 1);
}
}  // namespace

BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* old) {
  DC_OR(FALSE);
  if (old) *old = dc->s.windowExt;
  // In MM_TEXT the extents are fixed: the call succeeds without effect. Zero is refused in the
  // other modes because the extents serve as divisors.
  if (dc->s.mapMode == MM_TEXT) return TRUE;
  if (x == 0 || y == 0) return FALSE;
  dc->s.windowExt = SIZE{x, y};
  // This can only shorten the viewport extent and does not remember the one asked for, so in
  // MM_ISOTROPIC set the window extent first and the viewport extent after it.
  KeepIsotropic(dc->s);
  return TRUE;
}
BOOL GetWindowExtEx(HDC hdc, SIZE* out) {
  DC_OR(FALSE);
  if (out) *out = dc->s.windowExt;
  return TRUE;
}
BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* old) {
  DC_OR(FALSE);
  if (old) *old = dc->s.viewportExt;
  if (dc->s.mapMode == MM_TEXT) return TRUE;
  if (x == 0 || y == 0) return FALSE;
  dc->s.viewportExt = SIZE{x, y};
  // In MM_ISOTROPIC the extent read back afterwards can be smaller than the one passed in.
  KeepIsotropic(dc->s);
  return TRUE;
}
BOOL GetViewportExtEx(HDC hdc, SIZE* out) {
  DC_OR(FALSE);
  if (out) *out = dc->s.viewportExt;
  return TRUE;
}
// No mode is stored: the DC stays in GM_COMPATIBLE, which is reported as the previous mode for
// either valid request.
int SetGraphicsMode(HDC hdc, int mode) {
  DC_OR(0);
  return mode == GM_ADVANCED || mode == GM_COMPATIBLE ? GM_COMPATIBLE : 0;
}
int SetStretchBltMode(HDC hdc, int mode) {
  DC_OR(0);
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return std::exchange(dc->s.stretchMode, mode);
}
// Anything other than WINDING counts as ALTERNATE.
int SetPolyFillMode(HDC hdc, int mode) {
  DC_OR(0);
  return std::exchange(dc->s.polyFill, mode == WINDING ? WINDING : ALTERNATE);
}
// The origins leave clipVersion alone because the clip is held in surface coordinates: moving an
// origin shifts later drawing, not the clip already set.
BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old) {
  DC_OR(FALSE);
  if (old) *old = dc->s.windowOrg;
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
  dc->s.brushOrg = POINT{x, y};
  return TRUE;
}
// The position is kept in logical units, so a later change of origin or scale moves the point it
// stands for.
BOOL MoveToEx(HDC hdc, int x, int y, POINT* old) {
  DC_OR(FALSE);
  if (old) *old = dc->s.pos;
  dc->s.pos = POINT{x, y};
  return TRUE;
}
BOOL GetCurrentPositionEx(HDC hdc, POINT* out) {
  DC_OR(FALSE);
  if (out) *out = dc->s.pos;
  return TRUE;
}
// Device points here count from the DC's origin (not the surface's corner).
BOOL DPtoLP(HDC hdc, POINT* points, int count) {
  DC_OR(FALSE);
  // ToLogical expects surface coordinates, so devOrigin is added first, and LPtoDP takes it off
  // again. In a client DC with plain mapping, device 0,0 therefore gives logical 0,0 wherever the
  // client area lies. A null array is skipped and still succeeds.
  for (int i = 0; points && i < count; ++i)
    points[i] = ToLogical(*dc, points[i].x + dc->devOrigin.x, points[i].y + dc->devOrigin.y);
  return TRUE;
}
BOOL LPtoDP(HDC hdc, POINT* points, int count) {
  DC_OR(FALSE);
  for (int i = 0; points && i < count; ++i) {
    const POINT d = ToDevice(*dc, points[i].x, points[i].y);
    points[i] = POINT{d.x - dc->devOrigin.x, d.y - dc->devOrigin.y};
  }
  return TRUE;
}

// ---- Clipping ------------------------------------------------------------------

namespace gdi {
// Sorts the corners after conversion, since extents of opposite sign flip an axis: with a vertical
// scale of -1, top 0 and bottom 10 become 0 and -10, and the result runs from -10 to 0.
RECT DeviceRect(const Dc& dc, int l, int t, int r, int b) {
  POINT a = ToDevice(dc, l, t), c = ToDevice(dc, r, b);
  return RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}
// The clip that the next clip operation builds on. Without one it starts from bounds, not base;
// EffectiveClip applies the update area of a paint DC separately.
std::vector<RECT> CurrentClip(Dc& dc) {
  return dc.s.hasClip ? dc.s.clip : std::vector<RECT>{dc.bounds};
}
}  // namespace gdi

namespace {
// Every clip operation ends the same way: the DC has a clip of its own now,
// cached effective clips are stale, and the caller learns its complexity.
int ReplaceClip(gdi::Dc& dc, std::vector<RECT> clip) {
  dc.s.clip = std::move(clip);
  dc.s.hasClip = true;
  dc.clipVersion++;
  return gdi::Complexity(gdi::EffectiveClip(dc));
}
}  // namespace

int GetClipBox(HDC hdc, RECT* rect) {
  DC_OR(ERROR);
  const auto& clip = EffectiveClip(*dc);
  RECT box = Box(clip);
  // The clip is in surface coordinates, the answer in logical ones. Unscaled, a shift by where
  // logical 0,0 falls is enough: a clip of 4,24,204,124 with 0,0 at 4,24 gives 0,0,200,100.
  // Scaled, both corners are converted and sorted again in case an axis is flipped.
  if (Scaled(*dc)) {
    const POINT a = ToLogical(*dc, box.left, box.top), b = ToLogical(*dc, box.right, box.bottom);
    box = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  } else {
    POINT o = ToDevice(*dc, 0, 0);
    OffsetRect(&box, -o.x, -o.y);
  }
  if (rect) *rect = box;
  return Complexity(clip);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  DC_OR(ERROR);
  return ReplaceClip(*dc, Intersect(CurrentClip(*dc), {DeviceRect(*dc, left, top, right, bottom)}));
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  DC_OR(ERROR);
  return ReplaceClip(*dc, Subtract(CurrentClip(*dc), DeviceRect(*dc, left, top, right, bottom)));
}

int SelectClipRgn(HDC hdc, HRGN region) {
  DC_OR(ERROR);
  // No region means no clip of its own any more, but base still applies: a paint DC stays limited
  // to its update area.
  if (!region) {
    dc->s.hasClip = false;
    dc->s.clip.clear();
    dc->clipVersion++;
    return Complexity(EffectiveClip(*dc));
  }
  auto o = Lookup(region);
  if (!o || o->kind != Kind::Region) return ERROR;
  // Region coordinates are device units relative to the DC's origin.
  std::vector<RECT> clip;
  clip.reserve(o->rects.size());
  // The rectangles are copied, so later changes to the region do not reach the DC. Only devOrigin
  // is added; the mapping mode and the logical origins do not apply to regions.
  for (RECT r : o->rects) {
    OffsetRect(&r, dc->devOrigin.x, dc->devOrigin.y);
    clip.push_back(r);
  }
  return ReplaceClip(*dc, std::move(clip));
}

BOOL PtVisible(HDC hdc, int x, int y) {
  DC_OR(FALSE);
  POINT p = ToDevice(*dc, x, y);
  return InClip(*dc, p.x, p.y);
}

// A partial overlap with the clip is enough.
BOOL RectVisible(HDC hdc, const RECT* rect) {
  DC_OR(FALSE);
  if (!rect) return FALSE;
  RECT d = DeviceRect(*dc, rect->left, rect->top, rect->right, rect->bottom);
  return !Intersect(EffectiveClip(*dc), {d}).empty();
}

// ---- Capabilities --------------------------------------------------------------

int GetDeviceCaps(HDC hdc, int index) {
  // An unknown or null handle is not an error here: it falls through to the screen's values below.
  Dc* dc = LookupDc(hdc);
  if (dc && dc->type == Dc::kPrinter) {
    // Kept at 1 or more because the sizes in millimetres divide by it.
    const int dpi = std::max(1, dc->printDpi);
    switch (index) {
      case TECHNOLOGY:
        return DT_RASPRINTER;
      case LOGPIXELSX:
      case LOGPIXELSY:
        return dpi;
      case HORZRES:
        return dc->page.width();
      case VERTRES:
        return dc->page.height();
      case HORZSIZE:  // millimetres
        // An inch is 25.4 mm, written as 254 over 10 to stay in whole numbers: 2480 pixels at 300
        // dpi give 2480 * 254 / 3000, rounded to 210 mm.
        return MulDiv(dc->page.width(), 254, dpi * 10);
      case VERTSIZE:
        return MulDiv(dc->page.height(), 254, dpi * 10);
      case PHYSICALWIDTH:
        return dc->paper.cx;
      case PHYSICALHEIGHT:
        return dc->paper.cy;
      case PHYSICALOFFSETX:
        return dc->paperOffset.x;
      case PHYSICALOFFSETY:
        return dc->paperOffset.y;
      case BITSPIXEL:
        return 32;
      case PLANES:
        return 1;
      case NUMCOLORS:
        return -1;
      case RASTERCAPS:
        return 0x0001 | 0x0008 | 0x0200 | 0x0800;
    }
    return 0;
  }
  switch (index) {
    case TECHNOLOGY:
      return DT_RASDISPLAY;
    case LOGPIXELSX:
    case LOGPIXELSY:
      return 96;
    case BITSPIXEL:
      // A memory DC with a monochrome bitmap has one bit per pixel, so the answer can change when
      // another bitmap is selected.
      return dc && TargetIsMono(*dc) ? 1 : 32;
    case PLANES:
      return 1;
    case NUMCOLORS:
      return -1;
    case HORZRES:
      return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES:
      return GetSystemMetrics(SM_CYSCREEN);
    case RASTERCAPS:
      return 0x0001 | 0x0008 | 0x0200 | 0x0800;  // bitblt, bitmap64, dibtodev, stretchblt
  }
  return 0;
}

// number * numerator / denominator, rounded with halves away from zero: 5 * 1 / 2 gives 3 and -5 *
// 1 / 2 gives -3. The 64-bit product cannot overflow. A zero denominator or a result beyond 32
// bits gives -1, which can also be a genuine result.
int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  long long v = static_cast<long long>(number) * numerator;
  long long half = std::llabs(static_cast<long long>(denominator)) / 2;
  // Rounds the absolute values and puts the sign on afterwards, because adding half to a negative
  // product would round the wrong way.
  long long r = (v >= 0) == (denominator > 0)
                    ? (std::llabs(v) + half) / std::llabs(static_cast<long long>(denominator))
                    : -((std::llabs(v) + half) / std::llabs(static_cast<long long>(denominator)));
  if (r > INT32_MAX || r < INT32_MIN) return -1;
  return static_cast<int>(r);
}
