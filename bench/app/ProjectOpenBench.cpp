// Opening a project as a technician does: once, in a program that has just
// started and settled. Projects of 250 and 2,000 devices (40 files of 256
// bytes and an 8 KB EEPROM image each) are written first; then every figure
// is taken in a fresh process of its own (this program started again), the
// kinds interleaved run by run:
// - the document read alone (a document without views), the first in the
//   process, against a raw read of the file's bytes into a buffer allocated
//   and touched before timing;
// - the whole open (the application opens the file and its main window is
//   painted with the device tree), the first in the process, against the
//   document read, and for 2,000 devices against 250.
// Each row's ratio is the ratio of the two medians it shows. The medians of
// the paired ratios, and a later read in the same process, are printed
// beside the table.
//
//   project_open_bench [--runs N] [--quick]
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/KestruneApp.h"
#include "bench/support/BenchSupport.h"
#include "platform/base/MessageBox.h"
#include "platform/controls/Controls.h"
#include "platform/qt/QtHost.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "platform/window/WindowHost.h"
#include "uitoolkit/menus/MenuWndHook.h"

namespace {

namespace fs = std::filesystem;
constexpr int kFiles = 40;

struct CountingBoxes : IMessageBoxService {
  int Show(const MessageBoxRequest& request) override {
    ++count;
    return MessageBoxDefaultResult(request.type);
  }
  int count = 0;
};

void Drain() {
  if (IWindowHost* host = GetWindowHost()) host->ProcessEvents(0);
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

std::string MakeProject(const std::string& dir, int devices) {
  const std::string path = dir + "/p" + std::to_string(devices) + ".qnp";
  CKestruneDoc doc;
  doc.OnNewDocument();
  std::vector<BYTE> data(256), ee(8192);
  for (int d = 0; d < devices; ++d) {
    auto* device = new CDeviceData;
    device->SetDevice(207, d + 1, 0x0200);
    for (int f = 0; f < kFiles; ++f) {
      auto* file = new CFFile;
      char name[24];
      std::snprintf(name, sizeof name, f % 2 ? "PAGE%04dPAG_" : "PICT%04dBMP_", f);
      file->SetName(name);
      file->SetDevice(207, d + 1);
      for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(d + f + i);
      file->SetData(data.data(), static_cast<DWORD>(data.size()));
      device->GetFlashFiles()->AddFile(file);
    }
    auto* image = new CFFile;
    image->SetName("readee");
    image->SetDevice(207, d + 1);
    for (size_t i = 0; i < ee.size(); ++i) ee[i] = static_cast<BYTE>(d * 7 + i);
    image->SetData(ee.data(), static_cast<DWORD>(ee.size()));
    device->AddEepromFile(image);
    doc.Devices().Add(device);
  }
  doc.OnSaveDocument(path.c_str());
  return path;
}

double Ms(long long from) {
  return static_cast<double>(bench::MonotonicNs() - from) / 1e6;
}

// ---- One measurement in a process of its own ---------------------------------------------

// The bytes of the file into a buffer that exists (and is mapped) already.
double RawRead(const std::string& path) {
  std::vector<char> bytes(static_cast<size_t>(fs::file_size(path)));
  std::memset(bytes.data(), 1, bytes.size());
  const long long t0 = bench::MonotonicNs();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  const double ms = Ms(t0);
  return got == bytes.size() ? ms : -1;
}

double DocumentRead(const std::string& path) {
  const long long t0 = bench::MonotonicNs();
  auto doc = std::make_unique<CKestruneDoc>();
  const bool ok = doc->OnOpenDocument(path.c_str()) != FALSE;
  const double ms = Ms(t0);
  return ok ? ms : -1;
}

// The application opens the project and paints its window.
double WholeOpen(CKestruneApp& app, const std::string& path) {
  const long long t0 = bench::MonotonicNs();
  if (!app.OpenDocumentFile(path.c_str())) return -1;
  CWnd* main = app.m_pMainWnd;
  RedrawWindow(main->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Drain();
  return Ms(t0);
}

// The program as it runs, started and settled; then the first (and a later)
// measurement of the kind asked for, written to fd as "first later".
int Child(const std::string& kind, const std::string& path, int fd, char* argv0) {
  StartFontWarmUp();
  int one = 1;
  char* args[] = {argv0, nullptr};
  if (!StartQtHost(one, args)) return 1;
  RegisterStandardControls();
  InstallMenuWindowHooks();
  CountingBoxes boxes;
  SetMessageBoxService(&boxes);
  auto app = std::make_unique<CKestruneApp>();
  if (!app->InitInstance() || !app->m_pMainWnd) return 1;
  // Settled: the start's own work (fonts, layout, first paints) is over.
  const long long settle = bench::MonotonicNs() + 500000000LL;
  while (bench::MonotonicNs() < settle) {
    Drain();
    usleep(10000);
  }
  double first = -1, later = -1;
  if (kind == "raw") {
    first = RawRead(path);
    later = RawRead(path);
  } else if (kind == "read") {
    first = DocumentRead(path);
    later = DocumentRead(path);
  } else if (kind == "open") {
    first = WholeOpen(*app, path);
    later = WholeOpen(*app, path);
  }
  dprintf(fd, "%.3f %.3f\n", first, later);
  close(fd);
  // The program's shut-down is not measured.
  std::fflush(stdout);
  _exit(first > 0 && later > 0 ? 0 : 1);
}

// Runs one child and returns its first and later figures (negative on failure).
std::pair<double, double> Measure(const char* self, const std::string& kind, const std::string& path,
                                  const fs::path& config, const fs::path& dir) {
  int fds[2];
  if (pipe(fds) != 0) return {-1, -1};
  pid_t pid = bench::Spawn({self, "--child", kind, path, std::to_string(fds[1])},
                           {{"KESTRUNE_CONFIG_DIR", config.string()},
                            {"KESTRUNE_SERVER", (dir / "no-server.sock").string()},
                            {"QT_QPA_PLATFORM", "offscreen"}},
                           false, fds[1]);
  close(fds[1]);
  char text[128] = {};
  size_t got = 0;
  for (;;) {
    ssize_t n = read(fds[0], text + got, sizeof text - 1 - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fds[0]);
  const int status = bench::WaitChild(pid, 300000);
  double first = -1, later = -1;
  if (status != 0 || std::sscanf(text, "%lf %lf", &first, &later) != 2) return {-1, -1};
  return {first, later};
}

struct Series {
  std::vector<double> raw, read, open, readLater, openLater, readVsRaw, openVsRead;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 5 && std::strcmp(argv[1], "--child") == 0) {
    return Child(argv[2], argv[3], std::atoi(argv[4]), argv[0]);
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const bool quick = bench::HasFlag(argc, argv, "--quick");
  int runs = quick ? 1 : 7;
  if (const char* v = bench::FlagValue(argc, argv, "--runs")) runs = std::max(1, std::atoi(v));
  CountingBoxes boxes;
  SetMessageBoxService(&boxes);
  const fs::path dir = fs::temp_directory_path() / ("kestrune-open-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "config");
  RegSetStoreFolder((dir / "config").string().c_str());
  {
    CProfile profile;
    profile.SetRegistryKey("Orvelion");
    profile.SetProfileName("Kestrune");
    profile.WriteProfileInt("Options", "Connection", kConnectionServerLite);
  }
  RegFlushKey(HKEY_CURRENT_USER);
  RegSetStoreFolder(nullptr);
  const int sizes[2] = {250, quick ? 500 : 2000};
  std::string paths[2];
  double megabytes[2];
  for (int s = 0; s < 2; ++s) {
    paths[s] = MakeProject(dir.string(), sizes[s]);
    megabytes[s] = static_cast<double>(fs::file_size(paths[s])) / 1e6;
  }

  Series series[2];
  bool failed = false;
  const char* kinds[3] = {"raw", "read", "open"};
  for (int r = 0; r < runs; ++r) {
    for (int step = 0; step < 6; ++step) {
      // Sizes and kinds take turns, in reverse order every other run.
      const int at = r % 2 == 0 ? step : 5 - step;
      const int s = at / 3;
      const std::string kind = kinds[at % 3];
      auto [first, later] = Measure(argv[0], kind, paths[s], dir / "config", dir);
      if (first <= 0) {
        std::printf("run %d: %s of %d devices failed\n", r + 1, kind.c_str(), sizes[s]);
        failed = true;
        continue;
      }
      Series& x = series[s];
      if (kind == "raw") x.raw.push_back(first);
      if (kind == "read") x.read.push_back(first), x.readLater.push_back(later);
      if (kind == "open") x.open.push_back(first), x.openLater.push_back(later);
    }
    for (Series& x : series) {
      if (x.raw.size() == x.read.size() && !x.read.empty()) x.readVsRaw.push_back(x.read.back() / x.raw.back());
      if (x.open.size() == x.read.size() && !x.read.empty()) x.openVsRead.push_back(x.open.back() / x.read.back());
    }
  }
  fs::remove_all(dir);
  if (series[0].read.empty() || series[1].read.empty() || series[0].open.empty() || series[1].open.empty() ||
      series[0].raw.empty() || series[1].raw.empty()) {
    std::printf("no project opened\n");
    return 1;
  }
  std::printf("project open, first in a fresh settled process, median of %zu runs (load average %.1f):\n",
              series[1].read.size(), bench::LoadAverage());
  for (int s = 0; s < 2; ++s) {
    const Series& x = series[s];
    std::printf(
        "  %d devices (%.1f MB): raw read %.2f ms; document read %.1f ms (later in the process %.1f ms); whole open "
        "%.1f ms (later %.1f ms); median of paired ratios: read / raw %.2f, open / read %.2f\n",
        sizes[s], megabytes[s],
        bench::Median(x.raw), bench::Median(x.read), bench::Median(x.readLater), bench::Median(x.open),
        bench::Median(x.openLater), bench::Median(x.readVsRaw), bench::Median(x.openVsRead));
  }
  for (int s = 1; s >= 0; --s) {
    const Series& x = series[s];
    const std::string n = std::to_string(sizes[s]);
    bench::TableRow("project first open: document read / raw read of the file, " + n + " devices",
                    bench::Median(x.read), bench::Median(x.raw), "ms", "<= 5.0");
    bench::TableRow("project first open: whole open (read, tree painted) / document read, " + n + " devices",
                    bench::Median(x.open), bench::Median(x.read), "ms", "<= 2.0");
  }
  bench::TableRow("project first open: whole open " + std::to_string(sizes[1]) + " devices / 250",
                  bench::Median(series[1].open), bench::Median(series[0].open), "ms", quick ? "-" : "<= 10.0");
  return failed ? 1 : 0;
}
