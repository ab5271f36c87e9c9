#include "platform/Clock.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/utsname.h>
#include <time.h>

namespace platform {

LocalTime NowLocal()
{
    // The zone is read once per process: localtime_r need not read it at
    // all, and tzset rereads its file on every call.
    static const bool zoneRead = (tzset(), true);
    static_cast<void>(zoneRead);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    LocalTime result{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                     local.tm_min,         local.tm_sec,     static_cast<int>(now.tv_nsec / 1000000)};
#ifdef KORVADEL_TEST_CLOCK
    // Test builds only: KORVADEL_TEST_TODAY=YYYY-MM-DD fixes the date, so
    // what depends on today (school years, attendance windows) is stable;
    // the time of day stays real, so stamps still move on.
    if (const char* today = std::getenv("KORVADEL_TEST_TODAY")) {
        int year = 0;
        int month = 0;
        int day = 0;
        if (std::sscanf(today, "%4d-%2d-%2d", &year, &month, &day) == 3) {
            result.year = year;
            result.month = month;
            result.day = day;
        }
    }
#endif
    return result;
}

std::int64_t MonotonicMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void Sleep(int milliseconds)
{
    const timespec wait{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000};
    nanosleep(&wait, nullptr);
}

std::string OperatingSystemName()
{
    utsname name{};
    if (uname(&name) != 0) {
        return "Unknown";
    }
    return std::string(name.sysname) + " " + name.release;
}

}  // namespace platform
