// SIGTERM, SIGINT and SIGHUP: the first only records that the process is
// asked to stop, and the process goes on to end by itself; a second one ends
// it at once, as the signal ends a process that does not catch it. A write
// to a pipe nobody reads fails instead of ending the process. A command
// with nothing to leave in order gives the stop signals their default back.
#include "platform/StopSignals.h"

#include <cerrno>
#include <csignal>
#include <ostream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/Process.h"

namespace {

struct StopCase {
    const char* name;
    int signal;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopSignals : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopSignals, TheFirstIsRecordedAndASecondEndsTheProcess)
{
    const int signal = GetParam().signal;
    EXPECT_STREQ(GetParam().name, platform::StopSignalName(signal));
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

TEST_P(StopSignals, ARecordedStopEndsACommandThatTakesTheDefaultBack)
{
    const int signal = GetParam().signal;
    const ChildResult ended = RunInChild(
        [signal] {
            platform::CatchStopSignals();
            raise(signal);
            platform::EndAtStopSignals();
            throw std::runtime_error("went on after the stop");
        },
        30);
    EXPECT_FALSE(ended.timedOut);
    EXPECT_EQ(-1, ended.exitCode);
}

const StopCase kStopCases[] = {
    {"SIGTERM", SIGTERM},
    {"SIGINT", SIGINT},
    {"SIGHUP", SIGHUP},
};

INSTANTIATE_TEST_SUITE_P(Signals, StopSignals, ::testing::ValuesIn(kStopCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StopSignalsPipe, AWriteNobodyReadsFailsAndTheProcessGoesOn)
{
    const ChildResult child = RunInChild(
        [] {
            platform::CatchStopSignals();
            platform::EndAtStopSignals();
            int ends[2];
            if (pipe(ends) != 0) {
                throw std::runtime_error("no pipe");
            }
            close(ends[0]);
            if (write(ends[1], "x", 1) != -1 || errno != EPIPE) {
                throw std::runtime_error("the write did not fail with EPIPE");
            }
        },
        30);
    EXPECT_FALSE(child.timedOut);
    EXPECT_EQ(0, child.exitCode) << "a closed pipe ended the process";
}

}  // namespace
