// ExpEngine's sections: Sections.tef (every section; on the older layout the
// school's sections of the year) and Section1.tef, the sections of the
// school's courses this year with the course's calendar.
#include "engine/ExpEngine.h"
#include "engine/ExportPlan.h"

namespace {

const ColumnSpec kNewSectionColumns[] = {
    {"sec", "PK_ID", nullptr, "SecKey", kYes, {}},
    {"sec", "SECTION", nullptr, "SecSECTION", kNo, {"SECTION", "Section", "#custombasicfield", "NOFORMAT"}},
    {"sec", "FK_COURSE", nullptr, "SecCrsRef", kYes, {}},
    {"sec", "WEIGHT", kInt, "SecWEIGHT", kNo, {"WEIGHT", "Weight", "#custombasicfield", "NOFORMAT"}},
    {"sec", "SHORT_NAME", nullptr, "SecName", kNo, {}},
    {"sec", "DURATION", kInt, "SecDURATION", kNo, {"DURATION", "Duration", "#custombasicfield", "NOFORMAT"}},
    {"sec", "CLASS_TYPE", nullptr, "SecCLASS_TYPE", kNo, {"CLASS_TYPE", "Class Type", "#custombasicfield", "NOFORMAT"}},
};

// The key is the section number and the course its class code.
const ColumnSpec kOldSectionColumns[] = {
    {"sec", "SECTION", nullptr, "SecKey", kYes, {}},
    {"sec", "SHORT_NAME", nullptr, "SecCode", kNo, {}},
    {"sec", "CLASS_CD", nullptr, "SecCrsRef", kNo, {}},
    {"sec", "START_YY", nullptr, "START_YY", kNo, {}},
    {"sec", "SCHOOL", nullptr, "SCHOOL", kNo, {}},
};

}  // namespace

void ExpEngine::CreateSECTION()
{
    ExportPlan plan(*this, "Section Information", "Sections.tef");
    if (plan.AddTable("SECTION", "sec", kNo) == nullptr) {
        plan.End();
        return;
    }
    if (IsNewLayout("ExpEngine::CreateSECTION")) {
        // Every section of the database, whatever its school or year.
        plan.AddColumns(kNewSectionColumns);
    } else {
        plan.AddColumns(kOldSectionColumns);
        plan.Match(plan.Field("sec", "START_YY"), schoolYear);
        plan.Match(plan.Field("sec", "SCHOOL"), schoolNumber);
    }
    plan.Write(nullptr);
}

void ExpEngine::CreateSectionCalendar()
{
    ExportPlan plan(*this, "Section Calendar", "Section1.tef");
    plan.AddTable("SECTION", "", kYes);
    plan.AddTable("COURSE", "", kYes);
    plan.AddColumn({"SECTION", "PK_ID", nullptr, "SecKey", kYes, {}});
    ODBCField* course = plan.AddColumn({"SECTION", "FK_COURSE", nullptr, "SecCrsRef", kYes, {}});
    sectionCalendarNoField =
        plan.AddColumn({"COURSE", "FK_SCHOOL_CALENDAR_NO", Formatter(&ExpEngine::LookupCalendarLUT), "SecCalRef", kNo, {}});
    plan.Join(course, plan.AddQueryColumns("COURSE", {{"PK_ID", kYes}})[0]);
    plan.AddQueryColumns("COURSE", {{"YEAR", kYes, RunValue::SchoolYear}});
    plan.AddQueryColumns("COURSE", {{"FK_SCHOOL", kYes, RunValue::SchoolKey}});
    // Only courses that have a calendar.
    plan.Match(sectionCalendarNoField, "IS", "NOT NULL");
    plan.Write(nullptr);
}
