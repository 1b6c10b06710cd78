/*
 * Runs a modal settings sheet for one project device and passes received packets to its pages.
 * ShowSettings finds the device, adds the pages its features and the requested kind call for,
 * blocks in DoModal and then clears up. The diagnostics, engineering, configuration and channel
 * level pages are members that outlive a sheet; the other pages are created for one run and freed
 * by ReleasePages. While DoModal runs, OnPacket feeds the reply watch first and then the pages.
 */
#include "devicecfg/ui/Dim.h"

#include "comm/VarnetPacketSender.h"
#include "devicecfg/DeviceSettingsLink.h"

#include "devicecfg/ui/DimSetSh.h"
#include "devicecfg/ui/DimSetupDialogIds.h"
#include "panelcontent/lcd/ui/TPGeneral.h"
#include "project/DeviceFeatures.h"
#include "project/DeviceTypeName.h"
#include "project/OptKRN.h"
#include "project/document/KestruneDoc.h"

namespace {
constexpr int kIRDevice = 172;
}  // namespace

CDim::CDim(CKestruneDoc* doc) : m_doc(doc) {}

CDim::~CDim() {
  // The sheet was given plain pointers to the pages, so it goes first, while they still exist.
  m_sheet.reset();
  ReleasePages();
}

void CDim::ReleasePages() {
  m_presetLev.reset();
  m_lampRuntime.reset();
  m_loadCurrent.reset();
  m_battery.reset();
  m_motion.reset();
  m_buttons.reset();
  m_peEng.reset();
  m_peir.reset();
  m_irEng.reset();
  m_general.reset();
}

void CDim::AddEngineering(bool startPreset) {
  m_eng.SetStartPresetEnabled(startPreset);
  // m_eng is reused from one sheet to the next, so a box change noted in an earlier run is cleared
  // before the page is shown again.
  m_eng.ForgetMove();
  m_sheet->AddPage(&m_eng);
}

bool CDim::ShowSettings(int deviceCode, int box, int kind) {
  if (!m_doc) return false;
  CFFile* selected = m_doc->GetSelectedFile(m_doc->GetSelection());
  CDeviceData* device = m_doc->FindDevice(deviceCode, box);
  if (!device) return false;

  char name[256] = {};
  GetDeviceTypeName(name, deviceCode, 2, box);
  // The temporary title string lives until the end of this statement, so the pointer passed here
  // is valid just while the constructor runs.
  m_sheet = std::make_unique<CDimSetSh>((CString("Controller Settings ") + name).GetString(), nullptr, 0);

  CDeviceFeatures features;
  if (features.SetDevice(deviceCode, box)) {
    const bool levels = features.HasChannelLevels();
    switch (kind) {
      case kLevels:
        if (levels) {
          m_sheet->AddPage(&m_chLevel);
          m_presetLev = std::make_unique<CDimPresetLev>();
          m_sheet->AddPage(m_presetLev.get());
          m_sheet->AddPage(&m_config);
        }
        break;
      case kSettings:
        if (levels) {
          m_sheet->AddPage(&m_config);
          AddEngineering(levels);
          m_lampRuntime = std::make_unique<CDimLampRuntime>();
          m_sheet->AddPage(m_lampRuntime.get());
          m_loadCurrent = std::make_unique<CDimLoadCurr>();
          m_sheet->AddPage(m_loadCurrent.get());
          m_battery = std::make_unique<CDimBatteryTest>();
          // Without channel levels, a motion sensor device gets one CDimMot page whose template
          // and mode must be chosen as a pair.
          m_sheet->AddPage(m_battery.get());
        } else if (features.HasMotionSensor()) {
          const bool pe = features.HasPE();
          m_motion = std::make_unique<CDimMot>(pe ? IDD_DIM_PEFUNCTIONS : IDD_DIM_MOTION);
          m_motion->SetMode(pe ? CDimMot::kPEFunctions : CDimMot::kMotion);
          m_sheet->AddPage(m_motion.get());
          if (features.HasButtons()) {
            m_buttons = std::make_unique<CDimMot>(IDD_DIM_BUTTONS);
            m_buttons->SetMode(CDimMot::kButtons);
            // The title is set before the page is added, so the current page count is the index
            // the page will get: with the motion page alone on the sheet, that is 1.
            m_sheet->SetTabTitle(m_sheet->GetPageCount(), "Buttons");
            m_sheet->AddPage(m_buttons.get());
          }
          if (pe) {
            m_peEng = std::make_unique<CDimPEEng>();
            m_sheet->AddPage(m_peEng.get());
          }
          AddEngineering(levels);
          // Index 0 is the motion page, the first one added in this branch.
          if (pe) m_sheet->SetTabTitle(0, "PE");
        } else {
          AddEngineering(levels);
        }
        break;
      case kNetworkElectrical:
        // The panel page loads from the selected file, so without a selection it is left out.
        if (features.IsTouchPanel() && selected) {
          m_general = std::make_unique<CTPGeneral>();
          m_general->LoadSettings(selected);
          m_sheet->AddPage(m_general.get());
        }
        if (features.HasEngineering()) AddEngineering(levels);
        if (features.HasPE()) {
          m_peEng = std::make_unique<CDimPEEng>();
          m_sheet->AddPage(m_peEng.get());
          m_peir = std::make_unique<CDimPEIREnable>();
          m_sheet->AddPage(m_peir.get());
        }
        if (deviceCode == kIRDevice) {
          m_irEng = std::make_unique<CDimIREng>();
          m_irEng->SetDocument(m_doc);
          m_sheet->AddPage(m_irEng.get());
        }
        break;
      case kDiagnostics:
        if (features.HasDiagnostics()) {
          m_sheet->AddPage(&m_diags);
          AddEngineering(levels);
        }
        break;
      default:
        break;
    }
  }

  // With an EEPROM file in the project the sheet works on a copy of it; otherwise it is told just
  // the device code and box.
  if (const CFFile* image = device->FindEepromFile(0))
    m_sheet->Image().CopyFrom(image, true);
  else
    m_sheet->SetDevice(deviceCode, box);
  const COptKRN* options = GetAppOptions();
  m_sheet->SetStepInterval(options ? options->GetRetryDelay() : 400);
  m_sheet->SetAutoRead(options ? options->GetOptReqestDeviceSettings() : true);
  // The sheet hears of every request that goes to the device, to tell when none is answered.
  CVarnetPacketSender* sender = GetDeviceSettingsSender();
  if (sender) {
    // The observer keeps a raw pointer into m_sheet, so it has to be removed before the sheet is
    // destroyed.
    CDeviceReplyWatch* watch = &m_sheet->Watch();
    sender->SetSentObserver([watch](const BYTE* packet) { watch->OnSent(packet, GetTickCount()); });
  }
  m_sheet->DoModal();
  if (sender) sender->SetSentObserver(nullptr);

  if (CFFile* image = device->FindEepromFile(0)) {
    image->SetModified(true);
    m_doc->SetModifiedFlag(TRUE);
  }
  // m_eng may hold a box from an earlier run when it is not on this sheet, hence the page index
  // check; the sheet must still exist for it.
  const int movedBox = m_sheet->GetPageIndex(&m_eng) >= 0 ? m_eng.GetMovedBox() : -1;
  m_sheet.reset();
  ReleasePages();
  // The move comes last, once the sheet and the per-run pages are gone.
  if (movedBox >= 0) MoveProjectDevice(deviceCode, box, movedBox);
  return false;
}

void CDim::MoveProjectDevice(int deviceCode, int box, int newBox) {
  // Another project device already at that box keeps it: the document refuses.
  m_doc->MoveDevice(deviceCode, box, newBox);
}

void CDim::OnPacket(const BYTE* packet) {
  if (!packet) return;
  if (m_sheet) m_sheet->Watch().OnReceived(packet);
  // The pages in their fixed order; the panel, PEIR enable and IR pages hear nothing.
  // Each takes it through the one door that keeps what the technician typed.
  m_diags.TakePacket(packet);
  // Pages this run did not create are null and are skipped.
  if (m_motion) m_motion->TakePacket(packet);
  if (m_peEng) m_peEng->TakePacket(packet);
  if (m_buttons) m_buttons->TakePacket(packet);
  if (m_presetLev) m_presetLev->TakePacket(packet);
  m_eng.TakePacket(packet);
  m_config.TakePacket(packet);
  m_chLevel.TakePacket(packet);
  if (m_lampRuntime) m_lampRuntime->TakePacket(packet);
  if (m_loadCurrent) m_loadCurrent->TakePacket(packet);
  if (m_battery) m_battery->TakePacket(packet);
}
