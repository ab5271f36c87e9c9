// A data source that ends the run's session while the server stays up: the
// query that was cut off runs again on a new connection, and a table that
// still cannot be read fails the run. Each run either succeeds with exactly
// the files a clean run writes, or fails; a later run sends every
// attendance change.
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/support/RunFolder.h"
#include "engine/support/SampleRun.h"
#include "engine/support/SweptPoints.h"
#include "support/TestSupport.h"

namespace {

const SampleCase kPostgresNew{TestDriver::kPostgres, SampleLayout::kNew};

// What a clean first run of the sample writes into a fresh folder.
struct CleanRun {
    std::map<std::string, std::string> files;
    std::set<std::string> updateLines;
    // The lines of output before the run stops reading the data source.
    std::size_t readingLines;
};

std::size_t ReadingLines(const std::string& out)
{
    const std::vector<std::string> lines = Lines(out);
    std::size_t reading = 0;
    while (reading < lines.size() && lines[reading].find("Reading Cached Daily Attendance") == std::string::npos) {
        ++reading;
    }
    return reading;
}

// Made once per test program; null when there is no PostgreSQL.
const CleanRun* Clean()
{
    static std::unique_ptr<CleanRun> clean;
    if (!clean) {
        auto sample = MakeEngine(kPostgresNew);
        if (!sample) {
            return nullptr;
        }
        SampleRun run(*sample);
        const ProgramResult result = run.Run();
        EXPECT_EQ(0, result.exitCode) << result.out;
        clean = std::make_unique<CleanRun>(
            CleanRun{run.Files(), UpdateLines(run.Folder()), ReadingLines(result.out)});
    }
    return clean.get();
}

// Puts a view in the table's place whose rows end the session reading them
// while the sequence is within the limit: the first read ends its own
// session (as a server dropping its client does), and with a high limit
// every read does. A sequence keeps its count when the session that moved
// it ends; a table would roll it back.
void PlantSessionEnder(const SampleDatabase& db, const std::string& table, int limit)
{
    db.Run("CREATE SEQUENCE session_ends;"
           "CREATE TABLE session_end_limit (ends integer);"
           "INSERT INTO session_end_limit VALUES (" + std::to_string(limit) + ");"
           "CREATE FUNCTION end_session_within_limit() RETURNS boolean LANGUAGE plpgsql VOLATILE AS '"
           "BEGIN IF nextval(''session_ends'') <= (SELECT ends FROM session_end_limit) THEN "
           "PERFORM pg_terminate_backend(pg_backend_pid()); END IF; RETURN true; END';"
           "ALTER TABLE " + table + " RENAME TO " + table + "_ROWS;"
           "CREATE VIEW " + table + " AS SELECT * FROM " + table + "_ROWS WHERE end_session_within_limit();");
}

// Each test has the clean run to compare with and a database of its own.
template <class Param>
class OnSample : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override
    {
        clean = Clean();
        if (clean != nullptr) {
            sample = MakeEngine(kPostgresNew);
        }
    }
    bool Ready() const { return clean != nullptr && sample != nullptr; }

    const CleanRun* clean = nullptr;
    std::unique_ptr<EngineOnSample> sample;
};

void StopSessionEnder(const SampleDatabase& db)
{
    db.Run("UPDATE session_end_limit SET ends = 0");
}

// The files of a run, without its update files.
std::map<std::string, std::string> ImportFiles(std::map<std::string, std::string> files)
{
    for (auto it = files.begin(); it != files.end();) {
        it = it->first.rfind("Update-", 0) == 0 ? files.erase(it) : std::next(it);
    }
    return files;
}

// The driver's words for a session its server ended.
const char kSessionEnded[] = "[57P01] FATAL: terminating connection due to administrator command";

// The logs the runs wrote into the folder.
std::string RunLog(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::string log;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".log") {
            log += ReadFileBytes(entry.path().string());
        }
    }
    return log;
}

// One table read by a step of the run, in the place of the view.
struct EndedSession {
    const char* name;
    const char* table;
    const char* title;     // the table as the run names it; null: not a table of the run
    const char* dataFile;  // its data file, "" for a lookup or the cache
};

void PrintTo(const EndedSession& c, std::ostream* os) { *os << c.name; }

const EndedSession kEndedSessions[] = {
    // Read first by the school's validation, which fails when it stays lost.
    {"SchoolValidation", "SCH_BASE", nullptr, ""},
    {"StudentInclusion", "STU_BASE", "Student Inclusion", ""},
    {"LookupTheExportsFormatWith", "ETHNIC", "Ethnic LUT", ""},
    {"GuardedExport", "COURSE", "Course", "Courses.tef"},
    {"AttendanceWindow", "STU_CLASS_ATTENDANCE", "Student Period Attendance", ""},
};

// The run's failure when every read of the table ends its session.
std::string FailureReason(const EndedSession& c)
{
    if (c.title == nullptr) {
        return "Failed to validate the School Number.";
    }
    return std::string("The connection to the data source was lost while reading ") + c.title + ": " + kSessionEnded;
}

class SessionEndedOnce : public OnSample<EndedSession> {};

// The session ends as the query starts, before a row is read: the query
// runs again on a new connection and the run goes on as if nothing was lost.
TEST_P(SessionEndedOnce, IsReadAgainAndTheRunWritesWhatACleanRunWrites)
{
    if (!Ready()) {
        return;
    }
    PlantSessionEnder(sample->db, GetParam().table, 1);
    SampleRun run(*sample);
    const ProgramResult result = run.Run();
    ASSERT_EQ(0, result.exitCode) << result.out;
    EXPECT_NE(std::string::npos, RunLog(run.Folder()).find(kSessionEnded)) << "no session ended";
    const std::map<std::string, std::string> files = run.Files();
    for (const auto& [name, content] : clean->files) {
        EXPECT_EQ(content, files.count(name) != 0 ? files.at(name) : "<missing>") << name;
    }
    EXPECT_EQ(clean->files.size(), files.size());
}

class SessionEndedOnEveryRead : public OnSample<EndedSession> {};

TEST_P(SessionEndedOnEveryRead, FailsTheRunAndTheNextRunSendsEverything)
{
    const EndedSession& c = GetParam();
    if (!Ready()) {
        return;
    }
    PlantSessionEnder(sample->db, c.table, 1000000);
    SampleRun run(*sample);
    const ProgramResult failed = run.Run();
    EXPECT_EQ(1, failed.exitCode) << failed.out;
    const std::string status = ReadFileBytes(run.Folder() + "/BridgeStatus.tmp");
    EXPECT_NE(std::string::npos, status.find("\tFailed\tFailed on extraction. " + FailureReason(c))) << status;
    EXPECT_NE(std::string::npos, RunLog(run.Folder()).find(kSessionEnded)) << "no session ended";
    // Nothing of the table, and nothing that depends on it, was written.
    EXPECT_TRUE(UpdateFileNames(run.Folder()).empty());
    const std::map<std::string, std::string> left = ImportFiles(run.Files());
    if (*c.dataFile != '\0') {
        EXPECT_EQ(0u, left.count(c.dataFile));
    }
    for (const auto& [name, content] : left) {
        if (name != "BridgeStatus.tmp" && name != "finished.tmp") {
            EXPECT_EQ(clean->files.count(name) != 0 ? clean->files.at(name) : "<not written>", content) << name;
        }
    }

    StopSessionEnder(sample->db);
    const ProgramResult again = run.Run();
    ASSERT_EQ(0, again.exitCode) << again.out;
    EXPECT_EQ(ImportFiles(clean->files), ImportFiles(run.Files()));
    const std::set<std::string> sent = UpdateLines(run.Folder());
    for (const std::string& line : clean->updateLines) {
        EXPECT_EQ(1u, sent.count(line)) << "never sent: " << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, SessionEndedOnce, ::testing::ValuesIn(kEndedSessions),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Tables, SessionEndedOnEveryRead, ::testing::ValuesIn(kEndedSessions),
                         [](const auto& info) { return std::string(info.param.name); });

// The n-th new daily attendance record: a student of the school on a day
// of its calendar that the sample has no record for, changed today.
std::string NewAttendance(int n)
{
    const int schoolRecords[] = {3001, 3002, 3003, 3009};
    const int days[] = {11001, 11002, 11003, 11004, 11005, 11006};
    // The sample's own records of these students and days.
    const std::set<std::pair<int, int>> taken = {{3001, 11002}, {3002, 11003}, {3003, 11005}, {3009, 11006}};
    int left = n;
    for (const int day : days) {
        for (const int record : schoolRecords) {
            if (taken.count({record, day}) != 0 || left-- != 0) {
                continue;
            }
            return "INSERT INTO STU_ATTENDANCE VALUES (" + std::to_string(9500 + n) + ", " + std::to_string(record) +
                   ", " + std::to_string(day) + ", " + std::to_string(18001 + n % 6) + ", '2026-03-16')";
        }
    }
    throw std::logic_error("no new attendance record left");
}

constexpr int kRunsPerPart = 8;

// Sessions of the run ended by another connection at a random line of its
// output while it reads the data source, one new attendance record before
// every run. The loop is split into parts, each on its own database, so
// that shards share it.
class SessionsEndedAtRandom : public OnSample<unsigned> {};

TEST_P(SessionsEndedAtRandom, EveryRunWritesWhatACleanRunWritesOrFails)
{
    if (!Ready()) {
        return;
    }
    const std::string database = sample->db.DatabaseName();
    std::mt19937 random(GetParam());
    std::uniform_int_distribution<std::size_t> moment(1, clean->readingLines);
    int succeeded = 0;
    int failed = 0;
    int ended = 0;
    SampleRun run(*sample);
    for (int i = 0; i < kRunsPerPart; ++i) {
        sample->db.Run(NewAttendance(i));
        const std::size_t point = moment(random);
        SCOPED_TRACE("sessions ended after line " + std::to_string(point) + " of run " + std::to_string(i + 1));
        std::size_t seen = 0;
        const ProgramResult result = run.RunWatched([&](const std::string&) {
            if (++seen == point) {
                ended += sample->db.EndSessions(database);
            }
            return false;
        });
        if (result.exitCode == 0) {
            ++succeeded;
            EXPECT_EQ(ImportFiles(clean->files), ImportFiles(run.Files()));
        } else {
            ++failed;
            EXPECT_EQ(1, result.exitCode) << result.out;
            const std::string status = ReadFileBytes(run.Folder() + "/BridgeStatus.tmp");
            EXPECT_NE(std::string::npos, status.find("\tFailed\t")) << status;
        }
    }
    EXPECT_GT(ended, 0) << "no session was ended";
    const std::set<std::string> sentInLoop = UpdateLines(run.Folder());

    // A clean run afterwards, then every record made in the loop must have
    // reached an update file, as a fresh folder's first run has them all.
    const ProgramResult after = run.Run();
    ASSERT_EQ(0, after.exitCode) << after.out;
    SampleRun fresh(*sample);
    ASSERT_EQ(0, fresh.Run().exitCode);
    const std::set<std::string> sent = UpdateLines(run.Folder());
    int made = 0;
    int publishedInLoop = 0;
    int published = 0;
    for (const std::string& line : UpdateLines(fresh.Folder())) {
        EXPECT_EQ(1u, sent.count(line)) << "never sent: " << line;
        if (clean->updateLines.count(line) == 0) {
            ++made;
            publishedInLoop += static_cast<int>(sentInLoop.count(line));
            published += static_cast<int>(sent.count(line));
        }
    }
    EXPECT_EQ(kRunsPerPart, made);
    std::cout << "[ figures  ] runs " << kRunsPerPart << ", succeeded " << succeeded << ", failed " << failed
              << ", sessions ended " << ended << ", changes made " << made << ", published by the loop's runs "
              << publishedInLoop << ", published after one clean run " << published << std::endl;
}

// Two seeds; the full sweep takes four.
std::vector<unsigned> Seeds()
{
    return FullSweep() ? std::vector<unsigned>{1u, 2u, 3u, 4u} : std::vector<unsigned>{1u, 2u};
}

INSTANTIATE_TEST_SUITE_P(Parts, SessionsEndedAtRandom, ::testing::ValuesIn(Seeds()),
                         [](const auto& info) { return "Seed" + std::to_string(info.param); });

}  // namespace
