// A serial line between the program and the simulated bus that carries bytes
// no faster than a real line at a given rate, in both directions: each byte
// arrives ten bit times after the one before it (start, eight data bits,
// stop), and never before it was sent plus its own ten bit times.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

class PacedLine {
 public:
  // busPath: the simulated bus's side (its pseudo-terminal slave).
  PacedLine(const std::string& busPath, unsigned baud) : m_byteNs(10'000'000'000LL / baud) {
    char name[256] = {};
    if (openpty(&m_programSide, &m_programSlave, name, nullptr, nullptr) != 0) return;
    m_programPath = name;
    MakeRaw(m_programSlave);
    m_busSide = open(busPath.c_str(), O_RDWR | O_NOCTTY);
    if (m_busSide < 0) return;
    MakeRaw(m_busSide);
    m_running = true;
    m_toBus = std::thread([this] { Carry(m_programSide, m_busSide); });
    m_toProgram = std::thread([this] { Carry(m_busSide, m_programSide); });
  }
  ~PacedLine() {
    m_running = false;
    if (m_toBus.joinable()) m_toBus.join();
    if (m_toProgram.joinable()) m_toProgram.join();
    for (int fd : {m_programSide, m_programSlave, m_busSide})
      if (fd >= 0) close(fd);
  }
  PacedLine(const PacedLine&) = delete;
  PacedLine& operator=(const PacedLine&) = delete;

  // The path the program opens as its port.
  const std::string& ProgramPath() const { return m_programPath; }
  bool IsValid() const { return m_running; }

 private:
  static void MakeRaw(int fd) {
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
  }
  static long long Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
  }
  static void SleepUntil(long long ns) {
    timespec ts{static_cast<time_t>(ns / 1000000000LL), static_cast<long>(ns % 1000000000LL)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
  }

  void Carry(int from, int to) {
    long long lineFreeAt = 0;  // when the last byte taken has fully arrived
    unsigned char buf[512];
    while (m_running) {
      pollfd p{from, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) continue;
      ssize_t n = read(from, buf, sizeof buf);
      if (n <= 0) {
        usleep(1000);
        continue;
      }
      const long long taken = Now();
      long long at = std::max(taken, lineFreeAt);
      // Hand on the bytes as they complete, a few at a time.
      ssize_t done = 0;
      while (done < n) {
        const long long due = at + m_byteNs;
        SleepUntil(due);
        const long long now = Now();
        ssize_t upto = done + 1;
        while (upto < n && at + (upto - done + 1) * m_byteNs <= now) ++upto;
        at += (upto - done) * m_byteNs;
        for (ssize_t off = done; off < upto;) {
          ssize_t w = write(to, buf + off, static_cast<size_t>(upto - off));
          if (w > 0) {
            off += w;
          } else if (!m_running) {
            return;
          } else {
            usleep(200);
          }
        }
        done = upto;
      }
      lineFreeAt = at;
    }
  }

  long long m_byteNs;
  int m_programSide = -1, m_programSlave = -1, m_busSide = -1;
  std::string m_programPath;
  std::atomic<bool> m_running{false};
  std::thread m_toBus, m_toProgram;
};
