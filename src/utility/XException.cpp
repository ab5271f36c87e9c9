#include "utility/XException.h"

#include <cstdarg>
#include <cstdio>

#include "platform/Locale.h"

XException::XException(const char* message, int code)
    : message_(message ? message : ""), code_(code), hasDetail_(false)
{
}

XException::XException(const char* message, int code, const char* detail)
    : message_(message ? message : ""), code_(code), hasDetail_(detail != nullptr),
      detail_(detail ? detail : "")
{
}

void ThrowError(int code, const char* format, ...)
{
    char message[1025];
    {
        platform::CLocaleScope cLocale;
        va_list arguments;
        va_start(arguments, format);
        // vsnprintf cuts and terminates; what stands in the buffer is the message.
        if (std::vsnprintf(message, sizeof message, format, arguments) < 0) {
            message[0] = '\0';
        }
        va_end(arguments);
    }
    throw XException(message, code);
}
