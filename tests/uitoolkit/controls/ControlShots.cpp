// Pictures of the toolkit's list with a sorted column, the shortcut sheet on
// both pages and the same sheet made larger. Written as PNG files into the
// folder named on the command line, so that a person can look at them and the
// offscreen and Xvfb sets can be compared.
#include <QGuiApplication>
#include <QImage>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/controls/Controls.h"
#include "platform/controls/ToolbarCustomize.h"
#include "platform/gdi/ImageList.h"
#include "platform/gdi/SystemTables.h"
#include "platform/framework/Dialog.h"
#include "platform/gdi/Surface.h"
#include "platform/qt/QtHost.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"
#include "platform/window/WindowHost.h"
#include "uitoolkit/controls/AccelPropertySheet.h"
#include "uitoolkit/controls/ControlResources.h"
#include "uitoolkit/controls/ListCtrl.h"
#include "uitoolkit/controls/ShortcutTable.h"
#include "uitoolkit/core/GlobalData.h"

namespace {

// Shoot raises this when a picture can't be written and the run goes on, so one bad file doesn't
// cost the rest. main turns a count above zero into exit code 1.
int g_failures = 0;
// main sets this before the first picture; Shoot builds each path from it as folder, slash, name
// and ".png".
std::string g_out;

// Handling one message can post others or invalidate more windows, so the cycle of host events,
// queued messages and painting runs four times. That is a fixed number of rounds, not a wait until
// nothing is left.
void Settle() {
  for (int round = 0; round < 4; ++round) {
    if (GetWindowHost()) GetWindowHost()->ProcessEvents(0);
    MSG m;
    // WM_QUIT is taken off the queue but not dispatched, so a quit request ends here and doesn't
    // stop the pictures.
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
      if (m.message != WM_QUIT) DispatchMessage(&m);
    RedrawWindow(nullptr, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
}

// Under X without a window manager the keyboard can go back to the screen's
// root when a window of the picture before goes, after the next window was
// shown: the program is told it lost the focus and draws its windows
// inactive. A person would click the window; here the display is asked to
// give it the focus, and the picture waits until the window is the active one.
void ActivateForPicture(HWND hwnd) {
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
  // hwnd may be a child, while activation belongs to the top-level window, so the comparison uses
  // the root.
  const HWND root = GetAncestor(hwnd, GA_ROOT);
  const auto active = [root] {
    return QGuiApplication::applicationState() == Qt::ApplicationActive && GetActiveWindow() == root;
  };
  Settle();
  // A bound only a stuck display reaches: the picture is then taken as it is, and differs.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The request is repeated in each round because the news of the lost focus can arrive after an
  // earlier request.
  while (!active() && std::chrono::steady_clock::now() < end) {
    if (QWidget* widget = WidgetOfWindow(root)) {
      widget->raise();
      widget->activateWindow();
    }
    if (GetWindowHost()) GetWindowHost()->ProcessEvents(50);
    Settle();
  }
}

// The picture is cut out of the screen's image, not drawn by the window itself, so the window has
// to be visible and painted by then. The second Settle matters on the offscreen platform, where
// ActivateForPicture returns without pumping anything.
void Shoot(HWND hwnd, const char* name) {
  ActivateForPicture(hwnd);
  Settle();
  RECT r;
  GetWindowRect(hwnd, &r);
  HDC screen = GetDC(nullptr);
  // copy takes a width and a height, not the far corner: a window from 20,20 to 480,280 gives 460
  // by 260 pixels. The result is a copy of its own, so the screen DC can be released before
  // saving.
  const QImage picture = DcImage(screen)->copy(r.left, r.top, r.right - r.left, r.bottom - r.top);
  ReleaseDC(nullptr, screen);
  const std::string path = g_out + "/" + name + ".png";
  if (!picture.save(QString::fromStdString(path), "PNG")) {
    std::fprintf(stderr, "could not write %s\n", path.c_str());
    ++g_failures;
  }
}

// A list that sorts its rows by the text of the column clicked.
class SortingList : public CKTListCtrl {
 public:
  // The comparison is by text, which orders "03" before "12" only because the box numbers are
  // padded to two digits; "9" would come after "12".
  BOOL SortList(int column, BOOL ascending) override {
    struct Key {
      SortingList* list;
      int column;
      BOOL ascending;
    } key{this, column, ascending};
    // SortItemsEx hands the callback row indices, not item data, so the texts can be fetched with
    // GetItemText. key lives on this stack frame, which is enough because the sort finishes before
    // the call returns.
    return SortItemsEx(
        [](LPARAM a, LPARAM b, LPARAM data) -> int {
          auto* k = reinterpret_cast<Key*>(data);
          const int c = k->list->GetItemText(static_cast<int>(a), k->column)
                            .Compare(k->list->GetItemText(static_cast<int>(b), k->column));
          return k->ascending ? c : -c;
        },
        reinterpret_cast<DWORD_PTR>(&key));
  }
};

void ListShot() {
  CWnd frame;
  frame.CreateEx(0, AfxWndClassName(), "List", WS_POPUP | WS_VISIBLE, 20, 20, 460, 260, nullptr, nullptr);
  SortingList list;
  list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 460, 260), &frame, 1);
  list.SubclassHeader(FALSE);
  list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  const int widths[] = {150, 90, 200};
  const LPCTSTR headings[] = {"Device", "Box", "Description"};
  list.AddColumns(3, widths, headings);
  const char* rows[][3] = {{"Touch panel", "12", "Lobby, west wall"}, {"Dimmer rack", "03", "Plant room"},
                           {"IR device", "41", "Meeting room 2"},     {"Bridge", "07", "Riser, level 1"},
                           {"Touch panel", "19", "Board room"},        {"Dimmer rack", "05", "Plant room"}};
  for (int i = 0; i < 6; ++i) {
    list.InsertItem(i, rows[i][0]);
    list.SetItemText(i, 1, rows[i][1]);
    list.SetItemText(i, 2, rows[i][2]);
  }
  list.GetFlatHeader().ShowSortArrow(TRUE);
  // A click on "Box" twice: sorted descending, arrow down.
  for (int click = 0; click < 2; ++click) {
    // The click is imitated by sending the list the notification its header would send; iItem 1 is
    // the "Box" column, counted from zero.
    NMHEADER nm;
    nm.hdr.hwndFrom = list.GetFlatHeader().m_hWnd;
    nm.hdr.code = HDN_ITEMCLICK;
    nm.iItem = 1;
    list.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
  }
  // The selection is made by position after sorting. With "Box" descending the rows run 41, 19,
  // 12, 07, 05, 03, so index 2 is the touch panel in the lobby.
  list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  Shoot(frame.m_hWnd, "list-sorted-column");
  frame.DestroyWindow();
}

constexpr UINT kMenu = 9501, kAccel = 9502;

// The commands differ on purpose in what they carry: 40001 has its key in the menu text and the
// accelerator table, 40002 only in the table, 40011 has two keys (F5 and Alt+F5), and 40013 has
// neither a key nor a string.
void AddDemoResources() {
  MenuTemplate menu;
  menu.items = {
      MenuPopup("&File", {MenuCommand(40001, "&Open...\tCtrl+O"), MenuCommand(40002, "&Save"), MenuSeparator(),
                          MenuCommand(40003, "E&xit")}),
      MenuPopup("&Device", {MenuCommand(40011, "&Search Network"), MenuCommand(40012, "&Read Settings"),
                            MenuCommand(40013, "&Write Settings")}),
  };
  AddMenuResource(MAKEINTRESOURCE(kMenu), menu);
  AddAcceleratorResource(MAKEINTRESOURCE(kAccel), {{FVIRTKEY | FCONTROL, 'O', 40001}, {FVIRTKEY | FCONTROL, 'S', 40002},
                                                   {FVIRTKEY, (VK_F1 + 4), 40011}, {FVIRTKEY | FALT, (VK_F1 + 4), 40011}});
  AddStringResources({{40001, "Opens a project\nOpen"},
                      {40002, "Saves the project\nSave"},
                      {40003, "Quits the program\nExit"},
                      {40011, "Searches the network for devices\nSearch"},
                      {40012, "Reads the selected device's settings\nRead"}});
}

void SheetShots() {
  AddDemoResources();
  class Frame : public CFrameWnd {
    // The framework's frame class deletes itself at this point, which would be wrong for an object
    // on the stack.
    void PostNcDestroy() override {}  // a local object
  } frame;
  frame.CreateEx(0, AfxWndClassName(), "Frame", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr);
  CKTShortcutTable table;
  table.SetSaveOnDestroy(FALSE);
  table.Initialize(&frame, kMenu, static_cast<WORD>(kAccel), "Keyboard shortcuts of the main window", "Demo");
  int step = 0;
  // ShowShortcutSheet blocks until the sheet closes, so the work is done from this hook, one step
  // per idle call, and it must be installed first. It holds step by reference, so the previous
  // hook has to be back before this function returns.
  ModalIdleHook previous = SetModalIdleHook([&](CWnd* dialog) {
    auto* sheet = static_cast<CKTAccelPropertySheet*>(dialog);
    switch (step++) {
      case 0:
        ::SetWindowPos(dialog->m_hWnd, nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        Shoot(dialog->m_hWnd, "shortcut-sheet-assignments");
        sheet->SetActivePage(1);
        break;
      case 1: {
        HWND page = sheet->GetPage2().m_hWnd;
        // LB_SETCURSEL doesn't notify the parent, so the LBN_SELCHANGE that a real click would
        // cause is sent by hand after it.
        HWND commands = ::GetDlgItem(page, IDC_KT_COMMANDS);
        ::SendMessage(commands, LB_SETCURSEL, 5, 0);
        ::SendMessage(page, WM_COMMAND, MAKEWPARAM(IDC_KT_COMMANDS, LBN_SELCHANGE), reinterpret_cast<LPARAM>(commands));
        HWND edit = ::GetDlgItem(page, IDC_KT_KEYEDIT);
        // The keys go directly to the key field's PreTranslateMessage, modifiers first, to enter
        // Ctrl+Shift+R without using the real keyboard.
        for (WPARAM vk : {static_cast<WPARAM>(VK_CONTROL), static_cast<WPARAM>(VK_SHIFT), static_cast<WPARAM>('R')}) {
          MSG m{};
          m.hwnd = edit;
          m.message = WM_KEYDOWN;
          m.wParam = vk;
          sheet->GetPage2().GetKeyEdit().PreTranslateMessage(&m);
        }
        Shoot(dialog->m_hWnd, "shortcut-sheet-configure");
        RECT r;
        dialog->GetWindowRect(&r);
        ::SetWindowPos(dialog->m_hWnd, nullptr, 0, 0, r.right - r.left + 160, r.bottom - r.top + 90,
                       SWP_NOMOVE | SWP_NOZORDER);
        Shoot(dialog->m_hWnd, "shortcut-sheet-resized");
        // The first page is chosen here but pictured in the next step, at the size just set.
        sheet->SetActivePage(0);
        break;
      }
      case 2:
        Shoot(dialog->m_hWnd, "shortcut-sheet-resized-assignments");
        dialog->SendMessage(WM_COMMAND, IDCANCEL);
        break;
      // Should the sheet still be open after the last step, each further idle call asks it to
      // cancel again.
      default:
        dialog->SendMessage(WM_COMMAND, IDCANCEL);
        break;
    }
  });
  table.ShowShortcutSheet(&frame);
  SetModalIdleHook(std::move(previous));
  frame.DestroyWindow();
}

// The toolbar's customise dialog over a bar with six offered buttons, four of them on it.
const char* const kButtonNames[] = {"New Project", "Open Project", "Save Project", "Search Network", "Read Settings",
                                    "Write Settings"};

// The customise dialog learns which buttons exist by asking for index 0, 1, 2 and so on until the
// answer is FALSE. Indices 0 to 5 give commands 100 to 105; index 6 ends the list and also keeps
// kButtonNames from being read past its end.
LRESULT CustomizeParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    auto* nm = reinterpret_cast<NMTOOLBAR*>(lParam);
    switch (nm->hdr.code) {
      case TBN_GETBUTTONINFO:
        if (nm->iItem < 0 || nm->iItem >= 6) return FALSE;
        nm->tbButton.idCommand = 100 + nm->iItem;
        nm->tbButton.iBitmap = nm->iItem;
        nm->tbButton.fsState = TBSTATE_ENABLED;
        nm->tbButton.fsStyle = TBSTYLE_BUTTON;
        // The text is cut to the buffer size the caller gives in cchText, including the closing
        // zero.
        std::snprintf(nm->pszText, static_cast<size_t>(nm->cchText), "%s", kButtonNames[nm->iItem]);
        return TRUE;
      // TRUE permits the insertion or removal; with FALSE the button could not be moved.
      case TBN_QUERYINSERT:
      case TBN_QUERYDELETE:
        return TRUE;
      default:
        return 0;
    }
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// The images are added in index order, matching the iBitmap values used by CustomizeParentProc and
// CustomizeShot. The caller owns the returned list and must destroy it.
HIMAGELIST ButtonImages() {
  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR24, 6, 0);
  const COLORREF colours[] = {RGB(255, 255, 255), RGB(230, 190, 60), RGB(40, 80, 200),
                              RGB(30, 150, 60),   RGB(200, 60, 40),  RGB(120, 60, 160)};
  HDC screen = GetDC(nullptr);
  for (COLORREF colour : colours) {
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    FillSolidRect(dc, 0, 0, 16, 16, GetSysColor(COLOR_BTNFACE));
    // A black square of 12 pixels under a coloured one of 10, offset by one, leaves a one-pixel
    // outline.
    FillSolidRect(dc, 2, 2, 12, 12, RGB(0, 0, 0));
    FillSolidRect(dc, 3, 3, 10, 10, colour);
    // The bitmap has to leave the DC before it is added to the list and deleted. ImageList_Add
    // copies the pixels, so deleting it afterwards is fine.
    SelectObject(dc, old);
    DeleteDC(dc);
    ImageList_Add(images, bitmap, nullptr);
    DeleteObject(bitmap);
  }
  ReleaseDC(nullptr, screen);
  return images;
}

void CustomizeShot() {
  WNDCLASS wc;
  wc.lpfnWndProc = CustomizeParentProc;
  wc.lpszClassName = "ShotToolbarHost";
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  RegisterClass(&wc);
  HWND host = CreateWindowEx(0, "ShotToolbarHost", "Toolbar", WS_POPUP | WS_VISIBLE, 20, 20, 600, 360, nullptr, nullptr,
                             nullptr, nullptr);
  HWND toolbar = CreateWindowEx(0, TOOLBARCLASSNAME, "", WS_CHILD | WS_VISIBLE | CCS_ADJUSTABLE | TBSTYLE_FLAT, 0, 0,
                                600, 30, host, reinterpret_cast<HMENU>(static_cast<INT_PTR>(59392)), nullptr, nullptr);
  // A toolbar does not own its image list: it goes with the window below.
  HIMAGELIST images = ButtonImages();
  SendMessage(toolbar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
  TBBUTTON buttons[5];
  // Here -1 stands for a separator. Buttons 2 and 5 are left out, so "Save Project" and "Write
  // Settings" remain to be offered. The ids must follow the same 100 plus index rule as
  // CustomizeParentProc: entry 3 becomes command 103.
  const int on[] = {0, 1, -1, 3, 4};
  for (int i = 0; i < 5; ++i) {
    buttons[i].idCommand = on[i] < 0 ? 0 : 100 + on[i];
    buttons[i].iBitmap = on[i] < 0 ? 0 : on[i];
    buttons[i].fsState = TBSTATE_ENABLED;
    buttons[i].fsStyle = on[i] < 0 ? TBSTYLE_SEP : TBSTYLE_BUTTON;
  }
  SendMessage(toolbar, TB_ADDBUTTONS, 5, reinterpret_cast<LPARAM>(buttons));
  // TB_CUSTOMIZE doesn't return until its dialog closes, so the hook is set beforehand; it takes
  // the picture and then closes the dialog.
  SetToolbarCustomizeIdleHook([](HWND dialog) {
    HWND current = GetDlgItem(dialog, IDC_TBCUST_CURRENT);
    SendMessage(current, LB_SETCURSEL, 1, 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_TBCUST_CURRENT, LBN_SELCHANGE), reinterpret_cast<LPARAM>(current));
    SetWindowPos(dialog, nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Shoot(dialog, "toolbar-customize");
    SendMessage(dialog, WM_CLOSE, 0, 0);
  });
  SendMessage(toolbar, TB_CUSTOMIZE, 0, 0);
  SetToolbarCustomizeIdleHook(nullptr);
  // The window goes first, because its toolbar still refers to the images.
  DestroyWindow(host);
  ImageList_Destroy(images);
}

}  // namespace

// The exit code is 2 for a missing folder argument, 1 if the host doesn't start or a picture
// wasn't saved, and 0 otherwise.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 2;
  }
  g_out = argv[1];
  if (!StartQtHost(argc, argv)) return 1;
  RegisterStandardControls();
  // A profile of its own, so that no stored placement changes the pictures.
  const std::string profile = g_out + "/profile";
  RegSetStoreFolder(profile.c_str());
  CProfile app;
  app.SetRegistryKey("Orvelion");
  app.SetProfileName("Kestrune");
  AfxSetProfile(&app);
  KTGlobalData();
  ListShot();
  SheetShots();
  CustomizeShot();
  // app is local to main, so the pointer to it is withdrawn before it goes out of scope.
  AfxSetProfile(nullptr);
  StopQtHost();
  return g_failures ? 1 : 0;
}
