/*
 * Reads the system version once, keeps it for the whole process and compares its platform, major
 * and minor numbers.
 */
#include "uitoolkit/core/OSVersion.h"

const OSVERSIONINFO* GetOSVersionInfo() {
  static const OSVERSIONINFO info = [] {
    OSVERSIONINFO v;
    FillOSVersionInfo(&v);
    return v;
  }();
  return &info;
}

OSVERSIONINFO* FillOSVersionInfo(OSVERSIONINFO* info) {
  *info = OSVERSIONINFO{};
  // GetVersionEx needs the size beforehand to know which record it is filling.
  info->dwOSVersionInfoSize = sizeof(OSVERSIONINFO);
  GetVersionEx(info);
  return info;
}

// Windows 95 is 4.0 and Windows 98 is 4.10, so a 4.90 system matches neither test.
bool IsWin95(const OSVERSIONINFO& v) {
  return v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && v.dwMajorVersion == 4 && v.dwMinorVersion < 10;
}
bool IsWin98(const OSVERSIONINFO& v) {
  return v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && v.dwMajorVersion == 4 && v.dwMinorVersion == 10;
}
bool IsWinNT4(const OSVERSIONINFO& v) {
  return v.dwPlatformId == VER_PLATFORM_WIN32_NT && v.dwMajorVersion == 4 && v.dwMinorVersion == 0;
}
bool IsWin2000(const OSVERSIONINFO& v) {
  return v.dwPlatformId == VER_PLATFORM_WIN32_NT && v.dwMajorVersion == 5 && v.dwMinorVersion == 0;
}
bool IsWinXP(const OSVERSIONINFO& v) {
  return v.dwPlatformId == VER_PLATFORM_WIN32_NT && v.dwMajorVersion == 5 && v.dwMinorVersion == 1;
}
// Platform 2 is the NT line, so no Windows 9x system passes.
bool IsWin2000OrLater(const OSVERSIONINFO& v) { return v.dwPlatformId > 1 && v.dwMajorVersion > 4; }
bool IsWinXPOrLater(const OSVERSIONINFO& v) {
  // 5.1 and 5.2 pass through the minor number, 6.0 through the major one.
  return v.dwPlatformId >= 2 && (v.dwMajorVersion > 5 || (v.dwMajorVersion == 5 && v.dwMinorVersion > 0));
}
