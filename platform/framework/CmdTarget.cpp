/*
 * Finds and runs message-map handlers by walking an object's table and then its base classes'
 * tables. OnCmdMsg hands ids and codes to AfxDispatchCmdMsg, while plain window messages go
 * through DispatchWindowMessage; in both, earlier entries and derived classes are tried first.
 * CCmdUI::DoUpdate goes through the target's virtual OnCmdMsg up to twice: once to run the update
 * handler, then perhaps to ask whether a command handler exists. The wait cursor calls share one
 * counter and must be paired.
 */
#include "platform/framework/CmdTarget.h"

#include "platform/framework/Wnd.h"
#include "platform/gdi/Icon.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {nullptr, entries};
  return &map;
}

namespace {

// A notification entry stores the full code; the OnCmdMsg code carries its low word.
bool CodeMatches(const AFX_MSGMAP_ENTRY& e, UINT message, int nCode) {
  if (message == WM_NOTIFY) return LOWORD(e.nCode) == LOWORD(static_cast<UINT>(nCode));
  return e.nCode == static_cast<UINT>(nCode);
}

}  // namespace

BOOL AfxDispatchCmdMsg(CCmdTarget* target, UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  UINT message = WM_COMMAND;
  int code = nCode;
  if (nCode != CN_UPDATE_COMMAND_UI && HIWORD(static_cast<UINT>(nCode)) == WM_NOTIFY) {
    message = WM_NOTIFY;
    // The high word only marks a notification; sign extension recovers the code, so 0x004EFFFE
    // gives 0xFFFE and then -2.
    code = static_cast<int>(static_cast<SHORT>(LOWORD(static_cast<UINT>(nCode))));
  }
  for (const AFX_MSGMAP* map = target->GetMessageMap(); map;
       map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
      if (e->nMessage != message || !CodeMatches(*e, message, code) || nID < e->nID || nID > e->nLastID) continue;
      // A query stops at the first match without calling it, so an entry that might decline still
      // counts as a handler.
      if (pHandlerInfo) {
        pHandlerInfo->pTarget = target;
        return TRUE;
      }
      LRESULT result = 0;
      if (nCode == CN_UPDATE_COMMAND_UI) {
        // An update handler may pass the item on to the next target.
        auto* ui = static_cast<CCmdUI*>(pExtra);
        ui->m_bContinueRouting = FALSE;
        e->pfn(target, 0, 0, nID, pExtra, &result);
        // Passing on ends the search at once: the base tables are not tried, and FALSE lets the
        // caller go on routing.
        if (ui->m_bContinueRouting) return FALSE;
        return TRUE;
      }
      // A handler that declines returns FALSE, and the search goes on with later entries and base
      // tables.
      if (e->pfn(target, 0, 0, nID, pExtra, &result)) return TRUE;
    }
  }
  return FALSE;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  return AfxDispatchCmdMsg(this, nID, nCode, pExtra, pHandlerInfo);
}

BOOL CCmdTarget::DispatchWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
      if (e->nMessage != message || e->nID != 0 || e->nCode != 0) continue;
      // An entry for id 0 and code 0 would look like a plain one here, but belongs to OnCmdMsg.
      if (message == WM_COMMAND || message == WM_NOTIFY) continue;
      if (message >= WM_REFLECT_BASE) continue;
      LRESULT r = 0;
      if (e->pfn(this, wParam, lParam, 0, nullptr, &r)) {
        if (result) *result = r;
        return TRUE;
      }
    }
  }
  return FALSE;
}

namespace {
int g_waitCount = 0;
HCURSOR g_cursorBeforeWait = nullptr;
HCURSOR WaitCursor() { return LoadCursor(nullptr, IDC_WAIT); }
}  // namespace

void CCmdTarget::BeginWaitCursor() {
  // Only the outermost call saves the cursor; a nested one would save the wait cursor itself.
  if (g_waitCount++ == 0) g_cursorBeforeWait = SetCursor(WaitCursor());
}

void CCmdTarget::EndWaitCursor() {
  if (g_waitCount > 0 && --g_waitCount == 0) SetCursor(g_cursorBeforeWait);
}

void CCmdTarget::RestoreWaitCursor() {
  if (g_waitCount > 0) SetCursor(WaitCursor());
}

// ---- CCmdUI ----------------------------------------------------------------

void CCmdUI::Enable(BOOL on) {
  // Recorded even without m_pOther, since DoUpdate reads it to see whether the handler chose a
  // state.
  m_bEnableChanged = TRUE;
  if (m_pOther) m_pOther->EnableWindow(on);
}

void CCmdUI::SetCheck(int check) {
  if (m_pOther) m_pOther->SendMessage(0x00F1 /* BM_SETCHECK */, static_cast<WPARAM>(check), 0);
}

void CCmdUI::SetRadio(BOOL on) { SetCheck(on ? 1 : 0); }

void CCmdUI::SetText(const char* text) {
  if (m_pOther) m_pOther->SetWindowText(text);
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler) {
  if (m_nID == 0 || (m_nID >= 0xF000 && m_nID < 0xF200)) return TRUE;  // separators and system commands
  m_bEnableChanged = FALSE;
  BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
  // A handler may call Enable and then ContinueRouting; the flag keeps its choice from being
  // overwritten here.
  if (!handled && disableIfNoHandler && !m_bEnableChanged) {
    AFX_CMDHANDLERINFO info;
    // A command that nobody handles cannot be chosen, so it is shown disabled;
    // one that has a handler now is offered again, whatever it showed before.
    Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, &info) ? TRUE : FALSE);
  }
  return handled;
}
