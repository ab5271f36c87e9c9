// ExpEngine: the lookup builders of addresses, staff codes, terms and
// relations: zip codes, staff types, departments, teacher types, semester
// segment dates (with the term-date formatters) and contact relations.
#include "engine/ExpEngine.h"

#include "engine/ExportPlan.h"

// Loads address, staff, term and relation codes into the engine's lookup tables, and works out
// term dates from segment flags. A builder opens an ExportPlan, adds its table, asks for columns,
// walks the records and ends the plan; the columns must be asked for before the walk because the
// walk reads through the field pointers they return. Where the two database layouts differ, the
// branches bring their columns into one common order so that a single walk serves both. The term
// formatters depend on Build_SEMESTER_DATE_LUT having filled the begin and end tables.
void ExpEngine::BuildZipLUT()
{
    ExportPlan plan(*this, "Zip LUT", "");
    plan.AddTable("ZIP", "zip", kYes);
    const auto f =
        plan.AddQueryColumns("zip", {{"PK_ID", kNo}, {"CODE", kYes}, {"CITY_NAME", kNo}, {"STATE_CODE", kNo}});
    plan.ForEachRecord([&] {
        // Without a PK_ID column the zip code itself becomes the key.
        const XString key = GetFieldString(f[0] != nullptr ? f[0] : f[1]);
        // A row without a key could not be found again, so it is left out of all three tables.
        if (key.Length() != 0) {
            zipCodeLUT.Add(key, GetFieldString(f[1]));
            zipCityLUT.Add(key, GetFieldString(f[2]));
            zipStateLUT.Add(key, GetFieldString(f[3]));
        }
    });
    plan.End();
}

void ExpEngine::BuildStaffTypeLUT()
{
    ExportPlan plan(*this, "StaffType LUT", "");
    plan.AddTable("STAFF_TYPE", "stafftype", kYes);
    const auto f =
        plan.AddQueryColumns("stafftype", {{"PK_ID", kYes}, {"STAFF_TYPE", kYes}, {"STAFF_TYPE_DESC", kNo}});
    // The type code is shown with its description, and rows without a code are dropped by
    // FillCodeTable.
    FillCodeTable(plan, staffTypeLUT, f[0], f[1], f[2]);
    plan.End();
}

// Has its own walk instead of FillCodeTable: it skips a row only for an empty key, whereas
// FillCodeTable also skips one with an empty code.
void ExpEngine::BuildDepartmentLUT()
{
    ExportPlan plan(*this, "Department LUT", "");
    ODBCField* key = nullptr;
    ODBCField* code = nullptr;
    ODBCField* description = nullptr;
    if (IsNewLayout("ExpEngine::BuildDepartmentLUT")) {
        plan.AddTable("DEPARTMENT", "department", kYes);
        const auto f = plan.AddQueryColumns("department", {{"PK_ID", kYes},
                                                          {"DEPARTMENT", kYes},
                                                          {"DEPARTMENT_DESC", kNo},
                                                          {"YEAR", kNo, RunValue::SchoolYear},
                                                          {"FK_SCHOOL", kNo, RunValue::SchoolKey}});
        key = f[0];
        code = f[1];
        description = f[2];
    } else {
        plan.AddTable("DEPT", "department", kYes);
        const auto f = plan.AddQueryColumns(
            "department", {{"DEPARTMENT", kYes}, {"DEPARTMENT_DESC", kNo}, {"SCHOOL", kNo, RunValue::SchoolNumber}});
        // The older table is keyed by the department code itself, so code stays null here.
        key = f[0];
        description = f[1];
    }
    plan.ForEachRecord([&] {
        const XString keyText = GetFieldString(key);
        if (keyText.Length() != 0) {
            departmentLUT.Add(keyText, DescriptionAndCode(GetFieldString(description), GetFieldString(code)));
        }
    });
    plan.End();
}

// Both branches ask for the description first and the key second, so f[0] and f[1] mean the same
// in the call below whichever layout is open.
void ExpEngine::Build_TEACHER_TYPE_LUT()
{
    ExportPlan plan(*this, "Teacher Type LUT", "");
    std::vector<ODBCField*> f;
    if (IsNewLayout("ExpEngine::Build_TEACHER_TYPE_LUT")) {
        plan.AddTable("TEACHER_TYPE", "type", kNo);
        f = plan.AddQueryColumns("type", {{"TEACHER_TYPE_DESC", kNo}, {"PK_ID", kNo}});
    } else {
        plan.AddTable("TCH_TYPE", "type", kNo);
        f = plan.AddQueryColumns("type", {{"TCH_TYPE_DESC", kNo}, {"TCH_TYPE", kYes}});
    }
    // A missing table leaves nothing to read.
    if (plan.Table("type") != nullptr) {
        // The code argument is null because f[1] already carries the key: PK_ID in the newer
        // layout, the type code in the older.
        FillDescriptionTable(plan, teacherTypeLUT, f[1], nullptr, f[0]);
    }
    plan.End();
}

// Files the begin and end date of a segment in two tables under the same segment number, which the
// term formatters later work out from the flags.
void ExpEngine::Build_SEMESTER_DATE_LUT()
{
    ExportPlan plan(*this, "Semester Dates", "");
    std::vector<ODBCField*> f;
    if (IsNewLayout("ExpEngine::Build_SEMESTER_DATE_LUT")) {
        plan.AddTable("SEMESTER_DATE", "", kYes);
        const auto d = plan.AddQueryColumns("SEMESTER_DATE", {{"PK_ID", kYes},
                                                             {"SEGMENT", kYes},
                                                             {"BEGIN_DATE", kNo},
                                                             {"END_DATE", kNo},
                                                             {"YEAR", kYes, RunValue::SchoolYear},
                                                             {"FK_SCHOOL", kYes, RunValue::SchoolKey}});
        // Reorders to segment, begin, end, the order the walk expects.
        f = {d[1], d[2], d[3]};
    } else {
        plan.AddTable("SEM_DATE", "semdate", kNo);
        const auto d = plan.AddQueryColumns("semdate", {{"START_YY", kNo, RunValue::SchoolYear},
                                                       {"SCHOOL", kNo, RunValue::SchoolNumber},
                                                       {"BEG_DATE", kNo},
                                                       {"END_DATE", kNo},
                                                       {"SEGMENT", kNo}});
        // The segment is the last column asked for here, hence d[4] in front.
        f = {d[4], d[2], d[3]};
    }
    plan.ForEachRecord([&] {
        const XString segment = GetFieldString(f[0]);
        if (segment.Length() != 0) {
            // Dates are stored as finished text, so dateFormat_ must be set before the build; a
            // later change to it does not alter these entries.
            segmentBeginLUT.Add(segment, GetFieldDate(f[1]).Format(dateFormat_.CStr()));
            segmentEndLUT.Add(segment, GetFieldDate(f[2]).Format(dateFormat_.CStr()));
        }
    });
    plan.End();
}

// Returns the number of the lowest or highest of twelve segments flagged Y, or empty text if none
// is. The loop never breaks off, so the last hit wins, and the direction of the walk decides which
// one that is.
XString ExpEngine::CountingSegment(bool highest)
{
    XString number;
    for (int i = 0; i < 12; ++i) {
        // With segments 2 and 5 flagged, walking up from index 0 ends on index 4 and gives 5;
        // walking down from index 11 ends on index 1 and gives 2.
        const int segment = highest ? i : 11 - i;
        if (GetFieldString(termSegmentFields[segment]) == "Y") {
            // The fields count from 0, the segments from 1.
            number = XString(static_cast<std::int32_t>(segment + 1));
        }
    }
    return number;
}

// A term begins with its first flagged segment. With no flag set the key is empty, and since the
// builder stores no empty segment the result is empty too.
XString ExpEngine::TermStartFromSegments()
{
    const XString* date = segmentBeginLUT.Find(CountingSegment(false));
    return date != nullptr ? *date : XString();
}

// A term ends with its last flagged segment: flags on 2 and 5 give the end date of segment 5.
XString ExpEngine::TermEndFromSegments()
{
    const XString* date = segmentEndLUT.Find(CountingSegment(true));
    return date != nullptr ? *date : XString();
}

void ExpEngine::Build_RELATION_LUT()
{
    ExportPlan plan(*this, "Relation LUT", "");
    plan.AddTable("RELATION", "", kYes);
    const auto f = plan.AddQueryColumns("RELATION", {{"REL_DESC", kNo}, {"RELATION", kYes}, {"PK_ID", kNo}});
    // Keyed by PK_ID where that column exists, otherwise by the relation code. The arguments run
    // opposite to the column order above.
    FillDescriptionTable(plan, relationLUT, f[2], f[1], f[0]);
    plan.End();
}
