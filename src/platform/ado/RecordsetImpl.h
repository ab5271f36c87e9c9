#pragma once
// Private to ado/: the rows an open Recordset holds and its cursor. A whole
// read holds every row of the result; a stream holds one block of rows and
// reads the next block from its still open statement as the cursor passes
// the end of the block.

#include <memory>
#include <string>
#include <vector>

#include "platform/ado/ColumnData.h"

namespace ado {

class ConnectionImpl;
class ResultStream;  // RecordsetFetch.cpp

class RecordsetImpl {
public:
    RecordsetImpl();
    ~RecordsetImpl();
    RecordsetImpl(const RecordsetImpl&) = delete;
    RecordsetImpl& operator=(const RecordsetImpl&) = delete;

    std::vector<ColumnData> columns;
    // The rows held: rowCount of them, the first being row `firstRow` of the
    // result (0 but for a stream past its first block).
    std::size_t rowCount = 0;
    std::size_t firstRow = 0;
    // The current row among those held; rowCount stands for EOF.
    std::size_t position = 0;
    // The result has no row: BOF and EOF at once.
    bool empty = true;
    // GetChunk's progress per column on row `chunkRow` of the result.
    mutable std::vector<std::size_t> chunkOffsets;
    mutable std::size_t chunkRow = 0;

    bool AtEnd() const { return position >= rowCount; }
    bool IsStream() const { return stream_ != nullptr; }
    // The current row's number in the result.
    std::size_t CurrentRow() const { return firstRow + position; }
    // False once the connection of a stream has closed.
    bool Attached() const;

    // Cursor moves for an open, non-empty result. MoveNext and MoveLast read
    // on through a stream; MoveFirst runs a stream's statement again when its
    // first block is gone, as ADO does for forward-only cursors. Throw
    // ComError kHrFetchFailed (or kHrExecuteFailed for the new run) with the
    // driver's records, kHrConnectionClosed when the connection has closed
    // under a stream.
    void MoveNext();
    void MoveFirst();
    void MoveLast();

    // Drops the rows held before the next block comes in.
    void DropRows();
    int FindColumn(const std::string& name) const;  // -1 when absent

private:
    friend std::unique_ptr<RecordsetImpl> ExecuteAndFetch(ConnectionImpl&, const std::string&, long, bool);
    template <class Read>
    void ReadOn(Read read);
    std::unique_ptr<ResultStream> stream_;
};

// Runs `sqlUtf8` on the open connection. A whole read (`stream` false) reads
// every row and frees the statement before returning; a stream reads the
// first block and keeps the statement until the end of the result or until
// the record set goes. Answers null for a statement without result columns
// (SQL_NO_DATA included). Throws ComError kHrExecuteFailed or kHrFetchFailed
// with the statement's records.
std::unique_ptr<RecordsetImpl> ExecuteAndFetch(ConnectionImpl& connection, const std::string& sqlUtf8,
                                               long commandTimeout, bool stream);

}  // namespace ado
