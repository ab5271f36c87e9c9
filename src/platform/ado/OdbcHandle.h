#pragma once
// Private to ado/: one owner per ODBC handle and the one place that turns
// ODBC diagnostics into the layer's errors. Children go first: a statement
// before its connection, a connection before the environment.

#include <sql.h>
#include <sqlext.h>

#include <string>

#include "platform/ado/ComError.h"

namespace ado {

class OdbcHandle {
public:
    OdbcHandle() = default;
    // Allocates a handle of `type` under `parent`; throws ComError `hresult`
    // with the parent's diagnostics when ODBC refuses.
    OdbcHandle(SQLSMALLINT type, SQLHANDLE parent, std::int32_t hresult);
    ~OdbcHandle() { Reset(); }
    OdbcHandle(const OdbcHandle&) = delete;
    OdbcHandle& operator=(const OdbcHandle&) = delete;
    // Moving hands the handle over; the source is left empty.
    OdbcHandle(OdbcHandle&& other) noexcept : type_(other.type_), handle_(other.handle_)
    {
        other.handle_ = SQL_NULL_HANDLE;
    }
    OdbcHandle& operator=(OdbcHandle&& other) noexcept
    {
        if (this != &other) {
            Reset();
            type_ = other.type_;
            handle_ = other.handle_;
            other.handle_ = SQL_NULL_HANDLE;
        }
        return *this;
    }

    SQLHANDLE get() const { return handle_; }
    SQLSMALLINT type() const { return type_; }
    void Reset();

private:
    SQLSMALLINT type_ = 0;
    SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

// The diagnostic records of a handle, texts converted to Windows-1252.
Errors ReadDiagnostics(SQLSMALLINT type, SQLHANDLE handle);

// The ComError for a failed call on `handle`, with its diagnostics.
ComError OdbcFailure(std::int32_t hresult, SQLSMALLINT type, SQLHANDLE handle);

// True when every byte is below 0x80 (the same in UTF-8 and Windows-1252).
bool IsAscii(const char* text, std::size_t length);

// Windows-1252 appended to `out` from UTF-8 driver text: ASCII is copied as
// it is, anything else goes through the code page converter.
void AppendCp1252FromUtf8(std::string& out, const char* utf8, std::size_t length);

}  // namespace ado
