// The hot-key control: a field that shows the key combination the user
// presses ("Ctrl + Shift + F5", "None" when empty) and keeps it as a virtual
// key and modifier flags (HKM_GETHOTKEY: low byte the key, high byte the
// flags). Backspace, Delete or Space alone clear it; rules can refuse
// modifier combinations and put a default in their place.
#include "platform/controls/ControlsInternal.h"
#include "platform/gdi/Icon.h"

namespace controls {
namespace {

// Runs a small keyboard-driven field and turns key codes into readable text. HotKeyProc hands
// messages to RunControl, which works with Paint and Handle through kHotKey. Handle passes key
// presses to KeyPressed, which updates key, flags and pending; Paint reads the same state to draw
// the text and place the caret. A stored key and pending modifiers exclude each other: setting one
// clears the other. HotKeyText builds the text and takes key names from HotKeyKeyName; neither
// needs a control.
struct HotKeyState : ControlState {
  BYTE key = 0;
  BYTE flags = 0;
  WORD invalid = 0;       // HKCOMB_ combinations that are refused
  WORD defaultFlags = 0;  // what replaces a refused combination
  BYTE pending = 0;       // modifiers held while no key is pressed yet
  bool focused = false;
};

bool IsModifierKey(UINT vk) {
  return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == VK_LWIN || vk == VK_RWIN;
}

// Keys of the navigation block and the keypad's divide and Num Lock: the
// control marks them extended, as the keyboard reports them.
bool IsExtendedKey(UINT vk) {
  return (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_DELETE || vk == VK_DIVIDE ||
         vk == 0x90 || vk == VK_SNAPSHOT;
}

BYTE HeldModifiers() {
  BYTE f = 0;
  if (KeyDown(VK_SHIFT)) f |= HOTKEYF_SHIFT;
  if (KeyDown(VK_CONTROL)) f |= HOTKEYF_CONTROL;
  if (KeyDown(VK_MENU)) f |= HOTKEYF_ALT;
  return f;
}

// The HKCOMB_ bit of a modifier combination.
WORD CombinationBit(BYTE flags) {
  // The mask drops HOTKEYF_EXT, so an extended key is judged by its modifiers alone. Each
  // combination has a bit of its own, which lets KeyPressed test it against the invalid set with
  // one AND.
  switch (flags & (HOTKEYF_SHIFT | HOTKEYF_CONTROL | HOTKEYF_ALT)) {
    case 0: return HKCOMB_NONE;
    case HOTKEYF_SHIFT: return HKCOMB_S;
    case HOTKEYF_CONTROL: return HKCOMB_C;
    case HOTKEYF_ALT: return HKCOMB_A;
    case HOTKEYF_SHIFT | HOTKEYF_CONTROL: return HKCOMB_SC;
    case HOTKEYF_SHIFT | HOTKEYF_ALT: return HKCOMB_SA;
    case HOTKEYF_CONTROL | HOTKEYF_ALT: return HKCOMB_CA;
    default: return HKCOMB_SCA;
  }
}

// For changes made by the user; HKM_SETHOTKEY redraws without EN_CHANGE, so a parent that sets the
// value is not told of its own change.
void Changed(HWND hwnd) {
  Redraw(hwnd);
  NotifyCommand(hwnd, EN_CHANGE);
}

void Paint(HWND hwnd, HotKeyState* s, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  const bool enabled = IsWindowEnabled(hwnd);
  HBRUSH back = ParentBrush(hwnd, dc, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC,
                            enabled ? COLOR_WINDOW : COLOR_3DFACE);
  FillRect(dc, &client, back);
  // With key zero HotKeyText ends in the separator, so holding Ctrl and Shift shows "Ctrl + Shift
  // + " until a key completes it.
  const CString text = s->key ? HotKeyText(s->key, s->flags) : s->pending ? HotKeyText(0, s->pending) : "None";
  HGDIOBJ oldFont = SelectObject(dc, FontOf(s));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  TextOut(dc, client.left + 1, client.top + 1, text, text.GetLength());
  SelectObject(dc, oldFont);
  if (s->focused) SetCaretPos(client.left + 1 + TextWidth(FontOf(s), text, text.GetLength()), client.top + 1);
}

void KeyPressed(HWND hwnd, HotKeyState* s, UINT vk) {
  if (IsModifierKey(vk)) {
    // A modifier press discards the stored combination at once and shows what is held, so
    // EN_CHANGE can arrive with an empty hot key.
    s->pending = HeldModifiers();
    s->key = 0;
    s->flags = 0;
    Changed(hwnd);
    return;
  }
  BYTE flags = HeldModifiers();
  // These three keys clear the field when pressed alone, but with a modifier they are stored like
  // other keys, as in Ctrl + Delete.
  if (flags == 0 && (vk == VK_BACK || vk == VK_DELETE || vk == VK_SPACE)) {
    s->key = 0;
    s->flags = 0;
    s->pending = 0;
    Changed(hwnd);
    return;
  }
  // Replaces the modifiers and keeps the key: with HKCOMB_NONE refused and HOTKEYF_CONTROL |
  // HOTKEYF_ALT as the default, a plain K is stored as Ctrl + Alt + K.
  if (s->invalid & CombinationBit(flags)) flags = static_cast<BYTE>(s->defaultFlags);
  // Comes after the rule, since a default put in above would wipe the extended flag.
  if (IsExtendedKey(vk)) flags |= HOTKEYF_EXT;
  s->key = static_cast<BYTE>(vk);
  s->flags = flags;
  s->pending = 0;
  Changed(hwnd);
}

LRESULT Handle(HWND hwnd, HotKeyState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case HKM_SETHOTKEY:
      s->key = LOBYTE(wParam);
      s->flags = HIBYTE(wParam);
      s->pending = 0;
      Redraw(hwnd);
      return 0;
    case HKM_GETHOTKEY:
      return MAKEWORD(s->key, s->flags);
    case HKM_SETRULES:
      s->invalid = LOWORD(wParam);
      s->defaultFlags = LOWORD(lParam);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_KEYDOWN:
    // Alt combinations arrive as WM_SYSKEYDOWN; returning 0 for them keeps the default processing
    // from treating them as menu keys.
    case WM_SYSKEYDOWN:
      KeyPressed(hwnd, s, static_cast<UINT>(wParam));
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      // Modifiers let go before any key was pressed leave the field as it was.
      if (s->key == 0 && s->pending) {
        s->pending = HeldModifiers();
        Redraw(hwnd);
      }
      return 0;
    case WM_CHAR:
    case WM_SYSCHAR:
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      return 0;
    case WM_SETFOCUS:
      s->focused = true;
      // The caret must exist before the redraw, because Paint sets its position after the text.
      CreateCaret(hwnd, nullptr, 1, LineHeight(FontOf(s)));
      Redraw(hwnd);
      ShowCaret(hwnd);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      // Keys released from now on are reported to another window, so held modifiers would
      // otherwise stay on display.
      s->pending = 0;
      DestroyCaret();
      Redraw(hwnd);
      return 0;
    case WM_ENABLE:
    case WM_SIZE:
      Redraw(hwnd);
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

const ControlClass<HotKeyState> kHotKey = {
    .paint = Paint,
    .handle = Handle,
};

}  // namespace

LRESULT HotKeyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunControl(kHotKey, hwnd, message, wParam, lParam);
}

}  // namespace controls

CString HotKeyKeyName(UINT vk) {
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return CString(static_cast<char>(vk), 1);
  // VK_F1 is 0x70, so 0x74 gives 0x74 - 0x70 + 1 = 5, "F5".
  if (vk >= VK_F1 && vk <= VK_F24) return CString::Formatted("F%u", vk - VK_F1 + 1);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return CString::Formatted("Num %u", vk - VK_NUMPAD0);
  struct Name {
    UINT vk;
    const char* text;
  };
  static const Name kNames[] = {
      {VK_BACK, "Backspace"}, {VK_TAB, "Tab"},          {VK_CLEAR, "Clear"},      {VK_RETURN, "Enter"},
      {VK_PAUSE, "Pause"},    {VK_CAPITAL, "Caps Lock"}, {VK_ESCAPE, "Esc"},       {VK_SPACE, "Space"},
      {VK_PRIOR, "Page Up"},  {VK_NEXT, "Page Down"},   {VK_END, "End"},          {VK_HOME, "Home"},
      {VK_LEFT, "Left"},      {VK_UP, "Up"},            {VK_RIGHT, "Right"},      {VK_DOWN, "Down"},
      {VK_SNAPSHOT, "Print Screen"}, {VK_INSERT, "Insert"}, {VK_DELETE, "Delete"}, {VK_HELP, "Help"},
      {VK_APPS, "Application"}, {VK_MULTIPLY, "Num *"}, {VK_ADD, "Num +"},        {VK_SEPARATOR, "Num Enter"},
      {VK_SUBTRACT, "Num -"}, {VK_DECIMAL, "Num Del"},  {VK_DIVIDE, "Num /"},     {0x90, "Num Lock"},
      {0x91, "Scroll Lock"},  {0xBA, ";"},              {0xBB, "="},              {0xBC, ","},
      {0xBD, "-"},            {0xBE, "."},              {0xBF, "/"},              {0xC0, "`"},
      {0xDB, "["},            {0xDC, "\\"},             {0xDD, "]"},              {0xDE, "'"},
      {0xE2, "\\"},
  };
  for (const Name& n : kNames)
    if (n.vk == vk) return n.text;
  return CString::Formatted("Key %u", vk);
}

CString HotKeyText(UINT vk, UINT flags) {
  CString text;
  // The order is fixed to Ctrl, Shift, Alt whatever order the keys were pressed in, and
  // HOTKEYF_EXT adds nothing to the text.
  if (flags & HOTKEYF_CONTROL) text += "Ctrl + ";
  if (flags & HOTKEYF_SHIFT) text += "Shift + ";
  if (flags & HOTKEYF_ALT) text += "Alt + ";
  if (vk) text += HotKeyKeyName(vk);
  return text;
}
