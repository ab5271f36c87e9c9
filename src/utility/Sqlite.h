#pragma once
// The sqlite wrapper: a Database owns one engine connection, a Query owns one
// prepared statement over a Database it borrows (finalise or destroy every
// Query before its Database closes). Every engine result goes through
// CheckResult, which throws SqlError or the subclass that the low eight bits
// of the engine's result code select; nothing is logged or retried here.

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>

#include "utility/XException.h"
#include "utility/XString.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sqlite {

// Thrown by every operation of the wrapper. what() is
// "Sql Error: <engine message> (<caller's text>) (<where>)", a missing part
// printed as empty; Code() is the engine's result code as returned, extended
// codes included, or -1 for the wrapper's own precondition failures. The
// detail text is the engine's message: never null, empty when the engine had
// none (a precondition failure, or a failure met before a connection existed).
class SqlError : public XException {
public:
    SqlError(int code, const char* where, const char* engineMessage, const char* text);

    // The disk refused the engine's writes: full (SQLITE_FULL) or failing
    // (SQLITE_IOERR).
    bool IsStorageFault() const;
    const char* Where() const { return where_.c_str(); }
    const char* EngineMessage() const { return engineMessage_.c_str(); }
    const char* Text() const { return text_.c_str(); }

private:
    std::string where_;
    std::string engineMessage_;
    std::string text_;
};

class IOError : public SqlError { public: using SqlError::SqlError; };
class DataTypeMismatchError : public SqlError { public: using SqlError::SqlError; };
class PermError : public SqlError { public: using SqlError::SqlError; };
class AbortError : public SqlError { public: using SqlError::SqlError; };
class BusyError : public SqlError { public: using SqlError::SqlError; };

// Does nothing when success is true. Otherwise throws the class that
// resultCode & 255 selects (3 PermError, 4 AbortError, 5 BusyError,
// 10 IOError, 20 DataTypeMismatchError, anything else SqlError), with the
// engine's message read from db when there is one.
void CheckResult(bool success, int resultCode, sqlite3* db, const char* where, const char* text);

// A C string owned through the engine's allocator; an empty text is held as
// none. Out of memory yields none rather than an exception.
class SqliteString {
public:
    SqliteString() = default;
    ~SqliteString() { Free(); }
    SqliteString(const SqliteString&) = delete;
    SqliteString& operator=(const SqliteString&) = delete;

    // The text, or null when there is none.
    const char* Get() const { return text_; }
    // Replaces the text by a copy of text.
    void Assign(const char* text);
    // Replaces the text by the engine's printf output (%q, %Q and %w quote);
    // none when formatting fails.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list arguments) __attribute__((format(printf, 2, 0)));
    void Free();

private:
    char* text_ = nullptr;
};

// Key material for an enciphered database; length 0 means no key.
struct DatabaseKey {
    std::int32_t length = 0;
    unsigned char bytes[16] = {};

    void Clear();
};

class QueryImp;
struct FileLayer;

// True for a name the file layer of a connection with a temporary folder
// gives a temporary file there: "etilqs_" and 16 lower-case hex digits. A
// clean-up of that folder removes such names and nothing else.
bool IsTemporaryFileName(const std::string& name);

// One open database file. Closed until Open succeeds.
class Database {
public:
    Database();
    // Closes the connection, swallowing any failure (a connection with live
    // statements then stays open: the engine refuses to close it).
    virtual ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // What Open does when no file stands at the path.
    enum class Missing { kMake, kFail };

    // Opens the file at path, Windows-1252 text, made when missing unless
    // missing is kFail (then the open fails, SQLITE_CANTOPEN). A
    // path through a held folder (platform::HeldFolder::Path) is kept as
    // given, so the database and its rollback journal stay in that folder;
    // shownAs, when given, is the path Path() answers for messages. The
    // engine writes this connection's temporary files (temporary tables, the
    // sorts of an index it makes, statement journals) into temporaryFolder
    // (UTF-8; a held folder's path too), each removed as soon as it is
    // made, or, with null, into the system's temporary folder; no other
    // connection of the process, the SQLite ODBC driver's among them, is
    // affected. On an open database only the stored path and key change. A
    // failed open leaves the database closed. This build carries no page
    // cipher: a key whose length is not 0 is refused and the database left
    // closed.
    void Open(const DatabaseKey& key, const char* path, const char* shownAs = nullptr,
              const char* temporaryFolder = nullptr, Missing missing = Missing::kMake);
    // Throws when the engine refuses, for example while statements are
    // live; the connection then stays open.
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    // The rowid of the latest row the connection inserted (an update by
    // UPSERT inserts none).
    std::int64_t LastInsertRowid() const;
    // True when the open file may only be read: the engine opens a file it
    // may not write (another user's, an I/O error on the read-write open)
    // for reading without a word, and every write then fails.
    bool IsReadOnly() const;
    // True while a transaction is open (the engine may have rolled one back
    // by itself after a failure).
    bool InTransaction() const;
    // Writes the pages an open transaction changed to the file ahead of its
    // commit (their earlier contents safe in the rollback journal), so that
    // a full disk fails here rather than at the commit. Throws SqlError.
    void WriteChangedPages();
    // The file named by the last Open (its shownAs), Windows-1252 text.
    const char* Path() const { return path_.Get() != nullptr ? path_.Get() : ""; }

    // Runs every statement of sql, discarding rows; returns the engine's
    // change count. Throws "db not open" on a closed database.
    int Execute(const char* sql);
    // Formats with the engine's printf (%s inserts its text unchanged, %q
    // doubles apostrophes) and runs the result; a formatting failure runs
    // an empty statement. A template only so that a call with the SQL text
    // alone picks the plain form above, whatever '%' it holds.
    template <typename = void>
    int Execute(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    friend class QueryImp;

    sqlite3* db_ = nullptr;
    // The connection's own file layer, where it has a temporary folder; it
    // goes only once the connection is closed.
    std::unique_ptr<FileLayer> layer_;
    SqliteString path_;
    DatabaseKey key_;
    std::int32_t openFlags_ = 0;
};

// One prepared statement over a Database, which must outlive it. A failure
// of any operation throws SqlError; "No prepared statement" (code -1) when
// the operation needs a statement and none is prepared.
class Query {
public:
    explicit Query(Database& database);
    // Finalises a statement still held, swallowing any failure.
    virtual ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Prepares the first statement of sql, finalising any earlier one first;
    // a text with no statement (empty, blanks, comments) throws
    // "no statement to prepare". The text is kept and Sql() reads it back.
    void Prepare(const char* sql);
    // Formats with the engine's printf first; a template for the same
    // reason as Database::Execute.
    template <typename = void>
    void Prepare(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The text that Prepare kept, or "" when there is none.
    const char* Sql() const;

    // Binds a copy of value to the 1-based parameter index; null binds SQL
    // NULL. Only before the first step or after Reset.
    void BindText(int index, const char* value);
    // As BindText without the copy: the statement reads value itself, which
    // must stay unchanged until the statement is reset or rebound.
    void BindTextInPlace(int index, const char* value);
    // Binds an integer, such as a rowid.
    void BindInt64(int index, std::int64_t value);
    // Rewinds the statement so it can be stepped again and clears its
    // bindings. After a failed step the engine reports that failure again
    // here (the statement is rewound all the same).
    void Reset();

    // True when a row is ready, false when the statement has finished.
    bool Step();
    // The rows changed by the connection's latest INSERT, UPDATE or DELETE.
    int Changes();

    // The text of a column of the current row, owned by the statement and
    // valid until the next step; null for SQL NULL.
    const char* StringColumn(int index);
    // A column of the current row as an integer (0 for SQL NULL).
    std::int64_t Int64Column(int index);
    // The index of the result column with that name, ignoring ASCII case;
    // throws 'Request for non-existent column "<name>"' when none has it.
    int FindColumn(const char* name);
    void Finalize();

    // The statement with its bound values filled in; "" when nothing is
    // prepared or the engine cannot build it.
    XString ExpandedSql();

private:
    // Binds value, or NULL for null; lifetime is the engine's copy rule.
    void Bind(int index, const char* value, void (*lifetime)(void*));
    // The index of the column with that name, or -1.
    int find_column(const char* name);

    std::unique_ptr<QueryImp> imp_;
};

// A named savepoint over a Database it borrows: what runs in its scope is
// kept whole or not at all. Begun inside an open transaction it nests there,
// and Release only merges it into that transaction; begun outside one it is
// a transaction of its own, which Release commits. One neither released nor
// rolled back is rolled back when it goes. The engine may end a transaction
// by itself (a full or failing disk): the savepoint is gone with it, and
// Release throws rather than keep anything of its scope.
class Savepoint {
public:
    // Throws SqlError when the engine refuses.
    Savepoint(Database& database, const char* name);
    ~Savepoint() { RollBack(); }
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    bool IsOpen() const { return open_; }
    // Keeps the scope: merged into the enclosing transaction, or committed.
    // Throws SqlError, the scope then rolled back, when the engine refuses
    // or ended the transaction before.
    void Release();
    // Undoes the scope and ends the savepoint; never throws.
    void RollBack();

private:
    Database& database_;
    std::string name_;
    // The savepoint began the transaction: rolling it back ends it.
    bool own_;
    bool open_ = false;
};

template <typename>
int Database::Execute(const char* format, ...)
{
    SqliteString sql;
    va_list arguments;
    va_start(arguments, format);
    sql.FormatV(format, arguments);
    va_end(arguments);
    return Execute(sql.Get() ? sql.Get() : "");
}

template <typename>
void Query::Prepare(const char* format, ...)
{
    SqliteString sql;
    va_list arguments;
    va_start(arguments, format);
    sql.FormatV(format, arguments);
    va_end(arguments);
    Prepare(sql.Get());
}

}  // namespace sqlite
