/*
 * Builds the templates of the DMX pages and popups in code and adds them to the program's
 * resources under their ids. Each template is made from a list of controls, through Page for sheet
 * pages or Popup for free windows, and AddRows supplies the block of channel rows that two pages
 * share. The order of the items is the tab order and also decides which edit a spin belongs to, so
 * an item cannot be moved without regard to its neighbours.
 */
#include "panelcontent/dmx/ui/DMXDialogIds.h"

#include <utility>
#include <vector>

#include "platform/base/MessageBox.h"
#include "platform/controls/Controls.h"
#include "platform/controls/ListView.h"
#include "platform/controls/Trackbar.h"
#include "platform/resources/Resources.h"

namespace {

constexpr int kStatic = -1;  // labels and frames nobody addresses
constexpr DWORD kPageStyle = WS_CHILD | WS_CAPTION | DS_SETFONT;
constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// ES_NUMBER stops other characters from being typed but not from being pasted, and it sets no
// range, so the dialog still has to check the value.
constexpr DWORD kNumberEdit = ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP;
// UDS_AUTOBUDDY ties a spin to the control just before it, so each spin must directly follow its
// edit in the item list. UDS_ALIGNRIGHT then places it at the edit's right border, which is why
// the spins are given position 0, 0. A template carries no range; the dialog has to set it.
constexpr DWORD kSpin = UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS;
// LVS_SHOWSELALWAYS keeps the selection visible when the focus moves to a button that acts on it.
constexpr DWORD kList = LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
// A focus trap: no text, takes the focus and tells its page.
constexpr DWORD kTrap = BS_PUSHBUTTON | BS_NOTIFY | WS_TABSTOP;

// Levels, Edit Scene and Channel Select share this size. The 24 channel rows need most of the
// width: with their focus buttons they end at 410.
constexpr short kSheetPageWidth = 420;
constexpr short kSheetPageHeight = 250;

// A label takes no focus, so its & key goes to the next control that does. Each label therefore
// stands right before its edit.
DialogItemTemplate Label(const char* text, short x, short y, short cx, short cy = 8) {
  return DialogItem(WC_STATIC, kStatic, text, SS_LEFT, x, y, cx, cy);
}

// In a property sheet the caption becomes the text of the page's tab.
DialogTemplate Page(const char* caption, short cx, short cy, std::vector<DialogItemTemplate> items) {
  DialogTemplate t;
  t.caption = caption;
  t.style = kPageStyle;
  t.cx = cx;
  t.cy = cy;
  t.items = std::move(items);
  return t;
}

DialogTemplate Popup(const char* caption, short cx, short cy, std::vector<DialogItemTemplate> items) {
  DialogTemplate t = Page(caption, cx, cy, std::move(items));
  t.style = kPopup;
  return t;
}

// The channel rows: number above, slider, level edit below; the focus traps
// sit in the tab order before and after the rows.
void AddRows(std::vector<DialogItemTemplate>& items, int rows, short x0, short y0, short sliderHeight) {
  // For the Levels page, y0 = 76 and a slider height of 118 put the sliders at 86, the edits at
  // 206 and the scroll bar at 222, ending at 236 within the page height of 250.
  const short yNumber = y0;
  const short ySlider = static_cast<short>(y0 + 10);
  const short yEdit = static_cast<short>(ySlider + sliderHeight + 2);
  // BS_NOTIFY in kTrap makes these buttons report the focus to their parent; without it the page
  // would not learn that the user has tabbed past the rows. Three go in before the rows and two
  // after, and that order must stay.
  items.push_back(DialogItem(WC_BUTTON, IDC_DMX_FIRST, "", kTrap, static_cast<short>(x0 - 10), ySlider, 7, 10));
  items.push_back(DialogItem(WC_BUTTON, IDC_DMX_BACK_SLIDER, "", kTrap, static_cast<short>(x0 - 10),
                             static_cast<short>(ySlider + 12), 7, 10));
  items.push_back(DialogItem(WC_BUTTON, IDC_DMX_BACK_EDIT, "", kTrap, static_cast<short>(x0 - 10), yEdit, 7, 10));
  for (int r = 0; r < rows; ++r) {
    // Rows are 16 units apart and their controls 15 wide, so the last of 24 rows starts at 18 + 16
    // * 23 = 386 and ends at 401.
    const auto x = static_cast<short>(x0 + 16 * r);
    items.push_back(DialogItem(WC_STATIC, kDMXRowNumbers[r], "", SS_CENTER | SS_NOPREFIX, x, yNumber, 15, 8));
    items.push_back(DialogItem(TRACKBAR_CLASS, kDMXRowSliders[r], "", TBS_VERT | TBS_BOTH | TBS_NOTICKS | WS_TABSTOP,
                               x, ySlider, 15, sliderHeight));
    items.push_back(DialogItem(WC_EDIT, kDMXRowEdits[r], "", kNumberEdit | ES_CENTER, x, yEdit, 15, 12));
  }
  const auto xAfter = static_cast<short>(x0 + 16 * rows + 1);
  items.push_back(DialogItem(WC_BUTTON, IDC_DMX_FWD_SLIDER, "", kTrap, xAfter, ySlider, 7, 10));
  items.push_back(DialogItem(WC_BUTTON, IDC_DMX_FWD_EDIT, "", kTrap, xAfter, yEdit, 7, 10));
  items.push_back(DialogItem(TRACKBAR_CLASS, IDC_DMX_SCROLL, "", TBS_HORZ | TBS_BOTTOM | TBS_NOTICKS | WS_TABSTOP, x0,
                             static_cast<short>(yEdit + 16), static_cast<short>(16 * rows - 1), 14));
}

DialogTemplate LevelsPage() {
  // With LVS_OWNERDATA the list stores no rows: the page sets the item count and supplies the text
  // when the list asks for it.
  std::vector<DialogItemTemplate> items = {
      DialogItem(WC_LISTVIEW, IDC_DMX_SCENELIST, "", kList | LVS_SINGLESEL | LVS_OWNERDATA, 7, 7, 260, 62),
      DialogItem(WC_BUTTON, IDC_DMX_MUTE, "&Mute", kCheck, 276, 7, 60, 10),
      DialogItem(WC_BUTTON, IDC_DMX_VARNET2, "&Varnet2", kCheck, 276, 20, 60, 10),
      DialogItem(WC_BUTTON, IDC_DMX_LEVELS_PERCENT, "&Percent Levels", kCheck, 276, 33, 70, 10),
      DialogItem(WC_BUTTON, IDC_DMX_SENDPRESET, "Send preset when selected", kCheck, 276, 46, 110, 10),
      DialogItem(WC_BUTTON, IDC_DMX_RECALLFADERS, "Recall Fader Levels", kButton, 276, 57, 80, 13),
  };
  // The 24 rows use ids 1396 and 1424 for channel numbers, which on the Edit Scene page are the
  // export button and the percent box. So this page needs a percent id of its own and cannot take
  // those two controls.
  AddRows(items, kDMXLevelsRows, 18, 76, 118);
  return Page("Levels", kSheetPageWidth, kSheetPageHeight, std::move(items));
}

DialogTemplate EditScenePage() {
  std::vector<DialogItemTemplate> items = {
      DialogItem(WC_LISTVIEW, IDC_DMX_SCENELIST, "", kList | LVS_SINGLESEL | LVS_OWNERDATA, 7, 7, 260, 78),
      Label("&Name:", 276, 9, 26),
      DialogItem(WC_EDIT, IDC_DMX_NAME, "", kEdit, 304, 7, 109, 12),
      Label("&Area:", 276, 25, 26),
      DialogItem(WC_EDIT, IDC_DMX_AREA, "", kNumberEdit, 304, 23, 44, 12),
      DialogItem(UPDOWN_CLASS, IDC_DMX_AREA_SPIN, "", kSpin, 0, 0, 10, 12),
      Label("P&reset:", 276, 41, 26),
      DialogItem(WC_EDIT, IDC_DMX_PRESET, "", kNumberEdit, 304, 39, 44, 12),
      DialogItem(UPDOWN_CLASS, IDC_DMX_PRESET_SPIN, "", kSpin, 0, 0, 10, 12),
      Label("&Fade:", 276, 57, 26),
      DialogItem(WC_EDIT, IDC_DMX_FADE, "", kNumberEdit, 304, 55, 44, 12),
      DialogItem(UPDOWN_CLASS, IDC_DMX_FADE_SPIN, "", kSpin, 0, 0, 10, 12),
      DialogItem(WC_BUTTON, IDC_DMX_MUTE, "&Mute", kCheck, 356, 23, 57, 10),
      DialogItem(WC_BUTTON, IDC_DMX_VARNET2, "&Varnet2", kCheck, 356, 36, 57, 10),
      DialogItem(WC_BUTTON, IDC_DMX_PERCENT, "&Percent Levels", kCheck, 356, 49, 62, 10),
      DialogItem(WC_BUTTON, IDC_DMX_SENDPRESET, "Send preset when selected", kCheck, 276, 73, 120, 10),
  };
  // Twelve rows with their focus buttons end at 218, which leaves room for the command buttons
  // from 236 on.
  AddRows(items, kDMXEditRows, 18, 92, 100);
  const short x = 236;
  const short w = 84;
  const char* texts[] = {"Recall Fader &Levels", "Recall &Scene", "N&ew Scene", "&Copy",
                         "Makup Scn", "&Delete Scene", "E&xport Scene", "Capture"};
  const int ids[] = {IDC_DMX_RECALLFADERS, IDC_DMX_RECALLSCENE, IDC_DMX_NEWSCENE, IDC_DMX_COPY,
                     IDC_DMX_MAKEUP,       IDC_DMX_DELETE,      IDC_DMX_EXPORT,   IDC_DMX_CAPTURE};
  // Fills two columns of four downwards; texts and ids are matched by position. For i = 5, Delete
  // Scene, x is 236 + 84 + 6 = 326 and y is 102 + 18 = 120.
  for (int i = 0; i < 8; ++i)
    items.push_back(DialogItem(WC_BUTTON, ids[i], texts[i], kButton, i < 4 ? x : static_cast<short>(x + w + 6),
                               static_cast<short>(102 + 18 * (i % 4)), w, 14));
  return Page("Edit Scene", kSheetPageWidth, kSheetPageHeight, std::move(items));
}

DialogTemplate ChannelSelectPage() {
  const short x = 318;
  const short w = 95;
  // Unlike the scene lists, this list lets several rows be selected, since two of its buttons
  // check or uncheck the selection.
  return Page("Channel Select", kSheetPageWidth, kSheetPageHeight,
              {
                  DialogItem(WC_LISTVIEW, IDC_DMX_CHANNELLIST, "", kList, 7, 7, 140, 236),
                  DialogItem(WC_STATIC, IDC_DMX_SUMMARY, "", SS_LEFT | SS_NOPREFIX, 155, 7, 155, 236),
                  DialogItem(WC_BUTTON, IDC_DMX_CHECKALL, "C&heck All", kButton, x, 7, w, 14),
                  DialogItem(WC_BUTTON, IDC_DMX_CHECKSEL, "Check &Selection", kButton, x, 25, w, 14),
                  DialogItem(WC_BUTTON, IDC_DMX_UNCHECKSEL, "&Uncheck Selection", kButton, x, 43, w, 14),
                  DialogItem(WC_BUTTON, IDC_DMX_CLEARALL, "C&lear All", kButton, x, 61, w, 14),
                  DialogItem(WC_BUTTON, IDC_DMX_INITINDEX, "&Initialise Index File", kButton, x, 89, w, 14),
                  DialogItem(WC_BUTTON, IDC_DMX_CAPTURE, "Ca&pture Scene", kButton, x, 107, w, 14),
                  DialogItem(WC_BUTTON, IDC_DMX_NEWSCENE, "C&reate Scene", kButton, x, 125, w, 14),
              });
}

// The new-scene wizard's first page and the copy dialog share this template:
// a popup, so that the copy dialog is a window of its own; a page made from it
// becomes a child of its sheet.
DialogTemplate SceneSelect() {
  // The heading is empty so that each dialog using the template can put in its own text, and
  // SS_NOPREFIX shows an & in it as a plain character.
  return Popup("Scene Select", 250, 124,
              {
                  DialogItem(WC_STATIC, IDC_DMX_HEADING, "", SS_LEFT | SS_NOPREFIX, 7, 7, 236, 26),
                  Label("Scene N&umber:", 7, 40, 60),
                  DialogItem(WC_EDIT, IDC_DMX_NUMBER, "", kNumberEdit, 70, 38, 54, 12),
                  DialogItem(UPDOWN_CLASS, IDC_DMX_NUMBER_SPIN, "", kSpin, 0, 0, 10, 12),
                  Label("Scene Na&me:", 7, 56, 60),
                  DialogItem(WC_EDIT, IDC_DMX_NAME, "", kEdit, 70, 54, 173, 12),
                  Label("&Area:", 7, 72, 60),
                  DialogItem(WC_EDIT, IDC_DMX_AREA, "", kNumberEdit, 70, 70, 54, 12),
                  DialogItem(UPDOWN_CLASS, IDC_DMX_AREA_SPIN, "", kSpin, 0, 0, 10, 12),
                  Label("&Preset:", 7, 88, 60),
                  DialogItem(WC_EDIT, IDC_DMX_PRESET, "", kNumberEdit, 70, 86, 54, 12),
                  DialogItem(UPDOWN_CLASS, IDC_DMX_PRESET_SPIN, "", kSpin, 0, 0, 10, 12),
                  DialogItem(WC_BUTTON, IDC_DMX_LEVELSONLY, "Copy &levels only", kCheck, 136, 72, 107, 10),
                  DialogItem(WC_BUTTON, IDC_DMX_NEXTFREE, "Ne&xt Free Scene-Preset", kButton, 136, 86, 107, 14),
                  DialogItem(WC_BUTTON, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 136, 104, 50, 14),
                  DialogItem(WC_BUTTON, IDCANCEL, "Cancel", kButton, 193, 104, 50, 14),
              });
}

// The ids here overlap those of other DMX dialogs, 1394 being also the delete button of the Edit
// Scene page, so they have meaning only within this dialog.
DialogTemplate NewRange() {
  std::vector<DialogItemTemplate> items;
  const char* labels[] = {"&Starting Scene Number:", "N&umber of Scenes:",  "&Area:",
                          "Starting &Preset:",       "Starting &Channel:", "Number of C&hannels:"};
  const int edits[] = {IDC_RANGE_START, IDC_RANGE_COUNT, IDC_RANGE_AREA, IDC_RANGE_PRESET, IDC_RANGE_CHANNEL,
                       IDC_RANGE_CHANNELS};
  const int spins[] = {IDC_RANGE_START_SPIN,  IDC_RANGE_COUNT_SPIN,   IDC_RANGE_AREA_SPIN,
                       IDC_RANGE_PRESET_SPIN, IDC_RANGE_CHANNEL_SPIN, IDC_RANGE_CHANNELS_SPIN};
  // Entry i of the three arrays makes one line, added as label, edit, spin to keep the & key and
  // the spin on the right edit. The sixth line is at 7 + 16 * 5 = 87; the name line follows at
  // 103.
  for (int i = 0; i < 6; ++i) {
    const auto y = static_cast<short>(7 + 16 * i);
    items.push_back(Label(labels[i], 7, static_cast<short>(y + 2), 90));
    items.push_back(DialogItem(WC_EDIT, edits[i], "", kNumberEdit, 100, y, 54, 12));
    items.push_back(DialogItem(UPDOWN_CLASS, spins[i], "", kSpin, 0, 0, 10, 12));
  }
  items.push_back(Label("Scene &Name:", 7, 105, 90));
  items.push_back(DialogItem(WC_EDIT, IDC_RANGE_NAME, "", kEdit, 100, 103, 113, 12));
  items.push_back(DialogItem(WC_BUTTON, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 106, 123, 50, 14));
  items.push_back(DialogItem(WC_BUTTON, IDCANCEL, "Cancel", kButton, 163, 123, 50, 14));
  return Popup("Create a Range of Scenes", 220, 144, std::move(items));
}

// Capture Now carries IDC_DMX_RECALLFADERS, the id of Recall Fader Levels on the pages, so the id
// alone does not tell what a click means.
DialogTemplate CaptureProperties() {
  return Popup("Capture Properties", 210, 96,
               {
                   Label("Scene &Number", 7, 9, 55),
                   DialogItem(WC_EDIT, IDC_DMX_NUMBER, "", kNumberEdit, 65, 7, 54, 12),
                   DialogItem(UPDOWN_CLASS, IDC_DMX_NUMBER_SPIN, "", kSpin, 0, 0, 10, 12),
                   Label("Scene Na&me", 7, 25, 55),
                   DialogItem(WC_EDIT, IDC_DMX_NAME, "", kEdit, 65, 23, 138, 12),
                   Label("&Area", 7, 41, 55),
                   DialogItem(WC_EDIT, IDC_DMX_AREA, "", kNumberEdit, 65, 39, 54, 12),
                   DialogItem(UPDOWN_CLASS, IDC_DMX_AREA_SPIN, "", kSpin, 0, 0, 10, 12),
                   Label("&Preset", 7, 57, 55),
                   DialogItem(WC_EDIT, IDC_DMX_PRESET, "", kNumberEdit, 65, 55, 54, 12),
                   DialogItem(UPDOWN_CLASS, IDC_DMX_PRESET_SPIN, "", kSpin, 0, 0, 10, 12),
                   DialogItem(WC_BUTTON, IDC_DMX_RECALLFADERS, "&Capture Now", kButton, 136, 39, 67, 14),
                   DialogItem(WC_BUTTON, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 96, 75, 50, 14),
                   DialogItem(WC_BUTTON, IDCANCEL, "Cancel", kButton, 153, 75, 50, 14),
               });
}

// The buttons end 7 units from the right border, 149 + 50 + 7 = 206, so a change of width has to
// move them too.
DialogTemplate NewDimmerFile() {
  // Wide enough for its title.
  return Popup("New DMX Dimmer Data Fiel", 206, 58,
               {
                   Label("&Number of Channels", 7, 11, 72),
                   DialogItem(WC_EDIT, IDC_DIM_COUNT, "", kNumberEdit, 84, 9, 40, 12),
                   DialogItem(UPDOWN_CLASS, IDC_DIM_COUNT_SPIN, "", kSpin, 0, 0, 10, 12),
                   DialogItem(WC_BUTTON, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 92, 37, 50, 14),
                   DialogItem(WC_BUTTON, IDCANCEL, "Cancel", kButton, 149, 37, 50, 14),
               });
}

}  // namespace

void RegisterDMXDialogResources() {
  // The initialiser of a local static runs once, even if several threads arrive together, so later
  // calls add nothing. The first call must come before a dialog is created from one of these ids.
  static const bool registered = [] {
    AddDialogResource(IDD_DMX_LEVELS, LevelsPage());
    AddDialogResource(IDD_DMX_SCNEDIT, EditScenePage());
    AddDialogResource(IDD_DMX_CHANSEL, ChannelSelectPage());
    AddDialogResource(IDD_DMX_SCNSELECT, SceneSelect());
    AddDialogResource(IDD_DMX_NEWRANGE, NewRange());
    AddDialogResource(IDD_DMX_CAPTUREPROP, CaptureProperties());
    AddDialogResource(IDD_DMX_NEWDIMFILE, NewDimmerFile());
    return true;
  }();
  (void)registered;
}
