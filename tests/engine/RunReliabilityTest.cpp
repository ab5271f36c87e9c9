// A run is a unit for the host: killed at any point, or cut off from its
// data source in the middle, the next run in the same folder succeeds and
// the update files together carry every attendance change.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/support/SampleRun.h"
#include "support/TestSupport.h"
#include "utility/Sqlite.h"
#include "utility/XException.h"

namespace {

// What a finished run leaves: no unfinished update file, a sound cache.
void ExpectCleanFolder(const std::string& folder)
{
    namespace fs = std::filesystem;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        EXPECT_NE(".tmp", entry.path().extension() == ".tmp" && entry.path().filename() != "BridgeStatus.tmp" &&
                                  entry.path().filename() != "finished.tmp"
                              ? std::string(".tmp")
                              : std::string())
            << entry.path();
    }
    sqlite::Database cache;
    cache.Open(sqlite::DatabaseKey(), (folder + "/Attendance/Attendance.db").c_str());
    sqlite::Query check(cache);
    check.Prepare("PRAGMA integrity_check");
    ASSERT_TRUE(check.Step());
    EXPECT_EQ("ok", std::string(check.StringColumn(0)));
}

TEST(RunKilled, IsCompletedByTheNextRunAtEveryPoint)
{
    auto sample = MakeEngine({TestDriver::kSqlite, SampleLayout::kNew});
    if (!sample) {
        return;
    }
    SampleRun reference(*sample);
    const ProgramResult whole = reference.Run();
    ASSERT_EQ(0, whole.exitCode) << whole.err;
    const std::set<std::string> expected = UpdateLines(reference.Folder());
    ASSERT_FALSE(expected.empty());
    const std::vector<std::string> lines = Lines(whole.out);
    const std::size_t total = lines.size();
    std::size_t cached = 0;
    while (cached < total && lines[cached].find("Reading Cached Daily Attendance") == std::string::npos) {
        ++cached;
    }
    ASSERT_LT(cached, total);

    // Kill points spread over the run, then close together over the export
    // of the changed attendance, the update file's rename and the marks.
    std::vector<std::size_t> points;
    for (std::size_t i = 1; i <= 6; ++i) {
        points.push_back(cached * i / 7);
    }
    for (std::size_t point = cached; point < total; point += 2) {
        points.push_back(point);
    }
    for (const std::size_t point : points) {
        SCOPED_TRACE("killed after line " + std::to_string(point) + " of " + std::to_string(total));
        SampleRun run(*sample);
        std::size_t seen = 0;
        const ProgramResult killed = run.RunWatched([&](const std::string&) { return ++seen == point; });
        EXPECT_EQ(-1, killed.exitCode);
        const ProgramResult again = run.Run();
        EXPECT_EQ(0, again.exitCode) << again.out;
        const std::set<std::string> sent = UpdateLines(run.Folder());
        for (const std::string& line : expected) {
            EXPECT_EQ(1u, sent.count(line)) << "never sent: " << line;
        }
        ExpectCleanFolder(run.Folder());
    }
}

// The data source goes away while the run reads attendance: the run fails
// naming the lost connection, and once it is back the next run sends what
// the failed one did not.
TEST(RunLosingItsDataSource, FailsAndTheNextRunSendsEverything)
{
    auto sample = MakeEngine({TestDriver::kPostgres, SampleLayout::kNew});
    if (!sample) {
        return;
    }
    SampleRun reference(*sample);
    ASSERT_EQ(0, reference.Run().exitCode);
    const std::set<std::string> expected = UpdateLines(reference.Folder());

    // The run's own sessions are ended and new ones refused, as when the
    // server goes away: the retry's reconnect fails too.
    const std::string database = sample->db.DatabaseName();
    SampleRun run(*sample);
    bool cut = false;
    const ProgramResult failed = run.RunWatched([&](const std::string& line) {
        if (!cut && line.find("Reading Student Daily Attendance (") != std::string::npos) {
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
