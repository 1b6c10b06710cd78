// The program's own file and folder dialogs, built from the standard
// controls: the folder's path, a list of its folders and of the files that
// match the chosen type, the name and the type. Installing them makes
// CFileDialog and CFolderDialog show these boxes.
#pragma once

#include <vector>

#include "platform/framework/CommonDialogs.h"
#include "platform/framework/Dialog.h"

constexpr int IDC_FILE_FOLDER = 1120;
constexpr int IDC_FILE_LIST = 1121;
constexpr int IDC_FILE_NAME = 1122;
constexpr int IDC_FILE_TYPE = 1123;
constexpr int IDC_FILE_PROMPT = 1124;
constexpr int IDC_FILE_STATUS = 1125;

// The folder a file dialog asked to start in wanted opens in: wanted when it
// is a folder, else the process's current folder.
CString FileDialogStartFolder(const CString& wanted);

// True when the file name matches one of the ";"-separated patterns ("*.qnp;*.bmp", "*"),
// letters compared without case as the program's file types are.
bool MatchesFilePatterns(const CString& name, const CString& patterns);

class CFileDialogBox : public CDialog {
 public:
  // A file dialog for the request, or (folderOnly) the folder picker.
  CFileDialogBox(const FileDialogRequest& request, bool folderOnly, const FolderDialogRequest* folder = nullptr);
  const CString& ResultPath() const { return m_result; }
  int ResultFilterIndex() const { return m_filterIndex; }
  const CString& Folder() const { return m_folder; }
  // The entries the list shows: "[..]" and "[name]" for folders, then the files.
  std::vector<CString> ListedEntries() const;
  void Navigate(const CString& folder);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void Fill();
  void OnListSelChange();
  // The folder OK would choose, and the owner's say on it.
  CString ChosenFolder() const;
  void NotifySelection();
  void OnListDblClk();
  void OnTypeChange();
  DECLARE_MESSAGE_MAP()

  FileDialogRequest m_request;
  FolderDialogRequest m_folderRequest;
  bool m_folderOnly;
  DialogTemplate m_box;
  CString m_folder;
  CString m_result;
  int m_filterIndex = 1;
};

class StandardCommonDialogs : public ICommonDialogService {
 public:
  FileDialogResult ShowFileDialog(const FileDialogRequest& request) override;
  FolderDialogResult ShowFolderDialog(const FolderDialogRequest& request) override;
};
// Installs the program's own dialogs; returns the previous service.
ICommonDialogService* InstallStandardCommonDialogs();
