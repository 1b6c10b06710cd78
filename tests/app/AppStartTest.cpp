// Start-up and shut-down of the application object for each connection
// choice, the reload of the last project, and what carries across runs.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "AppFixture.h"
#include "app/DeviceCommandDialogs.h"
#include "comm/ClientEventSinkPrimitive.h"
#include "mainwindow/ContentPage.h"
#include "mainwindow/ViewDefault.h"
#include "pageeditor/PanelProject.h"
#include "pageeditor/PanelResources.h"
#include "tests/project/ProjectTables.h"
#include "project/DeviceTypeName.h"

namespace {

// An in-process stand-in for the outside server.
struct FakeServer : IServerMain, IServerSender {
  // The fixed 42 is what the connection test later expects as the application's client id and
  // beside each packet it sends.
  HRESULT GetClientId(LONG* id) override {
    *id = 42;
    return S_OK;
  }
  // The weak pointer avoids a server that owns itself. Each test must set self after make_shared,
  // or the application gets a null sender.
  std::shared_ptr<IServerSender> GetSender() override { return self.lock(); }
  std::shared_ptr<IServerSender> MarshalSender() override { return self.lock(); }
  // The sink is a plain pointer, null before a connection and again after Unadvise, so tests can
  // read the link's state from it. The cookie 7 should come back at exit.
  HRESULT Advise(IServerEvents* s, DWORD* cookie) override {
    sink = s;
    *cookie = 7;
    return S_OK;
  }
  HRESULT Unadvise(DWORD cookie) override {
    unadvised.push_back(cookie);
    sink = nullptr;
    return S_OK;
  }
  HRESULT Request(int, const std::vector<LONG>&, LONG*, LONG*) override { return S_OK; }
  HRESULT Send(LONG clientId, LONG, const CPacketString& packet) override {
    // One lock covers both lists, which grow together: clients[i] is the id that came with
    // sent[i].
    std::lock_guard<std::mutex> g(lock);
    sent.push_back(packet);
    clients.push_back(clientId);
    return S_OK;
  }
  std::weak_ptr<FakeServer> self;
  IServerEvents* sink = nullptr;
  std::vector<DWORD> unadvised;
  std::mutex lock;
  std::vector<CPacketString> sent;
  std::vector<LONG> clients;
};

// Puts a fake server in the place of the outside one for the length of a test body. The object
// must exist before Start, which looks the server up, and its destructor puts the earlier factory
// back. In a test that leaves stopping to TearDown, the registration is gone before the
// application ends.
class ServerRegistration {
 public:
  explicit ServerRegistration(const std::shared_ptr<FakeServer>& server) {
    // The factory holds a shared pointer, so the server lives at least as long as its
    // registration.
    m_previous = RegisterServerClass(kOutsideServerClass, [server] { return server; });
  }
  ~ServerRegistration() { RegisterServerClass(kOutsideServerClass, m_previous); }

 private:
  ServerFactory m_previous;
};

class AppStartTest : public AppTest {};

TEST_F(AppStartTest, ServerChoiceWithoutAServerSaysSoOnceAndRunsOn) {
  SetInt("Options", "Connection", kConnectionServer);
  ASSERT_TRUE(Start());
  auto shown = m_boxes->Shown();
  ASSERT_EQ(shown.size(), 1u) << "one box, though the start and the sender each try the server";
  for (const auto& box : shown) {
    // The expected opening is 35 characters and a line break, 36 in all, so a length above 36
    // proves that more text follows it.
    EXPECT_EQ(box.text.Left(36), "Could not connect to Sorvex32Server\n");
    EXPECT_GT(box.text.GetLength(), 36) << "the error's own text follows";
  }
  EXPECT_EQ(m_app->GetVarnet(), nullptr);
  EXPECT_FALSE(m_app->HasEventSink());
  EXPECT_NE(m_app->GetSender(), nullptr);
  EXPECT_NE(m_app->GetTransferStack(), nullptr);
  ASSERT_NE(m_app->GetMainFrame(), nullptr);
  EXPECT_TRUE(IsWindowVisible(m_app->GetMainFrame()->m_hWnd));
  EXPECT_NE(m_app->GetDocument(), nullptr);
  // Nothing is received, and the PC node is never asked about.
  EXPECT_TRUE(m_app->IsPCNodeAnswered());
  // Start has stopped the frame's timer, so these calls stand in for thirty ticks. The count
  // staying at 1 shows that no later warning was added.
  for (int i = 0; i < 30; ++i) m_app->OnTimerWork();
  EXPECT_EQ(m_boxes->Count(), 1u);
  EXPECT_EQ(Stop(), 0);
}

// The timer keeps running while a box is up, as a modal loop dispatches it:
// the box about the server must not be followed by the PC-node warning.
TEST_F(AppStartTest, NoPcNodeWarningWhileTheServerBoxIsUp) {
  struct TickingBoxes : IMessageBoxService {
    CKestruneApp* app = nullptr;
    std::vector<CString> texts;
    int Show(const MessageBoxRequest& request) override {
      texts.push_back(request.text);
      // A result of 0 means that the text begins with these words. The ticks run inside Show,
      // before the box returns, just as they would under an open modal box.
      if (app && request.text.Find("Could not connect") == 0) {
        for (int i = 0; i < 15; ++i) app->OnTimerWork();
      }
      return IDOK;
    }
  } boxes;
  SetInt("Options", "Connection", kConnectionServer);
  // The hook runs after the application is constructed and before InitInstance, so the boxes know
  // the application by the time the start shows one.
  m_beforeStart = [&boxes](CKestruneApp& app) { boxes.app = &app; };
  IMessageBoxService* previous = SetMessageBoxService(&boxes);
  bool started = Start();
  // Put back before the assertion below can leave the test, since the service is a local object.
  SetMessageBoxService(previous);
  ASSERT_TRUE(started);
  for (const CString& text : boxes.texts) EXPECT_EQ(text.Find("PC Node"), -1) << text.GetString();
  EXPECT_EQ(Stop(), 0);
}

TEST_F(AppStartTest, ServerLiteChoiceMakesNoLinkAndNeverWarnsAboutThePcNode) {
  SetInt("Options", "Connection", kConnectionServerLite);
  auto server = std::make_shared<FakeServer>();
  server->self = server;
  // A server is on offer here, so a null sink after the start means that the application chose not
  // to connect, not that it found nothing.
  ServerRegistration registration(server);
  ASSERT_TRUE(Start());
  EXPECT_EQ(m_app->GetVarnet(), nullptr);
  EXPECT_FALSE(m_app->HasEventSink());
  EXPECT_EQ(server->sink, nullptr) << "no event sink is connected";
  EXPECT_TRUE(m_app->IsPCNodeAnswered());
  // The sender found the server on its own and sends through it.
  BYTE packet[128] = {0x1C, 0x01, 0x20, 0x00, 0x00, 0x00, 0xFF, 0x00};
  EXPECT_TRUE(m_app->GetSender()->SendPacket(packet, 0));
  EXPECT_EQ(server->sent.size(), 1u);
  for (int i = 0; i < 30; ++i) m_app->OnTimerWork();
  EXPECT_EQ(m_boxes->Count(), 0u);
}

// A project double-clicked in a file manager starts the program with it: the
// start registers the project type and this program for it with the desktop.
TEST_F(AppStartTest, TheStartRegistersTheProjectTypeWithTheDesktop) {
  SetInt("Options", "Connection", kConnectionServerLite);
  auto server = std::make_shared<FakeServer>();
  server->self = server;
  ServerRegistration registration(server);
  ASSERT_TRUE(Start());
  // The folder is shared by the whole test program, so these files may come from an earlier test's
  // start.
  const std::string data = TestDataHome().str();
  const std::vector<BYTE> entryBytes = TempDir::ReadBytes((data + "/applications/kestrune.desktop").c_str());
  const std::vector<BYTE> mimeBytes = TempDir::ReadBytes((data + "/mime/packages/kestrune.xml").c_str());
  const std::string entry(entryBytes.begin(), entryBytes.end());
  const std::string mime(mimeBytes.begin(), mimeBytes.end());
  // The line breaks at both ends of the searched text make it match a whole line, not part of a
  // longer key or value.
  EXPECT_NE(entry.find("\nExec=\"" + RunningProgramPath() + "\" %f\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nMimeType=application/x-kestrunedoct;\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nName=Kestrune\n"), std::string::npos) << entry;
  EXPECT_NE(mime.find("<mime-type type=\"application/x-kestrunedoct\">"), std::string::npos) << mime;
  EXPECT_NE(mime.find("<comment>Kestrune Document</comment>"), std::string::npos) << mime;
  EXPECT_NE(mime.find("<glob pattern=\"*.qnp\"/>"), std::string::npos) << mime;
  EXPECT_EQ(m_boxes->Count(), 0u);
}

// The registration is housekeeping nobody asked for: a data folder that
// cannot be written neither stops the start nor shows a box.
TEST_F(AppStartTest, AnUnwritableDataFolderLeavesTheStartGoingOn) {
  SetInt("Options", "Connection", kConnectionServerLite);
  auto server = std::make_shared<FakeServer>();
  server->self = server;
  ServerRegistration registration(server);
  const CString blocked = m_dir.File("blocked");
  // An ordinary file stands where the folder should be, so nothing can be created below it,
  // whatever rights the test runs with. Its single byte is compared at the end to show that it was
  // not replaced.
  TempDir::WriteBytes(blocked, {'x'});
  setenv("XDG_DATA_HOME", blocked.GetString(), 1);
  ASSERT_TRUE(Start());
  ASSERT_NE(m_app->GetMainFrame(), nullptr);
  EXPECT_TRUE(IsWindowVisible(m_app->GetMainFrame()->m_hWnd));
  EXPECT_NE(m_app->GetSender(), nullptr) << "the steps after the registration ran";
  EXPECT_EQ(m_boxes->Count(), 0u);
  EXPECT_EQ(TempDir::ReadBytes(blocked), std::vector<BYTE>{'x'});
}

// The device commands find their dialogs in the started program: the device
// model dialog is made for a valid device and refused for an impossible one.
TEST_F(AppStartTest, TheDeviceCommandsFindTheirDialogs) {
  SetInt("Options", "Connection", kConnectionServerLite);
  ASSERT_TRUE(Start());
  IDeviceCommandDialogs* dialogs = GetDeviceCommandDialogs();
  ASSERT_NE(dialogs, nullptr);
  EXPECT_NE(dialogs->CreateSerialNumberDialog(nullptr, 72, 3), nullptr);
  // Only the second argument differs from the call above, so the refusal rests on 300 alone.
  EXPECT_EQ(dialogs->CreateSerialNumberDialog(nullptr, 300, 3), nullptr);
  FirmwareRangeRequest request;
  EXPECT_FALSE(dialogs->RunFirmwareRange(nullptr, &request)) << "no firmware file: nothing is run";
}

TEST_F(AppStartTest, ServerChoiceConnectsTheSinkAndDisconnectsItAtExit) {
  SetInt("Options", "Connection", kConnectionServer);
  auto server = std::make_shared<FakeServer>();
  server->self = server;
  ServerRegistration registration(server);
  ASSERT_TRUE(Start());
  EXPECT_EQ(m_boxes->Count(), 0u);
  EXPECT_TRUE(m_app->HasEventSink());
  EXPECT_EQ(m_app->GetClientId(), 42);
  ASSERT_NE(server->sink, nullptr);
  BYTE packet[128] = {0x1C, 0x01, 0x20, 0x00, 0x00, 0x00, 0xFF, 0x00};
  ASSERT_TRUE(m_app->GetSender()->SendPacket(packet, 0));
  ASSERT_EQ(server->clients.size(), 1u);
  // The id handed out when the application connected travels with the packet.
  EXPECT_EQ(server->clients[0], 42);
  // Stopped here and not in TearDown, so that the disconnection can be checked while the server
  // still exists.
  Stop();
  // Comparing the whole list also proves that the cookie was given back exactly once.
  EXPECT_EQ(server->unadvised, std::vector<DWORD>{7});
}

TEST_F(AppStartTest, ReportNumberCarriesOverToTheNextRun) {
  SetInt("Options", "Connection", kConnectionServerLite);
  SetInt("Search", "ReportNum", 41);
  ASSERT_TRUE(Start());
  ASSERT_NE(m_app->GetTransferStack(), nullptr);
  EXPECT_EQ(m_app->GetTransferStack()->GetReportNumber(), 41);
  // Differs from the 41 stored before the start, so finding 57 afterwards proves that the running
  // program's value was written.
  m_app->GetTransferStack()->SetReportNumber(57);
  Stop();
  // Read after Stop, as the exit is what has to save it. The default of 0 would show a missing
  // entry.
  EXPECT_EQ(ProfileInt("Search", "ReportNum", 0), 57);
}

TEST_F(AppStartTest, TheStartupFlagIsClearedAtTheEndOfTheStart) {
  SetInt("Options", "Connection", kConnectionServerLite);
  bool duringStart = false;
  ASSERT_TRUE(Start());
  duringStart = m_app->IsStartingUp();
  EXPECT_FALSE(duringStart);
  // A second object shows the flags as construction leaves them, which the started one can no
  // longer show.
  CKestruneApp fresh;  // constructed but not started
  EXPECT_TRUE(fresh.IsStartingUp());
  EXPECT_FALSE(fresh.IsPCNodeAnswered());
  // Makes the started application the current one again, as constructing another may have replaced
  // it.
  AfxSetApp(m_app.get());
}

// Builds a project file in memory with one device, code 207 and box 3, and no user buttons. The 6
// in the header and the 6 given to both writers must agree, or the lists would not be in the
// format the header announces.
std::vector<BYTE> SmallProject(const std::string& name) {
  TableWriter w;
  w.Text("Kestrune Project File v6").I32(6);
  TableDevice d;
  d.typeCaption = GetDeviceTypeNameString(207, 1, 3).str();
  d.name = name;
  d.identity.code = 207;
  d.identity.box = 3;
  WriteDeviceList(w, {d}, 6);
  WriteButtons(w, {}, 6);
  return w.Bytes();
}

// One row of the reload test. The "off" row lists a good file on purpose: the project stays closed
// because of the switch, not for want of a file.
struct ReloadCase {
  const char* what;
  bool reload;
  int file;  // 0 none, 1 a good project, 2 a path that does not open
  bool opens;
};

TEST_F(AppStartTest, LastProjectIsReopenedWhenAsked) {
  const ReloadCase cases[] = {{"off", false, 1, false},
                              {"empty list", true, 0, false},
                              {"good file", true, 1, true},
                              {"bad file", true, 2, false}};
  // Each row is a full start and stop on the same profile, so every setting that a row depends on
  // is written anew.
  for (const ReloadCase& c : cases) {
    SCOPED_TRACE(c.what);
    CString good = m_dir.File("last.qnp");
    TempDir::WriteBytes(good, SmallProject("Foyer"));
    CString bad = m_dir.File("missing.qnp");
    SetInt("Options", "Connection", kConnectionServerLite);
    SetInt("Options", "ReloadProjectOnStart", c.reload ? 1 : 0);
    // A null entry name removes the whole section, so paths saved by the previous row's exit do
    // not reach this one.
    m_profile.WriteProfileString("Recent File List", nullptr, nullptr);
    if (c.file == 1) SetString("Recent File List", "File1", good);
    if (c.file == 2) SetString("Recent File List", "File1", bad);
    m_boxes->Clear();
    ASSERT_TRUE(Start());
    CKestruneDoc* doc = m_app->GetDocument();
    ASSERT_NE(doc, nullptr);
    // The good file holds one device, so a count of 1 means it was opened and 0 means the document
    // is still empty.
    EXPECT_EQ(doc->GetDeviceCount(), c.opens ? 1 : 0);
    EXPECT_EQ(doc->GetPathName(), c.opens ? good : CString());
    ASSERT_TRUE(m_app->m_pRecentFileList);
    // A path that fails to open keeps its place: the "bad file" row also expects a size of 1.
    EXPECT_EQ(m_app->m_pRecentFileList->GetSize(), c.file == 0 ? 0 : 1) << "the list is not added to again";
    Stop();
  }
}

TEST_F(AppStartTest, RecentProjectsAndTheWindowPlacementSurviveARestart) {
  SetInt("Options", "Connection", kConnectionServerLite);
  std::vector<CString> paths;
  for (int i = 0; i < 5; ++i) {
    paths.push_back(m_dir.File(("p" + std::to_string(i) + ".qnp").c_str()));
    TempDir::WriteBytes(paths.back(), SmallProject("Panel " + std::to_string(i)));
  }
  ASSERT_TRUE(Start());
  // Five files are opened for a list that keeps four, newest first. Opening p0 to p4 leaves p4 as
  // File1 and p1 as File4, while p0 drops out and File5 stays empty.
  for (const CString& p : paths) ASSERT_NE(m_app->OpenDocumentFile(p), nullptr);
  ::MoveWindow(m_app->GetMainFrame()->m_hWnd, 40, 50, 700, 500, TRUE);
  Stop();
  EXPECT_EQ(ProfileString("Recent File List", "File1"), paths[4]);
  EXPECT_EQ(ProfileString("Recent File List", "File4"), paths[1]);
  EXPECT_EQ(ProfileString("Recent File List", "File5"), "");

  // A new application object on the same profile, so what it shows can only have come from what
  // the first run saved.
  ASSERT_TRUE(Start());
  ASSERT_EQ(m_app->m_pRecentFileList->GetSize(), 4);
  EXPECT_EQ((*m_app->m_pRecentFileList)[0], paths[4]);
  RECT r{};
  ::GetWindowRect(m_app->GetMainFrame()->m_hWnd, &r);
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.top, 50);
  // The rectangle holds edges, not sizes: a window at 40 that is 700 wide has its right edge at
  // 740.
  EXPECT_EQ(r.right - r.left, 700);
  EXPECT_EQ(r.bottom - r.top, 500);
}

TEST_F(AppStartTest, TheViewShowsTheSelectedDevice) {
  SetInt("Options", "Connection", kConnectionServerLite);
  CString path = m_dir.File("shown.qnp");
  TempDir::WriteBytes(path, SmallProject("Foyer panel"));
  ASSERT_TRUE(Start());
  ASSERT_NE(m_app->OpenDocumentFile(path), nullptr);
  auto* view = dynamic_cast<CViewDefault*>(m_app->GetMainFrame()->GetActiveView());
  ASSERT_NE(view, nullptr);
  // The device tree selects the project's first device as it fills.
  EXPECT_EQ(view->GetDisplayType(), kDisplayDevice);
  // Code and box match the device in the file, so the selection names one that the document really
  // has.
  CSelObj sel;
  sel.SetDevice(207, 3);
  sel.SetKind(kSelDevice);
  sel.SetName("Foyer panel");
  ASSERT_TRUE(m_app->GetDocument()->SetSelection(&sel));
  EXPECT_EQ(view->LastHint(), kHintSelection);
  EXPECT_EQ(view->GetDisplayType(), kDisplayDevice);
  // Paints at once instead of waiting for the message queue, so the page is examined after
  // drawing.
  view->UpdateWindow();
  // The cast gives null for any other kind of page, so the check below also proves which page was
  // chosen.
  auto* page = dynamic_cast<CViewPageDeviceSelected*>(view->GetViewPage());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetText(), "Foyer panel");
  // Two values are tried: 32863 ends as view index 0, and 1 as index 1.
  m_app->SetViewMode(32863);
  EXPECT_EQ(m_app->Options().GetViewIndex(), 0);
  EXPECT_EQ(view->LastHint(), kHintViewMode);
  m_app->SetViewMode(1);
  EXPECT_EQ(m_app->Options().GetViewIndex(), 1);
}

// The panel's system font and its two fill patterns are in the started
// program's resources, so that pages are drawn with them and not stand-ins.
TEST_F(AppStartTest, ThePanelsSystemFontAndPatternsAreThere) {
  SetInt("Options", "Connection", kConnectionServerLite);
  ASSERT_TRUE(Start());
  HRSRC font = FindResource(nullptr, MAKEINTRESOURCE(IDR_SYSTEM_FONT), kBinaryDataType);
  ASSERT_NE(font, nullptr);
  // The exact size would reveal a resource that was cut short or swapped for another.
  EXPECT_EQ(SizeofResource(nullptr, font), 1934U);
  for (int id : {IDB_PATTERN_CHECKER, IDB_PATTERN_BLOCKS}) {
    HBITMAP pattern = LoadPanelPatternBitmap(id);
    EXPECT_NE(pattern, nullptr) << id;
    // The caller owns the bitmap. The check above does not end the test, so a null handle must be
    // skipped and the other pattern is still tried.
    if (pattern) DeleteObject(pattern);
  }
}

// The page graphics (backdrops, pictures, font lists) look the project's
// files up through the panel project: in the running program that is the
// document of the moment, whichever project was opened last.
TEST_F(AppStartTest, ThePageGraphicsFindTheFilesOfTheProjectOpenNow) {
  SetInt("Options", "Connection", kConnectionServerLite);
  const CString first = m_dir.File("first.qnp");
  TempDir::WriteBytes(first, SmallProject("Foyer panel"));
  ASSERT_TRUE(Start());
  // Fetched once, before a file is opened, and used throughout: the same object has to follow the
  // document as its contents change.
  IPanelProject* project = GetPanelProject();
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(project->GetDeviceFiles(207, 3), nullptr) << "an empty project has no devices";
  ASSERT_NE(m_app->OpenDocumentFile(first), nullptr);
  CDeviceData* device = m_app->GetDocument()->FindDevice(207, 3);
  ASSERT_NE(device, nullptr);
  // Compares pointers, so the panel project must give out the device's own file list and not a
  // copy of it.
  EXPECT_EQ(project->GetDeviceFiles(207, 3), device->GetFlashFiles());
  // A file handed over goes into the open project.
  auto* logo = new CFFile;
  // The device set here decides where the file belongs, and the search below looks in that same
  // device's list.
  logo->SetDevice(207, 3);
  logo->SetName("LOGO____BMP_");
  const BYTE bytes[] = {1, 2, 3};
  logo->SetData(bytes, sizeof bytes);
  ASSERT_TRUE(project->AddFile(logo, true));
  int index = -1;
  EXPECT_TRUE(device->GetFlashFiles()->FindByName("LOGO____BMP_", &index));
  // A new project: the old one's files are not found any more.
  m_app->GetDocument()->SetModifiedFlag(FALSE);
  // The document object is reused for the new project, so the device found earlier must not be
  // used after this call.
  ASSERT_TRUE(m_app->GetDocument()->OnNewDocument());
  EXPECT_EQ(GetPanelProject(), project);
  EXPECT_EQ(project->GetDeviceFiles(207, 3), nullptr);
  // An explicit stop, so that the state after the end can be checked. The project pointer is not
  // to be used from here on.
  Stop();
  EXPECT_EQ(GetPanelProject(), nullptr) << "nothing is left installed after the end";
}

}  // namespace
