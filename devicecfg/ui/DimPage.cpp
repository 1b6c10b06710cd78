/*
 * Keeps account, for a settings page, of what its controls show against what the device is
 * believed to hold. The message handlers stamp changes and push-button requests with one rising
 * counter, and TakePacket compares those stamps to keep newer input from being lost to an older
 * reply. A tracked value goes from typed to written to confirmed or not taken as the derived page
 * calls KeepAsWritten and KeepAsDeviceValue. TrackDeviceValues has to come first, because those
 * calls record no value for a control it was not given. The step timer paces longer sequences, and
 * stopping it also ends the write under way.
 */
#include "devicecfg/ui/DimPage.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "devicecfg/DeviceSettingsLink.h"
#include "devicecfg/ui/DimSetSh.h"
#include "platform/controls/Controls.h"
#include "platform/framework/FieldCheck.h"
#include "project/DeviceFeatures.h"
#include "project/OptKRN.h"

namespace {

// What a control holds that is not text: a combo box's selection, a check
// box's state, a slider's position.
UINT StateQuery(bool combo, bool slider) {
  if (slider) return TBM_GETPOS;
  return combo ? CB_GETCURSEL : BM_GETCHECK;
}

}  // namespace

CDimPage::CDimPage(UINT templateId) : CPropertyPage(templateId) {}

BOOL CDimPage::OnInitDialog() {
  // With both counters at 0, the first change gets stamp 1 and so already counts as newer than the
  // last request.
  m_inputCount = 0;
  m_askedAt = 0;
  m_changedAt.clear();
  return CPropertyPage::OnInitDialog();
}

BOOL CDimPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  HWND control = reinterpret_cast<HWND>(lParam);
  const int id = LOWORD(wParam);
  // Stopping a sequence asks nothing of the device.
  if (HIWORD(wParam) == BN_CLICKED && m_cancelButton != 0 && id == m_cancelButton) {
    CancelSequence();
    return TRUE;
  }
  // A write button sends nothing while a field holds a value it cannot take.
  if (HIWORD(wParam) == BN_CLICKED && std::find(m_writeButtons.begin(), m_writeButtons.end(), id) != m_writeButtons.end()) {
    // Set only while the fields are checked, so that a derived page can narrow the check to the
    // rows this button sends; 0 means the whole page.
    m_checkingButton = id;
    const BOOL fine = CheckFields();
    m_checkingButton = 0;
    // Returning here swallows the click: the button's handler does not run, and m_askedAt stays as
    // it was.
    if (!fine) return TRUE;
  }
  // Menu and accelerator commands carry no control handle, and a control nested in another has a
  // different parent; neither gets a stamp.
  if (control && m_hWnd && ::GetParent(control) == m_hWnd) {
    switch (HIWORD(wParam)) {
      case EN_CHANGE:
        // Text set by the program clears the edit's modified flag; typing sets it.
        if (::SendMessage(control, EM_GETMODIFY, 0, 0)) m_changedAt[id] = ++m_inputCount;
        break;
      case CBN_SELCHANGE:
        m_changedAt[id] = ++m_inputCount;
        break;
      case BN_CLICKED:
        switch (::GetWindowLong(control, GWL_STYLE) & BS_TYPEMASK) {
          case BS_PUSHBUTTON:
          case BS_DEFPUSHBUTTON:
            // Stamped before the base class runs the button's handler, so a reply to that request
            // finds the request newer than earlier typing. Typing (1), then a click (2), lets the
            // reply replace the field; typing again (3) makes 3 > 2, and the field is kept.
            m_askedAt = ++m_inputCount;
            break;
          default:
            m_changedAt[id] = ++m_inputCount;
            break;
        }
        break;
      default:
        break;
    }
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CDimPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // A spin's arrows change its buddy's number.
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // The spin writes its buddy's text itself, which leaves the edit's modified flag clear, so the
  // EN_CHANGE branch of OnCommand would not note the change.
  if (header && header->code == UDN_DELTAPOS && m_hWnd)
    if (HWND buddy = reinterpret_cast<HWND>(::SendMessage(header->hwndFrom, UDM_GETBUDDY, 0, 0)))
      m_changedAt[::GetDlgCtrlID(buddy)] = ++m_inputCount;
  return CPropertyPage::OnNotify(wParam, lParam, result);
}

BOOL CDimPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // A slider reports each move of its own; one the program sets reports none.
  if ((message == WM_VSCROLL || message == WM_HSCROLL) && lParam && m_hWnd) {
    auto* bar = reinterpret_cast<HWND>(lParam);
    char cls[32] = {};
    ::GetClassName(bar, cls, sizeof cls);
    // Scroll messages also come from scroll bars and spins, so the window class decides; a
    // slider's stamp goes under its own id.
    if (::GetParent(bar) == m_hWnd && CString(cls).CompareNoCase(TRACKBAR_CLASS) == 0)
      m_changedAt[::GetDlgCtrlID(bar)] = ++m_inputCount;
  }
  return CPropertyPage::OnWndMsg(message, wParam, lParam, result);
}

// Answers true only inside TakePacket, and only for a stamp strictly above that of the last
// request; a control that was never changed has no entry and is not late.
bool CDimPage::IsLateFor(int id) const {
  if (!m_taking) return false;
  const auto it = m_changedAt.find(id);
  return it != m_changedAt.end() && it->second > m_askedAt;
}

// Lets OnPacket write to the controls freely, then puts back what was entered since the last
// request. If 55 is typed and a late reply says 40, OnPacket shows 40 and may record it through
// KeepAsDeviceValue; then 55 returns to the field, differs from the recorded 40, and is listed by
// UnwrittenControls.
void CDimPage::TakePacket(const BYTE* packet) {
  enum class Kind { kEdit, kCombo, kButton, kSlider };
  struct Typed {
    HWND item;
    Kind kind;
    CString text;
    LRESULT state;
  };
  std::vector<Typed> typed;
  for (const auto& [id, at] : m_changedAt) {
    HWND item = m_hWnd && at > m_askedAt ? ::GetDlgItem(m_hWnd, id) : nullptr;
    if (!item) continue;
    char cls[32] = {};
    ::GetClassName(item, cls, sizeof cls);
    const CString name(cls);
    Typed t{item, Kind::kButton, {}, 0};
    if (name.CompareNoCase(WC_EDIT) == 0) {
      t.kind = Kind::kEdit;
      t.text = GetWindowTextString(item);
    } else {
      t.kind = name.CompareNoCase(WC_COMBOBOX) == 0 ? Kind::kCombo
               : name.CompareNoCase(TRACKBAR_CLASS) == 0 ? Kind::kSlider
                                                         : Kind::kButton;
      t.state = ::SendMessage(item, StateQuery(t.kind == Kind::kCombo, t.kind == Kind::kSlider), 0, 0);
    }
    typed.push_back(t);
  }
  // IsLateFor depends on this flag, so it is up exactly as long as OnPacket runs.
  m_taking = true;
  OnPacket(packet);
  m_taking = false;
  for (const Typed& t : typed) {
    if (t.kind == Kind::kEdit) {
      // An edit the packet did not alter is left alone. Otherwise the modified flag has to be set
      // again after the text, since SetWindowText clears it and the edit would then pass for one
      // filled by the program.
      if (GetWindowTextString(t.item) == t.text) continue;
      ::SetWindowText(t.item, t.text);
      ::SendMessage(t.item, EM_SETMODIFY, TRUE, 0);
      ::InvalidateRect(t.item, nullptr, TRUE);
      continue;
    }
    const bool combo = t.kind == Kind::kCombo, slider = t.kind == Kind::kSlider;
    if (::SendMessage(t.item, StateQuery(combo, slider), 0, 0) == t.state) continue;
    if (slider)
      ::SendMessage(t.item, TBM_SETPOS, TRUE, t.state);
    else
      ::SendMessage(t.item, combo ? CB_SETCURSEL : BM_SETCHECK, static_cast<WPARAM>(t.state), 0);
  }
}

CDimSetSh* CDimPage::Sheet() const { return m_hWnd ? dynamic_cast<CDimSetSh*>(GetSheet()) : nullptr; }

CVarnetPacketSender* CDimPage::Sender() { return GetDeviceSettingsSender(); }

bool CDimPage::GetSheetDevice(int* code, int* box) const {
  const CDimSetSh* sheet = Sheet();
  return sheet && sheet->GetDevice(code, box);
}

int CDimPage::GetStepInterval() const {
  const CDimSetSh* sheet = Sheet();
  return sheet ? sheet->GetStepInterval() : 250;
}

bool CDimPage::IsAutoRead() const {
  const CDimSetSh* sheet = Sheet();
  return sheet ? sheet->IsAutoRead() : true;
}

// "Messages" wins over "Cache". A page that sets neither id gets 0, because IsChecked is false for
// id 0.
int CDimPage::GetConnectionType() const {
  if (IsChecked(m_messagesId)) return 2;
  return IsChecked(m_cacheId) ? 1 : 0;
}

// An unknown device also gives 0, so callers that loop up to this count do nothing.
int CDimPage::ChannelCount() const {
  int code = 0, box = 0;
  if (!GetSheetDevice(&code, &box)) return 0;
  CDeviceFeatures features;
  return features.SetDevice(code, box) ? features.GetChannelCount() : 0;
}

bool CDimPage::StartStepTimer(UINT ms) {
  if (!m_hWnd) return false;
  // SetTimer returns 0 on failure; the cancel button is then disabled and IsStepping stays false.
  m_timer = SetTimer(kStepTimer, ms);
  if (m_cancelButton != 0) EnableItem(m_cancelButton, m_timer != 0);
  return m_timer != 0;
}

void CDimPage::StopStepTimer() {
  if (m_hWnd && m_timer) KillTimer(kStepTimer);
  // Reset even when the window is gone, so that IsStepping does not report a timer that can no
  // longer tick.
  m_timer = 0;
  if (m_hWnd && m_cancelButton != 0) EnableItem(m_cancelButton, false);
  // A write goes out only on the steps of the timer.
  m_writeCovers.clear();
  m_writeSent.clear();
}

// Starting a new write also releases what an earlier stopped write held back, so those controls
// can count as unwritten again.
void CDimPage::BeginWrite(const std::vector<int>& ids) {
  m_writeCovers = ids;
  m_writeSent.clear();
  m_heldBack.clear();
}

// Ignores ids outside the write under way, and notes an id once however often it is sent.
void CDimPage::NoteSent(int id) {
  if (std::find(m_writeCovers.begin(), m_writeCovers.end(), id) != m_writeCovers.end() &&
      std::find(m_writeSent.begin(), m_writeSent.end(), id) == m_writeSent.end())
    m_writeSent.push_back(id);
}

CString CDimPage::WrittenFieldName(int id) const {
  HWND item = m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr;
  char cls[32] = {};
  if (item) ::GetClassName(item, cls, sizeof cls);
  if (CString(cls).CompareNoCase(WC_BUTTON) != 0) return FieldLabel(item);
  CString name;
  const CString text = GetWindowTextString(item);
  // Without its access-key mark.
  for (int i = 0; i < text.GetLength(); ++i) {
    // A single mark is dropped and a doubled one leaves one: "&Level" becomes "Level" and "A && B"
    // becomes "A & B". A mark at the very end is kept.
    if (text[i] == '&' && i + 1 < text.GetLength()) ++i;
    name += text[i];
  }
  return name;
}

CDimPage::StoppedWrite CDimPage::StopSteps() {
  StoppedWrite stopped;
  // Copied first, because stopping the timer empties both lists.
  const std::vector<int> covers = m_writeCovers, sent = m_writeSent;
  StopSequence();
  // Called again after StopSequence so that the timer ends even if a page's override leaves it
  // running.
  StopStepTimer();
  auto add = [](std::vector<CString>& names, const CString& name) {
    if (!name.IsEmpty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  // With controls 1, 2 and 3 covered and only 1 sent, the name of 1 goes to sent, those of 2 and 3
  // to notSent, and 2 and 3 are held back. Empty and repeated names are left out of the lists, but
  // their ids are held back all the same.
  for (int id : covers) {
    const bool out = std::find(sent.begin(), sent.end(), id) != sent.end();
    add(out ? stopped.sent : stopped.notSent, WrittenFieldName(id));
    if (!out) m_heldBack.push_back(id);
  }
  return stopped;
}

bool CDimPage::IsChecked(int id) const { return id && m_hWnd && IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; }

void CDimPage::ShowItem(int id, bool show) {
  if (CWnd* item = GetDlgItem(id)) item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CDimPage::EnableItem(int id, bool enable) {
  if (CWnd* item = GetDlgItem(id)) item->EnableWindow(enable);
}

void CDimPage::SetUpConnectionType(const int* ids, int count, bool disableOnSerial) {
  // Checked before anything is hidden or disabled, since GetConnectionType reads the button's
  // state whether or not it can be seen.
  CheckDlgButton(m_hWnd, m_messagesId, BST_CHECKED);
  const COptKRN* options = GetAppOptions();
  // Without application options the choice counts as not offered, and the controls are hidden.
  const bool offered = options && options->IsConnectionTypeEnabled() && options->GetD2Features() != 0;
  const bool serial = options && options->GetStartupConnection() == 2;
  for (int i = 0; i < count; ++i) {
    if (!offered)
      ShowItem(ids[i], false);
    else if (disableOnSerial && serial)
      EnableItem(ids[i], false);
  }
}

// Gives one form to texts that mean the same number, so that comparing strings compares values: "
// 007 " gives "7". Text with anything after the digits, such as "100%", and numbers too large for
// a long come back as trimmed text.
CString CDimPage::ShownValue(int id) const {
  HWND item = m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr;
  if (!item) return {};
  char cls[32] = {};
  ::GetClassName(item, cls, sizeof cls);
  if (CString(cls).CompareNoCase(WC_BUTTON) == 0) return IsChecked(id) ? "1" : "0";
  if (CString(cls).CompareNoCase(UPDOWN_CLASS) == 0) {
    HWND buddy = reinterpret_cast<HWND>(::SendMessage(item, UDM_GETBUDDY, 0, 0));
    // A spin stands for the edit beside it, so tracking the spin's id follows what is typed there;
    // without a buddy the value is empty.
    return buddy ? ShownValue(::GetDlgCtrlID(buddy)) : CString();
  }
  CString text = GetDlgItemText(id);
  text.Trim();
  const char* begin = text.GetString();
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it, so an old error would otherwise make a
  // good number look bad.
  errno = 0;
  const long number = std::strtol(begin, &end, 10);
  if (end == begin || *end != '\0' || errno != 0) return text;
  CString shown;
  shown.Format("%ld", number);
  return shown;
}

// Replaces the whole tracked set and takes what is shown at this moment as the device's values, so
// the controls must be filled before the call.
void CDimPage::TrackDeviceValues(const std::vector<int>& ids) {
  m_deviceValues.clear();
  ForgetWrites();
  for (int id : ids) m_deviceValues[id] = ShownValue(id);
}

// Reads the control, so it must already show the reply. If "50" was written and the reply shows
// "48", the id goes to m_notTaken; either way the write no longer waits.
void CDimPage::KeepAsDeviceValue(int id) {
  auto it = m_deviceValues.find(id);
  if (it == m_deviceValues.end()) return;
  it->second = ShownValue(id);
  auto written = m_written.find(id);
  if (written == m_written.end()) return;
  if (written->second != it->second) m_notTaken.push_back(id);
  m_written.erase(written);
}

void CDimPage::KeepAsWritten(int id) {
  // Comes before the lookup, so a control that is not tracked still counts as sent in a stepwise
  // write.
  NoteSent(id);
  auto it = m_deviceValues.find(id);
  if (it == m_deviceValues.end()) return;
  // The sent value becomes the one to compare with, so the control stops counting as unwritten,
  // while m_written keeps it waiting for the reading back.
  it->second = ShownValue(id);
  m_written[id] = it->second;
}

void CDimPage::KeepAsDeviceValues(const std::vector<int>& ids) {
  for (int id : ids) KeepAsDeviceValue(id);
}

std::vector<int> CDimPage::UnwrittenAmong(const std::vector<int>& ids) const {
  std::vector<int> among;
  for (int id : UnwrittenControls())
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) among.push_back(id);
  return among;
}

// Undoes KeepAsWritten: the shown value differs from deviceValue again, and nothing waits to be
// confirmed.
void CDimPage::ForgetWrite(int id, const CString& deviceValue) {
  auto it = m_deviceValues.find(id);
  if (it == m_deviceValues.end()) return;
  it->second = deviceValue;
  m_written.erase(id);
}

void CDimPage::ForgetWrites() {
  m_written.clear();
  m_notTaken.clear();
}

void CDimPage::ExpectWrites() {
  // What is written now is read back: the replies to that may replace it.
  m_askedAt = ++m_inputCount;
  for (int id : UnwrittenControls()) m_written[id] = ShownValue(id);
}

std::vector<int> CDimPage::UnconfirmedControls() const {
  std::vector<int> ids = m_notTaken;
  for (const auto& entry : m_written) ids.push_back(entry.first);
  return ids;
}

std::vector<int> CDimPage::UnwrittenControls() const {
  std::vector<int> changed;
  if (!m_hWnd) return changed;
  for (const auto& [id, value] : m_deviceValues) {
    HWND item = ::GetDlgItem(m_hWnd, id);
    // A hidden row is no value of this device (the page itself may be hidden behind another).
    if (!item || !(::GetWindowLong(item, GWL_STYLE) & WS_VISIBLE)) continue;
    if (std::find(m_heldBack.begin(), m_heldBack.end(), id) != m_heldBack.end()) continue;
    if (ShownValue(id) != value) changed.push_back(id);
  }
  return changed;
}
