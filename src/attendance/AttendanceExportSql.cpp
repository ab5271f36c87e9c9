// The SQL text of the export: the header names of the changed rows, a
// group's SELECT of changed rows and its marking UPDATE, and the index of
// the changed rows.
#include "attendance/AttendanceExport.h"

#include <string>

#include "utility/Sqlite.h"

namespace Attendance {

namespace {

// A row is changed when its code differs from the code last sent, or, with
// a code, its reason from the reason last sent. The index of the rows to
// send holds the rows of this condition; a query serves from it when its
// condition holds these very terms.
const char kPending[] =
    "newcode IS NOT NULL AND (newcode <> oldcode OR oldcode IS NULL OR (newcode <> '' AND reason IS NOT oldreason))";
// Changed rows of one header; the default header also takes the empty one.
// The header name is passed as a quoted literal. The rowid lets the rows be
// marked by it.
const char kSelect[] =
    "SELECT stdkey, attdate, reason, excused, absent, tardy, truant, discipline, %s, oldcode, newcode, rowid "
    "FROM %s WHERE %s AND %s";
const char kHeader[] = "header = %s";
const char kDefaultHeader[] = "(header = %s OR header = '')";
// Marking stores the code and the reason as sent.
const char kMarked[] = "UPDATE %s SET oldcode = newcode, oldreason = reason WHERE ";
// The marking statement binds every value it compares.
const char kMark[] = "stdkey = ?1 AND attdate = ?2 AND %s = ?3 AND newcode = ?4 AND header = ?5";
// Used in the key lookup, "header IN (?5, '')" makes the engine build a
// temporary table of the two names on every execution, a large share of the
// statement's cost. The unary plus keeps the header out of the lookup: the
// key's first three columns find the few rows of that student, day and key,
// and each row's header is compared with both names. The rows matched stay
// the same: the plus drops only the column's text affinity (the header and
// both names are text already) and keeps its collation.
const char kDefaultMark[] = "stdkey = ?1 AND attdate = ?2 AND %s = ?3 AND newcode = ?4 AND +header IN (?5, '')";

bool IsDefault(const CachedTable& twin, const XString& header)
{
    return header == twin.defaultHeader;
}

}  // namespace

XString ChangedRowsSql(const CachedTable& twin, const XString& header)
{
    sqlite::SqliteString headerTest;
    headerTest.Format(IsDefault(twin, header) ? kDefaultHeader : kHeader, header.SingleQuoted().CStr());
    sqlite::SqliteString sql;
    sql.Format(kSelect, twin.keyColumn, twin.table, kPending, headerTest.Get());
    return XString(sql.Get());
}

XString PendingHeadersSql(const CachedTable& twin)
{
    sqlite::SqliteString sql;
    sql.Format("SELECT DISTINCT header FROM %s WHERE %s", twin.table, kPending);
    return XString(sql.Get());
}

XString MarkRowsSql(const CachedTable& twin, int count)
{
    sqlite::SqliteString head;
    head.Format(kMarked, twin.table);
    std::string sql = std::string(head.Get()) + "rowid IN (";
    for (int i = 1; i <= count; ++i) {
        sql += (i > 1 ? ", ?" : "?") + std::to_string(i);
    }
    sql += ")";
    return XString(sql.c_str());
}

XString MarkSql(const CachedTable& twin, const XString& header)
{
    sqlite::SqliteString head;
    head.Format(kMarked, twin.table);
    sqlite::SqliteString test;
    test.Format(IsDefault(twin, header) ? kDefaultMark : kMark, twin.keyColumn);
    return XString(head.Get()) + test.Get();
}

void IndexPendingRows(sqlite::Database& database, const XString& table, bool indexed)
{
    if (indexed) {
        database.Execute("CREATE INDEX IF NOT EXISTS %s_PENDING ON %s (header) WHERE %s", table.CStr(), table.CStr(),
                         kPending);
    } else {
        database.Execute("DROP INDEX IF EXISTS %s_PENDING", table.CStr());
    }
}

}  // namespace Attendance
