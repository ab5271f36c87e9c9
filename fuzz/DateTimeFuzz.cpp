// XDate::Parse and XTime::Parse with their letter-token formats, and the
// formatters they pair with. An input of one line is a text read with the
// formats the system itself reads; with more, the first line is a format of
// its own (the host chooses the date format) and the rest the text. The first eight
// bytes also pick a day and a time of day for the round trips.
// Checks: no read past the text or the format (both are exact-size copies);
// a failed parse leaves a null result; a parsed time is never negative; a
// parsed date written as "YYYY-MM-DD" reads back the same; every day from
// 1600 to 9999 and every time of day reads back as written in the formats
// the system writes and reads; a written text stays in proportion to its
// format.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "utility/XDateTime.h"
#include "utility/XString.h"

namespace {

const char* const kSystemFormats[] = {
    "dd-mmm-yyyy", "dd-mmm-yyyy hh:nn:ss", "YYYY-MM-DD", "MMM DD YYYY HH:NN:SS", "HH:NN:SS.LLL",
};

// Written and read back whole, for every date from 1600 to 9999.
const char* const kDateRoundTrips[] = {
    "YYYY-MM-DD", "dd-mmm-yyyy", "MM/DD/YYYY", "YYYYMMDD", "DD.MM.YYYY", "MMM DD YYYY", "dddd, mmmm dd, yyyy",
};

// Written and read back; the time keeps `unit` milliseconds of precision.
const struct {
    const char* format;
    std::int32_t unit;
} kTimeRoundTrips[] = {
    {"HH:NN:SS.LLL", 1}, {"hh:nn:ss", 1000}, {"hh:nn:ss AA", 1000}, {"HHNNSS", 1000},
};

constexpr int kWindowStart = 2024;  // two-digit years cover 1945 to 2044

// A NUL-terminated copy on the heap of exactly its size, so that a read past
// the terminator is caught.
std::unique_ptr<char[]> ExactCopy(const std::string& text)
{
    auto copy = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}

int YearOf(XDate date)
{
    int year = 0;
    int month = 0;
    int day = 0;
    date.ToYMD(year, month, day);
    return year;
}

void RequireDateRoundTrip(XDate date, const char* format)
{
    const XString text = date.Format(format);
    const auto copy = ExactCopy(text.CStr());
    XDate back;
    fuzz::Require(XDate::Parse(XDateFormat(format), copy.get(), back), "a written date does not read back");
    fuzz::Require(back == date, "a written date reads back as another day");
}

void RequireTimeRoundTrip(XTime time, const char* format, std::int32_t unit)
{
    const XString text = time.Format(format);
    const auto copy = ExactCopy(text.CStr());
    XTime back;
    fuzz::Require(XTime::Parse(XTimeFormat(format), copy.get(), back), "a written time does not read back");
    fuzz::Require(back.Milliseconds() == time.Milliseconds() / unit * unit, "a written time reads back as another");
}

void ReadWith(const std::string& format, const std::string& text)
{
    const auto formatCopy = ExactCopy(format);
    const auto textCopy = ExactCopy(text);
    XDate date;
    if (!XDate::Parse(XDateFormat(formatCopy.get()), textCopy.get(), date)) {
        fuzz::Require(date.IsNull(), "a failed date parse left a date");
    } else if (!date.IsNull() && YearOf(date) <= 9999) {
        RequireDateRoundTrip(date, "YYYY-MM-DD");
    }
    XTime time;
    if (!XTime::Parse(XTimeFormat(formatCopy.get()), textCopy.get(), time)) {
        fuzz::Require(time.IsNull(), "a failed time parse left a time");
    } else {
        fuzz::Require(time.Milliseconds() >= 0, "a parsed time is negative");
    }
}

// Any format over any date and time: no name or number grows a text past
// 20 bytes for each byte of its format.
void WriteWith(const std::string& format, XDate date, XTime time)
{
    const auto copy = ExactCopy(format);
    const std::size_t bound = 20 * format.size();
    fuzz::Require(static_cast<std::size_t>(date.Format(copy.get()).Length()) <= bound, "a date text outgrew its format");
    fuzz::Require(static_cast<std::size_t>(time.Format(copy.get()).Length()) <= bound, "a time text outgrew its format");
    fuzz::Require(static_cast<std::size_t>(XDateTime(date, time).Format(copy.get()).Length()) <= 2 * bound,
                  "a date-time text outgrew its format");
}

std::uint32_t Number(const std::uint8_t* data, std::size_t size, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = at; i < at + 4 && i < size; ++i) {
        value = value << 8 | data[i];
    }
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetTwoDigitYearWindow(kWindowStart);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = input.find('\n');
    if (lineEnd == std::string::npos) {
        for (const char* format : kSystemFormats) {
            ReadWith(format, input);
        }
    } else {
        ReadWith(input.substr(0, lineEnd), input.substr(lineEnd + 1));
    }

    const std::uint32_t lastDay = static_cast<std::uint32_t>(XDate::FromYMD(9999, 12, 31).DayNumber());
    const XDate date(static_cast<std::int32_t>(Number(data, size, 0) % (lastDay + 1)));
    const XTime time(static_cast<std::int32_t>(Number(data, size, 4) % XTime::kDay));
    WriteWith(input.substr(0, lineEnd), date, time);

    for (const char* format : kDateRoundTrips) {
        RequireDateRoundTrip(date, format);
    }
    const int year = YearOf(date);
    if (year >= kWindowStart - 79 && year <= kWindowStart + 20) {
        RequireDateRoundTrip(date, "MM/DD/YY");
    }
    for (const auto& trip : kTimeRoundTrips) {
        RequireTimeRoundTrip(time, trip.format, trip.unit);
    }
    // SchoolConfig.xml's update date-time, and the cache's time stamp.
    const XDateTime stamp(date, time);
    const XString config = stamp.Format("dd-mmm-yyyy hh:nn:ss");
    XDate configDate;
    XTime configTime;
    XDate::Parse(XDateFormat("dd-mmm-yyyy hh:nn:ss"), config.CStr(), configDate);
    XTime::Parse(XTimeFormat("dd-mmm-yyyy hh:nn:ss"), config.CStr(), configTime);
    fuzz::Require(configDate == date && configTime.Milliseconds() == time.Milliseconds() / 1000 * 1000,
                  "an update date-time does not read back");
    const XString cache = stamp.Format("YYYY-MM-DD HH:NN:SS.LLL");
    XDate cacheDate;
    XTime cacheTime;
    XDate::Parse(XDateFormat("YYYY-MM-DD"), cache.CStr(), cacheDate);
    XTime::Parse(XTimeFormat("HH:NN:SS.LLL"), cache.CStr() + 11, cacheTime);
    fuzz::Require(cacheDate == date && cacheTime == time, "a cache time stamp does not read back");
    return 0;
}
