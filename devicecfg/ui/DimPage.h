// What every page of the device settings sheet shares: the device, step
// interval and read-on-opening flag of its sheet, the device's channel
// count, the step timer (id 1), the "Connection Type" choice, and the
// packet hand-on from the controller.
#pragma once

#include "platform/framework/PropertySheet.h"

class CDimSetSh;
class CVarnetPacketSender;

class CDimPage : public CPropertyPage {
 public:
  static constexpr UINT_PTR kStepTimer = 1;

  explicit CDimPage(UINT templateId);

  // False without a window, a sheet, or a device the sheet accepts.
  bool GetSheetDevice(int* code, int* box) const;
  // The sheet's interval; 250 without a window or a sheet.
  int GetStepInterval() const;
  // The sheet's flag; true without a window or a sheet.
  bool IsAutoRead() const;
  // 2 "Messages" (a raw packet), 1 "Cache", 0 "Base Interface".
  virtual int GetConnectionType() const;
  // A received packet, on the user-interface thread.
  virtual void OnPacket(const BYTE* packet) { (void)packet; }
  bool IsStepping() const { return m_timer != 0; }

 protected:
  CDimSetSh* Sheet() const;
  static CVarnetPacketSender* Sender();
  // The sheet device's channels (0 without a device).
  int ChannelCount() const;
  bool StartStepTimer(UINT ms);
  void StopStepTimer();
  // Selects "Messages"; hides the group and its choices when the choice is
  // off in the settings, else disables them on a direct serial link when
  // the page asks for that.
  void SetUpConnectionType(const int* ids, int count, bool disableOnSerial);
  bool IsChecked(int id) const;
  void ShowItem(int id, bool show);
  void EnableItem(int id, bool enable);

  int m_messagesId = 0;
  int m_cacheId = 0;

 private:
  UINT_PTR m_timer = 0;
};
