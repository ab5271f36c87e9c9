// The conduct and immunisation exports read tables of the newer layout
// only. On the older layout each fails at its first table, and neither its
// data file nor its section may reach the import set.
#include <filesystem>
#include <string>

#include <QString>
#include <gtest/gtest.h>

#include "engine/support/EngineOnSample.h"
#include "support/TestSupport.h"
#include "utility/XException.h"

namespace {

// One export and what its failure is checked against: the table its message has to name, and the
// data file that must not be left behind.
struct NewerLayoutExport {
    const char* name;
    // A pointer to a member function, so one test body can call each export on its own engine.
    void (ExpEngine::*create)();
    const char* table;
    const char* file;
};

void PrintTo(const NewerLayoutExport& c, std::ostream* os) { *os << c.name; }

// The table is the one the export misses first, which need not match the export's name: the notes,
// the incidents and the incident referrals all stop at INCIDENT.
const NewerLayoutExport kExports[] = {
    {"IncidentNotes", &ExpEngine::CreateIncidentNotes, "INCIDENT", "ConductIncidentNotes.tef"},
    {"Incidents", &ExpEngine::CreateINCIDENT, "INCIDENT", "ConductIncident.tef"},
    {"StudentIncidents", &ExpEngine::CreateSTU_INCIDENT, "STU_INCIDENT", "StudentCndIncident.tef"},
    {"IncidentReferrals", &ExpEngine::CreateIncidentDisciplineReferral, "INCIDENT", "ConductDisciplineReferral.tef"},
    {"Infractions", &ExpEngine::CreateSTU_INFRACTION, "STU_INFRACTION", "StuInfraction.tef"},
    {"ImmunizationTypes", &ExpEngine::CreateIMMUNIZATION, "IMMUNIZATION", "MedHistTypes.tef"},
    {"StudentImmunizations", &ExpEngine::CreateSTU_IMMUNIZATION, "STU_IMMUNIZATION", "StudentMedImmun.tef"},
    {"ReferralInfractions", &ExpEngine::CreateDISCIPLINE_REFERRAL_INFRA, "DISCIPLINE_REFERRAL_INFRA",
     "DiscRefInfractions.tef"},
    {"ReferralStudents", &ExpEngine::CreateDISCIPLINE_REFERRAL_STU, "DISCIPLINE_REFERRAL_STU", "DiscRefStudents.tef"},
    {"Referrals", &ExpEngine::CreateDISCIPLINE_REFERRAL, "DISCIPLINE_REFERRAL", "DiscReferrals.tef"},
};

class ConductOnOlderLayout : public ::testing::TestWithParam<NewerLayoutExport> {};

// The catalogue probe, not the driver, finds the table missing: SQLite
// stands for both.
TEST_P(ConductOnOlderLayout, FailsWithoutLeavingItsTableBehind)
{
    auto sample = MakeEngine({TestDriver::kSqlite, SampleLayout::kOld});
    if (!sample) {
        return;
    }
    ASSERT_TRUE(sample->PrepareRun());
    ExpEngine& engine = sample->engine;
    ScopedTempDir dir;
    // The engine writes into a folder of this test's own, so a file found there later can only
    // come from this export.
    ASSERT_TRUE(engine.SetTDEFolder(QString::fromStdString(dir.Path())));
    const NewerLayoutExport& c = GetParam();

    try {
        (engine.*c.create)();
        // Reached only when the export did not throw. FAIL also returns from the test body, so the
        // checks after the catch run only once the expected kind of exception was caught; another
        // kind would leave the test and be reported by GoogleTest.
        FAIL() << "the older layout has no " << c.table;
    } catch (const XException& e) {
        EXPECT_EQ(std::string("Table does not exist : ") + c.table + " (or the database user may not read it)",
                  e.what());
    }

    // The main file is written after the failure on purpose: a section the failed export had left
    // in the engine would show up here as its data file's name.
    engine.WriteMainFile();
    EXPECT_FALSE(std::filesystem::exists(dir / c.file));
    EXPECT_EQ(std::string::npos, ReadFileBytes(dir / "Korvadel.TDE").find(c.file));
    // The failed export must not leave the engine holding a student key field, which a later
    // export on the same engine could otherwise meet.
    EXPECT_EQ(nullptr, engine.studentKeyField);
}

INSTANTIATE_TEST_SUITE_P(Exports, ConductOnOlderLayout, ::testing::ValuesIn(kExports),
                         [](const ::testing::TestParamInfo<NewerLayoutExport>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
