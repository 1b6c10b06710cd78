// Pictures of the IR device's dialogs — learn before and after a learnt
// code, play with its components, test with a model's operations — written
// as PNG files into the folder named on the command line.
#include <cstdio>
#include <string>

#include "panelcontent/ir/TPDIRFileInfo.h"
#include "panelcontent/ir/TPDIROperation.h"
#include "panelcontent/ir/ui/IRDialogIds.h"
#include "panelcontent/ir/ui/TPDIRLrnOpDlg.h"
#include "panelcontent/ir/ui/TPDIRPlayIRCodeDlg.h"
#include "panelcontent/ir/ui/TPDIRTestModelDlg.h"
#include "platform/controls/Controls.h"
#include "platform/gdi/Surface.h"
#include "platform/qt/QtHost.h"
#include "platform/window/Window.h"
#include "tests/panelcontent/ir/IRDeviceTestSupport.h"
#include "tests/panelcontent/ir/MemoryProject.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

std::string g_out;
int g_failures = 0;

void Shot(HWND hwnd, const char* name) {
  ShowWindow(hwnd, SW_SHOW);
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  // The queue is emptied first, so posted work is done before the window is painted; RDW_UPDATENOW
  // paints at once, before the picture is taken.
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  const std::string path = g_out + "/" + name;
  // A failed write is counted and the run goes on, so the other pictures are still tried; main
  // turns the count into exit code 1.
  if (!SaveWindowPng(hwnd, path.c_str())) {
    std::fprintf(stderr, "could not write %s\n", path.c_str());
    ++g_failures;
  }
}

}  // namespace

// Exit codes: 2 without a folder, 1 if the host does not start or if a picture or a dialog fails,
// 0 otherwise.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  g_out = argv[1];
  if (!StartQtHost(argc, argv)) return 1;
  RegisterStandardControls();
  {
    // The inner block ends the life of the dialogs, the database and the link before StopQtHost
    // takes the host away.
    ir_test::TestLink link;
    link.device = &link.network.AddIR(9);
    MemoryProject project;
    ScriptedMessageBox boxes;
    CDeviceInfo info;
    info.m_nDeviceCode = 172;
    info.m_nBox = 9;
    CTPDIRFileInfo database;
    database.CreateFiles(info);
    CTPDIRModel* model = database.AddModel("Lounge TV", "");
    for (const char* name : {"Power", "Volume Up", "Volume Down", "Channel Up"}) {
      CTPDIROperation* op = database.AddOperation(model, name);
      const BYTE code[] = {0x00, 0x00, 0x00, 0x6D, 0x00, 0x01, 0x00, 0x18};
      op->SetCodeBytes(code, sizeof code);
    }
    for (const char* name : {"Lounge TV", "Projector", "Blu-ray Player", "Amplifier"}) database.AddComponent(name);

    CTPDIRLrnOpDlg learn(172, 9, &database, model);
    // Nothing in this program waits for a worker, so the learn has to be over when the click's
    // SendMessage returns; otherwise the second picture would still show the run.
    learn.SetRunInPlace(true);
    if (learn.Create(IDD_TPDIR_LEARN, nullptr)) {
      Shot(learn.m_hWnd, "ir-learn.png");
      learn.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_IR_READ, BN_CLICKED), 0);
      Shot(learn.m_hWnd, "ir-learn-learnt.png");
      learn.DestroyWindow();
    } else {
      ++g_failures;
    }
    CTPDIRPlayIRCodeDlg play(172, 9, &database);
    if (play.Create(IDD_TPDIR_PLAY, nullptr)) {
      // LB_SETCURSEL does not send LBN_SELCHANGE to the parent, so the notification is sent by
      // hand for the dialog to notice the selection.
      HWND list = ::GetDlgItem(play.m_hWnd, IDC_IR_COMPONENTS);
      ::SendMessage(list, LB_SETCURSEL, 1, 0);
      play.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_IR_COMPONENTS, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
      Shot(play.m_hWnd, "ir-play.png");
      play.DestroyWindow();
    } else {
      ++g_failures;
    }
    CTPDIRTestModelDlg test(172, 9, &database, model);
    if (test.Create(IDD_TPDIR_TEST, nullptr)) {
      Shot(test.m_hWnd, "ir-test.png");
      test.DestroyWindow();
    } else {
      ++g_failures;
    }
  }
  StopQtHost();
  return g_failures == 0 ? 0 : 1;
}
