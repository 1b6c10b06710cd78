// The rebar ("ReBarWindow32"): a strip of bands, each with an optional
// gripper, caption, colours and one child window, laid out left to right in
// rows (a band with RBBS_BREAK, or one that does not fit, starts a row). The
// user drags a band's gripper to give it more or less room, or onto another
// band to move it there. Messages, styles, masks and notifications carry
// their documented names and values.
#pragma once

#include "platform/controls/Controls.h"
#include "platform/controls/RebarBandInfo.h"

#define REBARCLASSNAME "ReBarWindow32"

constexpr DWORD RBS_TOOLTIPS = 0x0100;
constexpr DWORD RBS_VARHEIGHT = 0x0200;
constexpr DWORD RBS_BANDBORDERS = 0x0400;
constexpr DWORD RBS_FIXEDORDER = 0x0800;

constexpr UINT RBBS_BREAK = 0x0001;
constexpr UINT RBBS_FIXEDSIZE = 0x0002;
constexpr UINT RBBS_CHILDEDGE = 0x0004;
constexpr UINT RBBS_HIDDEN = 0x0008;
constexpr UINT RBBS_NOVERT = 0x0010;
constexpr UINT RBBS_FIXEDBMP = 0x0020;
constexpr UINT RBBS_VARIABLEHEIGHT = 0x0040;
constexpr UINT RBBS_GRIPPERALWAYS = 0x0080;
constexpr UINT RBBS_NOGRIPPER = 0x0100;

constexpr UINT RB_INSERTBAND = WM_USER + 1;
constexpr UINT RB_DELETEBAND = WM_USER + 2;
constexpr UINT RB_SETBANDINFO = WM_USER + 6;
constexpr UINT RB_SETPARENT = WM_USER + 7;
constexpr UINT RB_HITTEST = WM_USER + 8;
constexpr UINT RB_GETRECT = WM_USER + 9;
constexpr UINT RB_GETBANDCOUNT = WM_USER + 12;
constexpr UINT RB_GETROWCOUNT = WM_USER + 13;
constexpr UINT RB_GETROWHEIGHT = WM_USER + 14;
constexpr UINT RB_IDTOINDEX = WM_USER + 16;
constexpr UINT RB_GETBARHEIGHT = WM_USER + 27;
constexpr UINT RB_GETBANDINFO = WM_USER + 29;
constexpr UINT RB_SHOWBAND = WM_USER + 35;
constexpr UINT RB_MOVEBAND = WM_USER + 39;

constexpr UINT RBN_FIRST = 0U - 831U;
constexpr UINT RBN_HEIGHTCHANGE = RBN_FIRST - 0;
constexpr UINT RBN_BEGINDRAG = RBN_FIRST - 4;
constexpr UINT RBN_ENDDRAG = RBN_FIRST - 5;
constexpr UINT RBN_CHILDSIZE = RBN_FIRST - 8;

constexpr UINT ICC_COOL_CLASSES = 0x0400;

using LPREBARBANDINFO = REBARBANDINFO*;

struct NMREBAR {
  NMHDR hdr;
  DWORD dwMask = 0;
  UINT uBand = 0;
  UINT fStyle = 0;
  UINT wID = 0;
  LPARAM lParam = 0;
};

struct NMREBARCHILDSIZE {
  NMHDR hdr;
  UINT uBand = 0;
  UINT wID = 0;
  RECT rcChild{};
  RECT rcBand{};
};

struct RBHITTESTINFO {
  POINT pt{};
  UINT flags = 0;
  int iBand = -1;
};

// Registers "ReBarWindow32"; calling it again does nothing.
void RegisterRebarControl();
