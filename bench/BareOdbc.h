#pragma once
// What the benchmarks' bare ODBC loops share: the error check and a
// connection to a data source. Plain ODBC on purpose, beside our own layer.
#include <sql.h>
#include <sqlext.h>

#include <stdexcept>
#include <string>

namespace bench {

// Throws with the driver's first message when rc is a failure.
inline void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const std::string& what)
{
    if (SQL_SUCCEEDED(rc)) {
        return;
    }
    SQLCHAR state[6] = {};
    SQLCHAR message[512] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length);
    throw std::runtime_error(what + ": " + reinterpret_cast<char*>(message));
}

// An environment and a connection to a data source, freed together.
class BareConnection {
public:
    BareConnection(const std::string& dsn, const std::string& user, const std::string& password)
    {
        try {
            Check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_), SQL_HANDLE_ENV, env_, "SQLAllocHandle");
            Check(SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
                  SQL_HANDLE_ENV, env_, "SQLSetEnvAttr");
            Check(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_), SQL_HANDLE_ENV, env_, "SQLAllocHandle");
            Check(SQLConnect(dbc_, Text(dsn), SQL_NTS, Text(user), SQL_NTS, Text(password), SQL_NTS),
                  SQL_HANDLE_DBC, dbc_, "connect to " + dsn);
            connected_ = true;
        } catch (...) {
            Free();
            throw;
        }
    }
    ~BareConnection() { Free(); }
    BareConnection(const BareConnection&) = delete;
    BareConnection& operator=(const BareConnection&) = delete;

    SQLHDBC Handle() const { return dbc_; }

    static SQLCHAR* Text(const std::string& text)
    {
        return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
    }

private:
    void Free()
    {
        if (connected_) {
            SQLDisconnect(dbc_);
        }
        if (dbc_ != SQL_NULL_HDBC) {
            SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        }
        if (env_ != SQL_NULL_HENV) {
            SQLFreeHandle(SQL_HANDLE_ENV, env_);
        }
    }

    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool connected_ = false;
};

}  // namespace bench
