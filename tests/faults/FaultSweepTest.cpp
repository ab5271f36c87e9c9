// One fault at one point of the next day's run, at points spread over the
// run, on the data source with the streaming setting and without it (where
// the driver reads a result whole when its statement runs, and SQLite
// reports a failed read as it reports an unknown name but for its result
// code): an I/O error at one read of the source (SQLite: of its file;
// PostgreSQL: of the socket), or one array allocation failing as out of
// memory (the record sets' row buffers). Each run ends "Failed" with the
// fault's reason, leaving the earlier set as it was, or "Succeeded" with
// exactly the files of a clean run; no log line says a table or field does
// not exist. KORVADEL_FAULT_SWEEP=all (scripts/sweep-faults) faults every
// point instead of a spread, KORVADEL_FAULT_SWEEP=N a spread of N points,
// and each case prints what its runs ended with.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/support/SampleRun.h"
#include "engine/support/SweptPoints.h"
#include "faults/FaultRun.h"
#include "support/TestSupport.h"
#include "utility/ScopeExit.h"

namespace fs = std::filesystem;

namespace {

// How many cases share out the faulted points of one fault and data source.
// The default suite's spread is one case, which records the setting's
// points once; a wider sweep is split in four, so that the shards of the
// program share it out.
int Parts() { return SweepWidened() ? 4 : 1; }
// How many points of a run are faulted per fault and data source, unless
// every one is.
constexpr std::size_t kSpread = 12;

enum class Fault { kSourceRead, kAllocation };

struct SweepCase {
    Fault fault;
    TestDriver driver;
    bool streaming;
    int part;
};

std::string SweepCaseName(const SweepCase& c)
{
    return std::string(c.fault == Fault::kSourceRead ? "SourceRead" : "Allocation") + TestDriverName(c.driver) +
           (c.streaming ? "Streaming" : "DriverDefaults") + "Part" + std::to_string(c.part + 1);
}

void PrintTo(const SweepCase& c, std::ostream* os) { *os << SweepCaseName(c); }

std::vector<SweepCase> SweepCases()
{
    std::vector<SweepCase> cases;
    for (const Fault fault : {Fault::kSourceRead, Fault::kAllocation}) {
        for (const TestDriver driver : {TestDriver::kSqlite, TestDriver::kPostgres}) {
            for (const bool streaming : {false, true}) {
                for (int part = 0; part < Parts(); ++part) {
                    cases.push_back({fault, driver, streaming, part});
                }
            }
        }
    }
    return cases;
}

// The reads of the source, as strace names and finds them: the database
// file's, or (PostgreSQL's) the socket's, the only one a run reads.
InjectedFault SourceReads(const TestDatabase& db, const std::string& action, const std::string& record = "")
{
    if (db.Driver() == TestDriver::kSqlite) {
        return InjectedFault{{db.File()}, "pread64", action, record};
    }
    return InjectedFault{{}, "recvfrom", action, record};
}

// The next day's run in the folder with the fault at the point'th read of
// the source or array allocation (from 1), or none; `record` (a file), when
// given, receives the run's reads or how many allocations it made.
ProgramResult RunFaulted(SampleRun& run, Fault fault, int point, const std::string& record = "")
{
    const TestDatabase& db = run.Sample().db;
    if (fault == Fault::kAllocation) {
        return RunWithAllocationFault(run, AllocationFault{"", point, record});
    }
    const std::string action = point > 0 ? "error=EIO:when=" + std::to_string(point) : "";
    return run.Run(SourceReads(db, action, record), kSampleNextDay);
}

// How many points of the fault a run made, as RunFaulted recorded them.
int RecordedPoints(Fault fault, const std::string& record)
{
    return fault == Fault::kAllocation ? std::stoi(ReadFileBytes(record))
                                       : static_cast<int>(ReadRecording(record).size());
}

// The sample's earlier run, and how many points of each fault a clean run
// of the next day makes, by fault and setting, as far as recorded.
struct Sweep {
    EarlierRun* earlier;
    std::map<std::pair<Fault, bool>, int> points;
};

// What a status line says when the fault failed the run. The source: that
// it failed or went away, or, whatever step failed, the driver's reason
// ("[SQLSTATE] ..."). An allocation: the failure's own text.
const std::regex kSourceFailed("\tFailed\tFailed on extraction\\. .*(The data source failed|The connection to the data "
                               "source was lost|\\[[0-9A-Z]{5}\\] ).*\r\n$");
const std::regex kOutOfMemory("\tFailed\tFailed on extraction\\. .*std::bad_alloc.*\r\n$");
// What a log line says of a table or field the school lacks.
const std::regex kSaysMissing("does not exist|Doesn't Exist");

// The folder's log files, by name.
std::map<std::string, std::string> Logs(const std::string& folder)
{
    std::map<std::string, std::string> logs;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".log") {
            logs[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
        }
    }
    return logs;
}

// The lines the folder's logs gained since they read as `before`.
std::vector<std::string> NewLogLines(const std::string& folder, const std::map<std::string, std::string>& before)
{
    std::vector<std::string> lines;
    for (const auto& [name, text] : Logs(folder)) {
        const auto earlier = before.find(name);
        const std::size_t from = earlier != before.end() ? earlier->second.size() : 0;
        for (const std::string& line : Lines(text.substr(std::min(from, text.size())))) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The names of the files that differ between two sets, or stand in one only.
std::string DifferentFiles(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b)
{
    std::string names;
    for (const auto& [name, bytes] : a) {
        const auto other = b.find(name);
        if (other == b.end() || other->second != bytes) {
            names += name + " ";
        }
    }
    for (const auto& [name, bytes] : b) {
        names += a.count(name) == 0 ? name + " " : "";
    }
    return names;
}

class FaultSweep : public ::testing::TestWithParam<SweepCase> {
protected:
    // Made once per driver and process, on the first case that needs it.
    static Sweep* Made(TestDriver driver)
    {
        std::unique_ptr<Sweep>& sweep = sweeps_[driver];
        if (sweep) {
            return sweep.get();
        }
        auto made = std::make_unique<Sweep>();
        made->earlier = SharedEarlierRun(driver);
        if (!made->earlier) {
            return nullptr;
        }
        sweep = std::move(made);
        return sweep.get();
    }

    // How many points of the fault a clean run of the setting makes,
    // recorded once per process on the first case that needs it.
    static int PointsOf(Sweep& sweep, Fault fault, bool streaming)
    {
        const auto known = sweep.points.find({fault, streaming});
        if (known != sweep.points.end()) {
            return known->second;
        }
        const EarlierRun& earlier = *sweep.earlier;
        const TestDatabase& db = earlier.sample->db;
        db.SetStreaming(streaming);
        const ScopeExit streamingAgain([&db] { db.SetStreaming(true); });
        SampleRun recorded(*earlier.sample);
        fs::copy(earlier.kept / "out", recorded.Folder(), fs::copy_options::recursive);
        const std::string record = recorded.WorkingFolder() + "/points";
        const ProgramResult result = RunFaulted(recorded, fault, 0, record);
        EXPECT_EQ(0, result.exitCode) << result.out;
        EXPECT_EQ(earlier.next->Files(), recorded.Files()) << "a clean run of that setting differs";
        return sweep.points[{fault, streaming}] = RecordedPoints(fault, record);
    }

private:
    static std::map<TestDriver, std::unique_ptr<Sweep>> sweeps_;
};

std::map<TestDriver, std::unique_ptr<Sweep>> FaultSweep::sweeps_;

TEST_P(FaultSweep, FailsTheRunOrChangesNothing)
{
    const SweepCase& c = GetParam();
    Sweep* sweep = Made(c.driver);
    if (sweep == nullptr) {
        return;
    }
    const EarlierRun& earlier = *sweep->earlier;
    const TestDatabase& db = earlier.sample->db;
    const std::map<std::string, std::string> nextFiles = earlier.next->Files();
    const auto points = static_cast<std::size_t>(PointsOf(*sweep, c.fault, c.streaming));
    db.SetStreaming(c.streaming);
    const ScopeExit streamingAgain([&db] { db.SetStreaming(true); });
    // psqlODBC, answered out of step, may ask for a size read from the wrong
    // answer: a release build's allocator refuses it and the driver reports
    // the failure, where the sanitizer's would end the process.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const ScopedEnv asReleased("ASAN_OPTIONS",
                               std::string(sanitizer != nullptr ? sanitizer : "") + ":allocator_may_return_null=1");
    int failed = 0;
    int succeededAsClean = 0;
    int succeededOtherwise = 0;
    int missingSaid = 0;
    for (const std::size_t index : SweptPoints(points, kSpread, c.part, Parts())) {
        const int point = static_cast<int>(index) + 1;
        SCOPED_TRACE("the fault at point " + std::to_string(point));
        SampleRun run(*earlier.sample);
        fs::copy(earlier.kept / "out", run.Folder(), fs::copy_options::recursive);
        const std::map<std::string, std::string> before = ImportSetBytes(run.Folder());
        const std::map<std::string, std::string> updatesBefore = UpdateFileBytes(run.Folder());
        const std::map<std::string, std::string> sentBefore = SentCodes(run.Folder());
        const std::map<std::string, std::string> logsBefore = Logs(run.Folder());

        const ProgramResult result = RunFaulted(run, c.fault, point);
        const std::string status = StatusOf(run.Folder());
        // Ended by itself, with no sanitizer's report but the allocator's
        // warning of a size it refused.
        EXPECT_FALSE(result.timedOut);
        EXPECT_TRUE(result.exitCode == 0 || result.exitCode == 1) << result.exitCode << result.err;
        for (const char* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"}) {
            EXPECT_EQ(std::string::npos, result.err.find(report)) << result.err;
        }
        if (result.exitCode == 0) {
            EXPECT_NE(std::string::npos, status.find("\tSucceeded\tSucceeded\r\n")) << status;
            const std::map<std::string, std::string> files = run.Files();
            const bool asClean = nextFiles == files;
            EXPECT_TRUE(asClean) << "succeeded with other files: " << DifferentFiles(nextFiles, files);
            ++(asClean ? succeededAsClean : succeededOtherwise);
        } else {
            ++failed;
            EXPECT_TRUE(std::regex_search(status, c.fault == Fault::kSourceRead ? kSourceFailed : kOutOfMemory))
                << status;
            EXPECT_EQ(before, ImportSetBytes(run.Folder())) << "the earlier set changed";
            EXPECT_EQ(updatesBefore, UpdateFileBytes(run.Folder())) << "the update files changed";
            EXPECT_EQ(sentBefore, SentCodes(run.Folder())) << "the marks changed";
        }
        for (const std::string& line : NewLogLines(run.Folder(), logsBefore)) {
            const bool says = std::regex_search(line, kSaysMissing);
            EXPECT_FALSE(says) << line;
            missingSaid += says ? 1 : 0;
        }
    }
    const int runs = failed + succeededAsClean + succeededOtherwise;
    RecordProperty("Runs", runs);
    RecordProperty("Failed", failed);
    RecordProperty("SucceededAsACleanRun", succeededAsClean);
    std::cout << "fault sweep " << SweepCaseName(c) << ": " << runs << " runs, " << failed << " failed, "
              << succeededAsClean << " succeeded as a clean run, " << succeededOtherwise
              << " succeeded with other files, " << missingSaid << " log lines saying a table or field does not exist"
              << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Cases, FaultSweep, ::testing::ValuesIn(SweepCases()),
                         [](const ::testing::TestParamInfo<SweepCase>& info) { return SweepCaseName(info.param); });

}  // namespace
