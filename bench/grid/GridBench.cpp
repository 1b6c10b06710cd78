// The grid's cost against the size of its data and against the platform's
// own drawing: setting the row count, a repaint of the visible area and a
// page down on 100,000 rows x 20 columns versus 100 rows, and a repaint of
// a 1000 x 700 grid versus FillSolidRect and DrawText of the same visible
// cells. Prints the ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "bench/support/BenchSupport.h"
#include "grid/GridCtrl.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"
#include "platform/window/ScrollBar.h"

namespace {

constexpr int kCols = 20, kWidth = 1000, kHeight = 700, kColW = 50, kRowH = 20;

HWND Parent() {
  static HWND parent = [] {
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "GridBenchParent";
    RegisterClass(&wc);
    return CreateWindowEx(0, "GridBenchParent", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth + 40, kHeight + 40,
                          nullptr, nullptr, nullptr, nullptr);
  }();
  return parent;
}

// A grid whose client area is 1000 x 700 (scroll bars aside), one fixed row and column.
std::unique_ptr<CGridCtrl> MakeGrid(int rows) {
  auto grid = std::make_unique<CGridCtrl>();
  int e = GetSystemMetrics(SM_CXEDGE);
  grid->Create(RECT{0, 0, kWidth + 2 * e, kHeight + 2 * e}, CWnd::FromHandle(Parent()), 101);
  grid->GetDefaultCell(FALSE, FALSE)->SetHeight(kRowH);
  grid->GetDefaultCell(FALSE, TRUE)->SetWidth(kColW);
  grid->SetColumnCount(kCols);
  grid->SetRowCount(rows);
  grid->SetFixedRowCount(1);
  grid->SetFixedColumnCount(1);
  // Texts in the first screenful, the same for every size.
  for (int r = 0; r < std::min(rows, 40); ++r)
    for (int c = 0; c < kCols; ++c) grid->SetCellText(r, c, "12,34");
  return grid;
}

void Paint(CGridCtrl* grid) {
  RedrawWindow(grid->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void BM_SetRowCount(benchmark::State& state) {
  auto grid = MakeGrid(0);
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    grid->SetRowCount(rows);
    state.PauseTiming();
    grid->SetRowCount(0);
    ValidateRect(grid->m_hWnd, nullptr);
    state.ResumeTiming();
  }
}

void BM_Repaint(benchmark::State& state) {
  auto grid = MakeGrid(static_cast<int>(state.range(0)));
  Paint(grid.get());
  for (auto _ : state) Paint(grid.get());
}

void BM_PageDownUp(benchmark::State& state) {
  auto grid = MakeGrid(static_cast<int>(state.range(0)));
  Paint(grid.get());
  for (auto _ : state) {
    grid->SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    UpdateWindow(grid->m_hWnd);
    grid->SendMessage(WM_VSCROLL, SB_PAGEUP, 0);
    UpdateWindow(grid->m_hWnd);
  }
}

// The platform drawing the same visible cells itself: a fill and a text per cell.
void BM_PlatformCells(benchmark::State& state) {
  auto grid = MakeGrid(100000);
  Paint(grid.get());
  RECT vis;
  CCellRange range = grid->GetVisibleScrolledRange(&vis);
  int visibleRows = range.GetMaxRow() - range.GetMinRow() + 2;
  int visibleCols = range.GetMaxCol() - range.GetMinCol() + 2;
  HFONT font = grid->GetFont();
  for (auto _ : state) {
    HDC dc = GetDC(grid->m_hWnd);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    for (int r = 0; r < visibleRows; ++r)
      for (int c = 0; c < visibleCols; ++c) {
        RECT cell{c * kColW, r * kRowH, (c + 1) * kColW - 1, (r + 1) * kRowH - 1};
        FillSolidRect(dc, &cell, RGB(255, 255, 255));
        DrawText(dc, "12,34", -1, &cell, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
      }
    SelectObject(dc, old);
    ReleaseDC(grid->m_hWnd, dc);
  }
}

// Keeps the time per iteration of each benchmark to print the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

void Ratio(const RatioReporter& rep, const char* what, const std::string& a, const std::string& b,
           double limit) {
  auto x = rep.times.find(a), y = rep.times.find(b);
  if (x == rep.times.end() || y == rep.times.end() || y->second <= 0) return;
  char goal[16];
  std::snprintf(goal, sizeof goal, "<= %.1f", limit);
  bench::TableRow(what, x->second, y->second, "us", goal);
}

}  // namespace

BENCHMARK(BM_SetRowCount)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Repaint)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageDownUp)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlatformCells)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int one = 1;
  if (!StartQtHost(one, argv)) return 1;
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  Ratio(reporter, "grid: SetRowCount, 100,000 rows / 100 rows", "BM_SetRowCount/100000", "BM_SetRowCount/100", 1.5);
  Ratio(reporter, "grid: repaint of the visible area, 100,000 rows / 100 rows", "BM_Repaint/100000",
        "BM_Repaint/100", 1.5);
  Ratio(reporter, "grid: page down and up, 100,000 rows / 100 rows", "BM_PageDownUp/100000", "BM_PageDownUp/100",
        1.5);
  Ratio(reporter, "grid: repaint 1000 x 700 / platform fills and texts", "BM_Repaint/100000", "BM_PlatformCells",
        3.0);
  benchmark::Shutdown();
  StopQtHost();
  return 0;
}
