#include <QCoreApplication>

#include "bridge/BridgeBase.h"

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    int result;
    {
        BridgeBase bridge;
        result = bridge.processCommandLine(argc, argv);
    }
    return result;
}
