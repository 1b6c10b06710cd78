// Push buttons, check boxes, radio buttons, group boxes and owner-drawn buttons.
#include <cstring>

#include "platform/controls/ControlsInternal.h"
#include "platform/controls/DefaultButton.h"
#include "platform/controls/OwnerDraw.h"
#include "platform/gdi/DcScope.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/StylePainter.h"
#include "platform/window/WindowHost.h"

namespace controls {
namespace {

// Dragging off the button clears pushed but leaves tracking set, so the press can resume when the
// mouse returns. On release, pushed decides whether it was a click.
struct ButtonState : ControlState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;    // drawn pressed (mouse or space held)
  bool tracking = false;  // the mouse went down on it and has capture
  bool spaceDown = false;
  bool focused = false;
  // Held but not deleted by the button; BM_SETIMAGE hands the earlier handle back to its caller.
  HANDLE image = nullptr;
  UINT imageType = IMAGE_BITMAP;
};

// The type is a number in the low style bits, not a set of flags, so it must be masked out and
// compared for equality.
DWORD TypeOf(DWORD style) {
  return style & BS_TYPEMASK;
}
bool IsCheck(DWORD t) {
  return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
}
bool IsRadio(DWORD t) {
  return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}
// Owner-drawn buttons are not counted here; Paint deals with them before it asks.
bool IsPush(DWORD t) {
  return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_USERBUTTON;
}

constexpr int kBoxSize = 13;

// Text drawn grey with a white shadow when disabled, as classic controls do.
void DrawLabel(HDC dc, const CString& text, RECT r, UINT format, bool disabled) {
  SetBkMode(dc, TRANSPARENT);
  if (disabled)
    StylePainter::EmbossedText(dc, text, r, format);
  else
    DrawText(dc, text, text.GetLength(), &r, format);
}

// BS_CENTER is BS_LEFT and BS_RIGHT together, so the masked value has four cases. With neither bit
// set the caller's fallback holds: centred for push buttons, left for check boxes and radio
// buttons.
UINT HorizontalFormat(DWORD style, UINT fallback) {
  switch (style & BS_CENTER) {
    case BS_LEFT:
      return DT_LEFT;
    case BS_RIGHT:
      return DT_RIGHT;
    case BS_CENTER:
      return DT_CENTER;
    default:
      return fallback;
  }
}
// BS_VCENTER is likewise both bits together. It shares the default with no bit set, so text is
// centred vertically unless just one of top and bottom is asked for.
UINT VerticalFormat(DWORD style) {
  switch (style & BS_VCENTER) {
    case BS_TOP:
      return DT_TOP;
    case BS_BOTTOM:
      return DT_BOTTOM;
    default:
      return DT_VCENTER;
  }
}

// Where text broken into lines lies in r: DrawText places only a single line
// vertically, so the lines are measured and put at the top, the middle or
// the bottom as the format says. Draw them with LinesFormat.
struct TextLines {
  RECT rect;  // the lines, as wide as r
  int width;  // the widest line
};
TextLines PlaceLines(HDC dc, const CString& text, const RECT& r, UINT format) {
  RECT calc = r;
  DrawText(dc, text, text.GetLength(), &calc, (format & ~(DT_VCENTER | DT_BOTTOM)) | DT_CALCRECT);
  // Text taller than r is cut to r's height, so the lines never start above r. With r from 0 to 40
  // and 26 pixels of centred text, top is (0 + 40 - 26) / 2 = 7.
  const int height = std::min<int>(calc.bottom - calc.top, RectHeight(r));
  const int top = (format & DT_BOTTOM)    ? r.bottom - height
                  : (format & DT_VCENTER) ? (r.top + r.bottom - height) / 2
                                          : r.top;
  return {{r.left, top, r.right, top + height}, calc.right - calc.left};
}
// The rectangle from PlaceLines is already in its vertical place, so the centre and bottom flags
// are dropped before drawing into it.
UINT LinesFormat(UINT format) {
  return (format & ~(DT_VCENTER | DT_BOTTOM)) | DT_TOP;
}

// Only the frame and the caption of a group box belong to it; what lies inside shows through.
void ShapeGroupBox(HWND hwnd, ButtonState* s) {
  RECT c;
  GetClientRect(hwnd, &c);
  // The caption strip is one text line high, so the shape depends on the font as well as the size.
  // It is therefore made again on creation, resizing, new text and a new font.
  const int h = LineHeight(FontOf(s));
  RECT off = GetClientOffsetRect(hwnd);
  OffsetRect(&c, off.left, off.top);
  // The caption line across the top, then strips two pixels wide at the left, right and bottom.
  RECT parts[4] = {{c.left, c.top, c.right, c.top + h},
                   {c.left, c.top, c.left + 2, c.bottom},
                   {c.right - 2, c.top, c.right, c.bottom},
                   {c.left, c.bottom - 2, c.right, c.bottom}};
  SetWindowShape(hwnd, parts, 4, true, TRUE);
}

void Paint(HWND hwnd, ButtonState* s, HDC dc) {
  const DWORD style = StyleOf(hwnd);
  const DWORD type = TypeOf(style);
  const bool disabled = !IsWindowEnabled(hwnd);
  RECT client;
  GetClientRect(hwnd, &client);
  const CString text = GetWindowTextString(hwnd);

  if (type == BS_OWNERDRAW) {
    // An owner-drawn button gets no background, text or focus rectangle from here; the item's
    // owner draws all of it from these state flags.
    SendDrawItem(ControlOwnerItem(hwnd, ODT_BUTTON), dc, client,
                 (s->pushed ? ODS_SELECTED : 0) | (disabled ? ODS_DISABLED : 0) | (s->focused ? ODS_FOCUS : 0));
    return;
  }

  HBRUSH back = ParentBrush(
      hwnd, dc, type == BS_GROUPBOX || !IsPush(type) ? WM_CTLCOLORSTATIC : WM_CTLCOLORBTN, COLOR_3DFACE);
  // Read straight after ParentBrush, because the parent may set the text colour on the DC while it
  // answers the colour message.
  const COLORREF textColor = GetTextColor(dc);
  DcScope scope(dc);
  scope.Select(FontOf(s));
  const bool pushLike = IsPush(type) || (style & BS_PUSHLIKE);

  if (type == BS_GROUPBOX) {
    FillRect(dc, &client, back);
    const int h = LineHeight(FontOf(s));
    // The frame's top edge runs through the middle of the caption line: with a line height of 16
    // it lies 8 pixels down.
    RECT frame{client.left, client.top + h / 2, client.right, client.bottom};
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (!text.IsEmpty()) {
      SIZE size;
      GetTextExtentPoint32(dc, text, text.GetLength(), &size);
      // The caption's background interrupts the frame with two pixels to spare on each side of the
      // text. A 50 pixel caption in a client area starting at 0 fills 8 to 62 and is drawn from
      // 10. A long one stops 8 pixels before the right edge.
      RECT t{client.left + 8, client.top, std::min<LONG>(client.right - 8, client.left + 12 + size.cx),
             client.top + h};
      FillRect(dc, &t, back);
      t.left += 2;
      SetTextColor(dc, textColor);
      DrawLabel(dc, text, t, DT_LEFT | DT_TOP | DT_SINGLELINE, disabled);
    }
  } else if (pushLike) {
    // A push-like check box or radio button stays down while it is checked. For a real push button
    // the check state has no effect on the look.
    const bool down = s->pushed || (!IsPush(type) && s->check == BST_CHECKED);
    const UINT face = (type == BS_DEFPUSHBUTTON ? StylePainter::kFaceDefault : 0) |
                      (down ? (IsPush(type) ? StylePainter::kFacePushed : StylePainter::kFaceChecked) : 0) |
                      ((style & BS_FLAT) ? StylePainter::kFaceFlat : 0);
    const RECT r = StylePainter::PushButtonFace(dc, client, face);
    RECT t = r;
    InflateRect(&t, -4, -2);
    // The contents move with the pressed face. The focus rectangle below is taken from r, so it
    // stays where it is.
    if (down) OffsetRect(&t, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    // An icon goes before a bitmap, and both need an image to have been set. Until then the button
    // shows its text.
    if ((style & BS_ICON) && s->image) {
      const int cx = 32, cy = 32;
      DrawIconEx(dc, (t.left + t.right - cx) / 2, (t.top + t.bottom - cy) / 2, static_cast<HICON>(s->image),
                 0, 0, 0, nullptr, DI_NORMAL);
    } else if ((style & BS_BITMAP) && s->image) {
      BITMAP bm;
      GetObject(s->image, sizeof bm, &bm);
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, s->image);
      BitBlt(dc, (t.left + t.right - bm.bmWidth) / 2, (t.top + t.bottom - bm.bmHeight) / 2, bm.bmWidth,
             bm.bmHeight, mem, 0, 0, SRCCOPY);
      // The image must be out of the memory DC before that is deleted, as the bitmap belongs to
      // the caller and is used again at the next paint.
      SelectObject(mem, old);
      DeleteDC(mem);
    } else {
      const UINT format = HorizontalFormat(style, DT_CENTER) | VerticalFormat(style) |
                          ((style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE);
      // DrawText can place a single line vertically by itself; broken lines have to be measured
      // and placed first.
      if (format & DT_SINGLELINE)
        DrawLabel(dc, text, t, format, disabled);
      else
        DrawLabel(dc, text, PlaceLines(dc, text, t, format).rect, LinesFormat(format), disabled);
    }
    if (s->focused) {
      RECT f = r;
      InflateRect(&f, -3, -3);
      DrawFocusRect(dc, &f);
    }
  } else {
    // Check box or radio button: the mark beside the text, level with its
    // first line (BS_TOP), its last (BS_BOTTOM) or its middle. The text
    // keeps a pixel from the top and bottom for the focus rectangle.
    FillRect(dc, &client, back);
    const bool leftText = style & BS_LEFTTEXT;
    RECT t = client;
    InflateRect(&t, 0, -1);
    if (leftText)
      t.right -= kBoxSize + 4;
    else
      t.left += kBoxSize + 4;
    UINT format = HorizontalFormat(style, DT_LEFT) | VerticalFormat(style) |
                  ((style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE);
    // Where the text's lines lie.
    const TextLines lines = PlaceLines(dc, text, t, format);
    const int textH = RectHeight(lines.rect);
    const int textW = lines.width;
    const int textTop = lines.rect.top;
    // One line's height, but no more than the text really takes and at least 1, so an empty text
    // still gives the mark a position.
    const int line = std::min<int>(LineHeight(FontOf(s)), std::max(textH, 1));
    // With a line height of 16, the 13 pixel box starts (16 - 13) / 2 = 1 pixel below the top of
    // its line. For BS_BOTTOM, two lines from 10 to 42 give 10 + 32 - 16 + 1 = 27. The middle is
    // taken from the client area, not from the text.
    const int markY = (format & DT_BOTTOM)   ? textTop + textH - line + (line - kBoxSize) / 2
                      : (format & DT_VCENTER) ? (client.top + client.bottom - kBoxSize) / 2
                                              : textTop + (line - kBoxSize) / 2;
    const int markX = leftText ? client.right - kBoxSize : client.left;
    if (IsRadio(type)) {
      StylePainter::RadioButton(dc, markX, markY + 1, s->check == BST_CHECKED, disabled || s->pushed);
    } else {
      RECT box{markX, markY, markX + kBoxSize, markY + kBoxSize};
      UINT state = DFCS_BUTTONCHECK;
      if (s->check == BST_CHECKED || s->check == BST_INDETERMINATE) state |= DFCS_CHECKED;
      // The third state is drawn as a checked box that is also inactive. A box held down is drawn
      // inactive too, which shows the press.
      if (disabled || s->pushed || s->check == BST_INDETERMINATE) state |= DFCS_INACTIVE;
      DrawFrameControl(dc, &box, DFC_BUTTON, state);
    }
    SetTextColor(dc, textColor);
    DrawLabel(dc, text, lines.rect, LinesFormat(format), disabled);
    if (s->focused && !text.IsEmpty()) {
      // Round the text where it is drawn.
      RECT f{t.left - 1, textTop - 1, t.left + textW + 1, textTop + textH + 1};
      if ((format & DT_RIGHT) == DT_RIGHT) OffsetRect(&f, RectWidth(t) - textW, 0);
      // The rectangle reaches a pixel beyond the text on each side, so it is cut back to the
      // client area.
      IntersectRect(&f, &f, &client);
      DrawFocusRect(dc, &f);
    }
  }
}

// The radio buttons that share hwnd's group: from the previous WS_GROUP sibling to the next.
void UncheckGroup(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  HWND first = hwnd;
  // Walks back to the sibling that starts the group, or to the first sibling of all when none
  // before hwnd has WS_GROUP.
  while (!(GetWindowLong(first, GWL_STYLE) & WS_GROUP)) {
    HWND prev = GetWindow(first, GW_HWNDPREV);
    if (!prev) break;
    first = prev;
  }
  for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
    // The next WS_GROUP starts another group. The first window usually has the style itself, so it
    // must not end the loop.
    if (w != first && (GetWindowLong(w, GWL_STYLE) & WS_GROUP)) break;
    if (w == hwnd) continue;
    char cls[16] = {};
    GetClassName(w, cls, sizeof cls);
    // The class is checked first because the low style bits mean something else in other controls
    // and could equal BS_AUTORADIOBUTTON by chance.
    if (strcasecmp(cls, WC_BUTTON) == 0 && TypeOf(StyleOf(w)) == BS_AUTORADIOBUTTON)
      SendMessage(w, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

void SetPushed(HWND hwnd, ButtonState* s, bool pushed) {
  // Mouse moves call this again and again, so an unchanged state must neither redraw nor notify
  // the parent a second time.
  if (s->pushed == pushed) return;
  s->pushed = pushed;
  Redraw(hwnd);
  if ((StyleOf(hwnd) & BS_NOTIFY) || TypeOf(StyleOf(hwnd)) == BS_USERBUTTON)
    NotifyCommand(hwnd, pushed ? BN_HILITE : BN_UNHILITE);
}

// A completed click: auto buttons change their state, then the parent hears BN_CLICKED.
void Click(HWND hwnd, ButtonState* s) {
  const DWORD type = TypeOf(StyleOf(hwnd));
  if (type == BS_AUTOCHECKBOX) {
    // Sent as a message so that BM_SETCHECK does its full work: limiting the value, redrawing and,
    // for radio buttons, moving the tab stop.
    SendMessage(hwnd, BM_SETCHECK, s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
  } else if (type == BS_AUTO3STATE) {
    // Steps through unchecked (0), checked (1), indeterminate (2) and back to unchecked.
    SendMessage(hwnd, BM_SETCHECK, (s->check + 1) % 3, 0);
  } else if (type == BS_AUTORADIOBUTTON) {
    UncheckGroup(hwnd);
    SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
  }
  // Sent after the change, so a parent that asks for the check state gets the new one. The types
  // without AUTO leave the change itself to the parent. Keep this last: the parent may destroy the
  // button in its answer, and s is not used after it.
  NotifyCommand(hwnd, BN_CLICKED);
}

void FontChanged(HWND hwnd, ButtonState* s, BOOL redraw) {
  if (TypeOf(StyleOf(hwnd)) == BS_GROUPBOX) ShapeGroupBox(hwnd, s);
  if (redraw) Redraw(hwnd);
}

LRESULT Handle(HWND hwnd, ButtonState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  // Read anew for each message, since BM_SETSTYLE can change the type during the button's life.
  const DWORD type = TypeOf(StyleOf(hwnd));
  switch (message) {
    case WM_CREATE:
      if (type == BS_GROUPBOX) ShapeGroupBox(hwnd, s);
      return 0;
    case WM_SIZE:
      if (type == BS_GROUPBOX) ShapeGroupBox(hwnd, s);
      Redraw(hwnd);
      return 0;
    case WM_NCHITTEST:
      // HTTRANSPARENT passes the mouse on to the windows beneath, so a group box does not take
      // clicks meant for the controls inside it.
      return type == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
    // Dialogs go by these codes: they tell the current default button from those that could become
    // it, and mark radio buttons for the arrow keys.
    case WM_GETDLGCODE:
      switch (type) {
        case BS_DEFPUSHBUTTON:
          return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
        case BS_USERBUTTON:
        case BS_OWNERDRAW:
          return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
          return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX:
          return DLGC_STATIC;
        default:
          return DLGC_BUTTON;
      }
    case WM_SETTEXT: {
      // The new text has to be stored first, because the redraw reads it back from the window.
      LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
      if (type == BS_GROUPBOX) ShapeGroupBox(hwnd, s);
      Redraw(hwnd);
      return r;
    }
    case WM_ENABLE:
      Redraw(hwnd);
      return 0;
    case WM_SETFOCUS:
      s->focused = true;
      Redraw(hwnd);
      // Enter presses the push button that has the keyboard: it looks like the default one.
      if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)
        ShowDialogDefaultButton(OutermostDialog(GetParent(hwnd)), hwnd);
      if (StyleOf(hwnd) & BS_NOTIFY) NotifyCommand(hwnd, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      // The keyboard going on to another push button hands that one the look; to
      // anything else, the dialog's default button has it again.
      if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)
        ShowDialogDefaultButton(OutermostDialog(GetParent(hwnd)), reinterpret_cast<HWND>(wParam));
      // Losing the keyboard in the middle of a press cancels it: the button comes up and no
      // BN_CLICKED is sent.
      if (s->spaceDown || s->tracking) {
        s->spaceDown = false;
        // Releasing the capture can bring WM_CAPTURECHANGED while tracking is still set. That case
        // does the same clearing, and the SetPushed below then finds nothing to change.
        if (s->tracking) ReleaseCapture();
        s->tracking = false;
        SetPushed(hwnd, s, false);
      }
      Redraw(hwnd);
      if (StyleOf(hwnd) & BS_NOTIFY) NotifyCommand(hwnd, BN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDBLCLK:
      // These types report the second press of a double click as BN_DOUBLECLICKED and do not start
      // a press. For the others it is an ordinary press, so fast clicking on a push button or
      // check box counts every click.
      if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON || type == BS_OWNERDRAW ||
          type == BS_USERBUTTON || (StyleOf(hwnd) & BS_NOTIFY)) {
        NotifyCommand(hwnd, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (type == BS_GROUPBOX) return 0;
      if (GetFocus() != hwnd) SetFocus(hwnd);
      // With the capture the button also gets moves and the release outside its window; without it
      // a press dragged away would never end.
      SetCapture(hwnd);
      s->tracking = true;
      SetPushed(hwnd, s, true);
      return 0;
    case WM_MOUSEMOVE:
      if (s->tracking) {
        RECT c;
        GetClientRect(hwnd, &c);
        // Dragging off the button lifts it, and dragging back presses it again, while tracking
        // stays set.
        SetPushed(hwnd, s, PtInRect(&c, PointOf(lParam)));
      }
      return 0;
    case WM_LBUTTONUP:
      if (s->tracking) {
        // Cleared before ReleaseCapture, so that the WM_CAPTURECHANGED it causes is not taken for
        // a cancelled press.
        s->tracking = false;
        // Must be read before SetPushed clears it. It tells whether the button was still down, and
        // so whether the release is a click.
        const bool inside = s->pushed;
        ReleaseCapture();
        SetPushed(hwnd, s, false);
        if (inside) Click(hwnd, s);
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the capture, so the press is dropped without a click.
      if (s->tracking && reinterpret_cast<HWND>(lParam) != hwnd) {
        s->tracking = false;
        SetPushed(hwnd, s, false);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && type != BS_GROUPBOX) {
        // A held key repeats WM_KEYDOWN; just the first one presses the button.
        if (!s->spaceDown) {
          s->spaceDown = true;
          SetPushed(hwnd, s, true);
        }
        return 0;
      }
      break;
    case WM_KEYUP:
      // The key must have gone down on this button too. WM_KILLFOCUS clears spaceDown, so a space
      // released after the focus has moved does not click.
      if (wParam == VK_SPACE && s->spaceDown) {
        s->spaceDown = false;
        SetPushed(hwnd, s, false);
        Click(hwnd, s);
        return 0;
      }
      break;
    case WM_CHAR:
      // The space bar has already been dealt with as key down and key up, so its character is
      // swallowed here.
      if (wParam == ' ') return 0;
      if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX) {
        // '+' and '=' check, '-' clears, as the keyboard interface of check boxes does.
        if (wParam == '+' || wParam == '=') {
          // A plain BS_CHECKBOX leaves the change to its parent. BN_CLICKED is sent either way,
          // even when the box was already checked.
          if (type == BS_AUTOCHECKBOX) SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
          NotifyCommand(hwnd, BN_CLICKED);
          return 0;
        }
        if (wParam == '-') {
          if (type == BS_AUTOCHECKBOX) SendMessage(hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
          NotifyCommand(hwnd, BN_CLICKED);
          return 0;
        }
      }
      break;
    case BM_GETCHECK:
      return (IsCheck(type) || IsRadio(type) || type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) ? s->check
                                                                                                   : 0;
    case BM_SETCHECK: {
      UINT v = static_cast<UINT>(wParam);
      // Values above 2 count as checked, and so does 2 itself on a button without a third state:
      // BST_INDETERMINATE sent to a BS_AUTOCHECKBOX checks it.
      if (v > BST_INDETERMINATE) v = BST_CHECKED;
      if (v == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) v = BST_CHECKED;
      // Types that hold no check ignore the message, unless they have BS_PUSHLIKE.
      if (!IsCheck(type) && !IsRadio(type) && !(StyleOf(hwnd) & BS_PUSHLIKE)) return 0;
      if (s->check != v) {
        s->check = v;
        Redraw(hwnd);
      }
      // A checked radio button becomes a tab stop, an unchecked one stops being one.
      if (IsRadio(type)) {
        DWORD st = StyleOf(hwnd);
        SetWindowLong(hwnd, GWL_STYLE, v == BST_CHECKED ? (st | WS_TABSTOP) : (st & ~WS_TABSTOP));
      }
      return 0;
    }
    case BM_GETSTATE:
      // The check state takes the low two bits, with pushed (4) and focus (8) above them: a
      // checked button that is pressed and focused answers 1 + 4 + 8 = 13.
      return static_cast<LRESULT>(s->check) | (s->pushed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
      // Changes the look alone. It does not go through SetPushed, so the parent hears no BN_HILITE
      // or BN_UNHILITE.
      if (s->pushed != (wParam != 0)) {
        s->pushed = wParam != 0;
        Redraw(hwnd);
      }
      return 0;
    case BM_SETSTYLE: {
      DWORD st = StyleOf(hwnd);
      // The button's own styles fill the low word. The high word holds the window styles, such as
      // WS_CHILD and WS_VISIBLE, and must be kept: 0x50010000 with BS_DEFPUSHBUTTON (1) becomes
      // 0x50010001.
      SetWindowLong(hwnd, GWL_STYLE, (st & 0xFFFF0000u) | LOWORD(wParam));
      if (LOWORD(lParam)) Redraw(hwnd);
      return 0;
    }
    case BM_CLICK:
      if (IsWindowEnabled(hwnd)) {
        // Plays a whole press, with its focus change and notifications. No mouse move comes
        // between the two messages, so pushed is normally still set at the release and Click runs.
        // A disabled button ignores the request.
        SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        SendMessage(hwnd, WM_LBUTTONUP, 0, 0);
      }
      return 0;
    case BM_GETIMAGE:
      return reinterpret_cast<LRESULT>(s->image);
    case BM_SETIMAGE: {
      HANDLE old = s->image;
      s->image = reinterpret_cast<HANDLE>(lParam);
      s->imageType = static_cast<UINT>(wParam);
      Redraw(hwnd);
      // The earlier image goes back to the caller, who can then delete it; the button no longer
      // uses it.
      return reinterpret_cast<LRESULT>(old);
    }
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

constexpr ControlClass<ButtonState> kButtonClass{.paint = Paint, .fontChanged = FontChanged, .handle = Handle};

}  // namespace

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunControl(kButtonClass, hwnd, message, wParam, lParam);
}

}  // namespace controls

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND b = GetDlgItem(dialog, id);
  if (!b) return FALSE;
  // The value passes through the limits of BM_SETCHECK. TRUE therefore means that the control
  // exists, not that its state changed.
  SendMessage(b, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND b = GetDlgItem(dialog, id);
  // A missing control answers 0, the same as BST_UNCHECKED, so the two cannot be told apart here.
  return b ? static_cast<UINT>(SendMessage(b, BM_GETCHECK, 0, 0)) : 0;
}

// Goes by the range of ids, not by WS_GROUP. With first 10, last 12 and check 11, button 11 is
// checked and 10 and 12 are cleared. Ids without a control are skipped, and a check outside the
// range clears them all.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  if (first > last) return FALSE;
  for (int id = first; id <= last; ++id)
    if (HWND b = GetDlgItem(dialog, id))
      SendMessage(b, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  return TRUE;
}
