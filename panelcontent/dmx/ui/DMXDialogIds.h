// The templates and control ids of the DMX scene editor, the scene creation
// dialogs and the dimmer data dialog.
#pragma once

#include "platform/base/Types.h"

constexpr UINT IDD_DMX_CHANSEL = 228;
constexpr UINT IDD_DMX_CAPTUREPROP = 230;
constexpr UINT IDD_DMX_SCNEDIT = 233;
constexpr UINT IDD_DMX_SCNSELECT = 235;
constexpr UINT IDD_DMX_NEWRANGE = 299;
constexpr UINT IDD_DMX_LEVELS = 305;
constexpr UINT IDD_DMX_NEWDIMFILE = 309;

// Scene edit pages.
constexpr int IDC_DMX_CAPTURE = 1350;
constexpr int IDC_DMX_RECALLFADERS = 1351;
constexpr int IDC_DMX_NAME = 1352;
constexpr int IDC_DMX_NEWSCENE = 1365;
constexpr int IDC_DMX_COPY = 1390;
constexpr int IDC_DMX_MAKEUP = 1391;
constexpr int IDC_DMX_SCROLL = 1392;
constexpr int IDC_DMX_SCENELIST = 1393;
constexpr int IDC_DMX_DELETE = 1394;
constexpr int IDC_DMX_RECALLSCENE = 1395;
constexpr int IDC_DMX_EXPORT = 1396;
constexpr int IDC_DMX_VARNET2 = 1422;
constexpr int IDC_DMX_SENDPRESET = 1423;
constexpr int IDC_DMX_PERCENT = 1424;
constexpr int IDC_DMX_MUTE = 1443;
constexpr int IDC_DMX_LEVELS_PERCENT = 1447;
constexpr int IDC_DMX_AREA_SPIN = 1072;
constexpr int IDC_DMX_AREA = 1073;
constexpr int IDC_DMX_PRESET_SPIN = 1167;
constexpr int IDC_DMX_PRESET = 1168;
constexpr int IDC_DMX_FADE = 1184;
constexpr int IDC_DMX_FADE_SPIN = 1185;
// The text-less buttons that scroll the rows when they receive the focus.
constexpr int IDC_DMX_FWD_SLIDER = 1451;
constexpr int IDC_DMX_BACK_SLIDER = 1452;
constexpr int IDC_DMX_FWD_EDIT = 1453;
constexpr int IDC_DMX_BACK_EDIT = 1454;
constexpr int IDC_DMX_FIRST = 1455;

// Channel rows: sliders, level edits and channel numbers, rows 1..24.
constexpr int kDMXRowSliders[24] = {1366, 1369, 1372, 1375, 1378, 1381, 1384, 1387, 1400, 1401, 1402, 1403,
                                    1404, 1405, 1406, 1407, 1426, 1427, 1428, 1429, 1438, 1439, 1440, 1441};
constexpr int kDMXRowEdits[24] = {1368, 1371, 1374, 1377, 1380, 1383, 1386, 1389, 1408, 1409, 1410, 1411,
                                  1412, 1413, 1414, 1415, 1430, 1431, 1432, 1433, 1442, 1444, 1445, 1446};
constexpr int kDMXRowNumbers[24] = {1367, 1370, 1373, 1376, 1379, 1382, 1385, 1388, 1418, 1419, 1420, 1421,
                                    1396, 1397, 1398, 1399, 1416, 1417, 1424, 1425, 1434, 1435, 1436, 1437};
constexpr int kDMXEditRows = 12;
constexpr int kDMXLevelsRows = 24;

// Channel Select.
constexpr int IDC_DMX_CHANNELLIST = 1357;
constexpr int IDC_DMX_SUMMARY = 1358;
constexpr int IDC_DMX_INITINDEX = 1364;
constexpr int IDC_DMX_CHECKALL = 1414;
constexpr int IDC_DMX_CLEARALL = 1456;
constexpr int IDC_DMX_CHECKSEL = 1457;
constexpr int IDC_DMX_UNCHECKSEL = 1458;

// Scene Select (the wizard's first step and the copy dialog) and Capture Properties.
constexpr int IDC_DMX_NUMBER = 1353;
constexpr int IDC_DMX_NUMBER_SPIN = 1354;
constexpr int IDC_DMX_HEADING = 1430;
constexpr int IDC_DMX_LEVELSONLY = 1431;
constexpr int IDC_DMX_NEXTFREE = 1432;

// Create a Range of Scenes: edits and their spins.
constexpr int IDC_RANGE_START = 1394;
constexpr int IDC_RANGE_COUNT = 1404;
constexpr int IDC_RANGE_AREA = 1396;
constexpr int IDC_RANGE_PRESET = 1398;
constexpr int IDC_RANGE_CHANNEL = 1400;
constexpr int IDC_RANGE_CHANNELS = 1402;
constexpr int IDC_RANGE_START_SPIN = 1434;
constexpr int IDC_RANGE_COUNT_SPIN = 1435;
constexpr int IDC_RANGE_AREA_SPIN = 1436;
constexpr int IDC_RANGE_PRESET_SPIN = 1437;
constexpr int IDC_RANGE_CHANNEL_SPIN = 1438;
constexpr int IDC_RANGE_CHANNELS_SPIN = 1439;
constexpr int IDC_RANGE_NAME = 1440;

// New DMX dimmer data file.
constexpr int IDC_DIM_COUNT = 1461;
constexpr int IDC_DIM_COUNT_SPIN = 1462;

// Adds the templates to the program's resources (once).
void RegisterDMXDialogResources();
