/*
 * Ties window handles to CWnd objects and carries window messages to them. Two process-wide maps
 * behind one lock hold the link: permanent entries for objects that own or subclass a window,
 * temporary ones for wrappers made on demand. CreateEx installs a hook so the object is attached
 * before the window's first messages; from then on AfxWndProc looks it up and AfxCallWndProc runs
 * WindowProc, OnWndMsg and, failing those, the former window procedure. WM_NCDESTROY ends the
 * link. The state of creation, of messages in progress and of the tooltip is kept per thread.
 */
#include "platform/framework/Wnd.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/MessageBox.h"
#include "platform/base/Sync.h"
#include "platform/controls/Controls.h"
#include "platform/framework/FrameWnd.h"
#include "platform/gdi/SystemTables.h"
#include "platform/resources/Resources.h"

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

namespace {

// Guards both maps. It is not recursive, so no code holding it may call Attach, Detach or a
// lookup, nor destroy a CWnd that still has a handle.
std::mutex g_mapLock;
// Objects stored here are not owned by the map. A handle has at most one object, which Attach
// enforces by refusing a second.
std::map<HWND, CWnd*> g_permanent;
// Wrappers owned by the map, made by FromHandle. They last until DeleteTempMap runs or a real
// object attaches to the same handle.
std::map<HWND, std::unique_ptr<CWnd>> g_temporary;

// The object whose window is being created on this thread, taken by the CBT hook.
thread_local CWnd* t_creating = nullptr;
// Hook of the creation under way; null once it has fired, which tells CreateEx there is nothing
// left to unhook.
thread_local HHOOK t_createHook = nullptr;
// The messages being handled on this thread, innermost last.
thread_local std::vector<MSG> t_current;
// The last message whose handling finished. GetCurrentMessage falls back to it when no message is
// in progress.
thread_local MSG t_lastMessage;
// The object CreateEx is making, and whether its window was destroyed meanwhile.
thread_local CWnd* t_inCreate = nullptr;
thread_local bool t_inCreateDestroyed = false;
// The thread's tooltip control and the tool it shows now.
thread_local HWND t_tip = nullptr;
// The window that supplied the current tool. It is compared along with the hit value, because two
// windows can return the same hit number for different tools.
thread_local HWND t_toolHwnd = nullptr;
thread_local INT_PTR t_toolHit = -1;
// Copy of the tool as it was added, kept so that the later TTM_DELTOOL names the same tool.
thread_local TOOLINFO t_tool;

// Runs when the new window's handle exists but it has not yet received WM_NCCREATE or WM_CREATE,
// so putting AfxWndProc in place here lets the object see both. Other hook codes, and calls with
// no object waiting, just pass down the chain.
LRESULT CALLBACK_CreateHook(int code, WPARAM wParam, LPARAM lParam) {
  HHOOK self = t_createHook;
  if (code != HCBT_CREATEWND || !t_creating) return CallNextHookEx(self, code, wParam, lParam);
  CWnd* wnd = t_creating;
  // Cleared before any call out, so a window made from within PreSubclassWindow is not taken for
  // this object's window.
  t_creating = nullptr;
  HWND hwnd = reinterpret_cast<HWND>(wParam);
  wnd->Attach(hwnd);
  wnd->PreSubclassWindow();
  auto old = reinterpret_cast<WNDPROC>(SetWindowLong(hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
  // The former procedure becomes the fallback of DefWindowProc. AfxWndProc must not be stored
  // there: an unhandled message would call back into itself without end.
  if (old != &AfxWndProc) wnd->m_pfnSuper = old;
  // One window per hook: windows the new one creates while it is being made get their own.
  LRESULT r = CallNextHookEx(self, code, wParam, lParam);
  t_createHook = nullptr;
  UnhookWindowsHookEx(self);
  return r;
}

}  // namespace

// Registers the default class on the first call; the static keeps its name for later ones. The +1
// is how a system colour index is passed as a background brush, which keeps index 0 distinct from
// no brush.
LPCSTR AfxWndClassName() {
  static LPCSTR name = AfxRegisterWndClass(CS_DBLCLKS, nullptr, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  return name;
}

// Destroying the window sends WM_NCDESTROY through AfxCallWndProc, which normally detaches the
// object already; the last line covers a handle that is still set, such as one whose window was
// gone beforehand. Derived parts have been destroyed by now, so virtual calls made during this
// reach CWnd's versions, not the overrides.
CWnd::~CWnd() {
  if (m_hWnd && IsWindow(m_hWnd)) {
    // An object that dies before its window takes the window with it.
    HWND hwnd = m_hWnd;
    ::DestroyWindow(hwnd);
  }
  if (m_hWnd) Detach();
}

// Yields null for a window that no object owns, and makes no wrapper. Message routing uses this
// one, so wrappers never receive messages through it.
CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  std::lock_guard<std::mutex> g(g_mapLock);
  auto it = g_permanent.find(hwnd);
  return it == g_permanent.end() ? nullptr : it->second;
}

// A permanent object wins over a wrapper. Don't store the result: a wrapper is deleted by
// DeleteTempMap, or as soon as an object attaches to that handle.
CWnd* CWnd::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  std::lock_guard<std::mutex> g(g_mapLock);
  auto it = g_permanent.find(hwnd);
  if (it != g_permanent.end()) return it->second;
  auto& temp = g_temporary[hwnd];
  if (!temp) {
    temp = std::make_unique<CWnd>();
    temp->m_hWnd = hwnd;
  }
  return temp.get();
}

// The wrappers are swapped out under the lock and destroyed after it is released, so their
// destructors run without holding it.
void CWnd::DeleteTempMap() {
  std::map<HWND, std::unique_ptr<CWnd>> old;
  {
    std::lock_guard<std::mutex> g(g_mapLock);
    old.swap(g_temporary);
  }
  for (auto& [h, w] : old) w->m_hWnd = nullptr;  // temporary objects never destroy their window
}

// Refuses a null handle, an object that already has a window, and a handle that already has an
// object. The checks come before any change, so a refusal leaves both maps as they were.
BOOL CWnd::Attach(HWND hwnd) {
  if (!hwnd || m_hWnd) return FALSE;
  std::lock_guard<std::mutex> g(g_mapLock);
  if (g_permanent.count(hwnd)) return FALSE;
  g_permanent[hwnd] = this;
  m_hWnd = hwnd;
  auto it = g_temporary.find(hwnd);
  if (it != g_temporary.end()) {
    // Clearing the handle first matters: with it set, the wrapper's destructor would destroy the
    // live window and then try to take the lock already held here.
    it->second->m_hWnd = nullptr;
    g_temporary.erase(it);
  }
  return TRUE;
}

// Breaks the link but leaves the window alive, and returns its handle to the caller. The entry is
// erased only if it points to this object, so another object's entry survives. With no window it
// returns null.
HWND CWnd::Detach() {
  HWND hwnd = m_hWnd;
  if (hwnd) {
    std::lock_guard<std::mutex> g(g_mapLock);
    auto it = g_permanent.find(hwnd);
    if (it != g_permanent.end() && it->second == this) g_permanent.erase(it);
  }
  m_hWnd = nullptr;
  return hwnd;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) cs.lpszClass = AfxWndClassName();
  return TRUE;
}

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  void* context) {
  return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, context);
}

// Turns edges into position and size: left 10, right 110 gives x 10 and width 100. The id travels
// in the menu parameter, which for a child window holds the control id.
BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param) {
  return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param);
}

// PreCreateWindow may change any field of cs or refuse the creation. The outer values of the
// thread state are saved and put back, because a window can be created while another is still
// being made, for instance a child during its parent's WM_CREATE. On FALSE the object may already
// have deleted itself; LastCreateDestroyedObject tells.
BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menuOrId, LPVOID param) {
  if (m_hWnd) return FALSE;
  CREATESTRUCT cs;
  cs.dwExStyle = exStyle;
  cs.lpszClass = className;
  cs.lpszName = windowName;
  cs.style = static_cast<LONG>(style);
  cs.x = x;
  cs.y = y;
  cs.cx = width;
  cs.cy = height;
  cs.hwndParent = parent;
  cs.hMenu = menuOrId;
  cs.lpCreateParams = param;
  t_inCreateDestroyed = false;
  if (!PreCreateWindow(cs)) {
    // Set before PostNcDestroy, since an override of that may delete the object; nothing here
    // touches a member afterwards.
    t_inCreateDestroyed = true;
    PostNcDestroy();
    return FALSE;
  }
  CWnd* outer = t_creating;
  HHOOK outerHook = t_createHook;
  t_creating = this;
  CWnd* outerCreate = t_inCreate;
  t_inCreate = this;
  t_createHook = SetWindowsHookEx(WH_CBT, &CALLBACK_CreateHook, nullptr, GetCurrentThreadId());
  HWND hwnd = CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                             cs.cx, cs.cy, cs.hwndParent, cs.hMenu, nullptr, cs.lpCreateParams);
  // Still set only if the hook never fired, as when the window was refused before it existed.
  // Otherwise the hook has removed itself.
  if (t_createHook) UnhookWindowsHookEx(t_createHook);
  t_creating = outer;
  t_createHook = outerHook;
  t_inCreate = outerCreate;
  if (!hwnd) {
    // A window that failed during creation was cleaned up at WM_NCDESTROY (and
    // the object may have deleted itself); one refused before it existed was never attached.
    if (t_inCreateDestroyed) return FALSE;
    if (m_hWnd) Detach();
    return FALSE;
  }
  t_inCreateDestroyed = false;
  return TRUE;
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  return ::DestroyWindow(m_hWnd);
}

// Takes over a window that exists already. Attaching comes first so that AfxWndProc finds the
// object from the first message it gets; a failed Attach leaves the window's procedure alone.
BOOL CWnd::SubclassWindow(HWND hwnd) {
  if (!Attach(hwnd)) return FALSE;
  PreSubclassWindow();
  auto old = reinterpret_cast<WNDPROC>(SetWindowLong(hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
  if (old != &AfxWndProc) m_pfnSuper = old;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  HWND child = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
  return child ? SubclassWindow(child) : FALSE;
}

// Puts the former procedure back and gives up the handle without destroying the window. Returns
// null if there was no window.
HWND CWnd::UnsubclassWindow() {
  if (!m_hWnd) return nullptr;
  if (m_pfnSuper) SetWindowLong(m_hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  return Detach();
}

// Records the message for the time of the call, so Default and ReflectLastMsg can find it; nested
// messages stack up. At WM_NCDESTROY it restores the former procedure, detaches, and calls
// PostNcDestroy last, because that may delete the object.
LRESULT AfxCallWndProc(CWnd* wnd, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m;
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  t_current.push_back(m);
  LRESULT result = wnd->WindowProc(message, wParam, lParam);
  t_current.pop_back();
  t_lastMessage = m;
  if (message == WM_NCDESTROY && wnd->m_hWnd == hwnd) {
    WNDPROC super = wnd->m_pfnSuper;
    wnd->m_pfnSuper = nullptr;
    if (super && IsWindow(hwnd)) SetWindowLong(hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(super));
    wnd->Detach();
    // Must be noted before PostNcDestroy: CreateEx may not read the object after that, only this
    // thread's flag.
    if (wnd == t_inCreate) t_inCreateDestroyed = true;
    wnd->PostNcDestroy();
  }
  return result;
}

LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
  if (!wnd) return ::DefWindowProc(hwnd, message, wParam, lParam);
  return AfxCallWndProc(wnd, hwnd, message, wParam, lParam);
}

// Meant to be asked straight after a failed creation on the same thread, since the next CreateEx
// resets it. True means PostNcDestroy has run, so the caller must not assume the object still
// exists.
bool CWnd::LastCreateDestroyedObject() { return t_inCreateDestroyed; }

// Makes a message current without sending it, so code that handles it by a direct call still gets
// the right values from Default and ReflectLastMsg. The destructor also restores the last message,
// which nested calls may have replaced.
CCurrentMessageScope::CCurrentMessageScope(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    : m_savedLast(t_lastMessage) {
  MSG m = *CWnd::GetCurrentMessage();  // time and point stay as they were
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  t_current.push_back(m);
}

CCurrentMessageScope::~CCurrentMessageScope() {
  t_current.pop_back();
  t_lastMessage = m_savedLast;
}

// Points into the thread's stack of messages, so the pointer may go stale when another message is
// handled. Copy the values before calling out.
const MSG* CWnd::GetCurrentMessage() { return t_current.empty() ? &t_lastMessage : &t_current.back(); }

// Passes on the message as it arrived, with its original parameters, not values a handler has
// changed since.
LRESULT CWnd::Default() {
  const MSG* m = GetCurrentMessage();
  return DefWindowProc(m->message, m->wParam, m->lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper) return CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

namespace {

// Messages a parent receives on behalf of a child control. WM_COMMAND and WM_NOTIFY are absent
// because OnCommand and OnNotify reflect them on their own. A scroll message with lParam 0 comes
// from the window's own scroll bar, so there is no control to hand it to.
bool IsReflectable(UINT message, LPARAM lParam) {
  switch (message) {
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return true;
    case WM_HSCROLL:
    case WM_VSCROLL:
      return lParam != 0;
    default:
      return false;
  }
}

// Finds the control a message is about. Menu items have no window and give null; WM_MEASUREITEM
// carries just a control id, so the child is looked up; colour and scroll messages hold the handle
// in lParam.
HWND ReflectTarget(UINT message, WPARAM wParam, LPARAM lParam, HWND parent) {
  switch (message) {
    case WM_DRAWITEM:
      return reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->CtlType == ODT_MENU
                 ? nullptr
                 : reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem;
    case WM_MEASUREITEM:
      return reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->CtlType == ODT_MENU
                 ? nullptr
                 : ::GetDlgItem(parent, static_cast<int>(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->CtlID));
    case WM_DELETEITEM:
      return reinterpret_cast<DELETEITEMSTRUCT*>(lParam)->hwndItem;
    case WM_COMPAREITEM:
      return reinterpret_cast<COMPAREITEMSTRUCT*>(lParam)->hwndItem;
    default:
      (void)wParam;
      return reinterpret_cast<HWND>(lParam);
  }
}

}  // namespace

// For ordinary messages this window's own handlers go first and the child is offered the message
// only if they decline; for WM_COMMAND and WM_NOTIFY the control comes first. FALSE makes
// WindowProc call DefWindowProc.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND) {
    if (OnCommand(wParam, lParam)) {
      *result = 0;
      return TRUE;
    }
    return FALSE;
  }
  if (message == WM_NOTIFY) {
    LRESULT r = 0;
    if (OnNotify(wParam, lParam, &r)) {
      *result = r;
      return TRUE;
    }
    return FALSE;
  }
  if (DispatchWindowMessage(message, wParam, lParam, result)) return TRUE;
  if (IsReflectable(message, lParam)) {
    HWND child = ReflectTarget(message, wParam, lParam, m_hWnd);
    if (child && child != m_hWnd) {
      CWnd* c = FromHandlePermanent(child);
      if (c && c->OnChildNotify(message, wParam, lParam, result)) return TRUE;
    }
  }
  return FALSE;
}

// Offers the current message to the control's own object, so it is of use only while the parent is
// handling that message. FALSE if the control has no permanent object.
BOOL CWnd::ReflectLastMsg(HWND child, LRESULT* result) {
  CWnd* c = FromHandlePermanent(child);
  if (!c) return FALSE;
  const MSG* m = GetCurrentMessage();
  return c->OnChildNotify(m->message, m->wParam, m->lParam, result);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  return ReflectChildNotify(message, wParam, lParam, result);
}

// Searches the control's message maps from the most derived class to the base for the message
// number shifted by WM_REFLECT_BASE. The shift keeps a message about the control apart from the
// same message sent to it. A handler that returns FALSE lets the search go on.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  UINT code = 0;
  void* extra = nullptr;
  LRESULT local = 0;
  if (!result) result = &local;
  AFX_NOTIFY notify{result, nullptr};
  if (message == WM_COMMAND) {
    code = HIWORD(wParam);
  } else if (message == WM_NOTIFY) {
    notify.pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    code = notify.pNMHDR->code;
    extra = &notify;
  }
  const UINT reflected = WM_REFLECT_BASE + message;
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
      if (e->nMessage != reflected) continue;
      if ((message == WM_COMMAND || message == WM_NOTIFY) && e->nCode != code) continue;
      LRESULT r = 0;
      if (e->pfn(this, wParam, lParam, 0, extra, &r)) {
        // A WM_NOTIFY handler writes its result through the AFX_NOTIFY structure, so copying r
        // here would overwrite it.
        if (message != WM_NOTIFY) *result = r;
        return TRUE;
      }
    }
  }
  return FALSE;
}

// A nonzero lParam means a control sent it, and the control's object gets the first chance.
// Otherwise it is a menu or accelerator command, which is checked against its update handler
// before it is routed.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  HWND control = reinterpret_cast<HWND>(lParam);
  int code = HIWORD(wParam);
  if (control) {
    if (ReflectLastMsg(control)) return TRUE;
  } else {
    if (code == 1) code = CN_COMMAND;  // accelerators
    // A menu or accelerator command runs only while its update handler leaves it enabled.
    class CTestCmdUI : public CCmdUI {
     public:
      void Enable(BOOL on) override {
        m_enabled = on;
        m_bEnableChanged = TRUE;
      }
      void SetCheck(int) override {}
      void SetText(const char*) override {}
      // Starts enabled, so a command without an update handler still runs.
      BOOL m_enabled = TRUE;
    } state;
    state.m_nID = id;
    OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
    // TRUE swallows a disabled command: it counts as handled and does not go on to DefWindowProc.
    if (!state.m_enabled) return TRUE;
  }
  return OnCmdMsg(id, code, nullptr, nullptr);
}

// The notification code is packed with WM_NOTIFY in the high word, so it can't be confused with a
// WM_COMMAND code: code -2 becomes 0x004EFFFE. Requests for tip text are taken out first, because
// their idFrom may be a window handle, not a command id.
BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (!header) return FALSE;
  if (header->code == TTN_GETDISPINFO && header->hwndFrom && header->hwndFrom == t_tip) {
    // A tool that is a window is named by its handle; its command id is its control id.
    auto* info = reinterpret_cast<NMTTDISPINFO*>(header);
    UINT id = static_cast<UINT>(header->idFrom);
    if (info->uFlags & TTF_IDISHWND) id = static_cast<UINT>(::GetDlgCtrlID(reinterpret_cast<HWND>(header->idFrom)));
    AFX_NOTIFY notify{result, header};
    if (OnCmdMsg(id, static_cast<int>(MAKELONG(LOWORD(header->code), WM_NOTIFY)), &notify, nullptr)) return TRUE;
    return OnToolTipText(id, header, result);
  }
  if (header->hwndFrom && ReflectLastMsg(header->hwndFrom, result)) return TRUE;
  AFX_NOTIFY notify{result, header};
  return OnCmdMsg(static_cast<UINT>(header->idFrom), static_cast<int>(MAKELONG(LOWORD(header->code), WM_NOTIFY)),
                  &notify, nullptr);
}

// FALSE lets the message be dispatched as usual; the tooltip code only watches it.
BOOL CWnd::PreTranslateMessage(MSG* msg) {
  if (m_toolTips) FilterToolTipMessage(msg);
  return FALSE;
}

// Offers the message to each window that has an object, from the one it is addressed to up through
// its parents, ending after stop. A null stop goes on to the top.
BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg) {
  for (HWND h = msg->hwnd; h; h = ::GetParent(h)) {
    CWnd* w = FromHandlePermanent(h);
    if (w && w->PreTranslateMessage(msg)) return TRUE;
    if (h == stop) break;
  }
  return FALSE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::PostMessage(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep, BOOL onlyPermanent) {
  SendMessageToDescendants(m_hWnd, message, wParam, lParam, deep, onlyPermanent);
}

void CWnd::SendMessageToDescendants(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL deep,
                                    BOOL onlyPermanent) {
  // The children are listed first because a handler may destroy or reorder windows, which would
  // upset a walk along the live chain. For the same reason each handle is tested before use and
  // again before descending.
  std::vector<HWND> children;
  for (HWND c = ::GetWindow(hwnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
  for (HWND c : children) {
    if (!IsWindow(c)) continue;
    if (onlyPermanent) {
      // Calls the object directly, bypassing the window's procedure; windows without an object are
      // skipped, though their children are still visited if deep is set.
      if (CWnd* w = FromHandlePermanent(c)) AfxCallWndProc(w, c, message, wParam, lParam);
    } else {
      ::SendMessage(c, message, wParam, lParam);
    }
    if (deep && IsWindow(c)) SendMessageToDescendants(c, message, wParam, lParam, deep, onlyPermanent);
  }
}

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

// An owner set explicitly comes first, then the system's owner window, then the parent.
CWnd* CWnd::GetOwner() const {
  if (m_hWndOwner) return FromHandle(m_hWndOwner);
  HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
  return FromHandle(owner ? owner : ::GetParent(m_hWnd));
}

CFrameWnd* CWnd::GetParentFrame() const {
  if (!m_hWnd) return nullptr;
  for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h)) {
    if (auto* f = DynamicDowncast<CFrameWnd>(FromHandlePermanent(h))) return f;
  }
  return nullptr;
}

// Starts from this window if it is itself a frame, then climbs until no frame lies above.
// GetParentFrame begins at the parent, so every step moves outwards and the loop ends.
CFrameWnd* CWnd::GetTopLevelFrame() const {
  CFrameWnd* frame = DynamicDowncast<CFrameWnd>(const_cast<CWnd*>(this));
  if (!frame) frame = GetParentFrame();
  while (frame) {
    CFrameWnd* outer = frame->GetParentFrame();
    if (!outer) break;
    frame = outer;
  }
  return frame;
}

CWnd* CWnd::GetTopLevelParent() const {
  HWND h = m_hWnd;
  for (HWND p = ::GetParent(h); p; p = ::GetParent(h)) h = p;
  return FromHandle(h);
}

CWnd* CWnd::GetTopLevelOwner() const {
  HWND h = m_hWnd;
  for (HWND p = ::GetWindow(h, GW_OWNER); p; p = ::GetWindow(h, GW_OWNER)) h = p;
  return FromHandle(h);
}

CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }

// A bit in both masks ends up set, since add is applied last: style 6, remove 2, add 1 gives 5.
// Returns FALSE, and skips the redraw request, when nothing would change.
BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) {
  DWORD style = GetStyle();
  DWORD next = (style & ~remove) | add;
  if (next == style) return FALSE;
  SetWindowLong(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(next));
  if (swpFlags)
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags) {
  DWORD style = GetExStyle();
  DWORD next = (style & ~remove) | add;
  if (next == style) return FALSE;
  SetWindowLong(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(next));
  if (swpFlags)
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
  return TRUE;
}

void CWnd::ClientToScreen(RECT* r) const {
  POINT a{r->left, r->top}, b{r->right, r->bottom};
  ::ClientToScreen(m_hWnd, &a);
  ::ClientToScreen(m_hWnd, &b);
  *r = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::ScreenToClient(RECT* r) const {
  POINT a{r->left, r->top}, b{r->right, r->bottom};
  ::ScreenToClient(m_hWnd, &a);
  ::ScreenToClient(m_hWnd, &b);
  *r = RECT{a.x, a.y, b.x, b.y};
}

// Centres over the parent for a child window, otherwise over the given or actual owner, and over
// the screen if that is missing or hidden. An area from 100 to 500 and a width of 200 give x = 100
// + (400 - 200) / 2 = 200.
void CWnd::CenterWindow(CWnd* alternateOwner) {
  RECT mine;
  GetWindowRect(&mine);
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  HWND owner = alternateOwner ? alternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
  if (GetStyle() & WS_CHILD) owner = ::GetParent(m_hWnd);
  if (owner && ::IsWindowVisible(owner)) ::GetWindowRect(owner, &area);
  int w = mine.right - mine.left, h = mine.bottom - mine.top;
  int x = area.left + (area.right - area.left - w) / 2;
  int y = area.top + (area.bottom - area.top - h) / 2;
  // The sum was done in screen coordinates, but SetWindowPos places a child relative to its
  // parent's client area.
  if (GetStyle() & WS_CHILD) {
    POINT p{x, y};
    ::ScreenToClient(::GetParent(m_hWnd), &p);
    x = p.x;
    y = p.y;
  }
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::SetDlgItemText(int id, const char* text) { ::SetWindowText(::GetDlgItem(m_hWnd, id), text); }

CString CWnd::GetDlgItemText(int id) const { return GetWindowTextString(::GetDlgItem(m_hWnd, id)); }

void CWnd::SetDlgItemInt(int id, int value, BOOL isSigned) {
  CString s;
  if (isSigned)
    s.Format("%d", value);
  else
    s.Format("%u", static_cast<unsigned>(value));
  SetDlgItemText(id, s);
}

// The whole trimmed text must be a number: "12a", "+5" and empty text fail. Failure returns 0, so
// only translated tells it from a real zero. Signed "-5" comes back as 0xFFFFFFFB, to be cast to
// int by the caller.
UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
  CString s = GetDlgItemText(id);
  s.Trim();
  const char* p = s.GetString();
  bool negative = false;
  if (isSigned && *p == '-') {
    negative = true;
    ++p;
  }
  unsigned long long v = 0;
  bool digits = false, ok = true;
  for (; *p >= '0' && *p <= '9'; ++p) {
    digits = true;
    v = v * 10 + static_cast<unsigned>(*p - '0');
    // Once false, ok stays false, so a very long number is still rejected even if v wraps around
    // later.
    if (v > 0xFFFFFFFFull) ok = false;
  }
  if (*p || !digits) ok = false;
  // The negative range reaches one further: 2147483648 is accepted after a minus sign, but not
  // without one.
  if (isSigned && v > (negative ? 0x80000000ull : 0x7FFFFFFFull)) ok = false;
  if (translated) *translated = ok;
  if (!ok) return 0;
  return negative ? static_cast<UINT>(-static_cast<long long>(v)) : static_cast<UINT>(v);
}

// Runs the target's update handlers for each direct child with a positive id, so controls follow
// the same enabling rules as menu commands.
void CWnd::UpdateDialogControls(CCmdTarget* target, BOOL disableIfNoHandler) {
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    int id = ::GetDlgCtrlID(c);
    if (id <= 0) continue;
    CCmdUI state;
    state.m_nID = static_cast<UINT>(id);
    state.m_pOther = FromHandle(c);
    // Only buttons take a check mark.
    char cls[16] = {};
    GetClassName(c, cls, sizeof cls);
    class CDialogCmdUI : public CCmdUI {
     public:
      bool button = false;
      void SetCheck(int check) override {
        if (button) CCmdUI::SetCheck(check);
      }
    } ui;
    ui.m_nID = state.m_nID;
    ui.m_pOther = state.m_pOther;
    ui.button = CString(cls).CompareNoCase("Button") == 0;
    // Push buttons that close the dialog are not commands of the target.
    if (ui.button && (id == IDOK || id == IDCANCEL)) continue;
    ui.DoUpdate(target, disableIfNoHandler);
  }
}

BOOL CWnd::EnableToolTips(BOOL enable) {
  BOOL old = m_toolTips;
  m_toolTips = enable != FALSE;
  return old;
}

HWND AfxGetToolTipWindow() { return t_tip && IsWindow(t_tip) ? t_tip : nullptr; }

// Shares one tooltip control among the thread's windows and keeps at most one tool in it, swapping
// the tool as the mouse moves from one to another.
void CWnd::FilterToolTipMessage(MSG* msg) {
  const UINT m = msg->message;
  if (m != WM_MOUSEMOVE && m != WM_LBUTTONDOWN && m != WM_LBUTTONUP && m != WM_RBUTTONDOWN && m != WM_RBUTTONUP &&
      m != WM_MBUTTONDOWN && m != WM_MBUTTONUP)
    return;
  // PreTranslateMessage is also called for the parents of a message's window, and a caller may
  // pass any message, so only this window and its descendants count.
  if (msg->hwnd != m_hWnd && !IsChild(m_hWnd, msg->hwnd)) return;
  if (!AfxGetToolTipWindow()) {
    t_tip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                           GetTopLevelParent()->m_hWnd, nullptr, nullptr, nullptr);
    // A new tooltip control holds no tools, so the memory of the old one's tool is dropped.
    t_toolHwnd = nullptr;
    t_toolHit = -1;
    if (!t_tip) return;
  }
  // The cast through SHORT keeps the sign: 0xFFFF is -1, as happens when a captured mouse is left
  // of the window.
  POINT pt{static_cast<SHORT>(LOWORD(msg->lParam)), static_cast<SHORT>(HIWORD(msg->lParam))};
  ::MapWindowPoints(msg->hwnd, m_hWnd, &pt, 1);
  TOOLINFO ti;
  INT_PTR hit = OnToolHitTest(pt, &ti);
  if (hit != t_toolHit || m_hWnd != t_toolHwnd) {
    // The tool under the mouse changed: the old one goes, the new one comes.
    if (t_toolHit != -1 && IsWindow(t_toolHwnd)) ::SendMessage(t_tip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&t_tool));
    t_toolHit = hit;
    t_toolHwnd = m_hWnd;
    if (hit != -1) {
      // Defaults for what OnToolHitTest left open: this window gets the tool's notifications, and
      // the text is requested when needed, which brings it to OnNotify.
      if (!ti.hwnd) ti.hwnd = m_hWnd;
      if (!ti.lpszText) ti.lpszText = LPSTR_TEXTCALLBACK;
      t_tool = ti;
      ::SendMessage(t_tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
      ::SendMessage(t_tip, TTM_ACTIVATE, TRUE, 0);
    }
  }
  ::SendMessage(t_tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
}

// Default tip text, used when no handler in the command route supplied one. "Open a file\nOpen"
// shows "Open"; text with no line break is shown whole, and longer text is cut to fit szText with
// its terminator.
BOOL CWnd::OnToolTipText(UINT id, NMHDR* header, LRESULT* result) {
  auto* info = reinterpret_cast<NMTTDISPINFO*>(header);
  CString text = AfxLoadString(id);
  int nl = text.Find('\n');
  if (nl >= 0) text = text.Mid(nl + 1);  // "prompt\ntip": the tip
  if (text.IsEmpty()) return FALSE;
  const int n = std::min(text.GetLength(), static_cast<int>(sizeof info->szText) - 1);
  std::memcpy(info->szText, text.GetString(), static_cast<size_t>(n));
  info->szText[n] = '\0';
  info->lpszText = info->szText;
  if (result) *result = 0;
  return TRUE;
}

// A tool is a visible direct child. The hit value is its control id, while uId holds its handle,
// flagged by TTF_IDISHWND; OnNotify turns that back into the id. -1 means no tool, and ti may be
// null.
INT_PTR CWnd::OnToolHitTest(POINT point, TOOLINFO* ti) const {
  HWND child = ChildWindowFromPointEx(m_hWnd, point, CWP_SKIPINVISIBLE);
  if (!child || child == m_hWnd) return -1;
  int id = ::GetDlgCtrlID(child);
  if (ti) {
    ti->hwnd = m_hWnd;
    ti->uId = reinterpret_cast<UINT_PTR>(child);
    ti->uFlags |= TTF_IDISHWND;
    ti->lpszText = LPSTR_TEXTCALLBACK;
  }
  return id;
}
