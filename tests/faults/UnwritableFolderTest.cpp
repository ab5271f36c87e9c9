// Output and log folders the run cannot write: the run ends at once with
// the protocol's error line and exit code, or, for the log, goes on with its
// log in the documents folder as designed; never a crash.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/support/SampleRun.h"
#include "faults/FaultRun.h"
#include "faults/ScopedMount.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

struct UnwritableCase {
    const char* name;
    // Makes the output folder (or the log folder "logs" beside it)
    // unwritable; a mount it makes goes into mounts.
    std::function<void(const std::string& folder, std::vector<ScopedMount>& mounts)> spoil;
    bool logFolder;        // the run is given --logpath=<folder>/../logs
    int exitCode;
    const char* lineStart;  // of the protocol line that says what went wrong
};

void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.name; }

std::string LogFolder(const std::string& outputFolder)
{
    return fs::path(outputFolder).parent_path().string() + "/logs";
}

// Where the log goes when its folder cannot be written: the documents
// folder of HOME (run-test gives each test program its own).
std::string Documents()
{
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "/nonexistent") + "/Documents";
}

void MountReadOnly(const std::string& folder, std::vector<ScopedMount>& mounts)
{
    fs::create_directories(folder);
    mounts.push_back(ScopedMount::ReadOnly(folder));
}

class UnwritableFolder : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(UnwritableFolder, EndsClearlyWithoutACrash)
{
    const UnwritableCase& c = GetParam();
    auto sample = MakeEngine({TestDriver::kSqlite, SampleLayout::kNew});
    if (!sample) {
        return;
    }
    SampleRun run(*sample);
    std::vector<ScopedMount> mounts;
    c.spoil(run.Folder(), mounts);
    for (const ScopedMount& mount : mounts) {
        if (!mount.Mounted()) {
            GTEST_SKIP() << mount.Problem();
        }
    }
    std::vector<std::string> extra;
    if (c.logFolder) {
        // The attendance alone is run enough to show where the log goes.
        extra = {"--logpath=" + LogFolder(run.Folder()), "--att"};
    }
    const ProgramResult result = run.Run(kSampleToday, extra);
    ExpectCleanExit(result, c.exitCode);
    std::string said;
    // The protocol's error lines go to standard error.
    for (const std::string& line : Lines(result.err)) {
        if (line.rfind(c.lineStart, 0) == 0) {
            said = line;
        }
    }
    EXPECT_FALSE(said.empty()) << "no line starting " << c.lineStart << " in\n" << result.err;
    if (c.exitCode == 0) {
        EXPECT_NE(std::string::npos, StatusOf(run.Folder()).find("\tSucceeded\tSucceeded")) << StatusOf(run.Folder());
    }
    if (c.logFolder && mounts.size() < 2) {
        // The log went to the documents folder instead.
        bool logged = false;
        for (const fs::directory_entry& entry : fs::directory_iterator(Documents())) {
            logged = logged || entry.path().filename().string().rfind("Korvadel-042", 0) == 0;
        }
        EXPECT_TRUE(logged) << said;
    }
}

const UnwritableCase kUnwritableCases[] = {
    {"ReadOnlyOutputFolder", MountReadOnly, false, 1,
     "error\tStatus File Error\tCould not write the status file: "},
    {"OutputPathIsAFile",
     [](const std::string& folder, std::vector<ScopedMount>&) { WriteFileBytes(folder, "a file\r\n"); }, false, 1,
     "error\tStatus File Error\tCould not write the status file: "},
    {"ReadOnlyLogFolder",
     [](const std::string& folder, std::vector<ScopedMount>& mounts) { MountReadOnly(LogFolder(folder), mounts); },
     true, 0, "error\tLog File Error\tCould not write to: "},
    {"NoWritableLogFolderAtAll",
     [](const std::string& folder, std::vector<ScopedMount>& mounts) {
         MountReadOnly(LogFolder(folder), mounts);
         MountReadOnly(Documents(), mounts);
     },
     true, 0, "error\tLog File Error\tCould not write to: "},
    {"LogPathIsAFile",
     [](const std::string& folder, std::vector<ScopedMount>&) { WriteFileBytes(LogFolder(folder), "a file\r\n"); },
     true, 0, "error\tLog File Error\tCould not write to: "},
};

INSTANTIATE_TEST_SUITE_P(Cases, UnwritableFolder, ::testing::ValuesIn(kUnwritableCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder an earlier run filled, now read-only: nothing in it changes.
TEST(UnwritableFolderOfAnEarlierRun, KeepsEveryFile)
{
    auto sample = MakeEngine({TestDriver::kSqlite, SampleLayout::kNew});
    if (!sample) {
        return;
    }
    SampleRun run(*sample);
    ASSERT_EQ(0, run.Run().exitCode);
    std::map<std::string, std::string> before;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(run.Folder())) {
        if (entry.is_regular_file()) {
            before[entry.path().string()] = ReadFileBytes(entry.path().string());
        }
    }
    ScopedMount readOnly = ScopedMount::ReadOnly(run.Folder());
    if (!readOnly.Mounted()) {
        GTEST_SKIP() << readOnly.Problem();
    }
    const ProgramResult result = run.Run("2026-03-17");
    ExpectCleanExit(result, 1);
    EXPECT_NE(std::string::npos, result.err.find("error\tStatus File Error\tCould not write the status file: " +
                                                 run.Folder() + "/BridgeStatus.tmp"))
        << result.err;
    readOnly.Unmount();
    std::map<std::string, std::string> after;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(run.Folder())) {
        if (entry.is_regular_file()) {
            after[entry.path().string()] = ReadFileBytes(entry.path().string());
        }
    }
    EXPECT_TRUE(before == after);
}

}  // namespace
