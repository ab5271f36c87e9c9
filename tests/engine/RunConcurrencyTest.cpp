// One run at a time per output folder. A run started while another works in
// the same folder waits for it to end, then does its own work; it never
// writes into the other's files, status files or cache, also when the
// other's lock file is removed meanwhile, and one that never holds the
// folder makes and writes nothing. Every attendance change reaches a
// complete update file, the update files' names sort in the order they were
// written, and the cache never marks as sent what no update file carries.
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/support/RunFolder.h"
#include "engine/support/SampleRun.h"
#include "platform/FolderLock.h"
#include "support/FileOnlyLock.h"
#include "support/FolderWatch.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Rows of STU_ATTENDANCE the pairs change, as the update files name them
// (student, date, time frame).
struct ChangedRow {
    int key;
    const char* sent;
};

const ChangedRow kChangedRows[] = {
    {9101, "1001\t04/09/2025\t"},
    {9103, "1003\t13/03/2026\t"},
    {9107, "1008\t16/03/2026\t"},
};

// The codes a row takes in turn: key and text.
const std::pair<int, const char*> kCodes[] = {{18002, "AE"}, {18003, "AU"}, {18004, "TE"}, {18001, "P"}};

// Where the second run of a pair starts: before the first one, or when the
// first one's output shows the line.
const char* const kSecondStartsAt[] = {
    "",
    "Starting Execution...",
    "Reading Student Demographics...",
    "Reading Student Daily Attendance (",
    "Reading Cached Daily Attendance...",
};

class RunPairs : public ::testing::TestWithParam<TestDriver> {};

TEST_P(RunPairs, PublishEveryChangeAndMarkOnlyWhatTheyPublished)
{
    auto sample = MakeEngine({GetParam(), SampleLayout::kNew});
    if (!sample) {
        return;
    }
    SampleRun run(*sample);
    ASSERT_EQ(0, run.Run().exitCode);
    std::map<std::string, std::string> current;  // row as sent -> its code text in the database
    const std::map<std::string, std::string> sent = LatestCodes(run.Folder(), "Cached Daily Attendance");
    for (const ChangedRow& row : kChangedRows) {
        if (sent.count(row.sent) != 0) {
            current[row.sent] = sent.at(row.sent);
        }
    }
    ASSERT_EQ(3u, current.size());

    constexpr int kPairs = 6;
    int made = 0;
    int published = 0;
    for (int pair = 0; pair < kPairs; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair + 1));
        // Two rows change before each pair, each to the next code in turn.
        for (int k = 0; k < 2; ++k) {
            const ChangedRow& row = kChangedRows[(pair + k) % 3];
            std::size_t code = 0;
            while (code < 4 && current[row.sent] != kCodes[code].second) {
                ++code;
            }
            ASSERT_LT(code, 4u) << row.sent << " has code " << current[row.sent];
            const auto& next = kCodes[(code + 1) % 4];
            sample->db.Run("UPDATE STU_ATTENDANCE SET FK_ATTENDANCE_CODE = " + std::to_string(next.first) +
                           ", LAST_UPDATE_DATE = '2026-03-16' WHERE PK_ID = " + std::to_string(row.key));
            current[row.sent] = next.second;
            ++made;
        }
        const std::string startAt = kSecondStartsAt[pair % 5];
        std::unique_ptr<StartedProgram> second;
        if (startAt.empty()) {
            second = run.Start();
        }
        const ProgramResult first = run.RunWatched([&](const std::string& line) {
            if (!second && line.find(startAt) != std::string::npos) {
                second = run.Start();
            }
            return false;
        });
        ASSERT_TRUE(second) << "the second run never started";
        const ProgramResult other = second->Wait();
        EXPECT_EQ(0, first.exitCode) << first.out;
        EXPECT_EQ(0, other.exitCode) << other.out << other.err;

        for (const std::string& name : UpdateFileNames(run.Folder())) {
            EXPECT_TRUE(IsCompleteUpdateFile(ReadFileBytes(run.Folder() + "/" + name))) << name;
        }
        const std::map<std::string, std::string> latest = LatestCodes(run.Folder(), "Cached Daily Attendance");
        for (const auto& [sent, code] : current) {
            const auto found = latest.find(sent);
            ASSERT_NE(latest.end(), found) << sent << " was never sent";
            EXPECT_EQ(code, found->second) << "the host ends up with another code for " << sent;
        }
        for (int k = 0; k < 2; ++k) {
            const std::string sent = kChangedRows[(pair + k) % 3].sent;
            published += latest.count(sent) != 0 && latest.at(sent) == current[sent] ? 1 : 0;
        }
        ExpectMarksPublished(run.Folder());
    }
    ExpectCleanFolder(run.Folder());
    ::testing::Test::RecordProperty("Pairs", kPairs);
    ::testing::Test::RecordProperty("ChangesMade", made);
    ::testing::Test::RecordProperty("ChangesPublished", published);
    EXPECT_EQ(made, published);
}

INSTANTIATE_TEST_SUITE_P(Drivers, RunPairs, ::testing::Values(TestDriver::kSqlite, TestDriver::kPostgres),
                         [](const auto& info) {
                             return std::string(info.param == TestDriver::kSqlite ? "Sqlite" : "Postgres");
                         });

// Every entry under the folder, with its bytes; "" for a folder or a link.
std::map<std::string, std::string> Entries(const std::string& folder)
{
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        entries[entry.path().string()] = entry.is_regular_file() ? ReadFileBytes(entry.path().string()) : "";
    }
    return entries;
}

// An empty output folder of runs on the sample.
class SampleFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        sample = MakeEngine({TestDriver::kSqlite, SampleLayout::kNew});
        if (!sample) {
            GTEST_SKIP();
        }
        run = std::make_unique<SampleRun>(*sample);
        fs::create_directories(run->Folder());
    }

    std::unique_ptr<EngineOnSample> sample;
    std::unique_ptr<SampleRun> run;
};

// A folder a test holds as a run holds it, with status files that are not
// the waiting run's to touch.
class HeldFolder : public SampleFolder {
protected:
    void SetUp() override
    {
        SampleFolder::SetUp();
        if (IsSkipped()) {
            return;
        }
        WriteFileBytes(run->Folder() + "/BridgeStatus.tmp", "2026/03/16 08:00:00\tExtract Running\r\n");
        ASSERT_EQ(0, lock.TryLock(run->Folder() + "/BridgeRun.lock"));
        before = Listing();
    }

    // Every entry under the working folder with its bytes.
    std::map<std::string, std::string> Listing() const { return Entries(run->WorkingFolder()); }

    platform::FolderLock lock;
    std::map<std::string, std::string> before;
};

TEST_F(HeldFolder, WaitingRunGivesUpAtItsBoundAndTouchesNothing)
{
    const ScopedEnv noWait("KORVADEL_TEST_RUN_WAIT", "0");
    const ProgramResult result = run->Run();
    EXPECT_EQ(1, result.exitCode);
    EXPECT_NE(std::string::npos, result.err.find("error\tFolder Busy\tAnother run is still writing to " +
                                                 run->Folder() + "; this run did not start.\n"))
        << result.err;
    EXPECT_EQ(before, Listing());
}

TEST_F(HeldFolder, RunStoppedWhileWaitingTouchesNothing)
{
    const ProgramResult result = run->RunWatched(
        [](const std::string& line) { return line.find("waiting for it to end.") != std::string::npos; },
        kSampleToday, SIGTERM);
    EXPECT_EQ(1, result.exitCode);
    EXPECT_NE(std::string::npos, result.out.find("error\tFolder Busy\tStopped by SIGTERM while another run was "
                                                 "writing to " + run->Folder() + "; this run did not start.\n"))
        << result.out;
    EXPECT_EQ(before, Listing());
}

TEST_F(HeldFolder, OtherCommandsLeaveTheRunsStatusFilesAlone)
{
    const ProgramResult result = RunProgram({KORVADEL_EXECUTABLE, "defaults", "--path=" + run->Folder()},
                                            run->WorkingFolder(), 60);
    EXPECT_EQ(0, result.exitCode) << result.err;
    EXPECT_EQ(before, Listing());
}

// While a run waits for the folder's lock, the folder's parent is moved
// away, or replaced by a link to a folder elsewhere, and then the lock is
// released: the waiting run never held the folder, so it makes and writes
// nothing, neither at the old path nor through the link.
struct GoneFolderCase {
    const char* name;
    bool linkInItsPlace;
};

void PrintTo(const GoneFolderCase& c, std::ostream* os) { *os << c.name; }

class WaitingRunWhoseFolderGoes : public ::testing::TestWithParam<GoneFolderCase> {};

TEST_P(WaitingRunWhoseFolderGoes, MakesAndWritesNothing)
{
    auto sample = MakeEngine({TestDriver::kSqlite, SampleLayout::kNew});
    if (!sample) {
        return;
    }
    SampleRun run(*sample);
    const std::string parent = run.WorkingFolder() + "parent";
    const std::string moved = run.WorkingFolder() + "moved";
    const std::string elsewhere = run.WorkingFolder() + "elsewhere";
    const std::string folder = parent + "/out";
    fs::create_directories(folder);
    fs::create_directory(elsewhere);
    WriteFileBytes(folder + "/BridgeStatus.tmp", "2026/03/16 08:00:00\tExtract Running\r\n");
    run.SetPathValue(folder);
    platform::FolderLock lock;
    ASSERT_EQ(0, lock.TryLock(folder + "/BridgeRun.lock"));
    std::map<std::string, std::string> before;

    const ProgramResult result = run.RunWatched([&](const std::string& line) {
        if (before.empty() && line.find("waiting for it to end.") != std::string::npos) {
            fs::rename(parent, moved);
            if (GetParam().linkInItsPlace) {
                fs::create_directory_symlink(elsewhere, parent);
            }
            before = Entries(run.WorkingFolder());
            before.erase(moved + "/out/BridgeRun.lock");
            lock.Unlock();
        }
        return false;
    });

    ASSERT_FALSE(before.empty()) << "the run never waited";
    EXPECT_EQ(1, result.exitCode);
    EXPECT_NE(std::string::npos, result.out.find("error\tFolder Error\tThe folder " + folder +
                                                 " cannot be locked for the run (No such file or directory); this "
                                                 "run did not start.\n"))
        << result.out;
    EXPECT_EQ(before, Entries(run.WorkingFolder())) << "made or written after the wait";
}

const GoneFolderCase kGoneFolderCases[] = {
    {"ParentMovedAway", false},
    {"ParentReplacedByALink", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, WaitingRunWhoseFolderGoes, ::testing::ValuesIn(kGoneFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A run's lock file is removed while it works (a script that clears stale
// lock files). A newcomer still waits for the folder, and before it goes on
// the run takes the lock again at the name; where the folder cannot be
// locked and a newcomer took the name first, the run ends there and leaves
// the folder to it: two runs never work in the folder at once.
class LockFileRemovedUnderARun : public SampleFolder {
protected:
    // The run, held for ten seconds once the file name first took its name
    // in the folder; meanwhile, its lock file is removed and then act runs.
    // watch sees each line of the run's output.
    ProgramResult RunRemovingTheLock(const std::string& name, const std::function<void()>& act,
                                     const SampleRun::Watch& watch = [](const std::string&) { return false; })
    {
        const ActWhenNamed removal(run->Folder(), name, [&] {
            fs::remove(run->Folder() + "/BridgeRun.lock");
            act();
        });
        const InjectedFault hold{InOutputFolder(run->Folder(), {name + ".partial"}), kRenameCalls,
                                 "delay_exit=10s:when=1"};
        const ProgramResult result = run->RunWatched(hold, watch);
        EXPECT_TRUE(removal.Acted()) << "never held";
        return result;
    }
};

// Removed as the run started, and a run started at once: the newcomer
// waits for the folder, and the run takes its lock file again.
TEST_F(LockFileRemovedUnderARun, IsTakenAgainAndTheNextRunWaits)
{
    std::unique_ptr<StartedProgram> next;
    bool takenAgain = false;
    const ProgramResult first = RunRemovingTheLock(
        "BridgeStatus.tmp", [&] { next = run->Start(); },
        [&](const std::string& line) {
            if (line.find("Reading Student Demographics...") != std::string::npos) {
                takenAgain = fs::is_regular_file(run->Folder() + "/BridgeRun.lock");
            }
            return false;
        });
    ASSERT_TRUE(next) << "the second run never started";
    const ProgramResult second = next->Wait();
    EXPECT_TRUE(takenAgain) << "the lock file was not taken again";

    EXPECT_EQ(0, first.exitCode) << first.out;
    EXPECT_EQ(0, second.exitCode) << second.out << second.err;
    EXPECT_NE(std::string::npos, (second.out + second.err).find("waiting for it to end.")) << second.out;
    const std::string status = ReadFileBytes(run->Folder() + "/BridgeStatus.tmp");
    EXPECT_NE(std::string::npos, status.find("\tSucceeded\tSucceeded\r\n")) << status;
    for (const std::string& name : UpdateFileNames(run->Folder())) {
        EXPECT_TRUE(IsCompleteUpdateFile(ReadFileBytes(run->Folder() + "/" + name))) << name;
    }
    ExpectMarksPublished(run->Folder());
    ExpectCleanFolder(run->Folder());
}

// Removed as the run started, and a newcomer took the name first (this
// test, holding the lock file as a run holds it where the folder cannot be
// locked): the run ends as it looks at its lock, and changes nothing of the
// folder; only its log went on until then, through its descriptor.
TEST_F(LockFileRemovedUnderARun, EndsTheRunWhereANewcomerTookTheName)
{
    std::optional<FileOnlyLock> newcomer;
    std::map<std::string, std::string> taken;
    const auto withoutTheLog = [](const std::map<std::string, std::string>& entries) {
        std::map<std::string, std::string> kept;
        for (const auto& [path, bytes] : entries) {
            if (fs::path(path).extension() != ".log") {
                kept.emplace(path, bytes);
            }
        }
        return kept;
    };
    const ProgramResult result = RunRemovingTheLock("BridgeStatus.tmp", [&] {
        newcomer.emplace(run->Folder() + "/BridgeRun.lock");
        taken = withoutTheLog(Entries(run->Folder()));
    });

    EXPECT_EQ(1, result.exitCode);
    EXPECT_NE(std::string::npos, result.out.find("error\tFolder Busy\tAnother run took the folder " + run->Folder() +
                                                 " after its lock file was removed; this run ends here and leaves "
                                                 "the folder to it.\n"))
        << result.out;
    EXPECT_TRUE(taken == withoutTheLog(Entries(run->Folder()))) << "changed once the newcomer held the folder";
}

// Removed as the run's set took its last name, and a newcomer took the name
// first (where the folder cannot be locked): the run has published, and
// leaves the status files and the lock file to the newcomer.
TEST_F(LockFileRemovedUnderARun, LeavesTheStatusToANewcomerThatTookTheNameOnceTheSetStood)
{
    std::optional<FileOnlyLock> newcomer;
    const std::string lock = run->Folder() + "/BridgeRun.lock";
    const std::string status = run->Folder() + "/BridgeStatus.tmp";
    std::string statusTaken;
    const ProgramResult result = RunRemovingTheLock("SchoolConfig.xml", [&] {
        newcomer.emplace(lock);
        statusTaken = ReadFileBytes(status);
    });

    EXPECT_EQ(0, result.exitCode) << result.out;
    EXPECT_NE(std::string::npos, statusTaken.find("\tExtract Running\r\n")) << statusTaken;
    EXPECT_EQ(statusTaken, ReadFileBytes(status)) << "written over the newcomer's";
    EXPECT_FALSE(fs::exists(run->Folder() + "/finished.tmp"));
    EXPECT_TRUE(newcomer->StandsAtItsName()) << "the newcomer's lock file went";
}

// The stamp an update file carries inside ("#pragma update"), or "" for none.
std::string PragmaStamp(const std::string& path)
{
    const std::string bytes = ReadFileBytes(path);
    const std::string pragma = "#pragma update \"";
    const std::string::size_type at = bytes.find(pragma);
    return at == std::string::npos ? std::string() : bytes.substr(at + pragma.size(), 14);
}

// An update file of a later second is in the folder already (a run a
// moment ago, a clock put back): the new one takes the next second and
// leaves it alone.
TEST(RunAfterALaterUpdateFile, NamesItsOwnAfterIt)
{
    auto sample = MakeEngine({TestDriver::kSqlite, SampleLayout::kNew});
    if (!sample) {
        return;
    }
    SampleRun run(*sample);
    ASSERT_EQ(0, run.Run().exitCode);
    std::vector<std::string> names = UpdateFileNames(run.Folder());
    ASSERT_EQ(1u, names.size());
    WriteFileBytes(run.Folder() + "/Update 20260316235959.TDU", "published by an earlier run");

    const ProgramResult result = run.Run();
    EXPECT_EQ(0, result.exitCode) << result.out;
    names.push_back("Update 20260316235959.TDU");
    names.push_back("Update 20260317000000.TDU");
    EXPECT_EQ(names, UpdateFileNames(run.Folder()));
    EXPECT_EQ("published by an earlier run", ReadFileBytes(run.Folder() + "/Update 20260316235959.TDU"));
    EXPECT_EQ("20260317000000", PragmaStamp(run.Folder() + "/Update 20260317000000.TDU"));
}

// Runs after the clock went back a day: each update file takes the second
// after the latest, and carries inside the stamp that names it, so the
// stamps of a folder are unique and rise in the order of the names.
TEST(UpdateFilesAfterTheClockWentBack, CarryTheStampsOfTheirNames)
{
    auto sample = MakeEngine({TestDriver::kSqlite, SampleLayout::kNew});
    if (!sample) {
        return;
    }
    SampleRun run(*sample);
    for (const char* day : {kSampleToday, "2026-03-15", "2026-03-15"}) {
        const ProgramResult result = run.Run(day);
        ASSERT_EQ(0, result.exitCode) << result.out;
    }
    const std::vector<std::string> names = UpdateFileNames(run.Folder());
    ASSERT_EQ(3u, names.size());
    std::string previous;
    for (const std::string& name : names) {
        const std::string stamp = name.substr(sizeof "Update " - 1, 14);
        EXPECT_EQ(stamp, PragmaStamp(run.Folder() + "/" + name)) << name;
        EXPECT_LT(previous, stamp);
        previous = stamp;
    }
}

}  // namespace
