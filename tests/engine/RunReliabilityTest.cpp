// A run is a unit for the host: killed at any point, stopped by a signal,
// or cut off from its data source in the middle, it leaves every file whole
// (the old one or the new one), the next run in the same folder succeeds
// without starting over, and the update files together carry every
// attendance change.
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/support/InjectedFault.h"
#include "engine/support/RunFolder.h"
#include "engine/support/SampleRun.h"
#include "engine/support/SweptPoints.h"
#include "support/TestSupport.h"

namespace {

// A kill sweep is split into parts, each a case of its own, so that the
// shards of the program share it out; each part takes its share of a
// spread of the sweep's points (scripts/sweep-faults: of every point).
constexpr int kKillParts = 4;
// How many points of each sweep the default suite takes, beside the first
// and last point of each step.
constexpr std::size_t kKillLineSpread = 8;
constexpr std::size_t kKillCallSpread = 8;

std::string PartName(const ::testing::TestParamInfo<int>& info)
{
    return "Part" + std::to_string(info.param + 1);
}

// What a part of a kill sweep did, as scripts/sweep-faults adds it up.
void PrintKillSweep(const std::string& sweep, int part, std::size_t killed)
{
    ::testing::Test::RecordProperty("KillPoints", static_cast<int>(killed));
    std::cout << "kill sweep " << sweep << "Part" << part + 1 << ": " << killed << " runs killed" << std::endl;
}

// A part of a kill sweep (a part's number, or a case of the sweep), with
// what the sweep starts from (Kills, made by Make on a sample of its own),
// made once per process on the first part that needs it.
template <class Kills, void (*Make)(Kills&), class Part = int>
class KillSweep : public ::testing::TestWithParam<Part> {
protected:
    // Null when the sample cannot be made.
    static const Kills* Made()
    {
        if (!made_) {
            auto made = std::make_unique<Kills>();
            Make(*made);
            if (!made->sample || ::testing::Test::HasFatalFailure()) {
                return nullptr;
            }
            made_ = std::move(made);
        }
        return made_.get();
    }

    // The database goes while its driver can still drop it.
    static void TearDownTestSuite() { made_.reset(); }

private:
    static inline std::unique_ptr<Kills> made_;
};

// A whole first run of the sample, and the points of its output at which a
// run is killed: after the line of each point (counted from 1), spread over
// the run, then close together over the export of the changed attendance,
// the update file's rename and the marks. Each point's step is the last
// progress line it follows.
struct LineKills {
    std::unique_ptr<EngineOnSample> sample;
    std::set<std::string> expected;
    std::size_t total = 0;
    std::vector<std::size_t> points;
    std::vector<std::string> steps;
};

void MakeLineKills(LineKills& made)
{
    made.sample = MakeEngine({TestDriver::kSqlite, SampleLayout::kNew});
    if (!made.sample) {
        return;
    }
    SampleRun reference(*made.sample);
    const ProgramResult whole = reference.Run();
    ASSERT_EQ(0, whole.exitCode) << whole.err;
    made.expected = UpdateLines(reference.Folder());
    ASSERT_FALSE(made.expected.empty());
    const std::vector<std::string> lines = Lines(whole.out);
    made.total = lines.size();
    std::size_t cached = 0;
    while (cached < made.total && lines[cached].find("Reading Cached Daily Attendance") == std::string::npos) {
        ++cached;
    }
    ASSERT_LT(cached, made.total);
    for (std::size_t i = 1; i <= 6; ++i) {
        made.points.push_back(cached * i / 7);
    }
    for (std::size_t point = cached; point < made.total; point += 2) {
        made.points.push_back(point);
    }
    for (const std::size_t point : made.points) {
        std::size_t step = point;
        while (step > 0 && lines[step - 1].rfind("log\t", 0) == 0) {
            --step;
        }
        made.steps.push_back(step > 0 ? lines[step - 1] : "");
    }
}

class RunKilled : public KillSweep<LineKills, MakeLineKills> {};

TEST_P(RunKilled, IsCompletedByTheNextRunAtEveryPoint)
{
    const LineKills* made = Made();
    if (made == nullptr) {
        return;
    }
    const std::vector<std::size_t> swept = SweptPoints(made->steps, kKillLineSpread, GetParam(), kKillParts);
    for (const std::size_t index : swept) {
        const std::size_t point = made->points[index];
        SCOPED_TRACE("killed after line " + std::to_string(point) + " of " + std::to_string(made->total));
        SampleRun run(*made->sample);
        std::size_t seen = 0;
        const ProgramResult killed = run.RunWatched([&](const std::string&) { return ++seen == point; });
        EXPECT_EQ(-1, killed.exitCode);
        const ProgramResult again = run.Run();
        EXPECT_EQ(0, again.exitCode) << again.out;
        const std::set<std::string> sent = UpdateLines(run.Folder());
        for (const std::string& line : made->expected) {
            EXPECT_EQ(1u, sent.count(line)) << "never sent: " << line;
        }
        ExpectCleanFolder(run.Folder());
    }
    PrintKillSweep("RunKilled", GetParam(), swept.size());
}

INSTANTIATE_TEST_SUITE_P(Parts, RunKilled, ::testing::Range(0, kKillParts), PartName);

struct FileKillCase {
    const char* name;
    const char* file;   // in the output folder
    const char* calls;  // the program is killed at the first of these on the file
    bool firstRun;      // killed in the folder's first run rather than its second
    bool published;     // killed after its files began to take their names
};


const FileKillCase kFileKillCases[] = {
    {"InsideADataFile", "Students.tef.partial", "write", false, false},
    {"InsideTheMainFile", "Korvadel.TDE.partial", "write", false, false},
    {"InsideTheSettings", "SchoolConfig.xml.partial", "write", false, false},
    {"InsideTheRunningStatus", "BridgeStatus.tmp.partial", "write", false, false},
    {"BeforeThePublicationIsJournaled", "BridgeRun.journal.partial", kRenameCalls, false, false},
    {"BeforeADataFileTakesItsName", "Courses.tef.partial", kRenameCalls, false, true},
    {"BeforeTheMainFileTakesItsName", "Korvadel.TDE.partial", kRenameCalls, false, true},
    {"BeforeTheSettingsTakeTheirName", "SchoolConfig.xml.partial", kRenameCalls, false, true},
    {"BeforeTheJournalGoes", "BridgeRun.journal", "unlink,unlinkat", false, true},
    // Written once, then the user's: a cut copy would stay for good.
    {"InsideTheCustomFieldFile", "StudentCustomConfig.txt.partial", "write", true, false},
};

void PrintTo(const FileKillCase& c, std::ostream* os) { *os << c.name; }

// A folder after its first run, kept aside, and what a clean second run the
// next day makes of it (a first run that day writes the same).
struct FileKills {
    std::unique_ptr<EngineOnSample> sample;
    ScopedTempDir kept;  // kept / "out": the folder
    std::map<std::string, std::string> first;
    std::vector<std::string> firstUpdates;
    std::map<std::string, std::string> second;
};

void MakeFileKills(FileKills& made)
{
    made.sample = MakeEngine({TestDriver::kSqlite, SampleLayout::kNew});
    if (!made.sample) {
        return;
    }
    SampleRun clean(*made.sample);
    ASSERT_EQ(0, clean.Run().exitCode);
    made.first = clean.ImportFiles();
    made.firstUpdates = UpdateFileNames(clean.Folder());
    std::filesystem::copy(clean.Folder(), made.kept / "out", std::filesystem::copy_options::recursive);
    ChangeForTheNextDay(*made.sample);
    ASSERT_EQ(0, clean.Run(kSampleNextDay).exitCode);
    made.second = clean.ImportFiles();
}

// The cases are dealt to the shards like the parts of a sweep; each
// process makes the folder they start from once.
class RunKilledInsideAFile : public KillSweep<FileKills, MakeFileKills, FileKillCase> {};

// Killed inside the replacement of a file, the run leaves each file whole,
// old or new, and the earlier set whole unless its files had begun to take
// their names; the next run completes that publication, neither takes the
// settings as changed (which would delete the update files and start over)
// nor leaves a partial file.
TEST_P(RunKilledInsideAFile, LeavesEveryFileWholeAndTheNextRunGoesOn)
{
    const FileKills* made = Made();
    if (made == nullptr) {
        return;
    }
    const FileKillCase& c = GetParam();
    const std::string running = "<stamp>\tExtract Running\r\n";
    SampleRun run(*made->sample);
    if (!c.firstRun) {
        std::filesystem::copy(made->kept / "out", run.Folder(), std::filesystem::copy_options::recursive);
    }
    const InjectedFault kill{InOutputFolder(run.Folder(), {c.file}), c.calls, kKillAtTheCall};
    const ProgramResult killed = run.Run(kill, kSampleNextDay);
    EXPECT_EQ(-1, killed.exitCode) << "not killed at " << c.file << "\n" << killed.err;
    const std::map<std::string, std::string> left = run.ImportFiles();
    for (const auto& [name, content] : left) {
        const bool old = !c.firstRun && made->first.count(name) != 0 && made->first.at(name) == content;
        const bool fresh = made->second.count(name) != 0 && made->second.at(name) == content;
        EXPECT_TRUE(old || fresh || (name == "BridgeStatus.tmp" && content == running))
            << name << " is neither the old file nor the new one:\n" << content;
    }
    if (!c.firstRun && !c.published) {
        for (const auto& [name, content] : made->first) {
            if (name != "BridgeStatus.tmp" && name != "finished.tmp") {
                EXPECT_TRUE(left.count(name) != 0 && left.at(name) == content) << name << " of the earlier set";
            }
        }
    }

    const ProgramResult again = run.Run(kSampleNextDay);
    EXPECT_EQ(0, again.exitCode) << again.out;
    if (!c.firstRun) {
        EXPECT_EQ(std::string::npos, again.out.find("Bridge Configuration Changed.")) << "the folder was reset";
        for (const std::string& name : made->firstUpdates) {
            EXPECT_TRUE(std::filesystem::exists(run.Folder() + "/" + name)) << name << " was deleted";
        }
    }
    EXPECT_EQ(made->second, run.ImportFiles());
    ExpectCleanFolder(run.Folder());
}

INSTANTIATE_TEST_SUITE_P(Files, RunKilledInsideAFile, ::testing::ValuesIn(kFileKillCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The calls that change the files carrying attendance: the update file, the
// cache and its journal, and the folder that names them.
const char kAttendanceFileCalls[] =
    "write,pwrite64,fsync,fdatasync,ftruncate,rename,renameat,renameat2,unlink,unlinkat";

// The folder of a first run, its update file renamed to a later day (as
// after a clock put back: each next run names its own the second after it,
// so a kill can name it too), the sample changed for the next day, and the
// calls a clean run of that day in a copy of the folder makes on the
// update file and the cache.
struct CallKills {
    std::unique_ptr<EngineOnSample> sample;
    ScopedTempDir kept;  // kept / "out": the folder
    // The cache and its journal are opened and removed through the cache's
    // folder, and written by their descriptors, which strace names by the
    // files' paths.
    std::string heldCache;
    // What the host holds after the clean run, and its import files.
    std::map<std::string, std::string> held;
    std::map<std::string, std::string> files;
    // The calls a run is killed at, and what each acts on.
    std::vector<RecordedCall> points;
    std::vector<std::string> kinds;

    static constexpr const char* kNext = "Update 20260318000001.TDU";

    // The files of a run in the folder that the kills name.
    std::vector<std::string> FilesOf(const SampleRun& run) const
    {
        const std::string update = run.Folder() + "/" + kNext;
        const std::string cache = run.Folder() + "/Attendance/Attendance.db";
        return {run.Folder(), update, update + ".partial", cache, cache + "-journal", heldCache,
                heldCache + "-journal"};
    }
};

// A recorded call and the file it acts on, by name: of its descriptor or
// its path, and, for the calls relative to a folder, the name given there.
std::string KindOf(const RecordedCall& call)
{
    const std::size_t open = call.line.find('(');
    const std::size_t end = call.line.find_first_of(",)", open);
    std::string kind = call.name + " " + call.line.substr(open + 1, end - open - 1);
    const std::set<std::string> relative = {"unlinkat", "renameat", "renameat2"};
    const std::size_t name = call.line.find('"', end);
    if (relative.count(call.name) != 0 && name != std::string::npos) {
        kind += " " + call.line.substr(name, call.line.find('"', name + 1) - name + 1);
    }
    // Only the names: not the descriptors' numbers, nor the folders.
    return std::regex_replace(std::regex_replace(kind, std::regex("[0-9]+<"), "<"), std::regex("[^<\"]*/"), "");
}

void MakeCallKills(CallKills& made)
{
    made.sample = MakeEngine({TestDriver::kSqlite, SampleLayout::kNew});
    if (!made.sample) {
        return;
    }
    SampleRun first(*made.sample);
    ASSERT_EQ(0, first.Run().exitCode);
    const std::vector<std::string> firstUpdates = UpdateFileNames(first.Folder());
    ASSERT_EQ(1u, firstUpdates.size());
    std::filesystem::rename(first.Folder() + "/" + firstUpdates[0], first.Folder() + "/Update 20260318000000.TDU");
    std::filesystem::copy(first.Folder(), made.kept / "out", std::filesystem::copy_options::recursive);
    ChangeForTheNextDay(*made.sample);
    SampleRun clean(*made.sample);
    std::filesystem::copy(made.kept / "out", clean.Folder(), std::filesystem::copy_options::recursive);
    made.heldCache = clean.HeldCacheFolder(kSampleNextDay) + "Attendance.db";
    ASSERT_NE("Attendance.db", made.heldCache);
    const std::string record = made.kept / "calls";
    const InjectedFault recording{made.FilesOf(clean), std::string(kAttendanceFileCalls) + ",openat", "", record};
    ASSERT_EQ(0, clean.Run(recording, kSampleNextDay).exitCode);
    made.held = HostAttendance(clean.Folder());
    made.files = clean.ImportFiles();
    ASSERT_EQ(2u, UpdateFileNames(clean.Folder()).size());

    // The export: from the cache's transaction of the marks (after its last
    // commit, the journal's removal, before the update file's first line)
    // to the last call on the update file or the cache.
    const std::string next = CallKills::kNext;
    const std::vector<RecordedCall> calls = ReadRecording(record);
    const auto onTheirFiles = [&next](const RecordedCall& call) {
        return call.line.find(next) != std::string::npos || call.line.find("Attendance.db") != std::string::npos;
    };
    const auto isJournalRemoval = [](const RecordedCall& call) { return call.name == "unlink"; };
    const auto firstLine = std::find_if(calls.begin(), calls.end(), [&next](const RecordedCall& call) {
        return call.name == "write" && call.line.find(next) != std::string::npos;
    });
    ASSERT_NE(calls.end(), firstLine) << ReadFileBytes(record);
    const auto begun = std::find_if(std::make_reverse_iterator(firstLine), calls.rend(), isJournalRemoval).base();
    const auto ended = std::find_if(calls.rbegin(), calls.rend(), onTheirFiles).base();
    // The other files of the set take their names through the folder too,
    // but carry no attendance: of the folder's own calls, its syncs count.
    std::copy_if(begun, ended, std::back_inserter(made.points), [&onTheirFiles](const RecordedCall& call) {
        return call.name != "openat" && (onTheirFiles(call) || call.name == "fsync" || call.name == "fdatasync");
    });
    std::transform(made.points.begin(), made.points.end(), std::back_inserter(made.kinds), KindOf);
}

class RunKilledInTheExport : public KillSweep<CallKills, MakeCallKills> {};

// Killed at each of those calls from the moment the update file is opened
// (its lines, its sync and name, the marks' commit in the cache, the
// import set's publication after them), the run loses nothing: every file
// it left is whole, the cache marks as sent only what an update file
// carries, and after the next run the host holds exactly what a clean run
// gives it.
TEST_P(RunKilledInTheExport, LosesNoChangeAtAnyCallOnTheUpdateFileOrTheCache)
{
    const CallKills* made = Made();
    if (made == nullptr) {
        return;
    }
    const std::vector<std::size_t> swept = SweptPoints(made->kinds, kKillCallSpread, GetParam(), kKillParts);
    for (const std::size_t index : swept) {
        const RecordedCall& point = made->points[index];
        SCOPED_TRACE("killed at " + point.line);
        SampleRun run(*made->sample);
        std::filesystem::copy(made->kept / "out", run.Folder(), std::filesystem::copy_options::recursive);
        const InjectedFault kill{made->FilesOf(run), point.name,
                                 std::string(kKillAtTheCall) + ":when=" + std::to_string(point.ordinal)};
        const ProgramResult killed = run.Run(kill, kSampleNextDay);
        EXPECT_EQ(-1, killed.exitCode) << killed.err;
        for (const std::string& name : UpdateFileNames(run.Folder())) {
            EXPECT_TRUE(IsCompleteUpdateFile(ReadFileBytes(run.Folder() + "/" + name))) << name;
        }
        ExpectMarksPublished(run.Folder());

        const ProgramResult again = run.Run(kSampleNextDay);
        EXPECT_EQ(0, again.exitCode) << again.out;
        EXPECT_EQ(made->held, HostAttendance(run.Folder()));
        EXPECT_EQ(made->files, run.ImportFiles());
        ExpectMarksPublished(run.Folder());
        ExpectCleanFolder(run.Folder());
    }
    PrintKillSweep("RunKilledInTheExport", GetParam(), swept.size());
}

INSTANTIATE_TEST_SUITE_P(Parts, RunKilledInTheExport, ::testing::Range(0, kKillParts), PartName);

struct StopCase {
    const char* name;
    TestDriver driver;
    int signal;
    const char* line;  // the signal follows the first line holding this
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class RunStopped : public ::testing::TestWithParam<StopCase> {};

// A whole run into the reference's folder, recorded: the write of its first
// line of output holding text (OutputLineWrite), which a later run in an
// empty folder makes at the same count.
int ReferenceRunsLineWrite(SampleRun& reference, const std::string& text)
{
    const std::string writes = reference.WorkingFolder() + "/writes";
    EXPECT_EQ(0, reference.Run(InjectedFault{{}, "write", "", writes, kWholeLines}).exitCode);
    return OutputLineWrite(ReadRecording(writes), text);
}

// SIGTERM or SIGINT in the middle of a run: it fails with a short reason,
// writes finished.tmp, leaves no partial file and publishes nothing it had
// not finished; every file it left is whole, and the next run sends every
// change.
TEST_P(RunStopped, FailsSayingSoAndTheNextRunSendsEverything)
{
    const StopCase& c = GetParam();
    auto sample = MakeEngine({c.driver, SampleLayout::kNew});
    if (!sample) {
        return;
    }
    SampleRun reference(*sample);
    const int write = ReferenceRunsLineWrite(reference, c.line);
    ASSERT_NE(0, write) << c.line;
    const std::map<std::string, std::string> whole = reference.ImportFiles();
    const std::set<std::string> expected = UpdateLines(reference.Folder());

    SampleRun run(*sample);
    const std::string signal = c.signal == SIGTERM ? "SIGTERM" : "SIGINT";
    const ProgramResult stopped =
        run.Run(InjectedFault{{}, "write", "signal=" + signal + ":when=" + std::to_string(write)});
    EXPECT_EQ(1, stopped.exitCode) << stopped.out;
    const std::string reason = "Stopped by " + signal + ".";
    const std::string status = ReadFileBytes(run.Folder() + "/BridgeStatus.tmp");
    EXPECT_NE(std::string::npos, status.find("\tFailed\tFailed on extraction. " + reason + "\r\n")) << status;
    EXPECT_EQ("finished\r\n", ReadFileBytes(run.Folder() + "/finished.tmp"));
    EXPECT_TRUE(UpdateFileNames(run.Folder()).empty());
    for (const auto& [name, content] : run.ImportFiles()) {
        if (name != "BridgeStatus.tmp") {
            EXPECT_EQ(whole.count(name) != 0 ? whole.at(name) : "<not written by a whole run>", content) << name;
        }
    }
    ExpectCleanFolder(run.Folder());

    const ProgramResult again = run.Run();
    EXPECT_EQ(0, again.exitCode) << again.out;
    const std::set<std::string> sent = UpdateLines(run.Folder());
    for (const std::string& line : expected) {
        EXPECT_EQ(1u, sent.count(line)) << "never sent: " << line;
    }
}

const StopCase kStopCases[] = {
    {"TermDuringTheImportOnSqlite", TestDriver::kSqlite, SIGTERM, "Reading Student Demographics..."},
    {"TermDuringTheAttendanceOnSqlite", TestDriver::kSqlite, SIGTERM,
     "Reading Student Daily Attendance (02/11/2025 to 08/11/2025)..."},
    {"IntDuringTheImportOnSqlite", TestDriver::kSqlite, SIGINT, "Reading Staff..."},
    {"TermDuringTheImportOnPostgres", TestDriver::kPostgres, SIGTERM, "Reading Student Demographics..."},
    {"TermDuringTheAttendanceOnPostgres", TestDriver::kPostgres, SIGTERM,
     "Reading Student Daily Attendance (02/11/2025 to 08/11/2025)..."},
};

INSTANTIATE_TEST_SUITE_P(Cases, RunStopped, ::testing::ValuesIn(kStopCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The data source goes away while the run reads attendance: the run fails
// naming the lost connection, and once it is back the next run sends what
// the failed one did not.
TEST(RunLosingItsDataSource, FailsAndTheNextRunSendsEverything)
{
    auto sample = MakeEngine({TestDriver::kPostgres, SampleLayout::kNew});
    if (!sample) {
        return;
    }
    const std::string cutAt = "Reading Student Daily Attendance (";
    SampleRun reference(*sample);
    const int write = ReferenceRunsLineWrite(reference, cutAt);
    ASSERT_NE(0, write);
    const std::set<std::string> expected = UpdateLines(reference.Folder());

    // The run's own sessions are ended and new ones refused, as when the
    // server goes away: the retry's reconnect fails too. The run is held
    // just after it puts out the line, while the test reads it and cuts.
    const std::string database = sample->db.DatabaseName();
    SampleRun run(*sample);
    bool cut = false;
    const InjectedFault hold{{}, "write", "delay_exit=3s:when=" + std::to_string(write)};
    const ProgramResult failed = run.RunWatched(hold, [&](const std::string& line) {
        if (!cut && line.find(cutAt) != std::string::npos) {
            sample->db.RunOnServer("ALTER DATABASE " + database + " WITH ALLOW_CONNECTIONS false");
            sample->db.RunOnServer("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" +
                                   database + "'");
            cut = true;
        }
        return false;
    });
    ASSERT_TRUE(cut);
    EXPECT_EQ(1, failed.exitCode) << failed.out;
    EXPECT_NE(std::string::npos, failed.out.find("The connection to the data source was lost")) << failed.out;
    const std::string status = ReadFileBytes(run.Folder() + "/BridgeStatus.tmp");
    EXPECT_NE(std::string::npos, status.find("\tFailed\tFailed on extraction. ")) << status;
    EXPECT_NE(std::string::npos, status.find("The connection to the data source was lost")) << status;

    sample->db.RunOnServer("ALTER DATABASE " + database + " WITH ALLOW_CONNECTIONS true");
    const ProgramResult again = run.Run();
    EXPECT_EQ(0, again.exitCode) << again.out;
    const std::set<std::string> sent = UpdateLines(run.Folder());
    for (const std::string& line : expected) {
        EXPECT_EQ(1u, sent.count(line)) << "never sent: " << line;
    }
}

}  // namespace
