/*
 * Checks the calendar fields against a fixed wall clock, and the counter and tick count against a
 * short sleep.
 */
#include <gtest/gtest.h>

#include "platform/base/Time.h"

namespace {
void FixedClock(struct timespec* ts) {
  ts->tv_sec = 1700000000;  // 2023-11-14 22:13:20 UTC
  ts->tv_nsec = 123456789;
}
}  // namespace

TEST(Time, SystemTimeFromTheWallClock) {
  SetWallClockSource(FixedClock);
  SYSTEMTIME st;
  GetSystemTime(&st);
  // The real clock is put back before the checks, so that later cases do not see the fixed one.
  SetWallClockSource(nullptr);
  EXPECT_EQ(st.wYear, 2023);
  EXPECT_EQ(st.wMonth, 11);
  EXPECT_EQ(st.wDay, 14);
  EXPECT_EQ(st.wDayOfWeek, 2);  // Tuesday
  EXPECT_EQ(st.wHour, 22);
  EXPECT_EQ(st.wMinute, 13);
  EXPECT_EQ(st.wSecond, 20);
  // 123456789 ns is cut down to 123 whole milliseconds.
  EXPECT_EQ(st.wMilliseconds, 123);
  EXPECT_EQ(CTime(1700000000).FormatGmt("%Y-%m-%d %H:%M:%S"), "2023-11-14 22:13:20");
}

TEST(Time, CounterAndSleep) {
  LARGE_INTEGER f, a, b;
  ASSERT_TRUE(QueryPerformanceFrequency(&f));
  QueryPerformanceCounter(&a);
  ULONGLONG t0 = GetTickCount64();
  Sleep(20);
  QueryPerformanceCounter(&b);
  EXPECT_GE((b.QuadPart - a.QuadPart) * 1000 / f.QuadPart, 19);
  EXPECT_GE(GetTickCount64() - t0, 19u);
}
