/*
 * Implements the device context wrappers: taking, creating and giving up an HDC, and the calls
 * that hand back a previous or current value. m_owned, which CreateCompatibleDC sets, makes ~CDC
 * delete the DC; the window DC classes give theirs back in their own destructors and then call
 * Detach. FromHandle keeps one temporary wrapper per borrowed DC in a map of the current thread.
 */
#include "platform/framework/DC.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "platform/framework/Wnd.h"

namespace {

// Temporary CDC objects for borrowed DCs, per thread; those of DCs that are gone are dropped
// as the map grows.
thread_local std::unordered_map<HDC, std::unique_ptr<CDC>> t_tempDcs;
thread_local size_t t_dcPruneAt = 32;

}  // namespace

CDC::~CDC() {
  if (m_owned) DeleteDC();
}

BOOL CDC::Attach(HDC dc) {
  if (m_hDC || !dc) return FALSE;
  m_hDC = dc;
  m_hAttribDC = dc;
  return TRUE;
}

HDC CDC::Detach() {
  HDC dc = m_hDC;
  m_hDC = nullptr;
  m_hAttribDC = nullptr;
  // Ownership leaves with the handle: after this ~CDC deletes nothing, and the caller has to
  // dispose of a memory DC.
  m_owned = false;
  return dc;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) {
  if (m_hDC) return FALSE;
  m_hDC = ::CreateCompatibleDC(dc ? dc->m_hDC : nullptr);
  m_hAttribDC = m_hDC;
  m_owned = m_hDC != nullptr;
  return m_owned;
}

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  const BOOL ok = ::DeleteDC(m_hDC);
  m_hDC = nullptr;
  m_hAttribDC = nullptr;
  m_owned = false;
  return ok;
}

CDC* CDC::FromHandle(HDC dc) {
  if (!dc) return nullptr;
  auto it = t_tempDcs.find(dc);
  if (it != t_tempDcs.end()) return it->second.get();
  if (t_tempDcs.size() >= t_dcPruneAt) {
    for (auto k = t_tempDcs.begin(); k != t_tempDcs.end();) {
      if (!GetCurrentObject(k->first, OBJ_PEN)) {  // released or deleted
        k->second->Detach();
        k = t_tempDcs.erase(k);
      } else {
        ++k;
      }
    }
    // The next sweep waits until the map has doubled, so its cost spreads over many inserts: 40
    // survivors set the limit to 80, 10 set it to 32.
    t_dcPruneAt = std::max<size_t>(32, 2 * t_tempDcs.size());
  }
  auto temp = std::make_unique<CDC>();
  temp->Attach(dc);
  return t_tempDcs.emplace(dc, std::move(temp)).first->second.get();
}

POINT CDC::SetWindowOrg(int x, int y) {
  POINT old{};
  ::SetWindowOrgEx(m_hDC, x, y, &old);
  return old;
}

POINT CDC::GetWindowOrg() const {
  POINT p{};
  ::GetWindowOrgEx(m_hDC, &p);
  return p;
}

POINT CDC::SetViewportOrg(int x, int y) {
  POINT old{};
  ::SetViewportOrgEx(m_hDC, x, y, &old);
  return old;
}

POINT CDC::GetViewportOrg() const {
  POINT p{};
  ::GetViewportOrgEx(m_hDC, &p);
  return p;
}

POINT CDC::OffsetViewportOrg(int dx, int dy) {
  POINT old{};
  ::OffsetViewportOrgEx(m_hDC, dx, dy, &old);
  return old;
}

POINT CDC::SetBrushOrg(int x, int y) {
  POINT old{};
  ::SetBrushOrgEx(m_hDC, x, y, &old);
  return old;
}

POINT CDC::MoveTo(int x, int y) {
  POINT old{};
  ::MoveToEx(m_hDC, x, y, &old);
  return old;
}

POINT CDC::GetCurrentPosition() const {
  POINT p{};
  ::GetCurrentPositionEx(m_hDC, &p);
  return p;
}

SIZE CDC::GetTextExtent(LPCSTR text, int count) const {
  SIZE size{};
  ::GetTextExtentPoint32(m_hDC, text, count, &size);
  return size;
}

CPaintDC::~CPaintDC() {
  if (m_hDC) ::EndPaint(m_hWnd, &m_ps);
  // Runs before ~CDC, which then finds no handle and no ownership and leaves the DC alone.
  Detach();
}

CClientDC::~CClientDC() {
  if (m_hDC) ::ReleaseDC(m_hWnd, m_hDC);
  Detach();
}

CWindowDC::~CWindowDC() {
  if (m_hDC) ::ReleaseDC(m_hWnd, m_hDC);
  Detach();
}
