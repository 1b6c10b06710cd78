// Static controls: text, rectangles and frames, etched lines, icons and bitmaps.
#include "platform/controls/ControlsInternal.h"
#include "platform/controls/OwnerDraw.h"
#include "platform/gdi/DcScope.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/StylePainter.h"
#include "platform/window/WindowHost.h"

namespace controls {
namespace {

// Shows a fixed piece of text, a shape or an image, chosen by the type bits of the window style,
// which are read afresh for each paint and message. Paint draws shapes directly and sends
// owner-drawn items to SendDrawItem; the rest get the parent's background, then text or, through
// PaintImage, the picture. The state adds only the image handle, which SetImage swaps and nothing
// here deletes, so it stays the caller's. Handle reshapes frames on creation and resizing, and
// reports clicks and enabling only with SS_NOTIFY.
struct StaticState : ControlState {
  HANDLE image = nullptr;
};

// Expects the background to be filled already, so a missing or unreadable image leaves just that.
// Centring an image larger than the client crops both sides: 48 pixels in 32 start at (32 - 48) /
// 2 = -8.
void PaintImage(HWND hwnd, StaticState* s, HDC dc, const RECT& client, DWORD type) {
  if (!s->image) return;
  const bool center = StyleOf(hwnd) & SS_CENTERIMAGE;
  if (type == SS_ICON) {
    ICONINFO info;
    int cx = 32, cy = 32;
    if (GetIconInfo(static_cast<HICON>(s->image), &info)) {
      BITMAP bm;
      // An icon without a colour bitmap keeps the default size of 32 by 32.
      if (info.hbmColor && GetObject(info.hbmColor, sizeof bm, &bm)) {
        cx = bm.bmWidth;
        cy = bm.bmHeight;
      }
      // GetIconInfo creates both bitmaps for the caller; without these calls every paint would
      // leak them.
      if (info.hbmColor) DeleteObject(info.hbmColor);
      if (info.hbmMask) DeleteObject(info.hbmMask);
    }
    int x = center ? (client.right - cx) / 2 : 0, y = center ? (client.bottom - cy) / 2 : 0;
    DrawIconEx(dc, x, y, static_cast<HICON>(s->image), cx, cy, 0, nullptr, DI_NORMAL);
    return;
  }
  BITMAP bm;
  if (!GetObject(s->image, sizeof bm, &bm)) return;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, s->image);
  int x = center ? (client.right - bm.bmWidth) / 2 : 0, y = center ? (client.bottom - bm.bmHeight) / 2 : 0;
  BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
  // The image must leave the memory DC before that is deleted, as a bitmap can be selected into
  // only one DC at a time.
  SelectObject(mem, old);
  DeleteDC(mem);
}

void Paint(HWND hwnd, StaticState* s, HDC dc) {
  const DWORD style = StyleOf(hwnd);
  const DWORD type = style & SS_TYPEMASK;
  RECT client;
  GetClientRect(hwnd, &client);
  switch (type) {
    case SS_BLACKRECT:
      FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOWFRAME));
      return;
    case SS_GRAYRECT:
      FillRect(dc, &client, GetSysColorBrush(COLOR_3DSHADOW));
      return;
    case SS_WHITERECT:
      FillRect(dc, &client, GetSysColorBrush(COLOR_3DHILIGHT));
      return;
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME: {
      FillRect(dc, &client, ParentBrush(hwnd, dc, WM_CTLCOLORSTATIC, COLOR_3DFACE));
      const int color = type == SS_BLACKFRAME  ? COLOR_WINDOWFRAME
                        : type == SS_GRAYFRAME ? COLOR_3DSHADOW
                                               : COLOR_3DHILIGHT;
      FrameRect(dc, &client, GetSysColorBrush(color));
      return;
    }
    case SS_ETCHEDHORZ: {
      // The line takes the top two pixels, however tall the control is; the remaining area is not
      // painted here.
      RECT r{client.left, client.top, client.right, client.top + 2};
      DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP);
      return;
    }
    case SS_ETCHEDVERT: {
      RECT r{client.left, client.top, client.left + 2, client.bottom};
      DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT);
      return;
    }
    case SS_ETCHEDFRAME: {
      RECT r = client;
      DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
      return;
    }
    case SS_OWNERDRAW: {
      // Leaves before the background fill, so the receiver of the draw request has to paint the
      // whole client area.
      SendDrawItem(ControlOwnerItem(hwnd, ODT_STATIC), dc, client, IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
      return;
    }
    default:
      break;
  }
  // WM_CTLCOLORSTATIC gives the parent the DC as well, so it can set the text colour that DrawText
  // uses below. The call is therefore needed before the text, not just for the brush.
  HBRUSH back = ParentBrush(hwnd, dc, WM_CTLCOLORSTATIC, COLOR_3DFACE);
  FillRect(dc, &client, back);
  if (type == SS_ICON || type == SS_BITMAP) {
    PaintImage(hwnd, s, dc, client, type);
    return;
  }
  const CString text = GetWindowTextString(hwnd);
  if (text.IsEmpty()) return;
  UINT format = DT_EXPANDTABS;
  switch (type) {
    case SS_CENTER:
      format |= DT_CENTER | DT_WORDBREAK;
      break;
    case SS_RIGHT:
      format |= DT_RIGHT | DT_WORDBREAK;
      break;
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP:
      format |= DT_LEFT | DT_SINGLELINE;
      break;
    default:
      format |= DT_LEFT | DT_WORDBREAK;
      break;
  }
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  // DT_VCENTER works only together with DT_SINGLELINE, so vertical centring gives up word wrap.
  // The horizontal alignment chosen above stays.
  if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  if (style & SS_ENDELLIPSIS) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_END_ELLIPSIS;
  DcScope scope(dc);
  scope.Select(FontOf(s));
  // Otherwise the text would be drawn on boxes of the DC's background colour over the parent's
  // brush.
  SetBkMode(dc, TRANSPARENT);
  RECT r = client;
  if (!IsWindowEnabled(hwnd)) {
    // Saved so that a colour set while drawing the embossed text does not stay in the DC.
    const COLORREF keep = GetTextColor(dc);
    StylePainter::EmbossedText(dc, text, r, format);
    SetTextColor(dc, keep);
  } else {
    DrawText(dc, text, text.GetLength(), &r, format);
  }
}

// A frame owns only its border: what lies inside shows through, as with the
// classic frames that never paint their inside.
void ShapeFrame(HWND hwnd) {
  const DWORD type = StyleOf(hwnd) & SS_TYPEMASK;
  int w = 0;
  if (type == SS_BLACKFRAME || type == SS_GRAYFRAME || type == SS_WHITEFRAME) w = 1;
  if (type == SS_ETCHEDFRAME) w = 2;
  if (!w) return;
  RECT c;
  GetClientRect(hwnd, &c);
  // Moves the client rectangle by the client area's offset, since the strips describe the window
  // and not its client area.
  RECT off = GetClientOffsetRect(hwnd);
  OffsetRect(&c, off.left, off.top);
  RECT parts[4] = {{c.left, c.top, c.right, c.top + w},
                   {c.left, c.top, c.left + w, c.bottom},
                   {c.right - w, c.top, c.right, c.bottom},
                   {c.left, c.bottom - w, c.right, c.bottom}};
  SetWindowShape(hwnd, parts, 4, true, TRUE);
}

// Hands back the previous handle, null the first time, so that the caller can free it.
HANDLE SetImage(HWND hwnd, StaticState* s, HANDLE image) {
  HANDLE old = s->image;
  s->image = image;
  Redraw(hwnd);
  return old;
}

LRESULT Handle(HWND hwnd, StaticState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  const DWORD type = StyleOf(hwnd) & SS_TYPEMASK;
  switch (message) {
    case WM_CREATE:
      ShapeFrame(hwnd);
      return 0;
    case WM_SIZE:
      // The strips were cut for the old size and must be rebuilt before the redraw.
      ShapeFrame(hwnd);
      Redraw(hwnd);
      return 0;
    case WM_NCHITTEST:
      // Statics let clicks through unless they notify.
      return (StyleOf(hwnd) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_LBUTTONDOWN:
      if (StyleOf(hwnd) & SS_NOTIFY) NotifyCommand(hwnd, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (StyleOf(hwnd) & SS_NOTIFY) NotifyCommand(hwnd, STN_DBLCLK);
      return 0;
    case WM_ENABLE:
      if (StyleOf(hwnd) & SS_NOTIFY) NotifyCommand(hwnd, wParam ? STN_ENABLE : STN_DISABLE);
      Redraw(hwnd);
      return 0;
    case WM_SETTEXT: {
      // The new text has to be stored first, because Paint reads it back from the window.
      LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
      Redraw(hwnd);
      return r;
    }
    case STM_SETICON:
      // The icon comes in wParam here, while STM_SETIMAGE has the kind in wParam and the handle in
      // lParam.
      return type == SS_ICON ? reinterpret_cast<LRESULT>(SetImage(hwnd, s, reinterpret_cast<HANDLE>(wParam)))
                             : 0;
    case STM_GETICON:
      return type == SS_ICON ? reinterpret_cast<LRESULT>(s->image) : 0;
    case STM_SETIMAGE:
      // The kind must match the control's type; a bitmap sent to an icon control changes nothing
      // and returns 0. This keeps PaintImage's cast to HICON in step with what is stored.
      if ((wParam == IMAGE_ICON && type == SS_ICON) || (wParam == IMAGE_BITMAP && type == SS_BITMAP))
        return reinterpret_cast<LRESULT>(SetImage(hwnd, s, reinterpret_cast<HANDLE>(lParam)));
      return 0;
    case STM_GETIMAGE:
      if ((wParam == IMAGE_ICON && type == SS_ICON) || (wParam == IMAGE_BITMAP && type == SS_BITMAP))
        return reinterpret_cast<LRESULT>(s->image);
      return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

constexpr ControlClass<StaticState> kStaticClass{.paint = Paint, .handle = Handle};

}  // namespace

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunControl(kStaticClass, hwnd, message, wParam, lParam);
}

}  // namespace controls
