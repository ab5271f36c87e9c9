// The row statements: the insert of a row with the values given, an old
// code among them, and the step every row statement takes.
#include "attendance/AttendanceCache.h"

#include "attendance/StoredRow.h"
#include "utility/ScopeExit.h"

namespace Attendance {

int InsertRow(Cache& cache, const XString& table, const Row& row)
{
    const XString dateText = row.date.ToISO();
    const StoredRow stored(row);
    const Row& values = stored.Get();
    if (*values.oldCode == '\0' && *values.newCode == '\0') {
        return 0;
    }
    sqlite::Query& query = cache.Insert(table);
    const char* texts[] = {values.studentKey, dateText.CStr(), values.reason, values.excused, values.absent,
                           values.tardy,      values.truant,   values.discipline, values.key, values.header,
                           values.newCode,
                           // An old code nobody gave stays NULL: the row has not been sent.
                           *values.oldCode == '\0' ? nullptr : values.oldCode, values.sourceKey, values.changed};
    int index = 1;
    for (const char* text : texts) {
        query.BindTextInPlace(index++, text);
    }
    return StepRowStatement(cache, query, "Attendance: Insert Row: ");
}

int StepRowStatement(Cache& cache, sqlite::Query& query, const char* what)
{
    const auto rewind = [&query] { Rewind(query); };
    const ScopeExit<decltype(rewind)> rewinder(rewind);
    try {
        query.Step();
    } catch (const sqlite::SqlError&) {
        cache.Log().Log(8, XString(what) + query.ExpandedSql(), "");
        throw;
    }
    return query.Changes();
}

}  // namespace Attendance
