// In-process start-up: the program's start to a shown main window and a bare
// platform window, each shown and its events run, in the same process; and
// the open of a 5 MB project. The comparison that counts, whole process
// against a bare QWidget, is startup_bench's; this one shows where inside the
// process the time goes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/KestruneApp.h"
#include "platform/base/MessageBox.h"
#include "platform/controls/Controls.h"
#include "platform/qt/QtHost.h"
#include "platform/registry/Registry.h"
#include "platform/window/WindowHost.h"

namespace {

using Clock = std::chrono::steady_clock;
// Sums over all the passes the library makes, including the short ones it uses to choose an
// iteration count. They are kept by hand because main needs both benchmarks' averages to print a
// ratio.
double g_bareSeconds = 0, g_appSeconds = 0;
long g_bareRuns = 0, g_appRuns = 0;
double g_phase[3] = {0, 0, 0};  // construction, start routine, first events

// Gives an empty folder under the temporary directory, deleting what an earlier run left there.
// The path has no trailing slash, so callers add their own.
std::string Folder(const char* name) {
  auto folder = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder.string();
}

// Runs the host's pending events first, then empties the message queue without waiting, so a
// caller's clock covers the work that showing a window has queued.
void Drain() {
  if (IWindowHost* host = GetWindowHost()) host->ProcessEvents(0);
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    // PM_REMOVE has already taken the message, so a quit posted while one window closes is dropped
    // here and cannot end a later pass.
    if (m.message == WM_QUIT) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

// Default handling alone, so the baseline holds no application work.
LRESULT BareProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

void BM_BarePlatformWindowShown(benchmark::State& state) {
  WNDCLASS wc{};
  wc.lpfnWndProc = BareProc;
  wc.lpszClassName = "KestruneBenchBare";
  RegisterClass(&wc);
  for (auto _ : state) {
    auto start = Clock::now();
    HWND hwnd = CreateWindowEx(0, "KestruneBenchBare", "Bare", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr,
                               nullptr, nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    Drain();
    g_bareSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    ++g_bareRuns;
    // The hand-kept clock was read above, so closing the window counts in neither that sum nor the
    // library's time.
    state.PauseTiming();
    DestroyWindow(hwnd);
    Drain();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BarePlatformWindowShown)->Unit(benchmark::kMillisecond);


// A server that takes every packet, so that the start has a working link.
struct QuietServer : IServerMain, IServerSender {
  HRESULT GetClientId(LONG* id) override {
    *id = 1;
    return S_OK;
  }
  // Empty until self has been set, which can happen only after make_shared has returned. The
  // pointer is weak because a shared one would make the server own itself.
  std::shared_ptr<IServerSender> GetSender() override { return self.lock(); }
  std::shared_ptr<IServerSender> MarshalSender() override { return self.lock(); }
  // The events pointer is not kept, so this server never calls back into the program.
  HRESULT Advise(IServerEvents*, DWORD* cookie) override {
    *cookie = 1;
    return S_OK;
  }
  HRESULT Unadvise(DWORD) override { return S_OK; }
  // Reports success but leaves both LONG pointers unwritten; the caller sees whatever it had put
  // there.
  HRESULT Request(int, const std::vector<LONG>&, LONG*, LONG*) override { return S_OK; }
  HRESULT Send(LONG, LONG, const CPacketString&) override { return S_OK; }
  std::weak_ptr<QuietServer> self;
};

// Any box would stop the run: they are counted and answered at once.
struct CountingBoxes : IMessageBoxService {
  int Show(const MessageBoxRequest& request) override {
    ++count;
    return MessageBoxDefaultResult(request.type);
  }
  int count = 0;
};

void BM_ApplicationStartToShownWindow(benchmark::State& state) {
  auto server = std::make_shared<QuietServer>();
  server->self = server;
  // The lambda holds a shared pointer, so whatever is created under this class is the one server
  // made above. The former factory is kept to be put back at the end.
  ServerFactory previous = RegisterServerClass(kOutsideServerClass, [server] { return server; });
  CountingBoxes boxes;
  IMessageBoxService* previousBoxes = SetMessageBoxService(&boxes);
  RegSetStoreFolder(Folder("kestrune-bench-start").c_str());
  {
    CProfile profile;
    profile.SetRegistryKey("Orvelion");
    profile.SetProfileName("Kestrune");
    // Selects the server connection, to go with the class registered above. It must be stored
    // before the first application object is built.
    profile.WriteProfileInt("Options", "Connection", kConnectionServer);
  }
  for (auto _ : state) {
    auto start = Clock::now();
    auto app = std::make_unique<CKestruneApp>();
    auto made = Clock::now();
    bool started = app->InitInstance();
    auto inited = Clock::now();
    Drain();
    g_phase[0] += std::chrono::duration<double>(made - start).count();
    g_phase[1] += std::chrono::duration<double>(inited - made).count();
    // The clock is read again for the total below, so the three phases add up to very slightly
    // less than g_appSeconds.
    g_phase[2] += std::chrono::duration<double>(Clock::now() - inited).count();
    g_appSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    ++g_appRuns;
    state.PauseTiming();
    if (!started) state.SkipWithError("the application did not start");
    // A failed start may leave no main window. The window goes first and its messages are drained
    // while the application object still exists.
    if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
    Drain();
    app->ExitInstance();
    app.reset();
    state.ResumeTiming();
  }
  RegSetStoreFolder(nullptr);
  // boxes lives on this stack frame, so the service must be switched back before the function
  // returns.
  SetMessageBoxService(previousBoxes);
  RegisterServerClass(kOutsideServerClass, previous);
  // A total for the whole call, teardown included, not a figure per iteration.
  state.counters["boxes"] = boxes.count;
}
BENCHMARK(BM_ApplicationStartToShownWindow)->Unit(benchmark::kMillisecond);

// A project of about 5 MB: twenty devices, each with files of page-sized and
// image-sized data and EEPROM images.
std::string MakeBigProject() {
  // Raw data comes to 20 * (10 * 25000 + 8192) = 5,163,840 bytes.
  std::string path = Folder("kestrune-bench-open") + "/big.qnp";
  CKestruneDoc doc;
  doc.OnNewDocument();
  for (int d = 0; d < 20; ++d) {
    auto* device = new CDeviceData;
    device->SetDevice(207, d + 1, 0x0200);
    for (int f = 0; f < 10; ++f) {
      auto* file = new CFFile;
      // Twelve characters and the terminator: f = 3 gives PAGE0003PAG_.
      char name[13];
      std::snprintf(name, sizeof name, "PAGE%04dPAG_", f);
      file->SetName(name);
      file->SetDevice(207, d + 1);
      // One fill value per file: d = 2, f = 3 gives 29. The last, 19 * 13 + 9 = 256, wraps to 0.
      std::vector<BYTE> data(25000, static_cast<BYTE>(d * 13 + f));
      file->SetData(data.data(), static_cast<DWORD>(data.size()));
      device->GetFlashFiles()->AddFile(file);
    }
    auto* image = new CFFile;
    image->SetName("readee");
    image->SetDevice(207, d + 1);
    std::vector<BYTE> ee(8192, 0xEE);
    image->SetData(ee.data(), static_cast<DWORD>(ee.size()));
    device->AddEepromFile(image);
    doc.Devices().Add(device);
  }
  doc.OnSaveDocument(path.c_str());
  return path;
}

void BM_Open5MBProject(benchmark::State& state) {
  std::string path = MakeBigProject();
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  // One document serves all iterations, so from the second on the open starts with a document that
  // has been loaded before.
  CKestruneDoc doc;
  for (auto _ : state) {
    if (!doc.OnOpenDocument(path.c_str())) state.SkipWithError("the project did not open");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_Open5MBProject)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The final 0 keeps a platform the caller has already set; the 1 below replaces any server path
  // from the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("KESTRUNE_SERVER", "/nonexistent/kestrune-bench.sock", 1);
  // Qt keeps referring to argc and argv while its application object lives, hence the statics. The
  // real command line goes only to the benchmark library.
  static int qtArgc = 1;
  static char name[] = "app_bench";
  static char* qtArgv[] = {name, nullptr};
  if (!StartQtHost(qtArgc, qtArgv)) return 1;
  RegisterStandardControls();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // A filter on the command line can leave out either benchmark, and its run count of 0 would then
  // be a divisor.
  if (g_bareRuns && g_appRuns) {
    double bare = g_bareSeconds / static_cast<double>(g_bareRuns);
    double app = g_appSeconds / static_cast<double>(g_appRuns);
    // Averages are in seconds: 0.060 against 0.020 prints 60.000 ms, 20.000 ms and ratio 3.00.
    std::printf("start-up to shown window: %.3f ms; bare platform window: %.3f ms; ratio %.2f\n", app * 1e3,
                bare * 1e3, app / bare);
    std::printf("  of which construction %.3f ms, start routine %.3f ms, first events %.3f ms\n",
                g_phase[0] / static_cast<double>(g_appRuns) * 1e3, g_phase[1] / static_cast<double>(g_appRuns) * 1e3,
                g_phase[2] / static_cast<double>(g_appRuns) * 1e3);
  }
  StopQtHost();
  return 0;
}
