// Opening a project against its size: projects of 250 and 2,000 devices (40
// files of 256 bytes and an 8 KB EEPROM image each). Measured in the running
// application, paired run by run:
// - the whole open: the document read and the main window painted with the
//   device tree, for 2,000 devices against 250 (linear: 8 x the devices at
//   most 10 x the time), and against the document read alone;
// - the document read alone (a document without views) against a raw read of
//   the file's bytes.
//
//   project_open_bench [--runs N] [--quick]
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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

double RawRead(const std::string& path) {
  const long long t0 = bench::MonotonicNs();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  std::vector<char> bytes(static_cast<size_t>(fs::file_size(path)));
  size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  return Ms(t0);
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

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const bool quick = bench::HasFlag(argc, argv, "--quick");
  int runs = quick ? 1 : 7;
  if (const char* v = bench::FlagValue(argc, argv, "--runs")) runs = std::max(1, std::atoi(v));
  int one = 1;
  if (!StartQtHost(one, argv)) return 1;
  RegisterStandardControls();
  CountingBoxes boxes;
  SetMessageBoxService(&boxes);
  const fs::path dir = fs::temp_directory_path() / ("kestrune-open-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "config");
  RegSetStoreFolder((dir / "config").string().c_str());
  setenv("KESTRUNE_SERVER", (dir / "no-server.sock").string().c_str(), 1);
  {
    CProfile profile;
    profile.SetRegistryKey("Orvelion");
    profile.SetProfileName("Kestrune");
    profile.WriteProfileInt("Options", "Connection", kConnectionServerLite);
  }
  const int small = 250, large = quick ? 500 : 2000;
  const std::string smallPath = MakeProject(dir.string(), small);
  const std::string largePath = MakeProject(dir.string(), large);
  const double bytes = static_cast<double>(fs::file_size(largePath));

  auto app = std::make_unique<CKestruneApp>();
  if (!app->InitInstance() || !app->m_pMainWnd) {
    std::printf("the application did not start\n");
    return 1;
  }
  Drain();
  // Warm the file cache and the allocator once.
  RawRead(largePath);
  DocumentRead(largePath);

  std::vector<double> smallOpen, largeOpen, docRead, raw, openRatio, openVsRead, readVsRaw;
  bool failed = false;
  for (int r = 0; r < runs; ++r) {
    double s, l, d, w;
    if (r % 2 == 0) {
      s = WholeOpen(*app, smallPath);
      l = WholeOpen(*app, largePath);
      d = DocumentRead(largePath);
      w = RawRead(largePath);
    } else {
      w = RawRead(largePath);
      d = DocumentRead(largePath);
      l = WholeOpen(*app, largePath);
      s = WholeOpen(*app, smallPath);
    }
    if (s <= 0 || l <= 0 || d <= 0 || w <= 0) {
      failed = true;
      continue;
    }
    smallOpen.push_back(s);
    largeOpen.push_back(l);
    docRead.push_back(d);
    raw.push_back(w);
    openRatio.push_back(l / s);
    openVsRead.push_back(l / d);
    readVsRaw.push_back(d / w);
  }
  if (CKestruneDoc* doc = app->GetDocument()) doc->CDocument::SetModifiedFlag(FALSE);
  app->OnAppExit();
  Drain();
  app->ExitInstance();
  app.reset();
  RegSetStoreFolder(nullptr);
  fs::remove_all(dir);
  if (smallOpen.empty()) {
    std::printf("no project opened\n");
    return 1;
  }
  std::printf("project open, median of %zu paired runs, %d-device file of %.1f MB (load average %.1f):\n",
              smallOpen.size(), large, bytes / 1e6, bench::LoadAverage());
  std::printf("  whole open %d devices %.1f ms, %d devices %.1f ms; document read %.1f ms; raw read %.2f ms\n", small,
              bench::Median(smallOpen), large, bench::Median(largeOpen), bench::Median(docRead),
              bench::Median(raw));
  const std::string n = std::to_string(large);
  bench::TableRow("project open: " + n + " devices / 250 (document read and window painted)",
                  bench::Median(largeOpen), bench::Median(smallOpen), "ms", quick ? "-" : "<= 10.0",
                  bench::Median(openRatio));
  bench::TableRow("project open: whole open / document read, " + n + " devices", bench::Median(largeOpen),
                  bench::Median(docRead), "ms", "<= 3.0", bench::Median(openVsRead));
  bench::TableRow("project open: document read / raw read of the file, " + n + " devices", bench::Median(docRead),
                  bench::Median(raw), "ms", "<= 5.0", bench::Median(readVsRaw));
  StopQtHost();
  return failed ? 1 : 0;
}
