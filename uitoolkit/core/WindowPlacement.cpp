/*
 * Keeps a window's placement in the profile of the current user as a fixed block of bytes. Saving
 * goes from the window into m_wp, through Pack and on to the store; restoring goes back through
 * Unpack, corrects the show command and applies the result. Both directions leave the placement in
 * m_wp, where the caller can read showCmd afterwards.
 */
#include "uitoolkit/core/WindowPlacement.h"

#include <memory>

#include "platform/framework/Wnd.h"
#include "platform/resources/Resources.h"
#include "uitoolkit/core/ProfileStore.h"
#include "uitoolkit/core/ToolkitResources.h"

namespace {

// Three 4-byte numbers, two points of 8 bytes and a rectangle of 16 make 44.
constexpr UINT kPlacementSize = 44;

// The cast to DWORD makes the shifts well defined for negative coordinates: -1 is stored as FF FF
// FF FF, 300 as 2C 01 00 00.
void Put(BYTE* at, LONG v) {
  const auto u = static_cast<DWORD>(v);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(u >> (8 * i));
}
LONG Get(const BYTE* at) {
  DWORD u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<DWORD>(at[i]) << (8 * i);
  return static_cast<LONG>(u);
}

}  // namespace

CKTWindowPlacement::CKTWindowPlacement() {
  m_wp = WINDOWPLACEMENT{};
  m_wp.length = kPlacementSize;
  m_wp.showCmd = SW_SHOW;
}

void CKTWindowPlacement::Pack(const WINDOWPLACEMENT& wp, BYTE out[kValueSize]) {
  // Twelve words of 4 bytes fill the 48 bytes exactly; a field added here would run past the
  // caller's buffer.
  const LONG fields[] = {0,
                         static_cast<LONG>(kPlacementSize),
                         static_cast<LONG>(wp.flags),
                         static_cast<LONG>(wp.showCmd),
                         wp.ptMinPosition.x,
                         wp.ptMinPosition.y,
                         wp.ptMaxPosition.x,
                         wp.ptMaxPosition.y,
                         wp.rcNormalPosition.left,
                         wp.rcNormalPosition.top,
                         wp.rcNormalPosition.right,
                         wp.rcNormalPosition.bottom};
  for (size_t i = 0; i < std::size(fields); ++i) Put(out + 4 * i, fields[i]);
}

// Reading starts at byte 8: the reserved word and the stored length are ignored, and the length is
// set afresh.
void CKTWindowPlacement::Unpack(const BYTE in[kValueSize], WINDOWPLACEMENT* wp) {
  wp->length = kPlacementSize;
  wp->flags = static_cast<UINT>(Get(in + 8));
  wp->showCmd = static_cast<UINT>(Get(in + 12));
  wp->ptMinPosition = POINT{Get(in + 16), Get(in + 20)};
  wp->ptMaxPosition = POINT{Get(in + 24), Get(in + 28)};
  wp->rcNormalPosition = RECT{Get(in + 32), Get(in + 36), Get(in + 40), Get(in + 44)};
}

UINT CKTWindowPlacement::RestoredShowCommand(UINT stored) {
  switch (stored) {
    case SW_SHOWNORMAL:
    case SW_SHOWMAXIMIZED:
    case SW_SHOWNOACTIVATE:
    case SW_SHOW:
    case SW_SHOWNA:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
      return stored;
    default:
      // A damaged or hand-edited value must not start the program with no window to use.
      return SW_SHOWNORMAL;
  }
}

BOOL CKTWindowPlacement::SaveWindowPlacement(CWnd* wnd, LPCTSTR entry) {
  if (!wnd || !IsWindow(wnd->GetSafeHwnd())) return FALSE;
  WINDOWPLACEMENT wp;
  if (!GetWindowPlacement(wnd->GetSafeHwnd(), &wp)) return FALSE;
  m_wp = wp;
  m_wp.length = kPlacementSize;
  // With a named entry a minimised state is stored as it is and corrected on restoring.
  if (!entry && m_wp.showCmd != SW_SHOWMAXIMIZED) m_wp.showCmd = SW_SHOWNORMAL;
  CKTProfileStore store(HKEY_CURRENT_USER);  // the toolkit and its strings are set up from here on
  const CString section = AfxLoadString(kIdsSettingsSection);
  const CString value = entry ? CString(entry) : AfxLoadString(kIdsWindowPosition);
  BYTE data[kValueSize];
  Pack(m_wp, data);
  store.WriteProfileBinary(section, value, data, kValueSize);
  return TRUE;
}

BOOL CKTWindowPlacement::RestoreWindowPlacement(CWnd* wnd, LPCTSTR entry) {
  if (!wnd || !IsWindow(wnd->GetSafeHwnd())) return FALSE;
  CKTProfileStore store(HKEY_CURRENT_USER);
  const CString section = AfxLoadString(kIdsSettingsSection);
  const CString value = entry ? CString(entry) : AfxLoadString(kIdsWindowPosition);
  BYTE* data = nullptr;
  UINT bytes = 0;
  if (!store.GetProfileBinary(section, value, &data, &bytes)) return FALSE;
  // The buffer is released on every path below, including the one that rejects its length.
  std::unique_ptr<BYTE[]> owned(data);
  // A value of another length was not written by this record: it is ignored.
  if (bytes != kValueSize) return FALSE;
  Unpack(data, &m_wp);
  m_wp.showCmd = RestoredShowCommand(m_wp.showCmd);
  SetWindowPlacement(wnd->GetSafeHwnd(), &m_wp);
  return TRUE;
}
