// Preset recall from the "Panel" toolbar and the "Presets" dialog.
#include "app/KestruneApp.h"
#include "app/PresetsDlg.h"

void CKestruneApp::OnRecallPreset(UINT id) {
  if (id == ID_PRESET_CONFIG) {
    CPanelCfg dialog(GetMainFrame());
    dialog.m_nArea = m_presets.area;
    dialog.m_nFade = m_presets.fade;
    dialog.SetConnectionType(m_presets.delivery);
    if (dialog.DoModal() != IDOK) return;
    m_presets.area = dialog.m_nArea;
    m_presets.fade = dialog.m_nFade;
    m_presets.delivery = dialog.GetConnectionType();
    return;
  }
  if (id < ID_PRESET_1 || id > ID_PRESET_12 || m_presets.delivery != kPresetMessages) return;
  // Varnet2 presets are asked for anew on every recall.
  const bool varnet2 = m_opt.GetD2Features() != 0 && COptKRN::GetD2Presets();
  BYTE packet[kVarnetMaxPacket] = {};
  if (BuildPresetPacket(static_cast<int>(id - ID_PRESET_1) + 1, m_presets, varnet2, packet) == 0) return;
  // Without the link lock, as every send of this thread (see GetSender).
  if (IBaseVarnetPacketSender* sender = GetSender()) sender->SendPacket(packet, 0);
}
