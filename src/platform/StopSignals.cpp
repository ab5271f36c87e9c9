#include "platform/StopSignals.h"

#include <csignal>

namespace platform {
namespace {

volatile std::sig_atomic_t g_stopSignal = 0;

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
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

}  // namespace

void CatchStopSignals()
{
    struct sigaction action {};
    action.sa_handler = RecordStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

int StopSignal()
{
    return g_stopSignal;
}

const char* StopSignalName(int signal)
{
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    default:
        return "a signal";
    }
}

}  // namespace platform
