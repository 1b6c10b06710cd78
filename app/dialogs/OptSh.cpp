/*
 * Puts the options sheet together, runs it, and describes the dialog templates its pages are made
 * from. The constructor adds five fixed pages; ShowOptionsSheet adds the tool-tip page and up to
 * two more that depend on the developer switch word, then runs the sheet with the hot keys
 * unregistered. RegisterOptionsResources has to run before the sheet opens, since the pages name
 * their templates only by id. The templates and the page classes share the control ids, and two
 * templates are generated from the same bit tables that the pages use to load and store.
 */
#include "app/dialogs/OptSh.h"

#include <memory>

#include "platform/controls/Controls.h"
#include "platform/resources/Resources.h"

// The pages are members and are added by address, so they live as long as the sheet. They share
// the options and host pointers, which the sheet does not own. The order of the AddPage calls is
// the order of the tabs.
COptSh::COptSh(const char* title, COptKRN* options, IOptionsHost* host)
    : CPropertySheet(title),
      m_general(options, host),
      m_timing(options, host),
      m_requester(options, host),
      m_connection(options, host),
      m_ir(options, host) {
  AddPage(&m_general);
  AddPage(&m_timing);
  AddPage(&m_requester);
  AddPage(&m_connection);
  AddPage(&m_ir);
}

void ShowOptionsSheet(COptKRN& options, IOptionsHost* host) {
  COptSh sheet("Options", &options, host);
  // The sheet receives a bare pointer; this function owns the page and keeps it until DoModal has
  // returned.
  auto tips = std::make_unique<COptTPToolTips>(&options, host);
  sheet.AddPage(tips.get());
  // Declared outside the condition for the same reason: inside it, the pages would be destroyed
  // before the sheet is shown.
  std::unique_ptr<COptYorn> yorn;
  std::unique_ptr<COptHotKey> hotKeys;
  // A word of 0x1 adds only the Yorn page, 0x12 adds the shortcut page too. The word is read
  // before the sheet opens, so a switch changed there affects the pages only at the next opening.
  if (options.GetTBA() != 0) {
    yorn = std::make_unique<COptYorn>(&options, host);
    sheet.AddPage(yorn.get());
    if (options.GetTBA() & 0x10) {
      hotKeys = std::make_unique<COptHotKey>(&options, host);
      sheet.AddPage(hotKeys.get());
    }
  }
  // The shortcut page's control must be able to take any combination.
  options.UnregisterHotKeys();
  // The result is not looked at, because Assign stores a key without waiting for OK. The keys must
  // be registered again after Cancel too.
  sheet.DoModal();
  options.RegisterHotKeys();
}

// ---- Templates ----

namespace {

// A child style, because the sheet hosts the page inside its own window; the caption supplies the
// tab's text.
constexpr DWORD kPageStyle = WS_CHILD | WS_CAPTION | DS_SETFONT;
constexpr short kPageWidth = 316;
constexpr short kPageHeight = 150;
// The automatic style toggles the box by itself, so the click handlers only need to mark the page
// modified.
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
// UDS_AUTOBUDDY attaches the spin to the control created just before it, so each spin must
// directly follow its edit in the item list. UDS_ALIGNRIGHT places it at that edit's edge, which
// is why the spins below are given position 0,0. UDS_NOTHOUSANDS writes 1000 without a separator.
constexpr DWORD kSpin = UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS;
constexpr DWORD kNumberEdit = ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP;
// Has no CBS_SORT: the Connection page converts list positions to ports and rates and needs the
// items in the order they were added.
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;

DialogTemplate Page(const char* title, std::vector<DialogItemTemplate> items) {
  DialogTemplate t;
  t.caption = title;
  t.style = kPageStyle;
  t.cx = kPageWidth;
  t.cy = kPageHeight;
  t.items = std::move(items);
  return t;
}

// The id -1 marks text that no code looks up. An & in a label moves the focus to the next control
// that accepts it, so a label has to stand directly before its control.
DialogItemTemplate Label(const char* text, short x, short y, short cx, short cy = 8) {
  return DialogItem(WC_STATIC, -1, text, SS_LEFT, x, y, cx, cy);
}

DialogItemTemplate Group(const char* text, short x, short y, short cx, short cy) {
  return DialogItem(WC_BUTTON, -1, text, BS_GROUPBOX, x, y, cx, cy);
}

}  // namespace

void RegisterOptionsResources() {
  // The initializer of a static local runs once, so further calls add nothing.
  static const bool done = [] {
    AddDialogResource(IDD_OPT_GENERAL,
                      Page("General", {DialogItem(WC_BUTTON, IDC_OPT_RELOAD, "&Load last Project on startup", kCheck,
                                                  7, 7, 200, 10)}));
    AddDialogResource(
        IDD_OPT_TIMING,
        Page("Timing", {
                           Label("Retry &Delay", 7, 9, 50),
                           DialogItem(WC_EDIT, IDC_OPT_RETRY_DELAY, "", kNumberEdit, 60, 7, 44, 12),
                           DialogItem(UPDOWN_CLASS, IDC_OPT_RETRY_DELAY_SPIN, "", kSpin, 0, 0, 10, 12),
                           Label("ms", 108, 9, 20),
                           Label("&Retries", 7, 27, 50),
                           DialogItem(WC_EDIT, IDC_OPT_RETRIES, "", kNumberEdit, 60, 25, 44, 12),
                           DialogItem(UPDOWN_CLASS, IDC_OPT_RETRIES_SPIN, "", kSpin, 0, 0, 10, 12),
                       }));
    AddDialogResource(IDD_OPT_REQUESTER,
                      Page("Requester",
                           {DialogItem(WC_BUTTON, IDC_OPT_REQUEST,
                                       "&Request settings for devices when settings dialogs are opened, will query "
                                       "the connected device.",
                                       kCheck | BS_MULTILINE | BS_TOP, 7, 7, 302, 20)}));
    // The height of a drop-down list includes its opened part, hence 120 and 150 for controls that
    // look one line high.
    AddDialogResource(
        IDD_OPT_CONNECTION,
        Page("Connection",
             {
                 Label("&Connection", 7, 7, 100),
                 DialogItem(WC_COMBOBOX, IDC_OPT_CONNECTION, "", kDropList, 7, 17, 110, 120),
                 Label("&Baud", 125, 7, 60),
                 DialogItem(WC_COMBOBOX, IDC_OPT_BAUD, "", kDropList, 125, 17, 70, 150),
                 Group("Network Traffic Logging", 7, 38, 302, 64),
                 DialogItem(WC_BUTTON, IDC_OPT_LOG, "&Log to network traffic to file", kCheck, 14, 51, 150, 10),
                 Label("Log File &Path", 14, 66, 100),
                 DialogItem(WC_EDIT, IDC_OPT_LOG_PATH, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 14, 77, 266, 12),
                 DialogItem(WC_BUTTON, IDC_OPT_LOG_BROWSE, "...", BS_PUSHBUTTON | WS_TABSTOP, 284, 76, 18, 14),
             }));
    AddDialogResource(
        IDD_OPT_IR,
        Page("IR Options",
             {
                 Group("IR Operation Learning", 7, 4, 302, 68),
                 Label("&Temp Buffer", 14, 18, 104),
                 DialogItem(WC_COMBOBOX, IDC_OPT_IR_BUFFER, "", kDropList, 122, 16, 80, 60),
                 Label("Ac&quisition Timeout (sec) *", 14, 34, 104),
                 DialogItem(WC_EDIT, IDC_OPT_IR_TIMEOUT, "", kNumberEdit, 122, 32, 40, 12),
                 DialogItem(UPDOWN_CLASS, IDC_OPT_IR_TIMEOUT_SPIN, "", kSpin, 0, 0, 10, 12),
                 DialogItem(WC_BUTTON, IDC_OPT_IR_DUAL, "&Dual Compare", kCheck, 14, 48, 120, 10),
                 DialogItem(WC_BUTTON, IDC_OPT_IR_NO_SPECIAL, "Disable &learning into 5000/5001/6000 codes", kCheck,
                            14, 59, 220, 10),
                 Group("IR Operation Testing", 7, 76, 302, 56),
                 Label("&Sequence Count", 14, 90, 104),
                 DialogItem(WC_EDIT, IDC_OPT_IR_SEQUENCE, "", kNumberEdit, 122, 88, 40, 12),
                 DialogItem(UPDOWN_CLASS, IDC_OPT_IR_SEQUENCE_SPIN, "", kSpin, 0, 0, 10, 12),
                 Label("&Power Level", 14, 106, 104),
                 DialogItem(WC_COMBOBOX, IDC_OPT_IR_POWER, "", kDropList, 122, 104, 80, 60),
                 DialogItem(WC_BUTTON, IDC_OPT_IR_CARRIER, "Use &Carrier", kCheck, 14, 119, 120, 10),
                 Label("* Note: Changing this value requires device engineering to be updated.", 7, 137, 302),
             }));
    {
      // The tool-tip bits by group, in two columns.
      struct Place {
        int control;
        short x, y;
      };
      // Every entry of COptTPToolTips::kBits needs a place here. A bit without one would get no
      // box, would read as unchecked, and would be cleared when the page is stored.
      const Place places[] = {
          {1268, 14, 16}, {1269, 14, 28},  {1270, 14, 40},  {1271, 160, 16}, {1272, 160, 28},
          {1278, 160, 40}, {1273, 14, 70}, {1275, 160, 70}, {1276, 14, 82},  {1274, 14, 112},
          {1279, 160, 112}, {1280, 14, 124}, {1277, 7, 140},
      };
      std::vector<DialogItemTemplate> items = {Group("Common Tips", 7, 4, 302, 52), Group("Page Tips", 7, 58, 302, 38),
                                               Group("Widget Tips", 7, 100, 302, 38)};
      for (const Place& p : places) {
        // Looks up the control's text in the page's own table, so the captions are kept in one
        // place. The boxes are 140 wide, which ends the left column at 154, before the right one
        // at 160; the box at x 7 stands outside the groups and gets 200.
        for (const COptTPToolTips::Bit& b : COptTPToolTips::kBits)
          if (b.control == p.control)
            items.push_back(DialogItem(WC_BUTTON, b.control, b.text, kCheck, p.x, p.y, p.x == 7 ? 200 : 140, 10));
      }
      AddDialogResource(IDD_OPT_TOOLTIPS, Page("ToolTips", std::move(items)));
    }
    {
      std::vector<DialogItemTemplate> items = {Label("Special debug stuff for Yorn", 7, 7, 302)};
      // The rows are 13 units apart: eight boxes run from y 21 to y 112. Two more would still fit
      // in the page height of 150, the tenth ending at 148.
      short y = 21;
      for (const COptYorn::Bit& b : COptYorn::kBits) {
        items.push_back(DialogItem(WC_BUTTON, b.control, b.text, kCheck, 14, y, 229, 10));
        y = static_cast<short>(y + 13);
      }
      AddDialogResource(IDD_OPT_YORN, Page("Yorn", std::move(items)));
    }
    {
      // Built on its own because the extended style is set after DialogItem has made the item.
      DialogItemTemplate hotKey = DialogItem(HOTKEY_CLASS, IDC_OPT_HOTKEY, "", WS_TABSTOP, 165, 27, 140, 13);
      hotKey.exStyle = WS_EX_CLIENTEDGE;
      // The description text has an id of its own so that ShowSelected can fill it. A Yorn check
      // box has the same number, 1363, without a clash, since Item searches only its own page's
      // window.
      AddDialogResource(
          IDD_OPT_HOTKEY,
          Page("Shortcut Keys",
               {
                   Label("Co&mmands", 7, 7, 100),
                   DialogItem(WC_LISTBOX, IDC_OPT_HOTKEY_LIST, "", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7,
                              17, 120, 124),
                   Label("Press &new shortcut key", 165, 17, 140),
                   hotKey,
                   DialogItem(WC_BUTTON, IDC_OPT_HOTKEY_ASSIGN, "A&ssign", BS_PUSHBUTTON | WS_TABSTOP, 165, 46, 50, 14),
                   DialogItem(WC_STATIC, IDC_OPT_HOTKEY_TEXT, "", SS_LEFT, 165, 68, 140, 56),
               }));
    }
    return true;
  }();
  (void)done;
}
