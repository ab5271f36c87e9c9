/*
 * Counts finished work and turns a cancel request anywhere up the parent chain into an exception.
 * CountAndCheck is the regular entry: it counts each unit, but reports and calls ThrowIfCancelled
 * at intervals to keep the cost per unit low.
 */
#include "utility/XProgress.h"

#include "platform/Clock.h"
#include "utility/XException.h"
#include "utility/XLog.h"

namespace {
constexpr std::int64_t kReportIntervalMs = 125;
constexpr int kProgressLevel = 5;
}  // namespace

XProgress::XProgress(XProgress* parentNode, ILog* log) : parent(parentNode), logger(log) {}

void XProgress::Activate(int on)
{
    active = on != 0;
}

void XProgress::OnCancel() {}

void XProgress::Report(std::int64_t) {}

ILog* XProgress::FindLogger()
{
    for (XProgress* node = this; node; node = node->parent) {
        if (node->logger) {
            return node->logger;
        }
    }
    return nullptr;
}

void XProgress::NotifyChain()
{
    for (XProgress* node = this; node; node = node->parent) {
        node->OnCancel();
    }
}

void XProgress::ThrowIfCancelled(XProgress* progress)
{
    XProgress* cancelledNode = progress;
    // Finds the nearest cancelled node, starting with progress itself. A null progress ends the
    // loop at once and nothing is thrown.
    while (cancelledNode && !cancelledNode->cancelled) {
        cancelledNode = cancelledNode->parent;
    }
    if (cancelledNode == nullptr) {
        return;
    }
    if (ILog* log = cancelledNode->FindLogger()) {
        log->Log(kProgressLevel, cancelledNode->message.CStr());
        cancelledNode->NotifyChain();
    }
    if (cancelledNode->active) {
        cancelledNode->Activate(0);
        // Activate is virtual, so an override may leave the flag set; it is cleared here in either
        // case.
        cancelledNode->active = false;
    }
    throw XException(cancelledNode->message.CStr(), 0);
}

void XProgress::CountAndCheck()
{
    ++counter;
    const std::int64_t now = platform::MonotonicMilliseconds();
    // nextReport starts at 0, so the first unit reports. A report at 1000 sets 1125: units
    // finished at 1124 are just counted, and a cancel waits for the first unit from 1125 on.
    if (now >= nextReport) {
        nextReport = now + kReportIntervalMs;
        Report(counter);
        ThrowIfCancelled(this);
    }
}
