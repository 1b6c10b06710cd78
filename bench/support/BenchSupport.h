// Helpers shared by the whole-process benchmarks: clocks, medians, child
// processes, a bounded load generator, and the one line format that
// scripts/bench.sh gathers into its table of ratios.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace bench {

inline long long MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Median time in microseconds of `runs` rounds of `op`, each round `reps` calls.
template <class Op>
double MedianMicros(int runs, int reps, Op op) {
  std::vector<double> times;
  for (int r = 0; r < runs; ++r) {
    const long long t0 = MonotonicNs();
    for (int k = 0; k < reps; ++k) op();
    times.push_back(static_cast<double>(MonotonicNs() - t0) / 1000.0 / reps);
  }
  return Median(times);
}

// The same for an operation that must be undone between calls: only `op`
// is timed, `undo` runs after each call off the clock.
template <class Op, class Undo>
double MedianMicros(int runs, int reps, Op op, Undo undo) {
  std::vector<double> times;
  for (int r = 0; r < runs; ++r) {
    long long total = 0;
    for (int k = 0; k < reps; ++k) {
      const long long t0 = MonotonicNs();
      op();
      total += MonotonicNs() - t0;
      undo();
    }
    times.push_back(static_cast<double>(total) / 1000.0 / reps);
  }
  return Median(times);
}

// One row of the table: what was measured, what it is compared with, and
// their ratio, so that the row reads as it adds up (a median of paired runs'
// ratios belongs beside the table, named as such). The goal is text
// ("<= 1.20", "0 lost").
inline void TableRow(const std::string& name, double measured, double baseline, const std::string& unit,
                     const std::string& goal) {
  const double ratio = baseline > 0 ? measured / baseline : 0;
  std::printf("@table|%s|%.3f %s|%.3f %s|%.3f|%s\n", name.c_str(), measured, unit.c_str(), baseline, unit.c_str(),
              ratio, goal.c_str());
  std::fflush(stdout);
}
// A row that is a count rather than a ratio (packets lost, wakeups a second).
inline void TableValue(const std::string& name, const std::string& value, const std::string& goal) {
  std::printf("@table|%s|%s|-|-|%s\n", name.c_str(), value.c_str(), goal.c_str());
  std::fflush(stdout);
}

inline bool HasFlag(int argc, char** argv, const char* flag) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], flag) == 0) return true;
  return false;
}
inline const char* FlagValue(int argc, char** argv, const char* flag) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], flag) == 0) return argv[i + 1];
  return nullptr;
}

// Starts a program with extra environment entries ("NAME=value"); stdout and
// stderr go to /dev/null unless keepOutput. The child's fd keepFd stays open.
inline pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env,
                   bool keepOutput = false, int keepFd = -1) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
  if (!keepOutput) {
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
  }
  if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

// Waits for a child up to timeoutMs; then kills it. Returns its exit status
// (-1 when it had to be killed).
inline int WaitChild(pid_t pid, int timeoutMs) {
  const long long end = MonotonicNs() + static_cast<long long>(timeoutMs) * 1000000LL;
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (r < 0) return -1;
    if (MonotonicNs() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    usleep(2000);
  }
}

// Runs a program to its end and returns the wall time in seconds (negative
// when it failed).
inline double TimeProcess(const std::vector<std::string>& argv) {
  const long long start = MonotonicNs();
  pid_t pid = Spawn(argv, {});
  if (pid < 0) return -1;
  int status = WaitChild(pid, 600000);
  const double seconds = static_cast<double>(MonotonicNs() - start) / 1e9;
  return status == 0 ? seconds : -1;
}

// Keeps every core busy with child processes that spin until a deadline and
// then end by themselves (an alarm ends them even if this process dies).
class BusyLoad {
 public:
  BusyLoad() = default;
  BusyLoad(const BusyLoad&) = delete;
  BusyLoad& operator=(const BusyLoad&) = delete;
  ~BusyLoad() { Stop(); }

  void Start(int processes, double seconds) {
    const long long deadline = MonotonicNs() + static_cast<long long>(seconds * 1e9);
    for (int i = 0; i < processes; ++i) {
      pid_t pid = fork();
      if (pid == 0) {
        alarm(static_cast<unsigned>(seconds) + 2);
        volatile unsigned long long spin = 0;
        while (MonotonicNs() < deadline) {
          for (int k = 0; k < 100000; ++k) spin = spin + static_cast<unsigned long long>(k);
        }
        _exit(0);
      }
      if (pid > 0) m_children.push_back(pid);
    }
  }
  void Stop() {
    for (pid_t pid : m_children) kill(pid, SIGTERM);
    for (pid_t pid : m_children) waitpid(pid, nullptr, 0);
    m_children.clear();
  }

 private:
  std::vector<pid_t> m_children;
};

inline double LoadAverage() {
  double one = 0;
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &one) != 1) one = 0;
    std::fclose(f);
  }
  return one;
}

inline int Cores() {
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<int>(n) : 1;
}

}  // namespace bench
