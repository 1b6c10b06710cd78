// The framework's GDI object classes: each owns one handle of platform/gdi and
// deletes it when it goes (unless it was detached or is a stock object).
#pragma once

#include "platform/base/Rect.h"
#include "platform/gdi/Gdi.h"

class CDC;

// Owner of at most one handle, null meaning none. The derived classes add no data, only typed
// creation, conversion and queries, so attaching, detaching and deleting work the same for all of
// them.
class CGdiObject {
 public:
  CGdiObject() = default;
  // Virtual because FromHandle keeps its wrappers, whatever their class, through pointers to this
  // base.
  virtual ~CGdiObject() { DeleteObject(); }
  // A copy would make two owners that each delete the same handle.
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  // Public, so it can be read directly, but assigning it skips the check in Attach and would lose
  // a handle already held.
  HGDIOBJ m_hObject = nullptr;

  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  // Lends the handle to a call that expects one; the object still owns it.
  operator HGDIOBJ() const { return m_hObject; }  // NOLINT(google-explicit-constructor)
  // Takes ownership of the handle; false when the object already holds one.
  BOOL Attach(HGDIOBJ object);
  // Returns null when the object is empty. The caller must delete what it gets.
  HGDIOBJ Detach();
  // Deletes the handle (stock objects are only let go).
  BOOL DeleteObject();
  BOOL CreateStockObject(int index);
  // The leading :: reaches the platform function; without it the name would find this member. The
  // same holds for the other calls here that share a member's name.
  int GetObject(int size, void* out) const { return ::GetObject(m_hObject, size, out); }
  UINT GetObjectType() const { return static_cast<UINT>(::GetObjectType(m_hObject)); }
  // A temporary object for a handle the caller does not own; valid until the handle is deleted.
  static CGdiObject* FromHandle(HGDIOBJ object);
};

class CPen : public CGdiObject {
 public:
  CPen() = default;
  // A constructor cannot report failure, so test GetSafeHandle for null afterwards.
  CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
  operator HPEN() const { return static_cast<HPEN>(m_hObject); }  // NOLINT(google-explicit-constructor)
  BOOL CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
  BOOL CreatePenIndirect(const LOGPEN* pen) { return Attach(::CreatePenIndirect(pen)); }
  int GetLogPen(LOGPEN* pen) const { return GetObject(sizeof(LOGPEN), pen); }
  // The handle must be a pen, since the cast is not checked. The result belongs to the map behind
  // FromHandle and must not be deleted by the caller.
  static CPen* FromHandle(HPEN pen) { return static_cast<CPen*>(CGdiObject::FromHandle(pen)); }
};

// Named ahead because the brush takes a pointer to it before the class is defined; the function
// bodies that use it are in the source file for the same reason.
class CBitmap;

class CBrush : public CGdiObject {
 public:
  CBrush() = default;
  explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
  CBrush(int hatch, COLORREF color) { CreateHatchBrush(hatch, color); }
  // A null bitmap leaves the brush empty.
  explicit CBrush(CBitmap* bitmap);
  operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }  // NOLINT(google-explicit-constructor)
  BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
  BOOL CreateHatchBrush(int hatch, COLORREF color) { return Attach(::CreateHatchBrush(hatch, color)); }
  BOOL CreatePatternBrush(CBitmap* bitmap);
  BOOL CreateBrushIndirect(const LOGBRUSH* brush) { return Attach(::CreateBrushIndirect(brush)); }
  // The shared brush of a system colour (never deleted).
  BOOL CreateSysColorBrush(int index);
  static CBrush* FromHandle(HBRUSH brush) { return static_cast<CBrush*>(CGdiObject::FromHandle(brush)); }
};

class CFont : public CGdiObject {
 public:
  operator HFONT() const { return static_cast<HFONT>(m_hObject); }  // NOLINT(google-explicit-constructor)
  BOOL CreateFontIndirect(const LOGFONT* font) { return Attach(::CreateFontIndirect(font)); }
  // Passes all the values on unchanged, so the height is in the platform's units; CreatePointFont
  // is the one that converts from points.
  BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                  BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                  BYTE quality, BYTE pitchAndFamily, LPCSTR face) {
    return Attach(::CreateFont(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                               charSet, outPrecision, clipPrecision, quality, pitchAndFamily, face));
  }
  // A font of `pointSize` tenths of a point on a 96 DPI screen.
  BOOL CreatePointFont(int pointSize, LPCSTR face);
  // Fills the caller's structure with the font's description and returns 0 on failure.
  int GetLogFont(LOGFONT* font) const { return GetObject(sizeof(LOGFONT), font); }
  static CFont* FromHandle(HFONT font) { return static_cast<CFont*>(CGdiObject::FromHandle(font)); }
};

class CBitmap : public CGdiObject {
 public:
  operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }  // NOLINT(google-explicit-constructor)
  // The bits are laid out for the given planes and depth, each row padded to an even number of
  // bytes.
  BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
  }
  // A null dc is passed on as a null handle.
  BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
  // The bitmap resource of the application's resources.
  BOOL LoadBitmap(UINT id);
  // The overload taking an id ends up here, with the number packed into the name pointer.
  BOOL LoadBitmap(LPCSTR name);
  int GetBitmap(BITMAP* bitmap) const { return GetObject(sizeof(BITMAP), bitmap); }
  // Count is the size of the caller's buffer in bytes, not in pixels.
  LONG GetBitmapBits(LONG count, void* bits) const {
    return ::GetBitmapBits(static_cast<HBITMAP>(m_hObject), count, bits);
  }
  static CBitmap* FromHandle(HBITMAP bitmap) { return static_cast<CBitmap*>(CGdiObject::FromHandle(bitmap)); }
};

// The create functions make a new handle, while combining, setting and offsetting change the
// region already held. An empty object must therefore be created first, even when it is only to
// receive a result.
class CRgn : public CGdiObject {
 public:
  operator HRGN() const { return static_cast<HRGN>(m_hObject); }  // NOLINT(google-explicit-constructor)
  BOOL CreateRectRgn(int left, int top, int right, int bottom) {
    return Attach(::CreateRectRgn(left, top, right, bottom));
  }
  BOOL CreateRectRgnIndirect(const RECT* rect) { return Attach(::CreateRectRgnIndirect(rect)); }
  // Overwrites this region with the result and returns its kind, or ERROR. A null operand goes on
  // as a null handle, which only suits a mode that ignores it.
  int CombineRgn(const CRgn* a, const CRgn* b, int mode) {
    return ::CombineRgn(*this, a ? static_cast<HRGN>(*a) : nullptr, b ? static_cast<HRGN>(*b) : nullptr,
                        mode);
  }
  // RGN_COPY reads the first operand alone, hence the null second one.
  int CopyRgn(const CRgn* source) { return CombineRgn(source, nullptr, RGN_COPY); }
  void SetRectRgn(int left, int top, int right, int bottom) { ::SetRectRgn(*this, left, top, right, bottom); }
  void SetRectRgn(const RECT* r) { ::SetRectRgn(*this, r->left, r->top, r->right, r->bottom); }
  int GetRgnBox(RECT* rect) const { return ::GetRgnBox(*this, rect); }
  BOOL PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
  BOOL PtInRegion(POINT p) const { return ::PtInRegion(*this, p.x, p.y); }
  // A null region equals nothing, not even an empty one.
  BOOL EqualRgn(const CRgn* other) const { return other && ::EqualRgn(*this, *other); }
  int OffsetRgn(int dx, int dy) { return ::OffsetRgn(*this, dx, dy); }
  static CRgn* FromHandle(HRGN region) { return static_cast<CRgn*>(CGdiObject::FromHandle(region)); }
};
