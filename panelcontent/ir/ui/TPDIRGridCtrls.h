// The grids of an IR device's code database: its components (the equipment
// on the device's outputs), its models, and the operations (IR codes) of one
// model. A grid keeps no copy of the database: every add, delete and edit
// reads it afresh from the project, changes it and saves it back.
#pragma once

#include "grid/GridCtrlSX.h"
#include "project/DeviceInfo.h"

class CScrollView;
class CTPDIRFileInfo;

// What the three grids share: the device, the owning view, the delete
// question and the deferred reload and sort of a paste.
class CTPDIRGridCtrl : public CGridCtrlSX {
 public:
  CTPDIRGridCtrl(CScrollView* view, const char* layoutEntry);
  ~CTPDIRGridCtrl() override = default;
  CTPDIRGridCtrl(const CTPDIRGridCtrl&) = delete;
  CTPDIRGridCtrl& operator=(const CTPDIRGridCtrl&) = delete;

  const CDeviceInfo& GetDevice() const { return m_device; }
  CScrollView* GetView() const { return m_pView; }

  // A paste or a clear changes many cells: the rows are sorted and shown again once, after all of them.
  BOOL PasteFromClipboard(int row, int col, LPCSTR text, BOOL selectPasted = TRUE) override;
  void ClearSelectedText() override;

  void OnInsertKey(NMHDR* header, LRESULT* result);
  void OnDeleteKey(NMHDR* header, LRESULT* result);
  LRESULT OnReloadMessage(WPARAM wParam, LPARAM lParam);

 protected:
  virtual void Add() = 0;
  virtual void DeleteSelected() = 0;
  // Empties the grid and loads it again from the database.
  virtual void Reload() = 0;
  // Sorts what a paste left unsorted (and saves).
  virtual void SortAfterBatch() {}

  void InsertColumns(const char* const* headings, int count);
  // Reads the database; when the device lacks its files, says so and returns false.
  bool ReadOrRefuse(CTPDIRFileInfo& info);
  // Asks the delete question for the selected rows: the row range, or false.
  bool AskDelete(const CString& oneName, bool oneKnown, const char* noObject, const char* several, int* minRow,
                 int* maxRow);
  void ScheduleReload();
  void ReloadKeepingWidths();
  void UpdateViews(LPARAM hint, bool withSelection);
  bool InBatch() const { return m_nBatch > 0; }

  CDeviceInfo m_device;
  CScrollView* m_pView;
  int m_nBatch = 0;
  bool m_bSortPending = false;
  bool m_bReloadPending = false;
  bool m_bReloadPosted = false;
  bool m_bRefused = false;

  DECLARE_MESSAGE_MAP()
};

class CTPDIRComGridCtrl : public CTPDIRGridCtrl {
 public:
  static constexpr int kMostComponents = 16;
  explicit CTPDIRComGridCtrl(CScrollView* view);

  void LoadComponents(const CDeviceInfo& device);
  void AddComponent();
  void DeleteSelectedComponents();
  // Gives every "Model" cell the current model list and its component's model.
  void RefreshModelLists();

  void OnCellEditEnd(int row, int col, LPCSTR text) override;
  void OnCellToggled(const CCellID* cell) override;
  int CellTextLimit(int row, int col) const override;

 protected:
  void Add() override { AddComponent(); }
  void DeleteSelected() override { DeleteSelectedComponents(); }
  void Reload() override;
  void SortAfterBatch() override;
  void FillModelCell(int row, const CTPDIRFileInfo& info, int modelId);
};

class CTPDIRModGridCtrl : public CTPDIRGridCtrl {
 public:
  explicit CTPDIRModGridCtrl(CScrollView* view);

  void LoadModels(const CDeviceInfo& device);
  void AddModel();
  void DeleteSelectedModels();

  void OnCellEditEnd(int row, int col, LPCSTR text) override;
  // "In Use" follows the database, not the click.
  void OnCellToggled(const CCellID* cell) override;
  int CellTextLimit(int row, int col) const override;

 protected:
  void Add() override { AddModel(); }
  void DeleteSelected() override { DeleteSelectedModels(); }
  void Reload() override;
};

class CTPDIRMcdGridCtrl : public CTPDIRGridCtrl {
 public:
  static constexpr int kMostOperations = 250;
  explicit CTPDIRMcdGridCtrl(CScrollView* view);

  void LoadOperations(const CDeviceInfo& device, int modelIndex);
  void AddOperation();
  void DeleteSelectedOperations();
  int GetModelIndex() const { return m_nModelIndex; }

  void OnCellEditEnd(int row, int col, LPCSTR text) override;
  void OnCellToggled(const CCellID* /*cell*/) override {}
  int CellTextLimit(int row, int col) const override;

 protected:
  void Add() override { AddOperation(); }
  void DeleteSelected() override { DeleteSelectedOperations(); }
  void Reload() override;
  void SortAfterBatch() override;

  int m_nModelIndex = -1;
};
