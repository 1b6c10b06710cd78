// Pictures of the LCD settings sheet's three pages and of the panel page of
// the device settings sheet, written as PNG files into the folder named on
// the command line.
#include <cstdio>
#include <string>

#include "panelcontent/lcd/ui/LCDDialogIds.h"
#include "panelcontent/lcd/ui/TPGeneral.h"
#include "panelcontent/lcd/ui/TPLCDSh.h"
#include "platform/controls/Controls.h"
#include "platform/framework/Dialog.h"
#include "platform/gdi/Surface.h"
#include "platform/qt/QtHost.h"
#include "platform/window/Window.h"
#include "tests/panelcontent/lcd/ui/LCDTestProject.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

// Opens each dialog modally and takes its pictures from inside the modal loop. An idle hook
// recognises the open sheet, photographs it with Shot, and sends IDCANCEL, which lets the blocking
// call in main return. The variable step records whether a hook got to its sheet, and g_failures
// counts both sheets that did not appear and pictures that were not written, which decides the
// exit code.
std::string g_out;
int g_failures = 0;

void Shot(HWND hwnd, const char* name) {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  // Paints at once, after the queue is drained, so the picture shows the result of the last click
  // or page change.
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  const std::string path = g_out + "/" + name;
  if (!SaveWindowPng(hwnd, path.c_str())) {
    std::fprintf(stderr, "could not write %s\n", path.c_str());
    ++g_failures;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  g_out = argv[1];
  if (!StartQtHost(argc, argv)) return 1;
  RegisterStandardControls();
  {
    // This block ends before StopQtHost, so the project, image and sheets are destroyed while the
    // host still runs.
    lcd_test::PanelProject project;
    CPanelProjectScope scope(&project);
    const char* titles[] = {"Lounge", "Kitchen", "Garden lights", "Scenes"};
    int n = 0;
    for (int page : {1, 2, 12, 40}) {
      char name[16];
      std::snprintf(name, sizeof name, "PAGE%04dPAG_", page);
      project.AddPage(207, 4, name, titles[n++]);
    }
    ScriptedMessageBox boxes;
    auto image = lcd_test::Image(lcd_test::PanelImage());
    int step = 0;
    SetModalIdleHook([&](CWnd* d) {
      auto* sheet = dynamic_cast<CTPLCDSh*>(d);
      if (!sheet || step > 0) return;
      // Set before the first Shot, which dispatches messages, so a nested call of the hook returns
      // at once.
      step = 1;
      Shot(sheet->m_hWnd, "lcd-global.png");
      ::SendMessage(::GetDlgItem(sheet->GetPage(0)->m_hWnd, IDC_LCD_NEVER), BM_CLICK, 0, 0);
      Shot(sheet->m_hWnd, "lcd-global-never.png");
      sheet->SetActivePage(1);
      Shot(sheet->m_hWnd, "lcd-startpage.png");
      sheet->SetActivePage(2);
      Shot(sheet->m_hWnd, "lcd-display.png");
      // Cancelling drops the click on Never, so the image loaded into general below is still
      // unchanged.
      d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    CTPLCDSet::EditImage(image.get());
    if (step == 0) ++g_failures;

    CTPGeneral general;
    general.LoadSettings(image.get());
    CPropertySheet device("Touch Panel Settings");
    device.m_dwFlags |= PSH_NOAPPLYNOW;
    device.AddPage(&general);
    step = 0;
    SetModalIdleHook([&](CWnd* d) {
      if (d != &device || step > 0) return;
      step = 1;
      Shot(device.m_hWnd, "tp-general.png");
      d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    device.DoModal();
    if (step == 0) ++g_failures;
    // The hook refers to step and device, which go out of scope with this block.
    SetModalIdleHook(nullptr);
  }
  StopQtHost();
  return g_failures == 0 ? 0 : 1;
}
