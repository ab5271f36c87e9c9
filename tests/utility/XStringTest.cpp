#include "utility/XString.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace {

TEST(XString, EmptyFromNullAndFromEmptyAreTerminated)
{
    const XString fromNull(static_cast<const char*>(nullptr));
    const XString fromEmpty("");
    EXPECT_EQ(0, fromNull.Length());
    EXPECT_EQ(0, fromEmpty.Length());
    EXPECT_EQ('\0', fromNull.CStr()[0]);
    EXPECT_TRUE(fromNull == static_cast<const char*>(nullptr));
}

}  // namespace
