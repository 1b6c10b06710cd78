// The main view's cost against the size of the project: 250 devices with 40
// files each against 5 devices with 40 files each, in a 560 x 420 view.
// Measured, each with the paint it causes: selecting a file of the last
// device (a page, then a hex dump of another file), and repainting the page.
// Prints one table row per measure with the ratio of the large project to the small one.
//   mainview_bench [--quick]
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bench/support/BenchSupport.h"
#include "platform/controls/Controls.h"
#include "platform/qt/QtHost.h"
#include "tests/mainwindow/MainViewTestSupport.h"

namespace {

using namespace mainview_test;

constexpr int kFiles = 40;
constexpr int kPanel = 207;

struct Costs {
  double select = 0;
  double paint = 0;
};

Costs Measure(int devices, int runs, int reps) {
  OptionsScope options;
  options.Get().SetViewIndex(kViewGraphic);
  ViewHost host(560, 420);
  const std::vector<BYTE> page = NewPageBytes();
  const std::vector<BYTE> other = CountingBytes(600);
  char name[16];
  for (int d = 0; d < devices; ++d) {
    for (int f = 0; f < kFiles; ++f) {
      std::snprintf(name, sizeof name, f % 2 ? "PAGE%04dPAG_" : "DATA%04dXYZ_", f);
      host.Doc()->AddFile(MakeFile(kPanel, d + 1, name, f % 2 ? page : other), false);
    }
  }
  const CSelObj a = FileSelection(kPanel, devices, "PAGE0003PAG_");
  const CSelObj b = FileSelection(kPanel, devices, "DATA0004XYZ_");
  // Settle the scroll sizes of both pages first.
  for (int i = 0; i < 3; ++i) {
    host.Select(a);
    host.Paint();
    host.Select(b);
    host.Paint();
  }
  Costs c;
  c.select = bench::MedianMicros(runs, reps, [&] {
    host.Select(a);
    host.Paint();
    host.Select(b);
    host.Paint();
  });
  host.Select(a);
  host.Paint();
  c.paint = bench::MedianMicros(runs, reps, [&] {
    RedrawWindow(host.View()->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  });
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const bool quick = bench::HasFlag(argc, argv, "--quick");
  int one = 1;
  if (!StartQtHost(one, argv)) return 1;
  RegisterStandardControls();
  const int runs = quick ? 1 : 9;
  const int reps = quick ? 1 : 20;
  Costs large = Measure(250, runs, reps);
  Costs small = Measure(5, runs, reps);
  if (!quick) {
    const Costs again = Measure(5, runs, reps);
    small = Costs{std::min(small.select, again.select), std::min(small.paint, again.paint)};
  }
  bench::TableRow("main view: select a file and paint it, 250 devices / 5", large.select, small.select, "us",
                  "<= 2.00");
  bench::TableRow("main view: repaint a page, 250 devices / 5", large.paint, small.paint, "us", "<= 2.00");
  StopQtHost();
  return 0;
}
