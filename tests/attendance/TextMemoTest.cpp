#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "attendance/TextMemo.h"

namespace {

TEST(TextMemo, ComputesATextOnceAndAnswersRightPastItsLimit)
{
    Attendance::TextMemo<std::size_t> memo;
    int computed = 0;
    const auto length = [&computed](const char* text) {
        ++computed;
        return std::strlen(text);
    };
    EXPECT_EQ(memo.Get("2026-03-13", length), 10u);
    EXPECT_EQ(memo.Get("2026-03-13", length), 10u);
    EXPECT_EQ(computed, 1);
    // Far more texts than the memo keeps: each still gets its own answer.
    for (int i = 0; i < 25000; ++i) {
        const std::string text = "day " + std::to_string(i);
        ASSERT_EQ(memo.Get(text.c_str(), length), text.size()) << text;
    }
    EXPECT_EQ(memo.Get("2026-03-13", length), 10u);
    EXPECT_EQ(memo.Get("", length), 0u);
}

}  // namespace
