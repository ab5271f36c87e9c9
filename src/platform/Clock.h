#pragma once
// Local time, a monotonic tick count and the operating system's name.

#include <cstdint>
#include <string>

namespace platform {

struct LocalTime {
    int year;
    int month;   // 1-12
    int day;     // 1-31
    int hour;    // 0-23
    int minute;
    int second;
    int millisecond;
};

// The local time zone is the one the process found at its first call.
LocalTime NowLocal();

// Milliseconds of a clock that never goes backwards; only differences count.
std::int64_t MonotonicMilliseconds();

// Waits about that long; a signal that arrives ends the wait early.
void Sleep(int milliseconds);

// The kernel's name and release, such as "Linux 6.1.0-18-amd64"; "Unknown"
// when the kernel does not tell.
std::string OperatingSystemName();

}  // namespace platform
