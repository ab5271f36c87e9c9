#include "support/Process.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TestSupport.h"

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& workingDir)
{
    ScopedTempDir streams;
    const std::string outFile = streams / "out";
    const std::string errFile = streams / "err";
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (!workingDir.empty() && chdir(workingDir.c_str()) != 0) {
            _exit(126);
        }
        std::vector<char*> args;
        for (const std::string& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return ProgramResult{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFileBytes(outFile), ReadFileBytes(errFile)};
}

StreamCapture::StreamCapture(int fd) : fd_(fd), saved_(-1)
{
    char pattern[] = "/tmp/korvadel-capture.XXXXXX";
    const int sink = mkstemp(pattern);
    if (sink < 0) {
        throw std::runtime_error("cannot create a capture file");
    }
    file_ = pattern;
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
    if (saved_ >= 0) {
        std::fflush(fd_ == 1 ? stdout : stderr);
        dup2(saved_, fd_);
        close(saved_);
        saved_ = -1;
    }
}

std::string StreamCapture::Take()
{
    Restore();
    return ReadFileBytes(file_);
}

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
