/*
 * Builds the popup menu and the grid settings dialog in code, and fits the popup to the state of
 * the view. RegisterPageEditResources hands both templates to the program's resources, so it must
 * run before either is loaded by its id. PrepareViewPopup then works on a loaded menu: it removes
 * what does not apply, and greys and checks among the rest. It never enables or unchecks an entry,
 * so each showing needs a freshly loaded menu.
 */
#include "mainwindow/PageEditMenu.h"

#include "platform/controls/Controls.h"
#include "platform/resources/Resources.h"
#include "resources/CommandIds.h"

namespace {

// Positions in the popup, counted as the menu is built.
constexpr UINT kSaveToDevicePos = 6;
// Insert is a submenu without a command id, so it is greyed by position: entries 0 to 8 come
// before it, separators included. An entry added above moves this position, and one above Save to
// Device moves both.
constexpr UINT kInsertPos = 9;

MenuTemplate ViewPopup() {
  MenuTemplate menu;
  std::vector<MenuTemplateItem> insert = {MenuCommand(ID_INSERT_BUTTON, "&Button"), MenuCommand(ID_INSERT_TEXT, "&Text"),
                                          MenuCommand(ID_INSERT_SLIDER, "&Slider"), MenuCommand(ID_INSERT_SPIN, "S&pin")};
  static const char* const kNumbers[] = {"5", "6", "7", "8", "9", "10", "11", "12"};
  // Relies on ids that run without a gap: ID_INSERT_5 + 3 takes kNumbers[3], "8".
  for (UINT id = ID_INSERT_5; id <= ID_INSERT_12; ++id) insert.push_back(MenuCommand(id, kNumbers[id - ID_INSERT_5]));
  menu.items = {MenuPopup("View Popup",
                          {MenuPopup("&View", {MenuCommand(ID_VIEW_HEX, "&Hex Data"), MenuCommand(ID_VIEW_GRAPHIC, "&Graphics"),
                                               MenuCommand(ID_VIEW_TEXT, "&Text")}),
                           MenuPopup("&Zoom", {MenuCommand(ID_ZOOM_1, "&One times"), MenuCommand(ID_ZOOM_2, "T&wo Times"),
                                               MenuCommand(ID_ZOOM_3, "T&hree Times"), MenuCommand(ID_ZOOM_4, "&Four Times")}),
                           MenuCommand(ID_SHOW_GRID, "View &Grid"), MenuCommand(ID_SNAP_TO_GRID, "&Snap to Grid"),
                           MenuCommand(ID_GRID_SETTINGS, "Grid Se&ttings"), MenuSeparator(),
                           MenuCommand(ID_FILE_WRITE, "Save to &Device"), MenuCommand(ID_FILE_EXPORT, "Save to dis&k"),
                           MenuSeparator(), MenuPopup("&Insert", insert), MenuCommand(ID_ADD_ROW, "Add &Row"),
                           MenuCommand(ID_NEW_PAGE, "Add &Page"), MenuCommand(ID_DELETE_WIDGET, "D&elete"),
                           MenuCommand(ID_DELETE_ROW, "De&lete Row"), MenuSeparator(),
                           MenuCommand(ID_EDIT_PROPERTIES, "Pr&operties")})};
  return menu;
}

DialogTemplate GridSettings() {
  DialogTemplate t;
  t.caption = "Grid Settings";
  t.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
  t.cx = 180;
  t.cy = 104;
  constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
  constexpr DWORD kSpin = UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_ALIGNRIGHT | UDS_NOTHOUSANDS;
  t.items.push_back(DialogItem(WC_STATIC, -1, "S&pacing", SS_LEFT, 7, 9, 40, 8));
  t.items.push_back(DialogItem(WC_EDIT, IDC_GRID_SPACING, "", ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP, 50, 7, 36, 12));
  // UDS_AUTOBUDDY takes the control created just before as the buddy, so the edit box must stay
  // directly ahead of the spin.
  t.items.push_back(DialogItem(UPDOWN_CLASS, IDC_GRID_SPACING_SPIN, "", kSpin, 86, 7, 10, 12));
  t.items.push_back(DialogItem(WC_BUTTON, IDC_GRID_ENABLE, "&Enable the grid", kCheck, 7, 26, 120, 10));
  t.items.push_back(DialogItem(WC_BUTTON, IDC_GRID_SNAP, "&Snap to the grid", kCheck, 7, 40, 120, 10));
  t.items.push_back(DialogItem(WC_BUTTON, -1, "Origin", BS_GROUPBOX, 7, 56, 166, 40));
  // WS_GROUP starts the radio group and Centre, which lacks it, joins: checking one then clears
  // the other.
  t.items.push_back(
      DialogItem(WC_BUTTON, IDC_GRID_TOP_LEFT, "&Top-Left", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 15, 70, 70, 10));
  t.items.push_back(DialogItem(WC_BUTTON, IDC_GRID_CENTRE, "&Centre", BS_AUTORADIOBUTTON, 15, 82, 70, 10));
  return t;
}

void GreyItem(HMENU menu, UINT id) { ::EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED); }
void CheckItem(HMENU menu, UINT id) { ::CheckMenuItem(menu, id, MF_BYCOMMAND | MF_CHECKED); }

}  // namespace

void RegisterPageEditResources() {
  static const bool done = [] {
    AddMenuResource(IDR_VIEW_POPUP, ViewPopup());
    AddDialogResource(IDD_VIEW_GRID, GridSettings());
    return true;
  }();
  (void)done;
}

void PrepareViewPopup(HMENU popup, const ViewPopupFacts& f) {
  if (!popup) return;
  // By command, RemoveMenu searches submenus too, so these entries go from Insert; Button, Text
  // and Slider stay.
  for (UINT id = ID_INSERT_SPIN; id <= ID_INSERT_12; ++id) ::RemoveMenu(popup, id, MF_BYCOMMAND);
  if (f.gridPage) {
    ::RemoveMenu(popup, ID_DELETE_WIDGET, MF_BYCOMMAND);
  } else {
    ::RemoveMenu(popup, ID_ADD_ROW, MF_BYCOMMAND);
    ::RemoveMenu(popup, ID_DELETE_ROW, MF_BYCOMMAND);
  }
  CheckItem(popup, f.viewMode == 0 ? ID_VIEW_HEX : f.viewMode == 2 ? ID_VIEW_TEXT : ID_VIEW_GRAPHIC);
  CheckItem(popup, f.zoom >= 4 ? ID_ZOOM_4 : f.zoom == 3 ? ID_ZOOM_3 : f.zoom == 2 ? ID_ZOOM_2 : ID_ZOOM_1);
  if (f.selectedObject == -1) GreyItem(popup, ID_EDIT_PROPERTIES);
  if (f.viewMode != 1 || f.selectedObject == -1) {
    ::EnableMenuItem(popup, kSaveToDevicePos, MF_BYPOSITION | MF_GRAYED);
    // On a record grid this entry is already removed; greying a missing entry changes nothing.
    GreyItem(popup, ID_DELETE_WIDGET);
    // Still position 9 here: the entries removed above lie below Insert or inside it.
    if (f.selectedObject == -1) ::EnableMenuItem(popup, kInsertPos, MF_BYPOSITION | MF_GRAYED);
    if (!f.panelSelected) GreyItem(popup, ID_NEW_PAGE);
  } else if (f.selectedObject == 0) {
    // Object 0 is the page itself, and Delete works on widgets.
    GreyItem(popup, ID_DELETE_WIDGET);
  }
  if (f.gridFlags & 1) CheckItem(popup, ID_SHOW_GRID);
  if (f.gridFlags & 2) CheckItem(popup, ID_SNAP_TO_GRID);
}
