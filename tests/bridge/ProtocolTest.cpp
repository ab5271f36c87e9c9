// The host protocol as the host sees it: the real executable, its lines on
// each stream in order, its exit code and its status files.
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "support/PlantedEntry.h"
#include "support/Process.h"
#include "support/TestSupport.h"

namespace {

// The build supplies this path as a string literal. The version test cuts it at its last slash to
// find the help folder, so the path needs a folder part.
const std::string kExecutable = KORVADEL_EXECUTABLE;

// Protocol lines only: the console copies of log lines carry times and are
// checked apart.
std::vector<std::string> ProtocolLines(const std::string& text)
{
    std::vector<std::string> lines;
    for (const std::string& line : Lines(text)) {
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test. The tab belongs to it: a line whose first field merely begins with "log"
        // is kept.
        if (line.rfind("log\t", 0) != 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Namespace-scope objects in one file are initialized from top to bottom. The case tables further
// down copy this string, so it has to be defined above them.
const std::string kPwd = "--pwdencode=" + EncodePassword("secret");

// The text with "<out>" standing for the output folder.
std::string WithOut(std::string text, const std::string& out)
{
    // Only the first "<out>" is replaced, and a text without one comes back unchanged. With the
    // folder /t/out, "--path=<out>" matches at 7 and its 5 characters give way to "--path=/t/out".
    const auto at = text.find("<out>");
    if (at != std::string::npos) {
        text.replace(at, 5, out);
    }
    return text;
}

// The executable and its arguments, "<out>" standing for the output folder.
std::vector<std::string> Argv(const std::vector<std::string>& args, const std::string& out)
{
    // The program's own path comes first, as argv[0]; the arguments of the case follow in their
    // order.
    std::vector<std::string> argv = {kExecutable};
    for (const std::string& arg : args) {
        argv.push_back(WithOut(arg, out));
    }
    return argv;
}

// One call of the program and the complete answer expected from it. Both streams are compared as
// whole lists, so an extra, absent or reordered line fails the case.
struct ProtocolCase {
    const char* name;
    std::vector<std::string> args;  // "<out>" stands for the output folder
    // Standard output without the console copies of log lines.
    std::vector<std::string> out;
    // Standard error in full, except that a leading usage line is shortened to "Usage: ..." before
    // the comparison.
    std::vector<std::string> err;
    int exitCode;
    const char* status;  // the status after the time stamp; null: no status file
};

// Makes GoogleTest name the case in a failure message where it would otherwise dump the bytes of
// the struct.
void PrintTo(const ProtocolCase& c, std::ostream* os) { *os << c.name; }

class Protocol : public ::testing::TestWithParam<ProtocolCase> {};

TEST_P(Protocol, AnswersTheHostExactly)
{
    const ProtocolCase& c = GetParam();
    // Each case runs in a temporary folder of its own, so a status file found afterwards can only
    // come from this run.
    ScopedTempDir dir;
    const std::string out = dir / "out";
    // The temporary folder is also the program's current folder. The case with the relative
    // "--path=out" depends on that: its status file is then found under the same "out" as for the
    // absolute paths.
    const ProgramResult result = RunProgram(Argv(c.args, out), dir.Path());
    EXPECT_EQ(c.exitCode, result.exitCode) << result.err;
    EXPECT_EQ(c.out, ProtocolLines(result.out)) << result.out;
    std::vector<std::string> err = Lines(result.err);
    // The full usage text has a test of its own, so here only its presence matters, and a new
    // option does not touch every row. Only the first line is shortened; a usage line after some
    // other message would fail the case.
    if (!err.empty() && err.front().rfind("Usage: ", 0) == 0) {
        err.front() = "Usage: ...";
    }
    EXPECT_EQ(c.err, err);
    // For a case without a status file the comparison below expects "", so ReadFileBytes has to
    // return an empty string when the file does not exist.
    const std::string status = ReadFileBytes(out + "/BridgeStatus.tmp");
    if (c.status == nullptr) {
        EXPECT_EQ("", status);
    } else {
        // The first 20 bytes are the time stamp part, which changes with each run. This must be an
        // ASSERT, since substr(20) throws on a shorter text. "Succeeded\tSucceeded" with its line
        // end is 21 bytes, so that file has 41.
        ASSERT_GT(status.size(), 20u);
        EXPECT_EQ(std::string(c.status) + "\r\n", status.substr(20));
        // A final status goes with the finished mark, and failed runs are held to this as well as
        // successful ones.
        EXPECT_EQ("finished\r\n", ReadFileBytes(out + "/finished.tmp"));
    }
}

// Progress that starts at zero and ends at once, the frame around many of the answers below. It
// must be defined before kCases, which copies it during initialization.
const std::vector<std::string> kStartEnd = {"start_progress\t0", "end_progress"};
// The order counts: data source, user, password. One case takes the whole list, and another takes
// the lines singly because the line for the missing group comes before them.
const std::vector<std::string> kMissingConnection = {
    "missing\tdsn\tODBC DSN missing or blank.",
    "missing\tuser\tUsername missing or blank.",
    "missing\tpwdencode\tPassword missing or blank.",
};

// A numeric --validate value is also the exit code in these rows: 7 gives 7 and 0 gives 0, while
// "abc" leaves an ordinary run. The number after start_progress agrees with the lines that follow
// it where there are steps: the connection group announces 6 and lists six params lines, and the
// full run announces 10 and has ten inc_progress lines. A row that adds or drops a step has to
// change both.
const ProtocolCase kCases[] = {
    {"NoArguments", {},
     {"warning\toptions\tLacking required argument", "start_progress\t0", "end_progress"},
     {"Usage: ..."}, 1, nullptr},
    {"HelpSwitch", {"run", "--help"}, kStartEnd, {"Usage: ..."}, 1, nullptr},
    {"UnknownOption", {"run", "--Path=x"},
     {"warning\toptions\tUnknown option --Path", "start_progress\t0", "end_progress"}, {"Usage: ..."}, 1, nullptr},
    {"BareDoubleDash", {"run", "--"}, {"warning\toptions\t'--' feature not supported, yet"}, {}, 2, nullptr},
    {"VersionValidateSeven", {"version", "--validate=7"}, kStartEnd, {}, 7, nullptr},
    {"VersionValidateOne", {"version", "--validate=1"}, {"start_progress\t1"}, {}, 1, nullptr},
    {"VersionValidateTwo", {"version", "--validate=2", "--path=<out>"}, {}, {}, 2, "Failed\tFailed retrieving version."},
    {"ValidateAbcIsNoValidateMode", {"defaults", "--validate=abc"}, kStartEnd, {}, 0, nullptr},
    {"Defaults", {"defaults", "--path=<out>"}, kStartEnd, {}, 0, "Succeeded\tSucceeded"},
    {"DefaultsValidateThree", {"defaults", "--validate=3"}, {"start_progress\t0"}, {}, 3, nullptr},
    {"ParamsWithoutGroupOrKey", {"params"},
     {"warning\tparams\tRequired parameter missing.", "start_progress\t0", "end_progress"},
     {"missing\tgroup\tGroup missing or blank.", "missing\tparamkey\tParam Key missing or blank."}, 1, nullptr},
    {"ParamsGroupConnection", {"params", "--group=connection"},
     {"start_progress\t6",
      "params\tdsnheader\theader\tData Source Name and Login Information\t",
      "params\tdsnlabel\tlabel\tPlease enter the Data Source Name of the ODBC Data Source that you set up to "
      "connect to the Korvadel Database\t",
      "params\tdsn\tedit\tODBC DSN\tName of DSN from existing Data Source",
      "params\tuser\tedit\tUsername\tUsername corresponding to ODBC DSN",
      "params\tpwdencode\tpassword\tPassword\tPassword  corresponding to ODBC DSN",
      "params\tprefix\tedit\tPrefix\tDatabase Prefix (optional)", "end_progress"},
     {}, 0, nullptr},
    {"ParamsUnknownGroup", {"params", "--group=nothing", "--path=<out>"},
     {"warning\tgroup\tNo parameters for this group", "start_progress\t0", "end_progress"}, {}, 1,
     "Failed\tFailed retrieving parameters."},
    // The failed alternative ["group"] of "params" is held and reaches the
    // host with the next warning.
    {"ParamsUnknownKey", {"params", "--paramkey=xyz"},
     {"warning\tparamkey\txyz does not exist in this Bridge.", "start_progress\t0", "end_progress"},
     {"missing\tgroup\tGroup missing or blank."}, 1, nullptr},
    {"ParamsKeyOfPlainType", {"params", "--paramkey=group"}, {"start_progress\t0", "end_progress"},
     {"error\tNo Parameter Return Type Set\tNo parameter return set for type: default"}, 1, nullptr},
    {"ParamsSchoolWithoutConnection", {"params", "--paramkey=school"},
     {"warning\tconnection\tRequired parameter missing.", "start_progress\t0", "end_progress"},
     {"missing\tgroup\tGroup missing or blank.", kMissingConnection[0], kMissingConnection[1], kMissingConnection[2]},
     1, nullptr},
    {"ParamsSchoolValidateZero", {"params", "--paramkey=school", "--dsn=d", "--user=u", kPwd, "--validate=0"},
     {"year_list\tschool\t1\tElementary (1)", "year_list\tschool\t2\tMiddle (2)",
      "year_list\tschool\t3\tHigh School (3)"},
     {}, 0, nullptr},
    {"ParamsValidateFourUnknownKey", {"params", "--paramkey=xyz", "--validate=4", "--path=<out>"},
     {"warning\tparamkey\txyz does not exist in this Bridge.", "start_progress\t0", "end_progress"},
     {"missing\tgroup\tGroup missing or blank."}, 4,
     "Failed\txyz does not exist in this Bridge."},
    {"ParamsValidateOneHoldsTheMissingLine", {"params", "--paramkey=dsn", "--validate=1"},
     {"warning\tconnection\tRequired parameter missing.", "start_progress\t0", "end_progress"},
     {"missing\tgroup\tGroup missing or blank."}, 1, nullptr},
    {"TestValidateZero", {"test", "--group=connection", "--validate=0"},
     {"start_progress\t0", "inc_progress\tBeginning test...", "test\tconnection\tsuccess\tConnection Successful.",
      "end_progress"},
     {}, 0, nullptr},
    {"TestValidateFive", {"test", "--group=connection", "--validate=5", "--path=<out>"}, kStartEnd, {}, 5,
     "Failed\tFailed testing parameters."},
    {"TestWithoutGroup", {"test"},
     {"warning\ttest\tRequired parameter missing.", "start_progress\t0", "end_progress"},
     {"missing\tgroup\tGroup missing or blank."}, 1, nullptr},
    {"TestUnknownGroup", {"test", "--group=global", "--path=<out>"},
     {"start_progress\t0", "inc_progress\tBegin test...", "end_progress"},
     {"error\tGroup Undefined\tGroup is undefined, there is a probelm with the bridge, please report this problem "
      "to Brantwell."},
     1,
     "Failed\tGroup is undefined, there is a probelm with the bridge, please report this problem to Brantwell."},
    // A run refused for its options ends as a failed run does, so an
    // earlier run's "Succeeded" cannot stand for it.
    {"RunWithoutConnection", {"run", "--path=<out>"},
     {"warning\tconnection\tRequired parameter missing.", "start_progress\t0", "end_progress"},
     kMissingConnection, 1, "Failed\tODBC DSN missing or blank."},
    {"RunWithAnUnknownOptionAfterItsPath", {"run", "--path=<out>", "--SCHOOL=042"},
     {"warning\toptions\tUnknown option --SCHOOL", "start_progress\t0", "end_progress"}, {"Usage: ..."}, 1,
     "Failed\tUnknown option --SCHOOL"},
    {"RunWithAnUnknownOptionBeforeItsCommandAndPath", {"--SCHOOL=042", "run", "--", "--path", "<out>"},
     {"warning\toptions\tUnknown option --SCHOOL", "start_progress\t0", "end_progress"}, {"Usage: ..."}, 1,
     "Failed\tUnknown option --SCHOOL"},
    {"RunWithASurplusWordBeforeItsPath", {"run", "secret", "--path=<out>"},
     {"warning\toptions\tToo many arguments --secret", "start_progress\t0", "end_progress"}, {"Usage: ..."}, 1,
     "Failed\tToo many arguments --secret"},
    {"TestRefusedWritesNoStatus", {"--SCHOOL=042", "test", "--path=<out>"},
     {"warning\toptions\tUnknown option --SCHOOL", "start_progress\t0", "end_progress"}, {"Usage: ..."}, 1,
     nullptr},
    {"RunWithABlankSchool", {"run", "--path=<out>", "--dsn=d", "--user=u", kPwd, "--school="},
     {"warning\tschool\tRequired parameter missing.", "start_progress\t0", "end_progress"},
     {"missing\tschool\tBuilding missing or blank."}, 1, "Failed\tBuilding missing or blank."},
    {"RunValidateZero", {"run", "--path=<out>", "--dsn=d", "--user=u", kPwd, "--school=042", "--validate=0"},
     {"start_progress\t10", "inc_progress\tStart Extraction...",
      "inc_progress\tValidate Connection Successful, using Oracle (ODBC) with prefix.",
      "inc_progress\tReading Look up Tables", "inc_progress\tReading Custom Field List...",
      "inc_progress\tReading Student Transportation...", "inc_progress\tReading Student Demographics...",
      "inc_progress\tReading Student Grades...",
      "inc_progress\tReading Student Period Attendance (08/25/2008 to 08/31/2008)...",
      "inc_progress\tReading Cached Period Attendance...", "inc_progress\tExport complete.", "end_progress"},
     {}, 0, "Succeeded\tSucceeded"},
    {"RunValidateThree", {"run", "--path=<out>", "--dsn=d", "--user=u", kPwd, "--school=042", "--validate=3"},
     {"start_progress\t0"}, {}, 3, "Failed\tFailed on extraction."},
    {"RunWithStrayQuoteInPath", {"run", "--path=<out>\"", "--dsn=d", "--user=u", kPwd, "--school=1", "--validate=1"},
     kStartEnd, {}, 1, "Failed\tFailed on extraction."},
    {"RelativePathIsTakenFromTheCurrentFolder",
     {"defaults", "--path=out"}, kStartEnd, {}, 0, "Succeeded\tSucceeded"},
    {"UnknownCommand", {"frobnicate", "--path=<out>"}, {},
     {"error\tBridge Problem\tThis command has not been defined: frobnicate"}, 1, "Failed\tCommand not defined."},
    {"HelpIsCaseSensitive", {"Help", "--path=<out>"}, {},
     {"error\tBridge Problem\tThis command has not been defined: Help"}, 1, "Failed\tCommand not defined."},
};

// GoogleTest builds the full test name from this string, so a case name must be unique in its
// table and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Commands, Protocol, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Protocol, VersionNamesTheExtractorAndItsGuide)
{
    const ProgramResult result = RunProgram({kExecutable, "version"});
    // Everything before the last slash: for /b/korvadel-de this is /b, and the guide is then
    // expected at /b/help/KorvadelGuide.pdf. The program has to report its folder in the same
    // spelling as the build's path.
    const std::string folder = kExecutable.substr(0, kExecutable.rfind('/'));
    EXPECT_EQ(0, result.exitCode);
    EXPECT_EQ((std::vector<std::string>{"start_progress\t1",
                                        "version\tkorvadel-de\t1.1.2.2\t1.0.8.6\tKorvadel (Data Extractor)\t" + folder
                                            + "/help/KorvadelGuide.pdf",
                                        "end_progress"}),
              ProtocolLines(result.out));
}

TEST(Protocol, UsageListsSwitchesAndValueOptionsButNoDisplayRows)
{
    const ProgramResult result = RunProgram({kExecutable, "help"});
    // Help counts as a failed call even when it was asked for, so the code is 1 and the text goes
    // to standard error.
    EXPECT_EQ(1, result.exitCode);
    // Compared as one whole string, so the order of the options, the single line end and the
    // absence of other output are all fixed. The rows dsnheader and dsnlabel, which the connection
    // group does list, must not appear here.
    EXPECT_EQ("Usage: korvadel-de [command] [--all] [--att] [--demo] [--help] [--group=value] [--paramkey=value] "
              "[--path=value] [--logpath=value] [--log=value] [--validate=value] [--inactivedate=value] "
              "[--dsn=value] [--user=value] [--pwdencode=value] [--pwd=value] [--prefix=value] [--school=value] "
              "[--filterdaily=value] [--filterperiod=value]\n",
              result.err);
}

TEST(Protocol, RunWritesItsLogWithTheHeaderAndNeverThePassword)
{
    ScopedTempDir dir;
    // The slash binds tighter than the plus, so dir / "out" is joined first and "--path=" is put
    // before the result.
    const ProgramResult result = RunProgram({kExecutable, "run", "--path=" + dir / "out", "--dsn=d", "--user=u", kPwd,
                                             "--school=12 A/B", "--att", "--validate=0"});
    EXPECT_EQ(0, result.exitCode);
    // The log's name carries the school, made safe, and today's date.
    std::string logText;
    for (const std::string& line : Lines(result.out)) {
        // The log's path is read from the program's own message, since its name holds the date.
        // "Log file " has 9 characters, and the path runs from there up to " setup."; if several
        // lines match, the last one counts.
        if (line.find("Log file ") != std::string::npos) {
            const auto start = line.find("Log file ") + 9;
            const std::string path = line.substr(start, line.find(" setup.") - start);
            // The blank and the slash of the school "12 A/B" each become an underscore, which
            // gives 12_A_B. A slash left in place would name a subfolder.
            EXPECT_NE(std::string::npos, path.find("/out/Korvadel-12_A_B-")) << path;
            logText = ReadFileBytes(path);
        }
    }
    // Stops the test here, because the checks for an absent password further down would pass on an
    // empty text and prove nothing.
    ASSERT_FALSE(logText.empty()) << result.out;
    EXPECT_NE(std::string::npos, logText.find("Brantwell Data Extractor for Korvadel File\r\n"));
    EXPECT_NE(std::string::npos, logText.find("SISConfig::LogHeader: Command: run\r\n"));
    EXPECT_NE(std::string::npos, logText.find("SISConfig::LogHeader: Switches: att\r\n"));
    EXPECT_NE(std::string::npos, logText.find("SISConfig::LogHeader: pwdencode=********\r\n"));
    EXPECT_NE(std::string::npos, logText.find("SISConfig::LogHeader: pwd is internal only.\r\n"));
    // The password must appear neither in plain text nor in its encoded form, as the letter pairs
    // can be turned back without any key.
    EXPECT_EQ(std::string::npos, logText.find("secret"));
    EXPECT_EQ(std::string::npos, logText.find(EncodePassword("secret")));
}

// One mask for every password: the log tells nothing of its length.
class PasswordMask : public ::testing::TestWithParam<const char*> {};

TEST_P(PasswordMask, IsTheSameWhateverTheLength)
{
    ScopedTempDir dir;
    // Encoding takes two letters for each byte, so the encoded text would give away the length if
    // the mask followed it.
    const std::string encoded = EncodePassword(GetParam());
    const ProgramResult result = RunProgram({kExecutable, "run", "--path=" + dir / "out", "--dsn=d", "--user=u",
                                             "--pwdencode=" + encoded, "--school=1", "--validate=0"});
    EXPECT_EQ(0, result.exitCode);
    std::string logText;
    // The log is picked by its extension because its name changes with the day. Texts are
    // appended, so a second log in the folder would be searched too.
    for (const auto& entry : std::filesystem::directory_iterator(dir / "out")) {
        if (entry.path().extension() == ".log") {
            logText += ReadFileBytes(entry.path().string());
        }
    }
    EXPECT_NE(std::string::npos, logText.find("SISConfig::LogHeader: pwdencode=********\r\n")) << logText;
    // The temporary folder's random name may hold the two letters of a
    // one-byte password by chance.
    std::string shown = logText + result.out + result.err;
    // Each pass searches again from the start and cuts one copy of the folder's path, until none
    // is left. The loop ends because every cut shortens the text, which requires a path that is
    // not empty.
    for (std::string::size_type at; (at = shown.find(dir.Path())) != std::string::npos;) {
        shown.erase(at, dir.Path().size());
    }
    // Both streams are searched along with the log, since log lines are also copied to the
    // console.
    EXPECT_EQ(std::string::npos, shown.find(encoded));
}

// The test name comes from the length, Length1 for "a" and Length6 for "secret", because the
// second value holds no dash but the third does, and dashes are not allowed in names. Two values
// of equal length would clash.
INSTANTIATE_TEST_SUITE_P(Lengths, PasswordMask, ::testing::Values("a", "secret", "a-password-of-thirty-characters"),
                         [](const auto& info) { return "Length" + std::to_string(std::string(info.param).size()); });

// The hour of the console's first copy of a log line ("log", level, time,
// method, message) from a run in the time zone given; -1 without one.
int HourOfFirstLogLine(const std::string& zone)
{
    ScopedTempDir dir;
    // Going through env sets TZ for the program alone and leaves the test's own zone as it is. The
    // exit code is not looked at, because the run has no connection options and only needs to
    // produce a log line.
    const ProgramResult result =
        RunProgram({"/usr/bin/env", "TZ=" + zone, kExecutable, "run", "--path=" + dir / "out", "--validate=0"});
    for (const std::string& line : Lines(result.out)) {
        // Finds the field after the second tab. In "log\tX\t09:15:00" the tabs are at 3 and 5, so
        // the time starts at 6. Without a second tab, find gives npos, and adding 1 wraps it to 0,
        // which the test for time > 0 turns away.
        const std::string::size_type time = line.find('\t', line.find('\t') + 1) + 1;
        // The time needs 8 characters, as in 09:15:00. With that length assured, the two digits
        // handed to stoi are there.
        if (line.rfind("log\t", 0) == 0 && time > 0 && line.size() >= time + 8) {
            return std::stoi(line.substr(time, 2));
        }
    }
    return -1;
}

TEST(Protocol, LogLinesCarryTheTimeOfTheLocalZone)
{
    const int utc = HourOfFirstLogLine("UTC0");
    // In this notation the sign is reversed: the number is what must be added to local time to
    // reach UTC, so -14 means fourteen hours ahead. The name stands in angle brackets because it
    // is not made of letters.
    const int ahead = HourOfFirstLogLine("<+14>-14");
    // Both hours must be real before they are compared: a -1 for "no log line" together with hour
    // 13 would also give a difference of 14.
    ASSERT_GE(utc, 0);
    ASSERT_GE(ahead, 0);
    // Fourteen hours ahead; fifteen when an hour ended between the runs.
    const int difference = (ahead - utc + 24) % 24;
    EXPECT_TRUE(difference == 14 || difference == 15) << utc << " and " << ahead;
}

// Whatever the parser makes of a password option's value, no part of it
// reaches a stream or a file: a value that reads as an option fails the
// parse with its text shown as asterisks.
struct SecretCase {
    const char* name;
    // Appended to a run that has its other options, so that the password option is what makes the
    // parse fail.
    std::vector<std::string> args;
    // The text expected after "warning\toptions\t", with the mask already in place.
    const char* warning;
};

void PrintTo(const SecretCase& c, std::ostream* os) { *os << c.name; }

class PasswordOption : public ::testing::TestWithParam<SecretCase> {};

TEST_P(PasswordOption, IsNeverShown)
{
    const SecretCase& c = GetParam();
    ScopedTempDir dir;
    // The path comes before the password options, as the program can also write the refusal into
    // files there, and those are searched as well.
    std::vector<std::string> args = {"run", "--path=<out>", "--dsn=d", "--user=u", "--school=1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult result = RunProgram(Argv(args, dir / "out"), dir.Path());
    EXPECT_EQ(1, result.exitCode);
    EXPECT_EQ((std::vector<std::string>{std::string("warning\toptions\t") + c.warning, "start_progress\t0",
                                        "end_progress"}),
              ProtocolLines(result.out));
    std::string written = result.out + result.err;
    // Walks the whole temporary folder, which is also the program's current folder, so a file
    // written outside "out" is searched too. Folders and other special entries are passed over.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
        if (entry.is_regular_file()) {
            written += ReadFileBytes(entry.path().string());
        }
    }
    // The two "option" parts catch a message that shows even the first letter of the value.
    // "dsn=x" belongs to the case whose password reads as a declared option; the ordinary
    // "--dsn=d" does not match it.
    for (const char* part : {"S3cret", "option -S", "option --S", "dsn=x"}) {
        EXPECT_EQ(std::string::npos, written.find(part)) << part << " in:\n" << written;
    }
}

// Two outcomes are covered. A value that starts with a dash is taken for an option, even a
// declared one such as --dsn, and is masked whole. A separate word after an empty value is a
// surplus argument, where the message puts its own "--" before the mask.
const SecretCase kSecretCases[] = {
    {"DoubleDashAfterEquals", {"--pwd=--S3cret"}, "Unknown option ********"},
    {"DashAfterEquals", {"--pwd=-S3cret"}, "Unknown option ********"},
    {"EncodedDoubleDashAfterEquals", {"--pwdencode=--S3cret"}, "Unknown option ********"},
    {"EncodedDashAfterEquals", {"--pwdencode=-S3cret"}, "Unknown option ********"},
    {"DashAsNextArgument", {"--pwd", "-S3cret"}, "Unknown option ********"},
    {"DeclaredOptionAfterEquals", {"--pwd=--dsn=x"}, "Unknown option ********"},
    // Split from its "=", the password is a surplus word.
    {"WordAfterAnEmptyValue", {"--pwd=", "S3cret"}, "Too many arguments --********"},
    {"EncodedWordAfterAnEmptyValue", {"--pwdencode=", "S3cret"}, "Too many arguments --********"},
};

INSTANTIATE_TEST_SUITE_P(Cases, PasswordOption, ::testing::ValuesIn(kSecretCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The status files and the day's log are never written through a link at
// their names, and a FIFO there never blocks the program: the write fails,
// an "error" line (standard error) says which file, and the link's target
// stays as it was.
struct PlantedFileCase {
    const char* name;
    const char* file;  // in the output folder; <today> stands for yyyy-MM-dd
    std::vector<std::string> args;
    // 1 when a status file cannot be written, but 0 for the log, since the run can go on with its
    // log in another folder.
    int exitCode;
    // Compared as a prefix that ends at the opening bracket, so the reason given after it is left
    // open.
    const char* errorLine;  // the start of the line that names the failure
};

void PrintTo(const PlantedFileCase& c, std::ostream* os) { *os << c.name; }

std::string Today()
{
    const std::time_t now = std::time(nullptr);
    // The local date is used because the planted name must equal the one the program builds for
    // its log. A date in UTC would differ for part of the day in most zones.
    std::tm local{};
    localtime_r(&now, &local);
    // A date such as 2009-01-05 takes 10 characters and the closing NUL, so 16 is enough.
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// The environment variable for one scope; the program inherits it.
class ScopedHome {
public:
    // The old value is copied into a string because setenv may invalidate the pointer from getenv.
    // The test for null comes first, as a std::string must not be built from a null pointer.
    explicit ScopedHome(const std::string& home) : old_(std::getenv("HOME") ? std::getenv("HOME") : "")
    {
        setenv("HOME", home.c_str(), 1);
    }
    ~ScopedHome() { setenv("HOME", old_.c_str(), 1); }

private:
    std::string old_;
};

// Each test takes a kind of planted entry and a case. The order of the tuple must match the order
// of the lists given to Combine below.
class PlantedFile : public ::testing::TestWithParam<std::tuple<Planted, PlantedFileCase>> {};

TEST_P(PlantedFile, FailsClearlyAndLeavesTheTargetAlone)
{
    const auto& [planted, c] = GetParam();
    ScopedTempDir dir;
    // The target lies in a second temporary folder, apart from everything the program is told to
    // use.
    ScopedTempDir elsewhere;
    // Set before the program starts, because a log that cannot be opened moves to the documents
    // folder; this keeps it under the temporary folder and out of the real home.
    const ScopedHome home(dir / "home");
    const std::string out = dir / "out";
    // The folder has to exist before the run, since the entry is planted in it first.
    std::filesystem::create_directories(out);
    std::string file = c.file;
    const auto at = file.find("<today>");
    if (at != std::string::npos) {
        // The 7 is the length of "<today>": "Korvadel-1-<today>.log" matches at 11 and becomes a
        // name like Korvadel-1-2009-01-05.log.
        file.replace(at, 7, Today());
    }
    const std::string name = out + "/" + file;
    const std::string target = elsewhere / "target";
    Plant(planted, name, target);

    // The limit of 60 matters for the FIFO: opening one for writing normally waits until a reader
    // comes, and none does here. A blocked program then shows up as timedOut and does not hang the
    // tests.
    const ProgramResult result = RunProgram(Argv(c.args, out), dir.Path(), 60);

    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(c.exitCode, result.exitCode) << result.out;
    const std::string errorLine = WithOut(c.errorLine, out);
    // The line may stand anywhere on standard error, so other messages before or after it do not
    // matter.
    bool reported = false;
    for (const std::string& line : Lines(result.err)) {
        reported = reported || line.rfind(errorLine, 0) == 0;
    }
    EXPECT_TRUE(reported) << errorLine << " not in:\n" << result.err;
    // Checked after the run whatever the results above, as EXPECT lets the test go on after a
    // failure.
    ExpectTargetUntouched(planted, target);
}

// The status file is tried with a run and with the shorter defaults command, and the finished mark
// separately. In the log's case the error line names the file without its date, so only the
// planted name needs today's date.
const PlantedFileCase kPlantedFileCases[] = {
    {"RunningStatus", "BridgeStatus.tmp",
     {"run", "--path=<out>", "--dsn=d", "--user=u", kPwd, "--school=1", "--validate=0"}, 1,
     "error\tStatus File Error\tCould not write the status file: <out>/BridgeStatus.tmp ("},
    {"FinalStatus", "BridgeStatus.tmp", {"defaults", "--path=<out>"}, 1,
     "error\tStatus File Error\tCould not write the status file: <out>/BridgeStatus.tmp ("},
    {"FinishedMark", "finished.tmp", {"defaults", "--path=<out>"}, 1,
     "error\tStatus File Error\tCould not write the status file: <out>/finished.tmp ("},
    // The log moves to the documents folder, as for any log that cannot be opened.
    {"DaysLog", "Korvadel-1-<today>.log",
     {"run", "--path=<out>", "--dsn=d", "--user=u", kPwd, "--school=1", "--validate=0"}, 0,
     "error\tLog File Error\tCould not write to: <out>/Korvadel-1 ("},
};

INSTANTIATE_TEST_SUITE_P(Cases, PlantedFile,
                         ::testing::Combine(::testing::ValuesIn(kPlantedKinds),
                                            ::testing::ValuesIn(kPlantedFileCases)),
                         [](const auto& info) {
                             // The name joins the case and the kind of entry, because the same
                             // case name comes back for each kind and would not be unique alone.
                             return std::string(std::get<1>(info.param).name) + "At" +
                                    PlantedName(std::get<0>(info.param));
                         });

}  // namespace
