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
    std::string action;              // strace's inject action: "error=ENOSPC:when=2+"; empty: none
    std::string record = "";         // where strace writes the calls it saw; empty: nowhere
};

// One call of a recording, as strace wrote it.
struct RecordedCall {
    std::string name;  // "pwrite64"
    int ordinal;       // 1 for its name's first call, counted as inject's when= counts
    std::string line;  // the whole line, descriptors followed by their paths
};

// The calls of a recording in the order they were made.
std::vector<RecordedCall> ReadRecording(const std::string& record);

// The action that ends the program at the call, before the call is made,
// as kill -9 would: the call fails and a signal the program does not catch
// arrives.
extern const char kKillAtTheCall[];

// Every call that renames a file.
extern const char kRenameCalls[];

// argv run under strace with the fault. LeakSanitizer cannot work under a
// tracer, so the traced program runs without it (ASAN_OPTIONS).
std::vector<std::string> UnderStrace(const InjectedFault& fault, const std::vector<std::string>& argv);
