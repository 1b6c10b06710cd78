// Message maps and command routing: which handler runs, in which order the
// targets are asked, reflection to controls, update handlers, and the CWnd
// machinery under them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameworkTestSupport.h"
#include "SampleApp.h"
#include "platform/controls/Controls.h"
#include "platform/registry/Registry.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempDir.h"

namespace {

// Handlers append their names to this list, and the tests compare it with the order they expect.
// The plain fixture empties it and drains leftover messages; RoutingTest adds a running
// application with a document, frame and view, plus a faked menu layer. The remaining tests work
// on windows they create themselves, for reflection, handle maps, descendants, dialog controls and
// tool tips. Because the list is shared by the whole file, a test clears it before a step it wants
// to judge alone.
std::vector<std::string> g_calls;

// ---- Map inheritance, ranges and plain messages ------------------------------------------

class CBaseTarget : public CWnd {
 public:
  void OnA() { g_calls.push_back("base A"); }
  void OnB() { g_calls.push_back("base B"); }
  void OnRange(UINT id) { g_calls.push_back("range " + std::to_string(id)); }
  // Records the call and then returns FALSE, which tells the map search to go on as if the command
  // had not been handled.
  BOOL OnDecline(UINT) {
    g_calls.push_back("decline");
    return FALSE;
  }
  void OnOther() { g_calls.push_back("other"); }
  LRESULT OnUser(WPARAM w, LPARAM l) { return static_cast<LRESULT>(w + l); }
  DECLARE_MESSAGE_MAP()
};
// Command 300 is listed twice on purpose: the declining entry has to stand before the plain one,
// or the plain one would take the command and "decline" would not be recorded.
BEGIN_MESSAGE_MAP(CBaseTarget, CWnd)
  ON_COMMAND(100, &CBaseTarget::OnA)
  ON_COMMAND(101, &CBaseTarget::OnB)
  ON_COMMAND_RANGE(200, 209, &CBaseTarget::OnRange)
  ON_COMMAND_EX(300, &CBaseTarget::OnDecline)
  ON_COMMAND(300, &CBaseTarget::OnOther)
  ON_MESSAGE(WM_USER + 5, &CBaseTarget::OnUser)
END_MESSAGE_MAP()

class CDerivedTarget : public CBaseTarget {
 public:
  void OnA2() { g_calls.push_back("derived A"); }
  DECLARE_MESSAGE_MAP()
};
// Command 100 is mapped here and in the base. The derived map is searched first, so the base's OnA
// stays silent; 101 has no entry here and falls through to the base.
BEGIN_MESSAGE_MAP(CDerivedTarget, CBaseTarget)
  ON_COMMAND(100, &CDerivedTarget::OnA2)
END_MESSAGE_MAP()

class MessageMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureFrameworkHost();
    g_calls.clear();
  }
  void TearDown() override {
    DrainMessages();
    CWnd::DeleteTempMap();
  }
};

TEST_F(MessageMapTest, HandlersAreFoundInTheClassThenItsBases) {
  CDerivedTarget target;
  ASSERT_TRUE(target.CreateEx(0, nullptr, "target", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
  // 200 and 209 are the two ends of the mapped range, both included, and 210 is the first id past
  // it. 999 has no entry at all.
  struct Case {
    UINT id;
    std::vector<std::string> expect;
    BOOL handled;
  } cases[] = {
      {100, {"derived A"}, TRUE},
      {101, {"base B"}, TRUE},
      {200, {"range 200"}, TRUE},
      {209, {"range 209"}, TRUE},
      {210, {}, FALSE},
      {300, {"decline", "other"}, TRUE},  // an _EX handler that declines passes the command on
      {999, {}, FALSE},
  };
  for (const Case& c : cases) {
    g_calls.clear();
    EXPECT_EQ(target.OnCmdMsg(c.id, CN_COMMAND, nullptr, nullptr), c.handled) << c.id;
    EXPECT_EQ(g_calls, c.expect) << c.id;
  }
  // 3 + 4 comes back as 7, which shows that both parameters reach the handler and that its return
  // value becomes the result of the message.
  EXPECT_EQ(target.SendMessage(WM_USER + 5, 3, 4), 7);
  // With handler info only the question is answered; nothing runs.
  g_calls.clear();
  // The handler for 101 does exist, so the answer is TRUE and the info names the object that would
  // run it.
  AFX_CMDHANDLERINFO info;
  EXPECT_TRUE(target.OnCmdMsg(101, CN_COMMAND, nullptr, &info));
  EXPECT_EQ(info.pTarget, &target);
  EXPECT_TRUE(g_calls.empty());
  target.DestroyWindow();
}

// ---- Routing through view, document, frame and application ---------------------------------

// Each target handles the commands 1..4 it is told to, and records that it was asked.
struct Handles {
  // Each value is a bit mask. Bit n stands for command 1000 + n, and a set bit means that the
  // target handles the command.
  static inline int view = 0, doc = 0, frame = 0, app = 0;
};

// Records the target's name before looking at the mask, so a target that declines still shows up
// in g_calls. With mask 1, command 1000 tests bit 0 and is taken, while 1001 tests bit 1 and is
// passed on. The mapped ids 1000 to 1007 use bits 0 to 7.
#define ROUTE_HANDLER(Class, name, mask)                    \
  BOOL On##name(UINT id) {                                  \
    g_calls.push_back(#name);                               \
    return (Handles::mask & (1 << (id - 1000))) ? TRUE : FALSE; \
  }

class CRouteDoc : public CSampleDoc {
  DECLARE_DYNCREATE(CRouteDoc)
 public:
  ROUTE_HANDLER(CRouteDoc, Doc, doc)
  DECLARE_MESSAGE_MAP()
};
// The document template makes its document, frame and view from their runtime classes, so the
// three routing classes need dynamic creation and are not constructed by name in the tests.
IMPLEMENT_DYNCREATE(CRouteDoc, CSampleDoc)
BEGIN_MESSAGE_MAP(CRouteDoc, CSampleDoc)
  ON_COMMAND_EX_RANGE(1000, 1007, &CRouteDoc::OnDoc)
END_MESSAGE_MAP()

class CRouteView : public CSampleView {
  DECLARE_DYNCREATE(CRouteView)
 public:
  ROUTE_HANDLER(CRouteView, View, view)
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CRouteView, CSampleView)
BEGIN_MESSAGE_MAP(CRouteView, CSampleView)
  ON_COMMAND_EX_RANGE(1000, 1007, &CRouteView::OnView)
END_MESSAGE_MAP()

class CRouteFrame : public CSampleFrame {
  DECLARE_DYNCREATE(CRouteFrame)
 public:
  ROUTE_HANDLER(CRouteFrame, Frame, frame)
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CRouteFrame, CSampleFrame)
BEGIN_MESSAGE_MAP(CRouteFrame, CSampleFrame)
  ON_COMMAND_EX_RANGE(1000, 1007, &CRouteFrame::OnFrame)
END_MESSAGE_MAP()

class CRouteApp : public CWinApp {
 public:
  CRouteApp() : CWinApp("Route") {}
  ROUTE_HANDLER(CRouteApp, App, app)
  BOOL InitInstance() override {
    // The template below refers to IDR_SAMPLE, so the resources are registered before a document
    // is opened with it.
    RegisterSampleResources();
    AddDocTemplate(new CSingleDocTemplate(IDR_SAMPLE, RUNTIME_CLASS(CRouteDoc), RUNTIME_CLASS(CRouteFrame),
                                          RUNTIME_CLASS(CRouteView)));
    // Opening a new document is expected to leave the application with a main window; without one
    // the start counts as failed, and the fixture's ASSERT stops the test.
    OnFileNew();
    return m_pMainWnd != nullptr;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRouteApp, CWinApp)
  ON_COMMAND_EX_RANGE(1000, 1007, &CRouteApp::OnApp)
END_MESSAGE_MAP()

// Recorded menu state for the frame's update of popup menus.
struct FakeMenu {
  struct Item {
    // Converts implicitly from an id, so a test can write a menu as a plain list of ids with all
    // entries enabled and unchecked.
    Item(UINT i) : id(i) {}  // NOLINT(google-explicit-constructor)
    UINT id;
    bool grayed = false;
    bool checked = false;
    std::string text;
  };
  std::vector<Item> items;
};
// The handles in these tests are addresses of FakeMenu objects in disguise. They mean something to
// the callbacks installed by RoutingTest, not to the real menu functions, and the FakeMenu has to
// live as long as its handle is in use.
FakeMenu* AsMenu(HMENU m) { return reinterpret_cast<FakeMenu*>(m); }

class RoutingTest : public MessageMapTest {
 protected:
  // The order matters: the registry store is moved to a temporary folder and the menu callbacks
  // are replaced before the application exists, so its start already runs against both.
  void SetUp() override {
    MessageMapTest::SetUp();
    RegSetStoreFolder(m_registry.Path());
    FrameMenuSupport support;
    support.getItemCount = [](HMENU m) { return static_cast<int>(AsMenu(m)->items.size()); };
    support.getItemId = [](HMENU m, int i) { return AsMenu(m)->items[static_cast<size_t>(i)].id; };
    // The callbacks take a position, not a command id, and use it directly as an index into the
    // items. The flags are reduced to one bool: without MF_GRAYED the entry becomes enabled again.
    support.enableItem = [](HMENU m, UINT pos, UINT flags) -> UINT {
      AsMenu(m)->items[pos].grayed = (flags & MF_GRAYED) != 0;
      return 0;
    };
    support.checkItem = [](HMENU m, UINT pos, UINT flags) -> DWORD {
      AsMenu(m)->items[pos].checked = (flags & MF_CHECKED) != 0;
      return 0;
    };
    support.setItemText = [](HMENU m, UINT pos, const char* text) -> BOOL {
      AsMenu(m)->items[pos].text = text;
      return TRUE;
    };
    // Saved before the replacement, because TearDown puts these callbacks back for the tests that
    // follow.
    m_oldSupport = GetFrameMenuSupport();
    SetFrameMenuSupport(support);
    m_app = std::make_unique<CRouteApp>();
    ASSERT_TRUE(m_app->InitInstance());
  }
  // Closes the documents while the application still exists, then drops the application, and only
  // then restores the real menu callbacks. The base comes last to drain what the closing windows
  // posted.
  void TearDown() override {
    m_app->CloseAllDocuments(FALSE);
    m_app.reset();
    SetFrameMenuSupport(m_oldSupport);
    MessageMapTest::TearDown();
  }
  TempDir m_registry;
  ScriptedMessageBox m_boxes;
  FrameMenuSupport m_oldSupport;
  std::unique_ptr<CRouteApp> m_app;
};

TEST_F(RoutingTest, CommandsGoToViewThenDocumentThenFrameThenApplication) {
  // Going down the rows, one more target declines, so one more name is recorded. In the last row
  // nobody takes the command, and the list ends with the application just as when it does.
  struct Case {
    int view, doc, frame, app;
    std::vector<std::string> expect;
  } cases[] = {
      {1, 1, 1, 1, {"View"}},
      {0, 1, 1, 1, {"View", "Doc"}},
      {0, 0, 1, 1, {"View", "Doc", "Frame"}},
      {0, 0, 0, 1, {"View", "Doc", "Frame", "App"}},
      {0, 0, 0, 0, {"View", "Doc", "Frame", "App"}},
  };
  for (const Case& c : cases) {
    // The masks are static and keep their values between rows, so all four are set anew. The last
    // row leaves them at zero.
    Handles::view = c.view;
    Handles::doc = c.doc;
    Handles::frame = c.frame;
    Handles::app = c.app;
    g_calls.clear();
    // Command 1000 tests bit 0, which is why the masks in the table are 0 or 1. SendMessage
    // returns after the routing is finished, so g_calls can be compared at once.
    m_app->m_pMainWnd->SendMessage(WM_COMMAND, 1000, 0);
    EXPECT_EQ(g_calls, c.expect);
  }
}

TEST_F(RoutingTest, MenuItemsTakeTheirStateFromUpdateHandlers) {
  FakeMenu edit;
  // The checks below go by position. The entry with id 0 takes position 1, so ID_EDIT_RESET is at
  // 2 and ID_VIEW_LARGE at 3.
  edit.items = {{ID_EDIT_VALUES}, {0}, {ID_EDIT_RESET}, {ID_VIEW_LARGE}, {ID_FILE_MRU_FILE1}, {ID_FILE_SAVE}};
  HMENU popup = reinterpret_cast<HMENU>(&edit);
  m_app->m_pMainWnd->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 1);
  EXPECT_FALSE(edit.items[0].grayed);  // the document handles it
  EXPECT_TRUE(edit.items[2].grayed);   // nobody handles it
  EXPECT_FALSE(edit.items[3].grayed);
  EXPECT_FALSE(edit.items[3].checked);
  EXPECT_TRUE(edit.items[4].grayed);  // no recent files yet
  EXPECT_FALSE(edit.items[5].grayed);

  m_app->m_pMainWnd->SendMessage(WM_COMMAND, ID_VIEW_LARGE, 0);
  // The command changes the view, not the menu. The check mark appears when the popup is about to
  // open again and its update handlers are asked.
  m_app->m_pMainWnd->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 1);
  EXPECT_TRUE(edit.items[3].checked);

  // A menu command that its update handler leaves disabled does not run.
  auto* view = static_cast<CSampleView*>(static_cast<CFrameWnd*>(m_app->m_pMainWnd)->GetActiveView());
  // The first ID_VIEW_LARGE above already switched the flag, so the test compares with its present
  // value instead of a fixed one.
  const bool before = view->m_large;
  m_app->m_pMainWnd->SendMessage(WM_COMMAND, ID_EDIT_RESET, 0);
  m_app->m_pMainWnd->SendMessage(WM_COMMAND, ID_VIEW_LARGE, 0);
  EXPECT_NE(view->m_large, before);
}

// A context menu greys what does not apply to the thing clicked; while it is
// shown the update keeps those entries greyed although their commands have
// handlers, and still greys what nobody handles. Other menus, and the same
// menu afterwards, are updated as before.
TEST_F(RoutingTest, AContextMenusGreyedEntriesStayGreyedWhileItIsShown) {
  auto* frame = static_cast<CFrameWnd*>(m_app->m_pMainWnd);
  FakeMenu context;
  context.items = {{ID_EDIT_VALUES}, {ID_FILE_SAVE}, {ID_EDIT_RESET}};
  context.items[0].grayed = true;
  FakeMenu other;
  other.items = {{ID_EDIT_VALUES}};
  // Starts greyed so that the update has something to undo; an entry that began enabled would
  // prove nothing.
  other.items[0].grayed = true;
  // Ties the list of ids to this one menu handle. The other popup holds the same id but has
  // another handle, so its entry is enabled by the update as usual.
  frame->KeepGreyed(reinterpret_cast<HMENU>(&context), {ID_EDIT_VALUES});
  frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(&context), 0);
  frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(&other), 0);
  EXPECT_TRUE(context.items[0].grayed);   // greyed by the menu's maker
  EXPECT_FALSE(context.items[1].grayed);  // the document handles it
  EXPECT_TRUE(context.items[2].grayed);   // nobody handles it
  EXPECT_FALSE(other.items[0].grayed);
  // A null menu with no ids ends the arrangement. The next update then enables the entry, because
  // its command has a handler.
  frame->KeepGreyed(nullptr, {});
  frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(&context), 0);
  EXPECT_FALSE(context.items[0].grayed);
}

TEST_F(RoutingTest, UpdateHandlerCanPassTheItemOn) {
  // The frame's bar-menu handler passes ids of bars it does not have; the
  // status bar it has is checked while shown.
  FakeMenu view;
  view.items = {{ID_VIEW_STATUS_BAR}, {ID_VIEW_TOOLBAR}};
  m_app->m_pMainWnd->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(&view), 2);
  EXPECT_TRUE(view.items[0].checked);
  EXPECT_FALSE(view.items[0].grayed);
  EXPECT_TRUE(view.items[1].grayed);  // no tool bar: routed on, nobody handles it
  // The bar was shown, so this command hides it, and the next update of the popup removes the
  // check mark.
  m_app->m_pMainWnd->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR, 0);
  m_app->m_pMainWnd->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(&view), 2);
  EXPECT_FALSE(view.items[0].checked);
  // The hidden bar gives its room to the view.
  RECT client, viewRect;
  m_app->m_pMainWnd->GetClientRect(&client);
  static_cast<CFrameWnd*>(m_app->m_pMainWnd)->GetActiveView()->GetWindowRect(&viewRect);
  // A client rectangle starts at 0, so its bottom is also its height. The view can be that tall
  // only if no bar takes a strip from it.
  EXPECT_EQ(RectHeight(viewRect), client.bottom);
}

TEST_F(RoutingTest, UpdateAllViewsSkipsTheSenderAndCarriesTheHint) {
  CSampleDoc* doc = static_cast<CSampleDoc*>(m_app->GetFirstDocTemplate()->GetFirstDocument());
  auto* view = static_cast<CSampleView*>(doc->GetFirstView());
  // Opening the document may already have updated the view, so the checks count from here and not
  // from zero.
  int before = view->m_updates;
  doc->UpdateAllViews(nullptr, 16, doc);
  EXPECT_EQ(view->m_updates, before + 1);
  EXPECT_EQ(view->m_lastHint, 16);
  // The view is named as the sender this time. It is the one view looked at, so its counter has to
  // stand still.
  doc->UpdateAllViews(view, 32);
  EXPECT_EQ(view->m_updates, before + 1);
}

// ---- Reflection -------------------------------------------------------------------------

class CReflectingButton : public CWnd {
 public:
  // Chooses whether the reflected click is kept by the button (true) or passed on to its parent
  // (false).
  bool take = true;
  BOOL OnClicked() {
    g_calls.push_back("child clicked");
    return take ? TRUE : FALSE;
  }
  // The result 7 differs from the parent's 3 and 5, so the value returned by the message tells
  // which handler wrote it.
  void OnNotifyClick(NMHDR*, LRESULT* result) {
    g_calls.push_back("child notify");
    *result = 7;
  }
  DECLARE_MESSAGE_MAP()
};
// The _EX form lets the click handler decline through its return value. The plain form for
// NM_CLICK has no such answer: once it runs, the parent's handler is not called.
BEGIN_MESSAGE_MAP(CReflectingButton, CWnd)
  ON_CONTROL_REFLECT_EX(BN_CLICKED, &CReflectingButton::OnClicked)
  ON_NOTIFY_REFLECT(NM_CLICK, &CReflectingButton::OnNotifyClick)
END_MESSAGE_MAP()

class CParentWindow : public CWnd {
 public:
  void OnChildClicked() { g_calls.push_back("parent clicked"); }
  void OnChildNotify(NMHDR*, LRESULT* result) {
    g_calls.push_back("parent notify");
    *result = 3;
  }
  void OnChildDblClk(NMHDR*, LRESULT* result) {
    g_calls.push_back("parent dblclk");
    *result = 5;
  }
  DECLARE_MESSAGE_MAP()
};
// NM_CLICK is mapped here as well as in the button, so the parent's entry would show if reflection
// failed. NM_DBLCLK is mapped here alone and reaches the parent.
BEGIN_MESSAGE_MAP(CParentWindow, CWnd)
  ON_BN_CLICKED(77, &CParentWindow::OnChildClicked)
  ON_NOTIFY(NM_CLICK, 77, &CParentWindow::OnChildNotify)
  ON_NOTIFY(NM_DBLCLK, 77, &CParentWindow::OnChildDblClk)
END_MESSAGE_MAP()

TEST_F(MessageMapTest, ControlsAnswerTheirOwnReflectedNotificationsFirst) {
  CParentWindow parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  CReflectingButton child;
  ASSERT_TRUE(child.CreateEx(0, WC_BUTTON, "Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{0, 0, 50, 20}, &parent, 77));
  EXPECT_NE(child.m_pfnSuper, nullptr);  // the button's own procedure still runs under the object

  // BM_CLICK makes the button act as if pressed and released. It notifies its parent, and the
  // parent's window object offers the notification to the button before searching its own map.
  child.SendMessage(BM_CLICK);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"child clicked"}));
  g_calls.clear();
  child.take = false;  // a reflected handler that declines lets the parent have it
  child.SendMessage(BM_CLICK);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"child clicked", "parent clicked"}));

  g_calls.clear();
  // The notification is built by hand and sent to the parent. The window handle in it tells which
  // child to reflect to, and the id 77 is what the parent's map entries match.
  NMHDR header;
  header.hwndFrom = child.m_hWnd;
  header.idFrom = 77;
  header.code = NM_CLICK;
  EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 77, reinterpret_cast<LPARAM>(&header)), 7);
  header.code = NM_DBLCLK;
  EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 77, reinterpret_cast<LPARAM>(&header)), 5);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"child notify", "parent dblclk"}));
  parent.DestroyWindow();
  // The child's object lives on the stack and outlasts its window. Destroying the parent destroys
  // the child window too, and the object has to let go of the handle.
  EXPECT_EQ(child.m_hWnd, nullptr);
}

// ---- CWnd machinery --------------------------------------------------------------------

class CLifeWindow : public CWnd {
 public:
  // Static, because the object deletes itself with its window and could not be asked afterwards.
  static inline int s_destroyed = 0;
  UINT lastMessage = 0;
  // Catches its test message before the message map is searched. It stores what GetCurrentMessage
  // reports, which has to be the message being handled, and passes it on with Default().
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_USER + 9) {
      lastMessage = GetCurrentMessage()->message;
      return Default();  // the default procedure answers 0
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  // The object ends itself here, so it has to be created with new, and nothing may touch its
  // members after this call.
  void PostNcDestroy() override {
    ++s_destroyed;
    delete this;
  }
};

TEST_F(MessageMapTest, HandleMapsSubclassingAndSelfDeletion) {
  auto* w = new CLifeWindow;
  ASSERT_TRUE(w->CreateEx(0, nullptr, "life", WS_POPUP, 0, 0, 40, 40, nullptr, nullptr));
  // Kept apart from the object, since the checks after the window's destruction can no longer read
  // it through w.
  HWND hwnd = w->m_hWnd;
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), w);
  EXPECT_EQ(CWnd::FromHandle(hwnd), w);
  EXPECT_EQ(::SendMessage(hwnd, WM_USER + 9, 0, 0), 0);
  EXPECT_EQ(w->lastMessage, WM_USER + 9);

  // A window without an object gets a temporary one, dropped at idle.
  HWND plain = CreateWindowEx(0, AfxWndClassName(), "plain", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  CWnd* temp = CWnd::FromHandle(plain);
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(plain), nullptr);
  // A second lookup finds the same temporary object instead of making another, while the permanent
  // map still knows nothing of the window.
  EXPECT_EQ(CWnd::FromHandle(plain), temp);
  // From here on temp points to an object that has been dropped; the code below uses the window
  // handle instead.
  CWnd::DeleteTempMap();
  EXPECT_TRUE(IsWindow(plain));  // the window outlives its temporary object

  // Subclassing takes over the procedure; unsubclassing gives it back.
  WNDPROC before = reinterpret_cast<WNDPROC>(GetWindowLong(plain, GWL_WNDPROC));
  CWnd sub;
  ASSERT_TRUE(sub.SubclassWindow(plain));
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLong(plain, GWL_WNDPROC)), &AfxWndProc);
  EXPECT_EQ(sub.UnsubclassWindow(), plain);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLong(plain, GWL_WNDPROC)), before);
  DestroyWindow(plain);

  // The counter is never reset, so the check looks for a rise of one.
  const int destroyed = CLifeWindow::s_destroyed;
  ::DestroyWindow(hwnd);
  EXPECT_EQ(CLifeWindow::s_destroyed, destroyed + 1);
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

class CCounter : public CWnd {
 public:
  int count = 0;
  LRESULT OnPing(WPARAM, LPARAM) {
    ++count;
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CCounter, CWnd)
  ON_MESSAGE(WM_USER + 20, &CCounter::OnPing)
END_MESSAGE_MAP()

TEST_F(MessageMapTest, MessagesToDescendantsAndParentFrames) {
  // Allocated with new because the frame frees itself when its window is destroyed. The two
  // counters are on the stack and merely lose their handles.
  CFrameWnd* frame = new CFrameWnd;
  ASSERT_TRUE(frame->CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
  CCounter child, grandchild;
  ASSERT_TRUE(child.CreateEx(0, nullptr, nullptr, WS_CHILD, RECT{0, 0, 50, 50}, frame, 1));
  ASSERT_TRUE(grandchild.CreateEx(0, nullptr, nullptr, WS_CHILD, RECT{0, 0, 10, 10}, &child, 2));
  frame->SendMessageToDescendants(WM_USER + 20, 0, 0, FALSE);
  EXPECT_EQ(child.count, 1);
  EXPECT_EQ(grandchild.count, 0);
  // The first call had the deep flag off and stopped at direct children. This one goes deeper, so
  // the child counts its second message and the grandchild its first.
  frame->SendMessageToDescendants(WM_USER + 20, 0, 0, TRUE, TRUE);
  EXPECT_EQ(child.count, 2);
  EXPECT_EQ(grandchild.count, 1);
  EXPECT_EQ(grandchild.GetParentFrame(), frame);
  EXPECT_EQ(grandchild.GetTopLevelParent(), frame);
  EXPECT_EQ(grandchild.GetOwner(), &child);
  frame->DestroyWindow();  // deletes itself
  EXPECT_EQ(child.m_hWnd, nullptr);
  EXPECT_EQ(grandchild.m_hWnd, nullptr);
}

class CUpdateTarget : public CCmdTarget {
 public:
  void OnUpdateName(CCmdUI* ui) { ui->Enable(FALSE); }
  void OnUpdateEnabled(CCmdUI* ui) { ui->SetCheck(1); }
  // Does nothing when run. Its entry in the map is enough to keep the control with this id
  // enabled.
  void OnCount() {}
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CUpdateTarget, CCmdTarget)
  ON_UPDATE_COMMAND_UI(IDC_NAME, &CUpdateTarget::OnUpdateName)
  ON_UPDATE_COMMAND_UI(IDC_ENABLED, &CUpdateTarget::OnUpdateEnabled)
  ON_COMMAND(IDC_COUNT, &CUpdateTarget::OnCount)
END_MESSAGE_MAP()

TEST_F(MessageMapTest, DialogControlsWithoutHandlersAreDisabled) {
  RegisterSampleResources();
  CValuesDialog dialog;
  ASSERT_TRUE(dialog.Create(IDD_VALUES));
  CUpdateTarget target;
  // TRUE asks for controls without a command handler to be disabled. The target answers for three
  // ids: one has a command handler, one is disabled by its update handler and one is just checked.
  dialog.UpdateDialogControls(&target, TRUE);
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, IDC_COUNT)));  // has a command handler
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, IDC_NAME)));
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, IDC_ENABLED)));  // its handler only checks it
  EXPECT_EQ(::SendMessage(::GetDlgItem(dialog.m_hWnd, IDC_ENABLED), BM_GETCHECK, 0, 0), BST_CHECKED);
  // The target has no entry for IDOK, and the button stays enabled all the same.
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, IDOK)));
  dialog.DestroyWindow();
}

}  // namespace

namespace {

// A window with one tool: the rectangle (10, 10)-(50, 30), command 32790.
class CToolWindow : public CWnd {
 public:
  // PtInRect leaves out the right and bottom edges, so (20, 20) hits the tool and (50, 30) does
  // not. Points outside go to the base class, which is how the child button is found as a tool.
  INT_PTR OnToolHitTest(POINT point, TOOLINFO* ti) const override {
    RECT r{10, 10, 50, 30};
    if (!PtInRect(&r, point)) return CWnd::OnToolHitTest(point, ti);
    ti->hwnd = m_hWnd;
    ti->uId = 32790;
    ti->rect = r;
    return 32790;
  }
};

// Packs x into the low and y into the high half of lParam, in client coordinates of the window, as
// a real mouse move carries them.
MSG MouseAt(HWND hwnd, int x, int y) {
  MSG m;
  m.hwnd = hwnd;
  m.message = WM_MOUSEMOVE;
  m.lParam = MAKELPARAM(x, y);
  return m;
}

TEST_F(MessageMapTest, ToolTipsFollowTheToolUnderTheMouse) {
  AddStringResource(32790, "Start the show\nStart");
  CToolWindow window;
  ASSERT_TRUE(window.CreateEx(0, nullptr, "tools", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
  CWnd button;
  ASSERT_TRUE(button.CreateEx(0, WC_BUTTON, "Go", WS_CHILD | WS_VISIBLE, RECT{100, 10, 150, 30}, &window, 0x3021));
  window.EnableToolTips(TRUE);
  MSG m = MouseAt(window.m_hWnd, 20, 20);
  // Called directly, since no message loop runs here to offer the mouse move to the window.
  window.PreTranslateMessage(&m);
  HWND tip = AfxGetToolTipWindow();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(::SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 1);

  // The tip asks the window for the text: the string's part after "\n".
  NMTTDISPINFO info;
  info.hdr.hwndFrom = tip;
  info.hdr.idFrom = 32790;
  info.hdr.code = TTN_GETDISPINFO;
  window.SendMessage(WM_NOTIFY, 32790, reinterpret_cast<LPARAM>(&info));
  ASSERT_NE(info.lpszText, nullptr);
  EXPECT_STREQ(info.lpszText, "Start");

  // Over the button, the button is the tool, named by its window.
  m = MouseAt(window.m_hWnd, 120, 20);
  window.PreTranslateMessage(&m);
  // Still 1: the button has taken the place of the rectangle's tool and was not added beside it.
  EXPECT_EQ(::SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  // Added after the button became the current tool, yet early enough: the text is looked up when
  // the tip asks for it.
  AddStringResource(0x3021, "Apply the changes\nApply");
  NMTTDISPINFO byWindow;
  byWindow.hdr.hwndFrom = tip;
  // With TTF_IDISHWND this field holds a window handle, not a command id. The string is found
  // through the button's control id, 0x3021.
  byWindow.hdr.idFrom = reinterpret_cast<UINT_PTR>(button.m_hWnd);
  byWindow.hdr.code = TTN_GETDISPINFO;
  byWindow.uFlags = TTF_IDISHWND;
  window.SendMessage(WM_NOTIFY, byWindow.hdr.idFrom, reinterpret_cast<LPARAM>(&byWindow));
  ASSERT_NE(byWindow.lpszText, nullptr);
  EXPECT_STREQ(byWindow.lpszText, "Apply");

  // Nowhere: no tool.
  m = MouseAt(window.m_hWnd, 180, 80);
  window.PreTranslateMessage(&m);
  EXPECT_EQ(::SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
  // Without tool tips enabled nothing is added.
  window.EnableToolTips(FALSE);
  // The same point gave a tool at the start of the test, so the count of 0 is due to the switch
  // alone.
  m = MouseAt(window.m_hWnd, 20, 20);
  window.PreTranslateMessage(&m);
  EXPECT_EQ(::SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
  window.DestroyWindow();
}

}  // namespace
