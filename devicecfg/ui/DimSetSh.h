// The device settings sheet: the pages of one device, the sheet's copy of
// the device's main-board EEPROM image (or only its identity), the pages'
// step interval, whether they read on opening, and the tab captions.
#pragma once

#include "devicecfg/DeviceReplyWatch.h"
#include "devicecfg/TabSettings.h"
#include "platform/framework/PropertySheet.h"
#include "project/FFile.h"

class CDimSetSh : public CPropertySheet {
 public:
  explicit CDimSetSh(const char* caption, CWnd* parent = nullptr, UINT selectPage = 0);
  explicit CDimSetSh(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
  ~CDimSetSh() override;

  // Code 0..255 and box 0..65535; anything else is refused and changes nothing.
  bool SetDevice(int code, int box);
  bool GetDevice(int* code, int* box) const;
  bool GetDeviceInfo(CDeviceInfo* out) const;
  CFFile& Image() { return m_image; }

  void SetStepInterval(int ms) { m_stepInterval = ms; }
  int GetStepInterval() const { return m_stepInterval; }
  void SetAutoRead(bool autoRead) { m_autoRead = autoRead; }
  bool IsAutoRead() const { return m_autoRead; }
  bool SetTabTitle(int index, const CString& title) { return m_tabs.SetCaption(index, title); }

  // The set captions go on their tabs before the sheet shows.
  INT_PTR DoModal() override;
  // What the device answers while the sheet is open: a request it leaves
  // unanswered is said in a message that names the device.
  CDeviceReplyWatch& Watch() { return m_watch; }
  // Says that the device did not answer, once until it is heard again.
  void CheckReplies();

 protected:
  BOOL OnInitDialog() override;
  void OnTimer(UINT_PTR id);
  void OnDestroy();

 private:
  CFFile m_image;
  bool m_autoRead = false;
  int m_stepInterval = 100;
  CTabSettings m_tabs;
  CDeviceReplyWatch m_watch;

  DECLARE_MESSAGE_MAP()
};
