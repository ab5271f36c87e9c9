// Whole runs where the timetable steps cannot be written: a guarded step
// that fails leaves neither its data file nor its section in the main file,
// and the run goes on and succeeds; a missing terms or sections table is
// no failure at all. Both drivers.
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/support/SampleRun.h"
#include "support/TestSupport.h"

namespace {

const std::set<std::string> kTimetableSteps = {"CreateTerms",  "CreateSectionSchedules", "CreateSECTION",
                                               "CreateCOURSE", "CreateSTU_SCHEDULE",     "CreateSectionCalendar"};

struct GuardCase {
    const char* name;
    SampleLayout layout;
    const char* variant;
    std::vector<std::string> failedSteps;  // in run order
    std::vector<std::string> missingFiles;
    std::vector<std::string> writtenFiles;
    // A line one of the written files must hold.
    std::string file;
    std::string line;
};

void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

const GuardCase kGuardCases[] = {
    // Meetings, courses and schedules read tables only the newer layout has.
    {"OldLayout",
     SampleLayout::kOld,
     nullptr,
     {"CreateSectionSchedules", "CreateCOURSE", "CreateSTU_SCHEDULE", "CreateSectionCalendar"},
     {"SectionSchedule.tef", "Courses.tef", "StudentSched.tef", "Section1.tef"},
     {"Terms.tef", "Sections.tef"},
     "Sections.tef",
     "0101\tMath 7\tMA7\t2025\t042\r\n"},
    // The courses fail after declaring all their columns, the section
    // calendar at its first table. Without terms the term lookup is empty:
    // the meetings carry their term ids, while periods still show codes.
    {"NewLayoutWithoutTermsAndSections",
     SampleLayout::kNew,
     "new-without-terms-and-sections",
     {"CreateCOURSE", "CreateSectionCalendar"},
     {"Terms.tef", "Sections.tef", "Courses.tef", "Section1.tef"},
     {"SectionSchedule.tef", "StudentSched.tef"},
     "SectionSchedule.tef",
     "14001\tA\t1\t6101\tMWF\tRoom 12\t4001\t4002\r\n"},
};

// "Problem <step>, skipping..." lines of the run's own method, for the
// timetable steps, as the step names in order.
std::vector<std::string> FailedTimetableSteps(const std::string& out)
{
    const std::string head = "Problem ";
    const std::string tail = ", skipping...";
    std::vector<std::string> steps;
    for (const std::string& line : Lines(out)) {
        const auto method = line.find("\tExpEngine::Execute\t" + head);
        if (line.rfind("log\tInformational\t", 0) != 0 || method == std::string::npos ||
            line.size() < tail.size() || line.compare(line.size() - tail.size(), tail.size(), tail) != 0) {
            continue;
        }
        const auto start = method + std::string("\tExpEngine::Execute\t").size() + head.size();
        const std::string step = line.substr(start, line.size() - tail.size() - start);
        if (kTimetableSteps.count(step) != 0) {
            steps.push_back(step);
        }
    }
    return steps;
}

class TimetableGuards : public ::testing::TestWithParam<std::tuple<TestDriver, GuardCase>> {};

TEST_P(TimetableGuards, LeaveNoTraceOfAFailedStepAndTheRunGoesOn)
{
    const auto& [driver, c] = GetParam();
    auto sample = MakeEngine({driver, c.layout}, c.variant);
    if (!sample) {
        return;
    }
    SampleRun run(*sample);
    const ProgramResult result = run.Run();
    ASSERT_EQ(0, result.exitCode) << result.err << result.out;
    const auto files = run.Files();
    EXPECT_NE(std::string::npos, files.at("BridgeStatus.tmp").find("\tSucceeded\t"));
    EXPECT_EQ(c.failedSteps, FailedTimetableSteps(result.out)) << result.out;

    const std::string& main = files.at("Korvadel.TDE");
    for (const std::string& file : c.missingFiles) {
        EXPECT_EQ(0u, files.count(file)) << file;
        EXPECT_EQ(std::string::npos, main.find("\"" + file + "\"")) << file;
    }
    for (const std::string& file : c.writtenFiles) {
        EXPECT_EQ(1u, files.count(file)) << file;
        EXPECT_NE(std::string::npos, main.find("#include \"" + file + "\"")) << file;
    }
    ASSERT_EQ(1u, files.count(c.file));
    EXPECT_NE(std::string::npos, files.at(c.file).find(c.line)) << files.at(c.file);
    // The steps after them ran.
    EXPECT_EQ(1u, files.count("AttCodes.tef"));
}

std::string GuardCaseName(const ::testing::TestParamInfo<std::tuple<TestDriver, GuardCase>>& info)
{
    return std::string(std::get<1>(info.param).name) + "On" + TestDriverName(std::get<0>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Sample, TimetableGuards,
                         ::testing::Combine(::testing::Values(TestDriver::kSqlite, TestDriver::kPostgres),
                                            ::testing::ValuesIn(kGuardCases)),
                         GuardCaseName);

}  // namespace
