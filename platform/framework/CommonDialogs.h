// The common dialogs: file open and save, and the folder picker. Each runs
// through the installed ICommonDialogService, which tests script; the
// program installs the one that shows real dialogs.
#pragma once

#include <functional>

#include "platform/framework/Wnd.h"

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_ENABLESIZING = 0x00800000;

struct FileDialogRequest {
  HWND owner = nullptr;
  bool open = true;
  CString title;
  CString fileName;     // preset name
  CString initialDir;
  CString defaultExt;   // without the dot
  // Pairs of (description, patterns), as the "|"-separated filter string gives them.
  std::vector<std::pair<CString, CString>> filters;
  int filterIndex = 1;  // 1-based
  DWORD flags = 0;
};
struct FileDialogResult {
  bool ok = false;
  CString path;
  int filterIndex = 1;
};

struct FolderDialogRequest {
  HWND owner = nullptr;
  CString title;
  CString prompt;
  CString root;
  CString initial;
  // Asked whenever the folder that OK would choose changes: whether OK may
  // choose it, and (with statusText) a line shown under the prompt.
  std::function<bool(const CString& path, CString* status)> selChanged;
  bool statusText = false;
};
struct FolderDialogResult {
  bool ok = false;
  CString path;
};

class ICommonDialogService {
 public:
  virtual ~ICommonDialogService() = default;
  virtual FileDialogResult ShowFileDialog(const FileDialogRequest& request) = 0;
  virtual FolderDialogResult ShowFolderDialog(const FolderDialogRequest& request) = 0;
};
// Installs the service (null: none); returns the previous one. Without a
// service every dialog is cancelled.
ICommonDialogService* SetCommonDialogService(ICommonDialogService* service);
ICommonDialogService* GetCommonDialogService();

// Splits "Text files (*.txt)|*.txt|All files (*.*)|*.*||" into its pairs.
std::vector<std::pair<CString, CString>> ParseFileFilter(const char* filter);
// The name with the default extension added when it has none (and the
// chosen filter's first pattern names no other).
CString ApplyDefaultExtension(const CString& name, const CString& defaultExt);

class CFileDialog {
 public:
  CFileDialog(BOOL openFileDialog, const char* defaultExt = nullptr, const char* fileName = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
              CWnd* parent = nullptr);
  // IDOK or IDCANCEL. For a save dialog with OFN_OVERWRITEPROMPT, an existing
  // file is replaced only when the user agrees; with OFN_FILEMUSTEXIST an
  // open dialog refuses a missing file.
  virtual int DoModal();
  CString GetPathName() const { return m_result.path; }
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFileTitle() const;

  FileDialogRequest m_request;
  FileDialogResult m_result;
};

// The folder picker: 1 with the chosen folder in m_strPath, 0 when cancelled.
class CFolderDialog {
 public:
  int DoBrowse(CWnd* owner);
  CString m_strTitle;
  CString m_strPrompt;
  CString m_strRoot;
  CString m_strInitial;
  CString m_strPath;
};
