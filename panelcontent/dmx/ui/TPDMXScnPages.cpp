#include "panelcontent/dmx/ui/TPDMXScnPages.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "mainwindow/pcfile/PCFile.h"
#include "panelcontent/dmx/DMXIndexData.h"
#include "panelcontent/dmx/DMXSceneData.h"
#include "panelcontent/dmx/ui/DMXDialogIds.h"
#include "panelcontent/dmx/ui/DMXPreview.h"
#include "panelcontent/dmx/ui/TPDMXSceneCreate.h"
#include "panelcontent/dmx/ui/TPDMXScnSh.h"
#include "platform/base/MessageBox.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Trackbar.h"
#include "platform/framework/FieldCheck.h"
#include "platform/window/Wheel.h"
#include "project/LevelConversion.h"
#include "project/OptKRN.h"

namespace {

// DMXLastOptions bits.
constexpr int kOptionMute = 1 << 1;
constexpr int kOptionVarnet2 = 1 << 2;
constexpr int kOptionRawLevels = 1 << 3;

// Names a field that holds what it cannot take, after the notice that found it.
constexpr UINT WM_DMXSCN_REFUSED = WM_APP + 0x123;

int RowOf(const int* ids, int rows, int id) {
  for (int r = 0; r < rows; ++r)
    if (ids[r] == id) return r;
  return -1;
}

bool D2FeaturesEnabled() {
  const COptKRN* options = GetAppOptions();
  return options && options->GetD2Features() != 0;
}

// An unsigned decimal number at the start of text; false for other text.
bool ReadUnsigned(const CString& text, int* value) {
  const char* p = text.GetString();
  while (*p == ' ') ++p;
  if (*p < '0' || *p > '9') return false;
  long long n = 0;
  for (; *p >= '0' && *p <= '9'; ++p) n = std::min<long long>(n * 10 + (*p - '0'), 1LL << 30);
  *value = static_cast<int>(n);
  return true;
}

}  // namespace

// ---- The shared rows ----

BEGIN_MESSAGE_MAP(CTPDMXScnRowsPage, CPropertyPage)
ON_WM_VSCROLL()
ON_WM_HSCROLL()
ON_MESSAGE(WM_MOUSEWHEEL, &CTPDMXScnRowsPage::OnMouseWheel)
ON_MESSAGE(WM_MOUSEHWHEEL, &CTPDMXScnRowsPage::OnMouseHWheel)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_DMX_SCENELIST, &CTPDMXScnRowsPage::OnSceneChanged)
ON_MESSAGE(WM_DMXSCN_REFUSED, &CTPDMXScnRowsPage::OnRefusedField)
END_MESSAGE_MAP()

CTPDMXScnRowsPage::CTPDMXScnRowsPage(UINT templateId, int rows, int percentId)
    : CPropertyPage(templateId), m_nRows(rows), m_nPercentId(percentId) {
  RegisterDMXDialogResources();
}

CTPDMXScnSh* CTPDMXScnRowsPage::Sheet() const { return dynamic_cast<CTPDMXScnSh*>(GetSheet()); }

bool CTPDMXScnRowsPage::Checked(int id) const { return ::SendMessage(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void CTPDMXScnRowsPage::Check(int id, bool on) {
  ::SendMessage(Item(id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

CTPDMXScene* CTPDMXScnRowsPage::ShownScene() const { return m_nShown < 0 ? nullptr : m_list.SceneOf(m_nShown); }

int CTPDMXScnRowsPage::RowChannel(int row) const {
  CTPDMXScene* scene = ShownScene();
  int channel = 0;
  if (!scene || row < 0 || row >= m_nRows || !::IsWindowVisible(Item(kDMXRowSliders[row]))) return 0;
  return scene->GetNthChannel(m_nOffset + row, &channel) ? channel : 0;
}

BOOL CTPDMXScnRowsPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_list.SubclassDlgItem(IDC_DMX_SCENELIST, this);
  for (int r = 0; r < m_nRows; ++r) {
    HWND slider = Item(kDMXRowSliders[r]);
    ::SendMessage(slider, TBM_SETRANGE, FALSE, MAKELPARAM(0, 255));
    ::SendMessage(slider, TBM_SETPAGESIZE, 0, 16);
    ::SendMessage(Item(kDMXRowEdits[r]), EM_LIMITTEXT, 5, 0);
  }
  m_bPercent = (COptKRN::GetDMXLastOptions() & kOptionRawLevels) == 0;
  Check(m_nPercentId, m_bPercent);
  return TRUE;
}

void CTPDMXScnRowsPage::ShowLevel(int row, int level) {
  const int shown = m_bPercent ? LevelToPercent(level) : level;
  ::SetWindowText(Item(kDMXRowEdits[row]), CString::Formatted("%d", shown));
  ::SendMessage(Item(kDMXRowSliders[row]), TBM_SETPOS, TRUE, 255 - std::clamp(level, 0, 255));
}

void CTPDMXScnRowsPage::ShowScene(CTPDMXScene* scene) {
  m_bLoading = true;
  m_nShown = scene ? scene->GetNumber() : -1;
  EnableSceneControls(scene != nullptr);
  const int channels = scene ? scene->GetChannelCount() : 0;
  if (channels < m_nOffset + m_nRows) m_nOffset = std::max(0, channels - m_nRows);
  for (int r = 0; r < m_nRows; ++r) {
    int channel = 0;
    const bool shown = scene && scene->GetNthChannel(m_nOffset + r, &channel);
    const int show = shown ? SW_SHOW : SW_HIDE;
    ::ShowWindow(Item(kDMXRowSliders[r]), show);
    ::ShowWindow(Item(kDMXRowEdits[r]), show);
    ::ShowWindow(Item(kDMXRowNumbers[r]), show);
    if (!shown) continue;
    ::SetWindowText(Item(kDMXRowNumbers[r]), CString::Formatted("%d", channel));
    ShowLevel(r, scene->GetLevel(channel));
  }
  const bool scrolls = channels > m_nRows;
  HWND scroll = Item(IDC_DMX_SCROLL);
  ::SendMessage(scroll, TBM_SETRANGE, FALSE, MAKELPARAM(0, scrolls ? channels - m_nRows : 0));
  ::SendMessage(scroll, TBM_SETPOS, TRUE, m_nOffset);
  ::ShowWindow(scroll, scrolls ? SW_SHOW : SW_HIDE);
  if (TrapsFollowScroll())
    for (int id : {IDC_DMX_FWD_SLIDER, IDC_DMX_BACK_SLIDER, IDC_DMX_FWD_EDIT, IDC_DMX_BACK_EDIT, IDC_DMX_FIRST})
      ::ShowWindow(Item(id), scrolls ? SW_SHOW : SW_HIDE);
  if (scene) ShowSceneFields(*scene);
  m_bLoading = false;
}

void CTPDMXScnRowsPage::StoreScene() {
  if (m_bLoading || m_bNotYetActive || !m_hWnd) return;
  CTPDMXScene* scene = ShownScene();
  if (!scene || !MayStore(*scene)) return;
  StoreSceneFields(*scene);
  for (int r = 0; r < m_nRows; ++r) {
    const int channel = RowChannel(r);
    if (channel <= 0) continue;
    const int pos = static_cast<int>(::SendMessage(Item(kDMXRowSliders[r]), TBM_GETPOS, 0, 0));
    scene->SetLevel(channel, 255 - pos);
  }
  m_list.UpdateScene(scene->GetNumber());
}

void CTPDMXScnRowsPage::SendLevel(int channel, int level) {
  CTPDMXScnSh* sheet = Sheet();
  if (!sheet || Checked(IDC_DMX_MUTE) || !ShownScene()) return;
  SendDMXChannelLevel(sheet->GetDeviceCode(), sheet->GetBox(), channel, level, Checked(IDC_DMX_VARNET2));
}

void CTPDMXScnRowsPage::OnRowSlider(int row, int pos) {
  const int channel = RowChannel(row);
  if (channel <= 0) return;
  const int level = 255 - std::clamp(pos, 0, 255);
  ::SetWindowText(Item(kDMXRowEdits[row]), CString::Formatted("%d", m_bPercent ? LevelToPercent(level) : level));
  StoreScene();
  SendLevel(channel, level);
}

void CTPDMXScnRowsPage::OnRowEdit(int row) {
  const int channel = RowChannel(row);
  if (channel <= 0 || m_bLoading) return;
  char text[32] = {};
  ::GetWindowText(Item(kDMXRowEdits[row]), text, static_cast<int>(sizeof text));
  int value = 0;
  if (!ReadUnsigned(text, &value)) return;
  // A slider holds at most 255: a larger level is stored, shown and sent as 255.
  // A percent left as shown keeps the row's level: leaving the edit changes nothing.
  const int current = 255 - static_cast<int>(::SendMessage(Item(kDMXRowSliders[row]), TBM_GETPOS, 0, 0));
  const int level = std::min(m_bPercent ? LevelKeepingPercent(current, value) : value, 255);
  m_bLoading = true;
  ShowLevel(row, level);
  m_bLoading = false;
  StoreScene();
  SendLevel(channel, level);
}

void CTPDMXScnRowsPage::OnVScroll(UINT code, UINT /*pos*/, CWnd* bar) {
  if (!bar || code == TB_ENDTRACK || m_bLoading) return;
  const int row = RowOf(kDMXRowSliders, m_nRows, ::GetDlgCtrlID(bar->m_hWnd));
  if (row < 0) return;
  OnRowSlider(row, static_cast<int>(::SendMessage(bar->m_hWnd, TBM_GETPOS, 0, 0)));
}

bool CTPDMXScnRowsPage::FindRefusedField(FieldRefusal* refusal) {
  if (CPropertyPage::FindRefusedField(refusal)) return true;
  for (int r = 0; r < m_nRows; ++r) {
    const int channel = RowChannel(r);
    HWND edit = Item(kDMXRowEdits[r]);
    if (channel <= 0 || !::IsWindowEnabled(edit)) continue;
    int value = 0;
    const CString text = GetWindowTextString(edit);
    if (ReadUnsigned(text, &value)) continue;
    if (refusal) {
      *refusal = FieldRefusal();
      refusal->control = edit;
      refusal->field = CString::Formatted("level of channel %d", channel);
      refusal->text = text;
      refusal->takes = m_bPercent ? "0 to 100 percent" : "0 to 255";
    }
    return true;
  }
  return false;
}

bool CTPDMXScnRowsPage::MayLeaveFields() {
  if (!m_hWnd || !FindRefusedField(nullptr)) return true;
  // Not from inside the notice: a list or a slider may be in the middle of a click.
  if (!m_bRefusalPosted) m_bRefusalPosted = ::PostMessage(m_hWnd, WM_DMXSCN_REFUSED, 0, 0) != FALSE;
  return false;
}

LRESULT CTPDMXScnRowsPage::OnRefusedField(WPARAM, LPARAM) {
  m_bRefusalPosted = false;
  CheckFields();
  return 0;
}

void CTPDMXScnRowsPage::OnHScroll(UINT /*code*/, UINT /*pos*/, CWnd* bar) {
  if (!bar || m_bLoading || ::GetDlgCtrlID(bar->m_hWnd) != IDC_DMX_SCROLL) return;
  if (!MayLeaveFields()) {
    // The rows stay where they are, and so does the slider.
    ::SendMessage(bar->m_hWnd, TBM_SETPOS, TRUE, m_nOffset);
    return;
  }
  StoreScene();
  m_nOffset = static_cast<int>(::SendMessage(bar->m_hWnd, TBM_GETPOS, 0, 0));
  ShowScene(ShownScene());
}

void CTPDMXScnRowsPage::ScrollBy(int delta) {
  CTPDMXScene* scene = ShownScene();
  if (!scene || !MayLeaveFields()) return;
  StoreScene();
  const int most = std::max(0, scene->GetChannelCount() - m_nRows);
  m_nOffset = std::clamp(m_nOffset + delta, 0, most);
  ShowScene(scene);
}

bool CTPDMXScnRowsPage::ScrollRowsByWheel(UINT message, WPARAM wParam, LPARAM lParam) {
  // A scene list with nothing to scroll passes the wheel on: it is not for the rows.
  RECT list{};
  const POINT at{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
  if (m_list.m_hWnd && ::GetWindowRect(m_list.m_hWnd, &list) && ::PtInRect(&list, at)) return false;
  CTPDMXScene* scene = ShownScene();
  if (!scene || scene->GetChannelCount() <= m_nRows) return false;
  // The rows stand side by side: down and right move on to later channels.
  const WheelSteps steps = TakeWheelSteps(m_hWnd, SB_HORZ, message, wParam);
  if (steps.count != 0) ScrollBy(steps.pages ? steps.count * m_nRows : steps.count);
  return true;
}

LRESULT CTPDMXScnRowsPage::OnMouseWheel(WPARAM wParam, LPARAM lParam) {
  return ScrollRowsByWheel(WM_MOUSEWHEEL, wParam, lParam) ? 0 : Default();
}

LRESULT CTPDMXScnRowsPage::OnMouseHWheel(WPARAM wParam, LPARAM lParam) {
  return ScrollRowsByWheel(WM_MOUSEHWHEEL, wParam, lParam) ? 0 : Default();
}

int CTPDMXScnRowsPage_LastVisibleRow(const CTPDMXScnRowsPage& page) {
  int last = 0;
  for (int r = 0; r < page.GetRowCount(); ++r)
    if (page.RowChannel(r) > 0) last = r;
  return last;
}

void CTPDMXScnRowsPage::OnTrap(int id) {
  // A field that holds what it cannot take keeps the keyboard and the rows.
  if (id != IDC_DMX_FIRST && !MayLeaveFields()) return;
  const int last = CTPDMXScnRowsPage_LastVisibleRow(*this);
  switch (id) {
    case IDC_DMX_BACK_SLIDER:
      ScrollBy(-1);
      ::SetFocus(Item(kDMXRowSliders[0]));
      break;
    case IDC_DMX_BACK_EDIT:
      ScrollBy(-1);
      ::SetFocus(Item(kDMXRowEdits[0]));
      break;
    case IDC_DMX_FWD_SLIDER:
      ScrollBy(1);
      ::SetFocus(Item(kDMXRowSliders[last]));
      break;
    case IDC_DMX_FWD_EDIT:
      ScrollBy(1);
      ::SetFocus(Item(kDMXRowEdits[last]));
      ::SendMessage(Item(kDMXRowEdits[last]), EM_SETSEL, 0, -1);
      break;
    case IDC_DMX_FIRST:
      ::SetFocus(Item(kDMXRowSliders[0]));
      break;
    default:
      break;
  }
}

void CTPDMXScnRowsPage::OnPercent() {
  if (!MayLeaveFields()) {
    Check(m_nPercentId, m_bPercent);
    return;
  }
  StoreScene();
  m_bPercent = Checked(m_nPercentId);
  int options = COptKRN::GetDMXLastOptions();
  options = m_bPercent ? (options & ~kOptionRawLevels) : (options | kOptionRawLevels);
  COptKRN::SetDMXLastOptions(options);
  ShowScene(ShownScene());
}

BOOL CTPDMXScnRowsPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const WORD code = HIWORD(wParam);
  if (code == EN_KILLFOCUS) {
    const int row = RowOf(kDMXRowEdits, m_nRows, id);
    if (row >= 0) {
      OnRowEdit(row);
      return TRUE;
    }
  }
  if (code == BN_SETFOCUS && id >= IDC_DMX_FWD_SLIDER && id <= IDC_DMX_FIRST) {
    OnTrap(id);
    return TRUE;
  }
  if (code == BN_CLICKED && id == m_nPercentId) {
    OnPercent();
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

void CTPDMXScnRowsPage::OnSceneChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
  if (m_bLoading || !(change->uChanged & LVIF_STATE)) return;
  const int number = m_list.GetSelectedScene();
  if (number < 0 || number == m_nShown) return;
  if (!MayLeaveFields()) {
    // The fields stay on their scene, and so does the list.
    m_bLoading = true;
    m_list.SelectScene(m_nShown);
    m_bLoading = false;
    return;
  }
  StoreScene();  // the rows still show the scene that was selected
  CTPDMXScene* scene = nullptr;
  Sheet()->GetIndexData()->FindScene(&scene, number);
  ShowScene(scene);
  OnSceneSelected(scene);
}

BOOL CTPDMXScnRowsPage::OnSetActive() {
  const BOOL result = CPropertyPage::OnSetActive();
  CTPDMXScnSh* sheet = Sheet();
  // Another page may have added or deleted scenes meanwhile: the list shows them as they are now.
  if (!m_bNotYetActive && sheet && sheet->GetIndexData()->GetIndexFile()) {
    m_bLoading = true;
    m_nShown = -1;
    m_list.FillScenes(sheet->GetIndexData());
    m_bLoading = false;
  }
  CTPDMXScene* scene = nullptr;
  if (sheet && !sheet->GetIndexData()->FindScene(&scene, sheet->GetActiveScene())) scene = nullptr;
  if (scene) {
    m_bLoading = true;
    m_list.SelectScene(scene->GetNumber());
    m_bLoading = false;
    ShowScene(scene);
  } else {
    // The active scene is gone: the list's selected row, if any, is shown.
    ShowScene(m_nShown >= 0 ? ShownScene() : m_list.SceneOf(m_list.GetSelectedScene()));
  }
  m_bNotYetActive = false;
  return result;
}

BOOL CTPDMXScnRowsPage::OnKillActive() {
  // A field holding what it cannot take keeps the page, before anything of it is stored.
  if (!CheckFields()) return FALSE;
  StoreScene();
  if (CTPDMXScnSh* sheet = Sheet(); sheet && m_list.GetSelectedScene() >= 0)
    sheet->SetActiveScene(m_list.GetSelectedScene());
  return CPropertyPage::OnKillActive();
}

// ---- Levels ----

CTPDMXScnLevels::CTPDMXScnLevels() : CTPDMXScnRowsPage(IDD_DMX_LEVELS, kDMXLevelsRows, IDC_DMX_LEVELS_PERCENT) {}

BOOL CTPDMXScnLevels::OnInitDialog() {
  CTPDMXScnRowsPage::OnInitDialog();
  CTPDMXScnSh* sheet = Sheet();
  CTPDMXIndexData* data = sheet->GetIndexData();
  if (!D2FeaturesEnabled()) ::ShowWindow(Item(IDC_DMX_VARNET2), SW_HIDE);
  m_list.FillScenes(data);
  CTPDMXScene* scene = nullptr;
  if (data->GetSceneCount() > 0) {
    if (!data->FindScene(&scene, sheet->GetActiveScene())) {
      data->FindScene(&scene, data->GetLowestSceneNumber());
      if (scene) sheet->SetActiveScene(scene->GetNumber());
    }
  }
  m_bLoading = true;
  if (scene) m_list.SelectScene(scene->GetNumber());
  m_bLoading = false;
  ShowScene(scene);
  return TRUE;
}

bool CTPDMXScnLevels::MayStore(const CTPDMXScene& scene) const { return scene.GetNumber() < 65535; }

// ---- Edit Scene ----

BEGIN_MESSAGE_MAP(CTPDMXScnEdit, CTPDMXScnRowsPage)
ON_WM_KEYDOWN()
ON_NOTIFY(UDN_DELTAPOS, IDC_DMX_AREA_SPIN, &CTPDMXScnEdit::OnSpinDelta)
ON_NOTIFY(UDN_DELTAPOS, IDC_DMX_PRESET_SPIN, &CTPDMXScnEdit::OnSpinDelta)
ON_NOTIFY(UDN_DELTAPOS, IDC_DMX_FADE_SPIN, &CTPDMXScnEdit::OnSpinDelta)
END_MESSAGE_MAP()

CTPDMXScnEdit::CTPDMXScnEdit() : CTPDMXScnRowsPage(IDD_DMX_SCNEDIT, kDMXEditRows, IDC_DMX_PERCENT) {}

BOOL CTPDMXScnEdit::OnInitDialog() {
  CTPDMXScnRowsPage::OnInitDialog();
  m_area.SubclassDlgItem(IDC_DMX_AREA_SPIN, this);
  m_preset.SubclassDlgItem(IDC_DMX_PRESET_SPIN, this);
  m_fade.SubclassDlgItem(IDC_DMX_FADE_SPIN, this);
  m_area.SetRange32(1, 65535);
  m_area.SetPos32(1);
  m_preset.SetRange32(1, 65535);
  m_preset.SetPos32(1);
  m_fade.SetRange32(1, 65535);
  m_fade.SetPos32(100);
  // A scene keeps so many characters of its name: no more can be typed.
  ::SendMessage(Item(IDC_DMX_NAME), EM_LIMITTEXT, dmxfile::kMaxSceneName, 0);
  SetDlgItemText(IDC_DMX_MAKEUP, "Crea&te Range");
  ::EnableWindow(Item(IDC_DMX_CAPTURE), FALSE);
  const int options = COptKRN::GetDMXLastOptions();
  Check(IDC_DMX_MUTE, (options & kOptionMute) != 0);
  if (D2FeaturesEnabled()) {
    Check(IDC_DMX_VARNET2, (options & kOptionVarnet2) != 0);
  } else {
    Check(IDC_DMX_VARNET2, false);
    ::ShowWindow(Item(IDC_DMX_VARNET2), SW_HIDE);
  }
  OnMute();
  CTPDMXScnSh* sheet = Sheet();
  CTPDMXIndexData* data = sheet->GetIndexData();
  CTPDMXScene* scene = nullptr;
  if (data->GetIndexFile()) {
    m_list.FillScenes(data);
    if (data->GetSceneCount() > 0)
      data->FindScene(&scene, std::max(data->GetLowestSceneNumber(), sheet->GetActiveScene()));
  }
  m_bLoading = true;
  if (scene) m_list.SelectScene(scene->GetNumber());
  m_bLoading = false;
  ShowScene(scene);
  return TRUE;
}

void CTPDMXScnEdit::EnableSceneControls(bool enable) {
  for (int id : {IDC_DMX_NAME, IDC_DMX_AREA, IDC_DMX_AREA_SPIN, IDC_DMX_PRESET, IDC_DMX_PRESET_SPIN, IDC_DMX_COPY,
                 IDC_DMX_DELETE})
    ::EnableWindow(Item(id), enable ? TRUE : FALSE);
}

void CTPDMXScnEdit::ShowSceneFields(const CTPDMXScene& scene) {
  m_area.SetPos32(scene.GetArea());
  m_preset.SetPos32(scene.GetPreset());
  SetDlgItemText(IDC_DMX_NAME, scene.GetName());
}

void CTPDMXScnEdit::StoreSceneFields(CTPDMXScene& scene) {
  // What the spins cannot take is never stored (OK and Apply name it): the
  // scene keeps what it had.
  BOOL error = FALSE;
  const int area = m_area.CSpinButtonCtrl::GetPos32(&error);
  if (!error) scene.SetArea(area);
  const int preset = m_preset.CSpinButtonCtrl::GetPos32(&error);
  if (!error) scene.SetPreset(preset);
  scene.SetName(GetDlgItemText(IDC_DMX_NAME));
}

void CTPDMXScnEdit::OnSceneSelected(CTPDMXScene* scene) {
  if (!scene) return;
  if (Checked(IDC_DMX_SENDPRESET) && scene->GetPreset() != m_nLastPreset) RecallScene();
  m_nLastPreset = scene->GetPreset();
}

void CTPDMXScnEdit::OnMute() {
  const BOOL live = Checked(IDC_DMX_MUTE) ? FALSE : TRUE;
  ::EnableWindow(Item(IDC_DMX_RECALLFADERS), live);
  ::EnableWindow(Item(IDC_DMX_RECALLSCENE), live);
}

void CTPDMXScnEdit::OnSpinDelta(NMHDR* header, LRESULT* result) {
  *result = 0;
  auto* change = reinterpret_cast<NMUPDOWN*>(header);
  CTPSpinButtonCtrl* spin = header->idFrom == IDC_DMX_AREA_SPIN     ? &m_area
                            : header->idFrom == IDC_DMX_PRESET_SPIN ? &m_preset
                                                                    : &m_fade;
  // The stored value is the one the step arrives at. The page makes the step
  // itself, so the control is told not to make it a second time.
  spin->SetPos32(std::clamp(change->iPos + change->iDelta, 1, 65535));
  StoreScene();
  *result = 1;
}

BOOL CTPDMXScnEdit::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const WORD code = HIWORD(wParam);
  if (code == EN_CHANGE && id == IDC_DMX_NAME && !m_bLoading) {
    StoreScene();
    return TRUE;
  }
  if (code == EN_KILLFOCUS && (id == IDC_DMX_NAME || id == IDC_DMX_AREA || id == IDC_DMX_PRESET)) {
    StoreScene();
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case IDC_DMX_RECALLFADERS: RecallFaderLevels(); return TRUE;
      case IDC_DMX_RECALLSCENE: RecallScene(); return TRUE;
      case IDC_DMX_DELETE: DeleteSelectedScene(); return TRUE;
      case IDC_DMX_EXPORT: ExportScene(); return TRUE;
      case IDC_DMX_NEWSCENE: NewScene(); return TRUE;
      case IDC_DMX_COPY: CopyScene(); return TRUE;
      case IDC_DMX_MAKEUP: CreateRange(); return TRUE;
      case IDC_DMX_MUTE: OnMute(); return TRUE;
      default: break;
    }
  }
  return CTPDMXScnRowsPage::OnCommand(wParam, lParam);
}

void CTPDMXScnEdit::OnKeyDown(UINT key, UINT /*repeat*/, UINT /*flags*/) {
  if (key == VK_DELETE) DeleteSelectedScene();
}

void CTPDMXScnEdit::RecallFaderLevels() {
  CTPDMXScene* scene = ShownScene();
  if (!scene) return;
  StoreScene();
  for (int c = 1; c <= CTPDMXScene::kMaxChannel; ++c) {
    const int level = scene->GetLevel(c);
    if (CTPDMXScene::IsLevel(level)) SendLevel(c, level);
  }
}

void CTPDMXScnEdit::RecallScene() {
  CTPDMXScene* scene = ShownScene();
  if (!scene || Checked(IDC_DMX_MUTE) || !CheckFields()) return;
  StoreScene();
  SendDMXPreset(scene->GetArea(), m_fade.GetPos32(), scene->GetPreset(), Checked(IDC_DMX_VARNET2));
}

void CTPDMXScnEdit::DeleteSelectedScene() {
  const int number = m_list.GetSelectedScene();
  int row = -1;
  if (number < 0 || !m_list.FindRow(number, &row)) return;
  if (MessageBox(m_hWnd, "Delete Scene?", "Confirm Scene Deletion", MB_OKCANCEL) != IDOK) return;
  CTPDMXIndexData* data = Sheet()->GetIndexData();
  CTPDMXScene* scene = nullptr;
  m_bLoading = true;
  if (data->FindScene(&scene, number)) data->DeleteScene(scene);
  m_list.RemoveScene(number);
  m_nShown = -1;
  const int next = row > 0 ? row - 1 : 0;
  const int shown = m_list.GetSceneAt(next);
  scene = nullptr;
  if (shown >= 0) {
    data->FindScene(&scene, shown);
    m_list.SelectScene(shown);
  }
  m_bLoading = false;
  ShowScene(scene);
}

void CTPDMXScnEdit::ExportScene() {
  CTPDMXScnSh* sheet = Sheet();
  CFFile* file = nullptr;
  if (!CTPDMXIndexData::GetSceneFileAt(sheet->GetDeviceCode(), sheet->GetBox(), &file, 0) || !file) return;
  CPCFile copy;
  copy.CopyFrom(file, true);
  copy.m_bAskExportFormat = 1;
  copy.Export();
}

void CTPDMXScnEdit::RefillList(int number) {
  m_bLoading = true;
  m_list.FillScenes(Sheet()->GetIndexData());
  if (number < 0 || !m_list.SelectScene(number)) number = m_list.GetSelectedScene();
  m_bLoading = false;
  CTPDMXScene* scene = nullptr;
  Sheet()->GetIndexData()->FindScene(&scene, number);
  ShowScene(scene);
}

void CTPDMXScnEdit::NewScene() {
  if (!CheckFields()) return;
  StoreScene();
  if (Sheet()->GetIndexData()->GetFreeSceneNumber() == 0) {
    MessageBox(m_hWnd,
               CString::Formatted("Every scene number from 1 to %d is in use.\nDelete a scene before adding a new one.",
                                  dmxfile::kLastFreeSceneNumber),
               "Add New Scene", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  CTPDMXSceneNewSh wizard("Add New Scene", this);
  wizard.SetIndexData(Sheet()->GetIndexData());
  if (wizard.DoModal() != ID_WIZFINISH) return;
  auto* scene = new CTPDMXScene;
  scene->CopyFrom(*wizard.GetScene());
  const int number = scene->GetNumber();
  if (!Sheet()->GetIndexData()->AddScene(scene)) {
    // The number was taken meanwhile; the wizard refuses such a number itself.
    delete scene;
    return;
  }
  RefillList(number);
}

void CTPDMXScnEdit::CopyScene() {
  const int source = m_list.GetSelectedScene();
  CTPDMXScene* from = ShownScene();
  if (source < 0 || !from || !CheckFields()) return;
  StoreScene();
  CTPDMXScnCopy dialog(this);
  dialog.SetSource(source, GetDlgItemText(IDC_DMX_NAME), from->GetPreset(), from->GetArea());
  dialog.SetIndexData(Sheet()->GetIndexData());
  if (dialog.DoModal() != IDOK) return;
  const CTPDMXScnCopy::Result result = dialog.GetResult();
  if (ApplySceneCopy(Sheet()->GetIndexData(), source, result)) {
    RefillList(result.number);
    return;
  }
  m_list.UpdateScene(result.number);
  ShowScene(ShownScene());
}

void CTPDMXScnEdit::CreateRange() {
  if (!CheckFields()) return;
  StoreScene();
  CTPDMXScnEditNewRange dialog(this);
  dialog.SetIndexData(Sheet()->GetIndexData());
  if (dialog.DoModal() != IDOK) return;
  RefillList(m_nShown);
}

void CTPDMXScnEdit::OnOK() {
  StoreScene();
  int options = COptKRN::GetDMXLastOptions() & ~(kOptionMute | kOptionVarnet2);
  if (Checked(IDC_DMX_MUTE)) options |= kOptionMute;
  if (Checked(IDC_DMX_VARNET2)) options |= kOptionVarnet2;
  COptKRN::SetDMXLastOptions(options);
}

// ---- Channel Select ----

CTPDMXChanSel::CTPDMXChanSel() : CPropertyPage(IDD_DMX_CHANSEL) { RegisterDMXDialogResources(); }

CTPDMXScnSh* CTPDMXChanSel::Sheet() const { return dynamic_cast<CTPDMXScnSh*>(GetSheet()); }

CTPDMXScene* CTPDMXChanSel::ActiveScene() const {
  CTPDMXScene* scene = nullptr;
  CTPDMXScnSh* sheet = Sheet();
  if (!sheet || !sheet->GetIndexData()->FindScene(&scene, sheet->GetActiveScene())) return nullptr;
  return scene;
}

BOOL CTPDMXChanSel::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_list.SubclassDlgItem(IDC_DMX_CHANNELLIST, this);
  m_list.SetControls(IDC_DMX_SUMMARY, IDC_DMX_CHECKSEL, IDC_DMX_UNCHECKSEL);
  m_list.FillChannels();
  HWND checkAll = ::GetDlgItem(m_hWnd, IDC_DMX_CHECKALL);
  ::ShowWindow(checkAll, SW_HIDE);
  ::EnableWindow(checkAll, FALSE);
  return TRUE;
}

BOOL CTPDMXChanSel::OnSetActive() {
  const BOOL result = CPropertyPage::OnSetActive();
  CTPDMXScene* scene = ActiveScene();
  BYTE mask[CTPDMXChanSelListCtrl::kMaskBytes] = {};
  if (scene) scene->GetChannelMask(mask);
  m_list.SetChannelMask(mask);
  m_list.EnableWindow(scene ? TRUE : FALSE);
  return result;
}

BOOL CTPDMXChanSel::OnKillActive() {
  if (CTPDMXScene* scene = ActiveScene()) {
    BYTE mask[CTPDMXChanSelListCtrl::kMaskBytes] = {};
    m_list.GetChannelMask(mask);
    scene->ApplyChannelMask(mask);
  }
  return CPropertyPage::OnKillActive();
}

void CTPDMXChanSel::ClearAll() {
  CTPDMXScene* scene = ActiveScene();
  if (!scene) return;
  const BYTE none[CTPDMXChanSelListCtrl::kMaskBytes] = {};
  scene->ApplyChannelMask(none);
  BYTE mask[CTPDMXChanSelListCtrl::kMaskBytes] = {};
  scene->GetChannelMask(mask);
  m_list.SetChannelMask(mask);
}

BOOL CTPDMXChanSel::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDC_DMX_CHECKSEL: m_list.CheckSelected(); return TRUE;
      case IDC_DMX_UNCHECKSEL: m_list.UncheckSelected(); return TRUE;
      case IDC_DMX_CLEARALL: ClearAll(); return TRUE;
      case IDC_DMX_INITINDEX:
        // A new index for the sheet, written with the scenes on OK.
        Sheet()->GetIndexData()->StartSceneIndex(Sheet()->GetDeviceCode(), Sheet()->GetBox());
        return TRUE;
      case IDC_DMX_CAPTURE: {
        CTPDMXCaptureProp capture(this);
        capture.DoModal();
        return TRUE;
      }
      case IDC_DMX_NEWSCENE: return TRUE;  // "Create Scene" has no action here
      default: break;
    }
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}
