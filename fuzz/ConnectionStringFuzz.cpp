// Connection strings: the ADO parser and the ODBC string of the ado layer,
// the ADO strings the data layer builds from values given at run time, and
// the masking of passwords before a string reaches a log line or a message.
// The input's lines are a connection string, then a data source, a user
// and a password for every database type.
// Checks: masking only takes characters away and writes '*', and after
// masking a password reads back as the mask itself, whatever its length was;
// the ODBC string holds exactly the keys it was given; a built string reads
// back with the given user and password, with no key or provider a value
// could have added, and masks to the mask.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "dataaccess/ODBCDataAccess.h"
#include "platform/ado/ComError.h"
#include "platform/ado/Connection.h"
#include "utility/XException.h"
#include "utility/XString.h"

namespace {

constexpr int kLastType = 21;
constexpr int kRawFolderType = 2;     // the data source is a folder, passed as it is
constexpr int kUndefinedType = 17;    // no connection string: throws

std::optional<ado::ConnectionSettings> Parse(const std::string& text)
{
    try {
        return ado::ParseConnectionString(text);
    } catch (const ado::ComError& error) {
        fuzz::Require(error.Error() == ado::kHrProviderNotFound, "the parser failed other than for a provider");
        return std::nullopt;
    }
}

std::string Folded(const std::string& key)
{
    std::string folded;
    for (const char c : key) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            folded += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    return folded;
}

// The masked text against the original: what is not '*' stands in the
// original in the same order, so masking took characters away and wrote
// asterisks, nothing else.
void RequireMaskedShape(const std::string& original, const XString& masked)
{
    std::size_t at = 0;
    for (const char* p = masked.CStr(); *p != '\0'; ++p) {
        if (*p == '*') {
            continue;
        }
        at = original.find(*p, at);
        fuzz::Require(at != std::string::npos, "masking wrote other than '*'");
        ++at;
    }
}

// After MaskPasswords the password, where the parser finds one, is the mask.
void RequirePasswordMasked(const std::string& text, const std::optional<ado::ConnectionSettings>& before)
{
    XString masked(text.c_str());
    MaskPasswords(masked);
    RequireMaskedShape(text, masked);
    if (!before || !before->password) {
        return;
    }
    const std::optional<ado::ConnectionSettings> after = Parse(masked.CStr());
    fuzz::Require(after.has_value() && after->password.has_value(), "masking lost the password's pair");
    fuzz::Require(*after->password == kPasswordMask, "a password reads back as other than the mask");
}

void CheckGivenString(const std::string& text)
{
    const std::optional<ado::ConnectionSettings> settings = Parse(text);
    RequirePasswordMasked(text, settings);
    for (const char* key : {"PWD=", "Password="}) {
        XString masked(text.c_str());
        MaskPassword(key, masked);
        RequireMaskedShape(text, masked);
    }
    if (!settings) {
        return;
    }
    std::string odbc;
    try {
        odbc = ado::DriverConnectString(*settings);
    } catch (const ado::ComError& error) {
        fuzz::Require(error.Error() == ado::kHrConnectFailed, "the ODBC string was refused with a wrong code");
        return;
    }
    // Each key=value; piece is one given pair, in order.
    std::size_t at = 0;
    for (const auto& [key, value] : settings->keys) {
        const std::string piece = key + "=" + value + ";";
        fuzz::Require(odbc.compare(at, piece.size(), piece) == 0, "the ODBC string does not hold the given pair");
        fuzz::Require(piece.find(';') == piece.size() - 1 && key.find('=') == std::string::npos,
                      "a pair of the ODBC string can be read as more keys");
        at += piece.size();
    }
    fuzz::Require(at == odbc.size(), "the ODBC string holds more than the given pairs");
}

const char* OrNull(const std::vector<std::string>& parts, std::size_t i)
{
    return i < parts.size() ? parts[i].c_str() : nullptr;
}

std::string ExpectedDataSource(int type, const std::string& dataSource)
{
    if (type == 1) {
        return "BASEDSN";
    }
    return type == 5 ? dataSource.substr(0, dataSource.find(';')) : dataSource;
}

void CheckBuiltString(ODBCDataAccess& db, int type, const std::vector<std::string>& parts)
{
    const std::string dataSource = parts.size() > 1 ? parts[1] : std::string();
    const char* user = OrNull(parts, 2);
    const char* password = OrNull(parts, 3);
    db.databaseType = type;
    std::string built;
    try {
        built = db.BuildConnectionString(dataSource.c_str(), user, password).CStr();
    } catch (const XException&) {
        fuzz::Require(type == kUndefinedType, "a defined database type refused to build its string");
        return;
    }
    fuzz::Require(type != kUndefinedType, "an undefined database type built a string");
    if (type == kRawFolderType) {
        return;
    }
    // An OLE DB provider is named first, as a constant; the ado layer would
    // refuse it, so the pairs after it are read alone.
    const std::string pairs = built.rfind("Provider=", 0) == 0 ? built.substr(built.find(';') + 1) : built;
    std::optional<ado::ConnectionSettings> settings;
    try {
        settings = ado::ParseConnectionString(pairs);
    } catch (const ado::ComError&) {
        fuzz::Fail("a value given at run time added a provider");
    }
    for (const auto& pair : settings->keys) {
        const std::string key = Folded(pair.first);
        fuzz::Require(key == "database" || key == "trusted_connection" || key == "isolationlevel",
                      "a value given at run time added a key");
    }
    fuzz::Require(!settings->user || *settings->user == (user ? user : ""), "the user reads back as another");
    fuzz::Require(!settings->password || *settings->password == (password ? password : ""),
                  "the password reads back as another");
    fuzz::Require(!settings->dsn || *settings->dsn == ExpectedDataSource(type, dataSource),
                  "the data source reads back as another");
    RequirePasswordMasked(pairs, settings);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ODBCDataAccess db(0);
    db.dsn = "BASEDSN";
    std::vector<std::string> parts = fuzz::Split(data, size, '\n');
    // The texts reach the layers as C strings.
    for (std::string& part : parts) {
        part.resize(std::strlen(part.c_str()));
    }
    CheckGivenString(parts[0]);
    for (int type = 1; type <= kLastType; ++type) {
        CheckBuiltString(db, type, parts);
    }
    return 0;
}
