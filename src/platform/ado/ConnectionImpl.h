#pragma once
// Private to ado/: the ODBC side of a Connection. The environment lives as
// long as the Connection; the connection handle only while open. Member order
// frees the connection handle before the environment.

#include <string>
#include <vector>

#include "platform/ado/Connection.h"
#include "platform/ado/OdbcHandle.h"

namespace ado {

// A statement that stays open between calls (a streamed result). ODBC frees
// a connection's statements when it disconnects, so Disconnect first tells
// every registered one to free its handle and forget the connection.
class OpenStatement {
public:
    virtual void Abandon() noexcept = 0;

protected:
    ~OpenStatement() = default;
};

class ConnectionImpl {
public:
    ConnectionImpl();  // throws ComError kHrConnectFailed
    ~ConnectionImpl() { Disconnect(); }
    ConnectionImpl(const ConnectionImpl&) = delete;
    ConnectionImpl& operator=(const ConnectionImpl&) = delete;

    // Connects as Connection::Open describes, the settings in UTF-8; throws
    // ComError kHrConnectFailed with the driver's records.
    void Connect(const ConnectionSettings& utf8, long loginTimeout, bool readOnly);
    void Disconnect();
    bool IsConnected() const { return connected_; }

    SQLHDBC Dbc() const { return dbc_.get(); }
    // SQL_GETDATA_EXTENSIONS of the driver.
    SQLUINTEGER GetDataExtensions() const { return getDataExtensions_; }
    // SQL_DBMS_NAME of the connected database; empty when the driver has none.
    const std::string& DbmsName() const { return dbmsName_; }

    void Register(OpenStatement* statement) { openStatements_.push_back(statement); }
    void Unregister(OpenStatement* statement);

private:
    OdbcHandle env_;
    OdbcHandle dbc_;
    bool connected_ = false;
    SQLUINTEGER getDataExtensions_ = 0;
    std::string dbmsName_;
    std::vector<OpenStatement*> openStatements_;
};

}  // namespace ado
