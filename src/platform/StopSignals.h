#pragma once
// SIGTERM, SIGINT and SIGHUP ask a run to stop. The handlers only record
// which signal came; the run looks at the record between rows and steps and
// ends as a failure, so its files and marks are left as a failed run leaves
// them. A second one ends the process at once; the next run clears what it
// left. SIGPIPE is ignored: a write to a pipe its reader closed fails with
// EPIPE, so a host that stops reading costs only the lines it did not read.

namespace platform {

// Installs the handlers (system calls they interrupt are restarted) and
// ignores SIGPIPE; the first thing the process does.
void CatchStopSignals();
// For a command that has no files to leave in order: the stop signals end
// the process again as their default action does, and one recorded since
// CatchStopSignals ends it now. SIGPIPE stays ignored.
void EndAtStopSignals();
// The signal that asked the process to stop, or 0.
int StopSignal();
// "SIGTERM", "SIGINT", "SIGHUP" or "a signal".
const char* StopSignalName(int signal);
// Ends the process at once with the exit code, running nothing more of it
// (no destructor, no clean-up), as a second stop signal does: what it
// leaves, the next run clears.
[[noreturn]] void EndProcessNow(int exitCode);

}  // namespace platform
