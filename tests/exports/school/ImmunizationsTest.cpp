// The immunisation exports: the category of a type, and the students'
// immunisations limited to the run's students.
#include <string>
#include <vector>

#include <QString>
#include <gtest/gtest.h>

#include "engine/support/EngineOnSample.h"
#include "engine/support/FormatterBench.h"
#include "support/TestSupport.h"

namespace {

struct CategoryCase {
    const char* name;
    const char* disease;
    const char* category;
};

void PrintTo(const CategoryCase& c, std::ostream* os) { *os << c.name; }

const CategoryCase kCategoryCases[] = {
    {"Immunization", "I", "Immunization"},
    {"PreviousDisease", "D", "Previous Disease"},
    {"PaddedCodeIsTrimmed", " D ", "Previous Disease"},
    {"LowerCase", "i", ""},
    {"LongerCodeStartingWithI", "ID", ""},
    {"OtherCode", "X", ""},
    {"Empty", "", ""},
    {"Null", nullptr, ""},
};

class ImmunizationCategory : public ::testing::TestWithParam<CategoryCase> {};

TEST_P(ImmunizationCategory, NamesOnlyTheTwoExactCodes)
{
    FormatterBench bench({"IMMUNIZATION_DISEASE"});
    if (!bench.Ready()) {
        return;
    }
    bench.AddRow({GetParam().disease});
    EXPECT_EQ(std::vector<std::string>{GetParam().category},
              bench.Run("IMMUNIZATION_DISEASE", Formatter(&ExpEngine::FormatImmunizationCategory)));
}

INSTANTIATE_TEST_SUITE_P(Cases, ImmunizationCategory, ::testing::ValuesIn(kCategoryCases),
                         [](const ::testing::TestParamInfo<CategoryCase>& info) {
                             return std::string(info.param.name);
                         });

class StudentImmunizations : public ::testing::TestWithParam<TestDriver> {};

// The table holds every school's records: students who are inactive (1005),
// at another school (1009) or here last year only (1010) must not reach the
// file. Two identical doses give one line; the keys go on from the note
// keys written before.
TEST_P(StudentImmunizations, WritesOnlyTheRunsStudentsWithRunningKeys)
{
    auto sample = MakeEngine({GetParam(), SampleLayout::kNew});
    if (!sample) {
        return;
    }
    ScopedTempDir dir;
    ASSERT_TRUE(sample->PrepareExports(dir.Path()));
    ExpEngine& engine = sample->engine;
    for (int noteKey = 1; noteKey <= 40; ++noteKey) {
        engine.FormatRunningNumber();
    }

    engine.CreateSTU_IMMUNIZATION();

    EXPECT_EQ("1001\tIMMUN\t41\t7801\tGiven at the clinic; Dr. Reyes\tDr. Reyes\t\t\t\t\r\n"
              "1002\tIMMUN\t42\t7806\tMother's record\t\t\t\t\t\r\n"
              "1003\tIMMUN\t43\t7802\tHad chickenpox at age 4\t\t\t\t\t\r\n"
              "1006\tIMMUN\t44\t7803\tBatch 42; Left arm\t\tBatch 42\t\tLeft arm\t\r\n",
              ReadFileBytes(dir / "StudentMedImmun.tef"));
    EXPECT_EQ(nullptr, engine.studentKeyField);
    EXPECT_EQ(nullptr, engine.userFieldRefs[0]);
}

INSTANTIATE_TEST_SUITE_P(Sample, StudentImmunizations, ::testing::Values(TestDriver::kSqlite, TestDriver::kPostgres),
                         [](const ::testing::TestParamInfo<TestDriver>& info) {
                             return std::string(TestDriverName(info.param));
                         });

}  // namespace
