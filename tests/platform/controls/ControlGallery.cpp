// A window with one of every standard control, a menu bar, an open pop-up
// menu and a tooltip; writes their pictures as PNG files into the directory
// named on the command line, so a person can look at them and so that the
// pictures under Xvfb and offscreen can be compared.
#include <cstdio>
#include <string>

#include "platform/controls/Controls.h"
#include "platform/controls/Menu.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"

namespace {

// Set from the command line before the first Save, which builds its paths from it.
std::string g_dir;
HMENU g_popup;

// Creates a visible child control. For a child window the menu argument carries the control id,
// which is widened through INT_PTR so that the -1 of labels and frames keeps its sign.
HWND Add(HWND parent, LPCSTR cls, LPCSTR text, DWORD style, int x, int y, int cx, int cy, int id,
         DWORD ex = 0) {
  return CreateWindowEx(ex, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

// Window procedure of both gallery windows. Its own work is to paint the owner-drawn button, in a
// darker green while it is pressed; TRUE reports the item as drawn.
LRESULT GalleryProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DRAWITEM) {
    auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    FillSolidRect(d->hDC, &d->rcItem, (d->itemState & ODS_SELECTED) ? RGB(0, 96, 0) : RGB(0, 160, 0));
    SetBkMode(d->hDC, TRANSPARENT);
    SetTextColor(d->hDC, RGB(255, 255, 255));
    DrawText(d->hDC, "Owner", -1, &d->rcItem, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return TRUE;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// Repaints the window, its frame and all its children at once, so that the picture does not depend
// on paint messages still waiting. A failed write is reported and the run goes on to the next
// picture.
void Save(HWND hwnd, const char* name) {
  RedrawWindow(hwnd, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  const std::string path = g_dir + "/" + name;
  if (!SaveWindowPng(hwnd, path.c_str())) std::fprintf(stderr, "cannot write %s\n", path.c_str());
}


// Five 16 x 15 toolbar images on the light grey that toolbars show as the face.
HBITMAP ToolbarImages() {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen's context, because a new memory context holds a monochrome bitmap and
  // would give a monochrome strip.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 80, 15);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  FillSolidRect(dc, 0, 0, 80, 15, RGB(192, 192, 192));
  // A page, a folder, a disk, a bulb and a chain of devices.
  FillSolidRect(dc, 3, 1, 10, 13, RGB(0, 0, 0));
  // Image i starts at x = 16 * i, which is the first term in the lines below: the disk, image 2,
  // starts at 32.
  FillSolidRect(dc, 4, 2, 8, 11, RGB(255, 255, 255));
  FillSolidRect(dc, 16 + 1, 4, 14, 9, RGB(0, 0, 0));
  FillSolidRect(dc, 16 + 2, 5, 12, 7, RGB(255, 224, 64));
  FillSolidRect(dc, 16 + 1, 2, 6, 2, RGB(0, 0, 0));
  FillSolidRect(dc, 32 + 2, 1, 12, 13, RGB(0, 0, 128));
  FillSolidRect(dc, 32 + 4, 2, 8, 5, RGB(255, 255, 255));
  FillSolidRect(dc, 32 + 5, 9, 6, 4, RGB(128, 128, 128));
  FillSolidRect(dc, 48 + 5, 1, 6, 8, RGB(255, 255, 0));
  FillSolidRect(dc, 48 + 4, 2, 8, 6, RGB(255, 255, 0));
  FillSolidRect(dc, 48 + 6, 10, 4, 3, RGB(64, 64, 64));
  FillSolidRect(dc, 64 + 1, 2, 5, 5, RGB(0, 128, 0));
  FillSolidRect(dc, 64 + 10, 8, 5, 5, RGB(0, 128, 0));
  FillSolidRect(dc, 64 + 5, 4, 6, 1, RGB(0, 0, 0));
  FillSolidRect(dc, 64 + 10, 4, 1, 5, RGB(0, 0, 0));
  // The bitmap has to leave the context before it is handed to a toolbar, since a bitmap can be
  // selected into only one context at a time.
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

// A window with a flat toolbar of images (a separator, a checked, a disabled
// and a hot button) and a flat list toolbar with texts and a drop-down button.
HWND ToolbarWindow() {
  HWND w = CreateWindowEx(0, "Gallery", "Toolbars", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 60, 60, 320, 110,
                          nullptr, nullptr, nullptr, nullptr);
  HWND images = Add(w, TOOLBARCLASSNAME, nullptr, TBSTYLE_FLAT | TBSTYLE_TOOLTIPS, 0, 0, 0, 0, 70);
  // Tells the toolbar the size of the button structure, which it must know before any buttons are
  // added.
  SendMessage(images, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  TBADDBITMAP add;
  add.nID = reinterpret_cast<UINT_PTR>(ToolbarImages());
  // The count of 5 matches the strip: 80 pixels in images of 16.
  SendMessage(images, TB_ADDBITMAP, 5, reinterpret_cast<LPARAM>(&add));
  TBBUTTON buttons[7];
  const int bitmaps[7] = {0, 1, 2, 0, 3, 4, 4};
  const BYTE styles[7] = {TBSTYLE_BUTTON, TBSTYLE_BUTTON, TBSTYLE_BUTTON, TBSTYLE_SEP,
                          TBSTYLE_CHECK,  TBSTYLE_BUTTON, TBSTYLE_BUTTON};
  // One state for each look: the third button is disabled by lacking TBSTATE_ENABLED, the fifth is
  // checked and the last is pressed. The 0 before the checked one belongs to the separator.
  const BYTE states[7] = {TBSTATE_ENABLED, TBSTATE_ENABLED, 0, 0, TBSTATE_ENABLED | TBSTATE_CHECKED,
                          TBSTATE_ENABLED, TBSTATE_ENABLED | TBSTATE_PRESSED};
  for (int i = 0; i < 7; ++i) {
    buttons[i].iBitmap = bitmaps[i];
    // Command ids follow the array index, so the separator leaves a gap: 500, 501, 502, 504, 505,
    // 506.
    buttons[i].idCommand = styles[i] == TBSTYLE_SEP ? 0 : 500 + i;
    buttons[i].fsStyle = styles[i];
    buttons[i].fsState = states[i];
  }
  SendMessage(images, TB_ADDBUTTONS, 7, reinterpret_cast<LPARAM>(buttons));
  SendMessage(images, TB_AUTOSIZE, 0, 0);
  // Takes a button index, not a command id: the second button is drawn as if the mouse were over
  // it.
  SendMessage(images, TB_SETHOTITEM, 1, 0);

  RECT first;
  // Read after TB_AUTOSIZE, as the toolbar was created with no size; its height then places the
  // second one 4 pixels below.
  GetWindowRect(images, &first);
  // CCS_NOPARENTALIGN keeps this toolbar where it is put instead of moving it to the top, over the
  // first one.
  HWND texts = Add(w, TOOLBARCLASSNAME, nullptr, TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NOPARENTALIGN, 0,
                   first.bottom - first.top + 4, 300, 30, 71);
  // Without this style a TBSTYLE_DROPDOWN button shows no separate arrow.
  SendMessage(texts, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
  add.nID = reinterpret_cast<UINT_PTR>(ToolbarImages());
  SendMessage(texts, TB_ADDBITMAP, 5, reinterpret_cast<LPARAM>(&add));
  // Each text ends in a null and the list in a second one, which the literal itself supplies. The
  // texts get the indices 0 to 2 that iString uses below.
  SendMessage(texts, TB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Scan\0Devices\0Save\0"));
  TBBUTTON named[3];
  const BYTE namedStyles[3] = {TBSTYLE_AUTOSIZE, TBSTYLE_AUTOSIZE | TBSTYLE_DROPDOWN, TBSTYLE_AUTOSIZE};
  const int namedImages[3] = {3, 4, 2};
  for (int i = 0; i < 3; ++i) {
    named[i].iBitmap = namedImages[i];
    named[i].idCommand = 600 + i;
    named[i].fsStyle = namedStyles[i];
    named[i].fsState = i == 2 ? 0 : TBSTATE_ENABLED;
    named[i].iString = i;
  }
  SendMessage(texts, TB_ADDBUTTONS, 3, reinterpret_cast<LPARAM>(named));
  SendMessage(texts, TB_AUTOSIZE, 0, 0);
  return w;
}

}  // namespace

// Builds the main window with its menu and controls, then takes the pictures one after the other.
// Returns 2 without a directory argument and 1 if the Qt host does not start.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s output-directory\n", argv[0]);
    return 2;
  }
  g_dir = argv[1];
  // The host, the painters and the control classes come before the first window, which needs all
  // three.
  if (!StartQtHost(argc, argv)) return 1;
  InstallDefaultPainters();
  RegisterStandardControls();
  WNDCLASS wc;
  wc.lpfnWndProc = GalleryProc;
  wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
  wc.lpszClassName = "Gallery";
  RegisterClass(&wc);

  HMENU bar = CreateMenu();
  g_popup = CreatePopupMenu();
  HMENU recent = CreatePopupMenu();
  AppendMenu(recent, MF_STRING, 201, "&1 Lobby.ksp");
  AppendMenu(g_popup, MF_STRING, 100, "&New\tCtrl+N");
  AppendMenu(g_popup, MF_STRING, 101, "&Open...\tCtrl+O");
  AppendMenu(g_popup, MF_STRING | MF_GRAYED, 102, "&Save\tCtrl+S");
  AppendMenu(g_popup, MF_SEPARATOR, 0, nullptr);
  AppendMenu(g_popup, MF_STRING | MF_CHECKED, 103, "&Toolbar");
  AppendMenu(g_popup, MF_STRING, 104, "Status &Bar");
  // A range of one item, so that Status Bar gets the radio mark while Toolbar above shows the
  // ordinary tick.
  CheckMenuRadioItem(g_popup, 104, 104, 104, MF_BYCOMMAND);
  // With MF_POPUP the id argument carries the submenu's handle.
  AppendMenu(g_popup, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "Recent &Files");
  AppendMenu(g_popup, MF_SEPARATOR, 0, nullptr);
  AppendMenu(g_popup, MF_STRING, 105, "E&xit");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(g_popup), "&File");
  AppendMenu(bar, MF_STRING, 300, "&Edit");
  AppendMenu(bar, MF_STRING | MF_GRAYED, 301, "&View");
  AppendMenu(bar, MF_STRING, 302, "&Help");

  HWND w =
      CreateWindowEx(0, "Gallery", "Standard controls", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                     40, 40, 520, 420, nullptr, nullptr, nullptr, nullptr);
  SetMenu(w, bar);

  Add(w, WC_BUTTON, "Choices", BS_GROUPBOX, 10, 8, 150, 150, -1);
  HWND check = Add(w, WC_BUTTON, "&Check box", BS_AUTOCHECKBOX | WS_TABSTOP, 20, 28, 120, 18, 10);
  SendMessage(check, BM_SETCHECK, BST_CHECKED, 0);
  HWND three = Add(w, WC_BUTTON, "Three state", BS_AUTO3STATE, 20, 50, 120, 18, 11);
  SendMessage(three, BM_SETCHECK, BST_INDETERMINATE, 0);
  // WS_GROUP makes this the first of the radio group; Radio two joins it by following without that
  // style.
  HWND r1 = Add(w, WC_BUTTON, "&Radio one", BS_AUTORADIOBUTTON | WS_GROUP, 20, 72, 120, 18, 12);
  Add(w, WC_BUTTON, "Radio two", BS_AUTORADIOBUTTON, 20, 94, 120, 18, 13);
  SendMessage(r1, BM_SETCHECK, BST_CHECKED, 0);
  Add(w, WC_BUTTON, "Disabled", BS_AUTOCHECKBOX | WS_DISABLED, 20, 116, 120, 18, 14);

  Add(w, WC_BUTTON, "OK", BS_DEFPUSHBUTTON, 10, 168, 75, 23, 1);
  Add(w, WC_BUTTON, "Cancel", BS_PUSHBUTTON, 90, 168, 75, 23, 2);
  Add(w, WC_BUTTON, "Apply", BS_PUSHBUTTON | WS_DISABLED, 10, 196, 75, 23, 3);
  // Has no text of its own: GalleryProc draws it when the button asks its parent.
  Add(w, WC_BUTTON, "", BS_OWNERDRAW, 90, 196, 75, 23, 4);

  Add(w, WC_STATIC, "&Name:", SS_LEFT, 175, 12, 60, 16, -1);
  HWND name =
      Add(w, WC_EDIT, "Panel 1 lobby", ES_AUTOHSCROLL | WS_TABSTOP, 240, 10, 150, 21, 20, WS_EX_CLIENTEDGE);
  // Selects characters 6 to 12, "1 lobby", so that the picture shows selected text.
  SendMessage(name, EM_SETSEL, 6, 13);
  Add(w, WC_STATIC, "Address:", SS_LEFT, 175, 40, 60, 16, -1);
  Add(w, WC_EDIT, "", ES_NUMBER, 240, 38, 70, 21, 21, WS_EX_CLIENTEDGE);
  // UDS_AUTOBUDDY attaches to the control created just before, so this must directly follow the
  // number field. UDS_SETBUDDYINT then writes the position into that field, which shows 17.
  HWND spin = Add(w, UPDOWN_CLASS, "", UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 0, 0,
                  16, 21, 22);
  SendMessage(spin, UDM_SETRANGE32, 2, 239);
  SendMessage(spin, UDM_SETPOS32, 0, 17);
  Add(w, WC_EDIT, "Read only", ES_READONLY, 320, 38, 70, 21, 23, WS_EX_CLIENTEDGE);
  Add(w, WC_EDIT, "First line\r\nSecond line\r\nThird line", ES_MULTILINE | WS_VSCROLL, 175, 66, 215, 60, 24,
      WS_EX_CLIENTEDGE);

  HWND list =
      Add(w, WC_LISTBOX, "", LBS_NOTIFY | LBS_SORT | WS_VSCROLL, 400, 10, 100, 116, 30, WS_EX_CLIENTEDGE);
  for (const char* t :
       {"Dimmer 4", "Bridge", "Touch panel", "IR device", "Dimmer 1", "Keypad", "Relay", "Sensor", "Clock"})
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  // The list sorts its entries, so index 2 is "Dimmer 1", after "Bridge" and "Clock", and not the
  // third one added.
  SendMessage(list, LB_SETCURSEL, 2, 0);

  // The height of 120 includes the dropped list, not just the closed box.
  HWND combo = Add(w, WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_VSCROLL, 175, 136, 120, 120, 40);
  for (const char* t : {"COM1", "COM2", "COM3"})
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  SendMessage(combo, CB_SETCURSEL, 1, 0);
  HWND drop = Add(w, WC_COMBOBOX, "", CBS_DROPDOWN | WS_VSCROLL, 305, 136, 120, 120, 41);
  for (const char* t : {"9600", "19200", "115200"})
    SendMessage(drop, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  SendMessage(drop, CB_SETCURSEL, 2, 0);

  Add(w, WC_STATIC, "", SS_ETCHEDHORZ, 175, 168, 325, 2, -1);
  Add(w, WC_STATIC, "Progress:", SS_LEFT, 175, 178, 60, 16, -1);
  HWND progress = Add(w, PROGRESS_CLASS, "", 0, 240, 176, 260, 18, 50);
  SendMessage(progress, PBM_SETPOS, 60, 0);
  HWND smooth = Add(w, PROGRESS_CLASS, "", PBS_SMOOTH, 240, 200, 260, 18, 51);
  SendMessage(smooth, PBM_SETPOS, 35, 0);
  HWND hbar = Add(w, WC_SCROLLBAR, "", SBS_HORZ, 175, 226, 325, 17, 60);
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  si.nMax = 99;
  // With a page of 20 and a maximum of 99 the furthest position is 99 - 20 + 1 = 80. The same
  // values serve the vertical bar below.
  si.nPage = 20;
  si.nPos = 30;
  SendMessage(hbar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
  HWND vbar = Add(w, WC_SCROLLBAR, "", SBS_VERT, 480, 250, 17, 90, 61);
  SendMessage(vbar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));

  Add(w, WC_STATIC, "A static text that wraps onto a second line inside its rectangle.", SS_LEFT, 10, 228,
      155, 40, -1);
  Add(w, WC_STATIC, "", SS_BLACKFRAME, 10, 274, 155, 40, -1);
  // Lies 2 pixels inside the black frame on every side: 10 + 2, 274 + 2, 155 - 4, 40 - 4.
  Add(w, WC_STATIC, "Centred", SS_CENTER | SS_CENTERIMAGE, 12, 276, 151, 36, -1);
  HWND simple = Add(w, WC_COMBOBOX, "", CBS_SIMPLE, 10, 318, 155, 56, 42);
  for (const char* t : {"Simple one", "Simple two"})
    SendMessage(simple, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  SendMessage(simple, CB_SETCURSEL, 0, 0);
  Add(w, WC_STATIC, "", SS_ETCHEDFRAME, 175, 250, 295, 60, -1);
  Add(w, WC_STATIC, "Inside an etched frame", SS_LEFT, 185, 260, 200, 16, -1);

  HWND tip =
      CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, "", WS_POPUP, 0, 0, 0, 0, w, nullptr, nullptr, nullptr);
  TOOLINFO ti;
  // A tracking tooltip is shown by message and not by the mouse resting on a tool, so it can be
  // pictured at once. The tool is added and the position set before it is activated.
  ti.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  ti.hwnd = w;
  ti.uId = 1;
  char text[] = "Opens the project's settings";
  ti.lpszText = text;
  SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  SendMessage(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(100, 100));
  SendMessage(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));

  Save(w, "controls.png");
  Save(tip, "tooltip.png");
  HWND toolbars = ToolbarWindow();
  Save(toolbars, "toolbar.png");
  DestroyWindow(toolbars);

  // The pop-up menu, pictured from inside its loop.
  SetTimer(w, 1, 1, [](HWND owner, UINT, UINT_PTR id, DWORD) {
    // Runs inside TrackPopupMenu below, which does not return while the menu is open, so the timer
    // must be set before that call. It is stopped first, so that the menu is saved once.
    KillTimer(owner, id);
    if (HWND popup = GetOpenMenuWindow()) Save(popup, "menu.png");
    // Ends the menu's loop, which lets main go on.
    EndMenu();
  });
  // Posted, not sent, so that the keys wait in the queue until the menu's loop reads them and
  // moves its highlight.
  PostMessage(w, WM_KEYDOWN, VK_DOWN, 0);
  PostMessage(w, WM_KEYDOWN, VK_DOWN, 0);
  TrackPopupMenu(g_popup, TPM_RETURNCMD, 100, 100, 0, w, nullptr);

  // The dropped list of the combo box.
  SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
  Save(w, "combo-closed-owner.png");
  RECT cr;
  GetWindowRect(combo, &cr);
  // A dropped list is a window of its own under the desktop, not a child of the combo box, so it
  // is looked for by class among the top-level windows. The visibility check passes over lists
  // that are not dropped.
  for (HWND t = GetWindow(GetDesktopWindow(), GW_CHILD); t; t = GetWindow(t, GW_HWNDNEXT)) {
    char cls[32] = {};
    GetClassName(t, cls, sizeof cls);
    if (std::string(cls) == "ComboLBox" && IsWindowVisible(t)) Save(t, "combo-list.png");
  }
  // The list is closed again before its owner is destroyed, and the host stops only after the last
  // window is gone.
  SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
  DestroyWindow(w);
  StopQtHost();
  return 0;
}
