#pragma once
// A fault forced on the real program from outside, the way strace injects
// it: the named system calls on the given paths fail with an errno, bring a
// signal, or both, from the call the action names on. The program runs its
// shipped code unchanged.

#include <string>
#include <vector>

// How much of a text a recording shows: strace's own default, and enough
// for a recording to show a line of output whole.
constexpr int kShortTexts = 32;
constexpr int kWholeLines = 256;

struct InjectedFault {
    // Only calls on these paths: absolute, or a name as the program passes
    // it relative to a folder it holds (InOutputFolder).
    std::vector<std::string> paths;
    std::string calls;               // "write", "rename,renameat2"
    std::string action;              // strace's inject action: "error=ENOSPC:when=2+"; empty: none
    std::string record = "";         // where strace writes the calls it saw; empty: nowhere
    int shown = kShortTexts;         // bytes of a text a recording shows (strace's -s)
};

// Files of the output folder as a fault names them: each by its path, for
// the calls on its descriptor, and by its name in the folder, for the calls
// a run makes relative to the folder it holds locked. "" names the folder.
std::vector<std::string> InOutputFolder(const std::string& folder, const std::vector<std::string>& names);

// One call of a recording, as strace wrote it.
struct RecordedCall {
    std::string name;  // "pwrite64"
    int ordinal;       // 1 for its name's first call, counted as inject's when= counts
    std::string line;  // the whole line, descriptors followed by their paths
};

// The calls of a recording in the order they were made.
std::vector<RecordedCall> ReadRecording(const std::string& record);

// The ordinal of the write that put out the program's first line of
// standard output holding text, in a recording of write calls that shows
// whole lines; 0 when no line holds it. A fault at that write lands at the
// line on any machine, where a test acting when it reads the line can come
// too late.
int OutputLineWrite(const std::vector<RecordedCall>& writes, const std::string& text);

// The action that ends the program at the call, before the call is made,
// as kill -9 would: the call fails and a signal the program does not catch
// arrives.
extern const char kKillAtTheCall[];

// Every call that renames a file.
extern const char kRenameCalls[];

// argv run under strace with the fault. LeakSanitizer cannot work under a
// tracer, so the traced program runs without it (ASAN_OPTIONS).
std::vector<std::string> UnderStrace(const InjectedFault& fault, const std::vector<std::string>& argv);
