#pragma once
// Runs a piece of this test program in a forked child, for tests that kill
// the process part-way. The child leaves with _exit, so nothing of the
// parent (its test framework, its leak check) runs twice.

#include <functional>

struct ChildResult {
    bool killed;    // ended by SIGKILL
    int exitCode;   // when it exited; -1 otherwise
};

// Runs body in a child and waits for it. The child exits with 0 when body
// returns, 1 when it throws.
ChildResult RunInChild(const std::function<void()>& body);

// Ends the calling process at once, as a power cut or kill -9 would.
[[noreturn]] void KillSelf();
