/*
 * Builds the dialog templates of four settings pages in memory and adds them to the resources
 * under the ids from the header. The page constructors call RegisterLCDDialogResources just before
 * they hand their template id to the base class, so the template is there by the time a page is
 * created. The control ids given here are the ones the pages use to subclass, fill and read their
 * controls, so the two sides have to agree.
 */
#include "panelcontent/lcd/ui/LCDDialogIds.h"

#include "platform/controls/Controls.h"
#include "platform/controls/ListView.h"
#include "platform/controls/Trackbar.h"
#include "platform/resources/Resources.h"

namespace {

constexpr int kStatic = -1;  // labels and frames nobody addresses
constexpr DWORD kPage = WS_CHILD | WS_CAPTION | DS_SETFONT;
// UDS_AUTOBUDDY pairs a spin with the control created just before it, so each spin item has to
// follow its own edit directly. UDS_NOTHOUSANDS keeps 65535 from being shown with a separator.
constexpr DWORD kSpin = UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_ALIGNRIGHT | UDS_NOTHOUSANDS;
// A vertical trackbar has its minimum at the top, which is why the display page sets each slider
// to 100 minus the value.
constexpr DWORD kSlider = TBS_VERT | TBS_BOTH | TBS_NOTICKS | WS_TABSTOP;
constexpr DWORD kValue = ES_READONLY | ES_CENTER | WS_BORDER;

DialogTemplate Page(const char* caption) {
  DialogTemplate page;
  page.caption = caption;
  page.style = kPage;
  page.cx = 200;
  page.cy = 150;
  return page;
}

}  // namespace

void RegisterLCDDialogResources() {
  // The initialiser of a static local runs once, on the first call; later calls find it done and
  // add nothing.
  static const bool registered = [] {
    DialogTemplate global = Page("Global");
    // Item order is also the tab order, and a label's Alt key moves on to the next control that
    // can take the focus: "&Time" leads to the edit only because the edit comes right after it.
    global.items = {
        DialogItem(WC_STATIC, kStatic, "&Time", SS_LEFT, 7, 9, 24, 8),
        DialogItem(WC_EDIT, IDC_LCD_TIMEOUT, "", ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, 34,
                   7, 50, 12),
        DialogItem(UPDOWN_CLASS, IDC_LCD_TIMEOUT_SPIN, "", kSpin, 84, 7, 10, 12),
        DialogItem(WC_STATIC, kStatic, "Seconds", SS_LEFT, 96, 9, 40, 8),
        DialogItem(WC_BUTTON, IDC_LCD_NEVER, "&Never Timout", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 25, 100, 10),
        DialogItem(WC_BUTTON, IDC_LCD_BEEP, "Enable &Budgie (Beep)", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 41, 120, 10),
    };
    AddDialogResource(IDD_TPLCD_GLOBAL, global);

    DialogTemplate start = Page("Start Page");
    start.items = {
        DialogItem(WC_STATIC, kStatic, "&Select a page to display on start", SS_LEFT, 7, 7, 186, 8),
        DialogItem(WC_LISTVIEW, IDC_LCD_PAGES, "",
                   LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 7, 18, 186, 125),
    };
    AddDialogResource(IDD_TPLCD_STARTPAGE, start);

    DialogTemplate display = Page("LCD Display");
    // WS_GROUP on Normal opens the radio group and WS_GROUP on the brightness slider closes it, so
    // arrow keys and automatic unchecking stay between Normal and Reverse.
    display.items = {
        DialogItem(WC_BUTTON, kStatic, "Rotation", BS_GROUPBOX, 7, 7, 186, 28),
        DialogItem(WC_BUTTON, IDC_LCD_NORMAL, "&Normal", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 15, 19, 60, 10),
        DialogItem(WC_BUTTON, IDC_LCD_REVERSE, "&Reverse", BS_AUTORADIOBUTTON, 90, 19, 60, 10),
        DialogItem(WC_BUTTON, kStatic, "Active Settings", BS_GROUPBOX, 7, 40, 106, 103),
        DialogItem(WC_STATIC, kStatic, "&Brightness", SS_CENTER, 11, 52, 48, 8),
        DialogItem(TRACKBAR_CLASS, IDC_LCD_BRIGHTNESS, "", kSlider | WS_GROUP, 25, 62, 20, 58),
        DialogItem(WC_EDIT, IDC_LCD_BRIGHTNESS_VALUE, "", kValue, 21, 124, 28, 12),
        DialogItem(WC_STATIC, kStatic, "&Contrast", SS_CENTER, 61, 52, 48, 8),
        DialogItem(TRACKBAR_CLASS, IDC_LCD_CONTRAST, "", kSlider | WS_GROUP, 75, 62, 20, 58),
        DialogItem(WC_EDIT, IDC_LCD_CONTRAST_VALUE, "", kValue, 71, 124, 28, 12),
        DialogItem(WC_BUTTON, kStatic, "&Inactive Brightness", BS_GROUPBOX, 117, 40, 76, 103),
        DialogItem(TRACKBAR_CLASS, IDC_LCD_INACTIVE, "", kSlider | WS_GROUP, 145, 62, 20, 58),
        DialogItem(WC_EDIT, IDC_LCD_INACTIVE_VALUE, "", kValue, 141, 124, 28, 12),
    };
    AddDialogResource(IDD_TPLCD_DISPLAY, display);

    DialogTemplate general = Page("General");
    const char* labels[] = {"Start Page", "Brightness", "Contrast", "Inactive Brightness"};
    // Labels, edits and spins are parallel arrays: entry i of each belongs to row i.
    const int edits[] = {IDC_GEN_STARTPAGE, IDC_GEN_BRIGHTNESS, IDC_GEN_CONTRAST, IDC_GEN_INACTIVE};
    const int spins[] = {IDC_GEN_STARTPAGE_SPIN, IDC_GEN_BRIGHTNESS_SPIN, IDC_GEN_CONTRAST_SPIN, IDC_GEN_INACTIVE_SPIN};
    for (int i = 0; i < 4; ++i) {
      // Rows are 18 units apart: the edits stand at 9, 27, 45 and 63, each label 2 units lower to
      // line up with the text.
      const auto y = static_cast<short>(9 + 18 * i);
      general.items.push_back(DialogItem(WC_STATIC, kStatic, labels[i], SS_LEFT, 7, static_cast<short>(y + 2), 80, 8));
      general.items.push_back(DialogItem(WC_EDIT, edits[i], "", ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP,
                                         90, y, 50, 12));
      // Without UDS_SETBUDDYINT the spin does not write its position into the edit, which may hold
      // "None" instead of a number.
      general.items.push_back(
          DialogItem(UPDOWN_CLASS, spins[i], "", (kSpin & ~UDS_SETBUDDYINT) | WS_DISABLED, 140, y, 10, 12));
    }
    AddDialogResource(IDD_TPGENERAL, general);
    return true;
  }();
  (void)registered;
}
