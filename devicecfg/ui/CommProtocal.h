// "Communications Protocol": the serial settings of the bridge's two ports.
// The page keeps a copy of each port's settings, shows one port at a time
// and gives both back to the sheet on OK. Which option boxes show, and what
// they read, follows the protocol chosen.
#pragma once

#include "devicecfg/CommsSettings.h"
#include "platform/framework/PropertySheet.h"

class CPassFiltSh;

// The option boxes' look for a protocol button (0..6, "Closed" last).
struct ProtocolLayout {
  bool showA;
  const char* textA;
  bool showB;
  const char* textB;
  bool showPass;  // 1224
  const char* textPass;
  bool showRS232;  // 1225, 1226, the handshake combo and its label
};
const ProtocolLayout& GetProtocolLayout(int choice);

class CCommProtocal : public CPropertyPage {
 public:
  CCommProtocal();
  CCommsSettings& Copy(int port) { return port == 1 ? m_copy2 : m_copy1; }

  BOOL OnSetActive() override;
  BOOL OnKillActive() override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnPort(UINT id);
  void OnProtocol(UINT id);
  void OnChanged(UINT id);
  void OnSpinChanged(UINT id);

 private:
  CPassFiltSh* Sheet() const;
  void Load();
  void Save();
  void ApplyLayout();
  int CheckedIn(int first, int count) const;

  int m_nPort = 0;
  CCommsSettings m_copy1;
  CCommsSettings m_copy2;
  bool m_bFilling = false;
  bool m_protocolChosen[2] = {false, false};  // a protocol button was clicked for the port

  DECLARE_MESSAGE_MAP()
};
