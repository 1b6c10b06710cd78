// A frame with a menu, keyboard shortcuts and the toolkit's shortcut manager,
// for the test that drives it with real input under Xvfb.
//
//     shortcut_host PROFILE-FOLDER
//
// F2 opens the shortcut sheet; "Count" (Tools menu) prints "command count"
// and the menu item's text; Ctrl+Q closes the frame, which stores the
// shortcuts. While the sheet waits for input the host prints where its
// controls are ("control NAME left top right bottom", screen coordinates)
// whenever the page changes, then "end".
#include <cstdio>
#include <string>

#include "platform/controls/Controls.h"
#include "platform/controls/Menu.h"
#include "platform/framework/FrameWnd.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/qt/QtHost.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"
#include "uitoolkit/controls/AccelPropertySheet.h"
#include "uitoolkit/controls/ControlResources.h"
#include "uitoolkit/controls/ShortcutTable.h"
#include "uitoolkit/core/GlobalData.h"

namespace {

constexpr UINT kMenu = 9601, kAccel = 9602;
constexpr UINT kOpen = 40001, kExit = 40003, kShortcuts = 40020, kCount = 40021;

// Flushes after each line, because output to a pipe is buffered and a program waiting for the line
// would otherwise not see it in time.
void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Prints nothing for a null handle, so a control that does not exist is simply absent from the
// report.
void SayRect(const char* name, HWND hwnd) {
  if (!hwnd) return;
  RECT r;
  GetWindowRect(hwnd, &r);
  char line[128];
  std::snprintf(line, sizeof line, "control %s %ld %ld %ld %ld", name, static_cast<long>(r.left),
                static_cast<long>(r.top), static_cast<long>(r.right), static_cast<long>(r.bottom));
  Say(line);
}

class HostFrame : public CFrameWnd {
 public:
  CKTShortcutTable m_table;
  // Index of the page reported last; -1 matches no page, so the next report is certain to be
  // printed.
  int m_lastPage = -1;
  CKTAccelPropertySheet* m_sheet = nullptr;

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    switch (LOWORD(wParam)) {
      case kShortcuts: {
        // Forgets the page reported for an earlier sheet. Without this, a sheet reopened on that
        // same page would print no positions.
        m_lastPage = -1;
        // Runs the sheet modally and returns after it closes. Meanwhile the idle messages sent to
        // this frame drive ReportSheet.
        const BOOL ok = m_table.ShowShortcutSheet(this);
        Say(ok ? "sheet closed ok" : "sheet closed cancel");
        return TRUE;
      }
      case kCount: {
        // Positions count from zero, so 1 is the Tools popup. Its texts are refreshed before the
        // item is read, so that the output reflects the current shortcuts.
        HMENU tools = GetSubMenu(::GetMenu(m_hWnd), 1);
        m_table.UpdateMenuShortcutTexts(tools);
        char text[128] = {};
        GetMenuString(tools, kCount, text, 128, MF_BYCOMMAND);
        // A tab separates the label from the key in a menu text. It is spelled out to stay visible
        // in the output: "&Count\tF5" would print as "menu &Count TAB F5".
        std::string shown(text);
        const size_t tab = shown.find('\t');
        if (tab != std::string::npos) shown.replace(tab, 1, " TAB ");
        Say("command count");
        Say("menu " + shown);
        return TRUE;
      }
      case kExit:
        DestroyWindow();
        return TRUE;
      default:
        return CFrameWnd::OnCommand(wParam, lParam);
    }
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // A modal dialog sends this message to its owner whenever its queue runs empty, with its own
    // window in lParam. By then the page has been built, so the positions can be read.
    if (message == WM_ENTERIDLE) ReportSheet(reinterpret_cast<HWND>(lParam));
    // This is the last message a window receives; it ends the loop in main. Posting comes before
    // the base class call, during which the frame can delete itself.
    if (message == WM_NCDESTROY) PostQuitMessage(0);
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }

  void ReportSheet(HWND dialog) {
    auto* sheet = DynamicDowncast<CKTAccelPropertySheet>(CWnd::FromHandlePermanent(dialog));
    // Idle messages arrive again and again, and menus send them too. Windows that are not the
    // shortcut sheet fail the cast, and a page already reported is skipped.
    if (!sheet || sheet->GetActiveIndex() == m_lastPage) return;
    m_lastPage = sheet->GetActiveIndex();
    Say("page " + std::to_string(m_lastPage));
    SayRect("ok", ::GetDlgItem(dialog, IDOK));
    SayRect("cancel", ::GetDlgItem(dialog, IDCANCEL));
    if (m_lastPage == 1) {
      HWND page = sheet->GetPage2().m_hWnd;
      SayRect("commands", ::GetDlgItem(page, IDC_KT_COMMANDS));
      SayRect("keyedit", ::GetDlgItem(page, IDC_KT_KEYEDIT));
      SayRect("assign", ::GetDlgItem(page, IDC_KT_ASSIGN));
      SayRect("resetall", ::GetDlgItem(page, IDC_KT_RESETALL));
    }
    Say("end");
  }
};

void AddHostResources() {
  MenuTemplate menu;
  menu.items = {
      MenuPopup("&File", {MenuCommand(kOpen, "&Open...\tCtrl+O"), MenuSeparator(), MenuCommand(kExit, "E&xit")}),
      MenuPopup("&Tools", {MenuCommand(kShortcuts, "&Keyboard Shortcuts..."), MenuCommand(kCount, "&Count")}),
  };
  AddMenuResource(MAKEINTRESOURCE(kMenu), menu);
  AddAcceleratorResource(MAKEINTRESOURCE(kAccel), {{FVIRTKEY | FCONTROL, 'O', static_cast<WORD>(kOpen)},
                                                   {FVIRTKEY | FCONTROL, 'Q', static_cast<WORD>(kExit)},
                                                   {FVIRTKEY, (VK_F1 + 1), static_cast<WORD>(kShortcuts)}});
  // The part before the line break is the description of the command, the part after it the short
  // tip.
  AddStringResources({{kCount, "Counts one more\nCount"}, {kShortcuts, "Edits the keyboard shortcuts\nShortcuts"}});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s profile-folder\n", argv[0]);
    return 2;
  }
  if (!StartQtHost(argc, argv)) return 1;
  RegisterStandardControls();
  RegSetStoreFolder(argv[1]);
  CProfile profile;
  profile.SetRegistryKey("Orvelion");
  profile.SetProfileName("Kestrune");
  // The framework is handed a pointer to a local object, which is why it is cleared again before
  // main returns.
  AfxSetProfile(&profile);
  KTGlobalData();
  AddHostResources();
  // The frame deletes itself when its window goes, and its shortcut table stores what was changed.
  auto* frame = new HostFrame;
  if (!frame->CreateEx(0, AfxWndClassName(), "Shortcut Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 420, 260,
                       nullptr, nullptr))
    return 1;
  // Copied because the frame object is gone once its window is destroyed; the loop below must not
  // reach through the frame pointer to find out.
  HWND frameWindow = frame->m_hWnd;
  ::SetMenu(frameWindow, LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(kMenu)));
  frame->m_table.Initialize(frame, kMenu, static_cast<WORD>(kAccel), "Shortcut Host", "Host");
  Say("ready");
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    // The frame sees each message first, so that shortcuts can consume it; what it consumes is not
    // dispatched. Once the window is gone, the first test skips that call and the remaining
    // messages are dispatched plainly.
    if (!::IsWindow(frameWindow) || !CWnd::WalkPreTranslateTree(frameWindow, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  // Printed after the loop, when the frame and its table are gone and the shortcuts have been
  // written.
  Say("stored");
  AfxSetProfile(nullptr);
  StopQtHost();
  return 0;
}
