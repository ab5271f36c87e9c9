// Whole runs of the real executable on the sample database, both layouts,
// both drivers: every file written compared with the expected files.
#include <string>

#include <gtest/gtest.h>

#include "engine/support/SampleRun.h"
#include "support/TestSupport.h"

namespace {

const SampleCase kRunCases[] = {
    {TestDriver::kSqlite, SampleLayout::kNew},
    {TestDriver::kSqlite, SampleLayout::kOld},
    {TestDriver::kPostgres, SampleLayout::kNew},
    {TestDriver::kPostgres, SampleLayout::kOld},
};

class WholeRun : public ::testing::TestWithParam<SampleCase> {};

TEST_P(WholeRun, WritesTheExpectedImportSetAndUpdates)
{
    auto sample = MakeEngine(GetParam());
    if (!sample) {
        return;
    }
    SampleRun run(*sample);
    const ProgramResult first = run.Run();
    EXPECT_EQ(0, first.exitCode) << first.err;
    auto files = run.Files();
    files["protocol.txt"] = MaskStamps(ProtocolOf(first.out));
    ExpectFiles(GetParam(), "first", files);

    // The next day, one code changed since: the update file carries it alone.
    sample->db.Run(GetParam().layout == SampleLayout::kNew
                       ? "UPDATE STU_ATTENDANCE SET FK_ATTENDANCE_CODE = 18003, LAST_UPDATE_DATE = '2026-03-17' "
                         "WHERE PK_ID = 9103"
                       : "UPDATE STU_BASE SET LAST_NAME = 'Ashford-Lee' WHERE STUDENT_ID = 'S1001'");
    const ProgramResult second = run.Run("2026-03-17");
    EXPECT_EQ(0, second.exitCode) << second.err;
    files = run.Files();
    files["protocol.txt"] = MaskStamps(ProtocolOf(second.out));
    ExpectFiles(GetParam(), "second", files);
}

INSTANTIATE_TEST_SUITE_P(Sample, WholeRun, ::testing::ValuesIn(kRunCases),
                         [](const ::testing::TestParamInfo<SampleCase>& info) { return SampleCaseName(info.param); });

}  // namespace
