// "Logical" and "Physical": the transmission codes of one port's filter, a
// row of four radio buttons per message class ("TL + Pass", "TL + Block",
// "Pass", "Block"), the Varnet1 3c or 6c choice and the packet length limit.
// One page class in two modes; the page edits the sheet's filter directly.
#pragma once

#include "platform/framework/PropertySheet.h"

class CPassFiltSh;

// One radio row: its first button and, per mode, the header byte and low bit
// of its 2-bit code (byte -1: the row is hidden in that mode).
struct TransmissionRow {
  int firstId;
  int logicalByte;
  int logicalBit;
  int physicalByte;
  int physicalBit;
};
extern const TransmissionRow kTransmissionRows[19];

class CPassFiltLogPg : public CPropertyPage {
 public:
  enum Mode { kLogical = 0, kPhysical = 1 };
  CPassFiltLogPg();
  void SetMode(int mode) { m_nMode = mode; }
  int GetMode() const { return m_nMode; }
  void SetPort(int port) { m_nPort = port; }

  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  // Stores the controls into the filter of the port shown.
  void Save();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnApply() override;
  void OnPort(UINT id);
  void OnRadio(UINT id);
  void OnLimitChanged();

 private:
  CPassFiltSh* Sheet() const;
  void Load();

  int m_nMode = kLogical;
  int m_nPort = 0;
  bool m_bFilling = false;

  DECLARE_MESSAGE_MAP()
};
