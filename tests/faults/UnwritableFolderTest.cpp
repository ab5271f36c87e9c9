// Output and log folders the run cannot write: the run ends at once with
// the protocol's error lines and exit code, or, for the log, goes on with
// its log in the documents folder as designed; never a crash.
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

// A protocol line that says what went wrong, and the system's reason in it.
struct SaidLine {
    const char* start;
    const char* reason;
};

struct UnwritableCase {
    const char* name;
    // Makes the output folder (or the log folder "logs" beside it)
    // unwritable; a mount it makes goes into mounts.
    std::function<void(const std::string& folder, std::vector<ScopedMount>& mounts)> spoil;
    bool logFolder;     // the run is given --logpath=<folder>/../logs
    const char* under;  // when set, --path names this folder to be made in the spoilt one
    int exitCode;
    std::vector<SaidLine> said;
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
    if (c.under != nullptr) {
        run.SetPathValue(run.Folder() + "/" + c.under);
    }
    const ProgramResult result = run.Run(kSampleToday, extra);
    ExpectCleanExit(result, c.exitCode);
    // The protocol's error lines go to standard error.
    for (const SaidLine& expected : c.said) {
        bool said = false;
        for (const std::string& line : Lines(result.err)) {
            said = said || (line.rfind(expected.start, 0) == 0 && line.find(expected.reason) != std::string::npos);
        }
        EXPECT_TRUE(said) << "no line starting " << expected.start << " with " << expected.reason << " in\n"
                          << result.err;
    }
    if (c.exitCode == 0) {
        EXPECT_NE(std::string::npos, StatusOf(run.Folder()).find("\tSucceeded\tSucceeded")) << StatusOf(run.Folder());
    }
    if (c.logFolder && mounts.size() < 2) {
        // The log went to the documents folder instead.
        bool logged = false;
        for (const fs::directory_entry& entry : fs::directory_iterator(Documents())) {
            logged = logged || entry.path().filename().string().rfind("Korvadel-042", 0) == 0;
        }
        EXPECT_TRUE(logged) << result.err;
    }
}

const char kFolderError[] = "error\tFolder Error\tThe folder ";
const char kLogFile[] = "error\tLog File Error\tCould not write to: ";
const char kReadOnly[] = " (Read-only file system)";
const char kNotAFolder[] = " (Not a directory)";

// An output folder that takes no files cannot be locked, nor one that
// cannot be made: the run ends before its log, and its error line says why.
const UnwritableCase kUnwritableCases[] = {
    {"ReadOnlyOutputFolder", MountReadOnly, false, nullptr, 1, {{kFolderError, kReadOnly}}},
    // Not "No such file or directory": why the folder could not be made.
    {"FolderToMakeOnAReadOnlyDisk", MountReadOnly, false, "new/out", 1, {{kFolderError, kReadOnly}}},
    {"OutputPathIsAFile",
     [](const std::string& folder, std::vector<ScopedMount>&) { WriteFileBytes(folder, "a file\r\n"); }, false,
     nullptr, 1, {{kFolderError, kNotAFolder}}},
    {"ReadOnlyLogFolder",
     [](const std::string& folder, std::vector<ScopedMount>& mounts) { MountReadOnly(LogFolder(folder), mounts); },
     true, nullptr, 0, {{kLogFile, kReadOnly}}},
    {"NoWritableLogFolderAtAll",
     [](const std::string& folder, std::vector<ScopedMount>& mounts) {
         MountReadOnly(LogFolder(folder), mounts);
         MountReadOnly(Documents(), mounts);
     },
     true, nullptr, 0, {{kLogFile, kReadOnly}}},
    {"LogPathIsAFile",
     [](const std::string& folder, std::vector<ScopedMount>&) { WriteFileBytes(LogFolder(folder), "a file\r\n"); },
     true, nullptr, 0, {{kLogFile, kNotAFolder}}},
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
    EXPECT_NE(std::string::npos, result.err.find("error\tFolder Error\tThe folder " + run.Folder() +
                                                 " cannot be locked for the run (Read-only file system); this run "
                                                 "did not start.\n"))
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
