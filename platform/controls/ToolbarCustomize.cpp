/*
 * Lets a user rearrange a toolbar's buttons in a modal dialog, and stores a button layout in the
 * registry and reads it back. ToolbarCustomize asks the toolbar's parent what it offers, builds
 * the dialog and runs its own message loop, where DialogProc and DialogKey turn commands and keys
 * into edits. Adding, removing and moving ask the parent first, then change the toolbar at once
 * and the lists after it, so closing has nothing left to apply. The dialog's state lives on the
 * stack of ToolbarCustomize, and the window procedure reaches it through g_open.
 * ToolbarSaveRestore needs no dialog but shares the button helpers.
 */
#include "platform/controls/ToolbarCustomize.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/controls/DefaultButton.h"
#include "platform/gdi/ImageList.h"
#include "platform/gdi/SystemTables.h"
#include "platform/gdi/Text.h"
#include "platform/window/ModalState.h"
#include "platform/window/Window.h"

namespace {

// One button the dialog lists: the record as the parent or the toolbar gives it, and its name.
struct Entry {
  TBBUTTON tb;
  CString text;
  int order = 0;  // the parent's index for it (TBN_GETBUTTONINFO); separators and unknowns last
};

// State of one open dialog. ToolbarSaveRestore also fills one, with just the toolbar and the
// offered buttons, so that it can use FindOffered.
struct Customize {
  HWND toolbar = nullptr;
  HWND dialog = nullptr;
  std::vector<Entry> offered;    // everything the parent offers, in its order
  std::vector<Entry> available;  // offered and not on the toolbar, after the separator entry
  // Index i here is taken as position i on the toolbar, so an edit must change both in the same
  // way or later edits hit the wrong button.
  std::vector<Entry> current;    // the toolbar's buttons, in order
  // Ends the loop in ToolbarCustomize, which then does the teardown; the handlers set this and
  // leave the window alone.
  bool done = false;
};

// Points at a local of ToolbarCustomize, so it is valid only while that call runs. Being non-null
// also blocks a second dialog.
Customize* g_open = nullptr;
void (*g_idleHook)(HWND) = nullptr;

constexpr int kItemHeight = 22;

bool IsSeparator(const TBBUTTON& tb) { return (tb.fsStyle & TBSTYLE_SEP) != 0; }

// Sends a toolbar notification to the parent and returns its answer. With no parent the answer is
// 0, which the callers that ask permission read as a refusal.
LRESULT Notify(HWND toolbar, UINT code, int item, const TBBUTTON* tb, char* text = nullptr, int textSize = 0) {
  NMTOOLBAR nm;
  nm.hdr.hwndFrom = toolbar;
  nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(toolbar));
  nm.hdr.code = code;
  nm.iItem = item;
  if (tb) nm.tbButton = *tb;
  nm.pszText = text;
  nm.cchText = textSize;
  HWND parent = GetParent(toolbar);
  return parent ? SendMessage(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm)) : 0;
}

// Returns copies, so the result stays usable after the toolbar's own buttons are deleted;
// ToolbarSaveRestore depends on that.
std::vector<TBBUTTON> ToolbarButtons(HWND toolbar) {
  std::vector<TBBUTTON> buttons;
  const int count = static_cast<int>(SendMessage(toolbar, TB_BUTTONCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    TBBUTTON tb;
    if (SendMessage(toolbar, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tb))) buttons.push_back(tb);
  }
  return buttons;
}

// What the parent offers: TBN_GETBUTTONINFO for 0, 1, ... until it answers FALSE.
std::vector<Entry> OfferedButtons(HWND toolbar) {
  std::vector<Entry> offered;
  // The cap ends the probing even if a parent answers nonzero for any index.
  for (int i = 0; i < 1000; ++i) {
    char text[128] = {};
    NMTOOLBAR probe;
    probe.hdr.hwndFrom = toolbar;
    probe.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(toolbar));
    probe.hdr.code = TBN_GETBUTTONINFO;
    probe.iItem = i;
    probe.pszText = text;
    probe.cchText = static_cast<int>(sizeof(text));
    HWND parent = GetParent(toolbar);
    if (!parent || !SendMessage(parent, WM_NOTIFY, probe.hdr.idFrom, reinterpret_cast<LPARAM>(&probe))) break;
    Entry e;
    e.tb = probe.tbButton;
    // The parent fills the buffer, so the last byte is forced to zero before the text is read as a
    // string.
    text[sizeof(text) - 1] = 0;
    e.text = text;
    e.order = i;
    offered.push_back(e);
  }
  return offered;
}

// Finds the first offered button with this command. The pointer goes into c.offered and holds only
// while that vector is unchanged. Separators are skipped because their command does not identify
// them.
const Entry* FindOffered(const Customize& c, int command) {
  for (const Entry& e : c.offered)
    if (!IsSeparator(e.tb) && e.tb.idCommand == command) return &e;
  return nullptr;
}

// The entry kept at index 0 of the available list. Its order of -1 puts it before the parent's
// indexes, which start at 0.
Entry SeparatorEntry() {
  Entry e;
  e.tb.fsStyle = TBSTYLE_SEP;
  e.tb.iBitmap = 0;
  e.text = "Separator";
  e.order = -1;
  return e;
}

// The lists from the toolbar as it is now.
void Rebuild(Customize& c) {
  // The current list must be built first, since the available list is whatever was offered and is
  // not found in it.
  c.current.clear();
  for (const TBBUTTON& tb : ToolbarButtons(c.toolbar)) {
    if (!IsSeparator(tb) && (tb.fsState & TBSTATE_HIDDEN)) {
      // Hidden buttons stay on the bar but are not the user's to move.
    }
    Entry e;
    e.tb = tb;
    if (IsSeparator(tb)) {
      e.text = "Separator";
    } else if (const Entry* known = FindOffered(c, tb.idCommand)) {
      e.text = known->text;
      e.order = known->order;
    } else {
      // The parent did not offer this button, so there is no name for it; command 57 shows as
      // "Button 57".
      e.text.Format("Button %d", tb.idCommand);
    }
    c.current.push_back(e);
  }
  c.available.clear();
  c.available.push_back(SeparatorEntry());
  for (const Entry& e : c.offered) {
    if (IsSeparator(e.tb)) continue;
    const bool onBar = std::any_of(c.current.begin(), c.current.end(),
                                   [&](const Entry& cur) { return !IsSeparator(cur.tb) && cur.tb.idCommand == e.tb.idCommand; });
    if (!onBar) c.available.push_back(e);
  }
}

HWND Item(const Customize& c, int id) { return GetDlgItem(c.dialog, id); }

// The selected index, or LB_ERR, which is -1, when nothing is selected. Callers must test for a
// negative value before indexing.
int Selection(const Customize& c, int id) { return static_cast<int>(SendMessage(Item(c, id), LB_GETCURSEL, 0, 0)); }

// Refills a list box and selects an entry. The boxes are owner-drawn without strings, so an item
// is just its index, and DrawEntry looks the entry up when it paints. The selection is clamped:
// asking for 5 in a list of 4 selects 3, so callers may pass an index that has just gone past the
// end.
void Fill(HWND list, size_t count, int select) {
  SendMessage(list, WM_SETREDRAW, FALSE, 0);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  for (size_t i = 0; i < count; ++i) SendMessage(list, LB_ADDSTRING, 0, static_cast<LPARAM>(i));
  const int n = static_cast<int>(count);
  if (n > 0) SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(std::clamp(select, 0, n - 1)), 0);
  SendMessage(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

// Enables the buttons to suit the selections. The list box sends no LBN_SELCHANGE when code sets
// the selection, so ShowLists has to call this itself.
void UpdateButtons(Customize& c) {
  const int cur = Selection(c, IDC_TBCUST_CURRENT);
  const int count = static_cast<int>(c.current.size());
  bool removable = false;
  // The empty last entry has index count, so it fails this test and leaves Remove, Up and Down
  // disabled.
  if (cur >= 0 && cur < count)
    removable = Notify(c.toolbar, TBN_QUERYDELETE, cur, &c.current[static_cast<size_t>(cur)].tb) != 0;
  EnableWindow(Item(c, IDC_TBCUST_REMOVE), removable);
  EnableWindow(Item(c, IDC_TBCUST_ADD), Selection(c, IDC_TBCUST_AVAILABLE) >= 0);
  // A move is a delete followed by an insert, so a button that may not be deleted may not be moved
  // either.
  EnableWindow(Item(c, IDC_TBCUST_UP), removable && cur > 0);
  EnableWindow(Item(c, IDC_TBCUST_DOWN), removable && cur + 1 < count);
}

// The current list holds the buttons and, last, an empty entry that stands for "at the end".
void ShowLists(Customize& c, int availableSel, int currentSel) {
  Fill(Item(c, IDC_TBCUST_AVAILABLE), c.available.size(), availableSel);
  Fill(Item(c, IDC_TBCUST_CURRENT), c.current.size() + 1, currentSel);
  UpdateButtons(c);
}

void Changed(Customize& c) { Notify(c.toolbar, TBN_TOOLBARCHANGE, 0, nullptr); }

void AddButton(Customize& c) {
  const int from = Selection(c, IDC_TBCUST_AVAILABLE);
  if (from < 0 || from >= static_cast<int>(c.available.size())) return;
  // The selected button is the one to insert before. The empty last entry gives an index equal to
  // the size, which appends, and so does having no selection.
  int at = Selection(c, IDC_TBCUST_CURRENT);
  if (at < 0 || at > static_cast<int>(c.current.size())) at = static_cast<int>(c.current.size());
  Entry e = c.available[static_cast<size_t>(from)];
  // The parent is asked before anything changes, and the list is touched only after the toolbar
  // has accepted the button, so a refusal at either step leaves both as they were.
  if (!Notify(c.toolbar, TBN_QUERYINSERT, at, &e.tb)) return;
  if (!SendMessage(c.toolbar, TB_INSERTBUTTON, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&e.tb))) return;
  c.current.insert(c.current.begin() + at, e);
  // The separator entry stays, so any number of separators can be added.
  if (!IsSeparator(e.tb)) c.available.erase(c.available.begin() + from);
  Changed(c);
  // Selecting at + 1 keeps the same insertion point: adding X and then Y before C gives X, Y, C.
  // In the available list, index from now holds the entry after the one taken.
  ShowLists(c, from, at + 1);
}

void RemoveButton(Customize& c) {
  const int at = Selection(c, IDC_TBCUST_CURRENT);
  if (at < 0 || at >= static_cast<int>(c.current.size())) return;
  Entry e = c.current[static_cast<size_t>(at)];
  if (!Notify(c.toolbar, TBN_QUERYDELETE, at, &e.tb)) return;
  if (!SendMessage(c.toolbar, TB_DELETEBUTTON, static_cast<WPARAM>(at), 0)) return;
  c.current.erase(c.current.begin() + at);
  // A removed separator is not put back, as the available list already has its fixed entry; that
  // entry, index 0, is selected instead.
  int back = 0;
  if (!IsSeparator(e.tb)) {
    // Back among the available ones, in the parent's order.
    auto pos = std::find_if(c.available.begin() + 1, c.available.end(), [&](const Entry& a) { return a.order > e.order; });
    // With orders -1, 1 and 4 in the list and a button of order 2 removed, the search stops at
    // order 4, so the button goes in at index 2. The index is taken before the insert, which
    // invalidates the iterator.
    back = static_cast<int>(pos - c.available.begin());
    c.available.insert(pos, e);
  }
  Changed(c);
  ShowLists(c, back, at);
}

// Moves the selected button one place up (-1) or down (1). The target must be an existing button's
// place, so the empty last entry can be neither moved nor moved onto.
void MoveButton(Customize& c, int delta) {
  const int at = Selection(c, IDC_TBCUST_CURRENT);
  const int to = at + delta;
  const int count = static_cast<int>(c.current.size());
  if (at < 0 || at >= count || to < 0 || to >= count) return;
  Entry e = c.current[static_cast<size_t>(at)];
  if (!Notify(c.toolbar, TBN_QUERYDELETE, at, &e.tb) || !Notify(c.toolbar, TBN_QUERYINSERT, to, &e.tb)) return;
  SendMessage(c.toolbar, TB_DELETEBUTTON, static_cast<WPARAM>(at), 0);
  // The index is right after the delete in both directions. Moving A down in A, B, C deletes index
  // 0, leaving B, C, and inserting at 1 gives B, A, C.
  SendMessage(c.toolbar, TB_INSERTBUTTON, static_cast<WPARAM>(to), reinterpret_cast<LPARAM>(&e.tb));
  c.current.erase(c.current.begin() + at);
  c.current.insert(c.current.begin() + to, e);
  Changed(c);
  ShowLists(c, Selection(c, IDC_TBCUST_AVAILABLE), to);
}

// The parent does the resetting in its TBN_RESET handler; the lists are then read again from the
// toolbar, with the offered buttons kept as first gathered.
void Reset(Customize& c) {
  Notify(c.toolbar, TBN_RESET, 0, nullptr);
  // The parent's handler may have destroyed the dialog, and then there are no lists to fill.
  if (!IsWindow(c.dialog)) return;
  Rebuild(c);
  ShowLists(c, 0, 0);
}

void DrawEntry(const Customize& c, const DRAWITEMSTRUCT* dis) {
  const bool currentList = dis->CtlID == static_cast<UINT>(IDC_TBCUST_CURRENT);
  const std::vector<Entry>& entries = currentList ? c.current : c.available;
  const bool selected = (dis->itemState & ODS_SELECTED) != 0;
  RECT r = dis->rcItem;
  FillSolidRect(dis->hDC, &r, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // The index is unsigned, so this also catches the -1 that an empty list box passes when it draws
  // only its focus.
  if (dis->itemID >= entries.size()) {
    if (dis->itemState & ODS_FOCUS) DrawFocusRect(dis->hDC, &r);
    return;  // the entry for "at the end"
  }
  const Entry& e = entries[dis->itemID];
  HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessage(c.toolbar, TB_GETIMAGELIST, 0, 0));
  int cx = 16, cy = 16;
  if (images) ImageList_GetIconSize(images, &cx, &cy);
  // Centres the image in the row: a 16-pixel image in a 22-pixel row starts 3 pixels down.
  // Separators and negative image indexes get text alone.
  if (images && !IsSeparator(e.tb) && e.tb.iBitmap >= 0)
    ImageList_Draw(images, e.tb.iBitmap, dis->hDC, r.left + 3, r.top + (r.bottom - r.top - cy) / 2, ILD_TRANSPARENT);
  RECT text{r.left + cx + 8, r.top, r.right - 2, r.bottom};
  SetBkMode(dis->hDC, TRANSPARENT);
  SetTextColor(dis->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  DrawText(dis->hDC, e.text, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (dis->itemState & ODS_FOCUS) DrawFocusRect(dis->hDC, &r);
}

LRESULT DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null while the dialog is being created and again during its destruction, because g_open is set
  // after the one and cleared before the other. Handlers that need the state must test it.
  Customize* c = g_open && g_open->dialog == hwnd ? g_open : nullptr;
  switch (message) {
    case WM_MEASUREITEM:
      // An owner-drawn fixed list box asks for this while it is being created, before the state
      // can be reached, so the height must not depend on it.
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = kItemHeight;
      return TRUE;
    case WM_DRAWITEM:
      if (c) DrawEntry(*c, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_COMMAND: {
      if (!c) break;
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      switch (id) {
        case IDC_TBCUST_ADD:
          AddButton(*c);
          return 0;
        case IDC_TBCUST_REMOVE:
          RemoveButton(*c);
          return 0;
        case IDC_TBCUST_UP:
          MoveButton(*c, -1);
          return 0;
        case IDC_TBCUST_DOWN:
          MoveButton(*c, 1);
          return 0;
        case IDC_TBCUST_RESET:
          Reset(*c);
          return 0;
        case IDC_TBCUST_HELP:
          Notify(c->toolbar, TBN_CUSTHELP, 0, nullptr);
          return 0;
        case IDC_TBCUST_CLOSE:
          c->done = true;
          return 0;
        case IDC_TBCUST_AVAILABLE:
        case IDC_TBCUST_CURRENT:
          // Double clicks call the same functions as the buttons. Those check the selection and
          // ask the parent themselves, so they do not rely on a button being enabled.
          if (code == LBN_SELCHANGE) UpdateButtons(*c);
          if (code == LBN_DBLCLK) {
            if (id == IDC_TBCUST_AVAILABLE)
              AddButton(*c);
            else
              RemoveButton(*c);
          }
          return 0;
        default:
          break;
      }
      break;
    }
    case WM_CLOSE:
      // DefWindowProc would destroy the window at once. Setting the flag lets ToolbarCustomize end
      // the modal state first.
      if (c) c->done = true;
      return 0;
    case DM_GETDEFID:
      return MAKELONG(IDC_TBCUST_CLOSE, DC_HASDEFID);
    default:
      break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// For a child window the menu argument carries the control's id, which GetDlgItem and WM_COMMAND
// use later.
HWND MakeChild(HWND dialog, HFONT font, LPCSTR cls, LPCSTR text, DWORD style, int id, int x, int y, int cx, int cy) {
  HWND h = CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, dialog,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  if (h) SendMessage(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return h;
}

// The dialog: the two lists with Add and Remove between them, Close, Reset,
// Help, Move Up and Move Down on the right.
HWND CreateDialogWindow(HWND owner) {
  static bool registered = false;
  // The class is registered once per process; later dialogs reuse it.
  if (!registered) {
    WNDCLASS wc;
    wc.lpfnWndProc = DialogProc;
    wc.lpszClassName = WC_TBCUSTOMIZE;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    RegisterClass(&wc);
    registered = true;
  }
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME;
  RECT outer{0, 0, 560, 300};
  // The 560 by 300 area is the client size that the control positions assume. This grows it by the
  // frame and caption and can make left and top negative, hence the subtractions below.
  AdjustWindowRectEx(&outer, style, FALSE, WS_EX_DLGMODALFRAME);
  HWND dialog = CreateWindowEx(WS_EX_DLGMODALFRAME, WC_TBCUSTOMIZE, "Customize Toolbar", style, 0, 0,
                               outer.right - outer.left, outer.bottom - outer.top, owner, nullptr, nullptr, nullptr);
  if (!dialog) return nullptr;
  MarkDialogWindow(dialog);
  auto font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  const DWORD list = LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
  const DWORD push = BS_PUSHBUTTON | WS_TABSTOP;
  // Each label must be created directly before its list: DialogKey sends a label's Alt letter to
  // the next sibling, and Tab follows the sibling order too.
  MakeChild(dialog, font, WC_STATIC, "A&vailable toolbar buttons:", SS_LEFT, -1, 10, 10, 180, 16);
  MakeChild(dialog, font, WC_LISTBOX, "", list, IDC_TBCUST_AVAILABLE, 10, 28, 180, 262);
  MakeChild(dialog, font, WC_BUTTON, "&Add ->", push, IDC_TBCUST_ADD, 200, 110, 90, 24);
  MakeChild(dialog, font, WC_BUTTON, "<- &Remove", push, IDC_TBCUST_REMOVE, 200, 142, 90, 24);
  MakeChild(dialog, font, WC_STATIC, "&Toolbar buttons:", SS_LEFT, -1, 300, 10, 160, 16);
  MakeChild(dialog, font, WC_LISTBOX, "", list, IDC_TBCUST_CURRENT, 300, 28, 160, 262);
  MakeChild(dialog, font, WC_BUTTON, "&Close", BS_DEFPUSHBUTTON | WS_TABSTOP, IDC_TBCUST_CLOSE, 470, 28, 80, 24);
  MakeChild(dialog, font, WC_BUTTON, "R&eset", push, IDC_TBCUST_RESET, 470, 58, 80, 24);
  MakeChild(dialog, font, WC_BUTTON, "&Help", push, IDC_TBCUST_HELP, 470, 88, 80, 24);
  MakeChild(dialog, font, WC_BUTTON, "Move &Up", push, IDC_TBCUST_UP, 470, 150, 80, 24);
  MakeChild(dialog, font, WC_BUTTON, "Move &Down", push, IDC_TBCUST_DOWN, 470, 180, 80, 24);
  // Centred over the owner.
  RECT o{}, d{};
  if (owner) GetWindowRect(owner, &o);
  GetWindowRect(dialog, &d);
  const int x = owner ? o.left + ((o.right - o.left) - (d.right - d.left)) / 2 : 100;
  const int y = owner ? o.top + ((o.bottom - o.top) - (d.bottom - d.top)) / 2 : 100;
  // Keeps the top left corner from going negative when the owner is small or partly off the
  // screen.
  SetWindowPos(dialog, nullptr, std::max(0, x), std::max(0, y), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return dialog;
}

// The dialog's keys: Escape and Enter close it (Enter presses the focused button),
// Tab and Shift+Tab go round the controls, Alt and a letter press a labelled button.
bool DialogKey(Customize& c, const MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSCHAR) return false;
  if (msg.hwnd != c.dialog && !IsChild(c.dialog, msg.hwnd)) return false;
  std::vector<HWND> stops;
  // Disabled buttons are left out, so the round changes as UpdateButtons enables and disables
  // them.
  for (HWND h = GetWindow(c.dialog, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
    if ((GetWindowLong(h, GWL_STYLE) & WS_TABSTOP) && IsWindowEnabled(h) && IsWindowVisible(h)) stops.push_back(h);
  if (msg.message == WM_SYSCHAR) {
    const char wanted = static_cast<char>(toupper(static_cast<int>(msg.wParam)));
    for (HWND h = GetWindow(c.dialog, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
      const CString text = GetWindowTextString(h);
      const int amp = text.Find('&');
      // Compares the character after the first ampersand: in "A&vailable toolbar buttons:" that is
      // v, so Alt+V matches in either case.
      if (amp < 0 || amp + 1 >= text.GetLength() || toupper(text[amp + 1]) != wanted) continue;
      char cls[16] = {};
      GetClassName(h, cls, 16);
      if (CString(cls).CompareNoCase(WC_BUTTON) == 0) {
        // A disabled button still uses up its key but is not clicked.
        if (IsWindowEnabled(h)) SendMessage(h, BM_CLICK, 0, 0);
      } else if (HWND next = GetWindow(h, GW_HWNDNEXT)) {
        SetFocus(next);
      }
      return true;
    }
    return false;
  }
  switch (msg.wParam) {
    case VK_ESCAPE:
      c.done = true;
      return true;
    case VK_RETURN: {
      HWND focus = GetFocus();
      char cls[16] = {};
      if (focus) GetClassName(focus, cls, 16);
      if (focus && CString(cls).CompareNoCase(WC_BUTTON) == 0)
        SendMessage(focus, BM_CLICK, 0, 0);
      else
        c.done = true;
      return true;
    }
    case VK_TAB: {
      if (stops.empty()) return true;
      const auto it = std::find(stops.begin(), stops.end(), GetFocus());
      const int n = static_cast<int>(stops.size());
      // Focus may be on none of the stops, for instance when the focused button has just been
      // disabled. From -1, Tab goes to the first stop and Shift+Tab to the last; with 3 stops, Tab
      // from index 2 wraps to 0.
      int at = it == stops.end() ? -1 : static_cast<int>(it - stops.begin());
      at = GetKeyState(VK_SHIFT) < 0 ? (at <= 0 ? n - 1 : at - 1) : (at + 1) % n;
      SetFocus(stops[static_cast<size_t>(at)]);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

HWND ToolbarCustomizeWindow() { return g_open ? g_open->dialog : nullptr; }

// While a hook is set, the dialog's loop calls it whenever the queue is empty and does not wait
// for messages itself, so a hook that returns at once keeps the loop spinning. Null brings the
// waiting back.
void SetToolbarCustomizeIdleHook(void (*hook)(HWND dialog)) { g_idleHook = hook; }

// Runs the dialog and returns when it has closed. FALSE means it was not shown: no toolbar, one
// already open, no place the parent allows, or no window. Once TBN_BEGINADJUST is sent, each way
// out sends TBN_ENDADJUST, unless the toolbar itself is gone.
LRESULT ToolbarCustomize(HWND toolbar) {
  if (!toolbar || g_open) return FALSE;
  Customize c;
  c.toolbar = toolbar;
  Notify(toolbar, TBN_BEGINADJUST, 0, nullptr);
  c.offered = OfferedButtons(toolbar);
  // Without a place where a button may go, there is nothing to customise.
  const int count = static_cast<int>(SendMessage(toolbar, TB_BUTTONCOUNT, 0, 0));
  bool anywhere = false;
  // Position count, past the last button, is asked about too: a bar of 3 buttons has 4 places.
  for (int i = 0; i <= count && !anywhere; ++i) anywhere = Notify(toolbar, TBN_QUERYINSERT, i, nullptr) != 0;
  if (!anywhere) {
    Notify(toolbar, TBN_ENDADJUST, 0, nullptr);
    return FALSE;
  }
  HWND owner = GetAncestor(toolbar, GA_ROOT);
  c.dialog = CreateDialogWindow(owner);
  if (!c.dialog) {
    Notify(toolbar, TBN_ENDADJUST, 0, nullptr);
    return FALSE;
  }
  // From here DialogProc can reach the state, so this must come before the lists are filled and
  // painted.
  g_open = &c;
  Rebuild(c);
  ShowLists(c, 0, 0);
  std::optional<CModalState> modal;
  modal.emplace(c.dialog, owner, "the Customize Toolbar dialog");
  ShowWindow(c.dialog, SW_SHOW);
  modal->Activate();
  SetFocus(GetDlgItem(c.dialog, IDC_TBCUST_AVAILABLE));
  // Handlers run during dispatch can destroy either window, so both are checked on each round.
  while (!c.done && IsWindow(c.dialog) && IsWindow(toolbar)) {
    MSG msg;
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (g_idleHook) {
        g_idleHook(c.dialog);
        continue;
      }
      WaitMessage();
      continue;
    }
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      // WM_QUIT was meant for the loop outside this one. It is posted again with its exit code so
      // that loop ends as well.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (DialogKey(c, msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  // The modal state is released while the dialog still exists, and g_open is cleared before the
  // window goes, so messages sent during destruction find no state.
  modal.reset();
  g_open = nullptr;
  if (IsWindow(c.dialog)) DestroyWindow(c.dialog);
  if (IsWindow(toolbar)) Notify(toolbar, TBN_ENDADJUST, 0, nullptr);
  return TRUE;
}

// ---- Saving and restoring ------------------------------------------------------------

namespace {

// The save loop and the offsets in the restore loop both follow this layout; they must change
// together, and a new size makes stored layouts fail the length check.
constexpr size_t kRecordSize = 12;  // command, image (32-bit each), state, style, two spare bytes

// Writes the low byte first whatever the machine's byte order: 258 becomes 2, 1, 0, 0. GetInt
// reverses it.
void PutInt(std::vector<BYTE>& out, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(u >> (8 * i)));
}

int32_t GetInt(const BYTE* in) {
  uint32_t u = 0;
  // The widening to unsigned comes before the shift, since a top byte of 128 or more would
  // overflow a signed int.
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(in[i]) << (8 * i);
  return static_cast<int32_t>(u);
}

}  // namespace

// Writes the bar's buttons to a registry value, or replaces the bar's buttons from one. The
// restore builds the whole new list before it deletes anything, so its early returns leave the bar
// untouched.
LRESULT ToolbarSaveRestore(HWND toolbar, BOOL save, const TBSAVEPARAMS* params) {
  if (!toolbar || !params || !params->hkr || !params->pszSubKey) return FALSE;
  if (save) {
    std::vector<BYTE> data;
    for (const TBBUTTON& tb : ToolbarButtons(toolbar)) {
      PutInt(data, tb.idCommand);
      PutInt(data, tb.iBitmap);
      data.push_back(tb.fsState);
      data.push_back(tb.fsStyle);
      data.push_back(0);
      data.push_back(0);
    }
    HKEY key = nullptr;
    if (RegCreateKeyEx(params->hkr, params->pszSubKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
      return FALSE;
    const LONG r = RegSetValueEx(key, params->pszValueName, 0, REG_BINARY, data.data(), static_cast<DWORD>(data.size()));
    RegCloseKey(key);
    return r == ERROR_SUCCESS;
  }
  HKEY key = nullptr;
  if (RegOpenKeyEx(params->hkr, params->pszSubKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return FALSE;
  DWORD type = 0, size = 0;
  // The first query only gets the size and type; the second fills a buffer of that size.
  LONG r = RegQueryValueEx(key, params->pszValueName, nullptr, &type, nullptr, &size);
  std::vector<BYTE> data(size);
  if (r == ERROR_SUCCESS && size > 0) r = RegQueryValueEx(key, params->pszValueName, nullptr, &type, data.data(), &size);
  RegCloseKey(key);
  // A layout that is missing, of another type or torn leaves the buttons as they are.
  if (r != ERROR_SUCCESS || type != REG_BINARY || size == 0 || size % kRecordSize != 0) return FALSE;
  const std::vector<TBBUTTON> present = ToolbarButtons(toolbar);
  Customize lookup;
  lookup.toolbar = toolbar;
  lookup.offered = OfferedButtons(toolbar);
  std::vector<TBBUTTON> restored;
  for (size_t at = 0; at + kRecordSize <= data.size(); at += kRecordSize) {
    TBBUTTON tb;
    tb.idCommand = GetInt(&data[at]);
    tb.iBitmap = GetInt(&data[at + 4]);
    tb.fsState = data[at + 8];
    tb.fsStyle = data[at + 9];
    if (IsSeparator(tb)) {
      // For a separator the stored image, state and style are used as they are; other records
      // supply just a command to look up.
      tb.idCommand = 0;
      restored.push_back(tb);
      continue;
    }
    auto same = std::find_if(present.begin(), present.end(),
                             [&](const TBBUTTON& p) { return !IsSeparator(p) && p.idCommand == tb.idCommand; });
    if (same != present.end()) {
      // The button on the bar now is preferred to the stored record, so its present state, image
      // and text are kept. Failing that the parent's offer is used, and a command found in neither
      // is dropped.
      restored.push_back(*same);
    } else if (const Entry* offered = FindOffered(lookup, tb.idCommand)) {
      restored.push_back(offered->tb);
    }
  }
  // Deleting from the end keeps the remaining indexes valid.
  for (int i = static_cast<int>(present.size()) - 1; i >= 0; --i)
    SendMessage(toolbar, TB_DELETEBUTTON, static_cast<WPARAM>(i), 0);
  for (const TBBUTTON& tb : restored) SendMessage(toolbar, TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&tb));
  return TRUE;
}
