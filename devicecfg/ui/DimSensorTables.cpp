#include "devicecfg/ui/DimSensorTables.h"

namespace {

constexpr int kSpin = kDimControlSpin;
constexpr int kCombo = kDimControlCombo;
constexpr int kCheck = kDimControlCheck;

const DimComboItem kActionItems[] = {
    {"No Action", 0}, {"Preset 1", 1}, {"Preset 2", 2}, {"Preset 3", 3}, {"Preset 4", 4}, {"Preset 5", 5},
    {"Preset 6", 6},  {"Preset 7", 7}, {"Preset 8", 8}, {"Up", 9},       {"Down", 10},
};
// "No Action" and the eight presets; with "Up" and "Down" after them.
const DimComboList kActions = {9, kActionItems};
const DimComboList kActionsUpDown = {11, kActionItems};

const DimControlEntry kMotionRows[] = {
    {1072, kSpin, 0, 2, nullptr, 0, 65535},       {1174, kSpin, 2, 1, nullptr, 0, 255},
    {1197, kSpin, 3, 1, nullptr, 0, 255},         {1027, kCombo, 4, 2, &kActions, 0, 0},
    {1028, kCombo, 6, 2, &kActions, 0, 0},        {1171, kSpin, 8, 2, nullptr, 0, 65535},
    {1179, kSpin, 10, 1, nullptr, 0, 255},        {1182, kSpin, 11, 1, nullptr, 0, 65535},
    {1185, kSpin, 12, 3, nullptr, 0, 16777215},   {1188, kSpin, 15, 1, nullptr, 0, 255},
    {1191, kSpin, 16, 1, nullptr, 0, 255},        {1194, kSpin, 17, 1, nullptr, 0, 255},
};
const char* const kMotionLabels[] = {"Area",         "Non Volatile Join", "Volatile Join", "Motion Action",
                                     "No Motion Action", "Motion Timeout", "Sensitivity",   "Time Window",
                                     "Fade",         "Delay",             "Options",       "Status"};
const DimControlTable kMotionTable = {12, kMotionRows};

const DimControlEntry kPEFunctionRows[] = {
    {1027, kCombo, 0, 2, &kActionsUpDown, 0, 0},  {1028, kCombo, 2, 2, &kActionsUpDown, 0, 0},
    {1210, kSpin, 4, 2, nullptr, 0, 65535},       {1038, kCombo, 6, 2, &kActionsUpDown, 0, 0},
    {1039, kCombo, 8, 2, &kActionsUpDown, 0, 0},  {1211, kSpin, 10, 2, nullptr, 0, 65535},
    {1212, kSpin, 12, 2, nullptr, 0, 65535},      {1213, kSpin, 14, 1, nullptr, 0, 255},
    {1214, kSpin, 15, 3, nullptr, 0, 16777215},   {1215, kSpin, 18, 1, nullptr, 0, 255},
    {1216, kSpin, 19, 1, nullptr, 0, 255},        {1217, kSpin, 20, 1, nullptr, 0, 255},
    {1218, kSpin, 21, 1, nullptr, 0, 255},
};
const char* const kPEFunctionLabels[] = {"Motion Action",  "No motion action", "Motion timeout", "Low PE action",
                                         "High PE action", "Low PE trigger",   "High PE trigger", "PE avg",
                                         "FAD",            "spare",            "spare",          "Mot. status",
                                         "PE status"};
const DimControlTable kPEFunctionTable = {13, kPEFunctionRows};

const DimControlEntry kButtonRows[] = {
    {1210, kSpin, 0, 2, nullptr, 0, 65535},     {1211, kSpin, 2, 1, nullptr, 0, 255},
    {1212, kSpin, 3, 1, nullptr, 0, 255},       {1027, kCombo, 4, 2, &kActions, 0, 0},
    {1028, kCombo, 6, 2, &kActions, 0, 0},      {1213, kSpin, 8, 2, nullptr, 0, 65535},
    {1038, kCombo, 10, 1, nullptr, 255, 0},     {1039, kCombo, 11, 1, nullptr, 255, 0},
    {1214, kSpin, 12, 3, nullptr, 0, 16777215}, {1215, kSpin, 15, 1, nullptr, 0, 255},
    {1216, kSpin, 16, 1, nullptr, 0, 255},      {1217, kSpin, 17, 1, nullptr, 0, 255},
};
const char* const kButtonLabels[] = {"Area",    "NV Join",    "V Join",    "Press Action", "Release Action", "Channel",
                                     "Type",    "LED Action", "Fade time", "Options",      "Options",        "Status"};
const DimControlTable kButtonTable = {12, kButtonRows};

const DimControlEntry kPEEngineeringRows[] = {
    {1210, kSpin, 0, 2, nullptr, 0, 65535},      {1211, kSpin, 2, 1, nullptr, 0, 255},
    {1212, kSpin, 3, 1, nullptr, 0, 255},        {1213, kSpin, 4, 2, nullptr, 65535, 0},
    {1214, kSpin, 6, 2, nullptr, 65535, 0},      {1215, kSpin, 8, 3, nullptr, 0, 16777215},
    {1216, kSpin, 11, 3, nullptr, 0, 16777215},  {1217, kSpin, 14, 1, nullptr, 0, 65535},
    {1218, kSpin, 15, 1, nullptr, 0, 16777215},  {1219, kSpin, 16, 1, nullptr, 0, 255},
    {1220, kSpin, 17, 1, nullptr, 0, 255},       {1221, kSpin, 18, 2, nullptr, 0, 65535},
    {1222, kSpin, 20, 2, nullptr, 0, 65535},     {1223, kSpin, 22, 1, nullptr, 0, 255},
    {1225, kCheck, 23, 1, nullptr, 0, 1},        {1224, kCheck, 24, 1, nullptr, 0, 1},
};
const char* const kPEEngineeringLabels[] = {
    "Area",         "NV Join",      "V Join",     "Base Link Area", "IR Area",    "IR Preset Key Fade",
    "IR Off Key Fade", "Motion Sensitivity", "Motion Window", "Motion Range", "PE Speed", "PE Cal",
    "PE Reading",   "Sense Delay",  "LED Flash",  "Signon Enable"};
const DimControlTable kPEEngineeringTable = {16, kPEEngineeringRows};

}  // namespace

const DimTablePage kDimMotionPage = {"Motion", 5, 1, 18, &kMotionTable, kMotionLabels, "Preset"};
const DimTablePage kDimPEFunctionPage = {"PE Functions", 4, 1, 22, &kPEFunctionTable, kPEFunctionLabels, "Preset"};
const DimTablePage kDimButtonPage = {"Buttons", 7, 1, 18, &kButtonTable, kButtonLabels, "Button"};
const DimTablePage kDimPEEngineeringPage = {"PE Engineering", 0, 5, 25, &kPEEngineeringTable, kPEEngineeringLabels,
                                            nullptr};
