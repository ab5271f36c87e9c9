#include "utility/Sqlite.h"

#include <sqlite3.h>

namespace sqlite {

namespace {

constexpr const char* kNoStatement = "No prepared statement";

struct EngineFree {
    void operator()(char* text) const { sqlite3_free(text); }
};
using EngineText = std::unique_ptr<char, EngineFree>;

}  // namespace

// The prepared statement behind a Query and the SQL text it came from.
class QueryImp {
public:
    explicit QueryImp(Database& database) : database_(database) {}
    // Finalises a statement still held, ignoring the result.
    virtual ~QueryImp();
    QueryImp(const QueryImp&) = delete;
    QueryImp& operator=(const QueryImp&) = delete;

    // Prepares the statement at the tail; false when the tail holds none.
    bool prepare();
    // Finalises and forgets the statement, then checks the result, so a
    // failed finalise never leaves a handle to finalise twice.
    void finalize();
    void RequireStatement(const char* where) const;
    // The connection of the statement itself, so checks never reach through
    // a Database that might already be gone.
    sqlite3* StatementConnection() const { return sqlite3_db_handle(stmt_); }
    sqlite3* DatabaseConnection() const { return database_.db_; }

    Database& database_;
    sqlite3_stmt* stmt_ = nullptr;
    // The last column-lookup error.
    SqliteString message_;
    SqliteString sql_;
    // Where the next statement of sql_ begins.
    const char* tail_ = nullptr;
};

QueryImp::~QueryImp()
{
    if (stmt_) {
        // Its result only repeats the last step's failure; nothing to do here.
        sqlite3_finalize(stmt_);
    }
}

bool QueryImp::prepare()
{
    if (stmt_) {
        finalize();
    }
    CheckResult(DatabaseConnection() != nullptr, -1, nullptr, "sqlite::QueryImp::prepare",
                "No database");
    if (!tail_) {
        return false;
    }
    const char* next = nullptr;
    const int prepared = sqlite3_prepare_v2(DatabaseConnection(), tail_, -1, &stmt_, &next);
    CheckResult(prepared == SQLITE_OK, prepared, DatabaseConnection(), "sqlite::QueryImp::prepare",
                "failed");
    tail_ = next;
    return stmt_ != nullptr;
}

void QueryImp::finalize()
{
    sqlite3* connection = StatementConnection();
    const int finalized = sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    CheckResult(finalized == SQLITE_OK, finalized, connection, "sqlite::QueryImp::finalize", "failed");
}

void QueryImp::RequireStatement(const char* where) const
{
    CheckResult(stmt_ != nullptr, -1, nullptr, where, kNoStatement);
}

Query::Query(Database& database) : imp_(std::make_unique<QueryImp>(database)) {}

Query::~Query() = default;

void Query::Prepare(const char* sql)
{
    imp_->sql_.Assign(sql);
    imp_->tail_ = imp_->sql_.Get();
    // Not an engine failure: the engine message stays empty.
    CheckResult(imp_->prepare(), SQLITE_DONE, nullptr, "sqlite::Query::Prepare",
                "no statement to prepare");
}

const char* Query::Sql() const
{
    return imp_->sql_.Get() ? imp_->sql_.Get() : "";
}

void Query::BindText(int index, const char* value)
{
    Bind(index, value, SQLITE_TRANSIENT);
}

void Query::BindTextInPlace(int index, const char* value)
{
    Bind(index, value, SQLITE_STATIC);
}

void Query::BindInt64(int index, std::int64_t value)
{
    constexpr const char* kWhere = "sqlite::Query::BindInt64";
    imp_->RequireStatement(kWhere);
    const int bound = sqlite3_bind_int64(imp_->stmt_, index, value);
    CheckResult(bound == SQLITE_OK, bound, imp_->StatementConnection(), kWhere, "failed");
}

void Query::Bind(int index, const char* value, void (*lifetime)(void*))
{
    constexpr const char* kWhere = "sqlite::Query::BindText";
    imp_->RequireStatement(kWhere);
    const int bound = value ? sqlite3_bind_text(imp_->stmt_, index, value, -1, lifetime)
                            : sqlite3_bind_null(imp_->stmt_, index);
    CheckResult(bound == SQLITE_OK, bound, imp_->StatementConnection(), kWhere, "failed");
}

void Query::Reset()
{
    constexpr const char* kWhere = "sqlite::Query::Reset";
    imp_->RequireStatement(kWhere);
    const int reset = sqlite3_reset(imp_->stmt_);
    const int cleared = sqlite3_clear_bindings(imp_->stmt_);
    CheckResult(reset == SQLITE_OK, reset, imp_->StatementConnection(), kWhere, "failed");
    CheckResult(cleared == SQLITE_OK, cleared, imp_->StatementConnection(), kWhere, "failed");
}

bool Query::Step()
{
    constexpr const char* kWhere = "sqlite::Query::Step";
    imp_->RequireStatement(kWhere);
    const int stepped = sqlite3_step(imp_->stmt_);
    CheckResult(stepped == SQLITE_ROW || stepped == SQLITE_DONE, stepped,
                imp_->StatementConnection(), kWhere, "failed");
    return stepped == SQLITE_ROW;
}

int Query::Changes()
{
    CheckResult(imp_->DatabaseConnection() != nullptr, -1, nullptr, "sqlite::Query::Changes",
                "No database");
    return sqlite3_changes(imp_->DatabaseConnection());
}

const char* Query::StringColumn(int index)
{
    imp_->RequireStatement("sqlite::Query::StringColumn");
    return reinterpret_cast<const char*>(sqlite3_column_text(imp_->stmt_, index));
}

std::int64_t Query::Int64Column(int index)
{
    imp_->RequireStatement("sqlite::Query::Int64Column");
    return sqlite3_column_int64(imp_->stmt_, index);
}

int Query::find_column(const char* name)
{
    imp_->RequireStatement("sqlite::Query::find_column");
    const int count = sqlite3_column_count(imp_->stmt_);
    for (int i = 0; i < count; ++i) {
        if (StrCompareNoCase(sqlite3_column_name(imp_->stmt_, i), name) == 0) {
            return i;
        }
    }
    return -1;
}

int Query::FindColumn(const char* name)
{
    constexpr const char* kWhere = "sqlite::Query::FindColumn";
    imp_->RequireStatement(kWhere);
    const int index = find_column(name);
    if (index < 0) {
        imp_->message_.Format("Request for non-existent column \"%s\"", name);
        CheckResult(false, -1, nullptr, kWhere, imp_->message_.Get());
    }
    return index;
}

void Query::Finalize()
{
    imp_->RequireStatement("sqlite::Query::Finalize");
    imp_->finalize();
}

XString Query::ExpandedSql()
{
    if (!imp_->stmt_) {
        return XString();
    }
    // Null when the engine runs out of memory; the caller only logs the text.
    const EngineText expanded(sqlite3_expanded_sql(imp_->stmt_));
    return XString(expanded.get());
}

}  // namespace sqlite
