#pragma once
// A list of source record keys kept in a temporary table of the cache's
// connection, so that no list of a large school's records is held whole in
// memory: keys join it one by one or by a query, each once, and are read
// back in batches in the order they came. The table lives as long as the
// connection; a KeyList names it and owns the statement that adds to it.
// Failures leave as sqlite::SqlError.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "utility/Sqlite.h"
#include "utility/XString.h"

namespace Attendance {

class KeyList {
public:
    // Makes the list when the connection has none of that name; its keys
    // stay.
    KeyList(sqlite::Database& database, const XString& name);
    KeyList(const KeyList&) = delete;
    KeyList& operator=(const KeyList&) = delete;

    void Clear();
    void Add(const char* key);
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

    sqlite::Database& database_;
    XString table_;
    sqlite::Query add_;
};

}  // namespace Attendance
