/*
 * Builds the exception objects and throws them from printf-style arguments; both throwers share
 * one formatter and differ only in the exception type.
 */
#include "utility/XException.h"

#include <cstdarg>
#include <cstdio>

#include "platform/Locale.h"

XException::XException(const char* message, int code)
    : message_(message ? message : ""), code_(code), hasDetail_(false)
{
}

// A detail of "" still counts as present: Detail() returns null only when null was passed here.
XException::XException(const char* message, int code, const char* detail)
    : message_(message ? message : ""), code_(code), hasDetail_(detail != nullptr),
      detail_(detail ? detail : "")
{
}

namespace {

// vsnprintf cuts and terminates; what stands in the buffer is the message.
std::string Formatted(const char* format, va_list arguments)
{
    char message[1025];
    platform::CLocaleScope cLocale;
    if (std::vsnprintf(message, sizeof message, format, arguments) < 0) {
        // A negative result means formatting failed, so the buffer is not relied on and the
        // exception goes out with an empty message.
        message[0] = '\0';
    }
    return message;
}

}  // namespace

void ThrowError(int code, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string message = Formatted(format, arguments);
    va_end(arguments);
    throw XException(message.c_str(), code);
}

void ThrowWriteError(int code, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string message = Formatted(format, arguments);
    va_end(arguments);
    throw XWriteError(message.c_str(), code);
}
