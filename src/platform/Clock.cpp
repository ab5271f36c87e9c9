#include "platform/Clock.h"

#include <ctime>
#include <sys/utsname.h>
#include <time.h>

namespace platform {

LocalTime NowLocal()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                     local.tm_min,         local.tm_sec,     static_cast<int>(now.tv_nsec / 1000000)};
}

std::int64_t MonotonicMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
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
