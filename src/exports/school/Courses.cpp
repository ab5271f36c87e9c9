// ExpEngine's courses: Courses.tef, one line per course the school offers
// this year, described by its global course of the same year. Each global
// course attribute is a school-level user-defined field of its own name.
#include "engine/ExpEngine.h"
#include "engine/ExportPlan.h"

namespace {

// A global course attribute: its column and field declaration carry its name.
ColumnSpec Attribute(const char* name, ValueFormatter formatter = nullptr)
{
    return {"GLOBAL_COURSE", name, formatter, name, kNo, {name, name, "#customschoolfield", "NOFORMAT"}};
}

const ColumnSpec kNameColumns[] = {
    {"GLOBAL_COURSE", "CLASS_CODE", nullptr, "CrsKey", kYes, {}},
    {"GLOBAL_COURSE", "NAME", nullptr, "CrsName", kNo, {}},
};

const ColumnSpec kAttributeColumns[] = {
    Attribute("DIPLOMA_TYPE"),
    Attribute("EXTRA_CURRICULAR"),
    Attribute("FK_SPECIAL_HONOR"),
    Attribute("FK_OTHER_CLASS_CODE"),
    Attribute("FOREIGN_LANGUAGE"),
    Attribute("POPULATION_SERVED"),
    Attribute("BEGIN_SEATS", kInt),
    Attribute("HONOR_FLAG"),
    Attribute("FK_STATE_SPECIAL_HONOR1"),
    Attribute("GRADED_FLAG"),
    Attribute("DURATION", kInt),
    Attribute("GPA_FLAG"),
    Attribute("SCHEDULING_TYPE"),
    Attribute("FK_STATE_SPECIAL_HONOR3"),
    Attribute("STC_FLAG"),
    Attribute("WEIGHT", kInt),
    Attribute("PRIORITY", kInt),
    Attribute("FK_GLOBAL_ALTERNATE"),
    Attribute("V_CODE", kInt),
    Attribute("FK_TRANSCRIPT_CATEGORY"),
    Attribute("BOOKS", kInt),
    Attribute("UNITS", kInt),
    Attribute("CATALOG_DESC"),
    Attribute("FK_STATE_SPECIAL_HONOR2"),
    Attribute("WORKBOOKS", kInt),
    Attribute("FK_SCH_TYPE"),
    Attribute("FK_VO_CLASSIFICATION"),
    Attribute("FK_DEPARTMENT"),
    Attribute("PRINT_ON_TRANSCRIPT"),
    Attribute("CREDITS", kInt),
    Attribute("PARTIAL_CREDIT"),
    Attribute("FRAGMENTED"),
};

}  // namespace

void ExpEngine::CreateCOURSE()
{
    ExportPlan plan(*this, "Course", "Courses.tef");
    plan.AddTable("COURSE", "", kYes);
    plan.AddTable("GLOBAL_COURSE", "", kYes);
    plan.AddColumns(kNameColumns);
    // The school's course key is selected, unwritten: two courses of one
    // global course are two lines.
    plan.AddQueryColumns("COURSE", {{"PK_ID", kYes}});
    plan.AddColumns(kAttributeColumns);
    ODBCField* globalCourse = plan.AddQueryColumns("COURSE", {{"FK_GLOBAL_COURSE", kYes}})[0];
    plan.Join(globalCourse, plan.AddQueryColumns("GLOBAL_COURSE", {{"PK_ID", kYes}})[0]);
    plan.AddQueryColumns("GLOBAL_COURSE", {{"YEAR", kYes, RunValue::SchoolYear}});
    plan.AddQueryColumns("COURSE", {{"YEAR", kYes, RunValue::SchoolYear}});
    plan.AddQueryColumns("COURSE", {{"FK_SCHOOL", kYes, RunValue::SchoolKey}});
    plan.Write(nullptr);
}
