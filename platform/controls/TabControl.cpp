// The tab control: a row (or rows) of tabs with texts and images above, below
// or beside a page, one of them selected. Clicks and the arrow keys change
// the selection with TCN_SELCHANGING (which may refuse) and TCN_SELCHANGE;
// TCM_ADJUSTRECT converts between the window and its page area.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/controls/ControlsInternal.h"
#include "platform/gdi/ImageList.h"
#include "platform/gdi/StylePainter.h"

namespace controls {
namespace {

// One tab's caller-given content plus the place Layout gives it. Apply writes text, image, param
// and state; Layout alone writes rect and row.
struct Tab {
  CString text;
  int image = -1;
  LPARAM param = 0;
  DWORD state = 0;
  // In client coordinates once Layout has finished. Painting, hit testing and the tooltip tools
  // all read it, so any change that affects size or position must run Layout first.
  RECT rect{};
  // The row in wrapping order, counted from 0. It is not the row's place on screen, which depends
  // on the selected tab.
  int row = 0;
};

struct TabState : ControlState {
  std::vector<Tab> tabs;
  // Index into tabs, or -1 for no selection. Inserting and deleting shift it so that it stays on
  // the same tab.
  int cur = -1;
  // The tab that shows the focus mark and from which the arrow keys move; while it is -1, the keys
  // start from cur.
  int focusTab = -1;
  // At least 1 even without tabs, because Layout divides by it.
  int rows = 1;
  HIMAGELIST images = nullptr;
  HWND toolTips = nullptr;
  // True only for the tooltip made in WM_CREATE. One handed over with TCM_SETTOOLTIPS belongs to
  // the caller and is not destroyed here.
  bool ownToolTips = false;
  // Zero means "work it out". cy applies whenever it is set, cx only together with TCS_FIXEDWIDTH.
  SIZE fixed{0, 0};    // TCM_SETITEMSIZE
  SIZE padding{6, 3};  // TCM_SETPADDING
  int minWidth = -1;   // TCM_SETMINTABWIDTH; -1 for the default
  bool focused = false;
  // Set through WM_SETREDRAW: layout keeps up with changes, but Changed stops invalidating the
  // window.
  bool noRedraw = false;
  // Set when a press lands on a tab, so that the release reports NM_CLICK.
  bool leftDown = false;
  // One row that does not fit: the row starts at firstTab, and arrows at the right scroll it.
  int firstTab = 0;
  // Made by Layout the first time a row overflows, then shown or hidden as needed.
  HWND scroller = nullptr;
  int tipTools = 0;  // tools 0 .. tipTools - 1 of the tooltip are the tabs'
};

constexpr int kMargin = 2;  // room for the selected tab to stand out

int Count(const TabState* s) {
  return static_cast<int>(s->tabs.size());
}
// The signed cast makes -1 fail the test, whether it comes from a caller or from cur meaning
// "none".
bool Valid(const TabState* s, WPARAM i) {
  return static_cast<INT_PTR>(i) >= 0 && static_cast<INT_PTR>(i) < Count(s);
}
bool VerticalTabs(HWND hwnd) {
  return StyleOf(hwnd) & TCS_VERTICAL;
}
// Tabs below the page (or right of it when vertical).
bool FarSide(HWND hwnd) {
  return StyleOf(hwnd) & TCS_BOTTOM;
}
// 0 by 0 without an image list, so callers can add it without a check.
SIZE ImageSize(const TabState* s) {
  int cx = 0, cy = 0;
  if (s->images) ImageList_GetIconSize(s->images, &cx, &cy);
  return SIZE{cx, cy};
}
// The thickness of a row of tabs.
int TabHeight(const TabState* s) {
  if (s->fixed.cy > 0) return s->fixed.cy;
  // The taller of text and image, the padding on both sides and one pixel more: a 13-pixel line
  // with 16-pixel images and padding 3 gives 16 + 6 + 1 = 23.
  return std::max(LineHeight(FontOf(s)), static_cast<int>(ImageSize(s).cy)) + 2 * s->padding.cy + 1;
}
// The size along the strip. Text 30 wide with padding 6 and a 16-pixel image gives 30 + 12 + 16 +
// 3 = 61; the 3 is the gap between image and text and is left out when there is no text.
int TabLength(const TabState* s, const Tab& t, DWORD style) {
  if ((style & TCS_FIXEDWIDTH) && s->fixed.cx > 0) return s->fixed.cx;
  const SIZE image = ImageSize(s);
  int w = TextWidth(FontOf(s), t.text, t.text.GetLength()) + 2 * s->padding.cx;
  if (s->images && t.image >= 0) w += image.cx + (t.text.IsEmpty() ? 0 : 3);
  // A minimum of 0 set by the caller counts as given; only a negative value selects the default.
  const int minimum = s->minWidth >= 0 ? s->minWidth : (s->images ? image.cx + 2 * s->padding.cx : 42);
  return std::max(w, minimum);
}

// Places the tabs: rows along the strip, the selected tab's row next to the page.
void Layout(HWND hwnd, TabState* s) {
  // Works in two steps: first every tab gets a position along an endless strip starting at 0, then
  // the rows are ordered and turned into client rectangles. The second step needs the final row
  // count and the selected tab's row, which are known only after wrapping.
  const DWORD style = StyleOf(hwnd);
  RECT c;
  GetClientRect(hwnd, &c);
  const bool vertical = VerticalTabs(hwnd);
  const bool multi = (style & TCS_MULTILINE) || vertical;
  const int length = (vertical ? c.bottom : c.right) - 2 * kMargin;
  const int h = TabHeight(s);
  int pos = 0, row = 0;
  for (Tab& t : s->tabs) {
    const int w = TabLength(s, t, style);
    // Wraps when the tab would cross the end: with length 100 and tabs of 40, the third would end
    // at 120 and starts row 1. Testing pos > 0 lets a tab longer than the strip stay at the start
    // of a row instead of leaving an empty row before it.
    if (multi && pos > 0 && pos + w > length) {
      ++row;
      pos = 0;
    }
    t.row = row;
    // Only left and right mean anything yet; the position across the strip is filled in below.
    t.rect = RECT{pos, 0, pos + w, 0};
    pos += w;
  }
  s->rows = s->tabs.empty() ? 1 : row + 1;
  // A single row too long for the control scrolls: it starts at firstTab, the chosen tab in view.
  const bool overflow = !multi && pos > length;
  const int scrollerWidth = overflow ? 2 * h : 0;
  if (!overflow) {
    s->firstTab = 0;
  } else {
    const int room = length - scrollerWidth;
    // Tabs may have been deleted since the last layout, so the old start can lie past the end.
    s->firstTab = std::clamp(s->firstTab, 0, std::max(0, Count(s) - 1));
    if (s->cur >= 0 && s->cur < s->firstTab) s->firstTab = s->cur;
    // Moves the start on until the selected tab's end fits. With five tabs of 50, room 160 and tab
    // 4 selected, the spans from tabs 0, 1 and 2 are 250, 200 and 150, so the row starts at tab 2.
    // Stopping at cur ends the loop even when that tab alone is wider than the room.
    while (s->cur >= 0 && s->firstTab < s->cur &&
           s->tabs[static_cast<size_t>(s->cur)].rect.right - s->tabs[static_cast<size_t>(s->firstTab)].rect.left > room)
      ++s->firstTab;
  }
  // Moves firstTab to the start of the strip. Tabs before it go to negative positions, which
  // TabShown takes as scrolled out.
  const int shift = s->tabs.empty() ? 0 : s->tabs[static_cast<size_t>(s->firstTab)].rect.left;
  for (Tab& t : s->tabs) OffsetRect(&t.rect, -shift, 0);
  // Without a selection, row 0 stands next to the page.
  const int selRow = Valid(s, static_cast<WPARAM>(s->cur)) ? s->tabs[static_cast<size_t>(s->cur)].row : 0;
  for (Tab& t : s->tabs) {
    // Rotates the rows without changing their cyclic order. With 3 rows and row 1 selected, rows
    // 1, 2 and 0 get distances 0, 1 and 2. Adding rows first keeps the value before % from being
    // negative.
    const int distance = (t.row - selRow + s->rows) % s->rows;  // 0: the row at the page
    const int along0 = kMargin + t.rect.left, along1 = kMargin + t.rect.right;
    int across0 = 0;
    if (!FarSide(hwnd))
      across0 = kMargin + (s->rows - 1 - distance) * h;
    else
      across0 = (vertical ? c.right : c.bottom) - kMargin - (distance + 1) * h;
    // For vertical tabs the two axes change places: the strip runs down the window and h becomes
    // the tab's width.
    t.rect = vertical ? RECT{across0, along0, across0 + h, along1} : RECT{along0, across0, along1, across0 + h};
  }
  if (overflow && !s->scroller) {
    s->scroller = CreateWindowEx(0, UPDOWN_CLASS, nullptr, WS_CHILD | UDS_HORZ, 0, 0, 0, 0, hwnd, nullptr, nullptr,
                                 nullptr);
  }
  if (s->scroller) {
    if (overflow) {
      const int top = s->tabs.empty() ? 0 : static_cast<int>(s->tabs.front().rect.top);
      SetWindowPos(s->scroller, nullptr, c.right - scrollerWidth, top, scrollerWidth, h - 2,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
      // The up-down's position is the index of the first tab shown. The range goes first so that
      // the position is set against the current tab count.
      SendMessage(s->scroller, UDM_SETRANGE32, 0, Count(s) - 1);
      SendMessage(s->scroller, UDM_SETPOS32, 0, s->firstTab);
    } else {
      ShowWindow(s->scroller, SW_HIDE);
    }
  }
}

// The strip's room for tabs: the row scrolled out of view under the arrows does not count.
bool TabShown(const TabState* s, const Tab& t) {
  if (t.rect.left < 0) return false;
  if (!s->scroller || !IsWindowVisible(s->scroller)) return true;
  RECT arrows;
  GetWindowRect(s->scroller, &arrows);
  // The arrows' rectangle is in screen coordinates, the tabs' are in client coordinates of the
  // control, which is the scroller's parent.
  POINT corner{arrows.left, arrows.top};
  ScreenToClient(GetParent(s->scroller), &corner);
  // A tab partly covered by the arrows still counts as shown; only one starting at or behind them
  // does not.
  return t.rect.left < corner.x;
}

// The page below (beside) the tabs, with its raised border.
RECT Body(HWND hwnd, const TabState* s) {
  RECT c;
  GetClientRect(hwnd, &c);
  // The same strip thickness as in TCM_ADJUSTRECT. Change both together, or the page area told to
  // callers no longer matches the painted body.
  const int strip = kMargin + s->rows * TabHeight(s);
  if (VerticalTabs(hwnd)) {
    if (FarSide(hwnd)) c.right -= strip;
    else c.left += strip;
  } else {
    if (FarSide(hwnd)) c.bottom -= strip;
    else c.top += strip;
  }
  return c;
}

// Every tab is a tool of the control's tooltip, id = its index, over its
// rectangle while it is shown; the text comes from the parent (TTN_GETDISPINFO).
void SyncTipTools(HWND hwnd, TabState* s) {
  if (!s->toolTips || !IsWindow(s->toolTips)) return;
  for (int i = 0; i < Count(s); ++i) {
    const Tab& t = s->tabs[static_cast<size_t>(i)];
    TOOLINFO ti;
    ti.hwnd = hwnd;
    ti.uId = static_cast<UINT_PTR>(i);
    // Asks only whether the tool exists already, which decides between moving and adding it. The
    // reply overwrites ti, so the identifying fields are set again afterwards.
    const bool known = SendMessage(s->toolTips, TTM_GETTOOLINFO, 0, reinterpret_cast<LPARAM>(&ti)) != 0;
    ti.hwnd = hwnd;
    ti.uId = static_cast<UINT_PTR>(i);
    // A tab out of view keeps its tool with an empty rectangle, which contains no point. Ids
    // therefore stay equal to tab indices.
    ti.rect = TabShown(s, t) ? t.rect : RECT{0, 0, 0, 0};
    if (known) {
      SendMessage(s->toolTips, TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&ti));
    } else {
      ti.uFlags = 0;
      ti.lpszText = LPSTR_TEXTCALLBACK;
      SendMessage(s->toolTips, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    }
  }
  // Drops the tools left over after tabs were removed: with 5 tools and 3 tabs, ids 3 and 4 go.
  for (int i = Count(s); i < s->tipTools; ++i) {
    TOOLINFO ti;
    ti.hwnd = hwnd;
    ti.uId = static_cast<UINT_PTR>(i);
    SendMessage(s->toolTips, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  }
  s->tipTools = Count(s);
}

// The common last step of messages that alter tabs or their measures. Layout must come first,
// since the tooltip tools copy the new rectangles.
void Changed(HWND hwnd, TabState* s) {
  Layout(hwnd, s);
  SyncTipTools(hwnd, s);
  if (!s->noRedraw) InvalidateRect(hwnd, nullptr, TRUE);
}

void Paint(HWND hwnd, TabState* s, HDC dc) {
  RECT c;
  GetClientRect(hwnd, &c);
  FillSolidRect(dc, &c, GetSysColor(COLOR_BTNFACE));
  StylePainter::TabBody(dc, Body(hwnd, s));
  const bool focusShown = s->focused && !(StyleOf(hwnd) & TCS_FOCUSNEVER);
  auto draw = [&](int i) {
    const Tab& t = s->tabs[static_cast<size_t>(i)];
    StylePainter::TabItemLook look;
    look.text = t.text;
    look.font = FontOf(s);
    look.images = s->images;
    look.image = t.image;
    look.selected = i == s->cur;
    look.focus = focusShown && i == s->focusTab;
    look.bottom = FarSide(hwnd);
    look.vertical = VerticalTabs(hwnd);
    StylePainter::TabItem(dc, t.rect, look);
  };
  // The selected tab is drawn last so that it lies over its neighbours and the edge of the body.
  for (int i = 0; i < Count(s); ++i)
    if (i != s->cur) draw(i);
  if (Valid(s, static_cast<WPARAM>(s->cur))) draw(s->cur);
}

// The user's choice of tab: announced, and refused when the parent says so.
void UserSelect(HWND hwnd, TabState* s, int i) {
  // Shared by clicks, keys and TCM_SETCURFOCUS. The range check lets callers pass from - 1 or from
  // + 1 unchecked: at either end nothing happens, and the selection does not wrap round.
  if (i < 0 || i >= Count(s)) return;
  // Choosing the selected tab again only moves the focus mark; the parent hears nothing.
  if (i == s->cur) {
    s->focusTab = i;
    if (!s->noRedraw) InvalidateRect(hwnd, nullptr, TRUE);
    return;
  }
  NMHDR nm;
  // Nothing has been changed yet, so a refusal needs no undoing.
  if (NotifyParent(hwnd, &nm, TCN_SELCHANGING) != 0) return;
  // The parent may have deleted tabs while handling the notification, so the index is checked
  // again.
  if (i >= Count(s)) return;
  // Selection and layout are finished before TCN_SELCHANGE, so a parent that asks for
  // TCM_GETCURSEL or the page area there gets the new values.
  s->cur = i;
  s->focusTab = i;
  Changed(hwnd, s);
  NMHDR done;
  NotifyParent(hwnd, &done, TCN_SELCHANGE);
}

// Returns the tab's index or -1; flags may be null when only the index matters.
int HitTest(const TabState* s, POINT p, UINT* flags) {
  const SIZE image = ImageSize(s);
  for (int i = 0; i < Count(s); ++i) {
    const Tab& t = s->tabs[static_cast<size_t>(i)];
    if (!PtInRect(&t.rect, p) || !TabShown(s, t)) continue;
    if (flags) {
      *flags = TCHT_ONITEMLABEL;
      if (s->images && t.image >= 0) {
        const int w = t.rect.right - t.rect.left;
        // Works back from the tab's width to where its centred content starts. For width 61,
        // padding 6 and a 16-pixel image, textW is 30 and the image starts (61 - 16 - 3 - 30) / 2
        // = 6 pixels in. In a narrow fixed tab textW can fall below 0 and then counts as 0.
        const int textW = w - 2 * s->padding.cx - image.cx - 3;
        const int imageLeft = t.rect.left + (w - image.cx - 3 - std::max(0, textW)) / 2;
        if (p.x >= imageLeft && p.x < imageLeft + image.cx) *flags = TCHT_ONITEMICON;
      }
    }
    return i;
  }
  if (flags) *flags = TCHT_NOWHERE;
  return -1;
}

// Packs the message for TTM_RELAYEVENT. The tooltip derives the screen point of a WM_MOUSEMOVE
// from hwnd and lParam, so both must be passed on unchanged.
void RelayToTips(HWND hwnd, const TabState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!s->toolTips) return;
  MSG m;
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  SendMessage(s->toolTips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
}

LRESULT GetItem(const TabState* s, WPARAM index, TCITEM* out) {
  if (!Valid(s, index) || !out) return FALSE;
  const Tab& t = s->tabs[index];
  if ((out->mask & TCIF_TEXT) && out->pszText && out->cchTextMax > 0) {
    // Leaves room for the terminator: a buffer of 5 takes at most 4 characters of the text.
    const int n = std::min(t.text.GetLength(), out->cchTextMax - 1);
    std::memcpy(out->pszText, t.text.GetString(), static_cast<size_t>(n));
    out->pszText[n] = '\0';
  }
  if (out->mask & TCIF_IMAGE) out->iImage = t.image;
  if (out->mask & TCIF_PARAM) out->lParam = t.param;
  // Only the state bits the caller asked for are returned.
  if (out->mask & TCIF_STATE) out->dwState = t.state & out->dwStateMask;
  return TRUE;
}

// Touches only the fields named in the mask, so one function serves both a new tab, which keeps
// its defaults elsewhere, and TCM_SETITEM.
void Apply(Tab& t, const TCITEM& in) {
  // LPSTR_TEXTCALLBACK is a marker and not a readable string, so like null it is stored as empty
  // text.
  if (in.mask & TCIF_TEXT) t.text = in.pszText && in.pszText != LPSTR_TEXTCALLBACK ? CString(in.pszText) : CString();
  if (in.mask & TCIF_IMAGE) t.image = in.iImage;
  if (in.mask & TCIF_PARAM) t.param = in.lParam;
  // Bits outside the mask survive: state 3 with mask 2 and new state 0 becomes 1.
  if (in.mask & TCIF_STATE) t.state = (t.state & ~in.dwStateMask) | (in.dwState & in.dwStateMask);
}

void Create(HWND, TabState*, const CREATESTRUCT*) {}

void Destroy(HWND, TabState* s) {
  // The tooltip may already be gone by now, hence the IsWindow test.
  if (s->ownToolTips && s->toolTips && IsWindow(s->toolTips)) DestroyWindow(s->toolTips);
  s->toolTips = nullptr;
}

void FontChanged(HWND hwnd, TabState* s, BOOL redraw) {
  // The font decides both the thickness and the length of tabs, so the rectangles must be renewed
  // before painting.
  Layout(hwnd, s);
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
}

LRESULT Handle(HWND hwnd, TabState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      if (StyleOf(hwnd) & TCS_TOOLTIPS) {
        s->toolTips = CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, hwnd, nullptr,
                                     nullptr, nullptr);
        s->ownToolTips = s->toolTips != nullptr;
      }
      Layout(hwnd, s);
      return 0;
    case WM_SIZE:
    case WM_STYLECHANGED:
      // Size and style decide wrapping, side and direction, so everything is placed anew.
      Changed(hwnd, s);
      return 0;
    case WM_SETREDRAW:
      s->noRedraw = !wParam;
      // Turning redraw on again repaints whatever changed while it was off.
      if (wParam) Changed(hwnd, s);
      return 0;
    case WM_GETDLGCODE:
      // Keeps a dialog from using the arrow keys to move between controls.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_NOTIFY: {
      // The tabs' tooltip asks for a tab's text: the parent answers, idFrom being the tab.
      const auto* h = reinterpret_cast<const NMHDR*>(lParam);
      // The tools are registered with this window, so the request arrives here. Passing the same
      // lParam on lets the parent write its answer straight into the tooltip's structure.
      if (h && h->hwndFrom == s->toolTips && h->code == TTN_GETDISPINFO && GetParent(hwnd))
        return SendMessage(GetParent(hwnd), WM_NOTIFY, wParam, lParam);
      break;
    }
    case WM_SETFOCUS:
      s->focused = true;
      if (s->focusTab < 0) s->focusTab = s->cur;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_MOUSEMOVE:
      RelayToTips(hwnd, s, message, wParam, lParam);
      return 0;
    case WM_HSCROLL:
      // The test for a scroller matters because lParam 0 would otherwise equal a null handle.
      if (reinterpret_cast<HWND>(lParam) == s->scroller && s->scroller && LOWORD(wParam) == SB_THUMBPOSITION) {
        // Layout brings the value into range.
        s->firstTab = static_cast<SHORT>(HIWORD(wParam));
        const int keep = s->cur;
        s->cur = -1;  // scrolling by the arrows does not pull the row back to the selection
        Layout(hwnd, s);
        s->cur = keep;
        if (!s->noRedraw) InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_LBUTTONDOWN: {
      RelayToTips(hwnd, s, message, wParam, lParam);
      const DWORD style = StyleOf(hwnd);
      const int i = HitTest(s, PointOf(lParam), nullptr);
      if (i < 0) return 0;
      // Focus moves before the selection does, so the new tab is drawn with its focus mark.
      if ((style & TCS_FOCUSONBUTTONDOWN) && !(style & TCS_FOCUSNEVER) && GetFocus() != hwnd) SetFocus(hwnd);
      s->leftDown = true;
      UserSelect(hwnd, s, i);
      return 0;
    }
    case WM_LBUTTONUP:
      RelayToTips(hwnd, s, message, wParam, lParam);
      // Only the press has to hit a tab; the release counts anywhere in the control.
      if (s->leftDown) {
        s->leftDown = false;
        NMHDR nm;
        NotifyParent(hwnd, &nm, NM_CLICK);
      }
      return 0;
    case WM_RBUTTONUP: {
      NMHDR nm;
      // A nonzero answer from the parent ends the matter. Otherwise default handling goes on,
      // which produces WM_CONTEXTMENU.
      if (NotifyParent(hwnd, &nm, NM_RCLICK) == 0) return DefWindowProc(hwnd, message, wParam, lParam);
      return 0;
    }
    case WM_KEYDOWN: {
      NMTCKEYDOWN nm;
      nm.wVKey = static_cast<WORD>(wParam);
      NotifyParent(hwnd, &nm.hdr, TCN_KEYDOWN);
      // Read after TCN_KEYDOWN, so a selection changed by the parent there is respected. With
      // nothing selected it is -1, and the forward arrow picks tab 0.
      const int from = s->focusTab >= 0 ? s->focusTab : s->cur;
      const bool vertical = VerticalTabs(hwnd);
      switch (wParam) {
        case VK_LEFT:
          if (!vertical) UserSelect(hwnd, s, from - 1);
          break;
        case VK_RIGHT:
          if (!vertical) UserSelect(hwnd, s, from + 1);
          break;
        case VK_UP:
          if (vertical) UserSelect(hwnd, s, from - 1);
          break;
        case VK_DOWN:
          if (vertical) UserSelect(hwnd, s, from + 1);
          break;
        case VK_HOME:
          UserSelect(hwnd, s, 0);
          break;
        case VK_END:
          // Without tabs this passes -1, which UserSelect ignores.
          UserSelect(hwnd, s, Count(s) - 1);
          break;
        default:
          break;
      }
      return 0;
    }

    case TCM_GETITEMCOUNT:
      return Count(s);
    case TCM_INSERTITEM: {
      const auto* in = reinterpret_cast<const TCITEM*>(lParam);
      const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
      if (!in || index < 0) return -1;
      // An index past the end appends.
      const int at = std::min(index, Count(s));
      Tab t;
      Apply(t, *in);
      s->tabs.insert(s->tabs.begin() + at, t);
      // Keeps the selection on the same tab: with tab 2 selected, an insertion at 1 makes it tab
      // 3.
      if (s->cur >= at) ++s->cur;
      if (s->focusTab >= at) ++s->focusTab;
      if (s->cur < 0) s->cur = 0;  // the first tab starts selected
      Changed(hwnd, s);
      return at;
    }
    case TCM_DELETEITEM: {
      if (!Valid(s, wParam)) return FALSE;
      const int i = static_cast<int>(wParam);
      s->tabs.erase(s->tabs.begin() + i);
      // Deleting the selected tab leaves none selected, and the parent is not notified. Deleting
      // an earlier one shifts the index: 3 becomes 2.
      if (s->cur == i) s->cur = -1;
      else if (s->cur > i) --s->cur;
      if (s->focusTab == i) s->focusTab = -1;
      else if (s->focusTab > i) --s->focusTab;
      Changed(hwnd, s);
      return TRUE;
    }
    case TCM_DELETEALLITEMS:
      s->tabs.clear();
      s->cur = s->focusTab = -1;
      Changed(hwnd, s);
      return TRUE;
    case TCM_GETITEM:
      return GetItem(s, wParam, reinterpret_cast<TCITEM*>(lParam));
    case TCM_SETITEM: {
      const auto* in = reinterpret_cast<const TCITEM*>(lParam);
      if (!Valid(s, wParam) || !in) return FALSE;
      Apply(s->tabs[wParam], *in);
      Changed(hwnd, s);
      return TRUE;
    }
    case TCM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!Valid(s, wParam) || !r) return FALSE;
      *r = s->tabs[wParam].rect;
      return TRUE;
    }
    case TCM_GETCURSEL:
      return s->cur;
    case TCM_SETCURSEL: {
      // Unlike TCM_SETCURFOCUS, this sends no notifications and cannot be refused. The result is
      // the previous selection, and -1 also stands for an invalid index.
      const int old = s->cur;
      if (!Valid(s, wParam)) return -1;
      s->cur = static_cast<int>(wParam);
      s->focusTab = s->cur;
      Changed(hwnd, s);
      return old;
    }
    case TCM_GETCURFOCUS:
      return s->focusTab >= 0 ? s->focusTab : s->cur;
    case TCM_SETCURFOCUS:
      if (Valid(s, wParam)) UserSelect(hwnd, s, static_cast<int>(wParam));
      return 0;
    case TCM_HITTEST: {
      auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
      if (!info) return -1;
      return HitTest(s, info->pt, &info->flags);
    }
    case TCM_ADJUSTRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return 0;
      // The page lies inside the body's 2-pixel border, with 2 pixels more of room.
      const int strip = kMargin + s->rows * TabHeight(s);
      const int inset = 4;
      // With wParam zero a window rectangle shrinks to its page; otherwise a page grows to its
      // window. For one row of 23 on top, strip is 25, and (0, 0, 200, 150) becomes (4, 29, 196,
      // 146); the other direction gives the first rectangle back.
      const int sign = wParam ? -1 : 1;
      RECT out = *r;
      out.left += sign * inset;
      out.top += sign * inset;
      out.right -= sign * inset;
      out.bottom -= sign * inset;
      if (VerticalTabs(hwnd)) {
        if (FarSide(hwnd)) out.right -= sign * strip;
        else out.left += sign * strip;
      } else {
        if (FarSide(hwnd)) out.bottom -= sign * strip;
        else out.top += sign * strip;
      }
      *r = out;
      return 0;
    }
    case TCM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(s->images);
    case TCM_SETIMAGELIST: {
      // The previous list goes back to the caller; the control destroys neither list.
      HIMAGELIST old = s->images;
      s->images = reinterpret_cast<HIMAGELIST>(lParam);
      Changed(hwnd, s);
      return reinterpret_cast<LRESULT>(old);
    }
    case TCM_REMOVEIMAGE: {
      const int image = static_cast<int>(wParam);
      if (s->images) ImageList_Remove(s->images, image);
      // Removing an image moves the later ones down by one, so the tabs' indices follow: after
      // removing image 2, a tab using 2 has none and one using 5 uses 4.
      for (Tab& t : s->tabs) {
        if (t.image == image) t.image = -1;
        else if (t.image > image) --t.image;
      }
      Changed(hwnd, s);
      return 0;
    }
    case TCM_SETITEMSIZE: {
      // The old size is returned packed as it is passed in: width in the low word, height in the
      // high word.
      const LRESULT old = MAKELONG(static_cast<unsigned>(s->fixed.cx), static_cast<unsigned>(s->fixed.cy));
      s->fixed = SIZE{static_cast<LONG>(LOWORD(lParam)), static_cast<LONG>(HIWORD(lParam))};
      Changed(hwnd, s);
      return old;
    }
    case TCM_SETPADDING:
      s->padding = SIZE{static_cast<LONG>(LOWORD(lParam)), static_cast<LONG>(HIWORD(lParam))};
      Changed(hwnd, s);
      return 0;
    case TCM_SETMINTABWIDTH: {
      const int old = s->minWidth;
      // A negative value brings back the default minimum.
      s->minWidth = static_cast<int>(static_cast<INT_PTR>(lParam));
      Changed(hwnd, s);
      return old;
    }
    case TCM_GETROWCOUNT:
      return s->rows;
    case TCM_GETTOOLTIPS:
      return reinterpret_cast<LRESULT>(s->toolTips);
    case TCM_SETTOOLTIPS:
      // Handing back the control's own tooltip keeps it alive, but from then on it belongs to the
      // caller, because the flag is cleared in either case.
      if (s->ownToolTips && s->toolTips && IsWindow(s->toolTips) && s->toolTips != reinterpret_cast<HWND>(wParam))
        DestroyWindow(s->toolTips);
      s->ownToolTips = false;
      s->toolTips = reinterpret_cast<HWND>(wParam);
      return 0;
    case TCM_DESELECTALL:
      return 0;
    default:
      break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

constexpr ControlClass<TabState> kTabClass{
    .create = Create, .destroy = Destroy, .paint = Paint, .fontChanged = FontChanged, .handle = Handle};

}  // namespace

LRESULT TabControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunControl(kTabClass, hwnd, message, wParam, lParam);
}

}  // namespace controls
