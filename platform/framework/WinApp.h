// CWinApp: the application object. It owns the document templates and the
// recent-file list, parses the command line, runs the message loop with idle
// processing, and is the profile that settings objects read and write.
#pragma once

#include <memory>
#include <vector>

#include "platform/framework/DocTemplate.h"
#include "platform/framework/PrintSetup.h"
#include "platform/base/DesktopRegistration.h"
#include "platform/registry/Profile.h"

class CWinApp;

// The recent-file list: N paths, newest first, kept in a profile section
// as "File1".."FileN" and shown as menu commands ID_FILE_MRU_FILE1...
class CRecentFileList {
 public:
  CRecentFileList(UINT start, const char* section, const char* entryFormat, int size, int maxDisplayLength = 32);
  virtual ~CRecentFileList() = default;

  int GetSize() const { return static_cast<int>(m_names.size()); }
  const CString& operator[](int index) const { return m_names[static_cast<size_t>(index)]; }
  // Moves the path to the front (once), dropping the oldest beyond the size.
  virtual void Add(const char* path);
  virtual void Remove(int index);
  virtual void ReadList(const CProfile& profile);
  virtual void WriteList(CProfile& profile) const;
  // "&1 name" texts for the menu, shortened to the display length.
  CString GetMenuText(int index) const;
  virtual void UpdateMenu(CCmdUI* ui);

  UINT m_nStart;
  CString m_strSectionName;
  CString m_strEntryFormat;
  int m_nSize;
  int m_nMaxDisplayLength;
  std::vector<CString> m_names;  // empty strings are unused slots
};

// What the command line asked for.
class CCommandLineInfo {
 public:
  enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };
  virtual ~CCommandLineInfo() = default;
  // Called for each argument; flags start with '-' or "--" (passed without it).
  virtual void ParseParam(const char* param, BOOL flag, BOOL last);

  BOOL m_bShowSplash = TRUE;
  BOOL m_bRunEmbedded = FALSE;
  BOOL m_bRunAutomated = FALSE;
  int m_nShellCommand = FileNew;
  CString m_strFileName;
};

class CWinApp : public CCmdTarget, public CProfile {
  DECLARE_DYNAMIC(CWinApp)
 public:
  explicit CWinApp(const char* appName = nullptr);
  ~CWinApp() override;

  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance();
  // The message loop: pumps, translates through PreTranslateMessage, and runs
  // OnIdle while the queue is empty. Returns ExitInstance's result.
  virtual int Run();
  virtual BOOL PumpMessage();
  virtual BOOL OnIdle(LONG count);
  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual BOOL IsIdleMessage(const MSG* msg);

  // Documents.
  void AddDocTemplate(CDocTemplate* tmpl);
  CDocTemplate* GetFirstDocTemplate() const { return m_templates.empty() ? nullptr : m_templates.front().get(); }
  virtual CDocument* OpenDocumentFile(const char* path);
  virtual void AddToRecentFileList(const char* path);
  void LoadStdProfileSettings(UINT maxMru = 4);
  void SaveStdProfileSettings();
  // Shows, once, why the settings could not be saved, if they could not
  // (OnIdle and ExitInstance call it).
  void TellSettingsNotSaved();
  virtual BOOL SaveAllModified();
  void CloseAllDocuments(BOOL endSession);
  // Asks the file dialog for a name; false when the user cancels.
  virtual BOOL DoPromptFileName(CString& fileName, UINT titleId, DWORD flags, BOOL openFile, CDocTemplate* tmpl);

  void ParseCommandLine(CCommandLineInfo& info);
  BOOL ProcessShellCommand(CCommandLineInfo& info);
  // Registers the first template's file type with the desktop, for the user:
  // a file manager then opens such a file with this program (a new instance
  // of it). Housekeeping nobody asked for, so a failure is only traced.
  DesktopRegistrationResult RegisterShellFileTypes();

  // Standard commands.
  void OnFileNew();
  void OnFileOpen();
  void OnAppExit();
  // The print setup dialog; OK keeps its choice in m_printSetup for the run.
  void OnFilePrintSetup();
  BOOL OnOpenRecentFile(UINT id);
  void OnUpdateRecentFileMenu(CCmdUI* ui);

  const char* m_pszAppName = nullptr;
  CString m_strAppName;
  CWnd* m_pMainWnd = nullptr;
  int m_nCmdShow = 5;  // SW_SHOW
  int m_argc = 0;
  char** m_argv = nullptr;
  std::unique_ptr<CRecentFileList> m_pRecentFileList;
  int m_exitCode = 0;
  PrintSetup m_printSetup;

 protected:
  std::vector<std::unique_ptr<CDocTemplate>> m_templates;

  DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// The application object registers itself; tests may replace it.
void AfxSetApp(CWinApp* app);
// Runs the program: InitInstance, then Run (or ExitInstance when InitInstance fails).
int AfxWinMain(int argc, char** argv);
