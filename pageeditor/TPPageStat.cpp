/*
 * Answers each question by walking the device's file list anew, so nothing is cached and edits to
 * the project show at once. IsPageFile is the common filter. Name, number and title lookups go
 * through GetPageFile, while the questions about taken and free numbers work on the list that
 * PageNumbers builds.
 */
#include "pageeditor/TPPageStat.h"

#include <vector>

#include "pageeditor/PanelProject.h"
#include "pageeditor/TPPageEd.h"

namespace {

// Accepts null, so callers can pass an entry of the list straight in.
bool IsPageFile(const CFFile* file) {
  return file && file->GetFileType() == kFilePage;
}

}  // namespace

int CTPPageStat::CountPageFiles(int deviceCode, int box) const {
  const CFFiles* files = GetPanelDeviceFiles(deviceCode, box);
  int count = 0;
  // A null list ends the loop before its size is read, which leaves the count at 0.
  for (INT_PTR i = 0; files && i < files->GetSize(); ++i)
    if (IsPageFile(files->GetFile(i))) ++count;
  return count;
}

CFFile* CTPPageStat::GetPageFile(int deviceCode, int box, int n) const {
  const CFFiles* files = GetPanelDeviceFiles(deviceCode, box);
  if (!files || n < 0) return nullptr;
  int seen = 0;
  for (INT_PTR i = 0; i < files->GetSize(); ++i) {
    CFFile* file = files->GetFile(i);
    if (!IsPageFile(file)) continue;
    char name[kFlashNameMax + 1] = {};
    if (file->GetName(name) <= 0) continue;
    // Compares before counting, so n = 0 returns the first file that got this far.
    if (seen++ == n) return file;
  }
  return nullptr;
}

bool CTPPageStat::GetPageFileName(int deviceCode, int box, CString* out, int n) const {
  const CFFile* file = GetPageFile(deviceCode, box, n);
  if (!file || !out) return false;
  *out = file->GetName();
  return true;
}

bool CTPPageStat::GetPageNumber(int deviceCode, int box, int n, int* out) const {
  if (n < 0 || n >= CountPageFiles(deviceCode, box)) return false;
  const int number = CTPPageEd::ReadPageNumber(GetPageFile(deviceCode, box, n));
  if (number < 0 || number > kMaxPageNumber) return false;
  if (out) *out = number;
  return true;
}

bool CTPPageStat::GetPageTitle(int deviceCode, int box, CString* out, int n) const {
  const CFFile* file = GetPageFile(deviceCode, box, n);
  if (!file || !out) return false;
  CTPPageEd editor;
  // The text is read only after the editor has accepted the file.
  return editor.SetFile(file) && editor.GetText(out, 0);
}

bool CTPPageStat::PageExists(int deviceCode, int box, int page, int* index) const {
  if (page < 0 || page > kMaxPageNumber) return false;
  const std::vector<int> numbers = PageNumbers(deviceCode, box);
  // When two pages carry the same number, the first in list order gives the index.
  for (size_t n = 0; n < numbers.size(); ++n) {
    if (numbers[n] != page) continue;
    if (index) *index = static_cast<int>(n);
    return true;
  }
  return false;
}

int CTPPageStat::FindFreePageNumber(int deviceCode, int box) const {
  // Probing from 1 up, one step per page file, always ends on a free number.
  const std::vector<int> numbers = PageNumbers(deviceCode, box);
  // N page files can fill at most N of the slots 1 to N+1, so one stays free; slot 0 is there only
  // to keep indexes equal to numbers. Numbers 1, 2 and 4 give five slots and the answer 3. Numbers
  // beyond the slots cannot affect the answer and are skipped.
  std::vector<bool> taken(numbers.size() + 2, false);
  for (int number : numbers)
    if (number >= 0 && static_cast<size_t>(number) < taken.size()) taken[number] = true;
  int candidate = 1;
  while (taken[candidate]) ++candidate;
  return candidate;
}

std::vector<int> CTPPageStat::PageNumbers(int deviceCode, int box) {
  std::vector<int> numbers;
  const CFFiles* files = GetPanelDeviceFiles(deviceCode, box);
  for (INT_PTR i = 0; files && i < files->GetSize(); ++i) {
    const CFFile* file = files->GetFile(i);
    if (!IsPageFile(file)) continue;
    const int number = CTPPageEd::ReadPageNumber(file);
    // A number over the limit still takes an entry, as -1, so that positions in the vector stay
    // positions among the page files.
    numbers.push_back(number <= kMaxPageNumber ? number : -1);
  }
  return numbers;
}
