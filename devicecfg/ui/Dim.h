// The device settings controller: one modal sheet for one project device,
// with the pages that suit the device and the kind of settings asked for
// (0 levels, 1 settings, 2 network-electrical, 3 diagnostics), and every
// received packet offered to those pages while the sheet is open.
#pragma once

#include <memory>

#include "devicecfg/ui/DimBatteryTest.h"
#include "devicecfg/ui/DimChLevel.h"
#include "devicecfg/ui/DimConfig.h"
#include "devicecfg/ui/DimDiags.h"
#include "devicecfg/ui/DimEng.h"
#include "devicecfg/ui/DimLampRuntime.h"
#include "devicecfg/ui/DimLoadCurr.h"
#include "devicecfg/ui/DimMot.h"
#include "devicecfg/ui/DimPEEng.h"
#include "devicecfg/ui/DimPEIREnable.h"
#include "devicecfg/ui/DimPresetLev.h"
#include "project/document/PacketSlots.h"

class CDimSetSh;
class CKestruneDoc;
class CTPGeneral;

class CDim : public CDevicePacketSink {
 public:
  enum Kind { kLevels = 0, kSettings = 1, kNetworkElectrical = 2, kDiagnostics = 3 };

  explicit CDim(CKestruneDoc* doc);
  ~CDim() override;
  CDim(const CDim&) = delete;
  CDim& operator=(const CDim&) = delete;

  // Runs the sheet; nothing is shown for a device the project does not have.
  // Always false.
  bool ShowSettings(int deviceCode, int box, int kind);
  void OnPacket(const BYTE* packet) override;

  // While ShowSettings runs: the sheet (null otherwise).
  CDimSetSh* GetSheet() const { return m_sheet.get(); }
  CDimChLevel& ChannelLevelPage() { return m_chLevel; }
  CDimConfig& ConfigPage() { return m_config; }
  CDimDiags& DiagnosticsPage() { return m_diags; }
  CDimEng& EngineeringPage() { return m_eng; }
  // While ShowSettings runs, when the sheet has it (null otherwise).
  CDimPresetLev* PresetLevelPage() const { return m_presetLev.get(); }
  CDimLampRuntime* LampRuntimePage() const { return m_lampRuntime.get(); }
  CDimLoadCurr* LoadCurrentPage() const { return m_loadCurrent.get(); }
  CDimBatteryTest* BatteryTestPage() const { return m_battery.get(); }
  CDimMot* MotionPage() const { return m_motion.get(); }
  CDimMot* ButtonsPage() const { return m_buttons.get(); }
  CDimPEEng* PEEngineeringPage() const { return m_peEng.get(); }
  CDimPEIREnable* PEIREnablePage() const { return m_peir.get(); }

 private:
  void AddEngineering(bool startPreset);
  // The project's device and its files move to the box the device was given.
  void MoveProjectDevice(int deviceCode, int box, int newBox);
  void ReleasePages();

  CKestruneDoc* m_doc;
  std::unique_ptr<CDimSetSh> m_sheet;
  CDimDiags m_diags;
  CDimEng m_eng;
  CDimConfig m_config;
  CDimChLevel m_chLevel;
  std::unique_ptr<CDimPresetLev> m_presetLev;
  std::unique_ptr<CDimLampRuntime> m_lampRuntime;
  std::unique_ptr<CDimLoadCurr> m_loadCurrent;
  std::unique_ptr<CDimBatteryTest> m_battery;
  std::unique_ptr<CDimMot> m_motion;
  std::unique_ptr<CDimMot> m_buttons;
  std::unique_ptr<CDimPEEng> m_peEng;
  std::unique_ptr<CDimPEIREnable> m_peir;
  std::unique_ptr<CTPGeneral> m_general;
};
