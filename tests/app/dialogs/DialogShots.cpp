// Pictures of the application's dialogs and of the pickers other dialogs
// share, written as PNG files into the folder named on the command line so
// that a person can look at them and the offscreen and Xvfb sets can be
// compared.
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <string>

#include "app/dialogs/AboutDlg.h"
#include "app/dialogs/DeviceSelectCombo.h"
#include "app/dialogs/DirDialog.h"
#include "app/dialogs/HotKeyHost.h"
#include "app/dialogs/ListSearchDlg.h"
#include "app/dialogs/OptSh.h"
#include "app/dialogs/SplashWnd.h"
#include "app/dialogs/TPNew.h"
#include "app/dialogs/TPUserButtonPropSh.h"
#include "app/dialogs/VersionInfo.h"
#include "platform/controls/Controls.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/StandardDialogs.h"
#include "platform/gdi/Surface.h"
#include "platform/qt/QtHost.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "platform/window/Window.h"

namespace {

// Set once in main, before the first picture; Shot puts a slash and the file name after it.
std::string g_out;
// Counts pictures that could not be written and windows that did not appear as expected. The run
// goes on after a failure, so one bad dialog does not cost the other pictures, and main turns a
// count above zero into exit code 1.
int g_failures = 0;

// Empties the message queue so that posted work is done before a picture is taken. WM_QUIT is
// taken out but not dispatched.
void Settle() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
    if (m.message != WM_QUIT) DispatchMessage(&m);
}

void Shot(HWND hwnd, const char* name) {
  Settle();
  // RDW_UPDATENOW paints before the call returns, so the picture does not depend on a later
  // WM_PAINT; the other flags bring in the background, the frame and the child controls.
  RedrawWindow(hwnd, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  const std::string path = g_out + "/" + name;
  if (!SaveWindowPng(hwnd, path.c_str())) {
    std::fprintf(stderr, "could not write %s\n", path.c_str());
    ++g_failures;
  }
}

// Finds the open list of a combo box by walking the desktop's children, since a dropped list is
// not a child of its dialog. Hidden lists of other combos are passed over, and the result is null
// when none is showing.
HWND DroppedList() {
  for (HWND t = GetWindow(GetDesktopWindow(), GW_CHILD); t; t = GetWindow(t, GW_HWNDNEXT)) {
    char cls[32] = {};
    GetClassName(t, cls, sizeof cls);
    if (std::string(cls) == "ComboLBox" && IsWindowVisible(t)) return t;
  }
  return nullptr;
}

// The device, board and box controls as the dialogs that name a device lay them out.
constexpr int kDeviceCombo = 1005;
constexpr int kBoardCombo = 1006;
constexpr int kBoxEdit = 1007;
constexpr int kBoxSpin = 1008;

class PickerDialog : public CDialog {
 public:
  explicit PickerDialog(const DialogTemplate* t) : CDialog(t, nullptr) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // The helper is a local and is gone before the picture is taken, so the picture shows only
    // what it left in the controls.
    CDeviceSelectCombo picker;
    picker.FillDeviceTypes(::GetDlgItem(m_hWnd, kDeviceCombo), 243, true, false);
    picker.FillBoards(::GetDlgItem(m_hWnd, kBoardCombo), 2);
    // 70000 is more than 16 bits can hold (65535).
    picker.SetBoxSpin(::GetDlgItem(m_hWnd, kBoxSpin), 70000);
    return TRUE;
  }
};

DialogTemplate PickerTemplate() {
  DialogTemplate t;
  t.caption = "Device";
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  t.cx = 196;
  t.cy = 86;
  // The order matters for the spin control: UDS_AUTOBUDDY pairs it with the window just before it,
  // so it has to follow the box edit directly.
  t.items = {
      {"Static", -1, "&Device", SS_LEFT, 0, 7, 9, 66, 8},
      {"ComboBox", kDeviceCombo, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 76, 7, 113, 160},
      {"Static", -1, "&Accessory Module", SS_LEFT, 0, 7, 27, 66, 8},
      {"ComboBox", kBoardCombo, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 76, 25, 60, 80},
      {"Static", -1, "&Box", SS_LEFT, 0, 7, 45, 66, 8},
      {"Edit", kBoxEdit, "", ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP, 0, 76, 43, 50, 12},
      {UPDOWN_CLASS, kBoxSpin, "",
       UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_NOTHOUSANDS | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 0, 0, 0, 10, 12},
      {"Button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 85, 65, 50, 14},
      {"Button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 0, 139, 65, 50, 14},
  };
  // Added in one place for all rows; without it the controls would be created hidden and missing
  // from the picture.
  for (DialogItemTemplate& item : t.items) item.style |= WS_VISIBLE;
  return t;
}

// DoModal does not return until the dialog closes, so the work is done by a hook that runs inside
// the modal loop. The other modal dialogs in this program are photographed the same way.
void Pickers() {
  static const DialogTemplate t = PickerTemplate();
  PickerDialog dialog(&t);
  SetModalIdleHook([](CWnd* d) {
    // Cleared first so that the hook acts once and is not still set when the next dialog opens.
    SetModalIdleHook(nullptr);
    Shot(d->m_hWnd, "pickers.png");
    HWND combo = ::GetDlgItem(d->m_hWnd, kDeviceCombo);
    ::SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    if (HWND list = DroppedList()) {
      Shot(list, "pickers-device-list.png");
    } else {
      std::fprintf(stderr, "no dropped list\n");
      ++g_failures;
    }
    ::SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
    // Ends DoModal; nobody is there to close the dialog by hand.
    d->SendMessage(WM_COMMAND, IDCANCEL, 0);
  });
  dialog.DoModal();
}

// Refuses the folder named "Projects", as an owner may.
class LogFolderDialog : public CDirDialog {
 public:
  bool SelChanged(const char* path, CString* statusText) override {
    const CString p = path;
    // The nine characters include the slash, so "/x/Projects" is refused while "/x/MyProjects",
    // which ends in "yProjects", is not.
    if (p.Right(9) == "/Projects") {
      *statusText = "The packet log cannot go into the projects folder.";
      return false;
    }
    *statusText = p;
    return true;
  }
};

// Selects an entry as a click would. LB_SETCURSEL sends no notification of its own, so
// LBN_SELCHANGE is sent by hand; without it the dialog would not learn of the new selection. The
// entry has to match in full, including the brackets around folder names.
void SelectEntry(CWnd* d, const char* entry) {
  HWND list = ::GetDlgItem(d->m_hWnd, IDC_FILE_LIST);
  LRESULT i =
      ::SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(entry));
  ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
  d->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FILE_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

// The folder picker on a tree of the same name in both runs.
void FolderPicker(const std::string& tree) {
  ::mkdir(tree.c_str(), 0755);
  // The results are not looked at, so folders left by an earlier run are simply used again.
  for (const char* name : {"Logs", "Projects", "Reports"}) ::mkdir((tree + "/" + name).c_str(), 0755);
  InstallStandardCommonDialogs();
  {
    CDirDialog plain;
    // This start folder ends in a slash and the one for the second dialog does not.
    plain.m_strSelDir = (tree + "/").c_str();
    SetModalIdleHook([](CWnd* d) {
      SetModalIdleHook(nullptr);
      SelectEntry(d, "[Logs]");
      Shot(d->m_hWnd, "folder-picker.png");
      d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    plain.DoBrowse(nullptr);
  }
  LogFolderDialog status;
  status.m_strSelDir = tree.c_str();
  status.m_strWindowTitle = "Packet Log Folder";
  status.m_strTitle = "Choose the folder the packet log is written to:";
  status.m_bStatus = true;
  SetModalIdleHook([](CWnd* d) {
    SetModalIdleHook(nullptr);
    SelectEntry(d, "[Projects]");
    Shot(d->m_hWnd, "folder-picker-refused.png");
    d->SendMessage(WM_COMMAND, IDCANCEL, 0);
  });
  status.DoBrowse(nullptr);
}

// The About box of a fixed version, so the pictures do not change with the build.
void About() {
  AddVersionResource(1, 1, 0, 67);
  RegisterAboutResources();
  CAboutDlg about;
  SetModalIdleHook([](CWnd* d) {
    SetModalIdleHook(nullptr);
    Shot(d->m_hWnd, "about.png");
    d->SendMessage(WM_COMMAND, IDOK, 0);
  });
  about.DoModal();
}

// Every page of the options sheet, with the developer pages shown and a few
// values that are not the defaults.
class NoHost : public IOptionsHost {
 public:
  void ApplyTransferSettings() override {}
  // Reports success without opening a port, so the sheet needs no hardware.
  bool SetSerialPort(int, int) override { return true; }
  void ApplyPacketLog(bool, const CString&) override {}
  void InvalidateMainWindow() override {}
};

// Fills a scratch profile, loads the options from it and photographs each page. The values have to
// be written before Load, and the store folder has to be set before they are written.
void Options(const std::string& scratch) {
  const std::string folder = scratch + "-profile";  // beside the pickers' tree, not in it
  ::mkdir(folder.c_str(), 0755);
  // Sends the writes below to the scratch folder instead of the store in use until now.
  RegSetStoreFolder(folder.c_str());
  // Static because its address is handed to AfxSetProfile and used beyond this function's own
  // statements, until the pointer is cleared at the end.
  static CProfile profile;
  profile.SetRegistryKey("Orvelion");
  profile.SetProfileName("Kestrune");
  AfxSetProfile(&profile);
  profile.WriteProfileInt("Options", "TBA", 0x12);
  profile.WriteProfileInt("Options", "Connection", 2);
  profile.WriteProfileInt("Options", "SerialPort", 3);
  profile.WriteProfileInt("Options", "Baud", 115200);
  profile.WriteProfileInt("Options", "LogToFile", 1);
  profile.WriteProfileString("Options", "LogFilePath", "/var/log/kestrune");
  // Packs two numbers into one setting: 6 in the high word and 0x74 in the low word, which makes
  // 0x60074.
  profile.WriteProfileInt("Hotkeys", "DMXChanAssignment", (6 << 16) | 0x74);
  RegisterHotKeyStrings();
  RegisterOptionsResources();
  static CMainWindowHotKeyHost hotKeyHost;
  COptKRN::SetHotKeyHost(&hotKeyHost);
  static COptKRN options;
  options.Load();
  static NoHost host;
  SetModalIdleHook([](CWnd* d) {
    SetModalIdleHook(nullptr);
    // The hook is given a plain CWnd, so the type is checked before the page calls. If it is
    // something else, the window is still cancelled, or DoModal would not return.
    auto* sheet = dynamic_cast<CPropertySheet*>(d);
    if (!sheet) {
      std::fprintf(stderr, "the options sheet is not a sheet\n");
      ++g_failures;
      d->SendMessage(WM_COMMAND, IDCANCEL, 0);
      return;
    }
    // The position in this list is the page index, so a page that is added or moved needs the same
    // change here, or pictures get the wrong names.
    const char* names[] = {"options-general.png",  "options-timing.png",   "options-requester.png",
                           "options-connection.png", "options-ir.png",     "options-tooltips.png",
                           "options-yorn.png",     "options-shortcut-keys.png"};
    // A wrong count is recorded as a failure, but the pages that exist are still photographed, up
    // to the eight that have names.
    if (sheet->GetPageCount() != 8) {
      std::fprintf(stderr, "the options sheet has %d pages\n", sheet->GetPageCount());
      ++g_failures;
    }
    for (int i = 0; i < sheet->GetPageCount() && i < 8; ++i) {
      sheet->SetActivePage(i);
      Shot(d->m_hWnd, names[i]);
    }
    d->SendMessage(WM_COMMAND, IDCANCEL, 0);
  });
  ShowOptionsSheet(options, &host);
  // Takes back the three global settings so that the dialogs after this one do not run with the
  // host, profile and store folder of the options sheet.
  COptKRN::SetHotKeyHost(nullptr);
  AfxSetProfile(nullptr);
  RegSetStoreFolder(nullptr);
}

// The device search as the Add-device command shows it, and with the device
// fixed and the options relabelled as the format command shows it.
void ListSearch() {
  RegisterListSearchResources();
  // The flags are bits. 8 hides the first option; 2 | 1 | 16 makes 19, which disables the device
  // controls, gives the first option its other label and hides the sign-on check box.
  const struct {
    int flags;
    const char* name;
  } cases[] = {{8, "list-search.png"}, {2 | 1 | 16, "list-search-fixed.png"}};
  for (const auto& c : cases) {
    CListSearchDlg dialog;
    dialog.SetDevice(207, 3);
    dialog.SetFlags(c.flags);
    const char* name = c.name;
    SetModalIdleHook([name](CWnd* d) {
      SetModalIdleHook(nullptr);
      Shot(d->m_hWnd, name);
      d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    dialog.DoModal();
  }
}

// The user-button editor on a new button (the Varnet2 default) and on a
// Varnet1 button shown in decimal.
void UserButtons() {
  RegisterUserButtonResources();
  CTPUserButton fresh;
  CTPUserButton v1;
  // The bytes from 0x10 to 0x60 all differ, so a swapped field can be seen in the picture. In
  // decimal they are 16, 32, 48, 64, 80 and 96.
  const BYTE packet[8] = {0x5C, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0};
  v1.GetTask()->SetPacket(packet);
  for (CTPUserButton* button : {&fresh, &v1}) {
    CTPUserButtonPropSh sheet(button, nullptr);
    const bool decimal = button == &v1;
    SetModalIdleHook([&sheet, decimal](CWnd* d) {
      SetModalIdleHook(nullptr);
      // BM_CLICK makes the button notify its parent, which setting the check mark alone would not
      // do. The control belongs to the action page, so it is looked up there and not on the sheet.
      if (decimal) ::SendMessage(::GetDlgItem(sheet.m_action.m_hWnd, IDC_USER_BUTTON_HEX), BM_CLICK, 0, 0);
      Shot(d->m_hWnd, decimal ? "user-button-decimal.png" : "user-button.png");
      d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    sheet.DoModal();
  }
}

// The splash window is not modal, so it needs no hook: it is shown, photographed and destroyed in
// turn.
void Splash() {
  RegisterSplashResources();
  // Comes before ShowAtStartup, which is expected to leave a window in Current; a null there
  // counts as a failure.
  CSplashWnd::SetEnabled(true);
  CSplashWnd::ShowAtStartup(nullptr);
  if (CSplashWnd* splash = CSplashWnd::Current()) {
    Shot(splash->m_hWnd, "splash.png");
    splash->DestroyWindow();
  } else {
    std::fprintf(stderr, "no splash\n");
    ++g_failures;
  }
}

// The New dialog with a touch panel selected.
void NewItem() {
  RegisterNewItemResources();
  CTPNew dialog;
  dialog.SetDevice(207, 2);
  SetModalIdleHook([](CWnd* d) {
    SetModalIdleHook(nullptr);
    Shot(d->m_hWnd, "new.png");
    d->SendMessage(WM_COMMAND, IDCANCEL, 0);
  });
  dialog.DoModal();
}

}  // namespace

// Exit code 2 means missing arguments, 1 that the Qt host did not start or a picture failed, and 0
// that all went well.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s output-folder scratch-folder\n", argv[0]);
    return 2;
  }
  g_out = argv[1];
  if (!StartQtHost(argc, argv)) return 1;
  InstallDefaultPainters();
  // Has to come before the first dialog, because the templates name their controls by class.
  RegisterStandardControls();
  Pickers();
  FolderPicker(argv[2]);
  About();
  Options(argv[2]);
  ListSearch();
  UserButtons();
  Splash();
  NewItem();
  StopQtHost();
  return g_failures == 0 ? 0 : 1;
}
