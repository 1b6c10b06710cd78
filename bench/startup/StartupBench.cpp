// Start to the first painted main window, whole process against whole
// process: the program, a bare platform window and a bare Qt window are
// started in turn, each in a process of its own, and each writes the moment
// of its first paint (CLOCK_MONOTONIC) to a pipe (the program and the
// platform windows through the probe of this directory's builds). The goal is
// set against a bare Qt window that draws one line of text in the interface
// font: the loading every Qt program with text pays is most of a start. Run
// it under an X server with a window manager for the figure that counts. The time counted runs from
// just before the fork to that moment. Runs are paired (the order within a
// pair alternates); each row's ratio is that of the medians it shows, and the
// medians of the pairs' ratios are printed beside the table.
//
//   startup_bench [--runs N] [--quick]
#include <pty.h>
#include <termios.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"

namespace {

namespace fs = std::filesystem;

struct Program {
  const char* name;
  std::vector<std::string> argv;
  std::vector<std::pair<std::string, std::string>> env;
};

// Milliseconds from the fork to the first paint; negative when none came.
double TimeToFirstPaint(const Program& program) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  auto env = program.env;
  env.emplace_back("KESTRUNE_FIRST_PAINT_FD", std::to_string(fds[1]));
  env.emplace_back("QT_QPA_PLATFORM", std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "offscreen");
  const long long start = bench::MonotonicNs();
  pid_t pid = bench::Spawn(program.argv, env, false, fds[1]);
  close(fds[1]);
  char text[64] = {};
  size_t got = 0;
  for (;;) {
    ssize_t n = read(fds[0], text + got, sizeof text - 1 - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fds[0]);
  kill(pid, SIGKILL);
  bench::WaitChild(pid, 10000);
  if (got == 0) return -1;
  return static_cast<double>(std::atoll(text) - start) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = bench::HasFlag(argc, argv, "--quick") ? 2 : 30;
  if (const char* v = bench::FlagValue(argc, argv, "--runs")) runs = std::max(1, std::atoi(v));

  // The program starts as a user with a serial adapter has it: the direct
  // link on a port that opens (a pseudo-terminal), a fresh profile otherwise.
  const fs::path root = fs::temp_directory_path() / ("kestrune-startup-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "config");
  RegSetStoreFolder((root / "config").string().c_str());
  {
    CProfile profile;
    profile.SetRegistryKey("Orvelion");
    profile.SetProfileName("Kestrune");
    profile.WriteProfileInt("Options", "Connection", 2);
    profile.WriteProfileInt("Options", "Baud", 115200);
  }
  RegFlushKey(HKEY_CURRENT_USER);
  RegSetStoreFolder(nullptr);
  int master = -1, slave = -1;
  char slaveName[128] = {};
  if (openpty(&master, &slave, slaveName, nullptr, nullptr) != 0) return 1;

  const Program app{"kestrune", {KESTRUNE_PROGRAM},
                    {{"KESTRUNE_CONFIG_DIR", (root / "config").string()}, {"KESTRUNE_COM1", slaveName}}};
  const Program platform{"bare platform window", {BARE_PLATFORM_WINDOW}, {}};
  const Program qwidget{"bare QWidget", {BARE_QWIDGET}, {}};
  // The same window with one line of text: Qt's font set-up, which every
  // window that shows text pays and a bare window does not.
  const Program qtext{"bare QWidget with text", {BARE_QWIDGET, "--text"}, {}};
  // The same frame's toolbars on a bare toolkit frame.
  const Program toolbars{"bare window with the toolbars", {BARE_TOOLBAR_WINDOW}, {}};

  std::vector<double> appMs, platformMs, qwidgetMs, toolbarMs, textMs, appRatio, platformRatio, toolbarRatio,
      textRatio, appTextRatio;
  bool failed = false;
  for (int i = 0; i < runs; ++i) {
    // Drain what the program sent on the line during the last run.
    char buf[256];
    fcntl(master, F_SETFL, O_NONBLOCK);
    while (read(master, buf, sizeof buf) > 0) {
    }
    double a, p, q, t, x;
    if (i % 2 == 0) {
      q = TimeToFirstPaint(qwidget);
      x = TimeToFirstPaint(qtext);
      t = TimeToFirstPaint(toolbars);
      a = TimeToFirstPaint(app);
      p = TimeToFirstPaint(platform);
    } else {
      p = TimeToFirstPaint(platform);
      a = TimeToFirstPaint(app);
      t = TimeToFirstPaint(toolbars);
      x = TimeToFirstPaint(qtext);
      q = TimeToFirstPaint(qwidget);
    }
    if (a <= 0 || p <= 0 || q <= 0 || t <= 0 || x <= 0) {
      std::printf("run %d: a window did not paint (program %.1f, platform %.1f, QWidget %.1f ms)\n", i + 1, a, p, q);
      failed = true;
      continue;
    }
    appMs.push_back(a);
    platformMs.push_back(p);
    qwidgetMs.push_back(q);
    appRatio.push_back(a / q);
    platformRatio.push_back(p / q);
    toolbarMs.push_back(t);
    toolbarRatio.push_back(a / t);
    textMs.push_back(x);
    textRatio.push_back(x / q);
    appTextRatio.push_back(a / x);
  }
  close(master);
  close(slave);
  fs::remove_all(root);
  if (appMs.empty()) return 1;
  std::printf("start to first paint, whole process, median of %zu paired runs (load average %.1f):\n", appMs.size(),
              bench::LoadAverage());
  std::printf("  kestrune %.1f ms, bare platform window %.1f ms, bare QWidget %.1f ms, bare QWidget with text %.1f ms\n",
              bench::Median(appMs), bench::Median(platformMs), bench::Median(qwidgetMs), bench::Median(textMs));
  std::printf("  median of the pairs' ratios: kestrune / QWidget %.2f, platform window / QWidget %.2f, kestrune / "
              "QWidget with text %.2f, kestrune / window with the toolbars %.2f, QWidget with text / QWidget %.2f\n",
              bench::Median(appRatio), bench::Median(platformRatio), bench::Median(appTextRatio),
              bench::Median(toolbarRatio), bench::Median(textRatio));
  bench::TableRow("start-up to first paint: kestrune / bare QWidget with one line of text", bench::Median(appMs),
                  bench::Median(textMs), "ms", "<= 1.50");
  bench::TableRow("start-up to first paint: kestrune / bare QWidget (processes)", bench::Median(appMs),
                  bench::Median(qwidgetMs), "ms", "-");
  bench::TableRow("start-up to first paint: kestrune / bare window with the same toolbars", bench::Median(appMs),
                  bench::Median(toolbarMs), "ms", "<= 1.50");
  bench::TableRow("start-up to first paint: bare platform window / bare QWidget", bench::Median(platformMs),
                  bench::Median(qwidgetMs), "ms", "near 1");
  bench::TableRow("start-up to first paint: bare QWidget with text / bare QWidget (Qt's fonts)", bench::Median(textMs),
                  bench::Median(qwidgetMs), "ms", "-");
  return failed ? 1 : 0;
}
