// The toolbar's side of the customise dialog: the buttons it offers (those
// it was loaded with), its answers to the dialog's questions, the reset to
// the loaded buttons, and the arrangement kept in the profile across runs.
#include <algorithm>
#include <cstring>

#include "platform/base/MessageBox.h"
#include "platform/controls/ToolbarCustomize.h"
#include "platform/resources/Resources.h"
#include "uitoolkit/bars/ToolBar.h"
#include "uitoolkit/controls/ControlResources.h"

namespace {

// The name a command has in the dialog: the tooltip part of its prompt (or,
// when that is empty, the status part); a prompt without a line break names nothing.
CString PromptName(UINT id) {
  CString prompt;
  if (!AfxLoadString(id, prompt)) return CString();
  const int newline = prompt.Find('\n');
  if (newline < 0) return CString();
  CString tip = prompt.Mid(newline + 1);
  return tip.IsEmpty() ? prompt.Left(newline) : tip;
}

}  // namespace

void CKTToolBar::SaveToolBarState() {
  if (m_strCustomizeKey.IsEmpty() || !m_hWnd) return;
  TBSAVEPARAMS params;
  params.hkr = HKEY_CURRENT_USER;
  params.pszSubKey = m_strCustomizeKey;
  params.pszValueName = m_strCustomizeValue;
  SendMessage(TB_SAVERESTORE, TRUE, reinterpret_cast<LPARAM>(&params));
}

void CKTToolBar::RestoreToolBarState() {
  if (!m_hWnd) return;
  CWnd* parent = GetParent();
  if (!parent || !parent->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
    // Customisable only when restored as a direct child of its frame.
    ModifyStyle(CCS_ADJUSTABLE | TBSTYLE_ALTDRAG, 0);
    return;
  }
  if (m_strCustomizeKey.IsEmpty()) return;
  TBSAVEPARAMS params;
  params.hkr = HKEY_CURRENT_USER;
  params.pszSubKey = m_strCustomizeKey;
  params.pszValueName = m_strCustomizeValue;
  SendMessage(TB_SAVERESTORE, FALSE, reinterpret_cast<LPARAM>(&params));
  PositionControls();
}

BOOL CKTToolBar::OnCustomizeNotify(NMTOOLBAR* notify, LRESULT* result) {
  LRESULT answer = 0;
  switch (notify->hdr.code) {
    case TBN_BEGINDRAG:
    case TBN_ENDDRAG:
    case TBN_QUERYINSERT:  // a button may go anywhere
      answer = 1;
      break;
    case TBN_QUERYDELETE:
      answer = (notify->tbButton.idCommand != 0 && IsButtonHidden(static_cast<UINT>(notify->tbButton.idCommand)))
                   ? FALSE
                   : TRUE;
      break;
    case TBN_BEGINADJUST:
      OnBeginAdjust();
      break;
    case TBN_ENDADJUST:
      m_bCustomizing = 0;
      SaveToolBarState();
      break;
    case TBN_GETBUTTONINFO:
      answer = GetCustomizeButtonInfo(notify);
      break;
    case TBN_RESET:
      ResetToInitialButtons();
      answer = 1;
      break;
    case TBN_TOOLBARCHANGE:
      PositionControls();
      if (CFrameWnd* frame = GetParentFrame()) frame->RecalcLayout(TRUE);
      OnIdleUpdateCmdUI(TRUE, 0);
      break;
    case TBN_CUSTHELP:
      AfxMessageBox("Help not implemented!", MB_ICONINFORMATION);
      break;
    default:
      return FALSE;
  }
  if (result) *result = answer;
  return TRUE;
}

void CKTToolBar::OnBeginAdjust() {
  if (m_bCustomizing) {
    m_bCustomizing = 1;
    return;
  }
  // Buttons that went for lack of room come back, and the chevron goes out of sight.
  if (HasHiddenButtons()) RestoreHiddenButtons();
  PositionExpandButton(10000, (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0);
  m_bCustomizing = 1;
  if (CFrameWnd* frame = GetParentFrame()) frame->DelayRecalcLayout(TRUE);
}

BOOL CKTToolBar::GetCustomizeButtonInfo(NMTOOLBAR* notify) {
  if (notify->iItem < 0 || notify->iItem >= static_cast<int>(m_arrInitialButtons.size())) return FALSE;
  CKTToolBarButtonEntry& e = m_arrInitialButtons[static_cast<size_t>(notify->iItem)];
  const int id = e.m_button.idCommand;
  if (id > 0 && !(e.m_button.fsStyle & TBSTYLE_SEP)) {
    CString text;
    if (auto known = m_mapTexts.find(static_cast<UINT>(id)); known != m_mapTexts.end()) {
      text = known->second;
      if (m_pStringMap) {
        if (auto index = m_pStringMap->find(std::string(text.GetString())); index != m_pStringMap->end())
          e.m_button.iString = index->second;
      }
    } else {
      text = PromptName(static_cast<UINT>(id));
    }
    if (!text.IsEmpty() && notify->pszText && notify->cchText > 0) {
      const auto room = static_cast<size_t>(notify->cchText - 1);
      const size_t length = std::min(room, static_cast<size_t>(text.GetLength()));
      std::memcpy(notify->pszText, text.GetString(), length);
      notify->pszText[length] = '\0';
      notify->cchText = static_cast<int>(length);
    }
  }
  notify->tbButton = e.m_button;
  if (e.m_pControl) PositionControl(e.m_pControl);
  return TRUE;
}

void CKTToolBar::ResetToInitialButtons() {
  CString question;
  if (!AfxLoadString(kIdsKTResetToolbar, question))
    question = "This will restore the toolbar to it's original state, do you wish to continue?";
  if (MessageBox(::GetFocus(), question, GetMessageBoxAppName(), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  for (int i = GetButtonCount() - 1; i >= 0; --i) DeleteButton(i);
  for (const CKTToolBarButtonEntry& e : m_arrInitialButtons)
    if (!e.m_bHiddenAtLoad) AddButtons(1, &e.m_button);
  PositionControls();
  if (CFrameWnd* frame = GetParentFrame()) frame->RecalcLayout(TRUE);
  OnIdleUpdateCmdUI(TRUE, 0);
}
