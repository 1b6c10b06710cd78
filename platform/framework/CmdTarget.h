// Command targets and message maps. Each class lists the messages, commands,
// notifications and update handlers it answers in a table written with the
// ON_* macros between BEGIN_MESSAGE_MAP and END_MESSAGE_MAP; a lookup walks
// the class's table and then its base classes' tables. Commands travel
// through OnCmdMsg, which frames, views and documents override to hand them
// on (view, document, frame, application).
#pragma once

#include "platform/base/Object.h"
#include "platform/base/String.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/window/Window.h"

class CCmdTarget;
class CCmdUI;
class CWnd;
struct NMHDR;

// The call of one table entry. It returns whether the entry handled the
// message (an ON_COMMAND_EX handler may decline); *result is the message's result.
using AfxHandlerCall = BOOL (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam, UINT id, void* extra,
                                LRESULT* result);

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // window message; WM_COMMAND for commands and updates, WM_NOTIFY for notifications
  UINT nCode;     // control notification code, CN_UPDATE_COMMAND_UI, or the WM_NOTIFY code
  UINT nID;       // first id (0 for plain window messages)
  UINT nLastID;   // last id of a range
  AfxHandlerCall pfn;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// Passed as the extra argument of notifications.
struct AFX_NOTIFY {
  LRESULT* pResult;
  NMHDR* pNMHDR;
};

// Filled by OnCmdMsg instead of calling the handler: "is there a handler?".
struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget = nullptr;
};

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  CCmdTarget() = default;
  ~CCmdTarget() override = default;

  // Runs the command handler for id (nCode CN_COMMAND or a control
  // notification), the update handler (CN_UPDATE_COMMAND_UI, extra: the
  // CCmdUI) or a notification handler (nCode MAKELONG(code, WM_NOTIFY),
  // extra: AFX_NOTIFY). With handlerInfo, only reports whether there is one.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

  // The table of the object's class.
  virtual const AFX_MSGMAP* GetMessageMap() const { return GetThisMessageMap(); }
  static const AFX_MSGMAP* GetThisMessageMap();

  // Looks up a plain window message in the tables; true when an entry ran.
  BOOL DispatchWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

  // Wait cursor, as the framework shows it during long operations.
  void BeginWaitCursor();
  void EndWaitCursor();
  void RestoreWaitCursor();
};

// Runs the table entries for (message, code, id): a helper of OnCmdMsg.
BOOL AfxDispatchCmdMsg(CCmdTarget* target, UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

// The state of one user-interface item (menu item, toolbar button, status
// pane, dialog control) as its update handler sets it.
class CCmdUI {
 public:
  virtual ~CCmdUI() = default;

  virtual void Enable(BOOL on = TRUE);
  virtual void SetCheck(int check = 1);  // 0 clear, 1 checked, 2 indeterminate
  virtual void SetRadio(BOOL on = TRUE);
  virtual void SetText(const char* text);
  void ContinueRouting() { m_bContinueRouting = TRUE; }

  // Asks the target's update handler; without one, and when disableIfNoHandler
  // is set, the item is disabled unless some target has a command handler for it.
  BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);

  UINT m_nID = 0;
  UINT m_nIndex = 0;
  UINT m_nIndexMax = 0;
  HMENU m_pMenu = nullptr;     // the popup whose items are updated
  HMENU m_pSubMenu = nullptr;  // the item's own popup, if any
  CWnd* m_pOther = nullptr;    // the control, bar or window that shows the item
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bContinueRouting = FALSE;
};

// ---- Table macros ---------------------------------------------------------

#define DECLARE_MESSAGE_MAP()                                                  \
 protected:                                                                    \
  static const AFX_MSGMAP* GetThisMessageMap();                                \
  const AFX_MSGMAP* GetMessageMap() const override { return GetThisMessageMap(); } \
                                                                               \
 private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                           \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                      \
    using ThisClass [[maybe_unused]] = theClass;                         \
    using TheBaseClass = baseClass;                                      \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                             \
  {0, 0, 0, 0, nullptr}                                                               \
  }                                                                                   \
  ;                                                                                   \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, _messageEntries}; \
  return &messageMap;                                                                 \
  }

#define KESTRUNE_AFX_CALL(body)                                                                  \
  [](CCmdTarget * t_, [[maybe_unused]] WPARAM wParam_, [[maybe_unused]] LPARAM lParam_,          \
     [[maybe_unused]] UINT id_, [[maybe_unused]] void* extra_, [[maybe_unused]] LRESULT* result_) \
      -> BOOL {                                                                                  \
    [[maybe_unused]] ThisClass* self_ = static_cast<ThisClass*>(t_);                             \
    body;                                                                                        \
  }

// Commands and their updates.
#define ON_COMMAND(id, fn) \
  {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id), KESTRUNE_AFX_CALL((self_->*(fn))(); return TRUE)},
#define ON_COMMAND_EX(id, fn)                                             \
  {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id), \
   KESTRUNE_AFX_CALL(return (self_->*(fn))(id_) ? TRUE : FALSE)},
#define ON_COMMAND_RANGE(first, last, fn)                                      \
  {WM_COMMAND, CN_COMMAND, static_cast<UINT>(first), static_cast<UINT>(last), \
   KESTRUNE_AFX_CALL((self_->*(fn))(id_); return TRUE)},
#define ON_COMMAND_EX_RANGE(first, last, fn)                                   \
  {WM_COMMAND, CN_COMMAND, static_cast<UINT>(first), static_cast<UINT>(last), \
   KESTRUNE_AFX_CALL(return (self_->*(fn))(id_) ? TRUE : FALSE)},
#define ON_UPDATE_COMMAND_UI(id, fn)                                                 \
  {WM_COMMAND, static_cast<UINT>(CN_UPDATE_COMMAND_UI), static_cast<UINT>(id),      \
   static_cast<UINT>(id), KESTRUNE_AFX_CALL((self_->*(fn))(static_cast<CCmdUI*>(extra_)); return TRUE)},
#define ON_UPDATE_COMMAND_UI_RANGE(first, last, fn)                                  \
  {WM_COMMAND, static_cast<UINT>(CN_UPDATE_COMMAND_UI), static_cast<UINT>(first),   \
   static_cast<UINT>(last), KESTRUNE_AFX_CALL((self_->*(fn))(static_cast<CCmdUI*>(extra_)); return TRUE)},

// Control notifications through WM_COMMAND (BN_CLICKED, EN_CHANGE, ...).
#define ON_CONTROL(code, id, fn)                                                        \
  {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id), \
   KESTRUNE_AFX_CALL((self_->*(fn))(); return TRUE)},
#define ON_CONTROL_RANGE(code, first, last, fn)                                               \
  {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(first), static_cast<UINT>(last), \
   KESTRUNE_AFX_CALL((self_->*(fn))(id_); return TRUE)},
#define ON_BN_CLICKED(id, fn) ON_CONTROL(0, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(5, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(0x0300, id, fn)
#define ON_EN_UPDATE(id, fn) ON_CONTROL(0x0400, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(0x0200, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(0x0100, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(1, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(2, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(1, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(5, id, fn)
#define ON_CBN_DROPDOWN(id, fn) ON_CONTROL(7, id, fn)

// WM_NOTIFY notifications: fn(NMHDR*, LRESULT*); ranges fn(UINT id, NMHDR*, LRESULT*).
#define ON_NOTIFY(code, id, fn)                                                                    \
  {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id),              \
   KESTRUNE_AFX_CALL(auto* n_ = static_cast<AFX_NOTIFY*>(extra_); (self_->*(fn))(n_->pNMHDR, n_->pResult); \
                     return TRUE)},
#define ON_NOTIFY_RANGE(code, first, last, fn)                                                     \
  {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(first), static_cast<UINT>(last),         \
   KESTRUNE_AFX_CALL(auto* n_ = static_cast<AFX_NOTIFY*>(extra_);                                  \
                     (self_->*(fn))(id_, n_->pNMHDR, n_->pResult); return TRUE)},
#define ON_NOTIFY_EX(code, id, fn)                                                                   \
  {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id),                \
   KESTRUNE_AFX_CALL(auto* n_ = static_cast<AFX_NOTIFY*>(extra_);                                    \
                     return (self_->*(fn))(id_, n_->pNMHDR, n_->pResult) ? TRUE : FALSE)},

// Notifications reflected back to the control that sent them.
#define ON_NOTIFY_REFLECT(code, fn)                                                                  \
  {WM_REFLECT_BASE + WM_NOTIFY, static_cast<UINT>(code), 0, 0,                                      \
   KESTRUNE_AFX_CALL(auto* n_ = static_cast<AFX_NOTIFY*>(extra_); (self_->*(fn))(n_->pNMHDR, n_->pResult); \
                     return TRUE)},
#define ON_NOTIFY_REFLECT_EX(code, fn)                                                                \
  {WM_REFLECT_BASE + WM_NOTIFY, static_cast<UINT>(code), 0, 0,                                       \
   KESTRUNE_AFX_CALL(auto* n_ = static_cast<AFX_NOTIFY*>(extra_);                                     \
                     return (self_->*(fn))(n_->pNMHDR, n_->pResult) ? TRUE : FALSE)},
#define ON_CONTROL_REFLECT(code, fn) \
  {WM_REFLECT_BASE + WM_COMMAND, static_cast<UINT>(code), 0, 0, KESTRUNE_AFX_CALL((self_->*(fn))(); return TRUE)},
#define ON_CONTROL_REFLECT_EX(code, fn)          \
  {WM_REFLECT_BASE + WM_COMMAND, static_cast<UINT>(code), 0, 0, \
   KESTRUNE_AFX_CALL(return (self_->*(fn))() ? TRUE : FALSE)},

// Plain window messages.
#define ON_MESSAGE(message, fn) \
  {static_cast<UINT>(message), 0, 0, 0, KESTRUNE_AFX_CALL(*result_ = (self_->*(fn))(wParam_, lParam_); return TRUE)},
#define ON_REGISTERED_MESSAGE(messageVar, fn) ON_MESSAGE(messageVar, fn)
#define ON_THREAD_MESSAGE(message, fn) \
  {static_cast<UINT>(message), 0, 0, 0, KESTRUNE_AFX_CALL((self_->*(fn))(wParam_, lParam_); return TRUE)},
#define KESTRUNE_ON_WM(message, body) {message, 0, 0, 0, KESTRUNE_AFX_CALL(body)},

#define ON_WM_CREATE() \
  KESTRUNE_ON_WM(WM_CREATE, *result_ = self_->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam_)); return TRUE)
#define ON_WM_DESTROY() KESTRUNE_ON_WM(WM_DESTROY, self_->OnDestroy(); return TRUE)
#define ON_WM_NCDESTROY() KESTRUNE_ON_WM(WM_NCDESTROY, self_->OnNcDestroy(); return TRUE)
#define ON_WM_CLOSE() KESTRUNE_ON_WM(WM_CLOSE, self_->OnClose(); return TRUE)
#define ON_WM_PAINT() KESTRUNE_ON_WM(WM_PAINT, self_->OnPaint(); return TRUE)
#define ON_WM_ERASEBKGND() \
  KESTRUNE_ON_WM(WM_ERASEBKGND, *result_ = self_->OnEraseBkgnd(reinterpret_cast<HDC>(wParam_)); return TRUE)
#define ON_WM_SIZE()                                                                                        \
  KESTRUNE_ON_WM(WM_SIZE, self_->OnSize(static_cast<UINT>(wParam_), static_cast<SHORT>(LOWORD(lParam_)), \
                                        static_cast<SHORT>(HIWORD(lParam_)));                               \
                 return TRUE)
#define ON_WM_TIMER() KESTRUNE_ON_WM(WM_TIMER, self_->OnTimer(static_cast<UINT_PTR>(wParam_)); return TRUE)
#define ON_WM_SETFOCUS() \
  KESTRUNE_ON_WM(WM_SETFOCUS, self_->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam_))); return TRUE)
#define ON_WM_KILLFOCUS() \
  KESTRUNE_ON_WM(WM_KILLFOCUS, self_->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam_))); return TRUE)
#define KESTRUNE_ON_MOUSE(message, name)                                                                     \
  KESTRUNE_ON_WM(message,                                                                                   \
                 self_->name(static_cast<UINT>(wParam_),                                                    \
                             POINT{static_cast<SHORT>(LOWORD(lParam_)), static_cast<SHORT>(HIWORD(lParam_))}); \
                 return TRUE)
#define ON_WM_MOUSEMOVE() KESTRUNE_ON_MOUSE(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() KESTRUNE_ON_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() KESTRUNE_ON_MOUSE(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() KESTRUNE_ON_MOUSE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() KESTRUNE_ON_MOUSE(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() KESTRUNE_ON_MOUSE(WM_RBUTTONUP, OnRButtonUp)
#define KESTRUNE_ON_KEY(message, name)                                                                   \
  KESTRUNE_ON_WM(message, self_->name(static_cast<UINT>(wParam_), LOWORD(lParam_), HIWORD(lParam_)); \
                 return TRUE)
#define ON_WM_KEYDOWN() KESTRUNE_ON_KEY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() KESTRUNE_ON_KEY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() KESTRUNE_ON_KEY(WM_CHAR, OnChar)
#define ON_WM_SYSCHAR() KESTRUNE_ON_KEY(WM_SYSCHAR, OnSysChar)
#define KESTRUNE_ON_SCROLL(message, name)                                                                  \
  KESTRUNE_ON_WM(message, self_->name(LOWORD(wParam_), static_cast<SHORT>(HIWORD(wParam_)),                \
                                      CWnd::FromHandle(reinterpret_cast<HWND>(lParam_)));                  \
                 return TRUE)
#define ON_WM_HSCROLL() KESTRUNE_ON_SCROLL(WM_HSCROLL, OnHScroll)
#define ON_WM_VSCROLL() KESTRUNE_ON_SCROLL(WM_VSCROLL, OnVScroll)
#define ON_WM_CONTEXTMENU()                                                                               \
  KESTRUNE_ON_WM(WM_CONTEXTMENU,                                                                          \
                 self_->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(wParam_)),                   \
                                      POINT{static_cast<SHORT>(LOWORD(lParam_)), static_cast<SHORT>(HIWORD(lParam_))}); \
                 return TRUE)
#define ON_WM_SETCURSOR()                                                                                    \
  KESTRUNE_ON_WM(WM_SETCURSOR,                                                                               \
                 *result_ = self_->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wParam_)), LOWORD(lParam_), \
                                               HIWORD(lParam_));                                             \
                 return TRUE)
#define ON_WM_GETMINMAXINFO() \
  KESTRUNE_ON_WM(WM_GETMINMAXINFO, self_->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam_)); return TRUE)
#define ON_WM_SHOWWINDOW() \
  KESTRUNE_ON_WM(WM_SHOWWINDOW, self_->OnShowWindow(static_cast<BOOL>(wParam_), static_cast<UINT>(lParam_)); return TRUE)
#define ON_WM_SYSCOMMAND() \
  KESTRUNE_ON_WM(WM_SYSCOMMAND, self_->OnSysCommand(static_cast<UINT>(wParam_), lParam_); return TRUE)
#define ON_WM_ACTIVATE()                                                                                    \
  KESTRUNE_ON_WM(WM_ACTIVATE, self_->OnActivate(LOWORD(wParam_), CWnd::FromHandle(reinterpret_cast<HWND>(lParam_)), \
                                                HIWORD(wParam_));                                           \
                 return TRUE)
#define ON_WM_INITMENUPOPUP()                                                                               \
  KESTRUNE_ON_WM(WM_INITMENUPOPUP, self_->OnInitMenuPopup(reinterpret_cast<HMENU>(wParam_), LOWORD(lParam_), \
                                                          HIWORD(lParam_));                                 \
                 return TRUE)
#define ON_WM_MENUSELECT()                                                                                  \
  KESTRUNE_ON_WM(WM_MENUSELECT,                                                                             \
                 self_->OnMenuSelect(LOWORD(wParam_), HIWORD(wParam_), reinterpret_cast<HMENU>(lParam_));    \
                 return TRUE)
