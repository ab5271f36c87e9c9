/*
 * Builds one query and its output columns on the engine's shared lists, runs it and cleans up if
 * it does not finish. A constructor starts the table, AddTable files each source table under a
 * key, and the column and condition methods find it again through that key. Write and
 * WriteAttendance run the plan and call End(), while a plan read through ForEachRecord has to be
 * ended by its caller. The plan itself keeps only the keys, the ended flag and two list sizes;
 * fields, bindings and conditions live in the engine, so plans must follow one another and not
 * overlap.
 */
#include "engine/ExportPlan.h"

#include <cstring>

#include "dataaccess/ODBCQueryModel.h"
#include "engine/ExpEngine.h"
#include "utility/XException.h"

// Fields and header columns are counted separately because the destructor hands both counts to
// TrimTo.
ExportPlan::ListSize ExportPlan::SizeOf(const SISExpCustomFieldList& list)
{
    return {list.Count(), list.header.fields.Count()};
}

// The list sizes are taken in the initializers, before the body starts the table, so whatever this
// plan declares later lies beyond them.
ExportPlan::ExportPlan(ExpEngine& engine, const char* title, const char* file)
    : engine_(engine),
      writerList_(SizeOf(engine.customFields_)),
      studentList_(SizeOf(engine.customFieldList))
{
    engine_.StartTable(title, file);
    DeleteFieldBindings(&engine_.columns_);
    engine_.ClearQuery();
    engine_.ClearExportFields();
}

ExportPlan::ExportPlan(ExpEngine& engine, AttendanceCache cache)
    : engine_(engine),
      writerList_(SizeOf(engine.customFields_)),
      studentList_(SizeOf(engine.customFieldList))
{
    engine_.StartAttTable(cache.table);
    engine_.ClearExportFields();
}

ExportPlan::~ExportPlan()
{
    if (ended_) {
        return;
    }
    // A destructor that lets an exception out ends the program through std::terminate, so the
    // whole cleanup sits inside the try.
    try {
        engine_.CloseQuery();
        DeleteFieldBindings(&engine_.columns_);
        engine_.ClearQuery();
        engine_.ClearExportFields();
        engine_.AbandonCurrentTable();
        // A table that did not reach the host declares no fields either.
        engine_.customFields_.TrimTo(writerList_.fields, writerList_.columns);
        // With 4 fields in the list at the start and 2 added by this plan, the list is trimmed
        // back to 4.
        engine_.customFieldList.TrimTo(studentList_.fields, studentList_.columns);
    } catch (...) {
        // Leaving by an exception already; the next plan clears again.
    }
}

DataAccessTable* ExportPlan::AddTable(const char* name, const char* alias, Required required)
{
    DataAccessTable* table = engine_.AddSourceTable(name, alias, required == kYes);
    // An empty alias counts as none: AddTable("INCIDENT", "", kYes) is filed under "INCIDENT".
    const std::string key = alias != nullptr && *alias != '\0' ? alias : name;
    // A table tried in place of a missing one takes over its key.
    for (auto& entry : tables_) {
        if (entry.first == key) {
            entry.second = table;
            return table;
        }
    }
    // A null table is filed too, which lets Table() tell a missing optional table (null) from a
    // key that was never added (an exception).
    tables_.emplace_back(key, table);
    return table;
}

DataAccessTable* ExportPlan::Table(const char* key) const
{
    for (const auto& [name, table] : tables_) {
        if (name == key) {
            return table;
        }
    }
    // ThrowError must not return, as no return statement follows it.
    ThrowError(0, "The plan has no table %s.", key);
}

ODBCField* ExportPlan::AddColumn(const ColumnSpec& spec)
{
    DataAccessTable* table = Table(spec.table);
    ValueFormatter formatter = spec.formatter;
    // Only a row with an output column gets the default formatter; a query-only row keeps null.
    if (spec.column != nullptr && formatter == nullptr) {
        formatter = Formatter(&DataAccessBase::FormatText);
    }
    return static_cast<ODBCField*>(engine_.AddExportField(table, spec.field, spec.required, formatter, spec.column,
                                                          spec.custom.name, spec.custom.title, spec.custom.kind,
                                                          spec.custom.format, 0));
}

std::vector<ODBCField*> ExportPlan::AddQueryColumns(const char* table, std::initializer_list<QueryColumn> columns)
{
    DataAccessTable* owner = Table(table);
    std::vector<ODBCField*> fields;
    for (const QueryColumn& column : columns) {
        // A refused optional field is stored as null, not skipped, so the results stay in step
        // with the columns given.
        fields.push_back(static_cast<ODBCField*>(engine_.AddExportField(
            owner, column.field, column.required, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0)));
    }
    // The second pass walks the fields and the columns side by side. {"YEAR", SchoolYear} followed
    // by {"FK_SCHOOL", SchoolKey} gives YEAR = schoolYear AND FK_SCHOOL = schoolKey. A column with
    // a run value needs its field to exist, even if it is declared optional, because Match throws
    // on null.
    auto field = fields.begin();
    for (const QueryColumn& column : columns) {
        switch (column.match) {
        case RunValue::SchoolYear:
            Match(*field, engine_.schoolYear);
            break;
        case RunValue::SchoolKey:
            Match(*field, engine_.schoolKey);
            break;
        case RunValue::SchoolNumber:
            Match(*field, engine_.schoolNumber);
            break;
        case RunValue::None:
            break;
        }
        // Advances for RunValue::None as well, or the next condition would land on the wrong
        // field.
        ++field;
    }
    return fields;
}

// Searches the engine's field list in order and returns the first match, so a field listed twice
// for one table yields its earlier entry. An unknown table key throws in Table().
ODBCField* ExportPlan::Field(const char* table, const char* field) const
{
    const DataAccessTable* owner = Table(table);
    for (int i = 0; i < engine_.fields.Count(); ++i) {
        auto* candidate = engine_.fields.Get<ODBCField>(i);
        if (candidate->table == owner && candidate->fieldName == field) {
            return candidate;
        }
    }
    return nullptr;
}

void ExportPlan::AddConstantColumn(const char* column, const char* text)
{
    // Each output column needs both a binding for its value and a header field for its name, added
    // in the same order as the other columns.
    engine_.AddFieldBinding(nullptr, text, nullptr, ExportFieldBinding::kCommandText);
    engine_.AddHeaderField(column, nullptr, nullptr, nullptr, nullptr);
}

void ExportPlan::AddComputedColumn(const char* column, ValueFormatter formatter)
{
    // No field and no fixed text are bound here; the value comes from the formatter alone.
    engine_.AddFieldBinding(nullptr, XString(), formatter, ExportFieldBinding::kCommandText);
    engine_.AddHeaderField(column, nullptr, nullptr, nullptr, nullptr);
}

void ExportPlan::Join(ODBCField* field, ODBCField* other)
{
    engine_.AddCondition(field, other, ODBCConjunction("AND"), ODBCOperator("="), 0);
}

void ExportPlan::Match(ODBCField* field, const XString& value)
{
    Match(field, "=", value);
}

void ExportPlan::Match(ODBCField* field, const char* op, const XString& value)
{
    engine_.AddCondition(field, ODBCConjunction("AND"), ODBCOperator(op), ODBCValue(value), 0);
}

void ExportPlan::OrderBy(ODBCField* field)
{
    engine_.AddOrder(field, false);
}

// If WriteTable throws, End() is skipped and the destructor abandons the table. WriteAttendance
// relies on the same order.
int ExportPlan::Write(RowFilter filter)
{
    const int rows = engine_.WriteTable(XString(), filter);
    End();
    return rows;
}

void ExportPlan::WriteAttendance(XDate& startDate, XDate& endDate, RowFilter filter, const AttendancePlan& reads)
{
    engine_.WriteAttendanceTable(startDate, endDate, filter, reads);
    End();
}

void ExportPlan::End()
{
    engine_.EndTable();
    // Set only once EndTable has returned, so a failure inside it still leads to the destructor's
    // cleanup.
    ended_ = true;
}

// End() comes first and sets ended_, so the destructor leaves the table alone and
// ForgetCurrentTable alone takes it out.
void ExportPlan::EndLookupOnly()
{
    End();
    engine_.ForgetCurrentTable();
}

// Returns false when the query yields no record, and ForEachRecord then never calls its row
// function.
bool ExportPlan::OpenAndMoveFirst()
{
    engine_.OpenTable(true);
    return engine_.GetFirstRecord();
}

bool ExportPlan::MoveNext()
{
    return engine_.GetNextRecord();
}
