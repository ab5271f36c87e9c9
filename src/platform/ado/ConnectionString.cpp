// ADO connection strings taken apart for the ODBC side.
#include "platform/ado/Connection.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace ado {

namespace {

// Changes only A to Z, whatever the locale. Windows-1252 letters such as 0xC9 stay as they are, so
// keys that differ in the case of an accented letter are different keys.
char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Removes blanks at both ends and keeps those inside: " User ID " gives "User ID". A text of
// blanks only gives an empty string, since the second loop stops at `first`.
std::string Trimmed(std::string_view text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsBlank(text[first])) {
        ++first;
    }
    while (last > first && IsBlank(text[last - 1])) {
        --last;
    }
    return std::string(text.substr(first, last - first));
}

// The form in which keys are compared: blanks removed everywhere, A to Z lowered. "Data Source"
// and "DATASOURCE" both become "datasource".
std::string Folded(const std::string& key)
{
    std::string folded;
    for (char c : key) {
        if (!IsBlank(c)) {
            folded += AsciiLower(c);
        }
    }
    return folded;
}

// kDropped marks a key that is known and thrown away. A key without a rule is a different case: it
// is kept for the driver.
enum class Slot { kDsn, kUser, kPassword, kDropped };

struct KeyRule {
    const char* folded;  // lower case, blanks removed
    Slot slot;
};

// The texts must be written as Folded returns them; an entry with a capital or a blank would never
// match. "provider" is not listed because its value has to be checked first.
constexpr KeyRule kKeyRules[] = {
    {"datasource", Slot::kDsn},
    {"dsn", Slot::kDsn},
    {"userid", Slot::kUser},
    {"uid", Slot::kUser},
    {"password", Slot::kPassword},
    {"pwd", Slot::kPassword},
    // Keys of ADO and OLE DB that mean nothing to an ODBC driver.
    {"persistsecurityinfo", Slot::kDropped},
    {"extendedproperties", Slot::kDropped},
    {"collatingsequence", Slot::kDropped},
    {"oledbservices", Slot::kDropped},
    {"mode", Slot::kDropped},
    {"prompt", Slot::kDropped},
    {"windowhandle", Slot::kDropped},
    {"localeidentifier", Slot::kDropped},
    {"connecttimeout", Slot::kDropped},
    {"generaltimeout", Slot::kDropped},
    {"integratedsecurity", Slot::kDropped},
    {"location", Slot::kDropped},
    {"filename", Slot::kDropped},
};

// Null means that the key is not known here. The pointer refers to the constant table, so it stays
// valid.
const KeyRule* FindRule(const std::string& folded)
{
    for (const KeyRule& rule : kKeyRules) {
        if (folded == rule.folded) {
            return &rule;
        }
    }
    return nullptr;
}

// Accepts the bare name or one with a version suffix: "MSDASQL.1" folds to "msdasql.1" and passes,
// while "MSDASQLX" fails because the dot is part of the prefix.
bool IsOdbcProvider(const std::string& value)
{
    const std::string folded = Folded(value);
    return folded == "msdasql" || folded.rfind("msdasql.", 0) == 0;
}

// One ADO value starting at `pos` (just after '='); leaves `pos` on the ';'
// that ends the pair, or at the end.
std::string ReadValue(const std::string& text, std::size_t& pos)
{
    while (pos < text.size() && IsBlank(text[pos])) {
        ++pos;
    }
    // A quoted value keeps its outer blanks and may hold ';'. Quotes are recognised only as the
    // first character after blanks; later ones in a plain value are ordinary text.
    if (pos < text.size() && (text[pos] == '"' || text[pos] == '\'' || text[pos] == '{')) {
        const char open = text[pos];
        const char close = open == '{' ? '}' : open;
        std::string value;
        for (++pos; pos < text.size(); ++pos) {
            if (text[pos] == close) {
                // A doubled closing character stands for one: "a""b" in double quotes yields a"b,
                // and {a}}b} yields a}b. The second character is skipped here, or it would end the
                // value. Without a closing character the value runs to the end of the text.
                if (pos + 1 < text.size() && text[pos + 1] == close) {
                    value += close;
                    ++pos;
                    continue;
                }
                ++pos;
                break;
            }
            value += text[pos];
        }
        // Anything between the closing quote and the ';' is not part of it.
        while (pos < text.size() && text[pos] != ';') {
            ++pos;
        }
        return value;
    }
    const std::size_t end = text.find(';', pos);
    const std::size_t stop = end == std::string::npos ? text.size() : end;
    std::string value = Trimmed(std::string_view(text).substr(pos, stop - pos));
    pos = stop;
    return value;
}

}  // namespace

// Takes one piece per turn, and each path moves `pos` forward, so the loop ends. The scan works on
// raw bytes before any conversion, which is possible because the separators and quotes are ASCII.
ConnectionSettings ParseConnectionString(const std::string& adoConnectionString)
{
    const std::string& text = adoConnectionString;
    ConnectionSettings settings;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t equals = text.find('=', pos);
        const std::size_t semicolon = text.find(';', pos);
        // In "abc;DSN=x" the ';' is at 3 and the '=' at 7, so "abc" is skipped and reading goes on
        // at 4. Without this test the key would be "abc;DSN".
        if (equals == std::string::npos || (semicolon != std::string::npos && semicolon < equals)) {
            // A piece without '=' carries no key; skip it.
            pos = semicolon == std::string::npos ? text.size() : semicolon + 1;
            continue;
        }
        const std::string key = Trimmed(std::string_view(text).substr(pos, equals - pos));
        pos = equals + 1;
        // The value is read even if the key turns out to be empty or dropped. Only ReadValue knows
        // where a quoted value ends, so a ';' inside quotes does not start a new pair.
        std::string value = ReadValue(text, pos);
        if (pos < text.size()) {
            ++pos;  // the ';'
        }
        if (key.empty()) {
            continue;
        }
        const std::string folded = Folded(key);
        if (folded == "provider") {
            if (!IsOdbcProvider(value)) {
                throw ComError::Layer(kHrProviderNotFound, "ADODB.Connection");
            }
            continue;
        }
        const KeyRule* rule = FindRule(folded);
        if (rule != nullptr && rule->slot == Slot::kDropped) {
            continue;
        }
        if (rule != nullptr) {
            std::optional<std::string>& slot = rule->slot == Slot::kDsn    ? settings.dsn
                                               : rule->slot == Slot::kUser ? settings.user
                                                                           : settings.password;
            // The first of a key counts, as with ODBC's driver manager.
            if (!slot) {
                slot = std::move(value);
            }
            continue;
        }
        bool seen = false;
        for (const auto& pair : settings.keys) {
            // Duplicates are found by the folded form, but the key is stored as written, only
            // trimmed.
            seen = seen || Folded(pair.first) == folded;
        }
        if (!seen) {
            settings.keys.emplace_back(key, std::move(value));
        }
    }
    return settings;
}

std::string DriverConnectString(const ConnectionSettings& settings)
{
    std::string odbc;
    for (const auto& [key, value] : settings.keys) {
        // Some drivers (SQLite's) ignore ODBC's braces and split at every
        // ';', so no quoting makes such a value safe: refuse it.
        const bool unsafe = key.find_first_of(";={}") != std::string::npos ||
                            value.find_first_of(";{}") != std::string::npos ||
                            (!value.empty() && (IsBlank(value.front()) || IsBlank(value.back())));
        if (unsafe) {
            Error record;
            record.SqlState = "HY024";
            record.Description = "[HY024] The value of " + key +
                                 " holds ';', '{', '}' or outer blanks, which a driver could read as more keys.";
            record.Source = "ADODB.Connection";
            throw ComError(kHrConnectFailed, Errors({record}));
        }
        // Two pairs give "Driver=SQLite3;Database=a.db;", with the final ';' included. An empty
        // value is written as "KEY=;".
        odbc += key + "=" + value + ";";
    }
    return odbc;
}

}  // namespace ado
