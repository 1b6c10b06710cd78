// The toolkit's bar layout record: the framework's dock state, saved under a
// profile name (the main window uses "Control Bar State") through the
// toolkit's profile store, so that it follows the store to an INI file when
// the toolkit settings name one.
//
// The summary section "<name>-Summary" holds "Bars" (the number of bar
// sections), "ScreenCX" and "ScreenCY"; each bar section "<name>-Bar<n>"
// holds one bar's values, each written only where it differs from its
// default. What is read is checked: a layout beyond reason (too many
// sections or entries, a section count that is negative) loads as empty and
// is marked damaged, so the frame keeps its own layout.
#pragma once

#include "platform/base/String.h"
#include "platform/framework/DockState.h"

class CKTProfileStore;

class CKTDockState : public CDockState {
  DECLARE_SERIAL(CKTDockState)
 public:
  CKTDockState() = default;
  ~CKTDockState() override;

  void LoadState(LPCTSTR profileName);
  void SaveState(LPCTSTR profileName);
  // The last LoadState found a layout it could not use.
  BOOL IsDamaged() const { return m_bDamaged; }

  static CString SummarySection(LPCTSTR profileName);
  static CString BarSection(LPCTSTR profileName, int index);
  // The bar section whose "BarID" is the id (its low 16 bits): searched from
  // section 0 on; -1 when a section without "BarID" comes first.
  static int FindBarSection(LPCTSTR profileName, UINT id);

 private:
  static BOOL SaveInfo(CKTProfileStore& store, const CControlBarInfo& info, LPCTSTR profileName, int index);
  BOOL LoadInfo(CKTProfileStore& store, CControlBarInfo* info, LPCTSTR profileName, int index) const;
  BOOL m_bDamaged = FALSE;
};
