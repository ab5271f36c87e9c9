#pragma once
// SIGTERM and SIGINT ask a run to stop. The handlers only record which
// signal came; the run looks at the record between rows and steps and ends
// as a failure, so its files and marks are left as a failed run leaves them.
// A second SIGTERM or SIGINT ends the process at once; the next run clears
// what it left.

namespace platform {

// Installs the handlers for both signals (system calls they interrupt are
// restarted).
void CatchStopSignals();
// The signal that asked the process to stop, or 0.
int StopSignal();
// "SIGTERM", "SIGINT" or "a signal".
const char* StopSignalName(int signal);

}  // namespace platform
