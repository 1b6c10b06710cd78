// Kestrune: the commissioning and flash-file loading tool for Varnet networks.
#include <cstdio>
#include <cstring>

#include "app/KestruneApp.h"
#include "platform/qt/QtHost.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("Kestrune %s\n", KESTRUNE_VERSION);
      return 0;
    }
  }
  // The one application object, made before the program starts running.
  static CKestruneApp theApp;
  if (!StartQtHost(argc, argv)) {
    std::fprintf(stderr, "kestrune: no display could be opened\n");
    return 1;
  }
  int result = AfxWinMain(argc, argv);
  StopQtHost();
  return result;
}
