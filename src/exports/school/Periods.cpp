// ExpEngine's periods and bell schedules: Periods.tef and BellSchedule.tef,
// filling the period and bell lookups as they are written.
#include "engine/ExpEngine.h"
#include "engine/ExportPlan.h"

namespace {

// PerKey carries the period's code and PerID its row key. AddPeriodLUTRow ties the same two fields
// together, so both must stay in this list.
const ColumnSpec kNewPeriodColumns[] = {
    {"PERIOD", "PERIOD", nullptr, "PerKey", kNo, {}},
    {"PERIOD", "PERIOD_DESC", nullptr, "xPerName", kNo, {}},
    {"PERIOD", "PK_ID", nullptr, "PerID", kNo, {}},
};

// BELL_CODE is also the sort field of the older file, and no row key is selected here.
const ColumnSpec kOldPeriodColumns[] = {
    {"stcvpd", "PERIOD", nullptr, "PerKey", kNo, {}},
    {"stcvpd", "START_TIME", nullptr, "PerStartTime", kNo, {}},
    {"stcvpd", "END_TIME", nullptr, "PerEndTime", kNo, {}},
    {"stcvpd", "BELL_CODE", nullptr, "BELL_CODE", kNo, {}},
};

// The times come from PERIOD, so a bell code gets one line per period: with 8 periods it has 8
// lines, differing in their times.
const ColumnSpec kNewBellColumns[] = {
    {"BELLCODE", "BELL_CODE", nullptr, "BellKey", kNo, {}},
    {"BELLCODE", "BELL_DESC", nullptr, "BellName", kNo, {}},
    {"PERIOD", "START_TIME", nullptr, "BellTimeStart", kNo, {}},
    {"PERIOD", "END_TIME", nullptr, "BellTimeEnd", kNo, {}},
    {"BELLCODE", "PK_ID", nullptr, "BellID", kNo, {}},
};

// SCHOOL and START_YY are written and also carry the conditions of CreateBellSchedule.
const ColumnSpec kOldBellColumns[] = {
    {"BELLCODE", "SCHOOL", nullptr, "SCHOOL", kNo, {}},
    {"BELLCODE", "BELL_CODE", nullptr, "BellKey", kNo, {}},
    {"BELLCODE", "BELL_DESC", nullptr, "BellName", kNo, {}},
    {"BELLCODE", "START_YY", nullptr, "START_YY", kNo, {}},
};

}  // namespace

void ExpEngine::CreatePeriods()
{
    ExportPlan plan(*this, "Period", "Periods.tef");
    if (IsNewLayout("ExpEngine::CreatePeriods")) {
        plan.AddTable("PERIOD", "", kYes);
        plan.AddTable("BELLCODE", "", kYes);
        // A period is tied to school and year through its bell code. The fields are used by
        // position below: 0 joins, 1 is the year, 2 the school, so the list's order matters.
        const auto bell = plan.AddQueryColumns("BELLCODE", {{"PK_ID", kYes}, {"YEAR", kYes}, {"FK_SCHOOL", kYes}});
        ODBCField* periodBell = plan.AddQueryColumns("PERIOD", {{"FK_BELLCODE", kYes}})[0];
        plan.AddColumns(kNewPeriodColumns);
        periodKeyField = plan.Field("PERIOD", "PERIOD");
        periodIdField = plan.Field("PERIOD", "PK_ID");
        plan.Join(periodBell, bell[0]);
        plan.Match(bell[1], schoolYear);
        plan.Match(bell[2], schoolKey);
        plan.OrderBy(periodKeyField);
    } else {
        plan.AddTable("STC_VPD", "stcvpd", kYes);
        plan.AddColumns(kOldPeriodColumns);
        // The older table holds year and school itself, so no join is needed. The school is
        // matched by its number, not its key.
        const auto f = plan.AddQueryColumns(
            "stcvpd", {{"START_YY", kNo, RunValue::SchoolYear}, {"SCHOOL", kNo, RunValue::SchoolNumber}});
        plan.OrderBy(plan.Field("stcvpd", "BELL_CODE"));
    }
    plan.Write(Filter(&ExpEngine::AddPeriodLUTRow));
}

// Runs for each record as a filter and returns true, so it holds no line back. A period with PK_ID
// 12 and code "3" is added as 12 to "3", which lets a meeting's FK_PERIOD be shown as "3". Without
// an id field nothing is added.
bool ExpEngine::AddPeriodLUTRow()
{
    if (periodIdField != nullptr) {
        periodLUT.Add(GetFieldString(periodIdField), GetFieldString(periodKeyField));
    }
    return true;
}

// With write false the same records are read for the lookup alone, which is how the school
// calendar gets its bell codes.
void ExpEngine::CreateBellSchedule(bool write)
{
    ExportPlan plan(*this, "Bell Codes", "BellSchedule.tef");
    plan.AddTable("BELLCODE", "", kYes);
    if (IsNewLayout("ExpEngine::CreateBellSchedule")) {
        plan.AddTable("PERIOD", "", kYes);
        ODBCField* periodBell = plan.AddQueryColumns("PERIOD", {{"FK_BELLCODE", kYes}})[0];
        const auto f = plan.AddQueryColumns("BELLCODE", {{"YEAR", kYes}, {"FK_SCHOOL", kYes}});
        plan.AddColumns(kNewBellColumns);
        bellKeyField = plan.Field("BELLCODE", "BELL_CODE");
        bellIdField = plan.Field("BELLCODE", "PK_ID");
        plan.Join(periodBell, bellIdField);
        plan.Match(f[0], schoolYear);
        plan.Match(f[1], schoolKey);
        plan.OrderBy(bellKeyField);
        // Two bells may share a code; sorting by key as well keeps the lines of each together.
        plan.OrderBy(bellIdField);
    } else {
        plan.AddColumns(kOldBellColumns);
        bellCodeField = plan.Field("BELLCODE", "BELL_CODE");
        bellDescField = plan.Field("BELLCODE", "BELL_DESC");
        plan.Match(plan.Field("BELLCODE", "START_YY"), schoolYear);
        plan.Match(plan.Field("BELLCODE", "SCHOOL"), schoolNumber);
        plan.OrderBy(bellCodeField);
    }
    if (write) {
        plan.Write(Filter(&ExpEngine::AddBellLUTRows));
        return;
    }
    plan.ForEachRecord([this] { AddBellLUTRows(); });
    plan.EndLookupOnly();
}

// The lookup's content depends on the layout: row key to bell code on the newer one, bell code to
// description on the older. The id field is tested first and decides. On the newer layout a bell's
// pair is added again for each of its periods, with the same values.
bool ExpEngine::AddBellLUTRows()
{
    if (bellIdField != nullptr) {
        bellLUT.Add(GetFieldString(bellIdField), GetFieldString(bellKeyField));
    } else if (bellCodeField != nullptr) {
        bellLUT.Add(GetFieldString(bellCodeField), GetFieldString(bellDescField));
    }
    return true;
}
