#pragma once
// Running the real executable, running a piece of this test program in a
// forked child, and capturing what this process writes to a standard
// stream. A child leaves with _exit, so nothing of the parent (its test
// framework, its leak check) runs twice. A deadline ends a child that hangs
// by SIGALRM, so a hang fails the test instead of stopping the run.

#include <csignal>
#include <functional>
#include <string>
#include <vector>

struct ProgramResult {
    int exitCode;  // -1 when the program did not exit normally
    std::string out;
    std::string err;
    bool timedOut = false;  // ended by its deadline
};

// Runs argv[0] with the arguments in workingDir (empty: the current one),
// with no standard input, and collects both streams. Deadline in seconds,
// 0 for none.
ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& workingDir = "",
                         unsigned deadlineSeconds = 0);

// Runs as RunProgram does, both streams on one pipe: every line goes to
// watch as it comes, and where watch answers true the program gets the
// signal once (SIGKILL: the exit code is then -1). out holds every line
// read, also those after the signal, which watch no longer sees.
ProgramResult RunProgramWatched(const std::vector<std::string>& argv, const std::string& workingDir,
                                const std::function<bool(const std::string& line)>& watch, int signal = SIGKILL);

// Runs as RunProgram does, standard output on a pipe that is closed once
// its first line was read, as a host that stops listening closes it: out
// holds that line, err all of standard error.
ProgramResult RunProgramClosingOutput(const std::vector<std::string>& argv, const std::string& workingDir = "",
                                      unsigned deadlineSeconds = 0);

// A program started as RunProgram starts it, left to run beside others
// until Wait. The destructor waits too.
class StartedProgram {
public:
    StartedProgram(const std::vector<std::string>& argv, const std::string& workingDir);
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    ProgramResult Wait();

private:
    std::string streams_;  // a temporary folder holding out and err
    int pid_;
};

struct ChildResult {
    bool killed;     // ended by SIGKILL
    bool timedOut;   // ended by its deadline
    int exitCode;    // when it exited; -1 otherwise
};

// Runs body in a child and waits for it. The child exits with 0 when body
// returns, 1 when it throws. Deadline in seconds, 0 for none.
ChildResult RunInChild(const std::function<void()>& body, unsigned deadlineSeconds = 0);

// Runs body in a child as RunInChild does, the child traced by this process:
// when it enters the first of the given system calls (SYS_rename, ...),
// before the kernel makes it, atTheCall runs here (a folder swapped for a
// link, say), then the call goes on. The moment is the call itself, never a
// time. Throws std::runtime_error when the child never made such a call.
ChildResult RunInChildActingAtCall(const std::vector<long>& calls, const std::function<void()>& atTheCall,
                                   const std::function<void()>& body, unsigned deadlineSeconds = 30);

// Ends the calling process at once, as a power cut or kill -9 would.
[[noreturn]] void KillSelf();

// For a child: no file of this process grows past bytes; a write beyond
// fails with EFBIG instead of ending the process.
void LimitFileSize(unsigned long bytes);

// Redirects a file descriptor (1 or 2) to a temporary file while alive.
class StreamCapture {
public:
    explicit StreamCapture(int fd);
    ~StreamCapture();
    StreamCapture(const StreamCapture&) = delete;
    StreamCapture& operator=(const StreamCapture&) = delete;

    // Stops capturing and returns what was written.
    std::string Take();

private:
    void Restore();

    int fd_;
    int saved_;
    std::string file_;
};

// The lines of a text, without their LF.
std::vector<std::string> Lines(const std::string& text);
