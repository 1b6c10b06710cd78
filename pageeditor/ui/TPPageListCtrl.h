// The page picker: the panel's fixed goto targets (no page, the start page,
// the previous page and the built-in screens; or only "Utils") followed by a
// device's pages, in three columns, each row carrying its goto code. A click
// on a column heading sorts by that column, the other way round each time.
#pragma once

#include "platform/framework/ListCtrl.h"

class CTPPageListCtrl : public CListCtrl {
 public:
  enum Mode { kAllTargets = 0, kUtilsOnly = 1 };
  static constexpr int kFixedTargetCount = 22;
  static constexpr int kNoPage = 0xFFFF;
  static constexpr int kStartPage = 0x0000;
  static constexpr int kUtils = 0xFFFD;

  struct FixedTarget {
    int code;
    const char* name;
  };
  // The fixed targets in list order.
  static const FixedTarget kFixedTargets[kFixedTargetCount];

  CTPPageListCtrl() = default;
  ~CTPPageListCtrl() override;

  // Builds the list for the device; called once, when the holding dialog opens.
  void FillList(int deviceCode, int box, int mode);
  // The goto code of the first selected row (in the "Utils"-only mode,
  // "Utils" reads as no page); false when nothing is selected.
  bool GetSelectedPage(int* code) const;
  // Selects the row with the goto code and scrolls it into view.
  bool SelectPage(int code);
  bool SelectUtilsPage() { return SelectPage(kUtils); }
  // Sorts by a column in the direction of its flag and flips the flag, keeping the selection.
  void SortColumn(int column);
  // The order of two goto codes in the first column: pages by number, then
  // the built-in screens, then "Start Page", then "No Page Selected".
  static int CompareCodes(int a, int b);
  int GetMode() const { return m_mode; }

 protected:
  void OnColumnClick(NMHDR* header, LRESULT* result);

 private:
  int AddRow(int code, const char* number, const char* name, const char* title);

  int m_deviceCode = 0;
  int m_box = 0;
  int m_mode = kAllTargets;
  bool m_ascending[3] = {true, true, true};

  DECLARE_MESSAGE_MAP()
};
