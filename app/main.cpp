// Kestrune: the commissioning and flash-file loading tool for Varnet networks.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "app/KestruneApp.h"
#include "platform/framework/MessageBoxDialog.h"
#include "platform/qt/QtCommonDialogs.h"
#include "platform/qt/QtHost.h"
#include "platform/window/Window.h"
#include "uitoolkit/menus/MenuWndHook.h"

namespace {

// SIGTERM and SIGINT close the main window as the Exit command does, so the
// layout and the recent files are saved and a changed project is asked about.
void WatchQuitSignals(sigset_t signals, DWORD uiThread) {
  std::thread([signals, uiThread] {
    for (;;) {
      int which = 0;
      if (sigwait(&signals, &which) != 0) return;
      if (!::PostThreadMessage(uiThread, WM_KESTRUNE_QUIT, 0, 0)) std::_Exit(128 + which);
    }
  }).detach();
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("Kestrune %s\n", ProgramVersionText().c_str());
      return 0;
    }
  }
  // A file that reaches the size limit of the process (ulimit -f) fails its
  // write with EFBIG, told as any write error, instead of ending the program.
  signal(SIGXFSZ, SIG_IGN);
  // Blocked before any thread starts, so that only the watcher takes them.
  sigset_t quitSignals;
  sigemptyset(&quitSignals);
  sigaddset(&quitSignals, SIGTERM);
  sigaddset(&quitSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &quitSignals, nullptr);
  // The font configuration is read while the rest starts.
  StartFontWarmUp();
  WatchQuitSignals(quitSignals, GetCurrentThreadId());

  // The one application object, made before the program starts running.
  static CKestruneApp theApp;
  if (!StartQtHost(argc, argv)) {
    std::fprintf(stderr, "kestrune: no display could be opened\n");
    return 1;
  }
  // The program's own message boxes; Qt's file and folder dialogs.
  InstallDialogMessageBoxes();
  InstallQtCommonDialogs();
  // Popup menus get the toolkit's flat border and shadow. The toolkit's
  // fonts and colours are made when the main window first needs them, so
  // that the start's first steps run while the fonts are still being read.
  InstallMenuWindowHooks();
  int result = AfxWinMain(argc, argv);
  StopQtHost();
  return result;
}
