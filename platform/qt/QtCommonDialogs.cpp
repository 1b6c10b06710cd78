#include "platform/qt/QtCommonDialogs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

#include "platform/base/File.h"
#include "platform/base/Sync.h"
#include "platform/qt/QtHost.h"
#include "platform/registry/Registry.h"
#include "platform/window/ModalState.h"
#include "platform/window/Window.h"

namespace {

// Where the shell would keep its own memory of folders, apart from the
// program's settings.
constexpr const char* kLastFoldersKey = "Software\\Common Dialogs\\Last Folders";

QString FromText(const CString& text) { return QString::fromStdU16String(text.ToUtf16()); }

// A path is the program's text on this side and Qt's Unicode on the other.
QString FromPath(const CString& path) { return FromText(path); }

// Qt names files in UTF-8, as the file system does: the path keeps every
// character of the name chosen.
CString ToPath(const QString& chosen) {
  const QByteArray bytes = QFile::encodeName(chosen);
  return PathFromSystem(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

bool IsFolder(const CString& path) {
  struct stat st {};
  return !path.IsEmpty() && path[0] == '/' && ::stat(SystemPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

CString HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return PathFromSystem(home);
  const passwd* entry = getpwuid(getuid());
  return entry && entry->pw_dir ? PathFromSystem(entry->pw_dir) : CString("/");
}

CString RememberedFolder(const CString& kind) {
  HKEY key = nullptr;
  if (kind.IsEmpty() || RegOpenKeyEx(HKEY_CURRENT_USER, kLastFoldersKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return CString();
  char buffer[4096] = {};
  DWORD size = sizeof buffer - 1;
  DWORD type = 0;
  const LONG read = RegQueryValueEx(key, kind, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  return read == ERROR_SUCCESS && type == REG_SZ ? CString(buffer) : CString();
}

// The window a dialog is modal to: the top-level window of the owner, else
// the program's active window.
HWND ModalOwner(HWND owner) {
  HWND root = owner ? GetAncestor(owner, GA_ROOT) : GetActiveWindow();
  return root && IsWindow(root) && IsWindowVisible(root) ? root : nullptr;
}

// Runs a Qt dialog modal to the owner; the program's windows are disabled
// meanwhile as under any modal window, and the program's own loop keeps
// running its messages. False when the dialog was cancelled (or the program
// was asked to quit).
bool RunModal(QDialog* dialog, HWND owner) {
  // The program's window loses the activation and the keyboard to the
  // dialog (the modal state takes them), and gets them back after it.
  const HWND active = GetActiveWindow();
  std::optional<CModalState> modal;
  modal.emplace(nullptr, owner, "the dialog \"" + CString(dialog->windowTitle().toUtf8().constData()) + "\"");
  // A dialog the user can size and maximise, but not minimise away from
  // the window it blocks.
  dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  dialog->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
  QPointer<QDialog> guard(dialog);
  const DWORD thread = GetCurrentThreadId();
  // Closing the dialog wakes the loop below with an empty thread message.
  QObject::connect(dialog, &QDialog::finished, [thread] { PostThreadMessage(thread, WM_NULL, 0, 0); });
  dialog->open();
  dialog->raise();
  dialog->activateWindow();
  MSG m{};
  bool quit = false;
  while (guard && guard->isVisible()) {
    if (!GetMessage(&m, nullptr, 0, 0)) {
      quit = true;
      break;
    }
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  const bool accepted = !quit && guard && guard->result() == QDialog::Accepted;
  if (guard && guard->isVisible()) guard->reject();
  modal.reset();
  if (active && IsWindow(active) && IsWindowEnabled(active) && !GetActiveWindow()) SetActiveWindow(active);
  if (quit) PostQuitMessage(static_cast<int>(m.wParam));  // the program's own loop must still see it
  return accepted;
}

// The folder picker: OK (and Enter) only for a folder the owner allows and
// that lies in the root, with the owner's word on it under the folders.
class FolderPicker : public QFileDialog {
 public:
  FolderPicker(QWidget* parent, const FolderDialogRequest& request) : QFileDialog(parent), m_request(request) {
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::ShowDirsOnly);
    setFileMode(QFileDialog::Directory);
    setAcceptMode(QFileDialog::AcceptOpen);
    setWindowTitle(FromText(request.title.IsEmpty() ? CString("Browse for Folder") : request.title));
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
      const int row = grid->rowCount();
      m_prompt = new QLabel(FromText(request.prompt), this);
      grid->addWidget(m_prompt, row, 0, 1, grid->columnCount());
      if (request.statusText) {
        m_status = new QLabel(this);
        grid->addWidget(m_status, row + 1, 0, 1, grid->columnCount());
      }
    }
    // After each of the dialog's own updates of its OK button.
    connect(this, &QFileDialog::currentChanged, this, [this] { Judge(); });
    connect(this, &QFileDialog::directoryEntered, this, [this] { Judge(); });
    if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
      connect(name, &QLineEdit::textChanged, this, [this] { Judge(); });
    if (auto* files = findChild<QFileSystemModel*>())
      connect(files, &QFileSystemModel::directoryLoaded, this, [this] { Judge(); });
  }
  QString ChosenName() const {
    const QStringList chosen = selectedFiles();
    return chosen.isEmpty() ? directory().absolutePath() : chosen.first();
  }
  CString Chosen() const { return ToPath(ChosenName()); }
  void accept() override {
    if (!Allowed(Chosen())) return;
    QFileDialog::accept();
  }
  // Asks the owner about the folder OK would choose; Qt sets the button's
  // state itself after a change, so the answer is applied after it.
  void Judge() {
    QTimer::singleShot(0, this, [this] {
      const bool allowed = Allowed(Chosen());
      if (auto* box = findChild<QDialogButtonBox*>())
        for (QAbstractButton* b : box->buttons())
          if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) b->setEnabled(allowed);
    });
  }

 private:
  bool InRoot(const CString& path) const {
    CString root = m_request.root;
    root.TrimRight('/');
    if (root.IsEmpty()) return true;
    return path == root || path.Left(root.GetLength() + 1) == root + "/";
  }
  bool Allowed(const CString& path) const {
    CString status;
    bool allowed = InRoot(path);
    if (allowed && m_request.selChanged) allowed = m_request.selChanged(path, &status);
    if (m_status) m_status->setText(FromText(status));
    return allowed;
  }

  FolderDialogRequest m_request;
  QLabel* m_prompt = nullptr;
  QLabel* m_status = nullptr;
};

}  // namespace

namespace {

QString NameFilter(const CString& description, const CString& patterns) {
  QStringList list;
  int start = 0;
  for (CString p = patterns.Tokenize(";", start); start >= 0; p = patterns.Tokenize(";", start)) {
    p.Trim();
    if (p.IsEmpty()) continue;
    list << (p == "*.*" ? QStringLiteral("*") : FromText(p));
  }
  if (list.isEmpty()) list << QStringLiteral("*");
  list.removeDuplicates();
  // Qt reads the patterns from the parentheses that end the text; the
  // description's own ones go when they say something else.
  QString text = FromText(description).trimmed();
  static const QRegularExpression trailing(QStringLiteral("\\s*\\(([^()]*)\\)$"));
  const QRegularExpressionMatch m = trailing.match(text);
  QString wanted = list.join(QLatin1Char(' '));
  if (m.hasMatch()) {
    if (m.captured(1) == wanted) return text;
    text.truncate(static_cast<int>(m.capturedStart()));
  }
  if (text.isEmpty()) return wanted;
  return text + QStringLiteral(" (") + wanted + QLatin1Char(')');
}

}  // namespace

CString QtNameFilter(const CString& description, const CString& patterns) {
  return CString::FromUtf16(NameFilter(description, patterns).toStdU16String());
}

CString FileDialogKind(const FileDialogRequest& request) {
  if (!request.defaultExt.IsEmpty()) {
    CString ext = request.defaultExt;
    ext.MakeLower();
    return ext;
  }
  CString kind;
  for (const auto& f : request.filters) kind += (kind.IsEmpty() ? "" : "|") + f.second;
  return kind;
}

CString FirstFolderOf(const FileDialogRequest& request) {
  CString asked = request.initialDir;
  asked.Trim();
  if (asked.GetLength() > 1) asked.TrimRight('/');
  if (IsFolder(asked)) return asked;
  // A preset name with its folder (Save As of a saved project).
  if (request.fileName.Find('/') >= 0) {
    CString folder = PathFolder(request.fileName);
    if (IsFolder(folder)) return folder;
  }
  CString remembered = RememberedFolder(FileDialogKind(request));
  if (IsFolder(remembered)) return remembered;
  return HomeFolder();
}

void RememberFolderOf(const FileDialogRequest& request, const CString& path) {
  const CString kind = FileDialogKind(request);
  const CString folder = PathFolder(path);
  if (kind.IsEmpty() || !IsFolder(folder)) return;
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, kLastFoldersKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return;
  RegSetValueEx(key, kind, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.GetString()),
                static_cast<DWORD>(folder.GetLength() + 1));
  RegCloseKey(key);
}

FileDialogResult QtCommonDialogs::ShowFileDialog(const FileDialogRequest& request) {
  FileDialogResult result;
  const HWND owner = ModalOwner(request.owner);
  QFileDialog dialog(owner ? WidgetOfWindow(owner) : nullptr);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // CFileDialog asks about replacing a file itself, with the default
  // extension added, as it does whatever shows the dialog.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setWindowTitle(
      FromText(!request.title.IsEmpty() ? request.title : CString(request.open ? "Open" : "Save As")));
  dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setFileMode(request.open && (request.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                         : QFileDialog::AnyFile);
  QStringList filters;
  for (const auto& f : request.filters) filters << NameFilter(f.first, f.second);
  if (filters.isEmpty()) filters << NameFilter("All Files (*.*)", "*.*");
  dialog.setNameFilters(filters);
  const int index = std::clamp(request.filterIndex, 1, static_cast<int>(filters.size()));
  dialog.selectNameFilter(filters[index - 1]);
  if (!request.defaultExt.IsEmpty()) dialog.setDefaultSuffix(FromText(request.defaultExt));
  dialog.setDirectory(FromPath(FirstFolderOf(request)));
  const CString name = PathFileName(request.fileName);
  if (!name.IsEmpty()) dialog.selectFile(FromPath(name));
  if (!RunModal(&dialog, owner)) return result;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return result;
  result.path = ToPath(chosen.first());
  result.ok = true;
  result.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  if (result.filterIndex < 1) result.filterIndex = index;
  RememberFolderOf(request, result.path);
  return result;
}

FolderDialogResult QtCommonDialogs::ShowFolderDialog(const FolderDialogRequest& request) {
  FolderDialogResult result;
  const HWND owner = ModalOwner(request.owner);
  FolderPicker dialog(owner ? WidgetOfWindow(owner) : nullptr, request);
  CString first = request.initial.IsEmpty() ? request.root : request.initial;
  if (first.GetLength() > 1) first.TrimRight('/');
  if (!IsFolder(first)) first = IsFolder(request.root) ? request.root : HomeFolder();
  dialog.setDirectory(FromPath(first));
  dialog.Judge();
  if (!RunModal(&dialog, owner)) return result;
  result.path = dialog.Chosen();
  result.ok = !result.path.IsEmpty();
  return result;
}

ICommonDialogService* InstallQtCommonDialogs() {
  static QtCommonDialogs service;
  return SetCommonDialogService(&service);
}
