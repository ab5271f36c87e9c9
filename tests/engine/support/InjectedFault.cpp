#include "engine/support/InjectedFault.h"

#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "support/Process.h"
#include "support/TestSupport.h"

namespace {

const char kStrace[] = "/usr/bin/strace";

}  // namespace

const char kKillAtTheCall[] = "error=EIO:signal=SIGUSR1";
const char kRenameCalls[] = "rename,renameat,renameat2";

std::vector<std::string> InOutputFolder(const std::string& folder, const std::vector<std::string>& names)
{
    std::vector<std::string> paths;
    for (const std::string& name : names) {
        paths.push_back(name.empty() ? folder : folder + "/" + name);
        if (!name.empty()) {
            paths.push_back(name);
        }
    }
    return paths;
}

std::vector<std::string> UnderStrace(const InjectedFault& fault, const std::vector<std::string>& argv)
{
    EXPECT_TRUE(std::filesystem::exists(kStrace)) << kStrace << " is missing; scripts/setup installs it";
    // -y: a recording names the file of each descriptor.
    const std::string record = fault.record.empty() ? "/dev/null" : fault.record;
    std::vector<std::string> traced = {
        kStrace, "-f", "-qq", "-y", "-s", std::to_string(fault.shown), "-o", record, "-e", "trace=" + fault.calls};
    // Only the traced calls stop the program, through a seccomp filter,
    // unless a signal is injected: in that mode the signal lands after the
    // program has seen the call's error, too late for a kill at the call.
    if (fault.action.find("signal=") == std::string::npos) {
        traced.insert(traced.begin() + 1, "--seccomp-bpf");
    }
    if (!fault.action.empty()) {
        traced.push_back("-e");
        traced.push_back("inject=" + fault.calls + ":" + fault.action);
    }
    for (const std::string& path : fault.paths) {
        traced.push_back("-P");
        traced.push_back(path);
    }
    traced.push_back("--");
    traced.insert(traced.end(), argv.begin(), argv.end());
    return traced;
}

std::vector<RecordedCall> ReadRecording(const std::string& record)
{
    // "<pid> name(arguments) = result"; a call another thread cut in two
    // counts at its first half.
    std::map<std::string, int> counts;
    std::vector<RecordedCall> calls;
    for (const std::string& line : Lines(ReadFileBytes(record))) {
        const std::size_t name = line.find_first_not_of(' ', line.find(' '));
        const std::size_t open = line.find('(', name);
        if (name == std::string::npos || open == std::string::npos) {
            continue;
        }
        const std::string call = line.substr(name, open - name);
        if (call.empty() || call.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos) {
            continue;  // a signal, a resumed call
        }
        calls.push_back({call, ++counts[call], line});
    }
    return calls;
}

int OutputLineWrite(const std::vector<RecordedCall>& writes, const std::string& text)
{
    for (const RecordedCall& call : writes) {
        if (call.name == "write" && call.line.find(" write(1<") != std::string::npos &&
            call.line.find(text) != std::string::npos) {
            return call.ordinal;
        }
    }
    return 0;
}
