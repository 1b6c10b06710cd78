// The grids of a touch panel's four name files (areas, channels, presets,
// events). A grid shows one row per name of one device's file, in file order
// under one heading row, with the name's numbers in numeric cells and its
// text in a text cell. It keeps no list of its own: every add, delete and
// edit reads the file afresh from the project, changes it and stores it
// back. The four grids differ only in the data of their kind.
#pragma once

#include "grid/GridCtrlSX.h"
#include "project/DeviceInfo.h"

class CScrollView;
class CTPNamesFileInfo;

// What sets one name grid apart from the others.
struct NamesGridKind {
  int kind;                 // the name-file kind, 1..4
  const char* layoutEntry;  // the column layout's entry in the "VeskEdit" section
  const char* columns[3];   // headings in order; null after the last
  bool hasSecondNumber;     // column 1 shows the second number (+1)
  int secondMaximum;        // the second number cell's largest value
  bool firstPlusOne;        // column 0 shows the first number + 1
  int textColumn;
  const char* newText;         // the text of an added name
  const char* deleteOne;       // one row, "%s" its name's text
  const char* deleteUnnamed;   // one row without a name
  const char* deleteSeveral;   // "%d" the number of rows
};

// The message a name grid posts itself to show the file again.
constexpr UINT WM_NAMESGRID_RELOAD = WM_APP + 0x121;

class CTPNamesGridCtrl : public CGridCtrlSX {
 public:
  static constexpr int kMostNames = 255;

  CTPNamesGridCtrl(CScrollView* view, const NamesGridKind& kind);
  ~CTPNamesGridCtrl() override = default;
  CTPNamesGridCtrl(const CTPNamesGridCtrl&) = delete;
  CTPNamesGridCtrl& operator=(const CTPNamesGridCtrl&) = delete;

  // Fills a grid without columns with the device's names.
  void LoadNames(const CDeviceInfo& device);
  // Appends a new name to the file and a row for it.
  void AddName();
  // Asks, then deletes the names of the selected rows.
  void DeleteSelectedNames();

  // Stores an edited cell (also a pasted, cut or cleared one) into the file.
  void OnCellEditEnd(int row, int col, LPCSTR text) override;
  void OnCellToggled(const CCellID* cell) override;
  int CellTextLimit(int row, int col) const override;
  // A paste or a clear changes many cells: the rows are put in order once, after all of them.
  BOOL PasteFromClipboard(int row, int col, LPCSTR text, BOOL selectPasted = TRUE) override;
  void ClearSelectedText() override;

  const CDeviceInfo& GetDevice() const { return m_device; }
  CScrollView* GetView() const { return m_pView; }
  const NamesGridKind& GetKind() const { return m_kind; }

  void OnInsertKey(NMHDR* header, LRESULT* result);
  LRESULT OnReloadNames(WPARAM wParam, LPARAM lParam);
  void OnDeleteKey(NMHDR* header, LRESULT* result);

 protected:
  void AppendRow(int id, int first, int second, const CString& text);
  // Empties the grid and loads it again from the file, keeping the column widths.
  void ReloadNames();
  // The same once the edit that asks for it has ended: an edit box that stores
  // its text is still at work and must not be closed under it.
  void ScheduleReload();
  // Tells the user that the device has no such file, so a change cannot be kept.
  void RefuseMissingFile();
  void BeginBatch() { ++m_nBatch; }
  void EndBatch();

  CDeviceInfo m_device;
  CScrollView* m_pView;
  NamesGridKind m_kind;
  // While a paste or a clear runs: what it leaves to do when it ends.
  int m_nBatch = 0;
  bool m_bSortPending = false;
  bool m_bReloadPending = false;
  bool m_bRefused = false;
  bool m_bReloadPosted = false;

  DECLARE_MESSAGE_MAP()
};

class CTPAreaNamesGridCtrl : public CTPNamesGridCtrl {
 public:
  explicit CTPAreaNamesGridCtrl(CScrollView* view);
};

class CTPChannelNamesGridCtrl : public CTPNamesGridCtrl {
 public:
  explicit CTPChannelNamesGridCtrl(CScrollView* view);
};

class CTPPresetNamesGridCtrl : public CTPNamesGridCtrl {
 public:
  explicit CTPPresetNamesGridCtrl(CScrollView* view);
};

class CTPEventNamesGridCtrl : public CTPNamesGridCtrl {
 public:
  explicit CTPEventNamesGridCtrl(CScrollView* view);
};
