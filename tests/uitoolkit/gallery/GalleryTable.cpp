// The table of mouse and keyboard cases, run on the gallery with real X
// input while the program's own loops run, each with the result a desktop
// user expects; and the program that runs it.
//
//   uitoolkit_gallery_table [SHOTS-DIR]
//
// Needs an X display with the test extension and a window manager (the
// cases about floating bars ask the window manager what it did). Prints one
// line per case and "N cases ran, M held"; exits 0 when every case held,
// 1 when one did not, 77 without a display.
#include <QApplication>
#include <QWidget>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Gallery.h"
#include "GalleryDriver.h"
#include "grid/GridCellSXCombo.h"
#include "grid/GridCellSXOnOff.h"
#include "grid/GridCtrl.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Menu.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/FrameWnd.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/framework/PropertySheet.h"
#include "platform/gdi/Surface.h"
#include "platform/qt/QtHost.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "platform/window/ScrollBar.h"
#include "uitoolkit/bars/DockWindow.h"
#include "uitoolkit/bars/ExpButton.h"
#include "uitoolkit/bars/TabCtrlBar.h"
#include "uitoolkit/bars/ToolBar.h"
#include "uitoolkit/controls/HexEdit.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/menus/MenuWndHook.h"

namespace gallery {
namespace {

// Folder for the pictures, borrowed from the caller of RunTable; null means that Shot takes none.
// It is set before the runner thread starts and not changed after that, so the thread reads it
// without a lock.
const char* g_shots = nullptr;

// ---- What the cases look at -------------------------------------------------------------------------

RECT ScreenRect(HWND w) {
  // Zeroed first, so that a call which fills nothing in gives an empty rectangle and not whatever
  // was on the stack.
  RECT r{};
  GetWindowRect(w, &r);
  return r;
}
// Works in whatever coordinates the rectangle is in: a ScreenRect result can go straight to the
// driver, a client rectangle has to pass through ToScreen as well. The halves are whole numbers,
// so edges 10 and 31 give 20.
POINT Center(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
// The point is taken by value, so the caller's own copy keeps its client coordinates. The driver
// moves the pointer in screen coordinates, which is why each position a case computes inside a
// window ends up here or in ClientToScreenRect.
POINT ToScreen(HWND w, POINT p) {
  ClientToScreen(w, &p);
  return p;
}
// Both corners go through the conversion on their own, so the result keeps the width and height of
// r and needs no knowledge of the window's border or caption.
RECT ClientToScreenRect(HWND w, RECT r) {
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ClientToScreen(w, &a);
  ClientToScreen(w, &b);
  return RECT{a.x, a.y, b.x, b.y};
}
std::string ClassOf(HWND w) {
  // A name longer than 63 characters would be cut. The zeroed buffer makes the result an empty
  // string if nothing is written, which then matches none of the class names the cases look for.
  char cls[64] = {};
  GetClassName(w, cls, sizeof cls);
  return cls;
}
// The text is copied into a std::string here because GetString points into a temporary that is
// gone at the end of the statement.
std::string TextOf(HWND w) { return GetWindowTextString(w).GetString(); }
DWORD StyleOf(HWND w) { return static_cast<DWORD>(GetWindowLong(w, GWL_STYLE)); }
// Shorthand for messages with few parameters. The cases use it inside functions they hand to the
// user-interface thread through Ui, Get, Expect or Stays, so the control answers on the thread
// that owns it.
LRESULT Msg(HWND w, UINT m, WPARAM wp = 0, LPARAM lp = 0) { return SendMessage(w, m, wp, lp); }

// The visible top-level windows of a class, topmost first.
std::vector<HWND> TopLevels(const char* cls) {
  // A null class name lists the visible top-level windows of every class; TitledWindow uses that
  // to search by title.
  std::vector<HWND> out;
  // GW_CHILD starts at the top of the stacking order and GW_HWNDNEXT steps down, so the first
  // window found is the uppermost. Hidden windows are left out: a list that exists but is not
  // dropped must not count as open.
  for (HWND t = GetWindow(GetDesktopWindow(), GW_CHILD); t; t = GetWindow(t, GW_HWNDNEXT))
    if (IsWindowVisible(t) && (!cls || ClassOf(t) == cls)) out.push_back(t);
  return out;
}
// Null is the cases' test for a closed list. It does not tell which combo box the list belongs to,
// so a case that starts with another list open would be misled; Reset closes them beforehand. The
// list of a simple combo is a child of its control and does not show up here.
HWND DroppedList() {
  const std::vector<HWND> lists = TopLevels("ComboLBox");
  return lists.empty() ? nullptr : lists.front();
}
// A visible top-level window titled so.
HWND TitledWindow(const char* title) {
  // The match is on the whole title. When several windows share it the uppermost is returned,
  // because TopLevels lists them in that order.
  for (HWND t : TopLevels(nullptr))
    if (TextOf(t) == title) return t;
  return nullptr;
}
// Gives the middle of an item's row as a screen point, for a dropped list and for a plain list box
// alike. The rectangle follows the scroll position, so an item that is scrolled out gives a point
// outside the list: cases put the list at a known position before they ask.
POINT ListItem(HWND list, int index) {
  RECT r{};
  Msg(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  return ToScreen(list, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}
HWND View() { return Gallery().view; }
HWND Item(int id) { return Gallery().Item(id); }
// Null while the gallery has no frame. Reset waits for it to be there and the message loop in
// RunTable checks for it, because one docking case closes the gallery and makes a new one, after
// which the handle is a different one.
HWND Frame() { return Gallery().frame ? Gallery().frame->m_hWnd : nullptr; }
// The index counts from 0, and -1 means that nothing is chosen. The lists hold Alpha, Bravo,
// Charlie and so on in order, so Delta is 3 and Whiskey 22.
int Sel(int id) { return static_cast<int>(Msg(Item(id), CB_GETCURSEL)); }
// A bar's dock bar id, or 0 when it is hidden.
int DockedOn(CControlBar* bar) {
  // The result tells three states apart: 0 for hidden or without a dock bar, AFX_IDW_DOCKBAR_FLOAT
  // for floating, and the id of an edge for docked there. A floating bar has a dock bar too, the
  // one inside its small frame, so a non-zero result alone does not mean docked.
  return bar && ::IsWindowVisible(bar->m_hWnd) && bar->m_pDockBar ? bar->m_pDockBar->GetDlgCtrlID() : 0;
}
// The floating frame a bar is in (null while docked).
HWND FloatingFrameOf(CControlBar* bar) {
  // DockedOn answers the float id just when m_pDockBar is set, so the next line can follow the
  // pointer without a check of its own. A bar that floats but is hidden gives 0 there and
  // therefore null here.
  if (!bar || DockedOn(bar) != AFX_IDW_DOCKBAR_FLOAT) return nullptr;
  return ::GetParent(bar->m_pDockBar->m_hWnd);
}
// A point in a floating frame's caption, away from its buttons.
POINT FloatingCaption(HWND frame) {
  // The caption lies between the window's top edge and the top of its client area, so its height
  // need not be known. With the window's top at 100 and the client area's at 120 the point is at y
  // 111.
  RECT w = ScreenRect(frame);
  POINT top{0, 0};
  ClientToScreen(frame, &top);
  return POINT{w.left + 24, (w.top + top.y) / 2 + 1};
}
// A point in the caption of the docked Project bar, on its grip lines.
POINT ProjectCaption() {
  CKTTabCtrlBar* bar = Gallery().project;
  CRect grip;
  bar->GetCaptionRect(grip);
  // The middle of the caption gives the coordinate across it; the coordinate along it is then
  // replaced by a fixed distance from its start. A horizontally docked bar has a standing caption,
  // so there y is replaced, and otherwise x.
  POINT p = Center(grip);
  if (bar->IsDockedHorizontal())
    p.y = grip.top + 40;
  else
    p.x = grip.left + 60;
  return ToScreen(bar->m_hWnd, p);
}
// The main frame's client area in screen coordinates.
RECT FrameClient() {
  // The drags that dock a bar aim a few pixels inside this rectangle. It is asked for again for
  // each drag, since docking a bar can go together with a new layout of the frame.
  RECT c{};
  GetClientRect(Frame(), &c);
  return ClientToScreenRect(Frame(), c);
}
POINT ToolButton(CKTToolBar* bar, UINT id) {
  RECT r{};
  // GetItemRect wants a position in the bar and the cases know command ids, hence the step through
  // CommandToIndex.
  bar->GetItemRect(bar->CommandToIndex(id), &r);
  return ToScreen(bar->m_hWnd, Center(r));
}
bool HasCommand(UINT id) {
  // The list holds the commands noted since Notes was last cleared. Reset clears it just before a
  // case runs, so a hit here is the work of the case itself and not of one before it.
  const auto& c = Notes().commands;
  return std::find(c.begin(), c.end(), id) != c.end();
}
POINT HexCell(int offset) {
  // A byte takes three character cells in the hex area, and half a character more lands the point
  // on its first digit. With 16 bytes a row and row 2 at the top, offset 37 is row 37 / 16 - 2 = 0
  // and column 5, so x is HexX plus 15.5 characters. An offset above the top row gives a negative
  // y, outside the editor.
  const HexEditModel& m = Gallery().hex->Model();
  const int row = offset / m.BytesPerRow() - m.TopRow();
  const int column = offset % m.BytesPerRow();
  POINT p{m.HexX() + 3 * column * m.CharWidth() + m.CharWidth() / 2, row * m.LineHeight() + m.LineHeight() / 2};
  return ToScreen(Gallery().hex->m_hWnd, p);
}
POINT GridCell(int row, int col) {
  RECT r{};
  Gallery().grid->GetCellRect(row, col, &r);
  return ToScreen(Gallery().grid->m_hWnd, Center(r));
}
bool GridEditing() {
  // The cell's editor is a child window of the grid that holds the focus. IsChild is false for the
  // grid itself, so a grid that merely has the focus does not count as editing.
  HWND f = GetFocus();
  return f && Gallery().grid && IsChild(Gallery().grid->m_hWnd, f);
}
// Asks Qt and not the window helpers above, so it holds for whichever widget Qt has as its active
// modal one. It has the shape of a condition and is handed to Expect as it is.
bool ModalQtBox() { return QApplication::activeModalWidget() != nullptr; }

// ---- Cases -------------------------------------------------------------------------------------------

struct Ctx {
  // A reference to the driver in RunTable, which joins the runner thread before the driver goes
  // out of scope.
  const Driver& d;
  // Empty as long as nothing has failed. RunCases counts a case as held only if it returned true
  // and this is empty, so a failed wait still fails the case where its return value is ignored.
  std::string why;
  // Records the first expectation that did not hold.
  bool Expect(const std::function<bool()>& condition, const char* what, int milliseconds = 3000) {
    // Returns as soon as the condition is true, and runs it on the user-interface thread about
    // every 10 ms until then. A condition may therefore run many times: it can store what it
    // found, as in (list = DroppedList()) != nullptr, but it must not do anything that adds up.
    // Not for things that must not happen, which would pass at the first look; those go to Stays.
    if (d.Until(condition, milliseconds)) return true;
    // Later failures often follow from the first one, so the first text is the one that is kept
    // and printed.
    if (why.empty()) why = what;
    return false;
  }
  // An expectation that must still hold after the program had time to react.
  bool Stays(const std::function<bool()>& condition, const char* what) {
    // Meant for things that must not happen. The condition is checked once, after the program has
    // worked off what it was sent and has had 150 ms more: a check right away would pass before a
    // late command or a late close could show itself.
    d.Settle(150);
    if (d.Get<bool>(condition)) return true;
    if (why.empty()) why = what;
    return false;
  }
  template <class T>
  T Get(const std::function<T()>& f) {
    // Runs f on the user-interface thread and brings its result back to the case. T needs a
    // default value, because the driver makes one first and assigns to it inside the call.
    return d.Get<T>(f);
  }
  // Waits until f is done, so lambdas may capture the case's local variables by reference.
  void Ui(const std::function<void()>& f) { d.Ui(f); }
};

// One row of the table. The number printed for a case, and used by GALLERY_ONLY, is its place in
// the whole table counted from 1, so a case put in between moves the numbers after it.
struct Case {
  const char* kind;
  // More than a label: RunCases looks for parts of two of these names to decide when to take a
  // picture, so a change of wording there loses the picture.
  const char* name;
  // Runs on the runner thread and reaches the windows through Ctx. True means that the case held.
  std::function<bool(Ctx&)> run;
};

// Gives a control the focus as a program would, so that a case can start from it.
void Focus(Ctx& c, int id) {
  // Sets the focus within the program alone. The X server's focus is a separate matter:
  // Driver::Key waits for it to be in the active window before it sends a key.
  c.Ui([id] { ::SetFocus(Item(id)); });
}

// Opens a drop-down list with a click on its field and waits for the list on the screen.
HWND OpenByClick(Ctx& c, int id, bool arrow) {
  // The arrow is aimed at 8 pixels inside the right edge. The middle of the control does for a
  // plain drop-down list, but in the editable combo box it is the edit, and a click there would
  // place the caret.
  const POINT p = c.Get<POINT>([&] {
    RECT r = ScreenRect(Item(id));
    return arrow ? POINT{r.right - 8, (r.top + r.bottom) / 2} : Center(r);
  });
  c.d.Click(p);
  HWND list = nullptr;
  // The condition stores the list it finds, so list is set once Expect is true. The program
  // regards the list as shown at that point; the X server may not have mapped it yet, so callers
  // that go on to click in it use WaitMapped first.
  if (!c.Expect([&] { return (list = DroppedList()) != nullptr; }, "the list does not drop down")) return nullptr;
  return list;
}

// Waits until the X server has the window on the screen. Input goes to whatever the server has
// under the pointer, so a click sent before that would land on the window beneath. The result may
// be ignored, since the reason is recorded in the context either way.
bool WaitMapped(Ctx& c, HWND w, const char* what) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  // The loop runs on the runner thread. Viewable makes its own short trip to the user-interface
  // thread for the window's id and then asks the server over the driver's connection, which leaves
  // the program free to show the window in between.
  while (!c.d.Viewable(w)) {
    if (std::chrono::steady_clock::now() > end) {
      if (c.why.empty()) c.why = what;
      return false;
    }
    usleep(10000);
  }
  return true;
}

// The cases share one gallery that lives on from case to case. Reset closes what is open and
// clears the notes but does not put back values, so a case that depends on a value sets it first.
std::vector<Case> ButtonCases() {
  return {
      {"push button", "a click sends BN_CLICKED",
       [](Ctx& c) {
         c.d.Click(c.Get<POINT>([] { return Center(ScreenRect(Item(kPush))); }));
         return c.Expect([] { return Notes().Noted(kPush, BN_CLICKED); }, "no BN_CLICKED");
       }},
      {"push button", "Space on the focused button presses it",
       [](Ctx& c) {
         Focus(c, kPush);
         c.d.Key(kSpace);
         return c.Expect([] { return Notes().Noted(kPush, BN_CLICKED); }, "no BN_CLICKED");
       }},
      {"push button", "a press dragged off the button and let go there does nothing",
       [](Ctx& c) {
         const RECT r = c.Get<RECT>([] { return ScreenRect(Item(kPush)); });
         // The release comes 40 pixels below the button. The two checks after it are for different
         // things: that no click was noted, and that the button is not still drawn pushed.
         c.d.Drag(Center(r), POINT{r.left + 10, r.bottom + 40}, 4);
         return c.Stays([] { return !Notes().Noted(kPush, BN_CLICKED); }, "the button was clicked") &&
                c.Stays([] { return !(Msg(Item(kPush), BM_GETSTATE) & BST_PUSHED); }, "the button stays pushed");
       }},
      {"push button", "Alt with its mnemonic presses it",
       [](Ctx& c) {
         // The focus starts in the edit, so the mnemonic has to be carried from another control to
         // the button. For letters the X key symbol is the character's own code, which is why 'p'
         // can be passed as a key.
         Focus(c, kEdit);
         c.d.Key('p', kAlt);
         return c.Expect([] { return Notes().Noted(kPush, BN_CLICKED); }, "no BN_CLICKED");
       }},
      {"push button", "Return on a focused push button presses that button, not the default one",
       [](Ctx& c) {
         Focus(c, kPush);
         c.d.Key(kReturn);
         // A second check is needed because the button's click alone would not show whether the
         // dialog's default button ran as well.
         return c.Expect([] { return Notes().Noted(kPush, BN_CLICKED); }, "no BN_CLICKED") &&
                c.Stays([] { return Notes().okCount == 0; }, "the default button ran");
       }},
      {"push button", "Return in an edit runs the default button",
       [](Ctx& c) {
         Focus(c, kEdit);
         c.d.Key(kReturn);
         return c.Expect([] { return Notes().okCount == 1; }, "the default button did not run");
       }},
      {"push button", "Escape in an edit runs Cancel",
       [](Ctx& c) {
         Focus(c, kEdit);
         c.d.Key(kEscape);
         return c.Expect([] { return Notes().cancelCount == 1; }, "Cancel did not run");
       }},
      {"check box", "a click checks it and a second click clears it",
       [](Ctx& c) {
         // Set by a message, so that the outcome does not hang on what an earlier case left in the
         // box.
         c.Ui([] { Msg(Item(kCheck), BM_SETCHECK, BST_UNCHECKED); });
         const POINT p = c.Get<POINT>([] { return Center(ScreenRect(Item(kCheck))); });
         c.d.Click(p);
         if (!c.Expect([] { return Msg(Item(kCheck), BM_GETCHECK) == BST_CHECKED; }, "the click did not check it"))
           return false;
         c.d.Settle(450);  // not a double click
         c.d.Click(p);
         return c.Expect([] { return Msg(Item(kCheck), BM_GETCHECK) == BST_UNCHECKED; }, "the second click did not clear it");
       }},
      {"check box", "Space toggles the focused check box",
       [](Ctx& c) {
         c.Ui([] { Msg(Item(kCheck), BM_SETCHECK, BST_UNCHECKED); });
         Focus(c, kCheck);
         c.d.Key(kSpace);
         return c.Expect([] { return Msg(Item(kCheck), BM_GETCHECK) == BST_CHECKED; }, "Space did not check it");
       }},
      {"check box", "a double click toggles it twice",
       [](Ctx& c) {
         c.Ui([] { Msg(Item(kCheck), BM_SETCHECK, BST_UNCHECKED); });
         c.d.DoubleClick(c.Get<POINT>([] { return Center(ScreenRect(Item(kCheck))); }));
         c.d.Settle(100);
         // The box ends as it began, so its state alone would also pass if nothing had happened.
         // The two notes show that the clicks were taken.
         return c.Expect([] { return Notes().notes.size() >= 2 && Msg(Item(kCheck), BM_GETCHECK) == BST_UNCHECKED; },
                         "a double click is not two toggles");
       }},
      {"radio button", "a click chooses it and clears the others of its group",
       [](Ctx& c) {
         c.Ui([] { ::CheckRadioButton(View(), kRadioA, kRadioC, kRadioA); });
         c.d.Click(c.Get<POINT>([] { return Center(ScreenRect(Item(kRadioB))); }));
         return c.Expect([] {
           return Msg(Item(kRadioB), BM_GETCHECK) == BST_CHECKED && Msg(Item(kRadioA), BM_GETCHECK) == BST_UNCHECKED;
         }, "B is not the only one chosen");
       }},
      {"radio button", "Down moves to the next of the group and chooses it",
       [](Ctx& c) {
         c.Ui([] { ::CheckRadioButton(View(), kRadioA, kRadioC, kRadioA); });
         Focus(c, kRadioA);
         c.d.Key(kDown);
         return c.Expect([] {
           return GetFocus() == Item(kRadioB) && Msg(Item(kRadioB), BM_GETCHECK) == BST_CHECKED &&
                  Msg(Item(kRadioA), BM_GETCHECK) == BST_UNCHECKED;
         }, "B has not the focus and the choice");
       }},
      {"radio button", "Tab from the check box goes to the chosen radio button of the group",
       [](Ctx& c) {
         // The last button of the group is the chosen one, so a Tab that simply went to the
         // group's first button would fail the case.
         c.Ui([] { ::CheckRadioButton(View(), kRadioA, kRadioC, kRadioC); });
         Focus(c, kCheck);
         c.d.Key(kTab);
         return c.Expect([] { return GetFocus() == Item(kRadioC); }, "Tab went elsewhere");
       }},
      {"dialog", "Tab and Shift+Tab move through the controls and back",
       [](Ctx& c) {
         Focus(c, kPush);
         c.d.Key(kTab);
         // Rests on OK being the next stop after the push button in the tab order; a control put
         // between the two breaks this case and not the program.
         if (!c.Expect([] { return GetFocus() == Item(IDOK); }, "Tab did not reach OK")) return false;
         c.d.Key(kTab, kShift);
         return c.Expect([] { return GetFocus() == Item(kPush); }, "Shift+Tab did not come back");
       }},
  };
}

std::vector<Case> EditCases() {
  return {
      {"edit", "a click puts the caret there and typing inserts",
       [](Ctx& c) {
         c.Ui([] { SetWindowText(Item(kEdit), "Lobby panel one"); });
         const RECT r = c.Get<RECT>([] { return ScreenRect(Item(kEdit)); });
         // Six pixels inside the right edge is beyond the end of the text, so the caret goes after
         // the last character and the x is appended: "Lobby panel one" becomes "Lobby panel onex".
         // A longer text would have to leave that space free.
         c.d.Click(POINT{r.right - 6, (r.top + r.bottom) / 2});
         if (!c.Expect([] { return GetFocus() == Item(kEdit); }, "the click did not give the edit the focus")) return false;
         c.d.Type("x");
         return c.Expect([] { return TextOf(Item(kEdit)) == "Lobby panel onex"; }, "the text is not 'Lobby panel onex'");
       }},
      {"edit", "a double click selects the word",
       [](Ctx& c) {
         c.Ui([] { SetWindowText(Item(kEdit), "Lobby panel one"); });
         const RECT r = c.Get<RECT>([] { return ScreenRect(Item(kEdit)); });
         // Twelve pixels from the left edge is within the first word.
         c.d.DoubleClick(POINT{r.left + 12, (r.top + r.bottom) / 2});
         return c.Expect([] {
           DWORD a = 0, b = 0;
           Msg(Item(kEdit), EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
           // "Lobby" covers 0 to 5. An end of 6 is accepted as well, for a selection that takes in
           // the space after the word.
           return a == 0 && (b == 5 || b == 6);
         }, "'Lobby' is not selected");
       }},
      {"edit", "Home, then Shift+End selects the whole line",
       [](Ctx& c) {
         c.Ui([] { SetWindowText(Item(kEdit), "Lobby panel one"); });
         Focus(c, kEdit);
         c.d.Key(kHome);
         c.d.Key(kEnd, kShift);
         return c.Expect([] {
           DWORD a = 0, b = 0;
           Msg(Item(kEdit), EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
           // "Lobby panel one" is 15 characters long, so 0 to 15 is the whole line.
           return a == 0 && b == 15;
         }, "the line is not selected");
       }},
      {"edit", "a press dragged across the text selects it",
       [](Ctx& c) {
         c.Ui([] { SetWindowText(Item(kEdit), "Lobby panel one"); });
         const RECT r = c.Get<RECT>([] { return ScreenRect(Item(kEdit)); });
         // The press is before the first letter and the release beyond the last one, so the
         // selection should run over all 15 characters without the drag having to hit exact letter
         // positions.
         c.d.Drag(POINT{r.left + 4, (r.top + r.bottom) / 2}, POINT{r.right - 4, (r.top + r.bottom) / 2}, 6);
         return c.Expect([] {
           DWORD a = 0, b = 0;
           Msg(Item(kEdit), EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
           return a == 0 && b == 15;
         }, "the drag did not select the text");
       }},
      {"edit", "a right click opens its context menu and Escape closes it",
       [](Ctx& c) {
         c.d.RightClick(c.Get<POINT>([] { return Center(ScreenRect(Item(kEdit))); }));
         if (!c.Expect([] { return GetOpenMenuWindow() != nullptr; }, "no context menu")) return false;
         c.d.Key(kEscape);
         // Escape has to be used up by the menu. If it also reached the dialog, Cancel would be
         // noted, and that may come a moment after the menu has closed, hence Stays.
         return c.Expect([] { return GetOpenMenuWindow() == nullptr; }, "Escape did not close the menu") &&
                c.Stays([] { return Notes().cancelCount == 0; }, "Escape reached the dialog");
       }},
      {"multi-line edit", "Return starts a new line and does not run the default button",
       [](Ctx& c) {
         c.Ui([] { SetWindowText(Item(kMultiEdit), "one"); });
         Focus(c, kMultiEdit);
         // Ctrl+End first, so that the new line comes after "one" wherever the caret was. The edit
         // hands its line ends out as CR LF, so the text expected is "one\r\ntwo".
         c.d.Key(kEnd, kControl);
         c.d.Key(kReturn);
         c.d.Type("two");
         return c.Expect([] { return TextOf(Item(kMultiEdit)) == "one\r\ntwo"; }, "no new line") &&
                c.Stays([] { return Notes().okCount == 0; }, "the default button ran");
       }},
      {"multi-line edit", "the wheel scrolls it by three lines a notch",
       [](Ctx& c) {
         std::string lines;
         // No break after the last line, so the text has exactly 30 lines and not an empty one at
         // the end.
         for (int i = 1; i <= 30; ++i) lines += "Line " + std::to_string(i) + (i < 30 ? "\r\n" : "");
         c.Ui([&] {
           SetWindowText(Item(kMultiEdit), lines.c_str());
           Msg(Item(kMultiEdit), EM_LINESCROLL, 0, -100);
         });
         c.d.Wheel(c.Get<POINT>([] { return Center(ScreenRect(Item(kMultiEdit))); }), -1);
         return c.Expect([] { return Msg(Item(kMultiEdit), EM_GETFIRSTVISIBLELINE) == 3; }, "not scrolled by 3 lines");
       }},
      {"multi-line edit", "Ctrl+End goes to the end and scrolls it into view",
       [](Ctx& c) {
         Focus(c, kMultiEdit);
         // Caret and view are both sent to the start. No text is set here: that the first visible
         // line must be past 10 asks for a text long enough to scroll that far, such as the 30
         // lines of the wheel case before this one.
         c.Ui([] { Msg(Item(kMultiEdit), EM_SETSEL, 0, 0); Msg(Item(kMultiEdit), EM_LINESCROLL, 0, -100); });
         c.d.Key(kEnd, kControl);
         return c.Expect([] {
           const int length = GetWindowTextLength(Item(kMultiEdit));
           DWORD a = 0, b = 0;
           Msg(Item(kMultiEdit), EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
           return static_cast<int>(a) == length && Msg(Item(kMultiEdit), EM_GETFIRSTVISIBLELINE) > 10;
         }, "not at the end, or not scrolled");
       }},
      {"multi-line edit", "Tab leaves it for the next control",
       [](Ctx& c) {
         Focus(c, kMultiEdit);
         c.d.Key(kTab);
         // The focus may go to whichever control comes next. The second check makes sure that the
         // key was not typed into the text on its way.
         return c.Expect([] { return GetFocus() != Item(kMultiEdit); }, "Tab stayed in the edit") &&
                c.Stays([] { return TextOf(Item(kMultiEdit)).find('\t') == std::string::npos; }, "Tab was typed");
       }},
  };
}

// The drop-down lists: the same cases for the list of the view, and the editable one.
std::vector<Case> ComboCases() {
  // Most of these cases set the choice by message before they touch the list. CB_SETCURSEL sends
  // no CBN_SELCHANGE, so one that is noted later comes from the mouse or the keyboard.
  return {
      {"drop-down list", "a click on the field drops the list, which has a scroll bar for its 23 items",
       [](Ctx& c) {
         HWND list = OpenByClick(c, kDropList, false);
         if (!list) return false;
         return c.Expect([&] {
           // Counts the rows that fit into the list's window. The lower limit of 1 guards the
           // division against an item height of 0 or an error result.
           const int rows = static_cast<int>(RectHeight(ScreenRect(list)) / std::max<LRESULT>(1, Msg(list, LB_GETITEMHEIGHT)));
           SCROLLINFO si;
           si.fMask = SIF_ALL;
           // Scroll positions count from 0, so 23 items give a maximum of 22. The page has to be
           // smaller than 23 for there to be anything to scroll, and the thumb rectangle shows
           // that the bar is laid out and not merely announced by the window style.
           return rows < 23 && (StyleOf(list) & WS_VSCROLL) && GetScrollInfo(list, SB_VERT, &si) && si.nMax == 22 &&
                  static_cast<int>(si.nPage) < 23 && GetScrollBarLayout(list, SB_VERT).thumb.bottom > 0;
         }, "the list shows no scroll bar");
       }},
      {"drop-down list", "a click on an item of the open list chooses it and closes the list",
       [](Ctx& c) {
         c.Ui([] { Msg(Item(kDropList), CB_SETCURSEL, 0); });
         HWND list = OpenByClick(c, kDropList, false);
         if (!list || !WaitMapped(c, list, "the list is not on the screen")) return false;
         // Item 4, counted from 0, is Echo. The list starts with item 0 chosen, so that the row is
         // in view and the click changes the choice.
         c.d.Click(c.Get<POINT>([&] { return ListItem(list, 4); }));
         return c.Expect([] { return Sel(kDropList) == 4 && DroppedList() == nullptr; }, "Echo is not chosen") &&
                c.Expect([] { return Notes().Noted(kDropList, CBN_SELCHANGE); }, "no CBN_SELCHANGE");
       }},
      {"drop-down list", "a click on the lowest row of the open list chooses the item under the pointer",
       [](Ctx& c) {
         c.Ui([] { Msg(Item(kDropList), CB_SETCURSEL, 0); });
         HWND list = OpenByClick(c, kDropList, false);
         if (!list || !WaitMapped(c, list, "the list is not on the screen")) return false;
         // Near the list's lower edge, on a row that may show only in part.
         const POINT p = c.Get<POINT>([&] {
           RECT r{};
           GetClientRect(list, &r);
           return ToScreen(list, POINT{r.right / 2, r.bottom - 2});
         });
         // The list itself is asked which item lies under the point, so the case needs no row
         // height and works with a last row that shows in part. The index is in the low word of
         // the answer.
         const int under = c.Get<int>([&] {
           POINT q = p;
           ScreenToClient(list, &q);
           return static_cast<int>(LOWORD(Msg(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(q.x, q.y))));
         });
         // The pointer comes into the list a little higher up and then moves to the lowest row, as
         // a hand would bring it there, so the list sees movement before the press.
         c.d.Move(POINT{p.x, p.y - 30});
         c.d.Click(p);
         return c.Expect([=] { return DroppedList() == nullptr && Sel(kDropList) == under; },
                         "another item than the one under the pointer was chosen");
       }},
      {"drop-down list", "the wheel scrolls the open list",
       [](Ctx& c) {
         c.Ui([] { Msg(Item(kDropList), CB_SETCURSEL, 0); });
         HWND list = OpenByClick(c, kDropList, false);
         if (!list || !WaitMapped(c, list, "the list is not on the screen")) return false;
         c.d.Wheel(c.Get<POINT>([&] { return Center(ScreenRect(list)); }), -1);
         // One notch is three rows, so the list goes from item 0 at the top to item 3.
         if (!c.Expect([&] { return Msg(list, LB_GETTOPINDEX) == 3; }, "the list did not scroll by 3") ||
             !c.Stays([] { return DroppedList() != nullptr; }, "the list closed"))
           return false;
         // The item under the pointer is only lit: Escape leaves the choice as it was.
         c.d.Key(kEscape);
         return c.Expect([] { return DroppedList() == nullptr && Sel(kDropList) == 0; }, "the choice changed") &&
                c.Stays([] { return !Notes().Noted(kDropList, CBN_SELCHANGE); }, "the wheel chose");
       }},
      {"drop-down list", "a click on the open list's scroll arrow scrolls it and keeps it open",
       [](Ctx& c) {
         c.Ui([] { Msg(Item(kDropList), CB_SETCURSEL, 0); });
         HWND list = OpenByClick(c, kDropList, false);
         if (!list || !WaitMapped(c, list, "the list is not on the screen")) return false;
         const POINT arrow = c.Get<POINT>([&] {
           const RECT r = ScreenRect(list);
           // Aims at the arrow at the lower end of the list's scroll bar: half the bar's width
           // plus a few pixels of border in from the right, and 6 pixels up. With a bar 16 wide
           // that is 12 pixels from the right edge.
           return POINT{r.right - 4 - GetSystemMetrics(SM_CXVSCROLL) / 2, r.bottom - 6};
         });
         c.d.Click(arrow);
         // The arrow must do one thing only. The click is inside the list's window, so the second
         // check makes sure it was not taken for a choice or for a click outside.
         return c.Expect([&] { return Msg(list, LB_GETTOPINDEX) == 1; }, "the arrow did not scroll") &&
                c.Stays([] { return DroppedList() != nullptr && Sel(kDropList) == 0; }, "the list closed or chose");
       }},
      {"drop-down list", "a press on the field, a drag to an item and a release choose it",
       [](Ctx& c) {
         c.Ui([] { Msg(Item(kDropList), CB_SETCURSEL, 0); });
         const RECT field = c.Get<RECT>([] { return ScreenRect(Item(kDropList)); });
         c.d.Move(Center(field));
         // The button stays down from here to the release over the item. Click would let it go on
         // the field and test something else.
         c.d.Press();
         HWND list = nullptr;
         if (!c.Expect([&] { return (list = DroppedList()) != nullptr; }, "the press did not drop the list")) {
           // The button must not stay down when the case gives up, or what follows would be one
           // long drag.
           c.d.Release();
           return false;
         }
         WaitMapped(c, list, "the list is not on the screen");
         const POINT to = c.Get<POINT>([&] { return ListItem(list, 5); });
         // The pointer first passes just below the field and then goes to the item, so the list
         // sees it enter and move with the button held.
         c.d.Move(POINT{to.x, field.bottom + 2});
         c.d.Move(to);
         c.d.Release();
         return c.Expect([] { return Sel(kDropList) == 5 && DroppedList() == nullptr; }, "Foxtrot is not chosen");
       }},
      {"drop-down list", "F4 drops it, Down and Return choose the next item without running the default button",
       [](Ctx& c) {
         // From item 2 (Charlie) one step down is 3 (Delta). The list closing and the choice are
         // checked together, then that Return went no further than the list.
         c.Ui([] { Msg(Item(kDropList), CB_SETCURSEL, 2); });
         Focus(c, kDropList);
         c.d.Key(kF4);
         if (!c.Expect([] { return DroppedList() != nullptr; }, "F4 did not drop the list")) return false;
         c.d.Key(kDown);
         c.d.Key(kReturn);
         return c.Expect([] { return DroppedList() == nullptr && Sel(kDropList) == 3; }, "Delta is not chosen") &&
                c.Stays([] { return Notes().okCount == 0; }, "Return ran the default button");
       }},
      {"drop-down list", "Alt+Down drops it; Escape closes it unchanged and does not cancel",
       [](Ctx& c) {
         c.Ui([] { Msg(Item(kDropList), CB_SETCURSEL, 2); });
         Focus(c, kDropList);
         c.d.Key(kDown, kAlt);
         if (!c.Expect([] { return DroppedList() != nullptr; }, "Alt+Down did not drop the list")) return false;
         // Down lights another item in the open list, which gives Escape something to take back:
         // the choice must be 2 again.
         c.d.Key(kDown);
         c.d.Key(kEscape);
         return c.Expect([] { return DroppedList() == nullptr && Sel(kDropList) == 2; }, "not closed unchanged") &&
                c.Stays([] { return Notes().cancelCount == 0; }, "Escape ran Cancel");
       }},
      {"drop-down list", "Down and Up step the closed list's choice",
       [](Ctx& c) {
         c.Ui([] { Msg(Item(kDropList), CB_SETCURSEL, 2); });
         Focus(c, kDropList);
         // Two steps down and one up from 2 end at 3, so both directions have to work for the case
         // to hold.
         c.d.Key(kDown);
         c.d.Key(kDown);
         c.d.Key(kUp);
         return c.Expect([] { return Sel(kDropList) == 3 && Notes().Noted(kDropList, CBN_SELCHANGE); }, "not at Delta") &&
                c.Stays([] { return DroppedList() == nullptr; }, "the list dropped");
       }},
      {"drop-down list", "Home and End choose the first and the last item",
       [](Ctx& c) {
         // Starts in the middle, so that End and Home each have to move the choice.
         c.Ui([] { Msg(Item(kDropList), CB_SETCURSEL, 5); });
         Focus(c, kDropList);
         c.d.Key(kEnd);
         if (!c.Expect([] { return Sel(kDropList) == 22; }, "End did not choose Whiskey")) return false;
         c.d.Key(kHome);
         return c.Expect([] { return Sel(kDropList) == 0; }, "Home did not choose Alpha");
       }},
      {"drop-down list", "typing a letter chooses the item it begins",
       [](Ctx& c) {
         c.Ui([] { Msg(Item(kDropList), CB_SETCURSEL, 0); });
         Focus(c, kDropList);
         c.d.Type("m");
         // M is the thirteenth letter and the items run from Alpha on, so Mike is item 12.
         return c.Expect([] { return Sel(kDropList) == 12; }, "Mike is not chosen");
       }},
      {"drop-down list", "a click outside the open list closes it unchanged",
       [](Ctx& c) {
         c.Ui([] { Msg(Item(kDropList), CB_SETCURSEL, 1); });
         HWND list = OpenByClick(c, kDropList, false);
         if (!list || !WaitMapped(c, list, "the list is not on the screen")) return false;
         const RECT v = c.Get<RECT>([] { return ScreenRect(View()); });
         // The lower right corner of the view, 12 pixels in, is free of controls; Reset and other
         // cases use the same spot for a click that is to hit nothing.
         c.d.Click(POINT{v.right - 12, v.bottom - 12});
         return c.Expect([] { return DroppedList() == nullptr; }, "the list stays open") &&
                c.Stays([] { return Sel(kDropList) == 1; }, "the choice changed");
       }},
      {"drop-down list", "a second click on the field closes the open list",
       [](Ctx& c) {
         HWND list = OpenByClick(c, kDropList, false);
         if (!list || !WaitMapped(c, list, "the list is not on the screen")) return false;
         // Long enough that the X server's times for the two clicks do not make them a double
         // click.
         c.d.Settle(450);
         c.d.Click(c.Get<POINT>([] { return Center(ScreenRect(Item(kDropList))); }));
         return c.Expect([] { return DroppedList() == nullptr; }, "the list stays open");
       }},
      {"drop-down combo", "a click on the arrow drops the list; a click on an item puts it in the edit",
       [](Ctx& c) {
         // Emptied, so that "Hotel" can only have come from the click on item 7.
         c.Ui([] { SetWindowText(Item(kDropDown), ""); });
         HWND list = OpenByClick(c, kDropDown, true);
         if (!list || !WaitMapped(c, list, "the list is not on the screen")) return false;
         c.d.Click(c.Get<POINT>([&] { return ListItem(list, 7); }));
         return c.Expect([] { return TextOf(Item(kDropDown)) == "Hotel" && DroppedList() == nullptr; },
                         "the edit does not show Hotel");
       }},
      {"drop-down combo", "typing goes into its edit",
       [](Ctx& c) {
         c.Ui([] { SetWindowText(Item(kDropDown), ""); });
         c.d.Click(c.Get<POINT>([] {
           const RECT r = ScreenRect(Item(kDropDown));
           return POINT{r.left + 20, (r.top + r.bottom) / 2};
         }));
         // The focus goes to the edit inside the combo box and not to the box itself, so the test
         // is for a child and not for the same handle.
         if (!c.Expect([] { return IsChild(Item(kDropDown), GetFocus()); }, "the click did not give the edit the focus"))
           return false;
         c.d.Type("lobby");
         return c.Expect([] { return TextOf(Item(kDropDown)) == "lobby"; }, "the text typed is not there") &&
                c.Expect([] { return Notes().Noted(kDropDown, CBN_EDITCHANGE); }, "no CBN_EDITCHANGE");
       }},
      {"drop-down combo", "F4 in the edit drops the list; Down and Return choose without the default button",
       [](Ctx& c) {
         c.Ui([] {
           Msg(Item(kDropDown), CB_SETCURSEL, 0);
           ::SetFocus(Item(kDropDown));
         });
         c.d.Key(kF4);
         if (!c.Expect([] { return DroppedList() != nullptr; }, "F4 did not drop the list")) return false;
         c.d.Key(kDown);
         c.d.Key(kReturn);
         return c.Expect([] { return DroppedList() == nullptr && TextOf(Item(kDropDown)) == "Bravo"; },
                         "Bravo is not chosen") &&
                c.Stays([] { return Notes().okCount == 0; }, "Return ran the default button");
       }},
      {"drop-down combo", "Escape closes the open list and does not cancel",
       [](Ctx& c) {
         c.Ui([] {
           Msg(Item(kDropDown), CB_SETCURSEL, 0);
           ::SetFocus(Item(kDropDown));
         });
         c.d.Key(kDown, kAlt);
         if (!c.Expect([] { return DroppedList() != nullptr; }, "Alt+Down did not drop the list")) return false;
         c.d.Key(kEscape);
         // Cancel and a changed text are two ways for Escape to go too far. Item 0 was set at the
         // start, so the edit must still read Alpha.
         return c.Expect([] { return DroppedList() == nullptr; }, "the list stays open") &&
                c.Stays([] { return Notes().cancelCount == 0 && TextOf(Item(kDropDown)) == "Alpha"; },
                        "Escape cancelled or changed the text");
       }},
      {"drop-down combo", "Down in the closed edit steps to the next item",
       [](Ctx& c) {
         c.Ui([] {
           Msg(Item(kDropDown), CB_SETCURSEL, 3);
           ::SetFocus(Item(kDropDown));
         });
         // The list stays closed here. From item 3 (Delta) the next one is Echo, and the case
         // reads it from the edit, where the user would see it.
         c.d.Key(kDown);
         return c.Expect([] { return TextOf(Item(kDropDown)) == "Echo"; }, "the edit does not show Echo");
       }},
      {"simple combo", "a click on an item of its list puts it in the edit",
       [](Ctx& c) {
         c.d.Click(c.Get<POINT>([] {
           // A simple combo shows its list as a child window, so DroppedList, which looks at
           // top-level windows, cannot find it; the children are searched by class.
           HWND list = nullptr;
           for (HWND ch = GetWindow(Item(kSimple), GW_CHILD); ch; ch = GetWindow(ch, GW_HWNDNEXT))
             if (ClassOf(ch) == "ComboLBox") list = ch;
           return ListItem(list, 2);
         }));
         return c.Expect([] { return TextOf(Item(kSimple)) == "Charlie"; }, "the edit does not show Charlie");
       }},
  };
}

std::vector<Case> ListCases() {
  // Gives the list box a known start: the item chosen, and item 0 at the top. The choice comes
  // first because it may scroll the list, which the second message then undoes. With the top at 0,
  // the items the cases click are in view and the scroll results can be compared with plain
  // numbers.
  auto reset = [](Ctx& c, int sel) {
    c.Ui([sel] {
      Msg(Item(kList), LB_SETCURSEL, static_cast<WPARAM>(sel));
      Msg(Item(kList), LB_SETTOPINDEX, 0);
    });
  };
  return {
      {"list box", "it shows fewer than its 23 items and has a scroll bar",
       [](Ctx& c) {
         return c.Expect([] {
           SCROLLINFO si;
           si.fMask = SIF_ALL;
           return GetScrollInfo(Item(kList), SB_VERT, &si) && si.nMax == 22 && static_cast<int>(si.nPage) < 23 &&
                  GetScrollBarLayout(Item(kList), SB_VERT).thumb.bottom > 0;
         }, "no scroll bar");
       }},
      {"list box", "a click selects an item and notifies",
       [reset](Ctx& c) {
         reset(c, 0);
         c.d.Click(c.Get<POINT>([] { return ListItem(Item(kList), 3); }));
         // Setting the choice by message sends no notification, so the one noted here belongs to
         // the click.
         return c.Expect([] { return Msg(Item(kList), LB_GETCURSEL) == 3 && Notes().Noted(kList, LBN_SELCHANGE); },
                         "Delta is not selected");
       }},
      {"list box", "a double click notifies LBN_DBLCLK",
       [reset](Ctx& c) {
         reset(c, 0);
         c.d.DoubleClick(c.Get<POINT>([] { return ListItem(Item(kList), 2); }));
         return c.Expect([] { return Notes().Noted(kList, LBN_DBLCLK); }, "no LBN_DBLCLK");
       }},
      {"list box", "the wheel scrolls it by three items a notch",
       [reset](Ctx& c) {
         reset(c, 0);
         c.d.Wheel(c.Get<POINT>([] { return Center(ScreenRect(Item(kList))); }), -1);
         return c.Expect([] { return Msg(Item(kList), LB_GETTOPINDEX) == 3; }, "not scrolled by 3");
       }},
      {"list box", "End selects the last item and shows it; Home the first",
       [reset](Ctx& c) {
         reset(c, 0);
         Focus(c, kList);
         c.d.Key(kEnd);
         // The top index must have moved too: an item selected out of sight would not be what the
         // user expects of End.
         if (!c.Expect([] { return Msg(Item(kList), LB_GETCURSEL) == 22 && Msg(Item(kList), LB_GETTOPINDEX) > 0; },
                       "End did not select and show Whiskey"))
           return false;
         c.d.Key(kHome);
         return c.Expect([] { return Msg(Item(kList), LB_GETCURSEL) == 0 && Msg(Item(kList), LB_GETTOPINDEX) == 0; },
                         "Home did not go back");
       }},
      {"list box", "Page Down moves down by a page",
       [reset](Ctx& c) {
         reset(c, 0);
         Focus(c, kList);
         c.d.Key(kPageDown);
         return c.Expect([] {
           RECT r{};
           GetClientRect(Item(kList), &r);
           // The number of whole rows in the client area. From item 0 a page goes to the last row
           // in full view: 160 pixels with rows of 16 make 10 rows, so item 9.
           const int rows = static_cast<int>(r.bottom / Msg(Item(kList), LB_GETITEMHEIGHT));
           return Msg(Item(kList), LB_GETCURSEL) == rows - 1;
         }, "not one page down");
       }},
      {"list box", "typing a letter selects the item it begins",
       [reset](Ctx& c) {
         reset(c, 0);
         Focus(c, kList);
         c.d.Type("s");
         // S is the nineteenth letter, so Sierra is item 18.
         return c.Expect([] { return Msg(Item(kList), LB_GETCURSEL) == 18; }, "Sierra is not selected");
       }},
      {"list box", "a press dragged down the items selects where it is let go",
       [reset](Ctx& c) {
         reset(c, 0);
         const POINT a = c.Get<POINT>([] { return ListItem(Item(kList), 1); });
         const POINT b = c.Get<POINT>([] { return ListItem(Item(kList), 4); });
         // The selection has to follow the pointer while the button is down: the press is on item
         // 1, and the item under the release, 4, is the one expected.
         c.d.Drag(a, b, 4);
         return c.Expect([] { return Msg(Item(kList), LB_GETCURSEL) == 4; }, "Echo is not selected");
       }},
      {"list box", "a click on its scroll bar's down arrow scrolls one item",
       [reset](Ctx& c) {
         reset(c, 0);
         c.d.Click(c.Get<POINT>([] {
           const RECT r = ScreenRect(Item(kList));
           // The scroll bar's lower arrow, reckoned from the window's right and bottom edges: 3
           // pixels of border, then half the width of the bar.
           return POINT{r.right - 3 - GetSystemMetrics(SM_CXVSCROLL) / 2, r.bottom - 8};
         }));
         return c.Expect([] { return Msg(Item(kList), LB_GETTOPINDEX) == 1; }, "not scrolled by one");
       }},
  };
}

std::vector<Case> NumberCases() {
  // The cases compare this value and the text of the edit beside it. The control keeps the one and
  // writes the other, and a user sees just the text.
  auto spinValue = [] { return static_cast<int>(Msg(Item(kSpin), UDM_GETPOS32)); };
  return {
      {"spin", "a click on its upper arrow adds one, on its lower arrow takes one",
       [spinValue](Ctx& c) {
         c.Ui([] { Msg(Item(kSpin), UDM_SETPOS32, 0, 50); });
         const RECT r = c.Get<RECT>([] { return ScreenRect(Item(kSpin)); });
         // The two arrows share the height of the control, so 4 pixels from the top is on the
         // upper one and, further down, 4 pixels from the bottom on the lower one.
         c.d.Click(POINT{(r.left + r.right) / 2, r.top + 4});
         if (!c.Expect([&] { return spinValue() == 51 && TextOf(Item(kSpinBuddy)) == "51"; }, "not 51")) return false;
         c.d.Settle(450);
         c.d.Click(POINT{(r.left + r.right) / 2, r.bottom - 4});
         return c.Expect([&] { return spinValue() == 50 && TextOf(Item(kSpinBuddy)) == "50"; }, "not 50 again");
       }},
      {"spin", "Up and Down in its edit step the value",
       [spinValue](Ctx& c) {
         c.Ui([] { Msg(Item(kSpin), UDM_SETPOS32, 0, 50); });
         Focus(c, kSpinBuddy);
         // 50 plus two steps up and one down is 51. The focus is in the edit, so the arrow keys
         // have to find their way from there to the spin control.
         c.d.Key(kUp);
         c.d.Key(kUp);
         c.d.Key(kDown);
         return c.Expect([&] { return spinValue() == 51 && TextOf(Item(kSpinBuddy)) == "51"; }, "not 51");
       }},
      {"trackbar", "a click in the channel beside the thumb moves it a page",
       [](Ctx& c) {
         c.Ui([] { Msg(Item(kTrackbar), TBM_SETPOS, TRUE, 50); });
         const POINT p = c.Get<POINT>([] {
           RECT thumb{}, channel{};
           Msg(Item(kTrackbar), TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
           Msg(Item(kTrackbar), TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
           // Halfway between the thumb's right edge and the end of the channel, so the click is
           // clear of the thumb at any width of the control. The page is 10, hence 60 from 50.
           return ToScreen(Item(kTrackbar), POINT{(thumb.right + channel.right) / 2, (channel.top + channel.bottom) / 2});
         });
         c.d.Click(p);
         return c.Expect([] { return Msg(Item(kTrackbar), TBM_GETPOS) == 60; }, "not moved a page to 60");
       }},
      {"trackbar", "the thumb dragged to the right follows the pointer",
       [](Ctx& c) {
         c.Ui([] { Msg(Item(kTrackbar), TBM_SETPOS, TRUE, 50); });
         const POINT thumb = c.Get<POINT>([] {
           RECT r{};
           Msg(Item(kTrackbar), TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&r));
           return ToScreen(Item(kTrackbar), Center(r));
         });
         // How much the value grows for 40 pixels depends on the width of the control, so the case
         // asks for more than 70 and not for an exact number.
         c.d.Drag(thumb, POINT{thumb.x + 40, thumb.y}, 5);
         return c.Expect([] { return Msg(Item(kTrackbar), TBM_GETPOS) > 70; }, "the thumb did not follow");
       }},
      {"trackbar", "arrows, Page keys, Home and End move it",
       [](Ctx& c) {
         c.Ui([] { Msg(Item(kTrackbar), TBM_SETPOS, TRUE, 50); });
         Focus(c, kTrackbar);
         // The steps build on one another: 50, then 51 for the arrow, 61 for the page, 100 and 0
         // for the two ends. A failure stops the case, as the later numbers would mean nothing.
         c.d.Key(kRight);
         if (!c.Expect([] { return Msg(Item(kTrackbar), TBM_GETPOS) == 51; }, "Right did not add one")) return false;
         c.d.Key(kPageDown);
         if (!c.Expect([] { return Msg(Item(kTrackbar), TBM_GETPOS) == 61; }, "Page Down did not add a page"))
           return false;
         c.d.Key(kEnd);
         if (!c.Expect([] { return Msg(Item(kTrackbar), TBM_GETPOS) == 100; }, "End did not go to 100")) return false;
         c.d.Key(kHome);
         return c.Expect([] { return Msg(Item(kTrackbar), TBM_GETPOS) == 0; }, "Home did not go to 0");
       }},
      {"trackbar", "the wheel moves it",
       [](Ctx& c) {
         c.Ui([] { Msg(Item(kTrackbar), TBM_SETPOS, TRUE, 50); });
         c.d.Wheel(c.Get<POINT>([] { return Center(ScreenRect(Item(kTrackbar))); }), 1);
         // Just a change is asked for; the case does not fix the direction or the size of the
         // step.
         return c.Expect([] { return Msg(Item(kTrackbar), TBM_GETPOS) != 50; }, "the wheel did not move it");
       }},
      {"scroll bar", "a click on its right arrow moves it one step",
       [](Ctx& c) {
         c.Ui([] { Msg(Item(kScrollBar), SBM_SETPOS, 50, TRUE); });
         c.d.Click(c.Get<POINT>([] {
           const RECT r = ScreenRect(Item(kScrollBar));
           // Six pixels inside the right edge is on the arrow. The next case goes further in by
           // the width of an arrow to reach the channel.
           return POINT{r.right - 6, (r.top + r.bottom) / 2};
         }));
         return c.Expect([] { return Msg(Item(kScrollBar), SBM_GETPOS) == 51; }, "not 51");
       }},
      {"scroll bar", "a click in its channel moves it a page",
       [](Ctx& c) {
         c.Ui([] { Msg(Item(kScrollBar), SBM_SETPOS, 50, TRUE); });
         // At 50 of 0..100 the thumb is in the middle: the channel's right end is clear of it.
         c.d.Click(c.Get<POINT>([] {
           const RECT r = ScreenRect(Item(kScrollBar));
           return POINT{r.right - GetSystemMetrics(SM_CXHSCROLL) - 6, (r.top + r.bottom) / 2};
         }));
         return c.Expect([] { return Msg(Item(kScrollBar), SBM_GETPOS) == 60; }, "not 60");
       }},
      {"scroll bar", "its thumb dragged follows the pointer",
       [](Ctx& c) {
         c.Ui([] { Msg(Item(kScrollBar), SBM_SETPOS, 50, TRUE); });
         // At 50 of 0..100 the thumb is in the middle of the bar, so the middle of the control is
         // a point on it. The distance in pixels is not turned into an exact value: below 40 is
         // enough.
         const POINT thumb = c.Get<POINT>([] { return Center(ScreenRect(Item(kScrollBar))); });
         c.d.Drag(thumb, POINT{thumb.x - 40, thumb.y}, 5);
         return c.Expect([] { return Msg(Item(kScrollBar), SBM_GETPOS) < 40; }, "the thumb did not follow");
       }},
      {"hot key", "Ctrl+Shift+K typed into it is its key",
       [](Ctx& c) {
         c.Ui([] { Msg(Item(kHotKey), HKM_SETHOTKEY, 0); });
         c.d.Click(c.Get<POINT>([] { return Center(ScreenRect(Item(kHotKey))); }));
         if (!c.Expect([] { return GetFocus() == Item(kHotKey); }, "the click did not give it the focus")) return false;
         // Driver::Key takes one modifier, and this needs two, so both are held by hand around a
         // plain K. They are let go before the result is looked at, so that a failing check leaves
         // neither of them down.
         c.d.Hold(kControl, true);
         c.d.Hold(kShift, true);
         c.d.Key('k');
         c.d.Hold(kShift, false);
         c.d.Hold(kControl, false);
         return c.Expect([] {
           // The control packs the virtual key into the low byte and the modifier flags into the
           // high one. The virtual key is the capital letter, although the key sent is 'k'.
           return Msg(Item(kHotKey), HKM_GETHOTKEY) == MAKEWORD('K', HOTKEYF_CONTROL | HOTKEYF_SHIFT);
         }, "not Ctrl+Shift+K");
       }},
      {"hot key", "Backspace clears it",
       [](Ctx& c) {
         c.Ui([] {
           Msg(Item(kHotKey), HKM_SETHOTKEY, MAKEWORD('K', HOTKEYF_CONTROL));
           ::SetFocus(Item(kHotKey));
         });
         c.d.Key(kBackSpace);
         return c.Expect([] { return Msg(Item(kHotKey), HKM_GETHOTKEY) == 0; }, "not cleared");
       }},
  };
}

std::vector<Case> TabTreeListCases() {
  // Finds the n-th root item, counted from 0, by stepping from sibling to sibling. It gives null
  // when there are fewer. The cases look items up anew each time and do not keep handles.
  auto treeRoot = [](int n) {
    HTREEITEM h = reinterpret_cast<HTREEITEM>(Msg(Item(kTree), TVM_GETNEXTITEM, TVGN_ROOT, 0));
    for (int i = 0; i < n && h; ++i)
      h = reinterpret_cast<HTREEITEM>(Msg(Item(kTree), TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(h)));
    return h;
  };
  auto treeText = [](HTREEITEM h) {
    // Room for 63 characters, which the tree is told through cchTextMax; a longer text comes back
    // cut.
    char buf[64] = {};
    TVITEM it;
    it.mask = TVIF_TEXT;
    it.hItem = h;
    it.pszText = buf;
    it.cchTextMax = sizeof buf;
    Msg(Item(kTree), TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
    return std::string(buf);
  };
  auto treeSel = [] { return reinterpret_cast<HTREEITEM>(Msg(Item(kTree), TVM_GETNEXTITEM, TVGN_CARET, 0)); };
  auto expanded = [](HTREEITEM h) {
    return (Msg(Item(kTree), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(h), TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
  };
  // Start position of the tree cases: the four root items closed and the first one selected.
  // Selecting it matters for the keyboard cases, since arrows and typed letters work from the
  // selected item.
  auto collapseAll = [treeRoot] {
    for (int i = 0; i < 4; ++i) Msg(Item(kTree), TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(treeRoot(i)));
    Msg(Item(kTree), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(treeRoot(0)));
  };
  auto itemRect = [](HTREEITEM h, bool textOnly) {
    RECT r{};
    // The message expects the item's handle in the first bytes of the rectangle that it then fills
    // with the answer. A handle can be wider than one member, so it is copied over the start of
    // the structure and not assigned to left.
    std::memcpy(static_cast<void*>(&r), &h, sizeof h);
    // TRUE asks for the rectangle of the text alone, which is what a click on the item should hit;
    // FALSE for the whole row, whose left edge is needed to find the plus button.
    Msg(Item(kTree), TVM_GETITEMRECT, textOnly ? TRUE : FALSE, reinterpret_cast<LPARAM>(&r));
    return ClientToScreenRect(Item(kTree), r);
  };
  auto row = [](int i) {
    RECT r{};
    // The message reads from left which rectangle is wanted, here the whole row, and then
    // overwrites it with the answer.
    r.left = LVIR_BOUNDS;
    Msg(Item(kListView), LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    // Forty pixels in is within the first column. The row has to be scrolled into view for the
    // point to be on the list, which resetReport sees to for the rows at the top.
    return ToScreen(Item(kListView), POINT{r.left + 40, (r.top + r.bottom) / 2});
  };
  auto selected = [] {
    std::vector<int> out;
    // The search starts after the index given, so -1 starts it at row 0, and it ends when the list
    // answers -1. The rows come out in rising order, which lets the cases compare with {2, 4}
    // whatever order they were clicked in.
    for (int i = -1; (i = static_cast<int>(Msg(Item(kListView), LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) >= 0;)
      out.push_back(i);
    return out;
  };
  // A click on a row, and the list has taken it (the focus and the selection) before keys follow.
  auto clickRow = [row, selected](Ctx& c, int i) {
    c.d.Click(c.Get<POINT>([&] { return row(i); }));
    return c.Expect([&] { return GetFocus() == Item(kListView) && selected() == std::vector<int>{i}; },
                    "the click did not select the row");
  };
  auto resetReport = [](Ctx& c) {
    c.Ui([] {
      LVITEM clear;
      clear.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      clear.state = 0;
      // Row -1 stands for every row of the list: with the mask naming selection and focus and the
      // state at 0, both are taken off them all in one message.
      Msg(Item(kListView), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&clear));
      // Back to the top, so that low row numbers are in view for row() and the wheel case can
      // expect row 3 after one notch. FALSE asks for the row to be shown in full.
      Msg(Item(kListView), LVM_ENSUREVISIBLE, 0, FALSE);
    });
  };
  return {
      {"tab control", "a click on a tab selects it and notifies",
       [](Ctx& c) {
         c.Ui([] { Msg(Item(kTabs), TCM_SETCURSEL, 0); });
         c.d.Click(c.Get<POINT>([] {
           RECT r{};
           Msg(Item(kTabs), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
           return ToScreen(Item(kTabs), Center(r));
         }));
         return c.Expect([] { return Msg(Item(kTabs), TCM_GETCURSEL) == 1 && Notes().Noted(kTabs, static_cast<int>(TCN_SELCHANGE)); },
                         "Network is not selected");
       }},
      {"tab control", "Right on the focused tabs selects the next tab",
       [](Ctx& c) {
         c.Ui([] { Msg(Item(kTabs), TCM_SETCURSEL, 0); });
         Focus(c, kTabs);
         c.d.Key(kRight);
         return c.Expect([] { return Msg(Item(kTabs), TCM_GETCURSEL) == 1; }, "not the next tab");
       }},
      {"tree view", "a click selects an item",
       [=](Ctx& c) {
         // The lambda is handed over as it is and runs on the user-interface thread; the others
         // are called from inside functions that already run there.
         c.Ui(collapseAll);
         c.d.Click(c.Get<POINT>([&] { return Center(itemRect(treeRoot(2), true)); }));
         return c.Expect([&] { return treeSel() == treeRoot(2); }, "Network Charlie is not selected");
       }},
      {"tree view", "a double click on a parent expands it",
       [=](Ctx& c) {
         c.Ui(collapseAll);
         c.d.DoubleClick(c.Get<POINT>([&] { return Center(itemRect(treeRoot(1), true)); }));
         return c.Expect([&] { return expanded(treeRoot(1)); }, "not expanded");
       }},
      {"tree view", "a click on the plus button expands, a second click collapses",
       [=](Ctx& c) {
         c.Ui(collapseAll);
         // A root item's button sits in the middle of its first indent.
         const POINT button = c.Get<POINT>([&] {
           const RECT whole = itemRect(treeRoot(0), false);
           const int indent = static_cast<int>(Msg(Item(kTree), TVM_GETINDENT));
           return POINT{whole.left + indent / 2, (whole.top + whole.bottom) / 2};
         });
         c.d.Click(button);
         // The button is pressed again for the second half, at the same point: the root item is
         // the first row, and expanding it adds rows below it without moving it.
         if (!c.Expect([&] { return expanded(treeRoot(0)); }, "the button did not expand")) return false;
         c.d.Settle(450);
         c.d.Click(button);
         return c.Expect([&] { return !expanded(treeRoot(0)); }, "the button did not collapse");
       }},
      {"tree view", "Right expands, Down goes into the children, Left goes back and Left collapses",
       [=](Ctx& c) {
         c.Ui(collapseAll);
         Focus(c, kTree);
         c.d.Key(kRight);
         if (!c.Expect([&] { return expanded(treeRoot(0)); }, "Right did not expand")) return false;
         c.d.Key(kDown);
         if (!c.Expect([&] { return treeText(treeSel()) == "Alpha panel"; }, "Down did not go to the first child"))
           return false;
         // The first Left goes from the child back to its parent, the second closes the parent.
         // The check wants both, the root selected and not expanded.
         c.d.Key(kLeft);
         c.d.Key(kLeft);
         return c.Expect([&] { return treeSel() == treeRoot(0) && !expanded(treeRoot(0)); }, "not back and collapsed");
       }},
      {"tree view", "the wheel scrolls a tree taller than its window",
       [=](Ctx& c) {
         c.Ui([&] {
           // Opens the roots to make the tree taller than its window, then brings the first one
           // into view so that the wheel has room to scroll down.
           for (int i = 0; i < 4; ++i) Msg(Item(kTree), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(treeRoot(i)));
           Msg(Item(kTree), TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(treeRoot(0)));
         });
         const HTREEITEM first = c.Get<HTREEITEM>([] {
           return reinterpret_cast<HTREEITEM>(Msg(Item(kTree), TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
         });
         c.d.Wheel(c.Get<POINT>([] { return Center(ScreenRect(Item(kTree))); }), -1);
         // Kept in a variable, so that the tree is closed again whether or not the wheel worked.
         const bool moved = c.Expect([&] {
           return reinterpret_cast<HTREEITEM>(Msg(Item(kTree), TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0)) != first;
         }, "the wheel did not scroll");
         c.Ui(collapseAll);
         return moved;
       }},
      {"tree view", "typing a letter selects the next item it begins",
       [=](Ctx& c) {
         c.Ui(collapseAll);
         Focus(c, kTree);
         // The search goes on from the selected item. That is root 0, so the next one that begins
         // with N is root 1, Network Bravo, although root 2 begins with it too.
         c.d.Type("n");
         return c.Expect([&] { return treeSel() == treeRoot(1); }, "Network Bravo is not selected");
       }},
      {"tree view", "a right click notifies NM_RCLICK",
       [=](Ctx& c) {
         c.Ui(collapseAll);
         c.d.RightClick(c.Get<POINT>([&] { return Center(itemRect(treeRoot(3), true)); }));
         return c.Expect([] { return Notes().Noted(kTree, NM_RCLICK); }, "no NM_RCLICK");
       }},
      {"list view", "a click selects the row and Ctrl+click adds another",
       [=](Ctx& c) {
         resetReport(c);
         c.d.Click(c.Get<POINT>([&] { return row(2); }));
         if (!c.Expect([&] { return selected() == std::vector<int>{2}; }, "row 2 is not selected")) return false;
         c.d.Settle(450);
         // The driver holds Control down around the click. Without the pause before it, the two
         // clicks could be taken for a double click, although they are on different rows.
         c.d.Click(c.Get<POINT>([&] { return row(4); }), kControl);
         return c.Expect([&] { return selected() == std::vector<int>{2, 4}; }, "rows 2 and 4 are not selected");
       }},
      {"list view", "Shift+Down extends the selection",
       [=](Ctx& c) {
         resetReport(c);
         // The key must not be sent before the list has taken the click, or Shift+Down would
         // extend from an older row; clickRow waits for the focus and for the row to be selected.
         if (!clickRow(c, 1)) return false;
         c.d.Key(kDown, kShift);
         return c.Expect([&] { return selected() == std::vector<int>{1, 2}; }, "rows 1 and 2 are not selected");
       }},
      {"list view", "a double click activates the row",
       [=](Ctx& c) {
         resetReport(c);
         c.d.DoubleClick(c.Get<POINT>([&] { return row(3); }));
         // Either of the two notifications will do, since both tell the program of a double click
         // on the row.
         return c.Expect([] { return Notes().Noted(kListView, static_cast<int>(LVN_ITEMACTIVATE)) ||
                                     Notes().Noted(kListView, NM_DBLCLK); }, "no activation");
       }},
      {"list view", "a click on a heading notifies LVN_COLUMNCLICK",
       [](Ctx& c) {
         c.d.Click(c.Get<POINT>([] {
           // The heading is a window of its own and gives its rectangles in its own coordinates,
           // so the point is converted from the header and not from the list.
           HWND header = reinterpret_cast<HWND>(Msg(Item(kListView), LVM_GETHEADER));
           RECT r{};
           Msg(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
           return ToScreen(header, Center(r));
         }));
         return c.Expect([] { return Notes().Noted(kListView, static_cast<int>(LVN_COLUMNCLICK)); }, "no LVN_COLUMNCLICK");
       }},
      {"list view", "dragging a heading's divider widens the column",
       [](Ctx& c) {
         // A fixed starting width lets the result be exact: 80 plus a drag of 20 pixels is 100.
         // The press is one pixel inside the first heading's right edge, where the divider can be
         // caught.
         c.Ui([] { Msg(Item(kListView), LVM_SETCOLUMNWIDTH, 0, 80); });
         const POINT divider = c.Get<POINT>([] {
           HWND header = reinterpret_cast<HWND>(Msg(Item(kListView), LVM_GETHEADER));
           RECT r{};
           Msg(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
           return ToScreen(header, POINT{r.right - 1, (r.top + r.bottom) / 2});
         });
         c.d.Drag(divider, POINT{divider.x + 20, divider.y}, 4);
         return c.Expect([] { return Msg(Item(kListView), LVM_GETCOLUMNWIDTH, 0) == 100; }, "not 100 wide");
       }},
      {"list view", "the wheel scrolls it by three rows a notch",
       [=](Ctx& c) {
         resetReport(c);
         c.d.Wheel(c.Get<POINT>([] { return Center(ScreenRect(Item(kListView))); }), -1);
         return c.Expect([] { return Msg(Item(kListView), LVM_GETTOPINDEX) == 3; }, "not scrolled by 3");
       }},
      {"list view", "Space checks the focused row",
       [=](Ctx& c) {
         resetReport(c);
         c.Ui([] {
           LVITEM clear;
           clear.stateMask = LVIS_STATEIMAGEMASK;
           // The check box of a row is a state image: 1 is the empty box and 2 the checked one.
           // Row 5 is set to empty first, so that Space has to turn 1 into 2.
           clear.state = INDEXTOSTATEIMAGEMASK(1);
           Msg(Item(kListView), LVM_SETITEMSTATE, 5, reinterpret_cast<LPARAM>(&clear));
         });
         // Space works on the focused row, so row 5 is clicked first, and clickRow makes sure that
         // the click has arrived.
         if (!clickRow(c, 5)) return false;
         c.d.Key(kSpace);
         return c.Expect([] {
           return Msg(Item(kListView), LVM_GETITEMSTATE, 5, LVIS_STATEIMAGEMASK) == static_cast<LRESULT>(INDEXTOSTATEIMAGEMASK(2));
         }, "row 5 is not checked");
       }},
      {"list view", "End selects the last row and Home the first",
       [=](Ctx& c) {
         resetReport(c);
         if (!clickRow(c, 0)) return false;
         c.d.Key(kEnd);
         // There are 23 rows, so the last one is 22. Comparing the whole selection also shows that
         // row 0 was let go.
         if (!c.Expect([&] { return selected() == std::vector<int>{22}; }, "End did not select the last row"))
           return false;
         c.d.Key(kHome);
         return c.Expect([&] { return selected() == std::vector<int>{0} && Msg(Item(kListView), LVM_GETTOPINDEX) == 0; },
                         "Home did not go back");
       }},
      {"list view", "typing a letter selects the row it begins",
       [=](Ctx& c) {
         resetReport(c);
         if (!clickRow(c, 0)) return false;
         c.d.Type("k");
         // K is the eleventh letter, so Kilo is row 10.
         return c.Expect([&] { return selected() == std::vector<int>{10}; }, "Kilo is not selected");
       }},
  };
}

// The toolbar, its chevron and the menus.
std::vector<Case> BarAndMenuCases() {
  return {
      {"toolbar", "a click on a button runs its command",
       [](Ctx& c) {
         c.d.Click(c.Get<POINT>([] { return ToolButton(Gallery().mainBar, kCmdTool0 + 1); }));
         return c.Expect([] { return HasCommand(kCmdTool0 + 1); }, "no command");
       }},
      {"toolbar", "a press dragged off a button runs nothing and leaves no button lit",
       [](Ctx& c) {
         const POINT b = c.Get<POINT>([] { return ToolButton(Gallery().mainBar, kCmdTool0 + 2); });
         const RECT v = c.Get<RECT>([] { return ScreenRect(View()); });
         // Straight down from the button to a point 150 pixels into the view, so the release is
         // well away from the toolbar.
         c.d.Drag(b, POINT{b.x, v.top + 150}, 5);
         return c.Stays([] { return !HasCommand(kCmdTool0 + 2); }, "the command ran") &&
                c.Stays([] {
                  CKTToolBar* bar = Gallery().mainBar;
                  // Two things can leave a button looking lit: its pressed state, checked button
                  // by button, and the bar's hot item, which is -1 when there is none.
                  for (int i = 0; i < bar->GetButtonCount(); ++i)
                    if (Msg(bar->m_hWnd, TB_GETSTATE, bar->GetItemID(i)) & TBSTATE_PRESSED) return false;
                  return Msg(bar->m_hWnd, TB_GETHOTITEM) < 0;
                }, "a button stays lit");
       }},
      {"toolbar", "when the bar is too short its chevron shows the hidden buttons, which work",
       [](Ctx& c) {
         // Kept for the end of the case, where the frame gets its size back. From here on the
         // result goes into ok, and there is no early return that would leave the frame narrow for
         // the cases that follow.
         RECT old = c.Get<RECT>([] { return ScreenRect(Frame()); });
         // The frame as narrow as it goes.
         c.Ui([] {
           // Asks the frame for its smallest size with the same message the system would send. The
           // largest size is filled in beforehand, and the frame puts its minimum into
           // ptMinTrackSize.
           MINMAXINFO mm{};
           mm.ptMaxTrackSize = POINT{4000, 4000};
           ::SendMessage(Frame(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
           ::SetWindowPos(Frame(), nullptr, 0, 0, mm.ptMinTrackSize.x, 500, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
         });
         bool ok = c.Expect([] {
           CKTExpButton* chevron = Gallery().mainBar->GetExpandButton();
           return chevron && ::IsWindowVisible(chevron->m_hWnd);
         }, "no chevron on the short bar");
         if (ok) {
           c.d.Click(c.Get<POINT>([] { return Center(ScreenRect(Gallery().mainBar->GetExpandButton()->m_hWnd)); }));
           // The popup holds the hidden buttons in a toolbar of its own.
           HWND popup = nullptr;
           // The popup is found through the chevron and the toolbar through the popup's children:
           // the one whose window object is a CKTToolBar. A popup that exists but is not visible
           // does not count.
           ok = c.Expect([&] {
             CKTExpButton* chevron = Gallery().mainBar->GetExpandButton();
             CWnd* menu = chevron ? chevron->GetPopup() : nullptr;
             if (!menu || !menu->m_hWnd || !::IsWindowVisible(menu->m_hWnd)) return false;
             for (HWND ch = GetWindow(menu->m_hWnd, GW_CHILD); ch; ch = GetWindow(ch, GW_HWNDNEXT))
               if (dynamic_cast<CKTToolBar*>(CWnd::FromHandlePermanent(ch))) popup = ch;
             return popup != nullptr;
           }, "the chevron shows no popup");
           if (ok) {
             // The toolbar is a child, and XWindow has an id for top-level windows alone, so the
             // wait is for the window at the root of it.
             WaitMapped(c, GetAncestor(popup, GA_ROOT), "the popup is not on the screen");
             c.d.Click(c.Get<POINT>([&] {
               auto* tb = dynamic_cast<CKTToolBar*>(CWnd::FromHandlePermanent(popup));
               RECT r{};
               // The last button of the popup is the last one of the whole bar, so its command
               // must be the highest of the toolbar's commands, kCmdTool0 + kToolButtons - 1.
               tb->GetItemRect(tb->GetButtonCount() - 1, &r);
               return ToScreen(popup, Center(r));
             }));
             ok = c.Expect([] { return HasCommand(kCmdTool0 + kToolButtons - 1); }, "the hidden button's command did not run");
           }
         }
         // Runs whether the steps above held or not, since the cases after this one need the frame
         // at its usual size.
         c.Ui([old] { ::SetWindowPos(Frame(), nullptr, 0, 0, RectWidth(old), RectHeight(old), SWP_NOMOVE | SWP_NOZORDER); });
         return ok;
       }},
      {"menu bar", "a click on File opens it and a click on New runs it",
       [](Ctx& c) {
         // The menu handle is fetched once; the rectangles are asked for at the moment they are
         // needed, because those of the items in File exist on the screen just while it is open.
         HMENU bar = c.Get<HMENU>([] { return GetMenu(Frame()); });
         c.d.Click(c.Get<POINT>([&] {
           RECT r{};
           GetMenuItemRect(Frame(), bar, 0, &r);
           return Center(r);
         }));
         HWND popup = nullptr;
         if (!c.Expect([&] { return (popup = GetOpenMenuWindow()) != nullptr; }, "File did not open")) return false;
         WaitMapped(c, popup, "the menu is not on the screen");
         c.d.Click(c.Get<POINT>([&] {
           RECT r{};
           GetMenuItemRect(Frame(), GetSubMenu(bar, 0), 0, &r);
           return Center(r);
         }));
         return c.Expect([] { return HasCommand(kCmdNew) && GetOpenMenuWindow() == nullptr; }, "New did not run");
       }},
      {"menu bar", "a press on File dragged to Open... and let go runs it",
       [](Ctx& c) {
         HMENU bar = c.Get<HMENU>([] { return GetMenu(Frame()); });
         const POINT file = c.Get<POINT>([&] {
           RECT r{};
           GetMenuItemRect(Frame(), bar, 0, &r);
           return Center(r);
         });
         c.d.Move(file);
         c.d.Press();
         HWND popup = nullptr;
         if (!c.Expect([&] { return (popup = GetOpenMenuWindow()) != nullptr; }, "File did not open")) {
           // As in the drop-down list case, the button is let go before the case gives up.
           c.d.Release();
           return false;
         }
         WaitMapped(c, popup, "the menu is not on the screen");
         const POINT open = c.Get<POINT>([&] {
           RECT r{};
           GetMenuItemRect(Frame(), GetSubMenu(bar, 0), 1, &r);
           return Center(r);
         });
         // Two moves, so that the menu sees the pointer travel onto the item with the button down;
         // the short wait after them lets it light the item before the release picks it.
         c.d.Move(POINT{open.x, open.y - 10});
         c.d.Move(open);
         c.d.Settle(50);
         c.d.Release();
         return c.Expect([] { return HasCommand(kCmdOpen) && GetOpenMenuWindow() == nullptr; }, "Open... did not run");
       }},
      {"menu bar", "Alt+F opens File and its mnemonic N runs New",
       [](Ctx& c) {
         Focus(c, kEdit);
         c.d.Key('f', kAlt);
         HWND popup = nullptr;
         if (!c.Expect([&] { return (popup = GetOpenMenuWindow()) != nullptr; }, "File did not open")) return false;
         // Sent without Alt: once the menu is open, the letter alone chooses the item.
         c.d.Key('n');
         return c.Expect([] { return HasCommand(kCmdNew) && GetOpenMenuWindow() == nullptr; }, "New did not run");
       }},
      {"menu bar", "Alt pressed and let go alone lights File and drops nothing; Down drops it; Escape twice leaves",
       [](Ctx& c) {
         Focus(c, kEdit);
         // Down and up with no key in between is what makes it Alt alone. Hold is used because Key
         // would need a key to go with the modifier.
         c.d.Hold(kAlt, true);
         c.d.Hold(kAlt, false);
         if (!c.Expect([] { return Notes().inMenuBar; }, "Alt alone did not enter the menu bar") ||
             !c.Stays([] { return GetOpenMenuWindow() == nullptr; }, "Alt alone dropped a menu"))
           return false;
         c.d.Key(kDown);
         HWND popup = nullptr;
         if (!c.Expect([&] { return (popup = GetOpenMenuWindow()) != nullptr; }, "Down did not drop File")) return false;
         WaitMapped(c, popup, "the menu is not on the screen");
         c.d.Key(kEscape);
         // One Escape goes back one level: the menu closes while the bar stays active. The second
         // one then has to leave the bar.
         if (!c.Expect([] { return GetOpenMenuWindow() == nullptr && Notes().inMenuBar; },
                       "Escape did not close File and keep its title lit"))
           return false;
         c.d.Key(kEscape);
         // Leaving must give the keyboard back as it was: no command run, no Cancel noted, and the
         // focus in the edit where the case started.
         return c.Expect([] { return !Notes().inMenuBar; }, "Escape did not leave the menu bar") &&
                c.Stays([] { return Notes().commands.empty() && Notes().cancelCount == 0 && GetFocus() == Item(kEdit); },
                        "leaving ran something or lost the focus");
       }},
      {"menu bar", "F10 lights File; Right lights Edit, Return drops it and Return runs Undo",
       [](Ctx& c) {
         Focus(c, kEdit);
         c.d.Key(kF10);
         if (!c.Expect([] { return Notes().inMenuBar; }, "F10 did not enter the menu bar") ||
             !c.Stays([] { return GetOpenMenuWindow() == nullptr; }, "F10 dropped a menu"))
           return false;
         c.d.Key(kRight);
         // Right only moves the light from File to Edit, with nothing dropped, so the first Return
         // opens Edit. The second one, further down, runs its first item.
         c.d.Key(kReturn);
         HWND popup = nullptr;
         if (!c.Expect([&] { return (popup = GetOpenMenuWindow()) != nullptr; }, "Return did not drop Edit")) return false;
         WaitMapped(c, popup, "the menu is not on the screen");
         c.d.Key(kReturn);
         return c.Expect([] { return HasCommand(kCmdUndo); }, "Undo did not run");
       }},
      {"menu bar", "a click outside an open menu closes it and runs nothing",
       [](Ctx& c) {
         Focus(c, kEdit);
         c.d.Key('f', kAlt);
         HWND popup = nullptr;
         if (!c.Expect([&] { return (popup = GetOpenMenuWindow()) != nullptr; }, "File did not open")) return false;
         WaitMapped(c, popup, "the menu is not on the screen");
         const RECT v = c.Get<RECT>([] { return ScreenRect(View()); });
         c.d.Click(POINT{v.right - 12, v.bottom - 12});
         // The click that closes the menu is over the view, so the check that no command ran comes
         // with a delay, in case one follows after the menu has gone.
         return c.Expect([] { return GetOpenMenuWindow() == nullptr; }, "the menu stays open") &&
                c.Stays([] { return Notes().commands.empty(); }, "a command ran");
       }},
      {"menu bar", "resting on a sub-menu opens it and a click in it runs the item",
       [](Ctx& c) {
         HMENU bar = c.Get<HMENU>([] { return GetMenu(Frame()); });
         Focus(c, kEdit);
         c.d.Key('f', kAlt);
         HWND popup = nullptr;
         if (!c.Expect([&] { return (popup = GetOpenMenuWindow()) != nullptr; }, "File did not open")) return false;
         WaitMapped(c, popup, "the menu is not on the screen");
         // The pointer moves onto the third item of File and stays there. No button is pressed, so
         // the sub-menu has to open by itself.
         c.d.Move(c.Get<POINT>([&] {
           RECT r{};
           GetMenuItemRect(Frame(), GetSubMenu(bar, 0), 2, &r);
           return Center(r);
         }));
         HMENU recent = c.Get<HMENU>([&] { return GetSubMenu(GetSubMenu(bar, 0), 2); });
         HWND sub = nullptr;
         // GetOpenMenuWindow now has to give a different window than File. The test for null is
         // needed too, since a menu that had closed altogether would also differ from popup.
         if (!c.Expect([&] { return (sub = GetOpenMenuWindow()) != popup && sub; }, "Recent did not open")) return false;
         WaitMapped(c, sub, "the sub-menu is not on the screen");
         c.d.Click(c.Get<POINT>([&] {
           RECT r{};
           GetMenuItemRect(Frame(), recent, 0, &r);
           return Center(r);
         }));
         return c.Expect([] { return HasCommand(kCmdRecent1); }, "the recent file did not run");
       }},
      {"popup menu", "a right click opens the context menu and a click chooses Green",
       [](Ctx& c) {
         const RECT v = c.Get<RECT>([] { return ScreenRect(View()); });
         c.d.RightClick(POINT{v.right - 20, v.bottom - 20});
         HWND popup = nullptr;
         if (!c.Expect([&] { return (popup = GetOpenMenuWindow()) != nullptr; }, "no context menu")) return false;
         WaitMapped(c, popup, "the menu is not on the screen");
         c.d.Click(c.Get<POINT>([&] {
           const RECT r = ScreenRect(popup);
           const int rows = 3;
           // The menu has three rows and Green is the second, so its middle is 3 / (2 * 3), half
           // of the height. A menu 66 high gives 33, within the second row from 22 to 44. Another
           // item in the menu would need a new number of rows.
           return POINT{(r.left + r.right) / 2, r.top + (r.bottom - r.top) * 3 / (2 * rows)};
         }));
         return c.Expect([] { return HasCommand(kCmdGreen); }, "Green was not chosen");
       }},
      {"popup menu", "Down and Return choose in the context menu; Escape closes it",
       [](Ctx& c) {
         const RECT v = c.Get<RECT>([] { return ScreenRect(View()); });
         c.d.RightClick(POINT{v.right - 20, v.bottom - 20});
         if (!c.Expect([] { return GetOpenMenuWindow() != nullptr; }, "no context menu")) return false;
         // The menu opens with nothing lit, so the first Down lights the first item and the second
         // one Green.
         c.d.Key(kDown);
         c.d.Key(kDown);
         c.d.Key(kReturn);
         if (!c.Expect([] { return HasCommand(kCmdGreen); }, "Green was not chosen")) return false;
         c.d.Settle(450);  // not a double click
         c.d.RightClick(POINT{v.right - 20, v.bottom - 20});
         if (!c.Expect([] { return GetOpenMenuWindow() != nullptr; }, "no context menu the second time")) return false;
         c.d.Key(kEscape);
         // The one command allowed is Green from the first half of the case; the Escape must not
         // have added another, nor reached the dialog.
         return c.Expect([] { return GetOpenMenuWindow() == nullptr; }, "Escape did not close it") &&
                c.Stays([] { return Notes().commands.size() == 1 && Notes().cancelCount == 0; }, "Escape did more");
       }},
  };
}

// Docking windows, floating frames and the toolbars' docking.
std::vector<Case> DockingCases() {
  // Floats the docked Project bar with a double click on its caption and gives its small frame
  // once that is on the screen, or null with the reason recorded. The bar must be docked when it
  // is called, since the point comes from the docked caption.
  auto float_ = [](Ctx& c) {
    HWND mini = nullptr;
    // Stores the frame it finds in mini, so that the wait below and the return value have the
    // handle.
    auto floats = [&] { return (mini = FloatingFrameOf(Gallery().project)) != nullptr; };
    const POINT caption = c.Get<POINT>([] { return ProjectCaption(); });
    // A floating frame the bar has just left may still be on the screen over
    // the caption for a moment (the window manager takes its frame away after
    // the program has): the double click waits until the main window is there.
    if (!c.Expect([&] { return c.d.OnTopAt(Frame(), caption); }, "the main window is not on the screen at the caption"))
      return static_cast<HWND>(nullptr);
    c.d.DoubleClick(caption);
    if (!c.Expect(floats, "the bar does not float")) return static_cast<HWND>(nullptr);
    return WaitMapped(c, mini, "the floating frame is not on the screen") ? mini : nullptr;
  };
  // Puts the Project bar at the left edge by program. The docking cases need it because Reset
  // leaves the bars where the last case put them; a bar that is there already is not touched.
  auto dockLeft = [](Ctx& c) {
    c.Ui([] {
      auto* f = Gallery().frame;
      if (DockedOn(Gallery().project) != AFX_IDW_DOCKBAR_LEFT) {
        f->DockControlBar(Gallery().project, AFX_IDW_DOCKBAR_LEFT);
        // DockControlBar is followed by a new layout, so that the bar has its final place before a
        // case asks for its caption.
        f->RecalcLayout();
      }
    });
  };
  return {
      {"docking window", "a double click on its caption floats it in a frame that belongs to the main window",
       [=](Ctx& c) {
         dockLeft(c);
         HWND mini = float_(c);
         if (!mini) return false;
         // The X server names the windows by its own ids, so the property of the floating frame
         // has to be compared with the X window of the main frame and not with its handle.
         const unsigned long main = c.d.XWindow(Frame());
         return c.Expect([&] { return c.d.TransientFor(mini) == main; }, "the floating frame is not transient for the main window") &&
                c.Expect([&] { return TextOf(mini) == "Project"; }, "the floating frame is not titled Project");
       }},
      {"docking window", "the floating bar stays above the main window when that is clicked",
       [=](Ctx& c) {
         HWND mini = c.Get<HWND>([] { return FloatingFrameOf(Gallery().project); });
         // Takes the floating frame an earlier case left, or makes one, so the case works both in
         // the full table and alone.
         if (!mini && !(mini = float_(c))) return false;
         const RECT v = c.Get<RECT>([] { return ScreenRect(View()); });
         c.d.Click(POINT{v.right - 12, v.bottom - 12});
         c.d.Settle(200);
         // Asked of the X server, since it is the window manager that decides the stacking. Both
         // are needed: a frame that is not viewable cannot be seen, wherever it is in the stack.
         return c.Expect([&] { return c.d.Viewable(mini) && c.d.StackedAbove(mini, Frame()); },
                         "the floating bar went behind the main window");
       }},
      {"docking window", "it follows the main window when that is minimised and restored",
       [=](Ctx& c) {
         HWND mini = c.Get<HWND>([] { return FloatingFrameOf(Gallery().project); });
         if (!mini && !(mini = float_(c))) return false;
         c.Ui([] { ::ShowWindow(Frame(), SW_MINIMIZE); });
         // The result is kept and the window restored before the case returns, or a failure here
         // would leave the main window minimised for the rest of the table.
         const bool hidden = c.Expect([&] { return c.d.Iconic(Frame()) && !c.d.Viewable(mini); },
                                      "the floating bar stays on the screen with the main window minimised");
         c.Ui([] { ::ShowWindow(Frame(), SW_RESTORE); });
         const bool back = c.Expect([&] { return c.d.Viewable(Frame()) && c.d.Viewable(mini); },
                                    "the floating bar did not come back with the main window");
         c.d.Settle(200);
         return hidden && back;
       }},
      {"docking window", "a double click on the floating caption docks it again where it was, every time",
       [=](Ctx& c) {
         dockLeft(c);
         // Three rounds, because going back to the old place relies on what the bar remembers from
         // the round before. The pauses keep the double clicks of one step from running into those
         // of the next.
         for (int round = 0; round < 3; ++round) {
           HWND mini = float_(c);
           if (!mini) return false;
           c.d.Settle(450);
           c.d.DoubleClick(c.Get<POINT>([&] { return FloatingCaption(mini); }));
           if (!c.Expect([] { return DockedOn(Gallery().project) == AFX_IDW_DOCKBAR_LEFT; },
                         "the double click did not dock it at the left"))
             return false;
           c.d.Settle(450);
         }
         return true;
       }},
      {"docking window", "dragged by its caption to each edge of the frame it docks there",
       [=](Ctx& c) {
         dockLeft(c);
         const struct {
           int side;
           const char* what;
         } sides[] = {{AFX_IDW_DOCKBAR_RIGHT, "the right edge"},
                      {AFX_IDW_DOCKBAR_BOTTOM, "the bottom edge"},
                      {AFX_IDW_DOCKBAR_TOP, "the top edge"},
                      {AFX_IDW_DOCKBAR_LEFT, "the left edge"}};
         // The rounds build on each other: a drag starts where the last one left the bar, and the
         // left edge comes last, which is where the other cases want it.
         for (const auto& s : sides) {
           const POINT from = c.Get<POINT>([] { return ProjectCaption(); });
           const RECT client = c.Get<RECT>([] { return FrameClient(); });
           // Starts from the middle of the client area and moves one coordinate to 3 pixels inside
           // the edge meant, so the pointer ends at the middle of that edge. Caption and client
           // area are fetched anew in each round, as the bar has moved.
           POINT to = Center(client);
           if (s.side == AFX_IDW_DOCKBAR_RIGHT) to.x = client.right - 3;
           if (s.side == AFX_IDW_DOCKBAR_LEFT) to.x = client.left + 3;
           if (s.side == AFX_IDW_DOCKBAR_BOTTOM) to.y = client.bottom - 3;
           if (s.side == AFX_IDW_DOCKBAR_TOP) to.y = client.top + 3;
           c.d.Drag(from, to, 10);
           if (!c.Expect([&] { return DockedOn(Gallery().project) == s.side; }, s.what)) return false;
           c.d.Settle(100);
         }
         return true;
       }},
      {"docking window", "floating, dragged by its caption to the left edge of the frame it docks there",
       [=](Ctx& c) {
         dockLeft(c);
         HWND mini = float_(c);
         if (!mini) return false;
         const POINT from = c.Get<POINT>([&] { return FloatingCaption(mini); });
         const RECT client = c.Get<RECT>([] { return FrameClient(); });
         c.d.Drag(from, POINT{client.left + 3, (client.top + client.bottom) / 2}, 10);
         // dockLeft put the bar at the left before it was floated, so this is the side it
         // remembers as well; the drag is what has to bring it back.
         return c.Expect([] { return DockedOn(Gallery().project) == AFX_IDW_DOCKBAR_LEFT; }, "it does not dock at the left");
       }},
      {"docking window", "its hide button hides it",
       [=](Ctx& c) {
         dockLeft(c);
         constexpr int kHideButton = 5511;
         c.d.Click(c.Get<POINT>([] { return Center(ScreenRect(GetDlgItem(Gallery().project->m_hWnd, kHideButton))); }));
         const bool ok = c.Expect([] { return !::IsWindowVisible(Gallery().project->m_hWnd); }, "it is still shown");
         // Shown again by program whether the case held or not, because the cases after it need
         // the bar's caption on the screen.
         c.Ui([] {
           Gallery().frame->ShowControlBar(Gallery().project, TRUE, FALSE);
           Gallery().frame->RecalcLayout();
         });
         return ok;
       }},
      {"docking window", "a click on its expand button expands it and the next contracts it; a caption button pressed "
                         "and let go off it does nothing",
       [=](Ctx& c) {
         dockLeft(c);
         constexpr int kHideButton = 5511, kExpandButton = 5512;
         auto at = [](int id) { return Center(ScreenRect(GetDlgItem(Gallery().project->m_hWnd, id))); };
         auto expanded = [] { return Gallery().project->IsExpanded() != FALSE; };
         // The case works from whichever state the bar is in: the first click has to change it and
         // the second to bring it back.
         const bool before = c.Get<bool>(expanded);
         const POINT expand = c.Get<POINT>([&] { return at(kExpandButton); });
         c.d.Click(expand);
         if (!c.Expect([&] { return expanded() != before; }, "a click on the expand button did not expand it")) return false;
         c.d.Settle(450);  // not a double click
         c.d.Click(expand);
         if (!c.Expect([&] { return expanded() == before; }, "the next click did not contract it")) return false;
         for (int id : {kHideButton, kExpandButton}) {
           c.d.Settle(450);
           const POINT p = c.Get<POINT>([&] { return at(id); });
           HWND button = c.Get<HWND>([&] { return GetDlgItem(Gallery().project->m_hWnd, id); });
           c.d.Move(p);
           c.d.Press();
           // The capture shows that the press really reached the button. Without this check a
           // press that missed would make the rest of the case pass for nothing.
           if (!c.Expect([&] { return GetCapture() == button; }, "the caption button did not take the press")) {
             c.d.Release();
             return false;
           }
           c.d.Move(POINT{p.x + 20, p.y + 80});
           c.d.Move(POINT{p.x + 30, p.y + 120});
           c.d.Release();
           // The release was well away from the button; if the button kept the capture, it would
           // go on taking the mouse input meant for other windows.
           if (!c.Expect([] { return GetCapture() == nullptr; }, "the caption button kept the mouse")) return false;
         }
         // The focus leaves the buttons too.
         const RECT v = c.Get<RECT>([] { return ScreenRect(View()); });
         c.d.Click(POINT{v.right - 12, v.bottom - 12});
         return c.Stays([&] { return ::IsWindowVisible(Gallery().project->m_hWnd) && expanded() == before; },
                        "a caption button acted without a click");
       }},
      {"toolbar", "dragged by its gripper to the left edge it docks there standing",
       [](Ctx& c) {
         // The gripper of a lying bar is at its left end; 4 pixels in is on it and before the
         // first button.
         const POINT grip = c.Get<POINT>([] {
           const RECT r = ScreenRect(Gallery().toolsBar->m_hWnd);
           return POINT{r.left + 4, (r.top + r.bottom) / 2};
         });
         const RECT client = c.Get<RECT>([] { return FrameClient(); });
         c.d.Drag(grip, POINT{client.left + 3, client.top + 300}, 10);
         return c.Expect([] { return DockedOn(Gallery().toolsBar) == AFX_IDW_DOCKBAR_LEFT; }, "not docked at the left") &&
                c.Expect([] {
                  const RECT r = ScreenRect(Gallery().toolsBar->m_hWnd);
                  // Docked at the side, the bar has to be laid out again with its buttons one
                  // below the other, so it must be taller than it is wide.
                  return RectHeight(r) > RectWidth(r);
                }, "not standing");
       }},
      {"toolbar", "after a bar is dragged by its gripper no toolbar button stays lit",
       [](Ctx& c) {
         c.Ui([] {
           // Put at the top first, since the case before may have left it standing at the left,
           // with its gripper at the other end.
           Gallery().frame->DockControlBar(Gallery().toolsBar, AFX_IDW_DOCKBAR_TOP);
           Gallery().frame->RecalcLayout();
         });
         // Along the bar from its gripper across its buttons and on, so that the
         // bar (dragged as it is) ends in another place of the frame.
         const RECT bar = c.Get<RECT>([] { return ScreenRect(Gallery().toolsBar->m_hWnd); });
         const POINT grip{bar.left + 4, (bar.top + bar.bottom) / 2};
         const RECT client = c.Get<RECT>([] { return FrameClient(); });
         c.d.Drag(grip, POINT{client.left + 3, client.top + 320}, 12);
         if (!c.Expect([] { return DockedOn(Gallery().toolsBar) == AFX_IDW_DOCKBAR_LEFT; }, "the bar did not dock at the left"))
           return false;
         // The pointer goes on to the view.
         const RECT v = c.Get<RECT>([] { return ScreenRect(View()); });
         c.d.Move(POINT{v.right - 20, v.bottom - 20});
         c.d.Move(POINT{v.right - 12, v.bottom - 12});
         return c.Expect([] {
           // Both toolbars are looked at, as the drag passes over the dragged bar's own buttons
           // and may pass over those of the other bar.
           for (CKTToolBar* bar : {Gallery().toolsBar, Gallery().mainBar}) {
             for (int i = 0; i < bar->GetButtonCount(); ++i)
               if (Msg(bar->m_hWnd, TB_GETSTATE, bar->GetItemID(i)) & TBSTATE_PRESSED) return false;
             if (Msg(bar->m_hWnd, TB_GETHOTITEM) >= 0) return false;
           }
           return true;
         }, "a toolbar button stays lit after the drag");
       }},
      {"toolbar", "dragged into the open it floats in a frame that belongs to the main window",
       [](Ctx& c) {
         const POINT grip = c.Get<POINT>([] {
           const RECT r = ScreenRect(Gallery().toolsBar->m_hWnd);
           // The gripper is at the top of a standing bar and at the left of a lying one, and
           // earlier cases can leave the bar either way.
           return DockedOn(Gallery().toolsBar) == AFX_IDW_DOCKBAR_LEFT ? POINT{(r.left + r.right) / 2, r.top + 4}
                                                                      : POINT{r.left + 4, (r.top + r.bottom) / 2};
         });
         const RECT frame = c.Get<RECT>([] { return ScreenRect(Frame()); });
         // Sixty pixels to the right of the frame there is no edge to dock to, so the bar has to
         // float.
         c.d.Drag(grip, POINT{frame.right + 60, frame.top + 200}, 10);
         HWND mini = nullptr;
         if (!c.Expect([&] { return (mini = FloatingFrameOf(Gallery().toolsBar)) != nullptr; }, "it does not float"))
           return false;
         if (!WaitMapped(c, mini, "the floating frame is not on the screen")) return false;
         const unsigned long main = c.d.XWindow(Frame());
         return c.Expect([&] { return c.d.TransientFor(mini) == main; }, "the floating frame is not transient for the main window");
       }},
      {"toolbar", "a double click on the floating caption docks it again",
       [](Ctx& c) {
         HWND mini = c.Get<HWND>([] { return FloatingFrameOf(Gallery().toolsBar); });
         if (!mini) {
           // Floats it by program if no earlier case left it floating, so that the case can also
           // be run alone.
           c.Ui([] { Gallery().frame->FloatControlBar(Gallery().toolsBar, POINT{600, 500}); });
           if (!c.Expect([&] { return (mini = FloatingFrameOf(Gallery().toolsBar)) != nullptr; }, "it does not float"))
             return false;
         }
         if (!WaitMapped(c, mini, "the floating frame is not on the screen")) return false;
         c.d.Settle(450);
         c.d.DoubleClick(c.Get<POINT>([&] { return FloatingCaption(mini); }));
         return c.Expect([] {
           const int side = DockedOn(Gallery().toolsBar);
           // Any edge will do, since where the bar was docked before depends on the cases that
           // ran. Hidden (0) and still floating are the two answers that fail.
           return side != 0 && side != AFX_IDW_DOCKBAR_FLOAT;
         }, "the double click did not dock it");
       }},
      {"toolbar", "floating, dragged by its caption to the top edge it docks there",
       [](Ctx& c) {
         c.Ui([] { Gallery().frame->FloatControlBar(Gallery().toolsBar, POINT{700, 520}); });
         HWND mini = nullptr;
         if (!c.Expect([&] { return (mini = FloatingFrameOf(Gallery().toolsBar)) != nullptr; }, "it does not float"))
           return false;
         if (!WaitMapped(c, mini, "the floating frame is not on the screen")) return false;
         const POINT from = c.Get<POINT>([&] { return FloatingCaption(mini); });
         const RECT client = c.Get<RECT>([] { return FrameClient(); });
         // The middle of the top edge, 2 pixels inside the client area, is where a bar docks to
         // the top.
         c.d.Drag(from, POINT{(client.left + client.right) / 2, client.top + 2}, 10);
         return c.Expect([] { return DockedOn(Gallery().toolsBar) == AFX_IDW_DOCKBAR_TOP; }, "not docked at the top");
       }},
      {"docking window", "floating bars come back floating, with their captions, after a restart",
       [=](Ctx& c) {
         dockLeft(c);
         HWND mini = float_(c);
         if (!mini) return false;
         c.Ui([] { Gallery().frame->FloatControlBar(Gallery().toolsBar, POINT{700, 560}); });
         c.d.Settle(200);
         c.Ui([] {
           // Both calls are made in one go on the user-interface thread. The argument true is the
           // difference from the first making in RunTable. Handles from before, mini among them,
           // are of no use after this, so the frames are looked up again.
           CloseGallery();
           MakeGallery(true);
         });
         HWND project = nullptr, tools = nullptr;
         if (!c.Expect([&] { return (project = FloatingFrameOf(Gallery().project)) != nullptr; },
                       "the Project bar does not float after the restart") ||
             !c.Expect([&] { return (tools = FloatingFrameOf(Gallery().toolsBar)) != nullptr; },
                       "the Tools bar does not float after the restart"))
           return false;
         if (!WaitMapped(c, project, "the floating Project bar is not on the screen")) return false;
         if (!WaitMapped(c, tools, "the floating Tools bar is not on the screen")) return false;
         // The id of the new main window; the transient property of the restored frames has to
         // name this one.
         const unsigned long main = c.d.XWindow(Frame());
         return c.Expect([&] { return TextOf(project) == "Project"; }, "the floating Project bar has no caption") &&
                c.Expect([&] { return TextOf(tools) == "Tools"; }, "the floating Tools bar has no caption") &&
                c.Expect([&] { return c.d.TransientFor(project) == main && c.d.TransientFor(tools) == main; },
                         "the floating bars are not transient for the new main window");
       }},
  };
}

// Sheets, the wizard and the message box: modal windows over the gallery.
std::vector<Case> ModalCases() {
  // Clicks the button that opens the sheet and gives its window, or null with the reason recorded.
  // It waits for the title, then for the screen, then for the keyboard: a key sent earlier could
  // go to the main window, where Escape and Return mean something else.
  auto openSheet = [](Ctx& c) {
    c.d.Click(c.Get<POINT>([] { return Center(ScreenRect(Item(kSheetButton))); }));
    HWND sheet = nullptr;
    if (!c.Expect([&] { return (sheet = TitledWindow("Gallery Sheet")) != nullptr; }, "the sheet did not open"))
      return static_cast<HWND>(nullptr);
    if (!WaitMapped(c, sheet, "the sheet is not on the screen")) return static_cast<HWND>(nullptr);
    return c.Expect([&] { return IsChild(sheet, GetFocus()) && GetActiveWindow() == sheet; },
                    "the keyboard is not in the sheet")
               ? sheet
               : nullptr;
  };
  // Looks on the page that is active at the moment, so null also means that another page is
  // showing. The Ctrl+Tab case uses just that to tell the pages apart. It has to be called on the
  // user-interface thread.
  auto sheetItem = [](HWND sheet, int id) -> HWND {
    auto* s = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(sheet));
    CPropertyPage* page = s ? s->GetActivePage() : nullptr;
    return page && page->m_hWnd ? GetDlgItem(page->m_hWnd, id) : nullptr;
  };
  // Goes by the title, so it holds before the sheet opens too; a case uses it after openSheet has
  // succeeded.
  auto closed = [] { return TitledWindow("Gallery Sheet") == nullptr; };
  return {
      {"property sheet", "Escape closes it as Cancel",
       [=](Ctx& c) {
         if (!openSheet(c)) return false;
         c.d.Key(kEscape);
         return c.Expect(closed, "the sheet stays open") &&
                c.Expect([] { return Notes().sheetResult == IDCANCEL; }, "not cancelled");
       }},
      {"property sheet", "a click on an item of the open device list chooses it; Return then runs OK",
       [=](Ctx& c) {
         HWND sheet = openSheet(c);
         if (!sheet) return false;
         const POINT field = c.Get<POINT>([&] { return Center(ScreenRect(sheetItem(sheet, kDropList))); });
         c.d.Click(field);
         HWND list = nullptr;
         if (!c.Expect([&] { return (list = DroppedList()) != nullptr; }, "the list did not drop")) return false;
         if (!WaitMapped(c, list, "the list is not on the screen")) return false;
         c.d.Click(c.Get<POINT>([&] { return ListItem(list, 4); }));
         if (!c.Expect([&] { return DroppedList() == nullptr && Msg(sheetItem(sheet, kDropList), CB_GETCURSEL) == 4; },
                       "Echo is not chosen"))
           return false;
         // A click on the list must not count as one on the sheet's buttons. The sheet has to be
         // the same window as before, after a pause that would let it close.
         if (!c.Stays([&] { return TitledWindow("Gallery Sheet") == sheet; }, "the click closed the sheet")) return false;
         c.d.Key(kReturn);
         return c.Expect(closed, "Return did not close the sheet") &&
                c.Expect([] { return Notes().sheetResult == IDOK && Notes().sheetDevice == 4; }, "OK did not take Echo");
       }},
      {"property sheet", "Return with the device list open closes the list and not the sheet",
       [=](Ctx& c) {
         HWND sheet = openSheet(c);
         if (!sheet) return false;
         c.Ui([&] { ::SetFocus(sheetItem(sheet, kDropList)); });
         c.d.Key(kF4);
         if (!c.Expect([] { return DroppedList() != nullptr; }, "F4 did not drop the list")) return false;
         c.d.Key(kDown);
         c.d.Key(kReturn);
         // One step down has to give 3, so the case counts on the sheet opening with item 2
         // chosen. The first Return belongs to the list, the second, below, to the sheet.
         if (!c.Expect([&] { return DroppedList() == nullptr && Msg(sheetItem(sheet, kDropList), CB_GETCURSEL) == 3; },
                       "Return did not choose Delta") ||
             !c.Stays([&] { return TitledWindow("Gallery Sheet") == sheet; }, "Return closed the sheet"))
           return false;
         c.d.Key(kReturn);
         return c.Expect(closed, "the second Return did not close the sheet") &&
                c.Expect([] { return Notes().sheetResult == IDOK && Notes().sheetDevice == 3; }, "OK did not take Delta");
       }},
      {"property sheet", "Escape with the module list open closes the list and keeps what was typed",
       [=](Ctx& c) {
         HWND sheet = openSheet(c);
         if (!sheet) return false;
         c.d.Click(c.Get<POINT>([&] { return Center(ScreenRect(sheetItem(sheet, kEdit))); }));
         if (!c.Expect([&] { return GetFocus() == sheetItem(sheet, kEdit); }, "the click did not give the edit the focus"))
           return false;
         // Moves the caret behind the "Lobby" that is already there, so the typing makes "Lobby
         // east".
         c.d.Key(kEnd);
         c.d.Type(" east");
         if (!c.Expect([&] { return TextOf(sheetItem(sheet, kEdit)) == "Lobby east"; }, "the typing did not arrive"))
           return false;
         // Taking the focus to the module list after typing is part of the case: the text has to
         // survive both that and the closing of the list by Escape.
         c.Ui([&] { ::SetFocus(sheetItem(sheet, kDropDown)); });
         c.d.Key(kDown, kAlt);
         if (!c.Expect([] { return DroppedList() != nullptr; }, "Alt+Down did not drop the list")) return false;
         c.d.Key(kEscape);
         if (!c.Expect([] { return DroppedList() == nullptr; }, "Escape did not close the list") ||
             !c.Stays([&] { return TitledWindow("Gallery Sheet") == sheet; }, "Escape closed the sheet"))
           return false;
         c.d.Key(kReturn);
         return c.Expect(closed, "Return did not close the sheet") &&
                c.Expect([] { return Notes().sheetEdit == "Lobby east"; }, "what was typed is lost");
       }},
      {"property sheet", "the wheel scrolls its open list",
       [=](Ctx& c) {
         HWND sheet = openSheet(c);
         if (!sheet) return false;
         c.d.Click(c.Get<POINT>([&] { return Center(ScreenRect(sheetItem(sheet, kDropList))); }));
         HWND list = nullptr;
         if (!c.Expect([&] { return (list = DroppedList()) != nullptr; }, "the list did not drop")) return false;
         if (!WaitMapped(c, list, "the list is not on the screen")) return false;
         // The list may open scrolled to its chosen item, so the case measures from where it is
         // and expects three rows more.
         const int top = c.Get<int>([&] { return static_cast<int>(Msg(list, LB_GETTOPINDEX)); });
         c.d.Wheel(c.Get<POINT>([&] { return Center(ScreenRect(list)); }), -1);
         // Held back until list and sheet have been closed with the two Escapes, so a failed
         // scroll does not leave a modal window open.
         const bool ok = c.Expect([&] { return Msg(list, LB_GETTOPINDEX) == top + 3; }, "the list did not scroll");
         c.d.Key(kEscape);
         if (!c.Expect([] { return DroppedList() == nullptr; }, "Escape did not close the list")) return false;
         c.d.Key(kEscape);
         return c.Expect(closed, "the second Escape did not close the sheet") && ok;
       }},
      {"property sheet", "Ctrl+Tab goes to the next page and a click on a tab goes back",
       [=](Ctx& c) {
         HWND sheet = openSheet(c);
         if (!sheet) return false;
         c.d.Key(kTab, kControl);
         // The check box is on the second page, so finding it through the active page shows that
         // the page has changed.
         if (!c.Expect([&] { return sheetItem(sheet, kCheck) != nullptr; }, "Ctrl+Tab did not show Options")) return false;
         c.d.Click(c.Get<POINT>([&] {
           HWND tabs = reinterpret_cast<HWND>(Msg(sheet, PSM_GETTABCONTROL));
           RECT r{};
           Msg(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
           return ToScreen(tabs, Center(r));
         }));
         // The same test the other way round: the device list is on the first page. The sheet is
         // closed before the result is given.
         const bool ok = c.Expect([&] { return sheetItem(sheet, kDropList) != nullptr; }, "the click did not go back");
         c.d.Key(kEscape);
         return c.Expect(closed, "Escape did not close the sheet") && ok;
       }},
      {"wizard", "Return goes to the next step, Back returns, Escape cancels",
       [](Ctx& c) {
         c.d.Click(c.Get<POINT>([] { return Center(ScreenRect(Item(kWizardButton))); }));
         HWND wizard = nullptr;
         if (!c.Expect([&] { return (wizard = TitledWindow("Add New Scene")) != nullptr; }, "the wizard did not open"))
           return false;
         if (!WaitMapped(c, wizard, "the wizard is not on the screen")) return false;
         if (!c.Expect([&] { return IsChild(wizard, GetFocus()) && GetActiveWindow() == wizard; },
                       "the keyboard is not in the wizard"))
           return false;
         // Gives the index of the step that is showing, from 0, or -1 once the wizard's window
         // object is gone.
         auto page = [&] {
           auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(wizard));
           return sheet ? sheet->GetActiveIndex() : -1;
         };
         c.d.Key(kReturn);
         if (!c.Expect([&] { return page() == 1; }, "Return did not go to the second step")) return false;
         // The Back button belongs to the wizard's window and not to a page, so it is looked up
         // there and not through the active page.
         c.d.Click(c.Get<POINT>([&] { return Center(ScreenRect(GetDlgItem(wizard, ID_WIZBACK))); }));
         if (!c.Expect([&] { return page() == 0; }, "Back did not return")) return false;
         c.d.Key(kEscape);
         return c.Expect([] { return TitledWindow("Add New Scene") == nullptr && Notes().wizardResult == IDCANCEL; },
                         "Escape did not cancel");
       }},
      {"message box", "Return gives the default answer, Escape Cancel and a click the button clicked",
       [](Ctx& c) {
         const POINT button = c.Get<POINT>([] { return Center(ScreenRect(Item(kMessageButton))); });
         // Open, and holding the keyboard: the window manager gives the box the focus a while after
         // it maps, later still on a busy machine.
         auto open = [&] {
           // Set back to 0 each time, so that the answer a check finds was given to this box and
           // not to the one before it.
           Notes().boxResult = 0;
           c.d.Click(button);
           return c.Expect(ModalQtBox, "the box did not open") &&
                  c.Expect([] { return QApplication::activeWindow() == QApplication::activeModalWidget(); },
                           "the box did not take the keyboard", 10000);
         };
         auto boxButton = [](const char* text) {
           QWidget* box = QApplication::activeModalWidget();
           // Looks for a visible button by its text. The & that marks the mnemonic is taken out
           // first, so "&No" matches "No". The loop runs over an empty list if no box is open.
           for (QWidget* w : box ? box->findChildren<QWidget*>() : QList<QWidget*>())
             if (w->inherits("QAbstractButton") && w->property("text").toString().remove('&') == text && w->isVisible())
               return POINT{w->mapToGlobal(w->rect().center()).x(), w->mapToGlobal(w->rect().center()).y()};
           // A point off the screen when there is no such button: the click then hits nothing and
           // the check for the answer fails.
           return POINT{-1, -1};
         };
         if (!open()) return false;
         c.d.Key(kReturn);
         if (!c.Expect([] { return Notes().boxResult == IDYES; }, "Return did not answer Yes")) return false;
         if (!open()) return false;
         c.d.Key(kEscape);
         if (!c.Expect([] { return Notes().boxResult == IDCANCEL; }, "Escape did not answer Cancel")) return false;
         if (!open()) return false;
         c.d.Click(c.Get<POINT>([&] { return boxButton("No"); }));
         return c.Expect([] { return Notes().boxResult == IDNO; }, "the click did not answer No");
       }},
  };
}

std::vector<Case> GridHexCases() {
  // Fetches the grid at each call, on the user-interface thread, and so does not keep a pointer
  // across the lifetime of a gallery.
  auto grid = [] { return Gallery().grid; };
  return {
      {"grid", "a click gives a cell the focus and arrows move it",
       [=](Ctx& c) {
         c.d.Click(c.Get<POINT>([] { return GridCell(2, 1); }));
         if (!c.Expect([=] { return grid()->GetFocusCell() == CCellID(2, 1) && GetFocus() == grid()->m_hWnd; },
                       "the cell has not the focus"))
           return false;
         // From row 2, column 1, Down and Right lead to row 3, column 2.
         c.d.Key(kDown);
         c.d.Key(kRight);
         return c.Expect([=] { return grid()->GetFocusCell() == CCellID(3, 2); }, "the arrows did not move it");
       }},
      {"grid", "a double click opens the cell's editor; Return stores what was typed",
       [=](Ctx& c) {
         c.Ui([=] { grid()->SetCellText(1, 1, "Channel Alpha"); });
         c.d.DoubleClick(c.Get<POINT>([] { return GridCell(1, 1); }));
         if (!c.Expect(GridEditing, "no editor opened")) return false;
         // Moves to the end and drops whatever the editor had selected, so that " east" is added
         // and does not replace the text.
         c.d.Key(kEnd);
         c.d.Type(" east");
         c.d.Key(kReturn);
         return c.Expect([=] { return !GridEditing() && grid()->GetCellText(1, 1) == "Channel Alpha east"; },
                         "the text was not stored") &&
                c.Stays([] { return Notes().okCount == 0; }, "Return ran the default button");
       }},
      {"grid", "typing on a cell starts its editor; Escape cancels it",
       [=](Ctx& c) {
         c.Ui([=] { grid()->SetCellText(2, 1, "Channel Bravo"); });
         c.d.Click(c.Get<POINT>([] { return GridCell(2, 1); }));
         if (!c.Expect([=] { return grid()->GetFocusCell() == CCellID(2, 1) && GetFocus() == grid()->m_hWnd; },
                       "the click did not give the cell the focus"))
           return false;
         // The first character opens the editor, so the case also shows that the grid takes keys
         // with no editor there yet. Escape must then bring back the text set at the start.
         c.d.Type("z");
         if (!c.Expect(GridEditing, "typing did not open the editor")) return false;
         c.d.Key(kEscape);
         return c.Expect([=] { return !GridEditing() && grid()->GetCellText(2, 1) == "Channel Bravo"; },
                         "Escape did not cancel") &&
                c.Stays([] { return Notes().cancelCount == 0; }, "Escape ran Cancel");
       }},
      {"grid", "a choice cell opens its list; a click on an item chooses it and Return stores it",
       [=](Ctx& c) {
         // The cast is not checked: the cell at row 3, column 3 has to be a choice cell, and the
         // one used below at row 1, column 4, a switch cell. If the gallery's grid changes, these
         // cases change with it.
         c.Ui([=] { static_cast<CGridCellSXCombo*>(grid()->GetCell(3, 3))->SetValue(0); });
         c.d.Click(c.Get<POINT>([] { return GridCell(3, 3); }));
         // The first click gives the cell the focus. After the pause, the two clicks of the double
         // click count on their own.
         c.d.Settle(450);
         c.d.DoubleClick(c.Get<POINT>([] { return GridCell(3, 3); }));
         HWND list = nullptr;
         if (!c.Expect([&] { return (list = DroppedList()) != nullptr; }, "no list dropped")) return false;
         if (!WaitMapped(c, list, "the list is not on the screen")) return false;
         c.d.Click(c.Get<POINT>([&] { return ListItem(list, 2); }));
         // The editor shows the choice; it stays open until it is left.
         if (!c.Expect([] { return DroppedList() == nullptr && TextOf(GetFocus()) == "Charlie"; },
                       "the editor does not show Charlie"))
           return false;
         c.d.Key(kReturn);
         return c.Expect([=] { return static_cast<CGridCellSXCombo*>(grid()->GetCell(3, 3))->GetValue() == 2; },
                         "Charlie is not stored") &&
                c.Stays([] { return Notes().okCount == 0; }, "Return ran the default button");
       }},
      {"grid", "the wheel scrolls it",
       [=](Ctx& c) {
         c.Ui([=] { grid()->SendMessage(WM_VSCROLL, SB_TOP, 0); });
         c.d.Wheel(c.Get<POINT>([] { return GridCell(2, 2); }), -1);
         // Row 1 is taken as the first row of a grid that is not scrolled, which WM_VSCROLL with
         // SB_TOP has just seen to. The number of rows a notch moves is left open.
         return c.Expect([=] { return grid()->GetTopLeftScrolledCell().row > 1; }, "not scrolled");
       }},
      {"grid", "a click on a switch cell's box toggles it",
       [=](Ctx& c) {
         c.Ui([=] { grid()->SendMessage(WM_VSCROLL, SB_TOP, 0); });
         // The state is read first and compared afterwards, so the case does not depend on how the
         // cell starts out.
         const int before = c.Get<int>([=] { return static_cast<CGridCellSXOnOff*>(grid()->GetCell(1, 4))->GetState(); });
         c.d.Click(c.Get<POINT>([] { return GridCell(1, 4); }));
         c.d.Settle(450);
         c.d.DoubleClick(c.Get<POINT>([] { return GridCell(1, 4); }));
         return c.Expect([=] { return static_cast<CGridCellSXOnOff*>(grid()->GetCell(1, 4))->GetState() != before; },
                         "not toggled");
       }},
      {"hex editor", "a click puts the caret on a byte and hex digits overwrite it",
       [](Ctx& c) {
         // The caret is moved off byte 5 first, so the click has to bring it there.
         c.Ui([] { Gallery().hex->RepositionCaret(0); });
         c.d.Click(c.Get<POINT>([] { return HexCell(5); }));
         if (!c.Expect([] { return GetFocus() == Gallery().hex->m_hWnd; }, "the click did not give it the focus"))
           return false;
         // Accepts both ways of counting: in half bytes, where byte 5 is 10 or 11, and in whole
         // bytes.
         if (!c.Expect([] { return Gallery().hex->Model().Caret() / 2 == 5 || Gallery().hex->Model().Caret() == 5; },
                       "the caret is not on byte 5"))
           return false;
         // Two digits make one byte, the first its upper half: 'a' and 'b' turn byte 5 into 0xAB.
         c.d.Type("ab");
         return c.Expect([] {
           BYTE data[8] = {};
           Gallery().hex->GetData(data, 8);
           return data[5] == 0xAB;
         }, "byte 5 is not AB");
       }},
      {"hex editor", "the wheel scrolls it",
       [](Ctx& c) {
         c.Ui([] { Gallery().hex->RepositionCaret(0); });
         c.d.Wheel(c.Get<POINT>([] { return Center(ScreenRect(Gallery().hex->m_hWnd)); }), -1);
         return c.Expect([] { return Gallery().hex->Model().TopRow() > 0; }, "not scrolled");
       }},
      {"hex editor", "Down moves the caret a row; Tab goes to the characters and a second Tab leaves the editor",
       [](Ctx& c) {
         c.d.Click(c.Get<POINT>([] {
           // Done in the same call and before HexCell, whose result depends on the row at the top
           // of the editor.
           Gallery().hex->RepositionCaret(0);
           return HexCell(0);
         }));
         if (!c.Expect([] { return GetFocus() == Gallery().hex->m_hWnd; }, "the click did not give it the focus"))
           return false;
         const int before = c.Get<int>([] { return Gallery().hex->Model().Caret(); });
         c.d.Key(kDown);
         if (!c.Expect([=] { return Gallery().hex->Model().Caret() > before; }, "Down did not move")) return false;
         // The editor has two areas. The first Tab stays inside and changes from the hex digits to
         // the characters; the next check tells that apart from a Tab that has left the editor.
         c.d.Key(kTab);
         if (!c.Expect([] { return Gallery().hex->Model().CaretArea() == HexEditModel::kChars; },
                       "Tab did not go to the characters"))
           return false;
         c.d.Key(kTab);
         return c.Expect([] { return GetFocus() != Gallery().hex->m_hWnd; }, "the second Tab stayed in the editor");
       }},
  };
}

// ---- Running the table ---------------------------------------------------------------------------------

// Puts the gallery back as the cases expect it: nothing open, no button or key held, the frame active.
void Reset(const Driver& d) {
  // Buttons and modifiers first: one left down by a case that stopped half way would turn the
  // clicks and keys below into drags and shortcuts. Hold does not wait for the keyboard when it
  // lets a key go.
  d.Release(1);
  d.Release(3);
  for (unsigned long k : {kShift, kControl, kAlt}) d.Hold(k, false);
  d.Ui([] {
    // Runs inside whatever loop the program is in, a menu's or a modal window's included, since
    // the call arrives as a message. That is how open windows can be closed from here at all.
    EndMenu();
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
    // Picks the windows owned by the frame that have a full caption. WS_CAPTION is made of two
    // bits, so the whole mask is compared. The cancel command is posted and not sent, so a modal
    // loop gets it after this call has returned.
    for (HWND t : TopLevels(nullptr))
      if (t != Frame() && GetWindow(t, GW_OWNER) == Frame() && (StyleOf(t) & WS_CAPTION) == WS_CAPTION &&
          IsWindowEnabled(t))
        PostMessage(t, WM_COMMAND, IDCANCEL, 0);
  });
  // An enabled frame means that no modal window of the program is left. The result is not used:
  // after 3 seconds the steps below are tried anyway, and the next case shows whether the gallery
  // is usable.
  d.Until([] { return Frame() && IsWindowEnabled(Frame()) && !ModalQtBox() && GetOpenMenuWindow() == nullptr; }, 3000);
  d.Ui([] {
    for (int id : {kDropList, kDropDown}) Msg(Item(id), CB_SHOWDROPDOWN, FALSE);
    // Gives the grid's focus cell a fixed place, so that the grid cases start from the same cell.
    if (Gallery().grid) Gallery().grid->SetFocusCell(1, 1);
    if (GetCapture()) ReleaseCapture();
    Notes().Clear();
  });
  // A click on an empty part of the view makes the frame the active window.
  // The window manager may keep a click that activates a window for itself,
  // and the input that follows at once with it: the click is given again
  // until the view has had it, so that a case starts with the mouse its own.
  const POINT empty = d.Get<POINT>([] {
    const RECT v = ScreenRect(View());
    return POINT{v.right - 12, v.bottom - 12};
  });
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Counted anew for each attempt, so that a late click from the attempt before is not mistaken
    // for this one.
    const int clicks = d.Get<int>([] { return Notes().viewClicks; });
    d.Click(empty);
    if (d.Until([&] { return Notes().viewClicks > clicks; }, 2000)) break;
  }
  d.Until([] { return GetActiveWindow() == Frame(); }, 2000);
  d.Settle(50);
  // The click on the view has left notes of its own. They are cleared once more, after the program
  // has settled, so that a case sees just what it caused.
  d.Ui([] { Notes().Clear(); });
}

// Takes a picture of the whole screen with the import command, which has to be installed. Without
// a folder it does nothing, and a failure is printed but does not count against the case.
void Shot(const Driver& d, const char* name) {
  if (!g_shots) return;
  d.Settle(150);
  const std::string path = std::string(g_shots) + "/" + name + ".png";
  const std::string command = "import -window root '" + path + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "no picture %s\n", path.c_str());
}

// Runs on the runner thread and gives the number of cases that did not hold. The lists are put
// together first, so a case has the same number whether the whole table runs or a part of it.
int RunCases(const Driver& d) {
  std::vector<Case> cases;
  // The order fixes the numbers. The docking cases come last; they move the bars about, and the
  // last of them closes the gallery and makes it again.
  for (auto group : {ButtonCases, EditCases, ComboCases, ListCases, NumberCases, TabTreeListCases, BarAndMenuCases,
                     GridHexCases, ModalCases, DockingCases})
    for (Case& k : group()) cases.push_back(std::move(k));
  int held = 0;
  int ran = 0;
  // GALLERY_ONLY=3,17 runs those cases alone (for looking into one).
  const char* only = std::getenv("GALLERY_ONLY");
  // A variable that is set but empty counts as not set, otherwise no case at all would run.
  if (only && !*only) only = nullptr;
  for (size_t i = 0; i < cases.size(); ++i) {
    // Commas are put around the list and around the number, so that a number matches as a whole:
    // ",3,17," contains ",17," but not ",1," or ",7,".
    if (only && std::string("," + std::string(only) + ",").find("," + std::to_string(i + 1) + ",") == std::string::npos)
      continue;
    ++ran;
    // Before the case and not after it, so what the last case left open is still there for a
    // picture, and a case gets a tidy gallery even if the one before it stopped half way.
    Reset(d);
    Ctx ctx{d, {}};
    // Both are needed: some cases ignore the result of a wait, and then the recorded reason is
    // what tells.
    const bool ok = cases[i].run(ctx) && ctx.why.empty();
    if (ok) ++held;
    std::printf("%s %zu %s: %s%s%s\n", ok ? "ok" : "FAILED", i + 1, cases[i].kind, cases[i].name,
                ok ? "" : " -- ", ok ? "" : ctx.why.c_str());
    // Sent out line by line, so that the results so far are to be seen even if a later case hangs.
    std::fflush(stdout);
    // Taken while the list is still down, since that case ends with it open and Reset runs at the
    // start of the next round.
    if (std::string(cases[i].name).find("scroll bar for its 23 items") != std::string::npos) Shot(d, "dropped-list");
    if (std::string(cases[i].name).find("stays above the main window") != std::string::npos) Shot(d, "floating-bar");
  }
  // Closes what the last case left open, so that the gallery can be taken down without a modal
  // loop still running.
  Reset(d);
  std::printf("%d cases ran, %d held\n", ran, held);
  std::fflush(stdout);
  return ran - held;
}

}  // namespace

// Runs the gallery on the calling thread, which becomes its user-interface thread, and the cases
// on a second one. Gives -1 when there is no display to use, 1 when the gallery cannot be made,
// and otherwise the number of cases that failed.
int RunTable(const char* shots) {
  g_shots = shots;
  Driver driver;
  if (!driver.Load()) {
    std::fprintf(stderr, "no X display with the test extension: skipped\n");
    return -1;
  }
  // Made on this thread, because calls sent to the invoker window have to run where the gallery's
  // windows live, and before the runner thread starts, which sends its first call at once.
  driver.MakeInvoker();
  if (!MakeGallery(false)) {
    std::fprintf(stderr, "the gallery could not be made\n");
    return 1;
  }
  // The cases wait for the frame on the screen.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The message loop proper has not started, so messages are taken out by hand here; otherwise the
  // frame could not finish showing itself. After 10 seconds the cases start all the same and
  // report what they find.
  while (!driver.Viewable(Frame()) && std::chrono::steady_clock::now() < until) {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    usleep(10000);
  }
  int failed = 0;
  bool done = false;
  // The cases need a thread of their own: they block while they wait, and the program has to go on
  // handling input, in modal loops too, during that time.
  std::thread runner([&] {
    failed = RunCases(driver);
    done = true;
    // PostQuitMessage ends the loop of the thread that calls it, so it has to run on the
    // user-interface thread. The two results are written before it.
    driver.Ui([] { PostQuitMessage(0); });
  });
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0)) {
    // Looked up for each message, since the restart case replaces the frame while this loop runs.
    // With no frame there, messages are dispatched in the plain way.
    HWND frame = Frame();
    // Gives the windows from the target up to the frame the first look at a message. One they use
    // up, such as a key of the dialog or a shortcut, must not be translated and dispatched again.
    if (!frame || !CWnd::WalkPreTranslateTree(frame, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  // After the join no case can touch the gallery any more and the results written by the runner
  // are complete. The gallery is closed after it, and the invoker window goes last, because the
  // runner needs it up to its final call.
  runner.join();
  CloseGallery();
  driver.DestroyInvoker();
  return done ? failed : 1;
}

}  // namespace gallery

int main(int argc, char** argv) {
  if (!StartQtHost(argc, argv)) return 77;
  RegisterStandardControls();
  // The bar layout goes to a profile of the test's own.
  char folder[] = "/tmp/kestrune-gallery-XXXXXX";
  // mkdtemp writes the final name into the array itself, which is why folder is an array and not a
  // pointer to the literal.
  if (!mkdtemp(folder)) return 1;
  // Set before the profile gets its key and name, so that what the gallery stores lands in this
  // folder, which is removed at the end, and not among the user's own settings.
  RegSetStoreFolder(folder);
  CProfile profile;
  profile.SetRegistryKey("Orvelion");
  profile.SetProfileName("Gallery");
  // The profile is a local object that the program now refers to. That reference is taken back
  // below, after the gallery has closed and before main returns.
  AfxSetProfile(&profile);
  KTGlobalData();
  // The look is chosen before RunTable makes the windows.
  ktAfxData->m_bFlatLook = TRUE;
  ktAfxData->m_bMenuShadows = TRUE;
  InstallMenuWindowHooks();
  // The optional argument is the folder for the pictures; without one, Shot takes none.
  const int failed = gallery::RunTable(argc > 1 ? argv[1] : nullptr);
  AfxSetProfile(nullptr);
  StopQtHost();
  // After the host has stopped. The name was made by mkdtemp from a fixed pattern and the quotes
  // keep it one argument.
  std::system((std::string("rm -rf '") + folder + "'").c_str());
  // The -1 for a missing display becomes 77, the same as when the host cannot start; a number of
  // failed cases becomes plain 1, so that it cannot be mistaken for 77.
  if (failed < 0) return 77;
  return failed == 0 ? 0 : 1;
}
