/*
 * Writes a bar layout to the profile store and reads it back. SaveState numbers the bar sections
 * without gaps and records their count with the current screen size; LoadState reads the count and
 * the old screen size first, then lets LoadInfo fill one record per section. Many values are left
 * out on saving when they equal their default, so the defaults in SaveInfo and LoadInfo must
 * agree. The gapless numbering also matters to FindBarSection, which stops at the first section
 * without a bar id.
 */
#include "uitoolkit/bars/DockState.h"

#include <algorithm>

#include "platform/registry/Registry.h"
#include "platform/window/SystemMetrics.h"
#include "uitoolkit/core/ProfileStore.h"

IMPLEMENT_SERIAL(CKTDockState, CDockState, 0)

namespace {

constexpr UINT kDefaultMRUWidth = 32767;

SIZE CurrentScreen() { return SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

// A floating place read back is kept where a person can reach its caption.
POINT OnScreen(POINT p) {
  // The limit stays 32 pixels short of the right and bottom edges: on a 1920 by 1080 screen,
  // (2500, -10) becomes (1888, 0). The inner max keeps the upper bound from falling below 0, since
  // std::clamp needs its bounds in order.
  const SIZE screen = CurrentScreen();
  return POINT{std::clamp<LONG>(p.x, 0, std::max<LONG>(0, screen.cx - 32)),
               std::clamp<LONG>(p.y, 0, std::max<LONG>(0, screen.cy - 32))};
}

// An empty dock bar where it always is needs no section.
bool NeedsNoSection(const CControlBarInfo& info) {
  return info.m_bDockBar && info.m_bVisible && !info.m_bFloating && info.m_pointPos.x == -1 &&
         info.m_pointPos.y == -1 && info.m_arrBarID.size() <= 1;
}

}  // namespace

CKTDockState::~CKTDockState() = default;

CString CKTDockState::SummarySection(LPCTSTR profileName) {
  CString s;
  s.Format("%s-Summary", profileName);
  return s;
}

CString CKTDockState::BarSection(LPCTSTR profileName, int index) {
  CString s;
  s.Format("%s-Bar%d", profileName, index);
  return s;
}

int CKTDockState::FindBarSection(LPCTSTR profileName, UINT id) {
  CKTProfileStore store(HKEY_CURRENT_USER);
  for (int i = 0; i < kMaxSavedBars; ++i) {
    const int barId = store.GetProfileInt(BarSection(profileName, i), "BarID", -1);
    if (barId == -1) return -1;
    if ((static_cast<UINT>(barId) & 0xFFFF) == (id & 0xFFFF)) return i;
  }
  return -1;
}

BOOL CKTDockState::SaveInfo(CKTProfileStore& store, const CControlBarInfo& info, LPCTSTR profileName,
                            int index) {
  if (NeedsNoSection(info)) return FALSE;
  const CString section = BarSection(profileName, index);
  // Passing no entry removes the whole section. Without that, a value now at its default, which is
  // not written, would keep its old setting, such as Visible 0 for a bar that is shown again.
  store.WriteProfileString(section, nullptr, nullptr);
  auto write = [&](LPCTSTR entry, LONG value) { store.WriteProfileInt(section, entry, static_cast<int>(value)); };
  write("BarID", static_cast<LONG>(info.m_nBarID));
  if (!info.m_bVisible) write("Visible", 0);
  if (info.m_bFloating) {
    write("Horz", info.m_bHorz ? 1 : 0);
    write("Floating", 1);
  }
  if (info.m_pointPos.x != -1) write("XPos", info.m_pointPos.x);
  if (info.m_pointPos.y != -1) write("YPos", info.m_pointPos.y);
  if (info.m_nMRUWidth != kDefaultMRUWidth) write("MRUWidth", static_cast<LONG>(info.m_nMRUWidth));
  if (info.m_bDocking) {
    write("Docking", 1);
    write("MRUDockID", static_cast<LONG>(info.m_uMRUDockID));
    write("MRUDockLeftPos", info.m_rectMRUDockPos.left);
    write("MRUDockTopPos", info.m_rectMRUDockPos.top);
    write("MRUDockRightPos", info.m_rectMRUDockPos.right);
    write("MRUDockBottomPos", info.m_rectMRUDockPos.bottom);
    write("MRUFloatStyle", static_cast<LONG>(info.m_dwMRUFloatStyle));
    write("MRUFloatXPos", info.m_ptMRUFloatPos.x);
    write("MRUFloatYPos", info.m_ptMRUFloatPos.y);
  }
  // A list of one entry or none is not written, and its count then reads back as 0.
  if (info.m_arrBarID.size() > 1) {
    write("Bars", static_cast<LONG>(info.m_arrBarID.size()));
    for (size_t i = 0; i < info.m_arrBarID.size(); ++i) {
      CString entry;
      entry.Format("Bar#%d", static_cast<int>(i));
      write(entry, static_cast<LONG>(info.m_arrBarID[i]));
    }
  }
  return TRUE;
}

BOOL CKTDockState::LoadInfo(CKTProfileStore& store, CControlBarInfo* info, LPCTSTR profileName,
                            int index) const {
  const CString section = BarSection(profileName, index);
  auto read = [&](LPCTSTR entry, int fallback) { return static_cast<LONG>(store.GetProfileInt(section, entry, fallback)); };
  info->m_nBarID = static_cast<UINT>(read("BarID", 0));
  info->m_bVisible = read("Visible", 1) != 0;
  info->m_bHorz = read("Horz", 1) != 0;
  info->m_bFloating = read("Floating", 0) != 0;
  info->m_pointPos = POINT{read("XPos", -1), read("YPos", -1)};
  // The pair (-1, -1) stands for no place and must not be scaled into a real one.
  if (info->m_pointPos.x != -1 || info->m_pointPos.y != -1) info->m_pointPos = ScalePoint(info->m_pointPos);
  if (info->m_bFloating) info->m_pointPos = OnScreen(info->m_pointPos);
  // A floating width beyond the usual limit means none.
  const LONG mru = read("MRUWidth", static_cast<int>(kDefaultMRUWidth));
  info->m_nMRUWidth = mru < 0 || mru > static_cast<LONG>(kDefaultMRUWidth) ? kDefaultMRUWidth : static_cast<UINT>(mru);
  info->m_bDocking = read("Docking", 0) != 0;
  // Without the Docking entry these fields keep the values the record was constructed with.
  if (info->m_bDocking) {
    info->m_uMRUDockID = static_cast<UINT>(read("MRUDockID", 0));
    info->m_rectMRUDockPos = ScaleRectPos(RECT{read("MRUDockLeftPos", 0), read("MRUDockTopPos", 0),
                                               read("MRUDockRightPos", 0), read("MRUDockBottomPos", 0)});
    info->m_dwMRUFloatStyle = static_cast<DWORD>(read("MRUFloatStyle", 0));
    // A negative place means the bar has never floated: its first float
    // places it by the bar, so it is kept as it is, not brought on screen.
    const POINT mruFloat{read("MRUFloatXPos", 0), read("MRUFloatYPos", 0)};
    info->m_ptMRUFloatPos = mruFloat.x < 0 || mruFloat.y < 0 ? mruFloat : OnScreen(ScalePoint(mruFloat));
  }
  // The count is checked before it drives the loop; FALSE makes LoadState drop the whole layout,
  // not just this bar.
  const LONG count = read("Bars", 0);
  if (count < 0 || count > kMaxSavedBarIds) return FALSE;
  info->m_arrBarID.clear();
  for (LONG i = 0; i < count; ++i) {
    CString entry;
    entry.Format("Bar#%d", static_cast<int>(i));
    info->m_arrBarID.push_back(static_cast<UINT>(read(entry, 0)));
  }
  // This flag has no entry of its own: a record that floats or lists bars is taken for a dock bar.
  info->m_bDockBar = info->m_bFloating || count > 0;
  return TRUE;
}

void CKTDockState::LoadState(LPCTSTR profileName) {
  Clear();
  m_bDamaged = FALSE;
  CKTProfileStore store(HKEY_CURRENT_USER);
  const CString summary = SummarySection(profileName);
  const int count = store.GetProfileInt(summary, "Bars", 0);
  // No saved layout is an ordinary case: the state stays empty and is not marked damaged.
  if (count == 0) return;
  if (count < 0 || count > kMaxSavedBars) {
    m_bDamaged = TRUE;
    return;
  }
  // Set before any section is read, because LoadInfo scales places while it reads them.
  SetScreenSize(SIZE{store.GetProfileInt(summary, "ScreenCX", 0), store.GetProfileInt(summary, "ScreenCY", 0)});
  for (int i = 0; i < count; ++i) {
    auto info = std::make_unique<CControlBarInfo>();
    if (!LoadInfo(store, info.get(), profileName, i)) {
      // Damaged: nothing of it is used.
      Clear();
      m_bDamaged = TRUE;
      return;
    }
    m_arrBarInfo.push_back(std::move(info));
  }
}

void CKTDockState::SaveState(LPCTSTR profileName) {
  CRegistryBatch batch;  // every bar's state reaches the settings file in one write
  CKTProfileStore store(HKEY_CURRENT_USER);
  const CString summary = SummarySection(profileName);
  // Read before the new count replaces it. If the last save had 5 sections and this one writes 3,
  // sections 3 and 4 are removed below.
  const int old = store.GetProfileInt(summary, "Bars", 0);
  int written = 0;
  // The index moves on only when a section was written: of three records whose second needs no
  // section, the third becomes section 1.
  for (const auto& info : m_arrBarInfo)
    if (SaveInfo(store, *info, profileName, written)) ++written;
  // Sections of a larger layout saved before would be found by their bar id.
  for (int i = written; i < std::min(old, kMaxSavedBars); ++i)
    store.WriteProfileString(BarSection(profileName, i), nullptr, nullptr);
  const SIZE screen = CurrentScreen();
  store.WriteProfileInt(summary, "Bars", written);
  store.WriteProfileInt(summary, "ScreenCX", static_cast<int>(screen.cx));
  store.WriteProfileInt(summary, "ScreenCY", static_cast<int>(screen.cy));
}
