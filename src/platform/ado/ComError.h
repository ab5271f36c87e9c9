#pragma once
// Failures of the ADO layer, in the shape of ADO's COM errors: ado::ComError
// (thrown) carries an HRESULT-like code chosen by the kind of failure, its
// short meaning, a source and a description, and the driver's diagnostic
// records as an Errors collection (the same records the Connection keeps).
// Texts are Windows-1252; a driver's own wording (Oracle's "ORA-03113" and
// the like) is kept unchanged.

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace ado {

// HRESULT-like codes, one per kind of failure.
constexpr std::int32_t kHrConnectFailed = static_cast<std::int32_t>(0x80004005);  // opening a connection
constexpr std::int32_t kHrExecuteFailed = static_cast<std::int32_t>(0x80040E14);  // running a statement
constexpr std::int32_t kHrFetchFailed = static_cast<std::int32_t>(0x80040E21);    // reading its rows
// ADO's own errors for misuse, with ADO's texts (see ComError::Layer).
constexpr std::int32_t kHrProviderNotFound = static_cast<std::int32_t>(0x800A0E7A);
constexpr std::int32_t kHrObjectClosed = static_cast<std::int32_t>(0x800A0E78);
constexpr std::int32_t kHrObjectOpen = static_cast<std::int32_t>(0x800A0E79);
constexpr std::int32_t kHrConnectionClosed = static_cast<std::int32_t>(0x800A0E7D);
constexpr std::int32_t kHrNoCurrentRecord = static_cast<std::int32_t>(0x800A0BCD);
constexpr std::int32_t kHrItemNotFound = static_cast<std::int32_t>(0x800A0CC1);
constexpr std::int32_t kHrDataOverflow = static_cast<std::int32_t>(0x80040E57);

// One diagnostic record of the driver or driver manager.
struct Error {
    std::int32_t Number = 0;   // the native error number (0 when the driver has none)
    std::string SqlState;      // five characters, e.g. "42S02"
    std::string Description;   // "[SQLSTATE] message"
    std::string Source;
};

// The diagnostic records of one failed operation, in the driver's order.
class Errors {
public:
    Errors() = default;
    explicit Errors(std::vector<Error> records) : records_(std::move(records)) {}

    long Count() const { return static_cast<long>(records_.size()); }
    // Zero-based; throws ComError kHrItemNotFound for a position outside.
    const Error& Item(long index) const;
    void Clear() { records_.clear(); }

    std::vector<Error>::const_iterator begin() const { return records_.begin(); }
    std::vector<Error>::const_iterator end() const { return records_.end(); }

private:
    std::vector<Error> records_;
};

class ComError : public std::exception {
public:
    // A failure reported by ODBC: the meaning is the first record's SQLSTATE
    // short text, source and description are the first record's.
    ComError(std::int32_t hresult, ado::Errors errors);
    // One of ADO's own errors (the kHr... misuse codes): its fixed text
    // serves as meaning and description; no diagnostic records.
    static ComError Layer(std::int32_t hresult, const std::string& source);

    std::int32_t Error() const { return hresult_; }   // the HRESULT-like code
    const std::string& ErrorMessage() const { return meaning_; }  // "Code Meaning"
    const std::string& Source() const { return source_; }
    const std::string& Description() const { return description_; }
    const ado::Errors& Errors() const { return errors_; }

    const char* what() const noexcept override { return description_.c_str(); }

private:
    ComError(std::int32_t hresult, std::string meaning, std::string source,
             std::string description);

    std::int32_t hresult_;
    std::string meaning_;
    std::string source_;
    std::string description_;
    ado::Errors errors_;
};

// The short text of an ODBC SQLSTATE ("08001" -> "Client unable to establish
// connection"); a state outside the table gets its class's text, and an
// unknown class "Unspecified error".
std::string SqlStateText(const std::string& sqlState);

}  // namespace ado
