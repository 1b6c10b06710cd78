// Combo boxes: a selection field (drop-down list) or an edit child with the
// id 1001 (drop-down), and a dropped list in a pop-up window. The height a
// combo box is created or moved with is the height of the field plus the
// dropped list, as with the classic control; the window itself keeps the
// height of the field.
#include <algorithm>
#include <cstring>

#include "platform/controls/ControlsInternal.h"
#include "platform/controls/ListBoxInternal.h"
#include "platform/controls/OwnerDraw.h"
#include "platform/window/Wheel.h"

namespace controls {
namespace {

// The state of one combo box. The items and the current selection live in the list window and are
// asked for through List(), so no copy here has to be kept in step with them. A null edit marks a
// drop-down list, whose field is painted by Paint.
struct ComboState : ControlState {
  HWND list = nullptr;
  HWND edit = nullptr;
  int droppedHeight = 100;  // the whole height: field and list
  int droppedWidth = 0;
  bool dropped = false;
  bool focused = false;
  bool extendedUI = false;
  // The selection when the list opened, or -1 for none. CloseUp compares with it to tell a real
  // change from none, and goes back to it on a cancel.
  int selAtDrop = -1;
  // True while the control sets its own height, so that WM_WINDOWPOSCHANGING lets that height
  // through and does not take it for a dropped height.
  bool resizing = false;
  int fieldItemHeight = -1;  // set by CB_SETITEMHEIGHT(-1, ...); -1: from the font
  int horizontalExtent = 0;  // the dropped list has no horizontal scroll bar: only kept
};

// The low two style bits hold a number, not flags: CBS_SIMPLE is 1, CBS_DROPDOWN 2 and
// CBS_DROPDOWNLIST 3. Compare the whole value, since a bit test for either of the first two would
// match the third as well.
DWORD Kind(HWND hwnd) {
  return StyleOf(hwnd) & 3;
}
bool IsDropList(HWND hwnd) {
  return Kind(hwnd) == CBS_DROPDOWNLIST;
}
bool IsSimple(HWND hwnd) {
  return Kind(hwnd) == CBS_SIMPLE;
}
// The closed window: the selection field's item area and 3 pixels of edge and
// margin above and below it.
constexpr int kFieldFrame = 6;
// A set item height of 16 gives a window of 22. Without one, a font line of 13 gives 21, which
// CB_GETITEMHEIGHT then reports as 15.
int FieldHeight(const ComboState* s) {
  return s->fieldItemHeight >= 0 ? s->fieldItemHeight + kFieldFrame : LineHeight(FontOf(s)) + 8;
}
int ButtonWidth() {
  return GetSystemMetrics(SM_CXVSCROLL);
}

// Without a list window, before WM_CREATE and after WM_DESTROY, the answer is CB_ERR. That is -1,
// so callers reading the selection see it as none.
LRESULT List(const ComboState* s, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return s->list ? SendMessage(s->list, message, wParam, lParam) : CB_ERR;
}

// Asks for the length first and adds one byte for the closing zero. An index the list refuses, -1
// included, gives an empty string.
CString ItemText(const ComboState* s, int index) {
  const LRESULT n = List(s, LB_GETTEXTLEN, static_cast<WPARAM>(index));
  if (n < 0) return CString();
  std::string buffer(static_cast<size_t>(n) + 1, '\0');
  List(s, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
  return CString(buffer.c_str());
}

// The edit shows the selected item.
void ShowSelection(HWND hwnd, ComboState* s) {
  const int sel = static_cast<int>(List(s, LB_GETCURSEL));
  if (s->edit) {
    // Without a selection the edit is emptied, so it does not go on showing an item that is no
    // longer chosen.
    SetWindowText(s->edit, sel >= 0 ? ItemText(s, sel) : CString());
    // Selects the whole text, so that typing replaces it.
    SendMessage(s->edit, EM_SETSEL, 0, -1);
  }
  Redraw(hwnd);
}

// Places the child windows inside the current client area. It does nothing for a drop-down list,
// which has no edit.
void LayoutEdit(HWND hwnd, ComboState* s) {
  if (!s->edit) return;
  RECT c;
  GetClientRect(hwnd, &c);
  if (IsSimple(hwnd)) {
    // A simple combo box: the edit on top and the list always shown below it.
    const int field = FieldHeight(s);
    MoveWindow(s->edit, 0, 0, c.right, field, TRUE);
    // A window lower than its field gives the list a height of 0 instead of a negative one.
    if (s->list) MoveWindow(s->list, 0, field, c.right, std::max<LONG>(0, c.bottom - field), TRUE);
    return;
  }
  // A field made lower than its font's line keeps as much of the text as it
  // can: the edit then reaches into the margin, up to the sunken edge.
  const int inset = std::clamp((static_cast<int>(c.bottom) - LineHeight(FontOf(s))) / 2, 2, 3);
  // With a client height of 21 and a line of 13, half the difference is 4, held to 3, and the edit
  // is 15 high. At a height of 17 the inset is 2 and the edit still has its 13. On the right the
  // button and 2 pixels of edge stay free.
  MoveWindow(s->edit, inset, inset, std::max<LONG>(0, c.right - ButtonWidth() - 2 - inset),
             std::max<LONG>(0, c.bottom - 2 * inset), TRUE);
}

// Closes the list and settles the choice. Opened at item 2 and left at 5, accepting sends
// CBN_SELENDOK, CBN_CLOSEUP and CBN_SELCHANGE; cancelling puts 2 back and sends CBN_SELENDCANCEL
// and CBN_CLOSEUP.
void CloseUp(HWND hwnd, ComboState* s, bool accept) {
  if (!s->dropped) return;
  // Cleared before anything else, because hiding the list, releasing the capture and notifying the
  // parent can all lead back here; a nested call then returns at the check above.
  s->dropped = false;
  ShowWindow(s->list, SW_HIDE);
  // The capture may have passed to another window by now, and that one must keep it.
  if (GetCapture() == s->list) ReleaseCapture();
  const int sel = static_cast<int>(List(s, LB_GETCURSEL));
  if (!accept && sel != s->selAtDrop) {
    // A selAtDrop of -1 takes the selection away again.
    List(s, LB_SETCURSEL, static_cast<WPARAM>(s->selAtDrop));
  }
  NotifyCommand(hwnd, accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
  NotifyCommand(hwnd, CBN_CLOSEUP);
  if (accept && sel != s->selAtDrop) {
    // The edit is brought up to date before the parent hears of the change, so a handler that
    // reads the text gets the new item.
    ShowSelection(hwnd, s);
    NotifyCommand(hwnd, CBN_SELCHANGE);
  }
  Redraw(hwnd);
}

// Opens the list as a top-most window beside the field. Nothing happens when it is already open,
// or for a simple combo box, whose list is always visible.
void DropDown(HWND hwnd, ComboState* s) {
  if (s->dropped || !s->list || IsSimple(hwnd)) return;
  // Sent before the list is measured: a parent may fill the list in answer to it, and the
  // selection, count and row height below must include that.
  NotifyCommand(hwnd, CBN_DROPDOWN);
  s->selAtDrop = static_cast<int>(List(s, LB_GETCURSEL));
  RECT wr;
  GetWindowRect(hwnd, &wr);
  const int itemHeight = static_cast<int>(List(s, LB_GETITEMHEIGHT));
  const int count = static_cast<int>(List(s, LB_GETCOUNT));
  // The dropped height includes the field, so the field is taken off. At least one row remains
  // even if nothing is left over.
  const int room = std::max(itemHeight, s->droppedHeight - RectHeight(wr));
  // Whole rows only: a row cut at the bottom would be hard to choose.
  const int rows = std::min(std::max(1, count), std::max(1, room / std::max(1, itemHeight)));
  // A dropped height of 100 over a field of 21 leaves 79, which is six rows of 13; with the 2
  // pixels for the list's border the height is 80. Three items would need only 41.
  const int height = rows * itemHeight + 2;
  const int width = std::max<int>(RectWidth(wr), s->droppedWidth);
  // Below the field, or above it when the screen ends first.
  const int y = wr.bottom + height > GetSystemMetrics(SM_CYSCREEN) && wr.top - height >= 0 ? wr.top - height : wr.bottom;
  // The list is shown without being activated, so the keyboard focus stays with the field or its
  // edit and keys still arrive here.
  SetWindowPos(s->list, HWND_TOPMOST, wr.left, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  s->dropped = true;
  // Scrolls the list so that the current choice is in view when it opens.
  if (s->selAtDrop >= 0) List(s, LB_SETTOPINDEX, static_cast<WPARAM>(s->selAtDrop));
  // With the capture, the list gets the mouse messages from outside its own area too. CloseUp
  // gives it back.
  SetCapture(s->list);
  Redraw(hwnd);
}

// Moves the selection from the keyboard while closed: the parent hears each change.
void StepSelection(HWND hwnd, ComboState* s, int to) {
  const int count = static_cast<int>(List(s, LB_GETCOUNT));
  if (count == 0) return;
  // Callers may pass a target beyond either end: -3 becomes 0, and 17 in a list of ten becomes 9.
  to = std::clamp(to, 0, count - 1);
  // A key pressed at the end of the list changes nothing and so sends no notification.
  if (to == static_cast<int>(List(s, LB_GETCURSEL))) return;
  List(s, LB_SETCURSEL, static_cast<WPARAM>(to));
  // While the list is open only its selection moves. CloseUp later reports the move or undoes it.
  if (!s->dropped) {
    ShowSelection(hwnd, s);
    NotifyCommand(hwnd, CBN_SELCHANGE);
  }
}

// Returns true when the key was used. On false the caller hands the message to DefWindowProc.
bool ComboKeyDown(HWND hwnd, ComboState* s, WPARAM vk) {
  const bool alt = controls::KeyDown(VK_MENU);
  // VK_F1 plus 3 is F4. It toggles the list as Alt with an arrow key does, and closing the list
  // this way accepts the choice.
  if (vk == static_cast<WPARAM>(VK_F1) + 3 || ((vk == VK_DOWN || vk == VK_UP) && alt)) {
    if (s->dropped)
      CloseUp(hwnd, s, true);
    else
      DropDown(hwnd, s);
    return true;
  }
  // Enter accepts and Escape cancels, but only for an open list; otherwise both fall through to
  // the default below and stay unused.
  if (s->dropped && (vk == VK_RETURN || vk == VK_ESCAPE)) {
    CloseUp(hwnd, s, vk == VK_RETURN);
    return true;
  }
  const int sel = static_cast<int>(List(s, LB_GETCURSEL));
  const int count = static_cast<int>(List(s, LB_GETCOUNT));
  switch (vk) {
    case VK_UP:
      // Without a selection Up goes to the first item. Down gets there as well, since -1 plus 1 is
      // 0.
      StepSelection(hwnd, s, sel < 0 ? 0 : sel - 1);
      return true;
    case VK_DOWN:
      StepSelection(hwnd, s, sel + 1);
      return true;
    case VK_HOME:
      // With an edit and a closed list, Home and End are left unused so that they do not change
      // the choice.
      if (!IsDropList(hwnd) && !s->dropped) return false;
      StepSelection(hwnd, s, 0);
      return true;
    case VK_END:
      if (!IsDropList(hwnd) && !s->dropped) return false;
      StepSelection(hwnd, s, count - 1);
      return true;
    case VK_PRIOR:
      // A page is a fixed eight items, whatever number of rows is visible. StepSelection holds the
      // result inside the list.
      StepSelection(hwnd, s, sel - 8);
      return true;
    case VK_NEXT:
      StepSelection(hwnd, s, sel + 8);
      return true;
    default:
      return false;
  }
}

// Draws the edge, the button and, for a drop-down list, the selected item. The edit and the simple
// list are windows of their own and draw themselves.
void Paint(HWND hwnd, ComboState* s, HDC dc) {
  RECT c;
  GetClientRect(hwnd, &c);
  if (IsSimple(hwnd)) {
    FillRect(dc, &c, ParentBrush(hwnd, dc, WM_CTLCOLORSTATIC, COLOR_3DFACE));
    return;
  }
  const bool enabled = IsWindowEnabled(hwnd);
  HBRUSH back = ParentBrush(hwnd, dc, IsDropList(hwnd) ? WM_CTLCOLORLISTBOX : WM_CTLCOLOREDIT,
                            enabled ? COLOR_WINDOW : COLOR_3DFACE);
  // Read after ParentBrush, because a parent answering a WM_CTLCOLOR message may set the text
  // colour in the DC.
  const COLORREF textColor = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  RECT r = c;
  // BF_ADJUST shrinks r to the area inside the edge; the button and the field are both measured
  // from it.
  DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  FillRect(dc, &r, back);
  RECT button{r.right - ButtonWidth(), r.top, r.right, r.bottom};
  DrawFrameControl(
      dc, &button, DFC_SCROLL,
      DFCS_SCROLLCOMBOBOX | (s->dropped ? DFCS_PUSHED | DFCS_FLAT : 0) | (enabled ? 0 : DFCS_INACTIVE));
  if (!IsDropList(hwnd)) return;
  RECT field{r.left + 1, r.top + 1, button.left - 1, r.bottom - 1};
  const int sel = static_cast<int>(List(s, LB_GETCURSEL));
  // While the list is open the highlight belongs to its rows, so the field is drawn plain.
  const bool focusLook = s->focused && !s->dropped;
  if (StyleOf(hwnd) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
    const ULONG_PTR data =
        sel >= 0 ? static_cast<ULONG_PTR>(List(s, LB_GETITEMDATA, static_cast<WPARAM>(sel))) : 0;
    // Sent without a selection too: the item number is then -1 as an unsigned value and the data
    // 0, and the owner draws an empty field.
    SendDrawItem(ControlOwnerItem(hwnd, ODT_COMBOBOX, static_cast<UINT>(sel), data), dc, field,
                 ODS_COMBOBOXEDIT | (focusLook ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED));
    return;
  }
  if (focusLook) FillRect(dc, &field, GetSysColorBrush(COLOR_HIGHLIGHT));
  if (sel >= 0) {
    HGDIOBJ old = SelectObject(dc, FontOf(s));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, focusLook ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColor);
    CString t = ItemText(s, sel);
    RECT tr = field;
    tr.left += 2;
    // DT_NOPREFIX keeps an ampersand in an item as a character instead of turning it into an
    // underline.
    DrawText(dc, t, t.GetLength(), &tr, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SelectObject(dc, old);
  }
  if (focusLook) DrawFocusRect(dc, &field);
}

// Runs on WM_NCCREATE, while the height asked for is still at hand; WM_CREATE then cuts the window
// down to the field. Without a create structure the default dropped height stays.
void Create(HWND hwnd, ComboState* s, const CREATESTRUCT* cs) {
  if (cs) s->droppedHeight = cs->cy;
  // Scroll bar styles belong to the dropped list, not to the field.
  SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG_PTR>(StyleOf(hwnd) & ~(WS_VSCROLL | WS_HSCROLL)));
}

// The closed window takes the field's height, keeping its width.
void FitFieldHeight(HWND hwnd, ComboState* s) {
  s->resizing = true;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  SetWindowPos(hwnd, nullptr, 0, 0, RectWidth(wr), FieldHeight(s), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  s->resizing = false;
  // Called directly as well as from WM_SIZE: a new font can change the edit's inset even when the
  // window's height comes out the same.
  LayoutEdit(hwnd, s);
}

// The list and the field take the font too, and the field its new height.
void FontChanged(HWND hwnd, ComboState* s, BOOL redraw) {
  // RunControl has already stored the new font, so FieldHeight and LayoutEdit measure with it.
  const WPARAM font = reinterpret_cast<WPARAM>(s->font);
  if (s->list) SendMessage(s->list, WM_SETFONT, font, MAKELPARAM(redraw, 0));
  if (s->edit) SendMessage(s->edit, WM_SETFONT, font, MAKELPARAM(redraw, 0));
  // A simple combo box keeps its height: its list fills what the edit leaves.
  if (IsSimple(hwnd)) {
    LayoutEdit(hwnd, s);
    return;
  }
  FitFieldHeight(hwnd, s);
}

// Gets the messages RunControl does not answer itself. Most CB_ messages are passed on as their
// LB_ counterparts; a case that breaks ends in DefWindowProc.
LRESULT Handle(HWND hwnd, ComboState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const DWORD style = StyleOf(hwnd);
      DWORD listStyle = WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY;
      if (style & CBS_SORT) listStyle |= LBS_SORT;
      if (style & CBS_OWNERDRAWFIXED) listStyle |= LBS_OWNERDRAWFIXED;
      if (style & CBS_HASSTRINGS) listStyle |= LBS_HASSTRINGS;
      // A simple list is a visible child and reports through WM_COMMAND. The other kinds get a
      // pop-up window, which is not clipped to the low field and receives the combo box as its
      // creation parameter.
      if (IsSimple(hwnd))
        s->list = CreateWindowEx(0, "ComboLBox", "", (listStyle & ~WS_POPUP) | WS_CHILD | WS_VISIBLE, 0, 0,
                                 10, 10, hwnd, nullptr, nullptr, nullptr);
      else
        s->list = CreateWindowEx(WS_EX_TOOLWINDOW, "ComboLBox", "", listStyle, 0, 0, 10, 10, hwnd, nullptr,
                                 nullptr, hwnd);
      if (!IsDropList(hwnd)) {
        DWORD editStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | (IsSimple(hwnd) ? WS_BORDER : 0);
        if (style & CBS_UPPERCASE) editStyle |= ES_UPPERCASE;
        if (style & CBS_LOWERCASE) editStyle |= ES_LOWERCASE;
        s->edit =
            CreateWindowEx(0, WC_EDIT, "", editStyle, 0, 0, 10, 10, hwnd,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(kComboEditId)), nullptr, nullptr);
      }
      if (!IsSimple(hwnd)) {
        // Create has already stored the full height, so only the window itself shrinks here.
        s->resizing = true;
        SetWindowPos(hwnd, nullptr, 0, 0, reinterpret_cast<CREATESTRUCT*>(lParam)->cx, FieldHeight(s),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        s->resizing = false;
      }
      LayoutEdit(hwnd, s);
      return 0;
    }
    case WM_DESTROY:
      if (s->list) DestroyWindow(s->list);
      // From here on List() answers CB_ERR instead of sending to a destroyed window.
      s->list = nullptr;
      return 0;
    case WM_WINDOWPOSCHANGING: {
      // A height from outside is the dropped extent; the window keeps the field's height.
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      // With SWP_NOSIZE the height in the structure has no meaning and must not be stored.
      if (wp && !(wp->flags & SWP_NOSIZE) && !s->resizing && !IsSimple(hwnd)) {
        // Moving to a height of 200 with a field of 21 stores 200 and leaves the window at 21. A
        // height equal to the field's is not stored, so a caller that passes back the window's
        // present size does not lose the dropped height.
        if (wp->cy != FieldHeight(s)) s->droppedHeight = wp->cy;
        wp->cy = FieldHeight(s);
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
    }
    case WM_SIZE:
      LayoutEdit(hwnd, s);
      Redraw(hwnd);
      return 0;
    case WM_GETDLGCODE:
      // While the list is open every key is claimed, so that in a dialog Enter and Escape close
      // the list rather than press the default or cancel button.
      return DLGC_WANTARROWS | DLGC_WANTCHARS | (s->dropped ? DLGC_WANTMESSAGE : 0);
    case WM_ENABLE:
      if (s->edit) EnableWindow(s->edit, static_cast<BOOL>(wParam));
      Redraw(hwnd);
      return 0;
    case WM_SETFOCUS:
      // The edit takes the focus, and its EN_SETFOCUS leads to CBN_SETFOCUS below, so nothing is
      // sent to the parent here.
      if (s->edit) {
        SetFocus(s->edit);
        return 0;
      }
      s->focused = true;
      Redraw(hwnd);
      NotifyCommand(hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      // With an edit, this window loses the focus merely by passing it on. EN_KILLFOCUS tells when
      // the user really leaves.
      if (s->edit) return 0;
      s->focused = false;
      CloseUp(hwnd, s, false);
      Redraw(hwnd);
      NotifyCommand(hwnd, CBN_KILLFOCUS);
      return 0;
    case WM_SETTEXT:
      if (s->edit) return SetWindowText(s->edit, reinterpret_cast<LPCSTR>(lParam));
      return CB_ERR;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      if (s->edit) return SendMessage(s->edit, message, wParam, lParam);
      const int sel = static_cast<int>(List(s, LB_GETCURSEL));
      CString t = sel >= 0 ? ItemText(s, sel) : CString();
      if (message == WM_GETTEXTLENGTH) return t.GetLength();
      auto* out = reinterpret_cast<LPSTR>(lParam);
      if (!out || wParam == 0) return 0;
      // The size in wParam counts the closing zero: with 5, "Orange" is copied as "Oran" and 4 is
      // returned. A size of 0 was turned away above, as it would give -1 here.
      const int n = std::min(static_cast<int>(wParam) - 1, t.GetLength());
      std::memcpy(out, t.GetString(), static_cast<size_t>(n));
      out[n] = 0;
      return n;
    }
    case WM_LBUTTONDOWN: {
      if (s->dropped) {
        CloseUp(hwnd, s, false);
        return 0;
      }
      if (!s->edit && GetFocus() != hwnd) SetFocus(hwnd);
      RECT c;
      GetClientRect(hwnd, &c);
      POINT p = PointOf(lParam);
      // A drop-down list opens from a click anywhere in it, a combo box with an edit only from the
      // button and the edge beside it.
      if (IsDropList(hwnd) || p.x >= c.right - ButtonWidth() - 2) DropDown(hwnd, s);
      return 0;
    }
    case WM_KEYDOWN:
      if (ComboKeyDown(hwnd, s, wParam)) return 0;
      break;
    case WM_MOUSEWHEEL: {
      // The open list scrolls; a closed one that has the focus steps its choice.
      if (s->dropped) return SendMessage(s->list, message, wParam, lParam);
      HWND focus = GetFocus();
      if (!IsSimple(hwnd) && (focus == hwnd || (s->edit && focus == s->edit))) {
        // One choice a notch.
        const WheelSteps steps = TakeWheelSteps(hwnd, SB_VERT, message, wParam, 1);
        if (steps.count != 0) StepSelection(hwnd, s, static_cast<int>(List(s, LB_GETCURSEL)) + steps.count);
        // The message counts as handled even when no whole step came of it, so it is not passed on
        // to DefWindowProc.
        return 0;
      }
      break;
    }
    case WM_SYSKEYDOWN:
      // Alt with an arrow key arrives as a system key. Other system keys go on to DefWindowProc,
      // which needs them for menus.
      if ((wParam == VK_DOWN || wParam == VK_UP) && ComboKeyDown(hwnd, s, wParam)) return 0;
      break;
    case WM_CHAR:
      if (IsDropList(hwnd) && wParam >= 0x20) {
        char text[2] = {static_cast<char>(wParam), 0};
        // The search begins after the current item and wraps round, so typing the same letter
        // again walks through the items starting with it: with "Red" at 0 and "Rose" at 3, R goes
        // from 0 to 3 and then back to 0.
        const int i =
            static_cast<int>(List(s, LB_FINDSTRING, List(s, LB_GETCURSEL), reinterpret_cast<LPARAM>(text)));
        if (i >= 0) StepSelection(hwnd, s, i);
      }
      return 0;
    case WM_COMMAND:
      // From the list of a simple combo box.
      if (s->list && reinterpret_cast<HWND>(lParam) == s->list) {
        if (HIWORD(wParam) == LBN_SELCHANGE) {
          ShowSelection(hwnd, s);
          NotifyCommand(hwnd, CBN_SELCHANGE);
        } else if (HIWORD(wParam) == LBN_DBLCLK) {
          NotifyCommand(hwnd, CBN_DBLCLK);
        }
        return 0;
      }
      // From the edit child.
      if (s->edit && reinterpret_cast<HWND>(lParam) == s->edit) {
        switch (HIWORD(wParam)) {
          case EN_CHANGE:
            NotifyCommand(hwnd, CBN_EDITCHANGE);
            break;
          case EN_UPDATE:
            NotifyCommand(hwnd, CBN_EDITUPDATE);
            break;
          // The edit's focus stands for that of the whole combo box, so these two cases do what
          // WM_SETFOCUS and WM_KILLFOCUS do for a drop-down list.
          case EN_SETFOCUS:
            s->focused = true;
            NotifyCommand(hwnd, CBN_SETFOCUS);
            break;
          case EN_KILLFOCUS:
            s->focused = false;
            // Leaving the edit cancels an open list, and the parent hears of the closing before
            // CBN_KILLFOCUS.
            CloseUp(hwnd, s, false);
            NotifyCommand(hwnd, CBN_KILLFOCUS);
            break;
          default:
            break;
        }
      }
      return 0;
    case kComboListPicked:
      // The picked index must be in the list before CloseUp runs, which compares the list's
      // selection with selAtDrop.
      List(s, LB_SETCURSEL, wParam);
      CloseUp(hwnd, s, true);
      return 0;
    case kComboListCancel:
      CloseUp(hwnd, s, false);
      return 0;
    case kComboListNotify:
      return 0;

    case CB_ADDSTRING:
      return List(s, LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING:
      return List(s, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: {
      const LRESULT r = List(s, LB_DELETESTRING, wParam, lParam);
      // The deleted item may be the one shown in the field.
      Redraw(hwnd);
      return r;
    }
    case CB_GETCOUNT:
      return List(s, LB_GETCOUNT);
    case CB_GETCURSEL:
      return List(s, LB_GETCURSEL);
    case CB_GETLBTEXT:
      return List(s, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN:
      return List(s, LB_GETTEXTLEN, wParam, lParam);
    case CB_GETITEMDATA:
      return List(s, LB_GETITEMDATA, wParam, lParam);
    case CB_SETITEMDATA:
      return List(s, LB_SETITEMDATA, wParam, lParam);
    case CB_FINDSTRING:
      return List(s, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT:
      return List(s, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_GETITEMHEIGHT:
      // An index of -1 means the selection field. This undoes the sum in FieldHeight: a height set
      // to 20 makes a window of 26 and reads back as 20.
      return static_cast<INT_PTR>(wParam) == -1 ? FieldHeight(s) - kFieldFrame : List(s, LB_GETITEMHEIGHT);
    case CB_SETITEMHEIGHT: {
      if (static_cast<INT_PTR>(wParam) != -1) return List(s, LB_SETITEMHEIGHT, 0, lParam);
      // The selection field: the closed window takes its new height.
      const int height = static_cast<int>(LOWORD(lParam));
      // A height of 0 is refused, and so is a simple combo box, whose window height also covers
      // its list.
      if (height < 1 || IsSimple(hwnd)) return CB_ERR;
      s->fieldItemHeight = height;
      FitFieldHeight(hwnd, s);
      Redraw(hwnd);
      return CB_OKAY;
    }
    case CB_GETHORIZONTALEXTENT:
      return s->horizontalExtent;
    case CB_SETHORIZONTALEXTENT:
      s->horizontalExtent = static_cast<int>(wParam);
      return 0;
    case CB_GETTOPINDEX:
      return List(s, LB_GETTOPINDEX);
    case CB_SETTOPINDEX:
      return List(s, LB_SETTOPINDEX, wParam);
    case CB_INITSTORAGE:
      return List(s, LB_INITSTORAGE, wParam, lParam);
    case CB_RESETCONTENT:
      List(s, LB_RESETCONTENT);
      if (s->edit) SetWindowText(s->edit, "");
      Redraw(hwnd);
      return CB_OKAY;
    case CB_SETCURSEL: {
      // A selection set by the program updates the field but sends no CBN_SELCHANGE, unlike one
      // made with the keyboard or the mouse.
      const LRESULT r = List(s, LB_SETCURSEL, wParam);
      ShowSelection(hwnd, s);
      return r;
    }
    case CB_SELECTSTRING: {
      const LRESULT i = List(s, LB_FINDSTRING, wParam, lParam);
      // When nothing matches, the selection and the edit stay as they are and the negative result
      // is returned.
      if (i >= 0) {
        List(s, LB_SETCURSEL, static_cast<WPARAM>(i));
        ShowSelection(hwnd, s);
      }
      return i;
    }
    case CB_SHOWDROPDOWN:
      if (wParam)
        DropDown(hwnd, s);
      else
        CloseUp(hwnd, s, false);
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return s->dropped;
    case CB_GETDROPPEDCONTROLRECT: {
      if (!lParam) return CB_ERR;
      RECT wr;
      GetWindowRect(hwnd, &wr);
      // Gives the field and the list together, starting at the window's top, whether or not the
      // list is open.
      wr.bottom = wr.top + std::max<int>(s->droppedHeight, RectHeight(wr));
      wr.right = wr.left + std::max<int>(RectWidth(wr), s->droppedWidth);
      *reinterpret_cast<RECT*>(lParam) = wr;
      return TRUE;
    }
    case CB_GETDROPPEDWIDTH: {
      RECT wr;
      GetWindowRect(hwnd, &wr);
      return std::max<int>(RectWidth(wr), s->droppedWidth);
    }
    case CB_SETDROPPEDWIDTH:
      s->droppedWidth = static_cast<int>(wParam);
      // Answers with the width in effect, which is not below the window's own: setting 50 on a
      // window 120 wide returns 120.
      return SendMessage(hwnd, CB_GETDROPPEDWIDTH, 0, 0);
    case CB_SETEXTENDEDUI:
      s->extendedUI = wParam != 0;
      return CB_OKAY;
    case CB_GETEXTENDEDUI:
      return s->extendedUI;
    case CB_LIMITTEXT:
      if (!s->edit) return FALSE;
      SendMessage(s->edit, EM_LIMITTEXT, wParam, 0);
      return TRUE;
    case CB_GETEDITSEL:
      if (!s->edit) return CB_ERR;
      return SendMessage(s->edit, EM_GETSEL, wParam, lParam);
    case CB_SETEDITSEL:
      if (!s->edit) return CB_ERR;
      // Both ends arrive packed in lParam and are widened with their sign, so 0xFFFF becomes -1. A
      // lParam of 0xFFFF0000 thus means from 0 to -1, which EM_SETSEL takes as the whole text.
      SendMessage(s->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(lParam))),
                  static_cast<SHORT>(HIWORD(lParam)));
      return TRUE;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// No destroy function is needed: WM_DESTROY removes the list, and the skeleton deletes the state.
constexpr ControlClass<ComboState> kComboClass{.create = Create, .paint = Paint, .fontChanged = FontChanged, .handle = Handle};

}  // namespace

LRESULT ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunControl(kComboClass, hwnd, message, wParam, lParam);
}

}  // namespace controls
