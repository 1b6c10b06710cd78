// The gallery's windows: the frame with its menu, bars and docking window,
// the view that holds the controls, and the sheet, wizard and message box
// the view's buttons open.
#include <algorithm>
#include <cstdio>
#include <string>

#include "Gallery.h"
#include "grid/GridCellSXCombo.h"
#include "grid/GridCellSXNumeric.h"
#include "grid/GridCellSXOnOff.h"
#include "grid/GridCtrlSX.h"
#include "panelcontent/dmx/DMXIndexData.h"
#include "panelcontent/dmx/ui/DMXDialogIds.h"
#include "panelcontent/dmx/ui/TPDMXSceneCreate.h"
#include "platform/base/MessageBox.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Menu.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/framework/PropertySheet.h"
#include "platform/resources/Resources.h"
#include "uitoolkit/bars/FrameWnd.h"
#include "uitoolkit/bars/TabCtrlBar.h"
#include "uitoolkit/bars/ToolBar.h"
#include "uitoolkit/controls/HexEdit.h"
#include "uitoolkit/core/GlobalData.h"

namespace gallery {

// The report, the tree and the grid's combo cells index this table with a literal 23, and the
// grid's twelve rows need at least twelve names. Adding or removing a name means changing those
// loops too: a missing entry would be a null pointer, which std::string cannot take.
const char* const kNames[23] = {"Alpha",   "Bravo", "Charlie", "Delta",    "Echo",  "Foxtrot", "Golf",   "Hotel",
                                "India",   "Juliett", "Kilo",  "Lima",     "Mike",  "November", "Oscar", "Papa",
                                "Quebec",  "Romeo", "Sierra",  "Tango",    "Uniform", "Victor", "Whiskey"};

// Compares whole strings in the "id code" form that the view's OnCommand and OnNotify write, so id
// 7 with code -2 looks for "7 -2". The scroll notes start with the word "scroll" and so never
// match here.
bool Heard::Noted(int id, int code) const {
  const std::string wanted = std::to_string(id) + " " + std::to_string(code);
  return std::find(notes.begin(), notes.end(), wanted) != notes.end();
}

// Assigning a fresh object returns every field to its default, including fields added later, and
// references obtained from Notes() stay valid.
void Heard::Clear() { *this = Heard{}; }

Heard& Notes() {
  static Heard heard;
  return heard;
}

// The pointers are filled in two stages: the view sets grid and hex while it is being created, and
// MakeGallery sets the others at its end. CloseGallery resets them all before the windows go.
Windows& Gallery() {
  static Windows windows;
  return windows;
}

namespace {

constexpr UINT kMainBarResource = 9801, kToolsBarResource = 9802, kMenuResource = 9803, kContextMenu = 9804;
constexpr UINT kSheetPage1 = 9810, kSheetPage2 = 9811, kViewTemplate = 9812;
constexpr UINT kMainBarId = AFX_IDW_TOOLBAR, kToolsBarId = AFX_IDW_TOOLBAR + 1, kProjectBarId = 59493;
// Saving and loading must use the same name, so that the layout CloseGallery stores is the one a
// later MakeGallery(true) reads.
constexpr char kLayout[] = "Gallery Bar State";

// A strip of 16 x 15 images: a square of a colour of its own in each.
std::vector<BYTE> Images(int count) {
  // One buffer holds the whole strip row by row, so a row is 16 * count pixels wide; four images
  // give 64 x 15 = 960 pixels, all grey to begin with.
  std::vector<DWORD> pixels(static_cast<size_t>(16 * count * 15), 0xC0C0C0);
  for (int i = 0; i < count; ++i) {
    // The remainder keeps each channel within its byte, so a large i wraps round instead of
    // spilling into the next channel. Image 0 gets 0x309020; for image 3 the sums are 0x105, 0x12F
    // and 0x143, which give 0x052F43.
    const DWORD colour = (0x30 + i * 0x47) % 0x100 << 16 | (0x90 + i * 0x35) % 0x100 << 8 | (0x20 + i * 0x61) % 0x100;
    // Rows 3 to 11 and columns 3 to 12 leave a grey border of three pixels on each side. The index
    // steps over whole strip rows first and then over i images: with four images, image 2 at x =
    // 3, y = 3 is 3 * 64 + 32 + 3 = 227.
    for (int y = 3; y < 12; ++y)
      for (int x = 3; x < 13; ++x) pixels[static_cast<size_t>(y * 16 * count + i * 16 + x)] = colour;
  }
  return PackedDib24(16 * count, 15, pixels);
}

// Must run before any window is made, since the menu, toolbars, sheet pages and view are all
// created from what it registers. The static flag makes later calls return at once, so a gallery
// can be closed and made again without registering anything twice.
void AddResources() {
  static bool added = false;
  if (added) return;
  added = true;
  std::vector<WORD> ids;
  for (int i = 0; i < kToolButtons; ++i) {
    // A zero id is a separator, which sets the groups 0 to 2, 3 to 6 and 7 onwards. Separators
    // have no picture, so the bitmap below holds kToolButtons images and not one for each entry in
    // ids.
    if (i == 3 || i == 7) ids.push_back(0);
    ids.push_back(static_cast<WORD>(kCmdTool0 + i));
  }
  AddToolbarResource(kMainBarResource, 16, 15, ids);
  AddBitmapResource(kMainBarResource, Images(kToolButtons));
  // Five entries but four images, as the zero takes none.
  AddToolbarResource(kToolsBarResource, 16, 15, {kCmdCut, kCmdCopy, kCmdPaste, 0, kCmdUndo});
  AddBitmapResource(kToolsBarResource, Images(4));
  for (int i = 0; i < kToolButtons; ++i) {
    // The buffers are static so that the pointers handed over stay valid after this function
    // returns, and each button has a row of its own so that no text overwrites another. The part
    // before the line break is the prompt, the part after it the tooltip.
    static char texts[kToolButtons][40];
    std::snprintf(texts[i], sizeof texts[i], "Tool %d of the gallery\nTool %d", i, i);
    AddStringResource(kCmdTool0 + static_cast<UINT>(i), texts[i]);
  }
  MenuTemplate bar;
  // Text after a tab character is only shown at the right of the item; it binds no key by itself.
  bar.items = {MenuPopup("&File", {MenuCommand(kCmdNew, "&New\tCtrl+N"), MenuCommand(kCmdOpen, "&Open..."),
                                   MenuPopup("&Recent", {MenuCommand(kCmdRecent1, "&1 Lobby.qnp")}), MenuSeparator(),
                                   MenuCommand(kCmdExit, "E&xit")}),
               MenuPopup("&Edit", {MenuCommand(kCmdUndo, "&Undo"), MenuSeparator(), MenuCommand(kCmdCut, "Cu&t"),
                                   MenuCommand(kCmdCopy, "&Copy"), MenuCommand(kCmdPaste, "&Paste")}),
               MenuPopup("&Help", {MenuCommand(kCmdAbout, "&About the gallery")})};
  AddMenuResource(MAKEINTRESOURCE(kMenuResource), bar);
  MenuTemplate context;
  // The commands sit inside a popup because TrackPopupMenu needs a popup and not a menu bar; the
  // view fetches it with GetSubMenu(menu, 0).
  context.items = {MenuPopup("Colours", {MenuCommand(kCmdRed, "&Red"), MenuCommand(kCmdGreen, "&Green"),
                                         MenuCommand(kCmdBlue, "&Blue")})};
  AddMenuResource(MAKEINTRESOURCE(kContextMenu), context);

  // The sheet's pages: a device chosen from a long list and a name; an option.
  DialogTemplate device;
  // The caption of a page's template becomes the text of its tab.
  device.caption = "Device";
  device.style = WS_CHILD | DS_CONTROL;
  device.cx = 212;
  device.cy = 120;
  // Each label comes directly before its control, because the mnemonic of a static moves the focus
  // to the next control that can take it. A combo box's height includes its dropped list, hence
  // 120 where the edit has 12.
  device.items = {DialogItem(WC_STATIC, -1, "&Device:", SS_LEFT, 7, 10, 50, 8),
                  DialogItem(WC_COMBOBOX, kDropList, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 60, 8, 140, 120),
                  DialogItem(WC_STATIC, -1, "&Module:", SS_LEFT, 7, 30, 50, 8),
                  DialogItem(WC_COMBOBOX, kDropDown, "", CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 60, 28, 140, 120),
                  DialogItem(WC_STATIC, -1, "&Name:", SS_LEFT, 7, 50, 50, 8),
                  DialogItem(WC_EDIT, kEdit, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 60, 48, 140, 12)};
  AddDialogResource(MAKEINTRESOURCE(kSheetPage1), device);
  DialogTemplate options;
  options.caption = "Options";
  options.style = WS_CHILD | DS_CONTROL;
  options.cx = 212;
  options.cy = 120;
  options.items = {DialogItem(WC_BUTTON, kCheck, "&Log every packet", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 10, 150, 10)};
  AddDialogResource(MAKEINTRESOURCE(kSheetPage2), options);
  // The view's template has no items, since GalleryView::OnInitDialog creates the controls itself.
  // The size is only a starting value, as the frame's layout resizes the view.
  DialogTemplate view;
  view.style = WS_CHILD | DS_CONTROL | WS_CLIPCHILDREN;
  view.cx = 100;
  view.cy = 100;
  AddDialogResource(MAKEINTRESOURCE(kViewTemplate), view);
}

// Creates a visible child at pixel positions, unlike the dialog units of the templates. For a
// child window the menu argument carries the control id. The parent's font is passed on because a
// new control would otherwise draw with the system font.
HWND Add(HWND parent, LPCSTR cls, LPCSTR text, DWORD style, int x, int y, int cx, int cy, int id, DWORD ex = 0) {
  HWND w = CreateWindowEx(ex, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  ::SendMessage(w, WM_SETFONT, ::SendMessage(parent, WM_GETFONT, 0, 0), FALSE);
  return w;
}

// The add argument is CB_ADDSTRING or LB_ADDSTRING; both take the string in lParam. The controls
// filled here have no sort style, so an item's index equals its index in kNames.
void FillNames(HWND control, UINT add) {
  for (const char* n : kNames) ::SendMessage(control, add, 0, reinterpret_cast<LPARAM>(n));
}

// ---- The sheet ----------------------------------------------------------------------------------------

class DevicePage : public CPropertyPage {
 public:
  DevicePage() : CPropertyPage(kSheetPage1) {}
  // The controls exist only once the base class has run. The list then starts at index 2,
  // "Charlie", which is what OnOK records if the user changes nothing.
  BOOL OnInitDialog() override {
    CPropertyPage::OnInitDialog();
    FillNames(::GetDlgItem(m_hWnd, kDropList), CB_ADDSTRING);
    FillNames(::GetDlgItem(m_hWnd, kDropDown), CB_ADDSTRING);
    ::SendMessage(::GetDlgItem(m_hWnd, kDropList), CB_SETCURSEL, 2, 0);
    ::SetWindowText(::GetDlgItem(m_hWnd, kEdit), "Lobby");
    return TRUE;
  }
  // Runs while the page's window still exists, which is the last chance to read its controls:
  // after DoModal they are gone. When the sheet is cancelled this is not called, and both fields
  // keep their earlier values.
  void OnOK() override {
    Notes().sheetEdit = GetWindowTextString(::GetDlgItem(m_hWnd, kEdit)).GetString();
    Notes().sheetDevice = static_cast<int>(::SendMessage(::GetDlgItem(m_hWnd, kDropList), CB_GETCURSEL, 0, 0));
  }
};

class OptionsPage : public CPropertyPage {
 public:
  OptionsPage() : CPropertyPage(kSheetPage2) {}
};

// The sheet is given only pointers to the pages, so they are declared before it and are destroyed
// after it.
void OpenSheet(CWnd* parent) {
  DevicePage device;
  OptionsPage options;
  CPropertySheet sheet("Gallery Sheet", parent);
  // Leaves out the Apply button; the flag has to be set before DoModal builds the sheet.
  sheet.m_dwFlags |= PSH_NOAPPLYNOW;
  sheet.AddPage(&device);
  sheet.AddPage(&options);
  Notes().sheetResult = static_cast<int>(sheet.DoModal());
}

// The wizard works on an index that starts out empty and is dropped on return, so only the result
// code is kept. The index is declared first so that it outlives the wizard that points to it.
void OpenWizard(CWnd* parent) {
  CTPDMXIndexData scenes;
  CTPDMXSceneNewSh wizard("Add New Scene", parent);
  wizard.SetIndexData(&scenes);
  Notes().wizardResult = static_cast<int>(wizard.DoModal());
}

// ---- The view -------------------------------------------------------------------------------------------

class GalleryView : public CDialog {
 public:
  GalleryView() : CDialog(kViewTemplate) {}

 protected:
  // The view owns the grid and the hex editor; Gallery() holds plain pointers to them, which are
  // valid only while the view lives.
  std::unique_ptr<CGridCtrlSX> m_grid;
  std::unique_ptr<CKTHexEdit> m_hex;

  // The order in which the controls are created is also their tab order, and each WS_GROUP starts
  // a new group for the arrow keys, so moving a call changes how the keyboard walks the view.
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    HWND v = m_hWnd;
    // Buttons.
    Add(v, WC_BUTTON, "Buttons", BS_GROUPBOX, 8, 4, 190, 150, -1);
    Add(v, WC_BUTTON, "&Push", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 16, 22, 80, 24, kPush);
    // Enter and Escape reach a dialog as IDOK and IDCANCEL, so these two buttons share their paths
    // to OnOK and OnCancel with those keys.
    Add(v, WC_BUTTON, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 104, 22, 80, 24, IDOK);
    Add(v, WC_BUTTON, "&Check", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 16, 52, 100, 20, kCheck);
    // The group runs from here to the next WS_GROUP, on the Cancel button, so checking one radio
    // button clears the other two and nothing else.
    Add(v, WC_BUTTON, "Radio &A", BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 16, 76, 100, 20, kRadioA);
    Add(v, WC_BUTTON, "Radio &B", BS_AUTORADIOBUTTON, 16, 98, 100, 20, kRadioB);
    Add(v, WC_BUTTON, "Radio C", BS_AUTORADIOBUTTON, 16, 120, 100, 20, kRadioC);
    Add(v, WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 104, 120, 80, 24, IDCANCEL);
    ::CheckRadioButton(v, kRadioA, kRadioC, kRadioA);
    // Edits.
    Add(v, WC_STATIC, "&Edit:", SS_LEFT, 8, 164, 40, 16, -1);
    // This id and some others are used on the sheet's page as well; they do not clash, because ids
    // are looked up within one parent.
    Add(v, WC_EDIT, "Lobby panel one", ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, 50, 160, 148, 22, kEdit,
        WS_EX_CLIENTEDGE);
    std::string lines;
    // The last line gets no line break, so the edit holds exactly 30 lines and no empty one at the
    // end.
    for (int i = 1; i <= 30; ++i) lines += "Line " + std::to_string(i) + (i < 30 ? "\r\n" : "");
    // ES_WANTRETURN makes Enter start a new line here instead of pressing the default button.
    Add(v, WC_EDIT, lines.c_str(), ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP, 8, 188,
        190, 90, kMultiEdit, WS_EX_CLIENTEDGE);
    // Lists.
    Add(v, WC_STATIC, "&Device:", SS_LEFT, 210, 8, 60, 16, -1);
    HWND dropList = Add(v, WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 270, 4, 150, 270,
                        kDropList);
    FillNames(dropList, CB_ADDSTRING);
    ::SendMessage(dropList, CB_SETCURSEL, 0, 0);
    Add(v, WC_STATIC, "&Module:", SS_LEFT, 210, 38, 60, 16, -1);
    HWND dropDown =
        Add(v, WC_COMBOBOX, "", CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 270, 34, 150, 270, kDropDown);
    FillNames(dropDown, CB_ADDSTRING);
    Add(v, WC_STATIC, "S&imple:", SS_LEFT, 210, 68, 60, 16, -1);
    // A simple combo box shows its list all the time, so the height of 90 is what is seen and not
    // the size of a dropped list.
    HWND simple = Add(v, WC_COMBOBOX, "", CBS_SIMPLE | WS_TABSTOP | WS_GROUP, 270, 64, 150, 90, kSimple);
    for (int i = 0; i < 6; ++i) ::SendMessage(simple, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kNames[i]));
    Add(v, WC_STATIC, "&List:", SS_LEFT, 210, 160, 60, 16, -1);
    HWND list = Add(v, WC_LISTBOX, "", LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 270, 158, 150, 120, kList,
                    WS_EX_CLIENTEDGE);
    FillNames(list, LB_ADDSTRING);
    // Numbers.
    Add(v, WC_STATIC, "&Spin:", SS_LEFT, 8, 292, 40, 16, -1);
    Add(v, WC_EDIT, "", ES_NUMBER | WS_TABSTOP | WS_GROUP, 50, 288, 80, 22, kSpinBuddy, WS_EX_CLIENTEDGE);
    // UDS_AUTOBUDDY takes the window created just before as the buddy, so nothing may come between
    // the edit and this call. The position does not matter, as UDS_ALIGNRIGHT places the spin at
    // the edge of its buddy, and UDS_SETBUDDYINT writes the number into the edit.
    HWND spin = Add(v, UPDOWN_CLASS, "", UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 0, 0, 16,
                    22, kSpin);
    ::SendMessage(spin, UDM_SETRANGE32, 0, 100);
    ::SendMessage(spin, UDM_SETPOS32, 0, 50);
    Add(v, WC_STATIC, "&Track:", SS_LEFT, 8, 322, 40, 16, -1);
    HWND track = Add(v, TRACKBAR_CLASS, "", TBS_HORZ | TBS_AUTOTICKS | WS_TABSTOP | WS_GROUP, 50, 316, 150, 30,
                     kTrackbar);
    ::SendMessage(track, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    ::SendMessage(track, TBM_SETPAGESIZE, 0, 10);
    ::SendMessage(track, TBM_SETPOS, TRUE, 50);
    HWND scroll = Add(v, WC_SCROLLBAR, "", SBS_HORZ | WS_TABSTOP | WS_GROUP, 8, 356, 192, 17, kScrollBar);
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    si.nMin = 0;
    // The highest position a scroll bar reaches is nMax - nPage + 1, here 109 - 10 + 1 = 100,
    // which gives the same 0 to 100 range as the trackbar.
    si.nMax = 109;
    si.nPage = 10;
    si.nPos = 50;
    ::SendMessage(scroll, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
    Add(v, WC_STATIC, "&Hot key:", SS_LEFT, 210, 292, 60, 16, -1);
    Add(v, HOTKEY_CLASS, "", WS_TABSTOP | WS_GROUP, 270, 288, 150, 22, kHotKey, WS_EX_CLIENTEDGE);
    // Tabs, tree and report.
    HWND tabs = Add(v, WC_TABCONTROL, "", WS_TABSTOP | WS_GROUP, 436, 4, 300, 60, kTabs);
    for (int i = 0; i < 3; ++i) {
      static const char* const labels[] = {"General", "Network", "Panels"};
      TCITEM item;
      item.mask = TCIF_TEXT;
      // The structure wants a writable pointer, but inserting only reads the text; the same holds
      // for the casts below.
      item.pszText = const_cast<LPSTR>(labels[i]);
      ::SendMessage(tabs, TCM_INSERTITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    HWND tree = Add(v, WC_TREEVIEW, "",
                    TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_TABSTOP | WS_GROUP, 436,
                    70, 140, 200, kTree, WS_EX_CLIENTEDGE);
    for (int p = 0; p < 4; ++p) {
      TVINSERTSTRUCT ins{};
      ins.hParent = TVI_ROOT;
      ins.hInsertAfter = TVI_LAST;
      ins.item.mask = TVIF_TEXT;
      std::string name = std::string("Network ") + kNames[p];
      ins.item.pszText = const_cast<LPSTR>(name.c_str());
      // The handle returned is what hangs the children under this network.
      auto parent = reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
      for (int c = 0; c < 6; ++c) {
        TVINSERTSTRUCT child{};
        child.hParent = parent;
        child.hInsertAfter = TVI_LAST;
        child.item.mask = TVIF_TEXT;
        // Numbers the children across all networks and wraps at the end of the table: the last
        // one, p = 3 and c = 5, gives 23 % 23 = 0 and so repeats "Alpha panel".
        std::string text = std::string(kNames[(p * 6 + c) % 23]) + " panel";
        child.item.pszText = const_cast<LPSTR>(text.c_str());
        ::SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&child));
      }
    }
    HWND report = Add(v, WC_LISTVIEW, "", LVS_REPORT | LVS_SHOWSELALWAYS | WS_TABSTOP | WS_GROUP, 584, 70, 152, 200,
                      kListView, WS_EX_CLIENTEDGE);
    ::SendMessage(report, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    for (int c = 0; c < 2; ++c) {
      LVCOLUMN col;
      col.mask = LVCF_TEXT | LVCF_WIDTH;
      col.pszText = const_cast<LPSTR>(c == 0 ? "Name" : "Box");
      col.cx = c == 0 ? 80 : 50;
      ::SendMessage(report, LVM_INSERTCOLUMN, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
    }
    // The row has to be inserted before its second column can be set. LVM_SETITEMTEXT takes the
    // row from wParam and the column from iSubItem, so the same structure is used again with those
    // fields changed.
    for (int i = 0; i < 23; ++i) {
      LVITEM item;
      item.mask = LVIF_TEXT;
      item.iItem = i;
      item.iSubItem = 0;
      item.pszText = const_cast<LPSTR>(kNames[i]);
      ::SendMessage(report, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
      std::string box = std::to_string(i + 1);
      item.iSubItem = 1;
      item.pszText = const_cast<LPSTR>(box.c_str());
      ::SendMessage(report, LVM_SETITEMTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    // Buttons that open the modal windows.
    Add(v, WC_BUTTON, "S&heet...", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 436, 288, 90, 24, kSheetButton);
    Add(v, WC_BUTTON, "&Wizard...", BS_PUSHBUTTON | WS_TABSTOP, 536, 288, 90, 24, kWizardButton);
    Add(v, WC_BUTTON, "Messa&ge...", BS_PUSHBUTTON | WS_TABSTOP, 636, 288, 90, 24, kMessageButton);
    // The grid and the hex editor.
    m_grid = std::make_unique<CGridCtrlSX>();
    CGridCtrlSX* grid = m_grid.get();
    Gallery().grid = grid;
    grid->Create(RECT{210, 322, 736, 470}, this, kGrid, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | WS_BORDER);
    for (const char* h : {"No.", "Name", "Area", "Device", "Switch"}) grid->InsertColumn(h);
    // Row 0 and column 0 are headings, so the data rows below count from 1.
    grid->SetFixedRowCount(1);
    grid->SetFixedColumnCount(1);
    for (int r = 1; r <= 12; ++r) {
      // The rest of the loop body addresses the new row as r, so rows have to be added in order,
      // one on each pass.
      grid->InsertRow(std::to_string(r).c_str());
      grid->SetCellText(r, 1, (std::string("Channel ") + kNames[r - 1]).c_str());
      grid->SetCellType(r, 2, CGridCellSXNumeric::GetThisClass());
      // Fetched only after SetCellType, because the cast is right only once the cell has the
      // numeric class; the combo and switch cells below follow the same order.
      auto* area = static_cast<CGridCellSXNumeric*>(grid->GetCell(r, 2));
      area->SetRange(1, 65535);
      area->SetValue(r * 3);
      grid->SetCellType(r, 3, CGridCellSXCombo::GetThisClass());
      auto* device = static_cast<CGridCellSXCombo*>(grid->GetCell(r, 3));
      std::vector<CString> texts;
      std::vector<DWORD> values;
      for (int i = 0; i < 23; ++i) {
        texts.emplace_back(kNames[i]);
        values.push_back(static_cast<DWORD>(i));
      }
      // Each option's value equals its index in kNames, so row 1 with value 1 shows "Bravo".
      device->SetOptions(texts, values);
      device->SetValue(r % 23);
      grid->SetCellType(r, 4, CGridCellSXOnOff::GetThisClass());
      auto* sw = static_cast<CGridCellSXOnOff*>(grid->GetCell(r, 4));
      sw->SetOnText("On");
      sw->SetOffText("Off");
      // Odd rows start switched on, even rows off.
      sw->SetState(r % 2);
      // Clears only the read-only bit and keeps the other state bits. Columns 0 and 4 are left as
      // they are.
      for (int c = 1; c <= 3; ++c) grid->SetCellState(r, c, grid->GetCellState(r, c) & ~GVIS_READONLY);
    }
    const int widths[] = {40, 140, 70, 110, 60};
    for (int c = 0; c < 5; ++c) grid->SetColumnWidth(c, widths[c]);
    m_hex = std::make_unique<CKTHexEdit>();
    CKTHexEdit* hex = m_hex.get();
    Gallery().hex = hex;
    hex->Create("Edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_GROUP, CRect(8, 380, 200, 470), this,
                kHexEdit);
    std::vector<BYTE> bytes(1024);
    // The cast keeps the low byte, so byte 36 is 252 and byte 37 is 259 - 256 = 3. As 7 is odd,
    // each run of 256 bytes contains every byte value once.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<BYTE>(i * 7);
    hex->SetData(bytes.data(), static_cast<int>(bytes.size()));
    return TRUE;
  }

  // The base class is not called, since it would end the dialog; Enter and Escape are counted and
  // the view stays open.
  void OnOK() override { ++Notes().okCount; }
  void OnCancel() override { ++Notes().cancelCount; }

  // Notes what controls report, opens the modal windows and records the colour commands. The rest
  // goes to the base class, which is also how IDOK and IDCANCEL reach OnOK and OnCancel.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    // A nonzero lParam is the handle of the control that sent the message; menu commands carry
    // zero. The note is added before a modal window opens, so it can be found while that window is
    // still up.
    if (lParam) Notes().notes.push_back(std::to_string(id) + " " + std::to_string(code));
    if (code == BN_CLICKED && id == kSheetButton) {
      OpenSheet(GetTopLevelParent());
      return TRUE;
    }
    if (code == BN_CLICKED && id == kWizardButton) {
      OpenWizard(GetTopLevelParent());
      return TRUE;
    }
    if (code == BN_CLICKED && id == kMessageButton) {
      // Written only when the box closes, as the call does not return before that.
      Notes().boxResult =
          ::MessageBox(GetTopLevelParent()->m_hWnd, "Keep the changes made to the gallery?", "Gallery",
                       MB_YESNOCANCEL | MB_ICONQUESTION);
      return TRUE;
    }
    // The context menu is tracked with the view as its owner, so its commands arrive here and not
    // at the frame. The test relies on the ids from kCmdRed to kCmdBlue being consecutive.
    if (!lParam && id >= static_cast<int>(kCmdRed) && id <= static_cast<int>(kCmdBlue)) {
      Notes().commands.push_back(static_cast<UINT>(id));
      return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
  }

  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
    // Notification codes are unsigned but stand for negative numbers; the cast to int writes
    // NM_CLICK as -2, the form Heard::Noted looks for.
    Notes().notes.push_back(std::to_string(static_cast<int>(nm->idFrom)) + " " + std::to_string(static_cast<int>(nm->code)));
    return CDialog::OnNotify(wParam, lParam, result);
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Counts only releases that reach the view itself; a click on a control goes to that control's
    // own window.
    if (message == WM_LBUTTONUP) ++Notes().viewClicks;
    if (message == WM_HSCROLL || message == WM_VSCROLL) {
      // A control passes its handle in lParam, while a window's own scroll bar passes zero and is
      // noted with id 0. The trackbar reports through these messages as well: it is noted, then
      // passed on to the base class.
      const int id = lParam ? ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) : 0;
      Notes().notes.push_back("scroll " + std::to_string(id) + " " + std::to_string(LOWORD(wParam)));
      if (id == kScrollBar) {
        // The view moves its bar as the user asks, as an owner of a bar control does.
        HWND bar = reinterpret_cast<HWND>(lParam);
        SCROLLINFO si;
        si.fMask = SIF_ALL;
        ::SendMessage(bar, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&si));
        // A scroll bar control only reports what the user asks for and stays put until its owner
        // sets a position. Nothing here limits pos: from 95 a page right asks for 105, and
        // SB_BOTTOM asks for 109, so keeping to the range is left to the control.
        int pos = si.nPos;
        switch (LOWORD(wParam)) {
          case SB_LINELEFT: pos -= 1; break;
          case SB_LINERIGHT: pos += 1; break;
          case SB_PAGELEFT: pos -= static_cast<int>(si.nPage); break;
          case SB_PAGERIGHT: pos += static_cast<int>(si.nPage); break;
          case SB_TOP: pos = si.nMin; break;
          case SB_BOTTOM: pos = si.nMax; break;
          case SB_THUMBTRACK:
          // The tracking position is read from the structure because wParam has only 16 bits for
          // it.
          case SB_THUMBPOSITION: pos = si.nTrackPos; break;
          default: break;
        }
        ::SendMessage(bar, SBM_SETPOS, static_cast<WPARAM>(pos), TRUE);
        return 0;
      }
    }
    // A control that does not handle this message passes it up with its own handle in wParam, so
    // the comparison keeps the colour menu to clicks on the bare view.
    if (message == WM_CONTEXTMENU && reinterpret_cast<HWND>(wParam) == m_hWnd) {
      HMENU menu = LoadMenu(nullptr, MAKEINTRESOURCE(kContextMenu));
      // The halves are signed screen coordinates: on a monitor left of the main one, 0xFFF6 has to
      // become -10 and not 65526.
      POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
      ::TrackPopupMenu(GetSubMenu(menu, 0), TPM_LEFTALIGN | TPM_RIGHTBUTTON, p.x, p.y, 0, m_hWnd, nullptr);
      // The menu belongs to no window, so nothing else would free it. TrackPopupMenu returns only
      // once the menu has closed, so it is no longer in use here.
      DestroyMenu(menu);
      return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
  }
};

// ---- The frame ------------------------------------------------------------------------------------------

class GalleryFrame : public CKTFrameWnd {
 public:
  CKTToolBar m_mainBar, m_toolsBar;
  CKTTabCtrlBar m_project;
  CWnd m_tree;
  GalleryView m_view;

  // True for the two id ranges that the frame answers itself. Both tests need consecutive ids, so
  // a new command must fall within one of the ranges to be enabled and recorded.
  static bool Ours(UINT id) {
    return (id >= kCmdNew && id <= kCmdBlue) || (id >= kCmdTool0 && id < kCmdTool0 + kToolButtons);
  }
  // The framework greys out a command for which it finds no handler. These commands are caught in
  // OnCommand and have no handler entry, so the update request is answered here to keep their menu
  // items and buttons enabled.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override {
    if (Ours(nID) && nCode == static_cast<int>(CN_UPDATE_COMMAND_UI) && pExtra) {
      static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
      return TRUE;
    }
    return CKTFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // Menu items and toolbar buttons send a zero high word. Such a command ends here: it is
    // recorded for the caller to check and carries out nothing.
    if (Ours(LOWORD(wParam)) && HIWORD(wParam) == 0) {
      Notes().commands.push_back(LOWORD(wParam));
      return TRUE;
    }
    return CKTFrameWnd::OnCommand(wParam, lParam);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The menu bar's loop (wParam FALSE), which Alt alone and F10 enter with no menu dropped.
    if ((message == WM_ENTERMENULOOP || message == WM_EXITMENULOOP) && !wParam)
      Notes().inMenuBar = message == WM_ENTERMENULOOP;
    return CKTFrameWnd::WindowProc(message, wParam, lParam);
  }
  // The base frame deletes itself at this point. g_frame owns this object, so without the empty
  // override it would be deleted twice.
  void PostNcDestroy() override {}
};

// Empty while no gallery exists, which CloseGallery tests. The bars, tree and view are members of
// the frame and go with it.
std::unique_ptr<GalleryFrame> g_frame;

}  // namespace

// Builds the frame from the outside in and stops with false at the first step that fails. The
// frame then stays in g_frame, while Gallery() lacks the pointers set at the end.
bool MakeGallery(bool loadLayout) {
  AddResources();
  RegisterDMXDialogResources();
  g_frame = std::make_unique<GalleryFrame>();
  GalleryFrame* f = g_frame.get();
  if (!f->CreateEx(0, nullptr, "Control gallery", WS_OVERLAPPEDWINDOW, 20, 20, 1000, 700, nullptr, nullptr))
    return false;
  ::SetMenu(f->m_hWnd, LoadMenu(nullptr, MAKEINTRESOURCE(kMenuResource)));
  const DWORD barStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
  // The short circuit loads the buttons only into a bar whose window was created.
  if (!f->m_mainBar.CreateEx(f, TBSTYLE_FLAT, barStyle, CRect(0, 0, 0, 0), kMainBarId) ||
      !f->m_mainBar.LoadToolBar(kMainBarResource))
    return false;
  f->m_mainBar.SetWindowText("Main");
  if (!f->m_toolsBar.CreateEx(f, TBSTYLE_FLAT, barStyle, CRect(0, 0, 0, 0), kToolsBarId) ||
      !f->m_toolsBar.LoadToolBar(kToolsBarResource))
    return false;
  f->m_toolsBar.SetWindowText("Tools");
  if (!f->m_project.Create(f, kProjectBarId, "Project", SIZE{200, 150}, WS_CHILD | WS_VISIBLE | CBRS_LEFT, 0x23))
    return false;
  f->m_mainBar.EnableDocking(CBRS_ALIGN_ANY);
  f->m_toolsBar.EnableDocking(CBRS_ALIGN_ANY);
  f->m_project.EnableDocking(CBRS_ALIGN_ANY, 0xFB);
  // The bars and the frame must both allow docking before DockControlBar is called.
  f->EnableDocking(CBRS_ALIGN_ANY);
  f->DockControlBar(&f->m_mainBar);
  f->DockControlBar(&f->m_toolsBar);
  f->DockControlBar(&f->m_project);
  // The tree is a child of the docking window, not of the frame, so it moves with that window when
  // it is docked elsewhere.
  if (!f->m_tree.CreateEx(WS_EX_CLIENTEDGE, WC_TREEVIEW, "",
                          WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, RECT{0, 0, 10, 10},
                          &f->m_project, 100))
    return false;
  for (const char* n : {"Lobby panel", "Stage dimmer", "IR device"}) {
    TVINSERTSTRUCT ins{};
    ins.hParent = TVI_ROOT;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = const_cast<LPSTR>(n);
    f->m_tree.SendMessage(TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins));
  }
  f->m_project.AddControl("Files", &f->m_tree);
  // The page just added is the first, so its index is 0.
  f->m_project.SetActiveView(0);
  // OnInitDialog runs inside this call, so the grid and the hex editor are already in Gallery()
  // when it returns.
  if (!f->m_view.CreateIndirect(FindDialogTemplate(MAKEINTRESOURCE(kViewTemplate)), f, TRUE)) return false;
  ::SetWindowLong(f->m_view.m_hWnd, GWL_ID, AFX_IDW_PANE_FIRST);
  // The view's template has no WS_VISIBLE, so the view has to be shown explicitly.
  f->m_view.ShowWindow(SW_SHOW);
  // Comes after all bars exist and are docked, as the stored state is applied to them, and before
  // RecalcLayout, so that the layout uses the restored places.
  if (loadLayout) f->LoadBarState(kLayout);
  f->RecalcLayout();
  f->ShowWindow(SW_SHOW);
  f->UpdateWindow();
  Windows& w = Gallery();
  w.frame = f;
  w.view = f->m_view.m_hWnd;
  w.mainBar = &f->m_mainBar;
  w.toolsBar = &f->m_toolsBar;
  w.project = &f->m_project;
  w.projectTree = f->m_tree.m_hWnd;
  return true;
}

// The layout is saved first, while the bars still exist. The shared pointers are cleared before
// the windows go, so none is left dangling, and the frame object is deleted only after its window.
// Notes() is not touched, so the results can still be read afterwards.
void CloseGallery() {
  if (!g_frame) return;
  g_frame->SaveBarState(kLayout);
  Windows& w = Gallery();
  w = Windows{};
  g_frame->DestroyWindow();
  g_frame.reset();
}

}  // namespace gallery
