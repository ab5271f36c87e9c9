/*
 * Takes an ODBC connection through its whole life: environment, connect, statements, disconnect.
 * Connection converts text between Windows-1252 and UTF-8, checks that the state allows the call
 * and keeps the error records, while ConnectionImpl owns the environment and connection handles
 * and does the connecting and disconnecting. Open parses the string, converts its parts and passes
 * them to Connect, which uses SQLConnect when there is a data source name and SQLDriverConnect
 * when there is none. Statements registered with ConnectionImpl are abandoned by Disconnect before
 * the driver frees them.
 */
#include "platform/ado/Connection.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/CodePage.h"
#include "platform/ado/ConnectionImpl.h"

namespace ado {

ConnectionImpl::ConnectionImpl() : env_(SQL_HANDLE_ENV, SQL_NULL_HANDLE, kHrConnectFailed)
{
    // The version must be declared before a connection handle is allocated from this environment;
    // the driver manager refuses the allocation otherwise.
    const SQLRETURN rc = SQLSetEnvAttr(env_.get(), SQL_ATTR_ODBC_VERSION,
                                       reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(rc)) {
        throw OdbcFailure(kHrConnectFailed, SQL_HANDLE_ENV, env_.get());
    }
}

namespace {

// ODBC takes non-const text, hence the cast. The pointer is borrowed, so the string must outlive
// the call. An unset value becomes a null pointer, which differs from a pointer to an empty text.
SQLCHAR* Text(const std::optional<std::string>& value)
{
    return value ? reinterpret_cast<SQLCHAR*>(const_cast<char*>(value->c_str())) : nullptr;
}

SQLCHAR* Text(const std::string& value)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(value.c_str()));
}

// `name` must be given in upper case, since only the key is folded. Folding covers a to z alone
// and does not depend on the locale. Blanks count: "Database" matches "DATABASE", but "Isolation
// Level" has 15 characters against 14 and does not match "ISOLATIONLEVEL".
bool KeyIs(const std::string& key, const char* name)
{
    if (key.size() != std::strlen(name)) {
        return false;
    }
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != name[i]) {
            return false;
        }
    }
    return true;
}

// Informix's ISOLATIONLEVEL numbers as ODBC isolation levels; 0 otherwise.
SQLULEN IsolationLevel(const std::string& value)
{
    if (value == "1") {
        return SQL_TXN_READ_UNCOMMITTED;
    }
    if (value == "2") {
        return SQL_TXN_READ_COMMITTED;
    }
    if (value == "3") {
        return SQL_TXN_REPEATABLE_READ;
    }
    return value == "4" ? SQL_TXN_SERIALIZABLE : 0;
}

// The keys the data layer writes beside a data source name, applied to a
// connected handle. Any other key is dropped: without a user,
// "Trusted_Connection" is what the data source itself is set up for.
void ApplyKeys(SQLHDBC dbc, const ConnectionSettings& settings)
{
    for (const auto& [key, value] : settings.keys) {
        // An empty value leaves the catalog the data source chose. A refused catalog is an error,
        // because statements would otherwise run against another database.
        if (KeyIs(key, "DATABASE") && !value.empty()) {
            const SQLRETURN rc = SQLSetConnectAttr(dbc, SQL_ATTR_CURRENT_CATALOG, Text(value), SQL_NTS);
            if (!SQL_SUCCEEDED(rc)) {
                throw OdbcFailure(kHrConnectFailed, SQL_HANDLE_DBC, dbc);
            }
        } else if (KeyIs(key, "ISOLATIONLEVEL") && IsolationLevel(value) != 0) {
            // A hint, like the access mode.
            SQLSetConnectAttr(dbc, SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(IsolationLevel(value)), 0);
        }
    }
}

}  // namespace

void ConnectionImpl::Connect(const ConnectionSettings& utf8, long loginTimeout, bool readOnly)
{
    // Checked before any handle is made, so a refused value touches no driver.
    std::string driverText = utf8.dsn ? std::string() : DriverConnectString(utf8);
    OdbcHandle dbc(SQL_HANDLE_DBC, env_.get(), kHrConnectFailed);
    // Both are hints: a driver that cannot honour them still connects.
    SQLSetConnectAttr(dbc.get(), SQL_ATTR_LOGIN_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(loginTimeout < 0 ? 0 : loginTimeout)),
                      0);
    if (readOnly) {
        SQLSetConnectAttr(dbc.get(), SQL_ATTR_ACCESS_MODE,
                          reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_MODE_READ_ONLY)), 0);
    }
    // The name, user and password go as arguments: no text from outside
    // ever reaches a driver as connection-string syntax.
    const SQLRETURN rc =
        utf8.dsn ? SQLConnect(dbc.get(), Text(utf8.dsn), SQL_NTS, Text(utf8.user), SQL_NTS, Text(utf8.password),
                              SQL_NTS)
                 : SQLDriverConnect(dbc.get(), nullptr, Text(driverText), SQL_NTS, nullptr, 0, nullptr,
                                    SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        throw OdbcFailure(kHrConnectFailed, SQL_HANDLE_DBC, dbc.get());
    }
    if (utf8.dsn) {
        // ODBC does not free a handle that is still connected, so a failure here has to disconnect
        // before `dbc` goes out of scope. The exception already carries its records, which the
        // disconnect therefore cannot lose.
        try {
            ApplyKeys(dbc.get(), utf8);
        } catch (const ComError&) {
            SQLDisconnect(dbc.get());
            throw;
        }
    }
    // Zero means that no extension is promised. It is set again after a failed call in case the
    // driver wrote to the variable.
    getDataExtensions_ = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc.get(), SQL_GETDATA_EXTENSIONS, &getDataExtensions_,
                                  sizeof(getDataExtensions_), nullptr))) {
        getDataExtensions_ = 0;
    }
    // Room for 127 bytes and the terminator. A driver that gives no name leaves an empty text and
    // does not fail the connect.
    SQLCHAR name[128] = {};
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc.get(), SQL_DBMS_NAME, name, sizeof(name), nullptr))) {
        name[0] = '\0';
    }
    dbmsName_ = reinterpret_cast<const char*>(name);
    // Hand the handle over only once connected, so a failure frees it here.
    dbc_ = std::move(dbc);
    connected_ = true;
}

// Does nothing when the statement is not in the list, as after Disconnect has emptied it.
void ConnectionImpl::Unregister(OpenStatement* statement)
{
    openStatements_.erase(std::remove(openStatements_.begin(), openStatements_.end(), statement),
                          openStatements_.end());
}

void ConnectionImpl::Disconnect()
{
    // The list is emptied before the loop starts, so an Abandon that led back to Unregister would
    // not change the sequence being walked. This comes before SQLDisconnect, which frees the
    // statement handles itself.
    for (OpenStatement* statement : std::exchange(openStatements_, {})) {
        statement->Abandon();
    }
    if (connected_) {
        SQLDisconnect(dbc_.get());
        connected_ = false;
    }
    // Also fine when nothing was connected: Reset skips a null handle, so the destructor can call
    // Disconnect after an explicit Close.
    dbc_.Reset();
}

Connection::Connection() : impl_(std::make_unique<ConnectionImpl>()) {}

Connection::~Connection() = default;

void Connection::Open(const std::string& connectionString)
{
    // Checked before the errors are cleared, so calling Open on an open connection leaves the
    // earlier records in place.
    if (impl_->IsConnected()) {
        throw ComError::Layer(kHrObjectOpen, "ADODB.Connection");
    }
    errors_.Clear();
    ConnectionSettings settings = ParseConnectionString(connectionString);
    // Changes the optional in place; an unset one stays unset, which Connect needs to tell a
    // missing name from an empty one.
    const auto toUtf8 = [](std::optional<std::string>& text) {
        if (text) {
            text = platform::Utf8FromCp1252(*text);
        }
    };
    toUtf8(settings.dsn);
    toUtf8(settings.user);
    toUtf8(settings.password);
    for (auto& [key, value] : settings.keys) {
        key = platform::Utf8FromCp1252(key);
        value = platform::Utf8FromCp1252(value);
    }
    try {
        impl_->Connect(settings, connectionTimeout_, mode_ == adModeRead);
    } catch (const ComError& error) {
        // Keeps a copy for Errors() while the caller gets the exception itself. Failures of
        // ParseConnectionString happen before this block and leave the list empty.
        errors_ = error.Errors();
        throw;
    }
}

void Connection::Close()
{
    if (!impl_->IsConnected()) {
        throw ComError::Layer(kHrObjectClosed, "ADODB.Connection");
    }
    impl_->Disconnect();
}

std::string Connection::DbmsName() const
{
    // The name cached in ConnectionImpl survives a disconnect, so the state has to be tested here.
    return impl_->IsConnected() ? platform::Cp1252FromUtf8(impl_->DbmsName()) : std::string();
}

ObjectState Connection::State() const
{
    return impl_->IsConnected() ? adStateOpen : adStateClosed;
}

ConnectionImpl& Connection::Impl()
{
    if (!impl_->IsConnected()) {
        throw ComError::Layer(kHrConnectionClosed, "ADODB.Connection");
    }
    return *impl_;
}

long long Connection::Execute(const std::string& sql)
{
    // Throws when closed, before the previous records are cleared.
    ConnectionImpl& impl = Impl();
    errors_.Clear();
    // Freed on every way out, including the throws below.
    OdbcHandle stmt(SQL_HANDLE_STMT, impl.Dbc(), kHrExecuteFailed);
    // A negative time-out is sent as 0, which means no limit. The result is not checked, so a
    // driver without time-outs still runs the statement.
    SQLSetStmtAttr(stmt.get(), SQL_ATTR_QUERY_TIMEOUT,
                   reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(commandTimeout_ < 0 ? 0 : commandTimeout_)),
                   0);
    std::string text = platform::Utf8FromCp1252(sql);
    const SQLRETURN rc = SQLExecDirect(stmt.get(), reinterpret_cast<SQLCHAR*>(text.data()),
                                       static_cast<SQLINTEGER>(text.size()));
    // No data: a statement that touched no row.
    if (rc == SQL_NO_DATA) {
        return 0;
    }
    if (!SQL_SUCCEEDED(rc)) {
        // The records are read while `stmt` still exists; they are lost once the handle is freed.
        ComError error = OdbcFailure(kHrExecuteFailed, SQL_HANDLE_STMT, stmt.get());
        errors_ = error.Errors();
        throw error;
    }
    SQLLEN rows = 0;
    // Drivers report -1 when the count is not available; the caller then gets 0.
    if (!SQL_SUCCEEDED(SQLRowCount(stmt.get(), &rows)) || rows < 0) {
        rows = 0;
    }
    return rows;
}

}  // namespace ado
