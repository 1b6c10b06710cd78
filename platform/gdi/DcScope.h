// Puts a device context back as it was when the scope ends: every object
// selected through the helper is replaced by what it displaced, and state
// saved through it is restored, on every path out of a painting routine.
//
//   DcScope scope(dc);
//   scope.Select(font);
//   scope.Select(CreatePen(PS_SOLID, 1, color), DcScope::kDelete);  // deleted after it is deselected
//   scope.Save();  // the DC's whole state, restored with RestoreDC on exit
#pragma once

#include <vector>

#include "platform/gdi/Gdi.h"

class DcScope {
 public:
  enum Ownership { kKeep, kDelete };

  explicit DcScope(HDC dc) : m_dc(dc) {}
  ~DcScope() { Restore(); }
  DcScope(const DcScope&) = delete;
  DcScope& operator=(const DcScope&) = delete;

  HDC dc() const { return m_dc; }
  // SelectObject; the first object of each kind it displaces is selected again on exit. With
  // kDelete the helper deletes `object` once it is no longer selected. Returns what it displaced.
  HGDIOBJ Select(HGDIOBJ object, Ownership ownership = kKeep);
  // SaveDC; the state is restored with RestoreDC on exit. Returns the saved level (0 on failure).
  int Save();
  // Puts everything back now; the helper can be used again afterwards.
  void Restore();

 private:
  struct Displaced {
    DWORD type;
    HGDIOBJ object;
  };
  HDC m_dc;
  std::vector<Displaced> m_displaced;  // in selection order
  std::vector<HGDIOBJ> m_owned;
  int m_saved = 0;  // the level of the first Save, 0 for none
};
