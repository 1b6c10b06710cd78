/*
 * Lets the user pick the widget's goto target from a list and, for two of the targets, edit six
 * numbers in spin controls. OnInitDialog loads the stored target and remembers it, OnPickerChanged
 * shows or hides the spins as the selection moves, and OnOK compares the controls with the
 * remembered state before it writes. Widgets that are not version 2 carry a bare goto code, so
 * their spins stay hidden.
 */
#include "pageeditor/ui/sheet/TPWidgGoto.h"

#include "pageeditor/TPPageEd.h"
#include "pageeditor/ui/sheet/PageSheetIds.h"
#include "platform/controls/ListView.h"

namespace {

constexpr int kPresetPanel = 0xFFF9;
constexpr int kProgrammer = 0xFFFA;
constexpr WORD kPresetPanelMode = 23;
constexpr WORD kProgrammerMode = 0;

// The index is the spin's place in the dialog. FillPairs, SpinsChanged and OnOK pair spins and
// fields through it, so the order here and in SetValueAt must stay the same.
int ValueAt(const CTPSpecialTarget& t, int i) {
  switch (i) {
    case 0: return t.area;
    case 1: return t.minArea;
    case 2: return t.maxArea;
    case 3: return t.preset;
    case 4: return t.minPreset;
    default: return t.maxPreset;
  }
}

// The casts keep 16 bits of an area value but 8 of a preset value, so 300 would be stored as area
// 300 or as preset 44.
void SetValueAt(CTPSpecialTarget& t, int i, int v) {
  switch (i) {
    case 0: t.area = static_cast<WORD>(v); break;
    case 1: t.minArea = static_cast<WORD>(v); break;
    case 2: t.maxArea = static_cast<WORD>(v); break;
    case 3: t.preset = static_cast<BYTE>(v); break;
    case 4: t.minPreset = static_cast<BYTE>(v); break;
    default: t.maxPreset = static_cast<BYTE>(v); break;
  }
}

}  // namespace

BEGIN_MESSAGE_MAP(CTPWidgGoto, CPropertyPage)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_WGO_PAGES, &CTPWidgGoto::OnPickerChanged)
END_MESSAGE_MAP()

CTPWidgGoto::CTPWidgGoto() : CTPPageShPage(IDD_TPWIDG_GOTO) {}

BOOL CTPWidgGoto::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // Filling the list and selecting in it can raise LVN_ITEMCHANGED; the flag keeps OnPickerChanged
  // from marking the page modified before the user has done anything.
  m_loading = true;
  m_pages.SubclassDlgItem(IDC_WGO_PAGES, this);
  for (int i = 0; i < kPairs; ++i) {
    m_spins[i].SubclassDlgItem(IDC_WGO_SPIN_FIRST + i, this);
    m_spins[i].SetRange32(0, 255);
  }
  CTPPageEd* editor = Editor();
  if (!editor) {
    m_loading = false;
    return TRUE;
  }
  const int n = Object();
  int code = 0, box = 0;
  editor->GetPageDevice(&code, &box);
  m_pages.FillList(code, box, CTPPageListCtrl::kAllTargets);
  m_v2 = editor->IsV2Object(n);
  int target = 0xFFFF;
  m_loaded = CTPSpecialTarget();
  if (m_v2) {
    editor->GetSpecialTarget(&m_loaded, n);
    target = m_loaded.code;
    FillPairs(m_loaded);
    ShowPairs(m_loaded.HasValues());
  } else {
    target = editor->GetGotoCode(n);
    ShowPairs(false);
  }
  m_pages.SelectPage(target);
  // The selection is read back from the list rather than copied from target, so OnOK compares like
  // with like even when the list has no entry for the stored code.
  m_initialSelected = m_pages.GetSelectedPage(&m_initialCode);
  m_loading = false;
  return TRUE;
}

void CTPWidgGoto::ShowPairs(bool show) {
  // Captions use every second id, edits and spins consecutive ones: pair 2 is caption +4, edit +2
  // and spin +2.
  for (int i = 0; i < kPairs; ++i)
    for (int id : {IDC_WGO_CAPTION_FIRST + 2 * i, IDC_WGO_EDIT_FIRST + i, IDC_WGO_SPIN_FIRST + i}) Show(id, show);
}

void CTPWidgGoto::FillPairs(const CTPSpecialTarget& target) {
  for (int i = 0; i < kPairs; ++i) m_spins[i].SetPos32(ValueAt(target, i));
}

bool CTPWidgGoto::SpinsChanged() const {
  for (int i = 0; i < kPairs; ++i)
    if ((m_spins[i].GetPos() & 0xFFFF) != ValueAt(m_loaded, i)) return true;
  return false;
}

void CTPWidgGoto::OnPickerChanged(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  if (m_loading || !m_v2) return;
  SetModified(TRUE);
  int code = 0xFFFF;
  if (!m_pages.GetSelectedPage(&code)) code = 0xFFFF;
  const bool values = code == kPresetPanel || code == kProgrammer;
  if (values) {
    CTPPageEd* editor = Editor();
    CTPSpecialTarget stored;
    if (editor) editor->GetSpecialTarget(&stored, Object());
    // Each pick of a screen with values puts the stored numbers back into the spins, dropping
    // unsaved edits made there.
    FillPairs(stored);
  }
  ShowPairs(values);
}

void CTPWidgGoto::OnOK() {
  CTPPageEd* editor = Editor();
  if (!editor) return;
  const int n = Object();
  int code = 0xFFFF;
  const bool selected = m_pages.GetSelectedPage(&code);
  if (!selected) code = 0xFFFF;
  // A target the picker does not list (a page not in the project) stays as
  // stored while the user picks nothing else.
  const bool same = selected == m_initialSelected && (!selected || code == m_initialCode);
  if (!m_v2) {
    if (!same) editor->SetGotoCode(static_cast<WORD>(code), n);
    return;
  }
  const bool values = code == kPresetPanel || code == kProgrammer;
  if (same && !(values && SpinsChanged())) return;
  // Starting from the stored target preserves what is not set below: for a target without values
  // only the code changes, and mode, areas and presets stay.
  CTPSpecialTarget target;
  editor->GetSpecialTarget(&target, n);
  target.code = static_cast<WORD>(code);
  if (values) {
    target.mode = code == kPresetPanel ? kPresetPanelMode : kProgrammerMode;
    for (int i = 0; i < kPairs; ++i) SetValueAt(target, i, m_spins[i].GetPos() & 0xFFFF);
  }
  editor->SetSpecialTarget(&target, n);
}
