#pragma once
// XException is the one exception type of the system: the message that what()
// returns, an integer code (0 for the library's own failures, errno for
// system failures) and an optional detail text (the database engine's own
// message under sqlite::SqlError; none for plain exceptions). XSourceRefused
// is the one failure a guarded step skips; every other exception fails the
// run. XRunFault and its kinds name the faults from outside that do: a data
// source that went away in mid-read or failed to deliver what it was asked,
// an output file the system would not take.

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

// The source refused what a step asked of it: its catalogue lacks a table
// or field the step needs (or the user may not read it), or the database
// refused a statement for its text. Only the data-access layer throws it,
// where ODBCDataAccess::JudgeFailure or the catalogue said so; a guarded step
// or lookup goes on without its table on it, and on nothing else.
class XSourceRefused : public XException {
public:
    explicit XSourceRefused(const char* message) : XException(message, 0) {}
};

// A fault from outside the source's data: no guard that skips what the
// source refuses (a missing table, a rejected query) may take it for that
// and go on; it fails the run.
class XRunFault : public XException {
public:
    using XException::XException;
};

// The connection to the data source was lost and not made good: what a step
// read is incomplete.
class XConnectionLost : public XRunFault {
public:
    static constexpr int kCode = 1629;
    explicit XConnectionLost(const char* message) : XRunFault(message, kCode) {}
};

// A read of the data source failed for another reason than the query's text
// (an I/O error, a damaged page, a driver error while rows were read): what
// a step read is incomplete.
class XReadError : public XRunFault {
public:
    explicit XReadError(const char* message) : XRunFault(message, 0) {}
};

// An output file could not be written, synced or given its name (a full
// disk, an I/O error, a refused rename): the code is the errno.
class XWriteError : public XRunFault {
public:
    using XRunFault::XRunFault;
};

// Formats the message printf-style (at most 1024 characters; the rest is cut)
// and throws it as an XException with the code.
[[noreturn]] void ThrowError(int code, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// The same, thrown as an XWriteError.
[[noreturn]] void ThrowWriteError(int code, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
