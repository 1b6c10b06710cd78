// The toolkit list's cost against the size of its list: painting the visible
// rows of a report with the flat header, a sorted column, the list's own
// colours (custom draw on every row) and the memory-DC paint, on 1,000 rows
// versus 100,000 rows. Prints the ratio as a row of the benchmark table; it
// compares processor time, since the list paints on this thread alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "bench/support/BenchSupport.h"
#include "platform/controls/Controls.h"
#include "platform/qt/QtHost.h"
#include "uitoolkit/controls/ListCtrl.h"

namespace {

constexpr int kWidth = 600, kHeight = 500;

CWnd& Parent() {
  static CWnd parent;
  if (!parent.m_hWnd)
    parent.CreateEx(0, AfxWndClassName(), "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth + 40, kHeight + 40, nullptr, nullptr);
  return parent;
}

std::unique_ptr<CKTListCtrl> MakeList(int rows) {
  auto list = std::make_unique<CKTListCtrl>();
  list->Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, kWidth, kHeight), &Parent(), 1);
  list->SubclassHeader(FALSE);
  list->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  for (int c = 0; c < 5; ++c) list->AddColumn("Column", 110);
  list->SendMessage(WM_SETREDRAW, FALSE);
  for (int i = 0; i < rows; ++i) {
    const std::string text = "Row " + std::to_string(i);
    list->InsertItem(i, text.c_str());
    for (int c = 1; c < 5; ++c) list->SetItemText(i, c, "12.5 %");
  }
  list->SendMessage(WM_SETREDRAW, TRUE);
  list->SetListColors(RGB(0, 0, 128), RGB(255, 255, 224));
  list->GetFlatHeader().ShowSortArrow(TRUE);
  list->SetSortImage(1, TRUE);
  list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  list->SetItemState(rows - 2, LVIS_SELECTED, LVIS_SELECTED);
  return list;
}

void Paint(HWND hwnd) { RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN); }

void BM_ListPaint(benchmark::State& state) {
  auto list = MakeList(static_cast<int>(state.range(0)));
  Paint(list->m_hWnd);
  for (auto _ : state) Paint(list->m_hWnd);
  list->DestroyWindow();
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0) times[r.benchmark_name()] = r.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

BENCHMARK(BM_ListPaint)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int one = 1;
  if (!StartQtHost(one, argv)) return 1;
  RegisterStandardControls();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto x = reporter.times.find("BM_ListPaint/100000"), y = reporter.times.find("BM_ListPaint/1000");
  if (x != reporter.times.end() && y != reporter.times.end() && y->second > 0)
    bench::TableRow("toolkit list paint, 100,000 rows / 1,000 rows", x->second, y->second, "us", "<= 2.0");
  benchmark::Shutdown();
  // The parent goes while the host still runs, not among the static objects at exit.
  if (Parent().m_hWnd) Parent().DestroyWindow();
  StopQtHost();
  return 0;
}
