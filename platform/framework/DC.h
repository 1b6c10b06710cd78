// The framework's device context classes over platform/gdi: CDC owns or borrows
// one HDC and offers the drawing calls as members; CPaintDC, CClientDC and
// CWindowDC get and give back the DC of a window for their lifetime.
#pragma once

#include "platform/base/Rect.h"
#include "platform/base/String.h"
#include "platform/framework/GdiObject.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/PrinterDC.h"

class CWnd;

// Holds at most one DC: Attach and CreateCompatibleDC refuse while m_hDC is set. The drawing
// members pass m_hDC straight to the global functions, so an empty object reaches them with a null
// handle. Calls that select a pen, brush, font or bitmap return the previous one as a wrapper, to
// be selected again when the drawing is done.
class CDC {
 public:
  CDC() = default;
  virtual ~CDC();
  // A copy would hold the same handle, and with m_owned set both destructors would delete it.
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  HDC m_hDC = nullptr;
  HDC m_hAttribDC = nullptr;  // where attributes are read: the same DC here

  HDC GetSafeHdc() const { return m_hDC; }
  operator HDC() const { return m_hDC; }  // NOLINT(google-explicit-constructor)
  // Borrows: m_owned stays false, so the destructor leaves the DC alone. FALSE for a null handle
  // or when a DC is already held.
  BOOL Attach(HDC dc);
  // Returns the handle, or null when empty, and forgets ownership too, so a memory DC taken out
  // this way is the caller's to delete.
  HDC Detach();
  // A memory DC compatible with `dc` (the screen for null), owned by this object.
  BOOL CreateCompatibleDC(CDC* dc);
  // Deletes whatever DC is held, owned or not, so it must not be called on a wrapper of a borrowed
  // DC. FALSE when there is none.
  BOOL DeleteDC();
  // A temporary CDC for a DC the caller does not own; valid until the DC is released.
  static CDC* FromHandle(HDC dc);

  // ---- State ----
  int SaveDC() { return ::SaveDC(m_hDC); }
  BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
  // The object that was selected comes back as a wrapper, of the same kind as the new one, which
  // makes the cast right. Keep it and select it back before the new pen is deleted, since a GDI
  // object should not be deleted while selected.
  CPen* SelectObject(CPen* pen) { return CPen::FromHandle(static_cast<HPEN>(Select(pen))); }
  CBrush* SelectObject(CBrush* brush) { return CBrush::FromHandle(static_cast<HBRUSH>(Select(brush))); }
  CFont* SelectObject(CFont* font) { return CFont::FromHandle(static_cast<HFONT>(Select(font))); }
  CBitmap* SelectObject(CBitmap* bitmap) { return CBitmap::FromHandle(static_cast<HBITMAP>(Select(bitmap))); }
  // The kind is not known here, so the old object comes back as a plain CGdiObject.
  CGdiObject* SelectObject(CGdiObject* object) { return CGdiObject::FromHandle(Select(object)); }
  // The region's complexity (NULLREGION, SIMPLEREGION, COMPLEXREGION).
  int SelectObject(CRgn* region) { return SelectClipRgn(region); }
  CGdiObject* SelectStockObject(int index) {
    return CGdiObject::FromHandle(::SelectObject(m_hDC, GetStockObject(index)));
  }
  CPen* GetCurrentPen() const {
    return CPen::FromHandle(static_cast<HPEN>(GetCurrentObject(m_hDC, OBJ_PEN)));
  }
  CBrush* GetCurrentBrush() const {
    return CBrush::FromHandle(static_cast<HBRUSH>(GetCurrentObject(m_hDC, OBJ_BRUSH)));
  }
  CFont* GetCurrentFont() const {
    return CFont::FromHandle(static_cast<HFONT>(GetCurrentObject(m_hDC, OBJ_FONT)));
  }
  CBitmap* GetCurrentBitmap() const {
    return CBitmap::FromHandle(static_cast<HBITMAP>(GetCurrentObject(m_hDC, OBJ_BITMAP)));
  }
  COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
  COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
  COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
  COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
  int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  int GetBkMode() const { return ::GetBkMode(m_hDC); }
  int SetROP2(int rop2) { return ::SetROP2(m_hDC, rop2); }
  int GetROP2() const { return ::GetROP2(m_hDC); }
  UINT SetTextAlign(UINT align) { return ::SetTextAlign(m_hDC, align); }
  UINT GetTextAlign() const { return ::GetTextAlign(m_hDC); }
  int SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
  int GetMapMode() const { return ::GetMapMode(m_hDC); }
  SIZE SetWindowExt(int cx, int cy) {
    // Zeroed first, so a failing call returns 0 by 0 rather than stray values.
    SIZE old{0, 0};
    ::SetWindowExtEx(m_hDC, cx, cy, &old);
    return old;
  }
  SIZE GetWindowExt() const {
    SIZE s{0, 0};
    ::GetWindowExtEx(m_hDC, &s);
    return s;
  }
  SIZE SetViewportExt(int cx, int cy) {
    SIZE old{0, 0};
    ::SetViewportExtEx(m_hDC, cx, cy, &old);
    return old;
  }
  SIZE GetViewportExt() const {
    SIZE s{0, 0};
    ::GetViewportExtEx(m_hDC, &s);
    return s;
  }
  // True while the DC is a printer page (printing or print preview).
  BOOL IsPrinting() const { return ::IsPrinterDC(m_hDC) ? TRUE : FALSE; }
  int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
  int SetPolyFillMode(int mode) { return ::SetPolyFillMode(m_hDC, mode); }
  POINT SetWindowOrg(int x, int y);
  POINT SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
  POINT GetWindowOrg() const;
  POINT SetViewportOrg(int x, int y);
  POINT SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
  POINT GetViewportOrg() const;
  POINT OffsetViewportOrg(int dx, int dy);
  POINT SetBrushOrg(int x, int y);
  POINT SetBrushOrg(POINT p) { return SetBrushOrg(p.x, p.y); }
  void DPtoLP(POINT* points, int count = 1) const { ::DPtoLP(m_hDC, points, count); }
  // Treats the RECT as two points, left-top and right-bottom. The result is not normalized: with
  // window extent 100, viewport extent -100 and zero origins, y from 10 to 30 becomes -10 to -30,
  // leaving top greater than bottom.
  void DPtoLP(RECT* r) const { ::DPtoLP(m_hDC, reinterpret_cast<POINT*>(r), 2); }
  void LPtoDP(POINT* points, int count = 1) const { ::LPtoDP(m_hDC, points, count); }
  void LPtoDP(RECT* r) const { ::LPtoDP(m_hDC, reinterpret_cast<POINT*>(r), 2); }
  int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

  // ---- Clipping ----
  int GetClipBox(RECT* r) const { return ::GetClipBox(m_hDC, r); }
  int SelectClipRgn(CRgn* region) {
    return ::SelectClipRgn(m_hDC, region ? static_cast<HRGN>(*region) : nullptr);
  }
  // Takes four edges, not a corner and a size: (10, 10, 50, 30) is 40 wide and 20 high.
  // ExcludeClipRect, Rectangle and Ellipse take theirs the same way.
  int IntersectClipRect(int l, int t, int r, int b) { return ::IntersectClipRect(m_hDC, l, t, r, b); }
  int IntersectClipRect(const RECT* r) {
    return ::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom);
  }
  int ExcludeClipRect(int l, int t, int r, int b) { return ::ExcludeClipRect(m_hDC, l, t, r, b); }
  int ExcludeClipRect(const RECT* r) {
    return ::ExcludeClipRect(m_hDC, r->left, r->top, r->right, r->bottom);
  }
  BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
  BOOL RectVisible(const RECT* r) const { return ::RectVisible(m_hDC, r); }

  // ---- Lines and shapes ----
  POINT MoveTo(int x, int y);
  POINT MoveTo(POINT p) { return MoveTo(p.x, p.y); }
  POINT GetCurrentPosition() const;
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  BOOL LineTo(POINT p) { return ::LineTo(m_hDC, p.x, p.y); }
  BOOL Polyline(const POINT* points, int count) { return ::Polyline(m_hDC, points, count); }
  BOOL Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }
  BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
  BOOL Rectangle(const RECT* r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }
  BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
  BOOL Ellipse(const RECT* r) { return ::Ellipse(m_hDC, r->left, r->top, r->right, r->bottom); }

  // ---- Fills and pixels ----
  void FillRect(const RECT* r, CBrush* brush) {
    ::FillRect(m_hDC, r, brush ? static_cast<HBRUSH>(*brush) : nullptr);
  }
  void FrameRect(const RECT* r, CBrush* brush) {
    ::FrameRect(m_hDC, r, brush ? static_cast<HBRUSH>(*brush) : nullptr);
  }
  void InvertRect(const RECT* r) { ::InvertRect(m_hDC, r); }
  // Both pointers are dereferenced, so neither may be null, while FillRect and FrameRect turn a
  // null brush into a null handle.
  BOOL FillRgn(CRgn* region, CBrush* brush) { return ::FillRgn(m_hDC, *region, *brush); }
  void FillSolidRect(const RECT* r, COLORREF color) { ::FillSolidRect(m_hDC, r, color); }
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
    ::FillSolidRect(m_hDC, x, y, cx, cy, color);
  }
  // Turns edges into a corner and a size for the global function: (10, 20, 110, 50) becomes 10,
  // 20, 100, 30. Passing right and bottom as they are would draw too large.
  void Draw3dRect(const RECT* r, COLORREF topLeft, COLORREF bottomRight) {
    ::Draw3dRect(m_hDC, r->left, r->top, r->right - r->left, r->bottom - r->top, topLeft, bottomRight);
  }
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
    ::Draw3dRect(m_hDC, x, y, cx, cy, topLeft, bottomRight);
  }
  COLORREF SetPixel(int x, int y, COLORREF color) { return ::SetPixel(m_hDC, x, y, color); }
  COLORREF SetPixel(POINT p, COLORREF color) { return ::SetPixel(m_hDC, p.x, p.y, color); }
  COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
  COLORREF GetPixel(POINT p) const { return ::GetPixel(m_hDC, p.x, p.y); }
  BOOL PatBlt(int x, int y, int width, int height, DWORD rop) {
    return ::PatBlt(m_hDC, x, y, width, height, rop);
  }
  // A null source gives a null source DC, which suits only raster operations that read no source,
  // such as PATCOPY or BLACKNESS.
  BOOL BitBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, sx, sy, rop);
  }
  // The destination size comes before the source DC and the source size after it; unequal sizes
  // scale the image, in the manner set by SetStretchBltMode.
  BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sw, int sh,
                  DWORD rop) {
    return ::StretchBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, sx, sy, sw, sh, rop);
  }

  // ---- The look (see StylePainter) ----
  BOOL DrawEdge(RECT* r, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, r, edge, flags); }
  BOOL DrawFrameControl(RECT* r, UINT type, UINT state) { return ::DrawFrameControl(m_hDC, r, type, state); }
  void DrawFocusRect(const RECT* r) { ::DrawFocusRect(m_hDC, r); }
  // r and size describe the new drag frame, last and sizeLast the one drawn before, which has to
  // be passed unchanged so that it is erased exactly.
  void DrawDragRect(const RECT* r, SIZE size, const RECT* last, SIZE sizeLast, CBrush* brush = nullptr,
                    CBrush* brushLast = nullptr) {
    ::DrawDragRect(m_hDC, r, size, last, sizeLast, brush ? static_cast<HBRUSH>(*brush) : nullptr,
                   brushLast ? static_cast<HBRUSH>(*brushLast) : nullptr);
  }

  // ---- Icons and images in a state (DSS_DISABLED, DSS_MONO ...) ----
  BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
  // The handle travels in the LPARAM, and only the DST_ type bits tell the global function what it
  // is. DST_BITMAP is added here, so flags should carry DSS_ bits alone.
  BOOL DrawState(POINT at, SIZE size, HBITMAP bitmap, UINT flags, HBRUSH brush = nullptr) {
    return ::DrawState(m_hDC, brush, nullptr, reinterpret_cast<LPARAM>(bitmap), 0, at.x, at.y, size.cx,
                       size.cy, flags | DST_BITMAP);
  }
  BOOL DrawState(POINT at, SIZE size, CBitmap* bitmap, UINT flags, CBrush* brush = nullptr) {
    return DrawState(at, size, bitmap ? static_cast<HBITMAP>(*bitmap) : nullptr, flags,
                     brush ? static_cast<HBRUSH>(*brush) : nullptr);
  }
  BOOL DrawState(POINT at, SIZE size, HICON icon, UINT flags, HBRUSH brush = nullptr) {
    return ::DrawState(m_hDC, brush, nullptr, reinterpret_cast<LPARAM>(icon), 0, at.x, at.y, size.cx, size.cy,
                       flags | DST_ICON);
  }
  // Text, with '&' read as the mnemonic prefix when `prefixText` is set; `length` 0 for the whole text.
  BOOL DrawState(POINT at, SIZE size, LPCSTR text, UINT flags, BOOL prefixText = TRUE, int length = 0,
                 HBRUSH brush = nullptr) {
    return ::DrawState(m_hDC, brush, nullptr, reinterpret_cast<LPARAM>(text), static_cast<WPARAM>(length),
                       at.x, at.y, size.cx, size.cy, flags | (prefixText ? DST_PREFIXTEXT : DST_TEXT));
  }

  // ---- Text ----
  BOOL TextOut(int x, int y, LPCSTR text, int count) { return ::TextOut(m_hDC, x, y, text, count); }
  BOOL TextOut(int x, int y, const CString& text) { return ::TextOut(m_hDC, x, y, text, text.GetLength()); }
  BOOL ExtTextOut(int x, int y, UINT options, const RECT* r, LPCSTR text, UINT count, const INT* dx) {
    return ::ExtTextOut(m_hDC, x, y, options, r, text, count, dx);
  }
  BOOL ExtTextOut(int x, int y, UINT options, const RECT* r, const CString& text, const INT* dx) {
    return ::ExtTextOut(m_hDC, x, y, options, r, text, static_cast<UINT>(text.GetLength()), dx);
  }
  // The rectangle is not const because DT_CALCRECT writes the measured size back into it instead
  // of drawing.
  int DrawText(LPCSTR text, int count, RECT* r, UINT format) {
    return ::DrawText(m_hDC, text, count, r, format);
  }
  int DrawText(const CString& text, RECT* r, UINT format) {
    return ::DrawText(m_hDC, text, text.GetLength(), r, format);
  }
  SIZE GetTextExtent(LPCSTR text, int count) const;
  SIZE GetTextExtent(const CString& text) const { return GetTextExtent(text, text.GetLength()); }
  BOOL GetTextMetrics(TEXTMETRIC* metrics) const { return ::GetTextMetrics(m_hDC, metrics); }
  int GetTextFace(int count, LPSTR face) const { return ::GetTextFace(m_hDC, count, face); }

 protected:
  // Shared by the typed SelectObject overloads. A null object becomes a null handle, and the
  // return value is the handle selected before, which the overloads wrap.
  HGDIOBJ Select(const CGdiObject* object) {
    return ::SelectObject(m_hDC, object ? object->m_hObject : nullptr);
  }
  // How the DC goes back when the object ends: deleted (memory DCs), released or ended by a subclass.
  bool m_owned = false;
};

// BeginPaint on construction, EndPaint on destruction.
class CPaintDC : public CDC {
 public:
  // Made for WM_PAINT handling: BeginPaint validates the update region, and the EndPaint that must
  // pair with it comes when the object leaves scope.
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC() override;

  // Filled by BeginPaint and handed to EndPaint by the destructor, so read it, rcPaint for
  // example, but leave it unchanged.
  PAINTSTRUCT m_ps{};

 protected:
  HWND m_hWnd = nullptr;
};

// GetDC on construction (the whole screen for null), ReleaseDC on destruction.
class CClientDC : public CDC {
 public:
  // Coordinates start at the client area's corner, while those of CWindowDC start at the corner of
  // the whole window, title bar and borders included.
  explicit CClientDC(CWnd* wnd);
  ~CClientDC() override;

 protected:
  HWND m_hWnd = nullptr;
};

// GetWindowDC on construction (the whole screen for null), ReleaseDC on destruction.
class CWindowDC : public CDC {
 public:
  explicit CWindowDC(CWnd* wnd);
  ~CWindowDC() override;

 protected:
  // The destructor gives it to ReleaseDC together with the DC, so it has to stay the window the DC
  // came from.
  HWND m_hWnd = nullptr;
};
