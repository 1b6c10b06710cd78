/*
 * Fixed data, with no functions, that lets one table-driven page serve four parameter layouts.
 * Each exported page record points to a control table and to a label array that runs parallel to
 * it. Each control table row ties a control id to a byte offset and width in the parameter's data,
 * with an item list or a pair of limits. The rows cover the data bytes without gap or overlap, so
 * changing one width moves every later offset and the page's byte count.
 */
#include "devicecfg/ui/DimSensorTables.h"

namespace {

constexpr int kSpinCell = kDimControlSpin;
constexpr int kComboCell = kDimControlCombo;
constexpr int kCheckCell = kDimControlCheck;

// Both action lists below read this one array from its start, so the order matters: an item
// inserted before "Up" would push "Preset 8" out of the nine-item list. Here each value equals its
// position.
const DimComboItem kActionItems[] = {
    {"No Action", 0}, {"Preset 1", 1}, {"Preset 2", 2}, {"Preset 3", 3}, {"Preset 4", 4}, {"Preset 5", 5},
    {"Preset 6", 6},  {"Preset 7", 7}, {"Preset 8", 8}, {"Up", 9},       {"Down", 10},
};
// "No Action" and the eight presets; with "Up" and "Down" after them.
const DimComboList kActions = {9, kActionItems};
const DimComboList kActionsUpDown = {11, kActionItems};

// Offsets continue from row to row: "Fade" starts at byte 12 and takes three bytes, so "Delay"
// starts at 15. Its limit 16777215 is the largest number three bytes hold.
const DimControlEntry kMotionRows[] = {
    {1072, kSpinCell, 0, 2, nullptr, 0, 65535},       {1174, kSpinCell, 2, 1, nullptr, 0, 255},
    {1197, kSpinCell, 3, 1, nullptr, 0, 255},         {1027, kComboCell, 4, 2, &kActions, 0, 0},
    {1028, kComboCell, 6, 2, &kActions, 0, 0},        {1171, kSpinCell, 8, 2, nullptr, 0, 65535},
    {1179, kSpinCell, 10, 1, nullptr, 0, 255},        {1182, kSpinCell, 11, 1, nullptr, 0, 65535},
    {1185, kSpinCell, 12, 3, nullptr, 0, 16777215},   {1188, kSpinCell, 15, 1, nullptr, 0, 255},
    {1191, kSpinCell, 16, 1, nullptr, 0, 255},        {1194, kSpinCell, 17, 1, nullptr, 0, 255},
};
const char* const kMotionLabels[] = {"Area",         "Non Volatile Join", "Volatile Join", "Motion Action",
                                     "No Motion Action", "Motion Timeout", "Sensitivity",   "Time Window",
                                     "Fade",         "Delay",             "Options",       "Status"};
// The row count is written by hand, and the pointers carry no length, so it must change together
// with both the rows and the labels.
const DimControlTable kMotionTable = {12, kMotionRows};

// Control ids are reused between tables, so an id means something only within its own table: 1210
// is "Motion timeout" at byte 4 here, but "Area" at byte 0 for buttons.
const DimControlEntry kPEFunctionRows[] = {
    {1027, kComboCell, 0, 2, &kActionsUpDown, 0, 0},  {1028, kComboCell, 2, 2, &kActionsUpDown, 0, 0},
    {1210, kSpinCell, 4, 2, nullptr, 0, 65535},       {1038, kComboCell, 6, 2, &kActionsUpDown, 0, 0},
    {1039, kComboCell, 8, 2, &kActionsUpDown, 0, 0},  {1211, kSpinCell, 10, 2, nullptr, 0, 65535},
    {1212, kSpinCell, 12, 2, nullptr, 0, 65535},      {1213, kSpinCell, 14, 1, nullptr, 0, 255},
    {1214, kSpinCell, 15, 3, nullptr, 0, 16777215},   {1215, kSpinCell, 18, 1, nullptr, 0, 255},
    {1216, kSpinCell, 19, 1, nullptr, 0, 255},        {1217, kSpinCell, 20, 1, nullptr, 0, 255},
    {1218, kSpinCell, 21, 1, nullptr, 0, 255},
};
// The two "spare" entries belong to bytes 18 and 19; dropping them would shift the status labels
// onto the wrong rows.
const char* const kPEFunctionLabels[] = {"Motion Action",  "No motion action", "Motion timeout", "Low PE action",
                                         "High PE action", "Low PE trigger",   "High PE trigger", "PE avg",
                                         "FAD",            "spare",            "spare",          "Mot. status",
                                         "PE status"};
const DimControlTable kPEFunctionTable = {13, kPEFunctionRows};

// "Type" and "LED Action" (1038 and 1039) are one-byte combos without an item list here, unlike
// the two-byte action combos.
const DimControlEntry kButtonRows[] = {
    {1210, kSpinCell, 0, 2, nullptr, 0, 65535},     {1211, kSpinCell, 2, 1, nullptr, 0, 255},
    {1212, kSpinCell, 3, 1, nullptr, 0, 255},       {1027, kComboCell, 4, 2, &kActions, 0, 0},
    {1028, kComboCell, 6, 2, &kActions, 0, 0},      {1213, kSpinCell, 8, 2, nullptr, 0, 65535},
    {1038, kComboCell, 10, 1, nullptr, 255, 0},     {1039, kComboCell, 11, 1, nullptr, 255, 0},
    {1214, kSpinCell, 12, 3, nullptr, 0, 16777215}, {1215, kSpinCell, 15, 1, nullptr, 0, 255},
    {1216, kSpinCell, 16, 1, nullptr, 0, 255},      {1217, kSpinCell, 17, 1, nullptr, 0, 255},
};
const char* const kButtonLabels[] = {"Area",    "NV Join",    "V Join",    "Press Action", "Release Action", "Channel",
                                     "Type",    "LED Action", "Fade time", "Options",      "Options",        "Status"};
const DimControlTable kButtonTable = {12, kButtonRows};

// Rows follow byte order, not id order: 1225 at byte 23 comes before 1224 at byte 24, which pairs
// them with "LED Flash" and "Signon Enable".
const DimControlEntry kPEEngineeringRows[] = {
    {1210, kSpinCell, 0, 2, nullptr, 0, 65535},      {1211, kSpinCell, 2, 1, nullptr, 0, 255},
    {1212, kSpinCell, 3, 1, nullptr, 0, 255},        {1213, kSpinCell, 4, 2, nullptr, 65535, 0},
    {1214, kSpinCell, 6, 2, nullptr, 65535, 0},      {1215, kSpinCell, 8, 3, nullptr, 0, 16777215},
    {1216, kSpinCell, 11, 3, nullptr, 0, 16777215},  {1217, kSpinCell, 14, 1, nullptr, 0, 65535},
    {1218, kSpinCell, 15, 1, nullptr, 0, 16777215},  {1219, kSpinCell, 16, 1, nullptr, 0, 255},
    {1220, kSpinCell, 17, 1, nullptr, 0, 255},       {1221, kSpinCell, 18, 2, nullptr, 0, 65535},
    {1222, kSpinCell, 20, 2, nullptr, 0, 65535},     {1223, kSpinCell, 22, 1, nullptr, 0, 255},
    {1225, kCheckCell, 23, 1, nullptr, 0, 1},        {1224, kCheckCell, 24, 1, nullptr, 0, 1},
};
const char* const kPEEngineeringLabels[] = {
    "Area",         "NV Join",      "V Join",     "Base Link Area", "IR Area",    "IR Preset Key Fade",
    "IR Off Key Fade", "Motion Sensitivity", "Motion Window", "Motion Range", "PE Speed", "PE Cal",
    "PE Reading",   "Sense Delay",  "LED Flash",  "Signon Enable"};
const DimControlTable kPEEngineeringTable = {16, kPEEngineeringRows};

}  // namespace

// The byte count is the last row's offset plus its width, here 17 + 1 = 18. The header's extern
// declarations give these const objects external linkage; without them they would be local to this
// source file.
const DimTablePage kDimMotionPage = {"Motion", 5, 1, 18, &kMotionTable, kMotionLabels, "Preset"};
const DimTablePage kDimPEFunctionPage = {"PE Functions", 4, 1, 22, &kPEFunctionTable, kPEFunctionLabels, "Preset"};
const DimTablePage kDimButtonPage = {"Buttons", 7, 1, 18, &kButtonTable, kButtonLabels, "Button"};
const DimTablePage kDimPEEngineeringPage = {"PE Engineering", 0, 5, 25, &kPEEngineeringTable, kPEEngineeringLabels,
                                            nullptr};
