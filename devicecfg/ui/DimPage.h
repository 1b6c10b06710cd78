// What every page of the device settings sheet shares: the device, step
// interval and read-on-opening flag of its sheet, the device's channel
// count, the step timer (id 1), the "Connection Type" choice, and the
// packet hand-on from the controller.
#pragma once

#include <map>
#include <vector>

#include "platform/base/String.h"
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
  // How the controller hands the page a packet: OnPacket, except that a
  // field the technician changed since the page last asked the device (a
  // push button of the page, or the sheet's write on closing) keeps what was
  // typed, and so counts as not written. A reply to an older request is late
  // for it. A slider sends its value as it moves: a late reply keeps it
  // where it was put, as the device was last given it.
  void TakePacket(const BYTE* packet);
  bool IsStepping() const { return m_timer != 0; }

  // What the sheet asks each page before it closes. The controls whose value
  // differs from what the device last told the page or was last given by it:
  // values typed but not written. A value read and left alone is none.
  std::vector<int> UnwrittenControls() const;
  // Values written whose reading back showed something else, or has not
  // come yet: the device did not (or not yet) confirm them.
  std::vector<int> UnconfirmedControls() const;
  // Forgets what earlier writes are waiting to be confirmed.
  void ForgetWrites();
  // The values not written now wait to be confirmed by reading them back.
  void ExpectWrites();
  // Whether every value not written can be sent; when not, the page says
  // which field holds what it cannot take, and the focus is left on it.
  virtual bool CanWriteUnwritten() { return CheckFields() != FALSE; }
  // Writes them as the page's own Write button does, then reads them back so
  // that UnconfirmedControls says whether the device took them. False when
  // the page has nothing it can send.
  virtual bool WriteUnwritten() { return false; }
  // While a write or its reading back still goes on.
  virtual bool IsBusy() const { return IsStepping(); }
  // How the page learns that what it wrote was taken: the device's answer to
  // a reading back, at once (the page stores into the project's copy), or
  // never (messages that no device answers).
  enum class WriteProof { kReadBack, kAtOnce, kNone };
  virtual WriteProof HowWritesAreProven() const { return WriteProof::kReadBack; }
  // For a page whose writes get no answer: where they went, as the
  // technician is told after the sheet sent them ("to area 1").
  virtual CString UnansweredDestination() const { return {}; }

  // A write that goes out step by step (a Write button of the page, or the
  // sheet's write on closing) and has not sent everything yet.
  bool IsWriting() const { return !m_writeCovers.empty(); }
  // What a write that was stopped had sent, and what not, by the names the
  // technician knows the fields by.
  struct StoppedWrite {
    std::vector<CString> sent;
    std::vector<CString> notSent;
  };
  // Stops the page's steps as closing the sheet does. A write under way ends
  // where it is: what went out stays sent, the rest is not sent, and while
  // the sheet closes it is not offered again as a value typed and not written.
  StoppedWrite StopSteps();
  // Values held back by a write that was stopped count as typed again.
  void ReleaseHeldBack() { m_heldBack.clear(); }

  // A page stores nothing when it is left: its values go to the device only
  // through its Write buttons and the sheet's close question, which check them.
  BOOL OnKillActive() override { return TRUE; }
  bool StoresFieldsOnApply() const override { return false; }
  CString FieldRefusalOutcome() const override { return "Nothing was written."; }

 protected:
  BOOL OnInitDialog() override;
  // Notes what the technician changes and asks; a Write button sends nothing
  // while a field it sends holds what it cannot take.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // Notes a slider that the technician moves.
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  CDimSetSh* Sheet() const;
  static CVarnetPacketSender* Sender();
  // The sheet device's channels (0 without a device).
  int ChannelCount() const;
  // The step timer; the page's cancel button follows it.
  bool StartStepTimer(UINT ms);
  void StopStepTimer();
  // Selects "Messages"; hides the group and its choices when the choice is
  // off in the settings, else disables them on a direct serial link when
  // the page asks for that.
  void SetUpConnectionType(const int* ids, int count, bool disableOnSerial);
  bool IsChecked(int id) const;
  void ShowItem(int id, bool show);
  void EnableItem(int id, bool enable);

  // The controls that hold device values: each one's shown value now is what
  // the device holds until the user changes it.
  void TrackDeviceValues(const std::vector<int>& ids);
  // The control now shows what the device told the page.
  void KeepAsDeviceValue(int id);
  // The control's value was just sent to the device.
  void KeepAsWritten(int id);
  // A write that goes out step by step starts: it covers these controls,
  // each noted as sent once it is (KeepAsWritten, NoteSent). It ends when
  // the step timer stops.
  void BeginWrite(const std::vector<int>& ids);
  void NoteSent(int id);
  // The name of the field a control shows, as a message lists it: its label,
  // or a box's own text.
  virtual CString WrittenFieldName(int id) const;
  // Ends the page's sequence as its own Cancel button does; at least the
  // step timer stops.
  virtual void StopSequence() { StopStepTimer(); }
  // What the page's "Cancel Read"/"Cancel Write" button does: the sequence
  // under way stops where it is.
  virtual void CancelSequence() { StopSequence(); }
  // Each of the controls now shows what the device holds, or, for a page
  // whose writes get no answer, what was last sent.
  void KeepAsDeviceValues(const std::vector<int>& ids);
  // The controls among ids whose values are typed but not written.
  std::vector<int> UnwrittenAmong(const std::vector<int>& ids) const;
  // What was sent was not taken: the device still holds deviceValue, and the
  // control's value counts as not written.
  void ForgetWrite(int id, const CString& deviceValue);
  // An edit's text as a number when it reads as one, else the text; a box's
  // check state; a spin's buddy's text.
  CString ShownValue(int id) const;

  // While a packet is taken: whether the control was changed since the page
  // last asked, so that what the packet says for it is late. A page that
  // shows one value in several controls (a slider and its percent) leaves
  // them all as they are.
  bool IsLateFor(int id) const;

  // While the fields of a Write button are checked, its id: a page whose
  // rows that button does not all send checks only the rows it sends. 0 when
  // everything the page holds is to be written (on closing).
  int CheckingButton() const { return m_checkingButton; }

  int m_messagesId = 0;
  int m_cacheId = 0;
  std::vector<int> m_writeButtons;  // the page's Write buttons
  // The page's "Cancel Read"/"Cancel Write" button (0 for none): offered
  // exactly while the step timer runs, since only then is there a read or a
  // write to stop.
  int m_cancelButton = 0;

 private:
  UINT_PTR m_timer = 0;
  int m_checkingButton = 0;
  std::map<int, CString> m_deviceValues;
  std::map<int, CString> m_written;  // sent, not yet read back
  std::vector<int> m_notTaken;       // read back as something else than sent
  // The technician's input, in order: when each field was last changed and
  // when the page was last asked to go to the device.
  unsigned m_inputCount = 0;
  unsigned m_askedAt = 0;
  std::map<int, unsigned> m_changedAt;
  bool m_taking = false;  // inside TakePacket
  std::vector<int> m_writeCovers;  // the controls of the write under way
  std::vector<int> m_writeSent;    // those of them sent so far
  std::vector<int> m_heldBack;     // not sent by a write that was stopped
};
