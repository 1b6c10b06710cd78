/*
 * Builds the message that recalls a lighting preset and runs the dialog that edits the values it
 * uses. BuildPresetPacket works from its arguments alone and writes one of two layouts, picked by
 * the varnet2 flag. The dialog copies its members into the controls when it opens and reads them
 * back in OnOK, which also stores the Varnet2 choice in COptKRN, where the next opening finds it.
 * RegisterPresetsResources has to run before the dialog is created, since it supplies the template
 * the constructor names by id.
 */
#include "app/PresetsDlg.h"

#include <algorithm>
#include <cstring>

#include "platform/controls/Controls.h"
#include "platform/resources/Resources.h"
#include "project/OptKRN.h"

namespace {
constexpr int kMaxArea = 65535;
constexpr int kMaxFade = 167772150;  // tens of milliseconds in 24 bits
constexpr int kPresetCount = 12;
constexpr BYTE kSourceDevice = 0xD1;
constexpr BYTE kJoin = 0xFF;

int SpinPosition(HWND dialog, int spin) {
  BOOL failed = FALSE;
  const auto pos = static_cast<int>(::SendMessage(::GetDlgItem(dialog, spin), UDM_GETPOS32, 0,
                                                  reinterpret_cast<LPARAM>(&failed)));
  return pos;
}

bool IsChecked(HWND dialog, int id) {
  return ::SendMessage(::GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}
}  // namespace

// Nothing is written to out when 0 is returned. Otherwise the length tells the layouts apart: 16
// bytes with varnet2, 8 without.
int BuildPresetPacket(int preset, const PresetSettings& settings, bool varnet2, BYTE* out) {
  if (preset < 1 || preset > kPresetCount || out == nullptr) return 0;
  if (varnet2) {
    // A negative fade counts as 0. 2000 ms gives 200 tens, sent high byte first as 00 00 C8;
    // kMaxFade gives 16777215, which just fills the three bytes.
    const auto tens = static_cast<unsigned>(std::max(settings.fade, 0) / 10);
    const BYTE packet[16] = {0xAC,
                             0x03,
                             0x01,
                             kSourceDevice,
                             0x00,
                             0x01,
                             static_cast<BYTE>((settings.area >> 8) & 0xFF),
                             static_cast<BYTE>(settings.area & 0xFF),
                             kJoin,
                             static_cast<BYTE>((preset >> 8) & 0xFF),
                             static_cast<BYTE>(preset & 0xFF),
                             static_cast<BYTE>((tens >> 16) & 0xFF),
                             static_cast<BYTE>((tens >> 8) & 0xFF),
                             static_cast<BYTE>(tens & 0xFF),
                             0,
                             0};
    std::memcpy(out, packet, sizeof packet);
    return static_cast<int>(sizeof packet);
  }
  // This layout counts the fade in steps of 20 ms: 2000 ms gives 100. Fades above 1310700 ms are
  // held at 0xFFFF instead of wrapping to a short one.
  const int units = std::clamp(settings.fade / 20, 0, 0xFFFF);
  const int index = preset - 1;
  // Presets go in banks of eight, and the code within a bank jumps from 3 to 10. Preset 4 gives
  // code 3 in bank 0, preset 5 gives code 10 in bank 0, and preset 9 gives code 0 in bank 1.
  const int inBank = index % 8;
  const BYTE packet[8] = {0x1C,
                          static_cast<BYTE>(settings.area & 0xFF),
                          static_cast<BYTE>(units & 0xFF),
                          static_cast<BYTE>(inBank <= 3 ? inBank : inBank + 6),
                          static_cast<BYTE>((units >> 8) & 0xFF),
                          static_cast<BYTE>(index / 8),
                          kJoin,
                          0};
  std::memcpy(out, packet, sizeof packet);
  return static_cast<int>(sizeof packet);
}

CPanelCfg::CPanelCfg(CWnd* parent) : CDialog(IDD_PRESETS, parent) {}

BOOL CPanelCfg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The range goes in before the position, because an up-down control limits a new position to its
  // current range and would cut the stored value down.
  HWND areaSpin = ::GetDlgItem(m_hWnd, IDC_PRESET_AREA_SPIN);
  ::SendMessage(areaSpin, UDM_SETRANGE32, 0, kMaxArea);
  ::SendMessage(areaSpin, UDM_SETPOS32, 0, m_nArea);
  HWND fadeSpin = ::GetDlgItem(m_hWnd, IDC_PRESET_FADE_SPIN);
  ::SendMessage(fadeSpin, UDM_SETRANGE32, 0, kMaxFade);
  ::SendMessage(fadeSpin, UDM_SETPOS32, 0, m_nFade);
  // Any value other than the two tested here shows as the cache choice, matching the last branch
  // of OnOK.
  const int checked = m_nDelivery == kPresetMessages        ? IDC_PRESET_MESSAGES
                      : m_nDelivery == kPresetBaseInterface ? IDC_PRESET_BASE_INTERFACE
                                                            : IDC_PRESET_CACHE;
  // BM_SETCHECK does not clear the other buttons of a group, so each of the three is set
  // explicitly.
  for (int id : {IDC_PRESET_MESSAGES, IDC_PRESET_BASE_INTERFACE, IDC_PRESET_CACHE})
    ::SendMessage(::GetDlgItem(m_hWnd, id), BM_SETCHECK, id == checked ? BST_CHECKED : BST_UNCHECKED, 0);
  // Disabled buttons keep their check state, so OnOK still reads the messages choice back.
  if (m_nDelivery == kPresetMessages) {
    // Messages are the only delivery there is: the choice is shown, not offered.
    for (int id : {IDC_PRESET_MESSAGES, IDC_PRESET_BASE_INTERFACE, IDC_PRESET_CACHE, IDC_PRESET_CONNECTION})
      ::EnableWindow(::GetDlgItem(m_hWnd, id), FALSE);
  }
  HWND varnet2 = ::GetDlgItem(m_hWnd, IDC_PRESET_VARNET2);
  const COptKRN* options = GetAppOptions();
  if (options && options->GetD2Features() != 0) {
    ::SendMessage(varnet2, BM_SETCHECK, COptKRN::GetD2Presets() ? BST_CHECKED : BST_UNCHECKED, 0);
  } else {
    ::SendMessage(varnet2, BM_SETCHECK, BST_UNCHECKED, 0);
    ::ShowWindow(varnet2, SW_HIDE);
  }
  return TRUE;
}

// The members change here and not while the user edits, so a dialog left by Cancel keeps the
// earlier settings.
void CPanelCfg::OnOK() {
  m_nArea = SpinPosition(m_hWnd, IDC_PRESET_AREA_SPIN);
  m_nFade = SpinPosition(m_hWnd, IDC_PRESET_FADE_SPIN);
  if (IsChecked(m_hWnd, IDC_PRESET_MESSAGES)) {
    m_nDelivery = kPresetMessages;
  } else if (IsChecked(m_hWnd, IDC_PRESET_BASE_INTERFACE)) {
    m_nDelivery = kPresetBaseInterface;
  } else {
    m_nDelivery = kPresetCache;
  }
  // A hidden box is cleared, and so switches the Varnet2 presets off.
  m_bVarnet2 = IsChecked(m_hWnd, IDC_PRESET_VARNET2);
  COptKRN::SetD2Presets(m_bVarnet2);
  EndDialog(IDOK);
}

void RegisterPresetsResources() {
  // The static initialiser runs the lambda on the first call only, so repeated calls add the
  // template once.
  static const bool done = [] {
    DialogTemplate t;
    t.caption = "Presets";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
    t.cx = 186;
    t.cy = 120;
    // UDS_AUTOBUDDY ties each spin to the control before it in z-order, so each spin must directly
    // follow its edit field in the list below. UDS_NOTHOUSANDS keeps separators out of the number
    // shown there.
    const DWORD spinStyle = UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_NOTHOUSANDS | UDS_ALIGNRIGHT | UDS_ARROWKEYS;
    // The order is also the tab order. WS_GROUP on the first radio button opens the group, and on
    // OK it closes it, so the arrow keys stay within the three choices.
    t.items = {
        DialogItem(WC_STATIC, -1, "&Area", SS_LEFT, 7, 9, 70, 8),
        DialogItem(WC_EDIT, IDC_PRESET_AREA, "", ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP, 80, 7, 50, 12),
        DialogItem(UPDOWN_CLASS, IDC_PRESET_AREA_SPIN, "", spinStyle, 0, 0, 10, 12),
        DialogItem(WC_STATIC, -1, "&Fade Rate (in ms)", SS_LEFT, 7, 26, 70, 8),
        DialogItem(WC_EDIT, IDC_PRESET_FADE, "", ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP, 80, 24, 70, 12),
        DialogItem(UPDOWN_CLASS, IDC_PRESET_FADE_SPIN, "", spinStyle, 0, 0, 10, 12),
        DialogItem(WC_BUTTON, IDC_PRESET_VARNET2, "&Varnet 2 Preset Messages", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 42,
                   120, 10),
        DialogItem(WC_BUTTON, IDC_PRESET_CONNECTION, "Connection Type", BS_GROUPBOX, 7, 56, 172, 38),
        DialogItem(WC_BUTTON, IDC_PRESET_MESSAGES, "&Messages", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 14, 68,
                   70, 10),
        DialogItem(WC_BUTTON, IDC_PRESET_BASE_INTERFACE, "&Base Interface", BS_AUTORADIOBUTTON, 90, 68, 80, 10),
        DialogItem(WC_BUTTON, IDC_PRESET_CACHE, "Cac&he", BS_AUTORADIOBUTTON, 14, 80, 70, 10),
        DialogItem(WC_BUTTON, IDOK, "OK", BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 75, 99, 50, 14),
        DialogItem(WC_BUTTON, IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 129, 99, 50, 14),
    };
    AddDialogResource(IDD_PRESETS, t);
    return true;
  }();
  (void)done;
}
