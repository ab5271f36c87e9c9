#include "platform/FolderLock.h"

#include <cerrno>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/PartialFiles.h"

namespace platform {

namespace {

// flock without waiting: 0, kErrorLockHeld or the errno.
int LockNow(int fd)
{
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) {
            return errno == EWOULDBLOCK ? kErrorLockHeld : errno;
        }
    }
    return 0;
}

// Opens the lock file standing at path. One this process may only read
// will do: flock needs no write access, so a lock file another user left
// does not block.
int OpenLockFile(const std::string& path, FileDescriptor& file)
{
    int error = OpenFile(path, true, true, OpenCreation::kOpenExisting, file);
    if (error == EACCES) {
        error = OpenFile(path, true, false, OpenCreation::kOpenExisting, file);
    }
    return error;
}

// For a file system that can neither rename without replacing nor link
// (some FUSE file systems): the file is made at its name and locked there.
// One that cannot be locked stays, since another process may hold it by now.
int CreateLockedAtTheName(const std::string& path, FileDescriptor& file, LockStep& failed)
{
    failed = LockStep::kCreate;
    int error = OpenFile(path, true, true, OpenCreation::kCreateNew, file);
    if (error == 0) {
        failed = LockStep::kLock;
        error = LockNow(file.Get());
    }
    return error;
}

// Makes the missing lock file at path already locked: it is made under a
// partial name of this process and takes its name only once locked, so a
// lock the file system refuses leaves no file that another process might
// hold, and none is ever removed. A process that ends in between leaves the
// partial name to the next run's sweep of partial files. EEXIST: another
// process gave a file the name first, or swept the partial one away.
int CreateLockedFile(const std::string& path, FileDescriptor& file, LockStep& failed)
{
    const std::string own = path + "." + std::to_string(getpid()) + kPartialSuffix;
    failed = LockStep::kCreate;
    int error = OpenFile(own, true, true, OpenCreation::kCreateAlways, file);
    if (error == 0) {
        failed = LockStep::kLock;
        error = LockNow(file.Get());
    }
    int naming = 0;
    if (error == 0) {
        failed = LockStep::kCreate;
        error = naming = RenameNoReplace(own, path);
    }
    if (error == 0) {
        return 0;
    }
    file.Reset();
    unlink(own.c_str());
    if (naming == EPERM || naming == EOPNOTSUPP) {
        return CreateLockedAtTheName(path, file, failed);
    }
    return naming == ENOENT ? EEXIST : error;
}

}  // namespace

int FolderLock::TryLock(const std::string& path, LockStep* failed)
{
    LockStep step = LockStep::kOpen;
    if (failed == nullptr) {
        failed = &step;
    }
    if (IsHeld()) {
        return 0;
    }
    for (;;) {
        FileDescriptor file;
        *failed = LockStep::kOpen;
        int error = OpenLockFile(path, file);
        if (error == 0) {
            *failed = LockStep::kLock;
            error = LockNow(file.Get());
        } else if (error == ENOENT) {
            error = CreateLockedFile(path, file, *failed);
            if (error == EEXIST) {
                continue;
            }
        }
        if (error != 0) {
            return error;
        }
        // The holder before us removes the file before releasing it: a lock
        // on a file that no longer has the name locks nothing.
        struct stat held {};
        struct stat named {};
        if (fstat(file.Get(), &held) != 0) {
            return errno;
        }
        if (lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            file_.Reset(file.Release());
            path_ = path;
            return 0;
        }
    }
}

void FolderLock::Unlock()
{
    if (!IsHeld()) {
        return;
    }
    // Removed while still held, so no one can take the lock on it after us.
    unlink(path_.c_str());
    file_.Reset();
    path_.clear();
}

}  // namespace platform
