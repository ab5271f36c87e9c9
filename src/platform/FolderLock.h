#pragma once
// One process at a time per folder: an exclusive flock(2) on a lock file in
// the folder, held by an open descriptor. The kernel releases it when the
// process ends in any way, SIGKILL included, so a lock never outlives the
// process that took it.

#include <cerrno>
#include <string>

#include "platform/Files.h"

namespace platform {

// TryLock's answer when another process holds the lock.
constexpr int kErrorLockHeld = EWOULDBLOCK;

class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock() { Unlock(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock on the file at path (created when missing; never a
    // link or a FIFO; one this process may only read will do) without
    // waiting: 0 when held now, kErrorLockHeld when another process holds
    // it, another errno when the file cannot be opened or locked (ENOLCK
    // or EOPNOTSUPP where the file system has no locks).
    int TryLock(const std::string& path);
    bool IsHeld() const { return file_.IsOpen(); }
    // Removes the lock file, then releases the lock; nothing when not held.
    void Unlock();

private:
    FileDescriptor file_;
    std::string path_;
};

}  // namespace platform
