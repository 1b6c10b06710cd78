// The toolbar's layout: where its rows wrap and how large it is for each way
// the docking framework asks, written into the control only when committed.
#include <algorithm>
#include <vector>

#include "uitoolkit/bars/ExpButton.h"
#include "uitoolkit/bars/ToolBar.h"

namespace {

// A width meant to keep everything in one row. SizeToolBar also tests for this exact value and
// then skips its search.
constexpr int kUnlimited = 32767;

bool Hidden(const TBBUTTON& b) {
  return (b.fsState & TBSTATE_HIDDEN) != 0;
}
bool Wraps(const TBBUTTON& b) {
  return (b.fsState & TBSTATE_WRAP) != 0;
}
bool PlainSeparator(const TBBUTTON& b) {
  return (b.fsStyle & TBSTYLE_SEP) && b.idCommand == 0;
}
// A separator with a command id keeps room for a child control; the same id finds that control
// through GetDlgItem.
bool ControlSlot(const TBBUTTON& b) {
  return (b.fsStyle & TBSTYLE_SEP) && b.idCommand != 0;
}

// Insets an empty rectangle, so borders come out as a negative size: 3 on the left and 1 on the
// right give left 3, right -1, width -4. Adding this to a length takes the borders off, and
// subtracting it from a size puts them on.
CRect EmptyInsets(const CKTControlBar* bar, BOOL horizontal) {
  CRect r(0, 0, 0, 0);
  bar->CalcInsideRect(r, horizontal);
  return r;
}

}  // namespace

// Measures with the control's present rectangles but takes the flags from the array when one is
// given, so a trial wrap can be sized without writing it. The index must mean the same button in
// both.
SIZE CKTToolBar::GetButtonSize(TBBUTTON* buttons, int index) {
  CRect r;
  if (!SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)))
    r = CRect(0, 0, 0, 0);
  TBBUTTON own{};
  const TBBUTTON* b = buttons ? &buttons[index] : nullptr;
  if (!b) {
    GetButton(index, &own);
    b = &own;
  }
  if (b->fsStyle & TBSTYLE_SEP) {
    // A separator is as high as the buttons, whatever gap the control keeps under it now.
    const int width = r.Width() > 0 ? r.Width() : b->iBitmap;
    // At a row end a separator turns from a gap between buttons into a gap between rows: one 8
    // wide counts as 0 wide and 8 high.
    if (Wraps(*b)) return SIZE{0, width};
    return SIZE{width, HIWORD(SendMessage(TB_GETBUTTONSIZE))};
  }
  return SIZE{r.Width(), r.Height()};
}

// Sets the wrap flags in the array only and returns the number of rows. Four buttons 23 wide in a
// width of 50 reach 69 at the third, so the second gets the flag and the result is 2. A width of 0
// puts each plain button in a row of its own.
int CKTToolBar::WrapToolBar(TBBUTTON* buttons, int count, int width) {
  int wraps = 0;
  int x = 0;
  for (int i = 0; i < count; ++i) {
    buttons[i].fsState &= ~TBSTATE_WRAP;
    if (Hidden(buttons[i])) continue;
    x += GetButtonSize(buttons, i).cx;
    if (x <= width) continue;
    int at = -1;
    // A plain separator of this row is the best place for a break.
    for (int j = i; j >= 0 && !Wraps(buttons[j]); --j) {
      if (PlainSeparator(buttons[j]) && !Hidden(buttons[j])) {
        at = j;
        break;
      }
    }
    // Else the row ends before the button that does not fit (never at a control).
    if (at < 0) {
      for (int j = i - 1; j >= 0 && !Wraps(buttons[j]); --j) {
        if (!Hidden(buttons[j]) && !ControlSlot(buttons[j])) {
          at = j;
          break;
        }
      }
    }
    if (at < 0) continue;  // the row stays too long
    buttons[at].fsState |= TBSTATE_WRAP;
    ++wraps;
    // The loop goes on with the button after the break, so buttons already counted past it are
    // measured again for the new row.
    i = at;
    x = 0;
  }
  return wraps + 1;
}

// Adds up the rows as the flags stand. Two buttons of 23 by 22, a wrapped separator of 8 and one
// more button give 46 by 52: 22 for the first row, 8 for the gap, 22 for the second, before any
// room for the chevron.
SIZE CKTToolBar::CalcSize(TBBUTTON* buttons, int count) {
  SIZE result{0, 0};
  int rowTop = 0;
  int rowWidth = 0;
  int rowHeight = 0;
  for (int i = 0; i < count; ++i) {
    if (Hidden(buttons[i])) continue;
    const SIZE size = GetButtonSize(buttons, i);
    rowWidth += size.cx;
    rowHeight = std::max<int>(rowHeight, size.cy);
    result.cx = std::max<LONG>(result.cx, rowWidth);
    result.cy = std::max<LONG>(result.cy, rowTop + size.cy);
    if (Wraps(buttons[i])) {
      rowTop += rowHeight;
      if (buttons[i].fsStyle & TBSTYLE_SEP) rowTop += size.cy;
      rowWidth = 0;
      rowHeight = 0;
    }
  }
  // Room for the chevron is added along the bar, but not for a floating bar outside a rebar.
  if (HasExpandButton() && (m_nCustomizable || HasHiddenButtons()) && (m_bInReBar || !IsFloating())) {
    if (IsHorizontal())
      result.cx += KT_EXPAND_BUTTON_EXTENT;
    else
      result.cy += KT_EXPAND_BUTTON_EXTENT;
  }
  return result;
}

// Leaves the chosen wraps in the array. Horizontally the length is a width, and the bar shrinks to
// the narrowest one with as many rows; vertically it is a height, and the width is searched to
// match it.
void CKTToolBar::SizeToolBar(TBBUTTON* buttons, int count, int length, BOOL vertical) {
  if (!vertical) {
    if (length == kUnlimited) {
      WrapToolBar(buttons, count, kUnlimited);
      return;
    }
    const int target = WrapToolBar(buttons, count, length);
    if (WrapToolBar(buttons, count, 0) != target) {
      // The narrowest width that still gives the rows the length gives.
      int low = 0;
      int high = length;
      // High gives the wanted rows and low does not. Three buttons of 23 in a length of 60 make
      // two rows; the search narrows to 45 and 46 and ends with 46.
      for (;;) {
        const int mid = (low + high) / 2;
        if (WrapToolBar(buttons, count, mid) == target) {
          if (high == mid) break;
          high = mid;
        } else if (low == mid) {
          WrapToolBar(buttons, count, high);
          break;
        } else {
          low = mid;
        }
      }
    }
    WrapToolBar(buttons, count, CalcSize(buttons, count).cx);
    return;
  }
  // The two extremes bound the search: narrowest and tallest, then one row.
  WrapToolBar(buttons, count, 0);
  SIZE sizeMin = CalcSize(buttons, count);
  WrapToolBar(buttons, count, kUnlimited);
  SIZE sizeMax = CalcSize(buttons, count);
  while (sizeMin.cx < sizeMax.cx) {
    const int mid = static_cast<int>((sizeMin.cx + sizeMax.cx) / 2);
    WrapToolBar(buttons, count, mid);
    const SIZE sizeMid = CalcSize(buttons, count);
    if (sizeMid.cy > length) {
      // Halving rounds down, so with neighbouring bounds such as 100 and 101 the middle stays 100;
      // taking the upper bound ends the loop.
      if (mid == sizeMin.cx) {
        WrapToolBar(buttons, count, static_cast<int>(sizeMax.cx));
        break;
      }
      sizeMin.cx = mid;
    } else if (sizeMid.cy < length) {
      sizeMax.cx = mid;
    } else {
      break;
    }
  }
}

// Works on a copy of the buttons, so a query leaves the control's buttons alone and only LM_COMMIT
// writes them. The chevron's size and visibility are brought up to date in either case. A length
// of -1 means that none was given.
SIZE CKTToolBar::CalcLayout(DWORD mode, int length) {
  std::vector<TBBUTTON> buttons = ReadButtons();
  const int count = static_cast<int>(buttons.size());
  TBBUTTON* data = buttons.data();
  // A bar of fixed size skips this and keeps the wraps it has.
  if (!(m_dwStyle & CBRS_SIZE_FIXED) && count > 0) {
    const bool dynamic = (m_dwStyle & CBRS_SIZE_DYNAMIC) != 0;
    // Floating: the most recently used width, asked for or because the bar floats.
    const bool mruWidth = dynamic && ((mode & LM_MRUWIDTH) ||
                                      (!(mode & (LM_HORZDOCK | LM_VERTDOCK)) && length == -1 &&
                                       (m_dwStyle & CBRS_FLOATING)));
    if (mruWidth) {
      SizeToolBar(data, count, static_cast<int>(m_nMRUWidth), FALSE);
    } else if (dynamic && (mode & LM_HORZDOCK)) {
      WrapToolBar(data, count, kUnlimited);
      WrapToolBar(data, count, static_cast<int>(CalcSize(data, count).cx));
    } else if (dynamic && (mode & LM_VERTDOCK)) {
      // A width of 0 stacks the buttons for a bar docked at a side.
      SizeToolBar(data, count, 0, FALSE);
    } else if (dynamic && length != -1) {
      const CRect inset = EmptyInsets(this, (mode & LM_HORZ) != 0);
      const BOOL lengthY = (mode & LM_LENGTHY) != 0;
      // The inset is negative, so a length of 100 with borders of 4 leaves 96 for the buttons.
      SizeToolBar(data, count, length + (lengthY ? inset.Height() : inset.Width()), lengthY);
    } else {
      SizeToolBar(data, count, (mode & LM_HORZ) ? kUnlimited : 0, FALSE);
    }
  }
  SIZE size = CalcSize(data, count);

  if (mode & LM_COMMIT) {
    // The flag is off while the buttons are written and put back afterwards, so a layout that was
    // pending stays pending.
    const BOOL delayed = m_bDelayedLayout;
    m_bDelayedLayout = FALSE;
    struct Slot {
      int index;
      UINT id;
      CRect before;
    };
    // The old rectangles must be read before SetButton moves the items. Each control then shifts
    // by the difference, which keeps its offset within the slot: from left 50 to left 10 moves it
    // by -40.
    std::vector<Slot> slots;
    for (int i = 0; i < count; ++i) {
      if (!ControlSlot(data[i]) || Hidden(data[i])) continue;
      Slot slot{i, static_cast<UINT>(data[i].idCommand), CRect(0, 0, 0, 0)};
      SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&slot.before));
      slots.push_back(slot);
    }
    if ((m_dwStyle & (CBRS_FLOATING | CBRS_SIZE_DYNAMIC)) == (CBRS_FLOATING | CBRS_SIZE_DYNAMIC))
      m_nMRUWidth = static_cast<UINT>(size.cx);
    for (int i = 0; i < count; ++i) SetButton(i, &data[i]);
    for (const Slot& slot : slots) {
      CWnd* control = GetDlgItem(static_cast<int>(slot.id));
      CRect after;
      if (!control ||
          !SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(slot.index), reinterpret_cast<LPARAM>(&after)))
        continue;
      CRect at;
      control->GetWindowRect(&at);
      ScreenToClient(&at);
      control->SetWindowPos(nullptr, at.left + after.left - slot.before.left,
                            at.top + after.top - slot.before.top, 0, 0,
                            SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE);
    }
    m_bDelayedLayout = delayed;
  }

  bool expandChanged = false;
  if (CKTExpButton* expand = GetExpandButton()) {
    // IsWindowVisible also fails when a parent is hidden, so the chevron's own style counts too.
    const bool wasVisible = expand->IsWindowVisible() != FALSE || (expand->GetStyle() & WS_VISIBLE);
    if ((m_dwStyle & CBRS_FLOATING) || (!m_nCustomizable && !HasHiddenButtons())) {
      if (wasVisible) {
        expand->ShowWindow(SW_HIDE);
        expandChanged = true;
      }
    } else {
      const SIZE want = IsHorizontal() ? SIZE{12, size.cy - 2} : SIZE{size.cx - 2, 12};
      CRect now;
      expand->GetWindowRect(&now);
      if (now.Width() != want.cx || now.Height() != want.cy || !wasVisible) {
        expand->SetWindowPos(nullptr, 0, 0, want.cx, want.cy,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        expandChanged = !wasVisible;
      }
    }
  }

  const CRect inset = EmptyInsets(this, (mode & LM_HORZ) != 0);
  size.cx -= inset.Width();
  size.cy -= inset.Height();
  const SIZE least = CControlBar::CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZ) != 0);
  size.cx = std::max(size.cx, least.cx);
  size.cy = std::max(size.cy, least.cy);
  // Posted rather than sent, so the command update comes after this layout has returned.
  if (expandChanged) PostMessage(WM_IDLEUPDATECMDUI, TRUE);
  return size;
}

// Only measures, as LM_COMMIT is not passed; the overflow code relies on this for its trial sizes.
SIZE CKTToolBar::CalcFixedLayout(BOOL stretch, BOOL horizontal) {
  return CalcLayout((stretch ? LM_STRETCH : 0) | (horizontal ? LM_HORZ : 0), -1);
}

SIZE CKTToolBar::CalcDynamicLayout(int length, DWORD mode) {
  // Plain questions about a docked size go the fixed way, which drops the dock flags; commits and
  // recent-width requests keep their full mode.
  if (length == -1 && !(mode & (LM_MRUWIDTH | LM_COMMIT)) && (mode & (LM_HORZDOCK | LM_VERTDOCK)))
    return CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZ) != 0);
  return CalcLayout(mode, length);
}

namespace {
DWORD CommitMode(DWORD barStyle) {
  if ((barStyle & (CBRS_FLOATING | CBRS_SIZE_DYNAMIC)) == (CBRS_FLOATING | CBRS_SIZE_DYNAMIC))
    return LM_HORZ | LM_MRUWIDTH;
  if (barStyle & CBRS_ORIENT_HORZ) return LM_HORZ | LM_HORZDOCK;
  return LM_VERTDOCK;
}
}  // namespace

void CKTToolBar::Layout() {
  m_bDelayedLayout = FALSE;
  // The length of 0 has no effect, because CommitMode's flags pick a branch of CalcLayout that
  // does not read it.
  CalcDynamicLayout(0, CommitMode(m_dwStyle) | LM_COMMIT);
}

void CKTToolBar::OnBarStyleChange(DWORD oldStyle, DWORD newStyle) {
  if (m_hWnd && ((oldStyle ^ newStyle) & CBRS_BORDER_ANY))
    SetWindowPos(nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER | SWP_DRAWFRAME);
  m_bDelayedLayout = TRUE;
  if (oldStyle != newStyle && m_hWnd) {
    // Buttons hidden for the old position come back first, so that the new layout counts them.
    RestoreHiddenButtons();
    CalcDynamicLayout(-1, LM_COMMIT | CommitMode(newStyle));
  }
}
