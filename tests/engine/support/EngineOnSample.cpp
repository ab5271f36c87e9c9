/*
 * Builds an engine on a sample database and brings it to the state a run would have. MakeEngine
 * checks the driver first; PrepareRun then lists the school, finds its year and dates and
 * connects, and PrepareExports adds the lookups and the output folder. The order matters, since
 * each step uses what the one before left on the engine. Today's date is fixed through the
 * environment before main starts.
 */
#include "engine/support/EngineOnSample.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "dataaccess/SISPickList.h"
#include "utility/LUTEntry.h"
#include "utility/XVector.h"

namespace {

// Before any test runs: the engine reads today through the project's clock.
const bool kTodaySet = (setenv("KORVADEL_TEST_TODAY", kSampleToday, 1), true);

}  // namespace

std::string SampleCaseName(const SampleCase& c)
{
    return std::string(TestDriverName(c.driver)) + (c.layout == SampleLayout::kNew ? "New" : "Old");
}

void PrintTo(const SampleCase& c, std::ostream* os)
{
    *os << SampleCaseName(c);
}

// db is declared before engine, so it is ready when the credentials are read from it.
EngineOnSample::EngineOnSample(const SampleCase& c, const char* variant) : db(c.driver, c.layout, variant)
{
    engine.dsn = Dsn();
    engine.user = User();
    engine.password = Password();
}

bool EngineOnSample::PrepareRun(const std::string& school, const std::string& prefix)
{
    XVector schools(5, CompareByText);
    const bool listed = engine.LoadSchoolList(&schools, Dsn(), User(), Password(), school.c_str(), prefix.c_str());
    // Only the engine's state is wanted, so the entries go on both paths.
    DeleteSchoolListEntries(&schools);
    if (!listed) {
        return false;
    }
    const XString year = engine.GetSchoolYearForToday();
    engine.schoolYear = year.SingleQuoted();
    // As a run does: the dates are those of a school year it found.
    if (year.Length() != 0) {
        engine.SetSchoolStartEndDates();
    }
    engine.Connect(engine.BuildConnectionString(Dsn(), User().CStr(), Password().CStr()));
    return true;
}

bool EngineOnSample::PrepareExports(const std::string& outputFolder)
{
    if (!PrepareRun()) {
        return false;
    }
    engine.BuildLUTs();
    return engine.SetTDEFolder(QString::fromStdString(outputFolder));
}

std::unique_ptr<EngineOnSample> MakeEngine(const SampleCase& c, const char* variant)
{
    SkipOrFailWithoutDatabase(c.driver);
    // The call above only records its outcome, so it is read back here.
    if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) {
        return nullptr;
    }
    return std::make_unique<EngineOnSample>(c, variant);
}
