// Objects and DC state shared by the drawing sources. Not for callers.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <memory>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/gdi/Gdi.h"

namespace gdi {

enum class Kind { Pen, Brush, Font, Bitmap, Region };

struct Object {
  Kind kind = Kind::Pen;
  bool stock = false;
  std::uintptr_t handle = 0;  // the handle it was registered under (the table holds it while it lives)
  int selected = 0;  // DCs that have it selected
  // Pen.
  int penStyle = PS_SOLID;
  int penWidth = 1;
  COLORREF color = 0;
  // Brush.
  UINT brushStyle = BS_SOLID;
  int hatch = 0;
  int sysColor = -1;  // a system colour brush follows the colour table
  QImage pattern;
  bool patternMono = false;
  // Font.
  LOGFONT logFont;
  const void* resolvedFont = nullptr;  // the font and metrics made for logFont, cached
  // Bitmap.
  QImage image;
  bool mono = false;
  // Region.
  std::vector<RECT> rects;
};
using ObjectPtr = std::shared_ptr<Object>;

ObjectPtr Lookup(HGDIOBJ handle);
ObjectPtr LookupBrush(HBRUSH brush);  // also (HBRUSH)(COLOR_x + 1)

struct State {
  ObjectPtr pen, brush, font, bitmap;
  COLORREF text = RGB(0, 0, 0);
  COLORREF bk = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  UINT align = TA_LEFT | TA_TOP;
  int polyFill = ALTERNATE;
  POINT windowOrg, viewportOrg, brushOrg, pos;
  // The mapping: MM_TEXT maps one logical unit to one pixel; MM_ISOTROPIC and
  // MM_ANISOTROPIC scale by viewportExt / windowExt on each axis.
  int mapMode = MM_TEXT;
  SIZE windowExt{1, 1}, viewportExt{1, 1};
  int stretchMode = BLACKONWHITE;
  bool hasClip = false;
  std::vector<RECT> clip;  // device coordinates
};

struct Dc {
  enum Type { kWindow, kClient, kPaint, kMemory, kDesktop, kPrinter } type = kMemory;
  HWND hwnd = nullptr;
  State s;
  std::vector<State> saved;
  POINT devOrigin;          // where logical 0,0 lands in the image, before the origins
  RECT bounds;              // the part of the image this DC may touch
  std::vector<RECT> base;   // clipping given by the DC kind (update rectangle for paint DCs)
  QImage desktop;           // the composed screen for the desktop DC
  QImage page;              // the printable area of a printer DC's page
  int printDpi = 0;         // a printer DC's resolution
  SIZE paper{0, 0};         // a printer DC's whole sheet, in its pixels
  POINT paperOffset{0, 0};  // where the printable area starts on the sheet
  std::unique_ptr<QPainter> painter;
  QImage* painterImage = nullptr;
  QSize painterSize;
  std::uint64_t clipVersion = 1;
  std::uint64_t painterClipVersion = 0;
  std::vector<RECT> effective;
  std::uint64_t effectiveVersion = 0;
};

Dc* LookupDc(HDC hdc);
// Enters a new DC into the table with the stock objects selected.
HDC NewDc(std::unique_ptr<Dc> dc);
QImage* Target(Dc& dc);
bool TargetIsMono(Dc& dc);
const std::vector<RECT>& EffectiveClip(Dc& dc);
void EndPainter(Dc& dc);
// A painter on the target with the DC's clip set and device coordinates.
QPainter* Painter(Dc& dc);
POINT ToDevice(const Dc& dc, int x, int y);
// The logical point at a device point of the DC's target (the inverse of ToDevice).
POINT ToLogical(const Dc& dc, int x, int y);
// Whether the mapping scales (a logical unit is not one pixel).
bool Scaled(const Dc& dc);
// A logical length along x or y in device pixels (at least 1 for a non-zero length).
int ScaleX(const Dc& dc, int length);
int ScaleY(const Dc& dc, int length);
unsigned ToMonoPixel(unsigned rgb);
// The colour as it lands on the target (black or white on monochrome targets), as 0x00RRGGBB.
unsigned TargetColor(Dc& dc, COLORREF c);
void FillDeviceRect(Dc& dc, RECT r, unsigned rgb);
QFont FontFor(const LOGFONT& lf);
const LOGFONT& SelectedLogFont(Dc& dc);
QFont SelectedQFont(Dc& dc);
COLORREF SysColor(int index);
QString ToQString(LPCSTR text, int count);

// The lock over the object, DC and surface tables.
extern std::recursive_mutex g_mutex;

// The object table.
HGDIOBJ Register(ObjectPtr o);
HGDIOBJ HandleOf(const ObjectPtr& o);
void InitStock();
ObjectPtr StockObjectPtr(int index);
ObjectPtr DefaultBitmap();  // the 1 x 1 monochrome bitmap of new memory DCs

// Regions as lists of non-overlapping rectangles.
std::vector<RECT> Subtract(const std::vector<RECT>& a, const RECT& b);
std::vector<RECT> Subtract(const std::vector<RECT>& a, const std::vector<RECT>& b);
std::vector<RECT> Intersect(const std::vector<RECT>& a, const std::vector<RECT>& b);
std::vector<RECT> Union(const std::vector<RECT>& a, const std::vector<RECT>& b);
RECT Box(const std::vector<RECT>& rects);
int Complexity(const std::vector<RECT>& rects);

// Selection counts of a DC state's objects.
void Deselect(State& s);
void Reselect(State& s);
// Tells the host that a window DC changed its surface.
void Touch(Dc& dc);
// Ends the painters of every DC that draws into hwnd's surface.
void EndPaintersOf(HWND hwnd);
// A logical rectangle in the DC's device coordinates.
RECT DeviceRect(const Dc& dc, int l, int t, int r, int b);
std::vector<RECT> CurrentClip(Dc& dc);

// Pixels.
inline unsigned* Row(QImage* img, int y) { return reinterpret_cast<unsigned*>(const_cast<uchar*>(img->constScanLine(y))); }
bool InClip(Dc& dc, int x, int y);
unsigned Rop2(int rop2, unsigned p, unsigned d);
void PlotRop2(Dc& dc, QImage* img, int x, int y, unsigned rgb);
// The brush's colour at a device pixel, as 0x00RRGGBB on the DC's target.
unsigned BrushPixel(Dc& dc, const ObjectPtr& b, int x, int y);

}  // namespace gdi
