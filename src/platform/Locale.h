#pragma once
// The user's locale, as far as the system reads it: month and day names for
// the date formatter, and a scope that pins number formatting and character
// classes to the C locale whatever the process locale has become.

#include <array>
#include <string>

namespace platform {

struct DateNames {
    std::array<std::string, 12> months;  // January first
    std::array<std::string, 7> days;     // Monday first
};

// Full month and day names of the LC_TIME locale that the environment names
// (LC_ALL, LC_TIME, LANG), in Windows-1252. Under C and C.UTF-8 they are the
// English names. Never fails: an unusable locale gives the C locale's names.
DateNames ReadDateNames();

// While alive, printf-style formatting on this thread uses the C locale, so a
// decimal point stays a point after the application object has adopted the
// user's locale. Restores the thread's previous locale on destruction.
class CLocaleScope {
public:
    CLocaleScope();
    ~CLocaleScope();
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    void* previous_;
};

}  // namespace platform
