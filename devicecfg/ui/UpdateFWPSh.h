// "FW Update": the firmware update of every device of one type in a range of
// boxes. The range page chooses the device type, the boxes, the search and
// the firmware file; the report page the report file and its flags. The
// sheet holds what the pages and the application exchange.
#pragma once

#include "mainwindow/pcfile/PCFile.h"
#include "platform/framework/PropertySheet.h"

class CUpdateFWPSh;

class CUpdateFWRngPPg : public CPropertyPage {
 public:
  CUpdateFWRngPPg();

  // The path's file loaded into the page's firmware file for the device type
  // chosen; false (the file unchanged) when it is no firmware file or the
  // loader refuses it.
  bool LoadImage();
  CPCFile* GetFile() { return &m_file; }
  const CString& GetPath() const { return m_strPath; }
  const CString& GetInfo() const { return m_strInfo; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  // OK refuses to close while the file named cannot be loaded.
  BOOL OnApply() override;
  BOOL OnKillActive() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnDeviceChanged();
  void OnPathChanged();
  void OnBrowse();
  void OnChanged();

 private:
  CUpdateFWPSh* Sheet() const;
  int SelectedCode() const;
  void ShowInfo();

  CPCFile m_file;
  CString m_strPath;
  CString m_strInfo;
  CString m_strRefusal;  // why the last load failed, for the user
  CString m_strLoadedPath;  // the path m_file was last loaded from
  bool m_bFilling = false;
  bool m_bRefused = false;

  DECLARE_MESSAGE_MAP()
};

class CUpdateFWRptPPg : public CPropertyPage {
 public:
  CUpdateFWRptPPg();
  const CString& GetPath() const { return m_strPath; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnBrowse();
  void OnChanged();
  void OnFlag(UINT id);

 private:
  CUpdateFWPSh* Sheet() const;

  CString m_strPath;
  bool m_bFilling = false;

  DECLARE_MESSAGE_MAP()
};

class CUpdateFWPSh : public CPropertySheet {
 public:
  explicit CUpdateFWPSh(const char* caption, CWnd* parent = nullptr, UINT selectPage = 0);
  explicit CUpdateFWPSh(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);

  void GetReportFile(CString* out) const {
    if (out) *out = m_strReportFile;
  }
  void SetReportFile(const CString& path) { m_strReportFile = path; }
  CUpdateFWRngPPg& RangePage() { return m_range; }
  CUpdateFWRptPPg& ReportPage() { return m_report; }

  // Read and written by the application around the sheet's run.
  bool m_bForceD1 = false;
  int m_nRetries = 2;
  int m_nMinBox = 1;
  int m_nMaxBox = 10;
  int m_nDeviceCode = 177;
  DWORD m_nReportFlags = 0;
  CPCFile m_file;

 private:
  void AddPages();

  CUpdateFWRngPPg m_range;
  CUpdateFWRptPPg m_report;
  CString m_strReportFile;
};
