// Painting a 1000 x 700 window surface with 10 000 small fills and texts,
// through the device context and through a plain QPainter doing the same
// work; prints the ratio of their times per call.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiInternal.h"

namespace {

// Both benchmarks draw the same pattern of squares and short texts, one into a popup window's
// device context and one into a QImage of equal size. The reporter keeps each time per iteration
// while printing the usual table, and main divides the two once all runs are over. Position
// formulas, colours and call counts must stay alike in both loops, or the ratio no longer compares
// equal work.
constexpr int kWidth = 1000, kHeight = 700, kPairs = 5000;  // 10 000 calls

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

LOGFONT BenchFont() {
  LOGFONT lf;
  lf.lfHeight = -11;
  lf.lfWeight = FW_NORMAL;
  std::strcpy(lf.lfFaceName, "MS Sans Serif");
  return lf;
}

void BM_DeviceContext(benchmark::State& state) {
  WNDCLASS wc;
  // The library may call this function several times while it settles the iteration count, so the
  // class is registered only if it is not there yet.
  if (!GetClassInfo(nullptr, "KBench", &wc)) {
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "KBench";
    RegisterClass(&wc);
  }
  HWND hwnd = CreateWindowEx(0, "KBench", "", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
  LOGFONT lf = BenchFont();
  HFONT font = CreateFontIndirect(&lf);
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  for (auto _ : state) {
    for (int i = 0; i < kPairs; ++i) {
      // The remainders keep x below 960 and y below 680, so each square lies inside the surface.
      // For i = 26, 962 wraps to x = 2 and 1378 to y = 18.
      const int x = (i * 37) % (kWidth - 40), y = (i * 53) % (kHeight - 20);
      FillSolidRect(dc, x, y, 8, 8, RGB(i & 0xFF, 0x80, 0x40));
      SetTextColor(dc, RGB(0, 0, i & 0xFF));
      TextOut(dc, x + 10, y, "Ab1", 3);
    }
    benchmark::ClobberMemory();
  }
  // An inverted rate is time divided by calls: 20 ms for one iteration of 10 000 calls gives 2
  // microseconds. The colour changes are timed but not counted as calls.
  state.counters["ns_per_call"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 2 * kPairs,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // The font has to be out of the device context before it is deleted.
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  DeleteObject(font);
  DestroyWindow(hwnd);
}

void BM_PlainQPainter(benchmark::State& state) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  QFont font = gdi::FontFor(BenchFont());
  // drawText places the baseline while TextOut by default places the top, hence the added ascent.
  const int ascent = QFontMetrics(font).ascent();
  QPainter p(&image);
  p.setFont(font);
  for (auto _ : state) {
    for (int i = 0; i < kPairs; ++i) {
      const int x = (i * 37) % (kWidth - 40), y = (i * 53) % (kHeight - 20);
      p.fillRect(QRect(x, y, 8, 8), QColor(i & 0xFF, 0x80, 0x40));
      p.setPen(QColor(0, 0, i & 0xFF));
      p.drawText(QPoint(x + 10, y + ascent), QString::fromLatin1("Ab1", 3));
    }
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_call"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 2 * kPairs,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_DeviceContext)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainQPainter)->Unit(benchmark::kMillisecond);

// Keeps the time per iteration of each benchmark to print the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Aggregate rows are passed over, and a repeated name keeps its last time. Times are in each
  // benchmark's own unit, so both need the same one for the ratio.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto dc = reporter.times.find("BM_DeviceContext"), qt = reporter.times.find("BM_PlainQPainter");
  // A benchmark filter can leave either result out, and then no ratio is printed.
  if (dc != reporter.times.end() && qt != reporter.times.end() && qt->second > 0)
    std::printf("device context / plain QPainter time per call: %.2f\n", dc->second / qt->second);
  benchmark::Shutdown();
  return 0;
}
