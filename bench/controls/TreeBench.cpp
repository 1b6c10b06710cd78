// The tree view's cost against the size of the tree: a root with 49,999
// children against one with 499, each in a 260 x 400 window with lines,
// buttons and images. Measured, each with the repaint it causes: expanding
// the root, scrolling a page down and back up from the middle of the list,
// and painting the visible rows. Prints one table row per measure with the
// ratio of the large tree to the small one.
//   tree_bench [--quick]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "platform/controls/Controls.h"
#include "platform/gdi/ImageList.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"

namespace {

struct Tree {
  HWND parent = nullptr;
  HWND tree = nullptr;
  HIMAGELIST images = nullptr;
  HTREEITEM root = nullptr;
  int count = 0;

  explicit Tree(int items) : count(items) {
    parent = CreateWindowEx(0, "TreeBenchParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 280, 420, nullptr, nullptr, nullptr,
                            nullptr);
    tree = CreateWindowEx(WS_EX_CLIENTEDGE, WC_TREEVIEW, "",
                          WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 0, 0, 260, 400,
                          parent, nullptr, nullptr, nullptr);
    images = ImageList_Create(16, 16, ILC_COLOR24, 1, 1);
    HDC screen = GetDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 16, 16);
    ReleaseDC(nullptr, screen);
    ImageList_Add(images, bmp, nullptr);
    DeleteObject(bmp);
    SendMessage(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
    SendMessage(tree, WM_SETREDRAW, FALSE, 0);
    root = Add("Project", TVI_ROOT);
    char name[32];
    for (int i = 1; i < items; ++i) {
      std::snprintf(name, sizeof name, "Device %05d", i);
      Add(name, root);
    }
    SendMessage(tree, WM_SETREDRAW, TRUE, 0);
    UpdateWindow(tree);
  }
  ~Tree() {
    DestroyWindow(parent);
    ImageList_Destroy(images);
  }
  HTREEITEM Add(const char* text, HTREEITEM under) {
    TVINSERTSTRUCT is;
    is.hParent = under;
    is.hInsertAfter = TVI_LAST;
    is.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    is.item.pszText = const_cast<char*>(text);
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&is)));
  }
  void Expand(WPARAM code) {
    SendMessage(tree, TVM_EXPAND, code, reinterpret_cast<LPARAM>(root));
    UpdateWindow(tree);
  }
  void Scroll(WORD code) {
    SendMessage(tree, WM_VSCROLL, code, 0);
    UpdateWindow(tree);
  }
  void Paint() { RedrawWindow(tree, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }
};

struct Costs {
  double expand = 0;
  double scroll = 0;
  double paint = 0;
};

Costs Measure(int items, int runs, int reps) {
  Tree t(items);
  Costs c;
  // Expanding the root (collapsing again between rounds, untimed).
  c.expand = bench::MedianMicros(
      runs, reps, [&] { t.Expand(TVE_EXPAND); }, [&] { t.Expand(TVE_COLLAPSE); });
  // A page down and up again from the middle of the expanded list.
  t.Expand(TVE_EXPAND);
  SendMessage(t.tree, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<unsigned>(items / 2)), 0);
  UpdateWindow(t.tree);
  c.scroll = bench::MedianMicros(runs, reps, [&] {
    t.Scroll(SB_PAGEDOWN);
    t.Scroll(SB_PAGEUP);
  });
  // Painting the rows on screen, there.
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
  WNDCLASS wc;
  wc.lpfnWndProc = DefWindowProc;
  wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
  wc.lpszClassName = "TreeBenchParent";
  RegisterClass(&wc);
  const int runs = quick ? 1 : 15, reps = quick ? 2 : 40;
  const int small = 500, large = 50000;
  // Alternate the sizes so that a change of load hits both alike.
  Costs s = Measure(small, runs, reps);
  Costs l = Measure(large, runs, reps);
  if (!quick) {
    const Costs s2 = Measure(small, runs, reps), l2 = Measure(large, runs, reps);
    s = Costs{std::min(s.expand, s2.expand), std::min(s.scroll, s2.scroll), std::min(s.paint, s2.paint)};
    l = Costs{std::min(l.expand, l2.expand), std::min(l.scroll, l2.scroll), std::min(l.paint, l2.paint)};
  }
  bench::TableRow("tree: expand the root, 50,000 items / 500", l.expand, s.expand, "us", "<= 2.00");
  bench::TableRow("tree: page down and up, 50,000 items / 500", l.scroll, s.scroll, "us", "<= 2.00");
  bench::TableRow("tree: paint the visible rows, 50,000 items / 500", l.paint, s.paint, "us", "<= 2.00");
  StopQtHost();
  return 0;
}
