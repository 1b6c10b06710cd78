// Pictures of the firmware dialogs, the bridge filter sheet's pages, the
// temporary port filter dialog and the translation settings page, written as
// PNG files into the folder named first on the command line. The second
// argument is a folder for the firmware and filter files the windows show
// (the same for every run, so the pictures compare).
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "devicecfg/PassFilter.h"
#include "devicecfg/ui/DeviceToolIds.h"
#include "devicecfg/ui/PassFiltSh.h"
#include "devicecfg/ui/PassFilterSetDlg.h"
#include "devicecfg/ui/TranslateSettingsSh.h"
#include "devicecfg/ui/UpdateFWDlg.h"
#include "devicecfg/ui/UpdateFWPSh.h"
#include "platform/controls/Controls.h"
#include "platform/framework/Dialog.h"
#include "platform/qt/QtHost.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "platform/window/Window.h"
#include "project/DeviceData.h"
#include "project/OptKRN.h"
#include "project/SelObj.h"
#include "project/document/KestruneDoc.h"
#include "tests/devicecfg/SrecTool.h"
#include "tests/support/HostSupport.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempDir.h"

namespace {

std::string g_out;
// Counts pictures that could not be saved. A failed one does not stop the run, so the rest are
// still written, and main returns 1 when the count is not zero.
int g_failures = 0;

void Shot(HWND hwnd, const char* name) {
  if (!SaveWindowShot(hwnd, (g_out + "/" + name).c_str())) ++g_failures;
}

// Runs `show` on the first window of type T that comes up, then ends it.
template <typename T>
void OnWindow(const std::function<void(T*)>& show) {
  // The flag is on the heap because the hook runs later, inside the window's modal loop, when
  // OnWindow has already returned. Copies of the hook share this one flag.
  auto done = std::make_shared<bool>(false);
  SetModalIdleHook([show, done](CWnd* w) {
    auto* t = dynamic_cast<T*>(w);
    // Windows of another type are left alone. The flag is set before `show`, so an idle call that
    // comes while `show` is clicking cannot start it a second time.
    if (!t || *done) return;
    *done = true;
    show(t);
    // Cancel ends the modal loop. Without it the DoModal or EditSettings call in main would not
    // return.
    t->SendMessage(WM_COMMAND, IDCANCEL, 0);
  });
}

void Click(HWND page, int id) { ::SendMessage(::GetDlgItem(page, id), BM_CLICK, 0, 0); }

void AddRange(HWND page, int lo, int hi) {
  ::SendMessage(::GetDlgItem(page, IDC_RNG_MIN_SPIN), UDM_SETPOS32, 0, lo);
  ::SendMessage(::GetDlgItem(page, IDC_RNG_MAX_SPIN), UDM_SETPOS32, 0, hi);
  // Add is clicked after both spins hold their values, as the click acts on what the page shows at
  // that moment.
  Click(page, IDC_RNG_ADD);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER DATA_FOLDER\n", argv[0]);
    return 2;
  }
  // Set before the first hook is installed, since Shot builds each path as this folder, a slash
  // and the name.
  g_out = argv[1];
  const std::string data = argv[2];
  if (!StartQtHost(argc, argv)) return 1;
  RegisterStandardControls();
  {
    TempDir profileDir;
    RegSetStoreFolder(profileDir.Path());
    CProfile profile;
    profile.SetRegistryKey("Orvelion");
    profile.SetProfileName("Kestrune");
    AfxSetProfile(&profile);
    // Stored before options.Load, so that the load finds the value.
    profile.WriteProfileInt("Options", "D2Features", 1);
    COptKRN options;
    options.Load();
    SetAppOptions(&options);
    ScriptedMessageBox boxes;

    // Firmware for a motion sensor (177) with its version header.
    std::vector<BYTE> firmware(300);
    // A fixed pattern, cut to a byte: index 20 gives 260, stored as 4. The same bytes come out on
    // each run, so the pictures can be compared.
    for (size_t i = 0; i < firmware.size(); ++i) firmware[i] = static_cast<BYTE>(i * 13);
    const BYTE head[] = {'B', 2, 177, 0x03, 0x05};
    std::copy(std::begin(head), std::end(head), firmware.begin());
    firmware[22] = 0;
    firmware[23] = 12;
    const std::string s19 = data + "/sensor.s19";
    WriteS1Records(s19, firmware);
    // The path is recorded under device code 177, the code `target` carries below and the third
    // byte of the header, so dialog, file and device agree.
    COptKRN::SetLastFirmwareFile(s19.c_str(), 177, 0, 0);
    COpt::SetLastFWFile(s19.c_str(), 177, 0);

    // The hook goes in before DoModal, which blocks until the hook has taken the picture and
    // cancelled the dialog.
    OnWindow<CUpdateFWDlg>([](CUpdateFWDlg* d) { Shot(d->m_hWnd, "fw-single.png"); });
    {
      CUpdateFWDlg dialog;
      CDeviceInfo target;
      target.m_nDeviceCode = 177;
      target.m_nBox = 12;
      dialog.SetDeviceInfo(&target);
      dialog.DoModal();
    }
    OnWindow<CUpdateFWPSh>([](CUpdateFWPSh* s) {
      Shot(s->m_hWnd, "fw-range.png");
      s->SetActivePage(1);
      Shot(s->m_hWnd, "fw-report.png");
    });
    {
      CUpdateFWPSh sheet("FW Update");
      sheet.m_file.SetText(s19.c_str(), static_cast<int>(s19.size()));
      sheet.SetReportFile((data + "/report.txt").c_str());
      sheet.m_nReportFlags = 0x12;
      sheet.DoModal();
    }

    // A bridge with port settings and filters.
    CKestruneDoc doc;
    auto* bridge = new CDeviceData;
    // Code 243 and box 5 are repeated in the image, the selection and the temporary filter dialog.
    // They have to agree for the windows to show this bridge.
    bridge->SetDevice(243, 5, 1);
    bridge->SetName("Bridge North", 12);
    doc.Devices().Add(bridge);
    auto* dimmer = new CDeviceData;
    dimmer->SetDevice(72, 9, 1);
    doc.Devices().Add(dimmer);
    auto* image = new CFFile;
    image->SetName("readee");
    image->SetDevice(243, 5);
    std::vector<BYTE> ee(128, 0);
    const BYTE port1[16] = {3, 0x0B, 7, 20, 0x01, 0xF4, 0x00, 0x01, 0x02, 0x00, 9, 25, 30, 35, 40, 0x90};
    // The 16 bytes land at offsets 64 to 79 of the 128-byte image; the rest stays zero.
    std::copy(std::begin(port1), std::end(port1), ee.begin() + 64);
    image->SetData(ee.data(), static_cast<DWORD>(ee.size()));
    bridge->AddEepromFile(image);
    CSelObj sel;
    sel.SetDevice(243, 5);
    sel.SetKind(kSelDevice);
    OnWindow<CPassFiltSh>([](CPassFiltSh* s) {
      Shot(s->m_hWnd, "filter-protocol.png");
      // A page is made active before its m_hWnd is used, since a property sheet creates a page's
      // window when the page is first shown.
      s->SetActivePage(1);
      Click(s->LogicalPage().m_hWnd, 1087 + 3);
      Shot(s->m_hWnd, "filter-logical.png");
      s->SetActivePage(2);
      Shot(s->m_hWnd, "filter-physical.png");
      s->SetActivePage(3);
      AddRange(s->AreaPage().m_hWnd, 500, 100);
      AddRange(s->AreaPage().m_hWnd, 1200, 1300);
      Shot(s->m_hWnd, "filter-area.png");
      s->SetActivePage(4);
      AddRange(s->DeviceToPage().m_hWnd, 1, 20);
      Shot(s->m_hWnd, "filter-device-to.png");
      s->SetActivePage(5);
      Shot(s->m_hWnd, "filter-device-from.png");
    });
    CPassFilterSet::EditSettings(&doc, &sel);

    // The default files are written before entries 0 and 3 are named as File1 and File2, so both
    // paths exist when the dialog opens.
    CPassFilterDef().WriteDefaultFiles(data.c_str());
    profile.WriteProfileString("FilterSet", "File1", (data + "/" + kDefaultFilterFiles[0].name).c_str());
    profile.WriteProfileString("FilterSet", "File2", (data + "/" + kDefaultFilterFiles[3].name).c_str());
    OnWindow<CPassFilterSetDlg>([](CPassFilterSetDlg* d) {
      Shot(d->m_hWnd, "temp-filter.png");
      Click(d->m_hWnd, IDC_TPF_LISTED);
      Shot(d->m_hWnd, "temp-filter-listed.png");
    });
    {
      CPassFilterSetDlg dialog(&doc);
      dialog.SetDevice(243, 5);
      dialog.DoModal();
    }

    OnWindow<CTranslateSettingsSh>([](CTranslateSettingsSh* s) {
      HWND page = s->Page().m_hWnd;
      Click(page, IDC_XLT_PROCESSES);
      ::SetWindowText(::GetDlgItem(page, IDC_XLT_AREA), "300");
      // The area is typed before this click, so the picture shows the page after 300 has been
      // through the switch.
      Click(page, IDC_XLT_AREA_HEX);
      Shot(s->m_hWnd, "translate.png");
    });
    CTranslateSettingsSet::EditSettings(&doc, &sel);
    // The hook, options, profile and store folder are global settings, and two of them hold
    // addresses of locals of this block. They are cleared while those locals still live.
    SetModalIdleHook(nullptr);
    SetAppOptions(nullptr);
    AfxSetProfile(nullptr);
    RegSetStoreFolder(nullptr);
  }
  StopQtHost();
  return g_failures == 0 ? 0 : 1;
}
