// Option values holding every control character, and the driver's texts
// that quote them, through the real executable: on the host's protocol, in
// the log (console and file) and in the status file each control character
// (C1 and Unicode's line and paragraph separators too) is a blank, so a
// value can neither end a line nor add a field, and no forged
// "test ... success" line ever reaches the host.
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

// Every control character a command line can carry (all but NUL), and DEL.
std::string Controls()
{
    std::string controls;
    for (char c = 1; c < 0x20; ++c) {
        controls += c;
    }
    return controls + '\x7f';
}

// In UTF-8, the C1 controls (U+0080 to U+009F, NEL among them) and the line
// and paragraph separators: a host that splits lines the Unicode way ends a
// line at NEL, U+2028 and U+2029.
const int kC1Controls = 32;

std::string UnicodeControls()
{
    std::string controls;
    for (int c = 0x80; c < 0x80 + kC1Controls; ++c) {
        controls += '\xc2';
        controls += static_cast<char>(c);
    }
    return controls + "\u2028\u2029";
}

// Printed raw, the host would read a successful test. Short enough for a
// PostgreSQL user name (63 bytes) after the control characters.
const std::string kForgery = "\ntest\tconnection\tsuccess\tOK.";
const std::string kForgeryShown = " test connection success OK.";

struct ControlCase {
    const char* name;
    TestDriver driver;
    std::vector<std::string> options;   // the command first; "<ctl>" stands for Controls()
    const char* password;               // the sample's own when null
    std::vector<std::string> protocol;  // standard output without log lines, exact; none when empty
    std::vector<std::string> console;   // log lines of standard output that must be there, exact
    std::string status;                 // after its time stamp; no status file when empty
    std::vector<std::string> logged;    // lines of the log file, exact (times as hh:mm:ss)
};

void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    for (auto tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

// A byte other than TAB (between fields) that ends or splits a line; in
// UTF-8 text also a C1 control or a line or paragraph separator.
bool HoldsControl(const std::string& line, bool utf8)
{
    for (const char c : line) {
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == '\x7f') {
            return true;
        }
    }
    if (!utf8) {
        return false;
    }
    // U+0080 to U+009F are 0xC2 followed by 0x80 to 0x9F.
    for (auto at = line.find('\xc2'); at != std::string::npos; at = line.find('\xc2', at + 1)) {
        if (at + 1 < line.size() && static_cast<unsigned char>(line[at + 1]) < 0xa0) {
            return true;
        }
    }
    return line.find("\u2028") != std::string::npos || line.find("\u2029") != std::string::npos;
}

const std::string kWrongUser = "[08001] [unixODBC]connection to server at \"<host>\", port <port> failed: FATAL:  "
                               "password authentication failed for user \"x<blanks>" + kForgeryShown + "\"";

const ControlCase kControlCases[] = {
    // The server quotes the user name in its refusal.
    {"UserQuotedByTheDriverInTheTestAnswer", TestDriver::kPostgres,
     {"test", "--group=connection", "--user=x<ctl>" + kForgery}, "wrong-password",
     {"start_progress\t0", "inc_progress\tBegin test...", "test\tconnection\tfail\tConnection Failed. " + kWrongUser,
      "end_progress"},
     {"log\tError        \thh:mm:ss\tExpEngine::ValidateDBConnection\tValidate Connection Failed: Failed to connect "
      "to data source with connection string: Data Source=<dsn>;User ID=x<blanks>" + kForgeryShown +
      ";Password=********;Persist Security Info=True; " + kWrongUser},
     "", {}},
    {"UserQuotedByTheDriverInTheRun", TestDriver::kPostgres,
     {"run", "--path=<folder>", "--school=042", "--user=x<ctl>" + kForgery}, "wrong-password", {}, {},
     "Failed\tFailed on extraction. Failed to validate the School Number. " + kWrongUser,
     {"Korvadel:hh:mm:ss: Debug         SISConfig::LogHeader: user=x<blanks>" + kForgeryShown}},
    // A school the database does not have; its number reaches the log.
    {"SchoolInTheRun", TestDriver::kSqlite, {"run", "--path=<folder>", "--school=042<ctl>"}, nullptr, {}, {},
     "Failed\tFailed on extraction. Failed to validate the School Number. School List Returned 0 Schools.",
     {"Korvadel:hh:mm:ss: Debug         SISConfig::LogHeader: school=042<blanks>"}},
    // Too long for a data source name: the driver manager refuses it, and
    // the log line that quotes it stays one line of five fields.
    {"DataSourceNameInTheLogLine", TestDriver::kSqlite, {"test", "--group=connection", "--dsn=d<ctl>x"}, nullptr,
     {"start_progress\t0", "inc_progress\tBegin test...",
      "test\tconnection\tfail\tConnection Failed. [HY090] [unixODBC][Driver Manager]Invalid string or buffer length",
      "end_progress"},
     {"log\tError        \thh:mm:ss\tExpEngine::ValidateDBConnection\tValidate Connection Failed: Failed to connect "
      "to data source with connection string: Data Source=d<blanks>x;User ID=<user>;Password=********;Persist "
      "Security Info=True; [HY090] [unixODBC][Driver Manager]Invalid string or buffer length"},
     "", {}},
    // Unicode's line ends, which a host may split lines at.
    {"UnicodeLineEndsInTheParamsAnswer", TestDriver::kSqlite,
     {"params", "--group=school", "--paramkey=x<uctl>bridge_complete<uctl>"}, nullptr,
     {"warning\tparamkey\tx<ublanks>bridge_complete<ublanks> does not exist in this Bridge.", "start_progress\t0",
      "end_progress"},
     {}, "", {}},
    {"UnicodeLineEndsInTheRunsLog", TestDriver::kSqlite, {"run", "--path=<folder>", "--school=042<uctl>"}, nullptr, {},
     {}, "Failed\tFailed on extraction. Failed to validate the School Number. School List Returned 0 Schools.",
     {"Korvadel:hh:mm:ss: Debug         SISConfig::LogHeader: school=042<ublanks>"}},
    // Through the engine's Windows-1252 text: the separators, which it lacks,
    // become '?', the C1 controls blanks.
    {"UnicodeLineEndsInTheDataSourceName", TestDriver::kSqlite, {"test", "--group=connection", "--dsn=d<uctl>x"},
     nullptr, {},
     {"log\tError        \thh:mm:ss\tExpEngine::ValidateDBConnection\tValidate Connection Failed: Failed to connect "
      "to data source with connection string: Data Source=d<c1blanks>??x;User ID=<user>;Password=********;Persist "
      "Security Info=True; [HY090] [unixODBC][Driver Manager]Invalid string or buffer length"},
     "", {}},
};

class ControlCharacters : public ::testing::TestWithParam<ControlCase> {};

TEST_P(ControlCharacters, BecomeBlanksOnEveryLineTheHostReads)
{
    const ControlCase& c = GetParam();
    auto sample = MakeEngine({c.driver, SampleLayout::kNew});
    if (!sample) {
        return;
    }
    ScopedTempDir work;
    const std::string folder = work / "out";
    const std::string user = sample->db.User().empty() ? "sample" : sample->db.User();
    const std::string password = c.password != nullptr          ? c.password
                                 : sample->db.Password().empty() ? "unused"
                                                                 : sample->db.Password();
    const auto fill = [&](std::string text) {
        ReplaceAll(text, "<ctl>", Controls());
        ReplaceAll(text, "<blanks>", std::string(Controls().size(), ' '));
        ReplaceAll(text, "<uctl>", UnicodeControls());
        ReplaceAll(text, "<ublanks>", std::string(kC1Controls + 2, ' '));
        ReplaceAll(text, "<c1blanks>", std::string(kC1Controls, ' '));
        ReplaceAll(text, "<folder>", folder);
        ReplaceAll(text, "<dsn>", sample->db.Dsn());
        ReplaceAll(text, "<user>", user);
        ReplaceAll(text, "<host>", TestPostgresHost());
        ReplaceAll(text, "<port>", TestPostgresPort());
        return text;
    };

    // The row's own --dsn or --user takes the place of the sample's.
    std::vector<std::string> argv = {KORVADEL_EXECUTABLE, c.options[0], "--pwdencode=" + EncodePassword(password)};
    for (const char* option : {"--dsn=", "--user="}) {
        bool own = false;
        for (const std::string& given : c.options) {
            own = own || given.rfind(option, 0) == 0;
        }
        if (!own) {
            argv.push_back(option + (option == std::string("--dsn=") ? sample->db.Dsn() : user));
        }
    }
    for (std::size_t i = 1; i < c.options.size(); ++i) {
        argv.push_back(fill(c.options[i]));
    }
    const ProgramResult result = RunProgram(argv, work.Path(), 120);
    EXPECT_EQ(1, result.exitCode) << result.err;

    std::vector<std::string> protocol;
    std::vector<std::string> console;
    int answers = 0;
    for (const std::string& text : {result.out, result.err}) {
        for (const std::string& line : Lines(text)) {
            EXPECT_FALSE(HoldsControl(line, true)) << line;
            std::vector<std::string> fields = Fields(line);
            answers += fields[0] == "test" ? 1 : 0;
            if (fields[0] != "log") {
                protocol.push_back(line);
                continue;
            }
            EXPECT_EQ(5u, fields.size()) << line;
            console.push_back(MaskTimes(line));
        }
    }
    EXPECT_EQ(c.options[0] == "test" ? 1 : 0, answers) << result.out;
    if (!c.protocol.empty()) {
        std::vector<std::string> expected;
        for (const std::string& line : c.protocol) {
            expected.push_back(fill(line));
        }
        EXPECT_EQ(expected, protocol);
    }
    for (const std::string& line : c.console) {
        EXPECT_NE(console.end(), std::find(console.begin(), console.end(), fill(line)))
            << fill(line) << "\nnot in:\n" << result.out;
    }

    if (!c.status.empty()) {
        const std::string status = ReadFileBytes(folder + "/BridgeStatus.tmp");
        ASSERT_GT(status.size(), 20u);
        EXPECT_EQ(fill(c.status) + "\r\n", status.substr(20));
    }
    std::vector<std::string> logLines;
    if (!std::filesystem::is_directory(folder)) {
        EXPECT_TRUE(c.logged.empty()) << "no log was written";
        return;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".log") {
            continue;
        }
        // CR LF ends every line; no other control character is left.
        const std::string log = ReadFileBytes(entry.path().string());
        std::string::size_type start = 0;
        for (auto end = log.find("\r\n"); end != std::string::npos; end = log.find("\r\n", start)) {
            const std::string line = log.substr(start, end - start);
            EXPECT_FALSE(HoldsControl(line, false) || line.find('\t') != std::string::npos) << line;
            logLines.push_back(MaskTimes(line));
            start = end + 2;
        }
        EXPECT_EQ(log.size(), start) << "the log ends inside a line";
    }
    for (const std::string& line : c.logged) {
        EXPECT_NE(logLines.end(), std::find(logLines.begin(), logLines.end(), fill(line)))
            << fill(line) << " not in the log";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ControlCharacters, ::testing::ValuesIn(kControlCases),
                         [](const ::testing::TestParamInfo<ControlCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
