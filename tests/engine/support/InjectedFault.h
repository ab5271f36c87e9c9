#pragma once
// A fault forced on the real program from outside, the way strace injects
// it: the named system calls on the given paths fail with an errno, bring a
// signal, or both, from the call the action names on. The program runs its
// shipped code unchanged.

#include <string>
#include <vector>

struct InjectedFault {
    std::vector<std::string> paths;  // only calls on these paths (absolute)
    std::string calls;               // "write", "rename,renameat2"
    std::string action;              // strace's inject action: "error=ENOSPC:when=2+"
};

// The action that ends the program at the call, before the call is made,
// as kill -9 would: the call fails and a signal the program does not catch
// arrives.
extern const char kKillAtTheCall[];

// argv run under strace with the fault. LeakSanitizer cannot work under a
// tracer, so the traced program runs without it (ASAN_OPTIONS).
std::vector<std::string> UnderStrace(const InjectedFault& fault, const std::vector<std::string>& argv);
