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
// Every fresh process's open counts, not only the typical one: for 2,000
// devices the slowest whole open is set against the median, and the median
// against the raw read; beside the table, how often the kernel stalled to
// compact memory for a huge page (or fell back to small ones) meanwhile.
// Each row's ratio is the ratio of the two medians it shows (the slowest
// row's: the slowest against the median). The medians of
// the paired ratios, and a later read in the same process, are printed
// beside the table.
//
//   project_open_bench [--runs N] [--quick]
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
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

// User and system time of the whole process, and its page faults.
struct Usage {
  double user = 0, sys = 0;  // ms
  long faults = 0;
};
Usage CpuUsage() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  return {ms(use.ru_utime), ms(use.ru_stime), use.ru_minflt + use.ru_majflt};
}

// Memory the process has touched, in kB: what an open adds to it was fresh
// memory, each page of it zeroed (and on a virtual machine perhaps backed by
// the host) at its first touch.
// Only anonymous memory counts: pages of a mapped file are no fresh memory.
long ResidentKb() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[128];
  long kb = 0;
  while (std::fgets(line, sizeof line, f)) {
    if (std::sscanf(line, "RssAnon: %ld", &kb) == 1) break;
  }
  std::fclose(f);
  return kb;
}

// The kernel's counts of page faults that stalled to compact memory for a
// huge page and of huge-page faults that fell back to small pages: they tell
// a slow first open that waited on the kernel from one that did not.
long long VmCount(const char* name) {
  FILE* f = std::fopen("/proc/vmstat", "r");
  if (!f) return 0;
  char key[64];
  long long value = 0, found = 0;
  while (std::fscanf(f, "%63s %lld", key, &value) == 2) {
    if (std::strcmp(key, name) == 0) {
      found = value;
      break;
    }
  }
  std::fclose(f);
  return found;
}

// ---- One measurement in a process of its own ---------------------------------------------

// The bytes of the file into a buffer that exists, mapped and written,
// before timing. Like the program's own large buffers it is asked for in huge
// pages: where fresh small pages cost a fault each, for the process and again
// for the kernel's first write into them (as on some virtual machines), a
// buffer of them would measure the machine rather than the read.
double RawRead(const std::string& path) {
  const size_t size = static_cast<size_t>(fs::file_size(path));
  constexpr size_t kHuge = size_t{2} << 20;
  const size_t length = (size + kHuge - 1) / kHuge * kHuge;
  void* raw = mmap(nullptr, length + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return -1;
  auto* bytes = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(raw) + kHuge - 1) & ~uintptr_t{kHuge - 1});
  madvise(bytes, length, MADV_HUGEPAGE);
  std::memset(bytes, 1, size);
  const long long t0 = bench::MonotonicNs();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  size_t got = 0;
  while (fd >= 0 && got < size) {
    ssize_t n = read(fd, bytes + got, size - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  if (fd >= 0) close(fd);
  const double ms = Ms(t0);
  munmap(raw, length + kHuge);
  return got == size ? ms : -1;
}

double DocumentRead(const std::string& path) {
  const long long t0 = bench::MonotonicNs();
  auto doc = std::make_unique<CKestruneDoc>();
  const bool ok = doc->OnOpenDocument(path.c_str()) != FALSE;
  const double ms = Ms(t0);
  return ok ? ms : -1;
}

// The application opens the project and paints what the open changed (the
// device tree, the main view, the title), as the user sees it.
double WholeOpen(CKestruneApp& app, const std::string& path) {
  const long long t0 = bench::MonotonicNs();
  if (!app.OpenDocumentFile(path.c_str())) return -1;
  CWnd* main = app.m_pMainWnd;
  RedrawWindow(main->m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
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
  auto measure = [&] {
    if (kind == "raw") return RawRead(path);
    if (kind == "read") return DocumentRead(path);
    if (kind == "open") return WholeOpen(*app, path);
    return -1.0;
  };
  // The processor time beside the wall time: on a loaded machine it tells
  // the program's own work from the wait for a processor.
  const Usage use0 = CpuUsage();
  const long resident0 = ResidentKb();
  const long long stalls0 = VmCount("compact_stall"), fallbacks0 = VmCount("thp_fault_fallback");
  const double first = measure();
  const Usage use1 = CpuUsage();
  const long grown = ResidentKb() - resident0;
  const long long stalls = VmCount("compact_stall") - stalls0, fallbacks = VmCount("thp_fault_fallback") - fallbacks0;
  const double later = measure();
  dprintf(fd, "%.3f %.3f %.3f %lld %lld %.3f %ld %ld\n", first, later,
          use1.user - use0.user + use1.sys - use0.sys, stalls, fallbacks, use1.sys - use0.sys,
          use1.faults - use0.faults, grown);
  close(fd);
  // The program's shut-down is not measured.
  std::fflush(stdout);
  _exit(first > 0 && later > 0 ? 0 : 1);
}

struct Figures {
  double first = -1, later = -1, cpu = -1;  // ms
  long long stalls = 0, fallbacks = 0;       // during the first, on the whole machine
  double sys = -1;                           // ms of cpu in the kernel, during the first
  long faults = 0, grownKb = 0;  // the process's page faults and resident growth, during the first
};

// Runs one child and returns its figures (negative on failure).
Figures Measure(const char* self, const std::string& kind, const std::string& path,
                                  const fs::path& config, const fs::path& dir) {
  int fds[2];
  if (pipe(fds) != 0) return {};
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
  Figures f;
  if (status != 0 || std::sscanf(text, "%lf %lf %lf %lld %lld %lf %ld %ld", &f.first, &f.later, &f.cpu,
                                 &f.stalls, &f.fallbacks, &f.sys, &f.faults, &f.grownKb) != 8)
    return {};
  return f;
}

struct Series {
  std::vector<double> raw, read, open, readLater, openLater, readCpu, openCpu, readVsRaw, openVsRead;
  std::vector<double> openSys, openFaults, openGrownMb;
  long long stalls = 0, fallbacks = 0;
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
      const Figures f = Measure(argv[0], kind, paths[s], dir / "config", dir);
      if (f.first <= 0) {
        std::printf("run %d: %s of %d devices failed\n", r + 1, kind.c_str(), sizes[s]);
        failed = true;
        continue;
      }
      Series& x = series[s];
      if (kind == "raw") x.raw.push_back(f.first);
      if (kind == "read") x.read.push_back(f.first), x.readLater.push_back(f.later), x.readCpu.push_back(f.cpu);
      if (kind == "open") {
        x.open.push_back(f.first), x.openLater.push_back(f.later), x.openCpu.push_back(f.cpu);
        x.openSys.push_back(f.sys), x.openFaults.push_back(static_cast<double>(f.faults));
        x.openGrownMb.push_back(static_cast<double>(f.grownKb) / 1024.0);
      }
      if (kind != "raw") x.stalls += f.stalls, x.fallbacks += f.fallbacks;
    }
    for (Series& x : series) {
      const size_t n = x.read.size();
      if (n == 0 || x.raw.size() != n || x.open.size() != n) continue;
      x.readVsRaw.push_back(x.read.back() / x.raw.back());
      x.openVsRead.push_back(x.open.back() / x.read.back());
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
        "  %d devices (%.1f MB): raw read %.2f ms; document read %.1f ms (processor %.1f ms; later in the process "
        "%.1f ms); whole open %.1f ms (processor %.1f ms; later %.1f ms); median of paired ratios: read / raw %.2f, "
        "open / read %.2f\n",
        sizes[s], megabytes[s], bench::Median(x.raw), bench::Median(x.read), bench::Median(x.readCpu),
        bench::Median(x.readLater), bench::Median(x.open), bench::Median(x.openCpu), bench::Median(x.openLater),
        bench::Median(x.readVsRaw), bench::Median(x.openVsRead));
  }
  std::printf("  whole open of %d devices in each fresh process (ms):", sizes[1]);
  for (double ms : series[1].open) std::printf(" %.1f", ms);
  std::printf("\n    of it in the kernel (ms):");
  for (double ms : series[1].openSys) std::printf(" %.1f", ms);
  std::printf("\n    page faults:");
  for (double n : series[1].openFaults) std::printf(" %.0f", n);
  std::printf("\n    fresh memory touched (MB):");
  for (double mb : series[1].openGrownMb) std::printf(" %.1f", mb);
  std::printf("\n  while the first reads and opens ran, the machine's faults that stalled to compact memory: %lld; "
              "huge-page faults that fell back to small pages: %lld\n",
              series[0].stalls + series[1].stalls, series[0].fallbacks + series[1].fallbacks);
  for (int s = 1; s >= 0; --s) {
    const Series& x = series[s];
    const std::string n = std::to_string(sizes[s]);
    bench::TableRow("project first open: document read / raw read of the file, " + n + " devices",
                    bench::Median(x.read), bench::Median(x.raw), "ms", "<= 5.0");
    bench::TableRow("project first open: whole open (read, tree painted) / document read, " + n + " devices",
                    bench::Median(x.open), bench::Median(x.read), "ms", "<= 2.0");
  }
  // The first open in every fresh process, not only the typical one: the
  // slowest against the median, and the median against a raw read.
  {
    const Series& x = series[1];
    const std::string n = std::to_string(sizes[1]);
    bench::TableRow("project first open: slowest of " + std::to_string(x.open.size()) +
                        " fresh processes / their median, whole open, " + n + " devices",
                    *std::max_element(x.open.begin(), x.open.end()), bench::Median(x.open), "ms",
                    quick ? "-" : "<= 2.0");
    bench::TableRow("project first open: whole open / raw read of the file, " + n + " devices",
                    bench::Median(x.open), bench::Median(x.raw), "ms", quick ? "-" : "<= 5.0");
  }
  bench::TableRow("project first open: whole open " + std::to_string(sizes[1]) + " devices / 250",
                  bench::Median(series[1].open), bench::Median(series[0].open), "ms", quick ? "-" : "<= 10.0");
  return failed ? 1 : 0;
}
