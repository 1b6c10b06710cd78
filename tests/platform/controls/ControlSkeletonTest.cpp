// The skeleton every control stands on: its state lives from WM_NCCREATE to
// WM_NCDESTROY, it paints the whole client area without erasing, keeps the
// font it is given, and passes every other message to the control's own
// handler; and the owner-draw sender fills in what the owner is told.
#include <vector>

#include "ControlTestSupport.h"
#include "platform/controls/ControlSkeleton.h"
#include "platform/controls/Menu.h"
#include "platform/controls/OwnerDraw.h"
#include "platform/gdi/SystemTables.h"

namespace {

// Everything the probe's callbacks observe, gathered where a test can read it afterwards. SetUp
// replaces the whole object, so each test counts from zero.
struct Log {
  std::vector<UINT> handled;
  int creates = 0;
  int destroys = 0;
  int paints = 0;
  std::vector<BOOL> fontRedraws;
  const CREATESTRUCT* lastCreate = nullptr;
  // Holds the pointer from the create structure, not a copy of the text, so the caller's string
  // must outlive the comparison. The test passes a literal, which does.
  LPCSTR createdName = nullptr;
};
Log g_log;

// The value is 0 until the create callback writes 7, so reading 7 later shows that the callback
// ran on this same state.
struct ProbeState : controls::ControlState {
  int value = 0;
};

void Create(HWND, ProbeState* s, const CREATESTRUCT* cs) {
  ++g_log.creates;
  g_log.createdName = cs ? cs->lpszName : nullptr;
  // The 7 is seen again in two places: as the answer to WM_USER and, times ten, as the red part of
  // the painted colour.
  s->value = 7;
}
void Destroy(HWND hwnd, ProbeState* s) {
  ++g_log.destroys;
  // The state is still there while the control lets go of what it holds.
  EXPECT_EQ(controls::StateOf<ProbeState>(hwnd), s);
}
// Fills just the top left 4 by 4 pixels, which is enough because the test samples pixel (1, 1).
void Paint(HWND, ProbeState* s, HDC dc) {
  ++g_log.paints;
  RECT r{0, 0, 4, 4};
  FillSolidRect(dc, &r, RGB(s->value * 10, 0, 0));
}
void FontChanged(HWND, ProbeState*, BOOL redraw) {
  g_log.fontRedraws.push_back(redraw);
}
// Logs a message before acting on it, so the list holds exactly what the skeleton passed on, in
// order of arrival.
LRESULT Handle(HWND hwnd, ProbeState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  g_log.handled.push_back(message);
  if (message == WM_USER) return s->value;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

constexpr controls::ControlClass<ProbeState> kProbe{
    .create = Create, .destroy = Destroy, .paint = Paint, .fontChanged = FontChanged, .handle = Handle};
// Has no create, destroy or fontChanged callback. With keepsFont off, the font messages are
// expected to arrive in Handle, which the font test counts.
constexpr controls::ControlClass<ProbeState> kFontless{.paint = Paint, .keepsFont = false, .handle = Handle};

class ControlSkeletonTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    g_log = Log{};
    // The static initialiser runs once per process, however many tests use the fixture.
    // Registering the same class names again for the second test would fail, and the stored result
    // would no longer tell whether the first attempt worked.
    static bool registered = [] {
      WNDCLASS wc;
      // A window procedure has to be a plain function pointer, so the lambda can't capture. It
      // reaches kProbe because that is a namespace-scope constant.
      wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) {
        return controls::RunControl(kProbe, h, m, w, l);
      };
      wc.lpszClassName = "SkeletonProbe";
      WNDCLASS plain;
      plain.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) {
        return controls::RunControl(kFontless, h, m, w, l);
      };
      plain.lpszClassName = "SkeletonFontless";
      return RegisterClass(&wc) != 0 && RegisterClass(&plain) != 0;
    }();
    ASSERT_TRUE(registered);
  }
};

TEST_F(ControlSkeletonTest, StateLivesFromCreationToDestruction) {
  // Inside a fixture test, Create means the ControlTest member that makes a child window. It hides
  // the probe callback of the same name above.
  HWND probe = Create("SkeletonProbe", "probe", 0, 0, 0, 20, 20, 1);
  ASSERT_TRUE(probe);
  EXPECT_EQ(g_log.creates, 1);
  EXPECT_STREQ(g_log.createdName, "probe");
  ASSERT_NE(controls::StateOf<ProbeState>(probe), nullptr);
  EXPECT_EQ(SendMessage(probe, WM_USER, 0, 0), 7);
  // The skeleton's own messages never reach the handler.
  EXPECT_EQ(SendMessage(probe, WM_ERASEBKGND, 0, 0), 1);
  PaintNow(probe);
  EXPECT_GT(g_log.paints, 0);
  // The red of 70 is the state's 7 times 10, so this checks both that the probe painted and that
  // it was handed its own state.
  EXPECT_EQ(Pixel(probe, 1, 1), RGB(70, 0, 0));
  for (UINT m : g_log.handled) {
    EXPECT_NE(m, static_cast<UINT>(WM_PAINT));
    EXPECT_NE(m, static_cast<UINT>(WM_ERASEBKGND));
    EXPECT_NE(m, static_cast<UINT>(WM_NCCREATE));
  }
  DestroyWindow(probe);
  EXPECT_EQ(g_log.destroys, 1);
  // The handle is already dead here; looking up its state must give null and not a stale pointer.
  EXPECT_EQ(controls::StateOf<ProbeState>(probe), nullptr);
}

TEST_F(ControlSkeletonTest, FontsAreKeptOnlyByControlsThatKeepThem) {
  HWND probe = Create("SkeletonProbe", "", 0, 0, 0, 20, 20, 1);
  HWND fontless = Create("SkeletonFontless", "", 0, 30, 0, 20, 20, 2);
  const auto font = reinterpret_cast<WPARAM>(GetStockObject(ANSI_VAR_FONT));
  struct Case {
    HWND window;
    LPARAM redraw;
    LRESULT kept;
  };
  // The first two rows differ only in the redraw flag, which must reach fontChanged as given. The
  // last row expects 0 because Handle passes the font messages to DefWindowProc.
  const Case cases[] = {{probe, FALSE, static_cast<LRESULT>(font)},
                        {probe, TRUE, static_cast<LRESULT>(font)},
                        {fontless, TRUE, 0}};
  for (const Case& c : cases) {
    SendMessage(c.window, WM_SETFONT, font, MAKELPARAM(c.redraw, 0));
    EXPECT_EQ(SendMessage(c.window, WM_GETFONT, 0, 0), c.kept);
  }
  // Two entries for three WM_SETFONT messages: the fontless window adds none.
  EXPECT_EQ(g_log.fontRedraws, (std::vector<BOOL>{FALSE, TRUE}));
  // The control that keeps no font hears both messages itself.
  int heard = 0;
  // The comparison adds 1 or 0 per message. The fontless window was sent one WM_SETFONT and one
  // WM_GETFONT, which makes 2; a higher count would mean that the probe's font messages had leaked
  // through to its handler.
  for (UINT m : g_log.handled) heard += m == WM_SETFONT || m == WM_GETFONT;
  EXPECT_EQ(heard, 2);
  DestroyWindow(probe);
  DestroyWindow(fontless);
}

TEST_F(ControlSkeletonTest, OwnerDrawMessagesCarryTheItemToTheOwner) {
  HWND button = Create(WC_BUTTON, "", BS_OWNERDRAW, 0, 0, 40, 20, 44);
  // Drops anything the button sent while being created, so that the later count of one notice
  // covers the measure request alone.
  ClearNotices();
  // Owner and control id are taken from the window itself: its parent, and the 44 it was created
  // with. The type is whatever the caller passes, here a list box although the window is a button.
  const controls::OwnerDrawItem item = controls::ControlOwnerItem(button, ODT_LISTBOX, 3, 0xABC);
  EXPECT_EQ(item.owner, parent);
  // The 11 and 5 are the width and height proposed to the owner. The parent overwrites the height
  // and leaves the width, so 11 comes back unchanged.
  const MEASUREITEMSTRUCT mis = controls::SendMeasureItem(item, 11, 5);
  EXPECT_EQ(mis.itemHeight, 20u);  // the test parent answers 20
  EXPECT_EQ(mis.itemWidth, 11u);
  EXPECT_EQ(mis.CtlID, 44u);
  EXPECT_EQ(mis.itemID, 3u);
  EXPECT_EQ(mis.itemData, 0xABCu);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].message, static_cast<UINT>(WM_MEASUREITEM));
  EXPECT_EQ(notices[0].wParam, 44u);
  // A menu's item goes to the loop's owner, with the menu as the item's window.
  HMENU menu = CreatePopupMenu();
  // Static so that the captureless window procedure below can write to it. The structure is copied
  // there because the sender's own need not outlive the message.
  static DRAWITEMSTRUCT drawn;
  WNDCLASS wc;
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_DRAWITEM) {
      drawn = *reinterpret_cast<DRAWITEMSTRUCT*>(l);
      EXPECT_EQ(w, 0u);
      return TRUE;
    }
    return DefWindowProc(h, m, w, l);
  };
  wc.lpszClassName = "SkeletonMenuOwner";
  RegisterClass(&wc);
  HWND owner =
      CreateWindowEx(0, "SkeletonMenuOwner", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HDC dc = GetDC(owner);
  const RECT r{1, 2, 30, 40};
  controls::SendDrawItem(controls::MenuOwnerItem(owner, menu, 77, 0x55), dc, r, ODS_SELECTED | ODS_CHECKED);
  ReleaseDC(owner, dc);
  EXPECT_EQ(drawn.CtlType, ODT_MENU);
  EXPECT_EQ(drawn.CtlID, 0u);
  EXPECT_EQ(reinterpret_cast<HMENU>(drawn.hwndItem), menu);
  EXPECT_EQ(drawn.itemID, 77u);
  EXPECT_EQ(drawn.itemData, 0x55u);
  EXPECT_EQ(drawn.itemAction, ODA_DRAWENTIRE);
  EXPECT_EQ(drawn.itemState, ODS_SELECTED | ODS_CHECKED);
  EXPECT_TRUE(EqualRect(&drawn.rcItem, &r));
  // Without an owner nothing is sent.
  drawn = DRAWITEMSTRUCT{};
  // The record was zeroed just before, so an item id of 0 instead of 77 shows that no window
  // received the message.
  controls::SendDrawItem(controls::MenuOwnerItem(nullptr, menu, 77, 0x55), nullptr, r, 0);
  EXPECT_EQ(drawn.itemID, 0u);
  DestroyWindow(owner);
  DestroyMenu(menu);
  DestroyWindow(button);
}

}  // namespace
