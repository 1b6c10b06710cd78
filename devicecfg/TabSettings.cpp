/*
 * Stores captions by slot with a flag for each, so an empty caption that was set differs from one
 * never set.
 */
#include "devicecfg/TabSettings.h"

bool CTabSettings::SetCaption(int index, const CString& text) {
  if (index < 0 || index >= kSlots) return false;
  m_captions[index] = text;
  m_set[index] = true;
  if (m_count < index + 1) m_count = index + 1;
  return true;
}

bool CTabSettings::GetCaption(int index, CString* text) const {
  if (index < 0 || index >= kSlots || !m_set[index]) return false;
  if (text) *text = m_captions[index];
  return true;
}
