/*
 * Builds the setup pages and the device model dialog in code as lists of controls and hands each
 * finished template to the resource store under its dialog id. The order of a template's items
 * matters: it is the tab order, it ties a label's mnemonic to the control after it, it pairs a
 * spin with the edit before it and it bounds the radio groups. The table-driven pages share one
 * builder fed by a layout, while the others are written out by hand.
 */
#include <cstdio>

#include "devicecfg/ui/DialogStyles.h"
#include "devicecfg/ui/DimDialogIds.h"
#include "devicecfg/ui/DimSensorTables.h"
#include "devicecfg/ui/DimSetupDialogIds.h"
#include "platform/base/MessageBox.h"
#include "platform/controls/Controls.h"
#include "platform/controls/ListView.h"
#include "platform/resources/Resources.h"

namespace {

using dialogstyle::kStatic;
using dialogstyle::kPage;
using dialogstyle::kButton;
using dialogstyle::kSpin;
using dialogstyle::kNumber;
using dialogstyle::kEdit;
using dialogstyle::kDropList;
using dialogstyle::RowNumber;

// The style of a stand-alone dialog with its own caption and close box, where the pages use kPage.
// DS_CENTER places it, so the template needs only a size.
constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;

// Appends as given, so the sequence of Add and AddSpin calls in a builder is the final control
// order.
void Add(DialogTemplate& dialog, std::initializer_list<DialogItemTemplate> items) {
  for (const auto& item : items) dialog.items.push_back(item);
}

// A spin with its buddy edit in front of it (the spin takes the edit before
// it as its buddy).
void AddSpin(DialogTemplate& dialog, int edit, int spin, short x, short y, short cx, DWORD editStyle = kNumber) {
  // The spin starts where the edit ends and is 10 units wide, so the pair takes cx + 10. With x
  // 278 and cx 28 the edit ends at 306 and the spin at 316, level with the right edge of a
  // 100-unit button at 216.
  Add(dialog, {DialogItem(WC_EDIT, edit, "", editStyle, x, y, cx, 12),
               DialogItem(UPDOWN_CLASS, spin, "", kSpin, static_cast<short>(x + cx), y, 10, 12)});
}

DialogTemplate BatteryTest() {
  DialogTemplate page;
  page.caption = "Battery Test";
  page.style = kPage;
  page.cx = 382;
  page.cy = 180;
  // One grid column: select is the id of the check box under its heading, first the id of its edit
  // in row 0, to which the row index is added.
  struct Column {
    const char* heading;
    int select;
    int first;
    short x, cx;
  };
  const Column columns[] = {
      {"Test Result Time", IDC_BAT_SELECT_RESULT_TIME, IDC_BAT_RESULT_TIME_FIRST, 22, 36},
      {"Test Result ID", IDC_BAT_SELECT_RESULT_ID, IDC_BAT_RESULT_ID_FIRST, 60, 32},
      {"Sensor Assign", IDC_BAT_SELECT_SENSOR, IDC_BAT_SENSOR_FIRST, 94, 36},
      {"Progress Test Time", IDC_BAT_SELECT_PROGRESS_TIME, IDC_BAT_PROGRESS_TIME_FIRST, 132, 40},
      {"Progress Test ID", IDC_BAT_SELECT_PROGRESS_ID, IDC_BAT_PROGRESS_ID_FIRST, 174, 36},
  };
  for (const Column& c : columns) {
    page.items.push_back(DialogItem(WC_STATIC, kStatic, c.heading, SS_CENTER, c.x, 2, c.cx, 17));
    page.items.push_back(DialogItem(WC_BUTTON, c.select, "", BS_AUTOCHECKBOX | WS_TABSTOP,
                                    static_cast<short>(c.x + c.cx / 2 - 4), 21, 10, 10));
  }
  // The gaps between the columns' id ranges bound the row count. Twelve rows end at y 34 + 11 * 11
  // + 10 = 165, inside the page; a row index of 13 would give 1140 + 13 = 1153 in the sensor
  // column, which is already the id of the first request button.
  for (int row = 0; row < kDimRows; ++row) {
    const auto y = static_cast<short>(34 + 11 * row);
    page.items.push_back(DialogItem(WC_STATIC, IDC_BAT_LABEL_FIRST + row, RowNumber(row), SS_RIGHT, 2,
                                    static_cast<short>(y + 2), 16, 8));
    // Only the sensor column can be typed into; the other four are read-only.
    for (const Column& c : columns)
      page.items.push_back(DialogItem(WC_EDIT, c.first + row, "",
                                      kEdit | (c.first == IDC_BAT_SENSOR_FIRST ? 0 : ES_READONLY), c.x, y, c.cx, 10));
  }
  // WS_GROUP on the first button keeps the arrow keys from running between the grid and these
  // buttons. The label comes last because the edit added next must follow it directly for Alt+H to
  // reach it.
  Add(page, {
                DialogItem(WC_BUTTON, IDC_BAT_REQUEST_SELECTED, "Request &Selected Channel", kButton | WS_GROUP, 216,
                           4, 100, 14),
                DialogItem(WC_BUTTON, IDC_BAT_REQUEST_ALL, "Request &All Channels", kButton, 216, 20, 100, 14),
                DialogItem(WC_BUTTON, IDC_BAT_WRITE_SELECTED, "&Write Selected Channel", kButton, 216, 36, 100, 14),
                DialogItem(WC_BUTTON, IDC_BAT_WRITE_ALL, "Write All &Channels", kButton, 216, 52, 100, 14),
                DialogItem(WC_BUTTON, IDC_BAT_CANCEL, "Cancel Write", kButton, 216, 68, 100, 14),
                DialogItem(WC_STATIC, kStatic, "Selected C&hannel", SS_LEFT, 216, 89, 60, 8),
            });
  AddSpin(page, IDC_BAT_SELECTED, IDC_BAT_SELECTED_SPIN, 278, 87, 28);
  Add(page, {
                DialogItem(WC_BUTTON, IDC_BAT_REQUEST_RESULTS, "Request Test &Results", kButton | WS_GROUP, 216, 104,
                           100, 14),
                DialogItem(WC_BUTTON, IDC_BAT_REQUEST_PROGRESS, "Request Test &Progress", kButton, 216, 120, 100, 14),
                DialogItem(WC_BUTTON, kStatic, "Battery Test Init", BS_GROUPBOX, 216, 136, 160, 40),
                DialogItem(WC_STATIC, kStatic, "Test &ID", SS_LEFT, 222, 149, 34, 8),
            });
  AddSpin(page, IDC_BAT_TEST_ID, IDC_BAT_TEST_ID_SPIN, 258, 147, 28);
  // WS_GROUP on Messages opens the radio group, which runs to the end of the template since no
  // later control has that style. The three auto radio buttons clear one another within it; a
  // WS_GROUP on either of the later two would split the choice.
  Add(page, {
                DialogItem(WC_STATIC, kStatic, "Test &Time", SS_LEFT, 222, 162, 34, 8),
                DialogItem(WC_EDIT, IDC_BAT_TEST_TIME, "", kEdit, 258, 160, 38, 12),
                DialogItem(WC_BUTTON, IDC_BAT_INITIATE, "I&nitiate Test", kButton, 304, 153, 66, 14),
                DialogItem(WC_BUTTON, IDC_BAT_CONNECTION_GROUP, "Connection Type", BS_GROUPBOX, 320, 2, 58, 50),
                DialogItem(WC_BUTTON, IDC_BAT_MESSAGES, "&Messages", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 324,
                           14, 52, 10),
                DialogItem(WC_BUTTON, IDC_BAT_BASE_INTERFACE, "&Base Interface", BS_AUTORADIOBUTTON, 324, 26, 52, 10),
                DialogItem(WC_BUTTON, IDC_BAT_CACHE, "Cach&e", BS_AUTORADIOBUTTON, 324, 38, 52, 10),
            });
  return page;
}

DialogTemplate Engineering() {
  DialogTemplate page;
  page.caption = "Engineering";
  page.style = kPage;
  // Alone in its sheet, it makes the sheet wide enough for a title with the
  // longest device names.
  page.cx = 340;
  page.cy = 178;
  Add(page, {DialogItem(WC_STATIC, kStatic, "&Box Number", SS_LEFT, 7, 9, 60, 8)});
  AddSpin(page, IDC_ENG_BOX, IDC_ENG_BOX_SPIN, 70, 7, 40);
  Add(page, {DialogItem(WC_STATIC, kStatic, "Start &Delay", SS_LEFT, 7, 25, 60, 8)});
  AddSpin(page, IDC_ENG_START_DELAY, IDC_ENG_START_DELAY_SPIN, 70, 23, 40);
  // This label has an id of its own, so code can find it with GetDlgItem; the labels that share
  // kStatic cannot be told apart that way.
  Add(page, {DialogItem(WC_STATIC, IDC_ENG_START_PRESET_LABEL, "Start &Preset", SS_LEFT, 7, 41, 60, 8)});
  AddSpin(page, IDC_ENG_START_PRESET, IDC_ENG_START_PRESET_SPIN, 70, 39, 40);
  Add(page, {DialogItem(WC_STATIC, kStatic, "Co&mms Delay", SS_LEFT, 7, 57, 60, 8)});
  AddSpin(page, IDC_ENG_COMMS_DELAY, IDC_ENG_COMMS_DELAY_SPIN, 70, 55, 40);
  // SS_NOPREFIX makes an ampersand in text set at run time show as itself instead of underlining
  // the next letter. The request, write and cancel ids have the same values as on the battery test
  // page, which works because an id has to be unique only within its own dialog.
  Add(page, {
                DialogItem(WC_BUTTON, IDC_ENG_VARNET2, "Default to &Varnet 2", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP,
                           7, 75, 110, 10),
                DialogItem(WC_BUTTON, IDC_ENG_SIGNON, "Enable &Signon", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 89, 110,
                           10),
                DialogItem(WC_STATIC, IDC_ENG_MAX_CHANNEL, "", SS_LEFT | SS_NOPREFIX, 7, 106, 110, 8),
                DialogItem(WC_BUTTON, kStatic, "Firmware", BS_GROUPBOX, 130, 4, 203, 100),
                DialogItem(WC_STATIC, IDC_ENG_IDENTITY, "", SS_LEFT | SS_NOPREFIX, 136, 16, 191, 84),
                DialogItem(WC_BUTTON, IDC_ENG_REQUEST, "&Request Data", kButton | WS_GROUP, 7, 156, 60, 14),
                DialogItem(WC_BUTTON, IDC_ENG_WRITE, "&Write Data", kButton, 72, 156, 60, 14),
                DialogItem(WC_BUTTON, IDC_ENG_CANCEL, "Cancel Write", kButton, 137, 156, 60, 14),
            });
  return page;
}

DialogTemplate IRProperties() {
  DialogTemplate page;
  page.caption = "IR Properties";
  page.style = kPage;
  page.cx = 300;
  page.cy = 178;
  // The height of 80 given to the combo boxes includes the opened list, so it does not push into
  // the rows below while the list is closed. ES_UPPERCASE turns typed hex letters into capitals.
  Add(page, {
                DialogItem(WC_STATIC, kStatic, "IR Buffer &0 Vector (hex)", SS_LEFT, 7, 9, 118, 8),
                DialogItem(WC_EDIT, IDC_IRE_VECTOR0, "", kEdit | ES_UPPERCASE | WS_GROUP, 128, 7, 40, 12),
                DialogItem(WC_STATIC, kStatic, "IR Buffer &1 Vector (hex)", SS_LEFT, 7, 25, 118, 8),
                DialogItem(WC_EDIT, IDC_IRE_VECTOR1, "", kEdit | ES_UPPERCASE, 128, 23, 40, 12),
                DialogItem(WC_STATIC, kStatic, "TX &Sync Mode", SS_LEFT, 7, 41, 118, 8),
                DialogItem(WC_COMBOBOX, IDC_IRE_SYNC_MODE, "", kDropList, 128, 39, 120, 80),
                DialogItem(WC_STATIC, kStatic, "TX &LED Colour", SS_LEFT, 7, 57, 118, 8),
                DialogItem(WC_COMBOBOX, IDC_IRE_LED_COLOUR, "", kDropList, 128, 55, 60, 80),
                DialogItem(WC_STATIC, kStatic, "TX &End Time (ms)", SS_LEFT, 7, 73, 118, 8),
            });
  AddSpin(page, IDC_IRE_END_TIME, IDC_IRE_END_TIME_SPIN, 128, 71, 40);
  Add(page, {
                DialogItem(WC_BUTTON, IDC_IRE_BEEP, "Enable Budgie (Bee&p)", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP,
                           7, 89, 150, 10),
                DialogItem(WC_STATIC, kStatic, "Acquisition Timeout (sec) (Application option)", SS_LEFT, 7, 107,
                           170, 8),
                DialogItem(WC_EDIT, IDC_IRE_ACQ_TIMEOUT, "", kEdit | ES_READONLY, 180, 105, 30, 12),
                DialogItem(WC_BUTTON, IDC_IRE_DEFAULTS, "Load &Default Values", kButton | WS_GROUP, 7, 156, 90, 14),
                DialogItem(WC_BUTTON, IDC_IRE_UPDATE, "&Update EEPROM file", kButton, 102, 156, 90, 14),
            });
  return page;
}

// Two columns of label and control, the decoded reply beside them.
DialogTemplate TablePage(const DimTablePage& layout) {
  // The layout's table must not be null and its labels need an entry for each table row, since
  // both are used below without a check.
  DialogTemplate page;
  page.caption = layout.caption;
  page.style = kPage;
  page.cx = 382;
  page.cy = 180;
  // A layout without an instance label gets no instance spin. The table rows start at y 26 either
  // way, so the top strip then stays empty.
  if (layout.instanceLabel) {
    Add(page, {DialogItem(WC_STATIC, kStatic, layout.instanceLabel, SS_LEFT, 7, 9, 40, 8)});
    AddSpin(page, IDC_MOT_INSTANCE, IDC_MOT_INSTANCE_SPIN, 70, 7, 44);
  }
  const DimControlTable& table = *layout.table;
  // Rounding up gives the left column the odd row: with 7 rows, 0 to 3 go left and 4 to 6 right,
  // and row 4 starts again at y 26. Eight rows in a column end at 26 + 16 * 7 + 12 = 150; a ninth
  // would reach 166 and run into the buttons at y 160.
  const int perColumn = (table.count + 1) / 2;
  for (int r = 0; r < table.count; ++r) {
    const DimControlEntry& row = table.rows[r];
    const auto x = static_cast<short>(r < perColumn ? 7 : 135);
    const auto y = static_cast<short>(26 + 16 * (r % perColumn));
    // Only the first row opens a group. The style goes on the control itself, not on its label,
    // because the label is not what takes the focus.
    const DWORD first = r == 0 ? WS_GROUP : 0;
    // A check box carries its label as its own caption, so it needs no static text and takes the
    // width of both.
    if (row.kind == kDimControlCheck) {
      page.items.push_back(
          DialogItem(WC_BUTTON, row.id, layout.labels[r], BS_AUTOCHECKBOX | WS_TABSTOP | first, x, y, 116, 10));
      continue;
    }
    page.items.push_back(
        DialogItem(WC_STATIC, kStatic, layout.labels[r], SS_LEFT | SS_NOPREFIX, x, static_cast<short>(y + 2), 66, 8));
    // Here cx is the left edge of the control, not a width. A spin pair ends at x + 68 + 44 + 10,
    // which is 129 in the left column and 257 in the right, clear of the list at 264.
    const auto cx = static_cast<short>(x + 68);
    // Any kind that is neither check nor combo is built as a spin. The table's id goes to the spin
    // and not to the edit, because the code that fills and reads the controls looks up the spin by
    // that id and reaches the edit as its buddy.
    if (row.kind == kDimControlCombo)
      page.items.push_back(DialogItem(WC_COMBOBOX, row.id, "", kDropList | first, cx, y, 54, 120));
    else
      AddSpin(page, row.id + kDimTableBuddyOffset, row.id, cx, y, 44, kNumber | first);
  }
  Add(page, {
                DialogItem(WC_LISTVIEW, IDC_MOT_LIST, "", LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,
                           264, 7, 111, 145),
                DialogItem(WC_BUTTON, IDC_MOT_REQUEST, "&Request Data", kButton | WS_GROUP, 7, 160, 60, 14),
                DialogItem(WC_BUTTON, IDC_MOT_WRITE, "&Write Data", kButton, 72, 160, 60, 14),
            });
  return page;
}

DialogTemplate PEIREnable() {
  DialogTemplate page;
  page.caption = "PEIR Enable";
  page.style = kPage;
  page.cx = 300;
  page.cy = 178;
  Add(page, {DialogItem(WC_STATIC, kStatic, "&Area", SS_LEFT, 7, 9, 30, 8)});
  AddSpin(page, IDC_PIR_AREA, IDC_PIR_AREA_SPIN, 70, 7, 44);
  Add(page, {DialogItem(WC_STATIC, kStatic, "Preset", SS_LEFT, 7, 28, 60, 8)});
  // The 14-unit numbers start at 70 + 18 * preset and the 10-unit check boxes below at 72 + 18 *
  // preset, so both are centred on 77 + 18 * preset.
  for (int preset = 0; preset < 8; ++preset)
    page.items.push_back(DialogItem(WC_STATIC, kStatic, RowNumber(preset), SS_CENTER,
                                    static_cast<short>(70 + 18 * preset), 28, 14, 8));
  Add(page, {DialogItem(WC_STATIC, kStatic, "Motion Enable", SS_LEFT, 7, 45, 60, 8)});
  // Motion and PE ids alternate, hence the step of 2: the third preset has index 2 and gets 1224 +
  // 4 = 1228 here and 1229 in the PE row.
  for (int preset = 0; preset < 8; ++preset)
    page.items.push_back(DialogItem(WC_BUTTON, IDC_PIR_MOTION_FIRST + 2 * preset, "",
                                    BS_AUTOCHECKBOX | WS_TABSTOP | (preset == 0 ? WS_GROUP : 0),
                                    static_cast<short>(72 + 18 * preset), 44, 10, 10));
  Add(page, {DialogItem(WC_BUTTON, IDC_PIR_WRITE_MOTION, "Write\n&Motion", kButton | BS_MULTILINE | WS_GROUP, 222, 38,
                        34, 22)});
  Add(page, {DialogItem(WC_STATIC, kStatic, "PE Enable", SS_LEFT, 7, 71, 60, 8)});
  for (int preset = 0; preset < 8; ++preset)
    page.items.push_back(DialogItem(WC_BUTTON, IDC_PIR_PE_FIRST + 2 * preset, "",
                                    BS_AUTOCHECKBOX | WS_TABSTOP | (preset == 0 ? WS_GROUP : 0),
                                    static_cast<short>(72 + 18 * preset), 70, 10, 10));
  Add(page, {
                DialogItem(WC_BUTTON, IDC_PIR_WRITE_PE, "Write\n&PE", kButton | BS_MULTILINE | WS_GROUP, 222, 64, 34,
                           22),
                DialogItem(WC_BUTTON, IDC_PIR_PANIC, "Pa&nic", kButton | WS_GROUP, 7, 96, 60, 14),
                DialogItem(WC_BUTTON, IDC_PIR_UNPANIC, "&Unpanic", kButton, 72, 96, 60, 14),
                DialogItem(WC_BUTTON, IDC_PIR_PANEL_ENABLE, "Panel &Enable", kButton, 137, 96, 60, 14),
                DialogItem(WC_BUTTON, IDC_PIR_PANEL_DISABLE, "Panel &Disable", kButton, 202, 96, 60, 14),
                DialogItem(WC_BUTTON, IDC_PIR_CONNECTION_GROUP, "Connection Type", BS_GROUPBOX, 7, 118, 80, 54),
                DialogItem(WC_BUTTON, IDC_PIR_MESSAGES, "Me&ssages", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 13,
                           130, 70, 10),
                DialogItem(WC_BUTTON, IDC_PIR_BASE_INTERFACE, "&Base Interface", BS_AUTORADIOBUTTON, 13, 143, 70, 10),
                DialogItem(WC_BUTTON, IDC_PIR_CACHE, "Cac&he", BS_AUTORADIOBUTTON, 13, 156, 70, 10),
            });
  return page;
}

DialogTemplate SerialNumber() {
  DialogTemplate dialog;
  dialog.caption = "Device Model Settings";
  dialog.style = kPopup;
  dialog.cx = 200;
  dialog.cy = 112;
  // Exit has the id IDCANCEL, so it gives the same command as Esc. As the default button it is
  // also what Enter presses while the focus is in one of the edits.
  dialog.items = {
      DialogItem(WC_STATIC, IDC_SN_CAPTION, "", SS_LEFT | SS_NOPREFIX, 7, 7, 186, 18),
      DialogItem(WC_STATIC, kStatic, "&Serial Number", SS_LEFT, 7, 32, 90, 8),
      DialogItem(WC_EDIT, IDC_SN_SERIAL, "", kEdit | WS_GROUP, 7, 42, 90, 12),
      DialogItem(WC_BUTTON, IDC_SN_APPLY_SERIAL, "Apply Serial &Number", kButton, 103, 41, 90, 14),
      DialogItem(WC_STATIC, kStatic, "&Model", SS_LEFT, 7, 62, 90, 8),
      DialogItem(WC_EDIT, IDC_SN_MODEL, "", kEdit, 7, 72, 90, 12),
      DialogItem(WC_BUTTON, IDC_SN_APPLY_MODEL, "&Apply Model Code", kButton, 103, 71, 90, 14),
      DialogItem(WC_BUTTON, IDCANCEL, "E&xit", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 143, 92, 50, 14),
  };
  return dialog;
}

}  // namespace

void RegisterDimSetupDialogResources() {
  // The initialiser of a function-local static runs once, so later calls skip the whole block. The
  // first call has to come before a dialog with one of these ids is created.
  static const bool registered = [] {
    AddDialogResource(IDD_DIM_BATTERYTEST, BatteryTest());
    AddDialogResource(IDD_DIM_ENGINEERING, Engineering());
    AddDialogResource(IDD_DIM_IRPROPERTIES, IRProperties());
    AddDialogResource(IDD_DIM_MOTION, TablePage(kDimMotionPage));
    AddDialogResource(IDD_DIM_PEFUNCTIONS, TablePage(kDimPEFunctionPage));
    AddDialogResource(IDD_DIM_BUTTONS, TablePage(kDimButtonPage));
    AddDialogResource(IDD_DIM_PEENGINEERING, TablePage(kDimPEEngineeringPage));
    AddDialogResource(IDD_DIM_PEIRENABLE, PEIREnable());
    AddDialogResource(IDD_SERIALNUMBER, SerialNumber());
    return true;
  }();
  (void)registered;
}
