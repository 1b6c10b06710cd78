/*
 * Converts between a list of bar records and profile sections. Saving asks each record to write
 * itself and numbers only those that did, so section numbers run without gaps and loading can
 * count up from 0. Loading sets the saved screen size before it reads a record, because each
 * record scales its positions through the CDockState passed to it. One record that fails its check
 * empties the whole list.
 */
#include "platform/framework/DockState.h"

#include <algorithm>

#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "platform/window/SystemMetrics.h"

IMPLEMENT_DYNAMIC(CDockState, CObject)

namespace {

// Serves as both default and upper limit: a width equal to it is not written, and a missing or
// out-of-range one reads back as it.
constexpr UINT kDefaultMRUWidth = 32767;

CString SummarySection(const char* profileName) {
  CString s;
  s.Format("%s-Summary", profileName);
  return s;
}

CString BarSection(const char* profileName, int index) {
  CString s;
  s.Format("%s-Bar%d", profileName, index);
  return s;
}

SIZE CurrentScreen() { return SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

// Multiplies in 64 bits before dividing, so the product cannot overflow: 960 saved on a width of
// 1920 becomes 960 * 2560 / 1920 = 1280 on one of 2560. The caller must rule out a saved size of
// 0.
LONG Scale(LONG value, LONG now, LONG saved) {
  return static_cast<LONG>(static_cast<long long>(value) * now / saved);
}

// A floating place read back is kept where a person can reach its caption.
POINT OnScreen(POINT p) {
  // On a 1920 by 1080 screen x is held to 0..1888 and y to 0..1048. The inner max keeps the upper
  // bound from dropping below 0, which std::clamp does not allow.
  const SIZE screen = CurrentScreen();
  return POINT{std::clamp<LONG>(p.x, 0, std::max<LONG>(0, screen.cx - 32)),
               std::clamp<LONG>(p.y, 0, std::max<LONG>(0, screen.cy - 32))};
}

}  // namespace

// ---- CControlBarInfo -------------------------------------------------------------

BOOL CControlBarInfo::SaveState(const char* profileName, int index) const {
  CProfile* profile = AfxGetProfile();
  if (!profile) return FALSE;
  // An empty dock bar where it always is needs no section.
  if (m_bDockBar && m_bVisible && !m_bFloating && m_pointPos.x == -1 && m_pointPos.y == -1 &&
      m_arrBarID.size() <= 1)
    return FALSE;
  const CString section = BarSection(profileName, index);
  // A null entry deletes the whole section. Without this, a value from an earlier save that now
  // equals its default, and so is not written below, would be read back.
  profile->WriteProfileString(section, nullptr, nullptr);
  auto write = [&](const char* entry, LONG value) { profile->WriteProfileInt(section, entry, static_cast<int>(value)); };
  write("BarID", static_cast<LONG>(m_nBarID));
  if (!m_bVisible) write("Visible", 0);
  if (m_bFloating) {
    write("Horz", m_bHorz ? 1 : 0);
    write("Floating", 1);
  }
  // -1 is also the fallback in LoadState, so a coordinate left out here is read as -1, meaning no
  // position.
  if (m_pointPos.x != -1) write("XPos", m_pointPos.x);
  if (m_pointPos.y != -1) write("YPos", m_pointPos.y);
  if (m_nMRUWidth != kDefaultMRUWidth) write("MRUWidth", static_cast<LONG>(m_nMRUWidth));
  if (m_bDocking) {
    write("Docking", 1);
    write("MRUDockID", static_cast<LONG>(m_uMRUDockID));
    write("MRUDockLeftPos", m_rectMRUDockPos.left);
    write("MRUDockTopPos", m_rectMRUDockPos.top);
    write("MRUDockRightPos", m_rectMRUDockPos.right);
    write("MRUDockBottomPos", m_rectMRUDockPos.bottom);
    write("MRUFloatStyle", static_cast<LONG>(m_dwMRUFloatStyle));
    write("MRUFloatXPos", m_ptMRUFloatPos.x);
    write("MRUFloatYPos", m_ptMRUFloatPos.y);
  }
  // A single entry is just the leading 0 of the row list and is not worth saving; it reads back as
  // an empty list.
  if (m_arrBarID.size() > 1) {
    write("Bars", static_cast<LONG>(m_arrBarID.size()));
    for (size_t i = 0; i < m_arrBarID.size(); ++i) {
      CString entry;
      entry.Format("Bar#%d", static_cast<int>(i));
      write(entry, static_cast<LONG>(m_arrBarID[i]));
    }
  }
  return TRUE;
}

// Each fallback matches what SaveState leaves out. On FALSE the fields read so far stay set, so
// the caller has to discard the record.
BOOL CControlBarInfo::LoadState(const char* profileName, int index, const CDockState& state) {
  CProfile* profile = AfxGetProfile();
  if (!profile) return FALSE;
  const CString section = BarSection(profileName, index);
  auto read = [&](const char* entry, int fallback) {
    return static_cast<LONG>(static_cast<int>(profile->GetProfileInt(section, entry, fallback)));
  };
  m_nBarID = static_cast<UINT>(read("BarID", 0));
  m_bVisible = read("Visible", 1) != 0;
  m_bHorz = read("Horz", 1) != 0;
  m_bFloating = read("Floating", 0) != 0;
  m_pointPos = POINT{read("XPos", -1), read("YPos", -1)};
  // A pair of -1 is a marker, not a place, and must not be scaled.
  if (m_pointPos.x != -1 || m_pointPos.y != -1) m_pointPos = state.ScalePoint(m_pointPos);
  // A docked bar's position is relative to its dock bar, so only a floating one is held to the
  // screen.
  if (m_bFloating) m_pointPos = OnScreen(m_pointPos);
  // A floating width beyond the usual limit means none.
  const LONG mru = read("MRUWidth", static_cast<int>(kDefaultMRUWidth));
  m_nMRUWidth = mru < 0 || mru > static_cast<LONG>(kDefaultMRUWidth) ? kDefaultMRUWidth : static_cast<UINT>(mru);
  m_bDocking = read("Docking", 0) != 0;
  if (m_bDocking) {
    m_uMRUDockID = static_cast<UINT>(read("MRUDockID", 0));
    m_rectMRUDockPos = state.ScaleRectPos(RECT{read("MRUDockLeftPos", 0), read("MRUDockTopPos", 0),
                                               read("MRUDockRightPos", 0), read("MRUDockBottomPos", 0)});
    m_dwMRUFloatStyle = static_cast<DWORD>(read("MRUFloatStyle", 0));
    // Scaled first, then clamped, since the limits are those of the present screen.
    m_ptMRUFloatPos = OnScreen(state.ScalePoint(POINT{read("MRUFloatXPos", 0), read("MRUFloatYPos", 0)}));
  }
  const LONG count = read("Bars", 0);
  // Checked before the loop, so a damaged count cannot drive a huge number of reads.
  if (count < 0 || count > kMaxSavedBarIds) return FALSE;
  m_arrBarID.clear();
  for (LONG i = 0; i < count; ++i) {
    CString entry;
    entry.Format("Bar#%d", static_cast<int>(i));
    m_arrBarID.push_back(static_cast<UINT>(read(entry, 0)));
  }
  // Not stored, but derived: a floating record or one that lists bars is a dock bar.
  m_bDockBar = m_bFloating || count > 0;
  return TRUE;
}

// ---- CDockState -------------------------------------------------------------------

SIZE CDockState::GetScreenSize() const { return m_sizeSavedScreen; }

POINT CDockState::ScalePoint(POINT point) const {
  const SIZE now = CurrentScreen();
  // No (or a nonsensical) saved screen: the positions stand as they are.
  if (m_sizeSavedScreen.cx <= 0 || m_sizeSavedScreen.cy <= 0) return point;
  if (m_sizeSavedScreen.cx == now.cx && m_sizeSavedScreen.cy == now.cy) return point;
  return POINT{Scale(point.x, now.cx, m_sizeSavedScreen.cx), Scale(point.y, now.cy, m_sizeSavedScreen.cy)};
}

// The rectangle moves with the screen; its size stays.
RECT CDockState::ScaleRectPos(const RECT& rect) const {
  // With the screen width doubled, left 100 and right 300 become 200 and 400: the corner is
  // scaled, the width of 200 is not.
  const POINT at = ScalePoint(POINT{rect.left, rect.top});
  return RECT{at.x, at.y, at.x + rect.right - rect.left, at.y + rect.bottom - rect.top};
}

// Clears first, so every early return leaves an empty list rather than the previous layout.
void CDockState::LoadState(const char* profileName) {
  Clear();
  CProfile* profile = AfxGetProfile();
  if (!profile) return;
  const CString summary = SummarySection(profileName);
  const int count = static_cast<int>(profile->GetProfileInt(summary, "Bars", 0));
  if (count <= 0 || count > kMaxSavedBars) return;
  SetScreenSize(SIZE{static_cast<LONG>(static_cast<int>(profile->GetProfileInt(summary, "ScreenCX", 0))),
                     static_cast<LONG>(static_cast<int>(profile->GetProfileInt(summary, "ScreenCY", 0)))});
  for (int i = 0; i < count; ++i) {
    auto info = std::make_unique<CControlBarInfo>();
    if (!info->LoadState(profileName, i, *this)) {
      // Damaged: nothing of it is used.
      Clear();
      return;
    }
    m_arrBarInfo.push_back(std::move(info));
  }
}

void CDockState::SaveState(const char* profileName) {
  CRegistryBatch batch;  // every bar's state reaches the settings file in one write
  CProfile* profile = AfxGetProfile();
  if (!profile) return;
  const CString summary = SummarySection(profileName);
  // Read before the new count replaces it, as it tells which old sections are left over.
  const int old = static_cast<int>(profile->GetProfileInt(summary, "Bars", 0));
  int written = 0;
  // A record that writes nothing does not use up a number. Of three records with the second
  // skipped, the others become Bar0 and Bar1; if the old count was 3, Bar2 is then deleted.
  for (const auto& info : m_arrBarInfo)
    if (info->SaveState(profileName, written)) ++written;
  // Sections a larger layout left behind go.
  for (int i = written; i < std::min(old, kMaxSavedBars); ++i)
    profile->WriteProfileString(BarSection(profileName, i), nullptr, nullptr);
  // Stores the present screen, not m_sizeSavedScreen, because loading has already scaled the
  // positions to it.
  const SIZE screen = CurrentScreen();
  profile->WriteProfileInt(summary, "Bars", written);
  profile->WriteProfileInt(summary, "ScreenCX", static_cast<int>(screen.cx));
  profile->WriteProfileInt(summary, "ScreenCY", static_cast<int>(screen.cy));
}
