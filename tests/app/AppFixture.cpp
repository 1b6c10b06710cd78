/*
 * Runs the real application object inside a test process. The first test to need it starts one Qt
 * host, which the rest share, while each test gets its own profile store, log folder and scripted
 * boxes. SetUp redirects the environment and the registry store before Start makes the
 * application, so settings written with SetInt and SetString must come between the two. Stop
 * closes the window, runs messages briefly and then ends the instance; TearDown calls it for a
 * test that left the application running.
 */
#include "AppFixture.h"

#include <chrono>
#include <cstdlib>

#include "platform/controls/Controls.h"
#include "platform/qt/QtHost.h"
#include "platform/window/WindowHost.h"

namespace {
class AppHostEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { StopQtHost(); }
};
const auto* const g_appEnv = ::testing::AddGlobalTestEnvironment(new AppHostEnvironment);
}  // namespace

void EnsureAppHost() {
  static bool started = [] {
    // The final 0 keeps a platform already chosen in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Static, because Qt goes on referring to argc and argv after this call returns.
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    bool ok = StartQtHost(argc, argv);
    RegisterStandardControls();
    return ok;
  }();
  ASSERT_TRUE(started);
}

void PumpFor(int milliseconds) {
  PumpUntil([] { return false; }, milliseconds);
}

bool PumpUntil(const std::function<bool()>& condition, int milliseconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    if (condition()) return true;
    // The condition gets a last look at the deadline. With 0 milliseconds it is checked twice and
    // no message runs.
    if (std::chrono::steady_clock::now() >= end) return condition();
    if (IWindowHost* host = GetWindowHost()) host->ProcessEvents(5);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      // A WM_QUIT is taken off the queue and dropped, so it cannot end a later test's loop.
      if (m.message == WM_QUIT) continue;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
}

const CString& TestDataHome() {
  // One for the whole test program: a start registers the project type there,
  // never in the user's home, and only the first start writes it.
  static TempDir folder;
  return folder.Path();
}

void AppTest::SetUp() {
  EnsureAppHost();
  setenv("XDG_DATA_HOME", TestDataHome().GetString(), 1);
  RegSetStoreFolder(m_profileDir.Path());
  // No outside server process is ever reached by accident.
  setenv("KESTRUNE_SERVER", m_dir.File("no-server.sock").GetString(), 1);
  m_profile.SetRegistryKey("Orvelion");
  m_profile.SetProfileName("Kestrune");
  // The log goes to the test's folder, never to the program's.
  SetString("Options", "LogFilePath", m_dir.Path());
  m_boxes = std::make_unique<ScriptedMessageBox>();
}

void AppTest::TearDown() {
  // The application must end while its boxes and registry folder are still in place.
  if (m_app) Stop();
  m_boxes.reset();
  RegSetStoreFolder(nullptr);
}

void AppTest::SetInt(const char* section, const char* entry, int value) {
  m_profile.WriteProfileInt(section, entry, value);
}

void AppTest::SetString(const char* section, const char* entry, const char* value) {
  m_profile.WriteProfileString(section, entry, value);
}

CString AppTest::ProfileString(const char* section, const char* entry) {
  return m_profile.GetProfileString(section, entry, "");
}

int AppTest::ProfileInt(const char* section, const char* entry, int defaultValue) {
  return static_cast<int>(m_profile.GetProfileInt(section, entry, defaultValue));
}

bool AppTest::Start(bool keepTimer) {
  m_app = std::make_unique<CKestruneApp>();
  if (m_beforeStart) m_beforeStart(*m_app);
  if (!m_app->InitInstance()) return false;
  if (!keepTimer && m_app->GetMainFrame()) m_app->GetMainFrame()->StopTimer();
  return true;
}

int AppTest::Stop() {
  if (!m_app) return -1;
  // Tests leave their projects unsaved and their transfers running: no
  // question about either at the end.
  if (CKestruneDoc* doc = m_app->GetDocument()) doc->CDocument::SetModifiedFlag(FALSE);
  if (CD2FTransferStack* transfers = m_app->GetTransferStack()) transfers->StopAll();
  if (CWnd* main = m_app->m_pMainWnd) {
    if (main->m_hWnd) {
      m_app->OnAppExit();
      PumpFor(20);
    }
  }
  int code = m_app->ExitInstance();
  m_app.reset();
  return code;
}
