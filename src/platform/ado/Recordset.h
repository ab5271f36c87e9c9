#pragma once
// ado::Recordset stands in for ADO's record set. A client-side cursor
// (adUseClient, or any cursor type but adOpenForwardOnly) reads the whole
// result into memory at Open and frees the ODBC statement at once; counting
// and moving then work in memory. A server-side forward-only cursor
// (adUseServer with adOpenForwardOnly, ADO's defaults) streams: it holds one
// block of rows, reads the next as MoveNext passes the end of the block and
// keeps its statement until EOF or Close; its RecordCount is -1. Fields and
// Field are light views of the record set's columns at the current row: they
// borrow the Recordset and must not outlive it. Failures throw
// ado::ComError; a failed Open leaves the record set closed and the records
// in its connection's Errors().

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ado/AdoTypes.h"
#include "platform/ado/ComError.h"
#include "platform/ado/Value.h"

namespace ado {

class Connection;
class Recordset;
class RecordsetImpl;

class Field {
public:
    // Throws ComError kHrObjectClosed when the record set has been closed.
    const std::string& Name() const;  // Windows-1252, as the driver gave it
    // The value at the current row. Throws ComError: kHrNoCurrentRecord when
    // the cursor is at BOF or EOF, kHrDataOverflow when the driver's value
    // did not fit (Status() then says adFieldDataOverflow).
    Value GetValue() const;
    // adFieldOK, adFieldIsNull, adFieldDataOverflow; adFieldOK without a
    // current record.
    long Status() const;
    long Attributes() const;  // FieldAttribute bits
    // Bytes of the current value: the text's or the bytes' length, the size
    // of a fixed-size kind, 0 for NULL; -1 without a current record.
    long ActualSize() const;
    // The next `length` bytes of a text or bytes value, continuing where the
    // last GetChunk of this column stopped on this row (as text or bytes);
    // the empty Value once the value is used up, Null for NULL. Throws as
    // GetValue does.
    Value GetChunk(long length) const;

private:
    friend class Fields;
    Field(const Recordset* owner, int column) : owner_(owner), column_(column) {}
    const Recordset* owner_;
    int column_;
};

class Fields {
public:
    // Throws ComError kHrObjectClosed when the record set is closed.
    long Count() const;
    // By zero-based position, or by name compared without regard to case
    // (Windows-1252 letters included). Throws ComError kHrItemNotFound when
    // there is no such field, kHrObjectClosed when the record set is closed.
    Field Item(std::int16_t index) const;
    Field Item(const std::string& name) const;

private:
    friend class Recordset;
    explicit Fields(const Recordset* owner) : owner_(owner) {}
    const Recordset* owner_;
};

class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Set before Open; together with Open's cursor type they choose between a
    // whole read and a stream (see above).
    void SetCursorLocation(CursorLocation location) { cursorLocation_ = location; }
    CursorLocation GetCursorLocation() const { return cursorLocation_; }
    void SetCursorType(CursorType type) { cursorType_ = type; }
    CursorType GetCursorType() const { return cursorType_; }

    // Runs `source` (Windows-1252 SQL) on `activeConnection` and reads every
    // row, or the first block of a stream; the cursor then stands on the
    // first row (EOF and BOF when there is none). A stream's statement stays
    // open on the connection; other statements may run beside it, and closing
    // the connection frees it (the rows held stay readable, reading on
    // throws kHrConnectionClosed). A statement that gives no result columns (an UPDATE, also one
    // that changes no row) succeeds and leaves the record set closed, as ADO
    // does. Throws ComError: kHrObjectOpen when open already,
    // kHrConnectionClosed when the connection is not open, kHrExecuteFailed
    // when the statement fails, kHrFetchFailed when reading a row fails; the
    // connection's Errors() then hold the driver's records.
    void Open(const std::string& source, Connection& activeConnection,
              CursorType cursorType = adOpenStatic, LockType lockType = adLockReadOnly,
              long options = adCmdText);
    // Frees the rows and a stream's statement. Throws ComError
    // kHrObjectClosed when not open.
    void Close();
    ObjectState State() const;

    // The number of rows, -1 for a stream. Throws ComError kHrObjectClosed
    // when closed.
    long RecordCount() const;
    // EOF and BOF (named so because EOF is a C macro). Throw ComError
    // kHrObjectClosed when closed.
    bool IsEOF() const;
    bool IsBOF() const;
    // Throw ComError kHrObjectClosed when closed and kHrNoCurrentRecord when
    // the record set is empty (MoveFirst, MoveLast) or already at EOF
    // (MoveNext). On a stream MoveNext and MoveLast read on (MoveLast to the
    // end of the result, keeping its last block) and MoveFirst runs the
    // statement again once the first block is gone, as ADO does; they throw
    // kHrFetchFailed (kHrExecuteFailed) with the driver's records in the
    // connection's Errors() when reading fails, kHrConnectionClosed when the
    // connection has been closed.
    void MoveFirst();
    void MoveNext();
    void MoveLast();

    ado::Fields Fields() const { return ado::Fields(this); }

private:
    friend class Field;
    friend class Fields;
    const RecordsetImpl& Impl() const;  // throws kHrObjectClosed when closed
    bool IsStream() const { return cursorLocation_ == adUseServer && cursorType_ == adOpenForwardOnly; }
    void Move(void (RecordsetImpl::*move)());

    std::unique_ptr<RecordsetImpl> impl_;
    Connection* connection_ = nullptr;  // of the open record set
    CursorLocation cursorLocation_ = adUseServer;
    CursorType cursorType_ = adOpenForwardOnly;
};

}  // namespace ado
