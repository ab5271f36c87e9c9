/*
 * Tests one table's life on a ScriptedDataAccess, a job whose query attempts follow a script and
 * which records its calls and log lines. StartTable sets the table, the script goes into attempts,
 * and OpenTable then works through it. The tests compare the result or exception, the sequence of
 * Run and Reconnect calls and the log. The last test ends a table and checks the order of the
 * clean-up.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScriptedDataAccess.h"
#include "dataaccess/DataAccessBase.h"

namespace {

// The scripted failures share one driver text, so the code alone separates a lost connection
// (1629) from a time-out (12170).
const ScriptedAttempt kOpen{ScriptedAttempt::kCode, 0};
const ScriptedAttempt kConnectionLost{ScriptedAttempt::kCode, 1629};
const ScriptedAttempt kTimedOut{ScriptedAttempt::kCode, 12170};

const char kOpening[] = "Opening Students table/query.";
const char kSkipping[] = "Open table Students failed, skipping.";
const char kLost[] = "The connection to the data source was lost while reading Students: [08S01] link down";
const char kTimeOut[] = "The data source did not answer in time while reading Students: [08S01] link down";

// What OpenTable makes of its attempts: an open query, a table it was told
// not to run, or a table that could not be read because every attempt lost
// the connection or timed out, which is thrown, never answered as a table
// to skip.
enum class Outcome { kOpened, kNotRun, kLost, kTimedOut };

// attempts lists the outcomes in the order the query runs use them; calls is the exact trace
// expected, so a run or reconnect too many fails as well.
struct CycleCase {
    const char* name;
    int retryCount;  // -1: the job's own setting
    bool run;
    std::vector<ScriptedAttempt> attempts;
    Outcome outcome;
    std::vector<std::string> calls;
};

void PrintTo(const CycleCase& c, std::ostream* os) { *os << c.name; }

class OpenTableAttempts : public ::testing::TestWithParam<CycleCase> {};

TEST_P(OpenTableAttempts, ReconnectBeforeEveryFurtherAttempt)
{
    const CycleCase& c = GetParam();
    ScriptedDataAccess job;
    job.StartTable("Students", "Students.tef");
    // Drops whatever StartTable logged, since logs.front() below has to be OpenTable's own opening
    // line.
    job.logs.clear();
    if (c.retryCount >= 0) {
        job.RetryCount = c.retryCount;
    }
    job.attempts = c.attempts;

    switch (c.outcome) {
    case Outcome::kOpened:
        EXPECT_TRUE(job.OpenTable(c.run));
        break;
    case Outcome::kNotRun:
        EXPECT_FALSE(job.OpenTable(c.run));
        break;
    case Outcome::kLost:
    case Outcome::kTimedOut:
        try {
            job.OpenTable(c.run);
            // Records the failure and goes on, where FAIL would return, so the calls and the log
            // are still compared.
            ADD_FAILURE() << "the table passed for read";
        } catch (const XConnectionLost& e) {
            EXPECT_EQ(c.outcome == Outcome::kLost ? kLost : kTimeOut, std::string(e.what()));
            EXPECT_EQ(XConnectionLost::kCode, e.Code());
        }
        break;
    }
    EXPECT_EQ(c.calls, job.calls);
    ASSERT_FALSE(job.logs.empty());
    EXPECT_EQ(8, job.logs.front().level);
    EXPECT_EQ(kOpening, job.logs.front().message);
    EXPECT_EQ("DataAccessBase::OpenTable", job.logs.front().method);
    // The last log line tells the outcomes apart: a success message, a level 7 skip, or a level 2
    // error with the exception's text. A lost table must not carry the skip message, or a failed
    // read would look like a table left out on purpose.
    switch (c.outcome) {
    case Outcome::kOpened:
        EXPECT_TRUE(job.HasLog(8, "Ran query"));
        EXPECT_EQ("Opened Students table/query.", job.logs.back().message);
        EXPECT_FALSE(job.HasLog(7, kSkipping));
        break;
    case Outcome::kNotRun:
        EXPECT_EQ(7, job.logs.back().level);
        EXPECT_EQ(kSkipping, job.logs.back().message);
        break;
    case Outcome::kLost:
    case Outcome::kTimedOut:
        EXPECT_FALSE(job.HasLog(7, kSkipping));
        EXPECT_EQ(2, job.logs.back().level);
        EXPECT_EQ(c.outcome == Outcome::kLost ? kLost : kTimeOut, job.logs.back().message);
        EXPECT_FALSE(job.HasLog(8, "Ran query"));
        break;
    }
}

// RetryCount is the total of attempts, not of extra ones: 1 gives one Run, 2 gives Run, Reconnect,
// Run, and 0 still runs once. No reconnect follows the last attempt. When attempts fail
// differently the last one decides: a time-out and then a loss ends as kLost.
const CycleCase kCycleCases[] = {
    {"OpensAtFirstAttempt", 1, true, {kOpen}, Outcome::kOpened, {"Run"}},
    {"ConnectionLossWithOneAttemptIsThrown", 1, true, {kConnectionLost}, Outcome::kLost, {"Run"}},
    {"TimeOutWithOneAttemptIsThrownAsATimeOut", 1, true, {kTimedOut}, Outcome::kTimedOut, {"Run"}},
    {"LossOnFirstTryOpensOnSecond", 2, true, {kConnectionLost, kOpen}, Outcome::kOpened,
     {"Run", "Reconnect", "Run"}},
    {"EveryAttemptLostReconnectsOnlyBetweenThem", 2, true, {kTimedOut, kConnectionLost}, Outcome::kLost,
     {"Run", "Reconnect", "Run"}},
    {"ByDefaultALostQueryRunsOnceMore", -1, true, {kConnectionLost, kOpen}, Outcome::kOpened,
     {"Run", "Reconnect", "Run"}},
    {"NotRunIsSkippedWithoutQuery", 1, false, {}, Outcome::kNotRun, {}},
    {"NoAttemptsStillRunsTheQueryOnce", 0, true, {kOpen}, Outcome::kOpened, {"Run"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, OpenTableAttempts, ::testing::ValuesIn(kCycleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Any exception while running, reconnecting or counting is logged with the
// query and thrown as one naming the query: a query the source refused as
// the one failure a guard skips, anything else as a plain XException; a
// reconnect that fails as the lost connection naming the table.
struct FailureCase {
    const char* name;
    ScriptedAttempt attempt;
    bool reconnectThrows;
    const char* message;
    int code;
    // Differs from message where the reconnect fails: the exception names the table, while the log
    // line wraps that text and adds the query.
    const char* logged;
    bool refused;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class OpenTableFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(OpenTableFailure, IsLoggedAndThrownWithTheQuery)
{
    const FailureCase& c = GetParam();
    ScriptedDataAccess job;
    job.StartTable("Students", "Students.tef");
    job.attempts = {c.attempt};
    // RetryCount keeps the job's own setting, which allows a second attempt; with one attempt
    // Reconnect would not be reached and could not throw.
    job.reconnectThrows = c.reconnectThrows;
    try {
        job.OpenTable(true);
        FAIL() << "no exception";
    } catch (const XException& e) {
        EXPECT_EQ(c.message, std::string(e.what()));
        EXPECT_EQ(c.code, e.Code());
        // Compares the dynamic type, because the text and code of a refused query look like those
        // of other query errors.
        EXPECT_EQ(c.refused, dynamic_cast<const XSourceRefused*>(&e) != nullptr);
    }
    EXPECT_TRUE(job.HasLog(2, c.logged));
    EXPECT_FALSE(job.HasLog(7, kSkipping));
}

// The driver's reason for the loss comes first; the reconnect's follows.
const char kReconnectFailed[] =
    "The connection to the data source was lost while reading Students: [08S01] link down, and could not be made "
    "again: Failed to connect to data source with connection string: DSN=x;PWD=******";

// The bad_alloc row shows that an exception from outside the XException family is turned into one
// as well.
const FailureCase kFailureCases[] = {
    {"QueryRefused", {ScriptedAttempt::kThrowRefusal, 0}, false,
     "Failed with error [While executing query: no such column] while parsing query: SELECT A FROM T", 0,
     "Failed with error [While executing query: no such column] while parsing query: SELECT A FROM T", true},
    {"QueryError", {ScriptedAttempt::kThrowXException, 0}, false,
     "Failed with error [Failed to create query object for: SELECT A FROM T] while parsing query: SELECT A FROM T", 0,
     "Failed with error [Failed to create query object for: SELECT A FROM T] while parsing query: SELECT A FROM T",
     false},
    {"FailedAllocation", {ScriptedAttempt::kThrowOther, 0}, false,
     "Failed with error [std::bad_alloc] while parsing query: SELECT A FROM T", 0,
     "Failed with error [std::bad_alloc] while parsing query: SELECT A FROM T", false},
    {"ReconnectFails", kConnectionLost, true, kReconnectFailed, XConnectionLost::kCode,
     "Failed with error [The connection to the data source was lost while reading Students: [08S01] link down, and "
     "could not be made again: Failed to connect to data source with connection string: DSN=x;PWD=******] while "
     "parsing query: SELECT A FROM T",
     false},
};

INSTANTIATE_TEST_SUITE_P(Cases, OpenTableFailure, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TableCycle, EndTableClosesDeletesBindingsClearsAndLogsInThisOrder)
{
    ScriptedDataAccess job;
    ScriptedTable table("STU_BASE");
    job.StartTable("Students", "Students.tef");
    // Gives EndTable a binding to delete; without one the zero checked below would hold by itself.
    job.AddExportField(&table, "NAME", DataAccessBase::Required::Yes,
                       static_cast<ValueFormatter>(&DataAccessBase::FormatText), "Name", nullptr, nullptr, nullptr,
                       nullptr, 0);
    // Declaring the field recorded an AddField call, which is no part of what EndTable does.
    job.calls.clear();
    job.logs.clear();

    job.EndTable();

    EXPECT_EQ((std::vector<std::string>{"CloseQuery", "ClearQuery", "ClearExportFields"}), job.calls);
    // The number of bindings at the moment ClearQuery ran, which the call list cannot show: they
    // must be gone before the query is cleared, since a binding holds a pointer to a
    // DataAccessField.
    EXPECT_EQ(0, job.columnsAtClearQuery);
    ASSERT_EQ(1u, job.logs.size());
    EXPECT_EQ(8, job.logs[0].level);
    EXPECT_EQ("Finished Students table/query.", job.logs[0].message);
}

}  // namespace
