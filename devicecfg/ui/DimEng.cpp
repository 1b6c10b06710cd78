/*
 * Runs a page that reads or writes a device's engineering settings as a timed sequence, one step
 * per timer tick. Start rewinds m_step and sets the direction in m_write, OnTimer hands each step
 * to RunStep, and Finish ends the run. Answers arrive separately through OnPacket, which fills the
 * controls and m_info. A change of box number spans several steps: m_pendingBox holds the new
 * number, m_boxSent says that it went out, and Moved or NotMoved settles it. When the sheet
 * closes, m_closing makes a finished write start a read-back.
 */
#include "devicecfg/ui/DimEng.h"

#include <vector>

#include "comm/VarnetPacketSender.h"
#include "devicecfg/DeviceReply.h"
#include "devicecfg/DeviceSettingsLink.h"
#include "devicecfg/ui/DimSetSh.h"
#include "devicecfg/ui/DimSetupDialogIds.h"
#include "platform/controls/Controls.h"
#include "project/DeviceTypeName.h"

namespace {
constexpr int kBoxEntity = 0;
constexpr int kPortEntity = 2;
constexpr BYTE kDeviceReply = 0x81;

LRESULT Send(HWND page, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendMessage(::GetDlgItem(page, id), message, wParam, lParam);
}

// The break goes before a line and not after it, so the text has no trailing break and stays empty
// when nothing is added; ShowIdentity tests for that.
void AddLine(CString& text, const CString& line) {
  if (!text.IsEmpty()) text += "\r\n";
  text += line;
}
}  // namespace

BEGIN_MESSAGE_MAP(CDimEng, CDimPage)
ON_WM_TIMER()
ON_BN_CLICKED(IDC_ENG_REQUEST, &CDimEng::OnRequest)
ON_BN_CLICKED(IDC_ENG_WRITE, &CDimEng::OnWrite)
END_MESSAGE_MAP()

CDimEng::CDimEng() : CDimPage((RegisterDimSetupDialogResources(), IDD_DIM_ENGINEERING)) {
  m_writeButtons = {IDC_ENG_WRITE};
  // Cancel has no entry in the message map above; its click reaches OnStop through CancelSequence.
  m_cancelButton = IDC_ENG_CANCEL;
}

CDimEng::~CDimEng() = default;

// Zero counts as not known and gives no line. Version words hold the major part in the high byte
// and the minor part in the low byte, both printed as hex: 0x0112 shows as 1.12.
CString CDimEng::IdentityText(const CDeviceInfo& info) {
  CString text, line;
  if (const int v = info.GetVersion(0)) {
    line.Format("FW Version %2x.%02x", (v >> 8) & 0xFF, v & 0xFF);
    AddLine(text, line);
  }
  if (const int v = info.GetBuild(0)) {
    line.Format("FW Build %d", v);
    AddLine(text, line);
  }
  if (const int v = info.GetHardwareId(0)) {
    line.Format("PCB Links (HW id) %02x", v);
    AddLine(text, line);
  }
  if (const int v = info.GetMaxRxLength(0)) {
    line.Format("Max receive packet length %d", v);
    AddLine(text, line);
  }
  if (const int v = info.GetMaxTxLength(0)) {
    line.Format("Max transmit packet length %d", v);
    AddLine(text, line);
  }
  if (const int v = info.GetBootVersion(0)) {
    line.Format("Bootloader Version %2x.%02x", (v >> 8) & 0xFF, v & 0xFF);
    AddLine(text, line);
  }
  if (const int v = info.GetBootBuild(0)) {
    line.Format("Bootloader Build %d", v);
    AddLine(text, line);
  }
  return text;
}

// Leaves the shown text alone when nothing is known, so OnInitDialog has to blank the item itself
// first.
void CDimEng::ShowIdentity() {
  const CString text = IdentityText(m_info);
  if (!text.IsEmpty()) SetDlgItemText(IDC_ENG_IDENTITY, text);
}

BOOL CDimEng::OnInitDialog() {
  CDimPage::OnInitDialog();
  m_movedBox = -1;
  m_pendingBox = -1;
  m_boxSent = false;
  m_write = false;
  Send(m_hWnd, IDC_ENG_BOX_SPIN, UDM_SETRANGE32, 0, 65535);
  // Starting from an empty record keeps an identity from an earlier opening off the page when
  // there is no sheet to ask.
  m_info = CDeviceInfo();
  if (const CDimSetSh* sheet = Sheet()) sheet->GetDeviceInfo(&m_info);
  Send(m_hWnd, IDC_ENG_BOX_SPIN, UDM_SETPOS32, 0, m_info.m_nBox);
  SetDlgItemText(IDC_ENG_IDENTITY, "");
  ShowIdentity();
  Send(m_hWnd, IDC_ENG_START_DELAY_SPIN, UDM_SETRANGE32, 0, 255);
  Send(m_hWnd, IDC_ENG_START_PRESET_SPIN, UDM_SETRANGE32, 0, 65535);
  Send(m_hWnd, IDC_ENG_COMMS_DELAY_SPIN, UDM_SETRANGE32, 0, 255);
  for (int id : {IDC_ENG_START_DELAY_SPIN, IDC_ENG_START_PRESET_SPIN, IDC_ENG_COMMS_DELAY_SPIN})
    Send(m_hWnd, id, UDM_SETPOS32, 0, 0);
  EnableItem(IDC_ENG_REQUEST, true);
  EnableItem(IDC_ENG_WRITE, true);
  if (!m_startPreset) {
    for (int id : {IDC_ENG_START_PRESET_LABEL, IDC_ENG_START_PRESET, IDC_ENG_START_PRESET_SPIN}) ShowItem(id, false);
  }
  m_step = -1;
  m_closing = false;
  TrackDeviceValues({IDC_ENG_BOX, IDC_ENG_SIGNON, IDC_ENG_VARNET2, IDC_ENG_START_DELAY, IDC_ENG_START_PRESET,
                     IDC_ENG_COMMS_DELAY});
  // m_write is false and m_step is -1 by now, so the timer begins a read at step 0. Without
  // automatic reading the page waits for a button.
  if (IsAutoRead()) {
    StartStepTimer(static_cast<UINT>(GetStepInterval()));
    SetDlgItemText(IDC_ENG_CANCEL, "Cancel Read");
  } else {
    EnableItem(IDC_ENG_CANCEL, false);
  }
  return TRUE;
}

// Stops the timer without going through Finish, so a pending box number is not reported and the
// buttons stay as they are.
void CDimEng::OnOK() { StopStepTimer(); }

void CDimEng::OnCancel() { StopStepTimer(); }

// The control raises the error flag when it cannot give a position. *value is then left untouched,
// so callers test the result first; in RunStep a bad text skips that one setting and the run goes
// on.
bool CDimEng::SpinValue(int spin, int* value) const {
  BOOL error = FALSE;
  const auto pos = ::SendMessage(::GetDlgItem(m_hWnd, spin), UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error));
  if (error) return false;
  *value = static_cast<int>(pos);
  return true;
}

// The counter moves on before the step runs. From -1, the first tick runs step 0, the eleventh
// runs step 10, and the twelfth finds s at 10 and finishes.
void CDimEng::OnTimer(UINT_PTR id) {
  if (id != kStepTimer) return;
  const int s = m_step++;
  if (s < kLastStep) {
    CDeviceInfo device;
    const CDimSetSh* sheet = Sheet();
    // The device is fetched anew on each tick, so once Moved has changed the sheet the following
    // steps go to the new box. A tick without device info sends nothing but still counts, and the
    // run reaches its end.
    if (sheet && sheet->GetDeviceInfo(&device)) RunStep(s + 1, device);
    return;
  }
  Finish();
}

// Makes at most one sender call per step and does not wait for the answer. A write has work in
// steps 0 to 7; steps 8 to 10 pass idle, which gives a new box time to answer before Finish gives
// up on it.
void CDimEng::RunStep(int step, const CDeviceInfo& device) {
  CVarnetPacketSender* sender = Sender();
  if (!sender) return;
  int value = 0;
  if (m_write) {
    switch (step) {
      case 0:
        // A new box goes last, once the other settings have reached the device where it is now.
        if (SpinValue(IDC_ENG_BOX_SPIN, &value)) {
          if (value != device.m_nBox) {
            m_pendingBox = value;
          } else if (sender->SetBoxNumber(&device, &value)) {
            // The number is the one the device already has, so it can be sent at once: there is no
            // other box to await an answer from.
            KeepAsDeviceValue(IDC_ENG_BOX);
            NoteSent(IDC_ENG_BOX);
          }
        }
        break;
      case 1:
        if (sender->SetSignonEnable(&device, IsChecked(IDC_ENG_SIGNON) ? 1 : 0)) KeepAsWritten(IDC_ENG_SIGNON);
        break;
      case 2:
        if (sender->SetVarnet2Native(&device, IsChecked(IDC_ENG_VARNET2) ? 1 : 0)) KeepAsWritten(IDC_ENG_VARNET2);
        break;
      case 3:
        if (SpinValue(IDC_ENG_START_DELAY_SPIN, &value) && sender->SetStartDelay(&device, value))
          KeepAsWritten(IDC_ENG_START_DELAY);
        break;
      case 4:
        // Without a start preset the step sends nothing but still takes its tick, so the step
        // numbers are the same for all devices.
        if (m_startPreset && SpinValue(IDC_ENG_START_PRESET_SPIN, &value) &&
            sender->SetDimmerStartPreset(&device, value))
          KeepAsWritten(IDC_ENG_START_PRESET);
        break;
      case 5:
        if (SpinValue(IDC_ENG_COMMS_DELAY_SPIN, &value) && sender->SetCommsDelay(&device, value))
          KeepAsWritten(IDC_ENG_COMMS_DELAY);
        break;
      case 6:
        // The sender takes a pointer, so it is given a copy; step 7 and OnPacket still need
        // m_pendingBox as it was typed.
        value = m_pendingBox;
        if (m_pendingBox >= 0 && sender->SetBoxNumber(&device, &value)) {
          KeepAsWritten(IDC_ENG_BOX);
          m_boxSent = true;
        }
        break;
      case 7:
        // Only the device's answer from its new box says that it took it.
        if (m_boxSent) {
          // The sheet still names the old box here. In a move from 3 to 7 the question must go to
          // box 7, so it is addressed through a copy.
          CDeviceInfo moved = device;
          moved.m_nBox = m_pendingBox;
          sender->RequestBoxNumber(&moved);
        }
        break;
      default:
        break;
    }
    return;
  }
  // Reading: steps 0 to 6 ask for settings and the channel limit, 7 to 10 for versions and builds.
  // The answers come in through OnPacket.
  switch (step) {
    case 0:
      sender->RequestBoxNumber(&device);
      break;
    case 1:
      sender->RequestSignonEnable(&device);
      break;
    case 2:
      sender->RequestVarnet2Native(&device);
      break;
    case 3:
      sender->RequestStartDelay(&device);
      break;
    case 4:
      if (m_startPreset) sender->RequestDimmerStartPreset(&device);
      break;
    case 5:
      sender->RequestCommsDelay(&device);
      break;
    case 6:
      sender->RequestMaxChannel(&device);
      break;
    case 7:
      sender->RequestDeviceVersion(&device, 0);
      break;
    case 8:
      sender->RequestFirmwareBuild(&device, 0);
      break;
    case 9:
      sender->RequestBootloaderVersion(&device, 0);
      break;
    case 10:
      sender->RequestBootloaderBuild(&device, 0);
      break;
    default:
      break;
  }
}

// Ends a run, completed or stopped. m_write is saved first because it is cleared before NotMoved
// and the closing test need it.
void CDimEng::Finish() {
  StopStepTimer();
  const bool wrote = m_write;
  EnableItem(IDC_ENG_REQUEST, true);
  EnableItem(IDC_ENG_WRITE, true);
  EnableItem(IDC_ENG_CANCEL, false);
  m_write = false;
  // Moved clears the pending number, so one still set here was not confirmed.
  if (m_pendingBox >= 0) NotMoved(wrote);
  // Closing takes two runs: the end of the write starts the read with m_closing still set, and the
  // end of the read clears it.
  if (!m_closing) return;
  // A write on closing is read back, for the sheet to see what the device took.
  if (wrote)
    Start(false);
  else
    m_closing = false;
}

void CDimEng::Moved() {
  // The device answers at its new box from now on: so does the sheet, or
  // every later request would go where nobody listens.
  int code = 0, box = 0;
  if (CDimSetSh* sheet = Sheet(); sheet && sheet->GetDevice(&code, &box) && sheet->SetDevice(code, m_pendingBox)) {
    m_info.m_nBox = m_pendingBox;
    m_movedBox = m_pendingBox;
    KeepAsDeviceValue(IDC_ENG_BOX);
  }
  // The wait ends even if the sheet did not take the new box, so Finish does not go on to
  // NotMoved.
  m_pendingBox = -1;
  m_boxSent = false;
}

// Both fields are copied and cleared before the message box opens, because timers and packets are
// still handled while it is up. A late answer from the new box is then no longer taken as a
// confirmation.
void CDimEng::NotMoved(bool wrote) {
  const int asked = m_pendingBox;
  const bool sent = m_boxSent;
  m_pendingBox = -1;
  m_boxSent = false;
  // The box typed is still to be written: the device, and the project, keep the old one.
  CString old;
  old.Format("%d", m_info.m_nBox);
  ForgetWrite(IDC_ENG_BOX, old);
  // On closing the sheet says what the device did not confirm.
  if (!wrote || !sent || m_closing) return;
  CString text;
  const CString device = GetDeviceTypeNameString(m_info.m_nDeviceCode, 2, m_info.m_nBox);
  if (const CString link = DeviceSettingsLinkProblem(); !link.IsEmpty()) {
    text.Format("The new box number %d did not reach %s: %s. The project keeps it at box %d.", asked,
                device.GetString(), link.GetString(), m_info.m_nBox);
  } else {
    text.Format("%s did not answer at box %d: the new box number was sent, but the device did not confirm it. "
                "The project keeps it at box %d.",
                device.GetString(), asked, m_info.m_nBox);
  }
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// True means that the write has begun, not that it is done; the steps follow on later ticks.
// Stopping the timer first makes Start set it afresh, and m_closing must be set before Finish can
// run.
bool CDimEng::WriteUnwritten() {
  if (!m_hWnd) return false;
  StopStepTimer();
  m_closing = true;
  Start(true);
  return true;
}

// Rewinding m_step means that pressing the same button during a run begins it again, on the timer
// already running. Only the button for the other direction is disabled.
void CDimEng::Start(bool write) {
  m_write = write;
  m_step = -1;
  if (!IsStepping()) StartStepTimer(static_cast<UINT>(GetStepInterval()));
  if (write) {
    std::vector<int> items = {IDC_ENG_BOX, IDC_ENG_SIGNON, IDC_ENG_VARNET2, IDC_ENG_START_DELAY};
    // The list has to match what RunStep writes: step 4 sends nothing without a start preset, so
    // that item is not announced.
    if (m_startPreset) items.push_back(IDC_ENG_START_PRESET);
    items.push_back(IDC_ENG_COMMS_DELAY);
    BeginWrite(items);
  }
  EnableItem(IDC_ENG_CANCEL, true);
  SetDlgItemText(IDC_ENG_CANCEL, write ? "Cancel Write" : "Cancel Read");
  EnableItem(write ? IDC_ENG_REQUEST : IDC_ENG_WRITE, false);
}

void CDimEng::OnRequest() { Start(false); }

void CDimEng::OnWrite() { Start(true); }

// With the pending number cleared first, Finish does not reach NotMoved, so this stop shows no
// message.
void CDimEng::StopSequence() {
  m_pendingBox = -1;
  m_boxSent = false;
  OnStop();
}

// m_closing is cleared ahead of Finish, which would otherwise follow a stopped closing write with
// the read-back.
void CDimEng::OnStop() {
  StopStepTimer();
  m_closing = false;
  m_step = -1;
  Finish();
}

// Answers are matched by sender and content, not by the step that asked, so one that comes late or
// unasked is taken too.
void CDimEng::OnPacket(const BYTE* packet) {
  if (!m_hWnd || !packet) return;
  int code = 0, box = 0;
  if (!GetSheetDevice(&code, &box)) return;
  // This test comes before the ordinary one, which would drop the packet because the sheet still
  // names the old box. Until the move is confirmed, other packets from the new box are ignored;
  // only one stating the very number asked for counts.
  if (m_boxSent && devicereply::IsFrom(packet, code, m_pendingBox)) {
    devicereply::Head head;
    unsigned told = 0;
    if (devicereply::ReadHead(packet, &head) && head.opcode == devicereply::kParameterReply && head.status == 2 &&
        head.entity == kBoxEntity && head.parameter == 0 && head.first == 0 && head.last == 0 &&
        devicereply::ReadValue(packet, devicereply::kValues, 2, &told) && static_cast<int>(told) == m_pendingBox)
      Moved();
    return;
  }
  if (!devicereply::IsFrom(packet, code, box)) return;
  unsigned a = 0, b = 0;
  if (packet[2] == kDeviceReply) {
    // Item in bits 0-4 of byte 9, values from byte 11; kept as the main board's.
    const int item = packet[9] & 0x1F;
    unsigned word = 0;
    if (!devicereply::ReadValue(packet, 12, 2, &word)) return;
    if (item == 1 && packet[10] == 0) {
      // All the values are read before any is stored, so a failed read leaves m_info as it was.
      if (!devicereply::ReadValue(packet, 11, 1, &a) || !devicereply::ReadValue(packet, 14, 1, &b)) return;
      unsigned tx = 0;
      if (!devicereply::ReadValue(packet, 15, 1, &tx)) return;
      m_info.SetVersion(static_cast<int>(word), 0);
      m_info.SetHardwareId(static_cast<int>(a), 0);
      // Packet lengths come as one byte in units of four, less one unit: 63 means 256 bytes, and
      // 255 means 1024.
      m_info.SetMaxRxLength(static_cast<int>(b * 4 + 4), 0);
      m_info.SetMaxTxLength(static_cast<int>(tx * 4 + 4), 0);
    } else if (item == 2 && packet[10] == 0) {
      m_info.SetBootVersion(static_cast<int>(word), 0);
    } else if (item == 6 && packet[10] == 6) {
      m_info.SetBuild(static_cast<int>(word), 0);
    } else if (item == 7 && packet[10] == 6) {
      m_info.SetBootBuild(static_cast<int>(word), 0);
    } else {
      return;
    }
    ShowIdentity();
    return;
  }
  devicereply::Head head;
  if (!devicereply::ReadHead(packet, &head) || head.opcode != devicereply::kParameterReply || head.status != 2 ||
      head.first != 0 || head.last != 0)
    return;
  // Each answer overwrites what is in its control, typed text included, and is then recorded as
  // the device's value. Parameter 0, the box number, has no case: the box control is filled from
  // the sheet.
  if (head.entity == kBoxEntity) {
    switch (head.parameter) {
      case 3:
        if (devicereply::ReadValue(packet, devicereply::kValues, 1, &a)) {
          CheckDlgButton(m_hWnd, IDC_ENG_SIGNON, a ? BST_CHECKED : BST_UNCHECKED);
          KeepAsDeviceValue(IDC_ENG_SIGNON);
        }
        break;
      case 4:
        if (devicereply::ReadValue(packet, devicereply::kValues, 2, &a)) {
          SetDlgItemInt(IDC_ENG_START_PRESET, static_cast<int>(a), FALSE);
          KeepAsDeviceValue(IDC_ENG_START_PRESET);
        }
        break;
      case 9:
        if (devicereply::ReadValue(packet, devicereply::kValues, 2, &a)) {
          // This value is for display only and is not among the tracked controls, so it is not
          // recorded as a device value.
          CString text;
          text.Format("Max Channel %u", a);
          SetDlgItemText(IDC_ENG_MAX_CHANNEL, text);
        }
        break;
      case 12:
        if (devicereply::ReadValue(packet, devicereply::kValues, 1, &a)) {
          CheckDlgButton(m_hWnd, IDC_ENG_VARNET2, a ? BST_CHECKED : BST_UNCHECKED);
          KeepAsDeviceValue(IDC_ENG_VARNET2);
        }
        break;
      case 13:
        if (devicereply::ReadValue(packet, devicereply::kValues, 1, &a)) {
          SetDlgItemInt(IDC_ENG_START_DELAY, static_cast<int>(a), FALSE);
          KeepAsDeviceValue(IDC_ENG_START_DELAY);
        }
        break;
      default:
        break;
    }
  } else if (head.entity == kPortEntity && head.parameter == 0) {
    if (devicereply::ReadValue(packet, devicereply::kValues, 1, &a)) {
      SetDlgItemInt(IDC_ENG_COMMS_DELAY, static_cast<int>(a), FALSE);
      KeepAsDeviceValue(IDC_ENG_COMMS_DELAY);
    }
  }
}
