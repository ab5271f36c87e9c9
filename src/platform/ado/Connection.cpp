#include "platform/ado/Connection.h"

#include "platform/CodePage.h"
#include "platform/ado/ConnectionImpl.h"

namespace ado {

ConnectionImpl::ConnectionImpl() : env_(SQL_HANDLE_ENV, SQL_NULL_HANDLE, kHrConnectFailed)
{
    const SQLRETURN rc = SQLSetEnvAttr(env_.get(), SQL_ATTR_ODBC_VERSION,
                                       reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(rc)) {
        throw OdbcFailure(kHrConnectFailed, SQL_HANDLE_ENV, env_.get());
    }
}

void ConnectionImpl::Connect(const std::string& odbcUtf8, long loginTimeout, bool readOnly)
{
    OdbcHandle dbc(SQL_HANDLE_DBC, env_.get(), kHrConnectFailed);
    // Both are hints: a driver that cannot honour them still connects.
    SQLSetConnectAttr(dbc.get(), SQL_ATTR_LOGIN_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(loginTimeout < 0 ? 0 : loginTimeout)),
                      0);
    if (readOnly) {
        SQLSetConnectAttr(dbc.get(), SQL_ATTR_ACCESS_MODE,
                          reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_MODE_READ_ONLY)), 0);
    }
    std::string text = odbcUtf8;
    const SQLRETURN rc = SQLDriverConnect(dbc.get(), nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                          static_cast<SQLSMALLINT>(text.size()), nullptr, 0, nullptr,
                                          SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        throw OdbcFailure(kHrConnectFailed, SQL_HANDLE_DBC, dbc.get());
    }
    getDataExtensions_ = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc.get(), SQL_GETDATA_EXTENSIONS, &getDataExtensions_,
                                  sizeof(getDataExtensions_), nullptr))) {
        getDataExtensions_ = 0;
    }
    // Hand the handle over only once connected, so a failure frees it here.
    dbc_ = std::move(dbc);
    connected_ = true;
}

void ConnectionImpl::Disconnect()
{
    if (connected_) {
        SQLDisconnect(dbc_.get());
        connected_ = false;
    }
    dbc_.Reset();
}

Connection::Connection() : impl_(std::make_unique<ConnectionImpl>()) {}

Connection::~Connection() = default;

void Connection::Open(const std::string& connectionString)
{
    if (impl_->IsConnected()) {
        throw ComError::Layer(kHrObjectOpen, "ADODB.Connection");
    }
    errors_.Clear();
    const std::string odbc = TranslateConnectionString(connectionString);
    try {
        impl_->Connect(platform::Utf8FromCp1252(odbc), connectionTimeout_, mode_ == adModeRead);
    } catch (const ComError& error) {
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
    ConnectionImpl& impl = Impl();
    errors_.Clear();
    OdbcHandle stmt(SQL_HANDLE_STMT, impl.Dbc(), kHrExecuteFailed);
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
        ComError error = OdbcFailure(kHrExecuteFailed, SQL_HANDLE_STMT, stmt.get());
        errors_ = error.Errors();
        throw error;
    }
    SQLLEN rows = 0;
    if (!SQL_SUCCEEDED(SQLRowCount(stmt.get(), &rows)) || rows < 0) {
        rows = 0;
    }
    return rows;
}

}  // namespace ado
