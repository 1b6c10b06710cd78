// The "Presets" dialog in a window of its own, for a person's keys under a
// virtual X display: it prints "ready" when the dialog is up (and writes its
// picture into the folder given), then how the dialog ended and what it holds.
#include <cstdio>
#include <string>

#include "app/PresetsDlg.h"
#include "platform/controls/Controls.h"
#include "platform/framework/Dialog.h"
#include "platform/gdi/Surface.h"
#include "platform/qt/QtHost.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1];
  int one = 1;
  if (!StartQtHost(one, argv)) return 1;
  RegisterStandardControls();
  RegSetStoreFolder(out.c_str());
  CProfile profile;
  profile.SetRegistryKey("Orvelion");
  profile.SetProfileName("Kestrune");
  AfxSetProfile(&profile);
  RegisterPresetsResources();
  INT_PTR result = 0;
  CPanelCfg dialog;
  {
    bool announced = false;
    SetModalIdleHook([&](CWnd* d) {
      if (announced) return;
      announced = true;
      const std::string picture = out + "/presets-xvfb.png";
      ::RedrawWindow(d->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      SaveWindowPng(d->m_hWnd, picture.c_str());
      std::printf("ready\n");
      std::fflush(stdout);
    });
    result = dialog.DoModal();
    SetModalIdleHook(nullptr);
  }
  std::printf("result %d area %d fade %d delivery %d\n", static_cast<int>(result), dialog.m_nArea, dialog.m_nFade,
              dialog.GetConnectionType());
  std::fflush(stdout);
  AfxSetProfile(nullptr);
  StopQtHost();
  return 0;
}
