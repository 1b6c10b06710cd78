// The About box: the program's name, its version and build, and the
// version of the toolkit it draws with.
#pragma once

#include "platform/framework/Dialog.h"

constexpr UINT IDD_ABOUTBOX = 100;
constexpr int IDC_ABOUT_VERSION = 1018;
constexpr int IDC_ABOUT_ICON = 1019;
constexpr int IDC_ABOUT_NAME = 1020;
constexpr int IDC_ABOUT_NOTICE = 1021;

class CAboutDlg : public CDialog {
 public:
  explicit CAboutDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  CString m_strVersion;
};

// The version text the box shows for a file version (empty when invalid).
class CVersionInfo;
CString AboutVersionText(const CVersionInfo& version);
// Adds the box's template to the program's resources.
void RegisterAboutResources();
