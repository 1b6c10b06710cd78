// The toolkit tree view's cost against the size of the tree: a root with
// 49,999 children against one with 499, in multiple-selection mode with a
// colour and a font of their own on every tenth item, in a 260 x 400 view.
// Measured, each with the repaint it causes (through the memory DC and the
// item looks): expanding the root, scrolling a page down and back up from the
// middle, and painting the visible rows. Prints one table row per measure with
// the ratio of the large tree to the small one.
//   kttree_bench [--quick]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "platform/controls/Controls.h"
#include "platform/framework/FrameWnd.h"
#include "platform/qt/QtHost.h"
#include "uitoolkit/controls/TreeView.h"

namespace {

struct Tree {
  CFrameWnd* frame = nullptr;
  CKTTreeView* view = nullptr;
  HTREEITEM root = nullptr;

  explicit Tree(int items) {
    frame = new CFrameWnd;
    frame->CreateEx(0, nullptr, "bench", WS_POPUP | WS_VISIBLE, 0, 0, 280, 420, nullptr, nullptr);
    view = new CKTTreeView;
    view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                 CRect(0, 0, 260, 400), frame, 100);
    view->EnableMultiSelect(TRUE);
    CTreeCtrl& t = view->GetTreeCtrl();
    view->SendMessage(WM_SETREDRAW, FALSE);
    root = t.InsertItem("Project");
    LOGFONT lf{};
    lf.lfHeight = -12;
    std::strcpy(lf.lfFaceName, "Arial");
    char name[32];
    for (int i = 1; i < items; ++i) {
      std::snprintf(name, sizeof name, "Device %05d", i);
      HTREEITEM item = t.InsertItem(name, root);
      if (i % 10 == 0) {
        view->SetItemColor(item, RGB(0, 100, 0));
        view->SetItemFont(item, lf);
      }
      if (i % 7 == 0) view->SetItemState(item, TVIS_SELECTED, TVIS_SELECTED);
    }
    view->SendMessage(WM_SETREDRAW, TRUE);
    view->UpdateWindow();
  }
  ~Tree() { frame->DestroyWindow(); }
  void Expand(UINT code) {
    view->GetTreeCtrl().Expand(root, code);
    view->UpdateWindow();
  }
  void Scroll(WORD code) {
    view->SendMessage(WM_VSCROLL, code, 0);
    view->UpdateWindow();
  }
  void Paint() { RedrawWindow(view->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }
};

struct Costs {
  double expand = 0;
  double scroll = 0;
  double paint = 0;
};

Costs Measure(int items, int runs, int reps) {
  Tree t(items);
  Costs c;
  c.expand = bench::MedianMicros(
      runs, reps, [&] { t.Expand(TVE_EXPAND); }, [&] { t.Expand(TVE_COLLAPSE); });
  t.Expand(TVE_EXPAND);
  t.view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<unsigned>(items / 2)), 0);
  t.view->UpdateWindow();
  c.scroll = bench::MedianMicros(runs, reps, [&] {
    t.Scroll(SB_PAGEDOWN);
    t.Scroll(SB_PAGEUP);
  });
  c.paint = bench::MedianMicros(runs, reps, [&] { t.Paint(); });
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const bool quick = bench::HasFlag(argc, argv, "--quick");
  int one = 1;
  if (!StartQtHost(one, argv)) return 1;
  RegisterStandardControls();
  const int runs = quick ? 1 : 15, reps = quick ? 2 : 40;
  const int small = 500, large = 50000;
  Costs s = Measure(small, runs, reps);
  Costs l = Measure(large, runs, reps);
  if (!quick) {
    const Costs s2 = Measure(small, runs, reps), l2 = Measure(large, runs, reps);
    s = Costs{std::min(s.expand, s2.expand), std::min(s.scroll, s2.scroll), std::min(s.paint, s2.paint)};
    l = Costs{std::min(l.expand, l2.expand), std::min(l.scroll, l2.scroll), std::min(l.paint, l2.paint)};
  }
  bench::TableRow("toolkit tree: expand the root, 50,000 items / 500", l.expand, s.expand, "us", "<= 2.00");
  bench::TableRow("toolkit tree: page down and up, 50,000 items / 500", l.scroll, s.scroll, "us", "<= 2.00");
  bench::TableRow("toolkit tree: paint the visible rows, 50,000 items / 500", l.paint, s.paint, "us", "<= 2.00");
  StopQtHost();
  return 0;
}
