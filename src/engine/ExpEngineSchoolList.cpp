// ExpEngine: the school and school-year pick lists, which also detect the
// layout version of the database and fix the run's school.
#include "engine/ExpEngine.h"

#include <memory>

#include "dataaccess/ODBCQueryModel.h"
#include "dataaccess/SISPickList.h"
#include "utility/XException.h"
#include "utility/XVector.h"

namespace {

// Fills the lists of schools and school years that a user can pick from, and on the way settles
// facts the rest of the engine depends on. Both loaders validate the school number, connect, and
// take the presence of STU_SCHOOL as the sign of the newer layout, which they record in
// schemaVersion. Joined or daily rows repeat the same school or year, so an entry is added only if
// the list does not hold it yet. When LoadSchoolList is given a number it also stores the school's
// key and number as quoted SQL values, which the later year and date queries match on. An
// XException ends either loader with false.
const char kSchoolList[] = "ExpEngine::LoadSchoolList";
const char kSchoolYearList[] = "ExpEngine::LoadSchoolYearList";
const char kEngine[] = "ExpEngine::";

}  // namespace

// Returns true only when at least one school was found. Finding none counts as a failed
// validation, and its reason is kept for the caller to report. Run uses this less for the list
// than for its side effects: schemaVersion, schoolKey and schoolNumber_.
bool ExpEngine::LoadSchoolList(XVector* list, const XString& dsn, const XString& user, const XString& password,
                               const XString& schoolNumber, const XString& prefix)
{
    try {
        if (!ValidateSchoolNumber(dsn, user, password, schoolNumber, prefix)) {
            Log(5, "Failed to validate the School Number.", kSchoolList);
            return false;
        }
        Log(7, "Loading School List", kSchoolList);
        // Frees the entries of an earlier load, so the same list can be filled again.
        DeleteSchoolListEntries(list);
        Connect(BuildConnectionString(dsn, user.CStr(), password.CStr()));
        ClearQuery();
        auto* schoolBase = static_cast<ODBCTable*>(AddSourceTable("SCH_BASE", "schoolBase", true));
        const bool newLayout = DoTableExists(CatalogueName(QualifyTableName("STU_SCHOOL", usePrefix)));
        if (newLayout) {
            // Other code compares this text exactly: Run picks its import steps by it and
            // SetSchoolStartEndDates its calendar table.
            schemaVersion = "new_1";
            Log(7, "STU_SCHOOL Exists", kSchoolList);
        } else {
            Log(7, "STU_SCHOOL does not exist, using STU_SCH", kSchoolList);
            schemaVersion = "old_1";
        }
        ODBCField* number = nullptr;
        ODBCField* name = nullptr;
        // Stays null in the older layout, which the loop below uses to fall back on the school's
        // number.
        ODBCField* key = nullptr;
        const ODBCConjunction kAnd("AND");
        const ODBCOperator kEquals("=");
        if (newLayout) {
            auto* stuSchool = static_cast<ODBCTable*>(AddSourceTable("STU_SCHOOL", "stuSchool", true));
            ODBCField* stuSchoolKey = AddQueryField(stuSchool, "FK_SCHOOL", true);
            key = AddQueryField(schoolBase, "PK_ID", true);
            number = AddQueryField(schoolBase, "SCHOOL", true);
            name = AddQueryField(schoolBase, "NAME", true);
            ODBCField* active = AddQueryField(schoolBase, "ACTIVE", true);
            // The join keeps only schools that have at least one student row, and returns a school
            // once for each such row.
            AddCondition(stuSchoolKey, key, kAnd, kEquals, 0);
            // ACTIVE belongs to the school here and is 'Y'; in the older layout it belongs to the
            // student's school row and is 'A'.
            AddCondition(active, kAnd, kEquals, ODBCValue("'Y'"), 0);
        } else {
            auto* stuSchool = static_cast<ODBCTable*>(AddSourceTable("STU_SCH", "stuSchool", true));
            ODBCField* stuSchoolNumber = AddQueryField(stuSchool, "SCHOOL", true);
            number = AddQueryField(schoolBase, "SCHOOL", true);
            name = AddQueryField(schoolBase, "NAME", true);
            ODBCField* active = AddQueryField(stuSchool, "ACTIVE", false);
            AddCondition(stuSchoolNumber, number, kAnd, kEquals, 0);
            AddCondition(active, kAnd, kEquals, ODBCValue("'A'"), 0);
        }
        // An empty number leaves the query open to all the schools, for filling a pick list; a
        // given one narrows it to that school.
        if (schoolNumber.Length() != 0) {
            Log(8, XString("Using SchoolNumber: ") + schoolNumber, kSchoolList);
            AddCondition(number, kAnd, kEquals, ODBCValue(schoolNumber.SingleQuoted()), 0);
        }
        OpenQuery();
        // The reason is stored as well as logged, because the caller sees only false.
        if (GetRecordCount() == 0) {
            KeepValidationFailure("School List Returned 0 Schools.");
            Log(7, "School List Returned 0 Schools.", kSchoolList);
            CloseQuery();
            Disconnect();
            return false;
        }
        Log(7, "Found Schools...", kSchoolList);
        for (bool more = GetFirstRecord(); more; more = GetNextRecord()) {
            const XString id = GetFieldString(number);
            // Drops the repeats that the join with the student rows brings, so a school with 300
            // students is listed once.
            if (list->FindByName(&id) == nullptr) {
                auto entry = std::make_unique<SISSchoolListEntry>(id, GetFieldString(name));
                Log(9, XString("School List: id: ") + entry->id, kEngine);
                Log(9, XString("School List: name: ") + entry->name, kEngine);
                Log(9, XString("School List: display: ") + entry->display, kEngine);
                // The list takes over the raw pointer, and DeleteSchoolListEntries frees it later.
                // Until then the unique_ptr frees the entry if something throws.
                list->Add(entry.release());
            }
            // Without a given number the rows belong to many schools, and the last one read would
            // become the run's school.
            if (schoolNumber.Length() != 0) {
                // The older layout has no school key column: its plans find
                // the school by its number.
                schoolKey = (key != nullptr ? GetFieldString(key) : id).SingleQuoted();
                // Run passes schoolNumber_ itself as the schoolNumber argument, so the parameter
                // reads as quoted from here on. The query condition above needs the plain number
                // and has to be built before this assignment; the test in the loop looks only at
                // the length.
                schoolNumber_ = id.SingleQuoted();
            }
        }
        CloseQuery();
        return true;
    } catch (const XException& e) {
        // Keeps the exception's reason, since the caller gets only false.
        KeepValidationFailure(e);
        Log(3, "School List Failed.", kSchoolList);
        return false;
    }
}

// The school number comes first here, while LoadSchoolList takes it after the password; all of
// them are strings, so a mixed-up call would compile. An empty list is still a success. The number
// narrows the years only in the older layout, where the calendar belongs to a school.
bool ExpEngine::LoadSchoolYearList(XVector* list, const XString& schoolNumber, const XString& dsn,
                                   const XString& user, const XString& password, const XString& prefix)
{
    try {
        if (!ValidateSchoolNumber(dsn, user, password, schoolNumber, prefix)) {
            Log(5, "Failed to validate the School Number.", kSchoolYearList);
            return false;
        }
        Log(7, "Loading School Year List", kEngine);
        DeleteSchoolYears(list);
        Connect(BuildConnectionString(dsn, user.CStr(), password.CStr()));
        const bool newLayout = DoTableExists(CatalogueName(QualifyTableName("STU_SCHOOL", usePrefix)));
        schemaVersion = newLayout ? "new_1" : "old_1";
        ClearQuery();
        ODBCField* id = nullptr;
        // These three stay null in the older layout, and the loop tests current to tell which
        // display text to build.
        ODBCField* year = nullptr;
        ODBCField* description = nullptr;
        ODBCField* current = nullptr;
        if (newLayout) {
            auto* table = static_cast<ODBCTable*>(AddSourceTable("SCHOOL_YEAR", "cal", true));
            id = AddQueryField(table, "PK_ID", true);
            year = AddQueryField(table, "SCHOOL_YEAR", true);
            description = AddQueryField(table, "SCHOOL_YEAR_DESC", false);
            current = AddQueryField(table, "CURRENT_YEAR", false);
        } else {
            auto* table = static_cast<ODBCTable*>(AddSourceTable("SCH_CAL", "cal", true));
            // The start year serves as the key. SCH_CAL has many rows for the same year, which the
            // search before Add reduces to one entry.
            id = AddQueryField(table, "START_YY", true);
            AddQueryField(table, "CAL_CODE", true);
            ODBCField* school = AddQueryField(table, "SCHOOL", true);
            if (schoolNumber.Length() != 0) {
                Log(8, XString("Using SchoolNumber: ") + schoolNumber, kSchoolYearList);
                AddCondition(school, ODBCConjunction("AND"), ODBCOperator("="),
                             ODBCValue(schoolNumber.SingleQuoted()), 0);
            }
        }
        OpenQuery();
        if (GetRecordCount() > 0) {
            Log(7, "Found School Years...", kSchoolYearList);
        }
        for (bool more = GetFirstRecord(); more; more = GetNextRecord()) {
            const XString key = GetFieldString(id);
            // The older layout knows a year by its start year alone. The
            // marker goes to the year a run takes as current.
            XString display = key;
            if (current != nullptr) {
                // A CHAR column comes padded with blanks, which the run's
                // CURRENT_YEAR = 'Y' ignores; so does the marker.
                XString flag = GetFieldRaw(current);
                const char* marker = flag.Trim() == "Y" ? "* " : "  ";
                // Year 2023 with the description 2023-2024 shows as "* 2023(2023-2024)" when it is
                // current. Other years start with two blanks, so the texts line up.
                display = XString(marker) + GetFieldString(year) + "(" + GetFieldString(description) + ")";
            }
            auto entry = std::make_unique<SISSchoolYear>(key, display);
            // A binary search finds entries only while the list is kept in its compare order. An
            // entry already present is not released, so the unique_ptr frees it.
            if (list->BinarySearch(entry.get()) == nullptr) {
                list->Add(entry.release());
            }
        }
        CloseQuery();
        Disconnect();
        return true;
    } catch (const XException&) {
        Log(3, "School Year List Failed.", kEngine);
        return false;
    }
}
