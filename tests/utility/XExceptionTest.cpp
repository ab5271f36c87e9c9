/*
 * Checks that a thrown XException carries a bounded message, a code and an optional detail text,
 * and that a copy keeps all three.
 */
#include "utility/XException.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(XException, ThrowErrorCutsTheMessageAt1024Characters)
{
    // The prefix has 31 characters, so the full text would be 2031 long.
    const std::string path(2000, 'p');
    try {
        ThrowError(0, "No support for relative paths: %s", path.c_str());
    } catch (const XException& e) {
        EXPECT_EQ(1024u, std::strlen(e.what()));
        EXPECT_EQ(0, e.Code());
        EXPECT_EQ(nullptr, e.Detail());
        return;
    }
    FAIL() << "ThrowError returned";
}

TEST(XException, CarriesCodeAndDetail)
{
    const XException e("Sql Error: x", 5, "engine text");
    const XException copy(e);
    EXPECT_STREQ("Sql Error: x", copy.what());
    EXPECT_EQ(5, copy.Code());
    EXPECT_STREQ("engine text", copy.Detail());
}

}  // namespace
