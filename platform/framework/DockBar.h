// CDockBar: the strip along one side of a frame (or inside a floating
// frame) that holds docked control bars in rows. The frame makes one per
// side in EnableDocking; each docked bar is a child of its dock bar.
//
// The bar array lists the bars row by row: slot 0 is always null, and a null
// ends every row, so an empty dock bar is {null} and one bar is
// {null, bar, null}. A bar keeps its place along its row from one layout to
// the next (a gap stays), but is pulled back so that it ends within the side.
#pragma once

#include <vector>

#include "platform/framework/ControlBar.h"
#include "platform/framework/FrameworkIds.h"

// The dock bars' ids: one per side, and the one of every floating frame.
constexpr UINT AFX_IDW_DOCKBAR_TOP = 0xE81B;
constexpr UINT AFX_IDW_DOCKBAR_LEFT = 0xE81C;
constexpr UINT AFX_IDW_DOCKBAR_RIGHT = 0xE81D;
constexpr UINT AFX_IDW_DOCKBAR_BOTTOM = 0xE81E;
constexpr UINT AFX_IDW_DOCKBAR_FLOAT = 0xE81F;

// Sent (posted) by an emptied floating dock bar to its frame, which then
// goes away unless a bar came back meanwhile.
constexpr UINT WM_DESTROYIFEMPTY = 0x037E;

// The four sides in their creation and search order, with each dock bar's style.
struct DockBarSide {
  UINT id;
  DWORD style;
};
extern const DockBarSide kDockBarSides[4];

class CDockBar : public CControlBar {
  DECLARE_DYNAMIC(CDockBar)
 public:
  explicit CDockBar(BOOL floating = FALSE);

  // A dock bar in parent for the frame dockSite (whose bar list it joins;
  // a floating frame's dock bar belongs to the frame its bars came from).
  BOOL Create(CWnd* parent, DWORD style, UINT id, CFrameWnd* dockSite = nullptr);

  // Docks the bar here: at the row and place the rectangle (screen
  // coordinates) points to, or in a new last row without one.
  virtual void DockControlBar(CControlBar* bar, const RECT* rect = nullptr);
  // Takes the bar out (its row closes up); an emptied floating dock bar
  // hides its frame and has it destroyed once the current message is done.
  BOOL RemoveControlBar(CControlBar* bar);
  int FindBar(const CControlBar* bar) const;
  // Bars whose windows exist and are visible (or about to be shown).
  int GetDockedVisibleCount() const;
  int GetDockedCount() const;

  BOOL IsDockBar() const override { return TRUE; }
  BOOL IsFloatingDockBar() const { return m_bFloating; }
  SIZE CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  SIZE CalcDynamicLayout(int length, DWORD mode) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
  // A dock bar's info lists its bars row by row; taking it back docks the
  // listed bars of the frame here in that order (bars it does not list stay).
  void GetBarInfo(CControlBarInfo* info) override;
  void SetBarInfo(CControlBarInfo* info, CFrameWnd* frame) override;

  std::vector<CControlBar*> m_arrBars{nullptr};
  BOOL m_bFloating = FALSE;
  BOOL m_bLayoutQuery = FALSE;  // the layout running is only asked, nothing moves
  CRect m_rectLayout{0, 0, 0, 0};

 protected:
  // Where a rectangle (dock-bar client coordinates) falls: the slot to insert
  // at, and whether a new row begins there.
  struct InsertPlace {
    size_t slot;
    bool newRow;
  };
  InsertPlace FindInsertPlace(const RECT& rect) const;
  void Compact();
  // Makes the bar one of this dock bar's: its side, its parent, its dock bar.
  void Adopt(CControlBar* bar);
  LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

// Pure row arithmetic of a dock bar, kept apart from windows for table tests.
namespace docklayout {
struct Item {
  int along = 0;      // the bar's present position along the row (from the side's start)
  SIZE size{};        // its size (length along the row, thickness across)
  bool rowEnd = false;  // the last item of its row
};
struct Placed {
  int along = 0;
  int across = 0;
};
// Places rows of items on a side of the given length: each item keeps its
// position when it lies beyond the running offset, and is pulled back so that
// it ends within the length (never before the running offset). Rows stack
// across by their thickest item. horizontal: items' lengths are size.cx.
// Returns the total thickness and, per item, its place.
int PlaceRows(const std::vector<Item>& items, int length, bool horizontal, std::vector<Placed>* placed);
}  // namespace docklayout
