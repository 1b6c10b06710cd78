/*
 * Lets the user group a widget with another one or mark it as not bound. OnInitDialog fills a list
 * with the widgets that may be chosen, OnNotBound greys that list while the box is ticked, and
 * OnOK turns the box or the list selection into the binding byte for the page editor.
 */
#include "pageeditor/ui/sheet/TPWidgBinding.h"

#include "pageeditor/TPPageEd.h"
#include "pageeditor/ui/sheet/PageSheetIds.h"
#include "platform/controls/Controls.h"

BEGIN_MESSAGE_MAP(CTPWidgBinding, CPropertyPage)
ON_BN_CLICKED(IDC_WB_NOT_BOUND, &CTPWidgBinding::OnNotBound)
ON_LBN_SELCHANGE(IDC_WB_LIST, &CTPWidgBinding::OnSelect)
END_MESSAGE_MAP()

CTPWidgBinding::CTPWidgBinding() : CTPPageShPage(IDD_TPWIDG_BINDING) {}

BOOL CTPWidgBinding::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_spin.SubclassDlgItem(IDC_WB_GROUP_SPIN, this);
  m_spin.SetRange32(0, 255);
  CTPPageEd* editor = Editor();
  if (!editor) return TRUE;
  const int n = Object();
  const BYTE binding = editor->GetBinding(n);
  m_spin.SetPos32(binding);
  Check(IDC_WB_NOT_BOUND, binding == kNotBound);
  HWND list = ::GetDlgItem(m_hWnd, IDC_WB_LIST);
  // The widgets are walked from 1 up to the first index that holds no object.
  for (int i = 1; i <= kPageMaxIndex && editor->IsObject(i); ++i) {
    // The widget itself is left out, and so is one that already has a binding; sliders and buttons
    // remain.
    if (i == n || editor->GetBinding(i) != kNotBound) continue;
    const int kind = editor->GetObjectKind(i);
    if (kind != kKindButton && kind != kKindSlider) continue;
    CString title;
    editor->GetText(&title, i);
    // A list entry is a single line, so line breaks in a widget's text become spaces.
    title.Replace('\r', ' ');
    title.Replace('\n', ' ');
    CString entry;
    entry.Format("%d: ", editor->GetObjectId(i));
    entry += title;
    const auto index = static_cast<int>(::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.GetString())));
    if (index < 0) continue;
    ::SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(index), i);
    if (editor->GetObjectId(i) == binding) ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  const bool empty = ::SendMessage(list, LB_GETCOUNT, 0, 0) <= 0;
  ::EnableWindow(list, binding != kNotBound && !empty);
  // With no candidates there is nothing to bind to, so the box is greyed together with the list.
  if (empty) Enable(IDC_WB_NOT_BOUND, false);
  return TRUE;
}

void CTPWidgBinding::OnNotBound() {
  SetModified(TRUE);
  HWND list = ::GetDlgItem(m_hWnd, IDC_WB_LIST);
  ::EnableWindow(list, !Checked(IDC_WB_NOT_BOUND) && ::SendMessage(list, LB_GETCOUNT, 0, 0) > 0);
}

void CTPWidgBinding::OnSelect() { SetModified(TRUE); }

void CTPWidgBinding::OnOK() {
  CTPPageEd* editor = Editor();
  if (!editor) return;
  const int n = Object();
  HWND list = ::GetDlgItem(m_hWnd, IDC_WB_LIST);
  // LB_GETCURSEL gives -1 when nothing is selected. Unless the box is ticked, OnOK then returns
  // and the stored binding stays.
  const auto index = static_cast<int>(::SendMessage(list, LB_GETCURSEL, 0, 0));
  BYTE binding = 0;
  if (Checked(IDC_WB_NOT_BOUND))
    binding = kNotBound;
  else if (index >= 0)
    binding = static_cast<BYTE>(::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
  else
    return;
  if (binding != editor->GetBinding(n)) editor->SetBinding(binding, n);
}
