/*
 * Owns ODBC handles and turns a failed ODBC call into a ComError. The constructor allocates or
 * throws, Reset frees, and OdbcFailure gathers the records through ReadDiagnostics while the
 * handle that holds them is still alive. Callers should build the error before making another call
 * on that handle, since ODBC discards the old records then.
 */
#include "platform/ado/OdbcHandle.h"

#include <cstring>
#include <vector>

#include "platform/CodePage.h"

namespace ado {

namespace {

constexpr const char* kOdbcSource = "unixODBC";

}  // namespace

// A high bit in any byte survives the OR: 0x41 | 0xE9 is 0xE9, so the answer is false. An empty
// text counts as ASCII.
bool IsAscii(const char* text, std::size_t length)
{
    unsigned char any = 0;
    for (std::size_t i = 0; i < length; ++i) {
        any |= static_cast<unsigned char>(text[i]);
    }
    return any < 0x80;
}

OdbcHandle::OdbcHandle(SQLSMALLINT type, SQLHANDLE parent, std::int32_t hresult) : type_(type)
{
    const SQLRETURN rc = SQLAllocHandle(type, parent, &handle_);
    if (!SQL_SUCCEEDED(rc)) {
        handle_ = SQL_NULL_HANDLE;
        // An environment has no parent whose records could be read, so the error list is empty.
        if (type == SQL_HANDLE_ENV) {
            throw ComError(hresult, Errors());
        }
        // The records of a refused allocation sit on the parent: the environment for a connection,
        // the connection for a statement.
        const SQLSMALLINT parentType = type == SQL_HANDLE_DBC ? SQL_HANDLE_ENV : SQL_HANDLE_DBC;
        throw OdbcFailure(hresult, parentType, parent);
    }
}

// Can be called repeatedly, because the handle is set to null after it is freed.
void OdbcHandle::Reset()
{
    if (handle_ != SQL_NULL_HANDLE) {
        SQLFreeHandle(type_, handle_);
        handle_ = SQL_NULL_HANDLE;
    }
}

Errors ReadDiagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    std::vector<Error> records;
    if (handle == SQL_NULL_HANDLE) {
        return Errors(std::move(records));
    }
    std::vector<SQLCHAR> message(1024);
    // ODBC numbers the records from 1; the first call that does not succeed ends the list.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLGetDiagRec(type, handle, record, state, &native, message.data(),
                                     static_cast<SQLSMALLINT>(message.size()), &length);
        // `length` leaves out the terminator, so 1024 bytes hold a message of 1023. One of 1024 is
        // cut, and the same record is read again into 1025 bytes.
        if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
            message.resize(static_cast<std::size_t>(length) + 1);
            rc = SQLGetDiagRec(type, handle, record, state, &native, message.data(),
                               static_cast<SQLSMALLINT>(message.size()), &length);
        }
        if (!SQL_SUCCEEDED(rc)) {
            break;
        }
        const auto* text = reinterpret_cast<const char*>(message.data());
        Error error;
        error.Number = native;
        error.SqlState.assign(reinterpret_cast<const char*>(state), strnlen(reinterpret_cast<const char*>(state), 5));
        error.Description = "[" + error.SqlState + "] ";
        AppendCp1252FromUtf8(error.Description, text, strnlen(text, message.size()));
        error.Source = kOdbcSource;
        records.push_back(std::move(error));
    }
    return Errors(std::move(records));
}

ComError OdbcFailure(std::int32_t hresult, SQLSMALLINT type, SQLHANDLE handle)
{
    return ComError(hresult, ReadDiagnostics(type, handle));
}

void AppendCp1252FromUtf8(std::string& out, const char* utf8, std::size_t length)
{
    if (IsAscii(utf8, length)) {
        out.append(utf8, length);
    } else {
        out += platform::Cp1252FromUtf8(std::string_view(utf8, length));
    }
}

}  // namespace ado
