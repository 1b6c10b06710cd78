// A list of a panel's areas ("Num" and "Name"), each row carrying its area
// number. Filled with a range of areas or area by area; a click on a
// heading sorts by that column, the other way round on each click.
#pragma once

#include "platform/framework/ListCtrl.h"

class CTPLCDAreaListCtrl : public CListCtrl {
 public:
  CTPLCDAreaListCtrl() = default;
  ~CTPLCDAreaListCtrl() override;

  // Mode 0 lists the areas from min(from, to) up to, not including,
  // max(from, to); other modes and negative bounds leave the list empty.
  void FillAreas(int mode, int id1, int id2, int from, int to);
  bool AddArea(int area);
  bool RemoveArea(int area);
  bool HasArea(int area) const;
  bool FindAreaIndex(int area, int* index) const;
  bool SelectArea(int area);
  bool ClearSelection();
  // The selected rows' areas in list order; -1 when there are no (more).
  int GetFirstSelectedArea();
  int GetNextSelectedArea();
  void SortColumn(int column);

 protected:
  void OnColumnClick(NMHDR* header, LRESULT* result);

 private:
  void AddColumns();
  int AppendRow(int area);

  int m_mode = 0;
  int m_id1 = 0;
  int m_id2 = 0;
  bool m_columns = false;
  int m_next = -1;
  bool m_ascending[2] = {true, true};

  DECLARE_MESSAGE_MAP()
};
