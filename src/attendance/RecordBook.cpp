// RecordBook: its statements and the store of a record read.
//
// The life of a source record in the cache, and the verbs that move it:
// - A read brings a record back with its row (student, day, key, header),
//   codes and change stamp. Store takes the quick way when the record comes
//   back on the row it holds; Resolve does the rest: the record Leaves the
//   places its values no longer name and is Put under the rows they name.
// - Put: the record contests the row. A vacant row, or one whose record is
//   gone, it Takes at once; a holder it beats is displaced; one that beats
//   it leaves the record displaced.
// - Holds its row: the row's srckey names it and the row's codes are its.
// - Displaced: it waits in the twin with its values. Until a read of this
//   fill brings it back it is unread, and takes no row: it is read again by
//   its key first (ToReadAgain).
// - Leave: a holder's row is handed over (HandOver) to the best displaced
//   record read in this fill, or vacated (its removal goes out once); a
//   displaced place is forgotten (Forget).
// - Settled: after the last read, what no read brought back is gone from
//   the source's view (Settle): displaced ones are forgotten, a row one
//   held is handed over or kept "gone" (its record without a change, which
//   a later read may bring back and any record read under the row takes).
#include "attendance/RecordBook.h"

#include <algorithm>

#include "attendance/StoredRow.h"
#include "utility/ScopeExit.h"

namespace Attendance {

namespace {

// The values a row's statements bind, as ?1 to ?14 in the insert's order:
// stdkey, attdate, reason, excused, absent, tardy, truant, discipline, key,
// header, newcode, (the old code, unused), srckey, changed. A row read
// without a code keeps the code last sent, so its removal goes out once; a
// row never sent takes the empty one and sends nothing.
const char kTakeValues[] =
    "srckey = ?13, newcode = ?11, reason = ?3, excused = ?4, absent = ?5, tardy = ?6, truant = ?7, "
    "discipline = ?8, changed = ?14, oldcode = CASE WHEN ?11 = '' THEN COALESCE(oldcode, '') ELSE oldcode END";
const char kRecordColumns[] = "newcode, reason, excused, absent, tardy, truant, discipline, srckey, changed";

// True when a record changed at changed with the key record beats one
// changed at otherChanged with otherRecord: the later change, the larger key
// on the same change.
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
    return query.Int64Column(column);
}

// Steps a query that reads, bound since its last rewind; it is rewound
// however the reading ends, so it is ready to bind again.
template <typename Read>
void ReadRows(sqlite::Query& query, Read read)
{
    const auto rewind = [&query] { Rewind(query); };
    const ScopeExit<decltype(rewind)> rewinder(rewind);
    while (query.Step()) {
        if (!read()) {
            break;
        }
    }
}

}  // namespace

RecordBook::RecordBook(Cache& cache, const XString& table, bool firstFill, XDate overlap, KeyList* moved)
    : cache_(cache), table_(table), firstFill_(firstFill), moved_(moved),
      read_(cache.Database(), XString("READ_") + table, KeyList::Keys::kRowids),
      toReadAgain_(cache.Database(), XString("AGAIN_") + table), upsert_(cache.Database()),
      holder_(cache.Database()), take_(cache.Database()), held_(cache.Database()), displaced_(cache.Database()),
      displaceHolder_(cache.Database()), displaceRecord_(cache.Database()), best_(cache.Database()),
      listDisplaced_(cache.Database()), promote_(cache.Database()), vacate_(cache.Database()),
      forget_(cache.Database())
{
    const char* t = table_.CStr();
    const char* k = KeyColumn(table_);
    if (k == nullptr) {
        ThrowError(0, "Attendance: Unknown table: %s", t);
    }
    const XString twin = DisplacedTable(table_);
    const char* d = twin.CStr();
    sqlite::Database& database = cache.Database();
    overlap_ = overlap.IsPresent() ? overlap.ToISO() : XString();
    read_.Clear();
    toReadAgain_.Clear();
    if (firstFill_) {
        IndexRows(cache_, table_, false);
    } else {
        // No displaced record is read yet, wherever it lies.
        database.Execute("UPDATE %s SET unread = 1 WHERE unread IS NULL", d);
    }

    // A record's row updates only the same record's reading of an earlier
    // change: anything else is for Resolve to decide.
    upsert_.Prepare("INSERT INTO %s (stdkey, attdate, reason, excused, absent, tardy, truant, discipline, %s, header, "
                    "newcode, oldcode, srckey, changed) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
                    "CASE WHEN ?11 = '' THEN '' END, ?13, ?14) ON CONFLICT (stdkey, attdate, %s, header) DO UPDATE "
                    "SET %s WHERE ?13 = '' OR (srckey = ?13 AND changed <= ?14)",
                    t, k, k, kTakeValues);
    holder_.Prepare("SELECT rowid, srckey, changed, newcode, reason, excused, absent, tardy, truant, discipline, "
                    "oldcode IS NULL FROM %s WHERE stdkey = ?1 AND attdate = ?2 AND %s = ?3 AND header = ?4",
                    t, k);
    take_.Prepare("UPDATE %s SET %s WHERE rowid = ?15", t, kTakeValues);
    held_.Prepare("SELECT rowid, stdkey, attdate, %s, header, reason FROM %s WHERE srckey = ?1 AND srckey <> ''", k,
                  t);
    displaced_.Prepare("SELECT rowid, stdkey, attdate, %s, header, reason FROM %s WHERE srckey = ?1", k, d);
    displaceHolder_.Prepare("INSERT OR REPLACE INTO %s (stdkey, attdate, %s, header, %s, unread) SELECT stdkey, "
                            "attdate, %s, header, %s, NULLIF(?2, 0) FROM %s WHERE rowid = ?1",
                            d, k, kRecordColumns, k, kRecordColumns, t);
    displaceRecord_.Prepare("INSERT OR REPLACE INTO %s (stdkey, attdate, %s, header, %s, unread) VALUES (?1, ?2, ?9, "
                            "?10, ?11, ?3, ?4, ?5, ?6, ?7, ?8, ?13, ?14, NULL)",
                            d, k, kRecordColumns);
    best_.Prepare("SELECT rowid, srckey, changed FROM %s WHERE stdkey = ?1 AND attdate = ?2 AND %s = ?3 AND "
                  "header = ?4 AND unread IS NULL ORDER BY changed IS NULL, changed DESC, length(srckey) DESC, "
                  "srckey DESC LIMIT 1",
                  d, k);
    listDisplaced_.Prepare("INSERT OR IGNORE INTO %s (key) SELECT srckey FROM %s WHERE stdkey = ?1 AND attdate = ?2 "
                           "AND %s = ?3 AND header = ?4 AND unread IS NOT NULL",
                           toReadAgain_.Table().CStr(), d, k);
    promote_.Prepare("UPDATE %s SET (%s) = (SELECT %s FROM %s WHERE rowid = ?2), oldcode = CASE WHEN (SELECT "
                     "newcode FROM %s WHERE rowid = ?2) = '' THEN COALESCE(oldcode, '') ELSE oldcode END "
                     "WHERE rowid = ?1",
                     t, kRecordColumns, kRecordColumns, d, d);
    // The row's removal goes out once; one never sent sends nothing.
    vacate_.Prepare("UPDATE %s SET newcode = '', srckey = '', changed = NULL, oldcode = COALESCE(oldcode, '') "
                    "WHERE rowid = ?1",
                    t);
    forget_.Prepare("DELETE FROM %s WHERE rowid = ?1", d);
}

void RecordBook::KeepDate(const Row& row)
{
    char date[16] = "";
    if (!row.date.IsNull()) {
        *row.date.WriteISO(date) = '\0';
    }
    date_ = date;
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
    Bind(query, row);
    return StepRowStatement(cache_, query, "Attendance: Update Row: ");
}

int RecordBook::StepWith(sqlite::Query& query, std::initializer_list<std::int64_t> values)
{
    int index = 1;
    for (const std::int64_t value : values) {
        query.BindInt64(index++, value);
    }
    return StepRowStatement(cache_, query, "Attendance: Update Row: ");
}

bool RecordBook::Upsert(const Row& row)
{
    return StepBound(upsert_, row) > 0;
}

void RecordBook::Store(const Row& row)
{
    const StoredRow stored(row);
    const Row& values = stored.Get();
    KeepDate(values);
    const bool keyed = *values.sourceKey != '\0';
    if (firstFill_) {
        if (!Upsert(values) && keyed) {
            Resolve(values, {values.key});
        }
        return;
    }
    if (!keyed) {
        Upsert(values);
        MarkRead(HolderOf(values).rowid);
        return;
    }
    // Most records come back as the cache knows them, on the same row: the
    // row is written only when something of it changed.
    const Holder holder = HolderOf(values);
    if (holder.present && holder.record == values.sourceKey && !holder.gone && holder.changed <= values.changed &&
        holder.values[1] == values.reason) {
        const char* now[] = {values.newCode, values.reason, values.excused,   values.absent,
                             values.tardy,   values.truant, values.discipline};
        const bool same = holder.changed == values.changed && !(holder.neverSent && *values.newCode == '\0') &&
                          std::equal(std::begin(now), std::end(now), std::begin(holder.values));
        if (!same) {
            Take(holder.rowid, values);
        }
        MarkRead(holder.rowid);
        return;
    }
    Resolve(values, {values.key});
}

void RecordBook::Store(const Row& row, const std::vector<std::string>& keys)
{
    if (*row.sourceKey == '\0') {
        Row one = row;
        for (const std::string& key : keys) {
            one.key = key.c_str();
            Store(one);
        }
        return;
    }
    const StoredRow stored(row);
    const Row& values = stored.Get();
    KeepDate(values);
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
    if (moved_ != nullptr && !places.empty() && (left || newReason)) {
        moved_->Add(row.sourceKey);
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
        query->BindTextInPlace(1, record);
        ReadRows(*query, [&] {
            places.push_back({query == &displaced_, Rowid(*query, 0), Text(*query, 1), Text(*query, 2),
                              Text(*query, 3), Text(*query, 4), Text(*query, 5)});
            return true;
        });
    }
    return places;
}

RecordBook::Holder RecordBook::HolderOf(const Row& row)
{
    holder_.BindTextInPlace(1, row.studentKey);
    holder_.BindTextInPlace(2, date_.c_str());
    holder_.BindTextInPlace(3, row.key);
    holder_.BindTextInPlace(4, row.header);
    Holder holder;
    ReadRows(holder_, [&] {
        holder.present = true;
        holder.rowid = Rowid(holder_, 0);
        holder.record = Text(holder_, 1);
        holder.changed = Text(holder_, 2);
        holder.gone = holder_.StringColumn(2) == nullptr;
        for (int i = 0; i < 7; ++i) {
            holder.values[i] = Text(holder_, 3 + i);
        }
        holder.neverSent = holder_.Int64Column(10) != 0;
        return false;
    });
    return holder;
}

void RecordBook::Put(const Row& row, const Place* displacedHere)
{
    const Holder holder = HolderOf(row);
    if (!holder.present) {
        Upsert(row);
        MarkRead(cache_.Database().LastInsertRowid());
        return;
    }
    if (holder.record == row.sourceKey) {
        // Its change may have gone back: a record displaced here may be the
        // later one now.
        Take(holder.rowid, row);
        MarkRead(holder.rowid);
        Holder now = holder;
        now.changed = row.changed;
        HandOver(holder.rowid, row.studentKey, date_.c_str(), row.key, row.header, &now);
        return;
    }
    // An empty row, or one whose record is gone, is the record's for the
    // taking; a holder it beats waits in the twin.
    const bool empty = holder.record.empty() || holder.gone;
    if (empty || Beats(row.changed, row.sourceKey, holder.changed, holder.record)) {
        if (!empty) {
            StepWith(displaceHolder_, {holder.rowid, IsRead(holder.rowid) ? 0 : 1});
        }
        Take(holder.rowid, row);
        MarkRead(holder.rowid);
        if (displacedHere != nullptr) {
            Forget(displacedHere->rowid);
        }
        return;
    }
    StepBound(displaceRecord_, row);
}

void RecordBook::Take(std::int64_t rowid, const Row& row)
{
    Bind(take_, row);
    take_.BindInt64(15, rowid);
    StepRowStatement(cache_, take_, "Attendance: Update Row: ");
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
    // A displaced record this fill has not read may be gone from the
    // source: it is read again, and contests the row when it comes back.
    for (sqlite::Query* query : {&listDisplaced_, &best_}) {
        query->BindTextInPlace(1, student);
        query->BindTextInPlace(2, date);
        query->BindTextInPlace(3, key);
        query->BindTextInPlace(4, header);
    }
    StepRowStatement(cache_, listDisplaced_, "Attendance: Update Row: ");
    bool found = false;
    std::int64_t best = 0;
    std::string record;
    std::string changed;
    ReadRows(best_, [&] {
        found = true;
        best = Rowid(best_, 0);
        record = Text(best_, 1);
        changed = Text(best_, 2);
        return false;
    });
    if (holder != nullptr) {
        // The holder stays unless a displaced record beats it.
        if (!found || !Beats(changed, record, holder->changed, holder->record)) {
            return;
        }
        StepWith(displaceHolder_, {rowid, IsRead(rowid) ? 0 : 1});
    } else if (!found) {
        StepWith(vacate_, {rowid});
        return;
    }
    StepWith(promote_, {rowid, best});
    MarkRead(rowid);
    Forget(best);
}

void RecordBook::Forget(std::int64_t displacedRowid)
{
    StepWith(forget_, {displacedRowid});
}

bool RecordBook::IsRead(std::int64_t rowid)
{
    // A first fill reads every row it has.
    return firstFill_ || read_.Holds(rowid);
}

void RecordBook::MarkRead(std::int64_t rowid)
{
    if (!firstFill_ && rowid != 0) {
        read_.Add(rowid);
    }
}

}  // namespace Attendance
