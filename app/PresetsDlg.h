// Preset recall: twelve commands recall presets 1 to 12 in one area of the
// lighting network, as one logical preset message through the packet
// sender; the "Presets" dialog sets the area and the fade time for the run.
#pragma once

#include "platform/framework/Dialog.h"

constexpr UINT IDD_PRESETS = 160;
constexpr int IDC_PRESET_AREA_SPIN = 1072;
constexpr int IDC_PRESET_AREA = 1073;
constexpr int IDC_PRESET_FADE = 1184;
constexpr int IDC_PRESET_FADE_SPIN = 1185;
constexpr int IDC_PRESET_MESSAGES = 1227;
constexpr int IDC_PRESET_BASE_INTERFACE = 1228;
constexpr int IDC_PRESET_CACHE = 1229;
constexpr int IDC_PRESET_CONNECTION = 1237;
constexpr int IDC_PRESET_VARNET2 = 1422;

// Delivery values: only messages through the packet sender can be chosen.
enum : int { kPresetBaseInterface = 0, kPresetCache = 1, kPresetMessages = 2 };

// The preset settings, kept for the run only.
struct PresetSettings {
  int area = 1;
  int fade = 2000;  // milliseconds
  int delivery = kPresetMessages;
};

// The logical preset message for preset 1..12 into out (at least 16 bytes),
// checksum bytes left 0 for the sender; its length, 0 for a preset outside 1..12.
int BuildPresetPacket(int preset, const PresetSettings& settings, bool varnet2, BYTE* out);

class CPanelCfg : public CDialog {
 public:
  explicit CPanelCfg(CWnd* parent = nullptr);

  void SetConnectionType(int delivery) { m_nDelivery = delivery; }
  int GetConnectionType() const { return m_nDelivery; }

  int m_nArea = 1;
  int m_nFade = 2000;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

  int m_nDelivery = kPresetMessages;
  bool m_bVarnet2 = false;
};

void RegisterPresetsResources();
