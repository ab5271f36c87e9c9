#pragma once
// Whether SIGTERM or SIGINT asked the run to stop (platform/StopSignals
// catches them). The run looks between rows and before each step, and a
// stop ends it as a failure like any other: nothing half written takes a
// final name and no attendance is marked as sent that was not published.

#include "utility/XString.h"

bool StopRequested();
// The run's failure reason after a stop: "Stopped by SIGTERM."
XString StopReason();
// Throws XException with StopReason() once a stop was asked for.
void ThrowIfStopRequested();
