/*
 * A thread sleeps in poll on two descriptors: the folder's inotify queue and an eventfd through
 * which the destructor wakes it. The first event with the wanted name runs the action and ends the
 * thread, so the action runs at most once.
 */
#include "support/FolderWatch.h"

#include <cstdint>
#include <stdexcept>
#include <utility>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

ActWhenNamed::ActWhenNamed(const std::string& folder, std::string name, std::function<void()> act)
    : name_(std::move(name)),
      act_(std::move(act)),
      watch_(inotify_init1(IN_CLOEXEC)),
      stop_(eventfd(0, EFD_CLOEXEC))
{
    if (watch_ < 0 || stop_ < 0 || inotify_add_watch(watch_, folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
        close(watch_);
        close(stop_);
        throw std::runtime_error("cannot watch " + folder);
    }
    // Started last, when the watch is in place and the members the thread reads are initialised.
    thread_ = std::thread([this] { Watch(); });
}

ActWhenNamed::~ActWhenNamed()
{
    // An eventfd takes this write at once.
    const std::uint64_t one = 1;
    const ssize_t written = write(stop_, &one, sizeof one);
    static_cast<void>(written);
    // Joined before the descriptors close, so the thread never polls a closed or reused number.
    thread_.join();
    close(watch_);
    close(stop_);
}

void ActWhenNamed::Watch()
{
    alignas(inotify_event) char events[4096];
    for (;;) {
        pollfd waits[] = {{watch_, POLLIN, 0}, {stop_, POLLIN, 0}};
        // A stop wins over folder events that are ready at the same time.
        if (poll(waits, 2, -1) < 0 || (waits[1].revents & POLLIN) != 0) {
            return;
        }
        const ssize_t length = read(watch_, events, sizeof events);
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            // Events vary in size: a fixed header, then len bytes of name padded with null bytes.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->len != 0 && name_ == event->name) {
                try {
                    act_();
                    acted_ = true;
                } catch (...) {
                    // Acted stays false: the test says so.
                }
                return;
            }
        }
    }
}
