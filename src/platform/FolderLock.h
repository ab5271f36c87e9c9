#pragma once
// One process at a time per folder: an exclusive flock(2) on the folder and
// on a lock file in it, each held by an open descriptor. The kernel releases
// them when the process ends in any way, SIGKILL included, so a lock never
// outlives the process that took it. A process removes the lock file only
// while it holds the lock on it, and takes it again at the name when someone
// removed it (Keep); the folder's own lock keeps newcomers waiting
// meanwhile, where the file system locks folders. The folder is opened once, when the lock is taken, and
// while it is held every path below the folder's reaches the system through
// that descriptor (Files.h): the folder swapped for a link or moved
// meanwhile changes nothing outside the folder that was locked.

#include <cerrno>
#include <string>

#include "platform/Files.h"

namespace platform {

// TryLock's answer when another process holds the lock.
constexpr int kErrorLockHeld = EWOULDBLOCK;

// Where TryLock failed: the lock file that stands could not be opened, a
// missing one could not be made, or the file could not be locked.
enum class LockStep { kOpen, kCreate, kLock };

class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock() { Unlock(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock on the file at path without waiting (never a link or a
    // FIFO; one this process may only read will do) in the folder of path
    // as named now: 0 when held now, kErrorLockHeld when another process
    // holds it, another errno when the folder cannot be opened (kOpen) or
    // the file cannot be opened, made or locked (ENOLCK or EOPNOTSUPP where
    // the file system has no locks), with the step in *failed. A missing
    // lock file is made and locked under a name of its own before it takes
    // its name, so a failure leaves none behind.
    int TryLock(const std::string& path, LockStep* failed = nullptr);
    bool IsHeld() const { return file_.IsOpen(); }
    // Keeps the lock where the next process looks for it. A lock file
    // someone removed (a script that clears stale locks) would let a
    // newcomer make and lock another, so the name must still lead to the
    // file locked (device and inode); when it does not, the lock is taken
    // at the name again as TryLock takes it, racing fairly with any
    // newcomer. 0 when held at the name (or nothing was held);
    // kErrorLockHeld when another process holds it now, or another errno:
    // then this lock holds nothing any more, and the folder is another
    // run's to work in. Nothing at the name is removed.
    int Keep();
    // Removes the lock file, when the name still leads to it, then releases
    // the lock; nothing when not held.
    void Unlock();

private:
    // Releases the lock and the folder without touching the name.
    void Release();

    FileDescriptor file_;
    // The locked folder, and the lock file's name in it.
    FileDescriptor folder_;
    std::string name_;
};

// Keeps every folder lock this process holds (FolderLock::Keep): 0, or the
// failure of the first that could not be kept, with its folder's path in
// lostFolder.
int KeepFolderLocks(std::string& lostFolder);

}  // namespace platform
