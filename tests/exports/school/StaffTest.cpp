// The staff exports: the active flag of a staff member's status, and the
// older layout's staff assignments, which have nothing to write.
#include <filesystem>
#include <string>
#include <vector>

#include <QString>
#include <gtest/gtest.h>

#include "dataaccess/JobLog.h"
#include "engine/support/EngineOnSample.h"
#include "engine/support/FormatterBench.h"
#include "support/TestSupport.h"

namespace {

struct ActiveCase {
    const char* name;
    const char* status;
    const char* active;
};

void PrintTo(const ActiveCase& c, std::ostream* os) { *os << c.name; }

const ActiveCase kActiveCases[] = {
    {"Active", "A", "Y"},
    {"ActivePaddedIsTrimmed", " A ", "Y"},
    {"ActiveWithTab", "A\t", "Y"},
    {"LowerCase", "a", "N"},
    {"Inactive", "I", "N"},
    {"No", "N", "N"},
    {"YesIsNoStatus", "Y", "N"},
    {"Empty", "", "N"},
    {"Null", nullptr, "N"},
    // Only a whole quoted entry of the status list counts, never a part.
    {"QuotedStatus", "'A'", "N"},
    {"ListBracket", "(", "N"},
    {"TwoLetters", "AA", "N"},
};

class StaffActive : public ::testing::TestWithParam<ActiveCase> {};

TEST_P(StaffActive, IsYesOnlyForAnActiveStatus)
{
    FormatterBench bench({"ACTIVE"});
    if (!bench.Ready()) {
        return;
    }
    bench.AddRow({GetParam().status});
    EXPECT_EQ(std::vector<std::string>{GetParam().active},
              bench.Run("ACTIVE", Formatter(&ExpEngine::FormatStaffActive)));
}

INSTANTIATE_TEST_SUITE_P(Cases, StaffActive, ::testing::ValuesIn(kActiveCases),
                         [](const ::testing::TestParamInfo<ActiveCase>& info) { return std::string(info.param.name); });

// The older layout keeps no assignments: the step says so once and leaves
// neither a data file nor a table for the main file.
TEST(StaffAssignmentOnOlderLayout, WritesNothingAndSaysSo)
{
    auto sample = MakeEngine({TestDriver::kSqlite, SampleLayout::kOld});
    if (!sample) {
        return;
    }
    ASSERT_TRUE(sample->PrepareRun());
    ExpEngine& engine = sample->engine;
    ScopedTempDir dir;
    ASSERT_TRUE(engine.SetTDEFolder(QString::fromStdString(dir.Path())));
    JobLog log(engine);

    engine.CreateStaffAssignment();

    int said = 0;
    for (const JobLog::Line& line : log.lines) {
        if (line.message == "No useful information in Staff Assignment") {
            EXPECT_EQ(7, line.level);
            EXPECT_EQ("ExpEngine::CreateStaffAssignment", line.method);
            ++said;
        }
    }
    EXPECT_EQ(1, said);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

}  // namespace
