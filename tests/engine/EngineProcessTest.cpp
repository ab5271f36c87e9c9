// The host's questions answered from the sample database by the real
// executable: the connection and school tests and the school pick list,
// through both drivers.
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/support/EngineOnSample.h"
#include "support/Process.h"
#include "support/TestSupport.h"

namespace {

// Runs the executable once for each pairing of a driver and a table row, with connection options
// taken from a freshly made sample database. The captured standard output is then read in two
// ways: ProtocolLines keeps what is not a log line, to be compared whole and in order, and
// LogMessages pulls out one method's messages, from which the connection attempts are picked. A
// row therefore fixes the answer, the exit code and the route by which the connection was found.
// Rows marked unreachable still need the sample, for its user and password.
constexpr TestDriver kDrivers[] = {TestDriver::kSqlite, TestDriver::kPostgres};

// The message field of a console log line ("log", level, time, method,
// message), for the lines of the given method.
std::vector<std::string> LogMessages(const std::string& out, const std::string& method)
{
    std::vector<std::string> messages;
    for (const std::string& line : Lines(out)) {
        std::vector<std::string> fields;
        std::string::size_type start = 0;
        for (;;) {
            const auto tab = line.find('\t', start);
            // For the last field tab is npos; the count is then larger than what is left, and
            // substr stops at the end of the line.
            fields.push_back(line.substr(start, tab - start));
            // Must leave before start moves on: npos + 1 wraps to 0 and the line would be split
            // again without end.
            if (tab == std::string::npos) {
                break;
            }
            start = tab + 1;
        }
        // The size is tested first so that fields[3] exists. A message with a tab of its own would
        // make a sixth field and be passed over.
        if (fields.size() == 5 && fields[0] == "log" && fields[3] == method) {
            messages.push_back(fields[4]);
        }
    }
    return messages;
}

std::vector<std::string> ProtocolLines(const std::string& out)
{
    std::vector<std::string> lines;
    for (const std::string& line : Lines(out)) {
        if (line.rfind("log\t", 0) != 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

struct HostCase {
    const char* name;
    // The first entry is the command, which the test puts ahead of the connection options, so the
    // list may not be empty.
    std::vector<std::string> args;  // after the connection options
    bool reachable;                 // false: a data source that is not there
    int exitCode;
    std::vector<std::string> protocol;
    std::vector<std::string> attempts;  // the "Trying" lines, in order
};

void PrintTo(const HostCase& c, std::ostream* os) { *os << c.name; }

const std::vector<std::string> kFirstAttempt = {"Trying Oracle (ODBC), Table: SCH_BASE with prefix."};
// Four providers with the prefix, then the same four without it. The repeated MSDAORA line is one
// entry per attempt, so neither copy can be dropped.
const std::vector<std::string> kEveryAttempt = {
    "Trying Oracle (ODBC), Table: SCH_BASE with prefix.",
    "Trying Oracle (OLE), Table: SCH_BASE with prefix.",
    "Trying Oracle Microsoft OLE (MSDAORA), Table: SCH_BASE with prefix.",
    "Trying Oracle Microsoft OLE (MSDAORA), Table: SCH_BASE with prefix.",
    "Trying Oracle (ODBC), Table: SCH_BASE without prefix.",
    "Trying Oracle (OLE), Table: SCH_BASE without prefix.",
    "Trying Oracle Microsoft OLE (MSDAORA), Table: SCH_BASE without prefix.",
    "Trying Oracle Microsoft OLE (MSDAORA), Table: SCH_BASE without prefix.",
};
const char kSuccess[] = "inc_progress\tValidate Connection Successful, using Oracle (ODBC) with prefix.";

// The rows copy the attempt lists while they are built, so those must stay defined above this
// table. SchoolList connects twice and expects the success line and the first attempt twice;
// without a data source it expects eight attempts, not sixteen, as no second round follows a
// failed one.
const HostCase kHostCases[] = {
    {"ConnectionTest", {"test", "--group=connection"}, true, 0,
     {"start_progress\t0", "inc_progress\tBegin test...", kSuccess, "test\tconnection\tsuccess\tConnection Successful.",
      "end_progress"},
     kFirstAttempt},
    {"SchoolTestWithQuote", {"test", "--group=school", "--school=O'B"}, true, 0,
     {"start_progress\t0", "inc_progress\tBegin test...", kSuccess, "test\tschool\tsuccess\tSchool Validated.",
      "end_progress"},
     kFirstAttempt},
    // <reason>: the driver's, UnreachableDsnReason.
    {"ConnectionTestWithoutDataSource", {"test", "--group=connection"}, false, 1,
     {"start_progress\t0", "inc_progress\tBegin test...", "test\tconnection\tfail\tConnection Failed. <reason>",
      "end_progress"},
     kEveryAttempt},
    {"SchoolList", {"params", "--group=school", "--paramkey=school"}, true, 0,
     {"start_progress\t0", kSuccess, kSuccess, "school_list\tschool\t042\tHarbour View Primary (042)",
      "school_list\tschool\t107\tLindenfield High (107)", "school_list\tschool\tO'B\tO'Brien Academy (O'B)",
      "end_progress"},
     {kFirstAttempt[0], kFirstAttempt[0]}},
    {"SchoolListWithoutDataSource", {"params", "--group=school", "--paramkey=school"}, false, 1,
     {"start_progress\t0",
      "warning\tLoading Schools Failed\tLoading Schools failed.  Consult the logs to discover what the problem is.",
      "end_progress"},
     kEveryAttempt},
};

class HostQuestions : public ::testing::TestWithParam<std::tuple<TestDriver, HostCase>> {};

TEST_P(HostQuestions, AreAnsweredFromTheDatabase)
{
    const auto& [driver, c] = GetParam();
    auto sample = MakeEngine({driver, SampleLayout::kNew});
    if (!sample) {
        return;
    }
    const std::string dsn = c.reachable ? sample->db.Dsn() : UnreachableDsn(driver);
    // The host requires a user and a password; SQLite ignores them.
    const std::string user = sample->db.User().empty() ? "sample" : sample->db.User();
    const std::string password = sample->db.Password().empty() ? "unused" : sample->db.Password();
    std::vector<std::string> argv = {KORVADEL_EXECUTABLE, c.args[0], "--dsn=" + dsn, "--user=" + user,
                                     "--pwdencode=" + EncodePassword(password)};
    argv.insert(argv.end(), c.args.begin() + 1, c.args.end());
    ScopedTempDir dir;
    const ProgramResult result = RunProgram(argv, dir.Path());
    EXPECT_EQ(c.exitCode, result.exitCode) << result.err;
    std::vector<std::string> protocol = c.protocol;
    // The reason differs by driver, so it is filled into a copy of the row's lines here.
    for (std::string& line : protocol) {
        ReplaceAll(line, "<reason>", UnreachableDsnReason(driver));
    }
    EXPECT_EQ(protocol, ProtocolLines(result.out)) << result.out;
    std::vector<std::string> attempts;
    for (const std::string& message : LogMessages(result.out, "ExpEngine::ValidateDBConnection")) {
        // The same method also logs its failures, which are not attempts.
        if (message.rfind("Trying ", 0) == 0) {
            attempts.push_back(message);
        }
    }
    EXPECT_EQ(c.attempts, attempts);
    EXPECT_EQ(std::string::npos, result.out.find(password));
}

// GoogleTest needs unique test names, and Combine gives each row to both drivers, so the driver's
// name is added to the row's.
std::string HostCaseName(const ::testing::TestParamInfo<std::tuple<TestDriver, HostCase>>& info)
{
    return std::string(std::get<1>(info.param).name) + "On" + TestDriverName(std::get<0>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Sample, HostQuestions,
                         ::testing::Combine(::testing::ValuesIn(kDrivers), ::testing::ValuesIn(kHostCases)),
                         HostCaseName);

}  // namespace
