// A list view in report mode (a sorted column, check boxes, small images, a
// selection with the focus), a header alone and trackbars; writes their
// pictures as PNG files into the directory named on the command line, so a
// person can look at them and the pictures under Xvfb and offscreen can be
// compared.
#include <cstdio>
#include <string>

#include "platform/controls/Controls.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"

namespace {

std::string g_dir;

HWND Add(HWND parent, LPCSTR cls, DWORD style, int x, int y, int cx, int cy, int id, DWORD ex = 0) {
  return CreateWindowEx(ex, cls, "", WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

void Save(HWND hwnd, const char* name) {
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  const std::string path = g_dir + "/" + name;
  if (!SaveWindowPng(hwnd, path.c_str())) std::fprintf(stderr, "cannot write %s\n", path.c_str());
}

// Four 16 x 16 images: a device box in four colours, its corners transparent.
HIMAGELIST DeviceImages() {
  HDC screen = CreateCompatibleDC(nullptr);
  HBITMAP strip = CreateBitmap(64, 16, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(screen, strip);
  const COLORREF magenta = RGB(255, 0, 255);
  FillSolidRect(screen, 0, 0, 64, 16, magenta);
  const COLORREF colours[] = {RGB(0, 96, 160), RGB(0, 128, 0), RGB(176, 96, 0), RGB(128, 0, 128)};
  for (int i = 0; i < 4; ++i) {
    const int x = i * 16;
    FillSolidRect(screen, x + 2, 3, 12, 10, RGB(0, 0, 0));
    FillSolidRect(screen, x + 3, 4, 10, 8, colours[i]);
    FillSolidRect(screen, x + 5, 6, 6, 2, RGB(255, 255, 255));
  }
  SelectObject(screen, old);
  DeleteDC(screen);
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 4);
  ImageList_AddMasked(list, strip, magenta);
  DeleteObject(strip);
  return list;
}

void Column(HWND list, int i, const char* text, int width, int fmt) {
  LVCOLUMN c;
  c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
  c.pszText = const_cast<LPSTR>(text);
  c.cx = width;
  c.fmt = fmt;
  SendMessage(list, LVM_INSERTCOLUMN, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c));
}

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

void SetState(HWND list, int i, UINT state, UINT mask) {
  LVITEM item;
  item.state = state;
  item.stateMask = mask;
  SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s output-directory\n", argv[0]);
    return 2;
  }
  g_dir = argv[1];
  if (!StartQtHost(argc, argv)) return 1;
  InstallDefaultPainters();
  RegisterStandardControls();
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
  SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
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
  SetState(list, 3, LVIS_SELECTED, LVIS_SELECTED);
  SetState(list, 4, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  HWND header = reinterpret_cast<HWND>(SendMessage(list, LVM_GETHEADER, 0, 0));
  HDITEM sort;
  sort.mask = HDI_FORMAT;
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
    hdi.fmt = it.fmt | HDF_STRING;
    SendMessage(lone, HDM_INSERTITEM, static_cast<WPARAM>(k++), reinterpret_cast<LPARAM>(&hdi));
  }

  // Trackbars: ticks below with a selection range, ticks on both sides, and upright.
  HWND level = Add(w, TRACKBAR_CLASS, TBS_AUTOTICKS | TBS_ENABLESELRANGE, 10, 222, 330, 34, 102);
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
  SendMessage(upright, TBM_SETPOS, TRUE, 3);
  HWND left = Add(w, TRACKBAR_CLASS, TBS_AUTOTICKS | TBS_VERT | TBS_LEFT, 400, 10, 36, 200, 106);
  SendMessage(left, TBM_SETRANGE, FALSE, MAKELPARAM(0, 5));
  SendMessage(left, TBM_SETPOS, TRUE, 5);
  HWND off = Add(w, TRACKBAR_CLASS, TBS_AUTOTICKS | TBS_VERT | WS_DISABLED, 350, 220, 36, 120, 107);
  SendMessage(off, TBM_SETTICFREQ, 25, 0);

  Save(w, "lists.png");
  Save(list, "list-report.png");

  // The same list unfocused (the selection stays shown in grey) and
  // with a label open for editing.
  SetFocus(nullptr);
  Save(list, "list-unfocused.png");
  SendMessage(list, LVM_EDITLABEL, 4, 0);
  Save(list, "list-edit.png");
  DestroyWindow(w);
  StopQtHost();
  return 0;
}
