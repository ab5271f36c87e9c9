// ODBCDataAccess: declaring, trimming, clearing and running the query plan.
// The plan lists own their elements; refusals are logged and thrown through
// TaskBase::LogAndThrow so that the export's guard skips the table.

#include "dataaccess/ODBCDataAccess.h"

namespace {

// The level of a refusal of something optional: the system's debug level
// for what the catalogue does not list, a warning when the probe failed.
int OptionalRefusalLevel(const XString& probeFailure)
{
    return probeFailure.Length() != 0 ? 4 : 8;
}

}  // namespace

DataAccessTable* ODBCDataAccess::AddTable(const XString& name, const XString& plain,
                                          const XString& alias, bool required)
{
    if ((flags & kProbeBeforeAdding) != 0 && !DoTableExists(plain)) {
        // The catalogue lists only what the user may read.
        const XString message =
            WithProbeFailure(XString("Table does not exist : ") + plain + " (or the database user may not read it)");
        if (required) {
            LogAndThrow(2, message, XString());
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
            LogAndThrow(2, message, XString());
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
            LogAndThrow(2, XString("Required ") + message, XString());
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
        LogAndThrow(2, "Primary field NULL in XODBC::AddCondition.", method);
    }
    if (otherField == nullptr) {
        LogAndThrow(2,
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
        LogAndThrow(2, "Primary field NULL in XODBC::AddCondition.",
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
        LogAndThrow(2, "Field NULL in ODBC::AddOrder.", XString());
    }
    orders.Append(new ODBCOrder(field, descending));
}

void ODBCDataAccess::FilterAttendance(XDate& startDate, XDate& endDate)
{
    // One field per window, the change date when the plan has one: a test of
    // the change date or the day, fields of two tables, could use no index
    // and would read every record of the year once per window. The days the
    // change dates miss are read by FilterAttendanceDays.
    ODBCField* const dayDate = attendanceDayKeys.empty() ? attendanceDateField : nullptr;
    ODBCField* const field = changeDateField != nullptr ? changeDateField : dayDate;
    if (field == nullptr) {
        LogAndThrow(5, "FilterAttendance: There is no change date set! So cannot filter.",
                    XString());
    }
    RemoveAttendanceConditions();
    AddAttendanceBounds(field, startDate, endDate);
}

bool ODBCDataAccess::FilterAttendanceDays(XDate& firstDay, XDate& lastDay)
{
    if (attendanceDateField == nullptr) {
        return false;
    }
    RemoveAttendanceConditions();
    if (attendanceDayKeys.empty()) {
        AddAttendanceBounds(attendanceDateField, firstDay, lastDay);
    } else if (!AddAttendanceDayKeys(firstDay, lastDay)) {
        return false;
    }
    if (changeDateField != nullptr) {
        // A record without a change date is in no window, so in no fill.
        AddCondition(changeDateField, ODBCConjunction("AND"), ODBCOperator("IS NOT"), ODBCValue("NULL"), 0);
        ++attendanceFilterCount;
    }
    return true;
}

void ODBCDataAccess::RemoveAttendanceConditions()
{
    // The previous window's conditions are always the last ones of the plan.
    for (; attendanceFilterCount > 0; --attendanceFilterCount) {
        RemoveLastCondition();
    }
}

void ODBCDataAccess::AddAttendanceBounds(ODBCField* field, const XDate& from, const XDate& to)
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
        AddCondition(field, ODBCConjunction("AND"), ODBCOperator(operators[side]),
                     ODBCValue(SQLDate(*bounds[side], 0)), 0);
        ++attendanceFilterCount;
    }
}

bool ODBCDataAccess::AddAttendanceDayKeys(const XDate& firstDay, const XDate& lastDay)
{
    // Oracle takes at most 1,000 values in one list.
    constexpr int kListLength = 1000;
    std::vector<XString> lists;
    int listed = 0;
    for (const auto& [key, day] : attendanceDayKeys) {
        if (day < firstDay || lastDay < day) {
            continue;
        }
        if (lists.empty() || listed == kListLength) {
            lists.emplace_back("(");
            listed = 0;
        } else {
            lists.back() += ", ";
        }
        lists.back() += key.SingleQuoted();
        ++listed;
    }
    const bool several = lists.size() > 1;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        const char* conjunction = i > 0 ? "OR" : several ? "AND (" : "AND";
        const bool closesGroup = several && i + 1 == lists.size();
        AddCondition(attendanceDateField, ODBCConjunction(conjunction), ODBCOperator("IN"),
                     ODBCValue(lists[i] + (closesGroup ? "))" : ")")), 0);
        ++attendanceFilterCount;
    }
    return !lists.empty();
}

void ODBCDataAccess::ResetAttendanceFilter()
{
    attendanceDateField = nullptr;
    changeDateField = nullptr;
    attendanceDayKeys.clear();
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
    // The attendance fields and the window's conditions were part of the
    // deleted plan: a later window filter must not reach freed fields or
    // remove conditions of the next plan.
    ODBCDataAccess::ResetAttendanceFilter();
}

XString ODBCDataAccess::BuiltQueryText()
{
    return useAnsiJoins ? BuildAnsiJoinQuery() : BuildQuery();
}

int ODBCDataAccess::RunBuiltQuery()
{
    return RunQuery(BuiltQueryText());
}

bool ODBCDataAccess::OpenQuery()
{
    // The engine's lookups (pick lists, school years and dates) count their
    // rows or move to the last one.
    if (const int code = RunAttempts([this] { return RunQuery(BuiltQueryText(), true); })) {
        ThrowUnread(code);
    }
    return true;
}
