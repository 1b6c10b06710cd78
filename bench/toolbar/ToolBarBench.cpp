// A toolkit toolbar of 40 buttons painted in the flat look, against the same
// 40 images and button frames drawn straight with the platform's GDI calls in
// a plain window of the same size. Prints the ratio as a row of the benchmark
// table (processor time: the painting runs on this thread alone).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "platform/controls/Controls.h"
#include "platform/framework/FrameWnd.h"
#include "platform/gdi/ImageList.h"
#include "platform/qt/QtHost.h"
#include "platform/resources/Resources.h"
#include "uitoolkit/bars/ToolBar.h"
#include "uitoolkit/core/GlobalData.h"

namespace {

// Times two ways of painting the same row of buttons and compares them. main starts the host,
// registers one bitmap strip and a list of command ids under kResource, then runs both benchmarks,
// so the resources are in place before either needs them. BM_ToolBarPaint has the toolkit draw
// from that resource, while BM_DirectPaint loads the same strip into g_images, from which
// DirectProc draws. Both windows are children of the one popup from Frame. RatioReporter keeps the
// times by benchmark name, and main reads the two back for the table row.
constexpr int kButtons = 40;
constexpr UINT kResource = 7901;
constexpr int kImage = 16;
constexpr int kButtonWidth = kImage + 7;
constexpr int kButtonHeight = kImage + 7;

std::vector<BYTE> Strip() {
  const int w = kImage * kButtons;
  // Bitmap rows are padded to a multiple of 4 bytes. Here 640 * 3 = 1920 already is one, so the
  // buffer is 40 + 1920 * 16 = 30760 bytes.
  const int stride = (w * 3 + 3) & ~3;
  std::vector<BYTE> v(40 + static_cast<size_t>(stride) * kImage, 0);
  v[0] = 40;
  // The width needs two bytes, low byte first: 640 is 0x280, stored as 0x80 and 0x02.
  v[4] = static_cast<BYTE>(w & 0xFF);
  v[5] = static_cast<BYTE>(w >> 8);
  v[8] = kImage;
  v[12] = 1;
  v[14] = 24;
  for (int y = 0; y < kImage; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* p = &v[40 + static_cast<size_t>(stride) * static_cast<size_t>(y) + static_cast<size_t>(x) * 3];
      // Each image is a 10 x 10 square (3 to 12 both ways) on the 192 grey that BM_DirectPaint
      // masks out. Green is 40 inside, so no pixel of the square can match the mask.
      const bool inside = x % kImage >= 3 && x % kImage < kImage - 3 && y >= 3 && y < kImage - 3;
      p[0] = inside ? static_cast<BYTE>(x * 7) : 192;
      p[1] = inside ? 40 : 192;
      p[2] = inside ? static_cast<BYTE>(200 - x % 100) : 192;
    }
  return v;
}

CFrameWnd* Frame() {
  static CFrameWnd* frame = [] {
    auto* f = new CFrameWnd;
    f->CreateEx(0, nullptr, "bench", WS_POPUP | WS_VISIBLE, 0, 0, kButtons * kButtonWidth + 80, 200, nullptr,
                nullptr);
    return f;
  }();
  return frame;
}

// The same pictures drawn straight: a face, a frame and an image per button.
HIMAGELIST g_images = nullptr;
LRESULT DirectProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProc(hwnd, message, wParam, lParam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  const CKTGlobalData& g = KTGlobalData();
  RECT client;
  GetClientRect(hwnd, &client);
  FillSolidRect(dc, &client, g.m_clrFlatFace);
  for (int i = 0; i < kButtons; ++i) {
    const int x = i * kButtonWidth;
    FillSolidRect(dc, x, 0, kButtonWidth, kButtonHeight, g.m_clrFlatFace);
    Draw3dRect(dc, x, 0, kButtonWidth, kButtonHeight, g.m_clrHighlight, g.m_clrHighlight);
    // The 16 pixel image sits in a 23 pixel button with 3 pixels before it and 4 after: button 2
    // starts at 46 and its image at 49.
    ImageList_Draw(g_images, i, dc, x + 3, 3, ILD_TRANSPARENT);
  }
  EndPaint(hwnd, &ps);
  return 0;
}

void BM_ToolBarPaint(benchmark::State& state) {
  CKTToolBar bar;
  bar.CreateEx(Frame(), TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC, CRect(0, 0, 0, 0),
               100);
  bar.LoadToolBar(kResource);
  const SIZE size = bar.CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK | LM_COMMIT);
  bar.MoveWindow(RECT{0, 0, size.cx, size.cy});
  // One paint before the loop keeps first-time work out of the measurement. RDW_UPDATENOW paints
  // inside the call; invalidating alone would only mark the window.
  RedrawWindow(bar.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  for (auto _ : state) RedrawWindow(bar.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  bar.DestroyWindow();
}

void BM_DirectPaint(benchmark::State& state) {
  // The library may call this function several times to settle on an iteration count, but a class
  // name can be registered only once.
  static const bool registered = [] {
    WNDCLASS wc;
    wc.lpfnWndProc = DirectProc;
    wc.lpszClassName = "ToolBarBenchDirect";
    return RegisterClass(&wc) != 0;
  }();
  (void)registered;
  HBITMAP strip = LoadBitmap(nullptr, MAKEINTRESOURCE(kResource));
  // The list is filled before the window is created, because DirectProc draws from it on any
  // WM_PAINT.
  g_images = ImageList_Create(kImage, kImage, ILC_COLOR24 | ILC_MASK, kButtons, 4);
  ImageList_AddMasked(g_images, strip, RGB(192, 192, 192));
  DeleteObject(strip);
  HWND w =
      CreateWindowEx(0, "ToolBarBenchDirect", "", WS_CHILD | WS_VISIBLE, 0, 0, kButtons * kButtonWidth + 12,
                     kButtonHeight + 6, Frame()->m_hWnd, nullptr, nullptr, nullptr);
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  for (auto _ : state) RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // The window goes before the list it paints from.
  DestroyWindow(w);
  ImageList_Destroy(g_images);
  g_images = nullptr;
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // Aggregates such as means are passed over; if a name is reported again, its last time stays.
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        times[r.benchmark_name()] = r.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

BENCHMARK(BM_ToolBarPaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectPaint)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The host is told of the program name alone, which leaves the benchmark flags in argv for
  // Initialize.
  int one = 1;
  if (!StartQtHost(one, argv)) return 1;
  RegisterStandardControls();
  KTGlobalData().m_bFlatLook = TRUE;
  std::vector<WORD> ids;
  ids.reserve(kButtons);
  for (int i = 0; i < kButtons; ++i) ids.push_back(static_cast<WORD>(40000 + i));
  AddToolbarResource(kResource, kImage, kImage, ids);
  AddBitmapResource(kResource, Strip());
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // A filter on the command line can leave out either benchmark, and then no row is printed.
  auto a = reporter.times.find("BM_ToolBarPaint");
  auto b = reporter.times.find("BM_DirectPaint");
  if (a != reporter.times.end() && b != reporter.times.end() && b->second > 0)
    bench::TableRow("flat toolbar of 40 buttons painted / the same drawn with GDI", a->second, b->second,
                    "us", "<= 2.0");
  benchmark::Shutdown();
  StopQtHost();
  return 0;
}
