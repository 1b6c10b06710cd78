/*
 * Builds the dialog templates for the firmware update dialogs, the filter sheet's pages, the
 * temporary filter dialog and the translation page in code, and adds them to the resources by id.
 * Small helpers append groups, labels, spin rows, port choices and OK/Cancel pairs to a template's
 * item list; one builder per layout then hands the finished template to AddDialogResource. The
 * order of the pushes matters as much as the coordinates: it sets the tab order, the control a
 * label's shortcut leads to, and where a WS_GROUP run of radio buttons ends. Control ids need to
 * be unique only within one template, and several numbers are used again in others.
 * RegisterDeviceToolResources runs the builders once.
 */
#include <cstdio>
#include <vector>

#include "devicecfg/ui/DialogStyles.h"
#include "devicecfg/CommsSettings.h"
#include "devicecfg/ui/DeviceToolIds.h"
#include "platform/base/MessageBox.h"
#include "platform/controls/Controls.h"
#include "platform/resources/Resources.h"

namespace {

using dialogstyle::kStatic;
using dialogstyle::kPage;
using dialogstyle::kButton;
using dialogstyle::kEdit;
using dialogstyle::kNumber;
using dialogstyle::kSpin;
using dialogstyle::kDropList;

// For free-standing dialogs, which also get OK and Cancel from OkCancel. Templates built with
// kPage are pages of a sheet and have no such buttons of their own.
constexpr DWORD kDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
// Has no WS_TABSTOP or WS_GROUP on purpose. The first button of a set adds both, so Tab stops at
// the set once, the arrow keys move inside it, and checking one button clears only the others up
// to the next WS_GROUP.
constexpr DWORD kRadio = BS_AUTORADIOBUTTON;
constexpr DWORD kGroupBox = BS_GROUPBOX;

using Items = std::vector<DialogItemTemplate>;

// Labels take the shared kStatic id unless the caller gives one. Pass an id only where code must
// find the label later, for instance to hide it or change its text.
DialogItemTemplate Label(const char* text, short x, short y, short cx, int id = kStatic) {
  return DialogItem(WC_STATIC, id, text, SS_LEFT, x, y, cx, 8);
}
DialogItemTemplate Group(const char* text, short x, short y, short cx, short cy, int id = kStatic) {
  return DialogItem(WC_BUTTON, id, text, kGroupBox, x, y, cx, cy);
}

// A label, a number edit and its spin on one line.
void SpinRow(Items& items, const char* label, int edit, int spin, short x, short y, short labelWidth,
             short editWidth, int labelId = kStatic) {
  // The label goes in before its edit because a static's shortcut moves the focus to the next
  // control in template order. It sits 2 units lower so that its 8-unit text is centred on the
  // 12-unit edit.
  items.push_back(DialogItem(WC_STATIC, labelId, label, SS_LEFT, x, static_cast<short>(y + 2), labelWidth, 8));
  // Edit and spin follow from the widths: x 14, label width 84 and edit width 44 put the edit at
  // 98 and the spin at 142. The sums are ints, so they are cast back to the template's short.
  items.push_back(DialogItem(WC_EDIT, edit, "", kNumber, static_cast<short>(x + labelWidth), y, editWidth, 12));
  items.push_back(DialogItem(UPDOWN_CLASS, spin, "", kSpin, static_cast<short>(x + labelWidth + editWidth), y, 10, 12));
}

// The port choice at the top of every filter sheet page.
void PortGroup(Items& items, short width) {
  // Covers y 4 to 30, so a page's own controls start below that. Callers pass the page width less
  // 14, leaving a margin of 7 on both sides: 490 gives 476.
  items.push_back(Group("Comm port selection", 7, 4, width, 26, IDC_PORT_GROUP));
  // WS_GROUP keeps the port pair apart from the page's other radio buttons. A page that adds radio
  // buttons after this must open a new group, or choosing one would clear the port choice.
  items.push_back(DialogItem(WC_BUTTON, IDC_PORT1, "Comm Port &1 (non isolated)", kRadio | WS_GROUP | WS_TABSTOP, 14,
                             15, 120, 10));
  items.push_back(DialogItem(WC_BUTTON, IDC_PORT2, "Comm Port &2 (RJ - isolated)", kRadio, 140, 15, 120, 10));
}

// The right argument is the right edge of Cancel, not a left position. With 268, OK covers 164 to
// 214 and Cancel 218 to 268, a gap of 4.
void OkCancel(Items& items, short right, short y) {
  items.push_back(DialogItem(WC_BUTTON, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP,
                             static_cast<short>(right - 104), y, 50, 14));
  items.push_back(DialogItem(WC_BUTTON, IDCANCEL, "Cancel", kButton, static_cast<short>(right - 50), y, 50, 14));
}

// Sets only the caption, style and size; other fields of the template keep their defaults and the
// item list starts empty for the caller to fill.
DialogTemplate Template(const char* caption, DWORD style, short cx, short cy) {
  DialogTemplate t;
  t.caption = caption;
  t.style = style;
  t.cx = cx;
  t.cy = cy;
  return t;
}

void UpdateFirmware() {
  DialogTemplate t = Template("Update Device Firmware", kDialog, 276, 190);
  Items& i = t.items;
  i.push_back(Label("&Device", 8, 9, 60));
  // The height of a drop-down list counts its opened list, so 120 does not mean that it covers the
  // controls below while closed. The entries are not part of the template.
  i.push_back(DialogItem(WC_COMBOBOX, IDC_FW_DEVICE, "", kDropList | WS_GROUP, 72, 7, 140, 120));
  i.push_back(Label("Bo&x Number", 8, 27, 60));
  i.push_back(DialogItem(WC_EDIT, IDC_FW_BOX, "", kNumber, 72, 25, 44, 12));
  i.push_back(DialogItem(UPDOWN_CLASS, IDC_FW_BOX_SPIN, "", kSpin, 116, 25, 10, 12));
  i.push_back(Label("&Accessory Module", 8, 45, 62));
  i.push_back(DialogItem(WC_COMBOBOX, IDC_FW_BOARD, "", kDropList, 72, 43, 90, 90));
  i.push_back(Label("&Filename", 8, 63, 60));
  i.push_back(DialogItem(WC_EDIT, IDC_FW_PATH, "", kEdit, 72, 61, 140, 12));
  i.push_back(DialogItem(WC_BUTTON, IDC_FW_BROWSE, "&Browse...", kButton, 218, 60, 50, 14));
  i.push_back(DialogItem(WC_BUTTON, IDC_FW_OPTION, "&Old Style", kCheck, 72, 79, 120, 10));
  i.push_back(Group("File Data", 8, 94, 260, 70));
  // Starts empty, with a height of 54 that leaves room for six lines of 8-unit text.
  i.push_back(DialogItem(WC_STATIC, IDC_FW_INFO, "", SS_LEFT, 14, 105, 248, 54));
  OkCancel(i, 268, 170);
  AddDialogResource(IDD_UPDATE_FW, t);
}

void UpdateFirmwareRange() {
  DialogTemplate t = Template("Update a range of devices", kPage, 276, 206);
  Items& i = t.items;
  i.push_back(Group("Device Details", 7, 4, 262, 62));
  i.push_back(Label("&Device", 14, 17, 80));
  // Shares its id, like the path edit and the browse button, with the single-device dialog. The
  // box numbers have ids of their own because this page needs a lowest and a highest one.
  i.push_back(DialogItem(WC_COMBOBOX, IDC_FW_DEVICE, "", kDropList | WS_GROUP, 98, 15, 140, 120));
  SpinRow(i, "Mi&nimum Box Number", IDC_FWR_MIN_BOX, IDC_FWR_MIN_BOX_SPIN, 14, 32, 84, 44);
  SpinRow(i, "Ma&ximum Box Number", IDC_FWR_MAX_BOX, IDC_FWR_MAX_BOX_SPIN, 14, 48, 84, 44);
  i.push_back(Group("Search Details", 7, 70, 262, 30));
  i.push_back(DialogItem(WC_BUTTON, IDC_FWR_FORCE_D1, "&Force D1 Search", kCheck | WS_GROUP, 14, 83, 80, 10));
  SpinRow(i, "Search &Retries", IDC_FWR_RETRIES, IDC_FWR_RETRIES_SPIN, 120, 82, 60, 30);
  i.push_back(Group("Firmware File Details", 7, 104, 262, 96));
  i.push_back(Label("Firmware F&ilename", 14, 115, 120));
  i.push_back(DialogItem(WC_EDIT, IDC_FW_PATH, "", kEdit | WS_GROUP, 14, 126, 192, 12));
  i.push_back(DialogItem(WC_BUTTON, IDC_FW_BROWSE, "&Browse...", kButton, 212, 125, 50, 14));
  i.push_back(DialogItem(WC_STATIC, IDC_FWR_INFO, "", SS_LEFT, 14, 143, 248, 54));
  AddDialogResource(IDD_UPDATE_FW_RANGE, t);
}

void UpdateFirmwareReport() {
  DialogTemplate t = Template("Report", kPage, 276, 206);
  Items& i = t.items;
  i.push_back(Group("Report Details", 7, 4, 262, 130));
  i.push_back(Label("Report &Filename", 14, 17, 120));
  // The same id as the firmware path on the range page, but here it holds the report's name. Look
  // it up through this page's own window, or the wrong file name is read.
  i.push_back(DialogItem(WC_EDIT, IDC_FW_PATH, "", kEdit | WS_GROUP, 14, 28, 192, 12));
  i.push_back(DialogItem(WC_BUTTON, IDC_FW_BROWSE, "&Browse...", kButton, 212, 27, 50, 14));
  // Stands outside the loop below because its id, 1512, comes after the run of flag ids although
  // it is bit 0 of the flags.
  i.push_back(DialogItem(WC_BUTTON, IDC_FWP_DISABLE, "&Disable Report", kCheck, 14, 48, 240, 10));
  // The order of the texts fixes the flag: entry f gets id 1507 + f and stands for bit f + 1, so
  // the third text is 1509 and bit 3. A sixth entry would take 1512, the id of the disable box.
  const char* flags[5] = {"Add record fields &headings", "&Place rabbit ears on strings",
                          "Report all r&eset messages", "&Check D1 signon as OK for firmware update",
                          "Report events to the parent application for R&T view"};
  for (int f = 0; f < 5; ++f)
    i.push_back(DialogItem(WC_BUTTON, IDC_FWP_FIRST_FLAG + f, flags[f], kCheck, 14, static_cast<short>(62 + 14 * f),
                           240, 10));
  AddDialogResource(IDD_UPDATE_FW_REPORT, t);
}

// One transmission row: its label and four radio buttons.
void TransmissionRowItems(Items& items, int first, const char* label, short x, short y) {
  // A row uses five ids in sequence, the buttons at first to first + 3 and the label at first + 4.
  // Row starts must therefore be at least 5 apart: 1114 takes 1114 to 1118, and the next row
  // starts at 1119.
  items.push_back(DialogItem(WC_STATIC, first + 4, label, SS_LEFT, x, static_cast<short>(y + 1), 92, 8));
  // The buttons carry no text; the column headings name them. The first one opens a new group, so
  // a choice in one row leaves the other rows alone.
  for (int c = 0; c < 4; ++c)
    items.push_back(DialogItem(WC_BUTTON, first + c, "", kRadio | (c == 0 ? WS_GROUP | WS_TABSTOP : 0),
                               static_cast<short>(x + 96 + 38 * c), y, 10, 10));
}

void TransmissionPage() {
  DialogTemplate t = Template("Logical", kPage, 490, 196);
  Items& i = t.items;
  PortGroup(i, 476);
  struct Row {
    int first;
    const char* label;
  };
  // Rows in their place on the page; the page stacks the shown ones.
  const Row v1[] = {{1087, "Presets"},         {1114, "Repeating"},    {1119, "Programming"},
                    {1124, "Load Current"},    {1129, "Breaker Trip"}, {1134, "Spare"},
                    {1139, "Others"},          {1179, "Watchdog (Global)"}, {1184, "Other Global"}};
  const Row v2[] = {{1144, "Presets"},   {1149, "Names"},
                    {1154, "Programming"}, {1159, "One Touch"},
                    {1164, "Logical Config Programming"}, {1169, "Physical Fade level"},
                    {1174, "Others"},    {1189, "Watchdog (Global)"},
                    {1194, "Other Global"}, {1204, "Spare"}};
  // Column c of the headings belongs to button first + c, so this order and the button ids must
  // change together.
  const char* columns[4] = {"TL + Pass", "TL + Block", "Pass", "Block"};
  for (int g = 0; g < 2; ++g) {
    // The groups start at 7 and 249. With a width of 236 the first ends at 243, which leaves a gap
    // of 6.
    const auto gx = static_cast<short>(7 + 242 * g);
    i.push_back(Group(g == 0 ? "Varnet 1 Logical Transmission" : "Varnet 2 Logical Transmission", gx, 34, 236, 140,
                      g == 0 ? IDC_PFL_V1_GROUP : IDC_PFL_V2_GROUP));
    // Each heading is 38 wide and centred, so its middle is at gx + 108 + 38 * c. The 10-unit
    // radio buttons start at gx + 103 + 38 * c and have the same middle.
    for (int c = 0; c < 4; ++c)
      i.push_back(DialogItem(WC_STATIC, kStatic, columns[c], SS_CENTER, static_cast<short>(gx + 89 + 38 * c), 45, 38,
                             8));
    short y = 57;
    if (g == 0) {
      for (const Row& r : v1) {
        TransmissionRowItems(i, r.first, r.label, static_cast<short>(gx + 7), y);
        y = static_cast<short>(y + 11);
      }
      // The tenth row of the left group, at y 57 + 9 * 11 = 156, level with the last row on the
      // right. It keeps the row pattern: buttons 1199 to 1202, label 1203, and the same x
      // positions as TransmissionRowItems gives.
      i.push_back(DialogItem(WC_STATIC, IDC_PFL_FLAG_LABEL, "3c Messages", SS_LEFT, static_cast<short>(gx + 7),
                             static_cast<short>(y + 1), 92, 8));
      for (int c = 0; c < 4; ++c)
        i.push_back(DialogItem(WC_BUTTON, IDC_PFL_FLAG_PASS + c, "", kRadio | (c == 0 ? WS_GROUP | WS_TABSTOP : 0),
                               static_cast<short>(gx + 103 + 38 * c), y, 10, 10));
    } else {
      for (const Row& r : v2) {
        TransmissionRowItems(i, r.first, r.label, static_cast<short>(gx + 7), y);
        y = static_cast<short>(y + 11);
      }
    }
  }
  i.push_back(DialogItem(WC_STATIC, IDC_PFL_LIMIT_LABEL, "&Logical Packet Length Limit", SS_LEFT, 14, 181, 110, 8));
  // WS_GROUP here ends the radio group of the last row above.
  i.push_back(DialogItem(WC_EDIT, IDC_PFL_LIMIT, "", kNumber | WS_GROUP, 126, 179, 36, 12));
  i.push_back(DialogItem(UPDOWN_CLASS, IDC_PFL_LIMIT_SPIN, "", kSpin, 162, 179, 10, 12));
  AddDialogResource(IDD_PASSFILT_LOG, t);
}

// Builds both range pages from one layout. Apart from the lowest edit they use the same control
// ids, so code for either page can address the controls alike; the flag otherwise changes only the
// texts.
void RangePage(UINT id, bool area) {
  DialogTemplate t = Template(area ? "Logical Area Ranges" : "Device Ranges", kPage, 300, 190);
  Items& i = t.items;
  PortGroup(i, 286);
  // Opens a group of its own so that Pass and Block do not clear the port buttons pushed just
  // before.
  i.push_back(DialogItem(WC_BUTTON, IDC_RNG_PASS, area ? "&Pass this area range" : "&Pass Messages",
                         kRadio | WS_GROUP | WS_TABSTOP, 14, 38, 110, 10));
  i.push_back(DialogItem(WC_BUTTON, IDC_RNG_BLOCK, area ? "Bloc&k this area range" : "Bloc&k Messages", kRadio, 130,
                         38, 110, 10));
  // WS_GROUP on the list closes the Pass and Block group.
  i.push_back(DialogItem(WC_LISTBOX, IDC_RNG_LIST, "", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, 7,
                         54, 160, 128));
  i.push_back(Label("Device &Type", 176, 56, 110, IDC_RNG_DEVICE_LABEL));
  i.push_back(DialogItem(WC_COMBOBOX, IDC_RNG_DEVICE, "", kDropList, 176, 66, 116, 120));
  i.push_back(Label(area ? "Mi&nimum area" : "Mi&nimum Box", 176, 88, 70, IDC_RNG_MIN_LABEL));
  // The one id that differs between the pages: 1029 for areas, 1098 for devices. Code that reads
  // or sets the lowest value must pick the id by page, while the spin beside it has the same id on
  // both.
  i.push_back(DialogItem(WC_EDIT, area ? IDC_RNG_MIN : IDC_RNG_MIN_DEV, "", kNumber, 246, 86, 36, 12));
  i.push_back(DialogItem(UPDOWN_CLASS, IDC_RNG_MIN_SPIN, "", kSpin, 282, 86, 10, 12));
  i.push_back(Label(area ? "Ma&ximum area" : "Ma&ximum Box", 176, 106, 70, IDC_RNG_MAX_LABEL));
  i.push_back(DialogItem(WC_EDIT, IDC_RNG_MAX, "", kNumber, 246, 104, 36, 12));
  i.push_back(DialogItem(UPDOWN_CLASS, IDC_RNG_MAX_SPIN, "", kSpin, 282, 104, 10, 12));
  i.push_back(DialogItem(WC_BUTTON, IDC_RNG_ADD, area ? "<- &Add Range" : "&Add Range", kButton, 176, 126, 116, 14));
  i.push_back(DialogItem(WC_BUTTON, IDC_RNG_REMOVE, area ? "&Remove Selected Range" : "&Remove Range", kButton, 176,
                         144, 116, 14));
  AddDialogResource(id, t);
}

void ProtocolPage() {
  DialogTemplate t = Template("Communications Protocol", kPage, 470, 234);
  Items& i = t.items;
  PortGroup(i, 456);
  // Protocol and duplex.
  i.push_back(Group("Protocol", 7, 34, 100, 92));
  // The position is the protocol choice, 0 to 6, that GetProtocolLayout takes, with ids 1034 to
  // 1040. The list cannot simply grow: an eighth button would get 1041, the first duplex id.
  const char* protocols[7] = {"Var&net", "Varnet 1 &Only", "Varnet 2 On&ly", "&RS232", "D&MX", "D&etect", "&Closed"};
  for (int p = 0; p < 7; ++p)
    i.push_back(DialogItem(WC_BUTTON, IDC_CP_PROTOCOL_FIRST + p, protocols[p],
                           kRadio | (p == 0 ? WS_GROUP | WS_TABSTOP : 0), 14, static_cast<short>(45 + 11 * p), 88,
                           10));
  i.push_back(Group("Duplex", 7, 130, 100, 58));
  const char* duplex[4] = {"Half Duplex (Varnet)", "Transmission Only", "Receive Only", "Full Duplex (RS 232)"};
  for (int d = 0; d < 4; ++d)
    i.push_back(DialogItem(WC_BUTTON, IDC_CP_DUPLEX_FIRST + d, duplex[d], kRadio | (d == 0 ? WS_GROUP | WS_TABSTOP : 0),
                           14, static_cast<short>(141 + 11 * d), 88, 10));
  // Baud rates in two columns; the second holds the long "250000 (DMX)".
  i.push_back(Group("Baud Rate", 112, 34, 120, 92));
  // Button b shows the text of kBaudChoices[b], so its id less 1048 is the index into that table,
  // which needs at least 14 entries. Seven go in each column: b = 9 gets id 1057 at x 160, y 45 +
  // 11 * 2 = 67. A fifteenth would get 1062, the id of the DMX Idle Time edit.
  for (int b = 0; b < 14; ++b)
    i.push_back(DialogItem(WC_BUTTON, IDC_CP_BAUD_FIRST + b, kBaudChoices[b].text,
                           kRadio | (b == 0 ? WS_GROUP | WS_TABSTOP : 0), static_cast<short>(b < 7 ? 118 : 160),
                           static_cast<short>(45 + 11 * (b % 7)), static_cast<short>(b < 7 ? 40 : 70), 10));
  // Parity, data and stop bits.
  i.push_back(Group("Parity", 112, 130, 120, 47));
  const char* parity[3] = {"No Parity", "Even Parity", "Odd Parity"};
  for (int p = 0; p < 3; ++p)
    i.push_back(DialogItem(WC_BUTTON, IDC_CP_PARITY_FIRST + p, parity[p], kRadio | (p == 0 ? WS_GROUP | WS_TABSTOP : 0),
                           118, static_cast<short>(141 + 11 * p), 100, 10));
  i.push_back(Group("Data Bits", 237, 34, 70, 36));
  // Button order is 8 bits and then 7, so the offset from the first id is a choice index and not
  // the number of bits.
  i.push_back(DialogItem(WC_BUTTON, IDC_CP_DATA_FIRST, "8 Data Bits", kRadio | WS_GROUP | WS_TABSTOP, 243, 45, 60, 10));
  i.push_back(DialogItem(WC_BUTTON, IDC_CP_DATA_FIRST + 1, "7 Data Bits", kRadio, 243, 56, 60, 10));
  i.push_back(Group("Stop Bits", 237, 74, 70, 36));
  i.push_back(DialogItem(WC_BUTTON, IDC_CP_STOP_FIRST, "1 Stop Bit", kRadio | WS_GROUP | WS_TABSTOP, 243, 85, 60, 10));
  i.push_back(DialogItem(WC_BUTTON, IDC_CP_STOP_FIRST + 1, "2 Stop Bits", kRadio, 243, 96, 60, 10));
  // The nine numbers.
  const char* numbers[9] = {"Comms Delay",   "Retry Delay",  "DMX Start Chan", "DMX Max Chan", "DMX ID Byte",
                            "DMX Idle Time", "DMX Brk Time", "DMX MAB Time",   "DMX Stop Time"};
  for (int n = 0; n < 9; ++n) {
    const auto y = static_cast<short>(36 + 15 * n);
    i.push_back(Label(numbers[n], 314, static_cast<short>(y + 2), 60));
    // Only the first edit opens a group, which ends the stop bit radio buttons.
    i.push_back(DialogItem(WC_EDIT, kCommSpinBuddies[n], "", kNumber | (n == 0 ? WS_GROUP : 0), 376, y, 36, 12));
    i.push_back(DialogItem(UPDOWN_CLASS, IDC_CP_SPIN_FIRST + n, "", kSpin, 412, y, 10, 12));
  }
  // Options, under the groups.
  i.push_back(DialogItem(WC_BUTTON, IDC_CP_OPTION_A, "Auto collision Recovery", kCheck | WS_GROUP, 14, 196, 140, 10));
  i.push_back(DialogItem(WC_BUTTON, IDC_CP_OPTION_B, "Line noise does not reset comms", kCheck, 14, 208, 140, 10));
  i.push_back(DialogItem(WC_BUTTON, IDC_CP_PASS_VARNET, "Transmision Pass Varnet", kCheck, 160, 196, 140, 10));
  i.push_back(DialogItem(WC_BUTTON, IDC_CP_PASS_OTHER, "Transmision Pass non Varnet", kCheck, 160, 208, 140, 10));
  i.push_back(DialogItem(WC_BUTTON, IDC_CP_DECODE_VARNET, "Reception Decode Varnet", kCheck, 160, 220, 140, 10));
  // Has its own id because the label must be shown and hidden together with the handshake combo.
  i.push_back(Label("RS232 &Handshake Mode", 314, 198, 76, IDC_CP_HANDSHAKE_LABEL));
  i.push_back(DialogItem(WC_COMBOBOX, IDC_CP_HANDSHAKE, "", kDropList, 392, 196, 70, 60));
  AddDialogResource(IDD_COMM_PROTOCOL, t);
}

void TemporaryFilter() {
  DialogTemplate t = Template("Dynamic Port Transmission Filter Setting", kDialog, 310, 206);
  Items& i = t.items;
  i.push_back(Group("Device Select", 7, 4, 130, 36));
  // The device choice and the port choice each open a group, so the two pairs are independent.
  i.push_back(DialogItem(WC_BUTTON, IDC_TPF_LOADED, "&Loaded Devices", kRadio | WS_GROUP | WS_TABSTOP, 14, 15, 110, 10));
  i.push_back(DialogItem(WC_BUTTON, IDC_TPF_LISTED, "L&ist Devices", kRadio, 14, 27, 110, 10));
  i.push_back(Group("Port Select", 143, 4, 160, 36));
  i.push_back(DialogItem(WC_BUTTON, IDC_PORT1, "Port &1 (non isolated)", kRadio | WS_GROUP | WS_TABSTOP, 150, 15, 140,
                         10));
  // The doubled ampersand shows as a single one; the one before the 2 marks the shortcut key.
  i.push_back(DialogItem(WC_BUTTON, IDC_PORT2, "Port &2 (isolated  && RJ)", kRadio, 150, 27, 140, 10));
  // The list with its label and the device and box controls below share one area: the list covers
  // y 56 to 130, while the combo is at 58 and the box edit at 88. Only one set can be on view at a
  // time, and the three labels have ids so that they can be switched with their controls.
  i.push_back(Label("Project &Devices", 7, 46, 160, IDC_TPF_LIST_LABEL));
  i.push_back(DialogItem(WC_LISTBOX, IDC_TPF_LIST, "", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, 7,
                         56, 160, 74));
  i.push_back(Label("De&vice", 7, 48, 60, IDC_TPF_DEVICE_LABEL));
  i.push_back(DialogItem(WC_COMBOBOX, IDC_TPF_DEVICE, "", kDropList | WS_GROUP, 7, 58, 160, 120));
  i.push_back(Label("Bo&x Number", 7, 78, 60, IDC_TPF_BOX_LABEL));
  i.push_back(DialogItem(WC_EDIT, IDC_TPF_BOX, "", kNumber, 7, 88, 44, 12));
  i.push_back(DialogItem(UPDOWN_CLASS, IDC_TPF_BOX_SPIN, "", kSpin, 51, 88, 10, 12));
  // The texts follow the ids from 1075 on, send, use, revert, beep and defaults. Changing the
  // order here without the ids would put a text on another button's action.
  const char* buttons[5] = {"&Send temporary settings now", "&Use temporary settings now",
                            "&Revert to Normal settings now", "B&eep", "&Create default files"};
  for (int b = 0; b < 5; ++b)
    i.push_back(DialogItem(WC_BUTTON, IDC_TPF_SEND + b, buttons[b], kButton | (b == 0 ? WS_GROUP : 0), 176,
                           static_cast<short>(50 + 17 * b), 127, 14));
  i.push_back(Label("Port 1 &File", 7, 140, 44));
  i.push_back(DialogItem(WC_EDIT, IDC_TPF_FILE1, "", kEdit | WS_GROUP, 52, 138, 196, 12));
  i.push_back(DialogItem(WC_BUTTON, IDC_TPF_BROWSE1, "&Browse...", kButton, 253, 137, 50, 14));
  i.push_back(Label("P&ort 2 File", 7, 158, 44));
  i.push_back(DialogItem(WC_EDIT, IDC_TPF_FILE2, "", kEdit | WS_GROUP, 52, 156, 196, 12));
  i.push_back(DialogItem(WC_BUTTON, IDC_TPF_BROWSE2, "Bro&wse...", kButton, 253, 155, 50, 14));
  OkCancel(i, 303, 184);
  AddDialogResource(IDD_TEMP_FILTER, t);
}

void Translation() {
  // Wide enough for the sheet's title with the panels' names.
  DialogTemplate t = Template("Varnet 1-2 translation", kPage, 300, 150);
  Items& i = t.items;
  i.push_back(Group("Translation", 7, 4, 286, 60));
  // In id order from 1060, laid out three to a column. Entry 4, for example, is id 1064 in the
  // second column and second row, at x 154 and y 30.
  const char* checks[6] = {"Enable &translation",    "&Processes",           "Physical &messages",
                           "Varnet 1 &Logical (1c)", "Varnet 1 Ph&ysical (5c)", "Varnet 1 &Block (6c)"};
  for (int c = 0; c < 6; ++c)
    i.push_back(DialogItem(WC_BUTTON, IDC_XLT_ENABLE + c, checks[c], kCheck | (c == 0 ? WS_GROUP : 0),
                           static_cast<short>(14 + 140 * (c / 3)), static_cast<short>(16 + 14 * (c % 3)), 130, 10));
  i.push_back(Group("Offsets", 7, 68, 286, 76));
  struct Offset {
    const char* label;
    int edit;
    int spin;
    int hex;
  };
  // A hex id of 0 means that the row has no hex box; only the box and area offsets have one.
  const Offset offsets[4] = {{"Bo&x Number Offset", IDC_XLT_BOX, IDC_XLT_BOX_SPIN, IDC_XLT_BOX_HEX},
                             {"Area &Offset", IDC_XLT_AREA, IDC_XLT_AREA_SPIN, IDC_XLT_AREA_HEX},
                             {"&Channel Offset", IDC_XLT_CHANNEL, IDC_XLT_CHANNEL_SPIN, 0},
                             {"P&reset Offset", IDC_XLT_PRESET, IDC_XLT_PRESET_SPIN, 0}};
  for (int o = 0; o < 4; ++o) {
    const auto y = static_cast<short>(80 + 15 * o);
    i.push_back(Label(offsets[o].label, 14, static_cast<short>(y + 2), 80));
    // Spelled out without ES_NUMBER, which would accept digits only: the hex boxes call for the
    // letters A to F as well.
    i.push_back(DialogItem(WC_EDIT, offsets[o].edit, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, 96, y, 44,
                           12));
    i.push_back(DialogItem(UPDOWN_CLASS, offsets[o].spin, "", kSpin, 140, y, 10, 12));
    // The two hex boxes use different shortcut letters, H and E, so that both can be reached from
    // the keyboard.
    if (offsets[o].hex)
      i.push_back(DialogItem(WC_BUTTON, offsets[o].hex, o == 0 ? "&Hex" : "H&ex", kCheck, 158,
                             static_cast<short>(y + 1), 40, 10));
  }
  AddDialogResource(IDD_TRANSLATE, t);
}

}  // namespace

// Must have run before a dialog with one of these ids is opened. A new template needs both a
// builder and a call in the list below.
void RegisterDeviceToolResources() {
  // A static local is initialized once, even when several threads arrive together, so later calls
  // skip the builders. If a builder throws, the static stays uninitialized and the next call
  // starts again from the first builder.
  static const bool registered = [] {
    UpdateFirmware();
    UpdateFirmwareRange();
    UpdateFirmwareReport();
    TransmissionPage();
    RangePage(IDD_COMMFILT_AREA, true);
    RangePage(IDD_COMMFILT_DEVICE, false);
    ProtocolPage();
    TemporaryFilter();
    Translation();
    return true;
  }();
  (void)registered;
}
