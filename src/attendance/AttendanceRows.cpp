// The row operations of the cache: insert a row, store a row read.
#include "attendance/AttendanceCache.h"

#include <cstring>
#include <initializer_list>
#include <string>

#include "utility/ScopeExit.h"

namespace {

const char kInsertFormat[] =
    "INSERT INTO %s (%s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s) VALUES ('%s', '%s', '%s', '%s', '%s', '%s', "
    "'%s', '%s', '%s', '%s', '%s')";
const char kStoreFormat[] =
    "INSERT INTO %s (stdkey, attdate, reason, excused, absent, tardy, truant, discipline, %s, header, newcode, "
    "srckey, changed) VALUES ('%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s') "
    "ON CONFLICT DO UPDATE";

// The stored form of a row: no value from the source keeps an apostrophe,
// so the keys stay those the cache has always held. Only the values that
// hold one are copied. The source record's key stays as it is: the source
// is asked for it again.
class StoredRow {
public:
    explicit StoredRow(const Attendance::Row& row) : row_(row)
    {
        const char** values[] = {&row_.studentKey, &row_.key,    &row_.oldCode, &row_.newCode, &row_.reason,
                                 &row_.excused,    &row_.absent, &row_.tardy,   &row_.truant,  &row_.discipline};
        int used = 0;
        for (const char** value : values) {
            if (std::strchr(*value, '\'') == nullptr) {
                continue;
            }
            std::string& copy = copies_[used++];
            for (const char* p = *value; *p != '\0'; ++p) {
                if (*p != '\'') {
                    copy += *p;
                }
            }
            *value = copy.c_str();
        }
    }
    StoredRow(const StoredRow&) = delete;
    StoredRow& operator=(const StoredRow&) = delete;

    const Attendance::Row& Get() const { return row_; }

private:
    Attendance::Row row_;
    std::string copies_[10];
};

bool IsEmpty(const char* text)
{
    return *text == '\0';
}

// The statement reads the values in place: StepOnce rewinds it before they
// go. A null value binds NULL.
void Bind(sqlite::Query& query, std::initializer_list<const char*> values)
{
    int index = 1;
    for (const char* value : values) {
        query.BindTextInPlace(index++, value);
    }
}

// Steps a statement bound by Bind once; it is rewound however the step ends.
int StepOnce(sqlite::Query& query)
{
    const auto rewind = [&query] { Attendance::Rewind(query); };
    const ScopeExit<decltype(rewind)> rewinder(rewind);
    query.Step();
    return query.Changes();
}

// Binds a row's values to the insert or the store and steps it. An old
// code nobody gave binds NULL.
int StepRow(Attendance::Cache& cache, Attendance::Cache::Statement statement, const XString& table,
            const Attendance::Row& row, const char* dateText)
{
    sqlite::Query& query = cache.Prepared(statement, table);
    Bind(query, {row.studentKey, dateText, row.reason, row.excused, row.absent, row.tardy, row.truant,
                 row.discipline, row.key, row.header, row.newCode, IsEmpty(row.oldCode) ? nullptr : row.oldCode,
                 row.sourceKey, row.changed});
    return StepOnce(query);
}

}  // namespace

namespace Attendance {

int InsertRow(Cache& cache, const XString& table, const Row& row)
{
    const XString dateText = row.date.ToISO();
    const StoredRow stored(row);
    const Row& values = stored.Get();
    if (IsEmpty(values.oldCode) && IsEmpty(values.newCode)) {
        return 0;
    }
    try {
        // An old code nobody gave stays NULL: the row has not been sent.
        return StepRow(cache, Cache::Statement::kInsert, table, values, dateText.CStr());
    } catch (const sqlite::SqlError& e) {
        // A full or failing disk fails the fill: a row left unstored would
        // be sent as removed.
        if (e.IsStorageFault()) {
            throw;
        }
        char copy[4096];
        const char* keyColumn = KeyColumn(table);
        FormatIntoBuffer4096(copy, kInsertFormat, table.CStr(), "stdkey", "attdate", "reason", "excused", "absent",
                             "tardy", "truant", "discipline", keyColumn != nullptr ? keyColumn : "", "header",
                             "newcode", values.studentKey, dateText.CStr(), values.reason, values.excused,
                             values.absent, values.tardy, values.truant, values.discipline, values.key,
                             values.header, values.newCode);
        cache.Log().Log(8, XString("Attendance: Insert Row: ") + copy, "");
        cache.Log().Log(8, XString("Attendance: Insert Row: ") + DetailOf(e), "");
        return -1;
    }
}

int UpdateRow(Cache& cache, const XString& table, const Row& row)
{
    const XString dateText = row.date.ToISO();
    const StoredRow stored(row);
    const Row& values = stored.Get();
    try {
        return StepRow(cache, Cache::Statement::kStore, table, values, dateText.CStr());
    } catch (const sqlite::SqlError& e) {
        if (e.IsStorageFault()) {
            throw;
        }
        char copy[4096];
        const char* keyColumn = KeyColumn(table);
        FormatIntoBuffer4096(copy, kStoreFormat, table.CStr(), keyColumn != nullptr ? keyColumn : "",
                             values.studentKey, dateText.CStr(), values.reason, values.excused, values.absent,
                             values.tardy, values.truant, values.discipline, values.key, values.header,
                             values.newCode, values.sourceKey, values.changed);
        cache.Log().Log(8, XString("Attendance: Update Row: ") + copy, "");
        cache.Log().Log(8, XString("Attendance: Update Row: ") + DetailOf(e), "");
        return -1;
    }
}

}  // namespace Attendance
