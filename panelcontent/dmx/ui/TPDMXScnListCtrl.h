// The scene list of the scene editor's Levels and Edit Scene pages: one row
// per held scene (number, area, preset, name, channel count), sortable by
// each column. The list is virtual: it keeps the scene numbers in the order
// shown and asks the scenes for their texts only for the rows on screen, so
// opening it costs the same for ten scenes as for thousands.
#pragma once

#include <unordered_map>
#include <vector>

#include "platform/framework/ListCtrl.h"

class CTPDMXIndexData;
class CTPDMXScene;

class CTPDMXScnListCtrl : public CListCtrl {
 public:
  static constexpr int kMostRows = 32000;
  enum Column : int { kColNum, kColArea, kColPreset, kColName, kColNumCh, kColumnCount };

  CTPDMXScnListCtrl() = default;
  ~CTPDMXScnListCtrl() override = default;
  CTPDMXScnListCtrl(const CTPDMXScnListCtrl&) = delete;
  CTPDMXScnListCtrl& operator=(const CTPDMXScnListCtrl&) = delete;

  // Shows the held scenes in ascending number and selects the first row.
  void FillScenes(CTPDMXIndexData* indexData);
  // The scene number of the selected row; -1 when none is selected.
  int GetSelectedScene() const;
  // Selects and shows the scene's row; false when it has none.
  bool SelectScene(int number);
  // Shows the scene's row again (its texts come from the scene).
  void UpdateScene(int number);
  // Removes the scene's row (the scene itself is the caller's).
  void RemoveScene(int number);
  bool FindRow(int number, int* row) const;
  // The held scene of that number; null when none. Found through the list's
  // own table, so that painting a row costs the same however many scenes there are.
  CTPDMXScene* SceneOf(int number) const;
  // The scene number a row shows; -1 outside the list.
  int GetSceneAt(int row) const;
  int GetRowCount() const { return static_cast<int>(m_rows.size()); }
  // Sorts by a column: ascending first, reversing on each further click of it.
  void SortByColumn(int column);

 protected:
  void OnGetDispInfo(NMHDR* header, LRESULT* result);
  void OnColumnClick(NMHDR* header, LRESULT* result);
  void OnKeyDown(NMHDR* header, LRESULT* result);
  CString CellText(int number, int column) const;

  CTPDMXIndexData* m_pIndexData = nullptr;
  std::vector<int> m_rows;  // the scene number of each row
  std::unordered_map<int, CTPDMXScene*> m_byNumber;
  bool m_bColumns = false;
  bool m_ascending[kColumnCount] = {true, true, true, true, true};
  mutable CString m_text;  // the text last handed out

  DECLARE_MESSAGE_MAP()
};
