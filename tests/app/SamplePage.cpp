// Writes a touch panel's page file, as the page editor makes it, for the
// simulated devices of the end-to-end tests to hold in their flash:
//   app_sample_page CODE BOX PATH
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pageeditor/TPPageEd.h"
#include "project/FFile.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: app_sample_page CODE BOX PATH\n");
    return 2;
  }
  CFFile blank;
  blank.SetName("PAGE0001PAG_");
  blank.SetDevice(std::atoi(argv[1]), std::atoi(argv[2]));
  if (!CTPPageEd::InitNewPage(&blank)) return 1;
  CTPPageEd page;
  page.SetFile(&blank);
  // Every kind of widget the page shows: a grid of buttons, a slider and a
  // text. Enough of them that reading the page takes a moment on a slow line.
  bool made = true;
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 3; ++column) made = made && page.AddWidget(10 + 90 * column, 10 + 40 * row, 1);
  made = made && page.AddWidget(290, 20, 0) && page.AddWidget(10, 190, 2);
  if (!made) return 1;
  const std::vector<BYTE> data = page.Data();
  FILE* out = std::fopen(argv[3], "wb");
  if (!out) return 1;
  const bool written = std::fwrite(data.data(), 1, data.size(), out) == data.size();
  return std::fclose(out) == 0 && written ? 0 : 1;
}
