#pragma once
// XProgress is a node in a chain of progress reporters (a parent pointer up
// to the top). Long operations count work on it, report the count now and
// then, and ask ThrowIfCancelled whether the user has cancelled anywhere up
// the chain; a cancel is logged, announced down the chain and thrown as an
// XException with the cancelled node's message. Nothing in this system
// creates one yet; folder deletion accepts one.

#include <cstdint>

#include "utility/XString.h"

class ILog;

class XProgress {
public:
    explicit XProgress(XProgress* parent = nullptr, ILog* logger = nullptr);
    virtual ~XProgress() = default;

    // Switches the node's activity on (non-zero) or off (0).
    virtual void Activate(int on);
    // Told to each node from the cancelled one up to the top.
    virtual void OnCancel();
    // Told the running count of finished units.
    virtual void Report(std::int64_t count);

    // Throws XException(message, 0) when this node or an ancestor is cancelled.
    static void ThrowIfCancelled(XProgress* progress);
    // Counts one unit; at most every 125 ms reports the count and runs the
    // cancel check.
    void CountAndCheck();

    XProgress* parent;
    bool cancelled = false;
    XString message;
    bool active = false;
    ILog* logger;
    std::int64_t counter = 0;
    std::int64_t nextReport = 0;  // monotonic milliseconds

private:
    ILog* FindLogger();
    void NotifyChain();
};
