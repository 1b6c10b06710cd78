/*
 * Builds the About box in code: RegisterAboutResources stores the dialog template under its id, so
 * it has to run before a CAboutDlg is shown. When the box opens, OnInitDialog turns the version
 * information into text and hands the drawn icon to its static control, and the data exchange
 * carries the text to the version control. The icon is drawn pixel by pixel on first use and kept
 * for later openings.
 */
#include "app/dialogs/AboutDlg.h"

#include <vector>

#include "app/dialogs/VersionInfo.h"
#include "platform/controls/Controls.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Icon.h"
#include "platform/qt/QtHost.h"

namespace {

// The program's emblem, 32 x 32: a dark blue disc with three lit lamps.
HICON ProgramIcon() {
  // The static's initializer runs on the first call only. Every caller gets the same handle, so
  // none may destroy it.
  static HICON icon = [] {
    constexpr int kSize = 32;
    std::vector<DWORD> colour(kSize * kSize, 0);
    // One bit per pixel, 4 bytes per row, 128 bytes in all. Everything starts transparent, and the
    // loop clears the bits of the disc.
    std::vector<BYTE> mask(kSize / 8 * kSize, 0xFF);  // 1: transparent
    auto inside = [](int x, int y, int cx, int cy, int r) {
      // Doubled coordinates measure from pixel centres without fractions: around cx = 16, columns
      // 15 and 16 give dx = -1 and 1, which keeps the circles symmetric. The radius is doubled
      // too, hence 4 * r * r.
      const int dx = 2 * x + 1 - 2 * cx, dy = 2 * y + 1 - 2 * cy;
      return dx * dx + dy * dy <= 4 * r * r;
    };
    const int lamps[3][2] = {{10, 12}, {22, 12}, {16, 22}};
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        if (!inside(x, y, 16, 16, 15)) continue;
        // The leftmost pixel is the highest bit of its byte. For x = 10, y = 2 the pixel index is
        // 74, so byte 9 loses bit 0x20.
        mask[(static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
        DWORD pixel = inside(x, y, 16, 16, 14) ? 0x00203880u : 0x00101830u;  // 0x00RRGGBB
        // Later tests win: the small highlight, shifted one pixel up and left, must come after the
        // lamp it lies on.
        for (const auto& lamp : lamps) {
          if (inside(x, y, lamp[0], lamp[1], 5)) pixel = 0x00F0B020u;
          if (inside(x, y, lamp[0] - 1, lamp[1] - 1, 2)) pixel = 0x00FFF0C0u;
        }
        colour[static_cast<size_t>(y) * kSize + static_cast<size_t>(x)] = pixel;
      }
    }
    ICONINFO info;
    info.hbmColor = CreateBitmap(kSize, kSize, 1, 32, colour.data());
    info.hbmMask = CreateBitmap(kSize, kSize, 1, 1, mask.data());
    HICON made = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so they are still owned here and would leak if kept.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return made;
  }();
  return icon;
}

}  // namespace

void RegisterAboutResources() {
  DialogTemplate dialog;
  dialog.caption = "About Kestrune";
  dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  dialog.cx = 235;
  dialog.cy = 92;
  dialog.items = {
      DialogItem(WC_STATIC, IDC_ABOUT_ICON, "", SS_ICON, 11, 14, 20, 20),
      DialogItem(WC_STATIC, IDC_ABOUT_NAME, "Varnet2(c) Flash File Loader", SS_LEFT | SS_NOPREFIX, 40, 10, 130, 8),
      DialogItem(WC_STATIC, IDC_ABOUT_VERSION, "", SS_LEFT | SS_NOPREFIX, 40, 24, 130, 34),
      DialogItem(WC_STATIC, IDC_ABOUT_NOTICE, "Copyright (C) Orvelion. All rights reserved.", SS_LEFT | SS_NOPREFIX, 40,
           64, 188, 8),
      DialogItem(WC_BUTTON, IDOK, "OK", BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 178, 7, 50, 14),
  };
  AddDialogResource(IDD_ABOUTBOX, dialog);
}

CString AboutVersionText(const CVersionInfo& version) {
  if (!version.IsValid()) return CString();
  CString text = CString::Formatted("Version %d.%d\r\nBuild %d\r\n", static_cast<int>(version.m_nMajor),
                                    static_cast<int>(version.m_nMinor), static_cast<int>(version.m_nBuild));
  text += CString::Formatted("Toolkit version %s", QtRuntimeVersion());
  return text;
}

CAboutDlg::CAboutDlg(CWnd* parent) : CDialog(IDD_ABOUTBOX, parent) {}

void CAboutDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, IDC_ABOUT_VERSION, m_strVersion);
}

BOOL CAboutDlg::OnInitDialog() {
  const CVersionInfo version;
  m_strVersion = AboutVersionText(version);
  ::SendMessage(::GetDlgItem(m_hWnd, IDC_ABOUT_ICON), STM_SETICON, reinterpret_cast<WPARAM>(ProgramIcon()),
                0);
  return CDialog::OnInitDialog();
}
