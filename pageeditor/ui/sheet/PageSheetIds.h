// Dialog and control ids of the page and widget property sheet, its pages
// and the area-link dialog.
#pragma once

#include "platform/base/Types.h"

// Page-level pages (the page record).
constexpr UINT IDD_TPPAGE_GENERAL = 185;
constexpr UINT IDD_TPPAGE_BACKDROP = 186;
constexpr UINT IDD_TPPAGE_SECURITY = 187;
// Widget pages.
constexpr UINT IDD_TPWIDG_GENERAL = 189;
constexpr UINT IDD_TPWIDG_FUNCTION = 190;
// Numbers a popup dialog with its own OK and Cancel, although the value sits among those of the
// sheet's pages.
constexpr UINT IDD_TPWIDG_AREALINK = 191;
constexpr UINT IDD_TPWIDG_POSITION = 193;
constexpr UINT IDD_TPWIDG_STYLE = 194;
constexpr UINT IDD_TPWIDG_ATTRIBUTES = 198;
constexpr UINT IDD_TPWIDG_GOTO = 200;
constexpr UINT IDD_TPWIDG_BINDING = 206;
// A bare child dialog without caption bar and smaller than a page, so it needs a parent window to
// sit in.
constexpr UINT IDD_TPWIDG_ONETOUCH = 285;

// "General" of the page.
constexpr int IDC_PG_NUMBER_LABEL = 1278;
constexpr int IDC_PG_NUMBER_SPIN = 1279;
constexpr int IDC_PG_NUMBER = 1280;
// Control ids have to be unique within one dialog, not across the sheet: 1243 is also IDC_WG_TITLE
// on the widget's "General". A lookup goes through the window of one dialog, so the two never
// meet.
constexpr int IDC_PG_TITLE = 1243;
constexpr int IDC_PG_IGNORE = 1415;
constexpr int IDC_PG_BEEP = 1416;

// "Security": "Group 1" .. "Group 6".
constexpr int IDC_PG_GROUP1 = 1269;

// "Backdrop": per slot (normal, secondary).
constexpr int IDC_BD_LIST0 = 1240;
// Must stay directly after IDC_BD_LIST0: CTPPageBackdrop maps the range 1240..1241 to one
// selection handler, and an id in between would reach that handler too.
constexpr int IDC_BD_LIST1 = 1241;
constexpr int IDC_BD_NONE0 = 1255;
// Consecutive with IDC_BD_NONE0 for the same reason, as the click handler is mapped over
// 1255..1256.
constexpr int IDC_BD_NONE1 = 1256;
constexpr int IDC_BD_SIZE0 = 1262;
constexpr int IDC_BD_SIZE1 = 1263;
constexpr int IDC_BD_PICTURE0 = 1254;
constexpr int IDC_BD_PICTURE1 = 1257;
// The second slot's label has an id because that slot is hidden as a whole for the page record;
// the first label is never addressed.
constexpr int IDC_BD_LABEL1 = 1464;

// Widget "General".
constexpr int IDC_WG_TITLE = 1243;
constexpr int IDC_WG_HILIGHT = 1245;
constexpr int IDC_WG_TITLE_CAPTION = 1391;
constexpr int IDC_WG_HILIGHT_CAPTION = 1392;
constexpr int IDC_WG_USE_HILIGHT = 1411;
constexpr int IDC_WG_HIDE = 1244;
constexpr int IDC_WG_HALIGN = 1242;
constexpr int IDC_WG_VALIGN = 1239;
constexpr int IDC_WG_FONT = 1240;
constexpr int IDC_WG_DEFAULT_FONT = 1345;
constexpr int IDC_WG_INSERT = 1347;
constexpr int IDC_WG_CHARS = 1348;
constexpr int IDC_WG_CHARS_HINT = 1349;

// "Position".
constexpr int IDC_WP_X = 1249;
constexpr int IDC_WP_Y = 1250;
constexpr int IDC_WP_W = 1251;
constexpr int IDC_WP_H = 1252;
constexpr int IDC_WP_X_SPIN = 1245;
constexpr int IDC_WP_Y_SPIN = 1246;
constexpr int IDC_WP_W_SPIN = 1247;
constexpr int IDC_WP_H_SPIN = 1248;

// "Style".
constexpr int IDC_WS_BORDER = 1257;
constexpr int IDC_WS_FILL = 1240;
constexpr int IDC_WS_VALUE = 1241;
constexpr int IDC_WS_VALUE_CAPTION = 1289;
constexpr int IDC_WS_VALUE_NOTE = 1290;
constexpr int IDC_WS_SPIN_GROUP = 1454;
// The captions and edits that go with these three spins have literal ids in the template: 1169,
// 1171, 1173 and 1029 to 1031.
constexpr int IDC_WS_SPIN_MIN = 1214;
constexpr int IDC_WS_SPIN_MAX = 1215;
constexpr int IDC_WS_SPIN_STEP = 1216;
constexpr int IDC_WS_SPIN_TYPE = 1258;

// "Attributes".
constexpr int IDC_WA_BEEP = 1258;
constexpr int IDC_WA_TOGGLE = 1259;
constexpr int IDC_WA_VARNET1 = 1260;
constexpr int IDC_WA_VARNET2 = 1261;
constexpr int IDC_WA_IGNORE = 1415;

// "Binding".
constexpr int IDC_WB_GROUP = 1291;
constexpr int IDC_WB_GROUP_SPIN = 1292;
constexpr int IDC_WB_LIST = 1293;
constexpr int IDC_WB_NOT_BOUND = 1294;

// "Goto Page": the picker and six value pairs (edit, spin) with captions.
constexpr int IDC_WGO_PAGES = 1263;
constexpr int IDC_WGO_EDIT_FIRST = 1030;   // 1030..1035
// Spin i serves edit i, so the fifth pair is edit 1034 with spin 1215. Both runs of six have to
// stay free of other controls of this page.
constexpr int IDC_WGO_SPIN_FIRST = 1211;   // 1211..1216
// Captions advance by two, so the fifth one is 1171 + 2 * 4 = 1179.
constexpr int IDC_WGO_CAPTION_FIRST = 1171;  // 1171, 1173, .. 1181

// "Function".
constexpr int IDC_WF_LIST = 1281;
// Parameter rows 1..8: caption, edit, spin.
constexpr int kFunctionRows = 8;
// Indexed by row from zero. A table is needed because the numbers do not run evenly: row 6 has
// 1179, row 7 has 1178. All three tables must keep the same row order.
constexpr int IDC_WF_CAPTIONS[kFunctionRows] = {1169, 1171, 1173, 1175, 1177, 1179, 1178, 1180};
// The jump from 1034 to 1042 leaves room for the seven message edits, 1035..1041.
constexpr int IDC_WF_EDITS[kFunctionRows] = {1029, 1030, 1031, 1032, 1033, 1034, 1042, 1043};
constexpr int IDC_WF_SPINS[kFunctionRows] = {1210, 1211, 1212, 1213, 1214, 1215, 1223, 1339};
// The 6 and 7 in these two names count rows from one, so they belong to table indexes 5 and 6.
constexpr int IDC_WF_PERCENT6 = 1170;
constexpr int IDC_WF_PERCENT7 = 1172;
constexpr int IDC_WF_FADE_HINT = 1283;
constexpr int IDC_WF_PROGFADE_HINT = 1289;
constexpr int IDC_WF_FOLLOW = 1224;
constexpr int IDC_WF_REQUEST = 1225;
constexpr int IDC_WF_MUTE = 1226;
constexpr int IDC_WF_RELEASE = 1227;
constexpr int IDC_WF_HEX = 1287;
constexpr int IDC_WF_REQUEST_STATE = 1288;
constexpr int IDC_WF_PROGRAM_LEVEL = 1334;
constexpr int IDC_WF_RAMPING = 1335;
constexpr int IDC_WF_DISABLE = 1337;
constexpr int IDC_WF_ALL = 1338;
constexpr int IDC_WF_GROUP = 1093;
constexpr int IDC_WF_RADIO1 = 1284;
constexpr int IDC_WF_RADIO2 = 1285;
constexpr int IDC_WF_RADIO3 = 1286;
constexpr int IDC_WF_MESSAGE_CAPTION = 1181;
constexpr int IDC_WF_MESSAGE_FIRST = 1035;  // 1035..1041
constexpr int IDC_WF_GOTO_HINT = 1183;
constexpr int IDC_WF_SUMMARY = 1190;
constexpr int IDC_WF_EDIT_SETTINGS = 1075;
constexpr int IDC_OT_FRAME = 1405;

// "Area Link Settings".
constexpr int IDC_AL_AREA = 1029;
constexpr int IDC_AL_BASE = 1030;
constexpr int IDC_AL_JOIN = 1031;
constexpr int IDC_AL_AREA_SPIN = 1210;
constexpr int IDC_AL_BASE_SPIN = 1211;
constexpr int IDC_AL_JOIN_SPIN = 1212;
constexpr int IDC_AL_AVAILABLE = 1322;
constexpr int IDC_AL_LINKED = 1323;
constexpr int IDC_AL_REMOVE = 1324;
constexpr int IDC_AL_ADD = 1325;
constexpr int IDC_AL_FOLLOW = 1329;
constexpr int IDC_AL_REQUEST = 1330;
constexpr int IDC_AL_ONE_WAY = 1331;
constexpr int IDC_AL_TWO_WAY = 1332;
constexpr int IDC_AL_AUTO = 1333;
constexpr int IDC_AL_LINK = 1335;
constexpr int IDC_AL_UNLINK = 1336;
// Also IDC_WF_REQUEST_STATE on the "Function" page. The area-link dialog is a window of its own,
// so a lookup must go through its handle and not the page's.
constexpr int IDC_AL_DISABLE = 1288;
constexpr int IDC_AL_TOGGLE = 1259;
constexpr int IDC_AL_BEEP = 1416;

// Adds the templates to the resources (again is harmless).
void RegisterPageSheetResources();
