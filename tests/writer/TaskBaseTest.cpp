/*
 * Checks how TaskBase turns a job's settings and mask into a progress total, and what it logs when
 * a run succeeds, fails or throws. ScriptedJob replaces only the Run step and records each signal
 * in one ordered list, which the tests then search or index. Tests that need a known update date
 * save one into a temporary folder before calling Execute with that folder as "path". Execute must
 * therefore come after the configuration file, the weights and the scripted outcome are in place.
 */
#include "writer/TaskBase.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "utility/XException.h"
#include "writer/SchoolConfig.h"

namespace {

struct Emitted {
    std::string kind;  // "log", "inc", "warn", "progress", "error"
    // The log level for "log", the announced total for "progress", and 0 for the other kinds.
    int level;
    std::string text;
    // For "error" this holds the signal's key instead of a method name; it stays empty for the
    // progress kinds.
    std::string method;
};

// A job with the engine's weights whose Run is scripted.
class ScriptedJob : public TaskBase {
public:
    ScriptedJob()
    {
        // These weights feed the expected sums below, so changing one here shifts the totals in
        // kProgressCases. A test may still overwrite an exposed weight before Execute.
        setupTotal_ = 2;
        lutTotal_ = 25;
        importTotal_ = 46;
        dailyAttTotal_ = 1;
        periodAttTotal_ = 1;
        connect(this, &TaskBase::writeLog, [this](int level, const QString& text, const QString& method) {
            emitted.push_back({"log", level, text.toStdString(), method.toStdString()});
        });
        connect(this, &TaskBase::writeProgressIncrement,
                [this](const QString& text) { emitted.push_back({"inc", 0, text.toStdString(), ""}); });
        connect(this, &TaskBase::writeProgressWarning,
                [this](const QString& text) { emitted.push_back({"warn", 0, text.toStdString(), ""}); });
        connect(this, &TaskBase::writeProgress, [this](const QString& tag, int total) {
            emitted.push_back({"progress", total, tag.toStdString(), ""});
        });
        connect(this, &TaskBase::writeError, [this](const QString& key, const QString& text) {
            emitted.push_back({"error", 0, text.toStdString(), key.toStdString()});
        });
    }

    bool Run(ValuesMap, int) override
    {
        // A scripted throw wins over runResult, so a test sets one or the other.
        if (!throwText.empty()) {
            throw XException(throwText.c_str(), 0);
        }
        return runResult;
    }

    bool Logged(int level, const std::string& text) const
    {
        for (const Emitted& e : emitted) {
            if (e.kind == "log" && e.level == level && e.text == text) {
                return true;
            }
        }
        return false;
    }

    // Gives the total of the first "start_progress" signal, or -1 if none was sent, which lets a
    // test prove that a run stopped before progress began.
    int ProgressTotal() const
    {
        for (const Emitted& e : emitted) {
            if (e.kind == "progress" && e.text == "start_progress") {
                return e.level;
            }
        }
        return -1;
    }

    using TaskBase::dailyAttTotal_;
    using TaskBase::setupTotal_;
    using TaskBase::stamp_;
    using TaskBase::tdeFolder_;

    std::vector<Emitted> emitted;
    std::string throwText;
    bool runResult = true;
};

// SchoolConfig.xml in folder with an update date days before today.
void SaveUpdateDate(const std::string& folder, int daysBack)
{
    XVector items(5, CompareSchoolConfigItems);
    // Subtracting a negative daysBack moves the date forward, which is how the future update case
    // is made.
    const XDate date(XDateTime::Now().date.DayNumber() - daysBack);
    SetSchoolConfigItem(&items, MakeUpdateDateItem(date.Format("dd-mmm-yyyy")));
    XFileSet atOnce;
    WriteSchoolConfig(XFileSpec(folder.c_str()), &items, atOnce);
    DeleteSchoolConfigItems(&items);
}

struct ProgressCase {
    const char* name;
    int mask;
    int daysBack;  // negative: an update date in the future
    // A null switch leaves its key out of the settings altogether, which is a different input from
    // the text "false".
    const char* daily;
    const char* period;
    int expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.name; }

class ProgressTotal : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressTotal, FollowsTheMaskTheSwitchesAndTheDaysSinceTheUpdate)
{
    const ProgressCase& c = GetParam();
    ScopedTempDir dir;
    SaveUpdateDate(dir.Path(), c.daysBack);
    ScriptedJob job;
    ValuesMap values{{QStringLiteral("path"), QString::fromStdString(dir.Path())}};
    if (c.daily) {
        values[QStringLiteral("filterdaily")] = QString::fromLatin1(c.daily);
    }
    if (c.period) {
        values[QStringLiteral("filterperiod")] = QString::fromLatin1(c.period);
    }
    EXPECT_TRUE(job.Execute(values, c.mask));
    EXPECT_EQ(c.expected, job.ProgressTotal());
}

// Bit 1 selects the import and bit 2 the attendance; -1 sets both. Each attendance part that is
// switched on adds its units plus 1, where units are the days since the update divided by 6,
// rounded down, and at least 1. Twenty days give 20 / 6 = 3, so 4 per part and 2 + 25 + 2 + 46 + 4
// + 4 = 83. Eleven days give 1 unit, so 2 per part.
const ProgressCase kProgressCases[] = {
    {"ImportOnlyIgnoresTheSwitches", 1, 20, "true", "true", 2 + 25 + 2 + 46},
    {"NoBitsIsSetupAndLookups", 0, 20, "true", "true", 2 + 25 + 2},
    {"TwentyDaysIsThreeUnitsEach", -1, 20, "true", "true", 83},
    {"AttendanceOnlyLeavesOutTheImport", 2, 20, "true", "true", 2 + 25 + 2 + 4 + 4},
    {"ElevenDaysIsOneUnit", -1, 11, "true", "true", 2 + 25 + 2 + 46 + 2 + 2},
    {"AnUpdateTodayIsOneUnit", -1, 0, "true", "true", 2 + 25 + 2 + 46 + 2 + 2},
    {"AFutureUpdateIsOneUnit", -1, -5, "true", "true", 2 + 25 + 2 + 46 + 2 + 2},
    {"DailyOffLeavesOutItsPart", -1, 20, "false", "true", 2 + 25 + 2 + 46 + 4},
    {"MissingSwitchesCountAsOff", -1, 20, nullptr, nullptr, 2 + 25 + 2 + 46},
};

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ProgressTotal, ::testing::ValuesIn(kProgressCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TaskBase, WithoutAnUpdateTheSchoolYearStartsOnTheThirdOfSeptember)
{
    ScopedTempDir dir;
    ScriptedJob job;
    ValuesMap values{{QStringLiteral("path"), QString::fromStdString(dir.Path())},
                     {QStringLiteral("filterdaily"), QStringLiteral("true")}};
    ASSERT_TRUE(job.Execute(values, 2));
    int year = 0;
    int month = 0;
    int day = 0;
    const XDate today = XDateTime::Now().date;
    today.ToYMD(year, month, day);
    // From January to August the school year began in the previous calendar year. On 1 and 2
    // September the start lies ahead of today, and the minimum of 1 below covers that.
    const XDate start = XDate::FromYMD(month < 9 ? year - 1 : year, 9, 3);
    // On 3 December, for example, 91 days have passed, 91 / 6 gives 15 units, and the expected
    // total is 2 + 25 + 2 + 15 + 1 = 45.
    const int units = std::max(1, (today.DayNumber() - start.DayNumber()) / 6);
    EXPECT_EQ(2 + 25 + 2 + units + 1, job.ProgressTotal());
}

TEST(TaskBase, AWeightOfZeroIsLoggedAndCountsNothing)
{
    ScopedTempDir dir;
    SaveUpdateDate(dir.Path(), 20);
    ScriptedJob job;
    job.dailyAttTotal_ = 0;
    ValuesMap values{{QStringLiteral("path"), QString::fromStdString(dir.Path())},
                     {QStringLiteral("filterdaily"), QStringLiteral("true")}};
    ASSERT_TRUE(job.Execute(values, 2));
    // With a weight of 0 the extra 1 of the daily part disappears too, not just its units.
    EXPECT_EQ(2 + 25 + 2, job.ProgressTotal());
    EXPECT_TRUE(job.Logged(7, "Calculating Progress Size: Daily Att total is 0 or less"));
}

TEST(TaskBase, ExecuteAnnouncesTheFolderAndTheUpdateDate)
{
    ScopedTempDir dir;
    ScriptedJob job;
    ASSERT_TRUE(job.Execute({{QStringLiteral("path"), QString::fromStdString(dir.Path() + "out")}}, 1));
    // The folder was passed without a closing slash, and Execute is expected to add it.
    EXPECT_EQ(dir.Path() + "out/", std::string(job.tdeFolder_.path));
    EXPECT_EQ("inc", job.emitted.at(0).kind);
    EXPECT_EQ("Starting Execution...", job.emitted.at(0).text);
    EXPECT_TRUE(job.Logged(7, "TDE Folder is: " + dir.Path() + "out/"));
    // No configuration was saved in this folder, so the date after the colon is empty.
    EXPECT_TRUE(job.Logged(7, "Update Date is: "));
}

TEST(TaskBase, AThrowingRunIsLoggedOnceAndFails)
{
    ScopedTempDir dir;
    ScriptedJob job;
    job.throwText = "Could not open file ( 13 ): /x";
    EXPECT_FALSE(job.Execute({{QStringLiteral("path"), QString::fromStdString(dir.Path())}}, 1));
    EXPECT_TRUE(job.Logged(3, "Could not open file ( 13 ): /x"));
    // The closing failure line belongs to a Run that returns false; an exception leaves only its
    // own text.
    EXPECT_FALSE(job.Logged(5, "Bridge execution failed, consult logs for more information."));
}

TEST(TaskBase, AFailingRunSaysSo)
{
    ScopedTempDir dir;
    ScriptedJob job;
    job.runResult = false;
    EXPECT_FALSE(job.Execute({{QStringLiteral("path"), QString::fromStdString(dir.Path())}}, 1));
    EXPECT_TRUE(job.Logged(5, "Bridge execution failed, consult logs for more information."));
}

TEST(TaskBase, AnOutputFolderThatCannotBeMadeStopsTheRun)
{
    ScopedTempDir dir;
    // An ordinary file stands where a parent folder is needed, so creating "file/out" beneath it
    // fails with "Not a directory".
    WriteFileBytes(dir / "file", "not a folder");
    ScriptedJob job;
    EXPECT_FALSE(job.Execute({{QStringLiteral("path"), QString::fromStdString(dir / "file/out")}}, 1));
    const std::string text = "Could not create tde folder: " + dir / "file/out" + " (Not a directory)";
    EXPECT_TRUE(job.Logged(3, text));
    EXPECT_EQ(-1, job.ProgressTotal());
    bool errorLine = false;
    for (const Emitted& e : job.emitted) {
        // The key of the error signal was stored in method, so this looks for the key "file"
        // together with the same text as the log line.
        errorLine |= e.kind == "error" && e.method == "file" && e.text == text;
    }
    EXPECT_TRUE(errorLine);
}

TEST(TaskBase, LogLevelsFiveAndSixAlsoReachTheProgressBar)
{
    ScriptedJob job;
    job.Log(5, "step", "M");
    job.Log(6, "careful", "M");
    job.PutJobText("job text");
    EXPECT_THROW(job.LogAndThrow(3, "stop", "M"), XException);
    // Levels 5 and 6 and PutJobText each leave two entries, the progress one first and then the
    // log line. LogAndThrow at level 3 leaves just its log line, which makes 2 + 2 + 2 + 1 = 7.
    ASSERT_EQ(7u, job.emitted.size());
    EXPECT_EQ("inc", job.emitted[0].kind);
    EXPECT_EQ("warn", job.emitted[2].kind);
    EXPECT_EQ("careful", job.emitted[2].text);
    EXPECT_EQ("inc", job.emitted[4].kind);
    EXPECT_EQ("TaskBase::PutJobText", job.emitted[5].method);
    EXPECT_EQ(3, job.emitted[6].level);
}

TEST(TaskBase, StampNowLeavesTheMomentAndEndsInOneBlank)
{
    ScriptedJob job;
    const XString text = job.StampNow();
    EXPECT_FALSE(job.stamp_.date.IsNull());
    // The expected text is built from the stored stamp_ and not from a second clock reading, so a
    // second ticking over cannot break the comparison.
    EXPECT_EQ(ToStd(job.stamp_.Format("dd/mm/yyyy|hh:nn:ss")) + " ", ToStd(text));
}

}  // namespace
