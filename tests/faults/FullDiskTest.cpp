// An output folder on a disk that fills up during the run: the run fails
// saying so and naming the file, leaves no data or update file half written
// under its final name and marks no attendance as sent; the same folder
// moved to a roomy disk then gives what a first run there gives.
#include <filesystem>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/support/RunFolder.h"
#include "engine/support/SampleRun.h"
#include "faults/FaultRun.h"
#include "faults/ScopedMount.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

struct FullDiskCase {
    const char* name;
    const char* size;                 // of the tmpfs under the output folder
    std::vector<std::string> extra;   // run switches
    const char* says;                 // what the status says, as a pattern
    // The log goes to a folder of its own, so that the disk fills where
    // the run's files are, not with the log.
    bool logElsewhere = false;
};

void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.name; }

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDisk, FailsNamingTheFileAndTheNextRunOnARoomyDiskSendsEverything)
{
    const FullDiskCase& c = GetParam();
    auto sample = MakeEngine({TestDriver::kSqlite, SampleLayout::kNew});
    if (!sample) {
        return;
    }
    ScopedTempDir logs;
    std::vector<std::string> extra = c.extra;
    if (c.logElsewhere) {
        extra.push_back("--logpath=" + logs.Path());
    }
    SampleRun reference(*sample);
    ASSERT_EQ(0, reference.Run(kSampleToday, extra).exitCode);
    const std::map<std::string, std::string> expected = reference.Files();

    SampleRun tiny(*sample);
    fs::create_directories(tiny.Folder());
    ScopedMount disk = ScopedMount::Tmpfs(tiny.Folder(), c.size);
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.Problem();
    }
    const ProgramResult failed = tiny.Run(kSampleToday, extra);
    ExpectCleanExit(failed, 1);
    const std::string status = StatusOf(tiny.Folder());
    EXPECT_NE(std::string::npos, status.find("\tFailed\tFailed on extraction. ")) << status;
    EXPECT_TRUE(std::regex_search(status, std::regex(c.says))) << status;
    EXPECT_NE(std::string::npos, status.find(tiny.Folder() + "/")) << "names no file: " << status;
    EXPECT_EQ("finished\r\n", ReadFileBytes(tiny.Folder() + "/finished.tmp"));

    // What stands under a data file's name is whole, as the roomy run writes
    // it, the main file (when the run got that far) ends with its timing
    // block, and there is no update file and no partial file at all.
    EXPECT_EQ(std::vector<std::string>(), UpdateFileNames(tiny.Folder()));
    for (const fs::directory_entry& entry : fs::directory_iterator(tiny.Folder())) {
        const std::string name = entry.path().filename().string();
        EXPECT_NE(".partial", entry.path().extension().string()) << name;
        if (entry.path().extension() == ".tef") {
            ASSERT_EQ(1u, expected.count(name)) << name;
            EXPECT_EQ(expected.at(name), MaskStamps(ReadFileBytes(entry.path().string()))) << name << " is not whole";
        }
        if (name == "Korvadel.TDE") {
            EXPECT_TRUE(std::regex_search(ReadFileBytes(entry.path().string()),
                                          std::regex("//  Difference: [0-9:]+\r\n\r\n$")))
                << "the main file is cut";
        }
    }

    // The folder moves to a roomy disk, cache and all.
    SampleRun roomy(*sample);
    fs::copy(tiny.Folder(), roomy.Folder(), fs::copy_options::recursive);
    disk.Unmount();
    EXPECT_TRUE(SentCodes(roomy.Folder()).empty());
    for (const fs::directory_entry& entry : fs::directory_iterator(roomy.Folder())) {
        if (entry.path().extension() == ".log") {
            fs::remove(entry.path());
        }
    }
    const ProgramResult again = roomy.Run(kSampleToday, extra);
    ExpectCleanExit(again, 0);
    EXPECT_EQ(expected, roomy.Files());
}

// The log of the run shares the disk and fills it wherever it is by then. A
// file of the import set that does not fit says what a run needs. What the
// fills read reaches the cache's file once they are all done, and a run
// with its log elsewhere meets the full disk at the marks.
const FullDiskCase kFullDiskCases[] = {
    {"DuringTheImport", "256k", {},
     "\\(No space left on device\\)\\. A run needs room for a second copy of the import set\\."},
    {"WhenTheFillsAreKept", "256k", {"--att"}, "database or disk is full .*in the attendance cache"},
    {"DuringTheMarks", "288k", {"--att"}, "database or disk is full .*in the attendance cache", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, FullDisk, ::testing::ValuesIn(kFullDiskCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
