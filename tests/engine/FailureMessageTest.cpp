// What the user is told when a command fails, from the real executable: the
// exact line of the host protocol (the "test" answer, an "error" line, the
// console's log line at the default level), the status file and the log
// file. The system's own text stays and the reason follows it; a password
// shows only as the mask and never itself.
//
// A server that accepts the connection and never answers fails after the
// login time-out (15 s, twice) with the driver's "timeout expired" through
// the very path of the closed port below; it is not run here, for its time.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/support/EngineOnSample.h"
#include "support/Process.h"
#include "support/TestSupport.h"

namespace {

enum class Source {
    kSample,       // the sample database, reachable
    kNoSuchName,   // a data source name nobody registered
    kUnreachable,  // UnreachableDsn: a port nobody listens on, or a missing SQLite file
    kNoCatalogue,  // the sample without the catalogue view the probes read
};

struct FailureCase {
    const char* name;
    TestDriver driver;
    Source source;
    const char* password;              // sent as --pwdencode; null: the options carry their own
                                       // ("<pwdencode>" stands for the sample's own)
    std::vector<std::string> options;  // the command first; placeholders as in Fill
    int exitCode;
    std::vector<std::string> shown;    // lines of either stream, exact; log times as hh:mm:ss
    std::string status;                // after the time stamp; empty: no status file
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// The log file's form of a console log line: "Korvadel:hh:mm:ss: <level>
// <method>: <message>".
std::string FileFormOf(const std::string& consoleLine)
{
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    for (int i = 0; i < 4; ++i) {
        const auto tab = consoleLine.find('\t', start);
        fields.push_back(consoleLine.substr(start, tab - start));
        start = tab + 1;
    }
    return "Korvadel:hh:mm:ss: " + fields[1] + " " + fields[3] + ": " + consoleLine.substr(start) + "\r\n";
}

const std::string kFailedConnect =
    "log\tError        \thh:mm:ss\tExpEngine::ValidateDBConnection\tValidate Connection Failed: Failed to connect to "
    "data source with connection string: Data Source=<dsn>;User ID=<user>;Password=********;Persist Security "
    "Info=True; ";
const std::string kTestFailed = "test\tconnection\tfail\tConnection Failed. ";
const std::string kRunFailed = "Failed\tFailed on extraction. Failed to validate the School Number. ";

const std::string kWrongPassword = "[08001] [unixODBC]connection to server at \"<host>\", port <port> failed: FATAL:  "
                                   "password authentication failed for user \"<user>\"";
const std::string kNoSuchName =
    "[IM002] [unixODBC][Driver Manager]Data source name not found and no default driver specified";
// UnreachableDsnReason: a closed port on PostgreSQL ("[08001] ... Connection
// refused  Is the server running ..."), a missing file on SQLite ("[HY000]
// [unixODBC][SQLite]connect failed").
const std::string kUnreachable = "<unreachable>";
const std::string kRefusedPrefix = "The database prefix \"KV; DROP\" was refused: it must start with a letter or '_', "
                                   "hold only letters, digits, '_', '$' and '#', and may end in one '.'.";
// The catalogue could not be read: that is no answer that SCH_BASE is missing.
const std::string kNoSchoolTable =
    "ValidateDBConnection Failed: Connection possibly successful but SCH_BASE Table Doesn't Exist ";
const std::string kNoCatalogueSqlite = "[HY000] [SQLite]no such table: all_tab_columns (1)";
const std::string kNoCataloguePostgres =
    "[42P01] ERROR: relation \"all_tab_columns\" does not exist; Error while executing the query";
const std::string kNoCatalogueLogged =
    "log\tInformational\thh:mm:ss\tExpEngine::ValidateDBConnection\t" + kNoSchoolTable;
const std::string kRefusedPassword =
    "The encoded password (pwdencode) was refused: it must be pairs of letters of the host's alphabet, none of "
    "them standing for a NUL byte.";

// Never shown, neither as it is nor encoded.
const char kSecret[] = "S3cret-pw";

const FailureCase kFailureCases[] = {
    {"WrongPasswordTest", TestDriver::kPostgres, Source::kSample, "wrong-password", {"test", "--group=connection"}, 1,
     {kTestFailed + kWrongPassword, kFailedConnect + kWrongPassword}, ""},
    {"WrongPasswordRun", TestDriver::kPostgres, Source::kSample, "wrong-password",
     {"run", "--path=<folder>", "--school=042"}, 1, {kFailedConnect + kWrongPassword}, kRunFailed + kWrongPassword},
    {"UnknownDataSourceNameTest", TestDriver::kSqlite, Source::kNoSuchName, kSecret, {"test", "--group=connection"}, 1,
     {kTestFailed + kNoSuchName, kFailedConnect + kNoSuchName}, ""},
    {"UnknownDataSourceNameRun", TestDriver::kSqlite, Source::kNoSuchName, kSecret,
     {"run", "--path=<folder>", "--school=042"}, 1, {kFailedConnect + kNoSuchName}, kRunFailed + kNoSuchName},
    {"UnreachableServerTest", TestDriver::kPostgres, Source::kUnreachable, kSecret, {"test", "--group=connection"}, 1,
     {kTestFailed + kUnreachable, kFailedConnect + kUnreachable}, ""},
    {"UnreachableServerRun", TestDriver::kPostgres, Source::kUnreachable, kSecret,
     {"run", "--path=<folder>", "--school=042"}, 1, {kFailedConnect + kUnreachable}, kRunFailed + kUnreachable},
    {"MissingDatabaseFileTest", TestDriver::kSqlite, Source::kUnreachable, kSecret, {"test", "--group=connection"}, 1,
     {kTestFailed + kUnreachable, kFailedConnect + kUnreachable}, ""},
    {"RefusedPrefixTest", TestDriver::kSqlite, Source::kSample, kSecret,
     {"test", "--group=connection", "--prefix=KV; DROP"}, 1,
     {kTestFailed + kRefusedPrefix, "log\tError        \thh:mm:ss\tExpEngine::ValidateConnection\t" + kRefusedPrefix},
     ""},
    {"RefusedPrefixRun", TestDriver::kSqlite, Source::kSample, kSecret,
     {"run", "--path=<folder>", "--school=042", "--prefix=KV; DROP"}, 1,
     {"log\tError        \thh:mm:ss\tExpEngine::ValidateConnection\t" + kRefusedPrefix}, kRunFailed + kRefusedPrefix},
    // The folder and the name are joined as a path, and the system says why.
    {"LogFolderThatIsAFile", TestDriver::kSqlite, Source::kSample, kSecret,
     {"run", "--path=<folder>", "--logpath=<work>plain-file", "--school=042", "--validate=0"}, 0,
     {"error\tLog File Error\tCould not write to: <work>plain-file/Korvadel-042 (Not a directory). Will now write to: "
      "<home>/Documents/Korvadel-042"},
     "Succeeded\tSucceeded"},
    {"CatalogueViewMissingTest", TestDriver::kPostgres, Source::kNoCatalogue, nullptr,
     {"test", "--group=connection", "--pwdencode=<pwdencode>"}, 1, {kTestFailed + kNoSchoolTable + kNoCataloguePostgres, kNoCatalogueLogged + kNoCataloguePostgres}, ""},
    {"CatalogueViewMissingRun", TestDriver::kSqlite, Source::kNoCatalogue, kSecret,
     {"run", "--path=<folder>", "--school=042"}, 1, {kNoCatalogueLogged + kNoCatalogueSqlite},
     kRunFailed + kNoSchoolTable + kNoCatalogueSqlite},
    // No folder can be made where a file stands: the run says so, and
    // writes no status, finished.tmp neither.
    {"OutputFolderThatIsAFile", TestDriver::kSqlite, Source::kSample, kSecret,
     {"run", "--path=<work>plain-file", "--school=042"}, 1,
     {"error\tFolder Error\tThe folder <work>plain-file could not be made (Not a directory); this run did not "
      "start."},
     ""},
    {"PwdEncodeOfOddLength", TestDriver::kSqlite, Source::kSample, nullptr,
     {"run", "--path=<folder>", "--school=042", "--pwdencode=HDGFG"}, 1, {"error\tpwdencode\t" + kRefusedPassword},
     "Failed\t" + kRefusedPassword},
    {"PwdEncodeOutsideTheAlphabet", TestDriver::kSqlite, Source::kSample, nullptr,
     {"test", "--group=connection", "--pwdencode=hdgfgq"}, 1, {"error\tpwdencode\t" + kRefusedPassword}, ""},
    // Decoded, the password would end at the NUL byte of "AA".
    {"PwdEncodeOfANulByte", TestDriver::kSqlite, Source::kSample, nullptr,
     {"run", "--path=<folder>", "--school=042", "--pwdencode=HDAAGF"}, 1, {"error\tpwdencode\t" + kRefusedPassword},
     "Failed\t" + kRefusedPassword},
};

class FailureMessage : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailureMessage, SaysWhyInTheSystemsWords)
{
    const FailureCase& c = GetParam();
    auto sample = MakeEngine({c.driver, SampleLayout::kNew});
    if (!sample) {
        return;
    }
    if (c.source == Source::kNoCatalogue) {
        sample->db.Run("DROP VIEW all_tab_columns");
    }
    ScopedTempDir work;
    WriteFileBytes(work / "plain-file", "not a folder");
    const std::string folder = work / "out";
    const std::string dsn = c.source == Source::kNoSuchName    ? "korvadel_no_such_dsn"
                            : c.source == Source::kUnreachable ? UnreachableDsn(c.driver)
                                                               : sample->db.Dsn();
    const std::string user = sample->db.User().empty() ? "sample" : sample->db.User();
    const auto fill = [&](std::string text) {
        ReplaceAll(text, "<folder>", folder);
        ReplaceAll(text, "<work>", work.Path());
        ReplaceAll(text, "<home>", std::getenv("HOME") != nullptr ? std::getenv("HOME") : "");
        ReplaceAll(text, "<pwdencode>", EncodePassword(sample->db.Password()));
        ReplaceAll(text, "<dsn>", dsn);
        ReplaceAll(text, "<user>", user);
        ReplaceAll(text, "<host>", TestPostgresHost());
        ReplaceAll(text, "<port>", TestPostgresPort());
        ReplaceAll(text, "<unreachable>", UnreachableDsnReason(c.driver));
        return text;
    };

    std::vector<std::string> argv = {KORVADEL_EXECUTABLE, c.options[0], "--dsn=" + dsn, "--user=" + user};
    std::vector<std::string> secrets;
    if (c.password != nullptr) {
        argv.push_back("--pwdencode=" + EncodePassword(c.password));
        secrets = {c.password, EncodePassword(c.password)};
    }
    for (std::size_t i = 1; i < c.options.size(); ++i) {
        argv.push_back(fill(c.options[i]));
        if (argv.back().rfind("--pwdencode=", 0) == 0) {
            secrets.push_back(argv.back().substr(12));
        }
    }
    const ProgramResult result = RunProgram(argv, work.Path(), 120);
    EXPECT_EQ(c.exitCode, result.exitCode) << result.err;

    std::vector<std::string> lines;
    for (const std::string& text : {result.out, result.err}) {
        for (const std::string& line : Lines(text)) {
            lines.push_back(MaskTimes(line));
        }
    }
    for (const std::string& expected : c.shown) {
        EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), fill(expected)))
            << fill(expected) << "\nnot in:\n" << result.out << result.err;
    }

    std::string written = result.out + result.err;
    if (!c.status.empty()) {
        const std::string status = ReadFileBytes(folder + "/BridgeStatus.tmp");
        ASSERT_GT(status.size(), 20u);
        EXPECT_EQ(fill(c.status) + "\r\n", status.substr(20));
        // The day's log holds the console's log lines at the default level.
        std::string logs;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(work.Path())) {
            if (entry.path().extension() == ".log") {
                logs += MaskTimes(ReadFileBytes(entry.path().string()));
            }
        }
        for (const std::string& expected : c.shown) {
            if (expected.rfind("log\t", 0) == 0) {
                EXPECT_NE(std::string::npos, logs.find(FileFormOf(fill(expected)))) << FileFormOf(fill(expected));
            }
        }
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(work.Path())) {
        if (entry.is_regular_file()) {
            written += ReadFileBytes(entry.path().string());
        }
    }
    for (const std::string& secret : secrets) {
        EXPECT_EQ(std::string::npos, written.find(secret)) << secret;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FailureMessage, ::testing::ValuesIn(kFailureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
