// The standard controls as child windows: button, static, edit, list box,
// combo box, scroll bar, progress bar, up-down and tooltip. Each is a window
// class registered under its documented name by RegisterStandardControls();
// controls draw themselves through the GDI (classic 3-D look, the dialog
// font) and talk to their parent with the documented messages and
// notifications, whose values are the documented ones.
#pragma once

#include "platform/controls/ItemImages.h"
#include "platform/controls/Notify.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/ScrollBar.h"
#include "platform/window/TrackLoop.h"
#include "platform/window/Window.h"

// Registers the classes "Button", "Static", "Edit", "ListBox", "ComboBox",
// "ScrollBar", "msctls_progress32", "msctls_updown32", "tooltips_class32" and
// "ToolbarWindow32" (and the combo box's own "ComboLBox"), and the common
// controls "SysTreeView32" and "SysTabControl32". Calling it again does nothing.
void RegisterStandardControls();

// These are macros rather than constants, so a name can be joined to a neighbouring string literal
// at compile time. The text is the key by which window creation finds the class, so a changed
// spelling has to match the name that RegisterStandardControls() registers.
#define WC_BUTTON "Button"
#define WC_STATIC "Static"
#define WC_EDIT "Edit"
#define WC_LISTBOX "ListBox"
#define WC_COMBOBOX "ComboBox"
#define WC_SCROLLBAR "ScrollBar"
#define PROGRESS_CLASS "msctls_progress32"
#define UPDOWN_CLASS "msctls_updown32"
#define TOOLTIPS_CLASS "tooltips_class32"

// Parent colour messages: the parent may answer with a brush for the background.
constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
// The seven colour messages run without a gap from 0x0132 to 0x0138. A handler can therefore test
// the range and get the kind of sender by subtraction: 0x0138 - 0x0132 = 6 for a static.
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORDLG = 0x0136;
constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
// wParam is read in two ways. With a non-zero low word in lParam it is the handle of the control
// to focus; with zero it is a direction, 0 for the next control and non-zero for the previous. A
// handle sent with lParam 0 would be taken as "previous".
constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT WM_UNINITMENUPOPUP = 0x0125;
constexpr UINT WM_MENURBUTTONUP = 0x0122;
constexpr UINT WM_UNDO = 0x0304;

// WM_GETDLGCODE results.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
// The answers are bits and are joined with |. A default push button, for example, answers
// DLGC_BUTTON | DLGC_DEFPUSHBUTTON = 0x2010, so test with & and not with ==.
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
// Shares its bit with DLGC_WANTALLKEYS, so the two answers cannot be told apart. A switch with a
// case for both names would not compile.
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
// This and DLGC_DEFPUSHBUTTON tell dialog code which push button carries the default look now and
// which one could take it over. A button answers with one of the two, depending on its present
// style.
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// Owner drawing.
constexpr UINT ODT_MENU = 1;
// The value goes into CtlType, so that a parent with several kinds of owner-drawn children can
// branch before it reads itemID, whose meaning differs between a menu and a list.
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODT_STATIC = 5;
// The action says why drawing is asked for, not what the item looks like now. An item that loses
// its selection arrives with ODA_SELECT set and ODS_SELECTED clear, so the look has to be taken
// from the state bits.
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODA_FOCUS = 0x0004;
// State bits combine: a selected item with the focus has 0x0001 | 0x0010 = 0x0011. Comparing
// itemState with one constant by == would miss such an item.
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_CHECKED = 0x0008;
constexpr UINT ODS_FOCUS = 0x0010;
constexpr UINT ODS_DEFAULT = 0x0020;
// Marks drawing in the combo box's selection field instead of in its dropped list. One drawing
// routine serves both places and can use this bit to leave out what suits only the list.
constexpr UINT ODS_COMBOBOXEDIT = 0x1000;
constexpr UINT ODS_HOTLIGHT = 0x0040;
constexpr UINT ODS_INACTIVE = 0x0080;
constexpr UINT ODS_NOACCEL = 0x0100;
constexpr UINT ODS_NOFOCUSRECT = 0x0200;

// Travels as the lParam of WM_DRAWITEM. The members up to itemState identify the item and its
// look; hDC and rcItem say where to paint. The parent must hand the device context back as it got
// it, with its own objects selected out again.
struct DRAWITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  // An index for list and combo boxes, a command id for menus. An empty list box with the focus is
  // described by -1, which in this unsigned member reads 0xFFFFFFFF, so check for it before using
  // the value as an index.
  UINT itemID = 0;
  UINT itemAction = 0;
  UINT itemState = 0;
  HWND hwndItem = nullptr;  // for menus: the HMENU
  HDC hDC = nullptr;
  // The bounds in the coordinates of hDC. For a list item the top is usually not 0, so offsets
  // have to start at rcItem.left and rcItem.top.
  RECT rcItem;
  // The application's value for the item. In an owner-drawn list without the HASSTRINGS style, the
  // value passed with the add message is kept here in place of text.
  ULONG_PTR itemData = 0;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;
// Works in both directions: the sender fills in the type and ids, and the parent writes itemWidth
// and itemHeight before it returns. There is no window handle in it, so the parent has to tell its
// controls apart by CtlID.
struct MEASUREITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  UINT itemWidth = 0;
  // An answer in pixels. It starts at 0, so a parent that does not handle the message leaves
  // whatever height the sender put here beforehand.
  UINT itemHeight = 0;
  ULONG_PTR itemData = 0;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;
// Sent as items go away, which gives the owner its chance to free what itemData points to. Data
// shared by two items would be reported once for each, so ownership must be clear per item.
struct DELETEITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  HWND hwndItem = nullptr;
  ULONG_PTR itemData = 0;
};
// Asks the owner of a sorted list without strings which of two items comes first. The message's
// result carries the answer: negative, zero or positive for item 1 before, equal to or after item
// 2.
struct COMPAREITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  HWND hwndItem = nullptr;
  // An index of -1 (0xFFFFFFFF here) can stand for an item that is not yet in the list, as when a
  // new one is being placed. Compare through itemData1 and itemData2 rather than looking items up
  // by index.
  UINT itemID1 = 0;
  ULONG_PTR itemData1 = 0;
  UINT itemID2 = 0;
  ULONG_PTR itemData2 = 0;
  DWORD dwLocaleId = 0;
};

// Lies outside the WM_USER range where the control classes number their own messages, so one value
// can mean the same to several common controls. PBM_SETBKCOLOR below is an alias of it.
constexpr UINT CCM_SETBKCOLOR = 0x2001;

// Images for buttons and statics.
constexpr UINT IMAGE_BITMAP = 0;
// Passed as wParam with BM_SETIMAGE and STM_SETIMAGE to say what kind of handle lParam holds. The
// handle itself does not reveal its kind, so the two must agree.
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;

// ---- Button ----------------------------------------------------------------
constexpr DWORD BS_PUSHBUTTON = 0x0000;
// The low four bits hold one number from a list, not separate flags. BS_AUTOCHECKBOX is 3, which
// has the bits of both BS_DEFPUSHBUTTON and BS_CHECKBOX, so these values must not be tested with &
// or joined with |.
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD BS_CHECKBOX = 0x0002;
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
constexpr DWORD BS_RADIOBUTTON = 0x0004;
constexpr DWORD BS_3STATE = 0x0005;
constexpr DWORD BS_AUTO3STATE = 0x0006;
constexpr DWORD BS_GROUPBOX = 0x0007;
constexpr DWORD BS_USERBUTTON = 0x0008;
constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
constexpr DWORD BS_OWNERDRAW = 0x000B;
// Cuts the button kind out of a full window style before it is compared: 0x50010003 & 0x000F = 3,
// a BS_AUTOCHECKBOX. Without the mask the window style bits would make the comparison fail.
constexpr DWORD BS_TYPEMASK = 0x000F;
constexpr DWORD BS_LEFTTEXT = 0x0020;
constexpr DWORD BS_RIGHTBUTTON = BS_LEFTTEXT;
constexpr DWORD BS_TEXT = 0x0000;
constexpr DWORD BS_ICON = 0x0040;
constexpr DWORD BS_BITMAP = 0x0080;
constexpr DWORD BS_LEFT = 0x0100;
constexpr DWORD BS_RIGHT = 0x0200;
// Both horizontal bits together, 0x0100 | 0x0200, just as BS_VCENTER is BS_TOP | BS_BOTTOM.
// Testing style & BS_LEFT is therefore also true for centred text; compare style & BS_CENTER with
// the wanted value. Zero means that the button kind decides.
constexpr DWORD BS_CENTER = 0x0300;
constexpr DWORD BS_TOP = 0x0400;
constexpr DWORD BS_BOTTOM = 0x0800;
constexpr DWORD BS_VCENTER = 0x0C00;
constexpr DWORD BS_PUSHLIKE = 0x1000;
constexpr DWORD BS_MULTILINE = 0x2000;
constexpr DWORD BS_NOTIFY = 0x4000;
constexpr DWORD BS_FLAT = 0x8000;

constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
// wParam carries the new style and lParam whether to redraw. Dialog code uses this to move the
// default look between push buttons, going from kind 0 to kind 1 and back.
constexpr UINT BM_SETSTYLE = 0x00F4;
constexpr UINT BM_CLICK = 0x00F5;
// Its wParam and that of BM_SETIMAGE is an IMAGE_ value. Setting an image hands back the previous
// handle, and the caller is the one who has to decide whether that one can now be deleted.
constexpr UINT BM_GETIMAGE = 0x00F6;
constexpr UINT BM_SETIMAGE = 0x00F7;
// The check state is a number from 0 to 2 in the low two bits of the BM_GETSTATE result;
// BST_PUSHED and BST_FOCUS are flags above it. A result of 0x0009 is a checked button with the
// focus: 0x0009 & 3 = 1.
constexpr WPARAM BST_UNCHECKED = 0x0000;
constexpr WPARAM BST_CHECKED = 0x0001;
constexpr WPARAM BST_INDETERMINATE = 0x0002;
constexpr LRESULT BST_PUSHED = 0x0004;
constexpr LRESULT BST_FOCUS = 0x0008;

// Notification codes are WORDs because they travel in the high word of WM_COMMAND's wParam, with
// the control id in the low word. BN_CLICKED is 0, the same high word that a menu choice has; a
// null lParam marks the menu.
constexpr WORD BN_CLICKED = 0;
constexpr WORD BN_PAINT = 1;
constexpr WORD BN_HILITE = 2;
constexpr WORD BN_UNHILITE = 3;
constexpr WORD BN_DISABLE = 4;
constexpr WORD BN_DOUBLECLICKED = 5;
constexpr WORD BN_PUSHED = BN_HILITE;
constexpr WORD BN_UNPUSHED = BN_UNHILITE;
constexpr WORD BN_DBLCLK = BN_DOUBLECLICKED;
constexpr WORD BN_SETFOCUS = 6;
constexpr WORD BN_KILLFOCUS = 7;

// check takes a BST_ value, not just true or false: 2 asks for the indeterminate state, which
// makes sense only for a three-state button.
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
// Returns a BST_ value. BST_INDETERMINATE is 2 and so counts as true in a plain if; compare with
// BST_CHECKED where the third state matters.
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks the button `check` and clears the other radio buttons first..last.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);

// ---- Static ----------------------------------------------------------------
constexpr DWORD SS_LEFT = 0x0000;
// As with buttons, the kinds are numbers and not flags. SS_ICON is 3, the bits of SS_CENTER and
// SS_RIGHT together, so the kind has to be masked out before comparing.
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;
constexpr DWORD SS_ICON = 0x0003;
constexpr DWORD SS_BLACKRECT = 0x0004;
constexpr DWORD SS_GRAYRECT = 0x0005;
constexpr DWORD SS_WHITERECT = 0x0006;
constexpr DWORD SS_BLACKFRAME = 0x0007;
constexpr DWORD SS_GRAYFRAME = 0x0008;
constexpr DWORD SS_WHITEFRAME = 0x0009;
constexpr DWORD SS_SIMPLE = 0x000B;
constexpr DWORD SS_LEFTNOWORDWRAP = 0x000C;
constexpr DWORD SS_OWNERDRAW = 0x000D;
constexpr DWORD SS_BITMAP = 0x000E;
constexpr DWORD SS_ETCHEDHORZ = 0x0010;
constexpr DWORD SS_ETCHEDVERT = 0x0011;
constexpr DWORD SS_ETCHEDFRAME = 0x0012;
// Five bits wide, one more than BS_TYPEMASK, because the etched kinds start at 0x0010. With a
// four-bit mask SS_ETCHEDHORZ (0x0010) would read as 0, which is SS_LEFT.
constexpr DWORD SS_TYPEMASK = 0x001F;
constexpr DWORD SS_NOPREFIX = 0x0080;
// Needed for the STN_ notifications. Without it a static stays silent and lets the mouse through
// to what lies beneath, so a label meant to be clickable must have this style.
constexpr DWORD SS_NOTIFY = 0x0100;
constexpr DWORD SS_CENTERIMAGE = 0x0200;
constexpr DWORD SS_RIGHTJUST = 0x0400;
constexpr DWORD SS_SUNKEN = 0x1000;
constexpr DWORD SS_ENDELLIPSIS = 0x4000;

constexpr UINT STM_SETICON = 0x0170;
constexpr UINT STM_GETICON = 0x0171;
// The general form of STM_SETICON: wParam names the kind of image and lParam is the handle,
// whereas STM_SETICON takes the icon directly in wParam.
constexpr UINT STM_SETIMAGE = 0x0172;
constexpr UINT STM_GETIMAGE = 0x0173;
constexpr WORD STN_CLICKED = 0;
constexpr WORD STN_DBLCLK = 1;
constexpr WORD STN_ENABLE = 2;
constexpr WORD STN_DISABLE = 3;

// ---- Edit ------------------------------------------------------------------
constexpr DWORD ES_LEFT = 0x0000;
// ES_LEFT is 0, ES_CENTER 1 and ES_RIGHT 2, so left alignment cannot be found with &; it is the
// case where both low bits are clear.
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_OEMCONVERT = 0x0400;
constexpr DWORD ES_READONLY = 0x0800;
// Lets the Enter key start a new line in a multiline edit inside a dialog. Without it the key goes
// to the dialog's default button.
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD ES_NUMBER = 0x2000;

constexpr UINT EM_GETSEL = 0x00B0;
// wParam is the start and lParam the end, as character positions with the end not included. The
// pair 0 and -1 selects the whole text; a start of -1 removes the selection.
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_GETRECT = 0x00B2;
constexpr UINT EM_SETRECT = 0x00B3;
constexpr UINT EM_SCROLL = 0x00B5;
constexpr UINT EM_LINESCROLL = 0x00B6;
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_LINEINDEX = 0x00BB;
constexpr UINT EM_LINELENGTH = 0x00C1;
constexpr UINT EM_REPLACESEL = 0x00C2;
// The buffer is both input and output: its first WORD must hold the buffer's size before the call.
// The copied line is not ended by a zero character, so the caller has to add one at the returned
// length.
constexpr UINT EM_GETLINE = 0x00C4;
// Limits what the user can enter, not what the program sets with WM_SETTEXT. A limit of 0 does not
// forbid input; it asks for the largest size the control allows.
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr UINT EM_CANUNDO = 0x00C6;
constexpr UINT EM_UNDO = 0x00C7;
constexpr UINT EM_LINEFROMCHAR = 0x00C9;
constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;
// wParam says which margins to change, and the two widths share lParam, the left one in the low
// word and the right one in the high word. A width whose EC_ bit is not set is ignored.
constexpr UINT EM_SETMARGINS = 0x00D3;
constexpr UINT EM_GETMARGINS = 0x00D4;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;
constexpr UINT EM_POSFROMCHAR = 0x00D6;
constexpr UINT EM_CHARFROMPOS = 0x00D7;
constexpr WPARAM EC_LEFTMARGIN = 0x0001;
constexpr WPARAM EC_RIGHTMARGIN = 0x0002;

// The edit codes start at 0x0100, apart from the small numbers that buttons and lists use. The
// button, list and combo codes overlap each other, so a parent has to look at the control id
// before the code.
constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD EN_UPDATE = 0x0400;
constexpr WORD EN_ERRSPACE = 0x0500;
constexpr WORD EN_MAXTEXT = 0x0501;
constexpr WORD EN_HSCROLL = 0x0601;
constexpr WORD EN_VSCROLL = 0x0602;

// ---- List box --------------------------------------------------------------
constexpr DWORD LBS_NOTIFY = 0x0001;
// These bits do not match the combo box's own: sorting is 0x0002 here but 0x0100 in CBS_SORT, and
// LBS_HASSTRINGS is 0x0040 against 0x0200. Code that builds a list for a combo box must translate
// them one at a time.
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_NOREDRAW = 0x0004;
constexpr DWORD LBS_MULTIPLESEL = 0x0008;
constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020;
// Decides what lParam means when items are added to an owner-drawn list: with this style it points
// to text that the list copies; without it the value itself is stored as item data. The two cases
// must not be mixed in one list.
constexpr DWORD LBS_HASSTRINGS = 0x0040;
constexpr DWORD LBS_USETABSTOPS = 0x0080;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
constexpr DWORD LBS_MULTICOLUMN = 0x0200;
constexpr DWORD LBS_WANTKEYBOARDINPUT = 0x0400;
constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
constexpr DWORD LBS_DISABLENOSCROLL = 0x1000;
constexpr DWORD LBS_NODATA = 0x2000;
constexpr DWORD LBS_NOSEL = 0x4000;
// Joins list box bits in the low word with window bits in the high word: 0x0001 | 0x0002 |
// 0x00200000 | 0x00800000 = 0x00A00003. It does not include WS_CHILD or WS_VISIBLE.
constexpr DWORD LBS_STANDARD = LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER;

// The result is the index where the string ended up. In a sorted list that need not be the end, so
// use the returned index for LB_SETITEMDATA rather than the count minus one.
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
// Takes the two ends of the range as full values in wParam and lParam, while LB_SELITEMRANGE packs
// them into the two words of lParam and so cannot reach an index above 65535.
constexpr UINT LB_SELITEMRANGEEX = 0x0183;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETSEL = 0x0185;
// An index of -1 clears the selection, and the result is then LB_ERR although nothing went wrong.
// The message is for single-selection lists; LB_SETSEL serves the others.
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETSEL = 0x0187;
constexpr UINT LB_GETCURSEL = 0x0188;
// Copies the text without being told the size of the buffer. Ask LB_GETTEXTLEN first and allow one
// more character for the closing zero.
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_SELECTSTRING = 0x018C;
constexpr UINT LB_GETTOPINDEX = 0x018E;
// wParam is the item before the first one searched, and the search wraps round at the end; -1
// searches from the top. It matches the beginning of an item, while LB_FINDSTRINGEXACT compares
// the whole string.
constexpr UINT LB_FINDSTRING = 0x018F;
constexpr UINT LB_GETSELCOUNT = 0x0190;
constexpr UINT LB_GETSELITEMS = 0x0191;
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_GETITEMRECT = 0x0198;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr UINT LB_SELITEMRANGE = 0x019B;
constexpr UINT LB_SETCARETINDEX = 0x019E;
constexpr UINT LB_GETCARETINDEX = 0x019F;
constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
constexpr UINT LB_INITSTORAGE = 0x01A8;
constexpr UINT LB_ITEMFROMPOINT = 0x01A9;
constexpr LRESULT LB_OKAY = 0;
// Shares the value -1 with legitimate item data. After LB_GETITEMDATA, -1 may mean a bad index or
// a stored -1, so data that can be -1 needs a separate check of the index.
constexpr LRESULT LB_ERR = -1;
constexpr LRESULT LB_ERRSPACE = -2;

// The cast cuts -2 down to 16 bits, 0xFFFE, which is what the high word of wParam can hold.
// Comparing that word with a plain -2 would never match. CBN_ERRSPACE is -1, hence 0xFFFF.
constexpr WORD LBN_ERRSPACE = static_cast<WORD>(-2);
constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_DBLCLK = 2;
constexpr WORD LBN_SELCANCEL = 3;
constexpr WORD LBN_SETFOCUS = 4;
constexpr WORD LBN_KILLFOCUS = 5;

// ---- Combo box -------------------------------------------------------------
constexpr DWORD CBS_SIMPLE = 0x0001;
// The kind is a number in the low two bits: CBS_DROPDOWNLIST is 3, the same as CBS_SIMPLE |
// CBS_DROPDOWN. Compare style & 3 with a kind; style & CBS_DROPDOWN is also true for a drop-down
// list, which has no edit child.
constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x0020;
constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
constexpr DWORD CBS_OEMCONVERT = 0x0080;
constexpr DWORD CBS_SORT = 0x0100;
constexpr DWORD CBS_HASSTRINGS = 0x0200;
constexpr DWORD CBS_NOINTEGRALHEIGHT = 0x0400;
constexpr DWORD CBS_DISABLENOSCROLL = 0x0800;
constexpr DWORD CBS_UPPERCASE = 0x2000;
constexpr DWORD CBS_LOWERCASE = 0x4000;

constexpr UINT CB_GETEDITSEL = 0x0140;
constexpr UINT CB_LIMITTEXT = 0x0141;
constexpr UINT CB_SETEDITSEL = 0x0142;
// The CB_ messages are not the LB_ ones shifted by a constant: adding is 0x0143 against 0x0180
// (0x3D apart), deleting 0x0144 against 0x0182 (0x3E apart). Passing a message on to the list
// needs a table or a switch.
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_FINDSTRING = 0x014C;
constexpr UINT CB_SELECTSTRING = 0x014D;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_GETDROPPEDCONTROLRECT = 0x0152;
// A wParam of -1 means the height of the selection field, while 0 and up mean items in the list.
// CB_GETITEMHEIGHT reads wParam the same way.
constexpr UINT CB_SETITEMHEIGHT = 0x0153;
constexpr UINT CB_GETITEMHEIGHT = 0x0154;
constexpr UINT CB_SETEXTENDEDUI = 0x0155;
constexpr UINT CB_GETEXTENDEDUI = 0x0156;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
constexpr UINT CB_GETTOPINDEX = 0x015B;
constexpr UINT CB_SETTOPINDEX = 0x015C;
constexpr UINT CB_GETDROPPEDWIDTH = 0x015F;
constexpr UINT CB_GETHORIZONTALEXTENT = 0x015D;
constexpr UINT CB_SETHORIZONTALEXTENT = 0x015E;
constexpr UINT CB_SETDROPPEDWIDTH = 0x0160;
constexpr UINT CB_INITSTORAGE = 0x0161;
constexpr LRESULT CB_OKAY = 0;
constexpr LRESULT CB_ERR = -1;
constexpr LRESULT CB_ERRSPACE = -2;

constexpr WORD CBN_ERRSPACE = static_cast<WORD>(-1);
// Numbers 1 and 2 agree with LBN_SELCHANGE and LBN_DBLCLK, but after that the lists part: 4 is
// CBN_KILLFOCUS here and LBN_SETFOCUS for a list box. A handler shared by both kinds of control
// would confuse the two.
constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD CBN_DBLCLK = 2;
constexpr WORD CBN_SETFOCUS = 3;
constexpr WORD CBN_KILLFOCUS = 4;
constexpr WORD CBN_EDITCHANGE = 5;
constexpr WORD CBN_EDITUPDATE = 6;
constexpr WORD CBN_DROPDOWN = 7;
constexpr WORD CBN_CLOSEUP = 8;
// Tells that the user accepted a choice, and CBN_SELENDCANCEL that it was dropped. CBN_CLOSEUP
// says merely that the list went away, so it cannot be used to tell the two outcomes apart.
constexpr WORD CBN_SELENDOK = 9;
constexpr WORD CBN_SELENDCANCEL = 10;
// The edit child of a drop-down combo box has this control id.
constexpr int kComboEditId = 1001;

// ---- Scroll bar control ----------------------------------------------------
constexpr DWORD SBS_HORZ = 0x0000;
constexpr DWORD SBS_VERT = 0x0001;
// The alignment bits have two names each, and SBS_VERT decides which one applies: SBS_HORZ |
// 0x0002 aligns to the top, SBS_VERT | 0x0002 to the left. The same goes for 0x0004 with bottom
// and right.
constexpr DWORD SBS_TOPALIGN = 0x0002;
constexpr DWORD SBS_LEFTALIGN = 0x0002;
constexpr DWORD SBS_BOTTOMALIGN = 0x0004;
constexpr DWORD SBS_RIGHTALIGN = 0x0004;
constexpr DWORD SBS_SIZEBOX = 0x0008;
constexpr DWORD SBS_SIZEGRIP = 0x0010;
constexpr UINT SBM_SETPOS = 0x00E0;
constexpr UINT SBM_GETPOS = 0x00E1;
constexpr UINT SBM_SETRANGE = 0x00E2;
constexpr UINT SBM_GETRANGE = 0x00E3;
constexpr UINT SBM_ENABLE_ARROWS = 0x00E4;
constexpr UINT SBM_SETRANGEREDRAW = 0x00E6;
// Carries range, page and position in one SCROLLINFO, whose mask says which of them to apply.
// SBM_SETPOS and SBM_SETRANGE set one part at a time and know nothing of the page size.
constexpr UINT SBM_SETSCROLLINFO = 0x00E9;
constexpr UINT SBM_GETSCROLLINFO = 0x00EA;

// ---- Progress bar ----------------------------------------------------------
constexpr DWORD PBS_SMOOTH = 0x01;
constexpr DWORD PBS_VERTICAL = 0x04;
// WM_USER + 1 is reused by each class for itself: here it sets a range, for a tooltip it is
// TTM_ACTIVATE, for a toolbar TB_ENABLEBUTTON. Sending one of these to the wrong window still does
// something, so check the handle's class first.
constexpr UINT PBM_SETRANGE = WM_USER + 1;
constexpr UINT PBM_SETPOS = WM_USER + 2;
constexpr UINT PBM_DELTAPOS = WM_USER + 3;
constexpr UINT PBM_SETSTEP = WM_USER + 4;
constexpr UINT PBM_STEPIT = WM_USER + 5;
// Takes the low end in wParam and the high end in lParam as full integers. PBM_SETRANGE packs both
// into lParam as 16-bit words, so a maximum of 100000 needs this form.
constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
constexpr UINT PBM_GETRANGE = WM_USER + 7;
constexpr UINT PBM_GETPOS = WM_USER + 8;
constexpr UINT PBM_SETBARCOLOR = WM_USER + 9;
constexpr UINT PBM_SETBKCOLOR = CCM_SETBKCOLOR;
// A colour made by RGB() has a zero top byte, so 0xFF000000 cannot be mistaken for one; black is
// 0x00000000. As a bar or background colour it asks for the system's own.
constexpr COLORREF CLR_DEFAULT = 0xFF000000;
// Receives both ends of the range from PBM_GETRANGE. The message's result has room for one of
// them, chosen by wParam, so a caller who wants the pair passes a pointer to this.
struct PBRANGE {
  int iLow = 0;
  int iHigh = 0;
};

// ---- Up-down ---------------------------------------------------------------
constexpr DWORD UDS_WRAP = 0x0001;
// Lets the control write the position into the buddy window as text. UDS_NOTHOUSANDS and the base
// set with UDM_SETBASE affect how that text looks.
constexpr DWORD UDS_SETBUDDYINT = 0x0002;
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
constexpr DWORD UDS_ALIGNLEFT = 0x0008;
constexpr DWORD UDS_AUTOBUDDY = 0x0010;
constexpr DWORD UDS_ARROWKEYS = 0x0020;
constexpr DWORD UDS_HORZ = 0x0040;
constexpr DWORD UDS_NOTHOUSANDS = 0x0080;
constexpr DWORD UDS_HOTTRACK = 0x0100;
// Packs the range with the upper end in the low word and the lower end in the high word, the
// opposite of PBM_SETRANGE. The upper end may be the smaller number, which makes the up arrow
// count downwards.
constexpr UINT UDM_SETRANGE = WM_USER + 101;
constexpr UINT UDM_GETRANGE = WM_USER + 102;
constexpr UINT UDM_SETPOS = WM_USER + 103;
constexpr UINT UDM_GETPOS = WM_USER + 104;
constexpr UINT UDM_SETBUDDY = WM_USER + 105;
constexpr UINT UDM_GETBUDDY = WM_USER + 106;
constexpr UINT UDM_SETACCEL = WM_USER + 107;
constexpr UINT UDM_GETACCEL = WM_USER + 108;
constexpr UINT UDM_SETBASE = WM_USER + 109;
constexpr UINT UDM_GETBASE = WM_USER + 110;
constexpr UINT UDM_SETRANGE32 = WM_USER + 111;
constexpr UINT UDM_GETRANGE32 = WM_USER + 112;
// The form for positions beyond 16 bits. A position of 40000 does not fit the signed word of
// UDM_SETPOS, which would read it as 40000 - 65536 = -25536.
constexpr UINT UDM_SETPOS32 = WM_USER + 113;
constexpr UINT UDM_GETPOS32 = WM_USER + 114;
constexpr int UD_MAXVAL = 0x7fff;
// -32767 and not -32768, so that the range is the same on both sides of zero and negating an end
// stays within 16 bits.
constexpr int UD_MINVAL = -UD_MAXVAL;
// Notification codes of the common controls are negative numbers kept in an unsigned type: 0U -
// 721 wraps to 4294966575. Wrapping is well defined for unsigned values, and further codes count
// down from there.
constexpr UINT UDN_FIRST = 0U - 721;
constexpr UINT UDN_DELTAPOS = UDN_FIRST - 1;
// One step of an acceleration table: after nSec seconds of holding the arrow, the position moves
// by nInc. The table is an array ordered by rising nSec, and its first entry normally has 0.
struct UDACCEL {
  UINT nSec = 0;
  UINT nInc = 0;
};
// Arrives before the change. iPos is the position so far and iDelta the proposed step; the parent
// may alter iDelta, or return non-zero to refuse the step.
struct NMUPDOWN {
  NMHDR hdr;
  int iPos = 0;
  int iDelta = 0;
};
using LPNMUPDOWN = NMUPDOWN*;

// ---- Tree view and tab control ---------------------------------------------
#define WC_TREEVIEW "SysTreeView32"
#define WC_TABCONTROL "SysTabControl32"

// Gives tree items a pointer type of their own, so passing a window handle where an item is
// expected does not compile. The value is opaque and must not be dereferenced by callers.
DECLARE_HANDLE(HTREEITEM);
// The four special items are small negative numbers turned into handles: on a 64-bit system
// TVI_ROOT becomes 0xFFFFFFFFFFFF0000 and TVI_FIRST ends in 0001. They are macros because a
// reinterpret_cast is not allowed in a constexpr value. Code must compare with them before
// following a handle.
#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFE)))
#define TVI_SORT (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFD)))

constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_EDITLABELS = 0x0008;
constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
constexpr DWORD TVS_NOTOOLTIPS = 0x0080;
// Checkboxes are shown through the state image, so the check is read from the TVIS_STATEIMAGEMASK
// bits: image 1 is unchecked and image 2 checked.
constexpr DWORD TVS_CHECKBOXES = 0x0100;
constexpr DWORD TVS_TRACKSELECT = 0x0200;
constexpr DWORD TVS_SINGLEEXPAND = 0x0400;
constexpr DWORD TVS_FULLROWSELECT = 0x1000;
constexpr DWORD TVS_NOSCROLL = 0x2000;
constexpr DWORD TVS_NONEVENHEIGHT = 0x4000;
constexpr DWORD TVS_NOHSCROLL = 0x8000;

constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_IMAGE = 0x0002;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_STATE = 0x0008;
constexpr UINT TVIF_HANDLE = 0x0010;
constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
constexpr UINT TVIF_CHILDREN = 0x0040;
// Set by the parent in its answer to TVN_GETDISPINFO to have the tree keep the supplied value, so
// that it need not ask again for that item.
constexpr UINT TVIF_DI_SETITEM = 0x1000;

constexpr UINT TVIS_FOCUSED = 0x0001;
constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_CUT = 0x0004;
constexpr UINT TVIS_DROPHILITED = 0x0008;
constexpr UINT TVIS_BOLD = 0x0010;
constexpr UINT TVIS_EXPANDED = 0x0020;
constexpr UINT TVIS_EXPANDEDONCE = 0x0040;
constexpr UINT TVIS_EXPANDPARTIAL = 0x0080;
constexpr UINT TVIS_OVERLAYMASK = 0x0F00;
// Holds a state image number in bits 12 to 15: image 2 is 2 << 12 = 0x2000, and 0 means no image,
// so the first usable one is 1. TVIS_USERMASK covers the same bits. The overlay image uses bits 8
// to 11 in the same way.
constexpr UINT TVIS_STATEIMAGEMASK = 0xF000;
constexpr UINT TVIS_USERMASK = 0xF000;
constexpr int I_CHILDRENCALLBACK = -1;

// One structure for reading and writing items. mask names the members that count; the others are
// ignored, so a member filled in without its TVIF_ bit has no effect.
struct TVITEM {
  UINT mask = 0;
  HTREEITEM hItem = nullptr;
  UINT state = 0;
  // Says which bits of state are meant. With state = TVIS_BOLD and stateMask = TVIS_BOLD |
  // TVIS_CUT, bold is turned on and cut turned off, while the expanded and selected bits stay as
  // they are.
  UINT stateMask = 0;
  LPSTR pszText = nullptr;  // text, or LPSTR_TEXTCALLBACK: the parent gives it (TVN_GETDISPINFO)
  // The size of the caller's buffer at pszText, needed when text is read. When an item is set, the
  // text ends at its zero character and this is not used.
  int cchTextMax = 0;
  int iImage = 0;
  int iSelectedImage = 0;
  int cChildren = 0;  // 0, 1, or I_CHILDRENCALLBACK
  LPARAM lParam = 0;
};
using LPTVITEM = TVITEM*;
// The place is given by two handles that must fit together: a sibling in hInsertAfter has to be a
// child of hParent.
struct TVINSERTSTRUCT {
  HTREEITEM hParent = nullptr;       // TVI_ROOT (or null) for a root item
  HTREEITEM hInsertAfter = nullptr;  // TVI_FIRST, TVI_LAST, TVI_SORT or a sibling
  TVITEM item;
};
using LPTVINSERTSTRUCT = TVINSERTSTRUCT*;

constexpr UINT TVM_FIRST = 0x1100;
// The offsets have gaps, from + 2 to + 4 for example, so they are written out. Replacing them with
// a counting enum would shift the later messages to wrong numbers.
constexpr UINT TVM_INSERTITEM = TVM_FIRST + 0;
constexpr UINT TVM_DELETEITEM = TVM_FIRST + 1;
constexpr UINT TVM_EXPAND = TVM_FIRST + 2;
constexpr UINT TVM_GETITEMRECT = TVM_FIRST + 4;
constexpr UINT TVM_GETCOUNT = TVM_FIRST + 5;
constexpr UINT TVM_GETINDENT = TVM_FIRST + 6;
constexpr UINT TVM_SETINDENT = TVM_FIRST + 7;
constexpr UINT TVM_GETIMAGELIST = TVM_FIRST + 8;
constexpr UINT TVM_SETIMAGELIST = TVM_FIRST + 9;
constexpr UINT TVM_GETNEXTITEM = TVM_FIRST + 10;
// wParam is a TVGN_ value that says what to do with the item: TVGN_CARET selects it,
// TVGN_DROPHILITE marks it as a drop target, TVGN_FIRSTVISIBLE scrolls to it. A null item with
// TVGN_CARET removes the selection.
constexpr UINT TVM_SELECTITEM = TVM_FIRST + 11;
constexpr UINT TVM_GETITEM = TVM_FIRST + 12;
constexpr UINT TVM_SETITEM = TVM_FIRST + 13;
constexpr UINT TVM_EDITLABEL = TVM_FIRST + 14;
constexpr UINT TVM_GETEDITCONTROL = TVM_FIRST + 15;
constexpr UINT TVM_GETVISIBLECOUNT = TVM_FIRST + 16;
constexpr UINT TVM_HITTEST = TVM_FIRST + 17;
constexpr UINT TVM_SORTCHILDREN = TVM_FIRST + 19;
constexpr UINT TVM_ENSUREVISIBLE = TVM_FIRST + 20;
constexpr UINT TVM_SORTCHILDRENCB = TVM_FIRST + 21;
constexpr UINT TVM_ENDEDITLABELNOW = TVM_FIRST + 22;
constexpr UINT TVM_GETISEARCHSTRING = TVM_FIRST + 23;
constexpr UINT TVM_SETTOOLTIPS = TVM_FIRST + 24;
constexpr UINT TVM_GETTOOLTIPS = TVM_FIRST + 25;
constexpr UINT TVM_SETITEMHEIGHT = TVM_FIRST + 27;
constexpr UINT TVM_GETITEMHEIGHT = TVM_FIRST + 28;
constexpr UINT TVM_SETBKCOLOR = TVM_FIRST + 29;
constexpr UINT TVM_SETTEXTCOLOR = TVM_FIRST + 30;
constexpr UINT TVM_GETBKCOLOR = TVM_FIRST + 31;
constexpr UINT TVM_GETTEXTCOLOR = TVM_FIRST + 32;
constexpr UINT TVM_GETITEMSTATE = TVM_FIRST + 39;
constexpr UINT TVM_SETLINECOLOR = TVM_FIRST + 40;
constexpr UINT TVM_GETLINECOLOR = TVM_FIRST + 41;

constexpr WPARAM TVE_COLLAPSE = 0x0001;
constexpr WPARAM TVE_EXPAND = 0x0002;
// Equals TVE_COLLAPSE | TVE_EXPAND, so compare the low bits as a number instead of testing one
// bit.
constexpr WPARAM TVE_TOGGLE = 0x0003;
// A modifier for TVE_COLLAPSE, given as 0x8000 | 0x0001 = 0x8001. It also removes the child items,
// so handles to them are no longer valid afterwards.
constexpr WPARAM TVE_COLLAPSERESET = 0x8000;
constexpr WPARAM TVSIL_NORMAL = 0;
constexpr WPARAM TVSIL_STATE = 2;

constexpr WPARAM TVGN_ROOT = 0x0000;
constexpr WPARAM TVGN_NEXT = 0x0001;
constexpr WPARAM TVGN_PREVIOUS = 0x0002;
constexpr WPARAM TVGN_PARENT = 0x0003;
constexpr WPARAM TVGN_CHILD = 0x0004;
constexpr WPARAM TVGN_FIRSTVISIBLE = 0x0005;
constexpr WPARAM TVGN_NEXTVISIBLE = 0x0006;
constexpr WPARAM TVGN_PREVIOUSVISIBLE = 0x0007;
constexpr WPARAM TVGN_DROPHILITE = 0x0008;
// The caret item is the selected one, whether or not the tree has the focus. Asked with
// TVM_GETNEXTITEM, this value ignores the item passed in lParam.
constexpr WPARAM TVGN_CARET = 0x0009;
constexpr WPARAM TVGN_LASTVISIBLE = 0x000A;

// How a selection change came about (NMTREEVIEW::action).
constexpr UINT TVC_UNKNOWN = 0x0000;
constexpr UINT TVC_BYMOUSE = 0x0001;
constexpr UINT TVC_BYKEYBOARD = 0x0002;

constexpr UINT TVHT_NOWHERE = 0x0001;
constexpr UINT TVHT_ONITEMICON = 0x0002;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEMINDENT = 0x0008;
constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
constexpr UINT TVHT_ONITEMSTATEICON = 0x0040;
// Icon, label and state image: 0x0002 | 0x0004 | 0x0040 = 0x0046. The expand button, the indent
// and the space to the right are left out, so a click there has an item but fails this test.
constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;
constexpr UINT TVHT_ABOVE = 0x0100;
constexpr UINT TVHT_BELOW = 0x0200;
constexpr UINT TVHT_TORIGHT = 0x0400;
constexpr UINT TVHT_TOLEFT = 0x0800;
// The caller sets pt in the tree's client coordinates; flags and hItem are the result. A mouse
// position from a screen-based message has to be converted first.
struct TVHITTESTINFO {
  POINT pt;
  UINT flags = 0;
  HTREEITEM hItem = nullptr;
};
using LPTVHITTESTINFO = TVHITTESTINFO*;

using PFNTVCOMPARE = int (*)(LPARAM item1, LPARAM item2, LPARAM sortParam);
// Sorts the children directly under hParent. The callback gets the items' lParam values and not
// their handles, so each child needs an lParam that identifies it; this lParam is handed on
// unchanged as sortParam.
struct TVSORTCB {
  HTREEITEM hParent = nullptr;
  PFNTVCOMPARE lpfnCompare = nullptr;
  LPARAM lParam = 0;
};
using LPTVSORTCB = TVSORTCB*;

constexpr UINT TVN_FIRST = 0U - 400;
// Sent before the selection moves, and a non-zero answer stops it. TVN_SELCHANGED (0U - 402 =
// 4294966894) comes after the fact, and its result changes nothing. The expanding and expanded
// pair works likewise.
constexpr UINT TVN_SELCHANGING = TVN_FIRST - 1;
constexpr UINT TVN_SELCHANGED = TVN_FIRST - 2;
constexpr UINT TVN_GETDISPINFO = TVN_FIRST - 3;
constexpr UINT TVN_SETDISPINFO = TVN_FIRST - 4;
constexpr UINT TVN_ITEMEXPANDING = TVN_FIRST - 5;
constexpr UINT TVN_ITEMEXPANDED = TVN_FIRST - 6;
constexpr UINT TVN_BEGINDRAG = TVN_FIRST - 7;
constexpr UINT TVN_BEGINRDRAG = TVN_FIRST - 8;
constexpr UINT TVN_DELETEITEM = TVN_FIRST - 9;
constexpr UINT TVN_BEGINLABELEDIT = TVN_FIRST - 10;
constexpr UINT TVN_ENDLABELEDIT = TVN_FIRST - 11;
constexpr UINT TVN_KEYDOWN = TVN_FIRST - 12;

// hdr comes first because WM_NOTIFY delivers a pointer to NMHDR; the handler reads its code and
// then casts to this type. Which item members are filled depends on the code: a selection change
// uses both, a deletion itemOld, an expansion itemNew.
struct NMTREEVIEW {
  NMHDR hdr;
  UINT action = 0;  // TVC_ for selection changes, TVE_ for expansion
  TVITEM itemOld;
  TVITEM itemNew;
  POINT ptDrag;
};
using LPNMTREEVIEW = NMTREEVIEW*;
// For TVN_GETDISPINFO the parent fills in the members that item.mask asks for. For
// TVN_ENDLABELEDIT the item brings the new text, and a null pszText means that editing was
// cancelled.
struct NMTVDISPINFO {
  NMHDR hdr;
  TVITEM item;
};
using LPNMTVDISPINFO = NMTVDISPINFO*;
using TV_DISPINFO = NMTVDISPINFO;
struct NMTVKEYDOWN {
  NMHDR hdr;
  WORD wVKey = 0;
  UINT flags = 0;
};
using LPNMTVKEYDOWN = NMTVKEYDOWN*;

constexpr DWORD TCS_SCROLLOPPOSITE = 0x0001;
// Shares 0x0002 with TCS_RIGHT; TCS_VERTICAL decides whether the bit means the bottom or the right
// side.
constexpr DWORD TCS_BOTTOM = 0x0002;
constexpr DWORD TCS_RIGHT = 0x0002;
constexpr DWORD TCS_MULTISELECT = 0x0004;
constexpr DWORD TCS_FLATBUTTONS = 0x0008;
constexpr DWORD TCS_FORCEICONLEFT = 0x0010;
constexpr DWORD TCS_FORCELABELLEFT = 0x0020;
constexpr DWORD TCS_HOTTRACK = 0x0040;
constexpr DWORD TCS_VERTICAL = 0x0080;
// Zero, like TCS_SINGLELINE and TCS_RIGHTJUSTIFY: these name the default and cannot be found with
// &. Test instead that TCS_BUTTONS, TCS_MULTILINE or TCS_RAGGEDRIGHT is clear.
constexpr DWORD TCS_TABS = 0x0000;
constexpr DWORD TCS_BUTTONS = 0x0100;
constexpr DWORD TCS_SINGLELINE = 0x0000;
constexpr DWORD TCS_MULTILINE = 0x0200;
constexpr DWORD TCS_RIGHTJUSTIFY = 0x0000;
constexpr DWORD TCS_FIXEDWIDTH = 0x0400;
constexpr DWORD TCS_RAGGEDRIGHT = 0x0800;
constexpr DWORD TCS_FOCUSONBUTTONDOWN = 0x1000;
constexpr DWORD TCS_OWNERDRAWFIXED = 0x2000;
constexpr DWORD TCS_TOOLTIPS = 0x4000;
constexpr DWORD TCS_FOCUSNEVER = 0x8000;

constexpr UINT TCM_FIRST = 0x1300;
constexpr UINT TCM_GETIMAGELIST = TCM_FIRST + 2;
constexpr UINT TCM_SETIMAGELIST = TCM_FIRST + 3;
constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
constexpr UINT TCM_GETITEM = TCM_FIRST + 5;
constexpr UINT TCM_SETITEM = TCM_FIRST + 6;
constexpr UINT TCM_INSERTITEM = TCM_FIRST + 7;
constexpr UINT TCM_DELETEITEM = TCM_FIRST + 8;
constexpr UINT TCM_DELETEALLITEMS = TCM_FIRST + 9;
constexpr UINT TCM_GETITEMRECT = TCM_FIRST + 10;
constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;
constexpr UINT TCM_HITTEST = TCM_FIRST + 13;
// Converts between the control's outer rectangle and the area left for the page. wParam FALSE goes
// from outer to page area, and TRUE goes from the wanted page area to the outer size.
constexpr UINT TCM_ADJUSTRECT = TCM_FIRST + 40;
constexpr UINT TCM_SETITEMSIZE = TCM_FIRST + 41;
constexpr UINT TCM_REMOVEIMAGE = TCM_FIRST + 42;
constexpr UINT TCM_SETPADDING = TCM_FIRST + 43;
constexpr UINT TCM_GETROWCOUNT = TCM_FIRST + 44;
constexpr UINT TCM_GETTOOLTIPS = TCM_FIRST + 45;
constexpr UINT TCM_SETTOOLTIPS = TCM_FIRST + 46;
constexpr UINT TCM_GETCURFOCUS = TCM_FIRST + 47;
constexpr UINT TCM_SETCURFOCUS = TCM_FIRST + 48;
constexpr UINT TCM_SETMINTABWIDTH = TCM_FIRST + 49;
constexpr UINT TCM_DESELECTALL = TCM_FIRST + 50;

constexpr UINT TCIF_TEXT = 0x0001;
constexpr UINT TCIF_IMAGE = 0x0002;
constexpr UINT TCIF_RTLREADING = 0x0004;
// The tab item flags differ from the tree's: 0x0008 is the parameter here but TVIF_STATE there,
// and TVIF_PARAM is 0x0004. Using the wrong prefix compiles without complaint.
constexpr UINT TCIF_PARAM = 0x0008;
constexpr UINT TCIF_STATE = 0x0010;
constexpr DWORD TCIS_BUTTONPRESSED = 0x0001;
constexpr DWORD TCIS_HIGHLIGHTED = 0x0002;
struct TCITEM {
  UINT mask = 0;
  DWORD dwState = 0;
  DWORD dwStateMask = 0;
  LPSTR pszText = nullptr;
  int cchTextMax = 0;
  // Starts at -1, meaning no image, unlike TVITEM, where 0 names the first image. Either is read
  // only when the mask has the image bit.
  int iImage = -1;
  LPARAM lParam = 0;
};
using LPTCITEM = TCITEM*;
constexpr UINT TCHT_NOWHERE = 0x0001;
constexpr UINT TCHT_ONITEMICON = 0x0002;
constexpr UINT TCHT_ONITEMLABEL = 0x0004;
constexpr UINT TCHT_ONITEM = TCHT_ONITEMICON | TCHT_ONITEMLABEL;
// Carries no item member: the index of the tab is the result of TCM_HITTEST itself, with -1 when
// the point hits none.
struct TCHITTESTINFO {
  POINT pt;
  UINT flags = 0;
};
using LPTCHITTESTINFO = TCHITTESTINFO*;

constexpr UINT TCN_FIRST = 0U - 550;
constexpr UINT TCN_KEYDOWN = TCN_FIRST - 0;
constexpr UINT TCN_SELCHANGE = TCN_FIRST - 1;
// Sent while the old tab is still current, so the parent can save or check its page and return
// TRUE to stay there. TCN_SELCHANGE follows once the new tab is current.
constexpr UINT TCN_SELCHANGING = TCN_FIRST - 2;
struct NMTCKEYDOWN {
  NMHDR hdr;
  WORD wVKey = 0;
  UINT flags = 0;
};

// ---- Tooltip ---------------------------------------------------------------
constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;
constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_CENTERTIP = 0x0002;
constexpr UINT TTF_RTLREADING = 0x0004;
// Lets the tooltip watch the tool window's mouse messages itself. Without it the owner must pass
// them on with TTM_RELAYEVENT, or the tip will not appear.
constexpr UINT TTF_SUBCLASS = 0x0010;
constexpr UINT TTF_TRACK = 0x0020;
constexpr UINT TTF_ABSOLUTE = 0x0080;
constexpr UINT TTF_TRANSPARENT = 0x0100;
constexpr UINT TTF_DI_SETITEM = 0x8000;
constexpr WPARAM TTDT_AUTOMATIC = 0;
constexpr WPARAM TTDT_RESHOW = 1;
constexpr WPARAM TTDT_AUTOPOP = 2;
constexpr WPARAM TTDT_INITIAL = 3;
constexpr UINT TTM_ACTIVATE = WM_USER + 1;
constexpr UINT TTM_SETDELAYTIME = WM_USER + 3;
// Takes a TOOLINFO. The pair hwnd and uId identifies a tool, so later messages such as TTM_DELTOOL
// must give the same pair as was used here.
constexpr UINT TTM_ADDTOOL = WM_USER + 4;
constexpr UINT TTM_DELTOOL = WM_USER + 5;
constexpr UINT TTM_NEWTOOLRECT = WM_USER + 6;
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;
constexpr UINT TTM_GETTOOLINFO = WM_USER + 8;
constexpr UINT TTM_SETTOOLINFO = WM_USER + 9;
constexpr UINT TTM_HITTEST = WM_USER + 10;
constexpr UINT TTM_GETTEXT = WM_USER + 11;
constexpr UINT TTM_UPDATETIPTEXT = WM_USER + 12;
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
constexpr UINT TTM_ENUMTOOLS = WM_USER + 14;
constexpr UINT TTM_GETCURRENTTOOL = WM_USER + 15;
constexpr UINT TTM_WINDOWFROMPOINT = WM_USER + 16;
constexpr UINT TTM_TRACKACTIVATE = WM_USER + 17;
constexpr UINT TTM_TRACKPOSITION = WM_USER + 18;
constexpr UINT TTM_SETTIPBKCOLOR = WM_USER + 19;
constexpr UINT TTM_SETTIPTEXTCOLOR = WM_USER + 20;
constexpr UINT TTM_GETDELAYTIME = WM_USER + 21;
constexpr UINT TTM_GETTIPBKCOLOR = WM_USER + 22;
constexpr UINT TTM_GETTIPTEXTCOLOR = WM_USER + 23;
constexpr UINT TTM_SETMAXTIPWIDTH = WM_USER + 24;
constexpr UINT TTM_GETMAXTIPWIDTH = WM_USER + 25;
constexpr UINT TTM_POP = WM_USER + 28;
constexpr UINT TTM_UPDATE = WM_USER + 29;
constexpr UINT TTN_FIRST = 0U - 520;
constexpr UINT TTN_GETDISPINFO = TTN_FIRST - 0;
constexpr UINT TTN_NEEDTEXT = TTN_GETDISPINFO;
constexpr UINT TTN_SHOW = TTN_FIRST - 1;
constexpr UINT TTN_POP = TTN_FIRST - 2;
// An address with all bits set, which is no real string. It must be compared for before the
// pointer is read or copied. It is shared: TVITEM uses it too.
#define LPSTR_TEXTCALLBACK (reinterpret_cast<LPSTR>(static_cast<LONG_PTR>(-1)))

struct TOOLINFO {
  // Filled in with the size of this definition, so a caller who declares a variable has it right;
  // clearing the structure with memset would lose it.
  UINT cbSize = sizeof(TOOLINFO);
  UINT uFlags = 0;
  HWND hwnd = nullptr;  // the window that holds the tool and gets its notifications
  UINT_PTR uId = 0;     // an id, or the tool's window with TTF_IDISHWND
  RECT rect;            // client coordinates of hwnd, unless TTF_IDISHWND
  HINSTANCE hinst = nullptr;
  LPSTR lpszText = nullptr;  // text, LPSTR_TEXTCALLBACK, or MAKEINTRESOURCE of a string id
  LPARAM lParam = 0;
};
using LPTOOLINFO = TOOLINFO*;
// The parent may answer by copying into szText, by pointing lpszText to text of its own, or by
// giving a string resource with hinst. Its own text must live on after the handler returns, so a
// local array will not do.
struct NMTTDISPINFO {
  NMHDR hdr;
  LPSTR lpszText = nullptr;
  // Room for 79 characters and the closing zero. Longer text has to go through lpszText.
  char szText[80] = {};
  HINSTANCE hinst = nullptr;
  UINT uFlags = 0;
  LPARAM lParam = 0;
};
using LPNMTTDISPINFO = NMTTDISPINFO*;
using TOOLTIPTEXT = NMTTDISPINFO;
struct TTHITTESTINFO {
  HWND hwnd = nullptr;
  POINT pt;
  TOOLINFO ti;
};

// ---- Toolbar ---------------------------------------------------------------
// A row (or rows) of buttons with images from an image list and optional
// strings; RegisterStandardControls() registers it too.
#define TOOLBARCLASSNAME "ToolbarWindow32"

constexpr DWORD CCS_TOP = 0x0001;
constexpr DWORD CCS_NOMOVEY = 0x0002;
// Equals CCS_TOP | CCS_NOMOVEY, so the low two bits form one number. Testing style & CCS_TOP is
// also true for a bar at the bottom.
constexpr DWORD CCS_BOTTOM = 0x0003;
constexpr DWORD CCS_NORESIZE = 0x0004;
constexpr DWORD CCS_NOPARENTALIGN = 0x0008;
constexpr DWORD CCS_ADJUSTABLE = 0x0020;
constexpr DWORD CCS_NODIVIDER = 0x0040;
constexpr DWORD CCS_VERT = 0x0080;

// Button styles (TBBUTTON::fsStyle).
constexpr BYTE TBSTYLE_BUTTON = 0x00;
constexpr BYTE TBSTYLE_SEP = 0x01;
constexpr BYTE TBSTYLE_CHECK = 0x02;
constexpr BYTE TBSTYLE_GROUP = 0x04;
// Both bits are needed for radio behaviour: the check bit makes the button stay down, and the
// group bit releases its neighbours in the same group.
constexpr BYTE TBSTYLE_CHECKGROUP = TBSTYLE_GROUP | TBSTYLE_CHECK;
constexpr BYTE TBSTYLE_DROPDOWN = 0x08;
constexpr BYTE TBSTYLE_AUTOSIZE = 0x10;
constexpr BYTE TBSTYLE_NOPREFIX = 0x20;
constexpr BYTE BTNS_BUTTON = TBSTYLE_BUTTON;
constexpr BYTE BTNS_SEP = TBSTYLE_SEP;
constexpr BYTE BTNS_CHECK = TBSTYLE_CHECK;
constexpr BYTE BTNS_GROUP = TBSTYLE_GROUP;
constexpr BYTE BTNS_CHECKGROUP = TBSTYLE_CHECKGROUP;
constexpr BYTE BTNS_DROPDOWN = TBSTYLE_DROPDOWN;
constexpr BYTE BTNS_AUTOSIZE = TBSTYLE_AUTOSIZE;
constexpr BYTE BTNS_NOPREFIX = TBSTYLE_NOPREFIX;
// Window styles.
constexpr DWORD TBSTYLE_TOOLTIPS = 0x0100;
// Window styles share the TBSTYLE_ prefix with button styles but begin at 0x0100, above the byte
// that fsStyle can hold. The low byte of the window style belongs to the CCS_ values, so
// TBSTYLE_SEP there would mean CCS_TOP.
constexpr DWORD TBSTYLE_WRAPABLE = 0x0200;
constexpr DWORD TBSTYLE_ALTDRAG = 0x0400;
constexpr DWORD TBSTYLE_FLAT = 0x0800;
constexpr DWORD TBSTYLE_LIST = 0x1000;
constexpr DWORD TBSTYLE_CUSTOMERASE = 0x2000;
constexpr DWORD TBSTYLE_TRANSPARENT = 0x8000;
// Extended styles have their own numbering and are set with TB_SETEXTENDEDSTYLE. Put into the
// window style, 0x0001 would be read as CCS_TOP.
constexpr DWORD TBSTYLE_EX_DRAWDDARROWS = 0x0001;
constexpr DWORD TBSTYLE_EX_MIXEDBUTTONS = 0x0008;
constexpr DWORD TBSTYLE_EX_HIDECLIPPEDBUTTONS = 0x0010;

// Button states (TBBUTTON::fsState).
constexpr BYTE TBSTATE_CHECKED = 0x01;
constexpr BYTE TBSTATE_PRESSED = 0x02;
// Being usable is a bit that must be set, not a default. A state of TBSTATE_CHECKED alone (0x01)
// describes a button that is down and disabled; 0x05 is down and enabled.
constexpr BYTE TBSTATE_ENABLED = 0x04;
constexpr BYTE TBSTATE_HIDDEN = 0x08;
constexpr BYTE TBSTATE_INDETERMINATE = 0x10;
constexpr BYTE TBSTATE_WRAP = 0x20;
constexpr BYTE TBSTATE_ELLIPSES = 0x40;
constexpr BYTE TBSTATE_MARKED = 0x80;

constexpr int I_IMAGENONE = -2;

// Buttons are passed as an array of these. fsState starts at 0, so TBSTATE_ENABLED has to be set
// by the caller for a button that should work.
struct TBBUTTON {
  int iBitmap = 0;  // image index; for a separator its width (0: the usual width)
  int idCommand = 0;
  BYTE fsState = 0;
  BYTE fsStyle = 0;
  // Fills the gap after the two bytes: 4 + 4 + 1 + 1 + 6 = 16, which puts dwData on an 8-byte
  // boundary in a 64-bit build.
  BYTE bReserved[6] = {};
  DWORD_PTR dwData = 0;
  INT_PTR iString = -1;  // index of a string added with TB_ADDSTRING, or a pointer to the text
};
using LPTBBUTTON = TBBUTTON*;
using LPCTBBUTTON = const TBBUTTON*;
struct TBADDBITMAP {
  HINSTANCE hInst = nullptr;  // null: nID is an HBITMAP
  UINT_PTR nID = 0;           // bitmap resource id, or the bitmap
};
constexpr UINT TBIF_IMAGE = 0x00000001;
constexpr UINT TBIF_TEXT = 0x00000002;
constexpr UINT TBIF_STATE = 0x00000004;
constexpr UINT TBIF_STYLE = 0x00000008;
constexpr UINT TBIF_LPARAM = 0x00000010;
constexpr UINT TBIF_COMMAND = 0x00000020;
constexpr UINT TBIF_SIZE = 0x00000040;
// Changes what wParam means in the button info messages, from a command id to an index. As the top
// bit of 32 it needs the unsigned type.
constexpr UINT TBIF_BYINDEX = 0x80000000;
// Changes or reads parts of one button. dwMask names the members that count, so the image can be
// replaced without knowing the state, text or width.
struct TBBUTTONINFO {
  UINT cbSize = sizeof(TBBUTTONINFO);
  DWORD dwMask = 0;
  int idCommand = 0;
  int iImage = 0;
  BYTE fsState = 0;
  BYTE fsStyle = 0;
  WORD cx = 0;
  DWORD_PTR lParam = 0;
  LPSTR pszText = nullptr;
  int cchText = 0;
};
using LPTBBUTTONINFO = TBBUTTONINFO*;

// The messages that set or test a button's state take its command id in wParam, whereas
// TB_GETBUTTON, TB_DELETEBUTTON and TB_GETITEMRECT take an index. TB_COMMANDTOINDEX turns the
// first into the second, and indices shift when a button is inserted or deleted.
constexpr UINT TB_ENABLEBUTTON = WM_USER + 1;
constexpr UINT TB_CHECKBUTTON = WM_USER + 2;
constexpr UINT TB_PRESSBUTTON = WM_USER + 3;
constexpr UINT TB_HIDEBUTTON = WM_USER + 4;
constexpr UINT TB_INDETERMINATE = WM_USER + 5;
constexpr UINT TB_ISBUTTONENABLED = WM_USER + 9;
constexpr UINT TB_ISBUTTONCHECKED = WM_USER + 10;
constexpr UINT TB_ISBUTTONPRESSED = WM_USER + 11;
constexpr UINT TB_ISBUTTONHIDDEN = WM_USER + 12;
constexpr UINT TB_ISBUTTONINDETERMINATE = WM_USER + 13;
constexpr UINT TB_SETSTATE = WM_USER + 17;
constexpr UINT TB_GETSTATE = WM_USER + 18;
constexpr UINT TB_ADDBITMAP = WM_USER + 19;
constexpr UINT TB_ADDBUTTONS = WM_USER + 20;
constexpr UINT TB_INSERTBUTTON = WM_USER + 21;
constexpr UINT TB_DELETEBUTTON = WM_USER + 22;
constexpr UINT TB_GETBUTTON = WM_USER + 23;
constexpr UINT TB_BUTTONCOUNT = WM_USER + 24;
constexpr UINT TB_COMMANDTOINDEX = WM_USER + 25;
constexpr UINT TB_ADDSTRING = WM_USER + 28;
constexpr UINT TB_GETITEMRECT = WM_USER + 29;
// Tells the toolbar the size of the caller's TBBUTTON. It belongs before buttons are added, since
// the size is what the array is stepped through by.
constexpr UINT TB_BUTTONSTRUCTSIZE = WM_USER + 30;
constexpr UINT TB_SETBUTTONSIZE = WM_USER + 31;
constexpr UINT TB_SETBITMAPSIZE = WM_USER + 32;
constexpr UINT TB_AUTOSIZE = WM_USER + 33;
constexpr UINT TB_GETTOOLTIPS = WM_USER + 35;
constexpr UINT TB_SETTOOLTIPS = WM_USER + 36;
constexpr UINT TB_SETROWS = WM_USER + 39;
constexpr UINT TB_GETROWS = WM_USER + 40;
constexpr UINT TB_SETIMAGELIST = WM_USER + 48;
constexpr UINT TB_GETIMAGELIST = WM_USER + 49;
// The same answer as TB_GETITEMRECT, but the button is named by its command id, so no index has to
// be looked up first.
constexpr UINT TB_GETRECT = WM_USER + 51;
constexpr UINT TB_GETBUTTONSIZE = WM_USER + 58;
constexpr UINT TB_SETMAXTEXTROWS = WM_USER + 60;
constexpr UINT TB_GETTEXTROWS = WM_USER + 61;
constexpr UINT TB_GETBUTTONINFO = WM_USER + 65;
constexpr UINT TB_SETBUTTONINFO = WM_USER + 66;
constexpr UINT TB_HITTEST = WM_USER + 69;
constexpr UINT TB_GETHOTITEM = WM_USER + 71;
constexpr UINT TB_SETHOTITEM = WM_USER + 72;
constexpr UINT TB_SETEXTENDEDSTYLE = WM_USER + 84;
constexpr UINT TB_GETEXTENDEDSTYLE = WM_USER + 85;

// Toolbar: the parent that hears it, its style, padding, text flags, bitmap
// replacement and button widths (what the toolkit's toolbar asks of it).
constexpr UINT TB_SETPARENT = WM_USER + 37;
constexpr UINT TB_GETBITMAP = WM_USER + 44;
constexpr UINT TB_REPLACEBITMAP = WM_USER + 46;
constexpr UINT TB_SETHOTIMAGELIST = WM_USER + 52;
constexpr UINT TB_GETHOTIMAGELIST = WM_USER + 53;
constexpr UINT TB_SETDISABLEDIMAGELIST = WM_USER + 54;
constexpr UINT TB_GETDISABLEDIMAGELIST = WM_USER + 55;
constexpr UINT TB_SETSTYLE = WM_USER + 56;
constexpr UINT TB_GETSTYLE = WM_USER + 57;
constexpr UINT TB_SETBUTTONWIDTH = WM_USER + 59;
constexpr UINT TB_SETDRAWTEXTFLAGS = WM_USER + 70;
constexpr UINT TB_GETPADDING = WM_USER + 86;
constexpr UINT TB_SETPADDING = WM_USER + 87;
// Names an old and a new bitmap, each by module and resource id or by handle. A null module
// switches its id member to a handle, and this is decided separately for the two sides.
struct TBREPLACEBITMAP {
  HINSTANCE hInstOld = nullptr;
  UINT_PTR nIDOld = 0;  // with hInstOld null: the old HBITMAP
  HINSTANCE hInstNew = nullptr;
  UINT_PTR nIDNew = 0;  // with hInstNew null: the new HBITMAP
  int nButtons = 0;     // images in the new bitmap
};
using LPTBREPLACEBITMAP = TBREPLACEBITMAP*;

constexpr UINT TBN_FIRST = 0U - 700;
// 0U - 710, sent when the arrow of a drop-down button is pressed. The parent shows its menu while
// handling it and answers with a TBDDRET_ value, which says whether the press still counts as a
// normal click.
constexpr UINT TBN_DROPDOWN = TBN_FIRST - 10;
constexpr UINT TBN_HOTITEMCHANGE = TBN_FIRST - 13;
constexpr LRESULT TBDDRET_DEFAULT = 0;
constexpr LRESULT TBDDRET_NODEFAULT = 1;
constexpr LRESULT TBDDRET_TREATPRESSED = 2;
constexpr DWORD HICF_OTHER = 0x00000000;
constexpr DWORD HICF_MOUSE = 0x00000001;
constexpr DWORD HICF_ARROWKEYS = 0x00000002;
constexpr DWORD HICF_ACCELERATOR = 0x00000004;
// The low values tell what caused the change; this bit and HICF_LEAVING tell which id is valid. On
// entering there was no hot button, so idOld means nothing; on leaving, the same holds for idNew.
constexpr DWORD HICF_ENTERING = 0x00000010;
constexpr DWORD HICF_LEAVING = 0x00000020;

struct NMTOOLBAR {
  NMHDR hdr;
  int iItem = 0;  // the button's command
  TBBUTTON tbButton;
  int cchText = 0;
  LPSTR pszText = nullptr;
  RECT rcButton;
};
using LPNMTOOLBAR = NMTOOLBAR*;
// Sent before the hot button changes; a non-zero result keeps the old one. Read dwFlags first,
// because it decides which of the two ids can be used.
struct NMTBHOTITEM {
  NMHDR hdr;
  int idOld = 0;
  int idNew = 0;
  DWORD dwFlags = 0;
};
using LPNMTBHOTITEM = NMTBHOTITEM*;
// NM_CLICK from a toolbar: the button's command and data, and the point.
struct NMMOUSE {
  // As in the other notification structures, hdr must stay the first member, since the handler
  // casts the NMHDR pointer it was given.
  NMHDR hdr;
  DWORD_PTR dwItemSpec = 0;
  DWORD_PTR dwItemData = 0;
  POINT pt;
  LPARAM dwHitInfo = 0;
};
using LPNMMOUSE = NMMOUSE*;
// List view, header and trackbar.
#include "platform/controls/Header.h"    // IWYU pragma: export
#include "platform/controls/ListView.h"  // IWYU pragma: export
#include "platform/controls/Trackbar.h"  // IWYU pragma: export

// ---- Hot-key control ----------------------------------------------------------
// "msctls_hotkey32": shows the key combination pressed in it and keeps it as a
// virtual key (low byte) and HOTKEYF_ flags (high byte).
#define HOTKEY_CLASS "msctls_hotkey32"
constexpr UINT HKM_SETHOTKEY = WM_USER + 1;
// Returns the combination in the low word. Ctrl + Shift + F5 is key 0x74 with flags 0x02 | 0x01 =
// 0x03, so the result is 0x0374; 0 means that no key is set.
constexpr UINT HKM_GETHOTKEY = WM_USER + 2;
constexpr UINT HKM_SETRULES = WM_USER + 3;
// Not the order of the MOD_ flags that RegisterHotKey takes: there 0x0001 is Alt and 0x0004 is
// Shift. The value from HKM_GETHOTKEY must be translated bit by bit, or Shift and Alt change
// places.
constexpr BYTE HOTKEYF_SHIFT = 0x01;
constexpr BYTE HOTKEYF_CONTROL = 0x02;
constexpr BYTE HOTKEYF_ALT = 0x04;
constexpr BYTE HOTKEYF_EXT = 0x08;
constexpr WORD HKCOMB_NONE = 0x0001;
constexpr WORD HKCOMB_S = 0x0002;
constexpr WORD HKCOMB_C = 0x0004;
constexpr WORD HKCOMB_A = 0x0008;
// Each bit stands for one whole combination of modifiers, so a set of them can be refused by
// HKM_SETRULES. Shift with Ctrl is 0x0010, not HKCOMB_S | HKCOMB_C = 0x0006, which refuses Shift
// alone and Ctrl alone.
constexpr WORD HKCOMB_SC = 0x0010;
constexpr WORD HKCOMB_SA = 0x0020;
constexpr WORD HKCOMB_CA = 0x0040;
constexpr WORD HKCOMB_SCA = 0x0080;
// The name the control shows for a virtual key ("F5", "Page Up", "Num 3").
CString HotKeyKeyName(UINT virtualKey);
// The control's text for a key and flags ("Ctrl + Shift + F5"); the
// modifiers alone when the key is 0.
CString HotKeyText(UINT virtualKey, UINT flags);
