// The rebar control ("ReBarWindow32"). Bands keep what RB_INSERTBAND and
// RB_SETBANDINFO gave them; the layout places the visible ones in rows each
// time something changes, moves their child windows and tells the parent
// when the bar's height changes. A band's requested length (cx) is kept as
// given: a row's last band stretches to the edge without changing it, so a
// saved layout reads back as it was set.
#include "platform/controls/Rebar.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/controls/ControlsInternal.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/StylePainter.h"

namespace controls {
namespace {

constexpr int kGripperWidth = 10;  // the ridges and the gap after them
constexpr int kBandPadding = 2;    // left and right of a band's child
constexpr int kRowPadding = 2;     // above and below a row's children

// One band as the caller described it, plus rect and row, which Layout rewrites on each pass. The
// child window is referred to, not owned: the code here shows, hides and moves it but does not
// destroy it.
struct Band {
  UINT fStyle = 0;
  COLORREF clrFore = CLR_DEFAULT;
  COLORREF clrBack = CLR_DEFAULT;
  CString text;
  int iImage = -1;
  HWND child = nullptr;
  UINT cxMinChild = 0;
  UINT cyMinChild = 0;
  UINT cx = 0;
  HBITMAP hbmBack = nullptr;
  UINT wID = 0;
  UINT cyChild = 0;
  UINT cyMaxChild = 0;
  UINT cyIntegral = 0;
  UINT cxIdeal = 0;
  LPARAM lParam = 0;
  UINT cxHeader = 0;
  // Tells a header width given by the caller, even 0, from one that HeaderWidth must work out.
  bool headerSet = false;
  RECT rect{};  // laid out (client coordinates); empty while hidden
  int row = -1;
};

// The order of bands is their order on screen, and a band's index is its place in this vector.
// height, rows and rowHeights are results of the last Layout; dragBand is -1 while nothing is
// dragged.
struct RebarState : ControlState {
  std::vector<Band> bands;
  HWND notify = nullptr;  // RB_SETPARENT
  int height = 0;
  int rows = 0;
  std::vector<int> rowHeights;
  int dragBand = -1;
  POINT dragStart{};
  UINT dragStartCx = 0;
  bool layingOut = false;
};

bool Hidden(const Band& b) {
  return (b.fStyle & RBBS_HIDDEN) != 0;
}

// The space left of the child: gripper or padding, then the text. A gripper is counted only when
// several bands are visible or RBBS_GRIPPERALWAYS is set, so hiding one band can change another's
// width. Text 30 pixels wide after a gripper gives 10 + 30 + 4 = 44.
int HeaderWidth(HWND hwnd, const RebarState* s, const Band& b) {
  if (b.headerSet) return static_cast<int>(b.cxHeader);
  int visible = 0;
  for (const Band& o : s->bands) visible += Hidden(o) ? 0 : 1;
  const bool gripper = !(b.fStyle & RBBS_NOGRIPPER) && ((b.fStyle & RBBS_GRIPPERALWAYS) || visible > 1) &&
                       !(b.fStyle & RBBS_FIXEDSIZE);
  int w = gripper ? kGripperWidth : kBandPadding;
  if (!b.text.IsEmpty()) w += TextWidth(FontOf(s), b.text, b.text.GetLength()) + 4;
  (void)hwnd;
  return w;
}

// The least width Layout gives a band. A header of 44 and a child minimum of 100 give 44 + 100 + 2
// = 146.
int MinWidth(HWND hwnd, const RebarState* s, const Band& b) {
  return HeaderWidth(hwnd, s, b) + static_cast<int>(b.cxMinChild) + kBandPadding;
}

// Sends to the window set by RB_SETPARENT, or else through NotifyParent. header must be the NMHDR
// at the start of the full notification record, because the receiver gets only this pointer and
// casts it back.
LRESULT NotifyTo(HWND hwnd, RebarState* s, NMHDR* header, UINT code) {
  if (!s->notify) return NotifyParent(hwnd, header, code);
  header->hwndFrom = hwnd;
  header->idFrom = static_cast<UINT_PTR>(ControlId(hwnd));
  header->code = code;
  return SendMessage(s->notify, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

// Works in two passes: first the visible bands are shared out into rows, then each row gets its
// height, its widths and its child positions. Must run after any change to bands, styles, font or
// bar size, since painting and hit testing rely on the rects it stores.
void Layout(HWND hwnd, RebarState* s) {
  // Moving children and notifying the parent can send messages back to the bar. A nested call
  // returns at once, without placing anything.
  if (s->layingOut) return;
  s->layingOut = true;
  RECT client;
  GetClientRect(hwnd, &client);
  const int width = std::max<int>(client.right - client.left, 1);
  // Rows: a break, or a band that would not fit, starts a new one.
  std::vector<std::vector<int>> rows;
  int x = 0;
  for (int i = 0; i < static_cast<int>(s->bands.size()); ++i) {
    Band& b = s->bands[static_cast<size_t>(i)];
    b.rect = RECT{};
    b.row = -1;
    if (Hidden(b)) continue;
    const int want = std::max(MinWidth(hwnd, s, b), static_cast<int>(b.cx));
    // The fit test uses the band's minimum, while x advances by the wanted width. In a bar of 300,
    // a band of 200 leaves room for one wanting 150 with a minimum of 60, as 200 + 60 fits. A
    // break on the first visible band adds no empty row.
    if (rows.empty() || (!rows.back().empty() && ((b.fStyle & RBBS_BREAK) || x + MinWidth(hwnd, s, b) > width))) {
      rows.emplace_back();
      x = 0;
    }
    rows.back().push_back(i);
    x += want;
  }
  s->rowHeights.clear();
  int top = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    int rowHeight = 0;
    for (int i : rows[r]) rowHeight = std::max(rowHeight, static_cast<int>(s->bands[static_cast<size_t>(i)].cyMinChild));
    // The tallest child minimum sets the row: 22 gives 26 with the padding above and below.
    rowHeight += 2 * kRowPadding;
    // Widths: what each asks for, cut back from the last band while the row is too long.
    std::vector<int> widths;
    int total = 0;
    for (int i : rows[r]) {
      const Band& b = s->bands[static_cast<size_t>(i)];
      widths.push_back(std::max(MinWidth(hwnd, s, b), static_cast<int>(b.cx)));
      total += widths.back();
    }
    // No band goes below its minimum. Wanted widths of 200 and 150 in a bar of 300 are 50 too
    // long, so the last band, with a minimum of 60, is cut to 100 and the first keeps its 200.
    for (size_t k = widths.size(); k-- > 0 && total > width;) {
      const int min = MinWidth(hwnd, s, s->bands[static_cast<size_t>(rows[r][k])]);
      const int cut = std::min(total - width, widths[k] - min);
      widths[k] -= cut;
      total -= cut;
    }
    if (total < width) widths.back() += width - total;  // the last band reaches the edge
    int left = 0;
    for (size_t k = 0; k < rows[r].size(); ++k) {
      const int i = rows[r][k];
      Band& b = s->bands[static_cast<size_t>(i)];
      b.rect = RECT{left, top, left + widths[k], top + rowHeight};
      b.row = static_cast<int>(r);
      left += widths[k];
      if (!b.child) continue;
      const int header = HeaderWidth(hwnd, s, b);
      // Children of RBBS_VARIABLEHEIGHT bands fill the row between the paddings; others keep their
      // minimum height and are centred. In a row of 26, a child 18 high starts 4 pixels down.
      const int childHeight = (b.fStyle & RBBS_VARIABLEHEIGHT) ? rowHeight - 2 * kRowPadding
                                                                : static_cast<int>(b.cyMinChild);
      NMREBARCHILDSIZE cs;
      cs.uBand = static_cast<UINT>(i);
      cs.wID = b.wID;
      cs.rcBand = b.rect;
      cs.rcChild = RECT{b.rect.left + header, top + (rowHeight - childHeight) / 2, b.rect.right - kBandPadding,
                        top + (rowHeight - childHeight) / 2 + childHeight};
      // Sent before the move, and rcChild is read back afterwards, so the parent can adjust where
      // the child goes.
      NotifyTo(hwnd, s, &cs.hdr, RBN_CHILDSIZE);
      SetWindowPos(b.child, nullptr, cs.rcChild.left, cs.rcChild.top, cs.rcChild.right - cs.rcChild.left,
                   cs.rcChild.bottom - cs.rcChild.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    s->rowHeights.push_back(rowHeight);
    top += rowHeight;
  }
  s->rows = static_cast<int>(rows.size());
  const int old = s->height;
  s->height = top;
  s->layingOut = false;
  Redraw(hwnd);
  // The new height is stored and the guard cleared before this is sent, so a parent that resizes
  // the bar in reply gets a full new layout. If that one comes to the same height, it sends
  // nothing more.
  if (old != s->height) {
    NMHDR h;
    NotifyTo(hwnd, s, &h, RBN_HEIGHTCHANGE);
  }
}

// Brings the child's visibility in line with the band's style. The IsWindow test covers a child
// destroyed while its band still names it.
void ShowChild(const Band& b) {
  if (b.child && IsWindow(b.child)) ShowWindow(b.child, Hidden(b) ? SW_HIDE : SW_SHOW);
}

// Copies the fields the mask names into the band (set) or out of it (get).
void SetInfo(Band& b, const REBARBANDINFO& info) {
  const UINT m = info.fMask;
  if (m & RBBIM_STYLE) b.fStyle = info.fStyle;
  if (m & RBBIM_COLORS) {
    b.clrFore = info.clrFore;
    b.clrBack = info.clrBack;
  }
  // A null text pointer clears the band's text.
  if (m & RBBIM_TEXT) b.text = info.lpText ? info.lpText : "";
  if (m & RBBIM_IMAGE) b.iImage = info.iImage;
  if (m & RBBIM_CHILD) {
    // A replaced child would otherwise stay visible where the last layout put it.
    if (b.child && b.child != info.hwndChild && IsWindow(b.child)) ShowWindow(b.child, SW_HIDE);
    b.child = info.hwndChild;
  }
  if (m & RBBIM_CHILDSIZE) {
    b.cxMinChild = info.cxMinChild;
    b.cyMinChild = info.cyMinChild;
    // A smaller cbSize means the caller's record may end before these fields, so they are not
    // read.
    if (info.cbSize >= sizeof(REBARBANDINFO)) {
      b.cyChild = info.cyChild;
      b.cyMaxChild = info.cyMaxChild;
      b.cyIntegral = info.cyIntegral;
    }
  }
  if (m & RBBIM_SIZE) b.cx = info.cx;
  if (m & RBBIM_BACKGROUND) b.hbmBack = info.hbmBack;
  if (m & RBBIM_ID) b.wID = info.wID;
  if (m & RBBIM_IDEALSIZE) b.cxIdeal = info.cxIdeal;
  if (m & RBBIM_LPARAM) b.lParam = info.lParam;
  if (m & RBBIM_HEADERSIZE) {
    b.cxHeader = info.cxHeader;
    b.headerSet = true;
  }
}

void GetInfo(HWND hwnd, const RebarState* s, const Band& b, REBARBANDINFO& info) {
  const UINT m = info.fMask;
  if (m & RBBIM_STYLE) info.fStyle = b.fStyle;
  if (m & RBBIM_COLORS) {
    info.clrFore = b.clrFore;
    info.clrBack = b.clrBack;
  }
  if ((m & RBBIM_TEXT) && info.lpText && info.cch > 0) {
    // Leaves room for the terminator: a buffer of 8 gets at most 7 characters of a longer text.
    const int n = std::min(b.text.GetLength(), static_cast<int>(info.cch) - 1);
    std::copy(b.text.GetString(), b.text.GetString() + n, info.lpText);
    info.lpText[n] = 0;
  }
  if (m & RBBIM_IMAGE) info.iImage = b.iImage;
  if (m & RBBIM_CHILD) info.hwndChild = b.child;
  if (m & RBBIM_CHILDSIZE) {
    info.cxMinChild = b.cxMinChild;
    info.cyMinChild = b.cyMinChild;
    info.cyChild = b.cyChild;
    info.cyMaxChild = b.cyMaxChild;
    info.cyIntegral = b.cyIntegral;
  }
  if (m & RBBIM_SIZE) info.cx = b.cx;
  if (m & RBBIM_BACKGROUND) info.hbmBack = b.hbmBack;
  if (m & RBBIM_ID) info.wID = b.wID;
  if (m & RBBIM_IDEALSIZE) info.cxIdeal = b.cxIdeal;
  if (m & RBBIM_LPARAM) info.lParam = b.lParam;
  // Answers the width in use, computed when the caller has set none.
  if (m & RBBIM_HEADERSIZE) info.cxHeader = static_cast<UINT>(HeaderWidth(hwnd, s, b));
}

// Finds the visible band under a client point, or -1. PtInRect leaves out the right and bottom
// edges, so a point on the border of two neighbours belongs to one of them only.
int BandAt(const RebarState* s, POINT p) {
  for (size_t i = 0; i < s->bands.size(); ++i)
    if (!Hidden(s->bands[i]) && PtInRect(&s->bands[i].rect, p)) return static_cast<int>(i);
  return -1;
}

// Draws from the rects of the last Layout and places nothing itself. Children are separate
// windows, so only backgrounds, grippers, texts and borders appear here.
void Paint(HWND hwnd, RebarState* s, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  FillSolidRect(dc, &client, GetSysColor(COLOR_3DFACE));
  HFONT old = static_cast<HFONT>(SelectObject(dc, FontOf(s)));
  SetBkMode(dc, TRANSPARENT);
  const bool borders = (StyleOf(hwnd) & RBS_BANDBORDERS) != 0;
  for (const Band& b : s->bands) {
    if (Hidden(b) || IsRectEmpty(&b.rect)) continue;
    if (b.clrBack != CLR_DEFAULT) FillSolidRect(dc, &b.rect, b.clrBack);
    int x = b.rect.left;
    const int header = HeaderWidth(hwnd, s, b);
    if (header >= kGripperWidth && !(b.fStyle & RBBS_NOGRIPPER) && !b.headerSet) {
      const RECT grip{x, b.rect.top + kRowPadding - 2, x + 8, b.rect.bottom - kRowPadding + 2};
      StylePainter::Gripper(dc, grip, true);
      x += kGripperWidth;
    } else {
      x += kBandPadding;
    }
    if (!b.text.IsEmpty()) {
      // The text may use only the header, up to where the child's area begins.
      RECT t{x, b.rect.top, b.rect.left + header, b.rect.bottom};
      SetTextColor(dc, b.clrFore != CLR_DEFAULT ? b.clrFore : GetSysColor(COLOR_BTNTEXT));
      DrawText(dc, b.text, b.text.GetLength(), &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
    // Band borders: an etched line before a band and above a row.
    if (borders && b.rect.left > 0)
      StylePainter::BarBorder(dc, RECT{b.rect.left - 2, b.rect.top + 1, b.rect.left, b.rect.bottom - 1}, BF_LEFT, true);
    // The line straddles the edge between two rows; the top row has none above it.
    if (borders && b.rect.top > 0)
      StylePainter::BarBorder(dc, RECT{b.rect.left, b.rect.top - 1, b.rect.right, b.rect.top + 1}, BF_TOP, true);
  }
  SelectObject(dc, old);
}

// to is the band's final index: moving 0 to 2 in A B C D gives B C A D. The band is copied first,
// because erasing destroys the original. The caller must run Layout afterwards.
bool MoveBand(RebarState* s, int from, int to) {
  const int n = static_cast<int>(s->bands.size());
  if (from < 0 || from >= n || to < 0 || to >= n) return false;
  if (from == to) return true;
  Band b = s->bands[static_cast<size_t>(from)];
  s->bands.erase(s->bands.begin() + from);
  s->bands.insert(s->bands.begin() + to, b);
  return true;
}

void EndDrag(HWND hwnd, RebarState* s) {
  if (s->dragBand < 0) return;
  const int band = s->dragBand;
  // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED back at
  // once. That nested call then finds no drag, and RBN_ENDDRAG goes out a single time.
  s->dragBand = -1;
  if (GetCapture() == hwnd) ReleaseCapture();
  // The band may have been deleted during the drag.
  if (band < static_cast<int>(s->bands.size())) {
    NMREBAR nm;
    nm.uBand = static_cast<UINT>(band);
    nm.wID = s->bands[static_cast<size_t>(band)].wID;
    nm.fStyle = s->bands[static_cast<size_t>(band)].fStyle;
    nm.dwMask = RBBIM_ID | RBBIM_STYLE;
    NotifyTo(hwnd, s, &nm.hdr, RBN_ENDDRAG);
  }
}

LRESULT Handle(HWND hwnd, RebarState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  const int count = static_cast<int>(s->bands.size());
  // Holds a band index only for the messages that pass one in wParam; each of those checks it
  // against count.
  const auto index = static_cast<int>(wParam);
  switch (message) {
    case RB_INSERTBAND: {
      auto* info = reinterpret_cast<const REBARBANDINFO*>(lParam);
      if (!info) return FALSE;
      Band b;
      SetInfo(b, *info);
      // An index of -1, or one past the end, appends the band.
      const int at = index < 0 || index > count ? count : index;
      s->bands.insert(s->bands.begin() + at, b);
      if (b.child) {
        // The child must be a child window of the bar, as Layout positions it in the bar's client
        // coordinates.
        if (GetParent(b.child) != hwnd) SetParent(b.child, hwnd);
        ShowChild(b);
      }
      Layout(hwnd, s);
      return TRUE;
    }
    case RB_DELETEBAND:
      if (index < 0 || index >= count) return FALSE;
      // The child outlives its band, so it is hidden rather than left on screen.
      if (HWND c = s->bands[static_cast<size_t>(index)].child; c && IsWindow(c)) ShowWindow(c, SW_HIDE);
      s->bands.erase(s->bands.begin() + index);
      Layout(hwnd, s);
      return TRUE;
    case RB_SETBANDINFO: {
      auto* info = reinterpret_cast<const REBARBANDINFO*>(lParam);
      if (index < 0 || index >= count || !info) return FALSE;
      Band& b = s->bands[static_cast<size_t>(index)];
      SetInfo(b, *info);
      if ((info->fMask & RBBIM_CHILD) && b.child && GetParent(b.child) != hwnd) SetParent(b.child, hwnd);
      // Either flag can change what should be visible: the style carries RBBS_HIDDEN, and a new
      // child may still be hidden.
      if (info->fMask & (RBBIM_STYLE | RBBIM_CHILD)) ShowChild(b);
      Layout(hwnd, s);
      return TRUE;
    }
    case RB_GETBANDINFO: {
      auto* info = reinterpret_cast<REBARBANDINFO*>(lParam);
      if (index < 0 || index >= count || !info) return FALSE;
      GetInfo(hwnd, s, s->bands[static_cast<size_t>(index)], *info);
      return TRUE;
    }
    case RB_GETBANDCOUNT: return count;
    case RB_GETROWCOUNT: return s->rows;
    case RB_GETROWHEIGHT: {
      if (index < 0 || index >= count) return 0;
      // wParam is a band index, not a row number. A hidden band has row -1 and answers 0.
      const int row = s->bands[static_cast<size_t>(index)].row;
      return row >= 0 && row < static_cast<int>(s->rowHeights.size()) ? s->rowHeights[static_cast<size_t>(row)] : 0;
    }
    case RB_GETBARHEIGHT: return s->height;
    case RB_IDTOINDEX:
      // With duplicate ids the first band wins.
      for (int i = 0; i < count; ++i)
        if (s->bands[static_cast<size_t>(i)].wID == static_cast<UINT>(wParam)) return i;
      return -1;
    case RB_GETRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (index < 0 || index >= count || !r) return FALSE;
      *r = s->bands[static_cast<size_t>(index)].rect;
      return TRUE;
    }
    case RB_HITTEST: {
      auto* hit = reinterpret_cast<RBHITTESTINFO*>(lParam);
      if (!hit) return -1;
      hit->iBand = BandAt(s, hit->pt);
      return hit->iBand;
    }
    case RB_SHOWBAND: {
      if (index < 0 || index >= count) return FALSE;
      Band& b = s->bands[static_cast<size_t>(index)];
      // Only the hidden bit changes, so the band keeps its place and length for when it is shown
      // again.
      b.fStyle = lParam ? (b.fStyle & ~RBBS_HIDDEN) : (b.fStyle | RBBS_HIDDEN);
      ShowChild(b);
      Layout(hwnd, s);
      return TRUE;
    }
    case RB_MOVEBAND:
      if (!MoveBand(s, index, static_cast<int>(lParam))) return FALSE;
      Layout(hwnd, s);
      return TRUE;
    case RB_SETPARENT: {
      // The answer is the window that was in use before, which is the real parent if none was set.
      // Passing null goes back to the default.
      HWND old = s->notify ? s->notify : GetParent(hwnd);
      s->notify = reinterpret_cast<HWND>(wParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_SIZE:
      Layout(hwnd, s);
      return 0;
    case WM_LBUTTONDOWN: {
      const POINT p = PointOf(lParam);
      const int band = BandAt(s, p);
      if (band < 0) return 0;
      const Band& b = s->bands[static_cast<size_t>(band)];
      // Only the header starts a drag, and bands of fixed size cannot be dragged.
      if (p.x >= b.rect.left + HeaderWidth(hwnd, s, b) || (b.fStyle & RBBS_FIXEDSIZE)) return 0;
      s->dragBand = band;
      s->dragStart = p;
      const int previous = band > 0 && s->bands[static_cast<size_t>(band - 1)].row == b.row ? band - 1 : -1;
      // Takes the width on screen rather than cx, which may differ after a row was cut or a
      // minimum applied. A band that starts its row has no neighbour to resize, so this is 0.
      s->dragStartCx = previous >= 0 ? static_cast<UINT>(s->bands[static_cast<size_t>(previous)].rect.right -
                                                         s->bands[static_cast<size_t>(previous)].rect.left)
                                     : 0;
      SetCapture(hwnd);
      NMREBAR nm;
      nm.uBand = static_cast<UINT>(band);
      nm.wID = b.wID;
      NotifyTo(hwnd, s, &nm.hdr, RBN_BEGINDRAG);
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (s->dragBand < 0 || s->dragBand >= count) return 0;
      const POINT p = PointOf(lParam);
      const int over = BandAt(s, p);
      // Onto another band: this one takes its place (unless the order is fixed).
      if (over >= 0 && over != s->dragBand && !(StyleOf(hwnd) & RBS_FIXEDORDER) &&
          s->bands[static_cast<size_t>(over)].row != s->bands[static_cast<size_t>(s->dragBand)].row) {
        MoveBand(s, s->dragBand, over);
        // The drag follows the band to its new index.
        s->dragBand = over;
        Layout(hwnd, s);
        return 0;
      }
      // Along its row: the band before it gets longer or shorter.
      const int band = s->dragBand;
      if (band > 0 && s->bands[static_cast<size_t>(band - 1)].row == s->bands[static_cast<size_t>(band)].row) {
        Band& previous = s->bands[static_cast<size_t>(band - 1)];
        // Measured from the start of the drag, so rounding or limits do not add up: a start width
        // of 120 and a pointer 30 to the right give 150. The result goes into cx and so stays
        // after the drag.
        const int length = std::max(MinWidth(hwnd, s, previous),
                                    static_cast<int>(s->dragStartCx) + static_cast<int>(p.x - s->dragStart.x));
        // Skips the layout when the pointer moved without changing the length, as in a purely
        // vertical move.
        if (static_cast<UINT>(length) != previous.cx) {
          previous.cx = static_cast<UINT>(length);
          Layout(hwnd, s);
        }
      }
      return 0;
    }
    case WM_LBUTTONUP:
      EndDrag(hwnd, s);
      return 0;
    case WM_CAPTURECHANGED:
      // lParam is the window that gains the capture. Losing it to another window ends the drag as
      // a button release would.
      if (s->dragBand >= 0 && reinterpret_cast<HWND>(lParam) != hwnd) EndDrag(hwnd, s);
      return 0;
    case WM_NOTIFY:
    case WM_COMMAND: {
      // The bands' children talk to whoever hears the rebar.
      HWND target = s->notify ? s->notify : NotifyTarget(hwnd);
      return target ? SendMessage(target, message, wParam, lParam) : 0;
    }
    default: break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

const ControlClass<RebarState> kRebar = [] {
  ControlClass<RebarState> c;
  c.paint = Paint;
  // Header widths depend on the text's width in the current font, so a new font needs a new
  // layout.
  c.fontChanged = [](HWND hwnd, RebarState* s, BOOL) { Layout(hwnd, s); };
  c.handle = Handle;
  return c;
}();

}  // namespace

LRESULT RebarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunControl(kRebar, hwnd, message, wParam, lParam);
}

}  // namespace controls

// May be called repeatedly and from several threads: call_once registers the class a single time,
// and later callers return after that is done.
void RegisterRebarControl() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASS wc;
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = controls::RebarProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = REBARCLASSNAME;
    RegisterClass(&wc);
  });
}
