/*
 * Keeps a bit mask of the ticked rows in step with the list's check boxes and with a text on the
 * parent window. FillChannels must come first, since it clears the mask and SetChannelMask can
 * only tick rows that exist. Ticks by the user, and those made by CheckSelected and
 * UncheckSelected, arrive in OnItemChangedEx, which rebuilds the mask and the text. m_bReady shuts
 * that handler while the code itself sets many boxes.
 */
#include "panelcontent/dmx/ui/TPDMXChanSelListCtrl.h"

#include <algorithm>
#include <cstring>

#include "platform/window/Window.h"

BEGIN_MESSAGE_MAP(CTPDMXChanSelListCtrl, CListCtrl)
ON_NOTIFY_REFLECT_EX(LVN_ITEMCHANGED, &CTPDMXChanSelListCtrl::OnItemChangedEx)
END_MESSAGE_MAP()

CTPDMXChanSelListCtrl::CTPDMXChanSelListCtrl() = default;

void CTPDMXChanSelListCtrl::SetControls(int summaryId, int checkId, int uncheckId) {
  m_nSummaryId = summaryId;
  m_nCheckId = checkId;
  m_nUncheckId = uncheckId;
}

void CTPDMXChanSelListCtrl::FillChannels() {
  if (GetItemCount() > 0) return;
  // SetCheck raises LVN_ITEMCHANGED; with the flag down the handler does not reread the whole list
  // for each row.
  m_bReady = false;
  SendMessage(WM_SETREDRAW, FALSE);
  RECT client{};
  GetClientRect(&client);
  InsertColumn(0, "Img", LVCFMT_LEFT, std::max<int>(0, static_cast<int>(client.right - client.left) - 16));
  SetExtendedStyle(GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  for (int c = 1; c <= kChannels; ++c) {
    const int row = InsertItem(c - 1, CString::Formatted("Ch%d", c));
    SetCheck(row, FALSE);
  }
  SendMessage(WM_SETREDRAW, TRUE);
  std::memset(m_mask, 0, sizeof m_mask);
  m_bReady = true;
  UpdateSummary();
}

void CTPDMXChanSelListCtrl::SetChannelMask(const BYTE* mask) {
  m_bReady = false;
  std::memcpy(m_mask, mask, sizeof m_mask);
  for (int c = 0; c < kChannels && c < GetItemCount(); ++c) {
    // Row c stands for channel c + 1: for channel 10, c is 9, which gives bit 1 of byte 1 (0x02).
    const BOOL on = (m_mask[c / 8] >> (c % 8)) & 1;
    if (GetCheck(c) != on) SetCheck(c, on);
  }
  m_bReady = true;
  UpdateSummary();
}

void CTPDMXChanSelListCtrl::GetChannelMask(BYTE* mask) const { std::memcpy(mask, m_mask, sizeof m_mask); }

void CTPDMXChanSelListCtrl::ReadChecks(BYTE* mask) const {
  std::memset(mask, 0, kMaskBytes);
  for (int c = 0; c < kChannels && c < GetItemCount(); ++c)
    if (GetCheck(c)) mask[c / 8] = static_cast<BYTE>(mask[c / 8] | (1 << (c % 8)));
}

void CTPDMXChanSelListCtrl::SetSelectedChecks(BOOL check) {
  if (GetSelectedCount() == 0) return;
  // SetCheck changes a row's state image and not its selection, so the walk from one selected row
  // to the next is not disturbed.
  for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(row, LVNI_SELECTED))
    SetCheck(row, check);
}

void CTPDMXChanSelListCtrl::CheckSelected() { SetSelectedChecks(TRUE); }
void CTPDMXChanSelListCtrl::UncheckSelected() { SetSelectedChecks(FALSE); }

CString CTPDMXChanSelListCtrl::SummaryText(const BYTE* mask) {
  CString text = "Channels Selected\n";
  bool any = false;
  for (int c = 0; c < kChannels; ++c) {
    if (!((mask[c / 8] >> (c % 8)) & 1)) continue;
    text += CString::Formatted(any ? ", %d" : "%d", c + 1);
    any = true;
  }
  if (!any) text += "None";
  return text;
}

void CTPDMXChanSelListCtrl::UpdateSummary() {
  if (m_nSummaryId < 0) return;
  if (CWnd* parent = GetParent()) parent->SetDlgItemText(m_nSummaryId, SummaryText(m_mask));
}

BOOL CTPDMXChanSelListCtrl::OnItemChangedEx(NMHDR* header, LRESULT* result) {
  *result = 0;
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
  if (!m_bReady || !(change->uChanged & LVIF_STATE)) return FALSE;
  // The check box is the state image held in these bits; a mere change of selection or focus
  // leaves them alike and is passed over.
  if (((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK) == 0) return FALSE;
  BYTE now[kMaskBytes];
  ReadChecks(now);
  if (std::memcmp(now, m_mask, sizeof m_mask) != 0) {
    std::memcpy(m_mask, now, sizeof m_mask);
    UpdateSummary();
  }
  return FALSE;  // the page hears of it too
}
