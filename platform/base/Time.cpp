/*
 * Puts the Windows-style time calls and CTime on top of the POSIX clocks. GetLocalTime,
 * GetSystemTime and CTime::GetCurrentTime read the wall clock through Now, so they follow a
 * replaced source; the counters and Sleep do not and keep real time. CTime stores only a time_t
 * and breaks it down afresh in each getter.
 */
#include "platform/base/Time.h"

#include <atomic>
#include <cerrno>

namespace {

std::atomic<WallClockSource> g_wallClock{nullptr};

void Now(struct timespec* ts) {
  // Loaded once, so the pointer tested is the pointer called even if another thread resets the
  // source in between.
  if (WallClockSource source = g_wallClock.load()) {
    source(ts);
  } else {
    clock_gettime(CLOCK_REALTIME, ts);
  }
}

void Fill(SYSTEMTIME* st, const std::tm& tm, long nanoseconds) {
  // std::tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
  st->wYear = static_cast<WORD>(tm.tm_year + 1900);
  st->wMonth = static_cast<WORD>(tm.tm_mon + 1);
  st->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  st->wDay = static_cast<WORD>(tm.tm_mday);
  st->wHour = static_cast<WORD>(tm.tm_hour);
  st->wMinute = static_cast<WORD>(tm.tm_min);
  st->wSecond = static_cast<WORD>(tm.tm_sec);
  // Cut off, not rounded: 999999999 ns gives 999, so the field never reaches 1000.
  st->wMilliseconds = static_cast<WORD>(nanoseconds / 1000000);
}

}  // namespace

void SetWallClockSource(WallClockSource source) { g_wallClock.store(source); }

void GetLocalTime(SYSTEMTIME* st) {
  struct timespec ts {};
  Now(&ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  Fill(st, tm, ts.tv_nsec);
}

void GetSystemTime(SYSTEMTIME* st) {
  struct timespec ts {};
  Now(&ts);
  std::tm tm{};
  gmtime_r(&ts.tv_sec, &tm);
  Fill(st, tm, ts.tv_nsec);
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  count->QuadPart = static_cast<LONGLONG>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  frequency->QuadPart = 1000000000LL;
  return TRUE;
}

ULONGLONG GetTickCount64() {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<ULONGLONG>(ts.tv_sec) * 1000u + static_cast<ULONGLONG>(ts.tv_nsec / 1000000);
}

// Keeps the low 32 bits, so the count starts again at 0 after about 49.7 days; a difference taken
// in DWORD stays right across one wrap.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

void Sleep(DWORD milliseconds) {
  struct timespec ts {};
  ts.tv_sec = milliseconds / 1000;
  ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  // nanosleep writes the time left back into ts, so a signal neither shortens the sleep nor starts
  // it over.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

CTime::CTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // A negative value lets mktime find out whether summer time applies on that date.
  tm.tm_isdst = -1;
  m_time = std::mktime(&tm);
}

CTime CTime::GetCurrentTime() {
  struct timespec ts {};
  Now(&ts);
  return CTime(ts.tv_sec);
}

std::tm CTime::Local() const {
  std::tm tm{};
  localtime_r(&m_time, &tm);
  return tm;
}

int CTime::GetYear() const { return Local().tm_year + 1900; }
int CTime::GetMonth() const { return Local().tm_mon + 1; }
int CTime::GetDay() const { return Local().tm_mday; }
int CTime::GetHour() const { return Local().tm_hour; }
int CTime::GetMinute() const { return Local().tm_min; }
int CTime::GetSecond() const { return Local().tm_sec; }
int CTime::GetDayOfWeek() const { return Local().tm_wday + 1; }

CString CTime::Format(const char* format) const {
  std::tm tm = Local();
  char buf[256];
  // A result that does not fit the buffer makes strftime return 0, which gives an empty string.
  size_t n = std::strftime(buf, sizeof buf, format, &tm);
  return CString(buf, static_cast<int>(n));
}

CString CTime::FormatGmt(const char* format) const {
  std::tm tm{};
  gmtime_r(&m_time, &tm);
  char buf[256];
  size_t n = std::strftime(buf, sizeof buf, format, &tm);
  return CString(buf, static_cast<int>(n));
}
