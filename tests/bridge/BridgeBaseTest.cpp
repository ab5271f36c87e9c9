// The bridge with a double of the engine, in this process: the group tests,
// the pick lists, the extract mask and what a failing job leaves behind.
#include "bridge/BridgeBase.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QFile>

#include "bridge/LogManager.h"
#include "dataaccess/SISPickList.h"
#include "engine/ExpEngine.h"
#include "support/Process.h"
#include "support/TestSupport.h"
#include "utility/XException.h"
#include "utility/XVector.h"

namespace {

// Answers the bridge from public fields that a test sets beforehand, and keeps the last password,
// school and mask it was given for the test to check afterwards. The defaults let a connection
// test, a school test and a run succeed, so a test sets only what it wants to go wrong; the school
// list starts empty, which counts as a failure.
class FakeEngine : public ExpEngine {
public:
    bool ValidateConnection(const XString&, const XString&, const XString& password, const XString&,
                            const XString&) override
    {
        // Recorded before the throw, so the password can be checked even when the connection
        // attempt fails.
        lastPassword = ToStd(password);
        if (!throwText.empty()) {
            throw XException(throwText.c_str(), 0);
        }
        return connectionOk;
    }
    bool ValidateSchoolNumber(const XString&, const XString&, const XString&, const XString& school,
                              const XString&) override
    {
        lastSchool = ToStd(school);
        return schoolOk;
    }
    bool LoadSchoolList(XVector* list, const XString&, const XString&, const XString&, const XString&,
                        const XString&) override
    {
        for (const auto& [id, name] : schools) {
            list->Add(new SISSchoolListEntry(id.c_str(), name.c_str()));
        }
        // An empty list is reported as a failure here, which is what leads the bridge to its
        // warning.
        return !schools.empty();
    }
    bool LoadSchoolYearList(XVector* list, const XString&, const XString&, const XString&, const XString&,
                            const XString&) override
    {
        for (const auto& [id, name] : years) {
            list->Add(new SISSchoolYear(id.c_str(), name.c_str()));
        }
        // Success is a separate flag, unlike for schools, because an empty year list that loaded
        // well and a failed load must give different answers.
        return yearsOk;
    }
    int CalculateProgress(int mask) override
    {
        // Throws while the run is still being prepared, which is another path than Run returning
        // false: the bridge gets an exception with a text of its own.
        if (preparationFails) {
            throw XException("The output folder went away.", 0);
        }
        return ExpEngine::CalculateProgress(mask);
    }
    bool Run(ValuesMap, int mask) override
    {
        lastMask = mask;
        return runSucceeds;
    }

    bool connectionOk = true;
    bool schoolOk = true;
    std::string throwText;
    std::vector<std::pair<std::string, std::string>> schools;
    std::vector<std::pair<std::string, std::string>> years;
    bool yearsOk = true;
    bool preparationFails = false;
    bool runSucceeds = true;
    // Starts at a value that no mask case expects, so a run that never reaches the engine cannot
    // pass for a correct mask.
    int lastMask = 99;
    std::string lastSchool;
    std::string lastPassword;
};

// Makes loadYearList callable from a test, which can then run it several times on one bridge
// without a command line.
class TestBridge : public BridgeBase {
public:
    using BridgeBase::BridgeBase;
    using BridgeBase::loadYearList;
};

struct Invocation {
    int exitCode;
    std::vector<std::string> out;
    std::vector<std::string> err;
};

// Drops the lines that begin with "log" and a tab, so the expected output does not depend on what
// is logged. The search is pinned to position 0: a line with the same text further in is kept.
std::vector<std::string> WithoutLogLines(const std::string& text)
{
    std::vector<std::string> lines;
    for (const std::string& line : Lines(text)) {
        if (line.rfind("log\t", 0) != 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Runs one command line through a fresh bridge and returns its exit code with the lines of both
// streams. The engine stays with the caller, who reads its recorded fields afterwards and may use
// it for another call.
Invocation Invoke(FakeEngine& engine, std::vector<std::string> args)
{
    args.insert(args.begin(), "korvadel-de");
    std::vector<char*> argv;
    for (std::string& arg : args) {
        // These pointers lead into the strings of args, so args must not grow or change from here
        // until the command line has been processed.
        argv.push_back(arg.data());
    }
    StreamCapture out(1);
    StreamCapture err(2);
    int exitCode;
    {
        // The bridge is destroyed at the end of this block, before the captures are taken, so
        // whatever it still writes while closing down is included.
        TestBridge bridge(&engine);
        exitCode = bridge.processCommandLine(static_cast<int>(argv.size()), argv.data());
    }
    return Invocation{exitCode, WithoutLogLines(out.Take()), WithoutLogLines(err.Take())};
}

const std::vector<std::string> kConnection = {"--dsn=d", "--user=u", "--pwdencode=HDGFGDHCGFHE"};

// Works on its own copy of args and appends to it, so the shared kConnection stays unchanged and
// the command comes before the connection switches.
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST(BridgeBase, ConnectionTestReportsTheEngineAnswerWithTheDecodedPassword)
{
    FakeEngine engine;
    Invocation passed = Invoke(engine, With({"test", "--group=connection"}, kConnection));
    EXPECT_EQ(0, passed.exitCode);
    EXPECT_EQ((std::vector<std::string>{"start_progress\t0", "inc_progress\tBegin test...",
                                        "test\tconnection\tsuccess\tConnection Successful.", "end_progress"}),
              passed.out);
    EXPECT_EQ("secret", engine.lastPassword);

    engine.connectionOk = false;
    Invocation failed = Invoke(engine, With({"test", "--group=connection"}, kConnection));
    EXPECT_EQ(1, failed.exitCode);
    // Index 2 is the result line, after start_progress and inc_progress; at() throws if the output
    // is shorter, which fails the test instead of reading past the end.
    EXPECT_EQ("test\tconnection\tfail\tConnection Failed.", failed.out.at(2));
}

TEST(BridgeBase, SchoolTestPassesTheSchoolNumber)
{
    FakeEngine engine;
    engine.schoolOk = false;
    ScopedTempDir dir;
    Invocation result =
        Invoke(engine, With({"test", "--group=school", "--school=0042", "--path=" + dir.Path()}, kConnection));
    EXPECT_EQ(1, result.exitCode);
    EXPECT_EQ("test\tschool\tfail\tSchool Not Valid.", result.out.at(2));
    EXPECT_EQ("0042", engine.lastSchool);
    // The first 20 bytes of the status file are left out of the comparison; the status, a tab and
    // the message must follow them exactly. A file shorter than that makes substr throw, so a
    // missing status cannot pass.
    EXPECT_EQ("Failed\tSchool Not Valid.\r\n", ReadFileBytes(dir / "BridgeStatus.tmp").substr(20));
}

// The exception text must arrive in two places, the error line on the second stream and the status
// file, and the progress must still be closed with end_progress as the last line of output.
TEST(BridgeBase, AGroupTestThatThrowsBecomesABridgeProblem)
{
    FakeEngine engine;
    engine.throwText = "ORA-12170: TNS:Connect timeout occurred";
    ScopedTempDir dir;
    Invocation result = Invoke(engine, With({"test", "--group=connection", "--path=" + dir.Path()}, kConnection));
    EXPECT_EQ(1, result.exitCode);
    EXPECT_EQ((std::vector<std::string>{"error\tBridge Problem\tORA-12170: TNS:Connect timeout occurred"}),
              result.err);
    EXPECT_EQ("end_progress", result.out.back());
    EXPECT_EQ("Failed\tORA-12170: TNS:Connect timeout occurred\r\n",
              ReadFileBytes(dir / "BridgeStatus.tmp").substr(20));
}

TEST(BridgeBase, SchoolListComesSortedById)
{
    FakeEngine engine;
    // Given in descending order on purpose: 0042 can only come first in the output if the list is
    // sorted on the way.
    engine.schools = {{"0107", "North High"}, {"0042", "South Middle"}};
    Invocation result = Invoke(engine, With({"params", "--paramkey=school"}, kConnection));
    EXPECT_EQ(0, result.exitCode);
    EXPECT_EQ((std::vector<std::string>{"start_progress\t0", "school_list\tschool\t0042\tSouth Middle (0042)",
                                        "school_list\tschool\t0107\tNorth High (0107)", "end_progress"}),
              result.out);
}

TEST(BridgeBase, AnEmptySchoolListIsAWarning)
{
    FakeEngine engine;
    Invocation result = Invoke(engine, With({"params", "--paramkey=school"}, kConnection));
    EXPECT_EQ(1, result.exitCode);
    EXPECT_EQ((std::vector<std::string>{
                  "start_progress\t0",
                  "warning\tLoading Schools Failed\tLoading Schools failed.  Consult the logs to discover what the "
                  "problem is.",
                  "end_progress"}),
              result.out);
}

// One capture spans three calls, so the expected lines are their joined output: two rows sorted by
// year from the first, nothing from the second, whose empty list is still a success, and the
// warning from the third, the only one to return 1.
TEST(BridgeBase, YearListSendsRowsOrNothingOrAWarning)
{
    FakeEngine engine;
    TestBridge bridge(&engine);
    StreamCapture out(1);
    engine.years = {{"2011", "  2011(11-12)"}, {"2010", "* 2010(10-11)"}};
    EXPECT_EQ(0, bridge.loadYearList(QStringLiteral("year")));
    engine.years.clear();
    EXPECT_EQ(0, bridge.loadYearList(QStringLiteral("year")));
    engine.yearsOk = false;
    EXPECT_EQ(1, bridge.loadYearList(QStringLiteral("year")));
    EXPECT_EQ((std::vector<std::string>{
                  "year_list\tyear\t2010\t* 2010(10-11)", "year_list\tyear\t2011\t  2011(11-12)",
                  "warning\tLoading School Years Failed\tLoading School Years failed.  Consult the logs to discover "
                  "what the problem is."}),
              WithoutLogLines(out.Take()));
}

struct MaskCase {
    const char* name;
    std::vector<std::string> switches;
    int mask;
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

class ExtractMask : public ::testing::TestWithParam<MaskCase> {};

// The switches are added to a complete run command, so the mask is checked where it arrives, in
// the engine's Run, and not where it is computed.
TEST_P(ExtractMask, ReachesTheJob)
{
    FakeEngine engine;
    ScopedTempDir dir;
    Invocation result = Invoke(engine, With(With({"run", "--path=" + dir.Path(), "--school=1"}, kConnection),
                                            GetParam().switches));
    EXPECT_EQ(0, result.exitCode);
    EXPECT_EQ(GetParam().mask, engine.lastMask);
    EXPECT_EQ("Succeeded\tSucceeded\r\n", ReadFileBytes(dir / "BridgeStatus.tmp").substr(20));
}

// The mask is not a plain OR of the switches. No switch and --all both give -1; --demo alone gives
// 1 and --att alone 2, but the two together give 0, not 3. A single switch also wins over --all:
// --all with --att gives 2, as --att does by itself.
const MaskCase kMaskCases[] = {
    {"None", {}, -1},
    {"All", {"--all"}, -1},
    {"Demo", {"--demo"}, 1},
    {"Att", {"--att"}, 2},
    {"AllAndAtt", {"--all", "--att"}, 2},
    {"DemoAndAtt", {"--demo", "--att"}, 0},
};

// The case names become part of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Switches, ExtractMask, ::testing::ValuesIn(kMaskCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Run returns false without an exception, so the status carries the bridge's own message. The
// finished file must be written all the same, as it marks the end of a run and not its success.
TEST(BridgeBase, AFailingRunIsReportedAsFailed)
{
    FakeEngine engine;
    engine.runSucceeds = false;
    ScopedTempDir dir;
    Invocation result = Invoke(engine, With({"run", "--path=" + dir.Path(), "--school=1"}, kConnection));
    EXPECT_EQ(1, result.exitCode);
    EXPECT_EQ("Failed\tFailed on extraction.\r\n", ReadFileBytes(dir / "BridgeStatus.tmp").substr(20));
    EXPECT_EQ("finished\r\n", ReadFileBytes(dir / "finished.tmp"));
}

// The exception comes from CalculateProgress, before Run is reached. Its text must replace any
// running state in the status file, and the finished file must still appear, or whoever waits for
// it would wait on.
TEST(BridgeBase, ARunWhosePreparationThrowsNeverStaysRunning)
{
    FakeEngine engine;
    engine.preparationFails = true;
    ScopedTempDir dir;
    Invocation result = Invoke(engine, With({"run", "--path=" + dir.Path(), "--school=1"}, kConnection));
    EXPECT_EQ(1, result.exitCode);
    EXPECT_EQ((std::vector<std::string>{"error\tBridge Problem\tThe output folder went away."}), result.err);
    EXPECT_EQ("Failed\tThe output folder went away.\r\n", ReadFileBytes(dir / "BridgeStatus.tmp").substr(20));
    EXPECT_EQ("finished\r\n", ReadFileBytes(dir / "finished.tmp"));
}

// Each argument gets its own log line, so a password split from its switch must be masked by what
// came before it: "--pwd" is logged as it stands and the "plaintext" after it as asterisks. The
// --dsn value shows that ordinary arguments stay readable.
TEST(BridgeBase, ArgumentsAreLoggedWithPasswordsMasked)
{
    ScopedTempDir dir;
    LogManager* manager = LogManager::instance(QString(), QString(), QString(), QString(), QString(), QString());
    manager->prefix = QStringLiteral("arguments");
    manager->setLogFolder(QString::fromStdString(dir.Path()));
    FakeEngine engine;
    // The last password is split from its "=", as a script may do.
    Invoke(engine, {"version", "--pwdencode=HDGFGDHCGFHE", "--pwd", "plaintext", "--dsn=visible", "--pwd=", "split"});
    const std::string log = ReadFileBytes(manager->logFile->fileName().toStdString());
    EXPECT_NE(std::string::npos, log.find("Arguments: --pwdencode=********\r\n"));
    EXPECT_NE(std::string::npos, log.find("Arguments: --pwd\r\n"));
    EXPECT_NE(std::string::npos, log.find("Arguments: ********\r\n"));
    EXPECT_NE(std::string::npos, log.find("Arguments: --dsn=visible\r\n"));
    EXPECT_NE(std::string::npos, log.find("Arguments: --pwd=********\r\n"));
    // The masked lines above could exist beside a leak elsewhere, so the whole log is searched for
    // each of the three password texts. This also covers "split", whose masked line looks the same
    // as the one for "plaintext".
    EXPECT_EQ(std::string::npos, log.find("HDGFGDHCGFHE"));
    EXPECT_EQ(std::string::npos, log.find("plaintext"));
    EXPECT_EQ(std::string::npos, log.find("split"));
}

}  // namespace
