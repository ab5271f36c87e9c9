#pragma once
// ExportPlan carries one table of the engine, an export or a lookup build,
// from its start to its end. The start registers the table and clears what
// any earlier plan left (bindings, query lists, field references). Tables are
// added by the engine's naming rules and columns are declared from tables of
// ColumnSpec rows. Every exit that is not End() -- an exception above all --
// closes the record set, clears bindings, query and field references and
// takes the table out of the import, so no formatter ever reads a field of a
// cleared plan and no half-declared table reaches the main file.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "dataaccess/DataAccessBase.h"
#include "utility/StopRequest.h"
#include "utility/XString.h"
#include "writer/TDEWriter.h"

class ExpEngine;
class ODBCField;
class SISExpCustomFieldList;

// A member formatter or row filter of the engine as the writer calls it.
template <class Class>
ValueFormatter Formatter(XString (Class::*formatter)())
{
    return static_cast<ValueFormatter>(formatter);
}

template <class Class>
RowFilter Filter(bool (Class::*filter)())
{
    return static_cast<RowFilter>(filter);
}

// Shorthands of the column tables.
inline constexpr DataAccessBase::Required kYes = DataAccessBase::Required::Yes;
inline constexpr DataAccessBase::Required kNo = DataAccessBase::Required::No;
// The data-access formatters many columns use, bound for virtual dispatch.
inline const ValueFormatter kText = Formatter(&DataAccessBase::FormatText);
inline const ValueFormatter kInt = Formatter(&DataAccessBase::FormatInt);
inline const ValueFormatter kDate = Formatter(&DataAccessBase::FormatDate);
inline const ValueFormatter kNoLineBreaks = Formatter(&DataAccessBase::FormatNoLineBreaks);
inline const ValueFormatter kYN = Formatter(&DataAccessBase::FormatYN);
inline const ValueFormatter kYOrBlank = Formatter(&DataAccessBase::FormatYOrBlank);

// A user-defined field declared by a column; all null for none.
struct CustomFieldSpec {
    const char* name;
    const char* title;
    const char* kind;
    const char* format;
};

// One field of a plan. table is the alias given to AddTable, or the bare
// table name when none was given. A row without column is a query-only
// field; a column without formatter is written by FormatText. A field of a
// missing optional table is no field: its column stays, always empty.
struct ColumnSpec {
    const char* table;
    const char* field;
    ValueFormatter formatter;
    const char* column;
    DataAccessBase::Required required;
    CustomFieldSpec custom;
};

// Which run value a query-only field is compared with ("=").
enum class RunValue { None, SchoolYear, SchoolKey, SchoolNumber };

// A query-only field, optionally compared with a run value.
struct QueryColumn {
    const char* field;
    DataAccessBase::Required required;
    RunValue match = RunValue::None;
};

class ExportPlan {
public:
    using Required = DataAccessBase::Required;

    // Starts the table (title, data file; "" for a lookup build).
    ExportPlan(ExpEngine& engine, const char* title, const char* file);
    // Starts the attendance cache's table "DAILY_ATT" or "PERIOD_ATT".
    struct AttendanceCache {
        const char* table;
    };
    ExportPlan(ExpEngine& engine, AttendanceCache cache);
    // Abandons the table unless End() ran. Never throws.
    ~ExportPlan();
    ExportPlan(const ExportPlan&) = delete;
    ExportPlan& operator=(const ExportPlan&) = delete;

    // Adds a source table; null for a missing optional one (logged by the
    // data-access layer), a missing required one throws.
    DataAccessTable* AddTable(const char* name, const char* alias, Required required);
    // The table added under a key (alias or bare name); null for a missing
    // optional one. An unknown key throws: the plan itself is wrong.
    DataAccessTable* Table(const char* key) const;

    // Declares one field; null when its table or the field is missing.
    ODBCField* AddColumn(const ColumnSpec& spec);
    template <std::size_t N>
    void AddColumns(const ColumnSpec (&specs)[N])
    {
        for (const ColumnSpec& spec : specs) {
            AddColumn(spec);
        }
    }
    // Declares query-only fields of one table in order, then one "AND ="
    // condition per field with a run value, in the same order. Returns the
    // fields (null for a missing optional one) in order.
    std::vector<ODBCField*> AddQueryColumns(const char* table, std::initializer_list<QueryColumn> columns);
    // A field declared earlier in this plan; null when it was refused.
    ODBCField* Field(const char* table, const char* field) const;

    // Output columns that read no field.
    void AddConstantColumn(const char* column, const char* text);
    void AddComputedColumn(const char* column, ValueFormatter formatter);

    // "AND" conditions at bracket level 0: two fields, or a field and a
    // ready-made SQL value. A null field throws, as the data layer does.
    void Join(ODBCField* field, ODBCField* other);
    void Match(ODBCField* field, const XString& value);
    void Match(ODBCField* field, const char* op, const XString& value);
    void OrderBy(ODBCField* field);

    // Runs the query (with its retries) and calls row() for every record.
    template <class Row>
    void ForEachRecord(Row row);

    // Writes the data file (or update section) with the row filter, then
    // ends the table. Returns the rows written.
    int Write(RowFilter filter);
    // Reads the plan into the attendance cache in weekly windows and the
    // reads that follow them, restricted through the fields of reads, then
    // ends the table.
    void WriteAttendance(XDate& startDate, XDate& endDate, RowFilter filter, const AttendancePlan& reads);
    // The normal end: record set closed, bindings and query cleared, field
    // references reset, the end logged.
    void End();
    // The end of a plan that only filled lookups: its table does not reach
    // the main file (and its data file, written by another plan, stays).
    void EndLookupOnly();

private:
    bool OpenAndMoveFirst();
    bool MoveNext();

    ExpEngine& engine_;
    std::vector<std::pair<std::string, DataAccessTable*>> tables_;
    bool ended_ = false;
    // The custom-field lists as they were before this plan: what it added
    // is taken back when it fails.
    struct ListSize {
        int fields;
        int columns;
    };
    static ListSize SizeOf(const SISExpCustomFieldList& list);

    ListSize writerList_;
    ListSize studentList_;
};

template <class Row>
void ExportPlan::ForEachRecord(Row row)
{
    for (bool more = OpenAndMoveFirst(); more; more = MoveNext()) {
        ThrowIfStopRequested();
        row();
    }
}
