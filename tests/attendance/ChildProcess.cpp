/*
 * Forks, runs the body in the child and turns the wait status into a ChildResult, so that a death
 * by SIGKILL is told apart from an exit.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

ChildResult RunInChild(const std::function<void()>& body)
{
    // Text still buffered here would be copied into the child and could be printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        int code = 0;
        try {
            body();
        } catch (...) {
            code = 1;
        }
        _exit(code);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error("waitpid failed");
        }
    }
    if (WIFSIGNALED(status)) {
        // Death by another signal gives {false, -1}, so it never passes for a kill.
        return {WTERMSIG(status) == SIGKILL, -1};
    }
    return {false, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

void KillSelf()
{
    kill(getpid(), SIGKILL);
    for (;;) {
        pause();
    }
}
