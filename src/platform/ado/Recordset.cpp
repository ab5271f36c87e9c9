/*
 * Presents a query result as a cursor with fields. Open runs the query on a connected Connection
 * and keeps what ExecuteAndFetch returns; the moves, Fields and Field all work on that result
 * through Impl(), which throws once it is closed. A Field holds just the owner and a column
 * number, so it reads whichever row is current at the time of the call. Failures while opening or
 * moving also put their records on the Connection.
 */
#include "platform/ado/Recordset.h"

#include "platform/CodePage.h"
#include "platform/ado/Connection.h"
#include "platform/ado/ConnectionImpl.h"
#include "platform/ado/RecordsetImpl.h"

namespace ado {

namespace {

constexpr const char* kRecordsetSource = "ADODB.Recordset";
constexpr const char* kFieldSource = "ADODB.Field";

}  // namespace

Recordset::Recordset() = default;

Recordset::~Recordset() = default;

void Recordset::Open(const std::string& source, Connection& activeConnection, CursorType cursorType,
                     LockType /*lockType*/, long /*options*/)
{
    if (impl_) {
        throw ComError::Layer(kHrObjectOpen, kRecordsetSource);
    }
    // Throws when the connection is closed, before anything in this object has changed.
    ConnectionImpl& connection = activeConnection.Impl();
    cursorType_ = cursorType;
    connection_ = &activeConnection;
    // Drops the records of the previous operation, so that after a success Errors() is empty.
    activeConnection.SetErrors(Errors());
    try {
        impl_ = ExecuteAndFetch(connection, platform::Utf8FromCp1252(source),
                                activeConnection.CommandTimeout(), IsStream());
    } catch (const ComError& error) {
        activeConnection.SetErrors(error.Errors());
        throw;
    }
    // There may be no result object; the Recordset then stays closed and no exception is thrown.
    // Otherwise GetChunk needs one offset per column, starting at 0.
    if (impl_) {
        impl_->chunkOffsets.assign(impl_->columns.size(), 0);
    }
}

void Recordset::Close()
{
    if (!impl_) {
        throw ComError::Layer(kHrObjectClosed, kRecordsetSource);
    }
    impl_.reset();
}

ObjectState Recordset::State() const
{
    return impl_ ? adStateOpen : adStateClosed;
}

const RecordsetImpl& Recordset::Impl() const
{
    if (!impl_) {
        throw ComError::Layer(kHrObjectClosed, kRecordsetSource);
    }
    return *impl_;
}

long Recordset::RecordCount() const
{
    const RecordsetImpl& impl = Impl();
    // A stream reports -1 in place of a row count.
    return impl.IsStream() ? -1 : static_cast<long>(impl.rowCount);
}

bool Recordset::IsEOF() const
{
    return Impl().AtEnd();
}

bool Recordset::IsBOF() const
{
    // Only an empty result stands before its first row here.
    return Impl().empty;
}

// Runs one cursor step and copies the records of a failure to the connection. Callers go through
// Impl() first, so `impl_` is set here. A failed step leaves the result open.
void Recordset::Move(void (RecordsetImpl::*move)())
{
    try {
        (impl_.get()->*move)();
    } catch (const ComError& error) {
        // The connection is gone when a stream was abandoned by its close.
        if (impl_->Attached()) {
            connection_->SetErrors(error.Errors());
        }
        throw;
    }
}

void Recordset::MoveFirst()
{
    // Only an empty result is refused; going back to the first row from the end is allowed.
    if (Impl().empty) {
        throw ComError::Layer(kHrNoCurrentRecord, kRecordsetSource);
    }
    Move(&RecordsetImpl::MoveFirst);
}

void Recordset::MoveNext()
{
    // The step from the last row to the end is allowed; the next one throws.
    if (Impl().AtEnd()) {
        throw ComError::Layer(kHrNoCurrentRecord, kRecordsetSource);
    }
    Move(&RecordsetImpl::MoveNext);
}

void Recordset::MoveLast()
{
    if (Impl().empty) {
        throw ComError::Layer(kHrNoCurrentRecord, kRecordsetSource);
    }
    Move(&RecordsetImpl::MoveLast);
}

long Fields::Count() const
{
    return static_cast<long>(owner_->Impl().columns.size());
}

Field Fields::Item(std::int16_t index) const
{
    const RecordsetImpl& impl = owner_->Impl();
    // Indexes start at 0. The sign is tested before the cast, which would turn -1 into a huge
    // number.
    if (index < 0 || static_cast<std::size_t>(index) >= impl.columns.size()) {
        throw ComError::Layer(kHrItemNotFound, "ADODB.Fields");
    }
    return Field(owner_, index);
}

Field Fields::Item(const std::string& name) const
{
    const int column = owner_->Impl().FindColumn(name);
    if (column < 0) {
        throw ComError::Layer(kHrItemNotFound, "ADODB.Fields");
    }
    return Field(owner_, column);
}

const std::string& Field::Name() const
{
    return owner_->Impl().columns[static_cast<std::size_t>(column_)].Name();
}

long Field::Attributes() const
{
    return owner_->Impl().columns[static_cast<std::size_t>(column_)].Attributes();
}

long Field::Status() const
{
    const RecordsetImpl& impl = owner_->Impl();
    // Unlike GetValue, this does not throw at the end of the rows, and neither does ActualSize,
    // which answers -1 there.
    if (impl.AtEnd()) {
        return adFieldOK;
    }
    const ColumnData& column = impl.columns[static_cast<std::size_t>(column_)];
    // Null is reported ahead of overflow.
    if (column.IsNull(impl.position)) {
        return adFieldIsNull;
    }
    return column.IsOverflow(impl.position) ? adFieldDataOverflow : adFieldOK;
}

long Field::ActualSize() const
{
    const RecordsetImpl& impl = owner_->Impl();
    if (impl.AtEnd()) {
        return -1;
    }
    return impl.columns[static_cast<std::size_t>(column_)].ActualSize(impl.position);
}

Value Field::GetValue() const
{
    const RecordsetImpl& impl = owner_->Impl();
    if (impl.AtEnd()) {
        throw ComError::Layer(kHrNoCurrentRecord, kFieldSource);
    }
    const ColumnData& column = impl.columns[static_cast<std::size_t>(column_)];
    // An overflowed cell throws and does not hand out a value; Status lets a caller find out
    // beforehand.
    if (column.IsOverflow(impl.position)) {
        throw ComError::Layer(kHrDataOverflow, kFieldSource);
    }
    return column.GetValue(impl.position);
}

// Hands out a long cell piece by piece and remembers per column how far it got. For a cell of 10
// bytes and a length of 4, the calls return 4, 4 and 2 bytes, then a default Value as the end
// mark.
Value Field::GetChunk(long length) const
{
    const RecordsetImpl& impl = owner_->Impl();
    if (impl.AtEnd()) {
        throw ComError::Layer(kHrNoCurrentRecord, kFieldSource);
    }
    const ColumnData& column = impl.columns[static_cast<std::size_t>(column_)];
    if (column.IsOverflow(impl.position)) {
        throw ComError::Layer(kHrDataOverflow, kFieldSource);
    }
    if (column.IsNull(impl.position)) {
        return Value::Null();
    }
    // A column of fixed size is returned whole on every call and keeps no progress.
    if (!column.IsVariable()) {
        return column.GetValue(impl.position);
    }
    // Progress restarts whenever the cursor has moved to another row.
    if (impl.chunkRow != impl.CurrentRow()) {
        // Resets the offsets of all columns, because one row number is shared by them.
        impl.chunkOffsets.assign(impl.columns.size(), 0);
        impl.chunkRow = impl.CurrentRow();
    }
    // A reference, so the addition below is what moves the stored progress on.
    std::size_t& offset = impl.chunkOffsets[static_cast<std::size_t>(column_)];
    const std::string_view all = column.View(impl.position);
    // A cell that is empty but not null gives the end mark on the first call.
    if (offset >= all.size()) {
        return Value();
    }
    // The last piece is cut to what is left. A length of 0 or less gives an empty piece and does
    // not advance, so a loop waiting for the end mark needs a positive length.
    const std::size_t take = length <= 0 ? 0 : std::min(all.size() - offset, static_cast<std::size_t>(length));
    std::string piece(all.substr(offset, take));
    offset += take;
    return column.Kind() == CellKind::kBytes ? Value::Bytes(std::move(piece)) : Value::Text(std::move(piece));
}

}  // namespace ado
