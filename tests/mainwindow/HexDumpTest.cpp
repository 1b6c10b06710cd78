// The hex dump's rows and size, and the hex editor child: what it holds for
// each selection, and every change of its bytes written into the project's
// file at once, the project marked modified and the caret left in place.
#include <gtest/gtest.h>

#include "mainwindow/ContentPage.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/window/Clipboard.h"
#include "platform/gdi/SystemTables.h"
#include "platform/window/ScrollBar.h"
#include "platform/window/Wheel.h"
#include "platform/window/WindowHost.h"
#include "tests/mainwindow/MainViewTestSupport.h"
#include "tests/platform/framework/FrameworkTestSupport.h"
#include "tests/support/ProfileFixture.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TestDevices.h"

namespace {

using namespace mainview_test;

using test_devices::kBox;
using test_devices::kPanel;

TEST(HexDumpRows, KeepTheirColumnsToTheLastByte) {
  const std::vector<BYTE> data = {'H', 'e', 'x', 0, 1, 0x7E, 0x7F, 0x20, 0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'Z'};
  EXPECT_EQ(CViewPageHex::RowCount(17), 2);
  EXPECT_EQ(CViewPageHex::FormatRow(data.data(), 17, 0),
            "0000::48 65 78 00 01 7e 7f 20 ff 61 62 63 64 65 66 67  Hex  ~   abcdefg");
  const CString second = CViewPageHex::FormatRow(data.data(), 17, 16);
  EXPECT_EQ(second, CString("0010::5a ") + CString(' ', 45) + " Z" + CString(' ', 15));
  EXPECT_EQ(second.GetLength(), 71);
  EXPECT_EQ(CViewPageHex::RowY(0), 16);
  EXPECT_EQ(CViewPageHex::RowY(1), 31);

  struct CountCase {
    int bytes;
    int rows;
  } counts[] = {{0, 0}, {1, 1}, {16, 1}, {17, 2}, {262655, 16416}, {262656, 16416}, {262672, 16416}, {900000, 16416}};
  for (const CountCase& c : counts) EXPECT_EQ(CViewPageHex::RowCount(c.bytes), c.rows) << c.bytes;

  std::vector<BYTE> big(0x10010, 0x41);
  EXPECT_EQ(CViewPageHex::FormatRow(big.data(), static_cast<int>(big.size()), 0x10000).Left(7), "10000::");
  EXPECT_EQ(CViewPageHex::FormatRow(big.data(), static_cast<int>(big.size()), 0xFFF0).Left(6), "fff0::");
}

// What the hex editor tells its parent: EN_CHANGE for every character typed
// and every Insert and Delete, whether or not the bytes changed (the parent
// compares them with the file's); keys that only move tell nothing.
int g_changes = 0;
LRESULT CountChanges(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND && HIWORD(w) == EN_CHANGE && LOWORD(w) == 103) ++g_changes;
  return DefWindowProc(h, m, w, l);
}

TEST(HexEditNotices, EveryCharacterInsertAndDeleteTellTheParent) {
  EnsureFrameworkHost();
  WNDCLASS wc;
  if (!GetClassInfo(nullptr, "HexEditNoticeParent", &wc)) {
    wc.lpfnWndProc = CountChanges;
    wc.lpszClassName = "HexEditNoticeParent";
    RegisterClass(&wc);
  }
  HWND parent = CreateWindowEx(0, "HexEditNoticeParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_TRUE(parent);
  {
    CHexEdit edit;
    ASSERT_TRUE(edit.Create("Edit", "HEXEDIT", WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(0, 0, 400, 200),
                            CWnd::FromHandle(parent), 103));
    const BYTE bytes[] = {0x12, 0x34};
    edit.SetData(bytes, 2, 2);  // no room to grow
    edit.SetFocus();
    struct Case {
      const char* what;
      UINT message;
      WPARAM key;
      int notices;
    } cases[] = {
        {"a hex digit", WM_CHAR, '5', 1},
        {"a letter that is no hex digit", WM_CHAR, 'z', 1},
        {"an arrow", WM_KEYDOWN, VK_RIGHT, 0},
        {"Insert", WM_KEYDOWN, VK_INSERT, 1},
        {"Delete", WM_KEYDOWN, VK_DELETE, 1},
        {"End", WM_KEYDOWN, VK_END, 0},
        {"Delete past the last byte", WM_KEYDOWN, VK_DELETE, 1},
        {"a digit at the limit", WM_CHAR, '7', 1},
    };
    for (const Case& c : cases) {
      g_changes = 0;
      edit.SendMessage(c.message, c.key, 1);
      EXPECT_EQ(g_changes, c.notices) << c.what;
    }
  }
  DestroyWindow(parent);
}

class HexViewTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    EnsureFrameworkHost();
    m_options.Get().SetViewIndex(kViewHex);
    m_options.Get().SetTBA(0x100);
    m_host = std::make_unique<ViewHost>(640, 480);
    ASSERT_NE(m_host->View(), nullptr);
    DrainMessages();
  }
  void TearDown() override {
    m_host.reset();
    DrainMessages();
    CWnd::DeleteTempMap();
    ProfileTest::TearDown();
  }
  CViewDefault* View() { return m_host->View(); }
  CHexEdit& Edit() { return View()->GetHexEdit(); }
  CKestruneDoc* Doc() { return m_host->Doc(); }
  CFFile* Add(const char* name, const std::vector<BYTE>& data) {
    CFFile* file = MakeFile(kPanel, kBox, name, data);
    EXPECT_TRUE(Doc()->AddFile(file, false));
    Doc()->SetModifiedFlag(FALSE);
    return file;
  }
  void Select(const CSelObj& sel) {
    m_host->Select(sel);
    m_host->Paint();
  }
  // The thread's messages as the application's loop handles them.
  void Pump() {
    MSG m;
    for (int round = 0; round < 3; ++round) {
      GetWindowHost()->ProcessEvents(0);
      while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) continue;
        if (CWnd::WalkPreTranslateTree(m_host->Frame()->m_hWnd, &m)) continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
      }
    }
  }
  void Key(UINT vk, DWORD ch = 0) {
    PostInputMessage(Edit().m_hWnd, WM_KEYDOWN, vk, 1, POINT{0, 0}, ch);
    PostInputMessage(Edit().m_hWnd, WM_KEYUP, vk, 0xC0000001, POINT{0, 0});
    Pump();
  }
  void Ctrl(UINT vk, DWORD ch) {
    PostInputMessage(Edit().m_hWnd, WM_KEYDOWN, VK_CONTROL, 1, POINT{0, 0});
    Key(vk, ch);
    PostInputMessage(Edit().m_hWnd, WM_KEYUP, VK_CONTROL, 0xC0000001, POINT{0, 0});
    Pump();
  }

  OptionsScope m_options;
  ScriptedMessageBox m_boxes;
  std::unique_ptr<ViewHost> m_host;
};

TEST_F(HexViewTest, HoldsTheFileTheDeviceNameOrTheNoDataText) {
  Add("SETTINGS_XYZ", CountingBytes(40));
  Select(FileSelection(kPanel, kBox, "SETTINGS_XYZ"));
  EXPECT_EQ(View()->GetRememberedDisplayType(), kDisplayHexEditor);
  ASSERT_TRUE(Edit().m_hWnd);
  EXPECT_TRUE(Edit().IsWindowVisible());
  EXPECT_TRUE(Edit().IsWindowEnabled());
  EXPECT_EQ(Edit().GetDlgCtrlID(), static_cast<int>(kHexEditId));
  EXPECT_EQ(Edit().Model().BytesPerRow(), 16);
  EXPECT_EQ(Edit().Model().Limit(), 40 + 4096);
  EXPECT_EQ(std::vector<BYTE>(Edit().Model().Bytes(), Edit().Model().Bytes() + 40), CountingBytes(40));
  EXPECT_TRUE(Edit().Model().ShowAddress());
  CRect client;
  CRect edit;
  View()->GetClientRect(&client);
  Edit().GetWindowRect(&edit);
  View()->ScreenToClient(&edit);
  EXPECT_EQ(edit, client);

  struct NodeCase {
    const char* name;
    std::string bytes;
    int perRow;
  } nodes[] = {{"Foyer panel", "Foyer panel", 11}, {"", std::string("No data to display") + std::string(1, '\0'), 19}};
  for (const NodeCase& n : nodes) {
    CSelObj device = DeviceSelection(kPanel, kBox, n.name);
    Select(device);
    EXPECT_EQ(View()->GetRememberedDisplayType(), kDisplayDevice);
    View()->RefreshHexEdit(TRUE);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Edit().Model().Bytes()), Edit().Model().Length()), n.bytes);
    EXPECT_EQ(Edit().Model().BytesPerRow(), n.perRow) << n.name;
    EXPECT_FALSE(Edit().IsWindowEnabled());
    EXPECT_FALSE(Edit().Model().ShowAddress());
  }
}

TEST_F(HexViewTest, WithoutTheDeveloperBitHexModeDumps) {
  m_options.Get().SetTBA(0);
  Add("SETTINGS_XYZ", CountingBytes(17));
  Select(FileSelection(kPanel, kBox, "SETTINGS_XYZ"));
  m_host->Paint();
  EXPECT_EQ(View()->GetRememberedDisplayType(), kDisplayHexDump);
  EXPECT_FALSE(Edit().IsWindowVisible());
  EXPECT_FALSE(Edit().IsWindowEnabled());
  // The scroll height: the name line and two rows of the sample line's height.
  CClientDC dc(View());
  CFont font;
  MakeListingFont(&font);
  dc.SelectObject(&font);
  const SIZE line = dc.GetTextExtent(CViewPageHex::kSampleLine, 72);
  EXPECT_EQ(View()->GetTotalSize().cx, line.cx);
  EXPECT_EQ(View()->GetTotalSize().cy, 3 * line.cy);
}

// The wheel over the dump moves it by rows (15 pixels) and, with Shift,
// sideways by characters; the desktop says how many a notch.
TEST_F(HexViewTest, TheWheelScrollsTheDumpByRows) {
  m_options.Get().SetTBA(0);
  m_host->Frame()->MoveWindow(CRect(0, 0, 400, 300));  // narrower than a row
  Add("SETTINGS_XYZ", CountingBytes(4000));
  Select(FileSelection(kPanel, kBox, "SETTINGS_XYZ"));
  m_host->Paint();
  ASSERT_EQ(View()->GetRememberedDisplayType(), kDisplayHexDump);
  ASSERT_TRUE(ScrollBarScrolls(View()->m_hWnd, SB_VERT));
  ASSERT_TRUE(ScrollBarScrolls(View()->m_hWnd, SB_HORZ));
  const int lines = static_cast<int>(GetWheelScrollLines());
  CClientDC dc(View());
  CFont font;
  MakeListingFont(&font);
  dc.SelectObject(&font);
  const int character = dc.GetTextExtent(CViewPageHex::kSampleLine, 72).cx / 72;
  auto wheel = [&](int delta, WPARAM keys) {
    View()->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(static_cast<SHORT>(delta))), 0);
    return View()->GetScrollPosition();
  };
  EXPECT_EQ(wheel(-120, 0).y, 15 * lines);
  EXPECT_EQ(wheel(-240, 0).y, 45 * lines);
  EXPECT_EQ(wheel(120, 0).y, 30 * lines);
  // A repaint keeps the place the wheel scrolled to.
  m_host->Paint();
  EXPECT_EQ(View()->GetScrollPosition().y, 30 * lines);
  const POINT p = wheel(-120, MK_SHIFT);
  EXPECT_EQ(p.x, character * lines);
  EXPECT_EQ(p.y, 30 * lines);
}

// A read-only editor (a device's name, "No data to display") keeps the white
// of an editable one; only its text is grey.
TEST_F(HexViewTest, TheReadOnlyEditorIsWhite) {
  Add("SETTINGS_XYZ", CountingBytes(40));
  struct Case {
    CSelObj selection;
    bool enabled;
  } cases[] = {{FileSelection(kPanel, kBox, "SETTINGS_XYZ"), true}, {DeviceSelection(kPanel, kBox, "Foyer panel"), false}};
  for (const Case& c : cases) {
    Select(c.selection);
    View()->RefreshHexEdit(TRUE);
    ASSERT_EQ(Edit().IsWindowEnabled() != FALSE, c.enabled);
    RedrawWindow(Edit().m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    CRect client;
    Edit().GetClientRect(&client);
    HDC dc = GetDC(Edit().m_hWnd);
    // Below the one row of bytes, where nothing is written.
    const COLORREF below = GetPixel(dc, client.Width() / 2, client.Height() - 4);
    ReleaseDC(Edit().m_hWnd, dc);
    EXPECT_EQ(below, GetSysColor(COLOR_WINDOW)) << (c.enabled ? "editable" : "read-only");
  }
}

TEST_F(HexViewTest, EveryEditIsWrittenBackAndMarksTheProject) {
  CFFile* file = Add("SETTINGS_XYZ", {0x10, 0x20, 0x30, 0x40});
  Select(FileSelection(kPanel, kBox, "SETTINGS_XYZ"));
  Edit().SetFocus();
  ASSERT_FALSE(Doc()->IsModified());

  Key('A', 'a');
  Key('B', 'b');
  EXPECT_EQ(file->Data(), (std::vector<BYTE>{0xAB, 0x20, 0x30, 0x40}));
  EXPECT_TRUE(file->IsModified());
  EXPECT_TRUE(Doc()->IsModified());
  // The write-back's own hints left the caret where typing put it.
  EXPECT_EQ(Edit().Model().Caret(), 1);

  Key(VK_DELETE);
  EXPECT_EQ(file->Data(), (std::vector<BYTE>{0xAB, 0x30, 0x40}));
  Key(VK_INSERT);
  EXPECT_EQ(file->Data(), (std::vector<BYTE>{0xAB, 0x00, 0x30, 0x40}));
  // Keys that move only change nothing.
  Doc()->SetModifiedFlag(FALSE);
  Key(VK_RIGHT);
  Key(VK_HOME);
  EXPECT_FALSE(Doc()->IsModified());
}

TEST_F(HexViewTest, ClipboardKeysActOnceAndAreWrittenBack) {
  CFFile* file = Add("SETTINGS_XYZ", {1, 2, 3, 4});
  Select(FileSelection(kPanel, kBox, "SETTINGS_XYZ"));
  Edit().SetFocus();
  Edit().SetSelection(0, 2);
  Ctrl('C', 3);
  Edit().SetSelection(-1, -1);
  Edit().RepositionCaret(4);
  Ctrl('V', 22);
  EXPECT_EQ(file->Data(), (std::vector<BYTE>{1, 2, 3, 4, 1, 2}));  // one paste, not two
  EXPECT_TRUE(Doc()->IsModified());
  Edit().SetSelection(0, 1);
  Ctrl('X', 24);
  EXPECT_EQ(file->Data(), (std::vector<BYTE>{2, 3, 4, 1, 2}));
  // A clear through the command is a change too.
  Edit().SetSelection(0, 1);
  Edit().SendMessage(WM_COMMAND, ID_EDIT_CLEAR, 0);
  EXPECT_EQ(file->Data(), (std::vector<BYTE>{3, 4, 1, 2}));
}

// The Edit menu's and the Main bar's Copy, Paste and Cut reach the hex
// editor that has the keyboard through the frame, as its own keys do.
TEST_F(HexViewTest, TheFramesEditCommandsActOnTheFocusedEditor) {
  CFFile* file = Add("SETTINGS_XYZ", {1, 2, 3, 4});
  Select(FileSelection(kPanel, kBox, "SETTINGS_XYZ"));
  Edit().SetFocus();
  auto command = [&](UINT id) { m_host->Frame()->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); };
  Edit().SetSelection(0, 2);
  command(ID_EDIT_COPY);
  Edit().SetSelection(-1, -1);
  Edit().RepositionCaret(4);
  command(ID_EDIT_PASTE);
  EXPECT_EQ(file->Data(), (std::vector<BYTE>{1, 2, 3, 4, 1, 2}));
  EXPECT_TRUE(Doc()->IsModified());
  Edit().SetSelection(0, 1);
  command(ID_EDIT_CUT);
  EXPECT_EQ(file->Data(), (std::vector<BYTE>{2, 3, 4, 1, 2}));
}

TEST_F(HexViewTest, AnEditPastTheMaximumIsRefusedAloud) {
  CFFile* file = Add("SETTINGS_XYZ", {1, 2, 3, 4});
  file->SetMaxLength(6);
  Select(FileSelection(kPanel, kBox, "SETTINGS_XYZ"));
  Edit().SetFocus();
  Edit().SetSelection(0, 4);
  Ctrl('C', 3);
  Edit().SetSelection(-1, -1);
  Edit().RepositionCaret(4);
  m_boxes.Answer({IDOK});
  Ctrl('V', 22);
  EXPECT_EQ(m_boxes.Count(), 1u);
  EXPECT_EQ(file->Data(), (std::vector<BYTE>{1, 2, 3, 4}));
  EXPECT_EQ(Edit().Model().Length(), 8);  // the control keeps what was typed
}

}  // namespace
