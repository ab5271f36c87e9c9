// Running a statement and reading its result, whole or a block at a time:
// block fetches into bound column arrays, with SQLGetData for long columns
// and for bound values that did not fit their buffer.
#include "platform/ado/RecordsetImpl.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/ado/ConnectionImpl.h"
#include "platform/ado/OdbcHandle.h"

namespace ado {

namespace {

const char kNoResultAgain[] = "The statement gave no result when it ran again.";

// Bind divides this budget by the bytes one row takes in the bound arrays and holds the answer
// between the two limits below. The lower limit wins over the budget, so a row wider than 256 KiB
// still gets 16 rows a block.
constexpr std::size_t kBlockBudgetBytes = 4 * 1024 * 1024;
constexpr std::size_t kMaxRowsetSize = 1024;
constexpr std::size_t kMinRowsetSize = 16;
// Caps the memory of a bound column, not the length of its values: text of more than 2048 bytes is
// fetched again in full with SQLGetData.
constexpr SQLLEN kMaxBoundWidth = 2049;       // bytes of one bound value, NUL included
constexpr SQLULEN kLongColumnSize = 1u << 20;  // a declared size beyond this counts as long
constexpr std::size_t kGetDataPiece = 8192;

// How one result column is fetched. PlanFor picks the kind, C type and width, Describe decides on
// binding, and Bind allocates the arrays. An entry of plans_ belongs to the entry of
// RecordsetImpl::columns with the same index.
struct ColumnPlan {
    CellKind kind = CellKind::kText;
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLLEN width = 0;  // bytes of one value in the bound array
    bool isLong = false;
    bool bound = false;
    // Not zero-filled: a row's value is read only up to the length the
    // driver wrote into its indicator.
    std::unique_ptr<unsigned char[]> buffer;
    // One entry per row of the block: the value's length in bytes, SQL_NULL_DATA, or SQL_NO_TOTAL
    // when the driver can't tell the length.
    std::vector<SQLLEN> indicators;

    // Depends on the order of CellKind's enumerators: reordering them would change how columns are
    // bound, measured and stored.
    bool IsVariable() const { return kind <= CellKind::kBytes; }
};

// Compares as unsigned before casting, so a huge size reported by a driver gives `high` and can't
// turn negative.
SQLLEN Clamp(SQLULEN value, SQLLEN low, SQLLEN high)
{
    return value > static_cast<SQLULEN>(high) ? high : std::max(static_cast<SQLLEN>(value), low);
}

// The kind, C type and buffer width of a column of SQL type `sqlType`.
ColumnPlan PlanFor(SQLSMALLINT sqlType, SQLULEN columnSize)
{
    // The defaults describe bound text, so each case below sets only what differs from that.
    ColumnPlan plan;
    switch (sqlType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_GUID:
        // A size of 0 tells nothing about the length, so it counts as long and the column stays
        // unbound. Otherwise VARCHAR(50) gets 50 * 4 + 1 = 201 bytes, VARCHAR(5) is raised from 21
        // to 33, and VARCHAR(1000) is cut from 4001 to 2049.
        plan.isLong = columnSize == 0 || columnSize > kLongColumnSize;
        // Four bytes per character covers any UTF-8.
        plan.width = plan.isLong ? 0 : Clamp(columnSize * 4 + 1, 33, kMaxBoundWidth);
        break;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        plan.kind = CellKind::kDecimal;
        // Decimals travel as text so that no digit is lost to a double. A precision of 18 gives
        // 21, raised to 48; a precision of 60 gives 63.
        plan.width = Clamp(columnSize + 3, 48, kMaxBoundWidth);  // sign, point, NUL
        break;
    case SQL_BINARY:
    case SQL_VARBINARY:
        plan.kind = CellKind::kBytes;
        plan.cType = SQL_C_BINARY;
        plan.isLong = columnSize == 0 || columnSize > kLongColumnSize;
        // Bytes carry no NUL, so the whole width can hold data: BINARY(8) is raised to 16,
        // VARBINARY(4000) is cut to 2049.
        plan.width = plan.isLong ? 0 : Clamp(columnSize, 16, kMaxBoundWidth);
        break;
    case SQL_LONGVARBINARY:
        plan.kind = CellKind::kBytes;
        plan.cType = SQL_C_BINARY;
        plan.isLong = true;
        break;
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
        plan.kind = CellKind::kInt32;
        plan.cType = SQL_C_SLONG;
        plan.width = sizeof(SQLINTEGER);
        break;
    case SQL_BIGINT:
        plan.kind = CellKind::kInt64;
        plan.cType = SQL_C_SBIGINT;
        plan.width = sizeof(SQLBIGINT);
        break;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        plan.kind = CellKind::kDouble;
        plan.cType = SQL_C_DOUBLE;
        plan.width = sizeof(SQLDOUBLE);
        break;
    case SQL_BIT:
        plan.kind = CellKind::kBool;
        plan.cType = SQL_C_BIT;
        plan.width = sizeof(unsigned char);
        break;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        plan.kind = CellKind::kDate;
        plan.cType = SQL_C_TYPE_DATE;
        plan.width = sizeof(SQL_DATE_STRUCT);
        break;
    case SQL_TYPE_TIME:
    case SQL_TIME:
        plan.kind = CellKind::kDate;
        plan.cType = SQL_C_TYPE_TIME;
        plan.width = sizeof(SQL_TIME_STRUCT);
        break;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        plan.kind = CellKind::kDate;
        plan.cType = SQL_C_TYPE_TIMESTAMP;
        plan.width = sizeof(SQL_TIMESTAMP_STRUCT);
        break;
    default:
        // SQL_LONGVARCHAR, SQL_WLONGVARCHAR and whatever else a driver
        // reports: its text, read whole.
        plan.isLong = true;
        break;
    }
    return plan;
}

long AttributesFor(SQLSMALLINT sqlType, const ColumnPlan& plan, SQLSMALLINT nullable)
{
    long attributes = 0;
    if (plan.isLong) {
        attributes |= adFldLong;
    }
    if (!plan.IsVariable() || sqlType == SQL_CHAR || sqlType == SQL_WCHAR || sqlType == SQL_BINARY) {
        attributes |= adFldFixed;
    }
    // A column known to be nullable gets both bits, one the driver is unsure of only
    // adFldMayBeNull, and one that forbids NULL neither.
    if (nullable == SQL_NULLABLE) {
        attributes |= adFldIsNullable | adFldMayBeNull;
    } else if (nullable == SQL_NULLABLE_UNKNOWN) {
        attributes |= adFldMayBeNull;
    }
    return attributes;
}

// The years an OLE date can hold; a SQL date such as 0001-01-01 lies outside them.
bool InOleRange(int year)
{
    return year >= 100 && year <= 9999;
}

// Appends a fixed-size value that ODBC wrote at `data`.
void AppendFixedValue(ColumnData& column, SQLSMALLINT cType, const unsigned char* data)
{
    // Date and time structures are copied out with memcpy because `data` points into a plain byte
    // array, which must not be read through a pointer to another type.
    switch (cType) {
    case SQL_C_BIT: {
        // Any non-zero byte is stored as 1, so that equal flags have equal bytes.
        const unsigned char flag = *data != 0 ? 1 : 0;
        column.AppendFixed(&flag);
        return;
    }
    case SQL_C_TYPE_DATE: {
        SQL_DATE_STRUCT d;
        std::memcpy(&d, data, sizeof d);
        // A date OLE can't represent costs only its own cell: it is marked as overflow, the row is
        // kept and the fetch goes on.
        if (!InOleRange(d.year) || !IsValidDateTime(d.year, d.month, d.day)) {
            column.AppendOverflow();
            return;
        }
        const double ole = OleDateFromParts(d.year, d.month, d.day);
        column.AppendFixed(&ole);
        return;
    }
    case SQL_C_TYPE_TIME: {
        SQL_TIME_STRUCT t;
        std::memcpy(&t, data, sizeof t);
        // 1899-12-30 is day zero of OLE dates, so a time alone becomes just the fraction of a day:
        // 06:00:00 is stored as 0.25.
        if (!IsValidDateTime(1899, 12, 30, t.hour, t.minute, t.second)) {
            column.AppendOverflow();
            return;
        }
        const double ole = OleDateFromParts(1899, 12, 30, t.hour, t.minute, t.second);
        column.AppendFixed(&ole);
        return;
    }
    case SQL_C_TYPE_TIMESTAMP: {
        SQL_TIMESTAMP_STRUCT ts;
        std::memcpy(&ts, data, sizeof ts);
        // ODBC counts `fraction` in billionths of a second, so a billion or more would be a whole
        // second and is refused along with impossible dates.
        if (!InOleRange(ts.year) ||
            !IsValidDateTime(ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second) ||
            ts.fraction >= 1000000000u) {
            column.AppendOverflow();
            return;
        }
        const double ole = OleDateFromParts(ts.year, ts.month, ts.day, ts.hour, ts.minute,
                                            ts.second, ts.fraction);
        column.AppendFixed(&ole);
        return;
    }
    default:
        // Integers and doubles need no conversion. This holds only while PlanFor pairs each of
        // these kinds with a C type of the same size and layout.
        column.AppendFixed(data);
        return;
    }
}

void AppendVariable(ColumnData& column, const char* data, std::size_t length)
{
    // Decimals take the text path too, as the driver delivers them as characters.
    if (column.Kind() == CellKind::kBytes) {
        column.AppendBytes(data, length);
    } else {
        column.AppendUtf8(data, length);
    }
}

}  // namespace

// One statement and its bound column arrays. A whole read fetches every
// block at once; a stream fetches one block per call and stays registered
// with its connection until the record set goes, so that a disconnect frees
// the statement first.
class ResultStream : public OpenStatement {
public:
    // Registers before any statement exists, so the connection can call Abandon at any point from
    // then on. The connection keeps this object's address, which is one reason why it can't be
    // copied.
    ResultStream(ConnectionImpl& connection, std::string sqlUtf8, long commandTimeout)
        : connection_(&connection), sql_(std::move(sqlUtf8)), commandTimeout_(commandTimeout)
    {
        connection.Register(this);
    }
    // After Abandon the pointer is null and the connection, which may already be gone, is not
    // touched.
    ~ResultStream()
    {
        if (connection_ != nullptr) {
            connection_->Unregister(this);
        }
    }
    ResultStream(const ResultStream&) = delete;
    ResultStream& operator=(const ResultStream&) = delete;

    // Called by the connection when it closes, since ODBC wants statements freed before their
    // connection. finished_ keeps its value: a stream with rows still to come then throws
    // kHrConnectionClosed from Fetch, while one already at its end goes on answering false. The
    // rows held belong to RecordsetImpl and stay.
    void Abandon() noexcept override
    {
        stmt_.Reset();
        connection_ = nullptr;
    }
    bool Attached() const { return connection_ != nullptr; }
    // At the end of the result, or after a failure: no more rows come from
    // this statement.
    void Finish()
    {
        finished_ = true;
        stmt_.Reset();
    }

    // Runs the statement (again) and describes its columns into `result`;
    // false for a statement without result columns.
    bool Execute(RecordsetImpl& result)
    {
        if (connection_ == nullptr) {
            throw ComError::Layer(kHrConnectionClosed, "ADODB.Recordset");
        }
        // The old statement must go before the plans, because the driver still holds pointers into
        // their arrays.
        stmt_.Reset();
        plans_.clear();
        result.columns.clear();
        // A stream that had reached its end is marked finished; without this reset, Fetch would
        // return no rows after a new run.
        finished_ = false;
        stmt_ = OdbcHandle(SQL_HANDLE_STMT, connection_->Dbc(), kHrExecuteFailed);
        // A hint: drivers without query time-outs still run the statement.
        SQLSetStmtAttr(stmt_.get(), SQL_ATTR_QUERY_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(commandTimeout_ < 0 ? 0 : commandTimeout_)),
                       0);
        // SQLExecDirect takes a non-const pointer, so it gets a copy and sql_ stays intact for the
        // run that MoveFirst may ask for.
        std::string text = sql_;
        const SQLRETURN rc = SQLExecDirect(stmt_.get(), reinterpret_cast<SQLCHAR*>(text.data()),
                                           static_cast<SQLINTEGER>(text.size()));
        // An UPDATE or DELETE that touches no row answers SQL_NO_DATA. SQL_SUCCEEDED is false for
        // that code, so it has to be tested before the failure check.
        if (rc == SQL_NO_DATA) {
            Finish();
            return false;
        }
        if (!SQL_SUCCEEDED(rc)) {
            throw OdbcFailure(kHrExecuteFailed, SQL_HANDLE_STMT, stmt_.get());
        }
        SQLSMALLINT count = 0;
        if (!SQL_SUCCEEDED(SQLNumResultCols(stmt_.get(), &count))) {
            throw OdbcFailure(kHrExecuteFailed, SQL_HANDLE_STMT, stmt_.get());
        }
        if (count <= 0) {
            Finish();
            return false;
        }
        // Bind works from the plans that Describe makes, and both must be done before the first
        // fetch.
        Describe(count, result);
        Bind();
        return true;
    }

    // Reads the next block of rows (every row with `whole`) into `result`;
    // with `replace` the rows held so far are dropped once a row arrives.
    // False, with the rows held left as they are, at the end of the result,
    // where the statement is freed.
    bool Fetch(RecordsetImpl& result, bool whole, bool replace)
    {
        bool any = false;
        while (!finished_) {
            // The statement is gone though the end was not reached: the connection closed under
            // the stream.
            if (stmt_.get() == SQL_NULL_HANDLE) {
                throw ComError::Layer(kHrConnectionClosed, "ADODB.Recordset");
            }
            // Cleared so that a count left from the previous block can't be taken for this one's.
            fetched_ = 0;
            const SQLRETURN rc = SQLFetchScroll(stmt_.get(), SQL_FETCH_NEXT, 0);
            if (rc == SQL_NO_DATA) {
                // Ends a whole read as well, so `any` may already be true here from earlier
                // blocks.
                Finish();
                break;
            }
            if (!SQL_SUCCEEDED(rc)) {
                FailFetch();
            }
            for (std::size_t row = 0; row < fetched_; ++row) {
                // One bad row can come inside a block that succeeded as a whole. It fails the read
                // instead of silently dropping out of the result.
                if (statuses_[row] == SQL_ROW_ERROR) {
                    FailFetch();
                }
                if (statuses_[row] == SQL_ROW_NOROW) {
                    continue;
                }
                // Waits for a real row, so that at the end of the result the last block is still
                // held, which MoveLast depends on. `any` then keeps the later rows of the same
                // block from dropping the earlier ones.
                if (replace && !any) {
                    result.DropRows();
                }
                any = true;
                // Adds one cell to each column, and only then is the row counted. If it throws
                // midway the columns differ in length; ReadOn drops the rows for a stream, and a
                // first read discards the whole result.
                AppendRow(result, row);
                ++result.rowCount;
            }
            // A block without a usable row leads to another fetch, so false from this method
            // really means the end.
            if (any && !whole) {
                break;
            }
        }
        return any;
    }

private:
    // Reads the driver's records from the statement, so it has to run before the statement is
    // freed or used for another call.
    [[noreturn]] void FailFetch() { throw OdbcFailure(kHrFetchFailed, SQL_HANDLE_STMT, stmt_.get()); }

    void Describe(SQLSMALLINT count, RecordsetImpl& result)
    {
        const SQLUINTEGER gd = connection_->GetDataExtensions();
        bool laterUnbound = false;  // without SQL_GD_ANY_COLUMN, nothing after an unbound column is bound
        // ODBC numbers columns from 1, while plans_ and the result's columns start at 0.
        for (SQLSMALLINT i = 1; i <= count; ++i) {
            std::vector<SQLCHAR> name(256);
            SQLSMALLINT nameLength = 0;
            SQLSMALLINT sqlType = 0;
            SQLULEN columnSize = 0;
            SQLSMALLINT digits = 0;
            SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
            SQLRETURN rc = SQLDescribeCol(stmt_.get(), static_cast<SQLUSMALLINT>(i), name.data(),
                                          static_cast<SQLSMALLINT>(name.size()), &nameLength, &sqlType,
                                          &columnSize, &digits, &nullable);
            // nameLength is the full length even when the name was cut. A name of 300 bytes does
            // not fit in 256, so the buffer grows to 301 and the column is described again.
            if (SQL_SUCCEEDED(rc) && nameLength >= static_cast<SQLSMALLINT>(name.size())) {
                name.resize(static_cast<std::size_t>(nameLength) + 1);
                rc = SQLDescribeCol(stmt_.get(), static_cast<SQLUSMALLINT>(i), name.data(),
                                    static_cast<SQLSMALLINT>(name.size()), &nameLength, &sqlType,
                                    &columnSize, &digits, &nullable);
            }
            if (!SQL_SUCCEEDED(rc)) {
                throw OdbcFailure(kHrExecuteFailed, SQL_HANDLE_STMT, stmt_.get());
            }
            ColumnPlan plan = PlanFor(sqlType, columnSize);
            // Re-reading a bound value that did not fit needs SQL_GD_BOUND.
            plan.bound = !plan.isLong && !laterUnbound &&
                         (!plan.IsVariable() || (gd & SQL_GD_BOUND) != 0);
            // Such a driver allows SQLGetData only behind the last bound column. With the columns
            // INTEGER, long text, INTEGER, the first is bound and the other two are read with
            // SQLGetData.
            if (!plan.bound && (gd & SQL_GD_ANY_COLUMN) == 0) {
                laterUnbound = true;
            }
            std::string columnName;
            const auto* raw = reinterpret_cast<const char*>(name.data());
            // The driver's name is converted from UTF-8, as callers of Field::Name and FindColumn
            // work in Windows-1252.
            AppendCp1252FromUtf8(columnName, raw, strnlen(raw, name.size()));
            result.columns.emplace_back(std::move(columnName), plan.kind,
                                        AttributesFor(sqlType, plan, nullable));
            plans_.push_back(std::move(plan));
        }
    }

    void Bind()
    {
        bool needsGetData = false;
        std::size_t rowBytes = 0;
        for (const ColumnPlan& plan : plans_) {
            // A bound text or bytes column counts too, since one of its values may turn out not to
            // fit and need SQLGetData.
            needsGetData = needsGetData || !plan.bound || plan.IsVariable();
            rowBytes += plan.bound ? static_cast<std::size_t>(plan.width) + sizeof(SQLLEN) : 0;
        }
        // SQLGetData inside a block of rows needs SQL_GD_BLOCK; without it
        // rows come one at a time.
        if (needsGetData && (connection_->GetDataExtensions() & SQL_GD_BLOCK) == 0) {
            rowsetSize_ = 1;
        } else {
            // Five columns of 2049 bytes, each with an 8-byte indicator, make 10285 bytes a row
            // and so blocks of 407 rows. Narrow rows stop at 1024.
            rowsetSize_ = rowBytes == 0 ? kMaxRowsetSize
                                        : std::clamp(kBlockBudgetBytes / rowBytes, kMinRowsetSize, kMaxRowsetSize);
        }
        SQLHSTMT stmt = stmt_.get();
        // Each column has its own array, which is why AppendRow finds a value at row * width.
        if (!SQL_SUCCEEDED(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_BIND_TYPE,
                                          reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_BIND_BY_COLUMN)), 0))) {
            FailFetch();
        }
        if (!SQL_SUCCEEDED(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE,
                                          reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(rowsetSize_)), 0))) {
            FailFetch();
        }
        // A driver may lower the size (01S02); use what it took.
        SQLULEN granted = rowsetSize_;
        if (SQL_SUCCEEDED(SQLGetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, &granted, 0, nullptr)) &&
            granted >= 1 && granted < rowsetSize_) {
            rowsetSize_ = granted;
        }
        // Sized only now that the driver has settled the row count, as it writes one status per
        // row.
        statuses_.assign(rowsetSize_, SQL_ROW_SUCCESS);
        // The driver keeps these addresses and writes through them on each fetch, so this object
        // must not move and statuses_ must not be resized while the statement lives.
        if (!SQL_SUCCEEDED(SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0)) ||
            !SQL_SUCCEEDED(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, statuses_.data(), 0))) {
            FailFetch();
        }
        for (std::size_t i = 0; i < plans_.size(); ++i) {
            ColumnPlan& plan = plans_[i];
            if (!plan.bound) {
                continue;
            }
            // Allocated after the row count is settled and left in place until the statement is
            // freed, because SQLBindCol stores the addresses, not the contents.
            plan.buffer.reset(new unsigned char[rowsetSize_ * static_cast<std::size_t>(plan.width)]);
            plan.indicators.resize(rowsetSize_);
            if (!SQL_SUCCEEDED(SQLBindCol(stmt, static_cast<SQLUSMALLINT>(i + 1), plan.cType,
                                          plan.buffer.get(), plan.width, plan.indicators.data()))) {
                FailFetch();
            }
        }
    }

    void AppendRow(RecordsetImpl& result, std::size_t row)
    {
        // In a block of one row the cursor already stands on it. In a larger block SQLSetPos is
        // called at most once per row, at the first column that needs SQLGetData.
        bool positioned = rowsetSize_ == 1;
        // Goes from left to right, which also keeps the SQLGetData calls in ascending column
        // order, as drivers without SQL_GD_ANY_ORDER require.
        for (std::size_t i = 0; i < plans_.size(); ++i) {
            ColumnPlan& plan = plans_[i];
            ColumnData& column = result.columns[i];
            if (plan.bound) {
                const SQLLEN indicator = plan.indicators[row];
                const unsigned char* data = plan.buffer.get() + row * static_cast<std::size_t>(plan.width);
                if (indicator == SQL_NULL_DATA) {
                    column.AppendNull();
                    continue;
                }
                if (!plan.IsVariable()) {
                    AppendFixedValue(column, plan.cType, data);
                    continue;
                }
                // Text keeps a NUL in its buffer, bytes do not.
                const SQLLEN room = plan.cType == SQL_C_CHAR ? plan.width - 1 : plan.width;
                // With a width of 201 the room is 200: an indicator of 200 is copied from the
                // array, while 201 or SQL_NO_TOTAL means a cut value, which falls through and is
                // read again from its start.
                if (indicator != SQL_NO_TOTAL && indicator >= 0 && indicator <= room) {
                    AppendVariable(column, reinterpret_cast<const char*>(data),
                                   static_cast<std::size_t>(indicator));
                    continue;
                }
            }
            if (!positioned) {
                // Row numbers inside a block start at 1.
                if (!SQL_SUCCEEDED(SQLSetPos(stmt_.get(), static_cast<SQLSETPOSIROW>(row + 1),
                                             SQL_POSITION, SQL_LOCK_NO_CHANGE))) {
                    FailFetch();
                }
                positioned = true;
            }
            ReadWithGetData(column, plan, static_cast<SQLUSMALLINT>(i + 1));
        }
    }

    void ReadWithGetData(ColumnData& column, const ColumnPlan& plan, SQLUSMALLINT number)
    {
        SQLLEN indicator = 0;
        if (!plan.IsVariable()) {
            // The timestamp structure is the largest of the fixed-size C types PlanFor chooses, so
            // any of them fits.
            unsigned char value[sizeof(SQL_TIMESTAMP_STRUCT)] = {};
            const SQLRETURN rc = SQLGetData(stmt_.get(), number, plan.cType, value, sizeof value, &indicator);
            if (!SQL_SUCCEEDED(rc)) {
                FailFetch();
            }
            if (indicator == SQL_NULL_DATA) {
                column.AppendNull();
            } else {
                AppendFixedValue(column, plan.cType, value);
            }
            return;
        }
        const std::size_t terminator = plan.cType == SQL_C_CHAR ? 1 : 0;
        // Shared by all values read this way. Shrinking a string keeps its capacity, so a long
        // value's memory serves the next ones.
        scratch_.resize(kGetDataPiece);
        std::size_t have = 0;
        for (;;) {
            const std::size_t room = scratch_.size() - have;
            // Each call goes on where the last one stopped and writes at `have`, over the NUL that
            // ended the previous piece.
            const SQLRETURN rc = SQLGetData(stmt_.get(), number, plan.cType, scratch_.data() + have,
                                            static_cast<SQLLEN>(room), &indicator);
            // Nothing is left of a value whose earlier pieces were already taken in.
            if (rc == SQL_NO_DATA) {
                break;
            }
            if (!SQL_SUCCEEDED(rc)) {
                FailFetch();
            }
            if (indicator == SQL_NULL_DATA) {
                column.AppendNull();
                return;
            }
            // Text of 20000 bytes: the first call has room for 8192 and reports 20000, so 8191
            // bytes are kept, 11809 are left and the buffer grows to 20001. The second call
            // reports 11809, which fits, and `have` ends at 20000.
            const bool partial = indicator == SQL_NO_TOTAL || indicator > static_cast<SQLLEN>(room - terminator);
            if (!partial) {
                have += static_cast<std::size_t>(indicator);
                break;
            }
            have += room - terminator;
            // The driver says how much is left: make room for all of it.
            const std::size_t left = indicator == SQL_NO_TOTAL
                                         ? scratch_.size()
                                         : static_cast<std::size_t>(indicator) - (room - terminator);
            scratch_.resize(have + left + terminator);
        }
        // A value of length 0 arrives here with `have` at 0 and is stored as empty, distinct from
        // NULL.
        AppendVariable(column, scratch_.data(), have);
    }

    ConnectionImpl* connection_;  // null once abandoned
    std::string sql_;
    long commandTimeout_;
    bool finished_ = false;
    std::vector<ColumnPlan> plans_;
    std::size_t rowsetSize_ = 1;
    SQLULEN fetched_ = 0;
    std::vector<SQLUSMALLINT> statuses_;
    std::string scratch_;
    // Last, so the statement is freed before the arrays bound to it.
    OdbcHandle stmt_;
};

RecordsetImpl::RecordsetImpl() = default;

// Constructor and destructor are defined here because the unique_ptr member needs the complete
// ResultStream to delete it, and the header only declares that class.
RecordsetImpl::~RecordsetImpl() = default;

bool RecordsetImpl::Attached() const
{
    // A whole read has no stream and so doesn't depend on its connection any more.
    return stream_ == nullptr || stream_->Attached();
}

void RecordsetImpl::DropRows()
{
    // Moves the numbering on by the rows dropped, so CurrentRow keeps counting through the result.
    // The columns themselves stay, only their cells go.
    firstRow += rowCount;
    rowCount = 0;
    position = 0;
    for (ColumnData& column : columns) {
        column.Clear();
    }
}

template <class Read>
void RecordsetImpl::ReadOn(Read read)
{
    // The exception already carries the driver's records when it gets here, so freeing the
    // statement in the handler loses none of them.
    try {
        read();
    } catch (...) {
        // A failed read leaves no half-read row behind: the record set
        // stands at EOF and its statement is freed.
        stream_->Finish();
        DropRows();
        throw;
    }
}

void RecordsetImpl::MoveNext()
{
    ++position;
    if (stream_ != nullptr && position >= rowCount) {
        ReadOn([this] {
            // When a block arrives, DropRows has set position to 0, the new block's first row.
            // Otherwise the old block stays and the cursor goes to EOF behind it.
            if (!stream_->Fetch(*this, false, true)) {
                position = rowCount;
            }
        });
    }
}

void RecordsetImpl::MoveFirst()
{
    // The first block is still held, as it is after any whole read, so going back costs no new
    // run, even from EOF.
    if (firstRow == 0) {
        position = 0;
        return;
    }
    DropRows();
    // DropRows has just moved firstRow forward, but the new run counts its rows from 0 again.
    firstRow = 0;
    ReadOn([this] {
        // The statement gave a result the first time: none now is an
        // answer out of step, not an empty result.
        if (!stream_->Execute(*this)) {
            throw ComError(kHrFetchFailed, Errors({Error{0, "", kNoResultAgain, "ADODB.Recordset"}}));
        }
        // The data may have changed since the first run, so the result can be empty this time.
        empty = !stream_->Fetch(*this, false, false);
    });
    // Execute has rebuilt the columns, so GetChunk's progress is sized anew and starts over at row
    // 0.
    chunkOffsets.assign(columns.size(), 0);
    chunkRow = 0;
}

void RecordsetImpl::MoveLast()
{
    if (stream_ != nullptr) {
        ReadOn([this] {
            // Each pass replaces the block before it, so memory stays at about one block however
            // long the result is.
            while (stream_->Fetch(*this, false, true)) {
            }
        });
    }
    // With 2500 rows in blocks of 1024, the last block has firstRow 2048 and rowCount 452, so
    // position becomes 451 and CurrentRow 2499.
    position = rowCount - 1;
}

int RecordsetImpl::FindColumn(const std::string& name) const
{
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // When several columns share a name, the leftmost one is found.
        if (SameFieldName(columns[i].Name(), name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::unique_ptr<RecordsetImpl> ExecuteAndFetch(ConnectionImpl& connection, const std::string& sqlUtf8,
                                               long commandTimeout, bool stream)
{
    auto result = std::make_unique<RecordsetImpl>();
    auto reader = std::make_unique<ResultStream>(connection, sqlUtf8, commandTimeout);
    // Returning here destroys the reader, which takes it off the connection's list.
    if (!reader->Execute(*result)) {
        return nullptr;
    }
    result->empty = !reader->Fetch(*result, !stream, false);
    if (stream) {
        // Only the pointer moves, not the stream, so the addresses known to the driver and the
        // connection stay valid. For a whole read the reader is destroyed on return, its statement
        // already freed by Fetch.
        result->stream_ = std::move(reader);
    }
    return result;
}

}  // namespace ado
