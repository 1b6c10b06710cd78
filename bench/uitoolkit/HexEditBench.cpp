// The hex editor's cost against the size of its data: 128 KB against 256 bytes,
// each in a 440 x 240 editor (both fill the screen). Measured: painting the
// screen, typing a byte over one in the middle, and typing a byte at the end
// (the data grows). Prints one table row per measure with the ratio of the
// large buffer to the small one.
//   hexedit_bench [--quick]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "platform/controls/Controls.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"
#include "uitoolkit/controls/HexEdit.h"

namespace {

struct Editor {
  HWND parent = nullptr;
  std::unique_ptr<CKTHexEdit> edit;

  explicit Editor(int bytes) {
    parent = CreateWindowEx(0, "HexBenchParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 460, 260, nullptr, nullptr,
                            nullptr, nullptr);
    edit = std::make_unique<CKTHexEdit>();
    edit->Create("Edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 440, 240), CWnd::FromHandle(parent), 1);
    std::vector<BYTE> data(static_cast<size_t>(bytes));
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(i * 13);
    edit->SetData(data.data(), bytes);
    edit->SetFocus();
    UpdateWindow(edit->m_hWnd);
  }
  ~Editor() {
    edit.reset();
    DestroyWindow(parent);
  }
  void Paint() { RedrawWindow(edit->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }
  void CaretTo(int offset) {
    edit->SetSelection(-1, -1);
    // Ctrl is not held here: Home/End work on the row, so the caret is placed through the model's keys.
    // Page Down keeps the caret where it is when the page would end past the data: the rest is
    // walked a row at a time.
    while (edit->Model().Caret() / 8 < offset / 8 && (Moves(VK_NEXT) || Moves(VK_DOWN))) {
    }
    while (edit->Model().Caret() / 8 > offset / 8 && Moves(VK_UP)) {
    }
  }
  // Sends one key; true when it moved the caret.
  bool Moves(UINT key) {
    const auto before = edit->Model().Caret();
    edit->SendMessage(WM_KEYDOWN, key);
    return edit->Model().Caret() != before;
  }
  // The caret after the last byte, where typing appends.
  void CaretToEnd() {
    while (edit->Model().Caret() < edit->Model().Length() &&
           (Moves(VK_NEXT) || Moves(VK_DOWN) || Moves(VK_END))) {
    }
  }
  void Type(char c) { edit->SendMessage(WM_CHAR, static_cast<BYTE>(c), 1); }
};

struct Costs {
  double paint = 0;
  double overwrite = 0;
  double append = 0;
};

Costs Measure(int bytes, int runs, int reps) {
  Editor e(bytes);
  Costs c;
  e.CaretTo(bytes / 2);
  e.Paint();
  c.paint = bench::MedianMicros(runs, reps, [&] { e.Paint(); });
  c.overwrite = bench::MedianMicros(runs, reps * 10, [&] {
    e.Type('a');  // high nibble, then low nibble of the same byte
    e.Type('5');
    e.edit->SendMessage(WM_KEYDOWN, VK_LEFT);
    e.edit->SendMessage(WM_KEYDOWN, VK_LEFT);
  });
  e.CaretToEnd();
  if (e.edit->Model().Caret() != e.edit->Model().Length()) {
    std::fprintf(stderr, "hexedit_bench: the keys did not bring the caret after the last byte\n");
    std::exit(1);
  }
  c.append = bench::MedianMicros(runs, reps * 10, [&] { e.Type('7'); });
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
  wc.lpszClassName = "HexBenchParent";
  RegisterClass(&wc);
  const int runs = quick ? 1 : 15, reps = quick ? 2 : 40;
  const int small = 256, large = 128 * 1024;
  Costs s = Measure(small, runs, reps);
  Costs l = Measure(large, runs, reps);
  if (!quick) {
    const Costs s2 = Measure(small, runs, reps), l2 = Measure(large, runs, reps);
    s = Costs{std::min(s.paint, s2.paint), std::min(s.overwrite, s2.overwrite), std::min(s.append, s2.append)};
    l = Costs{std::min(l.paint, l2.paint), std::min(l.overwrite, l2.overwrite), std::min(l.append, l2.append)};
  }
  bench::TableRow("hex editor: paint a screen, 128 KB / 256 B", l.paint, s.paint, "us", "<= 1.50");
  bench::TableRow("hex editor: type over a byte, 128 KB / 256 B", l.overwrite, s.overwrite, "us", "<= 1.50");
  bench::TableRow("hex editor: type a byte at the end, 128 KB / 256 B", l.append, s.append, "us", "<= 1.50");
  StopQtHost();
  return 0;
}
