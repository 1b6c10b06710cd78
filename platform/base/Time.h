// Time: SYSTEMTIME and local time, the high-resolution counter, sleeping, CTime.
#pragma once

#include <ctime>

#include "platform/base/String.h"

struct SYSTEMTIME {
  WORD wYear = 0;
  WORD wMonth = 0;
  WORD wDayOfWeek = 0;
  WORD wDay = 0;
  WORD wHour = 0;
  WORD wMinute = 0;
  WORD wSecond = 0;
  WORD wMilliseconds = 0;
};
static_assert(sizeof(SYSTEMTIME) == 16);

void GetLocalTime(SYSTEMTIME* st);
void GetSystemTime(SYSTEMTIME* st);  // UTC
// Ticks of a monotonic clock; the frequency is ticks per second.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
DWORD GetTickCount();  // milliseconds since an arbitrary start, wrapping
ULONGLONG GetTickCount64();
void Sleep(DWORD milliseconds);

// Tests can replace the wall clock (both local and UTC time) with a fixed
// source; null restores the system clock.
using WallClockSource = void (*)(struct timespec* now);
void SetWallClockSource(WallClockSource source);

class CTime {
 public:
  CTime() = default;
  explicit CTime(std::time_t t) : m_time(t) {}
  CTime(int year, int month, int day, int hour, int minute, int second);  // local time
  static CTime GetCurrentTime();

  std::time_t GetTime() const { return m_time; }
  int GetYear() const;
  int GetMonth() const;
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  int GetDayOfWeek() const;  // 1 = Sunday
  // strftime-style, in local time or UTC.
  CString Format(const char* format) const;
  CString FormatGmt(const char* format) const;

  friend bool operator==(CTime a, CTime b) { return a.m_time == b.m_time; }
  friend bool operator<(CTime a, CTime b) { return a.m_time < b.m_time; }

 private:
  std::tm Local() const;
  std::time_t m_time = 0;
};
