// The device tree's cost against the size of the project: 250 devices with 40
// files each against 5 devices with 40 files each, in a 240 x 520 view.
// Measured, each with the repaint it causes: building the tree for an opened
// project (the view's first update, and the first device opened so that both
// projects fill the view), selecting a file (the document hears of it),
// repainting the visible rows, and a finished read filing a file again.
// Prints one table row per measure with the ratio of the large project to the small one.
//   device_tree_bench [--quick]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/support/BenchSupport.h"
#include "mainwindow/ViewDeviceTree.h"
#include "platform/controls/Controls.h"
#include "platform/framework/WinApp.h"
#include "platform/qt/QtHost.h"
#include "tests/mainwindow/DeviceTreeTestSupport.h"

namespace {

constexpr int kFiles = 40;

void Pump() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

struct Project {
  CKestruneDoc doc;
  std::unique_ptr<CWnd> frame;
  CViewDeviceTree* view = nullptr;

  explicit Project(int devices) {
    doc.OnNewDocument();
    char name[16];
    for (int d = 0; d < devices; ++d) {
      const int box = d + 1;
      for (int f = 0; f < kFiles; ++f) {
        std::snprintf(name, sizeof name, f % 2 ? "PAGE%04dPAG_" : "PICT%04dBMP_", f);
        treetest::File(doc, treetest::NewFile(name, 207, box));
      }
    }
    frame = std::make_unique<CWnd>();
    frame->CreateEx(0, AfxRegisterWndClass(0), "bench", WS_POPUP | WS_VISIBLE, 0, 0, 240, 520, nullptr,
                    nullptr);
  }
  ~Project() { Close(); }
  Project(const Project&) = delete;
  Project& operator=(const Project&) = delete;

  void Open() {
    view = new CViewDeviceTree;
    CCreateContext context;
    context.m_pCurrentDoc = &doc;
    view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 240, 520), frame.get(), 100, &context);
    view->OnInitialUpdate();
    // The first device opened, so that both projects fill the view.
    view->GetTreeCtrl().Expand(view->GetTreeCtrl().GetRootItem(), TVE_EXPAND);
    view->UpdateWindow();
  }
  void Close() {
    if (view) view->DestroyWindow();
    view = nullptr;
    Pump();
  }
  HTREEITEM FileItem(int n) {
    CTreeCtrl& t = view->GetTreeCtrl();
    HTREEITEM device = t.GetRootItem();
    t.Expand(device, TVE_EXPAND);
    HTREEITEM item = t.GetChildItem(device);
    for (int i = 0; i < n && item; ++i) item = t.GetNextSiblingItem(item);
    return item;
  }
};

struct Costs {
  double build = 0;
  double select = 0;
  double paint = 0;
  double read = 0;
};

Costs Measure(int devices, int runs, int reps) {
  Project p(devices);
  Costs c;
  c.build = bench::MedianMicros(
      runs, reps, [&] { p.Open(); }, [&] { p.Close(); });
  p.Open();
  HTREEITEM a = p.FileItem(3), b = p.FileItem(4);
  CTreeCtrl& t = p.view->GetTreeCtrl();
  c.select = bench::MedianMicros(runs, reps, [&] {
    t.SelectItem(a);
    p.view->UpdateWindow();
    t.SelectItem(b);
    p.view->UpdateWindow();
  });
  c.paint = bench::MedianMicros(
      runs, reps, [&] { RedrawWindow(p.view->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); });
  c.read = bench::MedianMicros(runs, reps, [&] {
    treetest::File(p.doc, treetest::NewFile("PAGE0003PAG_", 207, 1, {4, 5, 6}));
    p.view->UpdateWindow();
  });
  return c;
}

Costs Min(const Costs& a, const Costs& b) {
  return Costs{std::min(a.build, b.build), std::min(a.select, b.select), std::min(a.paint, b.paint),
               std::min(a.read, b.read)};
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const bool quick = bench::HasFlag(argc, argv, "--quick");
  int one = 1;
  if (!StartQtHost(one, argv)) return 1;
  RegisterStandardControls();
  const int runs = quick ? 1 : 9, reps = quick ? 1 : 10;
  const int small = 5, large = 250;
  Costs s = Measure(small, runs, reps);
  Costs l = Measure(large, runs, reps);
  if (!quick) {
    s = Min(s, Measure(small, runs, reps));
    l = Min(l, Measure(large, runs, reps));
  }
  bench::TableRow("device tree: build for an opened project, 250 devices / 5", l.build, s.build, "us",
                  "<= 2.00");
  bench::TableRow("device tree: select a file, 250 devices / 5", l.select, s.select, "us", "<= 2.00");
  bench::TableRow("device tree: repaint, 250 devices / 5", l.paint, s.paint, "us", "<= 2.00");
  bench::TableRow("device tree: a finished read files a file, 250 devices / 5", l.read, s.read, "us",
                  "<= 2.00");
  StopQtHost();
  return 0;
}
