#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "HostEnvironment.h"
#include "platform/base/File.h"
#include "platform/framework/CommonDialogs.h"
#include "platform/qt/QtCommonDialogs.h"
#include "platform/registry/Registry.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempDir.h"

namespace {

void Touch(const std::string& path) {
  CFile f;
  ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite)) << path;
}

// A home folder and a settings store of their own for each test.
class QtCommonDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtHost();
    const char* home = std::getenv("HOME");
    m_home = home ? home : "";
    setenv("HOME", m_dir.Path(), 1);
    RegSetStoreFolder(m_settings.Path());
    m_previous = InstallQtCommonDialogs();
  }
  void TearDown() override {
    SetCommonDialogService(m_previous);
    RegSetStoreFolder(nullptr);
    setenv("HOME", m_home.c_str(), 1);
  }
  std::string Home() const { return m_dir.Path().GetString(); }
  std::string Make(const char* folder) const {
    const std::string path = Home() + "/" + folder;
    ::mkdir(path.c_str(), 0755);
    return path;
  }

  TempDir m_dir;
  TempDir m_settings;
  std::string m_home;
  ICommonDialogService* m_previous = nullptr;
};

// Runs the steps on the Qt dialogs that come up, one step each, from the
// dialog's own loop.
class DialogSteps {
 public:
  explicit DialogSteps(std::vector<std::function<void(QFileDialog*)>> steps) : m_steps(std::move(steps)) {
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) {
        m_last = nullptr;
        return;
      }
      // A dialog that opens after another may get the same address: the mark
      // tells a dialog already handled from a new one.
      if (dialog == m_last && dialog->property("stepTaken").toBool()) {
        // A dialog a step left open would hold the test for ever.
        if (std::chrono::steady_clock::now() - m_since > std::chrono::seconds(10)) dialog->reject();
        return;
      }
      m_last = dialog;
      dialog->setProperty("stepTaken", true);
      m_since = std::chrono::steady_clock::now();
      if (m_next < m_steps.size())
        m_steps[m_next++](dialog);
      else
        dialog->reject();
    });
    m_timer.start();
  }
  size_t Done() const { return m_next; }

 private:
  std::vector<std::function<void(QFileDialog*)>> m_steps;
  size_t m_next = 0;
  QFileDialog* m_last = nullptr;
  std::chrono::steady_clock::time_point m_since;
  QTimer m_timer;
};

void Click(QWidget* w, QPoint at) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

// The names the dialog's list shows, once the folder has been read.
QStringList Listed(QFileDialog* dialog) {
  auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!view) return {};
  QStringList names;
  for (int settled = 0, last = -1; settled < 5;) {
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int rows = view->model()->rowCount(view->rootIndex());
    settled = rows == last ? settled + 1 : 0;
    last = rows;
  }
  for (int i = 0; i < view->model()->rowCount(view->rootIndex()); ++i)
    names << view->model()->index(i, 0, view->rootIndex()).data().toString();
  names.sort();
  return names;
}

void TypeAndAccept(QFileDialog* dialog, const QString& name) {
  dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
  QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
}

TEST(QtNameFilterTest, TheTextEndsWithThePatternsTheDialogMatches) {
  const struct {
    const char* description;
    const char* patterns;
    const char* filter;
  } cases[] = {
      {"Text files (*.txt)", "*.txt", "Text files (*.txt)"},
      {"Kestrune projects", "*.qnp", "Kestrune projects (*.qnp)"},
      // Every file is "*" here: "*.*" would ask for a dot in the name.
      {"All Files (*.*)", "*.*", "All Files (*)"},
      // A text whose parentheses say something else shows what is matched.
      {"Vesk Font (*FNT)", "*.FNT", "Vesk Font (*.FNT)"},
      {"Firmware images(*.s19)", "*.s19", "Firmware images(*.s19)"},
      {"Pictures", "*.bmp;*.png", "Pictures (*.bmp *.png)"},
      {"", "*.qnp", "*.qnp"},
  };
  for (const auto& c : cases) EXPECT_STREQ(QtNameFilter(c.description, c.patterns).GetString(), c.filter) << c.description;
}

// The first folder: the caller's, else the preset name's, else the one last
// used for that kind of file, else the home folder, never the working folder.
TEST_F(QtCommonDialogsTest, TheDialogOpensInTheCallersFolderTheLastOneOrHome) {
  const std::string asked = Make("asked");
  const std::string used = Make("used");
  FileDialogRequest projects;
  projects.defaultExt = "qnp";
  RememberFolderOf(projects, (used + "/old.qnp").c_str());
  FileDialogRequest pictures;
  pictures.filters = {{"Bitmaps (*.bmp)", "*.bmp"}};
  const struct {
    const char* what;
    FileDialogRequest request;
    CString initialDir;
    CString fileName;
    std::string folder;
  } cases[] = {
      {"the caller's folder", projects, asked.c_str(), "", asked},
      {"the preset name's folder", projects, "", (asked + "/named.qnp").c_str(), asked},
      {"a missing folder is passed over", projects, (Home() + "/gone").c_str(), "", used},
      {"a relative folder is passed over", projects, "asked", "", used},
      {"the last one of its kind", projects, "", "plain.qnp", used},
      {"home for a kind never used", pictures, "", "", Home()},
  };
  for (const auto& c : cases) {
    FileDialogRequest request = c.request;
    request.initialDir = c.initialDir;
    request.fileName = c.fileName;
    EXPECT_STREQ(FirstFolderOf(request).GetString(), c.folder.c_str()) << c.what;
  }
  // Saving and opening a project are the same kind, whatever else differs.
  FileDialogRequest open = projects;
  open.open = true;
  open.filters = {{"Kestrune projects", "*.qnp"}};
  EXPECT_EQ(FileDialogKind(open), FileDialogKind(projects));
}

// A save dialog through the platform's class: the filters, the default
// extension, the overwrite question and the result; the folder is then the
// one the next dialog of the kind opens in.
TEST_F(QtCommonDialogsTest, SaveAsKeepsTheCallersFiltersExtensionAndQuestion) {
  const std::string folder = Make("projects");
  Touch(folder + "/taken.qnp");
  ScriptedMessageBox boxes;
  boxes.Answer({IDNO, IDYES});
  QStringList filters;
  QString firstFolder;
  CFileDialog dialog(FALSE, "qnp", nullptr, OFN_OVERWRITEPROMPT,
                     "Kestrune projects (*.qnp)|*.qnp|All Files (*.*)|*.*||");
  {
    DialogSteps steps({
      [&](QFileDialog* d) {
        filters = d->nameFilters();
        firstFolder = d->directory().absolutePath();
        d->setDirectory(QString::fromStdString(folder));
        TypeAndAccept(d, QStringLiteral("taken"));
      },
      // "No" to replacing it: the dialog comes back.
      [&](QFileDialog* d) { TypeAndAccept(d, QStringLiteral("taken")); },
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(steps.Done(), 2u);
  }
  EXPECT_EQ(filters, (QStringList{QStringLiteral("Kestrune projects (*.qnp)"), QStringLiteral("All Files (*)")}));
  EXPECT_EQ(firstFolder.toStdString(), Home());
  EXPECT_STREQ(dialog.GetPathName().GetString(), (folder + "/taken.qnp").c_str());
  EXPECT_STREQ(dialog.GetFileExt().GetString(), "qnp");
  ASSERT_EQ(boxes.Count(), 2u);
  EXPECT_NE(boxes.Last().text.Find("already exists"), -1);

  // The next project dialog opens where this one saved; Cancel gives nothing.
  DialogSteps next({[&](QFileDialog* d) {
    firstFolder = d->directory().absolutePath();
    d->reject();
  }});
  CFileDialog open(TRUE, "qnp", nullptr, OFN_FILEMUSTEXIST, "Kestrune projects (*.qnp)|*.qnp||");
  EXPECT_EQ(open.DoModal(), IDCANCEL);
  EXPECT_EQ(firstFolder.toStdString(), folder);
  EXPECT_TRUE(open.GetPathName().IsEmpty());
}

// The list follows the type chosen with the mouse in the dialog's list of
// types, and the chosen type is the caller's result.
TEST_F(QtCommonDialogsTest, ChoosingATypeWithTheMouseRefreshesTheList) {
  const std::string folder = Make("files");
  for (const char* name : {"a.txt", "b.TXT", "c.csv", "readme"}) Touch(folder + "/" + name);
  QStringList before, after;
  DialogSteps steps({[&](QFileDialog* d) {
    before = Listed(d);
    auto* types = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    Click(types, types->rect().center());
    QAbstractItemView* popup = types->view();
    ASSERT_TRUE(popup->isVisible());
    // The list takes no click that comes as quickly as a double click would.
    const auto open = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - open < std::chrono::milliseconds(QApplication::doubleClickInterval() + 50))
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    Click(popup->viewport(), popup->visualRect(popup->model()->index(2, 0)).center());
    after = Listed(d);
    d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("readme"));
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
  }});
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST,
                     "Text files (*.txt)|*.txt|Lists (*.csv)|*.csv|All Files (*.*)|*.*||");
  dialog.m_request.initialDir = folder.c_str();
  ASSERT_EQ(dialog.DoModal(), IDOK);
  // Letters are compared without case, as the program's file types are.
  EXPECT_EQ(before, (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.TXT")}));
  EXPECT_EQ(after, (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.TXT"), QStringLiteral("c.csv"),
                                QStringLiteral("readme")}));
  EXPECT_EQ(dialog.m_result.filterIndex, 3);
  EXPECT_STREQ(dialog.GetPathName().GetString(), (folder + "/readme").c_str());
}

// The folder picker: OK only for a folder the owner allows, with the
// owner's word on it shown; the chosen folder is the result.
// A file or folder named in any script is the one chosen, as typed.
TEST_F(QtCommonDialogsTest, AFileOrFolderNamedInAnyScriptIsTheOneChosen) {
  const std::string folder = Make("\u00e4-\u65e5\u672c-\U0001F600");
  const std::string name = "Pr\u00fcfung-\u65e5\u672c-\U0001F600.qnp";
  FILE* f = std::fopen((folder + "/" + name).c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  ScriptedMessageBox boxes;
  FileDialogRequest open;
  open.open = true;
  open.flags = OFN_FILEMUSTEXIST;
  open.filters = {{"Kestrune projects (*.qnp)", "*.qnp"}};
  open.initialDir = PathFromSystem(folder);
  QStringList listed;
  FileDialogResult opened;
  {
    DialogSteps steps({[&](QFileDialog* d) {
      listed = Listed(d);
      TypeAndAccept(d, QString::fromStdString(name));
    }});
    opened = GetCommonDialogService()->ShowFileDialog(open);
  }
  EXPECT_EQ(listed, QStringList{QString::fromStdString(name)});
  ASSERT_TRUE(opened.ok);
  EXPECT_EQ(SystemPath(opened.path), folder + "/" + name);
  EXPECT_EQ(opened.path.ToUtf8(), folder + "/" + name);
  EXPECT_TRUE(CFile::Exists(opened.path));
  // The next dialog of the kind opens in that folder.
  EXPECT_EQ(SystemPath(FirstFolderOf(FileDialogRequest{open})), folder);
  FolderDialogRequest request;
  request.initial = PathFromSystem(Home());
  DialogSteps steps({[&](QFileDialog* d) {
    d->setDirectory(QString::fromStdString(folder));
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
  }});
  const FolderDialogResult chosen = GetCommonDialogService()->ShowFolderDialog(request);
  ASSERT_TRUE(chosen.ok);
  EXPECT_EQ(SystemPath(chosen.path), folder);
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(QtCommonDialogsTest, TheFolderPickerAsksTheOwnerAboutEachFolder) {
  const std::string root = Make("logs");
  ::mkdir((root + "/Projects").c_str(), 0755);
  ::mkdir((root + "/Daily").c_str(), 0755);
  std::vector<bool> okEnabled;
  QString status;
  FolderDialogRequest request;
  request.title = "Select directory";
  request.prompt = "Select directory for file search";
  request.initial = (root + "/Projects").c_str();
  request.statusText = true;
  request.selChanged = [](const CString& path, CString* text) {
    const bool refused = path.Right(9) == "/Projects";
    *text = refused ? "Not into the projects." : path;
    return !refused;
  };
  DialogSteps steps({[&](QFileDialog* d) {
    auto okButton = [d] {
      for (QAbstractButton* b : d->findChild<QDialogButtonBox*>()->buttons())
        if (d->findChild<QDialogButtonBox*>()->buttonRole(b) == QDialogButtonBox::AcceptRole) return b;
      return static_cast<QAbstractButton*>(nullptr);
    };
    // The dialog hears of its folder from Qt's file model, which reads in a
    // thread of its own: events are handled until the owner's word is there.
    auto pumpUntil = [](const std::function<bool()>& done) {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!done() && std::chrono::steady_clock::now() < end) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    };
    auto refusal = [d] {
      for (QLabel* label : d->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("Not into the projects.")) return label->text();
      return QString();
    };
    pumpUntil([&] { return !refusal().isEmpty(); });
    okEnabled.push_back(okButton()->isEnabled());
    status = refusal();
    QMetaObject::invokeMethod(d, "accept");  // refused: the dialog stays
    d->setDirectory(QString::fromStdString(root + "/Daily"));
    pumpUntil([&] { return okButton()->isEnabled(); });
    okEnabled.push_back(okButton()->isEnabled());
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
  }});
  const FolderDialogResult result = GetCommonDialogService()->ShowFolderDialog(request);
  EXPECT_EQ(okEnabled, (std::vector<bool>{false, true}));
  EXPECT_EQ(status.toStdString(), "Not into the projects.");
  ASSERT_TRUE(result.ok);
  EXPECT_STREQ(result.path.GetString(), (root + "/Daily").c_str());
}

}  // namespace
