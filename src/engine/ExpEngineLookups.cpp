// ExpEngine: the lookup build driver and the column formatters that read the
// lookup tables.
#include "engine/ExpEngine.h"

#include <cstring>

#include "utility/StopRequest.h"
#include "utility/XException.h"

namespace {

// Runs the lookup builders one after another and then turns the keys found in export columns into
// readable text. BuildLUTs walks kBuilders, whose entries pair a member function with the name and
// message to log if the source refuses its table. The formatters below it take the current
// column's text from FormatText, or a key handed to them, and search the member tables the
// builders filled. BuildLUTs therefore has to run before a column is formatted. Some formatters
// chain two tables or derive a Y/N flag from the looked-up text.
struct Builder {
    void (ExpEngine::*build)();
    const char* method;
    const char* failure;  // the host's support texts: keep the spelling
};

// Entries run from top to bottom. BuildLanguageLUT has to stay ahead of
// Build_GRADE_COMMENT_LANG_LUT, which reads the language tables to find the key of English; the
// other way round it would find them empty and read comments without the language filter.
const Builder kBuilders[] = {
    {&ExpEngine::BuildIncludedStudentsLUT, "ExpEngine::BuildIncludedStudentsLUT",
     "Problem Creating Student LUT, skipping..."},
    {&ExpEngine::BuildSchoolLUT, "ExpEngine::BuildSchoolLUT", "Problem Creating School LUT, skipping..."},
    {&ExpEngine::BuildGradeLevelLUT, "ExpEngine::BuildGradeLevelLUT", "Problem Creating Grade Level LUT, skipping..."},
    {&ExpEngine::BuildEthnicLUT, "ExpEngine::BuildEthnicLUT", "Problem Creating Ethnicity LUT, skipping..."},
    {&ExpEngine::BuildEducationLevelLUT, "ExpEngine::BuildEducationLevelLUT",
     "Problem Creating Education Level LUT, skipping..."},
    {&ExpEngine::BuildLanguageLUT, "ExpEngine::BuildLanguageLUT", "Problem Creating Language LUT, skipping..."},
    {&ExpEngine::BuildLockerLUT, "ExpEngine::BuildLockerLUT", "Problem Creating Locker LUT, skipping..."},
    {&ExpEngine::BuildHomeroomLUT, "ExpEngine::BuildHomeroomLUT", "Problem Creating Homeroon LUT, skipping..."},
    {&ExpEngine::BuildClusterCodeLUT, "ExpEngine::BuildClusterCodeLUT",
     "Problem Creating Cluster Code LUT, skipping..."},
    {&ExpEngine::BuildProgramCodeLUT, "ExpEngine::BuildProgramCodeLUT",
     "Problem Creating Program Code LUT, skipping..."},
    {&ExpEngine::BuildAdvancedPlacementLUT, "ExpEngine::BuildAdvancedPlacementLUT",
     "Problem Creating Advanced Placement LUT, skipping..."},
    {&ExpEngine::BuildZipLUT, "ExpEngine::BuildZipLUT", "Problem Creating Zip LUT, skipping..."},
    {&ExpEngine::BuildStaffLUT, "ExpEngine::BuildStaffLUT", "Problem Creating Staff LUT, skipping..."},
    {&ExpEngine::BuildStaffTypeLUT, "ExpEngine::BuildStaffTypeLUT", "Problem Creating Staff Type LUT, skipping..."},
    {&ExpEngine::BuildDepartmentLUT, "ExpEngine::BuildDepartmentLUT", "Problem Creating Department LUT, skipping..."},
    {&ExpEngine::Build_TEACHER_TYPE_LUT, "ExpEngine::Build_TEACHER_TYPE_LUT",
     "Problem Creating Teacher Type LUT, skipping..."},
    {&ExpEngine::Build_SEMESTER_DATE_LUT, "ExpEngine::Build_SEMESTER_DATE_LUT",
     "Problem Creating Semester Date LUT, skipping..."},
    {&ExpEngine::Build_RELATION_LUT, "ExpEngine::Build_RELATION_LUT", "Problem Creating Relation LUT, skipping..."},
    {&ExpEngine::BuildAttendanceDetailLUT, "ExpEngine::BuildAttendanceDetailLUT",
     "Problem Creating Attendance Detail LUT, skipping..."},
    {&ExpEngine::Build_INCIDENT_LOCATION_LUT, "ExpEngine::Build_INCIDENT_LOCATION_LUT",
     "Problem Creating Incident Location LUT, skipping..."},
    {&ExpEngine::Build_INFRACTION_CONTEXT_LUT, "ExpEngine::Build_INFRACTION_CONTEXT_LUT",
     "Problem Creating Infraction Context LUT, skipping..."},
    {&ExpEngine::Build_ALCOHOL_DRUG_TYPE_LUT, "ExpEngine::Build_ALCOHOL_DRUG_TYPE_LUT",
     "Problem Creating Alcohol/Drug LUT, skipping..."},
    {&ExpEngine::Build_WEAPON_TYPE_LUT, "ExpEngine::Build_WEAPON_TYPE_LUT", "Problem Creating Weapon LUT, skipping..."},
    {&ExpEngine::BuildBusRouteDetail, "ExpEngine::BuildBusRouteDetail", "Problem Creating Bus Route LUT, skipping..."},
    {&ExpEngine::Build_GRADE_COMMENT_LANG_LUT, "ExpEngine::Build_GRADE_COMMENT_LANG_LUT",
     "Problem Creating Grade Comment LUT, skipping..."},
};

}  // namespace

// Calls the builders through their member pointers on this engine. A refused table costs only its
// own entry, while a stop request or another kind of exception leaves the loop and reaches the
// caller.
void ExpEngine::BuildLUTs()
{
    // Builders only add rows, so the tables are emptied first; otherwise codes from a previous run
    // would mix with the new ones.
    ClearLUTs();
    // Reset before the loop, so the flag cannot keep a true from an earlier run if this one stops
    // early or the student table is refused.
    includedStudentsBuilt_ = false;
    for (const Builder& builder : kBuilders) {
        // Outside the guard: a stopped run ends here, not as a lost table.
        ThrowIfStopRequested();
        try {
            (this->*builder.build)();
            // Reached only when the builder returned normally, so the flag tells a finished
            // student table from one that was refused. The entry is recognised by its member
            // pointer, not by its place in the array.
            if (builder.build == &ExpEngine::BuildIncludedStudentsLUT) {
                includedStudentsBuilt_ = true;
            }
        } catch (const XSourceRefused&) {
            // Every builder stands alone: the run goes on without a table
            // the source refused. A lookup that failed otherwise would
            // format every column as if the school had no such codes.
            Log(7, builder.failure, builder.method);
        }
    }
}

// The one-line formatters from here on share one pattern: the current column's text is the key,
// and the table decides the result. A table must be keyed by what the column holds, which is why
// the builders prefer the key column of the source over the visible code.
XString ExpEngine::LookupSchoolLUT() { return schoolLUT.Lookup(FormatText()); }
XString ExpEngine::LookupGradeLevelLUT() { return gradeLevelLUT.Lookup(FormatText()); }
XString ExpEngine::LookupEthnicLUT() { return ethnicLUT.Lookup(FormatText()); }
XString ExpEngine::LookupVoTechLUT() { return voTechLUT.Lookup(FormatText()); }
XString ExpEngine::LookupEducationLevelLUT() { return educationLevelLUT.Lookup(FormatText()); }
XString ExpEngine::LookupLanguageLUT() { return languageLUT.Lookup(FormatText()); }
XString ExpEngine::LookupLockerLUT() { return lockerLUT.Lookup(FormatText()); }
// Takes the same locker key as LookupLockerLUT; BuildLockerLUT fills both tables from one record.
XString ExpEngine::LookupLockerCombinationLUT() { return lockerComboLUT.Lookup(FormatText()); }
XString ExpEngine::LookupHomeroomLUT() { return homeroomLUT.Lookup(FormatText()); }
XString ExpEngine::LookupClusterCodeLUT() { return clusterCodeLUT.Lookup(FormatText()); }
XString ExpEngine::LookupProgramCodeLUT() { return programCodeLUT.Lookup(FormatText()); }
XString ExpEngine::LookupAlcoholDrugTypeLUT() { return alcoholDrugTypeLUT.Lookup(FormatText()); }
XString ExpEngine::LookupWeaponTypeLUT() { return weaponTypeLUT.Lookup(FormatText()); }
// City, state and zip code share one key, so three columns bound to the same address field can
// each show a different part.
XString ExpEngine::LookupZipCityLUT() { return zipCityLUT.Lookup(FormatText()); }
XString ExpEngine::LookupZipStateLUT() { return zipStateLUT.Lookup(FormatText()); }
XString ExpEngine::LookupStaffTypeLUT() { return staffTypeLUT.Lookup(FormatText()); }
XString ExpEngine::LookupDepartmentLUT() { return departmentLUT.Lookup(FormatText()); }
XString ExpEngine::LookupTeacherTypeLUT() { return teacherTypeLUT.Lookup(FormatText()); }
XString ExpEngine::LookupRelationLUT() { return relationLUT.Lookup(FormatText()); }
XString ExpEngine::LookupIncidentCustomLUT() { return incidentCustomLUT.Lookup(FormatText()); }
XString ExpEngine::LookupAttendanceCodeLUT() { return attendanceCodeLUT.Lookup(FormatText()); }
// Yields the reason key stored in the detail row, not a readable reason; AttendanceReasonRef takes
// the second step.
XString ExpEngine::LookupAttendanceDetailLUT() { return attendanceDetailLUT.Lookup(FormatText()); }
XString ExpEngine::LookupIncidentLocationLUT() { return incidentLocationLUT.Lookup(FormatText()); }
XString ExpEngine::LookupInfractionContextLUT() { return infractionContextLUT.Lookup(FormatText()); }
XString ExpEngine::LookupBusRouteLUT() { return busRouteLUT.Lookup(FormatText()); }
XString ExpEngine::LookupGradeCommentLUT() { return gradeCommentLUT.Lookup(FormatText()); }
XString ExpEngine::LookupTermLUT() { return termLUT.Lookup(FormatText()); }
XString ExpEngine::LookupPeriodLUT() { return periodLUT.Lookup(FormatText()); }
XString ExpEngine::LookupBellLUT() { return bellLUT.Lookup(FormatText()); }
XString ExpEngine::LookupCalendarLUT() { return calendarLUT.Lookup(FormatText()); }
XString ExpEngine::LookupCalendarDateLUT() { return calendarDateLUT.Lookup(FormatText()); }
XString ExpEngine::LookupLunchStatusLUT() { return lunchStatusLUT.Lookup(FormatText()); }

// A given field supplies the key in place of the current column; null means the column's own text
// is the key.
XString ExpEngine::LookupRoomLUT(ODBCField* field)
{
    return roomLUT.Lookup(field != nullptr ? GetFieldString(field) : FormatText());
}

// Resolves the zip key first and then appends the extension: a zip of 12345 with a PLUS4 of 6789
// gives 12345-6789.
XString ExpEngine::LookupZipCodeLUT()
{
    const XString zip = zipCodeLUT.Lookup(FormatText());
    // Only the contact addresses carry a PLUS4 part; without a zip code it
    // is no zip code of its own.
    if (plus4Field == nullptr || zip.Length() == 0) {
        return zip;
    }
    return JoinNonEmpty(zip, "-", GetFieldString(plus4Field));
}

// Passes a staff key through only if the staff table holds it, and gives empty text otherwise, so
// the exported column never names a staff key missing from that table.
XString ExpEngine::CheckStaffKey()
{
    const XString text = FormatText();
    return staffLUT.Contains(text) ? text : XString();
}

// Goes from code to key, the reverse of LookupLanguageLUT, using the second table that
// BuildLanguageLUT fills. An unknown code yields the current column's text instead.
XString ExpEngine::LookupLanguageKey(XString code)
{
    const XString* key = languageCodeLUT.Find(code);
    return key != nullptr ? *key : FormatText();
}

// Judges by the looked-up description, not by the key. "Alcohol use" gives Y, "Tobacco" gives N,
// and an empty lookup stays empty so that a missing type is not reported as N.
XString ExpEngine::IsAlcoholRelated()
{
    const XString type = LookupAlcoholDrugTypeLUT();
    if (type.Length() == 0) {
        return XString();
    }
    // Upper-casing makes the search ignore case. The temporary string lives until the end of the
    // full expression, so the pointer is still valid while strstr reads it.
    return std::strstr(type.ToUpper().CStr(), "ALCOHOL") != nullptr ? "Y" : "N";
}

// The complement of IsAlcoholRelated: a type with text is one or the other, never both, and an
// empty answer is passed on as empty. A change to the alcohol test therefore changes this column
// too.
XString ExpEngine::IsDrugRelated()
{
    const XString alcohol = IsAlcoholRelated();
    if (alcohol.Length() == 0) {
        return alcohol;
    }
    return alcohol == "Y" ? "N" : "Y";
}

// An empty key means the current column's text is looked up, so callers that have a key of their
// own must check that it is not empty.
XString ExpEngine::LookupReasonCodeLUT(XString key)
{
    return reasonCodeLUT.Lookup(key.Length() != 0 ? key : FormatText());
}

// Follows two steps: attendance key to reason key in attendanceDetailLUT, then reason key to its
// text in reasonCodeLUT.
XString ExpEngine::AttendanceReasonRef()
{
    // A record without a detail row, or whose detail names no reason, has
    // no reason: its own key is not one.
    const XString* reason = attendanceDetailLUT.Find(FormatText());
    // The empty test is needed as much as the null test: LookupReasonCodeLUT would answer an empty
    // key by looking up the attendance key itself.
    if (reason == nullptr || reason->Length() == 0) {
        return XString();
    }
    return LookupReasonCodeLUT(*reason);
}

// Only the code E counts as excused; other text, including an empty column, gives N.
XString ExpEngine::ExcusedFromLegality()
{
    return FormatText() == "E" ? "Y" : "N";
}

// Takes the combination number counted from 1, so 3 reads lockerComboFields[2]. It reads the
// record the fields currently stand on, which is why BuildLockerLUT calls it inside its record
// walk.
XString ExpEngine::LockerCombination(int n)
{
    // Keeps the index within the five fields; a locker whose current number is 0 gets an empty
    // combination.
    if (n < 1 || n > 5) {
        return XString();
    }
    return GetFieldString(lockerComboFields[n - 1]);
}
