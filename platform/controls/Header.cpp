// Header controls: captions over the columns of a list, clicked to sort and
// sized by dragging the dividers between them. A divider drag runs on the
// shared track loop and sizes the column live; Escape puts the width back.
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/controls/ControlsInternal.h"
#include "platform/controls/Header.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/ImageList.h"
#include "platform/gdi/StylePainter.h"

namespace controls {
namespace {

constexpr UINT ODT_HEADER = 100;
// Both ends of the grip are inclusive, so a divider at x = 100 answers from 96 to 104, nine pixels
// in all.
constexpr int kDividerGrip = 4;  // pixels each side of a divider that grab it
constexpr int kTextMargin = 6;

// One column's data. Its place in HeaderState::items is the item index that messages and
// notifications use; where it appears on screen is held separately in HeaderState::order.
struct HeaderItemData {
  CString text;
  int width = 0;
  int fmt = HDF_LEFT | HDF_STRING;
  LPARAM lParam = 0;
  int image = -1;
  // Set when the text was given as LPSTR_TEXTCALLBACK; text is then kept empty.
  bool textCallback = false;
};

// Per-window state. The order vector must stay a permutation of 0..items.size()-1, because
// painting, hit testing and deletion index or search with its entries unchecked. Insert, Delete,
// MoveToPosition and HDM_SETORDERARRAY each keep it so.
struct HeaderState : ControlState {
  std::vector<HeaderItemData> items;
  std::vector<int> order;  // display position -> item index
  // Borrowed from whoever sent HDM_SETIMAGELIST; Destroy leaves it alone.
  HIMAGELIST images = nullptr;
  int pressed = -1;         // item held down by the mouse
  bool pressedInside = false;
  int tracking = -1;        // item whose divider is dragged
  // Pointer x and column width when the drag began. Each move is measured from this pair, and
  // Escape goes back to the width.
  int trackStartX = 0;
  int trackStartWidth = 0;
  // Replaced at each divider drag and released in Destroy.
  std::unique_ptr<MouseTracker> tracker;
};

int Count(const HeaderState* s) {
  return static_cast<int>(s->items.size());
}

// The left edge of each item, by item index.
RECT ItemRect(HWND hwnd, const HeaderState* s, int index) {
  RECT c;
  GetClientRect(hwnd, &c);
  // Widths are summed in display order until the item turns up. With widths 50, 80, 30 and order
  // {2, 0, 1}, item 0 spans 30 to 80. An index that is not in the order gives an empty rectangle.
  int x = 0;
  for (int i : s->order) {
    const int w = std::max(0, s->items[static_cast<size_t>(i)].width);
    if (i == index) return RECT{x, 0, x + w, c.bottom};
    x += w;
  }
  return RECT{0, 0, 0, 0};
}

// Returns an item index, not a display position, or -1 with flags telling which side was missed or
// that the point lies past the last item. Vertical misses are tested before horizontal ones, so a
// corner point reports above or below.
int HitTest(HWND hwnd, const HeaderState* s, POINT p, UINT* flags) {
  RECT c;
  GetClientRect(hwnd, &c);
  if (p.y < 0 || p.y >= c.bottom || p.x < 0 || p.x >= c.right) {
    *flags = p.y < 0 ? HHT_ABOVE : p.y >= c.bottom ? HHT_BELOW : p.x < 0 ? HHT_TOLEFT : HHT_TORIGHT;
    return -1;
  }
  // Dividers first: the grip straddles each item's right edge. A zero-width
  // item just right of a divider is opened from the divider's right half.
  int x = 0;
  int found = -1;
  UINT how = HHT_NOWHERE;
  for (size_t pos = 0; pos < s->order.size(); ++pos) {
    const int i = s->order[pos];
    const int w = std::max(0, s->items[static_cast<size_t>(i)].width);
    const int right = x + w;
    if (p.x >= right - kDividerGrip && p.x <= right + kDividerGrip) {
      found = i;
      how = HHT_ONDIVIDER;
      // With widths 100, 0, 80, a point at 98 sizes the first item, while 102 picks the zero-width
      // second one, which could not be reached otherwise.
      if (p.x > right && pos + 1 < s->order.size() && s->items[static_cast<size_t>(s->order[pos + 1])].width <= 0) {
        found = s->order[pos + 1];
        how = HHT_ONDIVOPEN;
      }
      // Left of the divider the answer is final. Right of it the loop goes on, since a narrow next
      // item may have a grip there too: with widths 100 and 3, x = 102 first matches the divider
      // at 100, then the one at 103, and the second wins.
      if (how == HHT_ONDIVOPEN || p.x <= right) break;
    } else if (found < 0 && p.x >= x && p.x < right) {
      found = i;
      how = HHT_ONHEADER;
    }
    x = right;
  }
  *flags = how;
  return found;
}

// Sends one HDN_ notification to the parent. Where the caller passes result, a nonzero answer is
// treated as a refusal. The parent gets hdi by pointer, so callers can read back values it
// changed.
void NotifyItem(HWND hwnd, UINT code, int item, int button, HDITEM* hdi, LRESULT* result = nullptr) {
  NMHEADER nm;
  nm.iItem = item;
  nm.iButton = button;
  nm.pitem = hdi;
  const LRESULT r = NotifyParent(hwnd, &nm.hdr, code);
  if (result) *result = r;
}

// Sets an item's width as the user does: asks the parent first, tells it after.
bool ChangeWidth(HWND hwnd, HeaderState* s, int index, int width) {
  HDITEM hdi;
  hdi.mask = HDI_WIDTH;
  hdi.cxy = std::max(0, width);
  LRESULT refused = 0;
  NotifyItem(hwnd, HDN_ITEMCHANGING, index, 0, &hdi, &refused);
  if (refused) return false;
  // The width is read back from hdi, not from the parameter, so a parent that raises 12 to 40
  // during HDN_ITEMCHANGING gets 40 stored.
  s->items[static_cast<size_t>(index)].width = hdi.cxy;
  Redraw(hwnd);
  NotifyItem(hwnd, HDN_ITEMCHANGED, index, 0, &hdi);
  return true;
}

void DrawItem(HWND hwnd, HeaderState* s, HDC dc, int i, const RECT& r) {
  const HeaderItemData& it = s->items[static_cast<size_t>(i)];
  const bool pressed = s->pressed == i && s->pressedInside;
  if (it.fmt & HDF_OWNERDRAW) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_HEADER;
    dis.CtlID = static_cast<UINT>(ControlId(hwnd));
    dis.itemID = static_cast<UINT>(i);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = pressed ? ODS_SELECTED : 0;
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    dis.rcItem = r;
    dis.itemData = static_cast<ULONG_PTR>(it.lParam);
    // The face is painted before the parent is asked, so an owner-drawn item only has to add its
    // content on top.
    StylePainter::HeaderItem(dc, r, pressed);
    if (HWND p = NotifyTarget(hwnd))
      SendMessage(p, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  StylePainter::HeaderItem(dc, r, pressed);
  // Content is laid out by shrinking inner: the sort arrow takes its room at the right first, then
  // the image takes one side, and the text gets what remains. For a 100 pixel item at x = 0, inner
  // starts as 6 to 94.
  RECT inner{r.left + kTextMargin, r.top + 1, r.right - kTextMargin, r.bottom - 1};
  if (pressed) OffsetRect(&inner, 1, 1);
  const bool sorted = it.fmt & (HDF_SORTUP | HDF_SORTDOWN);
  RECT arrow{};
  if (sorted) {
    const int size = StylePainter::kHeaderSortArrowWidth;
    arrow = RECT{inner.right - size, inner.top, inner.right, inner.bottom};
    inner.right -= size + kTextMargin;
  }
  if ((it.fmt & HDF_IMAGE) && s->images && it.image >= 0 && inner.right > inner.left) {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(s->images, &cx, &cy);
    const int x = (it.fmt & HDF_BITMAP_ON_RIGHT) ? inner.right - cx : inner.left;
    // An image wider than the room left is skipped whole, and the text then keeps that room.
    if (inner.right - inner.left >= cx) {
      ImageList_Draw(s->images, it.image, dc, x, (inner.top + inner.bottom - cy) / 2, ILD_TRANSPARENT);
      if (it.fmt & HDF_BITMAP_ON_RIGHT)
        inner.right -= cx + 2;
      else
        inner.left += cx + 2;
    }
  }
  CString text = it.text;
  if (it.textCallback) text.Empty();
  // Text is drawn when asked for, and also when the format names neither a bitmap nor an image, so
  // a format without content flags still shows its caption.
  if ((it.fmt & HDF_STRING) || !(it.fmt & (HDF_BITMAP | HDF_IMAGE))) {
    UINT align = DT_LEFT;
    if ((it.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT) align = DT_RIGHT;
    if ((it.fmt & HDF_JUSTIFYMASK) == HDF_CENTER) align = DT_CENTER;
    if (inner.right > inner.left)
      DrawText(dc, text, text.GetLength(), &inner, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  // In a column too narrow to hold the arrow inside the left margin, the arrow is dropped so that
  // it does not spill over the neighbour.
  if (sorted && arrow.left >= r.left + kTextMargin)
    StylePainter::HeaderSortArrow(dc, arrow, (it.fmt & HDF_SORTUP) != 0);
}

void Paint(HWND hwnd, HeaderState* s, HDC dc) {
  RECT c;
  GetClientRect(hwnd, &c);
  HGDIOBJ oldFont = SelectObject(dc, FontOf(s));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  int x = 0;
  for (int i : s->order) {
    const int w = std::max(0, s->items[static_cast<size_t>(i)].width);
    // Items past the right edge are not drawn. Leaving here also means x >= c.right, so the filler
    // below is skipped.
    if (x >= c.right) break;
    if (w > 0 && x + w > 0) {
      RECT r{x, 0, x + w, c.bottom};
      DrawItem(hwnd, s, dc, i, r);
    }
    x += w;
  }
  if (x < c.right) {
    // The face beyond the last item, as wide as the rest of the window.
    RECT rest{x, 0, c.right + 2, c.bottom};
    StylePainter::HeaderItem(dc, rest, false);
  }
  // The caller's font goes back into the DC, so the control's font is not left selected there.
  SelectObject(dc, oldFont);
}

// Fills only the fields named in out->mask. The order comes in as a parameter because an item does
// not know its own display position.
void FillItem(const HeaderItemData& it, int order, HDITEM* out) {
  if (out->mask & HDI_WIDTH) out->cxy = it.width;
  if (out->mask & HDI_FORMAT) out->fmt = it.fmt;
  if (out->mask & HDI_LPARAM) out->lParam = it.lParam;
  if (out->mask & HDI_IMAGE) out->iImage = it.image;
  if (out->mask & HDI_ORDER) out->iOrder = order;
  if ((out->mask & HDI_TEXT) && out->pszText && out->cchTextMax > 0) {
    if (it.textCallback) {
      // The pointer itself is replaced by the marker and the caller's buffer is not written.
      out->pszText = LPSTR_TEXTCALLBACK;
    } else {
      // cchTextMax counts the terminator: a 10 character caption with cchTextMax 5 copies 4
      // characters and a null.
      const size_t n = std::min(static_cast<size_t>(it.text.GetLength()), static_cast<size_t>(out->cchTextMax - 1));
      std::memcpy(out->pszText, static_cast<LPCSTR>(it.text), n);
      out->pszText[n] = '\0';
    }
  }
}

// Copies the masked fields into the item and raises a negative width to 0. HDI_ORDER is left to
// the callers, since display order lives in HeaderState.
void ApplyItem(HeaderItemData& it, const HDITEM& in) {
  if (in.mask & HDI_WIDTH) it.width = std::max(0, in.cxy);
  if (in.mask & HDI_FORMAT) it.fmt = in.fmt;
  if (in.mask & HDI_LPARAM) it.lParam = in.lParam;
  if (in.mask & HDI_IMAGE) it.image = in.iImage;
  if (in.mask & HDI_TEXT) {
    // LPSTR_TEXTCALLBACK is a marker value, not a string, so it must be recognised before a
    // CString is built from the pointer. A null pointer clears the text.
    it.textCallback = in.pszText == LPSTR_TEXTCALLBACK;
    it.text = it.textCallback || !in.pszText ? CString() : CString(in.pszText);
  }
}

int PositionOf(const HeaderState* s, int index) {
  const auto at = std::find(s->order.begin(), s->order.end(), index);
  return at == s->order.end() ? -1 : static_cast<int>(at - s->order.begin());
}

void MoveToPosition(HeaderState* s, int index, int position) {
  const int now = PositionOf(s, index);
  if (now < 0) return;
  s->order.erase(s->order.begin() + now);
  // The position is clamped after the removal and so means the final place: in {0, 1, 2, 3},
  // moving item 0 to position 2 gives {1, 2, 0, 3}. Too large a position puts the item last.
  position = std::clamp(position, 0, static_cast<int>(s->order.size()));
  s->order.insert(s->order.begin() + position, index);
}

int Insert(HWND hwnd, HeaderState* s, int index, const HDITEM* in) {
  if (!in) return -1;
  index = std::clamp(index, 0, Count(s));
  HeaderItemData it;
  ApplyItem(it, *in);
  s->items.insert(s->items.begin() + index, it);
  // Entries at or above the new index move up before it joins the order, or it would be shifted
  // too. Inserting at 1 with order {2, 0, 1} gives {3, 0, 2}, and without HDI_ORDER the new item
  // goes last: {3, 0, 2, 1}.
  for (int& o : s->order)
    if (o >= index) ++o;
  int position = (in->mask & HDI_ORDER) ? in->iOrder : static_cast<int>(s->order.size());
  position = std::clamp(position, 0, static_cast<int>(s->order.size()));
  s->order.insert(s->order.begin() + position, index);
  Redraw(hwnd);
  return index;
}

bool Delete(HWND hwnd, HeaderState* s, int index) {
  if (index < 0 || index >= Count(s)) return false;
  s->items.erase(s->items.begin() + index);
  // The entry goes before the others are renumbered. Deleting item 0 from {1, 2, 0} leaves {1, 2},
  // then {0, 1}; renumbering first would give {0, 1, 0}, and the search would remove the wrong 0.
  s->order.erase(std::find(s->order.begin(), s->order.end(), index));
  for (int& o : s->order)
    if (o > index) --o;
  if (s->pressed == index) s->pressed = -1;
  Redraw(hwnd);
  return true;
}

void EndDividerDrag(HWND hwnd, HeaderState* s, TrackEnd how) {
  const int i = s->tracking;
  // Cleared before the parent is notified, so a move handled during those calls finds no drag to
  // continue.
  s->tracking = -1;
  // Notifications sent during the drag let the parent delete items, so the index is checked again.
  if (i < 0 || i >= Count(s)) return;
  HDITEM hdi;
  hdi.mask = HDI_WIDTH;
  if (how == TrackEnd::Escape) ChangeWidth(hwnd, s, i, s->trackStartWidth);
  // Read from the item after any restore, because the parent can refuse or alter the restored
  // width; HDN_ENDTRACK reports the width really in place.
  hdi.cxy = s->items[static_cast<size_t>(i)].width;
  NotifyItem(hwnd, HDN_ENDTRACK, i, 0, &hdi);
}

void BeginDividerDrag(HWND hwnd, HeaderState* s, int i, POINT p) {
  HDITEM hdi;
  hdi.mask = HDI_WIDTH;
  hdi.cxy = s->items[static_cast<size_t>(i)].width;
  LRESULT refused = 0;
  // The parent can veto the drag here, before any tracking state is set.
  NotifyItem(hwnd, HDN_BEGINTRACK, i, 0, &hdi, &refused);
  if (refused) return;
  s->tracking = i;
  s->trackStartX = p.x;
  s->trackStartWidth = s->items[static_cast<size_t>(i)].width;
  TrackHandlers h;
  h.move = [hwnd](const MSG& m) {
    // The state is looked up by window on each call instead of being captured, so the handler
    // copes with a window whose state is gone.
    auto* st = StateOf<HeaderState>(hwnd);
    // A message for another window carries that window's client coordinates, which cannot be
    // compared with trackStartX.
    if (!st || st->tracking < 0 || m.hwnd != hwnd) return true;
    const POINT at = PointOf(m.lParam);
    HDITEM track;
    track.mask = HDI_WIDTH;
    // Measuring from the start keeps the grab offset and lets no rounding or clamping build up: a
    // width of 80 grabbed at x = 178 becomes 102 at x = 200. Dragging far left stops at 0.
    track.cxy = std::max(0, st->trackStartWidth + at.x - st->trackStartX);
    LRESULT stop = 0;
    NotifyItem(hwnd, HDN_TRACK, st->tracking, 0, &track, &stop);
    if (stop) return false;
    // The parent may have altered track.cxy during HDN_TRACK. Comparing with the current width
    // spares it a change notification for moves that alter nothing, such as vertical ones.
    if (track.cxy != st->items[static_cast<size_t>(st->tracking)].width) ChangeWidth(hwnd, st, st->tracking, track.cxy);
    return true;
  };
  h.end = [hwnd](TrackEnd how) {
    if (auto* st = StateOf<HeaderState>(hwnd)) EndDividerDrag(hwnd, st, how);
  };
  TrackOptions o;
  o.endButtons = MK_LBUTTON;
  o.escapeCancels = true;
  o.swallowKeys = true;
  s->tracker = std::make_unique<MouseTracker>(hwnd, o, h);
  s->tracker->Begin();
}

void Destroy(HWND, HeaderState* s) {
  s->tracker.reset();
}

LRESULT Handle(HWND hwnd, HeaderState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  // A divider drag sees every mouse and key message first.
  if (s->tracker && s->tracker->Tracking()) {
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    if (s->tracker->Handle(m)) return 0;
  }
  switch (message) {
    case HDM_GETITEMCOUNT:
      return Count(s);
    case HDM_INSERTITEM:
      return Insert(hwnd, s, static_cast<int>(wParam), reinterpret_cast<const HDITEM*>(lParam));
    case HDM_DELETEITEM:
      return Delete(hwnd, s, static_cast<int>(wParam));
    case HDM_GETITEM: {
      auto* out = reinterpret_cast<HDITEM*>(lParam);
      const int i = static_cast<int>(wParam);
      if (!out || i < 0 || i >= Count(s)) return FALSE;
      FillItem(s->items[static_cast<size_t>(i)], PositionOf(s, i), out);
      return TRUE;
    }
    case HDM_SETITEM: {
      const auto* in = reinterpret_cast<const HDITEM*>(lParam);
      const int i = static_cast<int>(wParam);
      if (!in || i < 0 || i >= Count(s)) return FALSE;
      // The parent is shown a copy because the caller's HDITEM is const. Of its edits only the
      // width is taken over below.
      HDITEM change = *in;
      LRESULT refused = 0;
      NotifyItem(hwnd, HDN_ITEMCHANGING, i, 0, &change, &refused);
      if (refused) return FALSE;
      // The parent may have corrected the width it was asked about (a minimum width).
      HDITEM applied = *in;
      if (applied.mask & HDI_WIDTH) applied.cxy = change.cxy;
      ApplyItem(s->items[static_cast<size_t>(i)], applied);
      if (in->mask & HDI_ORDER) MoveToPosition(s, i, in->iOrder);
      Redraw(hwnd);
      NotifyItem(hwnd, HDN_ITEMCHANGED, i, 0, &change);
      return TRUE;
    }
    // Works out where the header should go without moving it: pwpos receives the placement and prc
    // loses the strip from its top. With a line height of 16 the header is 22 high and prc->top
    // moves down by 22. HDS_HIDDEN gives height 0 and leaves prc as it was.
    case HDM_LAYOUT: {
      auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
      if (!layout || !layout->prc || !layout->pwpos) return FALSE;
      const int height = (StyleOf(hwnd) & HDS_HIDDEN) ? 0 : LineHeight(FontOf(s)) + 6;
      RECT* r = layout->prc;
      *layout->pwpos = WINDOWPOS{};
      layout->pwpos->hwnd = hwnd;
      layout->pwpos->x = r->left;
      layout->pwpos->y = r->top;
      layout->pwpos->cx = r->right - r->left;
      layout->pwpos->cy = height;
      layout->pwpos->flags = SWP_NOZORDER | SWP_NOACTIVATE;
      r->top += height;
      return TRUE;
    }
    case HDM_HITTEST: {
      auto* info = reinterpret_cast<HDHITTESTINFO*>(lParam);
      if (!info) return -1;
      info->iItem = HitTest(hwnd, s, info->pt, &info->flags);
      return info->iItem;
    }
    case HDM_GETITEMRECT: {
      const int i = static_cast<int>(wParam);
      auto* out = reinterpret_cast<RECT*>(lParam);
      if (!out || i < 0 || i >= Count(s)) return FALSE;
      *out = ItemRect(hwnd, s, i);
      return TRUE;
    }
    case HDM_SETIMAGELIST: {
      HIMAGELIST old = s->images;
      s->images = reinterpret_cast<HIMAGELIST>(lParam);
      Redraw(hwnd);
      return reinterpret_cast<LRESULT>(old);
    }
    case HDM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(s->images);
    case HDM_ORDERTOINDEX: {
      const int pos = static_cast<int>(wParam);
      // A position out of range is returned unchanged.
      return pos >= 0 && pos < static_cast<int>(s->order.size()) ? s->order[static_cast<size_t>(pos)] : pos;
    }
    case HDM_GETORDERARRAY: {
      auto* out = reinterpret_cast<int*>(lParam);
      // The caller's count must match exactly, as it is the only statement of how large the buffer
      // is.
      if (!out || static_cast<int>(wParam) != Count(s)) return FALSE;
      std::copy(s->order.begin(), s->order.end(), out);
      return TRUE;
    }
    case HDM_SETORDERARRAY: {
      const auto* in = reinterpret_cast<const int*>(lParam);
      if (!in || static_cast<int>(wParam) != Count(s)) return FALSE;
      std::vector<int> order(in, in + wParam);
      // Accepts only a permutation: sorted, the array must read 0, 1, 2 and so on. {2, 0, 0} sorts
      // to {0, 0, 2} and fails at k = 1, leaving the old order in place.
      std::vector<int> sorted = order;
      std::sort(sorted.begin(), sorted.end());
      for (int k = 0; k < Count(s); ++k)
        if (sorted[static_cast<size_t>(k)] != k) return FALSE;
      s->order = order;
      Redraw(hwnd);
      return TRUE;
    }
    case WM_SETCURSOR: {
      POINT p;
      // WM_SETCURSOR carries no coordinates, so the pointer position is fetched and converted to
      // client coordinates.
      GetCursorPos(&p);
      ScreenToClient(hwnd, &p);
      UINT flags = 0;
      HitTest(hwnd, s, p, &flags);
      if (flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) {
        SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
        return TRUE;
      }
      break;
    }
    case WM_LBUTTONDOWN: {
      const POINT p = PointOf(lParam);
      UINT flags = 0;
      const int i = HitTest(hwnd, s, p, &flags);
      if (i < 0) return 0;
      if (flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) {
        BeginDividerDrag(hwnd, s, i, p);
        return 0;
      }
      // Without HDS_BUTTONS no press is recorded, so no click follows on release.
      if (StyleOf(hwnd) & HDS_BUTTONS) {
        s->pressed = i;
        s->pressedInside = true;
        // Capture brings the moves and the release here even when the pointer leaves the header.
        SetCapture(hwnd);
        Redraw(hwnd);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->pressed >= 0) {
        const RECT r = ItemRect(hwnd, s, s->pressed);
        const POINT p = PointOf(lParam);
        const bool inside = PtInRect(&r, p) != FALSE;
        // Redraws only when the pointer crosses the item's edge, not on each move.
        if (inside != s->pressedInside) {
          s->pressedInside = inside;
          Redraw(hwnd);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      if (s->pressed >= 0) {
        const int i = s->pressed;
        const bool click = s->pressedInside;
        // The press is cleared before ReleaseCapture, which sends WM_CAPTURECHANGED straight away;
        // that handler then finds nothing to cancel. The click is reported last, when the state is
        // settled, and only if the button came up over the same item.
        s->pressed = -1;
        s->pressedInside = false;
        ReleaseCapture();
        Redraw(hwnd);
        if (click) NotifyItem(hwnd, HDN_ITEMCLICK, i, 0, nullptr);
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Losing capture to another window drops the press without a click.
      if (s->pressed >= 0) {
        s->pressed = -1;
        Redraw(hwnd);
      }
      return 0;
    case WM_LBUTTONDBLCLK: {
      const POINT p = PointOf(lParam);
      UINT flags = 0;
      const int i = HitTest(hwnd, s, p, &flags);
      if (i < 0) return 0;
      // A double click on a divider is only reported; it starts no drag.
      if (flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) {
        NotifyItem(hwnd, HDN_DIVIDERDBLCLICK, i, 0, nullptr);
        return 0;
      }
      if (!(StyleOf(hwnd) & HDS_BUTTONS)) return 0;
      NotifyItem(hwnd, HDN_ITEMDBLCLICK, i, 0, nullptr);
      // The second press is a click of its own: clicking a heading twice sorts twice.
      s->pressed = i;
      s->pressedInside = true;
      SetCapture(hwnd);
      Redraw(hwnd);
      return 0;
    }
    case WM_RBUTTONUP: {
      NMHDR nm;
      NotifyParent(hwnd, &nm, NM_RCLICK);
      return 0;
    }
    case WM_SIZE:
      Redraw(hwnd);
      return 0;
    default:
      break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

const ControlClass<HeaderState> kHeaderClass{nullptr, Destroy, Paint, true, nullptr, Handle};

}  // namespace

LRESULT HeaderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunControl(kHeaderClass, hwnd, message, wParam, lParam);
}

}  // namespace controls
