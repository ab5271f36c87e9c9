/*
 * Compares the month and day names from ReadDateNames with fixed English lists, first under the
 * locale the runner brings, then with LC_ALL naming an unusable one. The lists also fix the order:
 * January and Monday stand at index 0.
 */
#include "platform/Locale.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

const std::array<std::string, 12> kEnglishMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
const std::array<std::string, 7> kEnglishDays = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                 "Friday", "Saturday", "Sunday"};

// Sets LC_ALL for one test and puts the runner's value back.
class ScopedLcAll {
public:
    explicit ScopedLcAll(const char* value)
    {
        const char* old = std::getenv("LC_ALL");
        hadOld_ = old != nullptr;
        if (hadOld_) {
            // Copied before the setenv below, which may invalidate the pointer getenv returned.
            old_ = old;
        }
        setenv("LC_ALL", value, 1);
    }
    ~ScopedLcAll()
    {
        if (hadOld_) {
            setenv("LC_ALL", old_.c_str(), 1);
        } else {
            unsetenv("LC_ALL");
        }
    }
    ScopedLcAll(const ScopedLcAll&) = delete;
    ScopedLcAll& operator=(const ScopedLcAll&) = delete;

private:
    // Tells an unset LC_ALL from one set to an empty string, which old_ alone cannot.
    bool hadOld_ = false;
    std::string old_;
};

TEST(Locale, RunnerLocaleGivesEnglishNamesFromMonday)
{
    const platform::DateNames names = platform::ReadDateNames();
    EXPECT_EQ(kEnglishMonths, names.months);
    EXPECT_EQ(kEnglishDays, names.days);
}

TEST(Locale, UnusableLocaleFallsBackToEnglishNames)
{
    // The destructor restores LC_ALL even when an expectation below fails.
    ScopedLcAll locale("xx_NOWHERE.UTF-8");
    const platform::DateNames names = platform::ReadDateNames();
    EXPECT_EQ(kEnglishMonths, names.months);
    EXPECT_EQ(kEnglishDays, names.days);
}

}  // namespace
