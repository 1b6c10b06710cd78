// "Message Transmission and Translation Filters": one bridge's two ports,
// their serial settings (from the bridge's EEPROM image) and their pass
// filters ("PASSFLT0BIN_" for port 1, "PASSFLT1BIN_" for port 2). The sheet
// holds working copies; its pages show one port at a time and save into the
// copies when the port changes, when they are left, on Apply and on OK. Only
// OK and Apply put anything into the project.
#pragma once

#include <memory>

#include "devicecfg/CommsSettings.h"
#include "devicecfg/PassFilter.h"
#include "devicecfg/TabSettings.h"
#include "devicecfg/ui/CommFiltRange.h"
#include "devicecfg/ui/CommProtocal.h"
#include "devicecfg/ui/PassFiltLogPg.h"
#include "platform/framework/PropertySheet.h"

class CKestruneDoc;
class CSelObj;

class CPassFiltSh : public CPropertySheet {
 public:
  explicit CPassFiltSh(const char* caption, CWnd* parent = nullptr, UINT selectPage = 0);
  ~CPassFiltSh() override;

  void SetCurrentPort(int port);
  int GetCurrentPort() const { return m_nPort; }
  // 1 the logical page, 2 the physical page, anything else the protocol page.
  void SetStartPage(int page) { m_nStartPage = page; }
  // The bridge owns both filters; false when a filter refuses the device.
  bool SetDevice(int code, int box);
  void GetDevice(int* code, int* box) const;

  // Port 0 ("PASSFLT0BIN_") or 1 ("PASSFLT1BIN_"); null otherwise.
  CPassFilter* GetFilterFile(int port);
  void SetFilterFile(const CFFile* file, int port);
  CCommsSettings* GetCommsSettings(int port);
  void SetCommsSettings(const BYTE* settings16, int port);
  bool SetTabCaption(int index, const CString& caption) { return m_tabs.SetCaption(index, caption); }

  // Where OK and Apply store: the project and the bridge's EEPROM image
  // (null when the bridge has none with data).
  void SetTarget(CKestruneDoc* doc, CFFile* eeprom) {
    m_doc = doc;
    m_eeprom = eeprom;
  }
  // Writes both ports' settings into the image and files copies of both
  // filters into the project. True.
  bool Apply();
  // Adds a page after the five built in (the device-from range page).
  void AddExtraPage(CPropertyPage* page) { AddPage(page); }

  CCommProtocal& ProtocolPage() { return m_protocol; }
  CPassFiltLogPg& LogicalPage() { return m_logical; }
  CPassFiltLogPg& PhysicalPage() { return m_physical; }
  CCommFiltLogRange& AreaPage() { return m_area; }
  CCommFiltDevRange& DeviceToPage() { return m_deviceTo; }

  // The set tab captions go on their tabs and the start page opens.
  INT_PTR DoModal() override;

 protected:
  void OnApplyNow();

 private:
  CTabSettings m_tabs;
  CCommFiltDevRange m_deviceTo;
  CCommFiltLogRange m_area;
  CPassFilter m_filter2;
  CPassFilter m_filter1;
  CCommsSettings m_settings2;
  CCommsSettings m_settings1;
  int m_nPort = 0;
  int m_nStartPage = 0;
  int m_nBox = 0;
  int m_nCode = 0;
  CCommProtocal m_protocol;
  CPassFiltLogPg m_physical;
  CPassFiltLogPg m_logical;
  CKestruneDoc* m_doc = nullptr;
  CFFile* m_eeprom = nullptr;

  DECLARE_MESSAGE_MAP()
};

class CPassFilterSet {
 public:
  virtual ~CPassFilterSet() = default;
  // The pass filter command (and the file settings command on a selected
  // filter file): runs the sheet for the selection's device. True when OK
  // stored the settings and filters into the project.
  static bool EditSettings(CKestruneDoc* doc, const CSelObj* sel, UINT command = 0, CWnd* parent = nullptr);
};
