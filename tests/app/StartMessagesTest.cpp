// What goes wrong at the start is said on screen, once: a serial port that
// does not open, a damaged settings file, a packet-log folder that cannot be
// written. And a quit request (SIGTERM, SIGINT) taken by a modal loop still
// ends the program as Exit does.
#include <fcntl.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "AppFixture.h"
#include "platform/framework/MessageBoxDialog.h"
#include "project/FFile.h"

namespace {

class StartMessagesTest : public AppTest {
 protected:
  void StartSerialOn(const CString& path) {
    setenv("KESTRUNE_COM3", path.GetString(), 1);
    SetInt("Options", "SerialPort", 3);
    SetInt("Options", "Connection", kConnectionSerial);
    ASSERT_TRUE(Start());
  }
  // The serial link on a port that opens: a start that has nothing to say.
  void UseOpenPort() {
    if (m_slave < 0) {
      ASSERT_EQ(openpty(&m_master, &m_slave, nullptr, nullptr, nullptr), 0);
    }
    setenv("KESTRUNE_COM3", ttyname(m_slave), 1);
    SetInt("Options", "SerialPort", 3);
    SetInt("Options", "Connection", kConnectionSerial);
  }
  void TearDown() override {
    AppTest::TearDown();
    unsetenv("KESTRUNE_COM3");
    if (m_slave >= 0) close(m_slave);
    if (m_master >= 0) close(m_master);
  }
  int m_master = -1;
  int m_slave = -1;
  std::vector<CString> Texts() const {
    std::vector<CString> texts;
    for (const auto& box : m_boxes->Shown()) texts.push_back(box.text);
    return texts;
  }
};

TEST_F(StartMessagesTest, APortThatDoesNotOpenIsNamedWithItsReason) {
  // Busy: a pseudo-terminal another program holds.
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const CString busy = ttyname(slave);
  ASSERT_EQ(flock(slave, LOCK_EX | LOCK_NB), 0);
  const CString notATerminal = m_dir.File("plain-file");
  TempDir::WriteBytes(notATerminal, {'x'});
  const struct {
    CString path;
    const char* reason;
  } cases[] = {
      {m_dir.File("no-such-port"), "the port does not exist"},
      {busy, "the port is in use by another program"},
      {notATerminal, "it is not a serial port"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    m_boxes->Clear();
    StartSerialOn(c.path);
    ASSERT_EQ(m_boxes->Count(), 1u) << "one box at the start";
    const CString text = m_boxes->Last().text;
    EXPECT_NE(text.Find("COM3"), -1) << text.GetString();
    EXPECT_NE(text.Find(c.path), -1) << text.GetString();
    EXPECT_NE(text.Find(c.reason), -1) << text.GetString();
    EXPECT_NE(m_boxes->Last().type & MB_ICONEXCLAMATION, 0u);
    // The program runs on without the port.
    ASSERT_NE(m_app->GetMainFrame(), nullptr);
    EXPECT_FALSE(m_app->GetVarnet()->IsPortOpen());
    Stop();
  }
  close(slave);
  close(master);
}

// The timer runs in a start-up box's loop; the PC node is asked only once the
// start is done, so no warning about it comes while such a box is up.
TEST_F(StartMessagesTest, NoPcNodeWarningWhileAStartUpBoxIsUp) {
  struct TickingBoxes : IMessageBoxService {
    CKestruneApp* app = nullptr;
    std::vector<CString> texts;
    int Show(const MessageBoxRequest& request) override {
      texts.push_back(request.text);
      if (app && texts.size() == 1)
        for (int i = 0; i < 30; ++i) app->OnTimerWork();
      return IDOK;
    }
  } boxes;
  m_beforeStart = [&boxes](CKestruneApp& app) { boxes.app = &app; };
  IMessageBoxService* previous = SetMessageBoxService(&boxes);
  setenv("KESTRUNE_COM3", m_dir.File("no-such-port").GetString(), 1);
  SetInt("Options", "SerialPort", 3);
  SetInt("Options", "Connection", kConnectionSerial);
  const bool started = Start();
  SetMessageBoxService(previous);
  ASSERT_TRUE(started);
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_NE(boxes.texts[0].Find("COM3"), -1);
  // After the start the warning comes on its tick as before.
  for (int tick = 0; tick < 11; ++tick) m_app->OnTimerWork();
  ASSERT_EQ(m_boxes->Count(), 1u);
  EXPECT_EQ(m_boxes->Last().text, "PC Node Not Connected");
}

TEST_F(StartMessagesTest, AChangedPortThatDoesNotOpenIsReportedAndOneThatOpensIsNot) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  StartSerialOn(ttyname(slave));
  EXPECT_EQ(m_boxes->Count(), 0u) << "the port opened";
  setenv("KESTRUNE_COM5", m_dir.File("gone").GetString(), 1);
  EXPECT_FALSE(m_app->SetSerialPort(5, 9600));
  ASSERT_EQ(m_boxes->Count(), 1u);
  EXPECT_NE(m_boxes->Last().text.Find("COM5"), -1);
  EXPECT_NE(m_boxes->Last().text.Find("does not exist"), -1);
  EXPECT_TRUE(m_app->SetSerialPort(3, 9600));
  EXPECT_EQ(m_boxes->Count(), 1u);
  unsetenv("KESTRUNE_COM5");
  Stop();
  close(slave);
  close(master);
}

TEST_F(StartMessagesTest, ADamagedSettingsFileIsReportedOnceInABox) {
  TempDir::WriteBytes(RegGetStorePath(), {'n', 'o', 't', ' ', 'a', ' ', 'r', 'e', 'g', '\n'});
  RegSetStoreFolder(m_profileDir.Path());  // read again from the file
  UseOpenPort();
  ASSERT_TRUE(Start());
  ASSERT_EQ(m_boxes->Count(), 1u);
  const CString text = m_boxes->Last().text;
  EXPECT_NE(text.Find("damaged"), -1) << text.GetString();
  EXPECT_NE(text.Find("user.reg.damaged"), -1) << "where the old file is kept: " << text.GetString();
  Stop();
  // The next start finds good settings and says nothing.
  m_boxes->Clear();
  RegSetStoreFolder(m_profileDir.Path());
  ASSERT_TRUE(Start());
  EXPECT_EQ(m_boxes->Count(), 0u);
}

TEST_F(StartMessagesTest, APacketLogFolderThatCannotBeWrittenIsReportedWhenLoggingStarts) {
  const CString file = m_dir.File("a-file");
  TempDir::WriteBytes(file, {'x'});
  const CString readOnly = m_dir.File("read-only");
  ASSERT_EQ(mkdir(readOnly.GetString(), 0555), 0);
  const struct {
    CString folder;
    bool logging;
    const char* reason;  // null: no box
  } cases[] = {
      {m_dir.File("missing"), true, "the folder does not exist"},
      {file, true, "it is not a folder"},
      {readOnly, true, "the folder is read-only"},
      {m_dir.File("missing"), false, nullptr},  // logging off: nothing to say
      {m_dir.Path(), true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder.GetString());
    // Root writes into read-only folders: that row cannot be seen here.
    if (c.folder == readOnly && geteuid() == 0) continue;
    m_boxes->Clear();
    SetString("Options", "LogFilePath", c.folder);
    SetInt("Options", "LogToFile", c.logging ? 1 : 0);
    UseOpenPort();
    ASSERT_TRUE(Start());
    if (!c.reason) {
      EXPECT_EQ(m_boxes->Count(), 0u);
    } else {
      ASSERT_EQ(m_boxes->Count(), 1u);
      const CString text = m_boxes->Last().text;
      EXPECT_NE(text.Find(c.folder), -1) << text.GetString();
      EXPECT_NE(text.Find(c.reason), -1) << text.GetString();
      // Packets arriving later add no box.
      VarnetRawPacket r{};
      r.bytes[0] = 0x1C;
      for (int i = 0; i < 3; ++i) m_app->OnRawPacket(&r);
      EXPECT_EQ(m_boxes->Count(), 1u);
    }
    Stop();
  }
}

TEST_F(StartMessagesTest, LoggingStartedLaterReportsItsFolderThen) {
  SetInt("Options", "LogToFile", 0);
  UseOpenPort();
  ASSERT_TRUE(Start());
  EXPECT_EQ(m_boxes->Count(), 0u);
  SetString("Options", "LogFilePath", m_dir.File("missing"));
  SetInt("Options", "LogToFile", 1);
  m_app->RestartPacketLog();
  ASSERT_EQ(m_boxes->Count(), 1u);
  EXPECT_NE(m_boxes->Last().text.Find("the folder does not exist"), -1);
  // A folder that works: logging starts without a word, and packets are logged.
  SetString("Options", "LogFilePath", m_dir.Path());
  m_app->RestartPacketLog();
  EXPECT_EQ(m_boxes->Count(), 1u);
  EXPECT_TRUE(CFile::Exists(m_app->GetPacketLog().CurrentFilePath()));
}

// The request a signal posts is taken by whatever loop runs; a modal loop
// ends (as its Cancel would end it), and the program's loop then closes the
// main window as Exit does.
TEST_F(StartMessagesTest, AQuitRequestTakenByAModalLoopStillEndsTheProgram) {
  UseOpenPort();
  ASSERT_TRUE(Start());
  HWND frame = m_app->GetMainFrame()->m_hWnd;
  // A real message box of the program's own, with its own loop.
  m_boxes.reset();
  IMessageBoxService* previous = InstallDialogMessageBoxes();
  ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), WM_KESTRUNE_QUIT, 0, 0));
  const int answer = AfxMessageBox("Waiting for an answer", MB_OKCANCEL);
  SetMessageBoxService(previous);
  m_boxes = std::make_unique<ScriptedMessageBox>();
  EXPECT_EQ(answer, IDCANCEL) << "the box ends as Cancel would end it";
  EXPECT_TRUE(::IsWindow(frame)) << "nothing is closed under the box's caller";
  ASSERT_TRUE(m_app->PumpMessage()) << "the program's loop takes the quit and closes the main window";
  EXPECT_FALSE(::IsWindow(frame));
  EXPECT_FALSE(m_app->PumpMessage()) << "the loop ends with the quit that follows";
  m_app->ExitInstance();
  m_app.reset();
  std::vector<BYTE> placement;
  EXPECT_TRUE(m_profile.GetProfileBinary(kLayoutSection, kLayoutPlacement, placement));
  EXPECT_EQ(placement.size(), 48u) << "the layout was saved";
}

TEST_F(StartMessagesTest, AQuitRequestInAModalLoopStillAsksAboutAChangedProject) {
  UseOpenPort();
  ASSERT_TRUE(Start());
  HWND frame = m_app->GetMainFrame()->m_hWnd;
  // A change the project file would hold: a device's image filed into the project.
  auto* image = new CFFile;
  image->SetName("readee");
  image->SetDevice(207, 2);
  ASSERT_TRUE(m_app->GetDocument()->AddFile(image, false));
  ASSERT_TRUE(m_app->GetDocument()->IsModified());
  ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), WM_KESTRUNE_QUIT, 0, 0));
  // Any modal loop: it dispatches what it does not handle itself.
  MSG m;
  int dispatched = 0;
  while (GetMessage(&m, nullptr, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
    ASSERT_LT(++dispatched, 1000) << "the loop never ended";
  }
  PostQuitMessage(static_cast<int>(m.wParam));  // passed on, as the modal loops do
  m_boxes->Answer({IDCANCEL});
  ASSERT_TRUE(m_app->PumpMessage());
  ASSERT_EQ(m_boxes->Count(), 1u) << "the save question";
  EXPECT_TRUE(::IsWindow(frame)) << "Cancel keeps the program running";
  MSG left;
  EXPECT_FALSE(PeekMessage(&left, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "no quit is left behind";
  m_app->GetDocument()->CDocument::SetModifiedFlag(FALSE);
}

}  // namespace
