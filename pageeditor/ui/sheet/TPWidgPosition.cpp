/*
 * Shows the widget's rectangle as position and size in four spin controls and writes it back on OK
 * if a number differs from the one loaded. The four array slots mean x, y, width and height
 * throughout, in the constants, the spins and m_loaded alike.
 */
#include "pageeditor/ui/sheet/TPWidgPosition.h"

#include "pageeditor/TPPageEd.h"
#include "pageeditor/WidgetRect.h"
#include "pageeditor/ui/sheet/PageSheetIds.h"

namespace {

constexpr int kSpins[4] = {IDC_WP_X_SPIN, IDC_WP_Y_SPIN, IDC_WP_W_SPIN, IDC_WP_H_SPIN};
constexpr int kMaxima[4] = {kPanelWidth, kPanelHeight, kPanelWidth, kPanelHeight};
constexpr int kSliderMinHeight = 30;

}  // namespace

CTPWidgPosition::CTPWidgPosition() : CTPPageShPage(IDD_TPWIDG_POSITION) {}

BOOL CTPWidgPosition::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  for (int i = 0; i < 4; ++i) {
    m_spins[i].SubclassDlgItem(kSpins[i], this);
    m_spins[i].SetRange32(0, kMaxima[i]);
  }
  CTPPageEd* editor = Editor();
  CRect rect;
  if (!editor || !editor->GetObjectRect(&rect, Object())) return TRUE;
  m_loaded[0] = rect.left;
  m_loaded[1] = rect.top;
  // The editor hands out edges while the page shows sizes: left 100 and right 260 appear as width
  // 160.
  m_loaded[2] = rect.right - rect.left;
  m_loaded[3] = rect.bottom - rect.top;
  for (int i = 0; i < 4; ++i) m_spins[i].SetPos32(m_loaded[i]);
  return TRUE;
}

void CTPWidgPosition::OnOK() {
  CTPPageEd* editor = Editor();
  if (!editor) return;
  const int n = Object();
  int value[4];
  bool changed = false;
  for (int i = 0; i < 4; ++i) {
    value[i] = m_spins[i].GetPos() & 0xFFFF;
    changed = changed || value[i] != m_loaded[i];
  }
  // The rectangle the page was opened with stays as stored.
  if (!changed) return;
  const int kind = editor->GetObjectKind(n);
  // A slider is kept at least 30 high, so an entered 12 is stored as 30. This runs after the
  // change test, so an untouched slider that is lower keeps its height.
  if (kind == kKindSlider && value[3] < kSliderMinHeight) value[3] = kSliderMinHeight;
  CRect rect;
  MakeWidgetRect(&rect, value[0], value[1], value[2], value[3], kind == kKindSlider ? kKindSlider : kKindOther);
  editor->SetObjectRect(rect, n);
}
