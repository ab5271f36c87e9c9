#pragma once
// Private to ado/: the rows of an open Recordset and its cursor, and the one
// function that runs a statement and reads its whole result into them.

#include <memory>
#include <string>
#include <vector>

#include "platform/ado/ColumnData.h"

namespace ado {

class ConnectionImpl;

class RecordsetImpl {
public:
    std::vector<ColumnData> columns;
    std::size_t rowCount = 0;
    // The current row; rowCount stands for EOF. An empty result is at BOF
    // and EOF at once.
    std::size_t position = 0;
    // GetChunk's progress per column on `chunkRow`.
    mutable std::vector<std::size_t> chunkOffsets;
    mutable std::size_t chunkRow = 0;

    bool AtEnd() const { return position >= rowCount; }
    int FindColumn(const std::string& name) const;  // -1 when absent
    std::size_t MemoryBytes() const;
};

// Runs `sqlUtf8` on the open connection and reads every row. Answers null for
// a statement without result columns (SQL_NO_DATA included). Throws ComError
// kHrExecuteFailed or kHrFetchFailed with the statement's records. The
// statement handle is freed before returning.
std::unique_ptr<RecordsetImpl> ExecuteAndFetch(ConnectionImpl& connection, const std::string& sqlUtf8,
                                               long commandTimeout);

}  // namespace ado
