// The toolkit's declared classes stay compilable and keep the messages,
// command ids and class relations the other parts rely on.
#include <gtest/gtest.h>

#include <type_traits>

#include "uitoolkit/bars/ControlBar.h"
#include "uitoolkit/bars/DialogBar.h"
#include "uitoolkit/bars/DockBar.h"
#include "uitoolkit/bars/DockContext.h"
#include "uitoolkit/bars/DockState.h"
#include "uitoolkit/bars/DockWindow.h"
#include "uitoolkit/bars/ExpButton.h"
#include "uitoolkit/bars/FrameWnd.h"
#include "uitoolkit/bars/MiniDockFrameWnd.h"
#include "uitoolkit/bars/ReBar.h"
#include "uitoolkit/bars/Sash.h"
#include "uitoolkit/bars/StatusBar.h"
#include "uitoolkit/bars/TabCtrl.h"
#include "uitoolkit/bars/TabCtrlBar.h"
#include "uitoolkit/bars/ToolBar.h"
#include "uitoolkit/bars/ToolBarPainter.h"
#include "uitoolkit/controls/AccelPropertySheet.h"
#include "uitoolkit/controls/ColorCellPopup.h"
#include "uitoolkit/controls/ColorDialog.h"
#include "uitoolkit/controls/HexEdit.h"
#include "uitoolkit/controls/ListCtrl.h"
#include "uitoolkit/controls/ResizeSheet.h"
#include "uitoolkit/controls/ShortcutTable.h"
#include "uitoolkit/controls/TreeView.h"
#include "uitoolkit/core/Button.h"
#include "uitoolkit/core/ToolkitMessages.h"
#include "uitoolkit/menus/CoolMenu.h"
#include "uitoolkit/menus/MBarWndHook.h"
#include "uitoolkit/menus/MenuBar.h"
#include "uitoolkit/menus/MenuWndHook.h"
#include "uitoolkit/menus/PopupMenu.h"

namespace {

// Code that uses the names would still compile after a renumbering, so the literals are repeated
// here to make such a change show up. The message numbers lie between WM_USER (0x0400) and WM_APP
// (0x8000), the range private to window classes, where a number has meaning just for the windows
// that agree on it.
TEST(ToolkitDeclarations, MessagesAndCommandsHaveTheirValues) {
  const struct {
    UINT value;
    UINT expected;
  } cases[] = {
      {WM_KTCOLOR_SELSAME, 0x65A8},      {WM_KTCOLOR_DROPDOWN, 0x65A9},  {WM_KTCOLOR_CLOSEUP, 0x65AA},
      {WM_KTCOLOR_SELCHANGE, 0x65AB},    {WM_KTCOLOR_SELCANCEL, 0x65AC}, {WM_KTCOLOR_SELNOFILL, 0x65AD},
      {WM_KTCOLOR_UPDATE, 0x0800},       {WM_KTFRAME_CUSTOMIZEBAR, 0x65B5}, {WM_KTTB_DROPDOWN, 0x65B6},
      {WM_KTTAB_SELCHANGE, 0x65BB},      {WM_KTTAB_SELCHANGING, 0x65BC}, {WM_KT_DEFERREDINIT, 0x65C1},
      {WM_KT_POPUPCLOSED, 0x65C2},       {WM_KTBAR_BANDINFO, 0x65C3},    {WM_KTBAR_BANDLAYOUT, 0x65C4},
      {WM_KTBAR_DRAGQUERY, 0x65C5},      {WM_KTBAR_STARTDRAG, 0x65C6},   {WM_KTBAR_REHOOKFRAME, 0x65C7},
      {ID_KT_CUSTOMIZE_TOOLBAR, 52782},  {ID_KT_MENU_EXPAND, 52783},     {ID_KT_DOCKWINDOW_HIDE, 5511},
      {ID_KT_DOCKWINDOW_EXPAND, 5512},   {AFX_IDW_DOCKBAR_TOP, 59419},   {AFX_IDW_DOCKBAR_FLOAT, 59423},
  };
  // A mismatch does not end the loop, so one run reports every wrong row. The failure shows the
  // two numbers in decimal without the constant's name: 0x65A8 appears as 26024.
  for (const auto& c : cases) EXPECT_EQ(c.value, c.expected);
}

// is_base_of_v also accepts indirect and private bases. Putting a class in between keeps these
// checks passing, and they do not prove that a derived pointer converts to the base.
TEST(ToolkitDeclarations, ClassesStandOnTheirBases) {
  // The inner parentheses keep the comma between the template arguments from splitting the macro's
  // argument in two.
  EXPECT_TRUE((std::is_base_of_v<CControlBar, CKTControlBar>));
  // Together with the line above this makes a toolbar a CControlBar too, since derivation carries
  // through the chain.
  EXPECT_TRUE((std::is_base_of_v<CKTControlBar, CKTToolBar>));
  EXPECT_TRUE((std::is_base_of_v<CKTControlBar, CKTMenuBar>));
  EXPECT_TRUE((std::is_base_of_v<CKTDockWindow, CKTTabCtrlBar>));
  EXPECT_TRUE((std::is_base_of_v<CKTToolBar, CKTHiddenButtonsToolbar>));
  EXPECT_TRUE((std::is_base_of_v<CKTButton, CKTBarButton>));
  EXPECT_TRUE((std::is_base_of_v<CKTButton, CKTExpButton>));
  EXPECT_TRUE((std::is_base_of_v<CKTWndHook, CKTCoolMenu>));
  EXPECT_TRUE((std::is_base_of_v<CKTWndHook, CKTMenuWndHook>));
  // The base named here is CKTMBarWndHook, so this line alone does not tie the MDI hook to
  // CKTWndHook as its neighbours do for theirs.
  EXPECT_TRUE((std::is_base_of_v<CKTMBarWndHook, CKTMBarMDIWndHook>));
  EXPECT_TRUE((std::is_base_of_v<CKTWndHook, CKTDockContextWndHook>));
  EXPECT_TRUE((std::is_base_of_v<CKTWndHook, CKTHiddenButtonsWndHook>));
  EXPECT_TRUE((std::is_base_of_v<CFrameWnd, CKTFrameWnd>));
  EXPECT_TRUE((std::is_base_of_v<CStatusBar, CKTStatusBar>));
  EXPECT_TRUE((std::is_base_of_v<CKTHeaderCtrl, CKTFlatHeaderCtrl>));
  EXPECT_TRUE((std::is_base_of_v<CKTSashTracker, CKTRowSash>));
  // The colour dialog is a property sheet.
  EXPECT_TRUE((std::is_base_of_v<CPropertySheet, CKTColorDialog>));
  // One virtual function, own or inherited, is enough for this to hold; it does not show that the
  // destructor is virtual.
  EXPECT_TRUE((std::is_polymorphic_v<CKTShortcutTable>));
}

}  // namespace
