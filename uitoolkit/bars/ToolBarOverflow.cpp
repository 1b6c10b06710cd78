// The toolbar side of the chevron: buttons that do not fit in a docked row
// are hidden from the end and come back when there is room again.
#include <algorithm>
#include <vector>

#include "uitoolkit/bars/BandLayoutInfo.h"
#include "uitoolkit/bars/ExpButton.h"
#include "uitoolkit/bars/ToolBar.h"
#include "uitoolkit/core/SysColorBitmap.h"

namespace {
constexpr int kExpandWidth = 12;
}

// Tells whether a chevron is allowed, which it is not during customising. Whether its window
// exists is for GetExpandButton to say.
BOOL CKTToolBar::HasExpandButton() {
  return m_bCustomizing ? FALSE : TRUE;
}
BOOL CKTToolBar::HasHiddenButtons() {
  return m_mapHiddenButtons.empty() ? FALSE : TRUE;
}
// A bar in a rebar counts as horizontal here, whatever its docking style says.
BOOL CKTToolBar::IsHorizontal() {
  return (m_bInReBar || IsDockedHorizontal()) ? TRUE : FALSE;
}

// Null when the bar has no window, or when the child is absent or of another class; callers must
// test for it.
CKTExpButton* CKTToolBar::GetExpandButton() const {
  if (!m_hWnd) return nullptr;
  HWND child = ::GetDlgItem(m_hWnd, static_cast<int>(ID_KT_TOOLBAR_EXPAND));
  return child ? DynamicDowncast<CKTExpButton>(CWnd::FromHandlePermanent(child)) : nullptr;
}

// Places the chevron at the end of the given length and shows it when buttons are hidden or the
// bar is customisable. In a bar 200 long with borders of 4 it starts at 200 - 4 - 12 = 184; in a
// rebar the borders are not taken off.
void CKTToolBar::PositionExpandButton(int length, BOOL horizontal) {
  CKTExpButton* expand = GetExpandButton();
  if (!expand) return;
  const bool show = HasHiddenButtons() || m_nCustomizable;
  CRect inset(0, 0, 0, 0);
  CalcInsideRect(inset, horizontal);
  POINT at;
  if (horizontal) {
    const int along = inset.left - inset.right;
    at = POINT{m_bInReBar ? length - kExpandWidth : length - along - kExpandWidth, 1};
  } else {
    const int along = inset.top - inset.bottom;
    at = POINT{1, length - along - 14};
  }
  // Never over the first button.
  const int count = GetButtonCount();
  for (int i = 0; i < count; ++i) {
    TBBUTTON b;
    GetButton(i, &b);
    if (b.fsState & TBSTATE_HIDDEN) continue;
    const SIZE first = GetButtonSize(nullptr, i);
    if (horizontal)
      at.x = std::max<LONG>(at.x, first.cx);
    else
      at.y = std::max<LONG>(at.y, first.cy);
    // Only the first visible button sets the lower bound.
    break;
  }
  CRect now;
  expand->GetWindowRect(&now);
  ScreenToClient(&now);
  const bool visible = (expand->GetStyle() & WS_VISIBLE) != 0;
  // Nothing is moved or redrawn when place and visibility already agree, as this runs more than
  // once in a band layout.
  if (now.left != at.x || now.top != at.y || visible != show) {
    expand->SetWindowPos(
        nullptr, at.x, at.y, 0, 0,
        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    RedrawWindow(expand->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  }
}

// Hides buttons from the end until the rest fits beside the chevron. Each one is written to the
// control at once, because the next measurement reads the control. The returned length is the one
// passed in, not the new size.
int CKTToolBar::HideOverflowButtons(int length, int available, BOOL horizontal) {
  std::vector<TBBUTTON> buttons = ReadButtons();
  PositionExpandButton(available, horizontal);
  int visible = 0;
  for (const TBBUTTON& b : buttons)
    if (!(b.fsState & TBSTATE_HIDDEN)) ++visible;
  // Nothing to do when no button is visible, or when all fit and none was hidden before.
  if (visible == 0 || (m_mapHiddenButtons.empty() && length <= available)) return length;
  const int limit = available - KT_EXPAND_BUTTON_EXTENT;
  bool hidAny = false;
  // The last visible button stays, even when it does not fit.
  for (int i = static_cast<int>(buttons.size()) - 1; i >= 0 && visible > 1; --i) {
    TBBUTTON& b = buttons[static_cast<size_t>(i)];
    if (!(b.fsState & TBSTATE_HIDDEN)) {
      CRect r;
      // The width has to be read before hiding, since the control gives no rectangle for a hidden
      // button. CopyHiddenButtonsTo uses it later to fill its rows.
      GetItemRect(i, &r);
      b.fsState |= TBSTATE_HIDDEN;
      SetButton(i, &b);
      m_mapHiddenButtons[i] = r.Width();
      m_bDelayedLayout = TRUE;
      --visible;
      hidAny = true;
    }
    const SIZE size = CalcFixedLayout(FALSE, horizontal);
    if ((horizontal ? size.cx : size.cy) <= limit) {
      RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
      break;
    }
  }
  if (hidAny) RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  return length;
}

// Brings buttons back from the lowest index up and stops at the first that does not fit, so what
// stays hidden is still the end of the row.
int CKTToolBar::ShowHiddenButtons(int length, int available, BOOL horizontal) {
  if (m_mapHiddenButtons.empty()) {
    PositionExpandButton(length, horizontal);
    return length;
  }
  PositionExpandButton(available, horizontal);
  std::vector<TBBUTTON> buttons = ReadButtons();
  // When a single button is hidden, its return makes the overflow chevron needless, so the whole
  // room counts; otherwise the chevron's part is kept free.
  const int limit = m_mapHiddenButtons.size() > 1 ? available - KT_EXPAND_BUTTON_EXTENT : available;
  int measured = -1;
  bool cameBack = false;
  for (int i = 0; i < static_cast<int>(buttons.size()); ++i) {
    TBBUTTON& b = buttons[static_cast<size_t>(i)];
    // Buttons hidden for another reason are not in the map and stay hidden.
    if (!(b.fsState & TBSTATE_HIDDEN) || !m_mapHiddenButtons.count(i)) continue;
    b.fsState &= ~TBSTATE_HIDDEN;
    SetButton(i, &b);
    const SIZE size = CalcFixedLayout(FALSE, horizontal);
    measured = horizontal ? size.cx : size.cy;
    // The button had to be shown to be measured; it is hidden again and keeps its place in the
    // map.
    if (measured > limit) {
      b.fsState |= TBSTATE_HIDDEN;
      SetButton(i, &b);
      break;
    }
    m_mapHiddenButtons.erase(i);
    m_bDelayedLayout = TRUE;
    cameBack = true;
  }
  // While buttons remain hidden the bar takes all the room; otherwise the last measured size
  // counts, or the given length if nothing was measured.
  const int result = !m_mapHiddenButtons.empty() ? available : (measured >= 0 ? measured : length);
  PositionExpandButton(available, horizontal);
  if (cameBack) OnIdleUpdateCmdUI(TRUE, 0);
  return result;
}

// The map is keyed by index, so this belongs before buttons are inserted or deleted. Indices past
// the end are skipped, and the map ends empty either way. The rows are only marked for a new
// layout, not computed.
void CKTToolBar::RestoreHiddenButtons() {
  for (const auto& [index, width] : m_mapHiddenButtons) {
    if (index >= GetButtonCount()) continue;
    TBBUTTON b;
    GetButton(index, &b);
    if (!(b.fsState & TBSTATE_HIDDEN)) continue;
    b.fsState &= ~TBSTATE_HIDDEN;
    SetButton(index, &b);
    m_bDelayedLayout = TRUE;
  }
  m_mapHiddenButtons.clear();
}

// Measures first, then hides or shows: a need of 300 in a room of 250 hides buttons, while 200 in
// 250 tries to bring some back. The result is then committed as the bar's layout.
void CKTToolBar::OnBandLayout(WPARAM horz, LPARAM data) {
  if (!HasExpandButton() || !data) return;
  const RECT* child = KTBandChildRect(data);
  if (!child) return;
  const BOOL horizontal = horz ? TRUE : FALSE;
  const SIZE fixed = CalcFixedLayout(FALSE, horizontal);
  const int needed = horizontal ? fixed.cx : fixed.cy;
  const int available = horizontal ? child->right - child->left : child->bottom - child->top;
  const int length = available < needed ? HideOverflowButtons(needed, available, horizontal)
                                        : ShowHiddenButtons(needed, available, horizontal);
  CalcLayout(LM_COMMIT | (horizontal ? LM_HORZ : 0), length);
  // The chevron shows once buttons went, at the end of the band's room.
  PositionExpandButton(available, horizontal);
}

// Fills another bar with the hidden buttons, in rows of about the given width. The target must
// start without buttons, because texts are set by position in the list of copies.
void CKTToolBar::CopyHiddenButtonsTo(CKTToolBar* target, int width) {
  if (!target) return;
  int rowLimit = width;
  // No single button may be wider than the row limit, so the widest one raises it.
  for (const auto& [index, w] : m_mapHiddenButtons) rowLimit = std::max(rowLimit, w);
  struct Copy {
    TBBUTTON button;
    CString text;
    CKTToolBarDropDown* dropDown = nullptr;
    CWnd* control = nullptr;
  };
  std::vector<Copy> copies;
  int rowWidth = 0;
  const int count = GetButtonCount();
  for (int i = 0; i < count; ++i) {
    auto found = m_mapHiddenButtons.find(i);
    if (found == m_mapHiddenButtons.end()) continue;
    TBBUTTON b;
    GetButton(i, &b);
    CWnd* control = nullptr;
    if (b.fsStyle & TBSTYLE_SEP) {
      // Plain separators are left out; a separator with an id goes along only if its control has a
      // window.
      if (b.idCommand == 0) continue;
      control = GetDlgItem(b.idCommand);
      if (!control || !control->m_hWnd) continue;
    }
    b.fsState &= ~TBSTATE_HIDDEN;
    const int w = found->second;
    // With a limit of 50 and widths of 23, the third button would reach 69, so a wrapped separator
    // goes in before it and the count starts again.
    if (rowWidth > 0 && rowWidth + w > rowLimit) {
      Copy wrap;
      wrap.button.fsStyle = TBSTYLE_SEP;
      wrap.button.fsState = static_cast<BYTE>(TBSTATE_WRAP);  // enabled once inverted back
      wrap.button.iBitmap = 0;
      copies.push_back(wrap);
      rowWidth = 0;
    }
    rowWidth += w;
    Copy copy;
    copy.text = GetButtonText(i);
    copy.button = b;
    // The string index belongs to this bar's text pool and would mean another text in the target;
    // the text is set anew below.
    copy.button.iString = -1;
    if (!(b.fsStyle & TBSTYLE_SEP) && b.idCommand != 0)
      if (CKTToolBarButtonEntry* e = FindInitialButton(static_cast<UINT>(b.idCommand)))
        copy.dropDown = e->m_pDropDown;
    copy.control = control;
    copies.push_back(copy);
  }
  if (copies.empty()) return;
  if (m_hRsrcImageWell) {
    target->m_hRsrcImageWell = m_hRsrcImageWell;
    target->m_hInstImageWell = m_hInstImageWell;
    if (HBITMAP bitmap = LoadSysColorBitmap(m_hInstImageWell, m_hRsrcImageWell, FALSE))
      target->AddReplaceBitmap(bitmap);
  }
  std::vector<TBBUTTON> records;
  for (const Copy& c : copies) {
    TBBUTTON r = c.button;
    // The enabled bit goes in inverted: a button enabled here has it cleared in the record.
    r.fsState ^= TBSTATE_ENABLED;
    records.push_back(r);
  }
  target->AddButtons(static_cast<int>(records.size()), records.data());
  target->m_nCount = target->GetButtonCount();
  target->m_bDelayedLayout = TRUE;
  // Must come before the loop below, which looks up the target's stored records to attach the
  // drop-downs.
  target->SaveInitialButtons();
  bool firstText = true;
  for (size_t i = 0; i < copies.size(); ++i) {
    const Copy& c = copies[i];
    const int index = static_cast<int>(i);
    if (!c.text.IsEmpty()) {
      // "---" goes first into the pool, so no copy's text has index 0.
      if (firstText) target->SetButtonText(index, "---");
      firstText = false;
      target->SetButtonText(index, c.text);
    }
    // The control's window itself moves to the target; it is not duplicated, so this bar is
    // without it until its parent is set back.
    if (c.control) {
      ::SetParent(c.control->m_hWnd, target->m_hWnd);
      target->PositionControl(c.control);
    }
    if (c.dropDown)
      if (CKTToolBarButtonEntry* e = target->FindInitialButton(static_cast<UINT>(c.button.idCommand))) {
        e->m_pDropDown = c.dropDown;
        // The record is shared and stays with this bar, so the target must not delete it or use it
        // after this bar has gone.
        e->m_bOwnsDropDown = 0;
      }
  }
  if (m_dwDrawTextMask) target->SetDrawTextFlags(m_dwDrawTextMask, m_dwDrawTextFlags);
}
