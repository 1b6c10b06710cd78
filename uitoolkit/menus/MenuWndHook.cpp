/*
 * Watches the thread for popup menu windows being created and destroyed, and ties a CKTMenuWndHook
 * object to each one for its lifetime. The CBT hook creates the object, hooks the window and lists
 * it; on destruction it finds the object by window and deletes it. In between, the object's
 * WindowProc thins the frame in the flat look, handles clicks on the expand item and manages a
 * shadow. While such objects exist the system's menu animation is off, and its earlier setting
 * returns with the last of them.
 */
#include "uitoolkit/menus/MenuWndHook.h"

#include <algorithm>
#include <cstring>

#include "platform/base/Sync.h"
#include "platform/framework/DC.h"
#include "platform/gdi/SystemTables.h"
#include "uitoolkit/core/DropShadow.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/MemDC.h"
#include "uitoolkit/core/MenuItemInfo.h"
#include "uitoolkit/menus/CoolMenu.h"
#include "uitoolkit/menus/MenuState.h"

// The menu a new hook object takes as its own when it is constructed. If this is null, the object
// is left in ktWaitingMenuHook with no menu yet.
HMENU ktPendingMenu = nullptr;
CKTMenuWndHook* ktWaitingMenuHook = nullptr;

namespace {

// Live hook objects. The first one saves and changes the system-wide settings and the last one
// puts them back, so nested popups don't save values that were already changed.
int g_liveHooks = 0;
BOOL g_savedAnimation = FALSE;
BOOL g_savedDropShadow = FALSE;
BOOL g_winXPOrLater = FALSE;
HHOOK g_cbtHook = nullptr;
// Depth of CoolMenuCbtHook calls. Windows created or destroyed by work done inside the hook
// re-enter it, and those calls are merely passed on.
int g_cbtDepth = 0;

BOOL IsXPOrLater() {
  OSVERSIONINFO v{};
  v.dwOSVersionInfoSize = sizeof v;
  if (!GetVersionEx(&v)) return FALSE;
  // Windows 2000 reports 5.0 and is refused; 5.1 and 6.0 pass. A failed version query counts as an
  // older system.
  return v.dwPlatformId == VER_PLATFORM_WIN32_NT &&
         (v.dwMajorVersion > 5 || (v.dwMajorVersion == 5 && v.dwMinorVersion > 0));
}

// At exit the thread's hooks go with its message queue, which may already be
// gone: the handle is only forgotten, never handed back to the queue.
struct CbtHookOwner {
  ~CbtHookOwner() { g_cbtHook = nullptr; }
};

}  // namespace

CKTMenuWndHookList& KTMenuWndHooks() {
  static CKTMenuWndHookList list;
  return list;
}

BOOL IsMenuWindow(HWND hwnd) {
  char name[128] = {};
  if (!hwnd || GetClassName(hwnd, name, static_cast<int>(sizeof name)) <= 0) return FALSE;
  return std::memcmp(name, MENU_POPUP_CLASS, 7) == 0 ? TRUE : FALSE;
}

LRESULT CoolMenuCbtHook(int code, WPARAM wParam, LPARAM lParam) {
  ++g_cbtDepth;
  LRESULT result = 0;
  HWND hwnd = reinterpret_cast<HWND>(wParam);
  const bool outermost = g_cbtDepth == 1;
  // The others hear of a destruction after the hook let go of the window.
  if (!(outermost && code == HCBT_DESTROYWND)) result = CallNextHookEx(g_cbtHook, code, wParam, lParam);
  if (outermost && code == HCBT_CREATEWND && IsMenuWindow(hwnd)) {
    auto* hook = new CKTMenuWndHook;
    hook->HookWindow(hwnd);
    KTMenuWndHooks().m_hooks.push_back(hook);
    // A null pending menu means the new object doesn't know its menu, so it is left where it can
    // be found and given one.
    ktWaitingMenuHook = ktPendingMenu ? nullptr : hook;
  } else if (outermost && code == HCBT_DESTROYWND) {
    auto& hooks = KTMenuWndHooks().m_hooks;
    if (!hooks.empty() && IsMenuWindow(hwnd)) {
      auto it = std::find_if(hooks.begin(), hooks.end(),
                             [&](CKTMenuWndHook* h) { return h->GetHookedWindow() == hwnd; });
      if (it != hooks.end()) {
        CKTMenuWndHook* hook = *it;
        // Taken off the list before deletion, so nothing that runs during the destructor can find
        // a half-destroyed object there.
        hooks.erase(it);
        if (ktWaitingMenuHook == hook) ktWaitingMenuHook = nullptr;
        delete hook;
      }
    }
    result = CallNextHookEx(g_cbtHook, code, wParam, lParam);
  }
  --g_cbtDepth;
  return result;
}

void InstallMenuWindowHooks() {
  static CbtHookOwner owner;
  // Builds the list before the hook can first run.
  KTMenuWndHooks();
  if (!g_cbtHook) g_cbtHook = SetWindowsHookEx(WH_CBT, &CoolMenuCbtHook, nullptr, GetCurrentThreadId());
}

void RemoveMenuWindowHooks() {
  if (g_cbtHook) UnhookWindowsHookEx(g_cbtHook);
  g_cbtHook = nullptr;
}

int MenuWindowHookCount() {
  return g_liveHooks;
}

CKTMenuWndHook::CKTMenuWndHook() {
  m_pScreenDC = new CWindowDC(nullptr);
  if (g_liveHooks == 0) {
    // The current values must be read before they are overwritten. From XP on the system draws the
    // menu shadow and is told to follow the toolkit's setting; on older systems this class
    // supplies the shadow itself.
    SystemParametersInfo(SPI_GETMENUANIMATION, 0, &g_savedAnimation, 0);
    SystemParametersInfo(SPI_SETMENUANIMATION, 0, nullptr, 0);
    g_winXPOrLater = IsXPOrLater();
    SystemParametersInfo(SPI_GETDROPSHADOW, 0, &g_savedDropShadow, 0);
    if (g_winXPOrLater)
      SystemParametersInfo(SPI_SETDROPSHADOW, 0,
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(ktAfxData->m_bMenuShadows)),
                           0);
  }
  ++g_liveHooks;
  m_hMenu = ktPendingMenu;
}

CKTMenuWndHook::~CKTMenuWndHook() {
  if (--g_liveHooks == 0) {
    SystemParametersInfo(SPI_SETDROPSHADOW, 0,
                         reinterpret_cast<void*>(static_cast<std::uintptr_t>(g_savedDropShadow)), 0);
    SystemParametersInfo(SPI_SETMENUANIMATION, 0,
                         reinterpret_cast<void*>(static_cast<std::uintptr_t>(g_savedAnimation)), 0);
  }
  // The saved background was made over the screen DC, so it has to go before that DC is deleted.
  DropBackground();
  if (m_pShadow) {
    m_pShadow->HideShadow();
    delete m_pShadow;
    m_pShadow = nullptr;
  }
  delete m_pScreenDC;
  m_pScreenDC = nullptr;
  if (ktWaitingMenuHook == this) ktWaitingMenuHook = nullptr;
  HookWindow(static_cast<HWND>(nullptr));
}

LRESULT CKTMenuWndHook::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A click on a highlighted expand item expands the menu instead of choosing it.
  if ((message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
       (message >= MN_FIRSTMOUSE_PRIVATE && message <= MN_LASTMOUSE_PRIVATE)) &&
      ktExpandSelected && !KTIsWin95OrNT4() && m_pCoolMenu) {
    const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    RECT client;
    GetClientRect(m_hWnd, &client);
    if (PtInRect(&client, p)) {
      // The command goes to the window of the cool menu, which does the expanding. The click is
      // then turned into WM_NULL, so the menu's own procedure doesn't choose the item and close.
      SendMessage(m_pCoolMenu->GetHookedWindow(), WM_COMMAND, ID_KT_MENU_EXPAND, 0);
      message = WM_NULL;
    }
  }
  const HWND hwnd = m_hWnd;
  const LRESULT result = CKTWndHook::WindowProc(message, wParam, lParam);
  if (!m_hMenu || !IsWindow(hwnd)) return result;
  switch (message) {
    case WM_PAINT:
    case WM_NCPAINT:
    case MN_SETHMENU_PRIVATE:
      // Posted rather than called, so the shadow is updated after the current message has been
      // dealt with.
      if (ktAfxData->m_bMenuShadows && m_pBackground) PostMessage(hwnd, WM_KTMENU_UPDATESHADOW, 0, 0);
      break;
    case WM_WINDOWPOSCHANGED: {
      if (ktAfxData->m_bFlatLook) {
        const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
        const DWORD exStyle = static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE));
        const DWORD newStyle = style & ~(WS_CAPTION | WS_THICKFRAME);
        const DWORD newEx = exStyle & ~(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_STATICEDGE);
        // SetWindowPos below brings another WM_WINDOWPOSCHANGED to this window. That second round
        // finds the styles already stripped and stops here, which ends the recursion.
        // SWP_FRAMECHANGED is what makes the new styles take effect.
        if (newStyle != style || newEx != exStyle) {
          SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(newStyle));
          SetWindowLong(hwnd, GWL_EXSTYLE, static_cast<LONG>(newEx));
          SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                       SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
      }
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      // A change of neither place nor size needs no capture. Fields flagged as unchanged in
      // WINDOWPOS aren't valid, so they come from the window: a 120 by 200 menu moved to (100,50)
      // gives (100,50)-(220,250).
      if (pos && WantsOwnShadow() && (pos->flags & (SWP_NOSIZE | SWP_NOMOVE)) != (SWP_NOSIZE | SWP_NOMOVE)) {
        RECT wr;
        GetWindowRect(hwnd, &wr);
        CRect r;
        r.left = (pos->flags & SWP_NOMOVE) ? wr.left : pos->x;
        r.top = (pos->flags & SWP_NOMOVE) ? wr.top : pos->y;
        r.right = r.left + ((pos->flags & SWP_NOSIZE) ? wr.right - wr.left : pos->cx);
        r.bottom = r.top + ((pos->flags & SWP_NOSIZE) ? wr.bottom - wr.top : pos->cy);
        CaptureBackground(&r);
      }
      break;
    }
    case WM_THEMECHANGED_PRIVATE:
      if (ktAfxData->m_bFlatLook && ktAfxData->m_bWinXP) PostMessage(hwnd, WM_KTMENU_REFRESHITEMS, 0, 0);
      break;
    case WM_KTMENU_REFRESHITEMS:
      RefreshItems();
      break;
    case WM_KTMENU_UPDATESHADOW:
      if (!m_bShadowSuppressed) ShowShadow();
      break;
    default:
      break;
  }
  return result;
}

// An existing background means the capture has been made, so it happens once per menu. A menu with
// a cool menu qualifies only during its popup loop; one without qualifies outright.
BOOL CKTMenuWndHook::WantsOwnShadow() {
  if (m_pBackground || !ktAfxData->m_bMenuShadows || g_winXPOrLater) return FALSE;
  return !m_pCoolMenu || m_pCoolMenu->m_bPopupLoop;
}

void CKTMenuWndHook::CaptureBackground(const CRect* rect) {
  if (m_pBackground || !m_pScreenDC || !m_hWnd) return;
  CRect area;
  if (rect) {
    area = *rect;
  } else {
    RECT wr;
    GetWindowRect(m_hWnd, &wr);
    area = CRect(wr);
  }
  // Four more pixels at the right and bottom take in the strip beside and below the menu, so the
  // rectangle above is saved up to (224,254).
  area.right += 4;
  area.bottom += 4;
  if (area.IsRectEmpty()) return;
  m_pBackground = new CKTMemDC(m_pScreenDC, area);
  if (!m_pBackground->IsValid()) {
    m_pBackground->KeepOffTarget();
    delete m_pBackground;
    m_pBackground = nullptr;
    return;
  }
  BitBlt(m_pBackground->m_hDC, 0, 0, area.Width(), area.Height(), m_pScreenDC->m_hDC, area.left, area.top,
         SRCCOPY);
}

void CKTMenuWndHook::DropBackground() {
  delete m_pBackground;
  m_pBackground = nullptr;
}

void CKTMenuWndHook::ShowShadow() {
  if (!ktAfxData->m_bMenuShadows || g_winXPOrLater) return;
  if (m_pCoolMenu && !m_pCoolMenu->m_bPopupLoop) return;
  // RemoveShadow leaves this flag set. The next direct call uses it up without showing anything
  // and the one after shows the shadow again; the posted update message skips the call while the
  // flag is set.
  if (m_bShadowSuppressed) {
    m_bShadowSuppressed = FALSE;
    return;
  }
  if (m_pShadow)
    m_pShadow->ShowShadow();
  else if (m_hWnd)
    m_pShadow = AttachDropShadow(m_hWnd, TRUE, FALSE);
}

void CKTMenuWndHook::RemoveShadow() {
  if (m_pShadow) {
    m_pShadow->HideShadow();
    delete m_pShadow;
    m_pShadow = nullptr;
  }
  m_bShadowSuppressed = TRUE;
}

// Reads each item's state, id, submenu and type and writes them back unchanged, making the system
// take the items in anew. Items that can't be read are skipped.
void CKTMenuWndHook::RefreshItems() {
  if (!IsMenu(m_hMenu)) return;
  const int count = GetMenuItemCount(m_hMenu);
  for (int i = 0; i < count; ++i) {
    char text[256] = {};
    CKTMenuItemInfo info;
    info.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_TYPE;
    info.dwTypeData = text;
    info.cch = sizeof text;
    if (!GetMenuItemInfo(m_hMenu, static_cast<UINT>(i), TRUE, &info)) continue;
    // On input cch was the buffer size; for writing back it becomes the length of the text.
    info.cch = static_cast<UINT>(std::strlen(text));
    SetMenuItemInfo(m_hMenu, static_cast<UINT>(i), TRUE, &info);
  }
}
