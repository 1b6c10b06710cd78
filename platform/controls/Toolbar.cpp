// Toolbars: buttons with images from an image list and optional strings, laid
// out in rows, hot tracked in the flat look, pressed and released with the
// mouse through the shared tracker; a click sends WM_COMMAND with the button's
// command, a drop-down button TBN_DROPDOWN, and with TBSTYLE_TOOLTIPS a
// tooltip asks the parent for each button's text (TTN_GETDISPINFO).
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/ControlsInternal.h"
#include "platform/controls/CustomDraw.h"
#include "platform/controls/ToolbarInternal.h"
#include "platform/controls/ToolbarCustomize.h"
#include "platform/gdi/ImageList.h"
#include "platform/gdi/StylePainter.h"
#include "platform/resources/Resources.h"

namespace controls {
namespace toolbar {

// Gives the one size that the visible, non-separator buttons share, taken from the widest text
// among them. With a 16x15 bitmap, padding 8x7, line height 13, one text row and a widest text of
// 40, the result is max(24, 48) = 48 by 15+7+13+1 = 36. In a list bar the same input gives
// 16+8+40+4 = 68 by 15+7 = 22.
SIZE ButtonSize(const LayoutInput& in, const std::vector<LayoutItem>& items) {
  int maxText = 0;
  for (const LayoutItem& item : items)
    if (!(item.style & TBSTYLE_SEP) && !(item.state & TBSTATE_HIDDEN))
      maxText = std::max(maxText, item.textWidth);
  // With zero text rows the strings take no room at all, which is how TB_SETMAXTEXTROWS hides
  // them.
  const bool text = maxText > 0 && in.textRows > 0;
  SIZE size{in.bitmap.cx + in.pad.cx, in.bitmap.cy + in.pad.cy};
  if (text) {
    // The image place is kept whether or not there are images: beside the text in a list bar,
    // above it otherwise; only a bitmap size of 0 leaves none.
    if (in.style & TBSTYLE_LIST) {
      size.cx = in.bitmap.cx + in.pad.cx + maxText + 4;
      size.cy = std::max<LONG>(in.bitmap.cy, in.lineHeight) + in.pad.cy;
    } else {
      size.cx = std::max<LONG>(in.bitmap.cx + in.pad.cx, maxText + in.pad.cx);
      size.cy = in.bitmap.cy + in.pad.cy + in.lineHeight * in.textRows + 1;
    }
  }
  // A size set by TB_SETBUTTONSIZE is kept where the contents fit in it.
  size.cx = std::max(size.cx, in.button.cx);
  size.cy = std::max(size.cy, in.button.cy);
  return size;
}

// Works through the width rules in order of strength: a separator uses its own width or the
// default, a fixed width is taken as it is, and what remains starts from the common button width.
// The fixed width is not clamped and already includes any drop arrow, since the painter cuts the
// arrow out of the button's rectangle.
int ItemWidth(const LayoutInput& in, const LayoutItem& item, SIZE button) {
  if (item.style & TBSTYLE_SEP) return item.separatorWidth > 0 ? item.separatorWidth : kSeparatorWidth;
  if (item.fixedWidth > 0) return item.fixedWidth;
  int width = button.cx;
  // An autosize button is measured by its own text instead of the widest one, so it can be
  // narrower than the common size. The size set by TB_SETBUTTONSIZE has no part in this width.
  if (item.style & TBSTYLE_AUTOSIZE) {
    const bool text = item.textWidth > 0 && in.textRows > 0;
    const int bitmap = static_cast<int>(in.bitmap.cx);
    if (in.style & TBSTYLE_LIST)
      width = bitmap + in.pad.cx + (text ? item.textWidth + 4 : 0);
    else
      width = std::max(bitmap, text ? item.textWidth : 0) + in.pad.cx;
  }
  // The minimum is applied before the maximum, so the maximum wins when the two conflict. Zero
  // switches either limit off.
  if (in.minWidth > 0) width = std::max(width, in.minWidth);
  if (in.maxWidth > 0) width = std::min(width, in.maxWidth);
  // The arrow is added after the clamp, so a drop-down button can be wider than maxWidth by
  // kDropArrowWidth.
  if ((item.style & TBSTYLE_DROPDOWN) && (in.exStyle & TBSTYLE_EX_DRAWDDARROWS)) width += kDropArrowWidth;
  return width;
}

// Places the items left to right in a single pass, with x and y as the next free corner. The rects
// and wrapped vectors keep one entry for each item, hidden ones included, so a button's index can
// be used directly in both.
LayoutResult Layout(const LayoutInput& in, const std::vector<LayoutItem>& items) {
  LayoutResult out;
  out.button = ButtonSize(in, items);
  // Two pixels are left at the top for the divider line that Paint draws under the same style
  // test.
  out.top = (in.style & CCS_NODIVIDER) ? 0 : 2;
  out.rects.assign(items.size(), RECT{});
  out.wrapped.assign(items.size(), false);
  int x = 0;
  int y = out.top;
  bool rowUsed = false;
  for (size_t i = 0; i < items.size(); ++i) {
    const LayoutItem& item = items[i];
    // A hidden item keeps its empty rectangle, and its TBSTATE_WRAP bit does not end a row because
    // the item is skipped before that bit is read.
    if (item.state & TBSTATE_HIDDEN) continue;
    const int w = ItemWidth(in, item, out.button);
    // The rowUsed test lets a button wider than the bar stay at the start of its row instead of
    // leaving an empty row before it. With a width of 100 and buttons of 40, the third button
    // would end at 120 and so starts a new row. A bar of width 0 does not wrap here, and a
    // separator may run past the edge.
    if ((in.style & TBSTYLE_WRAPABLE) && in.width > 0 && rowUsed && x + w > in.width &&
        !(item.style & TBSTYLE_SEP)) {
      // The row ends before this button; a separator just before it stays at the row's end.
      for (size_t j = i; j-- > 0;)
        if (!(items[j].state & TBSTATE_HIDDEN)) {
          // The break is recorded on the last visible item before this one, in the result alone;
          // the button's own state bits are not touched.
          out.wrapped[j] = true;
          break;
        }
      x = 0;
      y += out.button.cy;
      ++out.rows;
    }
    // A separator that ends a row turns into a vertical gap: its width is added to the row's
    // height. With a button height of 22 and a separator 8 wide, its rectangle is 30 high and the
    // next row starts 30 lower.
    const bool gap = (item.state & TBSTATE_WRAP) && (item.style & TBSTYLE_SEP);
    out.rects[i] = RECT{x, y, x + w, y + out.button.cy + (gap ? w : 0)};
    x += w;
    rowUsed = true;
    out.extent.cx = std::max<LONG>(out.extent.cx, x);
    out.extent.cy = std::max<LONG>(out.extent.cy, out.rects[i].bottom);
    if (item.state & TBSTATE_WRAP) {
      out.wrapped[i] = true;
      x = 0;
      y += out.button.cy + (gap ? w : 0);
      ++out.rows;
      // Clearing rowUsed keeps a wrap bit on the last visible item from counting an empty row
      // after it.
      rowUsed = false;
    }
  }
  // Rows are counted as they end, so a last row that was still open is added here.
  if (rowUsed) ++out.rows;
  out.extent.cy = std::max<LONG>(out.extent.cy, out.top);
  return out;
}

// Chooses where to break so that the bar fits in the wanted number of rows, and returns one flag
// for each item, set on those that end a row. Four buttons 23 wide in two rows start the search at
// limit max(23, 92/2) = 46; the third button would reach 69, so the flag goes to index 1 and two
// rows are enough.
std::vector<bool> WrapForRows(const LayoutInput& in, const std::vector<LayoutItem>& items, int rows) {
  const SIZE button = ButtonSize(in, items);
  std::vector<int> widths;
  int total = 0;
  for (const LayoutItem& item : items) {
    // Hidden items stay in the list with width 0, which keeps the widths on the same indexes as
    // the items.
    const int w = (item.state & TBSTATE_HIDDEN) ? 0 : ItemWidth(in, item, button);
    widths.push_back(w);
    total += w;
  }
  // A request for 0 rows is treated as 1, which also protects the division by rows below.
  rows = std::max(1, rows);
  // The narrowest row width that needs no more than `rows` rows.
  auto wrapAt = [&](int limit, std::vector<bool>* wraps) {
    wraps->assign(items.size(), false);
    int x = 0;
    int used = 1;
    size_t lastShown = items.size();
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i].state & TBSTATE_HIDDEN) continue;
      // As in Layout, a separator does not start a row, and the break is put on the last shown
      // item before the current one.
      if (x > 0 && x + widths[i] > limit && !(items[i].style & TBSTYLE_SEP) && lastShown < items.size()) {
        (*wraps)[lastShown] = true;
        x = 0;
        ++used;
      }
      x += widths[i];
      lastShown = i;
    }
    return used;
  };
  std::vector<bool> wraps;
  int widest = 0;
  for (int w : widths) widest = std::max(widest, w);
  // The limit grows pixel by pixel and the first one that fits is taken. At limit == total
  // everything stands in one row, so the search ends there at the latest.
  for (int limit = std::max(widest, total / rows); limit <= total; ++limit)
    if (wrapAt(limit, &wraps) <= rows) return wraps;
  wrapAt(total, &wraps);
  return wraps;
}

// Returns the index of the item under the point, or -1. A separator does give its index, but its
// part stays kNone, so a caller that wants only buttons has to check both.
int HitTest(const LayoutResult& layout, const std::vector<LayoutItem>& items, const LayoutInput& in, POINT p,
            Part* part) {
  if (part) *part = Part::kNone;
  for (size_t i = 0; i < items.size() && i < layout.rects.size(); ++i) {
    if (items[i].state & TBSTATE_HIDDEN) continue;
    const RECT& r = layout.rects[i];
    // PtInRect leaves out the right and bottom edges, so a point on the border of two neighbours
    // belongs to the one that starts there.
    if (!PtInRect(&r, p)) continue;
    if (part && !(items[i].style & TBSTYLE_SEP)) {
      // The arrow zone is the right strip of kDropArrowWidth pixels, the same strip that
      // PaintButton cuts off for the arrow. The two must change together.
      const bool arrow = (items[i].style & TBSTYLE_DROPDOWN) && (in.exStyle & TBSTYLE_EX_DRAWDDARROWS) &&
                         p.x >= r.right - kDropArrowWidth;
      *part = arrow ? Part::kDropArrow : Part::kButton;
    }
    return static_cast<int>(i);
  }
  return -1;
}

}  // namespace toolbar

namespace {

using toolbar::LayoutInput;
using toolbar::LayoutItem;
using toolbar::LayoutResult;
using toolbar::Part;

// One item of the bar, button or separator. When text is empty, tb.iString is tried as an index
// into the toolbar's string list; TextOf settles which of them applies.
struct Button {
  TBBUTTON tb;
  CString text;  // its own text, when iString pointed to one
  // Zero means no fixed width, and ItemWidth then works one out.
  int cx = 0;    // TBIF_SIZE
};

// Everything the toolbar remembers between messages. The rectangles in layout and the indexes in
// regions follow the order of buttons, so a change to that vector must be followed by Relayout
// before anything is painted or hit tested.
struct ToolbarState : ControlState {
  std::vector<Button> buttons;
  std::vector<CString> strings;
  HIMAGELIST images = nullptr;
  bool ownImages = false;  // made by TB_ADDBITMAP, destroyed with the toolbar
  HIMAGELIST hotImages = nullptr;       // TB_SETHOTIMAGELIST: the looks of hot buttons, the caller's
  HIMAGELIST disabledImages = nullptr;  // TB_SETDISABLEDIMAGELIST: of disabled buttons, the caller's
  // The room each image gets in the layout, and the image size of the list AddBitmap creates.
  SIZE bitmap{16, 15};
  // The smallest button size asked for by TB_SETBUTTONSIZE; the size really in use is
  // layout.button.
  SIZE button{0, 0};
  int textRows = 1;
  DWORD exStyle = 0;
  LayoutResult layout;
  // Holds the visible buttons without the separators, under their indexes, and also remembers
  // which one is hot.
  HitRegionList regions;
  int pressed = -1;          // the button held down by the mouse
  bool pressedOver = false;  // the mouse is over it
  POINT releasedAt{};        // where the button was released
  std::unique_ptr<MouseTracker> tracker;
  HWND tips = nullptr;
  bool ownTips = false;
  HWND notify = nullptr;  // TB_SETPARENT: hears the notifications instead of the parent
  SIZE pad{toolbar::kPadX, toolbar::kPadY};
  int minWidth = 0;
  int maxWidth = 0;
  // The bits set in this mask are taken from drawTextFlags instead of from the toolbar's own
  // DrawText format.
  DWORD drawTextMask = 0;
  DWORD drawTextFlags = 0;
  HBITMAP lastBitmap = nullptr;  // the bitmap TB_ADDBITMAP or TB_REPLACEBITMAP took last
};

// A window set by TB_SETPARENT is used only while it still exists; after that the messages go to
// the default target again.
HWND NotifyWindow(HWND hwnd, const ToolbarState* s) {
  return s->notify && IsWindow(s->notify) ? s->notify : NotifyTarget(hwnd);
}

// Completes the header and sends the notification synchronously. With no receiver the answer is 0,
// which the callers read as the default: ordinary drawing, and a hot change that is allowed.
LRESULT Notify(HWND hwnd, const ToolbarState* s, NMHDR* header, UINT code) {
  header->hwndFrom = hwnd;
  header->idFrom = static_cast<UINT_PTR>(ControlId(hwnd));
  header->code = code;
  HWND p = NotifyWindow(hwnd, s);
  return p ? SendMessage(p, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header)) : 0;
}

int CountOf(const ToolbarState* s) {
  return static_cast<int>(s->buttons.size());
}

// The button's own text comes first, then the shared string its iString names. An index outside
// the list, -1 among them, gives an empty text.
CString TextOf(const ToolbarState* s, const Button& b) {
  if (!b.text.IsEmpty()) return b.text;
  if (b.tb.iString >= 0 && b.tb.iString < static_cast<INT_PTR>(s->strings.size()))
    return s->strings[static_cast<size_t>(b.tb.iString)];
  return CString();
}

// Gathers the window style, the client width and the stored settings into the plain input that the
// functions in the toolbar namespace work from, so those need no window.
LayoutInput InputOf(HWND hwnd, const ToolbarState* s) {
  LayoutInput in;
  in.style = StyleOf(hwnd);
  in.exStyle = s->exStyle;
  in.bitmap = s->bitmap;
  in.button = s->button;
  in.lineHeight = LineHeight(FontOf(s));
  in.textRows = s->textRows;
  RECT client;
  GetClientRect(hwnd, &client);
  in.width = RectWidth(client);
  in.pad = s->pad;
  in.minWidth = s->minWidth;
  in.maxWidth = s->maxWidth;
  return in;
}

// Builds one item for each button, in the same order, so the results of Layout and HitTest can be
// used as button indexes.
std::vector<LayoutItem> ItemsOf(const ToolbarState* s) {
  std::vector<LayoutItem> items;
  HFONT font = FontOf(s);
  for (const Button& b : s->buttons) {
    LayoutItem item;
    item.style = b.tb.fsStyle;
    item.state = b.tb.fsState;
    // For a separator iBitmap is its width in pixels and not an image index.
    item.separatorWidth = (b.tb.fsStyle & TBSTYLE_SEP) ? b.tb.iBitmap : 0;
    const CString text = TextOf(s, b);
    // Text is measured in the current font, so a change of font or of text makes the stored layout
    // out of date.
    item.textWidth = text.IsEmpty() ? 0 : TextWidth(font, text, text.GetLength());
    item.fixedWidth = b.cx;
    items.push_back(item);
  }
  return items;
}

void UpdateTips(HWND hwnd, ToolbarState* s);

// Lays the buttons out again and refreshes the hit regions and tool rectangles.
void Relayout(HWND hwnd, ToolbarState* s) {
  // The layout has to come first, because both the regions and the tooltip tools copy their
  // rectangles from it.
  s->layout = toolbar::Layout(InputOf(hwnd, s), ItemsOf(s));
  s->regions.Clear();
  for (int i = 0; i < CountOf(s); ++i) {
    const TBBUTTON& tb = s->buttons[static_cast<size_t>(i)].tb;
    // Separators and hidden buttons get no region, so the mouse cannot make them hot or press
    // them.
    if ((tb.fsStyle & TBSTYLE_SEP) || (tb.fsState & TBSTATE_HIDDEN)) continue;
    s->regions.Add(i, s->layout.rects[static_cast<size_t>(i)]);
  }
  // A hot button that has just been hidden or turned into a separator loses its hot state here,
  // without a TBN_HOTITEMCHANGE to the parent.
  if (s->regions.Hot() != HitRegionList::kNone && !s->regions.Find(s->regions.Hot()))
    s->regions.SetHot(HitRegionList::kNone);
  UpdateTips(hwnd, s);
  Redraw(hwnd);
}

// Finds the first button with this command, or -1. Where two items share a command, the messages
// that go by command reach the first one only.
int IndexOfCommand(const ToolbarState* s, WPARAM command) {
  for (int i = 0; i < CountOf(s); ++i)
    if (s->buttons[static_cast<size_t>(i)].tb.idCommand == static_cast<int>(command)) return i;
  return -1;
}

// The pointer leads into the buttons vector and is good only until a button is inserted or erased.
Button* ButtonOfCommand(ToolbarState* s, WPARAM command) {
  const int i = IndexOfCommand(s, command);
  return i < 0 ? nullptr : &s->buttons[static_cast<size_t>(i)];
}

// Sets or clears state bits of a button; false when there is no such button.
LRESULT ChangeState(HWND hwnd, ToolbarState* s, WPARAM command, BYTE bits, bool on) {
  Button* b = ButtonOfCommand(s, command);
  if (!b) return FALSE;
  const BYTE old = b->tb.fsState;
  b->tb.fsState = static_cast<BYTE>(on ? (old | bits) : (old & ~bits));
  if (b->tb.fsState != old) {
    // Only hiding and wrapping move other buttons; the remaining state bits change the look alone,
    // so a redraw is enough for them.
    if ((old ^ b->tb.fsState) & (TBSTATE_HIDDEN | TBSTATE_WRAP))
      Relayout(hwnd, s);
    else
      Redraw(hwnd);
  }
  return TRUE;
}

// Checks a button of a check group and clears the other checked buttons of its group
// (the neighbouring TBSTYLE_GROUP buttons).
void CheckInGroup(ToolbarState* s, int index) {
  // A separator ends a group even if it carries the group bit.
  auto inGroup = [&](int i) {
    const BYTE style = s->buttons[static_cast<size_t>(i)].tb.fsStyle;
    return (style & TBSTYLE_GROUP) && !(style & TBSTYLE_SEP);
  };
  // Walks outwards from the button until the first item that is not in the group. With three group
  // buttons, a separator and two more, checking index 1 clears 0 and 2 and leaves 4 and 5 alone.
  for (int i = index - 1; i >= 0 && inGroup(i); --i)
    s->buttons[static_cast<size_t>(i)].tb.fsState &= ~TBSTATE_CHECKED;
  for (int i = index + 1; i < CountOf(s) && inGroup(i); ++i)
    s->buttons[static_cast<size_t>(i)].tb.fsState &= ~TBSTATE_CHECKED;
  s->buttons[static_cast<size_t>(index)].tb.fsState |= TBSTATE_CHECKED;
}

// Puts one button into the list before position at, which is clamped to the valid range, so a
// value past the end appends.
LRESULT Insert(HWND hwnd, ToolbarState* s, int at, const TBBUTTON* tb) {
  if (!tb) return FALSE;
  Button b;
  b.tb = *tb;
  // iString has three meanings: -1 for no text, a small number for an index into the string list,
  // and anything larger for a pointer to text. Pointed text is copied into the button and iString
  // set to -1, so the caller's buffer need not outlive the call.
  if (tb->iString != -1 && !IS_INTRESOURCE(reinterpret_cast<const void*>(tb->iString))) {
    b.text = reinterpret_cast<LPCSTR>(tb->iString);
    b.tb.iString = -1;
  }
  at = std::clamp(at, 0, CountOf(s));
  s->buttons.insert(s->buttons.begin() + at, b);
  Relayout(hwnd, s);
  return TRUE;
}

// Adds the images of a bitmap to the normal image list and returns the index of the first new one,
// or -1 on failure. Buttons refer to them through iBitmap.
LRESULT AddBitmap(ToolbarState* s, int count, const TBADDBITMAP* add) {
  if (!add) return -1;
  // With an instance nID is a resource id; without one it is itself the bitmap handle.
  HBITMAP bitmap =
      add->hInst ? LoadBitmap(add->hInst, MAKEINTRESOURCE(add->nID)) : reinterpret_cast<HBITMAP>(add->nID);
  if (!bitmap) return -1;
  if (!s->images) {
    // The list is made on first use with the bitmap size valid at that moment, so a
    // TB_SETBITMAPSIZE has to come before the first bitmap to have an effect on it.
    s->images = ImageList_Create(s->bitmap.cx, s->bitmap.cy, ILC_COLOR24 | ILC_MASK, std::max(count, 4), 4);
    s->ownImages = true;
  }
  // Toolbar bitmaps leave their background light grey: it shows the button face.
  const int first = ImageList_AddMasked(s->images, bitmap, RGB(192, 192, 192));
  // Only a bitmap loaded here is deleted; a handle passed in stays the caller's.
  if (add->hInst) DeleteObject(bitmap);
  return first;
}

// TB_REPLACEBITMAP: the images of the old bitmap give way to those of the new one.
LRESULT ReplaceBitmap(HWND hwnd, ToolbarState* s, const TBREPLACEBITMAP* replace) {
  // Works only on a list the toolbar made itself; a list set by TB_SETIMAGELIST belongs to the
  // caller and is not emptied.
  if (!replace || !s->images || !s->ownImages) return FALSE;
  HBITMAP bitmap = replace->hInstNew ? LoadBitmap(replace->hInstNew, MAKEINTRESOURCE(replace->nIDNew))
                                     : reinterpret_cast<HBITMAP>(replace->nIDNew);
  if (!bitmap) return FALSE;
  // The index -1 removes all images, so the new ones count from 0 again and the iBitmap values of
  // the buttons still apply. That is why success is tested as first == 0.
  ImageList_Remove(s->images, -1);
  const int first = ImageList_AddMasked(s->images, bitmap, RGB(192, 192, 192));
  if (replace->hInstNew) DeleteObject(bitmap);
  Relayout(hwnd, s);
  return first == 0 ? TRUE : FALSE;
}

// TB_ADDSTRING: one string resource, or a list of strings each ended by a
// zero, the list by an empty one.
LRESULT AddStrings(ToolbarState* s, WPARAM wParam, LPARAM lParam) {
  // New strings go to the end, so the old size is the index of the first new one, and indexes
  // already held by buttons stay valid.
  const int first = static_cast<int>(s->strings.size());
  if (wParam) {
    // A resource string longer than 511 characters is cut to fit the buffer.
    char buffer[512];
    const int n =
        LoadString(reinterpret_cast<HINSTANCE>(wParam), static_cast<UINT>(lParam), buffer, sizeof buffer);
    if (n <= 0) return -1;
    s->strings.emplace_back(buffer, n);
    return first;
  }
  const char* p = reinterpret_cast<LPCSTR>(lParam);
  if (!p) return -1;
  while (*p) {
    s->strings.emplace_back(p);
    // Steps over the string and its zero. For "Open", "Save" and the closing empty string the loop
    // adds two entries and stops at the second zero in a row.
    p += std::strlen(p) + 1;
  }
  return first;
}

// ---- Tooltips -------------------------------------------------------------------

void UpdateTips(HWND hwnd, ToolbarState* s) {
  // Brings the tooltip in line with the layout by removing this toolbar's tools and adding one for
  // each visible button.
  if (!s->tips || !IsWindow(s->tips)) return;
  const int tools = static_cast<int>(SendMessage(s->tips, TTM_GETTOOLCOUNT, 0, 0));
  // Runs from the last tool to the first, because deleting one moves the later ones down and a
  // forward loop would skip some.
  for (int i = tools - 1; i >= 0; --i) {
    TOOLINFO ti;
    if (!SendMessage(s->tips, TTM_ENUMTOOLS, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&ti))) continue;
    // A tooltip handed over by TB_SETTOOLTIPS may also serve other windows, so only the tools of
    // this window are removed.
    if (ti.hwnd == hwnd) SendMessage(s->tips, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  }
  for (int i = 0; i < CountOf(s); ++i) {
    const TBBUTTON& tb = s->buttons[static_cast<size_t>(i)].tb;
    if ((tb.fsStyle & TBSTYLE_SEP) || (tb.fsState & TBSTATE_HIDDEN)) continue;
    TOOLINFO ti;
    ti.hwnd = hwnd;
    // The command serves as the tool's id, so it comes back as idFrom in TTN_GETDISPINFO and tells
    // the parent which button is meant.
    ti.uId = static_cast<UINT_PTR>(tb.idCommand);
    ti.rect = s->layout.rects[static_cast<size_t>(i)];
    ti.lpszText = LPSTR_TEXTCALLBACK;
    SendMessage(s->tips, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  }
}

// The tooltip window learns of the mouse only through the messages relayed to it, so each mouse
// message the toolbar gets is packed into an MSG and passed on.
void RelayToTips(HWND hwnd, ToolbarState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!s->tips || !IsWindow(s->tips)) return;
  MSG m{};
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  SendMessage(s->tips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
}

// ---- Painting -------------------------------------------------------------------

// A button's image as disabled buttons show it: its dark pixels embossed.
void DrawDisabledImage(HIMAGELIST images, int index, HDC dc, int x, int y, SIZE size) {
  HDC mem = CreateCompatibleDC(dc);
  // The bitmap is twice the image's height: the picture on white goes into the upper half and its
  // mask into the lower one, so that each pixel can be looked up in both.
  HBITMAP picture = CreateCompatibleBitmap(dc, size.cx, size.cy * 2);
  HGDIOBJ old = SelectObject(mem, picture);
  FillSolidRect(mem, 0, 0, size.cx, size.cy * 2, RGB(255, 255, 255));
  ImageList_Draw(images, index, mem, 0, 0, ILD_TRANSPARENT);
  ImageList_Draw(images, index, mem, 0, size.cy, ILD_MASK);
  StylePainter::EmbossedShape(dc, x, y, size.cx, size.cy, [&](int px, int py) {
    const COLORREF mask = GetPixel(mem, px, size.cy + py);
    if (GetRValue(mask) > 127) return false;  // transparent
    const COLORREF c = GetPixel(mem, px, py);
    // Weighs red, green and blue by 30, 59 and 11 out of 100 to get a brightness. Mid grey 128
    // gives 128 and is embossed; light grey 192 gives exactly 192 and is left out, as is white.
    return (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100 < 192;
  });
  // The bitmap must be selected out of the DC before it is deleted, since GDI does not delete one
  // that is still selected.
  SelectObject(mem, old);
  DeleteObject(picture);
  DeleteDC(mem);
}

// Draws one item from back to front: face, drop arrow, image, text. It reads the rectangle from
// the stored layout, so the layout must be current.
void PaintButton(HWND hwnd, ToolbarState* s, HDC dc, int index) {
  const Button& b = s->buttons[static_cast<size_t>(index)];
  const RECT r = s->layout.rects[static_cast<size_t>(index)];
  const DWORD style = StyleOf(hwnd);
  const bool flat = style & TBSTYLE_FLAT;
  if (b.tb.fsStyle & TBSTYLE_SEP) {
    // Only a flat bar draws a line for a separator; otherwise it is just empty space.
    if (flat) {
      RECT line = r;
      InflateRect(&line, 0, -1);
      StylePainter::ToolbarSeparator(dc, line);
    }
    return;
  }
  StylePainter::ToolbarButtonLook look;
  look.flat = flat;
  look.disabled = !(b.tb.fsState & TBSTATE_ENABLED);
  look.indeterminate = b.tb.fsState & TBSTATE_INDETERMINATE;
  // Indeterminate takes precedence over checked, so a button with both bits is shown as
  // indeterminate.
  look.checked = (b.tb.fsState & TBSTATE_CHECKED) && !look.indeterminate;
  // A button held by the mouse looks pressed only while the mouse is over it; dragging off lets it
  // rise, though the press goes on.
  const bool held = s->pressed == index && s->pressedOver;
  look.pressed = (b.tb.fsState & TBSTATE_PRESSED) || held;
  look.hot = flat && s->regions.Hot() == index && !look.disabled;
  RECT face = r;
  RECT arrow{};
  const bool split = (b.tb.fsStyle & TBSTYLE_DROPDOWN) && (s->exStyle & TBSTYLE_EX_DRAWDDARROWS);
  if (split) {
    arrow = face;
    // Splits the rectangle at one x for both parts. A button from 0 to 40 with an arrow 10 wide
    // gets a face from 0 to 30 and an arrow from 30 to 40.
    arrow.left = face.right = r.right - toolbar::kDropArrowWidth;
  }
  StylePainter::ToolbarButtonFace(dc, face, look);
  if (split) {
    StylePainter::ToolbarButtonLook arrowLook = look;
    // A checked drop-down button shows the check on its face alone, not on the arrow.
    arrowLook.checked = false;
    StylePainter::ToolbarDropArrow(dc, arrow, arrowLook);
  }
  // Image and text both move one pixel right and down with a pressed or checked face.
  const int shift = (look.pressed || look.checked) ? 1 : 0;
  const CString text = TextOf(s, b);
  const bool showText = !text.IsEmpty() && s->textRows > 0;
  const bool list = style & TBSTYLE_LIST;
  // The image is centred across the face and stands at the top when text follows below. Without
  // text, or in a list bar, it is centred vertically, and in a list bar with text it moves to the
  // left edge.
  int imageX = face.left + (RectWidth(face) - s->bitmap.cx) / 2;
  int imageY = face.top + (toolbar::kPadY + 1) / 2 - 1;
  if (list || !showText) imageY = face.top + (RectHeight(face) - s->bitmap.cy) / 2;
  if (list && showText) imageX = face.left + toolbar::kPadX / 2;
  // A disabled or hot button takes its image from its own list when there is one.
  auto has = [&b](HIMAGELIST images) {
    // An index that is negative or past the end of the list draws no image from it, and the choice
    // below falls through to the next list.
    return images && b.tb.iBitmap >= 0 && b.tb.iBitmap < ImageList_GetImageCount(images);
  };
  if (look.disabled && has(s->disabledImages)) {
    ImageList_Draw(s->disabledImages, b.tb.iBitmap, dc, imageX + shift, imageY + shift, ILD_TRANSPARENT);
  } else if (look.hot && has(s->hotImages)) {
    ImageList_Draw(s->hotImages, b.tb.iBitmap, dc, imageX + shift, imageY + shift, ILD_TRANSPARENT);
  } else if (has(s->images)) {
    // Without a list of its own for disabled buttons, the embossed look is made from the normal
    // image; indeterminate buttons use it too.
    if (look.disabled || look.indeterminate)
      DrawDisabledImage(s->images, b.tb.iBitmap, dc, imageX + shift, imageY + shift, s->bitmap);
    else
      ImageList_Draw(s->images, b.tb.iBitmap, dc, imageX + shift, imageY + shift, ILD_TRANSPARENT);
  }
  if (!showText) return;
  // With a bitmap size of 0 the text has the whole button, as the layout gave it no image room above it.
  const bool textOnly = s->bitmap.cy == 0 && !list;
  RECT tr = face;
  if (list) {
    tr.left = imageX + s->bitmap.cx + 2;
  } else {
    if (!textOnly) tr.top = imageY + s->bitmap.cy + 1;
    InflateRect(&tr, -2, 0);
  }
  if (list || !textOnly) tr.bottom -= 2;
  OffsetRect(&tr, shift, shift);
  HGDIOBJ oldFont = SelectObject(dc, FontOf(s));
  SetBkMode(dc, TRANSPARENT);
  UINT format = DT_END_ELLIPSIS | (list ? DT_LEFT | DT_VCENTER | DT_SINGLELINE : DT_CENTER | DT_SINGLELINE);
  if (textOnly) format |= DT_VCENTER;
  if (b.tb.fsStyle & TBSTYLE_NOPREFIX) format |= DT_NOPREFIX;
  // Bits in the mask are replaced, the others kept. With mask DT_CENTER | DT_RIGHT and flags
  // DT_RIGHT, a centred format becomes right aligned and its other bits stay as they were.
  format = (format & ~s->drawTextMask) | (s->drawTextFlags & s->drawTextMask);
  if (look.disabled) {
    StylePainter::EmbossedText(dc, text, tr, format);
  } else {
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawText(dc, text, text.GetLength(), &tr, format);
  }
  SelectObject(dc, oldFont);
}

// The custom-draw question of one stage (index -1: the whole toolbar).
LRESULT CustomDraw(HWND hwnd, ToolbarState* s, HDC dc, DWORD stage, const RECT& rc, int index) {
  NMTBCUSTOMDRAW cd;
  cd.nmcd.dwDrawStage = stage;
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = rc;
  // For the whole toolbar the item fields are left alone; for a button they carry its command, its
  // data and its present look, so the parent need not ask for them.
  if (index >= 0) {
    const TBBUTTON& tb = s->buttons[static_cast<size_t>(index)].tb;
    cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(tb.idCommand);
    cd.nmcd.lItemlParam = static_cast<LPARAM>(tb.dwData);
    UINT state = 0;
    if (!(tb.fsState & TBSTATE_ENABLED)) state |= CDIS_DISABLED;
    if (tb.fsState & TBSTATE_CHECKED) state |= CDIS_CHECKED;
    // Uses the same test as PaintButton, so the parent is told of a pressed button exactly when
    // one would be drawn.
    if ((tb.fsState & TBSTATE_PRESSED) || (s->pressed == index && s->pressedOver)) state |= CDIS_SELECTED;
    if (s->regions.Hot() == index) state |= CDIS_HOT;
    cd.nmcd.uItemState = state;
  }
  cd.clrText = GetSysColor(COLOR_BTNTEXT);
  cd.clrBtnFace = GetSysColor(COLOR_BTNFACE);
  cd.clrBtnHighlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  cd.clrTextHighlight = GetSysColor(COLOR_HIGHLIGHTTEXT);
  cd.clrHighlightHotTrack = GetSysColor(COLOR_HIGHLIGHT);
  cd.rcText = rc;
  cd.nStringBkMode = TRANSPARENT;
  cd.nHLStringBkMode = OPAQUE;
  return Notify(hwnd, s, &cd.nmcd.hdr, NM_CUSTOMDRAW);
}

// A flat or transparent toolbar shows what lies under it: it paints no
// background of its own (its erase gives a lone one the button face).
bool SeeThrough(HWND hwnd) {
  return (StyleOf(hwnd) & (TBSTYLE_FLAT | TBSTYLE_TRANSPARENT)) != 0;
}

void Paint(HWND hwnd, ToolbarState* s, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  if (!SeeThrough(hwnd)) FillSolidRect(dc, &client, GetSysColor(COLOR_3DFACE));
  if (!(StyleOf(hwnd) & CCS_NODIVIDER)) StylePainter::ToolbarDivider(dc, client);
  // The background and divider are already there when the parent is asked, so a CDRF_SKIPDEFAULT
  // leaves them standing and drops the buttons and the postpaint stage.
  const LRESULT asked = CustomDraw(hwnd, s, dc, CDDS_PREPAINT, client, -1);
  if (asked & CDRF_SKIPDEFAULT) return;
  for (int i = 0; i < CountOf(s); ++i) {
    const TBBUTTON& tb = s->buttons[static_cast<size_t>(i)].tb;
    if (tb.fsState & TBSTATE_HIDDEN) continue;
    // Separators are the control's own; buttons may be drawn by the parent.
    if ((asked & CDRF_NOTIFYITEMDRAW) && !(tb.fsStyle & TBSTYLE_SEP)) {
      // The parent may select fonts, colours or a clip region into the DC; restoring it lets the
      // next drawing start from the same state.
      const int saved = SaveDC(dc);
      const LRESULT item =
          CustomDraw(hwnd, s, dc, CDDS_ITEMPREPAINT, s->layout.rects[static_cast<size_t>(i)], i);
      RestoreDC(dc, saved);
      if (item & CDRF_SKIPDEFAULT) continue;
    }
    PaintButton(hwnd, s, dc, i);
  }
  if (asked & CDRF_NOTIFYPOSTPAINT) CustomDraw(hwnd, s, dc, CDDS_POSTPAINT, client, -1);
}

// ---- Mouse ----------------------------------------------------------------------

int CommandOf(const ToolbarState* s, int index) {
  // An index outside the list, such as -1 for no hot button, gives command 0 for the notification.
  return index >= 0 && index < CountOf(s) ? s->buttons[static_cast<size_t>(index)].tb.idCommand : 0;
}

// TBN_HOTITEMCHANGE; true when the parent lets the hot button change.
bool HotChangeAllowed(HWND hwnd, ToolbarState* s, int oldHot, int newHot, DWORD flags) {
  NMTBHOTITEM nm;
  nm.idOld = CommandOf(s, oldHot);
  nm.idNew = CommandOf(s, newHot);
  // Going from no button to button 2 by mouse sends HICF_MOUSE | HICF_ENTERING with idOld 0;
  // leaving the bar sends HICF_LEAVING with idNew 0.
  nm.dwFlags = flags | (oldHot < 0 ? HICF_ENTERING : 0) | (newHot < 0 ? HICF_LEAVING : 0);
  return Notify(hwnd, s, &nm.hdr, TBN_HOTITEMCHANGE) == 0;
}

// Makes a button hot, or none with -1. It asks the parent first, so after the call the hot button
// may still be the old one.
void SetHot(HWND hwnd, ToolbarState* s, int index, DWORD flags) {
  const int old = s->regions.Hot();
  // Mouse moves within one button end here, so the parent hears of a change once and not on each
  // move.
  if (index == old) return;
  if (!HotChangeAllowed(hwnd, s, old, index, flags)) return;
  s->regions.SetHot(index);
  Redraw(hwnd);
}

// Carries out a finished click: the check state changes first, then NM_CLICK and WM_COMMAND go
// out, so a parent that asks for the state in its handler sees the new one.
void Click(HWND hwnd, ToolbarState* s, int index, POINT p) {
  Button& b = s->buttons[static_cast<size_t>(index)];
  if (b.tb.fsStyle & TBSTYLE_CHECK) {
    // A group button stays checked when clicked again, while a lone check button toggles.
    if (b.tb.fsStyle & TBSTYLE_GROUP)
      CheckInGroup(s, index);
    else
      b.tb.fsState ^= TBSTATE_CHECKED;
  }
  Redraw(hwnd);
  // The command is copied before anything is sent, because the parent may add or delete buttons in
  // its handler and the reference b would then be invalid.
  const int command = b.tb.idCommand;
  NMMOUSE nm;
  nm.dwItemSpec = static_cast<DWORD_PTR>(command);
  nm.dwItemData = b.tb.dwData;
  nm.pt = p;
  Notify(hwnd, s, &nm.hdr, NM_CLICK);
  if (HWND parent = NotifyWindow(hwnd, s))
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(command), BN_CLICKED),
                reinterpret_cast<LPARAM>(hwnd));
}

// TBN_DROPDOWN for a drop-down button, while it is drawn pressed.
void DropDown(HWND hwnd, ToolbarState* s, int index) {
  Button& b = s->buttons[static_cast<size_t>(index)];
  NMTOOLBAR nm;
  nm.iItem = b.tb.idCommand;
  nm.tbButton = b.tb;
  nm.rcButton = s->layout.rects[static_cast<size_t>(index)];
  b.tb.fsState |= TBSTATE_PRESSED;
  // Painted at once, since the parent usually runs its menu inside the notification and the
  // pressed look would otherwise wait until that is over.
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  Notify(hwnd, s, &nm.hdr, TBN_DROPDOWN);
  // The button is looked up again by command: the parent may have changed the list meanwhile,
  // which can move the button or invalidate b.
  if (const int i = IndexOfCommand(s, static_cast<WPARAM>(nm.iItem)); i >= 0)
    s->buttons[static_cast<size_t>(i)].tb.fsState &= ~TBSTATE_PRESSED;
  Redraw(hwnd);
}

// Starts a press. Empty space, separators and disabled buttons are ignored, a drop-down opens at
// once, and any other button waits for the release, which the tracker reports.
void ButtonDown(HWND hwnd, ToolbarState* s, POINT p) {
  Part part = Part::kNone;
  const int index = toolbar::HitTest(s->layout, ItemsOf(s), InputOf(hwnd, s), p, &part);
  if (index < 0 || part == Part::kNone) return;
  const TBBUTTON& tb = s->buttons[static_cast<size_t>(index)].tb;
  if (!(tb.fsState & TBSTATE_ENABLED)) return;
  // Without drawn arrows the whole drop-down button opens the menu; with them its main part acts
  // as an ordinary button.
  const bool whole = !(s->exStyle & TBSTYLE_EX_DRAWDDARROWS);
  if ((tb.fsStyle & TBSTYLE_DROPDOWN) && (part == Part::kDropArrow || whole)) {
    DropDown(hwnd, s, index);
    return;
  }
  // Set before the tracker begins, because its handlers work from these fields.
  s->pressed = index;
  s->pressedOver = true;
  TrackOptions options;
  options.escapeCancels = true;
  TrackHandlers handlers;
  handlers.move = [hwnd, s](const MSG& m) {
    if (m.hwnd != hwnd || m.message != WM_MOUSEMOVE) return true;
    // The rectangle is looked up afresh on each move, as the layout can change during a press; a
    // button that no longer has a region counts as not under the mouse.
    const RECT* r = s->regions.Find(s->pressed);
    const bool over = r && PtInRect(r, PointOf(m.lParam));
    if (over != s->pressedOver) {
      s->pressedOver = over;
      Redraw(hwnd);
    }
    return true;
  };
  handlers.end = [hwnd, s](TrackEnd how) {
    // The press is copied and cleared before Click runs, since Click sends messages to the parent
    // and whatever these set off must not find the button still held.
    const int index = s->pressed;
    const bool over = s->pressedOver;
    s->pressed = -1;
    s->pressedOver = false;
    Redraw(hwnd);
    // Only a release over the button counts as a click; a cancelled press, or one dragged off,
    // just returns to the normal look. The range check covers buttons deleted meanwhile.
    if (how == TrackEnd::ButtonUp && over && index >= 0 && index < CountOf(s)) {
      Click(hwnd, s, index, s->releasedAt);
    }
  };
  // The handlers keep the raw state pointer, so the tracker must not outlive the state; Destroy
  // resets it first for this reason.
  s->tracker = std::make_unique<MouseTracker>(hwnd, options, handlers);
  s->tracker->Begin();
  Redraw(hwnd);
}

bool FeedTracker(HWND hwnd, ToolbarState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  // Without a press under way the message is left to the caller, which goes on to hot tracking or
  // a new press.
  if (!s->tracker || !s->tracker->Tracking()) return false;
  MSG m{};
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  if (message == WM_LBUTTONUP) {
    // The release point decides whether the click counts.
    const RECT* r = s->regions.Find(s->pressed);
    // Has to be done before the tracker handles the message, because its end handler reads
    // pressedOver and releasedAt to decide on the click.
    s->pressedOver = r && PtInRect(r, PointOf(lParam));
    s->releasedAt = PointOf(lParam);
  }
  return s->tracker->Handle(m);
}

// ---- Messages -------------------------------------------------------------------

LRESULT GetButtonInfo(ToolbarState* s, WPARAM wParam, TBBUTTONINFO* info) {
  // Fills only the fields named in dwMask and returns the button's index, or -1 for a structure
  // that is too small or a button that does not exist. TBIF_BYINDEX makes wParam an index instead
  // of a command.
  if (!info || info->cbSize < sizeof(TBBUTTONINFO)) return -1;
  const int index = (info->dwMask & TBIF_BYINDEX) ? static_cast<int>(wParam) : IndexOfCommand(s, wParam);
  if (index < 0 || index >= CountOf(s)) return -1;
  const Button& b = s->buttons[static_cast<size_t>(index)];
  if (info->dwMask & TBIF_COMMAND) info->idCommand = b.tb.idCommand;
  if (info->dwMask & TBIF_IMAGE) info->iImage = b.tb.iBitmap;
  if (info->dwMask & TBIF_STATE) info->fsState = b.tb.fsState;
  if (info->dwMask & TBIF_STYLE) info->fsStyle = b.tb.fsStyle;
  if (info->dwMask & TBIF_LPARAM) info->lParam = b.tb.dwData;
  if (info->dwMask & TBIF_SIZE) {
    const RECT& r = s->layout.rects[static_cast<size_t>(index)];
    // Reports the fixed width if there is one, otherwise the width from the last layout.
    info->cx = static_cast<WORD>(b.cx ? b.cx : RectWidth(r));
  }
  if ((info->dwMask & TBIF_TEXT) && info->pszText && info->cchText > 0) {
    const CString text = TextOf(s, b);
    // cchText includes the closing zero, so a buffer of 5 gets at most 4 characters and longer
    // text is cut.
    const int n = std::min(text.GetLength(), info->cchText - 1);
    std::memcpy(info->pszText, static_cast<LPCSTR>(text), static_cast<size_t>(n));
    info->pszText[n] = '\0';
  }
  return index;
}

LRESULT SetButtonInfo(HWND hwnd, ToolbarState* s, WPARAM wParam, const TBBUTTONINFO* info) {
  if (!info || info->cbSize < sizeof(TBBUTTONINFO)) return FALSE;
  const int index = (info->dwMask & TBIF_BYINDEX) ? static_cast<int>(wParam) : IndexOfCommand(s, wParam);
  if (index < 0 || index >= CountOf(s)) return FALSE;
  Button& b = s->buttons[static_cast<size_t>(index)];
  if (info->dwMask & TBIF_COMMAND) b.tb.idCommand = info->idCommand;
  if (info->dwMask & TBIF_IMAGE) b.tb.iBitmap = info->iImage;
  if (info->dwMask & TBIF_STATE) b.tb.fsState = info->fsState;
  if (info->dwMask & TBIF_STYLE) b.tb.fsStyle = info->fsStyle;
  if (info->dwMask & TBIF_LPARAM) b.tb.dwData = info->lParam;
  if (info->dwMask & TBIF_SIZE) b.cx = info->cx;
  if (info->dwMask & TBIF_TEXT) {
    // A null pointer clears the text. Setting iString to -1 as well stops TextOf from falling back
    // to the shared string.
    b.text = info->pszText && !IS_INTRESOURCE(info->pszText) ? CString(info->pszText) : CString();
    b.tb.iString = -1;
  }
  // Done for any change, since the command is also the tooltip's tool id and the style or text can
  // alter the widths.
  Relayout(hwnd, s);
  return TRUE;
}

// TB_AUTOSIZE: as wide as the parent's client area, as high as the rows, along its top
// (or bottom with CCS_BOTTOM); CCS_NORESIZE keeps the window's own size.
void AutoSize(HWND hwnd, ToolbarState* s) {
  const DWORD style = StyleOf(hwnd);
  Relayout(hwnd, s);
  if (style & CCS_NORESIZE) return;
  HWND parent = GetParent(hwnd);
  RECT pr{};
  if (parent) GetClientRect(parent, &pr);
  RECT own;
  GetWindowRect(hwnd, &own);
  const int height = s->layout.extent.cy + 2;
  // Without a parent, or with CCS_NOPARENTALIGN, the window keeps its present width.
  const int width = (style & CCS_NOPARENTALIGN) || !parent ? RectWidth(own) : RectWidth(pr);
  int y = 0;
  // CCS_BOTTOM consists of more than one bit and shares them with other alignment styles, so the
  // whole value is compared. In a parent 300 high a bar of 26 is placed at y 274.
  if ((style & CCS_BOTTOM) == CCS_BOTTOM) y = pr.bottom - height;
  POINT at{0, y};
  if (style & CCS_NOPARENTALIGN) {
    at = POINT{own.left, own.top};
    // GetWindowRect gives screen coordinates, while a child window is positioned in its parent's.
    if (parent) ScreenToClient(parent, &at);
  }
  SetWindowPos(hwnd, nullptr, at.x, at.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  Relayout(hwnd, s);
}

void Create(HWND hwnd, ToolbarState* s, const CREATESTRUCT*) {
  (void)s;
  (void)hwnd;
}

void Destroy(HWND, ToolbarState* s) {
  // The tracker goes first, as its handlers point into this state.
  s->tracker.reset();
  // Hot and disabled lists, and a normal list set from outside, belong to the caller and are left
  // alone.
  if (s->ownImages) ImageList_Destroy(s->images);
  if (s->ownTips && s->tips && IsWindow(s->tips)) DestroyWindow(s->tips);
}

// Receives the toolbar's messages. Cases that change widths, texts, styles or the button list end
// in Relayout, those that change only the look in Redraw, and what is not handled goes on to
// DefWindowProc.
LRESULT Handle(HWND hwnd, ToolbarState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      if (StyleOf(hwnd) & TBSTYLE_TOOLTIPS) {
        s->tips =
            CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP, 0, 0, 0, 0, hwnd, nullptr, nullptr, nullptr);
        s->ownTips = s->tips != nullptr;
      }
      // Comes after the tooltip is created, so that the tools can be registered with it.
      Relayout(hwnd, s);
      return 0;
    case WM_SIZE:
      Relayout(hwnd, s);
      return 0;
    case WM_NOTIFY: {
      // The tooltip asks for a button's text: the toolbar's parent answers.
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      // The same structure is passed on, so the parent writes its text straight into what the
      // tooltip reads.
      if (header && header->hwndFrom == s->tips && header->code == TTN_GETDISPINFO)
        if (HWND p = NotifyWindow(hwnd, s)) return SendMessage(p, WM_NOTIFY, header->idFrom, lParam);
      return 0;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_TIMER:
    case WM_KEYDOWN:
    case WM_CAPTURECHANGED:
      // The tooltip gets the message before the tracker, which may use it up.
      RelayToTips(hwnd, s, message, wParam, lParam);
      if (FeedTracker(hwnd, s, message, wParam, lParam)) return 0;
      if (message == WM_MOUSEMOVE) {
        const POINT p = PointOf(lParam);
        const int hit = s->regions.HitTest(p);
        // A disabled button counts as none, so the mouse does not make it hot.
        const bool enabled = hit >= 0 && (s->buttons[static_cast<size_t>(hit)].tb.fsState & TBSTATE_ENABLED);
        if ((StyleOf(hwnd) & TBSTYLE_FLAT) && !s->tracker) {
          TRACKMOUSEEVENT tme;
          // The request for WM_MOUSELEAVE is good for one time only, so it is made again as the
          // mouse moves.
          tme.dwFlags = TME_LEAVE;
          tme.hwndTrack = hwnd;
          TrackMouseEvent(&tme);
          SetHot(hwnd, s, enabled ? hit : -1, HICF_MOUSE);
        }
        return 0;
      }
      // ---- Customising: a double click beside the buttons of an adjustable bar opens the dialog ----
      if (message == WM_LBUTTONDBLCLK && (StyleOf(hwnd) & CCS_ADJUSTABLE) &&
          s->regions.HitTest(PointOf(lParam)) < 0) {
        // The regions leave out separators, so a double click on one opens the dialog as well.
        ToolbarCustomize(hwnd);
        return 0;
      }
      // ---- end of customising ----
      if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
        // The second press of a double click is an ordinary press too, so that fast repeated
        // clicks each count.
        ButtonDown(hwnd, s, PointOf(lParam));
        return 0;
      }
      break;
    case WM_MOUSELEAVE:
      if (s->tracker && s->tracker->Tracking()) return 0;
      SetHot(hwnd, s, -1, HICF_MOUSE);
      return 0;
    // ---- Customising: the dialog and the saved layout live in ToolbarCustomize.cpp ----
    case TB_CUSTOMIZE:
      return ToolbarCustomize(hwnd);
    case TB_SAVERESTORE:
      return ToolbarSaveRestore(hwnd, static_cast<BOOL>(wParam), reinterpret_cast<const TBSAVEPARAMS*>(lParam));
    // ---- end of customising ----
    case TB_BUTTONSTRUCTSIZE:
      return 0;
    case WM_ERASEBKGND:
      if (SeeThrough(hwnd) && wParam) {
        RECT client;
        GetClientRect(hwnd, &client);
        // Paint puts down no background for these bars, so the erase has to; other bars go on to
        // DefWindowProc and fill their own when painting.
        FillSolidRect(reinterpret_cast<HDC>(wParam), &client, GetSysColor(COLOR_3DFACE));
        return TRUE;
      }
      break;
    case TB_SETPARENT: {
      HWND old = s->notify ? s->notify : NotifyTarget(hwnd);
      s->notify = reinterpret_cast<HWND>(wParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case TB_GETSTYLE:
      return static_cast<LRESULT>(StyleOf(hwnd) & 0xFFFF);
    case TB_SETSTYLE:
      // Only the low word holds the toolbar and CCS styles; the high word with the WS_ bits is
      // kept.
      SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>((StyleOf(hwnd) & 0xFFFF0000) | (lParam & 0xFFFF)));
      Relayout(hwnd, s);
      return 0;
    case TB_GETBITMAP: {
      const Button* b = ButtonOfCommand(s, wParam);
      return b ? b->tb.iBitmap : -1;
    }
    case TB_REPLACEBITMAP:
      return ReplaceBitmap(hwnd, s, reinterpret_cast<const TBREPLACEBITMAP*>(lParam));
    case TB_SETHOTIMAGELIST:
    case TB_SETDISABLEDIMAGELIST: {
      // One reference stands for whichever list the message means. The former handle goes back to
      // the caller, who still owns it.
      HIMAGELIST& list = message == TB_SETHOTIMAGELIST ? s->hotImages : s->disabledImages;
      HIMAGELIST old = list;
      list = reinterpret_cast<HIMAGELIST>(lParam);
      Redraw(hwnd);
      return reinterpret_cast<LRESULT>(old);
    }
    case TB_GETHOTIMAGELIST:
      return reinterpret_cast<LRESULT>(s->hotImages);
    case TB_GETDISABLEDIMAGELIST:
      return reinterpret_cast<LRESULT>(s->disabledImages);
    case TB_SETBUTTONWIDTH:
      // The low word is the minimum and the high word the maximum, with 0 for no limit.
      s->minWidth = static_cast<SHORT>(LOWORD(lParam));
      s->maxWidth = static_cast<SHORT>(HIWORD(lParam));
      Relayout(hwnd, s);
      return TRUE;
    case TB_SETDRAWTEXTFLAGS: {
      const DWORD old = s->drawTextFlags;
      s->drawTextMask = static_cast<DWORD>(wParam);
      s->drawTextFlags = static_cast<DWORD>(lParam);
      Redraw(hwnd);
      return old;
    }
    case TB_GETPADDING:
      return MAKELONG(static_cast<unsigned>(s->pad.cx), static_cast<unsigned>(s->pad.cy));
    case TB_SETPADDING: {
      const LRESULT old = MAKELONG(static_cast<unsigned>(s->pad.cx), static_cast<unsigned>(s->pad.cy));
      s->pad = SIZE{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
      Relayout(hwnd, s);
      return old;
    }
    case TB_ADDBITMAP:
      return AddBitmap(s, static_cast<int>(wParam), reinterpret_cast<const TBADDBITMAP*>(lParam));
    case TB_ADDBUTTONS: {
      const auto* list = reinterpret_cast<const TBBUTTON*>(lParam);
      if (!list) return FALSE;
      // The buttons are all added before the single layout below, which saves laying out and
      // rebuilding the tools for each one. Texts are taken over as in Insert.
      for (UINT i = 0; i < wParam; ++i) {
        Button b;
        b.tb = list[i];
        if (b.tb.iString != -1 && !IS_INTRESOURCE(reinterpret_cast<const void*>(b.tb.iString))) {
          b.text = reinterpret_cast<LPCSTR>(b.tb.iString);
          b.tb.iString = -1;
        }
        s->buttons.push_back(b);
      }
      Relayout(hwnd, s);
      return TRUE;
    }
    case TB_INSERTBUTTON: {
      // Before the button at index wParam; -1 (or past the end) appends.
      const int at = static_cast<int>(static_cast<INT_PTR>(wParam));
      return Insert(hwnd, s, at < 0 ? CountOf(s) : at, reinterpret_cast<const TBBUTTON*>(lParam));
    }
    case TB_DELETEBUTTON: {
      if (wParam >= s->buttons.size()) return FALSE;
      s->buttons.erase(s->buttons.begin() + static_cast<ptrdiff_t>(wParam));
      // After the erase the later buttons have moved down by one, so a stored hot index could name
      // another button; a running press is stopped for the same reason.
      s->regions.SetHot(HitRegionList::kNone);
      if (s->tracker && s->tracker->Tracking()) s->tracker->Stop();
      Relayout(hwnd, s);
      return TRUE;
    }
    case TB_GETBUTTON: {
      // A button that has its own text reports iString as -1, so the text itself has to be asked
      // for with TB_GETBUTTONINFO.
      auto* out = reinterpret_cast<TBBUTTON*>(lParam);
      if (!out || wParam >= s->buttons.size()) return FALSE;
      *out = s->buttons[wParam].tb;
      return TRUE;
    }
    case TB_BUTTONCOUNT:
      return CountOf(s);
    case TB_COMMANDTOINDEX:
      return IndexOfCommand(s, wParam);
    case TB_SETSTATE: {
      Button* b = ButtonOfCommand(s, wParam);
      if (!b) return FALSE;
      const BYTE old = b->tb.fsState;
      // Replaces the whole state byte, so bits not given are cleared, unlike the messages that go
      // through ChangeState.
      b->tb.fsState = static_cast<BYTE>(LOWORD(lParam));
      if ((old ^ b->tb.fsState) & (TBSTATE_HIDDEN | TBSTATE_WRAP))
        Relayout(hwnd, s);
      else
        Redraw(hwnd);
      return TRUE;
    }
    case TB_GETSTATE: {
      const Button* b = ButtonOfCommand(s, wParam);
      return b ? b->tb.fsState : -1;
    }
    case TB_ENABLEBUTTON:
      return ChangeState(hwnd, s, wParam, TBSTATE_ENABLED, LOWORD(lParam) != 0);
    case TB_CHECKBUTTON:
      return ChangeState(hwnd, s, wParam, TBSTATE_CHECKED, LOWORD(lParam) != 0);
    case TB_PRESSBUTTON:
      return ChangeState(hwnd, s, wParam, TBSTATE_PRESSED, LOWORD(lParam) != 0);
    case TB_HIDEBUTTON:
      return ChangeState(hwnd, s, wParam, TBSTATE_HIDDEN, LOWORD(lParam) != 0);
    case TB_INDETERMINATE:
      return ChangeState(hwnd, s, wParam, TBSTATE_INDETERMINATE, LOWORD(lParam) != 0);
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONCHECKED:
    case TB_ISBUTTONPRESSED:
    case TB_ISBUTTONHIDDEN:
    case TB_ISBUTTONINDETERMINATE: {
      const Button* b = ButtonOfCommand(s, wParam);
      if (!b) return -1;
      const BYTE bit = message == TB_ISBUTTONENABLED   ? TBSTATE_ENABLED
                       : message == TB_ISBUTTONCHECKED ? TBSTATE_CHECKED
                       : message == TB_ISBUTTONPRESSED ? TBSTATE_PRESSED
                       : message == TB_ISBUTTONHIDDEN  ? TBSTATE_HIDDEN
                                                       : TBSTATE_INDETERMINATE;
      return (b->tb.fsState & bit) ? TRUE : FALSE;
    }
    case TB_GETITEMRECT: {
      auto* out = reinterpret_cast<RECT*>(lParam);
      // A hidden button has only an empty rectangle, so the message fails instead of returning it.
      if (!out || wParam >= s->buttons.size() || (s->buttons[wParam].tb.fsState & TBSTATE_HIDDEN))
        return FALSE;
      *out = s->layout.rects[wParam];
      return TRUE;
    }
    case TB_GETRECT: {
      auto* out = reinterpret_cast<RECT*>(lParam);
      const int i = IndexOfCommand(s, wParam);
      if (!out || i < 0 || (s->buttons[static_cast<size_t>(i)].tb.fsState & TBSTATE_HIDDEN)) return FALSE;
      *out = s->layout.rects[static_cast<size_t>(i)];
      return TRUE;
    }
    case TB_SETBUTTONSIZE:
      // This is a lower bound. If 20x20 is set and the contents need 24x22, TB_GETBUTTONSIZE
      // reports 24x22.
      s->button = SIZE{LOWORD(lParam), HIWORD(lParam)};
      Relayout(hwnd, s);
      return TRUE;
    case TB_GETBUTTONSIZE:
      return MAKELONG(static_cast<unsigned>(s->layout.button.cx), static_cast<unsigned>(s->layout.button.cy));
    case TB_SETBITMAPSIZE:
      // The image list keeps its own size once there is one.
      s->bitmap = SIZE{LOWORD(lParam), HIWORD(lParam)};
      Relayout(hwnd, s);
      return TRUE;
    case TB_AUTOSIZE:
      AutoSize(hwnd, s);
      return 0;
    case TB_SETIMAGELIST: {
      HIMAGELIST old = s->images;
      if (s->ownImages && old) {
        // A list made by the toolbar is destroyed here and null returned, so the caller does not
        // receive a dead handle; a list from outside is handed back intact.
        ImageList_Destroy(old);
        old = nullptr;
      }
      s->images = reinterpret_cast<HIMAGELIST>(lParam);
      s->ownImages = false;
      int cx = 0;
      int cy = 0;
      // The images' real size replaces the bitmap size, so the layout fits the new list; with a
      // null list the old size stays.
      if (s->images && ImageList_GetIconSize(s->images, &cx, &cy)) s->bitmap = SIZE{cx, cy};
      Relayout(hwnd, s);
      return reinterpret_cast<LRESULT>(old);
    }
    case TB_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(s->images);
    case TB_GETHOTITEM:
      return s->regions.Hot();
    case TB_SETHOTITEM: {
      const int old = s->regions.Hot();
      int index = static_cast<int>(static_cast<INT_PTR>(wParam));
      // An index past the end, a separator or a hidden button clears the hot button instead.
      if (index >= CountOf(s) || (index >= 0 && !s->regions.Find(index))) index = -1;
      if (StyleOf(hwnd) & TBSTYLE_FLAT) SetHot(hwnd, s, index, HICF_OTHER);
      return old;
    }
    case TB_HITTEST: {
      // The button's index; a separator's as -index-1; away from every item -(count)-1.
      auto* p = reinterpret_cast<POINT*>(lParam);
      if (!p) return -1;
      const int i = toolbar::HitTest(s->layout, ItemsOf(s), InputOf(hwnd, s), *p, nullptr);
      // With five items a miss gives -6 and the separator at index 2 gives -3. Separators reach -5
      // at most, so the two cannot be confused.
      if (i < 0) return -CountOf(s) - 1;
      return (s->buttons[static_cast<size_t>(i)].tb.fsStyle & TBSTYLE_SEP) ? -i - 1 : i;
    }
    case TB_SETEXTENDEDSTYLE: {
      const DWORD old = s->exStyle;
      s->exStyle = static_cast<DWORD>(lParam);
      Relayout(hwnd, s);
      return old;
    }
    case TB_GETEXTENDEDSTYLE:
      return s->exStyle;
    case TB_GETBUTTONINFO:
      return GetButtonInfo(s, wParam, reinterpret_cast<TBBUTTONINFO*>(lParam));
    case TB_SETBUTTONINFO:
      return SetButtonInfo(hwnd, s, wParam, reinterpret_cast<const TBBUTTONINFO*>(lParam));
    case TB_ADDSTRING: {
      const LRESULT first = AddStrings(s, wParam, lParam);
      // Buttons may already refer to strings that did not exist until now, and their widths change
      // as these arrive.
      Relayout(hwnd, s);
      return first;
    }
    case TB_SETMAXTEXTROWS:
      s->textRows = std::max(0, static_cast<int>(wParam));
      Relayout(hwnd, s);
      return TRUE;
    case TB_GETTEXTROWS:
      return s->textRows;
    case TB_SETROWS: {
      const std::vector<bool> wraps =
          toolbar::WrapForRows(InputOf(hwnd, s), ItemsOf(s), static_cast<int>(LOWORD(wParam)));
      for (size_t i = 0; i < s->buttons.size(); ++i) {
        BYTE& state = s->buttons[i].tb.fsState;
        // Each button's wrap bit is set or cleared, so row breaks set earlier are lost. The
        // Relayout below then breaks the rows at the new bits.
        state = static_cast<BYTE>(wraps[i] ? (state | TBSTATE_WRAP) : (state & ~TBSTATE_WRAP));
      }
      Relayout(hwnd, s);
      if (auto* out = reinterpret_cast<RECT*>(lParam))
        *out = RECT{0, 0, s->layout.extent.cx, s->layout.extent.cy};
      return 0;
    }
    case TB_GETROWS:
      return s->layout.rows;
    case TB_GETTOOLTIPS:
      return reinterpret_cast<LRESULT>(s->tips);
    case TB_SETTOOLTIPS:
      // The toolbar's own tooltip is destroyed when another takes its place. After this message
      // ownTips is false, so Destroy leaves the tooltip window to the caller, even if it was the
      // same one.
      if (s->ownTips && s->tips && IsWindow(s->tips) && s->tips != reinterpret_cast<HWND>(wParam))
        DestroyWindow(s->tips);
      s->tips = reinterpret_cast<HWND>(wParam);
      s->ownTips = false;
      UpdateTips(hwnd, s);
      return 0;
    default:
      break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

void FontChanged(HWND hwnd, ToolbarState* s, BOOL) {
  // Both the text widths and the line height come from the font.
  Relayout(hwnd, s);
}

// The table of callbacks that ties the state type to this control; RunControl is handed it with
// each message.
constexpr ControlClass<ToolbarState> kToolbar{
    .create = Create, .destroy = Destroy, .paint = Paint, .fontChanged = FontChanged, .handle = Handle};

}  // namespace

LRESULT ToolbarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunControl(kToolbar, hwnd, message, wParam, lParam);
}

}  // namespace controls
