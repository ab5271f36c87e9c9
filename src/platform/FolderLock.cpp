#include "platform/FolderLock.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

int FolderLock::TryLock(const std::string& path)
{
    if (IsHeld()) {
        return 0;
    }
    for (;;) {
        FileDescriptor file;
        const int error = OpenFile(path, true, true, OpenCreation::kOpenAlways, file);
        if (error != 0) {
            return error;
        }
        while (flock(file.Get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno != EINTR) {
                return errno == EWOULDBLOCK ? kErrorLockHeld : errno;
            }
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
