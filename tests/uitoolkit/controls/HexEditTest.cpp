// The hex editor as a window: messages, the clipboard, the context menu and its picture.
#include "uitoolkit/controls/HexEdit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/Menu.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemTables.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Wheel.h"
#include "tests/uitoolkit/MenuScript.h"
#include "tests/uitoolkit/ToolkitHost.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/WindowMap.h"
#include "uitoolkit/core/WndHook.h"
#include "uitoolkit/menus/CoolMenu.h"
#include "uitoolkit/menus/MenuWndHook.h"

namespace {

// Hosts the editor in a visible parent window and drives it with the messages the system would
// send. The helpers turn byte offsets into click points and carry raw blocks to and from the
// clipboard.
class HexEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASS wc;
    wc.lpfnWndProc = &DefWindowProc;
    wc.lpszClassName = "HexEditTestParent";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterClass(&wc);
    m_parent = CreateWindowEx(0, "HexEditTestParent", "Hex", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 520, 240,
                              nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(m_parent);
    m_edit = std::make_unique<CKTHexEdit>();
    ASSERT_TRUE(m_edit->Create("Edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, CRect(4, 4, 504, 204),
                               CWnd::FromHandle(m_parent), 100));
    // No mouse button is held when a test starts, whatever earlier tests left.
    PostMessage(m_parent, WM_MOUSEMOVE, 0, 0);
    // Handles what creating the windows left in the queue, together with the mouse move posted
    // above, before the test body starts.
    DrainToolkitMessages();
  }
  void TearDown() override {
    // The control goes while its parent still exists; the drain then handles what both left in the
    // queue, so the next test does not meet it.
    m_edit.reset();
    DestroyWindow(m_parent);
    DrainToolkitMessages();
  }
  void SetData(const std::vector<BYTE>& data, int limit = -1) {
    m_edit->SetData(data.data(), static_cast<int>(data.size()), limit);
  }
  // The buffer is sized from the control's own length first, so GetData has room for the whole
  // content.
  std::vector<BYTE> Data() const {
    std::vector<BYTE> out(static_cast<size_t>(m_edit->GetDataLength()));
    m_edit->GetData(out.data(), static_cast<int>(out.size()));
    return out;
  }
  void Type(const char* text) {
    // The cast to BYTE keeps a character above 0x7F from being sign-extended into a huge WPARAM.
    for (const char* p = text; *p; ++p) m_edit->SendMessage(WM_CHAR, static_cast<BYTE>(*p), 1);
  }
  void Click(POINT p) {
    m_edit->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    m_edit->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }
  // Gives a client point one pixel inside a byte's cell, using the model's present metrics and
  // scroll position. A byte in the hex column takes three character widths, two digits and a gap,
  // so the low digit of column 1 starts 3 * 1 + 1 = 4 widths after HexX. Areas other than kChars
  // and kLow give the high digit. An offset above the top row yields a negative y.
  POINT Cell(int offset, int area) const {
    const HexEditModel& m = m_edit->Model();
    const int row = offset / m.BytesPerRow() - m.TopRow();
    const int column = offset % m.BytesPerRow();
    const int x = area == HexEditModel::kChars ? m.CharsX() + column * m.CharWidth()
                                                : m.HexX() + (3 * column + (area == HexEditModel::kLow)) * m.CharWidth();
    return POINT{x + 1, row * m.LineHeight() + 1};
  }
  // Returns a copy of the whole block in the given format, so text comes with its terminating
  // zero. The result is empty when the clipboard does not open or holds nothing in that format.
  static std::vector<BYTE> Clipboard(UINT format) {
    std::vector<BYTE> out;
    if (!OpenClipboard(nullptr)) return out;
    auto block = static_cast<HGLOBAL>(GetClipboardData(format));
    if (block) {
      const auto* p = static_cast<const BYTE*>(GlobalLock(block));
      out.assign(p, p + GlobalSize(block));
      GlobalUnlock(block);
    }
    CloseClipboard();
    return out;
  }
  // Replaces the clipboard's content with a single format. A failed assertion returns from this
  // helper alone; the test that called it runs on.
  static void PutClipboard(UINT format, const void* data, size_t size) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(block), data, size);
    GlobalUnlock(block);
    // From here on the clipboard owns the block, so it is not freed in this function.
    SetClipboardData(format, block);
    CloseClipboard();
  }

  HWND m_parent = nullptr;
  std::unique_ptr<CKTHexEdit> m_edit;
};

TEST_F(HexEditTest, KeysAndClicksEditTheBytes) {
  SetData({1, 2, 3});
  m_edit->SetFocus();
  Click(Cell(3, HexEditModel::kHigh));  // beyond the data: the end
  EXPECT_EQ(m_edit->Model().Caret(), 3);
  Type("41");
  EXPECT_EQ(Data(), (std::vector<BYTE>{1, 2, 3, 0x41}));
  // Typing on the low digit leaves the high one: 0x02 keeps its 0 and becomes 0x0B.
  Click(Cell(1, HexEditModel::kLow));
  Type("B");
  EXPECT_EQ(Data(), (std::vector<BYTE>{1, 0x0B, 3, 0x41}));
  Click(Cell(0, HexEditModel::kChars));
  Type("Hi");
  EXPECT_EQ(Data(), (std::vector<BYTE>{'H', 'i', 3, 0x41}));
  // After "Hi" the caret stands at offset 2, so Insert puts a zero byte there. The caret stays in
  // place, and the two Deletes take out that zero and then the 3 behind it.
  m_edit->SendMessage(WM_KEYDOWN, VK_INSERT, 0);
  EXPECT_EQ(Data(), (std::vector<BYTE>{'H', 'i', 0, 3, 0x41}));
  m_edit->SendMessage(WM_KEYDOWN, VK_DELETE, 0);
  m_edit->SendMessage(WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(Data(), (std::vector<BYTE>{'H', 'i', 0x41}));
  // With this answer a dialog leaves keys such as Tab and the arrows to the control instead of
  // using them for navigation.
  EXPECT_EQ(m_edit->SendMessage(WM_GETDLGCODE), DLGC_WANTALLKEYS);
}

// SendMessage delivers keys and commands even to a disabled window, so it is the control that has
// to refuse them. Select All followed by Clear would empty the data if both were carried out.
TEST_F(HexEditTest, ADisabledEditorTakesNoTyping) {
  SetData({1, 2});
  m_edit->EnableWindow(FALSE);
  Type("ff");
  m_edit->SendMessage(WM_COMMAND, ID_EDIT_SELECT_ALL);
  m_edit->SendMessage(WM_COMMAND, ID_EDIT_CLEAR);
  EXPECT_EQ(Data(), (std::vector<BYTE>{1, 2}));
}

TEST_F(HexEditTest, CopyGivesRawBytesAndTextOfTheCaretsColumn) {
  SetData({0x00, 0x41, 0x7F});
  m_edit->SetSelection(0, 3);
  m_edit->SendMessage(WM_COMMAND, ID_EDIT_COPY);
  const UINT binary = RegisterClipboardFormat("BinaryData");
  EXPECT_EQ(Clipboard(binary), (std::vector<BYTE>{0x00, 0x41, 0x7F}));
  const std::vector<BYTE> text = Clipboard(CF_TEXT);
  // Three bytes give nine characters, since the last one has its space too, and the terminating
  // zero makes ten.
  ASSERT_EQ(text.size(), 10U);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.data())), "00 41 7F ");
  m_edit->SetFocus();
  // The click moves the caret to the character column, and the text copied next follows it: one
  // character per byte, with a dot for 0x00 and 0x7F, plus the terminating zero.
  Click(Cell(0, HexEditModel::kChars));
  m_edit->SetSelection(0, 3);
  m_edit->SendMessage(WM_COMMAND, ID_EDIT_COPY);
  const std::vector<BYTE> chars = Clipboard(CF_TEXT);
  ASSERT_EQ(chars.size(), 4U);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(chars.data())), ".A.");
  // Cut takes the bytes out after copying them.
  m_edit->SetSelection(1, 2);
  m_edit->SendMessage(WM_COMMAND, ID_EDIT_CUT);
  EXPECT_EQ(Data(), (std::vector<BYTE>{0x00, 0x7F}));
  EXPECT_EQ(Clipboard(binary), (std::vector<BYTE>{0x41}));
}

TEST_F(HexEditTest, PasteTakesBinaryWholeAndTextUpToItsEnd) {
  SetData({1, 2});
  // Six bytes go in, counting the literal's own final zero. The paste stops at the first zero, so
  // just 'A' and 'B' are inserted at the caret, which is still at offset 0.
  PutClipboard(CF_TEXT, "AB\0zz", 6);  // the block is longer than the text
  m_edit->SendMessage(WM_COMMAND, ID_EDIT_PASTE);
  EXPECT_EQ(Data(), (std::vector<BYTE>{'A', 'B', 1, 2}));
  const BYTE raw[] = {0, 0, 9};
  // In the binary format zeros are data: all three bytes arrive and replace the two selected ones.
  PutClipboard(RegisterClipboardFormat("BinaryData"), raw, sizeof raw);
  m_edit->SetSelection(0, 2);
  m_edit->SendMessage(WM_COMMAND, ID_EDIT_PASTE);
  EXPECT_EQ(Data(), (std::vector<BYTE>{0, 0, 9, 1, 2}));
  EXPECT_FALSE(m_edit->Model().HasSelection());
}

TEST_F(HexEditTest, TheContextMenuGreysWhatCannotBeDone) {
  SetData({1, 2, 3});
  PutClipboard(CF_TEXT, "x", 2);
  struct Item {
    UINT id;
    bool greyedWithout;
    bool greyedWith;
  };
  const Item items[] = {{ID_EDIT_UNDO, true, true},   {ID_EDIT_CUT, true, false},   {ID_EDIT_COPY, true, false},
                        {ID_EDIT_PASTE, false, false}, {ID_EDIT_CLEAR, true, false}, {ID_EDIT_SELECT_ALL, false, false}};
  for (int withSelection = 0; withSelection < 2; ++withSelection) {
    // The pair -1, -1 leaves nothing selected; 0, 2 selects the first two bytes.
    m_edit->SetSelection(withSelection ? 0 : -1, withSelection ? 2 : -1);
    HMENU menu = m_edit->MakeContextMenu();
    // Six commands and two separators.
    EXPECT_EQ(GetMenuItemCount(menu), 8);
    for (const Item& item : items) {
      const bool greyed = (GetMenuState(menu, item.id, MF_BYCOMMAND) & MF_GRAYED) != 0;
      EXPECT_EQ(greyed, withSelection ? item.greyedWith : item.greyedWithout) << item.id;
    }
    DestroyMenu(menu);
  }
  // The selection from the last round is still there, so Paste turns grey because of the empty
  // clipboard alone.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  HMENU menu = m_edit->MakeContextMenu();
  EXPECT_TRUE(GetMenuState(menu, ID_EDIT_PASTE, MF_BYCOMMAND) & MF_GRAYED);
  DestroyMenu(menu);
}

TEST_F(HexEditTest, TheContextMenuIsACoolMenuWithTheEditImagesAndItsChoiceRunsOnTheControl) {
  InstallMenuWindowHooks();
  SetData({1, 2, 3, 4, 5});
  m_edit->SetSelection(1, 3);
  ContextMenuScript script;
  // The script types the mnemonic inside the menu's own loop, which picks Delete without a mouse.
  script.m_chars = {'d'};  // "&Delete"
  script.HookWindow(m_edit.get());
  // From the keyboard: the menu opens at the control's corner.
  m_edit->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_edit->m_hWnd), MAKELPARAM(-1, -1));
  DrainToolkitMessages();  // the chosen command reaches the control
  // The cool menu went with the call: the script's hook is the newest again.
  EXPECT_EQ(KTWindowMap().Lookup(m_edit->m_hWnd), &script);
  // The script is a local that is destroyed before the control, so its hook comes off here.
  script.HookWindow(static_cast<HWND>(nullptr));
  EXPECT_EQ(script.m_loops, 1);
  EXPECT_TRUE(script.m_coolMenuKnown) << "a cool menu drew the popup";
  const std::vector<UINT> ids{ID_EDIT_UNDO, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_CLEAR, 0,
                              ID_EDIT_SELECT_ALL};
  EXPECT_EQ(script.m_ids, ids);
  ASSERT_EQ(script.m_types.size(), ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_TRUE(script.m_types[i] & MFT_OWNERDRAW) << i;
    // The five edit commands have images; "Select All" and the separators none.
    const bool imaged = ids[i] != 0 && ids[i] != ID_EDIT_SELECT_ALL;
    EXPECT_EQ(script.m_images[i] >= 0, imaged) << i;
  }
  // The selection 1 to 3 excludes its end: offsets 1 and 2, the values 2 and 3, are gone.
  EXPECT_EQ(Data(), (std::vector<BYTE>{1, 4, 5}));
}

TEST_F(HexEditTest, ALargeBufferScrollsByRowsAndPaintsTheSelection) {
  std::vector<BYTE> data(128 * 1024);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(i);
  SetData(data);
  m_edit->SetFocus();
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  GetScrollInfo(m_edit->m_hWnd, SB_VERT, &si);
  // 131072 bytes at 8 per row fill rows 0 to 16383; row 16384 is the end row, where the caret can
  // stand after the last byte.
  EXPECT_EQ(si.nMax, 128 * 1024 / 8);
  EXPECT_EQ(static_cast<int>(si.nPage), m_edit->Model().ScreenRows());
  m_edit->SendMessage(WM_VSCROLL, SB_PAGEDOWN);
  // Top is a byte offset, not a row number, hence the factor of 8.
  EXPECT_EQ(m_edit->Model().Top(), m_edit->Model().ScreenRows() * 8);
  // A notch of the wheel away from the user goes back up the desktop's lines.
  const int lines = static_cast<int>(GetWheelScrollLines());
  // Moves down as many rows as one wheel notch covers, so the notch back must land exactly where
  // the page down ended.
  for (int i = 0; i < lines; ++i) m_edit->SendMessage(WM_VSCROLL, SB_LINEDOWN);
  m_edit->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA));
  EXPECT_EQ(m_edit->Model().Top(), m_edit->Model().ScreenRows() * 8);
  // Parts of a notch scroll once they make a line.
  m_edit->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA / (2 * lines))));
  EXPECT_EQ(m_edit->Model().Top(), m_edit->Model().ScreenRows() * 8);
  m_edit->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA / (2 * lines))));
  EXPECT_EQ(m_edit->Model().Top(), m_edit->Model().ScreenRows() * 8 + 8);
  m_edit->SendMessage(WM_VSCROLL, SB_LINEUP);
  m_edit->SendMessage(WM_VSCROLL, SB_BOTTOM);
  EXPECT_EQ(m_edit->Model().Top(), m_edit->Model().MaxTop());
  m_edit->SendMessage(WM_VSCROLL, SB_PAGEDOWN);
  EXPECT_LE(m_edit->Model().Caret(), m_edit->Model().Length());
  // Back at the top, the second row on screen holds offsets 8 to 15, as the pixel checks below
  // expect.
  m_edit->SendMessage(WM_VSCROLL, SB_TOP);
  m_edit->SetSelection(9, 20);
  // Paints at once, so the pixels read below show the new selection.
  RedrawWindow(m_edit->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME);
  DrainToolkitMessages();
  // Row 1, byte 2 (offset 10) is selected: its cell wears the selection colour.
  HDC dc = GetDC(m_edit->m_hWnd);
  const HexEditModel& m = m_edit->Model();
  const int y = m.LineHeight() + m.LineHeight() / 2;
  // Two character widths into the cell is the gap behind the digits, where no glyph covers the
  // background. Offset 10 lies inside the selection 9 to 20; offset 8, sampled on the next line,
  // lies just before it.
  EXPECT_EQ(GetPixel(dc, m.HexX() + 3 * 2 * m.CharWidth() + 2 * m.CharWidth(), y), ktAfxData->m_clrHighlight);
  EXPECT_EQ(GetPixel(dc, m.HexX() + 3 * 0 * m.CharWidth() + 2 * m.CharWidth(), y), ktAfxData->m_clrWindow);
  ReleaseDC(m_edit->m_hWnd, dc);
}

}  // namespace
