#include "platform/StopSignals.h"

#include <csignal>

#include <unistd.h>

namespace platform {
namespace {

const int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t g_stopSignal = 0;

void SetAction(int signal, void (*handler)(int), int flags)
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signal, &action, nullptr);
}

extern "C" void RecordStopSignal(int signal)
{
    // The first one asks the run to stop; setting a flag is all a handler
    // may do safely. A second one ends the process at once, the way the
    // signal ends a process that does not catch it, so a call that blocks
    // cannot hold a run that was asked to stop.
    if (g_stopSignal == 0) {
        g_stopSignal = signal;
        return;
    }
    SetAction(signal, SIG_DFL, 0);
    raise(signal);
}

}  // namespace

void CatchStopSignals()
{
    for (const int signal : kStopSignals) {
        SetAction(signal, RecordStopSignal, SA_RESTART);
    }
    SetAction(SIGPIPE, SIG_IGN, 0);
}

void EndAtStopSignals()
{
    for (const int signal : kStopSignals) {
        SetAction(signal, SIG_DFL, 0);
    }
    if (g_stopSignal != 0) {
        raise(g_stopSignal);
    }
}

int StopSignal()
{
    return g_stopSignal;
}

void EndProcessNow(int exitCode)
{
    _exit(exitCode);
}

const char* StopSignalName(int signal)
{
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

}  // namespace platform
