// "Load All Files from Device" in the running application: a simulated touch
// panel with 20 files of 2 KB and its EEPROM image, read through the
// communications server and through a serial line paced at 115200 baud. The
// application runs as it does for a user, its 200 ms timer included, and its
// message loop is run here as the program's own loop runs it.
//
// The device notes the moment of every packet it receives and of every answer
// it sends. From that:
// - the hand-on: the time from the device's last answer to a file's
//   operation to the next operation's first request reaching it (median and
//   worst over the files), which is the program's own time between two files;
// - on the serial line, the protocol floor: every exchange the program made
//   (the listing, the EEPROM image and the files) costs at least the line time
//   of its request and answer and the reader's quiet wait, or the hold after a
//   packet (see transfer_bench); the whole read-all against the sum of those.
//
//   read_all_bench [--runs N] [--quick]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/KestruneApp.h"
#include "bench/comm/transfer/PacedLine.h"
#include "bench/support/BenchSupport.h"
#include "comm/TransferMessages.h"
#include "platform/base/MessageBox.h"
#include "platform/controls/Controls.h"
#include "platform/qt/QtHost.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "platform/window/WindowHost.h"
#include "project/SelObj.h"
#include "resources/CommandIds.h"
#include "tools/varnet-sim/SimBus.h"
#include "tools/varnet-sim/SimFlashDevice.h"
#include "tools/varnet-sim/SimServedNetwork.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kCode = 207;
constexpr int kBox = 2;
int g_files = 20;  // fewer and smaller with --quick
size_t g_fileBytes = 2048;
constexpr double kBaud = 115200;
constexpr double kQuietMs = 10;

double LineMs(double bytes) {
  return bytes * 10.0 * 1000.0 / kBaud;
}
double ExchangeMs(double sent, double answer) {
  return std::max(sent + 10.0, LineMs(sent) + LineMs(answer) + kQuietMs);
}

// A Varnet2 packet's length from its header.
size_t WireLength(const varnetsim::Bytes& p) {
  return p.size() >= 2 && p[0] == 0xAC ? static_cast<size_t>(p[1]) * 4 + 4 : p.size();
}

// The panel, noting when each packet came and each answer went.
class TimedPanel : public varnetsim::SimFlashDevice {
 public:
  struct Exchange {
    Clock::time_point at;
    varnetsim::Bytes request;
    size_t answerBytes = 0;
  };
  TimedPanel() : SimFlashDevice(kCode, kBox) {}
  std::vector<varnetsim::Bytes> Answer(const varnetsim::Bytes& packet) override {
    const Clock::time_point now = Clock::now();
    std::vector<varnetsim::Bytes> answers = SimFlashDevice::Answer(packet);
    std::lock_guard<std::mutex> g(m_lock);
    if (answers.empty()) return answers;  // not for this device
    Exchange e{now, packet, 0};
    for (const auto& a : answers) e.answerBytes += WireLength(a);
    m_exchanges.push_back(std::move(e));
    return answers;
  }
  std::vector<Exchange> Exchanges() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_exchanges;
  }
  void Clear() {
    std::lock_guard<std::mutex> g(m_lock);
    m_exchanges.clear();
  }

 private:
  std::mutex m_lock;
  std::vector<Exchange> m_exchanges;
};

struct CountingBoxes : IMessageBoxService {
  int Show(const MessageBoxRequest& request) override {
    ++count;
    return MessageBoxDefaultResult(request.type);
  }
  int count = 0;
};

// The program's message loop, until the condition holds or the time is up.
bool RunLoopUntil(const std::function<bool()>& done, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    if (done()) return true;
    MSG m;
    if (!GetMessage(&m, nullptr, 0, 0)) return false;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return done();
}

struct Outcome {
  bool ok = false;
  double totalMs = 0;
  double floorMs = 0;
  double medianGapMs = 0;
  double worstGapMs = 0;
};

std::string Folder(const std::string& name) {
  fs::path p = fs::temp_directory_path() / (name + "-" + std::to_string(getpid()));
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string();
}

bool IsFileOpen(const varnetsim::Bytes& p) {
  return p.size() > 9 && p[0] == 0xAC && p[2] == transfer::kFileRequest && p[9] != transfer::kSubClose;
}
bool IsMemoryRead(const varnetsim::Bytes& p) {
  return p.size() > 2 && p[0] == 0xAC && p[2] == transfer::kMemoryRead;
}

Outcome ReadAll(bool serial) {
  Outcome out;
  const std::string dir = Folder(serial ? "kestrune-readall-serial" : "kestrune-readall-server");
  RegSetStoreFolder((dir + "/config").c_str());
  {
    CProfile profile;
    profile.SetRegistryKey("Orvelion");
    profile.SetProfileName("Kestrune");
    profile.WriteProfileInt("Options", "Connection", serial ? kConnectionSerial : kConnectionServer);
    profile.WriteProfileInt("Options", "Baud", static_cast<int>(kBaud));
    profile.WriteProfileString("Options", "LogFilePath", dir.c_str());
  }
  auto owned = std::make_unique<TimedPanel>();
  TimedPanel* panel = owned.get();
  for (int f = 0; f < g_files; ++f) {
    char name[24];
    std::snprintf(name, sizeof name, "PAGE%04dPAG_", f % 10000);
    panel->files[name] = varnetsim::Bytes(g_fileBytes, static_cast<std::uint8_t>(f + 1));
  }
  std::unique_ptr<varnetsim::SimServedNetwork> network;
  std::unique_ptr<varnetsim::SimBus> bus;
  std::unique_ptr<PacedLine> line;
  if (serial) {
    bus = std::make_unique<varnetsim::SimBus>();
    bus->AddDevice(std::move(owned));
    bus->SetLineRate(static_cast<unsigned>(kBaud));
    bus->Start();
    line = std::make_unique<PacedLine>(bus->SlavePath(), static_cast<unsigned>(kBaud));
    if (!line->IsValid()) return out;
    setenv("KESTRUNE_COM1", line->ProgramPath().c_str(), 1);
  } else {
    const std::string socket = dir + "/server.sock";
    setenv("KESTRUNE_SERVER", socket.c_str(), 1);
    network = std::make_unique<varnetsim::SimServedNetwork>(socket);
    network->AddDevice(std::move(owned));
    std::string error;
    if (!network->Start(&error)) {
      std::fprintf(stderr, "server: %s\n", error.c_str());
      return out;
    }
  }

  auto app = std::make_unique<CKestruneApp>();
  if (!app->InitInstance() || !app->GetMainFrame() || !app->GetDocument()) {
    std::fprintf(stderr, "the application did not start\n");
    return out;
  }
  // Settle: the PC node's query, the first ticks.
  RunLoopUntil([] { return false; }, 600);
  CKestruneDoc* doc = app->GetDocument();
  auto* image = new CFFile;
  image->SetDevice(kCode, kBox);
  image->SetName("readee");
  doc->AddFile(image, true);
  CSelObj selection;
  selection.SetDevice(kCode, kBox);
  selection.SetKind(kSelDevice);
  doc->SetSelection(&selection);
  panel->Clear();

  CDeviceData* device = doc->FindDevice(kCode, kBox);
  const auto t0 = Clock::now();
  app->GetMainFrame()->SendMessage(WM_COMMAND, ID_DEVICE_READ_ALL, 0);
  bool done = RunLoopUntil(
      [&] {
        if (device->GetFlashFiles()->GetCount() < g_files) return false;
        CFFile* ee = doc->FindEepromFile(kCode, kBox, 0);
        if (!ee || ee->GetDataLength() == 0) return false;
        for (INT_PTR i = 0; i < device->GetFlashFiles()->GetCount(); ++i)
          if (device->GetFlashFiles()->GetFile(i)->GetDataLength() != g_fileBytes) return false;
        return true;
      },
      120000);
  out.totalMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();

  // Gaps: from the last answer before a file's first request to that request.
  std::vector<TimedPanel::Exchange> ex = panel->Exchanges();
  std::vector<double> gaps;
  Clock::time_point lastAnswer{};
  bool inMemory = false;
  for (size_t i = 0; i < ex.size(); ++i) {
    const auto& e = ex[i];
    const bool opens = IsFileOpen(e.request) || (IsMemoryRead(e.request) && !inMemory);
    if (opens && i > 0) gaps.push_back(std::chrono::duration<double, std::milli>(e.at - lastAnswer).count());
    inMemory = IsMemoryRead(e.request);
    lastAnswer = e.at;
    out.floorMs += ExchangeMs(static_cast<double>(WireLength(e.request)), static_cast<double>(e.answerBytes));
  }
  // The first exchange's own time is counted from the command.
  std::sort(gaps.begin(), gaps.end());
  if (!gaps.empty()) {
    out.medianGapMs = gaps[gaps.size() / 2];
    out.worstGapMs = gaps.back();
  }
  out.ok = done && gaps.size() >= static_cast<size_t>(g_files);
  std::printf("%s: %s in %.0f ms, %zu exchanges, floor %.0f ms, %zu hand-ons: median %.1f ms, worst %.1f ms "
              "(load average %.1f)\n",
              serial ? "serial 115200 baud" : "server", done ? "all files read" : "NOT DONE", out.totalMs, ex.size(),
              out.floorMs, gaps.size(), out.medianGapMs, out.worstGapMs, bench::LoadAverage());

  if (CKestruneDoc* d = app->GetDocument()) d->CDocument::SetModifiedFlag(FALSE);
  app->OnAppExit();
  RunLoopUntil([] { return false; }, 50);
  app->ExitInstance();
  app.reset();
  network.reset();
  line.reset();
  bus.reset();
  RegSetStoreFolder(nullptr);
  unsetenv("KESTRUNE_COM1");
  unsetenv("KESTRUNE_SERVER");
  fs::remove_all(dir);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const bool quick = bench::HasFlag(argc, argv, "--quick");
  int runs = quick ? 1 : 3;
  if (quick) {
    g_files = 4;
    g_fileBytes = 300;
  }
  if (const char* v = bench::FlagValue(argc, argv, "--runs")) runs = std::max(1, std::atoi(v));
  int one = 1;
  if (!StartQtHost(one, argv)) return 1;
  RegisterStandardControls();
  CountingBoxes boxes;
  SetMessageBoxService(&boxes);

  std::vector<double> serverGap, serverWorst, serialRatio, serialMs, serialFloor, serverMs;
  bool ok = true;
  for (int r = 0; r < runs; ++r) {
    Outcome s = ReadAll(false);
    Outcome l = ReadAll(true);
    ok = ok && s.ok && l.ok;
    if (s.ok) {
      serverGap.push_back(s.medianGapMs);
      serverWorst.push_back(s.worstGapMs);
      serverMs.push_back(s.totalMs);
    }
    if (l.ok) {
      serialRatio.push_back(l.totalMs / l.floorMs);
      serialMs.push_back(l.totalMs);
      serialFloor.push_back(l.floorMs);
    }
  }
  char text[96];
  if (!serverGap.empty()) {
    std::snprintf(text, sizeof text, "%.1f ms (worst %.1f), whole %.0f ms", bench::Median(serverGap),
                  bench::Median(serverWorst), bench::Median(serverMs));
    bench::TableValue("read all " + std::to_string(g_files) + " files, server: one file's end to the next one's start",
                      text, "<= 10 ms");
  }
  if (!serialRatio.empty()) {
    std::printf("read all %d files, serial 115200 baud: median %.0f ms, protocol floor %.0f ms, median of the runs' "
                "ratios %.3f\n",
                g_files, bench::Median(serialMs), bench::Median(serialFloor), bench::Median(serialRatio));
    bench::TableRow("read all " + std::to_string(g_files) + " files, serial 115200 baud / protocol floor", bench::Median(serialMs),
                    bench::Median(serialFloor), "ms", "<= 1.10");
  }
  StopQtHost();
  return ok ? 0 : 1;
}
