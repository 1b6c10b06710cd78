/*
 * Builds the dialog templates of the property sheet in code and registers each under its dialog
 * id. Every builder returns a finished DialogTemplate by value, most of them starting from Page()
 * and adding items with Label(), SpinRow() and DialogItem(). The order of the items matters: it
 * sets the tab order, decides which control a label's mnemonic reaches, pairs spins with edits and
 * bounds the radio groups. RegisterPageSheetResources() runs all builders once and has to be
 * called before a dialog is created from one of these ids.
 */
#include "pageeditor/ui/sheet/PageSheetIds.h"

#include "platform/base/MessageBox.h"
#include "platform/controls/Controls.h"
#include "platform/controls/ListView.h"
#include "platform/resources/Resources.h"

namespace {

// Several items of one dialog share this id, so a control that has to be found, hidden or disabled
// at run time needs an id of its own.
constexpr int kStatic = -1;  // labels and frames nobody addresses
// A property sheet takes the template's caption as the text of the tab, which is why the pages
// have WS_CAPTION.
constexpr DWORD kPage = WS_CHILD | WS_CAPTION | DS_SETFONT;
constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
// UDS_AUTOBUDDY pairs a spin with the control created just before it, so each spin must directly
// follow its edit. UDS_SETBUDDYINT writes the position into that edit, and UDS_NOTHOUSANDS keeps
// 1000 from appearing with a separator.
constexpr DWORD kSpin = UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_ALIGNRIGHT | UDS_NOTHOUSANDS;
// Without ES_NUMBER the edit accepts any character, which the fade rows need for a text like
// 1:20.30. Code that reads a number from such an edit has to cope with other text.
constexpr DWORD kNumber = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// An auto check box has already toggled when its click arrives, so a handler reads the new state.
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
// The height of such a combo box includes the dropped list, hence the heights of 50 to 80 for a
// box that takes one line when closed.
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
// There is no ES_WANTRETURN, so in a dialog Enter goes to the default button and Ctrl+Enter starts
// a new line.
constexpr DWORD kMultiLine = ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
// LBS_NOTIFY makes the list report LBN_SELCHANGE, which the backdrop page handles. LBS_SORT must
// stay out: that page uses the list index as the index of the bitmap file.
constexpr DWORD kList = LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
// The selection stays visible when the focus moves to a button. Several rows can be selected
// unless LVS_SINGLESEL is added, as the character and page lists do.
constexpr DWORD kReport = LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
// Every page of the sheet has the same size.
constexpr short kPageW = 320;
// Both sizes are dialog units, which scale with the dialog font. Full-width items start at 7 and
// are 306 wide, which leaves a margin of 7 on the right as well.
constexpr short kPageH = 180;

// Gives an empty page of the common size; the builders add the items.
DialogTemplate Page(const char* caption) {
  DialogTemplate page;
  page.caption = caption;
  page.style = kPage;
  page.cx = kPageW;
  page.cy = kPageH;
  return page;
}

// The default height fits one line. SS_LEFT wraps its text, so longer texts pass a larger height,
// such as 18 for the two-line note on the "Binding" page.
DialogItemTemplate Label(int id, const char* text, short x, short y, short w, short h = 8) {
  return DialogItem(WC_STATIC, id, text, SS_LEFT, x, y, w, h);
}

// A label, a number edit and its spin on one row.
void SpinRow(DialogTemplate& t, int labelId, const char* label, int editId, int spinId, short x, short y,
             short labelW, short editW = 40) {
  // The label comes first so that its mnemonic moves the focus to the edit after it. The offset of
  // 2 centres the 8 high text on the 12 high edit.
  t.items.push_back(Label(labelId, label, x, static_cast<short>(y + 2), labelW));
  // With x 7 and a label width of 60 the edit starts at 70 and, at the default width, the spin at
  // 110.
  const auto ex = static_cast<short>(x + labelW + 3);
  t.items.push_back(DialogItem(WC_EDIT, editId, "", kNumber, ex, y, editW, 12));
  // Must directly follow the edit, or UDS_AUTOBUDDY attaches the spin to another control.
  t.items.push_back(DialogItem(UPDOWN_CLASS, spinId, "", kSpin, static_cast<short>(ex + editW), y, 10, 12));
}

DialogTemplate PageGeneral() {
  DialogTemplate t = Page("General");
  // The label has an id here because CTPPageGeneral disables label, edit and spin together for an
  // existing page.
  SpinRow(t, IDC_PG_NUMBER_LABEL, "Page &Number", IDC_PG_NUMBER, IDC_PG_NUMBER_SPIN, 7, 7, 60);
  t.items.push_back(Label(kStatic, "&Title", 7, 27, 60));
  t.items.push_back(DialogItem(WC_EDIT, IDC_PG_TITLE, "", kMultiLine, 70, 25, 243, 48));
  t.items.push_back(DialogItem(WC_BUTTON, IDC_PG_IGNORE, "&Ignore this page", kCheck, 70, 82, 140, 10));
  t.items.push_back(DialogItem(WC_BUTTON, IDC_PG_BEEP, "&Beep on Background", kCheck, 70, 96, 140, 10));
  return t;
}

DialogTemplate PageSecurity() {
  DialogTemplate t = Page("Security");
  t.items.push_back(DialogItem(WC_BUTTON, kStatic, "Access Groups", BS_GROUPBOX, 7, 7, 306, 58));
  const char* names[] = {"Group &1", "Group &2", "Group &3", "Group &4", "Group &5", "Group &6"};
  for (int i = 0; i < 6; ++i) {
    // Fills three rows down before it starts the second column. "Group 5" has i = 4, so x = 15 +
    // 150 = 165 and y = 20 + 14 = 34.
    const auto x = static_cast<short>(15 + (i / 3) * 150);
    const auto y = static_cast<short>(20 + (i % 3) * 14);
    // The ids are counted up from IDC_PG_GROUP1, so 1269..1274 must stay reserved for the six
    // groups in this order.
    t.items.push_back(DialogItem(WC_BUTTON, IDC_PG_GROUP1 + i, names[i], kCheck, x, y, 110, 10));
  }
  return t;
}

DialogTemplate PageBackdrop() {
  DialogTemplate t = Page("Backdrop");
  struct Slot {
    int label;
    const char* caption;
    int list, none;
    const char* noneText;
    int size, picture;
    short x;
  };
  // Each entry describes one column. The columns start at 7 and 163 and are 150 wide, which leaves
  // a gap of 6 and ends at 313.
  const Slot slots[] = {
      {kStatic, "&Normal Backdrop File", IDC_BD_LIST0, IDC_BD_NONE0, "No Normal Backdrop &Image", IDC_BD_SIZE0,
       IDC_BD_PICTURE0, 7},
      {IDC_BD_LABEL1, "&Secondary Backdrop File", IDC_BD_LIST1, IDC_BD_NONE1, "No Secondary Backdrop I&mage",
       IDC_BD_SIZE1, IDC_BD_PICTURE1, 163},
  };
  for (const Slot& s : slots) {
    t.items.push_back(Label(s.label, s.caption, s.x, 7, 150));
    t.items.push_back(DialogItem(WC_LISTBOX, s.list, "", kList, s.x, 17, 150, 62));
    t.items.push_back(DialogItem(WC_BUTTON, s.none, s.noneText, kCheck, s.x, 83, 150, 10));
    // Empty until a preview is loaded; CTPPageBackdrop then writes the width and height of the
    // bitmap here.
    t.items.push_back(Label(s.size, "", s.x, 97, 150));
    // SS_BITMAP lets the static show the image that the page sends with STM_SETIMAGE.
    t.items.push_back(DialogItem(WC_STATIC, s.picture, "", SS_BITMAP | WS_BORDER, s.x, 108, 150, 65));
  }
  return t;
}

DialogTemplate WidgetGeneral() {
  DialogTemplate t = Page("General");
  // The assignment replaces the whole item list, so anything pushed earlier would be lost. Each
  // caption stands directly before its control, which is where its mnemonic then leads.
  t.items = {
      Label(IDC_WG_TITLE_CAPTION, "Normal &Title", 7, 7, 150),
      DialogItem(WC_EDIT, IDC_WG_TITLE, "", kMultiLine, 7, 17, 150, 36),
      Label(IDC_WG_HILIGHT_CAPTION, "&Hilighted Title", 163, 7, 150),
      DialogItem(WC_EDIT, IDC_WG_HILIGHT, "", kMultiLine, 163, 17, 150, 36),
      DialogItem(WC_BUTTON, IDC_WG_HIDE, "Hi&de Title", kCheck, 7, 57, 150, 10),
      DialogItem(WC_BUTTON, IDC_WG_USE_HILIGHT, "&Use Highlighted Title", kCheck, 163, 57, 150, 10),
      Label(kStatic, "Hori&zontal Title Align", 7, 74, 80),
      DialogItem(WC_COMBOBOX, IDC_WG_HALIGN, "", kDropList, 90, 72, 67, 60),
      Label(kStatic, "&Vertical Title Align", 7, 90, 80),
      DialogItem(WC_COMBOBOX, IDC_WG_VALIGN, "", kDropList, 90, 88, 67, 60),
      Label(kStatic, "&Font", 7, 108, 30),
      DialogItem(WC_COMBOBOX, IDC_WG_FONT, "", kDropList, 40, 106, 117, 80),
      DialogItem(WC_BUTTON, IDC_WG_DEFAULT_FONT, "Default (s&ystem)", kCheck, 40, 122, 117, 10),
      Label(kStatic, "&Characters", 163, 72, 150),
      DialogItem(WC_LISTVIEW, IDC_WG_CHARS, "", kReport | LVS_SINGLESEL, 163, 82, 150, 62),
      Label(IDC_WG_CHARS_HINT, "", 163, 147, 150),
      DialogItem(WC_BUTTON, IDC_WG_INSERT, "I&nsert Character", BS_PUSHBUTTON | WS_TABSTOP, 163, 159, 70, 14),
  };
  return t;
}

DialogTemplate WidgetPosition() {
  // Four rows 18 apart, with the edits at 7 + 50 + 3 = 60. Each edit and spin has its own id,
  // while the captions stay fixed and share kStatic.
  DialogTemplate t = Page("Position");
  SpinRow(t, kStatic, "&X Position", IDC_WP_X, IDC_WP_X_SPIN, 7, 7, 50);
  SpinRow(t, kStatic, "&Y Position", IDC_WP_Y, IDC_WP_Y_SPIN, 7, 25, 50);
  SpinRow(t, kStatic, "&Width", IDC_WP_W, IDC_WP_W_SPIN, 7, 43, 50);
  SpinRow(t, kStatic, "&Height", IDC_WP_H, IDC_WP_H_SPIN, 7, 61, 50);
  return t;
}

DialogTemplate WidgetStyle() {
  DialogTemplate t = Page("Style");
  // This assignment has to come before the SpinRow calls, which append to the list.
  t.items = {
      Label(kStatic, "&Border", 7, 9, 50),
      DialogItem(WC_COMBOBOX, IDC_WS_BORDER, "", kDropList, 60, 7, 90, 70),
      Label(kStatic, "&Fill", 7, 27, 50),
      DialogItem(WC_COMBOBOX, IDC_WS_FILL, "", kDropList, 60, 25, 90, 70),
      Label(IDC_WS_VALUE_CAPTION, "&Value display", 7, 45, 50),
      DialogItem(WC_COMBOBOX, IDC_WS_VALUE, "", kDropList, 60, 43, 90, 80),
      Label(IDC_WS_VALUE_NOTE, "Orientation same as the title", 60, 59, 150),
      // Spin widgets have no form of their own yet; the group stays hidden.
      DialogItem(WC_BUTTON, IDC_WS_SPIN_GROUP, "Spin Styles", BS_GROUPBOX, 7, 76, 306, 64),
  };
  // These literal ids also occur on the "Function" page, which is a different dialog. They are not
  // kStatic because a group box does not own the controls drawn inside it: to hide the group, each
  // caption, edit and spin has to be hidden by its own id.
  SpinRow(t, 1169, "Minimum", 1029, IDC_WS_SPIN_MIN, 15, 88, 40);
  SpinRow(t, 1171, "Maximum", 1030, IDC_WS_SPIN_MAX, 15, 104, 40);
  SpinRow(t, 1173, "Step", 1031, IDC_WS_SPIN_STEP, 15, 120, 40);
  t.items.push_back(Label(1175, "Type", 140, 90, 30));
  t.items.push_back(DialogItem(WC_COMBOBOX, IDC_WS_SPIN_TYPE, "", kDropList, 172, 88, 80, 50));
  return t;
}

DialogTemplate WidgetAttributes() {
  DialogTemplate t = Page("Attributes");
  // WS_GROUP on the first radio button opens the protocol group and WS_GROUP on "Ignore" closes
  // it, so selecting one protocol clears the other and leaves the rest alone.
  t.items = {
      DialogItem(WC_BUTTON, IDC_WA_BEEP, "&Beep", kCheck, 7, 7, 130, 10),
      DialogItem(WC_BUTTON, IDC_WA_TOGGLE, "&Toggle", kCheck, 7, 21, 130, 10),
      DialogItem(WC_BUTTON, kStatic, "Protocol", BS_GROUPBOX, 7, 36, 130, 42),
      DialogItem(WC_BUTTON, IDC_WA_VARNET1, "Varnet &1", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 15, 49, 110, 10),
      DialogItem(WC_BUTTON, IDC_WA_VARNET2, "Varnet &2", BS_AUTORADIOBUTTON, 15, 62, 110, 10),
      DialogItem(WC_BUTTON, IDC_WA_IGNORE, "&Ignore", kCheck | WS_GROUP, 7, 86, 130, 10),
  };
  return t;
}

DialogTemplate WidgetBinding() {
  DialogTemplate t = Page("Binding");
  SpinRow(t, kStatic, "Binding Group", IDC_WB_GROUP, IDC_WB_GROUP_SPIN, 7, 7, 55);
  // SpinRow has just added label, edit and spin as items 0, 1 and 2. This and the next line
  // disable the edit and the spin by index, so nothing may be inserted before that row.
  t.items[1].style |= WS_DISABLED;
  t.items[2].style |= WS_DISABLED;
  t.items.push_back(Label(kStatic, "255 is no binding,\nor master group", 125, 7, 148, 18));
  t.items.push_back(DialogItem(WC_BUTTON, IDC_WB_NOT_BOUND, "&Not Bound", kCheck, 7, 30, 130, 10));
  t.items.push_back(Label(kStatic, "&Group to this widget", 7, 46, 130));
  // Ends at 56 + 117 = 173, the bottom margin of 7 on a page 180 high.
  t.items.push_back(DialogItem(WC_LISTBOX, IDC_WB_LIST, "", kList, 7, 56, 306, 117));
  return t;
}

DialogTemplate WidgetGoto() {
  DialogTemplate t = Page("Goto Page");
  t.items.push_back(Label(kStatic, "&Go to", 7, 7, 130));
  t.items.push_back(DialogItem(WC_LISTVIEW, IDC_WGO_PAGES, "", kReport | LVS_SINGLESEL, 7, 17, 306, 92));
  // The position in this array fixes the ids of a row, so a new order would also change which edit
  // holds which value.
  const char* names[] = {"A&rea", "Mi&nimum Area", "Ma&ximum Area", "&Preset", "Minim&um Preset", "Maximum Pr&eset"};
  for (int i = 0; i < 6; ++i) {
    // The first three values go left and the others right. For i = 4, "Minimum Preset", x is 163,
    // y is 115 + 18 = 133, and the ids are caption 1179, edit 1034 and spin 1215.
    const auto x = static_cast<short>(i < 3 ? 7 : 163);
    const auto y = static_cast<short>(115 + (i % 3) * 18);
    SpinRow(t, IDC_WGO_CAPTION_FIRST + 2 * i, names[i], IDC_WGO_EDIT_FIRST + i, IDC_WGO_SPIN_FIRST + i, x, y, 60);
  }
  return t;
}

// Several sets of controls occupy the same area to the right of the list: the parameter rows, the
// message edits, the hint for the "Goto Page" tab and the area-link button with its summary. The
// template places them all, so the page has to show the set that fits the selected function and
// hide the others.
DialogTemplate WidgetFunction() {
  DialogTemplate t = Page("Function");
  t.items.push_back(Label(kStatic, "F&unction", 7, 7, 80));
  t.items.push_back(DialogItem(WC_LISTBOX, IDC_WF_LIST, "", kList, 7, 17, 80, 98));
  // Same order as IDC_WF_CAPTIONS, IDC_WF_EDITS and IDC_WF_SPINS; the loop reads all four with one
  // index.
  const char* captions[kFunctionRows] = {"Area", "Join", "Fade", "Base Link Area", "Preset", "Level", "Max Level",
                                         "Programming Fade"};
  for (int i = 0; i < kFunctionRows; ++i) {
    // The eighth row starts at 7 + 14 * 7 = 105 and its edit ends at 117, just above the group box
    // at 119.
    const auto y = static_cast<short>(7 + 14 * i);
    t.items.push_back(Label(IDC_WF_CAPTIONS[i], captions[i], 94, static_cast<short>(y + 2), 64));
    t.items.push_back(DialogItem(WC_EDIT, IDC_WF_EDITS[i], "", kNumber, 160, y, 40, 12));
    // The fade rows hold a time text, which the spin must not replace by a number.
    const DWORD spin = i == 2 || i == 7 ? kSpin & ~UDS_SETBUDDYINT : kSpin;
    // Added right after the edit for the automatic pairing, so the extras of a row have to come
    // after the spin.
    t.items.push_back(DialogItem(UPDOWN_CLASS, IDC_WF_SPINS[i], "", spin, 200, y, 10, 12));
    // The extras start at 214, to the right of the spin, which ends at 210.
    switch (i) {
      case 2:
        t.items.push_back(Label(IDC_WF_FADE_HINT, "eg 1:20.30", 214, static_cast<short>(y + 2), 99));
        break;
      case 3:
        // A check box is 10 high, so an offset of 1 centres it on the edit, where the 8 high
        // labels need 2.
        t.items.push_back(DialogItem(WC_BUTTON, IDC_WF_DISABLE, "&Disable", kCheck, 214, static_cast<short>(y + 1), 99, 10));
        break;
      case 4:
        t.items.push_back(DialogItem(WC_BUTTON, IDC_WF_ALL, "A&ll", kCheck, 214, static_cast<short>(y + 1), 99, 10));
        break;
      case 5:
        t.items.push_back(Label(IDC_WF_PERCENT6, "%", 214, static_cast<short>(y + 2), 10));
        break;
      case 6:
        t.items.push_back(Label(IDC_WF_PERCENT7, "%", 214, static_cast<short>(y + 2), 10));
        break;
      case 7:
        t.items.push_back(Label(IDC_WF_PROGFADE_HINT, "eg 1:20.30", 214, static_cast<short>(y + 2), 99));
        break;
      default:
        break;
    }
  }
  // The Varnet message: seven bytes.
  t.items.push_back(Label(IDC_WF_MESSAGE_CAPTION, "Varnet Message", 94, 9, 120));
  // Edits 22 wide every 25 units: the last starts at 94 + 25 * 6 = 244 and has id 1041. The ids
  // must stay consecutive for this loop.
  for (int i = 0; i < 7; ++i)
    t.items.push_back(
        DialogItem(WC_EDIT, IDC_WF_MESSAGE_FIRST + i, "", kNumber, static_cast<short>(94 + 25 * i), 21, 22, 12));
  t.items.push_back(DialogItem(WC_BUTTON, IDC_WF_HEX, "&Hex", kCheck, 94, 39, 60, 10));
  // Lies on the message caption and the first parameter row, so it can be read when those are
  // hidden. The height of 16 allows two lines.
  t.items.push_back(Label(IDC_WF_GOTO_HINT, "Use the Goto Page tab for this function", 94, 9, 219, 16));
  // The area link.
  t.items.push_back(DialogItem(WC_BUTTON, IDC_WF_EDIT_SETTINGS, "&Edit Area Link settings",
                               BS_PUSHBUTTON | WS_TABSTOP, 94, 64, 100, 14));
  // Starts empty, with room for about four lines of text.
  t.items.push_back(Label(IDC_WF_SUMMARY, "", 94, 82, 219, 34));
  // Flags under the function list.
  t.items.push_back(DialogItem(WC_BUTTON, IDC_WF_FOLLOW, "Follow &Network", kCheck, 7, 121, 84, 10));
  // The flags are 12 apart, from 121 to 169. The last one ends at 179 on a page 180 high, so no
  // further flag fits below.
  t.items.push_back(DialogItem(WC_BUTTON, IDC_WF_REQUEST, "Re&quest from Network", kCheck, 7, 133, 84, 10));
  t.items.push_back(DialogItem(WC_BUTTON, IDC_WF_MUTE, "&Mute", kCheck, 7, 145, 84, 10));
  t.items.push_back(DialogItem(WC_BUTTON, IDC_WF_RELEASE, "&Release Action", kCheck, 7, 157, 84, 10));
  t.items.push_back(DialogItem(WC_BUTTON, IDC_WF_REQUEST_STATE, "Request Network State", kCheck, 7, 169, 84, 10));
  // The task, event and one-touch choices.
  t.items.push_back(DialogItem(WC_BUTTON, IDC_WF_GROUP, "Function", BS_GROUPBOX, 94, 119, 114, 52));
  // The three radio buttons have no text here and need one at run time. WS_GROUP on this one
  // starts the group in which they exclude each other.
  t.items.push_back(DialogItem(WC_BUTTON, IDC_WF_RADIO1, "", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 100, 131,
                               104, 10));
  t.items.push_back(DialogItem(WC_BUTTON, IDC_WF_RADIO2, "", BS_AUTORADIOBUTTON, 100, 143, 104, 10));
  t.items.push_back(DialogItem(WC_BUTTON, IDC_WF_RADIO3, "", BS_AUTORADIOBUTTON, 100, 155, 104, 10));
  // WS_GROUP ends the radio group before this check box, so the arrow keys do not move from the
  // radio buttons onto it.
  t.items.push_back(DialogItem(WC_BUTTON, IDC_WF_PROGRAM_LEVEL, "&Program Level", kCheck | WS_GROUP, 214, 131, 99, 10));
  t.items.push_back(DialogItem(WC_BUTTON, IDC_WF_RAMPING, "Ramp&ing", kCheck, 214, 143, 99, 10));
  return t;
}

// The style has no WS_CAPTION, so the caption text is not drawn. The etched frame covers the whole
// 180 by 160 area.
DialogTemplate OneTouchChild() {
  DialogTemplate t;
  t.caption = "Hello One Touch";
  t.style = WS_CHILD | DS_SETFONT;
  t.cx = 180;
  t.cy = 160;
  t.items = {DialogItem(WC_STATIC, IDC_OT_FRAME, "", SS_ETCHEDFRAME, 0, 0, 180, 160)};
  return t;
}

// Unlike the pages this is a dialog of its own, so it sets its own size and style and brings OK
// and Cancel. The top holds the numbers and options, and below them two lists stand side by side
// with the buttons that move entries between them.
DialogTemplate AreaLink() {
  DialogTemplate t;
  t.caption = "Area Link Settings";
  t.style = kPopup;
  t.cx = 320;
  t.cy = 200;
  SpinRow(t, kStatic, "Ar&ea", IDC_AL_AREA, IDC_AL_AREA_SPIN, 7, 7, 55);
  SpinRow(t, kStatic, "Base &Link Area", IDC_AL_BASE, IDC_AL_BASE_SPIN, 7, 23, 55);
  // Stands beside the "Base Link Area" row at y 23, lowered by 1 to centre it. As it follows that
  // row's spin, the pairing of edit and spin is not disturbed.
  t.items.push_back(DialogItem(WC_BUTTON, IDC_AL_DISABLE, "&Disable", kCheck, 120, 24, 44, 10));
  SpinRow(t, kStatic, "&Join", IDC_AL_JOIN, IDC_AL_JOIN_SPIN, 7, 39, 55);
  t.items.push_back(DialogItem(WC_BUTTON, kStatic, "Link Type", BS_GROUPBOX, 170, 4, 70, 40));
  t.items.push_back(
      DialogItem(WC_BUTTON, IDC_AL_ONE_WAY, "&One Way", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 176, 16, 60, 10));
  t.items.push_back(DialogItem(WC_BUTTON, IDC_AL_TWO_WAY, "T&wo Way", BS_AUTORADIOBUTTON, 176, 28, 60, 10));
  t.items.push_back(DialogItem(WC_BUTTON, kStatic, "Link or Unlink", BS_GROUPBOX, 244, 4, 69, 40));
  // WS_GROUP starts a second radio group here. Without it all four buttons would form one group,
  // and selecting "Link" would clear "One Way" or "Two Way".
  t.items.push_back(
      DialogItem(WC_BUTTON, IDC_AL_LINK, "Lin&k", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 250, 16, 56, 10));
  t.items.push_back(DialogItem(WC_BUTTON, IDC_AL_UNLINK, "&Unlink", BS_AUTORADIOBUTTON, 250, 28, 56, 10));
  // Closes the second radio group.
  t.items.push_back(DialogItem(WC_BUTTON, IDC_AL_FOLLOW, "Follow &Network", kCheck | WS_GROUP, 7, 56, 100, 10));
  t.items.push_back(DialogItem(WC_BUTTON, IDC_AL_REQUEST, "Request Network &State", kCheck, 110, 56, 100, 10));
  t.items.push_back(DialogItem(WC_BUTTON, IDC_AL_AUTO, "Automatic link by &inference", kCheck, 213, 56, 100, 10));
  t.items.push_back(DialogItem(WC_BUTTON, IDC_AL_TOGGLE, "&Toggle", kCheck, 7, 68, 100, 10));
  t.items.push_back(DialogItem(WC_BUTTON, IDC_AL_BEEP, "&Beep When Done", kCheck, 110, 68, 100, 10));
  // Without LVS_SINGLESEL several entries can be selected for one press of "Add". The list ends at
  // 137, the buttons take 142 to 178 and the second list starts at 183.
  t.items.push_back(DialogItem(WC_LISTVIEW, IDC_AL_AVAILABLE, "", kReport, 7, 82, 130, 92));
  t.items.push_back(DialogItem(WC_BUTTON, IDC_AL_ADD, "&Add ->", BS_PUSHBUTTON | WS_TABSTOP, 142, 104, 36, 14));
  t.items.push_back(DialogItem(WC_BUTTON, IDC_AL_REMOVE, "&Remove", BS_PUSHBUTTON | WS_TABSTOP, 142, 124, 36, 14));
  t.items.push_back(DialogItem(WC_LISTVIEW, IDC_AL_LINKED, "", kReport, 183, 82, 130, 92));
  // IDOK and IDCANCEL are the standard ids, so a dialog also maps Enter and Escape to these two
  // buttons.
  t.items.push_back(DialogItem(WC_BUTTON, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 203, 180, 50, 14));
  t.items.push_back(DialogItem(WC_BUTTON, IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 263, 180, 50, 14));
  return t;
}

}  // namespace

// The templates are added by the initializer of a function-local static, which C++ runs once, on
// the first call, even if threads call at the same time. Later calls find the variable set and do
// nothing. A new template needs a line here as well as a builder and an id.
void RegisterPageSheetResources() {
  static const bool registered = [] {
    AddDialogResource(IDD_TPPAGE_GENERAL, PageGeneral());
    AddDialogResource(IDD_TPPAGE_BACKDROP, PageBackdrop());
    AddDialogResource(IDD_TPPAGE_SECURITY, PageSecurity());
    AddDialogResource(IDD_TPWIDG_GENERAL, WidgetGeneral());
    AddDialogResource(IDD_TPWIDG_POSITION, WidgetPosition());
    AddDialogResource(IDD_TPWIDG_STYLE, WidgetStyle());
    AddDialogResource(IDD_TPWIDG_ATTRIBUTES, WidgetAttributes());
    AddDialogResource(IDD_TPWIDG_BINDING, WidgetBinding());
    AddDialogResource(IDD_TPWIDG_GOTO, WidgetGoto());
    AddDialogResource(IDD_TPWIDG_FUNCTION, WidgetFunction());
    AddDialogResource(IDD_TPWIDG_ONETOUCH, OneTouchChild());
    AddDialogResource(IDD_TPWIDG_AREALINK, AreaLink());
    return true;
  }();
  (void)registered;
}
