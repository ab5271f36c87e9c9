// RecordBook: what the reads of the fill did not bring back.
#include "attendance/RecordBook.h"

namespace Attendance {

XString RecordBook::OverlapDays(const char* alias) const
{
    // Rows on no date (their calendar day is gone) take part wherever the
    // overlap starts.
    if (overlap_.Length() == 0) {
        return "1";
    }
    const XString day = XString(alias) + ".attdate";
    return "(" + day + " >= " + overlap_.SingleQuoted() + " OR " + day + " = '')";
}

XString RecordBook::Unread(const char* alias) const
{
    return OverlapDays(alias) + " AND " + alias + ".rowid NOT IN (SELECT key FROM " + read_.Table() + ")";
}

void RecordBook::ListUnread()
{
    // A first fill has read every row it has.
    if (firstFill_) {
        return;
    }
    toReadAgain_.AddRows(XString("SELECT t.srckey FROM ") + table_ + " AS t WHERE " + Unread("t") +
                         " AND t.srckey <> ''");
    const XString twin = DisplacedTable(table_);
    toReadAgain_.AddRows(XString("SELECT d.srckey FROM ") + twin + " AS d WHERE d.unread IS NOT NULL AND " +
                         OverlapDays("d"));
}

void RecordBook::Settle()
{
    sqlite::Database& database = cache_.Database();
    if (firstFill_) {
        IndexRows(cache_, table_, true);
        return;
    }
    const char* t = table_.CStr();
    const char* k = KeyColumn(table_);
    const XString twin = DisplacedTable(table_);
    const XString unread = Unread("t");
    // What the reads did not bring back of the overlap, or of the records
    // read again by their keys, is gone; the rest was not looked for.
    database.Execute("DELETE FROM %s AS d WHERE d.unread IS NOT NULL AND (%s OR d.srckey IN (SELECT key FROM %s))",
                     twin.CStr(), OverlapDays("d").CStr(), toReadAgain_.Table().CStr());
    // Rows whose record is gone, with a record displaced under them: the best
    // one takes each. A row taken is read; the next query finds the next.
    sqlite::Query next(database);
    next.Prepare("SELECT t.rowid, t.stdkey, t.attdate, t.%s, t.header FROM %s AS d JOIN %s AS t ON t.stdkey = "
                 "d.stdkey AND t.attdate = d.attdate AND t.%s = d.%s AND t.header = d.header WHERE t.srckey <> '' "
                 "AND d.unread IS NULL AND %s LIMIT 1",
                 k, twin.CStr(), t, k, k, unread.CStr());
    for (;;) {
        Rewind(next);
        if (!next.Step()) {
            break;
        }
        Place place;
        place.rowid = next.Int64Column(0);
        place.student = next.StringColumn(1);
        place.date = next.StringColumn(2);
        place.key = next.StringColumn(3);
        place.header = next.StringColumn(4);
        Rewind(next);
        Leave(place);
    }
    next.Finalize();
    database.Execute("UPDATE %s AS t SET newcode = '', changed = NULL WHERE %s AND t.srckey <> '' AND "
                     "(t.newcode <> '' OR t.changed IS NOT NULL)",
                     t, unread.CStr());
    database.Execute("UPDATE %s AS t SET newcode = '' WHERE %s AND (t.srckey = '' OR t.srckey IS NULL) AND "
                     "t.newcode <> ''",
                     t, unread.CStr());
}

}  // namespace Attendance
