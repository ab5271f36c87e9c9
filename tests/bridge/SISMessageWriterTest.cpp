#include "bridge/SISMessageWriter.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace {

// A writer on two files of a temporary folder; the files are read back after
// each call, so every line must already be flushed.
class SISMessageWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        out_ = std::fopen((dir_ / "out").c_str(), "w");
        err_ = std::fopen((dir_ / "err").c_str(), "w");
        ASSERT_NE(nullptr, out_);
        ASSERT_NE(nullptr, err_);
        writer_ = std::make_unique<SISMessageWriter>(out_, err_);
    }

    void TearDown() override
    {
        writer_.reset();
        if (out_ != nullptr) {
            std::fclose(out_);
        }
        if (err_ != nullptr) {
            std::fclose(err_);
        }
    }

    std::string Out() const { return ReadFileBytes(dir_ / "out"); }
    std::string Err() const { return ReadFileBytes(dir_ / "err"); }

    ScopedTempDir dir_;
    FILE* out_ = nullptr;
    FILE* err_ = nullptr;
    std::unique_ptr<SISMessageWriter> writer_;
};

struct LineCase {
    const char* name;
    void (*send)(SISMessageWriter&);
    const char* out;
    const char* err;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class SISMessageWriterLine : public SISMessageWriterTest,
                             public ::testing::WithParamInterface<LineCase> {};

TEST_P(SISMessageWriterLine, WritesExactBytes)
{
    GetParam().send(*writer_);
    EXPECT_EQ(GetParam().out, Out());
    EXPECT_EQ(GetParam().err, Err());
}

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

const LineCase kLineCases[] = {
    {"Version",
     [](SISMessageWriter& w) { w.outVersion(Q("A"), Q("B"), Q("C"), Q("D"), Q("E")); },
     "version\tA\tB\tC\tD\tE\n", ""},
    {"Params",
     [](SISMessageWriter& w) { w.outParams(Q("school"), Q("school_list"), Q("School"), Q("")); },
     "params\tschool\tschool_list\tSchool\t\n", ""},
    {"HiddenParam", [](SISMessageWriter& w) { w.outHiddenParam(Q("k"), Q("v")); },
     "hidden_param\tk\tv\n", ""},
    {"SchoolList", [](SISMessageWriter& w) { w.outList(Q("school_list"), Q("school"), Q("K"), Q("N")); },
     "school_list\tschool\tK\tN\n", ""},
    {"PlainList", [](SISMessageWriter& w) { w.outList(Q("list"), Q("log"), Q("off"), Q("Off")); },
     "list\tlog\toff\tOff\n", ""},
    {"YearList", [](SISMessageWriter& w) { w.outList(Q("year_list"), Q("year"), Q("2024"), Q("24/25")); },
     "year_list\tyear\t2024\t24/25\n", ""},
    {"EditIsNoListType", [](SISMessageWriter& w) { w.outList(Q("edit"), Q("dsn"), Q("K"), Q("N")); },
     "", "error\tlist\tList type not set up.\n"},
    {"ListTypeIsCaseSensitive", [](SISMessageWriter& w) { w.outList(Q("List"), Q("p"), Q("K"), Q("N")); },
     "", "error\tlist\tList type not set up.\n"},
    {"File", [](SISMessageWriter& w) { w.outFile(Q("master"), Q("*.mdb")); },
     "file\tmaster\t*.mdb\n", ""},
    {"Date", [](SISMessageWriter& w) { w.outDate(Q("range"), Q("2024-08-01"), Q("2025-06-30")); },
     "date\trange\t2024-08-01\t2025-06-30\n", ""},
    {"TestWritesGroupBeforeSuccess",
     [](SISMessageWriter& w) { w.outTest(Q("success"), Q("connection"), Q("Connection Successful.")); },
     "test\tconnection\tsuccess\tConnection Successful.\n", ""},
    {"ProgressWithTotal", [](SISMessageWriter& w) { w.outProgress(Q("start_progress"), 46); },
     "start_progress\t46\n", ""},
    {"ProgressMinusOneHasNoTotal", [](SISMessageWriter& w) { w.outProgress(Q("end_progress"), -1); },
     "end_progress\n", ""},
    {"ProgressZeroIsWritten", [](SISMessageWriter& w) { w.outProgress(Q("start_progress"), 0); },
     "start_progress\t0\n", ""},
    {"ProgressOtherNegativeIsWritten", [](SISMessageWriter& w) { w.outProgress(Q("start_progress"), -2); },
     "start_progress\t-2\n", ""},
    {"IncrementEmpty", [](SISMessageWriter& w) { w.outProgress_increment(Q("")); },
     "inc_progress\n", ""},
    {"IncrementWithMessage", [](SISMessageWriter& w) { w.outProgress_increment(Q("Students")); },
     "inc_progress\tStudents\n", ""},
    {"ProgressWarningEmptyIsAnIncrement", [](SISMessageWriter& w) { w.outProgress_warning(QString()); },
     "inc_progress\n", ""},
    {"ProgressWarningWithMessage", [](SISMessageWriter& w) { w.outProgress_warning(Q("M")); },
     "warn_progress\tM\n", ""},
    {"SettingWithoutTotal", [](SISMessageWriter& w) { w.outSetting(Q("start_setting"), -1); },
     "start_setting\n", ""},
    {"SettingWithTotal", [](SISMessageWriter& w) { w.outSetting(Q("start_setting"), 3); },
     "start_setting\t3\n", ""},
    {"SettingIncrement",
     [](SISMessageWriter& w) { w.outSetting_increment(Q("setting"), Q("g"), Q("TMSchoolConf"), Q("v")); },
     "setting\tg\tTMSchoolConf\tv\n", ""},
    {"Warning", [](SISMessageWriter& w) { w.outWarning(Q("options"), Q("Unknown option --x")); },
     "warning\toptions\tUnknown option --x\n", ""},
    {"Error", [](SISMessageWriter& w) { w.outError(Q("Bridge Problem"), Q("boom")); },
     "", "error\tBridge Problem\tboom\n"},
    {"MissingIsHeld", [](SISMessageWriter& w) { w.outMissing(Q("dsn"), Q("Required")); }, "", ""},
    // A value can neither add a field nor end the line.
    {"ControlCharactersInAFieldBecomeBlanks",
     [](SISMessageWriter& w) { w.outHiddenParam(Q("a\tb"), Q(" c\r\nd\x1b[2J\x7f ")); },
     "hidden_param\ta b\t c  d [2J  \n", ""},
    {"UnicodeLineEndsBecomeBlanks",
     [](SISMessageWriter& w) { w.outHiddenParam(Q("a\u2028b"), Q("c\u0085bridge_complete\u2029d")); },
     "hidden_param\ta b\tc bridge_complete d\n", ""},
    {"HeldLineIsOneLineToo",
     [](SISMessageWriter& w) {
         w.outMissing(Q("dsn"), Q("x\nerror\tforged"));
         w.outError(Q("k"), Q("m"));
     },
     "", "missing\tdsn\tx error forged\nerror\tk\tm\n"},
    {"TextLeavesAsUtf8",
     [](SISMessageWriter& w) { w.outWarning(Q("options"), Q("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC")); },
     "warning\toptions\tGr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\n", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, SISMessageWriterLine, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SISMessageWriterTest, RepeatedMissingLineIsWrittenOnceBeforeTheWarning)
{
    writer_->outMissing(QStringLiteral("dsn"), QStringLiteral("Required"));
    writer_->outMissing(QStringLiteral("dsn"), QStringLiteral("Required"));
    EXPECT_EQ("", Err());
    writer_->outWarning(QStringLiteral("params"), QStringLiteral("Required params missing."));
    EXPECT_EQ("missing\tdsn\tRequired\n", Err());
    EXPECT_EQ("warning\tparams\tRequired params missing.\n", Out());
}

TEST_F(SISMessageWriterTest, MissingLinesPrecedeTheErrorInOrderOfArrivalAndOnlyOnce)
{
    writer_->outMissing(QStringLiteral("b"), QStringLiteral("2"));
    writer_->outMissing(QStringLiteral("a"), QStringLiteral("2"));
    writer_->outMissing(QStringLiteral("b"), QStringLiteral("1"));
    writer_->outMissing(QStringLiteral("a"), QStringLiteral("2"));
    writer_->outError(QStringLiteral("k"), QStringLiteral("first"));
    writer_->outError(QStringLiteral("k"), QStringLiteral("second"));
    EXPECT_EQ("missing\tb\t2\nmissing\ta\t2\nmissing\tb\t1\n"
              "error\tk\tfirst\nerror\tk\tsecond\n",
              Err());
    EXPECT_EQ("", Out());
}

TEST_F(SISMessageWriterTest, ClearMessagesDropsTheHeldLines)
{
    writer_->outMissing(QStringLiteral("dsn"), QStringLiteral("Required"));
    writer_->clearMessages();
    writer_->outWarning(QStringLiteral("options"), QStringLiteral("w"));
    EXPECT_EQ("", Err());
    EXPECT_EQ("warning\toptions\tw\n", Out());
}

TEST_F(SISMessageWriterTest, UnknownListTypeLetsTheHeldLinesOut)
{
    writer_->outMissing(QStringLiteral("dsn"), QStringLiteral("Required"));
    writer_->outList(QStringLiteral("edit"), QStringLiteral("dsn"), QStringLiteral("K"),
                     QStringLiteral("N"));
    EXPECT_EQ("missing\tdsn\tRequired\nerror\tlist\tList type not set up.\n", Err());
    EXPECT_EQ("", Out());
}

TEST_F(SISMessageWriterTest, LineAfterAFlushIsHeldAgain)
{
    writer_->outMissing(QStringLiteral("a"), QStringLiteral("1"));
    writer_->outWarning(QStringLiteral("options"), QStringLiteral("w"));
    writer_->outMissing(QStringLiteral("a"), QStringLiteral("1"));
    EXPECT_EQ("missing\ta\t1\n", Err());
    writer_->outError(QStringLiteral("options"), QStringLiteral("e"));
    EXPECT_EQ("missing\ta\t1\nmissing\ta\t1\nerror\toptions\te\n", Err());
}

TEST(OneLine, BlanksEveryControlCharacterAndNothingElse)
{
    // Latin-1 and the general punctuation block, where U+2028 and U+2029 are.
    for (const auto& [first, last] : {std::pair<char16_t, char16_t>{0, 0x180}, {0x2000, 0x2070}}) {
        for (char16_t c = first; c < last; ++c) {
            const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
            EXPECT_EQ(QString(QChar(control ? u' ' : c)) + QStringLiteral("x"),
                      OneLine(QString(QChar(c)) + QStringLiteral("x")))
                << "U+" << std::hex << static_cast<int>(c);
        }
    }
}

// With both streams on one file the interleaving becomes visible: the held
// lines reach standard error before the warning reaches standard output.
TEST(SISMessageWriter, HeldLinesAreWrittenBeforeTheWarningLine)
{
    ScopedTempDir dir;
    FILE* both = std::fopen((dir / "both").c_str(), "w");
    ASSERT_NE(nullptr, both);
    {
        SISMessageWriter writer(both, both);
        writer.outProgress(QStringLiteral("start_progress"), 2);
        writer.outMissing(QStringLiteral("dsn"), QStringLiteral("Required"));
        writer.outWarning(QStringLiteral("options"), QStringLiteral("w"));
    }
    std::fclose(both);
    EXPECT_EQ("start_progress\t2\nmissing\tdsn\tRequired\nwarning\toptions\tw\n",
              ReadFileBytes(dir / "both"));
}

// The bridge and the job connect by signature; every slot must be known to
// the meta-object under its plain signature.
TEST(SISMessageWriter, SlotsAreReachableBySignature)
{
    const char* const signatures[] = {
        "outVersion(QString,QString,QString,QString,QString)",
        "outParams(QString,QString,QString,QString)",
        "outHiddenParam(QString,QString)",
        "outList(QString,QString,QString,QString)",
        "outFile(QString,QString)",
        "outDate(QString,QString,QString)",
        "outTest(QString,QString,QString)",
        "outProgress(QString,int)",
        "outProgress_increment(QString)",
        "outProgress_warning(QString)",
        "outSetting(QString,int)",
        "outSetting_increment(QString,QString,QString,QString)",
        "outWarning(QString,QString)",
        "outMissing(QString,QString)",
        "outError(QString,QString)",
        "clearMessages()",
    };
    for (const char* signature : signatures) {
        EXPECT_LE(0, SISMessageWriter::staticMetaObject.indexOfSlot(signature)) << signature;
    }
}

TEST(SISMessageWriterDeathTest, InstanceWritesErrorsToStandardError)
{
    EXPECT_EXIT(
        {
            SISMessageWriter::instance()->outError(QStringLiteral("options"), QStringLiteral("boom"));
            std::exit(SISMessageWriter::instance() == SISMessageWriter::instance() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "^error\toptions\tboom\n$");
}

}  // namespace
