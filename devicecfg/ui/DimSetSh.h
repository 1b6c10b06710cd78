// The device settings sheet: the pages of one device, the sheet's copy of
// the device's main-board EEPROM image (or only its identity), the pages'
// step interval, whether they read on opening, and the tab captions. Closed
// with values typed but not written (OK, Escape, the close box), it asks
// whether to write them to the device first; closed while a write goes on,
// it stops the write and says what was sent.
#pragma once

#include <vector>

#include "devicecfg/DeviceReplyWatch.h"
#include "devicecfg/TabSettings.h"
#include "platform/framework/PropertySheet.h"
#include "project/FFile.h"

class CDimPage;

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
  // The device's name as the sheet's messages give it.
  CString DeviceName() const;
  // The pages that show values the device does not hold (and, asked for,
  // those whose writes the device did not confirm by reading them back).
  std::vector<CDimPage*> PagesWithUnwritten(bool unconfirmedToo = false) const;
  // While a write asked for on closing goes out and is read back.
  bool IsWritingOnClose() const { return m_closing; }
  // While it does, the keys that change pages do nothing (leaving a page stops its steps).
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL OnInitDialog() override;
  void OnTimer(UINT_PTR id);
  void OnDestroy();
  void OnSheetOK();
  void OnSheetCancel();
  LRESULT OnSheetClose(WPARAM, LPARAM);

 private:
  // Asks about values not written; true when the sheet may close now.
  bool MayClose(int result);
  // Stops the pages' writes under way; what each had sent and not, or
  // empty when none was writing.
  CString StopWrites();
  void ReleaseHeldBack();
  // Closing again while the write asked for on closing goes on: it stops,
  // what it sent is said, and the sheet closes.
  void StopWriteOnClose();
  void BeginWriteOnClose(const std::vector<CDimPage*>& pages, int result);
  void EndWriteOnClose(bool close);
  void CheckWriteOnClose();
  void EnableClosing(bool enable);

  CFFile m_image;
  bool m_closing = false;
  int m_closeResult = 0;
  unsigned m_repliesBefore = 0;
  bool m_readBack = false;                // a page's write waits for its reading back
  std::vector<CDimPage*> m_stored;        // pages stored into the project's copy
  std::vector<CDimPage*> m_unanswered;    // pages whose messages get no answer
  bool m_autoRead = false;
  int m_stepInterval = 100;
  CTabSettings m_tabs;
  CDeviceReplyWatch m_watch;

  DECLARE_MESSAGE_MAP()
};
