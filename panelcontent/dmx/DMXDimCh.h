// The DMX dimmer data file "DIMMER__SYS_" of a touch panel: a 50-byte header,
// one 32-byte record per DMX channel, the channel names, the device name and,
// when the editor writes it, the list of the panel's scenes.
#pragma once

#include <vector>

#include "platform/base/Collections.h"
#include "platform/base/Object.h"
#include "project/DeviceInfo.h"

namespace dimmerfile {
constexpr unsigned kHeaderSize = 50;
constexpr unsigned kRecordSize = 32;
constexpr int kMaxText = 120;
constexpr int kDefaultChannels = 64;
constexpr int kMaxNewChannels = 64;
constexpr const char* kFileName = "DIMMER__SYS_";
}  // namespace dimmerfile

class CTPDMXDimCh : public CObject {
  DECLARE_DYNAMIC(CTPDMXDimCh)

 public:
  CTPDMXDimCh() = default;

  int GetDMXChannel() const { return m_nDMXChannel; }
  void SetDMXChannel(int v) { m_nDMXChannel = v; }
  int GetArea() const { return m_nArea; }
  void SetArea(int v) { m_nArea = v; }
  int GetChannel() const { return m_nChannel; }
  void SetChannel(int v) { m_nChannel = v; }
  BYTE GetSwitch() const { return m_bSwitch; }
  void SetSwitch(BYTE v) { m_bSwitch = v; }
  BYTE GetDuplicate() const { return m_bDuplicate; }
  void SetDuplicate(BYTE v) { m_bDuplicate = v; }
  int GetBLA() const { return m_nBLA; }
  void SetBLA(int v) { m_nBLA = v; }
  int GetJoinMask() const { return m_nJoinMask; }
  void SetJoinMask(int v) { m_nJoinMask = v; }
  int GetRMask() const { return m_nRMask; }
  void SetRMask(int v) { m_nRMask = v; }
  // 1..256, stored as one byte holding the value minus 1.
  int GetPresetOffset() const { return m_nPresetOffset; }
  void SetPresetOffset(int v) { m_nPresetOffset = v; }
  int GetCurrentPreset() const { return m_nCurrentPreset; }
  void SetCurrentPreset(int v) { m_nCurrentPreset = v; }
  int GetStoredPreset() const { return m_nStoredPreset; }
  void SetStoredPreset(int v) { m_nStoredPreset = v; }
  int GetMinLevel() const { return m_nMinLevel; }
  void SetMinLevel(int v) { m_nMinLevel = v; }
  int GetMaxLevel() const { return m_nMaxLevel; }
  void SetMaxLevel(int v) { m_nMaxLevel = v; }
  // Record bytes 22-23, which no editor column shows; carried as read.
  int GetUnshownValue() const { return m_nUnshownValue; }
  void SetUnshownValue(int v) { m_nUnshownValue = v; }
  int GetSwitchLevel() const { return m_nSwitchLevel; }
  void SetSwitchLevel(int v) { m_nSwitchLevel = v; }
  CString GetName() const { return m_strName; }
  void SetName(const CString& name) { m_strName = name; }
  BYTE GetSettingsFixed() const { return m_bSettingsFixed; }
  void SetSettingsFixed(BYTE v) { m_bSettingsFixed = v; }
  BYTE GetPresetsProgrammed() const { return m_bPresetsProgrammed; }
  void SetPresetsProgrammed(BYTE v) { m_bPresetsProgrammed = v; }

 private:
  int m_nDMXChannel = 1;
  int m_nArea = 1;
  int m_nChannel = 1;
  BYTE m_bSwitch = 0;
  BYTE m_bDuplicate = 0;
  int m_nBLA = 0xFFFF;
  int m_nJoinMask = 0xFF;
  int m_nRMask = 0;
  int m_nPresetOffset = 1;
  int m_nCurrentPreset = 0;
  int m_nStoredPreset = 0;
  int m_nMinLevel = 0;
  int m_nMaxLevel = 255;
  int m_nUnshownValue = 0;
  int m_nSwitchLevel = 0;
  CString m_strName;
  BYTE m_bSettingsFixed = 0;
  BYTE m_bPresetsProgrammed = 0;
};

class CTPDMXDimChs : public CObArray {
 public:
  CTPDMXDimChs() = default;
  ~CTPDMXDimChs() { RemoveAll(); }
  CTPDMXDimChs(const CTPDMXDimChs&) = delete;
  CTPDMXDimChs& operator=(const CTPDMXDimChs&) = delete;

  void RemoveAll();
  CTPDMXDimCh* GetChannel(INT_PTR index) const;

  void ReadDimmerFile(const CDeviceInfo& device);
  void WriteDimmerFile();
  // Creates a default file of N channels (0 means 64) and gives it to the
  // project; false when nothing was stored.
  bool NewDimmerFile(const CDeviceInfo& device);

  // Parses an image into the list; false (list empty) when it is too short
  // for its header or its records.
  bool ReadImage(const BYTE* data, unsigned length);
  // The file image of the current channels; with a scene list of 1..sceneCount
  // when sceneCount > 0. Empty when the offsets would not fit their 16 bits.
  std::vector<BYTE> BuildImage(int sceneCount) const;

  const CDeviceInfo& GetDevice() const { return m_device; }
  bool IsLoaded() const { return m_bLoaded != 0; }
  int GetChannelCount() const { return m_nChannels; }
  void SetChannelCount(int n) { m_nChannels = n; }
  CString GetDeviceName() const { return m_strDeviceName; }
  void SetDeviceName(const CString& name) { m_strDeviceName = name; }

 private:
  CDeviceInfo m_device;
  BYTE m_bLoaded = 0;
  int m_nChannels = 0;
  CString m_strDeviceName;
};
