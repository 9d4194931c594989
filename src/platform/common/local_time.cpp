// GetLocalTime: the wall clock in the local time zone, to the millisecond.
// On Linux the zone is glibc's (TZ, else /etc/localtime, else UTC); in the
// browser emscripten's C library reads the clock and the zone's offset from
// JavaScript's Date, so the fields are those the browser shows.
#include "platform/common/local_time.h"

void SystemTimeOfLocal(const tm& local, long nanoseconds, SYSTEMTIME* lpSystemTime) {
  lpSystemTime->wYear = static_cast<WORD>(local.tm_year + 1900);
  lpSystemTime->wMonth = static_cast<WORD>(local.tm_mon + 1);
  lpSystemTime->wDayOfWeek = static_cast<WORD>(local.tm_wday);
  lpSystemTime->wDay = static_cast<WORD>(local.tm_mday);
  lpSystemTime->wHour = static_cast<WORD>(local.tm_hour);
  lpSystemTime->wMinute = static_cast<WORD>(local.tm_min);
  // A leap second (tm_sec 60) is held at 59.999 rather than leaving the day.
  const bool leap = local.tm_sec > 59;
  lpSystemTime->wSecond = static_cast<WORD>(leap ? 59 : local.tm_sec);
  lpSystemTime->wMilliseconds = static_cast<WORD>(leap ? 999 : nanoseconds / 1000000);
}

void WINAPI GetLocalTime(SYSTEMTIME* lpSystemTime) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  SystemTimeOfLocal(local, now.tv_nsec, lpSystemTime);
}
