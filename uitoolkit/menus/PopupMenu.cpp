#include "uitoolkit/menus/PopupMenu.h"

#include "platform/framework/WinApp.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/ToolkitMessages.h"
#include "uitoolkit/menus/MenuState.h"
#include "uitoolkit/menus/MenuWndHook.h"

namespace {

bool IsUserInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK);
}

}  // namespace

CKTPopupMenu::CKTPopupMenu() {
  ktPopupMenuActive = TRUE;
}

CKTPopupMenu::~CKTPopupMenu() {
  m_subMenus.clear();
  ktPopupMenuActive = FALSE;
  if (m_bOwnsMenu && m_hMenu && IsMenu(m_hMenu)) DestroyMenu(m_hMenu);
}

BOOL CKTPopupMenu::LoadMenu(UINT resourceId) {
  HMENU menu = ::LoadMenu(ktAfxData->m_hResModule, MAKEINTRESOURCE(resourceId));
  if (!menu) menu = ::LoadMenu(nullptr, MAKEINTRESOURCE(resourceId));
  return menu ? Attach(menu) : FALSE;
}

BOOL CKTPopupMenu::CreatePopupMenu() {
  return Attach(::CreatePopupMenu());
}

BOOL CKTPopupMenu::Attach(HMENU menu) {
  if (!menu || m_hMenu) return FALSE;
  m_hMenu = menu;
  m_bOwnsMenu = TRUE;
  return TRUE;
}

HMENU CKTPopupMenu::Detach() {
  HMENU menu = m_hMenu;
  m_hMenu = nullptr;
  return menu;
}

CKTPopupMenu* CKTPopupMenu::GetSubMenu(int pos) {
  HMENU sub = ::GetSubMenu(m_hMenu, pos);
  if (!sub) return nullptr;
  for (auto& existing : m_subMenus)
    if (existing->m_hMenu == sub) return existing.get();
  auto child = std::make_unique<CKTPopupMenu>();
  child->m_hMenu = sub;
  child->m_bOwnsMenu = FALSE;  // it goes with this menu
  m_subMenus.push_back(std::move(child));
  ktPopupMenuActive = TRUE;
  return m_subMenus.back().get();
}

UINT CKTPopupMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect, BOOL notify) {
  (void)rect;
  return TrackPopupMenuEx(flags, x, y, owner, nullptr, notify);
}

UINT CKTPopupMenu::TrackPopupMenuEx(UINT flags, int x, int y, CWnd* owner, TPMPARAMS* params, BOOL notify) {
  return TrackPopupMenuEx(flags, x, y, owner ? owner->GetSafeHwnd() : nullptr, params, notify);
}

UINT CKTPopupMenu::TrackPopupMenuEx(UINT flags, int x, int y, HWND owner, TPMPARAMS* params, BOOL notify) {
  for (;;) {
    const UINT side = ktMenuAttachSide;
    // No other popup menu stays open.
    for (CKTMenuWndHook* hook : KTMenuWndHooks().m_hooks)
      PostMessage(hook->GetHookedWindow(), WM_CLOSE, 0, 0);
    // Let what is waiting run first (a bounded number of turns: a message that
    // keeps coming back must not hold the menu up).
    MSG msg;
    CWinApp* app = AfxGetApp();
    for (int turn = 0; turn < 1000 && PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE); ++turn) {
      if (msg.message == WM_QUIT) break;
      // The user's input from here on is the menu's: the release of the
      // button whose press opens it must not reach the window as a click of
      // its own (a right button's release would ask for a second menu).
      if (IsUserInput(msg.message)) break;
      if (app) {
        if (!app->PumpMessage()) break;
      } else if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
    const auto id =
        static_cast<UINT>(::TrackPopupMenuEx(m_hMenu, flags | TPM_RETURNCMD, x, y, owner, params));
    if (id == ID_KT_MENU_EXPAND) {
      // The expand item: the same popup again, in full.
      ktMenuAttachSide = side;
      SendMessage(owner, WM_COMMAND, ID_KT_MENU_EXPAND, 0);
      continue;
    }
    if (notify && id != 0 && IsWindow(owner)) PostMessage(owner, WM_COMMAND, id, 0);
    return id;
  }
}
