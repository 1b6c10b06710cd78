// Up-down controls: a position in a 16- or 32-bit range moved by two arrow
// buttons (or the arrow keys of the buddy, or the wheel over either), shown
// in a buddy edit when asked.
// Reading the position reads the buddy's text and reports an error when that
// text is no number of the range.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/base/Time.h"
#include "platform/controls/ControlsInternal.h"
#include "platform/gdi/StylePainter.h"
#include "platform/window/Wheel.h"

namespace controls {
namespace {

// One id serves both the first delay and the faster repeats: setting the timer again under the
// same id replaces its interval instead of adding a second timer.
constexpr UINT_PTR kSpinRepeatTimer = 1;
// Both properties live on the buddy window: the first keeps the window procedure that BuddyProc
// replaced, the second the up-down control that its keys and wheel now drive.
constexpr const char* kBuddyProcProp = "Kestrune.UpDownBuddyProc";
constexpr const char* kBuddyOwnerProp = "Kestrune.UpDownOfBuddy";

struct UpDownState : ControlState {
  int lower = 100;  // the classic default range runs from 100 down to 0
  int upper = 0;
  int pos = 0;
  // Stays 10 or 16, as UDM_SETBASE turns other values away; Format and Parse both depend on that.
  int base = 10;
  HWND buddy = nullptr;
  // Increment takes the last entry whose time has passed, so the entries must run in rising order
  // of nSec.
  std::vector<UDACCEL> accel{{0, 1}};
  int pressed = 0;  // 1 up, -1 down
  // Tick count at the mouse press, or 0 when no button is held; steps from keys and the wheel
  // therefore get the increment for zero elapsed seconds.
  DWORD pressStart = 0;
};

// The range may run backwards, as the default one does, while std::clamp needs its bounds in
// order. Code that tests or clamps a position goes through Low and High, not through the raw
// fields.
int Low(const UpDownState* s) {
  return std::min(s->lower, s->upper);
}
int High(const UpDownState* s) {
  return std::max(s->lower, s->upper);
}
bool Horizontal(HWND hwnd) {
  return StyleOf(hwnd) & UDS_HORZ;
}

// Gives text that Parse can read back in base 10, thousands commas included. Base 16 gets a 0x
// prefix and at least four digits, so 255 becomes 0x00FF.
CString Format(HWND hwnd, const UpDownState* s, int value) {
  CString digits;
  if (s->base == 16) {
    digits.Format("0x%04X", static_cast<unsigned>(value));
    return digits;
  }
  // Widened before negating, because the negative of INT_MIN does not fit an int. The sign is put
  // back after grouping, so it never counts as a digit.
  digits.Format("%lld", value < 0 ? -static_cast<long long>(value) : static_cast<long long>(value));
  if (!(StyleOf(hwnd) & UDS_NOTHOUSANDS)) {
    CString grouped;
    const int n = digits.GetLength();
    for (int i = 0; i < n; ++i) {
      // A comma goes before a digit when the number of digits left is a multiple of three: 1234567
      // has seven digits, so commas fall at i = 1 and i = 4, giving 1,234,567.
      if (i > 0 && (n - i) % 3 == 0) grouped += ',';
      grouped += digits[i];
    }
    digits = grouped;
  }
  return value < 0 ? CString("-") + digits : digits;
}

// The buddy's text as a position; false when it is no number or lies outside the range.
bool Parse(const UpDownState* s, const CString& text, int* out) {
  std::string t = text.str();
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back();
  size_t i = 0;
  while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
  bool negative = false;
  // A minus sign is accepted in base 10 only; in base 16 it fails as an invalid digit below.
  if (s->base == 10 && i < t.size() && t[i] == '-') {
    negative = true;
    ++i;
  }
  if (s->base == 16 && i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) i += 2;
  long long value = 0;
  int digits = 0;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (s->base == 16 && std::isxdigit(static_cast<unsigned char>(c))) {
      // Only letters get here, since decimal digits were taken above: 'b' becomes 'B' - 'A' + 10 =
      // 11.
      d = std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
    } else if (s->base == 10 && c == ',' && digits > 0) {
      // Commas are skipped wherever they stand after the first digit, so both 1,234 and 12,34 read
      // as 1234.
      continue;
    } else {
      return false;
    }
    value = value * s->base + d;
    // Checked after each digit, so a long run of digits cannot overflow the 64-bit value. One more
    // than INT_MAX is let through because -2147483648 needs it; without the minus sign the range
    // check below rejects it.
    if (value > static_cast<long long>(INT_MAX) + 1) return false;
    ++digits;
  }
  // Catches empty text, a lone minus sign and a bare 0x.
  if (digits == 0) return false;
  if (negative) value = -value;
  if (value < Low(s) || value > High(s)) return false;
  *out = static_cast<int>(value);
  return true;
}

// True only when the buddy's text mirrors the position. Otherwise ReadBuddy succeeds without
// touching the position and WriteBuddy does nothing.
bool BuddyInt(HWND hwnd, const UpDownState* s) {
  return s->buddy && (StyleOf(hwnd) & UDS_SETBUDDYINT) && IsWindow(s->buddy);
}

// Reads the buddy into the position; false when its text is invalid.
bool ReadBuddy(HWND hwnd, UpDownState* s) {
  if (!BuddyInt(hwnd, s)) return true;
  int v;
  if (!Parse(s, GetWindowTextString(s->buddy), &v)) return false;
  s->pos = v;
  return true;
}

void WriteBuddy(HWND hwnd, UpDownState* s) {
  if (BuddyInt(hwnd, s)) SetWindowText(s->buddy, Format(hwnd, s, s->pos));
}

// Clamps rather than rejects, and returns the position held before, which is the stored one and
// not the buddy's current text.
int SetPos(HWND hwnd, UpDownState* s, int pos) {
  const int old = s->pos;
  s->pos = std::clamp(pos, Low(s), High(s));
  WriteBuddy(hwnd, s);
  return old;
}

int Increment(const UpDownState* s) {
  // Unsigned subtraction stays right when the tick count wraps. Whole seconds count: with entries
  // {0, 1}, {2, 5} and {5, 20}, a button held for 3400 ms gives 3 and so an increment of 5.
  const DWORD elapsed = s->pressStart ? (GetTickCount() - s->pressStart) / 1000 : 0;
  int inc = s->accel.empty() ? 1 : static_cast<int>(s->accel[0].nInc);
  for (const UDACCEL& a : s->accel)
    if (elapsed >= a.nSec) inc = static_cast<int>(a.nInc);
  return inc;
}

// One step up (+1) or down (-1), asked of the parent first.
void Step(HWND hwnd, UpDownState* s, int direction) {
  // Picks up what the user typed. The result is ignored on purpose of the flow here: invalid text
  // leaves the last good position, and the step starts from that.
  ReadBuddy(hwnd, s);
  // Up moves towards the upper end of the range, wherever that lies.
  const int sign = s->upper >= s->lower ? 1 : -1;
  // With the default range from 100 down to 0 the sign is -1, so a step up from 5 goes to 4.
  int delta = direction * sign * Increment(s);
  NMUPDOWN nm;
  nm.iPos = s->pos;
  nm.iDelta = delta;
  // A nonzero answer cancels the step; otherwise the parent may have changed iDelta, which is why
  // it is read back.
  if (NotifyParent(hwnd, &nm.hdr, UDN_DELTAPOS)) return;
  delta = nm.iDelta;
  // Added in 64 bits so that a step near INT_MAX or INT_MIN goes past the range instead of
  // overflowing.
  long long next = static_cast<long long>(s->pos) + delta;
  if (next > High(s) || next < Low(s)) {
    // Wrapping lands on the opposite end and drops the excess: in a range of 0 to 100, 99 plus 5
    // gives 0, not 3.
    if (StyleOf(hwnd) & UDS_WRAP)
      next = next > High(s) ? Low(s) : High(s);
    else
      next = std::clamp<long long>(next, Low(s), High(s));
  }
  if (next == s->pos) return;
  s->pos = static_cast<int>(next);
  WriteBuddy(hwnd, s);
  // The message carries only the low 16 bits of the position, so 70000 arrives as 4464; a parent
  // using a wider range has to ask with UDM_GETPOS32.
  if (HWND p = NotifyTarget(hwnd))
    SendMessage(p, Horizontal(hwnd) ? WM_HSCROLL : WM_VSCROLL,
                MAKEWPARAM(SB_THUMBPOSITION, static_cast<unsigned>(s->pos)), reinterpret_cast<LPARAM>(hwnd));
}

void EndScroll(HWND hwnd) {
  if (HWND p = NotifyTarget(hwnd))
    SendMessage(p, Horizontal(hwnd) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0),
                reinterpret_cast<LPARAM>(hwnd));
}

// The wheel steps the control one step a notch, turned away from the user
// up (or right); parts of a notch wait for the rest of it. False when the
// control is disabled, so that the wheel goes on to the parent.
bool WheelStep(HWND hwnd, UpDownState* s, WPARAM wParam) {
  if (!IsWindowEnabled(hwnd)) return false;
  // The spin and its buddy are one control to the wheel: the remainder is kept under the spin.
  const WheelSteps steps = TakeWheelSteps(hwnd, SB_VERT, WM_MOUSEWHEEL, wParam, 1);
  // Part of a notch still counts as handled, so the message does not also go on to the parent.
  if (steps.count == 0) return true;
  // Each step notifies the parent, whose handler may destroy the control, hence the test before
  // every further step. A negative count means up.
  for (int i = std::abs(steps.count); i > 0 && IsWindow(hwnd); --i) Step(hwnd, s, steps.count < 0 ? 1 : -1);
  if (IsWindow(hwnd)) EndScroll(hwnd);
  return true;
}

// The buddy's arrow keys (with UDS_ARROWKEYS) and the wheel over the buddy
// step the up-down control.
LRESULT BuddyProc(HWND buddy, UINT message, WPARAM wParam, LPARAM lParam) {
  auto original = reinterpret_cast<WNDPROC>(GetProp(buddy, kBuddyProcProp));
  HWND updown = static_cast<HWND>(GetProp(buddy, kBuddyOwnerProp));
  if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN) && updown && IsWindow(updown) &&
      (StyleOf(updown) & UDS_ARROWKEYS)) {
    if (auto* s = StateOf<UpDownState>(updown)) {
      Step(updown, s, wParam == VK_UP ? 1 : -1);
      EndScroll(updown);
      return 0;
    }
  }
  if (message == WM_MOUSEWHEEL && updown && IsWindow(updown)) {
    if (auto* s = StateOf<UpDownState>(updown); s && WheelStep(updown, s, wParam)) return 0;
  }
  // The buddy is going away, so its properties are removed and its old procedure restored. That
  // procedure was fetched at the top, which lets this last message still reach it below.
  if (message == WM_NCDESTROY) {
    RemoveProp(buddy, kBuddyProcProp);
    RemoveProp(buddy, kBuddyOwnerProp);
    if (original) SetWindowLong(buddy, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(original));
  }
  return CallWindowProc(original, buddy, message, wParam, lParam);
}

// Works in the parent's client coordinates, which MoveWindow expects for child windows. With a
// buddy 100 wide and a spin 17 wide, the buddy shrinks to 85; right-aligned, the spin starts at 83
// and ends at 100, where the buddy used to end.
void Align(HWND hwnd, UpDownState* s) {
  const DWORD style = StyleOf(hwnd);
  if (!s->buddy || !(style & (UDS_ALIGNLEFT | UDS_ALIGNRIGHT))) return;
  RECT br, mine;
  GetWindowRect(s->buddy, &br);
  GetWindowRect(hwnd, &mine);
  HWND parent = GetParent(hwnd);
  POINT tl{br.left, br.top};
  ScreenToClient(parent, &tl);
  const int width = RectWidth(mine), height = RectHeight(br), overlap = 2;
  // The buddy gives up the room, less the border the two share.
  if (style & UDS_ALIGNRIGHT) {
    const int buddyWidth = std::max(0, RectWidth(br) - width + overlap);
    MoveWindow(s->buddy, tl.x, tl.y, buddyWidth, height, TRUE);
    MoveWindow(hwnd, tl.x + buddyWidth - overlap, tl.y, width, height, TRUE);
  } else {
    const int buddyWidth = std::max(0, RectWidth(br) - width + overlap);
    MoveWindow(hwnd, tl.x, tl.y, width, height, TRUE);
    MoveWindow(s->buddy, tl.x + width - overlap, tl.y, buddyWidth, height, TRUE);
  }
}

HWND SetBuddy(HWND hwnd, UpDownState* s, HWND buddy) {
  HWND old = s->buddy;
  // The old buddy stays subclassed; with no owner, BuddyProc merely passes its messages on. The
  // owner is compared first because another control may have taken that buddy over.
  if (old && IsWindow(old) && GetProp(old, kBuddyOwnerProp) == hwnd) SetProp(old, kBuddyOwnerProp, nullptr);
  s->buddy = buddy;
  if (buddy) {
    // Subclassed once only: a second pass would store BuddyProc as its own original, and it would
    // then call itself without end.
    if (!GetProp(buddy, kBuddyProcProp)) {
      auto original = reinterpret_cast<WNDPROC>(GetWindowLong(buddy, GWL_WNDPROC));
      SetProp(buddy, kBuddyProcProp, reinterpret_cast<HANDLE>(original));
      SetWindowLong(buddy, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&BuddyProc));
    }
    SetProp(buddy, kBuddyOwnerProp, hwnd);
  }
  Align(hwnd, s);
  return old;
}

void Paint(HWND hwnd, UpDownState* s, HDC dc) {
  RECT c;
  GetClientRect(hwnd, &c);
  StylePainter::SpinButtons(dc, c, Horizontal(hwnd), s->pressed, IsWindowEnabled(hwnd) != FALSE);
}

// The buddy no longer answers to a control that is gone.
void Destroy(HWND hwnd, UpDownState* s) {
  if (s->buddy && IsWindow(s->buddy) && GetProp(s->buddy, kBuddyOwnerProp) == hwnd)
    SetProp(s->buddy, kBuddyOwnerProp, nullptr);
}

LRESULT Handle(HWND hwnd, UpDownState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      if (StyleOf(hwnd) & UDS_AUTOBUDDY) SetBuddy(hwnd, s, GetWindow(hwnd, GW_HWNDPREV));
      return 0;
    case WM_LBUTTONDOWN: {
      if (!IsWindowEnabled(hwnd)) return 0;
      RECT c;
      GetClientRect(hwnd, &c);
      POINT p = PointOf(lParam);
      // The right half counts as up on a horizontal control, the upper half on a vertical one.
      const int direction = Horizontal(hwnd) ? (p.x >= c.right / 2 ? 1 : -1) : (p.y < c.bottom / 2 ? 1 : -1);
      s->pressed = direction;
      s->pressStart = GetTickCount();
      SetCapture(hwnd);
      if (s->buddy && IsWindow(s->buddy)) SetFocus(s->buddy);
      Redraw(hwnd);
      // The first step comes at once; the timer then waits 400 ms before repeating, and its
      // handler shortens the interval to 80 ms.
      Step(hwnd, s, direction);
      SetTimer(hwnd, kSpinRepeatTimer, 400, nullptr);
      return 0;
    }
    case WM_TIMER:
      if (wParam == kSpinRepeatTimer && s->pressed) {
        SetTimer(hwnd, kSpinRepeatTimer, 80, nullptr);
        Step(hwnd, s, s->pressed);
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      // ReleaseCapture sends WM_CAPTURECHANGED back here. As pressed is cleared before that call,
      // the nested message finds nothing to do and the parent gets a single end of scroll.
      if (s->pressed) {
        s->pressed = 0;
        s->pressStart = 0;
        KillTimer(hwnd, kSpinRepeatTimer);
        if (message == WM_LBUTTONUP) ReleaseCapture();
        Redraw(hwnd);
        EndScroll(hwnd);
      }
      return 0;
    case WM_MOUSEWHEEL:
      if (WheelStep(hwnd, s, wParam)) return 0;
      break;
    case WM_KEYDOWN:
      if ((StyleOf(hwnd) & UDS_ARROWKEYS) && (wParam == VK_UP || wParam == VK_DOWN)) {
        Step(hwnd, s, wParam == VK_UP ? 1 : -1);
        EndScroll(hwnd);
        return 0;
      }
      break;
    case UDM_SETRANGE:
      // The 16-bit form packs the upper end in the low word and the lower end in the high word;
      // the casts to SHORT keep negative ends negative.
      s->upper = static_cast<SHORT>(LOWORD(lParam));
      s->lower = static_cast<SHORT>(HIWORD(lParam));
      return 0;
    case UDM_GETRANGE:
      return MAKELONG(static_cast<unsigned>(s->upper), static_cast<unsigned>(s->lower));
    case UDM_SETRANGE32:
      s->lower = static_cast<int>(static_cast<INT_PTR>(wParam));
      s->upper = static_cast<int>(lParam);
      return 0;
    case UDM_GETRANGE32:
      if (wParam) *reinterpret_cast<int*>(wParam) = s->lower;
      if (lParam) *reinterpret_cast<int*>(lParam) = s->upper;
      return 0;
    case UDM_SETPOS:
      return static_cast<SHORT>(SetPos(hwnd, s, static_cast<SHORT>(LOWORD(lParam))));
    case UDM_SETPOS32:
      return SetPos(hwnd, s, static_cast<int>(lParam));
    case UDM_GETPOS: {
      const bool ok = ReadBuddy(hwnd, s);
      // The low word holds the position, the high word is 1 when the buddy's text could not be
      // read; the position is then the last good one.
      return MAKELONG(static_cast<unsigned>(s->pos), ok ? 0u : 1u);
    }
    case UDM_GETPOS32: {
      const bool ok = ReadBuddy(hwnd, s);
      if (lParam) *reinterpret_cast<BOOL*>(lParam) = ok ? FALSE : TRUE;
      return s->pos;
    }
    case UDM_SETBUDDY:
      return reinterpret_cast<LRESULT>(SetBuddy(hwnd, s, reinterpret_cast<HWND>(wParam)));
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(s->buddy);
    case UDM_SETBASE: {
      if (wParam != 10 && wParam != 16) return 0;
      const int old = s->base;
      s->base = static_cast<int>(wParam);
      WriteBuddy(hwnd, s);
      return old;
    }
    case UDM_GETBASE:
      return s->base;
    case UDM_SETACCEL: {
      const auto* a = reinterpret_cast<const UDACCEL*>(lParam);
      // An empty list is refused, leaving the current one in place; longer lists are cut to 64
      // entries.
      if (!a || wParam == 0) return FALSE;
      s->accel.assign(a, a + std::min<WPARAM>(wParam, 64));
      return TRUE;
    }
    case UDM_GETACCEL: {
      auto* out = reinterpret_cast<UDACCEL*>(lParam);
      const size_t n = std::min<size_t>(wParam, s->accel.size());
      for (size_t i = 0; out && i < n; ++i) out[i] = s->accel[i];
      // Returns the full number of entries even when fewer were copied, so a caller can pass no
      // buffer to learn the size it needs.
      return static_cast<LRESULT>(s->accel.size());
    }
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

constexpr ControlClass<UpDownState> kUpDownClass{.destroy = Destroy, .paint = Paint, .keepsFont = false, .handle = Handle};

}  // namespace

LRESULT UpDownProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunControl(kUpDownClass, hwnd, message, wParam, lParam);
}

}  // namespace controls
