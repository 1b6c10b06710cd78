/*
 * Edits the area and device range tables of a pass filter, one port at a time. Load copies the
 * sheet's filter into m_working, and FillList turns that copy into list lines and m_lines, which
 * must stay in step because a list position is used as an index into m_lines. Add and Remove
 * change m_working alone, while the pass or block choice lives in the radio buttons until Save.
 * Save replaces the page's own table and flag in the filter of port m_nPort, so it has to run
 * before Load moves the page to another port.
 */
#include "devicecfg/ui/CommFiltRange.h"

#include "app/dialogs/DeviceSelectCombo.h"
#include "devicecfg/ui/DeviceToolIds.h"
#include "devicecfg/ui/PassFiltSh.h"
#include "platform/controls/Controls.h"
#include "project/DeviceTypeName.h"

namespace {

constexpr int kBoxMax = 0xFFFF;
constexpr int kAllDevices = 170;

// The range goes in before the position because the control clamps a position to its current
// range: with an upper limit of 100 still set, 32767 would become 100.
void SetSpin(HWND page, int id, int pos) {
  HWND spin = ::GetDlgItem(page, id);
  ::SendMessage(spin, UDM_SETRANGE32, 0, kBoxMax);
  ::SendMessage(spin, UDM_SETPOS32, 0, pos);
}

int SpinPos(HWND page, int id) { return static_cast<int>(::SendMessage(::GetDlgItem(page, id), UDM_GETPOS32, 0, 0)); }

void AddLine(HWND list, const CString& text, LPARAM data) {
  const auto index = static_cast<WPARAM>(::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString())));
  ::SendMessage(list, LB_SETITEMDATA, index, data);
}

bool HasHeader(CPassFilter* filter) {
  BYTE* header = nullptr;
  return filter && filter->GetHeader(&header);
}

// Changes one bit in the header that GetHeader hands out and leaves the other bits as they were.
// Clearing bit 0x04 ANDs with 0xFB; the cast drops the high bits that ~ gains by promotion to int.
// Without a filter or a header nothing happens.
void SetFlag(CPassFilter* filter, BYTE bit, bool on) {
  BYTE* header = nullptr;
  if (!filter || !filter->GetHeader(&header)) return;
  if (on)
    header[kPassFilterFlagsOffset] |= bit;
  else
    header[kPassFilterFlagsOffset] &= static_cast<BYTE>(~bit);
}

bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

// The port choice of a range page: the page saves, the sheet changes port and the page loads.
int OtherPort(UINT id) { return id == static_cast<UINT>(IDC_PORT2) ? 1 : 0; }

}  // namespace

// ---- What both kinds of range page do -----------------------------------------------------

BEGIN_MESSAGE_MAP(CCommFiltRangePage, CPropertyPage)
ON_CONTROL_RANGE(BN_CLICKED, IDC_PORT1, IDC_PORT2, &CCommFiltRangePage::OnPort)
ON_BN_CLICKED(IDC_RNG_REMOVE, &CCommFiltRangePage::OnRemove)
ON_BN_CLICKED(IDC_RNG_PASS, &CCommFiltRangePage::OnChoice)
ON_BN_CLICKED(IDC_RNG_BLOCK, &CCommFiltRangePage::OnChoice)
END_MESSAGE_MAP()

CPassFiltSh* CCommFiltRangePage::Sheet() const { return dynamic_cast<CPassFiltSh*>(GetSheet()); }

void CCommFiltRangePage::SelectLast() {
  ::SendMessage(::GetDlgItem(m_hWnd, IDC_RNG_LIST), LB_SETCURSEL, static_cast<WPARAM>(LineCount() - 1), 0);
  SetModified(TRUE);
}

void CCommFiltRangePage::OnRemove() {
  const auto sel = static_cast<int>(::SendMessage(::GetDlgItem(m_hWnd, IDC_RNG_LIST), LB_GETCURSEL, 0, 0));
  if (sel < 0 || sel >= LineCount()) {
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_RNG_REMOVE), FALSE);
    return;
  }
  if (RemoveLine(sel)) FillList();
  ::SendMessage(::GetDlgItem(m_hWnd, IDC_RNG_LIST), LB_SETCURSEL, static_cast<WPARAM>(sel > 0 ? sel - 1 : 0), 0);
  SetModified(TRUE);
}

void CCommFiltRangePage::OnChoice() { SetModified(TRUE); }

void CCommFiltRangePage::OnPort(UINT id) {
  const int port = OtherPort(id);
  if (port == m_nPort) return;
  // Save uses m_nPort and m_working, which Load replaces, so the old port's edits must be written
  // first. Load takes the new port from the sheet, hence SetCurrentPort between the two.
  Save();
  if (CPassFiltSh* sheet = Sheet()) sheet->SetCurrentPort(port);
  Load();
}

BOOL CCommFiltRangePage::OnSetActive() {
  const BOOL result = CPropertyPage::OnSetActive();
  Load();
  return result;
}

BOOL CCommFiltRangePage::OnKillActive() {
  Save();
  return TRUE;
}

void CCommFiltRangePage::OnOK() { Save(); }

// ---- Logical area ranges ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCommFiltLogRange, CCommFiltRangePage)
ON_BN_CLICKED(IDC_RNG_ADD, &CCommFiltLogRange::OnAdd)
END_MESSAGE_MAP()

CCommFiltLogRange::CCommFiltLogRange() : CCommFiltRangePage((RegisterDeviceToolResources(), IDD_COMMFILT_AREA)) {}

BOOL CCommFiltLogRange::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  SetDlgItemText(IDC_RNG_PASS, "&Pass this area range");
  SetDlgItemText(IDC_RNG_BLOCK, "Bloc&k this area range");
  SetDlgItemText(IDC_RNG_MIN_LABEL, "Mi&nimum area");
  SetDlgItemText(IDC_RNG_MAX_LABEL, "Ma&ximum area");
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_RNG_DEVICE_LABEL), SW_HIDE);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_RNG_DEVICE), SW_HIDE);
  SetSpin(m_hWnd, IDC_RNG_MAX_SPIN, 32767);
  SetSpin(m_hWnd, IDC_RNG_MIN_SPIN, 1);
  Load();
  return TRUE;
}

// Rebuilds the list box and m_lines together from m_working. A range that cannot be read ends the
// list there.
void CCommFiltLogRange::FillList() {
  HWND list = ::GetDlgItem(m_hWnd, IDC_RNG_LIST);
  ::SendMessage(list, LB_RESETCONTENT, 0, 0);
  m_lines.clear();
  CString text;
  for (int i = 0; i < m_working.GetAreaCount(); ++i) {
    int lo = 0, hi = 0;
    if (!m_working.GetAreaRange(i, &lo, &hi)) break;
    text.Format("From %d to %d", lo, hi);
    AddLine(list, text, static_cast<LPARAM>(m_lines.size()));
    m_lines.emplace_back(lo, hi);
  }
  if (m_lines.empty()) {
    // The whole range stands for "no ranges"; it is not part of the file.
    text.Format("From %d to %d", 1, kBoxMax);
    AddLine(list, text, -1);
  }
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_RNG_REMOVE), m_lines.empty() ? FALSE : TRUE);
}

void CCommFiltLogRange::Load() {
  CPassFiltSh* sheet = Sheet();
  if (!sheet) return;
  m_nPort = sheet->GetCurrentPort();
  CheckRadioButton(m_hWnd, IDC_PORT1, IDC_PORT2, m_nPort == 1 ? IDC_PORT2 : IDC_PORT1);
  CPassFilter* filter = sheet->GetFilterFile(m_nPort);
  if (filter) m_working.CopyFrom(filter, true);
  FillList();
  BYTE* header = nullptr;
  // The header pointer is filled only when this whole condition holds, and the flag below is read
  // only then. A version 1 filter, or one without a header, shows Pass with both buttons disabled.
  const bool choice = filter && filter->GetVersion() > 1 && filter->GetHeader(&header);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_RNG_PASS), choice ? TRUE : FALSE);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_RNG_BLOCK), choice ? TRUE : FALSE);
  const bool pass = !choice || (header[kPassFilterFlagsOffset] & kFilterFlagAreaPass) != 0;
  CheckRadioButton(m_hWnd, IDC_RNG_PASS, IDC_RNG_BLOCK, pass ? IDC_RNG_PASS : IDC_RNG_BLOCK);
  ::SendMessage(::GetDlgItem(m_hWnd, IDC_RNG_LIST), LB_SETCURSEL, 0, 0);
}

void CCommFiltLogRange::Save() {
  CPassFiltSh* sheet = Sheet();
  CPassFilter* filter = sheet ? sheet->GetFilterFile(m_nPort) : nullptr;
  // Without a window the page has not loaded anything, and going on would replace the filter's
  // ranges with that unloaded working copy.
  if (!m_hWnd || !filter) return;
  int lo = 0, hi = 0;
  // Range 0 is asked for each time because a deletion moves the next range into its place. A
  // failed delete ends the loop, which would otherwise meet the same range forever.
  while (filter->GetAreaCount() > 0 && filter->GetAreaRange(0, &lo, &hi))
    if (!filter->DeleteAreaRange(lo, hi)) break;
  for (int i = 0; i < m_working.GetAreaCount(); ++i)
    if (m_working.GetAreaRange(i, &lo, &hi)) filter->AddAreaRange(lo, hi);
  if (filter->GetVersion() > 1 && HasHeader(filter))
    SetFlag(filter, kFilterFlagAreaPass, Checked(m_hWnd, IDC_RNG_PASS));
}

void CCommFiltLogRange::OnAdd() {
  const int lo = SpinPos(m_hWnd, IDC_RNG_MIN_SPIN);
  const int hi = SpinPos(m_hWnd, IDC_RNG_MAX_SPIN);
  if (!m_working.AddAreaRange(lo, hi)) return;
  FillList();
  SelectLast();
}

bool CCommFiltLogRange::RemoveLine(int line) {
  // The range is deleted by its values, not by its position; m_lines still holds it until FillList
  // runs.
  const auto [lo, hi] = m_lines[static_cast<size_t>(line)];
  return m_working.DeleteAreaRange(lo, hi);
}

// ---- Device ranges ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCommFiltDevRange, CCommFiltRangePage)
ON_BN_CLICKED(IDC_RNG_ADD, &CCommFiltDevRange::OnAdd)
END_MESSAGE_MAP()

CCommFiltDevRange::CCommFiltDevRange() : CCommFiltRangePage((RegisterDeviceToolResources(), IDD_COMMFILT_DEVICE)) {}

// The table is chosen by m_bFrom on each access, so SetDeviceFrom belongs before the page loads: a
// later change would leave the old table's lines and pass choice on screen, and Save would write
// that choice to the other flag.
int CCommFiltDevRange::Count() const {
  return m_bFrom ? m_working.GetDeviceFromCount() : m_working.GetDeviceToCount();
}

bool CCommFiltDevRange::GetRange(int index, DeviceRangeRecord* out) const {
  return m_bFrom ? m_working.GetDeviceFromRange(index, out) : m_working.GetDeviceToRange(index, out);
}

BOOL CCommFiltDevRange::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  SetSpin(m_hWnd, IDC_RNG_MAX_SPIN, kBoxMax);
  SetSpin(m_hWnd, IDC_RNG_MIN_SPIN, 1);
  CDeviceSelectCombo select;
  select.FillDeviceTypes(::GetDlgItem(m_hWnd, IDC_RNG_DEVICE), kAllDevices, true, false);
  Load();
  return TRUE;
}

void CCommFiltDevRange::FillList() {
  HWND list = ::GetDlgItem(m_hWnd, IDC_RNG_LIST);
  ::SendMessage(list, LB_RESETCONTENT, 0, 0);
  m_lines.clear();
  CString text;
  for (int i = 0; i < Count(); ++i) {
    DeviceRangeRecord r;
    if (!GetRange(i, &r)) break;
    text.Format("%s From %d to %d", GetDeviceTypeNameString(r.deviceCode, 2, 0).GetString(), r.boxMin, r.boxMax);
    AddLine(list, text, r.deviceCode);
    m_lines.push_back(r);
  }
  if (m_lines.empty()) {
    // "All Devices" over every box stands for "no ranges"; it is not part of the file.
    const DeviceRangeRecord all;
    text.Format("%s From %d to %d", GetDeviceTypeNameString(all.deviceCode, 2, 0).GetString(), all.boxMin,
                all.boxMax);
    AddLine(list, text, all.deviceCode);
  }
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_RNG_REMOVE), m_lines.empty() ? FALSE : TRUE);
}

void CCommFiltDevRange::Load() {
  CPassFiltSh* sheet = Sheet();
  if (!sheet) return;
  m_nPort = sheet->GetCurrentPort();
  CheckRadioButton(m_hWnd, IDC_PORT1, IDC_PORT2, m_nPort == 1 ? IDC_PORT2 : IDC_PORT1);
  CPassFilter* filter = sheet->GetFilterFile(m_nPort);
  if (filter) m_working.CopyFrom(filter, true);
  FillList();
  BYTE* header = nullptr;
  const BYTE bit = m_bFrom ? kFilterFlagDeviceFromPass : kFilterFlagDeviceToPass;
  // The order of the tests ensures that the header is filled before it is read. Without a filter
  // or header Block is shown, whereas the area page falls back to Pass.
  const bool pass = filter && filter->GetHeader(&header) && (header[kPassFilterFlagsOffset] & bit) != 0;
  CheckRadioButton(m_hWnd, IDC_RNG_PASS, IDC_RNG_BLOCK, pass ? IDC_RNG_PASS : IDC_RNG_BLOCK);
  ::SendMessage(::GetDlgItem(m_hWnd, IDC_RNG_LIST), LB_SETCURSEL, 0, 0);
}

void CCommFiltDevRange::Save() {
  CPassFiltSh* sheet = Sheet();
  CPassFilter* filter = sheet ? sheet->GetFilterFile(m_nPort) : nullptr;
  if (!m_hWnd || !filter) return;
  DeviceRangeRecord r;
  // Only the table picked by m_bFrom is emptied and refilled; the other device page's table in the
  // same filter stays. The first record is read again after each deletion, and a failed read or
  // delete ends the loop instead of repeating it forever.
  for (;;) {
    const int count = m_bFrom ? filter->GetDeviceFromCount() : filter->GetDeviceToCount();
    if (count == 0 || !(m_bFrom ? filter->GetDeviceFromRange(0, &r) : filter->GetDeviceToRange(0, &r))) break;
    if (!(m_bFrom ? filter->DeleteDeviceFromRange(&r) : filter->DeleteDeviceToRange(&r))) break;
  }
  for (int i = 0; i < Count(); ++i) {
    if (!GetRange(i, &r)) break;
    if (m_bFrom)
      filter->AddDeviceFromRange(&r);
    else
      filter->AddDeviceToRange(&r);
  }
  SetFlag(filter, m_bFrom ? kFilterFlagDeviceFromPass : kFilterFlagDeviceToPass, Checked(m_hWnd, IDC_RNG_PASS));
}

void CCommFiltDevRange::OnAdd() {
  CDeviceSelectCombo select;
  int code = 0;
  if (!select.GetSelectedDeviceCode(::GetDlgItem(m_hWnd, IDC_RNG_DEVICE), code)) return;
  DeviceRangeRecord r;
  r.deviceCode = r.deviceCode2 = static_cast<WORD>(code);
  // SetSpin limits both spins to 0..65535, so the casts to WORD lose nothing.
  r.boxMin = static_cast<WORD>(SpinPos(m_hWnd, IDC_RNG_MIN_SPIN));
  r.boxMax = static_cast<WORD>(SpinPos(m_hWnd, IDC_RNG_MAX_SPIN));
  if (!(m_bFrom ? m_working.AddDeviceFromRange(&r) : m_working.AddDeviceToRange(&r))) return;
  FillList();
  SelectLast();
}

bool CCommFiltDevRange::RemoveLine(int line) {
  const DeviceRangeRecord r = m_lines[static_cast<size_t>(line)];
  return m_bFrom ? m_working.DeleteDeviceFromRange(&r) : m_working.DeleteDeviceToRange(&r);
}

