// "Update Device Firmware": chooses and loads the firmware file for one
// device fixed by the caller, with its board and firmware options. The image
// is always read for the target's code, the chosen board and the options, and
// read again when the board or the options change, so the file handed on is
// the one the dialog names, built for the board it will go to.
#pragma once

#include "mainwindow/pcfile/PCFile.h"
#include "platform/framework/Dialog.h"

class CUpdateFWDlg : public CDialog {
 public:
  explicit CUpdateFWDlg(CWnd* parent = nullptr);

  // The target's identity; called before the dialog is shown.
  bool SetDeviceInfo(const CDeviceInfo* info);
  // After OK: the download image as data, the board, the firmware options
  // and the PC path as the auxiliary text.
  CPCFile* GetFile() { return &m_file; }

  // The path's file loaded into the firmware file for the target, board and
  // options; false (the file unchanged) when it is no firmware file or the
  // loader refuses it.
  bool LoadImage();
  // The text below "File Data" for the file as loaded.
  static CString FileInfoText(CPCFile* file);

  const CString& GetPath() const { return m_strPath; }
  const CString& GetInfo() const { return m_strInfo; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnBoardChanged();
  void OnPathChanged();
  void OnBrowse();
  void OnOption();

 private:
  void ShowInfo();

  CString m_strPath;
  CString m_strInfo;
  CString m_strRefusal;  // why the last load failed, for the user
  bool m_bPathTyped = false;
  bool m_bRemember = false;
  bool m_bFilling = false;  // controls being set by the dialog itself
  CPCFile m_file;

  DECLARE_MESSAGE_MAP()
};
