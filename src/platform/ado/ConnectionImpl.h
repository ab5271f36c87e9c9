#pragma once
// Private to ado/: the ODBC side of a Connection. The environment lives as
// long as the Connection; the connection handle only while open. Member order
// frees the connection handle before the environment.

#include "platform/ado/Connection.h"
#include "platform/ado/OdbcHandle.h"

namespace ado {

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

private:
    OdbcHandle env_;
    OdbcHandle dbc_;
    bool connected_ = false;
    SQLUINTEGER getDataExtensions_ = 0;
};

}  // namespace ado
