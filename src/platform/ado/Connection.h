#pragma once
// ado::Connection stands in for ADO's Connection over unixODBC: it owns one
// ODBC environment and, while open, one ODBC connection. Texts in and out are
// Windows-1252 (UTF-8 towards ODBC). Every failure throws ado::ComError; the
// diagnostic records of the last failed operation on this connection (its
// own, or a Recordset's opened on it) stay in Errors() until the next
// operation that talks to the driver.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ado/AdoTypes.h"
#include "platform/ado/ComError.h"

namespace ado {

class Recordset;
class ConnectionImpl;

class Connection {
public:
    // Allocates the ODBC environment; throws ComError kHrConnectFailed when
    // the driver manager refuses.
    Connection();
    // Closes the connection when it is open; never throws.
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Seconds; 0 waits without limit. The connection time-out applies to the
    // next Open (the login time-out), the command time-out to every later
    // statement (the query time-out).
    void SetConnectionTimeout(long seconds) { connectionTimeout_ = seconds; }
    long ConnectionTimeout() const { return connectionTimeout_; }
    void SetCommandTimeout(long seconds) { commandTimeout_ = seconds; }
    long CommandTimeout() const { return commandTimeout_; }
    // Applies to the next Open. adModeRead asks for a read-only connection.
    void SetMode(ConnectMode mode) { mode_ = mode; }
    ConnectMode Mode() const { return mode_; }

    // Opens with an ADO connection string (see ParseConnectionString). With
    // a data source name, the name, user and password reach SQLConnect as
    // they are, never inside text a driver parses; of the other keys only
    // "Database" (the current catalog, which must be accepted) and
    // "ISOLATIONLEVEL" (a hint) are applied, as connection attributes.
    // Without one, the keys go to SQLDriverConnect (see
    // DriverConnectString). Throws ComError: kHrObjectOpen when already open,
    // kHrProviderNotFound for an OLE DB provider, kHrConnectFailed with the
    // driver's records when the driver refuses. The connection stays closed
    // after a failure.
    void Open(const std::string& connectionString);
    // Throws ComError kHrObjectClosed when the connection is not open.
    void Close();
    ObjectState State() const;
    // ADO's "DBMS Name" property: the database product the driver names
    // ("SQLite", "PostgreSQL"); empty when closed or when the driver has none.
    std::string DbmsName() const;

    // Runs a statement that returns no rows and answers the number of rows it
    // changed (0 when the driver reports no data). Throws ComError:
    // kHrConnectionClosed when closed, kHrExecuteFailed with the records.
    long long Execute(const std::string& sql);

    const ado::Errors& Errors() const { return errors_; }

private:
    friend class Recordset;
    ConnectionImpl& Impl();  // throws kHrConnectionClosed when not open
    void SetErrors(ado::Errors errors) { errors_ = std::move(errors); }

    std::unique_ptr<ConnectionImpl> impl_;
    long connectionTimeout_ = 15;
    long commandTimeout_ = 30;
    ConnectMode mode_ = adModeUnknown;
    ado::Errors errors_;
};

// An ADO connection string taken apart (Windows-1252). "Data Source"/"DSN"
// gives dsn, "User ID"/"User Id"/"Uid" user and "Password"/"Pwd" password;
// other keys stay in `keys` in their order; ADO-only keys ("Persist Security
// Info", "Extended Properties", "Provider=MSDASQL", ...) are dropped. Keys
// match case-insensitively and the first of a key counts. A value may be
// quoted with " or ' (a doubled quote stands for one) or with ODBC braces.
struct ConnectionSettings {
    std::optional<std::string> dsn;
    std::optional<std::string> user;
    std::optional<std::string> password;
    std::vector<std::pair<std::string, std::string>> keys;
};

// Throws ComError kHrProviderNotFound when the string names an OLE DB
// provider.
ConnectionSettings ParseConnectionString(const std::string& adoConnectionString);

// The ODBC connection string of a connection without a data source name:
// "KEY=value;" for each of settings.keys. Throws ComError kHrConnectFailed
// when a key or value holds ';', '{' or '}' (or a value blanks at its ends):
// some drivers split at every ';' whatever ODBC's braces say.
std::string DriverConnectString(const ConnectionSettings& settings);

}  // namespace ado
