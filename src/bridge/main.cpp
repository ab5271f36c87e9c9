#include <QCoreApplication>

#include "bridge/BridgeBase.h"
#include "platform/StopSignals.h"

int main(int argc, char* argv[])
{
    // Before anything else: a stop or a host that closed its pipe must find
    // a run able to end the way the host reads.
    platform::CatchStopSignals();
    QCoreApplication application(argc, argv);
    int result;
    {
        BridgeBase bridge;
        result = bridge.processCommandLine(argc, argv);
    }
    return result;
}
