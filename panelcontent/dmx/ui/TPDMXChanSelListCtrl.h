// The channel list of the Channel Select pages: 512 rows "Ch1".."Ch512" with
// check boxes, the mask of the ticked channels (bit (c-1) % 8 of byte
// (c-1) / 8 for channel c) and a summary text that lists them.
#pragma once

#include "platform/base/Types.h"
#include "platform/framework/ListCtrl.h"

class CTPDMXChanSelListCtrl : public CListCtrl {
 public:
  static constexpr int kChannels = 512;
  static constexpr int kMaskBytes = 64;

  CTPDMXChanSelListCtrl();
  ~CTPDMXChanSelListCtrl() override = default;
  CTPDMXChanSelListCtrl(const CTPDMXChanSelListCtrl&) = delete;
  CTPDMXChanSelListCtrl& operator=(const CTPDMXChanSelListCtrl&) = delete;

  // The parent's summary text and buttons (-1 = none).
  void SetControls(int summaryId, int checkId, int uncheckId);
  // Fills the 512 rows (once).
  void FillChannels();
  // Ticks the channels of the mask and shows its summary.
  void SetChannelMask(const BYTE* mask);
  void GetChannelMask(BYTE* mask) const;
  // Ticks or clears the selected rows.
  void CheckSelected();
  void UncheckSelected();
  void UpdateSummary();
  // "Channels Selected\n" and the ticked channels, or "None".
  static CString SummaryText(const BYTE* mask);

 protected:
  BOOL OnItemChangedEx(NMHDR* header, LRESULT* result);
  void SetSelectedChecks(BOOL check);
  void ReadChecks(BYTE* mask) const;

  BYTE m_mask[kMaskBytes] = {};
  bool m_bReady = false;
  int m_nSummaryId = -1;
  int m_nCheckId = -1;
  int m_nUncheckId = -1;

  DECLARE_MESSAGE_MAP()
};
