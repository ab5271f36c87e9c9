// ExpEngine: the lookup builders over record tables rather than code
// tables: attendance details, bus-route stops and English grade comments.
#include "engine/ExpEngine.h"

#include "engine/ExportPlan.h"

// Builds lookups from record tables, where a row describes an attendance entry, a bus stop or a
// translated comment, not a code. Attendance details and grade comments go through
// FillDescriptionTable, while bus stops are joined to their route and composed into one line of
// text. The grade comments rely on the language tables being filled beforehand.
void ExpEngine::BuildAttendanceDetailLUT()
{
    ExportPlan plan(*this, "Attendance Detail LUT", "AttDetail.tef");
    plan.AddTable("STU_ATTENDANCE_DETAIL", "attdetail", kYes);
    const auto f = plan.AddQueryColumns("attdetail", {{"FK_STU_ATTENDANCE", kYes}, {"FK_REASON_CODE", kYes}});
    // The reason key takes the place of the description, so the table maps one key to another;
    // AttendanceReasonRef resolves the second.
    FillDescriptionTable(plan, attendanceDetailLUT, f[0], nullptr, f[1]);
    // Stands after the walk, so a read that throws never gets here.
    attendanceDetailLUT.NoteTableRead();
    plan.End();
}

void ExpEngine::BuildBusRouteDetail()
{
    ExportPlan plan(*this, "Bus Route LUT", "");
    plan.AddTable("BUS_ROUTE_DETAIL", "", kYes);
    plan.AddTable("BUS_ROUTE", "", kYes);
    plan.AddQueryColumns("BUS_ROUTE",
                         {{"YEAR", kYes, RunValue::SchoolYear}, {"FK_SCHOOL", kYes, RunValue::SchoolKey}});
    const auto route = plan.AddQueryColumns(
        "BUS_ROUTE", {{"PK_ID", kYes}, {"BUS_ROUTE", kYes}, {"BUS_NUMBER", kYes}, {"BUS_ROUTE_DESC", kYes}});
    const auto stop = plan.AddQueryColumns("BUS_ROUTE_DETAIL", {{"PK_ID", kYes},
                                                               {"FK_BUS_ROUTE", kYes},
                                                               {"BUS_DISTANCE", kYes},
                                                               {"BUS_TIME", kYes},
                                                               {"ROTATION", kYes},
                                                               {"BUS_STOP", kYes},
                                                               {"BUS_STOP_DESC", kYes}});
    // Ties a stop to its route through FK_BUS_ROUTE, so route and stop fields can be read from the
    // same record.
    plan.Join(route[0], stop[1]);
    plan.ForEachRecord([&] {
        const XString key = GetFieldString(stop[0]);
        if (key.Length() == 0) {
            return;
        }
        // Bus 12, description North and route N1 give "12: North route: N1".
        const XString head = GetFieldString(route[2]) + ": " + GetFieldString(route[3]) + " route: " +
                             GetFieldString(route[1]);
        // Time 7:45, description Main St and stop 4 give "7:45 : Main St (4)".
        XString place = JoinNonEmpty(GetFieldString(stop[3]), " : ", GetFieldString(stop[6])) + " (" +
                        GetFieldString(stop[5]) + ")";
        // The label is handed over as the separator, not glued to the value, which leaves it to
        // JoinNonEmpty whether it appears.
        place = JoinNonEmpty(place, "; distance: ", GetFieldString(stop[2]));
        place = JoinNonEmpty(place, "; rotation ", GetFieldString(stop[4]));
        busRouteLUT.Add(key, JoinNonEmpty(head, "; ", place));
    });
    plan.End();
}

void ExpEngine::Build_GRADE_COMMENT_LANG_LUT()
{
    ExportPlan plan(*this, "Grade Comments LUT", "");
    plan.AddTable("GRADE_COMMENT_LANG", "", kYes);
    const auto f = plan.AddQueryColumns(
        "GRADE_COMMENT_LANG", {{"FK_LANGUAGE", kYes}, {"GRADE_COMMENT_DESC", kYes}, {"FK_GRADE_COMMENT", kYes}});
    // If the language table is empty, for instance because the source refused it, no filter is set
    // and comments of every language are read.
    if (languageLUT.Count() != 0) {
        const XString english = LookupLanguageKey("ENG");
        if (english.Length() != 0) {
            // Rows refer to their language by key, so the filter compares FK_LANGUAGE with the key
            // found for ENG, not with the code.
            plan.Match(f[0], english.SingleQuoted());
        }
    }
    FillDescriptionTable(plan, gradeCommentLUT, f[2], nullptr, f[1]);
    plan.End();
}
