#pragma once
// ado::Connection stands in for ADO's Connection over unixODBC: it owns one
// ODBC environment and, while open, one ODBC connection. Texts in and out are
// Windows-1252 (UTF-8 towards ODBC). Every failure throws ado::ComError; the
// diagnostic records of the last failed operation on this connection (its
// own, or a Recordset's opened on it) stay in Errors() until the next
// operation that talks to the driver.

#include <memory>
#include <string>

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

    // Opens with an ADO connection string (see TranslateConnectionString).
    // Throws ComError: kHrObjectOpen when already open, kHrProviderNotFound
    // for an OLE DB provider, kHrConnectFailed with the driver's records when
    // the driver refuses. The connection stays closed after a failure.
    void Open(const std::string& connectionString);
    // Throws ComError kHrObjectClosed when the connection is not open.
    void Close();
    ObjectState State() const;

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

// The ODBC connection string for an ADO one (Windows-1252 in and out).
// "Data Source" becomes DSN, "User ID"/"User Id"/"Uid" UID, "Password"/"Pwd"
// PWD; other ODBC keys pass unchanged; ADO-only keys ("Persist Security Info",
// "Extended Properties", "Provider=MSDASQL", ...) are dropped. Keys match
// case-insensitively. A value may be quoted with " or ' (a doubled quote
// stands for one); a value holding ';', '{' or '}' goes out in braces with
// '}' doubled, so no value can add or change a key. Throws ComError
// kHrProviderNotFound when the string names an OLE DB provider.
std::string TranslateConnectionString(const std::string& adoConnectionString);

}  // namespace ado
