/*
 * Lends objects to a device context and takes them back: Select notes what was displaced and what
 * to delete, Save notes a level, and Restore works through all three records and empties them.
 */
#include "platform/gdi/DcScope.h"

#include <algorithm>

HGDIOBJ DcScope::Select(HGDIOBJ object, Ownership ownership) {
  if (!m_dc || !object) return nullptr;
  if (ownership == kDelete) m_owned.push_back(object);
  HGDIOBJ old = SelectObject(m_dc, object);
  const DWORD type = GetObjectType(object);
  // Selecting a region returns a complexity code, not an object, so there is nothing to select
  // again.
  if (old && type != OBJ_REGION &&
      std::none_of(m_displaced.begin(), m_displaced.end(),
                   [&](const Displaced& d) { return d.type == type; }))
    m_displaced.push_back(Displaced{type, old});
  return old;
}

int DcScope::Save() {
  if (!m_dc) return 0;
  const int level = SaveDC(m_dc);
  if (level && !m_saved) m_saved = level;
  return level;
}

void DcScope::Restore() {
  if (!m_dc) return;
  // The saved state first: it may hold selections made before Save, which the
  // displaced objects then replace.
  if (m_saved) RestoreDC(m_dc, m_saved);
  m_saved = 0;
  for (auto it = m_displaced.rbegin(); it != m_displaced.rend(); ++it) SelectObject(m_dc, it->object);
  m_displaced.clear();
  for (HGDIOBJ o : m_owned) DeleteObject(o);
  m_owned.clear();
}
