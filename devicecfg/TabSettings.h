// The tab captions a property sheet sets after it is built: ten slots, each
// set or not, and the count of slots up to the highest one set.
#pragma once

#include "platform/base/String.h"

class CTabSettings {
 public:
  static constexpr int kSlots = 10;

  CTabSettings() = default;
  virtual ~CTabSettings() = default;

  // False for an index outside 0..9.
  bool SetCaption(int index, const CString& text);
  // False outside 0..9 or for a slot never set.
  bool GetCaption(int index, CString* text) const;
  int GetCount() const { return m_count; }

 private:
  CString m_captions[kSlots];
  bool m_set[kSlots] = {};
  int m_count = 0;
};
