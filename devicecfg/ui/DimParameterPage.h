// What the sensor and button pages share: one parameter of the device shown
// through a control table, read with one request when the page opens (and on
// "Request Data"), listed field by field, and written back as one parameter
// configure message ("Write Data").
#pragma once

#include "devicecfg/ui/DimPage.h"
#include "devicecfg/ui/DimSensorTables.h"
#include "platform/framework/ListCtrl.h"
#include "platform/framework/SpinButtonCtrl.h"

struct EntityParameterRecord;

class CDimParameterPage : public CDimPage {
 public:
  CDimParameterPage(UINT templateId, const DimTablePage* layout);
  ~CDimParameterPage() override;

  // A reply with the page's entity and parameter, from whichever device.
  void OnPacket(const BYTE* packet) override;
  CListCtrl& List() { return m_list; }
  // The controls' values as "Write Data" sends them; false when a spin's
  // text does not read as a number its bytes can hold (nothing is sent then).
  bool GatherParameter(EntityParameterRecord* record);
  // On closing: "Write Data", then "Request Data" to read the values back.
  bool WriteUnwritten() override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnTimer(UINT_PTR id);
  void OnRequest();
  void OnWrite();

  // The instance shown (the spin's), 0 for a parameter of the device itself.
  int Instance() const;
  const DimTablePage* Layout() const { return m_layout; }
  void SetLayout(const DimTablePage* layout) { m_layout = layout; }
  // Whether a reply's parameter is the page's.
  virtual bool IsParameter(int parameter) const { return parameter == m_layout->parameter; }
  virtual bool SendRequest(CVarnetPacketSender* sender, int code, int box) = 0;
  // The table's controls, whose values the device holds.
  std::vector<int> TableControls() const;

 private:
  const DimTablePage* m_layout;
  CSpinButtonCtrl m_instance;
  CListCtrl m_list;
  int m_step = -1;

  DECLARE_MESSAGE_MAP()
};
