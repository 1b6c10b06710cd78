// A 320 x 240 panel page full of text in the system font (18 lines of 53
// characters): each character rendered as a panel bitmap and drawn into a
// page surface through a device context, as the page preview does; beside
// it the glyph rendering alone and a memcpy of the page's 32-bit image.
// Prints the ratio of the page's text to the memcpy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "pageeditor/SystemFont.h"
#include "pageeditor/TPBackdrop.h"
#include "pageeditor/TPLCDFont.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;
// Integer division leaves whole cells of 6 x 13: 53 columns cover 318 of the 320 pixels and 18
// lines cover 234 of the 240.
constexpr int kColumns = kWidth / 6, kLines = kHeight / 13;

int PageChar(int line, int column) {
  return 32 + (line * kColumns + column) % 95;
}

void BM_PageOfText(benchmark::State& state) {
  const float zoom = static_cast<float>(state.range(0));
  CTPLCDFont font;
  font.LoadBytes(kSystemFontData, kSystemFontSize);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP page =
      CreateCompatibleBitmap(nullptr, static_cast<int>(kWidth * zoom), static_cast<int>(kHeight * zoom));
  HGDIOBJ old = SelectObject(dc, page);
  CTPBackdrop backdrop;
  backdrop.SetZoom(zoom);
  std::vector<BYTE> glyph;
  for (auto _ : state) {
    for (int line = 0; line < kLines; ++line)
      for (int column = 0; column < kColumns; ++column) {
        font.RenderCharBitmap(PageChar(line, column), &glyph);
        backdrop.DrawBitmapData(dc, glyph.data(), glyph.size(), static_cast<int>(column * 6 * zoom),
                                static_cast<int>(line * 13 * zoom), false);
      }
    benchmark::ClobberMemory();
  }
  // An inverted rate is time per character: 1,000 iterations are 954,000 characters (18 x 53), and
  // 0.954 s for them makes 1 microsecond each.
  state.counters["ns_per_char"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kLines * kColumns,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // The page must leave the DC before DeleteObject, since GDI does not delete a bitmap that is
  // still selected.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(page);
}

void BM_GlyphRenderingOnly(benchmark::State& state) {
  CTPLCDFont font;
  font.LoadBytes(kSystemFontData, kSystemFontSize);
  std::vector<BYTE> glyph;
  for (auto _ : state) {
    for (int line = 0; line < kLines; ++line)
      for (int column = 0; column < kColumns; ++column) font.RenderCharBitmap(PageChar(line, column), &glyph);
    benchmark::DoNotOptimize(glyph.data());
  }
}

void BM_MemcpyPageImage(benchmark::State& state) {
  // 76,800 pixels of 4 bytes, 307,200 bytes per copy. The size is fixed, so the ratio at zoom 2 is
  // also against the unzoomed image.
  std::vector<unsigned> from(kWidth * kHeight, 0xFFFFFFFFu), to(kWidth * kHeight);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(unsigned));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

// The argument becomes part of the name, as in BM_PageOfText/2, which main looks up. All three
// benchmarks use one unit, so their times divide without conversion.
BENCHMARK(BM_PageOfText)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GlyphRenderingOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyPageImage)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // Aggregates such as a mean are passed over; with repetitions the last run's time stays in the
    // map.
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Without the memcpy's time, as when a filter leaves that benchmark out, no ratio is printed.
  const auto copy = reporter.times.find("BM_MemcpyPageImage");
  if (copy != reporter.times.end() && copy->second > 0)
    for (const char* name : {"BM_PageOfText/1", "BM_PageOfText/2", "BM_GlyphRenderingOnly"}) {
      const auto it = reporter.times.find(name);
      if (it != reporter.times.end())
        std::printf("%s / memcpy of the 320 x 240 page image: %.1f\n", name, it->second / copy->second);
    }
  benchmark::Shutdown();
  return 0;
}
