// The menu loop: pop-up windows of class "#32768" drawn in the classic menu
// look, and a modal loop that takes the thread's mouse and keyboard input
// until an item is chosen or the menu is cancelled. Mouse and key messages
// are not dispatched while the loop runs (after the WH_MSGFILTER hooks have
// seen them with MSGF_MENU); everything else is.
#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

#include "platform/controls/ControlsInternal.h"
#include "platform/controls/MenuInternal.h"
#include "platform/controls/OwnerDraw.h"
#include "platform/gdi/DcScope.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/StylePainter.h"
#include "platform/gdi/Text.h"
#include "platform/window/WindowHost.h"

namespace menus {

// Runs one modal menu session at a time on a thread. RunMenuLoop keeps a Loop on its stack,
// publishes it through t_loop, opens the first pop-up or lights a bar item, then pumps messages
// until done is set. Mouse, Char and Key turn input into selections on a stack of Level records,
// one for each open pop-up, the innermost last. Layout must fill a level's rectangles before it is
// painted or hit-tested. Button messages go through the pop-up's window procedure to MenuButton,
// and Choose records the id and ends the loop.
bool Disabled(const MenuItem& it) {
  return it.state & (MF_GRAYED | MF_DISABLED);
}
bool Separator(const MenuItem& it) {
  return it.type & MFT_SEPARATOR;
}

HFONT MenuFont() {
  // Made on the first call and then shared by all callers, so none of them may delete it.
  static HFONT font = [] {
    NONCLIENTMETRICS ncm;
    SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
    return CreateFontIndirect(&ncm.lfMenuFont);
  }();
  return font;
}

namespace {

// The frame's thickness on each side: Layout adds it twice to get the window's size, and
// OpenSelected uses it to line a submenu up with its item.
constexpr int kBorder = 3;
constexpr int kCheckColumn = 18;
constexpr int kArrowColumn = 18;
// The window property that leads PopupProc to its Level. OpenLevel sets it and WM_NCDESTROY
// removes it.
constexpr const char* kLevelProp = "Kestrune.MenuLevel";

// One open pop-up. The Loop owns it while the window holds a plain pointer to it, so the window
// has to be destroyed first. The entries of items and rects belong together by index.
struct Level {
  HMENU menu = nullptr;
  HWND window = nullptr;
  // An index into items, -1 when nothing is selected.
  int selected = -1;
  int parentIndex = -1;
  std::vector<MenuItem> items;
  std::vector<RECT> rects;  // client coordinates of the window
  // Kept here so that painting and measuring can reach the owner without the Loop.
  HWND owner = nullptr;
};

struct Loop {
  LoopRequest req;
  // False with TPM_NONOTIFY: Send then stays quiet and WM_MENUCHAR is not asked.
  bool notify = true;
  std::vector<std::unique_ptr<Level>> levels;
  // Ends the loop for whatever reason; chosen tells a choice from a cancel, and id counts only
  // with it.
  bool done = false;
  bool chosen = false;
  UINT id = 0;
  int barHot = -1;
  bool barDropped = false;  // the lit bar item's pop-up is down (or would be: it may have no items)
  // Where the pointer was when the menu opened, and whether a button went down
  // since: the release of the press that opened a menu under the pointer
  // chooses nothing.
  POINT startPointer{};
  bool pressed = false;
};

// Points at a local of RunMenuLoop, so it is set only while that call runs. It also marks the
// thread as busy, which refuses a second menu inside the first.
thread_local Loop* t_loop = nullptr;

void SplitText(const CString& text, CString* left, CString* right) {
  // Splits at the first tab: "Open\tCtrl+O" gives "Open" and "Ctrl+O". Without a tab the right
  // part is empty.
  const int tab = text.Find('\t');
  *left = tab >= 0 ? text.Left(tab) : text;
  *right = tab >= 0 ? text.Mid(tab + 1) : CString();
}

SIZE TextSize(HDC dc, const CString& text) {
  RECT r{0, 0, 0, 0};
  DrawText(dc, text, text.GetLength(), &r, DT_CALCRECT | DT_SINGLELINE);
  return SIZE{RectWidth(r), RectHeight(r)};
}

// Lays the items out top to bottom; answers the window's size.
SIZE Layout(Level* level) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, MenuFont());
  const int textHeight = controls::LineHeight(MenuFont());
  // Five pixels of air around the text, and at least 17 in all: text 14 high gives 19, text 10
  // high gives 17.
  const int itemHeight = std::max(textHeight + 5, 17);
  int maxLeft = 0, maxRight = 0, maxOwner = 0;
  std::vector<int> heights;
  for (MenuItem& it : level->items) {
    // A plain separator is 9 high and has no say in the width. An owner-drawn one is measured like
    // other owner-drawn items.
    if (Separator(it) && !(it.type & MFT_OWNERDRAW)) {
      heights.push_back(9);
      continue;
    }
    if (it.type & MFT_OWNERDRAW) {
      const MEASUREITEMSTRUCT mis =
          controls::SendMeasureItem(controls::MenuOwnerItem(level->owner, level->menu, it.id, it.data), 0,
                                    static_cast<UINT>(itemHeight));
      // The owner's answer is capped while still unsigned, so a huge value cannot turn negative in
      // the cast or make a giant window.
      heights.push_back(static_cast<int>(std::min<UINT>(mis.itemHeight, 1000)));
      maxOwner = std::max(maxOwner, static_cast<int>(std::min<UINT>(mis.itemWidth, 2000)));
      continue;
    }
    if ((it.type & MFT_BITMAP) && it.bitmap) {
      BITMAP bm;
      // When the bitmap cannot be read, the item falls through and is measured by its text.
      if (GetObject(it.bitmap, sizeof bm, &bm)) {
        maxLeft = std::max<int>(maxLeft, bm.bmWidth);
        heights.push_back(std::max<int>(itemHeight, bm.bmHeight + 2));
        continue;
      }
    }
    CString left, right;
    SplitText(it.text, &left, &right);
    // Labels and shortcuts keep separate maxima, so the shortcuts can stand in a column of their
    // own.
    maxLeft = std::max<int>(maxLeft, TextSize(dc, left).cx);
    if (!right.IsEmpty()) maxRight = std::max<int>(maxRight, TextSize(dc, right).cx);
    heights.push_back(itemHeight);
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  // Labels up to 60 and shortcuts up to 40 give 18 + 60 + 24 + 40 + 18 = 160; without shortcuts it
  // is 96. Owner-drawn items add only the check column to the width they asked for.
  const int inner = std::max(kCheckColumn + maxLeft + (maxRight ? 24 + maxRight : 0) + kArrowColumn,
                             maxOwner + kCheckColumn);
  // Keeps the whole window at least 40 wide, frame included.
  const int width = std::max(inner, 40 - 2 * kBorder);
  level->rects.clear();
  int y = 0;
  for (int h : heights) {
    // The rows have the full width and follow each other without gaps, in client coordinates, so a
    // point inside the list falls in one item.
    level->rects.push_back(RECT{0, y, width, y + h});
    y += h;
  }
  // The window: the items inside the menu's dialog frame.
  return SIZE{width + 2 * kBorder, std::max(y, 4) + 2 * kBorder};
}

void PaintLevel(HWND hwnd, Level* level, HDC dc) {
  RECT c;
  GetClientRect(hwnd, &c);
  // Fills the whole client area first, since WM_ERASEBKGND leaves it unpainted.
  StylePainter::MenuBackground(dc, c);
  DcScope scope(dc);
  scope.Select(MenuFont());
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < level->items.size() && i < level->rects.size(); ++i) {
    const MenuItem& it = level->items[i];
    RECT r = level->rects[i];
    const bool selected = static_cast<int>(i) == level->selected;
    if (Separator(it) && !(it.type & MFT_OWNERDRAW)) {
      StylePainter::MenuSeparator(dc, r);
      continue;
    }
    if (it.type & MFT_OWNERDRAW) {
      controls::SendDrawItem(controls::MenuOwnerItem(level->owner, level->menu, it.id, it.data), dc, r,
                             (selected ? ODS_SELECTED : 0) | ((it.state & MF_GRAYED) ? ODS_GRAYED : 0) |
                                 ((it.state & MF_DISABLED) ? ODS_DISABLED : 0) |
                                 ((it.state & MF_CHECKED) ? ODS_CHECKED : 0));
      // The menu draws the arrow of a submenu over what the owner drew, in
      // the text colour that stands out from the owner's background there.
      if (it.sub) {
        // Reads the pixel in the middle of the arrow column, 11 left of the edge: an item ending
        // at 160 is sampled at 149. This has to come after the owner has drawn.
        const COLORREF under = GetPixel(dc, r.right - kArrowColumn / 2 - 2, (r.top + r.bottom) / 2);
        // A weighted brightness from 0 to 255000, so 128000 is the middle. White gives 255000 and
        // the dark menu text; a dark blue of 0, 0, 128 gives 14592 and the highlight text colour.
        const int light = GetRValue(under) * 299 + GetGValue(under) * 587 + GetBValue(under) * 114;
        const COLORREF arrow = Disabled(it)     ? GetSysColor(COLOR_GRAYTEXT)
                               : light > 128000 ? GetSysColor(COLOR_MENUTEXT)
                                                : GetSysColor(COLOR_HIGHLIGHTTEXT);
        StylePainter::MenuSubmenuArrow(dc, r, kArrowColumn, arrow);
      }
      continue;
    }
    if ((it.type & MFT_BITMAP) && it.bitmap) {
      if (selected) FillSolidRect(dc, &r, GetSysColor(COLOR_HIGHLIGHT));
      BITMAP bm;
      if (GetObject(it.bitmap, sizeof bm, &bm)) {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ oldBitmap = SelectObject(mem, it.bitmap);
        // Centred in the row's height. A selected item is copied inverted, to stand out on the
        // highlight colour.
        BitBlt(dc, r.left + kCheckColumn, (r.top + r.bottom - bm.bmHeight) / 2, bm.bmWidth, bm.bmHeight, mem,
               0, 0, selected ? NOTSRCCOPY : SRCCOPY);
        // The bitmap must leave the memory DC before that is deleted, because it belongs to the
        // menu's owner and will be selected again at the next paint.
        SelectObject(mem, oldBitmap);
        DeleteDC(mem);
      }
      continue;
    }
    StylePainter::MenuItemLook look;
    SplitText(it.text, &look.text, &look.shortcut);
    look.selected = selected;
    look.disabled = Disabled(it);
    look.checked = it.state & MF_CHECKED;
    look.radio = it.type & MFT_RADIOCHECK;
    look.submenu = it.sub != nullptr;
    look.checkColumn = kCheckColumn;
    look.arrowColumn = kArrowColumn;
    StylePainter::MenuItem(dc, r, look);
  }
}

// Declared early because PopupProc calls it, while it needs PointAt and Choose from further down.
void MenuButton(HWND hwnd, Level* level, bool down, int item);

// Takes the menu's items again when its owner changed them while it is shown
// (a menu that expands in place), and fits the window to them.
void Resync(HWND hwnd, Level* level) {
  std::vector<MenuItem> now = ItemsOf(level->menu);
  // The sizes are compared first, as std::equal relies on the second list being at least as long
  // as the first.
  const bool same =
      now.size() == level->items.size() &&
      std::equal(now.begin(), now.end(), level->items.begin(), [](const MenuItem& a, const MenuItem& b) {
        return a.type == b.type && a.state == b.state && a.id == b.id && a.sub == b.sub && a.data == b.data &&
               a.text == b.text && a.bitmap == b.bitmap;
      });
  // A menu emptied while shown keeps its old items on screen, so an open level has at least one
  // item.
  if (same || now.empty()) return;
  level->items = std::move(now);
  const SIZE size = Layout(level);
  // The selection is kept by position, not by item: with item 5 selected and four items left,
  // nothing is selected.
  if (level->selected >= static_cast<int>(level->items.size())) level->selected = -1;
  RECT wr, cr;
  GetWindowRect(hwnd, &wr);
  GetClientRect(hwnd, &cr);
  // The frame the window has now (an owner may have taken the menu's frame away).
  const int frameX = (wr.right - wr.left) - (cr.right - cr.left),
            frameY = (wr.bottom - wr.top) - (cr.bottom - cr.top);
  // Swaps the standard frame in Layout's size for the real one: a width of 166 in a window without
  // a frame becomes 160. The top left corner stays where it is.
  SetWindowPos(hwnd, nullptr, 0, 0, size.cx - 2 * kBorder + frameX, size.cy - 2 * kBorder + frameY,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT PopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null for messages that arrive while the window is being created, before OpenLevel sets the
  // property, so each use checks it.
  auto* level = static_cast<Level*>(GetProp(hwnd, kLevelProp));
  switch (message) {
    case WM_PAINT: {
      // Done before painting starts, so that PaintLevel draws the new items in their new
      // rectangles.
      if (level) Resync(hwnd, level);
      return controls::PaintMessage(hwnd, wParam, [&](HDC dc) {
        if (level) PaintLevel(hwnd, level, dc);
      });
    }
    case MN_BUTTONDOWN:
    case MN_BUTTONUP:
      if (level) MenuButton(hwnd, level, message == MN_BUTTONDOWN, static_cast<int>(wParam));
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased: PaintLevel fills it, and erasing it here as well would
      // flicker.
      return 1;
    case WM_MOUSEACTIVATE:
      // A click on a menu leaves the active window as it is.
      return MA_NOACTIVATE;
    case WM_NCDESTROY:
      // Removes the pointer alone; the Level itself is freed by the Loop.
      RemoveProp(hwnd, kLevelProp);
      break;
    default:
      break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

void RegisterPopupClass() {
  // Menus may open on several threads, and the class is to be registered once for the process.
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASS wc;
    // With CS_DBLCLKS the second press of a quick pair comes as WM_LBUTTONDBLCLK, which Mouse
    // counts as a press.
    wc.style = CS_SAVEBITS | CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = PopupProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = MENU_POPUP_CLASS;
    RegisterClass(&wc);
  });
}

RECT ScreenRect() {
  RECT r;
  GetWindowRect(GetDesktopWindow(), &r);
  return r;
}

void Send(Loop* loop, UINT message, WPARAM wParam, LPARAM lParam) {
  // The owner is checked at each message, because its own handler may have destroyed it during the
  // one before.
  if (loop->notify && IsWindow(loop->req.owner)) SendMessage(loop->req.owner, message, wParam, lParam);
}

RECT ScreenRectOf(const Level* level, int index) {
  // The index must be valid here; callers check it beforehand.
  RECT r = level->rects[static_cast<size_t>(index)];
  POINT tl{r.left, r.top}, br{r.right, r.bottom};
  ClientToScreen(level->window, &tl);
  ClientToScreen(level->window, &br);
  return RECT{tl.x, tl.y, br.x, br.y};
}

// Closes levels from the innermost out until first of them are left; 0 closes them all.
void CloseFrom(Loop* loop, size_t first) {
  while (loop->levels.size() > first) {
    // Taken off the stack before its window goes, so code run by DestroyWindow or the owner no
    // longer finds it there. The local pointer keeps the Level alive until both are done.
    std::unique_ptr<Level> level = std::move(loop->levels.back());
    loop->levels.pop_back();
    if (GetCapture() == level->window) ReleaseCapture();
    DestroyWindow(level->window);
    Send(loop, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(level->menu), 0);
  }
  // The innermost pop-up that remains takes the capture over.
  if (!loop->levels.empty() && GetCapture() != loop->levels.back()->window)
    SetCapture(loop->levels.back()->window);
}

void SelectItem(Loop* loop, size_t levelIndex, int index, bool byMouse) {
  Level* level = loop->levels[levelIndex].get();
  // Deeper pop-ups close even when the selection does not change.
  CloseFrom(loop, levelIndex + 1);
  // Keeps pointer moves within one item from repeating WM_MENUSELECT.
  if (level->selected == index) return;
  level->selected = index;
  InvalidateRect(level->window, nullptr, FALSE);
  UpdateWindow(level->window);
  if (index < 0) return;
  const MenuItem& it = level->items[static_cast<size_t>(index)];
  const UINT flags = (it.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)) |
                     (it.type & (MF_OWNERDRAW | MF_BITMAP)) | (it.sub ? MF_POPUP : 0) | MF_HILITE |
                     (byMouse ? MF_MOUSESELECT : 0);
  // An item with a pop-up is reported by position, others by id: the third item with a submenu
  // sends 2 with MF_POPUP, a command with id 105 sends 105.
  const UINT item = it.sub ? static_cast<UINT>(index) : it.id;
  Send(loop, WM_MENUSELECT, MAKEWPARAM(item, flags), reinterpret_cast<LPARAM>(level->menu));
}

// Opens a pop-up level; false when it has no items to show.
bool OpenLevel(Loop* loop, HMENU menu, int parentIndex, POINT at, UINT flags, const RECT* exclude) {
  // Sent before the items are read, so that the owner can fill or change the menu in its handler.
  Send(loop, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
       MAKELPARAM(parentIndex < 0 ? 0 : parentIndex, FALSE));
  auto level = std::make_unique<Level>();
  level->menu = menu;
  level->parentIndex = parentIndex;
  level->owner = loop->req.owner;
  level->items = ItemsOf(menu);
  if (level->items.empty()) return false;
  const SIZE size = Layout(level.get());
  const RECT screen = ScreenRect();
  int x = at.x, y = at.y;
  // The flags say which part of the menu lies at the point: for x 500 and width 160, centred
  // starts at 420 and right-aligned at 340.
  if (flags & TPM_CENTERALIGN)
    x -= size.cx / 2;
  else if (flags & TPM_RIGHTALIGN)
    x -= size.cx;
  if (flags & TPM_VCENTERALIGN)
    y -= size.cy / 2;
  else if (flags & TPM_BOTTOMALIGN)
    y -= size.cy;
  // Keep it on the screen: flip to the other side of the point or of the excluded rectangle.
  if (x + size.cx > screen.right)
    x = exclude && !(flags & TPM_VERTICAL) ? exclude->left - size.cx : screen.right - size.cx;
  // Without TPM_VERTICAL the menu ends at the point instead: y 700 and height 200 on a screen 768
  // high give 500.
  if (y + size.cy > screen.bottom)
    y = exclude && (flags & TPM_VERTICAL) ? exclude->top - size.cy : at.y - size.cy;
  // Comes after the flips, so a menu larger than the screen still shows its top left corner.
  x = std::max<int>(x, screen.left);
  y = std::max<int>(y, screen.top);
  if (exclude && !IsRectEmpty(exclude)) {
    RECT placed{x, y, x + size.cx, y + size.cy}, overlap;
    // Edges that only touch do not count as overlapping, so a pop-up right below its bar item
    // stays where it is.
    if (IntersectRect(&overlap, &placed, exclude)) {
      // Below or above it (right or left of it); where neither fits, the point stays.
      if (flags & TPM_VERTICAL) {
        if (exclude->bottom + size.cy <= screen.bottom)
          y = exclude->bottom;
        else if (exclude->top - size.cy >= screen.top)
          y = exclude->top - size.cy;
      } else {
        // A submenu starts 3 pixels inside its parent and is moved here: with the parent ending at
        // 260, x goes from 257 to 260 if the submenu fits there, else to the parent's left side.
        if (exclude->right + size.cx <= screen.right)
          x = exclude->right;
        else if (exclude->left - size.cx >= screen.left)
          x = exclude->left - size.cx;
      }
    }
  }
  RegisterPopupClass();
  level->window =
      CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE,
                     MENU_POPUP_CLASS, "", WS_POPUP, x, y, 0, 0, loop->req.owner, nullptr, nullptr, nullptr);
  if (!level->window) return false;
  // Has to come before the window is sized and painted, as PopupProc finds its items through it.
  // Moving the unique_ptr into the stack later does not change the Level's address.
  SetProp(level->window, kLevelProp, level.get());
  // Made empty, then placed and shown: its hooks hear where it goes before it paints.
  SetWindowPos(level->window, nullptr, x, y, size.cx, size.cy,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateWindow(level->window);
  // Mouse messages now go to the innermost pop-up wherever the pointer is, so a click outside the
  // menu is noticed too.
  SetCapture(level->window);
  loop->levels.push_back(std::move(level));
  return true;
}

// Looks for the next item that is no separator, beginning one step past from and wrapping round,
// with from itself tried last. Disabled items count. Answers -1 when there are only separators.
int FirstSelectable(const Level* level, int from, int step) {
  const int n = static_cast<int>(level->items.size());
  for (int k = 0; k < n; ++k) {
    // The remainder of a negative number is negative in C++, hence the second + n. With 5 items,
    // from 0 and step -1 give -1, then 4; from 4 and step 1 give 0.
    const int i = ((from + step * (k + 1)) % n + n) % n;
    if (!Separator(level->items[static_cast<size_t>(i)])) return i;
  }
  return -1;
}

void OpenSelected(Loop* loop, size_t levelIndex, bool selectFirst) {
  Level* level = loop->levels[levelIndex].get();
  if (level->selected < 0) return;
  // A copy, because a repaint can replace the level's items through Resync while the submenu
  // opens.
  const MenuItem it = level->items[static_cast<size_t>(level->selected)];
  if (!it.sub || Disabled(it)) return;
  CloseFrom(loop, levelIndex + 1);
  RECT item = ScreenRectOf(level, level->selected);
  RECT parent;
  GetWindowRect(level->window, &parent);
  // Raised by the frame's thickness, so the submenu's first item is level with the item that
  // opened it.
  POINT at{parent.right - kBorder, item.top - kBorder};
  // The item's row over the parent's full width: OpenLevel puts the submenu to the right or left
  // of it.
  RECT exclude{parent.left, item.top, parent.right, item.bottom};
  // A successful OpenLevel has put the new level at the back of the stack, which is where it is
  // picked up here.
  if (OpenLevel(loop, it.sub, level->selected, at, TPM_LEFTALIGN, &exclude) && selectFirst) {
    Level* sub = loop->levels.back().get();
    SelectItem(loop, loop->levels.size() - 1, FirstSelectable(sub, -1, 1), false);
  }
}

void Choose(Loop* loop, const MenuItem& it) {
  // Separators, disabled items and items with a submenu choose nothing, and the menu stays open.
  if (Separator(it) || Disabled(it) || it.sub) return;
  loop->chosen = true;
  loop->id = it.id;
  loop->done = true;
}

// The bar item of the owner's menu bar under a screen point (-1: none).
int BarItemAt(Loop* loop, POINT screen) {
  if (!loop->req.bar) return -1;
  RECT wr;
  GetWindowRect(loop->req.owner, &wr);
  std::vector<RECT> rects = MenuBarItemRects(loop->req.owner);
  for (size_t i = 0; i < rects.size(); ++i) {
    // Bar rectangles are in window coordinates and are moved to the screen to compare with the
    // point.
    RECT r = rects[i];
    OffsetRect(&r, wr.left, wr.top);
    if (PtInRect(&r, screen)) return static_cast<int>(i);
  }
  return -1;
}

void OpenBarItem(Loop* loop, int index, bool selectFirst) {
  CloseFrom(loop, 0);
  std::vector<MenuItem> bar = ItemsOf(loop->req.menu);
  // An index outside the bar has closed the pop-ups by now but leaves the lit item as it was.
  if (index < 0 || index >= static_cast<int>(bar.size())) return;
  loop->barHot = index;
  // Set even if no pop-up can open, so that moving along the bar goes on dropping the neighbours'
  // pop-ups.
  loop->barDropped = true;
  PaintMenuBar(loop->req.owner, index, true);
  const MenuItem& it = bar[static_cast<size_t>(index)];
  const UINT flags = (it.state & (MF_GRAYED | MF_DISABLED)) | (it.sub ? MF_POPUP : 0) | MF_HILITE;
  Send(loop, WM_MENUSELECT, MAKEWPARAM(it.sub ? static_cast<UINT>(index) : it.id, flags),
       reinterpret_cast<LPARAM>(loop->req.menu));
  // With nothing to drop, the owner takes the capture, so the mouse still reaches the loop and a
  // release can choose the item.
  if (!it.sub || Disabled(it)) {
    SetCapture(loop->req.owner);
    return;
  }
  RECT wr;
  GetWindowRect(loop->req.owner, &wr);
  RECT r = MenuBarItemRects(loop->req.owner)[static_cast<size_t>(index)];
  OffsetRect(&r, wr.left, wr.top);
  // Opens at the item's lower left corner. With TPM_VERTICAL and the item as excluded rectangle,
  // it goes above the bar where there is no room below.
  if (!OpenLevel(loop, it.sub, index, POINT{r.left, r.bottom}, TPM_LEFTALIGN | TPM_VERTICAL, &r)) {
    SetCapture(loop->req.owner);
    return;
  }
  if (selectFirst) {
    Level* sub = loop->levels.back().get();
    SelectItem(loop, 0, FirstSelectable(sub, -1, 1), false);
  }
}

// A bar item lit without its pop-up (Alt alone, F10, after Escape): the
// arrows, Return and its mnemonic are the keyboard's, a click drops it.
void LightBarItem(Loop* loop, int index) {
  CloseFrom(loop, 0);
  const std::vector<MenuItem> bar = ItemsOf(loop->req.menu);
  if (index < 0 || index >= static_cast<int>(bar.size())) return;
  const bool changed = loop->barHot != index;
  loop->barHot = index;
  loop->barDropped = false;
  PaintMenuBar(loop->req.owner, index, false);
  // No capture: a click elsewhere ends the menu and goes on to its window,
  // addressed as the host routes it.
  if (GetCapture() == loop->req.owner) ReleaseCapture();
  // After Escape the same item stays lit; it was reported when its pop-up opened and is not
  // reported again.
  if (!changed) return;
  const MenuItem& it = bar[static_cast<size_t>(index)];
  const UINT flags = (it.state & (MF_GRAYED | MF_DISABLED)) | (it.sub ? MF_POPUP : 0) | MF_HILITE;
  Send(loop, WM_MENUSELECT, MAKEWPARAM(it.sub ? static_cast<UINT>(index) : it.id, flags),
       reinterpret_cast<LPARAM>(loop->req.menu));
}

// Left and Right: with a pop-up down the next one drops, else the next item is lit.
void MoveBar(Loop* loop, int step) {
  const int n = static_cast<int>(ItemsOf(loop->req.menu).size());
  // The remainder below would otherwise divide by zero if the owner emptied the bar meanwhile.
  if (n == 0) return;
  // Wraps at both ends: of 4 items, 3 moves right to 0 and 0 moves left to 3.
  const int next = ((loop->barHot + step) % n + n) % n;
  if (loop->barDropped)
    OpenBarItem(loop, next, true);
  else
    LightBarItem(loop, next);
}

// The pointer rests on an item: it is selected, and its pop-up opens.
void PointAt(Loop* loop, size_t levelIndex, int item) {
  // Item has to be a valid index, which Mouse and MenuButton have checked.
  Level* level = loop->levels[levelIndex].get();
  if (level->selected != item || levelIndex + 1 != loop->levels.size())
    SelectItem(loop, levelIndex, item, true);
  if (level->items[static_cast<size_t>(item)].sub && levelIndex + 1 == loop->levels.size())
    OpenSelected(loop, levelIndex, false);
}

bool HitLevel(Loop* loop, POINT screen, size_t* levelIndex, int* item) {
  // From the innermost out, since pop-ups may overlap and the last one opened lies on top. The
  // test before the decrement lets the unsigned counter stop at 0.
  for (size_t k = loop->levels.size(); k-- > 0;) {
    Level* level = loop->levels[k].get();
    RECT wr;
    GetWindowRect(level->window, &wr);
    // Tests the whole window, frame included. A point on the frame answers true with item -1, so a
    // click there neither chooses nor closes.
    if (!PtInRect(&wr, screen)) continue;
    *levelIndex = k;
    *item = -1;
    POINT p = screen;
    ScreenToClient(level->window, &p);
    for (size_t i = 0; i < level->rects.size(); ++i)
      if (PtInRect(&level->rects[i], p)) *item = static_cast<int>(i);
    return true;
  }
  return false;
}

void Mouse(Loop* loop, const MSG& msg) {
  POINT screen;
  // Client-area messages such as WM_MOUSEMOVE give the point relative to their window, non-client
  // ones give it on the screen. All tests below use screen coordinates.
  if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) {
    screen = controls::PointOf(msg.lParam);
    if (msg.hwnd) ClientToScreen(msg.hwnd, &screen);
  } else {
    screen = controls::PointOf(msg.lParam);
  }
  const UINT m = msg.message;
  const bool down = m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_NCLBUTTONDOWN ||
                    m == WM_NCRBUTTONDOWN || m == WM_LBUTTONDBLCLK;
  // The right button chooses in a menu bar or with TPM_RIGHTBUTTON; otherwise its release is
  // ignored.
  const bool up =
      m == WM_LBUTTONUP || m == WM_NCLBUTTONUP ||
      ((m == WM_RBUTTONUP || m == WM_NCRBUTTONUP) && ((loop->req.flags & TPM_RIGHTBUTTON) || loop->req.bar));
  const bool move = m == WM_MOUSEMOVE || m == WM_NCMOUSEMOVE;
  size_t levelIndex = 0;
  int item = -1;
  const bool onLevel = HitLevel(loop, screen, &levelIndex, &item);
  // The bar is asked only where no pop-up covers it.
  const int barItem = onLevel ? -1 : BarItemAt(loop, screen);
  if (barItem >= 0) {
    if (down && barItem == loop->barHot && !loop->levels.empty()) {
      loop->done = true;  // a second click on the open bar item closes the menu
    } else if (move && !loop->barDropped) {
      // Nothing is down (the keyboard lit an item, or Escape closed its
      // pop-up): the pointer moves the light, a click drops the pop-up.
      if (barItem != loop->barHot) LightBarItem(loop, barItem);
    } else if ((down && !loop->barDropped) || ((down || move) && barItem != loop->barHot)) {
      // A press drops an item that was merely lit. With a pop-up down, pressing on or moving to
      // another item drops that one instead.
      OpenBarItem(loop, barItem, false);
    } else if (up && loop->levels.empty()) {
      // A bar item without a pop-up is a command of its own: the press shows it pressed and the
      // release chooses it.
      const std::vector<MenuItem> bar = ItemsOf(loop->req.menu);
      if (barItem < static_cast<int>(bar.size())) Choose(loop, bar[static_cast<size_t>(barItem)]);
    }
    return;
  }
  if (!onLevel) {
    if (down) {
      loop->done = true;
      // Only a lit bar item shows (the keyboard lit it, or Escape closed its
      // pop-up): to the user the menu is closed, and the click is the
      // window's where it was made. The lit item holds no capture, so the
      // click is addressed there already.
      if (loop->levels.empty() && !loop->barDropped) PutBackMessage(msg);
    }
    return;
  }
  Level* level = loop->levels[levelIndex].get();
  if (down) loop->pressed = true;
  // A release counts once the pointer has moved or a button went down in a pop-up, so press, drag
  // and release choose in one gesture.
  if (up && !loop->pressed && screen.x == loop->startPointer.x && screen.y == loop->startPointer.y) return;
  if (item < 0) return;
  if (move) {
    PointAt(loop, levelIndex, item);
  } else if (down || up) {
    // Buttons go through the menu window, so that its hooks see them (in client coordinates).
    POINT p = screen;
    ScreenToClient(level->window, &p);
    SendMessage(level->window, down ? MN_BUTTONDOWN : MN_BUTTONUP, static_cast<WPARAM>(item),
                MAKELPARAM(p.x, p.y));
  }
}

void MenuButton(HWND hwnd, Level* level, bool down, int item) {
  // Called from the window procedure, which has no Loop at hand, so it takes the thread's.
  Loop* loop = t_loop;
  if (!loop || item < 0 || item >= static_cast<int>(level->items.size())) return;
  for (size_t k = 0; k < loop->levels.size(); ++k) {
    // The level must still be open in this loop and belong to the window that got the message.
    if (loop->levels[k].get() != level || level->window != hwnd) continue;
    if (down)
      PointAt(loop, k, item);
    else
      Choose(loop, level->items[static_cast<size_t>(item)]);
    return;
  }
}

void Char(Loop* loop, unsigned ch) {
  // With no pop-up open the character is for the bar's items, and a menu that is no bar ignores
  // it.
  if (loop->levels.empty()) {
    if (!loop->req.bar) return;
    const std::vector<MenuItem> bar = ItemsOf(loop->req.menu);
    bool matched = false;
    for (size_t i = 0; i < bar.size(); ++i)
      if (MnemonicOf(bar[i].text) == std::tolower(static_cast<int>(ch))) {
        OpenBarItem(loop, static_cast<int>(i), true);
        matched = true;
      }
    // Owner-drawn bar items have no text: the owner names the item.
    if (!matched && loop->notify && IsWindow(loop->req.owner)) {
      const LRESULT r = SendMessage(loop->req.owner, WM_MENUCHAR, MAKEWPARAM(ch, 0),
                                    reinterpret_cast<LPARAM>(loop->req.menu));
      // Only an answer that names an existing bar item is followed, and executing and selecting
      // both drop its pop-up.
      if ((HIWORD(r) == MNC_EXECUTE || HIWORD(r) == MNC_SELECT) && LOWORD(r) < bar.size())
        OpenBarItem(loop, LOWORD(r), true);
    }
    return;
  }
  const size_t li = loop->levels.size() - 1;
  Level* level = loop->levels[li].get();
  std::vector<int> matches;
  for (size_t i = 0; i < level->items.size(); ++i)
    if (!Separator(level->items[i]) && !(level->items[i].type & MFT_OWNERDRAW) &&
        MnemonicOf(level->items[i].text) == std::tolower(static_cast<int>(ch)))
      matches.push_back(static_cast<int>(i));
  // A mnemonic found once acts right away. One shared by several items only moves the selection,
  // and Return then confirms it.
  if (matches.size() == 1) {
    const int i = matches[0];
    SelectItem(loop, li, i, false);
    if (level->items[static_cast<size_t>(i)].sub)
      OpenSelected(loop, li, true);
    else
      Choose(loop, level->items[static_cast<size_t>(i)]);
    return;
  }
  if (matches.size() > 1) {
    // The matches are in ascending order, so this finds the next one after the selection: with 1,
    // 4 and 6, a selected 4 moves to 6, and 6 goes back to 1.
    auto next = std::upper_bound(matches.begin(), matches.end(), level->selected);
    SelectItem(loop, li, next == matches.end() ? matches[0] : *next, false);
    return;
  }
  // Stays 0, which reads as MNC_IGNORE, when the owner is not to be asked.
  LRESULT r = 0;
  if (loop->notify && IsWindow(loop->req.owner))
    r = SendMessage(loop->req.owner, WM_MENUCHAR, MAKEWPARAM(ch, MF_POPUP),
                    reinterpret_cast<LPARAM>(level->menu));
  const int index = LOWORD(r);
  switch (HIWORD(r)) {
    case MNC_CLOSE:
      loop->done = true;
      break;
    case MNC_SELECT:
      // The index is the owner's word, so it is checked against the list; coming from LOWORD, it
      // cannot be negative.
      if (index < static_cast<int>(level->items.size())) SelectItem(loop, li, index, false);
      break;
    case MNC_EXECUTE:
      if (index < static_cast<int>(level->items.size())) {
        SelectItem(loop, li, index, false);
        if (level->items[static_cast<size_t>(index)].sub)
          OpenSelected(loop, li, true);
        else
          Choose(loop, level->items[static_cast<size_t>(index)]);
      }
      break;
    default:
      break;
  }
}

void Key(Loop* loop, WPARAM vk) {
  // Alt or F10 leaves the menu from any depth, without choosing.
  if (vk == VK_MENU || vk == static_cast<WPARAM>(VK_F1) + 9) {
    loop->done = true;
    return;
  }
  if (loop->levels.empty()) {
    // A bar item lit without an open pop-up: the keyboard lit it, Escape
    // closed its pop-up, or it has none.
    if (vk == VK_LEFT) MoveBar(loop, -1);
    if (vk == VK_RIGHT) MoveBar(loop, 1);
    if (vk == VK_ESCAPE) {
      // The first Escape takes back the pressed look and leaves the item lit, the next one ends
      // the loop.
      if (loop->barDropped)
        LightBarItem(loop, loop->barHot);
      else
        loop->done = true;
    }
    const std::vector<MenuItem> bar = ItemsOf(loop->req.menu);
    if ((vk == VK_RETURN || vk == VK_DOWN || vk == VK_UP) && loop->barHot >= 0 &&
        loop->barHot < static_cast<int>(bar.size())) {
      const MenuItem& it = bar[static_cast<size_t>(loop->barHot)];
      // Return, Down and Up drop the pop-up with its first item selected. An item without one is a
      // command, which Return alone chooses.
      if (it.sub)
        OpenBarItem(loop, loop->barHot, true);
      else if (vk == VK_RETURN)
        Choose(loop, it);
    }
    return;
  }
  const size_t li = loop->levels.size() - 1;
  Level* level = loop->levels[li].get();
  switch (vk) {
    case VK_UP:
    case VK_DOWN: {
      // With nothing selected the search starts just outside the list, so Down finds the first
      // item and Up the last.
      const int from = level->selected < 0 ? (vk == VK_DOWN ? -1 : static_cast<int>(level->items.size()))
                                           : level->selected;
      SelectItem(loop, li, FirstSelectable(level, from, vk == VK_DOWN ? 1 : -1), false);
      break;
    }
    case VK_HOME:
      SelectItem(loop, li, FirstSelectable(level, -1, 1), false);
      break;
    case VK_END:
      SelectItem(loop, li, FirstSelectable(level, static_cast<int>(level->items.size()), -1), false);
      break;
    case VK_RIGHT:
      // Right goes into an enabled submenu; on other items it moves on to the next bar item, and
      // in a plain pop-up menu it does nothing.
      if (level->selected >= 0 && level->items[static_cast<size_t>(level->selected)].sub &&
          !Disabled(level->items[static_cast<size_t>(level->selected)]))
        OpenSelected(loop, li, true);
      else if (loop->req.bar)
        MoveBar(loop, 1);
      break;
    case VK_LEFT:
      // Left closes one submenu; from the first level it moves to the previous bar item.
      if (li > 0)
        CloseFrom(loop, li);
      else if (loop->req.bar)
        MoveBar(loop, -1);
      break;
    case VK_ESCAPE:
      if (li > 0) {
        CloseFrom(loop, li);
      } else if (loop->req.bar) {
        // The bar's pop-up closes and its item stays lit; a second Escape leaves the bar.
        LightBarItem(loop, loop->barHot);
      } else {
        loop->done = true;
      }
      break;
    case VK_RETURN:
      // Return with nothing selected leaves the menu open.
      if (level->selected < 0) break;
      if (level->items[static_cast<size_t>(level->selected)].sub)
        OpenSelected(loop, li, true);
      else
        Choose(loop, level->items[static_cast<size_t>(level->selected)]);
      break;
    default:
      break;
  }
}

}  // namespace

UINT RunMenuLoop(const LoopRequest& request, bool* shown) {
  *shown = false;
  // Refused with 0 and *shown false when this thread already has a menu open, the owner is gone or
  // the menu is unknown. The owner gets no messages in that case.
  if (t_loop || !IsWindow(request.owner) || !Find(request.menu)) return 0;
  Loop loop;
  loop.req = request;
  loop.notify = !(request.flags & TPM_NONOTIFY);
  GetCursorPos(&loop.startPointer);
  // Set before the first message to the owner, whose handlers may already call EndMenu or ask for
  // the open window.
  t_loop = &loop;
  // An Alt that comes up while the menu is open (or that closes it) is the menu's.
  ForgetAltAlone();
  // The owner relies on this order: WM_ENTERMENULOOP, WM_INITMENU for a bar, then WM_INITMENUPOPUP
  // from OpenLevel. wParam is TRUE for a pop-up menu and FALSE for a bar.
  Send(&loop, WM_ENTERMENULOOP, request.bar ? FALSE : TRUE, 0);
  if (request.bar) Send(&loop, WM_INITMENU, reinterpret_cast<WPARAM>(request.menu), 0);
  if (request.bar) {
    if (request.lightOnly)
      LightBarItem(&loop, std::max(0, request.barIndex));
    else
      OpenBarItem(&loop, std::max(0, request.barIndex), request.keyboard);
    *shown = true;
  } else {
    *shown = OpenLevel(&loop, request.menu, -1, request.at, request.flags,
                       request.hasExclude ? &request.exclude : nullptr);
    // A pop-up that could not open skips the pumping, but the closing steps and messages below
    // still run and match the opening ones.
    loop.done = !*shown;
  }
  // The menu keeps no capture of its own: the tracker pumps, hands the mouse
  // and the keys to the menu, and dispatches the rest until the menu is done.
  TrackOptions options;
  options.takeCapture = false;
  options.endButtons = 0;
  // Escape must come through to Key, which may close just one pop-up instead of the whole menu.
  options.escapeCancels = false;
  options.messageFilter = MSGF_MENU;
  TrackHandlers handlers;
  handlers.proceed = [&] { return !loop.done; };
  handlers.move = [&](const MSG& msg) {
    Mouse(&loop, msg);
    return true;
  };
  handlers.message = [&](const MSG& msg) {
    const UINT m = msg.message;
    if ((m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK)) {
      Mouse(&loop, msg);
    } else if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
      // Makes a WM_CHAR or WM_SYSCHAR out of the key, which comes round later and goes to Char.
      // Without it mnemonics would not work in an open menu.
      TranslateMessage(&msg);
      Key(&loop, msg.wParam);
    } else if (m == WM_CHAR || m == WM_SYSCHAR) {
      // Drops control characters such as those of Return and Escape, which Key has handled as
      // keys.
      if (msg.wParam >= 0x20) Char(&loop, static_cast<unsigned>(msg.wParam) & 0xFF);
    } else if (m == WM_KEYUP || m == WM_SYSKEYUP) {
      // taken by the menu
    } else if (m == WM_CANCELMODE) {
      loop.done = true;
    } else {
      // Not taken: painting, timers and the like go on to their windows while the menu is open.
      return false;
    }
    return true;
  };
  if (!loop.done) RunTrackLoop(request.owner, options, handlers);
  // The pop-ups go first, so the owner hears WM_UNINITMENUPOPUP before the messages that end the
  // menu.
  CloseFrom(&loop, 0);
  // OpenBarItem gives the owner the capture when an item has no pop-up to show; this takes it
  // back.
  if (GetCapture() && (GetCapture() == request.owner)) ReleaseCapture();
  if (request.bar && IsWindow(request.owner)) PaintMenuBar(request.owner, -1, false);
  // Flags of 0xFFFF with a null menu tell the owner that the menu has closed, so it can clear a
  // status text.
  Send(&loop, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  Send(&loop, WM_EXITMENULOOP, request.bar ? FALSE : TRUE, 0);
  ForgetAltAlone();
  // Cleared before the local Loop goes away, but after the last message, so a handler of the
  // closing messages cannot start another menu here.
  t_loop = nullptr;
  // An item with id 0 cannot be told from a cancelled menu.
  return loop.chosen ? (loop.id ? loop.id : 0) : 0;
}

HWND OpenMenuWindow() {
  return t_loop && !t_loop->levels.empty() ? t_loop->levels.back()->window : nullptr;
}
int ActiveBarItem(HWND owner, bool* open) {
  // Only the window whose bar runs the loop gets an item; others get -1 and paint their bar unlit.
  const bool ours = t_loop && t_loop->req.bar && t_loop->req.owner == owner;
  *open = ours && t_loop->barDropped;
  return ours ? t_loop->barHot : -1;
}
bool EndActiveMenu() {
  if (!t_loop) return false;
  t_loop->done = true;
  // The loop looks at done only between messages, so an idle one needs a message to notice it.
  PostMessage(t_loop->req.owner, WM_NULL, 0, 0);  // wakes the loop
  return true;
}
bool ActiveItemRect(HMENU menu, UINT position, RECT* rect) {
  if (!t_loop) return false;
  // Only this thread's open levels are searched, from the outermost in, and a position past the
  // last item finds nothing.
  for (auto& level : t_loop->levels)
    if (level->menu == menu && position < level->rects.size()) {
      *rect = ScreenRectOf(level.get(), static_cast<int>(position));
      return true;
    }
  return false;
}

}  // namespace menus

using namespace menus;

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params) {
  LoopRequest r;
  r.owner = owner;
  r.menu = menu;
  r.flags = flags;
  r.at = POINT{x, y};
  if (params) {
    r.exclude = params->rcExclude;
    r.hasExclude = true;
  }
  bool shown = false;
  const UINT id = RunMenuLoop(r, &shown);
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(id);
  // TPM_NONOTIFY keeps back WM_COMMAND as well, so the choice is then only known with
  // TPM_RETURNCMD.
  if (id && !(flags & TPM_NONOTIFY) && IsWindow(owner)) PostMessage(owner, WM_COMMAND, MAKEWPARAM(id, 0), 0);
  // Tells whether the menu was shown, not whether something was chosen: a cancelled menu answers
  // TRUE too.
  return shown ? TRUE : FALSE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const RECT* reservedRect) {
  // The reserved arguments are ignored, and with no parameters there is no rectangle to keep clear
  // of.
  return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

BOOL EndMenu() {
  return EndActiveMenu() ? TRUE : FALSE;
}
HWND GetOpenMenuWindow() {
  return OpenMenuWindow();
}
