// ExpEngine's bus assignments: StudentBusIn.tef (morning) and
// StudentBusOut.tef (afternoon), the assignments current today, each stop
// described through the bus-route lookup. Tables of the newer layout only.
#include "engine/ExpEngine.h"
#include "engine/ExportPlan.h"
#include "exports/students/StudentPlan.h"

namespace {

constexpr const char* kSchoolField = "#customschoolfield";
constexpr const char* kNoFormat = "NOFORMAT";

// What the morning and the afternoon file set differently.
struct BusTrip {
    const char* title;
    const char* file;
    const char* routeColumn;
    const char* startColumn;
    const char* startTitle;
    const char* endColumn;
    const char* endTitle;
    // Goes into the condition as it stands, so the value brings its own SQL quotes.
    const char* meridiem;
};

const BusTrip kMorning = {"Bus AM Information", "StudentBusIn.tef", "StdBusIn", "StdBusInSTART_DATE",
                          "BusIn Start",        "StdBusInEND_DATE", "BusIn End", "'AM'"};
const BusTrip kAfternoon = {"Bus PM Information", "StudentBusOut.tef", "StdBusOut", "StdBusOutSTART_DATE",
                            "BusOut Start",       "StdBusOutEND_DATE", "BusOut End", "'PM'"};

// Runs one trip's export from start to end. The link goes from the bus assignment to the school
// record, on to the student's year and then to the school year; the student key is taken from the
// student's year, so no student table is needed. No order is set, and the lines come as the
// database returns them.
void CreateBusFile(ExpEngine& engine, const BusTrip& trip)
{
    const ValueFormatter date = Formatter(&DataAccessBase::FormatDate);
    ExportPlan plan(engine, trip.title, trip.file);
    plan.AddTable("STU_BUS", "", kYes);
    plan.AddTable("STU_YEAR", "stuyear", kYes);
    plan.AddTable("STU_SCHOOL", "stuSchool", kYes);
    plan.AddTable("SCHOOL_YEAR", "", kYes);
    ODBCField* schoolYearKey = plan.AddQueryColumns("SCHOOL_YEAR", {{"PK_ID", kYes}})[0];
    // Used by index below: 0 is FK_SCHOOL, 1 FK_STU_YEAR, 2 PK_ID and 3 ACTIVE.
    const auto school = plan.AddQueryColumns(
        "stuSchool", {{"FK_SCHOOL", kYes}, {"FK_STU_YEAR", kYes}, {"PK_ID", kYes}, {"ACTIVE", kYes}});
    engine.studentKeyField = plan.AddColumn({"stuyear", "FK_STU_BASE", nullptr, "StdKey", kYes, {}});
    const auto year = plan.AddQueryColumns("stuyear", {{"PK_ID", kYes}, {"YEAR", kYes}});
    plan.AddColumn(
        {"STU_BUS", "FK_BUS_ROUTE_DETAIL", Formatter(&ExpEngine::LookupBusRouteLUT), trip.routeColumn, kNo, {}});
    // bus[0] picks the trip, bus[1] ties the assignment to the school record.
    const auto bus = plan.AddQueryColumns("STU_BUS", {{"BUS_MERIDIEM", kYes}, {"FK_STU_SCHOOL", kYes}});
    // The afternoon's declarations repeat the morning's names; the first
    // declaration of a name is the one the main file keeps.
    ODBCField* start = plan.AddColumn({"STU_BUS", "START_DATE", date, trip.startColumn, kNo,
                                       {"START_DATE", trip.startTitle, kSchoolField, kNoFormat}});
    ODBCField* end = plan.AddColumn(
        {"STU_BUS", "END_DATE", date, trip.endColumn, kNo, {"END_DATE", trip.endTitle, kSchoolField, kNoFormat}});
    plan.AddColumn(
        {"STU_BUS", "BUS_NOTES", nullptr, "StdBUS_NOTES", kNo, {"BUS_NOTES", "Bus Note", kSchoolField, kNoFormat}});

    plan.Join(bus[1], school[2]);
    plan.Join(school[1], year[0]);
    // YEAR is compared with the key of SCHOOL_YEAR, so the run's year is tested on that table's
    // PK_ID and reaches the student's year through this join.
    plan.Join(year[1], schoolYearKey);
    plan.Match(schoolYearKey, engine.schoolYear);
    plan.Match(school[0], engine.schoolKey);
    // A list, not one value: several statuses can count as active. FormatStaffActive searches the
    // same list.
    plan.Match(school[3], "IN", ExpEngine::ActiveStatusList);
    // start and end are the written date columns themselves, reused here as the bounds of the
    // period that has to take in today.
    MatchInForceToday(engine, start, end);
    plan.Match(bus[0], trip.meridiem);
    plan.Write(Filter(&ExpEngine::IsIncludedStudentRow));
}

}  // namespace

void ExpEngine::CreateStuBusIn()
{
    CreateBusFile(*this, kMorning);
}

void ExpEngine::CreateStuBusOut()
{
    CreateBusFile(*this, kAfternoon);
}
