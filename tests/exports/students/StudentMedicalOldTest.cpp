// The older layout's medical files in whole runs: a database without the
// medical table still succeeds, and phone numbers that cannot be laid out
// are logged. Both drivers.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dataaccess/JobLog.h"
#include "engine/support/SampleRun.h"
#include "support/TestSupport.h"
#include "utility/XException.h"

namespace {

const SampleCase kOldLayout[] = {
    {TestDriver::kSqlite, SampleLayout::kOld},
    {TestDriver::kPostgres, SampleLayout::kOld},
};

const char* const kMedicalFiles[] = {"StuMedAlert.tef", "StuMedNotes.tef", "StudentDentist.tef",
                                     "StuOptometrist.tef"};

// The console's log lines of one level (its padded name), as method and
// message joined by a TAB.
std::vector<std::string> LoggedAt(const std::string& out, const std::string& levelName)
{
    const std::string head = "log\t" + levelName + "\t";
    std::vector<std::string> lines;
    for (const std::string& line : Lines(out)) {
        if (line.rfind(head, 0) == 0) {
            const auto method = line.find('\t', head.size());
            lines.push_back(line.substr(method + 1));
        }
    }
    return lines;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    for (const std::string& candidate : lines) {
        if (candidate == line) {
            return true;
        }
    }
    return false;
}

class OldLayoutRun : public ::testing::TestWithParam<SampleCase> {};

TEST_P(OldLayoutRun, WithoutTheMedicalTableSkipsTheFourMedicalFiles)
{
    auto sample = MakeEngine(GetParam(), "old-without-stud-med");
    if (!sample) {
        return;
    }
    SampleRun run(*sample);
    const ProgramResult result = run.Run();
    EXPECT_EQ(0, result.exitCode) << result.err;
    const auto files = run.Files();
    ASSERT_EQ(1u, files.count("BridgeStatus.tmp"));
    EXPECT_NE(std::string::npos, files.at("BridgeStatus.tmp").find("\tSucceeded\t")) << files.at("BridgeStatus.tmp");

    const auto progress = LoggedAt(result.out, "Progress     ");
    const char* const skipping = "\tSTUD_MED table does not exist, skipping";
    for (const char* method : {"ExpEngine::CreateStudentMed", "ExpEngine::CreateStudentDentist_old",
                               "ExpEngine::CreateStudentEyeDoctor_old"}) {
        EXPECT_TRUE(Contains(progress, method + std::string(skipping))) << method << "\n" << result.out;
    }
    int skipped = 0;
    for (const std::string& line : progress) {
        skipped += line.find(skipping) != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(4, skipped);

    for (const char* file : kMedicalFiles) {
        EXPECT_EQ(0u, files.count(file)) << file;
        EXPECT_EQ(std::string::npos, files.at("Korvadel.TDE").find(file)) << file;
    }
    // The steps after them ran.
    EXPECT_EQ(1u, files.count("StudentCon.tef"));
    EXPECT_EQ(1u, files.count("StudentCon2.tef"));
}

// Numbers the phone rule cannot lay out go out as typed, each with its
// warning in the run's log (only the run's students are read).
TEST_P(OldLayoutRun, LogsThePhoneNumbersItCannotLayOut)
{
    auto sample = MakeEngine(GetParam());
    if (!sample) {
        return;
    }
    SampleRun run(*sample);
    const ProgramResult result = run.Run();
    EXPECT_EQ(0, result.exitCode) << result.err;
    // The warnings of these files' tables; other exports format phones too.
    const std::vector<std::string> ours = {"Student Medical Alert", "Student Medical Notes", "Student Dentist",
                                           "Student Eye Doctor", "Student Contacts", "Student Contact Lodging"};
    bool inOurs = false;
    std::vector<std::string> warnings;
    for (const std::string& line : LoggedAt(result.out, "Informational")) {
        const std::string reading = "TaskBase::PutJobText\tReading ";
        if (line.rfind(reading, 0) == 0) {
            inOurs = Contains(ours, line.substr(reading.size(), line.size() - reading.size() - 3));
        } else if (inOurs && line.rfind("\tPhone number: ", 0) == 0) {
            warnings.push_back(line.substr(1));
        }
    }
    const std::string rest =
        ", cannot parse into right format.  This means that the phone number in your database is not in phone number "
        "format.";
    // The medical files in student order, then the contacts.
    EXPECT_EQ((std::vector<std::string>{"Phone number: SEE FILE" + rest, "Phone number: 02-1234" + rest,
                                        "Phone number: CALL OFFICE" + rest, "Phone number: 61-555 x9" + rest}),
              warnings)
        << result.out;
}

INSTANTIATE_TEST_SUITE_P(Sample, OldLayoutRun, ::testing::ValuesIn(kOldLayout),
                         [](const ::testing::TestParamInfo<SampleCase>& info) { return SampleCaseName(info.param); });

// The medical table exists only in the older layout: the exports refuse
// the newer one and leave no reference of their plan behind.
TEST(StudentMedicalOldOnNewLayout, Raises)
{
    auto sample = MakeEngine({TestDriver::kSqlite, SampleLayout::kNew});
    if (!sample) {
        return;
    }
    ASSERT_TRUE(sample->PrepareRun());
    JobLog log(sample->engine);
    try {
        sample->engine.CreateStudentDentist_old();
        FAIL() << "the newer layout has no STUD_MED";
    } catch (const XException& e) {
        EXPECT_EQ("Stu Med does not exist for this version", std::string(e.what()));
    }
    EXPECT_TRUE(log.Has(5, "Stu Med does not exist for this version"));
    EXPECT_EQ(nullptr, sample->engine.studentKeyField);
}

}  // namespace
