// CControlBarInfo and CDockState: where a frame's bars are (docked in which
// row and place, floating where, shown or hidden, their last docked and
// floating places), saved to the application profile and read back.
//
// The profile holds a summary section "<name>-Summary" ("Bars": the number of
// bar sections, "ScreenCX"/"ScreenCY": the screen size when saved) and one
// section "<name>-Bar<n>" per bar; values are written only where they differ
// from their defaults. Positions read back are scaled to the present screen
// size. What is read is checked: counts beyond reason make the whole state
// empty (the frame then keeps its own layout), floating places are kept on
// the screen.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/Object.h"
#include "platform/base/Rect.h"

class CControlBar;
class CDockState;

class CControlBarInfo {
 public:
  // Writes the info as bar section `index`; false (nothing written) for an
  // empty dock bar in its usual state, which needs no section.
  BOOL SaveState(const char* profileName, int index) const;
  // Reads bar section `index`; false when what it holds is beyond reason.
  BOOL LoadState(const char* profileName, int index, const CDockState& state);

  UINT m_nBarID = 0;
  BOOL m_bVisible = TRUE;
  BOOL m_bFloating = FALSE;  // a floating frame's dock bar
  BOOL m_bHorz = TRUE;
  BOOL m_bDockBar = FALSE;
  POINT m_pointPos{-1, -1};  // in the dock bar, or the floating frame's client on the screen
  UINT m_nMRUWidth = 32767;
  BOOL m_bDocking = FALSE;  // the bar has a dock context: the last places follow
  UINT m_uMRUDockID = 0;
  CRect m_rectMRUDockPos{0, 0, 0, 0};
  DWORD m_dwMRUFloatStyle = 0;
  POINT m_ptMRUFloatPos{0, 0};
  // A dock bar's bars row by row: ids, 0 ending each row (and first), an id
  // with 0x10000 added for a bar that is hidden.
  std::vector<UINT> m_arrBarID;
  CControlBar* m_pBar = nullptr;  // while the state is applied or gathered
};

class CDockState : public CObject {
  DECLARE_DYNAMIC(CDockState)
 public:
  CDockState() = default;
  ~CDockState() override = default;

  void LoadState(const char* profileName);
  void SaveState(const char* profileName);
  void Clear() { m_arrBarInfo.clear(); }

  // The screen the positions were saved on, and positions scaled from it to this screen.
  void SetScreenSize(SIZE size) { m_sizeSavedScreen = size; }
  SIZE GetScreenSize() const;
  POINT ScalePoint(POINT point) const;
  RECT ScaleRectPos(const RECT& rect) const;

  std::vector<std::unique_ptr<CControlBarInfo>> m_arrBarInfo;

 private:
  SIZE m_sizeSavedScreen{0, 0};
};

// Limits on what a saved state may hold; beyond them it is taken as damaged.
constexpr int kMaxSavedBars = 512;
constexpr int kMaxSavedBarIds = 1024;
