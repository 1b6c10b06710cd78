/*
 * Makes scenes for a CTPDMXIndexData in three ways: a two-step wizard, a range dialog and a copy
 * dialog. The wizard's pages write into the one scene that their sheet holds; OnFinish checks its
 * number and ends the sheet without adding the scene itself. The range dialog adds or overwrites
 * scenes directly in OnOK. The copy dialog only fills m_result, which ApplySceneCopy then carries
 * out. Both dialogs work on an index data pointer set from outside and remember their last choices
 * through COptKRN.
 */
#include "panelcontent/dmx/ui/TPDMXSceneCreate.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "panelcontent/dmx/DMXIndexData.h"
#include "panelcontent/dmx/DMXSceneData.h"
#include "panelcontent/dmx/ui/DMXDialogIds.h"
#include "platform/base/MessageBox.h"
#include "platform/controls/Controls.h"
#include "platform/framework/FrameworkIds.h"
#include "project/OptKRN.h"

namespace {

constexpr int kOptionLevelsOnly = 1 << 0;
constexpr int kLastScene = 65535;  // ranges never reach it

// The range goes in first because an up-down control holds a new position to the range it has at
// that moment.
void Spin(CTPSpinButtonCtrl& spin, int low, int high, int pos) {
  spin.SetRange32(low, high);
  spin.SetPos32(pos);
}

// The spin's value held to its range.
int SpinValue(const CTPSpinButtonCtrl& spin, int low, int high) { return std::clamp(spin.GetPos32(), low, high); }

// Null data counts as holding nothing, so callers need no test of their own.
bool Held(const CTPDMXIndexData* data, int number) {
  CTPDMXScene* scene = nullptr;
  return data && data->FindScene(&scene, number) && scene;
}

}  // namespace

// ---- Add New Scene: step 1 ----

CTPDMXScnEditNew::CTPDMXScnEditNew() : CPropertyPage(IDD_DMX_SCNSELECT) { RegisterDMXDialogResources(); }

CTPDMXSceneNewSh* CTPDMXScnEditNew::Wizard() const { return dynamic_cast<CTPDMXSceneNewSh*>(GetSheet()); }

BOOL CTPDMXScnEditNew::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // The template is shared with CTPDMXScnCopy. The heading, the levels-only box and the next-free
  // button serve that dialog, and the sheet has its own buttons in place of OK and Cancel.
  for (int id : {IDC_DMX_HEADING, IDC_DMX_LEVELSONLY, IDC_DMX_NEXTFREE, IDOK, IDCANCEL})
    ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
  m_number.SubclassDlgItem(IDC_DMX_NUMBER_SPIN, this);
  m_preset.SubclassDlgItem(IDC_DMX_PRESET_SPIN, this);
  m_area.SubclassDlgItem(IDC_DMX_AREA_SPIN, this);
  const CTPDMXIndexData* data = Wizard()->GetIndexData();
  // With no number free the proposal is 1, which Finish refuses.
  const int number = std::max(1, data ? data->GetFreeSceneNumber() : 1);
  Spin(m_number, 1, CTPDMXScene::kMaxNumber, number);
  // A scene keeps so many characters of its name: no more can be typed.
  ::SendMessage(::GetDlgItem(m_hWnd, IDC_DMX_NAME), EM_LIMITTEXT, dmxfile::kMaxSceneName, 0);
  SetDlgItemText(IDC_DMX_NAME, CString::Formatted("Scene %d", number));
  Spin(m_area, 0, 65535, 1);
  Spin(m_preset, 1, 65535, data ? data->GetFreePresetNumber(1) : 1);
  return TRUE;
}

BOOL CTPDMXScnEditNew::OnSetActive() {
  const BOOL result = CPropertyPage::OnSetActive();
  // Back is offered on the first step too; it stays there.
  Wizard()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  return result;
}

BOOL CTPDMXScnEditNew::OnKillActive() {
  // The fields are checked before anything of them is stored: a refused one keeps the step.
  if (!CPropertyPage::OnKillActive()) return FALSE;
  CTPDMXScene* scene = Wizard()->GetScene();
  scene->SetNumber(SpinValue(m_number, 1, CTPDMXScene::kMaxNumber));
  scene->SetArea(SpinValue(m_area, 0, 65535));
  scene->SetPreset(SpinValue(m_preset, 1, 65535));
  scene->SetName(GetDlgItemText(IDC_DMX_NAME));
  return TRUE;
}

// ---- Add New Scene: step 2 ----

CTPDMXChanSelNew::CTPDMXChanSelNew() : CPropertyPage(IDD_DMX_CHANSEL) { RegisterDMXDialogResources(); }

CTPDMXSceneNewSh* CTPDMXChanSelNew::Wizard() const { return dynamic_cast<CTPDMXSceneNewSh*>(GetSheet()); }

BOOL CTPDMXChanSelNew::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_list.SubclassDlgItem(IDC_DMX_CHANNELLIST, this);
  m_list.SetControls(IDC_DMX_SUMMARY, IDC_DMX_CHECKSEL, IDC_DMX_UNCHECKSEL);
  m_list.FillChannels();
  for (int id : {IDC_DMX_CAPTURE, IDC_DMX_NEWSCENE, IDC_DMX_INITINDEX})
    ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
  return TRUE;
}

BOOL CTPDMXChanSelNew::OnSetActive() {
  const BOOL result = CPropertyPage::OnSetActive();
  Wizard()->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  BYTE mask[CTPDMXChanSelListCtrl::kMaskBytes] = {};
  Wizard()->GetScene()->GetChannelMask(mask);
  m_list.SetChannelMask(mask);
  return result;
}

void CTPDMXChanSelNew::ApplyAll(bool on) {
  BYTE mask[CTPDMXChanSelListCtrl::kMaskBytes];
  // 0xFF in all 64 bytes sets 512 bits, one for each channel; 0x00 clears them.
  std::memset(mask, on ? 0xFF : 0x00, sizeof mask);
  CTPDMXScene* scene = Wizard()->GetScene();
  scene->ApplyChannelMask(mask);
  // Read back so that the list shows the channels the scene holds after the change, not the mask
  // that was asked for.
  scene->GetChannelMask(mask);
  m_list.SetChannelMask(mask);
}

// Carries the ticks into the scene. The sheet calls it on Finish, since a tick on a single row
// changes only the list's own mask.
void CTPDMXChanSelNew::ApplyChecks() {
  BYTE mask[CTPDMXChanSelListCtrl::kMaskBytes] = {};
  m_list.GetChannelMask(mask);
  Wizard()->GetScene()->ApplyChannelMask(mask);
}

BOOL CTPDMXChanSelNew::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDC_DMX_CHECKALL: ApplyAll(true); return TRUE;
      case IDC_DMX_CLEARALL: ApplyAll(false); return TRUE;
      case IDC_DMX_CHECKSEL: m_list.CheckSelected(); return TRUE;
      case IDC_DMX_UNCHECKSEL: m_list.UncheckSelected(); return TRUE;
      default: break;
    }
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

// ---- Add New Scene: the wizard ----

BEGIN_MESSAGE_MAP(CTPDMXSceneNewSh, CPropertySheet)
ON_COMMAND(ID_WIZBACK, &CTPDMXSceneNewSh::OnBack)
ON_COMMAND(ID_WIZNEXT, &CTPDMXSceneNewSh::OnNext)
ON_COMMAND(ID_WIZFINISH, &CTPDMXSceneNewSh::OnFinish)
ON_COMMAND(IDOK, &CTPDMXSceneNewSh::OnNext)
END_MESSAGE_MAP()

CTPDMXSceneNewSh::CTPDMXSceneNewSh(const char* caption, CWnd* parent) : CPropertySheet(caption, parent) {
  m_dwFlags |= PSH_NOAPPLYNOW;
  // The order of the pages is the order of the steps: OnBack and OnNext move by index, and
  // OnFinish returns to index 0 for a new number.
  AddPage(&m_edit);
  AddPage(&m_channels);
}

void CTPDMXSceneNewSh::MakeWizardButtons() {
  // Runs once, and only when the sheet has a window, because the places are measured from its OK
  // and Cancel buttons.
  if (m_bWizardButtons || !m_hWnd) return;
  m_bWizardButtons = true;
  if (CWnd* tabs = GetTabControl()) tabs->ShowWindow(SW_HIDE);
  HWND ok = ::GetDlgItem(m_hWnd, IDOK);
  HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
  RECT okRect{}, cancelRect{};
  ::GetWindowRect(ok, &okRect);
  ::GetWindowRect(cancel, &cancelRect);
  ScreenToClient(&okRect);
  ScreenToClient(&cancelRect);
  const int w = cancelRect.right - cancelRect.left;
  const int h = cancelRect.bottom - cancelRect.top;
  ::ShowWindow(ok, SW_HIDE);
  // Back, then Next or Finish in OK's place, then Cancel where it was.
  const int nextX = static_cast<int>(okRect.left);
  // With OK's left edge at 200 and Cancel 75 wide, Next and Finish start at 200 and Back at 125,
  // so Back touches its neighbour.
  const int backX = nextX - w;
  HFONT font = reinterpret_cast<HFONT>(::SendMessage(cancel, WM_GETFONT, 0, 0));
  struct Button {
    UINT id;
    const char* text;
    int x;
  };
  for (const Button& b : {Button{ID_WIZBACK, "< &Back", backX}, Button{ID_WIZNEXT, "&Next >", nextX},
                          Button{ID_WIZFINISH, "Finish", nextX}}) {
    // Created without WS_VISIBLE: SetWizardButtons decides what shows. Next and Finish can share
    // one place because it shows only one of the two at a time.
    HWND button = ::CreateWindowEx(0, WC_BUTTON, b.text, WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, b.x, cancelRect.top,
                                   w, h, m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(b.id)), nullptr, nullptr);
    if (button && font) ::SendMessage(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  // Cancel comes last in the tab order.
  ::SetWindowPos(cancel, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CTPDMXSceneNewSh::SetWizardButtons(DWORD flags) {
  MakeWizardButtons();
  HWND back = ::GetDlgItem(m_hWnd, static_cast<int>(ID_WIZBACK));
  HWND next = ::GetDlgItem(m_hWnd, static_cast<int>(ID_WIZNEXT));
  HWND finish = ::GetDlgItem(m_hWnd, static_cast<int>(ID_WIZFINISH));
  ::ShowWindow(back, SW_SHOW);
  ::EnableWindow(back, (flags & PSWIZB_BACK) ? TRUE : FALSE);
  const bool finishing = (flags & PSWIZB_FINISH) != 0;
  ::ShowWindow(next, finishing ? SW_HIDE : SW_SHOW);
  ::EnableWindow(next, (flags & PSWIZB_NEXT) ? TRUE : FALSE);
  ::ShowWindow(finish, finishing ? SW_SHOW : SW_HIDE);
  // Makes Enter press whichever of the two buttons is shown.
  SendMessage(DM_SETDEFID, finishing ? ID_WIZFINISH : ID_WIZNEXT);
}

void CTPDMXSceneNewSh::OnBack() {
  if (GetActiveIndex() > 0) SetActivePage(GetActiveIndex() - 1);
}

void CTPDMXSceneNewSh::OnNext() {
  if (GetActiveIndex() + 1 < GetPageCount()) {
    SetActivePage(GetActiveIndex() + 1);
    return;
  }
  // IDOK is routed to this method too, so an OK command on the last step finishes the wizard.
  OnFinish();
}

void CTPDMXSceneNewSh::OnFinish() {
  CPropertyPage* page = GetActivePage();
  if (page && page->m_hWnd && !page->OnKillActive()) return;
  // The visible page has had its chance to refuse. Step 1's fields are stored once more, so that
  // the number tested below is the one now in its box.
  if (m_edit.m_hWnd) m_edit.OnKillActive();
  // A number that another scene holds would be lost on adding: say so and stay.
  if (Held(m_pIndexData, m_scene.GetNumber())) {
    MessageBox(m_hWnd,
               CString::Formatted("Scene %d already exists.\nPlease choose another scene number.", m_scene.GetNumber()),
               "Add New Scene", MB_OK | MB_ICONEXCLAMATION);
    SetActivePage(0);
    return;
  }
  if (m_channels.m_hWnd) m_channels.ApplyChecks();
  m_nModalResult = ID_WIZFINISH;
  m_ended = true;
}

// ---- Create a Range of Scenes ----

namespace {
// This order is shared by kRangeHigh, by v in OnOK and by the six numbers saved through COptKRN; a
// change to one must be made in all of them.
const int kRangeSpins[6] = {IDC_RANGE_START_SPIN,  IDC_RANGE_COUNT_SPIN,   IDC_RANGE_AREA_SPIN,
                            IDC_RANGE_PRESET_SPIN, IDC_RANGE_CHANNEL_SPIN, IDC_RANGE_CHANNELS_SPIN};
const int kRangeHigh[6] = {65535, 65535, 65535, 65535, 512, 512};
}  // namespace

CTPDMXScnEditNewRange::CTPDMXScnEditNewRange(CWnd* parent) : CDialog(IDD_DMX_NEWRANGE, parent) {
  RegisterDMXDialogResources();
}

// The padding follows the size of the range, not the preset: a count of 12 from preset 3 gives
// "Scene 03" to "Scene 14". A preset with more digits than the padding is written in full. An
// empty text falls back to "Scene".
CString CTPDMXScnEditNewRange::SceneName(const CString& text, int count, int preset) {
  const CString base = text.IsEmpty() ? CString("Scene") : text;
  const char* pattern = count < 10 ? " %d" : (count < 100 ? " %02d" : " %03d");
  return base + CString::Formatted(pattern, preset);
}

BOOL CTPDMXScnEditNewRange::OnInitDialog() {
  CDialog::OnInitDialog();
  int values[6] = {1, 1, 1, 1, 1, 1};
  const CString saved = COptKRN::GetDMXNewRange();
  // The saved text counts only if all six numbers are read: "5,10,1" yields three and leaves every
  // field at 1. The second array keeps such a partial result out of values.
  int read[6] = {};
  if (std::sscanf(saved.GetString(), "%d,%d,%d,%d,%d,%d", &read[0], &read[1], &read[2], &read[3], &read[4],
                  &read[5]) == 6)
    std::memcpy(values, read, sizeof values);
  for (int i = 0; i < 6; ++i) {
    m_spins[i].SubclassDlgItem(kRangeSpins[i], this);
    Spin(m_spins[i], 1, kRangeHigh[i], std::clamp(values[i], 1, kRangeHigh[i]));
  }
  // Each scene's name is this and its preset's number (a space and up to five digits).
  ::SendMessage(::GetDlgItem(m_hWnd, IDC_RANGE_NAME), EM_LIMITTEXT, dmxfile::kMaxSceneName - 6, 0);
  const CString name = COptKRN::GetDMXNewRangeName();
  SetDlgItemText(IDC_RANGE_NAME, name.IsEmpty() ? CString("Scene") : name);
  return TRUE;
}

void CTPDMXScnEditNewRange::OnOK() {
  if (!m_pIndexData) return;
  int v[6];
  for (int i = 0; i < 6; ++i) v[i] = SpinValue(m_spins[i], 1, kRangeHigh[i]);
  const int start = v[0];
  // The two limits below may cut this, while v[1] keeps the count that was entered and is saved at
  // the end. Start 65530 with a count of 10 gives 5 scenes, 65530 to 65534.
  int count = v[1];
  const int area = v[2];
  const int firstPreset = v[3];
  const int firstChannel = v[4];
  const int channels = v[5];
  const CString text = GetDlgItemText(IDC_RANGE_NAME);
  bool asked = false;
  // All the questions come before the first scene is touched, so Cancel in any of them leaves the
  // data unchanged. The asked flag keeps this question from being put twice.
  if (Held(m_pIndexData, start)) {
    if (MessageBox(m_hWnd, "Over-write existing scene(s)?", "Scene Creation", MB_OKCANCEL) != IDOK) return;
    asked = true;
  }
  // Scene 65535 is never made: a range starting there makes none.
  if (start + count > kLastScene) count = kLastScene - start;
  // Presets are 16-bit in the scene file: the range stops at preset 65535.
  if (firstPreset + count - 1 > 65535) {
    // From preset 65534 a count of 5 is cut to 2, for presets 65534 and 65535.
    count = 65535 - firstPreset + 1;
    if (MessageBox(m_hWnd,
                   CString::Formatted("Presets stop at 65535: only %d scene(s) will be created.", count),
                   "Scene Creation", MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
      return;
  }
  if (!asked) {
    for (int i = start; i < start + count; ++i) {
      if (!Held(m_pIndexData, i)) continue;
      if (MessageBox(m_hWnd, "Over-write existing scene(s)?", "Scene Creation", MB_OKCANCEL) != IDOK) return;
      break;
    }
  }
  int preset = firstPreset;
  for (int i = start; i < start + count; ++i, ++preset) {
    CTPDMXScene* scene = nullptr;
    const bool existing = m_pIndexData->FindScene(&scene, i) && scene;
    if (existing) {
      // An existing scene is reused, so its old levels are all set to -1 first; otherwise channels
      // outside the new range would keep theirs.
      for (int c = 1; c <= CTPDMXScene::kMaxChannel; ++c) scene->SetLevel(c, -1);
    } else {
      scene = new CTPDMXScene;
    }
    scene->SetNumber(i);
    scene->SetArea(area);
    scene->SetName(SceneName(text, count, preset));
    scene->SetPreset(preset);
    // The second test stops at the last channel: first channel 510 with 10 channels sets 510, 511
    // and 512.
    for (int c = firstChannel; c < firstChannel + channels && c <= CTPDMXScene::kMaxChannel; ++c)
      scene->SetLevel(c, 255);
    // The data keeps a new scene once AddScene succeeds; a refused one is still owned here and is
    // deleted. A reused scene is already in the data, so it is neither added nor deleted.
    if (!existing && !m_pIndexData->AddScene(scene)) delete scene;
  }
  COptKRN::SetDMXNewRange(CString::Formatted("%d,%d,%d,%d,%d,%d", v[0], v[1], v[2], v[3], v[4], v[5]));
  COptKRN::SetDMXNewRangeName(text);
  CDialog::OnOK();
}

// ---- Copy ----

CTPDMXScnCopy::CTPDMXScnCopy(CWnd* parent) : CDialog(IDD_DMX_SCNSELECT, parent) { RegisterDMXDialogResources(); }

void CTPDMXScnCopy::SetSource(int number, const CString& name, int preset, int area) {
  m_nSourceNumber = number;
  m_strSourceName = name;
  m_nSourcePreset = preset;
  m_nSourceArea = area;
}

BOOL CTPDMXScnCopy::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_DMX_HEADING,
                 CString::Formatted("Copy from scene %s (number %d),\nPreset %d, Area %d\nTo ",
                                    m_strSourceName.GetString(), m_nSourceNumber, m_nSourcePreset, m_nSourceArea));
  m_number.SubclassDlgItem(IDC_DMX_NUMBER_SPIN, this);
  m_area.SubclassDlgItem(IDC_DMX_AREA_SPIN, this);
  m_preset.SubclassDlgItem(IDC_DMX_PRESET_SPIN, this);
  Spin(m_number, 1, 65535, m_nSourceNumber);
  Spin(m_area, 1, 65535, m_nSourceArea);
  Spin(m_preset, 1, 65535, m_nSourcePreset);
  ::SendMessage(::GetDlgItem(m_hWnd, IDC_DMX_NAME), EM_LIMITTEXT, dmxfile::kMaxSceneName, 0);
  SetDlgItemText(IDC_DMX_NAME, m_strSourceName);
  // m_bLevelsOnly holds the user's choice apart from the box, because OnNumberChanged unticks the
  // box for a number without a scene and restores it for one that has a scene.
  m_bLevelsOnly = (COptKRN::GetDMXLastOptions() & kOptionLevelsOnly) != 0;
  ::SendMessage(::GetDlgItem(m_hWnd, IDC_DMX_LEVELSONLY), BM_SETCHECK, m_bLevelsOnly ? BST_CHECKED : BST_UNCHECKED, 0);
  FollowLevelsOnly();
  // Until here OnNumberChanged ignores the changes that this setup itself makes to the number box.
  m_bReady = true;
  return TRUE;
}

// With levels only, the target keeps its own name, area and preset, so those fields are shut. The
// state is read from the box, so this must run after each change to it.
void CTPDMXScnCopy::FollowLevelsOnly() {
  const bool levelsOnly = ::SendMessage(::GetDlgItem(m_hWnd, IDC_DMX_LEVELSONLY), BM_GETCHECK, 0, 0) == BST_CHECKED;
  for (int id : {IDC_DMX_NAME, IDC_DMX_AREA, IDC_DMX_AREA_SPIN, IDC_DMX_PRESET, IDC_DMX_PRESET_SPIN})
    ::EnableWindow(::GetDlgItem(m_hWnd, id), levelsOnly ? FALSE : TRUE);
}

// A number that has a scene brings up that scene's fields and allows levels only. A free number
// has no fields to keep, so the box is cleared and disabled.
void CTPDMXScnCopy::OnNumberChanged() {
  if (!m_bReady) return;
  CTPDMXScene* scene = nullptr;
  HWND levelsOnly = ::GetDlgItem(m_hWnd, IDC_DMX_LEVELSONLY);
  if (m_pIndexData && m_pIndexData->FindScene(&scene, m_number.GetPos32()) && scene) {
    m_bReady = false;
    m_area.SetPos32(scene->GetArea());
    m_preset.SetPos32(scene->GetPreset());
    SetDlgItemText(IDC_DMX_NAME, scene->GetName());
    m_bReady = true;
    ::EnableWindow(levelsOnly, TRUE);
    ::SendMessage(levelsOnly, BM_SETCHECK, m_bLevelsOnly ? BST_CHECKED : BST_UNCHECKED, 0);
  } else {
    ::SendMessage(levelsOnly, BM_SETCHECK, BST_UNCHECKED, 0);
    ::EnableWindow(levelsOnly, FALSE);
  }
  FollowLevelsOnly();
}

BOOL CTPDMXScnCopy::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const WORD code = HIWORD(wParam);
  if (id == IDC_DMX_NUMBER && code == EN_CHANGE) {
    OnNumberChanged();
    return TRUE;
  }
  if (code == BN_CLICKED && id == IDC_DMX_LEVELSONLY) {
    m_bLevelsOnly = ::SendMessage(::GetDlgItem(m_hWnd, IDC_DMX_LEVELSONLY), BM_GETCHECK, 0, 0) == BST_CHECKED;
    FollowLevelsOnly();
    return TRUE;
  }
  if (code == BN_CLICKED && id == IDC_DMX_NEXTFREE && m_pIndexData) {
    const int number = m_pIndexData->GetFreeSceneNumber();
    // 0 means that no number is free; the fields then stay as they are.
    if (number == 0) {
      MessageBox(m_hWnd,
                 CString::Formatted("Every scene number from 1 to %d is in use.", dmxfile::kLastFreeSceneNumber),
                 "Copy Scene", MB_OK | MB_ICONEXCLAMATION);
      return TRUE;
    }
    m_number.SetPos32(number);
    m_preset.SetPos32(m_pIndexData->GetFreePresetNumber(m_area.GetPos32()));
    SetDlgItemText(IDC_DMX_NAME, CString::Formatted("Scene %d", number));
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CTPDMXScnCopy::OnOK() {
  m_result.number = m_number.GetPos32();
  m_result.name = GetDlgItemText(IDC_DMX_NAME);
  m_result.preset = m_preset.GetPos32();
  m_result.area = m_area.GetPos32();
  m_result.levelsOnly = ::SendMessage(::GetDlgItem(m_hWnd, IDC_DMX_LEVELSONLY), BM_GETCHECK, 0, 0) == BST_CHECKED;
  // Only bit 0 changes, and other saved options survive: a saved 6 becomes 7 with the box ticked.
  int options = COptKRN::GetDMXLastOptions() & ~kOptionLevelsOnly;
  if (m_result.levelsOnly) options |= kOptionLevelsOnly;
  COptKRN::SetDMXLastOptions(options);
  CDialog::OnOK();
}

bool ApplySceneCopy(CTPDMXIndexData* data, int sourceNumber, const CTPDMXScnCopy::Result& result) {
  CTPDMXScene* source = nullptr;
  // Null data, a copy onto the source itself and a missing source all end here with nothing
  // changed.
  if (!data || result.number == sourceNumber || !data->FindScene(&source, sourceNumber) || !source) return false;
  CTPDMXScene* target = nullptr;
  if (!data->FindScene(&target, result.number) || !target) {
    auto* scene = new CTPDMXScene;
    scene->CopyFrom(*source);
    // The number and the fields below are set after CopyFrom, so the dialog's values stand
    // whatever the copy brought along.
    scene->SetNumber(result.number);
    scene->SetPreset(result.preset);
    scene->SetArea(result.area);
    scene->SetName(result.name);
    // True is returned only here, for a scene that was added and that the data now keeps.
    if (data->AddScene(scene)) return true;
    delete scene;
    return false;
  }
  // Read before CopyFrom overwrites the target, and put back below when only the levels were asked
  // for.
  const int area = target->GetArea();
  const int preset = target->GetPreset();
  const CString name = target->GetName();
  target->CopyFrom(*source);
  target->SetNumber(result.number);
  if (result.levelsOnly) {
    target->SetArea(area);
    target->SetPreset(preset);
    target->SetName(name);
  }
  return false;
}

// ---- Capture Properties ----

CTPDMXCaptureProp::CTPDMXCaptureProp(CWnd* parent) : CDialog(IDD_DMX_CAPTUREPROP, parent) {
  RegisterDMXDialogResources();
}

// This dialog refuses no field: the answer is false and the argument is left untouched.
bool CTPDMXCaptureProp::FindRefusedField(FieldRefusal*) { return false; }
