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

// What the two kinds of range page share: the port they show, the working
// copy of its filter, the list's Remove button and the moments they load
// and save (activation, leaving, the port choice, OK and Apply).
class CCommFiltRangePage : public CPropertyPage {
 public:
  explicit CCommFiltRangePage(UINT templateId) : CPropertyPage(templateId) {}
  CPassFilter& Working() { return m_working; }

  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  virtual void Save() = 0;

 protected:
  void OnOK() override;
  void OnPort(UINT id);
  void OnRemove();
  void OnChoice();

  CPassFiltSh* Sheet() const;
  virtual void Load() = 0;
  // The number of real ranges in the list (the placeholder line is not one).
  virtual int LineCount() const = 0;
  // Deletes line `line`'s range from the working filter; true when it was there.
  virtual bool RemoveLine(int line) = 0;
  virtual void FillList() = 0;
  // Selects the line just added, the last one.
  void SelectLast();

  int m_nPort = 0;
  CPassFilter m_working;

  DECLARE_MESSAGE_MAP()
};

class CCommFiltLogRange : public CCommFiltRangePage {
 public:
  CCommFiltLogRange();
  void Save() override;

 protected:
  BOOL OnInitDialog() override;
  void OnAdd();

 private:
  void Load() override;
  void FillList() override;
  int LineCount() const override { return static_cast<int>(m_lines.size()); }
  bool RemoveLine(int line) override;

  // The ranges of the list's lines, in line order (empty: the placeholder line).
  std::vector<std::pair<int, int>> m_lines;

  DECLARE_MESSAGE_MAP()
};

class CCommFiltDevRange : public CCommFiltRangePage {
 public:
  CCommFiltDevRange();
  // false: the device-to table (the default); true: the device-from table.
  void SetDeviceFrom(bool from) { m_bFrom = from; }
  bool IsDeviceFrom() const { return m_bFrom; }
  void Save() override;

 protected:
  BOOL OnInitDialog() override;
  void OnAdd();

 private:
  void Load() override;
  void FillList() override;
  int LineCount() const override { return static_cast<int>(m_lines.size()); }
  bool RemoveLine(int line) override;
  int Count() const;
  bool GetRange(int index, DeviceRangeRecord* out) const;

  bool m_bFrom = false;
  std::vector<DeviceRangeRecord> m_lines;

  DECLARE_MESSAGE_MAP()
};
