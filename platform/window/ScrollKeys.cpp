/*
 * Turns a pressed key into scroll messages in two stages. A mapping that touches no window builds
 * a list of bar and code pairs from the key, the modifiers and the bars that scroll; a sender then
 * reads that state live and delivers the list. The list is complete before the first message goes
 * out, so what a handler changes meanwhile does not alter it.
 */
#include "platform/window/ScrollKeys.h"

#include "platform/window/Messages.h"
#include "platform/window/ScrollBar.h"

namespace {

// The high bit means down; the low bit, the toggle state, is masked away.
bool Held(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

}  // namespace

std::vector<ScrollKeyRequest> ScrollKeyRequests(UINT vk, bool ctrl, bool shift, bool alt, bool vertical,
                                                bool horizontal) {
  std::vector<ScrollKeyRequest> out;
  if (shift || alt) return out;
  const auto key = static_cast<int>(vk);
  // The keys that go one way only, the bar they turn.
  const int either = vertical ? SB_VERT : (horizontal ? SB_HORZ : -1);
  if (ctrl) {
    // Ctrl+Home and Ctrl+End go to the start and the end of the whole picture.
    if (key != VK_HOME && key != VK_END) return out;
    // One code serves both bars because SB_TOP equals SB_LEFT (6) and SB_BOTTOM equals SB_RIGHT
    // (7).
    const WORD code = key == VK_HOME ? SB_TOP : SB_BOTTOM;
    if (vertical) out.push_back({SB_VERT, code});
    if (horizontal) out.push_back({SB_HORZ, code});
    return out;
  }
  switch (key) {
    case VK_UP:
      if (vertical) out.push_back({SB_VERT, SB_LINEUP});
      break;
    case VK_DOWN:
      if (vertical) out.push_back({SB_VERT, SB_LINEDOWN});
      break;
    case VK_LEFT:
      if (horizontal) out.push_back({SB_HORZ, SB_LINELEFT});
      break;
    case VK_RIGHT:
      if (horizontal) out.push_back({SB_HORZ, SB_LINERIGHT});
      break;
    case VK_PRIOR:
      if (either >= 0) out.push_back({either, SB_PAGEUP});
      break;
    case VK_NEXT:
      if (either >= 0) out.push_back({either, SB_PAGEDOWN});
      break;
    case VK_HOME:
      if (either >= 0) out.push_back({either, SB_TOP});
      break;
    case VK_END:
      if (either >= 0) out.push_back({either, SB_BOTTOM});
      break;
    default:
      break;
  }
  return out;
}

bool ScrollByKey(HWND hwnd, UINT vk) {
  if (!IsWindow(hwnd)) return false;
  const std::vector<ScrollKeyRequest> requests =
      ScrollKeyRequests(vk, Held(VK_CONTROL), Held(VK_SHIFT), Held(VK_MENU), ScrollBarScrolls(hwnd, SB_VERT),
                        ScrollBarScrolls(hwnd, SB_HORZ));
  for (const ScrollKeyRequest& r : requests) {
    // Handling the previous request may have destroyed the window.
    if (!IsWindow(hwnd)) break;
    const UINT message = r.bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    SendMessage(hwnd, message, r.code, 0);
    if (IsWindow(hwnd)) SendMessage(hwnd, message, SB_ENDSCROLL, 0);
  }
  // True even if the window went away before all were sent.
  return !requests.empty();
}
