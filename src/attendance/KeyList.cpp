/*
 * Keys go into a one-column SQLite table whose primary key drops repeats, and come back in batches
 * that resume from the last rowid read, so no cursor stays open while the caller works on a batch.
 */
#include "attendance/KeyList.h"

#include <string>

#include "attendance/AttendanceCache.h"
#include "utility/ScopeExit.h"

namespace Attendance {

KeyList::KeyList(sqlite::Database& database, const XString& name, Keys keys, Lifetime lifetime)
    : database_(database), table_(XString(lifetime == Lifetime::kCache ? "main." : "temp.") + name), add_(database),
      holds_(database)
{
    // A rowid key is the table's own rowid; a text key keeps the order it
    // came in by the rowid beside it.
    database_.Execute("CREATE TABLE IF NOT EXISTS %s (key %s PRIMARY KEY)", table_.CStr(),
                      keys == Keys::kRowids ? "INTEGER" : "TEXT");
    // Prepared only once the table exists, since SQLite resolves table names on preparing. A
    // repeated key is ignored and keeps its first place.
    add_.Prepare("INSERT OR IGNORE INTO %s (key) VALUES (?1)", table_.CStr());
    holds_.Prepare("SELECT 1 FROM %s WHERE key = ?1", table_.CStr());
}

void KeyList::Clear()
{
    database_.Execute("DELETE FROM %s", table_.CStr());
}

void KeyList::Add(const char* key)
{
    add_.BindText(1, key);
    StepOnce(add_);
}

void KeyList::Add(std::int64_t key)
{
    add_.BindInt64(1, key);
    StepOnce(add_);
}

bool KeyList::Holds(std::int64_t key)
{
    holds_.BindInt64(1, key);
    return StepOnce(holds_);
}

void KeyList::AddRows(const XString& select)
{
    database_.Execute("INSERT OR IGNORE INTO %s (key) %s", table_.CStr(), select.CStr());
}

bool KeyList::StepOnce(sqlite::Query& query)
{
    // SQLite refuses to bind to a statement that is still mid-run, so the rewind must happen even
    // when the step throws.
    const auto rewind = [&query] { Rewind(query); };
    const ScopeExit<decltype(rewind)> rewinder(rewind);
    return query.Step();
}

bool KeyList::NextBatch(std::size_t size, std::int64_t& after, std::vector<XString>& batch)
{
    batch.clear();
    sqlite::Query query(database_);
    query.Prepare("SELECT rowid, key FROM %s WHERE rowid > %s ORDER BY rowid LIMIT %s", table_.CStr(),
                  std::to_string(after).c_str(), std::to_string(size).c_str());
    while (query.Step()) {
        // The last rowid read becomes the next lower bound: with rowids 1 to 3 and size 2, the
        // calls leave after at 2, then 3, and the third finds nothing and ends the loop.
        after = query.Int64Column(0);
        batch.emplace_back(query.StringColumn(1));
    }
    return !batch.empty();
}

}  // namespace Attendance
