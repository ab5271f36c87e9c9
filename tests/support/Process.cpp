/*
 * Runs programs and functions in forked children and reports how they ended; it can also divert
 * one of this process's own streams to a file. Children start in ForkWithDeadline and are reaped
 * by WaitFor, while ExecProgram and RunAndExit keep a child from ever returning into the test's
 * code. Output goes to files when it is read as a whole, and through a pipe when the parent must
 * react while the program runs.
 */
#include "support/Process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TestSupport.h"

namespace {

// Forks with the standard streams flushed, so nothing buffered is written
// twice; in the child the deadline is set (alarm survives execv).
pid_t ForkWithDeadline(unsigned deadlineSeconds)
{
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    // Zero means no deadline. Otherwise SIGALRM ends the child by its default action, which
    // callers recognise in the wait status.
    if (child == 0 && deadlineSeconds != 0) {
        alarm(deadlineSeconds);
    }
    return child;
}

int WaitFor(pid_t child)
{
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        // A signal handled in this process can interrupt the wait; the child is still there to be
        // waited for.
        if (errno != EINTR) {
            throw std::runtime_error("waitpid failed");
        }
    }
    return status;
}

// In the child: runs body and leaves with 0, or 1 when it throws.
[[noreturn]] void RunAndExit(const std::function<void()>& body)
{
    int code = 0;
    try {
        body();
    } catch (...) {
        code = 1;
    }
    // _exit skips exit handlers and stream flushing, which belong to the parent's copy of the
    // process.
    _exit(code);
}

ChildResult ResultOfChild(int status)
{
    // Death by a signal other than SIGKILL or SIGALRM leaves both flags false and shows only as
    // exit code -1.
    if (WIFSIGNALED(status)) {
        return {WTERMSIG(status) == SIGKILL, WTERMSIG(status) == SIGALRM, -1};
    }
    return {false, false, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// In the child: the standard streams on the given descriptors, the working
// folder, then the program. Never returns.
[[noreturn]] void ExecProgram(const std::vector<std::string>& argv, const std::string& workingDir, int out, int err)
{
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (!workingDir.empty() && chdir(workingDir.c_str()) != 0) {
        // 126 marks a working folder that could not be entered, 127 below a program that could not
        // be started.
        _exit(126);
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    // execv finds the end of the arguments by this null pointer. It does not search PATH, so the
    // first argument must be a path.
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& workingDir,
                         unsigned deadlineSeconds)
{
    ScopedTempDir streams;
    const std::string outFile = streams / "out";
    const std::string errFile = streams / "err";
    const pid_t child = ForkWithDeadline(deadlineSeconds);
    if (child == 0) {
        ExecProgram(argv, workingDir, open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                    open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
    }
    const int status = WaitFor(child);
    return ProgramResult{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFileBytes(outFile), ReadFileBytes(errFile),
                         WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM};
}

// Both output streams share one pipe, so out holds them in the order written and err stays empty.
// The signal is sent at most once, at the first line watch accepts; later lines are still
// collected until the pipe ends.
ProgramResult RunProgramWatched(const std::vector<std::string>& argv, const std::string& workingDir,
                                const std::function<bool(const std::string& line)>& watch, int signal)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t child = ForkWithDeadline(0);
    if (child == 0) {
        close(pipeFds[0]);
        ExecProgram(argv, workingDir, pipeFds[1], pipeFds[1]);
    }
    // The parent's copy of the write end must go, or read would never report the end of the
    // output.
    close(pipeFds[1]);
    ProgramResult result{0, "", "", false};
    std::string pending;
    bool killed = false;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        // A read can stop in the middle of a line: "ab\ncd" yields the line "ab" and keeps "cd"
        // until its newline arrives.
        pending.append(buffer, static_cast<std::size_t>(n));
        std::string::size_type end;
        while ((end = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            result.out += line + "\n";
            if (!killed && watch(line)) {
                kill(child, signal);
                killed = true;
            }
        }
    }
    close(pipeFds[0]);
    const int status = WaitFor(child);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

ProgramResult RunProgramClosingOutput(const std::vector<std::string>& argv, const std::string& workingDir,
                                      unsigned deadlineSeconds)
{
    ScopedTempDir streams;
    const std::string errFile = streams / "err";
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t child = ForkWithDeadline(deadlineSeconds);
    if (child == 0) {
        close(pipeFds[0]);
        ExecProgram(argv, workingDir, pipeFds[1], open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
    }
    close(pipeFds[1]);
    ProgramResult result{0, "", "", false};
    char c;
    ssize_t n;
    // Reads single bytes so that nothing after the first newline is taken from the pipe. An
    // interrupted read enters the body with n at -1 and is simply tried again.
    while ((n = read(pipeFds[0], &c, 1)) > 0 || (n < 0 && errno == EINTR)) {
        if (n == 1) {
            result.out += c;
            if (c == '\n') {
                break;
            }
        }
    }
    // With no reader left, the program's next write raises SIGPIPE or fails with EPIPE. Closing
    // must precede the wait, or a program filling the pipe would block for good.
    close(pipeFds[0]);
    const int status = WaitFor(child);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.err = ReadFileBytes(errFile);
    result.timedOut = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
    return result;
}

StartedProgram::StartedProgram(const std::vector<std::string>& argv, const std::string& workingDir)
{
    char pattern[] = "/tmp/korvadel-program.XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("cannot create a folder for the streams");
    }
    streams_ = pattern;
    const std::string outFile = streams_ + "/out";
    const std::string errFile = streams_ + "/err";
    // The deadline bounds the wait in the destructor, should the program hang.
    pid_ = ForkWithDeadline(600);
    if (pid_ == 0) {
        ExecProgram(argv, workingDir, open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                    open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
    }
}

StartedProgram::~StartedProgram()
{
    // The program must have ended before its stream files and their folder are removed.
    Wait();
    unlink((streams_ + "/out").c_str());
    unlink((streams_ + "/err").c_str());
    rmdir(streams_.c_str());
}

ProgramResult StartedProgram::Wait()
{
    ProgramResult result{-1, ReadFileBytes(streams_ + "/out"), ReadFileBytes(streams_ + "/err"), false};
    if (pid_ > 0) {
        const int status = WaitFor(pid_);
        // Marks the child as reaped, so a later call, such as the destructor's, does not wait for
        // it again.
        pid_ = -1;
        result = ProgramResult{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFileBytes(streams_ + "/out"),
                               ReadFileBytes(streams_ + "/err"), WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM};
    }
    return result;
}

void LimitFileSize(unsigned long bytes)
{
    // With the signal ignored, a write past the limit fails with EFBIG instead of killing the
    // process. An ignored signal stays ignored across execv.
    std::signal(SIGXFSZ, SIG_IGN);
    // The hard limit drops too, and an unprivileged process cannot raise it again, so this belongs
    // in a child.
    const rlimit limit{bytes, bytes};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        throw std::runtime_error("setrlimit failed");
    }
}

ChildResult RunInChild(const std::function<void()>& body, unsigned deadlineSeconds)
{
    const pid_t child = ForkWithDeadline(deadlineSeconds);
    if (child == 0) {
        RunAndExit(body);
    }
    return ResultOfChild(WaitFor(child));
}

// Traces the child from system call to system call and runs atTheCall in the parent while the
// child is stopped on entering one of calls, before the kernel carries it out. An exception from
// atTheCall passes to the caller once the child is killed and reaped.
ChildResult RunInChildActingAtCall(const std::vector<long>& calls, const std::function<void()>& atTheCall,
                                   const std::function<void()>& body, unsigned deadlineSeconds)
{
    const pid_t child = ForkWithDeadline(deadlineSeconds);
    if (child == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            _exit(2);
        }
        // Waits for the tracer to set its options.
        raise(SIGSTOP);
        RunAndExit(body);
    }
    // This wait takes the child's own SIGSTOP; the loop resumes it with signal 0, so that stop is
    // not delivered again.
    int status = WaitFor(child);
    // The child dies with its tracer, should the test end here.
    ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    bool acted = false;
    int signal = 0;
    for (;;) {
        // Once the test has acted, the child runs on untraced but for signals.
        ptrace(acted ? PTRACE_CONT : PTRACE_SYSCALL, child, nullptr, signal);
        status = WaitFor(child);
        // Cleared each round so that a forwarded signal reaches the child once.
        signal = 0;
        if (!WIFSTOPPED(status)) {
            break;
        }
        // PTRACE_O_TRACESYSGOOD adds 0x80 to the signal of a system call stop, which tells it from
        // a genuine SIGTRAP.
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            // A signal for the child: it gets it.
            signal = WSTOPSIG(status);
            continue;
        }
        __ptrace_syscall_info info{};
        // A call stops the child twice, on entry and on exit; only the entry counts.
        if (ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) > 0 && info.op == PTRACE_SYSCALL_INFO_ENTRY &&
            std::find(calls.begin(), calls.end(), static_cast<long>(info.entry.nr)) != calls.end()) {
            acted = true;
            try {
                atTheCall();
            } catch (...) {
                kill(child, SIGKILL);
                WaitFor(child);
                throw;
            }
        }
    }
    if (!acted) {
        throw std::runtime_error("the child never made the call the test acts at");
    }
    return ResultOfChild(status);
}

void KillSelf()
{
    // SIGKILL cannot be caught, so no destructor runs and no buffer is flushed, as in a sudden
    // death. The loop keeps the function from returning.
    kill(getpid(), SIGKILL);
    for (;;) {
        pause();
    }
}

StreamCapture::StreamCapture(int fd) : fd_(fd), saved_(-1)
{
    char pattern[] = "/tmp/korvadel-capture.XXXXXX";
    const int sink = mkstemp(pattern);
    if (sink < 0) {
        throw std::runtime_error("cannot create a capture file");
    }
    file_ = pattern;
    // Text buffered before the capture goes to the old destination, not into the file.
    std::fflush(fd == 1 ? stdout : stderr);
    saved_ = dup(fd);
    dup2(sink, fd);
    close(sink);
}

StreamCapture::~StreamCapture()
{
    Restore();
    unlink(file_.c_str());
}

void StreamCapture::Restore()
{
    // The first call resets saved_, so Take followed by the destructor restores once. The flush
    // comes before dup2 so that buffered text still lands in the capture file.
    if (saved_ >= 0) {
        std::fflush(fd_ == 1 ? stdout : stderr);
        dup2(saved_, fd_);
        close(saved_);
        saved_ = -1;
    }
}

std::string StreamCapture::Take()
{
    // Restoring first flushes the stream, so the file is complete when read; output after this is
    // no longer captured.
    Restore();
    return ReadFileBytes(file_);
}

// A closing newline adds no empty line, but an empty line inside the text is kept: "a\n\nb\n"
// gives "a", "" and "b". Empty text gives no lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}
