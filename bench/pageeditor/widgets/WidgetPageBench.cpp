// A full 320 x 240 panel page of 64 widgets (8 x 8 of 40 x 30) drawn through
// the platform DC as the page preview draws it, at zoom 1 and 3: every fill
// and border, two-line titles in the system font, a picture in every other
// widget and a slider in every eighth place. Beside it: one of those widgets
// drawn 64 times, and a memcpy of the page's 32-bit output image. Prints the
// page's time as a ratio to both.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "GraphicsFixtures.h"
#include "pageeditor/PanelResources.h"
#include "pageeditor/Widget.h"
#include "project/DeviceInfo.h"

namespace {

constexpr int kCode = 0x42, kBox = 7;
constexpr int kWidth = 320, kHeight = 240;
constexpr int kWidgets = 64;
constexpr char kPicture[] = "ARROW___BMP_";

// The first call builds the project with its one picture and installs it through SetPanelProject.
// It is never deleted, so the installed pointer stays valid until the process ends.
graphics_test::MemoryProject& Project() {
  static graphics_test::MemoryProject* project = [] {
    auto* p = new graphics_test::MemoryProject;
    std::vector<std::string> rows(10, std::string(14, '.'));
    for (int x = 0; x < 14; ++x) rows[4][x] = rows[5][x] = '#';
    p->Put(kCode, kBox, kPicture, graphics_test::PanelBitmap(rows));
    SetPanelProject(p);
    return p;
  }();
  return *project;
}

CTPPageOb PageWidget(int i) {
  CTPPageOb ob;
  const int column = i % 8, row = i / 8;
  // The slider is tested first, so the last column holds nothing else: 15 is a slider although 15
  // % 3 is 0. Of the rest, multiples of 3 are texts: 5 is a button, 6 a text.
  ob.SetTag(i % 8 == 7 ? "<slid>" : i % 3 ? "<butt>" : "<text>");
  ob.SetX(column * 40);
  ob.SetY(row * 30);
  ob.SetWidth(40);
  ob.SetHeight(30);
  const DWORD fill = i % 4, border = (i / 4) % 4, h = i % 3, v = (i / 3) % 3;
  // Four fields of two bits, each value below 4, so they do not overlap: widget 5 has h = 2, v =
  // 1, border = 1 and fill = 1, which give 2 + 4 + 16 + 64 = 86.
  ob.SetStyle(h | v << 2 | border << 4 | fill << 6);
  ob.SetText(("W" + std::to_string(i) + "\nOn").c_str());
  ob.SetFontId(1);
  if (i % 2) ob.SetLabel(kPicture, true, 0);
  CDeviceInfo owner;
  // The same code and box under which Project() filed the picture.
  owner.m_nDeviceCode = kCode;
  owner.m_nBox = kBox;
  ob.SetOwner(owner);
  return ob;
}

class Surface {
 public:
  explicit Surface(int zoom) {
    dc.Attach(CreateCompatibleDC(nullptr));
    bitmap = CreateCompatibleBitmap(nullptr, kWidth * zoom, kHeight * zoom);
    old = SelectObject(dc, bitmap);
    FillSolidRect(dc, 0, 0, kWidth * zoom, kHeight * zoom, RGB(255, 255, 255));
  }
  ~Surface() {
    // The bitmap leaves the DC before either is deleted. Detach takes the handle out of dc, so
    // that dc's destructor does not delete it a second time.
    SelectObject(dc, old);
    DeleteDC(dc.Detach());
    DeleteObject(bitmap);
  }
  CDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

void BM_Page(benchmark::State& state) {
  // Called for its effect: the picture must be in place before the first Draw.
  Project();
  const int zoom = static_cast<int>(state.range(0));
  std::vector<CTPPageOb> page;
  // The vector is complete before the loop, so the addresses given to SetObject stay valid and
  // building the widgets is not timed.
  for (int i = 0; i < kWidgets; ++i) page.push_back(PageWidget(i));
  Surface surface(zoom);
  CWidget widget;
  for (auto _ : state) {
    for (const CTPPageOb& ob : page) {
      widget.SetObject(&ob);
      widget.Draw(&surface.dc, 0, 0, static_cast<float>(zoom));
    }
    benchmark::ClobberMemory();
  }
}

// Widget 5: a button with grey fill, a double border, a picture and a title.
void BM_OneWidgetTimes64(benchmark::State& state) {
  Project();
  const int zoom = static_cast<int>(state.range(0));
  const CTPPageOb ob = PageWidget(5);
  Surface surface(zoom);
  CWidget widget;
  for (auto _ : state) {
    // As many draws as BM_Page makes, so a ratio near 1 means that the mixed page costs about as
    // much per widget as widget 5.
    for (int i = 0; i < kWidgets; ++i) {
      widget.SetObject(&ob);
      widget.Draw(&surface.dc, 0, 0, static_cast<float>(zoom));
    }
    benchmark::ClobberMemory();
  }
}

void BM_MemcpyPageImage(benchmark::State& state) {
  const int zoom = static_cast<int>(state.range(0));
  // Grows with the square of the zoom: 76,800 pixels at zoom 1, 691,200 at zoom 3, which is
  // 2,764,800 bytes. The second vector takes its size from the first, so their order matters.
  std::vector<unsigned> from(kWidth * kHeight * zoom * zoom, 0xFFFFFFFFu), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(unsigned));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_Page)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneWidgetTimes64)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyPageImage)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  // Has to come before QGuiApplication, which picks its platform when constructed. The 0 keeps a
  // value already set in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  AddPanelResources();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* zoom : {"1", "3"}) {
    const std::string z = zoom;
    const auto page = reporter.times.find("BM_Page/" + z);
    const auto one = reporter.times.find("BM_OneWidgetTimes64/" + z);
    const auto copy = reporter.times.find("BM_MemcpyPageImage/" + z);
    // A filter such as BM_Page leaves the other two benchmarks out, and then this zoom prints no
    // ratios.
    if (page == reporter.times.end() || one == reporter.times.end() || copy == reporter.times.end()) continue;
    std::printf("page of 64 widgets at zoom %s / memcpy of the output image: %.1f\n", zoom,
                page->second / copy->second);
    std::printf("page of 64 widgets at zoom %s / one widget x 64: %.2f\n", zoom, page->second / one->second);
    std::printf("@table|page of 64 widgets, zoom %s|%.0f us|memcpy of the image %.1f us|%.1f|-\n", zoom,
                page->second, copy->second, page->second / copy->second);
  }
  benchmark::Shutdown();
  return 0;
}
