// SIGTERM and SIGINT: the first only records that the process is asked to
// stop, and the process goes on to end by itself; a second one ends it at
// once, as the signal ends a process that does not catch it.
#include "platform/StopSignals.h"

#include <csignal>
#include <stdexcept>

#include <gtest/gtest.h>

#include "support/Process.h"

namespace {

TEST(StopSignals, TheFirstIsRecordedAndASecondEndsTheProcess)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(platform::StopSignalName(signal));
        const ChildResult recorded = RunInChild(
            [signal] {
                platform::CatchStopSignals();
                if (platform::StopSignal() != 0) {
                    throw std::runtime_error("recorded before any signal");
                }
                raise(signal);
                if (platform::StopSignal() != signal) {
                    throw std::runtime_error("the signal is not the one recorded");
                }
            },
            30);
        EXPECT_FALSE(recorded.killed);
        EXPECT_EQ(0, recorded.exitCode);

        const ChildResult ended = RunInChild(
            [signal] {
                platform::CatchStopSignals();
                raise(signal);
                raise(SIGTERM);
                throw std::runtime_error("went on after a second signal");
            },
            30);
        EXPECT_FALSE(ended.timedOut);
        EXPECT_EQ(-1, ended.exitCode) << "the second signal did not end the process";
    }
    EXPECT_STREQ("SIGTERM", platform::StopSignalName(SIGTERM));
    EXPECT_STREQ("SIGINT", platform::StopSignalName(SIGINT));
}

}  // namespace
