// Pictures of the engineering, battery test, sensor and button, PEIR and IR
// properties pages with values read from simulated devices, and of the
// device model dialog, written as PNG files into the folder named on the
// command line.
#include <cstdio>
#include <string>

#include "devicecfg/ui/Dim.h"
#include "devicecfg/ui/DimSetSh.h"
#include "devicecfg/ui/DimSetupDialogIds.h"
#include "devicecfg/ui/SerialNumberDlg.h"
#include "platform/controls/Controls.h"
#include "platform/framework/Dialog.h"
#include "platform/qt/QtHost.h"
#include "platform/window/Window.h"
#include "tests/devicecfg/ui/DimTestSupport.h"
#include "tests/support/HostSupport.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

std::string g_out;
// Counts failed pictures, sheets whose script did not finish, and a model dialog that was not
// pictured in time. Anything above zero makes the exit code 1.
int g_failures = 0;

void Shot(HWND hwnd, const char* name) {
  if (!SaveWindowShot(hwnd, (g_out + "/" + name).c_str())) ++g_failures;
}

std::string Text(HWND page, int id) { return GetWindowTextString(::GetDlgItem(page, id)).GetString(); }

// Shows one settings sheet and works through `steps` while it is up. ShowSettings blocks, so the
// steps run from the modal idle hook. A step is a name, a condition to wait for and an action, and
// either of the last two may be null.
void RunSheet(dim_test::Network& net, CDim& dim, int code, int box, int kind, std::vector<dim_test::Step> steps) {
  // The closing step is added here, so callers list just their own steps and the sheet still ends,
  // which lets ShowSettings return.
  steps.push_back({"close", nullptr, [&dim] { dim.GetSheet()->SendMessage(WM_COMMAND, IDCANCEL, 0); }});
  dim_test::Script script(net.inbox, &dim, std::move(steps));
  SetModalIdleHook([&](CWnd* d) {
    if (d == dim.GetSheet()) script.Tick(d);
  });
  dim.ShowSettings(code, box, kind);
  // The hook refers to `script` and `steps` of this call, so it is removed before they go out of
  // scope.
  SetModalIdleHook(nullptr);
  if (!script.failed.empty()) std::fprintf(stderr, "step failed: %s\n", script.failed.c_str());
  if (!script.Finished() || !script.failed.empty()) ++g_failures;
}

// Filler bytes from 0 to 8. Seed 1 gives 1, 6, 2, 7, 3, 8, 4, 0, 5 and then repeats.
dim_test::Bytes Block(int length, int seed) {
  dim_test::Bytes b(static_cast<size_t>(length));
  for (int i = 0; i < length; ++i) b[static_cast<size_t>(i)] = static_cast<std::uint8_t>((seed + i * 5) % 9);
  return b;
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
    ScriptedMessageBox boxes;
    dim_test::Network net(100);
    auto& dimmer = net.AddDimmer(72, 3, 12);
    // The arguments are entity, parameter, channel and value; channel 0 is used for the values of
    // the box itself.
    dimmer.Set(0, 3, 0, 1);
    dimmer.Set(0, 13, 0, 20);
    dimmer.Set(0, 4, 0, 2);
    dimmer.Set(2, 0, 0, 6);
    dimmer.boards[0].version = 0x0124;
    dimmer.boards[0].build = 77;
    dimmer.boards[0].hardwareId = 3;
    dimmer.boards[0].rxCode = 7;
    dimmer.boards[0].bootVersion = 0x0102;
    dimmer.boards[0].bootBuild = 5;
    for (int c = 1; c <= 12; ++c) {
      dimmer.Set(1, 19, c, static_cast<std::uint32_t>(c * 11));
      // The high byte is minutes and the low byte the test id. Channel 12 holds 12 * 20 = 240
      // minutes, shown as 4:00, and below 12 * 5 = 60, shown as 1:00. The battery step waits for
      // these texts.
      dimmer.SetStatus(14, 1, c, static_cast<std::uint32_t>((c * 20) << 8 | 3));
      dimmer.SetStatus(14, 0, c, static_cast<std::uint32_t>((c * 5) << 8 | 3));
    }
    auto& buttons = net.AddDimmer(192, 2, 0);
    // Bytes 12 to 14, 01 11 70, are one value with the high byte first: 70000, the motion page's
    // "Fade".
    buttons.SetBlock(5, 1, 1, {0x01, 0x2C, 4, 0, 0, 2, 0, 0, 0x02, 0x58, 40, 3, 0x01, 0x11, 0x70, 2, 0, 1});
    buttons.SetBlock(7, 1, 1, {0x00, 0x64, 1, 2, 0, 3, 0, 0, 0, 5, 1, 2, 0, 0, 20, 0, 0, 0});
    auto& pe = net.AddDimmer(165, 1, 0);
    pe.SetBlock(4, 1, 1, Block(22, 1));
    pe.SetBlock(0, 5, 0, Block(25, 2));
    // No values are set for this device, because the IR page takes its settings from the project
    // image built below.
    net.AddDimmer(172, 4, 0);
    if (!net.Open()) return 77;
    CKestruneDoc doc;
    dim_test::AddProjectDevice(doc, 72, 3);
    dim_test::AddProjectDevice(doc, 192, 2);
    dim_test::AddProjectDevice(doc, 165, 1);
    std::vector<BYTE> image(256, 0);
    // With byte 53 left 0 this is the data vector the IR page insists on; with another it refuses
    // the image.
    image[54] = 0x80;
    image[144] = 3;
    // Bytes 146 to 149 are the vectors 0100 and 0500. They lie 0400 hex apart, the least distance
    // the page accepts.
    image[146] = 0x01;
    image[148] = 0x05;
    image[151] = 120;
    image[152] = 1;
    image[153] = 5;
    image[6] = 4;
    dim_test::AddProjectDevice(doc, 172, 4, image);
    CDim dim(&doc);
    // The sheet is asked for at each use, as it comes up only when RunSheet calls ShowSettings.
    auto sheet = [&dim] { return dim.GetSheet(); };

    RunSheet(net, dim, 72, 3, CDim::kSettings,
             {{"engineering", nullptr, [&] { sheet()->SetActivePage(&dim.EngineeringPage()); }},
              {"identity",
               [&] {
                 // The identity text can appear while other values are still being read, so the
                 // step also waits for the stepping to end.
                 return !Text(dim.EngineeringPage().m_hWnd, IDC_ENG_IDENTITY).empty() &&
                        !dim.EngineeringPage().IsStepping();
               },
               [&] {
                 Shot(sheet()->m_hWnd, "dim-engineering.png");
                 sheet()->SetActivePage(dim.BatteryTestPage());
                 HWND page = dim.BatteryTestPage()->m_hWnd;
                 ::SendMessage(::GetDlgItem(page, IDC_BAT_REQUEST_RESULTS), BM_CLICK, 0, 0);
                 ::SendMessage(::GetDlgItem(page, IDC_BAT_REQUEST_PROGRESS), BM_CLICK, 0, 0);
               }},
              {"battery",
               [&] {
                 HWND page = dim.BatteryTestPage()->m_hWnd;
                 // Row 11 is channel 12, the last one, so earlier rows are in by then. Its sensor
                 // is 12 * 11 = 132.
                 return Text(page, IDC_BAT_RESULT_TIME_FIRST + 11) == "4:00" &&
                        Text(page, IDC_BAT_PROGRESS_TIME_FIRST + 11) == "1:00" &&
                        Text(page, IDC_BAT_SENSOR_FIRST + 11) == "132" && !dim.BatteryTestPage()->IsStepping();
               },
               [&] { Shot(sheet()->m_hWnd, "dim-battery-test.png"); }}});

    RunSheet(net, dim, 192, 2, CDim::kSettings,
             {{"motion", [&] { return dim.MotionPage()->List().GetItemCount() > 0; },
               [&] {
                 Shot(sheet()->m_hWnd, "sensor-motion.png");
                 sheet()->SetActivePage(dim.ButtonsPage());
               }},
              {"buttons", [&] { return dim.ButtonsPage()->List().GetItemCount() > 0; },
               [&] { Shot(sheet()->m_hWnd, "sensor-buttons.png"); }}});

    RunSheet(net, dim, 165, 1, CDim::kSettings,
             {{"pe functions", [&] { return dim.MotionPage()->List().GetItemCount() > 0; },
               [&] {
                 Shot(sheet()->m_hWnd, "sensor-pe-functions.png");
                 sheet()->SetActivePage(dim.PEEngineeringPage());
               }},
              {"pe engineering", [&] { return dim.PEEngineeringPage()->List().GetItemCount() > 0; },
               [&] { Shot(sheet()->m_hWnd, "sensor-pe-engineering.png"); }}});

    RunSheet(net, dim, 165, 1, CDim::kNetworkElectrical,
             {{"peir", nullptr,
               [&] {
                 sheet()->SetActivePage(dim.PEIREnablePage());
                 HWND page = dim.PEIREnablePage()->m_hWnd;
                 // The check boxes' ids are two apart, so 0, 2 and 3 tick the boxes at +0, +4 and
                 // +6, and the PE box below is at +14.
                 for (int preset : {0, 2, 3})
                   ::SendMessage(::GetDlgItem(page, IDC_PIR_MOTION_FIRST + 2 * preset), BM_SETCHECK, BST_CHECKED, 0);
                 ::SendMessage(::GetDlgItem(page, IDC_PIR_PE_FIRST + 2 * 7), BM_SETCHECK, BST_CHECKED, 0);
               }},
              {"shot", nullptr, [&] { Shot(sheet()->m_hWnd, "sensor-peir-enable.png"); }}});

    RunSheet(net, dim, 172, 4, CDim::kNetworkElectrical,
             {{"ir", nullptr, [&] { sheet()->SetActivePage(dim.IRPropertiesPage()); }},
              {"shot", nullptr, [&] { Shot(sheet()->m_hWnd, "ir-properties.png"); }}});

    CSerialNumberDlg dialog;
    dialog.SetDevice(72, 3);
    dimmer.serialNumber = 123456;
    // 0x2A is 42 in decimal, the text the hook waits for in the model field.
    dimmer.hardwareId = 0x2A;
    bool shot = false;
    const DWORD start = GetTickCount();
    SetModalIdleHook([&](CWnd* d) {
      if (d != &dialog) return;
      net.inbox.Deliver(&dialog);
      if (!shot && Text(dialog.m_hWnd, IDC_SN_MODEL) == "42" && !dialog.IsPolling()) {
        Shot(dialog.m_hWnd, "device-model-settings.png");
        shot = true;
        dialog.EndDialog(IDCANCEL);
      } else if (GetTickCount() - start > 8000) {
        dialog.EndDialog(IDCANCEL);
      }
    });
    dialog.DoModal();
    SetModalIdleHook(nullptr);
    if (!shot) ++g_failures;
  }
  StopQtHost();
  return g_failures == 0 ? 0 : 1;
}
