// The list view's cost against the size of its list: a repaint of the visible
// rows and a page down and up, on 1,000 rows versus 100,000 rows, for a list
// that holds its items and for a virtual one (LVS_OWNERDATA). Prints the
// ratios as rows of the benchmark table. The ratios compare processor time:
// the control paints on this thread alone, and on a busy machine the wall
// clock mostly measures the wait for a processor.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "bench/support/BenchSupport.h"
#include "platform/controls/Controls.h"
#include "platform/qt/QtHost.h"

namespace {

constexpr int kWidth = 600, kHeight = 500;

LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    if (nm->code == LVN_GETDISPINFO) {
      auto* di = reinterpret_cast<NMLVDISPINFO*>(lParam);
      if (di->item.mask & LVIF_TEXT)
        std::snprintf(di->item.pszText, static_cast<size_t>(di->item.cchTextMax), "Row %d col %d", di->item.iItem,
                      di->item.iSubItem);
    }
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND Parent() {
  static HWND parent = [] {
    WNDCLASS wc;
    wc.lpfnWndProc = ParentProc;
    wc.lpszClassName = "ListBenchParent";
    RegisterClass(&wc);
    return CreateWindowEx(0, "ListBenchParent", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth + 40, kHeight + 40, nullptr,
                          nullptr, nullptr, nullptr);
  }();
  return parent;
}

// A report of five columns with `rows` rows, check boxes and full-row select.
HWND MakeList(int rows, bool virtualList) {
  HWND l = CreateWindowEx(0, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | (virtualList ? LVS_OWNERDATA : 0),
                          0, 0, kWidth, kHeight, Parent(), nullptr, nullptr, nullptr);
  SendMessage(l, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  for (int c = 0; c < 5; ++c) {
    LVCOLUMN col;
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.pszText = const_cast<LPSTR>("Column");
    col.cx = 110;
    SendMessage(l, LVM_INSERTCOLUMN, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
  }
  if (virtualList) {
    SendMessage(l, LVM_SETITEMCOUNT, static_cast<WPARAM>(rows), 0);
    return l;
  }
  SendMessage(l, WM_SETREDRAW, FALSE, 0);
  for (int i = 0; i < rows; ++i) {
    const std::string text = "Row " + std::to_string(i);
    LVITEM item;
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = const_cast<LPSTR>(text.c_str());
    SendMessage(l, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
    for (int c = 1; c < 5; ++c) {
      LVITEM sub;
      sub.iSubItem = c;
      sub.pszText = const_cast<LPSTR>("12.5 %");
      SendMessage(l, LVM_SETITEMTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&sub));
    }
  }
  SendMessage(l, WM_SETREDRAW, TRUE, 0);
  // A selection at both ends, so that selection state is part of the work.
  LVITEM st;
  st.state = LVIS_SELECTED;
  st.stateMask = LVIS_SELECTED;
  SendMessage(l, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&st));
  SendMessage(l, LVM_SETITEMSTATE, static_cast<WPARAM>(rows - 2), reinterpret_cast<LPARAM>(&st));
  return l;
}

void Paint(HWND l) {
  RedrawWindow(l, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void BM_Repaint(benchmark::State& state) {
  HWND l = MakeList(static_cast<int>(state.range(0)), state.range(1) != 0);
  Paint(l);
  for (auto _ : state) Paint(l);
  DestroyWindow(l);
}

void BM_PageDownUp(benchmark::State& state) {
  HWND l = MakeList(static_cast<int>(state.range(0)), state.range(1) != 0);
  SetFocus(l);
  SendMessage(l, WM_KEYDOWN, VK_DOWN, 0);
  Paint(l);
  for (auto _ : state) {
    SendMessage(l, WM_KEYDOWN, VK_NEXT, 0);
    UpdateWindow(l);
    SendMessage(l, WM_KEYDOWN, VK_NEXT, 0);
    UpdateWindow(l);
    SendMessage(l, WM_KEYDOWN, VK_HOME, 0);
    UpdateWindow(l);
  }
  DestroyWindow(l);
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

void Ratio(const RatioReporter& rep, const char* what, const std::string& a, const std::string& b) {
  auto x = rep.times.find(a), y = rep.times.find(b);
  if (x == rep.times.end() || y == rep.times.end() || y->second <= 0) return;
  bench::TableRow(what, x->second, y->second, "us", "<= 2.0");
}

}  // namespace

BENCHMARK(BM_Repaint)->Args({1000, 0})->Args({100000, 0})->Args({1000, 1})->Args({100000, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageDownUp)->Args({1000, 0})->Args({100000, 0})->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int one = 1;
  if (!StartQtHost(one, argv)) return 1;
  RegisterStandardControls();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  Ratio(reporter, "list view repaint, 100,000 rows / 1,000 rows", "BM_Repaint/100000/0", "BM_Repaint/1000/0");
  Ratio(reporter, "virtual list view repaint, 100,000 rows / 1,000 rows", "BM_Repaint/100000/1",
        "BM_Repaint/1000/1");
  Ratio(reporter, "list view page down and home, 100,000 rows / 1,000 rows", "BM_PageDownUp/100000/0",
        "BM_PageDownUp/1000/0");
  benchmark::Shutdown();
  StopQtHost();
  return 0;
}
