// What the system offers for a device, by its device code: settings pages,
// menu commands, channel counts and version-2 widgets of touch panels.
#pragma once

#include "project/DeviceInfo.h"

class CDeviceFeatures {
 public:
  CDeviceFeatures() = default;
  virtual ~CDeviceFeatures() = default;

  // Code 1..255 and box 0..65535; computes every flag from the code. The
  // channel levels of 207 and 243 follow bit 3 of Options/TBA at this call.
  bool SetDevice(int code, int box);

  bool HasChannelLevels() const { return m_bChannelLevels; }
  bool HasDimmerChannels() const { return m_bDimmerChannels; }
  bool HasButtons() const { return m_bButtons; }
  bool HasMotionSensor() const { return m_bMotion; }
  bool HasPE() const { return m_bPE; }
  bool HasDiagnostics() const { return m_bDiagnostics; }
  bool IsPanelFamily() const { return m_bPanelFamily; }
  bool HasEngineering() const { return m_bEngineering; }
  bool IsTouchPanel() const { return m_info.m_nDeviceCode == 207; }
  bool IsTouchPanelDevice() const { return IsTouchPanel(); }
  bool HasFlashFiles() const;
  int GetChannelCount() const;

 private:
  CDeviceInfo m_info;
  bool m_bPE = false;
  bool m_bEngineering = false;
  bool m_bPanelFamily = false;
  bool m_bDimmerChannels = false;
  bool m_bDiagnostics = false;
  bool m_bMotion = false;
  bool m_bChannelLevels = false;
  bool m_bButtons = false;
};

// True for a touch panel (code 207) with Options/V2Widgets on whose main-board
// firmware minor version is above 0x24.
bool SupportsV2Widgets(const CDeviceInfo* info);
