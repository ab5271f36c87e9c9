#pragma once
// Columns that several school exports declare alike, each over its own
// table: rows of a column table that name no table, and the five user fields
// USER_FLD1 to USER_FLD5 that the note formatter appends to a note.
// Declaring them fails as ExportPlan::AddColumn does.

#include <cstddef>

#include "engine/ExpEngine.h"
#include "engine/ExportPlan.h"

// Declares the rows over the given table, whatever table they name.
template <std::size_t N>
void AddColumnsOf(ExportPlan& plan, const char* table, const ColumnSpec (&specs)[N])
{
    for (ColumnSpec spec : specs) {
        spec.table = table;
        plan.AddColumn(spec);
    }
}

// The five user fields of the table (all optional) as columns of their own,
// each declared as a school field of the host; the engine's user-field
// references point at them (null for a missing one).
void AddUserFieldColumns(ExpEngine& engine, ExportPlan& plan, const char* table);

// The same five as query-only fields, read by the note alone.
void AddUserFieldQueries(ExpEngine& engine, ExportPlan& plan, const char* table);
