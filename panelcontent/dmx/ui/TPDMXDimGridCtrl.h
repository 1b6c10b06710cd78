// The grid of a touch panel's DMX dimmer data: one row per DMX channel of the
// device's "DIMMER__SYS_" file, 17 columns of numbers, join masks, on/off
// switches and the channel's name. It keeps no copy of the channels: every
// edit or toggle reads the file afresh, changes the one field and writes the
// whole file back. The number of channels is fixed when the file is made,
// so rows are neither added nor deleted here.
#pragma once

#include "grid/GridCtrlSX.h"
#include "project/DeviceInfo.h"

class CTPDMXDimCh;

class CTPDMXDimGridCtrl : public CGridCtrlSX {
 public:
  // The columns in their order.
  enum Column : int {
    kColDMXChannel,
    kColArea,
    kColJoin,
    kColRMask,
    kColChannel,
    kColBLA,
    kColName,
    kColSwitch,
    kColDuplicate,
    kColSettings,
    kColPresets,
    kColPresetOffset,
    kColCurrentPreset,
    kColStoredPreset,
    kColMinLevel,
    kColMaxLevel,
    kColSwitchLevel,
    kColumnCount
  };

  CTPDMXDimGridCtrl();
  ~CTPDMXDimGridCtrl() override = default;
  CTPDMXDimGridCtrl(const CTPDMXDimGridCtrl&) = delete;
  CTPDMXDimGridCtrl& operator=(const CTPDMXDimGridCtrl&) = delete;

  // Fills an empty grid with the device's channels.
  void LoadChannels(const CDeviceInfo& device);

  // Stores an edited cell (also a pasted, cut or cleared one) into the file.
  void OnCellEditEnd(int row, int col, LPCSTR text) override;
  // Stores a clicked join or on/off cell into the file.
  void OnCellToggled(const CCellID* cell) override;
  int CellTextLimit(int row, int col) const override;

  const CDeviceInfo& GetDevice() const { return m_device; }
  // The grid column of a column kind; -1 before LoadChannels.
  int GetColumnIndex(Column column) const { return m_columns[column]; }

 protected:
  void AppendRow(const CTPDMXDimCh& channel);
  // Tells the user that the device has no dimmer file, so a change cannot be kept.
  void RefuseMissingFile();
  // Shows the file again after a refused change.
  void Reload();

  int m_columns[kColumnCount];
  CDeviceInfo m_device;
};
