// ODBCDataAccess: declaring, trimming, clearing and running the query plan.
// The plan lists own their elements; a plan that needs what the catalogue
// lacks is logged and thrown as XSourceRefused (RefusePlan), so that the
// export's guard skips the table.

#include "dataaccess/ODBCDataAccess.h"

#include <vector>

#include "attendance/AttendanceFill.h"

namespace {

// The level of a refusal of something optional: the system's debug level
// for what the catalogue does not list, a warning when the probe failed.
int OptionalRefusalLevel(const XString& probeFailure)
{
    return probeFailure.Length() != 0 ? 4 : 8;
}

}  // namespace

void ODBCDataAccess::RefusePlan(int level, const XString& message, const XString& method)
{
    Log(level, message, method);
    throw XSourceRefused(message.CStr());
}

DataAccessTable* ODBCDataAccess::AddTable(const XString& name, const XString& plain,
                                          const XString& alias, bool required)
{
    if ((flags & kProbeBeforeAdding) != 0 && !DoTableExists(plain)) {
        // The catalogue lists only what the user may read.
        const XString message =
            WithProbeFailure(XString("Table does not exist : ") + plain + " (or the database user may not read it)");
        if (required) {
            RefusePlan(2, message, XString());
        }
        Log(OptionalRefusalLevel(ProbeFailure()), message, XString());
        return nullptr;
    }
    auto* table = new ODBCTable(name.Length() != 0 ? name : plain, plain, alias);
    tables.Append(table);
    return table;
}

DataAccessField* ODBCDataAccess::AddField(DataAccessTable* table, const XString& fieldName,
                                          bool required)
{
    return AddQueryField(dynamic_cast<ODBCTable*>(table), fieldName, required);
}

ODBCField* ODBCDataAccess::AddQueryField(ODBCTable* table, const XString& fieldName,
                                         bool required)
{
    if (table == nullptr) {
        const XString message = XString("Table was NULL when searching for: ") + fieldName;
        if (required) {
            RefusePlan(2, message, XString());
        }
        Log(8, message, XString());
        return nullptr;
    }
    if ((flags & kProbeBeforeAdding) != 0 && !DoFieldExists(table->plainName, fieldName)) {
        const XString message =
            WithProbeFailure(XString("Field does not exist : ") + fieldName + " in table " + table->tableName);
        Log(required ? 2 : OptionalRefusalLevel(ProbeFailure()), message, XString());
        if ((flags & kLogColumnsOfMissingField) != 0) {
            LogTableColumns(table);
        }
        if (required) {
            RefusePlan(2, XString("Required ") + message, XString());
        }
        return nullptr;
    }
    auto* field = new ODBCField(table, fieldName, fieldCounter);
    ++fieldCounter;
    fields.Append(field);
    return field;
}

ODBCField* ODBCDataAccess::AddExportColumn(DataAccessTable* table, const XString& fieldName,
                                           ValueFormatter formatter, Required required,
                                           const char* columnName, int command)
{
    return static_cast<ODBCField*>(AddExportField(table, fieldName, required, formatter,
                                                  columnName, nullptr, nullptr, nullptr,
                                                  nullptr, command));
}

ODBCField* ODBCDataAccess::AddCustomExportField(DataAccessTable* table, const XString& fieldName,
                                                ValueFormatter formatter,
                                                const char* columnName, Required required,
                                                const char* customName,
                                                const char* customTitle,
                                                const char* customKind,
                                                const char* customFormat)
{
    return static_cast<ODBCField*>(AddExportField(table, fieldName, required, formatter,
                                                  columnName, customName, customTitle,
                                                  customKind, customFormat, 0));
}

ODBCField* ODBCDataAccess::AddStdKeyField(SISExpCustomFieldList* list, DataAccessTable* table,
                                          const XString& fieldName, ValueFormatter formatter)
{
    return static_cast<ODBCField*>(AddExportFieldToList(list, table, fieldName, Required::Yes, formatter,
                                                        "StdKey", nullptr, nullptr, nullptr,
                                                        nullptr));
}

ODBCField* ODBCDataAccess::AddCustomSchoolField(SISExpCustomFieldList* list,
                                                DataAccessTable* table,
                                                const XString& fieldName,
                                                ValueFormatter formatter,
                                                const char* columnName,
                                                const char* customName,
                                                const char* customTitle)
{
    return static_cast<ODBCField*>(AddExportFieldToList(list, table, fieldName, Required::No, formatter,
                                                        columnName, customName, customTitle,
                                                        "#customschoolfield", "NOFORMAT"));
}

void ODBCDataAccess::AddCondition(ODBCField* field, ODBCField* otherField,
                                  const ODBCConjunction& conjunction, const ODBCOperator& op,
                                  int level)
{
    const XString method("ODBCDataAccess::AddCondition");
    if (field == nullptr) {
        RefusePlan(2, "Primary field NULL in XODBC::AddCondition.", method);
    }
    if (otherField == nullptr) {
        RefusePlan(2,
                    XString("Second field with ") + field->fieldName +
                        "is NULL in XODBC::AddCondition.",
                    method);
    }
    conditions.Append(
        new ODBCCondition(conjunction.text, field, op.text, otherField, XString(), level));
}

void ODBCDataAccess::AddCondition(ODBCField* field, const ODBCConjunction& conjunction,
                                  const ODBCOperator& op, const ODBCValue& value, int level)
{
    if (field == nullptr) {
        RefusePlan(2, "Primary field NULL in XODBC::AddCondition.",
                    "ODBCDataAccess::AddCondition");
    }
    conditions.Append(
        new ODBCCondition(conjunction.text, field, op.text, nullptr, value.text, level));
}

void ODBCDataAccess::RemoveLastCondition()
{
    const int last = conditions.Count() - 1;
    if (last < 0) {
        return;
    }
    delete conditions.Get<ODBCCondition>(last);
    conditions.RemoveAt(last);
}

void ODBCDataAccess::AddOrder(ODBCField* field, bool descending)
{
    if (field == nullptr) {
        RefusePlan(2, "Field NULL in ODBC::AddOrder.", XString());
    }
    orders.Append(new ODBCOrder(field, descending));
}

bool ODBCDataAccess::FilterAttendance(const AttendancePlan& plan, const Attendance::Read& read)
{
    RemoveAttendanceConditions();
    if (read.kind == Attendance::Read::Kind::kWindow) {
        FilterAttendanceWindow(plan, read.first, read.last);
        return true;
    }
    DataAccessField* const field =
        read.kind == Attendance::Read::Kind::kRecords ? plan.record : plan.reasonRecord;
    if (field == nullptr || read.keys.empty()) {
        return false;
    }
    AddAttendanceKeyLists(dynamic_cast<ODBCField*>(field), read.keys);
    AddAttendanceChangeLimit(dynamic_cast<ODBCField*>(plan.change), read.lastChange);
    return true;
}

void ODBCDataAccess::FilterAttendanceWindow(const AttendancePlan& plan, const XDate& first, const XDate& last)
{
    // A day that is the key of a calendar day cannot be compared with dates.
    ODBCField* const day = plan.dayByKey ? nullptr : dynamic_cast<ODBCField*>(plan.day);
    ODBCField* const change = dynamic_cast<ODBCField*>(plan.change);
    if (day == nullptr && change == nullptr) {
        LogAndThrow(5, "FilterAttendance: There is no change date set! So cannot filter.",
                    XString());
    }
    // With both, records changed in the window or of its days. The test
    // spans two fields, which no index serves: the plans of days by calendar
    // key read again by their keys the records their change dates miss.
    AddAttendanceBounds(change != nullptr ? change : day, first, last, change != nullptr ? day : nullptr);
}

void ODBCDataAccess::RemoveAttendanceConditions()
{
    // The previous window's conditions are always the last ones of the plan.
    for (; attendanceFilterCount > 0; --attendanceFilterCount) {
        RemoveLastCondition();
    }
}

void ODBCDataAccess::AddAttendanceBounds(ODBCField* field, const XDate& from, const XDate& to, ODBCField* orField)
{
    // The last day is whole: a date column may hold a time of day, and
    // "<= day" would leave out everything after that day's midnight.
    const XDate afterEnd = to.IsPresent() ? XDate(to.DayNumber() + 1) : to;
    const XDate* bounds[] = {&from, &afterEnd};
    const char* operators[] = {">=", "<"};
    for (int side = 0; side < 2; ++side) {
        if (!bounds[side]->IsPresent()) {
            continue;
        }
        const XString literal = SQLDate(*bounds[side], 0);
        const ODBCOperator op(operators[side]);
        if (orField == nullptr) {
            AddCondition(field, ODBCConjunction("AND"), op, ODBCValue(literal), 0);
            ++attendanceFilterCount;
            continue;
        }
        AddCondition(field, ODBCConjunction("AND ("), op, ODBCValue(literal), 0);
        AddCondition(orField, ODBCConjunction("OR"), op, ODBCValue(literal + ")"), 0);
        attendanceFilterCount += 2;
    }
}

void ODBCDataAccess::AddAttendanceKeyLists(ODBCField* field, const std::vector<XString>& keys)
{
    // Oracle takes at most 1,000 values in one list.
    constexpr std::size_t kListLength = 1000;
    const std::size_t lists = (keys.size() + kListLength - 1) / kListLength;
    for (std::size_t list = 0; list < lists; ++list) {
        XString values("(");
        for (std::size_t i = list * kListLength; i < keys.size() && i < (list + 1) * kListLength; ++i) {
            values += (i % kListLength == 0 ? "" : ", ") + keys[i].SingleQuoted();
        }
        const char* conjunction = list > 0 ? "OR" : lists > 1 ? "AND (" : "AND";
        const bool closesGroup = lists > 1 && list + 1 == lists;
        AddCondition(field, ODBCConjunction(conjunction), ODBCOperator("IN"),
                     ODBCValue(values + (closesGroup ? "))" : ")")), 0);
        ++attendanceFilterCount;
    }
}

void ODBCDataAccess::AddAttendanceChangeLimit(ODBCField* change, const XDate& lastChange)
{
    if (change == nullptr) {
        return;
    }
    // A record without a change date is in no window, so in no fill; nor is
    // one changed after the last window.
    if (lastChange.IsPresent()) {
        AddAttendanceBounds(change, XDate(), lastChange);
    } else {
        AddCondition(change, ODBCConjunction("AND"), ODBCOperator("IS NOT"), ODBCValue("NULL"), 0);
        ++attendanceFilterCount;
    }
}

void ODBCDataAccess::ResetAttendanceFilter()
{
    attendanceFilterCount = 0;
}

void ODBCDataAccess::ClearQuery()
{
    fieldCounter = 0;
    ClearQueryLists();
}

void ODBCDataAccess::ClearQueryLists()
{
    tables.DeleteAll<ODBCTable>();
    fields.DeleteAll<ODBCField>();
    conditions.DeleteAll<ODBCCondition>();
    joins.DeleteAll<XString>();
    orders.DeleteAll<ODBCOrder>();
    groupBy.DeleteAll<ODBCOrder>();
    maxField = nullptr;
    // The read's conditions were part of the deleted plan: a later filter
    // must not remove conditions of the next plan.
    ODBCDataAccess::ResetAttendanceFilter();
}

XString ODBCDataAccess::BuiltQueryText()
{
    return useAnsiJoins ? BuildAnsiJoinQuery() : BuildQuery();
}

int ODBCDataAccess::RunBuiltQuery()
{
    return RunQuery(BuiltQueryText(), false, PlanColumns());
}

bool ODBCDataAccess::OpenQuery()
{
    // The engine's lookups (pick lists, school years and dates) count their
    // rows or move to the last one.
    if (const int code = RunAttempts([this] { return RunQuery(BuiltQueryText(), true, PlanColumns()); })) {
        ThrowUnread(code);
    }
    return true;
}
