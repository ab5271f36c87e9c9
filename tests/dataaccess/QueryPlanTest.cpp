/*
 * Builds query plans in memory and checks the SQL text, the counts of conditions and the
 * exceptions they give; no test here connects to a database. The fixtures add tables, fields and
 * conditions to one data-access object, and WhereText turns the plan into the text to compare. The
 * attendance tests put a read on top of a plan that already holds one condition. Each read must
 * replace the conditions of the read before it, which attendanceFilterCount keeps count of, and
 * must leave the plan's own condition alone.
 */
#include "dataaccess/ODBCDataAccess.h"

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "JobLog.h"
#include "attendance/AttendanceFill.h"
#include "support/TestSupport.h"
#include "utility/XException.h"

namespace {

// The three texts of a condition cannot be given in each other's place.
static_assert(!std::is_convertible_v<const char*, ODBCConjunction>);
// Together with the check above, these cover one wrong conversion for each of the three
// parameters, so swapped arguments fail to compile instead of giving wrong SQL.
static_assert(!std::is_convertible_v<ODBCConjunction, ODBCOperator>);
static_assert(!std::is_convertible_v<ODBCOperator, ODBCValue>);
static_assert(!std::is_convertible_v<ODBCValue, ODBCConjunction>);

// The data-access object with the writer's window count in view.
class PlanAccess : public ODBCDataAccess {
public:
    // The using declaration below makes the count public, so that tests can compare it with the
    // number of conditions in the plan.
    PlanAccess() : ODBCDataAccess(0) {}
    using TDEWriter::attendanceFilterCount;
};

// No probing: every table and field is accepted.
class QueryPlan : public ::testing::Test {
protected:
    // Runs before db itself is destroyed, so the plan is emptied while the object is still whole.
    ~QueryPlan() override { db.ClearQuery(); }

    // The last argument, true, marks the table as required. The cast is unchecked and relies on
    // the object making ODBCTable instances.
    ODBCTable* AddTable(const char* name, const char* plain, const char* alias)
    {
        return static_cast<ODBCTable*>(db.AddTable(name, plain, alias, true));
    }

    // The text of a condition of the plan as the list style writes it.
    std::string WhereText()
    {
        const std::string sql = ToStd(db.BuildQuery());
        const std::size_t at = sql.find(" WHERE ");
        // Skips the seven characters of " WHERE ", so the result starts at the first condition. A
        // plan without conditions gives an empty string, not an error.
        return at == std::string::npos ? std::string() : sql.substr(at + 7);
    }

    PlanAccess db;
};

TEST_F(QueryPlan, TableNamesAndAliasFallBack)
{
    // An empty alias takes the full table name with its prefix, not the plain name, and GetName
    // answers the same.
    ODBCTable* prefixed = AddTable("KOR.SCH_BASE", "SCH_BASE", "");
    EXPECT_EQ("KOR.SCH_BASE", ToStd(prefixed->tableName));
    EXPECT_EQ("SCH_BASE", ToStd(prefixed->plainName));
    EXPECT_EQ("KOR.SCH_BASE", ToStd(prefixed->alias));
    EXPECT_EQ("KOR.SCH_BASE", ToStd(prefixed->GetName()));

    // An empty table name takes the plain name first, and the empty alias then takes that result,
    // so all three end up equal.
    ODBCTable* bare = AddTable("", "SCH_BASE", "");
    EXPECT_EQ("SCH_BASE", ToStd(bare->tableName));
    EXPECT_EQ("SCH_BASE", ToStd(bare->plainName));
    EXPECT_EQ("SCH_BASE", ToStd(bare->alias));
}

TEST_F(QueryPlan, FieldIndexesRestartAfterClearQuery)
{
    ODBCTable* t = AddTable("T", "T", "");
    EXPECT_EQ(0, db.AddQueryField(t, "A", true)->fieldIndex);
    EXPECT_EQ(1, db.AddQueryField(t, "B", true)->fieldIndex);
    db.ClearQuery();
    // The earlier t belonged to the cleared plan, so the table has to be added again before a
    // field can refer to it.
    t = AddTable("T", "T", "");
    ODBCField* first = db.AddQueryField(t, "C", true);
    EXPECT_EQ(0, first->fieldIndex);
    // AddField draws on the same counter as AddQueryField: C took 0, so D gets 1.
    DataAccessField* second = db.AddField(t, "D", true);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(1, static_cast<ODBCField*>(second)->fieldIndex);
}

TEST_F(QueryPlan, NullTableRefusesTheField)
{
    JobLog log(db);
    // An optional field without a table is only logged, at level 8, and answered with null. The
    // required one below is logged at level 2 and throws the same text.
    EXPECT_EQ(nullptr, db.AddQueryField(nullptr, "NAME", false));
    EXPECT_TRUE(log.Has(8, "Table was NULL when searching for: NAME"));
    EXPECT_EQ(0, db.fields.Count());
    EXPECT_EQ(nullptr, db.AddField(nullptr, "NAME", false));

    try {
        db.AddQueryField(nullptr, "KEY", true);
        FAIL() << "no exception";
    } catch (const XException& e) {
        EXPECT_STREQ("Table was NULL when searching for: KEY", e.what());
    }
    EXPECT_TRUE(log.Has(2, "Table was NULL when searching for: KEY"));
    // Neither refusal used up an index, so the next accepted field would still start at 0.
    EXPECT_EQ(0, db.fieldCounter);
}

TEST_F(QueryPlan, NullConditionAndOrderFieldsAreRefused)
{
    ODBCField* f = db.AddQueryField(AddTable("T", "T", ""), "F", true);
    JobLog log(db);
    EXPECT_THROW(db.AddCondition(nullptr, ODBCConjunction("AND"), ODBCOperator("="),
                                 ODBCValue("1"), 0),
                 XException);
    // An assertion that stops the test, because the lines below read the first entry. It also
    // shows that the refusal is logged once.
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ(2, log.lines[0].level);
    EXPECT_EQ("Primary field NULL in XODBC::AddCondition.", log.lines[0].message);
    EXPECT_EQ("ODBCDataAccess::AddCondition", log.lines[0].method);

    // The form that compares two fields: the first is valid and the second null, and the message
    // carries the first one's name, F.
    try {
        db.AddCondition(f, nullptr, ODBCConjunction("AND"), ODBCOperator("="), 0);
        FAIL() << "no exception";
    } catch (const XException& e) {
        EXPECT_STREQ("Second field with Fis NULL in XODBC::AddCondition.", e.what());
    }
    try {
        db.AddOrder(nullptr, false);
        FAIL() << "no exception";
    } catch (const XException& e) {
        EXPECT_STREQ("Field NULL in ODBC::AddOrder.", e.what());
    }
    // The refusals leave nothing behind: the null checks come before anything joins the plan.
    EXPECT_EQ(0, db.conditions.Count());
    EXPECT_EQ(0, db.orders.Count());
}

TEST_F(QueryPlan, RemoveLastConditionOnAnEmptyPlanDoesNothing)
{
    db.RemoveLastCondition();
    EXPECT_EQ(0, db.conditions.Count());
}

// A field made by its caller joins conditions without joining the select
// list, and the plan does not delete it.
TEST_F(QueryPlan, CallerOwnedFieldIsUsedButNotSelected)
{
    ODBCTable* t = AddTable("T", "T", "t");
    db.AddQueryField(t, "F", true);
    // Lives on the stack, so a plan that tried to delete it would break the test. Its index, 99,
    // is outside the plan's own numbering.
    ODBCField extra(t, "X", 99);
    db.AddCondition(&extra, ODBCConjunction("AND"), ODBCOperator("IS"), ODBCValue("NULL"), 0);
    // The conjunction of the first condition is not written, so no AND follows WHERE. X appears
    // there only, not after SELECT.
    EXPECT_EQ("SELECT t.F FROM T t WHERE t.X IS NULL", ToStd(db.BuildQuery()));
    // Drops the condition that points at extra while extra still exists; the fixture's destructor
    // runs only after extra is gone.
    db.ClearQuery();
    EXPECT_EQ("X", ToStd(extra.fieldName));
}

// A plan of three fields and one condition of its own, a.D <> ''. That condition is the marker: a
// filter that removes too much loses it, and one that removes too little leaves more than it and
// the new read.
class AttendanceWindow : public QueryPlan {
protected:
    void SetUp() override
    {
        // Type 7 writes dates as quoted text such as '2024-01-07', which the expected texts below
        // rely on.
        db.databaseType = 7;
        ODBCTable* t = AddTable("ATT", "ATT", "a");
        attendance = db.AddQueryField(t, "D", true);
        change = db.AddQueryField(t, "C", true);
        record = db.AddQueryField(t, "K", true);
        db.AddCondition(attendance, ODBCConjunction("AND"), ODBCOperator("<>"), ODBCValue("''"),
                        0);
    }

    // Reads by dates, with the kind left at its default. The answer is dropped, since these tests
    // look at the conditions or the exception.
    void Filter(XDate start, XDate end)
    {
        Attendance::Read window;
        window.first = start;
        window.last = end;
        db.FilterAttendance(plan, window);
    }
    // Reads by keys and passes on the answer, which is false when there is nothing to read.
    bool FilterKeys(Attendance::Read::Kind kind, std::vector<XString> keys, XDate lastChange)
    {
        Attendance::Read read;
        read.kind = kind;
        read.keys = std::move(keys);
        read.lastChange = lastChange;
        return db.FilterAttendance(plan, read);
    }

    ODBCField* attendance = nullptr;
    ODBCField* change = nullptr;
    ODBCField* record = nullptr;
    // Starts without any field. A test sets the ones its source has, and a null pointer means that
    // the source lacks that field.
    AttendancePlan plan;
};

// A window tests the change date or the day, or the one of them the plan
// has; a day that is a calendar key is never compared with a date.
struct WindowCase {
    const char* name;
    bool dayField;
    bool changeDate;
    bool dayByKey;
    // The whole text expected after the second window, with the plan's own condition in front.
    const char* where;
};

// Found by the test framework through the type's namespace; without it a failure would print the
// raw bytes of the case.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class AttendanceWindows : public AttendanceWindow, public ::testing::WithParamInterface<WindowCase> {};

// The two windows share January 7, but the expected text holds only the dates of the second, so
// nothing of the first may remain.
TEST_P(AttendanceWindows, SecondWindowReplacesTheFirst)
{
    const WindowCase& c = GetParam();
    plan.day = c.dayField ? attendance : nullptr;
    plan.change = c.changeDate ? change : nullptr;
    plan.dayByKey = c.dayByKey;
    Filter(XDate::FromYMD(2024, 1, 1), XDate::FromYMD(2024, 1, 7));
    Filter(XDate::FromYMD(2024, 1, 7), XDate::FromYMD(2024, 1, 13));
    EXPECT_EQ(c.where, WhereText());
    // All conditions but the plan's own belong to the window: four when both fields are tested,
    // two for each bound, and two when only one field is.
    EXPECT_EQ(db.conditions.Count() - 1, db.attendanceFilterCount);
}

// The first day is included with >=, while the last is tested as less than the day after: a window
// ending on January 13 gives < '2024-01-14'. With two fields each bound becomes a bracketed pair
// joined by OR.
const WindowCase kWindowCases[] = {
    {"ChangeDateOrDay", true, true, false,
     "a.D <> '' AND ( a.C >= '2024-01-07' OR a.D >= '2024-01-07') AND ( a.C < '2024-01-14' OR a.D < "
     "'2024-01-14')"},
    {"ChangeDateAlone", false, true, false, "a.D <> '' AND a.C >= '2024-01-07' AND a.C < '2024-01-14'"},
    {"DayAlone", true, false, false, "a.D <> '' AND a.D >= '2024-01-07' AND a.D < '2024-01-14'"},
    {"ChangeDateWhenTheDayIsACalendarKey", true, true, true,
     "a.D <> '' AND a.C >= '2024-01-07' AND a.C < '2024-01-14'"},
};

// The row name becomes part of the test name, so names in the table must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, AttendanceWindows, ::testing::ValuesIn(kWindowCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With no change date and a day that cannot be compared with a date, no field is left to test, so
// the filter throws rather than read without limits.
TEST_F(AttendanceWindow, DayThatIsACalendarKeyAloneIsRefused)
{
    plan.day = attendance;
    plan.dayByKey = true;
    EXPECT_THROW(Filter(XDate::FromYMD(2024, 1, 1), XDate::FromYMD(2024, 1, 7)), XException);
}

// Has to stand above the table that uses it, since objects in one source file are initialised in
// the order of their definitions.
const XDate kJan20 = XDate::FromYMD(2024, 1, 20);

// Records read again by their keys, replacing the last window's conditions:
// their own key or the key of the record they take their reason from,
// whenever they changed up to the end of the last change day, never one
// without a change date, which no window reads. Nothing to read answers
// false and leaves no condition of the read.
struct RecordsCase {
    const char* name;
    Attendance::Read::Kind kind;
    bool recordField;
    bool reasonField;
    std::vector<XString> keys;
    XDate lastChange;
    // The answer expected from FilterAttendance: true when conditions for the keys were added.
    bool read;
    const char* where;
};

void PrintTo(const RecordsCase& c, std::ostream* os) { *os << c.name; }

class AttendanceRecords : public AttendanceWindow, public ::testing::WithParamInterface<RecordsCase> {};

// The attendance field also serves as the reason's record field, so a.D IN shows that the reason
// field was used and a.K IN the record's own.
TEST_P(AttendanceRecords, ReplaceTheLastWindow)
{
    const RecordsCase& c = GetParam();
    plan.record = c.recordField ? record : nullptr;
    plan.reasonRecord = c.reasonField ? attendance : nullptr;
    plan.change = change;
    // A window with a start only, which adds a.C >= '2024-01-07'. It must be gone in every case,
    // also where the read by keys answers false.
    Filter(XDate::FromYMD(2024, 1, 7), XDate());
    EXPECT_EQ(c.read, FilterKeys(c.kind, c.keys, c.lastChange));
    EXPECT_EQ(c.where, WhereText());
}

const auto kRecords = Attendance::Read::Kind::kRecords;
const auto kReasonRecords = Attendance::Read::Kind::kReasonRecords;

// A quote inside a key is doubled, so O'1 becomes 'O''1'. With a last change day the comparison
// itself leaves out rows without a change date, as SQL does not match null; without one, IS NOT
// NULL has to say so. A missing field is not replaced by the other: NoRecordField has a reason
// field and still reads nothing.
const RecordsCase kRecordsCases[] = {
    {"OneList", kRecords, true, false, {"17201", "O'1"}, kJan20, true,
     "a.D <> '' AND a.K IN ('17201', 'O''1') AND a.C < '2024-01-21'"},
    {"WheneverChangedButChanged", kRecords, true, false, {"17201"}, XDate(), true,
     "a.D <> '' AND a.K IN ('17201') AND a.C IS NOT NULL"},
    {"NoKeys", kRecords, true, false, {}, kJan20, false, "a.D <> ''"},
    {"NoRecordField", kRecords, false, true, {"17201"}, kJan20, false, "a.D <> ''"},
    {"ReasonRecordsByTheirOwnField", kReasonRecords, true, true, {"9101"}, kJan20, true,
     "a.D <> '' AND a.D IN ('9101') AND a.C < '2024-01-21'"},
    {"NoReasonRecordField", kReasonRecords, true, false, {"9101"}, kJan20, false, "a.D <> ''"},
};

INSTANTIATE_TEST_SUITE_P(Cases, AttendanceRecords, ::testing::ValuesIn(kRecordsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// 2500 keys give lists of 1000, 1000 and 500, joined by OR inside one pair of brackets, so that
// the plan's own condition still applies to all of them.
TEST_F(AttendanceWindow, RecordsInListsOfAThousand)
{
    plan.record = record;
    std::vector<XString> keys;
    for (int key = 1; key <= 2500; ++key) {
        keys.emplace_back(static_cast<std::int32_t>(key));
    }
    ASSERT_TRUE(FilterKeys(kRecords, keys, XDate()));
    const std::string where = WhereText();
    // Position 0 means that the text starts this way; the comparison at the end checks in the same
    // manner that it finishes with key 2500. The plan has no change field here, so no condition on
    // it follows.
    EXPECT_EQ(0u, where.find("a.D <> '' AND ( a.K IN ('1', '2', "));
    EXPECT_NE(std::string::npos, where.find(", '1000') OR a.K IN ('1001', "));
    EXPECT_NE(std::string::npos, where.find(", '2000') OR a.K IN ('2001', "));
    EXPECT_EQ(where.size() - std::string(", '2500'))").size(), where.find(", '2500'))"));
}

TEST_F(AttendanceWindow, WindowWithoutDatesOnlyRemovesThePrevious)
{
    plan.day = attendance;
    Filter(XDate::FromYMD(2024, 1, 1), XDate::FromYMD(2024, 1, 7));
    EXPECT_EQ("a.D <> '' AND a.D >= '2024-01-01' AND a.D < '2024-01-08'", WhereText());
    // Both the default date and day number 0 count as no date, so neither bound is written.
    Filter(XDate(), XDate(0));
    EXPECT_EQ("a.D <> ''", WhereText());
    EXPECT_EQ(0, db.attendanceFilterCount);
}

// A date column may hold a time of day: the window ends before the day after
// its last day, so a change made at any time of that day is in, in every
// dialect. The last day of a year checks that the day after is a date.
struct WindowEndCase {
    const char* name;
    int databaseType;
    // Changes the literal of type 5 from '2025-01-01' to 20250101.
    bool bareDates;
    const char* dayAfter;  // the literal of 2025-01-01
};

void PrintTo(const WindowEndCase& c, std::ostream* os) { *os << c.name; }

class AttendanceWindowEnd : public AttendanceWindow, public ::testing::WithParamInterface<WindowEndCase> {};

TEST_P(AttendanceWindowEnd, TakesTheWholeLastDay)
{
    const WindowEndCase& c = GetParam();
    // Replaces the type chosen in SetUp. The plan's own condition is given as text and reads the
    // same in every dialect.
    db.databaseType = c.databaseType;
    db.mssqlBareDates = c.bareDates;
    plan.day = attendance;
    plan.change = change;
    // Without a first day only the upper bound is added, so the text holds the literal twice, once
    // for each field.
    Filter(XDate(), XDate::FromYMD(2024, 12, 31));
    const std::string dayAfter = c.dayAfter;
    EXPECT_EQ("a.D <> '' AND ( a.C < " + dayAfter + " OR a.D < " + dayAfter + ")", WhereText());
}

// XBase (type 2) runs no SQL.
const WindowEndCase kWindowEndCases[] = {
    {"Type1", 1, false, "#01-Jan-2025#"},
    {"Type3", 3, false, "{^2025/01/01}"},
    {"Type4", 4, false, "{^2025/01/01}"},
    {"Type5", 5, false, "'2025-01-01'"},
    {"Type5BareDates", 5, true, "20250101"},
    {"Type6", 6, false, "'2025-01-01'"},
    {"Type7", 7, false, "'2025-01-01'"},
    {"Type8", 8, false, "'2025-01-01'"},
    {"Type9", 9, false, "#01-Jan-2025#"},
    {"Type10", 10, false, "'01/01/2025'"},
    {"Type11", 11, false, "TO_DATE( '20250101', 'YYYYMMDD' )"},
    {"Type12", 12, false, "TO_DATE( '20250101', 'YYYYMMDD' )"},
    {"Type13", 13, false, "TO_DATE( '20250101', 'YYYYMMDD' )"},
    {"Type14", 14, false, "'2025-01-01'"},
    {"Type15", 15, false, "'2025-01-01'"},
    {"Type16", 16, false, "'2025-01-01'"},
    {"Type17", 17, false, "'2025-01-01'"},
    {"Type18", 18, false, "TO_DATE(\"01/01/2025\",\"%m/%d/%Y\")"},
    {"Type19", 19, false, "81819"},
    {"Type20", 20, false, "'2025-01-01'"},
    {"Type21", 21, false, "'20250101'"},
};

INSTANTIATE_TEST_SUITE_P(Dialects, AttendanceWindowEnd, ::testing::ValuesIn(kWindowEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AttendanceWindow, NeitherFieldIsRefusedAtLevelFive)
{
    JobLog log(db);
    EXPECT_THROW(Filter(XDate::FromYMD(2024, 1, 1), XDate::FromYMD(2024, 1, 7)), XException);
    EXPECT_TRUE(log.Has(5, "FilterAttendance: There is no change date set! So cannot filter."));
    // The refusal leaves the plan as it was, with its own condition only.
    EXPECT_EQ(1, db.conditions.Count());
}

TEST_F(AttendanceWindow, ResetForgetsTheCountAndKeepsThePlan)
{
    plan.day = attendance;
    plan.change = change;
    Filter(XDate::FromYMD(2024, 1, 1), XDate::FromYMD(2024, 1, 7));
    db.ResetAttendanceFilter();
    EXPECT_EQ(0, db.attendanceFilterCount);
    // The plan's own condition and the window's four. Once the count is 0 they are no longer
    // marked as the window's, so they count as part of the plan.
    EXPECT_EQ(5, db.conditions.Count());
}

// The read's conditions belong to the cleared plan: a filter afterwards
// must not strip the next plan's conditions.
TEST_F(AttendanceWindow, ClearQueryDropsTheWindowWithThePlan)
{
    plan.day = attendance;
    plan.change = change;
    Filter(XDate::FromYMD(2024, 1, 1), XDate::FromYMD(2024, 1, 7));
    db.ClearQuery();
    EXPECT_EQ(0, db.attendanceFilterCount);
    ODBCField* f = db.AddQueryField(AddTable("T", "T", ""), "F", true);
    db.AddCondition(f, ODBCConjunction("AND"), ODBCOperator("="), ODBCValue("1"), 0);
    // The fields this plan pointed at went with the cleared query. An empty plan avoids those
    // stale pointers and also makes the filter throw.
    plan = AttendancePlan();
    EXPECT_THROW(Filter(XDate::FromYMD(2024, 1, 1), XDate::FromYMD(2024, 1, 7)), XException);
    // The window had added four conditions; had that count survived ClearQuery, the new plan's
    // single condition would have been taken for one of them.
    EXPECT_EQ(1, db.conditions.Count());
}

}  // namespace
