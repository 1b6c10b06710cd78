// The control gallery: a toolkit frame like the program's main window (menu
// bar, toolbars with a chevron, a tabbed docking window) whose view is a
// dialog holding one of each kind of control, a grid and a hex editor, with
// buttons that open a property sheet, a wizard and a message box; and the
// table of mouse and keyboard cases that is run on it with real X input.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "platform/window/Window.h"

class CFrameWnd;
class CControlBar;
class CGridCtrl;
class CKTHexEdit;
class CKTToolBar;
class CKTTabCtrlBar;

namespace gallery {

// Control ids of the gallery's view.
enum : int {
  kPush = 1001,
  kCheck,
  kRadioA,
  kRadioB,
  kRadioC,
  kEdit,
  kMultiEdit,
  kDropList = 1010,
  kDropDown,
  kSimple,
  kList,
  kSpinBuddy,
  kSpin,
  kTrackbar,
  kScrollBar,
  kHotKey,
  kTabs = 1020,
  kTree,
  kListView,
  kSheetButton = 1030,
  kWizardButton,
  kMessageButton,
  kGrid = 1040,
  kHexEdit,
};

// Menu and toolbar commands.
enum : UINT {
  kCmdNew = 40001,
  kCmdOpen,
  kCmdRecent1,
  kCmdExit,
  kCmdUndo,
  kCmdCut,
  kCmdCopy,
  kCmdPaste,
  kCmdAbout,
  kCmdRed,
  kCmdGreen,
  kCmdBlue,
  kCmdTool0 = 40100,  // the main toolbar's buttons, kToolButtons of them
};
constexpr int kToolButtons = 24;  // more than fit in the frame at its narrowest

// The 23 names of every long list: no two begin with the same letter.
extern const char* const kNames[23];

// What the gallery's windows heard, read by the cases.
struct Heard {
  std::vector<UINT> commands;         // WM_COMMAND ids from menus and toolbars, in order
  std::vector<std::string> notes;     // control notifications: "id code"
  int okCount = 0;                    // the view's default button (Return)
  int cancelCount = 0;                // the view's Cancel (Escape)
  int viewClicks = 0;                 // left buttons let go on the view itself, off its controls
  bool inMenuBar = false;             // the frame's menu bar loop runs (a title lit or dropped)
  int sheetResult = 0;                // the last sheet's DoModal
  int wizardResult = 0;               // the last wizard's DoModal
  int boxResult = 0;                  // the last message box's answer
  std::string sheetEdit;              // the sheet's edit text as OK took it
  int sheetDevice = -1;               // the sheet's drop-down list choice as OK took it
  bool Noted(int id, int code) const;
  void Clear();
};

// The gallery's windows.
struct Windows {
  CFrameWnd* frame = nullptr;
  HWND view = nullptr;  // the dialog that holds the controls
  CKTToolBar* mainBar = nullptr;
  CKTToolBar* toolsBar = nullptr;
  CKTTabCtrlBar* project = nullptr;
  HWND projectTree = nullptr;
  CGridCtrl* grid = nullptr;
  CKTHexEdit* hex = nullptr;
  HWND Item(int id) const { return GetDlgItem(view, id); }
};

Heard& Notes();
Windows& Gallery();
// Builds the gallery (frame, bars, view) with the bar layout from the profile
// when asked; false when a window could not be made.
bool MakeGallery(bool loadLayout);
// Saves the bar layout and destroys the frame, as the program does when it closes.
void CloseGallery();

// Runs the table of cases on a second thread while this thread runs the
// message loop; returns the number of cases that failed.
int RunTable(const char* shots);

}  // namespace gallery
