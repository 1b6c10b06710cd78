#include "app/dialogs/AboutDlg.h"

#include "app/dialogs/VersionInfo.h"
#include "platform/controls/Controls.h"
#include "platform/gdi/Icon.h"
#include "platform/qt/QtHost.h"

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

void CAboutDlg::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, IDC_ABOUT_VERSION, m_strVersion); }

BOOL CAboutDlg::OnInitDialog() {
  const CVersionInfo version;
  m_strVersion = AboutVersionText(version);
  ::SendMessage(::GetDlgItem(m_hWnd, IDC_ABOUT_ICON), STM_SETICON,
                reinterpret_cast<WPARAM>(LoadIcon(nullptr, IDI_APPLICATION)), 0);
  return CDialog::OnInitDialog();
}
