#include "attendance/RecordBook.h"

#include <algorithm>
#include <cstdlib>

#include "attendance/StoredRow.h"
#include "utility/ScopeExit.h"

namespace Attendance {

namespace {

// The values a row's statements bind, as ?1 to ?14 in the insert's order:
// stdkey, attdate, reason, excused, absent, tardy, truant, discipline, key,
// header, newcode, (the old code, unused), srckey, changed.
const char kTakeValues[] =
    "newcode = ?11, reason = ?3, excused = ?4, absent = ?5, tardy = ?6, truant = ?7, discipline = ?8, "
    "changed = ?14, unread = NULL, oldcode = CASE WHEN ?11 = '' THEN COALESCE(oldcode, '') ELSE oldcode END";
const char kRecordColumns[] = "newcode, reason, excused, absent, tardy, truant, discipline, srckey, changed, unread";

// True when a record changed at changed with the key record beats one
// changed at otherChanged with otherRecord: the later change, the larger key
// on the same change. A record whose change the cache lost (gone from the
// source) beats none and is beaten by every one.
bool Beats(const std::string& changed, const std::string& record, const std::string& otherChanged,
           const std::string& otherRecord)
{
    if (changed != otherChanged) {
        return changed > otherChanged;
    }
    return record.size() != otherRecord.size() ? record.size() > otherRecord.size() : record > otherRecord;
}

std::string Text(sqlite::Query& query, int column)
{
    const char* text = query.StringColumn(column);
    return text != nullptr ? text : "";
}

std::int64_t Rowid(sqlite::Query& query, int column)
{
    return std::strtoll(Text(query, column).c_str(), nullptr, 10);
}

}  // namespace

RecordBook::RecordBook(Cache& cache, const XString& table, bool firstFill)
    : cache_(cache), table_(table), firstFill_(firstFill), moved_(cache.Database(), MovedList(table)),
      upsert_(cache.Database()), refresh_(cache.Database()), held_(cache.Database()),
      displaced_(cache.Database()), holder_(cache.Database()), take_(cache.Database()),
      displaceHolder_(cache.Database()), displaceRecord_(cache.Database()), best_(cache.Database()),
      promote_(cache.Database()), vacate_(cache.Database()), forget_(cache.Database())
{
    const char* t = table_.CStr();
    const char* k = KeyColumn(table_);
    if (k == nullptr) {
        ThrowError(0, "Attendance: Unknown table: %s", t);
    }
    const XString twin = DisplacedTable(table_);
    const char* d = twin.CStr();
    // A row read without a code keeps the code last sent, so its removal
    // goes out once; a row never sent takes the empty one and sends nothing.
    // A row of a record updates only the same record's row of an earlier
    // change: anything else is for Resolve to decide.
    upsert_.Prepare("INSERT INTO %s (stdkey, attdate, reason, excused, absent, tardy, truant, discipline, %s, header, "
                    "newcode, oldcode, srckey, changed) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
                    "CASE WHEN ?11 = '' THEN '' END, ?13, ?14) ON CONFLICT (stdkey, attdate, %s, header) DO UPDATE "
                    "SET srckey = ?13, %s WHERE ?13 = '' OR (srckey = ?13 AND changed <= ?14)",
                    t, k, k, kTakeValues);
    // The record read where the cache knows it, no earlier and with the same
    // reason: nothing else can have changed.
    refresh_.Prepare("UPDATE %s SET %s WHERE stdkey = ?1 AND attdate = ?2 AND %s = ?9 AND header = ?10 AND "
                     "srckey = ?13 AND changed <= ?14 AND reason IS ?3",
                     t, kTakeValues, k);
    held_.Prepare("SELECT rowid, stdkey, attdate, %s, header, reason FROM %s WHERE srckey = ?1 AND srckey <> ''", k,
                  t);
    displaced_.Prepare("SELECT rowid, stdkey, attdate, %s, header, reason FROM %s WHERE srckey = ?1", k, d);
    holder_.Prepare("SELECT rowid, srckey, changed FROM %s WHERE stdkey = ?1 AND attdate = ?2 AND %s = ?3 AND "
                    "header = ?4",
                    t, k);
    take_.Prepare("UPDATE %s SET srckey = ?13, %s WHERE rowid = ?15", t, kTakeValues);
    displaceHolder_.Prepare("INSERT OR REPLACE INTO %s (stdkey, attdate, %s, header, %s) SELECT stdkey, attdate, %s, "
                            "header, %s FROM %s WHERE rowid = ?1",
                            d, k, kRecordColumns, k, kRecordColumns, t);
    displaceRecord_.Prepare("INSERT OR REPLACE INTO %s (stdkey, attdate, %s, header, %s) VALUES (?1, ?2, ?9, ?10, "
                            "?11, ?3, ?4, ?5, ?6, ?7, ?8, ?13, ?14, NULL)",
                            d, k, kRecordColumns);
    best_.Prepare("SELECT rowid, srckey, changed FROM %s WHERE stdkey = ?1 AND attdate = ?2 AND %s = ?3 AND "
                  "header = ?4 ORDER BY changed IS NULL, changed DESC, length(srckey) DESC, srckey DESC LIMIT 1",
                  d, k);
    promote_.Prepare("UPDATE %s SET (%s) = (SELECT %s FROM %s WHERE rowid = ?2), oldcode = CASE WHEN (SELECT "
                     "newcode FROM %s WHERE rowid = ?2) = '' THEN COALESCE(oldcode, '') ELSE oldcode END "
                     "WHERE rowid = ?1",
                     t, kRecordColumns, kRecordColumns, d, d);
    // The row's removal goes out once; one never sent sends nothing.
    vacate_.Prepare("UPDATE %s SET newcode = '', srckey = '', changed = NULL, unread = NULL, "
                    "oldcode = COALESCE(oldcode, '') WHERE rowid = ?1",
                    t);
    forget_.Prepare("DELETE FROM %s WHERE rowid = ?1", d);
    moved_.Clear();
    if (firstFill_) {
        IndexRowsByRecord(cache_, table_, false);
    }
}

XString RecordBook::MovedList(const XString& table)
{
    return XString("MOVED_") + table;
}

void RecordBook::Bind(sqlite::Query& query, const Row& row)
{
    const char* texts[] = {row.studentKey, date_.c_str(), row.reason, row.excused, row.absent,
                           row.tardy,      row.truant,    row.discipline, row.key, row.header,
                           row.newCode,    nullptr,       row.sourceKey, row.changed};
    int index = 1;
    for (const char* text : texts) {
        if (text != nullptr) {
            query.BindTextInPlace(index, text);
        }
        ++index;
    }
}

int RecordBook::StepBound(sqlite::Query& query, const Row& row)
{
    Rewind(query);
    Bind(query, row);
    return Step(query);
}

int RecordBook::StepWith(sqlite::Query& query, std::initializer_list<const char*> texts)
{
    Rewind(query);
    int index = 1;
    for (const char* text : texts) {
        query.BindTextInPlace(index++, text);
    }
    return Step(query);
}

int RecordBook::Step(sqlite::Query& query)
{
    return StepRowStatement(cache_, query, "Attendance: Update Row: ");
}

void RecordBook::Store(const Row& row)
{
    const StoredRow stored(row);
    const Row& values = stored.Get();
    char date[16] = "";
    if (!values.date.IsNull()) {
        *values.date.WriteISO(date) = '\0';
    }
    date_ = date;
    const bool keyed = *values.sourceKey != '\0';
    if (StepBound(!keyed || firstFill_ ? upsert_ : refresh_, values) > 0 || !keyed) {
        return;
    }
    Resolve(values, {values.key});
}

void RecordBook::Store(const Row& row, const std::vector<std::string>& keys)
{
    Row one = row;
    if (*row.sourceKey == '\0') {
        for (const std::string& key : keys) {
            one.key = key.c_str();
            Store(one);
        }
        return;
    }
    const StoredRow stored(row);
    const Row& values = stored.Get();
    date_ = values.date.ToISO().CStr();
    Resolve(values, keys);
}

void RecordBook::Resolve(const Row& row, const std::vector<std::string>& keys)
{
    // A first fill reads each record once: it is known nowhere else yet.
    const std::vector<Place> places = firstFill_ ? std::vector<Place>() : PlacesOf(row.sourceKey);
    bool left = false;
    bool newReason = false;
    for (const Place& place : places) {
        const bool kept = place.student == row.studentKey && place.date == date_ && place.header == row.header &&
                          std::find(keys.begin(), keys.end(), place.key) != keys.end();
        if (!kept) {
            Leave(place);
            left = true;
        }
        newReason = newReason || place.reason != row.reason;
    }
    // Rows that take their day and reason from this record follow it.
    if (!places.empty() && (left || newReason)) {
        moved_.Add(row.sourceKey);
    }
    Row one = row;
    for (const std::string& key : keys) {
        one.key = key.c_str();
        const auto here = std::find_if(places.begin(), places.end(), [&](const Place& place) {
            return place.displaced && place.student == row.studentKey && place.date == date_ &&
                   place.header == row.header && place.key == key;
        });
        Put(one, here != places.end() ? &*here : nullptr);
    }
}

std::vector<RecordBook::Place> RecordBook::PlacesOf(const char* record)
{
    std::vector<Place> places;
    for (sqlite::Query* query : {&held_, &displaced_}) {
        Rewind(*query);
        query->BindTextInPlace(1, record);
        const auto rewind = [query] { Rewind(*query); };
        const ScopeExit<decltype(rewind)> rewinder(rewind);
        while (query->Step()) {
            places.push_back({query == &displaced_, Rowid(*query, 0), Text(*query, 1), Text(*query, 2),
                              Text(*query, 3), Text(*query, 4), Text(*query, 5)});
        }
    }
    return places;
}

RecordBook::Holder RecordBook::HolderOf(const Row& row)
{
    Rewind(holder_);
    holder_.BindTextInPlace(1, row.studentKey);
    holder_.BindTextInPlace(2, date_.c_str());
    holder_.BindTextInPlace(3, row.key);
    holder_.BindTextInPlace(4, row.header);
    const auto rewind = [this] { Rewind(holder_); };
    const ScopeExit<decltype(rewind)> rewinder(rewind);
    Holder holder;
    if (holder_.Step()) {
        holder.present = true;
        holder.rowid = Rowid(holder_, 0);
        holder.record = Text(holder_, 1);
        holder.changed = Text(holder_, 2);
        holder.ghost = holder_.StringColumn(2) == nullptr;
    }
    return holder;
}

void RecordBook::Put(const Row& row, const Place* displacedHere)
{
    const Holder holder = HolderOf(row);
    if (!holder.present) {
        StepBound(upsert_, row);
        return;
    }
    const std::string rowid = std::to_string(holder.rowid);
    const auto take = [&] {
        Rewind(take_);
        Bind(take_, row);
        take_.BindTextInPlace(15, rowid.c_str());
        Step(take_);
        if (displacedHere != nullptr) {
            Forget(displacedHere->rowid);
        }
    };
    if (holder.record == row.sourceKey) {
        // Its change may have gone back: a record displaced here may be the
        // later one now.
        take();
        Holder now = holder;
        now.changed = row.changed;
        HandOver(holder.rowid, row.studentKey, date_.c_str(), row.key, row.header, &now);
        return;
    }
    // An empty row, or one whose record is gone, is the record's for the
    // taking.
    if (holder.record.empty() || holder.ghost) {
        take();
        return;
    }
    if (Beats(row.changed, row.sourceKey, holder.changed, holder.record)) {
        StepWith(displaceHolder_, {rowid.c_str()});
        take();
        return;
    }
    StepBound(displaceRecord_, row);
}

void RecordBook::Leave(const Place& place)
{
    if (place.displaced) {
        Forget(place.rowid);
        return;
    }
    HandOver(place.rowid, place.student.c_str(), place.date.c_str(), place.key.c_str(), place.header.c_str(),
             nullptr);
}

void RecordBook::HandOver(std::int64_t rowid, const char* student, const char* date, const char* key,
                          const char* header, const Holder* holder)
{
    const std::string row = std::to_string(rowid);
    Rewind(best_);
    best_.BindTextInPlace(1, student);
    best_.BindTextInPlace(2, date);
    best_.BindTextInPlace(3, key);
    best_.BindTextInPlace(4, header);
    bool found = false;
    std::string best;
    std::string record;
    std::string changed;
    {
        const auto rewind = [this] { Rewind(best_); };
        const ScopeExit<decltype(rewind)> rewinder(rewind);
        if (best_.Step()) {
            found = true;
            best = Text(best_, 0);
            record = Text(best_, 1);
            changed = Text(best_, 2);
        }
    }
    if (holder != nullptr) {
        // The holder stays unless a displaced record beats it.
        if (!found || !Beats(changed, record, holder->changed, holder->record)) {
            return;
        }
        StepWith(displaceHolder_, {row.c_str()});
    } else if (!found) {
        StepWith(vacate_, {row.c_str()});
        return;
    }
    StepWith(promote_, {row.c_str(), best.c_str()});
    Forget(std::strtoll(best.c_str(), nullptr, 10));
}

void RecordBook::Forget(std::int64_t displacedRowid)
{
    StepWith(forget_, {std::to_string(displacedRowid).c_str()});
}

void RecordBook::ListUnread(KeyList& list)
{
    list.AddRows(XString("SELECT srckey FROM ") + table_ + " WHERE unread IS NOT NULL AND srckey <> ''");
    list.AddRows(XString("SELECT srckey FROM ") + DisplacedTable(table_) + " WHERE unread IS NOT NULL");
}

void RecordBook::Settle()
{
    sqlite::Database& database = cache_.Database();
    const char* t = table_.CStr();
    const char* k = KeyColumn(table_);
    const XString twin = DisplacedTable(table_);
    database.Execute("DELETE FROM %s WHERE unread IS NOT NULL", twin.CStr());
    // Rows whose record is gone, with a record displaced under them: the best
    // one takes each. A row taken is read; the next query finds the next.
    sqlite::Query next(database);
    next.Prepare("SELECT rowid, stdkey, attdate, %s, header FROM %s AS t WHERE unread IS NOT NULL AND srckey <> '' "
                 "AND EXISTS (SELECT 1 FROM %s AS d WHERE d.stdkey = t.stdkey AND d.attdate = t.attdate AND "
                 "d.%s = t.%s AND d.header = t.header) LIMIT 1",
                 k, t, twin.CStr(), k, k);
    for (;;) {
        Rewind(next);
        if (!next.Step()) {
            break;
        }
        Place place;
        place.rowid = Rowid(next, 0);
        place.student = Text(next, 1);
        place.date = Text(next, 2);
        place.key = Text(next, 3);
        place.header = Text(next, 4);
        Rewind(next);
        Leave(place);
    }
    next.Finalize();
    database.Execute("UPDATE %s SET newcode = '', changed = NULL WHERE unread IS NOT NULL AND srckey <> ''", t);
    database.Execute("UPDATE %s SET unread = NULL WHERE unread IS NOT NULL", t);
    if (firstFill_) {
        IndexRowsByRecord(cache_, table_, true);
    }
}

}  // namespace Attendance
