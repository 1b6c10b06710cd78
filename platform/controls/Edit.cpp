// Edit controls, single- and multi-line, drawn through the GDI with our own
// text model so that the messages, notifications and pixels are the classic
// ones. Text is Windows-1252 bytes; lines of a multi-line edit end in CR LF.
// A path's marked character is one character: the caret never stands in it.
// Lines break only at CR LF (no word wrap): the program's multi-line edits
// are read-only logs and notes that scroll.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/controls/ControlsInternal.h"
#include "platform/controls/Menu.h"
#include "platform/gdi/Icon.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Wheel.h"

namespace controls {
namespace {

constexpr int kDefaultLimit = 30000;  // the classic default before EM_LIMITTEXT
constexpr int kUnlimited = 0x7FFFFFFE;

// Positions are byte offsets into text, from 0 to its length. The anchor may lie before or after
// the caret, so code that needs an ordered range takes it from SelMin and SelMax. After a change
// to text the same string also goes to DefWindowProc as WM_SETTEXT, which keeps the window's own
// text equal to it.
struct EditState : ControlState {
  CString text;
  int anchor = 0;  // the fixed end of the selection
  int caret = 0;   // the moving end, where the caret is
  int limit = kDefaultLimit;
  bool modified = false;
  bool focused = false;
  bool tracking = false;
  // Zero means the text is shown as it is. Any other value masks the display and also blocks
  // copying and cutting.
  char passwordChar = 0;
  int xOffset = 0;    // horizontal scroll in pixels
  int firstLine = 0;  // first visible line (multi-line)
  int leftMargin = 1;
  int rightMargin = 1;
  bool canUndo = false;
  // A snapshot of the whole text, not a record of the edit; it means something only while canUndo
  // is set.
  CString undoText;
  int undoAnchor = 0, undoCaret = 0;
  // Created with WS_VSCROLL: the bar comes and goes with the text (its style bit goes with it).
  bool vscroll = false;
};

bool Multi(HWND hwnd) {
  return StyleOf(hwnd) & ES_MULTILINE;
}
int SelMin(const EditState* s) {
  return std::min(s->anchor, s->caret);
}
int SelMax(const EditState* s) {
  return std::max(s->anchor, s->caret);
}

// The combo box whose edit field this is, or null.
HWND OwningCombo(HWND hwnd) {
  // The id is compared first because it is cheap, but another window's child could carry the same
  // number, so the parent's class name has to confirm it.
  if (GetDlgCtrlID(hwnd) != kComboEditId) return nullptr;
  HWND parent = GetParent(hwnd);
  char cls[16] = {};
  GetClassName(parent, cls, sizeof cls);
  return CString(cls).CompareNoCase(WC_COMBOBOX) == 0 ? parent : nullptr;
}

// The keys a combo box's edit field leaves to its combo box: they step the
// choice, drop the list or close it. Return and Escape only while it is open.
bool IsComboKey(HWND combo, WPARAM vk, bool sys) {
  // With Alt held, only Up and Down belong to the combo box. Without it the list also takes Page
  // Up, Page Down and F4, written here as VK_F1 plus 3.
  if (sys) return vk == VK_UP || vk == VK_DOWN;
  const bool dropped = SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0) != 0;
  return vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT || vk == static_cast<WPARAM>(VK_F1) + 3 ||
         (dropped && (vk == VK_RETURN || vk == VK_ESCAPE));
}

// Line starts of the text (multi-line: after every CR LF).
std::vector<int> LineStarts(HWND hwnd, const EditState* s) {
  // The result always holds at least the 0, so there is a line even in empty text. "ab\r\ncd"
  // gives {0, 4}, and "ab\r\n" also gives {0, 4}, its second line being empty.
  std::vector<int> starts{0};
  if (!Multi(hwnd)) return starts;
  const char* t = s->text.GetString();
  const int n = s->text.GetLength();
  for (int i = 0; i + 1 < n; ++i)
    if (t[i] == '\r' && t[i + 1] == '\n') starts.push_back(i + 2);
  return starts;
}
int LineEnd(const EditState* s, const std::vector<int>& starts, size_t line) {
  if (line + 1 < starts.size()) return starts[line + 1] - 2;
  return s->text.GetLength();
}
int LineOf(const std::vector<int>& starts, int pos) {
  auto it = std::upper_bound(starts.begin(), starts.end(), pos);
  return static_cast<int>(it - starts.begin()) - 1;
}

CString Shown(const EditState* s, int from, int to) {
  CString part = s->text.Mid(from, to - from);
  // One mask character stands for one byte. Measuring and painting both take their text from here,
  // so the caret and the highlight line up with the masked text.
  if (s->passwordChar) {
    CString masked;
    for (int i = 0; i < part.GetLength(); ++i) masked += s->passwordChar;
    return masked;
  }
  return part;
}

int LineHeightOf(const EditState* s) {
  return LineHeight(FontOf(s));
}

// The area text is laid out in: the client area less the margins. For a single line in a client
// area 20 high with a line height of 14, top is (20 - 14) / 2 = 3 and bottom is 17; in a control
// lower than the line, top stays at 0.
RECT FormatRect(HWND hwnd, const EditState* s) {
  RECT c;
  GetClientRect(hwnd, &c);
  c.left += s->leftMargin;
  c.right -= s->rightMargin;
  if (!Multi(hwnd)) {
    // A single line sits in the middle of a control taller than the line.
    const int h = LineHeightOf(s);
    const int top = std::max<LONG>(0, (c.bottom - h) / 2);
    c.top = top;
    c.bottom = top + h;
  } else {
    c.top += 1;
  }
  // Margins wider than the control give a width of zero instead of a negative one, which the
  // scrolling sums could not use.
  if (c.right < c.left) c.right = c.left;
  return c;
}

// Where a character position is drawn, in client coordinates (left edge, line top).
POINT PosFromChar(HWND hwnd, const EditState* s, int pos) {
  // Measures the text from the start of the line up to pos and takes off the horizontal scroll.
  // Lines above firstLine get a y above the format rectangle, which is valid: callers use it to
  // work out relative positions.
  auto starts = LineStarts(hwnd, s);
  pos = CharStart(s->text.view(), std::clamp(pos, 0, s->text.GetLength()));
  const int line = LineOf(starts, pos);
  const RECT f = FormatRect(hwnd, s);
  CString before = Shown(s, starts[static_cast<size_t>(line)], pos);
  int x = f.left - s->xOffset + TextWidth(FontOf(s), before, before.GetLength());
  const DWORD align = StyleOf(hwnd) & (ES_CENTER | ES_RIGHT);
  if (align && !Multi(hwnd)) {
    CString all = Shown(s, 0, s->text.GetLength());
    const int w = TextWidth(FontOf(s), all, all.GetLength());
    const int room = RectWidth(f) - w;
    // Alignment shifts the text only while it fits. With 100 pixels of width and 40 of text, room
    // is 60, so right alignment adds 60 and centring 30. Longer text starts at the left and is
    // moved by xOffset alone.
    if (room > 0) x += align == ES_RIGHT ? room : room / 2;
  }
  return POINT{x, f.top + (line - s->firstLine) * LineHeightOf(s)};
}

int CharFromPos(HWND hwnd, const EditState* s, POINT pt) {
  auto starts = LineStarts(hwnd, s);
  const RECT f = FormatRect(hwnd, s);
  int line = Multi(hwnd) ? s->firstLine + (pt.y - f.top) / std::max(1, LineHeightOf(s)) : 0;
  // Integer division rounds towards zero, so a point a few pixels above the text would still count
  // as the first visible line. Naming the line above it lets a drag past the top edge scroll
  // upwards, as SetSel then brings that line into view.
  if (pt.y < f.top && Multi(hwnd)) line = s->firstLine - 1;
  line = std::clamp(line, 0, static_cast<int>(starts.size()) - 1);
  const int begin = starts[static_cast<size_t>(line)], end = LineEnd(s, starts, static_cast<size_t>(line));
  int best = begin, bestDist = 1 << 30;
  for (int i = begin; i <= end; ++i) {
    // Offsets inside a marked character are no caret positions and are passed over. Of two equally
    // near positions the left one wins, because the comparison below is strict.
    if (CharStart(s->text.view(), i) != i) continue;
    const int d = std::abs(PosFromChar(hwnd, s, i).x - pt.x);
    if (d < bestDist) {
      best = i;
      bestDist = d;
    }
  }
  return best;
}

void PlaceCaret(HWND hwnd, EditState* s) {
  // The system caret is shared by the windows of a thread, so an edit without the focus must not
  // move it.
  if (!s->focused) return;
  POINT p = PosFromChar(hwnd, s, s->caret);
  SetCaretPos(p.x, p.y);
}

// Scrolls so the caret is in view.
void ScrollToCaret(HWND hwnd, EditState* s) {
  const RECT f = FormatRect(hwnd, s);
  if (Multi(hwnd)) {
    auto starts = LineStarts(hwnd, s);
    const int line = LineOf(starts, s->caret);
    const int visible = std::max(1, RectHeight(f) / std::max(1, LineHeightOf(s)));
    if (line < s->firstLine) s->firstLine = line;
    if (line >= s->firstLine + visible) s->firstLine = line - visible + 1;
  }
  const int width = RectWidth(f);
  // Jumps a quarter of the width further than needed, so that typing does not scroll at each
  // character. With a width of 200 and the caret 10 pixels past the right edge, xOffset grows by
  // 10 + 50 and the caret lands 50 pixels inside. The second round measures again and corrects an
  // overshoot, as can happen in a very narrow field.
  for (int round = 0; round < 2; ++round) {
    POINT p = PosFromChar(hwnd, s, s->caret);
    if (p.x >= f.right) {
      s->xOffset += p.x - f.right + std::max(1, width / 4);
    } else if (p.x < f.left) {
      s->xOffset = std::max(0, s->xOffset - (f.left - p.x) - width / 4);
    }
  }
  PlaceCaret(hwnd, s);
}

void Changed(HWND hwnd, EditState* s, bool byUser) {
  // The parent hears of the change through SendMessage, so its handlers run before this returns.
  // Callers therefore bring text, anchor and caret to their final values first. Text replaced by
  // the program leaves the modified flag as it was.
  if (byUser) s->modified = true;
  ScrollToCaret(hwnd, s);
  Redraw(hwnd);
  NotifyCommand(hwnd, EN_UPDATE);
  NotifyCommand(hwnd, EN_CHANGE);
}

// Takes any two offsets: they are clamped to the text and moved back to the start of a character,
// so callers need not check them. The order is kept, as caret is the end that gets scrolled into
// view. No notification is sent.
void SetSel(HWND hwnd, EditState* s, int anchor, int caret) {
  const int n = s->text.GetLength();
  s->anchor = CharStart(s->text.view(), std::clamp(anchor, 0, n));
  s->caret = CharStart(s->text.view(), std::clamp(caret, 0, n));
  ScrollToCaret(hwnd, s);
  Redraw(hwnd);
}

// Has to run before the text is altered. There is one level, so a new snapshot replaces the last
// one.
void SaveUndo(EditState* s) {
  s->undoText = s->text;
  s->undoAnchor = s->anchor;
  s->undoCaret = s->caret;
  s->canUndo = true;
}

// Replaces the selection, keeping to the limit (EN_MAXTEXT when the text had to be cut).
bool ReplaceSel(HWND hwnd, EditState* s, CString insert, bool byUser, bool undoable) {
  // Typing, deleting, pasting and EM_REPLACESEL meet here, so line breaks, letter case and the
  // limit are handled in one place. Deleting is a replacement with empty text. Returns false when
  // the text stayed as it was.
  const DWORD style = StyleOf(hwnd);
  if (!Multi(hwnd)) {
    // A single line keeps what comes before the first break: "one\r\ntwo" is inserted as "one".
    int nl = insert.FindOneOf("\r\n");
    if (nl >= 0) insert = insert.Left(nl);
  }
  if (style & ES_UPPERCASE) insert.MakeUpper();
  if (style & ES_LOWERCASE) insert.MakeLower();
  const int from = SelMin(s), to = SelMax(s);
  // The selected text is about to go, so its length counts as free. With a limit of 10, 8
  // characters and 3 of them selected, room is 10 - (8 - 3) = 5. It can be negative, because
  // WM_SETTEXT and the creation text are not held to the limit; the cut below then uses 0.
  const int room = s->limit - (s->text.GetLength() - (to - from));
  bool cut = false;
  if (insert.GetLength() > room) {
    insert = insert.Left(CharStart(insert.view(), std::max(0, room)));
    // Never split a line break in two.
    if (insert.GetLength() > 0 && insert[insert.GetLength() - 1] == '\r')
      insert = insert.Left(insert.GetLength() - 1);
    cut = true;
  }
  // With nothing to insert and nothing selected, the undo snapshot stays and no change is
  // reported. The parent still hears that the limit stopped the input.
  if (insert.IsEmpty() && from == to) {
    if (cut) NotifyCommand(hwnd, EN_MAXTEXT);
    return false;
  }
  if (undoable) SaveUndo(s);
  // Left and Mid use the old offsets, so anchor and caret may be moved only after this line. Both
  // then stand behind the inserted text, which leaves nothing selected.
  s->text = s->text.Left(from) + insert + s->text.Mid(to);
  s->anchor = s->caret = from + insert.GetLength();
  DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s->text.GetString()));
  Changed(hwnd, s, byUser);
  if (cut) NotifyCommand(hwnd, EN_MAXTEXT);
  return true;
}

// Reads the style bit afresh at each call, so a change through EM_SETREADONLY counts at once.
bool ReadOnly(HWND hwnd) {
  return StyleOf(hwnd) & ES_READONLY;
}

// Leaves the clipboard untouched when nothing is selected or the text is masked; otherwise its
// previous contents are dropped.
void Copy(HWND hwnd, EditState* s) {
  if (s->passwordChar || SelMin(s) == SelMax(s)) return;
  CString part = s->text.Mid(SelMin(s), SelMax(s) - SelMin(s));
  if (!OpenClipboard(hwnd)) return;
  EmptyClipboard();
  // The extra byte holds the terminating zero that CF_TEXT requires. After SetClipboardData has
  // taken the block it belongs to the system, which is why it is not freed here.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(part.GetLength()) + 1);
  if (block) {
    auto* p = static_cast<char*>(GlobalLock(block));
    std::memcpy(p, part.GetString(), static_cast<size_t>(part.GetLength()) + 1);
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
  }
  CloseClipboard();
}

void Paste(HWND hwnd, EditState* s) {
  if (ReadOnly(hwnd) || !OpenClipboard(hwnd)) return;
  CString text;
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    const auto* p = static_cast<const char*>(GlobalLock(static_cast<HGLOBAL>(h)));
    const SIZE_T size = GlobalSize(static_cast<HGLOBAL>(h));
    // The scan stops at the block's size, so data without a terminating zero is not read past its
    // end.
    if (p) text = CString(p, static_cast<int>(strnlen(p, size)));
    GlobalUnlock(static_cast<HGLOBAL>(h));
  }
  // The clipboard is closed before the text goes in, because ReplaceSel notifies the parent, and a
  // handler there may want to open the clipboard itself.
  CloseClipboard();
  if (!text.IsEmpty()) ReplaceSel(hwnd, s, text, true, true);
}

// The edit's own menu on a right click (or the menu key): undo, the
// clipboard, delete and select all, each offered when it can be done.
void ContextMenu(HWND hwnd, EditState* s, LPARAM at) {
  if (GetFocus() != hwnd) SetFocus(hwnd);
  // Ids start at 1 because TrackPopupMenu with TPM_RETURNCMD returns 0 when nothing was chosen.
  enum : UINT { kUndo = 1, kCut, kCopy, kPaste, kDelete, kSelectAll };
  const bool selection = SelMin(s) != SelMax(s);
  const bool writable = !ReadOnly(hwnd);
  const bool secret = s->passwordChar != 0;
  auto flags = [](bool on) { return MF_STRING | (on ? 0u : static_cast<UINT>(MF_GRAYED)); };
  HMENU menu = CreatePopupMenu();
  AppendMenu(menu, flags(s->canUndo && writable), kUndo, "&Undo");
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, flags(selection && writable && !secret), kCut, "Cu&t");
  AppendMenu(menu, flags(selection && !secret), kCopy, "&Copy");
  AppendMenu(menu, flags(writable && IsClipboardFormatAvailable(CF_TEXT)), kPaste, "&Paste");
  AppendMenu(menu, flags(selection && writable), kDelete, "&Delete");
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  // Greyed when the whole text is already selected, and so also when there is no text.
  AppendMenu(menu, flags(SelMax(s) - SelMin(s) < s->text.GetLength()), kSelectAll, "Select &All");
  POINT p{static_cast<SHORT>(LOWORD(at)), static_cast<SHORT>(HIWORD(at))};
  if (at == static_cast<LPARAM>(0xFFFFFFFF)) {
    // From the keyboard: at the caret.
    p = PosFromChar(hwnd, s, s->caret);
    ClientToScreen(hwnd, &p);
  }
  const UINT chosen = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, p.x, p.y, 0, hwnd, nullptr));
  DestroyMenu(menu);
  // The menu runs its own message loop, in which the edit may be destroyed, so the window is
  // checked before anything more is done with it.
  if (!IsWindow(hwnd)) return;
  // The choices go out as the ordinary messages, so they follow the same path as the keyboard and
  // as requests from the program.
  switch (chosen) {
    case kUndo: SendMessage(hwnd, WM_UNDO, 0, 0); break;
    case kCut: SendMessage(hwnd, WM_CUT, 0, 0); break;
    case kCopy: SendMessage(hwnd, WM_COPY, 0, 0); break;
    case kPaste: SendMessage(hwnd, WM_PASTE, 0, 0); break;
    case kDelete: SendMessage(hwnd, WM_CLEAR, 0, 0); break;
    case kSelectAll: SendMessage(hwnd, EM_SETSEL, 0, -1); break;
    default: break;
  }
}

// A marked character (its mark and digits) is a letter like the accented ones.
bool IsWordChar(char c) {
  // The casts matter: isalnum is undefined for negative values, and bytes from 0x80 up are
  // negative where char is signed. From 0xC0 on, Windows-1252 holds the accented letters.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0xC0 ||
         c == '\x81' || c == '\x8D';
}

// Skips separators first and then the word before them, which ends at a word's start. In "ab cd"
// position 5 goes to 3, and 3 goes to 0. A line break counts as a separator, so the step can cross
// lines.
int WordLeft(const EditState* s, int pos) {
  const char* t = s->text.GetString();
  while (pos > 0 && !IsWordChar(t[pos - 1])) --pos;
  while (pos > 0 && IsWordChar(t[pos - 1])) --pos;
  return pos;
}
// The reverse order of WordLeft: first the rest of the word, then the separators, which ends at
// the next word's start. In "ab cd" position 0 goes to 3.
int WordRight(const EditState* s, int pos) {
  const char* t = s->text.GetString();
  const int n = s->text.GetLength();
  while (pos < n && IsWordChar(t[pos])) ++pos;
  while (pos < n && !IsWordChar(t[pos])) ++pos;
  return pos;
}

// One step left or right; a CR LF pair is one step.
int StepLeft(const EditState* s, int pos) {
  // In "ab\r\ncd" position 4 goes to 2, past both bytes of the break. At the start of the text the
  // result stays 0.
  if (pos >= 2 && s->text[pos - 1] == '\n' && s->text[pos - 2] == '\r') return pos - 2;
  return CharStart(s->text.view(), std::max(0, pos - 1));
}
int StepRight(const EditState* s, int pos) {
  const int n = s->text.GetLength();
  if (pos + 1 < n && s->text[pos] == '\r' && s->text[pos + 1] == '\n') return pos + 2;
  int length = 0;
  CharAt(s->text.view(), pos, &length);
  // At least one byte is stepped, so the caret moves even if no length is reported; at the end of
  // the text the result stays n.
  return std::min(n, pos + std::max(length, 1));
}

// The movement keys work out a new offset in `to` and meet at the SetSel call at the end. Keys
// that edit, copy or do nothing return before it.
void OnKeyDown(HWND hwnd, EditState* s, int vk) {
  const bool shift = KeyDown(VK_SHIFT), ctrl = KeyDown(VK_CONTROL);
  auto starts = LineStarts(hwnd, s);
  const int line = LineOf(starts, s->caret);
  int to = s->caret;
  switch (vk) {
    case VK_LEFT:
      // Without Shift an arrow key first collapses a selection to the side it points to, and does
      // not step on from the caret.
      if (!shift && SelMin(s) != SelMax(s)) {
        to = SelMin(s);
      } else {
        to = ctrl ? WordLeft(s, s->caret) : StepLeft(s, s->caret);
      }
      break;
    case VK_RIGHT:
      if (!shift && SelMin(s) != SelMax(s)) {
        to = SelMax(s);
      } else {
        to = ctrl ? WordRight(s, s->caret) : StepRight(s, s->caret);
      }
      break;
    case VK_HOME:
      to = ctrl ? 0 : starts[static_cast<size_t>(line)];
      break;
    case VK_END:
      to = ctrl ? s->text.GetLength() : LineEnd(s, starts, static_cast<size_t>(line));
      break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
      if (!Multi(hwnd)) return;
      const int page = std::max(1, RectHeight(FormatRect(hwnd, s)) / std::max(1, LineHeightOf(s)));
      const int delta = vk == VK_UP ? -1 : vk == VK_DOWN ? 1 : vk == VK_PRIOR ? -page : page;
      const int target = std::clamp(line + delta, 0, static_cast<int>(starts.size()) - 1);
      // Up, Down and the page keys keep the pixel position, not the character count: the caret's
      // point is moved by whole lines and turned back into an offset.
      POINT p = PosFromChar(hwnd, s, s->caret);
      p.y += (target - line) * LineHeightOf(s);
      to = CharFromPos(hwnd, s, p);
      if (target < s->firstLine || target >= s->firstLine + page) {
        // CharFromPos works on the visible lines; keep the column on the target line instead.
        const int col = s->caret - starts[static_cast<size_t>(line)];
        to = std::min(starts[static_cast<size_t>(target)] + col,
                      LineEnd(s, starts, static_cast<size_t>(target)));
      }
      break;
    }
    case VK_DELETE:
      if (ReadOnly(hwnd)) return;
      if (shift) {
        SendMessage(hwnd, WM_CUT, 0, 0);
        return;
      }
      // With nothing selected, moving the caret over the next character makes that character the
      // selection, and ReplaceSel removes it. At the end of the text the selection stays empty and
      // nothing happens.
      if (SelMin(s) == SelMax(s)) s->caret = StepRight(s, s->caret);
      ReplaceSel(hwnd, s, "", true, true);
      return;
    case VK_INSERT:
      if (ctrl) SendMessage(hwnd, WM_COPY, 0, 0);
      if (shift) SendMessage(hwnd, WM_PASTE, 0, 0);
      return;
    default:
      return;
  }
  // With Shift the anchor stays and the selection stretches to the new offset; without it both
  // ends move there.
  SetSel(hwnd, s, shift ? s->anchor : to, to);
}

void Char(HWND hwnd, EditState* s, unsigned ch) {
  const DWORD style = StyleOf(hwnd);
  // Ctrl with a letter arrives as its place in the alphabet: 3 is C, 22 is V, 24 is X and 26 is Z.
  // These come before the read-only test because selecting and copying must work in a read-only
  // edit too.
  switch (ch) {
    case 1:  // Ctrl+A
      SetSel(hwnd, s, 0, s->text.GetLength());
      return;
    case 3:
      SendMessage(hwnd, WM_COPY, 0, 0);
      return;
    case 22:
      SendMessage(hwnd, WM_PASTE, 0, 0);
      return;
    case 24:
      SendMessage(hwnd, WM_CUT, 0, 0);
      return;
    case 26:
      SendMessage(hwnd, WM_UNDO, 0, 0);
      return;
    default:
      break;
  }
  if (ReadOnly(hwnd)) return;
  if (ch == 8) {
    // Backspace widens the selection to the left and deletes that. ReplaceSel takes its snapshot
    // afterwards, so undo brings the character back selected.
    if (SelMin(s) == SelMax(s)) s->anchor = StepLeft(s, s->caret);
    ReplaceSel(hwnd, s, "", true, true);
    return;
  }
  // Return is stored as the pair CR LF whichever of the two codes arrives, since LineStarts
  // recognises nothing else as a line break.
  if (ch == '\r' || ch == '\n') {
    if (Multi(hwnd)) ReplaceSel(hwnd, s, "\r\n", true, true);
    return;
  }
  if (ch == '\t' && !Multi(hwnd)) return;
  if (ch < 0x20 && ch != '\t') return;
  // A number edit takes digits only.
  if ((style & ES_NUMBER) && (ch < '0' || ch > '9')) return;
  // Goes through ReplaceSel as a string of one character, so typing replaces the selection and
  // obeys the case styles and the limit.
  char c[2] = {static_cast<char>(ch), 0};
  ReplaceSel(hwnd, s, c, true, true);
}

void Paint(HWND hwnd, EditState* s, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  const bool enabled = IsWindowEnabled(hwnd);
  const bool plain = enabled && !ReadOnly(hwnd);
  // Must come before GetTextColor below, because the parent may set the DC's text colour while it
  // answers. Read-only and disabled edits ask as a static control does and fall back to the dialog
  // face colour.
  HBRUSH back =
      ParentBrush(hwnd, dc, plain ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC, plain ? COLOR_WINDOW : COLOR_3DFACE);
  const COLORREF textColor = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  FillRect(dc, &client, back);
  HGDIOBJ oldFont = SelectObject(dc, FontOf(s));
  SetBkMode(dc, TRANSPARENT);
  const RECT f = FormatRect(hwnd, s);
  // Keeps text that is scrolled sideways out of the margins. The background was filled before
  // this, so the margins are painted too.
  IntersectClipRect(dc, f.left, client.top, f.right, client.bottom);
  auto starts = LineStarts(hwnd, s);
  const int lh = LineHeightOf(s);
  // The selection is hidden while another window has the focus, unless ES_NOHIDESEL asks for it to
  // stay.
  const bool showSel = SelMin(s) != SelMax(s) && (s->focused || (StyleOf(hwnd) & ES_NOHIDESEL));
  for (size_t line = static_cast<size_t>(s->firstLine); line < starts.size(); ++line) {
    const int y = f.top + (static_cast<int>(line) - s->firstLine) * lh;
    if (y >= client.bottom) break;
    const int begin = starts[line], end = LineEnd(s, starts, line);
    CString shown = Shown(s, begin, end);
    POINT origin = PosFromChar(hwnd, s, begin);
    SetTextColor(dc, textColor);
    TextOut(dc, origin.x, y, shown, shown.GetLength());
    if (showSel) {
      // The line has already been drawn in plain colours, and its selected part is painted over
      // it. With "hello" and the selection 1 to 3, "el" is drawn again on the highlight. Lines
      // outside the selection, and empty ones within it, give a >= b and are left alone.
      const int a = std::max(begin, SelMin(s)), b = std::min(end, SelMax(s));
      if (a < b) {
        const int xa = PosFromChar(hwnd, s, a).x, xb = PosFromChar(hwnd, s, b).x;
        RECT sel{xa, y, xb, y + lh};
        FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        CString part = Shown(s, a, b);
        TextOut(dc, xa, y, part, part.GetLength());
      }
    }
  }
  SelectObject(dc, oldFont);
}

void UpdateScrollBars(HWND hwnd, EditState* s) {
  // Relies on the flag saved at creation, since the WS_VSCROLL style bit is lost while the bar is
  // hidden.
  if (!s->vscroll) return;
  auto starts = LineStarts(hwnd, s);
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  // The range counts lines from 0: ten lines give nMax 9, and nPage is the number of whole lines
  // that fit, at least 1.
  si.nMax = static_cast<int>(starts.size()) - 1;
  si.nPage = static_cast<UINT>(std::max(1, RectHeight(FormatRect(hwnd, s)) / std::max(1, LineHeightOf(s))));
  si.nPos = s->firstLine;
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

void ScrollLines(HWND hwnd, EditState* s, int delta) {
  auto starts = LineStarts(hwnd, s);
  const int before = s->firstLine;
  // The last line may be scrolled up to the top, but not beyond. The caret keeps its place in the
  // text and can leave the view; PlaceCaret merely moves it along with its line.
  s->firstLine = std::clamp(s->firstLine + delta, 0, std::max(0, static_cast<int>(starts.size()) - 1));
  if (before != s->firstLine) {
    PlaceCaret(hwnd, s);
    Redraw(hwnd);
    UpdateScrollBars(hwnd, s);
  }
}

// Styles are read from cs, which may be null; the text is then empty and the default limit stays.
// A multi-line edit starts without the default limit.
void Create(HWND hwnd, EditState* s, const CREATESTRUCT* cs) {
  if (cs && cs->lpszName) s->text = cs->lpszName;
  if (cs && (cs->style & ES_PASSWORD)) s->passwordChar = '*';
  if (cs && (cs->style & ES_MULTILINE)) s->limit = kUnlimited;
  s->vscroll = cs && (cs->style & WS_VSCROLL) && (cs->style & ES_MULTILINE);
  DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s->text.GetString()));
}

// The caret takes the new line height.
void FontChanged(HWND hwnd, EditState* s, BOOL redraw) {
  if (s->focused) {
    // A caret's height is fixed when it is created, so a new one replaces it. The new font also
    // changes text widths, so the caret is then placed and scrolled into view afresh.
    CreateCaret(hwnd, nullptr, 1, LineHeightOf(s));
    ShowCaret(hwnd);
  }
  ScrollToCaret(hwnd, s);
  if (redraw) Redraw(hwnd);
}

// Cases that return have dealt with the message; those that break out of the switch, and messages
// not listed, go on to DefWindowProc.
LRESULT Handle(HWND hwnd, EditState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      ScrollToCaret(hwnd, s);
      UpdateScrollBars(hwnd, s);
      Redraw(hwnd);
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS;
      const auto* msg = reinterpret_cast<const MSG*>(lParam);
      // The key is 0 when no message came along or it is not WM_KEYDOWN, so a general query to a
      // multi-line edit answers that it wants all keys, unless the message is WM_SYSCHAR.
      const WPARAM key = msg && msg->message == WM_KEYDOWN ? msg->wParam : 0;
      if (Multi(hwnd)) {
        // In a dialog Tab still moves on (Ctrl+Tab types a tab), Escape still
        // cancels, Return presses the default button unless the edit wants it,
        // and Alt with a letter stays a mnemonic.
        const bool dialogKey = (key == VK_TAB && !KeyDown(VK_CONTROL)) || key == VK_ESCAPE ||
                               (key == VK_RETURN && !(StyleOf(hwnd) & ES_WANTRETURN)) ||
                               (msg && msg->message == WM_SYSCHAR);
        if (!dialogKey) code |= DLGC_WANTALLKEYS;
      }
      // Return and Escape close a combo box's open list, not the dialog.
      if (HWND combo = OwningCombo(hwnd); combo && SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0))
        code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_SETTEXT: {
      s->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      // New text from outside starts afresh: the caret and the view go to the start, and undo is
      // dropped, since its snapshot belongs to the replaced text. The limit is not applied.
      s->anchor = s->caret = 0;
      s->xOffset = 0;
      s->firstLine = 0;
      s->modified = false;
      s->canUndo = false;
      DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s->text.GetString()));
      ScrollToCaret(hwnd, s);
      UpdateScrollBars(hwnd, s);
      Redraw(hwnd);
      // A multi-line edit does not report text set from outside.
      if (!Multi(hwnd)) {
        NotifyCommand(hwnd, EN_UPDATE);
        NotifyCommand(hwnd, EN_CHANGE);
      }
      return TRUE;
    }
    case WM_ENABLE:
      Redraw(hwnd);
      return 0;
    case WM_SETFOCUS:
      // Has to be set before PlaceCaret, which does nothing without it. The caret is created
      // hidden and shown once it stands in the right place.
      s->focused = true;
      CreateCaret(hwnd, nullptr, 1, LineHeightOf(s));
      PlaceCaret(hwnd, s);
      ShowCaret(hwnd);
      Redraw(hwnd);
      NotifyCommand(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      DestroyCaret();
      Redraw(hwnd);
      NotifyCommand(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN: {
      // Taking the focus first creates the caret, so that SetSel below can place it.
      if (GetFocus() != hwnd) SetFocus(hwnd);
      const int pos = CharFromPos(hwnd, s, PointOf(lParam));
      SetSel(hwnd, s, KeyDown(VK_SHIFT) ? s->anchor : pos, pos);
      // With the mouse captured, moves outside the control still arrive and the selection can
      // follow them.
      SetCapture(hwnd);
      s->tracking = true;
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      const int pos = CharFromPos(hwnd, s, PointOf(lParam));
      // CharFromPos gives the nearest gap between characters, which may be either edge of a word,
      // so the selection grows both ways from it. Between two separators it stays empty.
      int a = pos, b = pos;
      while (a > 0 && IsWordChar(s->text[a - 1])) --a;
      while (b < s->text.GetLength() && IsWordChar(s->text[b])) ++b;
      SetSel(hwnd, s, a, b);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->tracking) SetSel(hwnd, s, s->anchor, CharFromPos(hwnd, s, PointOf(lParam)));
      return 0;
    case WM_LBUTTONUP:
      if (s->tracking) {
        s->tracking = false;
        ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Another window may take the capture in the middle of a drag; without this, later mouse
      // moves would go on selecting.
      s->tracking = false;
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (HWND combo = OwningCombo(hwnd); combo && IsComboKey(combo, wParam, message == WM_SYSKEYDOWN)) {
        SendMessage(combo, message, wParam, lParam);
        return 0;
      }
      // Alt combinations go on to DefWindowProc, which turns them into menu and system commands.
      if (message == WM_SYSKEYDOWN) break;
      OnKeyDown(hwnd, s, static_cast<int>(wParam));
      return 0;
    case WM_CHAR:
      Char(hwnd, s, static_cast<unsigned>(wParam) & 0xFF);
      return 0;
    case WM_CONTEXTMENU:
      ContextMenu(hwnd, s, lParam);
      return 0;
    case WM_VSCROLL:
      if (!Multi(hwnd)) return 0;
      switch (LOWORD(wParam)) {
        case SB_LINEUP:
          ScrollLines(hwnd, s, -1);
          break;
        case SB_LINEDOWN:
          ScrollLines(hwnd, s, 1);
          break;
        case SB_PAGEUP:
          ScrollLines(hwnd, s, -std::max(1, RectHeight(FormatRect(hwnd, s)) / LineHeightOf(s)));
          break;
        case SB_PAGEDOWN:
          ScrollLines(hwnd, s, std::max(1, RectHeight(FormatRect(hwnd, s)) / LineHeightOf(s)));
          break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
          // The bar reports an absolute line while ScrollLines wants a difference: with firstLine
          // 12 and the thumb at 30, delta is 18.
          ScrollLines(hwnd, s, static_cast<SHORT>(HIWORD(wParam)) - s->firstLine);
          break;
        default:
          break;
      }
      return 0;
    case WM_MOUSEWHEEL:
      // A single line has nothing to scroll: its parent (a combo box, a view) takes the wheel.
      if (!Multi(hwnd)) break;
      SendWheelScroll(hwnd, SB_VERT, TakeWheelSteps(hwnd, SB_VERT, message, wParam));
      return 0;
    case WM_COPY:
      Copy(hwnd, s);
      return 0;
    case WM_CUT:
      // The password test is needed here as well: Copy would quietly do nothing, and the text
      // would then be deleted without having been copied.
      if (ReadOnly(hwnd) || s->passwordChar) return 0;
      Copy(hwnd, s);
      ReplaceSel(hwnd, s, "", true, true);
      return 0;
    case WM_CLEAR:
      if (!ReadOnly(hwnd)) ReplaceSel(hwnd, s, "", true, true);
      return 0;
    case WM_PASTE:
      Paste(hwnd, s);
      return 0;
    case WM_UNDO:
    case EM_UNDO: {
      if (!s->canUndo) return FALSE;
      // Undoing twice redoes, as the classic single-level undo does.
      std::swap(s->text, s->undoText);
      std::swap(s->anchor, s->undoAnchor);
      std::swap(s->caret, s->undoCaret);
      DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s->text.GetString()));
      Changed(hwnd, s, true);
      return TRUE;
    }
    case EM_CANUNDO:
      return s->canUndo;
    case EM_EMPTYUNDOBUFFER:
      s->canUndo = false;
      return 0;
    case EM_GETSEL:
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(SelMin(s));
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(SelMax(s));
      // The return value has 16 bits for each end, so larger offsets are capped: 70000 is returned
      // as 65535. The pointers receive the full values.
      return MAKELONG(static_cast<unsigned>(std::min(SelMin(s), 0xFFFF)),
                      static_cast<unsigned>(std::min(SelMax(s), 0xFFFF)));
    case EM_SETSEL: {
      int start = static_cast<int>(static_cast<LONG>(wParam)),
          end = static_cast<int>(static_cast<LONG>(lParam));
      // A start of -1 removes the selection and leaves the caret where it is. A negative end means
      // the end of the text, so 0 and -1 together select everything.
      if (start == -1) {
        SetSel(hwnd, s, s->caret, s->caret);
        return 0;
      }
      if (end < 0) end = s->text.GetLength();
      SetSel(hwnd, s, start, end);
      return 0;
    }
    case EM_REPLACESEL:
      // Does not test for read-only, so a program can add to a log that the user cannot edit. The
      // modified flag is left alone, and wParam decides whether the change can be undone.
      ReplaceSel(hwnd, s, lParam ? reinterpret_cast<LPCSTR>(lParam) : "", false, wParam != 0);
      return 0;
    case EM_LIMITTEXT: {
      int n = static_cast<int>(static_cast<LONG>(wParam));
      // Zero or less lifts the limit. Text already longer than a new limit is not shortened; the
      // limit is applied when something is inserted.
      s->limit = n <= 0 ? kUnlimited : n;
      return 0;
    }
    case EM_GETLIMITTEXT:
      return s->limit;
    case EM_GETMODIFY:
      return s->modified;
    case EM_SETMODIFY:
      s->modified = wParam != 0;
      return 0;
    case EM_SETREADONLY: {
      DWORD st = StyleOf(hwnd);
      SetWindowLong(hwnd, GWL_STYLE, wParam ? (st | ES_READONLY) : (st & ~ES_READONLY));
      Redraw(hwnd);
      return TRUE;
    }
    case EM_SETPASSWORDCHAR:
      s->passwordChar = static_cast<char>(wParam);
      Redraw(hwnd);
      return 0;
    case EM_GETPASSWORDCHAR:
      return static_cast<unsigned char>(s->passwordChar);
    case EM_GETLINECOUNT:
      return static_cast<LRESULT>(LineStarts(hwnd, s).size());
    case EM_LINEINDEX: {
      auto starts = LineStarts(hwnd, s);
      int line = static_cast<int>(static_cast<LONG>(wParam));
      // A negative line asks for the caret's line; a line past the end gives -1.
      if (line < 0) line = LineOf(starts, s->caret);
      return line < static_cast<int>(starts.size()) ? starts[static_cast<size_t>(line)] : -1;
    }
    case EM_LINEFROMCHAR: {
      auto starts = LineStarts(hwnd, s);
      int pos = static_cast<int>(static_cast<LONG>(wParam));
      if (pos < 0) pos = SelMin(s);
      return LineOf(starts, std::min(pos, s->text.GetLength()));
    }
    case EM_LINELENGTH: {
      auto starts = LineStarts(hwnd, s);
      // wParam is a character offset, not a line number; the length returned is that of the line
      // holding it, without the CR LF.
      int pos = static_cast<int>(static_cast<LONG>(wParam));
      if (pos < 0) {
        // The characters of the selected lines that are not selected.
        const size_t a = static_cast<size_t>(LineOf(starts, SelMin(s))),
                     b = static_cast<size_t>(LineOf(starts, SelMax(s)));
        return (SelMin(s) - starts[a]) + (LineEnd(s, starts, b) - SelMax(s));
      }
      const size_t line = static_cast<size_t>(LineOf(starts, std::min(pos, s->text.GetLength())));
      return LineEnd(s, starts, line) - starts[line];
    }
    case EM_GETLINE: {
      auto starts = LineStarts(hwnd, s);
      const auto line = static_cast<size_t>(wParam);
      auto* buffer = reinterpret_cast<char*>(lParam);
      if (!buffer || line >= starts.size()) return 0;
      WORD room;
      // The caller puts the buffer's size into its first two bytes, and it must be read before the
      // text overwrites it. Copying it bytewise works at any alignment. No terminating zero is
      // written; the caller goes by the returned count.
      std::memcpy(&room, buffer, sizeof room);
      const int n = std::min<int>(room, LineEnd(s, starts, line) - starts[line]);
      std::memcpy(buffer, s->text.GetString() + starts[line], static_cast<size_t>(std::max(0, n)));
      return std::max(0, n);
    }
    case EM_GETFIRSTVISIBLELINE:
      if (Multi(hwnd)) return s->firstLine;
      // For a single line the answer is a character, not a line: the one nearest the left edge
      // after horizontal scrolling.
      return CharFromPos(hwnd, s, POINT{FormatRect(hwnd, s).left, FormatRect(hwnd, s).top});
    case EM_LINESCROLL:
      if (Multi(hwnd)) ScrollLines(hwnd, s, static_cast<int>(static_cast<LONG>(lParam)));
      return TRUE;
    case EM_SCROLL:
      if (!Multi(hwnd)) return 0;
      SendMessage(hwnd, WM_VSCROLL, wParam, 0);
      return TRUE;
    case EM_SCROLLCARET:
      ScrollToCaret(hwnd, s);
      Redraw(hwnd);
      return TRUE;
    case EM_POSFROMCHAR: {
      const int pos = static_cast<int>(wParam);
      // The offset just past the last character is accepted, as the caret can stand there.
      if (pos < 0 || pos > s->text.GetLength()) return -1;
      POINT p = PosFromChar(hwnd, s, pos);
      return static_cast<LRESULT>(MAKELONG(static_cast<unsigned>(p.x), static_cast<unsigned>(p.y)));
    }
    case EM_CHARFROMPOS: {
      const int pos = CharFromPos(hwnd, s, PointOf(lParam));
      auto starts = LineStarts(hwnd, s);
      return static_cast<LRESULT>(
          MAKELONG(static_cast<unsigned>(pos), static_cast<unsigned>(LineOf(starts, pos))));
    }
    case EM_GETRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = FormatRect(hwnd, s);
      return 0;
    case EM_SETMARGINS:
      // The flags in wParam say which halves of lParam count, so one margin can be set and the
      // other kept.
      if (wParam & EC_LEFTMARGIN) s->leftMargin = LOWORD(lParam);
      if (wParam & EC_RIGHTMARGIN) s->rightMargin = HIWORD(lParam);
      Redraw(hwnd);
      return 0;
    case EM_GETMARGINS:
      return static_cast<LRESULT>(
          MAKELONG(static_cast<unsigned>(s->leftMargin), static_cast<unsigned>(s->rightMargin)));
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// RunControl works the control through these hooks. Designated initializers must keep the order in
// which ControlClass declares its members.
constexpr ControlClass<EditState> kEditClass{.create = Create, .paint = Paint, .fontChanged = FontChanged, .handle = Handle};

}  // namespace

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunControl(kEditClass, hwnd, message, wParam, lParam);
}

}  // namespace controls
