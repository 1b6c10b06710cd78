#include "uitoolkit/controls/ControlResources.h"

#include "platform/controls/Controls.h"
#include "platform/controls/ListView.h"
#include "platform/controls/Menu.h"
#include "platform/resources/Resources.h"
#include "uitoolkit/controls/FlatHeaderCtrl.h"
#include "uitoolkit/core/GlobalData.h"

namespace {

void AddStrings(HINSTANCE module) {
  AddStringResources(
      {
          {kIdsKTColumnInfo, "Column Info"},
          {kIdsKTResetToolbar, "This will restore the toolbar to it's original state, do you wish to continue?"},
          {kIdsKTAccelSheet, "Manage Keyboard Shortcuts"},
          {kIdsKTColCommand, "Command"},
          {kIdsKTColKeys, "Keys"},
          {kIdsKTColDescription, "Description"},
          {kIdsKTAllCommands, "[All Commands]"},
          {kIdsKTReassign,
           "This shortcut is currently assigned to the command: %s\n\nDo you want to re-assign this shortcut?"},
          {ID_KT_HEADER_SORTASC, "Sorts the selected column in ascending order\nSort Ascending"},
          {ID_KT_HEADER_SORTDESC, "Sorts the selected column in descending order\nSort Descending"},
          {ID_KT_HEADER_ALIGNLEFT, "Left alligns the contents of the selected column\nAlign Left"},
          {ID_KT_HEADER_ALIGNCENTER, "Center alligns the contents of the selected column\nAlign Center"},
          {ID_KT_HEADER_ALIGNRIGHT, "Right alligns the contents of the selected column\nAlign Right"},
      },
      module);
}

// The toolkit's context menus. The first popup is not used by the toolkit's
// controls; the hex editor's and the header's follow it.
void AddMenus(HINSTANCE module) {
  if (FindMenuTemplate(MAKEINTRESOURCE(kIdrKTPopupMenus), module)) return;
  MenuTemplate menu;
  menu.items = {
      MenuPopup("RClickUnused", {}),
      MenuPopup("RClickHexEdit",
                {MenuCommand(57643, "&Undo"), MenuSeparator(), MenuCommand(57635, "Cu&t"), MenuCommand(57634, "&Copy"),
                 MenuCommand(57637, "&Paste"), MenuCommand(57632, "&Delete"), MenuSeparator(),
                 MenuCommand(57642, "Select &All")}),
      MenuPopup("RClickHeader",
                {MenuCommand(ID_KT_HEADER_SORTASC, "Sort Ascending"), MenuCommand(ID_KT_HEADER_SORTDESC, "Sort Descending"),
                 MenuSeparator(),
                 MenuPopup("Alignment", {MenuCommand(ID_KT_HEADER_ALIGNLEFT, "Align Left"),
                                         MenuCommand(ID_KT_HEADER_ALIGNCENTER, "Align Center"),
                                         MenuCommand(ID_KT_HEADER_ALIGNRIGHT, "Align Right")})}),
  };
  AddMenuResource(MAKEINTRESOURCE(kIdrKTPopupMenus), menu, module);
}

// The two pages of the shortcut sheet.
void AddDialogs(HINSTANCE module) {
  const DWORD page = WS_CHILD | DS_SETFONT | DS_CONTROL;
  DialogTemplate assignments;
  assignments.caption = "Shortcut Assignments";
  assignments.style = page;
  assignments.cx = 280;
  assignments.cy = 192;
  assignments.items = {
      DialogItem(WC_STATIC, IDC_KT_HEADING, "", SS_LEFT | SS_NOPREFIX, 7, 7, 266, 16),
      DialogItem(WC_STATIC, -1, "&Category:", SS_LEFT, 7, 30, 40, 8),
      DialogItem(WC_COMBOBOX, IDC_KT_CATEGORY, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 50, 28, 120, 100),
      DialogItem(WC_BUTTON, IDC_KT_EXPORT, "Export...", BS_PUSHBUTTON | WS_TABSTOP, 223, 28, 50, 14),
      DialogItem(WC_LISTVIEW, IDC_KT_COMMANDLIST, "",
                 LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | WS_BORDER | WS_TABSTOP, 7, 46,
                 266, 139),
  };
  AddDialogResource(MAKEINTRESOURCE(kIddKTAccelPage1), assignments, module);

  DialogTemplate configure;
  configure.caption = "Configure Shortcuts";
  configure.style = page;
  configure.cx = 280;
  configure.cy = 192;
  configure.items = {
      DialogItem(WC_STATIC, IDC_KT_HEADING, "", SS_LEFT | SS_NOPREFIX, 7, 7, 266, 16),
      DialogItem(WC_STATIC, -1, "&Category:", SS_LEFT, 7, 30, 40, 8),
      DialogItem(WC_COMBOBOX, IDC_KT_CATEGORY, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 50, 28, 110, 100),
      DialogItem(WC_STATIC, -1, "C&ommands:", SS_LEFT, 7, 46, 100, 8),
      DialogItem(WC_LISTBOX, IDC_KT_COMMANDS, "", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7, 56, 153, 98),
      DialogItem(WC_STATIC, IDC_KT_ASSIGNLABEL, "C&urrent Assignments:", SS_LEFT, 168, 46, 105, 8),
      DialogItem(WC_LISTBOX, IDC_KT_ASSIGNMENTS, "", LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 168,
                 56, 105, 40),
      DialogItem(WC_STATIC, IDC_KT_KEYLABEL, "&Press new shortcut key:", SS_LEFT, 168, 100, 105, 8),
      DialogItem(WC_EDIT, IDC_KT_KEYEDIT, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 168, 110, 105, 13),
      DialogItem(WC_BUTTON, IDC_KT_ASSIGN, "&Assign", BS_PUSHBUTTON | WS_TABSTOP, 168, 128, 50, 14),
      DialogItem(WC_BUTTON, IDC_KT_REMOVE, "&Remove", BS_PUSHBUTTON | WS_TABSTOP, 223, 128, 50, 14),
      DialogItem(WC_BUTTON, IDC_KT_RESETALL, "Re&set All", BS_PUSHBUTTON | WS_TABSTOP, 223, 146, 50, 14),
      DialogItem(WC_STATIC, IDC_KT_DESCLABEL, "Description:", SS_LEFT, 7, 160, 100, 8),
      DialogItem(WC_STATIC, IDC_KT_DESCRIPTION, "", SS_LEFT | SS_NOPREFIX, 7, 170, 266, 16),
  };
  AddDialogResource(MAKEINTRESOURCE(kIddKTAccelPage2), configure, module);
}

}  // namespace

void EnsureKTControlResources() {
  static HINSTANCE added = nullptr;
  static bool done = false;
  HINSTANCE module = ktAfxData->m_hResModule;
  if (done && added == module) return;
  done = true;
  added = module;
  AddStrings(module);
  AddMenus(module);
  AddDialogs(module);
}
