/*
 * Builds the templates of the device settings pages in memory and adds each to the resources under
 * its dialog id. Each template is put together in the same way: page caption, style and size, then
 * the repeated row or column controls where the page has them, then the single controls. The order
 * in which items are added matters, since a dialog creates its controls in template order and Tab,
 * group and mnemonic handling follow that order. Positions are plain numbers chosen to fit the
 * page's cx and cy, so a moved or added control has to be checked against its neighbours.
 */
#include "devicecfg/ui/DialogStyles.h"
#include "devicecfg/ui/DimDialogIds.h"

#include <cstdio>

#include "platform/controls/Controls.h"
#include "platform/controls/ListView.h"
#include "platform/controls/Trackbar.h"
#include "platform/resources/Resources.h"

namespace {

using dialogstyle::kStatic;
using dialogstyle::kPage;
using dialogstyle::kButton;
using dialogstyle::kSpin;
using dialogstyle::RowNumber;


}  // namespace

// Does its work in the initializer of a static local, so the templates are added on the first call
// and later calls return at once. A page calls this before it hands its dialog id to the base
// class, as CDimDiags does with a comma expression in its constructor, so the template is in place
// by then.
void RegisterDimDialogResources() {
  static const bool registered = [] {
    DialogTemplate level;
    level.caption = "Set Channel Level";
    level.style = kPage;
    level.cx = 300;
    level.cy = 178;
    for (int row = 0; row < kDimRows; ++row) {
      // Channels run across the page, 24 apart: row 0 stands at 8 and row 11 at 8 + 264 = 272, so
      // the last slider ends at 292, inside the width of 300.
      const auto x = static_cast<short>(8 + 24 * row);
      level.items.push_back(DialogItem(WC_STATIC, IDC_CHL_LABEL_FIRST + row, RowNumber(row), SS_CENTER, x, 7, 20, 8));
      // WS_GROUP on the first slider alone opens one group for the whole block; it lasts until the
      // next item with that style, the first request button. Each slider is still its own tab
      // stop.
      level.items.push_back(DialogItem(TRACKBAR_CLASS, IDC_CHL_SLIDER_FIRST + row, "",
                                       TBS_VERT | TBS_BOTH | TBS_NOTICKS | WS_TABSTOP | (row == 0 ? WS_GROUP : 0), x,
                                       17, 20, 80));
      // Read-only and without WS_TABSTOP, so Tab passes from slider to slider and the user cannot
      // type a percentage here.
      level.items.push_back(DialogItem(WC_EDIT, IDC_CHL_PERCENT_FIRST + row, "",
                                       ES_READONLY | ES_CENTER | WS_BORDER, x, 100, 20, 12));
    }
    // A static text's mnemonic moves the focus to the next control that can take it, so "Selected
    // &Channel" has to stand directly before its edit. The spin starts where the edit ends, 70 +
    // 30 = 100. The radio buttons come last, and WS_GROUP on Messages makes the three exclude one
    // another; a control added after Cache needs WS_GROUP of its own or it joins them.
    const DialogItemTemplate rest[] = {
        DialogItem(WC_BUTTON, IDC_CHL_REQUEST_SELECTED, "Request &Selected Channel", kButton | WS_GROUP, 8, 120, 100,
                   14),
        DialogItem(WC_BUTTON, IDC_CHL_REQUEST_ALL, "Request &All Channels", kButton, 8, 137, 100, 14),
        DialogItem(WC_BUTTON, IDC_CHL_WRITE_SELECTED, "Write Selected Channel", kButton, 112, 120, 100, 14),
        DialogItem(WC_BUTTON, IDC_CHL_WRITE_ALL, "Write All Channels", kButton, 112, 137, 100, 14),
        DialogItem(WC_STATIC, kStatic, "Selected &Channel", SS_LEFT, 8, 159, 60, 8),
        DialogItem(WC_EDIT, IDC_CHL_SELECTED, "", ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 70, 157, 30,
                   12),
        DialogItem(UPDOWN_CLASS, IDC_CHL_SELECTED_SPIN, "", kSpin, 100, 157, 10, 12),
        DialogItem(WC_BUTTON, IDC_CHL_CONNECTION_GROUP, "Connection Type", BS_GROUPBOX, 218, 117, 74, 54),
        DialogItem(WC_BUTTON, IDC_CHL_MESSAGES, "&Messages", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 224, 129,
                   64, 10),
        DialogItem(WC_BUTTON, IDC_CHL_BASE_INTERFACE, "&Base Interface", BS_AUTORADIOBUTTON, 224, 142, 64, 10),
        DialogItem(WC_BUTTON, IDC_CHL_CACHE, "Cac&he", BS_AUTORADIOBUTTON, 224, 155, 64, 10),
    };
    // Appended after the rows, so Tab reaches these controls after the sliders. The template then
    // holds 36 row items and these 11.
    for (const auto& item : rest) level.items.push_back(item);
    AddDialogResource(IDD_DIM_CHLEVEL, level);

    DialogTemplate preset;
    preset.caption = "Preset Levels";
    preset.style = kPage;
    preset.cx = 300;
    preset.cy = 178;
    for (int row = 0; row < kDimRows; ++row) {
      // Same spacing as the sliders of the page before, with boxes 22 wide: the last one ends at
      // 272 + 22 = 294.
      const auto x = static_cast<short>(8 + 24 * row);
      preset.items.push_back(DialogItem(WC_STATIC, IDC_PRL_LABEL_FIRST + row, RowNumber(row), SS_CENTER, x, 7, 22, 8));
      // These edits accept any text, as ES_NUMBER is not set, so whatever reads them has to check
      // the content.
      preset.items.push_back(DialogItem(WC_EDIT, IDC_PRL_LEVEL_FIRST + row, "",
                                        ES_CENTER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | (row == 0 ? WS_GROUP : 0),
                                        x, 17, 22, 12));
    }
    // Each mnemonic letter is used once on this page. "h" belongs to "Selected C&hannel" here, so
    // Cache takes "e", unlike on the channel level page; a letter used twice would make the key
    // move between the two controls instead of pressing one. The "Maximum Preset" frame spans 8 to
    // 212 across and 122 to 152 down, which encloses its label, edit, spin and two buttons.
    const DialogItemTemplate presetRest[] = {
        DialogItem(WC_BUTTON, IDC_PRL_SELECT_LEVELS, "Preset &Level", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 8, 36,
                   80, 10),
        DialogItem(WC_BUTTON, IDC_PRL_REQUEST_SELECTED, "Request &Selected Channel", kButton | WS_GROUP, 8, 52, 100,
                   14),
        DialogItem(WC_BUTTON, IDC_PRL_REQUEST_ALL, "Request &All Channels", kButton, 8, 69, 100, 14),
        DialogItem(WC_BUTTON, IDC_PRL_WRITE_SELECTED, "&Write Selected Channel", kButton, 112, 52, 100, 14),
        DialogItem(WC_BUTTON, IDC_PRL_WRITE_ALL, "Write All &Channels", kButton, 112, 69, 100, 14),
        DialogItem(WC_BUTTON, IDC_PRL_CANCEL, "Cancel Write", kButton, 112, 86, 100, 14),
        DialogItem(WC_STATIC, kStatic, "Selected C&hannel", SS_LEFT, 8, 90, 60, 8),
        DialogItem(WC_EDIT, IDC_PRL_SELECTED, "", ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 70, 88, 30, 12),
        DialogItem(UPDOWN_CLASS, IDC_PRL_SELECTED_SPIN, "", kSpin, 100, 88, 10, 12),
        DialogItem(WC_STATIC, kStatic, "Selected &Preset", SS_LEFT, 8, 106, 60, 8),
        DialogItem(WC_EDIT, IDC_PRL_PRESET, "", ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 70, 104, 30, 12),
        DialogItem(UPDOWN_CLASS, IDC_PRL_PRESET_SPIN, "", kSpin, 100, 104, 10, 12),
        DialogItem(WC_BUTTON, kStatic, "Maximum Preset", BS_GROUPBOX, 8, 122, 204, 30),
        DialogItem(WC_STATIC, kStatic, "Ma&x Preset", SS_LEFT, 14, 136, 40, 8),
        DialogItem(WC_EDIT, IDC_PRL_MAX_PRESET, "", ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 56, 134, 40,
                   12),
        DialogItem(UPDOWN_CLASS, IDC_PRL_MAX_PRESET_SPIN, "", kSpin, 96, 134, 10, 12),
        DialogItem(WC_BUTTON, IDC_PRL_MAX_REQUEST, "Re&quest", kButton, 108, 133, 48, 14),
        DialogItem(WC_BUTTON, IDC_PRL_MAX_WRITE, "W&rite", kButton, 158, 133, 48, 14),
        DialogItem(WC_BUTTON, IDC_PRL_CONNECTION_GROUP, "Connection Type", BS_GROUPBOX, 218, 117, 74, 54),
        DialogItem(WC_BUTTON, IDC_PRL_MESSAGES, "&Messages", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 224, 129,
                   64, 10),
        DialogItem(WC_BUTTON, IDC_PRL_BASE_INTERFACE, "&Base Interface", BS_AUTORADIOBUTTON, 224, 142, 64, 10),
        DialogItem(WC_BUTTON, IDC_PRL_CACHE, "Cach&e", BS_AUTORADIOBUTTON, 224, 155, 64, 10),
    };
    for (const auto& item : presetRest) preset.items.push_back(item);
    AddDialogResource(IDD_DIM_PRESETLEV, preset);

    DialogTemplate config;
    config.caption = "Device Config";
    config.style = kPage;
    // Wider than the 300 of the level pages: six columns take the space up to 270, and the buttons
    // stand to the right from 276.
    config.cx = 382;
    config.cy = 180;
    // Describes one column for the layout: its heading, the id of its select box, the id of its
    // first row control, whether the rows are check boxes, and its left edge and width. CDimConfig
    // declares a column table of its own with a fixed count of six, so a column added or removed
    // here has to be changed there too.
    struct Column {
      const char* heading;
      int select;
      int first;
      bool box;
      short x, cx;
    };
    // Each column starts 4 after the one before it ends, for example 24 + 44 + 4 = 72. A wider
    // column therefore means moving all the columns to its right.
    const Column columns[] = {
        {"Logical Area", IDC_CFG_SELECT_AREA, IDC_CFG_AREA_FIRST, false, 24, 44},
        {"Logical Channel", IDC_CFG_SELECT_CHANNEL, IDC_CFG_CHANNEL_FIRST, false, 72, 44},
        {"Base Link Area", IDC_CFG_SELECT_BASE, IDC_CFG_BASE_FIRST, false, 120, 44},
        {"Join", IDC_CFG_SELECT_JOIN, IDC_CFG_JOIN_FIRST, false, 168, 30},
        {"Non dim", IDC_CFG_SELECT_NONDIM, IDC_CFG_NONDIM_FIRST, true, 202, 30},
        {"Duplicate", IDC_CFG_SELECT_DUPLICATE, IDC_CFG_DUPLICATE_FIRST, true, 236, 34},
    };
    for (const Column& c : columns) {
      // Two lines for the longer headings.
      config.items.push_back(DialogItem(WC_STATIC, kStatic, c.heading, SS_CENTER, c.x, 4, c.cx, 16));
      // Puts the box near the middle of its column: for "Logical Area" at 24 + 22 - 4 = 42. The
      // cast is needed because the sum of shorts is an int.
      config.items.push_back(DialogItem(WC_BUTTON, c.select, "", BS_AUTOCHECKBOX | WS_TABSTOP,
                                        static_cast<short>(c.x + c.cx / 2 - 4), 21, 10, 10));
    }
    for (int row = 0; row < kDimRows; ++row) {
      // The rows are 11 apart and 10 high, so they do not touch: the last starts at 34 + 121 = 155
      // and ends at 165, inside the height of 180.
      const auto y = static_cast<short>(34 + 11 * row);
      // The label sits 2 lower than the row, which brings its text level with the text in the
      // edits.
      config.items.push_back(DialogItem(WC_STATIC, IDC_CFG_LABEL_FIRST + row, RowNumber(row), SS_RIGHT, 4, static_cast<short>(y + 2), 16, 8));
      // All the cells of a row are added before the next row begins, so Tab runs across a
      // channel's settings and then down to the next channel. Swapping the two loops would make it
      // run down each column.
      for (const Column& c : columns) {
        // Number columns get edits as wide as the column; the others get a small box placed as the
        // select box above it is, 1 lower than the edits. The edits take any text, so the page
        // itself has to find values that do not read.
        if (c.box)
          config.items.push_back(DialogItem(WC_BUTTON, c.first + row, "", BS_AUTOCHECKBOX | WS_TABSTOP,
                                            static_cast<short>(c.x + c.cx / 2 - 4), static_cast<short>(y + 1), 10, 10));
        else
          config.items.push_back(DialogItem(WC_EDIT, c.first + row, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, c.x, y,
                                            c.cx, 10));
      }
    }
    // Stacks everything in one strip from 276 to 376. The frame of the connection buttons is only
    // 44 high here, so the radio buttons are 10 apart instead of the 13 used on the narrower
    // pages.
    const DialogItemTemplate configRest[] = {
        DialogItem(WC_BUTTON, IDC_CFG_REQUEST_SELECTED, "Request &Selected Channel", kButton | WS_GROUP, 276, 30, 100,
                   14),
        DialogItem(WC_BUTTON, IDC_CFG_REQUEST_ALL, "Request &All Channels", kButton, 276, 47, 100, 14),
        DialogItem(WC_BUTTON, IDC_CFG_WRITE_SELECTED, "&Write Selected Channel", kButton, 276, 64, 100, 14),
        DialogItem(WC_BUTTON, IDC_CFG_WRITE_ALL, "Write All &Channels", kButton, 276, 81, 100, 14),
        DialogItem(WC_BUTTON, IDC_CFG_CANCEL, "Cancel Write", kButton, 276, 98, 100, 14),
        DialogItem(WC_STATIC, kStatic, "Selected C&hannel", SS_LEFT, 276, 120, 60, 8),
        DialogItem(WC_EDIT, IDC_CFG_SELECTED, "", ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 338, 118, 28,
                   12),
        DialogItem(UPDOWN_CLASS, IDC_CFG_SELECTED_SPIN, "", kSpin, 366, 118, 10, 12),
        DialogItem(WC_BUTTON, IDC_CFG_CONNECTION_GROUP, "Connection Type", BS_GROUPBOX, 276, 134, 100, 44),
        DialogItem(WC_BUTTON, IDC_CFG_MESSAGES, "&Messages", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 282, 145,
                   80, 10),
        DialogItem(WC_BUTTON, IDC_CFG_BASE_INTERFACE, "&Base Interface", BS_AUTORADIOBUTTON, 282, 155, 80, 10),
        DialogItem(WC_BUTTON, IDC_CFG_CACHE, "Cach&e", BS_AUTORADIOBUTTON, 282, 165, 80, 10),
    };
    // With these 12 the template holds 108 items: 12 for the headings and select boxes, 84 for
    // twelve rows of a label and six cells, and the rest here.
    for (const auto& item : configRest) config.items.push_back(item);
    AddDialogResource(IDD_DIM_CONFIG, config);

    DialogTemplate lamp;
    lamp.caption = "Lamp Runtime";
    lamp.style = kPage;
    lamp.cx = 300;
    lamp.cy = 178;
    // The heading has the same left edge and width as the edits below it, 20 and 60, so the two
    // have to be moved together.
    lamp.items.push_back(DialogItem(WC_STATIC, kStatic, "Runtime (hr:mins)", SS_CENTER, 20, 4, 60, 8));
    lamp.items.push_back(DialogItem(WC_BUTTON, IDC_LRT_SELECT, "", BS_AUTOCHECKBOX | WS_TABSTOP, 46, 14, 10, 10));
    for (int row = 0; row < kDimRows; ++row) {
      // The last row starts at 27 + 132 = 159 and ends at 170, inside the height of 178.
      const auto y = static_cast<short>(27 + 12 * row);
      lamp.items.push_back(DialogItem(WC_STATIC, IDC_LRT_LABEL_FIRST + row, RowNumber(row), SS_RIGHT, 2,
                                      static_cast<short>(y + 2), 14, 8));
      // ES_NUMBER must stay off here, because a runtime is typed with a colon between hours and
      // minutes and that style would refuse the colon.
      lamp.items.push_back(DialogItem(WC_EDIT, IDC_LRT_RUNTIME_FIRST + row, "",
                                      ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | (row == 0 ? WS_GROUP : 0), 20, y, 60,
                                      11));
    }
    // The buttons start at 100, clear of the runtime column, which ends at 80. Their ids and
    // captions match those of Device Config, with the same free letters for the mnemonics.
    const DialogItemTemplate lampRest[] = {
        DialogItem(WC_BUTTON, IDC_LRT_REQUEST_SELECTED, "Request &Selected Channel", kButton | WS_GROUP, 100, 27, 100,
                   14),
        DialogItem(WC_BUTTON, IDC_LRT_REQUEST_ALL, "Request &All Channels", kButton, 100, 44, 100, 14),
        DialogItem(WC_BUTTON, IDC_LRT_WRITE_SELECTED, "&Write Selected Channel", kButton, 100, 61, 100, 14),
        DialogItem(WC_BUTTON, IDC_LRT_WRITE_ALL, "Write All &Channels", kButton, 100, 78, 100, 14),
        DialogItem(WC_BUTTON, IDC_LRT_CANCEL, "Cancel Write", kButton, 100, 95, 100, 14),
        DialogItem(WC_STATIC, kStatic, "Selected C&hannel", SS_LEFT, 100, 118, 60, 8),
        DialogItem(WC_EDIT, IDC_LRT_SELECTED, "", ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 162, 116, 28,
                   12),
        DialogItem(UPDOWN_CLASS, IDC_LRT_SELECTED_SPIN, "", kSpin, 190, 116, 10, 12),
        DialogItem(WC_BUTTON, IDC_LRT_CONNECTION_GROUP, "Connection Type", BS_GROUPBOX, 218, 117, 74, 54),
        DialogItem(WC_BUTTON, IDC_LRT_MESSAGES, "&Messages", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 224, 129,
                   64, 10),
        DialogItem(WC_BUTTON, IDC_LRT_BASE_INTERFACE, "&Base Interface", BS_AUTORADIOBUTTON, 224, 142, 64, 10),
        DialogItem(WC_BUTTON, IDC_LRT_CACHE, "Cach&e", BS_AUTORADIOBUTTON, 224, 155, 64, 10),
    };
    for (const auto& item : lampRest) lamp.items.push_back(item);
    AddDialogResource(IDD_DIM_LAMPRUNTIME, lamp);

    DialogTemplate load;
    load.caption = "Load Current";
    load.style = kPage;
    load.cx = 382;
    load.cy = 180;
    // Like the columns of Device Config but without a width or a check box flag: each column here
    // is 40 wide and made of edits.
    struct LoadColumn {
      const char* heading;
      int select;  // 0: no select box
      int first;
      short x;
    };
    // The columns start 42 apart, which leaves a gap of 2, and the last ends at 190, just before
    // the buttons at 196.
    const LoadColumn loadColumns[] = {
        {"Reference", IDC_LDC_SELECT_REFERENCE, IDC_LDC_REFERENCE_FIRST, 24},
        {"Detailed", IDC_LDC_SELECT_DETAILED, IDC_LDC_DETAILED_FIRST, 66},
        {"Detailed ID", 0, IDC_LDC_DETAILED_ID_FIRST, 108},
        {"Instant", IDC_LDC_SELECT_INSTANT, IDC_LDC_INSTANT_FIRST, 150},
    };
    for (const LoadColumn& c : loadColumns) {
      load.items.push_back(DialogItem(WC_STATIC, kStatic, c.heading, SS_CENTER, c.x, 7, 40, 8));
      // "Detailed ID" has 0 for its select box and gets a heading only. Without this test a check
      // box with id 0 would be created above it.
      if (c.select)
        load.items.push_back(DialogItem(WC_BUTTON, c.select, "", BS_AUTOCHECKBOX | WS_TABSTOP,
                                        static_cast<short>(c.x + 16), 18, 10, 10));
    }
    for (int row = 0; row < kDimRows; ++row) {
      // The last row starts at 31 + 121 = 152 and ends at 162.
      const auto y = static_cast<short>(31 + 11 * row);
      load.items.push_back(DialogItem(WC_STATIC, IDC_LDC_LABEL_FIRST + row, RowNumber(row), SS_RIGHT, 4,
                                      static_cast<short>(y + 2), 16, 8));
      // As on Device Config, the cells are added row by row, so Tab moves across the four currents
      // of one channel first. None of the edits is read-only in the template.
      for (const LoadColumn& c : loadColumns)
        load.items.push_back(DialogItem(WC_EDIT, c.first + row, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, c.x, y,
                                        40, 10));
    }
    // The test frame fills the lower right, from 196 to 378 across and 134 to 176 down, so the
    // connection frame stands beside the request buttons instead of under them. "&Test ID" comes
    // directly before its edit, so Alt+T puts the focus there, and the spin again starts at the
    // edit's right end, 306 + 30 = 336.
    const DialogItemTemplate loadRest[] = {
        DialogItem(WC_BUTTON, IDC_LDC_REQUEST_SELECTED, "Request &Selected Channel", kButton | WS_GROUP, 196, 30, 100,
                   14),
        DialogItem(WC_BUTTON, IDC_LDC_REQUEST_ALL, "Request &All Channels", kButton, 196, 47, 100, 14),
        DialogItem(WC_BUTTON, IDC_LDC_WRITE_SELECTED, "Write Selected Channel", kButton, 196, 64, 100, 14),
        DialogItem(WC_BUTTON, IDC_LDC_WRITE_ALL, "Write All Channels", kButton, 196, 81, 100, 14),
        DialogItem(WC_BUTTON, IDC_LDC_CANCEL, "Cancel Write", kButton, 196, 98, 100, 14),
        DialogItem(WC_STATIC, kStatic, "Selected C&hannel", SS_LEFT, 196, 119, 60, 8),
        DialogItem(WC_EDIT, IDC_LDC_SELECTED, "", ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 258, 117, 28,
                   12),
        DialogItem(UPDOWN_CLASS, IDC_LDC_SELECTED_SPIN, "", kSpin, 286, 117, 10, 12),
        DialogItem(WC_BUTTON, kStatic, "Load Current Test Init", BS_GROUPBOX, 196, 134, 182, 42),
        DialogItem(WC_BUTTON, IDC_LDC_INIT_REFERENCE, "Initiate &Reference Test", kButton | WS_GROUP, 202, 145, 96,
                   13),
        DialogItem(WC_BUTTON, IDC_LDC_INIT_DETAILED, "Initiate &Detailed Test", kButton, 202, 160, 96, 13),
        DialogItem(WC_STATIC, kStatic, "&Test ID", SS_LEFT, 306, 147, 40, 8),
        DialogItem(WC_EDIT, IDC_LDC_TEST_ID, "", ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 306, 159, 30,
                   12),
        DialogItem(UPDOWN_CLASS, IDC_LDC_TEST_ID_SPIN, "", kSpin, 336, 159, 10, 12),
        DialogItem(WC_BUTTON, IDC_LDC_CONNECTION_GROUP, "Connection Type", BS_GROUPBOX, 302, 27, 76, 54),
        DialogItem(WC_BUTTON, IDC_LDC_MESSAGES, "&Messages", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 308, 39,
                   66, 10),
        DialogItem(WC_BUTTON, IDC_LDC_BASE_INTERFACE, "&Base Interface", BS_AUTORADIOBUTTON, 308, 52, 66, 10),
        DialogItem(WC_BUTTON, IDC_LDC_CACHE, "Cach&e", BS_AUTORADIOBUTTON, 308, 65, 66, 10),
    };
    for (const auto& item : loadRest) load.items.push_back(item);
    AddDialogResource(IDD_DIM_LOADCURRENT, load);

    DialogTemplate diags;
    diags.caption = "Diagnostics";
    diags.style = kPage;
    diags.cx = 300;
    diags.cy = 178;
    // The page has no rows, so the list is assigned whole. WS_GROUP on the first port button and
    // on "Retrieve &Connected Port" bounds the group of the two ports. SS_NOPREFIX makes the text
    // line show an ampersand in a decoded reply as it is instead of underlining the next letter.
    // The list view needs LVS_REPORT, since the page fills columns with headings.
    diags.items = {
        DialogItem(WC_BUTTON, kStatic, "Comm port selection", BS_GROUPBOX, 7, 7, 180, 36),
        DialogItem(WC_BUTTON, IDC_DIAG_PORT1, "Comm Port &1 (non isolated)", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
                   13, 18, 170, 10),
        DialogItem(WC_BUTTON, IDC_DIAG_PORT2, "Comm Port &2 (RJ - isolated)", BS_AUTORADIOBUTTON, 13, 29, 170, 10),
        DialogItem(WC_STATIC, IDC_DIAG_TEXT, "", SS_LEFT | SS_NOPREFIX, 7, 50, 180, 16),
        DialogItem(WC_BUTTON, IDC_DIAG_CONNECTED, "Retrieve &Connected Port", kButton | WS_GROUP, 193, 7, 100, 14),
        DialogItem(WC_BUTTON, IDC_DIAG_ERRORS, "Retrieve Port &Error Status", kButton, 193, 23, 100, 14),
        DialogItem(WC_BUTTON, IDC_DIAG_CLEAR, "C&lear Status", kButton, 193, 39, 100, 14),
        DialogItem(WC_BUTTON, IDC_DIAG_BUFFER, "Retrieve &Buffer Status", kButton, 193, 55, 100, 14),
        DialogItem(WC_BUTTON, IDC_DIAG_QUEUE, "Retrieve &Queue Status", kButton, 193, 71, 100, 14),
        DialogItem(WC_BUTTON, IDC_DIAG_TYPE, "Retrieve Port &Type", kButton, 193, 87, 100, 14),
        DialogItem(WC_LISTVIEW, IDC_DIAG_LIST, "", LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 7, 106,
                   286, 66),
    };
    AddDialogResource(IDD_DIM_DIAGS, diags);
    // The value itself carries nothing; it only gives the static something to be initialized with.
    return true;
  }();
  (void)registered;
}
