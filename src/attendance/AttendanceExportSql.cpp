// The SQL text of the export: a group's SELECT of changed rows and its
// marking UPDATE.
#include "attendance/AttendanceExport.h"

#include <string>

#include "utility/Sqlite.h"

namespace Attendance {

namespace {

// Changed rows of one header; the default header also takes the empty one.
// The header name is passed as a quoted literal. The rowid lets the rows be
// marked by it.
const char kSelect[] =
    "SELECT %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, rowid FROM %s "
    "WHERE %s IS NOT NULL AND (%s <> %s OR %s IS NULL) AND %s = %s";
const char kDefaultSelect[] =
    "SELECT %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, rowid FROM %s "
    "WHERE %s IS NOT NULL AND (%s <> %s OR %s IS NULL) AND (%s = %s OR %s = '')";
// The marking statement binds every value it compares.
const char kMark[] =
    "UPDATE %s SET oldcode = newcode WHERE stdkey = ?1 AND attdate = ?2 AND %s = ?3 AND newcode = ?4 AND header = ?5";
// Used in the key lookup, "header IN (?5, '')" makes the engine build a
// temporary table of the two names on every execution, a large share of the
// statement's cost. The unary plus keeps the header out of the lookup: the
// key's first three columns find the few rows of that student, day and key,
// and each row's header is compared with both names. The rows matched stay
// the same: the plus drops only the column's text affinity (the header and
// both names are text already) and keeps its collation.
const char kDefaultMark[] =
    "UPDATE %s SET oldcode = newcode WHERE stdkey = ?1 AND attdate = ?2 AND %s = ?3 AND newcode = ?4 "
    "AND +header IN (?5, '')";

bool IsDefault(const CachedTable& twin, const XString& header)
{
    return header == twin.defaultHeader;
}

}  // namespace

XString ChangedRowsSql(const CachedTable& twin, const XString& header)
{
    sqlite::SqliteString sql;
    sql.Format(IsDefault(twin, header) ? kDefaultSelect : kSelect, "stdkey", "attdate", "reason", "excused", "absent",
               "tardy", "truant", "discipline", twin.keyColumn, "oldcode", "newcode", twin.table, "newcode", "newcode",
               "oldcode", "oldcode", "header", header.SingleQuoted().CStr(), "header");
    return XString(sql.Get());
}

XString MarkRowsSql(const CachedTable& twin, int count)
{
    std::string sql = std::string("UPDATE ") + twin.table + " SET oldcode = newcode WHERE rowid IN (";
    for (int i = 1; i <= count; ++i) {
        sql += (i > 1 ? ", ?" : "?") + std::to_string(i);
    }
    sql += ")";
    return XString(sql.c_str());
}

XString MarkSql(const CachedTable& twin, const XString& header)
{
    sqlite::SqliteString sql;
    sql.Format(IsDefault(twin, header) ? kDefaultMark : kMark, twin.table, twin.keyColumn);
    return XString(sql.Get());
}

}  // namespace Attendance
