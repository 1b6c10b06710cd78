// The band layout of a rebar in the profile: per position the band's id,
// length, style and position ("%d.wID", "%d.cx", "%d.fStyle", "%d.iIndex"),
// and "Count" last. Loading a layout of another band count changes nothing;
// a band is found by its id, given its saved length and style and moved to
// its saved position.
#pragma once

#include "platform/base/Types.h"

class CKTProfileStore;

BOOL SaveRebarBandState(HWND rebar, CKTProfileStore& store, LPCSTR section);
BOOL LoadRebarBandState(HWND rebar, CKTProfileStore& store, LPCSTR section);
