#include "app/dialogs/DirDialog.h"

#include <sys/stat.h>

#include "platform/base/File.h"
#include "platform/framework/CommonDialogs.h"
#include "platform/framework/Wnd.h"

namespace {

bool IsFolder(const CString& path) {
  struct stat st;
  return ::stat(SystemPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// One trailing separator goes, so the browser is opened on the folder
// itself; a lone "/" is the root and stays.
CString WithoutTrailingSeparator(CString path) {
  path.TrimRight();
  const int n = path.GetLength();
  if (n > 1 && (path[n - 1] == '\\' || path[n - 1] == '/')) path.Truncate(n - 1);
  return path;
}

}  // namespace

bool CDirDialog::SelChanged(const char* path, CString* statusText) {
  (void)path;
  (void)statusText;
  return true;
}

int CDirDialog::DoBrowse(CWnd* owner) {
  ICommonDialogService* browser = GetCommonDialogService();
  if (!browser) return 0;
  FolderDialogRequest request;
  request.owner = owner ? owner->m_hWnd : nullptr;
  request.title = m_strWindowTitle;
  request.prompt = m_strTitle.IsEmpty() ? CString("Open") : m_strTitle;
  if (!m_strSelDir.IsEmpty()) request.initial = WithoutTrailingSeparator(m_strSelDir);
  if (!m_strInitRoot.IsEmpty()) {
    // A root that names no folder cannot be shown.
    request.root = WithoutTrailingSeparator(m_strInitRoot);
    if (!IsFolder(request.root)) return 0;
  }
  request.statusText = m_bStatus;
  request.selChanged = [this](const CString& path, CString* status) {
    return SelChanged(path.GetString(), status);
  };
  const FolderDialogResult result = browser->ShowFolderDialog(request);
  if (!result.ok || result.path.IsEmpty()) return 0;
  if (!request.root.IsEmpty()) {
    // Whatever the browser answers, the choice lies in the root or below it.
    const CString& root = request.root;
    if (result.path != root &&
        (root == "/" ? result.path[0] != '/' : result.path.Left(root.GetLength() + 1) != root + "/"))
      return 0;
  }
  // The browser shows every folder with one image, the first of its list.
  m_iImageIndex = 0;
  m_strPath = result.path;
  return 1;
}
