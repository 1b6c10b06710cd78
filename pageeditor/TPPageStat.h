// A device's page files in the open project: how many there are, the n-th
// one's name, number and title, whether a page number is taken, and the
// number a new page gets. Pages count in the order of the device's file list;
// only files of the page type count.
#pragma once

#include <vector>

#include "platform/base/String.h"
#include "project/FFile.h"

class CTPPageStat {
 public:
  static constexpr int kMaxPageNumber = 9999;

  CTPPageStat() = default;
  virtual ~CTPPageStat() = default;

  // 0 when there is no project, no such device or no page files.
  int CountPageFiles(int deviceCode, int box) const;
  // The n-th page file (the project keeps it); null when none.
  CFFile* GetPageFile(int deviceCode, int box, int n) const;
  bool GetPageFileName(int deviceCode, int box, CString* out, int n) const;
  // The number the name "PAGE%04dPAG_" gives; false when n is out of range or
  // the name gives no number from 0 to 9999.
  bool GetPageNumber(int deviceCode, int box, int n, int* out) const;
  // The title of the page record, read through a copy of the file.
  bool GetPageTitle(int deviceCode, int box, CString* out, int n) const;
  // Whether a page file carries that number (0..9999); its index among the
  // page files goes to index when that is not null.
  bool PageExists(int deviceCode, int box, int page, int* index = nullptr) const;
  // The smallest page number from 1 up that no page file carries.
  int FindFreePageNumber(int deviceCode, int box) const;

 private:
  // The number of each page file in order, -1 where the name gives none.
  static std::vector<int> PageNumbers(int deviceCode, int box);
};
