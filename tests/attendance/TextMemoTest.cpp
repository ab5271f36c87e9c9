#include "attendance/TextMemo.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Each text's answer is the text itself, so an answer given for another
// text shows; the memo holds at most kLimit texts, so a text met again after
// that many others is computed again.
TEST(TextMemo, ComputesATextOnceAndStartsAgainPastItsLimit)
{
    using Memo = Attendance::TextMemo<std::string>;
    Memo memo;
    int computed = 0;
    const auto same = [&computed](const char* text) {
        ++computed;
        return std::string(text);
    };
    EXPECT_EQ("2026-03-13", memo.Get("2026-03-13", same));
    EXPECT_EQ("2026-03-13", memo.Get("2026-03-13", same));
    EXPECT_EQ(1, computed);
    for (std::size_t i = 0; i < Memo::kLimit; ++i) {
        const std::string text = "day " + std::to_string(i);
        ASSERT_EQ(text, memo.Get(text.c_str(), same));
    }
    computed = 0;
    EXPECT_EQ("2026-03-13", memo.Get("2026-03-13", same));
    EXPECT_EQ("", memo.Get("", same));
    EXPECT_EQ(2, computed);
}

}  // namespace
