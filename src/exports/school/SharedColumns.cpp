/*
 * Declares the five user fields over the caller's table and stores the results in the engine's
 * userFieldRefs, USER_FLD1 in slot 0 to USER_FLD5 in slot 4. Both entry points share one loop.
 * Each call overwrites the same five slots, so they serve the latest export.
 */
#include "exports/school/SharedColumns.h"

namespace {

constexpr const char* kSchoolField = "#customschoolfield";

const ColumnSpec kUserFieldColumns[] = {
    {nullptr, "USER_FLD1", nullptr, "USER_FLD1", kNo, {"USER_FLD1", "USER_FLD1", kSchoolField, "NOFORMAT"}},
    {nullptr, "USER_FLD2", nullptr, "USER_FLD2", kNo, {"USER_FLD2", "USER_FLD2", kSchoolField, "NOFORMAT"}},
    {nullptr, "USER_FLD3", nullptr, "USER_FLD3", kNo, {"USER_FLD3", "USER_FLD3", kSchoolField, "NOFORMAT"}},
    {nullptr, "USER_FLD4", nullptr, "USER_FLD4", kNo, {"USER_FLD4", "USER_FLD4", kSchoolField, "NOFORMAT"}},
    {nullptr, "USER_FLD5", nullptr, "USER_FLD5", kNo, {"USER_FLD5", "USER_FLD5", kSchoolField, "NOFORMAT"}},
};

void AddUserFields(ExpEngine& engine, ExportPlan& plan, const char* table, bool asColumns)
{
    int index = 0;
    // Taken by value: the table and the cleared names change the copy, never the shared constant
    // rows.
    for (ColumnSpec spec : kUserFieldColumns) {
        spec.table = table;
        if (!asColumns) {
            spec.column = nullptr;
            spec.custom = {};
        }
        engine.userFieldRefs[index++] = plan.AddColumn(spec);
    }
}

}  // namespace

void AddUserFieldColumns(ExpEngine& engine, ExportPlan& plan, const char* table)
{
    AddUserFields(engine, plan, table, true);
}

void AddUserFieldQueries(ExpEngine& engine, ExportPlan& plan, const char* table)
{
    AddUserFields(engine, plan, table, false);
}
