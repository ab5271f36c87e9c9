#pragma once
// XException is the one exception type of the system: the message that what()
// returns, an integer code (0 for the library's own failures, errno for
// system failures) and an optional detail text (the database engine's own
// message under sqlite::SqlError; none for plain exceptions). XConnectionLost
// marks a data source that went away in mid-read.

#include <exception>
#include <string>

class XException : public std::exception {
public:
    XException(const char* message, int code);
    XException(const char* message, int code, const char* detail);

    const char* what() const noexcept override { return message_.c_str(); }
    int Code() const { return code_; }
    // The detail text, or null when there is none.
    const char* Detail() const { return hasDetail_ ? detail_.c_str() : nullptr; }

private:
    std::string message_;
    int code_;
    bool hasDetail_;
    std::string detail_;
};

// The connection to the data source was lost and not made good: what a step
// read is incomplete, so no guard may take it for a missing table and go on.
class XConnectionLost : public XException {
public:
    static constexpr int kCode = 1629;
    explicit XConnectionLost(const char* message) : XException(message, kCode) {}
};

// Formats the message printf-style (at most 1024 characters; the rest is cut)
// and throws it as an XException with the code.
[[noreturn]] void ThrowError(int code, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
