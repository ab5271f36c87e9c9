#include "engine/support/InjectedFault.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace {

const char kStrace[] = "/usr/bin/strace";

}  // namespace

const char kKillAtTheCall[] = "error=EIO:signal=SIGUSR1";

std::vector<std::string> UnderStrace(const InjectedFault& fault, const std::vector<std::string>& argv)
{
    EXPECT_TRUE(std::filesystem::exists(kStrace)) << kStrace << " is missing; scripts/setup installs it";
    std::vector<std::string> traced = {kStrace,   "-f", "-qq", "-o", "/dev/null",
                                       "-e",      "trace=" + fault.calls,
                                       "-e",      "inject=" + fault.calls + ":" + fault.action};
    for (const std::string& path : fault.paths) {
        traced.push_back("-P");
        traced.push_back(path);
    }
    traced.push_back("--");
    traced.insert(traced.end(), argv.begin(), argv.end());
    return traced;
}
