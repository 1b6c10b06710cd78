// The toolkit's dock bar: the strip along one side of a frame (or inside a
// floating frame) that holds docked bars in rows. Beyond the framework's
// dock bar it makes every row of docking windows fill the side's length,
// sizes the rows, puts sashes between rows and between neighbouring docking
// windows (dragged to resize them), keeps border lines from doubling between
// neighbours, gives a menu bar a row of its own, and lets the last toolbar of
// a row hide the buttons it has no room for behind its chevron.
#pragma once

#include <memory>
#include <vector>

#include "platform/framework/DC.h"
#include "platform/framework/DockBar.h"
#include "uitoolkit/bars/DockBarLayout.h"
#include "uitoolkit/bars/DockWindowSizes.h"
#include "uitoolkit/bars/Sash.h"

class CKTDockWindow;

class CKTDockBar : public CDockBar {
  DECLARE_DYNAMIC(CKTDockBar)
 public:
  explicit CKTDockBar(BOOL floating = FALSE);
  ~CKTDockBar() override;

  SIZE CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  void DoPaint(HDC dc) override;
  // A docking window comes in as a newcomer its row makes room for.
  void DockControlBar(CControlBar* bar, const RECT* rect = nullptr) override;
  // Sets the cursor for the point (screen) and notes the sash under it.
  virtual void SetSashCursor(POINT screenPoint);

  void ExpandInRow(CKTDockWindow* window, BOOL recalc);
  void ContractRow(CKTDockWindow* window, BOOL recalc);
  void SetRowThickness(int rowStart, int thickness);

  // Row measures; a row runs from its first slot to the next null.
  ktdock::Side GetSide() const;
  bool IsHorzDock() const { return (m_dwStyle & CBRS_ORIENT_HORZ) != 0; }
  KTDockPlace Place() const { return IsHorzDock() ? KTDockPlace::TopBottom : KTDockPlace::LeftRight; }
  int RowStartOf(int slot) const;
  std::vector<CKTDockWindow*> RowWindows(int rowStart) const;
  int RowThickness(int rowStart) const;
  int MinimumRowThickness(int rowStart) const;
  int RoomOnSide() const;
  static bool IsVisibleBar(const CControlBar* bar);
  static CKTDockWindow* VisibleDockWindow(CControlBar* bar);
  const std::vector<std::unique_ptr<CKTSashTracker>>& Sashes() const { return m_arrSashes; }
  int GetSashIndex() const { return m_nSash; }

  DWORD m_dwStyleEx = 0;  // bit 0x80: flat sashes, white feedback; 0x100: no dark outer sash line

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void FitRow(int rowStart, int available);
  void AddSash(bool rowSash, int kind, const CRect& rect, int slot);
  void DrawSash(CDC* dc, const CKTSashTracker& sash) const;
  void EndSashTracking(POINT point, bool apply);

  int m_nSash = -1;
  BOOL m_bTracking = FALSE;
  HWND m_hwndPrevFocus = nullptr;
  std::vector<std::unique_ptr<CKTSashTracker>> m_arrSashes;
};
