#pragma once
// Acting at the moment a name appears in a folder: a thread of this process
// watches the folder (inotify) and runs the action once, when an entry is
// made there under the name or renamed to it, while the program a test runs
// goes on, or is held just after that rename (strace's delay_exit). The
// moment is the name's appearance, never a time.

#include <atomic>
#include <functional>
#include <string>
#include <thread>

class ActWhenNamed {
public:
    // Watches from now on; throws std::runtime_error when the folder cannot
    // be watched.
    ActWhenNamed(const std::string& folder, std::string name, std::function<void()> act);
    // Stops watching, after an action under way has run.
    ~ActWhenNamed();
    ActWhenNamed(const ActWhenNamed&) = delete;
    ActWhenNamed& operator=(const ActWhenNamed&) = delete;

    // True once the action has run (and did not throw).
    bool Acted() const { return acted_; }

private:
    void Watch();

    std::string name_;
    std::function<void()> act_;
    int watch_;
    int stop_;
    std::atomic<bool> acted_{false};
    std::thread thread_;
};
