// Pictures of the whole main window as the program shows it after its start:
// written as PNG files into the folder named on the command line, so that a
// person can look at them and the offscreen and Xvfb sets can be compared.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/KestruneApp.h"
#include "app/dialogs/SplashWnd.h"
#include "platform/gdi/Surface.h"
#include "platform/qt/QtHost.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "platform/window/Window.h"
#include "tests/support/ScriptedMessageBox.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/menus/MenuWndHook.h"

namespace {

int g_failures = 0;

void Settle() {
  for (int i = 0; i < 5; ++i) {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
      if (m.message != WM_QUIT) DispatchMessage(&m);
  }
}

void Shot(HWND hwnd, const std::string& path) {
  Settle();
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  Settle();
  if (!SaveWindowPng(hwnd, path.c_str())) {
    std::fprintf(stderr, "could not write %s\n", path.c_str());
    ++g_failures;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTPUT-FOLDER PROFILE-FOLDER\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1];
  int one = 1;
  if (!StartQtHost(one, argv)) return 77;
  KTGlobalData();
  InstallMenuWindowHooks();
  RegSetStoreFolder(argv[2]);
  // No server is reached and no box interrupts: the lite server link.
  setenv("KESTRUNE_SERVER", (std::string(argv[2]) + "/no-server.sock").c_str(), 1);
  // The start registers the project type there, never in the user's home.
  setenv("XDG_DATA_HOME", (std::string(argv[2]) + "/share").c_str(), 1);
  {
    CProfile profile;
    profile.SetRegistryKey("Orvelion");
    profile.SetProfileName("Kestrune");
    profile.WriteProfileInt("Options", "Connection", kConnectionServerLite);
    profile.WriteProfileString("Options", "LogFilePath", argv[2]);
  }
  CSplashWnd::SetEnabled(false);
  int code = 0;
  {
    // The sender's word that no server listens is answered at once.
    ScriptedMessageBox boxes;
    CKestruneApp app;
    if (!app.InitInstance()) return 1;
    CSplashWnd::SetEnabled(false);
    if (CSplashWnd* splash = CSplashWnd::Current()) splash->DestroyWindow();
    CMainFrame* frame = app.GetMainFrame();
    frame->StopTimer();
    ::MoveWindow(frame->m_hWnd, 0, 0, 900, 600, TRUE);
    frame->RecalcLayout();
    // The first tick makes the progress control; a transfer at 42.5% shows in it.
    ::SendMessage(frame->m_hWnd, WM_TIMER, kMainFrameTimerId, 0);
    app.GetDocument()->SetProgress(425);
    app.GetDocument()->ShowProgress();
    frame->GetStatusBar()->SetPaneText(1, "Ready");
    Shot(frame->m_hWnd, out + "/mainframe.png");
    // Narrower: the bars wrap and the progress control follows its pane.
    ::MoveWindow(frame->m_hWnd, 0, 0, 560, 480, TRUE);
    frame->RecalcLayout();
    Shot(frame->m_hWnd, out + "/mainframe-narrow.png");
    code = g_failures;
    app.GetDocument()->CDocument::SetModifiedFlag(FALSE);
    frame->DestroyWindow();
    Settle();
    app.ExitInstance();
  }
  RegSetStoreFolder(nullptr);
  StopQtHost();
  return code;
}
