/*
 * Edits a widget's function and that function's values on one page whose controls change with the
 * selection. OnInitDialog copies the widget's records from the page editor into members;
 * ShowControls picks the rows, LoadValues moves members into controls, and ApplyControls moves
 * them back and stores changed actions, area-link and one-touch records. To keep typed values, a
 * handler calls ApplyControls before it changes a member and LoadValues after. Function data and
 * port parameters reach the editor in OnOK; OnKillActive stores the function number, a version-2
 * widget's actions and the toggle bit.
 */
#include "pageeditor/ui/sheet/TPWidgFunction.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pageeditor/TPPageEd.h"
#include "pageeditor/V2WidgetSupport.h"
#include "pageeditor/ui/sheet/PageSheetIds.h"
#include "pageeditor/ui/sheet/TPWidgAreaLink.h"
#include "platform/controls/Controls.h"
#include "project/LevelConversion.h"
#include "project/OptKRN.h"

namespace {

// As a base link area, 65535 means none; the Disable box stands for this value.
constexpr int kNoBaseLink = 0xFFFF;
// These are indexes into the parallel tables of captions, edits and spins. Rows 0 and 1 carry area
// and join; the meaning of rows 4 to 6 depends on the function.
constexpr int kFadeRow = 2;
constexpr int kBaseRow = 3;
constexpr int kRow5 = 4;
constexpr int kRow6 = 5;
constexpr int kRow7 = 6;
constexpr int kProgrammingFadeRow = 7;
constexpr int kMessageBytes = 7;
constexpr DWORD kToggleBit = 0x08;
// With this bit of the TBA value set, the One Touch channel and presets may go up to 65535 instead
// of 255.
constexpr unsigned kTbaWideValues = 0x40;
constexpr int kDefaultFadeMs = 2000;

// Every control one function or another shows.
std::vector<int> FunctionControls() {
  // ShowControls hides this whole set before it shows what a function needs. A control added to
  // the page but not listed here would stay visible after a switch to another function.
  std::vector<int> ids;
  for (int i = 0; i < kFunctionRows; ++i) ids.insert(ids.end(), {IDC_WF_CAPTIONS[i], IDC_WF_EDITS[i], IDC_WF_SPINS[i]});
  ids.insert(ids.end(), {IDC_WF_PERCENT6, IDC_WF_PERCENT7, IDC_WF_FADE_HINT, IDC_WF_PROGFADE_HINT, IDC_WF_FOLLOW,
                         IDC_WF_REQUEST, IDC_WF_MUTE, IDC_WF_RELEASE, IDC_WF_HEX, IDC_WF_REQUEST_STATE,
                         IDC_WF_PROGRAM_LEVEL, IDC_WF_RAMPING, IDC_WF_DISABLE, IDC_WF_ALL, IDC_WF_GROUP,
                         IDC_WF_RADIO1, IDC_WF_RADIO2, IDC_WF_RADIO3, IDC_WF_MESSAGE_CAPTION, IDC_WF_GOTO_HINT,
                         IDC_WF_SUMMARY, IDC_WF_EDIT_SETTINGS});
  for (int i = 0; i < kMessageBytes; ++i) ids.push_back(IDC_WF_MESSAGE_FIRST + i);
  return ids;
}

// A message byte as typed: false for text that does not read or lies outside 0..255.
bool ParseByte(const CString& text, bool hex, BYTE* out) {
  // The whole text must be a number: "ff" gives 255 in hex, while "256" in decimal, "12x" and an
  // empty field are refused. The minus sign is looked for separately because strtoul accepts one
  // and wraps the value, which could land within 0 to 255.
  const char* s = text.GetString();
  if (!*s) return false;
  char* end = nullptr;
  const unsigned long value = std::strtoul(s, &end, hex ? 16 : 10);
  if (end == s || *end != 0 || value > 255 || std::strchr(s, '-')) return false;
  *out = static_cast<BYTE>(value);
  return true;
}

// Functions whose data lives in the two actions of a version-2 widget.
bool IsActionFunction(int f) {
  // Relies on the numeric order of the function constants: whatever lies between kFuncPreset and
  // kFuncLogOff counts as an action function.
  return (f >= kFuncPreset && f <= kFuncLogOff) || f == kFuncSlider;
}

// The base that follows a click on an option box. Disabling gives 65535. Clearing the box while
// there is no base proposes the area below the widget's own, so area 7 gives 6 and area 0 gives 0.
// A base that is already set stays.
int BaseAfterDisable(bool disable, int base, int area) {
  if (disable) return kNoBaseLink;
  if (base == kNoBaseLink) return std::max(area - 1, 0);
  return base;
}

}  // namespace

// ---- CTPWidgetOT ------------------------------------------------------------------------

CTPWidgetOT::CTPWidgetOT() : CDialog((RegisterPageSheetResources(), IDD_TPWIDG_ONETOUCH), nullptr) {}

// ---- CTPWidgFunction ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTPWidgFunction, CPropertyPage)
ON_LBN_SELCHANGE(IDC_WF_LIST, &CTPWidgFunction::OnFunctionChange)
ON_BN_CLICKED(IDC_WF_RELEASE, &CTPWidgFunction::OnRelease)
ON_BN_CLICKED(IDC_WF_HEX, &CTPWidgFunction::OnHex)
ON_BN_CLICKED(IDC_WF_DISABLE, &CTPWidgFunction::OnOption)
ON_BN_CLICKED(IDC_WF_ALL, &CTPWidgFunction::OnOption)
ON_BN_CLICKED(IDC_WF_PROGRAM_LEVEL, &CTPWidgFunction::OnOption)
ON_BN_CLICKED(IDC_WF_RAMPING, &CTPWidgFunction::OnOption)
ON_BN_CLICKED(IDC_WF_RADIO1, &CTPWidgFunction::OnRadio)
ON_BN_CLICKED(IDC_WF_RADIO2, &CTPWidgFunction::OnRadio)
ON_BN_CLICKED(IDC_WF_RADIO3, &CTPWidgFunction::OnRadio)
ON_BN_CLICKED(IDC_WF_EDIT_SETTINGS, &CTPWidgFunction::OnEditSettings)
ON_EN_CHANGE(1032, &CTPWidgFunction::OnBaseChange)
ON_NOTIFY(UDN_DELTAPOS, 1210, &CTPWidgFunction::OnAreaDelta)
END_MESSAGE_MAP()

CTPWidgFunction::CTPWidgFunction() : CTPPageShPage(IDD_TPWIDG_FUNCTION) {}

// The child dialog's window is destroyed while its C++ object still exists; the handle is null
// when its creation failed or the page was never opened.
CTPWidgFunction::~CTPWidgFunction() {
  if (m_oneTouchChild.m_hWnd) m_oneTouchChild.DestroyWindow();
}

// A version-2 slider has the slider function as its single choice. Other widgets get the run from
// kFuncNone to kFuncOneTouch, without the Utils and Goto Page functions on version 2. The caller
// supplies the room; OnInitDialog passes kFuncSlider + 1 entries.
void CTPWidgFunction::ListedFunctions(int kind, bool v2, int* out, int* count) {
  int n = 0;
  if (kind == kKindSlider && v2) {
    out[n++] = kFuncSlider;
  } else {
    for (int f = kFuncNone; f <= kFuncOneTouch; ++f)
      if (!v2 || (f != kFuncUtils && f != kFuncGotoPage)) out[n++] = f;
  }
  *count = n;
}

// The function number is the row's item data, not its position, since the version-2 list skips two
// functions. Without a selection the result is -1, which callers must expect.
int CTPWidgFunction::GetSelectedFunction() const {
  HWND list = ::GetDlgItem(m_hWnd, IDC_WF_LIST);
  const auto index = static_cast<int>(::SendMessage(list, LB_GETCURSEL, 0, 0));
  return index < 0 ? -1 : static_cast<int>(::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

// A function that is not in the list leaves the selection as it was.
void CTPWidgFunction::SelectFunction(int function) {
  HWND list = ::GetDlgItem(m_hWnd, IDC_WF_LIST);
  const auto count = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
    if (static_cast<int>(::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == function) {
      ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
}

BOOL CTPWidgFunction::OnInitDialog() {
  // Set before the base class runs, so that edit-change and selection notifications raised during
  // the setup are ignored by OnBaseChange and OnFunctionChange.
  m_loading = true;
  CPropertyPage::OnInitDialog();
  // Rows 0 to 6 have their spins in m_spins; the programming fade row has a member of its own.
  for (int i = 0; i < 7; ++i) m_spins[i].SubclassDlgItem(IDC_WF_SPINS[i], this);
  m_programmingFadeSpin.SubclassDlgItem(IDC_WF_SPINS[kProgrammingFadeRow], this);
  if (m_oneTouchChild.Create(IDD_TPWIDG_ONETOUCH, this)) {
    RECT list{}, page{};
    ::GetWindowRect(::GetDlgItem(m_hWnd, IDC_WF_LIST), &list);
    ScreenToClient(&list);
    GetClientRect(&page);
    m_oneTouchChild.SetWindowPos(nullptr, list.right + 4, 0, page.right - list.right - 4, page.bottom,
                                 SWP_NOZORDER | SWP_NOACTIVATE);
    m_oneTouchChild.ShowWindow(SW_HIDE);
  }
  const COptKRN* options = GetAppOptions();
  m_tba = options ? options->GetTBA() : 0;
  m_hex = true;
  m_second = false;
  CTPPageEd* editor = Editor();
  if (!editor) {
    // Without an editor there is nothing to edit, and -1 matches no function, so the page hides
    // the function controls.
    ShowControls(-1);
    m_loading = false;
    return TRUE;
  }
  const int n = Object();
  // These records are read whatever the current function is, because a function chosen later in
  // the list is shown from these members without another read.
  editor->GetOneTouch(&m_oneTouch, n);
  editor->GetAreaLink(&m_areaLink, n);
  editor->GetAction(&m_actions[0], n);
  editor->GetSecondAction(&m_actions[1], n);
  editor->GetPortParams(&m_params, n);
  const int function = editor->GetFunctionNumber(n);
  m_kind = editor->GetObjectKind(n);
  // Both conditions must hold: the widget is stored as version 2 and the device supports such
  // widgets. Otherwise preset, level, message, task and event values go through m_funcData instead
  // of the two actions.
  m_v2 = editor->IsV2Object(n) && OwnerSupportsV2Widgets(editor->DeviceInfo());

  HWND list = ::GetDlgItem(m_hWnd, IDC_WF_LIST);
  int functions[kFuncSlider + 1];
  int count = 0;
  ListedFunctions(m_kind, m_v2, functions, &count);
  for (int i = 0; i < count; ++i) {
    CString name;
    editor->GetFunctionName(&name, functions[i]);
    const auto index = static_cast<int>(::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.GetString())));
    if (index >= 0) ::SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(index), functions[i]);
  }
  SelectFunction(function);

  BYTE data[32] = {};
  editor->GetFunctionData(data, n);
  // The same 32 bytes are read according to the function, so the stored function number has to go
  // with them.
  m_funcData.FromBytes(data, function);
  // The layout comes before the values, because SetRow sets the spin ranges and a position set
  // earlier would be judged against the wrong range.
  ShowControls(GetSelectedFunction());
  LoadValues(false);
  m_loading = false;
  return TRUE;
}

// ---- showing --------------------------------------------------------------------------

void CTPWidgFunction::SetRow(int row, const char* caption, int lower, int upper) {
  Show(IDC_WF_CAPTIONS[row], true);
  Show(IDC_WF_EDITS[row], true);
  Show(IDC_WF_SPINS[row], true);
  SetDlgItemText(IDC_WF_CAPTIONS[row], caption);
  Enable(IDC_WF_EDITS[row], true);
  // The fade row holds a formatted text rather than a plain number, so its spin is greyed and the
  // limits passed in are not used.
  if (row == kFadeRow) {
    Enable(IDC_WF_SPINS[row], false);
  } else if (row == kProgrammingFadeRow) {
    Enable(IDC_WF_SPINS[row], true);
    m_programmingFadeSpin.SetRange32(lower, upper);
  } else {
    Enable(IDC_WF_SPINS[row], true);
    m_spins[row].SetRange32(lower, upper);
  }
}

void CTPWidgFunction::ShowControls(int function) {
  // Starting from a blank page lets each case below name just what it needs, with nothing left
  // over from the previous function.
  for (int id : FunctionControls()) Show(id, false);
  if (m_oneTouchChild.m_hWnd) m_oneTouchChild.ShowWindow(SW_HIDE);
  auto network = [this] {
    Show(IDC_WF_FOLLOW, true);
    Show(IDC_WF_REQUEST, true);
  };
  auto base = [this] {
    SetRow(kBaseRow, "Base Link Area", 0, 0xFFFF);
    Show(IDC_WF_DISABLE, true);
  };
  auto fade = [this] {
    SetRow(kFadeRow, "Fade", 0, 0);
    Show(IDC_WF_FADE_HINT, true);
  };
  auto radios = [this](const char* group, const char* a, const char* b, const char* c) {
    Show(IDC_WF_GROUP, true);
    SetDlgItemText(IDC_WF_GROUP, group);
    const int ids[] = {IDC_WF_RADIO1, IDC_WF_RADIO2, IDC_WF_RADIO3};
    const char* texts[] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
      Show(ids[i], true);
      SetDlgItemText(ids[i], texts[i]);
    }
  };
  switch (function) {
    case kFuncPreset:
    case kFuncChannelLevel:
      SetRow(0, "Area", 0, 255);
      SetRow(1, "Join", 0, 255);
      fade();
      base();
      network();
      if (function == kFuncPreset) {
        SetRow(kRow5, "Preset", 1, 255);
      } else {
        SetRow(kRow5, "Channel", 0, 255);
        SetRow(kRow6, "Level", 0, 100);
        Show(IDC_WF_PERCENT6, true);
      }
      break;
    case kFuncMessage:
      Show(IDC_WF_MESSAGE_CAPTION, true);
      SetDlgItemText(IDC_WF_MESSAGE_CAPTION, "Varnet Message");
      for (int i = 0; i < kMessageBytes; ++i) Show(IDC_WF_MESSAGE_FIRST + i, true);
      Show(IDC_WF_HEX, true);
      break;
    case kFuncTask:
      SetRow(kRow5, "Task number", 1, 64);
      radios("Function", "Start Task", "Stop Task", "Pause Task");
      break;
    case kFuncEvent:
      SetRow(kRow5, "Event", 1, 255);
      radios("Function", "Trigger Event", "Enable Event", "Dissable Event");
      break;
    case kFuncUtils:
    case kFuncGotoPage:
      Show(IDC_WF_GOTO_HINT, true);
      break;
    case kFuncAreaLink:
      Show(IDC_WF_MUTE, true);
      Show(IDC_WF_EDIT_SETTINGS, true);
      SetRow(0, "Area", 0, 0xFFFF);
      SetRow(1, "Join", 0, 255);
      base();
      network();
      Show(IDC_WF_SUMMARY, true);
      break;
    case kFuncOneTouch:
      SetRow(0, "Area", 0, 0xFFFF);
      SetRow(1, "Join", 0, 255);
      fade();
      base();
      Show(IDC_WF_MUTE, true);
      SetRow(kProgrammingFadeRow, "Programming Fade", 0, 0xFFFF);
      Show(IDC_WF_PROGFADE_HINT, true);
      network();
      // Channel 0 stands for all channels and has its own box, so the field starts at 1.
      SetRow(kRow5, "Channel", 1, (m_tba & kTbaWideValues) ? 0xFFFF : 255);
      Show(IDC_WF_ALL, true);
      SetRow(kRow6, "Level", 0, 255);
      radios("One Touch function", "Fade to Toggle Preset", "Fade to Current Preset", "Fade to Preset");
      Show(IDC_WF_PROGRAM_LEVEL, true);
      Show(IDC_WF_RAMPING, true);
      break;
    case kFuncSlider:
      SetRow(0, "Area", 0, 255);
      SetRow(1, "Join", 0, 255);
      fade();
      base();
      network();
      SetRow(kRow5, "Channel", 0, 255);
      SetRow(kRow6, "Min Level", 0, 100);
      Show(IDC_WF_PERCENT6, true);
      SetRow(kRow7, "Max Level", 0, 100);
      Show(IDC_WF_PERCENT7, true);
      break;
    default:
      break;
  }
  // The box switches the page between the two actions of a version-2 widget. Area link and one
  // touch keep their data in records of their own and have no second action to show.
  if (m_v2 && function >= 0 && function != kFuncAreaLink && function != kFuncOneTouch) Show(IDC_WF_RELEASE, true);
  Invalidate(TRUE);
}

// Arranges the One Touch rows by the checked radio button and option boxes, so these must be set
// before the call. The third button turns rows 5 and 6 into on and off presets; the others use row
// 5 as a ramp-down level in percent and hide row 6.
void CTPWidgFunction::ShowTypeControls() {
  const bool preset = Checked(IDC_WF_RADIO3);
  const int wide = (m_tba & kTbaWideValues) ? 0xFFFF : 255;
  if (preset) {
    SetRow(kRow6, "On Preset", 0, wide);
    SetRow(kRow7, "Off Preset", 0, wide);
    Show(IDC_WF_PERCENT6, false);
  } else {
    for (int id : {IDC_WF_CAPTIONS[kRow7], IDC_WF_EDITS[kRow7], IDC_WF_SPINS[kRow7]}) Show(id, false);
    SetRow(kRow6, "Ramp Down Level", 0, 100);
    Show(IDC_WF_PERCENT6, true);
  }
  // With All ticked the channel number has no meaning, so its field and spin are greyed.
  const bool channel = !Checked(IDC_WF_ALL);
  Enable(IDC_WF_EDITS[kRow5], channel);
  Enable(IDC_WF_SPINS[kRow5], channel);
  // Programming the level includes ramping, so the Ramping box cannot be changed while Program
  // Level is ticked.
  Enable(IDC_WF_RAMPING, !Checked(IDC_WF_PROGRAM_LEVEL));
}

// ---- values ---------------------------------------------------------------------------

void CTPWidgFunction::SetValue(int row, int value) {
  CSpinButtonCtrl* spin = row == kProgrammingFadeRow ? &m_programmingFadeSpin : nullptr;
  if (spin) {
    spin->SetPos32(value);
    return;
  }
  // An unchanged value leaves the text (and the caret of someone typing) alone.
  if (!GetDlgItemText(IDC_WF_EDITS[row]).IsEmpty() && m_spins[row].GetPos32() == value) return;
  m_spins[row].SetPos32(value);
}

// Valid for rows 0 to 6; the programming fade is read as text through GetFadeText.
int CTPWidgFunction::GetValue(int row) const { return m_spins[row].GetPos32(); }

void CTPWidgFunction::SetFadeText(int controlId, int ms) {
  if (::GetDlgItem(m_hWnd, controlId)) SetDlgItemText(controlId, FormatFadeText(ms));
}

// The result is in milliseconds. A control that does not exist gives the default of 2000.
int CTPWidgFunction::GetFadeText(int controlId, int maxMs) const {
  if (!::GetDlgItem(m_hWnd, controlId)) return kDefaultFadeMs;
  return ParseFadeText(GetDlgItemText(controlId), maxMs);
}

void CTPWidgFunction::LoadBase(int base, int area) {
  (void)area;
  const bool none = base == kNoBaseLink;
  // The range is opened first, because a spin limited to the areas below the widget's own would
  // not take 65535.
  if (none) m_spins[kBaseRow].SetRange32(0, 0xFFFF);
  Enable(IDC_WF_EDITS[kBaseRow], !none);
  Enable(IDC_WF_SPINS[kBaseRow], !none);
  Check(IDC_WF_DISABLE, none);
  SetValue(kBaseRow, base);
}

// Limits the base to the areas below the given one: area 10 allows 0 to 9, area 0 just 0. With
// lower set, a base beyond the limit is pulled down to it; without it, the field keeps what it
// shows.
void CTPWidgFunction::BoundBase(int area, bool lower) {
  const int upper = std::max(area - 1, 0);
  m_spins[kBaseRow].SetRange32(0, upper);
  if (lower && GetValue(kBaseRow) > upper) SetValue(kBaseRow, upper);
}

// Counts the mask bits for the wording, then names the areas from the top bit down. Base 4 with
// mask 0xC0000000 and a two-way link of area 9 reads "Linking area 9 to", "2 areas, 2 way", "They
// are 5, 6" on three lines.
CString CTPWidgFunction::AreaLinkSummary(const CTPPageObALink& link) {
  const DWORD mask = link.GetLinkMask();
  int k = 0;
  for (int bit = 0; bit < 32; ++bit) k += (mask >> bit) & 1u;
  if (mask == 0 || k == 0) return "No linking enabled\nUse \"Edit Settings\"\nbutton to add linked areas";
  CString text;
  text.Format(k == 1 ? "Linking area %d to\n%d area, %d way\nIt is " : "Linking area %d to\n%d areas, %d way\nThey are ",
              link.GetArea(), k, link.IsOneWay() ? 1 : 2);
  bool first = true;
  for (int j = 0; j < 32; ++j) {
    if (!((mask >> (31 - j)) & 1u)) continue;
    CString one;
    one.Format(first ? "%d" : ", %d", link.GetBaseLinkArea() + j + 1);
    text += one;
    first = false;
  }
  return text;
}

// Shows the members for the selected function and adds or removes the sheet's Backdrop page to
// match. It does not read the controls' values, so whatever was typed since the last ApplyControls
// is overwritten. The chosen flag tells a choice by the user from a mere reload.
void CTPWidgFunction::LoadValues(bool chosen) {
  // The previous state is restored at the end rather than cleared, since OnInitDialog calls this
  // while it is still loading.
  const bool wasLoading = m_loading;
  m_loading = true;
  const int f = GetSelectedFunction();
  CTPPageObFunc& action = Action();
  switch (f) {
    case kFuncPreset:
    case kFuncChannelLevel:
    case kFuncSlider:
      // The slider function has values in version-2 actions only; on an older widget neither
      // branch runs and the fields stay as they are.
      if (!m_v2 && f != kFuncSlider) {
        m_params.SetLayoutFlag(0, 0);
        m_params.SetLayoutFlag(0, 1);
        SetValue(0, m_funcData.m_nArea);
        SetValue(1, m_funcData.m_nJoin);
        SetFadeText(IDC_WF_EDITS[kFadeRow], m_funcData.m_nFade);
        LoadBase(m_funcData.m_nBaseLinkArea, m_funcData.m_nArea);
        if (f == kFuncPreset) {
          SetValue(kRow5, m_funcData.m_nPreset);
        } else {
          SetValue(kRow5, m_funcData.m_nChannel);
          // The level is stored inverted: a stored 0 is converted from 255 and a stored 255 from
          // 0. ApplyControls inverts it again on the way back.
          SetValue(kRow6, LevelToPercent(255 - m_funcData.m_nLevel));
        }
        Check(IDC_WF_FOLLOW, m_params.IsFollowNetwork(0));
        Check(IDC_WF_REQUEST, m_params.IsRequestFromNetwork(0));
      } else if (m_v2) {
        m_params.SetLayoutFlag(1, 0);
        m_params.SetLayoutFlag(1, 1);
        SetValue(0, action.m_area);
        SetValue(1, action.m_join);
        SetFadeText(IDC_WF_EDITS[kFadeRow], static_cast<int>(action.m_fade));
        LoadBase(action.m_baseLinkArea, action.m_area);
        if (f == kFuncPreset) {
          SetValue(kRow5, action.m_preset);
        } else if (f == kFuncChannelLevel) {
          SetValue(kRow5, action.m_channel);
          SetValue(kRow6, LevelToPercent(255 - action.m_level));
        } else {
          SetValue(kRow5, action.m_channel);
          // Slider limits are stored upright, unlike the channel level above.
          SetValue(kRow6, LevelToPercent(action.m_sliderMinLevel));
          SetValue(kRow7, LevelToPercent(action.m_sliderMaxLevel));
        }
        Check(IDC_WF_FOLLOW, action.m_params.IsFollowNetwork(0));
        Check(IDC_WF_REQUEST, action.m_params.IsRequestFromNetwork(0));
      }
      break;
    case kFuncMessage: {
      for (int i = 0; i < kMessageBytes; ++i) {
        // The mask keeps the low byte, so a negative stored value cannot print as eight hex
        // digits.
        const unsigned value = m_v2 ? action.m_message[i] : static_cast<unsigned>(m_funcData.m_message[i]) & 0xFF;
        CString text;
        // A byte of 5 shows as "05" in hex and as "5" in decimal; ApplyControls has to parse with
        // the same m_hex.
        text.Format(m_hex ? "%02x" : "%u", value);
        SetDlgItemText(IDC_WF_MESSAGE_FIRST + i, text);
      }
      Check(IDC_WF_HEX, m_hex);
      break;
    }
    case kFuncTask:
    case kFuncEvent: {
      int number = 0, function = 0;
      if (f == kFuncTask) {
        // A version-2 action counts tasks from 0 and the page from 1, so a stored 0 is shown as
        // task 1.
        number = m_v2 ? action.m_taskNumberMinus1 + 1 : m_funcData.m_nTaskNumber;
        function = m_v2 ? action.m_taskFunction : m_funcData.m_nTaskFunction;
      } else {
        number = m_v2 ? action.m_eventNumber : m_funcData.m_nEventNumber;
        function = m_v2 ? action.m_eventFunction : m_funcData.m_nEventFunction;
      }
      SetValue(kRow5, number);
      Check(IDC_WF_RADIO1, function == 0);
      Check(IDC_WF_RADIO2, function == 1);
      Check(IDC_WF_RADIO3, function == 2);
      break;
    }
    case kFuncAreaLink:
      SetValue(0, m_areaLink.GetArea());
      SetValue(1, m_areaLink.GetJoin());
      // The linked areas are counted from the base link area, which the
      // settings dialog lets lie anywhere: the page shows it as stored, so
      // that it and the summary name the same areas. 65535 is no base link
      // area, which "Disable" gives.
      m_spins[kBaseRow].SetRange32(0, kNoBaseLink - 1);
      LoadBase(m_areaLink.GetBaseLinkArea(), m_areaLink.GetArea());
      Check(IDC_WF_FOLLOW, m_areaLink.IsFollowNetwork(0));
      Check(IDC_WF_REQUEST, m_areaLink.IsRequestFromNetwork(0));
      Check(IDC_WF_MUTE, m_areaLink.IsMute(0));
      SetDlgItemText(IDC_WF_SUMMARY, AreaLinkSummary(m_areaLink));
      break;
    case kFuncOneTouch: {
      SetValue(0, m_oneTouch.GetArea());
      SetValue(1, m_oneTouch.GetJoin());
      SetFadeText(IDC_WF_EDITS[kFadeRow], m_oneTouch.GetFade());
      SetFadeText(IDC_WF_EDITS[kProgrammingFadeRow], m_oneTouch.GetProgrammingFade());
      LoadBase(m_oneTouch.GetBaseLinkArea(), m_oneTouch.GetArea());
      // A stored base above the area is shown as it is: OK names the field
      // rather than store a lowered one.
      if (m_oneTouch.GetBaseLinkArea() != kNoBaseLink) BoundBase(m_oneTouch.GetArea(), false);
      Check(IDC_WF_MUTE, m_oneTouch.IsMute(0));
      Check(IDC_WF_ALL, m_oneTouch.GetChannel() == 0);
      SetValue(kRow5, m_oneTouch.GetChannel());
      Check(IDC_WF_FOLLOW, m_oneTouch.IsFollowNetwork(0));
      Check(IDC_WF_REQUEST, m_oneTouch.IsRequestFromNetwork(0));
      const int type = m_oneTouch.GetFunction();
      Check(IDC_WF_RADIO1, type == CTPPageObOT::kFadeToToggle);
      Check(IDC_WF_RADIO2, type == CTPPageObOT::kFadeToCurrent);
      Check(IDC_WF_RADIO3, type == CTPPageObOT::kFadeToPreset);
      // Called twice on purpose: here the rows and their ranges must match the type before values
      // go in, and after the option boxes are set the Ramping box has to be greyed or freed by
      // Program Level.
      ShowTypeControls();
      if (type == CTPPageObOT::kFadeToPreset) {
        SetValue(kRow6, m_oneTouch.GetOnPreset());
        SetValue(kRow7, m_oneTouch.GetOffPreset());
      } else {
        SetValue(kRow6, LevelToPercent(m_oneTouch.GetOffLevel()));
      }
      Check(IDC_WF_PROGRAM_LEVEL, m_oneTouch.IsProgramLevel());
      Check(IDC_WF_RAMPING, m_oneTouch.IsProgramLevel() || m_oneTouch.IsRamping());
      ShowTypeControls();
      break;
    }
    default:
      break;
  }
  if (CTPPageSh* sheet = Sheet()) {
    // Area link and one touch can have a backdrop on an older widget too; the other functions need
    // a version-2 widget.
    const bool shown = m_v2 || f == kFuncAreaLink || f == kFuncOneTouch;
    sheet->ShowBackdropPage(shown);
    // Only a function the user chose drops the picture; opening the page
    // leaves a stored backdrop name as it is.
    if (!shown && chosen) {
      if (CTPPageEd* editor = Editor()) {
        char name[15] = {};
        // The name is cleared only when one is stored, so a widget without a picture is not
        // written to.
        if (editor->GetBackdropName(name, Object(), 0) && name[0]) editor->SetBackdropName("", Object(), 0);
      }
    }
  }
  m_loading = wasLoading;
}

// Writes one of the two actions to the editor, 1 being the second and 0 the first, unless the
// stored one already equals it. When the stored action cannot be read there is nothing to compare
// and the action is written as it is.
void CTPWidgFunction::StoreAction(int which) {
  CTPPageEd* editor = Editor();
  if (!editor) return;
  const int n = Object();
  const bool second = which == 1;
  CTPPageObFunc& action = m_actions[second ? 1 : 0];
  CTPPageObFunc stored(second);
  const bool read = second ? editor->GetSecondAction(&stored, n) : editor->GetAction(&stored, n);
  // This page does not offer the toggle: the widget keeps its own (the
  // Attributes page may have changed it since this page was opened).
  if (read) action.m_toggle = stored.m_toggle;
  if (read && stored == action) return;
  if (second)
    editor->SetSecondAction(&action, n);
  else
    editor->SetAction(&action, n);
}

// Takes the visible values into the members of the selected function. Version-2 actions, area link
// and one touch also go to the editor here; m_funcData and m_params wait for OnOK.
void CTPWidgFunction::ApplyControls() {
  const int f = GetSelectedFunction();
  CTPPageEd* editor = Editor();
  const int n = Object();
  CTPPageObFunc& action = Action();
  const bool follow = Checked(IDC_WF_FOLLOW);
  const bool request = Checked(IDC_WF_REQUEST);
  switch (f) {
    case kFuncPreset:
    case kFuncChannelLevel:
    case kFuncSlider:
      if (!m_v2 && f != kFuncSlider) {
        m_params.SetLayoutFlag(0, 0);
        m_params.SetLayoutFlag(0, 1);
        m_funcData.m_nArea = GetValue(0);
        m_funcData.m_nJoin = GetValue(1);
        // A preset and a channel level have different longest fades, so the text is parsed against
        // the limit of the chosen function.
        m_funcData.m_nFade = GetFadeText(IDC_WF_EDITS[kFadeRow], f == kFuncPreset ? CTPWidgetFuncData::kMaxPresetFade
                                                                                  : CTPWidgetFuncData::kMaxLevelFade);
        m_funcData.m_nBaseLinkArea = GetValue(kBaseRow);
        if (f == kFuncPreset) {
          m_funcData.m_nPreset = GetValue(kRow5);
        } else {
          m_funcData.m_nChannel = GetValue(kRow5);
          // The field has 101 percent steps and the level byte 256 values, so a percent alone
          // cannot name each level. The old level, turned upright first, therefore goes in with
          // it, and the result is inverted again for storing.
          m_funcData.m_nLevel = 255 - LevelKeepingPercent(255 - m_funcData.m_nLevel, GetValue(kRow6));
        }
        m_params.SetFollowNetwork(follow, -1);
        m_params.SetRequestFromNetwork(request, -1);
      } else if (m_v2) {
        m_params.SetLayoutFlag(1, 0);
        m_params.SetLayoutFlag(1, 1);
        action.m_area = static_cast<WORD>(GetValue(0));
        action.m_join = static_cast<BYTE>(GetValue(1));
        action.m_fade = static_cast<DWORD>(GetFadeText(IDC_WF_EDITS[kFadeRow], CTPWidgetFuncData::kMaxLevelFade));
        action.m_baseLinkArea = static_cast<WORD>(GetValue(kBaseRow));
        if (f == kFuncPreset) {
          action.m_preset = static_cast<WORD>(GetValue(kRow5));
        } else if (f == kFuncChannelLevel) {
          action.m_channel = static_cast<WORD>(GetValue(kRow5));
          action.m_level =
              static_cast<BYTE>(255 - LevelKeepingPercent(255 - action.m_level, GetValue(kRow6)));
        } else {
          action.m_channel = static_cast<WORD>(GetValue(kRow5));
          action.m_sliderMinLevel =
              static_cast<BYTE>(LevelKeepingPercent(action.m_sliderMinLevel, GetValue(kRow6)));
          action.m_sliderMaxLevel =
              static_cast<BYTE>(LevelKeepingPercent(action.m_sliderMaxLevel, GetValue(kRow7)));
        }
        action.m_params.SetFollowNetwork(follow, -1);
        action.m_params.SetRequestFromNetwork(request, -1);
        StoreAction(m_second ? 1 : 0);
      }
      break;
    case kFuncMessage:
      for (int i = 0; i < kMessageBytes; ++i) {
        BYTE value = 0;
        // A field that does not read as a byte is skipped, and the message keeps the byte it had
        // at that place.
        if (!ParseByte(GetDlgItemText(IDC_WF_MESSAGE_FIRST + i), m_hex, &value)) continue;
        if (m_v2)
          action.m_message[i] = value;
        else
          m_funcData.m_message[i] = value;
      }
      if (m_v2) StoreAction(m_second ? 1 : 0);
      break;
    case kFuncTask:
    case kFuncEvent: {
      // With neither of the first two buttons checked the function is 2, the third button's value.
      const int function = Checked(IDC_WF_RADIO1) ? 0 : Checked(IDC_WF_RADIO2) ? 1 : 2;
      const int number = GetValue(kRow5);
      if (f == kFuncTask && m_v2) {
        // Undoes the offset of LoadValues: task 1 to 64 on the page is stored as 0 to 63.
        action.m_taskNumberMinus1 = static_cast<WORD>(number - 1);
        action.m_taskFunction = static_cast<WORD>(function);
      } else if (f == kFuncTask) {
        m_funcData.m_nTaskNumber = number;
        m_funcData.m_nTaskFunction = function;
      } else if (m_v2) {
        action.m_eventNumber = static_cast<WORD>(number);
        action.m_eventFunction = static_cast<WORD>(function);
      } else {
        m_funcData.m_nEventNumber = number;
        m_funcData.m_nEventFunction = function;
      }
      if (m_v2) StoreAction(m_second ? 1 : 0);
      break;
    }
    case kFuncAreaLink: {
      m_areaLink.SetArea(GetValue(0));
      m_areaLink.SetJoin(GetValue(1));
      m_areaLink.SetBaseLinkArea(GetValue(kBaseRow));
      m_areaLink.SetFollowNetwork(follow, -1);
      m_areaLink.SetRequestFromNetwork(request, -1);
      m_areaLink.SetMute(Checked(IDC_WF_MUTE), -1);
      // Keeps m_params in step with the record; OnOK writes m_params last and would otherwise put
      // older words back over these.
      m_params.CopyWords(m_areaLink);
      CTPPageObALink stored;
      // The record is written when it differs or when the stored one cannot be read; the record is
      // thus left alone on an unchanged page.
      if (editor && (!editor->GetAreaLink(&stored, n) || !(stored == m_areaLink))) editor->SetAreaLink(&m_areaLink, n);
      break;
    }
    case kFuncOneTouch: {
      m_oneTouch.SetArea(GetValue(0));
      m_oneTouch.SetJoin(GetValue(1));
      m_oneTouch.SetFade(GetFadeText(IDC_WF_EDITS[kFadeRow], CTPWidgetFuncData::kMaxLevelFade));
      m_oneTouch.SetProgrammingFade(GetFadeText(IDC_WF_EDITS[kProgrammingFadeRow], CTPWidgetFuncData::kMaxLevelFade));
      m_oneTouch.SetBaseLinkArea(GetValue(kBaseRow));
      // Channel 0 is the stored form of All, whatever number the greyed field shows.
      m_oneTouch.SetChannel(Checked(IDC_WF_ALL) ? 0 : GetValue(kRow5));
      m_oneTouch.SetFollowNetwork(follow, -1);
      m_oneTouch.SetRequestFromNetwork(request, -1);
      m_oneTouch.SetMute(Checked(IDC_WF_MUTE), -1);
      if (Checked(IDC_WF_RADIO1) || Checked(IDC_WF_RADIO2)) {
        m_oneTouch.SetFunction(Checked(IDC_WF_RADIO1) ? CTPPageObOT::kFadeToToggle : CTPPageObOT::kFadeToCurrent);
        m_oneTouch.SetOffLevel(LevelKeepingPercent(m_oneTouch.GetOffLevel(), GetValue(kRow6)));
      } else {
        m_oneTouch.SetFunction(CTPPageObOT::kFadeToPreset);
        m_oneTouch.SetOnPreset(GetValue(kRow6));
        m_oneTouch.SetOffPreset(GetValue(kRow7));
      }
      const bool program = Checked(IDC_WF_PROGRAM_LEVEL);
      m_oneTouch.SetProgramLevel(program);
      // Program Level forces ramping on, matching the ticked and greyed box that LoadValues shows.
      m_oneTouch.SetRamping(program || Checked(IDC_WF_RAMPING));
      m_params.CopyWords(m_oneTouch);
      CTPPageObOT stored;
      if (editor && (!editor->GetOneTouch(&stored, n) || !(stored == m_oneTouch))) editor->SetOneTouch(&m_oneTouch, n);
      break;
    }
    default:
      break;
  }
  // OnRelease uses this code to select the list row when the user comes back to this action; no
  // selection counts as 0.
  action.m_code = f < 0 ? 0 : f;
}

// ---- leaving and OK -------------------------------------------------------------------

BOOL CTPWidgFunction::OnKillActive() {
  // Leaving the page stores the function number, a version-2 widget's actions and the toggle bit,
  // so that the other pages find them in the editor. Of the controls, just the list selection is
  // read here.
  const int f = GetSelectedFunction();
  CTPPageEd* editor = Editor();
  if (f >= 0 && editor) {
    const int n = Object();
    if (editor->GetFunctionNumber(n) != f) editor->SetFunctionNumber(f, n);
    // Actions stored while the widget still had another function (area link,
    // one touch) went with it: store both again, so that neither the press
    // nor the release action set on this visit is lost.
    if (m_v2 && IsActionFunction(f)) {
      StoreAction(0);
      StoreAction(1);
    }
    // Area link and one touch need bit 3. The actions carry the widget's own
    // toggle, which storing them gives the bit (cleared when the widget had
    // no actions before); a function without data of its own has no toggle.
    const DWORD attributes = editor->GetAttributes(n);
    // For example, attributes 0x01 become 0x09 with area link or one touch. With an action
    // function the bit stays as it is, and with the remaining functions 0x09 goes back to 0x01.
    DWORD wanted = attributes;
    if (f == kFuncAreaLink || f == kFuncOneTouch)
      wanted |= kToggleBit;
    else if (!IsActionFunction(f))
      wanted &= ~kToggleBit;
    if (wanted != attributes) editor->SetAttributes(wanted, n);
  }
  return CPropertyPage::OnKillActive();
}

void CTPWidgFunction::OnOK() {
  const int f = GetSelectedFunction();
  CTPPageEd* editor = Editor();
  // Without a window there are no controls to read, and without a selection there is no function
  // to store, so nothing is written.
  if (f < 0 || !editor || !m_hWnd) return;
  const int n = Object();
  // The function number goes first, since the records and data stored below belong to that
  // function.
  if (editor->GetFunctionNumber(n) != f) editor->SetFunctionNumber(f, n);
  ApplyControls();
  BYTE data[32] = {};
  // Read after ApplyControls, so that the comparison starts from the editor's present state. The
  // new values are encoded over a copy of these bytes; those that ToBytes does not touch compare
  // as equal.
  editor->GetFunctionData(data, n);
  BYTE encoded[32];
  std::memcpy(encoded, data, sizeof data);
  m_funcData.ToBytes(encoded, f);
  if (std::memcmp(encoded, data, sizeof data) != 0) editor->SetFunctionData(encoded, n);
  CPortParams stored;
  editor->GetPortParams(&stored, n);
  bool same = true;
  // The port parameters are compared word by word, and one differing word is enough to write the
  // whole set.
  for (int i = 0; i < CPortParams::kCount; ++i) same = same && stored.GetWord(i) == m_params.GetWord(i);
  if (!same) editor->SetPortParams(&m_params, n);
}

// ---- handlers ---------------------------------------------------------------------------

void CTPWidgFunction::OnFunctionChange() {
  if (m_loading) return;
  SetModified(TRUE);
  const int f = GetSelectedFunction();
  // The code has to be in the action already: ApplyControls hands the action to StoreAction before
  // it sets the code itself.
  Action().m_code = f < 0 ? 0 : f;
  ShowControls(f);
  LoadValues(true);
}

void CTPWidgFunction::OnRelease() {
  // Must run before m_second changes, because the values on screen still belong to the action
  // being left and would otherwise be stored into the other one.
  ApplyControls();
  m_second = Checked(IDC_WF_RELEASE);
  // The two actions can carry different codes, so the list follows the action now shown.
  SelectFunction(Action().m_code);
  ShowControls(GetSelectedFunction());
  LoadValues(false);
}

void CTPWidgFunction::OnHex() {
  if (GetSelectedFunction() != kFuncMessage) return;
  SetModified(TRUE);
  // The fields are read in the old number base before m_hex flips: "1f" is taken as 31 and then
  // shown as "31". A field that does not parse shows its stored byte again.
  ApplyControls();
  m_hex = Checked(IDC_WF_HEX);
  LoadValues(false);
}

// Handles the Disable, All, Program Level and Ramping boxes alike. ApplyControls first saves what
// was typed; the base is then worked out from the Disable box, and LoadValues shows the result.
// With area 7, clearing Disable finds 65535 in the greyed field and replaces it with 6.
void CTPWidgFunction::OnOption() {
  const int f = GetSelectedFunction();
  const bool disable = Checked(IDC_WF_DISABLE);
  switch (f) {
    case kFuncPreset:
    case kFuncChannelLevel:
    case kFuncSlider:
      ApplyControls();
      if (m_v2) {
        Action().m_baseLinkArea = static_cast<WORD>(BaseAfterDisable(disable, Action().m_baseLinkArea, Action().m_area));
        StoreAction(m_second ? 1 : 0);
      } else if (f != kFuncSlider) {
        // The same rule as a version-2 action, so that the box does what it says.
        m_funcData.m_nBaseLinkArea = BaseAfterDisable(disable, m_funcData.m_nBaseLinkArea, m_funcData.m_nArea);
      }
      break;
    case kFuncAreaLink:
      ApplyControls();
      m_areaLink.SetBaseLinkArea(BaseAfterDisable(disable, m_areaLink.GetBaseLinkArea(), m_areaLink.GetArea()));
      break;
    case kFuncOneTouch:
      ApplyControls();
      m_oneTouch.SetBaseLinkArea(BaseAfterDisable(disable, m_oneTouch.GetBaseLinkArea(), m_oneTouch.GetArea()));
      if (Checked(IDC_WF_ALL)) m_oneTouch.SetChannel(0);
      break;
    default:
      return;
  }
  SetModified(TRUE);
  m_second = m_v2 && Checked(IDC_WF_RELEASE);
  LoadValues(false);
}

void CTPWidgFunction::OnRadio() {
  // The same buttons serve tasks and events, where they choose a number and no rows change;
  // ApplyControls reads them later. For One Touch the rows depend on the button, so the page is
  // reloaded.
  if (GetSelectedFunction() != kFuncOneTouch) return;
  SetModified(TRUE);
  ApplyControls();
  LoadValues(false);
}

void CTPWidgFunction::OnEditSettings() {
  CTPPageEd* editor = Editor();
  if (GetSelectedFunction() != kFuncAreaLink || !editor) return;
  const int n = Object();
  // The dialog reads its record from the editor, so the function and the values typed here must be
  // stored before it opens.
  editor->SetFunctionNumber(kFuncAreaLink, n);
  ApplyControls();
  CTPWidgAreaLink dialog(this);
  dialog.SetPageEd(editor);
  dialog.SetObjectIndex(n);
  // After a cancel m_areaLink still holds the record from before the dialog. The next
  // ApplyControls compares it with the editor and writes it back over anything the dialog stored
  // meanwhile.
  if (dialog.DoModal() != IDOK) return;
  editor->GetAreaLink(&m_areaLink, n);
  m_params.CopyWords(m_areaLink);
  SetModified(TRUE);
  LoadValues(false);
}

// Narrows the base field's range to the areas below the widget's own before the inherited check
// runs. Area link is left out, since its base may lie anywhere, and so are older widgets'
// functions other than One Touch.
bool CTPWidgFunction::FindRefusedField(FieldRefusal* refusal) {
  const int f = GetSelectedFunction();
  const bool bounded =
      f == kFuncOneTouch || (m_v2 && (f == kFuncPreset || f == kFuncChannelLevel || f == kFuncSlider));
  HWND base = ::GetDlgItem(m_hWnd, IDC_WF_EDITS[kBaseRow]);
  // A disabled field holds 65535 for no base, which the narrowed range would not admit, so the
  // limit applies to a visible and enabled field only.
  if (bounded && base && ::IsWindowVisible(base) && ::IsWindowEnabled(base)) {
    BOOL error = FALSE;
    const auto area = static_cast<int>(
        ::SendMessage(m_spins[0].m_hWnd, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)));
    // Area 10 allows a base of 0 to 9. If the area field itself does not read as a number, the
    // range stays as it was.
    if (!error) m_spins[kBaseRow].SetRange32(0, std::max(area - 1, 0));
  }
  return CTPPageShPage::FindRefusedField(refusal);
}

void CTPWidgFunction::OnBaseChange() {
  // Changes made by LoadValues are ignored, or the reload below would call this again; so are
  // changes to the greyed field.
  if (m_loading || !::IsWindowEnabled(::GetDlgItem(m_hWnd, IDC_WF_EDITS[kBaseRow]))) return;
  // A text that is no area below the widget's own stays as typed, for OK
  // to refuse by name; nothing is taken from it meanwhile.
  BOOL error = FALSE;
  ::SendMessage(m_spins[kBaseRow].m_hWnd, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error));
  if (error) return;
  ApplyControls();
  LoadValues(false);
}

// Moves the limit of the base along with the area. The notification comes before the step, so
// ApplyControls still takes the old area, and iPos + iDelta is the coming one.
void CTPWidgFunction::OnAreaDelta(NMHDR* header, LRESULT* result) {
  if (result) *result = 0;
  const auto* step = reinterpret_cast<const NMUPDOWN*>(header);
  ApplyControls();
  const int f = GetSelectedFunction();
  // Also serves as the sign to leave the base alone, as for an older widget's preset or a disabled
  // link.
  int base = kNoBaseLink;
  // An area link's base stays below its area when it was so; one at or
  // above the area stays where it is.
  if (f == kFuncAreaLink && step && m_areaLink.GetBaseLinkArea() < step->iPos)
    base = m_areaLink.GetBaseLinkArea();
  else if (f == kFuncOneTouch)
    base = m_oneTouch.GetBaseLinkArea();
  else if (m_v2 && (f == kFuncPreset || f == kFuncChannelLevel || f == kFuncSlider))
    base = Action().m_baseLinkArea;
  // With area 10 and base 9, a step down gives area 9 and limit 8, so the base drops to 8; a step
  // up gives limit 10 and the base stays 9.
  if (base != kNoBaseLink && step) BoundBase(step->iPos + step->iDelta, true);
}
