// A list view in report mode (a sorted column, check boxes, small images, a
// selection with the focus), a header alone and trackbars.
//   platform_list_gallery DIR              writes their pictures as PNG files
//                                          into DIR, so a person can look at them
//                                          and the pictures under Xvfb and
//                                          offscreen can be compared
//   platform_list_gallery input FILE.png   under an X display, drives a list with
//                                          real mouse and key events (XTest),
//                                          checks what they did and writes the
//                                          picture afterwards
// Exit codes: 0 passed, 1 failed, 77 skipped (no X display or no XTest).

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "platform/controls/Controls.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"
#include "tests/support/HostSupport.h"

namespace {

// Set once in main from the first argument, before the first Save. Only Save reads it; the input
// run gets its file path as a parameter instead.
std::string g_dir;

// Each control is created as a visible child, so callers pass only what differs. For a child
// window the menu parameter carries the control id, and the cast through INT_PTR widens the int to
// pointer size first.
HWND Add(HWND parent, LPCSTR cls, DWORD style, int x, int y, int cx, int cy, int id, DWORD ex = 0) {
  return CreateWindowEx(ex, cls, "", WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

// Painting is forced to finish inside the call, frame and children included, so the picture shows
// the state set just before without a message loop having to run. A file that cannot be written is
// reported and the run goes on with the next picture.
void Save(HWND hwnd, const char* name) {
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  const std::string path = g_dir + "/" + name;
  if (!SaveWindowPng(hwnd, path.c_str())) std::fprintf(stderr, "cannot write %s\n", path.c_str());
}

// Four 16 x 16 images: a device box in four colours, its corners transparent.
HIMAGELIST DeviceImages() {
  // Despite its name this is a memory DC; nothing is drawn on the screen.
  HDC screen = CreateCompatibleDC(nullptr);
  HBITMAP strip = CreateBitmap(64, 16, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(screen, strip);
  // The key colour for the mask. None of the box colours may equal it, or those pixels would turn
  // transparent too.
  const COLORREF magenta = RGB(255, 0, 255);
  FillSolidRect(screen, 0, 0, 64, 16, magenta);
  const COLORREF colours[] = {RGB(0, 96, 160), RGB(0, 128, 0), RGB(176, 96, 0), RGB(128, 0, 128)};
  for (int i = 0; i < 4; ++i) {
    // For i = 1 the cell starts at x = 16: the black outline fills 18 to 29, the colour 19 to 28
    // and the white bar 21 to 26. Two columns at each side and three rows above and below stay
    // magenta.
    const int x = i * 16;
    FillSolidRect(screen, x + 2, 3, 12, 10, RGB(0, 0, 0));
    FillSolidRect(screen, x + 3, 4, 10, 8, colours[i]);
    FillSolidRect(screen, x + 5, 6, 6, 2, RGB(255, 255, 255));
  }
  // The strip has to leave the DC before the image list reads it, because a bitmap should not be
  // selected into a DC during that call.
  SelectObject(screen, old);
  DeleteDC(screen);
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 4);
  ImageList_AddMasked(list, strip, magenta);
  DeleteObject(strip);
  return list;
}

// The mask names the members that are filled in. The cast is needed because the same structure
// also serves for reading text back, so its pointer is not const; inserting only reads the string.
void Column(HWND list, int i, const char* text, int width, int fmt) {
  LVCOLUMN c;
  c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
  c.pszText = const_cast<LPSTR>(text);
  c.cx = width;
  c.fmt = fmt;
  SendMessage(list, LVM_INSERTCOLUMN, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c));
}

// The insert creates the row with its column 0 text and image; only then can the texts of columns
// 1 and 2 be set, which address the row through wParam. Callers add rows in rising order from 0,
// so i is also the row's position.
void Row(HWND list, int i, const char* name, const char* type, const char* address, int image) {
  LVITEM item;
  item.mask = LVIF_TEXT | LVIF_IMAGE;
  item.iItem = i;
  item.pszText = const_cast<LPSTR>(name);
  item.iImage = image;
  SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
  LVITEM sub;
  sub.iSubItem = 1;
  sub.pszText = const_cast<LPSTR>(type);
  SendMessage(list, LVM_SETITEMTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&sub));
  sub.iSubItem = 2;
  sub.pszText = const_cast<LPSTR>(address);
  SendMessage(list, LVM_SETITEMTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&sub));
}

// Only the bits in mask change. That lets a caller tick a check box without touching the
// selection, or select a row without clearing its tick.
void SetState(HWND list, int i, UINT state, UINT mask) {
  LVITEM item;
  item.state = state;
  item.stateMask = mask;
  SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
}

// What the input host's parent heard and does: a column click sorts by that column.
int g_sortColumn = -1;
// Together with g_sortColumn this is the current sort order. The column starts at -1, which
// matches no heading, so the first click on any column sorts ascending.
bool g_descending = false;
// The row of the last activation, or -1 before there was one. InputHostProc writes it and the
// double click check in Input polls it.
int g_activated = -1;

// a and b are the lParam values of two items, which Input sets to their row numbers; data is
// column * 2 plus 1 for descending. With data = 2, rows 0 and 199 compare as 0 and -199, so the
// result is 1 and row 199 comes first. Comparing instead of subtracting avoids narrowing a wide
// difference to int.
int CompareRows(LPARAM a, LPARAM b, LPARAM data) {
  // Column 0 sorts by the row number, the others by the number backwards.
  const int column = static_cast<int>(data >> 1), descending = static_cast<int>(data & 1);
  const long long x = column == 0 ? a : -a, y = column == 0 ? b : -b;
  const int r = x < y ? -1 : x > y ? 1 : 0;
  return descending ? -r : r;
}

LRESULT InputHostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    if (nm->code == LVN_COLUMNCLICK) {
      const int column = reinterpret_cast<NMLISTVIEW*>(lParam)->iSubItem;
      // A second click on the same heading flips the direction; another heading starts ascending
      // again. Two clicks on column 1 therefore send data = 2 and then data = 3.
      g_descending = column == g_sortColumn ? !g_descending : false;
      g_sortColumn = column;
      const int data = column * 2 + (g_descending ? 1 : 0);
      // The list hands wParam on to CompareRows as its third argument, so the column and the
      // direction travel in that one number.
      SendMessage(nm->hwndFrom, LVM_SORTITEMS, static_cast<WPARAM>(data),
                  reinterpret_cast<LPARAM>(&CompareRows));
    } else if (nm->code == LVN_ITEMACTIVATE) {
      g_activated = reinterpret_cast<NMITEMACTIVATE*>(lParam)->iItem;
    }
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// Builds a list of 200 rows and drives it with real events. The steps form one chain: each relies
// on the selection, focus, order and scroll position the previous ones left, so a step cannot be
// moved or dropped alone. A failed check is counted and the run goes on.
int Input(const char* path) {
  CXTestInput x;
  if (!x.Load()) {
    std::fprintf(stderr, "no X display with the test extension: skipped\n");
    return 77;
  }
  WNDCLASS wc;
  wc.lpfnWndProc = InputHostProc;
  wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
  wc.lpszClassName = "ListInputHost";
  RegisterClass(&wc);
  HWND frame = CreateWindowEx(WS_EX_APPWINDOW, "ListInputHost", "List", WS_POPUP | WS_VISIBLE, 40, 40, 360, 260,
                              nullptr, nullptr, nullptr, nullptr);
  HWND list = Add(frame, WC_LISTVIEW, LVS_REPORT | LVS_SHOWSELALWAYS | WS_TABSTOP, 8, 8, 344, 244, 100,
                  WS_EX_CLIENTEDGE);
  // A wParam of 0 means no mask: the whole extended style is replaced by the given flags. Full-row
  // select is what lets the later Ctrl+click on column 1 hit the row.
  SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  Column(list, 0, "Name", 120, LVCFMT_LEFT);
  Column(list, 1, "Level", 80, LVCFMT_RIGHT);
  for (int i = 0; i < 200; ++i) {
    const std::string name = "Row " + std::to_string(i), level = std::to_string(i * 5);
    Row(list, i, name.c_str(), level.c_str(), "", 0);
    // Row sets no lParam, so the row number is stored separately. CompareRows sorts by it, and it
    // stays with the item when the item moves.
    LVITEM data;
    data.mask = LVIF_PARAM;
    data.iItem = i;
    data.lParam = i;
    SendMessage(list, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&data));
  }
  SetFocus(list);
  // Gives the window time to appear and take the focus before the first real event is sent.
  PumpMessagesFor(300);

  int failures = 0;
  // Events arrive through the X server, so their effect shows only after messages are pumped. The
  // condition is polled for up to five seconds and tested once more at the end; one that already
  // holds passes at once.
  auto check = [&](const std::function<bool()>& ok, const char* what) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!ok() && std::chrono::steady_clock::now() < end) PumpMessagesFor(20);
    if (!ok()) {
      std::fprintf(stderr, "FAILED: %s\n", what);
      ++failures;
    }
  };
  // Gives a screen point at mid-height of a cell, dx pixels from its left edge. The default of 30
  // lies beyond the check box, while 8 hits it. The position is asked for on each call, so it is
  // right only until the list scrolls or sorts.
  auto point = [&](int item, int subItem, int dx = 30) {
    RECT r;
    // The message reads its input from the rectangle it fills: top holds the subitem and left the
    // part wanted.
    r.top = subItem;
    r.left = LVIR_BOUNDS;
    SendMessage(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r));
    POINT p{r.left + dx, (r.top + r.bottom) / 2};
    ClientToScreen(list, &p);
    return p;
  };
  // Starting from -1, each call finds the next selected row after i until -1 ends the loop. The
  // result is in rising order and holds positions in the list, not the original row numbers.
  auto selected = [&] {
    std::vector<int> out;
    for (int i = -1; (i = static_cast<int>(SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) >= 0;)
      out.push_back(i);
    return out;
  };
  auto checked = [&](int i) {
    // The check box state is a state image index: 1 is unchecked and 2 is checked.
    return SendMessage(list, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_STATEIMAGEMASK) ==
           static_cast<LRESULT>(INDEXTOSTATEIMAGEMASK(2));
  };
  auto text = [&](int i) {
    char buffer[32] = {};
    LVITEM item;
    item.pszText = buffer;
    item.cchTextMax = sizeof buffer;
    SendMessage(list, LVM_GETITEMTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    return std::string(buffer);
  };
  // These are X keysyms, not Windows virtual key codes, because the events enter at the X server.
  constexpr unsigned long kDown = 0xFF54, kEnd = 0xFF57, kHome = 0xFF50, kShift = 0xFFE1, kControl = 0xFFE3,
                          kSpace = 0x20;

  x.Click(point(2, 0));
  check([&] { return selected() == std::vector<int>{2}; }, "a click selects row 2");
  // Row 2 stays the anchor while the focus moves to 3 and then 4.
  x.Key(kDown, kShift);
  x.Key(kDown, kShift);
  check([&] { return selected() == std::vector<int>{2, 3, 4}; }, "Shift+Down twice extends to rows 2-4");
  x.Click(point(6, 1), kControl);
  check([&] { return selected() == std::vector<int>{2, 3, 4, 6}; }, "Ctrl+click on a subitem adds row 6");
  // The Ctrl+click left the focus on row 6, and that is where Space acts.
  x.Key(kSpace);
  check([&] { return checked(6); }, "Space checks the focus row");
  x.Click(point(1, 0, 8));
  check([&] { return checked(1); }, "a click on the check box checks row 1");
  // This already held before the click, so it proves something only after the check above has
  // waited for the click to be handled.
  check([&] { return selected() == std::vector<int>{2, 3, 4, 6}; }, "the check box click keeps the selection");

  // Sorting by a click on the "Level" heading, and back.
  HWND header = reinterpret_cast<HWND>(SendMessage(list, LVM_GETHEADER, 0, 0));
  RECT head;
  SendMessage(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&head));
  // The heading's rectangle is in the header's own client coordinates, so the header, not the
  // list, converts it to the screen.
  POINT level{(head.left + head.right) / 2, (head.top + head.bottom) / 2};
  ClientToScreen(header, &level);
  x.Click(level);
  check([&] { return text(0) == "Row 199"; }, "a heading click sorts by the level, highest first");
  // With 200 rows reversed, row 6 now stands at 199 - 6 = 193. The tick and the four selected rows
  // must have moved with their items.
  check([&] { return checked(199 - 6) && selected().size() == 4; }, "checks and the selection follow the sort");
  // This also restores the original order, so from here on positions and row numbers agree again.
  x.Click(level);
  check([&] { return text(0) == "Row 0"; }, "a second click sorts the other way");

  // Dragging the divider after "Name" widens it.
  RECT name;
  SendMessage(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&name));
  // The last pixel of the first heading lies within the divider's grab zone. The drag ends 30
  // pixels to the right of where it began, so the width goes from 120 to 150 whatever the exact
  // grab point.
  POINT divider{name.right - 1, (name.top + name.bottom) / 2};
  ClientToScreen(header, &divider);
  x.Move(divider);
  x.Button(true);
  x.Move(POINT{divider.x + 15, divider.y});
  x.Move(POINT{divider.x + 30, divider.y});
  x.Button(false);
  check([&] { return SendMessage(list, LVM_GETCOLUMNWIDTH, 0, 0) == 150; }, "the divider drag widens Name to 150");

  // A double click activates; End and Home scroll.
  const POINT row5 = point(5, 0);
  x.Move(row5);
  // Both clicks are sent at one point with no pumping in between, so that they fall within the
  // double click time and distance.
  x.Button(true);
  x.Button(false);
  x.Button(true);
  x.Button(false);
  check([&] { return g_activated == 5; }, "a double click activates row 5");
  x.Key(kEnd);
  check([&] { return selected() == std::vector<int>{199}; }, "End selects the last row");
  const int perPage = static_cast<int>(SendMessage(list, LVM_GETCOUNTPERPAGE, 0, 0));
  // With the last row at the bottom, the top index is the row count less the rows that fit: if 12
  // fit, it would be 188.
  check([&] { return SendMessage(list, LVM_GETTOPINDEX, 0, 0) == 200 - perPage; }, "End scrolls to the last row");
  x.Key(kHome);
  check([&] { return SendMessage(list, LVM_GETTOPINDEX, 0, 0) == 0; }, "Home scrolls back to the top");
  // X reports a wheel notch as a press and release of a button, and button 5 is downwards. Home
  // has put the top index at 0, so one notch must bring it to 3.
  constexpr unsigned kWheelDown = 5;
  x.Move(point(3, 0));
  x.Button(true, kWheelDown);
  x.Button(false, kWheelDown);
  check([&] { return SendMessage(list, LVM_GETTOPINDEX, 0, 0) == 3; }, "a wheel notch scrolls three rows");
  // Point is asked again after the scroll, since row 4 has moved up. No check follows this click;
  // the pumping lets it take effect before the picture.
  x.Click(point(4, 0));
  PumpMessagesFor(100);
  RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // Unlike in Save, a picture that cannot be written counts as a failure here.
  if (!SaveWindowPng(frame, path)) ++failures;
  DestroyWindow(frame);
  return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s output-directory | input FILE.png\n", argv[0]);
    return 2;
  }
  const bool input = std::strcmp(argv[1], "input") == 0 && argc >= 3;
  g_dir = argv[1];
  // The input run needs a display, so a host that does not start means skipped; for the gallery it
  // is a failure.
  if (!StartQtHost(argc, argv)) return input ? 77 : 1;
  // The host, the painters and the control classes must be in place before either mode creates a
  // window.
  InstallDefaultPainters();
  RegisterStandardControls();
  if (input) {
    const int code = Input(argv[2]);
    StopQtHost();
    return code;
  }
  // The gallery needs no reply to its controls' notifications, so default handling is enough for
  // the parent.
  WNDCLASS wc;
  wc.lpfnWndProc = DefWindowProc;
  wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
  wc.lpszClassName = "ListGallery";
  RegisterClass(&wc);

  HWND w = CreateWindowEx(0, "ListGallery", "Lists and trackbars", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                          40, 40, 460, 400, nullptr, nullptr, nullptr, nullptr);

  // A report sorted by its "Type" column, with check boxes, images, full-row
  // select, several items selected and the focus on one of them.
  HWND list = Add(w, WC_LISTVIEW, LVS_REPORT | LVS_SHOWSELALWAYS | WS_TABSTOP, 10, 10, 330, 170, 100,
                  WS_EX_CLIENTEDGE);
  SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES);
  SendMessage(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(DeviceImages()));
  Column(list, 0, "Name", 130, LVCFMT_LEFT);
  Column(list, 1, "Type", 100, LVCFMT_LEFT);
  Column(list, 2, "Address", 70, LVCFMT_RIGHT);
  const struct {
    const char* name;
    const char* type;
    const char* address;
    int image;
  } rows[] = {
      {"Lobby bridge", "Bridge", "1", 0},         {"Stage dimmer rack", "Dimmer", "12", 1},
      {"Foyer dimmer", "Dimmer", "13", 1},        {"Entrance keypad with a long name", "Keypad", "20", 2},
      {"Bar keypad", "Keypad", "21", 2},          {"Green room relay", "Relay", "30", 3},
      {"Stair relay", "Relay", "31", 3},          {"Hall sensor", "Sensor", "40", 0},
      {"Office touch panel", "Touch panel", "50", 1}, {"Car park sensor", "Sensor", "41", 0},
  };
  int i = 0;
  for (const auto& r : rows) Row(list, i++, r.name, r.type, r.address, r.image);
  for (int k : {0, 2, 5, 6}) SetState(list, k, INDEXTOSTATEIMAGEMASK(2), LVIS_STATEIMAGEMASK);
  // Two subitems with images of their own.
  for (int k : {1, 2}) {
    // Only the image is in the mask, so the subitem keeps its text. It is drawn because
    // LVS_EX_SUBITEMIMAGES is set above.
    LVITEM sub;
    sub.mask = LVIF_IMAGE;
    sub.iItem = k;
    sub.iSubItem = 1;
    sub.iImage = 3;
    SendMessage(list, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&sub));
  }
  SetState(list, 3, LVIS_SELECTED, LVIS_SELECTED);
  SetState(list, 4, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  HWND header = reinterpret_cast<HWND>(SendMessage(list, LVM_GETHEADER, 0, 0));
  HDITEM sort;
  sort.mask = HDI_FORMAT;
  // The format is read first so that adding the arrow keeps the alignment and text flags. The
  // arrow is only a mark on the heading: no sort is requested, and the rows stay in the order of
  // insertion.
  SendMessage(header, HDM_GETITEM, 1, reinterpret_cast<LPARAM>(&sort));
  sort.fmt |= HDF_SORTUP;
  SendMessage(header, HDM_SETITEM, 1, reinterpret_cast<LPARAM>(&sort));
  SetFocus(list);

  // A header alone with a descending arrow and a centred item.
  HWND lone = Add(w, WC_HEADER, HDS_BUTTONS | HDS_HORZ, 10, 190, 330, 20, 101);
  const struct {
    const char* text;
    int width;
    int fmt;
  } items[] = {{"Channel", 90, HDF_LEFT | HDF_SORTDOWN}, {"Level", 80, HDF_CENTER}, {"Fade time", 90, HDF_RIGHT}};
  int k = 0;
  for (const auto& it : items) {
    HDITEM hdi;
    hdi.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
    hdi.pszText = const_cast<LPSTR>(it.text);
    hdi.cxy = it.width;
    // Without HDF_STRING the heading would not show its text.
    hdi.fmt = it.fmt | HDF_STRING;
    SendMessage(lone, HDM_INSERTITEM, static_cast<WPARAM>(k++), reinterpret_cast<LPARAM>(&hdi));
  }

  // Trackbars: ticks below with a selection range, ticks on both sides, and upright.
  HWND level = Add(w, TRACKBAR_CLASS, TBS_AUTOTICKS | TBS_ENABLESELRANGE, 10, 222, 330, 34, 102);
  // The low word is the minimum and the high word the maximum. The first messages pass FALSE to
  // put off the redraw, and the position set last asks for it. A tick every 10 gives 11 marks from
  // 0 to 100.
  SendMessage(level, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
  SendMessage(level, TBM_SETTICFREQ, 10, 0);
  SendMessage(level, TBM_SETSEL, FALSE, MAKELPARAM(20, 60));
  SendMessage(level, TBM_SETPOS, TRUE, 40);
  HWND both = Add(w, TRACKBAR_CLASS, TBS_AUTOTICKS | TBS_BOTH, 10, 262, 330, 40, 103);
  SendMessage(both, TBM_SETRANGE, FALSE, MAKELPARAM(0, 8));
  SendMessage(both, TBM_SETPOS, TRUE, 6);
  HWND top = Add(w, TRACKBAR_CLASS, TBS_AUTOTICKS | TBS_TOP, 10, 308, 330, 34, 104);
  SendMessage(top, TBM_SETRANGE, FALSE, MAKELPARAM(0, 4));
  SendMessage(top, TBM_SETPOS, TRUE, 1);
  HWND upright = Add(w, TRACKBAR_CLASS, TBS_AUTOTICKS | TBS_VERT, 350, 10, 36, 200, 105);
  SendMessage(upright, TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
  // An upright trackbar has its minimum at the top, so 3 of 10 stands in the upper part, and 5 of
  // 5 on the next one at the very bottom.
  SendMessage(upright, TBM_SETPOS, TRUE, 3);
  HWND left = Add(w, TRACKBAR_CLASS, TBS_AUTOTICKS | TBS_VERT | TBS_LEFT, 400, 10, 36, 200, 106);
  SendMessage(left, TBM_SETRANGE, FALSE, MAKELPARAM(0, 5));
  SendMessage(left, TBM_SETPOS, TRUE, 5);
  HWND off = Add(w, TRACKBAR_CLASS, TBS_AUTOTICKS | TBS_VERT | WS_DISABLED, 350, 220, 36, 120, 107);
  // No range is set here; with the standard default of 0 to 100, marks fall at 0, 25, 50, 75 and
  // 100.
  SendMessage(off, TBM_SETTICFREQ, 25, 0);

  Save(w, "lists.png");
  Save(list, "list-report.png");

  // The same list unfocused (the selection stays shown in grey) and
  // with a label open for editing.
  SetFocus(nullptr);
  Save(list, "list-unfocused.png");
  SendMessage(list, LVM_EDITLABEL, 4, 0);
  Save(list, "list-edit.png");
  // The same items as a list (LVS_LIST): down the columns, scrolled sideways.
  SendMessage(list, LVM_EDITLABEL, static_cast<WPARAM>(-1), 0);
  // Only the view type bits are exchanged; the other style bits stay as they were.
  SetWindowLong(list, GWL_STYLE, (GetWindowLong(list, GWL_STYLE) & ~LVS_TYPEMASK) | LVS_LIST);
  // The message carries no style structure in lParam, so whatever handles it has to read the new
  // style from the window.
  SendMessage(list, WM_STYLECHANGED, static_cast<WPARAM>(GWL_STYLE), 0);
  SetFocus(list);
  Save(list, "list-mode.png");
  // The controls go with their parent, and all of them before the host stops.
  DestroyWindow(w);
  StopQtHost();
  return 0;
}
