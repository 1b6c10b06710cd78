#include "platform/framework/WinApp.h"

#include <algorithm>
#include <cstdlib>

#include "platform/base/Debug.h"
#include "platform/base/File.h"
#include "platform/base/MessageBox.h"
#include "platform/base/Sync.h"
#include "platform/controls/Menu.h"
#include "platform/framework/CommonDialogs.h"
#include "platform/framework/FrameWnd.h"
#include "platform/framework/FrameworkStrings.h"
#include "platform/registry/Registry.h"
#include "platform/resources/Resources.h"

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

namespace {
CWinApp* g_app = nullptr;
}

CWinApp* AfxGetApp() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }
void AfxSetApp(CWinApp* app) {
  g_app = app;
  AfxSetProfile(app);
}

// ---- CRecentFileList -------------------------------------------------------------

namespace {

// Older builds stored a path's file-system bytes as if they were text, so that
// "Bühne" came back as "BÃ¼hne". Such a path that names no file, read as
// those bytes, names the file it was stored for; it is kept in today's form.
CString StoredPath(const CString& value) {
  if (value.IsEmpty() || CFile::Exists(value)) return value;
  const CString decoded = PathFromSystem(value.str());
  return decoded != value && CFile::Exists(decoded) ? decoded : value;
}

}  // namespace

CRecentFileList::CRecentFileList(UINT start, const char* section, const char* entryFormat, int size,
                                 int maxDisplayLength)
    : m_nStart(start),
      m_strSectionName(section),
      m_strEntryFormat(entryFormat),
      m_nSize(std::clamp(size, 0, 16)),
      m_nMaxDisplayLength(maxDisplayLength) {}

void CRecentFileList::Add(const char* path) {
  if (!path || !*path || m_nSize <= 0) return;
  CString p(path);
  m_names.erase(std::remove(m_names.begin(), m_names.end(), p), m_names.end());
  m_names.insert(m_names.begin(), p);
  if (static_cast<int>(m_names.size()) > m_nSize) m_names.resize(static_cast<size_t>(m_nSize));
}

void CRecentFileList::Remove(int index) {
  if (index >= 0 && index < GetSize()) m_names.erase(m_names.begin() + index);
}

void CRecentFileList::ReadList(const CProfile& profile) {
  m_names.clear();
  for (int i = 0; i < m_nSize; ++i) {
    CString entry;
    entry.Format(m_strEntryFormat, i + 1);
    CString value = StoredPath(profile.GetProfileString(m_strSectionName, entry, ""));
    if (!value.IsEmpty() && std::find(m_names.begin(), m_names.end(), value) == m_names.end())
      m_names.push_back(value);
  }
}

void CRecentFileList::WriteList(CProfile& profile) const {
  // The section is written whole so that removed entries do not come back.
  profile.WriteProfileString(m_strSectionName, nullptr, nullptr);
  for (int i = 0; i < GetSize(); ++i) {
    CString entry;
    entry.Format(m_strEntryFormat, i + 1);
    profile.WriteProfileString(m_strSectionName, entry, m_names[static_cast<size_t>(i)]);
  }
}

CString CRecentFileList::GetMenuText(int index) const {
  if (index < 0 || index >= GetSize()) return CString();
  CString name = m_names[static_cast<size_t>(index)];
  CString file = PathFileName(name);
  // The file name alone, ellipsised when it has more characters than the
  // display length; a character a path carries marked counts as one.
  if (m_nMaxDisplayLength > 3) {
    int characters = 0, kept = 0;
    for (int at = 0, length = 0; at < file.GetLength(); at += length, ++characters) {
      CharAt(file.view(), at, &length);
      if (characters == m_nMaxDisplayLength - 3) kept = at;
    }
    if (characters > m_nMaxDisplayLength) file = file.Left(kept) + "...";
  }
  file.Replace("&", "&&");
  CString text;
  text.Format("&%d %s", index + 1, file);
  return text;
}

void CRecentFileList::UpdateMenu(CCmdUI* ui) {
  // The first item stands for the list: it takes the other entries' items
  // after it, as many as the list holds now.
  const FrameMenuSupport& menus = GetFrameMenuSupport();
  if (ui->m_nID == m_nStart && ui->m_pMenu && menus.getItemCount && menus.getItemId && menus.insertItem &&
      menus.deleteItem) {
    for (int i = menus.getItemCount(ui->m_pMenu) - 1; i > static_cast<int>(ui->m_nIndex); --i) {
      UINT id = menus.getItemId(ui->m_pMenu, i);
      if (id > m_nStart && id < m_nStart + 16) menus.deleteItem(ui->m_pMenu, static_cast<UINT>(i));
    }
    for (int i = 1; i < GetSize(); ++i)
      menus.insertItem(ui->m_pMenu, ui->m_nIndex + static_cast<UINT>(i), m_nStart + static_cast<UINT>(i),
                       GetMenuText(i));
    ui->m_nIndexMax = static_cast<UINT>(menus.getItemCount(ui->m_pMenu));
  }
  if (GetSize() == 0) {
    ui->SetText("Recent File");
    ui->Enable(FALSE);
    return;
  }
  UINT index = ui->m_nID - m_nStart;
  if (index < static_cast<UINT>(GetSize())) {
    ui->SetText(GetMenuText(static_cast<int>(index)));
    ui->Enable(TRUE);
  } else {
    ui->Enable(FALSE);
  }
}

// ---- CCommandLineInfo ---------------------------------------------------------------

void CCommandLineInfo::ParseParam(const char* param, BOOL flag, BOOL) {
  if (flag) {
    CString p(param);
    if (p.CompareNoCase("nosplash") == 0) m_bShowSplash = FALSE;
    if (p.CompareNoCase("embedding") == 0) {
      m_bRunEmbedded = TRUE;
      m_bShowSplash = FALSE;
    }
    if (p.CompareNoCase("automation") == 0) {
      m_bRunAutomated = TRUE;
      m_bShowSplash = FALSE;
    }
    if (p.CompareNoCase("p") == 0) m_nShellCommand = FilePrint;
    if (p.CompareNoCase("regserver") == 0) m_nShellCommand = AppRegister;
    if (p.CompareNoCase("unregserver") == 0) m_nShellCommand = AppUnregister;
    return;
  }
  if (m_strFileName.IsEmpty()) {
    m_strFileName = param;
    if (m_nShellCommand == FileNew) m_nShellCommand = FileOpen;
  }
}

// ---- CWinApp ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
  ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
  ON_COMMAND(ID_FILE_OPEN, &CWinApp::OnFileOpen)
  ON_COMMAND(ID_APP_EXIT, &CWinApp::OnAppExit)
  ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, &CWinApp::OnOpenRecentFile)
  ON_UPDATE_COMMAND_UI_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, &CWinApp::OnUpdateRecentFileMenu)
END_MESSAGE_MAP()

CWinApp::CWinApp(const char* appName) {
  if (appName) m_strAppName = appName;
  m_pszAppName = m_strAppName.GetString();
  // Message boxes without a caption of their own carry the program's name.
  if (!m_strAppName.IsEmpty()) SetMessageBoxAppName(m_strAppName);
  m_printSetup.paper = DefaultPaperSize();
  AfxSetApp(this);
}

CWinApp::~CWinApp() {
  if (g_app == this) AfxSetApp(nullptr);
}

int CWinApp::ExitInstance() {
  SaveStdProfileSettings();
  // The last chance to hear that the settings were not saved.
  TellSettingsNotSaved();
  return m_exitCode;
}

void CWinApp::TellSettingsNotSaved() {
  // Taken once per failure: the box is not shown again until a save has
  // succeeded and another fails. No lock is held while it is open.
  if (const CString report = RegTakeWriteReport(); !report.IsEmpty()) AfxMessageBox(report, MB_OK | MB_ICONEXCLAMATION);
}

void CWinApp::AddDocTemplate(CDocTemplate* tmpl) { m_templates.emplace_back(tmpl); }

CDocument* CWinApp::OpenDocumentFile(const char* path) {
  CDocTemplate* tmpl = GetFirstDocTemplate();
  return tmpl ? tmpl->OpenDocumentFile(path) : nullptr;
}

void CWinApp::AddToRecentFileList(const char* path) {
  if (m_pRecentFileList) m_pRecentFileList->Add(path);
}

void CWinApp::LoadStdProfileSettings(UINT maxMru) {
  if (m_strAppName.IsEmpty() && GetProfileName().IsEmpty()) return;
  if (maxMru > 0) {
    m_pRecentFileList = std::make_unique<CRecentFileList>(ID_FILE_MRU_FILE1, "Recent File List", "File%d",
                                                          static_cast<int>(std::min<UINT>(maxMru, 16)));
    m_pRecentFileList->ReadList(*this);
  }
}

void CWinApp::SaveStdProfileSettings() {
  CRegistryBatch batch;  // the list reaches the settings file in one write
  if (m_pRecentFileList) m_pRecentFileList->WriteList(*this);
}

BOOL CWinApp::SaveAllModified() {
  for (auto& t : m_templates)
    if (!t->SaveAllModified()) return FALSE;
  return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL endSession) {
  for (auto& t : m_templates) t->CloseAllDocuments(endSession);
}

BOOL CWinApp::DoPromptFileName(CString& fileName, UINT titleId, DWORD flags, BOOL openFile, CDocTemplate* tmpl) {
  CString filter, ext;
  if (tmpl) {
    CString name;
    tmpl->GetDocString(name, filterName);
    tmpl->GetDocString(ext, filterExt);
    if (!name.IsEmpty() && !ext.IsEmpty()) filter = name + "|*" + ext + "|";
  }
  filter += AfxFrameworkString(AFX_IDS_ALLFILTER) + "|*|";
  CFileDialog dialog(openFile, ext.IsEmpty() ? nullptr : ext.GetString(), fileName,
                     flags | (openFile ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT), filter, m_pMainWnd);
  dialog.m_request.title = openFile ? CString("Open") : AfxFrameworkString(titleId);
  if (dialog.DoModal() != IDOK) return FALSE;
  fileName = dialog.GetPathName();
  return TRUE;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
  for (int i = 1; i < m_argc; ++i) {
    // Names of files come as the file system's bytes.
    const CString arg = PathFromSystem(m_argv[i]);
    const char* p = arg.GetString();
    // Only '-' starts a flag here: '/' starts absolute paths.
    bool flag = p[0] == '-' && p[1] != '\0';
    if (flag) {
      ++p;
      if (*p == '-') ++p;  // "--flag" as well
    }
    info.ParseParam(p, flag, i == m_argc - 1);
  }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
  switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
      OnFileNew();
      return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
      if (!OpenDocumentFile(info.m_strFileName)) {
        // A file that cannot be opened still leaves the program running with a new document.
        OnFileNew();
        return m_pMainWnd != nullptr;
      }
      return TRUE;
    case CCommandLineInfo::AppRegister:
    case CCommandLineInfo::AppUnregister:
      // No server registration on this system: nothing to do, and no window.
      return FALSE;
    default:
      return TRUE;
  }
}

DesktopRegistrationResult CWinApp::RegisterShellFileTypes() {
  DesktopRegistrationResult result;
  CDocTemplate* tmpl = GetFirstDocTemplate();
  CString title;
  CString ext;
  CString typeId;
  CString typeName;
  if (!tmpl || !tmpl->GetDocString(ext, filterExt) || ext.IsEmpty() || !tmpl->GetDocString(typeId, regFileTypeId) ||
      typeId.IsEmpty()) {
    result.problem = "The document template names no file type.";
    return result;
  }
  tmpl->GetDocString(typeName, regFileTypeName);
  if (!tmpl->GetDocString(title, windowTitle) || title.IsEmpty()) title = m_strAppName;
  // Names in the desktop's folders and types are lower case, of letters, digits and '-'.
  auto lowerName = [](const CString& text) {
    std::string name;
    for (char c : text.str()) {
      if (c >= 'A' && c <= 'Z') name += static_cast<char>(c - 'A' + 'a');
      else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') name += c;
    }
    return name;
  };
  DesktopFileType type;
  type.appId = lowerName(m_strAppName.IsEmpty() ? title : m_strAppName);
  type.appName = title.str();
  type.program = RunningProgramPath();
  type.mimeType = "application/x-" + lowerName(typeId);
  type.comment = (typeName.IsEmpty() ? typeId : typeName).str();
  type.glob = "*" + ext.str();
  if (type.appId.empty() || type.mimeType.size() == std::string("application/x-").size()) {
    result.problem = "The program or its file type has no name the desktop can take.";
    return result;
  }
  result = RegisterDesktopFileType(type, DesktopDataHome());
  if (!result.problem.empty()) TRACE("The file type was not registered with the desktop: %s\n", result.problem.c_str());
  return result;
}

void CWinApp::OnFileNew() {
  if (CDocTemplate* tmpl = GetFirstDocTemplate()) tmpl->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {
  CString name;
  if (!DoPromptFileName(name, AFX_IDS_SAVEFILE, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, GetFirstDocTemplate()))
    return;
  OpenDocumentFile(name);
}

void CWinApp::OnFilePrintSetup() {
  CPrintSetupDialog dialog(m_printSetup, KnownPrinters(std::getenv("HOME")), m_pMainWnd);
  if (dialog.DoModal() == IDOK) m_printSetup = dialog.GetSetup();
}

void CWinApp::OnAppExit() {
  if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}

BOOL CWinApp::OnOpenRecentFile(UINT id) {
  if (!m_pRecentFileList) return FALSE;
  int index = static_cast<int>(id - ID_FILE_MRU_FILE1);
  if (index < 0 || index >= m_pRecentFileList->GetSize()) return FALSE;
  CString path = (*m_pRecentFileList)[index];
  if (!OpenDocumentFile(path)) {
    // A file that no longer opens leaves the list.
    if (m_pRecentFileList && index < m_pRecentFileList->GetSize() && (*m_pRecentFileList)[index] == path)
      m_pRecentFileList->Remove(index);
  }
  return TRUE;
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* ui) {
  if (!m_pRecentFileList) {
    ui->Enable(FALSE);
    return;
  }
  m_pRecentFileList->UpdateMenu(ui);
}

BOOL CWinApp::PreTranslateMessage(MSG* msg) {
  HWND main = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
  return CWnd::WalkPreTranslateTree(main, msg);
}

BOOL CWinApp::IsIdleMessage(const MSG* msg) {
  // Mouse moves to the same place and the caret's timer do not restart idle processing.
  return msg->message != WM_TIMER && msg->message != WM_PAINT && msg->message != 0x0118 /* WM_SYSTIMER */;
}

BOOL CWinApp::OnIdle(LONG count) {
  if (count <= 0) {
    TellSettingsNotSaved();
    // Menus, bars and panes take their state from the update handlers.
    if (m_pMainWnd && m_pMainWnd->m_hWnd && IsWindowVisible(m_pMainWnd->m_hWnd)) {
      AfxCallWndProc(m_pMainWnd, m_pMainWnd->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
      m_pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    }
    return TRUE;
  }
  CWnd::DeleteTempMap();
  return FALSE;
}

BOOL CWinApp::PumpMessage() {
  MSG msg;
  if (!GetMessage(&msg, nullptr, 0, 0)) {
    m_exitCode = static_cast<int>(msg.wParam);
    return FALSE;
  }
  if (msg.message != WM_KICKIDLE && !PreTranslateMessage(&msg)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return TRUE;
}

namespace {

// A window's menu bar whose item the keyboard lit (or whose pop-up Escape
// closed) shows no pop-up, but its menu loop holds the thread: the pointer
// is still the windows' there, and a move passes the same windows on its way
// as under the program's own loop, so that a tip follows it.
HHOOK g_litMenuHook = nullptr;

LRESULT LitMenuMoves(int code, WPARAM wParam, LPARAM lParam) {
  auto* msg = reinterpret_cast<MSG*>(lParam);
  if (code == MSGF_MENU && msg && (msg->message == WM_MOUSEMOVE || msg->message == WM_NCMOUSEMOVE) &&
      !GetOpenMenuWindow())
    if (CWinApp* app = AfxGetApp()) app->PreTranslateMessage(msg);
  return CallNextHookEx(g_litMenuHook, code, wParam, lParam);
}

class LitMenuMovesHook {
 public:
  LitMenuMovesHook() {
    if (!g_litMenuHook)
      g_litMenuHook = m_hook = SetWindowsHookEx(WH_MSGFILTER, &LitMenuMoves, nullptr, GetCurrentThreadId());
  }
  ~LitMenuMovesHook() {
    if (!m_hook) return;
    UnhookWindowsHookEx(m_hook);
    g_litMenuHook = nullptr;
  }
  LitMenuMovesHook(const LitMenuMovesHook&) = delete;
  LitMenuMovesHook& operator=(const LitMenuMovesHook&) = delete;

 private:
  HHOOK m_hook = nullptr;
};

}  // namespace

int CWinApp::Run() {
  const LitMenuMovesHook litMenuMoves;
  bool idle = true;
  LONG idleCount = 0;
  for (;;) {
    MSG msg;
    while (idle && !PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(idleCount++)) idle = false;
    }
    do {
      if (!PumpMessage()) return ExitInstance();
      if (IsIdleMessage(&msg)) {
        idle = true;
        idleCount = 0;
      }
    } while (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
  }
}

int AfxWinMain(int argc, char** argv) {
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  app->m_argc = argc;
  app->m_argv = argv;
  if (!app->InitInstance()) {
    if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) app->m_pMainWnd->DestroyWindow();
    return app->ExitInstance();
  }
  return app->Run();
}
