// The main window's baseline in a process of its own: a bare toolkit frame
// with the same four toolbars (from the same resources) and a status bar,
// and nothing of the program's own: no document, project bar, link or timer.
#include "mainwindow/TPUserBar.h"
#include "platform/controls/Controls.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/qt/QtHost.h"
#include "resources/MainFrameResources.h"
#include "uitoolkit/bars/FrameWnd.h"
#include "uitoolkit/bars/StatusBar.h"
#include "uitoolkit/bars/ToolBar.h"
#include "uitoolkit/core/GlobalData.h"

namespace {

class BareFrame : public CKTFrameWnd {
 public:
  CKTToolBar main;
  CKTToolBar panel;
  CTPUserBar user;
  CKTToolBar controls;
  CKTStatusBar status;

  bool Make() {
    if (!CreateEx(0, nullptr, "Bare", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr)) return false;
    const DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
    struct Bar {
      CKTToolBar* bar;
      UINT id;
      UINT resource;
    };
    const Bar bars[] = {{&main, 59392, 128}, {&panel, 59396, 147}, {&user, 59397, 0}, {&controls, 59398, 292}};
    for (const Bar& b : bars) {
      if (!b.bar->CreateEx(this, TBSTYLE_FLAT, style, CRect(0, 0, 0, 0), b.id)) return false;
      if (b.resource != 0 && !b.bar->LoadToolBar(b.resource)) return false;
      b.bar->EnableDocking(CBRS_ALIGN_ANY);
    }
    const UINT indicators[] = {ID_SEPARATOR};
    if (!status.Create(this) || !status.SetIndicators(indicators, 1)) return false;
    EnableDocking(CBRS_ALIGN_ANY);
    for (const Bar& b : bars) DockControlBar(b.bar);
    user.CreateButtons();
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (!StartQtHost(argc, argv)) return 1;
  RegisterStandardControls();
  RegisterMainFrameResources();
  KTGlobalData();
  ktAfxData->m_bFlatLook = TRUE;
  auto* frame = new BareFrame;  // deletes itself with its window
  if (!frame->Make()) return 1;
  frame->ShowWindow(SW_SHOW);
  frame->UpdateWindow();
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  StopQtHost();
  return 0;
}
