#pragma once
// A list of keys kept in a table of the cache's database, so that no list
// of a large school's records or rows is held whole in memory: source
// record keys (texts) that join one by one or by a query, each once, and
// are read back in batches in the order they came; or rowids of the cache's
// rows, asked for one by one and named in statements as a table. The table
// is a temporary one, which lives as long as the connection, or one of the
// cache, kept with what the run keeps; a KeyList names it and owns the
// statements it prepares. Failures leave as sqlite::SqlError.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "utility/Sqlite.h"
#include "utility/XString.h"

namespace Attendance {

class KeyList {
public:
    enum class Keys { kTexts, kRowids };
    enum class Lifetime { kConnection, kCache };

    // Makes the list when the connection (or the cache) has none of that
    // name; its keys stay.
    KeyList(sqlite::Database& database, const XString& name, Keys keys = Keys::kTexts,
            Lifetime lifetime = Lifetime::kConnection);
    KeyList(const KeyList&) = delete;
    KeyList& operator=(const KeyList&) = delete;

    // The table, as a statement names it ("temp.NAME" or "main.NAME"); its
    // one column is "key".
    const XString& Table() const { return table_; }

    void Clear();
    void Add(const char* key);
    void Add(std::int64_t key);
    bool Holds(std::int64_t key);
    // Adds the first column of every row of the SELECT.
    void AddRows(const XString& select);
    // Calls read with each batch of at most size keys, in the order they
    // came; a key added meanwhile comes in a later batch.
    template <typename Read>
    void ForEachBatch(std::size_t size, Read read)
    {
        std::vector<XString> batch;
        for (std::int64_t after = 0; NextBatch(size, after, batch);) {
            read(batch);
        }
    }

private:
    // The keys after the rowid after, at most size; false when none is left.
    bool NextBatch(std::size_t size, std::int64_t& after, std::vector<XString>& batch);
    // Steps a statement bound since its last rewind; true when it gave a
    // row. It is rewound afterwards, however the step ends.
    static bool StepOnce(sqlite::Query& query);

    sqlite::Database& database_;
    XString table_;
    sqlite::Query add_;
    sqlite::Query holds_;
};

}  // namespace Attendance
