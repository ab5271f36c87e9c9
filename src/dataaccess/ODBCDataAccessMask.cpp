// Masking the passwords of a connection string before it reaches a log line
// or a message. A quoted value may itself be a connection string (a type 2
// string handed over whole, "Extended Properties"), so quoted values are
// searched as well, at any depth. Every password value, quotes and all,
// becomes the one fixed mask, whatever its length or characters.

#include "dataaccess/ODBCDataAccess.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsQuote(char c)
{
    return c == '"' || c == '\'' || c == '{';
}

// One value, from just after its '=', within [p, end): [begin, stop) is the
// value itself (inside the quotes of a quoted one, whose doubled quotes
// belong to it) and next the ';' that ends the pair, or end.
struct ValueSpan {
    const char* begin;
    const char* stop;
    const char* next;
    bool quoted;
};

ValueSpan FindValue(const char* p, const char* end)
{
    while (p < end && IsBlank(*p)) {
        ++p;
    }
    ValueSpan span{p, p, p, false};
    if (p < end && IsQuote(*p)) {
        const char close = *p == '{' ? '}' : *p;
        span.quoted = true;
        span.begin = ++p;
        while (p < end && !(*p == close && (p + 1 == end || p[1] != close))) {
            p += *p == close ? 2 : 1;
        }
        span.stop = p;
    } else {
        while (p < end && *p != ';') {
            ++p;
        }
        span.stop = p;
    }
    while (p < end && *p != ';') {
        ++p;
    }
    span.next = p;
    return span;
}

// Tells whether the key of a pair starting at p (up to its '=' at equals) is
// a password key.
using KeyTest = bool (*)(const char* p, const char* equals, const void* context);

// A stretch of the text that the mask replaces.
struct MaskedSpan {
    const char* first;
    const char* stop;
};

// Finds the value of every pair in [p, end) whose key passes the test and
// searches every other quoted value the same way; spans come in text order.
// Inside a quoted value the quotes of a nested value are doubled, which this
// reading does not undo: there a password's value is masked to the end of
// the enclosing value when it starts with a quote, so too much is masked
// rather than too little.
void FindPasswordValues(const char* p, const char* end, bool nested, KeyTest isPasswordKey, const void* context,
                        std::vector<MaskedSpan>& spans)
{
    while (p < end) {
        // Keys are looked for only where a pair begins, so a key's letters
        // inside another value (a user named "xPWD=") are never taken for one.
        while (p < end && (IsBlank(*p) || *p == '"')) {
            ++p;
        }
        const char* equals = std::find(p, end, '=');
        const char* semicolon = std::find(p, end, ';');
        if (equals == end || semicolon < equals) {
            p = semicolon == end ? end : semicolon + 1;
            continue;
        }
        const ValueSpan value = FindValue(equals + 1, end);
        if (isPasswordKey(p, equals, context)) {
            if (nested && value.quoted) {
                spans.push_back({equals + 1, end});
            } else {
                // A quoted value goes with its quotes: they would tell that
                // the password holds a character that needs them.
                spans.push_back({value.quoted ? value.begin - 1 : value.begin, value.next});
            }
        } else if (value.quoted) {
            FindPasswordValues(value.begin, value.stop, true, isPasswordKey, context, spans);
        }
        p = value.next == end ? end : value.next + 1;
    }
}

// Replaces every password value of the text by the mask; false when there
// was none.
bool MaskPairs(XString& text, KeyTest isPasswordKey, const void* context)
{
    const char* begin = text.CStr();
    const char* end = begin + std::strlen(begin);
    std::vector<MaskedSpan> spans;
    FindPasswordValues(begin, end, false, isPasswordKey, context, spans);
    if (spans.empty()) {
        return false;
    }
    std::string masked;
    const char* copied = begin;
    for (const MaskedSpan& span : spans) {
        // A value masked to the end of its enclosing one covers the pairs
        // found after it inside that value.
        if (span.first < copied) {
            copied = std::max(copied, span.stop);
            continue;
        }
        masked.append(copied, span.first);
        masked += kPasswordMask;
        copied = span.stop;
    }
    masked.append(copied, end);
    text = masked.c_str();
    return true;
}

// MaskPassword's test: the text at the pair's start is the key, '=' included.
bool StartsWithKey(const char* p, const char* equals, const void* context)
{
    const char* key = static_cast<const char*>(context);
    const std::size_t length = std::strlen(key);
    return static_cast<std::size_t>(equals - p + 1) >= length && std::strncmp(p, key, length) == 0;
}

// MaskPasswords' test: "Password" or "Pwd" in any letter case, blanks around
// it ignored, as ADO reads keys.
bool IsPasswordKeyword(const char* p, const char* equals, const void*)
{
    std::string key;
    for (; p < equals; ++p) {
        if (!IsBlank(*p)) {
            key += *p >= 'A' && *p <= 'Z' ? static_cast<char>(*p - 'A' + 'a') : *p;
        }
    }
    return key == "password" || key == "pwd";
}

}  // namespace

bool MaskPassword(const char* key, XString& text)
{
    return MaskPairs(text, &StartsWithKey, key);
}

void MaskPasswords(XString& text)
{
    MaskPairs(text, &IsPasswordKeyword, nullptr);
}
