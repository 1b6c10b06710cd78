/*
 * Drives a tree-view control through window messages and checks what it answers, draws and reports
 * to its parent. A fixture replaces the parent's window procedure, so each WM_NOTIFY becomes a
 * record in a list and a per-test callback supplies the reply. Tests build a tree, clear the list,
 * send a message or key, then compare the list, the caret, the item states and the shown rows. The
 * clearing matters, because building and selecting send notices of their own. One test checks the
 * row bookkeeping against an independent walk through random changes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ControlTestSupport.h"
#include "platform/base/Time.h"
#include "platform/gdi/ImageList.h"
#include "platform/gdi/SystemTables.h"
#include "platform/window/WindowHost.h"

namespace {

// What the tree told its parent.
struct TreeNotice {
  UINT code = 0;
  // Which constants apply depends on the code: TVE_ values for expansion notices, TVC_ values for
  // selection notices. It stays 0 for codes Proc does not unpack as NMTREEVIEW.
  UINT action = 0;
  // Deletions are read from oldItem, expansions and label edits from newItem; selection changes
  // use both.
  HTREEITEM oldItem = nullptr;
  HTREEITEM newItem = nullptr;
  HTREEITEM caretAtNotice = nullptr;  // the tree's caret while the parent heard it
  HTREEITEM dropAtNotice = nullptr;
  std::string text;  // label edits: the text, "<null>" when cancelled
  // Set for TVN_KEYDOWN only.
  WORD key = 0;
};

// The fixture subclasses the parent window that ControlTest provides. Its message helpers work on
// the one tree in the tree member, so MakeTree or Sample has to run before any of them.
class TreeTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    current = this;
    // The old procedure is kept because Proc hands it everything that is not a notification.
    base = reinterpret_cast<WNDPROC>(SetWindowLong(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc)));
  }
  void TearDown() override {
    // The tree goes first, while current still points here, so any notices it sends on the way out
    // still find a fixture. Once current is null, Proc falls back to DefWindowProc for whatever
    // the parent receives during the base teardown.
    if (tree) DestroyWindow(tree);
    tree = nullptr;
    current = nullptr;
    ControlTest::TearDown();
  }

  static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    TreeTest* t = current;
    if (message == WM_NOTIFY && t) {
      auto* h = reinterpret_cast<NMHDR*>(lParam);
      TreeNotice n;
      n.code = h->code;
      // While CreateWindow is still running, tree has not been assigned yet, so notices from that
      // time do not match and are recorded without these queries.
      if (h->hwndFrom == t->tree) {
        // The tree is asked from inside its own notification. This is how a test sees a state that
        // exists only while the parent is being told, such as the temporary mark of a right click.
        n.caretAtNotice = reinterpret_cast<HTREEITEM>(SendMessage(t->tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
        n.dropAtNotice = reinterpret_cast<HTREEITEM>(SendMessage(t->tree, TVM_GETNEXTITEM, TVGN_DROPHILITE, 0));
      }
      switch (h->code) {
        case TVN_SELCHANGING:
        case TVN_SELCHANGED:
        case TVN_ITEMEXPANDING:
        case TVN_ITEMEXPANDED:
        case TVN_DELETEITEM:
        case TVN_BEGINDRAG:
        case TVN_BEGINRDRAG: {
          auto* nm = reinterpret_cast<NMTREEVIEW*>(lParam);
          n.action = nm->action;
          n.oldItem = nm->itemOld.hItem;
          n.newItem = nm->itemNew.hItem;
          break;
        }
        case TVN_BEGINLABELEDIT:
        case TVN_ENDLABELEDIT:
        case TVN_GETDISPINFO: {
          auto* nm = reinterpret_cast<NMTVDISPINFO*>(lParam);
          n.newItem = nm->item.hItem;
          // The text is copied, since the pointer belongs to the sender and need not outlive the
          // notification.
          n.text = nm->item.pszText ? nm->item.pszText : "<null>";
          break;
        }
        case TVN_KEYDOWN:
          n.key = reinterpret_cast<NMTVKEYDOWN*>(lParam)->wVKey;
          break;
        default:
          break;
      }
      // Requests for display text are left out by default, because merely reading a callback
      // item's text causes them and would upset the exact lists that tests compare.
      if (h->code != TVN_GETDISPINFO || t->recordDispInfo) t->heard.push_back(n);
      // The callback's result becomes the result of WM_NOTIFY. Without a callback the reply is 0,
      // which lets selections, expansions and label edits begin but turns down the text of a
      // finished edit.
      if (t->answer) return t->answer(h);
      return 0;
    }
    return CallWindowProc(t ? t->base : DefWindowProc, hwnd, message, wParam, lParam);
  }

  HWND MakeTree(DWORD style, int cx = 200, int cy = 200) {
    tree = Create(WC_TREEVIEW, "", style | WS_BORDER, 10, 10, cx, cy, 7);
    return tree;
  }
  HTREEITEM Add(const char* text, HTREEITEM parentItem = TVI_ROOT, HTREEITEM after = TVI_LAST, LPARAM param = 0) {
    TVINSERTSTRUCT is;
    is.hParent = parentItem;
    is.hInsertAfter = after;
    is.item.mask = TVIF_TEXT | TVIF_PARAM;
    // The structure wants a non-const pointer even though insertion only reads the text.
    is.item.pszText = const_cast<char*>(text);
    is.item.lParam = param;
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&is)));
  }
  // The code decides whether from matters: TVGN_ROOT, TVGN_CARET and the first and last visible
  // codes are asked without an item.
  HTREEITEM Next(WPARAM code, HTREEITEM from = nullptr) const {
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(from)));
  }
  HTREEITEM Caret() const { return Next(TVGN_CARET); }
  std::string Text(HTREEITEM item) const {
    if (!item) return "<none>";
    char buffer[128] = {};
    TVITEM it;
    it.mask = TVIF_TEXT;
    it.hItem = item;
    it.pszText = buffer;
    it.cchTextMax = sizeof buffer;
    if (!SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it))) return "<bad>";
    return buffer;
  }
  // The default mask covers the low sixteen bits, which include the state image index as well as
  // the flags.
  UINT State(HTREEITEM item, UINT mask = 0xFFFF) const {
    return static_cast<UINT>(SendMessage(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), mask));
  }
  bool Expand(HTREEITEM item, WPARAM code = TVE_EXPAND) {
    return SendMessage(tree, TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)) != 0;
  }
  // Drops the result, so tests about refusal send TVM_SELECTITEM themselves. Selections made here
  // carry TVC_UNKNOWN, not the mouse or keyboard action.
  void Select(HTREEITEM item) { SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)); }
  // Texts of the shown rows, top to bottom of the whole tree.
  std::string Shown() const {
    std::string out;
    // TVGN_NEXTVISIBLE here goes on past the bottom of the window. Visible means that every
    // ancestor is expanded, not that the row is scrolled into view.
    for (HTREEITEM i = Next(TVGN_ROOT); i; i = Next(TVGN_NEXTVISIBLE, i)) out += (out.empty() ? "" : " ") + Text(i);
    return out;
  }
  RECT ItemRect(HTREEITEM item, bool textOnly) const {
    RECT r{};
    std::memcpy(static_cast<void*>(&r), &item, sizeof(void*));  // the item goes in where the rectangle comes out
    // A rectangle of -1s marks an item without one, for example a child of a collapsed parent.
    if (!SendMessage(tree, TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(&r))) return RECT{-1, -1, -1, -1};
    return r;
  }
  LPARAM Point(int x, int y) const { return MAKELPARAM(x, y); }
  LPARAM LabelPoint(HTREEITEM item) const {
    RECT r = ItemRect(item, true);
    return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  LPARAM ButtonPoint(HTREEITEM item) const {
    RECT r = ItemRect(item, true);
    const int indent = static_cast<int>(SendMessage(tree, TVM_GETINDENT, 0, 0));
    // Half an indent left of the label is the middle of the button column. With an indent of 19
    // and a label starting at 40, the point is at 40 - 9 = 31. This holds while nothing, such as
    // an item image or a check box, stands between button and label.
    return MAKELPARAM(r.left - indent / 2, (r.top + r.bottom) / 2);
  }
  std::vector<UINT> Codes() const {
    std::vector<UINT> out;
    for (const auto& n : heard) out.push_back(n.code);
    return out;
  }
  // Sent straight to the tree, so it does not touch the tracked key state. A test that needs Ctrl
  // held has to post its keys instead.
  void Key(WPARAM vk) { SendMessage(tree, WM_KEYDOWN, vk, 0); }

  // A small tree: Lobby (Dimmer 1, Dimmer 2 (Channel A, Channel B)), Office (Panel), Stage.
  void Sample(DWORD style = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT) {
    // Nothing is expanded here, so of the eight items only Lobby, Office and Stage are shown at
    // first.
    MakeTree(style);
    lobby = Add("Lobby");
    dimmer1 = Add("Dimmer 1", lobby);
    dimmer2 = Add("Dimmer 2", lobby);
    channelA = Add("Channel A", dimmer2);
    channelB = Add("Channel B", dimmer2);
    office = Add("Office");
    panel = Add("Panel", office);
    stage = Add("Stage");
  }

  // A window procedure gets no object pointer, so the running fixture is reached through this
  // static. Only one fixture can be active at a time.
  static inline TreeTest* current = nullptr;

 public:
  // These are public because test bodies are classes derived from TreeTest and form pointers such
  // as &TreeTest::lobby. C++ does not allow that for a protected member named through the base
  // class.
  WNDPROC base = nullptr;
  HWND tree = nullptr;
  std::vector<TreeNotice> heard;
  // Called synchronously inside the notification, so it may query or change the tree before the
  // tree carries on.
  std::function<LRESULT(NMHDR*)> answer;
  bool recordDispInfo = false;
  // Read by the callbacks of some tests; flipping it changes the parent's answer without
  // installing a new callback.
  bool refuse = false;
  HTREEITEM lobby{}, dimmer1{}, dimmer2{}, channelA{}, channelB{}, office{}, panel{}, stage{};
};

TEST_F(TreeTest, InsertionPlacesItemsAndNavigationFindsThem) {
  MakeTree(TVS_HASBUTTONS);
  // The root row grows as bravo, then Alpha bravo, then Alpha bravo delta, then Charlie goes in
  // behind bravo. The sorted insert must ignore case, as the row mixes capitals and small letters.
  HTREEITEM b = Add("bravo");
  HTREEITEM a = Add("Alpha", TVI_ROOT, TVI_FIRST);
  HTREEITEM d = Add("delta");
  HTREEITEM c = Add("Charlie", TVI_ROOT, b);
  HTREEITEM sorted = Add("Cobalt", TVI_ROOT, TVI_SORT);  // after Charlie, before delta
  HTREEITEM kid = Add("kid", b);
  EXPECT_EQ(Shown(), "Alpha bravo Charlie Cobalt delta");
  struct Case {
    WPARAM code;
    HTREEITEM from;
    HTREEITEM want;
  };
  const Case cases[] = {
      {TVGN_ROOT, nullptr, a},      {TVGN_NEXT, a, b},          {TVGN_PREVIOUS, c, b},
      {TVGN_NEXT, c, sorted},       {TVGN_NEXT, d, nullptr},    {TVGN_CHILD, b, kid},
      {TVGN_PARENT, kid, b},        {TVGN_PARENT, a, nullptr},  {TVGN_CHILD, a, nullptr},
      {TVGN_LASTVISIBLE, nullptr, d}, {TVGN_NEXTVISIBLE, b, c}, {TVGN_PREVIOUSVISIBLE, a, nullptr},
      {TVGN_NEXTVISIBLE, kid, nullptr},  // kid is not shown while bravo is collapsed
  };
  for (const Case& k : cases) EXPECT_EQ(Next(k.code, k.from), k.want) << "code " << k.code << " from " << Text(k.from);
  // Five items at the root and one child; the count includes items hidden under a collapsed
  // parent.
  EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 6);
  // A handle from another parent as the insertion point appends.
  HTREEITEM e = Add("echo", TVI_ROOT, kid);
  // kid is a child of bravo, not of the root, so it cannot serve as a position there and echo
  // lands behind delta.
  EXPECT_EQ(Next(TVGN_PREVIOUS, e), d);
}

TEST_F(TreeTest, DeletingABranchAnnouncesEveryItemAndForgetsTheirHandles) {
  Sample();
  Expand(lobby);
  Expand(dimmer2);
  // Drops the expansion notices, so that only those of the deletion remain.
  heard.clear();
  EXPECT_TRUE(SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(dimmer2)));
  std::vector<HTREEITEM> deleted;
  for (const auto& n : heard)
    if (n.code == TVN_DELETEITEM) deleted.push_back(n.oldItem);
  EXPECT_EQ(deleted, (std::vector<HTREEITEM>{channelA, channelB, dimmer2}));  // children first
  // Eight items less dimmer2 and its two channels.
  EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 5);
  // The tree has to recognise a stale handle and refuse it, both for the branch itself and for a
  // child that went with it.
  EXPECT_EQ(Text(dimmer2), "<bad>");
  EXPECT_FALSE(SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(channelA)));
  EXPECT_EQ(Shown(), "Lobby Dimmer 1 Office Stage");
  // TVI_ROOT stands for the whole tree, so this empties it.
  SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(Shown(), "");
}

TEST_F(TreeTest, ExpandingAnnouncesOnceForMessagesAndCanBeRefused) {
  Sample();
  // The comparison yields 1 only for the asking notice and only while refuse is set; 1 vetoes the
  // expansion.
  answer = [&](NMHDR* h) -> LRESULT { return h->code == TVN_ITEMEXPANDING && refuse; };
  refuse = true;
  EXPECT_FALSE(Expand(lobby));
  EXPECT_EQ(State(lobby, TVIS_EXPANDED), 0u);
  refuse = false;
  heard.clear();
  EXPECT_TRUE(Expand(lobby));
  EXPECT_EQ(Codes(), (std::vector<UINT>{TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}));
  EXPECT_EQ(heard[0].action, TVE_EXPAND);
  EXPECT_EQ(heard[0].newItem, lobby);
  // The expanded-once bit stays set after a collapse. It is what keeps later messages quiet in the
  // next step.
  EXPECT_EQ(State(lobby, TVIS_EXPANDED | TVIS_EXPANDEDONCE), TVIS_EXPANDED | TVIS_EXPANDEDONCE);
  EXPECT_EQ(Shown(), "Lobby Dimmer 1 Dimmer 2 Office Stage");
  // Once expanded, messages change the item quietly; the user's keys are always announced.
  heard.clear();
  Expand(lobby, TVE_COLLAPSE);
  Expand(lobby, TVE_EXPAND);
  EXPECT_TRUE(heard.empty());
  Select(lobby);
  heard.clear();
  Key(VK_SUBTRACT);
  // The key itself is announced before the tree acts on it, so the expansion notices start at
  // index 1.
  EXPECT_EQ(Codes(), (std::vector<UINT>{TVN_KEYDOWN, TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}));
  EXPECT_EQ(heard[1].action, TVE_COLLAPSE);
  // An item without children does not expand.
  EXPECT_FALSE(Expand(stage));
  // Collapse and reset throws the children away.
  Expand(dimmer2);
  EXPECT_TRUE(Expand(dimmer2, TVE_COLLAPSE | TVE_COLLAPSERESET));
  EXPECT_EQ(Next(TVGN_CHILD, dimmer2), nullptr);
  // With this bit cleared the item counts as never expanded.
  EXPECT_EQ(State(dimmer2, TVIS_EXPANDEDONCE), 0u);
}

TEST_F(TreeTest, CollapsingABranchMovesTheCaretOutOfIt) {
  Sample();
  Select(channelB);  // selecting expands the ancestors
  EXPECT_EQ(Shown(), "Lobby Dimmer 1 Dimmer 2 Channel A Channel B Office Stage");
  heard.clear();
  Expand(lobby, TVE_COLLAPSE);
  // The caret goes to the item that was collapsed, not to the nearest parent: channelB sits two
  // levels down, under dimmer2, yet Lobby gets it.
  EXPECT_EQ(Caret(), lobby);
  EXPECT_EQ(State(lobby, TVIS_SELECTED), TVIS_SELECTED);
  EXPECT_EQ(State(channelB, TVIS_SELECTED), 0u);
  // Searched for rather than compared as a full list, since this test does not fix which other
  // notices come along.
  bool changed = false;
  for (const auto& n : heard)
    if (n.code == TVN_SELCHANGED && n.oldItem == channelB && n.newItem == lobby) changed = true;
  EXPECT_TRUE(changed);
}

TEST_F(TreeTest, SelectionIsAnnouncedAndMayBeRefused) {
  Sample();
  Select(office);
  heard.clear();
  refuse = true;
  answer = [&](NMHDR* h) -> LRESULT { return h->code == TVN_SELCHANGING && refuse; };
  // Sent directly because the refusal shows in the result, which Select discards.
  EXPECT_FALSE(SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(stage)));
  EXPECT_EQ(Caret(), office);
  refuse = false;
  heard.clear();
  EXPECT_TRUE(SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(stage)));
  // An ASSERT, since the lines below index heard[1] and must not run on a shorter list.
  ASSERT_EQ(Codes(), (std::vector<UINT>{TVN_SELCHANGING, TVN_SELCHANGED}));
  EXPECT_EQ(heard[1].oldItem, office);
  EXPECT_EQ(heard[1].newItem, stage);
  EXPECT_EQ(heard[1].action, TVC_UNKNOWN);
  EXPECT_EQ(State(office, TVIS_SELECTED), 0u);
  EXPECT_EQ(State(stage, TVIS_SELECTED), TVIS_SELECTED);
  // Null takes the caret away.
  EXPECT_TRUE(SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, 0));
  EXPECT_EQ(Caret(), nullptr);
  EXPECT_EQ(State(stage, TVIS_SELECTED), 0u);
  // The selection bit alone only highlights.
  TVITEM it;
  it.mask = TVIF_STATE;
  it.hItem = panel;
  it.state = TVIS_SELECTED | TVIS_BOLD;
  // The mask names the bits to change; state bits outside it are left alone.
  it.stateMask = TVIS_SELECTED | TVIS_BOLD;
  SendMessage(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&it));
  EXPECT_EQ(State(panel, TVIS_SELECTED | TVIS_BOLD), TVIS_SELECTED | TVIS_BOLD);
  // Highlighting through the state does not move the caret, so the two can differ. Only
  // TVM_SELECTITEM keeps them in step.
  EXPECT_EQ(Caret(), nullptr);
}

TEST_F(TreeTest, KeyboardMovesTheCaretAndExpandsAsWindowsUsersExpect) {
  Sample();
  SetFocus(tree);
  struct Case {
    // A pointer to a fixture member, so a row can name its starting item; this->*k.from turns it
    // into the handle.
    HTREEITEM TreeTest::*from;
    WPARAM key;
    const char* caret;
    const char* shown;  // nullptr: not checked
  };
  // The caret is reset for each row but expansion carries over, so the order matters. Right on
  // Lobby first opens it, and the next Right steps to its first child. Left on Dimmer 2, which is
  // closed, goes to the parent; Left on open Lobby closes it, and a further Left has no parent to
  // go to. After the multiply key opens everything below Lobby, seven rows are shown, and Page
  // Down reaches the last of them in one press.
  const Case cases[] = {
      {&TreeTest::lobby, VK_DOWN, "Office", "Lobby Office Stage"},
      {&TreeTest::office, VK_UP, "Lobby", nullptr},
      {&TreeTest::lobby, VK_RIGHT, "Lobby", "Lobby Dimmer 1 Dimmer 2 Office Stage"},
      {&TreeTest::lobby, VK_RIGHT, "Dimmer 1", nullptr},
      {&TreeTest::dimmer2, VK_LEFT, "Lobby", nullptr},
      {&TreeTest::lobby, VK_LEFT, "Lobby", "Lobby Office Stage"},
      {&TreeTest::lobby, VK_LEFT, "Lobby", nullptr},
      {&TreeTest::lobby, VK_END, "Stage", nullptr},
      {&TreeTest::stage, VK_HOME, "Lobby", nullptr},
      {&TreeTest::lobby, VK_MULTIPLY, "Lobby", "Lobby Dimmer 1 Dimmer 2 Channel A Channel B Office Stage"},
      {&TreeTest::channelA, VK_BACK, "Dimmer 2", nullptr},
      {&TreeTest::dimmer2, VK_SUBTRACT, "Dimmer 2", "Lobby Dimmer 1 Dimmer 2 Office Stage"},
      {&TreeTest::dimmer2, VK_ADD, "Dimmer 2", "Lobby Dimmer 1 Dimmer 2 Channel A Channel B Office Stage"},
      {&TreeTest::lobby, VK_NEXT, "Stage", nullptr},
      {&TreeTest::stage, VK_PRIOR, "Lobby", nullptr},
      {&TreeTest::stage, VK_DOWN, "Stage", nullptr},
  };
  // Every step starts from where the table says; Panel's office is collapsed at first.
  for (const Case& k : cases) {
    Select(this->*k.from);
    // Has to follow Select, whose own TVN_SELCHANGED carries TVC_UNKNOWN and would fail the
    // keyboard check below.
    heard.clear();
    Key(k.key);
    EXPECT_EQ(Text(Caret()), k.caret) << "key " << k.key << " from " << Text(this->*k.from);
    if (k.shown) {
      EXPECT_EQ(Shown(), k.shown) << "key " << k.key << " from " << Text(this->*k.from);
    }
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard[0].code, TVN_KEYDOWN);
    EXPECT_EQ(heard[0].key, k.key);
    // No selection notice is required, because some keys leave the caret where it is, such as Down
    // on the last row.
    for (const auto& n : heard) {
      if (n.code == TVN_SELCHANGED) {
        EXPECT_EQ(n.action, TVC_BYKEYBOARD);
      }
    }
  }
}

TEST_F(TreeTest, TypingSelectsTheNextItemThatBeginsWithTheLetters) {
  Sample();
  Expand(lobby);
  Select(lobby);
  auto type = [&](const char* text) {
    // Only WM_CHAR is sent, so the search has to work from characters without a preceding key
    // press.
    for (const char* p = text; *p; ++p) SendMessage(tree, WM_CHAR, static_cast<WPARAM>(*p), 0);
  };
  type("d");
  EXPECT_EQ(Text(Caret()), "Dimmer 1");
  type("d");  // the same letter again: the next one with it
  EXPECT_EQ(Text(Caret()), "Dimmer 2");
  type("d");
  EXPECT_EQ(Text(Caret()), "Dimmer 1");  // wraps
  SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(stage));
  // A new word after the pause: letters add up.
  Sleep(1100);
  type("of");
  // The o moves from Stage around to Office. The f then extends the word and must keep Office, not
  // start looking behind it.
  EXPECT_EQ(Text(Caret()), "Office");
  char buffer[16] = {};
  // The result is the length without the terminating zero.
  EXPECT_EQ(SendMessage(tree, TVM_GETISEARCHSTRING, 0, reinterpret_cast<LPARAM>(buffer)), 2);
  EXPECT_STREQ(buffer, "of");
}

TEST_F(TreeTest, HitTestNamesThePartUnderThePoint) {
  Sample();
  Expand(lobby);
  // The label rectangle covers only the text, while the row rectangle gives the full line. Both
  // are taken after expanding Lobby, since dimmer2 has no rectangle before that.
  const RECT label = ItemRect(dimmer2, true);
  const RECT row = ItemRect(dimmer2, false);
  const int indent = static_cast<int>(SendMessage(tree, TVM_GETINDENT, 0, 0));
  const int midY = (row.top + row.bottom) / 2;
  RECT client;
  GetClientRect(tree, &client);
  struct Case {
    POINT pt;
    UINT flags;
    HTREEITEM TreeTest::*item;  // nullptr: none
  };
  // All points derive from measured rectangles, so the table does not depend on the font. Five
  // rows are shown, which leaves empty space near the bottom for TVHT_NOWHERE. The x of 2 falls in
  // the outer indent column, left of the button belonging to dimmer2.
  const Case cases[] = {
      {{label.left + 3, midY}, TVHT_ONITEMLABEL, &TreeTest::dimmer2},
      {{label.right + 5, midY}, TVHT_ONITEMRIGHT, &TreeTest::dimmer2},
      {{label.left - indent / 2, midY}, TVHT_ONITEMBUTTON, &TreeTest::dimmer2},
      {{2, midY}, TVHT_ONITEMINDENT, &TreeTest::dimmer2},
      {{label.left - indent / 2, (ItemRect(dimmer1, false).top + ItemRect(dimmer1, false).bottom) / 2},
       TVHT_ONITEMINDENT, &TreeTest::dimmer1},  // no children, no button
      {{20, client.bottom - 2}, TVHT_NOWHERE, nullptr},
      {{20, -3}, TVHT_ABOVE, nullptr},
      {{20, client.bottom + 3}, TVHT_BELOW, nullptr},
      {{-4, 10}, TVHT_TOLEFT, nullptr},
      {{client.right + 2, 10}, TVHT_TORIGHT, nullptr},
  };
  for (const Case& k : cases) {
    TVHITTESTINFO info;
    info.pt = k.pt;
    const auto got = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
    // Compared for equality, so the tree must report exactly one part and not a combination of
    // flags.
    EXPECT_EQ(info.flags, k.flags) << k.pt.x << "," << k.pt.y;
    // A null member pointer cannot be applied to this, so rows without an item are handled apart.
    EXPECT_EQ(got, k.item ? this->*k.item : nullptr) << k.pt.x << "," << k.pt.y;
    EXPECT_EQ(info.hItem, got);
  }
  EXPECT_EQ(label.top, row.top);
  EXPECT_EQ(row.bottom - row.top, SendMessage(tree, TVM_GETITEMHEIGHT, 0, 0));
  // Items under a collapsed parent have no rectangle.
  EXPECT_EQ(ItemRect(panel, true).left, -1);
}

TEST_F(TreeTest, MouseExpandsOnTheButtonAndSelectsOnTheLabel) {
  Sample();
  heard.clear();
  SendMessage(tree, WM_LBUTTONDOWN, MK_LBUTTON, ButtonPoint(lobby));
  SendMessage(tree, WM_LBUTTONUP, 0, ButtonPoint(lobby));
  EXPECT_EQ(State(lobby, TVIS_EXPANDED), TVIS_EXPANDED);
  EXPECT_EQ(Caret(), nullptr);  // the button does not select
  SendMessage(tree, WM_LBUTTONDOWN, MK_LBUTTON, LabelPoint(office));
  SendMessage(tree, WM_LBUTTONUP, 0, LabelPoint(office));
  EXPECT_EQ(Caret(), office);
  // NM_CLICK comes before the selection moves, as on Windows.
  HTREEITEM caretAtClick = reinterpret_cast<HTREEITEM>(1);
  for (const auto& n : heard)
    if (n.code == NM_CLICK) caretAtClick = n.caretAtNotice;
  // Nothing was selected before the click, so null proves that the parent heard of it before
  // Office became the caret.
  EXPECT_EQ(caretAtClick, nullptr);
  for (const auto& n : heard) {
    if (n.code == TVN_SELCHANGED) {
      EXPECT_EQ(n.action, TVC_BYMOUSE);
    }
  }
  // A double click on the label toggles the item and tells the parent.
  heard.clear();
  // Sent without a preceding press, so the toggle must come from the double click message alone.
  SendMessage(tree, WM_LBUTTONDBLCLK, MK_LBUTTON, LabelPoint(office));
  EXPECT_EQ(State(office, TVIS_EXPANDED), TVIS_EXPANDED);
  EXPECT_EQ(Codes().front(), NM_DBLCLK);
  // The button collapses again.
  SendMessage(tree, WM_LBUTTONDOWN, MK_LBUTTON, ButtonPoint(lobby));
  EXPECT_EQ(State(lobby, TVIS_EXPANDED), 0u);
  // No step here sets the focus, so the clicks must have brought it to the tree.
  EXPECT_EQ(GetFocus(), tree);
}

TEST_F(TreeTest, RightClickMarksTheItemOnlyWhileTheParentHearsOfIt) {
  Sample();
  Select(lobby);
  heard.clear();
  SendMessage(tree, WM_RBUTTONDOWN, MK_RBUTTON, LabelPoint(office));
  SendMessage(tree, WM_RBUTTONUP, 0, LabelPoint(office));
  bool rclick = false;
  for (const auto& n : heard)
    if (n.code == NM_RCLICK) {
      rclick = true;
      // The mark is gone once the messages return, so it can be checked only through what Proc
      // stored during the notice.
      EXPECT_EQ(n.dropAtNotice, office);
      EXPECT_EQ(n.caretAtNotice, lobby);
    }
  EXPECT_TRUE(rclick);
  // The mark is taken back and the caret never moved, so a right click leaves the selection as it
  // was.
  EXPECT_EQ(Next(TVGN_DROPHILITE), nullptr);
  EXPECT_EQ(Caret(), lobby);
  // On empty space the parent still hears of it, with nothing marked.
  heard.clear();
  RECT client;
  GetClientRect(tree, &client);
  // Only the press is sent, so the notice must not wait for the release.
  SendMessage(tree, WM_RBUTTONDOWN, MK_RBUTTON, Point(30, client.bottom - 3));
  ASSERT_FALSE(heard.empty());
  bool sawRclick = false;
  for (const auto& n : heard)
    if (n.code == NM_RCLICK) {
      sawRclick = true;
      EXPECT_EQ(n.dropAtNotice, nullptr);
    }
  EXPECT_TRUE(sawRclick);
}

TEST_F(TreeTest, LabelEditingCommitsWithEnterAndCancelsWithEscape) {
  // Without TVS_EDITLABELS the tree opens no label.
  Sample(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS);
  LRESULT endAnswer = TRUE;
  bool refuseBegin = false;
  // The callback reads both locals by reference, so the test changes the parent's answers between
  // steps by assigning to them.
  answer = [&](NMHDR* h) -> LRESULT {
    if (h->code == TVN_BEGINLABELEDIT) return refuseBegin;
    if (h->code == TVN_ENDLABELEDIT) return endAnswer;
    return 0;
  };
  struct Case {
    const char* typed;
    WPARAM endKey;
    LRESULT parentKeeps;
    const char* heardText;
    const char* after;
  };
  // The label carries over from row to row. Lobby becomes Foyer and then stays Foyer, first
  // because Escape drops the edit, then because the parent answers FALSE.
  const Case cases[] = {
      {"Foyer", VK_RETURN, TRUE, "Foyer", "Foyer"},
      {"Hall", VK_ESCAPE, TRUE, "<null>", "Foyer"},
      {"Atrium", VK_RETURN, FALSE, "Atrium", "Foyer"},  // the parent turns the new text down
  };
  for (const Case& k : cases) {
    endAnswer = k.parentKeeps;
    heard.clear();
    HWND edit = reinterpret_cast<HWND>(SendMessage(tree, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(lobby)));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(tree, TVM_GETEDITCONTROL, 0, 0)), edit);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(GetWindowTextString(edit), CString(Text(lobby).c_str()));
    SetWindowText(edit, k.typed);
    // The key goes to the edit box, not to the tree. The box must be gone by the time the call
    // returns, as the next line checks.
    SendMessage(edit, WM_KEYDOWN, k.endKey, 0);
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_EQ(SendMessage(tree, TVM_GETEDITCONTROL, 0, 0), 0);
    // A minimum, not an exact count: focus changes may add notices of their own between the begin
    // and the end.
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard.front().code, TVN_BEGINLABELEDIT);
    // Points into heard, so nothing that records a notice may run before its last use.
    const TreeNotice* end = nullptr;
    for (const auto& n : heard)
      if (n.code == TVN_ENDLABELEDIT) end = &n;
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->text, k.heardText);
    EXPECT_EQ(end->newItem, lobby);
    EXPECT_EQ(Text(lobby), k.after);
    // Closing the box hands the focus back to the tree, so keyboard use can go on.
    EXPECT_EQ(GetFocus(), tree);
  }
  // The parent may refuse to let the label open.
  refuseBegin = true;
  EXPECT_EQ(SendMessage(tree, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(lobby)), 0);
  refuseBegin = false;
  // Losing the focus commits, as the user would expect of a field left behind.
  endAnswer = TRUE;
  HWND edit = reinterpret_cast<HWND>(SendMessage(tree, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(office)));
  ASSERT_NE(edit, nullptr);
  SetWindowText(edit, "Back office");
  SetFocus(parent);
  EXPECT_FALSE(IsWindow(edit));
  EXPECT_EQ(Text(office), "Back office");
  // An edit box destroyed by someone else leaves the label as it was.
  edit = reinterpret_cast<HWND>(SendMessage(tree, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(office)));
  ASSERT_NE(edit, nullptr);
  DestroyWindow(edit);
  // The tree has to notice the loss of its box and forget the handle; ending the edit afterwards
  // then finds nothing to end.
  EXPECT_EQ(SendMessage(tree, TVM_GETEDITCONTROL, 0, 0), 0);
  EXPECT_FALSE(SendMessage(tree, TVM_ENDEDITLABELNOW, FALSE, 0));
  EXPECT_EQ(Text(office), "Back office");
  // A click on the selected label opens it after the pause.
  SetFocus(tree);
  Select(stage);
  SendMessage(tree, WM_LBUTTONDOWN, MK_LBUTTON, LabelPoint(stage));
  EXPECT_EQ(SendMessage(tree, TVM_GETEDITCONTROL, 0, 0), 0);
  // The message is sent by hand in place of waiting for the pause; its wParam is the id of the
  // timer the tree is to react to.
  SendMessage(tree, WM_TIMER, 42, 0);
  edit = reinterpret_cast<HWND>(SendMessage(tree, TVM_GETEDITCONTROL, 0, 0));
  ASSERT_NE(edit, nullptr);
  // TRUE cancels the edit, so the label keeps its old text.
  SendMessage(tree, TVM_ENDEDITLABELNOW, TRUE, 0);
  EXPECT_FALSE(IsWindow(edit));
  EXPECT_EQ(Text(stage), "Stage");
  // F2 opens the selected label as that click does; the parent still decides.
  Key(VK_F1 + 1);
  edit = reinterpret_cast<HWND>(SendMessage(tree, TVM_GETEDITCONTROL, 0, 0));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(GetFocus(), edit);
  SetWindowText(edit, "Main stage");
  SendMessage(edit, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(Text(stage), "Main stage");
  refuseBegin = true;
  Key(VK_F1 + 1);
  EXPECT_EQ(SendMessage(tree, TVM_GETEDITCONTROL, 0, 0), 0);
  refuseBegin = false;
}

TEST_F(TreeTest, F2OpensNoLabelOfATreeWithoutLabelEditing) {
  Sample(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
  SetFocus(tree);
  Select(lobby);
  heard.clear();
  Key(VK_F1 + 1);
  // The absent box alone could also mean that the parent refused, so the loop below checks that it
  // was not even asked.
  EXPECT_EQ(SendMessage(tree, TVM_GETEDITCONTROL, 0, 0), 0);
  for (const auto& n : heard) EXPECT_NE(n.code, TVN_BEGINLABELEDIT);
}

TEST_F(TreeTest, CallbackTextsAndChildrenComeFromTheParent) {
  MakeTree(TVS_HASBUTTONS | TVS_LINESATROOT);
  TVINSERTSTRUCT is;
  is.hParent = TVI_ROOT;
  is.hInsertAfter = TVI_LAST;
  is.item.mask = TVIF_TEXT | TVIF_CHILDREN | TVIF_PARAM;
  // The tree stores no text and no child count for this item, but asks the parent through
  // TVN_GETDISPINFO when it needs them.
  is.item.pszText = LPSTR_TEXTCALLBACK;
  is.item.cChildren = I_CHILDRENCALLBACK;
  is.item.lParam = 17;
  auto network = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&is)));
  int asked = 0;
  answer = [&](NMHDR* h) -> LRESULT {
    if (h->code == TVN_GETDISPINFO) {
      auto* d = reinterpret_cast<NMTVDISPINFO*>(h);
      ++asked;
      // The mask tells which fields are wanted. The text goes into the buffer the tree supplies,
      // cut at its size, and lParam identifies the item: 17 gives "Net 17".
      if (d->item.mask & TVIF_TEXT) std::snprintf(d->item.pszText, static_cast<size_t>(d->item.cchTextMax), "Net %d", static_cast<int>(d->item.lParam));
      if (d->item.mask & TVIF_CHILDREN) d->item.cChildren = 1;
    }
    if (h->code == TVN_ITEMEXPANDING) {
      auto* nm = reinterpret_cast<NMTREEVIEW*>(h);
      // The child is added from inside the notification, so the tree must accept inserts before it
      // goes on expanding. The check for an existing child prevents a duplicate when the notice
      // comes again.
      if (!Next(TVGN_CHILD, nm->itemNew.hItem)) Add("Device", nm->itemNew.hItem);
    }
    return 0;
  };
  EXPECT_EQ(Text(network), "Net 17");
  EXPECT_GT(asked, 0);
  TVITEM it;
  it.mask = TVIF_CHILDREN;
  it.hItem = network;
  SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
  // The parent claims a child although none has been inserted, which is what makes the button
  // appear.
  EXPECT_EQ(it.cChildren, 1);
  // The button is there before any child is; expanding asks the parent to fill in.
  SendMessage(tree, WM_LBUTTONDOWN, MK_LBUTTON, ButtonPoint(network));
  EXPECT_EQ(Shown(), "Net 17 Device");
}

TEST_F(TreeTest, SortingOrdersChildrenByTextOrByTheCallersComparison) {
  MakeTree(TVS_HASBUTTONS);
  HTREEITEM root = Add("Root");
  const char* names[] = {"delta", "Alpha", "charlie", "Bravo"};
  // The params run against the insertion order: delta 10, Alpha 9, charlie 8, Bravo 7. A sort by
  // param therefore differs from both the insertion order and the sort by text.
  for (int i = 0; i < 4; ++i) Add(names[i], root, TVI_LAST, 10 - i);
  Expand(root);
  EXPECT_TRUE(SendMessage(tree, TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(root)));
  // Case is ignored: a plain byte comparison would put Bravo before charlie too, but it would also
  // put every capital ahead of small letters, which this list alone cannot show.
  EXPECT_EQ(Shown(), "Root Alpha Bravo charlie delta");
  TVSORTCB cb;
  cb.hParent = root;
  cb.lParam = 1;
  // The lambda captures nothing, so it converts to the plain function pointer required here. The
  // lParam of the structure arrives as the third argument; 1 sorts ascending and -1 would reverse
  // the order.
  cb.lpfnCompare = [](LPARAM a, LPARAM b, LPARAM sign) -> int { return static_cast<int>(sign * (a - b)); };
  EXPECT_TRUE(SendMessage(tree, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&cb)));
  EXPECT_EQ(Shown(), "Root Bravo charlie Alpha delta");  // params 7, 8, 9, 10
}

// The row bookkeeping against a plain walk of the tree, through random changes.
TEST_F(TreeTest, ShownRowsAndScrollingAgreeWithAPlainWalkThroughRandomChanges) {
  MakeTree(TVS_HASBUTTONS | TVS_HASLINES, 200, 120);
  // The fixed seed makes a failing step number lead to the same tree on every run.
  std::mt19937 rng(7);
  std::vector<HTREEITEM> items;
  int serial = 0;
  auto name = [&] { return "n" + std::to_string(serial++); };
  // Reference: depth-first through expanded items, by the tree's own sibling links.
  std::function<void(HTREEITEM, std::vector<HTREEITEM>&)> walk = [&](HTREEITEM first, std::vector<HTREEITEM>& out) {
    // Uses only sibling and child links and the expanded bit, never TVGN_NEXTVISIBLE, so it stays
    // independent of the bookkeeping it checks.
    for (HTREEITEM i = first; i; i = Next(TVGN_NEXT, i)) {
      out.push_back(i);
      if (State(i, TVIS_EXPANDED)) walk(Next(TVGN_CHILD, i), out);
    }
  };
  for (int step = 0; step < 400; ++step) {
    // Of ten values, 0 to 4 insert, 5 to 7 expand or collapse, 8 deletes and 9 scrolls. Inserting
    // more often than deleting lets the tree grow.
    const int op = static_cast<int>(rng() % 10);
    if (op < 5 || items.empty()) {
      // The test for an empty list comes first, since a remainder by zero would be undefined.
      // About a quarter of the inserts go to the root.
      HTREEITEM p = items.empty() || rng() % 4 == 0 ? TVI_ROOT : items[rng() % items.size()];
      const std::string n = name();
      items.push_back(Add(n.c_str(), p, rng() % 3 == 0 ? TVI_FIRST : TVI_LAST));
    } else if (op < 8) {
      Expand(items[rng() % items.size()], rng() % 2 ? TVE_EXPAND : TVE_COLLAPSE);
    } else if (op == 8) {
      HTREEITEM victim = items[rng() % items.size()];
      SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(victim));
      std::vector<HTREEITEM> alive;
      // Deleting one item takes its whole branch along, so the list is filtered by asking the tree
      // about each handle. Keeping a dead handle would spoil later steps.
      for (HTREEITEM i : items)
        if (Text(i) != "<bad>") alive.push_back(i);
      items = alive;
    } else {
      // The position goes up to 39 and may lie beyond the last row, so the tree has to limit it
      // itself.
      SendMessage(tree, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<unsigned>(rng() % 40)), 0);
    }
    std::vector<HTREEITEM> expected;
    walk(Next(TVGN_ROOT), expected);
    std::vector<HTREEITEM> got;
    for (HTREEITEM i = Next(TVGN_ROOT); i; i = Next(TVGN_NEXTVISIBLE, i)) got.push_back(i);
    ASSERT_EQ(got, expected) << "step " << step;
    // The top row and the scroll position name the same row.
    const int page = static_cast<int>(SendMessage(tree, TVM_GETVISIBLECOUNT, 0, 0));
    const int pos = GetScrollPos(tree, SB_VERT);
    if (!expected.empty()) {
      // Must precede the next line, which uses pos as an index.
      ASSERT_LT(pos, static_cast<int>(expected.size())) << "step " << step;
      ASSERT_EQ(Next(TVGN_FIRSTVISIBLE), expected[static_cast<size_t>(pos)]) << "step " << step;
      // No empty rows at the bottom while rows are hidden above.
      ASSERT_LE(pos, std::max(0, static_cast<int>(expected.size()) - page)) << "step " << step;
      ASSERT_EQ(Next(TVGN_LASTVISIBLE), expected.back());
    }
  }
}

TEST_F(TreeTest, EnsureVisibleExpandsAndScrolls) {
  // Low enough that the 51 rows need scrolling.
  MakeTree(TVS_HASBUTTONS, 200, 100);
  HTREEITEM root = Add("Root");
  HTREEITEM last = nullptr;
  // The temporary string lives until the full expression ends, which is long enough because Add
  // sends its message synchronously.
  for (int i = 0; i < 50; ++i) last = Add(("Item " + std::to_string(i)).c_str(), root);
  EXPECT_TRUE(SendMessage(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(last)));
  EXPECT_EQ(State(root, TVIS_EXPANDED), TVIS_EXPANDED);
  RECT client;
  GetClientRect(tree, &client);
  const RECT r = ItemRect(last, false);
  EXPECT_GE(r.top, 0);
  EXPECT_LE(r.bottom, client.bottom);
  EXPECT_EQ(Next(TVGN_FIRSTVISIBLE, nullptr) != root, true);
  SendMessage(tree, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(Next(TVGN_FIRSTVISIBLE), root);
  SendMessage(tree, WM_VSCROLL, SB_PAGEDOWN, 0);
  const int page = static_cast<int>(SendMessage(tree, TVM_GETVISIBLECOUNT, 0, 0));
  EXPECT_EQ(GetScrollPos(tree, SB_VERT), page);
  // Root is row 0, so Item n is row n + 1. With a page of 5 the top row is row 5, which is Item 4.
  EXPECT_EQ(Text(Next(TVGN_FIRSTVISIBLE)), "Item " + std::to_string(page - 1));
}

TEST_F(TreeTest, PaintingShowsTheSelectionInTheHighlightColour) {
  Sample();
  SetFocus(tree);
  Select(office);
  const RECT label = ItemRect(office, true);
  // The point lies close to the corner of the label rectangle, where the background is expected
  // and not a letter.
  EXPECT_EQ(Pixel(tree, label.left + 1, label.top + 2), GetSysColor(COLOR_HIGHLIGHT));
  const RECT other = ItemRect(stage, true);
  EXPECT_EQ(Pixel(tree, other.right - 1, other.top + 2), GetSysColor(COLOR_WINDOW));
  // Without the focus the selection hides, unless the style keeps it.
  SetFocus(parent);
  // Nothing here asks for a repaint, so the tree has to do that itself when it loses the focus.
  EXPECT_EQ(Pixel(tree, label.left + 1, label.top + 2), GetSysColor(COLOR_WINDOW));
  SetWindowLong(tree, GWL_STYLE, GetWindowLong(tree, GWL_STYLE) | TVS_SHOWSELALWAYS);
  // Changing the style bits does not by itself redraw the tree, so the new look has to be
  // requested.
  InvalidateRect(tree, nullptr, TRUE);
  EXPECT_EQ(Pixel(tree, label.left + 1, label.top + 2), GetSysColor(COLOR_BTNFACE));
}

}  // namespace

namespace {

TEST_F(TreeTest, WheelCtrlKeysAndTheHorizontalBarScrollWithoutMovingTheSelection) {
  MakeTree(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 120, 100);
  HTREEITEM root = Add("Root");
  HTREEITEM first = Add("A rather long device name that does not fit", root);
  for (int i = 0; i < 40; ++i) Add(("Item " + std::to_string(i)).c_str(), root);
  Expand(root);
  Select(first);
  SetFocus(tree);
  // The wheel: three rows a notch.
  SendMessage(tree, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<unsigned>(-WHEEL_DELTA) & 0xFFFF), 0);
  EXPECT_EQ(GetScrollPos(tree, SB_VERT), 3);
  // Ctrl with the arrows scrolls; the caret stays.
  struct Case {
    WPARAM key;
    int pos;
  };
  const int page = static_cast<int>(SendMessage(tree, TVM_GETVISIBLECOUNT, 0, 0));
  // Root, the long name and forty items make 42 rows. The last position leaves one full page in
  // view, so with a page of 5 it would be 37.
  const int last = 42 - page;
  // Each row starts where the one before ended, from position 3 after the wheel. The last Up shows
  // that scrolling stops at 0.
  const Case cases[] = {{VK_DOWN, 4}, {VK_UP, 3}, {VK_NEXT, 3 + page}, {VK_END, last}, {VK_HOME, 0}, {VK_UP, 0}};
  // Ctrl held as the host reports it: the key state follows the posted messages.
  PostInputMessage(tree, WM_KEYDOWN, VK_CONTROL, 0, POINT{0, 0});
  for (const Case& k : cases) {
    PostInputMessage(tree, WM_KEYDOWN, k.key, 0, POINT{0, 0});
    Pump();
    EXPECT_EQ(GetScrollPos(tree, SB_VERT), k.pos) << "key " << k.key;
    EXPECT_EQ(Caret(), first);
  }
  // Releases Ctrl, so that the key does not stay down after these steps.
  PostInputMessage(tree, WM_KEYUP, VK_CONTROL, 0, POINT{0, 0});
  Pump();
  // The long label makes the tree scroll sideways.
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(tree, SB_HORZ, &si));
  // nMax is inclusive, so nMax + 1 is the full width; a value above nPage means that something
  // lies out of view.
  EXPECT_GT(si.nMax + 1, static_cast<int>(si.nPage));
  const RECT before = ItemRect(first, true);
  SendMessage(tree, WM_HSCROLL, SB_LINERIGHT, 0);
  const RECT after = ItemRect(first, true);
  // The bar starts at 0, so the label must have moved left by exactly the new position.
  EXPECT_EQ(before.left - after.left, GetScrollPos(tree, SB_HORZ));
  EXPECT_GT(GetScrollPos(tree, SB_HORZ), 0);
}

}  // namespace

namespace {

TEST_F(TreeTest, CheckBoxTreesTickByClickAndSpace) {
  MakeTree(TVS_CHECKBOXES | TVS_HASBUTTONS);
  HTREEITEM a = Add("Dimmer");
  HTREEITEM b = Add("Relay");
  // The test supplies no state images, so the check box style must have brought its own list.
  ASSERT_NE(SendMessage(tree, TVM_GETIMAGELIST, TVSIL_STATE, 0), 0);
  // State image 1 is the empty box and 2 the ticked one. The macro shifts the index into bits 12
  // to 15, giving 0x1000 and 0x2000.
  EXPECT_EQ(State(a, TVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
  const RECT label = ItemRect(a, true);
  int cx = 0, cy = 0;
  ImageList_GetIconSize(reinterpret_cast<HIMAGELIST>(SendMessage(tree, TVM_GETIMAGELIST, TVSIL_STATE, 0)), &cx, &cy);
  // The box stands directly left of the label, so half its width back is its middle. With an image
  // 16 wide and a label at 40, x is 32.
  const POINT box{label.left - cx / 2, (label.top + label.bottom) / 2};
  TVHITTESTINFO info;
  info.pt = box;
  EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info))), a);
  EXPECT_EQ(info.flags, TVHT_ONITEMSTATEICON);
  SendMessage(tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(box.x, box.y));
  EXPECT_EQ(State(a, TVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
  // Space acts on the caret item, and the click on the box is not relied on to have set it.
  Select(b);
  Key(VK_SPACE);
  EXPECT_EQ(State(b, TVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
  // A second press takes the tick away again, so Space switches between images 1 and 2 and does
  // not count on.
  Key(VK_SPACE);
  EXPECT_EQ(State(b, TVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
}

}  // namespace
