#include "utility/XDateTime.h"

#include "platform/Clock.h"

namespace {

// The leading number of a version part as the C library reads it: spaces, a
// sign, digits; no digits gives 0. Wraps instead of overflowing; only the low
// bits survive the packing anyway.
std::uint32_t LeadingNumber(const char* p)
{
    while (AsciiIsSpace(*p)) {
        ++p;
    }
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
        ++p;
    }
    std::uint32_t value = 0;
    for (; AsciiIsDigit(*p); ++p) {
        value = value * 10 + static_cast<std::uint32_t>(*p - '0');
    }
    return negative ? 0u - value : value;
}

}  // namespace

XDateTime XDateTime::Now()
{
    const platform::LocalTime now = platform::NowLocal();
    const int milliseconds =
        ((now.hour * 60 + now.minute) * 60 + now.second) * 1000 + now.millisecond;
    return XDateTime{XDate::FromYMD(now.year, now.month, now.day), XTime(milliseconds)};
}

XString XDateTime::Format(const char* format) const
{
    // The time pass reads the date pass's output as its format, names included.
    const XString dated = date.Format(format);
    XString out;
    XTime::FormatInto(time, out, dated.CStr());
    return out;
}

XString XDateTime::SortableText() const
{
    if (!date.IsPresent()) {
        return XString();
    }
    const std::int32_t ms = time.IsNull() ? 0 : time.Milliseconds();
    char text[48];
    char* out = date.WriteISO(text);
    *out++ = ' ';
    out = WriteTwoDigits(out, ms / XTime::kHour);
    *out++ = ':';
    out = WriteTwoDigits(out, ms / XTime::kMinute % 60);
    *out++ = ':';
    out = WriteTwoDigits(out, ms / 1000 % 60);
    *out = '\0';
    return XString(text);
}

std::uint32_t PackVersion(const char* text)
{
    std::uint32_t parts[4] = {0, 0, 0, 0};
    if (text != nullptr) {
        const char* p = text;
        for (int i = 0; i < 4; ++i) {
            parts[i] = LeadingNumber(p);
            while (*p != '\0' && *p != '.') {
                ++p;
            }
            if (*p == '\0') {
                break;
            }
            ++p;
        }
    }
    return parts[0] << 27 | (parts[1] & 31) << 22 | (parts[2] & 63) << 16 | (parts[3] & 65535);
}

XString FormatVersion(std::uint32_t packed)
{
    XString text;
    text.Format(51, "%lu.%lu.%lu.%lu", static_cast<unsigned long>(packed >> 27),
                static_cast<unsigned long>((packed >> 22) & 31),
                static_cast<unsigned long>((packed >> 16) & 63),
                static_cast<unsigned long>(packed & 65535));
    return text;
}
