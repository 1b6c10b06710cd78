/*
 * Answers queries for system colours, parameters and the version from tables kept in process
 * memory. GetSysColor, SetSysColors, SystemParametersInfo and GetVersionEx first call Init, which
 * fills the tables once through ResetSystemTables; later changes last until the next reset. The
 * work area and the wheel lines are not held here but fetched at each call.
 */
#include "platform/gdi/SystemTables.h"

#include <cstring>

#include "platform/window/Wheel.h"

namespace {

// Indexed by the COLOR_ constants, so the order is fixed: entry 5, COLOR_WINDOW, is white. Entry
// 25 has no constant, but keeps 26 and up in place.
constexpr COLORREF kClassicColors[kSysColorCount] = {
    RGB(192, 192, 192), RGB(0, 128, 128),   RGB(0, 0, 128),     RGB(128, 128, 128), RGB(192, 192, 192),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(192, 192, 192), RGB(192, 192, 192), RGB(128, 128, 128), RGB(0, 0, 128),     RGB(255, 255, 255),
    RGB(192, 192, 192), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(192, 192, 192),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(223, 223, 223), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(180, 180, 180), RGB(0, 0, 255),     RGB(16, 132, 208),  RGB(181, 181, 181), RGB(0, 0, 128),
    RGB(192, 192, 192),
};

COLORREF g_colors[kSysColorCount];
bool g_menuAnimation = false;
bool g_dropShadow = false;
bool g_keyboardCues = true;
OSVERSIONINFO g_version;
bool g_initialised = false;

void Init() {
  if (g_initialised) return;
  ResetSystemTables();
}

void MenuFont(LOGFONT* lf, LONG weight) {
  *lf = LOGFONT{};
  lf->lfHeight = -11;
  lf->lfWeight = weight;
  std::strcpy(lf->lfFaceName, "Tahoma");
}

}  // namespace

COLORREF GetSysColor(int index) {
  Init();
  return index >= 0 && index < kSysColorCount ? g_colors[index] : 0;
}

BOOL SetSysColors(int count, const INT* indices, const COLORREF* colors) {
  Init();
  if (count < 0 || (count > 0 && (!indices || !colors))) return FALSE;
  // An index out of range is skipped without failing the call. The mask clears the top byte:
  // 0xFF0000FF is stored as 0x000000FF.
  for (int i = 0; i < count; ++i)
    if (indices[i] >= 0 && indices[i] < kSysColorCount) g_colors[indices[i]] = colors[i] & 0xFFFFFF;
  return TRUE;
}

void ResetSystemTables() {
  // Set before the rest, so that a query made from within the reset would not start it again.
  g_initialised = true;
  std::memcpy(g_colors, kClassicColors, sizeof g_colors);
  ResetSystemMetrics();
  g_menuAnimation = false;
  g_dropShadow = false;
  g_keyboardCues = true;
  SetVersionRecord(5, 0, 2195, VER_PLATFORM_WIN32_NT);
}

BOOL SystemParametersInfo(UINT action, UINT param, void* value, UINT) {
  Init();
  switch (action) {
    case SPI_GETNONCLIENTMETRICS: {
      auto* m = static_cast<NONCLIENTMETRICS*>(value);
      // cbSize must match exactly. The assignment below then puts every size back to its default,
      // before the fonts are filled in.
      if (!m || m->cbSize != sizeof(NONCLIENTMETRICS)) return FALSE;
      *m = NONCLIENTMETRICS{};
      MenuFont(&m->lfCaptionFont, FW_BOLD);
      MenuFont(&m->lfSmCaptionFont, FW_BOLD);
      MenuFont(&m->lfMenuFont, FW_NORMAL);
      MenuFont(&m->lfStatusFont, FW_NORMAL);
      MenuFont(&m->lfMessageFont, FW_NORMAL);
      return TRUE;
    }
    case SPI_GETWORKAREA:
      if (!value) return FALSE;
      GetWindowRect(GetDesktopWindow(), static_cast<RECT*>(value));
      return TRUE;
    case SPI_GETWHEELSCROLLLINES:
      if (!value) return FALSE;
      *static_cast<UINT*>(value) = GetWheelScrollLines();
      return TRUE;
    case SPI_GETGRADIENTCAPTIONS:
    case SPI_GETMENUANIMATION:
    case SPI_GETKEYBOARDCUES:
    case SPI_GETFLATMENU:
    case SPI_GETDROPSHADOW: {
      if (!value) return FALSE;
      // Gradient captions are always reported on and flat menus off; the other three follow their
      // variables.
      bool v = action == SPI_GETGRADIENTCAPTIONS ? true
               : action == SPI_GETMENUANIMATION  ? g_menuAnimation
               : action == SPI_GETKEYBOARDCUES   ? g_keyboardCues
               : action == SPI_GETDROPSHADOW     ? g_dropShadow
                                                 : false;
      *static_cast<BOOL*>(value) = v ? TRUE : FALSE;
      return TRUE;
    }
    case SPI_SETMENUANIMATION:
      // The setting is the pointer's own value, not something it points to: null is off, anything
      // else on.
      g_menuAnimation = reinterpret_cast<std::uintptr_t>(value) != 0;
      return TRUE;
    case SPI_SETDROPSHADOW:
      g_dropShadow = reinterpret_cast<std::uintptr_t>(value) != 0;
      return TRUE;
    case SPI_SETKEYBOARDCUES:
      g_keyboardCues = reinterpret_cast<std::uintptr_t>(value) != 0;
      return TRUE;
  }
  (void)param;
  return FALSE;
}

BOOL GetVersionEx(OSVERSIONINFO* info) {
  Init();
  if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFO)) return FALSE;
  *info = g_version;
  return TRUE;
}

// Does not call Init, so a record set before the tables are first filled is replaced when they
// are.
void SetVersionRecord(DWORD major, DWORD minor, DWORD build, DWORD platform) {
  g_version = OSVERSIONINFO{};
  g_version.dwMajorVersion = major;
  g_version.dwMinorVersion = minor;
  g_version.dwBuildNumber = build;
  g_version.dwPlatformId = platform;
}

DWORD GetCommonControlsVersion() { return MAKELONG(81, 5); }
