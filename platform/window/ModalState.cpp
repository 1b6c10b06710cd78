#include "platform/window/ModalState.h"

#include <algorithm>

#include "platform/base/HeldLocks.h"
#include "platform/base/MessageBox.h"
#include "platform/base/Sync.h"
#include "platform/window/WindowHost.h"

namespace {

thread_local const CModalState* t_innermost = nullptr;

// Whether hwnd is the window or one of the pop-ups it owns (its lists, menus, tips).
bool OwnedBy(HWND hwnd, HWND window) {
  for (HWND h = hwnd; h; h = GetWindow(h, GW_OWNER))
    if (h == window) return true;
  return false;
}

}  // namespace

HWND ResolveModalOwner(HWND hint) {
  HWND root = hint && IsWindow(hint) ? GetAncestor(hint, GA_ROOT) : nullptr;
  if (!root) {
    HWND active = GetActiveWindow();
    root = active && IsWindow(active) ? GetAncestor(active, GA_ROOT) : nullptr;
  }
  return root;
}

HWND GetModalWindow() { return t_innermost ? t_innermost->Window() : nullptr; }

CModalState::CModalState(HWND window, HWND owner, const char* what)
    : m_window(window), m_owner(ResolveModalOwner(owner)), m_outer(t_innermost) {
  CheckModalThread(what);
  CheckNoLockHeldForModal(what);
  t_innermost = this;
  // A loop whose window is the host's own (a message box, a file dialog)
  // takes the activation from the program's window as a modal window of the
  // window core does, so that the window hears it leave while its keyboard
  // is where the user left it, and gets both back when the loop ends.
  if (!window && GetActiveWindow()) SetActiveWindow(nullptr);
  std::vector<HWND> tops;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND h, LPARAM list) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&tops));
  for (HWND h : tops) {
    if (!IsWindow(h) || !IsWindowEnabled(h) || (window && OwnedBy(h, window))) continue;
    EnableWindow(h, FALSE);
    m_disabled.push_back(h);
  }
}

CModalState::~CModalState() {
  for (auto it = m_disabled.rbegin(); it != m_disabled.rend(); ++it)
    if (IsWindow(*it) && !IsWindowEnabled(*it)) EnableWindow(*it, TRUE);
  t_innermost = m_outer;
  if (m_owner && IsWindow(m_owner) && IsWindowVisible(m_owner) && IsWindowEnabled(m_owner)) {
    SetActiveWindow(m_owner);
    // The desktop hands the keyboard on only when the modal window goes,
    // and a key typed in between would reach no window: it moves now.
    if (IWindowHost* host = GetWindowHost(); host && GetActiveWindow() == m_owner) host->GiveKeyboardBack(m_owner);
  }
}

void CModalState::Activate() const {
  if (m_window && IsWindow(m_window) && IsWindowVisible(m_window) && GetActiveWindow() != m_window)
    SetActiveWindow(m_window);
}

bool IsModalLoopRunning() { return t_innermost != nullptr; }
