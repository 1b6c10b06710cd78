// The hex dump's rows and size, and the hex editor child: what it holds for
// each selection, and every change of its bytes written into the project's
// file at once, the project marked modified and the caret left in place.
#include <gtest/gtest.h>

#include "mainwindow/ContentPage.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/window/Clipboard.h"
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
