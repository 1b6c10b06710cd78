/*
 * Edits one area-link record in a modal dialog: two area lists, three spins and a set of options.
 * OnInitDialog reads the record from the page editor into m_link, LoadControls and
 * RefreshAreaLists show it, and StoreControls gathers the controls back into m_link and hands it
 * to the editor. The linked areas exist as list rows on screen and as a 32-bit mask relative to
 * the base link area in the record. Handlers that change the area or base store first and then
 * refresh, because the refresh rebuilds the lists from m_link.
 */
#include "pageeditor/ui/sheet/TPWidgAreaLink.h"

#include <algorithm>
#include <vector>

#include "pageeditor/TPPageEd.h"
#include "pageeditor/TPPageObFunc.h"
#include "pageeditor/ui/sheet/PageSheetIds.h"
#include "platform/controls/Controls.h"
#include "platform/controls/ListView.h"

namespace {

// As a base link area, 65535 means that linking is disabled.
constexpr int kNoBase = 0xFFFF;
constexpr int kLastBase = 0xFFFE;
constexpr int kLinks = CTPPageObALink::kAreaCount;

}  // namespace

BEGIN_MESSAGE_MAP(CTPWidgAreaLink, CDialog)
ON_BN_CLICKED(IDC_AL_ADD, &CTPWidgAreaLink::OnAdd)
ON_BN_CLICKED(IDC_AL_REMOVE, &CTPWidgAreaLink::OnRemove)
ON_BN_CLICKED(IDC_AL_DISABLE, &CTPWidgAreaLink::OnDisable)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_AL_AVAILABLE, &CTPWidgAreaLink::OnAvailableChanged)
ON_NOTIFY(UDN_DELTAPOS, IDC_AL_AREA_SPIN, &CTPWidgAreaLink::OnAreaDelta)
ON_NOTIFY(UDN_DELTAPOS, IDC_AL_BASE_SPIN, &CTPWidgAreaLink::OnBaseDelta)
END_MESSAGE_MAP()

CTPWidgAreaLink::CTPWidgAreaLink(CWnd* parent) : CDialog((RegisterPageSheetResources(), IDD_TPWIDG_AREALINK), parent) {}

void CTPWidgAreaLink::SetDevice(int deviceCode, int box) {
  m_deviceCode = deviceCode;
  m_box = box;
  m_deviceSet = true;
}

bool CTPWidgAreaLink::Checked(int id) const { return IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; }
void CTPWidgAreaLink::Check(int id, bool on) { CheckDlgButton(m_hWnd, id, on ? BST_CHECKED : BST_UNCHECKED); }
void CTPWidgAreaLink::Show(int id, bool show) {
  if (HWND item = ::GetDlgItem(m_hWnd, id)) ::ShowWindow(item, show ? SW_SHOW : SW_HIDE);
}
void CTPWidgAreaLink::Enable(int id, bool enable) {
  if (HWND item = ::GetDlgItem(m_hWnd, id)) ::EnableWindow(item, enable ? TRUE : FALSE);
}

BOOL CTPWidgAreaLink::OnInitDialog() {
  CDialog::OnInitDialog();
  m_area.SubclassDlgItem(IDC_AL_AREA_SPIN, this);
  m_base.SubclassDlgItem(IDC_AL_BASE_SPIN, this);
  m_join.SubclassDlgItem(IDC_AL_JOIN_SPIN, this);
  m_available.SubclassDlgItem(IDC_AL_AVAILABLE, this);
  m_linked.SubclassDlgItem(IDC_AL_LINKED, this);
  // The names come from the page's own device unless another was given.
  if (!m_deviceSet && m_pageEd) m_pageEd->GetPageDevice(&m_deviceCode, &m_box);
  m_available.FillAreas(0, m_deviceCode, m_box, 0, 255);
  m_available.SelectArea(1);
  m_linked.FillAreas(0, m_deviceCode, m_box, 0, 0);
  Enable(IDC_AL_REMOVE, false);
  // The ranges are set before LoadControls sets positions, since an up-down control forces a
  // position into its current range.
  m_area.SetRange32(0, 0xFFFF);
  m_base.SetRange32(0, 0xFFFF);
  m_join.SetRange32(0, 255);
  if (m_pageEd) m_pageEd->GetAreaLink(&m_link, m_n);
  LoadControls();
  return TRUE;
}

void CTPWidgAreaLink::LoadControls() {
  const bool none = m_link.GetBaseLinkArea() == kNoBase;
  Enable(IDC_AL_BASE, !none);
  m_base.EnableWindow(!none);
  Check(IDC_AL_DISABLE, none);
  RefreshAreaLists();
  m_area.SetPos32(m_link.GetArea());
  m_base.SetPos32(m_link.GetBaseLinkArea());
  m_join.SetPos32(m_link.GetJoin());
  Check(IDC_AL_FOLLOW, m_link.IsFollowNetwork(0));
  Check(IDC_AL_REQUEST, m_link.IsRequestFromNetwork(0));
  Check(IDC_AL_ONE_WAY, m_link.IsOneWay());
  Check(IDC_AL_TWO_WAY, !m_link.IsOneWay());
  Check(IDC_AL_AUTO, m_link.IsAutoLink());
  Check(IDC_AL_BEEP, m_link.IsBeep());
  Check(IDC_AL_LINK, m_link.IsLink());
  Check(IDC_AL_UNLINK, !m_link.IsLink());
  Check(IDC_AL_TOGGLE, m_link.IsToggle());
}

// Rebuilds both lists from m_link. The mask is read from its top bit down, bit 31 being the area
// right above the base: base 10 with mask 0xA0000000 has bits 31 and 29 set, so areas 11 and 13
// move from the available to the linked list.
void CTPWidgAreaLink::RefreshAreaLists() {
  const int b = m_link.GetBaseLinkArea();
  const int a = m_link.GetArea();
  const DWORD m = m_link.GetLinkMask();
  m_available.FillAreas(0, m_deviceCode, m_box, b + 1, b + 1 + kLinks);
  // The lists are offered only when the 32 areas above the base end at 65534 or below, so the
  // highest usable base is 65502. Otherwise both lists and their buttons are hidden and the linked
  // rows are left as they were.
  const bool lists = b != kNoBase && b + kLinks <= kLastBase;
  if (lists) {
    m_linked.FillAreas(0, m_deviceCode, m_box, 0, 0);
    int first = -1;
    for (int j = 0; j < kLinks; ++j) {
      if (!((m >> (31 - j)) & 1u)) continue;
      const int area = b + j + 1;
      m_linked.AddArea(area);
      m_available.RemoveArea(area);
      if (first < 0) first = area;
    }
    if (first >= 0) {
      m_linked.SelectArea(first);
      Enable(IDC_AL_REMOVE, true);
    }
    // An area is never linked to itself.
    m_available.RemoveArea(a);
    m_linked.RemoveArea(a);
    m_available.SelectArea(1);
  }
  for (int id : {IDC_AL_AVAILABLE, IDC_AL_LINKED, IDC_AL_ADD, IDC_AL_REMOVE}) Show(id, lists);
}

// The reverse of what RefreshAreaLists reads: areas 11 and 13 with base 10 set bits 31 and 29,
// giving 0xA0000000. Areas outside base + 1 to base + 32 are dropped, and an empty list or one
// with more than 32 entries gives 0. With base 65535 the range starts at 65536, beyond 16-bit area
// numbers, so the mask is 0 too.
DWORD CTPWidgAreaLink::BuildMask(const int* areas, int count, int base) {
  if (!areas || count < 1 || count > kLinks) return 0;
  DWORD mask = 0;
  for (int i = 0; i < count; ++i) {
    const int c = areas[i];
    if (c >= base + 1 && c <= base + kLinks) mask |= 1u << (31 - (c - base - 1));
  }
  return mask;
}

bool CTPWidgAreaLink::StoreControls() {
  if (!m_pageEd) return false;
  const int base = m_base.GetPos32();
  std::vector<int> linked;
  const int count = m_linked.GetItemCount();
  linked.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int row = 0; row < count; ++row) linked.push_back(static_cast<int>(m_linked.GetItemData(row)));
  // The mask is built with the same base that is stored below; a mask and a base from different
  // moments would name other areas.
  m_link.SetLinkMask(BuildMask(linked.data(), static_cast<int>(linked.size()), base));
  m_link.SetArea(m_area.GetPos32());
  m_link.SetBaseLinkArea(base);
  m_link.SetJoin(m_join.GetPos32());
  m_link.SetFollowNetwork(Checked(IDC_AL_FOLLOW), -1);
  m_link.SetRequestFromNetwork(Checked(IDC_AL_REQUEST), -1);
  m_link.SetOneWay(Checked(IDC_AL_ONE_WAY));
  m_link.SetAutoLink(Checked(IDC_AL_AUTO));
  m_link.SetBeep(Checked(IDC_AL_BEEP));
  m_link.SetLink(Checked(IDC_AL_LINK));
  m_link.SetToggle(Checked(IDC_AL_TOGGLE));
  // The widget is made an area-link widget before the record is handed over, as the record belongs
  // to that function.
  m_pageEd->SetFunctionNumber(kFuncAreaLink, m_n);
  return m_pageEd->SetAreaLink(&m_link, m_n);
}

void CTPWidgAreaLink::OnAdd() {
  // The selection is collected first, because removing rows while walking the selected ones would
  // upset the walk.
  std::vector<int> moved;
  for (int area = m_available.GetFirstSelectedArea(); area >= 0; area = m_available.GetNextSelectedArea())
    moved.push_back(area);
  for (int area : moved) {
    m_available.RemoveArea(area);
    m_linked.AddArea(area);
    m_linked.SelectArea(area);
  }
  Enable(IDC_AL_ADD, false);
  Enable(IDC_AL_REMOVE, true);
  m_available.ClearSelection();
}

void CTPWidgAreaLink::OnRemove() {
  std::vector<int> moved;
  for (int area = m_linked.GetFirstSelectedArea(); area >= 0; area = m_linked.GetNextSelectedArea())
    moved.push_back(area);
  for (int area : moved) {
    m_linked.RemoveArea(area);
    m_available.AddArea(area);
  }
  m_available.ClearSelection();
  // Remove stays enabled only while something is linked, and the first remaining row is selected
  // so that the next click has a target.
  const bool left = m_linked.GetItemCount() > 0;
  Enable(IDC_AL_REMOVE, left);
  if (left) m_linked.SelectArea(static_cast<int>(m_linked.GetItemData(0)));
}

void CTPWidgAreaLink::OnAvailableChanged(NMHDR* header, LRESULT* result) {
  if (result) *result = 0;
  const auto* view = reinterpret_cast<const NMLISTVIEW*>(header);
  // The list view can report a change with item -1 when it concerns all rows, so the index is
  // checked before its area is looked up.
  if (!view || view->iItem < 0 || view->iItem >= m_available.GetItemCount()) return;
  const int area = static_cast<int>(m_available.GetItemData(view->iItem));
  Enable(IDC_AL_ADD, !m_linked.HasArea(area));
}

// Stores first so that typed values outlive the reload. Ticking the box sets the base to 65535;
// clearing it proposes the area just below the widget's own, so area 5 gives base 4 and area 0
// gives base 0.
void CTPWidgAreaLink::OnDisable() {
  StoreControls();
  if (Checked(IDC_AL_DISABLE)) {
    m_link.SetBaseLinkArea(kNoBase);
  } else if (m_link.GetBaseLinkArea() == kNoBase) {
    m_link.SetBaseLinkArea(std::max(m_link.GetArea() - 1, 0));
  }
  LoadControls();
}

// The notification arrives before the spin moves, so StoreControls still reads the old area. The
// coming one, iPos + iDelta, goes into m_link by hand so that the lists leave out the new area;
// the editor receives it with the next store.
void CTPWidgAreaLink::OnAreaDelta(NMHDR* header, LRESULT* result) {
  if (result) *result = 0;
  const auto* step = reinterpret_cast<const NMUPDOWN*>(header);
  StoreControls();
  if (step) m_link.SetArea(step->iPos + step->iDelta);
  RefreshAreaLists();
}

// The mask is built against the old base and then kept while the base moves, so the linked areas
// move along: with base 10 and area 11 linked, a step up to base 11 links area 12.
void CTPWidgAreaLink::OnBaseDelta(NMHDR* header, LRESULT* result) {
  if (result) *result = 0;
  const auto* step = reinterpret_cast<const NMUPDOWN*>(header);
  StoreControls();
  if (step) m_link.SetBaseLinkArea(step->iPos + step->iDelta);
  RefreshAreaLists();
}

void CTPWidgAreaLink::OnOK() {
  StoreControls();
  EndDialog(IDOK);
}
