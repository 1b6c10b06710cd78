// The one place where the toolkit asks which system it runs on, and the
// version tests that its settings, window placement and menus derive their
// flags from.
#pragma once

#include "platform/gdi/SystemTables.h"

// The process-wide record, filled on the first call.
const OSVERSIONINFO* GetOSVersionInfo();
// Clears the record, sets its size field and fills it.
OSVERSIONINFO* FillOSVersionInfo(OSVERSIONINFO* info);

bool IsWin95(const OSVERSIONINFO& v);
bool IsWin98(const OSVERSIONINFO& v);
bool IsWinNT4(const OSVERSIONINFO& v);
bool IsWin2000(const OSVERSIONINFO& v);
bool IsWinXP(const OSVERSIONINFO& v);
bool IsWin2000OrLater(const OSVERSIONINFO& v);
bool IsWinXPOrLater(const OSVERSIONINFO& v);
