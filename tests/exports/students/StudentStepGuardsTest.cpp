// Whole runs of the real executable where the student steps cannot all be
// written, both drivers: a guarded step that fails leaves neither its data
// file (new or from an earlier run) nor its section in the main file and
// the run goes on; an unguarded one ends the run as failed; the steps of
// the newer layout's medical record do not run on the older layout.
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/support/SampleRun.h"
#include "support/TestSupport.h"

namespace {

const std::set<std::string> kStudentSteps = {
    "CreateStudentBase",        "CreateStudentAlert",   "CreateStudentMedAlerts", "CreateStudentDoctor",
    "CreateStudentOptometrist", "CreateStudentDentist", "CreateStudentHospital",  "CreateSTU_MEDICATION",
    "CreateSTU_PHYSICAL"};

// The student steps the run logged as skipped ("Problem <step>,
// skipping..." of ExpEngine::Execute), in order.
std::vector<std::string> SkippedStudentSteps(const std::string& out)
{
    const std::string head = "\tExpEngine::Execute\tProblem ";
    const std::string tail = ", skipping...";
    std::vector<std::string> steps;
    for (std::string line : Lines(out)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const auto at = line.find(head);
        if (at == std::string::npos || line.size() < at + head.size() + tail.size() ||
            line.compare(line.size() - tail.size(), tail.size(), tail) != 0) {
            continue;
        }
        const std::string step = line.substr(at + head.size(), line.size() - tail.size() - at - head.size());
        if (kStudentSteps.count(step) != 0) {
            steps.push_back(step);
        }
    }
    return steps;
}

struct StepCase {
    const char* name;
    SampleLayout layout;
    const char* setup;  // SQL run on the sample first, or null
    bool succeeds;
    std::vector<std::string> skipped;  // student steps, in run order
    std::vector<std::string> missing;  // neither file nor section
    std::vector<std::string> written;  // file and section
    std::vector<std::string> said;     // texts of the run's output
    std::vector<std::string> unsaid;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

const StepCase kStepCases[] = {
    // Medications and physicals have no tables there; the providers and
    // medical alerts of the newer record are not even started.
    {"OlderLayout",
     SampleLayout::kOld,
     nullptr,
     true,
     {"CreateSTU_MEDICATION", "CreateSTU_PHYSICAL"},
     {"StuMedication.tef", "StuPhysical.tef", "StudentDoctor.tef", "StuHospital.tef"},
     {"Students.tef", "StuAlert.tef"},
     {"Table does not exist : STU_MEDICATION", "Table does not exist : STU_PHYSICAL"},
     {"Reading Student Doctor...", "Reading Student Hospital...", "Med Alerts do not exist for this version"}},
    // The older alert joins on the student's start year as well.
    {"OlderAlertWithoutStartYear",
     SampleLayout::kOld,
     "ALTER TABLE STU_BASE DROP COLUMN START_YY",
     true,
     {"CreateStudentAlert", "CreateSTU_MEDICATION", "CreateSTU_PHYSICAL"},
     {"StuAlert.tef"},
     {"Students.tef"},
     {"Field does not exist : START_YY in table STU_BASE"},
     {}},
    // Only the clinic may be missing: its column and declaration go.
    {"NewerLayoutWithoutClinic",
     SampleLayout::kNew,
     "ALTER TABLE STU_MEDICAL DROP COLUMN CLINIC_OR_PRIVATE",
     true,
     {},
     {},
     {"StudentDoctor.tef"},
     {},
     {"\"Clinic\""}},
    // Unguarded: the run ends at the medical alerts.
    {"NewerLayoutWithoutMedicalAlerts",
     SampleLayout::kNew,
     "DROP TABLE STU_MED_ALERT",
     false,
     {},
     {"StuMedAlert.tef", "StudentDoctor.tef"},
     {},
     {"Table does not exist : STU_MED_ALERT"},
     {"Reading Student Doctor..."}},
    // A field the dentist's row condition needs ends the run there.
    {"NewerLayoutWithoutDentistPhone",
     SampleLayout::kNew,
     "ALTER TABLE STU_MEDICAL DROP COLUMN DENTIST_PHONE",
     false,
     {},
     {"StudentDentist.tef", "StuHospital.tef"},
     {},
     {"Primary field NULL in XODBC::AddCondition."},
     {"Reading Student Hospital..."}},
};

class StudentStepGuards : public ::testing::TestWithParam<std::tuple<TestDriver, StepCase>> {};

TEST_P(StudentStepGuards, SkipOrEndAsTheirStepsAre)
{
    const auto& [driver, c] = GetParam();
    auto sample = MakeEngine({driver, c.layout});
    if (!sample) {
        return;
    }
    if (c.setup != nullptr) {
        sample->db.Run(c.setup);
    }
    SampleRun run(*sample);
    const ProgramResult result = run.Run();
    const auto files = run.Files();
    EXPECT_NE(std::string::npos, files.at("BridgeStatus.tmp").find(c.succeeds ? "\tSucceeded\t" : "\tFailed\t"))
        << result.out;
    EXPECT_EQ(c.skipped, SkippedStudentSteps(result.out)) << result.out;
    const std::string main = files.count("Korvadel.TDE") != 0 ? files.at("Korvadel.TDE") : std::string();
    EXPECT_EQ(c.succeeds, !main.empty()) << "the main file is written when the run gets through";
    for (const std::string& file : c.missing) {
        EXPECT_EQ(0u, files.count(file)) << file;
        EXPECT_EQ(std::string::npos, main.find("\"" + file + "\"")) << file;
    }
    for (const std::string& file : c.written) {
        EXPECT_EQ(1u, files.count(file)) << file;
        EXPECT_NE(std::string::npos, main.find("#include \"" + file + "\"")) << file;
    }
    for (const std::string& text : c.said) {
        EXPECT_NE(std::string::npos, result.out.find(text)) << text;
    }
    for (const std::string& text : c.unsaid) {
        EXPECT_EQ(std::string::npos, result.out.find(text)) << text;
        EXPECT_EQ(std::string::npos, main.find(text)) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Sample, StudentStepGuards,
                         ::testing::Combine(::testing::Values(TestDriver::kSqlite, TestDriver::kPostgres),
                                            ::testing::ValuesIn(kStepCases)),
                         [](const ::testing::TestParamInfo<std::tuple<TestDriver, StepCase>>& info) {
                             return std::string(std::get<1>(info.param).name) + "On" +
                                    TestDriverName(std::get<0>(info.param));
                         });

class StaleStudentFile : public ::testing::TestWithParam<TestDriver> {};

// A file an earlier run wrote into the folder goes when its step fails:
// the host would otherwise import yesterday's physicals as today's.
TEST_P(StaleStudentFile, GoesWithItsSectionWhenTheStepFails)
{
    auto sample = MakeEngine({GetParam(), SampleLayout::kNew});
    if (!sample) {
        return;
    }
    SampleRun run(*sample);
    ASSERT_EQ(0, run.Run().exitCode);
    ASSERT_EQ(1u, run.Files().count("StuPhysical.tef"));

    sample->db.Run(ReadFileBytes(std::string(KORVADEL_SAMPLE_DIR) + "/variants/new-without-physicals.sql"));
    const ProgramResult result = run.Run("2026-03-17");
    ASSERT_EQ(0, result.exitCode) << result.err;
    const auto files = run.Files();
    EXPECT_EQ(std::vector<std::string>{"CreateSTU_PHYSICAL"}, SkippedStudentSteps(result.out));
    EXPECT_EQ(0u, files.count("StuPhysical.tef"));
    EXPECT_EQ(std::string::npos, files.at("Korvadel.TDE").find("Student Physical"));
    EXPECT_EQ(1u, files.count("StuMedication.tef")) << "the step after it ran";
}

INSTANTIATE_TEST_SUITE_P(Sample, StaleStudentFile, ::testing::Values(TestDriver::kSqlite, TestDriver::kPostgres),
                         [](const ::testing::TestParamInfo<TestDriver>& info) {
                             return std::string(TestDriverName(info.param));
                         });

}  // namespace
