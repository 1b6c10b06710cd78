// The templates and control ids of the IR device's dialogs.
#pragma once

#include "platform/base/Types.h"

constexpr UINT IDD_TPDIR_LEARN = 116;
constexpr UINT IDD_TPDIR_PLAY = 315;
constexpr UINT IDD_TPDIR_TEST = 316;

constexpr int IDC_IR_READ = 1467;
constexpr int IDC_IR_ADD = 1468;
constexpr int IDC_IR_STATUS = 1469;
constexpr int IDC_IR_OPNAME = 1470;
constexpr int IDC_IR_OPNUMBER = 1471;
constexpr int IDC_IR_CODETEXT = 1472;
constexpr int IDC_IR_COMPONENTS = 1473;
constexpr int IDC_IR_PLAY = 1474;
constexpr int IDC_IR_PLAYNUMBER = 1475;
constexpr int IDC_IR_TEST = 1476;
constexpr int IDC_IR_OPERATIONS = 1477;
constexpr int IDC_IR_DUALCOMPARE = 1497;
constexpr int IDC_IR_DISABLEDCODES = 1498;

// Adds the three templates to the program's resources (once).
void RegisterIRDialogResources();
