// SIGTERM and SIGINT only record that the process is asked to stop; the
// process goes on to end by itself.
#include "platform/StopSignals.h"

#include <csignal>
#include <stdexcept>

#include <gtest/gtest.h>

#include "support/Process.h"

namespace {

TEST(StopSignals, AreRecordedAndTheProcessGoesOn)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        const ChildResult child = RunInChild(
            [signal] {
                platform::CatchStopSignals();
                if (platform::StopSignal() != 0) {
                    throw std::runtime_error("recorded before any signal");
                }
                raise(signal);
                raise(SIGTERM);
                if (platform::StopSignal() != signal) {
                    throw std::runtime_error("the first signal is not the one recorded");
                }
            },
            30);
        EXPECT_FALSE(child.killed);
        EXPECT_EQ(0, child.exitCode) << platform::StopSignalName(signal);
    }
    EXPECT_STREQ("SIGTERM", platform::StopSignalName(SIGTERM));
    EXPECT_STREQ("SIGINT", platform::StopSignalName(SIGINT));
}

}  // namespace
