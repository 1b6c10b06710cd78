// A small program hosting a tree view and two tab controls the way the
// project bar will: a device tree with lines, buttons, images, state images,
// a bold item, the selection and an open label edit, and tabs above and
// below their pages (the lower row too long, with its scroll arrows) and
// beside one.
//   tree_host shot DIR    draws them and writes tree.png and tabs.png into DIR
//   tree_host input FILE  under an X display, expands, selects, edits labels
//                         and switches tabs with real mouse and key events
//                         (XTest), checks the results and writes the picture
// Exit codes: 0 passed, 1 failed, 77 skipped (no X display or no XTest).

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "platform/controls/Controls.h"
#include "platform/gdi/ImageList.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"
#include "tests/support/HostSupport.h"

namespace {

constexpr int kTreeId = 101, kTopTabsId = 102, kBottomTabsId = 103, kSideTabsId = 104;

HWND g_tree = nullptr;
int g_rclicks = 0;
HTREEITEM g_rclickMarked = nullptr;  // the item shown as meant while NM_RCLICK was heard
HTREEITEM g_rclickCaret = nullptr;
int g_tabChanges = 0;

LRESULT HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    auto* h = reinterpret_cast<NMHDR*>(lParam);
    if (h->hwndFrom == g_tree && h->code == NM_RCLICK) {
      ++g_rclicks;
      g_rclickMarked = reinterpret_cast<HTREEITEM>(SendMessage(g_tree, TVM_GETNEXTITEM, TVGN_DROPHILITE, 0));
      g_rclickCaret = reinterpret_cast<HTREEITEM>(SendMessage(g_tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
      return 1;
    }
    if (h->code == TVN_ENDLABELEDIT) return TRUE;  // every new name is taken
    if (h->code == TCN_SELCHANGE) ++g_tabChanges;
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// 16 x 16 pictures drawn here: a network (folder), a device, a device when selected.
HIMAGELIST MakeImages() {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP strip = CreateCompatibleBitmap(screen, 48, 16);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, strip);
  const COLORREF mask = RGB(255, 0, 255);
  FillSolidRect(dc, 0, 0, 48, 16, mask);
  // Folder.
  FillSolidRect(dc, 1, 3, 6, 2, RGB(128, 128, 0));
  FillSolidRect(dc, 1, 5, 14, 9, RGB(128, 128, 0));
  FillSolidRect(dc, 2, 6, 12, 7, RGB(255, 224, 96));
  // Device: a box with a lamp.
  FillSolidRect(dc, 16 + 2, 2, 12, 12, RGB(0, 0, 128));
  FillSolidRect(dc, 16 + 3, 3, 10, 10, RGB(96, 128, 224));
  FillSolidRect(dc, 16 + 6, 6, 4, 4, RGB(255, 255, 255));
  // Selected device: the lamp lit.
  FillSolidRect(dc, 32 + 2, 2, 12, 12, RGB(0, 0, 128));
  FillSolidRect(dc, 32 + 3, 3, 10, 10, RGB(96, 128, 224));
  FillSolidRect(dc, 32 + 6, 6, 4, 4, RGB(255, 240, 0));
  SelectObject(dc, old);
  DeleteDC(dc);
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 3, 1);
  ImageList_AddMasked(list, strip, mask);
  DeleteObject(strip);
  return list;
}

// State images 1 (empty box) and 2 (ticked box); 0 is never shown.
HIMAGELIST MakeStateImages() {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP strip = CreateCompatibleBitmap(screen, 39, 13);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, strip);
  const COLORREF mask = RGB(255, 0, 255);
  FillSolidRect(dc, 0, 0, 39, 13, mask);
  for (int i = 1; i <= 2; ++i) {
    const int x = 13 * i;
    FillSolidRect(dc, x + 1, 1, 11, 11, RGB(64, 64, 64));
    FillSolidRect(dc, x + 2, 2, 9, 9, RGB(255, 255, 255));
    if (i == 2)
      for (int k = 0; k < 5; ++k) {
        FillSolidRect(dc, x + 3 + k, 5 + (k < 2 ? k : 4 - k + 1), 1, 2, RGB(0, 0, 0));
      }
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  HIMAGELIST list = ImageList_Create(13, 13, ILC_COLOR24 | ILC_MASK, 3, 1);
  ImageList_AddMasked(list, strip, mask);
  DeleteObject(strip);
  return list;
}

struct Host {
  HWND frame = nullptr;
  HWND tree = nullptr;
  HWND topTabs = nullptr;
  HWND bottomTabs = nullptr;
  HWND sideTabs = nullptr;
  HIMAGELIST images = nullptr;
  HIMAGELIST stateImages = nullptr;
  HTREEITEM lobby{}, dimmer1{}, dimmer2{}, relay{}, office{}, panel{}, stage{};

  HTREEITEM Add(const char* text, HTREEITEM parent, int image, int selected, UINT state = 0) {
    TVINSERTSTRUCT is;
    is.hParent = parent;
    is.hInsertAfter = TVI_LAST;
    is.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE;
    is.item.pszText = const_cast<char*>(text);
    is.item.iImage = image;
    is.item.iSelectedImage = selected;
    is.item.state = state;
    is.item.stateMask = TVIS_BOLD | TVIS_STATEIMAGEMASK;
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&is)));
  }
  void AddTab(HWND tabs, int index, const char* text, int image) {
    TCITEM item;
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = const_cast<char*>(text);
    item.iImage = image;
    SendMessage(tabs, TCM_INSERTITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  }

  bool Make() {
    WNDCLASS wc;
    wc.lpfnWndProc = HostProc;
    wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
    wc.lpszClassName = "TreeHostFrame";
    RegisterClass(&wc);
    frame = CreateWindowEx(WS_EX_APPWINDOW, "TreeHostFrame", "Tree", WS_POPUP | WS_VISIBLE, 40, 40, 540, 300, nullptr,
                           nullptr, nullptr, nullptr);
    if (!frame) return false;
    tree = CreateWindowEx(WS_EX_CLIENTEDGE, WC_TREEVIEW, "",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                              TVS_EDITLABELS | TVS_SHOWSELALWAYS,
                          8, 8, 200, 284, frame, reinterpret_cast<HMENU>(kTreeId), nullptr, nullptr);
    g_tree = tree;
    images = MakeImages();
    stateImages = MakeStateImages();
    SendMessage(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
    SendMessage(tree, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(stateImages));
    lobby = Add("Lobby", TVI_ROOT, 0, 0, TVIS_BOLD);
    dimmer1 = Add("Dimmer 1", lobby, 1, 2, INDEXTOSTATEIMAGEMASK(2));
    dimmer2 = Add("Dimmer 2", lobby, 1, 2, INDEXTOSTATEIMAGEMASK(1));
    relay = Add("Relay", dimmer2, 1, 2);
    office = Add("Office", TVI_ROOT, 0, 0);
    panel = Add("Touch panel", office, 1, 2);
    Add("Keypad", office, 1, 2);
    stage = Add("Stage", TVI_ROOT, 0, 0);
    for (int i = 1; i <= 3; ++i) Add(("Scene " + std::to_string(i)).c_str(), stage, 1, 2);

    topTabs = CreateWindowEx(0, WC_TABCONTROL, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | TCS_FOCUSONBUTTONDOWN, 216, 8,
                             246, 136, frame, reinterpret_cast<HMENU>(kTopTabsId), nullptr, nullptr);
    bottomTabs = CreateWindowEx(0, WC_TABCONTROL, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | TCS_BOTTOM, 216, 152, 246,
                                140, frame, reinterpret_cast<HMENU>(kBottomTabsId), nullptr, nullptr);
    SendMessage(topTabs, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
    AddTab(topTabs, 0, "Files", 0);
    AddTab(topTabs, 1, "Devices", 1);
    AddTab(topTabs, 2, "Log", -1);
    AddTab(bottomTabs, 0, "Files", -1);
    AddTab(bottomTabs, 1, "Scenes", -1);
    AddTab(bottomTabs, 2, "Channels", -1);
    AddTab(bottomTabs, 3, "Presets", -1);
    AddTab(bottomTabs, 4, "Schedules", -1);  // more than fit: the row scrolls
    SendMessage(bottomTabs, TCM_SETCURSEL, 1, 0);
    sideTabs = CreateWindowEx(0, WC_TABCONTROL, "", WS_CHILD | WS_VISIBLE | TCS_VERTICAL | TCS_RIGHT, 470, 8, 62, 284,
                              frame, reinterpret_cast<HMENU>(kSideTabsId), nullptr, nullptr);
    SendMessage(sideTabs, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
    AddTab(sideTabs, 0, "Devices", 1);
    AddTab(sideTabs, 1, "Files", -1);
    AddTab(sideTabs, 2, "Log", -1);
    return tree && topTabs && bottomTabs && sideTabs;
  }
  ~Host() {
    if (frame) DestroyWindow(frame);
    if (images) ImageList_Destroy(images);
    if (stateImages) ImageList_Destroy(stateImages);
  }
  RECT ItemRect(HTREEITEM item, bool textOnly) const {
    RECT r{};
    std::memcpy(static_cast<void*>(&r), &item, sizeof(void*));
    SendMessage(tree, TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(&r));
    return r;
  }
  POINT Screen(HWND hwnd, POINT p) const {
    ClientToScreen(hwnd, &p);
    return p;
  }
  POINT Label(HTREEITEM item) const {
    RECT r = ItemRect(item, true);
    return Screen(tree, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  POINT Button(HTREEITEM item) const {
    RECT r = ItemRect(item, true);
    RECT row = ItemRect(item, false);
    const int indent = static_cast<int>(SendMessage(tree, TVM_GETINDENT, 0, 0));
    // Left of the images and the state image: one indent left of where the item's column starts.
    int stateW = 0, imageW = 0, cy = 0;
    ImageList_GetIconSize(stateImages, &stateW, &cy);
    ImageList_GetIconSize(images, &imageW, &cy);
    TVITEM it;
    it.mask = TVIF_STATE;
    it.hItem = item;
    it.stateMask = TVIS_STATEIMAGEMASK;
    SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
    const int column = r.left - imageW - 1 - ((it.state & TVIS_STATEIMAGEMASK) ? stateW : 0);
    return Screen(tree, POINT{column - indent / 2, (row.top + row.bottom) / 2});
  }
  HTREEITEM Caret() const {
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  }
  bool Expanded(HTREEITEM item) const {
    return SendMessage(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_EXPANDED) != 0;
  }
  std::string Text(HTREEITEM item) const {
    char buffer[64] = {};
    TVITEM it;
    it.mask = TVIF_TEXT;
    it.hItem = item;
    it.pszText = buffer;
    it.cchTextMax = sizeof buffer;
    SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
    return buffer;
  }
};

// The tree with Lobby and Dimmer 2 open, Dimmer 2 selected, and a label edit open on Office.
int Shot(const char* dir) {
  Host host;
  if (!host.Make()) return 1;
  SendMessage(host.tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(host.lobby));
  SendMessage(host.tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(host.dimmer2));
  SendMessage(host.tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(host.stage));
  SetFocus(host.tree);
  SendMessage(host.tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(host.dimmer2));
  HWND edit = reinterpret_cast<HWND>(SendMessage(host.tree, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(host.office)));
  if (!edit) return 1;
  SetWindowText(edit, "Back office");
  SendMessage(edit, EM_SETSEL, 0, -1);
  const std::string treePath = std::string(dir) + "/tree.png";
  if (!SaveWindowShot(host.frame, treePath.c_str())) return 1;
  SendMessage(host.tree, TVM_ENDEDITLABELNOW, TRUE, 0);
  // The tabs: the top ones focused (a focus frame on "Devices"), the bottom ones with "Scenes" selected.
  SendMessage(host.topTabs, TCM_SETCURSEL, 1, 0);
  SetFocus(host.topTabs);
  const std::string tabsPath = std::string(dir) + "/tabs.png";
  return SaveWindowShot(host.frame, tabsPath.c_str()) ? 0 : 1;
}

constexpr unsigned long kDown = 0xFF54, kUp = 0xFF52, kRight = 0xFF53, kLeft = 0xFF51, kReturn = 0xFF0D,
                        kEscape = 0xFF1B, kBackSpace = 0xFF08;

int Input(const char* path) {
  CXTestInput x;
  if (!x.Load()) {
    std::fprintf(stderr, "no X display with the test extension: skipped\n");
    return 77;
  }
  Host host;
  if (!host.Make()) return 1;
  PumpMessagesFor(300);
  int failures = 0;
  auto check = [&](const std::function<bool()>& ok, const char* what) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!ok() && std::chrono::steady_clock::now() < end) PumpMessagesFor(20);
    if (!ok()) {
      std::fprintf(stderr, "FAILED: %s\n", what);
      ++failures;
    }
  };
  // The mouse: the button opens a branch, a click on a label selects it.
  x.Tap(host.Button(host.lobby));
  check([&] { return host.Expanded(host.lobby); }, "a click on Lobby's button expands it");
  check([&] { return host.Caret() == nullptr; }, "the button does not select");
  x.Tap(host.Label(host.dimmer2));
  check([&] { return host.Caret() == host.dimmer2; }, "a click on Dimmer 2 selects it");
  check([&] { return GetFocus() == host.tree; }, "the click gives the tree the focus");
  // The keyboard: Right opens, Right again goes in, Left goes out, Left closes.
  x.Key(kRight);
  check([&] { return host.Expanded(host.dimmer2); }, "Right expands Dimmer 2");
  x.Key(kRight);
  check([&] { return host.Caret() == host.relay; }, "Right again moves to the child");
  x.Key(kLeft);
  check([&] { return host.Caret() == host.dimmer2; }, "Left moves back to the parent");
  x.Key(kLeft);
  check([&] { return !host.Expanded(host.dimmer2); }, "Left collapses Dimmer 2");
  x.Key(kDown);
  check([&] { return host.Caret() == host.office; }, "Down moves to Office");
  x.Key(kBackSpace);
  check([&] { return host.Caret() == host.office; }, "Backspace on a root item stays");
  x.Key(kUp);
  x.Key(kUp);
  check([&] { return host.Caret() == host.dimmer1; }, "Up twice reaches Dimmer 1");
  // Double click on a label toggles the branch.
  POINT stage = host.Label(host.stage);
  x.DoubleTap(stage);
  check([&] { return host.Expanded(host.stage); }, "a double click opens Stage");
  check([&] { return host.Caret() == host.stage; }, "and selects it");
  // The right button marks the item for its menu without moving the selection.
  x.Tap(host.Label(host.panel), 3);
  check([&] { return g_rclicks == 0; }, "Touch panel is hidden: nothing to click yet");
  x.Tap(host.Button(host.office));
  check([&] { return host.Expanded(host.office); }, "Office opens");
  x.Tap(host.Label(host.panel), 3);
  check([&] { return g_rclicks >= 1 && g_rclickMarked == host.panel; }, "NM_RCLICK comes while the item is marked");
  check([&] { return g_rclickCaret == host.stage && host.Caret() == host.stage; }, "the selection stays");
  check([&] { return SendMessage(host.tree, TVM_GETNEXTITEM, TVGN_DROPHILITE, 0) == 0; }, "the mark goes afterwards");
  // A second click on the selected label opens the label edit; Enter keeps the new text.
  x.Tap(host.Label(host.stage));
  PumpMessagesFor(700);
  check([&] { return SendMessage(host.tree, TVM_GETEDITCONTROL, 0, 0) != 0; }, "a click on the selected label opens it");
  x.Key(0xFF57);  // End
  x.Type(" left");
  x.Key(kReturn);
  check([&] { return host.Text(host.stage) == "Stage left"; }, "Enter commits the typed text");
  check([&] { return SendMessage(host.tree, TVM_GETEDITCONTROL, 0, 0) == 0; }, "the edit closes");
  check([&] { return GetFocus() == host.tree; }, "the tree has the focus back");
  // Escape throws the typing away.
  x.Tap(host.Label(host.stage));
  PumpMessagesFor(700);
  check([&] { return SendMessage(host.tree, TVM_GETEDITCONTROL, 0, 0) != 0; }, "the label opens again");
  x.Type("xyz");
  x.Key(kEscape);
  check([&] { return host.Text(host.stage) == "Stage left"; }, "Escape keeps the old text");
  check([&] { return SendMessage(host.tree, TVM_GETEDITCONTROL, 0, 0) == 0; }, "and closes the edit");
  // Tabs: a click switches, the arrow keys move on.
  RECT tab{};
  SendMessage(host.topTabs, TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&tab));
  x.Tap(host.Screen(host.topTabs, POINT{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2}));
  check([&] { return SendMessage(host.topTabs, TCM_GETCURSEL, 0, 0) == 2; }, "a click selects the Log tab");
  check([&] { return GetFocus() == host.topTabs; }, "and focuses the tabs");
  x.Key(kLeft);
  check([&] { return SendMessage(host.topTabs, TCM_GETCURSEL, 0, 0) == 1; }, "Left selects Devices");
  check([&] { return g_tabChanges == 2; }, "each change is announced once");
  if (!SaveWindowShot(host.frame, path)) ++failures;
  return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s shot DIR | input FILE.png\n", argv[0]);
    return 2;
  }
  int one = 1;
  if (!StartQtHost(one, argv)) return std::strcmp(argv[1], "input") == 0 ? 77 : 1;
  InstallDefaultPainters();
  RegisterStandardControls();
  const int code = std::strcmp(argv[1], "shot") == 0 ? Shot(argv[2]) : Input(argv[2]);
  StopQtHost();
  return code;
}
