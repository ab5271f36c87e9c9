// The row operations of the cache: insert a row, update it in place.
#include "attendance/AttendanceCache.h"

#include <cstring>
#include <initializer_list>
#include <string>

#include "utility/ScopeExit.h"

namespace {

const char kInsertFormat[] =
    "INSERT INTO %s (%s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s) VALUES ('%s', '%s', '%s', '%s', '%s', '%s', "
    "'%s', '%s', '%s', '%s', '%s')";
const char kUpdateFormat[] =
    "UPDATE %s SET %s='%s', %s='%s', %s='%s', %s='%s', %s='%s', %s='%s' WHERE %s='%s' AND %s='%s' AND %s='%s' "
    "AND %s='%s'";

// The stored form of a row: no value from the source keeps an apostrophe,
// so the keys stay those the cache has always held. Only the values that
// hold one are copied.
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
// go.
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

// Runs an update of one code column with the row's details, keyed by
// student, date, key and header. Throws on failure.
int RunUpdate(Attendance::Cache& cache, Attendance::Cache::Statement statement, const XString& table,
              const Attendance::Row& row, const char* code, const char* dateText)
{
    sqlite::Query& query = cache.Prepared(statement, table);
    Bind(query, {code, row.excused, row.absent, row.tardy, row.truant, row.discipline, row.studentKey, dateText,
                 row.key, row.header});
    return StepOnce(query);
}

// Logs a failed update with the statement as it would read with its values.
void LogUpdateFailure(Attendance::Cache& cache, const XString& table, const Attendance::Row& row,
                      const char* codeColumn, const char* code, const char* dateText, const XException& error)
{
    char copy[2048];
    const char* keyColumn = Attendance::KeyColumn(table);
    FormatIntoBuffer2048(copy, kUpdateFormat, table.CStr(), codeColumn, code, "excused", row.excused, "absent",
                         row.absent, "tardy", row.tardy, "truant", row.truant, "discipline", row.discipline, "stdkey",
                         row.studentKey, "attdate", dateText, keyColumn != nullptr ? keyColumn : "", row.key,
                         "header", row.header);
    cache.Log().Log(8, XString("Attendance: Update Row: ") + copy, "");
    cache.Log().Log(8, XString("Attendance: Update Row: ") + Attendance::DetailOf(error), "");
}

int InsertStored(Attendance::Cache& cache, const XString& table, const Attendance::Row& row, const char* dateText)
{
    if (IsEmpty(row.oldCode) && IsEmpty(row.newCode)) {
        return 0;
    }
    try {
        sqlite::Query& query = cache.Prepared(Attendance::Cache::Statement::kInsert, table);
        Bind(query, {row.studentKey, dateText, row.reason, row.excused, row.absent, row.tardy, row.truant,
                     row.discipline, row.key, row.header, row.newCode,
                     // An old code nobody gave stays NULL: the row has not been sent.
                     IsEmpty(row.oldCode) ? nullptr : row.oldCode});
        return StepOnce(query);
    } catch (const sqlite::SqlError& e) {
        // A full or failing disk fails the fill: a row left unstored would
        // be sent as removed.
        if (e.IsStorageFault()) {
            throw;
        }
        char copy[4096];
        const char* keyColumn = Attendance::KeyColumn(table);
        FormatIntoBuffer4096(copy, kInsertFormat, table.CStr(), "stdkey", "attdate", "reason", "excused", "absent",
                             "tardy", "truant", "discipline", keyColumn != nullptr ? keyColumn : "", "header",
                             "newcode", row.studentKey, dateText, row.reason, row.excused, row.absent, row.tardy,
                             row.truant, row.discipline, row.key, row.header, row.newCode);
        cache.Log().Log(8, XString("Attendance: Insert Row: ") + copy, "");
        cache.Log().Log(8, XString("Attendance: Insert Row: ") + Attendance::DetailOf(e), "");
        return -1;
    }
}

// The two steps of an update as designed, each followed by an insert when
// it changed no row.
int UpdateStored(Attendance::Cache& cache, const XString& table, const Attendance::Row& row, const char* dateText)
{
    int result = 0;
    // Callers pass an empty old code: the row's new code is stored, or it is
    // inserted when the cache does not hold it yet.
    if (IsEmpty(row.oldCode)) {
        try {
            result = RunUpdate(cache, Attendance::Cache::Statement::kUpdateNewCode, table, row, row.newCode, dateText);
        } catch (const sqlite::SqlError& e) {
            if (e.IsStorageFault()) {
                throw;
            }
            LogUpdateFailure(cache, table, row, "newcode", row.newCode, dateText, e);
            return -1;
        }
        if (result == 0) {
            Attendance::Row inserted(row);
            inserted.oldCode = "";
            result = InsertStored(cache, table, inserted, dateText);
        }
    }
    // An empty new code also empties the code last sent, so the row no
    // longer counts as changed; a row the cache lacks is not inserted.
    if (IsEmpty(row.newCode)) {
        try {
            result = RunUpdate(cache, Attendance::Cache::Statement::kUpdateOldCode, table, row, row.oldCode, dateText);
        } catch (const sqlite::SqlError& e) {
            if (e.IsStorageFault()) {
                throw;
            }
            LogUpdateFailure(cache, table, row, "oldcode", row.oldCode, dateText, e);
            return -1;
        }
        if (result == 0) {
            Attendance::Row inserted(row);
            inserted.newCode = "";
            result = InsertStored(cache, table, inserted, dateText);
        }
    }
    return result;
}

}  // namespace

namespace Attendance {

int InsertRow(Cache& cache, const XString& table, const Row& row)
{
    const StoredRow stored(row);
    return InsertStored(cache, table, stored.Get(), row.date.Format("yyyy-mm-dd").CStr());
}

int UpdateRow(Cache& cache, const XString& table, const Row& row)
{
    const XString dateText = row.date.Format("yyyy-mm-dd");
    const StoredRow stored(row);
    const Row& values = stored.Get();
    // The usual row, a new code read afresh, takes one statement: the
    // update and the insert it may need, at once. Its failure is replayed
    // step by step, so the log names the step and the statement that failed.
    if (IsEmpty(values.oldCode) && !IsEmpty(values.newCode)) {
        try {
            sqlite::Query& query = cache.Prepared(Cache::Statement::kStoreNewCode, table);
            Bind(query, {values.studentKey, dateText.CStr(), values.reason, values.excused, values.absent,
                         values.tardy, values.truant, values.discipline, values.key, values.header, values.newCode});
            return StepOnce(query);
        } catch (const sqlite::SqlError& e) {
            // Reported by the replay below, unless the disk failed.
            if (e.IsStorageFault()) {
                throw;
            }
        }
    }
    return UpdateStored(cache, table, values, dateText.CStr());
}

}  // namespace Attendance
