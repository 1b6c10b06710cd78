// The toolkit's own window messages and command ids. Each is sent and
// answered by the toolkit parts named beside it.
#pragma once

#include "platform/window/Messages.h"

// Colour picker popup to its owner (the colour as wParam).
constexpr UINT WM_KTCOLOR_SELSAME = 0x65A8;   // the chosen colour is the current one
constexpr UINT WM_KTCOLOR_DROPDOWN = 0x65A9;  // the popup has opened
constexpr UINT WM_KTCOLOR_CLOSEUP = 0x65AA;   // the popup has closed
constexpr UINT WM_KTCOLOR_SELCHANGE = 0x65AB;  // another colour was chosen
constexpr UINT WM_KTCOLOR_SELCANCEL = 0x65AC;  // the popup was dismissed
constexpr UINT WM_KTCOLOR_SELNOFILL = 0x65AD;  // "No Fill" was chosen
// Colour dialog pages and picture controls: the colour in wParam.
constexpr UINT WM_KTCOLOR_UPDATE = 0x0800;

// Bars and frames.
constexpr UINT WM_KTFRAME_CUSTOMIZEBAR = WM_USER + 25013;  // 0x65B5: a toolbar to customise, to the frame
constexpr UINT WM_KTTB_DROPDOWN = WM_USER + 25014;         // 0x65B6: a toolbar drop-down button was pressed
constexpr UINT WM_KTTAB_SELCHANGE = WM_USER + 25019;       // 0x65BB: the tab control's selection changed
constexpr UINT WM_KTTAB_SELCHANGING = WM_USER + 25020;     // 0x65BC: it is about to change
constexpr UINT WM_KT_DEFERREDINIT = WM_USER + 25025;       // 0x65C1: finish set-up once the message loop runs
constexpr UINT WM_KT_POPUPCLOSED = WM_USER + 25026;        // 0x65C2: a floating frame's popup closed
constexpr UINT WM_KTBAR_BANDINFO = WM_USER + 25027;        // 0x65C3: a rebar asks a bar for its band size
constexpr UINT WM_KTBAR_BANDLAYOUT = WM_USER + 25028;      // 0x65C4: the rebar laid its band out
constexpr UINT WM_KTBAR_DRAGQUERY = WM_USER + 25029;       // 0x65C5: is the bar dragged as a whole window?
constexpr UINT WM_KTBAR_STARTDRAG = WM_USER + 25030;       // 0x65C6: a drag of the bar begins
constexpr UINT WM_KTBAR_REHOOKFRAME = WM_USER + 25031;     // 0x65C7: the bar was dropped into a frame

// Commands.
constexpr UINT ID_KT_CUSTOMIZE_TOOLBAR = 52782;  // "Customize toolbar"
constexpr UINT ID_KT_MENU_EXPAND = 52783;        // the expand command of menus ("Display full menus")
constexpr UINT ID_KT_DOCKWINDOW_HIDE = 5511;    // "Hide docked window"
constexpr UINT ID_KT_DOCKWINDOW_EXPAND = 5512;  // "Expand docked window"
