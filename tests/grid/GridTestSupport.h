// A parent window that records what a grid tells it, on the offscreen Qt
// host, and a grid of small, known geometry inside it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "grid/GridCtrl.h"

struct GridNotice {
  UINT message;
  int code;  // WM_NOTIFY: the code; WM_COMMAND: the notification code
  int row;
  int col;
};

class GridTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Makes a grid (client area cx x cy) with rows x cols cells of the given
  // size and fixed counts; cell (r, c) reads "r,c".
  CGridCtrl* MakeGrid(int rows, int cols, int fixedRows, int fixedCols, int cx = 200, int cy = 100,
                      int cellW = 40, int cellH = 20, bool texts = true);
  // The same with a grid of the test's own class (the test keeps no other owner).
  template <class Grid>
  Grid* MakeGridOf(int rows, int cols, int fixedRows, int fixedCols, int cx = 200, int cy = 100,
                   int cellW = 40, int cellH = 20, bool texts = true) {
    made = std::make_unique<Grid>();
    MakeGrid(rows, cols, fixedRows, fixedCols, cx, cy, cellW, cellH, texts);
    return static_cast<Grid*>(grid.get());
  }
  static void Pump();
  static void PaintNow(HWND hwnd);
  // Colour of a pixel of the grid's client area, after painting.
  COLORREF Pixel(int x, int y);
  // The notification codes the parent received, in order.
  std::vector<int> Codes() const;
  void Click(POINT p, UINT flags = 0);

  HWND parent = nullptr;
  std::unique_ptr<CGridCtrl> grid;
  // A grid MakeGrid takes instead of a plain one.
  std::unique_ptr<CGridCtrl> made;

 public:
  static std::vector<GridNotice> notices;
  static LRESULT notifyResult;
  // Runs on every notice the parent gets, after it is recorded.
  static std::function<void(int code)> onNotify;
};

// A client rectangle of the given size for a window with the grid's client edge.
RECT GridWindowRect(int x, int y, int cx, int cy);
