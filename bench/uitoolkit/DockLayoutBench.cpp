// The toolkit frame's layout cost against what it holds: RecalcLayout of a
// frame with 6 toolbars and 3 docking windows (rows of toolbars, two windows
// sharing the left side, one at the bottom) against the same frame with no
// bars. Prints the ratio as a row of the benchmark table; it should stay well
// under 10. Processor time is compared: the layout runs on this thread alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "platform/controls/Controls.h"
#include "platform/qt/QtHost.h"
#include "uitoolkit/bars/ControlBar.h"
#include "uitoolkit/bars/DockWindow.h"
#include "uitoolkit/bars/FrameWnd.h"

namespace {

// Times RecalcLayout on a frame full of bars and on a bare one. MakeFrame builds either kind,
// BM_RecalcLayout picks one by its argument and times repeated layouts, and RatioReporter keeps
// the results under names that end in that argument, which main looks up for the ratio. The bars
// here answer with a fixed size and do nothing on command updates, so their own work adds next to
// nothing to the layout being timed.
class CBenchBar : public CKTControlBar {
 public:
  explicit CBenchBar(int length) : m_length(length) {}
  BOOL Create(CWnd* parent, DWORD style, UINT id) { return CreateBar(parent, WS_CHILD | WS_VISIBLE | style, id); }
  // A bar 120 long asks for 120 x 26 when laid horizontally and 26 x 120 otherwise.
  SIZE CalcDynamicLayout(int, DWORD mode) override { return (mode & LM_HORZ) ? SIZE{m_length, 26} : SIZE{26, m_length}; }
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}

 private:
  int m_length;
};

struct Frame {
  CKTFrameWnd* frame = nullptr;
  // Each bar is allocated on its own, so the raw pointers handed to the frame stay good when the
  // vector grows or the struct is moved. The struct must outlive the frame's window, which is why
  // BM_RecalcLayout destroys that window while it still holds the struct.
  std::vector<std::unique_ptr<CBenchBar>> bars;
  std::vector<std::unique_ptr<CKTDockWindow>> windows;
};

Frame MakeFrame(bool withBars) {
  Frame f;
  f.frame = new CKTFrameWnd;
  f.frame->CreateEx(0, nullptr, "bench", WS_POPUP | WS_VISIBLE, 0, 0, 1000, 700, nullptr, nullptr);
  // Docking is enabled ahead of the early return, so the bare frame differs only in having no
  // bars.
  f.frame->EnableDocking(CBRS_ALIGN_ANY);
  if (!withBars) return f;
  for (int i = 0; i < 6; ++i) {
    // Lengths run from 120 to 220, together 1020, which is more than the frame's width of 1000.
    f.bars.push_back(std::make_unique<CBenchBar>(120 + 20 * i));
    f.bars.back()->Create(f.frame, CBRS_TOP | CBRS_GRIPPER | CBRS_BORDER_ANY, AFX_IDW_TOOLBAR + static_cast<UINT>(i));
    f.bars.back()->EnableDocking(CBRS_ALIGN_ANY);
    f.frame->DockControlBar(f.bars.back().get());
  }
  const DWORD style = WS_CHILD | WS_VISIBLE | CBRS_GRIPPER;
  for (int i = 0; i < 3; ++i) {
    f.windows.push_back(std::make_unique<CKTDockWindow>());
    f.windows.back()->Create(f.frame, 0xE820 + static_cast<UINT>(i), "Window", SIZE{200, 150},
                             style | (i < 2 ? CBRS_ALIGN_LEFT : CBRS_ALIGN_BOTTOM), 0x23);
    f.windows.back()->EnableDocking(CBRS_ALIGN_ANY);
  }
  f.frame->DockControlBar(f.windows[0].get());
  // Window 0 must already be docked, since window 1 is placed relative to it.
  f.frame->DockControlBarLeftOf(f.windows[1].get(), f.windows[0].get());
  f.frame->DockControlBar(f.windows[2].get());
  f.frame->RecalcLayout();
  return f;
}

void BM_RecalcLayout(benchmark::State& state) {
  Frame f = MakeFrame(state.range(0) != 0);
  // The layout is settled once more before timing, so the loop measures repeated layouts and not
  // the first one.
  f.frame->RecalcLayout();
  for (auto _ : state) f.frame->RecalcLayout();
  f.frame->DestroyWindow();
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

BENCHMARK(BM_RecalcLayout)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int one = 1;
  if (!StartQtHost(one, argv)) return 1;
  RegisterStandardControls();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The library appends the argument to the name after a slash: /1 is the frame with bars, /0 the
  // one without.
  auto full = reporter.times.find("BM_RecalcLayout/1"), empty = reporter.times.find("BM_RecalcLayout/0");
  if (full != reporter.times.end() && empty != reporter.times.end() && empty->second > 0)
    bench::TableRow("frame layout, 6 toolbars and 3 docking windows / no bars", full->second, empty->second, "us",
                    "< 10");
  benchmark::Shutdown();
  StopQtHost();
  return 0;
}
