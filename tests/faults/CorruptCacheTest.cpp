// A damaged attendance cache: the run fails naming the file and saying how
// to start the cache afresh, touches none of its bytes and sends nothing;
// once the file is moved away, the next run starts over and the host holds
// what a first run sends.
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/support/RunFolder.h"
#include "engine/support/SampleRun.h"
#include "faults/FaultRun.h"
#include "support/TestSupport.h"
#include "utility/Sqlite.h"

namespace fs = std::filesystem;

namespace {

struct CorruptCacheCase {
    const char* name;
    // Damages the cache file of a finished run.
    std::function<void(const std::string& cache)> damage;
    const char* reason;  // what the message says is wrong
};

void PrintTo(const CorruptCacheCase& c, std::ostream* os) { *os << c.name; }

// The runs read attendance only: the cache is all they need.
const std::vector<std::string> kAttendance = {"--att"};

class CorruptCache : public ::testing::TestWithParam<CorruptCacheCase> {
protected:
    // One sample and one finished run for every case; each case works on a
    // copy of that run's folder (the same data source, so no reset).
    static void SetUpTestSuite()
    {
        sample_ = std::make_unique<EngineOnSample>(SampleCase{TestDriver::kSqlite, SampleLayout::kNew});
        finished_ = std::make_unique<SampleRun>(*sample_);
        finishedExit_ = finished_->Run(kSampleToday, kAttendance).exitCode;
    }
    static void TearDownTestSuite()
    {
        finished_.reset();
        sample_.reset();
    }

    static std::unique_ptr<EngineOnSample> sample_;
    static std::unique_ptr<SampleRun> finished_;
    static int finishedExit_;
};

std::unique_ptr<EngineOnSample> CorruptCache::sample_;
std::unique_ptr<SampleRun> CorruptCache::finished_;
int CorruptCache::finishedExit_ = -1;

TEST_P(CorruptCache, FailsNamingTheFileAndLeavesItAsItWas)
{
    const CorruptCacheCase& c = GetParam();
    ASSERT_EQ(0, finishedExit_);
    SampleRun run(*sample_);
    fs::copy(finished_->Folder(), run.Folder(), fs::copy_options::recursive);
    const std::string cache = run.Folder() + "/Attendance/Attendance.db";
    c.damage(cache);
    const std::string damaged = ReadFileBytes(cache);
    const auto updates = UpdateFileNames(run.Folder());

    const ProgramResult failed = run.Run("2026-03-17", kAttendance);
    ExpectCleanExit(failed, 1);
    const std::string status = StatusOf(run.Folder());
    EXPECT_NE(std::string::npos, status.find("\tFailed\tFailed on extraction. The attendance cache " + cache +
                                             " cannot be used: " + c.reason +
                                             ". Move the file away or delete it, and the next run starts the "
                                             "cache afresh."))
        << status;
    EXPECT_TRUE(damaged == ReadFileBytes(cache)) << "the cache changed";
    EXPECT_FALSE(fs::exists(cache + "-journal"));
    EXPECT_EQ(updates, UpdateFileNames(run.Folder()));

    // Done as the message says, the next run starts over: the host, left
    // with its one update file, holds what a first run sends.
    fs::rename(cache, cache + ".damaged");
    ExpectCleanExit(run.Run("2026-03-17", kAttendance), 0);
    EXPECT_EQ(1u, UpdateFileNames(run.Folder()).size()) << "earlier update files beside a cache started afresh";
    SampleRun fresh(*sample_);
    ExpectCleanExit(fresh.Run("2026-03-17", kAttendance), 0);
    EXPECT_EQ(HostAttendance(fresh.Folder()), HostAttendance(run.Folder()));
}

void Sql(const std::string& cache, const char* sql)
{
    sqlite::Database database;
    database.Open(sqlite::DatabaseKey(), cache.c_str());
    database.Execute(sql);
}

const CorruptCacheCase kCorruptCacheCases[] = {
    {"NotADatabase", [](const std::string& cache) { WriteFileBytes(cache, "DAILY_ATT\tPERIOD_ATT\r\n1\t2\r\n"); },
     "file is not a database"},
    {"TruncatedDatabase",
     [](const std::string& cache) {
         const std::string whole = ReadFileBytes(cache);
         WriteFileBytes(cache, whole.substr(0, whole.size() / 2));
     },
     "database disk image is malformed"},
    {"TableWithOtherColumns",
     [](const std::string& cache) { Sql(cache, "ALTER TABLE DAILY_ATT RENAME COLUMN newcode TO code"); },
     "the table DAILY_ATT has no column newcode"},
    {"TableOfAnotherProgram",
     [](const std::string& cache) { Sql(cache, "DROP TABLE DAILY_ATT; CREATE TABLE DAILY_ATT (id, note)"); },
     "the table DAILY_ATT has no column stdkey"},
    // A tool that copied the table left its key behind: every store would
    // fail, and the rows blanked would go out as removed.
    {"TableWithoutItsKey",
     [](const std::string& cache) {
         Sql(cache, "CREATE TABLE COPY AS SELECT * FROM PERIOD_ATT; DROP TABLE PERIOD_ATT; "
                    "ALTER TABLE COPY RENAME TO PERIOD_ATT");
     },
     "the table PERIOD_ATT has no unique key of stdkey, attdate, perkey, header"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CorruptCache, ::testing::ValuesIn(kCorruptCacheCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
