// The main view's popup menu (186, "View Popup") and the dialog of its grid
// settings page (207). Which entries the popup keeps, greys and checks
// depends on the view's state; the rule is a plain function over a loaded
// menu so that it can be checked without a window.
#pragma once

#include "platform/controls/Menu.h"

constexpr UINT IDR_VIEW_POPUP = 186;
constexpr UINT IDD_VIEW_GRID = 207;
// The controls of the grid settings page.
constexpr int IDC_GRID_ENABLE = 1295;
constexpr int IDC_GRID_SPACING = 1296;
constexpr int IDC_GRID_SPACING_SPIN = 1297;
constexpr int IDC_GRID_SNAP = 1298;
constexpr int IDC_GRID_CENTRE = 1299;
constexpr int IDC_GRID_TOP_LEFT = 1300;

// Adds menu 186 and dialog 207 to the program's resources (once).
void RegisterPageEditResources();

// What the popup's rule looks at besides the menu.
struct ViewPopupFacts {
  int viewMode = 1;        // 0 hex, 1 graphic, 2 text
  int zoom = 1;            // the whole zoom factor, 1..4
  int selectedObject = -1; // -1 nothing, 0 the page, n a widget
  bool gridPage = false;   // the content is a record grid
  bool panelSelected = false;  // the document's selection is on a touch panel
  int gridFlags = 0;       // bit 0 grid shown, bit 1 snap
};

// Removes, greys and checks the entries of the popup (submenu 0 of menu 186).
void PrepareViewPopup(HMENU popup, const ViewPopupFacts& facts);
