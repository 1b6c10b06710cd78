/*
 * Tests the shortcut table and the property sheet that edits it, against a frame window with its
 * own menu, accelerator and string resources. The table builds a command catalogue from the menu,
 * starts with the accelerators of the resource or the stored ones, and installs them for the
 * frame; simulated key presses then show which command runs. Changes reach the keyboard after a
 * rebuild and the profile when the table is destroyed, so tests that should leave nothing behind
 * turn saving off at their end. The sheet tests queue steps that operate the open dialog, and then
 * look at what OK or Cancel left in the table.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ControlsTestSupport.h"
#include "platform/controls/Accelerator.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Menu.h"
#include "platform/framework/FrameWnd.h"
#include "platform/resources/Resources.h"
#include "platform/window/WindowHost.h"
#include "tests/support/ProfileFixture.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/uitoolkit/ToolkitHost.h"
#include "uitoolkit/controls/AccelPropertySheet.h"
#include "uitoolkit/controls/ControlResources.h"
#include "uitoolkit/controls/ShortcutTable.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/ProfileStore.h"

namespace {

constexpr UINT kMenu = 9401, kAccel = 9402;
constexpr UINT kOpen = 40001, kSave = 40002, kExit = 40003, kCut = 40004, kPaste = 40005, kZoomIn = 40006,
               kZoomOut = 40007, kHidden = 40008, kExtra = 40009, kZoom = 40010;

// The texts contain access keys, a built-in key text, dots and a nested popup on purpose, so that
// the catalogue has something to strip or to join.
void AddFrameResources() {
  MenuTemplate menu;
  menu.items = {
      MenuPopup("&File", {MenuCommand(kOpen, "&Open...\tCtrl+O"), MenuCommand(kSave, "&Save"), MenuSeparator(),
                          MenuCommand(kExit, "E&xit")}),
      MenuPopup("&Edit", {MenuCommand(kCut, "Cu&t"), MenuCommand(kPaste, "&Paste"), MenuCommand(kHidden, "Hidden")}),
      MenuPopup("&View", {MenuPopup("&Zoom", {MenuCommand(kZoomIn, "Zoom &In"), MenuCommand(kZoomOut, "Zoom &Out")}),
                          MenuCommand(kZoom, "Zoom")}),
  };
  AddMenuResource(MAKEINTRESOURCE(kMenu), menu);
  ACCEL open{FVIRTKEY | FCONTROL, 'O', static_cast<WORD>(kOpen)};
  // A second key for Open. Its place after Ctrl+O matters: texts list the shortcuts in table
  // order, and menus show the first one.
  ACCEL f2{FVIRTKEY | FALT, (VK_F1 + 1), static_cast<WORD>(kOpen)};
  ACCEL save{FVIRTKEY | FCONTROL, 'S', static_cast<WORD>(kSave)};
  AddAcceleratorResource(MAKEINTRESOURCE(kAccel), {open, f2, save});
  // The three strings cover a description followed by a tip, one containing a tab, and one with
  // neither. The sheet shows a description up to the first line break or tab.
  AddStringResources({{kOpen, "Opens a file\nOpen"}, {kSave, "Saves the file\tnow"}, {kCut, "Cuts"}});
}

// Owns a real but unshown frame and supplies the helpers for building a table, reading its stored
// value and pressing keys. ShortcutSheetTest builds on it.
class ShortcutTableTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    KTGlobalData();
    AddFrameResources();
    ASSERT_TRUE(m_frame.CreateEx(0, AfxWndClassName(), "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr));
  }
  void TearDown() override {
    // Destroyed before the messages are drained, so that whatever the frame's end leaves in the
    // queue is gone before the next test.
    if (m_frame.m_hWnd) m_frame.DestroyWindow();
    DrainToolkitMessages();
    ProfileTest::TearDown();
  }
  // The extras, substitutes and exclusions are registered before Initialize, which builds the
  // catalogue from the menu. A table made this way saves its changes when it is destroyed, unless
  // the test turns that off.
  std::unique_ptr<CKTShortcutTable> MakeTable() {
    auto table = std::make_unique<CKTShortcutTable>();
    table->AddExtraCommand("edit", kExtra, "Extra Command");
    // Wherever the menu has kZoom, the catalogue lists kZoomIn under the name "Bigger". As the
    // menu also has kZoomIn itself, that command appears twice.
    table->AddCommandSubstitute(kZoom, kZoomIn, "Bigger");
    table->ExcludeCommand(kHidden);
    EXPECT_TRUE(table->Initialize(&m_frame, kMenu, static_cast<WORD>(kAccel), "Keyboard", "Main"));
    return table;
  }
  // The last part of the value's name is the one given to Initialize. A missing value comes back
  // as an empty vector, which the tests read as nothing stored.
  std::vector<BYTE> Stored() {
    CKTProfileStore store(HKEY_CURRENT_USER);
    BYTE* data = nullptr;
    UINT bytes = 0;
    if (!store.GetProfileBinary("Settings", "kbdAccel_Main", &data, &bytes)) return {};
    // The store hands over an array that the caller has to free; the smart pointer does so after
    // the bytes have been copied.
    std::unique_ptr<BYTE[]> owned(data);
    return std::vector<BYTE>(data, data + bytes);
  }
  // Presses a key (with Ctrl or Alt held) as a user does; the frame's loop runs its accelerators.
  bool Press(WORD key, bool ctrl = false, bool alt = false) {
    m_frame.m_commands.clear();
    const POINT at{10, 10};
    HWND h = m_frame.m_hWnd;
    // Bit 29 tells that Alt is held. Windows delivers such keys as system key messages, hence the
    // second pair of message types below.
    const LPARAM altBit = alt ? (1 << 29) : 0;
    const UINT down = alt ? WM_SYSKEYDOWN : WM_KEYDOWN, up = alt ? WM_SYSKEYUP : WM_KEYUP;
    // Modifiers go down before the key and come up after it, since a shortcut is recognised at the
    // moment the key goes down.
    if (ctrl) PostInputMessage(h, WM_KEYDOWN, VK_CONTROL, 0, at);
    if (alt) PostInputMessage(h, WM_SYSKEYDOWN, VK_MENU, altBit, at);
    PostInputMessage(h, down, key, altBit, at);
    // Bits 30 and 31 mark a key that was down before and is now being released.
    PostInputMessage(h, up, key, altBit | (1 << 30) | (1U << 31), at);
    if (alt) PostInputMessage(h, WM_KEYUP, VK_MENU, (1 << 30) | (1U << 31), at);
    if (ctrl) PostInputMessage(h, WM_KEYUP, VK_CONTROL, (1 << 30) | (1U << 31), at);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      // A quit message left in the queue must not end the loop before the keys have been handled.
      if (m.message == WM_QUIT) continue;
      // The accelerators run inside this call. Keys it consumes are not dispatched, so they do not
      // reach the window as ordinary input.
      if (!CWnd::WalkPreTranslateTree(h, &m)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
      }
    }
    return !m_frame.m_commands.empty();
  }
  class Frame : public CFrameWnd {
   public:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
      // Records the id before the base class handles it, so the list also holds commands for which
      // the frame has no handler.
      m_commands.push_back(LOWORD(wParam));
      return CFrameWnd::OnCommand(wParam, lParam);
    }
    void PostNcDestroy() override {}  // the test owns the object
    std::vector<UINT> m_commands;
  };
  Frame m_frame;
};

TEST_F(ShortcutTableTest, ShortcutsAreFormattedWithTheirModifiersInTableOrder) {
  CKTShortcutTable table;
  // This table was not initialised; without this call its destruction could write to the profile.
  table.SetSaveOnDestroy(FALSE);
  // Covers the order of modifiers, Shift before Ctrl, and two edge cases: a key without a name
  // leaves just "Ctrl+", while key 0 gives no text at all, even with a modifier.
  const struct {
    BYTE flags;
    WORD key;
    const char* text;
  } cases[] = {
      {FVIRTKEY | FCONTROL | FSHIFT, (VK_F1 + 4), "Shift+Ctrl+F5"},
      {FVIRTKEY | FCONTROL, 0xBA, "Ctrl+"},
      {FVIRTKEY | FALT, 'X', "Alt+X"},
      {FVIRTKEY, '7', "7"},
      {FVIRTKEY, VK_NEXT, "NEXT"},
      {FVIRTKEY, 0x6B, "ADD"},
      {FVIRTKEY, 0x69, "NUMPAD9"},
      {FVIRTKEY, 0xFE, "OEM_CLEAR"},
      {FVIRTKEY | FCONTROL, 0, ""},
  };
  for (const auto& c : cases) {
    CString text;
    table.FormatShortcut(ACCEL{c.flags, c.key, 1}, text);
    EXPECT_STREQ(text.GetString(), c.text);
  }
  EXPECT_TRUE(CKTShortcutTable::GetKeyName(0xBA).IsEmpty());
  EXPECT_STREQ(CKTShortcutTable::GetKeyName(0x2E).GetString(), "DELETE");
}

// Walks the whole catalogue and compares ids, names and order, then checks the category lookups,
// which use the first part of a command's path.
TEST_F(ShortcutTableTest, TheCatalogueFollowsTheMenuWithPathsCategoriesExtrasAndSubstitutes) {
  auto table = MakeTable();
  std::vector<std::pair<UINT, std::string>> commands;
  // The position is a cursor that starts at 0 and is advanced by GetNextCommand until that returns
  // FALSE.
  int pos = 0;
  UINT id = 0;
  CString name;
  while (table->GetNextCommand(&pos, &id, name)) commands.emplace_back(id, name.GetString());
  // "&Open...\tCtrl+O" loses its access mark and key text but keeps the dots. The extra command is
  // listed after the menu's own entries in Edit, and the hidden one is missing.
  const std::vector<std::pair<UINT, std::string>> expected = {
      {kOpen, "File\\Open..."},   {kSave, "File\\Save"},           {kExit, "File\\Exit"},
      {kCut, "Edit\\Cut"},        {kPaste, "Edit\\Paste"},         {kExtra, "Edit\\Extra Command"},
      {kZoomIn, "View\\Zoom\\Zoom In"}, {kZoomOut, "View\\Zoom\\Zoom Out"}, {kZoomIn, "View\\Bigger"},
  };
  EXPECT_EQ(commands, expected);
  EXPECT_EQ(table->GetCategories(), (std::vector<CString>{"File", "Edit", "View"}));
  CString category;
  EXPECT_TRUE(table->GetCommandCategory(kZoomOut, category));
  EXPECT_STREQ(category.GetString(), "View");
  EXPECT_TRUE(table->IsCommandInCategory(kExtra, "Edit"));
  // The extra command was registered under "edit" and joined the menu's "Edit" category, so
  // registering ignores case, whereas this lookup does not.
  EXPECT_FALSE(table->IsCommandInCategory(kExtra, "edit"));
  EXPECT_FALSE(table->GetCommandCategory(kHidden, category));
  EXPECT_TRUE(table->ShowsInMenus());
  table->SetSaveOnDestroy(FALSE);
}

TEST_F(ShortcutTableTest, TheResourceTableIsInstalledAndTheKeysRunTheirCommands) {
  auto table = MakeTable();
  EXPECT_TRUE(table->IsResourceDefault());
  EXPECT_EQ(table->GetEntryCount(), 3);
  CString text;
  table->GetShortcutText(kOpen, text);
  EXPECT_STREQ(text.GetString(), "Ctrl+O, Alt+F2");
  table->GetShortcutText(kExit, text);
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_TRUE(Press('O', true));
  EXPECT_EQ(m_frame.m_commands.front(), kOpen);
  EXPECT_FALSE(Press('Q', true));
  // A new shortcut works once the table is rebuilt, as the sheet's OK does.
  EXPECT_TRUE(table->AddShortcut(kExit, FVIRTKEY | FCONTROL, 'Q'));
  EXPECT_FALSE(table->IsResourceDefault());
  EXPECT_TRUE(table->IsModified());
  EXPECT_TRUE(table->RebuildAcceleratorTable());
  EXPECT_TRUE(Press('Q', true));
  EXPECT_EQ(m_frame.m_commands.front(), kExit);
  // With every shortcut removed no key runs a command.
  for (BYTE f : {static_cast<BYTE>(FVIRTKEY | FCONTROL), static_cast<BYTE>(FVIRTKEY | FALT)})
    for (WORD k : {static_cast<WORD>('O'), static_cast<WORD>((VK_F1 + 1)), static_cast<WORD>('S'), static_cast<WORD>('Q')})
      table->RemoveShortcut(f, k);
  // The loops try eight combinations, of which four exist: Ctrl+O, Ctrl+S, Ctrl+Q and Alt+F2.
  // Removing one that does not exist merely returns FALSE.
  EXPECT_EQ(table->GetEntryCount(), 0);
  EXPECT_TRUE(table->RebuildAcceleratorTable());
  EXPECT_FALSE(Press('Q', true));
  // The table is empty at this point; saving it would store that empty set in the profile.
  table->SetSaveOnDestroy(FALSE);
}

TEST_F(ShortcutTableTest, FindingAndRemovingIgnoreTheVirtualAndNoInvertBits) {
  auto table = MakeTable();
  UINT id = 0;
  // The entry also carries FVIRTKEY, which this call leaves out. Shift, Ctrl and Alt do count, as
  // the query with Shift added shows below.
  EXPECT_TRUE(table->FindCommandForKey(FCONTROL, 'O', &id));
  EXPECT_EQ(id, kOpen);
  EXPECT_TRUE(table->FindCommandForKey(FVIRTKEY | FNOINVERT | FCONTROL, 'O', &id));
  EXPECT_FALSE(table->FindCommandForKey(FVIRTKEY | FCONTROL | FSHIFT, 'O', &id));
  EXPECT_TRUE(table->RemoveShortcut(FNOINVERT | FCONTROL, 'O'));
  EXPECT_FALSE(table->RemoveShortcut(FCONTROL, 'O'));
  // The others keep their order.
  ASSERT_EQ(table->GetEntryCount(), 2);
  EXPECT_EQ(table->GetEntries()[0].key, (VK_F1 + 1));
  EXPECT_EQ(table->GetEntries()[1].key, 'S');
  int pos = 0;
  CString text;
  BYTE flags = 0;
  WORD key = 0;
  EXPECT_TRUE(table->FindNextShortcut(&pos, kOpen, text, &flags, &key));
  EXPECT_STREQ(text.GetString(), "Alt+F2");
  EXPECT_EQ(key, (VK_F1 + 1));
  // The cursor already stands behind Alt+F2, the one key Open has left, so the search ends here.
  EXPECT_FALSE(table->FindNextShortcut(&pos, kOpen, text, &flags, &key));
  table->SetSaveOnDestroy(FALSE);
}

// The inner blocks matter: a table writes its changes when it is destroyed, so each closing brace
// stands for the end of one run of the program.
TEST_F(ShortcutTableTest, EditsSurviveARestartAndAResetRemovesTheStoredValue) {
  {
    auto table = MakeTable();
    table->AddShortcut(kCut, FVIRTKEY | FNOINVERT | FCONTROL | FSHIFT, 'X');
  }  // saved when the frame's table goes
  const std::vector<BYTE> stored = Stored();
  // Three entries from the resource and one added, at six bytes each.
  ASSERT_EQ(stored.size(), 24U);
  const std::vector<BYTE> last(stored.end() - 6, stored.end());
  // The flags are 1 for a virtual key, 2 for no inversion, 4 for Shift and 8 for Ctrl, together
  // 0x0F. A padding byte, the key and the command follow, the last two as words with the low byte
  // first.
  EXPECT_EQ(last, (std::vector<BYTE>{0x0F, 0, 'X', 0, static_cast<BYTE>(kCut & 0xFF), static_cast<BYTE>(kCut >> 8)}));
  {
    auto table = MakeTable();
    EXPECT_EQ(table->GetEntryCount(), 4);
    EXPECT_FALSE(table->IsResourceDefault());
    EXPECT_FALSE(Press('X', true));  // Shift is not held: Ctrl+X alone is no shortcut
    CString text;
    table->GetShortcutText(kCut, text);
    EXPECT_STREQ(text.GetString(), "Shift+Ctrl+X");
    EXPECT_TRUE(table->ResetToResource());
    EXPECT_EQ(table->GetEntryCount(), 3);
  }
  EXPECT_TRUE(Stored().empty());
  // Unchanged tables write nothing.
  {
    auto table = MakeTable();
    EXPECT_TRUE(table->IsResourceDefault());
  }
  EXPECT_TRUE(Stored().empty());
}

TEST_F(ShortcutTableTest, MenusShowTheFirstShortcutAfterATab) {
  auto table = MakeTable();
  // A separate copy of the menu, so the changed texts do not touch the resource or other menus
  // loaded from it.
  HMENU menu = LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(kMenu));
  HMENU file = GetSubMenu(menu, 0);
  table->RemoveShortcut(FCONTROL, 'S');
  table->UpdateMenuShortcutTexts(file);
  char text[64];
  GetMenuString(file, kOpen, text, 64, MF_BYCOMMAND);
  // Open has two keys at this point, and the menu shows just the first of them.
  EXPECT_STREQ(text, "&Open...\tCtrl+O");
  GetMenuString(file, kSave, text, 64, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&Save");
  table->AddShortcut(kSave, FVIRTKEY | FALT, 'S');
  table->RemoveShortcut(FCONTROL, 'O');
  // Both of Open's keys have to go; with Alt+F2 still there, the menu would show that one instead
  // of losing its key text.
  table->RemoveShortcut(FALT, (VK_F1 + 1));
  table->UpdateMenuShortcutTexts(file);
  GetMenuString(file, kSave, text, 64, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&Save\tAlt+S");
  GetMenuString(file, kOpen, text, 64, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&Open...");  // the old key text goes with the shortcut
  DestroyMenu(menu);
  table->SetSaveOnDestroy(FALSE);
}

TEST_F(ShortcutTableTest, EntriesPackToSixBytesEach) {
  const std::vector<ACCEL> entries = {{FVIRTKEY | FCONTROL, 'O', 0x9C41}, {FVIRTKEY, (VK_F1 + 4), 7}};
  const std::vector<BYTE> bytes = CKTShortcutTable::PackEntries(entries);
  // The flags 1 and 8 make 0x09, and 0x9C41 is stored as 0x41, 0x9C. In the second entry F5 is
  // 0x74, four past F1 at 0x70.
  EXPECT_EQ(bytes, (std::vector<BYTE>{0x09, 0, 'O', 0, 0x41, 0x9C, 0x01, 0, 0x74, 0, 7, 0}));
  const std::vector<ACCEL> back = CKTShortcutTable::UnpackEntries(bytes.data(), static_cast<UINT>(bytes.size()));
  ASSERT_EQ(back.size(), 2U);
  EXPECT_EQ(back[0].cmd, 0x9C41);
  EXPECT_EQ(back[1].key, (VK_F1 + 4));
  // A torn last entry is left out.
  EXPECT_EQ(CKTShortcutTable::UnpackEntries(bytes.data(), 11).size(), 1U);
}

// ---- The sheet ------------------------------------------------------------------------

class ShortcutSheetTest : public ShortcutTableTest {
 protected:
  // Hands the message to the translation walk, starting at the sheet, which is the parent of the
  // edit's page. Nothing is dispatched, so an effect on the edit comes from its message
  // translation alone.
  static void Key(HWND edit, UINT message, WPARAM vk, bool alt = false) {
    MSG msg{};
    msg.hwnd = edit;
    msg.message = message;
    msg.wParam = vk;
    msg.lParam = alt ? (1 << 29) : 0;
    CWnd::WalkPreTranslateTree(::GetParent(::GetParent(edit)), &msg);
  }
  static CString Text(HWND dialog, int id) {
    char buffer[256] = {};
    GetWindowText(::GetDlgItem(dialog, id), buffer, 256);
    return buffer;
  }
  static std::vector<std::string> ListBoxItems(HWND list) {
    std::vector<std::string> items;
    const int n = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char buffer[256] = {};
      ::SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
      items.emplace_back(buffer);
    }
    return items;
  }
  // Setting the selection by message does not notify the parent, so the notification is sent by
  // hand; without it the page would not refill its command list.
  static void ChooseCategory(HWND page, int index) {
    HWND combo = ::GetDlgItem(page, IDC_KT_CATEGORY);
    ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessage(page, WM_COMMAND, MAKEWPARAM(IDC_KT_CATEGORY, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  }
  // Needs the name exactly as the list shows it, which under "[All Commands]" is the path without
  // backslashes. An unknown name fails the test instead of leaving the old selection in place
  // unnoticed.
  static void ChooseCommand(HWND page, const char* name) {
    HWND list = ::GetDlgItem(page, IDC_KT_COMMANDS);
    const auto items = ListBoxItems(list);
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] == name) {
        ::SendMessage(list, LB_SETCURSEL, i, 0);
        ::SendMessage(page, WM_COMMAND, MAKEWPARAM(IDC_KT_COMMANDS, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        return;
      }
    ADD_FAILURE() << "no command " << name;
  }
};

TEST_F(ShortcutSheetTest, TheKeyEditCapturesCombinationsAndStartsOverOnTheNextKey) {
  CKTShortcutKeyEdit edit;
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxWndClassName(), "P", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
  HWND h = CreateWindowEx(0, WC_EDIT, "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, parent.m_hWnd, nullptr, nullptr, nullptr);
  ASSERT_TRUE(edit.SubclassWindow(h));
  // Calls the edit's translation directly and returns whether it took the message.
  auto send = [&](UINT message, WPARAM vk, bool alt = false) {
    MSG msg{};
    msg.hwnd = h;
    msg.message = message;
    msg.wParam = vk;
    msg.lParam = alt ? (1 << 29) : 0;
    return edit.PreTranslateMessage(&msg);
  };
  EXPECT_TRUE(send(WM_KEYDOWN, VK_CONTROL));
  EXPECT_STREQ(edit.GetWindowText().GetString(), "Ctrl+");
  // Modifiers alone make no shortcut. The outputs may be null when only the answer matters.
  EXPECT_FALSE(edit.GetShortcutKey(nullptr, nullptr, nullptr, nullptr));
  send(WM_KEYDOWN, VK_SHIFT);
  send(WM_KEYDOWN, 'S');
  // The edit puts Ctrl before Shift, unlike the table, which formats the same keys as
  // "Shift+Ctrl+S".
  EXPECT_STREQ(edit.GetWindowText().GetString(), "Ctrl+Shift+S");
  WORD key = 0;
  BOOL ctrl = FALSE, alt = FALSE, shift = FALSE;
  EXPECT_TRUE(edit.GetShortcutKey(&key, &ctrl, &alt, &shift));
  EXPECT_EQ(key, 'S');
  EXPECT_TRUE(ctrl && shift && !alt);
  // Releasing keeps the combination; the next key without Alt starts over.
  send(WM_KEYUP, 'S');
  send(WM_KEYUP, VK_SHIFT);
  send(WM_KEYUP, VK_CONTROL);
  EXPECT_STREQ(edit.GetWindowText().GetString(), "Ctrl+Shift+S");
  send(WM_KEYDOWN, 'T');
  EXPECT_STREQ(edit.GetWindowText().GetString(), "T");
  // Alt combinations arrive as system keys with the Alt bit.
  send(WM_SYSKEYDOWN, VK_MENU, true);
  send(WM_SYSKEYDOWN, (VK_F1 + 3), true);
  EXPECT_STREQ(edit.GetWindowText().GetString(), "T");  // complete, and Alt held: nothing new starts
  // Alt pressed without the Alt bit counts as a new start, so the completed "T" is dropped and the
  // F4 that follows is combined with Alt.
  send(WM_KEYDOWN, VK_MENU);
  send(WM_SYSKEYDOWN, (VK_F1 + 3), true);
  EXPECT_STREQ(edit.GetWindowText().GetString(), "Alt+F4");
  // Other messages are the edit's.
  MSG other{};
  other.hwnd = h;
  other.message = WM_CHAR;
  EXPECT_FALSE(edit.PreTranslateMessage(&other));
  edit.ResetShortcutKey();
  EXPECT_TRUE(edit.GetWindowText().IsEmpty());
  parent.DestroyWindow();
}

// The first step works on the list page and switches over, the second assigns and removes keys on
// the other page and cancels. The table is then expected to be as it was before.
TEST_F(ShortcutSheetTest, AssigningMovesATakenKeyAfterAskingAndCancelDropsEverything) {
  auto table = MakeTable();
  ScriptedMessageBox boxes;
  ModalSteps steps;
  steps.Then([&](CWnd* s) {
    auto* sheet = static_cast<CKTAccelPropertySheet*>(s);
    EXPECT_STREQ(s->GetWindowText().GetString(), "Manage Keyboard Shortcuts");
    CKTAccelPropertyPage1& page1 = sheet->GetPage1();
    EXPECT_STREQ(Text(page1.m_hWnd, IDC_KT_HEADING).GetString(), "Keyboard");
    // "[All Commands]": every command, without backslashes.
    CKTListCtrl& list = page1.GetList();
    // The same nine entries as in the catalogue, with the command that is listed under two names
    // counted twice.
    ASSERT_EQ(list.GetItemCount(), 9);
    EXPECT_STREQ(list.GetItemText(0, 0).GetString(), "FileOpen...");
    EXPECT_STREQ(list.GetItemText(0, 1).GetString(), "Ctrl+O, Alt+F2");
    EXPECT_STREQ(list.GetItemText(0, 2).GetString(), "Opens a file");
    EXPECT_STREQ(list.GetItemText(1, 2).GetString(), "Saves the file");
    // Index 0 is "[All Commands]", so the categories follow from 1: File is 1 and Edit is 2.
    ChooseCategory(page1.m_hWnd, 2);  // "Edit"
    ASSERT_EQ(list.GetItemCount(), 3);
    EXPECT_STREQ(list.GetItemText(0, 0).GetString(), "Cut");
    list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);  // "Paste"
    sheet->SetActivePage(1);
  });
  steps.Then([&](CWnd* s) {
    auto* sheet = static_cast<CKTAccelPropertySheet*>(s);
    CKTAccelPropertyPage2& page2 = sheet->GetPage2();
    // The category and the command came along.
    EXPECT_EQ(page2.m_nCategory, 2);
    EXPECT_EQ(page2.GetSelectedCommand(), kPaste);
    EXPECT_EQ(ListBoxItems(::GetDlgItem(page2.m_hWnd, IDC_KT_COMMANDS)),
              (std::vector<std::string>{"Cut", "Paste", "Extra Command"}));
    // Ctrl+O belongs to Open: the question comes, "No" keeps it there.
    HWND edit = ::GetDlgItem(page2.m_hWnd, IDC_KT_KEYEDIT);
    Key(edit, WM_KEYDOWN, VK_CONTROL);
    Key(edit, WM_KEYDOWN, 'O');
    EXPECT_STREQ(Text(page2.m_hWnd, IDC_KT_KEYEDIT).GetString(), "Ctrl+O");
    // The answer has to be queued before the button is pressed, because the question is asked and
    // answered during that press.
    boxes.Answer({IDNO});
    PressButton(page2.m_hWnd, IDC_KT_ASSIGN);
    ASSERT_EQ(boxes.Count(), 1U);
    EXPECT_NE(boxes.Last().text.Find("File\\Open..."), -1);
    UINT owner = 0;
    EXPECT_TRUE(table->FindCommandForKey(FCONTROL, 'O', &owner));
    EXPECT_EQ(owner, kOpen);
    boxes.Answer({IDYES});
    PressButton(page2.m_hWnd, IDC_KT_ASSIGN);
    // The table itself changes while the sheet is still open. That is why Cancel has to restore
    // the earlier entries and cannot just discard the sheet.
    EXPECT_TRUE(table->FindCommandForKey(FCONTROL, 'O', &owner));
    EXPECT_EQ(owner, kPaste);
    CString openKeys;
    table->GetShortcutText(kOpen, openKeys);
    EXPECT_STREQ(openKeys.GetString(), "Alt+F2");
    EXPECT_EQ(ListBoxItems(::GetDlgItem(page2.m_hWnd, IDC_KT_ASSIGNMENTS)), (std::vector<std::string>{"Ctrl+O"}));
    // A free key is assigned without a question.
    Key(edit, WM_KEYDOWN, (VK_F1 + 8));
    PressButton(page2.m_hWnd, IDC_KT_ASSIGN);
    // Still the two questions from before; an unused key raises none.
    EXPECT_EQ(boxes.Count(), 2U);
    EXPECT_EQ(ListBoxItems(::GetDlgItem(page2.m_hWnd, IDC_KT_ASSIGNMENTS)),
              (std::vector<std::string>{"Ctrl+O", "F9"}));
    // Remove the selected assignment.
    ::SendMessage(::GetDlgItem(page2.m_hWnd, IDC_KT_ASSIGNMENTS), LB_SETCURSEL, 1, 0);
    PressButton(page2.m_hWnd, IDC_KT_REMOVE);
    EXPECT_EQ(ListBoxItems(::GetDlgItem(page2.m_hWnd, IDC_KT_ASSIGNMENTS)), (std::vector<std::string>{"Ctrl+O"}));
    // Ctrl+O changed its owner and F9 was added and removed again, so the count is back at three.
    EXPECT_EQ(table->GetEntryCount(), 3);
    PressButton(s->m_hWnd, IDCANCEL);
  });
  EXPECT_FALSE(table->ShowShortcutSheet(&m_frame));
  EXPECT_TRUE(steps.Done());
  // Cancel: exactly the entries there were before.
  ASSERT_EQ(table->GetEntryCount(), 3);
  UINT owner = 0;
  EXPECT_TRUE(table->FindCommandForKey(FCONTROL, 'O', &owner));
  EXPECT_EQ(owner, kOpen);
  table->SetSaveOnDestroy(FALSE);
}

TEST_F(ShortcutSheetTest, OKInstallsTheEditsAndResetAllGoesBackToTheResource) {
  auto table = MakeTable();
  ModalSteps steps;
  // Switching pages is a step of its own, so the next step finds the second page already created.
  steps.Then([&](CWnd* s) { static_cast<CKTAccelPropertySheet*>(s)->SetActivePage(1); });
  steps.Then([&](CWnd* s) {
    CKTAccelPropertyPage2& page2 = static_cast<CKTAccelPropertySheet*>(s)->GetPage2();
    ChooseCommand(page2.m_hWnd, "FileExit");
    HWND edit = ::GetDlgItem(page2.m_hWnd, IDC_KT_KEYEDIT);
    Key(edit, WM_KEYDOWN, VK_CONTROL);
    Key(edit, WM_KEYDOWN, 'Q');
    PressButton(page2.m_hWnd, IDC_KT_ASSIGN);
    PressButton(s->m_hWnd, IDOK);
  });
  EXPECT_TRUE(table->ShowShortcutSheet(&m_frame));
  // The test makes no call to rebuild the accelerators here; closing the sheet with OK has done
  // it.
  EXPECT_TRUE(Press('Q', true));
  EXPECT_EQ(m_frame.m_commands.front(), kExit);
  steps.Then([&](CWnd* s) { static_cast<CKTAccelPropertySheet*>(s)->SetActivePage(1); });
  steps.Then([&](CWnd* s) {
    CKTAccelPropertyPage2& page2 = static_cast<CKTAccelPropertySheet*>(s)->GetPage2();
    PressButton(page2.m_hWnd, IDC_KT_RESETALL);
    // Reset All takes effect in the table at once, before OK is pressed. The key presses after the
    // sheet has closed then show that the resource's keys are installed again.
    EXPECT_TRUE(table->IsResourceDefault());
    PressButton(s->m_hWnd, IDOK);
  });
  EXPECT_TRUE(table->ShowShortcutSheet(&m_frame));
  EXPECT_FALSE(Press('Q', true));
  EXPECT_TRUE(Press('O', true));
}

// Shows the sheet twice with the same table. The first step enlarges it and presses OK, and the
// second measures the size it opens with.
TEST_F(ShortcutSheetTest, TheSheetReopensAtTheSizeItWasLeftAt) {
  auto table = MakeTable();
  SIZE first{}, grown{};
  ModalSteps steps;
  steps.Then([&](CWnd* s) {
    RECT r;
    s->GetWindowRect(&r);
    first = SIZE{r.right - r.left, r.bottom - r.top};
    EXPECT_TRUE(s->GetStyle() & WS_THICKFRAME);
    ::SetWindowPos(s->m_hWnd, nullptr, 0, 0, first.cx + 120, first.cy + 60, SWP_NOMOVE | SWP_NOZORDER);
    // The list grew with the sheet.
    CKTListCtrl& list = static_cast<CKTAccelPropertySheet*>(s)->GetPage1().GetList();
    RECT lr;
    list.GetWindowRect(&lr);
    EXPECT_GT(lr.right - lr.left, 400);
    PressButton(s->m_hWnd, IDOK);
  });
  // Runs in the second sheet, because the step before it has closed the first one.
  steps.Then([&](CWnd* s) {
    RECT r;
    s->GetWindowRect(&r);
    grown = SIZE{r.right - r.left, r.bottom - r.top};
    PressButton(s->m_hWnd, IDCANCEL);
  });
  table->ShowShortcutSheet(&m_frame);
  table->ShowShortcutSheet(&m_frame);
  EXPECT_EQ(grown.cx, first.cx + 120);
  EXPECT_EQ(grown.cy, first.cy + 60);
  std::vector<BYTE> placement;
  // The size travels through the profile, in a section named after the sheet's class and in the
  // 44-byte form of a packed placement.
  EXPECT_TRUE(AfxGetProfile()->GetProfileBinary("CKTAccelPropertySheet", "WindowPlacement", placement));
  EXPECT_EQ(placement.size(), 44U);
  table->SetSaveOnDestroy(FALSE);
}

TEST_F(ShortcutSheetTest, TheSheetAndItsPagesShowTheirTextsAsWritten) {
  auto table = MakeTable();
  // Every text a page shows, in the order of its controls; only the buttons carry access keys.
  const struct {
    int page;
    std::vector<std::string> texts;
  } pages[] = {
      {0, {"Category:", "Export..."}},
      {1,
       {"Category:", "Commands:", "Current Assignments:", "Press new shortcut key:", "&Assign", "&Remove",
        "Re&set All", "Description:"}},
  };
  CString caption, tab0, tab1;
  // Filled while the sheet is open and compared after it has closed, one list per page.
  std::vector<std::vector<std::string>> seen(2);
  ModalSteps steps;
  steps.Then([&](CWnd* s) {
    auto* sheet = static_cast<CKTAccelPropertySheet*>(s);
    char buffer[256] = {};
    ::GetWindowText(s->m_hWnd, buffer, 256);
    caption = buffer;
    // Activating the second page makes sure its window exists; the first one stays in existence,
    // so the loop can read both.
    sheet->SetActivePage(1);
    for (int page = 0; page < 2; ++page) {
      HWND h = page == 0 ? sheet->GetPage1().m_hWnd : sheet->GetPage2().m_hWnd;
      ::GetWindowText(h, buffer, 256);
      (page == 0 ? tab0 : tab1) = buffer;
      // Children come in z-order, which for dialog controls is the order of their creation, so the
      // expected texts are listed in that same order.
      for (HWND child = ::GetWindow(h, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        char cls[32] = {};
        ::GetClassName(child, cls, 32);
        if (CString(cls).CompareNoCase(WC_STATIC) != 0 && CString(cls).CompareNoCase(WC_BUTTON) != 0) continue;
        // The heading (the table's title) and the description are values, not labels.
        const int id = ::GetDlgCtrlID(child);
        if (id == IDC_KT_HEADING || id == IDC_KT_DESCRIPTION) continue;
        ::GetWindowText(child, buffer, 256);
        // Labels without text are skipped, so the expected lists need no empty entries for them.
        if (buffer[0]) seen[static_cast<size_t>(page)].emplace_back(buffer);
      }
    }
    PressButton(s->m_hWnd, IDCANCEL);
  });
  table->ShowShortcutSheet(&m_frame);
  EXPECT_EQ(caption, CString("Manage Keyboard Shortcuts"));
  EXPECT_EQ(tab0, CString("Shortcut Assignments"));
  EXPECT_EQ(tab1, CString("Configure Shortcuts"));
  for (const auto& p : pages) EXPECT_EQ(seen[static_cast<size_t>(p.page)], p.texts) << "page " << p.page;
  table->SetSaveOnDestroy(FALSE);
}

}  // namespace
