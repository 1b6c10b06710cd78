#include "devicecfg/ui/Dim.h"

#include "devicecfg/ui/DimSetSh.h"
#include "panelcontent/lcd/ui/TPGeneral.h"
#include "project/DeviceFeatures.h"
#include "project/DeviceTypeName.h"
#include "project/OptKRN.h"
#include "project/document/KestruneDoc.h"

CDim::CDim(CKestruneDoc* doc) : m_doc(doc) {}

CDim::~CDim() {
  m_sheet.reset();
  m_presetLev.reset();
  m_lampRuntime.reset();
  m_loadCurrent.reset();
  m_general.reset();
}

bool CDim::ShowSettings(int deviceCode, int box, int kind) {
  if (!m_doc) return false;
  CFFile* selected = m_doc->GetSelectedFile(m_doc->GetSelection());
  CDeviceData* device = m_doc->FindDevice(deviceCode, box);
  if (!device) return false;

  char name[256] = {};
  GetDeviceTypeName(name, deviceCode, 2, box);
  m_sheet = std::make_unique<CDimSetSh>((CString("Controller Settings ") + name).GetString(), nullptr, 0);

  CDeviceFeatures features;
  if (features.SetDevice(deviceCode, box)) {
    switch (kind) {
      case kLevels:
        if (features.HasChannelLevels()) {
          m_sheet->AddPage(&m_chLevel);
          m_presetLev = std::make_unique<CDimPresetLev>();
          m_sheet->AddPage(m_presetLev.get());
          m_sheet->AddPage(&m_config);
        }
        break;
      case kSettings:
        if (features.HasChannelLevels()) {
          m_sheet->AddPage(&m_config);
          m_lampRuntime = std::make_unique<CDimLampRuntime>();
          m_sheet->AddPage(m_lampRuntime.get());
          m_loadCurrent = std::make_unique<CDimLoadCurr>();
          m_sheet->AddPage(m_loadCurrent.get());
        }
        break;
      case kNetworkElectrical:
        if (features.IsTouchPanel() && selected) {
          m_general = std::make_unique<CTPGeneral>();
          m_general->LoadSettings(selected);
          m_sheet->AddPage(m_general.get());
        }
        break;
      case kDiagnostics:
        if (features.HasDiagnostics()) m_sheet->AddPage(&m_diags);
        break;
      default:
        break;
    }
  }

  if (const CFFile* image = device->FindEepromFile(0))
    m_sheet->Image().CopyFrom(image, true);
  else
    m_sheet->SetDevice(deviceCode, box);
  const COptKRN* options = GetAppOptions();
  m_sheet->SetStepInterval(options ? options->GetRetryDelay() : 400);
  m_sheet->SetAutoRead(options ? options->GetOptReqestDeviceSettings() : true);
  m_sheet->DoModal();

  if (CFFile* image = device->FindEepromFile(0)) {
    image->SetModified(true);
    m_doc->SetModifiedFlag(TRUE);
  }
  m_sheet.reset();
  m_presetLev.reset();
  m_lampRuntime.reset();
  m_loadCurrent.reset();
  m_general.reset();
  return false;
}

void CDim::OnPacket(const BYTE* packet) {
  if (!packet) return;
  // The pages in their fixed order; the panel page hears nothing.
  m_diags.OnPacket(packet);
  if (m_presetLev) m_presetLev->OnPacket(packet);
  m_config.OnPacket(packet);
  m_chLevel.OnPacket(packet);
  if (m_lampRuntime) m_lampRuntime->OnPacket(packet);
  if (m_loadCurrent) m_loadCurrent->OnPacket(packet);
}
