/*
 * Turns a pending stop signal into an exception, at points the caller picks.
 */
#include "utility/StopRequest.h"

#include "platform/StopSignals.h"
#include "utility/XException.h"

bool StopRequested()
{
    return platform::StopSignal() != 0;
}

XString StopReason()
{
    // Reads the signal afresh; with no stop pending it names signal 0.
    return XString("Stopped by ") + platform::StopSignalName(platform::StopSignal()) + ".";
}

void ThrowIfStopRequested()
{
    if (StopRequested()) {
        throw XException(StopReason().CStr(), 0);
    }
}
