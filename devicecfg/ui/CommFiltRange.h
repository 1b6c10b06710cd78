// The range pages of the pass filter sheet: "Logical Area Ranges" and the
// two device range pages ("Device To Ranges", "Device From Ranges"). Each
// works on a copy of the shown port's filter and writes its table back into
// the sheet's filter when it is left, when the port changes, on Apply and on
// OK. List lines keep their ranges as item data and are never read back
// from their text.
#pragma once

#include <vector>

#include "devicecfg/PassFilter.h"
#include "platform/framework/PropertySheet.h"

class CPassFiltSh;

class CCommFiltLogRange : public CPropertyPage {
 public:
  CCommFiltLogRange();
  CPassFilter& Working() { return m_working; }

  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  void Save();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnApply() override;
  void OnPort(UINT id);
  void OnAdd();
  void OnRemove();
  void OnChoice();

 private:
  CPassFiltSh* Sheet() const;
  void Load();
  void FillList();

  int m_nPort = 0;
  CPassFilter m_working;
  // The ranges of the list's lines, in line order (empty: the placeholder line).
  std::vector<std::pair<int, int>> m_lines;

  DECLARE_MESSAGE_MAP()
};

class CCommFiltDevRange : public CPropertyPage {
 public:
  CCommFiltDevRange();
  // false: the device-to table (the default); true: the device-from table.
  void SetDeviceFrom(bool from) { m_bFrom = from; }
  bool IsDeviceFrom() const { return m_bFrom; }
  CPassFilter& Working() { return m_working; }

  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  void Save();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnPort(UINT id);
  void OnAdd();
  void OnRemove();
  void OnChoice();

 private:
  CPassFiltSh* Sheet() const;
  void Load();
  void FillList();
  int Count() const;
  bool GetRange(int index, DeviceRangeRecord* out) const;

  bool m_bFrom = false;
  int m_nPort = 0;
  CPassFilter m_working;
  std::vector<DeviceRangeRecord> m_lines;

  DECLARE_MESSAGE_MAP()
};
