// ADO connection strings to ODBC ones.
#include "platform/ado/Connection.h"

#include <cstddef>
#include <string_view>

namespace ado {

namespace {

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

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

struct KeyRule {
    const char* folded;  // lower case, blanks removed
    const char* odbc;    // nullptr: dropped
};

constexpr KeyRule kKeyRules[] = {
    {"datasource", "DSN"},
    {"dsn", "DSN"},
    {"userid", "UID"},
    {"uid", "UID"},
    {"password", "PWD"},
    {"pwd", "PWD"},
    // Keys of ADO and OLE DB that mean nothing to an ODBC driver.
    {"persistsecurityinfo", nullptr},
    {"extendedproperties", nullptr},
    {"collatingsequence", nullptr},
    {"oledbservices", nullptr},
    {"mode", nullptr},
    {"prompt", nullptr},
    {"windowhandle", nullptr},
    {"localeidentifier", nullptr},
    {"connecttimeout", nullptr},
    {"generaltimeout", nullptr},
    {"integratedsecurity", nullptr},
    {"location", nullptr},
    {"filename", nullptr},
};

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
    if (pos < text.size() && (text[pos] == '"' || text[pos] == '\'' || text[pos] == '{')) {
        const char open = text[pos];
        const char close = open == '{' ? '}' : open;
        std::string value;
        for (++pos; pos < text.size(); ++pos) {
            if (text[pos] == close) {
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

// ODBC quoting: a value holding ';', '{' or '}' (or blanks at its ends)
// goes in braces with '}' doubled.
std::string OdbcValue(const std::string& value)
{
    const bool needsBraces = value.find_first_of(";{}") != std::string::npos ||
                             (!value.empty() && (IsBlank(value.front()) || IsBlank(value.back())));
    if (!needsBraces) {
        return value;
    }
    std::string quoted = "{";
    for (char c : value) {
        quoted += c;
        if (c == '}') {
            quoted += '}';
        }
    }
    quoted += '}';
    return quoted;
}

}  // namespace

std::string TranslateConnectionString(const std::string& adoConnectionString)
{
    const std::string& text = adoConnectionString;
    std::string odbc;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t equals = text.find('=', pos);
        const std::size_t semicolon = text.find(';', pos);
        if (equals == std::string::npos || (semicolon != std::string::npos && semicolon < equals)) {
            // A piece without '=' carries no key; skip it.
            pos = semicolon == std::string::npos ? text.size() : semicolon + 1;
            continue;
        }
        const std::string key = Trimmed(std::string_view(text).substr(pos, equals - pos));
        pos = equals + 1;
        const std::string value = ReadValue(text, pos);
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
        std::string odbcKey = key;
        bool dropped = false;
        for (const KeyRule& rule : kKeyRules) {
            if (folded == rule.folded) {
                dropped = rule.odbc == nullptr;
                odbcKey = rule.odbc == nullptr ? "" : rule.odbc;
                break;
            }
        }
        if (dropped) {
            continue;
        }
        // A key is written as given; one holding ODBC's separators cannot be
        // passed on safely.
        if (odbcKey.find_first_of(";={}") != std::string::npos) {
            continue;
        }
        odbc += odbcKey + "=" + OdbcValue(value) + ";";
    }
    return odbc;
}

}  // namespace ado
