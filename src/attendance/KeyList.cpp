#include "attendance/KeyList.h"

#include <string>

namespace Attendance {

KeyList::KeyList(sqlite::Database& database, const XString& name)
    : database_(database), table_(XString("temp.") + name), add_(database)
{
    database_.Execute("CREATE TEMP TABLE IF NOT EXISTS %s (srckey TEXT PRIMARY KEY)", name.CStr());
    add_.Prepare("INSERT OR IGNORE INTO %s (srckey) VALUES (?1)", table_.CStr());
}

void KeyList::Clear()
{
    database_.Execute("DELETE FROM %s", table_.CStr());
}

void KeyList::Add(const char* key)
{
    add_.Reset();
    add_.BindText(1, key);
    add_.Step();
    add_.Reset();
}

void KeyList::AddRows(const XString& select)
{
    database_.Execute("INSERT OR IGNORE INTO %s (srckey) %s", table_.CStr(), select.CStr());
}

bool KeyList::NextBatch(std::size_t size, std::int64_t& after, std::vector<XString>& batch)
{
    batch.clear();
    sqlite::Query query(database_);
    query.Prepare("SELECT rowid, srckey FROM %s WHERE rowid > %s ORDER BY rowid LIMIT %s", table_.CStr(),
                  std::to_string(after).c_str(), std::to_string(size).c_str());
    while (query.Step()) {
        after = query.Int64Column(0);
        batch.emplace_back(query.StringColumn(1));
    }
    return !batch.empty();
}

}  // namespace Attendance
