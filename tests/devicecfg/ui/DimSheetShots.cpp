// Pictures of the device settings pages with the values read from a
// simulated dimmer (channel levels, preset levels, configuration) and of a
// touch panel's "General" page, written as PNG files into the folder named
// on the command line.
#include <cstdio>
#include <string>

#include "devicecfg/ui/Dim.h"
#include "devicecfg/ui/DimDialogIds.h"
#include "devicecfg/ui/DimSetSh.h"
#include "platform/controls/Controls.h"
#include "platform/framework/Dialog.h"
#include "platform/qt/QtHost.h"
#include "platform/window/Window.h"
#include "tests/devicecfg/ui/DimTestSupport.h"
#include "tests/support/HostSupport.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

std::string g_out;
// Counts pictures that could not be saved as well as sheet runs that did not complete. Neither
// stops the program, so the remaining pictures are still attempted, and main turns a count above
// zero into exit code 1.
int g_failures = 0;

void Shot(HWND hwnd, const char* name) {
  if (!SaveWindowShot(hwnd, (g_out + "/" + name).c_str())) ++g_failures;
}

std::string Text(HWND page, int id) { return GetWindowTextString(::GetDlgItem(page, id)).GetString(); }

// ShowSettings does not return until the sheet closes, so the steps run from the modal idle hook
// while it is open, and the step list has to end by closing the sheet. The hook refers to the
// local script and is therefore removed before returning. The result is true when the script
// finished and no step failed.
bool RunSheet(dim_test::Network& net, CDim& dim, int code, int box, int kind, std::vector<dim_test::Step> steps) {
  dim_test::Script script(net.inbox, &dim, std::move(steps));
  SetModalIdleHook([&](CWnd* d) {
    if (d == dim.GetSheet()) script.Tick(d);
  });
  dim.ShowSettings(code, box, kind);
  SetModalIdleHook(nullptr);
  if (!script.failed.empty()) std::fprintf(stderr, "step failed: %s\n", script.failed.c_str());
  return script.Finished() && script.failed.empty();
}

}  // namespace

// Exit codes: 2 without an output folder, 1 when the Qt host does not start or something was
// counted in g_failures, 77 when the simulated network cannot be opened, otherwise 0.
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
    dim_test::Network net(50);
    auto& dimmer = net.AddDimmer(72, 3, 12);
    auto& panelDevice = net.AddDimmer(207, 9, 0);
    panelDevice.SetStatus(2, 0, 0, 1);
    for (int c = 1; c <= 12; ++c) {
      dimmer.SetLevel(c, static_cast<std::uint8_t>(c * 21));
      // Channel 12 gets 255 - 240 = 15, which the preset page shows as "6%". The "presets" step
      // waits for that last row before it takes the picture, so the picture holds values from the
      // device.
      dimmer.Set(3, 3, c, static_cast<std::uint32_t>(255 - c * 20), 1);
      dimmer.Set(1, 0, c, static_cast<std::uint32_t>(c <= 6 ? 1 : 2));
      dimmer.Set(1, 2, c, static_cast<std::uint32_t>(100 + c));
      dimmer.Set(1, 9, c, c % 3 == 0 ? 0 : 1);
      dimmer.Set(1, 5, c, c == 12 ? 1 : 0);
      // Runtimes are in minutes. Channel 12 holds 12 * 1234 = 14808, which is 246 hours and 48
      // minutes: the "246:48" that the "runtimes" step waits for.
      dimmer.Set(1, 18, c, static_cast<std::uint32_t>(c * 1234));
      dimmer.SetStatus(15, 0, c, static_cast<std::uint32_t>((c * 417) << 8));
      dimmer.SetStatus(15, 1, c, static_cast<std::uint32_t>((c * 2005) << 8 | 4));
      // Milliamperes, without the 8-bit shift of the two readings above. Channel 12 holds 12012,
      // shown as "12.012", which the "currents" step waits for.
      dimmer.SetStatus(1, 2, c, static_cast<std::uint32_t>(c * 1001));
    }
    COptKRN::SetLastCfgSettings(0x3F);
    if (!net.Open()) return 77;
    CKestruneDoc doc;
    dim_test::AddProjectDevice(doc, 72, 3);
    std::vector<BYTE> image(300, 0);
    image[96] = 113;
    image[97] = 80;
    image[98] = 20;
    image[116] = 0;
    image[117] = 12;
    dim_test::AddProjectDevice(doc, 207, 9, image);
    CDim dim(&doc);
    auto sheet = [&dim] { return dim.GetSheet(); };
    const bool levels = RunSheet(
        net, dim, 72, 3, CDim::kLevels,
        {{"levels", [&] { return Text(dim.ChannelLevelPage().m_hWnd, IDC_CHL_PERCENT_FIRST) == "9"; },  // level 21
          [&] { Shot(sheet()->m_hWnd, "dim-channel-levels.png"); sheet()->SetActivePage(1); }},
         {"presets", [&] { return Text(dim.PresetLevelPage()->m_hWnd, IDC_PRL_LEVEL_FIRST + 11) == "6%"; },
          [&] { Shot(sheet()->m_hWnd, "dim-preset-levels.png"); sheet()->SetActivePage(2); }},
         {"config",
          [&] {
            return Text(dim.ConfigPage().m_hWnd, IDC_CFG_BASE_FIRST + 11) == "112" && !dim.ConfigPage().IsStepping();
          },
          [&] { Shot(sheet()->m_hWnd, "dim-device-config.png"); }},
         {"close", nullptr, [&] { sheet()->SendMessage(WM_COMMAND, IDCANCEL, 0); }}});
    if (!levels) ++g_failures;
    const bool settings = RunSheet(
        net, dim, 72, 3, CDim::kSettings,
        {{"lamps", nullptr, [&] { sheet()->SetActivePage(dim.LampRuntimePage()); }},
         {"runtimes", [&] { return Text(dim.LampRuntimePage()->m_hWnd, IDC_LRT_RUNTIME_FIRST + 11) == "246:48"; },
          [&] {
            Shot(sheet()->m_hWnd, "dim-lamp-runtime.png");
            // The detailed and instant columns are read only when ticked, so both boxes are
            // clicked before the request. SendMessage returns after the click is handled, which
            // keeps that order.
            sheet()->SetActivePage(dim.LoadCurrentPage());
            for (int id : {IDC_LDC_SELECT_DETAILED, IDC_LDC_SELECT_INSTANT})
              ::SendMessage(::GetDlgItem(dim.LoadCurrentPage()->m_hWnd, id), BM_CLICK, 0, 0);
            ::SendMessage(::GetDlgItem(dim.LoadCurrentPage()->m_hWnd, IDC_LDC_REQUEST_ALL), BM_CLICK, 0, 0);
          }},
         {"currents",
          [&] {
            return Text(dim.LoadCurrentPage()->m_hWnd, IDC_LDC_INSTANT_FIRST + 11) == "12.012" &&
                   !dim.LoadCurrentPage()->IsStepping();
          },
          [&] { Shot(sheet()->m_hWnd, "dim-load-current.png"); }},
         {"close", nullptr, [&] { sheet()->SendMessage(WM_COMMAND, IDCANCEL, 0); }}});
    if (!settings) ++g_failures;
    // The "General" page is part of the panel's sheet only while an EEPROM file of that panel is
    // the project's selection. Without it the same kind of sheet offers Engineering alone, and the
    // picture would show the wrong page.
    CSelObj selection;
    selection.SetDevice(207, 9);
    selection.SetKind(kSelEeprom);
    selection.SetName("readee");
    doc.SetSelection(&selection);
    const bool panel = RunSheet(net, dim, 207, 9, CDim::kNetworkElectrical,
                                {{"general", nullptr, [&] { Shot(sheet()->m_hWnd, "tp-device-general.png"); }},
                                 {"close", nullptr, [&] { sheet()->SendMessage(WM_COMMAND, IDCANCEL, 0); }}});
    if (!panel) ++g_failures;
    const bool diags = RunSheet(
        net, dim, 207, 9, CDim::kDiagnostics,
        {{"connected",
          [&] {
            return Text(dim.DiagnosticsPage().m_hWnd, IDC_DIAG_PORT2).find("(Connected)") != std::string::npos &&
                   !dim.DiagnosticsPage().IsStepping();
          },
          [&] { Shot(sheet()->m_hWnd, "tp-diagnostics.png"); }},
         {"close", nullptr, [&] { sheet()->SendMessage(WM_COMMAND, IDCANCEL, 0); }}});
    if (!diags) ++g_failures;
  }
  StopQtHost();
  return g_failures == 0 ? 0 : 1;
}
